#include "gameplay/NoteData.h"

NoteData::NoteData(int _index, float _hittime, float _holdtime)
    : index(_index), hittime(_hittime), holdtime(_holdtime) {}

void NoteData::destroy() {
  if (Obj) eng::destroy(Obj);
  if (Trail) eng::destroy(Trail);
  Obj.reset();
  Trail.reset();
  Destroyed = true;
}
