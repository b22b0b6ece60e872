#pragma once

#include "recorder/MainForm.h"
#include "tests/support/ScriptedMixerService.h"
#include "tests/support/ScriptedWaveService.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace testsupport {

// The recorder's window on scripted devices: one stereo input "Line In", a mixer without lines
// (so that the window finds one wherever the test runs), and a test folder as the current and the
// program's folder. The test opens the window itself, with Services() or its own.
class ScriptedWindowTest : public testing::Test {
protected:
    ScriptedWindowTest();
    ~ScriptedWindowTest() override;

    // A fixed clock (2026-03-04 07:08:09), no companions, a save dialog that is cancelled.
    TForm1::Services Services();

    ScriptedWaveService service;
    platform::audio::ScopedWaveService scoped{service};
    ScriptedMixerService mixerService;
    platform::mixer::ScopedMixerService scopedMixer{mixerService};
    TestDir dir;
    QString previousDirectory;
    std::unique_ptr<TForm1> form;
};

}  // namespace testsupport
