// Start-up of the nail sprite library: every image decoded (and, with a headless renderer, its
// GPU texture created), as the game does it at scene start. Side by side in one run: the plain
// baseline of decoding each of the library's distinct images once with no library at all, the
// same library work without a renderer, and the alternative the shared cache was chosen over,
// where the sprite and the texture of one path are decoded separately. Ends with the ratios and
// the targets: start-up under 150 ms on one core, and the library's decoding within 1.25x of the
// plain baseline (what the library adds over decoding its images is small).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/rows.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_Variable.h"

using namespace eng;

namespace {

void load_library(benchmark::State& state, bool with_renderer) {
  log_set_echo(false);
  World world;
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  if (with_renderer) {
    window = Window::create({.width = 540, .height = 960, .headless = true});
    if (window) renderer = Renderer::create(*window, {}, &world);
    if (!renderer) {
      state.SkipWithError("no headless renderer");
      return;
    }
  }
  world.create("Variable")->add<C_Variable>()->f_Init();
  int uploads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Resources::set_root(NAIL_RESOURCE_DIR);  // an empty cache, as after a scene reload
    GameObject* go = world.create("SpriteNail");
    auto* lib = go->add<C_SpriteNail>();
    state.ResumeTiming();
    lib->f_Init();
    state.PauseTiming();
    if (renderer) uploads = renderer->stats().uploads;
    benchmark::DoNotOptimize(lib->ms_nailColor[24]);
    go->destroy();
    world.run_frame(0);  // frees the library; its GPU textures go with the images
    state.ResumeTiming();
  }
  state.counters["images"] = static_cast<double>(Resources::cached_count());
  if (renderer) state.counters["uploads"] = uploads;
}

void BM_LibraryStartup_DecodeAndUpload(benchmark::State& state) { load_library(state, true); }
void BM_LibraryStartup_DecodeOnly(benchmark::State& state) { load_library(state, false); }

// The library's paths in load order: the 103 sprites, then the 107 textures.
std::vector<std::string> library_paths() {
  std::vector<std::string> paths{"Sprite/NailStar"};
  for (int f = 0; f < 5; ++f)
    for (const char* layer : {"Color", "Nail", "Glare"})
      for (int s = 0; s < 5; ++s) paths.push_back("Sprite/Finger_" + std::to_string(f) + "/" + layer + "_" + std::to_string(s));
  for (int f = 0; f < 5; ++f)
    for (int s = 0; s < 5; ++s) paths.push_back("Sprite/Finger_" + std::to_string(f) + "/Color_" + std::to_string(s));
  for (int n = 0; n < 44; ++n) paths.push_back("Sprite/Ornament/Ornament_" + std::to_string(n));
  paths.push_back("Sprite/Ornament/OrnamentClear");
  for (int n = 0; n < 7; ++n) paths.push_back("Sprite/Abstract/Abstract_" + std::to_string(n));
  for (int k = 0; k < 2; ++k)
    for (int n = 0; n < 28; ++n) paths.push_back("Sprite/Decor/Decor_" + std::to_string(n));
  paths.push_back("Sprite/Decor/DecorClear");
  return paths;
}

void decode_all(benchmark::State& state, const std::vector<std::string>& paths) {
  Resources::set_root(NAIL_RESOURCE_DIR);
  for (auto _ : state) {
    std::vector<TexturePtr> out;
    out.reserve(paths.size());
    for (const std::string& p : paths)
      if (auto im = png_load_file(Resources::file_path(p, "png"))) out.push_back(Texture::from_image(std::move(*im), p));
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["decodes"] = static_cast<double>(paths.size());
}

// Baseline: each distinct image of the library decoded once (157 decodes), nothing else.
void BM_Baseline_DecodeEachImageOnce(benchmark::State& state) {
  std::vector<std::string> distinct;
  for (const std::string& p : library_paths())
    if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
  decode_all(state, distinct);
}

// Every sprite and every texture entry decoded on its own (210 decodes instead of 157).
void BM_LibraryStartup_NoSharedCache(benchmark::State& state) { decode_all(state, library_paths()); }

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        ms[r.benchmark_name()] = r.GetAdjustedRealTime();  // in the benchmark's unit, ms
    ConsoleReporter::ReportRuns(reports);
  }
  double get(const std::string& prefix) const {
    for (const auto& [name, v] : ms)
      if (name.rfind(prefix, 0) == 0) return v;
    return 0;
  }
};

}  // namespace

BENCHMARK(BM_Baseline_DecodeEachImageOnce)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LibraryStartup_DecodeAndUpload)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LibraryStartup_DecodeOnly)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_LibraryStartup_NoSharedCache)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) {
  // One core, as on a phone's main thread.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  sched_setaffinity(0, sizeof(one), &one);
  benchmark::Initialize(&argc, argv);
  RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  benchmark::Shutdown();

  const double base = rep.get("BM_Baseline_DecodeEachImageOnce");
  const double full = rep.get("BM_LibraryStartup_DecodeAndUpload");
  const double decode = rep.get("BM_LibraryStartup_DecodeOnly");
  const double nocache = rep.get("BM_LibraryStartup_NoSharedCache");
  bench::Rows rows;
  const char* startup = "nail library start-up, decode and upload, one core";
  const char* overhead = "nail library decode vs decoding each image once, one core";
  if (base <= 0) {
    rows.unmeasured(startup, "filtered out", "< 150 ms");
    return rows.status();
  }
  std::printf("\nNail sprite library start-up on one core, against decoding each image once (%.1f ms):\n", base);
  if (full > 0) std::printf("  library, decode and upload  %7.1f ms  %.2fx\n", full, full / base);
  if (decode > 0) std::printf("  library, decode only        %7.1f ms  %.2fx\n", decode, decode / base);
  if (nocache > 0) std::printf("  no shared cache (210)       %7.1f ms  %.2fx\n", nocache, nocache / base);
  if (full > 0)
    rows.add(startup, bench::format("%.1f ms", full), "< 150 ms", full < 150);
  else
    rows.unmeasured(startup, "no headless renderer", "< 150 ms");
  if (decode > 0)
    rows.add(overhead, bench::format("%.2fx its time", decode / base), "<= 1.25x", decode / base <= 1.25);
  else
    rows.unmeasured(overhead, "filtered out", "<= 1.25x");
  return rows.status();
}
