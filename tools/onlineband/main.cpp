// A band of another install for the stage of online play: it registers an existing account with the
// matchmaking service for a duel, plays a few notes in the battle that follows, and asks for the result, as a
// second player's game would. The gallery pairs the game's online road with it.
//
//   onlineband --unid U --band TITLE --song S --loc L --diff D [--fame F] [--seconds N]
//
// It waits at most N seconds (default 120) in all. Prints "paired with <band>" once the battle starts and
// "result <winner>" at the end; exits 1 when it was never paired or no result came, 2 for bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/Clock.h"
#include "engine/backend/headless/Headless.h"
#include "services/PlayerData.h"
#include "services/battleAPI.h"
#include "services/mmAPI.h"

namespace {
bool number(const char* s, int& out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!end || *end || v < -1 || v > 100000) return false;
  out = static_cast<int>(v);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string unid, band;
  int song = -2, loc = -1, diff = -1, fame = 1, seconds = 120;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    bool ok = true;
    if (a == "--unid")
      unid = argv[i + 1];
    else if (a == "--band")
      band = argv[i + 1];
    else if (a == "--song")
      ok = number(argv[i + 1], song);
    else if (a == "--loc")
      ok = number(argv[i + 1], loc);
    else if (a == "--diff")
      ok = number(argv[i + 1], diff);
    else if (a == "--fame")
      ok = number(argv[i + 1], fame);
    else if (a == "--seconds")
      ok = number(argv[i + 1], seconds);
    else
      ok = false;
    if (!ok) {
      std::fprintf(stderr, "onlineband: bad option %s\n", a.c_str());
      return 2;
    }
  }
  if (unid.empty() || band.empty() || song < -1 || loc < 0 || diff < 0) {
    std::fprintf(stderr, "usage: onlineband --unid U --band TITLE --song S --loc L --diff D [--fame F]\n");
    return 2;
  }
  eng::Headless::boot();
  Clock::boot();
  auto data = std::make_shared<PlayerData>();
  data->init();
  data->Unid = unid;
  data->BandTitle = band;
  data->FameLevel = fame;
  auto battle = battleAPI::create(data);
  auto mm = mmAPI::create(data, battle);

  bool paired = false, ended = false, done = false;
  std::string winner;
  auto none = [](int, const std::vector<std::string>&, const std::vector<std::string>&) {};
  mm->registerBand(
      song, loc, 2, diff, 50, none,
      [&](const std::string& opponent, int, const std::vector<int>&, float) {
        std::printf("paired with %s\n", opponent.c_str());
        std::fflush(stdout);
        paired = true;
        battle->beginBattle([](int, int, int, int, int, int) {});
      },
      [&](const std::string&) { done = true; });
  // A few Fair notes, one a second once the battle runs, then the result after a while.
  const double dt = 1.0 / 60;
  double since = 0;
  int notes = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done && std::chrono::steady_clock::now() < until) {
    eng::Headless::step(static_cast<float>(dt));
    Clock::pulse();
    battle->pulse();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    if (!paired) continue;
    since += dt;
    if (notes < 6 && since > 5 + notes) {
      battle->notePlayed(static_cast<float>(since), 1 + notes % 4, 4);
      ++notes;
    }
    if (!ended && since > 40) {
      ended = true;
      battle->EndBattle(
          [&](const std::vector<BattleResult>& r) {
            winner = r.empty() ? "" : r[0].winner;
            done = true;
          },
          [&](const std::string&) { done = true; });
    }
  }
  if (!paired) return 1;
  std::printf("result %s\n", winner.c_str());
  return winner.empty() ? 1 : 0;
}
