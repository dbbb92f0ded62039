#pragma once

#include "core/io/costruttoretraiettorie.h"
#include "core/model/dataset.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"
#include "core/text/xmlreader.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core::detail {

/// What a first pass over a floating-car-data file finds: the layout of its instants, the
/// extent of its vehicles and the types it names that are not known. The pass checks every
/// element, so that a file that passes it can be built without a fault.
struct RicognizioneFcd {
    double dt = 0.0; ///< time step, s: the second timestep's time minus the first's
    double t0 = 0.0; ///< first timestep's time, s
    /// Per instant, the time of its first entry (a placeholder's dt x index for an empty one).
    std::vector<double> tempi;
    /// Extent of the vehicles' footprints in the simulator's frame (m, Y up); min > max when
    /// the file has no vehicle.
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    /// Type ids the vehicles name that neither the type files nor the simulator's defaults
    /// know, in order of first appearance.
    std::vector<std::string> tipiIgnoti;
};

/// The frame a file takes from its own vehicles: the smallest footprint X and the largest Y
/// (the top of the map) brought 10 m inside.
CorniceSumo corniceDaEstensione(double minX, double maxY);

/// The frame of a file laid out by `r`: `opzioni.cornice`, else the network's, else the file's own.
CorniceSumo corniceFcd(const Dataset& dataset, const OpzioniCaricamento& opzioni, const RicognizioneFcd& r);

/// Names, in one warning through `feedback`, the unknown types of `r` not named before for this
/// dataset's scenario.
void segnalaTipiIgnoti(Dataset& dataset, const std::string& origine, const RicognizioneFcd& r,
                       Feedback& feedback);

/// Reads a floating-car-data file (`<fcd-export><timestep time><vehicle id x y angle speed
/// type/>...`) in two passes: `ricognizione` over the whole file, then the table, built through
/// a `CostruttoreTraiettorie` a block at a time (`avanza`) or to the end (`finisci`).
///
/// The simulator's conventions: x, y are the centre of the front bumper, metres, Y up; angle is
/// the heading in degrees clockwise from north; speed is m/s. In the drawing frame (Y down) the
/// heading becomes angle - 90 (0 along +X), the speed km/h, and the footprint is built back from
/// the front along the heading, corner [0] at the rear on the right-hand side.
class LettoreFcd {
public:
    /// Checks the whole file and lays out its instants. `feedback` gets the progress. Throws
    /// core::Error naming the file, line and column of the first fault.
    static RicognizioneFcd ricognizione(const std::filesystem::path& percorso, const ScenarioSumo& scenario,
                                        Feedback& feedback);

    /// Prepares the table of `dataset` (emptied) in frame `cornice` for the file laid out by
    /// `r`; the instants found must be those of `r`.
    LettoreFcd(const std::filesystem::path& percorso, Dataset& dataset, const NumberFormat& formato,
               const RicognizioneFcd& r, CorniceSumo cornice, Feedback& feedback);
    ~LettoreFcd();

    /// Reads on until instants 0..k are complete in the table (the next one has begun) or the
    /// file ends.
    void avanza(std::size_t k);
    /// Reads the rest of the file and completes the table.
    EsitoCaricamento finisci();

private:
    class Gestore;
    std::unique_ptr<XmlReader> xml_;
    std::unique_ptr<Gestore> gestore_;
    std::optional<CostruttoreTraiettorie> costruttore_;
    Dataset& dataset_;
    Feedback& feedback_;
    bool finito_ = false;
};

} // namespace core::detail
