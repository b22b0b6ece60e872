#pragma once

#include <functional>

class QComboBox;

// Runs `handler` whenever the popup list of `list` closes, however it closes: a choice, Escape, a
// click elsewhere, or the program. (QComboBox::hidePopup is not called when the popup closes
// itself on Escape or on a click outside it.) The watch lives as long as the list.
void OnPopupClosed(QComboBox& list, std::function<void()> handler);
