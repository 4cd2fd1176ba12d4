// Shared button behaviour: slides, parking, the press pulse and the gated press.
#include "shell/C_AnimatedButton.h"

#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"

void C_AnimatedButton::awake() {
  if (!mt_trans) mt_trans = &game_object();
}

float C_AnimatedButton::slide_value() const {
  const eng::Vec3 p = trans().local_position;
  return def_.axis == ButtonDef::Axis::X ? p.x : p.y;
}

void C_AnimatedButton::write(float value) {
  eng::Transform& t = trans();
  if (def_.axis == ButtonDef::Axis::X)
    t.local_position = {value, t.local_position.y, 0};
  else
    t.local_position = {def_.keep_cross ? t.local_position.x : 0, value, 0};
}

void C_AnimatedButton::f_ActivButton() {
  const auto [from, to] = in_keys();
  ac_muve.move_key(0, {0, from, 0, 0});
  ac_muve.move_key(1, {1, to, 0, 0});
  start_task("IEMuve", IEMuve());  // a slide still running is not stopped
  in_view_ = true;
}

void C_AnimatedButton::f_DiactivButton() {
  in_view_ = false;
  stop_task("IEMuve");
  ac_muve.move_key(0, {0, slide_value(), 0, 0});
  ac_muve.move_key(1, {1, def_.out_to, 0, 0});
  start_task("IEMuve", IEMuve());
}

void C_AnimatedButton::f_RestartPos() {
  in_view_ = false;
  eng::Transform& t = trans();
  if (def_.axis == ButtonDef::Axis::X)
    t.local_position.x = def_.park;
  else
    t.local_position.y = def_.park;
}

eng::Task C_AnimatedButton::IEMuve() {
  const eng::Time& time = game_object().world().time();
  eng::Ramp t(0, 1, 1, eng::End::Reached);
  while (t.step(time.delta)) {
    write(ac_muve.evaluate(t.value()));
    co_await eng::next_frame();
  }
  // The end once more: a resize in the slide's last frame moves the end key (f_FollowParent) after
  // the slide has written it.
  write(ac_muve.evaluate(1));
}

void C_AnimatedButton::apply_scale(float s) { trans().local_scale = {s, s, 1}; }

namespace {
// The press pulse: down to 0.9, up to 1.1, back to 1, at one scale unit a second. Each leg writes
// its first step as it starts; only the first leg shows that step for a frame of its own.
struct PulseLeg {
  float from, to;
  bool own_frame;
};
constexpr PulseLeg kPulse[] = {{1, 0.9f, true}, {0.9f, 1.1f, false}, {1.1f, 1, false}};
}  // namespace

eng::Task C_AnimatedButton::IEScale() {
  const eng::Time& time = game_object().world().time();
  for (const PulseLeg leg : kPulse) {
    eng::Ramp s(leg.from, leg.to, 1, eng::End::Reached);
    s.advance(time.delta);
    apply_scale(s.value());
    if (leg.own_frame) co_await eng::next_frame();
    while (s.step(time.delta)) {
      apply_scale(s.value());
      co_await eng::next_frame();
    }
  }
  if (def_.act_at_end) action();
}

void C_AnimatedButton::f_FollowParent() {
  if (!in_view_) return;
  const float to = in_keys().second;
  if (running_count("IEMuve") > 0)
    ac_muve.move_key(1, {1, to, 0, 0});
  else
    write(to);
}

bool C_AnimatedButton::takes_press() const {
  if (!in_view_ || !input_gate_open()) return false;
  const eng::GameObject* stage = mg_stage.get();
  return !stage || stage->active_in_hierarchy();
}

void C_AnimatedButton::on_press() {
  if (!takes_press()) return;
  if (def_.pulse) start_task("IEScale", IEScale());
  if (C_SaundMananger* sound = C_SaundMananger::mc_this.get()) sound->f_Clik(def_.click);
  if (!def_.act_at_end) action();
}
