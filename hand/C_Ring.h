// Rings on the hand: the child picks a ring kind, the ring targets on the fingers light up, and a
// tap on one puts a ring of that kind on that finger (swapping the one it wore). Each finger wears
// at most one ring; rings of each kind are recycled through a pool of their own.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/pool.h"
#include "engine/input/pointer_handler.h"
#include "hand/FingerMarkers.h"
#include "shell/ports.h"

// One ring kind: its look and, per finger id, where it sits (local position under the ring
// controller), how it is turned (world rotation) and its local scale.
struct RingSettings {
  eng::Ref<eng::GameObject> ringPrefab;
  std::array<eng::Vec3, 5> position{};
  std::array<eng::Quat, 5> rotation{};
  std::array<eng::Vec3, 5> scale{};

  const eng::Ref<eng::GameObject>& RingPrefab() const { return ringPrefab; }
  eng::Vec3 GetPosition(int fingerId) const { return position.at(static_cast<size_t>(fingerId)); }
  eng::Quat GetRotation(int fingerId) const { return rotation.at(static_cast<size_t>(fingerId)); }
  eng::Vec3 GetScale(int fingerId) const { return scale.at(static_cast<size_t>(fingerId)); }
};

class C_ButtonRing;

class C_Ring : public eng::Component, public RingPort {
 public:
  using RingObject = eng::Ref<eng::GameObject>;
  using RingPool = eng::Pool<RingObject>;

  std::vector<eng::Ref<C_ButtonRing>> c_ButtonRings;  // index = finger id
  std::vector<RingSettings> ringsSettings;            // index = ring kind id
  int32_t lastSelectedRingSettingsIndex = 0;
  int32_t lastSelectedRingButtonIndex = 0;
  std::vector<std::optional<std::pair<int32_t, RingObject>>> createdRings;  // per finger: kind and ring
  std::vector<std::unique_ptr<RingPool>> ringsObjectPools;                  // per kind

  // Slots and pools, then all targets off.
  void awake() override;

  void SelectRing(int32_t id);
  void SelectRingFinger(int32_t id);
  void RemoveRing();
  void DeactivateButtonsRingsAnimation() override { SetButtonsRingsState(false); }
  void SetButtonsRingsState(bool state);

  RingObject CreateObjectPoolRing(int32_t ringSettingsIndex);
  void OnTakeFromPool(RingObject& ring);
  void OnReturnedToPool(RingObject& ring);
  void OnDestroyPoolObject(RingObject& ring);
};

// A ring target on one finger: two pulsing markers, clickable from the moment it is switched on.
class C_ButtonRing : public FingerMarkers, public eng::PointerHandler {
 public:
  eng::Ref<C_Ring> c_Ring;

  // On: markers at zero and the first one grows at once. Off: every task stops, markers at zero.
  void f_ActivFinger(bool _activ) { switch_markers(_activ, 0); }
  void on_press() override;
};
