// Sound: the device, the three sound slots, the WAV reader and the software mixer.
#include "Common/JoyNetSoundHard/hl_sound.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/soundcard.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/hl_application.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_windows.h"
#include "Common/World/view_state.h"

int sound_on = 0;
int sound_inside_quiet = 0;
float sound_volume = 0;
// Gate for the whole mixer: while it is 0, playing, stopping, pitch changes and mixing return
// without touching the device. SND_init reports success by its return value and does not set this
// flag, while stop_device and SND_close clear it together with sound_fd.
int sound_ok = 0;
int sound_fd = -1;
std::string sound_device_path = "/dev/dsp";

sound_slot_ints sound_loaded{};
// Set by SND_play and cleared by stop_slot. A looping slot that is already requested is not
// started again, and SND_set_pitch_volume ignores a slot whose flag is 0. A one-shot keeps its
// flag after it has run out.
sound_slot_ints sound_requested{};
sound_slot_ints sound_looping{};
sound_slot_floats sound_duration{};
// Time, on the real_time clock, before which SND_play ignores a new request for a one-shot slot.
// Looping slots do not use it.
std::array<double, capacity::sound_slots> sound_busy_until{};
// Last pitch and volume applied, after Doppler, gains and clamping. Applied values lie in 0..100,
// so -1 matches none of them and forces the next update through.
sound_slot_floats sound_last_pitch{};
sound_slot_floats sound_last_volume{};
// Interleaved 16-bit samples: frame i of a stereo sound lies at 2 * i (left) and 2 * i + 1
// (right), of a mono sound at i.
std::array<std::vector<std::int16_t>, capacity::sound_slots> sound_samples;
std::array<sound_voice, capacity::sound_slots> sound_voices{};

// Camera factors that set_loop_levels renews in each mixed frame. SND_set_pitch_volume multiplies
// them into any slot, so a one-shot started later uses the values of the last mixed frame.
float sound_distance_gain = 1;
float sound_doppler = 1;
float sound_prev_distance = 0;

std::string message_text;
double message_expiry = 0;

namespace {

constexpr const char* unit_name = "Common/JoyNetSoundHard/hl_sound";

// Fragments of 2^8 = 256 bytes, at most 256 of them.
constexpr int fragment_request = 0x01000008;
constexpr int wanted_fragment_bytes = 256;
// Past this many queued fragments (about 70 ms at 256 bytes) a frame adds nothing.
constexpr int queued_fragments_max = 48;
constexpr int bytes_per_output_frame = 4;  // 16-bit stereo
// Gain of a full-scale sample at volume 1: 24000 / 32768 of full scale.
constexpr float mix_scale = 24000.0f / 32768.0f;
// Positions and lengths stay far below the int range whatever pitch or file size comes in.
constexpr double position_limit = 1 << 30;
// Sample data beyond this is refused as memory the module will not take.
constexpr std::uint32_t data_bytes_max = 1u << 30;

// Shared by the chunk search and the read helpers, which all continue from its current position,
// so one file is loaded at a time and the order of reads matters.
std::ifstream sound_stream;
int fragsize_warned = 0;

// The WAV file is read a block at a time through this buffer, and its tags are searched for in it
// (a byte at a time, a file of gigabytes held up the start for many seconds). Bytes begin..end
// are read from the file and not yet taken; `consumed` counts every byte read from the file.
struct wav_buffer {
    std::array<char, 1 << 16> bytes;
    std::size_t begin = 0, end = 0;
    std::streamoff consumed = 0;
};
wav_buffer wav;

std::size_t wav_buffered() { return wav.end - wav.begin; }

// Where the reader stands in the file.
std::streamoff wav_position() { return wav.consumed - static_cast<std::streamoff>(wav_buffered()); }

void wav_start() {
    wav.begin = wav.end = 0;
    wav.consumed = 0;
}

// Keeps the bytes not yet taken and reads more behind them; false at the end of the file.
bool wav_fill() {
    const std::size_t kept = wav_buffered();
    std::memmove(wav.bytes.data(), wav.bytes.data() + wav.begin, kept);
    wav.begin = 0;
    wav.end = kept;
    sound_stream.read(wav.bytes.data() + kept, static_cast<std::streamsize>(wav.bytes.size() - kept));
    const auto got = static_cast<std::size_t>(sound_stream.gcount());
    wav.end += got;
    wav.consumed += static_cast<std::streamoff>(got);
    return got > 0;
}

// Passes over n bytes (no more than the file holds past the reader).
void wav_skip(std::streamoff n) {
    if (n <= static_cast<std::streamoff>(wav_buffered())) {
        wav.begin += static_cast<std::size_t>(n);
        return;
    }
    n -= static_cast<std::streamoff>(wav_buffered());
    wav.begin = wav.end = 0;
    sound_stream.clear();
    sound_stream.seekg(n, std::ios::cur);
    wav.consumed += n;
}

// Gives 0 and leaves the state untouched when the query fails. Here fragments counts the free
// ones, so the queued ones are fragstotal - fragments, and bytes is what can be written without
// waiting.
int device_queue(int fd, sound_queue_state* state) {
    audio_buf_info info{};
    if (ioctl(fd, SNDCTL_DSP_GETOSPACE, &info) == -1) return 0;
    state->fragments = info.fragments;
    state->fragstotal = info.fragstotal;
    state->fragsize = info.fragsize;
    state->bytes = info.bytes;
    return 1;
}

void sound_alert(const std::string& l1, const std::string& l2, const std::string& l3, const std::string& l4,
                 int line) {
    MACIBM_alert(current_window, l1, l2, l3, l4, ALERT_FATAL, unit_name, line);
}

// Thrown after the fatal alert of a refused file, which returns only while another alert is
// showing: the load then stops with the slot as it was.
struct wav_refused {};

[[noreturn]] void refuse_wav(const std::string& l1, const std::string& l2, const std::string& l3,
                             const std::string& l4, int line) {
    sound_alert(l1, l2, l3, l4, line);
    throw wav_refused{};
}

// Gives false after the alert as well, so a caller leaves before indexing an array even if the
// alert returns.
bool slot_in_range(int slot) {
    if (slot >= 0 && slot < capacity::sound_slots) return true;
    SND_checkrange(slot);
    return false;
}

// The negated test also catches NaN, which would otherwise reach the integer conversion, where it
// is undefined.
int clamped_int(double v) {
    if (!(v > 0)) return 0;
    return static_cast<int>(std::min(v, position_limit));
}

// A value the mixer can use: non-finite or negative becomes 0.
float usable(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

bool read_bytes(void* into, std::size_t count) {
    auto* out = static_cast<char*>(into);
    while (count > 0) {
        if (wav_buffered() == 0 && !wav_fill()) return false;
        const std::size_t n = std::min(count, wav_buffered());
        std::memcpy(out, wav.bytes.data() + wav.begin, n);
        wav.begin += n;
        out += n;
        count -= n;
    }
    return true;
}

bool read_u32(std::uint32_t& v) {
    unsigned char b[4];
    if (!read_bytes(b, 4)) return false;
    // The top byte is widened to unsigned before the shift, since b[3] << 24 as an int would run
    // into the sign bit for values from 128 up.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

std::uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Leaves the voice's position alone, because SND_play rewinds it. Clearing the request is what
// lets a loop be started again.
void stop_slot(int s) {
    if (!sound_ok) return;
    if (sound_loaded[s] && sound_requested[s]) {
        sound_requested[s] = 0;
        sound_voices[s].playing = 0;
    }
}

// Gives up on the device for good: with sound_ok at 0 later frames return at once, so a failing
// device is reported once and not in every frame.
void stop_device(const char* why) {
    std::printf("SND(main): %s; sound stopped.\n", why);
    std::fflush(stdout);
    if (sound_fd != -1) close(sound_fd);
    sound_fd = -1;
    sound_ok = 0;
}

// Mixes one voice into the block; returns when the voice has nothing more for this block.
void mix_voice(int s, std::int32_t* block, int count) {
    sound_voice& v = sound_voices[s];
    const std::vector<std::int16_t>& data = sound_samples[s];
    // The end is still 0 until SND_set_pitch_volume has worked out a length for the slot, so such
    // a voice stays silent.
    if (v.frames <= 0 || v.end <= 0) return;
    if (data.size() < static_cast<std::size_t>(v.frames) * static_cast<std::size_t>(v.channels)) return;
    const float gain = v.volume * mix_scale;
    // A mono sound has one sample per frame, so the right side reads the same sample as the left.
    const int right_offset = v.channels == 2 ? 1 : 0;
    bool reported = false;
    for (int k = 0; k < count; ++k) {
        if (v.position >= v.end) {
            // The wrap lands where the data starts again, so one pass follows the last seamlessly.
            if (!v.looping) return;
            v.position = 0;
        }
        // Worked in double, since positions may reach 2^30 and a float holds whole numbers exactly
        // just up to 2^24. Position 3 at step 0.5 gives t = 1.5: frame 1, fraction 0.5, thus the
        // mean of frames 1 and 2.
        const double t = static_cast<double>(v.position) * v.step;
        const double whole = std::floor(t);
        const float fraction = static_cast<float>(t - whole);
        const long long i = static_cast<long long>(whole) % v.frames;
        // After the last frame the neighbour is frame 0: with 100 frames, i = 99 gives j = 0. This
        // keeps the read inside the data and joins the end of a loop to its start.
        const long long j = (i + 1) % v.frames;
        const std::int16_t* a = &data[static_cast<std::size_t>(i * v.channels)];
        const std::int16_t* b = &data[static_cast<std::size_t>(j * v.channels)];
        const float left = (a[0] + fraction * (b[0] - a[0])) * gain;
        const float right = (a[right_offset] + fraction * (b[right_offset] - a[right_offset])) * gain;
        // Reports at most once per call, so a loud passage does not print a line for every frame.
        // The sample is still added, and SND_mix_frame clamps the sum.
        if (!reported && (left > 32767 || right > 32767)) {
            std::printf("SND(%02d): Consistency check: v[%d] = %f!\n", s, left > 32767 ? 0 : 1,
                        static_cast<double>(left > 32767 ? left : right));
            reported = true;
        }
        // Volume is at most 100, so one voice adds at most 32768 * 100 * 24000 / 32768 =
        // 2,400,000, far inside 32 bits.
        block[2 * k] += static_cast<std::int32_t>(left);
        block[2 * k + 1] += static_cast<std::int32_t>(right);
        ++v.position;
    }
}

// Writes the whole buffer, retrying short writes and interruptions: false when the device failed.
bool write_all(const std::int16_t* samples, std::size_t bytes) {
    const char* p = reinterpret_cast<const char*>(samples);
    while (bytes > 0) {
        const ssize_t n = write(sound_fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as a failure too; otherwise the loop could spin without
        // progress.
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// The loops' level and the camera factors of this frame.
void set_loop_levels() {
    float source[3] = {};
    float level = 0;
    APPLICATION_sound_source(source, &level);
    double sq = 0;
    for (int k = 0; k < 3; ++k) {
        const double d = static_cast<double>(eye_pos[static_cast<std::size_t>(k)]) - static_cast<double>(source[k]);
        sq += d * d;
    }
    const float distance = static_cast<float>(std::sqrt(sq));
    const float rate = time_step > 0 ? (distance - sound_prev_distance) / time_step : 0.0f;
    sound_prev_distance = std::isfinite(distance) ? distance : 0.0f;

    sound_distance_gain = 1;
    sound_doppler = 1;
    if (external_view) {
        const float closeness = std::isfinite(distance) ? std::clamp(1 - 0.001f * distance, 0.0f, 1.0f) : 0.0f;
        sound_distance_gain = closeness * closeness;
        // The reference speed is a constant word nothing sets: without it the pitch stays put.
        const float reference = unit_constants[unit::sound_word];
        if (std::isfinite(reference) && reference > 0 && std::isfinite(rate))
            sound_doppler = 1 - std::clamp(rate / reference, -0.999f, 0.999f);
    }

    if (std::isfinite(level) && level >= 0.01f) SND_set_pitch_volume(SOUND_THRUSTERS, level, level);
    else SND_set_pitch_volume(SOUND_THRUSTERS, 1, 0);
    SND_set_pitch_volume(SOUND_AVIONICS, 1, 1);
}

}  // namespace

// SND_mix_frame asks for the queue through this pointer. A replacement must fill all four fields
// or return 0, which stops the sound.
int (*sound_queue_query)(int fd, sound_queue_state* state) = device_queue;

// Forgets which slots were loaded, so sounds have to be loaded after it. The descriptor reaches
// sound_fd only once the settings have been accepted; a refusal closes it and returns 0.
int SND_init() {
    sound_loaded.fill(0);
    sound_requested.fill(0);
    sound_looping.fill(0);
    sound_looping[SOUND_AVIONICS] = sound_looping[SOUND_THRUSTERS] = 1;
    fragsize_warned = 0;
    MACIBM_show_loading("Will init sound.");

    // Close-on-exec keeps a program started from this one from inheriting the device and holding
    // it open.
    const int fd = open(sound_device_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        MACIBM_show_loading("Linux sound initialization failed!");
        return 0;
    }
    auto refused = [fd](const char* text) {
        MACIBM_show_loading(text);
        close(fd);
        sound_fd = -1;
        return 0;
    };
    int format = AFMT_S16_LE;
    // The driver writes back what it granted, so success alone is not enough. The mixer produces
    // just this format, and another one would play as noise or at the wrong speed.
    if (ioctl(fd, SNDCTL_DSP_SETFMT, &format) == -1 || format != AFMT_S16_LE) return refused("Failed to set sample size!");
    int channels = 2;
    if (ioctl(fd, SNDCTL_DSP_CHANNELS, &channels) == -1 || channels != 2) return refused("Failed to set stereo!");
    int speed = sound_output_rate;
    if (ioctl(fd, SNDCTL_DSP_SPEED, &speed) == -1 || speed != sound_output_rate) return refused("Failed to set speed!");
    // OSS emulations grant other fragment sizes than asked for; the mixer sizes its writes by the
    // room the device reports, so any granted size will do.
    int fragments = fragment_request;
    if (ioctl(fd, SNDCTL_DSP_SETFRAGMENT, &fragments) == -1) return refused("Failed to set fragment size!");
    int block = 0;
    ioctl(fd, SNDCTL_DSP_GETBLKSIZE, &block);
    sound_fd = fd;
    return 1;
}

int SND_init_speech() {
    MACIBM_show_loading("Will init speech synthesis.");
    return 0;
}

void SND_checkrange(int slot) {
    if (slot < 0 || slot >= capacity::sound_slots)
        sound_alert("checkrange  sound  out of range hi!", "", "", "", __LINE__);
}

// Slot and channel numbers are the same. SND_play checks the range first, so the -1 does not reach
// its array index.
int SND_channel_of(int slot) {
    if (slot >= 0 && slot < capacity::sound_slots) return slot;
    sound_alert("Bad sound enum to find a channel for!", "", "", "", __LINE__);
    return -1;
}

int SND_find_chunk(const char tag[4]) {
    constexpr std::size_t tag_bytes = 4;
    for (;;) {
        const char* from = wav.bytes.data() + wav.begin;
        if (const void* hit = memmem(from, wav_buffered(), tag, tag_bytes)) {
            wav.begin += static_cast<std::size_t>(static_cast<const char*>(hit) - from) + tag_bytes;
            return 1;
        }
        // The last three bytes may be the start of the tag: they stay for the next block.
        if (wav_buffered() >= tag_bytes) wav.begin = wav.end - (tag_bytes - 1);
        if (!wav_fill()) {
            wav.begin = wav.end;
            return 0;
        }
    }
}

namespace {

void read_wav(int slot, const std::string& name) {
    std::string path = sounds_folder + name;
    convert_path(path);
    sound_stream.close();
    sound_stream.clear();
    sound_stream.open(path, std::ios::binary);
    if (!sound_stream.is_open()) refuse_wav("Cannot open a certain sound file!", path, "", "", __LINE__);
    // The stream closes however the reading ends.
    struct closer {
        ~closer() { sound_stream.close(); }
    } close_at_end;
    sound_stream.seekg(0, std::ios::end);
    const std::streamoff file_size = sound_stream.tellg();
    sound_stream.seekg(0, std::ios::beg);
    wav_start();
    auto fail = [&path](const char* text, int line) { refuse_wav(text, path, "", "", line); };
    const char* format_failed = "Failed to read format chunk opening sound.";

    if (!SND_find_chunk("RIFF")) fail("This is not a RIFF file.", __LINE__);
    if (!SND_find_chunk("WAVE")) fail("This is not a WAVE file.", __LINE__);
    if (!SND_find_chunk("fmt ")) fail("WAVE file has no fmt chunk.", __LINE__);
    std::uint32_t fmt_size = 0;
    if (!read_u32(fmt_size)) fail("Failed to read format size.", __LINE__);
    // The record's fields lie in its first 16 bytes; a longer record is read to 32 and the rest passed.
    if (fmt_size < 16) fail(format_failed, __LINE__);
    unsigned char record[32] = {};
    const std::uint32_t record_bytes = std::min<std::uint32_t>(fmt_size, sizeof record);
    if (!read_bytes(record, record_bytes)) fail(format_failed, __LINE__);
    if (fmt_size > record_bytes) {
        const std::streamoff rest = fmt_size - record_bytes;
        if (rest > file_size - wav_position()) fail(format_failed, __LINE__);
        wav_skip(rest);
    }
    const std::uint32_t format_tag = le16(record), channels = le16(record + 2), rate = le32(record + 4),
                        bits = le16(record + 14);
    if (format_tag != 1) refuse_wav("The sound file is not a PCM file!", "It must be!", "", path, __LINE__);
    if (rate != sound_file_rate)
        refuse_wav("This sound is not saved at 22050 hz! WAVs must be saved at 22050 hz! Open this sound with any "
                    "sound editing program and save it with a frequency of 22050 hz!",
                    "In Windows, you can use SoundRecorder, which comes with windws and can be run from "
                    "START:PROGRAMS:ACCESSORIES. Mac users SoundEdit or SoundApp.",
                    "Notify the designer of this airplane that their sounds are not all saved at 22050 hz, like "
                    "they must be!",
                    path, __LINE__);
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) fail(format_failed, __LINE__);

    if (!SND_find_chunk("data")) fail("WAVE file has no data chunk.", __LINE__);
    std::uint32_t data_bytes = 0;
    if (!read_u32(data_bytes)) fail("Failed to read data size.", __LINE__);
    const std::uint32_t frame_bytes = channels * bits / 8;
    if (data_bytes < frame_bytes) fail("The sound-file data chunk has no data.", __LINE__);
    // The size is checked against the file before anything is allocated for it.
    if (static_cast<std::streamoff>(data_bytes) > file_size - wav_position())
        fail("Failed to read data chunk opening sound.", __LINE__);
    if (data_bytes > data_bytes_max) fail("Failed to lock memory for data chunk opening sound.", __LINE__);
    const std::uint32_t frames = data_bytes / frame_bytes;
    std::vector<std::int16_t> samples;
    try {
        samples.resize(static_cast<std::size_t>(frames) * channels);
    } catch (const std::bad_alloc&) {
        fail("Failed to lock memory for data chunk opening sound.", __LINE__);
    }
    // The samples are converted block by block as they come through the buffer.
    const std::size_t sample_bytes = bits / 8;
    for (std::size_t n = 0; n < samples.size();) {
        if (wav_buffered() < sample_bytes && !wav_fill()) fail("Failed to read data chunk opening sound.", __LINE__);
        const std::size_t count = std::min(wav_buffered() / sample_bytes, samples.size() - n);
        const auto* raw = reinterpret_cast<const unsigned char*>(wav.bytes.data() + wav.begin);
        for (std::size_t k = 0; k < count; ++k, ++n) {
            samples[n] = bits == 8 ? static_cast<std::int16_t>(raw[k] * 256 - 32767)
                                   : static_cast<std::int16_t>(le16(&raw[2 * k]));
        }
        wav.begin += count * sample_bytes;
    }
    sound_samples[slot] = std::move(samples);

    sound_voice& v = sound_voices[slot];
    v = sound_voice{};
    v.looping = 0;
    v.channels = static_cast<int>(channels);
    v.bits = static_cast<int>(bits);
    v.frames = static_cast<int>(frames);
    v.play_rate = sound_file_rate;
    v.position = 0;
    v.end = 0;
    v.volume = 0;
    sound_loaded[slot] = 1;
    // A reloaded slot takes its next pitch and volume even when they equal the last ones.
    sound_last_pitch[slot] = -1;
    sound_last_volume[slot] = -1;
    SND_set_pitch_volume(slot, 1, 0);
    v.playing = 0;
    sound_duration[slot] = static_cast<float>(data_bytes) / static_cast<float>(rate);
}

}  // namespace

void SND_load_wav(int slot, const std::string&, const std::string& name) {
    if (!slot_in_range(slot)) return;
    try {
        read_wav(slot, name);
    } catch (const wav_refused&) {
    }
}

// Turns pitch and volume into the voice's step, length and gain. A change while the sound runs
// keeps its place in the data. Nothing happens unless the slot is loaded and requested.
void SND_set_pitch_volume(int slot, float pitch, float volume) {
    if (!slot_in_range(slot)) return;
    if (!sound_on || !sound_ok || !sound_loaded[slot] || !sound_requested[slot]) return;
    float p = usable(pitch), v = usable(volume);
    if (sound_inside_quiet && !external_view) v *= 0.25f;
    const float f = std::clamp(usable(p * sound_doppler), 0.0f, 100.0f);
    // With all other factors at 1, full volume gives 0.5. The product is checked again because
    // finite factors can still overflow to infinity.
    const float g = std::clamp(usable(v * sound_volume * 0.5f * sound_distance_gain), 0.0f, 100.0f);
    // The loops come here in every mixed frame, so unchanged values end the work early, except
    // during the first frame.
    if (!first_frame && f == sound_last_pitch[slot] && g == sound_last_volume[slot]) return;
    sound_last_pitch[slot] = f;
    sound_last_volume[slot] = g;

    // Pitch 0 plays as pitch 1, since a step of 0 would divide by zero in the length below.
    const float fp = f == 0 ? 1.0f : f;
    sound_voice& w = sound_voices[slot];
    const int rate = static_cast<int>(fp * sound_output_rate);
    // Rates are compared as whole numbers, so a pitch change too small to alter the rate is
    // dropped when the volume is the same too.
    if (rate == w.play_rate && g == w.volume) return;
    const int old_end = w.end;
    w.volume = g;
    w.play_rate = rate;
    // At pitch 1 the voice moves half a source frame per output frame, so 22050 source frames last
    // 44100 output frames.
    w.step = fp * 0.5f;
    const double length = static_cast<double>(w.frames) / w.step;
    // Scales the position by new length over old. With 1000 source frames, going from pitch 1 to 2
    // shortens the end from 2000 to 1000 and moves position 500 to 250: source frame 250 both
    // times. The old end is needed here, so the new one is stored afterwards.
    w.position = old_end > 0 ? clamped_int(w.position * length / old_end) : 0;
    w.end = clamped_int(length);
}

void SND_play(int slot, float pitch, float volume) {
    if (!slot_in_range(slot)) return;
    const int channel = SND_channel_of(slot);
    if (!sound_on || !sound_ok || !sound_loaded[slot]) return;
    // A running loop is left alone, so repeated requests do not throw it back to its start.
    if (sound_looping[slot] && sound_requested[slot]) return;
    // Has to precede SND_set_pitch_volume, which would otherwise return without setting the step
    // and length.
    sound_requested[slot] = 1;
    if (!sound_looping[slot]) {
        // A one-shot requested again before its busy time is over is dropped, not queued or
        // restarted.
        if (sound_busy_until[channel] > real_time) return;
        sound_busy_until[channel] = real_time + sound_duration[slot];
    }
    SND_set_pitch_volume(slot, pitch, volume);
    sound_voice& v = sound_voices[slot];
    v.playing = 1;
    // Comes after the pitch call, which may have rescaled the position left from the previous
    // playing.
    v.position = 0;
    v.looping = sound_looping[slot];
}

void SND_stop(int slot) {
    if (!slot_in_range(slot)) return;
    stop_slot(slot);
}

void SND_start_loops(int on) {
    if (on) {
        // Both loops start silent; the next SND_mix_frame gives them their real level through
        // set_loop_levels.
        SND_play(SOUND_AVIONICS, 1, 0);
        SND_play(SOUND_THRUSTERS, 1, 0);
        return;
    }
    // A click still sounding is left to finish: it is often the very click that left the flight.
    for (int s = 0; s < capacity::sound_slots; ++s)
        if (sound_looping[s]) stop_slot(s);
}

// One step of the sound per frame: set the levels, ask for the room in the queue, mix that much
// and write it. A voice advances just by the frames mixed here.
void SND_mix_frame() {
    if (!sound_ok) return;
    set_loop_levels();

    sound_queue_state queue;
    if (!sound_queue_query(sound_fd, &queue)) {
        stop_device("the sound device does not report its queue");
        return;
    }
    if (queue.fragsize != wanted_fragment_bytes && !fragsize_warned) {
        std::printf("SND(main): WARNING: wrong fragsize!\n");
        std::fflush(stdout);
        fragsize_warned = 1;
    }
    // With 256 fragments in total and 200 free, 56 are queued, which is over 48, so this frame
    // adds nothing. A short queue keeps new sounds from being heard late.
    if (queue.fragstotal - queue.fragments > queued_fragments_max) return;
    // Only what fits is written, so the write never waits and the voices advance by what was heard.
    const int count = std::clamp(queue.bytes / bytes_per_output_frame, 0, sound_block_frames);
    if (count == 0) return;

    // Sums are 32 bits wide so that loud voices can add up before clamping. They start at 0, so
    // with no voice playing silence is written and the queue stays fed.
    std::array<std::int32_t, 2 * sound_block_frames> sums{};
    for (int s = 0; s < capacity::sound_slots; ++s)
        if (sound_loaded[s] && sound_voices[s].playing) mix_voice(s, sums.data(), count);
    // Left uninitialised: the loop fills the first 2 * count samples, and exactly those are
    // written.
    std::array<std::int16_t, 2 * sound_block_frames> block;
    for (int n = 0; n < 2 * count; ++n)
        block[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(std::clamp(sums[static_cast<std::size_t>(n)], -32768, 32767));
    if (!write_all(block.data(), static_cast<std::size_t>(count) * bytes_per_output_frame))
        stop_device("writing to the sound device failed");
}

// Does nothing once sound_ok is 0, so it can be called again, or after stop_device has already
// closed the descriptor.
void SND_close() {
    if (!sound_ok) return;
    if (sound_fd != -1) close(sound_fd);
    sound_fd = -1;
    sound_ok = 0;
}

void set_message(const std::string& text, int timed) {
    message_text = text;
    // Longer texts stay longer: 40 characters expire at real_time + 6 + 5 = real_time + 11. An
    // untimed message leaves the earlier expiry value as it was.
    if (timed) message_expiry = real_time + 6 + 0.125 * static_cast<double>(text.size());
}
