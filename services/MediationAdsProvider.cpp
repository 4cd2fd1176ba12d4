// The mediation provider: SDK initialisation once per process, interstitial loading and its
// retries, impressions to the analytics SDK, and the banner views with their priorities.
#include "services/MediationAdsProvider.h"

#include <stdexcept>

#include "build_settings.h"
#include "engine/core/log.h"
#include "services/AdsPlugin.h"
#include "services/AnalyticsController.h"
#include "services/RecreateTimer.h"

// One list for the process, shared by successive providers. LoadBannerAds() gives each view its
// index as Priority, and the other methods rely on that to find a view by its priority.
std::vector<std::unique_ptr<BannerAdView>>& MediationAdsProvider::bannerAdViews() {
  // Never destroyed: native views are not taken down while the process exits.
  static auto* views = new std::vector<std::unique_ptr<BannerAdView>>();
  return *views;
}

// The match is exact and case-sensitive; another name throws instead of leaving the game with a
// null provider.
std::unique_ptr<IAdsProvider> CreateAdsProvider(const std::string& name) {
  if (name == "Mediation") return std::make_unique<MediationAdsProvider>();
  throw std::invalid_argument("no advertising provider named \"" + name + "\"");
}

// Clears the state that outlives a provider object, so the next Initialize() starts both SDKs
// again as in a new process.
void MediationAdsProvider::ResetForTests() {
  InitializedCheck::initMediation = false;
  InitializedCheck::initBanners = false;
  bannerAdViews().clear();
  currentBannerPriority = NONE_BANNER_PRIORITY;
  interRetryPending_ = false;
}

// ---- initialisation ----

void MediationAdsProvider::Initialize() {
  // The flags are static, so a second provider in the same process skips SDKs that have already
  // reported and just renews the retries still pending.
  if (!InitializedCheck::initMediation) {
    try {
      // If this throws, initMediation stays false: the game continues without interstitials and
      // the next Initialize() tries again. Banners are started below in either case.
      mediation_sdk().Init(settings::kMediationAppKey, &SdkInitializationCompletedEvent);
    } catch (...) {
    }
  } else if (interRetryPending_) {
    RecreateTimer::Create(&RetryInterstitial);
  }
  if (!InitializedCheck::initBanners) {
    bannerAdViews().clear();
    currentBannerPriority = NONE_BANNER_PRIORITY;
    mobile_ads_sdk().Initialize(&BannerCreation);
  } else {
    // Views waiting for a retry get a new timer; the others are left alone.
    for (auto& v : bannerAdViews())
      if (v->retryPending) BannerRecreate(*v);
  }
}

// Subscribes before the first load, so its answer finds the handlers in place. From then on
// loading keeps itself going: a failure sets a retry timer and a closed advertisement asks for the
// next.
void MediationAdsProvider::SdkInitializationCompletedEvent() {
  eng::log("Ads: mediation SDK initialised");
  InitializedCheck::initMediation = true;
  InterstitialHandlers h;
  h.loadFailed = [](int code, const std::string& description) {
    eng::log("Inter load failed: " + std::to_string(code) + " " + description);
    // Remembered outside the timer, so Initialize() can tell that a retry is owed and create
    // another timer.
    interRetryPending_ = true;
    RecreateTimer::Create(&RetryInterstitial);
  };
  h.closed = [] {
    eng::log("Inter closed");
    LoadInterstitial();
  };
  h.ready = [] { eng::log("Inter ready"); };
  h.opened = [] { eng::log("Inter opened"); };
  h.clicked = [] { eng::log("Inter clicked"); };
  mediation_sdk().SubscribeInterstitial(std::move(h));
  mediation_sdk().SubscribeImpressionSuccess(&ImpressionSuccessEvent);
  LoadInterstitial();
}

// ---- interstitials ----

void MediationAdsProvider::RetryInterstitial() {
  interRetryPending_ = false;
  LoadInterstitial();
}

// Does nothing while an advertisement is ready. "load_inter" therefore counts requests made, not
// loads that succeeded, and is skipped when no analytics controller is live.
void MediationAdsProvider::LoadInterstitial() {
  if (mediation_sdk().IsInterstitialReady()) return;
  mediation_sdk().LoadInterstitial();
  if (AnalyticsController* a = AnalyticsController::Instance.get()) a->LogEvent("load_inter");
}

void MediationAdsProvider::ShowInterstitialAd() {
  if (mediation_sdk().IsInterstitialReady()) {
    mediation_sdk().ShowInterstitial();
    // Cleared only when a show was started; if nothing is ready the flag keeps its value.
    AdsPlugin::showInter = false;
  } else {
    eng::log("Inter not ready");
  }
}

bool MediationAdsProvider::InterstitialAdReady() { return mediation_sdk().IsInterstitialReady(); }

// The SDK may report an impression without data, and such a report is not logged. Revenue is
// passed on as received, with the currency fixed to USD.
void MediationAdsProvider::ImpressionSuccessEvent(const ImpressionData* data) {
  if (!data) return;
  analytics_sdk().LogEvent("ad_impression", {{"ad_platform", std::string(settings::kMediationPlatform)},
                                             {"ad_source", data->adNetwork},
                                             {"ad_unit_name", data->instanceName},
                                             {"ad_format", data->adUnit},
                                             {"currency", std::string("USD")},
                                             {"value", data->revenue}});
}

// ---- banners ----

void MediationAdsProvider::BannerCreation() {
  if (InitializedCheck::initBanners) return;  // a second initialisation answered
  try {
    std::vector<std::string> ids;
    // Empty ids are skipped before priorities are given out: "", "a", "b" yields "a" with priority
    // 0 and "b" with 1.
    for (const char* id : settings::kBannerUnitIds)
      if (*id) ids.emplace_back(id);
    LoadBannerAds(ids);
    // Set after the views exist. With no usable id LoadBannerAds() throws, the flag stays false
    // and a later Initialize() tries again.
    InitializedCheck::initBanners = true;
  } catch (const std::exception& e) {
    eng::log(std::string("Ads: banners not created: ") + e.what());
  }
}

// The order of `ids` is the ranking: the last id has the highest priority. Existing views are
// dropped first, so indexes and priorities start again from 0.
void MediationAdsProvider::LoadBannerAds(const std::vector<std::string>& ids) {
  if (ids.empty()) throw std::invalid_argument("Banner ids array is empty.");
  auto& views = bannerAdViews();
  views.clear();
  currentBannerPriority = NONE_BANNER_PRIORITY;
  for (size_t i = 0; i < ids.size(); ++i)
    views.push_back(std::make_unique<BannerAdView>(ids[i], &OnBannerAdViewStatusChanged, static_cast<int>(i)));
}

// Loads the view again after a timer. The Loading status set meanwhile keeps ShowBannerAd() from
// recreating it early.
void MediationAdsProvider::BannerRecreate(BannerAdView& view) {
  view.retryPending = true;
  view.SetStatus(BannerStatus::Loading);
  // Holds the id and priority by value because the view may be gone when the timer fires. Both
  // must match, as the list may have been rebuilt with another unit at that index.
  RecreateTimer::Create([id = view.id, priority = view.Priority] {
    auto& views = bannerAdViews();  // Disable may have dropped the view since
    if (static_cast<size_t>(priority) < views.size() && views[static_cast<size_t>(priority)]->id == id) {
      views[static_cast<size_t>(priority)]->retryPending = false;
      views[static_cast<size_t>(priority)]->Recreate();
    }
  });
}

// Keeps the best loaded banner on screen. If 0 loads first it is shown; when 2 loads, 0 is hidden
// and 2 takes over; if 1 loads after that, nothing changes.
void MediationAdsProvider::OnBannerAdViewStatusChanged(BannerAdView& view) {
  auto& views = bannerAdViews();
  switch (view.Status()) {
    case BannerStatus::FailedToLoad:
      BannerRecreate(view);
      break;
    case BannerStatus::Loaded:
      if (currentBannerPriority == NONE_BANNER_PRIORITY) {
        currentBannerPriority = view.Priority;
        view.Show();
      } else if (currentBannerPriority < view.Priority) {
        if (static_cast<size_t>(currentBannerPriority) < views.size()) views[static_cast<size_t>(currentBannerPriority)]->Hide();
        currentBannerPriority = view.Priority;
        view.Show();
      } else if (currentBannerPriority == view.Priority) {
        // The current banner has loaded again, so it is shown again.
        view.Show();
      }
      break;
    default:
      break;
  }
}

// Shows the banner already chosen, if there is one. Otherwise it searches from the highest
// priority down, shows the first loaded view and recreates those on the way that are neither
// loading nor hidden.
void MediationAdsProvider::ShowBannerAd() {
  auto& views = bannerAdViews();
  if (currentBannerPriority != NONE_BANNER_PRIORITY && static_cast<size_t>(currentBannerPriority) < views.size()) {
    views[static_cast<size_t>(currentBannerPriority)]->Show();
    return;
  }
  // The index is unsigned, so it is tested before being decremented; an empty list skips the loop.
  for (size_t i = views.size(); i-- > 0;) {
    BannerAdView& v = *views[i];
    switch (v.Status()) {
      case BannerStatus::Loaded:
        currentBannerPriority = v.Priority;
        v.Show();
        return;
      case BannerStatus::Loading:
      case BannerStatus::Hide:
        break;
      default:
        v.Recreate();
        break;
    }
  }
}

// currentBannerPriority is kept, so the next ShowBannerAd() brings back the same view.
void MediationAdsProvider::HideBannerAd() {
  auto& views = bannerAdViews();
  if (currentBannerPriority != NONE_BANNER_PRIORITY && static_cast<size_t>(currentBannerPriority) < views.size())
    views[static_cast<size_t>(currentBannerPriority)]->Hide();
}

eng::Vec2 MediationAdsProvider::GetBannerAdSize() {
  auto& views = bannerAdViews();
  // No banner chosen, or a priority beyond the list, counts as no size, so callers can reserve no
  // space.
  if (currentBannerPriority == NONE_BANNER_PRIORITY || static_cast<size_t>(currentBannerPriority) >= views.size())
    return {0, 0};
  const AdSize s = views[static_cast<size_t>(currentBannerPriority)]->Size();
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

bool MediationAdsProvider::BannerAdReady() {
  for (auto& v : bannerAdViews())
    if (v->Status() == BannerStatus::Loaded) return true;
  return false;
}

// Views are destroyed before the list lets go of them, and the priority is cleared so that no
// method looks up a dropped view. Interstitials are not touched.
void MediationAdsProvider::Disable() {
  for (auto& v : bannerAdViews()) v->Destroy();
  bannerAdViews().clear();
  currentBannerPriority = NONE_BANNER_PRIORITY;
}
