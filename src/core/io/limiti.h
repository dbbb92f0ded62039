#pragma once

namespace core {

/// What a number read from a trajectory or network file stands for. Each kind has the range
/// that a road vehicle or a network can have: outside it the value cannot be physical, and the
/// quantities computed from it (energies, pictures, single-precision corners) would overflow.
/// Every loader refuses such a value with the file, line and column of its cell.
enum class Grandezza {
    Posizione,  ///< a coordinate, m: fits single precision with room to move the frame
    Dimensione, ///< a vehicle's length or width, m
    Velocita,   ///< a speed, km/h (negative: reversing)
    Peso        ///< a vehicle's mass, kg (0: filled in from the footprint)
};

inline constexpr double kMassimaPosizione = 1e37;    ///< m, either way
inline constexpr double kMassimaDimensione = 1000.0; ///< m
inline constexpr double kMassimaVelocita = 1000.0;   ///< km/h, either way
inline constexpr double kMassimoPeso = 1e7;          ///< kg

/// True when `x` lies in the range of `g` (never for NaN). Inline: it runs for several cells of
/// every line of a file.
inline bool entroLimiti(Grandezza g, double x)
{
    switch (g) {
    case Grandezza::Posizione:
        return x >= -kMassimaPosizione && x <= kMassimaPosizione;
    case Grandezza::Dimensione:
        return x >= 0.0 && x <= kMassimaDimensione;
    case Grandezza::Velocita:
        return x >= -kMassimaVelocita && x <= kMassimaVelocita;
    case Grandezza::Peso:
        return x >= 0.0 && x <= kMassimoPeso;
    }
    return false;
}

/// The range of `g` for a message: "a position between -1E37 and 1E37 m"...
const char* limiteDi(Grandezza g);

} // namespace core
