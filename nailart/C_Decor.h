// Stickers and rhinestones, the last two steps of work on a nail. C_Decor is the chooser behind
// the two panels; C_Nakleici is the one sticker, which a drop on the nail stamps into the painting
// (its loose picture then hides) and a drop beside it parks at world (0, -3); C_DecorMuve is a
// rhinestone copied from a template, which a drop on the nail hangs on the nail in front of the
// painting (it later travels to the hand) and a drop beside it destroys. Both are tested on release
// against the zoomed nail's 2D collider (tag "Nail"); their own press areas are 3D boxes, which
// that test never sees. Leans on the finger workflow's decoration bookkeeping, the painting
// controller (the stamp), the nail library's pictures, the sound manager and the main camera.
#pragma once
#include "engine/core/object.h"
#include "engine/input/pointer_handler.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "shell/ports.h"

class C_Draw;
class C_MG_FingerController;
class C_SaundMananger;

// What both decorations share: the picture, the drag that follows the finger a little above it,
// and the sounds.
class C_DecorBase : public eng::Component, public eng::PointerHandler {
 public:
  static constexpr float kLift = 0.15f;  // the decoration rides this far above the fingertip
  static constexpr int kClickPick = 6, kClickLand = 8;

  eng::Ref<eng::SpriteRenderer> ms_spriteRenderer;
  eng::Ref<eng::GameObject> mt_trans;
  bool _activ = false;
  eng::Hit2D mr_hit;
  eng::Ref<C_SaundMananger> c_saund;  // (scene)

  void on_drag() override;

 protected:
  void click(int id) const;
  void show(int id);
  // The 2D collider under `at` within `layers` is the zoomed nail.
  bool lands(eng::Vec2 at, float length, uint32_t layers);
};

class C_DecorMuve : public eng::Cloneable<C_DecorMuve, C_DecorBase>, public DecorationPort {
 public:
  static constexpr uint32_t kNailLayers = 256;  // layer 8 only
  static constexpr float kFront = 0.2f;         // in front of the nail's painting

  eng::Ref<eng::GameObject> mt_ray;              // the point tested on a drop (a child)
  eng::Ref<C_MG_FingerController> c_fingers;     // (scene)
  eng::Ref<eng::BoxPressArea3D> mp_pressArea;    // (scene)

  void f_ActivDecorMuve(int _id);
  void f_RayUp();
  void f_OffDecor() override;
  void f_SetNail(eng::Transform& _parent) override;
  void f_Delited() override;
  void on_press() override;
  void on_release() override { f_RayUp(); }
};

class C_Nakleici : public C_DecorBase {
 public:
  int32_t m_id = 0;
  eng::Ref<C_Draw> c_draw;  // (scene)

  void f_ActivDecorMuve(int _id);
  // `_pos`: the screen point, in pixels, where the sticker is dropped.
  void f_RayUp(eng::Vec2 _pos);
  void on_press() override;
  void on_release() override;

  // The sticker's screen position now.
  eng::Vec2 screen_position() const;
};

class C_Decor : public eng::Component, public DecorSpawnerPort {
 public:
  eng::Ref<eng::GameObject> mg_decor;      // the rhinestone template (inactive)
  eng::Ref<C_Nakleici> mg_nakleici;        // the one sticker
  eng::Ref<C_DecorMuve> mc_usedDecor;      // the last rhinestone picked on this finger, or none
  eng::Ref<C_SaundMananger> c_saund;       // (scene)

  static inline eng::Ref<C_Decor> mc_this;

  void f_StartLevel() override;
  void f_SetNakleici(int _id);
  void f_SetDecor(int _id);

 private:
  void park_sticker_local();
};
