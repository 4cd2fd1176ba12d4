// Benchmark of the PNG codec against the other PNG libraries Debian offers (libpng, libspng,
// stb_image / stb_image_write), on the game's real pictures: a photo (the screenshot camera's
// 1080x1080 picture of the hand on its workshop stage, through the real scene) and a full-screen
// background as the build ships it. It also times, on the photo, the filter/level pairings the
// encoder was chosen from. Repetitions are interleaved and the best of each is compared.
// Targets, per picture, as ratios in this run:
//   encode  >= 5x faster than libpng's defaults at <= 1.35x their size; no slower than libpng and
//           spng at the encoder's own method (level 1, "up" filter), nor than stb_image_write;
//   decode  faster than libpng; within 1.2x of spng and stb_image (>= 0.83x their speed).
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
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/png/libpng_encode.h"
#include "bench/rows.h"
#include "engine/core/engine.h"
#include "engine/render/png.h"
#include "gallery/C_ScreenchotPhoto.h"
#include "hand/C_HandConstructor.h"
#include "scene/scene.h"
#include "tools/autoplayer/player.h"

namespace {

using Bytes = std::vector<uint8_t>;
using eng::Image;

// ---- the pictures ----------------------------------------------------------------------------

struct Picture {
  std::string name;
  Image image;
  Bytes shipped;  // the file as the build ships it; empty for a picture the game makes
};

// The photo as the game takes it: Play pressed on the menu, the workshop's first step on screen,
// the hand in its photo pose, through the screenshot camera, with the game at 1080x1920.
std::optional<Picture> photo() {
  const std::string dir = (std::filesystem::temp_directory_path() / "bench_png_data").string();
  std::filesystem::remove_all(dir);
  eng::log_set_echo(false);
  std::optional<Picture> out;
  if (auto game = autoplay::start_headless(1080, 1920, dir)) {
    game->world->load_scene(build_scene);
    autoplay::Player player(*game->world, game->renderer.get(), "");
    player.quiet = true;
    player.step(240);  // the menu settles
    C_ScreenchotPhoto* shot = C_ScreenchotPhoto::mc_this.get();
    if (shot && player.press("ButtonPlay") && player.at_step(0, 8)) {
      if (C_HandConstructor* hand = shot->hand.get()) hand->f_PhotoOn();  // the hand's photo pose
      shot->f_Screen();
      if (shot->ms_sprite) {
        const Image& im = shot->ms_sprite->texture->pixels();
        out = Picture{"photo " + std::to_string(im.width) + "x" + std::to_string(im.height), im, {}};
      }
    }
  }
  std::filesystem::remove_all(dir);
  return out;
}

std::optional<Picture> shipped(const std::string& path, const std::string& name) {
  std::ifstream f(path, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto im = eng::png_decode(file);
  if (!im) return std::nullopt;
  const std::string size = std::to_string(im->width) + "x" + std::to_string(im->height);
  return Picture{name + " " + size, std::move(*im), std::move(file)};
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

struct Dec {
  const char* name;
  Bytes (*fn)(const Bytes&);
};
const Dec kDecoders[] = {{"ours", ours_decode}, {"libpng", libpng_decode}, {"spng", spng_decode}, {"stb_image", stb_decode}};

// Registers every encoder and decoder on one picture; false if one of them gets it wrong.
bool add_picture(const Picture& pic, bool candidates) {
  const Image& im = pic.image;
  struct Enc {
    const char* name;
    std::function<Bytes()> fn;
  };
  const std::vector<Enc> encoders = {
      {"ours", [&im] { return eng::png_encode(im); }},
      {"libpng default (6, adaptive)", [&im] { return libpng_encode(im, -1, -1); }},
      {"libpng 1, up", [&im] { return libpng_encode(im, 1, PNG_FILTER_UP); }},
      {"spng default", [&im] { return spng_encode(im, -1, -1); }},
      {"spng 1, up", [&im] { return spng_encode(im, 1, SPNG_FILTER_CHOICE_UP); }},
      {"stb_image_write", [&im] { return stb_encode(im); }},
  };
  // Every encoder's output must decode back to the picture, and every decoder must agree.
  for (const Enc& e : encoders) {
    const Bytes file = e.fn();
    if (ours_decode(file) != im.rgba || libpng_decode(file) != im.rgba) {
      std::fprintf(stderr, "bench_png: %s does not round-trip the %s\n", e.name, pic.name.c_str());
      return false;
    }
    add(pic.name + " encode", e.name, file.size(), [f = e.fn] { benchmark::DoNotOptimize(f()); });
  }
  if (candidates)
    for (Filter f : {kNone, kSub, kUp, kPaeth, kChoose})
      for (int level : {1, 3, 6}) {
        if (f == kPaeth && level == 6) continue;
        const Bytes file = candidate_encode(im, f, level);
        if (ours_decode(file) != im.rgba) {
          std::fprintf(stderr, "bench_png: candidate %s/%d does not round-trip\n", kFilterNames[f], level);
          return false;
        }
        add(pic.name + " candidate", std::string(kFilterNames[f]) + " + libdeflate " + std::to_string(level),
            file.size(), [&im, f, level] { benchmark::DoNotOptimize(candidate_encode(im, f, level)); });
      }
  // The photo is read back as we wrote it; a shipped picture as the build made it.
  static std::map<std::string, Bytes> files;
  Bytes& file = files[pic.name];
  file = pic.shipped.empty() ? eng::png_encode(im) : pic.shipped;
  for (const Dec& d : kDecoders) {
    if (d.fn(file) != im.rgba) {
      std::fprintf(stderr, "bench_png: %s decodes the %s wrongly\n", d.name, pic.name.c_str());
      return false;
    }
    add(pic.name + " decode", d.name, file.size(), [fn = d.fn, bytes = &file] { benchmark::DoNotOptimize(fn(*bytes)); });
  }
  return true;
}

// The tables of one picture and its rows.
void report(const Picture& pic, bench::Rows& rows) {
  const std::string enc = pic.name + " encode", dec = pic.name + " decode";
  const Entry* base = find(enc + "/libpng default (6, adaptive)");
  const Entry* ours = find(enc + "/ours");
  std::printf("\nPNG codec, %s RGBA (%zu bytes raw), best of 7 runs\n", pic.name.c_str(), pic.image.rgba.size());
  if (base) {
    std::printf("\n%-34s %9s %10s %12s %12s\n", "encoder", "ms", "bytes", "speed/libpng", "size/libpng");
    for (const std::string& group : {enc, pic.name + " candidate"})
      for (const auto& [id, e] : g_entries)
        if (e.group == group && e.best_ms > 0)
          std::printf("%-34s %9.2f %10zu %11.2fx %12.3f\n", (e.group == enc ? e.name : "  " + e.name).c_str(),
                      e.best_ms, e.size, base->best_ms / e.best_ms, double(e.size) / double(base->size));
  }
  const std::string what = "PNG encode, " + pic.name + ", vs ";
  if (ours && base) {
    const double speed = base->best_ms / ours->best_ms, size = double(ours->size) / double(base->size);
    rows.add(what + "libpng defaults (6, adaptive)",
             bench::format("%.2fx faster, %.3fx size (%.2f vs %.2f ms)", speed, size, ours->best_ms, base->best_ms),
             ">= 5x faster at <= 1.35x the size", speed >= 5.0 && size <= 1.35);
  } else {
    rows.unmeasured(what + "libpng defaults (6, adaptive)", "filtered out", ">= 5x faster at <= 1.35x the size");
  }
  const std::pair<const char*, const char*> peers[] = {{"libpng 1, up", "libpng 1, up (our method)"},
                                                       {"spng 1, up", "spng 1, up (our method)"},
                                                       {"stb_image_write", "stb_image_write"}};
  for (const auto& [id, label] : peers) {
    const Entry* peer = find(enc + "/" + id);
    if (!ours || !peer) {
      rows.unmeasured(what + label, "filtered out", ">= 1.00x speed");
      continue;
    }
    const double speed = peer->best_ms / ours->best_ms;
    rows.add(what + label,
             bench::format("%.2fx speed, %.3fx size (%.2f vs %.2f ms)", speed, double(ours->size) / double(peer->size),
                           ours->best_ms, peer->best_ms),
             ">= 1.00x speed", speed >= 1.0);
  }

  const Entry* mine = find(dec + "/ours");
  if (mine) {
    std::printf("\n%-34s %9s %14s   (%s, %s, %zu bytes)\n", "decoder", "ms", "time/ours", dec.c_str(),
                pic.shipped.empty() ? "our file" : "the shipped file", mine->size);
    for (const Dec& d : kDecoders)
      if (const Entry* e = find(dec + "/" + d.name)) std::printf("%-34s %9.2f %13.2fx\n", d.name, e->best_ms, e->best_ms / mine->best_ms);
  }
  const std::string dwhat = "PNG decode, " + pic.name + (pic.shipped.empty() ? " (our file)" : " (as shipped)") + ", vs ";
  for (const Dec& d : kDecoders) {
    if (d.fn == ours_decode) continue;
    const bool libpng = d.fn == libpng_decode;
    const double need = libpng ? 1.0 : 1 / 1.2;
    const std::string target = libpng ? "> 1.00x speed" : ">= 0.83x speed (within 1.2x)";
    const Entry* peer = find(dec + "/" + d.name);
    if (!mine || !peer) {
      rows.unmeasured(dwhat + d.name, "filtered out", target);
      continue;
    }
    const double speed = peer->best_ms / mine->best_ms;
    rows.add(dwhat + d.name, bench::format("%.2fx speed (%.2f vs %.2f ms)", speed, mine->best_ms, peer->best_ms), target,
             libpng ? speed > need : speed >= need);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::Rows rows;
  std::vector<Picture> pictures;
  if (auto p = photo()) pictures.push_back(std::move(*p));
  else rows.unmeasured("PNG encode and decode, the photo", "the scene took no photo", "the targets above");
  if (auto p = shipped(std::string(NAIL_RESOURCE_DIR) + "/Sprite/Background/Background_1.png", "background"))
    pictures.push_back(std::move(*p));
  else
    rows.unmeasured("PNG encode and decode, the background", "no built background (build the art first)", "the targets above");
  for (size_t i = 0; i < pictures.size(); ++i)
    if (!add_picture(pictures[i], i == 0)) return 1;

  // Interleave the repetitions so that a slow moment of the machine is shared by all.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  BestOfReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (const Picture& pic : pictures) report(pic, rows);
  return rows.status();
}
