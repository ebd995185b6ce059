/*
 * Runs QtPrompter's real modal dialogs and plays the user from a zero-delay timer. Each prompter
 * call blocks in the dialog's own event loop, so the timer has to be set before the call; it fires
 * inside that loop, finds the active modal widget, checks it and closes it. The answer is then
 * checked after the call returns. QtNameFilters, which turns filter strings into Qt's form, is
 * tested directly without a dialog.
 */
#include "platform/qt/qt_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

using namespace trov;

// The input alternates description and pattern, split by "|", so six parts give three filters.
// "*.*" becomes "*", which also matches names without a dot, each letter of an extension becomes a
// bracket pair such as [pP], and the ";" between patterns becomes a space.
TEST(QtNameFilters, EachPairBecomesOneCaseFreeFilter) {
    QStringList filters = QtNameFilters("All Files (*.*)|*.*|Archive Files (*.par)|*.par|Text (*.txt,*.prn)|*.txt;*.prn");
    ASSERT_EQ(filters.size(), 3);
    EXPECT_EQ(filters[0].toStdString(), "All Files (*.*) (*)");
    EXPECT_EQ(filters[1].toStdString(), "Archive Files (*.par) (*.[pP][aA][rR])");
    EXPECT_EQ(filters[2].toStdString(), "Text (*.txt,*.prn) (*.[tT][xX][tT] *.[pP][rR][nN])");
    EXPECT_TRUE(QtNameFilters("").isEmpty());
}

TEST(QtPrompter, MessageBoxAnswersWithTheButtonPressed) {
    QtPrompter prompter;
    QString seenText, seenTitle;
    // Queued now, run once Message() below enters its event loop. An ASSERT in the lambda leaves
    // the lambda alone, not the test.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenTitle = box->windowTitle();
        // DefaultButton2 means the second button of the Yes/No pair, hence No.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        box->button(QMessageBox::Yes)->click();
    });
    MsgAnswer a = prompter.Message({"Save changes?", "dTROV", MsgStyle::YesNo | MsgStyle::DefaultButton2});
    EXPECT_EQ(a, MsgAnswer::Yes);
    EXPECT_EQ(seenText, "Save changes?");
    EXPECT_EQ(seenTitle, "dTROV");
}

// An open dialog for an existing file in dir, opening on the second entry of filter.
FileDialogRequest OpenOnSecondFilter(const QTemporaryDir& dir, const char* filter) {
    FileDialogRequest request;
    request.filter = filter;
    // Entries count from 1, so 2 is the second description and pattern pair.
    request.filterIndex = 2;
    request.initialFolder = dir.path().toStdString();
    request.fileMustExist = true;
    return request;
}

// A name typed for an existing file that the chosen filter does not list is opened, as the
// system's dialog opens it; a name of no file is still refused.
TEST(QtPrompter, ATypedNameTheFilterHidesIsOpened) {
    QTemporaryDir dir;
    // With the "*.raw" filter chosen, scan.uxd exists but is not listed, while the two .raw files
    // are.
    for (const char* name : {"scan.uxd", "a.raw", "scan.raw"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
    }
    QtPrompter prompter;
    bool missingRefused = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && buttons);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        name->setText("missing.uxd");
        // Read before the next name replaces this one; the value is checked after the dialog has
        // closed.
        missingRefused = !open->isEnabled();
        name->setText("scan.uxd");
        // Lets pending events run, so the button's state is looked at after the dialog has dealt
        // with the new name.
        QApplication::processEvents();
        EXPECT_TRUE(open->isEnabled());
        // Return goes to the name field itself, the way a typed name is confirmed, instead of a
        // click on the button.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(name, &enter);
    });
    FileDialogRequest request = OpenOnSecondFilter(dir, "All Files (*.*)|*.*|RAW Files (*.raw)|*.raw");
    // Several files may be chosen, yet one typed name must still come back as exactly one file.
    request.multiSelect = true;
    FileDialogResult result = prompter.File(request);
    EXPECT_TRUE(missingRefused);
    ASSERT_TRUE(result.accepted);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0], dir.filePath("scan.uxd").toStdString());
}

TEST(QtPrompter, OpenDialogReportsFileAndReadOnlyBox) {
    QTemporaryDir dir;
    QFile f(dir.filePath("DATA.PAR"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QtPrompter prompter;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The filter reads as the request described it, without the bracketed case-free patterns.
        EXPECT_EQ(dialog->selectedNameFilter(), "Archive Files (*.par)");
        auto* readOnly = dialog->findChild<QCheckBox*>("chkReadOnly");
        ASSERT_NE(readOnly, nullptr);
        readOnly->setChecked(true);
        dialog->selectFile(dir.filePath("DATA.PAR"));
        // accept() is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FileDialogRequest request = OpenOnSecondFilter(dir, "All Files (*.*)|*.*|Archive Files (*.par)|*.par");
    request.showReadOnly = true;
    FileDialogResult result = prompter.File(request);
    ASSERT_TRUE(result.accepted);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0], dir.filePath("DATA.PAR").toStdString());
    EXPECT_TRUE(result.readOnly);
    EXPECT_EQ(result.filterIndex, 2);
}
