#include "gameplay/ParseSmFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/Object.h"
#include "engine/sys/Log.h"
#include "tests/support/Fixtures.h"

namespace {

using rdtest::readAll;

// Runs a body with the working directory inside a temp folder, so "output.txt" never lands in the repo.
class InTempDir {
 public:
  explicit InTempDir(const std::string& tag) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(rdtest::tempDir(tag));
  }
  ~InTempDir() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// The shared data folder lies beside the clone; a worktree sits one folder deeper.
std::string stepChartDir() {
  for (const char* rel : {"/../shared/data/stepcharts", "/../../shared/data/stepcharts"}) {
    std::string d = std::string(RD_SOURCE_DIR) + rel;
    if (std::filesystem::exists(d)) return d;
  }
  return "";
}

struct Case {
  const char* name;
  const char* input;
  const char* output;
};

const Case kCases[] = {
    {"first measure rows at 4j/d", "0000\n1000\n0100\n0010\n",
     "\taddNote(1, 1f);\n\taddNote(2, 2f);\n\taddNote(3, 3f);\n"},
    {"later measure starts with the empty piece after the comma", "0000\n0000\n0000\n0000\n,\n1000\n0000\n0000\n0001\n",
     "\taddNote(1, 4.8f);\n\taddNote(4, 7.2f);\n"},
    {"head and end in one row, lane order", "2003\n", "\tbeginHold(1, 0f);\n\tendHold(4, 0f);\n"},
    {"rows of three and five characters count but write nothing", "100\n10000\n1000\n", "\taddNote(1, 2.666667f);\n"},
    {"eight rows", "1000\n0000\n0100\n0000\n0010\n0000\n0001\n0000\n",
     "\taddNote(1, 0f);\n\taddNote(2, 1f);\n\taddNote(3, 2f);\n\taddNote(4, 3f);\n"},
    // 4 + 48/13 is 7.6923077 exactly but 7.6923075 in single precision: the float is what is written.
    {"twelve rows after a comma: 4 + 4k/13",
     "0000\n,\n1000\n0000\n0000\n0000\n0000\n0000\n0000\n0000\n0000\n0000\n0000\n0002\n",
     "\taddNote(1, 4.307693f);\n\tbeginHold(4, 7.692307f);\n"},
    {"closing semicolon line adds a piece", "1000\n0100\n;\n", "\taddNote(1, 0f);\n\taddNote(2, 1.333333f);\n"},
    {"other characters are no note", "M1L4\nF2K3\n", "\taddNote(2, 0f);\n\tbeginHold(2, 2f);\n\tendHold(4, 2f);\n"},
    {"CRLF reads like LF", "0000\r\n1000\r\n0100\r\n0010\r\n",
     "\taddNote(1, 1f);\n\taddNote(2, 2f);\n\taddNote(3, 3f);\n"},
    {"empty text", "", ""},
};

}  // namespace

TEST(ParseSmFileConvert, Vectors) {
  for (const auto& c : kCases) EXPECT_EQ(ParseSmFile::convert(c.input), c.output) << c.name;
}

TEST(ParseSmFileConvert, LogsThePieceCountOfEveryMeasure) {
  eng::Log::clearCaptured();
  ParseSmFile::convert("0000\n1000\n0100\n0010\n,\n0000\n0000\n0000\n0000\n,");
  std::vector<std::string> ncount;
  for (const auto& l : eng::Log::captured())
    if (l.rfind("ncount = ", 0) == 0) ncount.push_back(l);
  // The trailing comma leaves an empty third measure: one piece, d = 0, which still advances the beat.
  EXPECT_EQ(ncount, (std::vector<std::string>{"ncount = 4", "ncount = 5", "ncount = 0"}));
}

TEST(ParseSmFileConvert, BeatAdvancesByFourEvenForAnEmptyMeasure) {
  EXPECT_EQ(ParseSmFile::convert(",,1000\n"), "\taddNote(1, 8f);\n");
}

// Beats far into a chart, after many empty measures: seven significant digits, halves to even.
TEST(ParseSmFileConvert, LateBeatsKeepSevenDigits) {
  struct Case {
    size_t measures;     // empty ones before the row's measure: the row's measure starts at beat 4 * measures
    int before, pieces;  // rows of "0000" before the note, and the pieces of its measure
    const char* beat;
  };
  const Case cases[] = {
      {30864, 1, 8, "123456.5"},   {308641, 7, 8, "1234568"},    // 1234567.5: up to the even neighbour
      {308642, 1, 8, "1234568"},                                 // 1234568.5: down to the even neighbour
      {308641, 1, 16, "1234564"},                                // 1234564.25
      {1, 1, 3, "5.333333"},       {0, 1, 7, "0.5714286"},       // below 1
      {2500000, 0, 1, "10000000"}, {2500001, 1, 2, "10000010"},  // 10^7, and 10000006 past it
  };
  for (const auto& c : cases) {
    std::string text(c.measures, ',');
    for (int i = 0; i < c.before; ++i) text += "0000\n";
    text += "1000\n";
    for (int i = c.before + 1; i < c.pieces; ++i) text += "0000\n";
    std::string out;
    ParseSmFile::convertTo(
        text,
        [&](std::string_view piece) {
          out += piece;
          return true;
        },
        false);
    EXPECT_EQ(out, std::string("\taddNote(1, ") + c.beat + "f);\n") << c.measures << " " << c.before;
  }
}

TEST(ParseSmFileConvert, InPiecesTheLinesAreTheSameAndARefusalStopsThem) {
  std::string text;
  for (int m = 0; m < 2000; ++m) text += "1000\n0200\n0030\n1111\n,\n";
  const std::string whole = ParseSmFile::convert(text);
  std::vector<size_t> sizes;
  std::string joined;
  EXPECT_TRUE(ParseSmFile::convertTo(text, [&](std::string_view piece) {
    sizes.push_back(piece.size());
    joined += piece;
    return true;
  }));
  EXPECT_EQ(joined, whole);
  ASSERT_GT(sizes.size(), 1u);
  for (size_t s : sizes) EXPECT_LE(s, 70000u);

  int puts = 0;
  EXPECT_FALSE(ParseSmFile::convertTo(text, [&](std::string_view) { return ++puts < 2; }));
  EXPECT_EQ(puts, 2);
}

class ParseSmFileStart : public rdtest::EngineTest {};

TEST_F(ParseSmFileStart, WritesOutputTxtAfreshInTheWorkingDirectory) {
  InTempDir here("parsesm-start");
  {
    std::ofstream old("output.txt");
    old << "left over from an earlier run, longer than the new output\n";
  }
  auto obj = eng::Object::create("converter");
  auto conv = obj->addComponent<ParseSmFile>();
  conv->fileToParse.text = "0000\n1000\n0100\n0010\n";
  eng::Headless::step();
  EXPECT_EQ(readAll("output.txt"), "\taddNote(1, 1f);\n\taddNote(2, 2f);\n\taddNote(3, 3f);\n");
}

// The lines still buffered go out when the file is closed; a full disk shows only there.
TEST_F(ParseSmFileStart, AWriteThatFailsOnCloseIsReported) {
  InTempDir here("parsesm-full");
  std::filesystem::create_symlink("/dev/full", "output.txt");
  eng::Log::clearCaptured();
  EXPECT_FALSE(ParseSmFile::convertToFile("0000\n1000\n0100\n0010\n"));
  EXPECT_TRUE(eng::Log::contains("ParseSmFile: cannot write output.txt"));
}

// The real public step charts, every dance-single note block. Counted by hand (with awk over the file,
// carriage returns dropped): in each "#NOTES:" block of type dance-single, the characters "1", "2", "3" of
// the lines that are exactly four characters long, and the lines that start with ",".
struct RealChart {
  const char* file;
  int block;  // 1-based among the file's dance-single blocks
  int taps, heads, ends, commas;
};
const RealChart kRealCharts[] = {
    {"ALPACORE.sm", 1, 134, 3, 3, 78},     {"ALPACORE.sm", 2, 256, 9, 9, 78},     {"ALPACORE.sm", 3, 396, 7, 7, 78},
    {"ALPACORE.sm", 4, 590, 12, 12, 78},   {"Baby step.sm", 1, 149, 0, 0, 102},   {"Baby step.sm", 2, 262, 5, 5, 102},
    {"Baby step.sm", 3, 280, 36, 36, 102}, {"Baby step.sm", 4, 420, 32, 32, 102}, {"nekonabe.sm", 1, 494, 0, 0, 68},
    {"nekonabe.sm", 2, 346, 0, 0, 68},     {"nekonabe.sm", 3, 174, 0, 0, 67},     {"nekonabe.sm", 4, 82, 0, 0, 67},
};

TEST(ParseSmFileFile, RealStepChartsConvertWithTheCountsOfTheirRows) {
  const std::string dir = stepChartDir();
  if (dir.empty()) GTEST_SKIP() << "no step charts beside the source tree (shared/data/stepcharts)";
  for (const auto& c : kRealCharts) {
    auto blocks = ParseSmFile::danceSingleBlocks(readAll(dir + "/" + c.file));
    ASSERT_EQ(blocks.size(), 4u) << c.file;
    const std::string& block = blocks[static_cast<size_t>(c.block - 1)];
    EXPECT_EQ(block.back(), ';') << c.file;
    std::map<std::string, int> got;
    std::istringstream lines(ParseSmFile::convert(block));
    std::string line;
    float lastBeat = -1;
    while (std::getline(lines, line)) {
      got[line.substr(1, line.find('(') - 1)]++;
      float beat = std::stof(line.substr(line.find(", ") + 2));
      EXPECT_GE(beat, lastBeat) << c.file << " " << line;
      EXPECT_LT(beat, 4.0f * (c.commas + 1)) << c.file << " " << line;
      lastBeat = beat;
    }
    EXPECT_EQ(got["addNote"], c.taps) << c.file << " block " << c.block;
    EXPECT_EQ(got["beginHold"], c.heads) << c.file << " block " << c.block;
    EXPECT_EQ(got["endHold"], c.ends) << c.file << " block " << c.block;
  }
}
