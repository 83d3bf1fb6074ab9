#pragma once
#include <cstddef>

#include "engine/backend/sdl/SdlDrawList.h"
#include "engine/backend/sdl/SdlGraphics.h"

namespace eng {

// A whole frame onto a target of w x h pixels, recorded into `list`: black, the 3D stage through every active
// camera in camera depth order, the canvases in their order above it, and the caret.
void recordFrame(SdlGraphics& g, DrawList& list, int w, int h);
// The stage alone, onto the list's target.
void recordStage(SdlGraphics& g, DrawList& list);
// The triangles one camera would draw, built into reused buffers without drawing them (the CPU share of
// a frame, for measuring); returns how many vertices were built.
class Camera;
void collectStage(SdlGraphics& g, const Camera& cam, int w, int h);
size_t collectedVertices();
// The canvases in their order above the stage.
void recordGui(SdlGraphics& g, DrawList& list);
// What the focused input field shows while the player types: the caret.
void recordCaret(SdlGraphics& g, DrawList& list);

}  // namespace eng
