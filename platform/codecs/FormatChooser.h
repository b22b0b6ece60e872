#pragma once

#include "platform/codecs/CodecService.h"

#include <QString>

#include <span>

class QWidget;

namespace platform::codecs {

// Lets the user pick a wave format in a dialog that is modal by itself: a list of format tags
// ("Format", object name "formatTags") and the formats of the chosen tag ("Attributes", object
// name "formats"), with OK and Cancel. The dialog carries the caller's title, starts at the
// format held in `format` (or the first format of its tag, or the first tag), and offers every
// format, or only those the drivers accept as input or can produce as output.
//
// On NoError the chosen record is written over the start of `format`; on any other result
// `format` is unchanged. Results: NoError (chosen), AcmCancelled (the user cancelled),
// NoDriver (no format is on offer), InvalidParam (`format` is shorter than 18 bytes, or than
// the chosen record).
// Thread: the GUI thread of a running QApplication; returns when the dialog is closed.
Result ChooseFormat(const QString& title, std::span<std::uint8_t> format,
                    FormatRestriction restriction, QWidget* parent = nullptr);

}  // namespace platform::codecs
