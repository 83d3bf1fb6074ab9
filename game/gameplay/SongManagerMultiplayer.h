#pragma once
#include <memory>

#include "gameplay/InGameMultiplayerReports.h"
#include "gameplay/SongManager.h"

// The online twin of the song engine: the same stage, clock, spawning and judging, but it drives the online
// in-song screen, and its opponent is the other band of a battle run by the battle client. The battle opens
// when the count-in ends, and a hold let go early is reported to the battle client; the online screen
// reports the hits and misses. With the practice flag set it plays locally against the given opponent band.
// It does not register itself in Game: whoever makes it keeps it and pulses it every frame (the stage of
// online play keeps it as the game's song engine, so the screens after a song find its screen).
class SongManagerMultiplayer : public SongManager {
 public:
  // Prepares and starts one song at once, without the loading overlay. The song's audio comes from its music
  // pack (a song that comes with the game, from the game's assets); without it the song does not start.
  void init(std::shared_ptr<MusicData> _song, bool _isPractice, std::shared_ptr<OpponentAi> _opponent) override;

  // The online in-song screen as the engine reports to it; null while there is none.
  InGameReports* inGame() const override;

 protected:
  bool reportsSongStages() const override { return false; }
  void introEnded() override;
  bool handsNotesToOpponent() const override { return IsPractice; }
  bool opponentDraws() const override { return IsPractice && Opponent != nullptr; }
  bool holdEffectScores() const override { return false; }
  void holdFrame(NoteData& note) override;
  void laneMissed(float t, int lane) override;
  void holdLetGo(float t, NoteData& note) override;
  void openScreen() override;

 private:
  template <class F>
  void reportOnline(F&& f) {
    if (auto* s = dynamic_cast<InGameMultiplayerReports*>(inGame())) f(*s);
    if (auto* o = dynamic_cast<InGameMultiplayerReports*>(Observer)) f(*o);
  }
  eng::Ref<uiWidget> onlineUi_;
};
