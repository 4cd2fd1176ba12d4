// TextureCanvasQ: the canvas of one nail. It keeps the nail's layers (the starting picture, paint,
// two ornament layers and a sticker), draws strokes, spray, pattern stamps, glitter, ornaments and
// stickers into them, and writes the composed picture into the game texture named by handle, live,
// one changed rectangle at a time. Leans on eng::Texture (by handle), eng::png_decode and the
// canvas_* helpers of this folder. Driven through DrawPlagin; the method names are the bridge's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "nailart/canvas_brush.h"
#include "nailart/canvas_image.h"
#include "nailart/canvas_stroke.h"

// The layers above the starting picture, bottom to top.
enum class CanvasLayer { Paint, Ornament1, Ornament2, Sticker };

// One mark a tool laid on the paint layer: a stamp blended, or (for the eraser) a mask erased,
// with its top-left canvas pixel. The pointers are the canvas's own caches: valid until the tool,
// colour, width or pictures change.
using CanvasMark = nailcanvas::Mark;

// Units: touches are screen pixels with the origin at the bottom-left; positions of the canvas,
// stickers and images are reference pixels (screen pixels / scale, origin bottom-left); widths
// and sizes are canvas pixels, and one canvas pixel is one reference pixel. Colours are straight
// r, g, b, a in 0..1. Every byte array is a whole PNG file; the canvas copies what it keeps, so the
// caller's bytes may go away after the call. Nothing here throws; undecodable pictures are logged
// once and the call does nothing. Main thread only.
class TextureCanvasQ {
 public:
  TextureCanvasQ();
  // Dropping the canvas leaves the target texture as it is: the painting stays on the nail.
  ~TextureCanvasQ() = default;
  TextureCanvasQ(const TextureCanvasQ&) = delete;
  TextureCanvasQ& operator=(const TextureCanvasQ&) = delete;

  // ---- the plug-in's operations ------------------------------------------------------------
  // Paint colour, stroke width (diameter in canvas pixels), a drawing id kept for the caller and
  // the scale k = screen height in pixels / 1280 that turns touches into reference pixels.
  void initPaint(float r, float g, float b, float a, int diameter, int idDraw, float scale);
  // The same without a scale (the scale stays as it was, 1 at first); `mode` is kept like idDraw.
  void initPaint(float r, float g, float b, float a, int width, int mode);

  // One stroke: down, any number of drags, up. Positions in screen pixels, origin bottom-left.
  // Each call draws what the touch added with the current tool and updates the texture. A touch at
  // a non-finite point is ignored (an up there still ends the stroke).
  void touchDown(float x, float y);
  void touchDragg(float x, float y);
  void touchUp(float x, float y);

  // Paint with this colour from now on, with glitter stars along strokes when `stars` is true.
  // Ends the eraser and the pattern brush; the spray stays as it was.
  void setColor(float r, float g, float b, float a, bool stars);
  // Strokes remove paint (and its glitter) back to the starting picture until setColor.
  void setEraser();
  // Diameter of brush and eraser dabs, and the dot size of the spray, in canvas pixels (1..400).
  void setStrokeWidth(float width);
  // Whether more than `value` (0..1) of the nail is covered by paint, weighted by the starting
  // picture's alpha. Index 0 is the paint layer; other indices answer false.
  bool isFilledOn(int index, float value) const;
  // Index 0 fills the paint layer with the current colour (glitter and strokes under it vanish);
  // other indices are logged once and do nothing.
  void fillColor(int index);

  // Starts the canvas: `png` is the nail's colour layer, the starting picture and the paintable
  // area; x is the canvas's left edge and y its vertical centre, in reference pixels; the composed
  // picture goes to the texture with this handle (written at once). If the texture disappears,
  // drawing goes on without it.
  void addBitmap(int x, int y, std::span<const uint8_t> png, int textureHandle);
  // A new starting picture and target at the same place: paint, ornaments and sticker are cleared;
  // tool, colour and width stay.
  void restartPaint(std::span<const uint8_t> png, int textureHandle);

  // Pattern brush: strokes stamp this picture, tinted by the current colour and `width` canvas
  // pixels across (its longer side), one after another along the stroke, until setColor.
  void setObstraction(std::span<const uint8_t> png, float width);
  // A stencil on ornament layer 1 (setOrnament) or 2 (setOrnamentNext), scaled to cover the nail's
  // opaque area keeping its aspect, centred on it. A blank stencil empties that layer. The layer
  // keeps the colour mode it had (own colours at first).
  void setOrnament(std::span<const uint8_t> png);
  void setOrnamentNext(std::span<const uint8_t> png);
  // The ornament layer set last shows its stencil's alpha in this colour...
  void setOrnamentColor(float r, float g, float b, float a);
  // ...or the stencil's own colours.
  void setOrnamentColor();

  // The sticker, at its own pixel size, left edge at reference x and vertical centre at reference
  // y; it replaces the sticker placed before.
  void setNakleici(std::span<const uint8_t> png, int x, int y);
  // Removes the sticker. The picture (the game's blank sticker) is not needed and not decoded.
  void setNakleiciClear(std::span<const uint8_t> png);
  // Stamps a picture onto the paint layer, placed as a sticker is (left edge x, vertical centre y).
  void setImage(std::span<const uint8_t> png, int x, int y);
  // The glitter star that setColor(..., true) scatters along strokes, in its own colours.
  void setStars(std::span<const uint8_t> png);
  // Spray on or off. While on, strokes scatter dots of the stroke width inside a circle `size`
  // canvas pixels across (the game sends 80; at most 1000).
  void setSpray(float size, bool on);

  // ---- what the game and tests may read ------------------------------------------------------
  int width() const { return base_.width; }
  int height() const { return base_.height; }
  // The composed picture (straight alpha, the starting picture's size), as written to the texture.
  const eng::Image& picture() const;
  const eng::Image& starting_picture() const { return base_; }
  // A layer's premultiplied pixels; all zero when empty.
  const nailcanvas::Layer& layer(CanvasLayer which) const;
  float scale() const { return scale_; }
  int draw_id() const { return draw_id_; }
  // Glitter and spray scatter with this generator; the same seed draws the same strokes.
  void set_seed(uint64_t seed) { rng_.set_seed(seed); }
  // While set, every mark the tools lay is appended to `log` (null stops it): lets a measurement
  // lay the very same marks another way.
  void set_mark_log(std::vector<CanvasMark>* log) { mark_log_ = log; }

  // The picture's pixel for a touch at screen point (x, y), as a canvas position (x right, y down
  // from the top row). Exposed so callers can check placement.
  eng::Vec2 canvas_point(float x, float y) const;

 private:
  enum class Tool { Brush, Eraser, Pattern };
  struct Ornament {
    nailcanvas::Premul fitted;  // the stencil scaled onto the canvas, canvas-sized; empty if none
    bool tinted = false;
    nailcanvas::Rgba8 tint;
  };
  struct PendingStar {
    eng::Vec2 at;
    float distance;  // along the stroke, where it was placed
  };

  void start(std::span<const uint8_t> png, int textureHandle, const char* what);
  // The canvas point of a touch for `op`, or false (logged once) before the canvas has a picture
  // or for a non-finite point.
  bool stroke_point(float x, float y, const char* op, eng::Vec2& out) const;
  // Top-left canvas pixel of a picture `picture_height` high with its left edge at reference x and
  // its vertical centre at reference y.
  std::pair<int, int> picture_corner(int x, int y, int picture_height) const;
  void set_ornament(int index, std::span<const uint8_t> png);
  void show_ornament(int index);
  void clear_sticker();

  // Marks of the current tool at p, and along the pieces the stroke just made.
  void mark_start(eng::Vec2 p);
  void mark_pieces(std::span<const eng::Vec2> line, bool stroke_ends);
  // What a dab of the current tool and width lays: looked up once for a run of dabs.
  struct DabForm {
    const nailcanvas::Stamp* stamp;    // the brush's, or
    const nailcanvas::DabMask* erased;  // the eraser's
    int size;
  };
  DabForm dab_form();
  void dab(const DabForm& f, eng::Vec2 centre);
  void dab(eng::Vec2 centre) { dab(dab_form(), centre); }
  void stamp(const nailcanvas::Stamp& s, eng::Vec2 centre);
  void spray_burst(const DabForm& f, eng::Vec2 centre);
  void flush_stars(bool all);
  void reset_spacers();

  const nailcanvas::DabMask& mask(float diameter);
  const nailcanvas::Stamp& brush_stamp();
  const nailcanvas::Stamp& pattern_stamp();
  const nailcanvas::Stamp& star_stamp(int size_step, int angle_step);

  void touch(eng::RectI r) { dirty_ = dirty_.united(r); }
  // A tool's mark on the paint layer. Marks wait until the call ends (flush) and are laid then,
  // all together: a mark's opaque middle need not be drawn under the later marks that cover it.
  void lay(const CanvasMark& m);
  void grow_marks();
  void log_mark(const CanvasMark& m);
  // Lays the marks waiting, recomposes the changed rectangle and writes it into the target texture.
  void flush();

  // Where it is and what it draws on.
  int x_ = 0, y_ = 0;
  float scale_ = 1;
  int draw_id_ = 0;
  uint32_t target_ = 0;
  eng::Image base_;
  std::vector<int> base_reach_;  // per row, the columns where base_ is not transparent
  // The composed picture: while the texture takes it whole, it is composed straight into the
  // texture and this copy is made again only when asked for.
  mutable eng::Image picture_;
  mutable bool picture_stale_ = false;
  nailcanvas::Layer paint_, ornament_layer_[2], sticker_;
  Ornament ornament_[2];
  int last_ornament_ = 0;
  eng::RectI sticker_rect_;
  eng::RectI dirty_;

  // Tools.
  Tool tool_ = Tool::Brush;
  nailcanvas::Rgba8 color_;
  bool stars_ = false;
  float width_ = 60;
  bool spray_ = false;
  float spray_size_ = 80;
  nailcanvas::Premul pattern_src_, star_src_;
  float pattern_width_ = 60;

  // Caches: rebuilt when colour, width or pictures change, never per frame otherwise.
  std::map<int, nailcanvas::DabMask> masks_;  // never erased: a mask stays where it is
  const nailcanvas::DabMask* width_mask_ = nullptr;
  float width_mask_for_ = 0;
  nailcanvas::Stamp brush_;
  bool brush_stale_ = true;
  nailcanvas::Stamp pattern_;
  bool pattern_stale_ = true;
  std::map<int, nailcanvas::Stamp> stars_cache_;

  // The stroke under way.
  nailcanvas::StrokePath path_;
  nailcanvas::Spacer dab_spacer_, star_spacer_, spray_spacer_;
  float travelled_ = 0;
  float star_gap_ = 0;
  std::vector<PendingStar> pending_stars_;
  eng::Random rng_{0x5EED5EEDull};
  std::vector<CanvasMark> marks_;  // its first mark_count_ are laid by the next flush; it only grows
  size_t mark_count_ = 0;
  std::vector<CanvasMark>* mark_log_ = nullptr;
};
