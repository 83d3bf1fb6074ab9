#pragma once
#include <string>

struct RentContract;

// The icon beside a contract's line: a stopwatch while it runs for days, and for a number of plays what
// plays them, so that a drummer's line shows drums and a singer's a microphone.
namespace uiContractIcon {
// `role` as band members have it: 1 singer, 2 guitarist, 3 bassist, 4 drummer.
std::string ofMember(const RentContract& c, int role);
// `type` as instruments have it: 1 guitar, 2 bass, 3 drums.
std::string ofInstrument(const RentContract& c, int type);
}  // namespace uiContractIcon
