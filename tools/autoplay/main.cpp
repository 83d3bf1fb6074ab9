// Plays a song through the real song engine and in-song screen, headless on the null audio device, tapping
// and holding every note as a player would: each touch lands between two frames with its own timestamp, at
// the note's hit time plus an offset or a seeded jitter, and a hold is held to its end. The song is played
// to its end, in practice, or as a duel against a computer band when --opponent is given.
//
//   autoplay --song S --difficulty D [--offset-ms X] [--jitter-ms J] [--seed N] [--frame-ms F] [--opponent P]
//
// Prints one line: song=S difficulty=D notes=N hit=H missed=M judge_error_ms_max=E perfect=.. great=..
// good=.. fair=.. score=T opponent=O result=R
// where H counts the notes the engine judged hit, M every miss it reported (notes that closed their window
// untouched and touches that found nothing to hit), E the largest difference between the song time a hit
// was judged at and the song time of its touch; then the in-song screen's count of each of its grades, the
// player's score T, the opponent's O and the duel's result R (victory, defeat, or practice). P is the
// band's tap precision in percent; which notes it misses follows the seed. Exits 2 for bad arguments and for
// a song or difficulty without notes, 1 when the song cannot be played.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "catalogues/GameSongs.h"
#include "core/BackgroundLoader.h"
#include "core/Game.h"
#include "engine/audio/Audio.h"
#include "engine/backend/headless/Headless.h"
#include "engine/input/Input.h"
#include "engine/scene/AssetBundle.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Files.h"
#include "engine/sys/Log.h"
#include "engine/sys/Paths.h"
#include "engine/sys/Random.h"
#include "flow/uiMain.h"
#include "gameplay/GameCam.h"
#include "gameplay/InGameReports.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SongManager.h"
#include "screens/song/uiInGame.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

namespace {
const char* kUsage =
    "usage: autoplay --song S --difficulty D [--offset-ms X] [--jitter-ms J] [--seed N] [--frame-ms F] "
    "[--opponent P]\n";

struct Options {
  int song = -1, difficulty = -1;
  double offsetMs = 0, jitterMs = 0, frameMs = 1000.0 / 60;
  double opponent = -1;  // the band's tap precision in percent; none: practice
  unsigned seed = 1;
};

bool number(const char* s, double& out) {
  char* end = nullptr;
  out = std::strtod(s, &end);
  return end && !*end && std::isfinite(out);
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    double v = 0;
    if (!number(argv[i + 1], v)) return false;
    if (a == "--song")
      o.song = static_cast<int>(v);
    else if (a == "--difficulty")
      o.difficulty = static_cast<int>(v);
    else if (a == "--offset-ms")
      o.offsetMs = v;
    else if (a == "--jitter-ms")
      o.jitterMs = std::fabs(v);
    else if (a == "--seed")
      o.seed = static_cast<unsigned>(v);
    else if (a == "--frame-ms")
      o.frameMs = v;
    else if (a == "--opponent" && v >= 0 && v <= 100)
      o.opponent = v;
    else
      return false;
  }
  return argc % 2 == 1 && o.song >= 0 && o.difficulty >= 0 && o.frameMs > 0 && o.frameMs <= 1000;
}

// What the engine judged, and how far each hit's judged time lay from its touch.
struct Tally : InGameReports {
  double songStart = 0;  // device seconds at song time 0
  int hits = 0, missed = 0;
  double maxError = 0;
  void successNote(float t, NoteData&) override {
    ++hits;
    if (eng::Input::dispatching())
      maxError = std::max(maxError, std::fabs(static_cast<double>(t) - (eng::Input::dispatchTimestamp() - songStart)));
  }
  void missedNote(int) override { ++missed; }
};

// A finger's press and release, in device seconds.
struct Touch {
  int lane = 1;
  double down = 0, up = 0;
  int finger = -1;
  bool pressed = false, released = false;
  long pressedFrame = -1;
};

// Fingers of each lane: a finger lifted is seen up only a frame later, so close notes take turns.
const std::vector<int> kFingers[5] = {{}, {0, 4, 8}, {1, 5, 9}, {2, 6}, {3, 7}};

bool loadPack(int n) {
  BackgroundLoader names;
  std::string url = names.bundle_paths[static_cast<size_t>(n - 1)];
  std::string file =
      (std::filesystem::path(eng::Paths::generatedDir()) / "packs" / url.substr(url.rfind('/') + 1)).string();
  auto bytes = eng::readFile(file);
  auto pack = bytes ? eng::AssetBundle::parse(*bytes) : nullptr;
  if (!pack) return false;
  Game::setMusicBundle(n, pack);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  eng::Log::setSink([](std::string_view) {});
  // The game's profile of this run stays in a folder of its own.
  std::string data =
      (std::filesystem::temp_directory_path() / ("riffduel-autoplay-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(data);
  eng::Paths::setUserDataDir(data);
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } cleanup{data};

  const float dt = static_cast<float>(o.frameMs / 1000.0);
  eng::Headless::boot();
  if (!eng::SceneManager::loadScene("SceneStage")) {
    std::fputs("autoplay: the stage scene does not load\n", stderr);
    return 1;
  }
  eng::Headless::step(dt);
  auto song = GameSongs::getMusicData(o.song);
  if (!song) {
    std::fprintf(stderr, "autoplay: there is no song %d\n", o.song);
    return 2;
  }
  song->DifficultyLevel = o.difficulty;
  song->init();
  if (song->Notes.empty()) {
    std::fprintf(stderr, "autoplay: song %d has no notes at difficulty %d\n", o.song, o.difficulty);
    return 2;
  }
  if (!SongManager::isBuiltInSong(song->Id) && !loadPack(song->AssetBundleId)) {
    std::fprintf(stderr, "autoplay: the music pack %d of song %d is not in the build\n", song->AssetBundleId, o.song);
    return 1;
  }
  auto engine = Game::songManager;
  Tally tally;
  engine->Observer = &tally;
  eng::Random::seed(o.seed);
  int wonBefore = GameAPI::player() ? GameAPI::player()->NbWonBattles : 0;
  if (o.opponent >= 0) {
    auto none = std::make_shared<std::vector<int>>();
    ui::Main->play(song, std::make_shared<OpponentAi>("Autoplay Rivals", 0, static_cast<float>(o.opponent), none, none,
                                                      none, none));
  } else {
    ui::Main->playPractice(song);
  }
  if (!eng::Headless::stepUntil([&] { return engine->Active; }, dt, 600) || !engine->DrumStick) {
    std::fprintf(stderr, "autoplay: song %d did not start\n", o.song);
    return 1;
  }
  tally.songStart = static_cast<double>(engine->DrumStick->voice()->startFrame) / eng::Audio::mixer().sampleRate();

  std::mt19937 rng(o.seed);
  std::uniform_real_distribution<double> jitter(-o.jitterMs, o.jitterMs);
  std::vector<Touch> touches;
  double last = 0;
  for (const auto& n : song->Notes) {
    double at = tally.songStart + engine->IntroTime + n->hittime + o.offsetMs / 1000 +
                (o.jitterMs > 0 ? jitter(rng) / 1000 : 0);
    Touch t;
    t.lane = std::clamp(n->index, 1, 4);
    t.down = at;
    t.up = at + (n->holdtime > 0 ? n->holdtime + dt : 0);
    touches.push_back(t);
    last = std::max(last, t.up);
  }
  std::stable_sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) { return a.down < b.down; });
  auto lanePoint = [&](int lane) {
    eng::Vec3 p = Game::Cam->getScreenPosition({engine->NotePosX[static_cast<size_t>(lane)], 0, 0});
    return eng::Vec2{p.x, p.y};
  };
  std::vector<double> fingerFree(10, 0);  // the clock at which each finger may land again
  size_t next = 0;
  long frame = 0;
  // To the song's end, where the screen settles it.
  double end = tally.songStart + engine->IntroTime + song->musicTotalTime + 5.0;
  auto settled = [] { return uiInGame::Instance && uiInGame::Instance->settled(); };
  while (!settled() && eng::Headless::clock() < std::max(end, last + 2.0)) {
    double end = eng::Headless::clock() + dt;
    for (auto& t : touches) {
      if (t.pressed && !t.released && t.up <= end && frame > t.pressedFrame) {
        eng::Headless::touchUp(t.finger);
        t.released = true;
        fingerFree[static_cast<size_t>(t.finger)] = end + dt;
      }
    }
    for (; next < touches.size() && touches[next].down <= end; ++next) {
      Touch& t = touches[next];
      for (int f : kFingers[t.lane])
        if (fingerFree[static_cast<size_t>(f)] <= end) {
          t.finger = f;
          break;
        }
      if (t.finger < 0) continue;  // every finger of the lane is busy: this note goes untouched
      fingerFree[static_cast<size_t>(t.finger)] = 1e30;
      eng::Headless::touchDown(t.finger, lanePoint(t.lane), std::max(t.down, eng::Headless::clock()));
      t.pressed = true;
      t.pressedFrame = frame;
    }
    eng::Headless::step(dt);
    ++frame;
  }
  if (!settled()) {
    std::fprintf(stderr, "autoplay: song %d did not end\n", o.song);
    return 1;
  }
  const uiInGame& screen = *uiInGame::Instance;
  std::string grades;
  const int counts[] = {0, screen.PERFECTCount, screen.greatCount, screen.goodCount, screen.fairCount};
  for (int g = 1; g <= 4; ++g) {
    std::string name = uiInGame::gradeName(g);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    grades += " " + name + "=" + std::to_string(counts[g]);
  }
  // The duel as the screen settled it into the profile (a tie is a victory).
  bool won = GameAPI::player() && GameAPI::player()->NbWonBattles > wonBefore;
  const char* result = o.opponent < 0 ? "practice" : won ? "victory" : "defeat";
  std::printf(
      "song=%d difficulty=%d notes=%zu hit=%d missed=%d judge_error_ms_max=%.3f%s score=%d opponent=%d result=%s\n",
      o.song, o.difficulty, song->Notes.size(), tally.hits, tally.missed, tally.maxError * 1000, grades.c_str(),
      screen.totalPoints, screen.oppPoints, result);
  engine->Observer = nullptr;
  return 0;
}
