/*
 * Writes RIFF/WAVE output through the platform's wave file writer: the header with its fmt chunk,
 * then appended audio, then patched chunk sizes when finished. Errors from the writer are raised
 * as EACMAudioStreamError.
 */
#include "deaudio/TdeRIFFAudioWriter.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"
#include "deaudio/deRiff.h"

TdeRIFFAudioWriter::TdeRIFFAudioWriter(platform::Stream& stream)
    : TdeAbstractAudioWriter(stream),
      file_(stream)
{
}

TdeRIFFAudioWriter::~TdeRIFFAudioWriter()
{
    // A writer that wrote no audio bytes leaves the sizes untouched.
    if (BytesWritten() > 0)
        FinishFile();
}

void TdeRIFFAudioWriter::FinishFile()
{
    file_.UpdateSizes();
}

void TdeRIFFAudioWriter::WriteHeader()
{
    PLATFORM_ASSERT(format_.FormatTag() != 0);
    // PCM gets the fixed PCM fmt size; every other tag writes the record plus its extra bytes.
    const std::uint32_t fmtSize = format_.FormatTag() == TdeWaveFormat::PCM
                                      ? riff::PcmFmtSize
                                      : TdeWaveFormat::RecordSize + format_.ExtraSize();
    if (file_.WriteHeader(format_.WaveFormatEx(), fmtSize, format_.AvgBytesPerSec())
        != platform::WaveFileWriter::Result::Ok)
        throw EACMAudioStreamError(SErrorWritingAudioFile);
}

void TdeRIFFAudioWriter::WriteRaw(const void* data, std::int64_t size)
{
    const platform::WaveFileWriter::Result result = file_.Append(data, size);
    if (result == platform::WaveFileWriter::Result::Ok)
        return;
    // The header goes out with the first block: without that block there is no file.
    if (BytesWritten() == 0)
        file_.Discard();
    // Only TooLarge gets its own message; every other failure reports a generic write error.
    throw EACMAudioStreamError(result == platform::WaveFileWriter::Result::TooLarge
                                   ? SAudioFileTooLarge
                                   : SErrorWritingAudioFile);
}
