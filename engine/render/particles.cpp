// Particle simulation (explicit Euler on the frame step) and particle quads.
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/world.h"

namespace eng {
namespace {
// Simulates particles on the CPU and turns each live one into a rotated quad. Each update() picks
// a time step and hands it to simulate(), which ages and moves the live particles, drops the
// expired ones and then asks emit() for as many new ones as the rate has come to owe. play()
// resets the emission counters that simulate() advances, and draw() only reads the particle list,
// deriving size and colour from age.
constexpr float kDegToRad = 3.14159265358979f / 180.f;

uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); }
}  // namespace

void ParticleEmitter::awake() {
  if (play_on_awake) play();
}

void ParticleEmitter::play() {
  playing_ = true;
  elapsed_ = 0;
  emit_clock_ = 0;
  emitted_ = 0;
  // The burst is not counted in emitted_, so it does not reduce what the rate emits later.
  if (burst > 0) emit(burst);
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::emit(int n) {
  const Vec3 origin = transform().position();
  Random& rnd = random();
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < max_particles; ++i) {
    Particle p;
    Vec2 at{origin.x, origin.y};
    if (emit_radius > 0) {
      // Uniform over the disc: the square root keeps the centre from crowding.
      const float r = emit_radius * std::sqrt(rnd.range(0.f, 1.f));
      const float a = rnd.range(0.f, 360.f) * kDegToRad;
      at = at + Vec2{std::cos(a) * r, std::sin(a) * r};
    }
    p.position = at;
    const float dir = (direction_degrees + rnd.range(-0.5f, 0.5f) * spread_degrees) * kDegToRad;
    const float speed = rnd.range(std::min(speed_min, speed_max), std::max(speed_min, speed_max));
    p.velocity = {std::cos(dir) * speed, std::sin(dir) * speed};
    const float spread = clamp01(lifetime_spread);
    // The floor keeps life above zero, because draw() divides age by it.
    p.life = std::max(lifetime * (1.f + rnd.range(-spread, spread)), 1e-3f);
    p.spin = rnd.range(std::min(spin_min, spin_max), std::max(spin_min, spin_max));
    p.angle = spin_min != 0 || spin_max != 0 ? rnd.range(0.f, 360.f) : 0.f;
    particles_.push_back(p);
  }
}

void ParticleEmitter::simulate(float dt) {
  if (dt <= 0) return;
  // Age and move what is in flight, then drop the dead (order kept: stable draw order).
  const float keep = std::max(0.f, 1.f - drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so the move uses the new velocity. With drag 2 and dt 0.6
    // the factor would be -0.2; clamped to 0, the particle stops instead of reversing.
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position = p.position + p.velocity * dt;
    p.angle += p.spin * dt;
  }
  // Dropping the dead before emitting frees their room under max_particles for this same step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

  if (!playing_) return;
  double emit_time = dt;
  if (duration > 0) {
    // Only the part of the step inside the duration emits: with duration 1, elapsed 0.95 and dt
    // 0.1, that is 0.05 s. Emission below still runs on the step that clears playing_.
    emit_time = std::min<double>(dt, std::max(0.0, static_cast<double>(duration) - elapsed_));
    elapsed_ += dt;
    if (elapsed_ >= duration) playing_ = false;
  }
  if (rate > 0) {
    // Count from the whole emission time so rounding never loses a particle over many frames.
    emit_clock_ += emit_time;
    // At rate 20 and dt 1/60 the product runs 0.33, 0.67, 1.0, so the third step emits one; the
    // small bias absorbs a sum landing just under a whole number.
    const auto due = static_cast<int64_t>(std::floor(emit_clock_ * rate + 1e-6));
    emit(static_cast<int>(due - emitted_));
    // Advances even when the cap cut emission short, so skipped particles are not made up later.
    emitted_ = due;
  }
}

void ParticleEmitter::update() {
  const Time& t = game_object().world().time();
  simulate(unscaled_time ? t.unscaled_delta : t.delta);
}

void ParticleEmitter::draw(DrawList& out) const {
  if (particles_.empty()) return;
  Texture* tex = sprite && sprite->texture && !sprite->rect.empty() ? sprite->texture.get() : nullptr;
  out.begin(tex, sorting_layer, order, transform().position().z);
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0, aspect = 1;
  if (tex) {
    const RectI& r = sprite->rect;
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    u0 = static_cast<float>(r.x) / tw;
    u1 = static_cast<float>(r.x + r.w) / tw;
    v0 = static_cast<float>(r.y + r.h) / th;  // bottom
    v1 = static_cast<float>(r.y) / th;        // top
    // Size sets the height, so a 32x16 rect gives aspect 2 and a quad twice as wide as high.
    aspect = static_cast<float>(r.w) / static_cast<float>(r.h);
  }
  for (const Particle& p : particles_) {
    const float t = clamp01(p.age / p.life);
    const float h = lerp(size_start, size_end, t);
    const float w = h * aspect;
    const Color c{lerp(color_start.r, color_end.r, t), lerp(color_start.g, color_end.g, t),
                  lerp(color_start.b, color_end.b, t), lerp(color_start.a, color_end.a, t)};
    const uint8_t r = to_byte(c.r), g = to_byte(c.g), b = to_byte(c.b), a = to_byte(c.a);
    const float ca = std::cos(p.angle * kDegToRad), sa = std::sin(p.angle * kDegToRad);
    // Rotates an offset from the particle's centre counter-clockwise, then moves it to the world
    // position.
    auto corner = [&](float x, float y, float u, float v) {
      return DrawVertex{p.position.x + ca * x - sa * y, p.position.y + sa * x + ca * y, u, v, r, g, b, a};
    };
    const float hw = w * 0.5f, hh = h * 0.5f;
    out.quad(corner(-hw, -hh, u0, v0), corner(hw, -hh, u1, v0), corner(hw, hh, u1, v1), corner(-hw, hh, u0, v1));
  }
}

}  // namespace eng
