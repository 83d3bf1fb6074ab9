#include "engine/sys/Application.h"

namespace eng {
namespace {
bool gPreview = false;
bool gQuit = false;
int gW = 1136, gH = 639;
}  // namespace

bool Application::isDesktopPreview() { return gPreview; }
void Application::setDesktopPreview(bool on) { gPreview = on; }
std::string Application::identifier() { return "com.riffduel.game"; }
std::string Application::version() { return "1.22"; }
void Application::quit() { gQuit = true; }
bool Application::quitRequested() { return gQuit; }

int Screen::width() { return gW; }
int Screen::height() { return gH; }
void Screen::setSize(int w, int h) {
  gW = w > 0 ? w : 1;
  gH = h > 0 ? h : 1;
}

}  // namespace eng
