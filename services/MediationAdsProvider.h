// The advertising provider: interstitials through the ad-mediation SDK, banners at the top of the
// screen through the mobile-ads SDK, failed loads retried after 30 s.
//
// The SDKs are initialised once per process (InitializedCheck). What the SDKs call back into is
// process-wide too: the interstitial handlers use no provider state, and the banner views and the
// current banner live as long as the process, so a provider made after a scene reload takes over
// the banners already on screen and the subscriptions made by the first provider stay valid.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "services/BannerAdView.h"
#include "services/IAdsProvider.h"

struct InitializedCheck {
  static inline bool initMediation = false;  // the mediation SDK has finished initialising
  static inline bool initBanners = false;    // the banner views have been created
};

class MediationAdsProvider : public IAdsProvider {
 public:
  static constexpr int NONE_BANNER_PRIORITY = -1;

  // Banner views, index = priority, and the priority of the one shown (or NONE_BANNER_PRIORITY).
  static std::vector<std::unique_ptr<BannerAdView>>& bannerAdViews();
  static inline int currentBannerPriority = NONE_BANNER_PRIORITY;

  // Initialises what is not initialised yet. When the SDKs already are (a provider after a scene
  // reload), a retry that the reload cancelled is scheduled again, so loading never stops for good.
  void Initialize() override;
  void Disable() override;
  bool Initialized() override { return InitializedCheck::initMediation; }
  void ShowBannerAd() override;
  void HideBannerAd() override;
  eng::Vec2 GetBannerAdSize() override;
  bool BannerAdReady() override;
  // Shows a ready interstitial and closes the facade's window; else logs "Inter not ready".
  void ShowInterstitialAd() override;
  bool InterstitialAdReady() override;

  static void SdkInitializationCompletedEvent();
  // Asks the SDK for an interstitial unless one is ready, and logs "load_inter".
  static void LoadInterstitial();
  static void ImpressionSuccessEvent(const ImpressionData* data);
  // Creates one view per id, priority = index; throws std::invalid_argument for no ids.
  static void LoadBannerAds(const std::vector<std::string>& ids);
  static void OnBannerAdViewStatusChanged(BannerAdView& view);

  // Forgets every process-wide flag, view and retry (tests).
  static void ResetForTests();

 private:
  static void BannerCreation();
  static void BannerRecreate(BannerAdView& view);
  static void RetryInterstitial();
  static inline bool interRetryPending_ = false;
};

// The provider of that name ("Mediation"); throws std::invalid_argument for any other name.
std::unique_ptr<IAdsProvider> CreateAdsProvider(const std::string& name);
