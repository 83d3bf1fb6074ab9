#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One call of a note set on the chart model: a tap, the head of a hold or the end of a lane's open hold.
struct ChartCall {
  enum Kind : uint8_t { Note, HoldBegin, HoldEnd };
  Kind kind = Note;
  int lane = 1;
  float beat = 0;
};

// The note sets of the song charts, held as data: "<assets>/charts/<chart class>/<set name>.txt", one call a
// line: "N <lane> <beat>", "B <lane> <beat>" or "E <lane> <beat>", beats written with seven significant
// digits; "#" starts a comment line. Read once, on first use.
class NoteSets {
 public:
  // The calls of one set in order; empty when the set has no data file.
  static const std::vector<ChartCall>& get(std::string_view chartClass, std::string_view setName);
  // Parses one set's text; false (with the line number in `error`) when a line is malformed.
  static bool parse(std::string_view text, std::vector<ChartCall>& out, std::string& error);
  static void clearCache();
};
