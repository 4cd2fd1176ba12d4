// Saved record: JSON in declaration order, read tolerantly.
#include "services/Save.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/storage/kv_store.h"

namespace {
constexpr const char* kKey = "Save";

bool parse(const std::string& text, SaveObject& out) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  SaveObject r;
  auto read = [&](const char* name, int32_t& field) {
    auto it = j.find(name);
    if (it != j.end() && it->is_number_integer()) field = it->get<int32_t>();
  };
  read("selectContentUniqueCount", r.selectContentUniqueCount);
  read("showInterUniqueCount", r.showInterUniqueCount);
  out = r;
  return true;
}
}  // namespace

void Save::awake() {
  if (Instance && Instance.get() != this) {
    game_object().destroy();
    return;
  }
  Instance = this;
  if (eng::KeyValueStore::has(kKey)) {
    const std::string text = eng::KeyValueStore::get(kKey);
    if (parse(text, saveObject)) return;
    eng::log("Save: stored record is not readable; kept as Save.unreadable, starting afresh");
    eng::KeyValueStore::set("Save.unreadable", text);
  }
  saveObject = {};
  RewriteSave();
}

void Save::RewriteSave() {
  nlohmann::ordered_json j;
  j["selectContentUniqueCount"] = saveObject.selectContentUniqueCount;
  j["showInterUniqueCount"] = saveObject.showInterUniqueCount;
  if (!eng::KeyValueStore::set(kKey, j.dump())) eng::log_once("save-write", "Save: the record could not be written");
}

void Save::SelectedContentUnique() {
  ++saveObject.selectContentUniqueCount;
  RewriteSave();
}
