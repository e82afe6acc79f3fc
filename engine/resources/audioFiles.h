// What Sound and Music both ask of a file before they take it for audio.
#pragma once

#include <cstdint>
#include <string>

namespace qx {

// The audio formats the engine reads, each known by its own first bytes.
enum class AudioFormat { NONE, WAV, OGG, FLAC, MP3 };

// The format of the file by its signature: "RIFF" and "WAVE" with a format chunk ahead of the
// data, "OggS", "fLaC" (also after an ID3v2 tag) or an MP3 frame header. NONE for bytes of no
// such format, and for anything but a regular file: SFML's decoders wait for good on a
// directory or a pipe.
AudioFormat audioFileFormat(const std::string& file_name);

// Whether what a decoder found is something the engine plays: one or two channels, a rate
// audio is recorded at (1 kHz to 384 kHz), and at least one whole sample frame.
bool isPlayableAudio(unsigned int channel_count, unsigned int sample_rate,
                     std::uint64_t sample_count);

}  // namespace qx
