#pragma once

#include <QPixmap>

// The recorder's own pictures, drawn here on the window's background.
namespace pictures {

// Transport pictures, 40 x 30: the active look, or its dimmed look-alike.
QPixmap Info(bool active);
QPixmap Levels(bool active);
QPixmap Record(bool active);
QPixmap Pause(bool active);
QPixmap Halt(bool active);
QPixmap Play(bool active);
QPixmap PausePlay();
QPixmap Save(bool active);
QPixmap Open();
QPixmap Convert(bool active);
QPixmap StopConversion();

// The small arrow beside a list (which opens it), 12 x 24.
QPixmap ListArrow();
// The "..." of the conversion strip's choosers, 20 x 20.
QPixmap Ellipsis();
// The format chooser's picture, 30 x 30.
QPixmap FormatChooser();
// The overlay switches at the display's corners, 26 x 10.
QPixmap OverlaySwitch();
// A mixer switch, 13 x 13.
QPixmap SwitchBox(bool checked);

// The meter scales, 26 x 403: the same tick rows, marked in dB (RTW, DIN) or in PPM steps (BBC).
enum class Scale { BBC, RTW, DIN };
QPixmap MeterScale(Scale scale);

}  // namespace pictures
