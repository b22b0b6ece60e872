// The three programs end on SIGTERM, SIGINT and SIGHUP within a second, also while a message box
// waits for a click: each is started off screen without a sound server, which makes the recorder
// and the analyser report an error in a box at start-up.

#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstring>
#include <ostream>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct Case {
    const char* program;  // path of the built program
    int signal;
    bool showsABox;  // without a sound server
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << QFileInfo(c.program).fileName().toStdString() << " SIG" << sigabbrev_np(c.signal);
}

class Termination : public testing::TestWithParam<Case> {};

// The program alone in a folder of the test, so that it starts no companion from its own folder.
QString ProgramAlone(const testsupport::TestDir& dir, const char* built)
{
    const QString alone = dir.File(QFileInfo(built).fileName());
    if (::link(built, QFile::encodeName(alone).constData()) != 0) {
        EXPECT_TRUE(QFile::copy(built, alone));
    }
    return alone;
}

}  // namespace

TEST_P(Termination, EndsWithinASecondAlsoWhileAMessageBoxIsOpen)
{
    const Case c = GetParam();
    testsupport::TestDir dir;
    QProcess program;
    program.setWorkingDirectory(dir.File(""));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:" + dir.File("no-sound-server"));
    environment.insert("XDG_RUNTIME_DIR", dir.File(""));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    testsupport::LogMessageBoxes(environment);
    program.setProcessEnvironment(environment);
    program.start(ProgramAlone(dir, c.program), {});
    ASSERT_TRUE(program.waitForStarted());

    if (c.showsABox) {
        QByteArray log;
        ASSERT_TRUE(testsupport::WaitForMessageBox(program, 30s, log)) << log.toStdString();
    } else {
        EXPECT_FALSE(program.waitForFinished(1000)) << "the program runs until the signal";
    }
    ASSERT_EQ(program.state(), QProcess::Running);

    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(program.processId()), c.signal);
    const bool ended = program.waitForFinished(5000);
    const qint64 milliseconds = ending.elapsed();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running 5 s after the signal";
    EXPECT_LT(milliseconds, 1000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended, not killed by the signal";
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, Termination,
                         testing::Values(Case{VESKRECORDER, SIGTERM, true},
                                         Case{VESKRECORDER, SIGINT, true},
                                         Case{VESKRECORDER, SIGHUP, true},
                                         Case{VESKSREC, SIGTERM, true},
                                         Case{VESKCODECS, SIGTERM, false}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return QFileInfo(info.param.program).fileName().toStdString() + "_"
                                    + sigabbrev_np(info.param.signal);
                         });
