/*
 * Fills one band's card on the versus screen. init finds the child widgets, then copies ids, title
 * and fame from either the profile or the opponent into the same local variables, with -1 for an
 * empty slot. From there one path serves both sides: each id is looked up in its catalogue, and
 * the row gives the name and the picture's place in the screen's sprite lists. Levels are the
 * exception, as an opponent brings its own.
 */
#include "screens/career/uiBattleCard.h"

#include <optional>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/scene/Registry.h"
#include "engine/sys/Numbers.h"
#include "gameplay/OpponentAi.h"
#include "screens/career/uiBattle.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/Widgets.h"

namespace {
// Prefixes to which findChildren adds the name of each child, so the closing slash is needed.
// Entry i shows the band member at place i of the ids.
const char* const kMembers[4] = {"uiBandMembersBattleCard/member1/", "uiBandMembersBattleCard/member2/",
                                 "uiBandMembersBattleCard/member3/", "uiBandMembersBattleCard/member4/"};
// The order guitar, bass, drums is shared with the instrument ids, the sprite lists and the
// catalogue kinds in init; change them together.
const char* const kEquipment[3] = {"uiEquipmentBattleCard/guitar/", "uiEquipmentBattleCard/bass/",
                                   "uiEquipmentBattleCard/drums/"};

using gui::setActive;
using gui::setText;
// A picture, or none when the id has no entry.
void setIcon(const eng::Ref<eng::Image>& icon, const std::string& sprite) {
  // The object is switched along with the sprite, so a card filled again does not keep the picture
  // of a slot that is now empty.
  if (!icon) return;
  icon->sprite = sprite;
  icon->gameObject().setActive(!sprite.empty());
}

// A path that is not found gives an empty Ref instead of being followed.
eng::Ref<eng::Text> text(eng::Object& root, const std::string& path) {
  auto o = root.find(path);
  return o ? o->getComponent<eng::Text>() : eng::Ref<eng::Text>();
}
eng::Ref<eng::Image> image(eng::Object& root, const std::string& path) {
  auto o = root.find(path);
  return o ? o->getComponent<eng::Image>() : eng::Ref<eng::Image>();
}
}  // namespace

void uiBattleCard::findChildren() {
  eng::Object& o = gameObject();
  txtBandTitle = text(o, "txtBandTitle");
  txtTotalFame = text(o, "txtTotalFame");
  for (size_t i = 0; i < 4; ++i) {
    std::string m = kMembers[i];
    memberIcons[i] = image(o, m + "icon");
    txtMemberName[i] = text(o, m + "txtMemberName");
    txtMemberLvl[i] = text(o, m + "txtMemberLvl");
  }
  for (size_t i = 0; i < 3; ++i) {
    std::string e = kEquipment[i];
    equipIcons[i] = image(o, e + "icon");
    txtEquipmentName[i] = text(o, e + "txtEquipmentName");
    txtEquipmentLvl[i] = text(o, e + "txtEquipmentLvl");
  }
  IconLuckyCharm = image(o, "uiLuckyCharmBattleCard/icon");
  IconLuckyCharmBg = image(o, "uiLuckyCharmBattleCard/bg");
  txtLuckyCharmName = text(o, "uiLuckyCharmBattleCard/txtLuckyCharmName");
  txtLuckyCharmNone = o.find("uiLuckyCharmBattleCard/txtLuckyCharmNone");
}

void uiBattleCard::init(bool _isPlayer, std::shared_ptr<GameOpponentInfo> _opponent, eng::Ref<uiWidget> _uiBattle) {
  UiBattle = _uiBattle;
  findChildren();
  std::string title;
  // These defaults stay when there is no profile or no opponent: the card then shows no title,
  // fame 0 and empty slots.
  int fame = 0, charm = -1;
  std::array<int, 4> members{-1, -1, -1, -1};
  std::array<int, 3> instruments{-1, -1, -1};
  // The opponent's levels are its own, 0 for one not known; the player's are those of the catalogue rows.
  std::optional<std::array<int, 4>> memberLevels;
  std::optional<std::array<int, 3>> instrumentLevels;
  if (_isPlayer) {
    if (const PlayerData* p = GameAPI::player()) {
      title = GameAPI::NameDecode(p->BandTitle);
      fame = p->FameLevel;
      members = p->CurrentlyOnBand;
      instruments = p->CurrentlyEquiped;
      charm = p->LuckyCharmId;
    }
  } else if (_opponent) {
    title = GameAPI::NameDecode(_opponent->BandTitle);
    fame = _opponent->FameLevel;
    members = _opponent->CurrentlyOnBand;
    instruments = _opponent->CurrentlyEquiped;
    charm = _opponent->CurrentLuckyCharmId;
    // Setting the optionals is what marks the levels as the opponent's own; for the player they
    // stay unset.
    memberLevels = _opponent->MemberLevels;
    instrumentLevels = _opponent->EquipmentLevels;
  }
  setText(txtBandTitle, title);
  setText(txtTotalFame, eng::num::formatInt(fame));

  static const std::vector<std::string> kNone;
  // The sprite lists belong to uiBattle. With another widget, or none, the names and levels are
  // still shown, but without pictures.
  auto* screen = dynamic_cast<uiBattle*>(UiBattle.get());
  const auto& memberSprites = screen ? screen->BandMembersIconSpriteList : kNone;
  for (size_t i = 0; i < 4; ++i) {
    // An empty slot is not looked up; an unknown id finds no row. Either shows an empty slot.
    auto m = members[i] >= 0 ? GameBandMembers::getMember(members[i]) : nullptr;
    setIcon(memberIcons[i], m ? uiBattle::spriteAt(memberSprites, m->Id) : "");
    setText(txtMemberName[i], m ? m->Name : "");
    // A level of 0 from an opponent is kept and shows no text, even if the catalogue row says 3.
    // The row's level is used just for the player.
    int level = !m ? 0 : memberLevels ? (*memberLevels)[i] : m->Level;
    setText(txtMemberLvl[i], level > 0 ? "Level " + eng::num::formatInt(level) : "");
  }
  const std::vector<std::string>* equipSprites[3] = {screen ? &screen->GuitarIconSpriteList : &kNone,
                                                     screen ? &screen->BassIconSpriteList : &kNone,
                                                     screen ? &screen->DrumIconSpriteList : &kNone};
  for (size_t i = 0; i < 3; ++i) {
    // The catalogue counts instrument kinds from 1: guitar 1, bass 2, drums 3, hence i + 1.
    auto e = instruments[i] >= 0 ? GameEquipment::getEquipment(static_cast<int>(i) + 1, instruments[i]) : nullptr;
    setIcon(equipIcons[i], e ? uiBattle::spriteAt(*equipSprites[i], e->Id) : "");
    setText(txtEquipmentName[i], e ? e->Name : "");
    int level = !e ? 0 : instrumentLevels ? (*instrumentLevels)[i] : e->Level;
    setText(txtEquipmentLvl[i], level > 0 ? "Level: " + eng::num::formatInt(level) : "");
  }
  auto c = charm >= 0 ? GameLuckyCharms::getLuckyCharm(charm) : nullptr;
  setIcon(IconLuckyCharm, c && screen ? uiBattle::spriteAt(screen->LuckyCharmsIconSpriteList, c->Id) : "");
  // Background and name appear with a charm and the "none" label without one, so the two texts are
  // never switched on together.
  setActive(IconLuckyCharmBg, c != nullptr);
  setText(txtLuckyCharmName, c ? c->Name : "");
  setActive(txtLuckyCharmName, c != nullptr);
  setActive(txtLuckyCharmNone, c == nullptr);
}

namespace {
// Nothing is bound by name here, as findChildren looks up the widgets by path.
eng::Class<uiBattleCard> reg("uiBattleCard", [](eng::Class<uiBattleCard>&) {});
}  // namespace
