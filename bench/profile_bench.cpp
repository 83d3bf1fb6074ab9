// The profile's text forms and the start-up fill of the catalogues.
#include <benchmark/benchmark.h>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameBonus.h"
#include "catalogues/GameCash.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLocations.h"
#include "catalogues/GameLuckyCharms.h"
#include "catalogues/GameTournaments.h"
#include "services/PlayerData.h"

namespace {

// The catalogues are static and shared by the whole process. Both benchmarks come through here,
// one to prepare its profile and the other to time the fill itself.
void fillCatalogues() {
  GameBonus::init();
  GameLocations::init();
  GameEquipment::init();
  GameBandMembers::init();
  GameLuckyCharms::init();
  GameCash::init();
  GameSpecialPacks::init();
  GameTournaments::init();
}

// A profile with every part as full as play makes it: every row held on a contract, seven open quests, both
// opponent rings and every note list full.
PlayerData fullProfile() {
  // Comes before the rest because the loops below walk the catalogue entries and change them in
  // place. Part of the full profile therefore lives in the catalogues and not in the returned
  // object.
  fillCatalogues();
  PlayerData p;
  p.init();
  // A fixed date, so the contract texts do not depend on the day the benchmark is run.
  eng::DateTime end = eng::DateTime::fromCivil(2027, 6, 30, 12, 34, 56);
  for (int type = 1; type <= 3; ++type) {
    for (auto& e : GameEquipment::getAllEquipByType(type)) {
      // Levels cycle from 1 to 5, and the parity of the Id picks the kind of contract, so both
      // kinds are encoded. Id 7 gets level 3 and the end date; Id 8 gets level 4 and 11 times.
      e->setEquipmentLevel(e->Id % 5 + 1);
      if (e->Id % 2)
        e->setContractDate(end);
      else
        e->setContractNumberTimes(e->Id + 3);
    }
  }
  p.HasGuitars.assign(16, 1);
  p.HasBasses.assign(16, 1);
  p.HasDrums.assign(16, 1);
  // Same pattern as the equipment, except that members with an even Id all get 20 times.
  for (auto& m : GameBandMembers::Members) {
    m->setMemberLevel(m->Id % 5 + 1);
    if (m->Id % 2)
      m->setContractDate(end);
    else
      m->setContractNumberTimes(20);
  }
  p.HasBandMember.assign(16, 1);
  // Overwrites the last four of the 16 entries, 12 to 15, with 2, so the list holds two different
  // values.
  for (int role = 0; role < 4; ++role) p.HasBandMember[12 + role] = 2;
  // Counts run from 0 to 6 and start again, so charms 0, 7, 14, 21 and 28 are at zero. The loop
  // writes by index and needs at least 30 entries to be there after init.
  for (int i = 0; i < 30; ++i) p.HasLuckyCharm[i] = i % 7;
  p.HitPrecision_Easy = 81.37512f;
  p.TapPrecision_Normal = 67.25f;
  p.NbBattlesHard = 321;
  // The first argument cycles through 11, 12 and 13, and i itself is passed as well, so no two
  // quests are alike.
  for (int i = 0; i < 7; ++i) {
    auto q = std::make_shared<QuestData>(
        11 + i % 3, "Get a precision of 61% or higher playing the song (Night Drive) as a Rockstar.", 270, -1, -1, -1,
        i, 3, -1, -1, -1, -1);
    // The same 61 as in the quest's text.
    q->setPrecision(61);
    p.CurQuests.push_back(q);
  }
  for (int i = 0; i < 10; ++i) p.LastBattleIds.push_back("battle-" + std::to_string(100000 + i));
  for (int i = 0; i < 5; ++i) p.LastPlayerIds.push_back(std::to_string(5000 + i));
  // Twenty calls, five for each difficulty from 1 to 4. The four numbers rise with s: the last
  // call of each difficulty passes 16, 44, 154 and 304.
  for (int d = 1; d <= 4; ++d)
    for (int s = 0; s < 5; ++s) p.addNotesStats(12 + s, 40 + s, 150 + s, 300 + s, d);
  return p;
}

void BM_EncodeDecodeEveryTextForm(benchmark::State& state) {
  PlayerData p = fullProfile();
  // Each pass parses its lines back into the same profile, so the next pass encodes what this one
  // decoded. The time covers both directions.
  for (auto _ : state) {
    // The order matters: the parsers below pick their line by index, from 0 for the guitars to 29
    // for the last note list. A form added in the middle shifts all the indexes after it.
    std::string lines[] = {p.outputGuitars(),
                           p.outputBasses(),
                           p.outputDrums(),
                           p.outputBandMembers(),
                           p.outputLuckyCharms(),
                           p.outputPrecision(),
                           p.outputDateLastGift(),
                           p.outputDateSpecialOffer(),
                           p.outputNbWonTour(),
                           p.outputNbWinBattlesOnMode(),
                           p.outputConsecutiveBattleResults(),
                           p.outputQuests(),
                           p.outputLastBattlesIds(),
                           p.outputLastPlayersIds(),
                           p.outputNotesFairRookie(),
                           p.outputNotesGoodRookie(),
                           p.outputNotesGreatRookie(),
                           p.outputNotesPerfectRookie(),
                           p.outputNotesFairPro(),
                           p.outputNotesGoodPro(),
                           p.outputNotesGreatPro(),
                           p.outputNotesPerfectPro(),
                           p.outputNotesFairRockstar(),
                           p.outputNotesGoodRockstar(),
                           p.outputNotesGreatRockstar(),
                           p.outputNotesPerfectRockstar(),
                           p.outputNotesFairLegend(),
                           p.outputNotesGoodLegend(),
                           p.outputNotesGreatLegend(),
                           p.outputNotesPerfectLegend()};
    // Joined with & and not &&, so every parser runs even after one has refused its line. With &&
    // a failure would skip the remaining parsers. The operands may be evaluated in any order.
    bool ok =
        p.parseGuitars(lines[0]) & p.parseBasses(lines[1]) & p.parseDrums(lines[2]) & p.parseBandMembers(lines[3]) &
        p.parseLuckyCharms(lines[4]) & p.parsePrecision(lines[5]) & p.parseDateLastGift(lines[6]) &
        p.parseDateSpecialOffer(lines[7]) & p.parseNbWonTour(lines[8]) & p.parseNbWinBattlesOnMode(lines[9]) &
        p.parseConsecutiveBattleResults(lines[10]) & p.parseQuests(lines[11]) & p.parseLastBattlesIds(lines[12]) &
        p.parseLastPlayersIds(lines[13]) & p.parseNotesFairRookie(lines[14]) & p.parseNotesGoodRookie(lines[15]) &
        p.parseNotesGreatRookie(lines[16]) & p.parseNotesPerfectRookie(lines[17]) & p.parseNotesFairPro(lines[18]) &
        p.parseNotesGoodPro(lines[19]) & p.parseNotesGreatPro(lines[20]) & p.parseNotesPerfectPro(lines[21]) &
        p.parseNotesFairRockstar(lines[22]) & p.parseNotesGoodRockstar(lines[23]) &
        p.parseNotesGreatRockstar(lines[24]) & p.parseNotesPerfectRockstar(lines[25]) &
        p.parseNotesFairLegend(lines[26]) & p.parseNotesGoodLegend(lines[27]) & p.parseNotesGreatLegend(lines[28]) &
        p.parseNotesPerfectLegend(lines[29]);
    // Marks the run as failed and ends the loop, so a form that cannot read its own output does
    // not pass as a timing.
    if (!ok) state.SkipWithError("a line of the profile's own was refused");
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_EncodeDecodeEveryTextForm)->Unit(benchmark::kMicrosecond);

void BM_FillTheCatalogues(benchmark::State& state) {
  for (auto _ : state) {
    // From the second pass on, the inits run on catalogues that have been filled before, so the
    // result is mostly the cost of a repeated fill.
    fillCatalogues();
    benchmark::DoNotOptimize(GameTournaments::Tournaments.data());
  }
}
BENCHMARK(BM_FillTheCatalogues)->Unit(benchmark::kMicrosecond);

}  // namespace
