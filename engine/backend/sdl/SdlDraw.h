#pragma once
#include "engine/backend/sdl/SdlGraphics.h"

namespace eng {

// The 3D stage through every active camera, in camera depth order, onto a target of w x h pixels.
void drawStage(SdlGraphics& g, int w, int h);
// The canvases in their order above the stage.
void drawGui(SdlGraphics& g, int w, int h);
// What the focused input field shows while the player types: the caret.
void drawCaret(SdlGraphics& g, int w, int h);

}  // namespace eng
