// The sound synth (tools/synth): recipe errors point at their line, seq and repeat expand into
// the right notes, notes sound at their pitch, loops fold and crossfade without a seam, renders
// are reproducible, and the WAV it writes reads back sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/sound/wav_reader.h"
#include "tools/synth/recipe.h"
#include "tools/synth/render.h"
#include "tools/synth/wav.h"

namespace {

constexpr double kRate = synth::kSampleRate;

std::string error_of(const std::string& text) {
  try {
    synth::parse_recipe(text, "r");
  } catch (const synth::RecipeError& e) {
    return e.what();
  }
  return "(no error)";
}

const char* kVoice = "length 1\nvoice v\n  layer sine\nend\n";  // lines 1-4

TEST(SynthRecipe, MistakesAreReportedWithTheirLine) {
  struct Case {
    std::string text;
    std::string where, says;
  };
  const Case cases[] = {
      {std::string(kVoice) + "note w 0 1 C4", "r:5:", "unknown voice 'w'"},
      {std::string(kVoice) + "seq v 0 1 - C4", "r:5:", "no note is sounding"},
      {std::string(kVoice) + "note v 0 1 H4", "r:5:", "not a pitch"},
      {std::string(kVoice) + "note v 0 1 x", "r:5:", "give a pitch"},
      {std::string(kVoice) + "note v 0 1 C4\ntempo 120", "r:6:", "before any note"},
      {std::string(kVoice) + "repeat 2 1\n  note v 0 1 C4\n", "r:5:", "never closed"},
      {std::string(kVoice) + "plau v", "r:5:", "unknown statement"},
      {"length 1\nvoice v\n  layer sine lp=900 hp=90\nend", "r:3:", "at most one filter"},
      {"length 1\nvoice v\n  layer sine atack=0.1\nend", "r:3:", "unknown layer option 'atack'"},
      {"length 1\nvoice v\n  layer sine sustain=2\nend", "r:3:", "sustain must be within"},
      {"length 1\nvoice v\n  layer sine \\\n   to=900\nend", "r:3:", "'to' sweeps a filter"},
      {"voice v\n  layer sine\nend\nnote v 0 1 C4", "r:", "no length"},
      {std::string(kVoice) + "loop crossfade 0.6\nnote v 0 1 C4", "r:", "shorter than half the loop"},
  };
  for (const Case& c : cases) {
    std::string message = error_of(c.text);
    EXPECT_NE(message.find(c.where), std::string::npos) << c.text << "\n-> " << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.text << "\n-> " << message;
  }
}

TEST(SynthRecipe, SeqAndRepeatExpandIntoTimedNotes) {
  // 120 bpm: a beat is 0.5 s. '-' holds a note, '.' rests, '|' only marks bars, '+' stacks.
  synth::Recipe r = synth::parse_recipe(
      "tempo 120 4\nbars 2\nvoice v\n  layer sine\nend\n"
      "repeat 2 4\n  seq v 0 1 | C4 - . E4+G4:0.5 |\nend\n",
      "r");
  EXPECT_DOUBLE_EQ(r.length, 4.0);
  struct Want {
    double start, gate, freq, velocity;
  };
  const Want want[] = {{0.0, 1.0, 261.63, 1}, {1.5, 0.5, 329.63, 0.5}, {1.5, 0.5, 392.00, 0.5},
                       {2.0, 1.0, 261.63, 1}, {3.5, 0.5, 329.63, 0.5}, {3.5, 0.5, 392.00, 0.5}};
  ASSERT_EQ(r.notes.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE("note " + std::to_string(i));
    EXPECT_DOUBLE_EQ(r.notes[i].start, want[i].start);
    EXPECT_DOUBLE_EQ(r.notes[i].gate, want[i].gate);
    EXPECT_NEAR(r.notes[i].freq, want[i].freq, 0.01);
    EXPECT_DOUBLE_EQ(r.notes[i].velocity, want[i].velocity);
  }
}

// Counts upward zero crossings over the steady middle of a rendered sine note.
double measured_hz(const std::string& pitch) {
  synth::Recipe r = synth::parse_recipe("length 2\nvoice v\n  layer sine\nend\nnote v 0 1.5 " + pitch, "r");
  std::vector<float> x = synth::render_note(r, r.notes[0]);
  const size_t from = static_cast<size_t>(0.25 * kRate), to = static_cast<size_t>(1.25 * kRate);
  int crossings = 0;
  for (size_t i = from; i < to; ++i) crossings += x[i] <= 0 && x[i + 1] > 0;
  return crossings / ((to - from) / kRate);
}

TEST(SynthRender, NotesSoundAtTheirPitch) {
  struct Case {
    const char* pitch;
    double hz;
  };
  for (const Case& c : {Case{"A4", 440}, Case{"C4", 261.63}, Case{"F#5", 739.99}, Case{"Bb1", 58.27},
                        Case{"1000", 1000}}) {
    EXPECT_NEAR(measured_hz(c.pitch), c.hz, 1.5) << c.pitch;
  }
}

// A wrapped loop is the note itself, moved round the loop: what runs past the end is heard at
// the beginning, and what starts before 0 is heard at the end.
TEST(SynthRender, WrapLoopMovesSoundPastEitherEndRoundTheLoop) {
  for (double start : {0.9, -0.15}) {
    SCOPED_TRACE("note at " + std::to_string(start));
    synth::Recipe r = synth::parse_recipe(
        "length 1\nloop wrap\nvoice v\n  layer tri attack=0.01 release=0.02\nend\nnote v " +
            std::to_string(start) + " 0.3 440",
        "r");
    std::vector<float> note = synth::render_note(r, r.notes[0]);
    synth::Audio out = synth::render(r);
    ASSERT_EQ(out.frames(), 44100u);
    ASSERT_LT(note.size(), out.frames());
    float peak = 0;
    for (float v : note) peak = std::max(peak, std::abs(v));
    float gain = static_cast<float>(std::pow(10.0, r.peak_db / 20)) / peak;
    const long long n = static_cast<long long>(out.frames());
    long long at = std::llround(start * kRate);
    double worst = 0;
    for (size_t i = 0; i < note.size(); ++i) {
      long long j = ((at + static_cast<long long>(i)) % n + n) % n;
      worst = std::max(worst, double(std::abs(out.channels[0][j] - gain * note[i])));
    }
    EXPECT_LT(worst, 1e-5);
  }
}

// A crossfaded loop starts with the sound's own continuation past the end, so the last sample
// runs straight on into the first, and the equal-power fade keeps steady noise at one level.
std::vector<float> steady_noise_loop(const std::string& filter) {
  return synth::render(synth::parse_recipe("length 1\nloop crossfade 0.3\nvoice hiss\n  layer noise " + filter +
                                               " attack=0.05\nend\nnote hiss -0.5 2.5 x",
                                           "r"))
      .channels[0];
}

TEST(SynthRender, CrossfadeLoopRunsOnIntoItsStartAtOneLevel) {
  // Noise under 150 Hz moves slowly from sample to sample, so a seam would stand out.
  std::vector<float> x = steady_noise_loop("lp=150");
  size_t n = x.size();
  float local = 0;
  for (size_t i = 0; i < 64; ++i) {
    local = std::max({local, std::abs(x[i + 1] - x[i]), std::abs(x[n - 1 - i] - x[n - 2 - i])});
  }
  EXPECT_LE(std::abs(x[0] - x[n - 1]), 1.5f * local);

  // Broadband noise has a steady level in 50 ms windows; a linear fade would dip 3 dB midway.
  x = steady_noise_loop("hp=1000");
  n = x.size();
  const size_t w = 2205;
  double lo = 1e9, hi = -1e9;
  for (size_t from = 0; from + w <= n; from += w) {
    double sum = 0;
    for (size_t i = from; i < from + w; ++i) sum += double(x[i]) * x[i];
    lo = std::min(lo, 10 * std::log10(sum / w));
    hi = std::max(hi, 10 * std::log10(sum / w));
  }
  EXPECT_LT(hi - lo, 1.0) << "the level dips or swells across the crossfade";
}

TEST(SynthRender, SameRecipeSameSoundButEachNoteHasItsOwnNoise) {
  const std::string text = "length 0.5\nvoice n\n  layer noise hp=2000\nend\nnote n 0 0.1 x\nnote n 0.25 0.1 x";
  synth::Recipe r = synth::parse_recipe(text, "r");
  EXPECT_EQ(synth::render(r).channels, synth::render(synth::parse_recipe(text, "r")).channels);
  std::vector<float> a = synth::render_note(r, r.notes[0]), b = synth::render_note(r, r.notes[1]);
  EXPECT_NE(a, b);
}

TEST(SynthWav, WritesPcm16ThatReadsBackWithClampedOvershoot) {
  synth::Audio audio;
  audio.channels = {{0.0f, 0.5f, -0.5f, 1.5f, -1.5f}, {0.25f, -0.25f, 1.0f, -1.0f, 0.0f}};
  std::string error;
  auto wav = soundtest::parse_wav(synth::encode_wav(audio), error);
  ASSERT_TRUE(wav) << error;
  EXPECT_EQ(wav->channels, 2);
  EXPECT_EQ(wav->sample_rate, 44100);
  EXPECT_EQ(wav->channel(0), (std::vector<int16_t>{0, 16384, -16384, 32767, -32767}));
  EXPECT_EQ(wav->channel(1), (std::vector<int16_t>{8192, -8192, 32767, -32767, 0}));
}

}  // namespace
