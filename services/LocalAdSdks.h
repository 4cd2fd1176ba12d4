// The desktop advertising adapters: local and offline, nothing ever leaves the machine.
//
// By default (the kid-safe desktop build) nothing is ever ready: the SDKs initialise, every load
// fails with "no advertising in this desktop build" and the consent SDK offers no form; the log
// says so once. With the build setting NAIL_TEST_ADS (or `visible` set at run time) they show
// marked test advertising: a full-screen test interstitial ("ad-interstitial") closable after a
// few seconds through its close button, a test banner at the top of the screen ("ad-banner") kept
// clear of the corner buttons, and a plain consent dialog ("ad-consent"). Every answer, its
// timing and its success can be set (LocalAds::config) so tests drive each path. Their pictures
// live under "Ads/", outside the art the scene preloads, so a build without them pays nothing.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "services/AdSdks.h"

struct LocalAdsConfig {
  struct Load {
    bool succeed = false;
    double seconds = 1.0;  // until the answer, on the application clock
  };
  bool visible = false;          // test advertising on screen
  bool initThrows = false;       // the mediation SDK's Init throws
  double initSeconds = 0.5;      // until each SDK reports its initialisation
  Load interstitial;             // every interstitial load
  Load banner;                   // banner loads, unless the unit has its own entry
  std::map<std::string, Load> bannerByUnit;
  double closableAfterSeconds = 3;  // the test interstitial's close button appears then
  std::optional<ImpressionData> impression;  // reported when an interstitial is shown
  // Consent.
  std::optional<std::string> consentUpdateError, formLoadError, formShowError;
  bool consentFormAvailable = false;
  ConsentStatus consentStatus = ConsentStatus::NotRequired;
  double consentSeconds = 0.2;  // until each consent answer

  // The build's defaults: settings::kTestAds decides between none and test advertising.
  static LocalAdsConfig Defaults(bool visible);
};

class LocalAds {
 public:
  static LocalAdsConfig& config();
  // Back to the build's defaults (or `visible` test advertising): answers not yet delivered are
  // dropped, what is on screen removed, counters and subscriptions cleared.
  static void Reset(std::optional<bool> visible = std::nullopt);

  // What the game asked of the adapters.
  struct Counts {
    int mediationInits = 0, mobileAdsInits = 0, interstitialLoads = 0, interstitialShows = 0;
    int bannersCreated = 0, consentUpdates = 0, formLoads = 0, formShows = 0;
  };
  static const Counts& counts();
  // A test interstitial or consent dialog is on screen.
  static bool InterstitialShowing();
  static bool ConsentShowing();
  // What the close button and the dialog's buttons do.
  static void CloseInterstitial();
  static void AnswerConsent();
  // Unit ids of the banners on screen now.
  static std::vector<std::string> BannersShown();
  // The consent request last asked for.
  static const ConsentRequest& LastConsentRequest();
};
