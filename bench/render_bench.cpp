#ifdef RD_HAVE_SDL
#include <benchmark/benchmark.h>

#include "engine/backend/headless/Headless.h"
#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"
#include "engine/sys/Application.h"

namespace {
using eng::Object;

std::shared_ptr<eng::Material> colour(eng::Color c) {
  auto m = std::make_shared<eng::Material>();
  m->setColor(c);
  return m;
}

void add(const char* mesh, eng::Vec3 pos, eng::Vec3 scale, const std::shared_ptr<eng::Material>& m, int order) {
  auto o = Object::create(mesh);
  o->transform.localPosition = pos;
  o->transform.localScale = scale;
  auto r = o->addComponent<eng::MeshRenderer>();
  r->meshName = mesh;
  r->sharedMaterial = m;
  r->sortingOrder = order;
}

// The song stage as the game shows it: the tilted game camera, four lanes with their light bands, and
// `notes` notes spread over the lanes, every fifth one a hold with its trail.
void buildStage(int notes) {
  auto cam = Object::create("GameCam");
  cam->transform.localPosition = {0, 7, -6};
  cam->transform.localEulerAngles = {40.84f, 0, 0};
  cam->addComponent<eng::Camera>()->orthographicSize = 17.9f / (1136.0f / 639.0f) / 2;
  auto lane = colour({0.35f, 0.35f, 0.4f, 1});
  auto band = colour({1, 1, 0.8f, 0.6f});
  auto trail = colour({0.9f, 0.9f, 1, 0.7f});
  std::shared_ptr<eng::Material> gems[] = {colour({0.2f, 0.8f, 0.2f, 1}), colour({0.9f, 0.2f, 0.2f, 1}),
                                           colour({0.95f, 0.85f, 0.2f, 1}), colour({0.2f, 0.4f, 0.95f, 1})};
  for (int l = 0; l < 4; ++l) {
    float x = -3.0f + 2.0f * static_cast<float>(l);
    add("lane", {x, 0, 6}, {1.6f, 1, 14}, lane, 0);
    add("lightBand", {x, 0.01f, 0.5f}, {1.6f, 1, 1}, band, 1);
  }
  for (int i = 0; i < notes; ++i) {
    int l = i % 4;
    float x = -3.0f + 2.0f * static_cast<float>(l);
    float z = 0.2f + 12.0f * static_cast<float>(i / 4) / static_cast<float>(notes / 4);
    if (i % 5 == 0) add("holdTrail", {x, 0.02f, z + 0.5f}, {0.5f, 1, 1}, trail, 2);
    add("note", {x, 0.05f, z}, {1.3f, 1, 1.3f}, gems[l], 3);
  }
}

// Draws the stage `range(0)` notes, rasterised (full) or only built (what the CPU does for a GPU renderer).
void drawStage(benchmark::State& state, bool rasterise) {
  eng::Headless::boot(1136, 639);
  eng::SdlEvents::init();
  {
    eng::SdlOffscreen screen(1136, 639);
    if (!screen.ok()) {
      state.SkipWithError("no software renderer");
      return;
    }
    buildStage(static_cast<int>(state.range(0)));
    eng::Headless::step();  // wake everything
    size_t verts = 0;
    for (auto _ : state) {
      if (rasterise) {
        screen.draw();
      } else {
        verts = screen.buildStage();
      }
    }
    if (!rasterise) state.counters["vertices"] = static_cast<double>(verts);
  }
  eng::Headless::boot();
  eng::SdlEvents::quit();
}

// One frame of the stage through SDL's software renderer at 1136 x 639: the cost is mostly the pixels filled.
void BM_DrawStageSoftware(benchmark::State& state) { drawStage(state, true); }
BENCHMARK(BM_DrawStageSoftware)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The CPU share of the same frame: culling, sorting and the triangles built for the renderer.
void BM_BuildStageGeometry(benchmark::State& state) { drawStage(state, false); }
BENCHMARK(BM_BuildStageGeometry)->Arg(200)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
#endif
