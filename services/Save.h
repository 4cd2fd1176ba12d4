// The saved record: counters that outlive scene reloads and restarts, stored as JSON under the
// key "Save" of the key-value store and rewritten after every change and at pause, resume and quit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/storage/json.h"

struct SaveObject {
  int32_t selectContentUniqueCount = 0;  // finished hands already reported with a unique event
  int32_t showInterUniqueCount = 0;      // carried along unchanged
};
NAIL_JSON_FIELDS(SaveObject, selectContentUniqueCount, showInterUniqueCount);

class Save : public eng::Component {
 public:
  static constexpr const char* kKey = "Save";
  // Where an unreadable record is kept: "Save.unreadable", then "Save.unreadable.2", ...
  static constexpr const char* kUnreadableKey = "Save.unreadable";

  SaveObject saveObject;
  static inline eng::Ref<Save> Instance;

  // On load: registers (a second Save destroys its own object) and reads the record, or stores a
  // fresh one at once. Missing members read as 0 and unknown ones are ignored. A record that
  // cannot be read (not a JSON object, a member that is not a 32-bit integer) is logged, its text
  // kept under the first free unreadable key, and a fresh record takes its place. While that copy
  // cannot be written the stored text is left alone.
  void awake() override;
  // Stores saveObject as JSON under "Save".
  void RewriteSave();
  // Adds 1 to selectContentUniqueCount and stores the record.
  void SelectedContentUnique();
  int32_t SelectContentUniqueCount() const { return saveObject.selectContentUniqueCount; }
  void on_app_pause(bool) override { RewriteSave(); }
  void on_app_quit() override { RewriteSave(); }

  // The record in `text`, or none when it cannot be read as one.
  static std::optional<SaveObject> Parse(const std::string& text);

 private:
  bool KeepAside();
  std::optional<std::string> unreadable_;  // text still to be kept aside before "Save" is written
};
