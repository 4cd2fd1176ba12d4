// The autoplay player and the whole-game script.
#include "tools/autoplayer/player.h"

#include <cstdio>
#include <optional>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "gallery/C_MG_Gallery.h"
#include "gallery/C_ScreenchotPhoto.h"
#include "gallery/ScreenshotManager.h"
#include "hand/C_Finger.h"
#include "hand/C_MG_FingerController.h"
#include "nailart/C_Decor.h"
#include "scene/scene.h"
#include "services/LocalAdSdks.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"
#include "shell/Character.h"

using namespace eng;

namespace autoplay {

std::unique_ptr<Engine> start_headless(int width, int height, const std::string& data_dir) {
  BootDef def;
  def.display = BootDef::Display::Headless;
  def.width = width;
  def.height = height;
  def.data_dir = data_dir;
  def.sound = BootDef::Sound::Test;
  auto e = boot(def);
  if (!e->ok()) {
    std::printf("autoplay stopped: %s\n", e->error.c_str());
    return nullptr;
  }
  return e;
}

Player::Player(World& w, Renderer* r, std::string out) : world_(w), renderer_(r), out_(std::move(out)) {
  if (renderer_) renderer_->set_frame_hook_enabled(!skip_frames_between_phases);
}

void Player::step(int n) {
  for (int i = 0; i < n; ++i) {
    world_.run_frame(kStep);
    if (!pressing_ && !in_ads_) handle_ads();
  }
}

bool Player::handle_ads() {
  in_ads_ = true;
  bool in_the_way = false;
  // An advertisement that cannot be closed yet is waited out (a few seconds).
  for (int frames = 0; frames < 600; ++frames) {
    if (LocalAds::ConsentShowing()) {
      if (!seen_.count("ad-consent")) phase("ad-consent");
      press("ad-consent-agree");
    } else if (LocalAds::InterstitialShowing()) {
      GameObject* close = world_.find_by_name("ad-interstitial-close");
      if (close && close->active_in_hierarchy()) {
        if (!seen_.count("ad-interstitial")) phase("ad-interstitial");
        press("ad-interstitial-close");
      } else {
        world_.run_frame(kStep);
      }
    } else {
      break;
    }
    in_the_way = true;
  }
  if (!LocalAds::BannersShown().empty() && !seen_.count("ad-banner")) phase("ad-banner");
  in_ads_ = false;
  return in_the_way;
}

bool Player::wait_for(const std::function<bool()>& done, float seconds) {
  for (int i = 0; i < frames_in(seconds); ++i) {
    if (done()) return true;
    step();
  }
  return done();
}

void Player::phase(const std::string& base) {
  const int n = ++seen_[base];
  const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
  if (renderer_) renderer_->set_frame_hook_enabled(true);
  step();  // picture the frame as it stands
  if (renderer_ && !out_.empty()) renderer_->screenshot(out_ + "/" + name + ".png");
  if (renderer_) renderer_->set_frame_hook_enabled(!skip_frames_between_phases);
  if (!quiet) {
    std::printf("phase %s\n", name.c_str());
    std::fflush(stdout);
  }
}

bool Player::press(const std::string& object) {
  GameObject* go = world_.find_by_name(object);
  Camera* cam = Camera::main();
  if (!go || !cam || !go->active_in_hierarchy()) {
    std::printf("cannot press %s: not on screen\n", object.c_str());
    return false;
  }
  // A UI object is pressed where its rect shows; a world object at its position.
  Vec2 at;
  if (go->get<ui::RectTransform>()) {
    const std::optional<Vec2> p = ui::tap_point(*go);
    if (!p) {
      std::printf("cannot press %s: scrolled out of view\n", object.c_str());
      return false;
    }
    at = *p;
  } else {
    const Vec3 s = cam->world_to_screen(go->transform.position());
    at = {s.x, s.y};
  }
  pressing_ = true;
  Input::inject_press(at);
  step();
  Input::inject_release(at);
  pressing_ = false;
  step();
  return true;
}

bool Player::stroke(const std::string& object, const std::vector<Vec2>& offsets) {
  if (stroke(world_.find_by_name(object), offsets)) return true;
  std::printf("cannot stroke %s: not on screen\n", object.c_str());
  return false;
}

bool Player::stroke(const GameObject* go, const std::vector<Vec2>& offsets) {
  Camera* cam = Camera::main();
  if (!go || !cam || !go->active_in_hierarchy() || offsets.empty()) return false;
  const Vec3 c = cam->world_to_screen(go->transform.position());
  const float h = static_cast<float>(cam->pixel_height());
  auto at = [&](Vec2 o) { return Vec2{c.x + o.x * h, c.y + o.y * h}; };
  Input::inject_press(at(offsets.front()));
  step();
  for (size_t i = 1; i < offsets.size(); ++i) {
    Input::inject_move(at(offsets[i]));
    step();
  }
  Input::inject_release(at(offsets.back()));
  step();
  return true;
}

bool Player::at_step(int s, float seconds) {
  const bool ok = wait_for([&] { return game_state().m_idStepLevel == s && game_state().m_activButton; }, seconds);
  if (ok) step(frames_in(1.1f));
  return ok;
}

namespace {
// A zigzag over the nail: `lines` strokes down from its top, a little narrower on later fingers.
bool zigzag(Player& p, int finger, int lines = 4) {
  std::vector<Vec2> points;
  const float w = 0.05f * (1 - 0.08f * static_cast<float>(finger)), top = 0.07f;
  const int n = lines * 6;
  for (int i = 0; i <= n; ++i) {
    const float y = top - 0.14f * static_cast<float>(i) / static_cast<float>(n);
    points.push_back({i % 6 < 3 ? -w : w, y});
  }
  return p.stroke("Nail_" + std::to_string(finger), points);
}

// Items the autoplay taps lie in the first three or four of their rows, which every screen shape
// shows whole without scrolling.
// The lacquer step, a different design on each nail: plain brush, glitter brush, spray, the
// pattern roller, and a brush stroke with an eraser pass through it.
bool paint_nail(Player& p, int finger) {
  const int settle = 100;  // a panel or colour row slides in and its list sweeps
  auto tap = [&](const std::string& name) {
    if (!p.press(name)) return false;
    p.step(settle);
    return true;
  };
  switch (finger) {
    case 0:
      return tap("InstrumentItem_0") && tap("Color0_Item_3") && zigzag(p, finger);
    case 1:
      return tap("InstrumentItem_0") && tap("Color0_Swap") && tap("Color1_Item_2") && zigzag(p, finger);
    case 2:
      return tap("InstrumentItem_1") && tap("Color0_Item_1") && zigzag(p, finger, 6);
    case 3:
      return tap("InstrumentItem_2") && tap("AbstractItem_2") && zigzag(p, finger, 3);
    default:
      return tap("InstrumentItem_0") && tap("Color0_Item_0") && zigzag(p, finger) && tap("InstrumentItem_3") &&
             p.stroke("Nail_" + std::to_string(finger), {{0, 0.08f}, {0, 0.04f}, {0, 0}, {0, -0.04f}, {0, -0.08f}});
  }
}

// The ornament steps: a stencil in a chosen colour on the first layer, another in its own colours
// on the second.
bool ornament_nail(Player& p, int finger, int step) {
  const int settle = 100;
  if (step == 8) {
    if (!p.press("OrnamentItem_" + std::to_string(finger % 3))) return false;
    p.step(settle);
    if (!p.press("Color2_Item_" + std::to_string((finger + 2) % 4))) return false;
  } else if (!p.press("OrnamentNextItem_" + std::to_string((finger + 1) % 3))) {
    return false;
  }
  p.step(30);
  return true;
}

// The sticker and rhinestone steps: pick one, then move it to a spot of its own on the nail. On
// finger 1 the sticker is first dropped beside the nail and picked again, and on finger 3 the
// rhinestone is, so the pictures show both misses too. A decoration rides 0.15 world units (0.075
// of the screen's height) above the fingertip that drags it.
bool decorate_nail(Player& p, int finger, int step) {
  const float lift = 0.075f;
  const Vec2 spot{0.012f * static_cast<float>(finger - 2), 0.035f - 0.01f * static_cast<float>(finger % 2)};
  const std::vector<Vec2> onto = {{0, 0}, {spot.x / 2, (spot.y - lift) / 2}, {spot.x, spot.y - lift}};
  const std::vector<Vec2> away = {{0, 0}, {0.1f, -0.1f}, {0.2f, -0.2f}, {0.26f, -0.22f}};
  const std::string item = (step == 10 ? "StickerItem_" : "RhinestoneItem_") + std::to_string((finger + step) % 3);
  auto pick = [&] {
    if (!p.press(item)) return false;
    p.step(20);
    return true;
  };
  auto current = [&]() -> const GameObject* {
    C_Decor* d = C_Decor::mc_this.get();
    if (step == 10) return d && d->mg_nakleici ? &d->mg_nakleici->game_object() : nullptr;
    return d && d->mc_usedDecor ? &d->mc_usedDecor->game_object() : nullptr;
  };
  if (!pick()) return false;
  if (finger == (step == 10 ? 1 : 3)) {
    if (!p.stroke(current(), away)) return false;
    p.step(20);
    if (!pick()) return false;
  }
  if (!p.stroke(current(), onto)) return false;
  p.step(20);
  return true;
}

// Swipes a panel's row `share` of a screen width to the left through the real input path and holds
// still before letting go, so the row stops where the finger left it instead of gliding.
bool swipe_left(Player& p, const std::string& panel, float share) {
  GameObject* card = World::current() ? World::current()->find_by_name(panel) : nullptr;
  GameObject* list = card ? card->find_child("List") : nullptr;
  const std::optional<Vec2> at = list ? ui::tap_point(*list) : std::nullopt;
  Camera* cam = Camera::main();
  if (!at || !cam) return false;
  const float w = share * static_cast<float>(cam->pixel_width());
  Input::inject_press(*at);
  p.step();
  for (int i = 1; i <= 12; ++i) {
    Input::inject_move({at->x - w * static_cast<float>(i) / 12, at->y});
    p.step();
  }
  p.step(10);
  Input::inject_release({at->x - w, at->y});
  p.step(20);
  return true;
}

// Presses an item of a panel's row, first swiping the row left in half-screen steps until the
// item shows: on a tall screen the row's window is narrower than a screen width, so a whole-screen
// swipe can carry an item from beyond its right edge to beyond its left one.
bool press_in_row(Player& p, const std::string& panel, const std::string& item) {
  for (int swipes = 0; swipes < 8; ++swipes) {
    const GameObject* go = World::current() ? World::current()->find_by_name(item) : nullptr;
    if (!go || ui::tap_point(*go)) break;
    if (!swipe_left(p, panel, 0.5f)) return false;
  }
  return p.press(item);
}

// Step 3: the mandala on the back of the hand, dragged up and far to the right: it stops on the
// right edge of its area.
bool henna(Player& p) {
  if (!press_in_row(p, "PanelHand", "HandItem_" + std::to_string(kHennaFirstItem + 2))) return false;
  p.step(20);
  if (!p.stroke("Mehndi", {{0, 0}, {0.03f, 0.01f}, {0.08f, 0.02f}, {0.2f, 0.03f}})) return false;
  p.step(20);
  return true;
}

// Step 4: a gold band on the index finger, a flower on the ring finger, a heart on the little
// finger, then the index finger's band swapped for a stack.
bool rings(Player& p) {
  const std::pair<int, int> put[4] = {{0, 1}, {2, 3}, {3, 4}, {4, 1}};
  for (const auto& [kind, finger] : put) {
    if (!press_in_row(p, "PanelRing", "RingItem_" + std::to_string(kind))) return false;
    p.step(10);
    if (!p.press("RingButton_" + std::to_string(finger))) return false;
    p.step(20);
  }
  return true;
}

bool fail(const char* what) {
  std::printf("autoplay stopped: %s\n", what);
  return false;
}

// The character choice of step 0: a tap on the panel's item of that character.
bool choose_character(Player& p, int index) {
  Character* c = p.world().find_component<Character>();
  if (!c || !p.press("CharacterItem_" + std::to_string(index))) return false;
  return c->selectedCharacterVariantIndex == index;
}

// After the photo: the celebration is pictured once the fade has cleared and the confetti is in
// the air (back_to_menu then waits for the reload).
bool play_ending(Player& p, World& w) {
  auto celebrating = [&] {
    Character* c = w.find_component<Character>();
    C_GameMananger* gm = C_GameMananger::mc_this.get();
    const SkeletonAnimation* a = c ? c->skeletonAnimation.get() : nullptr;
    if (!a || !a->playing() || !gm || !gm->mh_spriteRenderer) return false;
    const auto& chosen = c->CharacterVariants()[static_cast<size_t>(c->selectedCharacterVariantIndex)];
    return a->playing()->name == chosen->FinalAnimationName() && gm->mh_spriteRenderer->color.a <= 0;
  };
  if (!p.wait_for(celebrating, 6)) return fail("the celebration did not show");
  p.step(40);  // the confetti is high in the air
  p.phase("celebration");
  return true;
}
}  // namespace

bool play_game(Player& p, int character) {
  if (!p.wait_for([] { return C_Variable::mc_this && game_state().m_activButton; }, 3)) return fail("no menu");
  p.step(240);  // the menu's intro (bottles, stickers) and buttons settle
  p.phase("menu");
  if (!p.press("ButtonPlay")) return fail("no Play button");
  // The cycling buttons of steps 1..3 (nail shape, background, skin) go round all their options
  // and on to option 2, so the pictures show a changed hand.
  const std::pair<const char*, int> cycles[5] = {{nullptr, 0}, {"CycleNail", 5}, {"CycleBackground", 5}, {"CycleSkin", 4}, {nullptr, 0}};
  for (int s = 0; s <= 4; ++s) {
    if (!p.at_step(s, 8)) return fail("set-up step did not show");
    if (s == 0 && character >= 0) {
      if (!choose_character(p, character)) return fail("the character item did not choose its character");
      p.step(54);  // the new character's greeting is waving
    }
    if (const auto [button, options] = cycles[s]; button)
      for (int i = 0; i < options + 2; ++i) {
        if (!p.press(button)) return fail("no cycling button");
        p.step(frames_in(0.3f));
      }
    if (s == 3 && !henna(p)) return fail("cannot place the henna");
    if (s == 4 && !rings(p)) return fail("cannot put the rings on");
    p.phase("step-" + std::to_string(s));
    if (!p.press("ButtonNext")) return fail("no Next button");
  }
  if (!p.at_step(5)) return fail("finger choice did not show");
  p.phase("step-5");
  for (int finger = 0; finger < 5; ++finger) {
    p.step(120);  // the finger markers start pulsing after 1.5 s
    if (!p.press("FingerButton_" + std::to_string(finger))) return fail("no finger button");
    C_MG_FingerController* fc = C_MG_FingerController::mc_this.get();
    auto arrived = [&] {
      C_Finger* f = fc ? fc->c_finger[static_cast<size_t>(finger)].get() : nullptr;
      return f && f->mg_nail && f->mg_nail->active_self();
    };
    if (!p.wait_for(arrived, 6)) return fail("the close-up did not arrive");
    p.phase("finger-" + std::to_string(finger));
    for (int s = 7; s <= 11; ++s) {
      if (!p.at_step(s)) return fail("finger step did not show");
      if (s == 7 && !paint_nail(p, finger)) return fail("cannot paint the nail");
      if ((s == 8 || s == 9) && !ornament_nail(p, finger, s)) return fail("cannot lay an ornament");
      if ((s == 10 || s == 11) && !decorate_nail(p, finger, s)) return fail("cannot place a decoration");
      p.phase("step-" + std::to_string(s));
      if (s < 11 && !p.press("ButtonNext")) return fail("no Next button");
    }
    if (!p.press("ButtonBack")) return fail("no Back button");
    if (!p.at_step(6)) return fail("the hand did not come back");
    p.phase("step-6");
  }
  if (!game_state().l_idFinger.empty()) return fail("fingers left after five");
  // The photo: the frame pops up to its full size, then the ending fades to the celebration.
  if (!p.press("ButtonPhoto")) return fail("no Photo button");
  C_ScreenchotPhoto* photo = C_ScreenchotPhoto::mc_this.get();
  GameObject* frame = photo ? photo->mg_ramka.get() : nullptr;
  if (!frame) return fail("no photo frame");
  if (!p.wait_for([&] { return frame->transform.local_scale.x >= C_ScreenchotPhoto::kGrowTo; }, 3)) return fail("the photo frame did not pop up");
  p.phase("photo");
  if (!p.wait_for([&] { return !frame->active_self(); }, 8)) return fail("the ending did not start");
  return play_ending(p, p.world());
}

// ---- the gallery ----

namespace {
// The gallery's page refresh and entry have ended, the gate is open and the slides are done.
bool gallery_settled(Player& p, float seconds = 6) {
  auto settled = [] {
    C_MG_Gallery* g = C_MG_Gallery::mc_this.get();
    return g && g->mg_bg && g->mg_bg->active_self() && !g->blockSwitchPage && game_state().m_activButton &&
           g->running_count("IEActivButton") == 0 && g->running_count("IEZoomInAnim") == 0 &&
           g->running_count("IEZoomOutAnim") == 0;
  };
  const bool ok = p.wait_for(settled, seconds);
  if (ok) p.step(frames_in(1.1f));  // the buttons' slides end
  return ok;
}
}  // namespace

int photo_count(Player& p, int character) {
  Character* c = p.world().find_component<Character>();
  if (!c || character < 0 || character >= c->VariantCount()) return 0;
  return ScreenshotManager::Instance().GetScreenshotCount(c->VariantSortingTag(character));
}

int gallery_page_size(Player& p) {
  C_MG_Gallery* g = p.world().find_component<C_MG_Gallery>();
  return g ? static_cast<int>(g->photosFrames.size()) : 0;
}

bool visit_gallery(Player& p, int character) {
  if (!p.wait_for([] { return C_Variable::mc_this && game_state().m_activButton; }, 3)) return fail("no menu");
  p.step(120);
  if (!p.press("ButtonGallery")) return fail("no Gallery button");
  if (!gallery_settled(p)) return fail("the gallery did not open");
  C_MG_Gallery* g = C_MG_Gallery::mc_this.get();
  const int frames = static_cast<int>(g->photosFrames.size());
  if (character >= frames) return fail("the character is not on the gallery's first page");
  p.phase("gallery");
  const int photos = photo_count(p, character);
  if (!p.press("GalleryFrame_" + std::to_string(character))) return fail("no frame for the character");
  if (!gallery_settled(p) || g->galleryState != GalleryState::Screenshots || g->currentPage != 1)
    return fail("the character's photos did not show");
  p.phase("gallery-tag");
  // The zoom and the delete happen on the last page: page 2 when there is one.
  if (photos > frames) {
    if (!p.press("GalleryNext")) return fail("no next page button");
    if (!gallery_settled(p) || g->currentPage != 2) return fail("page 2 did not show");
    p.phase("gallery-page-2");
  }
  if (photos > 0) {
    if (!p.press("GalleryFrame_0")) return fail("no photo to zoom");
    if (!gallery_settled(p) || !g->selectedPhotoFrame) return fail("the photo did not zoom");
    p.phase("gallery-zoom");
    if (!p.press("GalleryDelete")) return fail("no delete button");
    if (!gallery_settled(p) || g->selectedPhotoFrame) return fail("the zoom did not end");
    if (photo_count(p, character) != photos - 1) return fail("the delete did not remove exactly one photo");
    p.phase("gallery-deleted");
  }
  if (!p.press("GalleryBack")) return fail("no back button");
  if (!gallery_settled(p) || g->galleryState != GalleryState::Tags) return fail("back did not show the characters");
  const int loads = p.world().scene_loads();
  if (!p.press("GalleryHome")) return fail("no home button");
  if (!p.wait_for([&] { return p.world().scene_loads() > loads; }, 4)) return fail("home did not reload the scene");
  if (!p.wait_for([] { return C_Variable::mc_this && game_state().m_activButton; }, 3)) return fail("no menu after the gallery");
  p.step(240);
  p.phase("menu");
  return true;
}

bool back_to_menu(Player& p, int scene_loads_before) {
  World& w = *World::current();
  // After a photo the ending reloads the scene by itself; otherwise Home leaves the game.
  const C_ScreenchotPhoto* photo = C_ScreenchotPhoto::mc_this.get();
  const bool ending = photo && photo->ms_sprite;
  if (w.scene_loads() == scene_loads_before && !ending && !p.press("ButtonHome")) return fail("no Home button");
  if (!p.wait_for([&] { return w.scene_loads() > scene_loads_before; }, ending ? 15.f : 4.f)) return fail("the game did not reload");
  return true;
}

}  // namespace autoplay
