#include "platform/widgets/Fonts.h"

#include <QStringList>

namespace platform::widgets {

QFont TrebuchetFont(int pixels)
{
    QFont font;
    // Without Trebuchet, the sans-serifs closest to its width, so that texts fit their places.
    font.setFamilies({"Trebuchet MS", "Liberation Sans", "DejaVu Sans Condensed", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

}  // namespace platform::widgets
