// Sound recipes: the plain data a recipe file describes (voices, notes, effects, loop and level)
// and the parser that reads it. The recipe language is documented in assets/sound/README.md.
// Leans on the standard library only; rendering lives in render.h.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

inline constexpr int kSampleRate = 44100;

enum class Wave { Sine, Triangle, Saw, Square, Noise, Fm };
enum class FilterKind { None, Lowpass, Highpass, Bandpass };

// One sound source of a voice. Times are in seconds, frequencies in Hz, levels linear.
struct Layer {
  Wave wave = Wave::Sine;
  double ratio = 1;         // frequency as a multiple of the note's pitch
  double hz = 0;            // when > 0, a fixed frequency that ignores the note's pitch
  double detune = 0;        // cents
  double level = 1;
  double delay = 0;         // the layer starts this long after the note
  // Envelope: linear attack from 0, exponential decay (time constant) toward sustain while the
  // gate is held, exponential release (time constant) after it. decay 0 holds the attack level.
  double attack = 0.002;
  double decay = 0;
  double sustain = 1;
  double release = 0.02;
  // Pitch glide: starts at glide x pitch and approaches the pitch with time constant glide_time.
  double glide = 1;
  double glide_time = 0.02;
  double vibrato_rate = 0, vibrato_depth = 0;  // Hz, cents
  double tremolo_rate = 0, tremolo_depth = 0;  // Hz, 0..1
  // FM (wave fm): sine carrier, sine modulator at mod_ratio x the carrier; the index falls
  // with time constant index_decay (0 keeps it constant).
  double mod_ratio = 1, index = 0, index_decay = 0;
  // Filter on the layer's signal; the cutoff moves from cutoff to cutoff_to (when > 0) over
  // sweep seconds, evenly in octaves.
  FilterKind filter = FilterKind::None;
  double cutoff = 1000, cutoff_to = 0, sweep = 0.1, q = 0.707;
  // Grain: a random amplitude roughness that changes grain times a second, 0..1 deep.
  double grain = 0, grain_depth = 0;
};

struct Voice {
  std::string name;
  std::vector<Layer> layers;
  double gain = 1;
  double pan = 0;  // -1 left .. 1 right, stereo output only
};

// One played note. Times in seconds from the start of the sound (may be negative in loops).
struct Note {
  int voice = 0;
  double start = 0;
  double gate = 0;      // how long the note is held before its release
  double freq = 0;      // Hz; 0 for notes of unpitched voices
  double velocity = 1;  // linear gain
  double pan = 0;
  uint32_t seed = 0;    // noise seed, fixed per note so every build is identical
};

enum class LoopMode {
  None,       // a one-shot: cut at the length, with short fades at both ends
  Wrap,       // a loop built cyclically: sound past the end is added back into the beginning
  Crossfade,  // a loop whose end runs on and is crossfaded into the beginning
};

struct Effects {
  double lowpass = 0, highpass = 0;  // Hz on the whole mix, 0 = off
  double echo_time = 0, echo_feedback = 0, echo_mix = 0;
  double reverb_mix = 0, reverb_room = 0.75, reverb_damp = 0.4;
};

struct Recipe {
  int channels = 1;
  double length = 0;  // seconds; the loop length of loops
  LoopMode loop = LoopMode::None;
  double crossfade = 0;  // seconds, LoopMode::Crossfade only
  double peak_db = -3;   // the loudest sample after normalising, dBFS
  double fade_in = 0.002, fade_out = 0.01;  // one-shots only
  std::vector<Voice> voices;
  std::vector<Note> notes;
  Effects fx;
  std::vector<std::filesystem::path> sources;  // the recipe and every file it includes
};

// A recipe that cannot be read: the message names the file and line.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses recipe text. `name` labels error messages; includes resolve against `dir`.
Recipe parse_recipe(std::string_view text, const std::string& name,
                    const std::filesystem::path& dir = {});
Recipe load_recipe(const std::filesystem::path& file);

// Pitch of a note name such as "A4" (440 Hz), "C#5", "Bb3", or a plain number of Hz.
// Returns a negative value for text that is neither.
double parse_pitch(std::string_view text);

}  // namespace synth
