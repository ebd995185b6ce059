#pragma once
// Graph: the widget in which the program's windows draw patterns as x-y series with peak marks.
// A host fills it with EmptyData, then for each series NewSeries, SetData and optionally
// SeriesPeaks, SeriesColor and SeriesName, and finally calls Draw. The user zooms and picks
// with the mouse in the plot area ("View"), which the graph reports through the Click and Drag
// signals in data units, synchronously from the mouse handling.
//
// Series are numbered from 1. A member that cannot do what it is asked (a series index outside
// 1..SeriesCount, a conversion on a view without width or height) throws GraphError and
// changes nothing. Drawing never fails: what cannot be drawn is left out.
//
// The point mapping is the patterns' own: point i of n lies at
// StartAngle + (i - 1) * (EndAngle - StartAngle) / (n - 1).

#include <QWidget>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "graph/graph_axes.h"
#include "graph/graph_math.h"
#include "graph/graph_series.h"
#include "graph/vistrel_export.h"
#include "platform/automation/variant.h"

class QFontMetricsF;
class QFrame;
class QLabel;
class QMouseEvent;
class QPainter;
class QPrinter;
class QRectF;

namespace trov::graph {

class GraphView;

class VISTREL_API Graph : public QWidget {
    Q_OBJECT

public:
    explicit Graph(QWidget* parent = nullptr);
    ~Graph() override;

    // Graph-wide drawing state; SetData sets the first four for every series.
    bool inverted() const { return inverted_; }  // widens the label spacing
    void inverted(bool value) { inverted_ = value; }
    bool flipped() const { return flipped_; }  // x labels shown negated
    void flipped(bool value) { flipped_ = value; }
    float scaler() const { return scaler_; }  // x tick values are multiplied by it for their labels
    void scaler(float value) { scaler_ = value; }
    bool useGrid() const { return useGrid_; }  // grid black when true, light grey otherwise
    void useGrid(bool value) { useGrid_ = value; }
    bool mInvertIt() const { return mInvertIt_; }  // what invertit returns; nothing here sets it
    void mInvertIt(bool value) { mInvertIt_ = value; }
    bool invertit() const { return mInvertIt_; }

    // True, with result := the position within the series' Peaks of the first listed peak whose
    // point lies within 6 pixels of (x, y) in both directions; false when there is none or the
    // series has no peak or data array. result is 0 otherwise. Throws for a bad index or for a
    // peak outside the data.
    bool PeakHitTest(std::int16_t index, float x, float y, std::int32_t& result) const;
    // Prints one page on Printer(): grid, series, peaks, tick and exponent labels, measured on
    // the printer. The screen is left as it is. Throws when the printer cannot be opened.
    void PrintGraph();
    // Puts the drawn plot area on the clipboard as an image.
    void CopyGraph();
    // Clears the labels and the plot area and draws axes, grid, series and peaks again.
    void Draw();

    // Distances between data units and pixels of the plot area, rounded half to even; throw
    // "Division by zero" when the view has no width (x) or height (y).
    std::int32_t PointToPixelsX(float x) const;
    std::int32_t PointToPixelsY(float y) const;  // y in data units
    float PixelsToAngle(std::int32_t pixels) const;

    float GetLeft() const { return view_.viewLeft; }
    float GetRight() const { return view_.viewRight; }
    float GetTop() const { return view_.viewTop; }
    float GetBottom() const { return view_.viewBottom; }
    // Shows that rectangle of the data; redraws only when it differs from the current one.
    void SetBounds(float left, float top, float right, float bottom);
    void ShowFullView();
    // Asks the graph to repaint itself from what it has drawn; always an empty value.
    Variant Refresh();

    bool FastDraw() const { return fastDraw_; }  // about one line segment per pixel column
    void FastDraw(bool value) { fastDraw_ = value; }
    bool AllowDrags() const { return allowDrags_; }  // mouse work in the plot area raises events
    void AllowDrags(bool value);
    // The title; an empty one hides the title line and moves the plot area up.
    std::string Title() const;
    void Title(const std::string& text);
    // Resizes the graph to width x height twips; ignored when either is below 1.
    void Size(std::int16_t width, std::int16_t height);
    bool Highlited() const;  // the highlight frame around the graph
    void Highlited(bool value);

    std::int16_t SeriesCount() const { return static_cast<std::int16_t>(series_.size()); }
    // A new, empty, visible, black series at the end; its index.
    std::int16_t NewSeries();
    // Removes the series and moves the later ones down; removing the last one left empties the
    // graph as EmptyData does. Nothing is redrawn while series remain.
    void RemoveSeries(std::int16_t index);
    // Removes every series; redraws when there was any.
    void EmptyData();

    // Gives the series a copy of Data (no data when it is not an array; PointCount is its
    // upper bound) spread from StartAngle to EndAngle, and sets the graph-wide state: scaler
    // (scale_factor when above 0, else 1), inverted (Data's elements 1..upper bound become
    // 1 - value, in the caller's array too), flipped (StartAngle and EndAngle negated), useGrid.
    // The view becomes the full view; nothing is drawn.
    void SetData(std::int16_t SeriesIndex, Variant& Data, float StartAngle, float EndAngle, bool invertit = false,
                 float scale_factor = 0, bool flipit = false, bool showGrid = false);
    // The same for data the caller does not want changed: an inversion works on a copy.
    void SetData(std::int16_t SeriesIndex, const Variant& Data, float StartAngle, float EndAngle,
                 bool invertit = false, float scale_factor = 0, bool flipit = false, bool showGrid = false);
    void SetColor(std::int16_t SeriesIndex, std::int32_t Color);

    // Series properties. Colours are RGB values 0x00BBGGRR. Puts do not redraw; the angle puts
    // do not move the full view either.
    std::string SeriesName(std::int16_t index) const;
    void SeriesName(std::int16_t index, const std::string& name);
    std::int32_t SeriesColor(std::int16_t index) const;
    void SeriesColor(std::int16_t index, std::int32_t color);
    Variant SeriesData(std::int16_t index) const;  // a copy
    void SeriesData(std::int16_t index, const Variant& data);  // as SetData, angles kept
    Variant SeriesPeaks(std::int16_t index) const;  // a copy
    void SeriesPeaks(std::int16_t index, const Variant& peaks);  // a copy; no peak selected (-1)
    // Highlights the peak at that position of Peaks; a new value draws the series' peak marks
    // again over the plot, an unchanged one does nothing.
    void SelectedPeak(std::int16_t index, std::int32_t position);
    float SeriesStartAngle(std::int16_t index) const;
    void SeriesStartAngle(std::int16_t index, float value);
    float SeriesEndAngle(std::int16_t index) const;
    void SeriesEndAngle(std::int16_t index, float value);
    bool SeriesVisible(std::int16_t index) const;
    void SeriesVisible(std::int16_t index, bool value);

    // The host's stored settings of the graph: keys "Title", "FastDraw", "AllowDrags" and
    // "Highlited" in any case; Booleans as "True"/"False" (also -1/0/1). Reading applies each
    // (a missing key gives "", True, True, False); writing leaves out values equal to those.
    using PropertyBag = std::map<std::string, std::string>;
    void ReadProperties(const PropertyBag& bag);
    PropertyBag WriteProperties() const;

    // The program's current printer, which PrintGraph prints on; hosts set it up (printer or
    // PDF file, page layout) before printing.
    static QPrinter& Printer();

    // Read-only view of the graph's state for hosts and tests.
    const std::vector<GraphSeries>& Series() const { return series_; }
    const GraphSeries& SeriesAt(std::int16_t index) const;
    const ViewRect& ViewRectangle() const { return view_; }
    const FullBounds& FullViewBounds() const { return full_; }
    float yFactor() const { return yFactor_; }
    // The tick labels on the graph's surface as last drawn (positions in the graph's pixels).
    const std::vector<TickLabel>& TickLabels() const { return labels_; }
    // How many full redraws, and redraws of peak marks alone, the graph has done.
    std::int64_t RedrawCount() const { return redraws_; }
    std::int64_t PeakRedrawCount() const { return peakRedraws_; }
    // The data-unit mapping of the plot area as it is now.
    PlotMapping ViewMapping() const;

signals:
    // Button 1 left, 2 right, 4 middle; Shift bits 1 Shift, 2 Ctrl, 4 Alt; data units.
    // A click, or a drag whose corners share their x or their y: the smaller x, the larger y.
    void Click(short Button, short Shift, float x, float y);
    // A drag to a rectangle: x < xend, y > yend.
    void Drag(short Button, short Shift, float x, float y, float xend, float yend);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;  // a new font changes the margins

private:
    friend class GraphView;

    GraphSeries& At(std::int16_t index);
    const GraphSeries& At(std::int16_t index) const;
    void ApplyData(GraphSeries& s, const Variant& data, float start, float end, bool invertit, float scale_factor,
                   bool flipit, bool showGrid);
    void ApplyFullBounds();
    void Layout();
    // What the axes of the view need, for a plot rectangle on a surface measured by fm.
    AxesInput AxesFor(const QRectF& target, const QFontMetricsF& fm, double labelGap) const;
    void DrawAxes(QPainter* plot, const PlotMapping& m);  // null: labels and captions only
    void DrawSeries(QPainter& plot, const PlotMapping& m);
    double Twips(double twips) const;
    void ViewMousePress(QMouseEvent* event);
    void ViewMouseMove(QMouseEvent* event);
    void ViewMouseRelease(QMouseEvent* event);

    std::vector<GraphSeries> series_;
    FullBounds full_;
    ViewRect view_;
    float yFactor_ = 1;
    bool inverted_ = false;
    bool flipped_ = false;
    float scaler_ = 1;
    bool useGrid_ = false;
    bool mInvertIt_ = false;
    bool fastDraw_ = false;
    bool allowDrags_ = false;

    // Drag state: the button that started it (0: none) and its corners in plot units.
    short dragButton_ = 0;
    double dragX1_ = 0, dragY1_ = 0, dragX2_ = 0, dragY2_ = 0;

    std::vector<TickLabel> labels_;
    double plotTop_ = 0;  // twips
    std::int64_t redraws_ = 0;
    std::int64_t peakRedraws_ = 0;

    GraphView* plotArea_ = nullptr;  // "View"
    QLabel* lblTitle_ = nullptr;
    QLabel* lblXAxis_ = nullptr;
    QLabel* lblYAxis_ = nullptr;
    QFrame* shpRect_ = nullptr;
};

}  // namespace trov::graph
