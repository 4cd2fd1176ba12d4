// WAV encoding and writing (see wav.h): a 44-byte header and interleaved 16-bit samples,
// written through a temporary file. Leans on render.h for the audio.
#include "tools/synth/wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace synth {
namespace {

// Serialises audio as a 16-bit PCM WAV and puts it on disk. The small helpers append little-endian
// numbers and four-letter tags to a byte vector, from which encode_wav builds the header and then
// the samples, frame by frame across the channels. write_wav stores those bytes in a ".part" file
// beside the target and renames it into place.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// The array size of 5 admits only four-letter literals; the closing zero is not written.
void put_tag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> encode_wav(const Audio& audio) {
  const uint32_t channels = static_cast<uint32_t>(audio.channels.size());
  const uint32_t frames = static_cast<uint32_t>(audio.frames());
  const uint32_t data_bytes = frames * channels * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8.
  put32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, channels);
  put32(out, static_cast<uint32_t>(audio.sample_rate));
  put32(out, static_cast<uint32_t>(audio.sample_rate) * channels * 2);
  put16(out, channels * 2);
  put16(out, 16);
  put_tag(out, "data");
  put32(out, data_bytes);
  for (uint32_t i = 0; i < frames; ++i) {
    for (const auto& ch : audio.channels) {
      // Scaling by 32767 after clamping keeps both extremes within int16_t, from -32767 to 32767.
      long v = std::lround(std::clamp(ch[i], -1.0f, 1.0f) * 32767.0f);
      put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
  }
  return out;
}

bool write_wav(const std::filesystem::path& file, const Audio& audio) {
  std::error_code ec;
  // An error here is not checked, because opening the file below then fails and returns false.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::vector<uint8_t> bytes = encode_wav(audio);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  // The inner scope has closed the stream before the file is renamed.
  std::filesystem::rename(temp, file, ec);
  if (!ec) return true;
  std::filesystem::remove(temp, ec);
  return false;
}

}  // namespace synth
