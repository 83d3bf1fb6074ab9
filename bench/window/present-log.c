// Preloaded into the game by bench/window-bench.sh: writes the wall-clock time (ns) of every frame shown,
// one line each, to the file RD_PRESENT_LOG names. The game itself is not changed, so any build of it can be
// measured the same way. What is presented before the game first asks for events is not a frame of its loop
// (a probe of the window) and is not written.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;
typedef union SDL_Event SDL_Event;

static int looping;

int SDL_PollEvent(SDL_Event* event) {
  static int (*real)(SDL_Event*);
  if (!real) real = (int (*)(SDL_Event*))dlsym(RTLD_NEXT, "SDL_PollEvent");
  looping = 1;
  return real(event);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  static FILE* out;
  static int opened;
  if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  if (!looping) return;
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
