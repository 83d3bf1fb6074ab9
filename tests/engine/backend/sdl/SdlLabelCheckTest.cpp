#ifdef RD_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlOffscreen.h"
#include "engine/backend/sdl/SdlPng.h"
#include "engine/sys/Paths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/Fixtures.h"

namespace {
using eng::Color;
using eng::Vec2;

class SdlLabelCheckTest : public rdtest::EngineTest {
 protected:
  static constexpr int W = 1136, H = 640;
  eng::Ref<eng::Object> widget(const char* name, eng::Object* parent, Vec2 pos, Vec2 size) {
    auto o = eng::Object::create(name, parent);
    o->transform.isRect = true;
    o->transform.anchoredPosition = pos;
    o->transform.sizeDelta = size;
    return o;
  }
};

// The labels are laid out with the fonts SDL_ttf draws; read without a window they measure the same.
TEST_F(SdlLabelCheckTest, TheFontsMeasureAlikeWithAndWithoutAWindow) {
  const std::string texts[] = {"PERFECT : 1630", "WWWWWWWWWWWWWWWWWWWWWWWW", "Dancing spirit", "9,999,999",
                               "Hall of fame"};
  const eng::FontFace faces[] = {{22}, {28}, {28, true}, {44, false, false, true}, {22, false, true}};
  std::vector<int> without;
  std::vector<eng::FontMetrics::Band> bands;
  for (const auto& f : faces) {
    for (const auto& t : texts) without.push_back(eng::FontMetrics::current().width(t, f));
    without.push_back(eng::FontMetrics::current().lineHeight(f));
    bands.push_back(eng::FontMetrics::current().inkOf("Hag", f));
  }
  eng::SdlOffscreen screen(W, H);
  ASSERT_TRUE(screen.ok());
  size_t i = 0, b = 0;
  for (const auto& f : faces) {
    for (const auto& t : texts)
      EXPECT_NEAR(eng::FontMetrics::current().width(t, f), without[i++], 2) << t << " " << f.px;
    EXPECT_NEAR(eng::FontMetrics::current().lineHeight(f), without[i++], 1) << f.px;
    auto band = eng::FontMetrics::current().inkOf("Hag", f);
    EXPECT_NEAR(band.top, bands[b].top, 1) << f.px;
    EXPECT_NEAR(band.bottom, bands[b++].bottom, 1) << f.px;
  }
}

// On the rendered picture: letters that are hard to read on what lies behind them, and a box's card that
// lets the labels under it show through, unless a dim hides them first.
TEST_F(SdlLabelCheckTest, ContrastIsMeasuredOnTheRenderedPicture) {
  eng::SdlOffscreen screen(W, H);
  ASSERT_TRUE(screen.ok());
  auto canvas = eng::Object::create("Canvas GUI");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto card = widget("card", canvas.get(), {0, 0}, {600, 300});
  auto ground = card->addComponent<eng::Image>();  // white, as the band screen's cards were
  auto label = widget("txtName", card.get(), {0, 0}, {500, 50});
  auto t = label->addComponent<eng::Text>();
  t->text = "+7% FAME on a victory";
  t->fontSize = 22;
  t->color = {0.604f, 0.627f, 0.706f, 1};  // the palette's muted grey
  auto check = [&] {
    screen.draw();
    return screen.labelCheck();
  };
  auto lines = check();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Canvas GUI/card/txtName | contrast 2.", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("(needs 4.5:1)"), std::string::npos) << lines[0];
  t->fontSize = 28;  // large text needs 3:1, which muted grey on white still misses
  lines = check();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(needs 3:1)"), std::string::npos) << lines[0];
  ground->color = {0.110f, 0.122f, 0.180f, 1};  // the dark card of the palette
  EXPECT_TRUE(check().empty()) << check().front();

  // A box's translucent card drawn over the label, without a dim under it.
  auto box = widget("box", canvas.get(), {0, 0}, {700, 400});
  box->addComponent<eng::Image>()->color = {0.110f, 0.122f, 0.180f, 0.9f};
  t->color = {0.949f, 0.949f, 0.949f, 1};
  lines = check();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Canvas GUI/card/txtName | seen through Canvas GUI/box", 0), 0u) << lines[0];
  // The dim behind the box hides what lies under it.
  auto dim = widget("dim", canvas.get(), {0, 0}, {0, 0});
  dim->transform.anchorMin = {0, 0};
  dim->transform.anchorMax = {1, 1};
  dim->addComponent<eng::Image>()->color = {0.071f, 0.078f, 0.125f, 0.75f};
  dim->setSiblingIndex(box->siblingIndex());
  EXPECT_TRUE(check().empty()) << check().front();
}

// A card drawn from a round sprite (an ellipse across its rectangle): letters that reach its see-through ends
// leave the card a player sees, though they stay inside its rectangle; moved in from the ends they are tidy.
TEST_F(SdlLabelCheckTest, LettersOffTheDrawnShapeOfTheirCardAreFound) {
  std::string dir = rdtest::tempDir("shapes");
  std::filesystem::create_directories(dir + "/Sprites");
  const int n = 64;
  std::vector<uint32_t> disc(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - n / 2.0f) / (n / 2.0f),
            dy = (static_cast<float>(y) + 0.5f - n / 2.0f) / (n / 2.0f);
      float a = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * n / 2.0f, 0.0f, 1.0f);
      disc[static_cast<size_t>(y) * n + x] = (static_cast<uint32_t>(a * 255 + 0.5f) << 24) | 0x1C1F2Eu;
    }
  ASSERT_TRUE(eng::writePng(dir + "/Sprites/disc.png", n, n, disc));
  std::string assets = eng::Paths::assetsDir();
  eng::Paths::setAssetsDir(dir);
  eng::SdlOffscreen screen(W, H);
  ASSERT_TRUE(screen.ok());
  auto canvas = eng::Object::create("Canvas GUI");
  canvas->transform.isRect = true;
  canvas->addComponent<eng::Canvas>();
  auto card = widget("plate", canvas.get(), {0, 0}, {360, 60});
  card->addComponent<eng::Image>()->sprite = "Sprites/disc";
  auto label = widget("txt", card.get(), {0, 0}, {330, 40});
  auto t = label->addComponent<eng::Text>();
  t->text = "59.9 secs";
  t->fontSize = 28;
  t->alignment = 3;  // from its left end, where the ellipse is thin
  screen.draw();
  auto lines = screen.labelCheck();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Canvas GUI/plate/txt | leaves the shape of its card Canvas GUI/plate (", 0), 0u)
      << lines[0];
  t->alignment = 4;  // in the middle, well inside it
  screen.draw();
  lines = screen.labelCheck();
  EXPECT_TRUE(lines.empty()) << lines.front();
  eng::Paths::setAssetsDir(assets);
}

}  // namespace
#endif
