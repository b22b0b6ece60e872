#include "tests/support/ReadOnlyFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The raw calls: they act on the calling thread alone, which is what is wanted here.
bool GetCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool SetCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : folder_(folder)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    permissions_ = status.st_mode & 07777;
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), permissions_ & ~0222u), 0);

    __user_cap_data_struct data[2]{};
    EXPECT_TRUE(GetCapabilities(data));
    effective_[0] = data[0].effective;
    effective_[1] = data[1].effective;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    EXPECT_TRUE(SetCapabilities(data));
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The effective set may grow again up to the permitted set, which was never touched.
    __user_cap_data_struct data[2]{};
    EXPECT_TRUE(GetCapabilities(data));
    data[0].effective = effective_[0];
    data[1].effective = effective_[1];
    EXPECT_TRUE(SetCapabilities(data));
    EXPECT_EQ(::chmod(QFile::encodeName(folder_).constData(), permissions_), 0);
}

}  // namespace testsupport
