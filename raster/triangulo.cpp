#include "raster.h"

namespace tessamura {
// Placeholder bodies while the triangle copy is being written.
void CopiaTriangulo(QImage &, Point, Point, Point, Point, Point, Point) {}
Triangulo TransladaTriangulo(QImage &, Point, Point, Point, Point) {
    return {};
}
std::array<Triangulo, 2> TransladaQuadrilatero(QImage &, Point, Point, Point, Point, Point) {
    return {};
}
Triangulo RodaTriangulo(QImage &, Point, Point, Point, Point, double) {
    return {};
}
std::array<Triangulo, 2> RodaQuadrilatero(QImage &, Point, Point, Point, Point, Point, double) {
    return {};
}
} // namespace tessamura
