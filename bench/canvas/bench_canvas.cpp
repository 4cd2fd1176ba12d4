// Benchmark of the nail canvas's brush against cairo, and of one frame of a fast swipe.
// The same soft strokes (the same dab centres, diameters and coverage profile: opaque out to
// radius - feather, then a linear fall to 0 at the radius) are drawn by cairo with a radial
// gradient per dab and by our stamp kernel; hard-edged cairo dabs are timed too. Rates count
// each dab as diameter^2 pixels for both sides. Also timed: the raw dab compositing rate (pixels
// with coverage composited per second), the SSE2 row loops against their plain twins, whole
// strokes through TextureCanvasQ's touch calls, and single swipe frames (touch, composite, write
// the texture's dirty rectangle) for each tool. All on one thread. Ends with a table of rates,
// ratios and the targets.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"
#include "nailart/DrawPlagin.h"
#include "nailart/canvas_brush.h"

namespace {

constexpr int kSurface = 512;
const eng::Color kPaint{0.9f, 0.25f, 0.55f, 1.f};

// Dab centres of a zigzag of strokes over the surface, a quarter diameter apart.
std::vector<eng::Vec2> dab_centres(float diameter) {
  std::vector<eng::Vec2> out;
  const float step = diameter / 4, margin = diameter;
  for (int row = 0; row < 6; ++row) {
    const float y0 = margin + row * (kSurface - 2 * margin) / 5;
    for (float x = margin; x < kSurface - margin; x += step)
      out.push_back({x, y0 + 25 * std::sin(x / 40)});
  }
  return out;
}

double dab_area(float diameter, size_t dabs) { return static_cast<double>(diameter) * diameter * dabs; }

// ---- cairo ------------------------------------------------------------------------------------

struct CairoCanvas {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSurface, kSurface);
  cairo_t* cr = cairo_create(surface);
  ~CairoCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

void BM_CairoSoftDabs(benchmark::State& state) {
  const float d = static_cast<float>(state.range(0)), r = d / 2, f = nailcanvas::dab_feather(d);
  const auto centres = dab_centres(d);
  CairoCanvas c;
  // One gradient, moved to each dab by its matrix: the cheapest way cairo offers.
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, r);
  cairo_pattern_add_color_stop_rgba(g, 0, kPaint.r, kPaint.g, kPaint.b, 1);
  cairo_pattern_add_color_stop_rgba(g, (r - f) / r, kPaint.r, kPaint.g, kPaint.b, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, kPaint.r, kPaint.g, kPaint.b, 0);
  for (auto _ : state) {
    for (const eng::Vec2& p : centres) {
      cairo_matrix_t m;
      cairo_matrix_init_translate(&m, -p.x, -p.y);
      cairo_pattern_set_matrix(g, &m);
      cairo_set_source(c.cr, g);
      cairo_arc(c.cr, p.x, p.y, r, 0, 2 * M_PI);
      cairo_fill(c.cr);
    }
    cairo_surface_flush(c.surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(c.surface));
  }
  cairo_pattern_destroy(g);
  state.counters["Mpx/s"] = benchmark::Counter(dab_area(d, centres.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CairoSoftDabsNewGradient(benchmark::State& state) {
  const float d = static_cast<float>(state.range(0)), r = d / 2, f = nailcanvas::dab_feather(d);
  const auto centres = dab_centres(d);
  CairoCanvas c;
  for (auto _ : state) {
    for (const eng::Vec2& p : centres) {
      cairo_pattern_t* g = cairo_pattern_create_radial(p.x, p.y, 0, p.x, p.y, r);
      cairo_pattern_add_color_stop_rgba(g, 0, kPaint.r, kPaint.g, kPaint.b, 1);
      cairo_pattern_add_color_stop_rgba(g, (r - f) / r, kPaint.r, kPaint.g, kPaint.b, 1);
      cairo_pattern_add_color_stop_rgba(g, 1, kPaint.r, kPaint.g, kPaint.b, 0);
      cairo_set_source(c.cr, g);
      cairo_arc(c.cr, p.x, p.y, r, 0, 2 * M_PI);
      cairo_fill(c.cr);
      cairo_pattern_destroy(g);
    }
    cairo_surface_flush(c.surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(c.surface));
  }
  state.counters["Mpx/s"] = benchmark::Counter(dab_area(d, centres.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CairoHardDabs(benchmark::State& state) {
  const float d = static_cast<float>(state.range(0)), r = d / 2;
  const auto centres = dab_centres(d);
  CairoCanvas c;
  cairo_set_source_rgba(c.cr, kPaint.r, kPaint.g, kPaint.b, 1);
  for (auto _ : state) {
    for (const eng::Vec2& p : centres) {
      cairo_arc(c.cr, p.x, p.y, r, 0, 2 * M_PI);
      cairo_fill(c.cr);
    }
    cairo_surface_flush(c.surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(c.surface));
  }
  state.counters["Mpx/s"] = benchmark::Counter(dab_area(d, centres.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- ours ---------------------------------------------------------------------------------------

nailcanvas::Rgba8 paint8() {
  auto b = [](float v) { return static_cast<uint8_t>(std::lround(v * 255)); };
  return {b(kPaint.r), b(kPaint.g), b(kPaint.b), 255};
}

// The canvas's dab kernel on the same centres (stamp prepared once per width, as the canvas does).
void BM_OursSoftDabs(benchmark::State& state) {
  const float d = static_cast<float>(state.range(0));
  const auto centres = dab_centres(d);
  const nailcanvas::DabMask mask = nailcanvas::make_dab_mask(d);
  const nailcanvas::Stamp stamp = nailcanvas::stamp_from_mask(mask, paint8());
  nailcanvas::Layer layer;
  layer.reset(kSurface, kSurface);
  // Pixels the dab really composites: those with any coverage (its round shape, not the empty
  // corners); the opaque middle is composited by copying, the soft rim by blending.
  const size_t blended = static_cast<size_t>(std::count_if(mask.alpha.begin(), mask.alpha.end(), [](uint8_t a) { return a > 0; }));
  for (auto _ : state) {
    for (const eng::Vec2& p : centres)
      benchmark::DoNotOptimize(nailcanvas::blend_stamp(layer, stamp, static_cast<int>(p.x - mask.size / 2),
                                                       static_cast<int>(p.y - mask.size / 2)));
    benchmark::ClobberMemory();
  }
  state.counters["Mpx/s"] = benchmark::Counter(dab_area(d, centres.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["blend_Gpx/s"] =
      benchmark::Counter(static_cast<double>(blended) * centres.size() * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

// The bare row loops on one long row in L1: the ceiling of the compositing rate, for the SSE2
// loops the canvas uses and their plain twins. Sources are premultiplied soft-rim pixels (no
// opaque or empty ones, which the canvas copies or skips without these loops).
enum RowLoop { kOver, kOverPortable, kAtop, kAtopPortable, kErase, kErasePortable };
void BM_OursRow(benchmark::State& state) {
  const int n = 1024;
  std::vector<uint8_t> dst(n * 4), src(n * 4), cover(n);
  for (int i = 0; i < n; ++i) {
    const uint8_t a = static_cast<uint8_t>(1 + (i * 13) % 253);
    for (int c = 0; c < 3; ++c) src[i * 4 + c] = static_cast<uint8_t>((i * 7 + c * 31) % (a + 1));
    src[i * 4 + 3] = a;
    cover[i] = a;
  }
  const std::vector<uint8_t> fresh = [&] {
    std::vector<uint8_t> d(n * 4);
    for (int i = 0; i < n * 4; ++i) d[i] = static_cast<uint8_t>(60 + i % 190);
    return d;
  }();
  dst = fresh;
  int round = 0;
  for (auto _ : state) {
    // Refreshed now and then so erasing does not settle on zeros.
    if (++round % 64 == 0) std::copy(fresh.begin(), fresh.end(), dst.begin());
    switch (state.range(0)) {
      case kOver: nailcanvas::over_row(dst.data(), src.data(), n); break;
      case kOverPortable: nailcanvas::over_row_portable(dst.data(), src.data(), n); break;
      case kAtop: nailcanvas::atop_row(dst.data(), src.data(), n); break;
      case kAtopPortable: nailcanvas::atop_row_portable(dst.data(), src.data(), n); break;
      case kErase: nailcanvas::erase_row(dst.data(), cover.data(), n); break;
      case kErasePortable: nailcanvas::erase_row_portable(dst.data(), cover.data(), n); break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["Gpx/s"] = benchmark::Counter(n * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

struct NailSetup {
  eng::TexturePtr texture;
  std::unique_ptr<DrawPlagin> bridge;
  int w, h;
  NailSetup(int w_, int h_) : w(w_), h(h_) {
    eng::Screen::set_size(720, 1280);  // scale 1: screen pixels are canvas pixels
    eng::Image nail = eng::Image::make(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float dx = (x + 0.5f - w / 2.f) / (w / 2.f - 2), dy = (y + 0.5f - h / 2.f) / (h / 2.f - 2);
        uint8_t* p = nail.at(x, y);
        p[0] = 250, p[1] = 205, p[2] = 215, p[3] = dx * dx + dy * dy <= 1 ? 255 : 0;
      }
    texture = eng::Texture::from_image(nail);
    bridge = std::make_unique<DrawPlagin>();
    bridge->f_Start(kPaint, 60, 5);
    bridge->f_AddBitmap(0, h / 2, eng::png_encode(nail), static_cast<int>(texture->handle()));
    bridge->f_SetStrokeWidth(60);
    bridge->f_SetColor(kPaint, false);
  }
  // Screen point of canvas point (x, y from the top).
  eng::Vec2 at(float x, float y) const { return {x, h - y}; }
};

// The same zigzag strokes through the canvas's touch calls: path, spacing, dabs, composing and
// the texture write included. Surface-sized canvas, every 4th dab centre as a touch.
void BM_OursSoftStrokesThroughCanvas(benchmark::State& state) {
  const float d = static_cast<float>(state.range(0));
  const auto centres = dab_centres(d);
  NailSetup s(kSurface, kSurface);
  s.bridge->f_SetStrokeWidth(d);
  for (auto _ : state) {
    eng::Vec2 last{};
    for (size_t i = 0; i < centres.size(); i += 4) {
      const bool first = i == 0 || centres[i].y - centres[i - 4].y > d;  // a new row starts a stroke
      const eng::Vec2 p = s.at(centres[i].x, centres[i].y);
      if (first) {
        if (i) s.bridge->f_TouchUp(last.x, last.y);  // lifted where the row ended
        s.bridge->f_TouchDown(p.x, p.y);
      } else {
        s.bridge->f_TouchDragg(p.x, p.y);
      }
      last = p;
    }
    s.bridge->f_TouchUp(last.x, last.y);
    benchmark::DoNotOptimize(s.texture->pixels().rgba.data());
  }
  state.counters["Mpx/s"] = benchmark::Counter(dab_area(d, centres.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// The headless window's software renderer, made once, which sends the texture's dirty rectangle
// to its GPU copy as a frame would; none when SDL gives no renderer.
eng::Renderer* uploader() {
  static std::unique_ptr<eng::Window> window = eng::Window::create({.width = 64, .height = 64, .headless = true});
  static std::unique_ptr<eng::Renderer> renderer = window ? eng::Renderer::create(*window, {}, nullptr) : nullptr;
  return renderer.get();
}

// One frame of a fast swipe on a phone-sized nail: the finger crosses 160 pixels per frame, back
// and forth, with a 60-pixel brush (or the tool named); the texture's rectangle is written and
// uploaded.
void BM_SwipeFrame(benchmark::State& state) {
  NailSetup s(240, 400);
  const int tool = static_cast<int>(state.range(0));
  std::vector<uint8_t> star = eng::png_encode([] {
    eng::Image im = eng::Image::make(32, 32);
    for (int y = 8; y < 24; ++y)
      for (int x = 8; x < 24; ++x) std::fill_n(im.at(x, y), 4, 255);
    return im;
  }());
  s.bridge->f_SetStars(star);
  if (tool == 1) s.bridge->f_SetColor(kPaint, true);
  if (tool == 2) s.bridge->f_SetEraser(), s.bridge->f_SetStrokeWidth(80);
  if (tool == 3) s.bridge->f_SetMask(true), s.bridge->f_SetStrokeWidth(10);
  if (tool == 4) s.bridge->f_SetObstraction(star, 60);
  if (tool == 2) s.bridge->f_FillColor(0);
  eng::Renderer* gpu = uploader();
  if (!gpu) state.SetLabel("no renderer: upload not timed");
  if (gpu) gpu->upload(*s.texture);  // the first upload makes the GPU copy
  const int64_t uploaded_before = gpu ? gpu->stats().uploaded_pixels : 0;
  const eng::Vec2 start = s.at(40, 40);
  s.bridge->f_TouchDown(start.x, start.y);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // A zigzag: 160 pixels across and 9 down per frame, wrapping to the top.
    const float x = (frame % 2) ? 200.f : 40.f, y = 40.f + static_cast<float>((frame * 9) % 320);
    const eng::Vec2 p = s.at(x, y);
    s.bridge->f_TouchDragg(p.x, p.y);
    if (gpu) gpu->upload(*s.texture);
    else s.texture->clear_dirty();
  }
  benchmark::DoNotOptimize(s.texture->pixels().rgba.data());
  if (gpu)
    state.counters["uploaded_px"] = benchmark::Counter(static_cast<double>(gpu->stats().uploaded_pixels - uploaded_before),
                                                       benchmark::Counter::kAvgIterations);
  state.counters["frame_ms"] = benchmark::Counter(1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_CairoSoftDabs)->Arg(60)->Arg(20);
BENCHMARK(BM_CairoSoftDabsNewGradient)->Arg(60)->Arg(20);
BENCHMARK(BM_CairoHardDabs)->Arg(60)->Arg(20);
BENCHMARK(BM_OursSoftDabs)->Arg(60)->Arg(20);
BENCHMARK(BM_OursSoftStrokesThroughCanvas)->Arg(60)->Arg(20);
BENCHMARK(BM_OursRow)->ArgName("loop")->DenseRange(kOver, kErasePortable);
BENCHMARK(BM_SwipeFrame)->ArgName("tool")->DenseRange(0, 4);

// Keeps every run's counters by name for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::map<std::string, double>> runs;
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      auto& m = runs[r.benchmark_name()];
      for (const auto& [k, c] : r.counters) m[k] = c.value;
    }
    ConsoleReporter::ReportRuns(reports);
  }
  double get(const std::string& name, const std::string& counter) {
    auto it = runs.find(name);
    if (it == runs.end()) return 0;
    auto jt = it->second.find(counter);
    return jt == it->second.end() ? 0 : jt->second;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TableReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  std::printf("\nSoft dab strokes, same centres, rate counted as dabs x diameter^2 (one core):\n");
  std::printf("  %-5s %14s %14s %14s %14s %14s %10s\n", "diam", "cairo grad", "cairo new grad", "cairo hard",
              "ours kernel", "ours canvas", "ratio");
  bool ok = true;
  for (int d : {60, 20}) {
    const std::string a = "/" + std::to_string(d);
    const double cg = rep.get("BM_CairoSoftDabs" + a, "Mpx/s"), cn = rep.get("BM_CairoSoftDabsNewGradient" + a, "Mpx/s");
    const double ch = rep.get("BM_CairoHardDabs" + a, "Mpx/s"), ok_k = rep.get("BM_OursSoftDabs" + a, "Mpx/s");
    const double oc = rep.get("BM_OursSoftStrokesThroughCanvas" + a, "Mpx/s");
    const double best_cairo_soft = std::max(cg, cn);
    const double ratio = best_cairo_soft > 0 ? oc / best_cairo_soft : 0;
    std::printf("  %-5d %10.1f Mpx/s %10.1f Mpx/s %10.1f Mpx/s %10.1f Mpx/s %10.1f Mpx/s %9.1fx\n", d, cg, cn, ch, ok_k,
                oc, ratio);
    std::printf("        ours through the canvas vs cairo's faster soft: %.1fx (target >= 10x: %s); vs cairo hard: %.1fx;"
                " our bare kernel vs cairo soft: %.1fx\n",
                ratio, ratio >= 10 ? "PASS" : "FAIL", ch > 0 ? oc / ch : 0, best_cairo_soft > 0 ? ok_k / best_cairo_soft : 0);
    ok &= ratio >= 10;
  }
  const double gpx = rep.get("BM_OursSoftDabs/60", "blend_Gpx/s");
  std::printf("\nDab compositing, pixels blended per second, 60-pixel dabs: %.2f Gpx/s (target >= 1: %s)\n", gpx,
              gpx >= 1 ? "PASS" : "FAIL");
  std::printf("Row loops on soft pixels, SSE2 vs plain:\n");
  const char* loops[] = {"over", "atop", "erase"};
  for (int l = 0; l < 3; ++l) {
    const double fast = rep.get("BM_OursRow/loop:" + std::to_string(2 * l), "Gpx/s");
    const double plain = rep.get("BM_OursRow/loop:" + std::to_string(2 * l + 1), "Gpx/s");
    std::printf("  %-6s %6.2f Gpx/s vs %6.2f Gpx/s: %.1fx\n", loops[l], fast, plain, plain > 0 ? fast / plain : 0);
  }
  ok &= gpx >= 1;
  const char* tools[] = {"brush 60", "glitter 60", "eraser 80", "spray 10", "pattern 60"};
  std::printf("\nOne fast swipe frame (160 px per frame on a 240x400 nail: touch, composite, write and upload the"
              " texture rect on the headless software renderer):\n");
  for (int t = 0; t < 5; ++t) {
    const double ms = rep.get("BM_SwipeFrame/tool:" + std::to_string(t), "frame_ms");
    std::printf("  %-11s %.3f ms (target < 0.5: %s)\n", tools[t], ms, ms < 0.5 ? "PASS" : "FAIL");
    ok &= ms < 0.5;
  }
  std::printf("\n%s\n", ok ? "all canvas targets met" : "some canvas targets missed");
  return 0;
}
