/*
 * Turns a multimedia result code into message text: MessageFormat picks a template by code and
 * MMResultMessage fills its two placeholders.
 */
#include "deaudio/deResultCheck.h"

#include "deaudio/deAudioConsts.h"

namespace {

namespace mmresult = platform::mmresult;

const char* MessageFormat(std::uint32_t code)
{
    switch (code) {
    case mmresult::BadDeviceID: return SMMBadDeviceID;
    case mmresult::NotEnabled: return SMMNotEnabled;
    case mmresult::Allocated: return SMMAllocated;
    case mmresult::InvalidHandle: return SMMInvalidHandle;
    case mmresult::NoDriver: return SMMNoDriver;
    case mmresult::NoMem: return SMMNoMem;
    case mmresult::NotSupported: return SMMNotSupported;
    case mmresult::InvalidFlag: return SMMInvalidFlag;
    case mmresult::InvalidParam: return SMMInvalidParam;
    case mmresult::HandleBusy: return SMMHandleBusy;
    case mmresult::WaveBadFormat: return SMMBadFormat;
    case mmresult::WaveStillPlaying: return SMMStillPlaying;
    case mmresult::WaveUnprepared: return SMMUnprepared;
    case mmresult::WaveSync: return SMMSync;
    case mmresult::AcmNotPossible: return SACMNotPossible;
    case mmresult::AcmBusy: return SACMBusy;
    // The conversion service's unprepared code shares the wave text.
    case mmresult::AcmUnprepared: return SMMUnprepared;
    default: return SMMUnexpected;
    }
}

void ReplaceFirst(std::string& text, const std::string& placeholder, const std::string& value)
{
    // Only the first occurrence is replaced; a template without the placeholder is left as it is.
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string MMResultMessage(std::uint32_t code, const std::string& prefix)
{
    // The context ends in a CRLF so the template text starts on its own line; an empty prefix adds
    // no line break.
    const std::string context = prefix.empty() ? prefix : prefix + "\r\n";
    // The prefix is caller text: it goes in last so that a '%' in it stays literal.
    std::string text = MessageFormat(code);
    ReplaceFirst(text, "%d", std::to_string(code));
    // BadDeviceID with prefix "Error selecting format." gives that line, a CRLF, then "Bad device
    // ID."
    ReplaceFirst(text, "%s", context);
    return text;
}
