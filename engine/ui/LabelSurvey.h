#pragma once
#include <string>
#include <vector>

#include "engine/ui/TextLayout.h"
#include "engine/ui/UISystem.h"

namespace eng {

// The labels of a frame as a player meets them: where their letters fall, what they stand on and what is
// drawn over them. Rectangles are in canvas units. The label checks (Headless::untidyLabels, the contrast
// check on a rendered frame) judge from this.
struct LabelSeen {
  size_t item = 0;  // its index in the frame's drawables
  const Object* label = nullptr;
  TextLayout layout;      // in pixels, in its rectangle as it stands once its pop ends
  float scale = 1;        // how much its transforms scale it now
  bool fleeting = false;  // its text is a fleeting word
  UIRect rect;            // its rectangle
  UIRect ink;             // its letters
  // The picture its letters stand on: the last one drawn before it under their centre; null on nothing.
  const Object* surface = nullptr;
  size_t surfaceItem = 0;  // its index in the frame's drawables, when there is a surface
  UIRect surfaceRect;
  float surfaceScale = 1;
  // A card at rest (a nine-sliced picture or a plain colour) drawn before the label, after the surface or on a
  // canvas below, whose edge its letters cross, some on it and some off: a neighbouring key cap that the
  // letters run onto, a screen's card whose edge shows through a plate over it. Null when there is none.
  const Object* crossed = nullptr;
  UIRect crossedRect;
  // Whether the surface, a card smaller than the screen, is cut by the screen's edge.
  bool surfaceOffScreen = false;
  // A picture of another canvas drawn over part of the surface (a card smaller than the screen) but none of
  // the letters: the card is cut. Null when there is none.
  const Object* surfaceCut = nullptr;
  // A picture drawn later over all of its letters, the topmost such one that does not cover the whole
  // screen when there is one; null when nothing covers them. A label under a cover is no label a player
  // reads: the screen's dim or a box's card hides it.
  const Object* cover = nullptr;
  bool dimmed = false;  // each picture over all of its letters covers the whole screen (the dim behind a box)
  // A picture at rest drawn later over part of its letters; null when there is none (or when it is covered).
  const Object* under = nullptr;
  // Letters of its text that the face of their run has no glyph for, each once: they show as boxes.
  std::u32string lacking;
};

class LabelSurvey {
 public:
  // The room letters leave to the edge of a card (TextLayout::padding), in canvas units, for a card
  // scaled by `scale` in a pop.
  static float paddingOf(const UIRect& card, float scale = 1);
  // Whether the label stands still (no pop scales it, no fleeting word): only then is it judged against the
  // other labels and what lies behind it.
  static bool atRest(const LabelSeen& s);
  // The labels with some text and some opacity among `items` (the frame's drawables, in draw order).
  static std::vector<LabelSeen> of(const std::vector<UIDrawItem>& items, FontMetrics& m = FontMetrics::current());
  // Whether two rectangles share some area.
  static bool overlap(const UIRect& a, const UIRect& b);
  // Whether `inner` lies inside `outer`, give or take `slack`.
  static bool inside(const UIRect& inner, const UIRect& outer, float slack);
};

}  // namespace eng
