/*
 * Draws measured series with axes, tick labels and peak marks, on the screen and on a printer, and
 * turns mouse input into drag and click signals. Series data sets the full bounds and the view; a
 * draw then maps the view onto an image the size of the plot area, while tick labels are kept
 * aside and painted on the surrounding widget. Painting only copies what the last draw prepared,
 * so a change of data or colour shows after the next Draw. Series are numbered from 1. Printing
 * repeats the drawing steps with the printer's own measures instead of enlarging the screen image.
 */
#include "graph/graph.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "graph/graph_render.h"
#include "graph/graph_view.h"
#include "platform/qt/qt_text.h"

namespace trov::graph {

namespace {

// Positions and sizes of the graph's surface, in twips.
constexpr double kTitleTop = 120, kTitleHeight = 360;
// Used as the margin on both sides of the plot. At 1440 twips to the inch this is half an inch, or
// 48 pixels at 96 dpi.
constexpr double kPlotLeft = 720;
constexpr double kYAxisLeft = 120, kYAxisTop = 120, kYAxisWidth = 615, kYAxisHeight = 255;
constexpr double kXAxisWidth = 975, kXAxisHeight = 255;
constexpr double kLabelGap = 100;
// Largest distance, in x and in y separately, at which a point still hits a peak, so the target is
// a square.
constexpr int kHitPixels = 6;
constexpr double kPeakRadius = 2;  // pixels of a 96-dpi surface

// The axes take a single char, so a separator that is longer or not ASCII falls back to a point.
char DecimalPoint() {
    const QString dp = QLocale().decimalPoint();
    return dp.size() == 1 && dp[0].unicode() < 128 ? static_cast<char>(dp[0].unicode()) : '.';
}

// Where an exponent caption's text lies on the graph; empty when it shows nothing.
QRectF CaptionBox(const QLabel& label) {
    if (label.isHidden() || label.text().isEmpty()) return QRectF();
    const QFontMetricsF fm(label.font());
    const double w = fm.horizontalAdvance(label.text());
    // A right-aligned text starts at the label's right edge less its own width: a label at 400, 65
    // wide, with a text of 30 gives 435.
    const double x = (label.alignment() & Qt::AlignRight) ? label.x() + label.width() - w : label.x();
    return QRectF(x, label.y(), w, fm.height());
}

// 0 stands for a button the graph does not handle, and is also the value of dragButton_ while no
// drag runs.
short ButtonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The codes add up, so Shift with Alt gives 5.
short ShiftCode(Qt::KeyboardModifiers m) {
    short code = 0;
    if (m & Qt::ShiftModifier) code |= 1;
    if (m & Qt::ControlModifier) code |= 2;
    if (m & Qt::AltModifier) code |= 4;
    return code;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Compares keys without regard to case, so "fastdraw" finds "FastDraw". If keys differ only in
// case, the first in the bag's order wins.
std::optional<std::string> Find(const Graph::PropertyBag& bag, const std::string& key) {
    for (const auto& [k, v] : bag)
        if (Lower(k) == Lower(key)) return v;
    return std::nullopt;
}

// Both a missing entry and a text that is no known truth value give the default.
bool ReadBool(const std::optional<std::string>& text, bool otherwise) {
    if (!text) return otherwise;
    const std::string t = Lower(*text);
    if (t == "true" || t == "-1" || t == "1") return true;
    if (t == "false" || t == "0") return false;
    return otherwise;
}

// Replaces the elements 1..upper bound of an array by 1 - value. Every new value is worked out
// before any is stored, so a failure leaves the array as it was.
void InvertValues(Variant& data) {
    SafeArray* a = data.array();
    if (!data.deref().isArray() || !a || a->upperBound() < 1) return;
    // The loops start at element 1, which such an array does not have. With a lower bound of 0 the
    // array is accepted and element 0 stays as it is.
    if (a->lowerBound() > 1) throw GraphError("Subscript out of range");
    const std::int32_t upper = a->upperBound();
    std::vector<double> inverted;
    for (std::int32_t i = 1; i <= upper; ++i) {
        double v = 0;
        switch (a->elementType()) {
        case VT_R4: v = a->at<float>(i); break;
        case VT_R8: v = a->at<double>(i); break;
        case VT_I2:
        case VT_BOOL: v = a->at<std::int16_t>(i); break;
        case VT_I4: v = a->at<std::int32_t>(i); break;
        case VT_UI1: v = a->at<std::uint8_t>(i); break;
        case VT_VARIANT:
            // Any failed conversion of an element is reported as the same GraphError that an
            // unsupported element type gives.
            try {
                v = a->at<Variant>(i).deref().toDouble();
            } catch (const std::exception&) {
                throw GraphError("Type mismatch");
            }
            break;
        default: throw GraphError("Type mismatch");
        }
        // The result must still fit the element type: a byte of 1 becomes 0, but a byte of 3 would
        // become -2 and throws. A 16-bit -32767 would become 32768 and throws as well.
        const double r = 1 - v;
        const auto fits = [r](double lo, double hi) {
            if (r < lo || r > hi) throw GraphError("Overflow");
        };
        switch (a->elementType()) {
        case VT_I2:
        case VT_BOOL: fits(-32768, 32767); break;
        case VT_I4: fits(-2147483648.0, 2147483647.0); break;
        case VT_UI1: fits(0, 255); break;
        default: break;
        }
        inverted.push_back(r);
    }
    for (std::int32_t i = 1; i <= upper; ++i) {
        const double r = inverted[static_cast<std::size_t>(i - 1)];
        switch (a->elementType()) {
        case VT_R4: a->at<float>(i) = static_cast<float>(r); break;
        case VT_R8: a->at<double>(i) = r; break;
        case VT_I2:
        case VT_BOOL: a->at<std::int16_t>(i) = static_cast<std::int16_t>(r); break;
        case VT_I4: a->at<std::int32_t>(i) = static_cast<std::int32_t>(r); break;
        case VT_UI1: a->at<std::uint8_t>(i) = static_cast<std::uint8_t>(r); break;
        case VT_VARIANT: {
            Variant& e = a->at<Variant>(i);
            // A single-precision element stays single; an element of another kind, such as an
            // integer, comes back as a double.
            e = e.deref().kind() == VT_R4 ? Variant::R4(static_cast<float>(r)) : Variant::R8(r);
            break;
        }
        default: break;
        }
    }
}

}  // namespace

// ---- the plot area ----

GraphView::GraphView(Graph& graph) : QWidget(&graph), graph_(graph) {
    setObjectName("View");
    // Qt then does not clear the widget before painting, so paintEvent has to cover the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Gives a white image to draw on, sized in device pixels: 300 by 200 at a ratio of 1.5 gives 450
// by 300. The ratio is stored in the image so that painters can keep using widget coordinates.
// Without any area the image is null, and callers must test for that before they open a painter.
QImage& GraphView::Clear() {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(qRound(width() * dpr), qRound(height() * dpr));
    if (pixels.isEmpty()) {
        image_ = QImage();
        return image_;
    }
    if (image_.size() != pixels) image_ = QImage(pixels, QImage::Format_RGB32);
    image_.setDevicePixelRatio(dpr);
    image_.fill(Qt::white);
    return image_;
}

// The band is painted on the widget and not into image_, so moving or ending a drag needs only a
// repaint, not a new drawing of the series.
void GraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (image_.isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(0, 0, image_);
    if (graph_.dragButton_ == 0) return;
    // The rubber band inverts what lies under it, so it shows on any colour.
    const PlotMapping m = graph_.ViewMapping();
    if (!m.valid()) return;
    // The corners are kept in plot units and mapped to pixels at each paint. A drag may run in any
    // direction, hence normalized().
    const QRectF band = QRectF(QPointF(m.PixelX(graph_.dragX1_), m.PixelY(graph_.dragY1_)),
                               QPointF(m.PixelX(graph_.dragX2_), m.PixelY(graph_.dragY2_)))
                            .normalized();
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(band);
}

void GraphView::mousePressEvent(QMouseEvent* event) { graph_.ViewMousePress(event); }
void GraphView::mouseMoveEvent(QMouseEvent* event) { graph_.ViewMouseMove(event); }
void GraphView::mouseReleaseEvent(QMouseEvent* event) { graph_.ViewMouseRelease(event); }

// ---- the graph ----

Graph::Graph(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    // Small enough that a label such as "-500.00" fits beside the plot.
    QFont labelFont = font();
    labelFont.setPointSizeF(8);
    setFont(labelFont);

    lblTitle_ = new QLabel("Title", this);
    lblTitle_->setObjectName("lblTitle");
    lblTitle_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont titleFont("Arial");
    titleFont.setPointSizeF(15.75);
    titleFont.setBold(true);
    lblTitle_->setFont(titleFont);

    lblYAxis_ = new QLabel("10^3", this);
    lblYAxis_->setObjectName("lblYAxis");
    lblYAxis_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblXAxis_ = new QLabel("10^-3", this);
    lblXAxis_->setObjectName("lblXAxis");
    lblXAxis_->setAlignment(Qt::AlignRight | Qt::AlignTop);

    plotArea_ = new GraphView(*this);

    shpRect_ = new QFrame(this);
    shpRect_->setObjectName("shpRect");
    shpRect_->setFrameStyle(QFrame::Box | QFrame::Plain);
    shpRect_->setLineWidth(2);
    QPalette framePalette = shpRect_->palette();
    framePalette.setColor(QPalette::WindowText, QColor(0, 0, 160));
    shpRect_->setPalette(framePalette);
    // The frame covers the whole graph and lies on top, so without this it would take the mouse
    // events meant for the plot area.
    shpRect_->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpRect_->hide();

    plotTop_ = kTitleTop + kTitleHeight;
    resize(480, 320);
    // Needs the caption labels and the plot area to exist. There are no series yet, so it draws
    // nothing; the Layout call that follows makes the first drawing.
    EmptyData();
    Layout();
}

Graph::~Graph() = default;

// Converts to screen pixels: 720 twips at 96 dpi give 48. Printing has its own conversion, since
// this one uses the widget's resolution.
double Graph::Twips(double twips) const { return twips * logicalDpiX() / 1440.0; }

// The single place where a series number is checked and turned into a position counted from 0.
// Zero, negative and too large numbers throw, which the accessors below rely on.
GraphSeries& Graph::At(std::int16_t index) {
    if (index < 1 || index > static_cast<std::int32_t>(series_.size())) throw GraphError("Subscript out of range");
    return series_[static_cast<std::size_t>(index - 1)];
}

const GraphSeries& Graph::At(std::int16_t index) const { return const_cast<Graph*>(this)->At(index); }

const GraphSeries& Graph::SeriesAt(std::int16_t index) const { return At(index); }

// Sets no left or top, since the plot area is drawn in its own coordinates. PrintGraph sets both
// to place the plot on the page.
PlotMapping Graph::ViewMapping() const {
    PlotMapping m;
    m.width = plotArea_->width();
    m.height = plotArea_->height();
    m.view = view_;
    m.yFactor = yFactor_;
    return m;
}

// ---- series ----

std::int16_t Graph::NewSeries() {
    // Series numbers are 16-bit, so 32767 is the last that can be given out. The new series goes
    // at the end, and the count returned is therefore its number.
    if (series_.size() >= 32767) throw GraphError("Overflow");
    series_.emplace_back();
    if (allowDrags_) plotArea_->setCursor(Qt::CrossCursor);
    return SeriesCount();
}

void Graph::RemoveSeries(std::int16_t index) {
    // Called only for its check: a bad number throws before anything is erased.
    At(index);
    // Later series move down by one, so a caller's number 3 becomes 2 once series 1 or 2 is
    // removed.
    series_.erase(series_.begin() + (index - 1));
    ApplyFullBounds();
    // Only the removal of the last series redraws here; otherwise the picture stays until the
    // caller draws.
    if (series_.empty()) {
        lblXAxis_->setText("");
        lblYAxis_->setText("");
        Draw();
        plotArea_->unsetCursor();
    }
}

void Graph::EmptyData() {
    lblXAxis_->setText("");
    lblYAxis_->setText("");
    if (!series_.empty()) {
        series_.clear();
        ApplyFullBounds();
        Draw();
    }
    plotArea_->unsetCursor();
}

// Replaces the current view too, so a zoom is lost whenever the data or the set of series changes.
// It does not redraw.
void Graph::ApplyFullBounds() {
    const FullView f = ComputeFullBounds(series_);
    full_ = f.bounds;
    view_ = f.view;
    yFactor_ = f.yFactor;
}

// Scale, inversion, grid and flip belong to the graph and not to the series, so the latest SetData
// decides them for all series. A caller still has to draw afterwards.
void Graph::ApplyData(GraphSeries& s, const Variant& data, float start, float end, bool invertit, float scale_factor,
                      bool flipit, bool showGrid) {
    scaler_ = scale_factor > 0 ? scale_factor : 1;
    inverted_ = invertit;
    useGrid_ = showGrid;
    flipped_ = flipit;
    // Flipping mirrors the axis by negating both angles: 10 to 80 becomes -10 to -80, so the start
    // is then larger than the end. Bounds passed to SetBounds have to use the negated values as
    // well.
    if (flipit) {
        start = -start;
        end = -end;
    }
    s.SetValues(data);
    // Without an array the series keeps its former angles.
    if (s.HasDataArray()) {
        s.StartAngle = start;
        s.EndAngle = end;
    }
    ApplyFullBounds();
}

void Graph::SetData(std::int16_t SeriesIndex, Variant& Data, float StartAngle, float EndAngle, bool invertit,
                    float scale_factor, bool flipit, bool showGrid) {
    // Looked up before the inversion, so a bad number throws while the caller's data is still
    // untouched. The inversion itself changes the caller's Data in place, and a second call with
    // it turns the values back.
    GraphSeries& s = At(SeriesIndex);
    if (invertit) InvertValues(Data);
    ApplyData(s, Data, StartAngle, EndAngle, invertit, scale_factor, flipit, showGrid);
}

void Graph::SetData(std::int16_t SeriesIndex, const Variant& Data, float StartAngle, float EndAngle, bool invertit,
                    float scale_factor, bool flipit, bool showGrid) {
    GraphSeries& s = At(SeriesIndex);
    if (!invertit) {
        ApplyData(s, Data, StartAngle, EndAngle, invertit, scale_factor, flipit, showGrid);
        return;
    }
    // Data is const here, so the inversion works on a local Variant.
    Variant copy = Data.deref();
    InvertValues(copy);
    ApplyData(s, copy, StartAngle, EndAngle, invertit, scale_factor, flipit, showGrid);
}

void Graph::SetColor(std::int16_t SeriesIndex, std::int32_t Color) { At(SeriesIndex).Color = Color; }

std::string Graph::SeriesName(std::int16_t index) const { return At(index).Name; }
void Graph::SeriesName(std::int16_t index, const std::string& name) { At(index).Name = name; }
std::int32_t Graph::SeriesColor(std::int16_t index) const { return At(index).Color; }
void Graph::SeriesColor(std::int16_t index, std::int32_t color) { At(index).Color = color; }
Variant Graph::SeriesData(std::int16_t index) const { return At(index).Data; }

// Replaces the values only: the angles and the graph's scale, flip and grid settings stay as
// SetData left them.
void Graph::SeriesData(std::int16_t index, const Variant& data) {
    GraphSeries& s = At(index);
    s.SetValues(data);
    ApplyFullBounds();
}

Variant Graph::SeriesPeaks(std::int16_t index) const { return At(index).Peaks; }

void Graph::SeriesPeaks(std::int16_t index, const Variant& peaks) {
    GraphSeries& s = At(index);
    s.Peaks = peaks.deref();
    // The selection is a position in the peak list, so it means nothing for a new list.
    s.SelectedPeak = -1;
}

// Repaints only this series' peaks over the existing image, which avoids a full drawing for each
// selection. The position is stored before the test for an image, so one chosen while nothing can
// be painted shows at the next Draw.
void Graph::SelectedPeak(std::int16_t index, std::int32_t position) {
    GraphSeries& s = At(index);
    if (s.SelectedPeak == position) return;
    s.SelectedPeak = position;
    ++peakRedraws_;
    QImage& image = plotArea_->Image();
    if (image.isNull() || view_.viewTop - view_.viewBottom == 0) return;
    QPainter p(&image);
    PaintPeaks(p, ViewMapping(), s, kPeakRadius, 1);
    p.end();
    plotArea_->update();
}

float Graph::SeriesStartAngle(std::int16_t index) const { return At(index).StartAngle; }
// Stores the angle only. The bounds are not worked out again, so the view still follows the old
// angles.
void Graph::SeriesStartAngle(std::int16_t index, float value) { At(index).StartAngle = value; }
float Graph::SeriesEndAngle(std::int16_t index) const { return At(index).EndAngle; }
void Graph::SeriesEndAngle(std::int16_t index, float value) { At(index).EndAngle = value; }
bool Graph::SeriesVisible(std::int16_t index) const { return At(index).Visible; }
void Graph::SeriesVisible(std::int16_t index, bool value) { At(index).Visible = value; }

// ---- view and conversions ----

void Graph::SetBounds(float left, float top, float right, float bottom) {
    // Equal edges return without drawing, so this cannot stand in for Draw after a change of data
    // or colour.
    if (left == view_.viewLeft && top == view_.viewTop && right == view_.viewRight && bottom == view_.viewBottom) return;
    view_ = ViewRect::FromEdges(left, top, right, bottom);
    Draw();
}

// The top edge is the largest y, as counts grow upwards.
void Graph::ShowFullView() { SetBounds(full_.fullXMin, full_.fullYMax, full_.fullXMax, full_.fullYMin); }

// Converts a distance, not a position, so the view's left edge plays no part. With a view 20 wide
// on 400 pixels, 0.5 gives 10 pixels.
std::int32_t Graph::PointToPixelsX(float x) const {
    if (view_.viewWidth == 0) throw GraphError("Division by zero");
    return RoundToLong(static_cast<double>(x) / view_.viewWidth * plotArea_->width());
}

std::int32_t Graph::PointToPixelsY(float y) const {
    if (view_.viewHeight == 0) throw GraphError("Division by zero");
    return RoundToLong(static_cast<double>(y) / view_.viewHeight * plotArea_->height());
}

float Graph::PixelsToAngle(std::int32_t pixels) const {
    if (view_.viewWidth == 0 || view_.viewHeight == 0 || plotArea_->width() == 0) throw GraphError("Division by zero");
    return static_cast<float>(static_cast<double>(pixels) * view_.viewWidth / plotArea_->width());
}

// Gives the position in the peak list, which is what SelectedPeak takes, and not the index of the
// data point. The first peak in reach wins, even if a later one is nearer. On a miss, result is 0.
bool Graph::PeakHitTest(std::int16_t index, float x, float y, std::int32_t& result) const {
    const GraphSeries& s = At(index);
    result = 0;
    if (!s.HasPeakArray() || !s.HasDataArray()) return false;
    for (std::int32_t pos = s.PeaksLowerBound(); pos <= s.PeaksUpperBound(); ++pos) {
        // Each peak entry is an index into the data; the point's angle and value come from there.
        // An entry that is no number, or that points outside the data, throws.
        const std::optional<std::int32_t> peak = s.PeakIndex(pos);
        if (!peak) throw GraphError("Type mismatch");
        const std::optional<double> value = s.Value(*peak);
        if (!value) throw GraphError("Subscript out of range");
        const float dx = static_cast<float>(s.IndexToAngle(*peak)) - x;
        const float dy = static_cast<float>(*value) - y;
        // With a limit of 6, a peak 6 pixels to the side and 5 up is hit; one 7 pixels to the side
        // is not.
        if (std::abs(PointToPixelsX(dx)) <= kHitPixels && std::abs(PointToPixelsY(dy)) <= kHitPixels) {
            result = pos;
            return true;
        }
    }
    return false;
}

// ---- drawing ----

void Graph::Draw() {
    ++redraws_;
    labels_.clear();
    QImage& image = plotArea_->Clear();
    std::optional<QPainter> p;
    // The axes step runs even without an image, because it also sets the captions and tick labels.
    // The series are painted after it, so they lie over the grid.
    if (!image.isNull()) p.emplace(&image);
    const PlotMapping m = ViewMapping();
    DrawAxes(p ? &*p : nullptr, m);
    if (p) DrawSeries(*p, m);
    update();
    plotArea_->update();
}

// Shared by screen and printer; target, fm and labelGap must all be in the pixels of the same
// device.
AxesInput Graph::AxesFor(const QRectF& target, const QFontMetricsF& fm, double labelGap) const {
    const SpacingTexts spacing = SpacingTextsFor(inverted_);
    AxesInput in;
    in.view = view_;
    in.yFactor = yFactor_;
    in.scaler = scaler_;
    in.flipped = flipped_;
    in.targetLeft = target.left();
    in.targetTop = target.top();
    in.targetWidth = target.width();
    in.targetHeight = target.height();
    in.textHeight = fm.boundingRect(spacing.height).height();
    in.textWidth = fm.horizontalAdvance(spacing.width);
    in.labelGap = labelGap;
    in.decimalPoint = DecimalPoint();
    return in;
}

void Graph::DrawAxes(QPainter* plot, const PlotMapping& m) {
    const QColor grid = useGrid_ ? QColor(Qt::black) : QColor(240, 240, 240);
    // Without series no axes are worked out, and as Draw has already cleared the labels, the plot
    // stays blank.
    if (series_.empty()) return;
    const QFontMetricsF fm(font());
    const QRectF target = plotArea_->isHidden() ? QRectF() : QRectF(plotArea_->geometry());
    const AxesLayout axes = ComputeAxes(AxesFor(target, fm, Twips(kLabelGap)));
    lblYAxis_->setText(ToQString(axes.yCaption));
    lblXAxis_->setText(ToQString(axes.xCaption));
    // The captions must have their new text by now, since their boxes are measured from it and are
    // passed as areas to keep free.
    labels_ = FitLabels(axes.labels, fm, QRectF(rect()), {CaptionBox(*lblYAxis_), CaptionBox(*lblXAxis_)});
    if (!plot) return;
    PaintGrid(*plot, m, axes, grid, 1);
    PaintAxisLines(*plot, m, 1);
}

void Graph::DrawSeries(QPainter& plot, const PlotMapping& m) {
    for (const GraphSeries& s : series_) {
        if (!s.Visible) continue;
        PaintSeries(plot, m, s, fastDraw_, 1);
        // A view without height gives the peaks no vertical scale, so they are left out.
        if (view_.viewTop - view_.viewBottom != 0) PaintPeaks(plot, m, s, kPeakRadius, 1);
    }
}

// The tick labels lie outside the plot area, so they are painted here on the graph itself from
// what the last Draw stored.
void Graph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    PaintLabels(p, labels_);
}

// Shows the existing image and labels again; unlike Draw it takes in no changed data.
Variant Graph::Refresh() {
    update();
    plotArea_->update();
    return Variant();
}

void Graph::CopyGraph() {
    // Copies the plot area alone: the title, captions and tick labels are painted elsewhere and
    // are not in this image.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(plotArea_->Image());
}

QPrinter& Graph::Printer() {
    // One printer for the whole program. It is never destroyed: a printer torn down after the
    // application object may reach into a print system that is already gone.
    static QPrinter* const printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void Graph::PrintGraph() {
    QPrinter& printer = Printer();
    QPainter p;
    if (!p.begin(&printer)) throw GraphError("Printer error");
    const double dpi = printer.logicalDpiX();
    // Uses the printer's resolution where Twips uses the screen's. At 600 dpi, 720 twips give 300
    // pixels and the scale below is 6.25, which keeps lines and peak marks at their screen size.
    const auto twips = [dpi](double t) { return t * dpi / 1440.0; };
    const double scale = dpi / 96.0;  // printer pixels per screen pixel
    p.setFont(font());
    // Measured for the printer, since screen metrics would give text sizes far too small for the
    // page.
    const QFontMetricsF fm(p.font(), &printer);
    const double pageWidth = printer.width(), pageHeight = printer.height();

    // The screen's margins, with a line each above and below the labels for the exponent
    // captions, so that no label has to give way to them.
    PlotMapping m;
    m.left = twips(kPlotLeft);
    m.top = twips(kYAxisTop) + 2 * fm.height();
    m.width = pageWidth - 2 * m.left;
    m.height = pageHeight - m.top - 3 * fm.height();
    m.view = view_;
    m.yFactor = yFactor_;

    // With nothing to plot, the print job is still begun and ended.
    if (!series_.empty() && m.width > 0 && m.height > 0) {
        const AxesLayout axes = ComputeAxes(AxesFor(QRectF(m.left, m.top, m.width, m.height), fm, twips(kLabelGap)));

        p.save();
        // Keeps a zoomed series inside the plot. The clip has to be lifted again before the frame
        // and the labels, which lie on or outside its edge.
        p.setClipRect(QRectF(m.left, m.top, m.width, m.height));
        PaintGrid(p, m, axes, useGrid_ ? QColor(Qt::black) : QColor(240, 240, 240), scale);
        PaintAxisLines(p, m, scale);
        for (const GraphSeries& s : series_) {
            if (!s.Visible) continue;
            PaintSeries(p, m, s, fastDraw_, scale);
            if (view_.viewTop - view_.viewBottom != 0) PaintPeaks(p, m, s, kPeakRadius * scale, scale);
        }
        p.restore();
        p.setPen(Qt::black);
        p.drawRect(QRectF(m.left, m.top, m.width, m.height));
        std::vector<TickLabel> captions;
        if (!axes.yCaption.empty()) captions.push_back({axes.yCaption, twips(kYAxisLeft), twips(kYAxisTop), LabelAlign::Left});
        if (!axes.xCaption.empty())
            captions.push_back({axes.xCaption, pageWidth - twips(kYAxisLeft), pageHeight - fm.height(), LabelAlign::Right});
        const QRectF page(0, 0, pageWidth, pageHeight);
        // Captions are placed first and their boxes then kept free of tick labels. The boxes take
        // x as the left edge, so they have to be built from the fitted captions: the x caption
        // went in with its right edge.
        captions = FitLabels(captions, fm, page, {});
        std::vector<QRectF> keepOut;
        for (const TickLabel& c : captions)
            keepOut.emplace_back(c.x, c.top, fm.horizontalAdvance(ToQString(c.text)), fm.height());
        PaintLabels(p, FitLabels(axes.labels, fm, page, keepOut));
        PaintLabels(p, captions);
    }
    p.end();
}

// ---- layout, title, frame, mouse ----

void Graph::resizeEvent(QResizeEvent*) { Layout(); }

void Graph::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The constructor sets the font before the plot area exists, hence the test. Later font
    // changes alter the line height and with it the room for the plot.
    if (event->type() == QEvent::FontChange && plotArea_) Layout();
}

// Places the parts for the current size and then draws, since the image has to match the plot
// area. At 480 by 320 pixels and 96 dpi with a title, the plot starts at 48, 32 and is 384 wide; a
// line height of 13 leaves 262 for its height.
void Graph::Layout() {
    const double left = Twips(kPlotLeft);
    const double top = Twips(plotTop_);
    const double th = QFontMetricsF(font()).height();  // of "0.00", one line of the font
    const int plotWidth = static_cast<int>(std::lround(width() - 2 * left));
    const int plotHeight = static_cast<int>(std::lround(height() - top - 2 * th));
    // With no room left the plot is hidden, and DrawAxes then passes an empty target.
    if (plotWidth < 1 || plotHeight < 1) {
        plotArea_->hide();
    } else {
        plotArea_->setGeometry(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), plotWidth,
                               plotHeight);
        plotArea_->show();
    }
    lblTitle_->setGeometry(0, qRound(Twips(kTitleTop)), width(), qRound(Twips(kTitleHeight)));
    lblYAxis_->setGeometry(qRound(Twips(kYAxisLeft)), qRound(Twips(kYAxisTop)), qRound(Twips(kYAxisWidth)),
                           qRound(Twips(kYAxisHeight)));
    const int xw = qRound(Twips(kXAxisWidth)), xh = qRound(Twips(kXAxisHeight));
    // Mirrors the y caption: the x caption keeps the same distance from the right and bottom edges
    // as the other from the left and top.
    lblXAxis_->setGeometry(width() - xw - lblYAxis_->x(), height() - xh - lblYAxis_->y(), xw, xh);
    shpRect_->setGeometry(rect());
    shpRect_->raise();
    Draw();
}

std::string Graph::Title() const { return FromQString(lblTitle_->text()); }

void Graph::Title(const std::string& text) {
    lblTitle_->setText(ToQString(text));
    // Read before the label is shown or hidden, so the layout is redone only when the title
    // appears or disappears. isHidden also answers correctly while the window itself is not yet on
    // the screen.
    const bool wasShown = !lblTitle_->isHidden();
    if (text.empty()) {
        // The plot moves up into the title's place; plotTop_ has to be set before Layout reads it.
        plotTop_ = kTitleTop;
        lblTitle_->hide();
        if (wasShown) Layout();
    } else {
        plotTop_ = kTitleTop + kTitleHeight;
        lblTitle_->show();
        if (!wasShown) Layout();
    }
}

void Graph::Size(std::int16_t width, std::int16_t height) {
    if (width < 1 || height < 1) return;
    const double perTwip = logicalDpiX() / 1440.0;
    resize(static_cast<int>(std::lround(width * perTwip)), static_cast<int>(std::lround(height * logicalDpiY() / 1440.0)));
    // A widget not yet shown gets its resize event only later, so the layout is brought up to date
    // here.
    Layout();
}

bool Graph::Highlited() const { return !shpRect_->isHidden(); }
void Graph::Highlited(bool value) { shpRect_->setVisible(value); }

void Graph::AllowDrags(bool value) {
    allowDrags_ = value;
    if (value)
        plotArea_->setCursor(Qt::CrossCursor);
    else
        plotArea_->unsetCursor();
}

// Sets all four properties, so an entry missing from the bag returns to its default instead of
// keeping its present value.
void Graph::ReadProperties(const PropertyBag& bag) {
    Title(Find(bag, "Title").value_or(""));
    FastDraw(ReadBool(Find(bag, "FastDraw"), true));
    AllowDrags(ReadBool(Find(bag, "AllowDrags"), true));
    Highlited(ReadBool(Find(bag, "Highlited"), false));
}

// Writes only what differs from the defaults ReadProperties uses; the two must agree, or a saved
// graph would read back otherwise.
Graph::PropertyBag Graph::WriteProperties() const {
    PropertyBag bag;
    const auto text = [](bool v) { return std::string(v ? "True" : "False"); };
    if (!Title().empty()) bag["Title"] = Title();
    if (!fastDraw_) bag["FastDraw"] = text(fastDraw_);
    if (!allowDrags_) bag["AllowDrags"] = text(allowDrags_);
    if (Highlited()) bag["Highlited"] = text(true);
    return bag;
}

void Graph::ViewMousePress(QMouseEvent* event) {
    // A second button pressed during a drag is ignored, so the first one owns the drag until it is
    // released.
    if (dragButton_ != 0 || !allowDrags_ || series_.empty()) return;
    const short button = ButtonCode(event->button());
    const PlotMapping m = ViewMapping();
    if (button == 0 || !m.valid()) return;
    dragButton_ = button;
    // Both corners start at the same point, so a press without movement ends as a click.
    dragX1_ = dragX2_ = m.PlotX(event->position().x());
    dragY1_ = dragY2_ = m.PlotY(event->position().y());
    plotArea_->update();
}

void Graph::ViewMouseMove(QMouseEvent* event) {
    if (dragButton_ == 0 || event->buttons() == Qt::NoButton) return;
    const PlotMapping m = ViewMapping();
    if (!m.valid()) return;
    dragX2_ = m.PlotX(event->position().x());
    dragY2_ = m.PlotY(event->position().y());
    plotArea_->update();
}

void Graph::ViewMouseRelease(QMouseEvent* event) {
    // The release of another button does not end the drag.
    if (dragButton_ == 0 || ButtonCode(event->button()) != dragButton_) return;
    const short button = dragButton_;
    // Cleared before the signals go out, so a handler that redraws or zooms no longer finds a drag
    // running.
    dragButton_ = 0;
    plotArea_->update();
    // The band's corners, not the release position: the last move placed the second corner.
    const auto x1 = static_cast<float>(dragX1_), x2 = static_cast<float>(dragX2_);
    // The drag's y values carry the axis factor, which is divided out to give data values: with a
    // factor of 0.001, 2.5 on the axis is 2500.
    const auto y1 = static_cast<float>(dragY1_ / yFactor_), y2 = static_cast<float>(dragY2_ / yFactor_);
    const short shift = ShiftCode(event->modifiers());
    // The edges are sorted into left, top, right, bottom with the larger y on top, the order
    // SetBounds takes. A band without width or height encloses nothing and counts as a click.
    if (x1 != x2 && y1 != y2)
        emit Drag(button, shift, std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2));
    else
        emit Click(button, shift, std::min(x1, x2), std::max(y1, y2));
}

}  // namespace trov::graph
