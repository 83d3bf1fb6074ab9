#pragma once
#include <cstddef>

#include "engine/backend/sdl/SdlDrawList.h"
#include "engine/backend/sdl/SdlGraphics.h"

namespace eng {

// A whole frame onto a target of w x h pixels, recorded into `list`: black, the 3D stage through every active
// camera in camera depth order, the canvases in their order above it, and the caret. Without `letters`, the
// labels' letters and the caret are left out (see recordGui).
void recordFrame(SdlGraphics& g, DrawList& list, int w, int h, bool letters = true);
// A whole frame drawn at once onto the renderer's target, past any FrameDrawer (for reading it back).
void drawFrameWhole(SdlGraphics& g, int w, int h, bool letters);
// The stage alone, onto the list's target.
void recordStage(SdlGraphics& g, DrawList& list);
// The triangles one camera would draw, built into reused buffers without drawing them (the CPU share of
// a frame, for measuring); returns how many vertices were built.
class Camera;
void collectStage(SdlGraphics& g, const Camera& cam, int w, int h);
size_t collectedVertices();
// The canvases in their order above the stage; without `letters`, the labels' shadows but not their letters
// (what the letters stand on, for measuring their contrast).
void recordGui(SdlGraphics& g, DrawList& list, bool letters = true);
// One label's letters alone where they stand, in opaque white (the coverage of its glyphs), drawn at once onto
// the renderer's target of w x h pixels.
struct UIDrawItem;
void drawLetterMask(SdlGraphics& g, const UIDrawItem& label, int w, int h);
// One picture alone where it stands, in black as opaque as its sprite is (the shape it is drawn in: on white,
// each pixel's darkness is its coverage), drawn at once onto the renderer's target of w x h pixels.
void drawPictureMask(SdlGraphics& g, const UIDrawItem& picture, int w, int h);
// What the focused input field shows while the player types: the caret.
void recordCaret(SdlGraphics& g, DrawList& list);

}  // namespace eng
