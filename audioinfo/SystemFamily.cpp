/*
 * Turns an operating system's name and release into the line the sound card page shows: Windows
 * systems map to a family number, then to its short text, and any other system prints as name and
 * major.minor.
 */
#include "audioinfo/SystemFamily.h"

#include "platform/system/Exception.h"

namespace audioinfo {

int WindowsFamily(bool ntFamily, int major, int minor)
{
    if (!ntFamily)
        return 0;
    if (major == 3 || major == 4)
        return 1;
    if (major == 5 && minor == 0)
        return 2;
    if (major == 5 && minor == 1)
        return 3;
    // Any NT release not matched above, such as 6.1, falls to 0 and so reads as Win 9x.
    return 0;
}

QString WindowsFamilyText(int family)
{
    PLATFORM_ASSERT(family >= 0 && family <= 3);
    static const char* const Texts[] = {"Win 9x", "Win NT", "Win 2k", "Win xp"};
    return Texts[family];
}

QString SystemLine(const platform::OperatingSystem& system)
{
    if (system.name == "Windows NT")
        return WindowsFamilyText(WindowsFamily(true, system.major, system.minor));
    if (system.name == "Windows")
        return WindowsFamilyText(WindowsFamily(false, system.major, system.minor));
    return QString("%1 %2.%3").arg(system.name).arg(system.major).arg(system.minor);
}

}  // namespace audioinfo
