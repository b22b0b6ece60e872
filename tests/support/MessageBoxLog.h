#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>

namespace testsupport {

// Qt's accessibility log names every message box a program shows: a program started with this
// environment writes "obj=QMessageBox" to its standard error when a box opens, so that a test can
// act while the box waits for a click.
void LogMessageBoxes(QProcessEnvironment& environment);

// Reads the program's standard error into `log` until it names a message box, the program ends
// or `timeout` has passed; true when a box was named.
bool WaitForMessageBox(QProcess& program, std::chrono::milliseconds timeout, QByteArray& log);

}  // namespace testsupport
