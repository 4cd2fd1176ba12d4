// The nail canvas's pixel kernels: premultiplied RGBA8 layers, round soft dab masks (one per
// diameter, computed once), stamps ready to blend, and the row loops that blend a stamp
// source-over, erase under a mask, and compose the layers into the nail picture.
// Leans on eng::Image and eng::RectI only; everything here is integer arithmetic on bytes, in plain
// loops, SSE2 (the x86-64 baseline) and AVX2 where the CPU has it, chosen at start-up; all three
// give the same bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace nailcanvas {

// One layer of the canvas: premultiplied RGBA8, rows top to bottom, the canvas's size.
// `used` turns true at the first write so composing can skip layers that never held anything.
struct Layer {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> px;  // width * height * 4 bytes
  bool used = false;

  void reset(int w, int h);  // transparent, unused
  void clear();              // transparent, unused; keeps the size
  uint8_t* row(int y) { return &px[static_cast<size_t>(y) * width * 4]; }
  const uint8_t* row(int y) const { return &px[static_cast<size_t>(y) * width * 4]; }
};

// Per row of a stamp or mask: the columns [first, last) that hold every pixel with any coverage,
// and inside them a run [core_first, core_last) of full coverage that blending copies (and erasing
// clears) instead of doing arithmetic on it. Both are laid out for the four-pixel row loops: the
// run widened into empty pixels and the middle (kept only when long) narrowed to whole steps, so
// neither changes what is drawn.
// [full_first, full_last) is the row's longest run of full coverage as it is, unwidened: what a
// mark there leaves behind does not depend on what lay under it, so marks laid before it in a
// batch need not be drawn there.
struct RowSpan {
  int first = 0, core_first = 0, core_last = 0, last = 0;
  int full_first = 0, full_last = 0;
};

// A small picture kept a second way for laying it with no per-row bookkeeping: each row widened
// to a whole number of eight-pixel steps from its left edge with empty pixels (or zero coverage),
// which leave the layer's bytes as they are, so a row is blended whole wherever it lands.
// `width` is 0 when the picture is too wide to be kept so. Rows [row0, row1) are the ones with any
// coverage; `bounds` is the rectangle a mark of it reports, relative to its top-left (the rows'
// spans as laid out).
struct Padded {
  static constexpr int kUpTo = 24;  // pictures at most this wide are kept padded
  int width = 0;                    // pixels per padded row: a multiple of 8, or 0
  int row0 = 0, row1 = 0;
  eng::RectI bounds;
  std::vector<uint8_t> px;  // row0..row1 only: width pixels (stamps) or coverage bytes (masks)
  // Per row (row0..row1), the first and the last of the eight-pixel steps that hold its coverage,
  // in pixels from the row's start: steps from the first on, eight pixels apart, up to the last,
  // which may overlap the one before it. The rest of the row is empty.
  std::vector<uint8_t> steps;
  // The same coverage as eight-pixel steps made of two runs of four pixels, for loops that lay a
  // step from two places: every run of four in the rows' spans lies in exactly one step. The first
  // `joined` steps are two runs side by side in one row; in the rest, runs left over from rows of
  // an odd number of runs go two by two (the last one left, if any, with itself). Per step the
  // rows (from row0) and columns of its two runs, and `paired` holds its pixels (or coverage
  // bytes) packed, the first run's then the second's. Empty when a span is not whole runs of four.
  struct Pair {
    uint16_t row0, col0, row1, col1;
  };
  std::vector<Pair> pairs;
  int joined = 0;
  std::vector<uint8_t> paired;  // 8 pixels (stamps) or 8 coverage bytes (masks) a step
};

// Round soft dab coverage for a diameter in canvas pixels: a size x size alpha mask whose centre is
// at (size/2, size/2). Coverage is 255 inside radius - feather and falls linearly to 0 at the
// radius, measured at pixel centres; feather = max(1, 0.15 * radius). The canvas computes one per
// width it meets and keeps it, so strokes never compute coverage.
struct DabMask {
  int size = 0;
  std::vector<uint8_t> alpha;  // size * size
  std::vector<RowSpan> rows;   // size
  Padded padded;              // the coverage bytes, when the dab is small
};
DabMask make_dab_mask(float diameter);
// The feather the masks use, for anyone who must draw the same dab another way.
float dab_feather(float diameter);

// An image ready to blend: premultiplied RGBA8 and the span of each row.
struct Stamp {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // premultiplied
  std::vector<RowSpan> rows;  // height
  Padded padded;              // the pixels, when the stamp is small
  // Whether every fully covering pixel is one opaque colour, and blending any pixel of the stamp
  // over that colour gives the colour again (a dab of opaque paint): a mark laid on the full
  // coverage of the same stamp just before it changes nothing there.
  bool keeps_core = false;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Straight colour in 0..255 per channel.
struct Rgba8 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A dab of colour `c` with the coverage of `mask`.
Stamp stamp_from_mask(const DabMask& mask, Rgba8 c);
// A premultiplied image (a Layer-like buffer) as a stamp.
Stamp stamp_from_premultiplied(int w, int h, const uint8_t* rgba);

// Blends `s` source-over onto `dst` with its top-left at (x, y) in canvas pixels (may lie partly
// outside). Returns the touched rectangle, clipped to the layer (empty when nothing was touched).
eng::RectI blend_stamp(Layer& dst, const Stamp& s, int x, int y);
// Removes paint under `mask` from `dst` (destination-out with the mask's coverage), top-left at
// (x, y). Where the coverage is 255 the layer becomes exactly transparent. Returns the touched
// rectangle as blend_stamp does.
eng::RectI erase_mask(Layer& dst, const DabMask& mask, int x, int y);

// One mark of a stroke: a stamp blended (blend_stamp) or a mask erased (erase_mask), with its
// top-left at (x, y).
struct Mark {
  const Stamp* stamp = nullptr;    // blended, or
  const DabMask* erased = nullptr;  // erased
  int x = 0, y = 0;
};
// Lays the marks in order: the same bytes as blend_stamp / erase_mask on each in turn. Marks of
// pictures wider than Padded::kUpTo skip drawing what the next mark's full coverage replaces
// anyway and, while composing into a picture where only this layer shows, a rim that lies wholly
// on the full coverage of the same dab of opaque paint (or eraser) just before (Stamp::keeps_core);
// a batch of small ones lays each padded row whole. Returns the union of
// the rectangles those calls would return. `then`, when given, composes (as compose() would) the
// pixels whose bytes changed, row by row as they are laid; small marks are composed by whole
// padded rows, and the rectangle returned then also holds every pixel of `out` written.
struct ComposeInto {
  const eng::Image* base;
  const Layer* const* layers;
  int layer_count;
  eng::Image* out;
  eng::Image* copy;  // of out's size, or null
  // Per row of base, the columns [first, last) outside which its alpha is 0 (composing leaves the
  // starting picture's pixels there, so they are not composed again); null composes whole rows.
  const int* base_reach = nullptr;  // 2 per row, from base_row_reach()
};
// What ComposeInto::base_reach wants for `base`.
std::vector<int> base_row_reach(const eng::Image& base);
eng::RectI lay_marks(Layer& dst, const Mark* marks, int count, const ComposeInto* then = nullptr);

// Composes rectangle `r` of the picture: the starting picture `base` (straight alpha) with each
// used layer laid on top of it in order, source-atop, so the result keeps the starting picture's
// alpha and nothing shows where the starting picture is transparent (those pixels stay exactly
// as the starting picture has them). Writes straight RGBA8 into `out` (the canvas's size) and,
// when given, the same bytes into `copy` (of out's size; ignored otherwise).
void compose(const eng::Image& base, const Layer* const* layers, int layer_count, eng::RectI r,
             eng::Image& out, eng::Image* copy = nullptr);

// The row loops, `n` pixels each, every product divided by 255 with exact rounding (div255):
//   over_row:  dst = src + dst * (255 - src.a) / 255 on all four bytes (premultiplied over).
//   atop_row:  the same on r, g, b only, for composing onto the straight starting picture: dst's
//              alpha stays, and pixels whose alpha is 0 stay untouched.
//   erase_row: dst = dst * (255 - cover) / 255 on all four bytes, one cover byte per pixel.
// Sums wrap modulo 256; they never do for premultiplied sources (colour <= alpha). The *_portable
// forms are the plain loops; the others are the same loops in the widest form the CPU runs
// (below) and match them byte for byte.
void over_row(uint8_t* dst, const uint8_t* src, int n);
void atop_row(uint8_t* dst, const uint8_t* src, int n);
void erase_row(uint8_t* dst, const uint8_t* cover, int n);
void over_row_portable(uint8_t* dst, const uint8_t* src, int n);
void atop_row_portable(uint8_t* dst, const uint8_t* src, int n);
void erase_row_portable(uint8_t* dst, const uint8_t* cover, int n);

// The forms of the row loops: the plain loops, SSE2 (the x86-64 baseline) and AVX2, chosen once at
// start-up by what the CPU has. Every form gives the plain loops' bytes.
enum class Isa { Plain, Sse2, Avx2 };
struct RowLoops {
  void (*over)(uint8_t* dst, const uint8_t* src, int n);
  void (*atop)(uint8_t* dst, const uint8_t* src, int n);
  void (*erase)(uint8_t* dst, const uint8_t* cover, int n);
};
// Whether this build and CPU can run a form.
bool cpu_runs(Isa isa);
// The form the canvas uses: the widest this CPU runs.
Isa best_isa();
const char* isa_name(Isa isa);
// Every kernel in one form (only call them where cpu_runs says so): the row loops, laying marks and composing.
struct Kernels {
  RowLoops rows;
  eng::RectI (*lay_marks)(Layer& dst, const Mark* marks, int count, const ComposeInto* then);
  // compose() on columns [x0, x1) of row y, clipped to both pictures by the caller.
  void (*compose_row)(const eng::Image& base, const Layer* const* layers, int layer_count, int y, int x0, int x1,
                      eng::Image& out, eng::Image* copy);
};
const Kernels& kernels(Isa isa);

// Exact rounded x / 255 for x in 0..255*255: (x + 128 + ((x + 128) >> 8)) >> 8, written as one
// 16-bit high multiply.
inline uint32_t div255(uint32_t x) { return ((x + 128) * 257) >> 16; }

}  // namespace nailcanvas
