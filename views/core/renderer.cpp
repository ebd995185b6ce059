/*
 * Builds the two composite shapes of the drawing interface from Begin, Vertex and End, so that a
 * renderer which supplies only those gets rectangles and discs as well.
 */
#include "views/core/renderer.h"

#include <cmath>

namespace trov::views {

void Renderer::Rect(double x1, double y1, double x2, double y2) {
    Begin(Primitive::Polygon);
    Vertex(x1, y1);
    Vertex(x2, y1);
    Vertex(x2, y2);
    Vertex(x1, y2);
    End();
}

// Fewer than 3 slices are raised to 3. Both loops run to i == slices, repeating the first angle to
// close the shape: 4 slices give 0, 90, 180, 270 and 360 degrees.
void Renderer::Disk(double inner, double outer, int slices) {
    if (slices < 3) slices = 3;
    const double step = 2.0 * 3.14159265358979323846 / slices;
    Normal(0.0, 0.0, 1.0);
    if (inner <= 0.0) {
        Begin(Primitive::TriangleFan);
        Vertex(0.0, 0.0);
        for (int i = 0; i <= slices; ++i) Vertex(outer * std::cos(i * step), outer * std::sin(i * step));
        End();
        return;
    }
    Begin(Primitive::QuadStrip);
    for (int i = 0; i <= slices; ++i) {
        const double c = std::cos(i * step), s = std::sin(i * step);
        Vertex(inner * c, inner * s);
        Vertex(outer * c, outer * s);
    }
    End();
}

}  // namespace trov::views
