#pragma once

#include <QStringList>

#include <string>
#include <vector>

namespace testsupport {

// Runs pactl (the sound server's own command-line client) on the server the environment names and
// returns what it printed; a test failure when it fails. Tests use it to change and check the
// server independently of the code under test.
std::string Pactl(const QStringList& arguments);

// The raw volumes of a sink or source (65536 is 100 %), one per channel, as pactl reads them.
std::vector<unsigned> PactlVolumes(const std::string& kind, const std::string& device);
// "yes" / "no".
bool PactlMuted(const std::string& kind, const std::string& device);

// Saves what sound tests change on the server (the default source, the volume and mute of every
// sink and source) and restores it when it goes, unloading the modules loaded through it, so that
// the other sound tests find the server as it was.
class SavedSoundServerState {
public:
    SavedSoundServerState();
    ~SavedSoundServerState();
    SavedSoundServerState(const SavedSoundServerState&) = delete;
    SavedSoundServerState& operator=(const SavedSoundServerState&) = delete;

    // Loads a module for the test ("module-null-source", {"source_name=x", ...}).
    void LoadModule(const QString& name, const QStringList& arguments);

private:
    struct Device {
        std::string kind;  // "sink" or "source"
        std::string name;
        std::vector<unsigned> volumes;
        bool muted;
    };
    std::string defaultSource_;
    std::vector<Device> devices_;
    std::vector<std::string> modules_;
};

}  // namespace testsupport
