// Platform services: xdg-open through fork/exec (a pipe reports a failed exec), the quit flag, the
// Android test, the application id, and SDL's application events turned into world events.
#include "engine/platform/services.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "build_settings.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace platform {
namespace {

std::string g_url_program;  // empty: xdg-open
bool g_quit = false;
bool g_quit_sent = false;
bool g_paused = false;
std::optional<bool> g_android_override;

#ifndef __ANDROID__
// Starts `program url` detached (grandchild of ours, so no zombie is left) and waits only until the
// exec has happened or failed.
void launch(const std::string& program, const std::string& url) {
  const char* argv[] = {program.c_str(), url.c_str(), nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    eng::log(std::string("Open URL failed: pipe: ") + std::strerror(errno));
    return;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls from here on: other threads (audio) existed at the fork.
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      const int null_fd = ::open("/dev/null", O_RDWR);
      if (null_fd >= 0) ::dup2(null_fd, STDIN_FILENO);
      ::setsid();
      ::execvp(argv[0], const_cast<char* const*>(argv));
      const int err = errno;
      [[maybe_unused]] ssize_t w = ::write(report[1], &err, sizeof err);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  ::close(report[1]);
  if (child < 0) {
    eng::log(std::string("Open URL failed: fork: ") + std::strerror(errno));
    ::close(report[0]);
    return;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t r;
  while ((r = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (r == static_cast<ssize_t>(sizeof err))
    eng::log("Open URL failed: cannot start " + program + ": " + std::strerror(err));
  else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    eng::log("Open URL failed: cannot start " + program);
}
#endif

}  // namespace

void open_url(std::string_view url) {
  const std::string u(url);
  eng::log("Open URL: " + u);
  // An address that looks like an option would be read as one by the opener.
  if (u.empty() || u.front() == '-' || u.find('\0') != std::string::npos) {
    eng::log("Open URL refused: not an address");
    return;
  }
#ifdef __ANDROID__
  if (SDL_OpenURL(u.c_str()) != 0) eng::log(std::string("Open URL failed: ") + SDL_GetError());
#else
  launch(g_url_program.empty() ? std::string("xdg-open") : g_url_program, u);
#endif
}

void set_url_program_for_tests(std::string program) { g_url_program = std::move(program); }

void quit() { g_quit = true; }
bool quit_requested() { return g_quit; }
void clear_quit_request() { g_quit = false; }

bool is_android() {
  if (g_android_override) return *g_android_override;
#ifdef __ANDROID__
  return true;
#else
  return false;
#endif
}

void set_is_android_for_tests(std::optional<bool> value) { g_android_override = value; }

const char* app_id() { return settings::kAppId; }

AppEvent handle_app_event(const SDL_Event& e, eng::World& world) {
  bool pause = false, resume = false, quit_now = false;
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      pause = true;
      break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
      resume = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) pause = true;
      else if (e.window.event == SDL_WINDOWEVENT_RESTORED) resume = true;
      break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quit_now = true;
      break;
    default:
      break;
  }
  // Background and minimise events come in pairs (will/did); the world hears each change once.
  if (pause && !g_paused) {
    g_paused = true;
    world.send_app_pause(true);
    return AppEvent::Paused;
  }
  if (resume && g_paused) {
    g_paused = false;
    world.send_app_pause(false);
    return AppEvent::Resumed;
  }
  if (quit_now) {
    g_quit = true;
    if (g_quit_sent) return AppEvent::None;
    g_quit_sent = true;
    world.send_app_quit();
    return AppEvent::Quit;
  }
  return AppEvent::None;
}

bool app_paused() { return g_paused; }

void reset_app_state_for_tests() {
  g_paused = false;
  g_quit = false;
  g_quit_sent = false;
}

}  // namespace platform
