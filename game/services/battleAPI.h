#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/BattleResult.h"
#include "services/RemoteAPI.h"
#include "services/RequestQueue.h"
#include "services/wwwRequest.h"

class PlayerData;

// The client of the battle server of online play: joins the battle that matchmaking found, sends the judged
// notes in batches (one in flight, at least MinDelay apart) and hears both running scores, then asks for the
// round's results until every battle of the round has a winner.
class battleAPI : public RequestQueue<battleAPI> {
 public:
  struct Note {
    int time = 0;  // song time in tenths of a millisecond
    int index = 0;
    int grade = 0;  // 1 PERFECT .. 4 Fair; 0 a miss; 1 the end of a held note
    int hold = 0;   // tenths of a millisecond held
  };
  using BattleResult = ::BattleResult;
  using battleStartCallback = std::function<void(const std::string& bandname, int famelevel,
                                                 const std::vector<int>& items, float delaytostart)>;
  using battleErrorCallback = std::function<void(const std::string& errcode)>;
  using StatusCallback =
      std::function<void(int score1, int score2, int bonus_guitar, int bonus_bass, int bonus_drum, int bonus_lucky)>;
  using ResultCallback = std::function<void(const std::vector<BattleResult>& results)>;

  static std::shared_ptr<battleAPI> create(std::shared_ptr<PlayerData> data);

  std::shared_ptr<PlayerData> Data;
  std::string ServerUrl;
  std::string TournamentId, TournamentIdx, BattleIdx;
  // The registration's token (from matchmaking), which the battle service asks of every report and result.
  std::string Token;
  // The battles begun in this tournament: a new tournament counts from 0 again.
  int Round = 0;
  // The number of the batch in flight, or of the next: from 1 in each battle, the same for every retry.
  int Batch = 1;
  int HitPrecision = 0, TapPrecision1 = 0, TapPrecision2 = 0, TapPrecision3 = 0, TapPrecision4 = 0;
  battleStartCallback cbBattleStart;
  battleErrorCallback cbBattleError;
  StatusCallback cbStatus;
  ResultCallback cbResult;
  // Told when the round's results cannot be had (the service refused them, or stayed out of reach).
  battleErrorCallback cbResultError;
  bool InBattle = false;
  std::vector<Note> Notes;
  std::string snotes;
  float MinDelay = 1;
  float LastMessage = 0;
  float SendNotesIn = 0;
  // The wait before a failed batch goes again: 1 s, doubled after each failure up to 30 s.
  float RetryDelay = 1;
  static constexpr float kFirstRetry = 1, kLongestRetry = 30;
  std::string CurOppBandName;

  // True for "host" or "host:port" (a DNS name, an IPv4 address or a bracketed IPv6 address), nothing more.
  static bool validServer(const std::string& server);

  void joinBattle(const std::string& server_url, const std::string& tournament_id, const std::string& tournament_idx,
                  battleStartCallback callback_ok, battleErrorCallback callback_err);
  void joinNextBattle(battleStartCallback callback_ok, battleErrorCallback callback_err);
  void beginBattle(StatusCallback callback);
  void notePlayed(float songtime, int noteindex, int grade);
  void noteMissed(float songtime, int noteindex);
  void longNoteEnded(float time, int index, float holdtime);
  void EndBattle(ResultCallback callback, battleErrorCallback callback_err = nullptr);
  void RequestTournamentStatus();
  void pulse();

  void okJoinBattle(const std::vector<std::string>& reply);
  void errJoinBattle(const std::string& errcode, const std::string& errmsg);
  void sendNotes();
  void okBattleStatus(const std::vector<std::string>& reply);
  void errBattleStatus(const std::string& errcode, const std::string& errmsg);
  void okTournamentStatus(const std::vector<std::string>& reply);
  void errTournamentStatus(const std::string& errcode, const std::string& errmsg);

  // Song seconds in tenths of a millisecond, halves to even.
  static int tenthsOfMs(float seconds);

 private:
  battleAPI() = default;
  float resultRetry_ = kFirstRetry;
};
