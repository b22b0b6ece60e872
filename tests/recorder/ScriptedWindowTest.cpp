/*
 * Sets up and tears down the fixture for the recorder window on scripted devices. The constructor
 * gives the scripted wave service one stereo input named "Line In", loads the device list from it
 * and moves into the test folder. The destructor closes the window before it takes the event
 * errors, restores the folder and clears the devices.
 */
#include "tests/recorder/ScriptedWindowTest.h"

#include "deaudio/TdeAudioDevice.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReportedErrors.h"

#include <QDateTime>
#include <QDir>

#include <cstring>
#include <optional>

namespace testsupport {

ScriptedWindowTest::ScriptedWindowTest()
{
    platform::audio::WaveInCaps input{};
    std::strncpy(input.name, "Line In", sizeof input.name);
    input.channels = 2;
    service.inputs = {input};
    // The list is cleared and then loaded again, so it is read from the scripted service installed
    // by this fixture.
    ClearAudioDevices();
    LoadAudioDevices();
    previousDirectory = QDir::currentPath();
    QDir::setCurrent(dir.File(""));
    ReportedErrors().clear();
}

ScriptedWindowTest::~ScriptedWindowTest()
{
    // The window is closed first, so any errors it posts while closing are drained by the next
    // line.
    form.reset();
    TakeEventErrors();
    QDir::setCurrent(previousDirectory);
    ClearAudioDevices();
}

TForm1::Services ScriptedWindowTest::Services()
{
    TForm1::Services services;
    services.now = [] { return QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9)); };
    services.programFolder = dir.File("");
    services.startProgram = [](const QString&) {};
    services.saveDialog = [](QWidget*, const QString&, const QString&) {
        return std::optional<QString>();
    };
    return services;
}

}  // namespace testsupport
