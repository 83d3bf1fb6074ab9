/*
 * Keeps the knockout tournaments behind the matchmaking and battle calls, from registration to the
 * last round. matchmaking() and battle() check path, size and form; call() then takes the one
 * mutex, expires what is due and runs the handler, which returns the answer or throws Fail. No
 * timer runs here: battles are decided and tournaments dropped only when a call comes in.
 * tournaments_ owns the tournaments, while open_, waiting_ and expiries_ refer to them by id and
 * must change together with it.
 */
#include "server/online/OnlinePlay.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "server/AccountService.h"
#include "server/online/OnlineCall.h"

namespace rdserver {

namespace {
// The count-in before a song's first beat, which the song's end comes after.
constexpr int64_t kIntroMs = 4000;
int64_t ms(double seconds) { return static_cast<int64_t>(seconds * 1000); }
}  // namespace

OnlinePlay::OnlinePlay(OnlineRules rules) : rules_(std::move(rules)) {}

const std::vector<std::string>& OnlinePlay::matchmakingPaths() {
  static const std::vector<std::string> p = {"register/", "status/"};
  return p;
}

const std::vector<std::string>& OnlinePlay::battlePaths() {
  static const std::vector<std::string> p = {"join-battle/", "bstatus/", "tstatus/"};
  return p;
}

void OnlinePlay::setBattleServer(std::string hostPort) {
  std::lock_guard<std::mutex> lock(mu_);
  battleServer_ = std::move(hostPort);
}

size_t OnlinePlay::tournamentsHeld() {
  std::lock_guard<std::mutex> lock(mu_);
  return tournaments_.size();
}

namespace {
std::string handleBody(OnlinePlay& self, const std::string& path, const std::string& body, size_t limit,
                       const std::vector<std::string>& paths) {
  // Each service passes its own list, so a battle call sent to matchmaking is refused even though
  // call() knows it.
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) return "err;e02;unknown call";
  if (body.size() > limit) return "err;e02;request too large";
  AccountService::Form f;
  if (!AccountService::parseForm(body, f)) return "err;e02;invalid request";
  return self.call(path, f);
}
}  // namespace

std::string OnlinePlay::matchmaking(const std::string& path, const std::string& body) {
  return handleBody(*this, path, body, rules_.maxBodyBytes, matchmakingPaths());
}

std::string OnlinePlay::battle(const std::string& path, const std::string& body) {
  return handleBody(*this, path, body, rules_.maxBodyBytes, battlePaths());
}

std::string OnlinePlay::call(const std::string& path, const Form& fields) {
  using Handler = std::string (OnlinePlay::*)(Call&);
  static const std::unordered_map<std::string, Handler> handlers = {
      {"register/", &OnlinePlay::registerBand},    {"status/", &OnlinePlay::status},
      {"join-battle/", &OnlinePlay::joinBattle},   {"bstatus/", &OnlinePlay::battleStatus},
      {"tstatus/", &OnlinePlay::tournamentStatus},
  };
  auto it = handlers.find(path);
  if (it == handlers.end()) return "err;e02;unknown call";
  Call c(fields);
  // Handlers and their helpers run with mu_ held. They must not lock it again, since std::mutex is
  // not recursive.
  std::lock_guard<std::mutex> lock(mu_);
  try {
    // Runs before the handler, so that no lookup finds a tournament whose time is up.
    expire();
    return (this->*(it->second))(c);
  } catch (const Fail& f) {
    return "err;" + f.code + ";" + f.msg;
  } catch (const std::exception&) {
    return "err;e09;service error";
  }
}

int64_t OnlinePlay::now() const {
  // A clock set in the rules replaces the steady one, whose times mean nothing outside this run of
  // the machine.
  if (rules_.nowMs) return rules_.nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// 16 random bytes become 32 hex digits, high half first: 0xA7 gives "a7". Without randomness it
// throws, and call() answers e09.
std::string OnlinePlay::newId() const {
  unsigned char b[16];
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("no randomness");
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char x : b) {
    out += hex[x >> 4];
    out += hex[x & 15];
  }
  return out;
}

const SongBook& OnlinePlay::songs() const { return rules_.songs ? *rules_.songs : SongBook::game(); }

std::optional<SongFacts> OnlinePlay::roundSong(const Tournament& t, int round) const {
  // A song of 0 or more is played in every round; a negative one leaves the choice to the location
  // and round.
  int id = t.song >= 0 ? t.song : songs().tourSong(t.tloc, round);
  if (id < 0) return std::nullopt;
  return songs().song(id, t.tdiff);
}

OnlinePlay::Tournament& OnlinePlay::tournament(Call& c) {
  auto it = tournaments_.find(c.text("tid", 64));
  if (it == tournaments_.end()) throw Fail{"e01", "unknown tournament"};
  return it->second;
}

int OnlinePlay::indexIn(Call& c, const Tournament& t) {
  int64_t tix = c.integer("tix", 0, 63);
  // Indexes hold only from the start on: before it, bands can still be removed, which shifts those
  // behind them.
  if (!t.started || tix >= static_cast<int64_t>(t.players.size())) throw Fail{"e01", "unknown index"};
  return static_cast<int>(tix);
}

// The token the registration handed out: only the band at that index holds it.
void OnlinePlay::checkToken(Call& c, const Tournament& t, int tix) {
  if (c.text("token", 64) != t.players[static_cast<size_t>(tix)].token) throw Fail{"e01", "unknown index"};
}

OnlinePlay::Battle* OnlinePlay::battleOf(Tournament& t, int tix, int* battleIdx) {
  // Only the latest round is searched, so a band already knocked out gets nullptr, as does any
  // band before the first round.
  if (t.rounds.empty()) return nullptr;
  auto& round = t.rounds.back();
  for (size_t i = 0; i < round.size(); ++i)
    if (round[i].side[0] == tix || round[i].side[1] == tix) {
      if (battleIdx) *battleIdx = static_cast<int>(i);
      return &round[i];
    }
  return nullptr;
}

// Sides in bracket order, -1 for a place nobody holds: each pair meets; a band without a partner plays alone.
void OnlinePlay::pairRound(Tournament& t, const std::vector<int>& sides) {
  double lead = rules_.startDelaySeconds;
  // A duel waits just the start delay. Larger tournaments add the bracket time, and from the
  // second round the pause between rounds.
  if (t.size > 2) lead += rules_.bracketSeconds + (t.rounds.empty() ? 0 : rules_.nextRoundSeconds);
  int64_t start = now() + ms(lead);
  std::optional<SongFacts> song = roundSong(t, static_cast<int>(t.rounds.size()) + 1);
  std::vector<Battle> round;
  for (size_t i = 0; i < sides.size(); i += 2) {
    int a = sides[i], b = i + 1 < sides.size() ? sides[i + 1] : -1;
    // Puts the present band in side[0]: {-1, 5} becomes {5, -1}, and {-1, -1} makes no battle.
    if (a < 0) std::swap(a, b);
    if (a < 0) continue;
    Battle battle;
    battle.side = {a, b};
    battle.start = start;
    battle.song = song.value_or(SongFacts{});
    // With a 90 s song and lateSeconds at 20, the deadline is 4000 + 90000 + 20000 = 114000 ms
    // after the start.
    battle.deadline = start + kIntroMs + ms(battle.song.seconds) + ms(rules_.lateSeconds);
    // Silence is measured from the start, so the wait before it doesn't count against a side.
    battle.sides[0].seen = battle.sides[1].seen = start;
    round.push_back(std::move(battle));
  }
  t.rounds.push_back(std::move(round));
  int64_t last = start;
  for (const Battle& b : t.rounds.back()) last = std::max(last, b.deadline);
  schedule(t, last + ms(rules_.keepSeconds));
}

void OnlinePlay::decide(Tournament& t, Battle& b) {
  if (b.winner != kUndecided) return;
  int64_t at = now();
  const bool late = at >= b.deadline;
  if (b.alone()) {  // nobody waits on a band that plays alone: it goes through by finishing in time
    if (b.sides[0].finished)
      b.winner = 0;
    else if (late)
      b.winner = kBothLost;
    return;
  }
  const std::array<bool, 2> done = {b.sides[0].finished, b.sides[1].finished};
  // Tested before lateness: two finished sides are compared by score even if the deadline has
  // passed by now.
  if (done[0] && done[1]) {
    if (b.sides[0].score != b.sides[1].score)
      b.winner = b.sides[0].score > b.sides[1].score ? 0 : 1;
    else  // a tie goes to the more precise player, then to the first registered
      b.winner =
          t.players[static_cast<size_t>(b.side[1])].hitp > t.players[static_cast<size_t>(b.side[0])].hitp ? 1 : 0;
  } else if (done[0] != done[1]) {
    int playing = done[0] ? 1 : 0;
    // The finished side wins once the other runs out of time or hasn't been heard from for
    // quietSeconds.
    if (late || at - b.sides[static_cast<size_t>(playing)].seen >= ms(rules_.quietSeconds)) b.winner = 1 - playing;
  } else if (late) {
    b.winner = kBothLost;
  }
}

void OnlinePlay::advance(Tournament& t) {
  if (t.rounds.empty() || t.ended) return;
  for (Battle& b : t.rounds.back()) decide(t, b);
  std::vector<int> winners;
  bool anyone = false;
  for (Battle& b : t.rounds.back()) {
    if (b.winner == kUndecided) return;
    // A battle both lost leaves -1 in its place, so the next round's pairs keep their bracket
    // order.
    winners.push_back(b.winner == kBothLost ? -1 : b.side[static_cast<size_t>(b.winner)]);
    anyone |= b.winner != kBothLost;
  }
  // With 8 places, 2, 4 and 8 are reached after rounds 1, 2 and 3, so the third is the last. It
  // ends earlier if no band is left.
  if (!anyone || (size_t{1} << t.rounds.size()) >= t.size) {
    t.ended = true;
    schedule(t, now() + ms(rules_.keepSeconds));
  } else {
    pairRound(t, winners);
  }
}

void OnlinePlay::schedule(Tournament& t, int64_t at) {
  // A tournament has at most one entry here, and end() stands for none. The old one must go, or
  // its earlier time would still fire.
  if (t.expiry != expiries_.end()) expiries_.erase(t.expiry);
  t.expiry = expiries_.emplace(at, t.id);
}

// A tournament that starts or ends takes no more registrations, and its bands wait in it no longer.
void OnlinePlay::leaveWaiting(const Tournament& t) {
  auto open = open_.find(t.key);
  if (open != open_.end() && open->second == t.id) open_.erase(open);
  for (const Player& p : t.players) {
    auto w = waiting_.find(p.unid);
    // The id is compared because the band may by now be waiting in another tournament.
    if (w != waiting_.end() && w->second == t.id) waiting_.erase(w);
  }
}

void OnlinePlay::forget(const std::string& id) {
  auto it = tournaments_.find(id);
  if (it == tournaments_.end()) return;
  Tournament& t = it->second;
  leaveWaiting(t);
  if (t.expiry != expiries_.end()) expiries_.erase(t.expiry);
  // dropSilent passes the tournament's own id, so neither id nor t may be read after this.
  tournaments_.erase(it);
}

// In time order, only what is due: a tournament not filled in time ends (its bands learn status 0), one over or
// left alone is forgotten a while later.
void OnlinePlay::expire() {
  int64_t at = now();
  while (!expiries_.empty() && expiries_.begin()->first <= at) {
    // A copy, because schedule() and forget() erase the entry it is read from.
    std::string id = expiries_.begin()->second;
    Tournament& t = tournaments_.at(id);
    if (!t.started && !t.ended) {
      leaveWaiting(t);
      // Marked as ended and scheduled anew, it is kept for keepSeconds so its bands can still ask;
      // the next expiry forgets it.
      t.ended = true;
      schedule(t, at + ms(rules_.keepSeconds));
    } else {
      forget(id);
    }
  }
}

}  // namespace rdserver
