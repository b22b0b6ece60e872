#include "recorder/OverlayCapture.h"

OverlayCapture::OverlayCapture(QObject* owner, std::uint32_t bufferSize) : TdeAudioIn(owner)
{
    SetAutoOpen(false);
    SetDeviceID(255);
    Format().SetFormatTag(TdeWaveFormat::PCM);
    Format().SetChannels(2);
    Format().SetSamplesPerSec(48000);
    Format().SetBitsPerSample(16);
    Format().SetBlockAlign(4);
    Format().SetAvgBytesPerSec(48000 * 4);
    Format().SetExtraSize(0);
    // A quarter of a second and more of slack before audio is lost.
    SetBufferCount(8);
    SetBufferSize(bufferSize);
}
