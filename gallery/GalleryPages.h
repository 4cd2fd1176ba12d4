// The gallery's page arithmetic: how many pages a level has, which item a frame shows, and which
// page buttons can be pressed. Plain functions, so both levels and the tests share one rule.
#pragma once
#include <cstdint>

// The gallery's two levels: one picture per character variant, or the photos of one tag.
enum class GalleryState : int32_t { Tags = 0, Screenshots = 1 };

namespace gallery {

// Pages for `count` items on `frames` frames a page: count / frames rounded up, worked out in
// single precision as the game always has. No items (or no frames) give no pages.
int32_t total_pages(int32_t count, int32_t frames);

// The item the frame at `position` (from 0) shows on page `page` (from 1).
int32_t item_index(int32_t position, int32_t frames, int32_t page);

// Whether the previous and next page buttons can be pressed.
struct PageButtons {
  bool prev = false;
  bool next = false;
  bool operator==(const PageButtons&) const = default;
};

// One page or none: neither. First of several: next only. Last (or past it): previous only.
// Between: both.
PageButtons page_buttons(int32_t totalPages, int32_t currentPage);

}  // namespace gallery
