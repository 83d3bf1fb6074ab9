#pragma once
#include <cstddef>

#include "engine/backend/sdl/SdlGraphics.h"

namespace eng {

// The 3D stage through every active camera, in camera depth order, onto a target of w x h pixels.
void drawStage(SdlGraphics& g, int w, int h);
// The triangles one camera would draw, built into reused buffers without drawing them (the CPU share of
// a frame, for measuring); returns how many vertices were built.
class Camera;
void collectStage(SdlGraphics& g, const Camera& cam, int w, int h);
size_t collectedVertices();
// The canvases in their order above the stage; without `letters`, the labels' shadows but not their letters
// (what the letters stand on, for measuring their contrast).
void drawGui(SdlGraphics& g, int w, int h, bool letters = true);
// One label's letters alone where they stand, in opaque white: the coverage of its glyphs.
struct UIDrawItem;
void drawLetterMask(SdlGraphics& g, const UIDrawItem& label, int h);
// What the focused input field shows while the player types: the caret.
void drawCaret(SdlGraphics& g, int w, int h);

}  // namespace eng
