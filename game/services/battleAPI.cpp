/*
 * Runs an online battle: a join request, batches of judged notes during play, then polling for the
 * round's results. Notes collect in Notes, move as text into snotes when a batch leaves, and stay
 * there until a valid status reply arrives. The SendNotesIn countdown, driven by pulse, releases
 * each batch, and that batch's reply or failure sets it again. Calls run joinBattle, beginBattle,
 * the note calls with pulse, then EndBattle; joinNextBattle repeats the join with the stored
 * server and tournament. Malformed replies go to the matching error handler.
 */
#include "services/battleAPI.h"

#include <cmath>

#include "core/Clock.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Time.h"
#include "services/PlayerData.h"

namespace {
using eng::Log;

// The integers of `text` split on `sep`; false when any part is not one.
bool intList(const std::string& text, char sep, std::vector<int>& out) {
  size_t from = 0;
  while (true) {
    size_t to = text.find(sep, from);
    // At the last part there is no separator, and a length of npos takes the rest of the text.
    // Numbers read before a bad part stay in out, so a caller must drop the list on false.
    auto v = eng::num::parseInt(std::string_view(text).substr(from, to == std::string::npos ? to : to - from));
    if (!v) return false;
    out.push_back(*v);
    if (to == std::string::npos) return true;
    from = to + 1;
  }
}

// One dot-separated part of a DNS name: 1 to 63 letters, digits or hyphens, with no hyphen at
// either end.
bool hostLabel(std::string_view l) {
  if (l.empty() || l.size() > 63 || l.front() == '-' || l.back() == '-') return false;
  for (char c : l)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}
}  // namespace

std::shared_ptr<battleAPI> battleAPI::create(std::shared_ptr<PlayerData> data) {
  std::shared_ptr<battleAPI> b(new battleAPI());
  b->Data = std::move(data);
  // The timers take a weak pointer to the client, which exists only once a shared_ptr owns it;
  // started from the constructor they would hold nothing and never re-arm.
  b->startTimers();
  return b;
}

bool battleAPI::validServer(const std::string& server) {
  std::string_view s = server, host = s, port;
  if (!s.empty() && s.front() == '[') {
    size_t close = s.find(']');
    // The shortest address accepted is "[::]", whose closing bracket is at index 3.
    if (close == std::string_view::npos || close < 3) return false;
    for (char c : s.substr(1, close - 1))
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    // An empty host is left unused here; only the port still goes through the shared check below.
    host = {};
    if (close + 1 < s.size()) {
      if (s[close + 1] != ':') return false;
      port = s.substr(close + 2);
      if (port.empty()) return false;
    }
  } else {
    size_t colon = s.find(':');
    if (colon != std::string_view::npos) {
      host = s.substr(0, colon);
      port = s.substr(colon + 1);
      // A colon promises a port, so "host:" is refused here; past this point an empty port means
      // none was given.
      if (port.empty()) return false;
    }
    if (host.empty() || host.size() > 253) return false;
    size_t from = 0;
    while (true) {
      size_t dot = host.find('.', from);
      if (!hostLabel(host.substr(from, dot == std::string_view::npos ? dot : dot - from))) return false;
      if (dot == std::string_view::npos) break;
      from = dot + 1;
    }
  }
  if (!port.empty()) {
    if (port.size() > 5) return false;
    // Digits are checked before parsing so that a sign or a space cannot pass as part of a number.
    for (char c : port)
      if (c < '0' || c > '9') return false;
    auto p = eng::num::parseInt(port);
    if (!p || *p < 1 || *p > 65535) return false;
  }
  return true;
}

// ---------------------------------------------------------------- joining

void battleAPI::joinBattle(const std::string& server_url, const std::string& tournament_id,
                           const std::string& tournament_idx, battleStartCallback callback_ok,
                           battleErrorCallback callback_err) {
  // The callbacks are stored before the address check, so a refused join reports to this caller
  // and not to the previous one.
  cbBattleStart = std::move(callback_ok);
  cbBattleError = std::move(callback_err);
  // Compared before TournamentId is overwritten: a further battle of the same tournament keeps its
  // count, which beginBattle raises and the results request sends as the round.
  if (tournament_id != TournamentId) Round = 0;
  TournamentId = tournament_id;
  TournamentIdx = tournament_idx;
  Log::write("joinBattle");
  if (!validServer(server_url)) {
    // The address comes from a reply: anything but a host and a port would change where the calls go.
    Log::write("joinBattle refused: the battle server is not a host and port");
    if (cbBattleError) cbBattleError("");
    return;
  }
  ServerUrl = server_url;
  AppUrl = "https://" + server_url + "/";
  send("join-battle/",
       {{"unid", Data ? Data->Unid : ""},
        {"tid", TournamentId},
        {"tix", TournamentIdx},
        {"hitp", HitPrecision},
        {"tap1", TapPrecision1},
        {"tap2", TapPrecision2},
        {"tap3", TapPrecision3},
        {"tap4", TapPrecision4}},
       &battleAPI::okJoinBattle, &battleAPI::errJoinBattle);
}

void battleAPI::joinNextBattle(battleStartCallback callback_ok, battleErrorCallback callback_err) {
  joinBattle(ServerUrl, TournamentId, TournamentIdx, std::move(callback_ok), std::move(callback_err));
}

void battleAPI::okJoinBattle(const std::vector<std::string>& reply) {
  std::vector<int> items;
  std::optional<int> fame = reply.size() >= 6 ? eng::num::parseInt(reply[3]) : std::nullopt;
  std::optional<float> delay = reply.size() >= 6 ? eng::num::parseFloat(reply[5]) : std::nullopt;
  // Everything is checked before any state changes. The finite test is needed because NaN passes
  // both range comparisons, and exactly 15 items must be present.
  if (!fame || !delay || !std::isfinite(*delay) || *delay < 0 || *delay > 3600 || !intList(reply[4], ':', items) ||
      items.size() != 15) {
    errJoinBattle("N02", "malformed join reply");
    return;
  }
  BattleIdx = reply[1];
  Log::write("okJoinBattle : BattleIdx = " + BattleIdx);
  if (cbBattleStart) cbBattleStart(reply[2], *fame, items, *delay);
}

void battleAPI::errJoinBattle(const std::string& errcode, const std::string& errmsg) {
  Log::write("errJoinBattle= " + errcode + " << " + errmsg);
  if (cbBattleError) cbBattleError("");
}

// ---------------------------------------------------------------- notes during a battle

int battleAPI::tenthsOfMs(float seconds) {
  // For example 1.5 s becomes 15000. Negative and non-finite times give 0, and the cap at
  // 2000000000 keeps the conversion within int.
  float t = seconds * 10000.0f;
  if (!std::isfinite(t) || t < 0) return 0;
  if (t > 2.0e9f) return 2000000000;
  return static_cast<int>(eng::num::roundHalfEven(t));
}

void battleAPI::beginBattle(StatusCallback callback) {
  // Whatever the last battle left unsent belongs to it, not to this one.
  Notes.clear();
  snotes.clear();
  InBattle = true;
  cbStatus = std::move(callback);
  // The first batch leaves after a second of pulses, even if no note has been judged by then.
  SendNotesIn = 1;
  RetryDelay = kFirstRetry;
  Batch = 1;
  Round += 1;
}

void battleAPI::notePlayed(float songtime, int noteindex, int grade) {
  Log::write("BAttle API notePlayed");
  Notes.push_back({tenthsOfMs(songtime), noteindex, grade, 0});
}

void battleAPI::noteMissed(float songtime, int noteindex) {
  Log::write("BAttle API noteMissed");
  Notes.push_back({tenthsOfMs(songtime), noteindex, 0, 0});
}

// The end of a hold is a record of its own, and the only kind that fills the hold field.
void battleAPI::longNoteEnded(float time, int index, float holdtime) {
  Notes.push_back({tenthsOfMs(time), index, 1, tenthsOfMs(holdtime)});
  Log::write("BAttle API longNoteEnded");
}

void battleAPI::pulse() {
  if (!InBattle) return;
  SendNotesIn -= eng::Time::deltaTime();
  if (SendNotesIn <= 0) sendNotes();
}

void battleAPI::sendNotes() {
  // Each note is appended as "time,index,grade,hold:", so index 7 hit at 1.5 s with grade 2 adds
  // "15000,7,2,0:". After a failure snotes still holds the earlier text, and the new notes follow
  // it.
  for (const Note& n : Notes)
    snotes += std::to_string(n.time) + "," + std::to_string(n.index) + "," + std::to_string(n.grade) + "," +
              std::to_string(n.hold) + ":";
  Notes.clear();
  LastMessage = eng::Time::time();
  send("bstatus/",
       {{"tix", TournamentIdx},
        {"tid", TournamentId},
        {"idx", BattleIdx},
        {"unid", Data ? Data->Unid : ""},
        {"token", Token},
        {"batch", Batch},
        {"notes", snotes}},
       &battleAPI::okBattleStatus, &battleAPI::errBattleStatus);
  // Parks the countdown while the request is out, which keeps a second batch from leaving at the
  // next pulse; the reply handlers put the real wait in its place.
  SendNotesIn = 100;
}

void battleAPI::okBattleStatus(const std::vector<std::string>& reply) {
  int v[6];
  // All six numbers are read from reply[1] on before anything is cleared, so a malformed reply
  // counts as a failure and the batch is kept for the retry.
  for (size_t i = 0; i < 6; ++i) {
    auto n = i + 1 < reply.size() ? eng::num::parseInt(reply[i + 1]) : std::nullopt;
    if (!n) {
      errBattleStatus("N02", "malformed status reply");
      return;
    }
    v[i] = *n;
  }
  // Only the sent text is dropped. Notes judged while the request was out are still in Notes and
  // go with the next batch.
  snotes.clear();
  ++Batch;
  RetryDelay = kFirstRetry;
  if (cbStatus) cbStatus(v[0], v[1], v[2], v[3], v[4], v[5]);
  // The wait runs from the sending, not from the reply: with MinDelay 1, a reply after 0.3 s
  // leaves 0.7 s, and one after 1.4 s gives -0.4, so the next pulse sends at once.
  SendNotesIn = MinDelay - (eng::Time::time() - LastMessage);
}

void battleAPI::errBattleStatus(const std::string& errcode, const std::string& errmsg) {
  Log::write("errBattleStatus : " + errcode + " / " + errmsg);
  if (!InBattle) return;
  // The unacknowledged text goes again, with the notes queued since, once the back-off has passed.
  SendNotesIn = RetryDelay;
  // Successive failures wait 1, 2, 4, 8, 16 and then 30 s; a good reply or a new battle returns to
  // 1.
  RetryDelay = std::min(RetryDelay * 2, kLongestRetry);
}

// ---------------------------------------------------------------- round results

void battleAPI::EndBattle(ResultCallback callback, battleErrorCallback callback_err) {
  cbResult = std::move(callback);
  cbResultError = std::move(callback_err);
  InBattle = false;
  resultRetry_ = kFirstRetry;
  RequestTournamentStatus();
}

void battleAPI::RequestTournamentStatus() {
  send("tstatus/", {{"tix", TournamentIdx}, {"tid", TournamentId}, {"round", Round}, {"token", Token}},
       &battleAPI::okTournamentStatus, &battleAPI::errTournamentStatus);
}

void battleAPI::okTournamentStatus(const std::vector<std::string>& reply) {
  Log::write("okTournamentStatus reply.Length " + std::to_string(reply.size()));
  if (reply.size() < 2) {
    // The code begins with N, so a short reply is retried like a transport failure.
    errTournamentStatus("N02", "malformed results reply");
    return;
  }
  // An empty field means no records, and the callback then receives an empty list.
  std::vector<std::string> records = reply[1].empty() ? std::vector<std::string>{} : wwwRequest::split(reply[1], ':');
  Log::write("reply[1] " + reply[1]);
  Log::write("parse1 " + std::to_string(records.size()));
  std::vector<BattleResult> results;
  for (const std::string& record : records) {
    std::vector<std::string> parts = wwwRequest::split(record, ',');
    Log::write("parse2 " + std::to_string(parts.size()));
    // A record without five fields or with an unreadable score is left out, and the others still
    // count.
    if (parts.size() != 5) continue;
    auto s1 = eng::num::parseInt(parts[2]), s2 = eng::num::parseInt(parts[3]);
    if (!s1 || !s2) continue;
    BattleResult r{parts[0], parts[1], *s1, *s2, parts[4]};
    Log::write("result.bandname1 " + r.bandname1);
    Log::write("result.bandname2 " + r.bandname2);
    Log::write("result.score1 " + std::to_string(r.score1));
    Log::write("result.score2 " + std::to_string(r.score2));
    Log::write("result.winner " + r.winner);
    // One battle without a winner holds back the whole round: the results gathered so far are
    // dropped and the full list is requested again in a second.
    if (r.winner.empty()) {
      std::weak_ptr<battleAPI> weak = weak_from_this();
      Clock::evt(Handlers::Simple([weak] {
                   if (auto s = weak.lock()) s->RequestTournamentStatus();
                 }),
                 1.0f, false, true, "");
      return;
    }
    results.push_back(r);
  }
  resultRetry_ = kFirstRetry;
  if (cbResult) cbResult(results);
}

void battleAPI::errTournamentStatus(const std::string& errcode, const std::string& errmsg) {
  Log::write("errTournamentStatus : " + errcode + " / " + errmsg);
  // A transport failure is asked again after a back-off; a refusal (the service lost the tournament, as after
  // a restart) or a service still out of reach after the longest wait ends the wait for the results.
  bool transport = !errcode.empty() && errcode[0] == 'N';
  // From EndBattle on, failures are retried after 1, 2, 4, 8 and 16 s. The fifth raises the wait
  // to 30, so the sixth fails this test and is reported.
  if (transport && resultRetry_ < kLongestRetry) {
    std::weak_ptr<battleAPI> weak = weak_from_this();
    Clock::evt(Handlers::Simple([weak] {
                 if (auto s = weak.lock()) s->RequestTournamentStatus();
               }),
               resultRetry_, false, true, "");
    resultRetry_ = std::min(resultRetry_ * 2, kLongestRetry);
    return;
  }
  if (cbResultError) cbResultError(errcode);
}
