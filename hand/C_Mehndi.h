// The henna pattern on the back of the hand: one of the authored patterns, or none. A chosen
// pattern starts centred in its own area and, during the henna step only, follows the finger that
// pressed it, clamped to that area. The area is given in the local units of the pattern object's
// parent (the hand), so it moves with the hand.
#pragma once
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/pointer_handler.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

// One pattern: its picture, the size it is drawn at (also its touch area), and two corners of the
// area its centre may move in.
struct Mehndi {
  eng::SpritePtr sprite;
  eng::Vec2 size;
  eng::Vec2 minOffset;
  eng::Vec2 maxOffset;

  const eng::SpritePtr& Sprite() const { return sprite; }
  eng::Vec2 Size() const { return size; }
  eng::Vec2 MinOffset() const { return minOffset; }
  eng::Vec2 MaxOffset() const { return maxOffset; }
};

class C_Mehndi : public eng::Component, public eng::PointerHandler {
 public:
  static constexpr int kHennaStep = 3;

  std::vector<Mehndi> mehndis;             // indexed by pattern id; authored once, never resized
  const Mehndi* selectedMehndi = nullptr;  // the pattern on the hand, or none
  eng::Ref<eng::SpriteRenderer> mehndiSpriteRenderer;
  eng::Ref<eng::BoxCollider2D> boxCollider;
  static inline eng::Ref<C_Mehndi> mc_this;

  // Registers the instance if none is live, takes the renderer and the box collider of its own
  // object and clears the pattern.
  void f_Init();
  // Puts pattern `_id` on the hand, centred in its area; the pattern already on the hand keeps the
  // place it was dragged to.
  void f_ChoiseMehndi(int _id);
  // No pattern: renderer and touch area off, at size (0, 0).
  void f_DisableMehndi();

  void on_press() override;
  void on_drag() override;
  void on_release() override { _activ = false; }

  bool dragging() const { return _activ; }

 private:
  // The world corners of the selected pattern's area under the parent's present transform.
  void area(eng::Vec3& a, eng::Vec3& b) const;
  void set_world_xy(float x, float y);
  bool _activ = false;
};
