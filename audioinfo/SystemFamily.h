#pragma once

#include "platform/system/OperatingSystem.h"

#include <QString>

// The operating-system line of the sound card page.
namespace audioinfo {

// The family of a Windows system: 0 "Win 9x" (also every NT release it does not name: 5.2 and
// from 6 on), 1 "Win NT" (NT 3 and 4), 2 "Win 2k" (NT 5.0), 3 "Win xp" (NT 5.1).
int WindowsFamily(bool ntFamily, int major, int minor);
// The text of a family result 0 to 3.
QString WindowsFamilyText(int family);

// What the page shows of a system: the family text of a Windows system ("Windows" for the 9x
// line, "Windows NT" for the NT line), the name and release of any other ("Linux 6.1").
QString SystemLine(const platform::OperatingSystem& system);

}  // namespace audioinfo
