#pragma once

#include <QPixmap>

// The analyser's own pictures, drawn here: the transport pictures (40 x 30, an active look and a
// dimmed look-alike) and the arrow of the small buttons beside the boxes (40 x 30, of which the
// 30 x 30 panel around it shows the middle).
namespace pictures {

QPixmap Monitor(bool active);
QPixmap Record(bool active);
QPixmap Stop(bool active);
QPixmap Arrow();

}  // namespace pictures
