// Nail sprite library on the built art: entries by finger and shape with their paths, the one
// shared result array, ids out of range, the clear stencil and sticker, shared images, the load
// order and one decode per path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/resources.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_Variable.h"

using namespace eng;

namespace {

std::string finger_path(int f, const char* layer, int s) {
  return "Sprite/Finger_" + std::to_string(f) + "/" + layer + "_" + std::to_string(s);
}

std::string name_of(const SpritePtr& s) { return s && s->texture ? s->texture->name() : "<none>"; }
std::string name_of(const TexturePtr& t) { return t ? t->name() : "<none>"; }

// Only the shared state and the library, on a freshly emptied resource cache.
struct LibraryTest : ::testing::Test {
  World world;
  C_Variable* state = nullptr;
  C_SpriteNail* lib = nullptr;
  void SetUp() override {
    Resources::set_root(NAIL_RESOURCE_DIR);
    state = world.create("Variable")->add<C_Variable>();
    state->f_Init();
    lib = world.create("SpriteNail")->add<C_SpriteNail>();
    lib->f_Init();
  }
};

TEST_F(LibraryTest, EntryIsFingerTimesFivePlusShapeWithItsThreePaths) {
  struct Case {
    int finger, shape, entry;
  };
  for (Case c : {Case{3, 4, 19}, Case{2, 3, 13}, Case{0, 0, 0}, Case{4, 4, 24}, Case{1, 0, 5}}) {
    SCOPED_TRACE("finger " + std::to_string(c.finger) + " shape " + std::to_string(c.shape));
    state->m_idNail = c.shape;
    const auto& triple = lib->f_SpriteColor(c.finger);
    EXPECT_EQ(name_of(triple[0]), finger_path(c.finger, "Color", c.shape));
    EXPECT_EQ(name_of(triple[1]), finger_path(c.finger, "Nail", c.shape));
    EXPECT_EQ(name_of(triple[2]), finger_path(c.finger, "Glare", c.shape));
    EXPECT_EQ(triple[0], lib->ms_nailColor[c.entry]);
    EXPECT_EQ(triple[1], lib->ms_nailNail[c.entry]);
    EXPECT_EQ(triple[2], lib->ms_nailGlare[c.entry]);
    EXPECT_EQ(triple[3], nullptr);
    // The texture handed to the canvas is the very image the colour sprite shows.
    const TexturePtr& draw = lib->f_NailDraw(c.finger);
    EXPECT_EQ(draw, lib->mt_nailColorTexture[c.entry]);
    EXPECT_EQ(draw, triple[0]->texture);
    EXPECT_EQ(lib->mt_returnDrawTexture, draw);
  }
}

TEST_F(LibraryTest, EveryCallReturnsTheSameArrayHoldingOnlyTheLastFinger) {
  state->m_idNail = 2;
  const auto* first = &lib->f_SpriteColor(0);
  const auto& second = lib->f_SpriteColor(1);
  EXPECT_EQ(first, &second);
  EXPECT_EQ(name_of(second[0]), finger_path(1, "Color", 2));
  EXPECT_EQ(name_of(second[1]), finger_path(1, "Nail", 2));
  EXPECT_EQ(name_of(second[2]), finger_path(1, "Glare", 2));
  EXPECT_EQ(&second, &lib->ms_returnSprite);
}

TEST_F(LibraryTest, IdsOutsideTheRangeLeaveThePreviousResult) {
  // Before any valid call: three empty slots and no texture.
  state->m_idNail = 5;
  for (const SpritePtr& s : lib->f_SpriteColor(2)) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(lib->f_NailDraw(2), nullptr);

  state->m_idNail = 1;
  const std::array<SpritePtr, 4> before = lib->f_SpriteColor(4);
  const TexturePtr draw_before = lib->f_NailDraw(4);
  ASSERT_NE(before[0], nullptr);
  struct Case {
    int finger, shape;
  };
  for (Case c : {Case{2, 5}, Case{2, -1}, Case{5, 1}, Case{-1, 1}}) {
    SCOPED_TRACE("finger " + std::to_string(c.finger) + " shape " + std::to_string(c.shape));
    state->m_idNail = c.shape;
    EXPECT_EQ(lib->f_SpriteColor(c.finger), before);
    EXPECT_EQ(lib->f_NailDraw(c.finger), draw_before);
  }
}

TEST_F(LibraryTest, ClearStencilAndClearStickerAndSharedDecorImages) {
  EXPECT_EQ(name_of(lib->f_TextureOrnament(44)), "Sprite/Ornament/OrnamentClear");
  EXPECT_EQ(name_of(lib->f_TextureOrnament(43)), "Sprite/Ornament/Ornament_43");
  EXPECT_EQ(name_of(lib->f_TextureOrnament(0)), "Sprite/Ornament/Ornament_0");
  EXPECT_EQ(name_of(lib->f_ReturnNakleici(28)), "Sprite/Decor/DecorClear");
  EXPECT_EQ(name_of(lib->f_TextureAbstract(6)), "Sprite/Abstract/Abstract_6");
  for (int n = 0; n < C_SpriteNail::kDecors; ++n) {
    SCOPED_TRACE("decor " + std::to_string(n));
    EXPECT_EQ(name_of(lib->f_DecorSprite(n)), "Sprite/Decor/Decor_" + std::to_string(n));
    EXPECT_EQ(lib->f_DecorSprite(n)->texture, lib->f_ReturnNakleici(n));
  }
  // The clear images are blank.
  for (const TexturePtr& t : {lib->f_TextureOrnament(44), lib->f_ReturnNakleici(28)}) {
    bool blank = true;
    const Image& im = t->pixels();
    for (size_t i = 3; i < im.rgba.size(); i += 4) blank = blank && im.rgba[i] == 0;
    EXPECT_TRUE(blank) << t->name();
  }
}

TEST_F(LibraryTest, PaintingTheColourTextureShowsOnTheColourSprite) {
  state->m_idNail = 3;
  TexturePtr tex = lib->f_NailDraw(2);
  const SpritePtr& sprite = lib->f_SpriteColor(2)[0];
  ASSERT_TRUE(tex && sprite);
  tex->pixels().at(tex->width() / 2, tex->height() / 2)[0] = 17;
  tex->mark_dirty();
  EXPECT_EQ(sprite->texture->pixels().at(tex->width() / 2, tex->height() / 2)[0], 17);
  // The sprite covers its whole texture: its width is the canvas width the painting uses.
  EXPECT_EQ(sprite->width_px(), tex->width());
  EXPECT_EQ(sprite->height_px(), tex->height());
}

// Every entry is filled, each path is decoded once, and images come in the stated order: texture
// handles are handed out in creation order, so the first load of each path must see them rise.
TEST_F(LibraryTest, LoadsEverythingOnceInOrder) {
  std::vector<std::string> order{"Sprite/NailStar"};
  for (int f = 0; f < 5; ++f)
    for (const char* layer : {"Color", "Nail", "Glare"})
      for (int s = 0; s < 5; ++s) order.push_back(finger_path(f, layer, s));
  for (int n = 0; n < 44; ++n) order.push_back("Sprite/Ornament/Ornament_" + std::to_string(n));
  order.push_back("Sprite/Ornament/OrnamentClear");
  for (int n = 0; n < 7; ++n) order.push_back("Sprite/Abstract/Abstract_" + std::to_string(n));
  for (int n = 0; n < 28; ++n) order.push_back("Sprite/Decor/Decor_" + std::to_string(n));
  order.push_back("Sprite/Decor/DecorClear");

  std::vector<const Texture*> all{lib->mt_nailStar.get()};
  for (int f = 0; f < 5; ++f) {
    for (int s = 0; s < 5; ++s) all.push_back(lib->ms_nailColor[f * 5 + s]->texture.get());
    for (int s = 0; s < 5; ++s) all.push_back(lib->ms_nailNail[f * 5 + s]->texture.get());
    for (int s = 0; s < 5; ++s) all.push_back(lib->ms_nailGlare[f * 5 + s]->texture.get());
  }
  for (const auto& t : lib->mt_ornamentTexture) all.push_back(t.get());
  for (const auto& t : lib->mt_abstractTexture) all.push_back(t.get());
  for (const auto& s : lib->ms_decorSprite) all.push_back(s->texture.get());
  all.push_back(lib->mt_nakleiciTexture[28].get());

  ASSERT_EQ(all.size(), order.size());
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_NE(all[i], nullptr) << order[i];
    EXPECT_EQ(all[i]->name(), order[i]);
    if (i > 0) {
      EXPECT_GT(all[i]->handle(), all[i - 1]->handle()) << order[i] << " was loaded out of order";
    }
  }
  // The 25 colour textures and 28 sticker textures are the sprites' own images, not new loads.
  for (int n = 0; n < 25; ++n) EXPECT_EQ(lib->mt_nailColorTexture[n], lib->ms_nailColor[n]->texture);
  // 103 sprites and 107 textures, 157 distinct images: each decoded once.
  EXPECT_EQ(Resources::cached_count(), order.size());
}

TEST_F(LibraryTest, SecondLibraryDoesNotTakeOverTheInstance) {
  auto* other = world.create("Other")->add<C_SpriteNail>();
  other->f_Init();
  EXPECT_EQ(C_SpriteNail::mc_this.get(), lib);
  // Same scene load: the cache hands the second one the very same images.
  EXPECT_EQ(other->ms_nailColor[7], lib->ms_nailColor[7]);
}

}  // namespace
