#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/headless/Headless.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/GridList.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/support/Fixtures.h"

using namespace eng;

namespace {
std::vector<std::string> gClicks;

class ClickProbe : public Component {
 public:
  void btnA() { gClicks.push_back("A"); }
  void btnB() { gClicks.push_back("B"); }
};
Class<ClickProbe> regProbe("UiTestClickProbe", [](Class<ClickProbe>& c) {
  c.handler("btnA", &ClickProbe::btnA);
  c.handler("btnB", &ClickProbe::btnB);
});

Json rect(Vec2 pos, Vec2 size, Vec2 amin = {0.5f, 0.5f}, Vec2 amax = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
  return {{"anchored", {pos.x, pos.y}},
          {"size", {size.x, size.y}},
          {"anchorMin", {amin.x, amin.y}},
          {"anchorMax", {amax.x, amax.y}},
          {"pivot", {pivot.x, pivot.y}}};
}

Json button(const std::string& name, const std::string& handler, Vec2 pos, Vec2 size) {
  return {
      {"name", name},
      {"rect", rect(pos, size)},
      {"components", {{{"type", "Image"}}, {{"type", "Button"}, {"fields", {{"onClick", {{"handler", handler}}}}}}}}};
}

// A canvas with a panel holding two buttons side by side.
Json canvasWithPanel(const std::string& canvasName, int order) {
  Json panel = {
      {"name", "panel"},
      {"rect", rect({0, 0}, {600, 300})},
      {"components", {{{"type", "UiTestClickProbe"}}}},
      {"children", {button("btnA", "btnA", {-150, 0}, {200, 100}), button("btnB", "btnB", {150, 0}, {200, 100})}}};
  return {{"name", canvasName},
          {"components", {{{"type", "Canvas"}, {"fields", {{"sortingOrder", order}}}}}},
          {"children", {panel}}};
}

Vec2 centreOf(const std::string& path) {
  auto o = findObject(path);
  EXPECT_TRUE(o) << path;
  return o ? RectLayout::screenCenter(*o).value_or(Vec2{-1, -1}) : Vec2{-1, -1};
}

class UiTest : public rdtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gClicks.clear();
  }
};

TEST_F(UiTest, CanvasMapsScreenPixelsToReferenceUnits) {
  Headless::boot(1920, 1080);
  EXPECT_NEAR(Canvas::unitsPerPixel(), 1136.0f / 1920.0f, 1e-6f);
  EXPECT_EQ(Canvas::screenToCanvas({960, 540}), (Vec2{0, 0}));
  EXPECT_NEAR(Canvas::screenToCanvas({1920, 540}).x, 568.0f, 1e-3f);
  EXPECT_NEAR(Canvas::size().y, 639.0f, 0.01f);
  Vec2 back = Canvas::canvasToScreen(Canvas::screenToCanvas({100, 200}));
  EXPECT_NEAR(back.x, 100, 1e-3f);
  EXPECT_NEAR(back.y, 200, 1e-3f);
}

TEST_F(UiTest, LayoutFollowsAnchorsPivotAndScale) {
  Headless::boot(1136, 639);
  Json root = {{"name", "C"},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {{{"name", "topLeft"}, {"rect", rect({10, -10}, {100, 50}, {0, 1}, {0, 1}, {0, 1})}},
                 {{"name", "stretch"}, {"rect", rect({0, 0}, {-136, -39}, {0, 0}, {1, 1})}},
                 {{"name", "scaled"},
                  {"rect", rect({100, 0}, {200, 100})},
                  {"scale", {0.5, 0.5, 1}},
                  {"children", {{{"name", "inner"}, {"rect", rect({100, 0}, {40, 40})}}}}}}}};
  Resources::instantiate(root, "test");
  auto r = RectLayout::rectOnCanvas(*findObject("C/topLeft"));
  ASSERT_TRUE(r);
  float top = 639.0f * 0.5f;
  EXPECT_NEAR(r->xMin, -568 + 10, 1e-3f);
  EXPECT_NEAR(r->yMax, top - 10, 1e-3f);
  EXPECT_NEAR(r->size().x, 100, 1e-3f);
  auto s = RectLayout::rectOnCanvas(*findObject("C/stretch"));
  EXPECT_NEAR(s->size().x, 1000, 1e-3f);
  EXPECT_NEAR(s->size().y, 600, 1e-3f);
  // Scale shrinks the object about its pivot, and its children with it.
  auto sc = RectLayout::rectOnCanvas(*findObject("C/scaled"));
  EXPECT_NEAR(sc->xMin, 50, 1e-3f);
  EXPECT_NEAR(sc->xMax, 150, 1e-3f);
  auto in = RectLayout::rectOnCanvas(*findObject("C/scaled/inner"));
  EXPECT_NEAR(in->center().x, 150, 1e-3f);
  EXPECT_NEAR(in->size().x, 20, 1e-3f);
  // Not on a canvas: no rectangle.
  auto loose = Object::create("loose");
  EXPECT_FALSE(RectLayout::rectOnCanvas(*loose));
}

TEST_F(UiTest, GridListPlacesItemsInInsertionOrder) {
  Json root = {
      {"name", "C"},
      {"components", {{{"type", "Canvas"}}}},
      {"children",
       {{{"name", "list"},
         {"rect", rect({0, 0}, {300, 300})},
         {"components",
          {{{"type", "GridList"}, {"fields", {{"cellSize", {100, 50}}, {"spacing", {10, 5}}, {"columns", 2}}}}}}}}}};
  Resources::instantiate(root, "test");
  auto list = findObject("C/list");
  Ref<GridList> grid = list->getComponent<GridList>();
  for (const char* n : {"z", "a", "m"}) grid->add(*Object::create(n));
  auto names = [&] {
    std::string s;
    for (Object* o : grid->items()) s += o->name;
    return s;
  };
  EXPECT_EQ(names(), "zam");
  auto cell = [&](const char* n) {
    return RectLayout::rectOnCanvas(*findObject(std::string("C/list/") + n))->center();
  };
  EXPECT_NEAR(cell("z").x, -150 + 50, 1e-3f);
  EXPECT_NEAR(cell("z").y, 150 - 25, 1e-3f);
  EXPECT_NEAR(cell("a").x, -150 + 160, 1e-3f);
  EXPECT_NEAR(cell("m").y, 150 - 80, 1e-3f);
  // A hidden item gives up its cell.
  findObject("C/list/z")->setActive(false);
  EXPECT_EQ(names(), "am");
  EXPECT_NEAR(cell("a").x, -150 + 50, 1e-3f);
  grid->clear();
  EXPECT_TRUE(grid->items().empty());
}

TEST_F(UiTest, RaycastFindsTopmostTargetAndItsButton) {
  Resources::instantiate(canvasWithPanel("Canvas GUI", 0), "test");
  Vec2 a = centreOf("Canvas GUI/panel/btnA");
  Vec2 b = centreOf("Canvas GUI/panel/btnB");
  EXPECT_TRUE(UISystem::isPointerOverUI(a));
  EXPECT_FALSE(UISystem::isPointerOverUI({2, 2}));  // outside the panel (the panel has no image)
  ASSERT_TRUE(UISystem::buttonAt(a));
  EXPECT_EQ(UISystem::buttonAt(a)->owner()->name, "btnA");
  EXPECT_TRUE(UISystem::clickAt(b));
  EXPECT_EQ(gClicks, (std::vector<std::string>{"B"}));
  // A label on the button still presses it: hits go up to the button.
  auto label = Object::create("label", findObject("Canvas GUI/panel/btnA").get());
  label->addComponent<Text>();
  EXPECT_EQ(UISystem::buttonAt(a)->owner()->name, "btnA");
}

TEST_F(UiTest, HigherCanvasCoversLowerOne) {
  Resources::instantiate(canvasWithPanel("Canvas Loading", 10), "test");
  Resources::instantiate(canvasWithPanel("Canvas GUI", 0), "test");
  Vec2 a = centreOf("Canvas GUI/panel/btnA");
  Button* hit = UISystem::buttonAt(a);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->owner()->parent()->parent()->name, "Canvas Loading");
  // A full-screen blocker without a button takes the hit and presses nothing.
  auto cover = Object::create("cover", findObject("Canvas Loading").get());
  cover->transform.isRect = true;
  cover->transform.anchorMin = {0, 0};
  cover->transform.anchorMax = {1, 1};
  cover->addComponent<Image>();
  EXPECT_FALSE(UISystem::clickAt(a));
  EXPECT_TRUE(gClicks.empty());
  // A group that does not block raycasts lets it through.
  findObject("Canvas Loading")->addComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_TRUE(UISystem::clickAt(a));
  EXPECT_EQ(gClicks, (std::vector<std::string>{"A"}));
}

TEST_F(UiTest, GroupThatRefusesInputDisablesItsButtons) {
  Resources::instantiate(canvasWithPanel("Canvas GUI", 0), "test");
  Ref<CanvasGroup> g = findObject("Canvas GUI/panel")->addComponent<CanvasGroup>();
  g->interactable = false;
  EXPECT_FALSE(Headless::pressButton("Canvas GUI/panel/btnA"));
  EXPECT_FALSE(UISystem::clickAt(centreOf("Canvas GUI/panel/btnA")));
  g->interactable = true;
  EXPECT_TRUE(Headless::pressButton("Canvas GUI/panel/btnA"));
  EXPECT_EQ(gClicks.size(), 1u);
}

TEST_F(UiTest, TouchPressAndReleaseOnTheSameButtonClicks) {
  Resources::instantiate(canvasWithPanel("Canvas GUI", 0), "test");
  Vec2 a = centreOf("Canvas GUI/panel/btnA");
  Vec2 b = centreOf("Canvas GUI/panel/btnB");
  struct Case {
    const char* what;
    Vec2 down, up;
    std::vector<std::string> clicks;
  } cases[] = {
      {"tap on A", a, a, {"A"}},
      {"slide from A to B", a, b, {}},
      {"press outside, release on B", {1, 1}, b, {}},
  };
  for (const auto& c : cases) {
    gClicks.clear();
    Headless::touchDown(3, c.down);
    Headless::step();
    EXPECT_TRUE(gClicks.empty()) << c.what;  // nothing on the press
    Headless::touchMove(3, c.up);
    Headless::step();
    Headless::touchUp(3);
    Headless::step();
    EXPECT_EQ(gClicks, c.clicks) << c.what;
  }
  // The mouse works the same way.
  gClicks.clear();
  Headless::mouse(b, true);
  Headless::step();
  Headless::mouse(b, false);
  Headless::step();
  EXPECT_EQ(gClicks, (std::vector<std::string>{"B"}));
}

TEST_F(UiTest, FilledImageShowsItsLeftShare) {
  Image img;
  img.type = Image::Filled;
  img.setFillAmount(0.25f);
  UIRect r = img.shownRect({-100, -10, 100, 10});
  EXPECT_FLOAT_EQ(r.xMax, -50);
  img.setFillAmount(3);
  EXPECT_FLOAT_EQ(img.fillAmount, 1);
  img.type = Image::Simple;
  img.setFillAmount(0);
  EXPECT_FLOAT_EQ(img.shownRect({-100, -10, 100, 10}).xMax, 100);
}

TEST_F(UiTest, RichTextParsesMarkupAndPlainTextNever) {
  Color white{1, 1, 1, 1}, red{1, 0, 0, 1};
  struct Case {
    std::string markup;
    std::string shown;
    size_t runs;
  } cases[] = {
      {"plain", "plain", 1},
      {"a <b>bold</b> c", "a bold c", 3},
      {"<color=#FF0000>red</color>", "red", 1},
      {"<color=red><size=30>x</size></color>y", "xy", 2},
      {"<u>not a tag</u>", "<u>not a tag</u>", 1},
      {"</b>stray", "</b>stray", 1},
      {"<color=#XYZ>bad</color>", "<color=#XYZ>bad</color>", 1},
      {"1 < 2 > 0", "1 < 2 > 0", 1},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    auto runs = RichText::parse(c.markup, white);
    std::string shown;
    for (auto& r : runs) shown += r.text;
    EXPECT_EQ(shown, c.shown) << c.markup;
    EXPECT_EQ(runs.size(), c.runs) << c.markup;
  }
  auto runs = RichText::parse("<color=red><size=30>x</size></color>y", white);
  EXPECT_EQ(runs[0].color, red);
  EXPECT_EQ(runs[0].size, 30);
  EXPECT_EQ(runs[1].color, white);
  EXPECT_TRUE(RichText::parse("<b><i>x</i></b>", white)[0].italic);
  Text plain;
  plain.text = "<b>x</b>";
  EXPECT_EQ(plain.shownText(), "<b>x</b>");
}

TEST_F(UiTest, InputFieldValidatesEveryTypedCharacter) {
  auto o = Object::create("field");
  Ref<InputField> f = o->addComponent<InputField>();
  f->characterLimit = 5;
  std::vector<std::string> changes;
  f->onValueChanged = [&](const std::string& t) { changes.push_back(t); };
  // Letters only, upper-cased; the hook sees the text so far and the position.
  std::vector<int> positions;
  f->onValidateInput = [&](const std::string& text, int pos, char c) -> char {
    EXPECT_EQ(static_cast<int>(text.size()), pos);
    positions.push_back(pos);
    return std::isalpha(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : '\0';
  };
  f->type("a1b;c");
  EXPECT_EQ(f->text, "ABC");
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 1, 2, 2}));
  f->type("defg");
  EXPECT_EQ(f->text, "ABCDE");  // the limit
  f->backspace();
  EXPECT_EQ(f->text, "ABCD");
  EXPECT_EQ(changes, (std::vector<std::string>{"ABC", "ABCDE", "ABCD"}));
  std::string ended;
  f->onEndEdit = [&](const std::string& t) { ended = t; };
  f->endEdit();
  EXPECT_EQ(ended, "ABCD");
  // Backspace takes the whole last character, however many bytes it has; an empty field shows its placeholder.
  f->onValidateInput = nullptr;
  f->characterLimit = 0;
  f->text = "a\xC3\xB6\xF0\x9F\x8E\xB8";
  f->backspace();
  EXPECT_EQ(f->text, "a\xC3\xB6");
  f->backspace();
  EXPECT_EQ(f->text, "a");
  f->placeholder = "name";
  f->backspace();
  EXPECT_EQ(f->shownText(), "name");
  // Code sets the text without the hook.
  f->text = "1;2";
  EXPECT_EQ(f->text, "1;2");
  f->interactable = false;
  f->type("x");
  EXPECT_EQ(f->text, "1;2");
}

TEST_F(UiTest, DrawListFollowsCanvasOrder) {
  Resources::instantiate(canvasWithPanel("Canvas Loading", 10), "test");
  Resources::instantiate(canvasWithPanel("Canvas GUI", 0), "test");
  std::vector<UIDrawItem> items;
  UISystem::collectDrawables(items);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items.front().image->owner()->parent()->parent()->name, "Canvas GUI");
  EXPECT_EQ(items.back().image->owner()->parent()->parent()->name, "Canvas Loading");
}

}  // namespace

namespace {

// The test driver taps as a player does, and says why a tap cannot be made: it names what covers a button.
TEST_F(UiTest, TheDriverTapsWhereAPlayerTapsAndNamesWhatStandsInTheWay) {
  Resources::instantiate(canvasWithPanel("Canvas GUI", 0), "test");
  EXPECT_TRUE(Headless::pressButton("Canvas GUI/panel/btnA"));
  EXPECT_EQ(gClicks, (std::vector<std::string>{"A"}));
  auto btnB = findObject("Canvas GUI/panel/btnB");
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
    std::string why;
  } cases[] = {
      {"inactive", [&] { btnB->setActive(false); }, [&] { btnB->setActive(true); }, "no active object"},
      {"not interactable", [&] { btnB->getComponent<Button>()->interactable = false; },
       [&] { btnB->getComponent<Button>()->interactable = true; }, "is not interactable"},
      {"off screen",
       [&] {
         btnB->transform.anchoredPosition = {900, 0};
       },
       [&] {
         btnB->transform.anchoredPosition = {150, 0};
       },
       "is off screen"},
      {"transparent", [&] { btnB->addComponent<CanvasGroup>()->alpha = 0; },
       [&] { destroy(btnB->getComponent<CanvasGroup>().get()); }, "is transparent"},
      {"covered",
       [&] {
         auto cover = Object::create("cover", findObject("Canvas GUI/panel").get());
         cover->transform.isRect = true;
         cover->transform.sizeDelta = {600, 300};
         cover->addComponent<Image>();
       },
       [&] { destroy(findObject("Canvas GUI/panel/cover")); },
       "is covered: a tap at (718, 319) hits Canvas GUI/panel/cover"},
  };
  for (const auto& c : cases) {
    gClicks.clear();
    c.spoil();
    UiCheck r = Headless::pressButton("Canvas GUI/panel/btnB");
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(r.why.find(c.why), std::string::npos) << c.what << ": " << r.why;
    EXPECT_TRUE(gClicks.empty()) << c.what;
    c.mend();
    EXPECT_TRUE(Headless::pressButton("Canvas GUI/panel/btnB")) << c.what;
    EXPECT_EQ(gClicks, (std::vector<std::string>{"B"})) << c.what;
  }
}

// A label a player can read: active, on screen, with some opacity and text, and nothing drawn over it.
TEST_F(UiTest, ALabelIsVisibleOnlyWhenAPlayerCouldReadIt) {
  Resources::instantiate(canvasWithPanel("Canvas GUI", 0), "test");
  auto panel = findObject("Canvas GUI/panel");
  auto label = Object::create("txt", panel.get());
  label->transform.isRect = true;
  label->transform.sizeDelta = {200, 40};
  label->transform.anchoredPosition = {0, 100};
  Ref<Text> t = label->addComponent<Text>();
  t->text = "Hello";
  EXPECT_TRUE(Headless::visible("Canvas GUI/panel/txt"));
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
    std::string why;
  } cases[] = {
      {"no text", [&] { t->text.clear(); }, [&] { t->text = "Hello"; }, "shows no text"},
      {"clear colour", [&] { t->color.a = 0; }, [&] { t->color.a = 1; }, "is transparent"},
      {"off screen",
       [&] {
         label->transform.anchoredPosition = {0, 900};
       },
       [&] {
         label->transform.anchoredPosition = {0, 100};
       },
       "is off screen"},
      {"under a card drawn later",
       [&] {
         auto card = Object::create("card", findObject("Canvas GUI").get());
         card->addComponent<Image>()->raycastTarget = false;  // seen, though it takes no taps
       },
       [&] { destroy(findObject("Canvas GUI/card")); }, "is covered by Canvas GUI/card"},
  };
  for (const auto& c : cases) {
    c.spoil();
    UiCheck r = Headless::visible("Canvas GUI/panel/txt");
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(r.why.find(c.why), std::string::npos) << c.what << ": " << r.why;
    c.mend();
    EXPECT_TRUE(Headless::visible("Canvas GUI/panel/txt")) << c.what;
  }
  // Two labels on one spot are untidy; moved apart they are not.
  auto other = Object::create("txt2", panel.get());
  other->transform.isRect = true;
  other->transform.sizeDelta = {200, 40};
  other->transform.anchoredPosition = {50, 110};
  other->addComponent<Text>()->text = "World";
  EXPECT_EQ(Headless::untidyLabels(),
            (std::vector<std::string>{"Canvas GUI/panel/txt2 | overlaps Canvas GUI/panel/txt"}));
  // Under the dim of a box drawn over the whole screen they are no labels a player reads.
  auto dim = Object::create("dim", findObject("Canvas GUI").get());
  dim->addComponent<Image>()->color = {0, 0, 0, 0.85f};
  EXPECT_TRUE(Headless::untidyLabels().empty());
  destroy(dim);
  other->transform.anchoredPosition = {0, -120};
  EXPECT_TRUE(Headless::untidyLabels().empty());
}

// The label checks measure the letters as the fonts lay them out: a text too long for its label, one that
// leaves the card it stands on, one under a picture drawn later over part of it, one whose letters run onto a
// neighbouring plate, one whose card the screen's edge or another canvas cuts. A label that may shrink fits;
// one behind a dim is no label a player reads, and a fleeting word (a grade) is never a label at rest.
TEST_F(UiTest, UntidyLabelsAreFoundByWhereTheirLettersFall) {
  Json card = {{"name", "card"}, {"rect", rect({0, 0}, {400, 200})}, {"components", {{{"type", "Image"}}}}};
  Resources::instantiate({{"name", "Canvas GUI"}, {"components", {{{"type", "Canvas"}}}}, {"children", {card}}},
                         "test");
  auto label = Object::create("txt", findObject("Canvas GUI/card").get());
  label->transform.isRect = true;
  label->transform.sizeDelta = {180, 32};
  Ref<Text> t = label->addComponent<Text>();
  t->fontSize = 22;
  t->text = "PERFECT : 163";
  ASSERT_TRUE(Headless::untidyLabels().empty()) << Headless::untidyLabels().front();
  const std::string path = "Canvas GUI/card/txt | ";
  // A grade word popping up over the label: a label like any other, or a fleeting word that shrinks away.
  auto wordOver = [&](bool fleeting) {
    auto w = Object::create("word", findObject("Canvas GUI/card").get());
    w->transform.isRect = true;
    w->transform.sizeDelta = {180, 40};
    Ref<Text> wt = w->addComponent<Text>();
    wt->fontSize = 30;
    wt->text = "MISS";
    wt->fleeting = fleeting;
  };
  auto dropWord = [&] { destroy(findObject("Canvas GUI/card/word")); };
  // A picture on the card drawn before the label, over the start of its letters: a key cap (a plate) or an icon.
  auto beside = [&](bool plate) {
    auto cap = Object::create("cap", findObject("Canvas GUI/card").get());
    cap->transform.isRect = true;
    cap->transform.sizeDelta = {46, 40};
    cap->transform.anchoredPosition = {-80, 0};
    cap->setSiblingIndex(0);
    Ref<Image> img = cap->addComponent<Image>();
    img->sprite = plate ? "Sprites/UI/plate" : "Sprites/Icons/key";
    img->slice = plate ? 36.0f : 0.0f;
  };
  auto dropCap = [&] { destroy(findObject("Canvas GUI/card/cap")); };
  // A picture over the card's corner, away from the letters: of another canvas drawn above, or of its own.
  auto corner = [&](bool otherCanvas) {
    Ref<Object> parent = findObject("Canvas GUI");
    if (otherCanvas) {
      parent = Object::create("Canvas Top");
      parent->transform.isRect = true;
      parent->addComponent<Canvas>()->sortingOrder = 1;
    }
    auto badge = Object::create("badge", parent.get());
    badge->transform.isRect = true;
    badge->transform.sizeDelta = {60, 40};
    badge->transform.anchoredPosition = {190, 95};
    badge->addComponent<Image>();
  };
  // A card whose top edge runs under the label's letters, drawn before the label's card: on a canvas below, or
  // on its own canvas.
  auto edgeBelow = [&](bool otherCanvas) {
    Ref<Object> parent = findObject("Canvas GUI");
    if (otherCanvas) {
      parent = Object::create("Canvas Under");
      parent->transform.isRect = true;
      parent->addComponent<Canvas>()->sortingOrder = -1;
    }
    auto edge = Object::create("edge", parent.get());
    edge->transform.isRect = true;
    edge->transform.sizeDelta = {600, 100};
    edge->transform.anchoredPosition = {0, -50};  // its top edge through the middle of the letters
    edge->addComponent<Image>();
    edge->setSiblingIndex(0);
  };
  // The same card of a canvas below, with the dim of a box over the whole screen under the label's card.
  auto edgeBelowDim = [&] {
    edgeBelow(true);
    auto dim = Object::create("dim", findObject("Canvas GUI").get());
    dim->addComponent<Image>()->color = {0, 0, 0, 0.78f};
    dim->setSiblingIndex(0);
  };
  auto dropEdge = [&] {
    if (auto under = findObject("Canvas Under")) destroy(under);
    if (auto edge = findObject("Canvas GUI/edge")) destroy(edge);
    if (auto dim = findObject("Canvas GUI/dim")) destroy(dim);
  };
  auto dropCorner = [&] {
    if (auto top = findObject("Canvas Top")) destroy(top);
    if (auto badge = findObject("Canvas GUI/badge")) destroy(badge);
  };
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
    std::string why;  // the start of the one line expected; "" when the label is tidy
  } cases[] = {
      {"a word longer than the label", [&] { t->text = "WWWWWWWWWWWW"; }, [&] { t->text = "PERFECT : 163"; },
       path + "text wider than its label"},
      {"a count that wraps onto a second line",
       [&] {
         label->transform.sizeDelta = {150, 32};
       },
       [&] {
         label->transform.sizeDelta = {180, 32};
       },
       path + "text taller than its label (2 lines"},
      {"the same label allowed to shrink",
       [&] {
         label->transform.sizeDelta = {150, 32};
         t->minFontSize = 14;
       },
       [&] {
         label->transform.sizeDelta = {180, 32};
         t->minFontSize = 0;
       },
       ""},
      {"a label wider than its card",
       [&] {
         label->transform.sizeDelta = {700, 32};
         t->text = "Dancing spirit of the golden heart, on and on";
       },
       [&] {
         label->transform.sizeDelta = {180, 32};
         t->text = "PERFECT : 163";
       },
       path + "leaves its card Canvas GUI/card"},
      {"a picture drawn later over its end",
       [&] {
         auto icon = Object::create("icon", findObject("Canvas GUI").get());
         icon->transform.isRect = true;
         icon->transform.sizeDelta = {40, 40};
         icon->transform.anchoredPosition = {70, 0};
         icon->addComponent<Image>();
       },
       [&] { destroy(findObject("Canvas GUI/icon")); }, path + "under Canvas GUI/icon"},
      {"the dim of a box over the whole screen",
       [&] {
         auto dim = Object::create("dim", findObject("Canvas GUI").get());
         dim->addComponent<Image>()->color = {0, 0, 0, 0.75f};
         t->text = "WWWWWWWWWWWWWWWWWWWWWWWW";
       },
       [&] {
         destroy(findObject("Canvas GUI/dim"));
         t->text = "PERFECT : 163";
       },
       ""},
      {"off the edge of the screen",
       [&] {
         findObject("Canvas GUI/card")->transform.anchoredPosition = {0, 300};
         label->transform.anchoredPosition = {0, 90};
       },
       [&] {
         findObject("Canvas GUI/card")->transform.anchoredPosition = {0, 0};
         label->transform.anchoredPosition = {0, 0};
       },
       path + "leaves the screen"},
      {"a key cap beside it that its letters run onto", [&] { beside(true); }, dropCap,
       path + "runs onto Canvas GUI/card/cap (by "},
      {"an icon beside it whose room the letters come into", [&] { beside(false); }, dropCap, ""},
      {"its card cut by the screen's edge",
       [&] {
         findObject("Canvas GUI/card")->transform.anchoredPosition = {430, 0};
         label->transform.anchoredPosition = {-60, 0};
       },
       [&] {
         findObject("Canvas GUI/card")->transform.anchoredPosition = {0, 0};
         label->transform.anchoredPosition = {0, 0};
       },
       path + "its card Canvas GUI/card leaves the screen"},
      {"its card cut by a picture of a canvas above", [&] { corner(true); }, dropCorner,
       path + "its card Canvas GUI/card is cut by Canvas Top/badge"},
      {"a badge of its own canvas on its card's corner", [&] { corner(false); }, dropCorner, ""},
      {"the edge of a card of a canvas below, through its letters", [&] { edgeBelow(true); }, dropEdge,
       path + "runs onto Canvas Under/edge"},
      {"a card of its own canvas hidden under its card", [&] { edgeBelow(false); }, dropEdge, ""},
      {"the edge of a card of a canvas below, under the dim of a box", edgeBelowDim, dropEdge, ""},
      {"a word popping up over it", [&] { wordOver(false); }, dropWord,
       "Canvas GUI/card/word | overlaps " + path.substr(0, path.size() - 3)},
      {"a fleeting word popping up over it", [&] { wordOver(true); }, dropWord, ""},
  };
  for (const auto& c : cases) {
    c.spoil();
    auto bad = Headless::untidyLabels();
    if (c.why.empty()) {
      EXPECT_TRUE(bad.empty()) << c.what << ": " << (bad.empty() ? "" : bad.front());
    } else {
      ASSERT_EQ(bad.size(), 1u) << c.what << (bad.empty() ? "" : ": " + bad.front());
      EXPECT_EQ(bad.front().rfind(c.why, 0), 0u) << c.what << ": " << bad.front();
    }
    c.mend();
    EXPECT_TRUE(Headless::untidyLabels().empty()) << c.what;
  }
}

// A letter the face of its run has no glyph for is drawn as a box, however well the label fits: a band name
// with an emoji, a Greek title in the display face (Bebas Neue has no Greek), a letter the bold cut lacks
// in a bold run of a rich label. Each letter is told once; a placeholder is checked like any text.
TEST_F(UiTest, UntidyLabelsTellLettersTheirFontsLack) {
  Json card = {{"name", "card"}, {"rect", rect({0, 0}, {600, 200})}, {"components", {{{"type", "Image"}}}}};
  Resources::instantiate({{"name", "Canvas GUI"}, {"components", {{{"type", "Canvas"}}}}, {"children", {card}}},
                         "test");
  auto make = [](const std::string& name) {
    auto o = Object::create(name, findObject("Canvas GUI/card").get());
    o->transform.isRect = true;
    o->transform.sizeDelta = {500, 60};
    return o;
  };
  Ref<Text> t = make("txt")->addComponent<Text>();
  t->fontSize = 28;
  const bool bebas = std::filesystem::exists(FontMetrics::displayFile());  // else DejaVu Sans Bold stands in
  const std::string path = "Canvas GUI/card/txt | letters the fonts lack (";
  struct Case {
    const char* what;
    std::string text, font;
    std::string why;  // the one line expected; "" when the label is tidy
  } cases[] = {
      {"a band name with a guitar", "The Riffs \U0001F3B8", "", path + "U+1F3B8)"},
      {"two emoji, one of them twice", "\U0001F3B8\U0001F941 \U0001F3B8", "bold", path + "U+1F3B8 U+1F941)"},
      {"letters DejaVu Sans has", "M\u00F6tley \u03A9mega \u266A \u2764\uFE0F", "", ""},
      {"a tab, which draws nothing", "Riffs\tLive", "", ""},
      {"Greek in the display face", "\u03A9MEGA", "display", bebas ? path + "U+03A9)" : ""},
  };
  for (const auto& c : cases) {
    t->text = c.text;
    t->font = c.font;
    auto bad = Headless::untidyLabels();
    if (c.why.empty()) {
      EXPECT_TRUE(bad.empty()) << c.what << ": " << (bad.empty() ? "" : bad.front());
    } else {
      EXPECT_EQ(bad, std::vector<std::string>{c.why}) << c.what;
    }
  }
  t->text = "Riffs";
  t->font = "";
  // A rich label's runs each stand in their own cut: DejaVu Sans has the mathematical sans-serif A, its bold
  // cut does not.
  auto rich = make("rich");
  rich->transform.anchoredPosition = {0, -70};
  Ref<RichText> r = rich->addComponent<RichText>();
  r->fontSize = 28;
  r->text = "\U0001D5A0 A";
  EXPECT_TRUE(Headless::untidyLabels().empty());
  r->text = "\U0001D5A0 <b>\U0001D5A0</b>";
  EXPECT_EQ(Headless::untidyLabels(),
            std::vector<std::string>{"Canvas GUI/card/rich | letters the fonts lack (U+1D5A0)"});
  destroy(rich);
  // An empty field shows its placeholder.
  auto field = make("field");
  field->transform.anchoredPosition = {0, 70};
  Ref<InputField> f = field->addComponent<InputField>();
  f->fontSize = 28;
  f->placeholder = "Band \U0001F3B8";
  EXPECT_EQ(Headless::untidyLabels(),
            std::vector<std::string>{"Canvas GUI/card/field | letters the fonts lack (U+1F3B8)"});
}

// A nine-slice keeps its border where it fits; on a smaller rectangle its corners shrink alike both ways,
// so a plate lower than two borders keeps round ends.
TEST(ImageTest, NineSliceCornersShrinkAlikeBothWaysToFit) {
  struct Case {
    const char* what;
    float slice;
    Vec2 size;
    float corner;
  } cases[] = {
      {"a card with room for its border", 36, {400, 200}, 36},
      {"a plate lower than two borders", 36, {132, 24}, 12},
      {"a key cap narrower than two borders", 36, {46, 60}, 23},
      {"a rectangle with no size", 36, {0, 0}, 0},
      {"no border", 0, {100, 100}, 0},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Image::sliceCorner(c.slice, c.size), c.corner) << c.what;
}

}  // namespace
