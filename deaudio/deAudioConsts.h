/*
 * Message texts for the library's exceptions, grouped by area. The multimedia result texts are
 * templates filled by MMResultMessage: "%s" takes the caller's context line, or nothing when there
 * is none, and "%d" takes the numeric code. Each of these texts starts with "%s", so it reads as
 * the line under the context.
 */
#pragma once

#include "platform/system/WaveFileWriter.h"

// The library's message texts. Texts with a leading "%s" are completed by CheckMMResult.

inline constexpr char SWaveFormatBufferTooSmall[] = "The wave format buffer is too small.";
inline constexpr char SComponentCannotObserveItself[] = "Component cannot observe itself.";
inline constexpr char SNotAnAudioSubject[] = "The selected component is not an audio subject.";
inline constexpr char SInvalidFileFormat[] = "Invalid file format.";
// Raised by TdeSubStream::Write before any byte is written when the write would cross the window's
// end.
inline constexpr char SWritePastEndOfSubStream[] = "Write past end of sub stream.";
// The file writer's own texts, shared with every other writer of WAV files.
using platform::SAudioFileTooLarge;
using platform::SErrorWritingAudioFile;

// Conversion and codecs.
inline constexpr char SCannotPerformWhileActive[] = "Cannot perform this action while active.";
inline constexpr char SCannotPerformWhileNotActive[] =
    "Cannot perform this action while not active.";
// RaiseConversionNotPossible raises this text alone, or with the codec service's reason on the
// next line.
inline constexpr char SConversionNotPossible[] = "Conversion not possible.";
inline constexpr char SAudioTooLargeForConversionBuffer[] =
    "Audio is too large to fit into conversion buffer";
inline constexpr char SErrorRetrievingDriverDetails[] = "Error retrieving driver details.";
inline constexpr char SErrorRetrievingDriverPriority[] = "Error retrieving driver priority.";
inline constexpr char SErrorRequestingFormatSize[] = "Error while requesting size of Wave format.";
inline constexpr char SErrorEnumeratingFormats[] = "Error while enumerating formats.";
// ChooseFormat passes this text as the context prefix, so a failed dialog reads as this line, a
// line break and then the result's own text.
inline constexpr char SErrorSelectingFormat[] = "Error selecting format.";

// Multimedia result texts, by result code.
inline constexpr char SMMBadDeviceID[] = "%sBad device ID.";
// Like each text in this group, chosen by MessageFormat for the result code of the same name; with
// an empty prefix the message is the text alone.
inline constexpr char SMMNotEnabled[] = "%sDriver not enabled.";
inline constexpr char SMMAllocated[] = "%sDevice already allocated.";
inline constexpr char SMMInvalidHandle[] = "%sThe specified handle is invalid.";
inline constexpr char SMMNoDriver[] =
    "%sA suitable driver is not available to provide valid format selections.";
inline constexpr char SMMNoMem[] = "%sThe system is unable to allocate resources.";
inline constexpr char SMMNotSupported[] = "%sFunction not supported.";
inline constexpr char SMMInvalidFlag[] = "%sAt least one flag is invalid.";
inline constexpr char SMMInvalidParam[] = "%sAt least one parameter is invalid.";
inline constexpr char SMMHandleBusy[] = "%sDevice handle in use.";
inline constexpr char SMMBadFormat[] =
    "%sThe selected audio format is not supported on this machine.";
inline constexpr char SMMStillPlaying[] = "%sAudio device is still playing.";
// Shared by the wave and the conversion unprepared result codes.
inline constexpr char SMMUnprepared[] =
    "%sCannot perform this action on a header that has not been prepared.";
inline constexpr char SMMSync[] = "%sDevice is synchronous.";
inline constexpr char SACMNotPossible[] = "%sThe requested operation cannot be performed.";
inline constexpr char SACMBusy[] = "%sThe conversion stream is already in use.";
// The fallback for any code MessageFormat does not list: code 999 with the prefix "X" becomes "X",
// a CRLF, then "An unexpected error has occurred (code #999)."
inline constexpr char SMMUnexpected[] = "%sAn unexpected error has occurred (code #%d).";

// Controls.
inline constexpr char SInvalidNumberOfPoints[] = "Invalid number of points.";

// Wave devices: lists, input and output.
inline constexpr char SInvalidInputBufferSize[] = "Invalid input buffer size.";
inline constexpr char SCannotAllocateMemory[] = "Cannot allocate global memory.";
inline constexpr char SErrorOpeningInput[] = "Error opening audio device for input.";
inline constexpr char SErrorPreparingInputHeader[] = "Error preparing input header.";
inline constexpr char SErrorAddingInputBuffer[] = "Error adding input buffer.";
inline constexpr char SErrorUnpreparingInputHeader[] = "Error unpreparing input header.";
inline constexpr char SErrorClosingInput[] = "Error closing input device.";
inline constexpr char SErrorOpeningOutput[] = "Error opening audio device for output.";
inline constexpr char SErrorPreparingOutputHeader[] = "Error preparing output header.";
inline constexpr char SErrorPlayingBuffer[] = "Error playing buffer.";
inline constexpr char SErrorUnpreparingOutputHeader[] = "Error unpreparing output header.";
inline constexpr char SErrorClosingOutput[] = "Error closing output device.";
inline constexpr char SErrorPausingOutput[] =
    "An error occurred whilst trying to pause an output device";
inline constexpr char SErrorRestartingOutput[] =
    "An error occurred whilst trying to restart an output device";
inline constexpr char SInputDeviceLost[] =
    "The audio input device is no longer available; recording has stopped.";
inline constexpr char SOutputDeviceLost[] =
    "The audio output device is no longer available; playback has stopped.";
