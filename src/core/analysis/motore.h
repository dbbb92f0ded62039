#pragma once

#include "core/model/collisione.h"
#include "core/model/modello.h"
#include "core/model/ostacolo.h"
#include "core/model/traiettorie.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace core {

/// What the scan of an analysis run hands to the run, in the reference order: instants
/// ascending, entries in list order, the vehicle hits of an entry before its obstacle hits.
/// Every call but `ferma` and `preparaVeicoli` comes from the thread that called the scan.
class OspiteScansione {
public:
    virtual ~OspiteScansione() = default;
    /// Instant T is about to be scanned (the pairs it adds are counted here).
    virtual void inizioIstante(std::int64_t T) = 0;
    /// Work on a vehicle hit that does not depend on the order of the hits (its table row):
    /// the fast scan does it ahead, on a worker thread, and hands the row to
    /// `collisioniVeicoli`. False when there is nothing to prepare. Must only read.
    virtual bool preparaVeicoli(int T, const TCollisione& c, RigaTabella& riga) const
    {
        (void)T, (void)c, (void)riga;
        return false;
    }
    /// Entry V of instant T met vehicles; `c` holds the projection's record, `preparata` the
    /// row `preparaVeicoli` made (null when it made none); the callee may move from it.
    virtual void collisioniVeicoli(int T, const TCollisione& c, RigaTabella* preparata) = 0;
    /// Entry V of instant T met obstacles; `c` holds the obstacle projection's record.
    virtual void collisioniOstacoli(int T, const TCollisione& c) = 0;
    /// The entries of instant T are done (progress is reported here).
    virtual void fineIstante(std::int64_t T) = 0;
    /// True once the run must stop. May also be called from worker threads.
    virtual bool ferma() = 0;
};

/// The scan of one dataset: instants `primo` .. `ultimo` (inclusive; clamped to the table),
/// veer angle (degrees) and maximum distraction time (s).
struct ParametriScansione {
    std::int64_t primo = 2;
    std::int64_t ultimo = -1;
    double angolo = 15.0;
    double durata = 3.0;
};

/// The straightforward scan: for every instant and every entry seen two instants before, the
/// vehicle projection against every vehicle of each step and the obstacle projection against
/// every obstacle. Stops after the first entry (or instant) at which `ferma` holds.
void ScansioneRiferimento(const Traiettorie& traiettorie, const std::vector<Ostacolo>& ostacoli,
                          const ParametriScansione& parametri, OspiteScansione& ospite);

/// The same scan with grids of boxes and worker threads; the calls to `ospite` are the same,
/// in the same order, with the same records as far as the run reads them (flags, indices,
/// times, instants and points of the directions that hit, and the starting entry). A stop is
/// seen between instants of the workers and after each entry handed over.
void ScansioneVeloce(const Traiettorie& traiettorie, const std::vector<Ostacolo>& ostacoli,
                     const ParametriScansione& parametri, OspiteScansione& ospite);

/// The scan of the chosen engine.
void EseguiScansione(Motore motore, const Traiettorie& traiettorie, const std::vector<Ostacolo>& ostacoli,
                     const ParametriScansione& parametri, OspiteScansione& ospite);

/// The scan of a table read while it is scanned, a slice of instants at a time (each slice's
/// instants, and those its projections reach, read before it is scanned): the calls to the host
/// are those of one scan of the whole table. The fast engine is kept from one slice to the
/// next, with the grids of the instants that neighbouring slices share and its working memory.
class ScansioneAFette {
public:
    /// `istanti`: the instants the table will have once read to its end.
    ScansioneAFette(Motore motore, const Traiettorie& traiettorie, const std::vector<Ostacolo>& ostacoli,
                    std::size_t istanti, OspiteScansione& ospite);
    ~ScansioneAFette();
    ScansioneAFette(const ScansioneAFette&) = delete;
    ScansioneAFette& operator=(const ScansioneAFette&) = delete;

    /// Scans instants `parametri.primo` .. `parametri.ultimo` of the table as it is now.
    void scansiona(const ParametriScansione& parametri);

private:
    struct Stato;
    std::unique_ptr<Stato> stato_;
};

/// Runs `lavoro` with every scan it starts kept to the calling thread: for callers that already
/// give each core a dataset of its own, where scans that split their instants among all the
/// cores would only contend for them.
void SuUnSoloFilo(const std::function<void()>& lavoro);

} // namespace core
