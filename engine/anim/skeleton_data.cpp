// Skeleton data: timeline evaluation and the JSON reader.
#include "engine/anim/skeleton_data.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/resources.h"

namespace eng {

// This count decides how many floats the reader demands for each key and how many evaluate()
// writes, so a new numeric kind needs its entry here and at most four channels, the size of the
// arrays in TimelineKey.
int timeline_channels(TimelineKind kind) {
  switch (kind) {
    case TimelineKind::Rotate: return 1;
    case TimelineKind::Translate:
    case TimelineKind::Scale: return 2;
    case TimelineKind::Color: return 4;
    case TimelineKind::Attachment: return 0;
  }
  return 0;
}

// ---- evaluation ----------------------------------------------------------------------------

void Timeline::evaluate(float time, float* out) const {
  const int n = timeline_channels(kind);
  if (keys.empty()) return;
  // This return and the next one leave only times strictly between the first and last key, which
  // is what makes both neighbours of the search below exist.
  if (time <= keys.front().time || keys.size() == 1) {
    std::copy_n(keys.front().value, n, out);
    return;
  }
  if (time >= keys.back().time) {
    std::copy_n(keys.back().value, n, out);
    return;
  }
  // The last key at or before `time`.
  const auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](float t, const TimelineKey& k) { return t < k.time; });
  // upper_bound gives the first key later than `time`, so the one before it starts the segment.
  // When several keys share a time, the last of them is taken from that time on, which allows a
  // sudden jump between two linear segments.
  const TimelineKey& a = *(it - 1);
  const TimelineKey& b = *it;
  const float span = b.time - a.time;
  // Position within the segment, from 0 up to but not including 1. For keys at 1 and 3 and a time
  // of 2.5, s is 0.75.
  const float s = span > 0 ? (time - a.time) / span : 0.f;
  // The segment's shape belongs to the key it starts at; the curve of the following key plays no
  // part until that key is reached.
  switch (a.curve) {
    case KeyCurve::Stepped:
      std::copy_n(a.value, n, out);
      return;
    case KeyCurve::Linear:
      // From 10 to 20 with s at 0.75 this gives 17.5.
      for (int c = 0; c < n; ++c) out[c] = a.value[c] + (b.value[c] - a.value[c]) * s;
      return;
    case KeyCurve::Hermite: {
      const float s2 = s * s, s3 = s2 * s;
      // The cubic Hermite weights: h00 and h01 blend the two values and add up to 1, h10 and h11
      // weigh the tangents. At s = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
      const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
      for (int c = 0; c < n; ++c)
        out[c] = h00 * a.value[c] + h10 * span * a.out_tangent[c] + h01 * b.value[c] + h11 * span * b.in_tangent[c];
      return;
    }
  }
}

int Timeline::attachment_at(float time) const {
  if (attachment_keys.empty()) return -1;
  const auto it = std::upper_bound(attachment_keys.begin(), attachment_keys.end(), time,
                                   [](float t, const AttachmentKey& k) { return t < k.time; });
  // No blending here: the slot switches at the key's time. With keys at 1 and 2, a time of 0.5
  // gives the first key's attachment, 1.9 still the first and 2 the second.
  return it == attachment_keys.begin() ? it->attachment : (it - 1)->attachment;
}

// ---- look-ups ------------------------------------------------------------------------------

namespace {
template <class V>
int index_by_name(const V& items, std::string_view name) {
  // A linear scan in list order. The first match wins, and the returned index is the one that
  // parents, slots and timelines store.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return static_cast<int>(i);
  return -1;
}
}  // namespace

int SkeletonData::bone_index(std::string_view n) const { return index_by_name(bones, n); }
int SkeletonData::slot_index(std::string_view n) const { return index_by_name(slots, n); }

int SkeletonData::attachment_index(int slot, std::string_view n) const {
  // Attachment names are unique only within a slot, so the slot is part of the key; two slots may
  // each have an attachment named "face".
  for (size_t i = 0; i < attachments.size(); ++i)
    if (attachments[i].slot == slot && attachments[i].name == n) return static_cast<int>(i);
  return -1;
}

const SkeletonAnimationData* SkeletonData::animation(std::string_view n) const {
  const int i = index_by_name(animations, n);
  // The pointer refers into this object's own list, so whoever keeps it must also keep the
  // skeleton data alive.
  return i < 0 ? nullptr : &animations[static_cast<size_t>(i)];
}

// ---- the JSON reader -----------------------------------------------------------------------

namespace {

using Json = nlohmann::json;

// Thrown inside the reader only; parse() turns it into its error text.
struct Bad {
  std::string why;
};

// An absent member quietly takes the fallback, but one of the wrong type is an error, so a
// mistyped value is reported and not replaced by a default.
float num(const Json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) throw Bad{std::string("'") + key + "' is not a number"};
  return it->get<float>();
}

std::string text(const Json& j, const char* key, bool required) {
  auto it = j.find(key);
  // A JSON null counts as absent. Attachment keys rely on this: a null name reads as empty text,
  // which means that the slot shows nothing.
  if (it == j.end() || it->is_null()) {
    if (required) throw Bad{std::string("'") + key + "' is missing"};
    return {};
  }
  if (!it->is_string()) throw Bad{std::string("'") + key + "' is not text"};
  return it->get<std::string>();
}

// A number or an array of `n` numbers into out[0..n).
void channels(const Json& j, int n, float* out, const std::string& what) {
  // A lone number fills every channel, so "scale": 2 means 2 by 2, and a rotate value needs no
  // brackets.
  if (j.is_number()) {
    for (int c = 0; c < n; ++c) out[c] = j.get<float>();
    return;
  }
  // The length must match exactly; a colour of three numbers is refused, with no default alpha
  // filled in.
  if (!j.is_array() || static_cast<int>(j.size()) != n) throw Bad{what + " needs " + std::to_string(n) + " numbers"};
  for (int c = 0; c < n; ++c) {
    if (!j[static_cast<size_t>(c)].is_number()) throw Bad{what + " needs numbers"};
    out[c] = j[static_cast<size_t>(c)].get<float>();
  }
}

const Json& array_of(const Json& j, const char* key) {
  static const Json empty = Json::array();
  auto it = j.find(key);
  if (it == j.end()) return empty;
  if (!it->is_array()) throw Bad{std::string("'") + key + "' is not a list"};
  return *it;
}

const Json& object_of(const Json& j, const char* key) {
  static const Json empty = Json::object();
  auto it = j.find(key);
  if (it == j.end()) return empty;
  if (!it->is_object()) throw Bad{std::string("'") + key + "' is not an object"};
  return *it;
}

float key_time(const Json& k, float previous, const std::string& what) {
  if (!k.is_object()) throw Bad{what + ": a key is not an object"};
  const float t = num(k, "time", 0);
  // Both evaluators search the keys by bisection, which needs ascending finite times. Equal times
  // pass. The first key is compared with minus infinity, so any finite start is accepted.
  if (!std::isfinite(t) || t < previous) throw Bad{what + ": key times must not go back"};
  return t;
}

Timeline numeric_timeline(TimelineKind kind, int target, const Json& keys, const std::string& what) {
  if (!keys.is_array()) throw Bad{what + " is not a list of keys"};
  Timeline tl;
  tl.kind = kind;
  tl.target = target;
  const int n = timeline_channels(kind);
  float previous = -INFINITY;
  for (const Json& k : keys) {
    TimelineKey key;
    // The time is also kept as the lower limit for the next key. A key without "time" counts as 0,
    // which is refused after any key with a positive time.
    key.time = previous = key_time(k, previous, what);
    if (!k.contains("value")) throw Bad{what + ": a key has no value"};
    channels(k["value"], n, key.value, what + " value");
    // Tangents that are left out stay zero from TimelineKey's initialisers. They are read whatever
    // the curve is, but evaluate() uses them only in Hermite segments.
    if (k.contains("in")) channels(k["in"], n, key.in_tangent, what + " in");
    if (k.contains("out")) channels(k["out"], n, key.out_tangent, what + " out");
    const std::string curve = text(k, "curve", false);
    if (curve.empty() || curve == "linear") key.curve = KeyCurve::Linear;
    else if (curve == "stepped") key.curve = KeyCurve::Stepped;
    else if (curve == "hermite") key.curve = KeyCurve::Hermite;
    else throw Bad{what + ": unknown curve '" + curve + "'"};
    tl.keys.push_back(key);
  }
  return tl;
}

// Builds the data in dependency order: bones, slots, attachments, the slots' setup attachments,
// then animations. Each step turns names into indices of lists already filled, so the order cannot
// be changed freely. Any Bad thrown on the way discards the partly built object.
std::shared_ptr<SkeletonData> read(const Json& root) {
  if (!root.is_object()) throw Bad{"the file is not a JSON object"};
  auto d = std::make_shared<SkeletonData>();
  d->name = text(root, "name", false);
  d->atlas = text(root, "atlas", false);
  // Zero means that no atlas size was given, and the upper bounds check on regions is then
  // skipped.
  int atlas_w = 0, atlas_h = 0;
  if (root.contains("size")) {
    float s[2];
    channels(root["size"], 2, s, "size");
    atlas_w = static_cast<int>(s[0]);
    atlas_h = static_cast<int>(s[1]);
  }

  for (const Json& b : array_of(root, "bones")) {
    BoneData bone;
    bone.name = text(b, "name", true);
    // Look-ups return the first match, so a second bone of the same name could never be reached by
    // name.
    if (d->bone_index(bone.name) >= 0) throw Bad{"bone '" + bone.name + "' is declared twice"};
    const std::string parent = text(b, "parent", false);
    if (!parent.empty()) {
      // The bone itself is added only at the end of the loop, so it can name neither itself nor a
      // later bone. Hence a parent's index is always below its child's, which rules out cycles and
      // lets Skeleton::update_world() work in one pass.
      bone.parent = d->bone_index(parent);
      if (bone.parent < 0) throw Bad{"bone '" + bone.name + "': parent '" + parent + "' is not declared before it"};
    }
    bone.x = num(b, "x", 0);
    bone.y = num(b, "y", 0);
    bone.rotation = num(b, "rotation", 0);
    if (b.contains("scale")) {
      float s[2];
      channels(b["scale"], 2, s, "bone '" + bone.name + "' scale");
      bone.scale_x = s[0];
      bone.scale_y = s[1];
    }
    d->bones.push_back(bone);
  }

  // The list is kept for a second pass further down. Every entry either adds exactly one slot or
  // throws, so entry i of this list and d->slots[i] are the same slot.
  const Json& slots = array_of(root, "slots");
  for (const Json& s : slots) {
    SlotData slot;
    slot.name = text(s, "name", true);
    if (d->slot_index(slot.name) >= 0) throw Bad{"slot '" + slot.name + "' is declared twice"};
    const std::string bone = text(s, "bone", true);
    slot.bone = d->bone_index(bone);
    if (slot.bone < 0) throw Bad{"slot '" + slot.name + "': unknown bone '" + bone + "'"};
    if (s.contains("color")) {
      float c[4];
      channels(s["color"], 4, c, "slot '" + slot.name + "' color");
      slot.color = {c[0], c[1], c[2], c[3]};
    }
    d->slots.push_back(slot);
  }

  for (const Json& a : array_of(root, "attachments")) {
    AttachmentData at;
    at.name = text(a, "name", true);
    const std::string slot = text(a, "slot", true);
    at.slot = d->slot_index(slot);
    if (at.slot < 0) throw Bad{"attachment '" + at.name + "': unknown slot '" + slot + "'"};
    if (d->attachment_index(at.slot, at.name) >= 0) throw Bad{"attachment '" + at.name + "' is declared twice"};
    float r[4];
    if (!a.contains("region")) throw Bad{"attachment '" + at.name + "' has no region"};
    channels(a["region"], 4, r, "attachment '" + at.name + "' region");
    // The numbers are read as floats and cut towards zero, so a fractional pixel position is
    // dropped: 10.9 becomes 10.
    at.region = {static_cast<int>(r[0]), static_cast<int>(r[1]), static_cast<int>(r[2]), static_cast<int>(r[3])};
    // With an atlas 256 wide, x 240 and w 32 end at 272 and are refused; x 224 and w 32 end
    // exactly at 256 and pass.
    if (at.region.x < 0 || at.region.y < 0 || at.region.empty() ||
        (atlas_w > 0 && (at.region.x + at.region.w > atlas_w || at.region.y + at.region.h > atlas_h)))
      throw Bad{"attachment '" + at.name + "': the region is outside the atlas"};
    at.x = num(a, "x", 0);
    at.y = num(a, "y", 0);
    at.rotation = num(a, "rotation", 0);
    at.width = num(a, "width", 0);
    at.height = num(a, "height", 0);
    const float rad = at.rotation * 3.14159265358979f / 180.f, cs = std::cos(rad), sn = std::sin(rad);
    const float hw = at.width / 2, hh = at.height / 2;
    const Vec2 local[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    // Each corner is turned about the picture's centre and then moved to it, once here so that
    // drawing needs no trigonometry for attachments. A picture of 2 by 1 turned 90 degrees at the
    // origin has its first corner go from (-1, -0.5) to (0.5, -1).
    for (int i = 0; i < 4; ++i)
      at.corner[i] = {at.x + cs * local[i].x - sn * local[i].y, at.y + sn * local[i].x + cs * local[i].y};
    d->attachments.push_back(at);
  }

  // Setup attachments name attachments, so they are read once those exist.
  for (size_t i = 0; i < slots.size(); ++i) {
    const std::string name = text(slots[i], "attachment", false);
    if (name.empty()) continue;
    SlotData& slot = d->slots[i];
    // The search is limited to this slot, so naming an attachment that belongs to another slot is
    // an error even though it exists.
    slot.attachment = d->attachment_index(static_cast<int>(i), name);
    if (slot.attachment < 0) throw Bad{"slot '" + slot.name + "': unknown attachment '" + name + "'"};
  }

  // This JSON type keeps object members sorted by key, so animations are stored in name order and
  // not in the order of the file. The same holds for the timelines within one, which is harmless
  // as each writes its own channels.
  for (const auto& [anim_name, a] : object_of(root, "animations").items()) {
    if (!a.is_object()) throw Bad{"animation '" + anim_name + "' is not an object"};
    SkeletonAnimationData anim;
    anim.name = anim_name;
    for (const auto& [bone_name, tls] : object_of(a, "bones").items()) {
      const int bone = d->bone_index(bone_name);
      if (bone < 0) throw Bad{"animation '" + anim_name + "': unknown bone '" + bone_name + "'"};
      if (!tls.is_object()) throw Bad{"animation '" + anim_name + "': bone '" + bone_name + "' is not an object"};
      for (const auto& [kind, keys] : tls.items()) {
        // A path such as "Hello/head/rotate" that leads each error message to the exact timeline.
        const std::string what = anim_name + "/" + bone_name + "/" + kind;
        TimelineKind k;
        if (kind == "rotate") k = TimelineKind::Rotate;
        else if (kind == "translate") k = TimelineKind::Translate;
        else if (kind == "scale") k = TimelineKind::Scale;
        else throw Bad{what + ": unknown bone timeline"};
        anim.timelines.push_back(numeric_timeline(k, bone, keys, what));
      }
    }
    for (const auto& [slot_name, tls] : object_of(a, "slots").items()) {
      const int slot = d->slot_index(slot_name);
      if (slot < 0) throw Bad{"animation '" + anim_name + "': unknown slot '" + slot_name + "'"};
      if (!tls.is_object()) throw Bad{"animation '" + anim_name + "': slot '" + slot_name + "' is not an object"};
      for (const auto& [kind, keys] : tls.items()) {
        const std::string what = anim_name + "/" + slot_name + "/" + kind;
        if (kind == "color") {
          anim.timelines.push_back(numeric_timeline(TimelineKind::Color, slot, keys, what));
        } else if (kind == "attachment") {
          if (!keys.is_array()) throw Bad{what + " is not a list of keys"};
          Timeline tl;
          tl.kind = TimelineKind::Attachment;
          tl.target = slot;
          float previous = -INFINITY;
          for (const Json& k : keys) {
            // Attachment keys carry a name in place of numbers, so they have their own loop, but
            // their times obey the same rule as numeric keys.
            previous = key_time(k, previous, what);
            const std::string name = text(k, "name", false);
            // An empty or null name is a valid key that hides the slot. A name that is given but
            // not found is told apart from it by the next test, since both yield -1.
            const int at = name.empty() ? -1 : d->attachment_index(slot, name);
            if (!name.empty() && at < 0) throw Bad{what + ": unknown attachment '" + name + "'"};
            tl.attachment_keys.push_back({previous, at});
          }
          anim.timelines.push_back(std::move(tl));
        } else {
          throw Bad{what + ": unknown slot timeline"};
        }
      }
    }
    // Keys are in ascending order, so the last one of each timeline is its latest, and the largest
    // of these is the default duration. Numeric and attachment timelines fill different lists,
    // hence the two tests.
    float last = 0;
    for (const Timeline& tl : anim.timelines) {
      if (!tl.keys.empty()) last = std::max(last, tl.keys.back().time);
      if (!tl.attachment_keys.empty()) last = std::max(last, tl.attachment_keys.back().time);
    }
    // A given duration wins over the keys. A longer one holds the last values until the end or the
    // next loop; a shorter one means that playback never reaches the later keys.
    anim.duration = num(a, "duration", last);
    if (!(anim.duration >= 0)) throw Bad{"animation '" + anim_name + "': the duration is negative"};
    d->animations.push_back(std::move(anim));
  }
  return d;
}

}  // namespace

std::shared_ptr<const SkeletonData> SkeletonData::parse(std::string_view json, std::string* error) {
  // The last argument turns off the parser's exceptions; malformed text comes back as a discarded
  // value, which is tested before anything is read from it.
  Json root = Json::parse(json, nullptr, false);
  if (root.is_discarded()) {
    if (error) *error = "not well-formed JSON";
    return nullptr;
  }
  // Bad carries the reader's own messages, and the JSON library's exceptions cover access it
  // refuses itself. Both fall through to the null return at the end.
  try {
    return read(root);
  } catch (const Bad& b) {
    if (error) *error = b.why;
  } catch (const Json::exception& e) {
    if (error) *error = e.what();
  }
  return nullptr;
}

std::shared_ptr<const SkeletonData> SkeletonData::load(std::string_view path) {
  const std::string file = Resources::file_path(path, "json");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log_once("skeleton-missing:" + file, "Skeleton: cannot open " + file);
    return nullptr;
  }
  std::stringstream ss;
  // The whole file is read into memory first because parse() works on text and knows no file name;
  // the path is added to its message below.
  ss << in.rdbuf();
  std::string error;
  auto d = parse(ss.str(), &error);
  if (!d) log_once("skeleton-bad:" + file, "Skeleton: " + file + ": " + error);
  return d;
}

}  // namespace eng
