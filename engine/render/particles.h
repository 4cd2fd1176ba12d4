// ParticleEmitter: sparkles and confetti. Emits at a rate and/or in a burst, moves particles in
// world space under gravity, fades size and colour from start to end over each life, and draws
// them like sprites (sorted with the emitter's z). Randomness comes from eng::random().
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderable.h"
#include "engine/render/sprite.h"

namespace eng {

class ParticleEmitter : public Cloneable<ParticleEmitter, Renderable> {
 public:
  SpritePtr sprite;           // none: plain squares in the particle's colour
  float rate = 20;            // particles per second while playing (0: burst only)
  int burst = 0;              // particles emitted at once by play()
  float duration = 0;         // seconds of emission after play(); 0: until stop()
  float lifetime = 1;         // seconds each particle lives
  float lifetime_spread = 0;  // lifetime varies by up to this fraction either way (0..1)
  float speed_min = 0.5f;     // world units per second, chosen per particle
  float speed_max = 1.f;
  float direction_degrees = 90;  // centre of the launch directions (90: straight up)
  float spread_degrees = 360;    // width of the cone of launch directions
  float emit_radius = 0;      // particles start anywhere in a disc of this radius (world units)
  Vec2 gravity{0, 0};         // world units per second squared (negative y falls)
  float drag = 0;             // fraction of speed lost per second
  float size_start = 0.05f;   // world units (height of a particle) at birth and at death
  float size_end = 0.05f;
  Color color_start = Color::white();
  Color color_end{1, 1, 1, 0};
  float spin_min = 0;         // degrees per second, chosen per particle
  float spin_max = 0;
  int max_particles = 500;    // emission pauses while this many are alive
  bool play_on_awake = true;
  bool unscaled_time = false;  // advance with unscaled time (effects that run while paused)

  struct Particle {
    Vec2 position;  // world units
    Vec2 velocity;
    float age = 0, life = 1;
    float angle = 0, spin = 0;  // degrees, degrees per second
  };

  // Starts emitting (and emits the burst now). Playing again restarts the duration.
  void play();
  // Stops emitting; particles in flight live out their lives.
  void stop();
  // Removes every particle.
  void clear() { particles_.clear(); }
  bool is_playing() const { return playing_; }
  int alive_count() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Emits `n` particles now at the emitter's position (limited by max_particles).
  void emit(int n);
  // Advances the simulation by dt seconds (update() does this with the frame time).
  void simulate(float dt);

  void awake() override;
  void update() override;
  void draw(DrawList& out) const override;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  double elapsed_ = 0;     // seconds since play()
  double emit_clock_ = 0;  // seconds of emission at `rate` since play()
  int64_t emitted_ = 0;    // particles the rate has asked for since play()
};

}  // namespace eng
