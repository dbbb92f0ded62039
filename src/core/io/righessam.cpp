/*
 * Turns comma-separated vehicle lines into numbers, at load time and again on request.
 * `CelleSsam::leggi` tells a time line from a vehicle line by whether a second cell exists, then
 * converts just the cells its mask asks for. `SorgenteSsam` fetches one line again by its byte
 * position and converts the cells of the vehicle details, refusing the file when the line no
 * longer fits. Both rely on the order of `CellaSsam`, whose values serve as array index and mask
 * bit.
 */
#include "core/io/righessam.h"

#include "core/io/lettorerighe.h"
#include "core/io/limiti.h"
#include "core/support/error.h"
#include "core/text/quote.h"

#include <cmath>

namespace core::detail {

namespace {

// Indexed by `CellaSsam`, so the names must keep the order of the enum.
constexpr std::array<const char*, kCelleVeicolo> kNomiCelle = {"time",    "vehicle identifier",
                                                               "link",    "lane",
                                                               "front X", "front Y",
                                                               "rear X",  "rear Y",
                                                               "length",  "width",
                                                               "speed",   "acceleration"};

// An infinity or a NaN counts as a failed conversion.
bool reale(std::string_view testo, const NumberFormat& f, double& out)
{
    return leggiReale(testo, f, out) && std::isfinite(out);
}

/// The range of the cells that the analysis reads (see `Grandezza`).
bool grandezzaDi(CellaSsam c, Grandezza& g)
{
    switch (c) {
    case FronteX:
    case FronteY:
    case RetroX:
    case RetroY:
        g = Grandezza::Posizione;
        return true;
    case Lunghezza:
    case Larghezza:
        g = Grandezza::Dimensione;
        return true;
    case Velocita:
        g = Grandezza::Velocita;
        return true;
    // `g` stays unset here, so a caller must test the result before using it.
    default:
        return false;
    }
}

/// Reads the lane, acceleration, length and width of an observation again from its line.
class SorgenteSsam final : public SorgenteDettagli {
public:
    explicit SorgenteSsam(FileCaricato file) : file_(std::move(file)) { punto_.setDecimalSeparator('.'); }

    VeicoloDettagli leggi(std::uint64_t posizione, std::string_view chiave) const override
    {
        const std::string riga = rigaDelFile(file_, posizione);
        VeicoloDettagli out;
        CelleRiga celle(riga, ',');
        std::string_view testo;
        bool valida = true;
        // Cells are found by counting from the start of the line, so those without a case are
        // still walked over, unconverted.
        for (unsigned i = 0; i < kCelleVeicolo && valida; ++i) {
            valida = celle.prossima(testo);
            if (!valida)
                break;
            double x = 0.0;
            switch (i) {
            case Id:
                // Compared as text, not as a number: "007" does not match the key "7".
                valida = testo == chiave;
                break;
            case Corsia:
                valida = leggiIntero(testo, punto_, out.Corsia);
                break;
            case Lunghezza:
                valida = reale(testo, punto_, out.Lunghezza);
                break;
            case Larghezza:
                valida = reale(testo, punto_, out.Larghezza);
                break;
            case Accelerazione:
                valida = reale(testo, punto_, x);
                out.Accelerazione = x;
                break;
            default:
                break;
            }
        }
        // A missing cell, another identifier and a failed conversion all end here, before a
        // half-filled `out` can be returned.
        if (!valida)
            fileCambiato(file_);
        return out;
    }

private:
    FileCaricato file_;
    NumberFormat punto_;
};

} // namespace

// Keeps a reference to `origine`, not a copy, so that string must outlive this object.
CelleSsam::CelleSsam(const std::string& origine) : origine_(origine)
{
    punto_.setDecimalSeparator('.');
}

const char* CelleSsam::nome(CellaSsam c)
{
    return kNomiCelle[c];
}

void CelleSsam::errore(long numero, unsigned c, std::string_view testo, const char* atteso) const
{
    // Cells count from 0 but columns in messages from 1: `FronteX`, cell 4, is reported as column
    // 5.
    throw Error(origine_, numero, static_cast<long>(c) + 1,
                std::string("the ") + kNomiCelle[c] + " cell " + quotedForMessage(testo) + " is not " +
                    atteso);
}

void CelleSsam::leggi(std::string_view testo, long numero, unsigned maschera, RigaSsam& out) const
{
    CelleRiga celle(testo, ',');
    std::string_view primo;
    if (!celle.prossima(primo))
        throw Error(origine_, numero, 0, "empty line: a vehicle line needs 12 cells");
    // A quoted cell may live in the walker, which the next cell may overwrite.
    if (!primo.empty() && primo.front() == '"') {
        out.copia.assign(primo);
        primo = out.copia;
    }
    std::string_view cella;
    // Asking for a second cell settles the kind of line: "12.5" alone is a time line, "12.5,7" the
    // start of a vehicle line.
    out.tempo = !celle.prossima(cella);
    if (out.tempo) {
        if (!reale(primo, punto_, out.reali[Tempo]))
            throw Error(origine_, numero, 1,
                        "the time line's cell " + quotedForMessage(primo) + " is not a number");
        return;
    }
    if ((maschera & detail::cella(Tempo)) && !reale(primo, punto_, out.reali[Tempo]))
        errore(numero, Tempo, primo, "a number");
    // `cella` already holds cell 1, hence a loop that handles a cell before it fetches the next.
    unsigned i = 1;
    do {
        if (maschera & (1u << i)) {
            if (i == Id) {
                if (!leggiIntero(cella, punto_, out.identificativo))
                    errore(numero, i, cella, "an integer");
                out.chiave.assign(cella);
            } else if (i == Corsia) {
                if (!leggiIntero(cella, punto_, out.corsia))
                    errore(numero, i, cella, "an integer");
            } else if (!reale(cella, punto_, out.reali[i])) {
                // A number that converts must also lie within the limits of its quantity; a cell
                // without one, such as the acceleration, needs only to be finite.
                errore(numero, i, cella, "a number");
            } else if (Grandezza g;
                       grandezzaDi(static_cast<CellaSsam>(i), g) && !entroLimiti(g, out.reali[i])) {
                errore(numero, i, cella, limiteDi(g));
            }
        }
        ++i;
    } while (i < kCelleVeicolo && celle.prossima(cella));
    // `i` is now the number of cells found, cells past the twelfth being ignored. A line that ends
    // after `FronteY` leaves 6, so the error names column 7, "rear X".
    if (i < kCelleVeicolo)
        throw Error(origine_, numero, static_cast<long>(i) + 1,
                    "the vehicle line has " + std::to_string(i) + " cells, the " + kNomiCelle[i] +
                        " cell and those after it are missing (a vehicle line needs 12)");
}

std::shared_ptr<const SorgenteDettagli> sorgenteSsam(FileCaricato file)
{
    return std::make_shared<SorgenteSsam>(std::move(file));
}

} // namespace core::detail
