#pragma once

#include <QColor>

#include <cstdint>

namespace render {

/// An ARGB value (AARRGGBB) as a QColor, with an extra opacity factor 0..1.
inline QColor argb(std::uint32_t value, double opacity = 1.0)
{
    QColor c = QColor::fromRgba(value);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

} // namespace render
