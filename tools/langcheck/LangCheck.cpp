/*
 * Compares the rows of the interface-text table with facts fixed in the constants at the top, and
 * reports each mismatch as one line of text. check passes the same output vector through
 * checkShape, checkKeys and checkTexts, which append to it and never stop the run, so one call
 * lists the problems of all three. No state outlives a call: the constants are read-only and the
 * rows are not changed. Because the facts are exact, totals included, an intended change to the
 * table often needs the matching constant changed with it.
 */
#include "tools/langcheck/LangCheck.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

#include "text/LangFile.h"

namespace {

// The order matters: the row at zero-based index i must carry the locale at i % kGroupSize, so
// "en" opens a group and "cn" closes it.
const char* const kLocales[] = {"en", "fr", "pt", "es", "de", "ru", "cn"};
// Must equal the number of entries in kLocales, which is indexed by i % kGroupSize. The row count
// message in checkShape spells the 7 out by itself.
constexpr size_t kGroupSize = 7;

// The key of every group, in table order.
// clang-format off
const char* const kKeys[] = {
    "null", "offline_mode", "welcome", "play_tutorial", "skip_tutorial", "lesson01", "lesson02", "lesson03",
    "lesson04", "lesson05", "lesson06", "lesson07", "lesson08", "tutorial1a", "tutorial1b", "tutorial2a",
    "tutorial2b", "tutorial3a", "tutorial3b", "tutorial4a", "tutorial4b", "tutorial5a", "tutorial5b", "tutorial6a",
    "tutorial6b", "tutorial7a", "tutorial7b", "tutorial8a", "tutorial8b", "build_levels", "drafts", "published",
    "search", "how_to_build", "build_step_1", "build_step_2", "build_step_3", "build_step_4", "build_step_5",
    "build_step_6", "build_step_7", "start_new_game", "link_existing_account", "enter_same_email", "safeguard",
    "choose_usr", "change", "change_usr", "minimum_3_characters", "get_premium_balls", "buy_premium_ball",
    "select_premium_ball", "day_xxx", "week", "week_xxx", "today", "yesterday", "this_week", "last_week",
    "daily_challenge", "weekly_challenge", "top_community_levels", "browse_community_levels", "community_levels",
    "refresh", "filter_fx", "search_by_name", "most_recent", "most_plays", "best_rated", "most_difficult",
    "only_not_beaten", "n/a", "attempt#", "leaderboard", "your_rank", "you", "publish", "level_validated",
    "must_use_all_fx", "publish_level", "level_name", "3_20_characters", "once_hit_publish", "level_published",
    "rate_this_level", "skip", "vote", "tap_star_rating", "i_vote_sss", "please_rate", "thank_you_voting",
    "thank_you", "one_vote_to_reward", "two_votes_to_reward", "already_voted", "cannot_vote_own", "report_level",
    "level_name_offensive", "author_name_offensive", "level_impossible", "daily_play_reward", "daily_vote_reward",
    "next_reward", "next_video", "my_levels", "new", "level_settings", "background", "theme", "choose_background",
    "choose_block_theme", "saving", "add_quimz_fx", "quimzfx_name_0", "quimzfx_name_1", "quimzfx_name_2",
    "quimzfx_name_3", "quimzfx_name_4", "quimzfx_name_5", "quimzfx_name_6", "quimzfx_name_7", "quimzfx_name_8",
    "quimzfx_name_9", "quimzfx_name_10", "quimzfx_name_11", "quimzfx_name_12", "quimzfx_name_13", "quimzfx_name_14",
    "quimzfx_name_15", "quimzfx_desc_0", "quimzfx_desc_1", "quimzfx_desc_2", "quimzfx_desc_3", "quimzfx_desc_4",
    "quimzfx_desc_5", "quimzfx_desc_6", "quimzfx_desc_7", "quimzfx_desc_8", "quimzfx_desc_9", "quimzfx_desc_10",
    "quimzfx_desc_11", "quimzfx_desc_12", "quimzfx_desc_13", "quimzfx_desc_14", "quimzfx_desc_15", "quimzfx_what_0",
    "quimzfx_what_1", "quimzfx_what_2", "quimzfx_what_3", "quimzfx_what_4", "quimzfx_what_5", "quimzfx_what_6",
    "quimzfx_what_7", "quimzfx_what_8", "quimzfx_what_9", "quimzfx_what_10", "quimzfx_what_11", "quimzfx_what_12",
    "quimzfx_what_13", "quimzfx_what_14", "quimzfx_what_15", "remove_quimz_fx", "drag_element_to", "options",
    "music", "soundfx", "", "help_support", "privacy", "tos", "", "quit_without_saving", "changes_lost",
    "drag_to_move_element", "language", "reward", "select_level", "defeat", "defeat_what", "try_again", "victory",
    "controls_side", "select_element_to_add", "monsters", "solid_blocks", "breakable_blocks", "special_blocks",
    "extend_platform_right", "extend_platform_left", "invalid_placement", "at_least_1_monster", "success",
    "select_power_first", "max_3_fx", "fire_ball_first", "place_magnet_first", "place_bomb_first",
    "only_one_gun_of_each_type", "nothing_found", "1_level_found", "levels_found", "author", "plays", "rating",
    "votes", "vrate", "page_x_of_y", "watch_solution", "watch_solution_confirm", "watch_solution_cost",
    "status_online", "status_offline", "email_not_linked", "link_email_why1", "link_email_why2", "link_email",
    "change_account", "enter_email", "email_sent", "enter_code", "invalid_email", "refresh_code", "code_expired",
    "email_not_found", "unable_send_email", "code_6", "invalid_link_code", "load_linked_account", "override_game",
    "override_error", "gems_pack1", "gems_pack2", "gems_pack3", "gems_pack4", "more_ways", "earn_free_gems",
    "gems_more1", "gems_more2", "gems_more3", "gems_more4", "watch_video", "gems_added", "shop_offline",
    "shoperr_E00", "shoperr_E01", "shoperr_E10", "shoperr_E11", "shoperr_E12", "achievements", "ach_title_0",
    "ach_title_1", "ach_title_2", "ach_title_3", "ach_title_4", "ach_title_5", "ach_title_6", "ach_title_7",
    "ach_title_8", "ach_desc_0", "ach_desc_1", "ach_desc_2", "ach_desc_3", "ach_desc_4", "ach_desc_5", "ach_desc_6",
    "ach_desc_7", "ach_desc_8", "ach_unlocked", "ach_offline", "premium_desc_1", "premium_desc_2", "premium_desc_3",
    "premium_desc_4", "premium_desc_5", "premium_desc_6", "premium_desc_7", "premium_desc_8", "network_error",
    "no_connection", "connection_required_register", "network_error_stars", "level_not_loaded",
    "stars_already_awarded", "user_name_exists", "user_name_change_24", "network_system_error", "maintenance",
    "maintenance_what", "maintenance_delay", "maintenance_play", "challenge_offline", "leaderboards_offline",
    "there_is_update", "please_update", "update_now", "claim_reward", "community_approval", "your_level_approved",
    "community_choice", "your_level_selected", "publish_offline", "dart_direction", "no_thanks", "manage_email",
    "level_added_favs", "my_favs", "max_favs", "my_friends", "add_friend", "send_friend_request",
    "awaiting_response", "accept_reject", "accept_friend", "levels_made_by_friends", "levels_made_by_xxx",
    "remove_friend", "max_friends", "right-handed", "left-handed", "play", "buy", "ad_not_loaded", "not_published",
    "practice_levels", "play_previous_challenges", "reset_stars", "top_creators_day_x", "published_day_x",
};
// clang-format on
constexpr size_t kGroups = std::size(kKeys);
// One less than the 329 entries of kKeys, because the key "" heads two groups.
constexpr size_t kDistinctKeys = 328;
// Follows from the lists here: 329 groups of 7 make 2303 rows, and the keys in kEmptyKeys cover 6
// groups ("" counts twice), or 42 rows, which leaves 2261. Adding a group with texts raises it by
// 7.
constexpr size_t kNonEmptyTexts = 2261;
// Lower than kNonEmptyTexts by 55, since some texts occur in more than one row. An edit that makes
// two texts alike, or sets two equal ones apart, moves this number.
constexpr size_t kDistinctTexts = 2206;
// Counted in code points, not bytes, so a Cyrillic letter that takes two bytes in UTF-8 counts
// once. A text of 231 passes and one of 232 is reported.
constexpr size_t kMaxLength = 231;

// Keys outside lower-case letters, digits and "_".
const std::set<std::string> kOddKeys = {"n/a",         "attempt#",    "right-handed", "left-handed", "shoperr_E00",
                                        "shoperr_E01", "shoperr_E10", "shoperr_E11",  "shoperr_E12"};
// Keys whose seven texts are empty.
const std::set<std::string> kEmptyKeys = {"null", "tutorial2b", "tutorial5b", "tutorial6b", ""};

// Keys whose texts hold "XXX", and the rows of those keys that do not.
// clang-format off
const std::set<std::string> kXxxKeys = {
    "day_xxx", "week_xxx", "attempt#", "i_vote_sss", "next_reward", "next_video", "levels_found", "page_x_of_y",
    "watch_solution_cost", "email_sent", "load_linked_account", "gems_more1", "gems_more2", "ach_desc_0",
    "ach_desc_1", "ach_desc_2", "ach_desc_3", "ach_desc_4", "ach_desc_5", "ach_desc_6", "ach_desc_7", "ach_desc_8",
    "maintenance_delay", "please_update", "your_level_approved", "your_level_selected", "send_friend_request",
    "accept_friend", "levels_made_by_xxx", "remove_friend", "top_creators_day_x", "published_day_x",
};
// clang-format on
using Row = std::pair<std::string, std::string>;  // key, locale
// Exceptions to kXxxKeys, by row. "please_update", for instance, must hold the placeholder in "en"
// and "fr" and must not hold it in the other five locales.
const std::set<Row> kXxxMissing = {{"please_update", "pt"},      {"please_update", "es"}, {"please_update", "de"},
                                   {"please_update", "ru"},      {"please_update", "cn"}, {"your_level_approved", "cn"},
                                   {"your_level_selected", "cn"}};
// The one key whose texts hold a second placeholder, "YYY". It is in kXxxKeys too, so its rows
// need both.
const std::string kYyyKey = "page_x_of_y";

// Rows with two zero-width spaces, and rows ending in a space.
const std::set<Row> kZwspRows = {{"must_use_all_fx", "es"}, {"watch_solution_cost", "de"}, {"more_ways", "de"}};
// The lists of exceptions work both ways: a row named here is reported when its final space is
// gone, just as another row is reported when it gains one.
const std::set<Row> kTrailingSpaceRows = {{"quimzfx_desc_15", "pt"}, {"manage_email", "pt"}};

// English texts that the code around the table relies on.
const std::pair<const char*, const char*> kTellingRows[] = {
    {"day_xxx", "Day XXX"},
    {"attempt#", "Attempt #XXX"},
    {"page_x_of_y", "Page XXX / YYY"},
    {"please_update", "Please update the game in XXX to continue playing."},
};

// Rows that name the game, and rows that must not; the one English row with the effect's own word.
const std::set<std::string> kNamedInAll = {"welcome", "build_step_1", "build_step_7"};
// This key is checked in both directions: the locales in kFriendNamed must hold the name, and the
// other three ("en", "es", "cn") must not. The keys in kNamedInAll are only checked for a missing
// name.
const std::string kFriendKey = "send_friend_request";
const std::set<std::string> kFriendNamed = {"fr", "pt", "de", "ru"};
// Searched for byte by byte with its case, so a "ru" or "cn" text that must name the game has to
// keep it in these Latin letters.
constexpr std::string_view kGameName = "Quimbo";
const Row kQuimzRow = {"remove_quimz_fx", "en"};
constexpr std::string_view kQuimzWord = "quimz";

constexpr char32_t kZwsp = 0x200B;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Takes the zero-based index and prints it counted from 1, so index 0 reads as "row 1".
std::string where(size_t i, const LangEntry& e) {
  return "row " + std::to_string(i + 1) + " (" + quoted(e.Key) + ", " + quoted(e.Loc) + ")";
}

// Counts matches that do not overlap, as the search resumes after the end of each one: "XXXX"
// holds "XXX" once and "XXXXXX" holds it twice. The searched word must not be empty, or the
// position would never advance.
size_t count(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Works on decoded code points because the last three characters take more than one byte in UTF-8
// and could not be matched against a single char. A tab is not counted as a break.
bool isLineBreak(char32_t c) {
  return c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Two zero-width spaces together, right after the space between two words.
bool zwspPairInPlace(const std::u32string& t) {
  // With exactly two present, the find below cannot fail, so its result is used without a test.
  if (std::count(t.begin(), t.end(), kZwsp) != 2) return false;
  size_t at = t.find(kZwsp);
  // The bounds come before the indexing they protect. In a, space, ZWSP, ZWSP, b the first ZWSP is
  // at 2 and the size is 5, so t[0] to t[4] are all in range. A pair at the very start or end of
  // the text fails, and so does one with a second space on either side.
  return at >= 2 && t[at - 1] == ' ' && t[at - 2] != ' ' && at + 2 < t.size() && t[at + 1] == kZwsp && t[at + 2] != ' ';
}

// Judges rows purely by position, so a single row lost or added shifts those after it and can give
// a long run of messages. The row count comes first in the output and points to that cause.
void checkShape(const std::vector<LangEntry>& rows, std::vector<std::string>& out) {
  if (rows.size() != kGroups * kGroupSize)
    out.push_back("row count: " + std::to_string(rows.size()) + " rows, expected " +
                  std::to_string(kGroups * kGroupSize) + " (" + std::to_string(kGroups) + " groups of 7)");
  // Runs over the rows that are there even when the count is wrong. Index 8, for example, is in
  // group 1 (8 / 7) at place 1 (8 % 7), so it should be "fr" under the second key.
  for (size_t i = 0; i < rows.size(); ++i) {
    size_t g = i / kGroupSize;
    const LangEntry& e = rows[i];
    if (e.Loc != kLocales[i % kGroupSize])
      out.push_back("locale order: " + where(i, e) + " should be " + quoted(kLocales[i % kGroupSize]));
    // Only the first row of a group is held against kKeys; the other six are held against that
    // first row. A group renamed as a whole therefore gives one message, not seven.
    if (i % kGroupSize == 0) {
      // Rows beyond the last known group have no expected key, and the bound keeps kKeys from
      // being read past its end.
      if (g < kGroups && e.Key != kKeys[g])
        out.push_back("key order: group " + std::to_string(g + 1) + " has the key " + quoted(e.Key) + ", expected " +
                      quoted(kKeys[g]));
    } else if (e.Key != rows[i - i % kGroupSize].Key) {
      // i - i % kGroupSize is the index of the group's first row: for index 10 it is 10 - 3 = 7.
      out.push_back("groups: " + where(i, e) + " is not under its group's key " + quoted(rows[i - i % kGroupSize].Key));
    }
  }
}

// Looks at the set of keys without regard to position, so each key is judged once however many
// rows carry it.
void checkKeys(const std::vector<LangEntry>& rows, std::vector<std::string>& out) {
  std::set<std::string> keys;
  for (const LangEntry& e : rows) keys.insert(e.Key);
  if (keys.size() != kDistinctKeys)
    out.push_back("distinct keys: " + std::to_string(keys.size()) + ", expected " + std::to_string(kDistinctKeys));
  std::set<std::string> folded;
  for (const std::string& k : keys) {
    // The ranges are written out so that the result does not depend on the C locale. The key ""
    // passes, because all_of is true for an empty range.
    bool plain = std::all_of(k.begin(), k.end(),
                             [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
    if (!plain && !kOddKeys.count(k))
      out.push_back("key characters: " + quoted(k) + " holds more than lower-case letters, digits and \"_\"");
    std::string f = k;
    // The lambda takes an unsigned char since tolower is undefined for negative values, which a
    // byte above 0x7F would give where char is signed.
    std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return std::tolower(c); });
    // insert reports false when the lower-cased form is already there. The set is walked in byte
    // order, capitals first, so of "shoperr_E00" and "shoperr_e00" the second would be the one
    // named.
    if (!folded.insert(f).second) out.push_back("key case: " + quoted(k) + " differs from another key only in case");
  }
}

// Checks each text by itself, mostly against the lists of exceptions, while gathering the totals
// that are compared after the loop.
void checkTexts(const std::vector<LangEntry>& rows, std::vector<std::string>& out) {
  std::set<std::string> distinct;
  size_t nonEmpty = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const LangEntry& e = rows[i];
    const Row row = {e.Key, e.Loc};
    bool wantEmpty = kEmptyKeys.count(e.Key) > 0;
    if (e.Tr.empty() != wantEmpty)
      out.push_back("empty texts: " + where(i, e) + (wantEmpty ? " should be empty" : " is empty"));
    // Counted before decoding, so a text that is not valid UTF-8 still enters the totals and does
    // not cause a second, misleading message about them.
    if (!e.Tr.empty()) {
      ++nonEmpty;
      distinct.insert(e.Tr);
    }

    // The checks below that need characters dereference this result, so a row that fails to decode
    // is reported once and skips the rest.
    auto cps = LangFile::decodeUtf8(e.Tr);
    if (!cps) {
      out.push_back("characters: " + where(i, e) + " is not UTF-8");
      continue;
    }
    if (cps->size() > kMaxLength)
      out.push_back("text length: " + where(i, e) + " has " + std::to_string(cps->size()) + " characters, at most " +
                    std::to_string(kMaxLength));
    if (std::any_of(cps->begin(), cps->end(), isLineBreak)) out.push_back("line breaks: " + where(i, e) + " has one");
    if (std::any_of(cps->begin(), cps->end(), [](char32_t c) { return c > 0xFFFF; }))
      out.push_back("characters: " + where(i, e) + " leaves the basic multilingual plane");

    bool wantXxx = kXxxKeys.count(e.Key) && !kXxxMissing.count(row);
    size_t xxx = count(e.Tr, "XXX");
    // Exactly one is required, so a placeholder typed twice is reported as well as a missing one.
    if (xxx != (wantXxx ? 1u : 0u))
      out.push_back("placeholder XXX: " + where(i, e) + " holds it " + std::to_string(xxx) + " times, expected " +
                    (wantXxx ? "once" : "never"));
    bool wantYyy = e.Key == kYyyKey;
    // Only presence matters here; unlike "XXX", a repeated "YYY" passes.
    if ((count(e.Tr, "YYY") > 0) != wantYyy)
      out.push_back("placeholder YYY: " + where(i, e) + (wantYyy ? " lacks it" : " should not hold it"));

    if (kZwspRows.count(row)) {
      if (!zwspPairInPlace(*cps))
        out.push_back("zero-width spaces: " + where(i, e) +
                      " should hold two, together, right after the space between two words");
    } else if (std::count(cps->begin(), cps->end(), kZwsp)) {
      out.push_back("zero-width spaces: " + where(i, e) + " should hold none");
    }
    // Testing the last byte is enough: in UTF-8 the byte of a space never occurs inside a longer
    // character. Other kinds of blank at the end are not noticed.
    bool trailing = !e.Tr.empty() && e.Tr.back() == ' ';
    if (trailing != (kTrailingSpaceRows.count(row) > 0))
      out.push_back("trailing spaces: " + where(i, e) + (trailing ? " should not end" : " should end") +
                    " with a space");

    bool named = e.Tr.find(kGameName) != std::string::npos;
    if (kNamedInAll.count(e.Key) && !named) out.push_back("game name: " + where(i, e) + " should name the game");
    if (e.Key == kFriendKey && named != (kFriendNamed.count(e.Loc) > 0))
      out.push_back("game name: " + where(i, e) + (named ? " should not name the game" : " should name the game"));
    if (row == kQuimzRow && e.Tr.find(kQuimzWord) == std::string::npos)
      out.push_back("game name: " + where(i, e) + " should hold the word \"quimz\"");
  }
  // Catches what the row checks cannot, such as a text pasted over another row: the non-empty
  // total stays the same while the distinct one may drop.
  if (nonEmpty != kNonEmptyTexts || distinct.size() != kDistinctTexts)
    out.push_back("distinct texts: " + std::to_string(distinct.size()) + " distinct of " + std::to_string(nonEmpty) +
                  " non-empty, expected " + std::to_string(kDistinctTexts) + " of " + std::to_string(kNonEmptyTexts));

  // Compares whole texts, so a change of wording in these rows is reported even if the placeholder
  // survives. A missing row gives the same message as a wrong text.
  for (const auto& [key, text] : kTellingRows) {
    auto it = std::find_if(rows.begin(), rows.end(), [&](const LangEntry& e) { return e.Key == key && e.Loc == "en"; });
    if (it == rows.end() || it->Tr != text)
      out.push_back("telling rows: the \"en\" text of " + quoted(key) + " should be " + quoted(text));
  }
}

}  // namespace

namespace LangCheck {

// The order of the calls sets the order of the output, with the structural problems first. Each
// check copes with malformed or empty rows by itself, so none depends on an earlier one having
// passed.
std::vector<std::string> check(const std::vector<LangEntry>& rows) {
  std::vector<std::string> out;
  checkShape(rows, out);
  checkKeys(rows, out);
  checkTexts(rows, out);
  return out;
}

}  // namespace LangCheck
