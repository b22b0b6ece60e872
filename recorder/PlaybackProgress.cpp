/*
 * Maps played output bytes back to file positions: each handed-on chunk records the produced
 * total, and Played pops every mark the played total has reached.
 */
#include "recorder/PlaybackProgress.h"

void PlaybackProgress::Restart()
{
    marks_.clear();
    produced_ = played_ = heard_ = 0;
}

void PlaybackProgress::Produced(std::int64_t bytes)
{
    produced_ += bytes;
}

void PlaybackProgress::ChunkHandedOn(std::int64_t dataPosition)
{
    marks_.push_back({produced_, dataPosition});
}

std::int64_t PlaybackProgress::Played(std::int64_t bytes)
{
    played_ += bytes;
    while (!marks_.empty() && marks_.front().producedEnd <= played_) {
        heard_ = marks_.front().dataPosition;
        marks_.pop_front();
    }
    return heard_;
}
