// The bridge's operations, each forwarding to the canvas method of the same operation.
// The recorder, when set, hears every call first, with the arguments exactly as passed on.
#include "nailart/DrawPlagin.h"

#include "engine/core/log.h"
#include "engine/platform/screen.h"

namespace {

// The overloads pick the variant alternative from the argument's static type, so a recorder sees a
// float, an int or a bool just as the canvas method is given it.
DrawPlagin::Arg as_arg(float v) { return v; }
DrawPlagin::Arg as_arg(int v) { return v; }
DrawPlagin::Arg as_arg(bool v) { return v; }
// The copy owns its bytes, so a recorder that copies the Arg can keep it after the caller's buffer
// is gone.
DrawPlagin::Arg as_arg(std::span<const uint8_t> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

}  // namespace

// The canvas is made here and not replaced afterwards, so the operations below use _canvas without
// a null test.
DrawPlagin::DrawPlagin(ColorSource currentColor)
    : _canvas(std::make_unique<TextureCanvasQ>()), m_currentColor(std::move(currentColor)) {}

DrawPlagin::~DrawPlagin() = default;

template <class... A>
void DrawPlagin::record(std::string_view method, const A&... args) {
  // Leaves before the list is built, so without a recorder no picture bytes are copied.
  if (!m_recorder) return;
  const Arg list[] = {as_arg(args)..., Arg{}};  // one spare so an empty pack still makes an array
  // The length is the pack's own count, which hides the spare: setEraser reports 0 arguments and
  // touchDown 2.
  m_recorder(method, std::span<const Arg>(list, sizeof...(A)));
}

void DrawPlagin::f_Start(eng::Color color, int diameter, int idDraw) {
  // The cast comes before the division: a screen 1920 pixels high gives 1.5, where integer
  // division would give 1.
  const float scale = static_cast<float>(eng::Screen::height()) / 1280.f;
  // f_InitPaint records the same name; a recorder tells the two apart by the count, 7 arguments
  // here and 6 there.
  record("initPaint", color.r, color.g, color.b, color.a, diameter, idDraw, scale);
  _canvas->initPaint(color.r, color.g, color.b, color.a, diameter, idDraw, scale);
}

void DrawPlagin::f_TouchDown(float x, float y) {
  record("touchDown", x, y);
  _canvas->touchDown(x, y);
}

void DrawPlagin::f_TouchDragg(float x, float y) {
  record("touchDragg", x, y);
  _canvas->touchDragg(x, y);
}

void DrawPlagin::f_TouchUp(float x, float y) {
  record("touchUp", x, y);
  _canvas->touchUp(x, y);
}

// Also puts the canvas back on its brush, so it ends an eraser or pattern set earlier.
void DrawPlagin::f_SetColor(eng::Color color, bool _stars) {
  record("setColor", color.r, color.g, color.b, color.a, _stars);
  _canvas->setColor(color.r, color.g, color.b, color.a, _stars);
}

// The eraser stays in hand until f_SetColor, f_SetObstraction, f_Start or f_InitPaint picks
// another tool.
void DrawPlagin::f_SetEraser() {
  record("setEraser");
  _canvas->setEraser();
}

void DrawPlagin::f_SetStrokeWidth(float width) {
  record("setStrokeWidth", width);
  _canvas->setStrokeWidth(width);
}

bool DrawPlagin::f_FilledOn(int index, float value) {
  // Recorded before the canvas answers, so the recorder sees the question but not the result.
  record("isFilledOn", index, value);
  return _canvas->isFilledOn(index, value);
}

void DrawPlagin::f_FillColor(int index) {
  record("fillColor", index);
  _canvas->fillColor(index);
}

void DrawPlagin::f_InitPaint(eng::Color color, int width, int mode) {
  record("initPaint", color.r, color.g, color.b, color.a, width, mode);
  // The canvas keeps the scale it already has.
  _canvas->initPaint(color.r, color.g, color.b, color.a, width, mode);
}

void DrawPlagin::f_AddBitmap(int x, int y, std::span<const uint8_t> bitmapArray, int textureHandle) {
  record("addBitmap", x, y, bitmapArray, textureHandle);
  _canvas->addBitmap(x, y, bitmapArray, textureHandle);
}

void DrawPlagin::f_RestartPaint(std::span<const uint8_t> bitmapArray, int textureHandle) {
  // No position is passed: the canvas stays where the last f_AddBitmap put it.
  record("restartPaint", bitmapArray, textureHandle);
  _canvas->restartPaint(bitmapArray, textureHandle);
}

void DrawPlagin::f_SetObstraction(std::span<const uint8_t> bitmapArray, float _width) {
  record("setObstraction", bitmapArray, _width);
  _canvas->setObstraction(bitmapArray, _width);
}

void DrawPlagin::f_SetOrnament(std::span<const uint8_t> bitmapArray, bool _activColor) {
  record("setOrnament", bitmapArray);
  _canvas->setOrnament(bitmapArray);
  // Has to come after the ornament call, because the canvas applies a colour to the ornament it
  // was last given. The recorder hears two calls for this one operation.
  ornament_color(_activColor);
}

void DrawPlagin::f_SetOrnamentNext(std::span<const uint8_t> bitmapArray, bool _activColor) {
  record("setOrnamentNext", bitmapArray);
  _canvas->setOrnamentNext(bitmapArray);
  ornament_color(_activColor);
}

void DrawPlagin::ornament_color(bool activColor) {
  if (activColor) {
    if (!m_currentColor)
      eng::log_once("canvas: no colour source",
                    "canvas: DrawPlagin made without a current-colour source tints ornaments white; pass one");
    // The colour is read once, at this moment; a later change of the current colour does not reach
    // an ornament already laid.
    f_SetOrnamentColor(m_currentColor ? m_currentColor() : eng::Color::white());
  } else {
    f_SetOrnamentColor();
  }
}

void DrawPlagin::f_SetNakleici(std::span<const uint8_t> bitmapArray, int _x, int _y) {
  record("setNakleici", bitmapArray, _x, _y);
  _canvas->setNakleici(bitmapArray, _x, _y);
}

void DrawPlagin::f_SetNakleiciClear(std::span<const uint8_t> bitmapArray) {
  // The canvas does not read these bytes; it simply clears its sticker layer.
  record("setNakleiciClear", bitmapArray);
  _canvas->setNakleiciClear(bitmapArray);
}

void DrawPlagin::f_SetOrnamentColor(eng::Color _color) {
  record("setOrnamentColor", _color.r, _color.g, _color.b, _color.a);
  _canvas->setOrnamentColor(_color.r, _color.g, _color.b, _color.a);
}

void DrawPlagin::f_SetOrnamentColor() {
  record("setOrnamentColor");
  _canvas->setOrnamentColor();
}

void DrawPlagin::f_SetImage(std::span<const uint8_t> bitmapArray, int x, int y) {
  record("setImage", bitmapArray, x, y);
  _canvas->setImage(bitmapArray, x, y);
}

void DrawPlagin::f_SetStars(std::span<const uint8_t> bitmapArray) {
  record("setStars", bitmapArray);
  _canvas->setStars(bitmapArray);
}

void DrawPlagin::f_SetMask(bool _activ) {
  // Written as a float so that the recorder gets a float too. The call changes the spray size and
  // switch but leaves the chosen tool alone.
  record("setSpray", 80.f, _activ);
  _canvas->setSpray(80.f, _activ);
}
