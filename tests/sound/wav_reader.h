// A small, strict WAV reader for the sound tests: RIFF/WAVE with one PCM "fmt " chunk and one
// "data" chunk (other chunks are skipped). Independent of the synth's writer on purpose.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace soundtest {

struct Wav {
  int format = 0;  // 1 = PCM
  int channels = 0;
  int sample_rate = 0;
  int bits = 0;
  std::vector<int16_t> samples;  // interleaved, 16-bit files only
  size_t frames() const { return channels ? samples.size() / channels : 0; }
  // One channel's samples, de-interleaved.
  std::vector<int16_t> channel(int c) const;
};

// Parses WAV bytes; on failure returns none and says why in `error`.
std::optional<Wav> parse_wav(const std::vector<uint8_t>& bytes, std::string& error);
std::optional<Wav> read_wav(const std::filesystem::path& file, std::string& error);

}  // namespace soundtest
