// Sound: the WAV reader on crafted files through the program's own loader, the mixer writing to
// a pipe in place of the device, the device set-up, and the three generated sounds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Astrelle/camera.h"
#include "Astrelle/init_ships.h"
#include "Astrelle/ship_design.h"
#include "Common/Files/io_prefs.h"
#include "Common/Files/io_utils.h"
#include "Common/GenC/constants.h"
#include "Common/GenC/corvane_exception.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/JoyNetSoundHard/hl_sound.h"

namespace {

// ---- Crafted WAV files -------------------------------------------------------------------------

std::string le16(std::uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Splits the value so that the low half goes first: le32(40) gives the bytes 28 00 00 00 in hex.
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }
// The size counts the body alone, without the tag and the size field. No pad byte follows an odd
// body, so whatever is appended next starts right behind it. The tag has to be four characters
// long.
std::string chunk(const std::string& tag, const std::string& body) { return tag + le32(static_cast<std::uint32_t>(body.size())) + body; }
// The outer size covers the word WAVE and everything after it. For a 16-byte format record and
// four 16-bit samples that is 4 + 24 + 16 = 44.
std::string riff(const std::string& inner) { return "RIFF" + le32(static_cast<std::uint32_t>(4 + inner.size())) + "WAVE" + inner; }

struct format {
    // The defaults describe a sound the loader accepts: tag 1 is PCM, and 22050 is the one rate it
    // takes. A refusal case changes the fields it is about.
    std::uint32_t tag = 1, channels = 1, rate = 22050, bits = 16;
};
// The 16 bytes of the format record.
std::string fmt_record(const format& f) {
    // Bytes per frame, in whole numbers: 16-bit stereo gives 2 * 16 / 8 = 4, while one channel of
    // 4 bits gives 0.
    const std::uint32_t align = f.channels * f.bits / 8;
    return le16(f.tag) + le16(f.channels) + le32(f.rate) + le32(f.rate * align) + le16(align) + le16(f.bits);
}
// The cast to unsigned keeps the two's complement bits, so -200 becomes FF38 in hex and is stored
// as 38 FF.
std::string pcm16(const std::vector<std::int16_t>& samples) {
    std::string s;
    for (std::int16_t v : samples) s += le16(static_cast<std::uint16_t>(v));
    return s;
}
// The data is written as 16-bit samples whatever f.bits says, so f should keep 16 bits here. For
// two channels the samples are taken as interleaved left and right.
std::string plain_wav(const std::vector<std::int16_t>& samples, const format& f = {}) {
    return riff(chunk("fmt ", fmt_record(f)) + chunk("data", pcm16(samples)));
}

// Scripted answers of the device's queue report.
sound_queue_state scripted_queue;
// Takes the place of the device's own query, since a pipe has no sound queue to report on. It
// ignores the descriptor and answers with whatever the test last put in scripted_queue.
int scripted_query(int, sound_queue_state* state) {
    *state = scripted_queue;
    return 1;
}

// About 0.7324. A voice is further halved at volume 1, which leaves about 0.366, so a full-scale
// sample comes out near 12,000.
constexpr float click_gain = 24000.0f / 32768.0f;  // a sample's gain at volume 1

// The sound code keeps its state in globals, so each test starts by setting them to known values.
// The mixer writes into a pipe whose other end mix() reads, and a scripted queue report decides
// how much it may write.
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests catch CorvaneException to read the alert's lines, so a fatal alert has to
        // throw here.
        fatal_alerts_throw = true;
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("astrelle_sound_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        sounds_folder = dir_.string() + "/";

        sound_ok = 1;
        sound_on = 1;
        sound_volume = 1;
        sound_inside_quiet = 0;
        sound_loaded.fill(0);
        sound_requested.fill(0);
        // The first two slots are loops and the click is a one-shot sound.
        sound_looping = {1, 1, 0};
        sound_busy_until.fill(0);
        sound_distance_gain = sound_doppler = 1;
        sound_prev_distance = 0;
        // A reference speed of zero leaves the pitch shift out. The Doppler test sets its own
        // value.
        unit_constants[unit::sound_word] = 0;
        external_view = 0;
        first_frame = 0;
        // Well past the zeros in sound_busy_until, so no slot counts as still sounding when a test
        // begins.
        real_time = 100;
        time_step = 0.02f;
        std::memset(&ships[0], 0, sizeof(ShipState));
        std::memset(&ship_designs[0], 0, sizeof(ShipDesign));
        eye_pos = {0, 0, 0};

        ASSERT_EQ(pipe(fds_), 0);
        // Only the read end is made non-blocking. Without this, mix() would hang on its last read
        // once the pipe is empty.
        fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        sound_fd = fds_[1];
        saved_query_ = sound_queue_query;
        sound_queue_query = scripted_query;
        // Room for exactly one block, so that by default one call of the mixer yields one block.
        room(sound_block_frames);
    }
    void TearDown() override {
        sound_queue_query = saved_query_;
        if (fds_[0] >= 0) close(fds_[0]);
        // The write end is closed only while sound_fd still refers to it. A test that closes it
        // early sets fds_[1] to -1, which prevents a second close of a number that may by then
        // belong to another file.
        if (sound_fd == fds_[1] && fds_[1] >= 0) close(fds_[1]);
        sound_fd = -1;
        sound_ok = 0;
        // With an error code the removal reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // A queue of 256 fragments of 256 bytes with room for this many stereo frames.
    static void room(int frames) { scripted_queue = {256, 256, 256, frames * 4}; }

    std::string write_file(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the file.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    // Every call overwrites the same file. Loading several slots in a row still works because the
    // samples are held in memory, one vector per slot.
    void load(int slot, const std::vector<std::int16_t>& samples, const format& f = {}) {
        write_file("slot.wav", plain_wav(samples, f));
        SND_load_wav(slot, "", "slot.wav");
    }
    // One frame of the mixer; what it wrote, as interleaved left and right samples.
    std::vector<std::int16_t> mix() {
        // The mixer's output goes into the pipe first and is read back afterwards, so the pipe has
        // to hold everything written by one call.
        SND_mix_frame();
        std::vector<std::int16_t> out;
        std::int16_t buffer[4096];
        for (;;) {
            const ssize_t n = read(fds_[0], buffer, sizeof buffer);
            // An empty non-blocking pipe gives -1 and a closed one gives 0; either ends the loop.
            // The result is then empty if the mixer wrote nothing, which differs from a block of
            // silence.
            if (n <= 0) break;
            out.insert(out.end(), buffer, buffer + n / 2);
        }
        return out;
    }

    std::filesystem::path dir_;
    int fds_[2] = {-1, -1};
    int (*saved_query_)(int, sound_queue_state*) = nullptr;
};

// The parentheses matter: braces would build a vector of the two elements n and v instead of n
// copies of v.
std::vector<std::int16_t> constant(int n, std::int16_t v) { return std::vector<std::int16_t>(static_cast<std::size_t>(n), v); }

// ---- The WAV reader ----------------------------------------------------------------------------

TEST_F(Sound, WavReaderRefusesWhatItCannotPlayAndReadsTheRest) {
    const std::vector<std::int16_t> four = {100, -200, 300, -400};
    const std::string data4 = chunk("data", pcm16(four));
    const std::string fmt = chunk("fmt ", fmt_record({}));
    // A valid 16-byte record with a longer tail, in which a decoy data tag claims 9999 bytes. A
    // reader that searched the tail for the tag would take the decoy and fail, as the file is far
    // shorter.
    std::string long_fmt = fmt_record({}) + std::string(16, '\0') + "data" + le32(9999) + std::string(4, 'x');
    struct Case {
        // The expected frames, channels and bits are looked at only when line1 is null; refused
        // cases leave them at their defaults. Frames count a left and right pair as one, so the
        // four samples make 2 stereo frames.
        const char* name;
        std::string bytes;
        const char* line1;  // nullptr: read
        int frames = 0, channels = 1, bits = 16;
    };
    // The junk bytes between chunks mean the reader must search for a tag rather than hop from
    // chunk to chunk, and the search for data begins after the format record. Sizes are tested at
    // their edges: 9 bytes claimed with 8 present, a size of 4 GiB less one, and 2 bytes of stereo
    // data, which is half a frame and so counts as none. The ADPCM case also has 4 bits per
    // sample, yet the complaint expected is the one about PCM.
    const Case cases[] = {
        {"plain", riff(fmt + data4), nullptr, 4},
        {"fmt after another chunk, bytes between", riff(chunk("LIST", "INFOsome text") + "junk" + fmt + "zz" + data4),
         nullptr, 4},
        {"fmt of 40 bytes: the tail is passed over, not scanned", riff(chunk("fmt ", long_fmt) + data4), nullptr, 4},
        {"stereo", riff(chunk("fmt ", fmt_record({1, 2, 22050, 16})) + data4), nullptr, 2, 2},
        {"8-bit", riff(chunk("fmt ", fmt_record({1, 1, 22050, 8})) + chunk("data", "\x80\x81\xff")), nullptr, 3, 1, 8},
        {"no RIFF", "WAVE" + fmt + data4, "This is not a RIFF file."},
        {"no WAVE", "RIFF" + le32(40) + fmt + data4, "This is not a WAVE file."},
        {"no fmt", riff(data4), "WAVE file has no fmt chunk."},
        {"data before fmt", riff(data4 + fmt), "WAVE file has no data chunk."},
        {"ends after the fmt tag", riff("fmt "), "Failed to read format size."},
        {"fmt of 14 bytes", riff(chunk("fmt ", fmt_record({}).substr(0, 14)) + data4),
         "Failed to read format chunk opening sound."},
        {"fmt of 40 bytes cut short", riff("fmt " + le32(40) + fmt_record({})), "Failed to read format chunk opening sound."},
        {"0 channels", riff(chunk("fmt ", fmt_record({1, 0, 22050, 16})) + data4),
         "Failed to read format chunk opening sound."},
        {"3 channels", riff(chunk("fmt ", fmt_record({1, 3, 22050, 16})) + data4),
         "Failed to read format chunk opening sound."},
        {"12 bits", riff(chunk("fmt ", fmt_record({1, 1, 22050, 12})) + data4), "Failed to read format chunk opening sound."},
        {"ADPCM", riff(chunk("fmt ", fmt_record({17, 1, 22050, 4})) + data4), "The sound file is not a PCM file!"},
        {"44100 Hz", riff(chunk("fmt ", fmt_record({1, 1, 44100, 16})) + data4),
         "This sound is not saved at 22050 hz! WAVs must be saved at 22050 hz! Open this sound with any sound editing "
         "program and save it with a frequency of 22050 hz!"},
        {"no data", riff(fmt), "WAVE file has no data chunk."},
        {"ends after the data tag", riff(fmt + "data"), "Failed to read data size."},
        {"data size 0", riff(fmt + chunk("data", "")), "The sound-file data chunk has no data."},
        {"1-byte data chunk", riff(fmt + chunk("data", "\x01")), "The sound-file data chunk has no data."},
        {"stereo data of one sample", riff(chunk("fmt ", fmt_record({1, 2, 22050, 16})) + chunk("data", "\x01\x02")),
         "The sound-file data chunk has no data."},
        {"data size beyond the file", riff(fmt + "data" + le32(9) + pcm16(four)), "Failed to read data chunk opening sound."},
        {"data size 4 GiB", riff(fmt + "data" + le32(0xFFFFFFFFu) + pcm16(four)), "Failed to read data chunk opening sound."},
    };
    for (const Case& c : cases) {
        const std::string path = write_file("crafted.wav", c.bytes);
        // Cleared for each case, or the flag left by an earlier successful read would spoil the
        // check that a refused file leaves the slot unloaded.
        sound_loaded[0] = 0;
        try {
            SND_load_wav(0, "", "crafted.wav");
            if (c.line1) {
                // Reached only if the loader returned normally. The failure is recorded and the
                // loop moves on, so one bad case does not hide the others.
                ADD_FAILURE() << c.name << ": read, expected \"" << c.line1 << "\"";
                continue;
            }
            EXPECT_EQ(sound_loaded[0], 1) << c.name;
            EXPECT_EQ(sound_voices[0].frames, c.frames) << c.name;
            EXPECT_EQ(sound_voices[0].channels, c.channels) << c.name;
            EXPECT_EQ(sound_voices[0].bits, c.bits) << c.name;
            EXPECT_EQ(sound_voices[0].playing, 0) << c.name;
        } catch (const CorvaneException& e) {
            if (!c.line1) {
                ADD_FAILURE() << c.name << ": refused with \"" << e.line1 << "\"";
                continue;
            }
            EXPECT_EQ(e.line1, c.line1) << c.name;
            EXPECT_EQ(sound_loaded[0], 0) << c.name;
            // The path stands on the second line, or last on the alerts with lines of their own.
            if (e.line2 == "It must be!" || e.line1.rfind("This sound is not saved", 0) == 0) EXPECT_EQ(e.line4, path) << c.name;
            else EXPECT_EQ(e.line2, path) << c.name;
        }
    }
}

// Long files: tags, records and samples wherever they fall, straddling every boundary a reader
// might cut the file at (4 KiB, 64 KiB, 1 MiB), and files that are no sound at all.
TEST_F(Sound, WavReaderFindsTagsAndSamplesAnywhereInLongFiles) {
    const std::string fmt = chunk("fmt ", fmt_record({}));
    std::vector<std::int16_t> ramp(150000);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 7919);
    const std::string long_data = chunk("data", pcm16(ramp));
    const std::vector<std::int16_t> four = {100, -200, 300, -400};
    const std::string data4 = chunk("data", pcm16(four));
    // Junk without any tag in it, so that a tag lands where the case puts it.
    auto junk = [](std::size_t n) { return std::string(n, 'x'); };
    struct Case {
        std::string name;
        std::string bytes;
        const char* line1;  // nullptr: read, with these samples
        std::vector<std::int16_t> samples = {};
        int channels = 1, bits = 16;
    };
    std::vector<Case> cases;
    for (const std::size_t boundary : {std::size_t{4096}, std::size_t{65536}, std::size_t{1} << 20}) {
        for (std::size_t before = 0; before <= 4; ++before) {
            const std::string at = " " + std::to_string(before) + " before " + std::to_string(boundary);
            // Each tag in turn starts `before` bytes ahead of the boundary (a cut inside it for 1 to 3).
            cases.push_back({"RIFF" + at, junk(boundary - before) + riff(fmt + data4), nullptr, four});
            cases.push_back({"WAVE" + at, "RIFF" + le32(0) + junk(boundary - before - 8) + "WAVE" + fmt + data4, nullptr,
                             four});
            const std::string head = "RIFF" + le32(0) + "WAVE";
            cases.push_back({"fmt" + at, head + junk(boundary - before - head.size()) + fmt + data4, nullptr, four});
            const std::string with_fmt = head + fmt;
            cases.push_back(
                {"data" + at, with_fmt + junk(boundary - before - with_fmt.size()) + data4, nullptr, four});
        }
        // The format record and the data size cut by the boundary.
        const std::string head = "RIFF" + le32(0) + "WAVE";
        for (std::size_t into = 1; into <= 15; into += 7) {
            cases.push_back({"fmt record cut " + std::to_string(into) + " in at " + std::to_string(boundary),
                             head + junk(boundary - into - 8 - head.size()) + fmt + data4, nullptr, four});
            cases.push_back({"data size cut " + std::to_string(into % 4) + " in at " + std::to_string(boundary),
                             head + fmt + junk(boundary - into % 4 - 4 - head.size() - fmt.size()) + data4, nullptr,
                             four});
        }
    }
    // Samples across many boundaries; a format record whose passed-over tail is long and holds a
    // "data" tag that is not scanned.
    cases.push_back({"300,000 bytes of samples", riff(fmt + long_data), nullptr, ramp});
    cases.push_back({"a tail of 200,000 bytes in the fmt chunk",
                     riff(chunk("fmt ", fmt_record({}) + junk(100000) + "data" + le32(8) + junk(99992)) + data4), nullptr,
                     four});
    cases.push_back({"the data chunk up to the last byte of a long file", riff(fmt + junk(70000)) + long_data, nullptr,
                     ramp});
    cases.push_back({"8-bit stereo after 70,000 bytes",
                     riff(junk(70000) + chunk("fmt ", fmt_record({1, 2, 22050, 8})) + chunk("data", std::string("\x00\x80\xff\x01\x02", 5))),
                     nullptr, {-32767, 1, 32513, -32511}, 2, 8});
    cases.push_back({"an odd byte after the last sample", riff(fmt + chunk("data", pcm16(four) + "z")), nullptr, four});
    // Tags that begin inside a false start.
    cases.push_back({"RRIFF and WWAVE", "RRIF" + junk(3) + "RRIFF" + le32(0) + "WWAVEWAV" + fmt + data4, nullptr, four});
    cases.push_back({"dadata", "RIFF" + le32(0) + "WAVE" + fmt + "dadadat" + data4, nullptr, four});
    // Refused.
    cases.push_back({"3 MiB of zeros", std::string(3u << 20, '\0'), "This is not a RIFF file."});
    cases.push_back({"an empty file", "", "This is not a RIFF file."});
    cases.push_back({"a file ending in RIF", junk(70000) + "RIF", "This is not a RIFF file."});
    cases.push_back({"a tail beyond the file", "RIFF" + le32(0) + "WAVE" + "fmt " + le32(100000) + fmt_record({}) +
                                                    junk(50000) + data4,
                     "Failed to read format chunk opening sound."});
    cases.push_back({"no data after 2 MiB", riff(fmt + junk(2u << 20) + "dat"), "WAVE file has no data chunk."});
    cases.push_back({"data one byte beyond a long file", riff(fmt) + "data" + le32(300001) + pcm16(ramp),
                     "Failed to read data chunk opening sound."});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file("long.wav", c.bytes);
        sound_loaded[0] = 0;
        try {
            SND_load_wav(0, "", "long.wav");
            if (c.line1) {
                ADD_FAILURE() << "read, expected \"" << c.line1 << "\"";
                continue;
            }
            EXPECT_EQ(sound_loaded[0], 1);
            EXPECT_EQ(sound_voices[0].channels, c.channels);
            EXPECT_EQ(sound_voices[0].bits, c.bits);
            EXPECT_EQ(sound_voices[0].frames, static_cast<int>(c.samples.size()) / c.channels);
            EXPECT_TRUE(sound_samples[0] == c.samples) << "the samples differ";
        } catch (const CorvaneException& e) {
            if (!c.line1) {
                ADD_FAILURE() << "refused with \"" << e.line1 << "\"";
                continue;
            }
            EXPECT_EQ(e.line1, c.line1);
            EXPECT_EQ(e.line2, path);
            EXPECT_EQ(sound_loaded[0], 0);
        }
    }

    // A folder in the sound's place is opened and read as nothing.
    std::filesystem::create_directory(dir_ / "folder.wav");
    try {
        SND_load_wav(0, "", "folder.wav");
        ADD_FAILURE() << "a folder was read";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "This is not a RIFF file.");
    }
}

TEST_F(Sound, WavReaderSamplesAndAMissingFile) {
    // The explicit length of 3 keeps the final zero byte, which would otherwise end the string
    // early.
    write_file("eight.wav", riff(chunk("fmt ", fmt_record({1, 1, 22050, 8})) + chunk("data", std::string("\x80\xff\x00", 3))));
    SND_load_wav(1, "", "eight.wav");
    // 8-bit samples are unsigned with their middle at 128, and are widened as (b - 128) * 256 + 1:
    // 128 gives 1, 255 gives 127 * 256 + 1 = 32513, and 0 gives -32767.
    EXPECT_EQ(sound_samples[1], (std::vector<std::int16_t>{1, 32513, -32767}));
    // 16-bit samples pass through unchanged, including both ends of the range.
    load(2, {1, -2, 32767, -32768});
    EXPECT_EQ(sound_samples[2], (std::vector<std::int16_t>{1, -2, 32767, -32768}));
    // Duration: the data chunk's bytes over the rate.
    EXPECT_FLOAT_EQ(sound_duration[2], 8.0f / 22050);

    try {
        SND_load_wav(0, "", "no such sound.wav");
        ADD_FAILURE() << "a missing file was read";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "Cannot open a certain sound file!");
        EXPECT_NE(e.line2.find("no such sound.wav"), std::string::npos);
    }
}

TEST_F(Sound, SlotsOutOfRangeAreFatal) {
    try {
        // The slots are 0 to 2, so 3 is the first one past the end. The line after the call runs
        // only if nothing was thrown.
        SND_play(3, 1, 1);
        ADD_FAILURE() << "slot 3 played";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "checkrange  sound  out of range hi!");
    }
    try {
        SND_channel_of(-1);
        ADD_FAILURE() << "slot -1 has a channel";
    } catch (const CorvaneException& e) {
        EXPECT_EQ(e.line1, "Bad sound enum to find a channel for!");
    }
}

// ---- The mixer ---------------------------------------------------------------------------------

TEST_F(Sound, ClickMixesAtItsGainInterpolatedToTheOutputRate) {
    load(SOUND_CLICK, {0, 8000, 16000, -16000});
    SND_play(SOUND_CLICK, 1, 1);
    const std::vector<std::int16_t> out = mix();
    ASSERT_EQ(out.size(), 2u * sound_block_frames);  // the whole room, silence included
    // Volume 1 at master volume 1 mixes at half gain; each source frame lasts two output frames,
    // the second halfway to the next.
    const float g = 0.5f * click_gain;
    // The odd entries are midpoints: 4000 lies between 0 and 8000, and 0 between 16000 and -16000.
    // After the last sample the sound runs towards silence, so its midpoint is -8000.
    const float expected[8] = {0, 4000, 8000, 12000, 16000, 0, -16000, -8000};
    for (int k = 0; k < 8; ++k) {
        // The cast cuts towards zero as the mixer does: 8000 * g is about 2929.7 and is expected
        // as 2929.
        EXPECT_EQ(out[2 * k], static_cast<std::int16_t>(expected[k] * g)) << k;
        EXPECT_EQ(out[2 * k + 1], out[2 * k]) << k;  // mono feeds both sides
    }
    // Eight stereo frames are 16 samples; everything after them in the block must be silent.
    for (std::size_t n = 16; n < out.size(); ++n) ASSERT_EQ(out[n], 0) << n;

    // A click while the first still sounds is dropped; once its time has passed it plays again.
    real_time += sound_duration[SOUND_CLICK] / 2;
    SND_play(SOUND_CLICK, 1, 1);
    // Entry 6 is the left side of frame 3, which would hold 12000 * g if the click had played. The
    // first block already held the whole click, so it is the clock and not the voice's progress
    // that makes the second one drop.
    EXPECT_EQ(mix()[6], 0);
    real_time += sound_duration[SOUND_CLICK];
    SND_play(SOUND_CLICK, 1, 1);
    EXPECT_EQ(mix()[6], static_cast<std::int16_t>(12000 * g));

    // Leaving the flight stops the loops, not a click still sounding: it is often the very click
    // that left.
    real_time += sound_duration[SOUND_CLICK];
    SND_play(SOUND_CLICK, 1, 1);
    SND_start_loops(0);
    EXPECT_EQ(mix()[6], static_cast<std::int16_t>(12000 * g));
}

TEST_F(Sound, LoopsWrapSeamlessly) {
    // Three whole periods of a sine in 500 samples.
    std::vector<std::int16_t> sine(500);
    // Because three periods fit exactly, the value that would follow sample 499 equals sample 0,
    // and the sine itself has no jump at the wrap.
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<std::int16_t>(std::lround(16000 * std::sin(6.283185307179586 * 3 * static_cast<double>(i) / 500)));
    load(SOUND_AVIONICS, sine);
    SND_start_loops(1);
    std::vector<std::int16_t> left;
    for (int frame = 0; frame < 3; ++frame) {
        // The loop's position carries over from call to call, so the three blocks join into one
        // continuous signal. The left side is enough, as mono feeds both.
        const std::vector<std::int16_t> out = mix();
        for (std::size_t n = 0; n < out.size(); n += 2) left.push_back(out[n]);
    }
    ASSERT_EQ(left.size(), 3u * sound_block_frames);
    // One pass is 1000 output frames: the output repeats with exactly that period, and no step
    // across a wrap is larger than the steps inside a pass.
    const int pass = 1000;
    for (std::size_t n = 0; n + pass < left.size(); ++n) ASSERT_EQ(left[n + pass], left[n]) << n;
    // The largest step is kept separately for the two kinds of place. At n = 1000 the step runs
    // from the last frame of one pass to the first of the next and counts as across; the others
    // count as inside.
    int inside = 0, across = 0;
    for (std::size_t n = 1; n < left.size(); ++n) {
        const int step = std::abs(left[n] - left[n - 1]);
        (n % pass == 0 ? across : inside) = std::max(n % pass == 0 ? across : inside, step);
    }
    EXPECT_LE(across, inside);
    // Silence would pass every check above, so the loop must also be heard. Its peak should be
    // about 16000 * 0.366 = 5859.
    EXPECT_GT(*std::max_element(left.begin(), left.end()), 5000);

    // A loop already running is not restarted; after a stop, the next start begins again.
    const int position = sound_voices[SOUND_AVIONICS].position;
    SND_start_loops(1);
    EXPECT_EQ(sound_voices[SOUND_AVIONICS].position, position);
    SND_start_loops(0);
    EXPECT_EQ(sound_voices[SOUND_AVIONICS].playing, 0);
    EXPECT_EQ(sound_requested[SOUND_AVIONICS], 0);
    SND_start_loops(1);
    EXPECT_EQ(sound_voices[SOUND_AVIONICS].position, 0);
    EXPECT_EQ(mix()[0], left[0]);
}

// The avionics loop's level in the output, for a constant sound.
class SoundLevels : public Sound {
protected:
    // The base set-up has to come first, since loading needs its folder. With a constant sound
    // every output sample shows the level, wherever the loop stands.
    void SetUp() override {
        Sound::SetUp();
        load(SOUND_AVIONICS, constant(1000, 16000));
        SND_start_loops(1);
    }
    int level() {
        first_frame = 1;  // take the new factors whatever the last values were
        const std::vector<std::int16_t> out = mix();
        first_frame = 0;
        // -1 tells a mixer that wrote nothing apart from one that wrote silence, which gives 0.
        return out.empty() ? -1 : out[0];
    }
};

TEST_F(SoundLevels, QuietInsideMixesTheCockpitAtAQuarter) {
    // 16000 * 0.5 * 0.7324 is about 5859. The cockpit level expected below is a quarter of that,
    // about 1464.
    const int loud = static_cast<int>(16000 * 0.5f * click_gain);
    EXPECT_EQ(level(), loud);
    sound_inside_quiet = 1;
    const int cockpit = level();
    external_view = 1;  // the chase view, at distance 0
    EXPECT_EQ(level(), loud);
    EXPECT_EQ(cockpit, static_cast<int>(16000 * 0.125f * click_gain));
}

TEST_F(SoundLevels, OutsideViewsFadeWithTheCameraDistance) {
    external_view = 1;
    ships[0].pos[0] = 2000;
    // The offset from the ship is (0, 300, -400), whose length is 500.
    eye_pos = {2000, 300, -400};  // 500 m away
    const int half_way = level();
    EXPECT_FLOAT_EQ(sound_distance_gain, 0.25f);
    EXPECT_EQ(half_way, static_cast<int>(16000 * 0.5f * 0.25f * click_gain));
    eye_pos = {2000, 1000, 0};
    // At 1000 m the sound has faded out completely.
    EXPECT_EQ(level(), 0);
    EXPECT_FLOAT_EQ(sound_distance_gain, 0);
    // The camera was moving away, but with no reference speed set the pitch stays as it was.
    EXPECT_FLOAT_EQ(sound_doppler, 1);
    // Back in the cockpit the distance gain of 0 must no longer count, though the camera is still
    // 1000 m away.
    external_view = 0;
    EXPECT_EQ(level(), static_cast<int>(16000 * 0.5f * click_gain));
}

TEST_F(SoundLevels, DopplerFollowsTheDistanceRateOnceAReferenceIsSet) {
    unit_constants[unit::sound_word] = 340;
    external_view = 1;
    eye_pos = {0, 0, 10};
    // Mixed for its side effect: it leaves 10 m as the previous distance, from which the next call
    // works out the speed.
    level();
    eye_pos = {0, 0, 10 + 3.4f};  // 170 m/s away over 0.02 s
    level();
    // The factor is 1 - 170 / 340 = 0.5. Applied to the normal step of 0.5 source frames per
    // output frame, it gives the 0.25 checked next.
    EXPECT_NEAR(sound_doppler, 0.5f, 1e-3);
    EXPECT_NEAR(sound_voices[SOUND_AVIONICS].step, 0.25f, 1e-3);
    eye_pos = {0, 0, 100000};  // far beyond the reference speed: held, and finite
    level();
    // The speed is now about 5 million m/s, and the formula alone would go far below zero. The
    // floor of 0.001 keeps the loop moving forwards.
    EXPECT_NEAR(sound_doppler, 0.001f, 1e-4);
}

TEST_F(Sound, AFullQueueWritesNothingAndVoicesAdvanceOnlyByWhatWasWritten) {
    load(SOUND_AVIONICS, constant(1000, 1000));
    SND_start_loops(1);
    // Almost 53,000 bytes are still free here, so it is the amount already queued, not a lack of
    // room, that makes the mixer skip the frame.
    scripted_queue = {256 - 49, 256, 256, (256 - 49) * 256};  // 49 fragments queued
    EXPECT_TRUE(mix().empty());
    EXPECT_EQ(sound_voices[SOUND_AVIONICS].position, 0);
    room(0);
    EXPECT_TRUE(mix().empty());
    scripted_queue = {1, 4, 1024, 1000};  // an emulation's small queue: 250 frames fit
    // 1000 bytes at 4 bytes a frame are 250 frames, or 500 samples. The voice's position counts
    // output frames, so it moves by 250 as well.
    EXPECT_EQ(mix().size(), 500u);
    EXPECT_EQ(sound_voices[SOUND_AVIONICS].position, 250);
}

TEST_F(Sound, NoThrustGivesASilentLoopAtPitchOneNotANumber) {
    load(SOUND_THRUSTERS, constant(1000, 20000));
    SND_start_loops(1);
    // An engine without thrust is left out of the level; there is no other engine.
    ship_designs[0].engine_type[0] = 4;
    // The force is not zero, so a level taken as force over thrust would divide by zero. The
    // expected result is volume 0 at the normal step.
    ship_designs[0].engine_thrust[0] = 0;
    ship_designs[0].engine_vector[0][2] = -1;
    ships[0].thruster_force[0][2] = 5000;
    std::vector<std::int16_t> out = mix();
    // A reference to the live voice, so the checks further down see its state after each later
    // call.
    const sound_voice& v = sound_voices[SOUND_THRUSTERS];
    EXPECT_EQ(v.volume, 0);
    EXPECT_FLOAT_EQ(v.step, 0.5f);
    EXPECT_TRUE(std::isfinite(sound_last_pitch[SOUND_THRUSTERS]));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));

    // An engine at full force: level 1, within the rounding of the term count.
    ship_designs[0].engine_thrust[0] = 5000;
    out = mix();
    // The force equals the thrust, which makes the level 1, and level 1 mixes at half gain.
    EXPECT_NEAR(v.volume, 0.5f, 1e-3);
    EXPECT_NEAR(v.step, 0.5f, 1e-3);
    // 20000 * 0.5 * 0.7324 is about 7324.
    EXPECT_GT(out.back(), 7000);

    // Values that are not numbers come in as silence.
    SND_set_pitch_volume(SOUND_THRUSTERS, std::nanf(""), std::nanf(""));
    EXPECT_EQ(v.volume, 0);
    EXPECT_FLOAT_EQ(v.step, 0.5f);
    // A negative pitch would run the loop backwards; it is replaced by pitch 1.
    SND_set_pitch_volume(SOUND_THRUSTERS, -3, 1);
    EXPECT_FLOAT_EQ(v.step, 0.5f);
}

TEST_F(Sound, ThreeFullScaleVoicesSaturate) {
    for (const std::int16_t full : {std::int16_t{32767}, std::int16_t{-32768}}) {
        load(SOUND_AVIONICS, constant(100, full));
        load(SOUND_THRUSTERS, constant(100, full));
        load(SOUND_CLICK, constant(100, full));
        ship_designs[0].engine_type[0] = 4;
        ship_designs[0].engine_thrust[0] = 5000;
        ship_designs[0].engine_vector[0][2] = -1;
        ships[0].thruster_force[0][2] = 5000;
        // The clock stands still between the two rounds, so without this the second click would be
        // dropped as still sounding.
        sound_busy_until.fill(0);
        // A running loop is not restarted, so the loops of the first round are stopped before they
        // are started with the new samples.
        SND_start_loops(0);
        SND_start_loops(1);
        SND_play(SOUND_CLICK, 1, 1);
        const std::vector<std::int16_t> out = mix();
        ASSERT_FALSE(out.empty());
        // Entry 20 is frame 10, well inside the click's 200 output frames, so all three voices
        // sound there. Their sum of about 36,000 is beyond the 16-bit range.
        EXPECT_EQ(out[20], full) << full;  // each alone stays near 12,000; together they stop at the range
    }
}

TEST_F(Sound, WarningsComeOncePerBlockOrOncePerRun) {
    // A new device set-up warns again about its fragment size: one that fails, in place of the pipe.
    const std::string device = sound_device_path;
    sound_device_path = "/nonexistent/dsp";
    SND_init();
    sound_device_path = device;
    // The failed set-up switched the sound off and dropped the descriptor, so both are put back
    // before mixing.
    sound_ok = 1;
    sound_fd = fds_[1];
    load(SOUND_AVIONICS, constant(1000, 30000));
    SND_start_loops(1);
    mix();
    // A gain far beyond the range (the mixer's own level stays as it was, so the gain stays).
    sound_voices[SOUND_AVIONICS].volume = 20;
    // Room for 4096 bytes is 1024 frames per call, so each of the two captured calls has something
    // to write.
    scripted_queue = {3, 4, 1024, 4096};  // an emulation's fragment size
    testing::internal::CaptureStdout();
    SND_mix_frame();
    SND_mix_frame();
    const std::string printed = testing::internal::GetCapturedStdout();
    auto count = [&](const std::string& text) {
        int n = 0;
        for (std::size_t at = printed.find(text); at != std::string::npos; at = printed.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("SND(main): WARNING: wrong fragsize!"), 1) << printed;
    EXPECT_EQ(count("SND(00): Consistency check: v[0] = "), 2) << printed;  // one line per block
    // The same number as the line before, so no consistency line with another wording was printed.
    EXPECT_EQ(count("Consistency check"), 2) << printed;
}

TEST_F(Sound, AFailedWriteStopsTheSound) {
    load(SOUND_CLICK, constant(10, 100));
    // Opening succeeds, but a write to a read-only descriptor fails, which is the error the mixer
    // has to handle.
    const int read_only = open("/dev/null", O_RDONLY);
    ASSERT_GE(read_only, 0);
    close(fds_[1]);
    // Marks the pipe's write end as closed, so that TearDown leaves it alone.
    fds_[1] = -1;
    sound_fd = read_only;
    testing::internal::CaptureStdout();
    SND_mix_frame();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sound_ok, 0);
    EXPECT_EQ(sound_fd, -1);
    EXPECT_NE(printed.find("sound stopped"), std::string::npos);
    SND_mix_frame();  // nothing more happens
    SND_play(SOUND_CLICK, 1, 1);
    EXPECT_EQ(sound_requested[SOUND_CLICK], 0);
}

TEST_F(Sound, PitchChangesKeepTheLoopsPlaceAndNothingPlaysWhenSwitchedOff) {
    load(SOUND_AVIONICS, constant(1000, 1000));
    SND_start_loops(1);
    room(500);
    mix();
    sound_voice& v = sound_voices[SOUND_AVIONICS];
    ASSERT_EQ(v.position, 500);
    // 1000 source frames at half a frame per output frame last 2000 output frames.
    ASSERT_EQ(v.end, 2000);
    SND_set_pitch_volume(SOUND_AVIONICS, 2, 1);  // twice the pitch: half the length, same place
    EXPECT_EQ(v.end, 1000);
    // Position 500 of 2000 is a quarter of the way through, and so is 250 of 1000. Keeping 500
    // would jump the loop to its middle.
    EXPECT_EQ(v.position, 250);

    // The two switches are tried one at a time: first sound_on is off while the device is ready,
    // then sound_ok is off while the sound is switched on.
    sound_on = 0;
    SND_start_loops(0);
    SND_start_loops(1);
    SND_play(SOUND_CLICK, 1, 1);
    EXPECT_EQ(sound_requested[SOUND_AVIONICS], 0);
    sound_on = 1;
    sound_ok = 0;
    SND_play(SOUND_AVIONICS, 1, 1);
    EXPECT_EQ(sound_requested[SOUND_AVIONICS], 0);
    EXPECT_TRUE(mix().empty());
}

// Runs without the fixture, as it needs the real set-up and no pipe. The path is a global, so it
// is saved and put back for the tests that follow.
TEST(SoundDevice, AMissingOrRefusingDeviceLeavesTheRunSilent) {
    const std::string saved = sound_device_path;
    sound_device_path = "/nonexistent/dsp";
    EXPECT_EQ(SND_init(), 0);
    EXPECT_EQ(sound_fd, -1);
    // The table of loops is filled in even when the device cannot be opened.
    EXPECT_EQ(sound_looping, (sound_slot_ints{1, 1, 0}));
    // A plain file takes no sample format.
    const std::string file = (std::filesystem::temp_directory_path() / ("astrelle_dsp_" + std::to_string(::getpid()))).string();
    // Writing the empty text creates the file. It can be opened, unlike the missing path above, so
    // the set-up gets as far as asking for a format.
    std::ofstream(file) << "";
    sound_device_path = file;
    EXPECT_EQ(SND_init(), 0);
    EXPECT_EQ(sound_fd, -1);
    std::filesystem::remove(file);
    sound_device_path = saved;
}

TEST(SoundMessage, TimedMessagesLastSixSecondsAndAnEighthPerCharacter) {
    real_time = 10;
    set_message("12345678", 1);
    EXPECT_EQ(message_text, "12345678");
    // Eight characters give 6 + 8 / 8 = 7 seconds, counted from 10.
    EXPECT_DOUBLE_EQ(message_expiry, 17);
    set_message("x", 0);
    // An untimed message leaves the old expiry as it was; a timed one would have set 10 + 6.125 =
    // 16.125.
    EXPECT_DOUBLE_EQ(message_expiry, 17);
}

// ---- The generated sounds ----------------------------------------------------------------------

TEST_F(Sound, GeneratedSoundsAreHalfScaleMonoAndLoopSeamlessly) {
    // Points the loader at the program's own sounds instead of the temporary folder. The names
    // below are in slot order.
    sounds_folder = std::string(ASTRELLE_RES_ROOT) + "/Astrelle Resources/sounds/";
    const char* names[3] = {"avionics.wav", "thrusters.wav", "click.wav"};
    int crossings_per_second[3] = {};
    for (int slot = 0; slot < 3; ++slot) {
        SND_load_wav(slot, "", names[slot]);
        const sound_voice& v = sound_voices[static_cast<std::size_t>(slot)];
        const std::vector<std::int16_t>& s = sound_samples[static_cast<std::size_t>(slot)];
        EXPECT_EQ(v.channels, 1) << names[slot];
        EXPECT_EQ(v.bits, 16) << names[slot];
        int peak = 0, largest_step = 0, crossings = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(s[i])));
            if (i > 0) {
                largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
                // Zero counts as positive, so a signal that touches zero and turns back up is not
                // a crossing.
                if ((s[i] >= 0) != (s[i - 1] >= 0)) ++crossings;
            }
        }
        // The sounds differ in length, so the count is divided by the duration in seconds to make
        // them comparable.
        crossings_per_second[slot] = static_cast<int>(crossings * 22050.0 / static_cast<double>(s.size()));
        // Half of the full 16-bit scale of 32768. The lower bound after it catches a file that is
        // nearly silent.
        EXPECT_LE(peak, 16384) << names[slot];
        EXPECT_GT(peak, 8000) << names[slot];
        if (slot == SOUND_CLICK) {
            EXPECT_LT(s.size(), 22050u / 10) << "a click is short";
            EXPECT_LT(std::abs(s.front()) + std::abs(s.back()), 200) << "it starts and ends at rest";
        } else {
            EXPECT_GE(s.size(), 22050u) << names[slot];
            // The last sample runs on into the first like any two neighbours.
            EXPECT_LE(std::abs(s.front() - s.back()), largest_step) << names[slot];
        }
    }
    // The hum is low; the roar is noise, far busier.
    EXPECT_LT(crossings_per_second[SOUND_AVIONICS], 400);
    // A steady tone crosses zero twice a cycle, so the limit of 400 above means a hum below about
    // 200 Hz. The roar is measured against the hum rather than a fixed figure.
    EXPECT_GT(crossings_per_second[SOUND_THRUSTERS], 3 * crossings_per_second[SOUND_AVIONICS]);
}

}  // namespace
