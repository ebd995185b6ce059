/*
 * Loads a pattern file chosen by its extension, and builds a dialog whose label describes the
 * pattern it was handed. The setters store values only, so UpdatePatternInformation must run after
 * them for the label to follow.
 */
#include "app/stubs/pattern_editor_stub.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace trov::app {

std::int32_t LoadPatternFile(Pattern& pattern, const std::string& path) {
    pattern.Clear();
    // The length test comes first because path.size() - 4 would wrap round on a shorter path. Case
    // counts: "a.Pat" matches neither form and ends in 0 with the pattern cleared.
    auto ends = [&](const char* e) { return path.size() >= 4 && path.compare(path.size() - 4, 4, e) == 0; };
    if (ends(".pat") || ends(".PAT")) return Pattern_LoadPAT(pattern.mHandle(), path.c_str());
    return 0;
}

frmPatternEditor::frmPatternEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPatternEditor");
    setWindowTitle("Pattern Editor");
    lblInfo = new QLabel(this);
    lblInfo->setObjectName("lblInfo");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(buttons);
}

void frmPatternEditor::UpdatePatternInformation() {
    QString text = "Pattern editing is not available in this version.\n" + ToQString(source_);
    if (pattern_) text += "\n" + ToQString(pattern_->ChemicalName());
    if (readOnly_) text += " (read-only)";
    lblInfo->setText(text);
}

}  // namespace trov::app
