/*
 * Makes a label act as a button: a left-button press followed by a left-button release inside the
 * picture runs the handler through Click. The two mouse handlers share pressed_, and with press
 * feedback on they also share shifted_, which undoes the one-pixel shift on release.
 */
#include "platform/widgets/PictureButton.h"

#include <QMouseEvent>

namespace platform::widgets {

PictureButton::PictureButton(QWidget* parent, const QPixmap& picture, const QString& hint)
    : QLabel(parent)
{
    setPixmap(picture);
    setToolTip(hint);
    // The label takes the picture's size, so the area rect() tests on release is the picture.
    resize(picture.size());
}

void PictureButton::Click()
{
    if (onClick_)
        onClick_();
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    // shifted_ keeps a second press before the release from moving the picture twice.
    if (pressFeedback_ && !shifted_) {
        shifted_ = true;
        move(pos() + QPoint(1, 1));
    }
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a press and a release on the picture, as with any button.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton
                         && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (shifted_) {
        shifted_ = false;
        move(pos() - QPoint(1, 1));
    }
    if (clicked)
        Click();
}

}  // namespace platform::widgets
