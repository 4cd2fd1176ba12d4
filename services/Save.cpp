// Saved record: JSON in declaration order, read strictly enough to notice a damaged record, which
// is kept aside rather than overwritten.
#include "services/Save.h"

#include "engine/core/log.h"
#include "engine/storage/kv_store.h"

// Loads the counters in awake() and writes them back through RewriteSave(), the one place that
// sets the "Save" key. A text that Parse() rejects waits in unreadable_, and KeepAside() has to
// store it elsewhere before "Save" may be overwritten.
std::optional<SaveObject> Save::Parse(const std::string& text) {
  auto j = eng::json::parse(text);
  if (!j || !j->is_object()) return std::nullopt;
  SaveObject r;
  for (auto [name, field] : {std::pair{"selectContentUniqueCount", &r.selectContentUniqueCount},
                             std::pair{"showInterUniqueCount", &r.showInterUniqueCount}}) {
    auto it = j->find(name);
    if (it != j->end() && !eng::json::read(*it, *field)) return std::nullopt;
  }
  return r;
}

void Save::awake() {
  if (Instance && Instance.get() != this) {
    game_object().destroy();
    return;
  }
  Instance = this;
  if (eng::KeyValueStore::has(kKey)) {
    std::string text = eng::KeyValueStore::get(kKey);
    if (auto r = Parse(text)) {
      saveObject = *r;
      return;
    }
    eng::log("Save: the stored record is not readable (" + std::to_string(text.size()) +
             " bytes); it is kept aside and a fresh record is used");
    // Must be set before RewriteSave() below, or the fresh record would replace the only copy of
    // the old text.
    unreadable_ = std::move(text);
  }
  saveObject = {};
  RewriteSave();
}

bool Save::KeepAside() {
  std::string key = kUnreadableKey;
  // With "Save.unreadable" and "Save.unreadable.2" both taken, the loop stops at
  // "Save.unreadable.3".
  for (int n = 2; eng::KeyValueStore::has(key); ++n) key = std::string(kUnreadableKey) + "." + std::to_string(n);
  if (!eng::KeyValueStore::set(key, *unreadable_)) {
    eng::log_once("save-aside", "Save: the unreadable record could not be kept aside; it stays under \"Save\"");
    return false;
  }
  eng::log("Save: the unreadable record is kept under \"" + key + "\"");
  // Dropped only after a successful copy: a failed one is tried again at the next rewrite, a
  // finished one is not repeated.
  unreadable_.reset();
  return true;
}

void Save::RewriteSave() {
  if (unreadable_ && !KeepAside()) return;
  if (!eng::KeyValueStore::set(kKey, eng::json::to_text(saveObject)))
    eng::log_once("save-write", "Save: the record could not be written");
}

void Save::SelectedContentUnique() {
  ++saveObject.selectContentUniqueCount;
  RewriteSave();
}
