/*
 * Builds the spectrum window: picture buttons that stack an active and a dim picture in each slot,
 * two band charts (channel 1 upright, channel 2 inverted), and driver, format and window boxes.
 * The constructor builds the controls and then FormCreate opens the first driver and starts
 * monitoring. While capture runs, the stream's read hook feeds raw blocks to analysis_, and each
 * data-ready callback reads bytes and writes them to the wave file when recording. A 50 ms timer
 * folds the analysed spectra into levels_ and rebuilds both charts. Every start first stops. A
 * recording file is made only when BrowseButtonClick has set recordRequested_ just before.
 */
#include "spectrum/MainForm.h"

#include "platform/system/Application.h"
#include "platform/widgets/Fonts.h"
#include "spectrum/Pictures.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QPainter>

#include <cmath>
#include <utility>

using platform::widgets::PictureButton;
using platform::widgets::TrebuchetFont;

namespace {

const QColor WindowBackground(0x40, 0x40, 0x40);
const QColor Grey(0x80, 0x80, 0x80);
const QColor ChartBackground(0x20, 0x20, 0x20);
const QColor SeriesColour(0x30, 0x6D, 0x9A);
const QColor Channel1Bar(0x00, 0x88, 0x88);
const QColor Channel2Bar(0x00, 0x88, 0x00);

// Indexed by the format's channel count, 1 or 2, to name it in the format box.
const char* const ChannelNames[] = {"", "Mono", "Stereo"};

// The window boxes' entries and the windows they name.
const std::pair<const char*, TdspWindow> WindowEntries[] = {
    {"Blackmann", fwBlackman}, {"Gaussian", fwGaussian}, {"Hamming", fwHamming},
    {"Hanning", fwHanning},    {"None", fwNone},         {"Parzen", fwParzen},
    {"Welch", fwWelch},
};

// An 8 x 8 pattern on the chart background with two lines of the series colour at rows 1 and 4.
QImage BarPattern()
{
    // Filled with the same colour that BandChart makes transparent, so only the two lines show
    // over the bars.
    QImage pattern(8, 8, QImage::Format_RGB888);
    pattern.fill(ChartBackground);
    QPainter painter(&pattern);
    painter.setPen(QPen(SeriesColour, 2));
    // The lines run from -1 to 9, past both edges, so they cover the full width of the 8-pixel
    // tile.
    painter.drawLine(-1, 1, 9, 1);
    painter.drawLine(-1, 4, 9, 4);
    return pattern;
}

// Thousands, rounded to the nearest integer with ties to even.
long long RoundedThousands(std::int64_t bytes)
{
    // For example 1500 bytes gives 2 and 2500 bytes also gives 2.
    return std::llrint(static_cast<double>(bytes) / 1000);
}

QWidget* MarkerLine(QWidget* parent, int x, int y)
{
    auto* line = new QWidget(parent);
    line->setGeometry(x, y, 20, 1);
    // Without background filling, the palette's window colour would not be painted, and the 20 x 1
    // strip would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x00, 0x00));
    line->setPalette(palette);
    return line;
}

// A small panel that shows the middle of the arrow picture placed in it.
QWidget* ArrowPanel(QWidget* parent, QRect place, QPoint picture, PictureButton*& button,
                    const QString& hint)
{
    auto* panel = new QWidget(parent);
    panel->setGeometry(place);
    // The panel can take keyboard focus; the window boxes' handlers hand focus to AdvPanel1.
    panel->setFocusPolicy(Qt::StrongFocus);
    button = new PictureButton(panel, pictures::Arrow(), hint);
    // The negative offset shifts the arrow so the panel crops it around its middle.
    button->move(picture);
    return panel;
}

QComboBox* ListBox(QWidget* parent, QRect place, const QString& hint)
{
    auto* box = new QComboBox(parent);
    box->setGeometry(place);
    box->setToolTip(hint);
    box->setEditable(false);
    return box;
}

}  // namespace

TMainForm::TMainForm(platform::capture::CaptureSystem& captureSystem, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      captureSystem_(captureSystem)
{
    setWindowTitle("Veskspectrum");
    setFixedSize(315, 530);
    move(911, 236);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WindowBackground);
    palette.setColor(QPalette::WindowText, Grey);
    palette.setColor(QPalette::Text, Grey);
    palette.setColor(QPalette::Base, WindowBackground);
    palette.setColor(QPalette::Button, WindowBackground);
    palette.setColor(QPalette::ButtonText, Grey);
    setPalette(palette);
    setFont(TrebuchetFont(11));
    // Kept as a member so the dialog can be replaced. An empty answer, from a cancelled dialog,
    // becomes nullopt and leaves the file name unchanged.
    saveDialog = [](QWidget* owner, const QString& name) -> std::optional<QString> {
        const QString chosen =
            QFileDialog::getSaveFileName(owner, QString(), name, "Wave (*.wav);;All files (*.*)",
                                         nullptr, QFileDialog::Options());
        return chosen.isEmpty() ? std::nullopt : std::optional(chosen);
    };
    // Controls must exist first, since FormCreate fills DriverBox and starts the capture that
    // touches the buttons.
    CreateControls();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Closing the window already ran FormClose. This second run finds FCapture empty and only
    // resets the controls again.
    FormClose();
}

void TMainForm::CreateControls()
{
    // Each active picture shares its place with a dim one that gets no click handler; raising the
    // dim one makes that slot ignore clicks.
    btnLevels = new PictureButton(this, pictures::Monitor(true), "monitor");
    btnLevels->SetOnClick([this] { btnLevelsClick(); });
    btnLevelsDim = new PictureButton(this, pictures::Monitor(false), "use stop button");
    btnLevelsDim->resize(40, 31);
    btnRecord = new PictureButton(this, pictures::Record(true), "record to file");
    btnRecord->move(40, 0);
    btnRecord->SetOnClick([this] { BrowseButtonClick(); });
    btnRecordDim = new PictureButton(this, pictures::Record(false), "use stop to enable");
    btnRecordDim->move(40, 0);
    btnStop = new PictureButton(this, pictures::Stop(true), "stop");
    btnStop->move(80, 0);
    btnStop->SetOnClick([this] { StopButtonClick(); });
    btnStopDim = new PictureButton(this, pictures::Stop(false), "stopped");
    btnStopDim->move(80, 0);

    SizeLabel = new QLabel("0 byte", this);
    SizeLabel->setGeometry(120, 5, 44, 21);
    SizeLabel->setAlignment(Qt::AlignCenter);
    FileNameEdit = new QLineEdit(QDir::home().filePath("test.wav"), this);
    FileNameEdit->setGeometry(165, 5, 156, 22);
    FileNameEdit->setFrame(false);

    const QImage pattern = BarPattern();
    // Both charts share one pattern but differ in orientation and gradient start colour.
    Chart1 = new BandChart(this, {false, QColor(0x00, 0xCC, 0xCC), pattern});
    Chart1->setGeometry(0, 29, 313, 232);
    Shape1 = MarkerLine(Chart1, 0, 74);
    Chart2 = new BandChart(this, {true, QColor(0x00, 0xCA, 0x00), pattern});
    Chart2->setGeometry(0, 240, 313, 232);
    Shape2 = MarkerLine(Chart2, 0, 140);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(0, 440, 400, 94);
    Panel1->setAutoFillBackground(true);
    WindowBox = ListBox(Panel1, {0, 34, 101, 24}, "channel 1 FFT type");
    WindowBox2 = ListBox(Panel1, {0, 58, 101, 24}, "channel 2 FFT type");
    for (QComboBox* box : {WindowBox, WindowBox2}) {
        for (const auto& [entry, window] : WindowEntries)
            box->addItem(entry);
        // Only the text is set here; ChooseWindow applies a box's window to its analyser only when
        // that box is activated.
        box->setCurrentText("Gaussian");
    }
    AdvPanel3 = ArrowPanel(Panel1, {80, 30, 30, 30}, {-5, 0}, btnWindowBox, "change ch1 FFT");
    AdvPanel4 = ArrowPanel(Panel1, {80, 60, 36, 26}, {-5, 0}, btnWindowBox2, "change ch2 FFT");
    DriverBox = ListBox(Panel1, {115, 34, 196, 22}, "driver");
    FormatBox = ListBox(Panel1, {115, 60, 196, 22}, "format");
    AdvPanel2 = ArrowPanel(Panel1, {290, 30, 30, 30}, {-5, 1}, btnDriverBox, "record file");
    AdvPanel1 = ArrowPanel(Panel1, {290, 60, 30, 30}, {-5, 0}, btnFormatBox, "record file");
    Label1 = new QLabel("Pellorin", Panel1);
    Label1->setGeometry(5, 78, 30, 13);
    Label1->setFont(TrebuchetFont(8));

    StartButton = new QPushButton("&Start", Panel1);
    StopButton = new QPushButton("S&top", Panel1);
    StopButton->setEnabled(false);
    CloseButton = new QPushButton("&Close", Panel1);
    cbVisualizationOnly = new QCheckBox("monitor", Panel1);
    cbVisualizationOnly->setChecked(true);
    BrowseButton = new QToolButton(Panel1);
    BrowseButton->setToolTip("Browse");
    // Hidden, but their state still counts: cbVisualizationOnly decides in CaptureFilled whether
    // data reaches the file, and they are enabled and disabled with each start and stop.
    for (QWidget* hidden : std::initializer_list<QWidget*>{StartButton, StopButton, CloseButton,
                                                           cbVisualizationOnly, BrowseButton})
        hidden->hide();
    connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(BrowseButton, &QToolButton::clicked, this, [this] { BrowseButtonClick(); });

    connect(WindowBox, &QComboBox::activated, this, [this] { WindowBoxClick(); });
    connect(WindowBox2, &QComboBox::activated, this, [this] { WindowBox2Click(); });
    btnWindowBox->SetOnClick([this] { btnWindowBoxClick(); });
    btnWindowBox2->SetOnClick([this] { btnWindowBox2Click(); });
    connect(DriverBox, &QComboBox::activated, this, [this] { DriverBoxChange(); });
    // Choosing a format is a click, then a change: stop, then start with the new format.
    connect(FormatBox, &QComboBox::activated, this, [this] {
        FormatBoxClick();
        FormatBoxChange();
    });
    btnDriverBox->SetOnClick([this] { btnDriverBoxClick(); });
    btnFormatBox->SetOnClick([this] { btnFormatBoxClick(); });

    // Stopped until the first start.
    btnLevels->raise();
    btnStopDim->raise();
    btnRecordDim->hide();

    Timer1 = new QTimer(this);
    // 50 ms gives 20 ticks a second, each drawing only when Tick reports a change.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer1->start();
    AdvPanel1->setFocus();
}

void TMainForm::FormCreate()
{
    try {
        for (const auto& driver : captureSystem_.Drivers())
            DriverBox->addItem(driver.Description);
        // With no drivers the index is -1, and DriverBoxChange then opens the capture with an
        // empty id.
        DriverBox->setCurrentIndex(DriverBox->count() > 0 ? 0 : -1);
        DriverBoxChange();
        levels_.ResetLevels();
        // Starts monitoring only, since recordRequested_ is still false.
        StartButtonClick();
    } catch (const std::exception& error) {
        // A failure is reported here, and the window still appears, stopped.
        platform::Application::ReportException(error);
    }
}

void TMainForm::FormClose()
{
    StopButtonClick();
    // The stream is released after it has been stopped.
    FCapture.reset();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TMainForm::CloseButtonClick()
{
    close();
}

void TMainForm::StartButtonClick()
{
    // The flag is read and cleared at once, so a failed start or any later restart does not make a
    // new file.
    const bool record = std::exchange(recordRequested_, false);
    // Stopping first releases any previous wave file and hides btnRecordDim, which the next line
    // shows again to cover the record picture while capturing.
    StopButtonClick();
    btnRecordDim->show();
    try {
        // Only a recording started from the record picture makes a file: monitoring, and a
        // restart, never replace one.
        if (record)
            FWaveFile = std::make_unique<platform::capture::WaveFileStream>(FileNameEdit->text());
        const int index = SelectedFormatIndex();
        // An empty format box gives index -1, so this throws; the catch below restores the stopped
        // state and passes the error on.
        if (!FCapture || index < 0 || index >= static_cast<int>(FCapture->Formats().size()))
            throw platform::ListIndexError(index);
        const platform::capture::CaptureFormat format = FCapture->Formats()[index];
        FSampleRate = format.SamplesPerSec;
        // The channel count and FFT size are set on the analysis before the stream starts sending
        // blocks.
        analysis_.SetChannels(format.Channels);
        if (FWaveFile)
            FWaveFile->Open(format.SamplesPerSec, format.Channels);
        else
            cbVisualizationOnly->setChecked(true);

        btnLevelsDim->raise();
        StartButton->setEnabled(false);
        DriverBox->setEnabled(false);
        FormatBox->setEnabled(false);
        StopButton->setEnabled(true);
        btnStop->raise();
        BrowseButton->setEnabled(false);
        FileNameEdit->setReadOnly(true);

        // The data-ready handler is installed on every start, before the format is chosen and
        // capture begins.
        FCapture->SetOnDataReady(
            [this](platform::capture::CaptureStream& sender) { CaptureFilled(sender); });
        analysis_.SetFFTSize(FSampleRate);
        FCapture->SetFormatIndex(index);
        FCapture->Start();
    } catch (...) {
        // Restores the stopped controls and drops any file just made before rethrowing.
        StopButtonClick();
        throw;
    }
}

void TMainForm::StopButtonClick()
{
    // Without a capture stream only the controls are reset; every start calls this, so it must
    // accept being called when already stopped.
    if (FCapture)
        FCapture->Stop();
    // Dropping the stream ends the recording; a later start records again only when asked.
    FWaveFile.reset();
    btnLevels->raise();
    StartButton->setEnabled(true);
    DriverBox->setEnabled(true);
    FormatBox->setEnabled(true);
    StopButton->setEnabled(false);
    btnStopDim->raise();
    BrowseButton->setEnabled(true);
    // Visible exactly while capture runs, so that a stop uncovers the record picture.
    btnRecordDim->hide();
    FileNameEdit->setReadOnly(false);
}

void TMainForm::btnLevelsClick()
{
    // Monitoring never writes, even if a recording had unchecked the box before.
    cbVisualizationOnly->setChecked(true);
    StartButtonClick();
}

void TMainForm::BrowseButtonClick()
{
    // A cancelled dialog keeps the current name, and recording still starts with it.
    if (const std::optional<QString> chosen = saveDialog(this, FileNameEdit->text()))
        FileNameEdit->setText(*chosen);
    StopButton->setEnabled(true);
    btnStop->raise();
    recordRequested_ = true;
    StartButtonClick();
    // Unchecked only after the start has created the file, so writing begins with the data that
    // follows; if the start throws, this is not reached.
    cbVisualizationOnly->setChecked(false);
}

void TMainForm::CaptureFilled(platform::capture::CaptureStream&)
{
    std::vector<std::uint8_t>& samples = FCapture->SampleBuffer();
    // Reads what is available, capped at the buffer size: with 10000 bytes waiting and a 4096-byte
    // buffer, 4096 are read now and the rest stay for later callbacks.
    const auto count = std::min<std::int64_t>(FCapture->AvailableBytes(),
                                              static_cast<std::int64_t>(samples.size()));
    FCapture->Read(samples.data(), count);
    try {
        if (!cbVisualizationOnly->isChecked() && FWaveFile) {
            FWaveFile->Write(samples.data(), count);
            // The label shows the file's data size in thousands, so 1500 bytes reads "2kb".
            SizeLabel->setText(QString("%1kb").arg(RoundedThousands(FWaveFile->DataSize())));
        }
    } catch (...) {
        // A failed write stops capture and releases the file before the error goes on.
        StopButtonClick();
        throw;
    }
}

void TMainForm::ChooseWindow(TdspFFT& analyser, const QComboBox& box)
{
    // Matched by the box's text; text with no entry leaves the analyser's window unchanged.
    for (const auto& [entry, window] : WindowEntries)
        if (box.currentText() == entry)
            analyser.SetWindow(window);
}

void TMainForm::WindowBoxClick()
{
    // Capture is stopped while the window changes and started again afterwards, which also ends a
    // running recording.
    StopButtonClick();
    ChooseWindow(analysis_.FFTSpectrum1(), *WindowBox);
    StartButtonClick();
    AdvPanel1->setFocus();
}

void TMainForm::WindowBox2Click()
{
    StopButtonClick();
    ChooseWindow(analysis_.FFTSpectrum2(), *WindowBox2);
    StartButtonClick();
    AdvPanel1->setFocus();
}

void TMainForm::btnWindowBoxClick()
{
    WindowBox->showPopup();
}

void TMainForm::btnWindowBox2Click()
{
    WindowBox2->showPopup();
}

void TMainForm::btnDriverBoxClick()
{
    DriverBox->showPopup();
}

void TMainForm::btnFormatBoxClick()
{
    FormatBox->showPopup();
}

void TMainForm::DriverBoxChange()
{
    // The old stream is released before the new driver's stream is opened.
    FCapture.reset();
    const auto& drivers = captureSystem_.Drivers();
    const int selected = DriverBox->currentIndex();
    const QString id = selected >= 0 && selected < static_cast<int>(drivers.size())
                           ? drivers[selected].Id
                           : QString();
    FCapture = std::make_unique<TdspSoundCaptureStream>(captureSystem_.Open(id));
    // Every raw block the stream reads is handed to the analysis, which the timer later drains.
    FCapture->SetOnRead([this](const void* buffer, std::int32_t byteCount) {
        analysis_.AnalyseBlock(buffer, byteCount);
    });

    FormatBox->clear();
    int preferred = -1;
    const auto& formats = FCapture->Formats();
    for (int q = 0; q < static_cast<int>(formats.size()); ++q) {
        const platform::capture::CaptureFormat& f = formats[q];
        // Only 16-bit formats up to 48000 Hz are offered. Each entry keeps its index into Formats
        // as item data, since the box skips entries.
        if (f.SamplesPerSec > 48000 || f.BitsPerSample != 16)
            continue;
        // 44100 Hz stereo is preferred; if several formats match, the last one listed wins.
        if (f.SamplesPerSec == 44100 && f.Channels == 2)
            preferred = FormatBox->count();
        FormatBox->addItem(QString("%1Hz %2bit %3")
                               .arg(f.SamplesPerSec)
                               .arg(f.BitsPerSample)
                               .arg(ChannelNames[f.Channels]),
                           q);
    }
    // Otherwise the last listed format is chosen. An empty box gives -1, and the start below then
    // throws.
    FormatBox->setCurrentIndex(preferred >= 0 ? preferred : FormatBox->count() - 1);
    StopButtonClick();
    StartButtonClick();
}

void TMainForm::FormatBoxClick()
{
    StopButtonClick();
}

void TMainForm::FormatBoxChange()
{
    StartButtonClick();
}

int TMainForm::SelectedFormatIndex() const
{
    // The item data, not the row, is the stream's format index.
    return FormatBox->currentIndex() >= 0 ? FormatBox->currentData().toInt() : -1;
}

void TMainForm::Timer1Timer()
{
    // The first analyser's Power sets the band count for both channels.
    const int power = analysis_.FFTSpectrum1().Power();
    // Nothing is redrawn when Tick reports no change, for example while capturing with no new
    // spectra.
    if (!levels_.Tick(analysis_, FCapture && FCapture->Capturing(), power))
        return;
    // Both charts are rebuilt from scratch, with one point per band up to nine.
    Chart1->Clear();
    Chart2->Clear();
    for (int b = 0; b < std::min(power, BandLevels::BandCount); ++b) {
        // A level of -1 or below gives no bar height, so the point is kept but draws nothing.
        Chart1->Add(b, BandLevels::BarHeight(levels_.Level(0, b)), Channel1Bar);
        Chart2->Add(b, BandLevels::BarHeight(levels_.Level(1, b)), Channel2Bar);
    }
}
