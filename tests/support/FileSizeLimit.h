#pragma once

#include <sys/resource.h>

namespace testsupport {

// A full disk, as the process sees it: while the object lives, writes that would take a file past
// `bytes` fail. (The application object ignores SIGXFSZ, so such a write returns short instead of
// ending the process.)
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
};

}  // namespace testsupport
