// Tests of DrawPlagin, the painting controller's bridge to the canvas: every operation makes the
// canvas call of its name with its arguments in order, the ornament operations make exactly two
// calls, and the placement the controller computes puts a touch on the nail's centre onto the
// centre of the nail's texture on both example screens.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "canvas_fixture.h"

namespace canvas_test {
namespace {

using Arg = DrawPlagin::Arg;
using Call = std::pair<std::string, std::vector<Arg>>;

// Keeps the calls a bridge makes, in order, so a test can compare them with an expected list.
struct Recorded {
  std::vector<Call> calls;
  void attach(DrawPlagin& b) {
    // The callback captures this, so the Recorded object must stay at one address for as long as
    // the bridge may report calls. A copy or move would leave the callback writing to the old
    // object.
    b.set_recorder([this](std::string_view m, std::span<const Arg> args) {
      // The name and the arguments arrive as views, so both are copied here; the tests read them
      // after the operation has returned.
      calls.push_back({std::string(m), std::vector<Arg>(args.begin(), args.end())});
    });
  }
};

TEST(DrawPlagin, EachOperationMakesTheCallOfItsNameWithItsArgumentsInOrder) {
  // The height decides the scale expected of f_Start below: 1920 / 1280 = 1.5. f_InitPaint makes
  // the same initPaint call without that seventh argument.
  eng::Screen::set_size(1080, 1920);
  const Bytes pic = png(solid(4, 4, {1, 2, 3, 255}));
  const eng::Color c{0.25f, 0.5f, 0.75f, 1.f};
  struct Case {
    // Each operation runs on a bridge of its own, so a case can't depend on an earlier one having
    // run.
    std::function<void(DrawPlagin&)> op;
    Call expected;
  } cases[] = {
      {[&](DrawPlagin& b) { b.f_Start(c, 60, 5); }, {"initPaint", {0.25f, 0.5f, 0.75f, 1.f, 60, 5, 1.5f}}},
      {[](DrawPlagin& b) { b.f_TouchDown(1.5f, 2.5f); }, {"touchDown", {1.5f, 2.5f}}},
      {[](DrawPlagin& b) { b.f_TouchDragg(3.5f, 4.5f); }, {"touchDragg", {3.5f, 4.5f}}},
      {[](DrawPlagin& b) { b.f_TouchUp(5.5f, 6.5f); }, {"touchUp", {5.5f, 6.5f}}},
      {[&](DrawPlagin& b) { b.f_SetColor(c, true); }, {"setColor", {0.25f, 0.5f, 0.75f, 1.f, true}}},
      {[](DrawPlagin& b) { b.f_SetEraser(); }, {"setEraser", {}}},
      {[](DrawPlagin& b) { b.f_SetStrokeWidth(80); }, {"setStrokeWidth", {80.f}}},
      {[](DrawPlagin& b) { b.f_FilledOn(0, 0.5f); }, {"isFilledOn", {0, 0.5f}}},
      {[](DrawPlagin& b) { b.f_FillColor(0); }, {"fillColor", {0}}},
      {[&](DrawPlagin& b) { b.f_InitPaint(c, 30, 2); }, {"initPaint", {0.25f, 0.5f, 0.75f, 1.f, 30, 2}}},
      {[&](DrawPlagin& b) { b.f_AddBitmap(310, 640, pic, 7); }, {"addBitmap", {310, 640, pic, 7}}},
      {[&](DrawPlagin& b) { b.f_RestartPaint(pic, 8); }, {"restartPaint", {pic, 8}}},
      {[&](DrawPlagin& b) { b.f_SetObstraction(pic, 60); }, {"setObstraction", {pic, 60.f}}},
      {[&](DrawPlagin& b) { b.f_SetNakleici(pic, 3, 4); }, {"setNakleici", {pic, 3, 4}}},
      {[&](DrawPlagin& b) { b.f_SetNakleiciClear(pic); }, {"setNakleiciClear", {pic}}},
      {[&](DrawPlagin& b) { b.f_SetOrnamentColor(c); }, {"setOrnamentColor", {0.25f, 0.5f, 0.75f, 1.f}}},
      {[](DrawPlagin& b) { b.f_SetOrnamentColor(); }, {"setOrnamentColor", {}}},
      {[&](DrawPlagin& b) { b.f_SetImage(pic, 5, 6); }, {"setImage", {pic, 5, 6}}},
      {[&](DrawPlagin& b) { b.f_SetStars(pic); }, {"setStars", {pic}}},
      {[](DrawPlagin& b) { b.f_SetMask(true); }, {"setSpray", {80.f, true}}},
      {[](DrawPlagin& b) { b.f_SetMask(false); }, {"setSpray", {80.f, false}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected.first);
    DrawPlagin bridge;
    Recorded rec;
    rec.attach(bridge);
    k.op(bridge);
    // This must be an ASSERT, because the next lines index calls[0]; it also catches an operation
    // that makes a second call.
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].first, k.expected.first);
    // An Arg compares by held type as well as by value: an int 80 would not match the 80.f
    // expected of setStrokeWidth.
    EXPECT_TRUE(rec.calls[0].second == k.expected.second) << "arguments differ";
  }
}

// Covers both ornament operations with the colour flag on and off. The picture has to come first,
// then setOrnamentColor, which carries the shared colour's four components or, with the flag off,
// no arguments.
TEST(DrawPlagin, OrnamentOperationsMakeExactlyTwoCalls) {
  const Bytes pic = png(solid(4, 4, {1, 2, 3, 255}));
  const eng::Color shared{0.5f, 0.25f, 1.f, 0.75f};
  struct Case {
    bool next, colour;
    std::vector<Call> expected;
  } cases[] = {
      {false, false, {{"setOrnament", {pic}}, {"setOrnamentColor", {}}}},
      {false, true, {{"setOrnament", {pic}}, {"setOrnamentColor", {0.5f, 0.25f, 1.f, 0.75f}}}},
      {true, false, {{"setOrnamentNext", {pic}}, {"setOrnamentColor", {}}}},
      {true, true, {{"setOrnamentNext", {pic}}, {"setOrnamentColor", {0.5f, 0.25f, 1.f, 0.75f}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.next ? "next" : "first") + (k.colour ? " tinted" : " own colours"));
    // The bridge gets its shared colour from this callback; f_SetOrnament and f_SetOrnamentNext
    // are passed only a flag.
    DrawPlagin bridge([&] { return shared; });
    Recorded rec;
    rec.attach(bridge);
    k.next ? bridge.f_SetOrnamentNext(pic, k.colour) : bridge.f_SetOrnament(pic, k.colour);
    ASSERT_EQ(rec.calls.size(), k.expected.size());
    for (size_t i = 0; i < k.expected.size(); ++i) {
      EXPECT_EQ(rec.calls[i].first, k.expected[i].first);
      EXPECT_TRUE(rec.calls[i].second == k.expected[i].second) << "arguments of call " << i;
    }
  }
}

// The painting controller's placement of a nail at the middle of the view whose colour sprite is
// 100 pixels wide, in single-precision floats, truncated toward zero.
std::pair<int, int> controller_placement(int screen_w, int screen_h, float k, float sprite_w) {
  // With these values both view fractions are (0 + 1) / 2 = 0.5, the middle of the screen.
  const float view_w = 2, view_h = 2, px = 0, py = 0;  // a symmetric view; only the fractions matter
  // Half the sprite's width is taken off x only, so the result is the left edge but the vertical
  // centre. For 1080 x 1920 at 1.5, x = 540 / 1.5 - 50 = 310 and y = 960 / 1.5 = 640.
  const float x = ((px + view_w / 2) / view_w) * static_cast<float>(screen_w) / k - sprite_w / 2;
  const float y = ((py + view_h / 2) / view_h) * static_cast<float>(screen_h) / k;
  return {static_cast<int>(x), static_cast<int>(y)};
}

TEST(DrawPlagin, PlacementExamplesPutATouchOnTheNailCentreOntoTheTextureCentre) {
  struct Case {
    int screen_w, screen_h;
    // Screen height over 1280: 1920 gives 1.5 and 720 gives 0.5625. Both are exact in binary, so
    // the scale can be compared with ==.
    float k;
    int x, y;
  } cases[] = {{1080, 1920, 1.5f, 310, 640}, {1280, 720, 0.5625f, 1087, 640}};
  // The width must equal the sprite width of 100 given to controller_placement, and the size puts
  // the texture's centre at (50, 80).
  const eng::Image nail = nail_picture(100, 160);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h));
    // Has to come before f_Start, whose initPaint call carries the scale for this screen.
    eng::Screen::set_size(c.screen_w, c.screen_h);
    ASSERT_EQ(controller_placement(c.screen_w, c.screen_h, c.k, 100), std::make_pair(c.x, c.y));

    auto texture = eng::Texture::from_image(nail);
    DrawPlagin bridge;
    Recorded rec;
    rec.attach(bridge);
    bridge.f_Start(eng::Color(0, 0, 0, 1), 60, 5);
    // Index 6 follows four colour components, 60 and 5.
    ASSERT_EQ(std::get<float>(rec.calls.at(0).second.at(6)), c.k) << "scale sent in initPaint";
    bridge.f_AddBitmap(c.x, c.y, png(nail), static_cast<int>(texture->handle()));
    bridge.f_SetStrokeWidth(3);
    bridge.f_SetColor(eng::Color(0, 0, 0, 1), false);
    // The nail's centre on screen is the screen's centre (origin bottom-left).
    bridge.f_TouchDown(c.screen_w / 2.f, c.screen_h / 2.f);
    bridge.f_TouchUp(c.screen_w / 2.f, c.screen_h / 2.f);

    // Sums for the centroid of the paint, weighted by darkness.
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < nail.height; ++y)
      for (int x = 0; x < nail.width; ++x)
        if (px(texture->pixels(), x, y) != px(nail, x, y)) {
          // The nail's red is 250 and the paint is black, so a fully covered pixel weighs 255 and
          // a half covered one about 130. Unchanged pixels are skipped above, or their own weight
          // of 5 would pull the result towards the nail's middle.
          const double w = 255 - texture->pixels().at(x, y)[0];  // darkness: how much paint
          // Adding 0.5 measures from pixel centres: equal paint on columns 49 and 50 averages to
          // exactly 50.
          sx += (x + 0.5) * w, sy += (y + 0.5) * w, n += w;
        }
    // Stops before the divisions below, which would be 0 / 0 if nothing had changed.
    ASSERT_GT(n, 0) << "the touch painted nothing on the nail";
    // k = 0.5625 truncates x from 1087.78, which moves the touch 0.78 pixel right of centre.
    EXPECT_NEAR(sx / n, 50.0, 1.0);
    // Tighter than x because y loses nothing to truncation: 360 / 0.5625 is exactly 640.
    EXPECT_NEAR(sy / n, 80.0, 0.5);
  }
}

}  // namespace
}  // namespace canvas_test
