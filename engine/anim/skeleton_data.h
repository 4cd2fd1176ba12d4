// Skeleton data: the authored rig of a skeletal animation (bones in a hierarchy with their setup
// pose, slots in draw order with their tint and sprite attachments cut from one atlas texture)
// and its named animations (rotate, translate, scale, colour and attachment timelines, keyed
// with linear, stepped or Hermite segments). Read from the game's own JSON format, which the art
// build writes; see parse() for the format. Leans on nlohmann-json and engine/render textures.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace eng {

// How the values run from one key to the next.
enum class KeyCurve : uint8_t {
  Linear,
  Stepped,  // the key's value holds until the next key
  Hermite,  // cubic Hermite with the key's out tangent and the next key's in tangent
};

// One key of a numeric timeline. Values and tangents use as many channels as the timeline has
// (rotate 1, translate and scale 2, colour 4). Tangents are values per second.
struct TimelineKey {
  float time = 0;
  float value[4]{};
  float in_tangent[4]{};
  float out_tangent[4]{};
  KeyCurve curve = KeyCurve::Linear;  // the segment that starts at this key
};

enum class TimelineKind : uint8_t { Rotate, Translate, Scale, Color, Attachment };

// Channels of a numeric timeline kind: rotate 1, translate/scale 2, colour 4, attachment 0.
int timeline_channels(TimelineKind kind);

struct Timeline {
  TimelineKind kind = TimelineKind::Rotate;
  int target = 0;                  // bone index (rotate, translate, scale) or slot index
  std::vector<TimelineKey> keys;   // numeric kinds; times ascending
  struct AttachmentKey {
    float time;
    int attachment;  // index into SkeletonData::attachments, or -1: the slot shows nothing
  };
  std::vector<AttachmentKey> attachment_keys;  // the attachment kind; times ascending

  // The value at `time` into out[0..channels). Before the first key: the first key's value;
  // after the last: the last key's. A numeric timeline without keys writes nothing.
  void evaluate(float time, float* out) const;
  // The attachment at `time` (the latest key at or before it; before the first key: the first).
  int attachment_at(float time) const;
};

struct SkeletonAnimationData {
  std::string name;
  float duration = 0;  // seconds: the "duration" member, or else the latest key time
  std::vector<Timeline> timelines;
};

struct BoneData {
  std::string name;
  int parent = -1;  // index of an earlier bone; -1 for a root
  // Setup pose relative to the parent: position in skeleton units (world units at scale 1),
  // rotation in degrees counter-clockwise, scale.
  float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
};

struct AttachmentData {
  std::string name;
  int slot = 0;
  RectI region;      // pixels of the atlas (y from the top row)
  // The picture's centre, turn (degrees) and size in its bone's space.
  float x = 0, y = 0, rotation = 0, width = 0, height = 0;
  // The four corners in bone space, counter-clockwise from the bottom-left (made by parse).
  Vec2 corner[4];
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color = Color::white();
  int attachment = -1;  // setup attachment index, -1: none
};

struct SkeletonData {
  std::string name;
  std::string atlas;   // resource path of the atlas texture ("Skeleton/Sunny/Atlas")
  TexturePtr texture;  // the atlas when given directly (tests); otherwise loaded by path
  std::vector<BoneData> bones;          // parents before children
  std::vector<SlotData> slots;          // draw order: first is drawn at the back
  std::vector<AttachmentData> attachments;
  std::vector<SkeletonAnimationData> animations;

  int bone_index(std::string_view bone_name) const;  // -1 if none
  int slot_index(std::string_view slot_name) const;
  int attachment_index(int slot, std::string_view attachment_name) const;
  const SkeletonAnimationData* animation(std::string_view animation_name) const;  // none if none

  // Reads the JSON format:
  //   { "name": "Sunny", "atlas": "Skeleton/Sunny/Atlas",
  //     "bones": [ {"name": "root"},
  //                {"name": "head", "parent": "root", "x": 0, "y": 0.3, "rotation": 0, "scale": [1, 1]} ],
  //     "slots": [ {"name": "face", "bone": "head", "attachment": "face", "color": [1, 1, 1, 1]} ],
  //     "attachments": [ {"slot": "face", "name": "face", "region": [x, y, w, h],
  //                       "x": 0, "y": 0, "rotation": 0, "width": 0.2, "height": 0.2} ],
  //     "animations": { "Hello": { "duration": 2,
  //         "bones": { "head": { "rotate": [ {"time": 0, "value": 0, "curve": "hermite", "out": 0},
  //                                          {"time": 1, "value": 10, "in": 0} ],
  //                              "translate": [ {"time": 0, "value": [0, 0.1], "curve": "stepped"} ],
  //                              "scale": [ ... ] } },
  //         "slots": { "face": { "color": [ {"time": 0, "value": [1, 1, 1, 1]} ],
  //                              "attachment": [ {"time": 0, "name": "face"}, {"time": 1, "name": null} ] } } } } }
  // "curve" is "linear" (the default), "stepped" or "hermite"; "in" and "out" are tangents (a
  // number or one per channel, default 0: a flat Hermite eases). Omitted pose members keep
  // their defaults. Returns none, with the reason in `error`, for anything it cannot use: a
  // parent or bone that is not declared earlier, an unknown slot or attachment, keys out of
  // time order, a region outside a given atlas size. Never throws.
  static std::shared_ptr<const SkeletonData> parse(std::string_view json, std::string* error = nullptr);
  // Loads <resources>/<path>.json. None when the file is missing or does not parse (logged once).
  static std::shared_ptr<const SkeletonData> load(std::string_view path);
};

using SkeletonDataPtr = std::shared_ptr<const SkeletonData>;

}  // namespace eng
