#pragma once
#include <algorithm>
#include <vector>

#include "core/Game.h"
#include "engine/backend/headless/Headless.h"
#include "gameplay/GameCam.h"
#include "gameplay/MusicData.h"
#include "gameplay/NoteData.h"
#include "gameplay/SongManager.h"

namespace rdtest {

// A finger on each lane of the running song, as a player plays it: every note whose window closes before
// `length` seconds of the song is tapped on its beat where its lane shows on screen, and held to its end.
class LaneFingers {
 public:
  static constexpr float kDt = 1.0f / 60;

  // A finger down or up on a lane at a song time.
  struct Touch {
    float at;
    int lane;
    bool down;
  };
  void fingersFor(const MusicData& s, float length) {
    const SongManager& e = *Game::songManager;
    for (const auto& n : s.Notes) {
      if (n->hittime + e.InputOffsetT >= length) continue;
      float hit = e.IntroTime + n->hittime;
      touches.push_back({hit, n->index, true});
      touches.push_back({hit + std::max(n->holdtime + 0.03f, 0.06f), n->index, false});
      ++notes;
    }
    std::stable_sort(touches.begin(), touches.end(), [](const Touch& a, const Touch& b) { return a.at < b.at; });
  }
  static eng::Vec2 onLane(int lane) {
    eng::Vec3 q = Game::Cam->getScreenPosition({Game::songManager->NotePosX[static_cast<size_t>(lane)], 0, 0});
    return {q.x, q.y};
  }
  // Plays frame by frame up to song time `t`: each touch lands between two frames, stamped with the device
  // moment of its song time (measured on the song clock, which stands still through a pause).
  void playTo(float t) {
    SongManager& e = *Game::songManager;
    while (e.Active && e.songTime() < t) {
      double base = eng::Headless::clock() - static_cast<double>(e.songTime());
      double frameEnd = eng::Headless::clock() + kDt;
      while (next < touches.size() && base + touches[next].at <= frameEnd) {
        const Touch& k = touches[next++];
        if (k.down)
          eng::Headless::touchDown(k.lane, onLane(k.lane), base + k.at);
        else
          eng::Headless::touchUp(k.lane);
      }
      eng::Headless::step(kDt);
    }
  }
  // The song time of the start of the first gap of `gap` seconds without a note after `from`.
  float quietAfter(float from, float gap) const {
    float last = from;
    for (const auto& k : touches) {
      if (k.at < from) continue;
      if (k.down && k.at - last >= gap) return last;
      last = std::max(last, k.at);
    }
    return last;
  }

  std::vector<Touch> touches;
  size_t next = 0;
  int notes = 0;
};

}  // namespace rdtest
