#pragma once
#include <functional>
#include <memory>

#include "engine/scene/Object.h"

class MusicData;

// What the older location screens share: the lock rule of their song cards, the reward bonus of a
// difficulty and the copy of a song's audio for a preview.
namespace legacy {
struct Needs {
  bool fame = false, equipment = false, member = false;
  bool all() const { return fame && equipment && member; }
};
Needs needsMet(const MusicData& song);
// The cash and fame a difficulty adds to a song's reward: Easy nothing, then 20 and 1 a level.
int cashBonus(int difficulty);
int fameBonus(int difficulty);
// The song's reward at a difficulty: the catalogue's own reward of the song with the bonus on it, never what
// an earlier choice wrote into the shared row, so choosing again never makes it grow.
struct Reward {
  int cash = 0, fame = 0;
};
Reward rewardAt(const MusicData& song, int difficulty);
// Copies the song's audio into the scene under `parent` (from the resource store for a built-in song, else
// from its music pack) and hands the copy over, or nothing when the song has no audio to copy.
void loadPreview(const MusicData& song, eng::Object* parent, std::function<void(eng::Ref<eng::Object>)> done);
// The instrument words of the lock texts by type 1 to 3, and the member words by type 1 to 4 ("" otherwise).
const char* instrumentWord(int type);
}  // namespace legacy
