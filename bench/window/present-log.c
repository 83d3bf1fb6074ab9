// Preloaded into the game by bench/window-bench.sh: writes the wall-clock time (ns) of every frame shown,
// one line each, to the file RD_PRESENT_LOG names. The game itself is not changed, so any build of it can be
// measured the same way.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  static FILE* out;
  static int opened;
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  if (!opened) {
    opened = 1;
    const char* path = getenv("RD_PRESENT_LOG");
    out = path ? fopen(path, "w") : NULL;
    if (out) setvbuf(out, NULL, _IOLBF, 0);
  }
  if (!out) return;
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  fprintf(out, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
}
