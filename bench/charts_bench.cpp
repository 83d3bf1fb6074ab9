/*
 * Times how long the chart classes take to construct, with and without their note data, and how
 * long one dense note set takes to build. A static table pairs each class name with a function
 * that makes the class, and every benchmark here works from that table. The search for the densest
 * set may write a chart into a temporary folder and point the assets directory at it. That change
 * is not undone here, so later note reads in the same process see the new directory.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "charts/Charts.h"
#include "charts/NoteSets.h"
#include "engine/sys/Paths.h"

namespace {

template <class T>
std::unique_ptr<MusicData> make() {
  return std::make_unique<T>();
}

struct Factory {
  std::string_view className;
  std::unique_ptr<MusicData> (*make)();
};

template <class... T>
std::vector<Factory> factoriesOf() {
  return {Factory{T::className, &make<T>}...};
}

const std::vector<Factory>& factories() {
  // Filled on the first call and never changed afterwards, so a pointer to an element, such as the
  // one findDensest keeps, stays valid.
  static const std::vector<Factory> all =
      factoriesOf<Music001_new, Music001, Music002, Music003, Music004, Music005, Music006, Music007, Music008,
                  Music009, Music010, Music011, Music012, Music013, Music014, Music015, Music016, Music017, Music018,
                  Music019, Music020, Music021, Music022, Music023, Music024, Music025, Music026, Music027, Music028,
                  Music029, Music030, Music031, Music032, Music033, Music034, Music035, Music036, Music037, Music038,
                  Music038_old, Music039, Music040, Music041, Music042, Music043, Music044, Music045, Music046,
                  Music047, Music048, Music049, Music050, Music051>();
  return all;
}

void constructAllCharts(std::vector<std::unique_ptr<MusicData>>& out) {
  for (const Factory& f : factories()) out.push_back(f.make());
}

// The 53 chart classes with their rows.
void BM_ConstructAllCharts(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<MusicData>> songs;
    // Matches the length of the factory list, so the vector does not reallocate while being timed.
    // The songs are destroyed at the end of each pass, inside the timed region.
    songs.reserve(53);
    constructAllCharts(songs);
    benchmark::DoNotOptimize(songs.data());
  }
}
BENCHMARK(BM_ConstructAllCharts)->Unit(benchmark::kMicrosecond);

// Start-up as the game does it: the 53 classes and every note set's data read from disk, cold.
void BM_ConstructAllChartsWithData(benchmark::State& state) {
  for (auto _ : state) {
    // Inside the timed loop, so that every pass loads the sets again and not just the first.
    NoteSets::clearCache();
    std::vector<std::unique_ptr<MusicData>> songs;
    songs.reserve(53);
    constructAllCharts(songs);
    for (const ChartSets& sets : ChartTable::sets())
      for (NoteSet s : sets.has)
        if (s != NoteSet::None) benchmark::DoNotOptimize(NoteSets::get(sets.className, ChartTable::setName(s)));
    benchmark::DoNotOptimize(songs.data());
  }
}
BENCHMARK(BM_ConstructAllChartsWithData)->Unit(benchmark::kMicrosecond);

// The densest set that has data, with a difficulty above 1 that plays it; when no chart has data yet, a
// stand-in of 1100 calls (more than any chart of the game) on song 49's class.
struct Densest {
  std::unique_ptr<MusicData> song;
  std::string label;
};

Densest findDensest() {
  size_t best = 0;
  const Factory* bestClass = nullptr;
  int bestLevel = 0;
  Densest d;
  for (const Factory& f : factories()) {
    const ChartSets& sets = ChartTable::setsOf(f.className);
    for (int level = 2; level <= 4; ++level) {
      std::string_view set = ChartTable::setName(sets.selected[level - 1]);
      size_t n = NoteSets::get(f.className, set).size();
      if (n > best) {
        best = n;
        bestClass = &f;
        bestLevel = level;
        d.label = std::string(f.className) + "/" + std::string(set);
      }
    }
  }
  if (bestClass) {
    d.song = bestClass->make();
    d.song->DifficultyLevel = bestLevel;
    return d;
  }
  auto dir = std::filesystem::temp_directory_path() / "riffduel-bench-charts";
  std::filesystem::create_directories(dir / "charts" / "Music050");
  std::ofstream out(dir / "charts" / "Music050" / "notesSet1.txt");
  float beat = 0.25f;
  // A B and E pair counts as two calls but takes one beat step, hence the extra increment. At i =
  // 0 both lines are written and the next pass has i = 2; the file ends with 55 pairs and 990 N
  // lines, 1100 in all.
  for (int i = 0; i < 1100; ++i, beat += 0.25f) {
    if (i % 20 == 0) {
      out << "B " << 1 + i % 3 << ' ' << beat << '\n';
      out << "E " << 1 + i % 3 << ' ' << beat + 0.125f << '\n';
      ++i;
    } else {
      out << "N " << 1 + i % 4 << ' ' << beat << '\n';
    }
  }
  // Closed before anything reads the chart, so that buffered lines are on disk. The cache is then
  // cleared because the search above has already asked for this set.
  out.close();
  eng::Paths::setAssetsDir(dir.string());
  NoteSets::clearCache();
  d.song = std::make_unique<Music050>();
  d.song->DifficultyLevel = 4;
  d.label = "stand-in Music050/notesSet1";
  return d;
}

void BM_BuildDensestSet(benchmark::State& state) {
  static Densest d = findDensest();  // benchmark calls this more than once; the data is read once
  // One untimed build first, which keeps any first-time loading out of the measurement.
  d.song->init();
  for (auto _ : state) {
    d.song->init();
    benchmark::DoNotOptimize(d.song->Notes.data());
  }
  state.SetLabel(d.label + ", " + std::to_string(d.song->Notes.size()) + " notes");
}
BENCHMARK(BM_BuildDensestSet)->Unit(benchmark::kMicrosecond);

}  // namespace
