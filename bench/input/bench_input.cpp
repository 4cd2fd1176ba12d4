// Polygon tracing of the nail sprites, and the cost of the point query it buys.
// Target: tracing one nail sprite's outline takes under 1 ms. Traces every
// Sprite/Finger_*/Nail_*.png under the resource folder (or `--sprites=DIR`); without them, synthetic
// nails of 220-320 x 300-430 px. Side by side: a point query on the traced polygon against the
// alternative of sampling the sprite's alpha under the point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/rows.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/outline.h"
#include "engine/physics/physics2d.h"
#include "engine/render/png.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

#ifndef NAIL_RESOURCE_DIR
// This relative fallback resolves against the working directory; `--sprites=` replaces it at run
// time.
#define NAIL_RESOURCE_DIR "resources"
#endif

using namespace eng;
namespace fs = std::filesystem;

namespace {

// The name is both the tail of the benchmark's name and the key into g_summary, so it must be
// unique. Sprites from disk get their folder as a prefix, as in "Finger_0/Nail_1.png", because the
// same file name can occur in several finger folders.
struct NailImage {
  std::string name;
  Image image;
};

// A rounded nail: round tip on top, base corners of radius 24, antialiased over one pixel.
Image synthetic_nail(int w, int h) {
  Image im = Image::make(w, h);
  for (int ry = 0; ry < h; ++ry)
    for (int rx = 0; rx < w; ++rx) {
      // Pixel centres measured from the middle of the image with y upwards, so row 0 has the
      // largest y and the tip lands on top.
      const float x = rx + 0.5f - w * 0.5f, y = (h - ry - 0.5f) - h * 0.5f;
      // Above the middle the corner radius is half the shape's width, which makes the tip a
      // semicircle: 106 for w = 220. The 8 leaves a margin of 4 pixels on each side.
      const float r = y > 0 ? (w - 8) * 0.5f : 24.f;
      const float qx = std::fabs(x) - ((w - 8) * 0.5f - r), qy = std::fabs(y) - ((h - 8) * 0.5f - r);
      const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
      // Signed distance to the rounded box: negative inside, zero on the edge, positive outside.
      const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
      // Alpha falls from 255 at d = -0.5 to 0 at d = 0.5. On the edge itself 127.5 rounds to 128,
      // which still counts as a hit in BM_QueryAlphaSample.
      im.at(rx, ry)[3] = static_cast<uint8_t>(std::lround(std::clamp(0.5f - d, 0.f, 1.f) * 255));
    }
  return im;
}

std::vector<NailImage> load_nails(const fs::path& dir) {
  std::vector<NailImage> out;
  // With an error code, a missing folder makes is_directory return false instead of throwing, and
  // the synthetic nails take over.
  std::error_code ec;
  const fs::path sprites = dir / "Sprite";
  if (fs::is_directory(sprites, ec)) {
    std::vector<fs::path> files;
    for (const auto& finger : fs::directory_iterator(sprites, ec)) {
      if (!finger.is_directory() || finger.path().filename().string().rfind("Finger_", 0) != 0) continue;
      for (const auto& f : fs::directory_iterator(finger.path(), ec)) {
        const std::string n = f.path().filename().string();
        if (n.rfind("Nail_", 0) == 0 && f.path().extension() == ".png") files.push_back(f.path());
      }
    }
    // Directory order is unspecified. Sorting keeps the order of the benchmarks, and the nail that
    // QueryStage takes from the front, the same between runs.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
      std::string err;
      if (auto im = png_load_file(p.string(), &err))
        out.push_back({p.parent_path().filename().string() + "/" + p.filename().string(), std::move(*im)});
      else
        std::fprintf(stderr, "skipped %s: %s\n", p.string().c_str(), err.c_str());
    }
  }
  // Also reached when files were found but none could be decoded, so the result is never empty and
  // g_nails.front() is valid.
  if (out.empty()) {
    std::printf("No nail sprites under %s; tracing synthetic nails.\n", dir.string().c_str());
    const int sizes[][2] = {{220, 300}, {240, 340}, {260, 360}, {280, 390}, {300, 410}, {320, 430}};
    for (auto [w, h] : sizes)
      out.push_back({"synthetic " + std::to_string(w) + "x" + std::to_string(h), synthetic_nail(w, h)});
  }
  return out;
}

// Filled once in main before registration. The registered benchmarks hold pointers to its
// elements, so it must not be resized afterwards.
std::vector<NailImage> g_nails;

// Filled from two sides: BM_TraceNail writes the point counts and SummaryReporter the time. A time
// of 0 means that no timing was recorded.
struct Summary {
  double ns_per_trace = 0;
  int traced = 0, kept = 0;
};
std::map<std::string, Summary> g_summary;

void BM_TraceNail(benchmark::State& state, const NailImage* nail) {
  // Declared outside the loop so that the last trace survives for the counters below.
  Outline o;
  for (auto _ : state) {
    o = trace_outline(nail->image);
    benchmark::DoNotOptimize(o.points.data());
  }
  state.counters["points_traced"] = o.traced_points;
  state.counters["points_kept"] = static_cast<double>(o.points.size());
  // The library may call this function several times while it settles on an iteration count; plain
  // assignment makes the repeats harmless.
  g_summary[nail->name].traced = o.traced_points;
  g_summary[nail->name].kept = static_cast<int>(o.points.size());
}

// Point queries near the edge of the first nail, placed as the game places a zoomed nail.
struct QueryStage {
  World world;
  GameObject* nail = nullptr;
  SpriteRenderer* renderer = nullptr;
  std::vector<Vec2> probes;

  QueryStage() {
    nail = world.create("Nail");
    nail->layer = 8;
    nail->transform.local_position = {0, -1, -5};
    nail->transform.local_scale = {2.2f, 2.2f, 1};
    renderer = nail->add<SpriteRenderer>();
    renderer->sprite = Sprite::from_texture(Texture::from_image(g_nails.front().image), 640);
    PolygonCollider2D::add_traced(*nail);
    // Half the sprite's size in world units, after the nail's scale of 2.2.
    const Vec2 half = renderer->sprite->world_size() * 0.5f * 2.2f;
    for (int i = 0; i < 256; ++i) {
      const float a = static_cast<float>(i) * 2.39996f;
      // Cycles through seven steps from 0.7 to 1.2 of the half size, for example 0.95 at i % 7 =
      // 3, so the probes mix hits and misses.
      const float r = 0.7f + 0.5f * static_cast<float>(i % 7) / 6.f;  // inside to just outside
      probes.push_back({std::cos(a) * half.x * r, -1 + std::sin(a) * half.y * r});
    }
  }
};

void BM_QueryTracedPolygon(benchmark::State& state) {
  QueryStage s;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    // The mask 255 wraps the index over the 256 probes and works because that count is a power of
    // two. The last argument, 256, is 1 << 8, matching the nail's layer 8.
    hits += static_cast<bool>(physics2d::raycast(s.probes[i++ & 255], {0, 0}, 1.f, 256));
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// The alternative: no polygon, sample the sprite's alpha under the point at every query.
void BM_QueryAlphaSample(benchmark::State& state) {
  QueryStage s;
  const Sprite& sp = *s.renderer->sprite;
  const Image& im = sp.texture->pixels();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Vec2 p = s.probes[i++ & 255];
    // Undoes the nail's position and scale; z = -5 puts the point in the nail's own plane.
    const Vec3 local = s.nail->transform.inverse_transform_point({p.x, p.y, -5});
    const int px = static_cast<int>(std::floor(local.x * sp.ppu + sp.pivot.x * sp.rect.w));
    // Image rows run downwards while local y runs upwards, hence the subtraction from the height.
    // With a height of 300 and pivot 0.5, local y = 0 gives row 150.
    const int py = static_cast<int>(std::floor(sp.rect.h - (local.y * sp.ppu + sp.pivot.y * sp.rect.h)));
    // Probes reach past the sprite's rectangle, so the bounds test must come before the pixel
    // read; a point outside counts as a miss.
    if (px >= 0 && py >= 0 && px < sp.rect.w && py < sp.rect.h) hits += im.at(px, py)[3] >= 128;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Keeps the console output and remembers each trace's time for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const std::string prefix = "TraceNail/";
      // Skips the query benchmarks, and aggregate rows such as means, which would otherwise
      // overwrite a measured time.
      if (name.rfind(prefix, 0) != 0 || r.run_type != Run::RT_Iteration) continue;
      // The adjusted time is in the benchmark's own unit and is converted to nanoseconds: 250 us
      // becomes 250000.
      const double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond   ? 1e3
                                                  : r.time_unit == benchmark::kMillisecond ? 1e6
                                                                                            : 1.0);
      g_summary[name.substr(prefix.size())].ns_per_trace = ns;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = NAIL_RESOURCE_DIR;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    // This option is taken out before benchmark::Initialize sees the arguments; 10 is the length
    // of "--sprites=".
    if (std::strncmp(argv[i], "--sprites=", 10) == 0)
      dir = argv[i] + 10;
    else
      args.push_back(argv[i]);
  }
  int n = static_cast<int>(args.size());
  log_set_echo(false);
  g_nails = load_nails(dir);
  // Registered at run time because the set of sprites is known only after loading. The reference
  // matters: the address passed on must be that of the element in g_nails, not of a loop copy.
  for (const NailImage& nail : g_nails)
    benchmark::RegisterBenchmark(("TraceNail/" + nail.name).c_str(), BM_TraceNail, &nail)
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("QueryTracedPolygon", BM_QueryTracedPolygon);
  benchmark::RegisterBenchmark("QueryAlphaSample", BM_QueryAlphaSample);
  benchmark::Initialize(&n, args.data());
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  bench::Rows rows;
  const char* what = "nail outline trace, the slowest nail sprite";
  // No trace ran, for instance because a benchmark filter selected only the queries.
  if (g_summary.empty()) {
    rows.unmeasured(what, "filtered out", "< 1 ms");
    return rows.status();
  }
  std::printf("\nNail outline tracing (target: under 1 ms each)\n");
  std::printf("%-28s %10s %8s %8s\n", "sprite", "ms", "traced", "kept");
  double sum = 0, worst = 0;
  int measured = 0;
  for (const NailImage& nail : g_nails) {
    auto it = g_summary.find(nail.name);
    // Leaves sprites without a time out of the mean and the worst case.
    if (it == g_summary.end() || it->second.ns_per_trace <= 0) continue;
    const Summary& s = it->second;
    std::printf("%-28s %10.4f %8d %8d\n", nail.name.c_str(), s.ns_per_trace * 1e-6, s.traced, s.kept);
    sum += s.ns_per_trace;
    worst = std::max(worst, s.ns_per_trace);
    ++measured;
  }
  if (measured == 0) {
    rows.unmeasured(what, "filtered out", "< 1 ms");
    return rows.status();
  }
  std::printf("%d sprites: mean %.4f ms, worst %.4f ms: %s\n", measured, sum / measured * 1e-6, worst * 1e-6,
              worst < 1e6 ? "under 1 ms each" : "OVER the 1 ms target");
  // The verdict rests on the slowest sprite, not the mean; 1e6 ns is 1 ms. The label tells how
  // many sprites were measured, since a filter may have dropped some.
  rows.add(bench::format("%s (of %d)", what, measured), bench::format("%.3f ms", worst * 1e-6), "< 1 ms", worst < 1e6);
  return rows.status();
}
