/*
 * Shows the stage picture and, for backdrop 0 only, the four band members and the animated hands.
 * Awake publishes the component through Game::sceneBgs, which the static setBackdrop forwards to.
 * setBg then changes the picture, takes each member's sprite from the player's line-up and
 * switches the extras on or off.
 */
#include "stage/uiSceneBg.h"

#include "core/Game.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/Widgets.h"

namespace {

constexpr const char* kHandsTemplate = "Animations/handsAnimation1";

eng::Ref<eng::SpriteRenderer> childRenderer(eng::Object& o, const char* name) {
  auto child = o.find(name);
  return child ? child->getComponent<eng::SpriteRenderer>() : eng::Ref<eng::SpriteRenderer>{};
}

using gui::setActive;
}  // namespace

void sceneBg::setBackdrop(int id) {
  // Does nothing until a background has registered itself in Awake.
  if (Game::sceneBgs) Game::sceneBgs->setBg(id);
}

void uiSceneBg::Awake() {
  Game::sceneBgs = self<uiSceneBg>();
  RendererBg = gameObject().getComponent<eng::SpriteRenderer>();
  RendererBassist = childRenderer(gameObject(), "bassist");
  RendererGuitarrist = childRenderer(gameObject(), "guitarrist");
  RendererSinger = childRenderer(gameObject(), "singer");
  RendererDrummer = childRenderer(gameObject(), "drummer");
  // The members stay hidden until setBg(0) has given them sprites.
  showMembers(false);
}

void uiSceneBg::setBg(int _id) {
  // An id with no picture leaves the current picture up rather than reading past the list.
  if (RendererBg && _id >= 0 && _id < static_cast<int>(BgsSpriteList.size())) RendererBg->sprite = BgsSpriteList[_id];

  // Any other id hides the band and the hands, even one that has no picture and so left the old
  // one up.
  if (_id != 0) {
    if (HandsAnimation) HandsAnimation->setActive(false);
    showMembers(false);
    return;
  }

  // Created on the first need as a child of this object, then only switched on and off. If the
  // template fails to load, the next setBg(0) tries again.
  if (!HandsAnimation) {
    if (auto t = eng::Resources::load(kHandsTemplate)) HandsAnimation = eng::Resources::instantiate(*t, &gameObject());
  }
  if (HandsAnimation) HandsAnimation->setActive(true);

  // Line-up slots: 0 singer, 1 guitarist, 2 bassist, 3 drummer.
  if (RendererSinger) RendererSinger->sprite = memberSprite(0);
  // The line-up is read afresh on each setBg(0), so calling it again after a change of members
  // updates the stage.
  if (RendererGuitarrist) RendererGuitarrist->sprite = memberSprite(1);
  if (RendererBassist) RendererBassist->sprite = memberSprite(2);
  if (RendererDrummer) RendererDrummer->sprite = memberSprite(3);
  showMembers(true);
}

void uiSceneBg::showMembers(bool on) {
  setActive(RendererBassist, on);
  setActive(RendererGuitarrist, on);
  setActive(RendererSinger, on);
  setActive(RendererDrummer, on);
}

// The picture of the member on stage in `slot`; an empty slot shows the first-rank member of its role,
// whose id is the slot's number.
std::string uiSceneBg::memberSprite(int slot) const {
  int id = slot;
  // A negative entry marks an empty slot. For slot 2, an entry of 9 selects sprite 9, while -1, or
  // having no player yet, keeps id 2.
  if (const PlayerData* p = GameAPI::player(); p && p->CurrentlyOnBand[slot] >= 0) id = p->CurrentlyOnBand[slot];
  // An id beyond the list gives an empty name instead of reading past its end.
  if (id < static_cast<int>(BandMemberSprites.size())) return BandMemberSprites[id];
  return {};
}

namespace {
eng::Class<uiSceneBg> reg("uiSceneBg", [](eng::Class<uiSceneBg>& c) {
  c.field("BgsSpriteList", &uiSceneBg::BgsSpriteList);
  c.field("BandMemberSprites", &uiSceneBg::BandMemberSprites);
  c.field("RendererBg", &uiSceneBg::RendererBg);
  c.field("RendererBassist", &uiSceneBg::RendererBassist);
  c.field("RendererGuitarrist", &uiSceneBg::RendererGuitarrist);
  c.field("RendererSinger", &uiSceneBg::RendererSinger);
  c.field("RendererDrummer", &uiSceneBg::RendererDrummer);
  c.field("HandsAnimation", &uiSceneBg::HandsAnimation);
});
}  // namespace
