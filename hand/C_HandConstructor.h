// The hand stage: the whole hand on the workshop stage, its five finger buttons, and its moves
// between the rest pose, the zoom onto one finger (state machine clips "Finger_0".."Finger_4")
// and the photo pose; the return to rest runs along four authored curves. Also initialises the
// hand's appearance (background, nail form, skin colour). Leans on eng::Animator, the shell's
// ports, and the finger buttons through FingerButtonPort.
#pragma once
#include <array>
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/curve.h"
#include "engine/core/object.h"
#include "hand/finger_button_port.h"
#include "shell/ports.h"

class C_HandConstructor : public eng::Component, public HandStagePort, public ControllerPort {
 public:
  std::array<Link<FingerButtonPort>, 5> c_buttonFinger;  // by finger id (the finger workflow wires them)
  eng::Ref<eng::GameObject> mg_hand;                     // hidden while a finger is in close-up
  eng::Ref<eng::Transform> mt_handTransform;             // every move writes its local pose
  eng::Ref<eng::Animator> ma_handAnimation;              // triggers "Finger_0".."Finger_4", "Iddle"
  eng::Curve ac_muveX;   // return move: local x over 0..1; key 0 rest (scene), key 1 rewritten
  eng::Curve ac_muveY;   // return move: local y
  eng::Curve ac_scale;   // return move: uniform scale (x and y)
  eng::Curve ac_rotate;  // return move: z component of the rotation quaternion
  eng::Curve ac_gallary; // local y over 0..1 for IEActivGallary
  static inline eng::Ref<C_HandConstructor> mc_this;

  // Where the return move ends and the photo poses (hand local position, parent units).
  static constexpr eng::Vec3 kRestPosition{0, 1, -1};
  static constexpr eng::Vec3 kPhotoPosition{0, -0.8f, -1};
  static constexpr eng::Vec3 kAfterPhotoPosition{0, -1, -1};

  InitOrder init_order() const override { return InitOrder::Hand; }
  // Registers the instance if none is live, then initialises the scene's background, nail form
  // and skin colour controllers, in that order (those the scene lacks are skipped).
  void f_Init() override;

  // Step 5 begins: activates finger buttons 0..4 in order.
  void f_StartGame() override;
  // f_ActivFinger(_activ) on finger button _idButton (0..4; a button not wired is skipped).
  void f_ActivFingers(int _idButton, bool _activ) override;
  // f_ActivFinger(false) on buttons 0..4 in order.
  void f_DiactivAllFinger() override;
  // _activ false: switches on finger _idFinger's lacquer layer for good, then hides the hand.
  // _activ true: shows the hand (_idFinger unused).
  void f_ActivHand(bool _activ, int _idFinger) override;
  // 0..4: resets "Iddle" and sets "Finger_<id>" (the clip zooms onto that finger). 5: sets
  // "Iddle", disables the state machine, rewrites key 1 of the four return curves to the present
  // pose at time 1 and starts IEActivMuve. Other values do nothing.
  void f_ActivHandMuve(int _idHandMuve) override;
  // The return move: curve time from 1 down to 0 at one unit per second, then the exact rest
  // pose (0, 1, -1), scale 1, no rotation, and the state machine enabled again.
  eng::Task IEActivMuve();
  // Slides the hand out along ac_gallary and hides it (_activ true), or shows it and slides it
  // back in (_activ false). Start it by name ("IEActivGallary"); the game's own flow never does.
  eng::Task IEActivGallary(bool _activ);
  // The photo poses, written straight to the hand's local position.
  void f_PhotoOn();
  void f_PhotoOff();

 private:
  void rewrite_key1(eng::Curve& curve, float value);
};
