#include "platform/system/Application.h"

#include <QMessageBox>

namespace platform {

namespace {

void ShowInMessageBox(const QString& message)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          message);
}

Application::ErrorReport& CurrentReport()
{
    static Application::ErrorReport report = ShowInMessageBox;
    return report;
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportException(error);
    }
    return false;
}

void Application::ReportException(const std::exception& error)
{
    CurrentReport()(QString::fromUtf8(error.what()));
}

void Application::SetErrorReport(ErrorReport report)
{
    CurrentReport() = std::move(report);
}

}  // namespace platform
