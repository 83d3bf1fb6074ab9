/*
 * Holds the table that ties each mirrored part of the profile to its device keys, its fields in a
 * login reply and the functions that read it from and write it to PlayerData. Code that saves,
 * marks or merges a part looks up its row here instead of naming keys itself. textsIn and putTexts
 * use the same row to take a part's texts out of a reply and to put merged ones back in the same
 * places.
 */
#include "services/MirroredParts.h"

#include "engine/sys/Numbers.h"
#include "services/PlayerData.h"

namespace {
using Text = MirroredPart::Text;
using eng::num::formatInt;

// A whole number of the profile read from its text.
template <int PlayerData::*field>
bool takeInt(PlayerData& d, const std::string& text) {
  // The member is a template argument, so each use is a plain function whose address fits the
  // table beside the captureless lambdas. A text that is not a whole number returns false and
  // leaves the field alone.
  auto v = eng::num::parseInt(text);
  if (!v) return false;
  d.*field = *v;
  return true;
}

// Three things must agree in a row. The "api-" keys of the texts are the ones
// LocalAPI::loadAllInfo reads, so a key changed only here would be saved but not loaded. The
// number after each key is the field's distance from the band title in a login reply; together the
// rows use 1 to 14 once each. The last number is how many texts the row fills, and loops over the
// texts stop there.
constexpr std::array<MirroredPart, 11> kParts = {{
    {Mirrored::DateDailyGift,
     "set_date_daily_gift/",
     "okSetDateDailyGift",
     "errSetDateDailyGift",
     "api-unsent-date-last-gift",
     "api-base-date-last-gift",
     {{{"datelastgift", "api-date-last-gift", 9, [](const PlayerData& d) { return d.outputDateLastGift(); },
        [](PlayerData& d, const std::string& t) { return d.parseDateLastGift(t); }}}},
     1},
    {Mirrored::Cash,
     "set_cash/",
     "okSetCash",
     "errSetCash",
     "api-unsent-cash",
     "api-base-cash",
     {{{"cash", "api-ccc", 1, [](const PlayerData& d) { return formatInt(d.Cash); }, &takeInt<&PlayerData::Cash>}}},
     1},
    {Mirrored::Fame,
     "set_fame/",
     "okSetFame",
     "errSetFame",
     "api-unsent-fame",
     "api-base-fame",
     {{{"fame", "api-fff", 2, [](const PlayerData& d) { return formatInt(d.FameLevel); },
        &takeInt<&PlayerData::FameLevel>}}},
     1},
    {Mirrored::TotalPoints,
     "set_total_points/",
     "okSetTotalPoints",
     "errSetTotalPoints",
     "api-unsent-total-points",
     "api-base-total-points",
     {{{"totalpoints", "api-tp", 14, [](const PlayerData& d) { return formatInt(d.TotalPoints); },
        &takeInt<&PlayerData::TotalPoints>}}},
     1},
    {Mirrored::Equipment,
     "set_equipment/",
     "okSetEquipment",
     "errSetEquipment",
     "api-unsent-equipment",
     "api-base-equipment",
     {{{"guitars", "api-guitars", 3, [](const PlayerData& d) { return d.outputGuitars(); },
        [](PlayerData& d, const std::string& t) { return d.parseGuitars(t); }},
       {"basses", "api-basses", 4, [](const PlayerData& d) { return d.outputBasses(); },
        [](PlayerData& d, const std::string& t) { return d.parseBasses(t); }},
       {"drums", "api-drums", 5, [](const PlayerData& d) { return d.outputDrums(); },
        [](PlayerData& d, const std::string& t) { return d.parseDrums(t); }}}},
     3},
    {Mirrored::BandMember,
     "set_band_member/",
     "okSetBandMember",
     "errSetBandMember",
     "api-unsent-band-members",
     "api-base-band-members",
     {{{"bandmembers", "api-band-members", 6, [](const PlayerData& d) { return d.outputBandMembers(); },
        [](PlayerData& d, const std::string& t) { return d.parseBandMembers(t); }}}},
     1},
    {Mirrored::LuckyCharms,
     "set_lucky_charms/",
     "okSetLuckyCharms",
     "errSetLuckyCharms",
     "api-unsent-lucky-charms",
     "api-base-lucky-charms",
     {{{"luckycharms", "api-lucky-charms", 7, [](const PlayerData& d) { return d.outputLuckyCharms(); },
        [](PlayerData& d, const std::string& t) { return d.parseLuckyCharms(t); }}}},
     1},
    {Mirrored::Quests,
     "set_quests/",
     "okSetQuests",
     "errSetQuests",
     "api-unsent-quests",
     "api-base-quests",
     {{{"quests", "api-quests", 8, [](const PlayerData& d) { return d.outputQuests(); },
        [](PlayerData& d, const std::string& t) { return d.parseQuests(t); }}}},
     1},
    {Mirrored::WonBattles,
     "set_won_battles/",
     "okSetWonBattles",
     "errSetWonBattles",
     "api-unsent-won-battles",
     "api-base-won-battles",
     {{{"nbwonbattles", "api-won-battles", 10, [](const PlayerData& d) { return formatInt(d.NbWonBattles); },
        &takeInt<&PlayerData::NbWonBattles>},
       {"nbwinsonmode", "api-nb-won-battles-on-mode", 12,
        [](const PlayerData& d) { return d.outputNbWinBattlesOnMode(); },
        [](PlayerData& d, const std::string& t) { return d.parseNbWinBattlesOnMode(t); }}}},
     2},
    {Mirrored::NbWonTours,
     "set_nb_won_tours/",
     "okSetWonTours",
     "errSetWonTours",
     "api-unsent-nb-won-tours",
     "api-base-nb-won-tours",
     {{{"nbwontour", "api-nb-won-tours", 11, [](const PlayerData& d) { return d.outputNbWonTour(); },
        [](PlayerData& d, const std::string& t) { return d.parseNbWonTour(t); }}}},
     1},
    {Mirrored::Precision,
     "set_precision/",
     "okSetPrecision",
     "errSetPrecision",
     "api-unsent-precision",
     "api-base-precision",
     {{{"precision", "api-precision", 13, [](const PlayerData& d) { return d.outputPrecision(); },
        [](PlayerData& d, const std::string& t) { return d.parsePrecision(t); }}}},
     1},
}};

// Evaluated by the compiler, so a row moved out of place stops the build. A row left out is caught
// too: the array is filled up with zeroed rows, whose id does not match their index.
constexpr bool inOrder() {
  for (size_t i = 0; i < kParts.size(); ++i)
    if (static_cast<size_t>(kParts[i].id) != i) return false;
  return true;
}
static_assert(inOrder(), "a part's row sits at its id");
}  // namespace

// The size is part of the return type, so a new part changes it here, in the declaration and in
// the table.
const std::array<MirroredPart, 11>& mirroredParts() { return kParts; }

// A plain index without a search or range check; it relies on the order asserted above.
const MirroredPart& mirroredPart(Mirrored id) { return kParts[static_cast<size_t>(id)]; }

// The offsets count from `first`: with the band title at field 3, Equipment is read from fields 6,
// 7 and 8.
PartTexts textsIn(const MirroredPart& part, const std::vector<std::string>& account, size_t first) {
  PartTexts texts;
  for (int i = 0; i < part.textCount; ++i) {
    size_t at = first + static_cast<size_t>(part.texts[i].loginField);
    // One field past the end gives up the whole part, so callers get either all its texts or none.
    // With `first` 3 and only 8 fields, the drums at 8 are missing and the guitars and basses are
    // dropped with them.
    if (at >= account.size()) return {};
    texts.push_back(account[at]);
  }
  return texts;
}

// The reverse of textsIn, with the same offsets, so fields of other parts between a part's own
// stay untouched: WonBattles writes at 10 and 12 and leaves the tours at 11.
void putTexts(const MirroredPart& part, const PartTexts& texts, std::vector<std::string>& account, size_t first) {
  for (int i = 0; i < part.textCount && i < static_cast<int>(texts.size()); ++i) {
    size_t at = first + static_cast<size_t>(part.texts[i].loginField);
    // A field the reply does not have is skipped; the list is not made longer.
    if (at < account.size()) account[at] = texts[static_cast<size_t>(i)];
  }
}
