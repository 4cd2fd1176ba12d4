// The software mixer behind the device backend: sums voices into 16-bit stereo at kAudioRate,
// with a short volume ramp per call so fades do not crackle. Pure code, no SDL; it runs on the
// audio thread under the device lock and never allocates. A streamed clip costs it one read of
// its file per window's worth of frames played.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace eng {

class AudioClip;

// A voice's window on a streamed clip (AudioClip::streamed): frames [first, first + count) of the
// clip, refilled from the file when the voice plays past them. Its buffer is sized by whoever
// starts the voice (kStreamWindowFrames frames), so that mixing never allocates.
struct MixStream {
  std::vector<int16_t> window;
  int64_t first = 0;
  int64_t count = 0;
};

struct MixVoice {
  const AudioClip* clip = nullptr;  // kept alive by the backend while the voice exists
  MixStream* stream = nullptr;      // a streamed clip's window; without one it moves on silent
  int64_t pos = 0;                  // next sample frame to play
  float volume = 1;                 // wanted volume, 0..1
  float applied = -1;               // volume reached at the end of the last mix; < 0: none yet
  bool loop = false;
  bool done = false;                // reached the end of a clip that does not loop
};

// Overwrites `out` (interleaved stereo, out.size() / 2 frames) with the sum of the voices, clipped
// to 16 bits; mono voices go to both sides. Voices move on and are marked done at their end. With
// `paused` the output is silence and no voice moves.
void mix_voices(std::span<MixVoice> voices, std::span<int16_t> out, bool paused);

}  // namespace eng
