#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Flow.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "flow/uiMainScreens.h"
#include "ui/uiWidget.h"

class GameAPI;

// What the two stage controllers share: the boot, the frame loop's steps, the menu music and the click sound,
// and the navigation to the screens that both open the same way.
class uiMainBase : public Flow {
 public:
  std::shared_ptr<GameAPI> API;
  bool OfflineNotice = false, MaintenanceNotice = false;
  bool AppPaused = false, ForceReload = false;

  // The screens the controller opens; each stays empty until first opened, and a destroyed panel counts as
  // empty.
  eng::Ref<uiWidget> MainMenu, Map, Equipment, BandMembers, Practice, Shop, HallOfFame, WearCharm, LookingForOpp,
      Battle, Tournament, TourPos, DailyGift, NewQuest, Quests, EnterBandName, TourKeys, Welcome, WelcomeBack, Offline;

  float LastFrame = 0;
  float FPS = 0;
  eng::Ref<eng::Text> txt_FPS;
  bool OnTournament = false;
  bool OnMenu = false;
  std::array<eng::Ref<eng::AudioSource>, 4> AllLoops;
  eng::Ref<eng::AudioSource> CurLoop;
  eng::Ref<eng::AudioSource> ClickSound;

  // The boot steps as they ran, in order (start-up checks read it).
  std::vector<std::string> BootOrder;

  void loadingCompleted() override;
  void showOfflineUi();
  void playOffline() override;
  void clickSound() override;
  void playLoop() override;
  void nextLoop();
  void stopLoop() override;
  eng::Ref<uiWidget> screen(FlowScreen _which) const override;
  bool onTournament() const override { return OnTournament; }
  float frameRate() const override { return FPS; }
  void OnDestroy() override;

  // Navigation between the screens (uiMainNavigation.cpp).
  void hideMainMenu();
  void hideGUI();
  void showMap() override;
  void showPractice() override;
  void showTournament() override;
  void showShop() override;
  void showDailyGift() override;
  void showNewQuest(std::shared_ptr<QuestData> _newQuest) override;
  void showQuests() override;
  void showWearLuckyCharm(std::shared_ptr<MusicData> _song) override;
  void showEnterBandName();
  void showWelcomeNextPanel() override;
  void backFromGUI() {}

  // The song start (uiMainSong.cpp).
  void play(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opponent) override;
  void playPractice(std::shared_ptr<MusicData> _song) override;
  // What the next song start has cost so far (the plays spent for a duel or at a tournament's start), and
  // what the song being started cost: a song whose audio cannot be loaded gives it back.
  uiMainScreens::SpentPlays SongCharge, StartingCharge;
  // The entry cash paid since the last song start, and what the song being started paid of it. A tournament's
  // later rounds keep what its first song start took, so a round that cannot load gives back the whole entry.
  int SongEntry = 0, StartingEntry = 0;
  // The charm worn for the duel or the tournament being started, and for the song being started (-1: none).
  int SongCharm = -1, StartingCharm = -1;
  bool ChargeFresh = false;
  // A duel's or a tournament's start has spent these plays, with the charm chosen for it.
  void chargeSong(uiMainScreens::SpentPlays _spent);
  // The cash the last duel or tournament entry took, kept until that duel or tournament is decided: online
  // play that stops before then gives it back, once.
  int EntryCash = 0;
  void entryPaid(int _cash) override {
    EntryCash = _cash;
    SongEntry = _cash;
  }
  // The duel or tournament is decided: nothing of it is given back any more.
  void entryDecided() override {
    EntryCash = 0;
    SongCharm = StartingCharm = -1;
  }
  void giveEntryBack();
  // A charm worn for a duel or a tournament that ends without a result is given back, once: the one the
  // tournament's close takes off, or the one the duel's song used up.
  void giveCharmBack(int& _charm);

  // The tournament chosen at the entry (uiMainTournament.cpp).
  std::shared_ptr<GameTournamentData> TourData;
  std::shared_ptr<GameLocationData> TourlocData;
  int TourNbPlayers = 0;
  void setTournament(std::shared_ptr<GameTournamentData> _tourData, std::shared_ptr<GameLocationData> _locData,
                     int _nbPlayers) override;

 protected:
  void step(const char* name);
  // The creation hook's steps after the controller's own registration, in their order.
  void bootGame(bool withSpecialPacks);
  // The frame loop: timers and tweens first; then the song engine, the frame rate, the menu music, the web
  // clients and the store's watch.
  void pulseTimers();
  void pulseRest();
  // Tells the player, once a run, that the store the profile is kept in cannot be used as it should: what the
  // start found, and a save that could not be written (uiMainStore.cpp).
  void watchStore();
  void loadClickSound();
  void showWelcomeBack();
  // The main menu, loaded unless the field holds one, filled; with `music` the menu music comes back.
  void openMainMenu(bool music);
  // The screens' offline gate: true when it opened the offline screen instead.
  bool offlineGate();
  void openGated(eng::Ref<uiWidget>& field, const char* name, int backdrop);
  // The equipment and band members screens, each loaded unless its field holds one, over its backdrop.
  void openEquipment(bool _fromPlayUi, int _typeToShow);
  void openBandMembers(bool _fromPlayUi, int _typeToShow);
  // The hall of fame, loaded unless its field holds one, started afresh; with `music` the menu music comes
  // on when it is off.
  void openHallOfFame(bool _showMainMenu, bool music);
  // Whether setTournament has given the tournament to start; logs when not.
  bool tournamentEntered() const;

 private:
  void bootServices();
  void fillCatalogues(bool withSpecialPacks);
  void measureFrameRate();
  void startSong(std::shared_ptr<MusicData> song, bool practice, std::shared_ptr<OpponentAi> opponent);
};

// The controller of the stage scene: boots the game in a fixed order, shows the loading overlay on its first
// frame, routes the first-connection and login replies to the first screen, runs the frame loop (timers,
// tweens, music-pack downloader, song engine, frame rate, menu music, web clients) and plays the menu music and
// the click sound. It is the hub through which the screens open each other and the keeper of a duel's and a
// tournament's steps.
class uiMain : public uiMainBase {
 public:
  eng::Ref<uiWidget> Config, WelcomeNewPlayer, BandEquipToPlay, UIOfflineFirstTime, NewVersion, SpecialPack1,
      VictoryOffer, ConsolationOffer;
  std::shared_ptr<BackgroundLoader> BG_MusicLoader;
  // Set once a reply has put the first screen up; a login answered before the first frame must not be covered
  // by the overlay that frame shows.
  bool FirstScreenUp = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  void onFirstTimeConnection(std::string rcode, std::string msg);
  void askIfNewPlayer() override;
  virtual void loginResult(std::string _rcode, std::string _urlToUpdate);
  void showNewVersionUi(bool _mandatory, std::string _urlToUpdate);
  void continueWelcome() override;
  void loadedAccountByEmail() override;
  void showWelcomeNewPlayer() override;
  void startBackgroundLoader();
  void delayedStartBackgroundLoader(float _delayToStart) override;

  // Whether the first frame asks the account service for a first connection: the welcome was never shown,
  // or no account id is stored.
  bool needsFirstConnection() const;

  // The downloader's answers for the screens.
  bool isDoneLoadingAll() const;
  bool isDoneLoading(int _assetBundleId) const override;
  float getMusicDownloadingProgress() const;
  // A song list found the pack of a song missing: the downloader fetches that pack next.
  void tryAgainLoading(int _assetBundleId) override;

  // Navigation between the screens (uiMainNavigation.cpp).
  void showMainMenu(bool _playLoop) override;
  void refreshMainMenu();
  void showEquipment(bool _fromPlayUi, int _typeToShow) override;
  void showSpecialOffer() override;
  void showHallOfFame(bool _showMainMenu);
  void showConfig() override;
  void showBandEquipToPlay() override;
  void showBandMembers(bool _fromPlayUi, int _typeToShow) override;
  void showVictoryOffer(int _cash) override;
  void showConsolationOffer(int _cash) override;

  // The way out of a song from its pause box (uiMainSong.cpp).
  void quitGame() override;
  // The song engine could not load the song's audio (its music pack is missing, or damaged): a tournament
  // ends without a result, what the start cost is given back, and the main menu comes back with a box that
  // says why.
  void songLoadFailed(bool _packMissing) override;
  // Online play could not go on (no match, no battle, no results; reasons of uiMsgOnlineFailed): a tournament
  // ends without a result, an entry not yet decided is given back, and the main menu comes back with a box
  // that says why.
  void onlineStopped(int _why) override;

  // The duel (uiMainDuel.cpp): the song being prepared and the opponent the search found.
  std::shared_ptr<MusicData> battleCurSong;
  std::shared_ptr<OpponentAi> BattleOpponent;
  void showBattleUi(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opp,
                    std::shared_ptr<GameOpponentInfo> _curOppInfo, float _delayToStartBattle) override;
  // Whether a versus screen opened without an opponent asks matchmaking for one (the online stage).
  bool matchesOnline() const override { return false; }
  void opponentSet(std::shared_ptr<OpponentAi> _opponent);

  // The tournament (uiMainTournament.cpp): the bracket while one runs.
  std::shared_ptr<::Tournament> CurTournament;
  void startTournament() override;
  void showTourKeys(bool _showLuckyCharm) override;
  void tournamentRoundOver(bool _victory) override;
  void showTournamentPosition() override;
  void showTournamentReward() override;
  void endTournament() override;
  // The bracket of the tournament that runs (this controller's, or the online one), or none.
  TournamentBracket* bracket() const override;
  // Whether a lost round still goes to the bracket (a paid place) rather than to the consolation offer.
  bool lostRoundPays() override;
  // Ends the running tournament without a screen: no bracket, and its charm taken off.
  virtual void closeTournament();
  ::Tournament* runningTournament() const override { return OnTournament ? CurTournament.get() : nullptr; }
  BackgroundLoader* musicLoader() const override { return BG_MusicLoader.get(); }

 protected:
  void refreshStageMenu() override { refreshMainMenu(); }
  void showStageHallOfFame(bool _showMainMenu) override { showHallOfFame(_showMainMenu); }

 private:
  void askFirstConnection();
  void reportFirstLaunch();
  void showOfflineFirstTime();
  void wireReplies();
};
