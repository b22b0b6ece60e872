/*
 * Builds the information window in code, as three tabs whose pages hold absolutely placed labels,
 * fields, lists and pictures. The constructor sets the disk query, colours and font, builds the
 * pages and then calls FormCreate, which reads the codecs, devices and system lines once. Only the
 * drive box stays live: its handler asks query_ for drives c to k and shows a row for each drive
 * that answers. The drive list and query must therefore be ready before the sound card page is
 * built.
 */
#include "audioinfo/MainForm.h"

#include "audioinfo/DeviceColumn.h"
#include "audioinfo/DriveRow.h"
#include "audioinfo/HelpPictures.h"
#include "audioinfo/InfoLines.h"
#include "audioinfo/SystemFamily.h"
#include "deaudio/TdeAudioDevice.h"
#include "deaudio/TdeCodec.h"
#include "platform/codecs/CodecService.h"
#include "platform/system/Application.h"
#include "platform/system/Exception.h"
#include "platform/system/OperatingSystem.h"
#include "platform/widgets/Fonts.h"

#include <QDir>
#include <QStorageInfo>

#include <utility>

using platform::widgets::TrebuchetFont;

namespace {

const QColor WindowBackground(0x40, 0x40, 0x40);
const QColor Silver(0xC0, 0xC0, 0xC0);
const QColor Grey(0x80, 0x80, 0x80);
const QColor BarColour(0x30, 0x6D, 0x9A);

// This is the row height of every list entry, set through its size hint.
constexpr int ItemHeight = 16;
// Nine rows, for the letters c to k.
constexpr int DriveRows = 9;
// The right edge of the drive texts, just left of the bars.
constexpr int DriveTextRight = 158;

const char* const MakerHint = "Pellorin, for the Vesk audio suite";

QLabel* Text(QWidget* parent, const QString& text, int x, int y, int width = 0)
{
    // The label is owned by `parent` through Qt's parent chain, like every widget made here.
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    // The label is first sized to its text; a positive width then replaces only the width and
    // keeps the fitted height.
    label->adjustSize();
    if (width > 0)
        label->resize(width, label->height());
    return label;
}

QLabel* GreyText(QWidget* parent, const QString& text, int x, int y)
{
    QLabel* label = Text(parent, text, x, y);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Grey);
    label->setPalette(palette);
    return label;
}

QLabel* MakerLabel(QWidget* page)
{
    // The label shows only the short name, and the full hint appears as its tooltip.
    auto* label = new QLabel("Pellorin", page);
    label->setFont(TrebuchetFont(8));
    label->move(25, 429);
    label->adjustSize();
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Grey);
    label->setPalette(palette);
    label->setToolTip(MakerHint);
    return label;
}

QLineEdit* DetailField(QWidget* page, int x, int y)
{
    auto* edit = new QLineEdit(page);
    edit->setGeometry(x, y, 377, 24);
    edit->setReadOnly(true);
    edit->setFrame(false);
    // Click focus keeps the read-only fields out of the tab order while still letting a click
    // select their text.
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

QListWidget* ListBox(QWidget* page, QRect place)
{
    auto* list = new QListWidget(page);
    list->setGeometry(place);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    return list;
}

void AddLine(QListWidget* list, const QString& text, const QVariant& data = {})
{
    auto* item = new QListWidgetItem(text, list);
    // A width of 0 leaves the width to the list, so only the height is fixed.
    item->setSizeHint(QSize(0, ItemHeight));
    // The data is an empty QVariant by default; codec entries carry the codec's address here.
    item->setData(Qt::UserRole, data);
}

QPlainTextEdit* Memo(QWidget* page, QRect place, const QStringList& lines)
{
    auto* memo = new QPlainTextEdit(lines.join('\n'), page);
    memo->setGeometry(place);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    // Neither scroll bar is shown, whatever the length of the text.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->document()->setDocumentMargin(2);
    return memo;
}

}  // namespace

// Customizing the window with only the title, system menu, minimize and close hints leaves out a
// maximize button. The fixed size set below also keeps the window from being resized.
TfmMain::TfmMain(std::vector<platform::Volume> volumes, DiskSpaceQuery query, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      drives_(std::move(volumes)),
      query_(std::move(query))
{
    // The query is set before the pages are built, because building the sound card page already
    // calls DriveComboBox1Change and so query_. The lambda reads drives_, which is constructed
    // before query_.
    if (!query_)
        query_ = [this](QChar letter) {
            const std::optional<platform::Volume> volume = drives_.VolumeOf(letter);
            return volume ? platform::QueryDiskSpace(volume->rootPath) : platform::DiskSpace{};
        };
    setWindowTitle("VeskaudioInfo");
    setFixedSize(677, 448);
    setAutoFillBackground(true);
    // The palette and font are set before any child is made, so the children inherit them.
    QPalette palette = this->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, WindowBackground);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Silver);
    palette.setColor(QPalette::Highlight, BarColour);
    setPalette(palette);
    setFont(TrebuchetFont(11));

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 681, 450);
    PageControl1->setTabPosition(QTabWidget::West);
    // The pages are made without a parent; addTab below reparents them to the tab widget.
    tsSoundCard = new QWidget;
    tsCodecs = new QWidget;
    TabSheet1 = new QWidget;
    // The pages in the window's colour, not the lighter one of the style's tab pane.
    for (QWidget* page : {tsSoundCard, tsCodecs, TabSheet1})
        page->setAutoFillBackground(true);
    PageControl1->addTab(tsSoundCard, "sound card");
    PageControl1->addTab(tsCodecs, "Codecs");
    PageControl1->addTab(TabSheet1, "help");
    // The pages are built before FormCreate, because FormCreate writes into their labels and
    // lists.
    CreateSoundCardPage();
    CreateCodecPage();
    CreateHelpPage();
    FormCreate();
}

void TfmMain::CreateSoundCardPage()
{
    QWidget* page = tsSoundCard;
    GreyText(page, "input device", 110, 0);
    GreyText(page, "output device", 345, 0);
    const char* const captions[] = {"Sound card",      "device #",      "driver version",
                                    "manufacturer ID", "max. channels", "product ID"};
    // These hold the members' addresses, so that one loop can create and store each column's
    // labels.
    QLabel** const inputs[] = {&Label10, &Label11, &Label12, &Label13, &Label14, &Label15};
    QLabel** const outputs[] = {&Label28, &Label29, &Label30, &Label31, &Label32, &Label33};
    for (int row = 0; row < 6; ++row) {
        // Rows sit at y = 20, 40, ... 120, with captions at x = 20 for input and 255 for output.
        const int y = 20 + 20 * row;
        GreyText(page, captions[row], 20, y);
        GreyText(page, captions[row], 255, y);
        *inputs[row] = Text(page, "Label10", 110, y, 140);
        *outputs[row] = Text(page, "Label10", 345, y, 300);
    }
    Label36 = Text(page, "Label36", 160, 160, 480);
    Label37 = Text(page, "Label37", 160, 180, 480);

    Label40 = GreyText(page, "drive free space", 75, 235);
    Label39 = GreyText(page, "capacity", 585, 235);
    DriveComboBox1 = new QComboBox(page);
    DriveComboBox1->setGeometry(160, 230, 145, 22);
    for (int i = 0; i < drives_.Count(); ++i)
        DriveComboBox1->addItem(drives_.Entry(i));
    for (int n = 0; n < DriveRows; ++n) {
        pbDrive[n] = new QProgressBar(page);
        // Row n's bar sits at y = 250 + 20n and its texts 5 pixels lower. Row 0 is at 250 and 255;
        // row 8 is at 410 and 415.
        pbDrive[n]->setGeometry(160, 250 + 20 * n, 426, 21);
        // DriveComboBox1Change replaces this range with the drive's size in megabytes.
        pbDrive[n]->setRange(0, 100);
        pbDrive[n]->setTextVisible(false);
        lbDrive[n] = new QLabel(page);
        lbDrive[n]->setGeometry(0, 255 + 20 * n, DriveTextRight, 16);
        lbDrive[n]->setAlignment(Qt::AlignRight | Qt::AlignTop);
        lbCap[n] = new QLabel(page);
        lbCap[n]->setGeometry(586, 255 + 20 * n, 70, 16);
        // All three stay hidden until DriveComboBox1Change shows them for a drive that answers.
        for (QWidget* part : std::initializer_list<QWidget*>{pbDrive[n], lbDrive[n], lbCap[n]})
            part->hide();
    }
    MakerLabel(page);

    // The box starts on the drive of the current directory and then shows the rows once.
    const int current = drives_.IndexOfRoot(QStorageInfo(QDir::currentPath()).rootPath());
    // When the current directory's root is not listed, the first entry is taken, or none in an
    // empty box.
    DriveComboBox1->setCurrentIndex(current >= 0 ? current : DriveComboBox1->count() > 0 ? 0 : -1);
    // An error here is reported instead of escaping the constructor.
    try {
        DriveComboBox1Change();
    } catch (const std::exception& error) {
        platform::Application::ReportException(error);
    }
    // The handler ignores which entry is chosen: any change refreshes all nine rows.
    connect(DriveComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { DriveComboBox1Change(); });
}

void TfmMain::CreateCodecPage()
{
    QWidget* page = tsCodecs;
    Label44 = GreyText(page, "Audio codecs installed on this computer", 3, 5);
    lbCodecs = ListBox(page, {3, 23, 213, 403});
    Label1 = GreyText(page, "Long name", 220, 8);
    edLongname = DetailField(page, 279, 8);
    Label2 = GreyText(page, "Copyright", 220, 33);
    edCopyright = DetailField(page, 279, 32);
    Label3 = GreyText(page, "Licensing", 220, 58);
    edLicensing = DetailField(page, 279, 56);
    Label4 = GreyText(page, "Features", 220, 81);
    edFeatures = DetailField(page, 279, 80);
    Label6 = GreyText(page, "Priority", 220, 103);
    edPriority = DetailField(page, 279, 104);
    Label5 = GreyText(page, "Supported formats", 220, 131);
    lbSupportedFormats = ListBox(page, {215, 152, 431, 174});

    gbCapabilities = new QGroupBox("Capabilities", page);
    gbCapabilities->setGeometry(215, 329, 401, 89);
    // Disabled, so that its boxes only show the codec's flags.
    gbCapabilities->setEnabled(false);
    // The boxes are children of gbCapabilities, which must exist before this lambda is called.
    const auto box = [this](const char* caption, int x, int y) {
        auto* check = new QCheckBox(caption, gbCapabilities);
        check->move(x, y);
        check->adjustSize();
        return check;
    };
    cbConvertOtherFormat = box("ccConvertOtherFormat", 8, 16);
    cbConvertSameFormat = box("ccConvertSameFormat", 8, 40);
    cbSupportsFilters = box("ccSupportsFilters", 8, 64);
    cbSupportsHardware = box("ccSupportsHardware", 162, 16);
    cbSupportsAsync = box("ccSupportsAsync", 162, 40);
    cbDisabled = box("ccDisabled", 162, 64);
    imgIcon = new QLabel(gbCapabilities);
    imgIcon->setGeometry(300, 12, 97, 73);
    imgIcon->setAlignment(Qt::AlignCenter);
    Label42 = MakerLabel(page);
}

void TfmMain::CreateHelpPage()
{
    QWidget* page = TabSheet1;
    Memo1 =
        Memo(page, {2, 0, 281, 121},
             {"Veskrecorder starts in monitoring mode, ", "so levels can be adjusted.",
              "The red slider adjusts mic level, if mic select is ticked",
              "The green slider adjusts system level, if muting is off",
              "Default quality is 48kHz, 16 bit, stereo", "Default PPM meter calibration is  -18db",
              "Alter either with the dropdown menus along the top"});
    Memo2 = Memo(page, {2, 120, 281, 66},
                 {"To record click the stop button to stop monitoring",
                  "And click the record button", "After recording, click the stop button ",
                  "and a .wav file is automatically saved."});
    Memo3 = Memo(page, {2, 225, 281, 208},
                 {"The file can now be played", "", "and saved with a new title and location", "",
                  "Also available are oscilloscope ", "and spectral analysis displays.", "", "",
                  "credits -", "Qt 6 - The Qt Company and contributors",
                  "FFmpeg - the FFmpeg developers", "PulseAudio client library - its developers",
                  "LAME MP3 encoder - the LAME project"});
    // Beside the text each picture explains: monitoring, meter and quality, the sliders and
    // muting; stop and record; play and save as, the scope and the spectrum.
    const QPoint places[] = {{300, 8},   {380, 8},   {460, 8},   {300, 64},
                             {380, 64},  {460, 64},  {300, 128}, {380, 128},
                             {300, 235}, {380, 235}, {300, 291}, {380, 291}};
    // places has twelve entries, one for each picture HelpPictures returns, and the loop indexes
    // it by picture.
    const std::vector<QPixmap> pictures = audioinfo::pictures::HelpPictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        auto* picture = new QLabel(page);
        picture->setPixmap(pictures[i]);
        // Each label takes its picture's size, 64 by 48, at its place.
        picture->setGeometry(QRect(places[i], pictures[i].size()));
        helpPictures.push_back(picture);
    }
    MakerLabel(page);
}

void TfmMain::FormCreate()
{
    // All steps share one try, so an error in one step skips the steps after it and is then
    // reported.
    try {
        PageControl1->setCurrentWidget(tsSoundCard);
        FillCodecList();
        FillDeviceColumns();
        FillSystemLines();
    } catch (const std::exception& error) {
        platform::Application::ReportException(error);
    }
}

void TfmMain::FillCodecList()
{
    // Each call appends the entries again and connects another selection handler.
    for (int i = 0; i < CodecCount(); ++i) {
        const TdeCodec& codec = Codec(i);
        // The item's data holds the address of the codec that Codec(i) returns, and lbCodecsClick
        // reads it back. The codec must therefore stay at that address while the list shows it.
        AddLine(
            lbCodecs,
            audioinfo::NumberedLine(codec.DriverID(), QString::fromStdString(codec.ShortName())),
            QVariant::fromValue(&codec));
    }
    // The first entry is selected and shown before the handler is connected, so it is shown once.
    if (CodecCount() > 0) {
        lbCodecs->setCurrentRow(0);
        lbCodecsClick();
    }
    // From here on a click (or a key) that selects an entry shows it.
    connect(lbCodecs, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1, as when the list loses its current item, is ignored because lbCodecsClick
        // requires a selection.
        if (row >= 0)
            lbCodecsClick();
    });
}

void TfmMain::lbCodecsClick()
{
    const QListWidgetItem* selected = lbCodecs->currentItem();
    PLATFORM_ASSERT(selected != nullptr);
    const TdeCodec& codec = *selected->data(Qt::UserRole).value<const TdeCodec*>();
    const std::pair<QLineEdit*, QString> details[] = {
        {edLongname, QString::fromStdString(codec.LongName())},
        {edCopyright, QString::fromStdString(codec.Copyright())},
        {edLicensing, QString::fromStdString(codec.Licensing())},
        {edFeatures, QString::fromStdString(codec.Features())},
        {edPriority, QString::number(codec.Priority())},
    };
    for (const auto& [field, text] : details) {
        field->setText(text);
        // A long text shows its beginning.
        field->setCursorPosition(0);
    }
    // A copy of the icon: the codec keeps its own.
    if (codec.Icon().empty())
        imgIcon->clear();
    else
        imgIcon->setPixmap(QPixmap(QString::fromStdString(codec.Icon())));

    // The list is cleared first, so each click replaces the previous codec's formats.
    lbSupportedFormats->clear();
    // One format object is reused and handed to GetFormat for each index.
    TCodecFormat format;
    for (int i = 0; i < codec.FormatCount(); ++i) {
        codec.GetFormat(i, format);
        // The two format bytes make a little-endian 16-bit tag: bytes 0x01 and 0x00 give 0x0001,
        // listed as "$0001".
        const auto tag = static_cast<std::uint16_t>(format.Format[0] | format.Format[1] << 8);
        AddLine(lbSupportedFormats,
                audioinfo::NumberedLine(tag, QString::fromStdString(format.Name)));
    }

    const TCodecCapabilities support = codec.Support();
    const std::pair<QCheckBox*, TCodecCapability> marks[] = {
        {cbConvertOtherFormat, TCodecCapability::ccConvertOtherFormat},
        {cbConvertSameFormat, TCodecCapability::ccConvertSameFormat},
        {cbSupportsFilters, TCodecCapability::ccSupportsFilters},
        {cbSupportsHardware, TCodecCapability::ccSupportsHardware},
        {cbSupportsAsync, TCodecCapability::ccSupportsAsync},
        {cbDisabled, TCodecCapability::ccDisabled},
    };
    // Each box is checked exactly when its capability is in the codec's set; the disabled group
    // keeps the user from changing it.
    for (const auto& [box, capability] : marks)
        box->setChecked(support.Contains(capability));
}

void TfmMain::FillDeviceColumns()
{
    // The column comes as an array of its six label pointers, top to bottom, in the order
    // DeviceColumnValues returns.
    const auto show = [](const std::array<QLabel*, 6>& column, const TdeAudioDevice& device) {
        const std::array<QString, 6> values = audioinfo::DeviceColumnValues(device);
        for (std::size_t row = 0; row < values.size(); ++row)
            column[row]->setText(values[row]);
    };
    // Each device overwrites the one before: the columns end on the last device.
    for (int i = 0; i < AudioInDeviceCount(); ++i)
        show({Label10, Label11, Label12, Label13, Label14, Label15}, AudioInDevice(i));
    for (int i = 0; i < AudioOutDeviceCount(); ++i)
        show({Label28, Label29, Label30, Label31, Label32, Label33}, AudioOutDevice(i));
}

void TfmMain::FillSystemLines()
{
    // Label36 gets the system line and Label37 the codec service's version.
    Label36->setText(audioinfo::SystemLine(platform::RunningOperatingSystem()));
    Label37->setText(audioinfo::VersionLine(platform::codecs::Version()));
}

void TfmMain::DriveComboBox1Change()
{
    for (int n = 0; n < DriveRows; ++n) {
        // Row n asks for letter c + n, whatever the box shows.
        const QChar letter('c' + n);
        const platform::DiskSpace space = query_(letter);
        // A missing drive, or one with no size, leaves its row as it was: hidden, unless an
        // earlier call showed it.
        if (!space.ok)
            continue;
        const std::optional<audioinfo::DriveRow> row =
            audioinfo::DriveRowOf(drives_.EntryOf(letter), space.free, space.total);
        if (!row)
            continue;
        // The maximum is set before the value because setValue ignores a value above the current
        // maximum.
        pbDrive[n]->setMaximum(row->maximum);
        pbDrive[n]->setValue(row->position);
        pbDrive[n]->show();
        lbDrive[n]->setText(row->driveText);
        lbDrive[n]->show();
        lbCap[n]->setText(row->capacityText);
        lbCap[n]->show();
    }
}

bool TfmMain::ShowPage(const QString& caption)
{
    // Captions are compared exactly and case-sensitively ("sound card", "Codecs", "help"), and the
    // first match wins.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->tabText(i) == caption) {
            PageControl1->setCurrentIndex(i);
            return true;
        }
    return false;
}
