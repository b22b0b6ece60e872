// The information program's window off screen: its frame and pages, the codec page on the real
// codec service, the drive rows through an injected disk-space query and on the real volumes,
// the device columns without a sound server and on scripted devices, and the program itself.

#include "audioinfo/MainForm.h"
#include "audioinfo/DriveRow.h"
#include "audioinfo/InfoLines.h"
#include "audioinfo/SystemFamily.h"
#include "deaudio/TdeAudioDevice.h"
#include "deaudio/TdeCodec.h"
#include "platform/audio/pulse/PulseWaveService.h"
#include "platform/codecs/CodecService.h"
#include "platform/system/OperatingSystem.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/ScriptedWaveService.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

using platform::DiskSpace;
using testsupport::ReportedErrors;

namespace {

// Presses and releases the left button over an entry of a list, as a user's click does.
void Click(QListWidget* list, int row)
{
    // The item's centre is in viewport coordinates, because the list takes its mouse input on its
    // viewport, so both events go there.
    const QPointF at = list->visualItemRect(list->item(row)).center();
    const QPointF global = list->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    // On release the held-buttons set is NoButton, since nothing stays pressed after the button
    // comes up.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

// Collects the item texts from top to bottom for comparison as a whole.
QStringList Lines(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Every test starts with no reported errors and an empty device list. The members are built before
// the constructor body runs, so LoadAudioDevices already sees the sound service at a missing
// socket and finds nothing.
class InfoWindow : public testing::Test {
protected:
    InfoWindow()
    {
        ReportedErrors().clear();
        // Without a sound server: no devices.
        ClearAudioDevices();
        LoadAudioDevices();
    }
    // Leaves the device list empty for the next test.
    ~InfoWindow() override { ClearAudioDevices(); }

    // The form gets the fixture's volumes and a disk-space query. The query records each letter it
    // is asked into `asked` and answers from `spaces`, with an empty DiskSpace for letters not in
    // the map. Showing the form and processing events finishes its start-up, and any error
    // reported meanwhile fails the test.
    std::unique_ptr<TfmMain> Open()
    {
        auto form = std::make_unique<TfmMain>(volumes, [this](QChar letter) {
            asked += letter;
            const auto found = spaces.find(letter);
            return found == spaces.end() ? DiskSpace{} : found->second;
        });
        form->show();
        QApplication::processEvents();
        EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
        return form;
    }

    // absent is declared before scoped, so the service exists before it is installed and is still
    // there when scoped is destroyed.
    platform::audio::PulseWaveService absent{"unix:/nonexistent/vesk/native"};
    platform::audio::ScopedWaveService scoped{absent};
    // These four volumes become drives c, d, e and f, and only e has a name.
    std::vector<platform::Volume> volumes = {
        {"/", ""}, {"/srv/d", ""}, {"/media/e", "DATA"}, {"/srv/f", ""}};
    std::map<QChar, DiskSpace> spaces;
    QString asked;
};

}  // namespace

TEST_F(InfoWindow, OpensOnTheSoundCardPage)
{
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), "VeskaudioInfo");
    EXPECT_EQ(form->size(), QSize(677, 448));
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(form->font().pixelSize(), 11);
    EXPECT_EQ(form->font().families().value(0), "Trebuchet MS");
    EXPECT_EQ(form->PageControl1->geometry(), QRect(0, 0, 681, 450));
    EXPECT_EQ(form->PageControl1->tabPosition(), QTabWidget::West);
    ASSERT_EQ(form->PageControl1->count(), 3);
    EXPECT_EQ(form->PageControl1->tabText(0), "sound card");
    EXPECT_EQ(form->PageControl1->tabText(1), "Codecs");
    EXPECT_EQ(form->PageControl1->tabText(2), "help");
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsSoundCard);
    // Each of the three pages must carry its own "Pellorin" label as a direct child, at the same
    // spot and with a tooltip.
    for (QWidget* page : {form->tsSoundCard, form->tsCodecs, form->TabSheet1}) {
        const auto labels = page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        const auto maker = std::find_if(labels.begin(), labels.end(),
                                        [](QLabel* label) { return label->text() == "Pellorin"; });
        ASSERT_NE(maker, labels.end());
        EXPECT_EQ((*maker)->pos(), QPoint(25, 429));
        EXPECT_FALSE((*maker)->toolTip().isEmpty());
    }

    // ShowPage matches a tab caption exactly. When nothing matches it returns false and the
    // current page stays.
    EXPECT_TRUE(form->ShowPage("help"));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_FALSE(form->ShowPage("Help")) << "captions are matched exactly";
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
}

TEST_F(InfoWindow, WithoutDevicesTheColumnsKeepTheirFirstText)
{
    auto form = Open();
    ASSERT_EQ(AudioInDeviceCount(), 0);
    // With no devices, all twelve value labels keep their initial text, which is "Label10".
    for (QLabel* value :
         {form->Label10, form->Label11, form->Label12, form->Label13, form->Label14, form->Label15,
          form->Label28, form->Label29, form->Label30, form->Label31, form->Label32, form->Label33})
        EXPECT_EQ(value->text(), "Label10");
    EXPECT_EQ(form->Label10->pos(), QPoint(110, 20));
    EXPECT_EQ(form->Label33->pos(), QPoint(345, 120));
}

TEST_F(InfoWindow, ColumnsEndOnTheLastDeviceOfEachList)
{
    // This scripted service is installed over the fixture's missing one for the rest of the test,
    // and the devices are reloaded before the form opens.
    testsupport::ScriptedWaveService service;
    const platform::audio::ScopedWaveService scripted(service);
    const auto caps = [](const char* name, std::uint32_t version, std::uint16_t channels) {
        platform::audio::WaveOutCaps caps{};
        std::memcpy(caps.name, name, std::strlen(name));
        caps.driverVersion = version;
        caps.channels = channels;
        caps.manufacturerId = 1;
        caps.productId = 2;
        return caps;
    };
    service.inputs = {caps("Line In", 0x050A, 2)};
    service.outputs = {caps("Speakers", 0x0100, 2), caps("Headphones", 0x0500, 6)};
    ClearAudioDevices();
    LoadAudioDevices();
    auto form = Open();
    const auto column = [](std::initializer_list<QLabel*> labels) {
        QStringList texts;
        for (QLabel* label : labels)
            texts << label->text();
        return texts;
    };
    // Each column shows the last device of its list: the only input, and the second of two
    // outputs. That output's 0x0500 gives "5.0" and its six channels give "6".
    EXPECT_EQ(column({form->Label10, form->Label11, form->Label12, form->Label13, form->Label14,
                      form->Label15}),
              QStringList({"Line In", "0", "5.10", "1", "2", "2"}));
    EXPECT_EQ(column({form->Label28, form->Label29, form->Label30, form->Label31, form->Label32,
                      form->Label33}),
              QStringList({"Headphones", "1", "5.0", "1", "6", "2"}));
}

TEST_F(InfoWindow, SystemLinesNameTheSystemAndTheCodecServiceVersion)
{
    auto form = Open();
    EXPECT_EQ(form->Label36->pos(), QPoint(160, 160));
    EXPECT_EQ(form->Label37->pos(), QPoint(160, 180));
    // The system line comes from the running system and is expected to have the Linux form, and
    // the version line comes from the codec service.
    EXPECT_EQ(form->Label36->text(), audioinfo::SystemLine(platform::RunningOperatingSystem()));
    EXPECT_TRUE(QRegularExpression(R"(^Linux \d+\.\d+$)").match(form->Label36->text()).hasMatch())
        << form->Label36->text().toStdString();
    EXPECT_EQ(form->Label37->text(), audioinfo::VersionLine(platform::codecs::Version()));
    EXPECT_TRUE(QRegularExpression(R"(^Version: [0-9A-F]{2}\.[0-9A-F]{2} Build [0-9A-F]{4}$)")
                    .match(form->Label37->text())
                    .hasMatch())
        << form->Label37->text().toStdString();
}

TEST_F(InfoWindow, CodecPageListsEveryCodecAndShowsTheFirst)
{
    auto form = Open();
    // The expected order is the codec service's order and not the tag order. When the window
    // opens, row 0 is selected and the priority shown is the row plus one.
    EXPECT_EQ(Lines(form->lbCodecs),
              QStringList({"$0001: PCM Converter", "$0006: CCITT G.711", "$0011: IMA ADPCM",
                           "$0002: Microsoft ADPCM", "$0031: GSM 6.10", "$0055: MPEG Layer-3",
                           "$0050: MPEG Layer-2"}));
    EXPECT_EQ(form->lbCodecs->visualItemRect(form->lbCodecs->item(1)).height(), 16);
    EXPECT_EQ(form->lbCodecs->currentRow(), 0);
    EXPECT_EQ(form->edLongname->text().toStdString(), Codec(0).LongName());
    EXPECT_EQ(form->edPriority->text(), "1");
    EXPECT_EQ(form->lbSupportedFormats->item(0)->text(), "$0001: 8.000 kHz, 8 Bit, Mono");
    EXPECT_TRUE(form->cbConvertOtherFormat->isChecked());
    EXPECT_TRUE(form->cbConvertSameFormat->isChecked());
    // The marks are shown but sit in a disabled group, so a click cannot change them.
    EXPECT_FALSE(form->gbCapabilities->isEnabled()) << "the user cannot change the marks";
    EXPECT_TRUE(form->edLongname->isReadOnly());
}

TEST_F(InfoWindow, AClickOnACodecShowsItsDetails)
{
    auto form = Open();
    form->ShowPage("Codecs");
    // Backwards, so that every click moves the selection.
    for (int row = form->lbCodecs->count() - 1; row >= 0; --row) {
        SCOPED_TRACE(row);
        Click(form->lbCodecs, row);
        ASSERT_EQ(form->lbCodecs->currentRow(), row);
        const TdeCodec& codec = Codec(row);
        EXPECT_EQ(form->edLongname->text().toStdString(), codec.LongName());
        EXPECT_EQ(form->edCopyright->text().toStdString(), codec.Copyright());
        EXPECT_EQ(form->edLicensing->text().toStdString(), codec.Licensing());
        EXPECT_EQ(form->edFeatures->text().toStdString(), codec.Features());
        EXPECT_EQ(form->edPriority->text(), QString::number(row + 1));

        // Support bits map to boxes by position: 0 other format, 1 same format, 2 filters, 3
        // hardware, 4 async and 6 disabled. Bit 5 has no box, so the null entry is skipped.
        const std::uint8_t bits = codec.Support().Bits();
        const QCheckBox* const marks[] = {form->cbConvertOtherFormat,
                                          form->cbConvertSameFormat,
                                          form->cbSupportsFilters,
                                          form->cbSupportsHardware,
                                          form->cbSupportsAsync,
                                          nullptr,
                                          form->cbDisabled};
        for (int bit = 0; bit < 7; ++bit) {
            if (marks[bit]) {
                EXPECT_EQ(marks[bit]->isChecked(), (bits >> bit & 1) != 0) << "bit " << bit;
            }
        }

        const QStringList formats = Lines(form->lbSupportedFormats);
        ASSERT_EQ(formats.size(), codec.FormatCount());
        TCodecFormat format;
        for (int i = 0; i < codec.FormatCount(); ++i) {
            codec.GetFormat(i, format);
            // The format tag is read as a little-endian 16-bit word, and each line must equal
            // NumberedLine of that tag and the format's name.
            const auto tag = qFromLittleEndian<std::uint16_t>(format.Format);
            EXPECT_EQ(formats[i],
                      audioinfo::NumberedLine(tag, QString::fromStdString(format.Name)));
        }
    }
    // The backward loop ends on row 0, the PCM converter.
    EXPECT_TRUE(Lines(form->lbSupportedFormats).contains("$0001: 48.000 kHz, 16 Bit, Stereo"));
    EXPECT_TRUE(form->cbConvertOtherFormat->isChecked() && form->cbConvertSameFormat->isChecked())
        << "back on the PCM converter, which converts within its tag too";
    Click(form->lbCodecs, 1);
    EXPECT_TRUE(Lines(form->lbSupportedFormats).contains("$0007: 8.000 kHz, 8 Bit, Mono"))
        << "the G.711 codec lists u-law formats too";
    // Row 5 is MPEG Layer-3, which does not convert within its own tag.
    Click(form->lbCodecs, 5);
    EXPECT_TRUE(Lines(form->lbSupportedFormats).contains("$0055: 128 kBit/s, 44.100 kHz, Stereo"));
    EXPECT_FALSE(form->cbConvertSameFormat->isChecked());
}

TEST_F(InfoWindow, ACodecWithoutAnIconClearsThePreviousOne)
{
    auto form = Open();
    // A red picture is set first, so that a cleared icon can be told apart from one that was never
    // set.
    QPixmap earlier(32, 32);
    earlier.fill(Qt::red);
    form->imgIcon->setPixmap(earlier);
    ASSERT_TRUE(Codec(3).Icon().empty());
    Click(form->lbCodecs, 3);
    EXPECT_TRUE(form->imgIcon->pixmap().isNull());
    EXPECT_EQ(form->imgIcon->geometry(), QRect(300, 12, 97, 73));
}

TEST_F(InfoWindow, DriveRowsShowFreeSpaceAndCapacityInMegabytes)
{
    // The first two fields are free bytes and capacity. Drive d is absent from the map and gets an
    // empty DiskSpace, so neither d nor f gets a row.
    spaces['c'] = {2500000, 12345678901, true};
    spaces['e'] = {1500000, 4000000, true};
    spaces['f'] = {0, 0, true};  // there, but without a size
    auto form = Open();
    // The form asks for nine letters, c to k, one for each bar row, even though there are only
    // four volumes. Rows 4 to 8 stay hidden.
    EXPECT_EQ(asked, "cdefghijk");
    ASSERT_EQ(form->DriveComboBox1->count(), 4);
    EXPECT_EQ(form->DriveComboBox1->itemText(2), "e: DATA");
    EXPECT_EQ(form->DriveComboBox1->geometry(), QRect(160, 230, 145, 22));

    EXPECT_TRUE(form->pbDrive[0]->isVisible());
    EXPECT_EQ(form->pbDrive[0]->maximum(), 12346);
    EXPECT_EQ(form->pbDrive[0]->value(), 2);
    EXPECT_EQ(form->lbDrive[0]->text(), "c: / 2mb");
    EXPECT_EQ(form->lbCap[0]->text(), "12346mb");
    EXPECT_EQ(form->lbDrive[2]->text(), "e: DATA 2mb");
    EXPECT_EQ(form->lbCap[2]->text(), "4mb");
    for (int hidden : {1, 3, 4, 5, 6, 7, 8}) {
        EXPECT_FALSE(form->pbDrive[hidden]->isVisible()) << hidden;
        EXPECT_FALSE(form->lbDrive[hidden]->isVisible()) << hidden;
        EXPECT_FALSE(form->lbCap[hidden]->isVisible()) << hidden;
    }
    // The bars start at x 160 and are 426 wide. The text ends two pixels before the bar, and the
    // capacity label starts at the bar's right end, 160 + 426 = 586.
    EXPECT_EQ(form->pbDrive[2]->geometry(), QRect(160, 290, 426, 21));
    EXPECT_EQ(form->lbDrive[2]->geometry().bottomRight().x() + 1, 158)
        << "the text ends at the bar";
    EXPECT_TRUE(form->lbDrive[2]->alignment() & Qt::AlignRight);
    EXPECT_EQ(form->lbCap[2]->pos(), QPoint(586, 295));
}

TEST_F(InfoWindow, OnlyTheFirstVolumeShowsOnlyTheFirstRow)
{
    // A single volume leaves only the c row with a size.
    volumes.resize(1);
    spaces['c'] = {2500000, 12345678901, true};
    auto form = Open();
    EXPECT_TRUE(form->pbDrive[0]->isVisible());
    for (int n = 1; n < 9; ++n)
        EXPECT_FALSE(form->pbDrive[n]->isVisible()) << n;
}

TEST_F(InfoWindow, AnotherDriveInTheBoxRedrawsTheRowsWithFreshValues)
{
    spaces['c'] = {2500000, 12345678901, true};
    spaces['e'] = {1500000, 4000000, true};
    auto form = Open();
    // `asked` is cleared so that only the letters queried for the new box choice are recorded.
    asked.clear();
    spaces['c'] = {7400000, 12345678901, true};
    spaces.erase('e');  // gone since: its row keeps what it showed
    form->DriveComboBox1->setCurrentIndex(2);
    // Choosing another drive queries all nine letters again. Drive c gets its new 7 MB, while e's
    // empty answer gives no row, so row e keeps its earlier bar and text.
    EXPECT_EQ(asked, "cdefghijk");
    EXPECT_EQ(form->lbDrive[0]->text(), "c: / 7mb");
    EXPECT_EQ(form->pbDrive[0]->value(), 7);
    EXPECT_TRUE(form->pbDrive[2]->isVisible());
    EXPECT_EQ(form->lbDrive[2]->text(), "e: DATA 2mb");
}

TEST_F(InfoWindow, OnTheRealVolumesTheRootIsDriveC)
{
    const QString before = QDir::currentPath();
    // This form uses the real volumes and disk space, and building it must leave the current
    // directory unchanged.
    TfmMain form;
    EXPECT_TRUE(ReportedErrors().isEmpty()) << ReportedErrors().join('\n').toStdString();
    EXPECT_EQ(QDir::currentPath(), before);
    ASSERT_GE(form.DriveComboBox1->count(), 1);
    EXPECT_EQ(form.DriveComboBox1->itemText(0), "c: /");
    // The box starts on the drive of the current directory.
    const std::vector<platform::Volume> real = platform::LocalVolumes();
    const auto current = std::find_if(real.begin(), real.end(), [&](const platform::Volume& v) {
        return v.rootPath == QStorageInfo(before).rootPath();
    });
    // The expected index is that of the volume whose root matches the current directory's root, or
    // 0 when none matches.
    EXPECT_EQ(form.DriveComboBox1->currentIndex(),
              current == real.end() ? 0 : static_cast<int>(current - real.begin()));
    // The form is never shown, so visibility is checked relative to the form.
    EXPECT_TRUE(form.pbDrive[0]->isVisibleTo(&form));
    // The capacity text for c must match the root volume's total through the same megabyte
    // rounding.
    EXPECT_EQ(form.lbCap[0]->text(),
              QString("%1mb").arg(audioinfo::Megabytes(QStorageInfo::root().bytesTotal())));
    EXPECT_TRUE(form.lbDrive[0]->text().startsWith("c: / "));
}

TEST_F(InfoWindow, HelpPageHasItsTextsAndPictures)
{
    auto form = Open();
    EXPECT_EQ(form->Memo1->geometry(), QRect(2, 0, 281, 121));
    EXPECT_EQ(form->Memo1->toPlainText().split('\n').size(), 7);
    // Memo1 has seven lines, and its first line ends in a space before the break.
    EXPECT_TRUE(
        form->Memo1->toPlainText().startsWith("Veskrecorder starts in monitoring mode, \n"));
    EXPECT_EQ(form->Memo2->toPlainText().split('\n').last(),
              "and a .wav file is automatically saved.");
    const QStringList credits = form->Memo3->toPlainText().split('\n');
    ASSERT_EQ(credits.size(), 13);
    EXPECT_EQ(credits[1], "");
    EXPECT_EQ(credits[8], "credits -");
    EXPECT_TRUE(form->Memo3->isReadOnly());
    // Twelve pictures, each loaded, each inside the help page and each starting at x 283 or more,
    // clear of Memo1, which spans x 2 to 283.
    ASSERT_EQ(form->helpPictures.size(), 12u);
    for (const QLabel* picture : form->helpPictures) {
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_TRUE(form->TabSheet1->rect().contains(picture->geometry()));
        EXPECT_GE(picture->x(), 283) << "right of the texts";
    }
}

TEST(Veskcodecs, PhotographsAPageOnRequestAndRefusesAnUnknownOne)
{
    testsupport::TestDir dir;
    // The built program runs off screen with no reachable sound server. The environment asks for a
    // picture of the named page, taken after a delay of 100, and waits up to 30 seconds for the
    // program to finish.
    const auto run = [&](const QString& page, const QString& file) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("PULSE_SERVER", "unix:/nonexistent/vesk/native");
        environment.insert("VESK_SCREENSHOT", file);
        environment.insert("VESK_SCREENSHOT_PAGE", page);
        environment.insert("VESK_SCREENSHOT_DELAY", "100");
        program.setProcessEnvironment(environment);
        program.start(VESKCODECS_PATH, {});
        EXPECT_TRUE(program.waitForFinished(30000));
        return program.exitCode();
    };
    // A known page gives exit code 0 and a picture of the whole 677 by 448 window.
    EXPECT_EQ(run("Codecs", dir.File("codecs.png")), 0);
    const QImage picture(dir.File("codecs.png"));
    EXPECT_EQ(picture.size(), QSize(677, 448));
    EXPECT_EQ(picture.pixelColor(670, 440), QColor(0x40, 0x40, 0x40)) << "the window's colour";

    // An unknown page gives exit code 1 and no file.
    EXPECT_EQ(run("nothing", dir.File("none.png")), 1);
    EXPECT_FALSE(QFile::exists(dir.File("none.png")));
}
