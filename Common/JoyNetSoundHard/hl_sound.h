// Sound: three fixed sounds (two loops and a click) mixed in software for the OSS audio device.
#pragma once

// The device is open and set up (result of SND_init); nothing plays or mixes without it.
extern int sound_ok;

// Opens and sets up the device: 1 on success, else 0 (the run goes on silent).
int SND_init();
// Speech is not available: shows its progress line and gives 0.
int SND_init_speech();
void SND_close();
void SND_play(int slot, float pitch, float volume);
// On: starts the two loops silent; off: stops all three slots.
void SND_start_loops(int on);
