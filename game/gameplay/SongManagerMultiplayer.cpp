/*
 * Starts a song in one synchronous call and routes the events of online play to the online screen
 * and the battle client. `init` clears the last song, makes the count-in, bands and audio in turn
 * through the inherited handlers, tunes by difficulty and ends in `startPlay`, which opens the
 * screen through `openScreen`. From then on the inherited frame and touch code calls the small
 * overrides below. The engine's reports to the screen go through `inGame`, so they reach it only
 * once `openScreen` has filled `onlineUi_`.
 */
#include "gameplay/SongManagerMultiplayer.h"

#include "core/AssetLoaders.h"
#include "core/Game.h"
#include "engine/input/Input.h"
#include "engine/sys/Log.h"
#include "engine/sys/Time.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"

namespace {
constexpr const char* kCountIn = "Sounds/DrumStick";
constexpr const char* kBeatBands[] = {"Prefabs/StageBeatBand1", "Prefabs/StageBeatBand2", "Prefabs/StageBeatBand3",
                                      "Prefabs/StageBeatBand4"};
// A held note brings points every tenth of a second of frame time.
constexpr float kHoldPointsEvery = 0.1f;

// By difficulty 1 to 4: travel time, half window, lane x of lanes 1 to 4. Online songs travel a little
// longer than offline ones on the two easier levels.
struct Tuning {
  // Seconds; the window counts to each side, so 0.4 lets a note be hit from 0.4 before its time to
  // 0.4 after.
  float slide, window;
  // Indexed by lane number, so entry 0 belongs to no lane. On level 1 lane 4 merely repeats the x
  // of lane 2.
  std::array<float, 5> x;
};
constexpr Tuning kTuning[] = {
    {4.0f, 0.4f, {0, -2, 0, 2, 0}},
    {3.0f, 0.2f, {0, -3, -1, 1, 3}},
    {2.5f, 0.15f, {0, -3, -1, 1, 3}},
    {2.0f, 0.12f, {0, -3, -1, 1, 3}},
};
}  // namespace

// The widget is cast across to the report interface; an empty reference or a widget without that
// interface gives null.
InGameReports* SongManagerMultiplayer::inGame() const { return dynamic_cast<InGameReports*>(onlineUi_.get()); }

void SongManagerMultiplayer::init(std::shared_ptr<MusicData> _song, bool _isPractice,
                                  std::shared_ptr<OpponentAi> _opponent) {
  // Cleared first, so that `pulse` and the touch handlers do nothing while the song's objects are
  // replaced, and stay idle if there is no song.
  Active = false;
  eng::KeyTouches::clear();
  // A loading batch of an earlier start now carries an old number, and its late report is ignored.
  ++batch_;
  dropLastSongObjects();
  Data = std::move(_song);
  if (!Data) {
    eng::Log::write("SongManagerMultiplayer.init: no song");
    return;
  }
  Data->init();
  NoMoreNotes = false;
  NoteIndex = 0;
  IsPractice = _isPractice;

  OnLoadedDrumstick(instantiateNow(kCountIn));
  for (int lane = 1; lane <= 4; ++lane) OnLoadedStageBand(lane, instantiateNow(kBeatBands[lane - 1]));
  // The songs that come with the game have no music pack: their audio is among the game's own assets.
  auto pack = Game::getMusicBundle(Data->AssetBundleId);
  if (isBuiltInSong(Data->Id))
    OnLoadedSong(instantiateNow(Data->MusicFileEmplacement));
  else
    OnLoadedSong(instantiateNow(pack, packAssetName(*Data)));
  if (!Source || !Source->clip) {
    // The condition groups as (pack or built-in) ? damaged : missing: a pack that is there but
    // gives no playable clip counts as damaged audio.
    failStart(pack || isBuiltInSong(Data->Id) ? LoadFailure::AudioDamaged : LoadFailure::PackMissing);
    return;
  }

  IntroTime = 4;
  // A level outside 1 to 4 leaves the travel time, window and lanes as they were.
  const Tuning* tune =
      Data->DifficultyLevel >= 1 && Data->DifficultyLevel <= 4 ? &kTuning[Data->DifficultyLevel - 1] : nullptr;
  if (tune) {
    TimeToSlide = tune->slide;
    InputOffsetT = tune->window;
  }
  eng::Log::write("Song Manager init -----------------------");
  // Must be set before `startPlay`, which tells the opponent about the song.
  Opponent = std::move(_opponent);
  startPlay(tune ? &tune->x : nullptr);
}

void SongManagerMultiplayer::openScreen() {
  onlineUi_ = GameGUI::load("uiInGameMultiplayer");
  if (!onlineUi_) eng::Log::write("no screen uiInGameMultiplayer");
  reportOnline([this](InGameMultiplayerReports& s) { s.openedBy(*this); });
}

void SongManagerMultiplayer::introEnded() {
  if (!IsPractice) reportOnline([](InGameMultiplayerReports& s) { s.beginBattle(); });
}

void SongManagerMultiplayer::holdFrame(NoteData& note) {
  note.holdPtsTimer -= eng::Time::deltaTime();
  if (note.holdPtsTimer > 0) return;
  // Restarts at the full interval and drops any overshoot, with at most one tick a frame: at 0.04
  // s a frame the timer runs 0.06, 0.02, -0.02, so a tick comes every 0.12 s.
  note.holdPtsTimer = kHoldPointsEvery;
  report([](InGameReports& s) { s.holdingNote(); });
}

void SongManagerMultiplayer::laneMissed(float t, int lane) {
  reportOnline([t, lane](InGameMultiplayerReports& s) { s.missedNote(t, lane); });
}

void SongManagerMultiplayer::holdLetGo(float t, NoteData& note) {
  if (IsPractice || !Game::API || !Game::API->BATTLE_API) return;
  // The last argument is how long the note was held: begun at 12.0 and let go at 12.75 gives 0.75.
  Game::API->BATTLE_API->longNoteEnded(t, note.index, t - note.HoldTime0);
}
