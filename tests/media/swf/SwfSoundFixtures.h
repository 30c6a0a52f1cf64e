#pragma once
// Sound tags for test movies: DefineSound, SOUNDINFO, StartSound, SoundStreamHead and blocks,
// ExportAssets, and a tone whose level shows how many voices sound at once.

#include <cstdint>
#include <string>

#include "SwfActionWriter.h"
#include "SwfTestWriter.h"
#include "media/swf/SwfSound.h"

constexpr std::uint16_t kDefineSoundTag = 14, kStartSoundTag = 15, kDefineButtonSoundTag = 17,
                        kSoundStreamHeadTag = 18, kSoundStreamBlockTag = 19, kExportAssetsTag = 56;

// The coding byte: format, rate index (0 5.5 kHz .. 3 44 kHz), 16-bit, stereo.
std::uint8_t SoundCoding(int format, int rateIndex, bool sixteenBit = true, bool stereo = false);
Bytes DefineSoundTag(std::uint16_t id, std::uint8_t coding, std::uint32_t samples,
                     const Bytes& data);
Bytes SoundInfoBytes(const SwfSoundInfo& info);
Bytes StartSoundTag(std::uint16_t id, const SwfSoundInfo& info);
// ExportAssets naming one character.
Bytes ExportTag(std::uint16_t id, const std::string& name);

// A constant quarter of full scale, 44.1 kHz mono 16-bit little-endian, `seconds` long: the
// level shows how many voices sound at once (at the mix's rate, no resampler rings at its ends).
constexpr double kToneSeconds = 0.5, kToneLevel = 0.25;
Bytes TonePcm(double seconds);
Bytes ToneSound(std::uint16_t id, double seconds = kToneSeconds);
// SoundStreamHead for that tone, `samplesPerBlock` a frame, and one block of it.
Bytes ToneStreamHead(std::uint16_t samplesPerBlock);
Bytes ToneStreamBlock(std::uint16_t samples);

// Two frames at 100 a second: a 2-frame clip with a stream sound, and a script's Sound object
// playing an exported sound for the clip (volume, pan, offset, loops, onSoundComplete, stop).
Bytes ClipAndScriptSoundMovie();
