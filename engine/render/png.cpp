// PNG codec: our own chunk reader and writer, scanline filters and pixel conversion to RGBA8;
// libdeflate compresses and inflates the zlib streams and computes the chunk CRCs.
// The decoder checks every length before it uses it and refuses a header past PngLimits, or an
// image whose rows and pixels together would need more memory than PngLimits::max_bytes, before
// it allocates anything for pixels. Nothing here prints, throws across C code or longjmps.
//
// Sections: bytes and chunks | scanline filters | encoder | chunk walk | pixel conversion |
// decoder | files
#include "engine/render/png.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "engine/core/log.h"

namespace eng {
namespace {

// ---- bytes and chunks ---------------------------------------------------------------------

constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7fffffffu;
// The encoder splits image data into IDAT chunks of this size; one huge chunk would be legal but
// some readers buffer a whole chunk at a time.
constexpr size_t kIdatChunkSize = size_t{1} << 20;
// libdeflate level 1 on Up-filtered rows. In bench_png this is about 5.4x faster than libpng's
// defaults at 0.98x its size on the game picture (7x at 1.14x over the game's own sprites). Only
// unfiltered rows deflate faster, at 10-20% more bytes; per-row filter choice or higher levels
// cost more time than they save in size.
constexpr int kEncodeLevel = 1;
// Deflate expands at most 1032:1 (a 258-byte match coded in two one-bit codes, four per byte),
// so image data this much smaller than the header promises can never fill the image.
constexpr uint64_t kMaxInflateRatio = 1032;

uint32_t read32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

void write32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

bool is_type(const uint8_t* type, const char (&name)[5]) { return std::memcmp(type, name, 4) == 0; }

std::string type_name(const uint8_t* type) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const uint8_t c = type[i];
    s += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  }
  return s;
}

// Appends one chunk (length, type, data, CRC over type and data) at `out`, returns its end.
uint8_t* put_chunk(uint8_t* out, const char (&type)[5], const uint8_t* data, size_t n) {
  write32(out, static_cast<uint32_t>(n));
  std::memcpy(out + 4, type, 4);
  if (n) std::memcpy(out + 8, data, n);
  write32(out + 8 + n, static_cast<uint32_t>(libdeflate_crc32(0, out + 4, n + 4)));
  return out + 12 + n;
}

// Writes the length and type before the `n` bytes of data already at `out + 8`, and the CRC after
// them; returns the chunk's end.
uint8_t* seal_chunk(uint8_t* out, const char (&type)[5], size_t n) {
  write32(out, static_cast<uint32_t>(n));
  std::memcpy(out + 4, type, 4);
  write32(out + 8 + n, static_cast<uint32_t>(libdeflate_crc32(0, out + 4, n + 4)));
  return out + 12 + n;
}

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One of each per thread: they are small, and allocating them costs more than a small image.
libdeflate_compressor* compressor() {
  thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> c(
      libdeflate_alloc_compressor(kEncodeLevel));
  return c.get();
}

libdeflate_decompressor* decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(
      libdeflate_alloc_decompressor());
  return d.get();
}

// ---- scanline filters ---------------------------------------------------------------------
// 16 bytes at a time through the compiler's vector type, which becomes SSE2 or NEON; memcpy keeps
// the loads and stores free of alignment and aliasing trouble.

using Lanes = uint8_t __attribute__((vector_size(16)));

// out[i] = a[i] - b[i] (encoder's Up filter).
void subtract_row(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Lanes x, y;
    std::memcpy(&x, a + i, 16);
    std::memcpy(&y, b + i, 16);
    x -= y;
    std::memcpy(out + i, &x, 16);
  }
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(a[i] - b[i]);
}

// out[i] = in[i] + prev[i]; `in` may be `out`.
void add_row(const uint8_t* in, const uint8_t* prev, uint8_t* out, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Lanes x, y;
    std::memcpy(&x, in + i, 16);
    std::memcpy(&y, prev + i, 16);
    x += y;
    std::memcpy(out + i, &x, 16);
  }
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + prev[i]);
}

inline uint8_t paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

// Undoes one row's filter. B is the filter's byte distance (bytes per pixel, at least 1).
// `in` may be `out` (in place); `prev` is the previous unfiltered row, or zeros for the first.
template <int B>
void unfilter_row(int type, const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n) {
  switch (type) {
    case 0:
      if (in != out) std::memcpy(out, in, n);
      break;
    case 1:
      for (size_t i = 0; i < n && i < B; ++i) out[i] = in[i];
      for (size_t i = B; i < n; ++i) out[i] = static_cast<uint8_t>(in[i] + out[i - B]);
      break;
    case 2:
      add_row(in, prev, out, n);
      break;
    case 3:
      for (size_t i = 0; i < n && i < B; ++i) out[i] = static_cast<uint8_t>(in[i] + (prev[i] >> 1));
      for (size_t i = B; i < n; ++i)
        out[i] = static_cast<uint8_t>(in[i] + ((out[i - B] + prev[i]) >> 1));
      break;
    case 4:
      for (size_t i = 0; i < n && i < B; ++i) out[i] = static_cast<uint8_t>(in[i] + prev[i]);
      for (size_t i = B; i < n; ++i)
        out[i] = static_cast<uint8_t>(in[i] + paeth(out[i - B], prev[i], prev[i - B]));
      break;
  }
}

using UnfilterFn = void (*)(int, const uint8_t*, uint8_t*, const uint8_t*, size_t);

UnfilterFn unfilter_for(int bytes_per_pixel) {
  switch (bytes_per_pixel) {
    case 1: return unfilter_row<1>;
    case 2: return unfilter_row<2>;
    case 3: return unfilter_row<3>;
    case 4: return unfilter_row<4>;
    case 6: return unfilter_row<6>;
    default: return unfilter_row<8>;
  }
}

}  // namespace

// ---- encoder ------------------------------------------------------------------------------
// 8 bits per sample, no interlace. The first row is stored unfiltered, every other row with the
// Up filter: game pictures are full of vertical gradients and flat panels, and Up is one vector
// subtract. A picture without any transparency (a photo, a screenshot) is stored as RGB: a
// quarter less to deflate (about a third less time on the game's photo) and a smaller file; it
// decodes to the same RGBA pixels, alpha 255.

namespace {

bool every_alpha_opaque(const uint8_t* rgba, size_t pixels) {
  uint32_t all = 0xFFFFFFFFu;
  for (size_t i = 0; i < pixels; i += 4096) {
    const size_t end = std::min(pixels, i + 4096);
    for (size_t k = i; k < end; ++k) all &= rgba[4 * k + 3] | 0xFFFFFF00u;
    if (all != 0xFFFFFFFFu) return false;
  }
  return true;
}

// RGBA to RGB: the alpha byte of every pixel dropped.
void drop_alpha(const uint8_t* in, uint8_t* out, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, in += 4, out += 3) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
  }
}

}  // namespace

uint8_t* PngEncoder::Buffer::fit(size_t n) {
  if (n > size) {
    data.reset();  // the old block goes back before the new one is mapped
    size = written = 0;
    data.reset(new uint8_t[n]);
    size = n;
  }
  return data.get();
}

size_t PngEncoder::Buffer::write_ahead(size_t budget) {
  const size_t n = std::min(budget, size - written);
  std::memset(data.get() + written, 0, n);
  written += n;
  return n;
}

namespace {

// What one encode of a w x h picture (RGB or RGBA) needs: the filtered rows behind the one RGBA
// row an RGB picture's Up filter goes through, and the file image around the compressed stream.
struct EncodeSizes {
  size_t filtered = 0, file = 0;
};

EncodeSizes encode_sizes(libdeflate_compressor* c, size_t w, size_t h, bool rgb) {
  const size_t filtered = ((rgb ? w * 3 : w * 4) + 1) * h;
  const size_t bound = libdeflate_zlib_compress_bound(c, filtered);
  const size_t most_chunks = (bound + kIdatChunkSize - 1) / kIdatChunkSize;
  return {(rgb ? w * 4 : 0) + filtered, 8 + 25 + bound + 12 * most_chunks + 12};
}

}  // namespace

bool PngEncoder::prepare(int width, int height, bool opaque, size_t file_bytes, size_t budget) {
  libdeflate_compressor* c = compressor();
  if (!c || width <= 0 || height <= 0) return true;
  const EncodeSizes need = encode_sizes(c, static_cast<size_t>(width), static_cast<size_t>(height), opaque);
  filtered_.fit(need.filtered);
  out_.fit(need.file);
  budget -= filtered_.write_ahead(budget);
  const size_t file = std::min(file_bytes, out_.size);
  if (out_.written < file) out_.write_ahead(std::min(budget, file - out_.written));
  return filtered_.written == filtered_.size && out_.written >= file;
}

std::span<const uint8_t> PngEncoder::encode(const Image& image) {
  if (image.empty()) return {};
  const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
  const size_t row = w * 4;
  if (image.rgba.size() != row * h || row + 1 > kMaxChunkLength) return {};
  libdeflate_compressor* c = compressor();
  if (!c) return {};

  const uint8_t* src = image.rgba.data();
  const bool rgb = every_alpha_opaque(src, w * h);
  const size_t out_row = rgb ? w * 3 : row;
  const size_t filtered_size = (out_row + 1) * h;
  const EncodeSizes need = encode_sizes(c, w, h, rgb);
  uint8_t* const up = rgb ? filtered_.fit(need.filtered) : nullptr;
  uint8_t* const filtered = rgb ? up + row : filtered_.fit(need.filtered);
  for (size_t y = 0; y < h; ++y) {
    uint8_t* out = filtered + y * (out_row + 1);
    const uint8_t* cur = src + y * row;
    out[0] = y == 0 ? 0 : 2;
    // Up works byte by byte, so filtering the RGBA row and then dropping alpha equals filtering RGB.
    if (rgb) {
      if (y > 0) subtract_row(cur, cur - row, up, row);
      drop_alpha(y == 0 ? cur : up, out + 1, w);
    } else if (y == 0) {
      std::memcpy(out + 1, cur, row);
    } else {
      subtract_row(cur, cur - row, out + 1, row);
    }
  }

  // The stream is compressed straight to where the first IDAT's data goes; the chunks after the
  // first then move up to make room for their headers.
  constexpr size_t kHead = 8 + 25;  // signature and IHDR
  const size_t bound = libdeflate_zlib_compress_bound(c, filtered_size);
  uint8_t* const png = out_.fit(need.file);
  uint8_t* const z = png + kHead + 8;
  const size_t zn = libdeflate_zlib_compress(c, filtered, filtered_size, z, bound);
  if (zn == 0) return {};
  const size_t chunks = (zn + kIdatChunkSize - 1) / kIdatChunkSize;
  for (size_t k = chunks; k-- > 1;)
    std::memmove(z + k * (kIdatChunkSize + 12), z + k * kIdatChunkSize, std::min(kIdatChunkSize, zn - k * kIdatChunkSize));

  uint8_t* p = png;
  std::memcpy(p, kSignature, 8);
  p += 8;
  uint8_t ihdr[13];
  write32(ihdr, static_cast<uint32_t>(w));
  write32(ihdr + 4, static_cast<uint32_t>(h));
  ihdr[8] = 8;             // bit depth
  ihdr[9] = rgb ? 2 : 6;   // RGB or RGBA
  ihdr[10] = 0;  // deflate
  ihdr[11] = 0;  // adaptive filtering
  ihdr[12] = 0;  // not interlaced
  p = put_chunk(p, "IHDR", ihdr, sizeof ihdr);
  for (size_t off = 0; off < zn; off += kIdatChunkSize) p = seal_chunk(p, "IDAT", std::min(kIdatChunkSize, zn - off));
  p = put_chunk(p, "IEND", nullptr, 0);
  return {png, static_cast<size_t>(p - png)};
}

std::vector<uint8_t> png_encode(const Image& image) {
  PngEncoder encoder;
  const std::span<const uint8_t> png = encoder.encode(image);
  return {png.begin(), png.end()};
}

namespace {

// ---- chunk walk ---------------------------------------------------------------------------

struct Header {
  uint32_t width = 0, height = 0;
  int depth = 0, colour = 0;
  bool interlaced = false;
  int channels = 0;
  int bits_per_pixel = 0;
};

struct Parsed {
  Header h;
  std::span<const uint8_t> plte, trns;
  std::vector<std::span<const uint8_t>> idat;
  uint64_t idat_bytes = 0;
};

bool fail(std::string* error, std::string text) {
  if (error) *error = "png: " + std::move(text);
  return false;
}

bool parse_ihdr(const uint8_t* d, uint32_t len, const PngLimits& limits, Header& h,
                std::string* error) {
  if (len != 13) return fail(error, "IHDR has length " + std::to_string(len) + ", not 13");
  h.width = read32(d);
  h.height = read32(d + 4);
  h.depth = d[8];
  h.colour = d[9];
  if (h.width == 0 || h.height == 0 || h.width > kMaxChunkLength || h.height > kMaxChunkLength)
    return fail(error, "bad image size " + std::to_string(h.width) + "x" + std::to_string(h.height));
  // Refuse oversized images first: nothing below allocates for pixels until this has passed.
  const uint64_t max_w = static_cast<uint64_t>(std::max(limits.max_width, 0));
  const uint64_t max_h = static_cast<uint64_t>(std::max(limits.max_height, 0));
  const uint64_t pixels = uint64_t{h.width} * h.height;
  if (h.width > max_w || h.height > max_h || pixels > limits.max_pixels ||
      pixels > SIZE_MAX / 16)
    return fail(error, "image " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                           " is past the size limits");
  switch (h.colour) {
    case 0: h.channels = 1; break;
    case 2: h.channels = 3; break;
    case 3: h.channels = 1; break;
    case 4: h.channels = 2; break;
    case 6: h.channels = 4; break;
    default: return fail(error, "unknown colour type " + std::to_string(h.colour));
  }
  const int dp = h.depth;
  const bool depth_ok = (h.colour == 0 && (dp == 1 || dp == 2 || dp == 4 || dp == 8 || dp == 16)) ||
                        (h.colour == 3 && (dp == 1 || dp == 2 || dp == 4 || dp == 8)) ||
                        ((h.colour == 2 || h.colour == 4 || h.colour == 6) && (dp == 8 || dp == 16));
  if (!depth_ok)
    return fail(error, "bit depth " + std::to_string(dp) + " is not allowed for colour type " +
                           std::to_string(h.colour));
  if (d[10] != 0) return fail(error, "unknown compression method " + std::to_string(d[10]));
  if (d[11] != 0) return fail(error, "unknown filter method " + std::to_string(d[11]));
  if (d[12] > 1) return fail(error, "unknown interlace method " + std::to_string(d[12]));
  h.interlaced = d[12] == 1;
  h.bits_per_pixel = h.channels * h.depth;
  return true;
}

bool walk_chunks(std::span<const uint8_t> data, const PngLimits& limits, Parsed& png,
                 std::string* error) {
  if (data.size() < 8 || std::memcmp(data.data(), kSignature, 8) != 0)
    return fail(error, "not a PNG file (bad signature)");
  enum { kBeforeIdat, kInIdat, kAfterIdat } idat_state = kBeforeIdat;
  bool seen_ihdr = false;
  size_t pos = 8;
  for (;;) {
    if (data.size() - pos < 12) return fail(error, "file is truncated (chunk header)");
    const uint8_t* c = data.data() + pos;
    const uint32_t len = read32(c);
    const uint8_t* type = c + 4;
    const uint8_t* body = c + 8;
    if (len > kMaxChunkLength) return fail(error, "chunk length out of range");
    if (data.size() - pos - 12 < len)
      return fail(error, "file is truncated inside chunk " + type_name(type));
    for (int i = 0; i < 4; ++i) {
      const uint8_t t = type[i];
      if (!((t >= 'A' && t <= 'Z') || (t >= 'a' && t <= 'z')))
        return fail(error, "bad chunk type " + type_name(type));
    }
    const bool critical = (type[0] & 0x20) == 0;
    // Every chunk's CRC is checked, even one we skip: a damaged file is refused whole rather
    // than shown half right (a flipped case bit can turn tRNS into a chunk we would ignore).
    if (libdeflate_crc32(0, type, size_t{len} + 4) != read32(body + len))
      return fail(error, "bad CRC in chunk " + type_name(type));
    if (!seen_ihdr && !is_type(type, "IHDR")) return fail(error, "first chunk is not IHDR");
    if (idat_state == kInIdat && !is_type(type, "IDAT")) idat_state = kAfterIdat;

    if (is_type(type, "IHDR")) {
      if (seen_ihdr) return fail(error, "second IHDR chunk");
      if (!parse_ihdr(body, len, limits, png.h, error)) return false;
      seen_ihdr = true;
    } else if (is_type(type, "PLTE")) {
      if (idat_state != kBeforeIdat) return fail(error, "PLTE after image data");
      if (!png.plte.empty()) return fail(error, "second PLTE chunk");
      if (len == 0 || len % 3 != 0 || len > 256 * 3)
        return fail(error, "PLTE has bad length " + std::to_string(len));
      png.plte = {body, len};
    } else if (is_type(type, "tRNS")) {
      if (idat_state == kBeforeIdat && png.trns.empty()) png.trns = {body, len};
    } else if (is_type(type, "IDAT")) {
      if (idat_state == kAfterIdat) return fail(error, "IDAT chunks are not consecutive");
      idat_state = kInIdat;
      png.idat.emplace_back(body, len);
      png.idat_bytes += len;
    } else if (is_type(type, "IEND")) {
      if (len != 0) return fail(error, "IEND is not empty");
      break;
    } else if (critical) {
      return fail(error, "unknown critical chunk " + type_name(type));
    }
    pos += 12 + size_t{len};
  }
  if (png.idat.empty()) return fail(error, "no image data");
  if (png.h.colour == 3 && png.plte.empty()) return fail(error, "palette image without PLTE");
  return true;
}

// ---- pixel conversion ---------------------------------------------------------------------
// Each converter turns one unfiltered row of `n` pixels into RGBA8. Sixteen-bit samples round to
// the nearest 8-bit value; low-depth grey scales to the full range (a 1-bit 1 becomes 255).

struct Transparency {
  bool has_key = false;                       // grey or RGB colour key from tRNS
  uint16_t key[3] = {0, 0, 0};                // native-depth values
  std::array<std::array<uint8_t, 4>, 256> lut;  // palette with alpha; unused entries opaque black
};

inline uint8_t from16(const uint8_t* p) {
  const uint32_t v = uint32_t{p[0]} << 8 | p[1];
  return static_cast<uint8_t>((v * 255 + 32767) / 65535);
}

inline uint16_t sample16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Sample x of a row packed at `depth` bits (1, 2, 4 or 8), most significant bits first.
inline unsigned packed_sample(const uint8_t* row, size_t x, int depth) {
  const size_t bit = x * static_cast<size_t>(depth);
  const unsigned shift = 8u - static_cast<unsigned>(depth) - static_cast<unsigned>(bit & 7);
  return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
}

// RGB to RGBA, alpha 255: the photo's format. Four pixels a step as three 32-bit words in and
// four out, a few shifts each, where the byte loop spent a load and a store on every byte.
void widen_rgb(const uint8_t* in, uint8_t* out, size_t n) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 4 <= n; i += 4, in += 12, out += 16) {
      uint32_t w[3];
      std::memcpy(w, in, 12);  // bytes r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3, low byte first
      const uint32_t px[4] = {w[0] | 0xFF000000u, (w[0] >> 24 | w[1] << 8) | 0xFF000000u,
                              (w[1] >> 16 | w[2] << 16) | 0xFF000000u, w[2] >> 8 | 0xFF000000u};
      std::memcpy(out, px, 16);
    }
  }
  for (; i < n; ++i, in += 3, out += 4) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 255;
  }
}

void convert_row(const Header& h, const Transparency& t, const uint8_t* in, uint8_t* out,
                 size_t n) {
  switch (h.colour * 100 + h.depth) {
    case 608:
      std::memcpy(out, in, n * 4);
      return;
    case 616:
      for (size_t i = 0; i < n * 4; ++i) out[i] = from16(in + 2 * i);
      return;
    case 208:
      if (!t.has_key) {
        widen_rgb(in, out, n);
        return;
      }
      for (size_t i = 0; i < n; ++i, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = (t.has_key && in[0] == t.key[0] && in[1] == t.key[1] && in[2] == t.key[2]) ? 0 : 255;
      }
      return;
    case 216:
      for (size_t i = 0; i < n; ++i, in += 6, out += 4) {
        const bool clear = t.has_key && sample16(in) == t.key[0] && sample16(in + 2) == t.key[1] &&
                           sample16(in + 4) == t.key[2];
        out[0] = from16(in);
        out[1] = from16(in + 2);
        out[2] = from16(in + 4);
        out[3] = clear ? 0 : 255;
      }
      return;
    case 408:
      for (size_t i = 0; i < n; ++i, in += 2, out += 4) {
        out[0] = out[1] = out[2] = in[0];
        out[3] = in[1];
      }
      return;
    case 416:
      for (size_t i = 0; i < n; ++i, in += 4, out += 4) {
        out[0] = out[1] = out[2] = from16(in);
        out[3] = from16(in + 2);
      }
      return;
    case 16:
      for (size_t i = 0; i < n; ++i, in += 2, out += 4) {
        out[0] = out[1] = out[2] = from16(in);
        out[3] = (t.has_key && sample16(in) == t.key[0]) ? 0 : 255;
      }
      return;
    default:
      break;
  }
  if (h.colour == 3) {
    for (size_t i = 0; i < n; ++i, out += 4) {
      const auto& c = t.lut[h.depth == 8 ? in[i] : packed_sample(in, i, h.depth)];
      std::memcpy(out, c.data(), 4);
    }
    return;
  }
  // Grey at 1, 2, 4 or 8 bits.
  const unsigned scale = 255u / ((1u << h.depth) - 1);
  for (size_t i = 0; i < n; ++i, out += 4) {
    const unsigned s = h.depth == 8 ? in[i] : packed_sample(in, i, h.depth);
    out[0] = out[1] = out[2] = static_cast<uint8_t>(s * scale);
    out[3] = (t.has_key && s == t.key[0]) ? 0 : 255;
  }
}

Transparency make_transparency(const Parsed& png) {
  Transparency t;
  for (auto& e : t.lut) e = {0, 0, 0, 255};
  const auto& trns = png.trns;
  switch (png.h.colour) {
    case 0:
      if (trns.size() == 2) {
        t.has_key = true;
        t.key[0] = sample16(trns.data());
      }
      break;
    case 2:
      if (trns.size() == 6) {
        t.has_key = true;
        for (int i = 0; i < 3; ++i) t.key[i] = sample16(trns.data() + 2 * i);
      }
      break;
    case 3:
      for (size_t i = 0; i < png.plte.size() / 3; ++i)
        t.lut[i] = {png.plte[3 * i], png.plte[3 * i + 1], png.plte[3 * i + 2],
                    i < trns.size() ? trns[i] : uint8_t{255}};
      break;
    default:
      break;
  }
  return t;
}

// ---- decoder ------------------------------------------------------------------------------

struct Pass {
  uint32_t x0, y0, dx, dy;
};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 0, 1, 1};

uint64_t pass_extent(uint32_t size, uint32_t start, uint32_t step) {
  return size > start ? (uint64_t{size} - start + step - 1) / step : 0;
}

uint64_t row_bytes(const Header& h, uint64_t pixels) {
  return (pixels * static_cast<uint64_t>(h.bits_per_pixel) + 7) / 8;
}

// Every pixel opaque by the format alone: no alpha channel, and no colour key or palette alpha
// below 255 (a tRNS chunk of the wrong size for grey or RGB is ignored by the decoder too).
bool opaque_by_format(const Parsed& png) {
  switch (png.h.colour) {
    case 0: return png.trns.size() != 2;
    case 2: return png.trns.size() != 6;
    case 3:
      return std::all_of(png.trns.begin(), png.trns.end(), [](uint8_t a) { return a == 255; });
    default: return false;
  }
}

// Decodes the parsed file into `image`. With `in_place`, `image` already has the picture's size
// and holds its pixels, and its buffer is reused (grown only when its capacity lacks the working
// room); otherwise `image` is replaced. On failure an in-place image keeps its size, its pixels
// partly overwritten.
bool decode_parsed(const Parsed& png, Image& image, bool in_place, std::string* error,
                   const PngLimits& limits) {
  const Header& h = png.h;
  const std::span<const Pass> passes =
      h.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(&kWhole, 1);

  uint64_t raw_size = 0;
  for (const Pass& p : passes) {
    const uint64_t pw = pass_extent(h.width, p.x0, p.dx), ph = pass_extent(h.height, p.y0, p.dy);
    if (pw && ph) raw_size += ph * (1 + row_bytes(h, pw));
  }
  // Without interlace the image and its filtered rows share one buffer: the rows inflate into its
  // tail, `head` bytes in, and each becomes its image row at the front. `head` is the least room
  // that keeps image row j, when written, clear of filtered row j (which row j + 1 still reads as
  // its previous row): image row j ends at (j + 1) * 4w, filtered row j starts at
  // head + j * (rb + 1). Half the fresh memory of two buffers to fault in, and less held at once;
  // the buffer ends only a row or so past the image (3w + 1 bytes for RGB, 4w + h for RGBA), and
  // an image decoded again in place finds that room in its capacity.
  const uint64_t out_stride = uint64_t{h.width} * 4;
  const uint64_t filtered_row = h.interlaced ? 0 : raw_size / h.height;
  const uint64_t head = h.interlaced                  ? 0
                        : out_stride > filtered_row ? out_stride + (h.height - 1) * (out_stride - filtered_row)
                                                      : out_stride;
  // Everything held at once: the joined image data while inflating into the rows, then the rows
  // while converting them into the image (with one row of zeros and one scatter row).
  const uint64_t joined_bytes = png.idat.size() > 1 ? png.idat_bytes : 0;
  const uint64_t image_bytes = out_stride * h.height;
  const uint64_t row_buffers = row_bytes(h, h.width) + (h.interlaced ? uint64_t{h.width} * 4 : 0);
  const uint64_t held = h.interlaced ? raw_size + std::max(joined_bytes, image_bytes + row_buffers)
                                     : head + raw_size + joined_bytes + row_buffers;
  if (held > limits.max_bytes)
    return fail(error, "image " + std::to_string(h.width) + "x" + std::to_string(h.height) + " needs " +
                           std::to_string(held >> 20) + " MB to decode, past the memory limits");
  if (raw_size > png.idat_bytes * kMaxInflateRatio + 1024)
    return fail(error, "image data is far too short for " + std::to_string(h.width) + "x" +
                           std::to_string(h.height));
  libdeflate_decompressor* d = decompressor();
  if (!d) return fail(error, "out of memory");

  // Inflate every row of every pass in one call: the exact size is known, so a stream that
  // would produce more is stopped at the end of the buffer.
  std::unique_ptr<uint8_t[]> interlaced_rows;
  if (h.interlaced) {
    interlaced_rows.reset(new uint8_t[raw_size]);
  } else {
    if (!in_place) {
      image.width = static_cast<int>(h.width);
      image.height = static_cast<int>(h.height);
    }
    // At least the room of 8-bit RGBA, the most of the 8-bit formats, so that pictures of this
    // size with or without alpha follow each other in place without the buffer growing again.
    image.rgba.reserve(std::max(head + raw_size, image_bytes + out_stride + h.height));
    image.rgba.resize(head + raw_size);
  }
  // However the decode ends, an image decoded in place is left at its own size.
  struct Trim {
    Image& image;
    size_t bytes;
    bool armed;
    ~Trim() {
      if (armed) image.rgba.resize(bytes);
    }
  } trim{image, image_bytes, in_place && !h.interlaced};
  uint8_t* const raw = h.interlaced ? interlaced_rows.get() : image.rgba.data() + head;
  std::vector<uint8_t> joined;
  std::span<const uint8_t> zdata = png.idat.front();
  if (png.idat.size() > 1) {
    joined.reserve(png.idat_bytes);
    for (auto s : png.idat) joined.insert(joined.end(), s.begin(), s.end());
    zdata = joined;
  }
  size_t got = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(d, zdata.data(), zdata.size(), raw, raw_size, &got);
  if (r == LIBDEFLATE_INSUFFICIENT_SPACE) return fail(error, "more image data than the image holds");
  if (r != LIBDEFLATE_SUCCESS) return fail(error, "corrupt image data");
  if (got != raw_size) return fail(error, "image data ends early");
  joined = {};

  // Every pixel belongs to exactly one pass, so an image decoded in place needs no clearing.
  if (h.interlaced && !in_place) image = Image::make(static_cast<int>(h.width), static_cast<int>(h.height));
  const Transparency t = make_transparency(png);
  const int bpp = std::max(1, h.bits_per_pixel / 8);
  const UnfilterFn unfilter = unfilter_for(bpp);
  const std::vector<uint8_t> zeros(row_bytes(h, h.width), 0);
  const bool direct = !h.interlaced && h.colour == 6 && h.depth == 8;
  std::vector<uint8_t> scatter(h.interlaced ? size_t{h.width} * 4 : 0);

  uint8_t* in = raw;
  for (const Pass& p : passes) {
    const size_t pw = pass_extent(h.width, p.x0, p.dx), ph = pass_extent(h.height, p.y0, p.dy);
    if (!pw || !ph) continue;
    const size_t rb = row_bytes(h, pw);
    const uint8_t* prev = zeros.data();
    for (size_t j = 0; j < ph; ++j, in += rb + 1) {
      const int filter = in[0];
      if (filter > 4) return fail(error, "bad filter type " + std::to_string(filter));
      const size_t y = p.y0 + j * p.dy;
      uint8_t* out_row = image.rgba.data() + y * out_stride;
      if (direct) {
        unfilter(filter, in + 1, out_row, prev, rb);
        prev = out_row;
        continue;
      }
      unfilter(filter, in + 1, in + 1, prev, rb);
      prev = in + 1;
      if (!h.interlaced) {
        convert_row(h, t, in + 1, out_row, pw);
        continue;
      }
      convert_row(h, t, in + 1, scatter.data(), pw);
      for (size_t i = 0; i < pw; ++i)
        std::memcpy(out_row + (p.x0 + i * p.dx) * 4, scatter.data() + i * 4, 4);
    }
  }
  if (!h.interlaced) image.rgba.resize(image_bytes);  // the room the filtered rows took
  return true;
}

}  // namespace

std::optional<Image> png_decode(std::span<const uint8_t> data, std::string* error,
                                const PngLimits& limits, PngInfo* info) {
  Parsed png;
  if (!walk_chunks(data, limits, png, error)) return std::nullopt;
  Image image;
  if (!decode_parsed(png, image, false, error, limits)) return std::nullopt;
  if (info) info->opaque = opaque_by_format(png);
  return image;
}

bool png_decode_into(std::span<const uint8_t> data, Image& image, std::string* error,
                     const PngLimits& limits, PngInfo* info) {
  Parsed png;
  if (!walk_chunks(data, limits, png, error)) return false;
  const bool same_size = image.width > 0 && image.height > 0 &&
                         static_cast<uint32_t>(image.width) == png.h.width &&
                         static_cast<uint32_t>(image.height) == png.h.height &&
                         image.rgba.size() == uint64_t{png.h.width} * png.h.height * 4;
  if (same_size) {
    if (!decode_parsed(png, image, true, error, limits)) return false;
  } else {
    Image fresh;
    if (!decode_parsed(png, fresh, false, error, limits)) return false;
    image = std::move(fresh);
  }
  if (info) info->opaque = opaque_by_format(png);
  return true;
}

// ---- files --------------------------------------------------------------------------------

namespace {
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

std::string errno_text() { return std::error_code(errno, std::generic_category()).message(); }
}  // namespace

std::optional<Image> png_load_file(const std::string& path, std::string* error,
                                   const PngLimits& limits) {
  auto fail_file = [&](const std::string& why) -> std::optional<Image> {
    if (error) *error = "png: " + path + ": " + why;
    return std::nullopt;
  };
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return fail_file(errno_text());
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return fail_file(errno_text());
  const long size = std::ftell(f.get());
  if (size < 0) return fail_file(errno_text());
  // Even incompressible 16-bit RGBA at the pixel limit, with chunk overhead, fits well inside this.
  const uint64_t cap = limits.max_pixels * 9 + (uint64_t{64} << 20);
  if (static_cast<uint64_t>(size) > cap) return fail_file("file is too large for the size limits");
  std::rewind(f.get());
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    return fail_file("read failed");
  f.reset();
  std::string why;
  auto image = png_decode(bytes, &why, limits);
  if (!image) return fail_file(why.substr(why.rfind("png: ", 0) == 0 ? 5 : 0));
  return image;
}

bool png_save_file(const std::string& path, const Image& image) {
  auto failed = [&](const std::string& why) {
    log_once("png_save_file " + path, "png: cannot save " + path + ": " + why);
    return false;
  };
  const std::vector<uint8_t> bytes = png_encode(image);
  if (bytes.empty()) return failed("image is empty or malformed");
  // Write beside the target and rename, so a crash never leaves half a photo in its place.
  const std::string part = path + ".part";
  File f(std::fopen(part.c_str(), "wb"));
  if (!f) return failed(errno_text());
  const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  const bool closed = std::fclose(f.release()) == 0;
  if (!wrote || !closed) {
    std::remove(part.c_str());
    return failed("write failed");
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    const std::string why = errno_text();
    std::remove(part.c_str());
    return failed(why);
  }
  return true;
}

}  // namespace eng
