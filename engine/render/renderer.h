// The renderer: owns the SDL_Renderer of a window, keeps each texture's GPU copy up to date
// (only the dirty rectangle is sent), renders cameras into the frame or their render textures,
// presents, and reads the last frame back for screenshots. It hooks itself into the world's
// render phase. Leans on Window (engine/platform), Camera, the renderables and Texture.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/renderable.h"
#include "engine/render/texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class Window;
class World;
class Camera;
class RenderTexture;

class Renderer {
 public:
  struct Def {
    bool smooth = true;  // linear texture filtering (the software renderer filters only stretched blits)
    bool batch = true;   // merge neighbouring items that share a texture into one draw call
    bool vsync = false;  // wait for the display on present (or the window's Def says so)
    // On GPU backends with smooth filtering, upload transparent texels with their neighbours'
    // colour (edge_bleed.h) so straight-alpha art gets no dark fringe. CPU pixels are untouched.
    // Off by default: on the whole art set it roughly doubles start-up upload time (bench_render);
    // art whose PNGs are bled when built does not need it.
    bool bleed_edges = false;
    // On GPU backends, cut a sprite's quad down to its picture's visible texels and one texel
    // around them: the same picture over fewer pixels. Off only to compare against.
    bool trim = true;
  };

  // Counters of the work done, reset by every render_frame (on-demand camera renders add to them).
  struct Stats {
    int cameras = 0;
    int sprites = 0;      // sprites and particles drawn
    int draw_calls = 0;   // SDL_RenderGeometry calls
    int triangles = 0;
    int uploads = 0;      // textures created or updated on the GPU
    int64_t uploaded_pixels = 0;
    // Pixels covered by the triangles drawn: each triangle's area clipped to its target, summed
    // (clears and the present are not counted). Over the frame's area this is the overdraw.
    int64_t pixels_drawn = 0;
    int64_t pixels_blended = 0;  // the part of pixels_drawn drawn with blending on
    int copies = 0;              // large upright quads the software backend drew as blits
  };

  // A renderer for `window`, hooked into `world`'s render phase (the current world when none is
  // given; no hook when there is no world). Both must outlive the renderer. A real window gets the
  // accelerated renderer when SDL has one; a headless window always gets the software one.
  // Returns none, logged, if SDL gives no renderer. The newest live renderer is current().
  // When the window's events report a lost device (SDL_RENDER_DEVICE_RESET, as a phone's GL
  // context can be lost in the background), every GPU copy is dropped and made again from the CPU
  // pixels on next use; render textures then read as transparent until rendered into again.
  static std::unique_ptr<Renderer> create(Window& window, const Def& def, World* world = nullptr);
  static std::unique_ptr<Renderer> create(Window& window, World* world = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  static Renderer* current();

  // What the render hook does each frame: clears the frame, renders every active camera of the
  // world in increasing depth (cameras with a target into it), draws the screen overlays
  // (overlay.h) over them, then presents.
  void render_frame();
  // Draws every active screen overlay of the world into the frame, in overlay order.
  void render_overlays();
  // While off, the frame hook draws nothing (tools that only need some frames pictured turn it
  // on for those). On by default.
  void set_frame_hook_enabled(bool on) { hook_enabled_ = on; }
  bool frame_hook_enabled() const { return hook_enabled_; }
  // Renders one camera now into its target, or into the frame when it has none.
  void render_camera(Camera& camera);
  // Shows the frame in the window.
  void present();
  // Direct drawing: cameras without a target draw straight into the window instead of into the
  // frame texture that present() then copies there, a whole screen's pass less. The screen then
  // reads back only between drawing and present(); a program that reads the screen after
  // present() (screenshots, tests) keeps it off, as it is by default.
  void set_direct(bool on);
  bool direct() const { return direct_; }
  // The CPU half of render_camera: collects, sorts and builds the batches for `camera` without
  // drawing them. Returns the number of batches; render_camera does this itself.
  int prepare(const Camera& camera);

  // Sends the texture's pixels to the GPU if it has none yet or is dirty (only the dirty
  // rectangle when a GPU copy exists). Drawing does this by itself.
  void upload(Texture& texture);
  // A texture's GPU copy that no draw has asked for in this long (seconds of the world's unscaled
  // clock) is dropped after a frame, and made again when next drawn: from the CPU pixels of a kept
  // texture, from the file of a released one. GPU memory follows what the screens show.
  static constexpr double kIdleSeconds = 20;

  // The last rendered frame (rows top to bottom, width x height of the drawable).
  bool read_screen(Image& out);
  // Writes the last rendered frame as a PNG file.
  bool screenshot(const std::string& png_path);
  // Reads the rectangle `src` (y from the top) of a render texture, or of the frame when none.
  bool read_target(const RenderTexture* target, RectI src, Image& out);
  // The same into `pixels` (rows `pitch` bytes apart); `src` must lie inside the target. A target
  // cleared to an opaque colour (and the frame) reads with every alpha 255.
  bool read_target(const RenderTexture* target, RectI src, uint8_t* pixels, int pitch);

  const Stats& stats() const { return stats_; }
  // Pixels drawn in the last frame over the frame's pixels (0 before the first frame).
  double overdraw() const;
  // SDL's name of the backend: "software", "opengl", "opengles2", ...
  const std::string& backend() const { return backend_; }
  bool software() const { return backend_ == "software"; }
  int frame_width() const { return frame_w_; }
  int frame_height() const { return frame_h_; }
  SDL_Renderer* sdl() const { return renderer_; }
  const Def& def() const { return def_; }

 private:
  struct Gpu;
  Renderer() = default;
  void ensure_frame();
  // Where cameras without a target draw: the frame texture, or the window (nullptr) when direct.
  SDL_Texture* frame_target() const;
  SDL_Texture* target_texture(RenderTexture& rt);
  // Releases every GPU copy and the frame texture; textures upload again when next drawn.
  void drop_gpu_copies();
  // Drops the textures' copies idle for kIdleSeconds (looked at once a second).
  void drop_idle_copies();
  double clock() const;
  void collect(const Camera& camera, World& world);
  void build_batches(const Camera& camera, int width, int height);
  // Turns list_ into batches through the 2D map x' = a x + c y + tx, y' = b x + d y + ty (to
  // target pixels, origin top-left); `sorted` orders items by their sort keys, else as added.
  void build_batches(const float map[6], bool sorted, int width, int height);
  // On the software backend, turns the item just added to the vertex streams into a blit when it
  // is one upright quad; false leaves it as triangles.
  bool add_copy(const DrawItem& item, Gpu& gpu, bool blend, int width, int height);
  // The texture's copy mirrored by `flip` (SDL_RendererFlip bits), made from its CPU pixels on
  // first use; none when they are not at hand.
  SDL_Texture* mirrored(Gpu& gpu, int flip);
  void draw_batches();
  // Adds the triangle of absolute vertices a, b, c to the current batch, cut into smaller ones
  // while its screen area is above max_area (see the software rasteriser note in renderer.cpp).
  void push_triangle(int first_vertex, int a, int b, int c, double max_area, int depth);
  static void release_gpu(void* gpu);

  Def def_;
  Window* window_ = nullptr;
  World* world_ = nullptr;
  int hook_ = 0;
  int listener_ = 0;              // the window event listener that watches for device resets
  bool hook_enabled_ = true;
  SDL_Renderer* renderer_ = nullptr;
  std::string backend_;
  SDL_Texture* frame_ = nullptr;  // every camera without a target draws here; screenshots read it
  int frame_w_ = 0, frame_h_ = 0;
  bool frame_opaque_ = true;      // the frame was last cleared to an opaque colour
  bool direct_ = false;           // set_direct: the window itself stands for the frame
  std::vector<Gpu*> gpus_;        // GPU copies this renderer made, released with it
  double last_sweep_ = 0;         // clock() at the last look for idle copies
  DrawList list_;
  std::vector<uint32_t> order_;
  struct Batch {
    SDL_Texture* texture;
    int first_vertex, vertex_count;  // SDL walks every vertex it is given: only this batch's
    int first_index, index_count;    // indices relative to first_vertex
    bool blend = true;               // off for opaque pictures drawn at full alpha
    bool copy = false;               // a blit of src to dst instead of triangles
    int src[4] = {0, 0, 0, 0};       // texels: x, y, w, h
    int dst[4] = {0, 0, 0, 0};       // target pixels
    uint32_t color = 0xFFFFFFFFu;    // the copy's tint, SDL_Color byte order
  };
  std::vector<Batch> batches_;
  std::vector<float> xy_, uv_;      // SDL_RenderGeometryRaw streams, shared by all batches
  std::vector<uint32_t> rgba_;
  std::vector<int> indices_;
  int batch_sprites_ = 0;
  int64_t batch_pixels_ = 0, batch_blended_ = 0;
  bool bleed_ = false;            // bleed_edges applies to this backend
  std::vector<uint8_t> scratch_;  // bled pixels on their way to the GPU
  Stats stats_;
};

}  // namespace eng
