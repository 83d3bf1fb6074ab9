#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The debug log: single lines, no levels, no timestamps. Any thread may write; lines never mix.
class Log {
 public:
  using Sink = std::function<void(std::string_view)>;
  // Writes one line; line breaks inside the text become spaces so a message never spans two lines.
  static void write(std::string_view line);
  // Replaces where lines go (stderr by default). An empty sink restores the default.
  static void setSink(Sink sink);
  // Keeps every line in memory as well, for tests.
  static void startCapture();
  static void stopCapture();
  // The captured lines; only while no other thread writes. capturedCopy() takes them at any time.
  static const std::vector<std::string>& captured();
  static std::vector<std::string> capturedCopy();
  static bool contains(std::string_view line);
  static void clearCaptured();
};

}  // namespace eng
