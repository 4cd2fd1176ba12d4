// Audio: WAV decoding of good and hostile files, clip loading and its cache, sources on the
// frame-clock backend (exact end frames, global pause, volume, loop, lifecycle), the mixer, and
// the SDL device under the dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with this macro, Clang through __has_feature. The latter is
// called on a line of its own because a preprocessor without it couldn't parse the call.
#define NAIL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// With neither sanitizer branch taken the name stays undefined, which #if reads as 0, so the leak
// check and its header drop out.
#define NAIL_LEAK_CHECK 1
#endif
#endif
#if NAIL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/audio/audio.h"
#include "engine/audio/decode.h"
#include "engine/audio/mixer.h"
#include "engine/audio/test_backend.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// WAV numbers are little-endian, so the low byte goes first: 0x1234 is written as 34 12. Bits
// above the sixteenth are dropped.
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low half first, then the high half: 44100, or 0xAC44, becomes 44 AC 00 00.
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so the text passed must have at least four.
void tag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

struct WavLayout {
  int channels = 1;
  uint32_t rate = 44100;
  int bits = 16;
  uint16_t format = 1;
  int frames = 4;
  bool extensible = false;
  uint16_t sub_format = 1;
  int block_align = -1;           // -1: channels * bits / 8
  int64_t data_size_claim = -1;   // -1: the true size
  bool data_first = false;
  bool odd_chunk_before_data = false;
  int chunk_before_data_bytes = 0;  // > 0: a chunk of that many bytes between fmt and data
};

// A WAV file whose samples are 1000 * (frame index + 1), negated on the right channel.
std::vector<uint8_t> wav(const WavLayout& s) {
  std::vector<uint8_t> fmt, data, out;
  put16(fmt, s.extensible ? 0xFFFE : s.format);
  put16(fmt, static_cast<uint32_t>(s.channels));
  put32(fmt, s.rate);
  const int align = s.block_align >= 0 ? s.block_align : s.channels * s.bits / 8;
  put32(fmt, s.rate * static_cast<uint32_t>(align));
  put16(fmt, static_cast<uint32_t>(align));
  put16(fmt, static_cast<uint32_t>(s.bits));
  if (s.extensible) {
    put16(fmt, 22);
    put16(fmt, static_cast<uint32_t>(s.bits));
    put32(fmt, 3);
    put16(fmt, s.sub_format);
    for (int i = 0; i < 14; ++i) fmt.push_back(0);
  }
  for (int f = 0; f < s.frames; ++f)
    for (int c = 0; c < s.channels; ++c) put16(data, static_cast<uint16_t>(static_cast<int16_t>((c ? -1 : 1) * 1000 * (f + 1))));

  tag(out, "RIFF");
  put32(out, 0);
  tag(out, "WAVE");
  auto chunk = [&](const char* id, const std::vector<uint8_t>& body, int64_t claim) {
    tag(out, id);
    put32(out, static_cast<uint32_t>(claim >= 0 ? claim : static_cast<int64_t>(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
  };
  if (s.data_first) chunk("data", data, s.data_size_claim);
  chunk("fmt ", fmt, -1);
  if (s.odd_chunk_before_data) chunk("LIST", {'a', 'b', 'c'}, -1);
  if (s.chunk_before_data_bytes > 0) chunk("LIST", std::vector<uint8_t>(static_cast<size_t>(s.chunk_before_data_bytes), 'x'), -1);
  if (!s.data_first) chunk("data", data, s.data_size_claim);
  const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riff >> (8 * i));
  return out;
}

// A mono clip of `seconds` at kAudioRate.
std::shared_ptr<AudioClip> tone(const std::string& name, double seconds) {
  // Rounded rather than cut off, since a product such as 0.21 * kAudioRate may come out just under
  // the whole number and lose a frame.
  const auto n = static_cast<size_t>(std::llround(seconds * kAudioRate));
  std::vector<int16_t> s(n, 1000);
  return AudioClip::from_samples(name, 1, kAudioRate, std::move(s));
}

// The Audio calls here act on state that outlives a test, so SetUp resets the backend, both
// silencing switches and the resource root each time. Tests write their sound files below root_,
// which TearDown deletes.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_set_echo(false);
    log_clear();
    // Null selects a new recording backend driven by the frame clock, the one rec() returns. A
    // test that opened the device is undone here too.
    Audio::set_backend(nullptr);
    Audio::set_paused(false);
    Audio::set_suspended(false);
    // The process id and the test's name keep tests that run at the same time in separate
    // processes out of each other's files.
    root_ = fs::temp_directory_path() / ("audio_test_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_);
    Audio::set_resource_root(root_.string());
  }
  void TearDown() override {
    Audio::set_paused(false);
    fs::remove_all(root_);
  }
  // Valid only while the recording backend is in use; with the device open test_backend() is null.
  TestAudioBackend& rec() { return *Audio::test_backend(); }
  void write_resource(const std::string& rel, const std::vector<uint8_t>& bytes) {
    fs::create_directories((root_ / rel).parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be loaded right after.
    std::ofstream(root_ / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  // The World owns the source, so the pointer returned is good only as long as its object lives.
  // The clip may be null.
  AudioSource* source(World& w, std::shared_ptr<AudioClip> clip, const char* name = "speaker") {
    auto* s = w.create(name)->add<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  fs::path root_;
};

}  // namespace

// ---- decoding ----------------------------------------------------------------------------------

TEST(WavDecode, ReadsMonoStereoExtensibleAndPaddedChunks) {
  struct Case {
    const char* what;
    WavLayout layout;
    int channels, frames;
  } cases[] = {
      {"mono", {}, 1, 4},
      {"stereo", {.channels = 2, .frames = 3}, 2, 3},
      {"extensible PCM", {.channels = 2, .extensible = true}, 2, 4},
      {"odd-sized chunk before data", {.odd_chunk_before_data = true}, 1, 4},
      {"data size larger than the file", {.frames = 5, .data_size_claim = 0x7fffffff}, 1, 5},
      {"22050 Hz", {.rate = 22050}, 1, 4},
  };
  for (const auto& c : cases) {
    std::string err;
    auto d = decode_wav(wav(c.layout), err);
    ASSERT_TRUE(d) << c.what << ": " << err;
    EXPECT_EQ(d->channels, c.channels) << c.what;
    // Samples are interleaved, so the count is frames times channels: the stereo case has 3 * 2 =
    // 6. In the case with the oversized claim only the 5 frames really present may count.
    EXPECT_EQ(static_cast<int>(d->samples.size()), c.frames * c.channels) << c.what;
    EXPECT_EQ(d->rate, static_cast<int>(c.layout.rate)) << c.what;
    EXPECT_EQ(d->samples[0], 1000) << c.what;
    if (c.channels == 2) {
      EXPECT_EQ(d->samples[1], -1000) << c.what;
    }
    // Looks at the left sample of the last frame: for 3 stereo frames that is index (3 - 1) * 2 =
    // 4, with the value 3000.
    EXPECT_EQ(d->samples[static_cast<size_t>((c.frames - 1) * c.channels)], 1000 * c.frames) << c.what;
  }
}

TEST(WavDecode, RefusesHostileAndUnsupportedFiles) {
  std::vector<uint8_t> good = wav({});
  // The RIFF header takes 12 bytes and the fmt tag and size 8 more, so 20 bytes end just before
  // the body of fmt.
  std::vector<uint8_t> cut_in_fmt(good.begin(), good.begin() + 20);
  // The samples start at byte 44. One byte more is half of a 16-bit sample, so there is no whole
  // frame to return.
  std::vector<uint8_t> cut_in_first_sample(good.begin(), good.begin() + 44 + 1);
  std::vector<uint8_t> fmt_claims_4g = good;
  // Bytes 16 to 19 hold the size of the fmt chunk, which now claims 0xFFFFFFFF bytes. Added to an
  // offset in 32 bits, such a size would wrap round.
  for (size_t i = 16; i < 20; ++i) fmt_claims_4g.at(i) = 0xff;
  std::vector<uint8_t> not_wave = good;
  not_wave[8] = 'X';
  // Most wav() cases change a single field of a valid file, so a refusal points at that field: a
  // block size of 3, for instance, where mono 16-bit needs 2.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"RIFF header only", {'R', 'I', 'F', 'F'}},
      {"not WAVE", not_wave},
      {"cut inside fmt", cut_in_fmt},
      {"fmt size beyond the file", fmt_claims_4g},
      {"cut inside the first sample", cut_in_first_sample},
      {"8-bit", wav({.bits = 8})},
      {"float samples", wav({.bits = 32, .format = 3})},
      {"extensible float", wav({.extensible = true, .sub_format = 3})},
      {"three channels", wav({.channels = 3})},
      {"no channels", wav({.channels = 0})},
      {"rate 0", wav({.rate = 0})},
      {"block size wrong", wav({.block_align = 3})},
      {"data before fmt", wav({.data_first = true})},
      {"no samples", wav({.frames = 0})},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(decode_wav(c.bytes, err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
  }
}

// Found from the first bytes of a file: as many bytes as were read either give the same answer
// as the whole file or ask for more, never a wrong place or a false refusal.
TEST(WavDecode, LocatesTheSamplesFromTheStartOfTheFileAlone) {
  const WavLayout layouts[] = {{}, {.channels = 2, .extensible = true}, {.odd_chunk_before_data = true},
                               {.data_size_claim = 0x7fffffff}, {.bits = 8}, {.data_first = true}};
  for (const WavLayout& l : layouts) {
    const std::vector<uint8_t> file = wav(l);
    std::string whole_error;
    const auto whole = locate_wav_data(file, file.size(), whole_error);
    const auto decoded = decode_wav(file, whole_error);
    ASSERT_EQ(whole.has_value(), decoded.has_value());
    for (size_t head = 0; head <= file.size(); ++head) {
      std::string error;
      bool more = false;
      const auto part = locate_wav_data({file.data(), head}, file.size(), error, &more);
      if (more) {
        EXPECT_FALSE(part) << "head " << head;
        continue;
      }
      ASSERT_EQ(part.has_value(), whole.has_value()) << "head " << head << ": " << error;
      if (!part) continue;
      EXPECT_EQ(part->channels, decoded->channels);
      EXPECT_EQ(part->rate, decoded->rate);
      EXPECT_EQ(part->frames * static_cast<uint64_t>(part->channels), decoded->samples.size());
      EXPECT_EQ(part->offset, whole->offset);
    }
  }
}

TEST(WavDecode, ResamplesToTheMixerRateKeepingTheLength) {
  // 2205 stereo frames at 22050 Hz last 0.1 s, which takes 4410 frames at the mixer's rate.
  auto c = AudioClip::from_samples("half rate", 2, 22050, std::vector<int16_t>(2 * 2205, 500));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->frames(), 4410);
  EXPECT_NEAR(c->length(), 0.1f, 1e-6);
  // The right sample of the very last frame. Constant input must stay 500 up to here, so
  // resampling may not blend in anything from beyond the end of the input.
  EXPECT_EQ(c->samples()[2 * 4409 + 1], 500);
  // Nine samples make three whole frames of three channels, so the channel count is the only
  // reason to refuse.
  EXPECT_FALSE(AudioClip::from_samples("three channels", 3, 44100, std::vector<int16_t>(9)));
  EXPECT_FALSE(AudioClip::from_samples("no frame", 2, 44100, std::vector<int16_t>(1)));
  // The rate of 100 Hz keeps the buffer small while its length goes one second over the limit. The
  // next line shows that such a low rate is itself accepted.
  EXPECT_FALSE(AudioClip::from_samples("too long", 1, 100, std::vector<int16_t>(100 * (kMaxClipSeconds + 1))));
  EXPECT_TRUE(AudioClip::from_samples("just long enough", 1, 100, std::vector<int16_t>(100 * 60)));
}

// ---- clips -------------------------------------------------------------------------------------

TEST_F(AudioTest, LoadsFromTheResourceRootOnceAndCachesByPath) {
  write_resource("Saund/UI/Play.wav", wav({.channels = 2, .frames = 4410}));
  auto a = AudioClip::load("Saund/UI/Play");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name(), "Saund/UI/Play");
  EXPECT_EQ(a->frames(), 4410);
  EXPECT_NEAR(a->length(), 0.1f, 1e-6);
  // Decoded once: the file can go, the cache still answers with the same clip.
  fs::remove(root_ / "Saund/UI/Play.wav");
  // Compares pointers: sources that ask for the same path share one clip.
  EXPECT_EQ(AudioClip::load("Saund/UI/Play"), a);
  // The path with its extension doesn't reach the cached clip, and there is no file left to
  // decode.
  EXPECT_EQ(AudioClip::load("Saund/UI/Play.wav"), nullptr);
}

TEST_F(AudioTest, BackgroundDecodesAreTakenByTheNextLoadAndLogMissingClipsOnce) {
  write_resource("Saund/UI/Play.wav", wav({.channels = 2, .frames = 4410}));
  write_resource("Saund/UI/Quit.wav", wav({.frames = 441}));
  AudioClip::preload_in_background({"Saund/UI/Play", "Saund/UI/Quit", "Saund/UI/Absent"});
  log_set_echo(false);
  // The log is emptied after the decodes are started, so the single mention counted below has to
  // be written after this point.
  log_clear();
  auto play = AudioClip::load("Saund/UI/Play");
  auto quit = AudioClip::load("Saund/UI/Quit");
  EXPECT_FALSE(AudioClip::load("Saund/UI/Absent"));
  log_set_echo(true);
  ASSERT_TRUE(play);
  ASSERT_TRUE(quit);
  EXPECT_EQ(play->frames(), 4410);
  EXPECT_EQ(quit->frames(), 441);
  int mentions = 0;
  for (const std::string& l : log_lines())
    if (l.find("Saund/UI/Absent") != std::string::npos) ++mentions;
  EXPECT_EQ(mentions, 1);
}

TEST_F(AudioTest, DecodesOggAndBringsItToTheMixerRate) {
  if (!ogg_supported()) GTEST_SKIP() << "this build has no Ogg Vorbis decoder";
  // 0.1 s of two sines, stereo at 22050 Hz, made with sox.
  Audio::set_resource_root(AUDIO_FIXTURES);
  // The path has no extension here either, so load() has to find the .ogg file by itself.
  auto c = AudioClip::load("tone_stereo_22k");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->channels(), 2);
  EXPECT_NEAR(c->length(), 0.1f, 0.002f);
  int16_t peak = 0;
  for (int16_t s : c->samples()) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
  EXPECT_GT(peak, 8000);  // sound, not silence

  // Ten minutes of silence fit in 19 KB of Ogg: the decoder stops at the longest clip accepted.
  for (const auto& [name, accepted] : {std::pair{"silence_599s_1k", true}, std::pair{"silence_601s_1k", false}}) {
    // Goes straight to decode_ogg, so that the length limit is tested in the decoder and not in
    // the clip made from its result.
    std::ifstream in(fs::path(AUDIO_FIXTURES) / (std::string(name) + ".ogg"), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << name;
    std::string err;
    const auto d = decode_ogg(bytes, err);
    EXPECT_EQ(d.has_value(), accepted) << name << ": " << err;
    if (d) {
      EXPECT_EQ(d->rate, 1000) << name;
      // 599 s at 1000 Hz in one channel are 599000 samples; the margin of 2000 is two seconds.
      EXPECT_NEAR(static_cast<double>(d->samples.size()), 599000.0, 2000.0) << name;
    }
  }
}

// Hostile Ogg files: every cut of a real file, bit flips, and garbage behind a page marker. None
// may crash or leak; cuts inside the headers and garbage are refused. Under the sanitizer build
// the leak check runs here, after the rejections.
TEST_F(AudioTest, HostileOggFilesAreRefusedWithoutLeaking) {
  if (!ogg_supported()) GTEST_SKIP() << "this build has no Ogg Vorbis decoder";
  std::ifstream in(fs::path(AUDIO_FIXTURES) / "tone_stereo_22k.ogg", std::ios::binary);
  const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 3000u);
  std::string err;
  // The untouched file must decode first, or the refusals below would prove nothing.
  ASSERT_TRUE(decode_ogg(good, err)) << err;

  int refused = 0, tried = 0;
  // Tries one damaged file and checks what holds either way: a refusal gives a reason, a success
  // has one or two channels and some samples. Whether the file had to be refused is left to the
  // caller.
  auto attempt = [&](const std::vector<uint8_t>& bytes) {
    std::string why;
    const auto d = decode_ogg(bytes, why);
    ++tried;
    if (!d) {
      ++refused;
      EXPECT_FALSE(why.empty());
    } else {
      EXPECT_TRUE(d->channels == 1 || d->channels == 2);
      EXPECT_FALSE(d->samples.empty());
    }
    return d.has_value();
  };
  // The three header packets of this file end well past its first 200 bytes: any cut before
  // them leaves no decodable stream.
  for (size_t cut = 1; cut < good.size(); cut += 13) {
    const bool decoded = attempt({good.begin(), good.begin() + static_cast<long>(cut)});
    if (cut < 200) {
      EXPECT_FALSE(decoded) << "cut at " << cut;
    }
  }
  // The fixed seed gives the same damage in each run, so a failure can be repeated.
  std::mt19937 rng(17);
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> bytes = good;
    // Flips one to eight single bits: i = 0 flips one, i = 7 eight, i = 8 one again. Some damage
    // may go unnoticed, so the result isn't checked here.
    for (int k = 0; k < 1 + i % 8; ++k) bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    attempt(bytes);
  }
  for (int i = 0; i < 50; ++i) {
    std::vector<uint8_t> bytes(64 + rng() % 4000);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    // The page marker gets the random bytes past a first look at the signature. At 64 bytes or
    // more there is room for it.
    std::memcpy(bytes.data(), "OggS", 4);
    EXPECT_FALSE(attempt(bytes));
  }
  // Guards against a decoder that accepts nearly anything: over a quarter of the attempts must
  // have been refused.
  EXPECT_GT(refused, tried / 4);
#if NAIL_LEAK_CHECK
  // The recoverable check reports leaks and returns non-zero instead of ending the process, so the
  // test fails in the normal way.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the decoder leaked on rejected files";
#endif
}

TEST_F(AudioTest, MissingOrUndecodableClipIsNoneAndLoggedOnce) {
  write_resource("Saund/UI/Broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'});
  write_resource("Saund/UI/Noise.ogg", std::vector<uint8_t>(64, 0x5a));
  // A well-formed header that claims 1 Hz: 400 KB of samples would last 55 hours at the mixer rate.
  write_resource("Saund/UI/Slow.wav", wav({.rate = 1, .frames = 200000}));
  for (const char* path : {"Saund/UI/Nothing", "Saund/UI/Broken", "Saund/UI/Noise", "Saund/UI/Slow"}) {
    log_clear();
    EXPECT_EQ(AudioClip::load(path), nullptr) << path;
    // Empties the cache so that the second load can't simply be answered from it. The single log
    // line shows that the note of what was already reported outlives the cache.
    Audio::clear_clip_cache();
    EXPECT_EQ(AudioClip::load(path), nullptr) << path;
    ASSERT_EQ(log_lines().size(), 1u) << path;
    EXPECT_NE(log_lines()[0].find(path), std::string::npos) << log_lines()[0];
  }
}

// ---- streamed clips -----------------------------------------------------------------------------

// Frames of a stereo clip that take just more than AudioClip::kStreamFromBytes.
constexpr int kStreamedFrames = static_cast<int>(AudioClip::kStreamFromBytes / 4) + 1000;

// Long WAV files at the mixer's rate play from disk; the rest is decoded into memory. Either way
// the clip gives the samples of the file.
TEST_F(AudioTest, LongWavFilesAtTheMixerRateAreStreamedWithTheSamplesOfTheFile) {
  struct Case {
    const char* what;
    WavLayout layout;
    bool streamed;
  } cases[] = {
      {"long stereo", {.channels = 2, .frames = kStreamedFrames}, true},
      {"long mono", {.frames = 2 * kStreamedFrames}, true},
      {"long, data size larger than the file", {.channels = 2, .frames = kStreamedFrames, .data_size_claim = 0x7fffffff}, true},
      {"just short of streaming", {.channels = 2, .frames = kStreamedFrames - 1001}, false},
      {"long at 22050 Hz (resampled)", {.channels = 2, .rate = 22050, .frames = kStreamedFrames}, false},
      {"long with its samples behind a big chunk", {.channels = 2, .frames = kStreamedFrames, .chunk_before_data_bytes = 8000}, false},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = wav(c.layout);
    write_resource("Saund/BG/Long.wav", file);
    Audio::clear_clip_cache();
    auto clip = AudioClip::load("Saund/BG/Long");
    ASSERT_TRUE(clip) << c.what;
    EXPECT_EQ(clip->streamed(), c.streamed) << c.what;
    EXPECT_EQ(clip->samples().empty(), c.streamed) << c.what;
    std::string error;
    auto d = decode_wav(file, error);
    ASSERT_TRUE(d) << c.what;
    if (d->rate != kAudioRate) d->samples = resample(d->samples, d->channels, d->rate, kAudioRate);
    const int ch = d->channels;
    ASSERT_EQ(clip->channels(), ch) << c.what;
    ASSERT_EQ(static_cast<size_t>(clip->frames() * ch), d->samples.size()) << c.what;
    // Reads from the start, across a window's end, up to the last frame, and past it.
    const int last = clip->frames() - 1;
    for (int from : {0, 1, AudioClip::kStreamWindowFrames - 3, last / 2, last - 10, last}) {
      std::vector<int16_t> got(static_cast<size_t>(100 * ch), 7);
      const int n = clip->read(from, got);
      EXPECT_EQ(n, std::min(100, clip->frames() - from)) << c.what << " from " << from;
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + n * ch, d->samples.begin() + from * ch)) << c.what << " from " << from;
      EXPECT_EQ(got.back(), n == 100 ? d->samples[static_cast<size_t>((from + 99) * ch + ch - 1)] : 7)
          << c.what << ": nothing is written past the clip's end";
    }
    std::vector<int16_t> none(static_cast<size_t>(ch) * 4);
    EXPECT_EQ(clip->read(clip->frames(), none), 0) << c.what;
    EXPECT_EQ(clip->read(-1, none), 0) << c.what;
  }
}

// Mixes `voice` for `buffers` buffers of 1024 frames, changing its volume now and then.
std::vector<int16_t> mix_for(MixVoice voice, int buffers) {
  std::vector<int16_t> all, out(2 * 1024);
  for (int b = 0; b < buffers; ++b) {
    voice.volume = b % 3 == 0 ? 0.9f : 0.35f;
    mix_voices({&voice, 1}, out, b % 7 == 6);
    all.insert(all.end(), out.begin(), out.end());
  }
  all.push_back(static_cast<int16_t>(voice.done));
  return all;
}

// The mixer hears a streamed clip exactly as the same samples held in memory: through refills of
// its window (of any size, on any frame), loop wraps, volume ramps, pause, and the end.
TEST_F(AudioTest, MixerPlaysAStreamedClipAsTheSameSamplesInMemory) {
  for (int ch : {1, 2}) {
    const std::vector<uint8_t> file = wav({.channels = ch, .frames = kStreamedFrames * (3 - ch)});
    write_resource("Saund/BG/Music.wav", file);
    Audio::clear_clip_cache();
    auto streamed = AudioClip::load("Saund/BG/Music");
    ASSERT_TRUE(streamed && streamed->streamed());
    std::string error;
    auto d = decode_wav(file, error);
    ASSERT_TRUE(d);
    auto held = AudioClip::from_samples("held", ch, kAudioRate, d->samples);
    const int buffers = streamed->frames() / 1024 + 40;  // past the end: a loop wraps, a voice ends
    for (bool loop : {true, false}) {
      MixVoice mem;
      mem.clip = held.get();
      mem.loop = loop;
      const std::vector<int16_t> want = mix_for(mem, buffers);
      for (int window : {AudioClip::kStreamWindowFrames, 1000, 7}) {
        MixStream stream;
        stream.window.resize(static_cast<size_t>(window * ch));
        MixVoice disk = mem;
        disk.clip = streamed.get();
        disk.stream = &stream;
        EXPECT_EQ(mix_for(disk, buffers), want) << ch << " channels, loop " << loop << ", window " << window;
      }
    }
  }
}

// A streamed file that shrinks while it plays, or a voice given no window, plays silence where
// the samples cannot be had and still ends on its frame.
TEST_F(AudioTest, StreamedClipWithoutItsSamplesPlaysSilenceAndEndsOnTime) {
  write_resource("Saund/BG/Music.wav", wav({.channels = 2, .frames = kStreamedFrames}));
  auto clip = AudioClip::load("Saund/BG/Music");
  ASSERT_TRUE(clip && clip->streamed());
  fs::resize_file(root_ / "Saund/BG/Music.wav", 44 + 4 * 1000);  // 1000 frames left
  std::vector<int16_t> got(2 * 1200, 7);
  EXPECT_EQ(clip->read(900, got), 1200);
  EXPECT_NE(got[0], 0);
  EXPECT_EQ(std::count(got.begin() + 2 * 100, got.end(), 0), 2 * 1100);

  const int buffers = (clip->frames() + 1023) / 1024;
  MixStream stream;
  stream.window.resize(2 * AudioClip::kStreamWindowFrames);
  MixVoice cut, bare;
  cut.clip = bare.clip = clip.get();
  cut.stream = &stream;
  std::vector<int16_t> out(2 * 1024);
  for (int b = 0; b < buffers; ++b) {
    EXPECT_FALSE(cut.done || bare.done) << "buffer " << b;
    mix_voices({&cut, 1}, out, false);
    if (b == 0) {
      EXPECT_NE(out[0], 0);
    } else {
      EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size())) << "buffer " << b;
    }
    mix_voices({&bare, 1}, out, false);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size())) << "buffer " << b;
  }
  EXPECT_TRUE(cut.done);
  EXPECT_TRUE(bare.done);
}

// ---- sources on the frame clock ----------------------------------------------------------------

// The sound manager's rule: a click asked for while its source still plays is dropped.
struct Clicker : Cloneable<Clicker> {
  AudioSource* src = nullptr;
  std::vector<uint64_t> played;
  void update() override {
    if (src->is_playing()) return;
    src->play();
    // The world's frame number, which is 1 in the first run_frame, so the lists of expected frames
    // start at 1.
    played.push_back(game_object().world().time().frame);
  }
};

TEST_F(AudioTest, ClipEndsOnTheFrameItsLengthIsReached) {
  struct Case {
    double seconds;
    int fps;
    std::vector<uint64_t> plays;  // frames in which the clicker could play again
  } cases[] = {
      {0.2, 60, {1, 13, 25}},  // 12 frames of 1/60 s each
      {0.2, 30, {1, 7, 13, 19, 25}},
      {0.2, 50, {1, 11, 21}},  // 1/50 s rounds down as a float: ten steps still reach the end
      {0.25, 60, {1, 16}},
      {0.21, 60, {1, 14}},  // 12.6 frames: still playing after the 12th
      {0.001, 60, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    World w;
    auto* s = source(w, tone("click", c.seconds));
    auto* k = s->game_object().add<Clicker>();
    k->src = s;
    for (int i = 0; i < 25; ++i) w.run_frame(1.f / static_cast<float>(c.fps));
    // Only the first plays are compared: the 0.001 s clip plays in each of the 25 frames but lists
    // three. Taking the smaller size keeps resize from padding a list that is too short with
    // zeros.
    k->played.resize(std::min(k->played.size(), c.plays.size()));
    EXPECT_EQ(k->played, c.plays) << c.seconds << " s at " << c.fps << " fps";
    EXPECT_EQ(rec().started_count("click"), static_cast<int>(rec().started().size()));
    // The recorder outlives the World of this case, so its records would be counted again in the
    // next one.
    rec().clear_records();
  }
}

TEST_F(AudioTest, ReportsPositionAndRecordsWhatStartedOnWhichFrame) {
  World w;
  auto* s = source(w, tone("Saund/UI/Next", 0.2));
  // Three frames pass first, so that the recorded start frame is 3 and can't be mistaken for a
  // default of 0.
  for (int i = 0; i < 3; ++i) w.run_frame(1 / 60.f);
  s->set_volume(0.5f);
  s->play();
  EXPECT_TRUE(s->is_playing());
  EXPECT_EQ(s->time(), 0.f);
  for (int i = 0; i < 6; ++i) w.run_frame(1 / 60.f);
  EXPECT_NEAR(s->time(), 0.1f, 1e-5);
  ASSERT_EQ(rec().started().size(), 1u);
  EXPECT_EQ(rec().started()[0].clip, "Saund/UI/Next");
  EXPECT_EQ(rec().started()[0].frame, 3u);
  EXPECT_EQ(rec().started()[0].volume, 0.5f);
  // Playing again restarts from the beginning.
  s->play();
  EXPECT_EQ(s->time(), 0.f);
  // One entry, not two: playing again replaces the source's own voice instead of adding a second.
  EXPECT_EQ(rec().playing_clips(), std::vector<std::string>{"Saund/UI/Next"});
  s->stop();
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(s->time(), 0.f);
  EXPECT_TRUE(rec().playing_clips().empty());
}

TEST_F(AudioTest, PlayingNoneDoesNothing) {
  World w;
  auto* s = source(w, nullptr);
  s->play();
  w.run_frame(1 / 60.f);
  EXPECT_FALSE(s->is_playing());
  EXPECT_TRUE(rec().started().empty());
  // A source that played and lost its clip: play() leaves the running sound alone.
  s->clip = tone("music", 1.0);
  s->play();
  s->clip = nullptr;
  s->play();
  EXPECT_TRUE(s->is_playing());
  EXPECT_EQ(rec().started().size(), 1u);
}

TEST_F(AudioTest, GlobalPauseFreezesSourcesThatStillCountAsPlaying) {
  World w;
  auto* s = source(w, tone("click", 0.2));
  s->play();
  for (int i = 0; i < 3; ++i) w.run_frame(1 / 60.f);
  Audio::set_paused(true);
  EXPECT_TRUE(rec().paused());
  // Far more than the 12 frames the clip lasts, so it would have ended if the pause didn't hold
  // it.
  for (int i = 0; i < 100; ++i) w.run_frame(1 / 60.f);
  EXPECT_TRUE(s->is_playing());
  EXPECT_NEAR(s->time(), 3 / 60.f, 1e-5);
  // Started while paused: recorded, but frozen at its start.
  auto* other = source(w, tone("other", 0.05), "other");
  other->play();
  w.run_frame(1 / 60.f);
  EXPECT_TRUE(other->is_playing());
  EXPECT_EQ(other->time(), 0.f);

  Audio::set_paused(false);
  // Three frames were played before the pause; these eight make eleven, one short of the clip's
  // 0.2 s.
  for (int i = 0; i < 8; ++i) w.run_frame(1 / 60.f);
  EXPECT_TRUE(s->is_playing());
  w.run_frame(1 / 60.f);  // the 12th frame of playback
  EXPECT_FALSE(s->is_playing());

  // The app in the background silences too, but it is not the player's switch.
  other->play();
  // Suspending is kept apart from pausing: it holds the sound in the same way, but paused() still
  // answers false. The 0.05 s clip needs just 3 frames, so ten would have ended it.
  Audio::set_suspended(true);
  EXPECT_FALSE(Audio::paused());
  for (int i = 0; i < 10; ++i) w.run_frame(1 / 60.f);
  EXPECT_TRUE(other->is_playing());
  Audio::set_suspended(false);
  for (int i = 0; i < 10; ++i) w.run_frame(1 / 60.f);
  EXPECT_FALSE(other->is_playing());
}

TEST_F(AudioTest, VolumeIsClampedAndReachesThePlayingVoice) {
  World w;
  auto* s = source(w, tone("music", 1.0));
  s->play();
  // Not a number needs its own handling, since it compares false with both limits and would slip
  // through a plain clamp. It has to come out as 0.
  const struct {
    float in, want;
  } cases[] = {{0.5f, 0.5f}, {-1, 0}, {1.02f, 1}, {0, 0}, {1, 1}, {1e9f, 1}, {std::nanf(""), 0}};
  for (const auto& c : cases) {
    s->set_volume(c.in);
    EXPECT_EQ(s->volume(), c.want) << c.in;
    // Read from the backend, to show that the change reached the running voice and wasn't just
    // stored in the source.
    EXPECT_EQ(rec().volume_of("music"), c.want) << c.in;
  }
}

TEST_F(AudioTest, LoopingSourceWrapsUntilLoopIsTurnedOff) {
  World w;
  auto* s = source(w, tone("Saund/Other/Draw", 0.2));
  s->loop = true;
  s->play();
  for (int i = 0; i < 100; ++i) w.run_frame(1 / 60.f);
  EXPECT_TRUE(s->is_playing());
  EXPECT_NEAR(s->time(), (100 % 12) / 60.f, 1e-4);  // 100 frames = 8 passes and 4 frames
  EXPECT_TRUE(rec().started()[0].loop);
  // Turned off mid-pass: the pass plays out, then the source stops.
  s->loop = false;
  // The last pass was 4 frames in, so 7 more make 11 of its 12 and the next frame ends it. The
  // change of loop must reach a voice that is already playing.
  for (int i = 0; i < 7; ++i) w.run_frame(1 / 60.f);
  EXPECT_TRUE(s->is_playing());
  w.run_frame(1 / 60.f);
  EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioTest, DisableDestroyReloadAndBackendChangeStopPlayback) {
  World w;
  auto* a = source(w, tone("a", 1.0), "a");
  a->play();
  a->game_object().set_active(false);
  EXPECT_FALSE(a->is_playing());
  a->game_object().set_active(true);
  EXPECT_FALSE(a->is_playing());  // re-enabling does not resume

  auto* b = source(w, tone("b", 1.0), "b");
  b->play();
  b->game_object().destroy();
  // The destroyed object's voice is looked for only after a frame has run.
  w.run_frame(1 / 60.f);
  EXPECT_TRUE(rec().playing_clips().empty());

  // play_on_awake starts whenever the source is enabled, also in every rebuilt scene.
  w.load_scene([](World& world) {
    // The fields are set after add() has returned, yet the clip must be playing once load_scene is
    // back.
    auto* m = world.create("music")->add<AudioSource>();
    m->clip = tone("menu music", 5.0);
    m->loop = true;
    m->play_on_awake = true;
  });
  EXPECT_EQ(rec().playing_clips(), std::vector<std::string>{"menu music"});
  // Only asks for the rebuild, which happens in the next frame. The scene function then runs
  // again: two starts are recorded, but one voice is left because the old scene's was stopped.
  w.request_reload();
  w.run_frame(1 / 60.f);
  EXPECT_EQ(rec().playing_clips(), std::vector<std::string>{"menu music"});
  EXPECT_EQ(rec().started_count("menu music"), 2);

  // A copy from a template plays on its own voice; the template keeps its own.
  auto* t = source(w, tone("t", 1.0), "template");
  t->play();
  GameObject* copy = w.instantiate(t->game_object());
  auto* c = copy->get<AudioSource>();
  EXPECT_FALSE(c->is_playing());
  c->play();
  t->stop();
  EXPECT_TRUE(c->is_playing());

  Audio::set_backend(nullptr);
  EXPECT_FALSE(c->is_playing());
  c->stop();  // a voice of the old backend is forgotten, not sent to the new one
  // The recorder is new since the change of backend, so a count of 0 means that the late stop()
  // never reached it.
  EXPECT_EQ(rec().stop_count(), 0);
}

// ---- mixer -------------------------------------------------------------------------------------

TEST(Mixer, SumsClipsEndsAndLoopsVoicesAndHonoursPause) {
  auto mono = AudioClip::from_samples("mono", 1, kAudioRate, {10000, 10000, 10000});
  auto stereo = AudioClip::from_samples("stereo", 2, kAudioRate, {30000, -30000, 30000, -30000});
  std::vector<int16_t> out(2 * 6);

  MixVoice v[2];
  v[0].clip = mono.get();
  v[0].volume = 0.5f;
  v[1].clip = stereo.get();
  mix_voices(v, out, false);
  // Frames 0-1: both (left clips at 32767); frame 2: mono alone; then silence.
  EXPECT_EQ(out[0], 32767);
  // The left sum, 30000 + 5000 = 35000, is over the 16-bit limit and is held at 32767. The right
  // sum is -25000 and passes unchanged, so each channel is limited by itself.
  EXPECT_EQ(out[1], -30000 + 5000);
  // Indices 4 and 5 are the two channels of frame 2: the mono clip goes to both, at half its
  // 10000.
  EXPECT_EQ(out[4], 5000);
  EXPECT_EQ(out[5], 5000);
  EXPECT_EQ(out[6], 0);
  EXPECT_TRUE(v[0].done);
  EXPECT_TRUE(v[1].done);

  MixVoice looped;
  looped.clip = mono.get();
  looped.loop = true;
  mix_voices({&looped, 1}, out, false);
  EXPECT_FALSE(looped.done);
  EXPECT_EQ(looped.pos, 0);  // 6 frames = two whole passes of 3
  EXPECT_EQ(out[10], 10000);

  MixVoice held;
  held.clip = mono.get();
  mix_voices({&held, 1}, out, true);
  EXPECT_EQ(held.pos, 0);
  // The looped mix left 10000 throughout the buffer, so all zeros show that a paused call writes
  // silence and doesn't just leave the buffer alone.
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
}

TEST(Mixer, RampsVolumeChangesAcrossOneCall) {
  // The three calls below use 3 * 1024 = 3072 of the 4096 frames, so the clip doesn't end during
  // the test.
  auto flat = AudioClip::from_samples("flat", 1, kAudioRate, std::vector<int16_t>(4096, 20000));
  MixVoice v;
  v.clip = flat.get();
  v.volume = 0;
  std::vector<int16_t> out(2 * 1024);
  // This call at volume 0 sets the old volume that the next one ramps up from. Without a ramp
  // out[0] would jump straight to 20000, which is heard as a click.
  mix_voices({&v, 1}, out, false);
  EXPECT_EQ(out[2 * 1023], 0);
  v.volume = 1;
  mix_voices({&v, 1}, out, false);
  EXPECT_LT(out[0], 100);              // starts near the old volume
  EXPECT_GT(out[2 * 1023], 19900);     // ends near the new one
  EXPECT_LT(out[2 * 300], out[2 * 700]);
  mix_voices({&v, 1}, out, false);
  EXPECT_EQ(out[0], 20000);            // then holds it
}

// ---- device ------------------------------------------------------------------------------------

TEST_F(AudioTest, DeviceBackendPlaysToTheEndAndHoldsWhilePaused) {
  // Has to be set before the device is opened. A driver already chosen in the environment is kept.
  if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(Audio::use_device());
  EXPECT_EQ(Audio::test_backend(), nullptr);
  World w;
  auto* s = source(w, tone("click", 0.05));
  // The device plays in real time, not by the frame clock, so this sleeps between frames and gives
  // up at the limit. It returns true if the source stopped in time.
  auto wait_until_stopped = [&](std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (s->is_playing() && std::chrono::steady_clock::now() < until) {
      w.run_frame(1 / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !s->is_playing();
  };

  Audio::set_paused(true);
  s->play();
  // The clip lasts 50 ms, so in 300 ms it would have ended had the pause not held it.
  EXPECT_FALSE(wait_until_stopped(std::chrono::milliseconds(300)));
  EXPECT_EQ(s->time(), 0.f);
  Audio::set_paused(false);
  EXPECT_TRUE(wait_until_stopped(std::chrono::seconds(5)));

  s->loop = true;
  s->play();
  // 300 ms are six times the clip's length, so a source still playing must have looped.
  EXPECT_FALSE(wait_until_stopped(std::chrono::milliseconds(300)));
  s->stop();
  EXPECT_FALSE(s->is_playing());
  // Gives up the device while the World and its source still exist.
  Audio::set_backend(nullptr);
}

// The device gives a streamed clip's voice a window of its own and plays it on from the file.
TEST_F(AudioTest, DeviceBackendPlaysAStreamedClip) {
  if (!std::getenv("SDL_AUDIODRIVER")) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  write_resource("Saund/BG/Music.wav", wav({.channels = 2, .frames = kStreamedFrames}));
  auto clip = AudioClip::load("Saund/BG/Music");
  ASSERT_TRUE(clip && clip->streamed());
  ASSERT_TRUE(Audio::use_device());
  World w;
  auto* s = source(w, clip);
  s->loop = true;
  s->play();
  // Past one window's worth of frames: the voice has read from the file again.
  const float past_a_window = 1.5f * AudioClip::kStreamWindowFrames / kAudioRate;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->time() < past_a_window && std::chrono::steady_clock::now() < until) {
    w.run_frame(1 / 60.f);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(s->time(), past_a_window);
  EXPECT_TRUE(s->is_playing());
  s->stop();
  EXPECT_FALSE(s->is_playing());
  Audio::set_backend(nullptr);
}
