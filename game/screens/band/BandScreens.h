#pragma once
#include <array>
#include <memory>
#include <string>

#include "catalogues/RentContract.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

struct QuestData;

// What the equipment and band members screens and their cards share: the contract offers, the contract and
// upgrade lines of a card, the boxes a screen keeps.
namespace band {

// Levels run from 1 to this; there is no upgrade past it.
constexpr int kMaxLevel = 5;

// The contract offers of a card by contract kind (0 five plays, 1 one day, 2 ten plays, 3 twenty plays,
// 4 seven days): the button under the offers panel.
constexpr const char* kOfferButtons[5] = {"btn5x", "btnDay", "btn10x", "btn20x", "btnWeek"};

// A contract for nothing is no offer: the catalogue leaves some prices at 0.
constexpr bool offered(int price) { return price > 0; }

eng::Ref<eng::Text> textOf(const eng::Ref<eng::Object>& o);
// The player's cash as a plain number.
void showCash(const eng::Ref<eng::Text>& label);

// Finds the price label ("txtMoney") of each offer button under the panel, writes the prices and shows only
// the offers with a price.
void fillOffers(const eng::Ref<eng::Object>& panel, const std::array<int, 5>& prices,
                std::array<eng::Ref<eng::Text>, 5>& labels);
// The contract's time left, and beside it `sprite` (see uiContractIcon).
void showTimeLeft(const eng::Ref<eng::Text>& label, const eng::Ref<eng::Image>& icon, const RentContract& c,
                  const std::string& sprite);
// The upgrade button says what the next level is; at the top level it says so and takes no taps.
void showUpgrade(const eng::Ref<eng::Object>& button, int level);

// The box kept in the field, or a new one when the field holds none (a box destroyed counts as none).
template <class Box>
eng::Ref<Box> reuse(eng::Ref<Box>& field) {
  if (!field) field = Box::activate();
  return field;
}
void drop(const eng::Ref<uiWidget>& box);
void hideBox(const eng::Ref<uiWidget>& box);

// The quest progress box with the quest, kept in the field; false when there is no such box to open.
bool openQuestProgress(eng::Ref<uiWidget>& field, std::shared_ptr<QuestData> quest, int parentId);

// The glow of the stage behind the band and equipment screens.
void presentation(bool on);

}  // namespace band
