// Platform services: open_url hands the address to the opener as one argument (no shell) and
// logs it; SDL application events reach the world once per change; quit, the Android test and
// the application id.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "build_settings.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/services.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  // The process id and the running test's name keep parallel runs and different tests in separate
  // directories. current_test_info() is null outside a running test, so a TempDir can only be made
  // inside a test body.
  fs::path path = fs::temp_directory_path() / ("platform_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { fs::create_directories(path); }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure instead of throwing, because an exception leaving a
    // destructor would end the whole test program.
    fs::remove_all(path, ec);
  }
};

// Waits for the ".done" marker and not for p itself: the shell creates p as soon as it opens the
// redirection, before printf has filled it.
std::string wait_for_file(const fs::path& p) {
  // The opener runs detached; give it a few seconds to write what it received.
  for (int i = 0; i < 500 && !fs::exists(p.string() + ".done"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // After 500 waits of 10 ms, about five seconds, the read goes ahead anyway. A file that never
  // came gives an empty string, so the caller's comparison fails instead of hanging.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Listener : eng::Component {
  std::vector<std::string> heard;
  void on_app_pause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
  void on_app_quit() override { heard.push_back("quit"); }
};

// SDL_Event is a union, and window.event only has meaning when the type is SDL_WINDOWEVENT; the
// other types leave it at 0.
SDL_Event event(uint32_t type, uint8_t window_event = 0) {
  SDL_Event e{};
  e.type = type;
  e.window.event = window_event;
  return e;
}

}  // namespace

TEST(OpenUrl, PassesTheAddressAsOneArgumentWithoutAShell) {
  TempDir dir;
  const fs::path out = dir.path / "args";
  const fs::path opener = dir.path / "opener";
  // Records its argument count and arguments, NUL-separated, then marks itself done.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" > '" << out.string() << "'\ntouch '" << out.string()
                        << ".done'\n";
  // The temporary stream closed at the end of its statement, so the script is complete on disk
  // before it is made executable and started.
  fs::permissions(opener, fs::perms::owner_all);
  platform::set_url_program_for_tests(opener.string());
  eng::log_set_echo(false);

  const std::string urls[] = {
      "market://search?q=pub:NailStudio",
      "https://example.org/a b?x=1&y=$(touch " + (dir.path / "pwned").string() + ");`id`|cat",
      "it's \"quoted\"\n; rm -rf ~",
  };
  for (const std::string& url : urls) {
    // Both files must go before each address. A ".done" left from the last round would let
    // wait_for_file return at once with the previous output.
    fs::remove(out);
    fs::remove(out.string() + ".done");
    eng::log_clear();
    platform::open_url(url);
    EXPECT_TRUE(eng::log_has("Open URL: " + url));
    // The expected bytes are the count "1", a NUL, the address and a NUL. The explicit length 2 is
    // needed because a string built from the literal alone would stop at its NUL.
    EXPECT_EQ(wait_for_file(out), std::string("1\0", 2) + url + std::string(1, '\0'));
  }
  // A shell expanding the second address would have run its touch command and created this file.
  EXPECT_FALSE(fs::exists(dir.path / "pwned"));
  platform::set_url_program_for_tests("");
}

TEST(OpenUrl, RefusesOptionLikeAddressesAndLogsAMissingOpener) {
  TempDir dir;
  eng::log_set_echo(false);
  eng::log_clear();
  platform::set_url_program_for_tests((dir.path / "no such opener").string());
  platform::open_url("https://example.org");
  EXPECT_TRUE(eng::log_has("Open URL: https://example.org"));
  // Exactly two lines, the address and then the failure, and both are there when open_url returns,
  // so no waiting is needed.
  ASSERT_EQ(eng::log_lines().size(), 2u);
  EXPECT_NE(eng::log_lines()[1].find("Open URL failed: cannot start"), std::string::npos) << eng::log_lines()[1];

  for (const char* bad : {"--help", "-x", ""}) {
    // Cleared for each address, so an earlier refusal cannot satisfy the check for a later one.
    eng::log_clear();
    platform::open_url(bad);
    EXPECT_TRUE(eng::log_has("Open URL refused: not an address")) << bad;
  }
  platform::set_url_program_for_tests("");
}

TEST(AppEvents, ReachTheWorldOncePerChange) {
  // The paused and quit state lives outside the World, so it is reset here and again at the end to
  // keep it from reaching other tests.
  platform::reset_app_state_for_tests();
  eng::World w;
  auto* l = w.create("listener")->add<Listener>();
  const struct {
    SDL_Event e;
    platform::AppEvent want;
  } steps[] = {
      {event(SDL_MOUSEMOTION), platform::AppEvent::None},
      {event(SDL_APP_WILLENTERBACKGROUND), platform::AppEvent::Paused},
      {event(SDL_APP_DIDENTERBACKGROUND), platform::AppEvent::None},  // the pair's second half
      {event(SDL_APP_WILLENTERFOREGROUND), platform::AppEvent::Resumed},
      {event(SDL_APP_DIDENTERFOREGROUND), platform::AppEvent::None},
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED), platform::AppEvent::None},  // not paused
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED), platform::AppEvent::Paused},
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST), platform::AppEvent::None},
      {event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED), platform::AppEvent::Resumed},
      {event(SDL_QUIT), platform::AppEvent::Quit},
      {event(SDL_APP_TERMINATING), platform::AppEvent::None},
  };
  // The steps form one sequence, and each result depends on the state left by those before.
  // RESTORED gives None while nothing is paused, but Resumed after MINIMIZED.
  for (size_t i = 0; i < std::size(steps); ++i)
    EXPECT_EQ(platform::handle_app_event(steps[i].e, w), steps[i].want) << "step " << i;
  // Eleven events make five calls, one for each step that does not expect None.
  EXPECT_EQ(l->heard, (std::vector<std::string>{"pause", "resume", "pause", "resume", "quit"}));
  EXPECT_TRUE(platform::quit_requested());
  EXPECT_FALSE(platform::app_paused());
  platform::reset_app_state_for_tests();
  EXPECT_FALSE(platform::quit_requested());
}

TEST(Platform, QuitAndroidTestAndAppId) {
  platform::clear_quit_request();
  EXPECT_FALSE(platform::quit_requested());
  platform::quit();
  EXPECT_TRUE(platform::quit_requested());
  platform::clear_quit_request();

  EXPECT_FALSE(platform::is_android());  // these tests run on the desktop
  platform::set_is_android_for_tests(true);
  EXPECT_TRUE(platform::is_android());
  platform::set_is_android_for_tests(false);
  EXPECT_FALSE(platform::is_android());
  // nullopt drops the forced answer and returns to the platform's own.
  platform::set_is_android_for_tests(std::nullopt);
  EXPECT_FALSE(platform::is_android());

  EXPECT_STREQ(platform::app_id(), settings::kAppId);
  EXPECT_GT(std::strlen(platform::app_id()), 0u);
}
