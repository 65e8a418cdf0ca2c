// wav_writer.cpp -- the WAV header and the block-by-block file writer
#include "formats/wav_writer.h"

#include <cstdint>
#include <cstring>

namespace tarn {

std::array<uint8_t, 44> WavHeader(const AudioFormat &format, uint32_t dataBytes)
{
    std::array<uint8_t, 44> header {};
    auto put16 = [&](int at, uint32_t v) {
        header[at] = static_cast<uint8_t>(v);
        header[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](int at, uint32_t v) {
        put16(at, v);
        put16(at + 2, v >> 16);
    };
    const uint32_t blockAlign = format.BytesPerFrame();
    std::memcpy(header.data(), "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1); // PCM
    put16(22, format.channels);
    put32(24, format.sampleRate);
    put32(28, format.sampleRate * blockAlign);
    put16(32, blockAlign);
    put16(34, format.bitsPerSample);
    std::memcpy(header.data() + 36, "data", 4);
    put32(40, dataBytes);
    return header;
}

WavFileWriter::~WavFileWriter() { Close(); }

bool WavFileWriter::Open(const std::string &path, const AudioFormat &format_)
{
    Close();
    format = format_;
    dataBytes = 0;
    tooLong = false;
    // The header is written now with no data and again with the sizes at Close.
    return file.Create(path) && file.Write(WavHeader(format, 0));
}

bool WavFileWriter::Write(const uint8_t *data, size_t bytes)
{
    // The RIFF size counts 36 header bytes beside the data, in 32 bits.
    if (dataBytes + bytes > UINT32_MAX - 36)
        tooLong = true;
    if (tooLong || !file.Write(data, bytes))
        return false;
    dataBytes += bytes;
    return true;
}

bool WavFileWriter::Close()
{
    if (!file.IsOpen())
        return false;
    const bool sized = file.Seek(0) && file.Write(WavHeader(format, static_cast<uint32_t>(dataBytes)));
    return file.Close() && sized && !tooLong;
}

std::string WavFileWriter::Error() const
{
    if (!file.Error().empty())
        return file.Error();
    return tooLong ? "the sound is too long for a WAV file" : "";
}

} // namespace tarn
