// One banner ad unit: its native view at the top of the screen, its status and priority. Every
// change of status is reported to the listener (the provider's status handler).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "services/AdSdks.h"
#include "services/BannerStatus.h"

class BannerAdView {
 public:
  using Listener = std::function<void(BannerAdView&)>;

  // Stores id, listener and priority, takes the adaptive size, and loads.
  BannerAdView(std::string id, Listener listener, int priority);

  const std::string id;
  const int Priority;
  BannerStatus Status() const { return status_; }
  AdSize adaptiveSize;

  // Nothing while Loading or Loaded; else a new native view, status Loading, load.
  void Load();
  void Show();
  void Hide();
  // Destroys the native view, status None, loads again.
  void Recreate();
  // Destroys the native view (Disable).
  void Destroy();
  // Status change without touching the view (the provider's retry marks a view Loading).
  void SetStatus(BannerStatus s);
  AdSize Size() const;

  bool retryPending = false;  // a retry timer of the current scene is to recreate this view

 private:
  Listener listener_;
  std::unique_ptr<INativeBanner> view_;
  BannerStatus status_ = BannerStatus::None;
};
