// The panels in the whole scene: every set-up and finger step's panel rises wholly on screen and
// clear of the nails at four screen shapes, with its row of items; a tap on an item over the hand
// is the item's, not the hand's; and in a real window the mouse cycles shape, background and skin.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "art_layout.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/pointer_handler.h"
#include "engine/physics/collider.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"
#include "hand/C_BG.h"
#include "hand/C_HandColor.h"
#include "hand/C_NailForm.h"
#include "nailart/C_PanelCanvas.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_GameMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"
#include "tests/support/mouse.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

struct Shape {
  int width, height;
  const char* name;
};
// The shapes run from a width of about 0.46 of the height to 1.78 of it, so the panels are tried
// on tall, squarer and wide screens.
const Shape kShapes[] = {{1170, 2532, "phone 9:19.5"}, {1080, 1920, "phone 9:16"}, {1536, 2048, "tablet 3:4"},
                         {1920, 1080, "landscape 16:9"}};

// Opens the workshop and puts the step controller at `step` with its controls shown.
void show_step(test::SceneHarness& h, int step) {
  // The step number changes between hiding and showing: the controls are put away while the old
  // number still stands, and brought up under the new one. Keep this order when changing the
  // helper.
  C_GameMananger::mc_this->mg_bgGame->set_active(true);
  C_UIController::mc_this->f_DiactivButton();
  game_state().m_idStepLevel = step;
  C_UIController::mc_this->f_ActivButton();
  h.run_seconds(2.5f);  // slid in, swept, and the gate of a finger step is open
}

// The lowest point of the nails the player looks at during `step`, in canvas reference pixels
// (one world unit is 640 of them; the camera is centred on the origin).
float lowest_nail(int step) {
  float low = 1e9f;
  // Steps 0 to 4 show the whole hand, so the nails' real sprite bounds are used; a lower edge at
  // world y -0.25 becomes -160. For later steps the close-up position is worked out from the
  // layout constants. The lowest of all five nails is taken, so the result holds whichever finger
  // is chosen.
  if (step <= 4) {
    for (int k = 0; k < 5; ++k)
      low = std::min(low, C_NailForm::mc_this->ms_fingerNail[k]->bounds().min().y * 640);
  } else {
    // The finger's position and the nail's centre are in world units and are scaled by 640, while
    // the nail height is already in reference pixels, so half of it is subtracted after the
    // scaling.
    for (int k = 0; k < 5; ++k)
      low = std::min(low, (art::kCloseUpFingerPosition.y + art::kCloseUpNailCentre[k].y) * 640 -
                              art::kNailHeightPx[k] / 2.f);
  }
  return low;
}

struct StepPanel {
  int step;
  const char* panel;
};
// Pairs each step with the name of the panel it must bring up. Steps 5 and 6 have no entry, so the
// table goes from 4 to 7.
const StepPanel kStepPanels[] = {
    {0, "PanelCharacter"}, {1, "PanelNail"},     {2, "PanelBackground"},   {3, "PanelHand"},
    {4, "PanelRing"},      {7, "PanelLack"},     {8, "PanelOrnament"},     {9, "PanelOrnamentNext"},
    {10, "PanelSticker"},  {11, "PanelRhinestone"},
};

class PanelsOnScreen : public ::testing::TestWithParam<Shape> {};

// Each screen shape gets its own scene, in which the panels are shown one after another. Every
// round ends by hiding its panel, so the next one starts with the controls put away.
TEST_P(PanelsOnScreen, EachStepsPanelRisesWhollyOnScreenBelowTheNailsWithItsItems) {
  const Shape s = GetParam();
  test::SceneHarness h(nullptr, {s.width, s.height});
  h.load();
  h.step();
  // Canvas coordinates have their origin in the centre, so the screen edges lie at plus and minus
  // half of this size.
  const Vec2 canvas = ui::Canvas::size_for(s.width, s.height);
  for (const StepPanel& sp : kStepPanels) {
    SCOPED_TRACE(std::string(sp.panel) + " at " + s.name);
    show_step(h, sp.step);
    GameObject* panel = h.world.find_by_name(sp.panel);
    ASSERT_TRUE(panel);
    const ui::Rect r = panel->get<ui::RectTransform>()->canvas_rect();
    EXPECT_GE(r.min.x, -canvas.x / 2);
    EXPECT_LE(r.max.x, canvas.x / 2);
    EXPECT_GE(r.min.y, -canvas.y / 2) << "not cut off at the bottom";
    EXPECT_LT(r.max.y, lowest_nail(sp.step)) << "clear of every nail";
    // At least two whole items in view; the rest are reached by scrolling.
    int shown = 0, total = 0;
    // Looks through every button in the scene and keeps those with "Item_" in their name and this
    // panel among their ancestors, at any depth.
    for (ui::Button* b : h.world.find_components<ui::Button>()) {
      GameObject& go = b->game_object();
      if (go.name.find("Item_") == std::string::npos || !go.transform.parent()) continue;
      bool inside = false;
      for (Transform* t = go.transform.parent(); t; t = t->parent()) inside |= &t->game_object() == panel;
      if (!inside) continue;
      ++total;
      ui::ScrollList* list = nullptr;
      // Stops at the nearest ScrollList above the item. An item in a list counts as shown only if
      // it lies wholly inside the list's rectangle; without a list the panel's own rectangle is
      // the limit.
      for (Transform* t = go.transform.parent(); t && !list; t = t->parent()) list = t->game_object().get<ui::ScrollList>();
      const ui::Rect ir = go.get<ui::RectTransform>()->canvas_rect();
      const ui::Rect view = list ? list->game_object().get<ui::RectTransform>()->canvas_rect() : r;
      if (ir.min.x >= view.min.x && ir.max.x <= view.max.x && ir.min.y >= view.min.y && ir.max.y <= view.max.y) ++shown;
    }
    EXPECT_GE(total, 4) << "a populated panel";
    EXPECT_GE(shown, 2) << "whole items in view";
    // Items may be out of view only if the panel has a child called "List" that can really scroll,
    // which a travel above 0 shows.
    if (shown < total) {
      GameObject* list = panel->find_child("List");
      ASSERT_TRUE(list && list->get<ui::ScrollList>()) << "items out of view without a list to scroll them";
      EXPECT_GT(list->get<ui::ScrollList>()->travel(), 0) << "the row scrolls to the rest";
    }
    C_UIController::mc_this->f_DiactivButton();
    h.run_seconds(1);
    // The top edge of the panel must be at or below the bottom edge of the screen, so no strip of
    // it is left showing.
    EXPECT_LE(panel->get<ui::RectTransform>()->canvas_rect().max.y, -canvas.y / 2) << "gone below the screen";
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PanelsOnScreen, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                           // Names each case by its size, such as 1170x2532. The shape's own name
                           // has spaces and a colon, which gtest does not accept in test names.
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

// Hears every press a world collider gets, as a pattern on the hand would.
struct HandProbe : Component, PointerHandler {
  int presses = 0;
  void on_press() override { ++presses; }
};

TEST(PanelScene, ATapOnAnItemOverTheHandIsTheItemsNotTheHands) {
  test::SceneHarness h;
  h.load();
  h.step();
  GameObject* hand = h.world.find_by_name("Hand");
  ASSERT_TRUE(hand);
  auto* probe = hand->add<HandProbe>();
  hand->add<BoxCollider2D>()->size = {4, 4};  // the whole hand and well beyond
  show_step(h, 1);

  const auto item = h.screen_of("NailItem_1");
  ASSERT_TRUE(item);
  // Checks the premise of the test: the item must really lie over the hand's sprite, or a hand
  // that hears nothing would prove nothing.
  const Vec3 world = Camera::main()->screen_to_world({item->x, item->y, 0});
  ASSERT_TRUE(hand->get<SpriteRenderer>()->contains_world_point({world.x, world.y})) << "the item lies over the hand";
  h.press_at(*item);
  EXPECT_EQ(game_state().m_idNail, 1) << "the item picked its shape";
  EXPECT_EQ(probe->presses, 0) << "the hand heard nothing";
  // The panel's marker sits centred on the picked item.
  GameObject* item_go = h.world.find_by_name("NailItem_1");
  // The marker is looked up as a child of the picked item, so finding it shows that it was moved
  // under that item and not just drawn near it.
  GameObject* marker = item_go->find_child("Selected");
  ASSERT_TRUE(marker) << "the marker moved onto the item";
  const ui::Rect mr = marker->get<ui::RectTransform>()->canvas_rect(), ir = item_go->get<ui::RectTransform>()->canvas_rect();
  EXPECT_NEAR(mr.center().x, ir.center().x, 0.01f);
  EXPECT_NEAR(mr.center().y, ir.center().y, 0.01f);

  // The counterpart of the zero above: it shows that the probe and its collider do hear presses,
  // so the earlier silence came from the panel item taking the tap.
  const auto palm = h.screen_of("Hand");  // above the panel
  ASSERT_TRUE(palm);
  h.press_at(*palm);
  EXPECT_EQ(probe->presses, 1) << "a press beside the panel still reaches the hand";
}

TEST(PanelScene, AnItemOfAFeatureStillToComeChangesNothingAndSaysSoOnce) {
  test::SceneHarness h;
  h.load();
  h.step();
  show_step(h, 7);
  // The brush sizes, shown as the brush shows them.
  h.world.find_by_name("PanelDrawing")->get<C_PanelCanvasDrawing>()->f_ActivPanel();
  h.run_seconds(1);
  const std::string line = "Panel item: brush sizes are not in the game yet";
  const Color tint = C_HandColor::mc_this->ms_handSpriteRenderer->color;
  // The line may already be in the log before the taps, so the old count decides what to expect:
  // from 0, two taps must give exactly 1; from 1, the count must stay 1.
  int before = 0;
  for (const std::string& l : log_lines()) before += l == line;
  for (const char* item : {"BrushSizeItem_0", "BrushSizeItem_2"}) ASSERT_TRUE(h.press(item));
  int after = 0;
  for (const std::string& l : log_lines()) after += l == line;
  EXPECT_EQ(after, before == 0 ? 1 : before) << "one line for the feature, however often it is tapped";
  EXPECT_EQ(C_HandColor::mc_this->ms_handSpriteRenderer->color, tint);
  EXPECT_EQ(game_state().m_idStepLevel, 7);
}

// ---- in a real window, by mouse --------------------------------------------------------------

void click(Window& win, test::SceneHarness& h, Vec2 screen) {
  // The press and the release are pushed, pumped and stepped separately, so the game sees them in
  // two different frames.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.windowID = SDL_GetWindowID(win.sdl_window());
    e.button.x = static_cast<Sint32>(screen.x);
    // SDL counts y down from the top of the window while the game's screen y counts up from the
    // bottom. In a window 960 pixels high, screen y 100 is sent as 860.
    e.button.y = static_cast<Sint32>(static_cast<float>(win.pixel_height()) - screen.y);
    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out and a negative
    // number on an error.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    win.pump();
    h.step();
  }
  h.run_seconds(0.3f);
}

TEST(PanelRealWindow, TheMouseCyclesShapeBackgroundAndSkinOnTheHand) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  test::SceneHarness h(nullptr, {.width = 540, .height = 960});
  test::RealWindow real = test::open_real_window(h, 540, 960);
  ASSERT_TRUE(real.window && real.renderer);
  Window* window = real.window.get();
  h.load();
  h.step();

  C_NailForm& form = *C_NailForm::mc_this;
  C_BG& bg = *C_BG::mc_this;
  C_HandColor& skin = *C_HandColor::mc_this;
  struct Case {
    int step;
    const char* button;
    std::vector<int> options;
  };
  // The lists hold the option expected after each click, starting from option 0. Five clicks take
  // the nail shape through 1, 2, 3, 4 and back to 0, and the skin comes round after four; the
  // background is taken only as far as 2.
  const Case cases[] = {{1, "CycleNail", {1, 2, 3, 4, 0}}, {2, "CycleBackground", {1, 2}}, {3, "CycleSkin", {1, 2, 3, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    show_step(h, c.step);
    // The button's position is looked up once, after the panel has slid in, and used for all
    // clicks of the case.
    const auto at = h.screen_of(c.button);
    ASSERT_TRUE(at);
    for (int o : c.options) {
      click(*window, h, *at);
      if (c.step == 1) {
        EXPECT_EQ(game_state().m_idNail, o);
        // The id alone would not show that the hand changed, so finger 2's nail must also carry
        // the second sprite that f_SpriteColor gives for that finger now.
        EXPECT_EQ(form.ms_fingerNail[2]->sprite, C_SpriteNail::mc_this->f_SpriteColor(2)[1]);
      } else if (c.step == 2) {
        EXPECT_EQ(bg.ms_bgSpriteRenderer->sprite, bg.ms_bgSprite[static_cast<size_t>(o)]);
      } else {
        EXPECT_EQ(skin.ms_handSpriteRenderer->color, skin.mc_handColor[static_cast<size_t>(o)]);
      }
    }
  }
}

}  // namespace
