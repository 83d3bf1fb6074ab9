// The sm2chart front end, run as the built program: what a user sees for each mistake, and the several-files form.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gameplay/ParseSmFile.h"
#include "tests/support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

using rdtest::readAll;

void writeAll(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  int exit = -1;
  std::string out, err;
};

// Runs the tool in `dir` with `args`, as a shell would.
Result sm2chart(const fs::path& dir, const std::vector<std::string>& args) {
  std::string cmd = "cd " + quoted(dir.string()) + " && " + quoted(RD_SM2CHART);
  for (const auto& a : args) cmd += " " + quoted(a);
  cmd += " >" + quoted((dir / ".stdout").string()) + " 2>" + quoted((dir / ".stderr").string());
  int status = std::system(cmd.c_str());
  Result r;
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = readAll(dir / ".stdout");
  r.err = readAll(dir / ".stderr");
  fs::remove(dir / ".stdout");
  fs::remove(dir / ".stderr");
  return r;
}

// A step-chart file with one dance-single chart of two measures, behind a header line.
const char* kChart =
    "#TITLE:Two Measures;\n"
    "#NOTES:\n"
    "     dance-single:\n"
    "     :\n"
    "     Beginner:\n"
    "     1:\n"
    "     :\n"
    "1000\n0100\n0010\n0001\n,\n2000\n0000\n3000\n0000\n;\n";

// Lays out the files the cases name: a chart, a folder, an unreadable file, a sparse one just over the limit.
void layOut(const fs::path& dir) {
  writeAll(dir / "chart.sm", kChart);
  fs::create_directories(dir / "songs");
  writeAll(dir / "locked.sm", kChart);
  fs::permissions(dir / "locked.sm", fs::perms::none);
  std::ofstream(dir / "big.sm");
  fs::resize_file(dir / "big.sm", (std::uintmax_t{64} << 20) + 1);
}

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // the whole of stderr
  int exit;
};

const ErrorCase kErrors[] = {
    {"a folder", {"songs"}, "sm2chart: songs: Is a directory\n", 1},
    {"a missing file", {"nope.sm"}, "sm2chart: nope.sm: No such file or directory\n", 1},
    {"a file without read permission", {"locked.sm"}, "sm2chart: locked.sm: Permission denied\n", 1},
    {"a file whose read fails", {"/proc/self/mem"}, "sm2chart: /proc/self/mem: Input/output error\n", 1},
    {"a file over 64 MB", {"big.sm"}, "sm2chart: big.sm: File too large (over 64 MB)\n", 1},
    {"a device without end", {"/dev/zero"}, "sm2chart: /dev/zero: File too large (over 64 MB)\n", 1},
    {"--single not a number",
     {"--single", "two", "chart.sm"},
     "sm2chart: --single two: not a chart number (1 or more); see sm2chart --help\n",
     2},
    {"--single 0",
     {"--single", "0", "chart.sm"},
     "sm2chart: --single 0: not a chart number (1 or more); see sm2chart --help\n",
     2},
    {"--single past the last chart",
     {"--single", "2", "chart.sm"},
     "sm2chart: chart.sm: no dance-single chart 2 (it has 1)\n",
     1},
    {"--single without its value",
     {"chart.sm", "--single"},
     "sm2chart: --single needs a value; see sm2chart --help\n",
     2},
    {"an unknown option", {"--fast", "chart.sm"}, "sm2chart: unknown option --fast; see sm2chart --help\n", 2},
    {"no file", {}, "sm2chart: no FILE; see sm2chart --help\n", 2},
    {"several files without --out",
     {"chart.sm", "chart.sm"},
     "sm2chart: several files need --out DIR; see sm2chart --help\n",
     2},
    {"two files for one output",
     {"--out", "songs", "chart.sm", "songs/chart.sm"},
     "sm2chart: chart.sm and songs/chart.sm would both write songs/chart.txt; see sm2chart --help\n",
     2},
    {"--out not a folder", {"--out", "nowhere", "chart.sm"}, "sm2chart: nowhere: No such file or directory\n", 1},
};

TEST(Sm2Chart, EachMistakeGetsOneLineNamingTheFileAndTheReason) {
  for (const auto& c : kErrors) {
    SCOPED_TRACE(c.name);
    // Permissions do not hold for root.
    if (std::string(c.name) == "a file without read permission" && ::geteuid() == 0) continue;
    fs::path dir = rdtest::tempDir("sm2chart-errors");
    layOut(dir);
    Result r = sm2chart(dir, c.args);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.exit, c.exit);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "output.txt"));
    fs::permissions(dir / "locked.sm", fs::perms::owner_all);
  }
}

TEST(Sm2Chart, AWriteThatFailsIsReportedAndFails) {
  fs::path dir = rdtest::tempDir("sm2chart-full");
  writeAll(dir / "chart.sm", kChart);
  fs::create_symlink("/dev/full", dir / "output.txt");
  Result r = sm2chart(dir, {"chart.sm"});
  EXPECT_EQ(r.err, "sm2chart: output.txt: No space left on device\n");
  EXPECT_EQ(r.exit, 1);
}

TEST(Sm2Chart, HelpGoesToStandardOutput) {
  Result r = sm2chart(rdtest::tempDir("sm2chart-help"), {"--help"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.out.rfind("usage: sm2chart [--single N] [--out DIR] FILE...\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(Sm2Chart, OneFileReplacesOutputTxtAndSaysNothing) {
  fs::path dir = rdtest::tempDir("sm2chart-one");
  writeAll(dir / "chart.sm", kChart);
  writeAll(dir / "output.txt", std::string(10000, 'x'));
  Result r = sm2chart(dir, {"chart.sm"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readAll(dir / "output.txt"), ParseSmFile::convert(kChart));

  r = sm2chart(dir, {"chart.sm", "--single", "1"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(readAll(dir / "output.txt"),
            "\taddNote(1, 0f);\n\taddNote(2, 1f);\n\taddNote(3, 2f);\n\taddNote(4, 3f);\n"
            "\tbeginHold(1, 4.8f);\n\tendHold(1, 6.4f);\n");
}

TEST(Sm2Chart, SeveralFilesEachWriteTheirOwnLinesAndAFailureStopsNoOther) {
  fs::path dir = rdtest::tempDir("sm2chart-several");
  const std::string second = "#NOTES:dance-single:::1::\n0000\n0001\n;\n";
  writeAll(dir / "one.sm", kChart);
  writeAll(dir / "pack/Two Words.sm", second);
  writeAll(dir / "three", "1000\n");
  fs::create_directories(dir / "out");

  Result r = sm2chart(dir, {"--out", "out", "one.sm", "pack/Two Words.sm", "three"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readAll(dir / "out/one.txt"), ParseSmFile::convert(kChart));
  EXPECT_EQ(readAll(dir / "out/Two Words.txt"), ParseSmFile::convert(second));
  EXPECT_EQ(readAll(dir / "out/three.txt"), "\taddNote(1, 0f);\n");
  EXPECT_FALSE(fs::exists(dir / "output.txt"));

  // --single applies to every file; a file without that chart, or a missing one, fails alone.
  fs::remove_all(dir / "out");
  fs::create_directories(dir / "out");
  r = sm2chart(dir, {"--single", "1", "--out", "out", "one.sm", "missing.sm", "three", "pack/Two Words.sm"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.err,
            "sm2chart: missing.sm: No such file or directory\n"
            "sm2chart: three: no dance-single chart 1 (it has 0)\n");
  EXPECT_EQ(readAll(dir / "out/one.txt"), ParseSmFile::convert(ParseSmFile::danceSingleBlocks(kChart).at(0)));
  EXPECT_EQ(readAll(dir / "out/Two Words.txt"), "\taddNote(4, 2f);\n");
  EXPECT_FALSE(fs::exists(dir / "out/three.txt"));
  EXPECT_FALSE(fs::exists(dir / "out/missing.txt"));
}

// A step chart of half a megabyte from a fixed seed, its lines many times what one write takes: measures of 4 to 192
// rows and a few of thousands, rows of three, four and five characters, every note character and others, CRLF lines,
// dots inside lines, empty measures, and beats up to six digits before the point.
std::string largeChart() {
  std::mt19937 rng(43);
  auto pick = [&](uint32_t n) { return rng() % n; };
  std::string t =
      "#TITLE:Large.Chart;\r\n#BPMS:0.000=120.000;\n#NOTES:\n     dance-single:\n     :\n     Hard:\n     9:\n     :\n";
  const char cells[] = "000000000000000000001111222333M4LF";
  const int sizes[] = {4, 8, 12, 16, 24, 32, 48, 64, 192};
  while (t.size() < (size_t{1} << 19)) {
    int rows = pick(100) < 2 ? 3000 + static_cast<int>(pick(5000)) : sizes[pick(9)];
    for (int r = 0; r < rows; ++r) {
      size_t len = pick(40) == 0 ? 3 + 2 * pick(2) : 4;
      for (size_t c = 0; c < len; ++c) t += cells[pick(sizeof cells - 1)];
      if (pick(200) == 0) t += ".5";
      t += pick(10) == 0 ? "\r\n" : "\n";
    }
    t += pick(30) == 0 ? ",,\n" : ",\n";
  }
  return t + ";\n";
}

// FNV-1a, 64 bits: a fingerprint of an output too large to keep beside the test.
uint64_t fingerprint(const std::string& s) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

TEST(Sm2Chart, ALargeChartConvertsToTheSameBytesAsEver) {
  fs::path dir = rdtest::tempDir("sm2chart-large");
  const std::string text = largeChart();
  writeAll(dir / "large.sm", text);
  Result r = sm2chart(dir, {"large.sm"});
  EXPECT_EQ(r.exit, 0);
  EXPECT_EQ(r.err, "");
  // The lines as the converter wrote them when it still made its whole output in memory before writing it.
  const std::string out = readAll(dir / "output.txt");
  EXPECT_EQ(out.size(), 2893327u);
  EXPECT_EQ(fingerprint(out), 5293407693084086407ull);
  EXPECT_TRUE(ParseSmFile::convert(text) == out);  // and the lines in memory are those in the file

  r = sm2chart(dir, {"--single", "1", "large.sm"});
  EXPECT_EQ(r.exit, 0);
  const std::string single = readAll(dir / "output.txt");
  EXPECT_EQ(single.size(), 2893245u);
  EXPECT_EQ(fingerprint(single), 1701794971669227061ull);
}

}  // namespace
