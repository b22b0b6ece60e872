#pragma once

#include "deaudio/TdeRIFFAudioReader.h"
#include "deaudio/TdeRIFFAudioWriter.h"
#include "deaudio/TdeSubStream.h"
#include "platform/system/FileStream.h"

#include <QString>

#include <cstdint>
#include <memory>

// The files of one conversion: the source WAV file with its reader and its audio data, and the
// destination, written as a RIFF file or, for raw output, as the converted bytes alone.
//
// The destination is complete once this object is gone: freeing the writer writes the RIFF sizes.
// Until then it is readable as the RIFF writer keeps it (sizes refreshed once per second of audio).
class ConversionFiles {
public:
    // Opens the source and reads its header. Raises platform::FileOpenError "Cannot open file
    // <path>", or EACMAudioReadError "Invalid file format." when it is no WAV file.
    explicit ConversionFiles(const QString& source);
    // Frees the data stream, the reader, the writer, the destination and the source, in that
    // order.
    ~ConversionFiles();
    ConversionFiles(const ConversionFiles&) = delete;
    ConversionFiles& operator=(const ConversionFiles&) = delete;

    TdeWaveFormat& SourceFormat() { return FConvertReader->GetFormat(); }
    // The source's audio data, read from its start.
    TdeSubStream& Data() { return *FConvertData; }

    // Creates the destination, emptying a file of that name, for blocks of `format` (a RIFF
    // header with that format goes out with the first block) or for raw blocks. Raises
    // platform::FileOpenError "Cannot create file <path>", also when the path names the source:
    // creating it would empty the file being read.
    void CreateDestination(const QString& path, const TdeWaveFormat& format, bool rawOutput);
    bool HasDestination() const { return FConvertDest != nullptr; }
    const QString& DestinationName() const { return FConvertDest->FileName(); }

    // Appends a converted block to the destination. A block the medium does not take whole
    // raises EACMAudioStreamError "Error writing audio file." and is taken back, so the file stays
    // complete up to the previous block.
    void Write(const void* data, std::int32_t size);

private:
    std::unique_ptr<platform::FileStream> FConvertSource;
    std::unique_ptr<platform::FileStream> FConvertDest;
    std::unique_ptr<TdeRIFFAudioReader> FConvertReader;
    std::unique_ptr<TdeRIFFAudioWriter> FConvertWriter;
    std::unique_ptr<TdeSubStream> FConvertData;
    bool FRawOutput = false;
};
