/*
 * Derives the tournament size rule and the cycle of sizes from a size's place in one table.
 */
#include "screens/career/TourParts.h"

#include "core/Flow.h"
#include "core/Game.h"
#include "engine/sys/Numbers.h"
#include "ui/Widgets.h"

namespace tour {
namespace {
constexpr int kSizes[4] = {4, 8, 16, 32};

int indexOf(int nbPlayers) {
  for (int i = 0; i < 4; ++i)
    if (kSizes[i] == nbPlayers) return i;
  return -1;
}
}  // namespace

void setNumber(const eng::Ref<eng::Text>& t, int n) { gui::setText(t, eng::num::formatInt(n)); }

int maxLockedSongs(int nbPlayers) {
  int i = indexOf(nbPlayers);
  // With -1 as the limit, even 0 locked songs are too many.
  return i < 0 ? -1 : 3 - i;
}

bool isSizeLocked(int nbPlayers, int songsLocked) { return songsLocked > maxLockedSongs(nbPlayers); }

int nextSize(int nbPlayers) {
  int i = indexOf(nbPlayers);
  return i < 0 ? 0 : kSizes[(i + 1) % 4];
}

int prevSize(int nbPlayers) {
  int i = indexOf(nbPlayers);
  // Adding 3 steps back one place without going negative: from 4 bands, (0 + 3) % 4 leads to 32.
  return i < 0 ? 0 : kSizes[(i + 3) % 4];
}
}  // namespace tour
