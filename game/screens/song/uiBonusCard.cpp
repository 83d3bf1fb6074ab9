/*
 * Runs a frame-counted animation: initalValues sets the content and the count, init lets it start,
 * and Update scales the card each frame until destroy removes it.
 */
#include "screens/song/uiBonusCard.h"

#include <cmath>

#include "engine/scene/Registry.h"
#include "engine/sys/Numbers.h"

namespace {
// Frames a grown card stays before it goes.
constexpr float kHoldFrames = 40;
}  // namespace

void uiBonusCard::initalValues(bool _doIncrease, float _countToDisappear, std::shared_ptr<BonusData> _bd, float _pts) {
  countToDisappear = _countToDisappear;
  curCount = _countToDisappear;
  increase = _doIncrease;
  BonusD = std::move(_bd);
  if (BonusD && Icon) {
    const auto& list = BonusD->BonusIconType == 1 ? EquipmentIconSpriteList : ObjectsIconSpriteList;
    // Other icon types, and ids outside the list, leave the sprite as it was.
    if (BonusD->BonusIconType == 1 || BonusD->BonusIconType == 2) {
      int id = BonusD->BonusIconId;
      if (id >= 0 && static_cast<size_t>(id) < list.size()) Icon->sprite = list[static_cast<size_t>(id)];
    }
  }
  if (txtBonus)
    txtBonus->text = "Bonus +" + eng::num::formatInt(static_cast<long long>(std::nearbyint(_pts))) + " " +
                     (BonusD ? BonusD->DescInGameCard : std::string());
  // Keeps the card invisible until the first active Update sets a scale.
  gameObject().transform.localScale = {0, 0, 0};
}

void uiBonusCard::Update() {
  if (!active) return;
  if (curCount > 0) {
    float a = curCount;
    curCount -= 1;
    // With a count of 4 a shrinking card goes through 1, 0.75, 0.5, 0.25 and a growing one through
    // 0, 0.25, 0.5, 0.75. The count was above zero to get here, so the divisor set with it is too.
    float s = a / countToDisappear;
    if (increase) s = 1 - s;
    gameObject().transform.localScale = {s, s, s};
  } else if (increase && curCount > -kHoldFrames) {
    // The count runs on below zero as the hold timer, from 0 to -40.
    curCount -= 1;
  } else {
    destroy();
  }
}

// The effect is a separate object and has to be destroyed along with the card.
void uiBonusCard::destroy() {
  active = false;
  if (FX) eng::destroy(FX);
  eng::destroy(&gameObject());
}

namespace {
eng::Class<uiBonusCard> reg("uiBonusCard", [](eng::Class<uiBonusCard>& c) {
  c.field("EquipmentIconSpriteList", &uiBonusCard::EquipmentIconSpriteList);
  c.field("ObjectsIconSpriteList", &uiBonusCard::ObjectsIconSpriteList);
  c.field("Icon", &uiBonusCard::Icon);
  c.field("txtBonus", &uiBonusCard::txtBonus);
});
}  // namespace
