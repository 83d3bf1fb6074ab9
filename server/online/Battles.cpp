// The battle calls: join the next battle, relay the notes of each side and their scores, decide the rounds.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "server/online/OnlineCall.h"
#include "server/online/OnlinePlay.h"

namespace rdserver {

namespace {
struct Note {
  int64_t time, lane, grade, hold;
};

// "time,lane,grade,hold:" per note; false, and nothing read, at the first malformed record.
bool parseNotes(const std::string& s, std::vector<Note>& out) {
  static const int64_t kMax[4] = {INT32_MAX, 4, 4, 36000000};
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    int64_t v[4];
    for (int k = 0; k < 4; ++k) {
      auto [q, ec] = std::from_chars(p, end, v[k]);
      if (ec != std::errc() || q == p || v[k] < 0 || v[k] > kMax[k] || q == end || *q != (k < 3 ? ',' : ':'))
        return false;
      p = q + 1;
    }
    if (v[3] > 0 && v[2] != 1) return false;  // only the end of a held note carries a hold
    out.push_back({v[0], v[1], v[2], v[3]});
  }
  return true;
}

// Points as the online in-song screen counts them: PERFECT 15, Great 10, Good 7, Fair 5, a miss -5, and 2 for
// every tenth of a second that a released hold was held.
int points(const Note& n) {
  static const int kGrade[5] = {-5, 15, 10, 7, 5};
  if (n.hold > 0) return static_cast<int>(2 * (n.hold / 1000));
  return kGrade[n.grade];
}
}  // namespace

std::string OnlinePlay::joinBattle(Call& c) {
  const std::string& unid = c.text("unid", 64);
  Tournament& t = tournament(c);
  int tix = indexIn(c, t);
  if (t.players[tix].unid != unid) throw Fail{"e01", "unknown index"};
  int hitp = static_cast<int>(c.integer("hitp", 0, 100));
  for (const char* f : {"tap1", "tap2", "tap3", "tap4"}) c.integer(f, 0, 100);
  advance(t);
  int idx = 0;
  Battle* b = battleOf(t, tix, &idx);
  if (!b || (b->winner >= 0 && (t.ended || b->side[b->winner] != tix))) throw Fail{"e03", "no battle for this band"};
  if (b->winner >= 0) throw Fail{"e06", "next battle not paired yet"};
  t.players[tix].hitp = hitp;
  int s = b->side[0] == tix ? 0 : 1;
  b->seen[s] = std::max(b->seen[s], now());
  const Player& opp = t.players[b->side[1 - s]];
  char delay[32];
  std::snprintf(delay, sizeof delay, "%.3f", static_cast<double>(std::max<int64_t>(0, b->start - now())) / 1000.0);
  std::string items = opp.items;
  return "ok;" + std::to_string(idx) + ";" + opp.band + ";" + std::to_string(opp.fame) + ";" + items + ";" + delay;
}

std::string OnlinePlay::battleStatus(Call& c) {
  const std::string& unid = c.text("unid", 64);
  Tournament& t = tournament(c);
  int tix = indexIn(c, t);
  if (t.players[tix].unid != unid) throw Fail{"e01", "unknown index"};
  int64_t idx = c.integer("idx", 0, 63);
  const std::string& notes = c.text("notes", rules_.maxBodyBytes);
  int at = 0;
  Battle* b = battleOf(t, tix, &at);
  if (!b || at != idx) throw Fail{"e03", "not in this battle"};
  int s = b->side[0] == tix ? 0 : 1;
  b->seen[s] = std::max(b->seen[s], now());
  // A batch sent again after a lost reply starts with the one already counted: only what follows counts.
  std::string fresh = notes;
  const std::string& last = b->lastBatch[s];
  if (!last.empty() && notes.size() >= last.size() && notes.compare(0, last.size(), last) == 0)
    fresh = notes.substr(last.size());
  std::vector<Note> read;
  if (!parseNotes(fresh, read)) throw Fail{"e02", "invalid field notes"};
  if (!b->finished[s] && b->winner < 0) {
    for (const Note& n : read) b->score[s] += points(n);
    b->lastBatch[s] = notes;
  }
  return "ok;" + std::to_string(b->score[s]) + ";" + std::to_string(b->score[1 - s]) + ";0;0;0;0";
}

std::string OnlinePlay::tournamentStatus(Call& c) {
  Tournament& t = tournament(c);
  int tix = indexIn(c, t);
  int64_t round = c.integer("round", 1, 64);
  if (round > static_cast<int64_t>(t.rounds.size())) throw Fail{"e02", "invalid field round"};
  for (Battle& b : t.rounds[round - 1])
    for (int s = 0; s < 2; ++s)
      if (b.side[s] == tix) {
        b.finished[s] = true;
        b.seen[s] = std::max(b.seen[s], now());
      }
  advance(t);
  std::string records;
  for (const Battle& b : t.rounds[round - 1]) {
    if (!records.empty()) records += ":";
    records += t.players[b.side[0]].band + "," + t.players[b.side[1]].band + "," + std::to_string(b.score[0]) + "," +
               std::to_string(b.score[1]) + "," + (b.winner >= 0 ? t.players[b.side[b.winner]].band : "");
  }
  return "ok;" + records;
}

}  // namespace rdserver
