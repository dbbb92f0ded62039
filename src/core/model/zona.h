#pragma once

#include <string>
#include <vector>

namespace core {

/// One zone of the detail window: its name (not necessarily unique) and its rectangle in
/// pixels of the grid picture it was drawn on (X right, Y down, one picture pixel per unit),
/// single precision as the window holds it. Metres are pixels divided by the drawing scale.
struct Zona {
    std::string nome;
    float X = 0.0f;
    float Y = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
    friend bool operator==(const Zona&, const Zona&) = default;
};

/// The three texts of the zone window that travel with the zones in their file, as typed.
struct TestiZone {
    std::string LatoArea = "5";   ///< "Grid size" [m]
    std::string scala = "2";      ///< "Graphic drawing scale", pixels per metre
    std::string deltaTempo = "1"; ///< "dT" [s], the time step of the flow count
    friend bool operator==(const TestiZone&, const TestiZone&) = default;
};

} // namespace core
