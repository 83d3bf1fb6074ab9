#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sys/Prefs.h"
#include "services/GameAPI.h"
#include "services/LocalAPI.h"
#include "services/MirroredParts.h"
#include "services/PartMerge.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

// A part this device changed while the service was away, and the same part as another install of the band
// changed it meanwhile: the account's texts when the device made its mark (base), the account's texts now
// (theirs), the device's (mine), and what the two changes give together.
struct Row {
  Mirrored part;
  PartTexts base, theirs, mine, together;
};

const std::string kQ1 = "1,Win 3 duels.,300,3,0,-1,-1,0,5,0,0,0,0,0,0,0";
const std::string kQ1Ready = "1,Win 3 duels.,300,3,0,-1,-1,0,5,0,0,0,1,0,0,0";
const std::string kQ2 = "2,Win a tournament.,500,1,4,-1,-1,-1,0,-1,-1,-1,0,0,0,0";
const std::string kQ3 = "9,Rent a guitar.,100,-1,-1,-1,-1,-1,-1,-1,1,-1,0,0,0,0";
const std::string kQ4 = "7,Hire a new drummer.,50,-1,-1,-1,-1,-1,-1,4,-1,-1,0,0,0,0";

const Row kRows[] = {
    // The later gift date, so that neither install gives the day's gift again.
    {Mirrored::DateDailyGift, {"2026|3|1|0|0|0"}, {"2026|3|4|0|0|0"}, {"2026|3|5|0|0|0"}, {"2026|3|5|0|0|0"}},
    // 176 less Flying sneakers and the bass's rent on the other install, less Devil's tie here.
    {Mirrored::Cash, {"176"}, {"66"}, {"116"}, {"6"}},
    {Mirrored::Fame, {"100"}, {"130"}, {"120"}, {"150"}},
    {Mirrored::TotalPoints, {"5000"}, {"5400"}, {"5900"}, {"6300"}},
    // Guitar 1 rented there and guitar 0 upgraded here; a bass rented there; drums played on both, where the
    // device's item stands.
    {Mirrored::Equipment,
     {"1,1,0|0,1,0|0,1,0", "1,1,0|0,1,0", "1,1,2,4"},
     {"1,1,0|1,1,2,5|0,1,0", "1,1,0|1,1,1,2026,3,6,10,0,0", "1,1,2,3"},
     {"1,2,0|0,1,0|0,1,0", "1,1,0|0,1,0", "1,1,2,2"},
     {"1,2,0|1,1,2,5|0,1,0", "1,1,0|1,1,1,2026,3,6,10,0,0", "1,1,2,2"}},
    // Both installs hired a guitarist and put it on stage (5 there, 9 here): the device's plays, the other's is
    // hired off stage.
    {Mirrored::BandMember,
     {"2?1?2?5|2?1?2?5|2?1?2?5|2?1?2?5|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0"},
     {"2?1?2?5|1?1?2?5|2?1?2?5|2?1?2?5|0?1?0|2?1?2?5|0?1?0|0?1?0|0?1?0|0?1?0"},
     {"2?1?2?5|1?1?2?5|2?1?2?5|2?1?2?5|0?1?0|0?1?0|0?1?0|0?1?0|0?1?0|2?1?2?10"},
     {"2?1?2?5|1?1?2?5|2?1?2?5|2?1?2?5|0?1?0|1?1?2?5|0?1?0|0?1?0|0?1?0|2?1?2?10"}},
    // A charm bought on each install; the last of another worn on both stays at none.
    {Mirrored::LuckyCharms, {"0|1|2|0|0|1"}, {"0|1|2|0|1|0"}, {"0|1|2|1|0|0"}, {"0|1|2|1|1|0"}},
    // There: the tournament quest collected, a rent quest accepted. Here: the duel quest ready to collect, a
    // hire quest accepted.
    {Mirrored::Quests,
     {kQ1 + "|" + kQ2},
     {kQ1 + "|" + kQ3},
     {kQ1Ready + "|" + kQ2 + "|" + kQ4},
     {kQ1Ready + "|" + kQ3 + "|" + kQ4}},
    {Mirrored::WonBattles, {"10", "4|3|2|1"}, {"12", "4|5|2|1"}, {"13", "4|3|3|2"}, {"15", "4|5|3|2"}},
    {Mirrored::NbWonTours, {"1|0|0|0"}, {"2|0|0|0"}, {"1|1|0|0"}, {"2|1|0|0"}},
    // An easy song there (hit 95, tap 85); an easy song (65, 55) and a normal one (60, 50) here: the easy means
    // run over all four easy songs, the normal one is the device's, the grade shares over all five songs.
    {Mirrored::Precision,
     {"80|70|2|70|70|0|70|70|0|60|60|0|40|30|20|10"},
     {"85|75|3|70|70|0|70|70|0|60|60|0|50|30|15|5"},
     {"75|65|3|60|50|1|70|70|0|60|60|0|45|25|20|10"},
     {"80|70|4|60|50|1|70|70|0|60|60|0|50|26|17|7"}},
};

class PartMerge : public rdtest::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    withProfile();
    Game::API->Data->Unid = "band";
  }
  static void store(const MirroredPart& p, const PartTexts& texts) {
    for (int i = 0; i < p.textCount; ++i) eng::Prefs::setString(p.texts[i].localKey, texts[i]);
  }
  // The device held `base` when it marked the part, then saved `mine`; a login then read `theirs`. What the
  // login holds for the part afterwards, and whether it is sent.
  std::pair<PartTexts, bool> login(const Row& r, const PartTexts& theirs, const PartTexts& mine) {
    const MirroredPart& p = mirroredPart(r.part);
    eng::Prefs::deleteKey(p.unsentKey);
    store(p, r.base);
    Game::API->Local->markUnsent(r.part);
    store(p, mine);
    eng::Prefs::flush();
    std::vector<std::string> account(22);
    putTexts(p, theirs, account, 6);
    auto resend = Game::API->Local->mergeUnsent(account, 6, {r.part});
    return {textsIn(p, account, 6), !resend.empty()};
  }
  // The merged texts read as the part's texts do.
  static ::testing::AssertionResult reads(const MirroredPart& p, const PartTexts& texts) {
    PlayerData d = *Game::API->Data;
    for (int i = 0; i < p.textCount; ++i)
      if (!p.texts[i].take(d, texts[i])) return ::testing::AssertionFailure() << texts[i] << " does not read";
    return ::testing::AssertionSuccess();
  }
};

// Every mirrored part: the account unchanged since the base sends the device's texts; changed by the other
// install alone, the account's stand; changed on both, the two changes together are sent; already holding the
// device's texts, nothing is sent.
TEST_F(PartMerge, EachPartPutsBothInstallsChangesTogether) {
  for (const Row& r : kRows) {
    const MirroredPart& p = mirroredPart(r.part);
    ASSERT_EQ(static_cast<int>(r.base.size()), p.textCount) << p.path;
    struct Case {
      const char* name;
      PartTexts theirs, mine, held;
      bool sent;
    } cases[] = {
        {"the account unchanged since the base", r.base, r.mine, r.mine, true},
        {"changed by the other install", r.theirs, r.base, r.theirs, false},
        {"changed by both", r.theirs, r.mine, r.together, r.together != r.theirs},
        {"the account already holding the device's texts", r.mine, r.mine, r.mine, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(p.path) + ", " + c.name);
      auto [held, sent] = login(r, c.theirs, c.mine);
      EXPECT_EQ(held, c.held);
      EXPECT_EQ(sent, c.sent);
      EXPECT_TRUE(reads(p, held));
    }
  }
}

// A mark an older build made has no base: the device's texts are sent, as they were before bases were kept.
// One the device cannot put together with the account's keeps the device's too.
TEST_F(PartMerge, WithoutABaseOrAReadableTextTheDevicesStands) {
  const MirroredPart& cash = mirroredPart(Mirrored::Cash);
  eng::Prefs::setString(cash.unsentKey, "band");
  eng::Prefs::setString(cash.texts[0].localKey, "116");
  std::vector<std::string> account(22);
  account[7] = "66";
  auto resend = Game::API->Local->mergeUnsent(account, 6, {Mirrored::Cash});
  EXPECT_EQ(account[7], "116");
  ASSERT_EQ(resend.size(), 1u);
  EXPECT_EQ(resend[0].account, PartTexts{"66"});

  EXPECT_EQ(mergePart(Mirrored::Cash, PartTexts{"176"}, {"sixty"}, {"116"}), PartTexts{"116"});
  EXPECT_EQ(mergePart(Mirrored::Precision, PartTexts{"1|2"}, {"3|4"}, {"5|6"}), PartTexts{"5|6"});
}

// An empty line of the account (a part it never saved, or no quest left open) holds none: the device's change is
// put onto nothing.
TEST_F(PartMerge, APartTheAccountNeverSavedTakesTheDevicesChange) {
  EXPECT_EQ(mergePart(Mirrored::LuckyCharms, PartTexts{"0|0|0"}, {""}, {"0|1|0"}), PartTexts{"0|1|0"});
  EXPECT_EQ(mergePart(Mirrored::Quests, PartTexts{kQ1}, {""}, {kQ1 + "|" + kQ4}), PartTexts{kQ4});
}

}  // namespace
