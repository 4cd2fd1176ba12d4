// WAV parsing with bounds checks on every chunk, Ogg Vorbis through libvorbisfile (when the build
// links it: NAIL_HAVE_VORBIS) reading from memory, and the linear resampler used to bring clips to
// the mixer's rate.
#include "engine/audio/decode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef NAIL_HAVE_VORBIS
#include <vorbis/vorbisfile.h>
#endif

namespace eng {
namespace {

// Reads little-endian whatever the host's byte order, with no alignment needed: bytes 44 AC give
// 0xAC44, which is 44100.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

std::optional<DecodedSound> fail(std::string& error, const char* why) {
  error = why;
  return std::nullopt;
}

}  // namespace

// Walks the chunks from byte 12, checking that a field's bytes lie inside `head` before reading
// them. A fmt chunk that the file itself cuts short is an error, while one that only `head` cuts
// short goes through `more`, so the caller can tell a bad file from too small a look at it.
std::optional<WavData> locate_wav_data(std::span<const uint8_t> head, uint64_t file_size, std::string& error,
                                       bool* need_more) {
  if (need_more) *need_more = false;
  auto fail_at = [&](const char* why) -> std::optional<WavData> {
    error = why;
    return std::nullopt;
  };
  // A header past the bytes we were given: the file goes on, only our look at it does not.
  auto more = [&]() -> std::optional<WavData> {
    if (need_more) *need_more = true;
    error = "the header reaches past the bytes read";
    return std::nullopt;
  };
  const uint8_t* p = head.data();
  const uint64_t n = file_size;
  const uint64_t have = std::min<uint64_t>(head.size(), file_size);
  if (n < 12) return fail_at("not a RIFF WAVE file");
  if (have < 12) return more();
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return fail_at("not a RIFF WAVE file");

  bool have_fmt = false;
  WavData out;
  uint64_t at = 12;
  while (at + 8 <= n) {
    if (at + 8 > have) return more();
    const uint8_t* chunk = p + at;
    const uint64_t size = u32(chunk + 4);
    const uint64_t body = at + 8;
    const uint64_t avail = n - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || size > avail) return fail_at("short fmt chunk");
      // The fields read below end by byte 26 and 40 bytes cover the extensible layout, so a longer
      // fmt chunk need not fit in `head`. Together with the size checks this keeps those reads in
      // bounds.
      if (body + std::min<uint64_t>(size, 40) > have) return more();
      const uint8_t* f = p + body;
      uint16_t format = u16(f);
      if (format == 0xFFFE) {  // extensible: the real format is the first two bytes of the sub-format
        if (size < 40) return fail_at("short extensible fmt chunk");
        format = u16(f + 24);
      }
      if (format != 1) return fail_at("not PCM");
      const int channels = u16(f + 2);
      const uint32_t rate = u32(f + 4);
      if (u16(f + 14) != 16) return fail_at("not 16-bit samples");
      if (channels < 1 || channels > 2) return fail_at("not mono or stereo");
      if (rate < 1 || rate > 384000) return fail_at("sample rate out of range");
      if (u16(f + 12) != channels * 2) return fail_at("block size does not match the channels");
      out.channels = channels;
      out.rate = static_cast<int>(rate);
      have_fmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_fmt) return fail_at("data before fmt");
      const uint64_t frame_bytes = static_cast<uint64_t>(out.channels) * 2;
      out.offset = body;
      // Rounds down to the whole frames present: a stereo chunk claiming 2000 bytes with 1002 left
      // gives 1002 / 4 = 250 frames, and the last 2 bytes are dropped.
      out.frames = std::min(size, avail) / frame_bytes;
      if (out.frames == 0) return fail_at("no samples");
      return out;
    }
    // Comes after the data branch, so a cut-off data chunk is still accepted; another kind of
    // chunk that overruns the file leaves nothing after it to search.
    if (size > avail) break;
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return fail_at(have_fmt ? "no data chunk" : "no fmt chunk");
}

std::optional<DecodedSound> decode_wav(std::span<const uint8_t> bytes, std::string& error) {
  const std::optional<WavData> where = locate_wav_data(bytes, bytes.size(), error);
  if (!where) return std::nullopt;
  DecodedSound out;
  out.channels = where->channels;
  out.rate = where->rate;
  // The frame count was cut to the bytes present, so the samples take no more memory than the
  // input, whatever the header claims.
  out.samples.resize(static_cast<size_t>(where->frames) * static_cast<size_t>(where->channels));
  const uint8_t* s = bytes.data() + where->offset;
  for (size_t i = 0; i < out.samples.size(); ++i) out.samples[i] = static_cast<int16_t>(u16(s + 2 * i));
  return out;
}

bool ogg_supported() {
#ifdef NAIL_HAVE_VORBIS
  return true;
#else
  return false;
#endif
}

#ifdef NAIL_HAVE_VORBIS
namespace {

// The file in memory, read through libvorbisfile's callbacks.
struct MemoryStream {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

// Follows fread: returns whole items, not bytes, and 0 at the end. With 10 bytes left, a request
// for 5 items of 4 bytes copies 2 items and leaves the last 2 bytes unread.
size_t stream_read(void* out, size_t size, size_t count, void* source) {
  auto* s = static_cast<MemoryStream*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(count, (s->bytes.size() - s->at) / size);
  std::memcpy(out, s->bytes.data() + s->at, n * size);
  s->at += n * size;
  return n;
}

int stream_seek(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<MemoryStream*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->at) : static_cast<int64_t>(s->bytes.size());
  const int64_t to = base + offset;
  // The end itself is a valid target, since seeking there and asking for the position is how the
  // length is found. A refused seek leaves `at` alone, which keeps it within the bytes and the
  // subtraction in stream_read from wrapping.
  if (to < 0 || to > static_cast<int64_t>(s->bytes.size())) return -1;
  s->at = static_cast<size_t>(to);
  return 0;
}

long stream_tell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->at); }

}  // namespace
#endif

std::optional<DecodedSound> decode_ogg(std::span<const uint8_t> bytes, std::string& error) {
#ifdef NAIL_HAVE_VORBIS
  // The cap keeps positions within a 32-bit long, which is what stream_tell returns on some
  // platforms.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return fail(error, "not an Ogg Vorbis file");
  // The decoder keeps a pointer to this, so it has to outlive the ov_clear below. There is no
  // close callback because the bytes belong to the caller.
  MemoryStream stream{bytes};
  OggVorbis_File vf;
  // A failed open frees everything it allocated; after a successful one ov_clear does.
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, ov_callbacks{stream_read, stream_seek, nullptr, stream_tell}) != 0)
    return fail(error, "not an Ogg Vorbis file");
  const vorbis_info* info = ov_info(&vf, -1);
  DecodedSound out;
  out.channels = info ? info->channels : 0;
  out.rate = info ? static_cast<int>(info->rate) : 0;
  const char* why = nullptr;
  if (out.channels < 1 || out.channels > 2) why = "not mono or stereo";
  else if (out.rate < 1 || out.rate > 384000) why = "sample rate out of range";
  if (!why) {
    // Pulled in pieces so that the length is known before the memory is spent.
    const size_t limit = static_cast<size_t>(kMaxClipSeconds) * static_cast<size_t>(out.rate) * static_cast<size_t>(out.channels);
    int16_t chunk[4096];
    for (;;) {
      int section = 0;
      const long got = ov_read(&vf, reinterpret_cast<char*>(chunk), sizeof chunk, 0, 2, 1, &section);
      if (got == OV_HOLE) continue;  // a damaged or missing page: the stream goes on after it
      if (got < 0) {
        why = "damaged Ogg Vorbis data";
        break;
      }
      if (got == 0) break;
      const vorbis_info* now = ov_info(&vf, section);
      if (!now || now->channels != out.channels || static_cast<int>(now->rate) != out.rate) {
        why = "the format changes inside the file";
        break;
      }
      out.samples.insert(out.samples.end(), chunk, chunk + static_cast<size_t>(got) / sizeof(int16_t));
      // Checked after each piece, so the overshoot is at most one chunk of 4096 samples. For 44100
      // Hz stereo the limit is 600 * 44100 * 2 = 52920000 samples.
      if (out.samples.size() > limit) {
        why = "longer than the longest clip accepted";
        break;
      }
    }
    if (!why && out.samples.size() < static_cast<size_t>(out.channels)) why = "no samples";
    out.samples.resize(out.samples.size() / static_cast<size_t>(out.channels) * static_cast<size_t>(out.channels));
  }
  ov_clear(&vf);
  if (why) return fail(error, why);
  return out;
#else
  (void)bytes;
  return fail(error, "this build has no Ogg Vorbis decoder");
#endif
}

// Each output frame is placed on the input's time line and blended from the two frames around it.
// From 22050 to 44100 Hz the step is 0.5, so output frame 3 falls at 1.5 and is the mean of input
// frames 1 and 2. `channels` must be at least 1, as it divides the sample count.
std::vector<int16_t> resample(std::span<const int16_t> samples, int channels, int from_rate, int to_rate) {
  const size_t ch = static_cast<size_t>(channels);
  const size_t in_frames = samples.size() / ch;
  if (from_rate == to_rate || in_frames == 0) return {samples.begin(), samples.begin() + static_cast<long>(in_frames * ch)};
  const size_t out_frames = static_cast<size_t>(std::llround(static_cast<double>(in_frames) * to_rate / from_rate));
  std::vector<int16_t> out(out_frames * ch);
  const double step = static_cast<double>(from_rate) / to_rate;
  for (size_t i = 0; i < out_frames; ++i) {
    const double src = static_cast<double>(i) * step;
    // Upsampling reaches past the last input frame: 2 frames doubled put output frame 3 at 1.5.
    // Both indices then stop at frame 1, which is held instead of reading beyond the samples.
    const size_t a = std::min(static_cast<size_t>(src), in_frames - 1);
    const size_t b = std::min(a + 1, in_frames - 1);
    const double t = src - static_cast<double>(a);
    for (size_t c = 0; c < ch; ++c) {
      const double v = samples[a * ch + c] * (1 - t) + samples[b * ch + c] * t;
      out[i * ch + c] = static_cast<int16_t>(std::lround(v));
    }
  }
  return out;
}

}  // namespace eng
