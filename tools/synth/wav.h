// WAV output of the synth: RIFF, PCM 16-bit little-endian, the channels interleaved.
// Leans on render.h for the audio it writes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/synth/render.h"

namespace synth {

// The bytes of a WAV file holding `audio`; samples are rounded and clamped to 16 bits.
std::vector<uint8_t> encode_wav(const Audio& audio);

// Writes the file through a temporary next to it, creating missing folders, so a reader
// never sees half a file. Returns false (and leaves no temporary behind) if it cannot.
bool write_wav(const std::filesystem::path& file, const Audio& audio);

}  // namespace synth
