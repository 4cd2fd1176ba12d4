// libpng as the peer encoder of the benchmarks: RGBA8 rows into a PNG file image in memory.
#pragma once
#include <png.h>

#include <cstdint>
#include <vector>

#include "engine/render/image.h"

namespace bench {

// Encodes an RGBA image to PNG bytes through libpng, whose output callback appends each piece to
// the vector registered as its io pointer; an error jumps back into the encoder, which then
// returns an empty vector.
inline void libpng_write(png_structp p, png_bytep d, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
  out->insert(out->end(), d, d + n);
}
// Must exist though it does nothing: given a null flush callback, libpng falls back to its stdio
// one, which would treat the vector as a FILE.
inline void libpng_flush(png_structp) {}
inline void libpng_quiet(png_structp, png_const_charp) {}
// libpng requires that an error handler never return, hence the jump to the setjmp below.
[[noreturn]] inline void libpng_error(png_structp p, png_const_charp) { png_longjmp(p, 1); }

// level < 0 and filters < 0 keep libpng's defaults (level 6, all filters chosen per row).
inline std::vector<uint8_t> libpng_encode(const eng::Image& im, int level = -1, int filters = -1) {
  std::vector<uint8_t> out;
  // Pointers into the image, not copies. Both vectors are built before setjmp, so a jump back
  // skips neither destructor.
  std::vector<png_const_bytep> rows(static_cast<size_t>(im.height));
  for (int y = 0; y < im.height; ++y) rows[static_cast<size_t>(y)] = im.at(0, y);
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, libpng_error, libpng_quiet);
  png_infop info = png_create_info_struct(p);
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return {};
  }
  png_set_write_fn(p, &out, libpng_write, libpng_flush);
  png_set_IHDR(p, info, static_cast<png_uint_32>(im.width), static_cast<png_uint_32>(im.height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (level >= 0) png_set_compression_level(p, level);
  // The mask lists the filters libpng may use; PNG_FILTER_UP alone leaves no per-row choice.
  if (filters >= 0) png_set_filter(p, 0, filters);
  png_write_info(p, info);
  for (int y = 0; y < im.height; ++y) png_write_row(p, rows[static_cast<size_t>(y)]);
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return out;
}

}  // namespace bench
