#pragma once

#include <QObject>

// A processing stage of the overlays' chain (the DC remover, the compressor) that the window
// keeps connected to nothing: all there is of it is its Enabled switch, which the mixer panel's
// "dc offset" and "compression" switches turn. Disabled when created.
class AudioStageSwitch : public QObject {
public:
    explicit AudioStageSwitch(QObject* owner) : QObject(owner) {}

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }

private:
    bool enabled_ = false;
};
