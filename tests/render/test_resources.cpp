// Resources by path: one decode per path, sprite and texture sharing one Texture, sprite settings
// from sprite_meta.json, missing files as none logged once, a cache that clears on reload, and
// preloading a folder on several threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/render/png.h"
#include "engine/render/resources.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

class ResourceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("render_resources_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Sprite" / "Finger_2");
    Image im = Image::make(64, 32);
    for (size_t i = 0; i < im.rgba.size(); i += 4) im.rgba[i] = im.rgba[i + 3] = 255;
    ASSERT_TRUE(png_save_file((dir / "Sprite/Finger_2/Color_3.png").string(), im));
    ASSERT_TRUE(png_save_file((dir / "Sprite/Frame.png").string(), Image::make(30, 30)));
    std::ofstream(dir / "sprite_meta.json")
        << R"({"Sprite/Frame": {"ppu": 100, "pivot": [0, 1], "border": [10, 11, 12, 13]},
              "Sprite/Broken": "not an object"})";
    Resources::set_root(dir.string());
  }
  void TearDown() override {
    Resources::clear();
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(ResourceFolder, SpriteAndTextureOfOnePathShareOneTexture) {
  TexturePtr t = Resources::texture("Sprite/Finger_2/Color_3");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 64);
  EXPECT_EQ(t->height(), 32);
  EXPECT_EQ(t->pixels().at(5, 5)[0], 255);
  SpritePtr s = Resources::sprite("Sprite/Finger_2/Color_3");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->texture, t) << "painting the texture must show on the sprite";
  EXPECT_EQ(Resources::sprite("Sprite/Finger_2/Color_3"), s) << "loaded once";
  EXPECT_EQ(Resources::texture("Sprite/Finger_2/Color_3"), t);
  // Defaults: the whole texture, 640 pixels per unit, centred pivot.
  EXPECT_EQ(s->rect.w, 64);
  EXPECT_EQ(s->rect.h, 32);
  EXPECT_FLOAT_EQ(s->ppu, 640);
  EXPECT_FLOAT_EQ(s->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(s->world_size().x, 0.1f);
  EXPECT_EQ(Texture::find(t->handle()), t.get());
}

// Resource textures are only drawn unless a caller says otherwise; a caller that paints one asks
// for it kept, even after its pixels were freed, and it stays kept for everyone who shares it.
TEST_F(ResourceFolder, TexturesAreReleasedUnlessACallerAsksForThemKept) {
  TexturePtr t = Resources::texture("Sprite/Finger_2/Color_3");
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->keeps_pixels());
  EXPECT_EQ(t->source(), Resources::file_path("Sprite/Finger_2/Color_3", "png"));
  EXPECT_FALSE(t->has_pixels()) << "not held before its first draw";
  EXPECT_GT(t->width(), 0);
  EXPECT_EQ(Resources::texture("Sprite/Finger_2/Color_3", Texture::Pixels::Kept), t);
  EXPECT_TRUE(t->keeps_pixels());
  ASSERT_TRUE(t->has_pixels());
  EXPECT_EQ(t->pixels().at(5, 5)[0], 255);
  t->release_pixels();
  EXPECT_TRUE(t->has_pixels()) << "a kept texture keeps its pixels";
  EXPECT_TRUE(Resources::texture("Sprite/Finger_2/Color_3")->keeps_pixels()) << "asking again does not undo it";
}

TEST_F(ResourceFolder, SpriteSettingsComeFromTheMetaFile) {
  SpritePtr s = Resources::sprite("Sprite/Frame");
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->ppu, 100);
  EXPECT_FLOAT_EQ(s->pivot.x, 0);
  EXPECT_FLOAT_EQ(s->pivot.y, 1);
  EXPECT_FLOAT_EQ(s->border[0], 10);
  EXPECT_FLOAT_EQ(s->border[1], 11);
  EXPECT_FLOAT_EQ(s->border[2], 12);
  EXPECT_FLOAT_EQ(s->border[3], 13);
  EXPECT_FLOAT_EQ(s->world_size().y, 0.3f);
}

TEST_F(ResourceFolder, MissingResourceIsNoneAndLoggedOnce) {
  log_set_echo(false);
  log_clear();
  EXPECT_FALSE(Resources::sprite("Sprite/Nope"));
  EXPECT_FALSE(Resources::texture("Sprite/Nope"));
  EXPECT_FALSE(Resources::sprite("Sprite/Nope"));
  int mentions = 0;
  for (const std::string& l : log_lines())
    if (l.find("Sprite/Nope.png") != std::string::npos) ++mentions;
  EXPECT_EQ(mentions, 1);
  log_set_echo(true);
}

TEST_F(ResourceFolder, GarbageFileIsNoneNotACrash) {
  std::ofstream(dir / "Sprite/Garbage.png") << "this is not a picture";
  log_set_echo(false);
  EXPECT_FALSE(Resources::texture("Sprite/Garbage"));
  log_set_echo(true);
}

TEST_F(ResourceFolder, ClearDropsTheCacheAndReloadsFresh) {
  TexturePtr first = Resources::texture("Sprite/Finger_2/Color_3");
  ASSERT_TRUE(first);
  EXPECT_EQ(Resources::cached_count(), 1u);
  Resources::clear();
  EXPECT_EQ(Resources::cached_count(), 0u);
  TexturePtr second = Resources::texture("Sprite/Finger_2/Color_3");
  ASSERT_TRUE(second);
  EXPECT_NE(second->handle(), first->handle());
}

TEST_F(ResourceFolder, PreloadDecodesTheListedPathsOnceForTheLaterCalls) {
  std::ofstream(dir / "Sprite/Garbage.png") << "this is not a picture";
  std::ofstream(dir / "Sprite/notes.txt") << "not a picture either";
  const std::vector<std::string> listed = Resources::list("Sprite");
  EXPECT_EQ(listed, (std::vector<std::string>{"Sprite/Finger_2/Color_3", "Sprite/Frame", "Sprite/Garbage"}));
  EXPECT_TRUE(Resources::list("Nowhere").empty());

  TexturePtr kept = Resources::texture("Sprite/Frame");  // already cached: left as it is
  log_set_echo(false);
  log_clear();
  std::vector<std::string> paths = listed;
  paths.push_back("Sprite/Absent");
  paths.push_back("Sprite/Frame");  // twice in the list
  Resources::preload(paths);
  log_set_echo(true);
  EXPECT_EQ(Resources::cached_count(), 2u);
  EXPECT_EQ(Resources::texture("Sprite/Frame"), kept);
  TexturePtr t = Resources::texture("Sprite/Finger_2/Color_3");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 64);
  EXPECT_FALSE(t->has_pixels()) << "the pixels wait for the first draw";
  Image scratch;
  EXPECT_EQ(t->read_pixels(scratch).at(5, 5)[0], 255);
  EXPECT_EQ(Resources::sprite("Sprite/Finger_2/Color_3")->texture, t);
  EXPECT_FALSE(Resources::texture("Sprite/Garbage"));
  EXPECT_FALSE(Resources::texture("Sprite/Absent"));
  EXPECT_EQ(Resources::cached_count(), 2u) << "failed loads are remembered, not tried again";
  int mentions = 0;
  for (const std::string& l : log_lines())
    if (l.find("Sprite/Absent.png") != std::string::npos) ++mentions;
  EXPECT_EQ(mentions, 1);
}

TEST_F(ResourceFolder, BackgroundPreloadIsTakenByTheNextPreloadOfTheSameRootOnly) {
  // Started before a clear(), as start-up does before the scene clears the cache: the preload takes
  // the decodes it lists and decodes nothing twice; what it does not list is not cached.
  Resources::preload_in_background({"Sprite/Finger_2/Color_3", "Sprite/Frame"});
  Resources::clear();
  Resources::preload({"Sprite/Finger_2/Color_3"});
  EXPECT_EQ(Resources::cached_count(), 1u);
  TexturePtr t = Resources::texture("Sprite/Finger_2/Color_3");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 64);
  EXPECT_EQ(t->pixels().at(5, 5)[0], 255);

  // Started under another root: the preload decodes from its own root's files.
  const fs::path other = dir / "other";
  fs::create_directories(other / "Sprite");
  ASSERT_TRUE(png_save_file((other / "Sprite/Frame.png").string(), Image::make(7, 5)));
  Resources::preload_in_background({"Sprite/Frame"});
  Resources::set_root(other.string());
  Resources::preload({"Sprite/Frame"});
  TexturePtr f = Resources::texture("Sprite/Frame");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->width(), 7);
  Resources::set_root(dir.string());
}

TEST_F(ResourceFolder, FilePathJoinsRootPathAndExtension) {
  EXPECT_EQ(Resources::file_path("Saund/UI/Play", "wav"), (dir / "Saund/UI/Play.wav").string());
  EXPECT_EQ(Resources::root(), dir.string());
}

}  // namespace
}  // namespace eng
