// The screen size shared by the window (writer), cameras and input (readers).
#include "engine/platform/screen.h"

#include <algorithm>

namespace eng {
namespace {
int g_width = 540;
int g_height = 960;
unsigned g_revision = 0;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }

void Screen::set_size(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w == g_width && h == g_height) return;
  g_width = w;
  g_height = h;
  ++g_revision;
}

unsigned Screen::revision() { return g_revision; }

}  // namespace eng
