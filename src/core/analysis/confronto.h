#pragma once

#include "core/analysis/differenzearee.h"
#include "core/analysis/risultatidataset.h"
#include "core/analysis/statistiche.h"
#include "core/model/dataset.h"
#include "core/model/impostazioni.h"
#include "core/model/ostacolo.h"
#include "core/model/parametri.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace core {

/// One design alternative: a name and a folder whose trajectory files are its replications
/// (simulation runs of the same design with other random seeds), with the settings and the
/// network it is analysed with.
struct Alternativa {
    std::string nome;
    std::filesystem::path cartella;
    std::filesystem::path rete; ///< the network's obstacle file (.ost); empty: no network
    Impostazioni impostazioni;  ///< the settings as typed; the options are the comparison's own
};

/// How a comparison reads and analyses the alternatives.
struct OpzioniConfronto {
    /// The format of every trajectory file; none: each folder's files say it.
    std::optional<FormatoTraiettorie> formato;
    Motore motore = Motore::Veloce;
    /// Converts the setting texts; the trajectory loaders set its decimal separator to ','.
    NumberFormat numeri;
    /// Entries per slice when each replication is read while it is analysed (see
    /// `OspiteEsecuzione::vociPerFetta`); 0 loads each whole. The results are the same.
    std::size_t vociPerFetta = 0;
    /// Wall time (s) of a stage of the analyses ("load", "analysis"), when given.
    std::function<void(const char* fase, double secondi)> fase;
};

/// The alternatives checked before any analysis: every folder's replications (sorted by name)
/// and the one format of them all.
struct ReplicheAlternative {
    std::vector<std::vector<std::filesystem::path>> file; ///< per alternative
    FormatoTraiettorie formato = FormatoTraiettorie::Corvina;
};

/// Checks the alternatives before any work and lists their files. Throws core::Error for fewer
/// than two alternatives, a name that is empty, repeated or unfit for a file name, a folder that
/// does not exist or holds no trajectory file, trajectory files of two formats (within a folder
/// or between alternatives, unless `opzioni.formato` chooses one), and settings that would make
/// the alternatives' figures incomparable (distraction time, minimum energy, angle or grid size
/// differing, or a text that is no number).
ReplicheAlternative controllaAlternative(const std::vector<Alternativa>& alternative,
                                         const OpzioniConfronto& opzioni);

/// An alternative after its analysis.
struct AlternativaAnalizzata {
    Alternativa alternativa;
    std::vector<RisultatoDataset> repliche;      ///< one per trajectory file, in file order
    SommaAree aree;                              ///< its replications' expected dead and injured per cell
    Rete rete;                                   ///< its network, for the maps
    double AreaLavoroX = 0.0, AreaLavoroY = 0.0; ///< largest working area of its replications, m
    double scala = 2.0;                          ///< its drawing scale, pixels per metre

    /// Vehicle-hours of all its replications.
    double oreVeicolo() const;
    /// The values of a figure over its replications, in order, leaving out those without one.
    std::vector<double> valori(const FiguraDataset& figura) const;
};

/// One figure of one alternative (b) against the first (a).
struct ConfrontoFigura {
    std::string figura;                    ///< the figure's name (a column of "datasets.csv")
    std::size_t alternativa = 1;           ///< index of b among the alternatives (from 1)
    Descrittive a, b;                      ///< mean, standard deviation and 95 % interval of each
    TestWelch welch;                       ///< difference b − a with its interval, Welch's t-test
    TestMannWhitney mannWhitney;           ///< Mann–Whitney U test
    EffettoHedges hedges;                  ///< Hedges' g
    double pWelchHolm = NonDefinito;       ///< more than two alternatives: Holm-corrected p
    double pMannWhitneyHolm = NonDefinito; ///< the same for the Mann–Whitney p
    AnovaWelch anova;                      ///< more than two alternatives: the figure's Welch ANOVA
    std::string nota;                      ///< why some values are missing ("n/a"), empty when none is
};

/// A comparison: the alternatives analysed and, figure by figure, each against the first.
struct EsitoConfronto {
    std::vector<AlternativaAnalizzata> alternative;
    FormatoTraiettorie formato = FormatoTraiettorie::Corvina;
    std::vector<ConfrontoFigura> confronti; ///< figure order of `FigureDataset`, then alternative order
    bool interrotto = false;                ///< stopped by the user: nothing compared
};

/// The level below which a p-value marks a significant difference.
inline constexpr double LivelloSignificativita = 0.05;
/// The p-values that decide significance: Holm-corrected with more than two alternatives, the
/// tests' own otherwise.
double pWelchDecisivo(const ConfrontoFigura& c);
double pMannWhitneyDecisivo(const ConfrontoFigura& c);

/// The statistics of every figure for alternatives already analysed (see `EsitoConfronto`):
/// descriptive statistics, tests and effect size per figure and alternative against the first;
/// with more than two alternatives also Holm's correction of each test over the alternatives and
/// Welch's ANOVA. An alternative with fewer than two replications (with a value) gets its means
/// and "n/a" for the rest, with the reason in `nota`.
std::vector<ConfrontoFigura> confrontaFigure(const std::vector<AlternativaAnalizzata>& alternative);

/// The comparison of design alternatives: checks them (`controllaAlternative`), analyses every
/// replication of each on its own (as "Multiple dataset analysis" does with "Analyze datasets
/// individually", with "Analyze dangerous areas", writing no file), gathers the figures of each
/// replication and the area grids, then compares the figures (`confrontaFigure`). Progress goes
/// to `feedback` over all replications; a stop ends the comparison at the next replication with
/// `interrotto` set and nothing compared. Throws core::Error as the checks, the network loader and
/// the dataset runs do.
EsitoConfronto EseguiConfronto(const std::vector<Alternativa>& alternative, const OpzioniConfronto& opzioni,
                               Feedback& feedback);

/// Every replication's figures, alternative by alternative: the rows of "datasets.csv".
std::vector<RisultatoDataset> righeDataset(const EsitoConfronto& esito);

} // namespace core
