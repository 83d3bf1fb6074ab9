/*
 * Sets the card up for one bonus in init and then gathers its points in addPoints, which refreshes
 * the shown number each time. The choice of picture goes through spriteAt, which is static and
 * needs no card.
 */
#include "screens/song/uiBonusCard2.h"

#include <cmath>

#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Numbers.h"
#include "ui/Widgets.h"

// With three sprites, id 3 and the prefix "Sprites/Charms/" give "Sprites/Charms/3". An empty
// entry inside the list falls back in the same way.
std::string uiBonusCard2::spriteAt(const std::vector<std::string>& list, int id, const std::string& fallbackPrefix) {
  if (id >= 0 && static_cast<size_t>(id) < list.size() && !list[static_cast<size_t>(id)].empty())
    return list[static_cast<size_t>(id)];
  return fallbackPrefix + std::to_string(id);
}

void uiBonusCard2::init(std::shared_ptr<BonusData> _bd) {
  BonusD = std::move(_bd);
  // Without a bonus the pictures, texts and points all stay untouched.
  if (!BonusD) return;
  if (BonusD->BonusIconType == 1) {
    // All four pictures go off first, so only the one matching the instrument type comes back. A
    // type outside 1 to 3 leaves the card without a picture.
    for (auto* i : {&IconGuitar, &IconBass, &IconDrum, &Icon2}) gui::setActive(*i, false);
    struct Kind {
      eng::Ref<eng::Image>* icon;
      const std::vector<std::string>* list;
      const char* prefix;
    } kinds[] = {{&IconGuitar, &GuitarsIconSpriteList, "Sprites/Instruments/1_"},
                 {&IconBass, &BassesIconSpriteList, "Sprites/Instruments/2_"},
                 {&IconDrum, &DrumsIconSpriteList, "Sprites/Instruments/3_"}};
    int t = BonusD->BonusIconEquipType;
    if (t >= 1 && t <= 3) {
      // Instrument types count from 1 and the table from 0, so type 2 takes the bass entry.
      const Kind& k = kinds[t - 1];
      if (*k.icon) {
        (*k.icon)->sprite = spriteAt(*k.list, BonusD->BonusIconId, k.prefix);
        gui::setActive(*k.icon, true);
      }
    }
  } else if (BonusD->BonusIconType == 2) {
    if (Icon2) {
      Icon2->sprite = spriteAt(ObjectsIconSpriteList, BonusD->BonusIconId, "Sprites/Charms/");
      gui::setActive(Icon2, true);
    }
    for (auto* i : {&IconGuitar, &IconBass, &IconDrum}) gui::setActive(*i, false);
  }
  if (txtBonus) txtBonus->text = "+ 0";
  Points = 0;
  if (txtDescription) txtDescription->text = BonusD->Description;
}

// Points keeps its fraction and only the text is rounded. Adding 0.4 three times shows +0, +1, +1
// while Points reaches 1.2; rounding each share first would leave it at 0.
void uiBonusCard2::addPoints(float _pts) {
  Points += _pts;
  if (txtBonus) txtBonus->text = "+" + eng::num::formatInt(static_cast<long long>(std::nearbyint(Points)));
}

void uiBonusCard2::destroy() { eng::destroy(&gameObject()); }

namespace {
// Templates supply the sprite lists and widgets through these names. init does not look up any
// child, so a widget not supplied here stays empty and is skipped.
eng::Class<uiBonusCard2> reg("uiBonusCard2", [](eng::Class<uiBonusCard2>& c) {
  c.field("GuitarsIconSpriteList", &uiBonusCard2::GuitarsIconSpriteList);
  c.field("BassesIconSpriteList", &uiBonusCard2::BassesIconSpriteList);
  c.field("DrumsIconSpriteList", &uiBonusCard2::DrumsIconSpriteList);
  c.field("ObjectsIconSpriteList", &uiBonusCard2::ObjectsIconSpriteList);
  c.field("IconGuitar", &uiBonusCard2::IconGuitar);
  c.field("IconBass", &uiBonusCard2::IconBass);
  c.field("IconDrum", &uiBonusCard2::IconDrum);
  c.field("Icon2", &uiBonusCard2::Icon2);
  c.field("txtBonus", &uiBonusCard2::txtBonus);
  c.field("txtDescription", &uiBonusCard2::txtDescription);
});
}  // namespace
