// The format dialog, driven off screen as a user would: choose, cancel, restriction.

#include "platform/codecs/FormatChooser.h"
#include "deaudio/TdeWaveFormat.h"
#include "deaudio/deExceptions.h"
#include "tests/deaudio/TestFormats.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using testsupport::Mp3Format;
using testsupport::PcmFormat;

namespace {

// What the test saw in the dialog before acting on it.
struct Seen {
    // Filled in one assignment as soon as the dialog appears, before `action` touches it, so these
    // fields describe the dialog's starting state.
    QString title;
    QStringList tags;
    QString tag;
    QString format;
    QStringList formats;
};

// Collects every entry in index order so a whole list can be compared at once; an empty box gives
// an empty list.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Runs `action` on the dialog once it is shown, from the dialog's own event loop.
void WhenShown(Seen& seen, std::function<void(QDialog&, QComboBox&, QComboBox&)> action)
{
    // A zero-delay single shot runs only once an event loop turns; ChooseFormat runs the modal
    // dialog's loop, so the dialog is already active here. `seen` is captured by reference and
    // must outlive the call, which holds because each test waits inside ChooseFormat.
    QTimer::singleShot(0, [&seen, action] {
        auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The combo boxes are found by their object names, so renaming them in the dialog breaks
        // every test here.
        auto* const tags = dialog->findChild<QComboBox*>("formatTags");
        auto* const formats = dialog->findChild<QComboBox*>("formats");
        ASSERT_TRUE(tags && formats);
        seen = {dialog->windowTitle(), Items(tags), tags->currentText(), formats->currentText(),
                Items(formats)};
        action(*dialog, *tags, *formats);
    });
}

void Press(QDialog& dialog, QDialogButtonBox::StandardButton which)
{
    // Expects exactly one button box holding the requested standard button.
    dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}

}  // namespace

TEST(FormatChooser, StartsAtTheFormatAndTakesOverTheChoice)
{
    TdeWaveFormat format = PcmFormat(1, 2, 48000, 16);
    Seen seen;
    WhenShown(seen, [](QDialog& dialog, QComboBox& tags, QComboBox& formats) {
        // The tag is chosen first, so the format list already holds the MPEG entries when the
        // format text is looked up.
        tags.setCurrentIndex(tags.findText("MPEG Layer-3"));
        formats.setCurrentIndex(formats.findText("128 kBit/s, 44.100 kHz, Stereo"));
        Press(dialog, QDialogButtonBox::Ok);
    });
    // ChooseFormat blocks until the dialog closes and returns true on Ok; the expectations show
    // the dialog opened at the format's own tag and entry.
    EXPECT_TRUE(format.ChooseFormat("audio quality"));
    EXPECT_EQ(seen.title, "audio quality");
    EXPECT_EQ(seen.tag, "PCM");
    EXPECT_EQ(seen.format, "48.000 kHz, 16 Bit, Stereo");
    EXPECT_EQ(seen.tags,
              (QStringList{"PCM", "IEEE Float", "A-Law", "u-Law", "IMA ADPCM", "Microsoft ADPCM",
                           "GSM 6.10", "MPEG Layer-3", "MPEG Layer-2"}));
    EXPECT_EQ(format.Description(), "MPEG Layer-3: 128 kBit/s, 44.100 kHz, Stereo");
    // The chosen record is the standard one of that tag.
    EXPECT_TRUE(
        std::equal(format.WaveFormatEx(), format.WaveFormatEx() + 30, Mp3Format().WaveFormatEx()));
}

TEST(FormatChooser, CancelChangesNothing)
{
    TdeWaveFormat format = Mp3Format();
    format.WaveFormatEx()[300] = 7;  // bytes behind the record stay too
    const TdeWaveFormat before = format;
    Seen seen;
    WhenShown(seen, [](QDialog& dialog, QComboBox& tags, QComboBox&) {
        // A change made in the dialog before Cancel must not reach the format.
        tags.setCurrentIndex(0);
        Press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(format.ChooseFormat("Select output format"));
    EXPECT_EQ(seen.tag, "MPEG Layer-3");
    EXPECT_EQ(seen.format, "128 kBit/s, 44.100 kHz, Stereo");
    EXPECT_TRUE(format.IsEqual(before));
}

// MP3 at 8 kHz and 160 kBit/s decodes but is never written: it is offered as an input format,
// not as an output format.
TEST(FormatChooser, OffersOnlyTheFormatsOfItsRestriction)
{
    const QString decodeOnly = "160 kBit/s, 8.000 kHz, Mono";
    // Each restriction gets a fresh format and dialog; only Output hides the decode-only entry,
    // while the 128 kBit/s stereo entry appears under all three.
    for (const auto restriction :
         {TdeWaveFormat::TChooseRestriction::All, TdeWaveFormat::TChooseRestriction::Input,
          TdeWaveFormat::TChooseRestriction::Output}) {
        TdeWaveFormat format = Mp3Format();
        format.SetChooseRestriction(restriction);
        Seen seen;
        WhenShown(seen, [](QDialog& dialog, QComboBox&, QComboBox&) {
            Press(dialog, QDialogButtonBox::Cancel);
        });
        format.ChooseFormat("restricted");
        EXPECT_EQ(seen.formats.contains(decodeOnly),
                  restriction != TdeWaveFormat::TChooseRestriction::Output);
        EXPECT_TRUE(seen.formats.contains("128 kBit/s, 44.100 kHz, Stereo"));
    }
}

TEST(FormatChooser, ABufferTooSmallForARecordFailsWithoutADialog)
{
    std::uint8_t tooSmall[10] = {};
    // Ten bytes are too few to hold a record, so the call returns InvalidParam before any window
    // is created, as the empty top-level widget list confirms.
    EXPECT_EQ(platform::codecs::ChooseFormat("never shown", tooSmall,
                                             platform::codecs::FormatRestriction::All),
              platform::mmresult::InvalidParam);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);
}
