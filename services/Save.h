// The saved record: counters that outlive scene reloads and restarts, stored as JSON under the
// key "Save" of the key-value store and rewritten after every change.
#pragma once
#include <cstdint>

#include "engine/core/object.h"

struct SaveObject {
  int32_t selectContentUniqueCount = 0;  // finished hands already reported with a unique event
  int32_t showInterUniqueCount = 0;      // carried along unchanged
};

class Save : public eng::Component {
 public:
  SaveObject saveObject;
  static inline eng::Ref<Save> Instance;

  // On load: registers (a second Save destroys its own object) and reads the record, or stores a
  // fresh one at once. Text that is not a JSON object is kept under "Save.unreadable" and the
  // game starts from a fresh record.
  void awake() override;
  void RewriteSave();
  void SelectedContentUnique();
  int32_t SelectContentUniqueCount() const { return saveObject.selectContentUniqueCount; }
  void on_app_pause(bool) override { RewriteSave(); }
  void on_app_quit() override { RewriteSave(); }
};
