// The screen size shared by the window (writer), cameras and input (readers).
#include "engine/platform/screen.h"

#include <algorithm>

namespace eng {
namespace {
int g_width = 540;
int g_height = 960;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::set_size(int w, int h) {
  g_width = std::max(w, 1);
  g_height = std::max(h, 1);
}

}  // namespace eng
