/*
 * Renders the program's SVG into a multi-size icon and registers it, with the desktop id, as the
 * application's identity.
 */
#include "platform/widgets/DesktopIdentity.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace platform::widgets {

QIcon ProgramIcon(const QString& svgFile)
{
    QSvgRenderer drawing(svgFile);
    // A missing or unreadable SVG gives a null icon.
    if (!drawing.isValid())
        return {};
    QIcon icon;
    // Each size is drawn from the vector source rather than scaled from one bitmap. The fill
    // clears the pixmap's undefined contents to transparent.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void SetDesktopIdentity(const QString& desktopId)
{
    QGuiApplication::setDesktopFileName(desktopId);
    // The icon is looked up in the resources as ":/icons/<desktopId>.svg".
    QGuiApplication::setWindowIcon(ProgramIcon(":/icons/" + desktopId + ".svg"));
}

}  // namespace platform::widgets
