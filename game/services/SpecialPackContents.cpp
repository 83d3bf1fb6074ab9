/*
 * Turns a pack's eight catalogue ids into one comma-separated line and back, and hands the
 * contents to the player. The order members, instruments, charm is shared by text and parse, so
 * both must change together.
 */
#include "services/SpecialPackContents.h"

#include <vector>

#include "catalogues/GameBandMembers.h"
#include "catalogues/GameEquipment.h"
#include "catalogues/GameLuckyCharms.h"
#include "engine/sys/Numbers.h"
#include "services/ContractGrant.h"
#include "services/PlayerData.h"

namespace {
std::vector<std::string> splitComma(const std::string& s) {
  // Starting with one empty part makes the count the commas plus one, so a doubled or trailing
  // comma yields an empty part instead of vanishing.
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == ',')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}
}  // namespace

std::string SpecialPackContents::text() const {
  std::string out;
  auto add = [&out](int v) {
    if (!out.empty()) out += ',';
    out += eng::num::formatInt(v);
  };
  for (int id : Members) add(id);
  for (int id : Instruments) add(id);
  add(LuckyCharm);
  return out;
}

std::optional<SpecialPackContents> SpecialPackContents::parse(const std::string& line) {
  auto parts = splitComma(line);
  if (parts.size() != 8) return std::nullopt;
  std::array<int, 8> ids{};
  for (size_t i = 0; i < parts.size(); ++i) {
    auto v = eng::num::parseInt(parts[i]);
    if (!v) return std::nullopt;
    ids[i] = *v;
  }
  SpecialPackContents c;
  for (int role = 1; role <= 4; ++role) {
    auto m = GameBandMembers::getMember(ids[role - 1]);
    // The slot fixes the role: a valid member id in another role's place rejects the whole line.
    if (!m || m->Type != role) return std::nullopt;
    c.Members[role - 1] = m->Id;
  }
  for (int type = 1; type <= 3; ++type) {
    // Instruments follow the four members, so types 1 to 3 read ids[4] to ids[6].
    auto e = GameEquipment::getEquipment(type, ids[3 + type]);
    if (!e) return std::nullopt;
    c.Instruments[type - 1] = e->Id;
  }
  auto charm = GameLuckyCharms::getLuckyCharm(ids[7]);
  if (!charm) return std::nullopt;
  c.LuckyCharm = charm->Id;
  return c;
}

void SpecialPackContents::grant(PlayerData& p) const {
  // An id without a catalogue row, such as the default -1, is skipped and the rest is still
  // granted.
  for (int id : Members)
    if (auto m = GameBandMembers::getMember(id)) grant::member(p, *m, kContract);
  for (int type = 1; type <= 3; ++type)
    if (auto e = GameEquipment::getEquipment(type, Instruments[type - 1])) grant::equipment(p, *e, kContract);
  if (GameLuckyCharms::getLuckyCharm(LuckyCharm)) p.addLuckyCharm(LuckyCharm, kCharms);
}
