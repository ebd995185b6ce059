/*
 * Works out and draws up to two curves from a private copy of a pattern. setDataSources has to
 * come before the first showing, because that showing runs Form_Load, once only; a later call
 * replaces the copy but does not redraw. Depending on the mode, Form_Load computes a Fourier
 * transform or re-processes the copy, then draws the result together with the processed profile.
 */
#include "app/database/frm_background_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/preprocess_pattern.h"
#include "app/core/variant_convert.h"
#include "app/database/core/mask_regions.h"
#include "app/database/database_window_options.h"
#include "graph/graph.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

frmBackgroundView::frmBackgroundView(QWidget* parent) : QDialog(parent) {
    setObjectName("frmBackgroundView");
    setWindowTitle("Subtracted Background Curve");
    Graph1 = new graph::Graph(this);
    Graph1->setObjectName("Graph1");
    Graph1->ReadProperties({{"FastDraw", "False"}, {"Highlited", "True"}});
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    cmdClose = new QPushButton("Close", this);
    cmdClose->setObjectName("cmdClose");
    connect(cmdClose, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Only a drag with button 1 sets new bounds, taken from its two corners. An exception is held
    // here because Qt does not support one passing out of a slot.
    connect(Graph1, &graph::Graph::Drag, this, [this](short button, short, float x, float y, float xend, float yend) {
        if (button != 1) return;
        try {
            Graph1->SetBounds(x, y, xend, yend);
        } catch (const std::exception&) {
        }
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Graph1, 1);
    layout->addLayout(buttons);
    resize(760, 520);
}

void frmBackgroundView::setDataSources(const Pattern& pattern, bool backgroundMode) {
    pattern_.Copy(pattern);
    backgroundMode_ = backgroundMode;
}

// show() and exec() both come through setVisible, so the graph is filled before the window
// appears, whichever way it is opened.
void frmBackgroundView::setVisible(bool visible) {
    if (visible && !loaded_) {
        loaded_ = true;
        Form_Load();
    }
    QDialog::setVisible(visible);
}

void frmBackgroundView::Form_Load() {
    Label1->setText("");
    try {
        Pattern& p = pattern_;
        Variant data;
        float start = 0, end = 0;
        if (!backgroundMode_) {
            // Drops a transform that came along with the copy, so the item read below is the one
            // this Fourier call stored.
            p.RemoveItem("Fourier Transform");
            p.Fourier();
            data = p.item("Fourier Transform");
            start = 1;
            // A transform has no angles, so x runs over array positions: an upper bound of 512
            // gives 1 to 512.
            end = static_cast<float>(data.deref().array() ? data.deref().array()->upperBound() : 0);
            Label1->setText(ToQString(ToText(p.item("Fourier Counter")) + "   (" +
                                                   ToText(p.item("Fourier Amount")) + " / " +
                                                   ToText(p.item("Fourier Datapoints"))));
        } else {
            float zero = 0;
            PreprocessPattern(false, p, 0, true, false, false, 0, 0, zero);
            data = p.profile();
            start = p.StartAngle();
            end = p.EndAngle();
        }
        // A pattern without a scale factor is shown as stored.
        const float scale = 1.0f / MaskScaleFactor(p);
        // An upper bound of 9 stops here with no curve, while 10 goes on. In Fourier mode the
        // label already holds its statistics by then and keeps them.
        if (!IsArray(data) || data.deref().array()->upperBound() < 10) return;
        const EditorOptions options = ReadEditorOptions();
        // The flip options count only as 0 or 1. With another value, such as 2, the series are
        // still created and named but get no data.
        const bool valuesCount = (options.flipVertical == 0 || options.flipVertical == 1) &&
                                 (options.flipHorizontal == 0 || options.flipHorizontal == 1);
        const bool invert = options.flipVertical == 1;
        const bool flip = options.flipHorizontal == 1;
        const std::int16_t first = Graph1->NewSeries();
        Graph1->FastDraw(options.fastDraw);
        Graph1->SeriesName(first, "bgsub");
        Graph1->SeriesColor(first, 0x008000);
        if (valuesCount) Graph1->SetData(first, static_cast<const Variant&>(data), start, end, invert, scale, flip, false);
        // Without a processed profile the raw one takes its place. Both curves share the same
        // start and end, so in Fourier mode this one is also given the transform's index range.
        Variant data2 = p.ProcessedProfile();
        if (!IsArray(data2)) data2 = p.profile();
        if (IsArray(data2)) {
            const std::int16_t second = Graph1->NewSeries();
            Graph1->SeriesName(second, "Processed");
            Graph1->SeriesColor(second, 0xFF0000);
            if (valuesCount)
                Graph1->SetData(second, static_cast<const Variant&>(data2), start, end, invert, scale, flip, false);
        }
        Graph1->Draw();
    } catch (const std::exception&) {
        // The window opens with what was drawn so far.
    }
}

}  // namespace trov::app
