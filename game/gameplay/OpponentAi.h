#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct BonusData;
class MusicData;

// The description of an opponent band: a computer-played band of the roster, or a recorded run of another
// player with its point samples.
class GameOpponentInfo {
 public:
  int PlayerId = 0;
  std::string BandTitle;
  int FameLevel = 0;
  std::array<int, 3> CurrentlyEquiped{};  // guitar, bass, drums
  std::array<int, 4> CurrentlyOnBand{};   // singer, guitarist, bassist, drummer
  int CurrentLuckyCharmId = -1;
  // The levels of those instruments and members, 0 where nobody sent them (a roster band, a recorded run):
  // the catalogue rows hold the player's own levels, never another band's.
  std::array<int, 3> EquipmentLevels{};
  std::array<int, 4> MemberLevels{};
  std::string BattleId;
  std::string PlayerUnId;
  bool FromDB = false;
  std::vector<int> PlayerPts;
  int TotalPts = 0;
  int CurPts = 0;
  int CurIndex = 0;

  GameOpponentInfo(int _playerId, std::string _bandTitle, int _fameLvl, std::array<int, 3> _currentlyEquiped,
                   std::array<int, 4> _currentlyOnBand, int _luckyCharmId);
  // A recorded run; the texts are "|"-joined integers. Use readRecorded first: this constructor expects
  // well-formed texts.
  GameOpponentInfo(std::string _battleId, std::string _playerId, std::string _bandTitle, int _fameLvl,
                   const std::string& _currentlyEquiped, const std::string& _currentlyOnBand, int _luckyCharmId,
                   const std::string& _playerPts, int _totalPts);

  // The levels of a line-up summary, pairs of id and level: guitar, bass, drums, then the four members.
  void setLevels(const std::vector<int>& items);

  // The recorded run's score so far, advanced by one sample per call; the final score once all are used.
  int getCurPts();

  // Splits "|"-joined integers; empty when a piece is not a number or there are fewer than `atLeast`.
  static std::optional<std::vector<int>> splitInts(const std::string& text, size_t atLeast);
};

// An opponent band: a computer-played band of the roster, which plays every note of a song by a draw with a
// streak and a catch-up mode that keep the duel close, or a recorded run, which the in-song screen replays.
// Roster bands are shared: their state, streak and multiplier run on from one song to the next.
class OpponentAi {
 public:
  int PlayerLevel = 0;
  std::shared_ptr<GameOpponentInfo> OppInfo;
  float HitPrecision = 0;
  float TapPrecision = 0;
  int successCount = 0;
  int multiplier = 0;
  std::shared_ptr<std::vector<int>> Guitars, Basses, Drums, LuckyCharms;
  std::vector<std::shared_ptr<BonusData>> ActiveBonus;
  int CurrentState = 0;
  int NbOfHitsToChangeState = 0;

  // A computer-played band; the tap chance in percent. The lists are kept, not copied (roster rows share them).
  OpponentAi(std::string _bandTitle, int _fameLevel, float _tapPrecision, std::shared_ptr<std::vector<int>> _guitars,
             std::shared_ptr<std::vector<int>> _basses, std::shared_ptr<std::vector<int>> _drums,
             std::shared_ptr<std::vector<int>> _luckyCharms);
  // A recorded run: only the description is set.
  OpponentAi(std::string _battleId, std::string _pUnid, std::string _bandTitle, int _fameLevel,
             const std::string& _currentlyEquiped, const std::string& _currentlyOnBand, int _luckyCharmId,
             const std::string& _playerPts, int _totalPts);

  // The bonuses of the band's current instruments and charm.
  void setAllActiveBonus();
  // A song starts: the band takes the player's precision record for the song's difficulty when there is one,
  // else the song's hit chance for its class. A recorded run does nothing.
  void init(const MusicData& _song);
  // The band's result for one note, a JudgeGrade: 0 miss, 1 PERFECT, 2 Great, 3 Good, 4 Fair.
  int noteIn();
  // The state machine, run at the start of every note.
  void verifyState();
  // The seconds of a hold the band holds.
  float holdTime(float _holdtime) const { return TapPrecision * _holdtime; }
};
