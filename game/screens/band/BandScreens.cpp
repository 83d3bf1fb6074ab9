/*
 * Holds the small display and box helpers that the band member and equipment screens share. They
 * work on references handed in by the caller and keep no state of their own; fillOffers and
 * openQuestProgress write what they find or load back into the caller's fields, so that a later
 * call can reuse it. Missing widgets are skipped, so a template may leave some out.
 */
#include "screens/band/BandScreens.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/scene/World.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "gameplay/SceneObjects.h"
#include "services/GameAPI.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"
#include "ui/uiMsgCaller.h"

namespace band {

eng::Ref<eng::Text> textOf(const eng::Ref<eng::Object>& o) {
  return o ? o->getComponent<eng::Text>() : eng::Ref<eng::Text>();
}

void showCash(const eng::Ref<eng::Text>& label) {
  if (PlayerData* p = GameAPI::player()) gui::setText(label, eng::num::formatInt(p->Cash));
}

void fillOffers(const eng::Ref<eng::Object>& panel, const std::array<int, 5>& prices,
                std::array<eng::Ref<eng::Text>, 5>& labels) {
  if (!panel) return;
  // The kind indexes the button names, the prices and the labels alike, so all three must keep one
  // order: kind 1 is btnDay, prices[1] and labels[1].
  for (int kind = 0; kind < 5; ++kind) {
    auto button = panel->find(kOfferButtons[kind]);
    if (!button) continue;
    // Searched for just while the caller's label is empty; a caller that passes a temporary array
    // has to copy the labels back to gain from this.
    if (!labels[kind]) labels[kind] = textOf(button->find("txtMoney"));
    gui::setText(labels[kind], eng::num::formatInt(prices[kind]));
    button->setActive(offered(prices[kind]));
  }
}

void showTimeLeft(const eng::Ref<eng::Text>& label, const eng::Ref<eng::Image>& icon, const RentContract& c,
                  const std::string& sprite) {
  gui::setText(label, c.getDescriptionTimeLeft());
  if (icon) icon->sprite = sprite;
}

void showUpgrade(const eng::Ref<eng::Object>& button, int level) {
  if (!button) return;
  // Level 4 gives "UPGRADE TO LV 5" on a live white button; level 5 equals kMaxLevel and gives
  // "MAX LEVEL" on a grey one that takes no taps.
  bool more = level < kMaxLevel;
  gui::setText(textOf(button), more ? "UPGRADE TO LV " + eng::num::formatInt(level + 1) : "MAX LEVEL");
  if (auto b = button->getComponent<eng::Button>()) b->interactable = more;
  if (auto img = button->getComponent<eng::Image>())
    img->color = more ? eng::Color{1, 1, 1, 1} : eng::Color{0.55f, 0.55f, 0.6f, 1};
}

void drop(const eng::Ref<uiWidget>& box) {
  // Destroys the whole game object the box sits on, not just the component.
  if (box) eng::destroy(&box->gameObject());
}

void hideBox(const eng::Ref<uiWidget>& box) {
  if (box) box->gameObject().setActive(false);
}

// The quest progress box, loaded unless the field still holds one; without its template nothing opens.
bool openQuestProgress(eng::Ref<uiWidget>& field, std::shared_ptr<QuestData> quest, int parentId) {
  if (!field) field = GameGUI::load("uiQuestProgress");
  // The cast yields null both for an empty field and for a widget of another type, so one test
  // covers the two.
  auto* box = dynamic_cast<uiQuestProgressBox*>(field.get());
  if (!box) {
    eng::Log::write("no screen uiQuestProgress");
    return false;
  }
  box->init(std::move(quest), parentId);
  return true;
}

void presentation(bool on) {
  if (!Game::sceneObjects) return;
  if (on)
    Game::sceneObjects->showPresentationFx();
  else
    Game::sceneObjects->hidePresentationFx();
}

}  // namespace band
