#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

#include <memory>
#include <string>

namespace testsupport {

// Success when the sound server the environment names (PULSE_SERVER, else the user's own)
// answers; otherwise a failure that says how the tests get one (./test.sh starts a private
// server). Use as ASSERT_TRUE(SoundServerReachable()) at the start of every sound test.
testing::AssertionResult SoundServerReachable();

// A private PulseAudio daemon of the test's own, with the layout of the test server (null sink
// "out" at 48 kHz, default input its monitor), for tests that stop or kill a server. Stopped by
// its process id when the object goes.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // The libpulse server string ("unix:<folder>/native"); empty when it did not start.
    const std::string& Address() const { return address_; }
    // Ends the daemon at once (SIGKILL), as a crash would.
    void Kill();

private:
    QString folder_;
    std::string address_;
    std::unique_ptr<QProcess> daemon_;
};

}  // namespace testsupport
