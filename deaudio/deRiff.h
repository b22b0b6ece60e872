#pragma once

#include <cstdint>

// RIFF/WAVE layout shared by the reader and the writer.
namespace riff {

inline constexpr char RiffId[4] = {'R', 'I', 'F', 'F'};
inline constexpr char WaveId[4] = {'W', 'A', 'V', 'E'};
inline constexpr char FmtId[4] = {'f', 'm', 't', ' '};
inline constexpr char DataId[4] = {'d', 'a', 't', 'a'};

inline constexpr int ChunkHeaderSize = 8;  // identifier and 32-bit size
inline constexpr int PcmFmtSize = 16;      // a PCM "fmt " chunk stores no cbSize

}  // namespace riff
