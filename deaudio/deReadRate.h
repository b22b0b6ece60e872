#pragma once

#include <cstdint>

class TdeWaveFormat;

// The bytes of audio in `format` that stand for one second, for sizing reads from a file: two
// seconds per read of a stream conversion, a sixth of a second per playback buffer.
//
// The data rate in a file's format record is not trusted for this: variable-rate files give 0,
// damaged ones anything at all. PCM and IEEE float take their sample rate times their block
// alignment, exactly. Other formats take the record's data rate when it lies between 1/8 bit per
// sample and one block per sample frame, and otherwise four bits per sample (what ADPCM takes,
// and about what the lossy codecs take at their usual rates). A result below 1 KiB or above 1 MiB
// becomes the nearest whole number of blocks within them, so that a read is never a few bytes nor
// more than a few MiB.
std::int64_t ReadBytesPerSecond(const TdeWaveFormat& format);
