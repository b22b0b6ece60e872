#pragma once

// Answers the codec service's format dialog as a user would, from inside its own event loop.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace testsupport {

// Once the next format dialog shows, notes its title in `title`, then chooses `format` of
// `tag` and confirms, or cancels when `tag` is empty.
inline void AnswerFormatDialog(QString& title, const QString& tag = {}, const QString& format = {})
{
    QTimer::singleShot(0, [&title, tag, format] {
        auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        auto* const buttons = dialog->findChild<QDialogButtonBox*>();
        if (tag.isEmpty()) {
            buttons->button(QDialogButtonBox::Cancel)->click();
            return;
        }
        auto* const tags = dialog->findChild<QComboBox*>("formatTags");
        auto* const formats = dialog->findChild<QComboBox*>("formats");
        tags->setCurrentIndex(tags->findText(tag));
        formats->setCurrentIndex(formats->findText(format));
        EXPECT_EQ(formats->currentText(), format) << "offered by the dialog";
        buttons->button(QDialogButtonBox::Ok)->click();
    });
}

}  // namespace testsupport
