/*
 * Supplies the bands the player competes against. An opponent comes either from a comma-separated
 * record in okFindBattle or, through errFindBattle, from the running tournament or the roster, and
 * each of these paths ends in handOver. Roster bands get random instruments, a charm and band
 * members before use. This is written into the shared roster objects themselves, so dressing a
 * band again replaces its earlier outfit. The roster must be filled before a band can be drawn
 * from it.
 */
#include "catalogues/Opponents.h"

#include <algorithm>
#include <cctype>

#include "catalogues/CatalogueHooks.h"
#include "catalogues/GameBandMembers.h"
#include "catalogues/PlayerFacts.h"
#include "core/Flow.h"
#include "core/Game.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Random.h"
#include "gameplay/Tournament.h"

namespace {
// A float drawn between a and b, both included, truncated toward zero.
int t(float a, float b) { return static_cast<int>(eng::Random::range(a, b)); }
// The last index of a list of n items, and -1 for an empty one.
int last(size_t n) { return static_cast<int>(n) - 1; }

// Keeps empty fields, so positions stay fixed: "a,,b" gives three fields. An empty string gives
// one empty field, not none.
std::vector<std::string> splitComma(const std::string& s) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (true) {
    size_t c = s.find(',', pos);
    f.push_back(s.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
    if (c == std::string::npos) return f;
    pos = c + 1;
  }
}

std::string lower(std::string s) {
  // The character is taken as unsigned because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The four role lists, taken once per choice.
std::array<std::vector<std::shared_ptr<BandMemberData>>, 4> roles() {
  std::array<std::vector<std::shared_ptr<BandMemberData>>, 4> m;
  for (int r = 1; r <= 4; ++r) m[static_cast<size_t>(r - 1)] = GameBandMembers::getMembersByType(r);
  return m;
}

// Draws one item from each non-empty list and writes it into the band's info. m holds the members
// by role minus one and is passed in so that dressing several bands reads the role lists once.
void dressWith(OpponentAi& b, const std::array<std::vector<std::shared_ptr<BandMemberData>>, 4>& m) {
  const std::shared_ptr<std::vector<int>> lists[3] = {b.Guitars, b.Basses, b.Drums};
  for (size_t i = 0; i < 3; ++i) {
    const auto& l = *lists[i];
    // With an empty list the slot keeps what it held.
    if (!l.empty()) b.OppInfo->CurrentlyEquiped[i] = l[static_cast<size_t>(t(0, static_cast<float>(last(l.size()))))];
  }
  const auto& charms = *b.LuckyCharms;
  // An empty charm list makes both bounds -1, so the band ends up with charm id -1, meaning none.
  int ci = t(-1, static_cast<float>(last(charms.size())));
  b.OppInfo->CurrentLuckyCharmId = ci < 0 ? -1 : charms[static_cast<size_t>(ci)];
  b.setAllActiveBonus();
  for (size_t r = 0; r < 4; ++r) {
    if (m[r].empty()) continue;
    const auto& member = m[r][static_cast<size_t>(t(0, static_cast<float>(last(m[r].size()))))];
    if (member) b.OppInfo->CurrentlyOnBand[r] = member->Id;
  }
}
}  // namespace

void Opponents::opponent(const std::string& _bandTitle, int _fameLevel, float _tapPrecision,
                         std::shared_ptr<std::vector<int>> _guitars, std::shared_ptr<std::vector<int>> _basses,
                         std::shared_ptr<std::vector<int>> _drums, std::shared_ptr<std::vector<int>> _luckyCharms) {
  AllOpponents.push_back(std::make_shared<OpponentAi>(_bandTitle, _fameLevel, _tapPrecision, std::move(_guitars),
                                                      std::move(_basses), std::move(_drums), std::move(_luckyCharms)));
}

void Opponents::dress(OpponentAi& b) { dressWith(b, roles()); }

// Does nothing when no receiver is set.
void Opponents::handOver(std::shared_ptr<OpponentAi> opp) {
  if (OpponentSet) OpponentSet(std::move(opp));
}

void Opponents::getOpponent(const MusicData& _song) {
  if (FindBattle) FindBattle(_song);
}

void Opponents::okFindBattle(const std::vector<std::string>& reply) {
  eng::Log::write("Set opponent from Database");
  // The account client has checked the record (nine fields, numbers that read); anything else failed there.
  std::vector<std::string> f = splitComma(reply.size() > 1 ? reply[1] : "");
  if (f.size() < 9) return;
  // An unreadable number falls back to a neutral value; for the charm that is -1, since 0 is a
  // real charm id.
  int fame = eng::num::parseInt(f[2]).value_or(0);
  int charm = eng::num::parseInt(f[4]).value_or(-1);
  int total = eng::num::parseInt(f[8]).value_or(0);
  // The constructor's order differs from the record's: field 3 goes before the fame from field 2,
  // and field 6 before field 5.
  auto opp = std::make_shared<OpponentAi>(f[0], f[1], f[3], fame, f[6], f[5], charm, f[7], total);
  handOver(opp);
  if (PlayerFacts* p = CatalogueHooks::player()) {
    p->addToLastBattleIds(f[0]);
    p->addToLastPlayerIds(f[1]);
  }
}

void Opponents::errFindBattle(const std::string&, const std::string&) {
  eng::Log::write("Set opponent from AI");
  Flow* main = ui::Main.get();
  // Without a main flow there is no tournament either, and the roster is used.
  if (::Tournament* tour = main ? main->runningTournament() : nullptr)
    handOver(tour->getPlayerOpponent());
  else
    setOppFromAI();
}

void Opponents::setOppFromAI() {
  auto m = roles();
  PlayerFacts* p = CatalogueHooks::player();
  int fame = p ? p->fameLevel() : 0;
  std::vector<std::shared_ptr<OpponentAi>> candidates;
  for (const auto& o : AllOpponents)
    if (o->OppInfo->FameLevel >= fame - 30 && o->OppInfo->FameLevel <= fame + 30) candidates.push_back(o);
  if (candidates.empty())
    for (size_t i = 169; i < AllOpponents.size(); ++i) candidates.push_back(AllOpponents[i]);
  if (candidates.empty()) return;
  auto chosen = candidates[static_cast<size_t>(t(0, static_cast<float>(last(candidates.size()))))];
  dressWith(*chosen, m);
  handOver(chosen);
}

// Fills the field with bands within 20 fame points first, then with others. No band appears twice,
// and the result is shorter than _nb only when the whole roster is used up.
std::vector<std::shared_ptr<OpponentAi>> Opponents::getOpponentsForTournament(int _fameLevel, int _nb) {
  auto m = roles();
  std::vector<std::shared_ptr<OpponentAi>> nearList, farList, field;
  for (const auto& o : AllOpponents) {
    bool near = o->OppInfo->FameLevel >= _fameLevel - 20 && o->OppInfo->FameLevel <= _fameLevel + 20;
    (near ? nearList : farList).push_back(o);
  }
  for (auto* list : {&nearList, &farList}) {
    while (static_cast<int>(field.size()) < _nb && !list->empty()) {
      size_t j = static_cast<size_t>(t(0, static_cast<float>(last(list->size()))));
      // The pointer is copied, because a reference into the list would no longer be valid after
      // the erase.
      auto band = (*list)[j];
      dressWith(*band, m);
      // Taking the band out of the list keeps it from being drawn again.
      list->erase(list->begin() + static_cast<long>(j));
      field.push_back(band);
    }
  }
  return field;
}

// Compares with the roster only, ignoring case: "the electric wolves" counts as taken.
bool Opponents::isBandNameInUse(const std::string& _bandName) {
  std::string wanted = lower(_bandName);
  for (const auto& o : AllOpponents)
    if (lower(o->OppInfo->BandTitle) == wanted) return true;
  return false;
}
