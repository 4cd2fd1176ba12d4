// libFuzzer target for the PNG decoder: any input must decode or be refused with an error text,
// never crash, leak or touch memory out of bounds; whatever decodes must decode the same over an
// image of its size and come back unchanged through encode and decode. Leans on png.cpp (compiled
// in here with coverage) and libdeflate.
//
// The clang sanitizer build (`make asan`) builds every fuzz target and runs each for a few seconds
// over its kept corpus (fuzz/corpus/<target>/) as the test <target>_corpus. For a longer run:
//   make asan        # or: cmake -S . -B build-fuzz -G Ninja -DNAIL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ ...
//   mkdir -p found && cp fuzz/corpus/fuzz_png_decode/* found/
//   build-asan/fuzz/fuzz_png_decode found -max_total_time=600 -max_len=8192
// A crash leaves crash-<hash> in the working directory; replay it with
//   build-asan/fuzz/fuzz_png_decode crash-<hash>
// and keep it in the corpus once the decoder is mended, so every later run checks it again.
//
// The first input byte picks how the rest is used, so mutations reach every stage:
//   0: the bytes as a file;
//   1: the bytes as a file whose chunk CRCs are repaired first (mutations get past the CRC check);
//   2: a recipe (header fields, palette, tRNS, then raw filtered rows) built into a well-formed
//      file, so filters and pixel conversion meet arbitrary data in every colour type.
#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/png.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Smaller than the game's limits so each run stays fast; the checks are the same code.
const eng::PngLimits kLimits{4096, 4096, uint64_t{1} << 22};

uint32_t read32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32(png, static_cast<uint32_t>(libdeflate_crc32(0, png.data() + start, png.size() - start)));
}

void repair_crcs(Bytes& png) {
  for (size_t pos = 8; png.size() >= 12 && pos <= png.size() - 12;) {
    const uint32_t len = read32(&png[pos]);
    if (len > png.size() - pos - 12) break;
    const uint32_t crc = static_cast<uint32_t>(libdeflate_crc32(0, &png[pos + 4], size_t{len} + 4));
    for (int k = 0; k < 4; ++k) png[pos + 8 + len + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    pos += 12 + size_t{len};
  }
}

// Recipe: w, h, colour, depth, interlace, palette entries, tRNS length, then palette, tRNS and
// filtered rows from the remaining bytes (used as they are: too few or too many is a test too).
Bytes build_from_recipe(const uint8_t* d, size_t n) {
  if (n < 7) return {};
  static const uint8_t kColours[] = {0, 2, 3, 4, 6};
  static const uint8_t kDepths[] = {1, 2, 4, 8, 16};
  const uint32_t w = 1u + d[0] % 64, h = 1u + d[1] % 64;
  const uint8_t colour = kColours[d[2] % 5], depth = kDepths[d[3] % 5], interlace = d[4] & 1;
  const size_t palette = d[5], trns = d[6] % 16;
  size_t at = 7;
  auto take = [&](size_t k) {
    const size_t m = std::min(k, n - at);
    Bytes b(d + at, d + at + m);
    at += m;
    return b;
  };
  Bytes png = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
  Bytes ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr.insert(ihdr.end(), {depth, colour, 0, 0, interlace});
  chunk(png, "IHDR", ihdr);
  if (palette) chunk(png, "PLTE", take(palette * 3));
  if (trns) chunk(png, "tRNS", take(trns));
  const Bytes rows = take(n - at);
  libdeflate_compressor* c = libdeflate_alloc_compressor(1);
  Bytes z(libdeflate_zlib_compress_bound(c, rows.size()));
  z.resize(libdeflate_zlib_compress(c, rows.data(), rows.size(), z.data(), z.size()));
  libdeflate_free_compressor(c);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0] % 3;
  Bytes file;
  if (mode == 2) {
    file = build_from_recipe(data + 1, size - 1);
  } else {
    file.assign(data + 1, data + size);
    if (mode == 1) repair_crcs(file);
  }
  std::string error;
  const auto image = eng::png_decode(file, &error, kLimits);
  if (!image) {
    if (error.rfind("png: ", 0) != 0) __builtin_trap();  // every refusal says why
    return 0;
  }
  if (image->width <= 0 || image->height <= 0 ||
      image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4)
    __builtin_trap();
  // Decoded over an image of its size (a gallery frame's last photo), it gives the same pixels, and
  // a format said to be opaque has every alpha at 255.
  eng::Image over = eng::Image::make(image->width, image->height);
  std::fill(over.rgba.begin(), over.rgba.end(), uint8_t{0x5A});
  eng::PngInfo info;
  if (!eng::png_decode_into(file, over, nullptr, kLimits, &info) || over.rgba != image->rgba) __builtin_trap();
  for (size_t i = 3; info.opaque && i < over.rgba.size(); i += 4)
    if (over.rgba[i] != 255) __builtin_trap();
  const auto again = eng::png_decode(eng::png_encode(*image), nullptr, kLimits);
  if (!again || again->width != image->width || again->height != image->height ||
      again->rgba != image->rgba)
    __builtin_trap();
  return 0;
}
