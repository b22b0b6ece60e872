#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The questions the conversion strip puts to the user; tests answer them instead. Each one is
// modal and returns when the user has answered. Thread: the GUI thread.
struct ConversionDialogs {
    // "Select source file": an existing WAV file; none when cancelled.
    std::function<std::optional<QString>(QWidget* parent)> selectSource;
    // "Select destination file", starting at `current` (may be empty); an existing file is
    // confirmed before it is offered. None when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& current)> selectDest;
    // A question answered with Yes or No; true for Yes.
    std::function<bool(QWidget* parent, const QString& question)> confirm;

    // Qt's file dialogs and message box.
    static ConversionDialogs System();
};
