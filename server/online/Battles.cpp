// The battle calls: join the next battle, relay the notes of each side and their scores, decide the rounds.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "server/online/OnlineCall.h"
#include "server/online/OnlinePlay.h"

namespace rdserver {

// "time,lane,grade,hold:" per note; false, and nothing read, at the first malformed record.
bool OnlinePlay::parseNotes(const std::string& s, std::vector<Note>& out) {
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

namespace {
// Points as the online in-song screen counts them: PERFECT 15, Great 10, Good 7, Fair 5, a miss -5, and 2 for
// every tenth of a second that a released hold was held.
constexpr int64_t kGrade[5] = {-5, 15, 10, 7, 5};
int64_t holdPoints(int64_t tenths) { return 2 * (tenths / 1000); }

// A hold is let go at most this much after its length (the press came early within the timing window).
constexpr int64_t kHoldSlackTenths = 5000;
// Taps on a lane without a note are misses too: at most this many a second of the song, besides the notes.
constexpr int kStrayTapsPerSecond = 10;

// A battle against nobody names this band.
const char* const kNobodyItems = "-1:0:-1:0:-1:0:-1:0:-1:0:-1:0:-1:0:-1";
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
  if (!b || (b->winner != kUndecided && (t.ended || b->winner == kBothLost || b->side[b->winner] != tix)))
    throw Fail{"e03", "no battle for this band"};
  if (b->winner != kUndecided) throw Fail{"e06", "next battle not paired yet"};
  t.players[tix].hitp = hitp;
  int s = b->side[0] == tix ? 0 : 1;
  b->sides[s].seen = std::max(b->sides[s].seen, now());
  std::string band, items = kNobodyItems;
  int fame = 0;
  if (!b->alone()) {
    const Player& opp = t.players[b->side[1 - s]];
    band = opp.band, items = opp.items, fame = opp.fame;
  }
  char delay[32];
  std::snprintf(delay, sizeof delay, "%.3f", static_cast<double>(std::max<int64_t>(0, b->start - now())) / 1000.0);
  return "ok;" + std::to_string(idx) + ";" + band + ";" + std::to_string(fame) + ";" + items + ";" + delay;
}

// Scores what the song can still hold of these notes; the rest is not counted.
void OnlinePlay::count(Battle& b, int s, const std::vector<Note>& notes) {
  Side& side = b.sides[s];
  const SongFacts& song = b.song;
  const int strayMisses = song.notes + static_cast<int>(song.seconds * kStrayTapsPerSecond);
  const int64_t holdRoom = song.holdTenths + song.holds * kHoldSlackTenths;
  for (const Note& n : notes) {
    if (n.hold > 0) {
      if (side.holds >= song.holds) continue;
      int64_t held = std::min(n.hold, holdRoom - side.holdTenths);
      ++side.holds;
      side.holdTenths += held;
      side.score += holdPoints(held);
    } else if (n.grade == 0) {
      if (side.misses >= strayMisses) continue;
      ++side.misses;
      side.score += kGrade[0];
    } else {
      if (side.hits >= song.notes) continue;
      ++side.hits;
      side.score += kGrade[n.grade];
    }
  }
}

std::string OnlinePlay::battleStatus(Call& c) {
  const std::string& unid = c.text("unid", 64);
  Tournament& t = tournament(c);
  int tix = indexIn(c, t);
  if (t.players[tix].unid != unid) throw Fail{"e01", "unknown index"};
  checkToken(c, t, tix);
  int64_t idx = c.integer("idx", 0, 63);
  int64_t batch = c.integer("batch", 1, 999999999);
  const std::string& notes = c.text("notes", rules_.maxBodyBytes);
  int at = 0;
  Battle* b = battleOf(t, tix, &at);
  if (!b || at != idx) throw Fail{"e03", "not in this battle"};
  std::vector<Note> read;
  if (!parseNotes(notes, read)) throw Fail{"e02", "invalid field notes"};
  int s = b->side[0] == tix ? 0 : 1;
  Side& me = b->sides[s];
  me.seen = std::max(me.seen, now());
  decide(t, *b);
  // Each note once: a batch sent again under its number counts only what follows the text already counted;
  // an earlier number, or an earlier attempt of this one, adds nothing.
  size_t from = read.size();
  if (batch > me.batch) {
    from = 0;
  } else if (batch == me.batch && notes.size() > me.counted.bytes && me.counted.startsOf(notes)) {
    from = me.counted.records;
  }
  if (from < read.size() && !me.finished && b->winner == kUndecided) {
    BatchMark mark = BatchMark::of(notes, read.size());
    count(*b, s, std::vector<Note>(read.begin() + static_cast<std::ptrdiff_t>(from), read.end()));
    me.batch = batch;
    me.counted = mark;
  }
  int64_t opp = b->alone() ? 0 : b->sides[1 - s].score;
  return "ok;" + std::to_string(me.score) + ";" + std::to_string(opp) + ";0;0;0;0";
}

std::string OnlinePlay::tournamentStatus(Call& c) {
  Tournament& t = tournament(c);
  int tix = indexIn(c, t);
  checkToken(c, t, tix);
  int64_t round = c.integer("round", 1, 64);
  if (round > static_cast<int64_t>(t.rounds.size())) throw Fail{"e02", "invalid field round"};
  // What is due is decided first: a band that comes back after its battle's end has not finished in time.
  advance(t);
  for (Battle& b : t.rounds[round - 1])
    for (int s = 0; s < 2; ++s)
      if (b.side[s] == tix) {
        b.sides[s].finished = true;
        b.sides[s].seen = std::max(b.sides[s].seen, now());
      }
  advance(t);
  std::string records;
  auto title = [&t](int side) { return side < 0 ? std::string() : t.players[side].band; };
  for (const Battle& b : t.rounds[round - 1]) {
    if (!records.empty()) records += ":";
    std::string winner = b.winner == kUndecided ? "" : b.winner == kBothLost ? kNoWinner : title(b.side[b.winner]);
    records += title(b.side[0]) + "," + title(b.side[1]) + "," + std::to_string(b.sides[0].score) + "," +
               std::to_string(b.sides[1].score) + "," + winner;
  }
  return "ok;" + records;
}

}  // namespace rdserver
