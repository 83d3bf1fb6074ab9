/*
 * Draws the tournament bracket and runs the wait before a round. The two tour functions serve both
 * bracket screens: fillBracketHeader shows the drawing that fits the field and returns its name,
 * and drawBracket fills that drawing round by round, asking a callback for the bands other than
 * the player's. uiTourKeys answers the callback from the opponents and pairs of its Tour. After
 * init, Update runs the shared countdown until btnOk clears Active, and goPlay then opens the
 * battle.
 */
#include "screens/career/uiTourKeys.h"
#include "core/Game.h"

#include "catalogues/GameLocations.h"
#include "core/Clock.h"
#include "core/Flow.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"
#include "engine/sys/Numbers.h"
#include "gameplay/OpponentAi.h"
#include "gameplay/Tournament.h"
#include "screens/career/TourParts.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"
#include "ui/GameGUI.h"
#include "ui/Widgets.h"

namespace {
constexpr float kCountdown = 10.0f;
const char* const kBattles[5] = {"First battle", "Second battle", "Third battle", "Fourth battle", "Fifth battle"};
const char* const kRounds[5] = {"firstRound", "secondRound", "thirdRound", "fourthRound", "fifthRound"};

struct Drawing {
  int nbPlayers;
  const char* name;
};
constexpr Drawing kDrawings[4] = {{32, "ui32Players"}, {16, "ui16Players"}, {8, "ui8Players"}, {4, "ui4Players"}};

void writeSlot(const eng::Ref<eng::Object>& round, int slot, const tour::Slot& band) {
  if (!round) return;
  auto p = round->find("p" + std::to_string(slot));
  if (!p) return;
  if (auto t = p->find("txtBandTitle")) gui::setText(t->getComponent<eng::Text>(), band.title);
  if (auto t = p->find("txtTotalFame")) gui::setText(t->getComponent<eng::Text>(), band.fame);
}

// A missing band, or one without OppInfo, gives nullopt, and drawBracket then leaves the slot's
// labels as they are.
std::optional<tour::Slot> slotOf(const std::shared_ptr<OpponentAi>& band) {
  if (!band || !band->OppInfo) return std::nullopt;
  return tour::Slot{band->OppInfo->BandTitle, eng::num::formatInt(band->OppInfo->FameLevel)};
}
}  // namespace

namespace tour {
using gui::setActive;
using gui::setText;

std::string fillBracketHeader(uiWidget& screen, const TournamentBracket& bracket, float timeLeft) {
  const auto& loc = bracket.CurrentTourLocData;
  setText(screen.getText("txtTitle"), "Tournament in " + (loc ? loc->LocName : std::string()));
  int step = bracket.CurrentStep;
  if (step >= 1 && step <= 5) setText(screen.getText("txtBattlePos"), kBattles[step - 1]);
  // The field halves with each step: 16 players at step 3 give 16 >> 2 = 4. A step outside 1 to 5
  // counts as 0 players and leaves the battle label unchanged.
  int left = step >= 1 && step <= 5 ? bracket.NbPlayers >> (step - 1) : 0;
  setText(screen.getText("txtNbPlayers"), std::to_string(left) + " players");
  setText(screen.getText("txtTimer"), eng::num::formatFixed(timeLeft, 1));
  std::string inUse;
  for (const Drawing& d : kDrawings) {
    auto o = screen.getObj(d.name);
    // Hiding each drawing first keeps one from an earlier field size off the screen. A size that
    // is not in the table leaves all four hidden and the returned name empty.
    setActive(o, false);
    if (d.nbPlayers == bracket.NbPlayers) {
      setActive(o, true);
      inUse = d.name;
    }
  }
  return inUse;
}

void drawBracket(uiWidget& screen, const std::string& drawing, const TournamentBracket& bracket, const SlotBand& band) {
  auto o = screen.getObj(drawing);
  if (!o) return;
  int n = bracket.NbPlayers;
  eng::Ref<eng::Object> rounds[5];
  for (int r = 0; r < bracket.TotalSteps && r < 5; ++r) rounds[r] = o->find(kRounds[r]);
  setActive(rounds[0], true);
  setActive(rounds[1], false);
  // The later rounds start hidden, and the loop below shows those already reached. The size tests
  // match the rounds a field has: three for 8 players, four for 16, five for 32.
  if (n >= 8) setActive(rounds[2], false);
  if (n >= 16) setActive(rounds[3], false);
  if (n >= 32) setActive(rounds[4], false);
  const PlayerData* p = GameAPI::player();
  for (int s = 1; s <= bracket.CurrentStep && s <= bracket.TotalSteps && s <= 5; ++s) {
    const auto& round = rounds[s - 1];
    setActive(round, true);
    if (p) writeSlot(round, 1, {GameAPI::NameDecode(p->BandTitle), eng::num::formatInt(p->FameLevel)});
    int bands = n >> (s - 1);
    // Round 5 of a 32 field has 32 >> 4 = 2 bands, so slot 2 is its last. The s <= 4 test also
    // keeps higher slots of round 5 from the callbacks, whose pair lists end at round 4.
    for (int slot = 2; slot <= bands && (slot == 2 || s <= 4); ++slot)
      if (auto b = band(s, slot)) writeSlot(round, slot, *b);
  }
}
}  // namespace tour

void uiTourKeys::init(std::shared_ptr<Tournament> _tour) {
  Tour = std::move(_tour);
  std::string drawing = openBracket(Tour.get(), kCountdown);
  if (!drawing.empty()) setTexts(drawing);
  Active = true;
  gameObject().setActive(true);
  popIn();
}

void uiTourKeys::setTexts(const std::string& _tourPlayersGo) {
  if (!Tour) return;
  const std::vector<Tournament::Pair>* pairs[4] = {&Tour->TournamentFirstRound, &Tour->TournamentSecondRound,
                                                   &Tour->TournamentThirdRound, &Tour->TournamentFourthRound};
  tour::drawBracket(*this, _tourPlayersGo, *Tour, [this, &pairs](int step, int slot) -> std::optional<tour::Slot> {
    if (slot == 2) return slotOf(Tour->getPlayerOpponentForStep(step));
    // Slots 3 and 4 are pair 0, slots 5 and 6 pair 1: slot 6 gives k = 3 / 2 = 1 and entry 3 % 2 =
    // 1. A pair beyond the list's end gives no band.
    size_t k = static_cast<size_t>(slot - 3) / 2;
    const auto& list = *pairs[step - 1];
    return k < list.size() ? slotOf(list[k][(slot - 3) % 2]) : std::nullopt;
  });
}

void uiTourKeys::Update() {
  if (Active) countDown();
}

void uiTourKeys::goPlay() {
  if (ui::Main && Tour) ui::Main->showBattleUi(Tour->getCurrentSong(), nullptr, nullptr, 0);
}

namespace {
eng::Class<uiTourKeys> reg("uiTourKeys", [](eng::Class<uiTourKeys>& c) {
  c.base<uiWidget>();
  c.handler("btnOk", &uiTourKeys::btnOk);
});
}  // namespace
