#pragma once

#include <vector>

namespace render {

/// The range of a chart axis widened to round steps (1, 2 or 5 times a power of ten) with
/// about `tacche` ticks; a single value gets a margin around it, a range that is not finite
/// becomes 0..1.
struct ScalaAsse {
    double minimo = 0, massimo = 1, passo = 0.25;
};
ScalaAsse scalaAutomatica(double minimo, double massimo, int tacche = 5);

/// The tick values of a scale, from its minimum to its maximum (a value within a billionth of a
/// step from 0 is 0).
std::vector<double> taccheAsse(const ScalaAsse& scala);

} // namespace render
