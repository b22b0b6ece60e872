/*
 * Inspects and changes the sound server through the pactl command-line client rather than the code
 * under test. Pactl runs one command and returns its standard output. The other helpers parse that
 * output: Lines, Names, the volume and mute readers. SavedSoundServerState records the default
 * source and every sink's and source's volumes and mute at construction. It also collects the
 * modules that tests load through it. Its destructor unloads those modules, then writes the saved
 * values back.
 */
#include "tests/support/SoundServerState.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

namespace testsupport {

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // Empty lines are dropped before trimming, so a line of only spaces still yields an empty
    // string.
    for (const QString& line : QString::fromStdString(text).split('\n', Qt::SkipEmptyParts))
        lines.push_back(line.trimmed().toStdString());
    return lines;
}

// The names in "pactl list short sinks" (index, name, driver, sample format, state per line).
std::vector<std::string> Names(const std::string& kind)
{
    std::vector<std::string> names;
    for (const std::string& line :
         Lines(Pactl({"list", "short", QString::fromStdString(kind) + "s"})))
        names.push_back(QString::fromStdString(line).section('\t', 1, 1).toStdString());
    return names;
}

}  // namespace

std::string Pactl(const QStringList& arguments)
{
    QProcess pactl;
    pactl.start("pactl", arguments);
    // A timeout after 5 seconds, a crash or a non-zero exit all count as failure and yield an
    // empty string, which the parsers turn into no lines, names or volumes.
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit
        || pactl.exitCode() != 0) {
        ADD_FAILURE() << "pactl " << arguments.join(' ').toStdString()
                      << " failed: " << pactl.readAllStandardError().toStdString();
        return {};
    }
    return pactl.readAllStandardOutput().toStdString();
}

std::vector<unsigned> PactlVolumes(const std::string& kind, const std::string& device)
{
    // "Volume: front-left: 32769 /  50% / -18.06 dB,   front-right: ..."
    const QString text = QString::fromStdString(
        Pactl({QString::fromStdString("get-" + kind + "-volume"), QString::fromStdString(device)}));
    std::vector<unsigned> volumes;
    // Captures the digits between a colon and a slash, e.g. "front-left: 32769 /" gives 32769,
    // once per channel in order.
    static const QRegularExpression raw(R"(:\s*(\d+)\s*/)");
    for (auto match = raw.globalMatch(text); match.hasNext();)
        volumes.push_back(match.next().captured(1).toUInt());
    return volumes;
}

bool PactlMuted(const std::string& kind, const std::string& device)
{
    // Any occurrence of "yes" in the output counts as muted.
    return Pactl({QString::fromStdString("get-" + kind + "-mute"), QString::fromStdString(device)})
               .find("yes")
           != std::string::npos;
}

SavedSoundServerState::SavedSoundServerState()
{
    const std::vector<std::string> source = Lines(Pactl({"get-default-source"}));
    defaultSource_ = source.empty() ? std::string() : source.front();
    // The snapshot is taken before any LoadModule call, so devices the test adds are not part of
    // it.
    for (const std::string kind : {"sink", "source"})
        for (const std::string& name : Names(kind))
            devices_.push_back({kind, name, PactlVolumes(kind, name), PactlMuted(kind, name)});
}

void SavedSoundServerState::LoadModule(const QString& name, const QStringList& arguments)
{
    // pactl prints the new module's index, which is kept for unloading; on failure nothing is
    // recorded.
    const std::vector<std::string> index =
        Lines(Pactl(QStringList{"load-module", name} + arguments));
    if (!index.empty())
        modules_.push_back(index.front());
}

SavedSoundServerState::~SavedSoundServerState()
{
    // Modules go first. Unloading a test source that was the default makes the server pick
    // another, and the saved default is restored last.
    for (const std::string& module : modules_)
        Pactl({"unload-module", QString::fromStdString(module)});
    for (const Device& device : devices_) {
        QStringList volume{QString::fromStdString("set-" + device.kind + "-volume"),
                           QString::fromStdString(device.name)};
        // Passing one value per channel restores each channel's own volume instead of setting all
        // channels to one.
        for (const unsigned value : device.volumes)
            volume << QString::number(value);
        Pactl(volume);
        Pactl({QString::fromStdString("set-" + device.kind + "-mute"),
               QString::fromStdString(device.name), device.muted ? "1" : "0"});
    }
    if (!defaultSource_.empty())
        Pactl({"set-default-source", QString::fromStdString(defaultSource_)});
}

}  // namespace testsupport
