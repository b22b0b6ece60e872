/*
 * The constructor routes the observer's data callback to ReceiveAudio. ReceiveAudio splits each
 * 16-bit PCM buffer into channels, one at a time, in the shared samples_ vector, and hands each
 * channel to its pin; pins are set beforehand with ConnectPin.
 */
#include "recorder/AudioToReal.h"

#include "deaudio/TdeWaveFormat.h"
#include "platform/system/Exception.h"

#include <algorithm>
#include <cstring>

AudioToReal::AudioToReal(QObject* owner) : QObject(owner), observer_(this)
{
    observer_.SetDataHandler([this](IdeAudioSubject* sender, const void* data, std::int32_t size) {
        ReceiveAudio(sender, data, size);
    });
}

void AudioToReal::ConnectPin(int pin, Pin consumer)
{
    PLATFORM_ASSERT(pin >= 0 && pin < PinCount);
    pins_[std::size_t(pin)] = std::move(consumer);
}

void AudioToReal::ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                               std::int32_t audioDataSize)
{
    const TdeWaveFormat& format = sender->GetFormat();
    PLATFORM_ASSERT(format.FormatTag() == TdeWaveFormat::PCM && format.BitsPerSample() == 16
                    && format.Channels() >= 1);
    const int channels = format.Channels();
    // Frames from bytes: 4000 bytes of stereo give 4000 / (2 * 2) = 1000 frames; the division
    // drops a trailing partial frame.
    const std::size_t frames = std::size_t(audioDataSize) / (2 * std::size_t(channels));
    // It only grows, so smaller buffers later reuse the allocation; a pin sees only the first
    // `frames` entries.
    samples_.resize(std::max(samples_.size(), frames));
    const auto* bytes = static_cast<const unsigned char*>(audioData);
    // Channels past the second are skipped, and a mono source reaches pin 0 only.
    for (int channel = 0; channel < std::min(channels, PinCount); ++channel) {
        const Pin& pin = pins_[std::size_t(channel)];
        if (!pin)
            continue;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            // The buffer need not be aligned for 16-bit reads.
            std::int16_t sample;
            // Offset example: frame 3 of channel 1 in stereo starts at byte (3 * 2 + 1) * 2 = 14.
            std::memcpy(&sample, bytes + (frame * std::size_t(channels) + std::size_t(channel)) * 2,
                        sizeof sample);
            samples_[frame] = sample;
        }
        // The next channel overwrites samples_, so the span holds only during this call.
        pin(std::span<const float>(samples_.data(), frames));
    }
}
