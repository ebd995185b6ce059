#include "app/stubs/options_stub.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "app/core/live_options.h"
#include "app/core/regional_format.h"
#include "app/core/settings.h"
#include "platform/prompter.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace {

QPointer<frmOptions> gOptions;

template <class T> T* Named(T* widget, const char* name, QWidget* parent) {
    widget->setObjectName(name);
    widget->setParent(parent);
    return widget;
}

QString Number(float v) { return ToQString(RegionalNumberText(v)); }

}  // namespace

frmOptions::frmOptions(QWidget* parent) : QDialog(parent) {
    setObjectName("frmOptions");
    setWindowTitle("Options");
    txtLambda = Named(new QLineEdit, "txtLambda", this);
    txtSmoothFactor = Named(new QLineEdit, "txtSmoothFactor", this);
    lblPeakThreshold = Named(new QLabel, "lblPeakThreshold", this);
    optdSp = Named(new QRadioButton("d-spacings"), "optdSp", this);
    opt2th = Named(new QRadioButton("2-theta"), "opt2th", this);
    optMat = Named(new QRadioButton("Match Window"), "optMat", this);
    optPat = Named(new QRadioButton("Pattern Editor"), "optPat", this);
    chkGrid = Named(new QCheckBox("Use Bold grid lines"), "chkGrid", this);
    optFast = Named(new QRadioButton("Faster, Poorer quality"), "optFast", this);
    optSlow = Named(new QRadioButton("Slower, Better quality"), "optSlow", this);
    // Each option button has one partner.
    for (auto [a, b] : {std::pair{optdSp, opt2th}, std::pair{optMat, optPat}, std::pair{optFast, optSlow}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(a);
        group->addButton(b);
    }
    chkIR = Named(new QCheckBox("Flip Vertical"), "chkIR", this);
    chkHoriz = Named(new QCheckBox("Flip Horizontal"), "chkHoriz", this);
    cbxBgSub = Named(new QCheckBox("Background subtraction"), "cbxBgSub", this);
    cbxSmooth = Named(new QCheckBox("Smoothing"), "cbxSmooth", this);
    cbxFindPeaks = Named(new QCheckBox("Peak search"), "cbxFindPeaks", this);
    lblDataDir = Named(new QLabel, "lblDataDir", this);
    lblOutputDir = Named(new QLabel, "lblOutputDir", this);
    lblknownDir = Named(new QLabel, "lblknownDir", this);
    NumFilesAuto = Named(new QLineEdit, "NumFilesAuto", this);
    chkRequireAdmin = Named(new QCheckBox("Only administrators may change the settings"), "chkRequireAdmin", this);
    chkUseRawScale = Named(new QCheckBox("Use Raw data scale"), "chkUseRawScale", this);

    auto* form = new QFormLayout;
    form->addRow("Wavelength:", txtLambda);
    form->addRow("Smoothing factor:", txtSmoothFactor);
    form->addRow("Peak threshold:", lblPeakThreshold);
    for (QRadioButton* b : {optdSp, opt2th, optMat, optPat, optFast, optSlow}) form->addRow(b);
    for (QCheckBox* b : {chkGrid, chkIR, chkHoriz, cbxBgSub, cbxSmooth, cbxFindPeaks}) form->addRow(b);
    form->addRow("Data folder:", lblDataDir);
    form->addRow("Output folder:", lblOutputDir);
    form->addRow("Known phases:", lblknownDir);
    form->addRow("Number of files:", NumFilesAuto);
    form->addRow(chkRequireAdmin);
    form->addRow(chkUseRawScale);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        bool failed = false;
        ApplySettings(failed);
        if (!failed) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    LoadSettings();
}

void frmOptions::LoadSettings() {
    const Settings& s = Prefs();
    txtLambda->setText(Number(s.Wavelength));
    txtSmoothFactor->setText(Number(s.Smooth));
    lblPeakThreshold->setText(Number(s.PeakThreshold));
    (s.useDspacings ? optdSp : opt2th)->setChecked(true);
    (s.DoubleClick ? optMat : optPat)->setChecked(true);
    chkGrid->setChecked(s.Grid2 != 0);
    (s.GraphDraw ? optFast : optSlow)->setChecked(true);
    chkIR->setChecked(s.IRs != 0);
    chkHoriz->setChecked(s.Horiz != 0);
    cbxBgSub->setChecked(s.DefaultProcessBGSub);
    cbxSmooth->setChecked(s.DefaultProcessSmooth);
    cbxFindPeaks->setChecked(s.DefaultProcessFindPeaks);
    lblDataDir->setText(ToQString(s.ZTinputDir));
    lblOutputDir->setText(ToQString(s.ZToutputDir));
    lblknownDir->setText(ToQString(s.ZTknownPhasesDir));
    NumFilesAuto->setText(QString::number(s.NumFilesAuto));
    chkRequireAdmin->setChecked(s.ZTrequireAdmin == 1);
    chkUseRawScale->setChecked(s.UseUnscaledQuant != 0);
}

void frmOptions::ApplySettings(bool& failed) {
    failed = false;
    auto wavelength = ParseRegionalSingle(FromQString(txtLambda->text()));
    if (!wavelength || *wavelength <= 0) {
        MsgBox("Wavelength has to be a positive number");
        failed = true;
        return;
    }
    // The stand-in checks only the wavelength; another number that does not read keeps its setting.
    auto smooth = ParseRegionalSingle(FromQString(txtSmoothFactor->text()));
    auto files = ParseRegionalNumber(FromQString(NumFilesAuto->text()));
    Settings& s = Prefs();
    s.Wavelength = *wavelength;
    if (smooth) s.Smooth = *smooth;
    s.useDspacings = optdSp->isChecked();
    s.DoubleClick = optMat->isChecked();
    s.Grid2 = chkGrid->isChecked() ? 1 : 0;
    s.GraphDraw = optFast->isChecked();
    s.IRs = chkIR->isChecked() ? 1 : 0;
    s.Horiz = chkHoriz->isChecked() ? 1 : 0;
    s.DefaultProcessBGSub = cbxBgSub->isChecked();
    s.DefaultProcessSmooth = cbxSmooth->isChecked();
    s.DefaultProcessFindPeaks = cbxFindPeaks->isChecked();
    s.ZTinputDir = FromQString(lblDataDir->text());
    s.ZToutputDir = FromQString(lblOutputDir->text());
    s.ZTknownPhasesDir = FromQString(lblknownDir->text());
    if (files && *files >= -32768 && *files <= 32767) s.NumFilesAuto = static_cast<std::int16_t>(std::lround(*files));
    s.ZTrequireAdmin = chkRequireAdmin->isChecked() ? 1 : 0;
    s.UseUnscaledQuant = chkUseRawScale->isChecked() ? 1 : 0;
    SavePreferences();
}

namespace {

class DialogLiveOptions : public LiveOptions {
public:
    std::string WavelengthText() const override { return FromQString(frmOptionsInstance().txtLambda->text()); }
    bool UseDspacings() const override { return frmOptionsInstance().optdSp->isChecked(); }
    std::string SmoothFactorText() const override {
        return FromQString(frmOptionsInstance().txtSmoothFactor->text());
    }
    std::int16_t UseRawScale() const override { return frmOptionsInstance().chkUseRawScale->isChecked() ? 1 : 0; }
};

}  // namespace

void InstallOptionsAsLiveOptions() {
    static DialogLiveOptions options;
    SetLiveOptions(&options);
}

frmOptions& frmOptionsInstance() {
    if (!gOptions) gOptions = new frmOptions;
    return *gOptions;
}

bool frmOptionsLoaded() { return !gOptions.isNull(); }

void UnloadOptions() {
    if (gOptions) gOptions->deleteLater();
    gOptions = nullptr;
}

dbOptions::dbOptions(QWidget* parent) : QDialog(parent) {
    setObjectName("dbOptions");
    setWindowTitle("Options");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The options of the database editions are not available in this version.", this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace trov::app
