// The desktop game in a real window (under Xvfb in CI): start it, wait for the menu, click Play
// with the X pointer as a person would, and check on pictures of the real window that the menu
// gave way to the workshop; then ask it to quit and expect a clean exit.
//
// The pictures are compared with the same screens rendered headless in this process, so the test
// knows what the menu and the workshop look like without stored reference images.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "shell/C_Variable.h"
#include "tests/support/scene_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWidth = 540, kHeight = 960;  // the game's default window

// Output of a command line we build ourselves (no outside text reaches it).
std::string run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool have(const char* tool) { return !run(std::string("command -v ") + tool).empty(); }

uint32_t be32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A window dump from `xwd` (TrueColor, 24 or 32 bits per pixel) as an RGBA image.
std::optional<eng::Image> read_xwd(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), {});
  if (d.size() < 100) return std::nullopt;
  auto field = [&](int i) { return be32(&d[static_cast<size_t>(i) * 4]); };
  const uint32_t header = field(0), format = field(2), w = field(4), h = field(5), byte_order = field(7);
  const uint32_t bpp = field(11), stride = field(12), rmask = field(14), gmask = field(15), bmask = field(16);
  const uint32_t ncolors = field(19);
  if (format != 2 || (bpp != 32 && bpp != 24) || w == 0 || h == 0 || w > 8192 || h > 8192) return std::nullopt;
  const size_t pixels = header + static_cast<size_t>(ncolors) * 12;
  if (d.size() < pixels + static_cast<size_t>(stride) * h) return std::nullopt;
  auto channel = [](uint32_t v, uint32_t mask) {
    if (!mask) return uint8_t{0};
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return static_cast<uint8_t>((v & mask) >> shift);
  };
  eng::Image img = eng::Image::make(static_cast<int>(w), static_cast<int>(h));
  const size_t step = bpp / 8;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const unsigned char* p = &d[pixels + static_cast<size_t>(y) * stride + x * step];
      uint32_t v = 0;
      for (size_t b = 0; b < step; ++b) v |= uint32_t{p[byte_order == 0 ? b : step - 1 - b]} << (8 * b);
      uint8_t* o = img.at(static_cast<int>(x), static_cast<int>(y));
      o[0] = channel(v, rmask), o[1] = channel(v, gmask), o[2] = channel(v, bmask), o[3] = 255;
    }
  return img;
}

// Mean absolute difference per channel (0..255) over a coarse grid of the two pictures' common
// area, or of the part of it within `half` pixels of (cx, cy) (origin top-left): small where two
// renders of one screen differ only by filtering and animation phase.
struct Box {
  int cx, cy, half;
};
double difference(const eng::Image& a, const eng::Image& b, std::optional<Box> box = std::nullopt) {
  int x0 = 2, y0 = 2, x1 = std::min(a.width, b.width), y1 = std::min(a.height, b.height), grid = 6;
  if (box) {
    x0 = std::max(0, box->cx - box->half), x1 = std::min(x1, box->cx + box->half);
    y0 = std::max(0, box->cy - box->half), y1 = std::min(y1, box->cy + box->half);
    grid = 2;
  }
  double sum = 0;
  int n = 0;
  for (int y = y0; y < y1; y += grid)
    for (int x = x0; x < x1; x += grid) {
      const uint8_t* p = a.at(x, y);
      const uint8_t* q = b.at(x, y);
      for (int c = 0; c < 3; ++c) sum += std::abs(int{p[c]} - int{q[c]});
      n += 3;
    }
  return n ? sum / n : 255;
}

struct Headless {
  eng::Image menu, workshop;
  eng::Vec2 play;  // screen position of the Play button, origin bottom-left
};

// The menu at rest and the workshop's first step, rendered headless at the window's size.
std::optional<Headless> render_headless() {
  test::SceneHarness h(nullptr, {kWidth, kHeight, true});
  h.load();
  if (!h.run_until([] { return C_Variable::mc_this && game_state().m_activButton; }, 5)) return std::nullopt;
  h.run_seconds(1.5f);
  Headless out;
  const auto play = h.screen_of("ButtonPlay");
  if (!play || !h.renderer()->read_screen(out.menu)) return std::nullopt;
  out.play = *play;
  h.press("ButtonPlay");
  if (!h.run_until([] { return game_state().m_idStepLevel == 0 && game_state().m_activButton; }, 8)) return std::nullopt;
  h.run_seconds(1.5f);
  if (!h.renderer()->read_screen(out.workshop)) return std::nullopt;
  return out;
}

class Game {
 public:
  explicit Game(const fs::path& dir) : log_(dir / "game.log") {
    const std::string data = (dir / "data").string();
    fs::create_directories(data);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("SDL_VIDEODRIVER=", 0) && v.rfind("XDG_DATA_HOME=", 0)) env.push_back(v);
    }
    env.push_back("XDG_DATA_HOME=" + data);  // the player's data stays in the test's folder
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string exe = NAIL_APP_PATH;
    char* argv[] = {exe.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Game() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  // Asks the game to quit as the desktop does (SDL turns the signal into a quit event) and waits
  // for it; the exit status, or -1 if it did not end in time.
  int quit(std::chrono::milliseconds within) {
    kill(pid_, SIGTERM);
    for (auto waited = 0ms; waited < within; waited += 50ms) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }
  std::string log() const {
    std::ifstream f(log_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  pid_t pid() const { return pid_; }

 private:
  fs::path log_;
  pid_t pid_ = -1;
};

}  // namespace

TEST(RealWindowPlay, ClickPlayLeavesTheMenuForTheWorkshop) {
  if (!std::getenv("DISPLAY") || !have("xdotool") || !have("xwd")) GTEST_SKIP() << "no X display, xdotool or xwd";
  const auto refs = render_headless();
  ASSERT_TRUE(refs) << "the headless game did not reach the workshop";
  ASSERT_GT(difference(refs->menu, refs->workshop), 10) << "menu and workshop look alike: the test could not tell them apart";

  const fs::path dir = fs::temp_directory_path() / ("nail_real_window_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Game game(dir);
  ASSERT_TRUE(game.started());
  const std::string win = run("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(game.pid()) + " | head -n1");
  ASSERT_FALSE(win.empty()) << "no game window appeared; game log:\n" << game.log();

  auto capture = [&](const std::string& name) {
    const std::string path = (dir / (name + ".xwd")).string();
    run("xwd -silent -id " + win + " > " + path);
    auto img = read_xwd(path);
    if (img) eng::png_save_file((dir / (name + ".png")).string(), *img);
    return img;
  };
  // The game runs in real time: picture the window until two pictures in a row show what `done`
  // waits for, or the time is up; the last picture.
  auto capture_until = [&](const std::string& name, auto done) {
    std::optional<eng::Image> img;
    int in_a_row = 0;
    for (const auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
      img = capture(name);
      in_a_row = img && done(*img) ? in_a_row + 1 : 0;
      if (in_a_row == 2) break;
      std::this_thread::sleep_for(100ms);
    }
    return img;
  };
  // Play where it is on screen (X counts y from the top).
  const int x = static_cast<int>(std::lround(refs->play.x)), y = static_cast<int>(std::lround(kHeight - refs->play.y));
  // The menu has settled once Play rests where the headless menu shows it.
  const auto menu = capture_until("menu", [&](const eng::Image& im) {
    return difference(im, refs->menu, Box{x, y, 60}) < 4 && difference(im, refs->menu) < difference(im, refs->workshop);
  });
  ASSERT_TRUE(menu) << "could not read the window";
  EXPECT_EQ(menu->width, kWidth);
  EXPECT_EQ(menu->height, kHeight);
  const double menu_to_menu = difference(*menu, refs->menu), menu_to_work = difference(*menu, refs->workshop);
  EXPECT_LT(menu_to_menu, menu_to_work) << "the window does not show the menu";

  // Click Play, holding the button down for a few frames as a finger would.
  run("timeout 5 xdotool mousemove --sync --window " + win + " " + std::to_string(x) + " " + std::to_string(y));
  run("xdotool mousedown 1");
  std::this_thread::sleep_for(120ms);
  run("xdotool mouseup 1");

  // The fade to black and back, and the first step's controls.
  const auto workshop = capture_until("workshop", [&](const eng::Image& im) {
    return difference(im, refs->workshop) < 4 && difference(im, refs->workshop) < difference(im, refs->menu);
  });
  ASSERT_TRUE(workshop);
  const double work_to_work = difference(*workshop, refs->workshop), work_to_menu = difference(*workshop, refs->menu);
  EXPECT_LT(work_to_work, work_to_menu) << "after the click the window does not show the workshop";
  EXPECT_GT(difference(*menu, *workshop), 10) << "the screen did not change";
  EXPECT_NE(game.log().find("Start"), std::string::npos) << game.log();

  EXPECT_EQ(game.quit(10s), 0) << "no clean quit; game log:\n" << game.log();
  std::printf("menu: %.1f from headless menu, %.1f from workshop; workshop: %.1f from headless workshop, %.1f from menu\n",
              menu_to_menu, menu_to_work, work_to_work, work_to_menu);
  if (!HasFailure()) fs::remove_all(dir);  // on failure the pictures and the game's log stay for a look
}
