// The provider behind the advertising facade (AdsPlugin.h), in its slot order.
#pragma once
#include "engine/core/math.h"

class IAdsProvider {
 public:
  virtual ~IAdsProvider() = default;
  virtual void Initialize() = 0;
  virtual void Disable() = 0;
  virtual bool Initialized() = 0;
  virtual void ShowBannerAd() = 0;
  virtual void HideBannerAd() = 0;
  virtual eng::Vec2 GetBannerAdSize() = 0;  // pixels
  virtual bool BannerAdReady() = 0;
  virtual void ShowInterstitialAd() = 0;
  virtual bool InterstitialAdReady() = 0;
};
