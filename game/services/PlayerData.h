#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "catalogues/PlayerFacts.h"
#include "catalogues/QuestData.h"
#include "engine/sys/DateTime.h"
#include "gameplay/NoteGrades.h"

class EquipmentData;
class BandMemberData;
class LuckyCharmData;
class MusicData;
struct BonusData;

// The one player profile of a run. The level and the contract of an instrument or a band member live in the
// shared catalogue row, not here: the readers of the text forms write them into the rows, the writers read them.
class PlayerData : public PlayerFacts {
 public:
  std::string Unid;
  bool social = false;
  std::string Email;
  std::string id_fb, id_gp, id_tw;
  int XP = 0;
  std::string Language;
  int Cash = 0;
  int diffLevel = 0;
  std::string BandTitle;  // encoded as GameAPI::NameEncode gives it
  int FameLevel = 0;
  int TotalPoints = 0;
  std::vector<int> HasGuitars;  // by id: 0 not held, 1 held
  std::vector<int> HasBasses;
  std::vector<int> HasDrums;
  std::array<int, 3> CurrentlyEquiped{};  // by type - 1; -1 none
  std::vector<int> HasBandMember;         // by id: 0 not hired, 1 hired, 2 hired and marked on stage
  std::array<int, 4> CurrentlyOnBand{};   // by role - 1; -1 none
  std::vector<int> HasLuckyCharm;         // by id: how many held
  int LuckyCharmId = -1;
  eng::DateTime LastDateDailyGift;
  eng::DateTime LastTimeCreatedQuest;
  eng::DateTime LastTimeViewedVideo;
  eng::DateTime LastSpecialOffer;
  std::vector<std::shared_ptr<QuestData>> CurQuests;
  int NbWonBattles = 0;
  std::array<int, 4> NbWonTour{};           // 4, 8, 16, 32 bands
  std::array<int, 4> NbWinBattlesOnMode{};  // by difficulty - 1
  int ShowedTutorial = 0;
  int ShowedWelcome = 0;
  float HitPrecision_Easy = 0, TapPrecision_Easy = 0;
  int NbBattlesEasy = 0;
  float HitPrecision_Normal = 0, TapPrecision_Normal = 0;
  int NbBattlesNormal = 0;
  float HitPrecision_Hard = 0, TapPrecision_Hard = 0;
  int NbBattlesHard = 0;
  float HitPrecision_Extreme = 0, TapPrecision_Extreme = 0;
  int NbBattlesExtreme = 0;
  int TapPrecision_PERFECT = 0, TapPrecision_great = 0, TapPrecision_good = 0, TapPrecision_fair = 0;
  std::vector<std::string> LastBattleIds;  // oldest first, at most 10
  std::vector<std::string> LastPlayerIds;  // oldest first, at most 5
  // Notes judged per grade in each of the last songs of a difficulty, oldest first, at most 5.
  std::vector<int> Pts_FairNotes_Rookie, Pts_GoodNotes_Rookie, Pts_GreatNotes_Rookie, Pts_PerfectNotes_Rookie;
  std::vector<int> Pts_FairNotes_Pro, Pts_GoodNotes_Pro, Pts_GreatNotes_Pro, Pts_PerfectNotes_Pro;
  std::vector<int> Pts_FairNotes_Rockstar, Pts_GoodNotes_Rockstar, Pts_GreatNotes_Rockstar, Pts_PerfectNotes_Rockstar;
  std::vector<int> Pts_FairNotes_Legend, Pts_GoodNotes_Legend, Pts_GreatNotes_Legend, Pts_PerfectNotes_Legend;
  int ConsecutiveVictorys = 0;
  int ConsecutiveDefeats = 0;
  bool HaveRatedGame = false;

  // Every default; the catalogues must be filled first, since the lists are sized by them.
  void init();
  // What the account service keeps of a band (money, fame, points, holdings, charms, quests, wins, the
  // precision record, title and address) and the line-up back to those defaults; what only the device keeps
  // (note statistics, runs, recent opponents, dates of quests, videos and offers) stays.
  void resetAccountProgress();

  // --- Text forms. A reader validates the whole line before it touches the profile or a catalogue row: a
  // malformed line is refused with one log line and false, and nothing changes. An empty line changes nothing.
  std::string outputGuitars() const;
  std::string outputBasses() const;
  std::string outputDrums() const;
  std::string outputBandMembers() const;
  std::string outputLuckyCharms() const;
  std::string outputPrecision() const;
  std::string outputDateLastGift() const;
  std::string outputDateSpecialOffer() const;
  std::string outputNbWonTour() const;
  std::string outputNbWinBattlesOnMode() const;
  std::string outputConsecutiveBattleResults() const;
  std::string outputQuests() const;
  std::string outputLastBattlesIds() const;
  std::string outputLastPlayersIds() const;
  bool parseGuitars(const std::string& line);
  bool parseBasses(const std::string& line);
  bool parseDrums(const std::string& line);
  bool parseBandMembers(const std::string& line);
  bool parseLuckyCharms(const std::string& line);
  bool parsePrecision(const std::string& line);
  bool parseDateLastGift(const std::string& line);
  bool parseDateSpecialOffer(const std::string& line);
  bool parseNbWonTour(const std::string& line);
  bool parseNbWinBattlesOnMode(const std::string& line);
  bool parseConsecutiveBattleResults(const std::string& line);
  bool parseQuests(const std::string& line);
  bool parseLastBattlesIds(const std::string& line);
  bool parseLastPlayersIds(const std::string& line);

#define RD_NOTES_FORM(Grade, Diff)                                                                  \
  std::string outputNotes##Grade##Diff() const { return outputNumbers(Pts_##Grade##Notes_##Diff); } \
  bool parseNotes##Grade##Diff(const std::string& line) {                                           \
    return parseNumbers(line, Pts_##Grade##Notes_##Diff, "parseNotes" #Grade #Diff);                \
  }
#define RD_NOTES_FORMS(Diff) \
  RD_NOTES_FORM(Fair, Diff) RD_NOTES_FORM(Good, Diff) RD_NOTES_FORM(Great, Diff) RD_NOTES_FORM(Perfect, Diff)
  RD_NOTES_FORMS(Rookie)
  RD_NOTES_FORMS(Pro)
  RD_NOTES_FORMS(Rockstar)
  RD_NOTES_FORMS(Legend)
#undef RD_NOTES_FORMS
#undef RD_NOTES_FORM

  // The line-up for the matchmaking service: fifteen integers joined by ":".
  std::string getSerializedItems() const;
  std::string getLastBattleIds() const;  // joined by ","
  std::string getLastPlayerIds() const;
  void addToLastBattleIds(const std::string& _battleId) override;
  void addToLastPlayerIds(const std::string& _playerId) override;

  // --- Money, fame and points; every change is saved at once.
  void addCash(int qty);
  void addFame(int qty);
  void addTotalPoints(int _totalPoints);

  // --- Holdings and line-up.
  void addEquipment(EquipmentData& _data, int _hireTimeInd);
  void addBandMember(BandMemberData& _data, int _hireTimeInd);
  void addLuckyCharm(int _id, int _qyt);
  void wearLuckyCharm(int _id);
  void doEquip(int _equipType, int _equipId);
  void putMemberOnStage(int _memberType, int _memberId);
  // Guitar, bass, drum set; an empty row leaves its slot empty (-1).
  void setCurrentlyEquiped(const std::array<std::shared_ptr<EquipmentData>, 3>& equip);
  // Singer, guitarist, bassist, drummer; an empty row leaves its slot empty (-1).
  void setCurrentlyOnBand(const std::array<std::shared_ptr<BandMemberData>, 4>& members);

  // --- Counters, flags and dates.
  void winBattle(int _diff);
  void winTournament(int _nbPlayers);
  void showed_tutorial();
  void showed_welcome();
  void receivedDailyGift();
  void showedSpecialOffer();
  void createdQuest();
  void viewedVideo();

  // --- Queries; rows are the shared catalogue rows.
  int fameLevel() const override { return FameLevel; }
  const std::vector<std::shared_ptr<QuestData>>& openQuests() const override { return CurQuests; }
  std::array<float, 4> tapPrecisions() const override {
    return {TapPrecision_Easy, TapPrecision_Normal, TapPrecision_Hard, TapPrecision_Extreme};
  }
  int wonBattles() const override { return NbWonBattles; }
  const std::array<int, 4>& wonTournaments() const override { return NbWonTour; }
  const std::array<int, 4>& wonBattlesOnMode() const override { return NbWinBattlesOnMode; }
  int equippedId(int _equipType) const override { return CurrentlyEquiped[static_cast<size_t>(_equipType - 1)]; }
  int onBandId(int _memberType) const override { return CurrentlyOnBand[static_cast<size_t>(_memberType - 1)]; }
  bool hasEquipment(int _equipType, int _equipId) const override;
  bool isEquipmentEquiped(int _equipType, int _equipId) const;
  bool hasBandMember(int _memberId) const override;
  bool isMemberOnStage(int _memberType, int _memberId) const;
  bool hasEquipmentRank(int _equipType, int _equipRank) const override;
  bool hasEquipmentLevel(int _equipType, int _equipLevel) const;
  bool hasEquipmentToBuy(int _equipType) const override;
  std::shared_ptr<EquipmentData> getEquipRankToBuy(int _equipType, int _equipRank) const;
  std::shared_ptr<EquipmentData> getEquipToUpgrade(int _equipType, int _equipLevel) const;
  int getEquipmentMaxLevel(int _equipType) const;
  bool hasBandMemberLevel(int _memberType, int _memberLevel) const override;
  bool hasBandMemberToHire(int _memberType) const override;
  bool hasBandMemberToUpgrade(int _memberType, int _memberLevel) const;
  std::shared_ptr<BandMemberData> getBandMemberToUpgrade(int _memberType, int _memberLevel) const;
  int getBandMemberMaxLevel(int _memberType) const;
  std::vector<std::shared_ptr<EquipmentData>> getAllMyEquipment(int _equipmentType) const;
  std::vector<std::shared_ptr<EquipmentData>> getAllShopEquipment(int _equipmentType, int _level) const;
  int getLuckyCharmQty(int _id) const;  // 0 for an id without an entry
  std::vector<std::shared_ptr<LuckyCharmData>> getMyLuckyCharms() const;
  std::vector<std::shared_ptr<LuckyCharmData>> getLuckyCharmsNotInStock() const;
  bool isSongLocked(const MusicData& _data) const;
  // The bonuses of the equipped instruments and the worn charm, when a song starts. Outside a tournament the
  // charm lasts one song and is taken off (not saved). An empty instrument slot gives no bonus.
  std::vector<std::shared_ptr<BonusData>> getAllActiveBonus(bool onTournament);

  // --- Quest progress.
  void addQuest(std::shared_ptr<QuestData> _qd);
  void removeQuest(const QuestData& _qd);
  // The first open quest that removeQuest would remove for `_qd`; empty when none is open.
  std::shared_ptr<QuestData> findQuest(const QuestData& _qd) const;
  std::shared_ptr<QuestData> verifyQuestsRentEquip(const EquipmentData& _equipData);
  std::shared_ptr<QuestData> verifyQuestsUpgradeEquip(const EquipmentData& _equipData);
  std::shared_ptr<QuestData> verifyQuestsHireBandMember(const BandMemberData& _memberData);
  void verifyQuestsUpgradeBandMember(const BandMemberData& _memberData);
  bool canQuestEqmtConditionsBeMet() const;
  bool canQuestBandConditionsBeMet() const;
  std::array<int, 4> getEquipDataToCompleteQuest() const;
  std::array<int, 3> getBandMembersDataToCompleteQuest() const;
  void setEquipmentNotAvailable(int _type, int _index) override;
  void setBandMemberNotAvailable(int _type, int _index) override;

  // --- Note statistics and precision.
  void addNotesStats(int _nbFairNotes, int _nbGoodNotes, int _nbGreatNotes, int _nbPerfectNotes, int _diff);
  // `_noteType` numbers the grades as the statistics do (StatsGrade), not as notes are judged.
  std::string getNotesStat(int _diff, int _noteType) const;
  std::string getNotesStat(int _diff, StatsGrade _grade) const { return getNotesStat(_diff, static_cast<int>(_grade)); }
  int getNbBattlesForStats(int _diff) const;
  float getPerfectNotePrecision(int _diff) const override;
  int getPlayerPrecision(int _diffLevel) const;
  void saveConsecutiveBattleResults(bool _win);

 private:
  std::vector<int>* ownedList(int _type);  // guitars, basses, else drums
  const std::vector<int>* ownedList(int _type) const;
  std::string outputEquipment(int type) const;
  bool parseEquipment(const std::string& line, int type, const char* reader);
  static std::string outputNumbers(const std::vector<int>& list);
  static bool parseNumbers(const std::string& line, std::vector<int>& list, const char* reader);
  // The four note lists of a difficulty 1 to 4 (fair, good, great, perfect); null outside.
  std::array<std::vector<int>*, 4> notesOf(int _diff);
  std::array<const std::vector<int>*, 4> notesOf(int _diff) const;
};
