// Skeletal animation cost per frame, side by side in one run:
//   skeleton  four characters of 30 bones (24 pictures each, a turn and a move keyed on every
//             bone, blinks and a tint) and a 40-piece confetti burst, as SkeletonAnimation
//             components: the frame's Animate phase poses them, then the renderer collects and
//             batches what a camera sees (prepare, no drawing).
//   objects   the same rigs as trees of scene objects, one Animator playing its bone's curves
//             on every bone object and a SpriteRenderer per picture, through the same frame and
//             the same renderer (it animates no tints, so it does a little less work).
// Target: the skeleton frame under 0.2 ms, and no slower than the objects frame. Exits 1 on a miss.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/rows.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

using namespace eng;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kStep = 1 / 60.f;
// Pictures hang on the last kPictures bones, so kPictures must not exceed kBones: the bone index p
// + kBones - kPictures would go negative. With 24 and 30 the pictures sit on bones 6 to 29.
constexpr int kBones = 30, kPictures = 24, kConfetti = 40, kCharacters = 4;

// A time in seconds and a value. Lists of keys run in strictly rising time, since linear() divides
// by the gap between neighbours.
struct Key {
  float t, v;
};
// The keys of bone i: a Hermite sway of its turn and a linear bob of its y, different per bone.
std::vector<Key> turn_keys(int i) { return {{0, 0}, {0.4f + 0.01f * i, 12.f + i}, {1.2f, -8.f}, {2, 0}}; }
// The rise is 0.01 to 0.05 by bone: bone 7 climbs 0.03 in one second and is back at y0 at 2 s, so
// the loop closes without a jump.
std::vector<Key> bob_keys(int i, float y0) { return {{0, y0}, {1, y0 + 0.01f * (1 + i % 5)}, {2, y0}}; }

// Writes keys as a JSON array. With pair set, each value becomes [x, v] with the same x in every
// key, the shape translate needs; otherwise it is the bare number and x is ignored.
std::string keys_json(const std::vector<Key>& ks, const char* curve, bool pair, float x = 0) {
  std::string s = "[";
  for (size_t k = 0; k < ks.size(); ++k) {
    if (k) s += ",";
    s += "{\"time\":" + std::to_string(ks[k].t) + ",\"curve\":\"" + curve + "\",\"value\":";
    s += pair ? "[" + std::to_string(x) + "," + std::to_string(ks[k].v) + "]" : std::to_string(ks[k].v);
    s += "}";
  }
  return s + "]";
}

// Sideways offsets cycle through -0.02, 0 and 0.02 as i % 3 runs 0, 1, 2; the root stays at 0.
float bone_x(int i) { return i == 0 ? 0 : 0.02f * static_cast<float>((i % 3) - 1); }
float bone_y(int i) { return i == 0 ? 0 : 0.03f; }
// Numbered like a binary heap: bone 29 hangs on 14, then 6, 2 and 0. A parent's index is lower
// than its child's, so creating bones in order finds each parent already made.
int bone_parent(int i) { return i == 0 ? -1 : (i - 1) / 2; }  // a tree about five deep

// Builds one character as skeleton JSON. Parts refer to each other by name: bones to their parent,
// slots to a bone, attachments to a slot, so the b, s and a numbering must agree across the four
// strings.
std::string character_json() {
  std::string bones, slots, attachments, timelines;
  for (int i = 0; i < kBones; ++i) {
    bones += std::string(i ? "," : "") + "{\"name\":\"b" + std::to_string(i) + "\"" +
             (i ? ",\"parent\":\"b" + std::to_string(bone_parent(i)) + "\"" : "") + ",\"x\":" +
             std::to_string(bone_x(i)) + ",\"y\":" + std::to_string(bone_y(i)) + "}";
    // The translate keys hold the bone's whole local position, not an offset from it: x is
    // repeated from bone_x and y starts at bone_y.
    timelines += std::string(i ? "," : "") + "\"b" + std::to_string(i) + "\":{\"rotate\":" +
                 keys_json(turn_keys(i), "hermite", false) + ",\"translate\":" +
                 keys_json(bob_keys(i, bone_y(i)), "linear", true, bone_x(i)) + "}";
  }
  for (int p = 0; p < kPictures; ++p) {
    const std::string n = std::to_string(p);
    slots += std::string(p ? "," : "") + "{\"name\":\"s" + n + "\",\"bone\":\"b" + std::to_string(p + kBones - kPictures) +
             "\",\"attachment\":\"a" + n + "\"}";
    // Regions are 32-pixel cells, eight to a row: picture 10 is at (64, 32). The 24 pictures fill
    // the top 96 rows, clear of the regions at 128 and 160.
    attachments += std::string(p ? "," : "") + "{\"slot\":\"s" + n + "\",\"name\":\"a" + n + "\",\"region\":[" +
                   std::to_string((p % 8) * 32) + "," + std::to_string((p / 8) * 32) +
                   ",32,32],\"width\":0.05,\"height\":0.05}";
  }
  attachments += ",{\"slot\":\"s0\",\"name\":\"shut\",\"region\":[0,128,32,16],\"width\":0.05,\"height\":0.025}";
  // The blink swaps s0 to its second attachment from 1.4 to 1.5 s and back. The slot names an
  // attachment throughout, so the blink does not take a picture away. The tint starts and ends on
  // white so that it loops smoothly.
  const std::string slot_timelines =
      "\"s0\":{\"attachment\":[{\"time\":0,\"name\":\"a0\"},{\"time\":1.4,\"name\":\"shut\"},{\"time\":1.5,\"name\":\"a0\"}]},"
      "\"s1\":{\"color\":[{\"time\":0,\"value\":[1,1,1,1]},{\"time\":1,\"value\":[1,0.8,0.9,1]},{\"time\":2,\"value\":[1,1,1,1]}]}";
  return "{\"name\":\"Bench\",\"size\":[256,256],\"bones\":[" + bones + "],\"slots\":[" + slots + "],\"attachments\":[" +
         attachments + "],\"animations\":{\"Hello\":{\"bones\":{" + timelines + "},\"slots\":{" + slot_timelines + "}}}}";
}

// Confetti: pieces on bones under the root that fly out along a Hermite arc, spin and fade.
std::vector<Key> fly_keys(int i) { return {{0, 0}, {0.6f, 0.5f + 0.01f * i}, {2.5f, -0.6f}}; }
std::string confetti_json() {
  // The root is written first, so every piece below can lead with a comma.
  std::string bones = "{\"name\":\"root\"}", slots, attachments, timelines, slot_timelines;
  for (int i = 0; i < kConfetti; ++i) {
    const std::string n = std::to_string(i);
    // Spreads the pieces from -0.4 to 0.38. build_objects uses the same formula; change both
    // together.
    const float x = 0.02f * static_cast<float>(i - kConfetti / 2);
    bones += ",{\"name\":\"p" + n + "\",\"parent\":\"root\"}";
    slots += std::string(i ? "," : "") + "{\"name\":\"p" + n + "\",\"bone\":\"p" + n + "\",\"attachment\":\"c\"}";
    attachments += std::string(i ? "," : "") + "{\"slot\":\"p" + n + "\",\"name\":\"c\",\"region\":[0,160,16,16],\"width\":0.03,\"height\":0.02}";
    // Each piece spins 20 degrees further than the one before: piece 3 turns 420 degrees in 2.5 s.
    timelines += std::string(i ? "," : "") + "\"p" + n + "\":{\"translate\":" + keys_json(fly_keys(i), "hermite", true, x) +
                 ",\"rotate\":[{\"time\":0,\"value\":0},{\"time\":2.5,\"value\":" + std::to_string(360 + 20 * i) + "}]}";
    // Fades over the last half second to an alpha of 0.2, not to zero.
    slot_timelines += std::string(i ? "," : "") + "\"p" + n +
                      "\":{\"color\":[{\"time\":0,\"value\":[1,1,1,1]},{\"time\":2,\"value\":[1,1,1,1]},{\"time\":2.5,\"value\":[1,1,1,0.2]}]}";
  }
  return "{\"name\":\"Confetti\",\"size\":[256,256],\"bones\":[" + bones + "],\"slots\":[" + slots + "],\"attachments\":[" +
         attachments + "],\"animations\":{\"Burst\":{\"bones\":{" + timelines + "},\"slots\":{" + slot_timelines + "}}}}";
}

// The renderer is declared after the window and the world it was created with, so it is destroyed
// before them. cam is a plain pointer to a component of an object in the world.
struct Scene {
  World world;
  std::unique_ptr<Window> win;
  std::unique_ptr<Renderer> r;
  Camera* cam = nullptr;
  TexturePtr atlas;
};

// Returns null when there is no window or renderer. The scene lives on the heap so that the
// world's address, handed to the renderer, stays the same when the scene changes hands.
std::unique_ptr<Scene> make_scene() {
  auto s = std::make_unique<Scene>();
  s->win = Window::create({.width = 540, .height = 960, .headless = true});
  if (!s->win) return nullptr;
  s->r = Renderer::create(*s->win, {}, &s->world);
  if (!s->r) return nullptr;
  // measure() calls prepare itself after each frame.
  s->r->set_frame_hook_enabled(false);
  GameObject* cam = s->world.create("Main Camera");
  cam->transform.local_position = {0, 0, -10};
  s->cam = cam->add<Camera>();
  s->atlas = Texture::create(256, 256, "atlas");
  // Opaque white everywhere; the pixels are written directly, so the texture has to be marked
  // dirty afterwards.
  for (auto& b : s->atlas->pixels().rgba) b = 255;
  s->atlas->mark_dirty();
  return s;
}

Vec3 place(int c) { return {-0.3f + 0.2f * static_cast<float>(c), -0.4f, 0}; }

void build_skeletons(Scene& s) {
  auto character = std::make_shared<SkeletonData>(*SkeletonData::parse(character_json()));
  character->texture = s.atlas;
  auto confetti = std::make_shared<SkeletonData>(*SkeletonData::parse(confetti_json()));
  confetti->texture = s.atlas;
  // One turn more than there are characters: the last one, c == kCharacters, makes the confetti.
  // The four characters share one SkeletonData.
  for (int c = 0; c <= kCharacters; ++c) {
    GameObject* go = s.world.create("Skeleton" + std::to_string(c));
    go->transform.local_position = c < kCharacters ? place(c) : Vec3{0, 0.3f, 0};
    auto* a = go->add<SkeletonAnimation>();
    a->skeleton_data = c < kCharacters ? character : confetti;
    a->animation_name = c < kCharacters ? "Hello" : "Burst";
    a->loop = true;  // the burst keeps flying so that every measured frame poses it
    a->initialize();
  }
}

// Zero slopes on both sides of each key make the curve ease in and out: between 0 and 12 it passes
// 6 halfway.
Curve hermite(const std::vector<Key>& ks) {
  Curve c;
  for (const Key& k : ks) c.add_key({k.t, k.v, 0, 0});
  return c;
}
Curve linear(const std::vector<Key>& ks) {
  Curve c;
  for (size_t i = 0; i < ks.size(); ++i) {
    const float in = i ? (ks[i].v - ks[i - 1].v) / (ks[i].t - ks[i - 1].t) : 0;
    const float out = i + 1 < ks.size() ? (ks[i + 1].v - ks[i].v) / (ks[i + 1].t - ks[i].t) : 0;
    c.add_key({ks[i].t, ks[i].v, in, out});
  }
  return c;
}

// One bone object with its own animator playing its curves.
void animate_object(GameObject* go, AnimationClip clip) {
  // Looping matches the skeletons, so these objects keep moving through all measured frames.
  clip.loop = true;
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->states.push_back({"Hello", std::make_shared<AnimationClip>(std::move(clip))});
  go->add<Animator>()->controller = ctrl;
}

// Mirrors build_skeletons with the same key functions and offsets; a change to one rig needs the
// same change in the other.
void build_objects(Scene& s) {
  auto picture = [&](int p) { return Sprite::create(s.atlas, {(p % 8) * 32, (p / 8) * 32, 32, 32}, {0.5f, 0.5f}, 640); };
  for (int c = 0; c < kCharacters; ++c) {
    std::vector<GameObject*> bones;
    for (int i = 0; i < kBones; ++i) {
      GameObject* parent = i ? bones[static_cast<size_t>(bone_parent(i))] : nullptr;
      GameObject* go = s.world.create("b" + std::to_string(i), parent);
      go->transform.local_position = i ? Vec3{bone_x(i), bone_y(i), 0} : place(c);
      AnimationClip clip;
      // The curve replaces the local y, so the root's must start from place(c).y: it bobs from
      // -0.4 to -0.39. Starting from bone_y(0) would pull the character up to 0. In the skeleton
      // scene the object holds the place and the root bone stays at 0.
      clip.add(AnimProperty::RotationZDegrees, hermite(turn_keys(i)))
          .add(AnimProperty::LocalPositionY, linear(bob_keys(i, i ? bone_y(i) : place(c).y)));
      animate_object(go, std::move(clip));
      bones.push_back(go);
    }
    for (int p = 0; p < kPictures; ++p) {
      GameObject* go = s.world.create("s" + std::to_string(p), bones[static_cast<size_t>(p + kBones - kPictures)]);
      go->add<SpriteRenderer>()->sprite = picture(p);
    }
  }
  GameObject* root = s.world.create("Confetti");
  root->transform.local_position = {0, 0.3f, 0};
  for (int i = 0; i < kConfetti; ++i) {
    GameObject* go = s.world.create("p" + std::to_string(i), root);
    AnimationClip clip;
    const float x = 0.02f * static_cast<float>(i - kConfetti / 2);
    // Sideways position never changes in the burst, so a single key holds it.
    clip.add(AnimProperty::LocalPositionX, Curve{{0, x}})
        .add(AnimProperty::LocalPositionY, hermite(fly_keys(i)))
        .add(AnimProperty::RotationZDegrees, linear({{0, 0}, {2.5f, 360.f + 20.f * static_cast<float>(i)}}));
    animate_object(go, std::move(clip));
    go->add<SpriteRenderer>()->sprite = Sprite::create(s.atlas, {0, 160, 16, 16}, {0.5f, 0.5f}, 640);
  }
}

struct Cost {
  double median_ms = 0, p99_ms = 0;
};

// Steps are a fixed 1/60 s whatever the real time, so both rigs go through the same poses. 3000
// frames are 50 s of play: 25 loops of the characters, 20 of the burst. frames must be above zero,
// as the results are read by index.
Cost measure(Scene& s, int frames) {
  for (int i = 0; i < 60; ++i) {  // warm up
    s.world.run_frame(kStep);
    s.r->prepare(*s.cam);
  }
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const auto t0 = Clock::now();
    s.world.run_frame(kStep);
    s.r->prepare(*s.cam);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  // For 3000 sorted samples these are elements 1500 and 2970.
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100]};
}

}  // namespace

int main() {
  log_set_echo(false);
  auto skel = make_scene();
  auto objs = make_scene();
  auto empty = make_scene();
  if (!skel || !objs || !empty) {
    std::printf("bench_skeleton: no headless window or renderer here\n");
    return 1;
  }
  build_skeletons(*skel);
  build_objects(*objs);
  const int frames = 3000;
  // Interleaved rounds so that both see the same machine load.
  std::vector<Cost> sk, ob, em;
  // Each scene carries on from where its last round stopped, and measure() warms it up again after
  // the other scenes have run.
  for (int round = 0; round < 3; ++round) {
    sk.push_back(measure(*skel, frames));
    ob.push_back(measure(*objs, frames));
    em.push_back(measure(*empty, frames));
  }
  // Picks the round with the middle median, not the fastest one, so a single disturbed round is
  // dropped; the p99 comes from that same round.
  auto best = [](std::vector<Cost> v) {
    std::sort(v.begin(), v.end(), [](const Cost& a, const Cost& b) { return a.median_ms < b.median_ms; });
    return v[v.size() / 2];
  };
  const Cost s = best(sk), o = best(ob), e = best(em);
  // Both frames must hand the renderer the same pictures, or the comparison means nothing.
  DrawList drawn;
  // Drawn after the timing, only to count. The object side has 4 x 24 + 40 = 136 sprite renderers,
  // and the skeletons must match that.
  for (SkeletonAnimation* a : skel->world.find_components<SkeletonAnimation>()) a->draw(drawn);
  const int skel_quads = drawn.quad_count;
  const int objs_quads = static_cast<int>(objs->world.find_components<SpriteRenderer>().size());
  std::printf("== %d characters of %d bones (%d pictures each) and a %d-piece confetti burst, per frame\n",
              kCharacters, kBones, kPictures, kConfetti);
  std::printf("   (frame = the world's frame with its Animate phase + the renderer collecting and batching)\n");
  std::printf("   %-34s %10s %10s\n", "", "median ms", "p99 ms");
  std::printf("   %-34s %10.4f %10.4f\n", "skeletons (SkeletonAnimation)", s.median_ms, s.p99_ms);
  std::printf("   %-34s %10.4f %10.4f\n", "scene objects + Animator per bone", o.median_ms, o.p99_ms);
  std::printf("   %-34s %10.4f %10.4f\n", "empty world (the floor)", e.median_ms, e.p99_ms);
  // Below 1 the skeletons are faster: 0.1 ms against 0.25 ms gives 0.4. The empty world's cost is
  // in both numbers and is not subtracted.
  const double ratio = s.median_ms / o.median_ms;
  std::printf("   skeletons / scene objects: %.3fx\n", ratio);
  std::printf("   pictures per frame: skeletons %d, scene objects %d\n", skel_quads, objs_quads);
  bench::Rows rows;
  // Only the medians are judged; the p99 figures are just printed.
  rows.add("skeleton frame, 4 characters and a confetti burst, median", bench::format("%.4f ms", s.median_ms),
           "< 0.2 ms", s.median_ms < 0.2);
  const char* vs = "skeleton frame vs the same rigs as scene objects with an Animator per bone";
  // Unequal picture counts are reported as a miss, whatever the ratio says.
  if (skel_quads == objs_quads)
    rows.add(vs, bench::format("%.3fx their time", ratio), "<= 1.00x", ratio <= 1.0);
  else
    rows.add(vs, bench::format("not comparable: %d pictures against %d", skel_quads, objs_quads), "<= 1.00x", false);
  return rows.status();
}
