#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Lang.h"

// The translators' form of the table: UTF-8, lines ending in "\n", a header line "key\tlocale\ttext", then one
// row a line as three fields split by tabs. Nothing is escaped: a text holds no tab and no line break, and
// keeps its spaces as they stand, trailing ones too.
namespace LangFile {

inline constexpr std::string_view kHeader = "key\tlocale\ttext";

// Reads the whole text; on the first fault fills `error` ("line N: ...") and leaves `rows` untouched.
bool parse(std::string_view text, std::vector<LangEntry>& rows, std::string& error);

// The code points of well-formed UTF-8 (no overlong forms, no surrogates); nothing when it is not.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

}  // namespace LangFile
