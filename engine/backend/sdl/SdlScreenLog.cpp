/*
 * Logs the shown panels and clickable buttons whenever they differ from the last logged state.
 * check gathers both into one string and compares it with the one kept in last(); reset empties
 * that, so the next check logs again if anything is shown.
 */
#include "engine/backend/sdl/SdlScreenLog.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/sys/Application.h"
#include "engine/sys/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UISystem.h"

namespace eng {
namespace {
std::string& last() {
  static std::string s;
  return s;
}

// Walks the tree depth first. An inactive or destroyed object ends its branch, but a button that
// takes no input is merely passed over and its children are still visited. The y is flipped: 700
// on a screen 720 high is logged as 20.
void buttons(Object& o, std::vector<std::string>& out) {
  if (!o.activeSelf() || o.isDestroyed()) return;
  if (auto b = o.getComponent<Button>(); b && b->interactable && b->enabled() && CanvasGroup::allowsInput(o))
    if (auto c = RectLayout::screenCenter(o))
      out.push_back("button: " + o.path() + " " + std::to_string(std::lround(c->x)) + " " +
                    std::to_string(std::lround(static_cast<float>(Screen::height()) - c->y)));
  for (const auto& ch : o.children()) buttons(*ch, out);
}
}  // namespace

void SdlScreenLog::reset() { last().clear(); }

void SdlScreenLog::check() {
  std::string screen;
  std::vector<Canvas*> canvases = UISystem::canvases();
  for (Canvas* c : canvases)
    for (const auto& panel : c->gameObject().children())
      if (panel->activeSelf() && !panel->isDestroyed())
        screen += (screen.empty() ? "" : ", ") + c->gameObject().name + "/" + panel->name;
  // A change of the clickable buttons alone (a retry that hides its button) counts as a new screen too.
  std::vector<std::string> lines;
  for (Canvas* c : canvases) buttons(c->gameObject(), lines);
  std::string all = screen;
  for (const auto& l : lines) all += "\n" + l;
  if (all == last()) return;
  last() = all;
  Log::write("screen: " + screen);
  for (const auto& l : lines) Log::write(l);
}

}  // namespace eng
