// Nail sprite library: the fixed resource paths, the load order, the lookups by number. Images
// come from eng::Resources (one decode per path per scene load); with a renderer present the
// sprites' textures get their GPU copy at load. Reads the nail shape from the shared state.
#include "nailart/C_SpriteNail.h"

#include <cassert>
#include <string>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/resources.h"
#include "shell/C_Variable.h"

using eng::Resources;

namespace {

// Finger 2, layer "Nail" and shape 3 give "Sprite/Finger_2/Nail_3". The texture and the sprite of
// a colour layer must both be asked for through this path to share one image.
std::string finger_path(int finger, const char* layer, int shape) {
  return "Sprite/Finger_" + std::to_string(finger) + "/" + layer + "_" + std::to_string(shape);
}

bool in_range(int32_t id, int size) { return id >= 0 && id < size; }

template <class Ptr, size_t N>
const Ptr& lookup(const std::array<Ptr, N>& a, int32_t id, const char* what) {
  // Static, because the function returns a reference: the empty pointer has to outlive the call.
  static const Ptr none;
  // The assert vanishes in builds with NDEBUG, so the test below repeats the check and keeps the
  // array index in bounds there.
  assert(in_range(id, static_cast<int>(N)) && "C_SpriteNail lookup: id out of range; pass an id of the button's own cycle");
  if (!in_range(id, static_cast<int>(N))) {
    // The key names the kind of image but not the id, so different bad ids of one kind share a
    // single key.
    eng::log_once(std::string("C_SpriteNail:") + what, std::string("C_SpriteNail: ") + what + " id out of range: " +
                                                           std::to_string(id));
    return none;
  }
  return a[static_cast<size_t>(id)];
}

}  // namespace

void C_SpriteNail::f_Init() {
  // An instance that is already registered keeps its place; a later one still loads its own
  // arrays.
  if (!mc_this) mc_this = this;
  f_AddSprite();
  // Has to follow f_AddSprite, since it walks the arrays filled there.
  upload_sprites();
}

void C_SpriteNail::f_AddSprite() {
  mt_nailStar = Resources::texture("Sprite/NailStar");
  for (int f = 0; f < kFingers; ++f) {
    // The layers share one index layout: finger 2 in shape 3 is entry 2 * 5 + 3 = 13 in all three
    // arrays.
    for (int s = 0; s < kShapes; ++s) ms_nailColor[f * kShapes + s] = Resources::sprite(finger_path(f, "Color", s));
    for (int s = 0; s < kShapes; ++s) ms_nailNail[f * kShapes + s] = Resources::sprite(finger_path(f, "Nail", s));
    for (int s = 0; s < kShapes; ++s) ms_nailGlare[f * kShapes + s] = Resources::sprite(finger_path(f, "Glare", s));
  }
  // The same paths as the colour sprites: the cache hands back their very textures.
  for (int n = 0; n < kNailEntries; ++n)
    mt_nailColorTexture[n] = Resources::texture(finger_path(n / kShapes, "Color", n % kShapes));
  for (int n = 0; n < kOrnaments; ++n)
    mt_ornamentTexture[n] = Resources::texture(n == kClearOrnament ? std::string("Sprite/Ornament/OrnamentClear")
                                                                   : "Sprite/Ornament/Ornament_" + std::to_string(n));
  for (int n = 0; n < kAbstracts; ++n) mt_abstractTexture[n] = Resources::texture("Sprite/Abstract/Abstract_" + std::to_string(n));
  for (int n = 0; n < kDecors; ++n) ms_decorSprite[n] = Resources::sprite("Sprite/Decor/Decor_" + std::to_string(n));
  for (int n = 0; n < kStickers; ++n)
    mt_nakleiciTexture[n] = Resources::texture(n == kClearSticker ? std::string("Sprite/Decor/DecorClear")
                                                                  : "Sprite/Decor/Decor_" + std::to_string(n));
}

void C_SpriteNail::upload_sprites() {
  eng::Renderer* r = eng::Renderer::current();
  // Without a renderer the library is still fully loaded; only the early GPU copies are left out.
  if (!r) return;
  auto up = [r](const eng::SpritePtr& s) {
    // A missing resource leaves an empty entry, so the sprite and its texture are both tested.
    if (s && s->texture) r->upload(*s->texture);
  };
  // The paintable colour textures need no pass of their own, being the textures of the
  // ms_nailColor sprites.
  for (auto* list : {&ms_nailColor, &ms_nailNail, &ms_nailGlare})
    for (const auto& s : *list) up(s);
  for (const auto& s : ms_decorSprite) up(s);
}

const std::array<eng::SpritePtr, 4>& C_SpriteNail::f_SpriteColor(int32_t idFinger) {
  if (!in_range(idFinger, kFingers)) return ms_returnSprite;
  // Read on every call, so a shape set by C_MenyPanelButton::apply takes effect the next time
  // sprites are asked for.
  const int32_t shape = game_state().m_idNail;
  // The shape needs its own check: finger 0 with shape 5 would give entry 5, which is a valid
  // index but belongs to finger 1 in shape 0.
  if (!in_range(shape, kShapes)) return ms_returnSprite;
  const size_t n = static_cast<size_t>(idFinger * kShapes + shape);
  ms_returnSprite[0] = ms_nailColor[n];
  ms_returnSprite[1] = ms_nailNail[n];
  ms_returnSprite[2] = ms_nailGlare[n];
  return ms_returnSprite;
}

const eng::TexturePtr& C_SpriteNail::f_NailDraw(int32_t idFinger) {
  if (!in_range(idFinger, kFingers)) return mt_returnDrawTexture;
  const int32_t shape = game_state().m_idNail;
  if (!in_range(shape, kShapes)) return mt_returnDrawTexture;
  // The reference returned is to this member, so a later call changes what an earlier caller's
  // reference shows. Copy the pointer to hold on to one finger's texture.
  mt_returnDrawTexture = mt_nailColorTexture[static_cast<size_t>(idFinger * kShapes + shape)];
  // The canvas paints this one: from now on its CPU pixels are the picture and stay.
  if (mt_returnDrawTexture) mt_returnDrawTexture->keep_pixels();
  return mt_returnDrawTexture;
}

// The four lookups return references into the library's own arrays, so unlike f_SpriteColor and
// f_NailDraw a later call does not overwrite an earlier result.
const eng::TexturePtr& C_SpriteNail::f_TextureOrnament(int32_t id) const { return lookup(mt_ornamentTexture, id, "ornament"); }
const eng::TexturePtr& C_SpriteNail::f_TextureAbstract(int32_t id) const { return lookup(mt_abstractTexture, id, "abstract"); }
const eng::SpritePtr& C_SpriteNail::f_DecorSprite(int32_t id) const { return lookup(ms_decorSprite, id, "decor"); }
const eng::TexturePtr& C_SpriteNail::f_ReturnNakleici(int32_t id) const { return lookup(mt_nakleiciTexture, id, "sticker"); }
