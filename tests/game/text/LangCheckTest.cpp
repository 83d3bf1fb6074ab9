/*
 * Checks the shipped translation table against the facts LangCheck knows, and tests the LangFile
 * parser that feeds it. The table is held as raw lines, so an edit can touch a key, a locale, a
 * trailing space or a whole row. Each edit case takes a fresh copy of the lines, changes it, joins
 * and parses it again, and then looks for a problem that starts with the expected fact's name. The
 * last test covers the parser alone, both what it keeps and what it refuses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/sys/Files.h"
#include "engine/sys/Paths.h"
#include "text/Lang.h"
#include "text/LangFile.h"
#include "tools/langcheck/LangCheck.h"

namespace {

using Lines = std::vector<std::string>;

Lines shippedLines() {
  auto bytes = eng::readFile(eng::Paths::assetsDir() + "/" + Lang::kTablePath + ".tsv");
  // A file that cannot be read is reported here, and the function goes on with no lines, so the
  // callers' own checks fail too.
  EXPECT_TRUE(bytes);
  Lines lines;
  const std::string s = bytes.value_or("");
  for (size_t at = 0; at < s.size();) {
    size_t end = s.find('\n', at);
    // Without a further line break, end is npos and the length is far larger than what is left, so
    // substr takes the rest. For "a\nb" this gives "a" and then "b". A final line break adds no
    // empty line, while a blank line inside the file is kept.
    lines.push_back(s.substr(at, end - at));
    at = end == std::string::npos ? s.size() : end + 1;
  }
  return lines;
}

// Ends every line with a break, the last one included, whether or not the file had it; the parser
// accepts both forms.
std::string joined(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The line of one row, by key and locale.
size_t lineOf(const Lines& lines, const std::string& key, const std::string& locale) {
  // The closing tabs make the match exact: "week" does not find a "week_xxx" row. Searching
  // backwards from position 0 tests for a prefix only.
  std::string head = key + "\t" + locale + "\t";
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
  EXPECT_NE(it, lines.end()) << key << " " << locale;
  return it - lines.begin();
}

// Returns the whole line, not just its text. Appending therefore lengthens the text, the last
// field, while a replacement can reach the key as well. For a missing row, already reported by
// lineOf(), a shared dummy keeps the reference valid.
std::string& textOf(Lines& lines, const std::string& key, const std::string& locale) {
  static std::string none;
  size_t i = lineOf(lines, key, locale);
  return i < lines.size() ? lines[i] : none;
}

// Changes the first match only. As the line begins with its key, replacing "week" in the "week"
// row renames the key. A failed ASSERT leaves just this helper, and the calling test carries on.
void replaceIn(std::string& s, const std::string& what, const std::string& with) {
  size_t at = s.find(what);
  ASSERT_NE(at, std::string::npos) << what << " in " << s;
  s.replace(at, what.size(), with);
}

// An edit has to leave the file well formed, or the parser reports it before any fact is checked.
std::vector<std::string> problemsOf(const Lines& lines) {
  std::vector<LangEntry> rows;
  std::string error;
  EXPECT_TRUE(LangFile::parse(joined(lines), rows, error)) << error;
  return LangCheck::check(rows);
}

// Given a name because the character would be invisible in the edits below.
const std::string kZwsp = "\u200B";

}  // namespace

TEST(LangCheck, TheShippedTableKeepsEveryFact) {
  auto lines = shippedLines();
  // The header is counted too, which leaves 2303 rows.
  ASSERT_EQ(lines.size(), 2304u);
  EXPECT_EQ(problemsOf(lines), std::vector<std::string>{});
}

// One-line edits of the shipped file, each caught under the name of the fact it breaks.
TEST(LangCheck, EachOneLineEditIsCaughtByName) {
  struct Case {
    const char* edit;
    std::function<void(Lines&)> apply;
    const char* fact;
  };
  const Case cases[] = {
      {"a row moved within its group",
       [](Lines& l) {
         size_t i = lineOf(l, "welcome", "pt");
         std::swap(l[i], l[i + 1]);
       },
       "locale order: "},
      {"a row moved to another group",
       [](Lines& l) {
         std::string row = l[lineOf(l, "welcome", "fr")];
         // The row was copied before it is erased, and the target is looked up only afterwards,
         // because erasing shifts the later lines by one.
         l.erase(l.begin() + lineOf(l, "welcome", "fr"));
         l.insert(l.begin() + lineOf(l, "offline_mode", "en") + 1, row);
       },
       "groups: "},
      {"a row dropped", [](Lines& l) { l.erase(l.begin() + lineOf(l, "skip", "de")); }, "row count: "},
      {"a group's first key renamed", [](Lines& l) { replaceIn(textOf(l, "week", "en"), "week", "weak"); },
       "key order: "},
      {"a key differing only in case",
       [](Lines& l) { replaceIn(textOf(l, "offline_mode", "fr"), "offline", "Offline"); }, "key case: "},
      {"a key with a space", [](Lines& l) { replaceIn(textOf(l, "offline_mode", "fr"), "offline_", "offline "); },
       "key characters: "},
      {"a placeholder dropped", [](Lines& l) { replaceIn(textOf(l, "day_xxx", "de"), " XXX", ""); },
       "placeholder XXX: "},
      {"a placeholder doubled", [](Lines& l) { replaceIn(textOf(l, "week_xxx", "ru"), "XXX", "XXX XXX"); },
       "placeholder XXX: "},
      {"a placeholder where none belongs",
       [](Lines& l) { replaceIn(textOf(l, "please_update", "pt"), "o jogo", "o jogo na XXX"); }, "placeholder XXX: "},
      {"the second placeholder dropped", [](Lines& l) { replaceIn(textOf(l, "page_x_of_y", "ru"), " / YYY", ""); },
       "placeholder YYY: "},
      {"a text made too long",
       [](Lines& l) { replaceIn(textOf(l, "override_game", "de"), "fortfahren?", "fortfahren??"); }, "text length: "},
      {"a zero-width space removed", [](Lines& l) { replaceIn(textOf(l, "more_ways", "de"), kZwsp + kZwsp, kZwsp); },
       "zero-width spaces: "},
      {"a zero-width space added",
       [](Lines& l) { replaceIn(textOf(l, "more_ways", "fr"), "obtenir ", "obtenir " + kZwsp); },
       "zero-width spaces: "},
      {"a trailing space trimmed", [](Lines& l) { l[lineOf(l, "manage_email", "pt")].pop_back(); },
       "trailing spaces: "},
      {"a trailing space added", [](Lines& l) { l[lineOf(l, "manage_email", "es")] += " "; }, "trailing spaces: "},
      {"an empty group's text filled", [](Lines& l) { textOf(l, "tutorial2b", "fr") += "Sautez !"; }, "empty texts: "},
      {"a text emptied", [](Lines& l) { l[lineOf(l, "tos", "ru")] = "tos\tru\t"; }, "empty texts: "},
      {"a shared text made distinct", [](Lines& l) { textOf(l, "buy", "es") += " ya"; }, "distinct texts: "},
      {"a line break in a text", [](Lines& l) { replaceIn(textOf(l, "thank_you", "de"), "Danke", "Danke\u2028"); },
       "line breaks: "},
      {"a character outside the basic plane", [](Lines& l) { replaceIn(textOf(l, "victory", "cn"), "胜利", "🏆胜利"); },
       "characters: "},
      {"a telling row reworded", [](Lines& l) { replaceIn(textOf(l, "attempt#", "en"), "#XXX", "XXX"); },
       "telling rows: "},
      {"the game's name dropped", [](Lines& l) { replaceIn(textOf(l, "send_friend_request", "de"), "Quimbo-", ""); },
       "game name: "},
      {"the effect's word dropped", [](Lines& l) { replaceIn(textOf(l, "remove_quimz_fx", "en"), "quimz ", ""); },
       "game name: "},
  };
  for (const Case& c : cases) {
    Lines lines = shippedLines();
    c.apply(lines);
    auto problems = problemsOf(lines);
    // One edit may break several facts, so it is enough that the named one is among the problems.
    bool named =
        std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.rfind(c.fact, 0) == 0; });
    EXPECT_TRUE(named) << c.edit << ": no \"" << c.fact << "...\" among " << ::testing::PrintToString(problems);
  }
}

TEST(LangFile, ReadsRowsAsTheyStandAndRefusesAMalformedFile) {
  std::vector<LangEntry> rows;
  std::string error;
  ASSERT_TRUE(
      LangFile::parse("key\tlocale\ttext\n\ten\t\nmanage_email\tpt\tGerenciar e-mail \nx\tcn\t中文", rows, error));
  // Empty keys and texts are accepted, a trailing space survives, and the last row needs no line
  // break.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Key, "");
  EXPECT_EQ(rows[0].Tr, "");
  EXPECT_EQ(rows[1].Tr, "Gerenciar e-mail ");
  EXPECT_EQ(rows[2].Loc, "cn");
  EXPECT_EQ(rows[2].Tr, "中文");

  const std::pair<const char*, const char*> bad[] = {
      {"", "line 0: empty file, no header"},
      {"key,locale,text\n", "line 1: the header is not \"key<tab>locale<tab>text\""},
      {"key\tlocale\ttext\nnull\ten\n", "line 2: not three fields split by tabs"},
      {"key\tlocale\ttext\nnull\ten\t\t\n", "line 2: not three fields split by tabs"},
      {"key\tlocale\ttext\n\n", "line 2: not three fields split by tabs"},
      {"key\tlocale\ttext\r\n", "line 1: carriage return (lines end in \\n alone)"},
      {"key\tlocale\ttext\nnull\ten\t\xC3\n", "line 2: not UTF-8"},
      {"key\tlocale\ttext\nnull\ten\t\xC0\xAF\n", "line 2: not UTF-8"},
      {"key\tlocale\ttext\nnull\ten\t\xED\xA0\x80\n", "line 2: not UTF-8"},
  };
  for (const auto& [text, why] : bad) {
    std::vector<LangEntry> kept;
    // The row put in beforehand shows that a refused file leaves the caller's rows alone: they are
    // neither cleared nor added to.
    kept.emplace_back("k", "en", "kept");
    EXPECT_FALSE(LangFile::parse(text, kept, error)) << why;
    EXPECT_EQ(error, why);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Tr, "kept");
  }
}
