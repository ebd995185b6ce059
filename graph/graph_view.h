#pragma once
// The plot area "View" of a Graph: it keeps the last drawing as an image, so that a repaint
// only copies it, and shows the rubber band of a drag over it. Mouse work goes to its Graph.

#include <QImage>
#include <QWidget>

namespace trov::graph {

class Graph;

class GraphView : public QWidget {
public:
    explicit GraphView(Graph& graph);

    // The drawing, cleared to white at the widget's size.
    QImage& Clear();
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Graph& graph_;
    QImage image_;
};

}  // namespace trov::graph
