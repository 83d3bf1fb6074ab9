/*
 * Keeps the player's profile in the preferences store and remembers which parts the account
 * service has not yet taken. Loads parse stored texts into the shared PlayerData, and saves write
 * its texts back. An unsent part carries a mark naming its account and, where known, a base, the
 * account's texts before the device changed them. markUnsent runs before the part's save; markSent
 * or rebase follows the service's answer. At a login mergeUnsent combines base, account and device
 * texts, the profile takes the result, and takeAccount, holdAccount or holdMerged then stores it
 * and settles the marks.
 */
#include "services/LocalAPI.h"

#include <algorithm>
#include <optional>

#include "core/Game.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Prefs.h"
#include "services/GameAPI.h"
#include "services/PartMerge.h"
#include "services/PlayerData.h"
#include "services/wwwRequest.h"

using eng::Prefs;
using eng::num::formatInt;

namespace {
// The note-statistics keys with their writer and reader, in the order they are loaded and saved.
struct NotesKey {
  const char* key;
  std::string (PlayerData::*output)() const;
  bool (PlayerData::*parse)(const std::string&);
};
// Makes the four rows of one difficulty. The first argument is joined to the key and the second to
// the method names: ("pro", Pro) gives "api-notes-stats-fair-pro" with outputNotesFairPro and
// parseNotesFairPro.
#define RD_NOTES_KEYS(diff, Diff)                                                                                 \
  {"api-notes-stats-fair-" diff, &PlayerData::outputNotesFair##Diff, &PlayerData::parseNotesFair##Diff},          \
      {"api-notes-stats-good-" diff, &PlayerData::outputNotesGood##Diff, &PlayerData::parseNotesGood##Diff},      \
      {"api-notes-stats-great-" diff, &PlayerData::outputNotesGreat##Diff, &PlayerData::parseNotesGreat##Diff}, { \
    "api-notes-stats-perfect-" diff, &PlayerData::outputNotesPerfect##Diff, &PlayerData::parseNotesPerfect##Diff  \
  }
// Four difficulties of four rows each. The size has to follow the list: with fewer rows the rest
// would be null, and the loops over the table would still call through them.
const NotesKey kNotesKeys[16] = {RD_NOTES_KEYS("rookie", Rookie), RD_NOTES_KEYS("pro", Pro),
                                 RD_NOTES_KEYS("rockstar", Rockstar), RD_NOTES_KEYS("legend", Legend)};
#undef RD_NOTES_KEYS

// A stored whole number; a text that is not one keeps the current value and says so.
void readInt(const char* key, const char* fallback, int& field) {
  std::string text = Prefs::getString(key, fallback);
  if (auto v = eng::num::parseInt(text)) {
    field = *v;
  } else {
    eng::Log::write(std::string("LocalAPI ") + key + " is not a number; kept");
  }
}

// Does not flush, so that a caller can write several keys and flush them together.
void put(const char* key, const std::string& value) { Prefs::setString(key, value); }
void putInt(const char* key, int value) { Prefs::setString(key, formatInt(value)); }
}  // namespace

// Takes the facade's profile as it is at construction. Without a facade Data is null, and it must
// be set before a load or save, since they use it unchecked.
LocalAPI::LocalAPI() : Data(Game::API ? Game::API->Data : nullptr) {}

void LocalAPI::loadProfile() {
  eng::Log::write("LocalAPI.loadProfile");
  Data->Unid = Prefs::getString("api-unid", "");
  Data->BandTitle = Prefs::getString("api-band-name", "");
  // The three flags are only ever raised here: any stored text other than "1" leaves the profile's
  // value as it was.
  if (Prefs::getString("api-showed-welcome") == "1") Data->ShowedWelcome = 1;
  if (Prefs::getString("api-showed-tutorial") == "1") Data->ShowedTutorial = 1;
  if (Prefs::getString("api-rated-game") == "1") Data->HaveRatedGame = true;
  for (const NotesKey& k : kNotesKeys) (Data.get()->*k.parse)(Prefs::getString(k.key));
  Data->parseConsecutiveBattleResults(Prefs::getString("api-consecutive-battle-results"));
  Data->parseDateSpecialOffer(Prefs::getString("api-date-special-offer"));
}

void LocalAPI::loadAllInfo() {
  eng::Log::write("LocalAPI.loadAllInfo");
  readInt("api-fff", "0", Data->FameLevel);
  // The fallback is a text too and goes through the same parse, so a device with no stored cash
  // starts at 200.
  readInt("api-ccc", "200", Data->Cash);
  readInt("api-tp", "0", Data->TotalPoints);
  readInt("api-won-battles", "0", Data->NbWonBattles);
  Data->parseGuitars(Prefs::getString("api-guitars"));
  Data->parseBasses(Prefs::getString("api-basses"));
  Data->parseDrums(Prefs::getString("api-drums"));
  Data->parseBandMembers(Prefs::getString("api-band-members"));
  Data->parseDateLastGift(Prefs::getString("api-date-last-gift"));
  Data->parseLuckyCharms(Prefs::getString("api-lucky-charms"));
  Data->parseQuests(Prefs::getString("api-quests"));
  Data->parseNbWinBattlesOnMode(Prefs::getString("api-nb-won-battles-on-mode"));
  Data->parseNbWonTour(Prefs::getString("api-nb-won-tours"));
  Data->parsePrecision(Prefs::getString("api-precision"));
  Data->parseLastBattlesIds(Prefs::getString("api-last-battles-ids"));
  Data->parseLastPlayersIds(Prefs::getString("api-last-player-ids"));
  Data->parseConsecutiveBattleResults(Prefs::getString("api-consecutive-battle-results"));
  Data->parseDateSpecialOffer(Prefs::getString("api-date-special-offer"));
}

void LocalAPI::saveProfile() {
  put("api-unid", Data->Unid);
  put("api-band-name", Data->BandTitle);
  putInt("api-showed-welcome", Data->ShowedWelcome);
  putInt("api-showed-tutorial", Data->ShowedTutorial);
  Prefs::flush();
}

void LocalAPI::save() { saveProfile(); }

void LocalAPI::saveDateDailyGift() { savePart(Mirrored::DateDailyGift); }

void LocalAPI::saveDateSpecialOffer() {
  put("api-date-special-offer", Data->outputDateSpecialOffer());
  Prefs::flush();
}

void LocalAPI::saveCash() { savePart(Mirrored::Cash); }
void LocalAPI::saveFame() { savePart(Mirrored::Fame); }
void LocalAPI::saveTotalPoints() { savePart(Mirrored::TotalPoints); }
void LocalAPI::saveWonBattles() { savePart(Mirrored::WonBattles); }
void LocalAPI::saveEquipment() { savePart(Mirrored::Equipment); }
void LocalAPI::saveBandMember() { savePart(Mirrored::BandMember); }
void LocalAPI::saveLuckyCharms() { savePart(Mirrored::LuckyCharms); }
void LocalAPI::saveQuests() { savePart(Mirrored::Quests); }
void LocalAPI::saveNbWonTours() { savePart(Mirrored::NbWonTours); }
void LocalAPI::savePrecision() { savePart(Mirrored::Precision); }

// The mirror's table decides which keys are written: one for Cash, three for Equipment, two for
// WonBattles, whose wins per mode are saved along with the total.
void LocalAPI::savePart(Mirrored part) {
  putPart(mirroredPart(part));
  Prefs::flush();
}

void LocalAPI::putPart(const MirroredPart& p) {
  for (int i = 0; i < p.textCount; ++i) put(p.texts[i].localKey, p.texts[i].read(*Data));
}

void LocalAPI::saveLastBattlesIds() {
  put("api-last-battles-ids", Data->outputLastBattlesIds());
  Prefs::flush();
}

void LocalAPI::saveLastPlayersIds() {
  put("api-last-player-ids", Data->outputLastPlayersIds());
  Prefs::flush();
}

void LocalAPI::saveConsecutiveBattleResults() {
  put("api-consecutive-battle-results", Data->outputConsecutiveBattleResults());
  Prefs::flush();
}

void LocalAPI::saveNotesStats() {
  for (const NotesKey& k : kNotesKeys) put(k.key, (Data.get()->*k.output)());
  Prefs::flush();
}

void LocalAPI::ratedGame() {
  Data->HaveRatedGame = true;
  put("api-rated-game", "1");
  Prefs::flush();
}

// Answers from the profile, not the store, so a stored rating counts only once loadProfile has
// run.
bool LocalAPI::haveRatedGame() const { return Data->HaveRatedGame; }

// ---- marks of the saves the account service has not taken

namespace {
// A save made before there was an account is marked with an empty id, so the key's presence is
// tested apart from its value.
bool markedFor(const MirroredPart& p, const std::string& unid) {
  return Prefs::hasKey(p.unsentKey) && Prefs::getString(p.unsentKey) == unid;
}

// The part's texts as the device keeps them; empty when one was never stored.
std::optional<PartTexts> storedTexts(const MirroredPart& p) {
  PartTexts texts;
  for (int i = 0; i < p.textCount; ++i) {
    // One missing text voids the whole set: a base is only usable with all the texts of its part.
    if (!Prefs::hasKey(p.texts[i].localKey)) return std::nullopt;
    texts.push_back(Prefs::getString(p.texts[i].localKey));
  }
  return texts;
}

// Texts joined by ";", which none of them holds (it separates the fields of a reply).
void putBase(const MirroredPart& p, const PartTexts& texts) {
  std::string joined;
  // Guitars "1|2", basses "3" and drums "4" become "1|2;3;4".
  for (size_t i = 0; i < texts.size(); ++i) joined += (i ? ";" : "") + texts[i];
  put(p.baseKey, joined);
}

std::optional<PartTexts> baseOf(const MirroredPart& p) {
  if (!Prefs::hasKey(p.baseKey)) return std::nullopt;
  PartTexts texts = wwwRequest::split(Prefs::getString(p.baseKey));
  // A base with the wrong number of texts counts as no base, since its texts could not be matched
  // to the part's.
  if (static_cast<int>(texts.size()) != p.textCount) return std::nullopt;
  return texts;
}

void unmark(const MirroredPart& p) {
  Prefs::deleteKey(p.unsentKey);
  Prefs::deleteKey(p.baseKey);
}
}  // namespace

// Has to run before the part's save, while the store still holds the old texts. Only the first
// unsent save takes a base: if cash goes from 200 to 250 and then to 300 unsent, the base stays
// 200.
void LocalAPI::markUnsent(Mirrored part) {
  const MirroredPart& p = mirroredPart(part);
  if (!markedFor(p, Data->Unid)) {
    // The stored texts are the account's until this save writes over them.
    auto base = Data->Unid.empty() ? std::nullopt : storedTexts(p);
    if (base) {
      putBase(p, *base);
    } else {
      // Removes a base left by another account's mark, which would otherwise be merged against as
      // if it were this one's.
      Prefs::deleteKey(p.baseKey);
    }
  }
  put(p.unsentKey, Data->Unid);
}

void LocalAPI::markSent(Mirrored part, const std::string& unid) {
  const MirroredPart& p = mirroredPart(part);
  if (!markedFor(p, unid)) return;
  unmark(p);
  Prefs::flush();
}

// The mark stays and only its base moves: with base 200, when the service takes 250 while 300
// waits, the base becomes 250. Texts that do not match the part's count are ignored.
void LocalAPI::rebase(Mirrored part, const std::string& unid, const PartTexts& texts) {
  const MirroredPart& p = mirroredPart(part);
  if (!markedFor(p, unid) || static_cast<int>(texts.size()) != p.textCount) return;
  putBase(p, texts);
  Prefs::flush();
}

std::vector<Mirrored> LocalAPI::unsent(const std::string& unid) const {
  std::vector<Mirrored> parts;
  for (const MirroredPart& p : mirroredParts())
    if (markedFor(p, unid)) parts.push_back(p.id);
  return parts;
}

// Changes only `account`, not the store or the marks. The profile has to be read from the merged
// fields before the result is handed to holdAccount, takeAccount or holdMerged.
std::vector<LocalAPI::Resend> LocalAPI::mergeUnsent(std::vector<std::string>& account, size_t first,
                                                    const std::vector<Mirrored>& parts) const {
  std::vector<Resend> resend;
  for (Mirrored part : parts) {
    const MirroredPart& p = mirroredPart(part);
    PartTexts theirs = textsIn(p, account, first);
    // The reply is too short to hold this part, so there is nothing to merge against.
    if (theirs.empty()) continue;
    // A text never saved on the device leaves the account's own.
    PartTexts mine = theirs;
    for (int i = 0; i < p.textCount; ++i)
      if (Prefs::hasKey(p.texts[i].localKey)) mine[static_cast<size_t>(i)] = Prefs::getString(p.texts[i].localKey);
    PartTexts merged = mergePart(part, baseOf(p), theirs, mine);
    putTexts(p, merged, account, first);
    // The account's own texts are kept, not the merged ones, because they become the base of the
    // mark until the resend is taken. A merge that ends in the account's texts needs no sending.
    if (merged != theirs) resend.push_back({part, std::move(theirs)});
  }
  return resend;
}

// The texts come from the profile, so it must already hold the merged account. If the account had
// 230 and the merge gave 280, the store gets 280 and the base 230.
void LocalAPI::putHeld(const std::vector<Mirrored>& parts, const std::vector<Resend>& resend) {
  for (Mirrored part : parts) {
    const MirroredPart& p = mirroredPart(part);
    putPart(p);
    // A mark that names another account is left as it is.
    if (!markedFor(p, Data->Unid)) continue;
    auto again = std::find_if(resend.begin(), resend.end(), [&](const Resend& r) { return r.part == part; });
    if (again != resend.end()) {
      putBase(p, again->account);
    } else {
      unmark(p);
    }
  }
}

void LocalAPI::holdAccount(const std::vector<Resend>& resend) {
  std::vector<Mirrored> all;
  for (const MirroredPart& p : mirroredParts()) all.push_back(p.id);
  putHeld(all, resend);
  // Also flushes what putHeld wrote, so it has to come last.
  saveProfile();
}

void LocalAPI::takeAccount(const std::string& left, const std::vector<Resend>& resend) {
  // The profile must already carry the new account's id. Logging in again to the same account
  // skips this, so its marks survive for holdAccount to settle.
  if (left != Data->Unid)
    for (Mirrored part : unsent(left)) unmark(mirroredPart(part));
  holdAccount(resend);
}

void LocalAPI::holdMerged(const std::vector<Mirrored>& marked, const std::vector<Resend>& resend) {
  putHeld(marked, resend);
  Prefs::flush();
}

void LocalAPI::adoptUnsent(const std::string& unid) {
  // Collected before the loop, which rewrites the very marks this search goes by.
  auto orphans = unsent("");
  for (Mirrored part : orphans) {
    put(mirroredPart(part).unsentKey, unid);
    Prefs::deleteKey(mirroredPart(part).baseKey);
  }
  if (!orphans.empty()) Prefs::flush();
}
