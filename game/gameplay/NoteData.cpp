#include "gameplay/NoteData.h"

#include "gameplay/StagePool.h"

NoteData::NoteData(int _index, float _hittime, float _holdtime)
    : index(_index), hittime(_hittime), holdtime(_holdtime) {}

// The note's objects go back to the stage's pools (or are destroyed when they were made without one).
void NoteData::destroy() {
  releaseStageObject(Obj);
  releaseStageObject(Trail);
  Destroyed = true;
}
