#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlGraphics.h"

namespace eng {

// The labels of the frame that a player would find untidy or hard to read, as "<path> | <why>" lines:
// those Headless::untidyLabels finds, labels whose letters have less contrast on the rendered picture than
// WCAG 2.1 AA asks (4.5:1, 3:1 for large text), labels under a box's card that still show through it, and
// labels whose letters leave the drawn shape of the card they stand on (its see-through corners).
// `draw(letters)` draws the whole frame onto the renderer's target, without the labels' letters when false;
// the check draws with it and leaves the frame drawn as it was.
class SdlLabelCheck {
 public:
  static std::vector<std::string> run(SdlGraphics& g, int w, int h, const std::function<void(bool letters)>& draw);
  // How near (in pixels) letters may come to the edge of the drawn shape of the card they stand on, and how
  // much of them (in whole pixels of coverage: antialiased edges) may still come nearer.
  static constexpr int kShapeMargin = 2;
  static constexpr float kOffShape = 4.0f;
  // How much a covered label may still show through a box's card.
  static constexpr float kSeenThrough = 1.25f;
};

}  // namespace eng
