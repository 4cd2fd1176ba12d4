// Page arithmetic of the gallery.
#include "gallery/GalleryPages.h"

#include <cmath>

namespace gallery {

// Converts between item counts, frame positions and pages counted from 1; 9 items on 4 frames give
// 2.25, so 3 pages.
int32_t total_pages(int32_t count, int32_t frames) {
  if (count <= 0 || frames <= 0) return 0;
  return static_cast<int32_t>(std::ceil(static_cast<float>(count) / static_cast<float>(frames)));
}

// With 4 frames, position 1 on page 3 is item 1 + 4 * 2 = 9.
int32_t item_index(int32_t position, int32_t frames, int32_t page) { return position + frames * (page - 1); }

PageButtons page_buttons(int32_t totalPages, int32_t currentPage) {
  if (totalPages <= 1) return {};
  if (currentPage <= 1) return {false, true};
  if (currentPage >= totalPages) return {true, false};
  return {true, true};
}

}  // namespace gallery
