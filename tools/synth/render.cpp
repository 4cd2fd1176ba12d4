// Renders recipes (see render.h). Sections: layer voices, the mix and its effects, loop folding
// and levels. Everything is rendered on a time line that may start before 0 and run past the
// end, so loops can take in the sound on both sides of their seam.
#include "tools/synth/render.h"

#include <algorithm>
#include <cmath>

#include "tools/synth/dsp.h"

namespace synth {
namespace {

// Turns a recipe into normalised sample buffers. Each note is built layer by layer: an oscillator
// feeds an optional filter and is shaped by an envelope, then the layers are shifted by their
// delays and summed. The notes are placed on one long time line per channel, the effects run over
// that whole line, and only then is it cut or folded to the recipe's length and scaled. The order
// matters: folding after the effects lets echo and reverb tails wrap into a loop's beginning. The
// length estimates size the buffers, so a change to the envelope or effects must be matched there.
constexpr double kRate = kSampleRate;
constexpr double kSilenceTimeConstants = 9.21;  // e^-9.21 = -80 dB

// ---- Layer voices -------------------------------------------------------------------------

double attack_of(const Layer& layer) { return std::max(layer.attack, 0.0005); }

// Seconds from the layer's own start until its envelope has fallen below -80 dB.
double layer_length(const Note& note, const Layer& layer) {
  // The release starts at the gate, but a layer decaying to zero may fall silent earlier. With
  // gate 1, release 0.02, attack 0.002, decay 0.1 and sustain 0, the release gives 1.184 s and the
  // decay 0.923 s, so the shorter is used.
  double end = note.gate + kSilenceTimeConstants * layer.release;
  if (layer.sustain == 0 && layer.decay > 0) {
    end = std::min(end, attack_of(layer) + kSilenceTimeConstants * layer.decay);
  }
  return end;
}

double note_length(const Recipe& recipe, const Note& note) {
  double longest = 0;
  for (const Layer& layer : recipe.voices[note.voice].layers) {
    longest = std::max(longest, layer.delay + layer_length(note, layer));
  }
  return longest;
}

// The level of the envelope before the release: attack ramp times the decay toward sustain.
double held_level(const Layer& layer, double t) {
  // The floor in attack_of keeps this divisor above zero even when the recipe asks for no attack.
  double a = attack_of(layer);
  double ramp = std::min(t / a, 1.0);
  double body = 1;
  if (layer.decay > 0 && t > a) body = layer.sustain + (1 - layer.sustain) * std::exp(-(t - a) / layer.decay);
  return ramp * body;
}

// The envelope sample by sample: the exponentials advance by one multiplication per sample.
class Envelope {
 public:
  // The release level comes from the closed form at the gate, so a note let go during its attack
  // releases from where the ramp stood: gate 0.001 with attack 0.002 starts at 0.5. The layer is
  // held by reference and must outlive the envelope.
  Envelope(const Layer& layer, double gate)
      : layer_(layer),
        attack_frames_(attack_of(layer) * kRate),
        gate_frames_(gate * kRate),
        decay_step_(layer.decay > 0 ? std::exp(-1 / (layer.decay * kRate)) : 1),
        release_step_(std::exp(-1 / (layer.release * kRate))),
        release_(held_level(layer, gate)) {}

  double next() {
    double i = static_cast<double>(frame_++);
    if (i >= gate_frames_) {
      double v = release_;
      release_ *= release_step_;
      return v;
    }
    double ramp = 1;
    if (i < attack_frames_) {
      ramp = i / attack_frames_;
    } else if (layer_.decay > 0) {
      // The value is taken before the decay advances, so the first sample after the attack is
      // still at full level. With decay 0 this branch is skipped and the level stays 1.
      body_ = layer_.sustain + (1 - layer_.sustain) * decay_;
      decay_ *= decay_step_;
    }
    return ramp * body_;
  }

 private:
  const Layer& layer_;
  double attack_frames_, gate_frames_, decay_step_, release_step_, release_;
  double decay_ = 1, body_ = 1;
  size_t frame_ = 0;
};

Biquad::Kind biquad_kind(FilterKind kind) {
  switch (kind) {
    case FilterKind::Highpass: return Biquad::Kind::Highpass;
    case FilterKind::Bandpass: return Biquad::Kind::Bandpass;
    // None also lands here, so callers test for it before asking for a kind.
    default: return Biquad::Kind::Lowpass;
  }
}

// Adds one layer of one note into `out`, starting at out[0].
void render_layer(const Note& note, const Layer& layer, double gain, uint32_t seed, std::vector<float>& out) {
  const size_t frames = static_cast<size_t>(std::ceil(layer_length(note, layer) * kRate));
  if (out.size() < frames) out.resize(frames, 0.0f);

  const double detune = std::pow(2.0, layer.detune / 1200.0);
  // A fixed frequency ignores the note's pitch and the ratio but is still detuned.
  const double base = (layer.hz > 0 ? layer.hz : note.freq * layer.ratio) * detune;
  const double log_glide = std::log(layer.glide);
  const bool sweeping = layer.filter != FilterKind::None && layer.cutoff_to > 0;
  const double log_sweep = sweeping ? std::log(layer.cutoff_to / layer.cutoff) : 0;

  Noise noise(seed);
  // Grain draws from its own generator, so turning it on does not shift the noise samples of a
  // noise layer.
  Noise grain_noise(seed * 747796405u + 2891336453u);
  Biquad filter;
  if (layer.filter != FilterKind::None) filter.set(biquad_kind(layer.filter), layer.cutoff, layer.q, kRate);
  Envelope envelope(layer, note.gate);
  double glide = 1;  // the part of the glide still to go, e^(-t / glide_time)
  const double glide_step = std::exp(-1 / (layer.glide_time * kRate));
  double phase = 0, mod_phase = 0;
  double grain_from = grain_noise.next01(), grain_to = grain_noise.next01(), grain_at = 0;
  const double grain_step = layer.grain > 0 ? layer.grain / kRate : 0;

  for (size_t i = 0; i < frames; ++i) {
    const double t = i / kRate;
    double f = base;
    if (layer.glide != 1 && glide > 1e-7) {
      // The glide factor is raised to a power that falls from 1 to 0, so pitch moves evenly in
      // octaves. Glide 2 starts an octave high and is at 2^0.368, about 1.29 times the pitch,
      // after one glide_time. Below 1e-7 the rest is inaudible and the work is skipped.
      f *= std::exp(log_glide * glide);
      glide *= glide_step;
    }
    if (layer.vibrato_depth > 0) {
      f *= std::exp2(layer.vibrato_depth / 1200.0 * sine01(layer.vibrato_rate * t));
    }
    // Phases count in cycles, so 0.5 per sample is half the sample rate, the highest frequency the
    // output can hold.
    const double dt = std::min(f / kRate, 0.5);

    double s = 0;
    switch (layer.wave) {
      case Wave::Sine: s = sine01(phase); break;
      case Wave::Triangle: s = 1 - 4 * std::abs(phase - 0.5); break;
      case Wave::Saw: s = 2 * phase - 1 - poly_blep(phase, dt); break;
      case Wave::Square:
        // The square jumps up at phase 0 and down at 0.5. Each jump gets its own correction, the
        // second with opposite sign and shifted half a cycle.
        s = (phase < 0.5 ? 1.0 : -1.0) + poly_blep(phase, dt) - poly_blep(std::fmod(phase + 0.5, 1.0), dt);
        break;
      case Wave::Noise: s = noise.next(); break;
      case Wave::Fm: {
        double index = layer.index;
        if (layer.index_decay > 0) index *= std::exp(-t / layer.index_decay);
        // The index is in radians while phases are in cycles, hence the division by 2 pi. The
        // modulator steps by a multiple of dt, so it follows glide and vibrato too.
        s = sine01(phase + index / (2 * kPi) * sine01(mod_phase));
        mod_phase += dt * layer.mod_ratio;
        mod_phase -= std::floor(mod_phase);
        break;
      }
    }
    phase += dt;
    phase -= std::floor(phase);

    if (layer.filter != FilterKind::None) {
      if (sweeping && i % 16 == 0) {
        // Interpolating the logarithm makes 400 to 1600 Hz pass 800 Hz halfway. The min holds the
        // final cutoff once the sweep is over, and updating every 16 samples saves recomputing
        // coefficients.
        double cutoff = layer.cutoff * std::exp(log_sweep * std::min(t / layer.sweep, 1.0));
        filter.set(biquad_kind(layer.filter), cutoff, layer.q, kRate);
      }
      s = filter.process(s);
    }

    double amp = envelope.next() * layer.level * gain;
    if (layer.tremolo_depth > 0) {
      amp *= 1 - layer.tremolo_depth * (0.5 - 0.5 * sine01(layer.tremolo_rate * t + 0.25));
    }
    if (grain_step > 0) {
      double w = 0.5 - 0.5 * std::cos(kPi * grain_at);
      // The cosine weight eases from one random value to the next, avoiding steps in level. At
      // depth 0.5, halfway from 0.2 to 0.8, the factor is 1 - 0.5 x 0.5 = 0.75.
      amp *= 1 - layer.grain_depth * (grain_from + (grain_to - grain_from) * w);
      grain_at += grain_step;
      if (grain_at >= 1) {
        grain_at -= 1;
        grain_from = grain_to;
        grain_to = grain_noise.next01();
      }
    }
    out[i] += static_cast<float>(s * amp);
  }
}

void render_voice_note(const Recipe& recipe, const Note& note, std::vector<float>& out) {
  const Voice& voice = recipe.voices[note.voice];
  uint32_t seed = note.seed;
  for (const Layer& layer : voice.layers) {
    std::vector<float> part;
    render_layer(note, layer, voice.gain * note.velocity, seed, part);
    // Stepping the seed gives each layer different noise, while staying repeatable for the same
    // note.
    seed = seed * 1664525u + 1013904223u;
    size_t offset = static_cast<size_t>(std::lround(layer.delay * kRate));
    if (out.size() < offset + part.size()) out.resize(offset + part.size(), 0.0f);
    for (size_t i = 0; i < part.size(); ++i) out[offset + i] += part[i];
  }
}

// ---- The mix and its effects ------------------------------------------------------------------

double effects_tail(const Effects& fx) {
  double tail = 0.05;
  if (fx.echo_mix > 0) {
    // Every repeat is scaled by the feedback, so this counts repeats until 1e-4 (-80 dB). Feedback
    // 0.5 at 0.25 s needs about 13.3 repeats, or 3.3 s. The formula holds for feedback below 1.
    tail += fx.echo_feedback > 0 ? fx.echo_time * std::log(1e-4) / std::log(fx.echo_feedback) : fx.echo_time;
  }
  if (fx.reverb_mix > 0) tail += reverb_tail(fx.reverb_room, kRate);
  return tail;
}

void apply_effects(const Effects& fx, std::vector<std::vector<float>>& channels) {
  for (auto& ch : channels) {
    if (fx.highpass > 0 || fx.lowpass > 0) {
      // Filters carry state from sample to sample, so each channel gets fresh ones.
      Biquad hp, lp;
      if (fx.highpass > 0) hp.set(Biquad::Kind::Highpass, fx.highpass, 0.707, kRate);
      if (fx.lowpass > 0) lp.set(Biquad::Kind::Lowpass, fx.lowpass, 0.707, kRate);
      for (float& s : ch) {
        double x = s;
        if (fx.highpass > 0) x = hp.process(x);
        if (fx.lowpass > 0) x = lp.process(x);
        s = static_cast<float>(x);
      }
    }
    if (fx.echo_mix > 0) apply_echo(ch, fx.echo_time, fx.echo_feedback, fx.echo_mix, kRate);
  }
  apply_reverb(channels, fx.reverb_mix, fx.reverb_room, fx.reverb_damp, kRate);
}

// ---- Loop folding and levels --------------------------------------------------------------

// Cuts [zero, zero + frames) out of the time line and shapes its seam by the loop mode.
std::vector<float> fold(const Recipe& recipe, const std::vector<float>& line, size_t zero, size_t frames) {
  std::vector<float> out(frames, 0.0f);
  switch (recipe.loop) {
    case LoopMode::None: {
      for (size_t i = 0; i < frames; ++i) out[i] = line[zero + i];
      auto ramp = [](size_t i, size_t n) { return 0.5 - 0.5 * std::cos(kPi * std::min(1.0, double(i) / n)); };
      // At least one sample avoids dividing by zero in the ramp. The ramp is 0 at its first step,
      // so a one-shot begins and ends on a zero sample.
      size_t in = std::max<size_t>(1, std::lround(recipe.fade_in * kRate));
      size_t end = std::max<size_t>(1, std::lround(recipe.fade_out * kRate));
      for (size_t i = 0; i < std::min(in, frames); ++i) out[i] *= static_cast<float>(ramp(i, in));
      for (size_t i = 0; i < std::min(end, frames); ++i) out[frames - 1 - i] *= static_cast<float>(ramp(i, end));
      break;
    }
    case LoopMode::Wrap: {
      // Whatever sounds before the start or after the end belongs to the previous or next turn
      // of the loop: add it in where the player will be when it is heard.
      const long long n = static_cast<long long>(frames);
      for (size_t i = 0; i < line.size(); ++i) {
        long long t = static_cast<long long>(i) - static_cast<long long>(zero);
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: with n = 10, t = -3 lands on 7 and t = 12 on 2.
        out[static_cast<size_t>(((t % n) + n) % n)] += line[i];
      }
      break;
    }
    case LoopMode::Crossfade: {
      // The last sample joins out[0] = line[end]; the sound then fades from its own
      // continuation into the true beginning (equal power, for uncorrelated noise).
      size_t x = std::max<size_t>(1, std::lround(recipe.crossfade * kRate));
      for (size_t i = 0; i < frames; ++i) out[i] = line[zero + i];
      for (size_t i = 0; i < x; ++i) {
        double w = double(i) / x * kPi / 2;
        out[i] = static_cast<float>(line[zero + i] * std::sin(w) + line[zero + frames + i] * std::cos(w));
      }
      break;
    }
  }
  return out;
}

}  // namespace

// The note's start and pan are not applied: the buffer begins at the note itself, with voice gain
// and velocity included.
std::vector<float> render_note(const Recipe& recipe, const Note& note) {
  std::vector<float> out;
  render_voice_note(recipe, note, out);
  return out;
}

Audio render(const Recipe& recipe) {
  const size_t frames = static_cast<size_t>(std::lround(recipe.length * kRate));
  // first never exceeds 0 and last covers the crossfade, which reads past the loop's end.
  double first = 0, last = recipe.length + (recipe.loop == LoopMode::Crossfade ? recipe.crossfade : 0);
  for (const Note& note : recipe.notes) {
    first = std::min(first, note.start);
    last = std::max(last, note.start + note_length(recipe, note));
  }
  last += effects_tail(recipe.fx);
  // The index of time 0 on the line: an earliest note at -0.5 s gives 22050, and that note itself
  // lands on index 0.
  const size_t zero = static_cast<size_t>(std::lround(-first * kRate));
  const size_t span = zero + static_cast<size_t>(std::ceil(last * kRate)) + 1;

  std::vector<std::vector<float>> line(recipe.channels, std::vector<float>(span, 0.0f));
  std::vector<float> voice;
  for (const Note& note : recipe.notes) {
    // Rendering adds into the buffer, so the previous note must be emptied out first.
    voice.clear();
    render_voice_note(recipe, note, voice);
    size_t at = static_cast<size_t>(static_cast<long long>(zero) + std::llround(note.start * kRate));
    double angle = (note.pan + 1) * kPi / 4;  // equal-power pan
    for (int c = 0; c < recipe.channels; ++c) {
      // Centre pan gives both sides 0.707, keeping the summed power constant; mono ignores pan.
      float g = recipe.channels == 1 ? 1.0f : static_cast<float>(c == 0 ? std::cos(angle) : std::sin(angle));
      for (size_t i = 0; i < voice.size() && at + i < span; ++i) line[c][at + i] += g * voice[i];
    }
  }
  apply_effects(recipe.fx, line);

  Audio audio;
  double peak = 0;
  for (const auto& ch : line) {
    audio.channels.push_back(fold(recipe, ch, zero, frames));
    for (float s : audio.channels.back()) peak = std::max(peak, double(std::abs(s)));
  }
  if (peak < 1e-7) throw RecipeError("the recipe renders to silence");
  // The peak is measured after folding, which can raise it, and one gain serves all channels to
  // keep their balance. Peak 2 at -3 dB gives 0.708 / 2 = 0.354.
  const float gain = static_cast<float>(std::pow(10.0, recipe.peak_db / 20) / peak);
  for (auto& ch : audio.channels) {
    for (float& s : ch) s *= gain;
  }
  return audio;
}

}  // namespace synth
