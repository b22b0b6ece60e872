#pragma once

#include "audioinfo/DriveList.h"
#include "platform/system/DiskSpace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

// The window of the information program: the capabilities of the wave devices, the system and
// codec-service lines and the free space of the drives c to k on the sound card page; the
// installed codecs with their details and formats on the codec page; a help page.
// Everything is read while the window is made; afterwards only the drive box changes anything.
// Thread: the user-interface thread.
class TfmMain : public QWidget {
public:
    // The space of the drive of a letter ('c' to 'k'); ok is false for a drive that is not there.
    using DiskSpaceQuery = std::function<platform::DiskSpace(QChar letter)>;

    // Drives are lettered from c on in the order of `volumes`; `query` asks for their space (by
    // default the volumes themselves, through platform::QueryDiskSpace). Errors on the way are
    // reported through the application's error report.
    explicit TfmMain(std::vector<platform::Volume> volumes = platform::LocalVolumes(),
                     DiskSpaceQuery query = {}, QWidget* parent = nullptr);

    void FormCreate();
    // Shows the codec of the selected entry of lbCodecs. Precondition: an entry is selected.
    void lbCodecsClick();
    // Shows the rows of the drives c to k that are there and have a size.
    void DriveComboBox1Change();
    // Brings the page with this caption to the front; false when there is none.
    bool ShowPage(const QString& caption);

    QTabWidget* PageControl1;
    QWidget *tsSoundCard, *tsCodecs, *TabSheet1;

    // Sound card page: the input column, the output column, the system lines.
    QLabel *Label10, *Label11, *Label12, *Label13, *Label14, *Label15;
    QLabel *Label28, *Label29, *Label30, *Label31, *Label32, *Label33;
    QLabel *Label36, *Label37;
    // Drive space: row n (0 to 8 here) belongs to drive letter c + n.
    QLabel *Label40, *Label39;
    QComboBox* DriveComboBox1;
    std::array<QProgressBar*, 9> pbDrive;
    std::array<QLabel*, 9> lbDrive;
    std::array<QLabel*, 9> lbCap;

    // Codec page.
    QLabel* Label44;
    QListWidget* lbCodecs;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QLineEdit *edLongname, *edCopyright, *edLicensing, *edFeatures, *edPriority;
    QListWidget* lbSupportedFormats;
    QGroupBox* gbCapabilities;
    QCheckBox *cbConvertOtherFormat, *cbConvertSameFormat, *cbSupportsFilters, *cbSupportsHardware,
        *cbSupportsAsync, *cbDisabled;
    QLabel* imgIcon;
    QLabel* Label42;

    // Help page.
    QPlainTextEdit *Memo1, *Memo2, *Memo3;
    std::vector<QLabel*> helpPictures;

private:
    void CreateSoundCardPage();
    void CreateCodecPage();
    void CreateHelpPage();
    void FillCodecList();
    void FillDeviceColumns();
    void FillSystemLines();

    audioinfo::DriveList drives_;
    DiskSpaceQuery query_;
};
