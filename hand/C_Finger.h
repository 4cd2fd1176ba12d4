// A close-up finger: slides up into the work position, shows its nail and hands the nail to the
// painting controller; later slides back down and moves its decoration onto the hand.
#pragma once
#include <cstdint>

#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "shell/ports.h"

class C_Finger : public eng::Component {
 public:
  eng::Ref<eng::GameObject> mg_nail;            // hidden until the finger has arrived
  eng::Ref<eng::GameObject> mt_nailTransform;   // handed to the painting controller
  eng::Ref<eng::SpriteRenderer> ms_fingerColorTail, ms_fingerColor, ms_fingerNail, ms_fingerGlare;
  eng::Curve ac_muveFinger;                     // local y over 0..1 (1 = work position)
  Link<PaintPort> c_draw;                       // the painting controller (scene)
  Link<DecorationPort> c_decorMuve;             // the decoration on this nail, or none
  eng::Ref<eng::PolygonCollider2D> mp_collider; // made on the nail the first time it arrives
  eng::Ref<eng::GameObject> mt_trans;

  static constexpr float kRate = 0.8f;  // curve units per second: about 1.25 s a slide
  static inline const eng::Vec3 kWorkPosition{0, -1, -5};

  void f_StartGame(int _idFinger);
  eng::Task IEMuveFinger(int _idFinger);
  eng::Task IEDiactivFinger();
  void f_AddDecor(Link<DecorationPort> _decor) { c_decorMuve = _decor; }
  // Destroys the decoration on this nail, if any, and forgets it.
  void f_ClearDecor();
};
