#pragma once

#include <QImage>
#include <QSizeF>

#include <vector>

namespace render {

/// The frequency pyramid: a white picture of `dimensione` pixels (each side rounded to the
/// nearest integer, halves to even) holding the triangle of `core::bandePiramide`, one band per
/// class from the base up, with the class percentages `percentuali`, filled at opacity 0.8 in
/// green, olive, yellow-green, yellow, orange, then grey, the last class always red. No outlines,
/// no texts. A null picture when either side is below one pixel.
QImage immaginePiramide(QSizeF dimensione, const std::vector<double>& percentuali);

} // namespace render
