// The nail sprite library: every image nail art needs, loaded once at scene start by fixed
// resource paths (the three layers of each finger's nail in each shape, the paintable colour
// textures, the glitter star, ornament stencils, abstract patterns, decorations and stickers),
// then handed out by number. Leans on eng::Resources (one decode per path per scene load) and the
// shared game state's nail shape (m_idNail).
#pragma once
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "shell/ports.h"

class C_SpriteNail : public eng::Component, public ControllerPort {
 public:
  static constexpr int kFingers = 5;
  static constexpr int kShapes = 5;
  static constexpr int kNailEntries = kFingers * kShapes;  // entry = finger * 5 + shape
  static constexpr int kOrnaments = 45;                    // 0..43 stencils, 44 the clear one
  static constexpr int kClearOrnament = 44;
  static constexpr int kAbstracts = 7;
  static constexpr int kDecors = 28;
  static constexpr int kStickers = 29;  // 0..27 the decorations as textures, 28 the clear one
  static constexpr int kClearSticker = 28;

  // Every image below belongs to the library for the life of the scene; callers get shared
  // references and never free them. A missing resource leaves its entry empty.
  eng::TexturePtr mt_nailStar;
  std::array<eng::TexturePtr, kNailEntries> mt_nailColorTexture;  // same images as ms_nailColor
  eng::TexturePtr mt_returnDrawTexture;                           // last result of f_NailDraw
  std::array<eng::TexturePtr, kOrnaments> mt_ornamentTexture;
  std::array<eng::TexturePtr, kAbstracts> mt_abstractTexture;
  std::array<eng::SpritePtr, kNailEntries> ms_nailColor;
  std::array<eng::SpritePtr, kNailEntries> ms_nailNail;
  std::array<eng::SpritePtr, kNailEntries> ms_nailGlare;
  std::array<eng::SpritePtr, 4> ms_returnSprite;  // the one result array of f_SpriteColor
  eng::SpritePtr ms_returnSpriteButton;           // kept for the scene's layout; never filled
  std::array<eng::SpritePtr, kDecors> ms_decorSprite;
  std::array<eng::TexturePtr, kStickers> mt_nakleiciTexture;  // n < 28: same image as ms_decorSprite[n]
  static inline eng::Ref<C_SpriteNail> mc_this;

  InitOrder init_order() const override { return InitOrder::SpriteNail; }
  // Registers the instance if none is live, then loads everything (f_AddSprite). When a renderer
  // exists, the textures of every sprite also get their GPU copy now, so nothing is created while
  // the player works.
  void f_Init() override;

  // For finger 0..4 and the shape in force (m_idNail 0..4): slot 0 the colour (lacquer) sprite,
  // slot 1 the nail sprite, slot 2 the glare sprite of entry finger * 5 + shape; slot 3 is never
  // written. Always the same array, overwritten by each call: take what you need before the next
  // call. An id outside 0..4 leaves it as the previous call left it (empty before any call).
  const std::array<eng::SpritePtr, 4>& f_SpriteColor(int32_t idFinger);
  // The colour texture of entry finger * 5 + shape (the very texture the colour sprite shows),
  // also kept in mt_returnDrawTexture. An id outside 0..4 returns the previous result (empty
  // before the first valid call). The texture handed out is for painting: it keeps its CPU pixels
  // from then on (the colour textures are drawn only, their pixels freed, until then).
  const eng::TexturePtr& f_NailDraw(int32_t idFinger);

  // Lookups by number; ids come from the game's own buttons and the clear entries. An id out of
  // range is a programming error: it asserts in debug builds and gives an empty image otherwise.
  const eng::TexturePtr& f_TextureOrnament(int32_t id) const;  // 0..44, 44 clears the stencil layer
  const eng::TexturePtr& f_TextureAbstract(int32_t id) const;  // 0..6
  const eng::SpritePtr& f_DecorSprite(int32_t id) const;       // 0..27
  const eng::TexturePtr& f_ReturnNakleici(int32_t id) const;   // 0..28, 28 clears the sticker layer

 private:
  void f_AddSprite();
  void upload_sprites();
};
