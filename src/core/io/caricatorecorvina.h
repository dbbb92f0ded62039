#pragma once

#include "core/io/colonnecorvina.h"
#include "core/io/costruttoretraiettorie.h"
#include "core/io/lettorerighe.h"
#include "core/io/sorgentecorvina.h"
#include "core/support/feedback.h"

#include <array>
#include <cstdint>
#include <exception>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace core::detail {

/// One data line converted, before it joins the table.
struct RigaLetta {
    Veicolo v;
    std::string chiave;
    std::array<double, kNumDettagliNumerici> numeri{};
    std::array<std::string, kNumDettagliTesto> testi;
};

/// Reads a trajectory text file into a dataset's table in stages: `inizia` (header, time step),
/// `avanza` (lines up to a given instant), `finisci` (the rest, working area, interval check).
/// A whole load runs the three in a row; a streamed read interleaves `avanza` with the analysis.
/// The lines' observations go through a `CostruttoreTraiettorie`.
class CaricatoreCorvina {
public:
    /// `file`: the file behind `in`, when its lines can be read again for the details.
    CaricatoreCorvina(Dataset& dataset, const NumberFormat& formato, std::istream& in,
                      const std::string& origine, Feedback& feedback, const FileCaricato* file)
        : dataset_(dataset), f_(formato), in_(in), origine_(origine), feedback_(feedback), file_(file)
    {
    }

    /// Reads the header and the time step and positions the reader on the first data line.
    /// With `tempi`, first lays out the instants of the whole file from the times alone, filling
    /// `tempi` with the time of the first entry of each instant; false when that pass meets a
    /// line it cannot place (the full read then reports it as usual).
    bool inizia(std::vector<double>* tempi = nullptr);
    /// Reads lines until instants 0..k are complete (the next one has begun) or the file ends.
    void avanza(std::size_t k);
    /// Reads the rest of the file and completes the table.
    EsitoCaricamento finisci();

    EsitoCaricamento carica()
    {
        inizia();
        return finisci();
    }

private:
    [[noreturn]] void errore(long riga, long colonna, const std::string& testo) const;
    void leggiRiga(std::string_view riga, long numero, RigaLetta& out);
    void aggiungi(const RigaLetta& r);
    bool disponi(double t0, std::vector<double>& tempi);
    /// Reads the next lines ahead and converts them on several threads into `pronte_`; false
    /// when the file has no line left.
    bool preparaLinee();

    /// A line read ahead: its conversion, or what stopped it, and where it lies in the file.
    struct LineaPronta {
        RigaLetta letta;
        std::exception_ptr errore;
        long numero = 0;
        std::int64_t inizio = 0;
    };

    Dataset& dataset_;
    const NumberFormat& f_;
    std::istream& in_;
    const std::string& origine_;
    Feedback& feedback_;
    const FileCaricato* file_;
    Intestazione h_;

    std::optional<LettoreRighe> lettore_;
    std::optional<CostruttoreTraiettorie> costruttore_;
    std::vector<LineaPronta> pronte_; // lines read ahead, [prossima_, contaPronte_) still to add
    std::size_t prossima_ = 0;
    std::size_t contaPronte_ = 0;
    std::string testoPronte_;             // their text, one after the other
    std::vector<std::size_t> finePronte_; // where each line's text ends in it
    std::exception_ptr erroreLettura_;    // what stopped the reading after the last line read ahead
    bool fineLettura_ = false;            // the file has no line after the last one read ahead
    double dt_ = 0.0;
    std::int64_t totale_ = 0;
    std::uint64_t base_ = 0;
    long colonnaIstante_ = 0;
    bool finito_ = false;
};

} // namespace core::detail
