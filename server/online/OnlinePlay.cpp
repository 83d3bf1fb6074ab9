#include "server/online/OnlinePlay.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <unordered_map>

#include "server/AccountService.h"
#include "server/online/OnlineCall.h"

namespace rdserver {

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

namespace {
std::string handleBody(OnlinePlay& self, const std::string& path, const std::string& body, size_t limit,
                       const std::vector<std::string>& paths) {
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
  std::lock_guard<std::mutex> lock(mu_);
  try {
    expire();
    return (this->*(it->second))(c);
  } catch (const Fail& f) {
    return "err;" + f.code + ";" + f.msg;
  } catch (const std::exception&) {
    return "err;e09;service error";
  }
}

int64_t OnlinePlay::now() const {
  if (rules_.nowMs) return rules_.nowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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

OnlinePlay::Tournament& OnlinePlay::tournament(Call& c) {
  auto it = tournaments_.find(c.text("tid", 64));
  if (it == tournaments_.end()) throw Fail{"e01", "unknown tournament"};
  return it->second;
}

int OnlinePlay::indexIn(Call& c, const Tournament& t) {
  int64_t tix = c.integer("tix", 0, 63);
  if (!t.started || tix >= static_cast<int64_t>(t.players.size())) throw Fail{"e01", "unknown index"};
  return static_cast<int>(tix);
}

OnlinePlay::Battle* OnlinePlay::battleOf(Tournament& t, int tix, int* battleIdx) {
  if (t.rounds.empty()) return nullptr;
  auto& round = t.rounds.back();
  for (size_t i = 0; i < round.size(); ++i)
    if (round[i].side[0] == tix || round[i].side[1] == tix) {
      if (battleIdx) *battleIdx = static_cast<int>(i);
      return &round[i];
    }
  return nullptr;
}

void OnlinePlay::pairRound(Tournament& t, const std::vector<int>& sides) {
  int64_t start = now() + static_cast<int64_t>(rules_.startDelaySeconds * 1000);
  std::vector<Battle> round;
  for (size_t i = 0; i + 1 < sides.size(); i += 2) {
    Battle b;
    b.side = {sides[i], sides[i + 1]};
    b.start = start;
    b.seen = {start, start};
    round.push_back(b);
  }
  t.rounds.push_back(std::move(round));
}

void OnlinePlay::decide(Tournament& t, Battle& b) {
  if (b.winner >= 0) return;
  int64_t quiet = static_cast<int64_t>(rules_.quietSeconds * 1000), at = now();
  if (b.finished[0] && b.finished[1]) {
    if (b.score[0] != b.score[1])
      b.winner = b.score[0] > b.score[1] ? 0 : 1;
    else  // a tie goes to the more precise player, then to the first registered
      b.winner = t.players[b.side[1]].hitp > t.players[b.side[0]].hitp ? 1 : 0;
  } else if (b.finished[0] != b.finished[1]) {
    int waiting = b.finished[0] ? 1 : 0;  // the side still playing
    if (at - b.seen[waiting] >= quiet) b.winner = 1 - waiting;
  }
}

void OnlinePlay::advance(Tournament& t) {
  if (t.rounds.empty() || t.ended) return;
  std::vector<int> winners;
  for (Battle& b : t.rounds.back()) {
    decide(t, b);
    if (b.winner < 0) return;
    winners.push_back(b.side[b.winner]);
  }
  if (winners.size() < 2)
    t.ended = true;
  else
    pairRound(t, winners);
}

void OnlinePlay::expire() {
  int64_t at = now(), wait = static_cast<int64_t>(rules_.waitSeconds * 1000);
  for (auto it = open_.begin(); it != open_.end();) {
    Tournament& t = tournaments_.at(it->second);
    if (at - t.created >= wait) {
      t.ended = true;  // its players learn status 0
      it = open_.erase(it);
    } else {
      ++it;
    }
  }
  // Tournaments long over are forgotten.
  for (auto it = tournaments_.begin(); it != tournaments_.end();) {
    int64_t age = at - it->second.created;
    if ((it->second.ended && age >= 2 * wait + 3600 * 1000) || age >= 6 * 3600 * 1000)
      it = tournaments_.erase(it);
    else
      ++it;
  }
}

}  // namespace rdserver
