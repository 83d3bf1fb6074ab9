/*
 * Checks what the game keeps in the local Prefs store and what it reads back on the next start.
 * The tests change PlayerData or call saves on the Game::API facade, then look at stored keys, the
 * flush count or the values after a restart. Loading has two stages: withProfile() brings in the
 * profile, and playOffline() then brings in progress such as cash and fame, so progress is checked
 * after both. Two tests work on a real file and reopen it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "services/LocalAPI.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"
#include "tests/support/Fixtures.h"

namespace {

using eng::Prefs;

struct LocalStore : rdtest::CatalogueTest {
  // A new run of the game: fresh catalogues, then the facade with its profile.
  PlayerData& restart() {
    // The levels of instruments and members are held by these static catalogues. Without a fresh
    // init a level set before the restart would still be there, and the round trip would pass
    // without reading the store.
    GameEquipment::init();
    GameBandMembers::init();
    GameLuckyCharms::init();
    return withProfile();
  }
};

TEST_F(LocalStore, AFirstStartKeepsTheDefaults) {
  PlayerData& p = withProfile();
  EXPECT_TRUE(eng::Log::contains("LocalAPI.loadProfile"));
  EXPECT_EQ(p.Unid, "");
  EXPECT_EQ(p.BandTitle, "");
  EXPECT_EQ(p.ShowedWelcome, 0);
  EXPECT_EQ(p.ShowedTutorial, 0);
  EXPECT_FALSE(p.HaveRatedGame);
  EXPECT_EQ(p.TapPrecision_Hard, 70);
  Game::API->playOffline();
  EXPECT_TRUE(Game::API->Offline);
  EXPECT_TRUE(eng::Log::contains("LocalAPI.loadAllInfo"));
  EXPECT_EQ(p.FameLevel, 0);
  EXPECT_EQ(p.Cash, 200);
  EXPECT_EQ(p.TotalPoints, 0);
  EXPECT_EQ(p.NbWonBattles, 0);
  EXPECT_EQ(p.HasGuitars[0], 1);
  EXPECT_EQ(p.CurrentlyOnBand, (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(p.LastDateDailyGift, eng::DateTime::fromCivil(2018, 9, 24));
}

TEST_F(LocalStore, OnlyAOneCountsForTheFlags) {
  // A flag is set by the exact text "1"; both "0" and "yes" must load as not set.
  Prefs::setString("api-showed-welcome", "0");
  Prefs::setString("api-showed-tutorial", "yes");
  Prefs::setString("api-rated-game", "1");
  PlayerData& p = withProfile();
  EXPECT_EQ(p.ShowedWelcome, 0);
  EXPECT_EQ(p.ShowedTutorial, 0);
  EXPECT_TRUE(p.HaveRatedGame);
  // The store is read while the profile loads, so a key changed afterwards shows only after
  // another start.
  Prefs::setString("api-showed-welcome", "1");
  EXPECT_EQ(restart().ShowedWelcome, 1);
}

// One save call and the keys it must write. A new key has to be listed here, since the check for
// foreign keys looks only at keys named in some case.
struct SaveCase {
  const char* name;
  std::function<void(GameAPI&)> save;
  std::vector<const char*> keys;
};

TEST_F(LocalStore, EverySaveWritesItsKeysAndFlushesOnce) {
  withProfile();
  const char* notesKeys[] = {
      "api-notes-stats-fair-rookie",    "api-notes-stats-good-rookie",    "api-notes-stats-great-rookie",
      "api-notes-stats-perfect-rookie", "api-notes-stats-fair-pro",       "api-notes-stats-good-pro",
      "api-notes-stats-great-pro",      "api-notes-stats-perfect-pro",    "api-notes-stats-fair-rockstar",
      "api-notes-stats-good-rockstar",  "api-notes-stats-great-rockstar", "api-notes-stats-perfect-rockstar",
      "api-notes-stats-fair-legend",    "api-notes-stats-good-legend",    "api-notes-stats-great-legend",
      "api-notes-stats-perfect-legend"};
  const SaveCase cases[] = {
      {"save",
       [](GameAPI& a) { a.save(); },
       {"api-unid", "api-band-name", "api-showed-welcome", "api-showed-tutorial"}},
      {"saveProfile",
       [](GameAPI& a) { a.saveProfile(); },
       {"api-unid", "api-band-name", "api-showed-welcome", "api-showed-tutorial"}},
      {"saveDateDailyGift", [](GameAPI& a) { a.saveDateDailyGift(); }, {"api-date-last-gift"}},
      {"saveDateSpecialOffer", [](GameAPI& a) { a.saveDateSpecialOffer(); }, {"api-date-special-offer"}},
      {"saveCash", [](GameAPI& a) { a.saveCash(); }, {"api-ccc"}},
      {"saveFame", [](GameAPI& a) { a.saveFame(); }, {"api-fff"}},
      {"saveTotalPoints", [](GameAPI& a) { a.saveTotalPoints(); }, {"api-tp"}},
      {"saveWonBattles", [](GameAPI& a) { a.saveWonBattles(); }, {"api-won-battles", "api-nb-won-battles-on-mode"}},
      {"saveEquipment", [](GameAPI& a) { a.saveEquipment(); }, {"api-guitars", "api-basses", "api-drums"}},
      {"saveBandMember", [](GameAPI& a) { a.saveBandMember(); }, {"api-band-members"}},
      {"saveLuckyCharms", [](GameAPI& a) { a.saveLuckyCharms(); }, {"api-lucky-charms"}},
      {"saveQuests", [](GameAPI& a) { a.saveQuests(); }, {"api-quests"}},
      {"saveNbWonTours", [](GameAPI& a) { a.saveNbWonTours(); }, {"api-nb-won-tours"}},
      {"savePrecision", [](GameAPI& a) { a.savePrecision(); }, {"api-precision"}},
      {"saveLastBattlesIds", [](GameAPI& a) { a.saveLastBattlesIds(); }, {"api-last-battles-ids"}},
      {"saveLastPlayersIds", [](GameAPI& a) { a.saveLastPlayersIds(); }, {"api-last-player-ids"}},
      {"saveConsecutiveBattleResults",
       [](GameAPI& a) { a.saveConsecutiveBattleResults(); },
       {"api-consecutive-battle-results"}},
      {"saveNotesStats", [](GameAPI& a) { a.saveNotesStats(); },
       std::vector<const char*>(std::begin(notesKeys), std::end(notesKeys))},
      {"ratedGame", [](GameAPI& a) { a.Local->ratedGame(); }, {"api-rated-game"}},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the store first makes each key found later the work of this one save. The flush
    // count is read after it, so a flush made by the clearing is not counted.
    Prefs::deleteAll();
    long flushes = Prefs::flushCount();
    c.save(*Game::API);
    EXPECT_EQ(Prefs::flushCount(), flushes + 1);
    for (const char* key : c.keys) EXPECT_TRUE(Prefs::hasKey(key)) << key;
    // Nothing but its own keys.
    int others = 0;
    // Keys are compared as text, not by case, because save and saveProfile list the same four keys
    // and must not count each other's as foreign.
    for (const SaveCase& o : cases)
      for (const char* key : o.keys)
        if (std::find_if(c.keys.begin(), c.keys.end(), [&](const char* k) { return std::string(k) == key; }) ==
                c.keys.end() &&
            Prefs::hasKey(key))
          ++others;
    EXPECT_EQ(others, 0);
  }
  // ratedGame is the last case, so no deleteAll has removed its key since; a case added after it
  // would.
  EXPECT_TRUE(Game::API->Local->haveRatedGame());
}

TEST_F(LocalStore, ASavedProfileLoadsBackWholeAfterARestart) {
  std::string file = rdtest::tempDir("local-store") + "/prefs.sqlite";
  // A file of its own lets the test close the store and reopen it, so that the values checked
  // later come from what was written there.
  Prefs::open(file);
  PlayerData& p = withProfile();
  // These two are plain assignments with no save of their own; they reach the store with a later
  // call that writes the profile keys.
  p.Unid = "4711";
  p.BandTitle = "The{38}Band";
  p.showed_welcome();
  p.addCash(1300);
  p.addFame(420);
  p.addTotalPoints(98765);
  p.winBattle(3);
  p.winTournament(8);
  p.addEquipment(*GameEquipment::getEquipment(1, 6), 4);
  p.addEquipment(*GameEquipment::getEquipment(3, 2), 2);
  // The level changes in the catalogue after the instrument was added, so saveEquipment() further
  // down stores the final state. The member's level and saveBandMember() work the same way.
  GameEquipment::setEquipmentLevel(1, 6, 3);
  p.addBandMember(*GameBandMembers::getMember(9), 0);
  p.putMemberOnStage(2, 9);
  GameBandMembers::setMemberLevel(9, 2);
  p.addLuckyCharm(12, 3);
  p.receivedDailyGift();
  p.showedSpecialOffer();
  p.addQuest(std::make_shared<QuestData>(7, "Hire a new drummer.", 50, -1, -1, -1, -1, -1, -1, 4, -1, -1));
  p.HitPrecision_Normal = 81.25f;
  Game::API->savePrecision();
  p.addToLastBattleIds("b-9");
  p.addToLastPlayerIds("p-3");
  p.addNotesStats(1, 2, 3, 4, 2);
  p.saveConsecutiveBattleResults(true);
  Game::API->saveEquipment();
  Game::API->saveBandMember();
  Game::API->Local->ratedGame();

  // The state as text, taken before the restart resets the catalogues. The list built after the
  // reload must keep the same order, as the two are compared element by element.
  std::vector<std::string> lines = {p.outputGuitars(),
                                    p.outputBasses(),
                                    p.outputDrums(),
                                    p.outputBandMembers(),
                                    p.outputLuckyCharms(),
                                    p.outputPrecision(),
                                    p.outputDateLastGift(),
                                    p.outputDateSpecialOffer(),
                                    p.outputNbWonTour(),
                                    p.outputNbWinBattlesOnMode(),
                                    p.outputConsecutiveBattleResults(),
                                    p.outputQuests(),
                                    p.outputLastBattlesIds(),
                                    p.outputLastPlayersIds(),
                                    p.outputNotesFairPro(),
                                    p.outputNotesPerfectPro()};
  Prefs::close();
  Prefs::open(file);
  PlayerData& q = restart();
  EXPECT_EQ(q.Unid, "4711");
  EXPECT_EQ(q.BandTitle, "The{38}Band");
  EXPECT_EQ(q.ShowedWelcome, 1);
  EXPECT_TRUE(q.HaveRatedGame);
  // Note statistics and the run of wins come with the profile, before playOffline().
  EXPECT_EQ(q.Pts_PerfectNotes_Pro, (std::vector<int>{4}));
  EXPECT_EQ(q.ConsecutiveVictorys, 1);
  EXPECT_EQ(q.Cash, 200) << "progress waits for offline play or the login";
  Game::API->playOffline();
  EXPECT_EQ(q.Cash, 1500);
  EXPECT_EQ(q.FameLevel, 420);
  EXPECT_EQ(q.TotalPoints, 98765);
  EXPECT_EQ(q.NbWonBattles, 1);
  // Stage places count from 1 in putMemberOnStage(), so place 2 is index 1.
  EXPECT_EQ(q.CurrentlyOnBand[1], 9);
  EXPECT_EQ(GameEquipment::getEquipment(1, 6)->Level, 3);
  EXPECT_EQ(GameBandMembers::getMember(9)->Level, 2);
  std::vector<std::string> after = {q.outputGuitars(),
                                    q.outputBasses(),
                                    q.outputDrums(),
                                    q.outputBandMembers(),
                                    q.outputLuckyCharms(),
                                    q.outputPrecision(),
                                    q.outputDateLastGift(),
                                    q.outputDateSpecialOffer(),
                                    q.outputNbWonTour(),
                                    q.outputNbWinBattlesOnMode(),
                                    q.outputConsecutiveBattleResults(),
                                    q.outputQuests(),
                                    q.outputLastBattlesIds(),
                                    q.outputLastPlayersIds(),
                                    q.outputNotesFairPro(),
                                    q.outputNotesPerfectPro()};
  EXPECT_EQ(after, lines);
  Prefs::close();
}

TEST_F(LocalStore, ABadStoredNumberKeepsTheValueAndABadLineKeepsThePart) {
  // The comma makes this no number, so cash stays at its starting 200, while the good value under
  // the next key still loads.
  Prefs::setString("api-ccc", "12,5");
  Prefs::setString("api-fff", "300");
  Prefs::setString("api-guitars", "1,9,0");
  PlayerData& p = withProfile();
  Game::API->playOffline();
  EXPECT_EQ(p.Cash, 200);
  EXPECT_EQ(p.FameLevel, 300);
  // The stored guitar line is refused as a whole, so this guitar keeps its starting level of 1.
  EXPECT_EQ(GameEquipment::getEquipment(1, 0)->Level, 1);
  EXPECT_TRUE(eng::Log::contains("LocalAPI api-ccc is not a number; kept"));
}

TEST_F(LocalStore, ACrashBetweenTwoSavesLosesAtMostTheSecond) {
  std::string file = rdtest::tempDir("local-crash") + "/prefs.sqlite";
  // The child plays the run that dies. Its changes stay in its own copy of memory, so the parent
  // can learn of them only from the file, which each process opens for itself.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Prefs::open(file);
    PlayerData& p = withProfile();
    p.addEquipment(*GameEquipment::getEquipment(2, 3), 0);  // first save, flushed
    p.FameLevel = 55;
    Game::API->saveFame();  // second save, flushed
    p.Cash = 999;
    Prefs::setString("api-ccc", "999");  // the third save dies between its write and its flush
    // _exit() skips destructors and exit handlers, so no orderly shutdown can flush the pending
    // cash, and the child does not go on to run the remaining tests.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  Prefs::open(file);
  PlayerData& p = restart();
  Game::API->playOffline();
  EXPECT_EQ(p.HasBasses[3], 1);
  EXPECT_EQ(GameEquipment::getEquipment(2, 3)->CurContract.TimesLeft, 5);
  EXPECT_EQ(p.FameLevel, 55);
  // 999 was written but never flushed, so the starting cash is loaded; the two flushed saves
  // before it are intact.
  EXPECT_EQ(p.Cash, 200);
  Prefs::close();
}

}  // namespace
