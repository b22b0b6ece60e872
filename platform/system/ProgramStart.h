#pragma once

#include <QString>

namespace platform {

// Starts the program `name` from `folder` without waiting for it: the file is run directly, with
// no shell and no search path, so that only the program in that folder can be started (never a
// file of the same name planted in the current directory). It inherits the caller's current
// directory and gets no arguments. False when it could not be started.
bool StartProgram(const QString& folder, const QString& name);

}  // namespace platform
