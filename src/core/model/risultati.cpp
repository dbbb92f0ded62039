/*
 * Grows the per-collision lists ahead of need from a forecast of their length, then prepares the
 * spare room about to be written.
 */
#include "core/model/risultati.h"

#include "core/support/hugepages.h"

#include <algorithm>

namespace core {

void Accumulatori::prevedi(double fattore, double prossimi)
{
    // Written negated so that a NaN factor also returns here.
    if (!(fattore > 1.0))
        return;
    for (std::vector<float>* v : liste()) {
        const double voluto = static_cast<double>(v->size()) * fattore;
        // Size 900, capacity 1000, factor 1.5: 1350 is wanted, 2000 reserved.
        if (voluto > static_cast<double>(v->capacity()) && voluto <= static_cast<double>(v->max_size()))
            v->reserve(std::max(static_cast<std::size_t>(voluto), 2 * v->capacity()));
        const double altri = std::min(static_cast<double>(v->size()) * prossimi,
                                      static_cast<double>(v->capacity() - v->size()));
        if (altri >= 1.0)
            prepareForWriting(v->data() + v->size(), static_cast<std::size_t>(altri) * sizeof(float));
    }
}

} // namespace core
