// The drawable size of the screen in pixels, as cameras and input see it. The window keeps it up
// to date (at creation and on every resize); tests set it directly to try other phone shapes.
#pragma once

namespace eng {

struct Screen {
  // Current drawable size in pixels (not window points: on a high-DPI display these are larger).
  // 540 x 960 until a window or a test sets it.
  static int width();
  static int height();
  // Sizes below 1 pixel are raised to 1 so aspect ratios stay finite.
  static void set_size(int w, int h);
  // Counts the changes of size since the process started (setting the same size again is none),
  // so a frame can tell that the screen changed since it last looked.
  static unsigned revision();
};

}  // namespace eng
