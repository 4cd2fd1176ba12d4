// Benchmark of the nail canvas against cairo painting the same pre-rendered dabs.
// Our side is the whole canvas: strokes come in as touches, the canvas spaces its dabs along the
// curve as the game does (a quarter width apart), blends them into the paint layer, lays the layer
// onto the nail's picture (the nail's alpha is the mask: nothing shows off the nail), tracks the
// dirty rectangle and writes it into the texture. cairo's side is only the blending: the very same
// marks (logged by the canvas: dab, glitter star or eraser mask, and where) painted one by one as
// pre-rendered premultiplied surfaces onto an ARGB32 surface. cairo is given each mark two ways:
// cairo_set_source_surface + cairo_paint of the premultiplied dab, and cairo_mask_surface of the
// dab's coverage under the solid paint colour (erasing: DEST_OUT); the faster one is the anchor.
// Both sides are counted in the same pixels: every pixel of a mark that has any coverage and
// lies on the canvas. The soft rim (coverage strictly between 0 and 255) is counted apart as the
// pixels really blended; the opaque middle of a dab is copied.
// The canvas is a nail picture of the game's size; every pass paints a fresh coat in the other
// colour (the eraser gets a filled nail back, untimed). The painters of a case take turns in
// short slices of thread time and each keeps its median pass, so a busy machine slows them alike.
// Also timed: the row loops in each form this CPU runs (plain, SSE2, AVX2), and single frames of
// a fast swipe for each tool. All on one thread. Ends with one row per target; exits 1 on a miss.
//   bench_canvas [benchmark flags]
//   bench_canvas --profile CASE [canvas|kernel|cairo [SECONDS]]   one painter alone (3 s), for a profiler
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/platform/screen.h"
#include "engine/platform/window.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "nailart/DrawPlagin.h"
#include "nailart/canvas_brush.h"

namespace {

// The canvas: the size of the game's nail pictures (the middle finger's is 242 x 368).
constexpr int kNailW = 242, kNailH = 368;
const eng::Color kPaint{0.9f, 0.25f, 0.55f, 1.f};

// ---- the strokes -------------------------------------------------------------------------------

// The cases: the brush at the widths the game sets (60 at set-up and for the pattern, 10 for the
// spray, 80 for the eraser) and at 20, with and without glitter, the eraser at 80 and the spray.
enum class Tool { Brush, Glitter, Eraser, Spray };
struct Case {
  const char* name;
  Tool tool;
  float width;
};
const Case kCases[] = {
    {"brush 10", Tool::Brush, 10},     {"brush 20", Tool::Brush, 20},     {"brush 60", Tool::Brush, 60},
    {"brush 80", Tool::Brush, 80},     {"glitter 20", Tool::Glitter, 20}, {"glitter 60", Tool::Glitter, 60},
    {"eraser 80", Tool::Eraser, 80},   {"spray 10", Tool::Spray, 10},
};
constexpr int kCaseCount = static_cast<int>(std::size(kCases));

// A glitter star: five soft points, 32 pixels, white with a warm rim.
std::vector<uint8_t> star_png() {
  eng::Image im = eng::Image::make(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const float dx = x + (sx + 0.5f) / 4 - 16, dy = y + (sy + 0.5f) / 4 - 16;
          const float a = std::atan2(dy, dx), r = std::hypot(dx, dy);
          const float edge = 7 + 8 * std::pow(std::fabs(std::cos(2.5f * a)), 3.f);
          inside += r <= edge;
        }
      uint8_t* p = im.at(x, y);
      p[0] = 255, p[1] = 250, p[2] = static_cast<uint8_t>(200 + inside * 3), p[3] = static_cast<uint8_t>(inside * 255 / 16);
    }
  return eng::png_encode(im);
}

// A canvas over an oval nail on a texture, with the case's tool.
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
    bridge->f_SetStars(star_png());
    bridge->f_SetStrokeWidth(60);
    bridge->f_SetColor(kPaint, false);
  }
  // As the game's tool table sets each tool.
  void use(const Case& c) {
    switch (c.tool) {
      case Tool::Brush: bridge->f_SetColor(kPaint, false); break;
      case Tool::Glitter: bridge->f_SetColor(kPaint, true); break;
      case Tool::Eraser:
        bridge->f_FillColor(0);  // something to erase
        bridge->f_SetEraser();
        break;
      case Tool::Spray: bridge->f_SetMask(true); break;
    }
    bridge->f_SetStrokeWidth(c.width);
  }
  // Screen point of canvas point (x, y from the top).
  eng::Vec2 at(float x, float y) const { return {x, h - y}; }
};

// Eight wavy strokes across the nail, one touch per brush width (at least 10 pixels) along them:
// a quick stroke, the finger a width further every frame. Each touch is one frame's call.
std::vector<std::vector<eng::Vec2>> strokes(float width) {
  std::vector<std::vector<eng::Vec2>> out;
  const float step = std::max(width, 10.f), margin = 20;
  for (int row = 0; row < 8; ++row) {
    const float y0 = margin + row * (kNailH - 2 * margin) / 7;
    std::vector<eng::Vec2> s;
    for (float x = margin; x < kNailW - margin + step; x += step) s.push_back({x, y0 + 15 * std::sin(x / 30)});
    out.push_back(std::move(s));
  }
  return out;
}

// One pass of the case's strokes through the bridge, reseeded so every pass lays the same marks.
void draw_strokes(NailSetup& s, const std::vector<std::vector<eng::Vec2>>& lines) {
  s.bridge->canvas().set_seed(27);
  for (const auto& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      const eng::Vec2 p = s.at(line[i].x, line[i].y);
      if (i == 0) s.bridge->f_TouchDown(p.x, p.y);
      else s.bridge->f_TouchDragg(p.x, p.y);
    }
    const eng::Vec2 end = s.at(line.back().x, line.back().y);
    s.bridge->f_TouchUp(end.x, end.y);
  }
}

// ---- the marks ---------------------------------------------------------------------------------

// What one pass lays, counted: covered pixels on the canvas, and of them the soft rim.
struct Work {
  std::vector<CanvasMark> marks;
  double covered = 0, soft = 0;
};

Work count_work(std::vector<CanvasMark> marks, int w, int h) {
  Work out;
  out.marks = std::move(marks);
  for (const CanvasMark& m : out.marks) {
    const int mw = m.stamp ? m.stamp->width : m.erased->size, mh = m.stamp ? m.stamp->height : m.erased->size;
    for (int y = std::max(0, -m.y); y < mh && m.y + y < h; ++y)
      for (int x = std::max(0, -m.x); x < mw && m.x + x < w; ++x) {
        const uint8_t a = m.stamp ? m.stamp->rgba[(static_cast<size_t>(y) * mw + x) * 4 + 3]
                                  : m.erased->alpha[static_cast<size_t>(y) * mw + x];
        const bool any = m.stamp ? (std::memcmp(&m.stamp->rgba[(static_cast<size_t>(y) * mw + x) * 4], "\0\0\0\0", 4) != 0)
                                 : a > 0;
        out.covered += any;
        out.soft += any && a < 255;
      }
  }
  return out;
}

// ---- cairo ------------------------------------------------------------------------------------

// cairo's ARGB32 is premultiplied in native-endian 32-bit words: B, G, R, A in memory here.
cairo_surface_t* cairo_premultiplied(const nailcanvas::Stamp& s) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width, s.height);
  cairo_surface_flush(out);
  uint8_t* d = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const uint8_t* p = &s.rgba[(static_cast<size_t>(y) * s.width + x) * 4];
      uint8_t* q = d + y * stride + x * 4;
      q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = p[3];
    }
  cairo_surface_mark_dirty(out);
  return out;
}

cairo_surface_t* cairo_coverage(const uint8_t* alpha, int w, int h, int step) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_surface_flush(out);
  uint8_t* d = cairo_image_surface_get_data(out);
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d[y * stride + x] = alpha[(static_cast<size_t>(y) * w + x) * step];
  cairo_surface_mark_dirty(out);
  return out;
}

// The logged marks of each case, made once by an untimed pass (the canvas stays alive so the
// marks' stamps do).
struct Logged {
  std::unique_ptr<NailSetup> setup;
  Work work;
};
Logged& logged(int c) {
  static std::map<int, Logged> all;
  auto it = all.find(c);
  if (it != all.end()) return it->second;
  Logged l;
  l.setup = std::make_unique<NailSetup>(kNailW, kNailH);
  l.setup->use(kCases[c]);
  std::vector<CanvasMark> marks;
  l.setup->bridge->canvas().set_mark_log(&marks);
  draw_strokes(*l.setup, strokes(kCases[c].width));
  l.setup->bridge->canvas().set_mark_log(nullptr);
  l.work = count_work(std::move(marks), kNailW, kNailH);
  return all.emplace(c, std::move(l)).first->second;
}

double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum CairoForm { kSourcePaint, kMask };

// cairo laying the logged marks, pre-rendered, in one of its two ways.
class CairoPainter {
 public:
  CairoPainter(const Work& work, int c, CairoForm form) : work_(work), form_(form) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kNailW, kNailH);
    cr_ = cairo_create(surface_);
    // One pre-rendered surface per distinct stamp or mask, made before timing.
    for (const CanvasMark& m : work.marks) {
      const void* key = m.stamp ? static_cast<const void*>(m.stamp) : m.erased;
      if (pre_.count(key)) continue;
      // Dabs of the paint colour go as coverage in the mask form; glitter stars keep their colours.
      const bool dab = m.stamp && m.stamp->width == m.stamp->height &&
                       std::fabs(static_cast<float>(m.stamp->width) - kCases[c].width - 2) < 1.5f;
      if (m.erased) pre_[key] = cairo_coverage(m.erased->alpha.data(), m.erased->size, m.erased->size, 1);
      else if (form == kMask && dab) pre_[key] = cairo_coverage(m.stamp->rgba.data() + 3, m.stamp->width, m.stamp->height, 4);
      else pre_[key] = cairo_premultiplied(*m.stamp);
    }
  }
  ~CairoPainter() {
    for (auto& [k, p] : pre_) cairo_surface_destroy(p);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  CairoPainter(const CairoPainter&) = delete;
  CairoPainter& operator=(const CairoPainter&) = delete;

  void pass() {
    for (const CanvasMark& m : work_.marks) {
      cairo_surface_t* p = pre_[m.stamp ? static_cast<const void*>(m.stamp) : m.erased];
      const bool coverage = cairo_image_surface_get_format(p) == CAIRO_FORMAT_A8;
      if (m.erased) {
        cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
        if (form_ == kMask) {
          cairo_set_source_rgba(cr_, 0, 0, 0, 1);
          cairo_mask_surface(cr_, p, m.x, m.y);
        } else {
          cairo_set_source_surface(cr_, p, m.x, m.y);
          cairo_paint(cr_);
        }
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
      } else if (coverage) {
        cairo_set_source_rgba(cr_, kPaint.r, kPaint.g, kPaint.b, kPaint.a);
        cairo_mask_surface(cr_, p, m.x, m.y);
      } else {
        cairo_set_source_surface(cr_, p, m.x, m.y);
        cairo_paint(cr_);
      }
    }
    cairo_surface_flush(surface_);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface_));
  }

 private:
  const Work& work_;
  CairoForm form_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::map<const void*, cairo_surface_t*> pre_;
};

// ---- ours ---------------------------------------------------------------------------------------

// The whole canvas: touches in, texture written. Every pass paints over the last one in another
// colour (the eraser finds the nail filled again, untimed), so each pass changes the pixels it
// reaches as a first coat would.
class CanvasPainter {
 public:
  explicit CanvasPainter(int c) : c_(c), s_(kNailW, kNailH), lines_(strokes(kCases[c].width)) { s_.use(kCases[c]); }
  // Thread seconds of the pass's strokes.
  double pass() {
    const Tool tool = kCases[c_].tool;
    if (tool == Tool::Eraser) {
      s_.bridge->f_SetColor(++turn_ % 2 ? kPaint : kOther, false);
      s_.bridge->f_FillColor(0);
      s_.bridge->f_SetEraser();
    } else {
      s_.bridge->f_SetColor(++turn_ % 2 ? kPaint : kOther, tool == Tool::Glitter);
    }
    const double t0 = thread_seconds();
    draw_strokes(s_, lines_);
    benchmark::DoNotOptimize(s_.texture->pixels().rgba.data());
    return thread_seconds() - t0;
  }

 private:
  static constexpr eng::Color kOther{0.3f, 0.6f, 0.95f, 1.f};
  int c_;
  NailSetup s_;
  std::vector<std::vector<eng::Vec2>> lines_;
  int turn_ = 0;
};

// The bare kernel on the same marks one by one: blending and erasing only, no path, batching,
// layers or texture.
class KernelPainter {
 public:
  explicit KernelPainter(const Work& work) : work_(work) { layer_.reset(kNailW, kNailH); }
  void pass() {
    for (const CanvasMark& m : work_.marks)
      benchmark::DoNotOptimize(m.stamp ? nailcanvas::blend_stamp(layer_, *m.stamp, m.x, m.y)
                                       : nailcanvas::erase_mask(layer_, *m.erased, m.x, m.y));
    benchmark::ClobberMemory();
  }

 private:
  const Work& work_;
  nailcanvas::Layer layer_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The painters of one case side by side: rounds in which each paints for a slice of thread time
// in turn (the order turning every round), so a busy machine slows them alike; per painter the
// median time of a pass, in Gpx/s of the case's covered pixels.
struct Rates {
  double cairo_source, cairo_mask, kernel, canvas;
};
Rates measure(int c) {
  const Work& work = logged(c).work;
  CairoPainter source(work, c, kSourcePaint), mask(work, c, kMask);
  KernelPainter kernel(work);
  CanvasPainter canvas(c);
  // Each gives the thread seconds of one pass.
  auto timed = [](auto& painter) {
    const double t0 = thread_seconds();
    painter.pass();
    return thread_seconds() - t0;
  };
  std::function<double()> passes[] = {[&] { return timed(source); }, [&] { return timed(mask); },
                                      [&] { return timed(kernel); }, [&] { return canvas.pass(); }};
  for (auto& p : passes) p();  // warm
  std::vector<double> seconds[4];
  constexpr int kRounds = 21;
  constexpr double kSlice = 0.004;
  for (int round = 0; round < kRounds; ++round)
    for (int i = 0; i < 4; ++i) {
      const int k = (i + round) % 4;
      int n = 0;
      double spent = 0;
      for (const double t0 = thread_seconds(); thread_seconds() - t0 < kSlice; ++n) spent += passes[k]();
      seconds[k].push_back(spent / n);
    }
  auto rate = [&](int k) { return work.covered * 1e-9 / median(seconds[k]); };
  return {rate(0), rate(1), rate(2), rate(3)};
}

// The bare row loops on one long row in L1, in each form: the ceiling of the compositing rate.
// Sources are premultiplied soft-rim pixels (no opaque or empty ones, which the canvas copies or
// skips without these loops).
enum RowLoop { kOver, kAtop, kErase };
void BM_Row(benchmark::State& state) {
  const RowLoop loop = static_cast<RowLoop>(state.range(0));
  const nailcanvas::RowLoops& form = nailcanvas::kernels(static_cast<nailcanvas::Isa>(state.range(1))).rows;
  if (!nailcanvas::cpu_runs(static_cast<nailcanvas::Isa>(state.range(1)))) {
    state.SkipWithError("not on this CPU");
    return;
  }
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
    switch (loop) {
      case kOver: form.over(dst.data(), src.data(), n); break;
      case kAtop: form.atop(dst.data(), src.data(), n); break;
      case kErase: form.erase(dst.data(), cover.data(), n); break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["Gpx/s"] = benchmark::Counter(n * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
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

BENCHMARK(BM_Row)->ArgNames({"loop", "isa"})->ArgsProduct({{kOver, kAtop, kErase},
                                                           {static_cast<int>(nailcanvas::Isa::Plain),
                                                            static_cast<int>(nailcanvas::Isa::Sse2),
                                                            static_cast<int>(nailcanvas::Isa::Avx2)}});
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

// One verdict line for the bench table.
struct Row {
  std::string what, measured, target;
  bool met;
};

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  // bench_canvas --profile CASE [canvas|kernel|cairo [SECONDS]]: only that painter of that case, for
  // three seconds or as many as given, to look at under a profiler or to set builds side by side.
  if (argc >= 3 && std::string(argv[1]) == "--profile") {
    const int c = std::clamp(std::atoi(argv[2]), 0, kCaseCount - 1);
    const std::string who = argc >= 4 ? argv[3] : "canvas";
    const Work& work = logged(c).work;
    CairoPainter cairo(work, c, kSourcePaint);
    KernelPainter kernel(work);
    CanvasPainter canvas(c);
    int n = 0;
    double spent = 0;
    const double seconds = argc >= 5 ? std::max(0.05, std::atof(argv[4])) : 3;
    for (const double t0 = thread_seconds(); thread_seconds() - t0 < seconds; ++n) {
      if (who == "canvas") {
        spent += canvas.pass();
        continue;
      }
      const double t1 = thread_seconds();
      who == "cairo" ? cairo.pass() : kernel.pass();
      spent += thread_seconds() - t1;
    }
    std::printf("%s, %s: %d passes, %.3f Gpx/s\n", kCases[c].name, who.c_str(), n, work.covered * n * 1e-9 / spent);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  TableReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);

  std::printf("\nThe same marks (covered pixels on the canvas per second, one core; cairo blends only, the canvas"
              " also walks the stroke, lays the layer on the nail and writes the texture rectangle):\n");
  std::printf("  %-11s %6s %13s %13s %13s %13s %13s %8s\n", "case", "marks", "cairo source", "cairo mask", "ours kernel",
              "ours canvas", "of it blended", "ratio");
  bool ok = true;
  std::vector<Row> rows;
  for (int c = 0; c < kCaseCount; ++c) {
    const Rates m = measure(c);
    const Work& work = logged(c).work;
    const double cs = m.cairo_source, cm = m.cairo_mask, k = m.kernel, v = m.canvas;
    const double soft = v * work.soft / work.covered, marks = static_cast<double>(work.marks.size());
    const double anchor = std::max(cs, cm), ratio = anchor > 0 ? v / anchor : 0;
    std::printf("  %-11s %6.0f %7.2f Gpx/s %7.2f Gpx/s %7.2f Gpx/s %7.2f Gpx/s %7.2f Gpx/s %7.2fx\n", kCases[c].name,
                marks, cs, cm, k, v, soft, ratio);
    const Case& cs_ = kCases[c];
    const bool ratio_target = (cs_.tool == Tool::Brush || cs_.tool == Tool::Glitter) && (cs_.width == 20 || cs_.width == 60);
    if (ratio_target)
      rows.push_back({"canvas " + std::string(cs_.name) + " px vs cairo pre-rendered dab", fmt("%.2fx", ratio), ">= 1.5x",
                      ratio >= 1.5});
    if (cs_.tool != Tool::Glitter)
      rows.push_back({"canvas " + std::string(cs_.name) + " px composited", fmt("%.2f Gpx/s", v), ">= 1 Gpx/s", v >= 1});
  }
  std::printf("\nRow loops on soft pixels, this CPU's forms (plain, SSE2, AVX2):\n");
  const char* loops[] = {"over", "atop", "erase"};
  for (int l = 0; l < 3; ++l) {
    std::printf("  %-6s", loops[l]);
    for (int isa = 0; isa < 3; ++isa)
      std::printf(" %6.2f Gpx/s", rep.get("BM_Row/loop:" + std::to_string(l) + "/isa:" + std::to_string(isa), "Gpx/s"));
    std::printf("\n");
  }
  std::printf("  dispatched form: %s\n", nailcanvas::isa_name(nailcanvas::best_isa()));
  const char* tools[] = {"brush 60", "glitter 60", "eraser 80", "spray 10", "pattern 60"};
  std::printf("\nOne fast swipe frame (160 px per frame on a 240x400 nail: touch, composite, write and upload the"
              " texture rect on the headless software renderer):\n");
  for (int t = 0; t < 5; ++t) {
    const double ms = rep.get("BM_SwipeFrame/tool:" + std::to_string(t), "frame_ms");
    std::printf("  %-11s %.3f ms\n", tools[t], ms);
    rows.push_back({"canvas swipe frame, " + std::string(tools[t]), fmt("%.3f ms", ms), "< 0.5 ms", ms > 0 && ms < 0.5});
  }
  std::printf("\n");
  for (const Row& r : rows) {
    std::printf("row: %s | %s | %s | %s\n", r.what.c_str(), r.measured.c_str(), r.target.c_str(), r.met ? "met" : "MISSED");
    ok &= r.met;
  }
  return ok ? 0 : 1;
}
