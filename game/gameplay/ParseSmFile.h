#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

// A text file of the resource store as a component field holds it: its resource path and its whole text.
struct TextAsset {
  std::string name;
  std::string text;
};

// Authoring tool: once, on its first frame, turns the four-lane note rows of `fileToParse` into chart calls,
// one a line, in "output.txt" of the working directory.
class ParseSmFile : public eng::Component {
 public:
  TextAsset fileToParse;
  int BPM = 0;           // not read by the conversion
  float songOffset = 0;  // not read by the conversion

  void Start() override;

  // Takes one piece of the converted lines; false stops the conversion.
  using Put = std::function<bool(std::string_view)>;

  // The text that the conversion writes for `text`, logging "ncount = <d>" once per measure.
  static std::string convert(std::string_view text);
  // The same text handed to `put` piece by piece as it is made, each piece about 64 KB, so that no more of
  // it is ever held; false when a put refused one. Without `logCounts` the "ncount" lines are left out.
  static bool convertTo(std::string_view text, const Put& put, bool logCounts = true);
  // Writes convert(text) to "output.txt", replacing it; false when the file cannot be written.
  static bool convertToFile(std::string_view text);

  // Authoring aid: the note blocks of the "dance-single" charts of a step-chart file, each from its first
  // row up to and including the closing ";".
  static std::vector<std::string> danceSingleBlocks(std::string_view smText);
  // The same blocks as views into `smText`.
  static std::vector<std::string_view> danceSingleBlockViews(std::string_view smText);
};
