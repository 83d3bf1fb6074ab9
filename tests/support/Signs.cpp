/*
 * Maps a sprite name to its sign through one small table, and records a test failure without
 * stopping the test when the image asked for is missing or cannot be seen.
 */
#include "tests/support/Signs.h"

#include <gtest/gtest.h>

#include "engine/backend/headless/Headless.h"
#include "engine/ui/Image.h"

namespace rdtest {
namespace {
const struct {
  const char* sprite;
  Sign sign;
} kSigns[] = {
    {"Sprites/Icons/check", Sign::Success},
    {"Sprites/Icons/warning", Sign::Warning},
    {"Sprites/Icons/error", Sign::Error},
};
}  // namespace

void PrintTo(Sign s, std::ostream* os) {
  // Indexed by the enum's value, so the order must follow Sign's declaration: Warning is 2 and
  // prints "warning".
  const char* names[] = {"no sign", "success", "warning", "error"};
  *os << names[static_cast<int>(s)];
}

Sign signOf(const std::string& sprite) {
  for (const auto& s : kSigns)
    if (sprite == s.sprite) return s.sign;
  return Sign::None;
}

Sign shownSign(eng::Object& root, const std::string& path) {
  auto o = root.tryFind(path);
  if (!o) {
    ADD_FAILURE() << root.name << " has no " << path;
    return Sign::None;
  }
  eng::UiCheck seen = eng::Headless::visible(*o);
  // An unseen image still has its sprite read, so the caller gets its sign as well as the failure.
  if (!seen) ADD_FAILURE() << root.name << "/" << path << ": " << seen.why;
  auto img = o->getComponent<eng::Image>();
  if (!img) {
    ADD_FAILURE() << root.name << "/" << path << " is no image";
    return Sign::None;
  }
  return signOf(img->sprite);
}

}  // namespace rdtest
