#pragma once
#include <string>

#include "engine/scene/Object.h"
#include "engine/ui/Text.h"

// Small steps the tournament screens share.
namespace tour {
void setNumber(const eng::Ref<eng::Text>& t, int n);
// The size rule: a field of `nbPlayers` bands is open while at most this many of the location's songs are
// locked (3 for 4 bands, 2 for 8, 1 for 16, 0 for 32; -1 for any other size, which is never open).
int maxLockedSongs(int nbPlayers);
bool isSizeLocked(int nbPlayers, int songsLocked);
// The size before or after in the cycle 4, 8, 16, 32; 0 for a size outside it.
int nextSize(int nbPlayers);
int prevSize(int nbPlayers);
}  // namespace tour
