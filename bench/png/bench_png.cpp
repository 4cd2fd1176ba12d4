// Benchmark of the PNG codec against the other PNG libraries Debian offers (libpng, libspng,
// stb_image / stb_image_write), on a deterministic 1080x1920 game-like RGBA picture. It also times
// the filter/level pairings the encoder was chosen from, and ends with a table of ratios and the
// codec's targets: encode >= 5x faster than libpng's defaults at <= 1.35x its size, decode within
// 1.2x of the fastest decoder here. Repetitions are interleaved and the best of each is compared.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <spng.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/png/libpng_encode.h"
#include "engine/render/png.h"

namespace {

using Bytes = std::vector<uint8_t>;
using eng::Image;

// ---- the picture ----------------------------------------------------------------------------
// A phone-screen card: soft vertical and radial gradients, flat UI panels, glossy nails with
// glitter, a noisy sticker with half-transparent pixels, soft shadows, transparent rounded corners.

uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Source-over blend of a straight-alpha colour onto a straight-alpha pixel.
void blend(uint8_t* d, float r, float g, float b, float a) {
  const float da = d[3] / 255.f, oa = a + da * (1 - a);
  if (oa <= 0) return;
  auto mix = [&](float s, uint8_t dc) {
    const float v = (s * a + dc / 255.f * da * (1 - a)) / oa;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
  };
  d[0] = mix(r, d[0]);
  d[1] = mix(g, d[1]);
  d[2] = mix(b, d[2]);
  d[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

Image game_picture(int w, int h) {
  Image im = Image::make(w, h);
  const float margin = 24, radius = 80;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float qx = std::max({margin + radius - fx, fx - (w - margin - radius), 0.f});
      const float qy = std::max({margin + radius - fy, fy - (h - margin - radius), 0.f});
      const float cover = std::clamp(0.5f - (std::sqrt(qx * qx + qy * qy) - radius), 0.f, 1.f);
      if (cover <= 0) continue;
      const float t = fy / h, u = fx / w, cx = u - 0.3f, cy = t - 0.25f;
      const float glow = std::exp(-(cx * cx + cy * cy) * 6.f);
      blend(im.at(x, y), 1.0f - 0.15f * t, std::min(0.78f - 0.2f * t + 0.15f * glow, 1.f),
            std::min(0.86f + 0.1f * t + 0.08f * glow, 1.f), cover * (1.0f - 0.35f * t));
    }
  struct Panel {
    int x0, y0, x1, y1;
    float r, g, b;
  };
  const Panel panels[] = {{80, 1500, 1000, 1840, 1, 1, 1},
                          {120, 1540, 400, 1800, 0.98f, 0.55f, 0.65f},
                          {440, 1540, 720, 1800, 0.55f, 0.8f, 0.95f},
                          {760, 1540, 960, 1800, 1, 0.9f, 0.45f},
                          {80, 60, 1000, 200, 0.5f, 0.35f, 0.7f}};
  for (const Panel& p : panels)
    for (int y = p.y0; y < std::min(p.y1, h); ++y)
      for (int x = p.x0; x < std::min(p.x1, w); ++x) blend(im.at(x, y), p.r, p.g, p.b, 1);
  uint64_t seed = 12345;
  for (int i = 0; i < 5; ++i) {
    const float cx = 180.f + i * 180, cy = 700.f + (i % 2) * 120, rx = 70, ry = 130;
    const float cr = 0.9f - 0.1f * i, cg = 0.3f + 0.1f * i, cb = 0.5f + 0.08f * i;
    for (int y = int(cy - ry - 2); y <= int(cy + ry + 2); ++y)
      for (int x = int(cx - rx - 2); x <= int(cx + rx + 2); ++x) {
        const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
        const float cover = std::clamp(0.5f - (std::sqrt(dx * dx + dy * dy) - 1) * rx, 0.f, 1.f);
        if (cover <= 0) continue;
        const float shade = 0.85f + 0.075f * (1 - dy);
        const float shine = std::exp(-std::pow((dx + 0.35f) * 5, 2.f)) * 0.5f;
        blend(im.at(x, y), std::min(cr * shade + shine, 1.f), std::min(cg * shade + shine, 1.f),
              std::min(cb * shade + shine, 1.f), cover);
        if (i % 2 == 0 && cover >= 1 && (splitmix(seed) & 31) == 0) {
          const float k = 0.6f + (splitmix(seed) & 255) / 640.f;
          blend(im.at(x, y), k, k, std::min(k + 0.1f, 1.f), 1);
        }
      }
  }
  for (int y = 1100; y < 1350; ++y)
    for (int x = 300; x < 780; ++x) {
      const uint64_t v = splitmix(seed);
      const float n = (static_cast<float>(v & 255) / 255.f - 0.5f) * 0.12f;
      blend(im.at(x, y), 0.8f + n, 0.7f + n, std::min(0.95f + n, 1.f), 0.5f + 0.5f * ((v >> 8) & 1));
    }
  for (int k = 0; k < 3; ++k) {
    const float cx = 250.f + k * 300, cy = 400, r0 = 110;
    for (int y = int(cy - r0 * 1.5f); y < int(cy + r0 * 1.5f); ++y)
      for (int x = int(cx - r0 * 1.5f); x < int(cx + r0 * 1.5f); ++x) {
        const float a = std::clamp(1.2f - std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r0, 0.f, 1.f);
        if (a > 0) blend(im.at(x, y), 0.2f, 0.1f, 0.3f, a * 0.6f);
      }
  }
  return im;
}

// ---- other encoders ----------------------------------------------------------------------

using bench::libpng_encode;

Bytes spng_encode(const Image& im, int level, int filter_choice) {
  spng_ctx* c = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1);
  if (level >= 0) spng_set_option(c, SPNG_IMG_COMPRESSION_LEVEL, level);
  if (filter_choice >= 0) spng_set_option(c, SPNG_FILTER_CHOICE, filter_choice);
  spng_ihdr h{};
  h.width = static_cast<uint32_t>(im.width);
  h.height = static_cast<uint32_t>(im.height);
  h.bit_depth = 8;
  h.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(c, &h);
  Bytes out;
  if (spng_encode_image(c, im.rgba.data(), im.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0) {
    size_t n = 0;
    int err = 0;
    auto* buf = static_cast<uint8_t*>(spng_get_png_buffer(c, &n, &err));
    if (buf) out.assign(buf, buf + n);
    std::free(buf);
  }
  spng_ctx_free(c);
  return out;
}

void stb_write(void* ctx, void* data, int n) {
  auto* out = static_cast<Bytes*>(ctx);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
}

Bytes stb_encode(const Image& im) {
  Bytes out;
  stbi_write_png_to_func(stb_write, &out, im.width, im.height, 4, im.rgba.data(), im.width * 4);
  return out;
}

// ---- candidate encoders: one filter choice + one libdeflate level ---------------------------
// The pairings the codec's encoder was picked from. "choose" picks per row the filter with the
// smallest sum of absolute signed residuals, the usual adaptive heuristic.

enum Filter { kNone, kSub, kUp, kPaeth, kChoose };
const char* const kFilterNames[] = {"none", "sub", "up", "paeth", "choose"};

uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

// One loop per filter so that the time is the filter's and not the dispatch's.
void filter_row(int f, const uint8_t* cur, const uint8_t* prev, uint8_t* out, size_t n) {
  static const uint8_t zeros[8192] = {};
  if (!prev) prev = zeros;  // rows are at most 8192 bytes here
  const size_t head = std::min<size_t>(4, n);
  switch (f) {
    case kNone:
      std::memcpy(out, cur, n);
      break;
    case kSub:
      std::memcpy(out, cur, head);
      for (size_t i = 4; i < n; ++i) out[i] = static_cast<uint8_t>(cur[i] - cur[i - 4]);
      break;
    case kUp:
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
      break;
    default:
      for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
      for (size_t i = 4; i < n; ++i)
        out[i] = static_cast<uint8_t>(cur[i] - paeth(cur[i - 4], prev[i], prev[i - 4]));
      break;
  }
}

void put32(uint8_t* p, uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

Bytes candidate_encode(const Image& im, Filter filter, int level) {
  const size_t row = size_t(im.width) * 4, h = size_t(im.height);
  Bytes raw((row + 1) * h), trial(row);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* cur = im.rgba.data() + y * row;
    const uint8_t* prev = y ? cur - row : nullptr;
    int f = filter;
    if (filter == kChoose) {
      uint64_t best = UINT64_MAX;
      for (int k = kNone; k <= kPaeth; ++k) {
        filter_row(k, cur, prev, trial.data(), row);
        uint64_t sum = 0;
        for (uint8_t v : trial) sum += static_cast<uint64_t>(std::abs(static_cast<int8_t>(v)));
        if (sum < best) best = sum, f = k;
      }
    }
    static const uint8_t kPngFilterType[] = {0, 1, 2, 4};
    raw[y * (row + 1)] = kPngFilterType[f];
    filter_row(f, cur, prev, &raw[y * (row + 1) + 1], row);
  }
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  const size_t bound = libdeflate_zlib_compress_bound(c, raw.size());
  Bytes out(8 + 25 + 12 + bound + 12);
  const uint8_t sig[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  std::memcpy(out.data(), sig, 8);
  uint8_t* p = out.data() + 8;
  put32(p, 13);
  std::memcpy(p + 4, "IHDR", 4);
  put32(p + 8, uint32_t(im.width));
  put32(p + 12, uint32_t(im.height));
  const uint8_t rest[5] = {8, 6, 0, 0, 0};
  std::memcpy(p + 16, rest, 5);
  put32(p + 21, uint32_t(libdeflate_crc32(0, p + 4, 17)));
  p += 25;
  const size_t zn = libdeflate_zlib_compress(c, raw.data(), raw.size(), p + 8, bound);
  libdeflate_free_compressor(c);
  put32(p, uint32_t(zn));
  std::memcpy(p + 4, "IDAT", 4);
  put32(p + 8 + zn, uint32_t(libdeflate_crc32(0, p + 4, zn + 4)));
  p += 12 + zn;
  put32(p, 0);
  std::memcpy(p + 4, "IEND", 4);
  put32(p + 8, uint32_t(libdeflate_crc32(0, p + 4, 4)));
  out.resize(size_t(p + 12 - out.data()));
  return out;
}

// ---- other decoders -----------------------------------------------------------------------

Bytes libpng_decode(const Bytes& file) {
  png_image im;
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  Bytes out;
  if (png_image_begin_read_from_memory(&im, file.data(), file.size())) {
    im.format = PNG_FORMAT_RGBA;
    out.resize(PNG_IMAGE_SIZE(im));
    if (!png_image_finish_read(&im, nullptr, out.data(), 0, nullptr)) out.clear();
  }
  png_image_free(&im);
  return out;
}

Bytes spng_decode(const Bytes& file) {
  spng_ctx* c = spng_ctx_new(0);
  spng_set_png_buffer(c, file.data(), file.size());
  size_t n = 0;
  Bytes out;
  if (spng_decoded_image_size(c, SPNG_FMT_RGBA8, &n) == 0) {
    out.resize(n);
    if (spng_decode_image(c, out.data(), n, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) out.clear();
  }
  spng_ctx_free(c);
  return out;
}

Bytes stb_decode(const Bytes& file) {
  int w = 0, h = 0, n = 0;
  uint8_t* d = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
  Bytes out;
  if (d) out.assign(d, d + size_t(w) * h * 4);
  stbi_image_free(d);
  return out;
}

Bytes ours_decode(const Bytes& file) {
  auto im = eng::png_decode(file);
  return im ? std::move(im->rgba) : Bytes{};
}

// ---- runs and the table -------------------------------------------------------------------

struct Entry {
  std::string group, name;
  size_t size = 0;
  double best_ms = 0;
};
std::map<std::string, Entry> g_entries;  // by benchmark name

class BestOfReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      auto& e = g_entries[r.run_name.function_name];
      const double ms = r.GetAdjustedRealTime();  // every benchmark reports in milliseconds
      if (e.best_ms == 0 || ms < e.best_ms) e.best_ms = ms;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void add(const std::string& group, const std::string& name, size_t size, std::function<void()> fn) {
  const std::string id = group + "/" + name;
  g_entries[id] = {group, name, size, 0};
  benchmark::RegisterBenchmark(id.c_str(), [fn](benchmark::State& st) {
    for (auto _ : st) fn();
  })->Unit(benchmark::kMillisecond)->Repetitions(7)->MinTime(0.15);
}

const Entry* find(const std::string& id) {
  auto it = g_entries.find(id);
  return it == g_entries.end() || it->second.best_ms == 0 ? nullptr : &it->second;
}

}  // namespace

int main(int argc, char** argv) {
  const Image picture = game_picture(1080, 1920);
  const Bytes libpng_file = libpng_encode(picture, -1, -1);
  const Bytes ours_file = eng::png_encode(picture);

  // Every encoder's output must decode back to the picture, and every decoder must agree.
  struct Enc {
    const char* name;
    std::function<Bytes()> fn;
  };
  const std::vector<Enc> encoders = {
      {"ours", [&] { return eng::png_encode(picture); }},
      {"libpng default (6, adaptive)", [&] { return libpng_encode(picture, -1, -1); }},
      {"libpng 1, up", [&] { return libpng_encode(picture, 1, PNG_FILTER_UP); }},
      {"spng default", [&] { return spng_encode(picture, -1, -1); }},
      {"spng 1, up", [&] { return spng_encode(picture, 1, SPNG_FILTER_CHOICE_UP); }},
      {"stb_image_write", [&] { return stb_encode(picture); }},
  };
  for (const Enc& e : encoders) {
    const Bytes file = e.fn();
    if (ours_decode(file) != picture.rgba || libpng_decode(file) != picture.rgba) {
      std::fprintf(stderr, "bench_png: %s does not round-trip the picture\n", e.name);
      return 1;
    }
    add("encode", e.name, file.size(), [f = e.fn] { benchmark::DoNotOptimize(f()); });
  }
  for (Filter f : {kNone, kSub, kUp, kPaeth, kChoose})
    for (int level : {1, 3, 6}) {
      if (f == kPaeth && level == 6) continue;
      const Bytes file = candidate_encode(picture, f, level);
      if (ours_decode(file) != picture.rgba) {
        std::fprintf(stderr, "bench_png: candidate %s/%d does not round-trip\n", kFilterNames[f], level);
        return 1;
      }
      add("candidate", std::string(kFilterNames[f]) + " + libdeflate " + std::to_string(level),
          file.size(), [&picture, f, level] { benchmark::DoNotOptimize(candidate_encode(picture, f, level)); });
    }

  struct Dec {
    const char* name;
    Bytes (*fn)(const Bytes&);
  };
  const Dec decoders[] = {{"ours", ours_decode}, {"libpng", libpng_decode}, {"spng", spng_decode},
                          {"stb_image", stb_decode}};
  const std::pair<const char*, const Bytes*> files[] = {{"our file", &ours_file},
                                                        {"libpng's file", &libpng_file}};
  for (const auto& [file_name, file] : files)
    for (const Dec& d : decoders) {
      if (d.fn(*file) != picture.rgba) {
        std::fprintf(stderr, "bench_png: %s decodes %s wrongly\n", d.name, file_name);
        return 1;
      }
      add(std::string("decode ") + file_name, d.name, file->size(),
          [fn = d.fn, bytes = file] { benchmark::DoNotOptimize(fn(*bytes)); });
    }

  // Interleave the repetitions so that a slow moment of the machine is shared by all.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  BestOfReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const Entry* base = find("encode/libpng default (6, adaptive)");
  const Entry* ours = find("encode/ours");
  std::printf("\nPNG codec, 1080x1920 RGBA game picture (%zu bytes raw), best of 7 runs\n",
              picture.rgba.size());
  bool pass = true;
  if (base) {
    std::printf("\n%-34s %9s %10s %12s %12s\n", "encoder", "ms", "bytes", "speed/libpng", "size/libpng");
    for (const auto& group : {"encode", "candidate"})
      for (const auto& [id, e] : g_entries)
        if (e.group == group && e.best_ms > 0)
          std::printf("%-34s %9.2f %10zu %11.2fx %12.3f\n", (e.group == "candidate" ? "  " + e.name : e.name).c_str(),
                      e.best_ms, e.size, base->best_ms / e.best_ms, double(e.size) / double(base->size));
    if (ours) {
      const double speed = base->best_ms / ours->best_ms, size = double(ours->size) / double(base->size);
      const bool ok = speed >= 5.0 && size <= 1.35;
      pass = pass && ok;
      std::printf("target: encode >= 5x faster than libpng default at <= 1.35x its size: %.2fx, %.3f  %s\n",
                  speed, size, ok ? "PASS" : "FAIL");
    }
  }
  for (const auto& [file_name, file] : files) {
    const std::string group = std::string("decode ") + file_name;
    const Entry* mine = find(group + "/ours");
    const Entry* fastest = nullptr;
    for (const Dec& d : decoders) {
      const Entry* e = find(group + "/" + d.name);
      if (e && d.fn != ours_decode && (!fastest || e->best_ms < fastest->best_ms)) fastest = e;
    }
    if (!mine || !fastest) continue;
    std::printf("\n%-34s %9s %14s   (%s, %zu bytes)\n", "decoder", "ms", "time/ours", group.c_str(), file->size());
    for (const Dec& d : decoders)
      if (const Entry* e = find(group + "/" + d.name))
        std::printf("%-34s %9.2f %13.2fx\n", d.name, e->best_ms, e->best_ms / mine->best_ms);
    const double ratio = mine->best_ms / fastest->best_ms;
    const bool ok = ratio <= 1.2;
    pass = pass && ok;
    std::printf("target: within 1.2x of the fastest other decoder (%s): %.2fx  %s\n",
                fastest->name.c_str(), ratio, ok ? "PASS" : "FAIL");
  }
  return pass ? 0 : 2;
}
