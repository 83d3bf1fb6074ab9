#pragma once
#include <string>
#include <vector>

#include "text/Lang.h"

// The known shape of the interface-text table (rows, groups, keys, empty groups, placeholders, invisible
// characters), so a translator's edit can be trusted before it ships.
namespace LangCheck {

// One line for each fact the rows break, starting with the fact's name ("key order: ..."); empty when they
// keep them all.
std::vector<std::string> check(const std::vector<LangEntry>& rows);

}  // namespace LangCheck
