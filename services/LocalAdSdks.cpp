// Desktop advertising adapters: the answers queue on the application clock and are delivered by
// dispatch_ad_callbacks() on the main thread; the test advertising is drawn on UI canvases over the
// game's in the current world, made again after a scene reload while it should be on screen.
//
// Index: slots and the answer queue | test pictures | mediation | mobile ads | consent | LocalAds
#include "services/LocalAdSdks.h"

#include <algorithm>
#include <stdexcept>

#include "build_settings.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/screen.h"
#include "engine/render/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

using namespace eng;

namespace {

// ---- slots and the answer queue ----

IMediationSdk* g_mediation = nullptr;
// A null slot means the local adapter answers, as mediation_sdk() and its two siblings decide on
// every call.
IMobileAdsSdk* g_mobile_ads = nullptr;
IConsentSdk* g_consent = nullptr;

// One pending callback. `due` is in seconds since start-up, and `seq` rises with each answer
// queued, so answers due at the same moment keep the order they were asked in.
struct Answer {
  double due;
  uint64_t seq;
  std::function<void()> run;
};
// Kept unsorted: dispatch_ad_callbacks() searches for the earliest entry each time it takes one.
std::vector<Answer> g_answers;
uint64_t g_seq = 0;

// Never runs `run` itself, not even for 0 seconds. The caller has therefore returned before its
// answer arrives, and callbacks start from dispatch_ad_callbacks() alone.
void answer_in(double seconds, std::function<void()> run) {
  g_answers.push_back({real_time_since_startup() + seconds, ++g_seq, std::move(run)});
}

// Given as the failure reason instead of "no fill" while test advertising is off, so the caller's
// log tells a build without advertising from a planned failure.
const char* kOff = "no advertising in this desktop build";

// Said when the mediation SDK starts, which is once per process.
void say_off() {
  log("Ads: this desktop build shows no advertising: nothing is ever ready (configure with "
                      "-DNAIL_TEST_ADS=ON for marked test advertising)");
}

// Built by the same function that Reset() uses, so a fresh process and a reset one start from
// equal settings.
LocalAdsConfig g_config = LocalAdsConfig::Defaults(settings::kTestAds);
LocalAds::Counts g_counts;

// ---- test pictures ----

// UI canvases over the game's own, so the advertising covers every button and takes every press
// meant for what lies beneath; full-screen advertising over the banner.
constexpr int kBannerCanvas = 900, kFullScreenCanvas = 901;

// The screen in reference pixels: (1280 * width / height, 1280).
Vec2 canvas_size() { return ui::Canvas::size_for(std::max(Screen::width(), 1), std::max(Screen::height(), 1)); }

// Makes a root object with its own canvas. `order` places it among the other canvases: 901 for
// full-screen pictures lies over 900 for the banner.
GameObject* canvas(const char* name, int order) {
  GameObject* root = create_object(name);
  root->add<ui::Canvas>(ui::CanvasDef{.sort_order = order});
  return root;
}

// A null `sprite` gives a plain area of `color`, which is how the veil is made. Pictures let
// presses through unless asked otherwise.
GameObject* image(const char* name, GameObject* parent, const char* sprite, const ui::RectDef& rect,
                  Color color = Color::white(), bool takes_presses = false) {
  GameObject* go = ui::create_rect(name, parent, rect);
  go->add<ui::Image>(ui::ImageDef{.sprite = sprite ? Resources::sprite(sprite) : nullptr, .color = color,
                                  .takes_presses = takes_presses});
  return go;
}

// A full-screen veil that takes every press.
void veil(GameObject* root, float alpha) {
  image("veil", root, nullptr, {.anchor_min = {0, 0}, .anchor_max = {1, 1}, .size = {0, 0}},
        {0.48f, 0.25f, 0.43f, alpha}, true);
}

GameObject* button(const char* name, GameObject* parent, const char* sprite, const ui::RectDef& rect,
                   std::function<void()> action) {
  GameObject* go = image(name, parent, sprite, rect);
  go->add<ui::Button>(ui::ButtonDef{.on_tap = std::move(action)});
  return go;
}

// Cards are 600 reference pixels wide; narrow screens scale them down.
float card_scale() { return std::min(1.0f, (canvas_size().x - 40) / 600); }

// References to what is on screen, not the decision to show it. That decision lives in g_inter,
// g_consent_state and the banners, so a picture lost with its scene can be made again from them.
struct Pictures {
  Ref<GameObject> interstitial, consent;
  std::map<std::string, Ref<GameObject>> banners;  // by unit id
} g_pictures;

// An interstitial goes from loading to ready to showing. `ready` is used up by the show, so
// another load is needed before the next one. The handlers sit here too, and Reset() drops them
// with the rest.
struct InterstitialState {
  bool ready = false, showing = false, loading = false;
  double shown_at = 0;
  InterstitialHandlers handlers;
  std::function<void(const ImpressionData*)> impression;
} g_inter;

// `dismissed` is held from the form's Show until AnswerConsent() hands it the result.
struct ConsentState {
  bool showing = false;
  std::function<void(ConsentError)> dismissed;
} g_consent_state;

// Works on an empty or stale reference as well: nothing is destroyed then, and the reference still
// ends up empty.
void remove(Ref<GameObject>& r) {
  if (GameObject* go = r.get()) go->destroy();
  r.reset();
}

// The root of a full-screen advertisement, on screen while `showing`: made with `fill` when
// missing (also after a scene reload), removed when not showing (then none).
GameObject* full_screen(Ref<GameObject>& ref, bool showing, const char* name, float veil_alpha,
                        void (*fill)(GameObject*)) {
  if (!showing) {
    remove(ref);
    return nullptr;
  }
  // Between scenes there is no world to build in. `showing` stays set, so a later call makes the
  // picture.
  if (!World::current()) return nullptr;
  GameObject* root = ref.get();
  // The reference reads as none on the first call and after a scene reload, and both cases build
  // the whole picture again.
  if (!root) {
    root = canvas(name, kFullScreenCanvas);
    veil(root, veil_alpha);
    fill(root);
    ref = root;
  }
  return root;
}

// Repeated on each pass, so a resized window is followed. With a canvas 576 wide the card gets
// (576 - 40) / 600, about 0.89; from 640 up it keeps full size.
void scale_card(GameObject* root, const char* card) {
  if (GameObject* c = root->find_child(card)) {
    const float s = card_scale();
    c->get<ui::RectTransform>()->scale = {s, s};
  }
}

// Brings the picture in line with g_inter and the clock, so it can be called at any time and as
// often as wanted. The `fill` lambda captures nothing because full_screen() takes a plain function
// pointer.
void keep_interstitial_on_screen() {
  GameObject* root = full_screen(g_pictures.interstitial, g_inter.showing, "ad-interstitial", 0.92f, [](GameObject* r) {
    image("ad-interstitial-card", r, "Ads/TestInterstitial", {.position = {0, -13}, .size = {600, 900}});
    button("ad-interstitial-close", r, "Ads/Close",
           {.anchor_min = {1, 1}, .anchor_max = {1, 1}, .pivot = {1, 1}, .position = {-30, -30}, .size = {136, 136}},
           [] { LocalAds::CloseInterstitial(); })
        ->set_active(false);
  });
  if (!root) return;
  scale_card(root, "ad-interstitial-card");
  // The button is built inactive and switched on by time: shown at 10.0 with a wait of 3 seconds,
  // it appears from 13.0. The start time is in g_inter, so a scene reload does not restart the
  // wait.
  if (GameObject* close = root->find_child("ad-interstitial-close"))
    close->set_active(real_time_since_startup() >= g_inter.shown_at + g_config.closableAfterSeconds);
}

// Both buttons hang from the card, so they shrink with it on narrow screens, and both lead to
// AnswerConsent().
void keep_consent_on_screen() {
  GameObject* root = full_screen(g_pictures.consent, g_consent_state.showing, "ad-consent", 0.6f, [](GameObject* r) {
    GameObject* card = image("ad-consent-card", r, "Ads/Consent", {.position = {0, 30}, .size = {600, 520}});
    button("ad-consent-agree", card, "Ads/Agree", {.position = {-128, -200}, .size = {136, 136}}, [] { LocalAds::AnswerConsent(); });
    button("ad-consent-decline", card, "Ads/Decline", {.position = {128, -200}, .size = {136, 136}}, [] { LocalAds::AnswerConsent(); });
  });
  if (root) scale_card(root, "ad-consent-card");
}

// The banner strip: 360 x 56 reference pixels at the top centre, narrowed so it stays between the
// corner buttons (which reach about 180 reference pixels in from each side edge).
constexpr float kBannerW = 360, kBannerH = 56, kCornerButtons = 180;
// Divides the width left between the corner buttons by the strip's own. A 1080 x 1920 screen has a
// canvas 720 wide, giving (720 - 360) / 360 = 1; 1080 x 2400 has 576, giving 0.6. The lower bound
// of 0.2 keeps the scale positive on very narrow windows.
float banner_scale() { return std::clamp((canvas_size().x - 2 * kCornerButtons) / kBannerW, 0.2f, 1.0f); }

// Makes, rescales or removes the picture of one unit. Looking up an unknown unit adds an empty
// reference, which removal and building both accept.
void keep_banner_on_screen(const std::string& unit, bool shown) {
  Ref<GameObject>& ref = g_pictures.banners[unit];
  if (!shown) return remove(ref);
  if (!World::current()) return;
  GameObject* root = ref.get();
  if (!root) {
    root = canvas("ad-banner", kBannerCanvas);
    image("ad-banner-strip", root, "Ads/TestBanner",
          {.anchor_min = {0.5f, 1}, .anchor_max = {0.5f, 1}, .pivot = {0.5f, 1}, .size = {kBannerW, kBannerH}});
    ref = root;
  }
  if (GameObject* strip = root->find_child("ad-banner-strip")) {
    const float s = banner_scale();
    strip->get<ui::RectTransform>()->scale = {s, s};
  }
}

// ---- mediation ----

class LocalMediationSdk : public IMediationSdk {
 public:
  // The attempt is counted before the possible throw, so failed starts show up in the counters
  // too. After a throw nothing is queued and `completed` never runs.
  void Init(const std::string&, std::function<void()> completed) override {
    ++g_counts.mediationInits;
    if (g_config.initThrows) throw std::runtime_error("the mediation SDK could not start");
    if (!g_config.visible) say_off();
    answer_in(g_config.initSeconds, std::move(completed));
  }
  void SubscribeInterstitial(InterstitialHandlers h) override { g_inter.handlers = std::move(h); }
  void SubscribeImpressionSuccess(std::function<void(const ImpressionData*)> h) override { g_inter.impression = std::move(h); }
  bool IsInterstitialReady() override { return g_inter.ready; }
  // Requests made while a load is under way are counted but share its single answer, so the
  // handlers hear one result for them.
  void LoadInterstitial() override {
    ++g_counts.interstitialLoads;
    if (g_inter.loading) return;
    g_inter.loading = true;
    // Copied now, so a plan changed through LocalAds::config() affects later loads and not the one
    // already queued.
    const LocalAdsConfig::Load plan = g_config.interstitial;
    answer_in(plan.seconds, [plan] {
      // Cleared before the handlers run, since a handler may ask for the next load, which would
      // otherwise be ignored as still loading.
      g_inter.loading = false;
      if (plan.succeed) {
        g_inter.ready = true;
        if (g_inter.handlers.ready) g_inter.handlers.ready();
      } else if (g_inter.handlers.loadFailed) {
        g_inter.handlers.loadFailed(204, g_config.visible ? "no fill" : kOff);
      }
    });
  }
  // Does nothing unless a load has succeeded. `showing` is set even when nothing is drawn, so the
  // show and close path works without a picture.
  void ShowInterstitial() override {
    if (!g_inter.ready) return;
    ++g_counts.interstitialShows;
    g_inter.ready = false;
    g_inter.showing = true;
    g_inter.shown_at = real_time_since_startup();
    if (g_config.visible) keep_interstitial_on_screen();
    // Queued rather than called, so the caller finishes its own work after ShowInterstitial()
    // before hearing of the opening.
    answer_in(0, [] {
      if (g_inter.handlers.opened) g_inter.handlers.opened();
      // With no impression configured the handler is called with null, so subscribers must check
      // the pointer.
      if (g_inter.impression) g_inter.impression(g_config.impression ? &*g_config.impression : nullptr);
    });
  }
};

// ---- mobile ads ----

class LocalBanner : public INativeBanner {
 public:
  explicit LocalBanner(std::string unit) : unit_(std::move(unit)) {}
  ~LocalBanner() override {
    *alive_ = false;
    keep_banner_on_screen(unit_, false);
  }
  void Subscribe(BannerHandlers h) override { handlers_ = std::move(h); }
  // A unit with its own entry in bannerByUnit follows that plan, the rest follow `banner`. This
  // lets a test fail one unit while another loads.
  void Load() override {
    auto it = g_config.bannerByUnit.find(unit_);
    const LocalAdsConfig::Load plan = it != g_config.bannerByUnit.end() ? it->second : g_config.banner;
    // The banner may be destroyed before its answer is due. The lambda shares the flag and tests
    // it before touching `this`, which would be dangling by then.
    answer_in(plan.seconds, [this, alive = alive_, plan] {
      if (!*alive) return;
      if (plan.succeed) {
        loaded_ = true;
        if (handlers_.loaded) handlers_.loaded();
      } else if (handlers_.failed) {
        handlers_.failed(g_config.visible ? "no fill" : kOff);
      }
    });
  }
  // A banner that has not loaded stays hidden, and the request is not remembered: Show() has to be
  // called again once `loaded` is reported.
  void Show() override {
    shown_ = loaded_;
    if (g_config.visible) keep_banner_on_screen(unit_, shown_);
  }
  // `loaded_` is kept, so a later Show() brings the banner back without another load.
  void Hide() override {
    shown_ = false;
    keep_banner_on_screen(unit_, false);
  }
  // Screen pixels, rounded to the nearest; zero while hidden. If the canvas and banner scales
  // multiply to 0.75, the strip measures 270 x 42.
  AdSize Size() override {
    if (!shown_) return {};
    const float px = ui::Canvas::scale_for(Screen::height()) * banner_scale();
    return {static_cast<int>(kBannerW * px + 0.5f), static_cast<int>(kBannerH * px + 0.5f)};
  }
  bool shown() const { return shown_; }
  const std::string& unit() const { return unit_; }

 private:
  std::string unit_;
  BannerHandlers handlers_;
  // Shared with the queued answers, so the flag outlives the banner.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool loaded_ = false, shown_ = false;
};
// Borrowed pointers in order of creation; the banners belong to whoever called CreateBanner().
std::vector<LocalBanner*> g_banners;  // every live local banner

class LocalMobileAdsSdk : public IMobileAdsSdk {
 public:
  void Initialize(std::function<void()> completed) override {
    ++g_counts.mobileAdsInits;
    answer_in(g_config.initSeconds, std::move(completed));
  }
  // Full width and a twentieth of the height, by integer division: 1080 x 2400 gives 1080 x 120.
  // The local banner ignores it and keeps its own proportions.
  AdSize AnchoredAdaptiveSize() override { return {Screen::width(), Screen::height() / 20}; }
  std::unique_ptr<INativeBanner> CreateBanner(const std::string& unit, AdSize) override;
};

// Takes itself off g_banners on destruction. This destructor runs before the base one, so the list
// never holds a half-destroyed banner.
class TrackedBanner : public LocalBanner {
 public:
  using LocalBanner::LocalBanner;
  ~TrackedBanner() override { g_banners.erase(std::remove(g_banners.begin(), g_banners.end(), this), g_banners.end()); }
};

std::unique_ptr<INativeBanner> LocalMobileAdsSdk::CreateBanner(const std::string& unit, AdSize) {
  ++g_counts.bannersCreated;
  auto b = std::make_unique<TrackedBanner>(unit);
  g_banners.push_back(b.get());
  return b;
}

// ---- consent ----

class LocalConsentForm : public IConsentForm {
 public:
  // A configured error is answered after a delay and no dialog appears. Otherwise there is no
  // timed answer: `dismissed` waits for AnswerConsent().
  void Show(std::function<void(ConsentError)> dismissed) override {
    ++g_counts.formShows;
    if (g_config.formShowError) {
      answer_in(g_config.consentSeconds, [dismissed, e = g_config.formShowError] { dismissed(e); });
      return;
    }
    g_consent_state.showing = true;
    g_consent_state.dismissed = std::move(dismissed);
    keep_consent_on_screen();
  }
};

class LocalConsentSdk : public IConsentSdk {
 public:
  // The request is kept for LastConsentRequest(). The error is read on delivery, so a change made
  // while the answer waits still counts.
  void RequestConsentInfoUpdate(const ConsentRequest& request, std::function<void(ConsentError)> done) override {
    ++g_counts.consentUpdates;
    last_request = request;
    answer_in(g_config.consentSeconds, [done = std::move(done)] { done(g_config.consentUpdateError); });
  }
  bool IsConsentFormAvailable() override { return g_config.consentFormAvailable; }
  // The result is also chosen on delivery: either a null form with the error, or a new form
  // without one.
  void LoadConsentForm(std::function<void(std::shared_ptr<IConsentForm>, ConsentError)> done) override {
    ++g_counts.formLoads;
    answer_in(g_config.consentSeconds, [done = std::move(done)] {
      if (g_config.formLoadError) return done(nullptr, g_config.formLoadError);
      done(std::make_shared<LocalConsentForm>(), std::nullopt);
    });
  }
  ConsentStatus Status() override { return g_config.consentStatus; }
  ConsentRequest last_request;
};

// Built on first use and kept for the process, so references handed out by mediation_sdk() stay
// valid. The other two adapters work the same way.
LocalMediationSdk& local_mediation() {
  static LocalMediationSdk s;
  return s;
}
LocalMobileAdsSdk& local_mobile_ads() {
  static LocalMobileAdsSdk s;
  return s;
}
LocalConsentSdk& local_consent() {
  static LocalConsentSdk s;
  return s;
}

}  // namespace

IMediationSdk& mediation_sdk() { return g_mediation ? *g_mediation : local_mediation(); }
IMobileAdsSdk& mobile_ads_sdk() { return g_mobile_ads ? *g_mobile_ads : local_mobile_ads(); }
IConsentSdk& consent_sdk() { return g_consent ? *g_consent : local_consent(); }
// The slot borrows the adapter, which must outlive its use here; null brings the local one back.
void set_mediation_sdk(IMediationSdk* sdk) { g_mediation = sdk; }
void set_mobile_ads_sdk(IMobileAdsSdk* sdk) { g_mobile_ads = sdk; }
void set_consent_sdk(IConsentSdk* sdk) { g_consent = sdk; }

// Delivers what is due, then brings the pictures in line with the state those callbacks left. It
// needs calling regularly: without it no answer arrives, the close button stays hidden and a scene
// reload leaves the pictures missing.
void dispatch_ad_callbacks() {
  // Read once, so an answer queued by a callback is taken in this pass only if it is due by this
  // moment; later ones wait, which lets the loop end.
  const double now = real_time_since_startup();
  for (;;) {
    // Earliest first, then the one asked first: of two due at 1.5 with seq 4 and 5, 4 runs first.
    auto due = std::min_element(g_answers.begin(), g_answers.end(), [](const Answer& a, const Answer& b) {
      return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    if (due == g_answers.end() || due->due > now) break;
    // Moved out and erased before the call, because the callback may add to g_answers or clear it,
    // which would invalidate `due`.
    std::function<void()> run = std::move(due->run);
    g_answers.erase(due);
    run();  // may queue more answers
  }
  if (!g_config.visible) return;
  keep_interstitial_on_screen();
  keep_consent_on_screen();
  for (LocalBanner* b : g_banners) keep_banner_on_screen(b->unit(), b->shown());
}

// ---- LocalAds ----

LocalAdsConfig LocalAdsConfig::Defaults(bool visible) {
  LocalAdsConfig c;
  c.visible = visible;
  // Success and delay in seconds. Without test advertising a load still answers after 1 second,
  // but as a failure, so callers go through their retry path.
  c.interstitial = {visible, 1.0};
  c.banner = {visible, 1.5};
  c.consentFormAvailable = visible;
  // Required makes the consent flow show its form; NotRequired lets it pass without one.
  c.consentStatus = visible ? ConsentStatus::Required : ConsentStatus::NotRequired;
  if (visible) c.impression = ImpressionData{"local", "test-interstitial", "interstitial", 0.0};
  return c;
}

LocalAdsConfig& LocalAds::config() { return g_config; }
const LocalAds::Counts& LocalAds::counts() { return g_counts; }

// Without an argument the build setting decides. The interstitial and impression handlers go too,
// so a provider must subscribe again before it hears of later loads.
void LocalAds::Reset(std::optional<bool> visible) {
  g_config = LocalAdsConfig::Defaults(visible.value_or(settings::kTestAds));
  g_answers.clear();
  g_counts = {};
  g_inter = {};
  g_consent_state = {};
  remove(g_pictures.interstitial);
  remove(g_pictures.consent);
  for (auto& [unit, ref] : g_pictures.banners) remove(ref);
  g_pictures.banners.clear();
}

bool LocalAds::InterstitialShowing() { return g_inter.showing; }
bool LocalAds::ConsentShowing() { return g_consent_state.showing; }

// Ignored when nothing is showing, so a second press reports no second closing. The state is
// cleared before the handler runs, since that handler may start the next load.
void LocalAds::CloseInterstitial() {
  if (!g_inter.showing) return;
  g_inter.showing = false;
  remove(g_pictures.interstitial);
  if (g_inter.handlers.closed) g_inter.handlers.closed();
}

void LocalAds::AnswerConsent() {
  if (!g_consent_state.showing) return;
  g_consent_state.showing = false;
  // Set before the callback, which may load another form and check the status; while it read
  // Required, the dialog would come straight back.
  g_config.consentStatus = ConsentStatus::Obtained;
  remove(g_pictures.consent);
  // Moved out first, so a callback that shows another form can store its own `dismissed` without
  // overwriting the function being run.
  auto dismissed = std::move(g_consent_state.dismissed);
  if (dismissed) dismissed(std::nullopt);
}

// Reads the local adapter even when another is installed, so requests made to that other one do
// not appear here.
const ConsentRequest& LocalAds::LastConsentRequest() { return local_consent().last_request; }

std::vector<std::string> LocalAds::BannersShown() {
  std::vector<std::string> out;
  for (LocalBanner* b : g_banners)
    if (b->shown()) out.push_back(b->unit());
  return out;
}
