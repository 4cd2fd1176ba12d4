// Decoders for sound files: RIFF WAV (16-bit PCM) and, where the build has it, Ogg Vorbis.
// Every input is treated as untrusted: truncated or lying headers give an error, never a crash.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/backend.h"

namespace eng {

struct DecodedSound {
  int channels = 0;  // 1 or 2
  int rate = 0;      // Hz
  std::vector<int16_t> samples;  // interleaved when stereo; at least one frame
};

// WAV: PCM (format 1, or extensible with a PCM sub-format), 16 bits, 1 or 2 channels. A data chunk
// that claims more bytes than the file holds is read up to the last whole frame present.
// On failure returns none and sets `error`.
std::optional<DecodedSound> decode_wav(std::span<const uint8_t> bytes, std::string& error);

// Ogg Vorbis with 1 or 2 channels, at most kMaxClipSeconds long (a small file of near-empty packets
// could otherwise decode into gigabytes). False from ogg_supported() means the build has no decoder
// and every call fails.
std::optional<DecodedSound> decode_ogg(std::span<const uint8_t> bytes, std::string& error);
bool ogg_supported();

// Linear resampling of interleaved 16-bit samples; the output holds round(frames * to / from) frames.
std::vector<int16_t> resample(std::span<const int16_t> samples, int channels, int from_rate, int to_rate);

}  // namespace eng
