// Rings: the pools of each kind, putting on, swapping and taking off, and the ring targets' press.
#include "hand/C_Ring.h"

#include <cassert>

#include "engine/core/world.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"

// Keeps at most one ring on each finger and recycles rings through one pool per kind. SelectRing
// stores the kind and lights the targets; a target's press reaches SelectRingFinger, which swaps
// that finger's ring and turns the targets off again. The take action gets only the ring, so it
// reads kind and finger from the two lastSelected fields, which must be set before a take. awake
// has to run first, since it sizes the finger slots and builds the pools the rest index into.
void C_Ring::awake() {
  const size_t n = c_ButtonRings.size();
  createdRings.assign(n, std::nullopt);
  ringsObjectPools.clear();
  for (size_t i = 0; i < ringsSettings.size(); ++i) {
    const auto kind = static_cast<int32_t>(i);
    ringsObjectPools.push_back(std::make_unique<RingPool>(RingPool::Def{
        .create = [this, kind] { return CreateObjectPoolRing(kind); },
        .on_take = [this](RingObject& r) { OnTakeFromPool(r); },
        .on_return = [this](RingObject& r) { OnReturnedToPool(r); },
        .on_destroy = [this](RingObject& r) { OnDestroyPoolObject(r); },
        .check_duplicates = true,
        .max_idle = n}));
  }
  SetButtonsRingsState(false);
}

void C_Ring::SetButtonsRingsState(bool state) {
  for (auto& b : c_ButtonRings)
    if (b) b->f_ActivFinger(state);
}

void C_Ring::SelectRing(int32_t id) {
  lastSelectedRingSettingsIndex = id;
  SetButtonsRingsState(true);
}

void C_Ring::SelectRingFinger(int32_t id) {
  assert(id >= 0 && static_cast<size_t>(id) < createdRings.size() && "C_Ring: ring targets pass finger ids 0..4");
  assert(static_cast<size_t>(lastSelectedRingSettingsIndex) < ringsObjectPools.size() &&
         "C_Ring: the panel passes only authored ring kinds");
  // A negative kind becomes a huge size_t in the cast, so the upper bound test rejects it too.
  if (id < 0 || static_cast<size_t>(id) >= createdRings.size() ||
      static_cast<size_t>(lastSelectedRingSettingsIndex) >= ringsObjectPools.size())
    return;
  auto& slot = createdRings[static_cast<size_t>(id)];
  // The old ring goes back to the pool of its own kind, not the chosen one: a finger wearing kind
  // 2 that is given kind 0 returns to pool 2, then the slot holds kind 0.
  if (slot) ringsObjectPools[static_cast<size_t>(slot->first)]->give_back(slot->second);
  lastSelectedRingButtonIndex = id;  // before the take: the take action places the ring by it
  RingObject r = ringsObjectPools[static_cast<size_t>(lastSelectedRingSettingsIndex)]->take();
  slot = std::make_pair(lastSelectedRingSettingsIndex, r);
  SetButtonsRingsState(false);
}

void C_Ring::RemoveRing() {
  SetButtonsRingsState(false);
  for (auto& slot : createdRings) {
    if (!slot) continue;
    ringsObjectPools[static_cast<size_t>(slot->first)]->give_back(slot->second);
    slot.reset();
  }
}

// A kind with no prefab yields an empty ref, which the take, return and destroy actions skip.
C_Ring::RingObject C_Ring::CreateObjectPoolRing(int32_t ringSettingsIndex) {
  const eng::GameObject* tmpl = ringsSettings[static_cast<size_t>(ringSettingsIndex)].ringPrefab.get();
  if (!tmpl) return {};
  return RingObject(game_object().world().instantiate(*tmpl, &transform()));
}

void C_Ring::OnTakeFromPool(RingObject& ring) {
  eng::GameObject* go = ring.get();
  if (!go) return;
  go->set_active(true);
  const RingSettings& s = ringsSettings[static_cast<size_t>(lastSelectedRingSettingsIndex)];
  const int f = lastSelectedRingButtonIndex;
  go->transform.local_position = s.GetPosition(f);
  go->transform.set_rotation(s.GetRotation(f));
  go->transform.local_scale = s.GetScale(f);
}

// The ring is only hidden; its old pose stays until the next take overwrites it.
void C_Ring::OnReturnedToPool(RingObject& ring) {
  if (eng::GameObject* go = ring.get()) go->set_active(false);
}

void C_Ring::OnDestroyPoolObject(RingObject& ring) {
  if (eng::GameObject* go = ring.get()) go->destroy();
}

void C_ButtonRing::on_press() {
  if (!clickable || !game_state().m_activButton) return;
  if (C_SaundMananger* sound = C_SaundMananger::mc_this.get()) sound->f_Clik(7);
  if (C_Ring* ring = c_Ring.get()) ring->SelectRingFinger(_idFinger);
}
