#pragma once

#include "deaudio/TdeWaveFormat.h"

#include <cstring>

namespace testsupport {

// Integer (tag 1) or float (tag 3) PCM with its block alignment and data rate filled in.
inline TdeWaveFormat PcmFormat(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                               std::uint16_t bits)
{
    TdeWaveFormat format;
    format.SetFormatTag(tag);
    format.SetChannels(channels);
    format.SetSamplesPerSec(rate);
    format.SetBlockAlign(channels * bits / 8);
    format.SetAvgBytesPerSec(rate * format.BlockAlign());
    format.SetBitsPerSample(bits);
    return format;
}

// MPEG Layer-3, 44.1 kHz stereo at 128 kbit/s, with the 12 extra bytes of that tag.
inline TdeWaveFormat Mp3Format()
{
    TdeWaveFormat format;
    format.SetFormatTag(0x55);
    format.SetChannels(2);
    format.SetSamplesPerSec(44100);
    format.SetAvgBytesPerSec(16000);
    format.SetBlockAlign(1);
    format.SetBitsPerSample(0);
    format.SetExtraSize(12);
    // wID 1, fdwFlags 2, nBlockSize 417, nFramesPerBlock 1, nCodecDelay 1393
    const std::uint8_t extra[12] = {1, 0, 2, 0, 0, 0, 0xA1, 1, 1, 0, 0x71, 5};
    std::memcpy(format.WaveFormatEx() + TdeWaveFormat::RecordSize, extra, sizeof extra);
    return format;
}

}  // namespace testsupport
