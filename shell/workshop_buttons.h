// The workshop's navigation buttons: Back and Home on the left, Next and Photo on the right.
#pragma once
#include "shell/C_AnimatedButton.h"

class C_ButtonBack : public C_AnimatedButton {
 public:
  C_ButtonBack() : C_AnimatedButton({.in_from = -0.2f, .in_to = 0.15f, .out_to = -0.2f, .park = -0.7f, .click = 3}) {}
 protected:
  void action() override;  // interstitial request, then the manager's IEReturnHend
};

class C_ButtonHome : public C_AnimatedButton {
 public:
  C_ButtonHome() : C_AnimatedButton({.in_from = -0.2f, .in_to = 0.15f, .out_to = -0.2f, .park = -0.7f, .click = 3}) {}
 protected:
  void action() override;  // the manager's ReturnToMainMenu
};

class C_ButtonNext : public C_AnimatedButton {
 public:
  C_ButtonNext() : C_AnimatedButton({.in_from = 0.2f, .in_to = -0.15f, .out_to = 0.2f, .park = 0.7f, .click = 4}) {}
  Link<FingerWorkPort> c_fingers;  // the finger workflow (set in the scene)
 protected:
  void action() override;  // interstitial request, then the finger workflow's f_NextStep
};

class C_ButtonPhoto : public C_AnimatedButton {
 public:
  C_ButtonPhoto()
      : C_AnimatedButton({.in_from = 0.2f, .in_to = -0.15f, .out_to = 0.2f, .park = 0.7f, .pulse = false, .click = 5}) {}
 protected:
  void action() override;  // photo, the step controller's f_ActivPhoto, gate closed (no photo part: the ending)
};
