// PNG encode and decode for textures, photos and resources.
// Decoding never trusts its input: malformed data returns none, and sizes past the limits are
// refused before any pixel memory is allocated. The codec never prints; callers log what they need.
// Encoding and decoding are safe from any thread (each thread keeps its own small deflate state).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace eng {

// Largest image the decoder accepts. Checked against the header, before anything is allocated.
struct PngLimits {
  int max_width = 16384;
  int max_height = 16384;
  uint64_t max_pixels = 32ull * 1024 * 1024;  // 128 MB of RGBA
  // Most memory one decode may hold at once: the image data joined from its chunks, the
  // inflated rows (up to 8 bytes a pixel at 16 bits) and the output image together.
  uint64_t max_bytes = 192ull << 20;
};

// What a decode learnt about the picture besides its pixels.
struct PngInfo {
  // Every pixel is opaque by the file's format: no alpha channel, and no transparency (tRNS)
  // entry below 255. A photo is written so. False says only that the format could hold
  // transparency; the pixels may still all be opaque.
  bool opaque = false;
};

// Decodes any PNG colour type, bit depth and interlacing to RGBA8, straight alpha, top row first.
// Sixteen-bit samples round to the nearest 8-bit value; grey, palette and colour-key (tRNS) images
// become RGBA; gamma and other colour chunks are ignored. On failure returns none and, if given,
// fills `error` with one line starting "png: " (the file variant names the path). The returned
// image owns its pixels. `info`, if given, is filled on success.
std::optional<Image> png_decode(std::span<const uint8_t> data, std::string* error = nullptr,
                                const PngLimits& limits = {}, PngInfo* info = nullptr);
// The same decode into `image`, reusing its pixel memory when the picture has its size and it
// holds its pixels (width * height * 4 bytes): a gallery frame showing one photo after another.
// The decode needs about a row of working room past the pixels, which stays with the buffer as
// capacity, so an 8-bit, not interlaced picture of that size decoded again allocates nothing for
// pixels and touches no fresh memory. (16-bit samples need more room, once; interlaced rows
// inflate into a buffer of their own; image data in several chunks is joined in one of its size.)
// Any other `image` (another size, no pixels) is replaced as if by png_decode. True on success.
// On failure `image` keeps its size and buffer; a decode that had begun writing (image data found
// corrupt) leaves its pixels partly overwritten, a file refused by its chunks or header leaves
// them as they were.
bool png_decode_into(std::span<const uint8_t> data, Image& image, std::string* error = nullptr,
                     const PngLimits& limits = {}, PngInfo* info = nullptr);
std::optional<Image> png_load_file(const std::string& path, std::string* error = nullptr,
                                   const PngLimits& limits = {});

// Encodes RGBA8 as a PNG file image (8 bits per sample, not interlaced; RGB when every pixel is
// opaque, else RGBA), tuned for speed over size: Up-filtered rows and a fast deflate level; a
// 1080x1920 game picture takes a few tens of ms. Decoding gives back exactly the same RGBA.
// Returns an empty vector if the image is empty or its pixel buffer does not match its size.
// png_save_file writes to `path`.part and renames it over `path`, so an old file is never left
// half-written; on failure it logs the reason once per path and returns false.
std::vector<uint8_t> png_encode(const Image& image);
bool png_save_file(const std::string& path, const Image& image);

// png_encode's encoding in working memory that the encoder keeps from one image to the next: the
// filtered rows and the file image, each grown to the largest picture seen so far and never
// shrunk. Fresh memory costs its first touch (the system maps and zero-fills it page by page, which
// is slow on a loaded machine): an encoder can have it made ready ahead, a little at a time, and
// encodes of one size after the first touch none. Holds about twice the largest picture's bytes as
// stored (RGB or RGBA). One thread at a time.
class PngEncoder {
 public:
  // The PNG file image of `image`, the same bytes png_encode gives, in the encoder's memory: valid
  // until the next encode or prepare, or the encoder's end. Empty where png_encode's would be.
  std::span<const uint8_t> encode(const Image& image);
  // Makes the memory an encode of a width x height picture needs (`opaque`: one stored as RGB)
  // ready ahead of it: all of the filtered rows, and the output as far as a file of `file_bytes`
  // (the rest stays untouched until an encode writes there; compressed pictures are mostly far
  // smaller than the worst case the output is sized for). Writes at most `budget` bytes not
  // written before; true once it is all ready, so a caller spreads the first touch over frames by
  // calling again until then.
  bool prepare(int width, int height, bool opaque, size_t file_bytes, size_t budget);
  // Bytes of working memory held.
  size_t held_bytes() const { return filtered_.size + out_.size; }

 private:
  struct Buffer {
    std::unique_ptr<uint8_t[]> data;  // uninitialised but for what prepare wrote
    size_t size = 0;
    size_t written = 0;  // bytes from the start that prepare has written
    uint8_t* fit(size_t n);  // at least n bytes, the old ones when they are enough
    size_t write_ahead(size_t budget);  // writes up to `budget` more bytes; how many it wrote
  };
  Buffer filtered_, out_;
};

}  // namespace eng
