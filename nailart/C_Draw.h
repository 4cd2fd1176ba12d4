// The nail painting controller: one per scene. When a finger is brought up close it makes a fresh
// canvas (a DrawPlagin bridge) over that nail's colour texture, placed where the nail is on the
// screen, and from then on forwards the primary touch to it while drawing is on, with the tool's
// looping sound. Every tool, colour, pattern, ornament and sticker choice of the close-up becomes
// the canvas calls below. Leans on the nail library (C_SpriteNail), the shared state's current
// colour and palette (C_Variable), the sound manager, the main camera and eng::Input.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "nailart/DrawPlagin.h"
#include "shell/ports.h"

class C_SaundMananger;

class C_Draw : public eng::Component, public PaintPort {
 public:
  // Canvas constants of the close-up.
  static constexpr int kDiameter = 60;      // brush width at set-up, and the pattern width
  static constexpr int kIdDraw = 5;
  static constexpr float kEraserWidth = 80;
  static constexpr float kSprayWidth = 10;
  static constexpr float kSoundLine = -0.3f;  // world y: the loop plays only above it
  // Looping effects of the sound manager.
  static constexpr int kSoundDraw = 2, kSoundSpray = 3, kSoundSponge = 4;
  static constexpr int kClickItem = 6;

  std::vector<eng::Ref<eng::GameObject>> mt_transformNail;  // the close-up nails (scene; not read)
  eng::Ref<eng::GameObject> mt_nailTrans;                   // the nail being painted
  std::unique_ptr<DrawPlagin> drawPlagin;                   // the canvas of the current nail
  bool m_abstraction = false;
  bool m_activDraw = false;
  bool _satrsUsed = false;
  bool _activOrnament = false;
  int32_t m_idAbstraction = 0;
  int32_t m_idSaund = kSoundDraw;
  eng::Ref<C_SaundMananger> c_saund;  // the sound manager (scene)

  static inline eng::Ref<C_Draw> mc_this;

  // The present canvas and every new one get this recorder (tests and tools watch the canvas
  // calls through it).
  void set_recorder(DrawPlagin::Recorder recorder) {
    m_recorder = std::move(recorder);
    if (drawPlagin) drawPlagin->set_recorder(m_recorder);
  }

  void f_Init() override;
  void f_ActivDraw(int _id, eng::Transform& _nailTrans) override;
  void f_DoneDraw() override;
  void f_SetActivDraw(bool on) override { m_activDraw = on; }
  void update() override;

  // The tool table: each one assumes a nail has been activated (the workflow offers the tools
  // only in the close-up); without a canvas they do nothing.
  void f_SetPaint();
  void f_SetEraser();
  void f_Mask(bool _activ);
  void f_SetObstract(int _idObstract);
  void f_SetOrnament(int _idOrnament);
  void f_SetOrnamentNext(int _idOrnament);
  // The caller sets the current colour first.
  void f_ChangeColor(bool _stars);
  void f_GetColor();
  void f_Diametr(int diametr);
  // A sticker dropped on the nail: `_pos` is its position in screen pixels.
  void f_SetNakleici(int _idNakleici, eng::Vec2 _pos);
  void f_ClearNakleici();

  // Where the canvas of a nail at world (px, py) with a colour sprite `w` pixels wide goes on a
  // screen of `sw` x `sh` pixels whose view spans (±R, ±T) world units, in reference pixels. All
  // single-precision, truncated toward zero.
  static eng::Vec2 canvas_position(float px, float py, float w, float R, float T, float sw, float sh);

 private:
  void click(int id);
  void stop_loop();
  eng::Color current() const;

  DrawPlagin::Recorder m_recorder;
};
