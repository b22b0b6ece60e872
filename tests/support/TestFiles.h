#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace testsupport {

// A fresh folder for one test's files, removed with the object. It lies under the build tree's
// test-tmp folder when the test runs through CTest.
class TestDir {
public:
    TestDir();
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);
// Writes a program (a shell script) that, when run, leaves an empty file `name` in `markers`.
void WriteMarkerProgram(const QString& path, const QString& markers, const QString& name);

// Interleaved 16-bit little-endian PCM: a sine of the given frequency, a different one per channel
// (frequency * (channel + 1)), at about half of full scale.
QByteArray SinePcm16(int sampleRate, int channels, std::int64_t frames, double frequency = 441.0);

}  // namespace testsupport
