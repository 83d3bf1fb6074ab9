#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rdserver {

// What the matchmaking and battle services are told at start-up.
struct OnlineRules {
  double startDelaySeconds = 5;  // from the pairing of a battle to its start
  double waitSeconds = 300;      // a tournament not filled within this of its first registration ends (status 0)
  double quietSeconds = 30;      // a finished player's opponent silent this long loses the battle
  size_t maxBodyBytes = 64 * 1024;
  std::function<int64_t()> nowMs;  // milliseconds of a steady clock; the system's when empty
  // The band title of an account; nullopt for an unknown id. Without it every registration is refused.
  std::function<std::optional<std::string>(const std::string& unid)> bandTitle;
};

// Online play, held in memory: the matchmaking service pairs waiting bands into tournaments of 2, 4 or 8,
// and the battle service runs their battles round by round, scoring the notes each side reports. A restart
// forgets every tournament; the clients then get "e01" for the ids they hold.
//
// One call is a path and a form body, answered with one reply line ("ok;..." or "err;code;message"), with the
// error codes of the account service: "e01" unknown account, tournament or index, "e02" a missing or
// malformed field, "e03" no such battle for this player, "e06" the player's next battle is not paired yet.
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

 private:
  struct Fail {
    std::string code, msg;
  };
  class Call;
  struct Player {
    std::string unid, regIdx, token, band, items;
    int fame = 0, hitp = 0;
  };
  struct Battle {
    std::array<int, 2> side{};  // tournament indexes
    int64_t start = 0;
    std::array<int, 2> score{};
    std::array<bool, 2> finished{};
    std::array<int64_t, 2> seen{};  // last call of each side
    std::array<std::string, 2> lastBatch;
    int winner = -1;  // 0 or 1 once decided
  };
  struct Tournament {
    std::string id, key;
    size_t size = 2;
    int64_t created = 0;
    bool started = false, ended = false;
    std::vector<Player> players;
    std::vector<std::vector<Battle>> rounds;
  };

  int64_t now() const;
  std::string newId() const;
  Tournament& tournament(Call& c);
  int indexIn(Call& c, const Tournament& t);
  // The battle of the latest round that the player is in; null when none.
  Battle* battleOf(Tournament& t, int tix, int* battleIdx);
  void pairRound(Tournament& t, const std::vector<int>& sides);
  void decide(Tournament& t, Battle& b);
  void advance(Tournament& t);
  void expire();

  std::string registerBand(Call& c);
  std::string status(Call& c);
  std::string joinBattle(Call& c);
  std::string battleStatus(Call& c);
  std::string tournamentStatus(Call& c);

  OnlineRules rules_;
  std::string battleServer_;
  std::mutex mu_;
  std::map<std::string, Tournament> tournaments_;
  std::map<std::string, std::string> open_;  // pairing key -> the tournament filling up
};

}  // namespace rdserver
