// Desktop advertising adapters: the answers queue on the application clock and are delivered by
// dispatch_ad_callbacks() on the main thread; the test advertising is drawn as scene objects in
// the current world, made again after a scene reload while it should be on screen.
//
// Index: slots and the answer queue | test pictures | mediation | mobile ads | consent | LocalAds
#include "services/LocalAdSdks.h"

#include <algorithm>
#include <stdexcept>

#include "build_settings.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/pointer_handler.h"
#include "engine/physics/collider.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/resources.h"
#include "engine/render/sprite_renderer.h"

using namespace eng;

namespace {

// ---- slots and the answer queue ----

IMediationSdk* g_mediation = nullptr;
IMobileAdsSdk* g_mobile_ads = nullptr;
IConsentSdk* g_consent = nullptr;

struct Answer {
  double due;
  uint64_t seq;
  std::function<void()> run;
};
std::vector<Answer> g_answers;
uint64_t g_seq = 0;

void answer_in(double seconds, std::function<void()> run) {
  g_answers.push_back({real_time_since_startup() + seconds, ++g_seq, std::move(run)});
}

const char* kOff = "no advertising in this desktop build";

// Said when the mediation SDK starts, which is once per process.
void say_off() {
  log("Ads: this desktop build shows no advertising: nothing is ever ready (configure with "
                      "-DNAIL_TEST_ADS=ON for marked test advertising)");
}

LocalAdsConfig g_config = LocalAdsConfig::Defaults(settings::kTestAds);
LocalAds::Counts g_counts;

// ---- test pictures ----

// Above everything the game draws, the fade included; full-screen advertising above the banner.
constexpr int kBannerLayer = 200, kFullScreenLayer = 201;
constexpr float kAdZ = 0.4f;   // in front of the camera by this much less than the fade's 1 unit

// Presses on an advertisement's button.
class TestAdPress : public Component, public PointerHandler {
 public:
  std::function<void()> action;
  void on_press() override {
    if (action) action();
  }
};

// The screen in world units around the main camera: centre, half width, half height.
struct View {
  Vec3 centre;
  float half_w = 0.5625f, half_h = 1;
};
View view() {
  View v;
  if (Camera* cam = Camera::main()) {
    v.centre = cam->transform().position();
    v.half_h = cam->orthographic_size;
  }
  if (Screen::height() > 0) v.half_w = v.half_h * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  return v;
}

GameObject* picture(const char* name, GameObject* parent, const char* sprite, int order, Vec3 at,
                    int layer = kFullScreenLayer) {
  GameObject* go = create_object(name, parent);
  go->transform.local_position = at;
  auto* r = go->add<SpriteRenderer>();
  r->sprite = Resources::sprite(sprite);
  r->sorting_layer = layer;
  r->order = order;
  return go;
}

// A full-screen veil that takes every press meant for the game beneath it.
void veil(GameObject* root, float alpha) {
  GameObject* go = picture("veil", root, "Sprite/Overlay/Fade", 0, {0, 0, 0});
  go->transform.local_scale = {40, 40, 1};
  go->get<SpriteRenderer>()->color = {0.48f, 0.25f, 0.43f, alpha};
  go->add<BoxCollider2D>()->size = {1, 1};
}

GameObject* button(const char* name, GameObject* root, const char* sprite, Vec3 at, std::function<void()> action) {
  GameObject* go = picture(name, root, sprite, 3, at);
  go->add<BoxCollider2D>()->size = {0.2125f, 0.2125f};  // the 136-pixel button
  go->add<TestAdPress>()->action = std::move(action);
  return go;
}

struct Pictures {
  Ref<GameObject> interstitial, consent;
  std::map<std::string, Ref<GameObject>> banners;  // by unit id
} g_pictures;

struct InterstitialState {
  bool ready = false, showing = false, loading = false;
  double shown_at = 0;
  InterstitialHandlers handlers;
  std::function<void(const ImpressionData*)> impression;
} g_inter;

struct ConsentState {
  bool showing = false;
  std::function<void(ConsentError)> dismissed;
} g_consent_state;

void remove(Ref<GameObject>& r) {
  if (GameObject* go = r.get()) go->destroy();
  r.reset();
}

// The root of a full-screen advertisement, kept in front of the camera while `showing`: made with
// `fill` when missing (also after a scene reload), removed when not showing (then none).
GameObject* full_screen(Ref<GameObject>& ref, bool showing, const char* name, float veil_alpha, float dz,
                        void (*fill)(GameObject*), View& v) {
  if (!showing) {
    remove(ref);
    return nullptr;
  }
  if (!World::current()) return nullptr;
  v = view();
  GameObject* root = ref.get();
  if (!root) {
    root = create_object(name);
    veil(root, veil_alpha);
    fill(root);
    ref = root;
  }
  root->transform.local_position = {v.centre.x, v.centre.y, v.centre.z + kAdZ + dz};
  return root;
}

// Cards are 600 px wide at ppu 640; narrow screens scale them down.
float card_scale(const View& v) { return std::min(1.0f, (2 * v.half_w - 0.08f) / 0.9375f); }

void keep_interstitial_on_screen() {
  View v;
  GameObject* root = full_screen(g_pictures.interstitial, g_inter.showing, "ad-interstitial", 0.92f, 0, [](GameObject* r) {
    picture("ad-interstitial-card", r, "Ads/TestInterstitial", 1, {0, -0.02f, 0});
    button("ad-interstitial-close", r, "Ads/Close", {0, 0, -0.01f}, [] { LocalAds::CloseInterstitial(); })->set_active(false);
  }, v);
  if (!root) return;
  const float s = card_scale(v);
  if (GameObject* card = root->find_child("ad-interstitial-card")) card->transform.local_scale = {s, s, 1};
  if (GameObject* close = root->find_child("ad-interstitial-close")) {
    close->transform.local_position = {v.half_w - 0.16f, v.half_h - 0.16f, -0.01f};
    close->set_active(real_time_since_startup() >= g_inter.shown_at + g_config.closableAfterSeconds);
  }
}

void keep_consent_on_screen() {
  View v;
  GameObject* root = full_screen(g_pictures.consent, g_consent_state.showing, "ad-consent", 0.6f, 0.01f, [](GameObject* r) {
    picture("ad-consent-card", r, "Ads/Consent", 1, {0, 0.05f, 0});
    button("ad-consent-agree", r, "Ads/Agree", {-0.2f, -0.3f, -0.01f}, [] { LocalAds::AnswerConsent(); });
    button("ad-consent-decline", r, "Ads/Decline", {0.2f, -0.3f, -0.01f}, [] { LocalAds::AnswerConsent(); });
  }, v);
  if (!root) return;
  const float s = card_scale(v);
  root->transform.local_scale = {s, s, 1};
}

// The banner strip: 360 x 56 reference pixels at the top centre, narrowed so it stays between the
// corner buttons (which reach 0.27 units in from each side edge).
constexpr float kBannerW = 0.5625f, kBannerH = 0.0875f, kCornerButtons = 0.28f;
float banner_scale(const View& v) { return std::clamp((2 * v.half_w - 2 * kCornerButtons) / kBannerW, 0.2f, 1.0f); }

void keep_banner_on_screen(const std::string& unit, bool shown) {
  Ref<GameObject>& ref = g_pictures.banners[unit];
  if (!shown) return remove(ref);
  if (!World::current()) return;
  GameObject* go = ref.get();
  if (!go) {
    go = picture("ad-banner", nullptr, "Ads/TestBanner", 1, {}, kBannerLayer);
    ref = go;
  }
  const View v = view();
  const float s = banner_scale(v);
  go->transform.local_scale = {s, s, 1};
  go->transform.local_position = {v.centre.x, v.centre.y + v.half_h - kBannerH * s / 2, v.centre.z + kAdZ + 0.02f};
}

// ---- mediation ----

class LocalMediationSdk : public IMediationSdk {
 public:
  void Init(const std::string&, std::function<void()> completed) override {
    ++g_counts.mediationInits;
    if (g_config.initThrows) throw std::runtime_error("the mediation SDK could not start");
    if (!g_config.visible) say_off();
    answer_in(g_config.initSeconds, std::move(completed));
  }
  void SubscribeInterstitial(InterstitialHandlers h) override { g_inter.handlers = std::move(h); }
  void SubscribeImpressionSuccess(std::function<void(const ImpressionData*)> h) override { g_inter.impression = std::move(h); }
  bool IsInterstitialReady() override { return g_inter.ready; }
  void LoadInterstitial() override {
    ++g_counts.interstitialLoads;
    if (g_inter.loading) return;
    g_inter.loading = true;
    const LocalAdsConfig::Load plan = g_config.interstitial;
    answer_in(plan.seconds, [plan] {
      g_inter.loading = false;
      if (plan.succeed) {
        g_inter.ready = true;
        if (g_inter.handlers.ready) g_inter.handlers.ready();
      } else if (g_inter.handlers.loadFailed) {
        g_inter.handlers.loadFailed(204, g_config.visible ? "no fill" : kOff);
      }
    });
  }
  void ShowInterstitial() override {
    if (!g_inter.ready) return;
    ++g_counts.interstitialShows;
    g_inter.ready = false;
    g_inter.showing = true;
    g_inter.shown_at = real_time_since_startup();
    if (g_config.visible) keep_interstitial_on_screen();
    answer_in(0, [] {
      if (g_inter.handlers.opened) g_inter.handlers.opened();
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
  void Load() override {
    auto it = g_config.bannerByUnit.find(unit_);
    const LocalAdsConfig::Load plan = it != g_config.bannerByUnit.end() ? it->second : g_config.banner;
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
  void Show() override {
    shown_ = loaded_;
    if (g_config.visible) keep_banner_on_screen(unit_, shown_);
  }
  void Hide() override {
    shown_ = false;
    keep_banner_on_screen(unit_, false);
  }
  AdSize Size() override {
    if (!shown_) return {};
    const View v = view();
    const float px_per_unit = static_cast<float>(Screen::height()) / (2 * v.half_h);
    const float s = banner_scale(v);
    return {static_cast<int>(kBannerW * s * px_per_unit + 0.5f), static_cast<int>(kBannerH * s * px_per_unit + 0.5f)};
  }
  bool shown() const { return shown_; }
  const std::string& unit() const { return unit_; }

 private:
  std::string unit_;
  BannerHandlers handlers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool loaded_ = false, shown_ = false;
};
std::vector<LocalBanner*> g_banners;  // every live local banner

class LocalMobileAdsSdk : public IMobileAdsSdk {
 public:
  void Initialize(std::function<void()> completed) override {
    ++g_counts.mobileAdsInits;
    answer_in(g_config.initSeconds, std::move(completed));
  }
  AdSize AnchoredAdaptiveSize() override { return {Screen::width(), Screen::height() / 20}; }
  std::unique_ptr<INativeBanner> CreateBanner(const std::string& unit, AdSize) override;
};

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
  void RequestConsentInfoUpdate(const ConsentRequest& request, std::function<void(ConsentError)> done) override {
    ++g_counts.consentUpdates;
    last_request = request;
    answer_in(g_config.consentSeconds, [done = std::move(done)] { done(g_config.consentUpdateError); });
  }
  bool IsConsentFormAvailable() override { return g_config.consentFormAvailable; }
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
void set_mediation_sdk(IMediationSdk* sdk) { g_mediation = sdk; }
void set_mobile_ads_sdk(IMobileAdsSdk* sdk) { g_mobile_ads = sdk; }
void set_consent_sdk(IConsentSdk* sdk) { g_consent = sdk; }

void dispatch_ad_callbacks() {
  const double now = real_time_since_startup();
  for (;;) {
    auto due = std::min_element(g_answers.begin(), g_answers.end(), [](const Answer& a, const Answer& b) {
      return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    if (due == g_answers.end() || due->due > now) break;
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
  c.interstitial = {visible, 1.0};
  c.banner = {visible, 1.5};
  c.consentFormAvailable = visible;
  c.consentStatus = visible ? ConsentStatus::Required : ConsentStatus::NotRequired;
  if (visible) c.impression = ImpressionData{"local", "test-interstitial", "interstitial", 0.0};
  return c;
}

LocalAdsConfig& LocalAds::config() { return g_config; }
const LocalAds::Counts& LocalAds::counts() { return g_counts; }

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

void LocalAds::CloseInterstitial() {
  if (!g_inter.showing) return;
  g_inter.showing = false;
  remove(g_pictures.interstitial);
  if (g_inter.handlers.closed) g_inter.handlers.closed();
}

void LocalAds::AnswerConsent() {
  if (!g_consent_state.showing) return;
  g_consent_state.showing = false;
  g_config.consentStatus = ConsentStatus::Obtained;
  remove(g_pictures.consent);
  auto dismissed = std::move(g_consent_state.dismissed);
  if (dismissed) dismissed(std::nullopt);
}

const ConsentRequest& LocalAds::LastConsentRequest() { return local_consent().last_request; }

std::vector<std::string> LocalAds::BannersShown() {
  std::vector<std::string> out;
  for (LocalBanner* b : g_banners)
    if (b->shown()) out.push_back(b->unit());
  return out;
}
