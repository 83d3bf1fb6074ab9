#include "core/Game.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Prefs.h"
#include "flow/uiMain.h"
#include "gameplay/SongManager.h"
#include "screens/msgbox/uiWarning.h"
#include "services/GameAPI.h"

using eng::Prefs;
using eng::PrefsFault;

namespace {
// What the player has been told this run: the trouble the start found, and that saves are not written.
struct Told {
  bool start = false;
  bool saves = false;
};
Told& told() {
  static Told t;
  return t;
}
const bool kHooked = (eng::Engine::onReset([] { told() = {}; }, "game.storeWatch"), true);

void tell(const eng::PrefsReport& r, uiWarning::When when) {
  PlayerData* p = GameAPI::player();
  uiWarning::Message m = uiWarning::say(r, when, p && !p->Unid.empty());
  eng::Log::write("riffduel: " + m.title + ". " + m.text + " (" + Prefs::path() + ": " + r.detail + ")");
  if (auto box = uiWarning::activate()) box->init(m);
}
}  // namespace

// A store held by another program is only waited out: its changes go at a later flush.
void uiMainBase::watchStore() {
  if (Game::songManager && Game::songManager->Active) return;
  Told& t = told();
  if (!t.start) {
    t.start = true;
    const eng::PrefsReport& r = Prefs::opened();
    if (r.troubled()) {
      tell(r, uiWarning::AtStart);
      t.saves = r.unusable != PrefsFault::None || !r.read;
    }
  }
  const eng::PrefsReport& f = Prefs::lastFlush();
  if (t.saves || f.unusable == PrefsFault::None || f.unusable == PrefsFault::Locked) return;
  t.saves = true;
  tell(f, uiWarning::AtSave);
}
