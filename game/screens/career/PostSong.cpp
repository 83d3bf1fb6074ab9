/*
 * Gives the screens after a song their way to the in-song screen and the tournament, and wraps
 * crowd sounds and rewarded videos. A sound is an object in the scene that plays from playSound
 * until destroySound removes it. The cheer's ref lives in one shared slot, so that one screen can
 * start it and another end it.
 */
#include "screens/career/PostSong.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "gameplay/SongManager.h"
#include "gameplay/Tournament.h"
#include "screens/song/uiInGame.h"

namespace postsong {
namespace {
eng::Ref<eng::AudioSource> gCheer;
// The flag exists for its initialiser, which registers the hook once at start-up. The hook empties
// the slot, so that no ref is carried across an engine reset.
const bool kHooked = (eng::Engine::onReset([] { gCheer = {}; }, "game.postsong"), true);
}  // namespace

uiInGame* inSong(const char* step) {
  uiInGame* s = Game::songManager ? Game::songManager->InGameUi.get() : nullptr;
  if (!s) eng::Log::write(std::string(step) + ": no in-song screen");
  return s;
}

TournamentBracket* runningTournament() { return ui::Main ? ui::Main->bracket() : nullptr; }

bool onTournament() { return ui::Main && ui::Main->onTournament(); }

eng::Ref<eng::AudioSource> playSound(const std::string& path) {
  auto t = eng::Resources::load(path);
  if (!t) {
    eng::LookupLog::record("no template " + path);
    return {};
  }
  eng::Ref<eng::Object> o = eng::Resources::instantiate(*t, Game::LayerMusic.get());
  eng::Ref<eng::AudioSource> src = o ? o->getComponent<eng::AudioSource>() : eng::Ref<eng::AudioSource>{};
  if (!src) {
    eng::LookupLog::record(path + " has no AudioSource");
    // A copy without an audio source is of no use to the caller, who gets no ref to it, so it is
    // removed here.
    if (o) eng::destroy(o.get());
    return {};
  }
  src->Play();
  return src;
}

void destroySound(eng::Ref<eng::AudioSource>& sound) {
  if (sound) eng::destroy(&sound->gameObject());
  // Clearing the caller's ref makes a second call harmless.
  sound = {};
}

eng::Ref<eng::AudioSource>& cheer() { return gCheer; }

bool showVideo(std::function<void(eng::store::ShowResult)> onResult) {
  // On false the callback is never called, so the caller has to carry on by itself.
  if (!eng::store::RewardedVideo::IsReady(kVideoPlacement)) return false;
  eng::store::RewardedVideo::Show(kVideoPlacement, std::move(onResult));
  return true;
}

void logVideo(eng::store::ShowResult r) {
  using eng::store::ShowResult;
  eng::Log::write(r == ShowResult::Finished  ? "add successfully shown"
                  : r == ShowResult::Skipped ? "add skiped"
                                             : "add failed");
}

const std::string& spriteAt(const std::vector<std::string>& list, int id) {
  // The result is a reference, so the empty string has to outlive the call; a local one would
  // leave it dangling.
  static const std::string none;
  return id >= 0 && id < static_cast<int>(list.size()) ? list[static_cast<size_t>(id)] : none;
}

std::string points(float v) { return eng::num::formatGeneral(v, 9); }

}  // namespace postsong
