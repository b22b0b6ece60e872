/*
 * Provides a base audio widget that observes a subject and repaints when data arrives. The
 * background colour either follows the palette or is a fixed colour. canvas_ points at the active
 * QPainter only while paintEvent runs, so Paint and PaintBackground may be called only from there.
 * A paint handler can take over the background, and a transparent control paints none.
 */
#include "deaudio/TdeAudioControl.h"

#include <QPainter>
#include <QScopeGuard>

TdeAudioControl::TdeAudioControl(QWidget* parent) : QWidget(parent)
{
    // The observer helper forwards each buffer to ReceiveAudio, which only schedules a repaint.
    observer_.SetDataHandler([this](IdeAudioSubject* sender, const void* data, std::int32_t size) {
        ReceiveAudio(sender, data, size);
    });
    resize(80, 40);
    color_ = palette().color(QPalette::Window);
}

QColor TdeAudioControl::Color() const
{
    // While following the parent, the colour is read from the palette each time, so palette
    // changes show up without another call.
    return parentColor_ ? palette().color(QPalette::Window) : color_;
}

void TdeAudioControl::SetColor(const QColor& color)
{
    color_ = color;
    parentColor_ = false;
    update();
}

void TdeAudioControl::SetParentColor(bool value)
{
    if (value == parentColor_)
        return;
    // The palette colour is stored before the flag changes, because Color() reads the flag. The
    // control therefore keeps the colour it was showing.
    if (!value)
        color_ = Color();
    parentColor_ = value;
    update();
}

void TdeAudioControl::SetTransparent(bool value)
{
    transparent_ = value;
    update();
}

void TdeAudioControl::ReceiveAudio(IdeAudioSubject*, const void*, std::int32_t)
{
    update();
}

void TdeAudioControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    canvas_ = &painter;
    // The guard clears canvas_ even when Paint throws, so the pointer never outlives the painter.
    const auto done = qScopeGuard([this] { canvas_ = nullptr; });
    Paint();
}

void TdeAudioControl::Paint()
{
    bool handled = false;
    // A handler that sets handled to true replaces the default background fill.
    if (onPaintBackground_)
        onPaintBackground_(this, handled);
    if (!handled && !transparent_)
        PaintBackground();
}

void TdeAudioControl::PaintBackground()
{
    canvas_->fillRect(rect(), Color());
}
