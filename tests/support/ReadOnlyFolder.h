#pragma once

#include <QString>

#include <cstdint>

namespace testsupport {

// Makes a folder read-only for the calling thread while the object lives: its permissions lose
// every write bit, and the thread's effective capabilities lose those that let the superuser
// write anywhere (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER), so that the tests, which
// may run as root, meet the refusal a user meets. Capabilities belong to one thread: other
// threads keep theirs. Both are put back on destruction.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    QString folder_;
    unsigned permissions_ = 0;
    std::uint32_t effective_[2] = {};  // the capability sets' effective words before
};

}  // namespace testsupport
