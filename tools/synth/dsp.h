// Small signal-processing pieces of the synth: a seeded noise source, band-limited oscillator
// steps, a biquad filter, a feedback echo and a small stereo reverb (parallel damped combs into
// allpasses). Every piece is linear and deterministic, so loops can be folded after rendering.
#pragma once
#include <cstdint>
#include <vector>

namespace synth {

inline constexpr double kPi = 3.14159265358979323846;

// xorshift32 white noise in -1..1; the same seed always gives the same sequence.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x6d2b79f5u) {}
  uint32_t next_bits() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double next() { return next_bits() * (2.0 / 4294967295.0) - 1.0; }
  double next01() { return next_bits() * (1.0 / 4294967295.0); }

 private:
  uint32_t state_;
};

// sin(2 pi phase) for a phase 0..1 from a table with linear interpolation (error below 1e-6,
// far under 16-bit resolution); the synth's inner loops call it for every sample.
double sine01(double phase);

// Correction that removes most aliasing from the jump of a saw or square wave.
// `t` is the phase 0..1, `dt` the phase step per sample.
double poly_blep(double t, double dt);

// RBJ cookbook biquad, transposed direct form II.
class Biquad {
 public:
  enum class Kind { Lowpass, Highpass, Bandpass };
  void set(Kind kind, double hz, double q, double sample_rate);
  double process(double x) {
    double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

// A delay with feedback: y = x + mix * (echoes of x), each echo `feedback` times the last.
void apply_echo(std::vector<float>& channel, double seconds, double feedback, double mix, double sample_rate);

// Adds a reverb of the mono sum of the channels to every channel (wet level `mix`).
// room 0..0.95 sets the decay, damp 0..1 how quickly the high end dies away.
void apply_reverb(std::vector<std::vector<float>>& channels, double mix, double room, double damp,
                  double sample_rate);

// Seconds after the input stops until the reverb has fallen by 80 dB (a safe tail to render).
double reverb_tail(double room, double sample_rate);

}  // namespace synth
