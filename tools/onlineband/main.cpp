// onlineband [--duel SONG LOC DIFF] [--tournament LOC SIZE DIFF] [--pause SECONDS] ... [--stagger SECONDS]
//            [--timeout SECONDS]
// Other installs of online play for the gallery and for trying the game by hand: for each step in turn it makes
// the bands that the game's player needs to meet (one for a duel, the others of a tournament), each with an
// account and clients of its own, registers them with the matchmaking service as the game's screens do, and
// plays their battles through their own battle clients until each band is out or its tournament is over.
// The bands play worse than a player who taps nothing: every note of the song missed, and a few taps more.
// The services are the game's (RIFFDUEL_CA_BUNDLE names their CA, as for the game). One line on stdout per
// step of play; exit 0 once every step is done, 1 when the services fail or the time runs out. --pause waits
// before the next step; --stagger registers the bands of a step that many seconds apart.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalogues/GameLocations.h"
#include "catalogues/GameSongs.h"
#include "core/Clock.h"
#include "engine/backend/headless/Headless.h"
#include "gameplay/MusicData.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"
#include "services/battleAPI.h"
#include "services/mmAPI.h"

namespace {

struct Step {
  bool tournament = false;
  int song = -1, loc = 0, size = 2, diff = 1;
  int pause = 0;  // seconds to wait instead, for a pause
};

void say(const std::string& line) {
  std::printf("onlineband: %s\n", line.c_str());
  std::fflush(stdout);
}

// Notes of a song at a difficulty, as the game's chart has them.
int notesOf(int songId, int difficulty) {
  auto song = GameSongs::getMusicData(songId);
  if (!song) return 0;
  song->DifficultyLevel = difficulty;
  song->init();
  int n = static_cast<int>(song->Notes.size());
  song->clearNotes();
  return n;
}

// One band of another install.
struct Band {
  std::string title;
  std::shared_ptr<PlayerData> data;
  std::shared_ptr<RemoteAPI> remote;
  std::shared_ptr<battleAPI> battle;
  std::shared_ptr<mmAPI> mm;
  bool ready = false, out = false, failed = false;
  int round = 0, waitingWith = -1;
  double beginAt = -1, endAt = -1;  // wall seconds of the battle's start and of its end
};

double wall() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class Crowd {
 public:
  explicit Crowd(const Step& step) : step_(step) {}

  void add(const std::string& title) {
    auto& b = bands_.emplace_back();
    b.title = title;
    b.data = std::make_shared<PlayerData>();
    b.data->init();
    b.data->FameLevel = 3;
    b.remote = RemoteAPI::create(b.data);
    b.battle = battleAPI::create(b.data);
    b.mm = mmAPI::create(b.data, b.battle);
    Band* me = &b;
    b.remote->registerAccount([this, me](const std::string& code, const std::string&) {
      if (code != "ok") {
        say("no account for " + me->title + " (" + code + ")");
        me->failed = true;
        return;
      }
      // A title already taken keeps the one the service gave.
      me->remote->setBandName(me->title, [this, me](const std::string&, const std::string&) {
        me->title = me->data->BandTitle;
        enter(*me);
      });
    });
  }

  // False while a band still plays; `failed` tells how it ended.
  bool done() const {
    for (const Band& b : bands_)
      if (!b.out && !b.failed) return false;
    return true;
  }
  bool failed() const {
    for (const Band& b : bands_)
      if (b.failed) return true;
    return false;
  }

  void pulse() {
    double now = wall();
    for (Band& b : bands_) {
      b.battle->pulse();
      if (b.beginAt >= 0 && now >= b.beginAt) {
        b.beginAt = -1;
        begin(b);
      }
      if (b.endAt >= 0 && now >= b.endAt) {
        b.endAt = -1;
        end(b);
      }
    }
  }

 private:
  void enter(Band& b) {
    Band* me = &b;
    b.mm->registerBand(
        step_.tournament ? -1 : step_.song, step_.loc, step_.tournament ? step_.size : 2, step_.diff, 80,
        [this, me](int status, const std::vector<std::string>& names, const std::vector<std::string>&) {
          if (status == 0) {
            say(me->title + ": the registration ended without a battle");
            me->failed = true;
          } else if (status != 3 && static_cast<int>(names.size()) != me->waitingWith) {
            me->waitingWith = static_cast<int>(names.size());
            say(me->title + ": waiting with " + std::to_string(names.size()) + " bands");
          }
        },
        [this, me](const std::string& opp, int, const std::vector<int>&, float delay) { started(*me, opp, delay); },
        [this, me](const std::string&) { joinFailed(*me); });
    say(b.title + " registers");
  }

  void started(Band& b, const std::string& opponent, float delay) {
    ++b.round;
    say(b.title + " meets " + (opponent.empty() ? std::string("nobody") : opponent) + " in round " +
        std::to_string(b.round) + ", " + std::to_string(static_cast<int>(delay)) + " s from now");
    b.beginAt = wall() + delay;
  }

  void joinFailed(Band& b) {
    say(b.title + " has no battle: it is out");
    b.out = true;
  }

  int songOfRound(int round) const {
    if (!step_.tournament) return step_.song;
    auto loc = GameLocations::getLocation(step_.loc);
    return loc && round >= 1 && round <= static_cast<int>(loc->MusicIds.size()) ? loc->MusicIds[round - 1] : -1;
  }

  void begin(Band& b) {
    b.battle->beginBattle([](int, int, int, int, int, int) {});
    int misses = notesOf(songOfRound(b.round), step_.diff) + 20;
    for (int k = 0; k < misses; ++k) b.battle->noteMissed(1.0f + 0.1f * static_cast<float>(k), 1 + k % 3);
    say(b.title + " plays round " + std::to_string(b.round));
    b.endAt = wall() + 3;
  }

  void end(Band& b) {
    Band* me = &b;
    b.battle->EndBattle([this, me](const std::vector<BattleResult>& results) { resultsIn(*me, results); },
                        [this, me](const std::string& code) {
                          say(me->title + ": no results (" + code + ")");
                          me->failed = true;
                        });
  }

  void resultsIn(Band& b, const std::vector<BattleResult>& results) {
    bool won = false;
    for (const BattleResult& r : results)
      if (r.bandname1 == b.data->BandTitle || r.bandname2 == b.data->BandTitle) won = r.winner == b.data->BandTitle;
    say(b.title + (won ? " won" : " lost") + " round " + std::to_string(b.round));
    int rounds = 0;
    for (int n = step_.tournament ? step_.size : 2; n > 1; n /= 2) ++rounds;
    if (!won || b.round >= rounds) {
      b.out = true;
      return;
    }
    Band* me = &b;
    b.battle->joinNextBattle(
        [this, me](const std::string& opp, int, const std::vector<int>&, float delay) { started(*me, opp, delay); },
        [this, me](const std::string&) { joinFailed(*me); });
  }

  Step step_;
  std::deque<Band> bands_;
};

bool number(const char* s, int& out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!end || *end) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Step> steps;
  int timeout = 900, stagger = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    Step s;
    if (a == "--duel" && i + 3 < argc && number(argv[i + 1], s.song) && number(argv[i + 2], s.loc) &&
        number(argv[i + 3], s.diff)) {
      i += 3;
      steps.push_back(s);
    } else if (a == "--tournament" && i + 3 < argc && number(argv[i + 1], s.loc) && number(argv[i + 2], s.size) &&
               number(argv[i + 3], s.diff)) {
      s.tournament = true;
      i += 3;
      steps.push_back(s);
    } else if (a == "--pause" && i + 1 < argc && number(argv[i + 1], s.pause)) {
      ++i;
      steps.push_back(s);
    } else if (a == "--stagger" && i + 1 < argc && number(argv[i + 1], stagger)) {
      ++i;
    } else if (a == "--timeout" && i + 1 < argc && number(argv[i + 1], timeout)) {
      ++i;
    } else {
      std::fprintf(
          stderr,
          "usage: onlineband [--duel SONG LOC DIFF] [--tournament LOC SIZE DIFF] [--pause S] ... [--stagger S] "
          "[--timeout S]\n");
      return 2;
    }
  }
  eng::Headless::boot();
  Clock::boot();
  GameSongs::init();
  GameLocations::init();
  static const char* const kTitles[] = {"Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"};
  const double giveUp = wall() + timeout;
  int made = 0;
  for (const Step& step : steps) {
    Crowd crowd(step);
    const int bands = step.pause > 0 ? 0 : step.tournament ? step.size - 1 : 1;
    const double begun = wall();
    int added = 0;
    while (added < bands || !crowd.done() || wall() < begun + step.pause) {
      if (wall() > giveUp) {
        say("out of time");
        return 1;
      }
      if (added < bands && wall() >= begun + added * stagger) {
        crowd.add(std::string(kTitles[made % 7]) + (made >= 7 ? std::to_string(made / 7 + 1) : ""));
        ++added, ++made;
      }
      eng::Headless::step(1.0f / 60);
      Clock::pulse();
      crowd.pulse();
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    if (step.pause > 0) continue;
    if (crowd.failed()) return 1;
    say(step.tournament ? "tournament done" : "duel done");
  }
  return 0;
}
