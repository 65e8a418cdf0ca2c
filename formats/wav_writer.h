// wav_writer.h -- PCM WAV files written as the sound is made
#pragma once

#include "platform/audio_device.h"
#include "platform/output_file.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tarn {

// The 44-byte header of a PCM WAV file holding `dataBytes` bytes of `format`.
std::array<uint8_t, 44> WavHeader(const AudioFormat &format, uint32_t dataBytes);

// A WAV file filled block by block: the header's sizes are written when it is closed.
class WavFileWriter {
public:
    WavFileWriter() = default;
    WavFileWriter(const WavFileWriter &) = delete;
    WavFileWriter &operator=(const WavFileWriter &) = delete;
    // Closes the file (sizes written) if it is still open.
    ~WavFileWriter();

    // Creates `path` for sound in `format`; false when it cannot be created.
    bool Open(const std::string &path, const AudioFormat &format);
    // Appends sound bytes; false when the write fails or the file would pass the 4 GiB a WAV
    // size field can hold.
    bool Write(const uint8_t *data, size_t bytes);
    // Writes the final sizes and closes; false when anything failed since Open.
    bool Close();
    // Why the last failure happened (one line naming the file), else empty.
    std::string Error() const;

    uint64_t DataBytes() const { return dataBytes; }

private:
    OutputFile file;
    AudioFormat format;
    uint64_t dataBytes = 0;
    bool tooLong = false;
};

} // namespace tarn
