#pragma once

#include "core/model/scalalegenda.h"
#include "core/text/numberformat.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

/// The energy scale of the collision map: nine thresholds (J) split the energies into ten
/// bands, band i drawn in colour i. Lower bounds are inclusive, upper bounds exclusive.
inline constexpr std::array<double, 9> ScalaEnergieStandard{2100.0,  4000.0,   10000.0,  20000.0, 40000.0,
                                                            70000.0, 100000.0, 250000.0, 500000.0};
/// Colours of the ten bands (ARGB): dark green, green, light green, yellow-green, yellow, gold,
/// orange, dark orange, red, dark red.
inline constexpr std::array<std::uint32_t, 10> ScalaColoriStandard{
    0xFF006400u, 0xFF008000u, 0xFF90EE90u, 0xFF9ACD32u, 0xFFFFFF00u,
    0xFFFFD700u, 0xFFFFA500u, 0xFFFF8C00u, 0xFFFF0000u, 0xFF8B0000u};

/// The neutral colour a dot keeps when its energy lies in no band of the scale (ARGB grey).
inline constexpr std::uint32_t ColoreNeutroScala = 0xFF808080u;

/// The message of "Uniform thresholds" before any analysis has found a collision.
inline constexpr const char* MessaggioNessunaAnalisi =
    "Devi completare almeno una analisi\r\nYou must complete at least one analysis";

/// The standard thresholds and colours (the scale in force when the program starts).
ScalaLegenda scalaPredefinita();

/// Colour (ARGB) of a collision of energy `energia` (J). Tested in order: below the first
/// threshold gives the first colour; at or above the last threshold the last colour; otherwise
/// the lowest band whose range holds the energy (thresholds stored out of order are used as they
/// are). When no band holds it (a NaN energy or threshold), or when the two lists do not match
/// in length, the result is `ColoreNeutroScala`.
std::uint32_t ColoreDaScala(double energia, const std::vector<double>& ScalaEnergie,
                            const std::vector<std::uint32_t>& ScalaColori);

/// The texts of the thresholds dialog's grid for the scale in force: the shortest decimal text
/// of every threshold in the number format in force, no digit grouping (2100 gives "2100").
std::vector<std::string> CaricaValoriAttuali(const std::vector<double>& ScalaEnergie,
                                             const NumberFormat& formato);

/// "Standard values": the grid texts of the standard thresholds ("2100" ... "500000").
std::vector<std::string> SoglieStandard();

/// Outcome of "Uniform thresholds": either nine grid texts, or a message and no change.
struct EsitoSoglieUniformi {
    std::vector<std::string> celle; ///< nine texts; empty when the command is refused
    std::string messaggio;          ///< the message to show; empty when `celle` holds the result
};

/// Step of the evenly spaced thresholds for the largest collision energy `M` (J): the truncated
/// (M - 500) / 9, falling back to (M - 100) / 9, (M - 50) / 9 and (M - 10) / 9 while it stays
/// negative; the last one stands whatever its sign. Values beyond the 32-bit range saturate.
std::int32_t PassoSoglieUniformi(double M);

/// "Uniform thresholds" for the largest collision energy of the last analysis `M` (J): the
/// texts of step × 1 ... step × 9; with M not greater than 0, `MessaggioNessunaAnalisi`.
EsitoSoglieUniformi SoglieUniformi(double M);

/// Outcome of "Set thresholds".
struct EsitoImpostaSoglie {
    std::vector<double> ScalaEnergie; ///< the scale after the command
    bool completo = true;             ///< every row stored: the dialog closes
    int rigaErrata = -1;              ///< 0-based row that did not convert, -1 when none
    std::string errore;               ///< the conversion error to show, empty when none
};

/// "Set thresholds": reads the grid rows in order into `attuale`. At the first row that is not
/// a number the command stops with that row's conversion error; the rows above keep their new
/// values, that row and the rows below their previous ones.
EsitoImpostaSoglie ImpostaSoglie(const std::vector<double>& attuale, const std::vector<std::string>& celle,
                                 const NumberFormat& formato);

} // namespace core
