// Sound: three fixed sounds (two loops and a click) read from PCM WAV files at 22050 Hz and mixed
// in software into 16-bit stereo at 44100 Hz for the OSS audio device "/dev/dsp".
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Common/GenC/capacities.h"

// Settings of the sound window, kept in the main preference file: sound on, the quieter sound
// inside the cockpit, and the volume (0.01..1).
extern int sound_on;
extern int sound_inside_quiet;
extern float sound_volume;

// Sound slots; a slot's channel is the slot itself.
inline constexpr int SOUND_AVIONICS = 0;   // "avionics.wav", looping
inline constexpr int SOUND_THRUSTERS = 1;  // "thrusters.wav", looping
inline constexpr int SOUND_CLICK = 2;      // "click.wav", one-shot

inline constexpr int sound_file_rate = 22050;
inline constexpr int sound_output_rate = 44100;
// The largest block the mixer writes in one frame, in stereo frames (about 93 ms).
inline constexpr int sound_block_frames = 4096;

// The device is open and set up (result of SND_init); nothing plays or mixes without it.
extern int sound_ok;
// The device's descriptor, -1 when closed. Tests put the write end of a pipe here.
extern int sound_fd;
// The device path SND_init opens; tests point it elsewhere.
extern std::string sound_device_path;

using sound_slot_ints = std::array<int, capacity::sound_slots>;
using sound_slot_floats = std::array<float, capacity::sound_slots>;
extern sound_slot_ints sound_loaded;     // samples are in memory
extern sound_slot_ints sound_requested;  // asked to play, until stopped
extern sound_slot_ints sound_looping;    // 1 for the two loops
extern sound_slot_floats sound_duration; // data bytes / sample rate (s)
extern std::array<double, capacity::sound_slots> sound_busy_until;  // real_time the one-shot's channel frees
extern sound_slot_floats sound_last_pitch;   // last pitch after the factors and clamps
extern sound_slot_floats sound_last_volume;  // last volume after the factors and clamps
// The decoded samples of each slot, interleaved by frame (8-bit files converted to 16-bit).
extern std::array<std::vector<std::int16_t>, capacity::sound_slots> sound_samples;

struct sound_voice {
    int playing = 0;
    int looping = 0;
    int frames = 0;     // sample frames in the data
    int play_rate = 0;  // int(pitch x 44100), kept to notice a change
    int position = 0;   // output frames mixed since the start
    int end = 0;        // output frames of one pass through the data
    float volume = 0;   // mixing gain, 0..100
    int bits = 16;
    float step = 0.5f;  // source frames per output frame
    int channels = 1;
};
extern std::array<sound_voice, capacity::sound_slots> sound_voices;

// Factors SND_mix_frame sets each frame (1 and 1 outside external views).
extern float sound_distance_gain;
extern float sound_doppler;
extern float sound_prev_distance;  // camera distance from ship 0 at the previous mix (m)

// The message line (nothing in this program draws it).
extern std::string message_text;
extern double message_expiry;

// What the device says about its queue (SNDCTL_DSP_GETOSPACE).
struct sound_queue_state {
    int fragments = 0;   // free fragments
    int fragstotal = 0;  // fragments of the whole queue
    int fragsize = 0;    // bytes per fragment
    int bytes = 0;       // bytes that can be written without blocking
};
// Asks the device about its queue: 1 when it answered. Tests replace it to script the answer for
// a pipe, which has no such query.
extern int (*sound_queue_query)(int fd, sound_queue_state* state);

// Opens and sets up the device: 1 on success, else 0 (the run goes on silent).
int SND_init();
// Speech is not available: shows its progress line and gives 0.
int SND_init_speech();
// Reads a WAV file of the sounds folder into a slot; the folder argument is not read. A missing or
// malformed file is a fatal alert.
void SND_load_wav(int slot, const std::string& folder, const std::string& name);
// Starts a slot: a loop that is already requested goes on; a click while the last is still
// sounding is dropped.
void SND_play(int slot, float pitch, float volume);
void SND_stop(int slot);
// On: starts the two loops silent; off: stops them (a click still sounding plays to its end).
void SND_start_loops(int on);
void SND_set_pitch_volume(int slot, float pitch, float volume);
// Once per frame on every screen: sets the loops from the engines and the camera, then writes as
// many mixed frames as the device has room for. Loops play only while started (the flight screen,
// unpaused), so elsewhere this mixes the click alone and a click is never heard late.
void SND_mix_frame();
void SND_close();
void SND_checkrange(int slot);
int SND_channel_of(int slot);
// Scans the open sound file for a four-character tag from where the last scan ended: 1 when found.
int SND_find_chunk(const char tag[4]);
void set_message(const std::string& text, int timed);
