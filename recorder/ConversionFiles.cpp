/*
 * Holds the streams of one conversion. The constructor opens the source and builds the reader and
 * the data stream on it; CreateDestination adds the destination, with a RIFF writer or without one
 * for raw output, and Write sends each block the matching way. The destructor frees objects built
 * on a stream before that stream.
 */
#include "recorder/ConversionFiles.h"

#include "deaudio/deAudioConsts.h"
#include "deaudio/deExceptions.h"

#include <QFileInfo>

// The reader and the data stream are built from members declared before them, which C++
// initialises first.
ConversionFiles::ConversionFiles(const QString& source)
    : FConvertSource(
        std::make_unique<platform::FileStream>(source, platform::FileStream::Mode::OpenRead)),
      FConvertReader(std::make_unique<TdeRIFFAudioReader>(*FConvertSource)),
      FConvertData(FConvertReader->CreateCurrentSubStream())
{
}

ConversionFiles::~ConversionFiles()
{
    // The writer goes before the destination because freeing it writes the RIFF sizes into that
    // stream.
    FConvertData.reset();
    FConvertReader.reset();
    FConvertWriter.reset();
    FConvertDest.reset();
    FConvertSource.reset();
}

void ConversionFiles::CreateDestination(const QString& path, const TdeWaveFormat& format,
                                        bool rawOutput)
{
    const QFileInfo destination(path);
    // Paths are compared only when the file exists, since canonicalFilePath is empty otherwise;
    // the canonical form resolves links and relative parts.
    if (destination.exists()
        && destination.canonicalFilePath()
               == QFileInfo(FConvertSource->FileName()).canonicalFilePath())
        throw platform::FileOpenError("Cannot create file " + path.toStdString()
                                      + ": it is the file being converted.");
    FConvertDest = std::make_unique<platform::FileStream>(path, platform::FileStream::Mode::Create);
    FRawOutput = rawOutput;
    if (!FRawOutput) {
        FConvertWriter = std::make_unique<TdeRIFFAudioWriter>(*FConvertDest);
        FConvertWriter->SetFormat(format);
    }
}

void ConversionFiles::Write(const void* data, std::int32_t size)
{
    if (!FRawOutput) {
        FConvertWriter->WriteAudio(data, size);
        return;
    }
    // The raw output remembers where the block starts, so a short write can be cut back to it.
    const std::int64_t end = FConvertDest->Position();
    if (FConvertDest->Write(data, size) != size) {
        FConvertDest->SetSize(end);
        FConvertDest->SetPosition(end);
        throw EACMAudioStreamError(SErrorWritingAudioFile);
    }
}
