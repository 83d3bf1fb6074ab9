#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "engine/store/RewardedVideo.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class TournamentBracket;
class uiInGame;

// What the screens after a song share: the way back to the in-song screen of the last song, the tournament
// that runs, the crowd sounds, and the rewarded video.
namespace postsong {

// The in-song screen of the last song, which the result screen and the fame box hand back to; without one, a
// line in the log naming the step that found none, and null.
uiInGame* inSong(const char* step);
// The bracket of the tournament that runs, or none.
TournamentBracket* runningTournament();
bool onTournament();
// A copy of a sound template under the music layer, playing; empty when there is no such template.
eng::Ref<eng::AudioSource> playSound(const std::string& path);
void destroySound(eng::Ref<eng::AudioSource>& sound);
// The victory's cheer: it outlives the victory screen until the cash box closes.
eng::Ref<eng::AudioSource>& cheer();

// The placement every screen of the game asks the rewarded-video service for.
inline constexpr const char* kVideoPlacement = "rewardedVideo";
// Shows a video when one is ready, its result going to `onResult`; false (and nothing shown) otherwise.
bool showVideo(std::function<void(eng::store::ShowResult)> onResult);
// The result's log line: "add successfully shown", "add skiped" or "add failed".
void logVideo(eng::store::ShowResult r);

// The picture of an id in one of a template's lists; "" for an id the list does not hold.
const std::string& spriteAt(const std::vector<std::string>& list, int id);
// A whole number of points held in a float, as its plain decimal text (1250).
std::string points(float v);

}  // namespace postsong
