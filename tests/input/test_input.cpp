// The primary touch and press delivery: phases per frame from queued events, SDL mouse and
// finger events, and press/drag/release reaching the right object through the main camera.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/platform/window.h"
#include "scene_fixture.h"

using namespace eng;
using input_test::Probe;
using input_test::Stage;

namespace {

// Reduces the frame just run to one comparable string. The phase and position come first, then the
// mouse button flags in the fixed order down, held, up, so a first press at 10,20 reads "Began
// 10,20 [down held]". With no touch it still asks whether the button is held, so a button left
// stuck after a touch shows as "none [held]" and fails a plain "none".
std::string describe_frame() {
  if (Input::touch_count() == 0) return Input::mouse_button(0) ? "none [held]" : "none";
  // Indexed by the numeric value of the phase, so the names must stay in the order of the
  // TouchPhase enumerators.
  static const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Cancelled"};
  const Touch t = Input::touch();
  char buf[96];
  // %g prints whole pixels without decimals, so 20.0 matches "20" in the expected strings.
  std::snprintf(buf, sizeof buf, "%s %g,%g", names[static_cast<int>(t.phase)], t.position.x, t.position.y);
  std::string s = buf;
  std::string flags;
  if (Input::mouse_button_down(0)) flags += " down";
  if (Input::mouse_button(0)) flags += " held";
  if (Input::mouse_button_up(0)) flags += " up";
  // Each flag was added with a space before it; substr(1) drops the first one, so " down held"
  // becomes "[down held]".
  if (!flags.empty()) s += " [" + flags.substr(1) + "]";
  return s;
}

struct Ev {
  char kind;  // p press, m move, r release, c cancel
  // Unused for 'c', because a cancel carries no position.
  Vec2 at;
};
// The events queued before one frame and what describe_frame() must say after it. An empty list is
// a frame without new input, which shows what the queue still holds.
struct Frame {
  std::vector<Ev> before;
  std::string want;
};

}  // namespace

// A press and its release never share a frame, so events that arrive together are spread over
// later frames. In the two-tap case four events are queued at once and come out as Began 1,1,
// Ended 1,1, Began 2,2 and Ended 3,3, one per frame. A move may share a frame with the cancel
// after it: the touch goes from 4,4 to 6,4 and is cancelled there.
TEST_F(Stage, TouchPhasesStepOncePerFrameAndLoseNothing) {
  const struct {
    const char* name;
    std::vector<Frame> frames;
  } cases[] = {
      {"hold, move, release",
       {{{{'p', {10, 20}}}, "Began 10,20 [down held]"},
        {{}, "Stationary 10,20 [held]"},
        {{{'m', {30, 20}}}, "Moved 30,20 [held]"},
        {{{'r', {40, 20}}}, "Ended 40,20 [up]"},
        {{}, "none"}}},
      {"press and release between two frames",
       {{{{'p', {5, 5}}, {'r', {6, 6}}}, "Began 5,5 [down held]"}, {{}, "Ended 6,6 [up]"}, {{}, "none"}}},
      {"two taps between two frames",
       {{{{'p', {1, 1}}, {'r', {1, 1}}, {'p', {2, 2}}, {'r', {3, 3}}}, "Began 1,1 [down held]"},
        {{}, "Ended 1,1 [up]"},
        {{}, "Began 2,2 [down held]"},
        {{}, "Ended 3,3 [up]"},
        {{}, "none"}}},
      {"moves right after the press wait a frame and fold into one",
       {{{{'p', {0, 0}}, {'m', {5, 0}}, {'m', {9, 0}}}, "Began 0,0 [down held]"},
        {{}, "Moved 9,0 [held]"},
        {{}, "Stationary 9,0 [held]"}}},
      {"a release with nothing held and a second press are ignored",
       {{{{'r', {1, 1}}}, "none"},
        {{{'p', {2, 2}}, {'p', {7, 7}}}, "Began 2,2 [down held]"},
        {{{'r', {3, 3}}}, "Ended 3,3 [up]"},
        {{}, "none"}}},
      {"cancel ends the touch where it was",
       {{{{'p', {4, 4}}}, "Began 4,4 [down held]"}, {{{'m', {6, 4}}, {'c', {}}}, "Cancelled 6,4 [up]"}, {{}, "none"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case needs input that starts with nothing held. The case with the folded moves ends
    // while its touch is still down, and the next one expects a lone release to give "none".
    Input::install(world);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      for (const Ev& e : c.frames[i].before) {
        switch (e.kind) {
          case 'p': Input::inject_press(e.at); break;
          case 'm': Input::inject_move(e.at); break;
          case 'r': Input::inject_release(e.at); break;
          case 'c': Input::inject_cancel(); break;
        }
      }
      frame();
      EXPECT_EQ(describe_frame(), c.frames[i].want) << "frame " << i;
    }
  }
}

// A move with nothing pressed changes the mouse position but makes no touch. The delta is taken
// from the previous frame's position: 130 - 100 = 30 and 90 - 100 = -10.
TEST_F(Stage, MovedTouchReportsItsDeltaAndHoverMovesTheMousePosition) {
  Input::inject_move({50, 60});
  frame();
  EXPECT_EQ(Input::touch_count(), 0);
  EXPECT_EQ(Input::mouse_position(), Vec2(50, 60));
  Input::inject_press({100, 100});
  frame();
  Input::inject_move({130, 90});
  frame();
  EXPECT_EQ(Input::touch().delta_position, Vec2(30, -10));
  EXPECT_EQ(Input::mouse_position(), Vec2(130, 90));
}

namespace {
// The position is in SDL's window coordinates, with y growing downwards. The window id stays 0
// unless the caller sets it.
SDL_Event mouse_button(uint32_t type, int x, int y, uint8_t button = SDL_BUTTON_LEFT, uint32_t which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}
// SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not as pixels.
SDL_Event finger(uint32_t type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
}  // namespace

TEST_F(Stage, SdlLeftMouseButtonIsThePrimaryTouchWithOriginBottomLeft) {
  Input::handle_sdl_event(mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
  Input::handle_sdl_event(mouse_button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  frame();
  EXPECT_EQ(describe_frame(), "none") << "right button and mouse made up from touches do not count";

  // The screen is 1920 high and y is flipped, so 200 from the top becomes 1920 - 200 = 1720; the
  // motion to 1900 below becomes 20.
  Input::handle_sdl_event(mouse_button(SDL_MOUSEBUTTONDOWN, 100, 200));
  frame();
  EXPECT_EQ(describe_frame(), "Began 100,1720 [down held]");
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 120;
  motion.motion.y = 1900;
  Input::handle_sdl_event(motion);
  frame();
  EXPECT_EQ(describe_frame(), "Moved 120,20 [held]");
  Input::handle_sdl_event(mouse_button(SDL_MOUSEBUTTONUP, 120, 1900));
  frame();
  EXPECT_EQ(describe_frame(), "Ended 120,20 [up]");
}

TEST_F(Stage, SdlMouseInWindowPointsBecomesDrawablePixels) {
  // On a high-DPI display a 270 x 480 point window draws 540 x 960 pixels: mouse events come in
  // points, touches and cameras work in pixels.
  auto win = Window::create({.width = 270, .height = 480, .headless = true});
  ASSERT_TRUE(win);
  ASSERT_NE(win->sdl_window(), nullptr) << "needs SDL's offscreen driver for a window id";
  // Twice the window's size in points, which gives a scale of 2. The press at 30,100 becomes x 60
  // and y 960 - 200 = 760; the release at 270,480 lands on x 540 and y 0.
  Screen::set_size(540, 960);
  SDL_Event down = mouse_button(SDL_MOUSEBUTTONDOWN, 30, 100);
  // Ties the event to the window whose size in points its position is measured in.
  down.button.windowID = SDL_GetWindowID(win->sdl_window());
  Input::handle_sdl_event(down);
  frame();
  EXPECT_EQ(describe_frame(), "Began 60,760 [down held]");
  SDL_Event up = mouse_button(SDL_MOUSEBUTTONUP, 270, 480);
  up.button.windowID = down.button.windowID;
  Input::handle_sdl_event(up);
  frame();
  EXPECT_EQ(describe_frame(), "Ended 540,0 [up]");
}

TEST_F(Stage, SdlFirstFingerOnlyAndFocusLossCancels) {
  Input::handle_sdl_event(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  frame();
  EXPECT_EQ(describe_frame(), "none") << "touches made up from the mouse do not count";

  // On the 1080 x 1920 screen this is x 0.25 * 1080 = 270 and y 1920 - 0.75 * 1920 = 480.
  Input::handle_sdl_event(finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
  Input::handle_sdl_event(finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f));
  frame();
  EXPECT_EQ(describe_frame(), "Began 270,480 [down held]");
  // The touch belongs to the finger id that began it, so finger 8 lifting or moving must neither
  // end nor shift it.
  Input::handle_sdl_event(finger(SDL_FINGERUP, 8, 0.9f, 0.1f));
  Input::handle_sdl_event(finger(SDL_FINGERMOTION, 8, 0.8f, 0.1f));
  frame();
  EXPECT_EQ(describe_frame(), "Stationary 270,480 [held]") << "the second finger is ignored";
  Input::handle_sdl_event(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
  frame();
  EXPECT_EQ(describe_frame(), "Moved 540,960 [held]");
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Input::handle_sdl_event(focus);
  frame();
  EXPECT_EQ(describe_frame(), "Cancelled 540,960 [up]");
  // The finger lifts after the cancel has already ended its touch, so this must not report a
  // second end.
  Input::handle_sdl_event(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  frame();
  EXPECT_EQ(describe_frame(), "none");
}

TEST_F(Stage, NearestColliderUnderThePointTakesThePress) {
  enum Kind { Box2D, Area3D };
  struct Item {
    const char* name;
    Kind kind;
    float z;  // object z; a 3D area is 2 units deep, so its front face is at z - 1
  };
  const struct {
    const char* what;
    std::vector<Item> items;
    const char* want;
  } cases[] = {
      {"smaller z wins whatever the order", {{"front", Box2D, -1}, {"back", Box2D, 0}}, "front"},
      {"smaller z wins whatever the order", {{"back", Box2D, 0}, {"front", Box2D, -1}}, "front"},
      {"equal z: the one created last", {{"first", Box2D, 0}, {"last", Box2D, 0}}, "last"},
      {"a 3D area meets the ray at its front face", {{"flat", Box2D, -0.5f}, {"area", Area3D, 0}}, "area"},
      {"a 2D box in front of the area's face", {{"flat", Box2D, -1.5f}, {"area", Area3D, 0}}, "flat"},
      {"behind the camera is never pressed", {{"behind", Box2D, -11}, {"back", Box2D, 0}}, "back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps earlier colliders out of the pick and makes the order of the
    // items the order of creation, which decides the equal z case.
    World w;
    Input::install(w);
    GameObject* cam = w.create("cam");
    cam->tag = "MainCamera";
    cam->transform.local_position = {0, 0, -10};
    // screen_at() projects through the fixture's camera, so it has to point to this world's camera
    // before the press is placed.
    camera = cam->add<Camera>();
    journal.clear();
    for (const Item& it : c.items) {
      GameObject* go = w.create(it.name);
      go->transform.local_position = {0.1f, 0.2f, it.z};
      if (it.kind == Box2D)
        go->add<BoxCollider2D>();
      else
        go->add<BoxPressArea3D>()->size = {1, 1, 2};
      go->add<Probe>(&journal, it.name);
    }
    Input::inject_press(screen_at({0.1f, 0.2f, 0}));
    w.run_frame(1 / 60.f);
    // Comparing the whole journal also proves that the losing object heard nothing.
    EXPECT_EQ(journal, std::vector<std::string>{std::string(c.want) + ":press"});
  }
}

// The object that took the press keeps the touch until it ends, whatever lies under the finger
// later. Of the six frames the first gives the press, the next three a drag each, the fifth only
// the release, and the last nothing.
TEST_F(Stage, DragsEveryHeldFrameAndReleaseReachesThePressedObjectAnywhere) {
  box("a", {-0.3f, 0, 0});
  box("b", {0.3f, 0, 0});
  Input::inject_press(screen_at({-0.3f, 0, 0}));
  frame();
  frame();
  frame();  // held without moving
  EXPECT_EQ(Input::touch().phase, TouchPhase::Stationary);
  Input::inject_move(screen_at({0.3f, 0, 0}));  // onto b
  frame();
  EXPECT_EQ(Input::pressed_object()->name, "a");
  Input::inject_release(screen_at({0.3f, 0, 0}));
  frame();
  frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"a:press", "a:drag", "a:drag", "a:drag", "a:release"}));
  EXPECT_EQ(Input::pressed_object(), nullptr);

  journal.clear();
  // Both boxes reach only 0.2 above their centre at y 0, so a press at y 0.8 misses them.
  tap({0, 0.8f, 0}, 2);  // on nothing
  EXPECT_TRUE(journal.empty());
}

// Handlers are called in the order they were added, and all of them hear one phase before the next
// phase starts.
TEST_F(Stage, EveryEnabledHandlerOnThePressedObjectHearsIt) {
  GameObject* go = box("one", {0, 0, 0});
  go->add<Probe>(&journal, "two");
  go->add<Probe>(&journal, "off")->set_enabled(false);
  tap({0, 0, 0}, 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"one:press", "two:press", "one:drag", "two:drag", "one:release",
                                               "two:release"}));
}

TEST_F(Stage, SwitchedOffCollidersLetThePressThroughToWhatIsBeneath) {
  const struct {
    const char* how;
    std::function<void(GameObject*)> off, on;
    bool point_query_sees_it;  // 2D queries ignore the camera's culling mask
  } cases[] = {
      {"collider disabled", [](GameObject* g) { g->get<BoxCollider2D>()->set_enabled(false); },
       [](GameObject* g) { g->get<BoxCollider2D>()->set_enabled(true); }, false},
      {"object inactive", [](GameObject* g) { g->set_active(false); }, [](GameObject* g) { g->set_active(true); },
       false},
      {"parent inactive", [](GameObject* g) { g->parent()->set_active(false); },
       [](GameObject* g) { g->parent()->set_active(true); }, false},
      {"layer not drawn by the main camera", [this](GameObject*) { camera->culling_mask = ~(1u << 5); },
       [this](GameObject*) { camera->culling_mask = ~0u; }, true},
  };
  // Stays off layer 5, so clearing that bit in the culling mask hides only the front box.
  box("back", {0, 0, 0});
  GameObject* holder = world.create("holder");
  GameObject* front = box("front", {0, 0, -1}, {0.4f, 0.4f}, holder);
  front->layer = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.off(front);
    journal.clear();
    tap({0, 0, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"back:press", "back:release"}));
    EXPECT_EQ(physics2d::raycast({0, 0}).object == front, c.point_query_sees_it);
    // Undoes the switch before the next case; the second tap proves that the front box takes
    // presses again.
    c.on(front);
    journal.clear();
    tap({0, 0, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"front:press", "front:release"}));
    EXPECT_EQ(physics2d::raycast({0, 0}).object, front);
  }
}

TEST_F(Stage, UiFilterTakesPressesItClaimsAndWorldCollidersGetNothingOfThem) {
  std::vector<Vec2> asked;
  // The filter refers to the local list, so no press may reach it after the test body ends.
  // TearDown() replaces it with an empty one.
  Input::set_ui_press_filter([&](Vec2 at) {
    asked.push_back(at);
    return at.y > 960;  // the UI owns the top half of the screen
  });
  box("top", {0, 0.5f, 0});
  box("bottom", {0, -0.5f, 0});

  Input::inject_press(screen_at({0, 0.5f, 0}));
  frame();
  EXPECT_EQ(Input::touch_count(), 1) << "the touch itself is still visible";
  EXPECT_EQ(Input::pressed_object(), nullptr);
  // A press claimed by the UI stays claimed until its release: moving over the lower box gives
  // that box no press, drag or release.
  Input::inject_move(screen_at({0, -0.5f, 0}));  // dragged down over a world collider
  frame();
  Input::inject_release(screen_at({0, -0.5f, 0}));
  frame();
  EXPECT_TRUE(journal.empty());

  tap({0, -0.5f, 0});
  EXPECT_EQ(journal, (std::vector<std::string>{"bottom:press", "bottom:release"}));
  ASSERT_EQ(asked.size(), 2u) << "asked once per press, never for drags";
  EXPECT_NEAR(asked[0].y, screen_at({0, 0.5f, 0}).y, 1e-3f);
}

// destroy() takes effect at the end of the frame, so the object still hears one drag. After that
// its pointer must not be used, and the later release goes to nobody.
TEST_F(Stage, PressedObjectDestroyedWhileHeldIsForgotten) {
  GameObject* go = box("gone", {0, 0, 0});
  Input::inject_press(screen_at({0, 0, 0}));
  frame();
  go->destroy();
  frame();  // drag, then the destroy at the end of the frame
  frame();
  Input::inject_release(screen_at({0, 0, 0}));
  frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"gone:press", "gone:drag"}));
  EXPECT_EQ(Input::pressed_object(), nullptr);
}

// Handlers have no separate cancel call; they hear a cancel as a release, so a held object is not
// left pressed.
TEST_F(Stage, CancelledTouchStillReleasesThePressedObject) {
  box("held", {0, 0, 0});
  Input::inject_press(screen_at({0, 0, 0}));
  frame();
  Input::inject_cancel();
  frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"held:press", "held:release"}));
}

namespace {
// Keeps its object at the screen's right edge, placed again whenever the screen changes size.
class RightEdge : public Component {
 public:
  explicit RightEdge(std::vector<std::string>* journal) : journal_(journal) {}
  void awake() override { place(); }
  void on_screen_resize() override {
    journal_->push_back("resize");
    place();
  }

 private:
  // Half the view width minus 0.2, half the width of the fixture's default box, puts the box's
  // right side on the screen edge. It counts on a main camera centred at x 0, as SetUp() makes it.
  void place() {
    const Camera* cam = Camera::main();
    transform().set_position({cam->view_size().x / 2 - 0.2f, 0, 0});
  }
  std::vector<std::string>* journal_;
};
}  // namespace

// A screen turned between two frames is heard before that frame's press is picked, so the press
// meets the new layout; the same size set again is no change, and hidden objects do not hear.
TEST_F(Stage, AScreenResizeIsHeardOnceBeforeThePressOfItsFrame) {
  GameObject* edge = box("edge", {0, 0, 0});
  edge->add<RightEdge>(&journal);
  GameObject* hidden = world.create("hidden");
  hidden->add<RightEdge>(&journal);
  // If inactive objects heard the resize, the journal would hold a second "resize".
  hidden->set_active(false);
  frame();
  Screen::set_size(1080, 1920);  // the size it already has
  frame();
  EXPECT_TRUE(journal.empty());

  Screen::set_size(1920, 1080);
  // Aimed at where the box will stand in the new view, although it is not moved there until the
  // frame runs. The press can only follow "resize" in the journal if the new layout is in place
  // before the pick.
  Input::inject_press(camera->world_to_screen({camera->view_size().x / 2 - 0.2f, 0, 0}).xy());
  frame();
  EXPECT_EQ(journal, (std::vector<std::string>{"resize", "edge:press"}));
  Input::inject_release(Vec2{});
  frame();
  // Counts only the resizes, because the release frame may add entries of its own to the journal.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "resize"), 1) << "heard once: " << testing::PrintToString(journal);
}
