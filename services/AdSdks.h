// What the game asks of the outside advertising SDKs: the ad-mediation SDK (interstitials), the
// mobile-ads SDK (banners) and the consent-form SDK. An Android build fills these with the real
// SDKs; the desktop build uses the local adapters (LocalAdSdks.h), which never leave the machine.
// Every callback is delivered on the main thread by dispatch_ad_callbacks().
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// ---- ad mediation: interstitials ----

struct ImpressionData {
  std::string adNetwork, instanceName, adUnit;
  double revenue = 0;
};

struct InterstitialHandlers {
  std::function<void(int code, const std::string& description)> loadFailed;
  std::function<void()> ready, opened, clicked, closed;
};

class IMediationSdk {
 public:
  virtual ~IMediationSdk() = default;
  // Initialises the SDK for interstitials with the app key; `completed` is its initialisation-
  // completed event. May throw.
  virtual void Init(const std::string& appKey, std::function<void()> completed) = 0;
  virtual void SubscribeInterstitial(InterstitialHandlers handlers) = 0;
  // `data` may be none (an impression without data).
  virtual void SubscribeImpressionSuccess(std::function<void(const ImpressionData* data)> handler) = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void LoadInterstitial() = 0;
  virtual void ShowInterstitial() = 0;
};

// ---- mobile ads: banners ----

struct AdSize {
  int width = 0, height = 0;  // pixels
};

struct BannerHandlers {
  std::function<void()> loaded;
  std::function<void(const std::string& error)> failed;
  std::function<void()> opened, closed;  // full-screen content opened from the banner, and closed
};

// One native banner view at the top of the screen. Destroying the object destroys the view.
class INativeBanner {
 public:
  virtual ~INativeBanner() = default;
  virtual void Subscribe(BannerHandlers handlers) = 0;
  virtual void Load() = 0;  // with an empty ad request
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual AdSize Size() = 0;
};

class IMobileAdsSdk {
 public:
  virtual ~IMobileAdsSdk() = default;
  virtual void Initialize(std::function<void()> completed) = 0;
  // The anchored adaptive size for the full width in the current orientation.
  virtual AdSize AnchoredAdaptiveSize() = 0;
  virtual std::unique_ptr<INativeBanner> CreateBanner(const std::string& adUnitId, AdSize size) = 0;
};

// ---- consent form ----

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class DebugGeography { Disabled = 0, EEA = 1, NotEEA = 2 };

struct ConsentRequest {
  bool tagForUnderAgeOfConsent = false;
  DebugGeography debugGeography = DebugGeography::Disabled;
  std::vector<std::string> testDeviceIds;
};

using ConsentError = std::optional<std::string>;  // none: success

class IConsentForm {
 public:
  virtual ~IConsentForm() = default;
  // Shows the form; `dismissed` runs when the player has closed it.
  virtual void Show(std::function<void(ConsentError)> dismissed) = 0;
};

class IConsentSdk {
 public:
  virtual ~IConsentSdk() = default;
  virtual void RequestConsentInfoUpdate(const ConsentRequest& request, std::function<void(ConsentError)> done) = 0;
  virtual bool IsConsentFormAvailable() = 0;
  virtual void LoadConsentForm(std::function<void(std::shared_ptr<IConsentForm>, ConsentError)> done) = 0;
  virtual ConsentStatus Status() = 0;
};

// The adapters in use: the desktop ones unless a test installed others (none restores them).
IMediationSdk& mediation_sdk();
IMobileAdsSdk& mobile_ads_sdk();
IConsentSdk& consent_sdk();
void set_mediation_sdk(IMediationSdk* sdk);
void set_mobile_ads_sdk(IMobileAdsSdk* sdk);
void set_consent_sdk(IConsentSdk* sdk);

// Runs the SDK callbacks that are due, on the main thread; called every frame by the advertising
// facade and the consent component.
void dispatch_ad_callbacks();
