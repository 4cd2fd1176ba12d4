// PNG encode and decode for textures, photos and resources.
// Decoding never trusts its input: malformed data returns none, and sizes past the limits are
// refused before any pixel memory is allocated. The codec never prints; callers log what they need.
// Encoding and decoding are safe from any thread (each thread keeps its own small deflate state).
#pragma once
#include <cstdint>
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

// Decodes any PNG colour type, bit depth and interlacing to RGBA8, straight alpha, top row first.
// Sixteen-bit samples round to the nearest 8-bit value; grey, palette and colour-key (tRNS) images
// become RGBA; gamma and other colour chunks are ignored. On failure returns none and, if given,
// fills `error` with one line starting "png: " (the file variant names the path). The returned
// image owns its pixels.
std::optional<Image> png_decode(std::span<const uint8_t> data, std::string* error = nullptr,
                                const PngLimits& limits = {});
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

}  // namespace eng
