#include "services/PartMerge.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <utility>

#include "catalogues/GameBandMembers.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "services/ProfileText.h"

namespace {
using profiletext::intOf;
using Items = std::vector<std::string_view>;
// Puts the device's change of one text (from base to device) together with the account's; empty when one of
// the three does not read.
using Rule = std::optional<std::string> (*)(std::string_view base, std::string_view account, std::string_view device);

// The items of a line; an empty line (a part the account never saved) has none.
Items itemsOf(std::string_view line) {
  Items items;
  if (!line.empty())
    profiletext::forEachItem(line, [&](std::string_view item) {
      items.push_back(item);
      return true;
    });
  return items;
}

template <class Item>
std::string joined(const std::vector<Item>& items) {
  std::string line;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) line += '|';
    if constexpr (std::is_same_v<Item, int>)
      line += eng::num::formatInt(items[i]);
    else
      line += items[i];
  }
  return line;
}

int clamped(long long v, long long lowest = INT_MIN) {
  return static_cast<int>(std::clamp<long long>(v, lowest, INT_MAX));
}

// A number (cash, fame, points, won duels): the account's value plus the device's change. Cash both installs
// spent so may fall below zero, as a payment may (cash has no lower bound): both purchases stand, and the band
// earns the difference back before it can pay again.
std::optional<std::string> addedNumber(std::string_view b, std::string_view a, std::string_view d) {
  auto vb = intOf(b), va = intOf(a), vd = intOf(d);
  if (!vb || !va || !vd) return std::nullopt;
  return eng::num::formatInt(clamped(static_cast<long long>(*va) + *vd - *vb));
}

std::optional<std::vector<int>> countsOf(std::string_view line) {
  std::vector<int> counts;
  for (std::string_view item : itemsOf(line)) {
    auto v = intOf(item);
    if (!v) return std::nullopt;
    counts.push_back(*v);
  }
  return counts;
}

// Counts (charms in stock, wins by difficulty or by tournament size): the same, item by item; an item a line
// lacks counts 0, and a stock both installs used up stays at 0.
std::optional<std::string> addedCounts(std::string_view b, std::string_view a, std::string_view d) {
  auto cb = countsOf(b), ca = countsOf(a), cd = countsOf(d);
  if (!cb || !ca || !cd) return std::nullopt;
  auto at = [](const std::vector<int>& v, size_t i) -> long long { return i < v.size() ? v[i] : 0; };
  std::vector<int> out(std::max(ca->size(), cd->size()));
  for (size_t i = 0; i < out.size(); ++i) out[i] = clamped(at(*ca, i) + at(*cd, i) - at(*cb, i), 0);
  return joined(out);
}

// Items by id with fields of their own: the device's item where the device changed it, else the account's.
// `fromDevice` tells, item by item, whose it is.
std::vector<std::string> changedItems(std::string_view base, std::string_view account, std::string_view device,
                                      std::vector<bool>& fromDevice) {
  Items b = itemsOf(base), a = itemsOf(account), d = itemsOf(device);
  std::vector<std::string> out;
  for (size_t i = 0; i < std::max(a.size(), d.size()); ++i) {
    bool mine = i >= a.size() || (i < d.size() && (i >= b.size() || d[i] != b[i]));
    out.emplace_back(mine ? d[i] : a[i]);
    fromDevice.push_back(mine);
  }
  return out;
}

// Instruments: owned flag, level and contract, item by item.
std::optional<std::string> changedHoldings(std::string_view b, std::string_view a, std::string_view d) {
  std::vector<bool> fromDevice;
  return joined(changedItems(b, a, d, fromDevice));
}

// Members the same, with one member on stage per role: where both installs put someone on stage in one role,
// the device's stays there and the account's is hired off stage.
std::optional<std::string> changedMembers(std::string_view b, std::string_view a, std::string_view d) {
  std::vector<bool> fromDevice;
  std::vector<std::string> items = changedItems(b, a, d, fromDevice);
  auto onStage = [](const std::string& item) { return item.rfind("2?", 0) == 0; };
  auto roleOf = [](size_t id) {
    int role = GameBandMembers::getMemberType(static_cast<int>(id));
    return role >= 1 && role <= 4 ? role : 0;
  };
  std::array<bool, 5> devicesOnStage{};
  for (size_t i = 0; i < items.size(); ++i)
    if (fromDevice[i] && onStage(items[i])) devicesOnStage[roleOf(i)] = true;
  for (size_t i = 0; i < items.size(); ++i)
    if (!fromDevice[i] && onStage(items[i]) && roleOf(i) && devicesOnStage[roleOf(i)]) items[i][0] = '1';
  return joined(items);
}

// A quest's identity: its fields but the ready mark (the 13th), the one field an accepted quest changes; with
// the count of equal quests before it, so that two equal quests stay two.
using QuestKey = std::pair<std::string, int>;
std::vector<std::pair<QuestKey, std::string_view>> keyedQuests(std::string_view line) {
  std::vector<std::pair<QuestKey, std::string_view>> quests;
  for (std::string_view item : itemsOf(line)) {
    std::string key;
    int field = 0;
    for (char c : item) {
      if (c == ',') ++field;
      if (field != 12 || c == ',') key += c;
    }
    int before = static_cast<int>(
        std::count_if(quests.begin(), quests.end(), [&](const auto& q) { return q.first.first == key; }));
    quests.push_back({{std::move(key), before}, item});
  }
  return quests;
}

// Open quests: each as the device has it where the device changed it (accepted, dismissed, collected or made
// ready to collect), else as the account has it; in the account's order, then those only the device accepted.
std::optional<std::string> changedQuests(std::string_view b, std::string_view a, std::string_view d) {
  auto qb = keyedQuests(b), qa = keyedQuests(a), qd = keyedQuests(d);
  auto find = [](const auto& quests, const QuestKey& key) -> const std::string_view* {
    for (const auto& [k, item] : quests)
      if (k == key) return &item;
    return nullptr;
  };
  Items out;
  for (const auto& [key, item] : qa) {
    const std::string_view *inBase = find(qb, key), *inDevice = find(qd, key);
    bool changed = inBase ? !inDevice || *inDevice != *inBase : inDevice != nullptr;
    if (!changed) {
      out.push_back(item);
    } else if (inDevice) {
      out.push_back(*inDevice);
    }
  }
  for (const auto& [key, item] : qd) {
    if (find(qa, key)) continue;
    const std::string_view* inBase = find(qb, key);
    if (!inBase || *inBase != item) out.push_back(item);
  }
  return joined(out);
}

// A date (the daily gift's): the later, so that a gift taken on either install is not given again that day.
std::optional<std::string> laterDate(std::string_view, std::string_view a, std::string_view d) {
  auto pa = profiletext::split<6>(a, '|'), pd = profiletext::split<6>(d, '|');
  if (pa.count != 6 || pd.count != 6) return std::nullopt;
  auto da = profiletext::dateOf(pa, 0), dd = profiletext::dateOf(pd, 0);
  if (!da || !dd) return std::nullopt;
  return std::string(*dd > *da ? d : a);
}

// The precision record: for each difficulty a hit and a tap mean with the number of songs in them, then four
// grade shares over the songs of all difficulties. Each running mean counts the songs of both installs: the
// device's songs since the base are added to the account's, weighted by their number. Where only one side
// added songs, its values stand as written.
struct Record {
  std::array<std::string_view, 16> items;
  std::array<float, 16> v;
};
std::optional<Record> recordOf(std::string_view line) {
  auto pieces = profiletext::split<16>(line, '|');
  if (pieces.count != 16) return std::nullopt;
  Record r{};
  for (size_t k = 0; k < 16; ++k) {
    auto v = eng::num::parseFloat(pieces.at[k]);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    r.items[k] = pieces.at[k];
    r.v[k] = *v;
  }
  return r;
}

std::optional<std::string> pooledPrecision(std::string_view b, std::string_view a, std::string_view d) {
  auto rb = recordOf(b), ra = recordOf(a), rd = recordOf(d);
  if (!rb || !ra || !rd) return std::nullopt;
  std::vector<std::string> out(16);
  // Fields whose mean runs over `songs` songs on each side; `count`, when set, is the field holding them.
  auto pool = [&](std::initializer_list<int> means, int count, float sb, float sa, float sd, bool whole) {
    const Record* side = sd == sb ? &*ra : sa == sb || sa + sd - sb <= 0 ? &*rd : nullptr;
    if (count >= 0)
      out[count] = side ? std::string(side->items[count])
                        : eng::num::formatInt(clamped(static_cast<long long>(std::nearbyint(sa + sd - sb))));
    for (int k : means) {
      if (side) {
        out[k] = side->items[k];
        continue;
      }
      float v = (ra->v[k] * sa + rd->v[k] * sd - rb->v[k] * sb) / (sa + sd - sb);
      out[k] = whole ? eng::num::formatInt(eng::num::roundToInt(v)) : eng::num::formatGeneral(v, 7);
    }
  };
  auto songs = [](const Record& r) { return r.v[2] + r.v[5] + r.v[8] + r.v[11]; };
  for (int k = 0; k < 4; ++k) {
    int count = 3 * k + 2;
    pool({3 * k, 3 * k + 1}, count, rb->v[count], ra->v[count], rd->v[count], false);
  }
  pool({12, 13, 14, 15}, -1, songs(*rb), songs(*ra), songs(*rd), true);
  return joined(out);
}

struct PartRules {
  Mirrored id;
  std::array<Rule, 3> texts;  // one per text of the part, in its row's order
};
constexpr std::array<PartRules, 11> kRules = {{
    {Mirrored::DateDailyGift, {laterDate}},
    {Mirrored::Cash, {addedNumber}},
    {Mirrored::Fame, {addedNumber}},
    {Mirrored::TotalPoints, {addedNumber}},
    {Mirrored::Equipment, {changedHoldings, changedHoldings, changedHoldings}},
    {Mirrored::BandMember, {changedMembers}},
    {Mirrored::LuckyCharms, {addedCounts}},
    {Mirrored::Quests, {changedQuests}},
    {Mirrored::WonBattles, {addedNumber, addedCounts}},
    {Mirrored::NbWonTours, {addedCounts}},
    {Mirrored::Precision, {pooledPrecision}},
}};

constexpr bool inOrder() {
  for (size_t i = 0; i < kRules.size(); ++i)
    if (static_cast<size_t>(kRules[i].id) != i) return false;
  return true;
}
static_assert(inOrder(), "a part's rules sit at its id");
}  // namespace

PartTexts mergePart(Mirrored part, const std::optional<PartTexts>& base, const PartTexts& account,
                    const PartTexts& device) {
  if (!base || base->size() != device.size() || account.size() != device.size()) return device;
  const PartRules& rules = kRules[static_cast<size_t>(part)];
  PartTexts merged(device.size());
  for (size_t i = 0; i < device.size(); ++i) {
    const std::string &b = (*base)[i], &a = account[i], &d = device[i];
    if (a == b || a == d) {
      merged[i] = d;
    } else if (d == b) {
      merged[i] = a;
    } else if (auto both = i < rules.texts.size() && rules.texts[i] ? rules.texts[i](b, a, d) : std::nullopt) {
      merged[i] = std::move(*both);
    } else {
      eng::Log::write(std::string(mirroredPart(part).path) + " does not merge; the device's text stands");
      merged[i] = d;
    }
  }
  return merged;
}
