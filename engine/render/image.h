// A CPU image: RGBA8 pixels, straight (not premultiplied) alpha, rows stored top to bottom.
#pragma once
#include <cstdint>
#include <vector>

namespace eng {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row 0 is the top row

  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  static Image make(int w, int h) {
    Image im;
    im.width = w;
    im.height = h;
    im.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return im;
  }
};

}  // namespace eng
