// The monkey: random presses, drags and releases at random moments over whole games of the real
// scene, half of the presses aimed at something that takes presses and the others anywhere, also
// off the screen and on its very corners, with drags that wander off the screen and releases far
// from the finger, and the screen changing size now and then between phone, tablet and desktop
// shapes in both orientations. Random play must get into the workshop, through a finger's steps
// and back to the menu by a press of Home, and into the gallery; nothing may crash; the input gate is never closed for
// 30 s on end; and whenever the buttons rest, those in view lie on the screen and the others off
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/pointer_handler.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "gallery/C_MG_Gallery.h"
#include "shell/C_AnimatedButton.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {
// 200,000 frames (55 minutes of play at 60 fps); the sanitizer build runs fewer (the build sets
// NAIL_MONKEY_FRAMES) and the environment variable of that name chooses another length.
#ifndef NAIL_MONKEY_FRAMES
#define NAIL_MONKEY_FRAMES 200000
#endif
int frames_to_play() {
  const char* e = std::getenv("NAIL_MONKEY_FRAMES");
  return e && std::atoi(e) > 0 ? std::atoi(e) : NAIL_MONKEY_FRAMES;
}
constexpr int kLongestClosedFrames = 30 * 60;  // 30 s: the photo ending, the longest wait, is 12 s

bool gate_open() { return C_Variable::mc_this && game_state().m_activButton; }

bool inside_screen(Vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(Screen::width()) &&
         p.y <= static_cast<float>(Screen::height());
}

// Where a press would land on the object: its shown rect for a UI object, its centre otherwise.
std::optional<Vec2> screen_point(const GameObject& go) {
  if (go.get<ui::RectTransform>()) return ui::tap_point(go);
  const Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  return cam->world_to_screen(go.transform.position()).xy();
}

// A point anywhere: mostly on the screen, else up to a quarter of the screen beyond an edge, or
// on a corner (exactly, or a pixel outside it).
Vec2 random_point(Random& rng, float w, float h) {
  const int kind = rng.range(0, 10);
  if (kind < 6) return {rng.range(0.f, w), rng.range(0.f, h)};
  if (kind < 9) return {rng.range(-0.25f * w, 1.25f * w), rng.range(-0.25f * h, 1.25f * h)};
  const float out = static_cast<float>(rng.range(0, 2));
  return {rng.range(0, 2) ? -out : w + out, rng.range(0, 2) ? -out : h + out};
}

// A screen between 320 and 2600 pixels a side, from 4:3 to 20:9, standing or lying.
void random_screen(Random& rng) {
  const int longer = rng.range(480, 2600);
  const int shorter = std::max(320, static_cast<int>(static_cast<float>(longer) / rng.range(1.333f, 2.222f)));
  if (rng.range(0, 2) == 0)
    Screen::set_size(shorter, longer);
  else
    Screen::set_size(longer, shorter);
}

// Everything of the loaded scene that takes presses: world press receivers and UI buttons.
struct Targets {
  std::vector<Ref<GameObject>> all;
  std::vector<Ref<C_AnimatedButton>> buttons;

  explicit Targets(const World& w) {
    // In creation order (an object's components come one after another), so a seed plays the
    // same game on every run.
    for (Component* c : w.find_components<Component>())
      if (dynamic_cast<PointerHandler*>(c) || dynamic_cast<ui::Button*>(c))
        if (all.empty() || all.back().get() != &c->game_object()) all.push_back(&c->game_object());
    for (C_AnimatedButton* b : w.find_components<C_AnimatedButton>()) buttons.push_back(b);
  }

  // A point on a random target that shows on the screen, if any does. Home ends the game: drawn
  // as often as the rest, random play would seldom get past the five set-up steps, so it is
  // kept one time in eight (random taps still find it).
  std::optional<Vec2> aim(Random& rng) const {
    std::vector<std::pair<const GameObject*, Vec2>> shown;
    for (const auto& ref : all) {
      const GameObject* go = ref.get();
      if (!go || !go->active_in_hierarchy()) continue;
      if (const std::optional<Vec2> p = screen_point(*go); p && inside_screen(*p)) shown.push_back({go, *p});
    }
    if (shown.empty()) return std::nullopt;
    const auto& [go, p] = shown[static_cast<size_t>(rng.range(0, static_cast<int>(shown.size())))];
    if (go->name == "ButtonHome" && rng.range(0, 8) != 0) return std::nullopt;
    return p + Vec2{rng.range(-12.f, 12.f), rng.range(-12.f, 12.f)};
  }

  // A button at rest is on the screen exactly when it is in view on a shown stage (a button in
  // view whose stage is hidden may lie anywhere: nothing can reach it). Returns the first that is
  // not, or "".
  std::string misplaced() const {
    for (const auto& ref : buttons) {
      const C_AnimatedButton* b = ref.get();
      if (!b || !b->game_object().active_in_hierarchy() || b->running_count("IEMuve") > 0) continue;
      const bool stage_up = !b->mg_stage || b->mg_stage->active_in_hierarchy();
      if (b->in_view() && !stage_up) continue;
      const std::optional<Vec2> p = screen_point(b->game_object());
      if (p && inside_screen(*p) != b->in_view()) return b->game_object().name + (b->in_view() ? " off" : " on") + " screen";
    }
    return "";
  }
};

std::string where(test::SceneHarness& h, int frame) {
  return "frame " + std::to_string(frame) + ", screen " + std::to_string(Screen::width()) + "x" +
         std::to_string(Screen::height()) + ", step " +
         (C_Variable::mc_this ? std::to_string(game_state().m_idStepLevel) : std::string("none")) + ", tasks " +
         testing::PrintToString(h.world.running_task_names()) + ", last log line: " +
         (log_lines().empty() ? "" : log_lines().back());
}
}  // namespace

TEST(Monkey, RandomPlayGoesThroughWholeGamesOnEveryScreenShapeAndNeverLocksTheGate) {
  test::SceneHarness h(nullptr, {.width = 540, .height = 960});
  h.load();
  Random rng(20261224);
  auto targets = std::make_unique<Targets>(h.world);
  int loads = h.world.scene_loads();

  int presses = 0, resizes = 0, closed_frames = 0, longest_closed = 0;
  int workshops = 0, fingers = 0, homes = 0, photos = 0;  // counted once a game
  int galleries = 0, photo_pages = 0;                     // counted once a visit
  int deepest = 0;                                        // the furthest workshop step reached
  bool in_workshop = false, in_finger = false, leaving_by_home = false, leaving_by_photo = false;
  bool in_gallery = false, on_photos = false;
  bool held = false;
  Vec2 at;
  int next_resize = rng.range(100, 700);
  const int frames = frames_to_play();
  int off_screen = 0;  // presses, drags and releases off the screen
  for (int frame = 0; frame < frames; ++frame) {
    const float w = static_cast<float>(Screen::width()), hgt = static_cast<float>(Screen::height());
    const int roll = rng.range(0, 100);
    if (!held && roll < 8) {
      const std::optional<Vec2> aimed = roll < 5 ? targets->aim(rng) : std::nullopt;
      at = aimed ? *aimed : random_point(rng, w, hgt);
      Input::inject_press(at);
      held = true;
      ++presses;
      off_screen += !inside_screen(at);
    } else if (held && roll < 30) {
      // Now and then a drag runs on past an edge, as a finger does that leaves the glass.
      const float reach = roll < 12 ? 0.3f : 0.f;
      at = {std::clamp(at.x + rng.range(-80.f, 80.f), -reach * w, (1 + reach) * w),
            std::clamp(at.y + rng.range(-80.f, 80.f), -reach * hgt, (1 + reach) * hgt)};
      Input::inject_move(at);
      off_screen += !inside_screen(at);
    } else if (held && roll < 45) {
      // Mostly where the finger is; else anywhere, as when the events between were lost.
      if (roll < 33) at = random_point(rng, w, hgt);
      Input::inject_release(at);
      held = false;
      off_screen += !inside_screen(at);
    }
    if (frame == next_resize) {
      random_screen(rng);
      ++resizes;
      next_resize = frame + rng.range(100, 700);
    }
    h.step();

    if (h.world.scene_loads() != loads) {
      loads = h.world.scene_loads();
      targets = std::make_unique<Targets>(h.world);
      if (leaving_by_home) ++homes;
      if (leaving_by_photo) ++photos;
      in_workshop = in_finger = leaving_by_home = leaving_by_photo = in_gallery = on_photos = false;
    }
    closed_frames = gate_open() ? 0 : closed_frames + 1;
    longest_closed = std::max(longest_closed, closed_frames);
    ASSERT_LT(closed_frames, kLongestClosedFrames) << "the input gate stuck closed: " << where(h, frame);

    C_GameMananger* gm = C_GameMananger::mc_this.get();
    if (!gm || !C_Variable::mc_this) continue;  // a scene just built, not started yet
    if (frame % 10 == 0) {
      const std::string wrong = targets->misplaced();
      ASSERT_EQ(wrong, "") << where(h, frame);
    }
    deepest = std::max(deepest, game_state().m_idStepLevel);
    if (!in_workshop && gm->mg_bgGame && gm->mg_bgGame->active_self() && game_state().m_idStepLevel == 0) {
      in_workshop = true;
      ++workshops;
    }
    if (const C_MG_Gallery* g = C_MG_Gallery::mc_this.get()) {
      if (!in_gallery && g->mg_bg && g->mg_bg->active_self()) {
        in_gallery = true;
        ++galleries;
      }
      if (in_gallery && !on_photos && g->galleryState == GalleryState::Screenshots) {
        on_photos = true;
        ++photo_pages;
      }
    }
    if (!in_finger && game_state().m_idStepLevel >= 7) {
      in_finger = true;
      ++fingers;
    }
    if (gm->running_count("IEDoneGameBackToMenu") > 0) leaving_by_home = true;
    if (!leaving_by_photo && gm->running_count("IEDoneGameAfterPhoto") > 0) {
      leaving_by_photo = true;
      ASSERT_TRUE(game_state().l_idFinger.empty()) << "a photo ended a game with fingers undone: " << where(h, frame);
    }

  }
  std::printf("monkey: %d frames, %d presses, %d resizes, %d touches off the screen, %d games in the workshop, "
              "%d with a finger opened (steps up to %d), %d left by Home, %d by the photo; %d in the gallery, %d of "
              "them on a character's photos; the gate closed at most %.1f s\n",
              frames, presses, resizes, off_screen, workshops, fingers, deepest, homes, photos, galleries, photo_pages,
              static_cast<float>(longest_closed) / 60.f);
  EXPECT_GT(workshops, 0) << "random play never got into the workshop";
  EXPECT_GT(fingers, 0) << "random play never opened a finger";
  EXPECT_GE(deepest, 8) << "random play never went on through a finger's steps";
  EXPECT_GT(homes, 0) << "random play never got back to the menu by Home";
  EXPECT_GT(galleries, 0) << "random play never opened the gallery";
  EXPECT_GT(resizes, 20);
}
