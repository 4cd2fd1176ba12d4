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

// Where a WAV file's samples lie, found from its first bytes alone so that a long file can be
// played from disk: little-endian 16-bit samples, interleaved when stereo, `frames` whole frames
// from byte `offset`.
struct WavData {
  int channels = 0;
  int rate = 0;
  uint64_t offset = 0;
  uint64_t frames = 0;
};
// `head` is the start of a file of `file_size` bytes. The same checks as decode_wav; when a chunk
// header it needs lies past `head`, none with `*need_more` set (the caller reads the whole file).
std::optional<WavData> locate_wav_data(std::span<const uint8_t> head, uint64_t file_size, std::string& error,
                                       bool* need_more = nullptr);

// Ogg Vorbis with 1 or 2 channels, at most kMaxClipSeconds long (a small file of near-empty packets
// could otherwise decode into gigabytes). False from ogg_supported() means the build has no decoder
// and every call fails.
std::optional<DecodedSound> decode_ogg(std::span<const uint8_t> bytes, std::string& error);
bool ogg_supported();

// Linear resampling of interleaved 16-bit samples; the output holds round(frames * to / from) frames.
std::vector<int16_t> resample(std::span<const int16_t> samples, int channels, int from_rate, int to_rate);

}  // namespace eng
