// The gallery on a small scene: six frames, probe buttons and variants, photos in the real store.
// Page arithmetic, the two levels, the page refresh, the zoom and its close and delete, and the
// picture frames' moves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/sprite.h"
#include "gallery/C_MG_Gallery.h"
#include "gallery/ScreenshotManager.h"
#include "gallery/gallery_buttons.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

// Pages are numbered from 1 and frame positions from 0. The page count rounds up, so 13 items on 6
// frames give 3 pages while 12 give exactly 2. No items, or no frames to put them on, give 0
// pages.
TEST(GalleryPages, PagesIndexesAndPageButtons) {
  struct Case {
    int32_t count, frames, pages;
  };
  for (const Case& c : {Case{13, 6, 3}, Case{6, 6, 1}, Case{7, 6, 2}, Case{1, 6, 1}, Case{0, 6, 0}, Case{12, 6, 2},
                        Case{5, 0, 0}})
    EXPECT_EQ(gallery::total_pages(c.count, c.frames), c.pages) << c.count << " on " << c.frames;

  EXPECT_EQ(gallery::item_index(0, 6, 1), 0);
  // Position 2 on page 2 of 6 frames is (2 - 1) * 6 + 2 = 8.
  EXPECT_EQ(gallery::item_index(2, 6, 2), 8);  // page 2 starts at n
  EXPECT_EQ(gallery::item_index(0, 6, 3), 12);

  struct Buttons {
    int32_t total, current;
    gallery::PageButtons want;
  };
  // The first flag means there is a page before, the second a page after: page 1 of 3 wants
  // {false, true}. With 0 pages the current page is 0 too and neither flag is set.
  for (const Buttons& b : {Buttons{1, 1, {false, false}}, Buttons{0, 0, {false, false}}, Buttons{3, 1, {false, true}},
                           Buttons{3, 2, {true, true}}, Buttons{3, 3, {true, false}}, Buttons{2, 2, {true, false}}})
    EXPECT_EQ(gallery::page_buttons(b.total, b.current), b.want) << b.total << " pages, on " << b.current;
}

// Gallery buttons that record their slides; leaving with a call ends at once.
struct Slides {
  // Kept apart from the two port interfaces so that button() can read the counters of either kind
  // of probe through one type.
  virtual ~Slides() = default;
  int ins = 0, outs = 0;
  bool interactable = false;
};
struct PageProbe : Component, PageButtonPort, Slides {
  void f_ActivButton() override { ++ins; }
  void f_DiactivButton() override { ++outs; }
  void f_RestartPos() override {}
  bool Interactable() const override { return interactable; }
  void Interactable(bool v) override { interactable = v; }
};
struct ZoomProbe : Component, ZoomButtonPort, Slides {
  void f_ActivButton() override { ++ins; }
  void f_DiactivButton() override { ++outs; }
  // The callback runs inside the call, so whatever the gallery hangs on the end of a slide out is
  // done before any frame is stepped. The test guards the call because invoking an empty
  // std::function throws.
  void f_DiactivButton(std::function<void()> onAnimEnd) override {
    ++outs;
    if (onAnimEnd) onAnimEnd();
  }
  void f_RestartPos() override {}
};

// Eight variants on six frames give a full first page and two on the second. The tags must match
// those the tests pass to add_photos, or a variant opens with no photos.
struct Variants : Component, GalleryVariantsPort {
  int32_t count = 8;
  int32_t VariantCount() const override { return count; }
  std::string VariantSortingTag(int32_t i) const override { return "girl_" + std::to_string(i); }
  // The square size differs from the 200 x 150 frame, so fitting it needs a different scale on
  // each axis. The name lets a test tell an icon from a photo.
  TexturePtr VariantGalleryIcon(int32_t) const override { return Texture::create(64, 64, "icon"); }
};

// One flat colour, so a single pixel is enough to identify the photo. The loop steps over four
// bytes per pixel and writes only red and alpha; the full alpha is what the opacity check on
// loaded photos relies on.
SpritePtr photo_sprite(uint8_t shade) {
  Image im = Image::make(40, 30);
  for (size_t i = 0; i < im.rgba.size(); i += 4) {
    im.rgba[i] = shade;
    im.rgba[i + 3] = 255;
  }
  return Sprite::from_texture(Texture::from_image(std::move(im)));
}

// Each call returns a time one second later than the last. The counter is static and is not reset
// between tests, so no two calls in a run return the same time.
std::chrono::system_clock::time_point ticking_clock() {
  static int64_t s = 0;
  return std::chrono::system_clock::time_point{} + std::chrono::seconds(++s);
}

constexpr int kFrames = 6;

void build(World& w) {
  w.create("Variable")->add<C_Variable>();
  GameObject* root = w.create("Gallery");
  auto* g = root->add<C_MG_Gallery>();
  g->mg_bg = w.create("GalleryBg", root);
  g->character = root->add<Variants>();
  g->c_buttonHome = w.create("Home", root)->add<PageProbe>();
  g->c_buttonBack = w.create("Back", root)->add<PageProbe>();
  g->c_ButtonPrevPage = w.create("Prev", root)->add<PageProbe>();
  g->c_ButtonNextPage = w.create("Next", root)->add<PageProbe>();
  g->c_ButtonClose = w.create("Close", root)->add<ZoomProbe>();
  g->c_ButtonDelete = w.create("Delete", root)->add<ZoomProbe>();
  g->c_ButtonShare = w.create("Share", root)->add<ZoomProbe>();
  for (int i = 0; i < kFrames; ++i) {
    // Frames hang under mg_bg, so a test that drives a frame without f_Activate turns mg_bg on
    // first.
    GameObject* f = w.create("Frame" + std::to_string(i), g->mg_bg.get());
    auto* frame = f->add<C_PhotoFrame>();
    frame->frameSR = f->add<SpriteRenderer>();
    frame->frameSR->sprite = Sprite::from_texture(Texture::create(200, 150, "frame"), 100);
    frame->photo = w.create("Photo", f)->add<SpriteRenderer>();
    frame->gallery = g;
    // The order of this list is the frame position: frame(i) and every position given to the
    // fixture's helpers index it.
    g->photosFrames.push_back(frame);
  }
}

class Gallery : public ::testing::Test {
 protected:
  // The scene has to be loaded before its components can be found. C_Variable is initialised ahead
  // of the gallery, and the store gets the ticking clock before any test saves a photo.
  void SetUp() override {
    log_set_echo(false);
    h.load();
    h.world.find_component<C_Variable>()->f_Init();
    store().now = &ticking_clock;
    h.world.find_component<C_MG_Gallery>()->f_Init();
  }
  C_MG_Gallery& gallery() { return *C_MG_Gallery::mc_this; }
  ScreenshotManager& store() { return ScreenshotManager::Instance(); }
  template <class I>
  Slides& button(const Link<I>& l) {
    // The link is typed by its port, which knows nothing of Slides, so this casts across from the
    // component to the probe's other base. On a component that is not a probe it throws
    // std::bad_cast.
    return dynamic_cast<Slides&>(*l.component());
  }
  C_PhotoFrame& frame(int i) { return *gallery().photosFrames[static_cast<size_t>(i)]; }
  int active_frames() {
    int n = 0;
    for (int i = 0; i < kFrames; ++i) n += frame(i).game_object().active_self();
    return n;
  }
  // Photo i gets red i * 10, so 13 photos run from 0 to 120. Past i = 25 the byte wraps and shades
  // stop rising (26 gives 260 - 256 = 4). A failed ASSERT leaves only this helper; the test itself
  // goes on.
  void add_photos(const std::string& tag, int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(store().SaveScreenshot(photo_sprite(static_cast<uint8_t>(i * 10)), tag));
  }
  // Opens the gallery, lets the entry end and picks the variant shown in frame `position`.
  void open_tag(int position) {
    // The press lands on page 1, so the position is also the variant's index and only 0 to 5 can
    // be reached. The 2.2 seconds outlast the page refresh, after which switches are unblocked
    // again.
    gallery().f_Activate();
    h.run_seconds(0.1f);
    frame(position).on_press();
    h.run_seconds(2.2f);
  }
  void flip_next() {
    gallery().NextPage();
    h.run_seconds(2.2f);
  }
  // Waits out the move to the front, so the caller starts with the photo fully zoomed.
  void zoom(int position) {
    frame(position).on_press();
    h.run_seconds(1.2f);
  }
  test::SceneHarness h{build, {.width = 540, .height = 960}};
};

}  // namespace

TEST_F(Gallery, ClosedAtStartThenTagsOnPageOne) {
  EXPECT_FALSE(gallery().mg_bg->active_self());
  EXPECT_FALSE(gallery().c_ButtonDelete.component()->game_object().active_self());
  gallery().f_Activate();
  EXPECT_TRUE(gallery().mg_bg->active_self());
  EXPECT_EQ(gallery().galleryState, GalleryState::Tags);
  EXPECT_EQ(gallery().totalPages, 2);  // 8 variants on 6 frames
  EXPECT_EQ(gallery().currentPage, 1);
  EXPECT_FALSE(button(gallery().c_ButtonPrevPage).interactable);
  EXPECT_TRUE(button(gallery().c_ButtonNextPage).interactable);
  EXPECT_EQ(active_frames(), kFrames);
  // The icon fills the frame texture's pixel size, at the frame sprite's pixels per unit.
  const SpriteRenderer& pic = *frame(0).Photo();
  EXPECT_EQ(pic.sprite->ppu, 100);
  // 200 / 64 = 3.125 across and 150 / 64 = 2.34375 up: the square icon is stretched to the frame,
  // not fitted inside it.
  EXPECT_EQ(pic.transform().local_scale, (Vec3{200.f / 64, 150.f / 64, 1}));
  EXPECT_TRUE(game_state().m_activButton);  // no preloader here: the entry ends at once
  EXPECT_EQ(button(gallery().c_ButtonNextPage).ins, 1);
}

TEST_F(Gallery, ThirteenPhotosOnSixFramesPageByPage) {
  add_photos("girl_1", 13);
  open_tag(1);
  ASSERT_EQ(gallery().galleryState, GalleryState::Screenshots);
  EXPECT_EQ(gallery().sortingTag, "girl_1");
  EXPECT_EQ(gallery().totalPages, 3);
  // Going down a level swaps the corner buttons: Back slides in once and Home slides out once.
  EXPECT_EQ(button(gallery().c_buttonBack).ins, 1);
  EXPECT_EQ(button(gallery().c_buttonHome).outs, 1);

  // Two presses in a row: the second comes while the refresh blocks switches.
  gallery().NextPage();
  // Both flags change inside NextPage, before any frame is stepped, which is how a second press in
  // the same frame is caught.
  EXPECT_TRUE(gallery().blockSwitchPage);
  EXPECT_FALSE(game_state().m_activButton);
  gallery().NextPage();
  h.run_seconds(2.2f);
  // Page 2 and not 3: the blocked press was dropped, not queued until the refresh ended.
  EXPECT_EQ(gallery().currentPage, 2);
  EXPECT_FALSE(gallery().blockSwitchPage);
  EXPECT_TRUE(game_state().m_activButton);
  EXPECT_TRUE(button(gallery().c_ButtonPrevPage).interactable);
  EXPECT_TRUE(button(gallery().c_ButtonNextPage).interactable);

  flip_next();
  EXPECT_EQ(gallery().currentPage, 3);
  // Two full pages take 12 of the 13 photos, so only position 0 has one left to show.
  EXPECT_EQ(active_frames(), 1);
  EXPECT_TRUE(frame(0).game_object().active_self());
  EXPECT_TRUE(button(gallery().c_ButtonPrevPage).interactable);
  EXPECT_FALSE(button(gallery().c_ButtonNextPage).interactable);

  // Back from a later page opens the variants on page 1.
  gallery().PrevPage();
  h.run_seconds(2.2f);
  gallery().f_Back();
  h.run_seconds(2.2f);
  // The gallery was on page 2 of 3 when it went back, so page 1 here is a reset and not a number
  // carried over. The total again counts the 8 variants.
  EXPECT_EQ(gallery().galleryState, GalleryState::Tags);
  EXPECT_EQ(gallery().currentPage, 1);
  EXPECT_EQ(gallery().totalPages, 2);
}

// Each frame decodes its next photo over its own texture, so a page turn makes no new ones; a
// frame with no photo to show holds none (not the page before's), and a photo that no longer
// decodes leaves its frame empty, never showing the photo before it.
TEST_F(Gallery, FramesKeepTheirTexturesFromPageToPageAndHoldNoneWithoutAPhoto) {
  add_photos("girl_1", 13);  // photo k is a 40 x 30 picture of red k * 10
  open_tag(1);
  auto shown = [&](int position) -> Texture* {
    const SpriteRenderer* pic = frame(position).Photo();
    return pic->sprite ? pic->sprite->texture.get() : nullptr;
  };
  auto red_of = [](const Texture& t) { return std::as_const(t).pixels().at(0, 0)[0]; };
  // Handles are kept instead of pointers because a handle can still be looked up once its texture
  // is gone; Texture::find then returns null.
  std::vector<uint32_t> handles;
  for (int i = 0; i < kFrames; ++i) {
    SCOPED_TRACE("page 1, frame " + std::to_string(i));
    Texture* t = shown(i);
    ASSERT_TRUE(t);
    EXPECT_EQ(red_of(*t), i * 10);
    EXPECT_TRUE(t->known_opaque());
    handles.push_back(t->handle());
  }

  // Index 7 is 6 + 1. Cutting the file short keeps it in the store's list, so the later photos
  // stay at their positions and only the decoding fails.
  std::filesystem::resize_file(*store().GetScreenshotPath(7, "girl_1"), 100);  // page 2, frame 1
  const size_t textures = Texture::live_count();
  flip_next();
  EXPECT_EQ(shown(1), nullptr) << "an undecodable photo shows nothing";
  EXPECT_EQ(Texture::find(handles[1]), nullptr);
  for (int i : {0, 2, 3, 4, 5}) {
    SCOPED_TRACE("page 2, frame " + std::to_string(i));
    Texture* t = shown(i);
    ASSERT_TRUE(t);
    // The same handle with a new shade shows that the pixels were replaced in place: frame 2 goes
    // from photo 2 (red 20) to photo 8 (red 80).
    EXPECT_EQ(t->handle(), handles[static_cast<size_t>(i)]);
    EXPECT_EQ(red_of(*t), (6 + i) * 10);
  }
  // Five frames reuse their texture and the one with the broken photo lets its own go, so the live
  // count drops by exactly one.
  EXPECT_EQ(Texture::live_count(), textures - 1);

  flip_next();  // photo 12 alone
  ASSERT_EQ(active_frames(), 1);
  ASSERT_TRUE(shown(0));
  EXPECT_EQ(shown(0)->handle(), handles[0]);
  EXPECT_EQ(red_of(*shown(0)), 120);
  for (int i = 1; i < kFrames; ++i) {
    EXPECT_EQ(shown(i), nullptr) << "frame " << i;
    EXPECT_EQ(Texture::find(handles[static_cast<size_t>(i)]), nullptr) << "frame " << i << " still holds a photo";
  }

  gallery().PrevPage();
  h.run_seconds(2.2f);
  // Frames 2 and 5 gave up their textures on page 3 and must get new ones here, so handles are not
  // compared. Frame 1 is left out because its photo still cannot be decoded.
  for (int i : {0, 2, 5}) {
    ASSERT_TRUE(shown(i));
    EXPECT_EQ(red_of(*shown(i)), (6 + i) * 10) << "frame " << i;
  }
  // The variants' level shows their icons; the photos' textures go.
  gallery().f_Back();
  h.run_seconds(2.2f);
  EXPECT_EQ(Texture::find(handles[0]), nullptr);
  ASSERT_TRUE(shown(0));
  EXPECT_EQ(shown(0)->name(), "icon");
}

TEST_F(Gallery, SixPhotosMakeOnePageWithNoPageButtons) {
  // A count that fills the page exactly must not add an empty second page.
  add_photos("girl_0", 6);
  open_tag(0);
  EXPECT_EQ(gallery().totalPages, 1);
  EXPECT_EQ(active_frames(), kFrames);
  EXPECT_FALSE(button(gallery().c_ButtonPrevPage).interactable);
  EXPECT_FALSE(button(gallery().c_ButtonNextPage).interactable);
}

TEST_F(Gallery, VariantOnPageTwoIsNPlusPosition) {
  gallery().f_Activate();
  h.run_seconds(0.1f);
  flip_next();
  EXPECT_EQ(active_frames(), 2);  // variants 6 and 7
  frame(1).on_press();
  // Position 1 on page 2 is variant 6 + 1 = 7. Tag and page are read straight after the press, so
  // both are set before the refresh runs.
  EXPECT_EQ(gallery().sortingTag, "girl_7");
  EXPECT_EQ(gallery().currentPage, 1);
}

TEST_F(Gallery, DeletingTheOnlyPhotoOfTheLastPageShowsThePageBefore) {
  add_photos("girl_2", 13);
  // Copied before the delete, so the later comparison shows which file went and that the rest kept
  // their order, not just that the count fell.
  const std::vector<std::string> before = store().GetScreenshotPaths("girl_2");
  open_tag(2);
  flip_next();
  flip_next();
  zoom(0);
  EXPECT_EQ(gallery().selectedPhotoFrame.get(), &frame(0));
  // The zoomed frame sits at z -1, in front of its neighbours at 0, and returns to 0 when the zoom
  // ends.
  EXPECT_EQ(frame(0).transform().local_position.z, -1);
  EXPECT_EQ(button(gallery().c_ButtonNextPage).outs, 1);
  EXPECT_TRUE(gallery().c_ButtonDelete.component()->game_object().active_self());

  // A second delete press while the zoom goes back removes nothing more.
  gallery().DeleteScreenshot();
  gallery().DeleteScreenshot();
  gallery().CloseZoomedScreenshot();
  // The file is removed at once, while the frame is still zoomed; the page numbers are checked
  // only after the frame is back.
  EXPECT_EQ(store().GetScreenshotCount("girl_2"), 12);
  std::vector<std::string> want(before.begin(), before.end() - 1);
  EXPECT_EQ(store().GetScreenshotPaths("girl_2"), want);
  EXPECT_FALSE(gallery().c_ButtonDelete.component()->game_object().active_self());

  // A frame press while the zoom goes back does nothing.
  frame(0).on_press();
  EXPECT_TRUE(gallery().zoom_closing());
  h.run_seconds(1.2f);
  EXPECT_FALSE(gallery().selectedPhotoFrame);
  EXPECT_EQ(frame(0).transform().local_position.z, 0);
  EXPECT_EQ(gallery().totalPages, 2);
  // Twelve photos fill 2 pages, so page 3 no longer exists and the current page falls back to 2.
  EXPECT_EQ(gallery().currentPage, 2);
  h.run_seconds(2.2f);
  EXPECT_EQ(active_frames(), kFrames);
  EXPECT_FALSE(button(gallery().c_ButtonNextPage).interactable);
  // One slide in on opening and one after the zoom; page turns add none.
  EXPECT_EQ(button(gallery().c_ButtonNextPage).ins, 2);
}

TEST_F(Gallery, FramePressWhileZoomedDoesNothingAndCloseKeepsThePhotos) {
  add_photos("girl_3", 3);
  open_tag(3);
  zoom(1);
  frame(2).on_press();
  EXPECT_EQ(gallery().selectedPhotoFrame.get(), &frame(1));
  EXPECT_EQ(frame(2).transform().local_position.z, 0);
  // Off the device's share function the share does nothing and the zoom stays.
  gallery().ShareScreenshot();
  EXPECT_EQ(gallery().selectedPhotoFrame.get(), &frame(1));
  EXPECT_TRUE(gallery().c_ButtonShare.component()->game_object().active_self());
  gallery().CloseZoomedScreenshot();
  h.run_seconds(1.2f);
  EXPECT_FALSE(gallery().selectedPhotoFrame);
  EXPECT_EQ(store().GetScreenshotCount("girl_3"), 3);
  // Another zoom must work after a close, which shows that the closing state and the selection
  // were both cleared.
  zoom(2);
  EXPECT_EQ(gallery().selectedPhotoFrame.get(), &frame(2));
}

TEST_F(Gallery, DeletingTheLastPhotoOfATagLeavesNoPagesAndOnlyBack) {
  add_photos("girl_4", 1);
  open_tag(4);
  zoom(0);
  gallery().DeleteScreenshot();
  // The zoom goes back first (1.2 s) and the page refresh follows it (2.2 s), so the wait is their
  // sum.
  h.run_seconds(1.2f + 2.2f);
  EXPECT_EQ(store().GetScreenshotCount("girl_4"), 0);
  EXPECT_EQ(gallery().totalPages, 0);
  // With no pages the current page is 0, not 1, and going back must still work from there.
  EXPECT_EQ(gallery().currentPage, 0);
  EXPECT_EQ(active_frames(), 0);
  EXPECT_FALSE(button(gallery().c_ButtonPrevPage).interactable);
  EXPECT_FALSE(button(gallery().c_ButtonNextPage).interactable);
  gallery().f_Back();
  h.run_seconds(2.2f);
  EXPECT_EQ(gallery().galleryState, GalleryState::Tags);
  EXPECT_EQ(active_frames(), kFrames);
}

TEST_F(Gallery, FrameShowsWithAFreshTiltAndMovesAtItsSpeed) {
  gallery().mg_bg->set_active(true);
  C_PhotoFrame& f = frame(0);
  // The curve runs from -2 at time 0 to 0 at time 1, so a shown frame rests at y 0 and a hidden
  // one at -2.
  f.ac_muve_y = Curve::ease(0, -2, 1, 0);
  std::set<float> tilts;
  for (int i = 0; i < 2; ++i) {
    f.f_ActivButton();
    const Quat q = f.transform().rotation();
    // For a turn about z alone, z is the sine of half the angle and w its cosine, so twice the
    // atan2 gives the angle: z 0.0436 and w 0.999 are about 5 degrees.
    const float degrees = 2 * std::atan2(q.z, q.w) * 180 / 3.14159265f;
    EXPECT_LE(std::abs(degrees), C_PhotoFrame::kMaxTiltDegrees + 1e-3f);
    tilts.insert(degrees);
    h.run_seconds(1.1f);
    EXPECT_NEAR(f.transform().local_position.y, 0, 1e-3);
  }
  // The set keeps distinct values only, so two entries mean the second show picked a new tilt.
  EXPECT_EQ(tilts.size(), 2u);

  struct Speed {
    float v, seconds;
  };
  for (const Speed s : {Speed{1, 1}, Speed{2, 0.5f}}) {
    f.animSpeed = s.v;
    f.f_DiactivButton();
    int frames = 0;
    // The step limit ends the loop even if the hide never finishes; the time check below then
    // fails instead of the test hanging.
    while (f.running_count("IEHideAnim") > 0 && frames < 200) {
      h.step();
      ++frames;
    }
    // Speed divides the one-second move, so speed 2 takes 0.5 s. The tolerance is two and a half
    // steps of a sixtieth of a second.
    EXPECT_NEAR(frames * test::SceneHarness::kStep, s.seconds, 2.5f / 60) << "speed " << s.v;
    EXPECT_NEAR(f.transform().local_position.y, -2, 1e-3);
    f.f_ActivButton();
    h.run_seconds(1.1f);
  }

  // A hidden frame takes no part.
  f.game_object().set_active(false);
  f.f_ActivButton();
  EXPECT_EQ(f.running_count("IEShowAnim"), 0);
}

TEST_F(Gallery, ZoomOutCallsBackOnceWithTheFrameBackInLine) {
  gallery().mg_bg->set_active(true);
  C_PhotoFrame& f = frame(0);
  f.ac_zoom_scale = Curve::ease(0, 1, 1, 2);
  gallery().start_task("IEZoomInAnim", f.IEZoomInAnim());
  h.run_seconds(1.1f);
  EXPECT_EQ(f.transform().local_position.z, -1);
  EXPECT_NEAR(f.transform().local_scale.x, 2, 1e-3);
  int calls = 0;
  // Neither the zoomed z (-1) nor the resting one (0), so a 0 below can only have been written by
  // the callback.
  float z_at_call = -5;
  gallery().start_task("IEZoomOutAnim", f.IEZoomOutAnim([&] {
    ++calls;
    z_at_call = f.transform().local_position.z;
  }));
  h.run_seconds(1.2f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(z_at_call, 0);
  EXPECT_NEAR(f.transform().local_scale.x, 1, 1e-3);
  // The callback is optional: zooming out with none must still end with the frame in line.
  gallery().start_task("IEZoomOutAnim", f.IEZoomOutAnim(nullptr));
  h.run_seconds(1.2f);
  EXPECT_EQ(f.transform().local_position.z, 0);
}

TEST_F(Gallery, PageButtonTakesPressesOnlyWhileInteractable) {
  GameObject* obj = h.world.create("RealNext");
  // A real button beside the probe. The gallery's own link still points to the probe, so this test
  // sets Interactable by hand.
  auto* next = obj->add<C_ButtonNextPage>();
  next->spriteRenderer = obj->add<SpriteRenderer>();
  next->gallery = &gallery();
  gallery().f_Activate();
  h.run_seconds(0.1f);
  next->f_ActivButton();
  h.run_seconds(1.1f);
  const int32_t page = gallery().currentPage;

  next->Interactable(false);
  EXPECT_EQ(next->spriteRenderer->color, next->nonInteractableColor);
  next->on_press();
  // A refused press starts no press animation and leaves the page alone. The accepted one below
  // does both before any frame is stepped.
  EXPECT_EQ(next->running_count("IEScale"), 0);
  EXPECT_EQ(gallery().currentPage, page);

  next->Interactable(true);
  EXPECT_EQ(next->spriteRenderer->color, next->interactableColor);
  next->on_press();
  EXPECT_EQ(next->running_count("IEScale"), 1);
  EXPECT_EQ(gallery().currentPage, page + 1);
  EXPECT_TRUE(gallery().blockSwitchPage);
}

TEST_F(Gallery, ZoomButtonSlidesOnYKeepingXAndCallsBackWhenOut) {
  GameObject* obj = h.world.create("RealClose");
  auto* close = obj->add<C_ButtonClose>();
  obj->transform.local_position = {0.3f, -0.5f, 0};
  close->f_ActivButton();
  h.run_seconds(1.1f);
  EXPECT_EQ(obj->transform.local_position, (Vec3{0.3f, 0, 0}));
  int calls = 0;
  close->f_DiactivButton([&] { ++calls; });
  // The slide lasts about a second: at 0.9 s the callback must not have run, at 1.1 s it must have
  // run once.
  h.run_seconds(0.9f);
  EXPECT_EQ(calls, 0);
  h.run_seconds(0.2f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(obj->transform.local_position, (Vec3{0.3f, -0.5f, 0}));
  // A slide in before the slide out has ended cancels the call.
  close->f_ActivButton();
  h.run_seconds(0.5f);
  close->f_DiactivButton([&] { ++calls; });
  close->f_ActivButton();
  // Longer than a whole slide, so a callback that was only delayed would have raised the count to
  // 2 by now.
  h.run_seconds(1.5f);
  EXPECT_EQ(calls, 1);
}
