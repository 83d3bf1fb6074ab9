/*
 * Filters and measures the text typed into the account dialogs. Input arrives one byte at a time,
 * so the band-name filter has to recognise the parts of a UTF-8 character to limit characters
 * rather than bytes.
 */
#include "screens/account/AccountScreens.h"

#include "core/Flow.h"
#include "core/Game.h"

namespace account {

char validateInput(const std::string&, int, char _added) {
  switch (_added) {
    case ',':
    case '{':
    case '}':
    case ';':
      return '\0';
    default:
      return _added;
  }
}

// The new filter runs first and hands what it passes to the old one; a refused byte never reaches
// the old one. Each call adds another layer.
void addFilter(eng::InputField& field, eng::InputField::Validator filter) {
  auto before = std::move(field.onValidateInput);
  field.onValidateInput = [filter = std::move(filter), before](const std::string& text, int i, char c) {
    c = filter(text, i, c);
    return c != '\0' && before ? before(text, i, c) : c;
  };
}

std::string trimmed(const std::string& s) {
  constexpr const char* kBlanks = " \t\n\r\v\f";
  size_t a = s.find_first_not_of(kBlanks);
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(kBlanks) - a + 1);
}

size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {
bool continues(unsigned char b) { return (b & 0xC0) == 0x80; }

// The text ends in the first bytes of a character whose other bytes are still to come.
bool endsMidCharacter(const std::string& s) {
  // After E2 82, the first two bytes of a three-byte character, tail is 1 and the lead asks for 3,
  // so 2 < 3 says one is missing. Empty text has no lead byte and returns false.
  size_t tail = 0;
  while (tail < s.size() && tail < 3 && continues(static_cast<unsigned char>(s[s.size() - 1 - tail]))) ++tail;
  if (tail == s.size()) return false;
  auto lead = static_cast<unsigned char>(s[s.size() - 1 - tail]);
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return tail + 1 < length;
}
}  // namespace

// The limit is tested on first bytes only. Once the 24th character has begun the count is already
// 24, and its remaining bytes must still pass or it would be cut in half.
char validateBandName(const std::string& _input, int _ind, char _added) {
  char c = validateInput(_input, _ind, _added);
  if (c == '\0') return c;
  // The bytes that continue a character follow its first byte in, or out.
  if (continues(static_cast<unsigned char>(c))) return endsMidCharacter(_input) ? c : '\0';
  return characters(_input) >= kMaxBandName ? '\0' : c;
}

}  // namespace account
