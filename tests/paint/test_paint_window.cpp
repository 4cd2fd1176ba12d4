// Painting in a real window with the mouse, as a player at a desktop does: the events go through
// SDL's queue into the game's input. The brush paints, the glitter row sparkles, the sponge takes
// paint off again, a sticker dragged by the mouse is stamped and a rhinestone goes to the hand.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "hand/C_Finger.h"
#include "hand/C_MG_FingerController.h"
#include "nailart/C_Decor.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_Variable.h"
#include "tests/support/mouse.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

struct Mouse {
  Window& win;
  test::SceneHarness& h;
  void send(Uint32 type, Vec2 screen, bool held) { ASSERT_TRUE(test::send_mouse(win, h, type, screen, held)); }
  void click(Vec2 at) {
    send(SDL_MOUSEBUTTONDOWN, at, true);
    send(SDL_MOUSEBUTTONUP, at, false);
    h.run_seconds(1.7f);  // panels and rows slide in and sweep
  }
  void click(const std::string& object) {
    const auto at = h.screen_of(object);
    ASSERT_TRUE(at) << object;
    click(*at);
  }
  // Down at `from`, through the zigzag, up at the end: one stroke a frame per point.
  void stroke(Vec2 centre, float w, float h_px) {
    send(SDL_MOUSEBUTTONDOWN, {centre.x - w, centre.y + h_px}, true);
    for (int i = 1; i <= 12; ++i)
      send(SDL_MOUSEMOTION, {centre.x + (i % 2 ? w : -w), centre.y + h_px - 2 * h_px * static_cast<float>(i) / 12}, true);
    send(SDL_MOUSEBUTTONUP, {centre.x, centre.y - h_px}, false);
  }
};

bool at_step(test::SceneHarness& h, int s) {
  const bool ok = h.run_until([&] { return game_state().m_idStepLevel == s && game_state().m_activButton; }, 8);
  if (ok) h.run_seconds(1.1f);
  return ok;
}

size_t changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i += 4) n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return n;
}

TEST(PaintRealWindow, TheMousePaintsErasesAndPlacesAStickerAndARhinestone) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  test::SceneHarness h(nullptr, {.width = 540, .height = 960});
  test::RealWindow real = test::open_real_window(h, 540, 960);
  ASSERT_TRUE(real.window && real.renderer);
  Window* window = real.window.get();
  h.load();
  h.step();
  Mouse m{*window, h};

  ASSERT_TRUE(h.run_until([] { return game_state().m_activButton; }, 3));
  h.run_seconds(1.5f);
  m.click("ButtonPlay");
  for (int s = 0; s <= 4; ++s) {
    ASSERT_TRUE(at_step(h, s)) << s;
    m.click("ButtonNext");
  }
  ASSERT_TRUE(at_step(h, 5));
  h.run_seconds(2);
  m.click("FingerButton_1");
  ASSERT_TRUE(at_step(h, 7));

  C_Finger& f = *C_MG_FingerController::mc_this->c_finger[1];
  const Texture& tex = *C_SpriteNail::mc_this->f_NailDraw(1);
  const std::vector<uint8_t> bare = tex.pixels().rgba;
  const Vec3 c3 = Camera::main()->world_to_screen(f.mg_nail->transform.position());
  const Vec2 nail{c3.x, c3.y};

  // The brush in glitter colour 4 across the nail.
  m.click("InstrumentItem_0");
  m.click("Color0_Swap");
  m.click("Color1_Item_4");
  m.stroke(nail, 25, 45);
  const std::vector<uint8_t> painted = tex.pixels().rgba;
  const size_t paint = changed(bare, painted);
  EXPECT_GT(paint, 2000u) << "the stroke is in the nail";
  // The sponge over the same place takes paint off again.
  m.click("InstrumentItem_3");
  m.stroke(nail, 25, 45);
  EXPECT_LT(changed(bare, tex.pixels().rgba), paint) << "the sponge brings the bare nail back";

  // Through the ornament steps to the sticker, picked and dragged a little by the mouse.
  for (int s = 7; s <= 9; ++s) {
    m.click("ButtonNext");
    ASSERT_TRUE(at_step(h, s + 1)) << s;
  }
  m.click("StickerItem_0");
  C_Nakleici& sticker = *C_Decor::mc_this->mg_nakleici;
  const std::vector<uint8_t> before = tex.pixels().rgba;
  const Vec3 s3 = Camera::main()->world_to_screen(sticker.transform().position());
  m.send(SDL_MOUSEBUTTONDOWN, {s3.x, s3.y}, true);
  m.send(SDL_MOUSEMOTION, {s3.x + 10, s3.y - 60}, true);
  m.send(SDL_MOUSEBUTTONUP, {s3.x + 10, s3.y - 60}, false);
  EXPECT_FALSE(sticker.ms_spriteRenderer->enabled()) << "dropped on the nail, it is stamped";
  EXPECT_GT(changed(before, tex.pixels().rgba), 0u) << "at its new place";

  // A rhinestone, picked and dragged by the mouse towards the tip, stays on the nail and goes to
  // the hand with the finger.
  m.click("ButtonNext");
  ASSERT_TRUE(at_step(h, 11));
  m.click("RhinestoneItem_1");
  ASSERT_TRUE(C_Decor::mc_this->mc_usedDecor);
  C_DecorMuve& gem = *C_Decor::mc_this->mc_usedDecor;
  const Vec3 g3 = Camera::main()->world_to_screen(gem.transform().position());
  m.send(SDL_MOUSEBUTTONDOWN, {g3.x, g3.y}, true);
  m.send(SDL_MOUSEMOTION, {g3.x - 8, g3.y - 30}, true);
  m.send(SDL_MOUSEBUTTONUP, {g3.x - 8, g3.y - 30}, false);
  ASSERT_TRUE(C_Decor::mc_this->mc_usedDecor) << "dropped on the nail, it stays";
  EXPECT_EQ(&gem.transform().parent()->game_object(), f.mg_nail.get());
  m.click("ButtonBack");
  ASSERT_TRUE(at_step(h, 6));
  EXPECT_EQ(gem.transform().parent()->game_object().name, "DecorPlace_1");
}

}  // namespace
