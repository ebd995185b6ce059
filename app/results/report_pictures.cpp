/*
 * Produces one picture for a report by really drawing the view: the caller's frame is sized and
 * shown, the view chosen by number is created inside it, its picture is saved to a temporary PNG
 * and the bytes are read back. The view is destroyed once its picture has been taken, and the
 * frame is hidden again before the answer goes out. An empty result covers each stage that can
 * give nothing, from a null frame to a PNG that does not decode.
 */
#include "app/results/report_pictures.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

#include "app/results/core/view_choices.h"
#include "app/results/handler_step.h"
#include "app/results/view_creation.h"
#include "views/zentrovogl.h"

namespace trov::app {

std::optional<ReportPicture> DrawReportViewPicture(const ReportPictureFrame& f, LoaderInputs in,
                                                   const ReportDataSet& set, const ReportView& view) {
    if (!f.frame) return std::nullopt;
    // As wide as the report's text can show, so that the full-width pictures need no scrolling.
    int full = f.page.width();
    // Leaves room for the scroll bar, both frame edges, both document margins and 4 pixels more: a
    // page 800 wide with a bar of 16, a frame of 1 and a margin of 4 gives 770.
    if (f.pane)
        full = f.page.width() - f.pane->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2 * f.pane->frameWidth() -
               2 * static_cast<int>(f.pane->document()->documentMargin()) - 4;
    full = std::max(90, full);
    // A divisor below 1 counts as 1. With 770 available and a divisor of 3 the picture is 256
    // wide.
    const int width = std::max(30, full / std::max(1, view.widthDivisor));
    const int height = std::max(30, f.page.height());
    QWidget* frame = f.frame;
    frame->setGeometry(f.page.x(), f.page.y(), width, height);
    frame->show();
    frame->raise();
    in.folder = set.folder;
    // A set without a sample count keeps the pattern number the caller's inputs came with.
    if (set.sampleCount > 0) in.numPatterns = static_cast<std::int16_t>(set.sampleCount);
    std::int32_t handle = 0;
    // An unlisted view number, or a validation file that is absent or unusable, leaves handle at
    // 0, read below as no view.
    Step([&] {
        switch (view.number) {
        case 1: {
            const PiePlan plan = PieView(in);
            if (plan.conversion) ConvertToPseudoPies(*plan.conversion, f.patternCount, f.piesPerRow);
            handle = CreateResultView(frame, plan.creation);
            break;
        }
        case 2: handle = CreateResultView(frame, DendrogramView(in, 0)); break;
        case 3:
        case 4: {
            const PlotPlan plan = PlotView(in, view.number == 3 ? "mmds" : "pca");
            if (plan.colouring) ColourPlotFile(*plan.colouring, f.patternCount, f.piesPerRow);
            handle = CreateResultView(frame, plan.creation);
            break;
        }
        case 5: {
            const ValidationChoice choice = ChooseValidationFile(in.folder, ValidationView::Scree);
            if (choice.exists && choice.usable)
                handle = CreateResultView(frame, ValidationViewCreation(in, ValidationView::Scree, choice));
            break;
        }
        default: break;
        }
    });
    std::optional<ReportPicture> picture;
    if (handle > 0) {
        // The view fills the frame; its picture is its framebuffer, drawn at that size.
        for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(0, 0, width, height);
        QTemporaryDir folder;
        const QString file = folder.filePath("view.png");
        if (folder.isValid() && SaveWindowPicture(handle, file.toLocal8Bit().constData(), -1) == 1) {
            QFile png(file);
            if (png.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = png.readAll();
                const QImage image = QImage::fromData(bytes, "PNG");
                // The decoded image proves the file readable and supplies the size; the picture
                // itself keeps the encoded bytes.
                if (!image.isNull())
                    picture = ReportPicture{image.width(), image.height(),
                                            std::vector<unsigned char>(bytes.begin(), bytes.end())};
            }
        }
        Step([handle] { DestroyOGLWindow(handle); });
    }
    frame->hide();
    return picture;
}

}  // namespace trov::app
