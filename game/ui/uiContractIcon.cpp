#include "ui/uiContractIcon.h"

#include "catalogues/RentContract.h"

namespace {
// By member role; an unknown role keeps the plain icon of plays.
constexpr const char* kRoleIcons[5] = {"Sprites/Icons/plays", "Sprites/Icons/mic", "Sprites/Icons/guitar",
                                       "Sprites/Icons/bass", "Sprites/Icons/drums"};
}  // namespace

std::string uiContractIcon::ofMember(const RentContract& c, int role) {
  if (c.Type == 1) return "Sprites/Icons/time";
  return kRoleIcons[role >= 1 && role <= 4 ? role : 0];
}

std::string uiContractIcon::ofInstrument(const RentContract& c, int type) {
  return ofMember(c, type >= 1 && type <= 3 ? type + 1 : 0);
}
