/*
 * Builds a dialog of two folder rows and reports through its labels and doneCancel. Each Browse
 * button passes its own label to Browse, which reads the starting folder from it and writes the
 * choice back. Both ways out set doneCancel before done() ends the modal loop, so the caller finds
 * it settled.
 */
#include "app/stubs/q_run_options.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "platform/prompter.h"

namespace trov::app {

qRunOptions::qRunOptions(QWidget* parent) : QDialog(parent) {
    setObjectName("qRunOptions");
    setWindowTitle("Quality Control Options");
    auto* grid = new QGridLayout(this);
    auto row = [&](int r, const char* caption, QLabel*& label, const char* labelName, QPushButton*& button,
                   const char* buttonName, const char* placeholder) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        label = new QLabel(placeholder, this);
        label->setObjectName(labelName);
        label->setMinimumWidth(320);
        label->setFrameShape(QFrame::StyledPanel);
        grid->addWidget(label, r, 1);
        button = new QPushButton("Browse...", this);
        button->setObjectName(buttonName);
        grid->addWidget(button, r, 2);
        // The capture copies the pointer held in the member at this moment, so the label must be
        // assigned before the connection is made.
        connect(button, &QPushButton::clicked, this, [this, label] { Browse(label); });
    };
    row(0, "Data location:", lblDataLocation, "lblDataLocation", cmdBrowseData, "cmdBrowseData", "<Select Location>");
    row(1, "Reference files:", lblKnownLocation, "lblKnownLocation", cmdBrowseKnown, "cmdBrowseKnown", "<None>");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    connect(cmdOK, &QPushButton::clicked, this, &qRunOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &qRunOptions::cmdCancel_Click);
}

void qRunOptions::cmdOK_Click() {
    doneCancel = false;
    hide();
    done(Accepted);
}

void qRunOptions::cmdCancel_Click() {
    doneCancel = true;
    hide();
    // Calls done() and not reject(), which this class overrides to call cmdCancel_Click: reject()
    // here would recurse without end.
    done(Rejected);
}

void qRunOptions::Browse(QLabel* label) {
    FolderRequest request;
    request.title = "Select Folder";
    const std::string current = label->text().toStdString();
    // A leading '<' marks a placeholder such as "<None>", which is no folder to start from.
    if (!current.empty() && current.front() != '<') request.initialFolder = current;
    const std::optional<std::string> folder = CurrentPrompter().Folder(request);
    // A cancelled or empty choice leaves the label as it was; this also keeps back() below off an
    // empty string.
    if (!folder || folder->empty()) return;
    // The label ends in a slash once a folder is chosen: "/data/qc" becomes "/data/qc/", while "/"
    // stays as it is.
    label->setText(QString::fromStdString(folder->back() == '/' ? *folder : *folder + "/"));
}

}  // namespace trov::app
