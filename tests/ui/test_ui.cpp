// The UI layer's rules: where rects land at several screen shapes, which presses the UI takes
// from the world, taps against scrolls, and the list's clamping, glide and game-driven moves with
// an exact 60 fps step.
#include <cmath>
#include <functional>
#include <optional>

#include "engine/physics/collider.h"
#include "ui_fixture.h"

using namespace eng;
using ui::Rect;
using ui::RectDef;
using ui_test::kShapes;
using ui_test::Stage;

namespace {

// Stage::frame() runs the world with this same step, so per-frame amounts worked out from it, such
// as deceleration * kDt, can be compared with what one frame really did.
constexpr float kDt = 1.f / 60.f;

::testing::AssertionResult rect_near(const Rect& got, const Rect& want, float eps = 0.02f) {
  // Each edge is compared on its own, so a rect of the right size in the wrong place still fails.
  // A NaN edge makes its <= false and counts as a failure too.
  if (std::fabs(got.min.x - want.min.x) <= eps && std::fabs(got.min.y - want.min.y) <= eps &&
      std::fabs(got.max.x - want.max.x) <= eps && std::fabs(got.max.y - want.max.y) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rect (" << got.min.x << "," << got.min.y << ")-(" << got.max.x << ","
                                       << got.max.y << "), want (" << want.min.x << "," << want.min.y << ")-("
                                       << want.max.x << "," << want.max.y << ")";
}

// Writes every press, drag and release a world collider hears.
class Probe : public Cloneable<Probe>, public PointerHandler {
 public:
  // The journal is borrowed, not owned. Here it is the Panel's world_heard, so frames that deliver
  // presses may run only while that Panel is alive.
  explicit Probe(std::vector<std::string>* journal) : journal_(journal) {}
  void on_press() override { journal_->push_back("press"); }
  void on_release() override { journal_->push_back("release"); }

 private:
  std::vector<std::string>* journal_;
};

// A panel near the bottom: a back (700 x 260 at (0, -450)) that takes presses, a 600 x 200 list
// viewport in it, and a row of nine 180-wide item buttons every 200 reference pixels (1800 wide,
// so the row travels 1200). At position 0 item i spans x from -290 + 200 i to -110 + 200 i.
// Under it all, a world collider as big as the screen, like the hand.
struct Panel {
  // Builds from the outside in, since each rect needs its parent. The probe keeps the address of
  // world_heard and the buttons capture this, so a Panel must stay where it was constructed: a
  // copied or moved one would leave them writing to the old object. Declare it after its Stage.
  explicit Panel(Stage& s) {
    GameObject* hand = s.world.create("Hand");
    hand->add<BoxCollider2D>()->size = {10, 10};
    hand->add<Probe>(&world_heard);
    // Spans x -350..350 and y -580..-320. The viewport below it spans x -300..300, which leaves a
    // 50-wide strip of bare back on each side for the tests that press beside the list.
    back = ui::create_rect("Back", s.canvas_go, {.position = {0, -450}, .size = {700, 260}});
    back_image = back->add<ui::Image>(ui::ImageDef{.takes_presses = true});
    GameObject* view = ui::create_rect("View", back, {.size = {600, 200}});
    list = view->add<ui::ScrollList>();
    row = ui::create_rect("Row", view, {.anchor_min = {0, 0.5f}, .anchor_max = {0, 0.5f}, .pivot = {0, 0.5f},
                                        .size = {1800, 180}});
    // Items 0 to 2 lie wholly inside the viewport at position 0. Item 3 spans x 310..490, so it
    // starts just past the viewport's right edge at 300, and the presses on hidden parts of the
    // row rely on that.
    for (int i = 0; i < 9; ++i) {
      GameObject* item = ui::create_rect("Item " + std::to_string(i), row,
                                         {.anchor_min = {0, 0.5f}, .anchor_max = {0, 0.5f}, .pivot = {0, 0.5f},
                                          .position = {10.f + 200.f * static_cast<float>(i), 0}, .size = {180, 180}});
      items.push_back(item->add<ui::Button>(ui::ButtonDef{.on_tap = [this, i] { tapped.push_back(i); }}));
    }
  }
  // Right only while the list is at position 0. At position 1 the row has moved 1200 left, which
  // is six items, so item_center(1) then lies over item 7.
  static Vec2 item_center(int i) { return {-200.f + 200.f * static_cast<float>(i), -450}; }

  GameObject* back = nullptr;
  ui::Image* back_image = nullptr;
  ui::ScrollList* list = nullptr;
  GameObject* row = nullptr;
  std::vector<ui::Button*> items;
  std::vector<int> tapped;
  std::vector<std::string> world_heard;
};

}  // namespace

// ---- layout ----

TEST(UiLayout, RectsLandWhereAnchorsPivotAndSizeSayAtEveryScreenShape) {
  // Hand-worked: 1080x1920 is 720 x 1280 reference pixels at 1.5 pixels each; 1280x720 is
  // 2275.56 x 1280 at 0.5625; 1536x2048 is 960 x 1280 at 1.6.
  const Vec2 canvas_sizes[] = {{720, 1280}, {2275.556f, 1280}, {960, 1280}};
  // The canvas is 1280 reference pixels high at each shape and pixels scale by height / 1280. For
  // the corner button at 1080x1920, the right edge is (720 - 20) * 1.5 = 1050 and the left is (700
  // - 120) * 1.5 = 870. For the centred panel at 1280x720, the left edge is 640 - 300 * 0.5625 =
  // 471.25.
  const struct {
    const char* name;
    RectDef def;
    Rect screen[3];  // per shape, pixels from the bottom-left
  } cases[] = {
      {"centred panel 450 below the centre",
       {.position = {0, -450}, .size = {600, 200}},
       {{{90, 135}, {990, 435}}, {{471.25f, 50.625f}, {808.75f, 163.125f}}, {{288, 144}, {1248, 464}}}},
      {"top-right corner button, 20 in from both edges",
       {.anchor_min = {1, 1}, .anchor_max = {1, 1}, .pivot = {1, 1}, .position = {-20, -20}, .size = {120, 120}},
       {{{870, 1710}, {1050, 1890}}, {{1201.25f, 641.25f}, {1268.75f, 708.75f}}, {{1312, 1824}, {1504, 2016}}}},
      {"strip stretched across the bottom with 20 each side, 40 up",
       {.anchor_min = {0, 0}, .anchor_max = {1, 0}, .pivot = {0.5f, 0}, .position = {0, 40}, .size = {-40, 300}},
       {{{30, 60}, {1050, 510}}, {{11.25f, 22.5f}, {1268.75f, 191.25f}}, {{32, 64}, {1504, 544}}}},
      {"whole screen",
       {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}},
       {{{0, 0}, {1080, 1920}}, {{0, 0}, {1280, 720}}, {{0, 0}, {1536, 2048}}}},
  };
  // One index picks the shape, its canvas size and its expected rect, so canvas_sizes and each
  // screen[] must keep the order of kShapes.
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(kShapes[s].name);
    Stage st(kShapes[s].width, kShapes[s].height);
    EXPECT_NEAR(st.canvas->size().x, canvas_sizes[s].x, 0.01f);
    // Compared exactly because the height is the fixed side of the canvas. The width follows from
    // the aspect ratio and is rounded in the table, hence the tolerance above.
    EXPECT_EQ(st.canvas->size().y, 1280);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      GameObject* go = ui::create_rect(c.name, st.canvas_go, c.def);
      // No frame has run since the rect was created, so this also requires the layout to be right
      // straight away and not just after the next update.
      EXPECT_TRUE(rect_near(go->get<ui::RectTransform>()->screen_rect(), c.screen[s]));
    }
  }
}

TEST(UiLayout, ChildrenFollowTheirParentsPivotAndScale) {
  Stage st;
  // The parent's pivot is its left-middle at (100, 0); scaled twice, it spans x 100..900.
  GameObject* parent = ui::create_rect(
      "Parent", st.canvas_go, {.pivot = {0, 0.5f}, .position = {100, 0}, .size = {400, 200}, .scale = {2, 2}});
  // Child sizes and offsets are in the parent's own 400 x 200 units and doubled on the canvas,
  // where the parent covers y -200..200. The 50 x 50 child becomes 100 x 100, ending at x 900. The
  // half-scale child gets 0.5 * 2 = 1, so it stays 100 x 40, but its offset of 10 still doubles to
  // 20: 100 + 20 = 120 and -200 + 20 = -180.
  const struct {
    const char* name;
    RectDef def;
    Rect canvas;
  } cases[] = {
      {"pinned to the parent's right-middle", {.anchor_min = {1, 0.5f}, .anchor_max = {1, 0.5f}, .pivot = {1, 0.5f}, .size = {50, 50}},
       {{800, -50}, {900, 50}}},
      {"filling the parent less 10 all round", {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {-20, -20}},
       {{120, -180}, {880, 180}}},
      {"half scale about its own bottom-left pivot", {.anchor_min = {0, 0}, .anchor_max = {0, 0}, .pivot = {0, 0},
                                                      .position = {10, 10}, .size = {100, 40}, .scale = {0.5f, 0.5f}},
       {{120, -180}, {220, -140}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = ui::create_rect(c.name, parent, c.def);
    EXPECT_TRUE(rect_near(go->get<ui::RectTransform>()->canvas_rect(), c.canvas));
  }
}

TEST(UiLayout, ListPlacesItsRowByPositionAndCentresARowThatFits) {
  // A row wider than the view has its left edge at -300 - position * (width - 600): 1800 wide at
  // 0.25 gives -300 - 300 = -600. A narrower row is centred whatever the position, so 400 wide
  // starts at -200 at both 0 and 1. A row exactly as wide as the view has no travel and fills it.
  const struct {
    float row_width, position, want_left;  // the row's left edge in canvas units; the view is -300..300
  } cases[] = {
      {1800, 0, -300}, {1800, 1, -1500}, {1800, 0.25f, -600}, {400, 0, -200}, {400, 1, -200}, {600, 0.7f, -300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row_width << " at " << c.position);
    Stage st;
    GameObject* view = ui::create_rect("View", st.canvas_go, {.size = {600, 200}});
    auto* list = view->add<ui::ScrollList>();
    // The row's own x is ignored: the list places it.
    GameObject* row = ui::create_rect("Row", view, {.position = {777, 0}, .size = {c.row_width, 100}});
    list->set_position(c.position);
    const Rect r = row->get<ui::RectTransform>()->canvas_rect();
    EXPECT_NEAR(r.min.x, c.want_left, 0.01f);
    EXPECT_NEAR(r.width(), c.row_width, 0.01f);
    // Travel stops at zero for a row that fits; it never goes negative, which would make the row
    // move the wrong way.
    EXPECT_NEAR(list->travel(), std::max(0.f, c.row_width - 600), 0.01f);
  }
}

TEST(UiLayout, ArrangedRowsLineItemsUpAndTapPointsFindTheirVisiblePart) {
  Stage st;
  GameObject* view = ui::create_rect("View", st.canvas_go, {.size = {600, 200}});
  auto* list = view->add<ui::ScrollList>();
  GameObject* row = ui::create_rect("Row", view, {.size = {10, 180}});
  std::vector<GameObject*> items;
  const float widths[] = {100, 150, 200, 250, 300};
  // The x of 999 is a decoy that arrange_row() has to overwrite. If any item kept it, the canvas
  // points below would not match.
  for (float w : widths) items.push_back(ui::create_rect("Item", row, {.position = {999, 0}, .size = {w, 150}}));
  items[1]->set_active(false);  // hidden items take no room
  // Must come after the item is hidden, since the row is measured from the items active at this
  // moment. The arguments are the gap between items and the padding at each end; the row's width
  // grows from its initial 10 to the sum.
  list->arrange_row(20, 10);
  // 10 + 100 + 20 + 200 + 20 + 250 + 20 + 300 + 10
  EXPECT_NEAR(row->get<ui::RectTransform>()->size.x, 930, 1e-3f);
  EXPECT_NEAR(list->travel(), 330, 1e-3f);
  // The expected point is the middle of the part of the item inside the view, not of the whole
  // item. Item 4 at 0.5 has moved 165 left and spans 155..455, but only 155..300 shows, so the
  // point is x 227.5. With nothing showing, or a hidden item, there is no point.
  const struct {
    int item;
    float position;
    std::optional<Vec2> canvas_point;  // where tap_point says to press, in canvas units
  } cases[] = {
      {0, 0, Vec2{-240, 0}},   // x -290..-190
      {2, 0, Vec2{-70, 0}},    // x -170..30
      {3, 0, Vec2{175, 0}},    // x 50..300
      {4, 0, std::nullopt},    // x 320..620: past the right edge
      {4, 1, Vec2{140, 0}},    // x -10..290
      {4, 0.5f, Vec2{227.5f, 0}},  // x 155..455, shows 155..300
      {0, 1, std::nullopt},    // x -620..-520: past the left edge
      {1, 0, std::nullopt},    // hidden
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "item " << c.item << " at " << c.position);
    list->set_position(c.position);
    const std::optional<Vec2> got = ui::tap_point(*items[static_cast<size_t>(c.item)]);
    // Stops the test on a mismatch, because the lines after it dereference both optionals. When
    // both are empty, as intended for the off-view and hidden items, there is nothing more to
    // compare.
    ASSERT_EQ(got.has_value(), c.canvas_point.has_value());
    if (!got) continue;
    // tap_point() answers in screen pixels, ready to be injected as a press, so the table's canvas
    // units are converted before comparing.
    const Vec2 want = st.canvas->canvas_to_screen(*c.canvas_point);
    EXPECT_NEAR(got->x, want.x, 0.01f);
    EXPECT_NEAR(got->y, want.y, 0.01f);
  }
  EXPECT_FALSE(ui::tap_point(*st.canvas_go)) << "the canvas itself is no element";
}

// ---- presses ----

TEST(UiPress, UiElementsTakeTheirPressesAndWorldCollidersBeneathHearNothingOfThem) {
  // A press belongs to the UI if anything under it takes presses, even when no tap follows: a
  // disabled button over the list still keeps it from the world. The point (320, -450) lies in
  // item 3's rect but past the viewport's edge at 300, so the item can't have it. It is still over
  // the back, which is why that case turns the back's takes_presses off to let the world hear.
  const struct {
    const char* name;
    Vec2 at;
    std::function<void(Panel&)> setup;
    std::vector<int> want_tapped;
    bool world_hears;
  } cases[] = {
      {"an item", Panel::item_center(1), nullptr, {1}, false},
      {"the gap between two items: the list's", {-100, -450}, nullptr, {}, false},
      {"the panel's back beside the list", {330, -450}, nullptr, {}, false},
      {"an item scrolled out of the viewport, back not taking presses", {320, -450},
       [](Panel& p) { p.back_image->takes_presses = false; }, {}, true},
      {"an item scrolled into view", Panel::item_center(1) + Vec2{0, 0},
       [](Panel& p) { p.list->set_position(1); }, {7}, false},
      {"a hidden panel", Panel::item_center(1), [](Panel& p) { p.back->set_active(false); }, {}, true},
      {"a switched-off button: still the list's", Panel::item_center(1),
       [](Panel& p) { p.items[1]->set_enabled(false); }, {}, false},
      {"a button that is not interactable", Panel::item_center(1),
       [](Panel& p) { p.items[1]->interactable = false; }, {}, false},
      {"empty screen above the panel", {0, 300}, nullptr, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stage st;
    Panel p(st);
    // Cases with nothing to change pass nullptr, and calling an empty std::function would throw.
    if (c.setup) c.setup(p);
    st.tap(c.at);
    EXPECT_EQ(p.tapped, c.want_tapped);
    // When the world does hear the press, it must hear exactly one press followed by one release.
    const std::vector<std::string> heard = c.world_hears ? std::vector<std::string>{"press", "release"}
                                                         : std::vector<std::string>{};
    EXPECT_EQ(p.world_heard, heard);
  }
}

// The picture is at y 200..400, well clear of the panel, whose top is at -320. Nothing but the
// picture can stand between the press and the world collider, so an empty journal means the
// picture took it.
TEST(UiPress, AnImageTakesPressesOnlyWhenAskedTo) {
  for (bool takes : {false, true}) {
    SCOPED_TRACE(takes ? "takes presses" : "plain picture");
    Stage st;
    Panel p(st);
    GameObject* deco = ui::create_rect("Deco", st.canvas_go, {.position = {0, 300}, .size = {200, 200}});
    deco->add<ui::Image>(ui::ImageDef{.takes_presses = takes});
    st.tap({0, 300});
    EXPECT_EQ(p.world_heard.empty(), takes);
  }
}

// A press that moves less than the slop (24 reference pixels) taps the item under it; one that
// moves further scrolls the list and taps nothing. The slop is in reference pixels, so it is the
// same distance on the canvas at every screen shape.
TEST(UiPress, ShortMovesTapAndLongerOnesScrollAtEveryScreenShape) {
  // Slop is measured along the straight line from the press: 12 left and 20 down is about 23.3,
  // just under 24, so it still taps. Once past it, the whole move counts towards scrolling and not
  // just the excess: 30 left gives 30 / 1200 = 0.025.
  const struct {
    const char* name;
    Vec2 move;  // from the press, reference pixels
    bool taps;
    float want_position;  // right after the release
  } cases[] = {
      {"still", {0, 0}, true, 0},
      {"20 left", {-20, 0}, true, 0},
      {"20 down and 12 left", {-12, -20}, true, 0},
      {"30 left", {-30, 0}, false, 30.f / 1200.f},
      {"300 left", {-300, 0}, false, 300.f / 1200.f},
      {"30 up: past the slop, the row only moves sideways", {0, 30}, false, 0},
  };
  for (const auto& shape : kShapes) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << shape.name << ", " << c.name);
      Stage st(shape.width, shape.height);
      Panel p(st);
      const Vec2 from = Panel::item_center(1);
      st.press(from);
      EXPECT_TRUE(p.items[1]->held());
      // The move comes in two halves. The 30-pixel cases are still within the slop at 15 and cross
      // it on the second half, so the change from press to drag happens partway through the
      // gesture.
      st.move(from + c.move * 0.5f);
      st.move(from + c.move);
      // Crossing the slop takes the button out of its held state while the finger is still down,
      // so the release that follows has nothing to tap.
      EXPECT_EQ(p.items[1]->held(), c.taps);
      st.release(from + c.move);
      EXPECT_EQ(p.tapped, c.taps ? std::vector<int>{1} : std::vector<int>{});
      EXPECT_NEAR(p.list->position(), c.want_position, 1e-4f);
      EXPECT_FALSE(p.items[1]->held());
      EXPECT_TRUE(p.world_heard.empty());
    }
  }
}

// With no list above the button there is no scroll to give the press to, so the slop does not
// cancel it and only the release point counts. The button covers x -150..150 and y 340..460: (100,
// 400) is inside although the move is far beyond 24, and (0, 600) is outside.
TEST(UiPress, AButtonOutsideAListTapsWhenReleasedOverItHoweverFarItMoved) {
  const struct {
    const char* name;
    Vec2 release_at;
    bool taps;
  } cases[] = {
      {"released where pressed", {0, 400}, true},
      {"moved 100 across, still over it", {100, 400}, true},
      {"dragged off it", {0, 600}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stage st;
    int taps = 0;
    GameObject* go = ui::create_rect("Close", st.canvas_go, {.position = {0, 400}, .size = {300, 120}});
    go->add<ui::Button>(ui::ButtonDef{.on_tap = [&taps] { ++taps; }});
    st.press({0, 400});
    st.move(c.release_at);
    st.release(c.release_at);
    EXPECT_EQ(taps, c.taps ? 1 : 0);
  }
}

// ---- scrolling ----

TEST(UiScroll, DragFollowsTheFingerAndClampsAtBothEnds) {
  Stage st;
  Panel p(st);
  p.list->set_position(0.5f);
  // Reads the row's real rect, so the checks cover where the row is drawn as well as the position
  // number the list reports.
  const auto row_left = [&] { return p.row->get<ui::RectTransform>()->canvas_rect().min.x; };
  EXPECT_NEAR(row_left(), -300 - 600, 0.01f);
  Vec2 at = st.drag(Panel::item_center(1), {100, 0}, 3);
  EXPECT_NEAR(p.list->position(), 0.25f, 1e-4f) << "300 right of 1200 of travel";
  // Asks for 500 more to the right with only 300 left before the start. The finger also leaves the
  // viewport on the way, and the drag still belongs to the list.
  for (int i = 0; i < 5; ++i) st.move(at = at + Vec2{100, 0});
  EXPECT_EQ(p.list->position(), 0) << "the left end holds";
  EXPECT_NEAR(row_left(), -300, 0.01f);
  // The 200 of overshoot must not be remembered. If it were, this move would only pay part of it
  // back and the row would stay at 0.
  st.move(at = at + Vec2{-100, 0});
  EXPECT_NEAR(p.list->position(), 100.f / 1200.f, 1e-4f) << "turning back moves at once";
  for (int i = 0; i < 16; ++i) st.move(at = at + Vec2{-100, 0});
  EXPECT_EQ(p.list->position(), 1) << "the right end holds";
  EXPECT_NEAR(p.row->get<ui::RectTransform>()->canvas_rect().max.x, 300, 0.01f);
  st.release(at);
  // Letting go straight after fast moves against the end must leave no leftover speed to carry the
  // row or keep moving() true.
  st.frame(30);
  EXPECT_EQ(p.list->position(), 1);
  EXPECT_FALSE(p.list->moving());
  EXPECT_TRUE(p.tapped.empty());
}

TEST(UiScroll, ARowFlungAndLetGoGlidesOnSlowingAtAConstantRate) {
  Stage st;
  Panel p(st);
  // The drag covers 100 of the 1200 of travel, leaving 1100 for the glide. It has to run out of
  // speed before the row's end, or the distance and frame counts below would not hold.
  const Vec2 at = st.drag(Panel::item_center(2), {-10, 0}, 10);  // 600 reference pixels a second
  st.release(at);
  const float v0 = p.list->velocity();
  // Velocity is negative when the row moves left, though position grows. The measured speed may
  // lag a little behind the finger, so between 90 and 100 percent of 600 is accepted, and the
  // checks below start from the measured v0 and not from 600.
  EXPECT_LT(v0, -0.9f * 600) << "the row moved left at about the finger's speed";
  EXPECT_GE(v0, -600.f);
  ASSERT_TRUE(p.list->moving());
  const float p0 = p.list->position();
  const float step = p.list->deceleration * kDt;  // speed lost each frame
  float last = std::fabs(v0);
  int frames = 0;
  // The cap turns a glide that never stops into a failed check instead of an endless loop.
  while (p.list->moving() && frames < 200) {
    st.frame();
    ++frames;
    const float v = std::fabs(p.list->velocity());
    // The last frame is left out: the speed remaining may be less than a full step, and it then
    // drops straight to zero.
    if (p.list->moving() && v > 0) {
      EXPECT_NEAR(last - v, step, 0.01f) << "frame " << frames;
    }
    last = v;
  }
  EXPECT_NEAR(frames, std::ceil(std::fabs(v0) / step), 1) << "glides until its speed is spent";
  EXPECT_EQ(p.list->velocity(), 0);
  // Position is a fraction of the travel, so times 1200 gives reference pixels, the unit velocity
  // and deceleration are in.
  const float glided = (p.list->position() - p0) * 1200;
  // The formula is for continuous motion and the list moves in frames, so the two may differ by up
  // to one frame at the starting speed.
  EXPECT_NEAR(glided, v0 * v0 / (2 * p.list->deceleration), std::fabs(v0) * kDt) << "v^2 / 2a";
  const float rest = p.list->position();
  st.frame(10);
  EXPECT_EQ(p.list->position(), rest);
}

TEST(UiScroll, GlideEndsAtAnEndAndAHeldStillFingerGivesNoGlide) {
  {
    SCOPED_TRACE("flung hard towards the right end");
    Stage st;
    Panel p(st);
    // Leaves 120 of travel. The drag uses 100 of it, so a glide at up to 1500 a second has just 20
    // left and must be cut short by the end.
    p.list->set_position(0.9f);
    const Vec2 at = st.drag(Panel::item_center(1), {-25, 0}, 4);
    st.release(at);
    ASSERT_TRUE(p.list->moving());
    st.frame(60);
    EXPECT_EQ(p.list->position(), 1);
    EXPECT_FALSE(p.list->moving());
    EXPECT_EQ(p.list->velocity(), 0);
  }
  {
    SCOPED_TRACE("dragged, then held still before letting go");
    Stage st;
    Panel p(st);
    const Vec2 at = st.drag(Panel::item_center(1), {-30, 0}, 10);
    st.frame(30);  // held: the measured speed dies away
    // Read before the release, so any glide that the release started would show as a difference
    // below.
    const float held_at = p.list->position();
    st.release(at);
    st.frame(5);
    EXPECT_FALSE(p.list->moving());
    EXPECT_EQ(p.list->position(), held_at);
  }
  {
    SCOPED_TRACE("a finger on a gliding row stops it");
    Stage st;
    Panel p(st);
    const Vec2 at = st.drag(Panel::item_center(1), {-30, 0}, 10);
    st.release(at);
    st.frame(3);
    // Without a glide under way at this point, the checks after the press would pass without
    // showing that the press stopped anything.
    ASSERT_TRUE(p.list->moving());
    st.press(Panel::item_center(1));
    EXPECT_FALSE(p.list->moving());
    const float caught = p.list->position();
    // The finger is still down and still. The row must stay where it was caught, and not resume
    // its glide.
    st.frame(10);
    EXPECT_EQ(p.list->position(), caught);
  }
}

TEST(UiScroll, APanelTakenAwayMidDragLeavesNothingHeld) {
  // Each case takes away a different level: the panel, the whole canvas, or just the list
  // component while its objects stay active.
  const struct {
    const char* name;
    std::function<void(Stage&, Panel&)> away, back;
  } cases[] = {
      {"panel hidden", [](Stage&, Panel& p) { p.back->set_active(false); }, [](Stage&, Panel& p) { p.back->set_active(true); }},
      {"canvas hidden", [](Stage& s, Panel&) { s.canvas_go->set_active(false); },
       [](Stage& s, Panel&) { s.canvas_go->set_active(true); }},
      {"list switched off", [](Stage&, Panel& p) { p.list->set_enabled(false); },
       [](Stage&, Panel& p) { p.list->set_enabled(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stage st;
    Panel p(st);
    const Vec2 at = st.drag(Panel::item_center(1), {-40, 0}, 3);
    ASSERT_TRUE(p.list->dragging());
    // The order matters: the release happens while the list is out of action and can't hear it. A
    // drag kept in the list's own state would then still be there when it comes back.
    c.away(st, p);
    st.release(at);
    st.frame();
    c.back(st, p);
    st.frame(30);
    EXPECT_FALSE(p.list->dragging());
    EXPECT_FALSE(p.list->moving());
    EXPECT_TRUE(p.tapped.empty());
    EXPECT_TRUE(p.world_heard.empty());
    // The drag moved the row by 120, or 0.1, and item_center() is right only at 0.
    p.list->set_position(0);
    st.tap(Panel::item_center(2));  // and the next tap is an ordinary one
    EXPECT_EQ(p.tapped, std::vector<int>{2});
  }
}

TEST(UiScroll, MoveToRampsOneStepAFrameAndADragTakesOver) {
  Stage st;
  Panel p(st);
  // By the time move_to() is called a 60 fps frame has gone by, the same size as the step the call
  // itself is expected to take.
  st.frame();
  p.list->set_position(1);
  // The second argument is a speed in positions a second, not a duration: 1.5 is 0.025 a frame, so
  // crossing the whole range takes 40 steps.
  p.list->move_to(0, 1.5f);
  EXPECT_NEAR(p.list->position(), 1 - 1.5f * kDt, 1e-5f) << "the first step is taken in the call";
  int steps = 1;  // frames whose step moved the row, the call's included
  float last = p.list->position();
  while (p.list->position() > 0 && steps < 100) {
    st.frame();
    ++steps;
    // Skips the step that lands on 0, which may be shorter than a full one because it stops at the
    // target.
    if (p.list->position() > 0) {
      EXPECT_NEAR(last - p.list->position(), 1.5f * kDt, 1e-5f);
    }
    last = p.list->position();
  }
  EXPECT_EQ(p.list->position(), 0) << "lands exactly on the target";
  EXPECT_NEAR(steps, 1 / (1.5f * kDt), 1.01f) << "one step of 1.5 x dt a frame";
  // The row can reach its target a frame before the move counts as finished, so moving() is asked
  // only after one more frame.
  st.frame();
  EXPECT_FALSE(p.list->moving());
  EXPECT_EQ(p.list->position(), 0);

  p.list->move_to(1, 0.5f);
  st.frame(10);
  ASSERT_TRUE(p.list->moving());
  // Taken before the press, whose own frame must not add another step. One more step of 0.5 * kDt
  // is about 0.008, far more than the 1e-4 allowed below.
  const float before = p.list->position();
  Vec2 at = Panel::item_center(1);
  st.press(at);
  EXPECT_FALSE(p.list->moving()) << "a finger on the list stops the move";
  st.move(at + Vec2{-120, 0});
  EXPECT_NEAR(p.list->position(), before + 120.f / 1200.f, 1e-4f);
  st.release(at + Vec2{-120, 0});
}
