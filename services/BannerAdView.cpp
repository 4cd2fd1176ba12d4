// A banner view over the mobile-ads SDK's native banner.
#include "services/BannerAdView.h"

#include "engine/core/log.h"

// Drives one native banner and reports each status to the listener. Construction already loads, so
// the listener runs before the constructor returns, and the callbacks capture this, so the object
// must stay in place while its native view can call back.
BannerAdView::BannerAdView(std::string unit_id, Listener listener, int priority)
    : id(std::move(unit_id)), Priority(priority), listener_(std::move(listener)) {
  adaptiveSize = mobile_ads_sdk().AnchoredAdaptiveSize();
  Load();
}

void BannerAdView::SetStatus(BannerStatus s) {
  status_ = s;
  if (listener_) listener_(*this);
}

void BannerAdView::Load() {
  if (status_ == BannerStatus::Loading || status_ == BannerStatus::Loaded) return;
  view_.reset();
  view_ = mobile_ads_sdk().CreateBanner(id, adaptiveSize);
  SetStatus(BannerStatus::Loading);
  if (!view_) return;
  BannerHandlers h;
  h.loaded = [this] {
    // Hidden before the status is reported, because the listener may answer Loaded with Show,
    // which a later Hide would undo.
    if (view_) view_->Hide();
    eng::log("BannerAdView id: " + id + " loaded.");
    SetStatus(BannerStatus::Loaded);
  };
  h.failed = [this](const std::string& error) {
    eng::log("BannerAdView id: " + id + " failed to load: " + error);
    SetStatus(BannerStatus::FailedToLoad);
  };
  h.opened = [this] { SetStatus(BannerStatus::Opening); };
  h.closed = [this] { SetStatus(BannerStatus::Closed); };
  // Subscribed before loading so that an early result is not missed.
  view_->Subscribe(std::move(h));
  view_->Load();
}

void BannerAdView::Show() {
  if (status_ == BannerStatus::Show) return;
  eng::log("Show Banner " + id);
  if (view_) view_->Show();
  SetStatus(BannerStatus::Show);
}

void BannerAdView::Hide() {
  if (view_) view_->Hide();
  SetStatus(BannerStatus::Hide);
}

void BannerAdView::Recreate() {
  view_.reset();
  // Load returns at once for Loading or Loaded, so the status has to be cleared first.
  SetStatus(BannerStatus::None);
  Load();
}

// The status stays as it was: after Loaded, a plain Load does nothing, while Recreate still builds
// a new view.
void BannerAdView::Destroy() { view_.reset(); }

AdSize BannerAdView::Size() const { return view_ ? view_->Size() : AdSize{}; }
