// Workshop step table, the input gate rule and the completed-hand analytics.
#include "shell/C_UIController.h"

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "services/AnalyticsController.h"
#include "services/Save.h"
#include "shell/C_Variable.h"

// A link that is none is skipped, as in the three helpers below, so a step can name a control the
// scene has not wired and the rest of its controls still move.
void C_UIController::show(const Link<ButtonPort>& b) {
  if (b) b->f_ActivButton();
}
void C_UIController::hide(const Link<ButtonPort>& b) {
  if (b) b->f_DiactivButton();
}
void C_UIController::show(const Link<PanelPort>& p) {
  if (p) p->f_ActivPanel();
}
void C_UIController::hide(const Link<PanelPort>& p) {
  if (p) p->f_DiactivPanel();
}

// The gate can be opened here because InitOrder runs Variable before Steps: C_Variable::f_Init
// closes the gate first, and the reverse order would leave it closed. The anchors are placed
// before the buttons are parked, since the buttons hang under them.
void C_UIController::f_Init() {
  if (!mc_this) mc_this = this;
  place_anchors();
  for (auto* b : {&c_buttonBack, &c_buttonHome, &c_buttonNext})
    if (*b) (*b)->f_RestartPos();
  game_state().m_activButton = true;
}

// The buttons hang under the anchors, so parked ones stay beyond the edge and shown ones at
// their place from it on the new screen.
void C_UIController::on_screen_resize() { place_anchors(); }

void C_UIController::place_anchors() {
  // Without a main camera the anchors stay where they are.
  if (eng::Camera* cam = eng::Camera::main()) {
    const float w = static_cast<float>(eng::Screen::width()), h = static_cast<float>(eng::Screen::height());
    if (auto* a = mt_leftAnchor.get()) {
      const eng::Vec3 tl = cam->screen_to_world({0, h, 0});
      // Only x and y are taken from the corner; the left anchor keeps its own z, while the other
      // two get theirs from the placement.
      const eng::Vec3 p = a->transform.position();
      a->transform.set_position({tl.x, tl.y, p.z});
    }
    if (auto* a = mt_rightAnchor.get()) a->transform.set_position(cam->screen_to_world({w, h, 2}));
    if (auto* a = mt_downAnchor.get()) a->transform.set_position({0, cam->screen_to_world({0, 0, 0}).y, 7});
  }
}

// Reads m_idStepLevel but never changes it, so the caller sets the step first. A step outside
// 0..11 shows nothing, yet the gate still opens.
void C_UIController::f_ActivButton() {
  C_Variable& v = game_state();
  switch (v.m_idStepLevel) {
    case 0: show(c_buttonHome); show(c_buttonNext); show(c_panelCharacter); break;
    case 1: show(c_buttonHome); show(c_buttonNext); show(c_panelNail); break;
    case 2: show(c_buttonHome); show(c_buttonNext); show(c_panelBackground); break;
    case 3: show(c_buttonHome); show(c_buttonNext); show(c_panelHandMehndi); break;
    case 4: show(c_buttonHome); show(c_buttonNext); show(c_panelRing); break;
    case 5:
      show(c_buttonHome);
      // Step 5 has no Next button and no panel: the finger buttons started here take their place.
      if (c_hand) c_hand->f_StartGame();
      break;
    case 6:
      // The photo button waits until f_RemuveFinger has emptied the list; with fingers 0 and 3
      // left, only Home appears. Each showing of step 6 with an empty list reports a finished
      // hand.
      if (v.l_idFinger.empty()) {
        show(c_buttonPhoto);
        LogEventSelectContent();
      }
      show(c_buttonHome);
      break;
    case 7:
      show(c_buttonBack); show(c_buttonNext); show(c_panelCanvasLack);
      // Both paint rows start parked; f_ActivPanelColor brings one of them in later.
      for (int i : {0, 1})
        if (c_panelCanvasColor[i]) c_panelCanvasColor[i]->f_TargetPanel();
      break;
    case 8:
      show(c_buttonBack); show(c_buttonNext); show(c_panelCanvasOrnament);
      if (c_panelCanvasColor[2]) c_panelCanvasColor[2]->f_TargetPanel();
      break;
    case 9: show(c_buttonBack); show(c_buttonNext); show(c_panelCanvasOrnamentNext); break;
    case 10: show(c_buttonBack); show(c_buttonNext); show(c_panelCanvasDecor); break;
    case 11: show(c_buttonBack); show(c_panelCanvasDrawing); break;
    default: break;
  }
  // Step 6 opens the gate at once, step 7 is the first to wait.
  if (v.m_idStepLevel > 6)
    start_task("IEWaitForActivButton", IEWaitForActivButton());
  else
    v.m_activButton = true;
}

// Hides by the current m_idStepLevel, so it must run before the step is changed; otherwise the
// controls of the new step are hidden and the old ones stay on screen.
void C_UIController::f_DiactivButton() {
  C_Variable& v = game_state();
  v.m_activButton = false;
  switch (v.m_idStepLevel) {
    case 0:
      hide(c_buttonHome); hide(c_buttonNext); hide(c_panelCharacter);
      if (character) character->Deactivate();
      break;
    case 1: hide(c_buttonHome); hide(c_buttonNext); hide(c_panelNail); break;
    case 2: hide(c_buttonHome); hide(c_buttonNext); hide(c_panelBackground); break;
    case 3: hide(c_buttonHome); hide(c_buttonNext); hide(c_panelHandMehndi); break;
    case 4:
      hide(c_buttonHome); hide(c_buttonNext); hide(c_panelRing);
      if (c_ring) c_ring->DeactivateButtonsRingsAnimation();
      break;
    case 5: hide(c_buttonHome); break;
    case 6:
      // The same test as in f_ActivButton, so the photo button is hidden only in the state in
      // which it was shown.
      if (v.l_idFinger.empty()) hide(c_buttonPhoto);
      hide(c_buttonHome);
      break;
    case 7:
      if (c_instrument) c_instrument->f_RestartPos();
      hide(c_buttonBack); hide(c_buttonNext); hide(c_panelCanvasLack);
      // Leaving the step closes the rows with f_DiactivPanel, whereas within the step they are
      // only parked with f_TargetPanel.
      for (int i : {0, 1})
        if (c_panelCanvasColor[i]) c_panelCanvasColor[i]->f_DiactivPanel();
      break;
    case 8:
      hide(c_buttonBack); hide(c_buttonNext); hide(c_panelCanvasOrnament);
      if (c_panelCanvasColor[2]) c_panelCanvasColor[2]->f_DiactivPanel();
      break;
    case 9: hide(c_buttonBack); hide(c_buttonNext); hide(c_panelCanvasOrnamentNext); break;
    case 10: hide(c_buttonBack); hide(c_buttonNext); hide(c_panelCanvasDecor); break;
    case 11: hide(c_buttonBack); hide(c_panelCanvasDrawing); break;
    default: break;
  }
}

// Rows 0 and 1 exclude each other: idColor 1 opens row 1 and parks row 0. Row 2 belongs to another
// step and moves alone; other ids change nothing.
void C_UIController::f_ActivPanelColor(int idColor) {
  auto& p = c_panelCanvasColor;
  switch (idColor) {
    case 0:
      if (p[0]) p[0]->f_ActivPanel();
      if (p[1]) p[1]->f_TargetPanel();
      break;
    case 1:
      if (p[1]) p[1]->f_ActivPanel();
      if (p[0]) p[0]->f_TargetPanel();
      break;
    case 2:
      if (p[2]) p[2]->f_ActivPanel();
      break;
    default: break;
  }
}

void C_UIController::f_DiactivPanelOrnament() {
  if (c_panelCanvasColor[2]) c_panelCanvasColor[2]->f_TargetPanel();
}

// Parks both rows, so the caller need not know which one is open.
void C_UIController::f_DiactivPanelColor() {
  for (int i : {0, 1})
    if (c_panelCanvasColor[i]) c_panelCanvasColor[i]->f_TargetPanel();
}

// Does not touch the gate; C_ButtonPhoto::action closes it right after this call.
void C_UIController::f_ActivPhoto() {
  hide(c_buttonHome);
  hide(c_buttonPhoto);
  hide(c_panelMuver);
}

eng::Task C_UIController::IEWaitForActivButton() {
  co_await eng::wait_seconds(1.8f);
  game_state().m_activButton = true;
}

// Keeps two counts: selected_count for this scene load and the one held by Save. Without analytics
// the events are dropped, but both counts are still handled.
void C_UIController::LogEventSelectContent() {
  const AnalyticsParams params{{kParamContentType, std::string("hand")}, {kParamItemId, 0}};
  AnalyticsController* analytics = AnalyticsController::Instance.get();
  auto log_event = [&](const std::string& name) {
    if (analytics) analytics->LogEvent(name, params);
  };
  log_event(kEventSelectContent);
  // n is the count before this hand, so the fifth hand has n == 4 and logs the event; the sixth
  // has n == 5 and does not.
  const int32_t n = selected_count++;
  if (n == 4) log_event("select_content_five");
  Save* save = Save::Instance.get();
  if (!save) return;
  const int32_t unique = save->SelectContentUniqueCount();
  // Keeps the index within the five names below: a stored count of 2 logs
  // "select_content_unique_three", and 5 returns without touching Save again.
  if (unique > 4) return;
  static const char* const kUnique[] = {"select_content_unique_one", "select_content_unique_two",
                                        "select_content_unique_three", "select_content_unique_four",
                                        "select_content_unique_five"};
  if (unique >= 0) log_event(kUnique[unique]);
  // Comes after the log because the name is chosen by the count read before this hand is recorded.
  save->SelectedContentUnique();
}
