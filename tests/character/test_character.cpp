// The character presenter in the whole game: the greeting starts as variant 0 and gives the hand
// its skin; a choice changes the place, the skeleton, the skin and the photos' tag, and carries
// over to the celebration; an index out of range raises and changes nothing; the confetti plays
// once; after Deactivate nothing of the character is on screen; and the skin panel's colour
// chosen after a character reaches the hand and every close-up finger opened later.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "art_layout.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "hand/C_Finger.h"
#include "hand/C_HandColor.h"
#include "hand/C_MG_FingerController.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"
#include "shell/Character.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

bool at_step(int s) { return C_Variable::mc_this && game_state().m_idStepLevel == s && input_gate_open(); }

struct CharacterTest : ::testing::Test {
  explicit CharacterTest(bool render = true) : h(nullptr, {540, 960, render}) {}
  test::SceneHarness h;
  Character* ch = nullptr;
  C_HandColor* skin = nullptr;

  void SetUp() override {
    // Frames are drawn only where a test looks at them (software drawing of every frame is slow).
    if (h.renderer()) h.renderer()->set_frame_hook_enabled(false);
    h.load();
    ASSERT_TRUE(h.run_until([] { return input_gate_open(); }, 3));
    h.run_seconds(1.5f);
    ASSERT_TRUE(h.press("ButtonPlay"));
    ASSERT_TRUE(h.run_until([] { return at_step(0); }, 6));
    h.run_seconds(1.1f);
    ch = h.world.find_component<Character>();
    skin = C_HandColor::mc_this.get();
    ASSERT_TRUE(ch && skin);
    ASSERT_EQ(ch->CharacterVariants().size(), static_cast<size_t>(art::kCharacterCount));
  }

  const CharacterVariant& variant(int i) const { return *ch->CharacterVariants()[static_cast<size_t>(i)]; }
  Color hand_colour() const { return skin->game_object().get<SpriteRenderer>()->color; }
  SkeletonAnimation& body() const { return *ch->skeletonAnimation; }
  SkeletonAnimation& confetti() const { return *ch->confettiAnimation; }

  // The frame as it stands now, drawn again without stepping the world.
  Image frame() {
    Image im;
    h.renderer()->render_frame();
    EXPECT_TRUE(h.renderer()->read_screen(im));
    return im;
  }
  // The game's ending as the photo starts it, up to the celebration on screen.
  void celebrate() {
    C_GameMananger::mc_this->ReturnToMainMenuAfterPhoto();
    ASSERT_TRUE(h.run_until([&] { return body().playing() && body().playing()->name == art::kCharacterFinal; }, 3));
  }
};

size_t differing_pixels(const Image& a, const Image& b) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ++n;
  return n;
}

}  // namespace

TEST_F(CharacterTest, TheGreetingStartsAsVariantZeroAndGivesTheHandItsSkin) {
  EXPECT_EQ(ch->selectedCharacterVariantIndex, 0);
  EXPECT_EQ(body().skeleton()->data_ptr(), variant(0).CharacterAnimationSkeleton());
  ASSERT_TRUE(body().playing());
  EXPECT_EQ(body().playing()->name, variant(0).SelectionAnimationName());
  EXPECT_TRUE(body().loop);
  EXPECT_EQ(hand_colour(), variant(0).SkinColor());
  EXPECT_EQ(game_state().mc_handColor, variant(0).SkinColor());
  EXPECT_TRUE(ch->background->active_self());
  EXPECT_TRUE(ch->particleSystem->is_playing());
  EXPECT_FALSE(ch->confettiAnimation->game_object().active_self());

  // Shown again after another choice, it starts over from variant 0.
  ch->SwitchCharacterVariantTo(3);
  ch->game_object().set_active(false);
  ch->game_object().set_active(true);
  EXPECT_EQ(ch->selectedCharacterVariantIndex, 0);
  EXPECT_EQ(hand_colour(), variant(0).SkinColor());
}

// Every variant can be chosen: its place, skeleton and greeting, the hand's skin and the tag.
// The tags differ, since the gallery groups photos by them.
TEST_F(CharacterTest, EachChoiceTakesItsPlaceSkeletonSkinAndTag) {
  for (int i = art::kCharacterCount - 1; i >= 0; --i) {
    SCOPED_TRACE("variant " + std::to_string(i));
    ch->SwitchCharacterVariantTo(i);
    EXPECT_EQ(ch->selectedCharacterVariantIndex, i);
    EXPECT_EQ(body().transform().local_position, variant(i).AnimationPosition());
    EXPECT_EQ(body().skeleton()->data_ptr(), variant(i).CharacterAnimationSkeleton());
    EXPECT_EQ(body().playing()->name, variant(i).SelectionAnimationName());
    EXPECT_FLOAT_EQ(body().track_time(), 0.f);
    EXPECT_EQ(hand_colour(), variant(i).SkinColor());
    EXPECT_EQ(ch->GetSelectedCharacterVariantTag(), variant(i).ScreenshotSaveSortingTag());
    for (int j = 0; j < i; ++j) EXPECT_NE(variant(j).ScreenshotSaveSortingTag(), variant(i).ScreenshotSaveSortingTag());
  }
}

// The step-0 panel: each item shows its character's face and a tap on it chooses that character.
TEST_F(CharacterTest, TheStepZeroItemsShowTheFacesAndChooseByIndex) {
  for (int k : {2, 0, 3, 1}) {
    SCOPED_TRACE("item " + std::to_string(k));
    const std::string item = "CharacterItem_" + std::to_string(k);
    GameObject* go = h.world.find_by_name(item);
    ASSERT_TRUE(go);
    GameObject* picture = go->find_child("Picture");
    ASSERT_TRUE(picture && picture->get<ui::Image>() && picture->get<ui::Image>()->sprite);
    EXPECT_EQ(picture->get<ui::Image>()->sprite->texture, Resources::texture(art::kCharacterIcon[k]));
    ASSERT_TRUE(h.press(item));
    EXPECT_EQ(ch->selectedCharacterVariantIndex, k);
    EXPECT_EQ(body().skeleton()->data_ptr(), variant(k).CharacterAnimationSkeleton());
    EXPECT_EQ(hand_colour(), variant(k).SkinColor());
  }
}

TEST_F(CharacterTest, AnIndexOutOfRangeRaisesAndLeavesTheChoice) {
  ch->SwitchCharacterVariantTo(1);
  h.run_seconds(0.5f);
  const SkeletonDataPtr data = body().skeleton()->data_ptr();
  const float played = body().track_time();
  for (int bad : {-1, art::kCharacterCount, 100}) {
    SCOPED_TRACE("index " + std::to_string(bad));
    EXPECT_THROW(ch->SwitchCharacterVariantTo(bad), std::out_of_range);
    EXPECT_EQ(ch->selectedCharacterVariantIndex, 1);
    EXPECT_EQ(hand_colour(), variant(1).SkinColor());
    EXPECT_EQ(game_state().mc_handColor, variant(1).SkinColor());
    EXPECT_EQ(body().skeleton()->data_ptr(), data);
    EXPECT_FLOAT_EQ(body().track_time(), played);  // the greeting was not restarted
    EXPECT_EQ(ch->GetSelectedCharacterVariantTag(), variant(1).ScreenshotSaveSortingTag());
  }
}

// Variant 2 chosen at step 0: step 0's end hides the character; the ending brings it back with
// variant 2's skeleton and final animation, and the confetti plays once.
TEST_F(CharacterTest, TheChoiceCarriesToTheCelebrationAndTheConfettiPlaysOnce) {
  ch->SwitchCharacterVariantTo(2);
  ASSERT_TRUE(h.press("ButtonNext"));
  ASSERT_TRUE(h.run_until([] { return at_step(1); }, 3));
  EXPECT_FALSE(body().game_object().active_self());
  EXPECT_FALSE(ch->background->active_self());

  celebrate();
  EXPECT_EQ(ch->GetSelectedCharacterVariantTag(), variant(2).ScreenshotSaveSortingTag());
  EXPECT_EQ(body().skeleton()->data_ptr(), variant(2).CharacterAnimationSkeleton());
  EXPECT_EQ(body().playing()->name, variant(2).FinalAnimationName());
  EXPECT_TRUE(body().game_object().active_in_hierarchy());
  EXPECT_TRUE(ch->particleSystem->is_playing());
  ASSERT_TRUE(confetti().game_object().active_in_hierarchy());
  ASSERT_TRUE(confetti().playing());
  EXPECT_FALSE(confetti().loop);

  const float length = confetti().playing()->duration;
  ASSERT_GT(length, 0.f);
  DrawList during;
  confetti().draw(during);
  EXPECT_GT(during.quad_count, 0);
  h.run_seconds(length + 0.5f);
  EXPECT_TRUE(confetti().complete());
  h.run_seconds(length);  // still the celebration: the burst does not come back
  EXPECT_TRUE(confetti().complete());
  EXPECT_FLOAT_EQ(confetti().track_time(), length);
  DrawList after;
  confetti().draw(after);
  EXPECT_EQ(after.quad_count, 0);  // the pieces have faded out
  EXPECT_TRUE(body().playing() && !body().complete());  // the character keeps celebrating
}

TEST_F(CharacterTest, AfterDeactivateNothingOfTheCharacterIsOnScreen) {
  celebrate();
  h.run_seconds(1.5f);  // the fade has cleared; confetti in the air
  Image shown = frame();
  ch->game_object().set_active(false);
  const Image without = frame();
  ch->game_object().set_active(true);  // shows it again: a greeting
  ch->ActivateFinalAnimation();
  h.step();
  shown = frame();
  ASSERT_GT(differing_pixels(shown, without), 2000u) << "the character must be visible to begin with";

  ch->Deactivate();
  EXPECT_EQ(differing_pixels(frame(), without), 0u);
  h.run_seconds(0.5f);  // nothing comes back by itself
  ch->game_object().set_active(false);
  const Image later_without = frame();
  ch->game_object().set_active(true);
  ch->Deactivate();
  EXPECT_EQ(differing_pixels(frame(), later_without), 0u);
}

// Beside the hand at step 0, every character leaves the five nails in view; pictures of each
// greeting and celebration go to the screenshot folder.
TEST_F(CharacterTest, EveryGreetingLeavesTheNailsInView) {
  const std::string dir = std::string(NAIL_SCREENSHOT_DIR);
  std::filesystem::create_directories(dir);
  Camera* cam = Camera::main();
  for (int i = 0; i < art::kCharacterCount; ++i) {
    SCOPED_TRACE("variant " + std::to_string(i));
    ch->SwitchCharacterVariantTo(i);
    h.run_seconds(0.9f);  // waving
    const Image with = frame();
    EXPECT_TRUE(h.screenshot(dir + "/greeting_" + std::to_string(i) + ".png"));
    body().game_object().set_active(false);
    const Image without = frame();
    body().game_object().set_active(true);
    EXPECT_GT(differing_pixels(with, without), 3000u);
    for (int k = 0; k < art::kFingerCount; ++k) {
      const Vec3 s = cam->world_to_screen(h.world.find_by_name("HandNail_" + std::to_string(k))->transform.position());
      const int x = static_cast<int>(s.x), y = with.height - 1 - static_cast<int>(s.y);
      for (int c = 0; c < 3; ++c) EXPECT_EQ(with.at(x, y)[c], without.at(x, y)[c]) << "nail " << k;
    }
  }
  ch->SwitchCharacterVariantTo(1);
  celebrate();
  h.run_seconds(1.3f + 0.46f);
  frame();
  EXPECT_TRUE(h.screenshot(dir + "/celebration.png"));
}

struct CharacterSkinTest : CharacterTest {
  CharacterSkinTest() : CharacterTest(false) {}
};

// A character chosen at step 0, then skin colour 2 at step 3: the hand and every close-up finger
// opened afterwards wear palette entry 2.
TEST_F(CharacterSkinTest, ThePaletteAfterACharacterReachesTheHandAndEveryFinger) {
  ch->SwitchCharacterVariantTo(3);
  ASSERT_EQ(hand_colour(), variant(3).SkinColor());
  for (int s = 0; s < 5; ++s) {
    if (s == 3) {
      ASSERT_TRUE(h.press("HandItem_2"));  // the skin panel's third colour
    }
    ASSERT_TRUE(h.press("ButtonNext")) << s;
    ASSERT_TRUE(h.run_until([&] { return at_step(s + 1); }, 3)) << s;
    h.run_seconds(1.1f);
  }
  const Color palette2 = skin->mc_handColor[2];
  ASSERT_NE(palette2, variant(3).SkinColor());
  EXPECT_EQ(hand_colour(), palette2);
  for (int k = 0; k < art::kFingerCount; ++k) {
    SCOPED_TRACE("finger " + std::to_string(k));
    h.run_seconds(1.6f);
    ASSERT_TRUE(h.press("FingerButton_" + std::to_string(k)));
    ASSERT_TRUE(h.run_until([] { return at_step(7); }, 5));
    C_Finger* f = C_MG_FingerController::mc_this->c_finger[static_cast<size_t>(k)].get();
    ASSERT_TRUE(f && f->ms_fingerColorTail);
    EXPECT_EQ(f->ms_fingerColorTail->color, palette2);
    h.run_seconds(1.9f);
    ASSERT_TRUE(h.press("ButtonBack"));
    ASSERT_TRUE(h.run_until([] { return at_step(6); }, 8));
    EXPECT_EQ(hand_colour(), palette2);
  }
}
