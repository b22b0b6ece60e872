#pragma once

#include <QPixmap>

#include <vector>

// The help page's pictures, drawn here: the recorder's controls that the help text talks about,
// each on a 64 x 48 tile.
namespace audioinfo::pictures {

inline constexpr int Width = 64;
inline constexpr int Height = 48;

// Monitoring, the level meter, the quality box, the microphone slider (red), the system slider
// (green), muting, stop, record, play, save as, the oscilloscope and the spectrum, in this order.
std::vector<QPixmap> HelpPictures();

}  // namespace audioinfo::pictures
