#pragma once

#include "core/io/sorgentecorvina.h"
#include "core/model/traiettorie.h"
#include "core/text/numberformat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace core::detail {

/// The cells of a vehicle line of a comma-separated trajectory file, by position.
enum CellaSsam : unsigned {
    Tempo,
    Id,
    Arco,
    Corsia,
    FronteX,
    FronteY,
    RetroX,
    RetroY,
    Lunghezza,
    Larghezza,
    Velocita,
    Accelerazione,
    kCelleVeicolo
};

constexpr unsigned cella(CellaSsam c)
{
    return 1u << c;
}
/// The cells each reading needs converted.
constexpr unsigned kCellePosizioni = cella(FronteX) | cella(FronteY) | cella(RetroX) | cella(RetroY);
constexpr unsigned kCelleSpigoli = kCellePosizioni | cella(Lunghezza) | cella(Larghezza);
constexpr unsigned kCelleTutte =
    kCelleSpigoli | cella(Tempo) | cella(Id) | cella(Corsia) | cella(Velocita) | cella(Accelerazione);

/// One data line: a time line (a single cell) or a vehicle line, with the cells asked for.
struct RigaSsam {
    bool tempo = false;
    std::array<double, kCelleVeicolo> reali{}; ///< by cell; [Tempo] is also a time line's time
    std::int32_t identificativo = 0;
    std::int32_t corsia = 0;
    std::string chiave;
    std::string copia; // the first cell, when the walk over the cells may overwrite it
};

/// Splits the lines of one file at commas (quoted cells allowed) and converts their cells, '.'
/// being the decimal separator. Errors name the file, the line and the cell.
class CelleSsam {
public:
    explicit CelleSsam(const std::string& origine);

    /// Reads line `numero`: its kind, the time of a time line and the cells of `maschera` of a
    /// vehicle line. Throws core::Error for an empty line, a vehicle line of fewer than 12 cells
    /// or a cell that does not convert (a number must be finite).
    void leggi(std::string_view testo, long numero, unsigned maschera, RigaSsam& out) const;

    /// What a cell holds, for messages: "front X"...
    static const char* nome(CellaSsam c);
    const NumberFormat& formato() const { return punto_; }

private:
    [[noreturn]] void errore(long numero, unsigned c, std::string_view testo, const char* atteso) const;

    const std::string& origine_;
    NumberFormat punto_;
};

/// The details of the observations of a comma-separated trajectory file (lane, acceleration,
/// length, width), read again from their lines of `file`.
std::shared_ptr<const SorgenteDettagli> sorgenteSsam(FileCaricato file);

} // namespace core::detail
