#pragma once
#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/sys/Vec.h"

// One note of a chart: its lane, hit time and hold length in seconds, and the state the song engine gives it
// while it is on the stage. A note is built once per play and never reused.
class NoteData {
 public:
  NoteData(int _index, float _hittime, float _holdtime);

  int index = 0;
  float hittime = 0;
  float holdtime = 0;
  eng::Ref<eng::Object> Obj;
  eng::Vec3 Pos0;
  eng::Vec3 Pos1;
  float T0 = 0;
  eng::Ref<eng::Object> Trail;
  float TrailLen = 0;
  float SuccTime = 0;
  float FailTime = 0;
  bool Hold = false;
  float HoldTime0 = 0;
  int HoldTouchIndex = 0;
  bool Success = false;
  bool Failed = false;
  bool Remove = false;
  bool Destroyed = false;
  int holdFxTimer = 0;
  float holdPtsTimer = 0;
  bool GivenToOpponent = false;

  // Removes the note's stage objects and flags it; the song engine sets Remove itself.
  void destroy();
};
