/*
 * Gathers names and bonus descriptions from the catalogues, pairs each list with the labels that
 * show it, and puts every text into the panel templates to see whether the headless backend
 * reports the label as untidy. The lists and the tables of cases are built first; the fits lambda
 * then runs each case on a panel of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameBonus.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameSongs.h"
#include "catalogues/Opponents.h"
#include "engine/backend/headless/Headless.h"
#include "engine/scene/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "gameplay/MusicData.h"
#include "gameplay/OpponentAi.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {

class LabelsFitTest : public rdtest::EngineTest {};

// Every name and bonus the catalogues hold fits the label of the card that shows it (shrinking as far as
// the label may), and so does a band name of 24 of the widest letters. The offers draw their goods at
// random, so each of their cards must hold any bonus of its kind.
TEST_F(LabelsFitTest, EveryCatalogueNameFitsTheCardThatShowsIt) {
  GameBonus::init();
  GameEquipment::init();
  GameBandMembers::init();
  GameLuckyCharms::init();
  GameSongs::init();
  GameLocations::init();
  Opponents::init();
  std::vector<std::string> equipment, members, charms, titles, artists, bands{std::string(24, 'W')};
  std::vector<std::string> equipmentBonuses, memberBonuses, charmBonuses;
  // Every level's bonus: an upgrade shows the next one.
  auto bonuses = [](const auto& row, std::vector<std::string>& to) {
    // Ids without bonus data are passed over.
    for (int id : row->BonusIds)
      if (auto b = GameBonus::getBonusData(id)) to.push_back(b->Description);
  };

  for (const auto* list : {&GameEquipment::Guitars, &GameEquipment::Basses, &GameEquipment::Drums})
    for (const auto& e : *list) {
      equipment.push_back(e->Name);
      bonuses(e, equipmentBonuses);
    }
  for (const auto& m : GameBandMembers::Members) {
    members.push_back(m->Name);
    bonuses(m, memberBonuses);
  }
  for (const auto& c : GameLuckyCharms::LuckCharms) {
    charms.push_back(c->Name);
    // A charm may have no bonus; its name is still tested.
    if (c->Bonus) charmBonuses.push_back(c->Bonus->Description);
  }
  for (const auto& s : GameSongs::Songs) {
    titles.push_back(s->MusicTitle);
    artists.push_back(s->MusicArtist);
  }
  for (const auto& o : Opponents::AllOpponents) bands.push_back(o->OppInfo->BandTitle);
  // bands already holds the made-up name, so it needs a second entry to show that opponents were
  // loaded. Without these checks an empty catalogue would pass with nothing tested.
  ASSERT_FALSE(equipment.empty() || members.empty() || charms.empty() || titles.empty() || bands.size() < 2);
  ASSERT_FALSE(equipmentBonuses.empty() || memberBonuses.empty() || charmBonuses.empty());

  struct Case {
    const char* panel;
    const char* label;
    // Refers to one of the lists above, which must stay in place until the last case has run.
    const std::vector<std::string>& names;
  } cases[] = {
      {"uiEquipmentListCard", "txtName", equipment},   {"uiBandMemberListCard", "txtName", members},
      {"uiLuckyCharmCard", "txtName", charms},         {"uiSongListElement", "txtSongTitle", titles},
      {"uiSongListElement", "txtSongArtist", artists}, {"uiLocSong", "txtSongTitle", titles},
      {"uiLocSong", "txtSongArtist", artists},         {"uiLocSongListElement", "txtSongTitle", titles},
      {"uiPlayerListElement", "txtBandName", bands},   {"uiLuckyCharmCard", "txtDescription", charmBonuses},
  };
  // Three panels with three equipment slots and one charm slot each, plus four member slots, make
  // 16 cases.
  std::vector<Case> offers;
  for (const char* panel : {"uiSpecialPack1", "uiOfferReward", "uiConsolationOffer"}) {
    for (const char* slot : {"equipment/guitar/txtBonus", "equipment/bass/txtBonus", "equipment/drum/txtBonus"})
      offers.push_back({panel, slot, equipmentBonuses});
    offers.push_back({panel, "luckyCharm/txtBonus", charmBonuses});
  }
  for (const char* slot : {"bandMembers/member1/txtBonus", "bandMembers/member2/txtBonus",
                           "bandMembers/member3/txtBonus", "bandMembers/member4/txtBonus"})
    offers.push_back({"uiSpecialPack1", slot, memberBonuses});
  // An ASSERT in here returns from the lambda alone: a missing panel or label fails its own case
  // and the others still run.
  auto fits = [&](const Case& c) {
    Headless::boot();
    auto canvas = Object::create("Canvas GUI");
    canvas->addComponent<Canvas>();
    auto t = Resources::load(std::string("GUI/") + c.panel);
    ASSERT_TRUE(t) << c.panel;
    Ref<Object> panel = Resources::instantiate(*t, canvas.get());
    // A panel that could not be built gives an empty label, so the next check catches both misses.
    Ref<Object> label = panel ? panel->find(c.label) : Ref<Object>();
    ASSERT_TRUE(label) << c.panel << "/" << c.label;
    Ref<Text> text = label->getComponent<Text>();
    ASSERT_TRUE(text) << c.panel << "/" << c.label;
    // Only report lines that contain this path count against the case.
    const std::string path = label->path();
    for (const auto& name : c.names) {
      // The names go through one label in turn, so the panel is built once per case, and a name
      // that does not fit leaves the rest to be tried.
      text->text = name;
      for (const auto& line : Headless::untidyLabels())
        if (line.find(path) != std::string::npos) ADD_FAILURE() << c.panel << " with \"" << name << "\": " << line;
    }
  };
  for (const auto& c : cases) fits(c);
  for (const auto& c : offers) fits(c);
}

}  // namespace
