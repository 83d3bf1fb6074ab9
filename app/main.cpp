#include <cstdio>
#include <string>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

int main(int argc, char** argv) {
  int frames = 120;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--frames" && i + 1 < argc) frames = std::stoi(argv[++i]);
  std::printf("riffduel: the stage scene does not exist yet; booting the engine headless for %d frames\n", frames);
  eng::Headless::boot();
  eng::Headless::step(1.0f / 60.0f, frames);
  return 0;
}
