#pragma once

#include <QLabel>

#include <functional>

namespace platform::widgets {

// A picture that may act as a button: a click on it runs its handler, when it has one. Several of
// them stacked at one place stand for the states of one button; the window brings the right one to
// the front (raise) instead of disabling it.
class PictureButton : public QLabel {
public:
    PictureButton(QWidget* parent, const QPixmap& picture, const QString& hint);

    void SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    bool HasClickHandler() const { return static_cast<bool>(onClick_); }
    // Runs the handler as a click would.
    void Click();

    // Press feedback: while any mouse button is held on it, the picture sits 1 pixel right and
    // 1 pixel down of its place; the release puts it back (before the click's handler runs).
    bool PressFeedback() const { return pressFeedback_; }
    void SetPressFeedback(bool value) { pressFeedback_ = value; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
    bool pressed_ = false;
    bool pressFeedback_ = false;
    bool shifted_ = false;  // moved by press feedback, until the release
};

}  // namespace platform::widgets
