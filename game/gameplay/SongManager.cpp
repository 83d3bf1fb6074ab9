// The song engine's set-up and lifecycle: construction, the start of a song and its assets, the reports of
// its progress and end, pause, continue and quit, and the queries of the in-song screen and the opponent.
#include "gameplay/SongManager.h"

#include <algorithm>
#include <cmath>

#include "core/AssetLoaders.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/input/Input.h"
#include "engine/render/Space.h"
#include "engine/scene/AssetBundle.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/GameCam.h"
#include "gameplay/GameStageBeatBand.h"
#include "gameplay/InGameReports.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/SceneObjects.h"
#include "gameplay/StagePool.h"
#include "services/GameAPI.h"
#include "services/RemoteAPI.h"
#include "stage/uiLoad.h"

namespace {
// Songs with these ids load from the resources instead of a music pack, and take the slideBuiltIn
// travel time.
constexpr std::array<int, 5> kBuiltInSongs = {4, 5, 8, 10, 12};
constexpr const char* kCountIn = "Sounds/DrumStick";
constexpr const char* kBeatBands[] = {"Prefabs/StageBeatBand1", "Prefabs/StageBeatBand2", "Prefabs/StageBeatBand3",
                                      "Prefabs/StageBeatBand4"};
constexpr const char* kNotes[] = {"Prefabs/Note1_1", "Prefabs/Note2", "Prefabs/Note3", "Prefabs/Note4"};
constexpr const char* kTrails[] = {"Prefabs/Trail1_1", "Prefabs/Trail2", "Prefabs/Trail3", "Prefabs/Trail4"};
constexpr const char* kHitFx[] = {"FX/HitNote1", "FX/HitNote2", "FX/HitNote3", "FX/HitNote4"};
constexpr const char* kHoldFx[] = {"FX/HitTrail1", "FX/HitTrail2", "FX/HitTrail3", "FX/HitTrail4"};
// The keys that stand for fingers on the hit line, lane 1 to 4.
constexpr char kLaneKeys[] = {'d', 'f', 'j', 'k'};
// Copies of each hit and hold effect played in turn.
constexpr int kEffectCopies = 4;

// By difficulty 1 to 4: travel time (for built-in and other songs), half window, lanes, lane x of lanes 1 to 4.
struct Tuning {
  float slideBuiltIn, slide, window;
  int lanes;
  std::array<float, 5> x;
};
// Row d - 1 serves difficulty d. Entry 0 of x is a filler, so that lanes 1 to 4 index it directly;
// the three-lane row also has a filler for lane 4.
constexpr Tuning kTuning[] = {
    {5.0f, 4.5f, 0.4f, 3, {0, -2, 0, 2, 0}},
    {3.3f, 3.3f, 0.2f, 4, {0, -3, -1, 1, 3}},
    {2.5f, 2.5f, 0.15f, 4, {0, -3, -1, 1, 3}},
    {2.0f, 2.0f, 0.12f, 4, {0, -3, -1, 1, 3}},
};

std::shared_ptr<const eng::Template> stageTemplate(const char* path) {
  // A missing template is recorded and comes back null, so construction goes on without it.
  auto t = eng::Resources::load(path);
  if (!t) eng::LookupLog::record(std::string("no stage template ") + path);
  return t;
}

eng::Ref<eng::AudioSource> audioOf(const eng::Ref<eng::Object>& o) {
  return o ? o->getComponent<eng::AudioSource>() : eng::Ref<eng::AudioSource>{};
}

// The most notes of each lane that can be on the stage at once, from spawn until they are surely gone.
std::array<int, 4> liveNotesPerLane(const MusicData& song, float intro, float slide, float window, float speed) {
  std::array<std::vector<std::pair<float, int>>, 4> events;
  // The seconds a note needs for 5 more units beyond the hit line; a speed of 0 adds none.
  float past = speed > 0 ? 5.0f / speed : 0;
  for (const auto& n : song.Notes) {
    size_t lane = n->index >= 2 && n->index <= 4 ? static_cast<size_t>(n->index - 1) : 0;
    // Each note gives +1 when it spawns and -1 when it is surely gone. With intro 4, hit time 10,
    // slide 2.5, window 0.15, no hold and speed 10, it counts from 11.5 to 4 + 10 + 0.15 + 0 + 0.5
    // + 0.5 = 15.15.
    float start = intro + n->hittime - slide;
    events[lane].emplace_back(start, 1);
    events[lane].emplace_back(intro + n->hittime + window + n->holdtime + past + 0.5f, -1);
  }
  std::array<int, 4> most{};
  for (size_t l = 0; l < 4; ++l) {
    // Pairs sort by time and then by the step, so at equal times -1 comes before +1 and a leaving
    // note frees its copy for the arriving one. Steps +1, +1, -1, -1 run through 1, 2, 1, 0 and
    // give a peak of 2.
    std::sort(events[l].begin(), events[l].end());
    int live = 0;
    for (const auto& [at, d] : events[l]) most[l] = std::max(most[l], live += d);
  }
  return most;
}
}  // namespace

SongManager::SongManager() {
  for (size_t i = 0; i < 4; ++i) beatPrefab[i] = stageTemplate(kNotes[i]);
  for (size_t i = 0; i < 4; ++i) TrailPrefab[i] = stageTemplate(kTrails[i]);
  for (size_t i = 0; i < 4; ++i) HitNoteFX[i] = stageTemplate(kHitFx[i]);
  for (size_t i = 0; i < 4; ++i) HitTrailFX[i] = stageTemplate(kHoldFx[i]);
  // The tracker is a member: its callbacks cannot outlive the engine.
  iManager.DownCallback = [this](int i, eng::Vec2 p, eng::Vec2 u) { onDown(i, p, u); };
  iManager.UpCallback = [this](int i, eng::Vec2 p, eng::Vec2 u) { onUp(i, p, u); };
  iManager.MoveCallback = [this](int i, eng::Vec2 p, eng::Vec2 u) { onMove(i, p, u); };
  // The level plane y = 0, in which the hit line lies at z = 0.
  StagePlane = eng::Plane({0, 1, 0}, {0, 0, 0});
  songTimers_.reserve(64);
}

// The lane keys hold the engine weakly: once it is gone they put their fingers nowhere.
SongManager::~SongManager() = default;

// The engine must be owned by a shared_ptr: init and bindLaneKeys take weak_from_this, which is
// empty for an object made any other way, and then each load would count as stale and the lane
// keys would find no engine.
std::shared_ptr<SongManager> SongManager::create() {
  auto s = std::make_shared<SongManager>();
  Game::songManager = s;
  return s;
}

bool SongManager::isBuiltInSong(int _songId) {
  return std::find(kBuiltInSongs.begin(), kBuiltInSongs.end(), _songId) != kBuiltInSongs.end();
}

std::string SongManager::packAssetName(const MusicData& song) {
  return "assets/resources/" + song.MusicFileEmplacement + ".prefab";
}

InGameReports* SongManager::inGame() const { return ReportsOf ? ReportsOf(InGameUi) : nullptr; }

// ---- the start of a song ----

void SongManager::init(std::shared_ptr<MusicData> _song, bool _isPractice, std::shared_ptr<OpponentAi> _opponent) {
  uiLoad::activate();
  Active = false;
  eng::KeyTouches::clear();
  Data = std::move(_song);
  // Raised before anything else can return, so that even a start without a song makes the loads of
  // the previous start stale.
  int batch = ++batch_;
  dropLastSongObjects();
  if (!Data) {
    eng::Log::write("SongManager.init: no song");
    uiLoad::hide();
    return;
  }
  Data->init();
  NoteIndex = 0;
  NoMoreNotes = false;
  IsPractice = _isPractice;
  songCurStage = 0;
  Opponent = std::move(_opponent);
  quarterTime = Data->musicTotalTime * 0.25f;
  audioDamaged_ = false;

  auto loader = BatchLoader::create();
  // Held weakly: a reset of the registry may drop the engine while a load is still on its way; a later start
  // makes this batch stale, and what it still brings is dropped.
  std::weak_ptr<SongManager> weak = weak_from_this();
  // Gives the engine only while it lives and this start is still the latest; the load callbacks
  // below all go through it.
  auto current = [weak, batch] {
    auto s = weak.lock();
    return s && s->batch_ == batch ? s : nullptr;
  };
  // Wraps a member function as a load callback. An object that arrives for a stale start is
  // destroyed here, as no member will ever hold it.
  auto deliver = [current](auto member) {
    return [current, member](eng::Ref<eng::Object> o) {
      if (auto s = current())
        ((*s).*member)(o);
      else if (o)
        eng::destroy(o);
    };
  };
  loader->LoadAsset(kCountIn, deliver(&SongManager::OnLoadedDrumstick));
  for (int lane = 1; lane <= 4; ++lane)
    loader->LoadAsset(kBeatBands[lane - 1], [current, lane](eng::Ref<eng::Object> o) {
      if (auto s = current())
        s->OnLoadedStageBand(lane, o);
      else if (o)
        eng::destroy(o);
    });
  if (isBuiltInSong(Data->Id)) {
    eng::Log::write("Load local");
    loader->LoadAsset(Data->MusicFileEmplacement, deliver(&SongManager::OnLoadedSong));
  } else {
    loader->LoadAsset(Game::getMusicBundle(Data->AssetBundleId), packAssetName(*Data),
                      deliver(&SongManager::OnLoadedSong));
  }
  loader->WaitForCompletion([current](bool success) {
    if (auto s = current()) s->OnAllAssetsLoaded(success);
  });
}

void SongManager::OnLoadedDrumstick(eng::Ref<eng::Object> obj) { DrumStick = audioOf(obj); }

void SongManager::OnLoadedStageBand(int lane, eng::Ref<eng::Object> obj) {
  if (lane < 1 || lane > 4) return;
  // Lanes index both arrays directly, from 1 to 4; entry 0 stays empty.
  bandObjects_[static_cast<size_t>(lane)] = obj;
  SuccessBands[static_cast<size_t>(lane)] =
      obj ? obj->getComponent<GameStageBeatBand>() : eng::Ref<GameStageBeatBand>{};
}

void SongManager::OnLoadedSong(eng::Ref<eng::Object> obj) {
  AudioPrefab = obj;
  Source = audioOf(obj);
  audioDamaged_ = !Source || !Source->clip;
}

void SongManager::OnAllAssetsLoaded(bool success) {
  // Without the song's audio there is no song to play; anything else missing is only logged by the loader.
  if (!Source || !Source->clip) {
    // PackMissing needs a song that is not built in and whose bundle cannot be found. A built-in
    // song, or a pack that is present but yields no clip, counts as AudioDamaged.
    failStart(Data && !isBuiltInSong(Data->Id) && !Game::getMusicBundle(Data->AssetBundleId)
                  ? LoadFailure::PackMissing
                  : LoadFailure::AudioDamaged);
    return;
  }
  if (!success) eng::Log::write("SongManager: a stage asset is missing; the song plays without it");
  continueInit();
}

void SongManager::failStart(LoadFailure why) {
  failure_ = why;
  eng::Log::write(std::string("Song not loaded: ") +
                  (why == LoadFailure::PackMissing ? "its music pack is not here" : "its audio does not load") +
                  (Data ? " (" + Data->MusicFileEmplacement + ")" : ""));
  dropLastSongObjects();
  uiLoad::hide();
  if (ui::Main) ui::Main->songLoadFailed(why == LoadFailure::PackMissing);
}

void SongManager::continueInit() {
  const Tuning* tune =
      Data->DifficultyLevel >= 1 && Data->DifficultyLevel <= 4 ? &kTuning[Data->DifficultyLevel - 1] : nullptr;
  IntroTime = 4;
  // A difficulty outside 1 to 4 has no row: the hit window, travel time and lane positions then
  // keep the values they had.
  if (tune) {
    InputOffsetT = tune->window;
    TimeToSlide = isBuiltInSong(Data->Id) ? tune->slideBuiltIn : tune->slide;
  }
  startPlay(tune ? &tune->x : nullptr);
  uiLoad::hide();
  // Stage 0, set in init, marks the start of the song; firstInstallSongStage and endSong report
  // the later ones.
  if (Game::API && Game::API->Remote) Game::API->Remote->firstInstallSongStage(songCurStage);
}

void SongManager::openScreen() {
  InGameUi = OpenInGameUi ? OpenInGameUi() : eng::Ref<uiInGame>{};
  if (!inGame()) eng::Log::write("no screen uiInGame");
}

void SongManager::startPlay(const std::array<float, 5>* laneX) {
  eng::Log::write("Time to slide " + eng::num::formatGeneral(TimeToSlide));
  NoteDistance = 25;
  InputOffsetX = 0.6f;
  InputOffsetZ = 0.6f;
  // Without a count-in, songTime cannot read its clock and starts from the audio clock at once.
  Intro = DrumStick != nullptr;
  IntroPlaying = false;
  // Speed in units a second: difficulty 3 covers 25 units in 2.5 s, so 10. It must be set before
  // setUpPools, which uses it to count the live notes.
  TimeToDistance = TimeToSlide > 0 ? NoteDistance / TimeToSlide : 0;
  failure_ = LoadFailure::None;
  paused_ = false;
  for (auto& h : ActiveHolds) h.reset();
  songTimers_.clear();
  // Every copy the song will need is made before its clock starts.
  setUpPools();
  if (DrumStick) DrumStick->Play();
  songPlayed = false;
  Active = true;
  // Source is not checked because OnAllAssetsLoaded comes here only with a clip. The delay is the
  // same IntroTime that songTime adds, so note times and audio line up.
  Source->PlayDelayed(IntroTime);
  if (Opponent) Opponent->init(*Data);
  openScreen();
  report([&](InGameReports& r) { r.init(Opponent, Data); });
  // Notes left from an earlier start must be destroyed before the list is cleared, since nothing
  // here could reach them afterwards.
  releaseLiveNotes();
  Notes.clear();
  Notes.reserve(Data->Notes.size());
  NoMoreNotes = Data->Notes.empty();
  if (laneX) NotePosX = *laneX;
  // Bands 1 to 3 move to their lane's x and keep their own y and z, so difficulty 1 puts them at
  // -2, 0 and 2. Band 4 stays where its prefab has it.
  for (int lane = 1; lane <= 3; ++lane)
    if (auto& b = bandObjects_[static_cast<size_t>(lane)]) {
      eng::Vec3 p = eng::worldPosition(*b);
      eng::setWorldPosition(*b, {NotePosX[static_cast<size_t>(lane)], p.y, p.z});
    }
  NoteBeginY = 0.1f;
  NoteBeginZ = NoteDistance;
  if (Game::sceneObjects) {
    Game::sceneObjects->showStage(Data->DifficultyLevel);
    // The bands light on the stage on show, and go with it.
    eng::Object* stage =
        Data->DifficultyLevel == 1 ? Game::sceneObjects->StageEasy.get() : Game::sceneObjects->Stage.get();
    for (auto& b : bandObjects_)
      if (b && stage) {
        eng::Vec3 p = eng::worldPosition(*b);
        b->setParent(stage);
        eng::setWorldPosition(*b, p);
      }
  }
  bindLaneKeys();
}

void SongManager::setUpPools() {
  if (!poolRoot_) {
    eng::Object* parent = Game::sceneObjects ? &Game::sceneObjects->gameObject() : nullptr;
    poolRoot_ = eng::Object::create("StagePool", parent);
  }
  for (size_t i = 0; i < 4; ++i) {
    // Pools and rings are made once and serve later songs too; only the reserve below depends on
    // the song.
    if (!notePools_[i]) notePools_[i] = StagePool::create(beatPrefab[i], poolRoot_.get(), TrailPrefab[i]);
    if (!hitRings_[i]) hitRings_[i] = std::make_unique<EffectRing>(HitNoteFX[i], poolRoot_.get(), kEffectCopies);
    if (!holdRings_[i]) holdRings_[i] = std::make_unique<EffectRing>(HitTrailFX[i], poolRoot_.get(), kEffectCopies);
  }
  // Needs the travel time, hit window and speed of this song, so these must be settled before the
  // pools are set up.
  auto most = liveNotesPerLane(*Data, IntroTime, TimeToSlide, InputOffsetT, TimeToDistance);
  for (size_t i = 0; i < 4; ++i) notePools_[i]->reserve(most[i]);
}

char SongManager::laneKey(int lane) { return lane >= 1 && lane <= 4 ? kLaneKeys[lane - 1] : '\0'; }

int SongManager::laneCount() const { return Data && Data->DifficultyLevel == 1 ? 3 : 4; }

void SongManager::bindLaneKeys() {
  int lanes = laneCount();
  std::weak_ptr<SongManager> weak = weak_from_this();
  for (int lane = 1; lane <= lanes; ++lane)
    eng::KeyTouches::bind(kLaneKeys[lane - 1], [weak, lane]() -> eng::Vec2 {
      auto s = weak.lock();
      eng::Camera* cam = Game::Cam && Game::Cam->Cam ? Game::Cam->Cam.get() : eng::Camera::main().get();
      if (!s || !cam) return {};
      eng::Vec3 p = cam->worldToScreenPoint({s->NotePosX[static_cast<size_t>(lane)], 0, 0});
      return {p.x, p.y};
    });
}

// The count-in and the light bands of an earlier start, and its audio: a start makes a new set.
void SongManager::dropLastSongObjects() {
  if (DrumStick) eng::destroy(&DrumStick->gameObject());
  if (AudioPrefab) eng::destroy(AudioPrefab);
  for (auto& b : bandObjects_)
    if (b) eng::destroy(b);
  // References are emptied as well, because startPlay and OnAllAssetsLoaded decide by them whether
  // the new start has a count-in and a song.
  DrumStick = {};
  AudioPrefab = {};
  Source = {};
  bandObjects_ = {};
  SuccessBands = {};
}

void SongManager::releaseLiveNotes() {
  for (auto& n : Notes)
    if (!n->Destroyed) n->destroy();
}

// ---- reports ----

void SongManager::firstInstallSongStage() {
  float a = audioTime();
  // At most one stage a call, in order. For a 120 s song the marks are 30, 60 and 90 s; if the
  // time jumps from 20 to 70, this call reports stage 1 and the next one stage 2.
  if ((a > quarterTime && songCurStage == 0) || (a > 2 * quarterTime && songCurStage == 1) ||
      (a > 3 * quarterTime && songCurStage == 2)) {
    ++songCurStage;
    if (Game::API && Game::API->Remote) Game::API->Remote->firstInstallSongStage(songCurStage);
  }
}

void SongManager::endSong() {
  if (reportsSongStages()) {
    ++songCurStage;
    if (Game::API && Game::API->Remote) Game::API->Remote->firstInstallSongStage(songCurStage);
  }
  eng::Log::write("Music Over");
  // Reported while Source is still set: once it is dropped audioTime gives 0, and
  // hasSongPlayedMoreThan2thirds would turn false for a finished song.
  report([&](InGameReports& r) { r.songOver(IsPractice); });
  Active = false;
  if (AudioPrefab) eng::destroy(AudioPrefab);
  AudioPrefab = {};
  Source = {};
  eng::KeyTouches::clear();
  for (auto& h : ActiveHolds) h.reset();
  // Notes still sliding would stand still on the stage behind the result screens.
  releaseLiveNotes();
}

// ---- queries ----

float SongManager::audioTime() const { return Source ? Source->time() : 0.0f; }

float SongManager::songTime() const {
  // Two clocks follow each other: the count-in's own time while Intro holds, then the audio time
  // plus IntroTime. At 10 s of audio this gives 14, the same scale as intro plus hit time.
  if (Intro) return DrumStick ? DrumStick->time() : 0.0f;
  return IntroTime + audioTime();
}

float SongManager::getSongCompletion() const {
  float a = audioTime();
  // No audio or no song counts as complete. A total of 0 also ends here, so the division below
  // never meets it.
  if (!Source || !Data || a >= Data->musicTotalTime) return 1;
  return a / Data->musicTotalTime;
}

std::string SongManager::getSongTimeLeft() const {
  float a = audioTime();
  if (!Source || !Data || a >= Data->musicTotalTime) return "0:00";
  // Rounded to whole seconds before splitting, so that 59.6 becomes 60 and shows as "1:00", not
  // "0:60"; 125.4 shows as "2:05".
  auto left = static_cast<long long>(std::nearbyint(Data->musicTotalTime - a));
  long long s = left % 60;
  return eng::num::formatInt(left / 60) + (s < 10 ? ":0" : ":") + eng::num::formatInt(s);
}

bool SongManager::hasSongPlayedMoreThan2thirds() const {
  if (!Data) return false;
  // For a 180 s song this is true from 120 s on, when 60 s or less are left.
  return Data->musicTotalTime - audioTime() <= Data->musicTotalTime / 3;
}

// ---- pause, continue, quit ----

void SongManager::pauseGame() {
  Active = false;
  if (Source) Source->Pause();
  // The count-in pauses with the song, so that both go on together.
  introPausedToo_ = Intro && DrumStick && DrumStick->isPlaying();
  if (introPausedToo_) DrumStick->Pause();
  paused_ = true;
  for (auto& t : songTimers_) t->Held = true;
}

void SongManager::continueGame() {
  Active = true;
  if (Source) Source->UnPause();
  if (introPausedToo_ && DrumStick) DrumStick->UnPause();
  introPausedToo_ = false;
  paused_ = false;
  for (auto& t : songTimers_) t->Held = false;
}

void SongManager::quitGame() {
  Active = false;
  if (AudioPrefab) eng::destroy(AudioPrefab);
  AudioPrefab = {};
  Source = {};
  // The count-in is only stopped here; its object stays until the next start drops it.
  if (DrumStick) DrumStick->Stop();
  for (auto& n : Notes) n->destroy();
  for (auto& h : ActiveHolds) h.reset();
  // Cancelled before the list is cleared, since emptying the list alone would not tell the timers
  // to stop.
  for (auto& t : songTimers_) t->cancel();
  songTimers_.clear();
  paused_ = false;
  eng::KeyTouches::clear();
}

void SongManager::changeDifficulty(int _direction) {
  eng::Log::write("Change difficulty");
  // Direction 0 makes the song easier, any other value harder. From 2.5 s and 0.15, easier gives
  // 3.0 s, a window of 0.2 and about 8.3 units a second; harder gives 2.0 s, 0.1 and 12.5.
  float sign = _direction == 0 ? 1.0f : -1.0f;
  TimeToSlide += sign * 0.5f;
  InputOffsetT += sign * 0.05f;
  TimeToDistance = NoteDistance / TimeToSlide;
}

Clock::Timer SongManager::songEvt(Handlers::Float cb, float delay, float val) {
  // Finished timers are swept out at each addition, so the list does not grow with every timer of
  // the song.
  std::erase_if(songTimers_, [](const Clock::Timer& t) { return !t->Active; });
  Clock::Timer t = Clock::evt(std::move(cb), delay, val, false, true, "");
  // A timer made during a pause starts held, and continueGame releases it with the others.
  t->Held = paused_;
  songTimers_.push_back(t);
  return t;
}
