// The end of a song on the in-song screen: the precision record, the duel's decision and its upload, the
// note statistics, quests and runs of results, the result screens, and the fame and cash rewards after a
// victory or at the end of a tournament.
#include "catalogues/GameBandMembers.h"
#include "catalogues/QuestData.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/Tournament.h"
#include "screens/career/uiDefeat.h"
#include "screens/career/uiVictory.h"
#include "screens/career/uiWinRewardBoxes.h"
#include "screens/song/uiInGame.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "services/RemoteAPI.h"

namespace {
// The precision record of difficulty 1 to 4: songs settled, hit precision, weighted precision.
struct Record {
  int PlayerData::*count;
  float PlayerData::*hit;
  float PlayerData::*tap;
};
constexpr Record kRecords[] = {
    {&PlayerData::NbBattlesEasy, &PlayerData::HitPrecision_Easy, &PlayerData::TapPrecision_Easy},
    {&PlayerData::NbBattlesNormal, &PlayerData::HitPrecision_Normal, &PlayerData::TapPrecision_Normal},
    {&PlayerData::NbBattlesHard, &PlayerData::HitPrecision_Hard, &PlayerData::TapPrecision_Hard},
    {&PlayerData::NbBattlesExtreme, &PlayerData::HitPrecision_Extreme, &PlayerData::TapPrecision_Extreme}};
// Seconds between a closed box and the next one.
constexpr float kBoxGap = 0.75f;
constexpr int kFameBonus = 5, kCashBonus = 6;

RemoteAPI* remote() { return Game::API ? Game::API->Remote.get() : nullptr; }

// The bracket of the tournament that runs, or none.
TournamentBracket* runningTournament() { return ui::Main ? ui::Main->bracket() : nullptr; }

int versionOf(const MusicData& s, int d) {
  return d == 1 ? s.version_easy : d == 2 ? s.version_normal : d == 3 ? s.version_hard : s.version_expert;
}
}  // namespace

void uiInGame::hide() { gameObject().setActive(false); }

void uiInGame::songOver(bool _isPractice) {
  settle();
  if (CheersSound) eng::destroy(&CheersSound->gameObject());
  hide();
  if (RemoteAPI* r = remote()) r->increaseBattlesPlayed();
  if (_isPractice) {
    if (Game::sceneObjects) Game::sceneObjects->donePractice();
    if (ui::Main) ui::Main->showMainMenu(true);
    return;
  }
  PlayerData* player = GameAPI::player();
  int d = Song ? Song->DifficultyLevel : 0;
  savePrecision();

  int oppTotal = oppPoints;
  if (Opponent && Opponent->OppInfo && Opponent->OppInfo->FromDB) oppPoints = oppTotal = Opponent->OppInfo->TotalPts;
  bool win = totalPoints >= oppTotal;
  if (RemoteAPI* r = remote()) r->firstInstallBattleOver(win);
  if (Game::API && player && Song)
    Game::API->registerBattleResult(Song->Id, d, player->getPlayerPrecision(d), luckyCharmId, playerPts, totalPoints,
                                    win, "", versionOf(*Song, d));
  if (player) player->addNotesStats(fairCount, goodCount, greatCount, PERFECTCount, d);
  verifyIfQuestAttained();
  if (player) player->saveConsecutiveBattleResults(win);

  if (win) {
    // A tie is a win, shown with the opponent one point behind.
    if (totalPoints == oppTotal) oppPoints = totalPoints - 1;
    if (Game::sceneObjects) Game::sceneObjects->victory();
    openVictory();
    if (player) {
      player->winBattle(d);
      player->addTotalPoints(totalPoints);
    }
    // The band members' shares of a duel's rewards; a tournament's come with its final rewards.
    if (!runningTournament() && Song) {
      addMemberBonuses(kFameBonus, static_cast<float>(Song->RewardFame), TotalFameBonus);
      addMemberBonuses(kCashBonus, static_cast<float>(Song->RewardCash), TotalCashBonus);
    }
  } else {
    if (Game::sceneObjects) Game::sceneObjects->defeat();
    openDefeat();
  }
}

// Every defeat has a panel of its own.
void uiInGame::openDefeat() {
  auto defeat = uiDefeat::activate();
  DefeatUi = defeat;
  if (defeat)
    defeat->init(static_cast<float>(totalPoints), titleOppBand ? titleOppBand->text : std::string(),
                 static_cast<float>(oppPoints), {});
}

// The victory screen of the first win is kept for the next; its cheer is this screen's to stop.
void uiInGame::openVictory() {
  auto victory = VictoryUi.as<uiVictory>();
  if (!victory) VictoryUi = victory = uiVictory::activate();
  if (!victory) return;
  float bonus = guitarTotBonusPts + bassTotBonusPts + drumTotBonusPts + luckyCharmTotBonusPts;
  victory->init(static_cast<float>(totalPoints), titleOppBand ? titleOppBand->text : std::string(),
                static_cast<float>(oppPoints), isPractice(), bonus, PlayerPrecision, PERFECTCount, greatCount,
                goodCount, fairCount, missedCount, guitarTotBonusPts, bassTotBonusPts, drumTotBonusPts,
                luckyCharmTotBonusPts, luckyCharmId);
  CheersSound = victory->CheersSound;
}

void uiInGame::addMemberBonuses(int type, float reward, float& total) {
  PlayerData* player = GameAPI::player();
  if (!player) return;
  for (int id : player->CurrentlyOnBand) {
    auto m = GameBandMembers::getMember(id);
    if (m && m->Bonus && m->Bonus->BonusType == type) total += m->Bonus->MultiplierNb * reward;
  }
}

void uiInGame::savePrecision() {
  PlayerData* p = GameAPI::player();
  int judged = totalSuccessCount + missedCount;
  // A song without a judged note says nothing of the player's precision.
  if (!p || judged == 0) return;
  int n = p->NbBattlesEasy + p->NbBattlesNormal + p->NbBattlesHard + p->NbBattlesExtreme;
  auto average = [n](int share, int& record) { record = n > 0 ? (share + n * record) / (n + 1) : share; };
  average(PlayerPrecision_PERFECT, p->TapPrecision_PERFECT);
  average(PlayerPrecision_great, p->TapPrecision_great);
  average(PlayerPrecision_good, p->TapPrecision_good);
  average(PlayerPrecision_fair, p->TapPrecision_fair);

  float hit = static_cast<float>(totalSuccessCount) / static_cast<float>(judged) * 100;
  int d = Song ? Song->DifficultyLevel : 0;
  if (d >= 1 && d <= 4) {
    const Record& r = kRecords[d - 1];
    int& k = p->*r.count;
    float& h = p->*r.hit;
    float& t = p->*r.tap;
    if (k > 0) {
      float kf = static_cast<float>(k);
      h = (hit + h * kf) / (kf + 1);
      t = (PlayerPrecision + t * kf) / (kf + 1);
    } else {
      h = hit;
      t = PlayerPrecision;
    }
    ++k;
  }
  if (Game::API) Game::API->savePrecision();
}

void uiInGame::verifyIfQuestAttained() {
  PlayerData* p = GameAPI::player();
  if (!p || !Song) return;
  for (const auto& q : p->CurQuests) {
    if (!q || q->Difficulty != Song->DifficultyLevel) continue;
    bool met = false;
    if (q->Type == 11)
      met = PlayerPrecision >= static_cast<float>(q->Precision) && (q->SongId == -1 || q->SongId == Song->Id);
    else if (q->Type == 12)
      met = totalPoints >= q->Score && q->SongId == Song->Id;
    else if (q->Type == 13)
      met = PERFECTCount >= q->NbPerfectNotes && q->SongId == Song->Id;
    if (met) q->ReadyToCollect = true;
  }
}

void uiInGame::victoryUiDone() {
  if (runningTournament()) {
    if (ui::Main) ui::Main->tournamentRoundOver(true);
    return;
  }
  Clock::evt(bind(&uiInGame::activateFameMsgBox), kBoxGap, false, true, "");
}

void uiInGame::activateFameMsgBox() {
  // The box an earlier song's screen opened is used again (each online song has a screen of its own): a
  // second one would stay behind the first, hidden, for every song won.
  auto box = MsgWinFame.as<uiWinFameMsgBox>();
  if (!box) box = uiWinFameMsgBox::Instance;
  if (!box) box = uiWinFameMsgBox::activate();
  MsgWinFame = box;
  float reward = 0;
  if (TournamentBracket* tour = runningTournament()) {
    reward = static_cast<float>(tour->getFameReward());
    addMemberBonuses(kFameBonus, reward, TotalFameBonus);
  } else if (Song) {
    reward = static_cast<float>(Song->RewardFame);
  }
  int r = static_cast<int>(reward);
  int b = eng::num::roundToInt(TotalFameBonus);
  if (box) box->init(r, b);
  if (PlayerData* p = GameAPI::player()) p->addFame(r + b);
  if (Game::sceneObjects) Game::sceneObjects->fame();
}

void uiInGame::msgFameUiDone() {
  Clock::evt(bind(&uiInGame::activateCashMsgBox), kBoxGap, false, true, "");
  if (Game::sceneObjects) Game::sceneObjects->effectDone();
}

void uiInGame::activateCashMsgBox() {
  auto box = MsgWinCash.as<uiWinCashMsgBox>();
  if (!box) box = uiWinCashMsgBox::Instance;
  if (!box) box = uiWinCashMsgBox::activate();
  MsgWinCash = box;
  float reward = 0;
  if (TournamentBracket* tour = runningTournament()) {
    reward = static_cast<float>(tour->getCashReward());
    addMemberBonuses(kCashBonus, reward, TotalCashBonus);
  } else if (Song) {
    reward = static_cast<float>(Song->RewardCash);
  }
  int r = static_cast<int>(reward);
  int b = eng::num::roundToInt(TotalCashBonus);
  if (box) box->init(r, b);
  if (PlayerData* p = GameAPI::player()) p->addCash(r + b);
  if (Game::sceneObjects) Game::sceneObjects->cash();
}
