#pragma once

#include "deaudio/TdeAudioObserver.h"
#include "deaudio/deAudioEvents.h"

#include <QColor>
#include <QWidget>

class QPainter;

// The base of controls that show what an audio subject emits (a TdeAudioControlSource): it
// observes the subject and schedules a repaint for every buffer. Qt merges the repaints scheduled
// before the event loop runs again into one, which shows whatever the subject holds by then.
//
// Painting: OnPaintBackground is offered the background first and may paint on Canvas(); unless
// it sets Handled, or the control is Transparent, the control is filled with Color. Subclasses
// paint on top in Paint.
//
// Created 80 x 40 pixels, with ParentColor.
// Thread: the UI thread, for painting and for the buffers of the observed subject.
class TdeAudioControl : public QWidget, public IdeAudioInterfaces {
public:
    explicit TdeAudioControl(QWidget* parent = nullptr);

    // The background colour. While ParentColor is true it is the window colour the control
    // inherits from its parent (Qt's palette propagation); setting a colour clears ParentColor.
    QColor Color() const;
    void SetColor(const QColor& color);
    bool ParentColor() const { return parentColor_; }
    // Clearing it keeps the inherited colour as the control's own.
    void SetParentColor(bool value);
    // A transparent control fills no background: what lies under it shows through.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    const THandledEvent& OnPaintBackground() const { return onPaintBackground_; }
    void SetOnPaintBackground(THandledEvent handler) { onPaintBackground_ = std::move(handler); }

    // The painter of the paint in progress, on this control's surface; none outside painting.
    QPainter* Canvas() const { return canvas_; }

    IdeAudioObserver* QueryAudioObserver() override { return &observer_; }

protected:
    // A buffer of the observed subject (valid only during the call): schedules a repaint.
    virtual void ReceiveAudio(IdeAudioSubject* sender, const void* audioData,
                              std::int32_t audioDataSize);
    // Fills the whole control with Color.
    virtual void PaintBackground();
    // Paints the control on Canvas(): the background, as described above.
    virtual void Paint();

    TdeAudioObserver& AudioObserver() { return observer_; }
    const TdeAudioObserver& AudioObserver() const { return observer_; }

    void paintEvent(QPaintEvent* event) override;

private:
    TdeAudioObserver observer_{this};
    THandledEvent onPaintBackground_;
    bool transparent_ = false;
    QColor color_;
    bool parentColor_ = true;
    QPainter* canvas_ = nullptr;
};
