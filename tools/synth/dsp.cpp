// Sine table, band-limiting step, biquad, echo and reverb of the synth (see dsp.h).
// Plain loops over float buffers; the standard library only.
#include "tools/synth/dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth {

namespace {
constexpr int kSineSize = 4096;
struct SineTable {
  // One entry beyond the last index, so `i + 1` stays inside the table when sine01 interpolates
  // across its final interval.
  double v[kSineSize + 1];
  SineTable() {
    for (int i = 0; i <= kSineSize; ++i) v[i] = std::sin(2 * kPi * i / kSineSize);
  }
};
const SineTable kSine;
}  // namespace

double sine01(double phase) {
  // Folds any phase into one turn, negative ones too: -0.25 becomes 0.75, which lands on entry
  // 3072 with the value -1.
  phase -= std::floor(phase);
  double x = phase * kSineSize;
  // A phase a hair below 1 can round up to exactly 1 in the subtraction above.
  int i = std::min(static_cast<int>(x), kSineSize - 1);
  double frac = x - i;
  return kSine.v[i] + (kSine.v[i + 1] - kSine.v[i]) * frac;
}

// Nonzero only within one step of the wrap: it climbs from 0 to 1 just before it and from -1 back
// to 0 just after. With dt 0.01, t 0.995 gives 0.25 and t 0.005 gives -0.25.
double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Replaces the coefficients but leaves z1_ and z2_ alone, so a running filter can be retuned
// between samples. q is a divisor and must not be 0.
void Biquad::set(Kind kind, double hz, double q, double sample_rate) {
  hz = std::clamp(hz, 10.0, sample_rate * 0.49);
  double w = 2 * kPi * hz / sample_rate;
  double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  double a0 = 1 + alpha;
  double b0 = 0, b1 = 0, b2 = 0;
  switch (kind) {
    case Kind::Lowpass:
      b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
      break;
    case Kind::Highpass:
      b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
      break;
    case Kind::Bandpass:  // 0 dB at the centre
      b0 = alpha, b1 = 0, b2 = -alpha;
      break;
  }
  b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0;
  a1_ = -2 * cw / a0, a2_ = (1 - alpha) / a0;
}

void apply_echo(std::vector<float>& channel, double seconds, double feedback, double mix, double sample_rate) {
  // At least one sample, because the index below is taken modulo this length.
  size_t delay = std::max<size_t>(1, static_cast<size_t>(std::lround(seconds * sample_rate)));
  std::vector<double> line(delay, 0.0);
  size_t at = 0;
  for (float& s : channel) {
    double echoed = line[at];
    // Stores input plus decayed echo, not the mixed output, so mix leaves the decay alone: an
    // impulse of 1 with feedback 0.5 and mix 0.2 returns as 0.2, 0.1, 0.05.
    line[at] = s + echoed * feedback;
    at = (at + 1) % delay;
    s = static_cast<float>(s + mix * echoed);
  }
}

namespace {

// Comb lengths in samples at 44.1 kHz, mutually prime so their echoes do not pile up;
// the right channel's are a little longer, which spreads the reverb across the stereo field.
constexpr std::array<int, 4> kCombs = {1433, 1601, 1789, 1907};
constexpr std::array<int, 2> kAllpasses = {389, 137};
constexpr int kStereoSpread = 37;

class Comb {
 public:
  explicit Comb(size_t n) : buf_(n, 0.0) {}
  // low_ is a one-pole lowpass inside the feedback path, so each trip round the buffer loses more
  // treble. With damp 0 it passes y unchanged.
  double process(double x, double feedback, double damp) {
    double y = buf_[at_];
    low_ = y * (1 - damp) + low_ * damp;
    buf_[at_] = x + low_ * feedback;
    at_ = (at_ + 1) % buf_.size();
    return y;
  }

 private:
  std::vector<double> buf_;
  size_t at_ = 0;
  double low_ = 0;
};

class Allpass {
 public:
  explicit Allpass(size_t n) : buf_(n, 0.0) {}
  double process(double x) {
    double delayed = buf_[at_];
    double y = delayed - 0.5 * x;
    buf_[at_] = x + 0.5 * delayed;
    at_ = (at_ + 1) % buf_.size();
    return y;
  }

 private:
  std::vector<double> buf_;
  size_t at_ = 0;
};

size_t scaled(int samples, int spread, double sample_rate) {
  return static_cast<size_t>(std::lround((samples + spread) * sample_rate / 44100.0));
}

}  // namespace

void apply_reverb(std::vector<std::vector<float>>& channels, double mix, double room, double damp,
                  double sample_rate) {
  if (channels.empty() || mix <= 0) return;
  const size_t n = channels[0].size();
  // Summed before any channel is written; otherwise later channels would also pick up the reverb
  // of earlier ones. The channels must have equal lengths.
  std::vector<float> mono(n, 0.0f);
  for (const auto& ch : channels) {
    for (size_t i = 0; i < n; ++i) mono[i] += ch[i] / static_cast<float>(channels.size());
  }
  for (size_t c = 0; c < channels.size(); ++c) {
    int spread = static_cast<int>(c) * kStereoSpread;
    std::vector<Comb> combs;
    for (int len : kCombs) combs.emplace_back(scaled(len, spread, sample_rate));
    std::vector<Allpass> allpasses;
    for (int len : kAllpasses) allpasses.emplace_back(scaled(len, spread / 3, sample_rate));
    for (size_t i = 0; i < n; ++i) {
      double in = mono[i] * 0.25;
      double wet = 0;
      for (Comb& comb : combs) wet += comb.process(in, room, damp);
      for (Allpass& ap : allpasses) wet = ap.process(wet);
      channels[c][i] = static_cast<float>(channels[c][i] + mix * wet);
    }
  }
}

double reverb_tail(double room, double sample_rate) {
  if (room <= 0) return 0.1;
  double loops = std::log(1e-4) / std::log(std::min(room, 0.95));
  double longest = (kCombs.back() + kStereoSpread) * sample_rate / 44100.0;
  return (loops * longest + kAllpasses[0] * 4) / sample_rate;
}

}  // namespace synth
