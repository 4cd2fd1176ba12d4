// The gallery controller: levels, pages, the page refresh and the zoom's close, delete and share.
#include "gallery/C_MG_Gallery.h"

#include "engine/platform/screen.h"
#include "engine/platform/services.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "gallery/ScreenshotManager.h"
#include "shell/C_GameMananger.h"
#include "shell/C_Variable.h"

using eng::Task;

namespace {

// A Link holds an interface, so the object is reached through the component behind it; a link
// without one is skipped. The whole object is switched, not just the component.
template <class I>
void set_object_active(const Link<I>& l, bool active) {
  if (eng::Component* c = l.component()) c->game_object().set_active(active);
}

}  // namespace

// The first instance to run this stays in mc_this; a later one does not replace it. The three zoom
// buttons stay switched off until a photo is zoomed, and the gallery itself starts hidden.
void C_MG_Gallery::f_Init() {
  if (!mc_this) mc_this = this;
  place_anchors();
  set_object_active(c_ButtonClose, false);
  set_object_active(c_ButtonDelete, false);
  set_object_active(c_ButtonShare, false);
  f_Deactivate();
}

void C_MG_Gallery::on_screen_resize() { place_anchors(); }

// Turns screen pixels into world positions, so it has to run again whenever the screen size
// changes. Each anchor keeps its own z; without a main camera nothing moves. On a 1000 by 2000
// screen the down anchor goes to pixel (500, 400) and the centre one to (500, 1000).
void C_MG_Gallery::place_anchors() {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  const float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
  if (eng::Transform* a = mt_leftAnchor.get()) {
    const float x = cam->screen_to_world({0, 0, 0}).x, y = cam->screen_to_world({0, h, 0}).y;
    a->set_position({x, y, a->position().z});
  }
  const auto pin = [&](eng::Transform* a, float sx, float sy) {
    if (!a) return;
    const eng::Vec3 p = cam->screen_to_world({sx, sy, 0});
    a->set_position({p.x, p.y, a->position().z});
  };
  pin(mt_downAnchor.get(), 0.5f * w, 0.2f * h);
  pin(mt_centerAnchor.get(), 0.5f * w, 0.5f * h);
}

// The order matters: the level decides what GetTotalPages() counts, and UpdateGallery() reads both
// the page and the total. The first page is filled at once here, without the delays of
// UpdatePicturesAnim().
void C_MG_Gallery::f_Activate() {
  if (eng::GameObject* bg = mg_bg.get()) bg->set_active(true);
  galleryState = GalleryState::Tags;
  totalPages = GetTotalPages();
  currentPage = 1;
  UpdateGallery();
  start_task("IEActivButton", IEActivButton());
}

void C_MG_Gallery::f_Deactivate() {
  if (eng::GameObject* bg = mg_bg.get()) bg->set_active(false);
}

// m_activButton stays false until the preloader task has finished, and the home button comes in
// only after that. With no game manager there is nothing to wait for and the task runs straight
// through.
Task C_MG_Gallery::IEActivButton() {
  game_state().m_activButton = false;
  for (const auto& f : photosFrames)
    if (C_PhotoFrame* frame = f.get()) frame->f_ActivButton();
  if (c_ButtonPrevPage) c_ButtonPrevPage->f_ActivButton();
  if (c_ButtonNextPage) c_ButtonNextPage->f_ActivButton();
  if (C_GameMananger* gm = gameManager.get())
    co_await eng::wait_task(gm->start_task("IEHidePreloaderWithOutActivateGame", gm->IEHidePreloaderWithOutActivateGame()));
  if (c_buttonHome) c_buttonHome->f_ActivButton();
  game_state().m_activButton = true;
}

// The Screenshots count depends on sortingTag, so the tag has to be set before that level is
// opened. Without a character the Tags level counts as empty.
int32_t C_MG_Gallery::item_count() const {
  switch (galleryState) {
    case GalleryState::Tags:
      return character ? character->VariantCount() : 0;
    case GalleryState::Screenshots:
      return ScreenshotManager::Instance().GetScreenshotCount(sortingTag);
  }
  return 0;
}

// Rounds up: 13 items on 6 frames make 3 pages, the last one holding a single item.
int32_t C_MG_Gallery::GetTotalPages() const {
  if (galleryState != GalleryState::Tags && galleryState != GalleryState::Screenshots) return 1;
  return gallery::total_pages(item_count(), frame_count());
}

void C_MG_Gallery::UpdateGallery() {
  // The page shown before lets its pictures go before the next ones are read, so two pages of
  // full-size photos are never held at once. A frame that shows a photo again keeps its texture:
  // the next photo is decoded over the last one, in the same memory and GPU copy (a fresh 4.6 MB
  // buffer each time is a fresh mapping to fault in and zero). A frame without a photo on this
  // page, and every frame of the Tags level (which shows the variants' own icons), holds none.
  for (const auto& f : photosFrames)
    if (eng::SpriteRenderer* photo = f ? f->Photo() : nullptr) photo->sprite = nullptr;
  // Slot i belongs to frame i, so both arrays must have the same length before the loop below
  // indexes them.
  photoTextures_.resize(photosFrames.size());
  if (galleryState != GalleryState::Screenshots)
    for (eng::TexturePtr& t : photoTextures_) t = nullptr;
  const int32_t count = item_count();
  // Besides clearing the page, this early return covers a missing character: its count is 0, so
  // the loop below can use `character` without a check.
  if (count == 0) {
    for (const auto& f : photosFrames)
      if (C_PhotoFrame* frame = f.get()) frame->game_object().set_active(false);
    for (eng::TexturePtr& t : photoTextures_) t = nullptr;
    if (c_ButtonPrevPage) c_ButtonPrevPage->Interactable(false);
    if (c_ButtonNextPage) c_ButtonNextPage->Interactable(false);
    return;
  }
  for (int32_t i = 0; i < frame_count(); ++i) {
    C_PhotoFrame* frame = photosFrames[static_cast<size_t>(i)].get();
    eng::TexturePtr& own = photoTextures_[static_cast<size_t>(i)];
    if (!frame) continue;
    const int32_t index = gallery::item_index(i, frame_count(), currentPage);
    // The last page may have fewer items than frames; the frames left over are hidden and give up
    // their textures.
    if (index >= count) {
      frame->game_object().set_active(false);
      own = nullptr;
      continue;
    }
    frame->game_object().set_active(true);
    if (galleryState != GalleryState::Screenshots) {
      ChangePhoto(*frame, character->VariantGalleryIcon(index));
      continue;
    }
    if (!own) own = eng::Texture::create(1, 1, "gallery photo " + std::to_string(i + 1));
    // On failure the slot is emptied, so ChangePhoto() clears the frame and the next refresh
    // starts from a new texture.
    if (!ScreenshotManager::Instance().LoadScreenshotInto(index, sortingTag, *own)) own = nullptr;
    ChangePhoto(*frame, own);
  }
  // totalPages is not recounted here; whoever changes the level or the number of photos updates it
  // before the refresh.
  const gallery::PageButtons buttons = gallery::page_buttons(totalPages, currentPage);
  if (c_ButtonPrevPage) c_ButtonPrevPage->Interactable(buttons.prev);
  if (c_ButtonNextPage) c_ButtonNextPage->Interactable(buttons.next);
}

// Fits the picture to the frame's texture. Both sprites use the same pixels per unit, so the ratio
// of pixel sizes is the scale needed: a 1000x2000 photo in a 400x600 frame gets 0.4 by 0.3. Each
// axis is scaled by itself, so the aspect may change. Without a frame sprite the scale is left as
// it was.
void C_MG_Gallery::ChangePhoto(C_PhotoFrame& frame, const eng::TexturePtr& texture) {
  eng::SpriteRenderer* photo = frame.Photo();
  if (!photo) return;
  // A listed photo whose file is gone or does not decode leaves the frame empty.
  if (!texture) {
    photo->sprite = nullptr;
    return;
  }
  const eng::SpriteRenderer* border = frame.FrameSR();
  const eng::SpritePtr frame_sprite = border ? border->sprite : nullptr;
  const float ppu = frame_sprite ? frame_sprite->ppu : 100.f;
  const int w = texture->width(), h = texture->height();
  photo->sprite = eng::Sprite::create(texture, {0, 0, w, h}, {0.5f, 0.5f}, ppu);
  if (frame_sprite && frame_sprite->texture && w > 0 && h > 0)
    photo->transform().local_scale = {static_cast<float>(frame_sprite->texture->width()) / static_cast<float>(w),
                                      static_cast<float>(frame_sprite->texture->height()) / static_cast<float>(h), 1};
}

// The page number changes at once, while the pictures follow halfway through the refresh. Presses
// during a running refresh are ignored.
void C_MG_Gallery::NextPage() {
  if (blockSwitchPage) return;
  ++currentPage;
  restart_page_refresh();
}

void C_MG_Gallery::PrevPage() {
  if (blockSwitchPage) return;
  --currentPage;
  restart_page_refresh();
}

// Level changes and deletes come here without looking at blockSwitchPage, so a refresh may be cut
// short. The stopped run leaves its flags set; the new one sets them again and clears them at its
// end.
void C_MG_Gallery::restart_page_refresh() {
  stop_task("UpdatePicturesAnim");
  start_task("UpdatePicturesAnim", UpdatePicturesAnim());
}

// The pictures are swapped between two waits, after the frames were told to go and before they are
// told to return. With a delay of 0.5 s, paging is blocked for about one second.
Task C_MG_Gallery::UpdatePicturesAnim() {
  blockSwitchPage = true;
  game_state().m_activButton = false;
  for (const auto& f : photosFrames)
    if (C_PhotoFrame* frame = f.get(); frame && frame->game_object().active_self()) frame->f_DiactivButton();
  co_await eng::wait_seconds(switchPageAnimDelay);
  UpdateGallery();
  // The active frames are looked up afresh, since UpdateGallery() may have shown or hidden some.
  for (const auto& f : photosFrames)
    if (C_PhotoFrame* frame = f.get(); frame && frame->game_object().active_self()) frame->f_ActivButton();
  co_await eng::wait_seconds(switchPageAnimDelay);
  game_state().m_activButton = true;
  blockSwitchPage = false;
}

// Gives -1 for a null frame or one that is not in the list.
int32_t C_MG_Gallery::position_of(const C_PhotoFrame* frame) const {
  for (int32_t i = 0; frame && i < frame_count(); ++i)
    if (photosFrames[static_cast<size_t>(i)].get() == frame) return i;
  return -1;
}

// A press means a different thing on each level: on Screenshots it zooms the photo, on Tags it
// opens that variant's photos. selectedPhotoFrame stays set until the zoom-out calls back, so a
// second photo cannot be zoomed meanwhile.
void C_MG_Gallery::OnPhotoFrameSelected(C_PhotoFrame& frame) {
  const int32_t position = position_of(&frame);
  if (position < 0) return;
  if (galleryState == GalleryState::Screenshots) {
    if (selectedPhotoFrame) return;
    selectedPhotoFrame = &frame;
    start_task("IEZoomInAnim", frame.IEZoomInAnim());
    HidePrevNextButtons();
    ShowScreenshotOperationsButtons();
    return;
  }
  if (galleryState != GalleryState::Tags || !character) return;
  // The index must be worked out before open_level(), which sets currentPage back to 1, and the
  // tag stored before it, because it counts that tag's photos.
  const int32_t index = gallery::item_index(position, frame_count(), currentPage);
  sortingTag = character->VariantSortingTag(index);
  if (c_buttonHome) c_buttonHome->f_DiactivButton();
  if (c_buttonBack) c_buttonBack->f_ActivButton();
  open_level(GalleryState::Screenshots);
}

void C_MG_Gallery::HidePrevNextButtons() {
  if (c_ButtonPrevPage) c_ButtonPrevPage->f_DiactivButton();
  if (c_ButtonNextPage) c_ButtonNextPage->f_DiactivButton();
  if (c_buttonBack) c_buttonBack->f_DiactivButton();
}

void C_MG_Gallery::ShowScreenshotOperationsButtons() {
  for (const Link<ZoomButtonPort>* b : {&c_ButtonClose, &c_ButtonDelete, &c_ButtonShare}) {
    set_object_active(*b, true);
    if (*b) (*b)->f_ActivButton();
  }
}

// Each object is switched off only in its button's callback. The callback holds a Ref, so a button
// destroyed in the meantime is simply skipped.
void C_MG_Gallery::zoom_buttons_away() {
  for (const Link<ZoomButtonPort>* b : {&c_ButtonClose, &c_ButtonDelete, &c_ButtonShare}) {
    if (ZoomButtonPort* button = b->get()) {
      eng::Ref<eng::Component> own = b->component();
      button->f_DiactivButton([own] {
        if (eng::Component* c = own.get()) c->game_object().set_active(false);
      });
    }
  }
}

void C_MG_Gallery::paging_buttons_in() {
  if (c_ButtonPrevPage) c_ButtonPrevPage->f_ActivButton();
  if (c_ButtonNextPage) c_ButtonNextPage->f_ActivButton();
  if (c_buttonBack) c_buttonBack->f_ActivButton();
}

// Follows currentPage, so it names the zoomed photo only while the page stays the same; -1 means
// no frame is selected.
int32_t C_MG_Gallery::selected_index() const {
  const int32_t position = position_of(selectedPhotoFrame.get());
  return position < 0 ? -1 : gallery::item_index(position, frame_count(), currentPage);
}

// zoomClosing_ blocks a second close, a delete or a share until the callback runs. The paging
// buttons return right away here, whereas a delete brings them back only after the zoom-out.
void C_MG_Gallery::CloseZoomedScreenshot() {
  C_PhotoFrame* frame = selectedPhotoFrame.get();
  if (!frame || zoomClosing_) return;
  zoomClosing_ = true;
  zoom_buttons_away();
  paging_buttons_in();
  start_task("IEZoomOutAnim", frame->IEZoomOutAnim([this] {
    selectedPhotoFrame = nullptr;
    zoomClosing_ = false;
  }));
}

// The file is deleted before the zoom-out starts, but the frames are refilled only after it.
void C_MG_Gallery::DeleteScreenshot() {
  C_PhotoFrame* frame = selectedPhotoFrame.get();
  const int32_t index = selected_index();
  if (!frame || zoomClosing_ || index < 0) return;
  zoomClosing_ = true;
  ScreenshotManager::Instance().DeleteScreenshotFile(index, sortingTag);
  zoom_buttons_away();
  start_task("IEZoomOutAnim", frame->IEZoomOutAnim([this] {
    selectedPhotoFrame = nullptr;
    zoomClosing_ = false;
    totalPages = GetTotalPages();
    // Deleting the only photo on the last page removes that page: with 6 frames, going from 7
    // photos to 6 on page 2 moves back to page 1.
    if (totalPages < currentPage) currentPage = totalPages;
    restart_page_refresh();
    paging_buttons_in();
  }));
}

// Does nothing outside Android, without a share service, while the zoom closes, or when the photo
// has no path.
void C_MG_Gallery::ShareScreenshot() {
  const int32_t index = selected_index();
  if (zoomClosing_ || index < 0) return;
  const std::optional<std::string> path = ScreenshotManager::Instance().GetScreenshotPath(index, sortingTag);
  if (!path || !platform::is_android() || !share) return;
  share->ShareImage(*path, shareMessage);
}

void C_MG_Gallery::f_Back() {
  if (c_buttonHome) c_buttonHome->f_ActivButton();
  if (c_buttonBack) c_buttonBack->f_DiactivButton();
  open_level(GalleryState::Tags);
}

// The level is set before the pages are counted, since the count depends on it. Each level opens
// at page 1.
void C_MG_Gallery::open_level(GalleryState state) {
  galleryState = state;
  totalPages = GetTotalPages();
  currentPage = 1;
  restart_page_refresh();
}

// Only tells the frames and buttons to go; switching off the background is left to f_Deactivate().
void C_MG_Gallery::f_Hide() {
  for (const auto& f : photosFrames)
    if (C_PhotoFrame* frame = f.get()) frame->f_DiactivButton();
  if (c_ButtonPrevPage) c_ButtonPrevPage->f_DiactivButton();
  if (c_ButtonNextPage) c_ButtonNextPage->f_DiactivButton();
  if (c_buttonHome) c_buttonHome->f_DiactivButton();
}
