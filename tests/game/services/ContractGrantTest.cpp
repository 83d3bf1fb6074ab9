#include <gtest/gtest.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "services/ContractGrant.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

struct ContractGrant : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    p = &withProfile();
  }
};

// The contract held before a grant, by what is left of it.
struct Held {
  const char* name;
  int type;  // 0 none, 1 dated, 2 plays
  int plays;
  double minutes;
};

// A grant keeps the held contract only when more than the new one is left of it, a dated one counted in
// duels of five minutes: ten plays (the special pack, paid for) and one play (the offers' gift).
TEST_F(ContractGrant, TheHeldContractStaysWhenMoreIsLeftOfItThanTheNewOneGives) {
  const Held held[] = {
      {"none", 0, 0, 0},          {"one play", 2, 1, 0},         {"ten plays", 2, 10, 0},
      {"twenty plays", 2, 20, 0}, {"a week", 1, 0, 7 * 24 * 60}, {"an hour", 1, 0, 60},
      {"half an hour", 1, 0, 30}, {"three minutes", 1, 0, 3},    {"a day that ran out", 1, 0, -24 * 60}};
  struct Case {
    int kind;
    bool kept[9];  // by the rows of held
  } cases[] = {{2, {false, false, false, true, true, true, false, false, false}},
               {5, {false, false, true, true, true, true, true, false, false}}};
  auto member = GameBandMembers::getMember(5);
  auto guitar = GameEquipment::getEquipment(1, 4);
  for (const auto& c : cases)
    for (size_t i = 0; i < std::size(held); ++i) {
      const Held& h = held[i];
      SCOPED_TRACE(std::string(h.name) + ", kind " + std::to_string(c.kind));
      RentContract before;
      if (h.type == 2) before.setContractNumberTimes(h.plays);
      if (h.type == 1) before.setContractDate(eng::UtcClock::now().wholeSeconds().addMinutes(h.minutes));
      RentContract fresh;
      fresh.applyKind(c.kind);
      member->CurContract = {};
      static_cast<RentContract&>(member->CurContract) = before;
      guitar->CurContract = {};
      static_cast<RentContract&>(guitar->CurContract) = before;
      grant::member(*p, *member, c.kind);
      grant::equipment(*p, *guitar, c.kind);
      const RentContract& want = c.kept[i] ? before : fresh;
      for (const RentContract* got :
           {static_cast<RentContract*>(&member->CurContract), static_cast<RentContract*>(&guitar->CurContract)}) {
        EXPECT_EQ(got->Type, want.Type);
        EXPECT_EQ(got->TimesLeft, want.TimesLeft);
        if (want.Type == 1) {
          EXPECT_EQ(got->ExpireDate, want.ExpireDate);
        }
      }
      EXPECT_TRUE(p->hasBandMember(5));
      EXPECT_TRUE(p->hasEquipment(1, 4));
    }
  // What was kept is what is stored.
  member->setContractNumberTimes(20);
  grant::member(*p, *member, 2);
  GameBandMembers::init();
  GameAPI::create()->playOffline();
  EXPECT_EQ(GameBandMembers::getMember(5)->CurContract.TimesLeft, 20);
}

// What is left of a contract, in plays: a dated one holds a duel for every five whole minutes left.
TEST_F(ContractGrant, WhatIsLeftIsCountedInPlays) {
  struct Case {
    int type, plays;
    double minutes;
    int left;
  } cases[] = {{0, 0, 0, 0}, {2, 7, 0, 7},   {2, 0, 0, 0},         {1, 0, 4.9, 0},
               {1, 0, 5, 1}, {1, 0, 59, 11}, {1, 0, 24 * 60, 288}, {1, 0, -10, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.plays) + " " + std::to_string(c.minutes));
    RentContract r;
    if (c.type == 2) r.setContractNumberTimes(c.plays);
    if (c.type == 1) r.setContractDate(eng::UtcClock::now().addMinutes(c.minutes));
    EXPECT_EQ(r.playsLeft(), c.left);
  }
  struct Kind {
    int kind, plays;
  } kinds[] = {{0, 5}, {1, 288}, {2, 10}, {3, 20}, {4, 7 * 288}, {5, 1}, {6, 0}, {-1, 0}};
  for (const auto& k : kinds) EXPECT_EQ(RentContract::playsOfKind(k.kind), k.plays) << k.kind;
}

}  // namespace
