#pragma once

#include <cstdint>

namespace platform::codecs::ffmpeg {

// How one coded format maps onto an FFmpeg encoder and decoder.
struct CodecSetup {
    const char* encoder = nullptr;  // FFmpeg codec names
    const char* decoder = nullptr;
    // Coded bytes of one block handed whole to the decoder; 0 for MPEG audio, whose frames the
    // parser finds in the byte stream.
    int blockAlign = 0;
    // Samples per channel in one coded block; 1 for sample-wise codecs (G.711), which take and
    // give any number of samples.
    int samplesPerBlock = 0;
    // The most coded bytes one block can take.
    int maxBlockBytes = 0;
    // For MPEG audio: the fewest coded bytes one frame of this sample rate can take.
    int minFrameBytes = 0;
    int bitsPerCodedSample = 0;
    std::int64_t bitRate = 0;
    // The ADPCM encoders' "block_size" option; 0 when the encoder has none.
    int encoderBlockSize = 0;
    // Coded frames the encoder may hold back beyond its delay (LAME, while the main data of
    // earlier frames fills its bit reservoir), which the end of a stream gives out at once.
    int encoderHeldFrames = 0;
};

}  // namespace platform::codecs::ffmpeg
