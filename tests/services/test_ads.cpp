// Advertising over the local adapters: the 60-second interstitial window, nothing before the
// mediation SDK is ready, banner priorities, retries on unscaled time and their cancellation by a
// reload, initialisation once per process, impressions, the consent flow, the kid-safe default,
// and a whole game with the test advertising on screen closed through real input.
#include <gtest/gtest.h>

#include "build_settings.h"
#include "engine/core/engine.h"
#include "services/AdsPlugin.h"
#include "services/AnalyticsController.h"
#include "services/GDPR.h"
#include "services/LocalAdSdks.h"
#include "services/MediationAdsProvider.h"
#include "services/MetricsController.h"
#include "tests/services/fake_sdks.h"
#include "tests/support/scene_harness.h"
#include "tools/autoplayer/player.h"

using namespace eng;

namespace {

// Set this before start(), since build_ads reads it while the scene is being built. TearDown puts
// the default back so that one test's choice does not reach the next.
std::string g_provider = "Mediation";  // what the next facade asks the factory for

// The metrics backend is the controller's only listener here, so an event logged through the
// controller can reach the fake SDK by one route only and is counted once.
void build_ads(World& w) {
  GameObject* go = w.create("Services");
  auto* metrics = go->add<MetricsController>();
  go->add<AnalyticsController>()->analyticsEvents = {Ref<AnalyticsEvents>(metrics)};
  go->add<AdsPlugin>()->providerName = g_provider;
  go->add<GDPR>();
}

// The index doubles as the banner's priority: the banner test expects unit 2 to displace unit 0.
const std::string kUnit[3] = {settings::kBannerUnitIds[0], settings::kBannerUnitIds[1], settings::kBannerUnitIds[2]};
// A delay in seconds, about 31 years, so a load given this delay is still pending when a test
// ends.
constexpr double kNever = 1e9;

// The harness is optional because the process-wide state has to be reset and configured before a
// world exists, and the table tests build one world per case. It is declared after the fake SDK,
// so the world is destroyed while the fake is still alive.
struct Ads : ::testing::Test {
  FakeAnalyticsSdk analytics;
  std::optional<test::SceneHarness> h;
  // A reference to the adapters' shared configuration, not a copy, so what start() writes here is
  // what the next loads see.
  LocalAdsConfig& cfg = LocalAds::config();

  // Resets the process-wide state and sets the adapters up (no pictures, no consent form,
  // interstitials load in 0.5 s, banners never answer) before `change` adjusts them.
  void start(const std::function<void(LocalAdsConfig&)>& change = nullptr) {
    AdsPlugin::ResetForTests();
    LocalAds::Reset(false);
    // Each pair says whether the load succeeds and after how many seconds it answers.
    cfg.interstitial = {true, 0.5};
    cfg.banner = {true, kNever};
    // Runs after the defaults, so a test overrides only what it needs, and before the scene loads,
    // so the first requests already follow it.
    if (change) change(cfg);
    set_analytics_sdk(&analytics);
    h.emplace(build_ads);
    h->load();
    // This frame lets the analytics backend start and ask for its dependency check, which fills in
    // `answer`. Without it the next line would call an empty function on another thread and end
    // the process.
    h->step();
    analytics.answer_from_thread(DependencyStatus::Available);
  }
  // Runs before the fixture's members are destroyed, so the global SDK pointer is cleared while
  // the fake it points to still exists.
  void TearDown() override {
    g_provider = "Mediation";
    set_analytics_sdk(nullptr);
    LocalAds::Reset(false);
    AdsPlugin::ResetForTests();
  }
  // Looks the instance up on each call, so after a reload it gives the new facade. It may be
  // called only while a facade is registered.
  AdsPlugin& ads() { return *AdsPlugin::Instance; }
  int shows() const { return LocalAds::counts().interstitialShows; }
  int loads() const { return LocalAds::counts().interstitialLoads; }
  // The 70 s limit is longer than one full 60 s turn of the clock, so a target below 60 lies
  // within reach.
  void run_to(double seconds) {  // on the facade's window clock
    h->run_until([&] { return AdsPlugin::currentTimerInter >= seconds; }, 70);
  }
  // The fake records an event without parameters as its bare name, so comparing whole strings is
  // enough.
  int inters_logged() const { return static_cast<int>(std::count(analytics.events.begin(), analytics.events.end(), "load_inter")); }
};

}  // namespace

// The window follows a clock that runs on by itself and is not restarted by a show. The test tells
// two reasons for a refusal apart: no advertisement loaded, and window closed.
TEST_F(Ads, TheWindowShowsOneInterstitialPerOpeningOnAFixedSixtySecondClock) {
  start();
  ASSERT_TRUE(h->run_until([&] { return ads().Initialized() && ads().adsProvider->InterstitialAdReady(); }, 2));
  EXPECT_EQ(inters_logged(), 1);
  ads().ShowInterstitialAd();
  EXPECT_EQ(shows(), 1);
  EXPECT_FALSE(AdsPlugin::showInter);
  // Closing at 57 s gives the next load its 0.5 s, so it is ready at about 57.5 s. The refusals at
  // 58 s and 59.9 s can then come only from the closed window.
  run_to(57);
  LocalAds::CloseInterstitial();  // the advertisement ends seconds before the window opens again
  ASSERT_TRUE(h->run_until([&] { return ads().adsProvider->InterstitialAdReady(); }, 1));
  EXPECT_EQ(inters_logged(), 2) << "closing loads the next one";
  for (double t : {58.0, 59.9}) {
    run_to(t);
    ads().ShowInterstitialAd();
  }
  EXPECT_EQ(shows(), 1) << "the window stays closed until the clock reaches 60 s";
  // The clock drops back to near zero at 60 s, so a value below 1 means it has wrapped. From 59.9
  // s that takes about a tenth of a second.
  h->run_until([] { return AdsPlugin::currentTimerInter < 1; }, 1);
  ads().ShowInterstitialAd();
  EXPECT_EQ(shows(), 2) << "just after the clock wraps another one shows";
  ads().ShowInterstitialAd();
  EXPECT_EQ(shows(), 2);
  // Refused requests count too: one at the start, two in the loop and two after the wrap make 5,
  // of which 2 were shown.
  EXPECT_EQ(AdsPlugin::InterstitialRequests(), 5);
}

// The two failing cases must stay silent for good, while the slow one must begin to work once its
// initialisation ends.
TEST_F(Ads, NothingShowsBeforeTheMediationSdkReportsOrWithoutAProvider) {
  const struct {
    const char* what;
    std::string provider;
    bool init_throws;
  } cases[] = {{"initialising", "Mediation", false}, {"no such provider", "Elsewhere", false},
               {"initialisation throws", "Mediation", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_provider = c.provider;
    // Cleared before start(), because the line about the missing provider is expected as soon as
    // start() returns, and one left by an earlier case would hide a failure.
    log_clear();
    start([&](LocalAdsConfig& k) {
      // With 5 s of initialisation, the first checks at about 1 s fall inside it and the later
      // ones, at about 6 s, fall after it.
      k.initSeconds = 5;
      k.initThrows = c.init_throws;
    });
    EXPECT_EQ(log_has("Ads: no provider: no advertising provider named \"Elsewhere\""), c.provider != "Mediation");
    h->run_seconds(1);
    ads().ShowInterstitialAd();
    EXPECT_FALSE(ads().Initialized());
    EXPECT_EQ(shows(), 0);
    EXPECT_EQ(loads(), 0);
    EXPECT_FALSE(log_has("Inter not ready")) << "the provider is not even asked";
    EXPECT_EQ(ads().getBannerSize(), (Vec2{0, 0}));
    h->run_seconds(5);
    const bool works = c.provider == "Mediation" && !c.init_throws;
    EXPECT_EQ(ads().Initialized(), works);
    if (works) {
      // The extra second covers the 0.5 s load. That this request succeeds also shows that the
      // refused one at 1 s did not use up the window, which would have stayed closed until 60 s.
      h->run_seconds(1);
      ads().ShowInterstitialAd();
      EXPECT_EQ(shows(), 1);
    }
    // The old world goes before the next start() resets the process-wide state it was using.
    h.reset();
  }
}

// Both orders of arrival must end with unit 2 on screen; only the state in which unit 0 is left
// differs.
TEST_F(Ads, AMorePreferredBannerReplacesTheShownOneAndALessPreferredOneStaysHidden) {
  const struct {
    double unit0, unit2;  // seconds until each loads
    // The samples are taken 1.6 s and 2.6 s after start(), which leaves 0.6 s of slack after loads
    // of 1 s and 2 s.
    std::vector<std::vector<std::string>> shown;  // after the first and after the second load
  } cases[] = {
      {1, 2, {{kUnit[0]}, {kUnit[2]}}},
      {2, 1, {{kUnit[2]}, {kUnit[2]}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit0);
    start([&](LocalAdsConfig& k) {
      k.bannerByUnit[kUnit[0]] = {true, c.unit0};
      k.bannerByUnit[kUnit[2]] = {true, c.unit2};
    });
    // A reference to the live list, so the check after Disable() sees it emptied.
    auto& views = MediationAdsProvider::bannerAdViews();
    h->run_seconds(1.6f);
    EXPECT_EQ(LocalAds::BannersShown(), c.shown[0]);
    h->run_seconds(1);
    EXPECT_EQ(LocalAds::BannersShown(), c.shown[1]);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(MediationAdsProvider::currentBannerPriority, 2);
    // Unit 0 ends as Hide if it was on screen and then displaced, but as Loaded if it arrived
    // after unit 2 and was never shown.
    EXPECT_EQ(views[0]->Status(), c.unit0 < c.unit2 ? BannerStatus::Hide : BannerStatus::Loaded);
    // Unit 1 keeps the endless delay from start(), so a banner still loading must not hold up the
    // others.
    EXPECT_EQ(views[1]->Status(), BannerStatus::Loading);
    EXPECT_EQ(views[2]->Status(), BannerStatus::Show);
    // True only in the second case, where unit 0 is loaded and waiting. The banner already on
    // screen does not count as ready.
    EXPECT_TRUE(ads().adsProvider->BannerAdReady() == (c.unit0 > c.unit2));
    EXPECT_GT(ads().getBannerSize().x, 0);
    ads().HideBannerAd();
    EXPECT_TRUE(LocalAds::BannersShown().empty());
    // Showing again after a hide must bring back the preferred unit, not whichever one loaded
    // first.
    ads().ShowBannerAd();
    EXPECT_EQ(LocalAds::BannersShown(), std::vector<std::string>{kUnit[2]});
    ads().Disable();
    EXPECT_TRUE(views.empty());
    EXPECT_TRUE(LocalAds::BannersShown().empty());
    h.reset();
  }
}

// At a time scale of 0.25, 30 s of unscaled time are 7.5 s of game time. A retry counted in game
// time would take 120 s and miss the checks below.
TEST_F(Ads, FailedLoadsRetryAfterThirtySecondsOfUnscaledTimeWhileGameTimeIsScaled) {
  start([](LocalAdsConfig& k) {
    k.interstitial = {false, 0.5};
    k.bannerByUnit[kUnit[1]] = {false, 0.5};
  });
  h->world.time().time_scale = 0.25f;
  // The timer object's appearance marks the failure, so the 30 s are measured from here and not
  // from the start of the load.
  ASSERT_TRUE(h->run_until([&] { return h->world.find_by_name("RecreateTimer"); }, 2));
  const double failed_at = real_time_since_startup();
  const int banners = LocalAds::counts().bannersCreated;
  EXPECT_EQ(loads(), 1);
  EXPECT_EQ(MediationAdsProvider::bannerAdViews()[1]->Status(), BannerStatus::Loading) << "marked for its retry";
  // The two samples, at 29.9 s and about 30.2 s after the failure, close in on the 30 s delay from
  // both sides.
  h->run_until([&] { return real_time_since_startup() >= failed_at + 29.9; }, 31);
  EXPECT_EQ(loads(), 1);
  EXPECT_EQ(LocalAds::counts().bannersCreated, banners);
  h->run_seconds(0.3f);
  EXPECT_EQ(loads(), 2) << "retried although only a quarter of that passed in game time";
  EXPECT_EQ(inters_logged(), 2);
  EXPECT_EQ(LocalAds::counts().bannersCreated, banners + 1) << "the failed banner is made again";
}

// With the failure at F and the reload at about F+10, the old retry would fall at F+30 and the new
// scene's at about F+40. The checks at F+31 and about F+41 tell them apart, and exactly 2 loads at
// the end rules out both having fired.
TEST_F(Ads, AReloadCancelsAPendingRetryAndTheNewSceneSchedulesItsOwn) {
  start([](LocalAdsConfig& k) { k.interstitial = {false, 0.5}; });
  ASSERT_TRUE(h->run_until([&] { return h->world.find_by_name("RecreateTimer"); }, 2));
  const double failed_at = real_time_since_startup();
  h->run_seconds(10);
  h->world.request_reload();
  h->step();
  const double reloaded_at = real_time_since_startup();
  h->run_until([&] { return real_time_since_startup() >= failed_at + 31; }, 32);
  EXPECT_EQ(loads(), 1) << "the cancelled retry does not fire";
  h->run_until([&] { return real_time_since_startup() >= reloaded_at + 31; }, 32);
  EXPECT_EQ(loads(), 2) << "the reloaded scene's own retry does";
}

TEST_F(Ads, AFacadeAfterAReloadDoesNotInitialiseTheSdksAgainAndAStraySecondFacadeGoes) {
  start([](LocalAdsConfig& k) { k.bannerByUnit[kUnit[0]] = {true, 0.5}; });
  ASSERT_TRUE(h->run_until([&] { return ads().Initialized() && !LocalAds::BannersShown().empty(); }, 3));
  // An arbitrary value in mid-window, which a clock started afresh by the reload could not show.
  // The two frames that follow add two steps to it.
  AdsPlugin::currentTimerInter = 42;
  h->world.request_reload();
  h->step();
  h->step();
  EXPECT_TRUE(ads().Initialized()) << "the new facade's provider sees the SDK initialised";
  EXPECT_EQ(LocalAds::counts().mediationInits, 1);
  EXPECT_EQ(LocalAds::counts().mobileAdsInits, 1);
  EXPECT_EQ(LocalAds::BannersShown(), std::vector<std::string>{kUnit[0]}) << "the banner stays up";
  EXPECT_NEAR(AdsPlugin::currentTimerInter, 42 + 2 * test::SceneHarness::kStep, 1e-3) << "the window survives";
  AdsPlugin* live = AdsPlugin::Instance.get();
  GameObject* stray = h->world.create("Stray");
  // The second facade must remove its whole object, not just its own component, which is why the
  // object's id is checked after the step.
  stray->add<AdsPlugin>();
  const ObjectId stray_id = stray->id();  // the step frees the object
  h->step();
  EXPECT_EQ(AdsPlugin::Instance.get(), live);
  EXPECT_FALSE(h->world.alive(stray_id));
  EXPECT_EQ(LocalAds::counts().mediationInits, 1);
}

TEST_F(Ads, ImpressionsGoStraightToTheAnalyticsSdkWithTheirSixParameters) {
  // The four values come out, in order, as ad_source, ad_unit_name, ad_format and value.
  start([](LocalAdsConfig& k) { k.impression = ImpressionData{"net", "inst", "inter-unit", 0.0125}; });
  ASSERT_TRUE(h->run_until([&] { return ads().adsProvider && ads().adsProvider->InterstitialAdReady(); }, 2));
  ads().ShowInterstitialAd();
  h->step();
  ASSERT_FALSE(analytics.events.empty());
  // Only the last event is compared, because loading the interstitial has already logged one
  // before it.
  EXPECT_EQ(analytics.events.back(), std::string("ad_impression|ad_platform=") + settings::kMediationPlatform +
                                         "|ad_source=net|ad_unit_name=inst|ad_format=inter-unit|currency=USD|value=0.0125");
  ASSERT_EQ(analytics.last_parameters.size(), 6u);
  // The fake turns values into text, so the string above would look the same if the revenue had
  // been sent as text. The type has to be checked separately.
  EXPECT_TRUE(std::holds_alternative<double>(analytics.last_parameters[5].second));
  EXPECT_FALSE(log_has("Analytics: ad_impression")) << "not through the analytics controller";
}

// Loading a form and showing it are counted separately, because a form may be loaded without being
// needed.
TEST_F(Ads, TheConsentFormShowsOnlyWhileRequiredAndAFreshOneIsLoadedAfterEachDismissal) {
  const struct {
    const char* what;
    bool available;
    ConsentStatus status;
    std::optional<std::string> update_error, load_error;
    // When consent is required, one form is loaded and shown and its dismissal loads another: 2
    // loads, 1 show. With consent already obtained the form is loaded but held back: 1 and 0. A
    // failed update stops the flow before any load.
    int loads, shows;
    const char* error_line;
  } cases[] = {
      {"required", true, ConsentStatus::Required, {}, {}, 2, 1, nullptr},
      {"obtained", true, ConsentStatus::Obtained, {}, {}, 1, 0, nullptr},
      {"no form", false, ConsentStatus::Required, {}, {}, 0, 0, nullptr},
      {"update fails", true, ConsentStatus::Required, "offline", {}, 0, 0, "GDPR error: offline"},
      {"load fails", true, ConsentStatus::Required, {}, "no form today", 1, 0, "GDPR error: no form today"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start([&](LocalAdsConfig& k) {
      k.consentFormAvailable = c.available;
      k.consentStatus = c.status;
      k.consentUpdateError = c.update_error;
      k.formLoadError = c.load_error;
    });
    log_clear();
    h->run_seconds(1);
    if (LocalAds::ConsentShowing()) {
      LocalAds::AnswerConsent();
      // Long enough for the replacement form to load, and for a wrong second showing to appear.
      h->run_seconds(1);
    }
    EXPECT_EQ(LocalAds::counts().formLoads, c.loads);
    EXPECT_EQ(LocalAds::counts().formShows, c.shows);
    EXPECT_FALSE(LocalAds::ConsentShowing()) << "not shown again once answered";
    if (c.error_line) {
      EXPECT_TRUE(log_has(c.error_line));
    }
    // The request must be the same in each case, also where the update failed or no form was
    // available.
    const ConsentRequest& r = LocalAds::LastConsentRequest();
    EXPECT_EQ(r.debugGeography, DebugGeography::EEA);
    EXPECT_EQ(r.testDeviceIds, std::vector<std::string>{settings::kTestDeviceId});
    EXPECT_FALSE(r.tagForUnderAgeOfConsent);
    h.reset();
  }
}

// Does not use start(), because the adapters must keep the configuration that Reset(false) gives
// them and the scene must be the game's own.
TEST_F(Ads, TheDefaultDesktopBuildShowsNothingAndSaysWhy) {
  AdsPlugin::ResetForTests();
  LocalAds::Reset(false);
  set_analytics_sdk(&analytics);
  h.emplace();  // the game's own scene
  h->load();
  // The first load fails early and its retry follows 30 s later, so 40 s hold at least two
  // attempts.
  h->run_seconds(40);
  for (int i = 0; i < 3; ++i) AdsPlugin::Instance->ShowInterstitialAd();
  EXPECT_EQ(shows(), 0);
  EXPECT_TRUE(LocalAds::BannersShown().empty());
  EXPECT_FALSE(LocalAds::ConsentShowing());
  // Looks in the scene itself, so that a picture drawn without being counted would be noticed as
  // well.
  for (const char* name : {"ad-interstitial", "ad-banner", "ad-consent"}) EXPECT_FALSE(h->world.find_by_name(name)) << name;
  EXPECT_TRUE(log_has("Ads: this desktop build shows no advertising: nothing is ever ready (configure with "
                      "-DNAIL_TEST_ADS=ON for marked test advertising)"));
  EXPECT_TRUE(log_has("Inter not ready"));
  EXPECT_GE(loads(), 2) << "loads still fail and retry, so the log shows the reason each time";
}

// The game can finish only if the player gets past whatever the advertising puts in its way.
TEST_F(Ads, WithTestAdvertisingAWholeGameCompletesAndTheInterstitialIsClosedThroughItsButton) {
  AdsPlugin::ResetForTests();
  LocalAds::Reset(true);
  h.emplace();
  h->load();
  autoplay::Player player(h->world, nullptr, "");
  player.quiet = true;
  ASSERT_TRUE(autoplay::play_game(player));
  // Without at least one show, the checks on closing below would pass without testing anything.
  EXPECT_GE(shows(), 1);
  EXPECT_FALSE(LocalAds::InterstitialShowing());
  EXPECT_EQ(std::count(log_lines().begin(), log_lines().end(), "Inter closed"), shows()) << "each one closed";
  EXPECT_EQ(LocalAds::config().consentStatus, ConsentStatus::Obtained) << "the consent dialog was answered";
  EXPECT_FALSE(LocalAds::BannersShown().empty());
}
