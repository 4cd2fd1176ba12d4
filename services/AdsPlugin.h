// The advertising facade. Interstitials are requested at the game's request points; for now the
// desktop build shows none and only counts the requests (the mediation layer comes later).
#pragma once

class AdsPlugin {
 public:
  static AdsPlugin& Instance();
  void ShowInterstitialAd() { ++requests_; }
  int interstitial_requests() const { return requests_; }
  void reset_for_tests() { requests_ = 0; }

 private:
  int requests_ = 0;
};
