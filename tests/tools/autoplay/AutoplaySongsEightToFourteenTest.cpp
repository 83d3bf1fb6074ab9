#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One run of the autoplay tool: its line of output, its exit code and the fields of that line.
struct Played {
  std::string out;
  int code = -1;
  std::map<std::string, double> fields;
};

Played autoplay(int song, int difficulty) {
  Played r;
  std::string cmd = std::string(RD_BINARY_DIR) + "/tools/autoplay --song " + std::to_string(song) + " --difficulty " +
                    std::to_string(difficulty) + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf;
  while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(r.out);
  std::string word;
  // The numbers of the line (its result is a word).
  while (in >> word)
    if (auto eq = word.find('='); eq != std::string::npos && word.find_first_of("0123456789", eq) == eq + 1)
      r.fields[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
  return r;
}

}  // namespace

// Songs 8 to 14, played through the song engine at every difficulty: every note of the chart is hit.
TEST(Autoplay, EveryNoteOfSongsEightToFourteenIsHitAtEveryDifficulty) {
  struct Song {
    int song;
    int notes[4];
  };
  const Song songs[] = {{8, {467, 670, 757, 757}},  {9, {459, 462, 674, 674}},  {10, {437, 557, 905, 905}},
                        {11, {355, 467, 704, 704}}, {12, {555, 838, 931, 931}}, {13, {512, 651, 820, 820}},
                        {14, {466, 633, 682, 682}}};
  std::vector<std::future<Played>> runs;
  for (const Song& s : songs)
    for (int d = 1; d <= 4; ++d) {
      if (runs.size() >= 4) runs[runs.size() - 4].wait();  // four processes at a time
      runs.push_back(std::async(std::launch::async, autoplay, s.song, d));
    }
  size_t i = 0;
  for (const Song& s : songs)
    for (int d = 1; d <= 4; ++d) {
      Played r = runs[i++].get();
      SCOPED_TRACE("song " + std::to_string(s.song) + " difficulty " + std::to_string(d) + ": " + r.out);
      ASSERT_EQ(r.code, 0);
      EXPECT_EQ(r.fields["notes"], s.notes[d - 1]);
      EXPECT_EQ(r.fields["hit"], r.fields["notes"]);
      EXPECT_EQ(r.fields["missed"], 0);
    }
}
