// The advertising facade: the one place the game asks for advertisements. The game only asks for
// interstitials, at its request points; the facade shows at most one per opening of a 60-second
// window that re-opens on a fixed clock (it does not restart when an advertisement is shown).
// The window and the SDK flags are process-wide and survive scene reloads. Banners appear on
// their own as they load (MediationAdsProvider.h).
#pragma once
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "services/IAdsProvider.h"

class AdsPlugin : public eng::Component {
 public:
  static constexpr int TIMER_INTER = 60;  // seconds between interstitial opportunities
  static inline float currentTimerInter = 0;
  static inline bool showInter = true;
  static inline eng::Ref<AdsPlugin> Instance;

  std::unique_ptr<IAdsProvider> adsProvider;  // none if creating it failed
  std::string providerName = "Mediation";     // the provider start() asks the factory for

  // Registers; a second facade destroys its own object and does nothing more.
  void awake() override;
  // Creates the provider (a failure leaves it none, logged) and starts Init.
  void start() override;
  // Advances the window by the frame time; runs the SDK callbacks that are due.
  void update() override;
  // Waits for the end of the frame, then initialises the provider.
  eng::Task Init();

  bool Initialized();
  // Shows an interstitial if the provider is initialised and the window is open.
  void ShowInterstitialAd();
  void ShowBannerAd();
  void HideBannerAd();
  eng::Vec2 getBannerSize();  // pixels; zero when not initialised
  void Disable();

  // Interstitial requests the live facades heard since the process started (diagnostics, tests).
  static int InterstitialRequests() { return requests_; }
  // Forgets the window, the counters and the provider's process-wide state (tests).
  static void ResetForTests();

 private:
  bool live() const { return Instance.get() == this; }
  static inline int requests_ = 0;
};
