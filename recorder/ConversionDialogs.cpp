/*
 * Builds the production dialogs from Qt's modal file dialogs and a Yes/No message box. Both file
 * questions go through Run, which sets the WAV filter and suffix and turns a cancel into an empty
 * optional.
 */
#include "recorder/ConversionDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString WaveFilter = QStringLiteral("RIFF files (*.wav)");

std::optional<QString> Run(QFileDialog& dialog)
{
    dialog.setNameFilter(WaveFilter);
    // A name typed without an extension gets ".wav" appended.
    dialog.setDefaultSuffix("wav");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Only the first chosen file counts; both file modes used here select one.
    return dialog.selectedFiles().constFirst();
}

}  // namespace

ConversionDialogs ConversionDialogs::System()
{
    ConversionDialogs dialogs;
    dialogs.selectSource = [](QWidget* parent) {
        QFileDialog dialog(parent, "Select source file");
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return Run(dialog);
    };
    dialogs.selectDest = [](QWidget* parent, const QString& current) {
        QFileDialog dialog(parent, "Select destination file");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Qt's save mode asks before an existing file is chosen, which is the confirmation the
        // header promises.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!current.isEmpty())
            dialog.selectFile(current);
        return Run(dialog);
    };
    dialogs.confirm = [](QWidget* parent, const QString& question) {
        return QMessageBox::question(parent, "Confirm", question,
                                     QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    return dialogs;
}
