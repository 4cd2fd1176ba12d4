// The gallery screen: first one picture per character variant (Tags), then the photos of the
// chosen variant's tag (Screenshots), page by page, with a zoom on one photo that can be closed,
// deleted or shared. The frames and buttons come from the scene; this controller tells them when
// to come and go and answers their presses.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/render/texture.h"
#include "gallery/C_PhotoFrame.h"
#include "gallery/GalleryPages.h"
#include "shell/ports.h"

class C_GameMananger;

// The previous and next page buttons: they also show whether they can be pressed.
class PageButtonPort : public ButtonPort {
 public:
  virtual bool Interactable() const = 0;
  virtual void Interactable(bool value) = 0;
};

// Close, delete and share: they leave with a call once their slide has ended.
class ZoomButtonPort : public ButtonPort {
 public:
  using ButtonPort::f_DiactivButton;
  virtual void f_DiactivButton(std::function<void()> onAnimEnd) = 0;
};

// Hands a photo file and a message to the device's share function.
class SharePort {
 public:
  virtual ~SharePort() = default;
  virtual void ShareImage(const std::string& path, const std::string& message) = 0;
};

class C_MG_Gallery : public eng::Component, public ControllerPort, public GalleryPort, public PhotoFrameOwner {
 public:
  GalleryState galleryState = GalleryState::Tags;
  std::string sortingTag;
  eng::Ref<eng::GameObject> mg_bg;
  Link<ButtonPort> c_buttonHome;
  Link<ButtonPort> c_buttonBack;
  float switchPageAnimDelay = 1.f;
  bool blockSwitchPage = false;
  Link<PageButtonPort> c_ButtonPrevPage;
  Link<PageButtonPort> c_ButtonNextPage;
  Link<ZoomButtonPort> c_ButtonClose;
  Link<ZoomButtonPort> c_ButtonDelete;
  Link<ZoomButtonPort> c_ButtonShare;
  eng::Ref<eng::Transform> mt_leftAnchor, mt_downAnchor, mt_centerAnchor;
  std::vector<eng::Ref<C_PhotoFrame>> photosFrames;
  Link<GalleryVariantsPort> character;
  int32_t currentPage = 0;
  int32_t totalPages = 0;
  eng::Ref<C_PhotoFrame> selectedPhotoFrame;
  eng::Ref<C_GameMananger> gameManager;  // its preloader fade-out ends the opening
  Link<SharePort> share;                 // none where the platform has no share function
  std::string shareMessage;              // the text shared with a photo (share_message())
  static inline eng::Ref<C_MG_Gallery> mc_this;

  InitOrder init_order() const override { return InitOrder::Gallery; }
  // Registers, places the anchors, puts the zoom buttons away and hides the gallery.
  void f_Init() override;
  // Opens on the first level, page 1, and brings the controls in.
  void f_Activate() override;
  void f_Deactivate();
  // A new screen size: the anchors move to the new corner, bottom and centre.
  void on_screen_resize() override;
  void f_Hide();
  void f_Back();
  void NextPage();
  void PrevPage();
  void OnPhotoFrameSelected(C_PhotoFrame& frame) override;
  void CloseZoomedScreenshot();
  void DeleteScreenshot();
  void ShareScreenshot();
  int32_t GetTotalPages() const;
  void UpdateGallery();
  void ChangePhoto(C_PhotoFrame& frame, const eng::TexturePtr& texture);
  eng::Task IEActivButton();
  eng::Task UpdatePicturesAnim();
  void HidePrevNextButtons();
  void ShowScreenshotOperationsButtons();
  // True from a close or delete until the zoom-out has ended: close, delete and share presses are
  // held off, so one delete removes exactly the zoomed photo.
  bool zoom_closing() const { return zoomClosing_; }

 private:
  int32_t frame_count() const { return static_cast<int32_t>(photosFrames.size()); }
  int32_t item_count() const;
  int32_t position_of(const C_PhotoFrame* frame) const;  // its place in photosFrames, or -1
  int32_t selected_index() const;                         // the zoomed photo's index in the store, or -1
  void place_anchors();
  void restart_page_refresh();
  void open_level(GalleryState state);  // page 1 of that level, through a page refresh
  void zoom_buttons_away();
  void paging_buttons_in();
  bool zoomClosing_ = false;
  // Each frame's own photo texture (by its place in photosFrames), reused from page to page;
  // none where the frame shows no photo.
  std::vector<eng::TexturePtr> photoTextures_;
};
