// PNG encode and decode for textures, photos and resources.
// Decoding never trusts its input: malformed data returns none, and sizes past the limits are
// refused before any pixel memory is allocated.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace eng {

struct PngLimits {
  int max_width = 16384;
  int max_height = 16384;
  uint64_t max_pixels = 32ull * 1024 * 1024;  // 128 MB of RGBA
};

// Decodes any PNG colour type to RGBA8. On failure returns none and, if given, fills `error`.
std::optional<Image> png_decode(std::span<const uint8_t> data, std::string* error = nullptr,
                                const PngLimits& limits = {});
std::optional<Image> png_load_file(const std::string& path, std::string* error = nullptr,
                                   const PngLimits& limits = {});

// Encodes RGBA8 as a PNG file image, tuned for speed. Returns an empty vector on failure.
std::vector<uint8_t> png_encode(const Image& image);
bool png_save_file(const std::string& path, const Image& image);

}  // namespace eng
