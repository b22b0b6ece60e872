#pragma once

#include <QEvent>

#include <functional>

class QComboBox;
class QObject;

// Handlers for what a widget goes through beside its signals. Each watch lives as long as the
// object it watches.

// Runs `handler` whenever `watched` receives an event of `type`, after which the event goes on
// as usual.
void OnEvent(QObject& watched, QEvent::Type type, std::function<void()> handler);

// Runs `handler` whenever the popup list of `list` closes, however it closes: a choice, Escape, a
// click elsewhere, or the program. (QComboBox::hidePopup is not called when the popup closes
// itself on Escape or on a click outside it.)
void OnPopupClosed(QComboBox& list, std::function<void()> handler);
