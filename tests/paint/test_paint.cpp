// The painting controller on the real scene, watched through the canvas calls it makes: where the
// canvas goes, what each tool sends, how touches and the drawing loop follow the finger, and that
// the paint stays in the nail it was made on.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/test_backend.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "hand/C_Finger.h"
#include "hand/C_MG_FingerController.h"
#include "engine/ui/button.h"
#include "nailart/C_Draw.h"
#include "nailart/C_Instrument.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_GameMananger.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

// One canvas call as the recorder saw it. The name and arguments are owned copies, because the
// recorder is handed a string_view and a span, which own nothing of what they show.
struct Call {
  std::string method;
  std::vector<DrawPlagin::Arg> args;
};

// std::get throws std::bad_variant_access when the argument holds another type, so these three
// helpers also pin the argument types: an int sent where a float is expected ends the test instead
// of being converted.
float f(const DrawPlagin::Arg& a) { return std::get<float>(a); }
int i(const DrawPlagin::Arg& a) { return std::get<int>(a); }
bool b(const DrawPlagin::Arg& a) { return std::get<bool>(a); }

// Base of the scene tests: a loaded scene whose canvas calls collect in `calls`. A derived fixture
// can hand in another Def, for example for a different screen size.
struct Paint : ::testing::Test {
  explicit Paint(test::SceneHarness::Def def = {}) : h(nullptr, def) {}
  test::SceneHarness h;
  std::vector<Call> calls;

  void SetUp() override {
    h.load();
    h.step();
    // The recorder goes in after the load and the first step. C_Draw::mc_this is reached through
    // the loaded scene, and whatever the canvas is sent during start-up stays out of `calls`.
    draw().set_recorder([this](std::string_view m, std::span<const DrawPlagin::Arg> a) {
      calls.push_back({std::string(m), {a.begin(), a.end()}});
    });
  }
  C_Draw& draw() { return *C_Draw::mc_this; }
  C_Variable& v() { return game_state(); }
  C_MG_FingerController& fc() { return *C_MG_FingerController::mc_this; }
  C_Finger& finger(int k) { return *fc().c_finger[static_cast<size_t>(k)]; }
  // Drains the record: returns the method names in the order sent and empties `calls`, so each use
  // covers just what came since the last one. The arguments are dropped too, so a test that needs
  // them must read `calls` first.
  std::vector<std::string> methods() {
    std::vector<std::string> m;
    for (const Call& c : calls) m.push_back(c.method);
    calls.clear();
    return m;
  }
  // The workshop on screen with finger k's nail handed to the painting controller, as at the end
  // of the zoom, without playing there.
  void activate(int k) {
    C_GameMananger::mc_this->mg_bgGame->set_active(true);
    finger(k).game_object().set_active(true);
    finger(k).mg_nail->set_active(true);
    // The workshop, the finger and its nail are made active before this call. The canvas is then
    // placed from the world position of the transform passed here.
    draw().f_ActivDraw(k, finger(k).mt_nailTransform->transform);
  }
  // Counts starts of the effect's clip, whereas loop_playing looks for the clip among those
  // playing now. To show that a loop has stopped, a test needs loop_playing.
  int heard(int effect) { return Audio::test_backend()->started_count(C_SaundMananger::kOtherPaths[static_cast<size_t>(effect)]); }
  bool loop_playing(int effect) {
    for (const std::string& c : Audio::test_backend()->playing_clips())
      if (c == C_SaundMananger::kOtherPaths[static_cast<size_t>(effect)]) return true;
    return false;
  }
  // Screen pixel whose world y is `y`, in the middle of the screen.
  Vec2 screen_at_world_y(float y) {
    const Vec3 s = Camera::main()->world_to_screen({0, y, 0});
    return {s.x, s.y};
  }
};

// ---- Canvas set-up -------------------------------------------------------------------------

TEST(PaintPlacement, NailAtTheViewCentreLandsWhereTheScreenShapeSays) {
  struct Case {
    float sw, sh;
    Vec2 expected;
  } cases[] = {
      {1080, 1920, {310, 640}},   // k = 1.5: 540 / 1.5 - 50
      {1280, 720, {1087, 640}},   // k = 0.5625: 1137.78 - 50, truncated
  };
  // Here k is the screen height over 1280. Both rows give y = 640, since 960 / 1.5 and 360 /
  // 0.5625 are both half of 1280. Only x loses 50, half of the 100 pixel width passed in. The
  // expected values are whole numbers, so they can be compared exactly.
  for (const Case& c : cases) {
    // The view of an orthographic camera of size 1 spans ±aspect by ±1.
    const Vec2 at = C_Draw::canvas_position(0, 0, 100, c.sw / c.sh, 1, c.sw, c.sh);
    EXPECT_EQ(at.x, c.expected.x) << c.sw << "x" << c.sh;
    EXPECT_EQ(at.y, c.expected.y) << c.sw << "x" << c.sh;
  }
}

TEST_F(Paint, ActivatingANailMakesAFreshCanvasInTheFixedOrder) {
  // Starting from colour 3 gives the check for palette colour 0 its meaning: it can pass only if
  // activation resets the chosen colour.
  v()._usedColor = v()._color.at(3);
  activate(2);
  // An ASSERT, because the lines below index `calls` up to 4 and must not run on a shorter record.
  ASSERT_EQ(calls.size(), 5u);
  const std::vector<std::string> order = {"initPaint", "addBitmap", "setStars", "setStrokeWidth", "setColor"};
  for (size_t n = 0; n < order.size(); ++n) EXPECT_EQ(calls[n].method, order[n]);
  // initPaint: palette colour 0, diameter 60, idDraw 5, scale 1920 / 1280.
  const Color c0 = v()._color.at(0);
  EXPECT_EQ(v()._usedColor, c0);
  // Only the red channel of the sent colour is compared; the whole colour was compared on
  // _usedColor just above.
  EXPECT_EQ(f(calls[0].args[0]), c0.r);
  EXPECT_EQ(i(calls[0].args[4]), 60);
  EXPECT_EQ(i(calls[0].args[5]), 5);
  EXPECT_EQ(f(calls[0].args[6]), 1.5f);
  // addBitmap: where finger 2's nail is, over the texture of finger 2 in the current shape.
  const Vec3 p = finger(2).mt_nailTransform->transform.position();
  // The width comes from the first sprite of finger 2. canvas_position takes half of it off x, so
  // the bitmap is centred on the nail sideways.
  const float w = static_cast<float>(C_SpriteNail::mc_this->f_SpriteColor(2)[0]->width_px());
  const Vec2 at = C_Draw::canvas_position(p.x, p.y, w, 1080.f / 1920.f, 1, 1080, 1920);
  EXPECT_EQ(i(calls[1].args[0]), static_cast<int>(at.x));
  EXPECT_EQ(i(calls[1].args[1]), static_cast<int>(at.y));
  // The texture handle travels as an int argument, so it is cast back to unsigned before it is
  // compared with the texture that f_NailDraw gives for the same finger.
  EXPECT_EQ(static_cast<uint32_t>(i(calls[1].args[3])), C_SpriteNail::mc_this->f_NailDraw(2)->handle());
  EXPECT_FALSE(std::get<std::vector<uint8_t>>(calls[1].args[2]).empty());
  EXPECT_EQ(f(calls[3].args[0]), 60.f);
  EXPECT_FALSE(b(calls[4].args[4])) << "a fresh nail paints without glitter";
  EXPECT_TRUE(draw().m_activDraw);
  EXPECT_EQ(draw().m_idSaund, C_Draw::kSoundDraw);
}

TEST_F(Paint, TheNextNailStartsWithoutTheGlitterOfTheLast) {
  activate(0);
  draw().f_ChangeColor(true);
  // An ASSERT, so that the false at the end proves a reset and not a flag that was never set.
  ASSERT_TRUE(draw()._satrsUsed);
  calls.clear();
  activate(1);
  ASSERT_EQ(calls.back().method, "setColor");
  EXPECT_FALSE(b(calls.back().args[4]));
  EXPECT_FALSE(draw()._satrsUsed);
}

// ---- The tool table ------------------------------------------------------------------------

TEST_F(Paint, ToolsSendTheirCallsInOrder) {
  // The rows run one after another on the same scene, so their order matters. "spray off" expects
  // the sound left by "spray on", and the colour rows come before the ornament rows, because in
  // ornament mode f_ChangeColor sends setOrnamentColor instead of setColor.
  activate(0);
  struct Case {
    const char* what;
    std::function<void(C_Draw&)> act;
    std::vector<std::string> sent;
  } cases[] = {
      {"spray on", [](C_Draw& d) { d.f_Mask(true); }, {"setSpray", "setStrokeWidth"}},
      {"spray off", [](C_Draw& d) { d.f_Mask(false); }, {"setSpray"}},
      {"eraser", [](C_Draw& d) { d.f_SetEraser(); }, {"setEraser", "setStrokeWidth", "setSpray"}},
      {"back to paint", [](C_Draw& d) { d.f_SetPaint(); }, {"setColor"}},
      {"pattern", [](C_Draw& d) { d.f_SetObstract(3); }, {"setObstraction"}},
      {"fill", [](C_Draw& d) { d.f_GetColor(); }, {"fillColor", "setColor"}},
      {"colour", [](C_Draw& d) { d.f_ChangeColor(false); }, {"setColor"}},
      {"sticker cleared", [](C_Draw& d) { d.f_ClearNakleici(); }, {"setNakleiciClear"}},
      {"ornament", [](C_Draw& d) { d.f_SetOrnament(5); }, {"setOrnament", "setOrnamentColor"}},
      {"second ornament", [](C_Draw& d) { d.f_SetOrnamentNext(7); }, {"setOrnamentNext", "setOrnamentColor"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    c.act(draw());
    std::vector<std::string> got;
    for (const Call& call : calls) got.push_back(call.method);
    EXPECT_EQ(got, c.sent) << c.what;
    // The extra checks are picked by the row's text. If a name in the table changes, its block
    // here must change with it, or the checks are silently skipped.
    if (std::string(c.what) == "spray on") {
      EXPECT_EQ(f(calls[0].args[0]), 80.f);
      EXPECT_TRUE(b(calls[0].args[1]));
      EXPECT_EQ(f(calls[1].args[0]), 10.f);
      EXPECT_EQ(draw().m_idSaund, C_Draw::kSoundSpray);
    }
    if (std::string(c.what) == "spray off") {
      EXPECT_EQ(f(calls[0].args[0]), 80.f) << "the spray's first argument is 80 when it goes off too";
      EXPECT_FALSE(b(calls[0].args[1]));
      EXPECT_EQ(draw().m_idSaund, C_Draw::kSoundSpray) << "switching the spray off keeps its sound";
    }
    if (std::string(c.what) == "eraser") {
      EXPECT_EQ(f(calls[1].args[0]), 80.f);
      EXPECT_EQ(draw().m_idSaund, C_Draw::kSoundSponge);
    }
    if (std::string(c.what) == "second ornament") {
      EXPECT_TRUE(calls[1].args.empty()) << "the second layer keeps the stencil's own colours";
    }
  }
}

TEST_F(Paint, InOrnamentModeAColourOnlyTintsTheOrnamentAndKeepsTheGlitterFlag) {
  activate(0);
  // The glitter flag is switched on before ornament mode begins. The later f_ChangeColor(false)
  // would clear it in normal painting, so finding it still set shows that ornament mode leaves it
  // alone.
  draw().f_ChangeColor(true);
  draw().f_SetOrnament(2);
  calls.clear();
  v().f_Color(4);
  draw().f_ChangeColor(false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "setOrnamentColor");
  // Four arguments, beginning with red: unlike setColor, whose argument 4 is the glitter flag, the
  // ornament tint carries no such flag.
  ASSERT_EQ(calls[0].args.size(), 4u);
  EXPECT_EQ(f(calls[0].args[0]), v()._color.at(4).r);
  EXPECT_TRUE(draw()._satrsUsed);
}

// ---- Touches -------------------------------------------------------------------------------

TEST_F(Paint, TouchesFollowTheFingerAndTheLoopPlaysOnlyAboveTheLine) {
  activate(0);
  calls.clear();
  // One point on each side of the height at which the drawing loop is cut off: world y 0.2 is
  // above it and -0.6 below it.
  const Vec2 above = screen_at_world_y(0.2f), below = screen_at_world_y(-0.6f);
  // An injected event reaches the painting controller during the next h.step(), so each press,
  // move or release here is followed by one step before the calls are checked.
  Input::inject_press(above);
  h.step();
  EXPECT_EQ(methods(), std::vector<std::string>{"touchDown"}) << "the first frame of a touch only puts it down";
  EXPECT_EQ(heard(C_Draw::kSoundDraw), 0);
  Input::inject_move({above.x + 10, above.y});
  h.step();
  EXPECT_EQ(methods(), std::vector<std::string>{"touchDragg"});
  EXPECT_TRUE(loop_playing(C_Draw::kSoundDraw));
  Input::inject_move(below);
  h.step();
  EXPECT_EQ(methods(), std::vector<std::string>{"touchDragg"}) << "below the line the stroke goes on";
  EXPECT_FALSE(loop_playing(C_Draw::kSoundDraw)) << "but the loop stops";
  Input::inject_move(above);
  h.step();
  EXPECT_TRUE(loop_playing(C_Draw::kSoundDraw)) << "and starts again above it";
  calls.clear();
  Input::inject_release(above);
  h.step();
  EXPECT_EQ(methods(), std::vector<std::string>{"touchUp"});
  EXPECT_FALSE(loop_playing(C_Draw::kSoundDraw));
}

TEST_F(Paint, DrawingOffForwardsNothingAndOrnamentModeIsSilent) {
  activate(0);
  draw().f_SetActivDraw(false);
  calls.clear();
  const Vec2 above = screen_at_world_y(0.2f);
  Input::inject_press(above);
  h.step();
  // The press is released again so that the next half of the test begins with a new touch and not
  // with one still held from the time when drawing was off.
  Input::inject_release(above);
  h.step();
  EXPECT_TRUE(calls.empty());

  draw().f_SetActivDraw(true);
  draw().f_SetOrnament(1);
  calls.clear();
  Input::inject_press(above);
  h.step();
  // The sound check needs this move: in normal painting the loop starts with the first drag and
  // not with the press, so silence after the press alone would prove nothing.
  Input::inject_move({above.x + 5, above.y});
  h.step();
  EXPECT_FALSE(loop_playing(C_Draw::kSoundDraw));
  EXPECT_EQ(calls.back().method, "touchDragg");
  Input::inject_release(above);
  h.step();
}

// ---- Paint that stays ----------------------------------------------------------------------

struct PaintOnTheHand : Paint {
  PaintOnTheHand() : Paint({540, 960, true}) {}
  // Waits for step s with its buttons active, up to the limit of 8, then lets 1.1 seconds more
  // pass before the caller presses anything. On a timeout it returns false at once, so callers
  // wrap it in ASSERT_TRUE.
  bool at_step(int s) {
    const bool ok = h.run_until([&] { return v().m_idStepLevel == s && v().m_activButton; }, 8);
    if (ok) h.run_seconds(1.1f);
    return ok;
  }
  // Screen y grows upwards while image rows run downwards, so the row is flipped: in a 960 pixel
  // high image, screen y 0 reads row 959. The result is packed as 0xRRGGBB and alpha is left out.
  static uint32_t pixel(const Image& img, Vec2 screen) {
    const int x = static_cast<int>(screen.x), y = img.height - 1 - static_cast<int>(screen.y);
    const uint8_t* p = img.at(x, y);
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};

TEST_F(PaintOnTheHand, AStrokeOnFingerTwoStaysInItsNailAndShowsOnTheHandWhileFingerThreeIsClean) {
  h.renderer()->set_frame_hook_enabled(false);  // draw only the pictured frame
  ASSERT_TRUE(h.run_until([&] { return v().m_activButton; }, 3));
  h.run_seconds(1.5f);
  ASSERT_TRUE(h.press("ButtonPlay"));
  // Walks through set-up steps 0 to 4 with the Next button. Step 5 offers the finger buttons, and
  // choosing a finger leads to step 7, where it can be painted.
  for (int s = 0; s <= 4; ++s) {
    ASSERT_TRUE(at_step(s)) << s;
    ASSERT_TRUE(h.press("ButtonNext"));
  }
  ASSERT_TRUE(at_step(5));
  h.run_seconds(2);
  ASSERT_TRUE(h.press("FingerButton_2"));
  ASSERT_TRUE(at_step(7));
  const Texture& t2 = *C_SpriteNail::mc_this->f_NailDraw(2);
  const Texture& t3 = *C_SpriteNail::mc_this->f_NailDraw(3);
  // These are copies taken before the stroke, while t2 and t3 are references. Each later pixels()
  // call on them can therefore be compared with the untouched state.
  const std::vector<uint8_t> clean2 = t2.pixels().rgba, clean3 = t3.pixels().rgba;
  // A stroke back and forth across the close-up nail, in palette colour 0.
  const Vec3 c = Camera::main()->world_to_screen(finger(2).mg_nail->transform.position());
  Input::inject_press({c.x - 40, c.y + 30});
  h.step();
  // Even n goes to 40 pixels left of the centre and odd n to 40 right, 4 pixels lower each time:
  // from y + 30 at n = 0 to y - 30 at n = 15. A step after every move gives each point its own
  // frame.
  for (int n = 0; n < 16; ++n) {
    Input::inject_move({c.x + (n % 2 ? 40.f : -40.f), c.y + 30 - 4.f * static_cast<float>(n)});
    h.step();
  }
  Input::inject_release({c.x, c.y - 34});
  h.step();
  EXPECT_NE(t2.pixels().rgba, clean2) << "the stroke is in finger 2's texture";
  ASSERT_TRUE(h.press("ButtonBack"));
  ASSERT_TRUE(at_step(6));
  EXPECT_NE(t2.pixels().rgba, clean2) << "and stays there once the finger is back on the hand";
  EXPECT_EQ(t3.pixels().rgba, clean3) << "finger 3 has not been touched";

  // On the hand: finger 2's nail shows the paint colour, finger 3's the bare nail.
  h.renderer()->set_frame_hook_enabled(true);
  h.step();
  const std::string shot = h.data_dir() + "/hand.png";
  ASSERT_TRUE(h.screenshot(shot));
  auto img = png_load_file(shot);
  ASSERT_TRUE(img);
  const Color paint = v()._color.at(0);
  // Unpacks what pixel() packed and compares each channel with the palette colour scaled to
  // 0..255. A difference below 40 passes, so a paint channel of 200 accepts 161 to 239.
  auto near_paint = [&](uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 255), g = static_cast<int>(rgb >> 8 & 255), bl = static_cast<int>(rgb & 255);
    return std::abs(r - static_cast<int>(paint.r * 255)) < 40 && std::abs(g - static_cast<int>(paint.g * 255)) < 40 &&
           std::abs(bl - static_cast<int>(paint.b * 255)) < 40;
  };
  // The positions of the finger buttons serve as sample points on the nails. Finger 3 is the
  // control: without it, a hand that had the paint colour everywhere would pass too.
  const auto s2 = h.screen_of("FingerButton_2"), s3 = h.screen_of("FingerButton_3");
  ASSERT_TRUE(s2 && s3);
  EXPECT_TRUE(near_paint(pixel(*img, *s2))) << std::hex << pixel(*img, *s2);
  EXPECT_FALSE(near_paint(pixel(*img, *s3))) << std::hex << pixel(*img, *s3);
}

}  // namespace

// ---- Instruments and swatches --------------------------------------------------------------

namespace {

struct Instruments : Paint {
  C_Instrument& inst() { return *C_Instrument::mc_this; }
  // Chip 0 belongs to the brush and chip 1 to the spray; the pattern roller and the eraser have
  // none among these two.
  C_ButtonPanelBrush& chip(int k) { return *inst().c_buttonPanelBrush[static_cast<size_t>(k)]; }
  void SetUp() override {
    // The base set-up must come first, since it loads the scene and installs the recorder.
    // Clearing `calls` at the end leaves each test with only the calls it causes itself.
    Paint::SetUp();
    activate(0);
    h.world.find_component<C_Instrument>()->f_IntiPos();  // as the workflow does for a new finger
    calls.clear();
  }
  // Taps the button component directly, without going through Input, so no touch reaches the
  // canvas and the record holds just the button's own effect. The name must belong to an object
  // with a Button.
  void tap(const std::string& name) { h.world.find_by_name(name)->get<ui::Button>()->tap(); }
};

TEST_F(Instruments, AfterAFingerIsActivatedBothChipsShowPaletteZeroPlain) {
  const Color c0 = v()._color.at(0);
  for (int k : {0, 1}) {
    EXPECT_EQ(chip(k).m_usedColor, c0) << k;
    EXPECT_FALSE(chip(k).m_star) << k;
    EXPECT_EQ(chip(k).mi_image_0->color, c0) << k;
    EXPECT_EQ(chip(k).mi_blesk_0->sprite, chip(k).ms_blesk_0[0]) << k;
  }
  // -1 means that no instrument is chosen yet.
  EXPECT_EQ(inst().m_idInstrument, -1);
}

TEST_F(Instruments, TheBrushChosenTwiceMakesNoSecondCallAndKeepsBobbing) {
  inst().f_ActivInstrument(C_Instrument::kBrush);
  EXPECT_EQ(methods(), (std::vector<std::string>{"setColor", "setSpray"}));
  h.step(20);
  // The height is kept so that it can be compared after the second choice. No step runs in
  // between, so the exact comparison fails if choosing the brush again moves it back to its rest
  // position.
  const float y = inst().mt_transform[0]->position.y;
  EXPECT_GT(y, C_Instrument::kRest[0]) << "the brush rises";
  inst().f_ActivInstrument(C_Instrument::kBrush);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(inst().mt_transform[0]->position.y, y) << "the bob was not restarted";
  EXPECT_EQ(inst().running_count(), 1);
}

TEST_F(Instruments, ASwatchTintsTheChosenInstrumentsChipOnly) {
  // With the pattern roller chosen, a swatch changes neither chip.
  inst().f_ActivInstrument(C_Instrument::kPattern);
  tap("Color1_Item_4");
  EXPECT_EQ(v()._usedColor, v()._color.at(4));
  for (int k : {0, 1}) EXPECT_EQ(chip(k).m_usedColor, v()._color.at(0)) << k;
  // With the spray chosen, a glitter swatch gives the spray's chip that colour and its sparkle.
  inst().f_ActivInstrument(C_Instrument::kSpray);
  // Cleared after the spray is chosen, because choosing an instrument sends calls of its own and
  // the tap alone must account for the single setColor.
  calls.clear();
  tap("Color1_Item_4");
  EXPECT_EQ(chip(1).m_usedColor, v()._color.at(4));
  EXPECT_TRUE(chip(1).m_star);
  EXPECT_EQ(chip(1).mi_blesk_0->sprite, chip(1).ms_blesk_0[1]);
  EXPECT_EQ(chip(0).m_usedColor, v()._color.at(0));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].method, "setColor");
  EXPECT_TRUE(b(calls[0].args[4]));
  // Choosing the brush again paints with its own chip's colour, plain.
  calls.clear();
  inst().f_ActivInstrument(C_Instrument::kBrush);
  EXPECT_EQ(v()._usedColor, v()._color.at(0));
  EXPECT_FALSE(b(calls[0].args[4]));
}

TEST_F(Instruments, TheEraserErasesUntilAnotherInstrumentPaintsAgain) {
  tap("InstrumentItem_3");
  EXPECT_EQ(methods(), (std::vector<std::string>{"setEraser", "setStrokeWidth", "setSpray"}));
  tap("InstrumentItem_0");
  const std::vector<std::string> back = methods();
  // front() on an empty vector is undefined, so the test stops here if nothing was sent.
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.front(), "setColor") << "leaving the eraser paints again first";
}

}  // namespace
