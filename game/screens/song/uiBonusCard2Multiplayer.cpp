/*
 * Finds its widgets by child name in init, shows one of two pictures by type, and afterwards only
 * swaps the value. init must come before setPts, as it looks up the text and sets the points back
 * to 0.
 */
#include "screens/song/uiBonusCard2Multiplayer.h"

#include <cmath>

#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Numbers.h"
#include "screens/song/uiBonusCard2.h"
#include "ui/Widgets.h"

namespace {

// Gives an empty reference when either the child or its image component is missing, which is why
// init tests each one before writing to it.
eng::Ref<eng::Image> imageOf(eng::Object& root, const char* child) {
  eng::Ref<eng::Object> o = root.find(child);
  return o ? o->getComponent<eng::Image>() : eng::Ref<eng::Image>{};
}

eng::Ref<eng::Text> textOf(eng::Object& root, const char* child) {
  eng::Ref<eng::Object> o = root.find(child);
  return o ? o->getComponent<eng::Text>() : eng::Ref<eng::Text>{};
}
}  // namespace

void uiBonusCard2Multiplayer::init(int _type, int _index) {
  // The lookup overwrites whatever the registered fields held, so the child names decide which
  // widgets are used.
  Icon = imageOf(gameObject(), "icon");
  Icon2 = imageOf(gameObject(), "icon2");
  // A type other than 1 or 2 leaves both pictures as the template has them, but the text and
  // points are still reset.
  if (_type == 1) {
    if (Icon) Icon->sprite = uiBonusCard2::spriteAt(EquipmentIconSpriteList, _index, "Sprites/Instruments/1_");
    gui::setActive(Icon, true);
    gui::setActive(Icon2, false);
  } else if (_type == 2) {
    if (Icon2) Icon2->sprite = uiBonusCard2::spriteAt(ObjectsIconSpriteList, _index, "Sprites/Charms/");
    gui::setActive(Icon2, true);
    gui::setActive(Icon, false);
  }
  txtBonus = textOf(gameObject(), "txtBonus");
  if (txtBonus) txtBonus->text = "+ 0";
  Points = 0;
}

// Sets the value and does not add to it: 5 followed by 3 leaves 3, unlike addPoints of
// uiBonusCard2. Only the text is rounded.
void uiBonusCard2Multiplayer::setPts(float _pts) {
  Points = _pts;
  if (txtBonus) txtBonus->text = "+" + eng::num::formatInt(static_cast<long long>(std::nearbyint(_pts)));
}

void uiBonusCard2Multiplayer::destroy() { eng::destroy(&gameObject()); }

namespace {
eng::Class<uiBonusCard2Multiplayer> reg("uiBonusCard2Multiplayer", [](eng::Class<uiBonusCard2Multiplayer>& c) {
  c.field("EquipmentIconSpriteList", &uiBonusCard2Multiplayer::EquipmentIconSpriteList);
  c.field("ObjectsIconSpriteList", &uiBonusCard2Multiplayer::ObjectsIconSpriteList);
  c.field("Icon", &uiBonusCard2Multiplayer::Icon);
  c.field("Icon2", &uiBonusCard2Multiplayer::Icon2);
  c.field("txtBonus", &uiBonusCard2Multiplayer::txtBonus);
});
}  // namespace
