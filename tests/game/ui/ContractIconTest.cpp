#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogues/RentContract.h"
#include "engine/sys/DateTime.h"
#include "engine/sys/Paths.h"
#include "ui/uiContractIcon.h"

namespace {

// A contract of plays shows what plays it, and every one of those icons is painted; a contract of days
// shows the stopwatch whoever holds it; a role or type the table does not know keeps the plain icon.
TEST(ContractIcon, APlaysContractShowsWhatPlaysItAndADaysContractTheStopwatch) {
  RentContract plays, days;
  plays.setContractNumberTimes(3);
  days.setContractDate(eng::DateTime::fromCivil(2100, 1, 1));
  struct Case {
    bool member;
    int id;  // the member's role or the instrument's type
    const char* icon;
  } cases[] = {
      {true, 1, "mic"},    {true, 2, "guitar"}, {true, 3, "bass"},    {true, 4, "drums"},
      {true, 0, "plays"},  {true, 5, "plays"},  {false, 1, "guitar"}, {false, 2, "bass"},
      {false, 3, "drums"}, {false, 0, "plays"}, {false, 4, "plays"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member ? "member " : "instrument ") + std::to_string(c.id));
    auto of = [&](const RentContract& k) {
      return c.member ? uiContractIcon::ofMember(k, c.id) : uiContractIcon::ofInstrument(k, c.id);
    };
    EXPECT_EQ(of(plays), std::string("Sprites/Icons/") + c.icon);
    EXPECT_EQ(of(days), "Sprites/Icons/time");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(eng::Paths::generatedDir()) / (of(plays) + ".png")));
  }
}

}  // namespace
