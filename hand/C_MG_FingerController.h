// The close-up controller: which finger is being worked on, the step advance inside a finger's
// work (lacquer, ornament, second ornament, stickers, rhinestones) and the bookkeeping of the
// decoration attached to the finger.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "hand/C_Finger.h"
#include "shell/ports.h"

class C_MG_FingerController : public eng::Component, public ControllerPort, public FingerWorkPort {
 public:
  std::array<eng::Ref<C_Finger>, 5> c_finger;
  Link<OrnamentPort> c_ornament;
  Link<DecorSpawnerPort> c_decor;
  Link<InstrumentPort> c_instrument;
  Link<PaintPort> c_draw;  // the painting controller
  std::array<eng::Ref<eng::GameObject>, 5> mg_fingers;
  std::array<eng::Ref<eng::GameObject>, 5> mt_decorParent;  // the hand's place for each finger's decoration
  eng::Ref<eng::GameObject> mg_ornament, mg_decor;
  std::vector<Link<SwatchPort>> c_colorLack, c_colorLackStars, c_colorOrnament;
  float _zPosDecor = 0;
  int32_t _idFingerUsed = 0;
  static inline eng::Ref<C_MG_FingerController> mc_this;

  static constexpr int kClearStencil = 44;

  InitOrder init_order() const override { return InitOrder::Fingers; }
  void f_Init() override;
  void f_ActivFinger(int _idFinger) override;
  void f_DiactivFingers();
  eng::Task IEDiactivFinger() override;
  void f_NextStep() override;
  eng::Task IEWaitForNext();
  // Records the decoration on the finger in use; returns the depth offset for it (-0.01 each drop).
  float f_AddFingerWorkDecor(Link<DecorationPort> _decor);
  eng::Transform* f_SetTransformDecor();
  void f_ClearWorkDecor();
};
