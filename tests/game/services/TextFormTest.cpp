/*
 * Checks the text lines in which PlayerData stores its parts: what the output calls write, whether
 * the parse calls read those lines back, and how the readers treat empty, short and malformed
 * input. Tests start from the fixture's fresh profile. fill() puts recognisable values in it and
 * in the equipment and member catalogues, snapshot() turns that state into one string to compare,
 * and readers() finds a parse call by name. Item levels and contracts live in the catalogue rows,
 * not in the profile, so a reset or a comparison has to cover both.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <iostream>
#include <locale>
#include <map>
#include <sstream>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "services/PlayerData.h"
#include "tests/game/catalogues/CatalogueFixture.h"

namespace {

// Every reader by the name of its form.
const std::map<std::string, std::function<bool(PlayerData&, const std::string&)>>& readers() {
  // Built once, on the first call. The malformed-line test looks readers up with at(), which
  // throws std::out_of_range for a missing key, so the form named in a case must match a key here
  // exactly.
  static const std::map<std::string, std::function<bool(PlayerData&, const std::string&)>> table = {
      {"Guitars", [](PlayerData& p, const std::string& l) { return p.parseGuitars(l); }},
      {"Basses", [](PlayerData& p, const std::string& l) { return p.parseBasses(l); }},
      {"Drums", [](PlayerData& p, const std::string& l) { return p.parseDrums(l); }},
      {"BandMembers", [](PlayerData& p, const std::string& l) { return p.parseBandMembers(l); }},
      {"LuckyCharms", [](PlayerData& p, const std::string& l) { return p.parseLuckyCharms(l); }},
      {"Precision", [](PlayerData& p, const std::string& l) { return p.parsePrecision(l); }},
      {"DateLastGift", [](PlayerData& p, const std::string& l) { return p.parseDateLastGift(l); }},
      {"DateSpecialOffer", [](PlayerData& p, const std::string& l) { return p.parseDateSpecialOffer(l); }},
      {"NbWonTour", [](PlayerData& p, const std::string& l) { return p.parseNbWonTour(l); }},
      {"NbWinBattlesOnMode", [](PlayerData& p, const std::string& l) { return p.parseNbWinBattlesOnMode(l); }},
      {"ConsecutiveBattleResults",
       [](PlayerData& p, const std::string& l) { return p.parseConsecutiveBattleResults(l); }},
      {"Quests", [](PlayerData& p, const std::string& l) { return p.parseQuests(l); }},
      {"LastBattlesIds", [](PlayerData& p, const std::string& l) { return p.parseLastBattlesIds(l); }},
      {"LastPlayersIds", [](PlayerData& p, const std::string& l) { return p.parseLastPlayersIds(l); }},
      {"NotesFairRookie", [](PlayerData& p, const std::string& l) { return p.parseNotesFairRookie(l); }},
      {"NotesPerfectLegend", [](PlayerData& p, const std::string& l) { return p.parseNotesPerfectLegend(l); }},
  };
  return table;
}

struct TextForms : rdtest::CatalogueTest {
  PlayerData* p = nullptr;
  void SetUp() override {
    CatalogueTest::SetUp();
    p = &withProfile();
  }

  // Everything a reader can touch: the profile's stored parts and the rows' levels and contracts.
  std::string snapshot() const {
    // The item lines already carry ownership, level and contract, so the rows need no separate
    // dump of those. What the lines leave out is added after them.
    std::string s;
    for (const std::string& part :
         {p->outputGuitars(), p->outputBasses(), p->outputDrums(), p->outputBandMembers(), p->outputLuckyCharms(),
          p->outputPrecision(), p->outputDateLastGift(), p->outputDateSpecialOffer(), p->outputNbWonTour(),
          p->outputNbWinBattlesOnMode(), p->outputConsecutiveBattleResults(), p->outputQuests(),
          p->outputLastBattlesIds(), p->outputLastPlayersIds(), p->outputNotesFairRookie(),
          p->outputNotesPerfectLegend()})
      s += part + "\n";
    // The slots are added because the member line does not give them: a fresh profile writes
    // members 0 to 3 as plain 1 although they hold the four slots.
    for (int i = 0; i < 4; ++i) s += std::to_string(p->CurrentlyOnBand[i]) + ",";
    // An item has no field for its bonus, so the bonus ids are read from the rows, here for
    // equipment kind 1 and for the members.
    for (int id = 0; id < 16; ++id)
      s += std::to_string(GameEquipment::getEquipment(1, id)->Bonus->BonusId) + "," +
           std::to_string(GameBandMembers::getMember(id)->Bonus->BonusId) + ",";
    return s;
  }

  // A profile with something in every part.
  void fill() {
    GameEquipment::setEquipmentLevel(1, 0, 2);
    GameEquipment::getEquipment(1, 0)->CurContract.setContractNumberTimes(3);
    p->HasGuitars[4] = 1;
    GameEquipment::setEquipmentLevel(1, 4, 5);
    GameEquipment::getEquipment(1, 4)->CurContract.setContractDate(eng::DateTime::fromCivil(2026, 12, 31, 23, 59, 0));
    p->HasBasses[15] = 1;
    // The argument picks a contract and is not a number of plays: 3 gives this row 20 plays, as
    // the read-back test checks. setContractNumberTimes(3), in contrast, sets 3 plays.
    GameEquipment::getEquipment(2, 15)->addContract(3);
    GameEquipment::getEquipment(3, 8)->addContract(4);
    p->HasDrums[8] = 1;
    // A 2 means on stage and a 1 just owned. The slot set below has to agree with it: reading a 2
    // puts the member in its role's slot, which for member 5 is slot 1, so any other slot would
    // make the state differ after the read-back.
    p->HasBandMember[5] = 2;
    p->HasBandMember[1] = 1;
    p->CurrentlyOnBand[1] = 5;
    GameBandMembers::setMemberLevel(5, 4);
    GameBandMembers::getMember(5)->addContract(2);
    GameBandMembers::getMember(12)->CurContract.setContractDate(eng::DateTime::fromCivil(2027, 2, 28, 1, 2, 3));
    p->HasLuckyCharm[0] = 2;
    p->HasLuckyCharm[29] = 7;
    p->HitPrecision_Easy = 72.5f;
    // Has more digits than a line keeps: it is written as 68.12346, with seven significant digits.
    p->TapPrecision_Easy = 68.123456f;
    p->NbBattlesEasy = 12;
    p->TapPrecision_Extreme = 0.001f;
    p->TapPrecision_PERFECT = 44;
    p->LastDateDailyGift = eng::DateTime::fromCivil(2026, 3, 4);
    p->LastSpecialOffer = eng::DateTime::fromCivil(2018, 10, 5, 7, 8, 9);
    p->NbWonTour = {1, 0, 2, 0};
    p->NbWinBattlesOnMode = {5, 4, 3, 2};
    p->ConsecutiveVictorys = 3;
    // The two quests differ on purpose: this one gets a wanted score and is ready to collect, the
    // next has neither, so a reader that carried values over from one quest to the next would be
    // noticed.
    auto q = std::make_shared<QuestData>(12, "Get a score of at least 14400 points.", 150, -1, -1, -1, 10, 1, -1, -1,
                                         -1, -1);
    q->setWantedScore(14400);
    q->ReadyToCollect = true;
    p->CurQuests.push_back(q);
    p->CurQuests.push_back(
        std::make_shared<QuestData>(2, "Win a tournament with 8 players.", 500, 1, 8, -1, -1, -1, 0, -1, -1, -1));
    p->LastBattleIds = {"b1", "b2"};
    p->LastPlayerIds = {"77"};
    p->Pts_FairNotes_Rookie = {1, 2, 3};
    p->Pts_PerfectNotes_Legend = {100, 0};
  }
};

TEST_F(TextForms, FreshProfileLines) {
  // An equipment item is owned, level and contract kind. A fresh profile owns row 0; the other 15
  // rows are not owned but still stand at level 1, because a level of 0 would be refused on
  // reading.
  std::string guitars = "1,1,0";
  for (int i = 0; i < 15; ++i) guitars += "|0,1,0";
  EXPECT_EQ(p->outputGuitars(), guitars);
  // Member items separate their fields with ? instead of a comma. Four items of five characters,
  // each with its bar, make the 24 characters compared.
  EXPECT_EQ(p->outputBandMembers().substr(0, 24), "1?1?0|1?1?0|1?1?0|1?1?0|");
  EXPECT_EQ(p->outputPrecision(), "75|75|0|70|70|0|70|70|0|60|60|0|0|0|0|0");
  EXPECT_EQ(p->outputDateLastGift(), "2018|9|24|0|0|0");
  EXPECT_EQ(p->outputNbWonTour(), "0|0|0|0");
  EXPECT_EQ(p->outputConsecutiveBattleResults(), "0|0");
  EXPECT_EQ(p->outputQuests(), "");
  EXPECT_EQ(p->outputLastBattlesIds(), "");
  EXPECT_EQ(p->outputNotesGoodPro(), "");
  // Seven id:level pairs and a single closing id: three pairs for the equipped items, then members
  // 0 to 3 from the stage slots, each at level 1, then -1.
  EXPECT_EQ(p->getSerializedItems(), "0:1:0:1:0:1:0:1:1:1:2:1:3:1:-1");
  // An empty slot still writes a pair, -1 with level 1, so the pairs after it keep their
  // positions.
  p->CurrentlyEquiped[0] = -1;
  EXPECT_EQ(p->getSerializedItems().substr(0, 5), "-1:1:");
}

TEST_F(TextForms, ItemShapesFollowTheContractKind) {
  // The third field tells how many fields follow. Kind 2 adds the plays left, so level 2 with 3
  // plays gives 1,2,2,3. Kind 1 adds six date fields. Setting a date on the same row replaces the
  // plays, and the kind goes from 2 to 1.
  GameEquipment::setEquipmentLevel(1, 0, 2);
  GameEquipment::getEquipment(1, 0)->CurContract.setContractNumberTimes(3);
  EXPECT_EQ(p->outputGuitars().substr(0, 14), "1,2,2,3|0,1,0|");
  GameEquipment::getEquipment(1, 0)->CurContract.setContractDate(eng::DateTime::fromCivil(2018, 12, 31, 23, 59, 0));
  EXPECT_EQ(p->outputGuitars().substr(0, 26), "1,2,1,2018,12,31,23,59,0|0");
  p->HasBandMember[0] = 2;
  GameBandMembers::setMemberLevel(0, 5);
  GameBandMembers::getMember(0)->CurContract.setContractNumberTimes(2);
  EXPECT_EQ(p->outputBandMembers().substr(0, 8), "2?5?2?2|");
}

TEST_F(TextForms, EveryFormReadsBackWhole) {
  fill();
  std::string before = snapshot();
  // The texts are taken here, before the reset below, while the lambdas use the profile as it is
  // when they run. Built after the reset, the list would hold fresh lines and prove nothing.
  std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> lines = {
      {p->outputGuitars(), [&](const std::string& l) { return p->parseGuitars(l); }},
      {p->outputBasses(), [&](const std::string& l) { return p->parseBasses(l); }},
      {p->outputDrums(), [&](const std::string& l) { return p->parseDrums(l); }},
      {p->outputBandMembers(), [&](const std::string& l) { return p->parseBandMembers(l); }},
      {p->outputLuckyCharms(), [&](const std::string& l) { return p->parseLuckyCharms(l); }},
      {p->outputPrecision(), [&](const std::string& l) { return p->parsePrecision(l); }},
      {p->outputDateLastGift(), [&](const std::string& l) { return p->parseDateLastGift(l); }},
      {p->outputDateSpecialOffer(), [&](const std::string& l) { return p->parseDateSpecialOffer(l); }},
      {p->outputNbWonTour(), [&](const std::string& l) { return p->parseNbWonTour(l); }},
      {p->outputNbWinBattlesOnMode(), [&](const std::string& l) { return p->parseNbWinBattlesOnMode(l); }},
      {p->outputConsecutiveBattleResults(), [&](const std::string& l) { return p->parseConsecutiveBattleResults(l); }},
      {p->outputQuests(), [&](const std::string& l) { return p->parseQuests(l); }},
      {p->outputLastBattlesIds(), [&](const std::string& l) { return p->parseLastBattlesIds(l); }},
      {p->outputLastPlayersIds(), [&](const std::string& l) { return p->parseLastPlayersIds(l); }},
      {p->outputNotesFairRookie(), [&](const std::string& l) { return p->parseNotesFairRookie(l); }},
      {p->outputNotesPerfectLegend(), [&](const std::string& l) { return p->parseNotesPerfectLegend(l); }},
  };
  // Hit mean, tap mean and battle count for four levels, then four single values, of which the 44
  // set by fill() is the first. 0.001 has to stay in plain notation.
  EXPECT_EQ(p->outputPrecision(), "72.5|68.12346|12|70|70|0|70|70|0|60|0.001|0|44|0|0|0");
  EXPECT_EQ(p->outputDateSpecialOffer(), "2018|10|5|7|8|9");
  // A second run's fresh profile and catalogues read every line back.
  GameEquipment::init();
  GameBandMembers::init();
  p->init();
  // Guards the test itself: if the three resets left the filled values in place, the comparison
  // after parsing would pass without a reader having done anything.
  EXPECT_NE(snapshot(), before);
  for (auto& [line, parse] : lines) EXPECT_TRUE(parse(line)) << line;
  // The stored means are seven-digit texts, so they come back at that precision.
  p->TapPrecision_Easy = 68.123456f;
  EXPECT_EQ(snapshot(), before);
  // Checked on the objects too, since snapshot() compares output with output and would miss a
  // field that is neither written nor read.
  EXPECT_EQ(p->CurQuests[0]->Score, 14400);
  EXPECT_TRUE(p->CurQuests[0]->ReadyToCollect);
  EXPECT_EQ(GameEquipment::getEquipment(2, 15)->CurContract.TimesLeft, 20);
  EXPECT_EQ(GameBandMembers::getMember(12)->CurContract.ExpireDate, eng::DateTime::fromCivil(2027, 2, 28, 1, 2, 3));
}

// A number format with a decimal comma, as many machines have.
struct CommaDecimal : std::numpunct<char> {
  // Grouping is inherited and stays off, so the decimal sign is the one change: 72.5 prints as
  // 72,5.
  char do_decimal_point() const override { return ','; }
};

TEST_F(TextForms, NumbersIgnoreTheMachineLocale) {
  // The locale takes ownership of the facet, so the new needs no delete. A locale combined this
  // way has no name, and installing it need not change the C locale, which is why setlocale is
  // called separately.
  std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  // A null argument asks without changing anything. The answer is copied because a later setlocale
  // call may overwrite the buffer it points to.
  std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale returns null and changes nothing when a locale is not installed, so a second one is
  // tried. With neither, the test goes on with the C++ locale alone.
  bool cComma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  // A stream takes the global locale when it is constructed, so the probe has to be made after the
  // change.
  std::ostringstream probe;
  probe << 72.5;
  EXPECT_EQ(probe.str(), "72,5") << "the comma format is in force";
  p->HitPrecision_Hard = 72.5f;
  std::string line = p->outputPrecision();
  EXPECT_EQ(line.substr(0, 22), "75|75|0|70|70|0|72.5|7");
  // Overwritten so that the 72.5 expected below can come from nowhere but the line. 72.5 is exact
  // in binary, so plain equality holds.
  p->HitPrecision_Hard = 1;
  EXPECT_TRUE(p->parsePrecision(line));
  EXPECT_EQ(p->HitPrecision_Hard, 72.5f);
  EXPECT_FALSE(p->parsePrecision("75|75|0|70|70|0|72,5|70|0|60|60|0|0|0|0|0"));
  // The checks above are EXPECTs, which do not leave the test on failure, so these restores are
  // still reached and later tests do not inherit the comma.
  std::setlocale(LC_NUMERIC, savedC.c_str());
  std::locale::global(saved);
  if (!cComma) std::cout << "(no comma C locale installed; the C++ global locale was changed alone)\n";
}

TEST_F(TextForms, DatesAreWrittenAsTheirCalendarFields) {
  // Across leap days, month ends and years, every written date names the same fields the clock gives.
  eng::DateTime d = eng::DateTime::fromCivil(2015, 12, 30, 22, 59, 58);
  // A step is 133261 seconds, or 1 day 13:01:01, so the time fields move along with the date. 2000
  // steps cover about 8.4 years, from the end of 2015 into 2024.
  for (int i = 0; i < 2000; ++i, d = d.addSeconds(37 * 3600 + 61)) {
    p->LastSpecialOffer = d;
    std::string want = std::to_string(d.year()) + "|" + std::to_string(d.month()) + "|" + std::to_string(d.day()) +
                       "|" + std::to_string(d.hour()) + "|" + std::to_string(d.minute()) + "|" +
                       std::to_string(d.second());
    ASSERT_EQ(p->outputDateSpecialOffer(), want) << d.toIso();
  }
  // Steps longer than a day can jump over a given date, so the last second of a leap day is
  // checked by itself.
  p->LastSpecialOffer = eng::DateTime::fromCivil(2024, 2, 29, 23, 59, 59);
  EXPECT_EQ(p->outputDateSpecialOffer(), "2024|2|29|23|59|59");
}

TEST_F(TextForms, ReaderQuirksOfWellFormedLines) {
  // A line from a smaller catalogue is padded.
  EXPECT_TRUE(p->parseGuitars("1,3,1,2018,12,31,23,59,0"));
  // The single item fills row 0 and the other 15 entries become 0, so the list still has one entry
  // for each row.
  EXPECT_EQ(p->HasGuitars.size(), 16u);
  EXPECT_EQ(p->HasGuitars[0], 1);
  EXPECT_EQ(std::count(p->HasGuitars.begin(), p->HasGuitars.end(), 0), 15);
  EXPECT_EQ(GameEquipment::getEquipment(1, 0)->Level, 3);
  EXPECT_EQ(GameEquipment::getEquipment(1, 0)->CurContract.Type, 1);
  EXPECT_EQ(GameEquipment::getEquipment(1, 0)->CurContract.ExpireDate,
            eng::DateTime::fromCivil(2018, 12, 31, 23, 59, 0));
  std::string ten = "1,1,0";
  for (int i = 0; i < 9; ++i) ten += "|1,1,0";
  EXPECT_TRUE(p->parseBasses(ten));
  EXPECT_EQ(p->HasBasses.size(), 16u);
  EXPECT_EQ(std::count(p->HasBasses.begin(), p->HasBasses.end(), 1), 10);

  // Member 1 goes on stage in its role's slot; the other slots keep their member.
  EXPECT_TRUE(p->parseBandMembers("0?1?0|2?2?2?4"));
  EXPECT_EQ(p->HasBandMember[0], 0);
  EXPECT_EQ(p->HasBandMember[1], 2);
  EXPECT_EQ(p->HasBandMember.size(), 16u);
  // Slot 0 keeps member 0 although the line gives that member a 0: a stage slot changes when a 2
  // is read for its role, not when ownership does.
  EXPECT_EQ(p->CurrentlyOnBand, (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(GameBandMembers::getMember(1)->Level, 2);
  EXPECT_EQ(GameBandMembers::getMember(1)->CurContract.TimesLeft, 4);
  EXPECT_TRUE(p->parseBandMembers("1?1?0|1?1?0|1?1?0|1?1?0|1?1?0|2?1?0"));
  // Members 1 and 5 share slot 1, so the 2 for member 5 replaces member 1 there. The 1s for
  // members 0 to 4 move nobody.
  EXPECT_EQ(p->CurrentlyOnBand, (std::array<int, 4>{0, 5, 2, 3}));

  // An empty item stops the reading: nothing after it is read, and the list still gets one entry per row.
  EXPECT_TRUE(p->parseLuckyCharms("3|4||9"));
  std::vector<int> charms(30, 0);
  charms[0] = 3;
  charms[1] = 4;
  EXPECT_EQ(p->HasLuckyCharm, charms);
  EXPECT_TRUE(p->parseGuitars("1,2,0||1,1,0"));
  EXPECT_EQ(p->HasGuitars.size(), 16u);
  // The owned item in third place comes after the empty one, so it is dropped and row 2 is padded
  // with 0.
  EXPECT_EQ(p->HasGuitars[2], 0);
  // A kind-0 item leaves the row's contract as it was.
  GameEquipment::getEquipment(3, 0)->addContract(0);
  EXPECT_TRUE(p->parseDrums("1,1,0"));
  // addContract(0) gave the row a play contract, kind 2. A line can set a contract but its 0 does
  // not take one away, so a clean read needs the catalogue reset first.
  EXPECT_EQ(GameEquipment::getEquipment(3, 0)->CurContract.Type, 2);

  // A quest of 13 fields has no score, notes or precision.
  EXPECT_TRUE(p->parseQuests("1,Win 3 duels.,300,3,0,-1,-1,0,5,0,0,0,0"));
  // 12 fields are refused and 13 accepted. The description is the second field and cannot hold
  // commas, since each one would shift the later fields. The ninth, 5 here, becomes InitialQtyX.
  ASSERT_EQ(p->CurQuests.size(), 1u);
  EXPECT_EQ(p->CurQuests[0]->Type, 1);
  EXPECT_EQ(p->CurQuests[0]->Description, "Win 3 duels.");
  EXPECT_EQ(p->CurQuests[0]->InitialQtyX, 5);
  EXPECT_EQ(p->CurQuests[0]->Score + p->CurQuests[0]->NbPerfectNotes + p->CurQuests[0]->Precision, 0);
  EXPECT_FALSE(p->CurQuests[0]->ReadyToCollect);

  EXPECT_TRUE(p->parseDateSpecialOffer("2018|10|5|7|8|9"));
  EXPECT_TRUE(p->parseDateSpecialOffer("2019|1|1|0|0"));  // five items: unchanged
  EXPECT_EQ(p->LastSpecialOffer, eng::DateTime::fromCivil(2018, 10, 5, 7, 8, 9));
  // For parts of fixed size a wrong number of items is not an error: the reader returns true and
  // stores nothing. Three numbers for four counters leave the fresh zeros, and three of the
  // sixteen precision values below leave the hit mean at 75.
  EXPECT_TRUE(p->parseNbWonTour("1|2|3"));
  EXPECT_EQ(p->NbWonTour, (std::array<int, 4>{}));
  EXPECT_TRUE(p->parseConsecutiveBattleResults("4"));
  EXPECT_EQ(p->ConsecutiveVictorys, 0);
  EXPECT_TRUE(p->parsePrecision("1|2|3"));
  EXPECT_EQ(p->HitPrecision_Easy, 75);
  EXPECT_TRUE(p->parseLastBattlesIds("x|y|z||w"));
  EXPECT_EQ(p->LastBattleIds, (std::vector<std::string>{"x", "y", "z"}));
  std::string many;
  for (int i = 0; i < 12; ++i) many += (i ? "|" : "") + std::to_string(i);
  EXPECT_TRUE(p->parseNotesGreatPro(many));
  EXPECT_EQ(p->Pts_GreatNotes_Pro.size(), 12u) << "no limit applies when reading";
}

TEST_F(TextForms, EmptyLinesChangeNothing) {
  // Filled first, because on a fresh profile a reader that cleared its part could go unnoticed.
  fill();
  std::string before = snapshot();
  for (const auto& [name, read] : readers()) EXPECT_TRUE(read(*p, "")) << name;
  EXPECT_EQ(snapshot(), before);
}

// One line to be refused: what labels the failure, and form has to be a key of readers().
struct Malformed {
  const char* what;
  const char* form;
  std::string line;
};

TEST_F(TextForms, MalformedLinesAreRefusedAndChangeNothing) {
  fill();
  // Sixteen items are appended to the first, so the line holds 17, one more than there are rows.
  // The charm line does the same with 31 items for 30 rows.
  std::string fifteen = "0,1,0";
  for (int i = 0; i < 16; ++i) fifteen += "|0,1,0";
  std::string charms31 = "0";
  for (int i = 0; i < 30; ++i) charms31 += "|0";
  // Several lines open with a good item, so a reader has to check the whole line before it stores
  // anything. Limits are probed from just outside, such as levels 0 and 6, hour 24, and 12 or 17
  // quest fields. The inf case is there because the C number functions accept it as a float.
  const Malformed cases[] = {
      {"level 6", "Guitars", "1,6,0|1,1,0"},
      {"level 0", "Basses", "1,1,0|1,0,0"},
      {"a field not a number", "Drums", "1,1,0|x,1,0"},
      {"a number with trailing text", "Guitars", "1,1,2,5a"},
      {"too few fields for any item", "Guitars", "1,1"},
      {"a play contract without its count", "Guitars", "1,2,2"},
      {"a dated contract cut short", "Guitars", "1,2,1,2018,12,31"},
      {"a date that does not exist", "Basses", "1,2,1,2018,2,30,0,0,0"},
      {"an hour of 24", "Drums", "1,2,1,2018,2,3,24,0,0"},
      {"more items than rows", "Guitars", fifteen},
      {"a member level of 9", "BandMembers", "1?9?0"},
      {"two singers on stage", "BandMembers", "2?1?0|1?1?0|1?1?0|1?1?0|2?1?0"},
      {"a member field not a number", "BandMembers", "1?1?0|1?one?0"},
      {"commas in a member line", "BandMembers", "1,1,0"},
      {"more charms than rows", "LuckyCharms", charms31},
      {"a charm count not a number", "LuckyCharms", "1|2|x"},
      {"a mean not a number", "Precision", "75|7x|0|70|70|0|70|70|0|60|60|0|0|0|0|0"},
      {"a comma decimal", "Precision", "72,5|75|0|70|70|0|70|70|0|60|60|0|0|0|0|0"},
      {"a count with a fraction", "Precision", "75|75|0.5|70|70|0|70|70|0|60|60|0|0|0|0|0"},
      {"an infinite mean", "Precision", "inf|75|0|70|70|0|70|70|0|60|60|0|0|0|0|0"},
      {"the 31st of April", "DateLastGift", "2026|4|31|0|0|0"},
      {"month 13", "DateSpecialOffer", "2026|13|1|0|0|0"},
      {"a date field not a number", "DateLastGift", "2026|4|x|0|0|0"},
      {"a counter not a number", "NbWonTour", "1|2|3|four"},
      {"a run not a number", "ConsecutiveBattleResults", "1|-"},
      {"a quest of 12 fields", "Quests", "1,Win 3 duels.,300,3,0,-1,-1,0,5,0,0,0"},
      {"a quest of 17 fields", "Quests", "1,Win,3,duels.,300,3,0,-1,-1,0,5,0,0,0,0,0,0"},
      {"a quest field not a number", "Quests", "1,Win 3 duels.,lots,3,0,-1,-1,0,5,0,0,0,0"},
      {"a good quest then a bad one", "Quests", "1,Win 3 duels.,300,3,0,-1,-1,0,5,0,0,0,0|2,x,1,1"},
      {"a count not a number", "NotesFairRookie", "1|2|3.5"},
  };
  // Taken once for the whole loop, since no case may change the state; a line that did would make
  // the cases after it fail too.
  const std::string before = snapshot();
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so the count of 1 below means that this refusal was logged exactly
    // once.
    eng::Log::clearCaptured();
    EXPECT_FALSE(readers().at(c.form)(*p, c.line));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(eng::Log::captured().size(), 1u);
  }
}

TEST_F(TextForms, RecentOpponentRings) {
  const char* ids[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
  // Eleven ids go in and ten are kept, so the oldest, a, falls out. The player list below keeps
  // five, g to k. The getters join with commas, while the preferences use the bar of the stored
  // form.
  for (const char* id : ids) p->addToLastBattleIds(id);
  EXPECT_EQ(p->LastBattleIds.size(), 10u);
  EXPECT_EQ(p->getLastBattleIds(), "b,c,d,e,f,g,h,i,j,k");
  EXPECT_EQ(eng::Prefs::getString("api-last-battles-ids"), "b|c|d|e|f|g|h|i|j|k");
  for (const char* id : ids) p->addToLastPlayerIds(id);
  EXPECT_EQ(p->getLastPlayerIds(), "g,h,i,j,k");
  EXPECT_EQ(eng::Prefs::getString("api-last-player-ids"), "g|h|i|j|k");
}

}  // namespace
