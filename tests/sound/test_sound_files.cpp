// The sounds the game ships: every clip of the sound manager's three tables is a well-formed WAV
// in the resource folder, as long as its use needs, audible and unclipped; one-shots fade in and
// out, loops join without a jump or a gap. Leans on the WAV reader next to this file; the build
// makes the files first (the sounds target).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "tests/sound/wav_reader.h"
#include "tools/synth/wav.h"

namespace {

enum class Kind { Music, Click, Swoosh, EffectLoop };

struct Clip {
  const char* path;  // resource path as the sound manager loads it, without ".wav"
  Kind kind;
};

// The sound manager's tables in order: music 0..1, clicks 0..8, effects 0..4.
constexpr Clip kClips[] = {
    {"Saund/BG/BG_0", Kind::Music},           {"Saund/BG/BG_1", Kind::Music},
    {"Saund/UI/Play", Kind::Click},           {"Saund/UI/Quit", Kind::Click},
    {"Saund/UI/Rating", Kind::Click},         {"Saund/UI/Home", Kind::Click},
    {"Saund/UI/Next", Kind::Click},           {"Saund/UI/Photo", Kind::Click},
    {"Saund/UI/Item", Kind::Click},           {"Saund/UI/ChoiseFinger", Kind::Click},
    {"Saund/UI/Decor", Kind::Click},          {"Saund/Other/PanelMuve_0", Kind::Swoosh},
    {"Saund/Other/PanelMuve_1", Kind::Swoosh}, {"Saund/Other/Draw", Kind::EffectLoop},
    {"Saund/Other/Spary", Kind::EffectLoop},  {"Saund/Other/Sponge", Kind::EffectLoop},
};

// Names the clip in test output instead of dumping its bytes.
void PrintTo(const Clip& clip, std::ostream* os) { *os << clip.path; }

bool is_loop(Kind kind) { return kind == Kind::Music || kind == Kind::EffectLoop; }

struct Use {
  double min_seconds, max_seconds;
  int max_channels;
};

Use use_of(Kind kind) {
  switch (kind) {
    case Kind::Music: return {30, 300, 2};
    case Kind::Click: return {0.05, 0.4, 1};
    case Kind::Swoosh: return {0.3, 0.6, 1};
    case Kind::EffectLoop: return {1, 3, 1};
  }
  return {};
}

constexpr double kFullScale = 32768;

double db(double level) { return 20 * std::log10(std::max(level, 1e-9) / kFullScale); }

double rms(const std::vector<int16_t>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

const soundtest::Wav& load(const Clip& clip) {
  static std::map<std::string, soundtest::Wav> cache;
  auto it = cache.find(clip.path);
  if (it != cache.end()) return it->second;
  std::string error;
  auto wav = soundtest::read_wav(std::filesystem::path(NAIL_RESOURCE_DIR) / (std::string(clip.path) + ".wav"), error);
  if (!wav) {
    ADD_FAILURE() << clip.path << ": " << error;
    wav.emplace();
  }
  return cache.emplace(clip.path, std::move(*wav)).first->second;
}

std::string name_of(const testing::TestParamInfo<Clip>& info) {
  std::string name = info.param.path + 6;  // without "Saund/"
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

std::vector<Clip> clips_where(bool (*keep)(Kind)) {
  std::vector<Clip> out;
  for (const Clip& c : kClips) {
    if (keep(c.kind)) out.push_back(c);
  }
  return out;
}

// ---- The reader behind these checks ------------------------------------------------------

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xff);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A broken file must fail the checks, not slip through as a short or odd sound.
TEST(SoundFileReader, RejectsMalformedFiles) {
  synth::Audio audio;
  audio.channels = {std::vector<float>(100, 0.25f)};
  const std::vector<uint8_t> good = synth::encode_wav(audio);
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"data cut short",
       [](std::vector<uint8_t>& b) {
         b.resize(b.size() - 2);  // the RIFF size agrees, the data chunk claims more than is left
         put16(b, 4, static_cast<uint16_t>(b.size() - 8));
       }},
      {"RIFF size wrong", [](std::vector<uint8_t>& b) { b[4] ^= 2; }},
      {"not WAVE", [](std::vector<uint8_t>& b) { b[11] = 'X'; }},
      {"float samples", [](std::vector<uint8_t>& b) { put16(b, 20, 3); }},
      {"8-bit samples",
       [](std::vector<uint8_t>& b) {
         put16(b, 34, 8);    // bits
         put16(b, 32, 1);    // block size
         put16(b, 28, 44100);  // byte rate
         put16(b, 30, 0);
       }},
      {"block size disagrees", [](std::vector<uint8_t>& b) { put16(b, 32, 4); }},
      {"no data chunk",
       [](std::vector<uint8_t>& b) {
         b.resize(36);  // RIFF header and fmt chunk only
         put16(b, 4, 28);
       }},
  };
  std::string error;
  ASSERT_TRUE(soundtest::parse_wav(good, error)) << error;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    error.clear();
    EXPECT_FALSE(soundtest::parse_wav(bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// ---- Every clip -------------------------------------------------------------------------------

class SoundFile : public testing::TestWithParam<Clip> {};

TEST_P(SoundFile, IsPcm16At44100HzWithItsChannelsAndLength) {
  const Clip& clip = GetParam();
  const soundtest::Wav& wav = load(clip);
  ASSERT_GT(wav.frames(), 0u) << clip.path << " could not be read or holds no audio";
  EXPECT_EQ(wav.format, 1);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.sample_rate, 44100);
  Use use = use_of(clip.kind);
  EXPECT_GE(wav.channels, 1);
  EXPECT_LE(wav.channels, use.max_channels) << "only music may be stereo";
  double seconds = double(wav.frames()) / wav.sample_rate;
  EXPECT_GE(seconds, use.min_seconds) << clip.path;
  EXPECT_LE(seconds, use.max_seconds) << clip.path;
}

// An offset from zero (DC) is inaudible by itself but clicks whenever the sound starts or stops
// and eats headroom in the mix, so each channel must average out to near silence.
TEST_P(SoundFile, IsAudibleCentredAndPeaksBetweenMinus6AndMinus1DbfsUnclipped) {
  const Clip& clip = GetParam();
  const soundtest::Wav& wav = load(clip);
  ASSERT_GT(wav.frames(), 0u);
  int peak = 0;
  size_t full_scale = 0;
  for (int16_t s : wav.samples) {
    peak = std::max(peak, std::abs(int(s)));
    if (s == 32767 || s == -32768) ++full_scale;
  }
  double level = rms(wav.samples, 0, wav.samples.size());
  double worst_dc = 0;
  for (int c = 0; c < wav.channels; ++c) {
    const std::vector<int16_t> x = wav.channel(c);
    double sum = 0;
    for (int16_t s : x) sum += s;
    worst_dc = std::max(worst_dc, std::abs(sum / double(x.size())));
  }
  std::printf("  %-24s %7.3f s  %d ch  peak %6.1f dBFS  RMS %6.1f dBFS  DC %6.1f dBFS\n", clip.path,
              double(wav.frames()) / wav.sample_rate, wav.channels, db(peak), db(level), db(worst_dc));
  EXPECT_EQ(full_scale, 0u) << "samples at full scale (clipped)";
  EXPECT_GE(db(peak), -6.0);
  EXPECT_LE(db(peak), -1.0);
  EXPECT_GT(db(level), -40.0) << "too quiet to hear over the game";
  EXPECT_LT(db(worst_dc), -45.0) << "a DC offset";
}

// The game decodes the file with its own loader; it must take every clip, sample for sample.
TEST_P(SoundFile, LoadsThroughTheGamesClipLoaderUnchanged) {
  const Clip& clip = GetParam();
  const soundtest::Wav& wav = load(clip);
  ASSERT_GT(wav.frames(), 0u);
  eng::log_set_echo(false);
  eng::Audio::set_resource_root(NAIL_RESOURCE_DIR);
  const auto loaded = eng::AudioClip::load(clip.path);
  ASSERT_TRUE(loaded) << clip.path;
  EXPECT_EQ(loaded->name(), clip.path);
  EXPECT_EQ(loaded->channels(), wav.channels);
  EXPECT_EQ(static_cast<size_t>(loaded->frames()), wav.frames());
  // Read as the mixer reads it: the music from its file, a window at a time, the rest from memory.
  std::vector<int16_t> heard;
  std::vector<int16_t> window(static_cast<size_t>(eng::AudioClip::kStreamWindowFrames) * static_cast<size_t>(wav.channels));
  for (int got; (got = loaded->read(static_cast<int64_t>(heard.size()) / wav.channels, window)) > 0;)
    heard.insert(heard.end(), window.begin(), window.begin() + got * wav.channels);
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), wav.samples.begin(), wav.samples.end()))
      << clip.path << ": the game hears other samples than the file holds";
  EXPECT_EQ(loaded->streamed(), std::string_view(clip.path).find("BG/") != std::string_view::npos)
      << clip.path << ": the music streams from its file, the effects are held in memory";
}

INSTANTIATE_TEST_SUITE_P(AllClips, SoundFile, testing::ValuesIn(kClips), name_of);

TEST(SoundFiles, NoTwoClipsAreTheSame) {
  for (size_t a = 0; a < std::size(kClips); ++a) {
    for (size_t b = a + 1; b < std::size(kClips); ++b) {
      const auto& x = load(kClips[a]).samples;
      EXPECT_FALSE(!x.empty() && x == load(kClips[b]).samples) << kClips[a].path << " and " << kClips[b].path;
    }
  }
}

// ---- One-shots --------------------------------------------------------------------------------

class OneShotFile : public testing::TestWithParam<Clip> {};

// Starting or stopping away from zero clicks; each one-shot fades in and out over a few ms.
TEST_P(OneShotFile, StartsAndEndsAtSilence) {
  const soundtest::Wav& wav = load(GetParam());
  ASSERT_GT(wav.frames(), 0u);
  EXPECT_LE(std::abs(int(wav.samples.front())), 64);
  EXPECT_LE(std::abs(int(wav.samples.back())), 64);
}

INSTANTIATE_TEST_SUITE_P(OneShots, OneShotFile,
                         testing::ValuesIn(clips_where([](Kind k) { return !is_loop(k); })), name_of);

// ---- Loops ------------------------------------------------------------------------------------

class LoopFile : public testing::TestWithParam<Clip> {};

// Played in a loop, the last sample is followed by the first. That step must look like any
// other step around it (no click), the level on both sides must match (no jump), and the few
// milliseconds at the seam must be as loud as the sound around them (no gap, such as a fade).
TEST_P(LoopFile, JoinsItsStartWithoutJumpOrGap) {
  const soundtest::Wav& wav = load(GetParam());
  ASSERT_GT(wav.frames(), 44100u);
  const size_t step = 64, seam = 88, level = 441, around = 2205;  // 1.5, 2, 10 and 50 ms
  for (int c = 0; c < wav.channels; ++c) {
    SCOPED_TRACE("channel " + std::to_string(c));
    // The channel turned so the loop point sits in the middle: [end of the file | its start].
    std::vector<int16_t> x = wav.channel(c);
    std::rotate(x.begin(), x.end() - around, x.end());
    x.resize(2 * around);
    const size_t mid = around;  // x[mid - 1] is the last sample, x[mid] the first

    int seam_step = std::abs(x[mid] - x[mid - 1]);
    int local_step = 0;
    for (size_t i = mid - step; i < mid + step; ++i) {
      if (i != mid - 1) local_step = std::max(local_step, std::abs(x[i + 1] - x[i]));
    }
    EXPECT_LE(seam_step, 2 * local_step + 32) << "a click at the loop point";

    double before = rms(x, mid - level, mid), after = rms(x, mid, mid + level);
    EXPECT_LT(std::abs(db(before + 1) - db(after + 1)), 12.0) << "the level jumps at the loop point";

    EXPECT_GT(db(rms(x, mid - seam, mid + seam)), db(rms(x, 0, x.size())) - 12) << "a gap at the loop point";
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopFile, testing::ValuesIn(clips_where(is_loop)), name_of);

}  // namespace
