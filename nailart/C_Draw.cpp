// The nail painting controller: canvas set-up over the zoomed nail, touch forwarding with the
// drawing loop, and the tool table.
#include "nailart/C_Draw.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "nailart/C_SpriteNail.h"
#include "shell/C_SaundMananger.h"
#include "shell/C_Variable.h"

namespace {
// A missing texture gives an empty byte vector, which the callers pass on to the canvas as it is.
std::vector<uint8_t> png_of(const eng::TexturePtr& t) { return t ? t->encode_png() : std::vector<uint8_t>{}; }
}  // namespace

eng::Color C_Draw::current() const { return game_state()._usedColor; }

void C_Draw::click(int id) {
  if (C_SaundMananger* s = c_saund.get()) s->f_Clik(id);
}

void C_Draw::stop_loop() {
  if (C_SaundMananger* s = c_saund.get()) s->f_StopSaundLoop();
}

// Drops any canvas and leaves drawing off until f_ActivDraw builds a new one. The first instance
// to get here stays registered in mc_this.
void C_Draw::f_Init() {
  if (!mc_this) mc_this = this;
  drawPlagin.reset();
  m_activDraw = false;
  _activOrnament = false;
}

// Maps world to a 0..1 share of the view, then to pixels, then divides by k to reach a screen 1280
// high. Half of w is taken off x only, so x is the left edge. With R 3, T 5, w 200 and the nail at
// (0, 0), a 1080 x 1920 screen has k 1.5 and gives x 540 / 1.5 - 100 = 260 and y 960 / 1.5 = 640;
// a 720 x 1280 screen gives the same point.
eng::Vec2 C_Draw::canvas_position(float px, float py, float w, float R, float T, float sw, float sh) {
  const float W = 2 * R, H = 2 * T;
  const float k = sh / 1280.f;
  const float x = ((px + W / 2) / W) * sw / k - w / 2;
  const float y = ((py + H / 2) / H) * sh / k;
  return {std::trunc(x), std::trunc(y)};
}

void C_Draw::f_ActivDraw(int _id, eng::Transform& _nailTrans) {
  mt_nailTrans = &_nailTrans.game_object();
  if (drawPlagin) {
    drawPlagin.reset();
    m_activDraw = false;
    _activOrnament = false;
  }
  drawPlagin = std::make_unique<DrawPlagin>([] { return game_state()._usedColor; });
  // The recorder goes in before f_Start so that it sees the canvas calls from the first one.
  if (m_recorder) drawPlagin->set_recorder(m_recorder);
  // Palette colour 0 is selected first because f_Start takes the current colour on the next line.
  game_state().f_Color(0);
  drawPlagin->f_Start(current(), kDiameter, kIdDraw);

  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  const float sw = static_cast<float>(eng::Screen::width());
  const float sh = static_cast<float>(eng::Screen::height());
  float R = 0, T = 0;
  if (eng::Camera* cam = eng::Camera::main()) {
    // The world positions of the right and top screen edges serve as half-extents, which holds
    // while the camera looks at the world origin.
    R = cam->screen_to_world({sw, 0, 0}).x;
    T = cam->screen_to_world({0, sh, 0}).y;
  }
  const eng::Vec3 p = _nailTrans.position();
  // The width comes from the first colour sprite, not from the texture being painted. If it is
  // missing, w stays 0 and the canvas is not shifted left by half a width.
  float w = 0;
  if (lib)
    if (const eng::SpritePtr& colour = lib->f_SpriteColor(_id)[0]) w = static_cast<float>(colour->width_px());
  const eng::Vec2 at = canvas_position(p.x, p.y, w, R, T, sw, sh);
  const eng::TexturePtr texture = lib ? lib->f_NailDraw(_id) : eng::TexturePtr{};
  drawPlagin->f_AddBitmap(static_cast<int>(at.x), static_cast<int>(at.y), png_of(texture),
                          texture ? static_cast<int>(texture->handle()) : 0);
  drawPlagin->f_SetStars(png_of(lib ? lib->mt_nailStar : eng::TexturePtr{}));
  // Glitter is reset before f_Diametr, which sends this flag to the canvas along with the colour.
  _satrsUsed = false;
  _activOrnament = false;
  f_Diametr(kDiameter);
  m_idSaund = kSoundDraw;
  m_activDraw = true;
}

void C_Draw::f_DoneDraw() {
  drawPlagin.reset();
  m_activDraw = false;
  _activOrnament = false;
}

// Forwards the primary touch each frame. Below the sound line only the loop stops: a finger at
// world y -0.5 still draws, in silence. With an ornament active a drag leaves the loop alone, and
// a cancelled touch ends the stroke like a normal lift.
void C_Draw::update() {
  if (!m_activDraw || !drawPlagin || eng::Input::touch_count() == 0) return;
  const eng::Touch t = eng::Input::touch();
  const eng::Vec2 p = t.position;
  switch (t.phase) {
    case eng::TouchPhase::Began:
      drawPlagin->f_TouchDown(p.x, p.y);
      break;
    case eng::TouchPhase::Moved:
    case eng::TouchPhase::Stationary:
      if (!_activOrnament) {
        const eng::Camera* cam = eng::Camera::main();
        const float y = cam ? cam->screen_to_world({p.x, p.y, 0}).y : 0;
        if (y > kSoundLine) {
          if (C_SaundMananger* s = c_saund.get()) s->f_SaundLoop(m_idSaund);
        } else {
          stop_loop();
        }
      }
      drawPlagin->f_TouchDragg(p.x, p.y);
      break;
    case eng::TouchPhase::Ended:
    case eng::TouchPhase::Cancelled:
      stop_loop();
      drawPlagin->f_TouchUp(p.x, p.y);
      break;
  }
}

void C_Draw::f_SetPaint() {
  stop_loop();
  m_idSaund = kSoundDraw;
  m_abstraction = false;
  // The glitter flag last chosen is sent again, so returning to paint keeps it.
  if (drawPlagin) drawPlagin->f_SetColor(current(), _satrsUsed);
}

void C_Draw::f_SetEraser() {
  stop_loop();
  click(kClickItem);
  m_idSaund = kSoundSponge;
  if (!drawPlagin) return;
  drawPlagin->f_SetEraser();
  drawPlagin->f_SetStrokeWidth(kEraserWidth);
  drawPlagin->f_SetMask(false);
}

// Turning the mask off only stops the loop and lifts the mask; the sound id and stroke width stay
// as they were. Turning it on also selects the spray's sound and width.
void C_Draw::f_Mask(bool _activ) {
  stop_loop();
  if (drawPlagin) drawPlagin->f_SetMask(_activ);
  if (!_activ) return;
  m_idSaund = kSoundSpray;
  if (drawPlagin) drawPlagin->f_SetStrokeWidth(kSprayWidth);
}

void C_Draw::f_SetObstract(int _idObstract) {
  click(kClickItem);
  stop_loop();
  m_idAbstraction = _idObstract;
  m_idSaund = kSoundDraw;
  m_abstraction = true;
  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  if (drawPlagin && lib) drawPlagin->f_SetObstraction(png_of(lib->f_TextureAbstract(_idObstract)), kDiameter);
}

void C_Draw::f_SetOrnament(int _idOrnament) {
  click(kClickItem);
  // While this is set, f_ChangeColor tints the ornament and not the brush. Within this class only
  // f_Init, f_ActivDraw and f_DoneDraw clear it.
  _activOrnament = true;
  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  if (drawPlagin && lib) drawPlagin->f_SetOrnament(png_of(lib->f_TextureOrnament(_idOrnament)), true);
}

void C_Draw::f_SetOrnamentNext(int _idOrnament) {
  click(kClickItem);
  _activOrnament = true;
  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  if (drawPlagin && lib) drawPlagin->f_SetOrnamentNext(png_of(lib->f_TextureOrnament(_idOrnament)), false);
}

// With an ornament active `_stars` is ignored and _satrsUsed keeps its value, so the brush's
// glitter choice is not disturbed.
void C_Draw::f_ChangeColor(bool _stars) {
  click(kClickItem);
  if (_activOrnament) {
    if (drawPlagin) drawPlagin->f_SetOrnamentColor(current());
    return;
  }
  _satrsUsed = _stars;
  if (drawPlagin) drawPlagin->f_SetColor(current(), _stars);
}

void C_Draw::f_GetColor() {
  if (!drawPlagin) return;
  drawPlagin->f_FillColor(0);
  drawPlagin->f_SetColor(current(), _satrsUsed);
}

// Without a canvas the width is not remembered, and f_ActivDraw starts each new canvas at
// kDiameter.
void C_Draw::f_Diametr(int diametr) {
  if (!drawPlagin) return;
  drawPlagin->f_SetStrokeWidth(static_cast<float>(diametr));
  drawPlagin->f_SetColor(current(), _satrsUsed);
}

// Converts the drop point to the 1280-high reference and centres the picture on x only. On a
// screen 1920 high k is 1.5, so a drop at (540, 960) with a sprite 100 pixels wide gives x 360 -
// 50 = 310 and y 640.
void C_Draw::f_SetNakleici(int _idNakleici, eng::Vec2 _pos) {
  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  if (!drawPlagin || !lib) return;
  const float k = static_cast<float>(eng::Screen::height()) / 1280.f;
  const eng::SpritePtr& sprite = lib->f_DecorSprite(_idNakleici);
  const float w = sprite ? static_cast<float>(sprite->width_px()) : 0;
  const int x = static_cast<int>(_pos.x / k - 0.5f * w);
  const int y = static_cast<int>(_pos.y / k);
  drawPlagin->f_SetNakleici(png_of(lib->f_ReturnNakleici(_idNakleici)), x, y);
}

// Clearing is done by sending the library's kClearSticker picture, so it needs the library as well
// as a canvas.
void C_Draw::f_ClearNakleici() {
  C_SpriteNail* lib = C_SpriteNail::mc_this.get();
  if (drawPlagin && lib) drawPlagin->f_SetNakleiciClear(png_of(lib->f_ReturnNakleici(C_SpriteNail::kClearSticker)));
}
