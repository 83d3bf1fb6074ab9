#pragma once
#include <cstddef>
#include <string>

#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "ui/uiWidget.h"

// What the profile screen and the account dialogs share.
namespace account {

// The longest band title a player may choose, in characters.
constexpr size_t kMaxBandName = 24;

// The dialogs' character filter: ',', '{', '}' and ';' are refused (returned as 0), anything else passes.
char validateInput(const std::string& _input, int _ind, char _added);
// Adds a filter in front of whatever validation the field already has.
void addFilter(eng::InputField& field, eng::InputField::Validator filter);

// The text without white space at either end.
std::string trimmed(const std::string& s);
// The number of characters of a UTF-8 text (continuation bytes do not count).
size_t characters(const std::string& s);
// The band-name fields' filter: the character filter, and no character past kMaxBandName.
char validateBandName(const std::string& _input, int _ind, char _added);

}  // namespace account
