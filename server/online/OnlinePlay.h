#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/online/BatchMark.h"
#include "server/online/SongBook.h"

namespace rdserver {

// What the matchmaking and battle services are told at start-up.
struct OnlineRules {
  double startDelaySeconds = 5;  // from the pairing of a duel to its start
  // A tournament's round starts this much later still: its bands count down on the bracket before the versus
  // screen; and a later round again this much more, while its bands see their last round's victory.
  double bracketSeconds = 4, nextRoundSeconds = 6;
  double waitSeconds = 300;  // a tournament not filled within this of its first registration ends (status 0)
  // A waiting registration whose game has not asked about it this long is dropped: the game was closed (it asks
  // every second).
  double silentSeconds = 10;
  double quietSeconds = 30;  // a finished player's opponent silent this long loses the battle
  double lateSeconds = 30;   // a side not finished this long after its song's end loses the battle
  double keepSeconds = 600;  // an ended tournament, or one nobody calls about, is forgotten after this
  size_t maxBodyBytes = 64 * 1024;
  std::function<int64_t()> nowMs;  // milliseconds of a steady clock; the system's when empty
  // The band title of an account; nullopt for an unknown id. Without it every registration is refused.
  std::function<std::optional<std::string>(const std::string& unid)> bandTitle;
  const SongBook* songs = nullptr;  // the game's own when null
};

// Online play, held in memory: the matchmaking service pairs waiting bands into tournaments of 2, 4 or 8,
// and the battle service runs their battles round by round, scoring the notes each side reports. A restart
// forgets every tournament; the clients then get "e01" for the ids they hold.
//
// One call is a path and a form body, answered with one reply line ("ok;..." or "err;code;message"), with the
// error codes of the account service: "e01" unknown account, tournament, index or token, "e02" a missing or
// malformed field, "e03" no such battle for this player, "e06" the player's next battle is not paired yet.
//
// The wire (fields sent -> reply fields after "ok"):
//   register/     unid bandname fame song tloc tsize tdiff mscore items -> registration index; tournament id; token
//   status/       unid tix(registration index) tid -> status (0 ended, 1 waiting, 3 started); band titles joined
//                 by ","; their fame levels joined by ","; battle server "host:port"; the caller's index
//                 A waiting registration not asked about for "silentSeconds" is dropped, never paired, and its
//                 status/ is refused (e01) from then on.
//   join-battle/  unid tid tix hitp tap1..tap4 -> battle index; opponent title; its fame; its 15 items joined by
//                 ":"; seconds to the start
//   bstatus/      tix tid idx unid token batch notes -> own score; opponent's score; 0;0;0;0
//   tstatus/      tix tid round token -> the round's battles joined by ":", each "title1,title2,score1,score2,
//                 winner"
// "token" is the registration's token: bstatus/ and tstatus/ are refused (e01) for an index that is not the
// caller's. "batch" numbers a side's batches from 1: a batch is sent again (after a lost reply) under its own
// number with the newer notes behind it; a number below the last counted one, or a text already counted, adds
// nothing, so every note counts once whatever the order of the retries. The notes are
// "time,lane,grade,hold:" each (tenths of a millisecond, lane 1-4, grade 0 miss or 1-4, held tenths of a
// millisecond on grade 1 only); a side counts no more hits, misses, held notes and hold time than its song
// holds (SongBook), the rest of a batch is not scored.
// A battle is decided when both sides have finished (tstatus/ for its round): the higher score wins, a tie the
// more precise band. A side that has not finished "lateSeconds" after the song's end loses, and so does one
// silent "quietSeconds" after its opponent finished; when neither side finished both lose: the record's winner
// is then "_", which is no band title (titles travel encoded). The next round pairs the winners of battles 0
// and 1, 2 and 3, ...; a winner whose neighbour battle had no winner plays its round alone, against the band
// titled "" (fame 0, empty line-up), and goes through when it finishes. The tournament ends after its last
// round or when no band is left in it.
// Thread-safe.
class OnlinePlay {
 public:
  explicit OnlinePlay(OnlineRules rules);

  std::string matchmaking(const std::string& path, const std::string& body);
  std::string battle(const std::string& path, const std::string& body);
  static const std::vector<std::string>& matchmakingPaths();  // "register/", "status/"
  static const std::vector<std::string>& battlePaths();       // "join-battle/", "bstatus/", "tstatus/"

  // The "host:port" that status replies name as the battle server.
  void setBattleServer(std::string hostPort);

  using Form = std::vector<std::pair<std::string, std::string>>;
  std::string call(const std::string& path, const Form& fields);

  // Tournaments held (waiting, running or ended and not yet forgotten).
  size_t tournamentsHeld();

  static constexpr const char* kNoWinner = "_";

 private:
  struct Fail {
    std::string code, msg;
  };
  class Call;
  struct Player {
    std::string unid, regIdx, token, band, items;
    int fame = 0, hitp = 0;
    int64_t seen = 0;  // the registration, or its last status/
  };
  // What one side has reported, as counted.
  struct Side {
    int64_t score = 0;
    int hits = 0, misses = 0, holds = 0;
    int64_t holdTenths = 0;
    int64_t batch = 0;  // number of the last batch counted
    BatchMark counted;  // what the retry check keeps of its text
    bool finished = false;
    int64_t seen = 0;  // last call
  };
  static constexpr int kUndecided = -1, kBothLost = 2;
  struct Battle {
    std::array<int, 2> side{};  // tournament indexes; side 1 is -1 when the battle is a walkover
    int64_t start = 0, deadline = 0;
    SongFacts song;
    std::array<Side, 2> sides;
    int winner = kUndecided;  // 0 or 1, or kBothLost
    bool alone() const { return side[1] < 0; }
  };
  struct Tournament {
    std::string id, key;
    size_t size = 2;
    int song = -1, tloc = 0, tdiff = 0;
    int64_t created = 0;
    bool started = false, ended = false;
    std::vector<Player> players;
    std::vector<std::vector<Battle>> rounds;
    std::multimap<int64_t, std::string>::iterator expiry;
  };

  int64_t now() const;
  std::string newId() const;
  const SongBook& songs() const;
  std::optional<SongFacts> roundSong(const Tournament& t, int round) const;
  Tournament& tournament(Call& c);
  int indexIn(Call& c, const Tournament& t);
  void checkToken(Call& c, const Tournament& t, int tix);
  // The battle of the latest round that the player is in; null when none.
  Battle* battleOf(Tournament& t, int tix, int* battleIdx);
  void pairRound(Tournament& t, const std::vector<int>& sides);
  void decide(Tournament& t, Battle& b);
  void advance(Tournament& t);
  void schedule(Tournament& t, int64_t at);
  void expire();
  void leaveWaiting(const Tournament& t);
  // Drops the waiting registrations gone silent; false when that left nobody and the tournament is forgotten.
  bool dropSilent(Tournament& t);
  void forget(const std::string& id);
  struct Note {
    int64_t time, lane, grade, hold;
  };
  static bool parseNotes(const std::string& s, std::vector<Note>& out);
  void count(Battle& b, int s, const std::vector<Note>& notes);

  std::string registerBand(Call& c);
  std::string status(Call& c);
  std::string joinBattle(Call& c);
  std::string battleStatus(Call& c);
  std::string tournamentStatus(Call& c);

  OnlineRules rules_;
  std::string battleServer_;
  std::mutex mu_;
  std::unordered_map<std::string, Tournament> tournaments_;
  std::unordered_map<std::string, std::string> open_;     // pairing key -> the tournament filling up
  std::unordered_map<std::string, std::string> waiting_;  // account -> the tournament it waits in
  std::multimap<int64_t, std::string> expiries_;          // when each tournament next needs a look
};

}  // namespace rdserver
