#pragma once

#include <QString>

namespace platform {

// The command line of the suite's programs: --help (-h), --help-all and --version (-v), as every
// Linux program answers them on its standard output, and nothing else. It takes two calls in
// main, because help and version must be answered without a display, while Qt's own options
// (-platform, -style, -session ...) are known only to the application object, which takes them:
//
//   QApplication::setApplicationName("Veskrecorder");
//   platform::AnswerHelpAndVersion(argc, argv, "Records sound.");   // may exit(0)
//   platform::Application application(argc, argv);
//   platform::RefuseArguments(description);                          // may exit(0) or exit(1)

// Sets the application's version to the suite's. When the arguments ask for help or the version,
// prints the answer and ends the program with exit code 0; otherwise returns. Call before the
// application object exists, after QCoreApplication::setApplicationName.
void AnswerHelpAndVersion(int argc, char** argv, const QString& description);

// Answers --help-all, which lists Qt's options too, and ends the program with exit code 1 and a
// message on the standard error stream when the application's arguments hold anything that Qt
// did not take: an unknown option or any other argument. Call once the application object exists.
void RefuseArguments(const QString& description);

}  // namespace platform
