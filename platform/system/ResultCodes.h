#pragma once

#include <cstdint>

// Result codes of the platform's wave, mixer and codec services: 0 is success. The library turns
// any other code into an exception with its message.
namespace platform::mmresult {

inline constexpr std::uint32_t NoError = 0;
inline constexpr std::uint32_t Error = 1;
inline constexpr std::uint32_t BadDeviceID = 2;
inline constexpr std::uint32_t NotEnabled = 3;
inline constexpr std::uint32_t Allocated = 4;
inline constexpr std::uint32_t InvalidHandle = 5;
inline constexpr std::uint32_t NoDriver = 6;
inline constexpr std::uint32_t NoMem = 7;
inline constexpr std::uint32_t NotSupported = 8;
inline constexpr std::uint32_t BadErrNum = 9;
inline constexpr std::uint32_t InvalidFlag = 10;
inline constexpr std::uint32_t InvalidParam = 11;
inline constexpr std::uint32_t HandleBusy = 12;
inline constexpr std::uint32_t WaveBadFormat = 32;
inline constexpr std::uint32_t WaveStillPlaying = 33;
inline constexpr std::uint32_t WaveUnprepared = 34;
inline constexpr std::uint32_t WaveSync = 35;
inline constexpr std::uint32_t MixerInvalidLine = 1024;
inline constexpr std::uint32_t MixerInvalidControl = 1025;
inline constexpr std::uint32_t MixerInvalidValue = 1026;
inline constexpr std::uint32_t AcmNotPossible = 512;
inline constexpr std::uint32_t AcmBusy = 513;
inline constexpr std::uint32_t AcmUnprepared = 514;
inline constexpr std::uint32_t AcmCancelled = 515;

}  // namespace platform::mmresult
