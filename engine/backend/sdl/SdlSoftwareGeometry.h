#pragma once
#include <SDL.h>

#include <vector>

namespace eng {

// SDL's software rasteriser (SDL 2.26) keeps a textured triangle's texel coordinate times its doubled area
// in fixed point in a plain int: a large textured triangle (a backdrop over the whole window) overflows it
// and reads far outside the texture. Rewrites one batch's triangles for that renderer: each one's corners
// turned so the corner nearest the texture's origin comes last (the product is then smallest; the
// rasteriser's result does not depend on the order), split at its edges' midpoints while it is still too
// large, and dropped where it lies wholly outside the target or is not finite.
// `texW` x `texH`: the batch texture's size in texels; the target is `w` x `h` pixels.
void fitTrianglesForSoftware(const SDL_Vertex* verts, const int* indices, int indexCount, int texW, int texH, int w,
                             int h, std::vector<SDL_Vertex>& outVerts, std::vector<int>& outIndices);

}  // namespace eng
