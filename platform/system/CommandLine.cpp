#include "platform/system/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

void AddOptions(QCommandLineParser& parser, const QString& description)
{
    parser.setApplicationDescription(description);
    // -platform and its kind are single-dash words to Qt, not groups of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
}

}  // namespace

void AnswerHelpAndVersion(int argc, char** argv, const QString& description)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(VESK_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    AddOptions(parser, description);
    // Errors wait for RefuseArguments: an option unknown here may be one of Qt's.
    parser.parse(arguments);
    if (parser.isSet("version"))
        parser.showVersion();
    if (parser.isSet("help")) {
        // The usage line names the program as it was called, which the parser takes from an
        // application object; a core one needs no display.
        int count = argc;
        const QCoreApplication core(count, argv);
        parser.showHelp();
    }
}

void RefuseArguments(const QString& description)
{
    QCommandLineParser parser;
    AddOptions(parser, description);
    parser.process(*QCoreApplication::instance());
    const QStringList unexpected = parser.positionalArguments();
    if (!unexpected.isEmpty()) {
        // Worded like the parser's own messages.
        std::fprintf(stderr,
                     "%s: Unexpected argument '%s': the program reads no files or settings from "
                     "its command line.\n",
                     qPrintable(QCoreApplication::applicationName()),
                     qPrintable(unexpected.constFirst()));
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace platform
