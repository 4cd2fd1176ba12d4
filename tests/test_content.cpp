// The built art, checked where the game loads it (NAIL_RESOURCE_DIR): every nail-library image
// decodes, the three layers of a nail line up, lacquer areas are opaque inside and clear outside,
// stencils are pure white, the clear images are empty, pictures are shaded art, buttons are big
// enough to press, the layout header agrees with the images it describes, and everything under
// Sprite/ fits the start-up memory budget.
// Leans on the PNG codec (engine/render/png.h) and the generated art_layout.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "art_layout.h"
#include "engine/render/png.h"

namespace {

namespace fs = std::filesystem;

const std::string kRoot = NAIL_RESOURCE_DIR;

std::string nail_path(int finger, const char* layer, int shape) {
  return "Sprite/Finger_" + std::to_string(finger) + "/" + layer + "_" + std::to_string(shape);
}

// Every path the nail library loads at start-up.
std::vector<std::string> library_paths() {
  std::vector<std::string> out{"Sprite/NailStar"};
  for (int f = 0; f < 5; ++f)
    for (const char* layer : {"Color", "Nail", "Glare"})
      for (int s = 0; s < 5; ++s) out.push_back(nail_path(f, layer, s));
  for (int n = 0; n < 44; ++n) out.push_back("Sprite/Ornament/Ornament_" + std::to_string(n));
  out.push_back("Sprite/Ornament/OrnamentClear");
  for (int n = 0; n < 7; ++n) out.push_back("Sprite/Abstract/Abstract_" + std::to_string(n));
  for (int n = 0; n < 28; ++n) out.push_back("Sprite/Decor/Decor_" + std::to_string(n));
  out.push_back("Sprite/Decor/DecorClear");
  return out;
}

std::vector<const char*> gallery_buttons() {
  return {art::kGalleryPrevButton,  art::kGalleryNextButton,   art::kGalleryHomeButton, art::kGalleryBackButton,
          art::kGalleryCloseButton, art::kGalleryDeleteButton, art::kGalleryShareButton};
}

// Every other image the scene takes from the layout header.
std::vector<std::string> layout_paths() {
  std::vector<std::string> out{art::kHandSprite,          art::kMenuBackgroundSprite,
                               art::kMenuHandSprite,      art::kMenuBrushSprite,
                               art::kMenuFrameSprite,     art::kMenuLogoSprite,
                               art::kMarkerRingSprite,    art::kMarkerSparkleSprite,
                               art::kFadeOverlaySprite,   art::kPlayButton,
                               art::kGalleryButton,       art::kSoundOnButton,
                               art::kSoundOffButton,      art::kExitButton,
                               art::kRatingButton,        art::kMoreGamesButton,
                               art::kNextButton,          art::kBackButton,
                               art::kHomeButton,          art::kPhotoButton};
  for (const char* p : art::kCloseUpFingerSprite) out.push_back(p);
  for (const char* p : art::kBackgroundSprite) out.push_back(p);
  for (const char* p : art::kBackgroundWingSprite) out.push_back(p);
  for (const char* p : art::kMenuDecorationSprite) out.push_back(p);
  for (const char* p : art::kMenuHeartSprite) out.push_back(p);
  for (const char* p : art::kMenuStickerSprite) out.push_back(p);
  for (const char* p : gallery_buttons()) out.push_back(p);
  for (const char* p : art::kGalleryIconSprite) out.push_back(p);
  for (const char* p : {art::kGalleryBackgroundSprite, art::kGalleryFrameCardSprite, art::kGalleryFrameWindowSprite})
    out.push_back(p);
  return out;
}

uint8_t alpha(const eng::Image& im, int x, int y) { return im.at(x, y)[3]; }

// Decodes every image once for the whole suite; a missing or broken file is reported by name.
class Art : public ::testing::Test {
 protected:
  static std::map<std::string, eng::Image>& images() {
    static std::map<std::string, eng::Image> cache;
    return cache;
  }
  static void SetUpTestSuite() {
    if (!images().empty()) return;
    std::vector<std::string> all = library_paths();
    for (const std::string& p : layout_paths()) all.push_back(p);
    for (const std::string& p : all) {
      std::string error;
      auto im = eng::png_load_file(kRoot + "/" + p + ".png", &error);
      if (im) images().emplace(p, std::move(*im));
      else failures().push_back(p + ": " + error);
    }
  }
  static std::vector<std::string>& failures() {
    static std::vector<std::string> f;
    return f;
  }
  static const eng::Image& get(const std::string& path) {
    auto it = images().find(path);
    if (it == images().end()) {
      static const eng::Image empty;
      ADD_FAILURE() << "not loaded: " << path;
      return empty;
    }
    return it->second;
  }
};

TEST_F(Art, EveryLibraryAndLayoutImageDecodes) {
  for (const std::string& f : failures()) ADD_FAILURE() << f;
  for (const std::string& p : library_paths()) EXPECT_FALSE(get(p).empty()) << p;
  for (const std::string& p : layout_paths()) EXPECT_FALSE(get(p).empty()) << p;
}

// One size per finger for all three layers of all five shapes: the scene puts every shape of a
// finger at the same nail centre, so a shape of another size would sit off its finger.
TEST_F(Art, NailLayersShareOneSizePerFingerAsTheHeaderSays) {
  for (int f = 0; f < 5; ++f)
    for (int s = 0; s < 5; ++s)
      for (const char* layer : {"Color", "Nail", "Glare"}) {
        const eng::Image& im = get(nail_path(f, layer, s));
        EXPECT_EQ(im.width, art::kNailWidthPx[f]) << nail_path(f, layer, s);
        EXPECT_EQ(im.height, art::kNailHeightPx[f]) << nail_path(f, layer, s);
      }
}

// The lacquer is opaque in its middle and clear at the corners; the bare nail shows as a rim
// around it on both sides; the shine never spills outside the lacquer.
TEST_F(Art, ColorIsOpaqueInsideClearOutsideInsideTheNailUnderTheGlare) {
  for (int f = 0; f < 5; ++f)
    for (int s = 0; s < 5; ++s) {
      const std::string name = nail_path(f, "Color", s);
      const eng::Image& color = get(name);
      const eng::Image& nail = get(nail_path(f, "Nail", s));
      const eng::Image& glare = get(nail_path(f, "Glare", s));
      if (color.empty() || nail.empty() || glare.empty()) continue;
      const int cx = color.width / 2, cy = color.height / 2;
      for (int y = cy - 12; y <= cy + 12; ++y)
        for (int x = cx - 12; x <= cx + 12; ++x)
          ASSERT_EQ(alpha(color, x, y), 255) << name << " at " << x << "," << y;
      const int w = color.width - 1, h = color.height - 1;
      for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}})
        EXPECT_EQ(alpha(color, x, y), 0) << name << " corner " << x << "," << y;

      int color_left = -1, nail_left = -1, color_right = -1, nail_right = -1;
      for (int x = 0; x < color.width; ++x) {
        if (alpha(color, x, cy) == 255) {
          if (color_left < 0) color_left = x;
          color_right = x;
        }
        if (alpha(nail, x, cy) > 128) {
          if (nail_left < 0) nail_left = x;
          nail_right = x;
        }
      }
      EXPECT_LT(nail_left + 3, color_left) << name << ": no bare rim on the left";
      EXPECT_GT(nail_right - 3, color_right) << name << ": no bare rim on the right";

      int lit = 0;
      for (int y = 0; y < glare.height; ++y)
        for (int x = 0; x < glare.width; ++x)
          if (alpha(glare, x, y) > 8) {
            ++lit;
            ASSERT_GT(alpha(color, x, y), 0) << "glare outside the lacquer at " << x << "," << y
                                             << " of " << name;
          }
      EXPECT_GT(lit, 0) << nail_path(f, "Glare", s) << " has no shine";
    }
}

// The drawing canvas tints stencils and stamps, so they must be white wherever they show.
TEST_F(Art, StencilsAndStampsAreWhiteOnClear) {
  std::vector<std::string> names;
  for (int n = 0; n < 44; ++n) names.push_back("Sprite/Ornament/Ornament_" + std::to_string(n));
  for (int n = 0; n < 7; ++n) names.push_back("Sprite/Abstract/Abstract_" + std::to_string(n));
  for (const std::string& name : names) {
    const eng::Image& im = get(name);
    int solid = 0, clear = 0;
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) {
        const uint8_t* p = im.at(x, y);
        if (p[3] == 0) {
          ++clear;
          continue;
        }
        if (p[3] == 255) ++solid;
        ASSERT_TRUE(p[0] >= 250 && p[1] >= 250 && p[2] >= 250)
            << name << " is not white at " << x << "," << y;
      }
    EXPECT_GT(solid, im.width * im.height / 20) << name << " is nearly empty";
    EXPECT_GT(clear, im.width * im.height / 10) << name << " has no clear ground";
  }
}

// The clear stencil and the clear sticker reset the canvas layers: empty, and sized like the
// images they replace.
TEST_F(Art, ClearImagesAreEmptyAndSizedLikeTheirFamily) {
  struct Case {
    const char* clear;
    const char* prefix;
    int count;
  };
  for (const Case& c : {Case{"Sprite/Ornament/OrnamentClear", "Sprite/Ornament/Ornament_", 44},
                        Case{"Sprite/Decor/DecorClear", "Sprite/Decor/Decor_", 28}}) {
    const eng::Image& clear = get(c.clear);
    ASSERT_FALSE(clear.empty()) << c.clear;
    for (size_t i = 3; i < clear.rgba.size(); i += 4) ASSERT_EQ(clear.rgba[i], 0) << c.clear;
    for (int n = 0; n < c.count; ++n) {
      const eng::Image& im = get(c.prefix + std::to_string(n));
      EXPECT_EQ(im.width, clear.width) << c.prefix << n;
      EXPECT_EQ(im.height, clear.height) << c.prefix << n;
    }
  }
}

// The numbers of the header against the pictures: sizes, and every nail centre lands on skin.
TEST_F(Art, LayoutHeaderMatchesTheHandAndTheCloseUps) {
  const eng::Image& hand = get(art::kHandSprite);
  ASSERT_EQ(hand.width, art::kHandWidthPx);
  ASSERT_EQ(hand.height, art::kHandHeightPx);
  for (int f = 0; f < art::kFingerCount; ++f) {
    const float px = art::kHandPivot.x * hand.width + art::kHandNailCentre[f].x * art::kHandPpu;
    const float py =
        (1 - art::kHandPivot.y) * hand.height - art::kHandNailCentre[f].y * art::kHandPpu;
    ASSERT_GE(px, 0);
    ASSERT_GE(py, 0);
    ASSERT_LT(px, hand.width);
    ASSERT_LT(py, hand.height);
    EXPECT_EQ(alpha(hand, static_cast<int>(px), static_cast<int>(py)), 255)
        << "nail " << f << " is off the hand";
    // the nail drawn at its scale is narrower than the hand is wide there
    const float nail_w = art::kNailWidthPx[f] / art::kNailPpu * art::kHandNailScale[f];
    EXPECT_GT(nail_w, 0.03f) << f;
    EXPECT_LT(nail_w, 0.12f) << f;

    const eng::Image& finger = get(art::kCloseUpFingerSprite[f]);
    ASSERT_EQ(finger.width, art::kCloseUpFingerWidthPx[f]);
    ASSERT_EQ(finger.height, art::kCloseUpFingerHeightPx[f]);
    const float world_y = art::kCloseUpFingerPosition.y + art::kCloseUpNailCentre[f].y;
    EXPECT_GE(world_y, 0.1f) << f;
    EXPECT_LE(world_y, 0.3f) << f;
    const int fx = finger.width / 2 + static_cast<int>(art::kCloseUpNailCentre[f].x * 640);
    const int fy = finger.height - static_cast<int>(art::kCloseUpNailCentre[f].y * 640);
    // the finger is under the whole nail (the nail image's bottom and sides are skin)
    EXPECT_EQ(alpha(finger, fx, fy), 255) << f;
    EXPECT_EQ(alpha(finger, fx, fy + art::kNailHeightPx[f] / 2 - 6), 255) << f;
    EXPECT_EQ(alpha(finger, fx - art::kNailWidthPx[f] / 2 + 6, fy), 255) << f;
    EXPECT_EQ(alpha(finger, fx + art::kNailWidthPx[f] / 2 - 6, fy), 255) << f;
  }
}

TEST_F(Art, SpriteMetaCarriesThePivotsAndScalesTheHeaderAssumes) {
  std::ifstream in(kRoot + "/sprite_meta.json");
  ASSERT_TRUE(in) << "sprite_meta.json missing";
  const nlohmann::json meta = nlohmann::json::parse(in);
  const auto& h = meta.at(art::kHandSprite);
  EXPECT_FLOAT_EQ(h.at("ppu").get<float>(), art::kHandPpu);
  EXPECT_NEAR(h.at("pivot")[0].get<float>(), art::kHandPivot.x, 1e-5);
  EXPECT_NEAR(h.at("pivot")[1].get<float>(), art::kHandPivot.y, 1e-5);
  for (const char* p : art::kCloseUpFingerSprite) {
    EXPECT_FLOAT_EQ(meta.at(p).at("ppu").get<float>(), 640.f) << p;
    EXPECT_FLOAT_EQ(meta.at(p).at("pivot")[1].get<float>(), 0.f) << p;
  }
  const auto& brush = meta.at(art::kMenuBrushSprite);
  EXPECT_NEAR(brush.at("pivot")[1].get<float>(), art::kMenuBrushPivot.y, 1e-5);
  EXPECT_EQ(meta.at(art::kMenuFrameSprite).at("border").size(), 4u);
  EXPECT_FLOAT_EQ(meta.at(art::kMenuHandSprite).at("pivot")[0].get<float>(), 1.f);
  for (int s = 0; s < 5; ++s) {
    const auto& n = meta.at(nail_path(2, "Color", s));
    EXPECT_FLOAT_EQ(n.at("ppu").get<float>(), art::kNailPpu);
    EXPECT_FLOAT_EQ(n.at("pivot")[0].get<float>(), 0.5f);
    EXPECT_FALSE(n.contains("border"));
  }
}

// Sticker, gem, star, button, marker, background and menu art is drawn and shaded: a fair share
// of it shows, in many colours. A flat or empty stand-in fails here.
TEST_F(Art, PicturesAreShadedArtNotFlatStandIns) {
  std::vector<std::string> names{"Sprite/NailStar"};
  for (int n = 0; n < 28; ++n) names.push_back("Sprite/Decor/Decor_" + std::to_string(n));
  for (const std::string& p : layout_paths())
    if (p != art::kFadeOverlaySprite) names.push_back(p);
  for (const std::string& name : names) {
    const eng::Image& im = get(name);
    if (im.empty()) continue;
    int shown = 0;
    std::map<uint32_t, int> colours;
    for (int y = 0; y < im.height; ++y)
      for (int x = 0; x < im.width; ++x) {
        const uint8_t* p = im.at(x, y);
        if (p[3] < 128) continue;
        ++shown;
        // 5 bits a channel: gradients count, the noise of antialiasing does not
        ++colours[(uint32_t{p[0]} >> 3) << 10 | (uint32_t{p[1]} >> 3) << 5 | (uint32_t{p[2]} >> 3)];
      }
    EXPECT_GT(shown, im.width * im.height / 20) << name << " is nearly empty";
    EXPECT_GE(colours.size(), 12u) << name << " is drawn in " << colours.size() << " colours";
  }
}

// A background's wing is opaque everywhere (where it had a hole the clear colour would show) and
// joins its background unmirrored at both edges: at each seam, row by row, the step in colour from
// the background's edge column to the wing's is no sharper than a step the two pictures take
// between neighbouring columns near that seam themselves (a wallpaper stripe may begin at the
// seam; a gradient, hill or wave that does not meet itself shows a step of its own). The
// background is compared at the wing's resolution (half its own).
TEST_F(Art, BackgroundWingsAreOpaqueAndJoinTheirBackgroundAtBothEdges) {
  for (int i = 0; i < art::kBackgroundCount; ++i) {
    const eng::Image& bg = get(art::kBackgroundSprite[i]);
    const eng::Image& wing = get(art::kBackgroundWingSprite[i]);
    if (bg.empty() || wing.empty()) continue;
    SCOPED_TRACE(art::kBackgroundWingSprite[i]);
    ASSERT_EQ(bg.height, 2 * wing.height);
    int holes = 0;
    for (int y = 0; y < wing.height; ++y)
      for (int x = 0; x < wing.width; ++x) holes += alpha(wing, x, y) < 255;
    EXPECT_EQ(holes, 0);
    // Channel c of the background at the wing's resolution: the mean of a 2 x 2 block.
    auto half = [&](int x, int y, int c) {
      return (bg.at(2 * x, 2 * y)[c] + bg.at(2 * x + 1, 2 * y)[c] + bg.at(2 * x, 2 * y + 1)[c] +
              bg.at(2 * x + 1, 2 * y + 1)[c]) / 4.0;
    };
    auto wing_at = [&](int x, int y, int c) { return static_cast<double>(wing.at(x, y)[c]); };
    const int bg_w = bg.width / 2, near = 25;  // columns near a seam: 60 drawing units
    for (const bool wing_left_of_bg : {false, true}) {
      int sharp = 0;
      double worst = 0;
      for (int y = 0; y < wing.height; ++y) {
        const int wx = wing_left_of_bg ? wing.width - 1 : 0, bx = wing_left_of_bg ? 0 : bg_w - 1;
        double seam = 0, own = 0;
        for (int c = 0; c < 3; ++c) {
          seam = std::max(seam, std::abs(wing_at(wx, y, c) - half(bx, y, c)));
          // over two columns: an edge that falls inside a pixel steps over two
          for (int k = 0; k + 2 < near; ++k) {
            const int w0 = wing_left_of_bg ? wing.width - 1 - k : k, w1 = wing_left_of_bg ? w0 - 2 : w0 + 2;
            const int b0 = wing_left_of_bg ? k : bg_w - 1 - k, b1 = wing_left_of_bg ? b0 + 2 : b0 - 2;
            own = std::max({own, std::abs(wing_at(w0, y, c) - wing_at(w1, y, c)), std::abs(half(b0, y, c) - half(b1, y, c))});
          }
        }
        worst = std::max(worst, seam - own);
        sharp += seam > own + 4;
      }
      EXPECT_LE(sharp, wing.height / 50) << (wing_left_of_bg ? "the wing's right edge to the background's left"
                                                            : "the background's right edge to the wing's left")
                                        << ": " << sharp << " rows with a seam, up to " << worst << " sharper";
      std::cout << "[ seam     ] " << art::kBackgroundWingSprite[i] << (wing_left_of_bg ? " right" : " left")
                << " edge: " << sharp << " rows with a seam, worst " << worst << "\n";
    }
  }
}

// Buttons are pressed by small fingers: the visible button is at least about 90 reference pixels
// across in both directions (ppu 640 draws one texture pixel per reference pixel).
TEST_F(Art, ButtonsAreTouchTargetsOfAtLeast90ReferencePixels) {
  std::ifstream in(kRoot + "/sprite_meta.json");
  ASSERT_TRUE(in) << "sprite_meta.json missing";
  const nlohmann::json meta = nlohmann::json::parse(in);
  std::vector<const char*> names{art::kPlayButton,    art::kGalleryButton,   art::kSoundOnButton,
                                 art::kSoundOffButton, art::kExitButton,      art::kRatingButton,
                                 art::kMoreGamesButton, art::kNextButton,     art::kBackButton,
                                 art::kHomeButton,     art::kPhotoButton};
  for (const char* p : gallery_buttons()) names.push_back(p);
  for (const char* name : names) {
    const eng::Image& im = get(name);
    if (im.empty()) continue;
    const float ref_per_px = 640.f / meta.at(name).at("ppu").get<float>();
    int left = im.width, right = -1, top = im.height, bottom = -1;
    for (int x = 0; x < im.width; ++x)
      if (alpha(im, x, im.height / 2) > 128) left = std::min(left, x), right = std::max(right, x);
    for (int y = 0; y < im.height; ++y)
      if (alpha(im, im.width / 2, y) > 128) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GE((right - left + 1) * ref_per_px, 90.f) << name << " is too narrow to press";
    EXPECT_GE((bottom - top + 1) * ref_per_px, 90.f) << name << " is too low to press";
  }
}

// Width and height straight from the IHDR chunk, so the budget counts files the game may load
// without decoding them all.
bool png_size(const fs::path& p, uint64_t& w, uint64_t& h) {
  std::ifstream in(p, std::ios::binary);
  unsigned char b[24];
  if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
  if (b[1] != 'P' || b[2] != 'N' || b[3] != 'G' || b[12] != 'I' || b[13] != 'H') return false;
  w = (uint64_t{b[16]} << 24) | (uint64_t{b[17]} << 16) | (uint64_t{b[18]} << 8) | b[19];
  h = (uint64_t{b[20]} << 24) | (uint64_t{b[21]} << 16) | (uint64_t{b[22]} << 8) | b[23];
  return true;
}

TEST(ArtBudget, EverySpriteDecodedFitsIn66MB) {
  uint64_t total = 0;
  int files = 0;
  uint64_t wings = 0;
  std::set<std::string> wing_files;
  for (const char* p : art::kBackgroundWingSprite) wing_files.insert(fs::path(kRoot + "/" + p + ".png").lexically_normal().string());
  for (const auto& e : fs::recursive_directory_iterator(kRoot + "/Sprite")) {
    if (e.path().extension() != ".png") continue;
    uint64_t w = 0, h = 0;
    ASSERT_TRUE(png_size(e.path(), w, h)) << e.path();
    (wing_files.count(e.path().lexically_normal().string()) ? wings : total) += w * h * 4;
    ++files;
  }
  EXPECT_GT(files, 150);
  // 64 MB for the workshop, menu and nail art, and room for the photo frame (600 x 600).
  EXPECT_LE(total, uint64_t{66} * 1000 * 1000) << "decoded size " << total << " bytes";
  // The background wings apart: only screens wider than 9:16 draw them, one per background shown.
  // Stored at half the background's resolution, each decodes to about half its background.
  EXPECT_EQ(wings > 0, true) << "no background wings found";
  EXPECT_LE(wings, uint64_t{4} * 1000 * 1000) << "background wings decode to " << wings << " bytes";
  std::cout << "[ budget   ] " << files << " images, " << total << " bytes decoded, and " << wings
            << " for the background wings\n";
}

}  // namespace
