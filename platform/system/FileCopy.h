#pragma once

#include <QString>

namespace platform {

// Copies the file `source` to `destination`, replacing a file of that name. The copy is written
// beside the destination under a temporary name and renamed over it at the end, so a failure on
// the way leaves an existing destination as it was. False when the source cannot be read or the
// destination cannot be written.
bool CopyFileReplacing(const QString& source, const QString& destination);

}  // namespace platform
