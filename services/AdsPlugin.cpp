// The advertising facade and its interstitial window.
#include "services/AdsPlugin.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "services/AdSdks.h"
#include "services/MediationAdsProvider.h"

// Gates interstitials by a timed window and passes banner calls on once the provider is
// initialised. The live instance creates the provider in start and leaves its initialisation to
// the end of the frame, while update runs the clock and the SDK callbacks.
void AdsPlugin::awake() {
  if (Instance && !live()) {
    game_object().destroy();
    return;
  }
  Instance = this;
}

void AdsPlugin::start() {
  // A duplicate must not create a second provider if its start still runs after awake asked for
  // destruction.
  if (!live()) return;
  try {
    adsProvider = CreateAdsProvider(providerName);
  } catch (const std::exception& e) {
    eng::log(std::string("Ads: no provider: ") + e.what());
    adsProvider.reset();
  }
  start_task("Init", Init());
}

eng::Task AdsPlugin::Init() {
  co_await eng::end_of_frame();
  if (adsProvider) adsProvider->Initialize();
}

void AdsPlugin::update() {
  if (!live()) return;
  currentTimerInter += game_object().world().time().delta;
  if (currentTimerInter >= TIMER_INTER) {
    currentTimerInter = 0;
    // Openings do not add up: after 120 seconds without a request the flag is still just true,
    // which is one opening.
    showInter = true;
  }
  dispatch_ad_callbacks();
}

bool AdsPlugin::Initialized() { return adsProvider && adsProvider->Initialized(); }

void AdsPlugin::ShowInterstitialAd() {
  // Counted before the checks, so refused requests are included.
  ++requests_;
  if (Initialized() && showInter) adsProvider->ShowInterstitialAd();
}

void AdsPlugin::ShowBannerAd() {
  if (Initialized()) adsProvider->ShowBannerAd();
}
void AdsPlugin::HideBannerAd() {
  if (Initialized()) adsProvider->HideBannerAd();
}
eng::Vec2 AdsPlugin::getBannerSize() { return Initialized() ? adsProvider->GetBannerAdSize() : eng::Vec2{0, 0}; }
void AdsPlugin::Disable() {
  if (Initialized()) adsProvider->Disable();
}

void AdsPlugin::ResetForTests() {
  currentTimerInter = 0;
  showInter = true;
  requests_ = 0;
  MediationAdsProvider::ResetForTests();
}
