// Rendering costs, measured side by side in one run.
// 1. Start-up: decode every PNG under <resources>/Sprite and make its texture (CPU texture plus
//    the GPU copy on the headless renderer, and on OpenGL as the game uploads), one core. Target:
//    under 250 ms in all, on each.
// 2. Frame submission: 2,000 sprites through collection, sorting, batch building and
//    SDL_RenderGeometryRaw, batched against one draw call per sprite, on the software and the
//    OpenGL backends, with an empty frame as the baseline.
// 3. Overdraw on the real scene at 540x960: pixels covered in a frame (the renderer's count,
//    triangle areas clipped to the screen) over the screen's pixels, the worst frame of a second
//    in the menu, the workshop's whole hand at step 0 and a finger's close-up. Target: at most 3.
// Usage: bench_render [resource folder] [google benchmark flags]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/rows.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "scene/scene.h"
#include "tools/autoplayer/player.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct ImageCost {
  std::string path;
  int w = 0, h = 0;
  double decode_ms = 0, texture_ms = 0;
  bool ok = false;
};

// One pass over the files: decode, wrap as a Texture, upload to the GPU copy.
std::vector<ImageCost> load_all(const std::vector<fs::path>& files, const fs::path& base, Renderer& r) {
  std::vector<ImageCost> out;
  std::vector<TexturePtr> keep;  // textures stay alive, as the nail library keeps them
  for (const fs::path& f : files) {
    ImageCost c;
    c.path = fs::relative(f, base).string();
    auto t0 = Clock::now();
    std::optional<Image> im = png_load_file(f.string());
    c.decode_ms = ms_since(t0);
    if (im) {
      c.ok = true;
      c.w = im->width;
      c.h = im->height;
      t0 = Clock::now();
      TexturePtr t = Texture::from_image(std::move(*im), c.path);
      r.upload(*t);
      c.texture_ms = ms_since(t0);
      keep.push_back(std::move(t));
    }
    out.push_back(c);
  }
  return out;
}

enum class Backend { Software, Gpu };

std::unique_ptr<Window> open_window(Backend backend) {
  if (backend == Backend::Gpu) {
    // The GPU path without a display: SDL's offscreen driver with an OpenGL context (Mesa).
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return Window::create({.width = 540, .height = 960});
  }
  return Window::create({.width = 540, .height = 960, .headless = true});
}

double startup(const fs::path& root, Backend backend, bool bleed = true) {
  const fs::path sprites = root / "Sprite";
  std::vector<fs::path> files;
  std::error_code ec;
  if (fs::is_directory(sprites, ec))
    for (const auto& e : fs::recursive_directory_iterator(sprites, ec))
      if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::printf("== start-up: decode + texture for every image under %s\n", sprites.string().c_str());
  if (files.empty()) {
    std::printf("   no PNG files there yet (build the art first); start-up figure not measured\n\n");
    return -1;
  }
  World world;
  auto win = open_window(backend);
  auto r = win ? Renderer::create(*win, {.bleed_edges = bleed}, &world) : nullptr;
  if (!r || (backend == Backend::Gpu && r->software())) {
    std::printf("   no %s renderer here; skipped\n\n", backend == Backend::Gpu ? "GPU" : "headless");
    return -1;
  }
  // A first pass warms the file cache, as a phone's second launch would be; then three measured.
  load_all(files, root, *r);
  std::vector<std::vector<ImageCost>> runs;
  std::vector<double> totals;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    runs.push_back(load_all(files, root, *r));
    totals.push_back(ms_since(t0));
  }
  std::vector<size_t> by_time{0, 1, 2};
  std::sort(by_time.begin(), by_time.end(), [&](size_t a, size_t b) { return totals[a] < totals[b]; });
  const size_t median = by_time[1];
  const auto& run = runs[median];
  double decode = 0, tex = 0;
  long long pixels = 0;
  int failed = 0;
  const bool detail = backend == Backend::Software;  // the per-image table once is enough
  if (detail) std::printf("   %-44s %9s %10s %10s\n", "image", "size", "decode ms", "texture ms");
  for (const ImageCost& c : run) {
    if (detail)
    std::printf("   %-44s %4dx%-4d %10.3f %10.3f%s\n", c.path.c_str(), c.w, c.h, c.decode_ms, c.texture_ms,
                c.ok ? "" : "  (did not decode)");
    decode += c.decode_ms;
    tex += c.texture_ms;
    pixels += static_cast<long long>(c.w) * c.h;
    if (!c.ok) ++failed;
  }
  const double total = totals[median];
  std::printf("   %zu images, %.1f Mpixel, %d failed; renderer '%s'\n", run.size(), static_cast<double>(pixels) / 1e6,
              failed, r->backend().c_str());
  std::printf("   decode %.1f ms + texture %.1f ms = %.1f ms (median of 3; runs %.1f / %.1f / %.1f ms)\n", decode, tex,
              total, totals[0], totals[1], totals[2]);
  std::printf("   per image %.3f ms; %.0f Mpixel/s decoded\n", total / static_cast<double>(run.size()),
              static_cast<double>(pixels) / 1e3 / decode);
  std::printf("   against the 250 ms budget: %.2fx of it (%s)\n\n", total / 250.0, total < 250 ? "met" : "NOT met");
  return total;
}

// ---- frame submission ----------------------------------------------------------------------

struct FrameScene {
  World world;
  std::unique_ptr<Window> win;
  std::unique_ptr<Renderer> r;
  Camera* cam = nullptr;
};

// `sprites` sprites over `textures` textures, each `px` pixels across, spread over the screen with
// random turns, tints and orders (the worst case for batching: textures interleave in sort order).
std::unique_ptr<FrameScene> make_scene(int sprites, int textures, int px, bool batch, Backend backend) {
  auto s = std::make_unique<FrameScene>();
  s->win = open_window(backend);
  if (!s->win) return nullptr;
  s->r = Renderer::create(*s->win, {.batch = batch}, &s->world);
  if (!s->r || (backend == Backend::Gpu && s->r->software())) return nullptr;
  GameObject* cam = s->world.create("Main Camera");
  cam->transform.local_position = {0, 0, -10};
  s->cam = cam->add<Camera>();
  std::vector<SpritePtr> sp;
  for (int t = 0; t < textures; ++t) {
    Image im = Image::make(px, px);
    for (size_t i = 0; i < im.rgba.size(); i += 4) {
      im.rgba[i] = static_cast<uint8_t>(40 * t);
      im.rgba[i + 1] = 200;
      im.rgba[i + 2] = static_cast<uint8_t>(i);
      im.rgba[i + 3] = 255;
    }
    sp.push_back(Sprite::from_texture(Texture::from_image(std::move(im)), 480));  // 1 texel = 1 px
  }
  Random rnd(7);
  for (int i = 0; i < sprites; ++i) {
    GameObject* go = s->world.create("s");
    go->transform.local_position = {rnd.range(-0.55f, 0.55f), rnd.range(-1.f, 1.f), rnd.range(0.f, 10.f)};
    go->transform.local_rotation = Quat::about_z_degrees(rnd.range(0.f, 360.f));
    auto* sr = go->add<SpriteRenderer>();
    sr->sprite = sp[static_cast<size_t>(rnd.range(0, textures))];
    sr->color = {1, 1, 1, rnd.range(0.5f, 1.f)};
    sr->order = rnd.range(0, 4);
  }
  s->world.run_frame(1 / 60.f);  // uploads and first-frame starts out of the measurement
  return s;
}

// A whole frame: collect, sort, build, draw, present. Args: sprites, textures, px, batch, GPU.
void BM_Frame(benchmark::State& state) {
  const int sprites = static_cast<int>(state.range(0));
  const int textures = static_cast<int>(state.range(1));
  const int px = static_cast<int>(state.range(2));
  const bool batch = state.range(3) != 0;
  const Backend backend = state.range(4) ? Backend::Gpu : Backend::Software;
  auto s = make_scene(sprites, textures, px, batch, backend);
  if (!s) {
    state.SkipWithError("this backend is not available here");
    return;
  }
  const auto t0 = Clock::now();
  for (auto _ : state) s->world.run_frame(1 / 60.f);
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                    static_cast<double>(state.iterations());
  state.counters["draw_calls"] = s->r->stats().draw_calls;
  state.counters["us_per_frame"] = ns * 1e-3;
  state.SetLabel(s->r->backend() + ", " + (batch ? "batched" : "one call per sprite") + ", " +
                 std::to_string(textures) + " texture(s), " + std::to_string(px) + " px");
}

// Our CPU side alone: collection, sorting and batch building for 2,000 sprites, no drawing.
void BM_Prepare(benchmark::State& state) {
  auto s = make_scene(2000, static_cast<int>(state.range(0)), 4, true, Backend::Software);
  if (!s) {
    state.SkipWithError("no headless renderer");
    return;
  }
  int batches = 0;
  const auto t0 = Clock::now();
  for (auto _ : state) batches = s->r->prepare(*s->cam);
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                    static_cast<double>(state.iterations());
  state.counters["batches"] = batches;
  state.counters["ns_per_sprite"] = ns / 2000;
}

// ---- overdraw on the real scene -------------------------------------------------------------

struct SceneOverdraw {
  const char* where;
  double worst = -1;  // none: not reached
};

std::vector<SceneOverdraw> scene_overdraw() {
  std::vector<SceneOverdraw> out{{"menu"}, {"workshop, whole hand at step 0"}, {"workshop, a finger's close-up"}};
  const std::string dir = (fs::temp_directory_path() / "bench_render_overdraw").string();
  fs::remove_all(dir);
  auto game = autoplay::start_headless(540, 960, dir);
  if (!game) return out;
  game->world->load_scene(build_scene);
  autoplay::Player p(*game->world, game->renderer.get(), "");
  p.quiet = true;
  p.skip_frames_between_phases = false;
  game->renderer->set_frame_hook_enabled(true);  // every frame drawn, as the game draws them
  auto worst_of_a_second = [&] {
    double worst = 0;
    for (int i = 0; i < 60; ++i) {
      p.step();
      worst = std::max(worst, game->renderer->overdraw());
    }
    return worst;
  };
  p.step(150);  // the menu's intro has played
  out[0].worst = worst_of_a_second();
  if (p.press("ButtonPlay") && p.at_step(0)) {
    out[1].worst = worst_of_a_second();
    bool ok = true;
    for (int s = 0; s <= 4 && ok; ++s) ok = p.press("ButtonNext") && p.at_step(s + 1);
    if (ok && p.press("FingerButton_2") && p.at_step(7)) out[2].worst = worst_of_a_second();
  }
  game.reset();
  fs::remove_all(dir);
  return out;
}

}  // namespace

// Args: sprites, textures, sprite size in pixels, batching on, GPU backend.
BENCHMARK(BM_Prepare)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)
    ->Args({0, 1, 4, 1, 0})
    ->Args({2000, 1, 4, 1, 0})
    ->Args({2000, 1, 4, 0, 0})
    ->Args({2000, 8, 32, 1, 0})
    ->Args({0, 1, 4, 1, 1})
    ->Args({2000, 1, 4, 1, 1})
    ->Args({2000, 1, 4, 0, 1})
    ->Args({2000, 8, 32, 1, 1})
    ->Args({2000, 8, 32, 0, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  fs::path root = NAIL_BENCH_RESOURCE_DIR;
  if (argc > 1 && argv[1][0] != '-') {
    root = argv[1];
    for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
    --argc;
  }
  const double software = startup(root, Backend::Software);
  std::printf("== the same on the OpenGL backend (Mesa, offscreen), uploads with and without edge bleeding\n");
  const double with_bleed = startup(root, Backend::Gpu, true);
  const double without = startup(root, Backend::Gpu, false);
  if (with_bleed > 0 && without > 0)
    std::printf("   edge bleeding costs %.1f ms at start-up (%.2fx the upload without it)\n\n", with_bleed - without,
                with_bleed / without);
  std::printf("== frame: 2,000 sprites on 540x960, software (headless) and OpenGL (Mesa, offscreen) side by side;\n"
              "   the 0-sprite rows are the cost of clearing and presenting alone\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n== overdraw on the real scene at 540x960 (pixels covered / screen pixels, worst frame of a second)\n");
  const std::vector<SceneOverdraw> overdraw = scene_overdraw();
  for (const SceneOverdraw& o : overdraw) std::printf("   %-34s %.2f\n", o.where, o.worst);
  bench::Rows rows;
  for (const SceneOverdraw& o : overdraw) {
    const std::string what = std::string("overdraw at 540x960, ") + o.where;
    if (o.worst >= 0)
      rows.add(what, bench::format("%.2fx the screen", o.worst), "<= 3x", o.worst <= 3);
    else
      rows.unmeasured(what, "the scene did not get there", "<= 3x");
  }
  const std::pair<const char*, double> startups[] = {
      {"sprite start-up, decode + texture of every image, headless software", software},
      {"sprite start-up, decode + texture of every image, OpenGL with edge bleeding", with_bleed}};
  for (const auto& [what, ms] : startups)
    if (ms > 0)
      rows.add(what, bench::format("%.1f ms", ms), "< 250 ms", ms < 250);
    else
      rows.unmeasured(what, "no images or no renderer", "< 250 ms");
  return rows.status();
}
