// The matchmaking calls: a band registers and polls until its tournament is full.
#include <algorithm>
#include <charconv>

#include "server/online/OnlineCall.h"
#include "server/online/OnlinePlay.h"

namespace rdserver {

namespace {
// The line-up as the game serialises it: 15 integers joined by ":".
bool validItems(const std::string& s) {
  size_t parts = 0, from = 0;
  while (from <= s.size()) {
    size_t to = std::min(s.find(':', from), s.size());
    int v = 0;
    auto [end, ec] = std::from_chars(s.data() + from, s.data() + to, v);
    if (to == from || ec != std::errc() || end != s.data() + to) return false;
    ++parts;
    from = to + 1;
  }
  return parts == 15;
}
}  // namespace

std::string OnlinePlay::registerBand(Call& c) {
  const std::string& unid = c.text("unid", 64);
  c.text("bandname");  // the account's own title is listed, not this one
  int fame = static_cast<int>(c.integer("fame", 0, 1000000));
  int64_t song = c.integer("song", -1, 100000);
  int64_t tloc = c.integer("tloc", 0, 1000);
  int64_t tsize = c.integer("tsize", 2, 8);
  int64_t tdiff = c.integer("tdiff", 0, 9);
  c.integer("mscore", -1000, 1000);
  const std::string& items = c.text("items", 200);
  if (tsize != 2 && tsize != 4 && tsize != 8) throw Fail{"e02", "invalid field tsize"};
  if (!validItems(items)) throw Fail{"e02", "invalid field items"};
  std::optional<std::string> title = rules_.bandTitle ? rules_.bandTitle(unid) : std::nullopt;
  if (!title) throw Fail{"e01", "unknown account"};
  if (title->empty() || title->find_first_of(",:;") != std::string::npos)
    throw Fail{"e02", "band name cannot be listed"};

  // A tournament plays songs the service knows: the duel's own, or its location's one per round.
  Tournament probe;
  probe.song = static_cast<int>(song);
  probe.tloc = static_cast<int>(tloc);
  probe.tdiff = static_cast<int>(tdiff);
  for (int round = 1; (int64_t{1} << (round - 1)) < tsize; ++round)
    if (!roundSong(probe, round)) throw Fail{"e02", song >= 0 ? "invalid field song" : "invalid field tloc"};

  // A band waits in one tournament at a time: a new registration takes it out of the one it waited in.
  if (auto w = waiting_.find(unid); w != waiting_.end()) {
    std::string was = w->second;
    waiting_.erase(w);
    auto it = tournaments_.find(was);
    if (it != tournaments_.end()) {
      std::erase_if(it->second.players, [&](const Player& p) { return p.unid == unid; });
      if (it->second.players.empty()) forget(was);
    }
  }

  std::string key =
      std::to_string(song) + "|" + std::to_string(tloc) + "|" + std::to_string(tsize) + "|" + std::to_string(tdiff);
  auto open = open_.find(key);
  if (open != open_.end() && !dropSilent(tournaments_.at(open->second))) open = open_.end();
  if (open == open_.end()) {
    Tournament t = probe;
    t.id = newId();
    t.key = key;
    t.size = static_cast<size_t>(tsize);
    t.created = now();
    t.expiry = expiries_.end();
    std::string id = t.id;
    Tournament& held = tournaments_.emplace(id, std::move(t)).first->second;
    schedule(held, held.created + static_cast<int64_t>(rules_.waitSeconds * 1000));
    open = open_.emplace(key, id).first;
  }
  Tournament& t = tournaments_.at(open->second);
  Player p;
  p.unid = unid;
  p.regIdx = newId();
  p.token = newId();
  p.band = *title;
  p.items = items;
  p.fame = fame;
  p.seen = now();
  t.players.push_back(p);
  waiting_[unid] = t.id;
  if (t.players.size() == t.size) {
    t.started = true;
    leaveWaiting(t);
    std::vector<int> sides(t.size);
    for (size_t i = 0; i < t.size; ++i) sides[i] = static_cast<int>(i);
    pairRound(t, sides);
  }
  return "ok;" + p.regIdx + ";" + t.id + ";" + p.token;
}

// A closed game asks no more; its band must not be paired with the next one to come, who would play against
// nobody. It learns, if it comes back, that its registration is gone.
bool OnlinePlay::dropSilent(Tournament& t) {
  if (t.started || t.ended) return true;
  const int64_t since = now() - static_cast<int64_t>(rules_.silentSeconds * 1000);
  std::erase_if(t.players, [&](const Player& p) {
    if (p.seen > since) return false;
    auto w = waiting_.find(p.unid);
    if (w != waiting_.end() && w->second == t.id) waiting_.erase(w);
    return true;
  });
  if (!t.players.empty()) return true;
  forget(t.id);
  return false;
}

std::string OnlinePlay::status(Call& c) {
  const std::string& unid = c.text("unid", 64);
  const std::string& regIdx = c.text("tix", 64);
  Tournament& t = tournament(c);
  if (!dropSilent(t)) throw Fail{"e01", "unknown registration"};
  auto me = std::find_if(t.players.begin(), t.players.end(),
                         [&](const Player& p) { return p.regIdx == regIdx && p.unid == unid; });
  if (me == t.players.end()) throw Fail{"e01", "unknown registration"};
  me->seen = now();
  int st = t.started ? 3 : t.ended ? 0 : 1;
  std::string names, fames;
  for (size_t i = 0; i < t.players.size(); ++i) {
    names += (i ? "," : "") + t.players[i].band;
    fames += (i ? "," : "") + std::to_string(t.players[i].fame);
  }
  return "ok;" + std::to_string(st) + ";" + names + ";" + fames + ";" + battleServer_ + ";" +
         std::to_string(me - t.players.begin());
}

}  // namespace rdserver
