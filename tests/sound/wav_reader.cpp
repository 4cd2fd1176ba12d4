// The sound tests' WAV reader (see wav_reader.h): walks the RIFF chunks, checks the fmt chunk
// agrees with itself and that the data is whole frames. Standard library only.
#include "tests/sound/wav_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace soundtest {
namespace {

// Builds the value byte by byte, low byte first, so the result depends on neither the host's byte
// order nor alignment: 0x44 0xAC gives 0xAC44, 44100.
uint32_t u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t u32(const uint8_t* p) { return u16(p) | (u16(p + 2) << 16); }

}  // namespace

// Steps through the interleaved samples one frame at a time, starting at `c`, which must lie in
// 0..channels-1. A default Wav has no samples, so its zero stride is never used.
std::vector<int16_t> Wav::channel(int c) const {
  std::vector<int16_t> out;
  out.reserve(frames());
  for (size_t i = static_cast<size_t>(c); i < samples.size(); i += channels) out.push_back(samples[i]);
  return out;
}

std::optional<Wav> parse_wav(const std::vector<uint8_t>& bytes, std::string& error) {
  const size_t n = bytes.size();
  const uint8_t* b = bytes.data();
  // The length test comes first: it keeps both compares inside the buffer and n - 8 below from
  // wrapping.
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return std::nullopt;
  }
  if (u32(b + 4) != n - 8) {
    error = "RIFF size " + std::to_string(u32(b + 4)) + " does not match the file (" + std::to_string(n - 8) + ")";
    return std::nullopt;
  }
  Wav wav;
  bool have_fmt = false, have_data = false;
  size_t at = 12;
  while (at + 8 <= n) {
    const uint8_t* chunk = b + at;
    size_t size = u32(chunk + 4);
    // Compared by subtraction, which cannot wrap because the loop condition guarantees at + 8 <=
    // n.
    if (size > n - at - 8) {
      error = "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' runs past the end";
      return std::nullopt;
    }
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "fmt chunk too short";
        return std::nullopt;
      }
      wav.format = static_cast<int>(u16(body));
      wav.channels = static_cast<int>(u16(body + 2));
      wav.sample_rate = static_cast<int>(u32(body + 4));
      uint32_t byte_rate = u32(body + 8), block = u16(body + 12);
      wav.bits = static_cast<int>(u16(body + 14));
      // For 16-bit stereo at 44100 Hz the block is 2 * 16 / 8 = 4 bytes and the byte rate 176400.
      // Refusing zero channels here also keeps the frame check on the data from dividing by zero.
      if (wav.channels < 1 || block != static_cast<uint32_t>(wav.channels * wav.bits / 8) ||
          byte_rate != static_cast<uint32_t>(wav.sample_rate) * block) {
        error = "inconsistent fmt chunk";
        return std::nullopt;
      }
      have_fmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_fmt) {
        error = "data before the fmt chunk";
        return std::nullopt;
      }
      if (wav.format != 1 || wav.bits != 16) {
        error = "not 16-bit PCM (format " + std::to_string(wav.format) + ", " + std::to_string(wav.bits) + " bits)";
        return std::nullopt;
      }
      // A stereo frame takes 4 bytes, so 6 bytes of data would leave half a frame and are refused.
      if (size % (2 * wav.channels) != 0) {
        error = "data is not a whole number of frames";
        return std::nullopt;
      }
      wav.samples.resize(size / 2);
      for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = static_cast<int16_t>(u16(body + 2 * i));
      have_data = true;
    }
    // RIFF pads odd-sized chunks to an even length without counting the pad byte: a size of 5
    // advances 14 bytes.
    at += 8 + size + (size & 1);
  }
  if (!have_fmt || !have_data) {
    error = have_fmt ? "no data chunk" : "no fmt chunk";
    return std::nullopt;
  }
  return wav;
}

// Only a failed open puts the path in `error`; parse errors come back without it, so callers add
// the name.
std::optional<Wav> read_wav(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "missing: " + file.string();
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parse_wav(bytes, error);
}

}  // namespace soundtest
