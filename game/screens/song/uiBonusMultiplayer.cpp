/*
 * Passes each value to the card at its position and sums the cards' latest values on request.
 */
#include "screens/song/uiBonusMultiplayer.h"

#include "engine/scene/Registry.h"

void uiBonusMultiplayer::setBonusPts(int _index, float _pts) {
  if (_index < 0 || static_cast<size_t>(_index) >= UIBonusCards.size()) return;
  // An empty entry keeps its place in the list, so the cards after it still answer to their own
  // positions.
  if (const auto& c = UIBonusCards[static_cast<size_t>(_index)]) c->setPts(_pts);
}

float uiBonusMultiplayer::getTotalBonusPts() const {
  float sum = 0;
  for (const auto& c : UIBonusCards)
    if (c) sum += c->Points;
  return sum;
}

namespace {
eng::Class<uiBonusMultiplayer> reg("uiBonusMultiplayer", [](eng::Class<uiBonusMultiplayer>& c) {
  c.field("UIBonusCards", &uiBonusMultiplayer::UIBonusCards);
  c.field("txtBonus", &uiBonusMultiplayer::txtBonus);
});
}  // namespace
