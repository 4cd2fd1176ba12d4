// Tests of the PNG codec: round trips, every colour type and filter (fixtures written by libpng),
// damaged and hostile files, size limits with an allocation watch, and the file helpers.
// libpng and zlib appear only here, as an independent writer and reader of fixtures.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <unistd.h>

#include "alloc_watch.h"
#include "engine/core/log.h"
#include "engine/render/png.h"

namespace {

using Bytes = std::vector<uint8_t>;
using eng::Image;

// ---- helpers ------------------------------------------------------------------------------

Image noise_image(int w, int h, uint32_t seed) {
  // The standard fixes mt19937's output, so a seed gives the same picture on every platform and a
  // failure can be repeated.
  Image im = Image::make(w, h);
  std::mt19937 rng(seed);
  for (auto& b : im.rgba) b = static_cast<uint8_t>(rng());
  return im;
}

// Soft gradients and a flat block, with alpha from 0 to 255 and colour kept under alpha 0.
Image smooth_image(int w, int h) {
  Image im = Image::make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = im.at(x, y);
      const bool block = x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2;
      // The divisor is at least 1, so a picture one pixel wide does not divide by zero; its only x
      // is 0 and gives 0.
      p[0] = block ? 200 : static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
      p[1] = block ? 40 : static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
      p[2] = static_cast<uint8_t>((x + y) & 0xff);
      // The sum wraps at 256, so alpha 0 also falls on coloured pixels: x = 1, y = 83 gives 7 +
      // 249 = 256, which is stored as 0.
      p[3] = static_cast<uint8_t>((x * 7 + y * 3) & 0xff);
    }
  return im;
}

// Most significant byte first, as PNG stores its integers: 0x01020304 is appended as 1, 2, 3, 4.
void put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void append_chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so the start is noted only after the
  // length has been written.
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

Bytes zlib_compress(const Bytes& raw, int level = 6) {
  // compressBound is the worst case, so compress2 cannot run out of room. It then puts the real
  // size in n, and the buffer is cut down to that.
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(n);
  EXPECT_EQ(compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), level), Z_OK);
  z.resize(n);
  return z;
}

// Gives the 13 data bytes of an IHDR: width at 0, height at 4, depth at 8, colour type at 9,
// compression at 10, filter method at 11 and interlace at 12. The malformed-file cases patch the
// header by these offsets.
Bytes ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, uint8_t interlace = 0) {
  Bytes d;
  put32(d, w);
  put32(d, h);
  d.insert(d.end(), {depth, colour, 0, 0, interlace});
  return d;
}

const Bytes kSignature = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};

// Chunk offsets of a well-formed file: {offset of length field, data length}.
std::vector<std::pair<size_t, uint32_t>> chunks_of(const Bytes& png) {
  std::vector<std::pair<size_t, uint32_t>> out;
  // Twelve bytes of each chunk are not data: length, type and CRC. The walk relies on the stored
  // lengths: an IHDR at 8 with 13 data bytes puts the next chunk at 33.
  for (size_t pos = 8; pos + 12 <= png.size();) {
    const uint32_t len = uint32_t{png[pos]} << 24 | uint32_t{png[pos + 1]} << 16 |
                         uint32_t{png[pos + 2]} << 8 | png[pos + 3];
    out.emplace_back(pos, len);
    pos += 12 + len;
  }
  return out;
}

// libpng's own reading of an 8-bit RGBA file, as another program opening our photos would see it.
std::optional<Bytes> libpng_read_rgba(const Bytes& file, int& w, int& h) {
  png_image im;
  // libpng's simplified API wants the struct zeroed and its version set before the first call.
  std::memset(&im, 0, sizeof im);
  im.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&im, file.data(), file.size())) return std::nullopt;
  // Asking for RGBA makes libpng convert whatever the file holds. It must come before
  // PNG_IMAGE_SIZE, which works out the buffer size from the format.
  im.format = PNG_FORMAT_RGBA;
  Bytes px(PNG_IMAGE_SIZE(im));
  const bool ok = png_image_finish_read(&im, nullptr, px.data(), 0, nullptr) != 0;
  w = static_cast<int>(im.width);
  h = static_cast<int>(im.height);
  png_image_free(&im);
  if (!ok) return std::nullopt;
  return px;
}

// ---- fixtures in every colour type, written by libpng ---------------------------------------

struct Format {
  const char* name;
  int colour;  // PNG colour type
  int depth;
  bool interlace;
  // With a palette this adds alpha for the first entries; with grey or RGB it makes one colour
  // transparent. It stays false for types 4 and 6, which carry their own alpha and may not have a
  // tRNS chunk.
  bool trns;
  int w, h;
};

struct Fixture {
  Bytes packed;  // rows in PNG sample layout (big-endian 16-bit, packed low depths)
  size_t row_bytes = 0;
  std::vector<png_color> palette;
  Bytes palette_alpha;
  // The transparent colour for types 0 and 2, at the file's own depth. It is filled in even when
  // trns is false, and libpng_write then leaves it out.
  png_color_16 key{};
  Bytes expected;  // RGBA8, worked out from the samples independently of the decoder
};

// Grey and palette pixels both have one sample; for a palette it is an index and not a brightness.
int channels_of(int colour) { return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1; }

// Draws each pixel's samples once and uses them twice: packed into rows for libpng to write, and
// converted to RGBA8 as the answer the decoder must give. The same format and seed give the same
// fixture.
Fixture make_fixture(const Format& f, uint32_t seed) {
  Fixture fx;
  std::mt19937 rng(seed);
  const int ch = channels_of(f.colour);
  const unsigned max_sample = (1u << f.depth) - 1;
  // Rows are rounded up to whole bytes: 13 pixels of 1-bit grey are 13 bits and take 2 bytes.
  fx.row_bytes = (static_cast<size_t>(f.w) * ch * f.depth + 7) / 8;
  fx.packed.assign(fx.row_bytes * f.h, 0);
  fx.expected.assign(static_cast<size_t>(f.w) * f.h * 4, 0);
  if (f.colour == 3) {
    // At low depths the palette is full, so any index that fits the bits is valid. At 8 bits there
    // are only 200 entries, and the sample limit below keeps indices under that.
    const int entries = f.depth == 8 ? 200 : 1 << f.depth;
    for (int i = 0; i < entries; ++i)
      fx.palette.push_back({static_cast<png_byte>(rng()), static_cast<png_byte>(rng()),
                            static_cast<png_byte>(rng())});
    // The alpha list holds at most nine entries, 0, 31, 62 and so on up to 248, so larger palettes
    // also test entries that have no alpha of their own.
    if (f.trns)
      for (int i = 0; i < std::min(entries, 9); ++i)
        fx.palette_alpha.push_back(static_cast<uint8_t>(i * 31));
  }
  auto put_sample = [&](int x, int y, int c, unsigned v) {
    uint8_t* row = fx.packed.data() + static_cast<size_t>(y) * fx.row_bytes;
    const size_t index = static_cast<size_t>(x) * ch + c;
    if (f.depth == 16) {
      row[index * 2] = static_cast<uint8_t>(v >> 8);
      row[index * 2 + 1] = static_cast<uint8_t>(v);
    } else if (f.depth == 8) {
      row[index] = static_cast<uint8_t>(v);
    } else {
      // Low-depth samples fill each byte from its high bits: for 2-bit grey, x = 1 starts at bit 2
      // and is shifted left by 8 - 2 - 2 = 4. OR is enough because the rows start as zeros and
      // each sample is written once.
      const size_t bit = index * f.depth;
      row[bit / 8] |= static_cast<uint8_t>(v << (8 - f.depth - bit % 8));
    }
  };
  auto to8 = [&](unsigned v) {
    // 65535 / 257 is 255, so dividing by 257 and rounding scales 16 bits to 8: 128 gives 0 and 129
    // gives 1. Lower depths divide evenly, so a 2-bit 2 becomes 2 * 255 / 3 = 170.
    return static_cast<uint8_t>(f.depth == 16 ? std::lround(v / 257.0) : v * 255 / max_sample);
  };
  std::vector<unsigned> first;  // the first pixel's samples become the colour key
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      std::vector<unsigned> s(ch);
      const unsigned limit = f.colour == 3 ? static_cast<unsigned>(fx.palette.size()) : max_sample + 1;
      for (auto& v : s) v = rng() % limit;
      // Repeat the first pixel now and then so the colour key has pixels to hide, and sometimes
      // miss it by one channel, which must stay opaque.
      if (!first.empty() && rng() % 5 == 0) {
        // v keeps this pixel's own random sample before the first pixel's samples replace the
        // rest. It is put back only if it differs from the key, so a near miss really is one.
        const unsigned c = rng() % ch, v = s[c];
        s = first;
        if (rng() % 2 && v != first[c]) s[c] = v;
      }
      if (first.empty()) first = s;
      for (int c = 0; c < ch; ++c) put_sample(x, y, c, s[c]);
      uint8_t* e = &fx.expected[(static_cast<size_t>(y) * f.w + x) * 4];
      switch (f.colour) {
        case 0: e[0] = e[1] = e[2] = to8(s[0]); e[3] = 255; break;
        case 4: e[0] = e[1] = e[2] = to8(s[0]); e[3] = to8(s[1]); break;
        case 2: e[0] = to8(s[0]); e[1] = to8(s[1]); e[2] = to8(s[2]); e[3] = 255; break;
        case 6: for (int c = 0; c < 4; ++c) e[c] = to8(s[c]); break;
        case 3: {
          const png_color& p = fx.palette[s[0]];
          e[0] = p.red;
          e[1] = p.green;
          e[2] = p.blue;
          // A tRNS chunk may be shorter than the palette, and the entries past its end are opaque.
          e[3] = s[0] < fx.palette_alpha.size() ? fx.palette_alpha[s[0]] : 255;
          break;
        }
      }
      // The key is compared at full depth, before the cut to 8 bits. Two 16-bit greys that round
      // to the same byte are still different colours, and only the exact one is hidden.
      if (f.trns && (f.colour == 0 || f.colour == 2) && s == first) e[3] = 0;
    }
  if (f.colour == 0) fx.key.gray = static_cast<png_uint_16>(first[0]);
  if (f.colour == 2) {
    fx.key.red = static_cast<png_uint_16>(first[0]);
    fx.key.green = static_cast<png_uint_16>(first[1]);
    fx.key.blue = static_cast<png_uint_16>(first[2]);
  }
  return fx;
}

void libpng_write_fn(png_structp p, png_bytep d, png_size_t n) {
  // The pointer is the output vector that libpng_write registered with png_set_write_fn.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
  out->insert(out->end(), d, d + n);
}
void libpng_flush(png_structp) {}
void libpng_quiet(png_structp, png_const_charp) {}
// libpng does not allow its error handler to return, so this jumps back to the setjmp in
// libpng_write, which then reports false.
[[noreturn]] void libpng_error(png_structp p, png_const_charp) { png_longjmp(p, 1); }

// Writes the fixture with libpng using only the filters in `filters` (a PNG_FILTER_* mask).
// Only plain data lives in this frame across setjmp.
bool libpng_write(const Format& f, Fixture& fx, int filters, Bytes& out) {
  std::vector<png_bytep> rows(f.h);
  // The row pointers are set before setjmp and not changed after it, so they still hold their
  // values if an error jumps back.
  for (int y = 0; y < f.h; ++y) rows[y] = fx.packed.data() + static_cast<size_t>(y) * fx.row_bytes;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, libpng_error, libpng_quiet);
  png_infop info = png_create_info_struct(p);
  // setjmp returns 0 on the direct call and the write goes on; it returns 1 when libpng_error
  // jumps here, and the half-made writer is freed.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return false;
  }
  png_set_write_fn(p, &out, libpng_write_fn, libpng_flush);
  png_set_IHDR(p, info, f.w, f.h, f.depth, f.colour,
               f.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(p, 0, filters);
  // The palette and transparency are handed over before png_write_info, which writes the chunks
  // that must stand ahead of the image data.
  if (f.colour == 3) png_set_PLTE(p, info, fx.palette.data(), static_cast<int>(fx.palette.size()));
  if (f.trns && f.colour == 3)
    png_set_tRNS(p, info, fx.palette_alpha.data(), static_cast<int>(fx.palette_alpha.size()), nullptr);
  if (f.trns && (f.colour == 0 || f.colour == 2)) png_set_tRNS(p, info, nullptr, 0, &fx.key);
  png_write_info(p, info);
  // Full rows are passed even for an interlaced file; libpng picks the pixels of the seven Adam7
  // passes itself.
  png_write_image(p, rows.data());
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return true;
}

const Format kFormats[] = {
    {"grey1", 0, 1, false, false, 13, 5},
    {"grey2", 0, 2, false, false, 11, 4},
    {"grey4", 0, 4, false, true, 9, 6},
    {"grey8", 0, 8, false, true, 10, 7},
    {"grey16", 0, 16, false, true, 7, 5},
    {"grey_alpha8", 4, 8, false, false, 9, 4},
    {"grey_alpha16", 4, 16, false, false, 6, 5},
    {"rgb8", 2, 8, false, true, 11, 6},
    {"rgb8_opaque", 2, 8, false, false, 14, 5},  // the photo's format: whole groups of 4 and a tail
    {"rgb16", 2, 16, false, true, 5, 7},
    {"rgba16", 6, 16, false, false, 7, 3},
    {"rgba8", 6, 8, false, false, 17, 9},
    {"rgba8_tall", 6, 8, false, false, 37, 40},  // image rows written up to the filtered rows left
    {"palette1", 3, 1, false, true, 19, 3},
    {"palette2", 3, 2, false, false, 10, 4},
    {"palette4", 3, 4, false, true, 7, 7},
    {"palette8", 3, 8, false, true, 12, 5},
    {"interlaced_rgba8", 6, 8, true, false, 13, 11},
    {"interlaced_grey1", 0, 1, true, true, 21, 9},
    {"interlaced_palette2", 3, 2, true, true, 9, 10},
    {"interlaced_rgb16", 2, 16, true, true, 10, 9},
    {"interlaced_rgb8_opaque", 2, 8, true, false, 13, 11},
    {"interlaced_grey_alpha8_1x1", 4, 8, true, false, 1, 1},
    {"interlaced_rgba8_3x2", 6, 8, true, false, 3, 2},
};

// A mask with one filter holds libpng to that filter; the last entry lets it choose for each row.
const std::pair<const char*, int> kFilters[] = {
    {"none", PNG_FILTER_NONE}, {"sub", PNG_FILTER_SUB},     {"up", PNG_FILTER_UP},
    {"avg", PNG_FILTER_AVG},   {"paeth", PNG_FILTER_PAETH}, {"adaptive", PNG_ALL_FILTERS},
};

// ---- round trip -----------------------------------------------------------------------------

TEST(PngRoundTrip, PixelsSurviveAndLibpngReadsTheSame) {
  struct Case {
    int w, h;
    bool noise;
    bool opaque = false;  // every alpha 255: stored as RGB
  };
  // 1x1 and single rows/columns, odd widths, a noisy picture big enough for several IDATs, and
  // opaque pictures (a photo is one) with one pixel short of opaque beside them.
  const Case cases[] = {{1, 1, true},        {1, 1, false},      {2, 1, true},           {1, 3, true},
                        {3, 5, true},        {17, 9, false},     {255, 3, true},         {301, 257, false},
                        {1024, 1024, true},  {1, 1, true, true}, {3, 5, true, true},     {301, 257, false, true},
                        {1024, 1024, true, true}};
  for (const Case& c : cases) {
    for (const bool one_translucent : {false, true}) {
      // The second round changes one pixel of an opaque picture, so it has no meaning for pictures
      // that already have varied alpha.
      if (one_translucent && !c.opaque) continue;
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.noise ? " noise" : " smooth") +
                   (c.opaque ? (one_translucent ? " opaque but one pixel" : " opaque") : ""));
      Image src = c.noise ? noise_image(c.w, c.h, 7u + c.w) : smooth_image(c.w, c.h);
      if (c.opaque)
        for (size_t i = 3; i < src.rgba.size(); i += 4) src.rgba[i] = 255;
      // An opacity check that stopped before the last pixel would choose RGB here and lose this
      // alpha.
      if (one_translucent) src.rgba[src.rgba.size() - 1] = 254;  // the last pixel's alpha
      const Bytes file = eng::png_encode(src);
      ASSERT_FALSE(file.empty());
      ASSERT_GT(file.size(), 25u);
      // Byte 25 is the colour type: 8 for the signature, 4 for the length, 4 for the type, 8 for
      // the width and height and 1 for the depth come before it.
      EXPECT_EQ(file[25], c.opaque && !one_translucent ? 2 : 6) << "IHDR colour type: RGB only when all is opaque";
      std::string error;
      const auto back = eng::png_decode(file, &error);
      ASSERT_TRUE(back) << error;
      EXPECT_EQ(back->width, c.w);
      EXPECT_EQ(back->height, c.h);
      EXPECT_TRUE(back->rgba == src.rgba);
      int lw = 0, lh = 0;
      // A second reader is needed because an encoder and decoder that shared the same mistake
      // would still agree with each other.
      const auto theirs = libpng_read_rgba(file, lw, lh);
      ASSERT_TRUE(theirs);
      EXPECT_EQ(lw, c.w);
      EXPECT_EQ(lh, c.h);
      EXPECT_TRUE(*theirs == src.rgba);
    }
  }
}

TEST(PngRoundTrip, EveryAlphaAndColourValueUnderIt) {
  // 256 alpha values x 256 colour values, so straight alpha (colour kept under alpha 0) shows.
  Image src = Image::make(256, 256);
  // Alpha is y, so the whole first row is fully transparent with red from 0 to 255. A codec that
  // multiplied colour by alpha would bring that row back black.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = src.at(x, y);
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(255 - x);
      p[2] = static_cast<uint8_t>(x ^ y);
      p[3] = static_cast<uint8_t>(y);
    }
  const auto back = eng::png_decode(eng::png_encode(src));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->rgba == src.rgba);
}

// One encoder through pictures that grow, shrink and grow again, opaque and not, one of several
// IDATs among them: each gives exactly the one-shot encoder's bytes, with nothing of a bigger
// picture before it left in its output, and a refused picture between them changes nothing after.
TEST(PngEncode, AnEncoderKeptFromPictureToPictureGivesEachOneItsOwnBytes) {
  auto opaque = [](Image im) {
    for (size_t i = 3; i < im.rgba.size(); i += 4) im.rgba[i] = 255;
    return im;
  };
  Image refused = Image::make(4, 4);
  refused.rgba.pop_back();
  const Image pictures[] = {opaque(smooth_image(301, 257)), noise_image(1024, 1024, 3), opaque(noise_image(3, 5, 1)),
                            refused, smooth_image(17, 9), opaque(noise_image(1024, 1024, 4)), noise_image(1, 1, 2)};
  eng::PngEncoder encoder;
  for (const Image& im : pictures) {
    SCOPED_TRACE(std::to_string(im.width) + "x" + std::to_string(im.height));
    const std::span<const uint8_t> ours = encoder.encode(im);
    const Bytes once = eng::png_encode(im);
    EXPECT_TRUE(Bytes(ours.begin(), ours.end()) == once);
    if (once.empty()) continue;
    const auto back = eng::png_decode(ours);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->rgba == im.rgba);
  }
}

// Memory made ready ahead, a budget at a time: each call writes no more than its budget (so it
// takes as many calls as the filtered rows and the asked-for part of the output need), and an
// encode of that size then needs no more memory and gives the one-shot encoder's bytes.
TEST(PngEncode, APreparedEncoderEncodesInTheMemoryItMadeReady) {
  Image photo = smooth_image(301, 257);
  for (size_t i = 3; i < photo.rgba.size(); i += 4) photo.rgba[i] = 255;
  constexpr size_t kBudget = 64 << 10;
  const size_t rows = (301 * 3 + 1) * 257;  // the image data before compression: filter byte and RGB
  const size_t file = 40000;
  eng::PngEncoder encoder;
  size_t calls = 1;
  while (!encoder.prepare(photo.width, photo.height, true, file, kBudget)) ++calls;
  const size_t held = encoder.held_bytes();
  EXPECT_GE(calls, (rows + file) / kBudget) << "more than the budget written in a call";
  EXPECT_LE((calls - 1) * kBudget, held) << "calls that wrote nothing";
  EXPECT_TRUE(encoder.prepare(photo.width, photo.height, true, file, kBudget)) << "ready stays ready";
  const std::span<const uint8_t> png = encoder.encode(photo);
  EXPECT_EQ(encoder.held_bytes(), held) << "the encode needed more memory than prepare sized";
  EXPECT_TRUE(Bytes(png.begin(), png.end()) == eng::png_encode(photo));
}

TEST(PngEncode, RefusesImagesThatAreEmptyOrMisSized) {
  Image wrong_size = Image::make(4, 4);
  // Leaves 63 bytes where a 4x4 picture needs 64.
  wrong_size.rgba.pop_back();
  Image no_pixels;
  no_pixels.width = 3;
  no_pixels.height = 0;
  Image negative = Image::make(2, 2);
  // Only the width is wrong here; the 16 bytes of a 2x2 picture are still in place.
  negative.width = -2;
  for (const Image* im : {&wrong_size, &no_pixels, &negative}) EXPECT_TRUE(eng::png_encode(*im).empty());
}

// ---- other colour types -----------------------------------------------------------------------

TEST(PngDecode, EveryColourTypeDepthAndFilterMatchesItsSamples) {
  // The seed rises for every pair, so 22 formats and 6 filters give 132 fixtures, each from its
  // own seed. A format added in the middle of the table changes the samples of all those after it.
  uint32_t seed = 1;
  for (const Format& f : kFormats)
    for (const auto& [filter_name, filters] : kFilters) {
      SCOPED_TRACE(std::string(f.name) + " " + filter_name);
      Fixture fx = make_fixture(f, seed++);
      Bytes file;
      // An ASSERT, so a failure of libpng to write the fixture is not taken for a decoding error.
      ASSERT_TRUE(libpng_write(f, fx, filters, file));
      std::string error;
      const auto im = eng::png_decode(file, &error);
      ASSERT_TRUE(im) << error;
      EXPECT_EQ(im->width, f.w);
      EXPECT_EQ(im->height, f.h);
      EXPECT_TRUE(im->rgba == fx.expected);
    }
}

// ---- decoding over an image ------------------------------------------------------------------

// Opaque by the format alone: no alpha channel and no transparency entry (the fixtures' palette
// alpha always has entries below 255).
bool opaque_format(const Format& f) { return (f.colour == 0 || f.colour == 2 || f.colour == 3) && !f.trns; }

TEST(PngDecodeInto, EveryFormatOverAnImageOfItsSizeGivesPngDecodesPixels) {
  uint32_t seed = 100;
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    Fixture fx = make_fixture(f, seed++);
    Bytes file;
    ASSERT_TRUE(libpng_write(f, fx, PNG_ALL_FILTERS, file));
    Image im = Image::make(f.w, f.h);
    std::fill(im.rgba.begin(), im.rgba.end(), uint8_t{0xA5});  // the picture shown before
    eng::PngInfo info, fresh_info;
    info.opaque = !opaque_format(f);
    std::string error;
    ASSERT_TRUE(eng::png_decode_into(file, im, &error, {}, &info)) << error;
    EXPECT_EQ(im.width, f.w);
    EXPECT_EQ(im.height, f.h);
    EXPECT_TRUE(im.rgba == fx.expected);
    EXPECT_EQ(info.opaque, opaque_format(f));
    ASSERT_TRUE(eng::png_decode(file, nullptr, {}, &fresh_info));
    EXPECT_EQ(fresh_info.opaque, info.opaque);
    // Decoded again over itself (the next photo of a frame): the same buffer, the same pixels.
    const uint8_t* buffer = im.rgba.data();
    ASSERT_TRUE(eng::png_decode_into(file, im, &error)) << error;
    EXPECT_EQ(im.rgba.data(), buffer);
    EXPECT_TRUE(im.rgba == fx.expected);
  }
}

TEST(PngDecodeInto, APhotoOverTheLastOneAllocatesNothingForPixels) {
  // Photo-sized pictures of our encoder, opaque (stored as RGB) and translucent (RGBA), each
  // decoded over the other of its size, as a gallery frame does from page to page. Both deflate
  // to one chunk of image data, as the game's photos do (several would be joined in a buffer of
  // the compressed size).
  for (const bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "RGB" : "RGBA");
    Image first = smooth_image(1080, 1080), second = smooth_image(1080, 1080);
    for (size_t i = 0; i < second.rgba.size(); i += 4) second.rgba[i + 1] ^= 0x55;
    for (Image* src : {&first, &second})
      if (opaque)
        for (size_t i = 3; i < src->rgba.size(); i += 4) src->rgba[i] = 255;
    const Bytes a = eng::png_encode(first), b = eng::png_encode(second);
    Image im;
    eng::PngInfo info;
    ASSERT_TRUE(eng::png_decode_into(a, im, nullptr, {}, &info));
    EXPECT_EQ(info.opaque, opaque);
    const uint8_t* buffer = im.rgba.data();
    for (const auto* file : {&b, &a, &b}) {
      alloc_watch::reset();
      ASSERT_TRUE(eng::png_decode_into(*file, im));
      EXPECT_LT(alloc_watch::largest_request(), size_t{64} << 10) << "a new pixel buffer";
      EXPECT_EQ(im.rgba.data(), buffer);
      EXPECT_TRUE(im.rgba == (file == &a ? first : second).rgba);
    }
  }
}

TEST(PngDecodeInto, AnImageOfAnotherSizeOrWithoutPixelsTakesThePicture) {
  const Image src = noise_image(23, 17, 9);
  const Bytes file = eng::png_encode(src);
  Image without_pixels;  // a size but no pixels, as a texture that let its pixels go
  without_pixels.width = 23;
  without_pixels.height = 17;
  struct Case {
    const char* what;
    Image before;
  } cases[] = {{"smaller", Image::make(10, 10)}, {"wider", Image::make(24, 17)}, {"empty", Image{}},
               {"its size without pixels", without_pixels}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    ASSERT_TRUE(eng::png_decode_into(file, c.before, &error)) << error;
    EXPECT_EQ(c.before.width, 23);
    EXPECT_EQ(c.before.height, 17);
    EXPECT_TRUE(c.before.rgba == src.rgba);
  }
}

TEST(PngDecodeInto, AFailedDecodeKeepsTheImagesSize) {
  // 23x17 RGB rows stored uncompressed, so damage inside the stream reaches the pixels: the
  // inflater writes the rows into the image before the checksum at the end refuses them.
  constexpr uint32_t w = 23, h = 17;
  std::mt19937 rng(11);
  Bytes rows;
  for (uint32_t y = 0; y < h; ++y) {
    rows.push_back(0);
    for (uint32_t i = 0; i < w * 3; ++i) rows.push_back(static_cast<uint8_t>(rng()));
  }
  auto file_of = [&](Bytes raw, bool damage_stream) {
    Bytes z = zlib_compress(raw, 0);
    if (damage_stream) z[z.size() / 2] ^= 0x40;
    Bytes png = kSignature;
    append_chunk(png, "IHDR", ihdr(w, h, 8, 2));
    append_chunk(png, "IDAT", z);
    append_chunk(png, "IEND", {});
    return png;
  };
  Bytes bad_filter = rows;
  bad_filter[5 * (w * 3 + 1)] = 7;  // row 5's filter byte
  Bytes cut = file_of(rows, false);
  cut.resize(cut.size() - 20);
  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
    bool pixels_kept;  // refused before any pixel was written
  } cases[] = {{"damaged image data", file_of(rows, true), "corrupt", false},
               {"bad filter type", file_of(bad_filter, false), "filter", false},
               {"truncated file", cut, "truncated", true},
               {"another size, damaged", [&] {
                  Bytes other = file_of(rows, true);
                  other[16 + 3] = w + 1;  // IHDR width, its CRC made right again below
                  const uLong crc = crc32(0, other.data() + 12, 17);
                  for (int k = 0; k < 4; ++k) other[29 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
                  return other;
                }(), "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image im = Image::make(w, h);
    std::fill(im.rgba.begin(), im.rgba.end(), uint8_t{0x5A});
    std::string error;
    EXPECT_FALSE(eng::png_decode_into(c.file, im, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(im.width, static_cast<int>(w));
    EXPECT_EQ(im.height, static_cast<int>(h));
    ASSERT_EQ(im.rgba.size(), size_t{w} * h * 4);
    if (c.pixels_kept) {
      EXPECT_TRUE(im.rgba == Bytes(im.rgba.size(), 0x5A));
    }
  }
  // The same rows undamaged decode over that image.
  Image im = Image::make(w, h);
  ASSERT_TRUE(eng::png_decode_into(file_of(rows, false), im));
  EXPECT_EQ(im.at(0, 0)[3], 255);
  EXPECT_TRUE(std::equal(im.at(0, 0), im.at(0, 0) + 3, rows.begin() + 1));
}

// ---- damaged files --------------------------------------------------------------------------

// A small RGBA file from our encoder and an interlaced palette file with tRNS from libpng.
std::vector<std::pair<const char*, Bytes>> damage_subjects() {
  std::vector<std::pair<const char*, Bytes>> out;
  // Noise barely compresses, so the file stays near its 1564 bytes of pixels. That is small enough
  // to decode once for every bit in it.
  out.emplace_back("ours 23x17", eng::png_encode(noise_image(23, 17, 5)));
  const Format f{"interlaced palette4", 3, 4, true, true, 11, 9};
  Fixture fx = make_fixture(f, 3);
  Bytes file;
  EXPECT_TRUE(libpng_write(f, fx, PNG_ALL_FILTERS, file));
  out.emplace_back("libpng interlaced palette", file);
  return out;
}

TEST(PngDamage, EveryTruncationIsRefused) {
  for (const auto& [name, file] : damage_subjects()) {
    SCOPED_TRACE(name);
    // The whole file must decode first, or the refusals below would prove nothing about the cut.
    ASSERT_TRUE(eng::png_decode(file));
    // The cuts run from an empty input to a file that lacks only the last byte of IEND's CRC, so
    // even a picture with all its pixels present is refused.
    for (size_t cut = 0; cut < file.size(); ++cut) {
      std::string error;
      const auto im = eng::png_decode(std::span(file.data(), cut), &error);
      ASSERT_FALSE(im) << "cut at " << cut;
      // rfind with position 0 only matches at the start, so this asks for the "png: " prefix and
      // not just for the text somewhere in the message.
      ASSERT_EQ(error.rfind("png: ", 0), 0u) << "cut at " << cut << ": " << error;
    }
  }
}

// No flip can go unnoticed. In the signature it breaks the fixed bytes, in a type, data or CRC
// field it breaks the CRC match, and in a length it moves the place where the CRC is read.
TEST(PngDamage, EverySingleBitFlipIsRefused) {
  for (const auto& [name, file] : damage_subjects()) {
    SCOPED_TRACE(name);
    for (size_t i = 0; i < file.size(); ++i)
      for (int bit = 0; bit < 8; ++bit) {
        Bytes bad = file;
        bad[i] ^= static_cast<uint8_t>(1 << bit);
        std::string error;
        ASSERT_FALSE(eng::png_decode(bad, &error)) << "byte " << i << " bit " << bit;
        ASSERT_FALSE(error.empty());
      }
  }
}

TEST(PngDamage, GarbageIsRefused) {
  std::mt19937 rng(42);
  // The signature and a valid 64x64 RGBA header, so the junk that follows is read as the next
  // chunk.
  const Bytes head = [] {
    Bytes b = kSignature;
    append_chunk(b, "IHDR", ihdr(64, 64, 8, 6));
    return b;
  }();
  for (int round = 0; round < 300; ++round) {
    // n can be 0, in which case the prefix stands alone: an empty input, a bare signature and a
    // file that ends after its header must be refused too.
    const size_t n = rng() % 4096;
    Bytes junk(n);
    for (auto& b : junk) b = static_cast<uint8_t>(rng());
    // Plain junk, junk after a signature, and junk after a valid header.
    for (int prefix = 0; prefix < 3; ++prefix) {
      Bytes data = prefix == 0 ? Bytes{} : prefix == 1 ? kSignature : head;
      data.insert(data.end(), junk.begin(), junk.end());
      std::string error;
      ASSERT_FALSE(eng::png_decode(data, &error)) << "round " << round << " prefix " << prefix;
      ASSERT_FALSE(error.empty());
    }
  }
}

TEST(PngDamage, RandomByteDamageUnderValidCrcsNeverCrashes) {
  // CRCs are recomputed after the damage, so the inflater, filters and converters meet it.
  const auto subjects = damage_subjects();
  std::mt19937 rng(7);
  int refused = 0;
  for (int round = 0; round < 2000; ++round) {
    Bytes bad = subjects[round % subjects.size()].second;
    // The chunk positions are taken before the damage, which may hit the length fields themselves.
    const auto chunks = chunks_of(bad);
    // One to four bytes are replaced, none of them in the 8-byte signature, since damage there
    // would end the decoding at once.
    for (int hits = 1 + static_cast<int>(rng() % 4); hits > 0; --hits)
      bad[8 + rng() % (bad.size() - 8)] = static_cast<uint8_t>(rng());
    for (auto [pos, len] : chunks) {
      if (pos + 12 + len > bad.size()) break;
      // The sum covers the 4 type bytes and the data at their old places. Where a length was
      // damaged the decoder looks for the CRC elsewhere, and the file may be refused for that
      // instead.
      const uLong crc = crc32(0, bad.data() + pos + 4, len + 4);
      for (int k = 0; k < 4; ++k) bad[pos + 8 + len + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    }
    std::string error;
    const auto im = eng::png_decode(bad, &error);
    if (im) {
      // Decoding is allowed: a new byte may equal the old one or only change a pixel. The buffer
      // must still match the stated size.
      ASSERT_EQ(im->rgba.size(), static_cast<size_t>(im->width) * im->height * 4);
    } else {
      ++refused;
      ASSERT_FALSE(error.empty());
    }
  }
  // Without this, a decoder that accepted everything would pass.
  EXPECT_GT(refused, 0);
}

// Chunks of a hand-made file; "IHDR*" and "IDAT*" are filled in from the header and rows.
using Chunks = std::vector<std::pair<std::string, Bytes>>;
// The ordinary chunk order, used by cases that only change the header or the rows.
void standard(Chunks& c) { c = {{"IHDR*", {}}, {"IDAT*", {}}, {"IEND", {}}}; }

// Hand-made files, each with valid CRCs and exactly one thing wrong.
TEST(PngDamage, MalformedStructureIsRefusedForTheRightReason) {
  // A valid 3x2 RGBA image as the starting point: filter bytes then pixels.
  Bytes raw;
  for (int y = 0; y < 2; ++y) {
    // Each row is a filter byte and 12 pixel bytes. The first row uses filter 0, none, and the
    // second filter 2, up, which adds the byte above.
    raw.push_back(static_cast<uint8_t>(y == 0 ? 0 : 2));
    for (int i = 0; i < 12; ++i) raw.push_back(static_cast<uint8_t>(i * 20 + y));
  }
  // The edit gets fresh copies of the header and rows and an empty chunk list to fill. The starred
  // chunks are filled in after it has run, so its changes reach the file, and CRCs come last, so
  // they are valid.
  auto build = [&](auto&& edit) {
    Bytes hdr = ihdr(3, 2, 8, 6);
    Bytes body = raw;
    std::vector<std::pair<std::string, Bytes>> chunks;
    edit(hdr, body, chunks);
    Bytes png = kSignature;
    for (auto& [type, data] : chunks) {
      if (type == "IHDR*") data = hdr;
      if (type == "IDAT*") data = zlib_compress(body);
      // Only four characters are kept, which drops the star.
      append_chunk(png, type.substr(0, 4).c_str(), data);
    }
    return png;
  };
  struct Case {
    const char* name;
    std::function<void(Bytes&, Bytes&, Chunks&)> edit;
    const char* reason;  // a phrase the error must contain
  };
  const Bytes three_entries = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // In the edits, b[13] is the second row's filter byte, and b.resize(13) keeps just the first
  // row. h[4] = 0x80 with h[7] = 0 turns height 2 into 0x80000000. A PLTE of 771 bytes is 257
  // entries of 3.
  const Case cases[] = {
      {"bad filter type", [&](Bytes&, Bytes& b, Chunks& c) { b[13] = 5; standard(c); }, "filter type"},
      {"depth 3", [](Bytes& h, Bytes&, Chunks& c) { h[8] = 3; standard(c); }, "bit depth"},
      {"16-bit palette", [](Bytes& h, Bytes&, Chunks& c) { h[8] = 16; h[9] = 3; standard(c); }, "bit depth"},
      {"colour type 5", [](Bytes& h, Bytes&, Chunks& c) { h[9] = 5; standard(c); }, "colour type"},
      {"compression 1", [](Bytes& h, Bytes&, Chunks& c) { h[10] = 1; standard(c); }, "compression"},
      {"filter method 1", [](Bytes& h, Bytes&, Chunks& c) { h[11] = 1; standard(c); }, "filter method"},
      {"interlace 2", [](Bytes& h, Bytes&, Chunks& c) { h[12] = 2; standard(c); }, "interlace"},
      {"width 0", [](Bytes& h, Bytes&, Chunks& c) { h[0] = h[1] = h[2] = h[3] = 0; standard(c); }, "size"},
      {"height 2^31", [](Bytes& h, Bytes&, Chunks& c) { h[4] = 0x80; h[7] = 0; standard(c); }, "size"},
      {"IHDR of 12 bytes", [](Bytes& h, Bytes&, Chunks& c) { h.pop_back(); standard(c); }, "IHDR"},
      {"IDAT first", [](Bytes&, Bytes&, Chunks& c) { c = {{"IDAT*", {}}, {"IHDR*", {}}, {"IEND", {}}}; }, "first chunk"},
      {"two IHDR", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"IHDR*", {}}, {"IDAT*", {}}, {"IEND", {}}}; }, "second IHDR"},
      {"palette without PLTE", [](Bytes& h, Bytes&, Chunks& c) { h[9] = 3; standard(c); }, "without PLTE"},
      {"PLTE of 4 bytes", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"PLTE", {1, 2, 3, 4}}, {"IDAT*", {}}, {"IEND", {}}}; }, "PLTE"},
      {"PLTE of 257 entries", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"PLTE", Bytes(771, 9)}, {"IDAT*", {}}, {"IEND", {}}}; }, "PLTE"},
      {"two PLTE", [&](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"PLTE", three_entries}, {"PLTE", three_entries}, {"IDAT*", {}}, {"IEND", {}}}; }, "second PLTE"},
      {"PLTE after IDAT", [&](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"IDAT*", {}}, {"PLTE", three_entries}, {"IEND", {}}}; }, "PLTE after"},
      {"no IDAT", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"IEND", {}}}; }, "no image data"},
      {"IDAT split by tEXt", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"IDAT*", {}}, {"tEXt", {'a', 0, 'b'}}, {"IDAT", {}}, {"IEND", {}}}; }, "consecutive"},
      {"unknown critical chunk", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"ABCD", {1}}, {"IDAT*", {}}, {"IEND", {}}}; }, "critical"},
      {"chunk type with a digit", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"ab1d", {1}}, {"IDAT*", {}}, {"IEND", {}}}; }, "chunk type"},
      {"one row short", [](Bytes&, Bytes& b, Chunks& c) { b.resize(13); standard(c); }, "ends early"},
      {"one byte short", [](Bytes&, Bytes& b, Chunks& c) { b.pop_back(); standard(c); }, "ends early"},
      {"one row too many", [](Bytes&, Bytes& b, Chunks& c) { b.insert(b.end(), b.begin(), b.begin() + 13); standard(c); }, "more image data"},
      {"raw deflate, no zlib header", [&](Bytes&, Bytes&, Chunks& c) {
         standard(c);
         // The plain name "IDAT" keeps build from filling this chunk with a good stream.
         c[1] = {"IDAT", zlib_compress(raw)};
         // A zlib stream opens with a 2-byte header; without it the deflate data is still whole,
         // but the wrapper is not.
         c[1].second.erase(c[1].second.begin(), c[1].second.begin() + 2);
       }, "corrupt"},
      {"bad adler32", [&](Bytes&, Bytes&, Chunks& c) {
         standard(c);
         c[1] = {"IDAT", zlib_compress(raw)};
         // The last four bytes are the Adler-32 of the inflated rows. The pixels still inflate
         // correctly, so only that check can find the fault.
         c[1].second.back() ^= 1;
       }, "corrupt"},
      {"no IEND", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"IDAT*", {}}}; }, "truncated"},
      {"IEND with data", [](Bytes&, Bytes&, Chunks& c) { c = {{"IHDR*", {}}, {"IDAT*", {}}, {"IEND", {0}}}; }, "IEND"},
  };
  // The builder itself makes good files, so each refusal below is about its one flaw.
  const Bytes good = build([&](Bytes&, Bytes&, Chunks& c) { standard(c); });
  const auto im = eng::png_decode(good);
  ASSERT_TRUE(im);
  // The second row stores 11 * 20 + 1 = 221, and the up filter adds 220 from the row above: 441,
  // which wraps to 185.
  EXPECT_EQ(im->at(2, 1)[3], static_cast<uint8_t>(11 * 20 + 1 + 11 * 20));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(eng::png_decode(build(c.edit), &error));
    // The phrase matters as much as the refusal: a file turned away for some other reason would
    // leave the intended check untested.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(PngDamage, OversizedChunkLengthIsRefused) {
  Bytes png = kSignature;
  append_chunk(png, "IHDR", ihdr(2, 2, 8, 6));
  put32(png, 0x80000000u);  // past the largest legal chunk length
  png.insert(png.end(), {'I', 'D', 'A', 'T', 0, 0, 0, 0});
  std::string error;
  EXPECT_FALSE(eng::png_decode(png, &error));
  // The file also ends right after this chunk, so the word "length" shows that it was refused for
  // the length and not for being cut short.
  EXPECT_NE(error.find("length"), std::string::npos) << error;
}

// ---- size limits ----------------------------------------------------------------------------

// A header of the given size followed by a little real image data (one row of zeros).
Bytes claimed_size_file(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colour = 6) {
  Bytes png = kSignature;
  append_chunk(png, "IHDR", ihdr(w, h, depth, colour));
  // The data is 4096 zero bytes whatever size is claimed, so the header alone decides each case.
  append_chunk(png, "IDAT", zlib_compress(Bytes(4096, 0)));
  append_chunk(png, "IEND", {});
  return png;
}

TEST(PngLimits, OversizedHeadersAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    uint32_t w, h;
    eng::PngLimits limits;
    const char* reason;
  };
  // 8192x8192 is 67,108,864 pixels although neither side is over its own limit. For 4096x4096,
  // deflate shrinks by about 1032 to 1 at best, so the 64 MB of rows would need some 65 KB of
  // data.
  const Case cases[] = {
      {"100000x100000", 100000, 100000, {}, "limits"},
      {"one column past max_width", 16385, 1, {}, "limits"},
      {"one row past max_height", 1, 16385, {}, "limits"},
      {"8192x8192 is past max_pixels", 8192, 8192, {}, "limits"},
      {"65x64 past a 64x64 limit", 65, 64, {64, 64, 64 * 64}, "limits"},
      {"64x64 past a 4000-pixel limit", 64, 64, {64, 64, 4000}, "limits"},
      // Within the limits, but 1 KB of deflate can never fill 16 M pixels.
      {"4096x4096 from a few bytes", 4096, 4096, {}, "too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = claimed_size_file(c.w, c.h);
    std::string error;
    // Reset after the file is built, so only the decoder's own requests are counted.
    alloc_watch::reset();
    const auto im = eng::png_decode(file, &error, c.limits);
    // Read before the checks, which may allocate memory for their messages.
    const size_t largest = alloc_watch::largest_request();
    EXPECT_FALSE(im);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_LT(largest, size_t{64} << 10) << "asked for " << largest << " bytes";
  }
}

TEST(PngLimits, ImagesAtTheLimitsStillDecode) {
  // Exactly at a small custom limit.
  const eng::PngLimits small{64, 32, 64 * 32};
  // 64 x 32 is exactly the 2048 pixels allowed, so the comparisons must accept equality. The error
  // pointer is null here, as the call permits.
  const auto at_limit = eng::png_decode(eng::png_encode(noise_image(64, 32, 1)), nullptr, small);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->width, 64);
  // The most compressible image there is (all zeros at zlib's best) must pass the
  // expansion-ratio check: it is a real picture, not a bomb.
  const uint32_t w = 2048, h = 2048;
  // Each row is 8192 bytes of pixels and a filter byte, 8193 * 2048 = 16,779,264 bytes in all, and
  // deflate packs them near its limit of about 1032 to 1.
  Bytes raw((w * 4 + 1) * h, 0);
  Bytes png = kSignature;
  append_chunk(png, "IHDR", ihdr(w, h, 8, 6));
  append_chunk(png, "IDAT", zlib_compress(raw, 9));
  append_chunk(png, "IEND", {});
  std::string error;
  const auto zeros = eng::png_decode(png, &error);
  ASSERT_TRUE(zeros) << error;
  EXPECT_EQ(zeros->rgba, Bytes(size_t{w} * h * 4, 0));
}

// ---- memory bound -----------------------------------------------------------------------------

// Bytes of filtered rows (a filter byte each) for an image, every Adam7 pass when interlaced.
size_t filtered_size(uint32_t w, uint32_t h, int bits_per_pixel, bool interlaced) {
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  // Each Adam7 pass takes every dx-th column from x0 and every dy-th row from y0.
  static const Pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const Pass whole[1] = {{0, 0, 1, 1}};
  size_t total = 0;
  for (const Pass& p : interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(whole)) {
    // The counts round up: width 13 in the second pass has columns 4 and 12, (13 - 4 + 7) / 8 = 2.
    // The test against the start also keeps the unsigned subtraction from wrapping on small
    // pictures.
    const size_t pw = w > p.x0 ? (w - p.x0 + p.dx - 1) / p.dx : 0, ph = h > p.y0 ? (h - p.y0 + p.dy - 1) / p.dy : 0;
    // A pass with no pixels has no rows and so no filter bytes. A 3x2 RGBA8 picture takes 5 + 5 +
    // 5 + 13 = 28 bytes interlaced and 2 * 13 = 26 otherwise.
    if (pw && ph) total += ph * (1 + (pw * static_cast<size_t>(bits_per_pixel) + 7) / 8);
  }
  return total;
}

// An image of zero rows, deflated a piece at a time (so a huge image needs no huge buffer here)
// and split into IDAT chunks of `idat_size` bytes.
Bytes zero_image_file(uint32_t w, uint32_t h, uint8_t depth, uint8_t colour, bool interlaced, size_t idat_size = 1 << 20) {
  const int channels = colour == 6 ? 4 : colour == 2 ? 3 : colour == 4 ? 2 : 1;
  size_t left = filtered_size(w, h, channels * depth, interlaced);
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  const Bytes zeros(1 << 16, 0);
  Bytes out(1 << 16), stream;
  // Feeds zeros in pieces of up to 64 KB. The piece that brings left to 0 is sent with Z_FINISH,
  // which also ends the loop, even when it is a full piece.
  for (int flush = Z_NO_FLUSH; flush != Z_FINISH;) {
    const size_t n = std::min(left, zeros.size());
    left -= n;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // zlib's input pointer may be declared non-const, but deflate only reads from it.
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(n);
    // A full output buffer may mean that more is waiting, so deflate is called again until it
    // leaves room.
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      stream.insert(stream.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  Bytes png = kSignature;
  append_chunk(png, "IHDR", ihdr(w, h, depth, colour, interlaced ? 1 : 0));
  // Cuts the stream into chunks wherever the size falls; the last one may be shorter. The decoder
  // has to treat them as one stream.
  for (size_t at = 0; at < stream.size(); at += idat_size)
    append_chunk(png, "IDAT", Bytes(stream.begin() + static_cast<long>(at),
                                    stream.begin() + static_cast<long>(std::min(stream.size(), at + idat_size))));
  append_chunk(png, "IEND", {});
  return png;
}

// A small file that inflates to far more than its pixels: 8192x4096 of 16-bit RGBA is 256 MB of
// rows for a 128 MB image, from about 260 KB. Under the default limits it must not cost more
// than they allow.
TEST(PngLimits, DefaultLimitsBoundEverythingTheDecoderHolds) {
  const Bytes file = zero_image_file(8192, 4096, 16, 6, false);
  EXPECT_LT(file.size(), size_t{400} << 10);
  std::string error;
  // The file was already held at the reset, so peak_held leaves it out and shows only what
  // decoding adds.
  alloc_watch::reset();
  const auto im = eng::png_decode(file, &error);
  const size_t peak = alloc_watch::peak_held();
  EXPECT_FALSE(im);
  EXPECT_NE(error.find("limits"), std::string::npos) << error;
  EXPECT_LE(peak, eng::PngLimits{}.max_bytes) << "held " << (peak >> 20) << " MB";
}

TEST(PngLimits, MemoryLimitHoldsForEveryKindOfImage) {
  eng::PngLimits limits;
  // This is 25,165,824 bytes. The rows and the RGBA8 image have to fit under it together.
  limits.max_bytes = uint64_t{24} << 20;
  struct Case {
    const char* name;
    uint32_t w, h;
    uint8_t depth, colour;
    bool interlaced;
    size_t idat_size;
    // Expected from rows plus image, with non-interlaced RGBA8 needing only one buffer: 2048x2048
    // would take 32 MB with two. 2048x1024 RGBA16 interlaced comes to 24 MB before its filter
    // bytes, which put it over. 1800x1800 grey-alpha16 needs 12.96 million bytes twice, 25.92
    // million in all.
    bool decodes;
  } cases[] = {
      {"1024x1024 RGBA8", 1024, 1024, 8, 6, false, 1 << 20, true},              // 4 + 4 MB
      {"1024x1024 RGBA16", 1024, 1024, 16, 6, false, 1 << 20, true},            // 8 + 4 MB
      {"1500x1500 RGB16 in small chunks", 1500, 1500, 16, 2, false, 512, true},  // 13.5 + 9 MB
      {"2048x2048 grey8", 2048, 2048, 8, 0, false, 1 << 20, true},              // 4 + 16 MB
      {"2048x2048 RGBA8", 2048, 2048, 8, 6, false, 1 << 20, true},              // 16 MB, rows and image in one
      {"2600x2600 RGBA8", 2600, 2600, 8, 6, false, 1 << 20, false},             // 25.8 MB
      {"2048x1024 RGBA16 interlaced", 2048, 1024, 16, 6, true, 1 << 20, false},  // 16 + 8 MB
      {"1800x1800 grey-alpha16 interlaced", 1800, 1800, 16, 4, true, 4096, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = zero_image_file(c.w, c.h, c.depth, c.colour, c.interlaced, c.idat_size);
    std::string error;
    alloc_watch::reset();
    const auto im = eng::png_decode(file, &error, limits);
    const size_t peak = alloc_watch::peak_held();
    // Checked for refused images too: a refusal must not come after the memory has already been
    // taken.
    EXPECT_LE(peak, limits.max_bytes) << "held " << peak << " bytes";
    ASSERT_EQ(im.has_value(), c.decodes) << error;
    if (im) {
      EXPECT_EQ(im->width, static_cast<int>(c.w));
      // The samples are all zero, so alpha is 0 where the file stores it and 255 where it does
      // not.
      const uint8_t alpha = (c.colour == 6 || c.colour == 4) ? 0 : 255;
      EXPECT_EQ(im->rgba[3], alpha);
      // Four bytes from the end is the red of the last pixel, which shows that the rows were
      // written through to the end.
      EXPECT_EQ(im->rgba[im->rgba.size() - 4], 0);
    } else {
      EXPECT_NE(error.find("limits"), std::string::npos) << error;
    }
  }
}

// ---- files ----------------------------------------------------------------------------------

class PngFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name and process id give each test its own directory, which TearDown removes with
    // everything in it.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("png_test_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    eng::log_set_echo(false);
  }
  void TearDown() override {
    // The echo setting is shared by the whole program, so it is turned back on for the tests that
    // follow.
    eng::log_set_echo(true);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(PngFiles, SaveThenLoadAndOverwrite) {
  const std::string p = path("photo.png");
  const Image first = smooth_image(40, 30);
  ASSERT_TRUE(eng::png_save_file(p, first));
  const Image second = noise_image(7, 9, 3);
  // The second picture has another size and content, so a save that kept the old file or mixed the
  // two would show when it is loaded.
  ASSERT_TRUE(eng::png_save_file(p, second));
  // Nothing named after the photo with ".part" added may remain beside it once the save has
  // returned.
  EXPECT_FALSE(std::filesystem::exists(p + ".part"));
  std::string error;
  const auto back = eng::png_load_file(p, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 7);
  EXPECT_TRUE(back->rgba == second.rgba);
}

TEST_F(PngFiles, FailuresNameThePath) {
  const std::string missing = path("missing.png");
  std::string error;
  EXPECT_FALSE(eng::png_load_file(missing, &error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;

  const std::string text = path("notes.png");
  std::ofstream(text) << "not a picture";
  EXPECT_FALSE(eng::png_load_file(text, &error));
  // The error string is used again without being cleared. The message from the first load names
  // another file, so finding this path proves that a new one was written.
  EXPECT_NE(error.find(text), std::string::npos) << error;
  EXPECT_NE(error.find("signature"), std::string::npos) << error;

  const std::string big = path("big.png");
  ASSERT_TRUE(eng::png_save_file(big, noise_image(20, 20, 1)));
  // The limits apply to loading from a file as well; a 20x20 picture is past 10x10 and past 100
  // pixels.
  EXPECT_FALSE(eng::png_load_file(big, &error, {10, 10, 100}));
  EXPECT_NE(error.find("limits"), std::string::npos) << error;

  const std::string nowhere = path("no_such_dir/photo.png");
  // Cleared so that the count below sees only the two failed saves.
  eng::log_clear();
  EXPECT_FALSE(eng::png_save_file(nowhere, noise_image(2, 2, 1)));
  EXPECT_FALSE(eng::png_save_file(nowhere, noise_image(2, 2, 1)));
  int lines = 0;
  for (const auto& line : eng::log_lines()) lines += line.find(nowhere) != std::string::npos;
  // Two failures on the same path leave one line: a repeated failure is not logged again.
  EXPECT_EQ(lines, 1);
  EXPECT_FALSE(eng::png_save_file(path("empty.png"), Image{}));
  // The refusal must come without leaving an empty file at the path.
  EXPECT_FALSE(std::filesystem::exists(path("empty.png")));
}

}  // namespace
