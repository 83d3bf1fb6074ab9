/*
 * Tells the player why a song's music could not be loaded, choosing between a missing and a
 * damaged pack, and destroys itself on closing without calling any screen back.
 */
#include "screens/msgbox/uiMsgSongNotLoaded.h"

#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace {
constexpr const char* kPackMissing =
    "Its music pack is still on its way to this device. Try again once the download has finished.";
constexpr const char* kDamaged = "Its music pack on this device is damaged, so its music cannot be played.";
constexpr const char* kNothingSpent = " Nothing was spent.";
}  // namespace

eng::Ref<uiMsgSongNotLoaded> uiMsgSongNotLoaded::activate() {
  // Any box still up is destroyed before the base activate runs, so Instance is not left on the
  // old one.
  if (Instance) eng::destroy(&Instance->gameObject());
  return uiPanel::activate();
}

void uiMsgSongNotLoaded::init(bool _packMissing) {
  txtWhy = getText("txtWhy");
  // Both reasons share the ending, whose leading space keeps the sentences apart.
  if (txtWhy) txtWhy->text = std::string(_packMissing ? kPackMissing : kDamaged) + kNothingSpent;
  popIn();
}

void uiMsgSongNotLoaded::btnClose() {
  gui::click();
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiMsgSongNotLoaded> reg("uiMsgSongNotLoaded", [](eng::Class<uiMsgSongNotLoaded>& c) {
  c.base<uiWidget>();
  c.handler("btnClose", &uiMsgSongNotLoaded::btnClose);
});
}  // namespace
