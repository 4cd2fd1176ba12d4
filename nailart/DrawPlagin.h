// DrawPlagin: the painting controller's bridge to the nail canvas. One bridge owns one canvas
// (TextureCanvasQ); each operation is one or two canvas calls with a fixed argument list, and
// nothing is converted, checked or caught on the way. A recorder can watch every canvas call.
// Leans on TextureCanvasQ, eng::Color and eng::Screen (for the scale sent at start).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "nailart/TextureCanvasQ.h"

class DrawPlagin {
 public:
  // One argument of a canvas call as the recorder sees it; byte arrays are copied for it.
  using Arg = std::variant<float, int, bool, std::vector<uint8_t>>;
  // Called before each canvas call with the canvas method's name and its arguments in order.
  // The span lives only for the duration of the callback.
  using Recorder = std::function<void(std::string_view method, std::span<const Arg> args)>;
  // Where the ornament operations read the current paint colour when `_activColor` is true; the
  // game points it at the shared current colour. Without one they send white (logged once).
  using ColorSource = std::function<eng::Color()>;

  // Makes the canvas of one nail. Dropping the bridge drops the canvas and calls nothing: the
  // painting stays in the nail's texture.
  explicit DrawPlagin(ColorSource currentColor = {});
  ~DrawPlagin();
  DrawPlagin(const DrawPlagin&) = delete;
  DrawPlagin& operator=(const DrawPlagin&) = delete;

  // "initPaint"(r, g, b, a, diameter, idDraw, scale) with scale = screen height in pixels / 1280.
  void f_Start(eng::Color color, int diameter, int idDraw);
  // Touch positions in screen pixels, origin at the bottom-left.
  void f_TouchDown(float x, float y);
  void f_TouchDragg(float x, float y);
  void f_TouchUp(float x, float y);
  void f_SetColor(eng::Color color, bool _stars);
  void f_SetEraser();
  void f_SetStrokeWidth(float width);
  // The one call that answers: "isFilledOn"(index, value).
  bool f_FilledOn(int index, float value);
  void f_FillColor(int index);
  // "initPaint"(r, g, b, a, width, mode), the form without a scale.
  void f_InitPaint(eng::Color color, int width, int mode);
  // Canvas position in reference pixels (left edge, vertical centre), the nail's colour layer as a
  // PNG file, and the handle of the texture the canvas writes into.
  void f_AddBitmap(int x, int y, std::span<const uint8_t> bitmapArray, int textureHandle);
  void f_RestartPaint(std::span<const uint8_t> bitmapArray, int textureHandle);
  void f_SetObstraction(std::span<const uint8_t> bitmapArray, float _width);
  // "setOrnament"(png), then "setOrnamentColor"(current colour) when `_activColor` is true or
  // "setOrnamentColor"() when it is false.
  void f_SetOrnament(std::span<const uint8_t> bitmapArray, bool _activColor);
  void f_SetOrnamentNext(std::span<const uint8_t> bitmapArray, bool _activColor);
  // Sticker position in reference pixels (left edge, vertical centre).
  void f_SetNakleici(std::span<const uint8_t> bitmapArray, int _x, int _y);
  void f_SetNakleiciClear(std::span<const uint8_t> bitmapArray);
  void f_SetOrnamentColor(eng::Color _color);
  void f_SetOrnamentColor();
  void f_SetImage(std::span<const uint8_t> bitmapArray, int x, int y);
  void f_SetStars(std::span<const uint8_t> bitmapArray);
  // "setSpray"(80, _activ).
  void f_SetMask(bool _activ);

  void set_recorder(Recorder recorder) { m_recorder = std::move(recorder); }
  // The canvas this bridge drives; it lives as long as the bridge.
  TextureCanvasQ& canvas() { return *_canvas; }

 private:
  template <class... A>
  void record(std::string_view method, const A&... args);
  void ornament_color(bool activColor);

  std::unique_ptr<TextureCanvasQ> _canvas;
  ColorSource m_currentColor;
  Recorder m_recorder;
};
