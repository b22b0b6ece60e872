/*
 * Helpers for test files: per-test temporary folders, file reads and writes that record non-fatal
 * failures, executable marker scripts, and generated sine-wave PCM data.
 */
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace testsupport {

namespace {

QString TestRoot()
{
    // VESK_TEST_TMP overrides the system temporary folder; mkpath creates it when missing.
    const QString root = qEnvironmentVariable("VESK_TEST_TMP", QDir::tempPath());
    QDir().mkpath(root);
    // QTemporaryDir replaces the XXXXXX with a unique suffix.
    return root + "/vesk-XXXXXX";
}

}  // namespace

TestDir::TestDir() : dir_(TestRoot())
{
    EXPECT_TRUE(dir_.isValid()) << dir_.errorString().toStdString();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate empties an existing file first, so a shorter write leaves no old bytes behind.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
}

void WriteMarkerProgram(const QString& path, const QString& markers, const QString& name)
{
    // The path is single-quoted in the script, so spaces in it are kept as one argument.
    WriteFile(path, QString("#!/bin/sh\ntouch '%1/%2'\n").arg(markers, name).toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

QByteArray SinePcm16(int sampleRate, int channels, std::int64_t frames, double frequency)
{
    // Two bytes per sample per channel, e.g. 100 frames of stereo give 400 bytes.
    QByteArray pcm(frames * channels * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(pcm.data());
    for (std::int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double phase = 2 * std::numbers::pi * frequency * (c + 1) * i / sampleRate;
            // Amplitude 16000 is about half of 32767; at 441 Hz the second channel runs at 882 Hz.
            qToLittleEndian<qint16>(static_cast<qint16>(std::lround(16000 * std::sin(phase))), out);
            out += 2;
        }
    return pcm;
}

}  // namespace testsupport
