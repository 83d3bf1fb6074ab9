#include "services/MirroredParts.h"

#include "engine/sys/Numbers.h"
#include "services/PlayerData.h"

namespace {
using Text = MirroredPart::Text;
using eng::num::formatInt;

constexpr std::array<MirroredPart, 11> kParts = {{
    {Mirrored::DateDailyGift,
     "set_date_daily_gift/",
     "okSetDateDailyGift",
     "errSetDateDailyGift",
     "api-unsent-date-last-gift",
     {{{"datelastgift", "api-date-last-gift", 9, [](const PlayerData& d) { return d.outputDateLastGift(); }}}},
     1},
    {Mirrored::Cash,
     "set_cash/",
     "okSetCash",
     "errSetCash",
     "api-unsent-cash",
     {{{"cash", "api-ccc", 1, [](const PlayerData& d) { return formatInt(d.Cash); }}}},
     1},
    {Mirrored::Fame,
     "set_fame/",
     "okSetFame",
     "errSetFame",
     "api-unsent-fame",
     {{{"fame", "api-fff", 2, [](const PlayerData& d) { return formatInt(d.FameLevel); }}}},
     1},
    {Mirrored::TotalPoints,
     "set_total_points/",
     "okSetTotalPoints",
     "errSetTotalPoints",
     "api-unsent-total-points",
     {{{"totalpoints", "api-tp", 14, [](const PlayerData& d) { return formatInt(d.TotalPoints); }}}},
     1},
    {Mirrored::Equipment,
     "set_equipment/",
     "okSetEquipment",
     "errSetEquipment",
     "api-unsent-equipment",
     {{{"guitars", "api-guitars", 3, [](const PlayerData& d) { return d.outputGuitars(); }},
       {"basses", "api-basses", 4, [](const PlayerData& d) { return d.outputBasses(); }},
       {"drums", "api-drums", 5, [](const PlayerData& d) { return d.outputDrums(); }}}},
     3},
    {Mirrored::BandMember,
     "set_band_member/",
     "okSetBandMember",
     "errSetBandMember",
     "api-unsent-band-members",
     {{{"bandmembers", "api-band-members", 6, [](const PlayerData& d) { return d.outputBandMembers(); }}}},
     1},
    {Mirrored::LuckyCharms,
     "set_lucky_charms/",
     "okSetLuckyCharms",
     "errSetLuckyCharms",
     "api-unsent-lucky-charms",
     {{{"luckycharms", "api-lucky-charms", 7, [](const PlayerData& d) { return d.outputLuckyCharms(); }}}},
     1},
    {Mirrored::Quests,
     "set_quests/",
     "okSetQuests",
     "errSetQuests",
     "api-unsent-quests",
     {{{"quests", "api-quests", 8, [](const PlayerData& d) { return d.outputQuests(); }}}},
     1},
    {Mirrored::WonBattles,
     "set_won_battles/",
     "okSetWonBattles",
     "errSetWonBattles",
     "api-unsent-won-battles",
     {{{"nbwonbattles", "api-won-battles", 10, [](const PlayerData& d) { return formatInt(d.NbWonBattles); }},
       {"nbwinsonmode", "api-nb-won-battles-on-mode", 12,
        [](const PlayerData& d) { return d.outputNbWinBattlesOnMode(); }}}},
     2},
    {Mirrored::NbWonTours,
     "set_nb_won_tours/",
     "okSetWonTours",
     "errSetWonTours",
     "api-unsent-nb-won-tours",
     {{{"nbwontour", "api-nb-won-tours", 11, [](const PlayerData& d) { return d.outputNbWonTour(); }}}},
     1},
    {Mirrored::Precision,
     "set_precision/",
     "okSetPrecision",
     "errSetPrecision",
     "api-unsent-precision",
     {{{"precision", "api-precision", 13, [](const PlayerData& d) { return d.outputPrecision(); }}}},
     1},
}};

constexpr bool inOrder() {
  for (size_t i = 0; i < kParts.size(); ++i)
    if (static_cast<size_t>(kParts[i].id) != i) return false;
  return true;
}
static_assert(inOrder(), "a part's row sits at its id");
}  // namespace

const std::array<MirroredPart, 11>& mirroredParts() { return kParts; }

const MirroredPart& mirroredPart(Mirrored id) { return kParts[static_cast<size_t>(id)]; }
