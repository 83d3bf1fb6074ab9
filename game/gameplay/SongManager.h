#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/InputManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"
#include "ui/uiWidget.h"

class MusicData;
class NoteData;
class OpponentAi;
class InGameReports;
class uiInGame;
class GameStageBeatBand;
class StagePool;
class EffectRing;

// The song engine: one object for the whole run that plays one song at a time on the stage. A song starts
// with `init`, which loads the count-in, the four light bands and the song's audio behind the loading
// overlay; `continueInit` then tunes the travel time, the hit window and the lanes by difficulty, starts the
// count-in and schedules the audio four seconds later. Every frame `pulse` polls the touches (judged at the
// audio time of their own timestamps), moves the song clock on, spawns and slides the notes, hands each note
// to the opponent when its window opens, keeps holds going and counts misses, and reports all of it to the
// in-song screen.
class SongManager : public std::enable_shared_from_this<SongManager> {
 public:
  using NotePtr = std::shared_ptr<NoteData>;

  bool Active = false;  // a song is running
  eng::Ref<eng::Object> AudioPrefab;
  eng::Ref<eng::AudioSource> Source;
  // The in-song screen of the current or last song; empty before the first song.
  eng::Ref<uiInGame> InGameUi;
  bool Intro = false;
  bool IntroPlaying = false;
  eng::Ref<eng::AudioSource> DrumStick;
  std::shared_ptr<MusicData> Data;
  int NoteIndex = 0;
  bool NoMoreNotes = false;
  float IntroTime = 4;
  float TimeToSlide = 0;
  float NoteDistance = 25;
  float TimeToDistance = 0;
  // Lane 1 to 4 at index 0 to 3.
  std::array<std::shared_ptr<const eng::Template>, 4> beatPrefab, TrailPrefab, HitNoteFX, HitTrailFX;
  std::array<float, 5> NotePosX{};
  float NoteBeginY = 0.1f;
  float NoteBeginZ = 25;
  std::vector<NotePtr> Notes;  // the live notes, in spawn order
  InputManager iManager;
  eng::Plane StagePlane;
  float InputOffsetX = 0.6f;
  float InputOffsetZ = 0.6f;
  float InputOffsetT = 0;
  std::array<NotePtr, InputManager::Slots> ActiveHolds;
  std::array<eng::Ref<GameStageBeatBand>, 5> SuccessBands;
  std::shared_ptr<OpponentAi> Opponent;
  bool IsPractice = false;
  bool songPlayed = false;
  int songCurStage = 0;
  float quarterTime = 0;

  // A listener of the engine's reports beside the in-song screen (tools and tests); not owned.
  InGameReports* Observer = nullptr;

  // The in-song screen is built above the engine, which includes no screen: the screen's own file says how
  // one is opened for a song and how its reports are reached.
  static inline eng::Ref<uiInGame> (*OpenInGameUi)() = nullptr;
  // The reports of a live screen; null for an empty or destroyed one.
  static inline InGameReports* (*ReportsOf)(const eng::Ref<uiInGame>& screen) = nullptr;

  // Why a song could not start.
  enum class LoadFailure { None, PackMissing, AudioDamaged };

  SongManager();
  virtual ~SongManager();
  // Makes the song engine and registers it as Game::songManager.
  static std::shared_ptr<SongManager> create();

  virtual void init(std::shared_ptr<MusicData> _song, bool _isPractice, std::shared_ptr<OpponentAi> _opponent);
  void OnLoadedDrumstick(eng::Ref<eng::Object> obj);
  void OnLoadedStageBand(int lane, eng::Ref<eng::Object> obj);
  void OnLoadedSong(eng::Ref<eng::Object> obj);
  void OnAllAssetsLoaded(bool success);
  void continueInit();

  void pulse();
  void onDown(int touchindex, eng::Vec2 loc, eng::Vec2 uiloc);
  void onMove(int touchindex, eng::Vec2 loc, eng::Vec2 uiloc);
  void onUp(int touchindex, eng::Vec2 loc, eng::Vec2 uiloc);
  void holdInputReleased(const NotePtr& note, int touchindex);

  void firstInstallSongStage();
  float getSongCompletion() const;
  std::string getSongTimeLeft() const;
  bool hasSongPlayedMoreThan2thirds() const;
  void pauseGame();
  void continueGame();
  void quitGame();
  void changeDifficulty(int _direction);

  // The song clock: the count-in's time during the count-in, then four seconds plus the song audio's time.
  // Read inside an input event, it is the clock at that event's timestamp.
  float songTime() const;
  // The song audio's time, 0 without audio.
  float audioTime() const;
  // The in-song screen as the engine reports to it; null while there is none.
  virtual InGameReports* inGame() const;
  // A one-shot timer of the current song on scaled time: it counts nothing while the song is paused and is
  // cancelled when the song is quit. The in-song screen arms the opponent's hold ticks and its half-second
  // point sampler with it.
  Clock::Timer songEvt(Handlers::Float cb, float delay, float val);
  bool isPaused() const { return paused_; }
  // Why the last start failed (None once a song has started).
  LoadFailure lastFailure() const { return failure_; }

  // The key that stands for a finger on lane 1 to 4 on the desktop ("d", "f", "j", "k"); '\0' for another.
  static char laneKey(int lane);
  // The lanes the song plays and their keys take: three on the Easy difficulty, else four.
  int laneCount() const;
  // Whether the song's audio is built into the game rather than carried by a music pack.
  static bool isBuiltInSong(int _songId);
  // The name of a song's audio inside its music pack.
  static std::string packAssetName(const MusicData& song);

 protected:
  // Where the online twin (SongManagerMultiplayer) plays otherwise; by default the offline engine's way.
  // The song's stage reports of a first install are sent.
  virtual bool reportsSongStages() const { return true; }
  // In the frame in which the count-in ends.
  virtual void introEnded() {}
  // Whether each note is handed to the opponent when its window opens, and whether the opponent draws for it.
  virtual bool handsNotesToOpponent() const { return true; }
  virtual bool opponentDraws() const { return !IsPractice && Opponent != nullptr; }
  // Whether a held note's effect (every fifth frame) brings hold points; then every frame of a hold.
  virtual bool holdEffectScores() const { return true; }
  virtual void holdFrame(NoteData& /*note*/) {}
  // A note of `lane` closed its window untouched, or a touch at song time `t` found nothing there.
  virtual void laneMissed(float t, int lane);
  // A hold let go early at song time `t` (its effect shown, the note gone).
  virtual void holdLetGo(float /*t*/, NoteData& /*note*/) {}
  // Opens the in-song screen of this engine for the song that starts.
  virtual void openScreen();

  // The start both engines share once the song's audio is in and its travel time and window are tuned: the
  // count-in and the audio scheduled, the pools made, the opponent told, the screen opened (openScreen), the
  // lanes at `laneX` (kept without), the stage on show with the bands on it, the lane keys bound.
  void startPlay(const std::array<float, 5>* laneX);

  // To the in-song screen, then to the observer.
  template <class F>
  void report(F&& f) {
    if (InGameReports* screen = inGame()) f(*screen);
    if (Observer) f(*Observer);
  }
  void spawnNotes(float t);
  void passNotes(float t);
  void endSong();
  void dropLastSongObjects();
  void releaseLiveNotes();
  void bindLaneKeys();
  void setUpPools();
  void hitFx(int lane, eng::Vec3 pos);
  void holdFx(int lane, eng::Vec3 pos);
  int laneUnder(eng::Vec3 p, int lanes) const;
  bool touchOnStage(eng::Vec2 loc, eng::Vec3& p) const;
  void failStart(LoadFailure why);

  int batch_ = 0;  // the song start whose batch may still report; an older batch's report is ignored
  bool paused_ = false;
  bool introPausedToo_ = false;
  LoadFailure failure_ = LoadFailure::None;
  bool audioDamaged_ = false;
  std::array<eng::Ref<eng::Object>, 5> bandObjects_;
  eng::Ref<eng::Object> poolRoot_;
  std::array<std::shared_ptr<StagePool>, 4> notePools_;
  std::array<std::unique_ptr<EffectRing>, 4> hitRings_, holdRings_;
  std::vector<Clock::Timer> songTimers_;
};
