#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class uiWidget;
class BackgroundLoader;
class MusicData;
class OpponentAi;
class GameOpponentInfo;
struct QuestData;
class GameTournamentData;
class GameLocationData;
class Tournament;
class TournamentBracket;

// The screens the controller keeps that a box or a card below it hands back to.
enum class FlowScreen { None, Map, Tournament, Equipment, BandMembers, Shop, WearCharm };

// What the rooms below the controller (screens, gameplay, catalogues, services, widgets, stage) ask of it.
// The controller (game/flow) includes every screen, so they reach it only through this face: the stage
// controller sets itself as ui::Main when it wakes and clears it when it goes; a destroyed one reads empty.
class Flow : public eng::Component {
 public:
  // The click of a button, and the menu music.
  virtual void clickSound() = 0;
  virtual void playLoop() = 0;
  virtual void stopLoop() = 0;

  // The boot and the first screens.
  virtual void loadingCompleted() = 0;
  virtual void playOffline() = 0;
  virtual void askIfNewPlayer() = 0;
  virtual void continueWelcome() = 0;
  virtual void loadedAccountByEmail() = 0;
  virtual void showWelcomeNewPlayer() = 0;
  virtual void showWelcomeNextPanel() = 0;
  virtual void delayedStartBackgroundLoader(float _delayToStart) = 0;
  // Whether a versus screen opened without an opponent asks matchmaking for one (the online stage).
  virtual bool matchesOnline() const = 0;

  // Navigation between the screens. The online stage keeps its own menu refresh and hall of fame for its own
  // callers; through this face the screens get the stage controller's, as they always have.
  virtual void showMainMenu(bool _playLoop) = 0;
  void refreshMainMenu() { refreshStageMenu(); }
  void showHallOfFame(bool _showMainMenu) { showStageHallOfFame(_showMainMenu); }
  virtual void showMap() = 0;
  virtual void showPractice() = 0;
  virtual void showTournament() = 0;
  virtual void showShop() = 0;
  virtual void showDailyGift() = 0;
  virtual void showNewQuest(std::shared_ptr<QuestData> _newQuest) = 0;
  virtual void showQuests() = 0;
  virtual void showWearLuckyCharm(std::shared_ptr<MusicData> _song) = 0;
  virtual void showEquipment(bool _fromPlayUi, int _typeToShow) = 0;
  virtual void showBandMembers(bool _fromPlayUi, int _typeToShow) = 0;
  virtual void showSpecialOffer() = 0;
  virtual void showConfig() = 0;
  virtual void showBandEquipToPlay() = 0;
  virtual void showVictoryOffer(int _cash) = 0;
  virtual void showConsolationOffer(int _cash) = 0;
  // A screen the controller keeps; empty while it was never opened or has gone.
  virtual eng::Ref<uiWidget> screen(FlowScreen _which) const = 0;

  // Songs and duels.
  virtual void play(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opponent) = 0;
  virtual void playPractice(std::shared_ptr<MusicData> _song) = 0;
  virtual void showBattleUi(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opp,
                            std::shared_ptr<GameOpponentInfo> _curOppInfo, float _delayToStartBattle) = 0;
  virtual void quitGame() = 0;
  virtual void songLoadFailed(bool _packMissing) = 0;
  virtual void onlineStopped(int _why) = 0;
  // The cash a duel or tournament entry took, and that it has been decided.
  virtual void entryPaid(int _cash) = 0;
  virtual void entryDecided() = 0;

  // Tournaments.
  virtual bool onTournament() const = 0;
  // The stage controller's own bracket while a tournament runs on it, or none.
  virtual ::Tournament* runningTournament() const = 0;
  // The bracket of the tournament that runs (the stage's or the online one), or none.
  virtual TournamentBracket* bracket() const = 0;
  virtual void setTournament(std::shared_ptr<GameTournamentData> _tourData, std::shared_ptr<GameLocationData> _locData,
                             int _nbPlayers) = 0;
  virtual void startTournament() = 0;
  virtual void showTourKeys(bool _showLuckyCharm) = 0;
  virtual void tournamentRoundOver(bool _victory) = 0;
  virtual void showTournamentPosition() = 0;
  virtual void showTournamentReward() = 0;
  virtual void endTournament() = 0;
  virtual bool lostRoundPays() = 0;

  // The music-pack downloader, once started (else null), and its answers; the frame rate.
  virtual BackgroundLoader* musicLoader() const = 0;
  virtual bool isDoneLoading(int _assetBundleId) const = 0;
  virtual void tryAgainLoading(int _assetBundleId) = 0;
  virtual float frameRate() const = 0;

 protected:
  virtual void refreshStageMenu() = 0;
  virtual void showStageHallOfFame(bool _showMainMenu) = 0;
};
