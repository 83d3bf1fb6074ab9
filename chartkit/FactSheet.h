#pragma once
#include <string>
#include <string_view>
#include <vector>

// What the note sets of one song hold (counts, first and last notes, rows, hold lengths), as one plain text file
// ("<assets>/charts/<chart class>/facts.txt"). Line forms, "#" starting a comment:
//   song <chart class> bpm <bpm> offset <seconds> length <seconds>
//   set <set name>                  starts the facts of one note set
//   set <set name> data <class>/<set>   one whose data are another class's set (not written again)
//   <fact> <arguments...>           a stated fact about the current set (checked)
//   plan <choice> <arguments...>    a free choice of the generator where the facts leave room (not checked)
// The vocabulary of facts is the checker's (FactKinds.h, `chartcheck --facts`); this reader only splits the lines.
struct FactLine {
  int line = 0;
  std::string key;
  std::vector<std::string> args;
  std::string text;  // the line as written, for messages
};

struct FactSet {
  std::string name;
  std::vector<FactLine> facts;
  std::vector<FactLine> plan;
  std::string data = {};                             // "<class>/<set>" whose data this set plays, or empty
  const FactLine* fact(std::string_view key) const;  // the first fact with that key, or null
  const FactLine* planned(std::string_view key) const;
  // The four counts by lane a line of that key gives (lanes 1..4 of `q`): the fact's, a "-" there (or no
  // fact) taken from the plan line of that key, -1 where neither gives one.
  void laneCounts(std::string_view key, int* q) const;
};

struct FactSheet {
  std::string chartClass;
  std::string bpmText, offsetText, lengthText;
  float bpm = 0, offset = 0, length = 0;
  std::vector<FactSet> sets;
  std::string chartsDir;  // the folder of every class's sheet, when read from a file

  const FactSet* find(std::string_view setName) const;
  // False with a message naming the line when a line cannot be read.
  static bool parse(std::string_view text, FactSheet& out, std::string& error);
  static bool load(const std::string& path, FactSheet& out, std::string& error);
};
