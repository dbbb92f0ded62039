#pragma once

#include "core/text/xmlreader.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core::detail {

/// `testo` as a finite number written the simulator's way (decimal point, optional sign and
/// exponent, nothing around it); false when it is not one.
bool numeroSumo(std::string_view testo, double& valore);

/// The number of attribute `nome` of element `elemento` being read by `xml`. Throws core::Error
/// at the element when its text is not a number.
double attributoNumerico(const XmlReader& xml, const char* testo, std::string_view nome,
                         std::string_view elemento);

/// The points of a shape attribute ("x,y x,y ..." or with a third coordinate, which is left out),
/// in metres of the simulator's frame. Throws core::Error at the element for a point that is not
/// two or three numbers.
std::vector<std::pair<double, double>> formaSumo(const XmlReader& xml, std::string_view testo,
                                                 std::string_view elemento);

} // namespace core::detail
