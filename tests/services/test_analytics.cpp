// Analytics: events to the SDK by name alone or with text values, a backend that is not ready
// (the attribution backend still hears every event), the attribution connects, the play-time
// milestones on the application clock across a reload, and the desktop event log (bounded, whole
// lines after a kill).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "build_settings.h"
#include "engine/core/engine.h"
#include "engine/storage/files.h"
#include "services/AnalyticsController.h"
#include "services/AnalyticsSdks.h"
#include "services/AttributionAnalytics.h"
#include "services/EventLog.h"
#include "services/MetricsController.h"
#include "tests/services/fake_sdks.h"
#include "tests/support/scene_harness.h"

using namespace eng;

namespace {

// The attribution backend, noting every event the controller hands it.
struct HeardAttribution : AttributionAnalytics {
  // Static, because a reload replaces the backend object and the test must still see what both the
  // old and the new one heard. It also outlives each test, so SetUp clears it.
  static inline std::vector<std::string> heard;
  // Notes the name before passing the call on, so an event counts as heard whatever the base class
  // then does with it.
  void LogEvent(const std::string& name, const AnalyticsParams* p) override {
    heard.push_back(name);
    AttributionAnalytics::LogEvent(name, p);
  }
};

// Both backends sit behind one controller, which lets the tests compare what each receives from
// the same call.
void build_analytics(World& w) {
  GameObject* go = w.create("Analytics");
  auto* metrics = go->add<MetricsController>();
  auto* attribution = go->add<HeardAttribution>();
  go->add<AnalyticsController>()->analyticsEvents = {Ref<AnalyticsEvents>(metrics), Ref<AnalyticsEvents>(attribution)};
}

// The fakes are declared before the harness, so they are destroyed after the world that uses them.
struct Analytics : ::testing::Test {
  FakeAnalyticsSdk sdk;
  FakeAttributionSdk attribution;
  test::SceneHarness h{build_analytics};
  // The fakes are installed before the scene loads, because the attribution backend connects
  // during loading and would otherwise reach another SDK.
  void SetUp() override {
    set_analytics_sdk(&sdk);
    set_attribution_sdk(&attribution);
    HeardAttribution::heard.clear();
    h.load();
    h.step();  // start: the dependency check is asked for
    // The tests call `answer` from another thread, where an empty function would end the process.
    // A failure here skips the test body instead.
    ASSERT_TRUE(sdk.answer);
  }
  void TearDown() override {
    set_analytics_sdk(nullptr);
    set_attribution_sdk(nullptr);
  }
  // Looks the instance up on each call, so after a reload it reaches the new controller.
  AnalyticsController& controller() { return *AnalyticsController::Instance; }
};

}  // namespace

TEST_F(Analytics, EventsReachTheSdkByNameAloneOrWithEveryValueAsText) {
  // No frame runs between this answer and the events below, so the backend must become ready as
  // soon as the answer arrives, even from another thread.
  sdk.answer_from_thread(DependencyStatus::Available);
  controller().LogEvent("load_inter");
  controller().LogEvent(kEventSelectContent, {{kParamContentType, std::string("hand")}, {kParamItemId, int64_t{0}}});
  // Parameters keep the order they were given in, not an alphabetical one. The values cover a
  // plain fraction, a negative integer, a number small enough to be written with an exponent
  // (1e-07) and an empty text, which still keeps its key.
  controller().LogEvent("mixed", {{"z", 0.25}, {"a", int64_t{-7}}, {"m", 1e-7}, {"s", std::string("")}});
  EXPECT_EQ(sdk.events, (std::vector<std::string>{"load_inter", "select_content|content_type=hand|item_id=0",
                                                  "mixed|z=0.25|a=-7|m=1e-07|s="}));
  EXPECT_TRUE(log_has("Analytics: load_inter"));
  EXPECT_TRUE(log_has("Analytics: select_content content_type=hand item_id=0"));
  EXPECT_EQ(HeardAttribution::heard, (std::vector<std::string>{"load_inter", "select_content", "mixed"}));
}

TEST_F(Analytics, WhileTheAnalyticsBackendIsNotReadyItMissesEventsAndAttributionStillHearsThem) {
  // The order of the cases matters: they share one backend, and once the check has been answered
  // the unanswered state cannot be had again.
  const struct {
    std::optional<DependencyStatus> answer;
    const char* error;  // the line a failed check writes, or none
  } cases[] = {
      {std::nullopt, nullptr},  // the check has not answered yet
      {DependencyStatus::UnavailableMissing, "Analytics: cannot run, dependencies unavailable (missing)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error ? c.error : "no answer");
    sdk.events.clear();
    HeardAttribution::heard.clear();
    if (c.answer) sdk.answer_from_thread(*c.answer);
    // Gives the backend frames in which to take in the answer that came from the other thread.
    h.step(2);
    controller().LogEvent("game_session_duration_5");
    controller().LogEvent(kEventSelectContent, {{kParamItemId, int64_t{0}}});
    EXPECT_TRUE(sdk.events.empty());
    EXPECT_EQ(HeardAttribution::heard, (std::vector<std::string>{"game_session_duration_5", "select_content"}));
    if (c.error) {
      // More frames after the failure, to show that the error is written once and not repeated on
      // each one.
      h.step(3);
      EXPECT_EQ(std::count(log_lines().begin(), log_lines().end(), c.error), 1);
    }
  }
}

// The list of connects grows from 1 after loading to 2 on resume and 3 after the reload, each with
// the same key and store.
TEST_F(Analytics, AttributionConnectsWithTheBuildKeyOnLoadAndOnEveryResume) {
  const std::string connect = std::string(settings::kAttributionKey) + " google_play";
  EXPECT_EQ(attribution.connects, std::vector<std::string>{connect});
  h.world.send_app_pause(true);
  EXPECT_EQ(attribution.connects.size(), 1u) << "pausing does not connect";
  h.world.send_app_pause(false);
  h.world.request_reload();
  h.step();
  EXPECT_EQ(attribution.connects, (std::vector<std::string>(3, connect))) << "resume, then the reloaded backend";
}

// The milestones are measured on a clock that belongs to the process, not the scene. A new
// controller therefore finds 5 and 10 minutes already passed and reports them again.
TEST_F(Analytics, PlayTimeMilestonesFollowTheApplicationClockAndAReloadReportsThePassedOnesAgain) {
  sdk.answer_from_thread(DependencyStatus::Available);
  ASSERT_LT(real_time_since_startup(), 60) << "this test counts minutes from the start of its process";
  // Jumps to one step short of the target and lets the frame add the rest. With the clock at 10 s,
  // minute 5 means advancing 290 s less one step, after which the frame lands on 300 s. The target
  // must lie ahead of the present time.
  auto at_minute = [&](double m) {
    advance_real_time(m * 60 - real_time_since_startup() - test::SceneHarness::kStep);
    h.step();  // the frame's own step lands the clock on the minute
  };
  // 4.99 minutes is 299.4 s, just over half a second before the first milestone.
  at_minute(4.99);
  EXPECT_TRUE(sdk.events.empty());
  at_minute(5);
  EXPECT_EQ(sdk.events, std::vector<std::string>{"game_session_duration_5"});
  // The jump from 5 to 12 passes over minute 10, whose milestone must still be reported, once.
  at_minute(12);
  EXPECT_EQ(sdk.events, (std::vector<std::string>{"game_session_duration_5", "game_session_duration_10"}));
  sdk.events.clear();
  HeardAttribution::heard.clear();
  h.world.request_reload();
  h.step();  // the new controller's task runs its first step as it is loaded
  h.step();  // the new backend starts and asks for its check
  // By now `answer` holds the new backend's callback, since its check replaced the one stored by
  // the old backend.
  sdk.answer_from_thread(DependencyStatus::Available);
  EXPECT_TRUE(sdk.events.empty()) << "events logged before the new backend was ready are dropped";
  EXPECT_EQ(HeardAttribution::heard, (std::vector<std::string>{"game_session_duration_5", "game_session_duration_10"}));
  at_minute(14.99);
  EXPECT_TRUE(sdk.events.empty());
  at_minute(15);
  EXPECT_EQ(sdk.events, std::vector<std::string>{"game_session_duration_15"});
  // Minute 30 is far enough on for a task that was still running to have reported something more.
  at_minute(30);
  EXPECT_EQ(sdk.events.size(), 1u) << "the task ends after 15 minutes";
}

// ---- the desktop event log ------------------------------------------------------------------

namespace {
// A file that does not exist gives an empty list, which the kill test relies on while its child
// has yet to write. A last line without a newline is returned like the others, so a torn record is
// visible to the caller.
std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The lines a killed writer finished: a last piece without its newline is not one of them (the
// log cuts it off when it is opened again).
size_t whole_lines_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  size_t n = 0;
  for (char c; in.get(c);) n += c == '\n';
  return n;
}

// The harness comes first because the path must be worked out after its fresh data directory is in
// place.
struct EventLogTest : ::testing::Test {
  test::SceneHarness h;  // a fresh data directory
  std::string path = eng::files::path_of(EventLog::kFileName);
};
}  // namespace

TEST_F(EventLogTest, TheDesktopAdaptersWriteOneJsonLinePerCall) {
  // The shared log outlives single tests, so it is closed here to make the next call open the file
  // in this test's directory.
  EventLog::Shared().Close();
  analytics_sdk().LogEvent("load_inter");
  analytics_sdk().LogEvent("select_content", {{"content_type", std::string("hand")}, {"item_id", std::string("0")}});
  attribution_sdk().Connect("NOT A KEY", StoreType::GooglePlay);
  const auto lines = lines_of(path);
  ASSERT_EQ(lines.size(), 3u);
  // Dereferences the parse result directly, so it may be used only on lines expected to be valid
  // JSON.
  auto j = [&](size_t i) { return *eng::json::parse(lines[i]); };
  EXPECT_EQ(j(0)["event"], "load_inter");
  // An event without parameters leaves the key out altogether instead of writing an empty object.
  EXPECT_FALSE(j(0).contains("params"));
  EXPECT_EQ(j(1)["params"].dump(), R"({"content_type":"hand","item_id":"0"})");
  EXPECT_EQ(j(2)["sdk"], "attribution");
  // The record says only whether the key was acceptable, so a bad key can be noticed without being
  // exposed.
  EXPECT_EQ(j(2)["key_ok"], false);
  EXPECT_EQ(lines[2].find("NOT A KEY"), std::string::npos) << "the key is not written down";
}

TEST_F(EventLogTest, TenThousandEventsWithAKillInTheMiddleLeaveOnlyWholeLines) {
  constexpr int kTotal = 10000;
  // The child says when it is halfway and keeps writing; it never finishes more than kTotal - 1
  // lines (then it waits), so the kill lands in the middle however late the parent gets to it.
  int halfway[2];
  ASSERT_EQ(::pipe(halfway), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EventLog log;
    for (int i = 0; i < kTotal - 1; ++i) {
      if (i == kTotal / 2) (void)!::write(halfway[1], "h", 1);
      log.Append({{"event", "spam"}, {"i", i}, {"pad", std::string(static_cast<size_t>(i % 97), 'x')}});
    }
    for (;;) ::pause();
  }
  char said = 0;
  ASSERT_EQ(::read(halfway[0], &said, 1), 1);
  ::close(halfway[0]);
  ::close(halfway[1]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const size_t written = whole_lines_of(path);
  ASSERT_LT(written, static_cast<size_t>(kTotal)) << "the child was killed too late to be in the middle";
  EventLog log;
  for (size_t i = written; i < kTotal; ++i) ASSERT_TRUE(log.Append({{"event", "after"}, {"i", i}}));
  const auto lines = lines_of(path);
  ASSERT_EQ(lines.size(), static_cast<size_t>(kTotal));
  for (size_t i = 0; i < lines.size(); ++i) {
    auto j = eng::json::parse(lines[i]);
    ASSERT_TRUE(j && j->is_object() && j->contains("event")) << "line " << i << ": " << lines[i];
  }
  EXPECT_EQ((*eng::json::parse(lines.back()))["event"], "after");
}

TEST_F(EventLogTest, ThePastFileIsMovedAsideSoTheLogStaysBounded) {
  constexpr size_t kMax = 4096;
  EventLog log(EventLog::kFileName, kMax);
  // Each record takes at least 20 bytes, so 1,000 of them come to 20,000 or more against a limit
  // of 4,096, and the file has to be moved aside several times.
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(log.Append({{"event", "e"}, {"i", i}}));
  EXPECT_LE(std::filesystem::file_size(path), kMax);
  EXPECT_LE(std::filesystem::file_size(path + ".1"), kMax);
  const auto current = lines_of(path), older = lines_of(path + ".1");
  ASSERT_FALSE(current.empty());
  ASSERT_FALSE(older.empty());
  EXPECT_EQ((*eng::json::parse(current.back()))["i"], 999);
  // The last number in the older file and the first in the current one must be neighbours. Records
  // from before the older file are gone, which is the price of the bound.
  EXPECT_EQ((*eng::json::parse(older.back()))["i"].get<int>() + 1, (*eng::json::parse(current.front()))["i"].get<int>())
      << "no event is lost at the move";
}

TEST_F(EventLogTest, ATornLastLineIsCutOffWhenTheLogIsOpenedAgain) {
  { std::ofstream(path) << R"({"event":"whole"})" << "\n" << R"({"event":"to)"; }
  // The stream above is closed at the end of its block, so the half record is in the file before
  // the log opens it.
  EventLog log;
  // If the torn text stayed, this record would be joined to it and both would be unreadable.
  ASSERT_TRUE(log.Append({{"event", "next"}}));
  EXPECT_EQ(lines_of(path), (std::vector<std::string>{R"({"event":"whole"})", R"({"event":"next"})"}));
}
