// Henna and rings in the whole scene, driven through the real input path on a fixed step: the
// pattern's choice, its clamped drag during the henna step only and what a press reaches once it
// is removed; rings put on, swapped, reused from their pool and taken off, the ring targets'
// switching and gate, and each ring's pose whatever the hand's own turn; and the mouse doing
// both in a real window.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "art_layout.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/pointer_handler.h"
#include "engine/physics/collider.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/scroll_list.h"
#include "hand/C_Mehndi.h"
#include "hand/C_Ring.h"
#include "scene/scene.h"
#include "shell/C_GameMananger.h"
#include "shell/C_UIController.h"
#include "shell/C_Variable.h"
#include "tests/support/mouse.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

// Counts the presses that reach it. A test puts it on the hand, under the henna pattern, to tell
// which of the two took a press.
struct Below : Component, PointerHandler {
  int presses = 0;
  void on_press() override { ++presses; }
};

// Each test gets its own harness and freshly loaded scene, already on step 3, the henna step. The
// ring tests move on to step 4 themselves.
struct Adornments : ::testing::Test {
  test::SceneHarness h;
  // Both pointers are borrowed from the scene held by h. SetUp fills them and nothing here frees
  // them.
  C_Mehndi* mehndi = nullptr;
  C_Ring* ring = nullptr;

  void SetUp() override {
    h.load();
    h.step();
    mehndi = C_Mehndi::mc_this.get();
    // A fatal failure in SetUp makes googletest skip the test body, so the tests use mehndi and
    // ring without checking them again.
    ASSERT_TRUE(mehndi) << "the hand's start-up registers the henna controller";
    ring = h.world.find_component<C_Ring>();
    ASSERT_TRUE(ring);
    show_step(3);
  }
  // Keep the order: f_DiactivButton runs while m_idStepLevel still holds the old step,
  // f_ActivButton once it holds the new one. The 2.5 s of scene time afterwards let whatever the
  // switch sets moving settle before a test presses on it.
  void show_step(int step) {
    C_GameMananger::mc_this->mg_bgGame->set_active(true);
    C_UIController::mc_this->f_DiactivButton();
    game_state().m_idStepLevel = step;
    C_UIController::mc_this->f_ActivButton();
    h.run_seconds(2.5f);
  }
  // Needs a main camera, so it works only once the scene is loaded. The depth of the projected
  // point is dropped.
  static Vec2 screen(Vec3 world) {
    const Vec3 s = Camera::main()->world_to_screen(world);
    return {s.x, s.y};
  }
  Vec3 pattern_at() const { return mehndi->transform().position(); }
  // Press on the pattern's centre, drag to `to` (world x, y), release there.
  void drag_pattern_to(Vec2 to) {
    const Vec2 target = screen({to.x, to.y, 0});
    // The press aims at the pattern's present centre, wherever an earlier drag left it. Frames run
    // between press, move and release, so the pattern sees a drag in progress and not three events
    // at once.
    Input::inject_press(screen(pattern_at()));
    h.step();
    Input::inject_move(target);
    h.step(2);
    // The release repeats the target of the move, so letting go adds no movement of its own.
    Input::inject_release(target);
    h.step();
  }
  // The world corners of pattern k's area, as the hand stands now.
  void area(int k, Vec3& a, Vec3& b) const {
    // The offsets are local to the hand, which is the pattern's parent. Corners worked out before
    // the hand moves, turns or is scaled are stale afterwards, so call this again then.
    const Transform* hand = mehndi->transform().parent();
    a = hand->transform_point({art::kHennaMinOffset[k].x, art::kHennaMinOffset[k].y, 0});
    b = hand->transform_point({art::kHennaMaxOffset[k].x, art::kHennaMaxOffset[k].y, 0});
  }
  // Scrolls the panel's row until the item shows, then taps it.
  bool tap_item(const std::string& panel, const std::string& item) {
    auto* list = h.world.find_by_name(panel)->find_child("List")->get<ui::ScrollList>();
    // Tries the start, middle and end of the row, with a frame after each so the new position is
    // in effect before the item is looked for. An item that shows at none of the three gives
    // false.
    for (float at : {0.f, 0.5f, 1.f}) {
      list->set_position(at);
      h.step();
      if (h.screen_of(item)) return h.press(item);
    }
    return false;
  }
  // True where the hand's picture is opaque skin at the world point (the hand as it stands).
  bool on_skin(Vec2 world) const {
    const GameObject& hand = *mehndi->game_object().parent();
    const Sprite& s = *hand.get<SpriteRenderer>()->sprite;
    const Vec3 l = hand.transform.inverse_transform_point({world.x, world.y, 0});
    // Turns a local point into a pixel of the sprite. The pivot is a fraction counted from the
    // bottom while image rows count from the top, hence 1 - pivot.y. With a centred pivot, a 100 x
    // 200 rect and 100 pixels per unit, local (0.1, 0.2) gives x = 50 + 10 = 60 and y = 100 - 20 =
    // 80.
    const int x = static_cast<int>(s.pivot.x * s.rect.w + l.x * s.ppu);
    const int y = static_cast<int>((1 - s.pivot.y) * s.rect.h - l.y * s.ppu);
    const Image& im = s.texture->pixels();
    // Has to come before the pixel is read: the rect may be one part of a larger texture, and a
    // point beyond it would read a neighbour's pixel or run off the image.
    if (x < 0 || y < 0 || x >= s.rect.w || y >= s.rect.h) return false;
    return im.at(s.rect.x + x, s.rect.y + y)[3] == 255;
  }
  // A slot is empty while the finger is bare; otherwise it holds the ring's kind first and its
  // object second. The pointer returned is borrowed.
  GameObject* worn(int finger) const {
    const auto& slot = ring->createdRings[static_cast<size_t>(finger)];
    return slot ? slot->second.get() : nullptr;
  }
};

TEST_F(Adornments, PanelItemsPutEachPatternOnCentredAndTheLastOneTakesItOff) {
  // The patterns follow one another without a removal between them, so size, collider and position
  // must each be replaced by the new choice and not left over from the last.
  for (int k : {0, 5, 3}) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(tap_item("PanelHand", "HandItem_" + std::to_string(kHennaFirstItem + k)));
    // selectedMehndi points into the mehndis array, so the comparison is by address and not by
    // content.
    ASSERT_EQ(mehndi->selectedMehndi, &mehndi->mehndis[static_cast<size_t>(k)]);
    const SpriteRenderer* r = mehndi->mehndiSpriteRenderer.get();
    EXPECT_TRUE(r->enabled());
    EXPECT_EQ(r->sprite, mehndi->mehndis[static_cast<size_t>(k)].Sprite());
    EXPECT_EQ(r->size, (Vec2{art::kHennaSize[k].x, art::kHennaSize[k].y}));
    EXPECT_EQ(mehndi->boxCollider->size, r->size);
    Vec3 a, b;
    area(k, a, b);
    EXPECT_NEAR(pattern_at().x, (a.x + b.x) / 2, 1e-5f);
    EXPECT_NEAR(pattern_at().y, (a.y + b.y) / 2, 1e-5f);
  }
  // The item after the last pattern is the one that removes: its number is kHennaFirstItem plus
  // the pattern count.
  ASSERT_TRUE(tap_item("PanelHand", "HandItem_" + std::to_string(kHennaFirstItem + art::kHennaCount)));
  EXPECT_EQ(mehndi->selectedMehndi, nullptr);
  EXPECT_FALSE(mehndi->mehndiSpriteRenderer->enabled());
  EXPECT_FALSE(mehndi->boxCollider->enabled());
  EXPECT_EQ(mehndi->boxCollider->size, (Vec2{0, 0}));
  EXPECT_EQ(mehndi->mehndiSpriteRenderer->size, (Vec2{0, 0}));
}

// Where the centre ends for a drag towards a point given in area units (0..1 inside the area).
struct DragCase {
  const char* what;
  Vec2 toward;    // 0..1 across the area; outside it beyond its edges
  Vec2 expected;  // where the centre ends, same units
};

TEST_F(Adornments, TheDragFollowsTheTouchWithoutOffsetAndStopsOnEachEdgeOnItsOwn) {
  // Each axis is clamped by itself. A drag to (8, 0.4) is cut to 1 across but keeps its 0.4 in
  // height; clamping the two together would pull the height along.
  const DragCase cases[] = {
      {"inside", {0.25f, 0.7f}, {0.25f, 0.7f}},
      {"far up and right", {6, 9}, {1, 1}},
      {"far down and left", {-5, -7}, {0, 0}},
      {"far right, height inside", {8, 0.4f}, {1, 0.4f}},
      {"far below, across inside", {0.6f, -9}, {0.6f, 0}},
  };
  const int k = 2;
  mehndi->f_ChoiseMehndi(k);
  Vec3 a, b;
  area(k, a, b);
  // The pattern isn't centred again between cases: each drag starts where the one before ended.
  // The corners a and b stay valid because only the pattern moves, not the hand.
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Area units become world units by interpolating between the corners: with a.x = -1 and b.x =
    // 1, 0.25 lands at -1 + 2 * 0.25 = -0.5, and 6 lands at 11, far outside.
    drag_pattern_to({a.x + (b.x - a.x) * c.toward.x, a.y + (b.y - a.y) * c.toward.y});
    const float tol = 2.5f / static_cast<float>(Camera::main()->pixel_height());  // a pixel of touch
    EXPECT_NEAR(pattern_at().x, a.x + (b.x - a.x) * c.expected.x, tol);
    EXPECT_NEAR(pattern_at().y, a.y + (b.y - a.y) * c.expected.y, tol);
    EXPECT_FALSE(mehndi->dragging()) << "the release ends the drag";
  }
}

TEST_F(Adornments, ChoosingTheSamePatternKeepsItsPlaceAndAnotherOneIsCentred) {
  mehndi->f_ChoiseMehndi(1);
  Vec3 a, b;
  area(1, a, b);
  drag_pattern_to({b.x, a.y});
  const Vec3 dragged = pattern_at();
  // Without this check the next comparison would also pass for a pattern that had stayed in the
  // centre all along.
  ASSERT_GT(std::abs(dragged.x - (a.x + b.x) / 2), 0.01f) << "the drag moved it";
  mehndi->f_ChoiseMehndi(1);
  EXPECT_EQ(pattern_at(), dragged);
  mehndi->f_ChoiseMehndi(4);
  area(4, a, b);
  EXPECT_NEAR(pattern_at().x, (a.x + b.x) / 2, 1e-5f);
  EXPECT_NEAR(pattern_at().y, (a.y + b.y) / 2, 1e-5f);
}

TEST_F(Adornments, NoDragOutsideTheHennaStepEvenThoughThePatternShows) {
  mehndi->f_ChoiseMehndi(0);
  show_step(4);
  // Read after the change of step, so the exact comparison below covers the drag alone and not
  // anything the change itself moved.
  const Vec3 before = pattern_at();
  drag_pattern_to({before.x + 0.05f, before.y + 0.05f});
  EXPECT_EQ(pattern_at(), before);
  EXPECT_TRUE(mehndi->mehndiSpriteRenderer->enabled()) << "the pattern stays on the hand";
}

TEST_F(Adornments, OnceRemovedAPressWhereThePatternWasReachesWhatLiesBelow) {
  GameObject* hand = mehndi->game_object().parent();
  auto* below = hand->add<Below>();
  // This collider lies on the pattern's parent and has to reach under the pattern's centre, or the
  // second press would hit nothing.
  hand->add<BoxCollider2D>()->size = {4, 4};
  mehndi->f_ChoiseMehndi(3);
  // Taken while the pattern is still on and used for both presses, so the removal is the only
  // thing that differs between them.
  const Vec2 at = screen(pattern_at());
  h.press_at(at);
  EXPECT_EQ(below->presses, 0) << "the pattern takes the press";
  mehndi->f_DisableMehndi();
  h.press_at(at);
  EXPECT_EQ(below->presses, 1);
}

TEST_F(Adornments, EveryPatternLiesOnTheBackOfTheHandWhereverItIsDragged) {
  // The pattern's corners at the four corners of its area (hand at rest, stage scale 0.85).
  for (int k = 0; k < art::kHennaCount; ++k) {
    Vec3 a, b;
    area(k, a, b);
    EXPECT_LT(a.x, b.x) << k;
    EXPECT_LT(a.y, b.y) << k;
    // The area limits the pattern's centre, so the picture reaches half its size further. A
    // pattern 1 unit wide adds 0.5 * 0.85 = 0.425 on either side.
    const float hw = art::kHennaSize[k].x / 2 * 0.85f, hh = art::kHennaSize[k].y / 2 * 0.85f;
    for (Vec2 c : {Vec2{a.x - hw, a.y - hh}, Vec2{a.x - hw, b.y + hh}, Vec2{b.x + hw, a.y - hh},
                   Vec2{b.x + hw, b.y + hh}})
      EXPECT_TRUE(on_skin(c)) << "pattern " << k << " reaches off the hand at " << c.x << ", " << c.y;
  }
}

TEST_F(Adornments, ASwappedRingGoesIdleAndIsReusedForItsKind) {
  show_step(4);
  ring->SelectRing(1);
  ASSERT_TRUE(h.press("RingButton_2"));
  // Kept to compare identity later: a ring taken off goes back to its pool hidden and isn't
  // destroyed, so the pointer stays good through the swap.
  GameObject* first = worn(2);
  ASSERT_TRUE(first);
  ring->SelectRing(0);
  ASSERT_TRUE(h.press("RingButton_2"));
  ASSERT_TRUE(ring->createdRings[2]);
  EXPECT_EQ(ring->createdRings[2]->first, 0);
  EXPECT_NE(worn(2), first);
  EXPECT_FALSE(first->active_self()) << "the kind-1 ring waits hidden";
  EXPECT_EQ(ring->ringsObjectPools[1]->idle_count(), 1u);
  ring->SelectRing(1);
  ASSERT_TRUE(h.press("RingButton_0"));
  EXPECT_EQ(worn(0), first) << "taken again from its pool";
  EXPECT_TRUE(first->active_self());
  // The ring was last worn on finger 2, so its pose has to be set anew for finger 0 when it leaves
  // the pool.
  EXPECT_EQ(first->transform.local_position, ring->ringsSettings[1].GetPosition(0));
  EXPECT_EQ(ring->ringsObjectPools[1]->idle_count(), 0u);
}

TEST_F(Adornments, TargetsAreOffUntilAKindIsPickedAndOffAgainAfterOneRing) {
  show_step(4);
  // True only if all targets are in the state asked for, so all(false) means that each one is off,
  // not merely that some are.
  auto all = [&](bool on) {
    for (auto& b : ring->c_ButtonRings)
      if (b->clickable != on) return false;
    return true;
  };
  EXPECT_TRUE(all(false));
  // The press may find the target on screen or not. What counts is that finger 1 is still bare
  // afterwards, so worn is asked second.
  EXPECT_FALSE(h.press("RingButton_1") && worn(1)) << "an inactive target puts nothing on";
  ring->SelectRing(2);
  EXPECT_TRUE(all(true));
  // Right after the pick, before marker 0 has grown, a tap already places the ring.
  EXPECT_LT(ring->c_ButtonRings[3]->mt_fingerTarget[0]->transform.local_scale.x, 0.5f);
  ASSERT_TRUE(h.press("RingButton_3"));
  ASSERT_TRUE(worn(3));
  EXPECT_TRUE(all(false)) << "one ring per pick";
  // A closed gate ignores the targets.
  ring->SelectRing(2);
  // The kind has just been picked again, so the targets are on and the closed gate is the only
  // thing left to stop the ring.
  game_state().m_activButton = false;
  h.press("RingButton_4");
  EXPECT_EQ(worn(4), nullptr);
  // game_state() isn't owned by the fixture, so the flag is put back for whatever runs next.
  game_state().m_activButton = true;
}

TEST_F(Adornments, RemoveTakesEveryRingOffAndWithNoneWornOnlySwitchesTheTargetsOff) {
  show_step(4);
  // Rings that were made would appear as children of this object, so an unchanged count shows that
  // removing with none worn created nothing.
  const size_t children = ring->game_object().transform.children().size();
  ring->SelectRing(4);
  ring->RemoveRing();
  for (auto& b : ring->c_ButtonRings) {
    EXPECT_FALSE(b->clickable);
    EXPECT_EQ(b->mt_fingerTarget[0]->transform.local_scale.x, 0.f);
  }
  EXPECT_EQ(ring->game_object().transform.children().size(), children) << "no ring made";
  // Fingers 0 and 4 get kinds 0 and 1, since 4 % 3 = 1. That is why pools 0 and 1 each hold one
  // idle ring at the end.
  for (int f : {0, 4}) {
    ring->SelectRing(f % 3);
    ring->SelectRingFinger(f);
  }
  ASSERT_TRUE(tap_item("PanelRing", "RingItem_" + std::to_string(art::kRingKindCount)));
  for (int f = 0; f < 5; ++f) EXPECT_FALSE(ring->createdRings[static_cast<size_t>(f)]) << f;
  EXPECT_EQ(ring->ringsObjectPools[0]->idle_count(), 1u);
  EXPECT_EQ(ring->ringsObjectPools[1]->idle_count(), 1u);
}

TEST_F(Adornments, EachRingLandsOnItsKindsPoseForItsFingerWhateverTheHandsTurn) {
  show_step(4);
  Transform& hand = *mehndi->transform().parent();
  for (int f = 0; f < art::kFingerCount; ++f) {
    // Checked before the loop below turns the hand, so the positions are tested against the hand's
    // picture at rest.
    const Vec3 at = ring->game_object().transform.transform_point(ring->ringsSettings[0].GetPosition(f));
    EXPECT_TRUE(on_skin({at.x, at.y})) << "finger " << f << "'s ring is off the hand";
  }
  const struct {
    int kind, finger;
    float hand_turn_deg;
  } cases[] = {{0, 0, 0}, {1, 2, 25}, {2, 4, -40}, {3, 1, 90}, {4, 3, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " on " + std::to_string(c.finger));
    // Sets the turn outright, so the angles of the cases don't add up.
    hand.local_rotation = Quat::about_z_degrees(c.hand_turn_deg);
    ring->SelectRing(c.kind);
    ring->SelectRingFinger(c.finger);
    const GameObject* r = worn(c.finger);
    ASSERT_TRUE(r);
    const RingSettings& s = ring->ringsSettings[static_cast<size_t>(c.kind)];
    EXPECT_EQ(r->transform.local_position, s.GetPosition(c.finger));
    EXPECT_EQ(r->transform.local_scale, s.GetScale(c.finger));
    // Position and scale are compared locally but rotation in world space: the ring's final turn
    // must match its setting even with the hand turned by 90 degrees.
    const Quat q = r->transform.rotation(), want = s.GetRotation(c.finger);
    // q and -q are the same rotation, so the dot product may be 1 or -1 and its absolute value is
    // taken. The tolerance allows an error of about 1.6 degrees.
    EXPECT_NEAR(std::abs(q.x * want.x + q.y * want.y + q.z * want.z + q.w * want.w), 1.f, 1e-4f);
  }
}


// ASSERT macros need a function returning void. A failure here leaves only this helper, and the
// calling test carries on.
void mouse(Window& win, test::SceneHarness& h, Uint32 type, Vec2 screen) {
  ASSERT_TRUE(test::send_mouse(win, h, type, screen));
}

void click(Window& win, test::SceneHarness& h, Vec2 screen) {
  mouse(win, h, SDL_MOUSEBUTTONDOWN, screen);
  mouse(win, h, SDL_MOUSEBUTTONUP, screen);
  h.run_seconds(0.2f);
}

TEST(AdornmentsRealWindow, TheMouseDragsTheHennaAndPutsOnAndSwapsARing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  test::SceneHarness h(nullptr, {.width = 540, .height = 960});
  test::RealWindow real = test::open_real_window(h, 540, 960);
  ASSERT_TRUE(real.window && real.renderer);
  Window* window = real.window.get();
  h.load();
  h.step();
  // The same switch as the fixture's show_step, repeated because this test doesn't use the
  // fixture.
  auto show_step = [&](int step) {
    C_GameMananger::mc_this->mg_bgGame->set_active(true);
    C_UIController::mc_this->f_DiactivButton();
    game_state().m_idStepLevel = step;
    C_UIController::mc_this->f_ActivButton();
    h.run_seconds(2.5f);
  };
  auto at = [&](const std::string& name) {
    // An item of a row: scroll the row until it shows.
    GameObject* go = h.world.find_by_name(name);
    // An item of a row sits two levels below its scroll list. For other objects, such as the
    // pattern itself, no list is found and the scrolling is skipped.
    GameObject* list = go && go->parent() && go->parent()->parent() ? go->parent()->parent() : nullptr;
    if (auto* l = list ? list->get<ui::ScrollList>() : nullptr)
      for (float p : {0.f, 0.25f, 0.5f, 0.75f, 1.f}) {
        l->set_position(p);
        h.step();
        // Stopping here leaves the row where the item shows, so the point returned can be clicked.
        if (h.screen_of(name)) break;
      }
    const auto p = h.screen_of(name);
    EXPECT_TRUE(p) << name;
    return p.value_or(Vec2{});
  };
  show_step(3);
  C_Mehndi& mehndi = *C_Mehndi::mc_this;
  click(*window, h, at("HandItem_" + std::to_string(kHennaFirstItem)));
  ASSERT_EQ(mehndi.selectedMehndi, &mehndi.mehndis[0]);
  const Vec2 from = at("Mehndi");
  // The move has to stay inside the pattern's area: a clamped drag would stop short of the pointer
  // and miss the 1.5 pixel checks.
  const Vec2 to{from.x + 12, from.y + 18};
  mouse(*window, h, SDL_MOUSEBUTTONDOWN, from);
  mouse(*window, h, SDL_MOUSEMOTION, to);
  mouse(*window, h, SDL_MOUSEMOTION, to);
  mouse(*window, h, SDL_MOUSEBUTTONUP, to);
  const Vec2 now = at("Mehndi");
  EXPECT_NEAR(now.x, to.x, 1.5f);
  EXPECT_NEAR(now.y, to.y, 1.5f);

  show_step(4);
  C_Ring& ring = *h.world.find_component<C_Ring>();
  // Both kinds go on finger 2, so the second pass is the swap. The kind is clicked each time
  // because one pick allows only one ring.
  for (int kind : {2, 3}) {
    click(*window, h, at("RingItem_" + std::to_string(kind)));
    click(*window, h, at("RingButton_2"));
    ASSERT_TRUE(ring.createdRings[2]);
    EXPECT_EQ(ring.createdRings[2]->first, kind);
    EXPECT_TRUE(ring.createdRings[2]->second->active_self());
  }
}

}  // namespace
