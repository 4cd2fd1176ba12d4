// UI images: a sprite (or a plain colour) filling its object's rect on the canvas, tinted, whole
// or nine-sliced. Drawn by the canvas, in the order of the object tree.
#pragma once
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"

namespace eng::ui {

struct ImageDef {
  SpritePtr sprite;              // shared with whoever made it; none draws a plain rect of `color`
  Color color = Color::white();  // multiplies the sprite, alpha included
  bool sliced = false;           // nine-slice by the sprite's border: corners keep their size, edges
                                 // and centre stretch (a sprite without border draws whole)
  float border_scale = 1;        // reference pixels per texture pixel of a sliced border
  bool preserve_aspect = false;  // fit the sprite inside the rect, centred, at its own aspect
  bool takes_presses = false;    // a press on it belongs to the UI even though nothing reacts
                                 // (a panel's back), so colliders beneath stay untouched
};

// Switch it off with set_enabled(false): it is neither drawn nor pressed; its children still are.
class Image : public Cloneable<Image>, public ImageDef {
 public:
  explicit Image(ImageDef def = {}) : ImageDef(std::move(def)) {}
};

}  // namespace eng::ui
