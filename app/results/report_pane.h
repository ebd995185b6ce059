#pragma once
// The report page of the results windows: the rich-text report pane with its toolbar, font
// lists and pop-up menu, the Edit menu's states and clipboard commands, the report files
// (Open, Save As rich text, HTML or plain text, the automatic copy), the save question and
// printing. A results window hosts one page and keeps pointers to its controls; the report
// writer inserts through the page's sink.

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "app/results/core/run_report.h"
#include "platform/prompter.h"

class QAction;
class QByteArray;
class QComboBox;
class QMenu;
class QTextDocument;
class QTextEdit;
class QToolBar;

namespace trov::app {

class ReportPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportPage(QWidget* parent = nullptr);

    QTextEdit* ReportPane;
    QToolBar* toolbarReport;
    QComboBox* cmbFont;
    QComboBox* Combo1;
    QMenu* mnuReportClick;  // the pane's pop-up menu
    // A toolbar button by key ("Bold" ... "Print") or a pop-up item by name ("mnuCutReport" ...).
    QAction* Button(const std::string& key) const;
    QAction* Item(const std::string& name) const;

    // The text length when the report was last loaded, saved or compared; the closing question
    // is asked when it is above 0. Whether the report changed since is the document's own
    // modified flag, so an edit that keeps the length counts too.
    std::int32_t mReportLength = 0;
    void MarkUnchanged();
    // Where the toolbar's Print goes without asking (the system's printer when empty).
    PrintChoice programPrinter;
    // The folder the Save As dialog starts in (the setting lastExportPath when empty).
    std::string exportFolder;

    void InitialiseReportPane();
    void MoveToReportEnd();
    // Mode 0 before the report is replaced (asks when the length differs from mReportLength or
    // an edit kept it), 1 when the window closes (asks when mReportLength is above 0). False when the user
    // wanted the report saved and it was not (the save cancelled or failed).
    bool AskToSaveReport(int mode);
    // false when the open was given up (a Yes whose save failed or was cancelled).
    bool mnuOpenReport_Click();
    // true when a file was written.
    bool mnuSaveReport_Click();
    void mnuPrintReport_Click();
    void mnuReportPrintAll_Click();
    // The Edit menu's Cut, Copy and Paste as they stand with this control active.
    void UpdateEditMenu(QAction* cut, QAction* copy, QAction* paste, const QWidget* active) const;
    void Cut(const QWidget* active);
    void Copy(const QWidget* active);
    void Paste(const QWidget* active);
    // The automatic copy of the pane under the name in the copy folder, when the options ask
    // for one; a missing folder gives the warning. False when a copy was asked for and not made.
    bool SaveAutomaticCopy(const std::string& fileName);
    // The folder of the automatic copies; empty when no copy is to be made.
    static std::string AutomaticCopyFolder();

    // Inserts into the pane at its insertion point.
    std::unique_ptr<ReportSink> Sink();

    // Writes the pane as type 1 (RTF), 2 (HTML) or 3 (plain text) to the name completed with
    // its extension; answers the name written, empty on failure.
    static std::string SaveReport(const QTextDocument& document, const std::string& name, int type);

private:
    void SelectionChanged();
    void ToolbarClick(const std::string& key);
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    std::map<std::string, QAction*> buttons_;
    std::map<std::string, QAction*> items_;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The pane's print of a document's selection, or of all of it, through the prompter's print
// request; nothing when it is cancelled. Shared by the report and log panes.
void PrintPaneWithDialog(QTextEdit& pane);
// A log file's text shown in the log pane, its bytes kept for a save of the unchanged pane.
void ShowLogFileText(QTextEdit& log, const QByteArray& bytes);
// The log pane saved as plain text under the name the save request answers (nothing on a
// cancel or error); the request opens in the folder.
void SaveLogPaneAs(const QTextEdit& log, const std::string& folder);
// The log pane printed through the page-range dialog.
void PrintPaneRange(QTextEdit& pane);

}  // namespace trov::app
