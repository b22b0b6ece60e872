/*
 * Gives sound tests a way to check that the environment's sound server answers, and a
 * PrivateSoundServer that runs its own pulseaudio daemon in a fresh owner-only folder. The
 * constructor writes a startup script into that folder and starts the daemon with HOME and
 * XDG_RUNTIME_DIR pointed there. It then polls the daemon's socket until a connection succeeds.
 * Address() stays empty if any step fails. The destructor stops the daemon and deletes the folder,
 * and Kill() ends the daemon abruptly first.
 */
#include "tests/support/SoundServer.h"

#include "platform/pulse/Connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace testsupport {

testing::AssertionResult SoundServerReachable()
{
    // The server counts as reachable when Connection::Shared() yields a truthy value.
    if (platform::pulse::Connection::Shared())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "no sound server answers (PULSE_SERVER=" << qgetenv("PULSE_SERVER").toStdString()
           << "): run the tests through ./test.sh or tests/support/sound-server.sh, which start "
              "a private one";
}

PrivateSoundServer::PrivateSoundServer()
{
    QTemporaryDir dir(QDir::tempPath() + "/vesk-private-sound-XXXXXX");
    // The folder must outlive the QTemporaryDir object; the destructor removes it only after the
    // daemon has stopped.
    dir.setAutoRemove(false);
    folder_ = dir.path();
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = folder_ + "/native";
    QFile script(folder_ + "/test.pa");
    if (!script.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << script.fileName().toStdString();
        return;
    }
    // A null sink "out" at 48 kHz, whose monitor is the default source, gives tests a device with
    // no hardware behind it.
    script.write(QString("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                         "load-module module-null-sink sink_name=out rate=48000\n"
                         "set-default-sink out\n"
                         "set-default-source out.monitor\n")
                     .arg(socket)
                     .toUtf8());
    script.close();

    daemon_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pointing HOME and XDG_RUNTIME_DIR at the private folder keeps the daemon's runtime and state
    // files out of the user's own.
    environment.insert("HOME", folder_);
    environment.insert("XDG_RUNTIME_DIR", folder_);
    daemon_->setProcessEnvironment(environment);
    daemon_->setStandardOutputFile(QProcess::nullDevice());
    daemon_->setStandardErrorFile(QProcess::nullDevice());
    // "-n" skips the default startup script, so only test.pa's modules are loaded.
    daemon_->start("pulseaudio", {"-n", "-F", script.fileName(), "--daemonize=no",
                                  "--exit-idle-time=-1", "--realtime=no", "--high-priority=no",
                                  "--log-target=file:" + folder_ + "/log"});
    if (!daemon_->waitForStarted(5000)) {
        ADD_FAILURE() << "cannot start pulseaudio: " << daemon_->errorString().toStdString();
        return;
    }
    const std::string address = "unix:" + socket.toStdString();
    // The socket appears some time after the process starts, so this polls 100 times 50 ms apart,
    // about 5 seconds in all, before giving up.
    for (int tries = 0; tries < 100; ++tries) {
        if (platform::pulse::Connection::Connect(address)) {
            address_ = address;
            return;
        }
        QThread::msleep(50);
    }
    ADD_FAILURE() << "the private sound server did not start";
}

PrivateSoundServer::~PrivateSoundServer()
{
    // After Kill() the process is NotRunning, so only the folder removal remains.
    if (daemon_ && daemon_->state() != QProcess::NotRunning) {
        // It is asked to terminate first, and is killed only if it has not exited within 5
        // seconds.
        daemon_->terminate();
        if (!daemon_->waitForFinished(5000)) {
            daemon_->kill();
            daemon_->waitForFinished(5000);
        }
    }
    QDir(folder_).removeRecursively();
}

void PrivateSoundServer::Kill()
{
    if (daemon_) {
        daemon_->kill();
        daemon_->waitForFinished(5000);
    }
}

}  // namespace testsupport
