#include "app/stubs/pattern_editor_stub.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace trov::app {

StandInPattern::StandInPattern() : handle_(Pattern_New()) {}

StandInPattern::~StandInPattern() { Pattern_Destroy(&handle_); }

int StandInPattern::LoadFromFile(const std::string& path) {
    Pattern_Clear(handle_);
    auto ends = [&](const char* e) { return path.size() >= 4 && path.compare(path.size() - 4, 4, e) == 0; };
    if (ends(".pat") || ends(".PAT")) return Pattern_LoadPAT(handle_, path.c_str());
    return 0;
}

void StandInPattern::SetText(const std::string& item, const std::string& value) {
    trov::Variant v = trov::Variant::Str(trov::BStr(value));
    Pattern_SetItem(handle_, item.c_str(), &v);
}

std::string StandInPattern::Text(const std::string& item) const {
    trov::Variant v;
    Pattern_GetItem(&v, handle_, item.c_str());
    return v.kind() == trov::VT_BSTR ? v.bstr().str() : std::string();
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

void frmPatternEditor::SetPatternSource(const std::string& source) { source_ = source; }

void frmPatternEditor::UpdatePatternInformation() {
    QString text = "Pattern editing is not available in this version.\n" + ToQString(source_);
    if (readOnly_) text += " (read-only)";
    lblInfo->setText(text);
}

}  // namespace trov::app
