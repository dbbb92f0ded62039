#pragma once

#include "core/io/colonnecorvina.h"
#include "core/io/costruttoretraiettorie.h"
#include "core/io/lettorerighe.h"
#include "core/io/sorgentecorvina.h"
#include "core/support/feedback.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace core::detail {

/// One data line converted, before it joins the table.
struct RigaLetta {
    Veicolo v;
    std::string chiave;
};

/// The detail cells of a converted line, kept only when the table stores the details.
struct DettagliLetti {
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
    ~CaricatoreCorvina();
    CaricatoreCorvina(const CaricatoreCorvina&) = delete;
    CaricatoreCorvina& operator=(const CaricatoreCorvina&) = delete;

    /// Reads the header and the time step and positions the reader on the first data line.
    /// With `tempi`, first lays out the instants of the whole file from the times alone, filling
    /// `tempi` with the time of the first entry of each instant; false when that pass meets a
    /// line it cannot place (the full read then reports it as usual).
    bool inizia(std::vector<double>* tempi = nullptr);
    /// From now on the lines are read and converted ahead on a thread of their own, a few
    /// batches in front of `avanza`, which then only adds them to the table: a streamed read
    /// overlaps the analysis of the instants already read. Call after `inizia`; the reading
    /// then reports no progress (the analysis does). The table, and what `avanza` throws, are
    /// the same.
    void leggiInAnticipo();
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
    void leggiRiga(std::string_view riga, long numero, RigaLetta& out, DettagliLetti* dettagli) const;
    void aggiungi(const RigaLetta& r, const DettagliLetti* dettagli);
    bool disponi(double t0, std::vector<double>& tempi);
    /// Where the second half of a large file's data lines begins (a line start, bytes from the
    /// start of the file), for a first pass shared by two threads; -1 to read it in one.
    std::int64_t divisione(std::int64_t partenza) const;

    /// A line read ahead: its conversion, or what stopped it, and where it lies in the file.
    struct LineaPronta {
        RigaLetta letta;
        std::exception_ptr errore;
        long numero = 0;
        std::int64_t inizio = 0;
    };
    /// A batch of lines read ahead, converted on several threads; the lines then join the
    /// table one by one, in order, exactly as if each were read when its turn came. A fault
    /// (of the reading or of a line) waits at its place until its turn.
    struct Lotto {
        std::vector<LineaPronta> linee; ///< [0, conta) are this batch's
        std::vector<DettagliLetti> dettagli;
        std::size_t conta = 0;
        std::string testo;                ///< the lines' text, one after the other
        std::vector<std::size_t> fine;    ///< where each line's text ends in it
        std::exception_ptr erroreLettura; ///< what stopped the reading after the last line
        bool fineLettura = false;         ///< the file has no line after the last one
    };
    /// Reads the next lines into `l` and converts them.
    void riempiLotto(Lotto& l);
    /// Moves on to the next batch (read now, or waited for from the reading thread); false when
    /// the file has no line left. Throws what stopped the reading after the batch just added.
    bool prossimoLotto();
    /// The reading thread: fills batches in file order until the file ends, the reading fails
    /// or the loader is dropped.
    void leggiAvanti();

    Dataset& dataset_;
    const NumberFormat& f_;
    std::istream& in_;
    const std::string& origine_;
    Feedback& feedback_;
    const FileCaricato* file_;
    Intestazione h_;
    bool conservaDettagli_ = true; ///< the table stores the details (no source to read them from)

    std::optional<LettoreRighe> lettore_;
    std::optional<CostruttoreTraiettorie> costruttore_;
    std::unique_ptr<Lotto> corrente_; // the batch being added, from line `prossima_` on
    std::size_t prossima_ = 0;
    double dt_ = 0.0;
    std::int64_t totale_ = 0;
    std::uint64_t base_ = 0;
    long colonnaIstante_ = 0;
    bool finito_ = false;

    // Reading ahead (`leggiInAnticipo`): the thread fills free batches and queues them.
    std::thread lettura_;
    std::mutex mutex_;
    std::condition_variable segnale_;
    std::deque<std::unique_ptr<Lotto>> pronti_;  // filled, in file order
    std::vector<std::unique_ptr<Lotto>> liberi_; // added, to be filled again
    std::size_t lotti_ = 0;                      // batches made so far
    bool smetti_ = false;                        // the loader is going: the thread stops
    bool anticipo_ = false;
};

} // namespace core::detail
