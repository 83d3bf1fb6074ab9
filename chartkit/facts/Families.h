#pragma once
#include <span>

#include "chartkit/FactKinds.h"

// The families of fact kinds, one file each; FactKinds.cpp registers them in this order.
namespace facts {

std::span<const Kind> countKinds();         // CountFacts.cpp: calls, notes, lanes, named calls, chords, steps
std::span<const Kind> holdKinds();          // HoldFacts.cpp: holds, their lengths and what lies inside them
std::span<const Kind> measureKinds();       // MeasureFacts.cpp: row counts and measures
std::span<const Kind> callRelationKinds();  // CallRelations.cpp: sets made from another call for call
std::span<const Kind> setRelationKinds();   // SetRelations.cpp: notes and measures against another set
std::span<const Kind> stretchKinds();       // StretchFacts.cpp: a fact over a stretch of beats or off lane 4
std::span<const Kind> rowKinds();           // RowFacts.cpp: where a set's calls lie on the row grid
std::span<const Kind> rowRelationKinds();   // RowRelations.cpp: two sets compared row position by row position
std::span<const Kind>
traitKinds();  // TraitFacts.cpp: stretches, passages, pauses, lane patterns, sets made from others
std::span<const Kind> shapeKinds();    // ShapeFacts.cpp: row counts by measure, steps, windows, holds, other classes
std::span<const Kind> patternKinds();  // PatternFacts.cpp: lane runs, steps, hold starts, rates, chord groups

}  // namespace facts
