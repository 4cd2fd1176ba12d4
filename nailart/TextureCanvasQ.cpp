// The nail canvas: tools, layers and the live write into the nail's texture.
// Sections: set-up | touches and tools | marks along a stroke | ornaments, stickers, images |
// caches | composing and writing the texture
#include "nailart/TextureCanvasQ.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "engine/core/log.h"

using nailcanvas::Layer;
using nailcanvas::Premul;
using nailcanvas::Rgba8;
using nailcanvas::Stamp;

namespace {

// The lower limit matters for the pattern, whose marks are spaced by its width: a width of zero
// would give steps of no length.
constexpr float kMinWidth = 1, kMaxWidth = 400;
// Touches and pictures are held within this many canvas pixels of the canvas (several screens
// away), and the spray circle is at most this wide.
constexpr float kTouchReach = 8192;
constexpr float kMaxSpray = 1000;
// Glitter: stars come about every 1.5 brush widths, in three sizes and sixteen turns.
constexpr float kStarEvery = 1.5f;
// Sizes and turns are fixed steps so that star_stamp can cache its pictures, at most 3 * 16 = 48
// for one brush width.
constexpr int kStarSizes = 3, kStarTurns = 16;
// Shares of the brush width: at width 20 the stars are 10, 13 and 16 pixels on their longer side.
constexpr float kStarSize[kStarSizes] = {0.5f, 0.65f, 0.8f};
// Spray: dots per burst, and one burst every half spray radius along the stroke.
constexpr int kSprayDots = 6;

// Cosine and sine of `turn` / 2^24 of a whole turn, to within a few float steps: a quarter turn
// picked by the top two bits, then polynomials over the eighth of a turn either side of it.
struct Turn {
  float cos, sin;
};
Turn turn(uint32_t turn) {
  const float a = (static_cast<float>(turn & 0x3FFFFF) - 0x200000) * (std::numbers::pi_v<float> / 0x800000);
  const float a2 = a * a;
  const float s = a * (1 + a2 * (-1.f / 6 + a2 * (1.f / 120 + a2 * (-1.f / 5040 + a2 * (1.f / 362880)))));
  const float c = 1 + a2 * (-0.5f + a2 * (1.f / 24 + a2 * (-1.f / 720 + a2 * (1.f / 40320))));
  // The quarter turn without a branch (the turns are random, so a branch would be guessed wrong
  // three times in four): odd quarters swap the two, and each sign comes from the quarter's bits.
  const uint32_t q = (turn >> 22) & 3;
  const bool odd = q & 1;
  const uint32_t x = std::bit_cast<uint32_t>(odd ? s : c) ^ (((q ^ (q >> 1)) & 1) << 31);
  const uint32_t y = std::bit_cast<uint32_t>(odd ? c : s) ^ ((q >> 1) << 31);
  return {std::bit_cast<float>(x), std::bit_cast<float>(y)};
}

uint8_t to_byte(float v) {
  if (!(v > 0)) return 0;  // also NaN
  // Rounds to nearest, so 0.5 becomes 127.5 and then 128; anything above 1 is held at 255.
  return static_cast<uint8_t>(std::lround(std::min(v, 1.f) * 255));
}

Rgba8 to_rgba8(float r, float g, float b, float a) { return {to_byte(r), to_byte(g), to_byte(b), to_byte(a)}; }

float clamp_width(float w) {
  // Written as a negated comparison so that NaN also ends up at the minimum.
  if (!(w > kMinWidth)) return kMinWidth;
  return std::min(w, kMaxWidth);
}

// floor(v) for v well within int's range (touches are held near the canvas): truncation, one
// less below zero where that rounded up.
int floor_int(float v) {
  const int i = static_cast<int>(v);
  return i - (v < static_cast<float>(i));
}

// Top-left pixel of a w x h picture centred on p.
std::pair<int, int> centred(eng::Vec2 p, int w, int h) {
  return {floor_int(p.x - w * 0.5f + 0.5f), floor_int(p.y - h * 0.5f + 0.5f)};
}

void not_started(const char* op) {
  eng::log_once(std::string("canvas: before addBitmap: ") + op,
                std::string("canvas: ") + op + " before addBitmap does nothing");
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------------

TextureCanvasQ::TextureCanvasQ() = default;

void TextureCanvasQ::initPaint(float r, float g, float b, float a, int diameter, int idDraw,
                               float scale) {
  initPaint(r, g, b, a, diameter, idDraw);
  // canvas_point divides by the scale, so zero, negative, NaN and infinite values are refused and
  // the last usable one stays.
  if (scale > 0 && std::isfinite(scale)) {
    scale_ = scale;
  } else {
    eng::log_once("canvas: scale", "canvas: initPaint scale " + std::to_string(scale) + " is not usable; keeping " +
                                       std::to_string(scale_));
  }
}

void TextureCanvasQ::initPaint(float r, float g, float b, float a, int width, int mode) {
  color_ = to_rgba8(r, g, b, a);
  width_ = clamp_width(static_cast<float>(width));
  draw_id_ = mode;
  tool_ = Tool::Brush;
  stars_ = false;
  // Both stamps have the paint colour baked in, and the brush its width as well, so both are
  // rebuilt at their next use.
  brush_stale_ = pattern_stale_ = true;
  // Star pictures depend on the brush width but not on the colour, which is why setColor leaves
  // this cache alone.
  stars_cache_.clear();
}

void TextureCanvasQ::addBitmap(int x, int y, std::span<const uint8_t> png, int textureHandle) {
  // The position is kept outside start, so restartPaint can load a new picture in the same place.
  x_ = x;
  y_ = y;
  start(png, textureHandle, "addBitmap");
}

void TextureCanvasQ::restartPaint(std::span<const uint8_t> png, int textureHandle) {
  start(png, textureHandle, "restartPaint");
}

void TextureCanvasQ::start(std::span<const uint8_t> png, int textureHandle, const char* what) {
  auto im = nailcanvas::decode_png(png, what);
  if (!im) return;
  base_ = std::move(*im);
  base_reach_ = nailcanvas::base_row_reach(base_);
  picture_ = base_;
  picture_stale_ = false;
  target_ = static_cast<uint32_t>(textureHandle);
  paint_.reset(base_.width, base_.height);
  sticker_.reset(base_.width, base_.height);
  for (int i = 0; i < 2; ++i) {
    ornament_layer_[i].reset(base_.width, base_.height);
    ornament_[i] = {};
  }
  last_ornament_ = 0;
  sticker_rect_ = {};
  path_ = {};
  pending_stars_.clear();
  mark_count_ = 0;
  touch({0, 0, base_.width, base_.height});
  flush();
}

const Layer& TextureCanvasQ::layer(CanvasLayer which) const {
  switch (which) {
    case CanvasLayer::Paint: return paint_;
    case CanvasLayer::Ornament1: return ornament_layer_[0];
    case CanvasLayer::Ornament2: return ornament_layer_[1];
    case CanvasLayer::Sticker: break;
  }
  return sticker_;
}

eng::Vec2 TextureCanvasQ::canvas_point(float x, float y) const {
  // Turns screen pixels with y up into canvas pixels with y down. With scale 1.5, x_ 100, y_ 640
  // and height 200, a touch at (300, 960) becomes (200, 640) and then (100, 100), the canvas's
  // middle row.
  const float rx = x / scale_, ry = y / scale_;
  return {rx - static_cast<float>(x_), (static_cast<float>(y_) + height() * 0.5f) - ry};
}

// ---- touches and tools -------------------------------------------------------------------------

bool TextureCanvasQ::stroke_point(float x, float y, const char* op, eng::Vec2& out) const {
  if (base_.empty()) {
    not_started(op);
    return false;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) {
    eng::log_once(std::string("canvas: touch ") + op, std::string("canvas: ") + op + " at a non-finite point is ignored");
    return false;
  }
  // Far beyond any screen, a touch only costs marks that land nowhere; held this far out, the
  // path still crosses the nail the same way for every touch a screen can give.
  const eng::Vec2 p = canvas_point(x, y);
  out = {std::clamp(p.x, -kTouchReach, width() + kTouchReach), std::clamp(p.y, -kTouchReach, height() + kTouchReach)};
  return true;
}

void TextureCanvasQ::touchDown(float x, float y) {
  eng::Vec2 p;
  if (!stroke_point(x, y, "touchDown", p)) return;
  path_.begin(p);
  // Fresh spacing for each stroke, so distance left over from the last one does not shift these
  // marks.
  reset_spacers();
  // Lays a mark at once, so a tap without any drag still paints.
  mark_start(p);
  flush();
}

void TextureCanvasQ::touchDragg(float x, float y) {
  eng::Vec2 p;
  if (!stroke_point(x, y, "touchDragg", p)) return;
  if (!path_.active()) return touchDown(x, y);  // a drag whose press was missed starts a stroke
  path_.add(p);
  mark_pieces(path_.pieces(), false);
  flush();
}

void TextureCanvasQ::touchUp(float x, float y) {
  // A release without a stroke has nothing to end and is passed over without a log entry.
  if (base_.empty() || !path_.active()) return;
  eng::Vec2 p;
  if (!stroke_point(x, y, "touchUp", p)) p = path_.last_touch();  // the stroke still ends
  path_.finish(p);
  mark_pieces(path_.pieces(), true);
  flush();
}

void TextureCanvasQ::setColor(float r, float g, float b, float a, bool stars) {
  color_ = to_rgba8(r, g, b, a);
  stars_ = stars;
  tool_ = Tool::Brush;
  brush_stale_ = pattern_stale_ = true;
}

// Only the tool changes; the eraser rubs with the brush's width, and the paint colour is kept.
void TextureCanvasQ::setEraser() { tool_ = Tool::Eraser; }

void TextureCanvasQ::setStrokeWidth(float width) {
  const float w = clamp_width(width);
  // Compared after clamping, so asking for 500 when the width is already 400 keeps the caches.
  if (w == width_) return;
  width_ = w;
  // The pattern has a width of its own from setObstraction and needs no rebuild here.
  brush_stale_ = true;
  stars_cache_.clear();
}

void TextureCanvasQ::setSpray(float size, bool on) {
  spray_ = on;
  // An unusable size keeps the previous one, while the switch above has changed all the same.
  if (size > 0 && std::isfinite(size)) spray_size_ = std::min(size, kMaxSpray);
}

void TextureCanvasQ::setObstraction(std::span<const uint8_t> png, float width) {
  auto im = nailcanvas::decode_png(png, "setObstraction");
  // Returning before any change keeps the current tool and pattern when the picture cannot be
  // decoded.
  if (!im) return;
  // Kept at its original size, so each rebuild in pattern_stamp scales from the source and not
  // from an already scaled copy.
  pattern_src_ = nailcanvas::premultiply(*im);
  pattern_width_ = clamp_width(width);
  pattern_stale_ = true;
  tool_ = Tool::Pattern;
}

void TextureCanvasQ::setStars(std::span<const uint8_t> png) {
  auto im = nailcanvas::decode_png(png, "setStars");
  if (!im) return;
  star_src_ = nailcanvas::premultiply(*im);
  // The cached stamps were scaled from the previous star picture.
  stars_cache_.clear();
}

bool TextureCanvasQ::isFilledOn(int index, float value) const {
  // Only index 0, the paint layer, can be filled; ornaments and stickers do not count toward the
  // answer.
  if (index != 0 || base_.empty()) return false;
  uint64_t nail = 0, covered = 0;
  for (size_t i = 3; i < base_.rgba.size(); i += 4) {
    // Each pixel weighs as much as the nail is opaque there, so transparent surroundings count for
    // nothing and soft edges count in part.
    nail += base_.rgba[i];
    covered += uint64_t{base_.rgba[i]} * paint_.px[i];
  }
  if (nail == 0) return false;
  // covered carries one factor of 255 too many. Of two opaque pixels with one fully painted, 65025
  // / 255 = 255 stands against 510 * value: true for 0.4, false for 0.5 because the comparison is
  // strict.
  return static_cast<double>(covered) / 255.0 > static_cast<double>(value) * static_cast<double>(nail);
}

void TextureCanvasQ::fillColor(int index) {
  if (base_.empty()) return not_started("fillColor");
  if (index != 0) {
    eng::log_once("canvas: fillColor " + std::to_string(index),
                  "canvas: fillColor(" + std::to_string(index) + ") names no layer; nothing filled");
    return;
  }
  const uint32_t a = color_.a;
  // Layers hold colour already multiplied by alpha: red 200 at alpha 128 is stored as 100.
  const uint8_t px[4] = {static_cast<uint8_t>(nailcanvas::div255(color_.r * a)),
                         static_cast<uint8_t>(nailcanvas::div255(color_.g * a)),
                         static_cast<uint8_t>(nailcanvas::div255(color_.b * a)), color_.a};
  // Replaces the pixels instead of blending, so even a translucent colour wipes out earlier
  // strokes.
  for (size_t i = 0; i < paint_.px.size(); i += 4) std::memcpy(&paint_.px[i], px, 4);
  paint_.used = true;
  // Stars still waiting from a stroke would otherwise land on top of the fill.
  pending_stars_.clear();
  touch({0, 0, width(), height()});
  flush();
}

// ---- marks along a stroke ------------------------------------------------------------------------

TextureCanvasQ::DabForm TextureCanvasQ::dab_form() {
  // The mask of the current width, looked up once per width rather than once per dab.
  if (!width_mask_ || width_mask_for_ != width_) {
    width_mask_ = &mask(width_);
    width_mask_for_ = width_;
  }
  if (tool_ == Tool::Eraser) return {nullptr, width_mask_, width_mask_->size};
  return {&brush_stamp(), nullptr, width_mask_->size};
}

inline void TextureCanvasQ::dab(const DabForm& f, eng::Vec2 centre) {
  const auto [x, y] = centred(centre, f.size, f.size);
  lay({f.stamp, f.erased, x, y});
}

inline void TextureCanvasQ::lay(const CanvasMark& m) {
  if (mark_count_ == marks_.size()) grow_marks();
  marks_[mark_count_++] = m;
  if (mark_log_) log_mark(m);
}

void TextureCanvasQ::grow_marks() { marks_.resize(std::max<size_t>(256, marks_.size() * 2)); }
void TextureCanvasQ::log_mark(const CanvasMark& m) { mark_log_->push_back(m); }

void TextureCanvasQ::reset_spacers() {
  // Has to agree with the spacing used in mark_pieces. Dabs come every quarter width but at least
  // a pixel apart: width 20 gives 5, width 2 gives 1.
  dab_spacer_.reset(tool_ == Tool::Pattern ? pattern_width_ : std::max(1.f, width_ * 0.25f));
  // The first gap is drawn shorter so that glitter shows early: 9 to 24 pixels at width 20,
  // against 18 to 42 for the later gaps.
  star_gap_ = kStarEvery * width_ * rng_.range(0.3f, 0.8f);
  star_spacer_.reset(star_gap_);
  star_gap_ = kStarEvery * width_ * rng_.range(0.6f, 1.4f);
  // A quarter of the diameter is half the radius: size 80 gives a burst every 20 pixels.
  spray_spacer_.reset(spray_size_ * 0.25f);
  travelled_ = 0;
  pending_stars_.clear();
}

void TextureCanvasQ::mark_start(eng::Vec2 p) {
  if (tool_ == Tool::Eraser) return dab(p);
  if (spray_) return spray_burst(dab_form(), p);
  if (tool_ == Tool::Pattern) return stamp(pattern_stamp(), p);
  dab(p);
}

void TextureCanvasQ::mark_pieces(std::span<const eng::Vec2> line, bool stroke_ends) {
  if (tool_ != Tool::Eraser && spray_) {
    // A held finger keeps spraying: a frame that reached no burst along the path sprays where it is.
    bool sprayed = false;
    const float every = spray_size_ * 0.25f;
    const DabForm f = dab_form();
    spray_spacer_.walk(line, every, [&](eng::Vec2 p, float) {
      spray_burst(f, p);
      sprayed = true;
    });
    if (!sprayed && !stroke_ends) spray_burst(f, path_.last_touch());
    return;
  }
  if (tool_ == Tool::Pattern) {
    const float every = pattern_width_;
    dab_spacer_.walk(line, every, [&](eng::Vec2 p, float) { stamp(pattern_stamp(), p); });
    return;
  }
  const float every = std::max(1.f, width_ * 0.25f);
  const DabForm f = dab_form();
  dab_spacer_.walk(line, every, [&](eng::Vec2 p, float) { dab(f, p); });
  // The stroke ends with a whole round cap on the last touch, not a dab up to a spacing short.
  if (stroke_ends && line.size() >= 2 && dab_spacer_.since_mark(every) > 0.05f * every) dab(f, line.back());
  if (tool_ == Tool::Brush && stars_ && !star_src_.empty()) {
    star_spacer_.walk(line, star_gap_, [&](eng::Vec2 p, float along) {
      const float j = width_ * 0.3f;
      pending_stars_.push_back({p + eng::Vec2{rng_.range(-j, j), rng_.range(-j, j)}, along});
      star_gap_ = kStarEvery * width_ * rng_.range(0.6f, 1.4f);
    });
  }
  travelled_ = dab_spacer_.walked();
  flush_stars(stroke_ends);
}

void TextureCanvasQ::flush_stars(bool all) {
  // A star waits until the brush has moved past it by its reach (half a width of dab, its jitter
  // and its own half size), so the dabs that follow do not paint over it; the rest land when the
  // stroke ends.
  size_t kept = 0;
  for (const PendingStar& s : pending_stars_) {
    // At width 20 a star waits 30 pixels: one at distance 50 lands once the brush has travelled
    // 80.
    if (all || travelled_ - s.distance >= 1.5f * width_) {
      stamp(star_stamp(rng_.range(0, kStarSizes), rng_.range(0, kStarTurns)), s.at);
    } else {
      // Packs the waiting stars to the front in place; kept does not run ahead of the element
      // being read, and the resize below drops the leftover tail.
      pending_stars_[kept++] = s;
    }
  }
  pending_stars_.resize(kept);
}

void TextureCanvasQ::stamp(const Stamp& s, eng::Vec2 centre) {
  // Covers a pattern tool whose picture came out empty: nothing is laid.
  if (s.empty()) return;
  const auto [x, y] = centred(centre, s.width, s.height);
  lay({&s, nullptr, x, y});
}

void TextureCanvasQ::spray_burst(const DabForm& f, eng::Vec2 centre) {
  const float radius = spray_size_ * 0.5f;
  for (int i = 0; i < kSprayDots; ++i) {
    // One draw a dot: 24 bits of turn and 24 of radius, the radius's square root even over the
    // disc's area.
    const uint64_t bits = rng_.next_u64();
    const Turn t = turn(static_cast<uint32_t>(bits >> 40));
    const float r = radius * std::sqrt(static_cast<float>((bits >> 16) & 0xFFFFFF) * (1.f / 0xFFFFFF));
    dab(f, centre + eng::Vec2{t.cos * r, t.sin * r});
  }
}

// ---- ornaments, stickers, images -----------------------------------------------------------------

void TextureCanvasQ::setOrnament(std::span<const uint8_t> png) { set_ornament(0, png); }
void TextureCanvasQ::setOrnamentNext(std::span<const uint8_t> png) { set_ornament(1, png); }

void TextureCanvasQ::set_ornament(int index, std::span<const uint8_t> png) {
  if (base_.empty()) return not_started(index == 0 ? "setOrnament" : "setOrnamentNext");
  auto im = nailcanvas::decode_png(png, index == 0 ? "setOrnament" : "setOrnamentNext");
  if (!im) return;
  Ornament& o = ornament_[index];
  // Set only after a successful decode, and it directs later setOrnamentColor calls to this
  // ornament.
  last_ornament_ = index;
  o.fitted = {};
  // A blank picture leaves fitted empty, which show_ornament takes as an ornament to remove.
  if (!nailcanvas::is_blank(*im)) {
    // The fit is to the opaque part of the nail, not the whole canvas, and the result may reach
    // past the edges, hence the clipping below.
    const eng::RectI at = nailcanvas::cover_rect(nailcanvas::opaque_bounds(base_), im->width, im->height);
    const Premul scaled = nailcanvas::resample(nailcanvas::premultiply(*im), at.w, at.h);
    o.fitted.width = width();
    o.fitted.height = height();
    o.fitted.rgba.assign(static_cast<size_t>(width()) * height() * 4, 0);
    const eng::RectI vis = at.clipped(width(), height());
    // Only the visible rows are copied: with at.y at -10, canvas row 0 reads row 10 of the scaled
    // picture.
    for (int y = vis.y; y < vis.y + vis.h; ++y)
      std::memcpy(&o.fitted.rgba[(static_cast<size_t>(y) * width() + vis.x) * 4],
                  &scaled.rgba[(static_cast<size_t>(y - at.y) * at.w + (vis.x - at.x)) * 4],
                  static_cast<size_t>(vis.w) * 4);
  }
  // A tint set earlier still holds for the new picture until setOrnamentColor changes it.
  show_ornament(index);
  flush();
}

void TextureCanvasQ::setOrnamentColor(float r, float g, float b, float a) {
  ornament_[last_ornament_].tinted = true;
  ornament_[last_ornament_].tint = to_rgba8(r, g, b, a);
  if (base_.empty()) return;
  show_ornament(last_ornament_);
  flush();
}

void TextureCanvasQ::setOrnamentColor() {
  // The fitted picture was not altered by tinting, so its own colours come back without a new
  // decode.
  ornament_[last_ornament_].tinted = false;
  if (base_.empty()) return;
  show_ornament(last_ornament_);
  flush();
}

void TextureCanvasQ::show_ornament(int index) {
  const Ornament& o = ornament_[index];
  Layer& l = ornament_layer_[index];
  // Marked even if the new ornament is empty, so that the pixels the old one covered are composed
  // again.
  if (l.used) touch({0, 0, width(), height()});
  l.clear();
  if (o.fitted.empty()) return;
  if (!o.tinted) {
    l.px = o.fitted.rgba;
  } else {
    using nailcanvas::div255;
    for (size_t i = 0; i < l.px.size(); i += 4) {
      // Tinting keeps only the ornament's opacity as a stencil. Alpha 128 under an opaque tint
      // stays 128, and a tint red of 200 becomes 100 in the premultiplied layer.
      const uint32_t a = div255(uint32_t{o.fitted.rgba[i + 3]} * o.tint.a);
      l.px[i + 0] = static_cast<uint8_t>(div255(o.tint.r * a));
      l.px[i + 1] = static_cast<uint8_t>(div255(o.tint.g * a));
      l.px[i + 2] = static_cast<uint8_t>(div255(o.tint.b * a));
      l.px[i + 3] = static_cast<uint8_t>(a);
    }
  }
  l.used = true;
  touch({0, 0, width(), height()});
}

void TextureCanvasQ::setNakleici(std::span<const uint8_t> png, int x, int y) {
  if (base_.empty()) return not_started("setNakleici");
  auto im = nailcanvas::decode_png(png, "setNakleici");
  if (!im) return;
  const Premul pic = nailcanvas::premultiply(*im);
  // Comes after the decode, so a bad picture leaves the old sticker in place.
  clear_sticker();
  // Left edge at reference x, vertical centre at reference y, measured from the canvas's top row.
  const auto [left, top] = picture_corner(x, y, pic.height);
  const eng::RectI at{left, top, pic.width, pic.height};
  const eng::RectI vis = at.clipped(width(), height());
  for (int yy = vis.y; yy < vis.y + vis.h; ++yy)
    std::memcpy(sticker_.row(yy) + static_cast<size_t>(vis.x) * 4,
                &pic.rgba[(static_cast<size_t>(yy - at.y) * at.w + (vis.x - at.x)) * 4],
                static_cast<size_t>(vis.w) * 4);
  sticker_.used = !vis.empty();
  // The clipped rectangle is kept, not the full one, because clear_sticker later writes its rows
  // straight into the layer.
  sticker_rect_ = vis;
  touch(vis);
  flush();
}

std::pair<int, int> TextureCanvasQ::picture_corner(int x, int y, int picture_height) const {
  // In doubles and held near the canvas: any int the game sends stays clear of overflow.
  const double left = static_cast<double>(x) - x_;
  // With y_ 640, height 200 and a 50-pixel picture at y 640 this is 100 - 25 = 75, so the picture
  // sits around the middle row.
  const double top = std::round((y_ + height() * 0.5 - static_cast<double>(y)) - picture_height * 0.5);
  // Clamped before the cast, since converting a double that does not fit in an int is undefined.
  auto held = [](double v) { return static_cast<int>(std::clamp(v, -double{kTouchReach}, double{kTouchReach})); };
  return {held(left), held(top)};
}

void TextureCanvasQ::setNakleiciClear(std::span<const uint8_t>) {
  if (base_.empty()) return not_started("setNakleiciClear");
  clear_sticker();
  flush();
}

void TextureCanvasQ::clear_sticker() {
  if (!sticker_rect_.empty()) {
    for (int yy = sticker_rect_.y; yy < sticker_rect_.y + sticker_rect_.h; ++yy)
      std::memset(sticker_.row(yy) + static_cast<size_t>(sticker_rect_.x) * 4, 0,
                  static_cast<size_t>(sticker_rect_.w) * 4);
    // Marks the emptied area so that the next flush removes the sticker from the texture.
    touch(sticker_rect_);
  }
  sticker_.used = false;
  sticker_rect_ = {};
}

void TextureCanvasQ::setImage(std::span<const uint8_t> png, int x, int y) {
  if (base_.empty()) return not_started("setImage");
  auto im = nailcanvas::decode_png(png, "setImage");
  if (!im) return;
  const Premul pic = nailcanvas::premultiply(*im);
  const Stamp s = nailcanvas::stamp_from_premultiplied(pic.width, pic.height, pic.rgba.data());
  const auto [left, top] = picture_corner(x, y, pic.height);
  // The picture goes into the paint layer itself, so the eraser can rub it and isFilledOn counts
  // it, unlike a sticker.
  touch(nailcanvas::blend_stamp(paint_, s, left, top));
  flush();
}

// ---- caches ----------------------------------------------------------------------------------------

const nailcanvas::DabMask& TextureCanvasQ::mask(float diameter) {
  // Diameters are keyed in eighths of a pixel: 20 and 20.05 both give 160. The mask is built from
  // the key, so it does not depend on which diameter came first.
  const int key = static_cast<int>(std::lround(diameter * 8));
  auto it = masks_.find(key);
  if (it == masks_.end()) it = masks_.emplace(key, nailcanvas::make_dab_mask(key / 8.f)).first;
  return it->second;
}

const Stamp& TextureCanvasQ::brush_stamp() {
  if (brush_stale_) {
    brush_ = nailcanvas::stamp_from_mask(mask(width_), color_);
    brush_stale_ = false;
  }
  return brush_;
}

const Stamp& TextureCanvasQ::pattern_stamp() {
  if (!pattern_stale_) return pattern_;
  // Cleared before the empty test, so a missing pattern is not worked out again for every mark.
  pattern_stale_ = false;
  pattern_ = {};
  if (pattern_src_.empty()) return pattern_;
  // Fits the longer side: a 200 by 100 pattern at width 50 becomes 50 by 25, and the lower limit
  // of one pixel keeps very thin patterns from vanishing.
  const float s = pattern_width_ / static_cast<float>(std::max(pattern_src_.width, pattern_src_.height));
  Premul p = nailcanvas::resample(pattern_src_, std::max(1, static_cast<int>(std::lround(pattern_src_.width * s))),
                                  std::max(1, static_cast<int>(std::lround(pattern_src_.height * s))));
  // Tint: the pattern's own colours times the paint colour, its alpha times the paint's alpha.
  using nailcanvas::div255;
  for (size_t i = 0; i < p.rgba.size(); i += 4) {
    // The channel already includes the pattern's own alpha, so only the paint colour and the
    // paint's alpha are multiplied in.
    p.rgba[i + 0] = static_cast<uint8_t>(div255(div255(uint32_t{p.rgba[i + 0]} * color_.r) * color_.a));
    p.rgba[i + 1] = static_cast<uint8_t>(div255(div255(uint32_t{p.rgba[i + 1]} * color_.g) * color_.a));
    p.rgba[i + 2] = static_cast<uint8_t>(div255(div255(uint32_t{p.rgba[i + 2]} * color_.b) * color_.a));
    p.rgba[i + 3] = static_cast<uint8_t>(div255(uint32_t{p.rgba[i + 3]} * color_.a));
  }
  pattern_ = nailcanvas::stamp_from_premultiplied(p.width, p.height, p.rgba.data());
  return pattern_;
}

const Stamp& TextureCanvasQ::star_stamp(int size_step, int turn_step) {
  // One number per pair: size 2 and turn 5 give 2 * 16 + 5 = 37, and turns below 16 keep the pairs
  // apart.
  const int key = size_step * kStarTurns + turn_step;
  auto it = stars_cache_.find(key);
  if (it != stars_cache_.end()) return it->second;
  const int side = std::max(2, static_cast<int>(std::lround(width_ * kStarSize[size_step])));
  const float s = side / static_cast<float>(std::max(star_src_.width, star_src_.height));
  const Premul sized = nailcanvas::resample(star_src_, std::max(1, static_cast<int>(std::lround(star_src_.width * s))),
                                            std::max(1, static_cast<int>(std::lround(star_src_.height * s))));
  // Scaled before turning, in steps of 22.5 degrees.
  const Premul turned = nailcanvas::rotate(sized, 2 * std::numbers::pi_v<float> * turn_step / kStarTurns);
  return stars_cache_.emplace(key, nailcanvas::stamp_from_premultiplied(turned.width, turned.height, turned.rgba.data()))
      .first->second;
}

// ---- composing and writing the texture --------------------------------------------------------------

const eng::Image& TextureCanvasQ::picture() const {
  // flush leaves this copy behind when it composes straight into the texture, so it is made whole
  // only when somebody asks for it.
  if (picture_stale_) {
    const Layer* layers[] = {&paint_, &ornament_layer_[0], &ornament_layer_[1], &sticker_};
    nailcanvas::compose(base_, layers, 4, {0, 0, width(), height()}, picture_);
    picture_stale_ = false;
  }
  return picture_;
}

void TextureCanvasQ::flush() {
  // The picture is composed straight into the texture when it has the picture's size; otherwise
  // into the canvas's own copy, and the overlap copied.
  eng::Texture* t = eng::Texture::find(target_);
  eng::Image* dst = t ? &t->pixels() : nullptr;
  const bool same_size = dst && dst->width == width() && dst->height == height();
  if (!same_size) (void)picture();  // composed whole again first if it went stale
  eng::Image* out = same_size ? dst : &picture_;
  const Layer* layers[] = {&paint_, &ornament_layer_[0], &ornament_layer_[1], &sticker_};

  // Marks change only some pixels of the rows they touch, composed as they are laid; other changes
  // (fills, ornaments, stickers) come as a rectangle, composed whole.
  eng::RectI marked;
  const eng::RectI other = dirty_.clipped(width(), height());
  dirty_ = {};
  if (mark_count_ > 0) {
    const nailcanvas::ComposeInto then{&base_, layers, 4, out, nullptr, base_reach_.data()};
    marked = nailcanvas::lay_marks(paint_, marks_.data(), static_cast<int>(mark_count_), other.empty() ? &then : nullptr);
    mark_count_ = 0;
  }
  const eng::RectI r = other.united(marked).clipped(width(), height());
  if (r.empty()) return;
  if (!other.empty()) nailcanvas::compose(base_, layers, 4, r, *out);
  if (same_size) picture_stale_ = true;

  if (!t) return;  // the texture is gone: the canvas keeps drawing for itself
  if (!same_size) {
    eng::log_once("canvas: size " + std::to_string(target_),
                  "canvas: texture " + std::to_string(target_) + " is " + std::to_string(dst->width) + "x" +
                      std::to_string(dst->height) + ", the nail picture " + std::to_string(width()) + "x" +
                      std::to_string(height()) + "; only the overlap is written");
    const eng::RectI w = r.clipped(dst->width, dst->height);
    if (w.empty()) return;
    for (int y = w.y; y < w.y + w.h; ++y)
      std::memcpy(dst->at(w.x, y), picture_.at(w.x, y), static_cast<size_t>(w.w) * 4);
  }
  const eng::RectI w = r.clipped(dst->width, dst->height);
  if (!w.empty()) t->mark_dirty(w);
}
