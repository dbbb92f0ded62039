/*
 * Measures what each dataset adds to accumulators that keep growing over a run, together with the
 * exposure it stands for, and turns the outcome into named figures and CSV lines.
 * marcaAccumulatori notes the state before a dataset and misuraDataset takes the difference
 * afterwards. Meanwhile ContaEsposizione counts vehicles per instant, either directly on a table
 * or through FlussoEsposizione while the table is read and released in slices. FigureDataset is
 * the shared list of figures from which the CSV takes both its headings and its cells.
 */
#include "core/analysis/risultatidataset.h"

#include "core/text/csv.h"

#include <algorithm>
#include <limits>

namespace core {

namespace {

// Marks a figure that cannot be computed, such as a mean over nothing, and keeps it apart from a
// true zero.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

/// An instant that holds only the "-1" placeholder of an empty instant.
bool soloSegnaposto(const Traiettorie& t, std::size_t k)
{
    if (t.conta(k) != 1)
        return false;
    const Veicolo& v = t[k][0];
    // Both the number and the key must match: a lone vehicle with identifier -1 but another key
    // counts as present.
    return v.identificativo == -1 && t.chiave(v) == "-1";
}

/// Sum in double precision of the elements of `valori` from `da` on.
double somma(const std::vector<float>& valori, std::size_t da)
{
    double s = 0.0;
    for (std::size_t i = da; i < valori.size(); ++i)
        s += static_cast<double>(valori[i]);
    return s;
}

// The three directions only; collisions with obstacles have figures of their own and are not part
// of this sum.
std::int64_t collisioni(const RisultatoDataset& r)
{
    return r.CollFr + r.CollSX + r.CollDX;
}

double perOra(double valore, const RisultatoDataset& r)
{
    // Without exposure a rate has no meaning, so the result is NaN, even when the value itself is
    // 0.
    return r.oreVeicolo > 0.0 ? valore / r.oreVeicolo : NaN;
}

} // namespace

void ContaEsposizione::conta(const Traiettorie& t, std::size_t fino)
{
    // Counting resumes at istanti_, so each instant is counted once however often this is called,
    // and a smaller bound does nothing. Instants holding 2 vehicles, the placeholder and 5
    // vehicles give 7 presences over 3 instants: the empty one adds no vehicle but still counts as
    // time.
    fino = std::min(fino, t.size());
    for (; istanti_ < fino; ++istanti_)
        if (!soloSegnaposto(t, istanti_))
            presenze_ += static_cast<std::int64_t>(t.conta(istanti_));
}

void FlussoEsposizione::rilascia(std::size_t k)
{
    // Counting comes first, because instants given up by the flow can no longer be relied on in
    // the table.
    conta_.conta(tabella_, k);
    flusso_.rilascia(k);
}

void FlussoEsposizione::completa()
{
    const std::size_t L = flusso_.istanti();
    const std::size_t vociPerFetta = std::max<std::size_t>(flusso_.vociPerFetta(), 1);
    // Works through the instants that nobody has released yet, so that the exposure covers the
    // whole flow even if the analysis stopped early. Each round must move the count forward, which
    // requires leggiFino to have put the instants into the table.
    while (conta_.istanti() < L) {
        const std::size_t da = conta_.istanti();
        flusso_.leggiFino(da);
        // The size of the first instant serves as an estimate for the slice: with 1000 entries per
        // slice and 30 vehicles in instant 100, the slice takes 33 instants and ends before 133.
        // The lower limits of 1 avoid a division by zero and a slice that would not advance.
        const std::size_t perIstante = std::max<std::size_t>(tabella_.conta(da), 1);
        const std::size_t fino = std::min(L, da + std::max<std::size_t>(vociPerFetta / perIstante, 1));
        // leggiFino takes the last index wanted, whereas conta and rilascia take the index after
        // it.
        flusso_.leggiFino(fino - 1);
        conta_.conta(tabella_, fino);
        flusso_.rilascia(fino);
    }
}

// Keeps counters and list lengths rather than copies of the lists. To be taken before the dataset
// is analysed; it stays valid as long as the lists only grow at their end.
MarcaAccumulatori marcaAccumulatori(const Accumulatori& a)
{
    MarcaAccumulatori m;
    m.CollFr = a.CollFr;
    m.CollSX = a.CollSX;
    m.CollDX = a.CollDX;
    m.CollElastici = a.CollElastici;
    m.CollRigidi = a.CollRigidi;
    m.Coppie = a.Coppie;
    m.EnergFR = a.EnergFR.size();
    m.EnergSX = a.EnergSX.size();
    m.EnergDX = a.EnergDX.size();
    m.DiffVettVelocTot = a.DiffVettVelocTot.size();
    return m;
}

// Every figure is the present state less the mark. If a list held 40 elements at the mark and
// holds 55 now, the last 15 belong to this dataset. Has to run before AnalizzaOccorrenze, which
// rounds DiffVettVelocTot in place.
RisultatoDataset misuraDataset(const Accumulatori& a, const MarcaAccumulatori& prima,
                               const ContaEsposizione& esposizione, double dt, std::string dataset)
{
    RisultatoDataset r;
    r.dataset = std::move(dataset);
    r.CollFr = a.CollFr - prima.CollFr;
    r.CollSX = a.CollSX - prima.CollSX;
    r.CollDX = a.CollDX - prima.CollDX;
    r.CollElastici = a.CollElastici - prima.CollElastici;
    r.CollRigidi = a.CollRigidi - prima.CollRigidi;
    r.Coppie = a.Coppie - prima.Coppie;
    // In the order of the report's total: FR, then SX, then DX.
    r.energia = somma(a.EnergFR, prima.EnergFR);
    r.energia += somma(a.EnergSX, prima.EnergSX);
    r.energia += somma(a.EnergDX, prima.EnergDX);
    // One mark serves five lists: the four probability lists have to grow in step with
    // DiffVettVelocTot, one element each at a time, or the sums would begin at the wrong place.
    const std::size_t p = prima.DiffVettVelocTot;
    r.MortiSenzaCinture = somma(a.ProbabilitaMorti_SenzaCinture, p);
    r.MortiConCinture = somma(a.ProbabilitaMorti_ConCinture, p);
    r.FeritiSenzaCinture = somma(a.ProbabilitaFeriti_SenzaCinture, p);
    r.FeritiConCinture = somma(a.ProbabilitaFeriti_ConCinture, p);
    r.sommaDiffVettVelocita = somma(a.DiffVettVelocTot, p);
    r.numeroDiffVettVelocita = static_cast<std::int64_t>(a.DiffVettVelocTot.size() - p);
    r.tempoSimulato = static_cast<double>(esposizione.istanti()) * dt;
    // Every observation stands for one time step of its vehicle on the network.
    r.oreVeicolo = static_cast<double>(esposizione.presenze()) * dt / 3600.0;
    return r;
}

// One line per figure reads best here.
// clang-format off
const std::vector<FiguraDataset>& FigureDataset()
{
    using R = const RisultatoDataset&;
    // Built once, at the first call, and then shared by reference. The order here is the column
    // order of the dataset CSV and the order of the figures in the comparison report, so moving an
    // entry changes both.
    static const std::vector<FiguraDataset> figure = {
        {"collisions", [](R r) { return static_cast<double>(collisioni(r)); }, true},
        {"collisions_straight", [](R r) { return static_cast<double>(r.CollFr); }, false},
        {"collisions_left", [](R r) { return static_cast<double>(r.CollSX); }, false},
        {"collisions_right", [](R r) { return static_cast<double>(r.CollDX); }, false},
        {"obstacle_elastic", [](R r) { return static_cast<double>(r.CollElastici); }, false},
        {"obstacle_rigid", [](R r) { return static_cast<double>(r.CollRigidi); }, false},
        {"energy_total", [](R r) { return r.energia; }, true},
        {"energy_mean", [](R r) { return collisioni(r) > 0 ? r.energia / static_cast<double>(collisioni(r)) : NaN; }, false},
        {"dead_nobelt", [](R r) { return r.MortiSenzaCinture; }, false},
        {"dead_belt", [](R r) { return r.MortiConCinture; }, true},
        {"injured_nobelt", [](R r) { return r.FeritiSenzaCinture; }, false},
        {"injured_belt", [](R r) { return r.FeritiConCinture; }, true},
        {"delta_v_mean", [](R r) { return r.numeroDiffVettVelocita > 0 ? r.sommaDiffVettVelocita / static_cast<double>(r.numeroDiffVettVelocita) : NaN; }, false},
        {"pairs", [](R r) { return static_cast<double>(r.Coppie); }, false},
        {"simulated_time", [](R r) { return r.tempoSimulato; }, false},
        {"vehicle_hours", [](R r) { return r.oreVeicolo; }, true},
        {"collisions_per_vh", [](R r) { return perOra(static_cast<double>(collisioni(r)), r); }, true},
        {"collisions_straight_per_vh", [](R r) { return perOra(static_cast<double>(r.CollFr), r); }, false},
        {"collisions_left_per_vh", [](R r) { return perOra(static_cast<double>(r.CollSX), r); }, false},
        {"collisions_right_per_vh", [](R r) { return perOra(static_cast<double>(r.CollDX), r); }, false},
        {"obstacle_elastic_per_vh", [](R r) { return perOra(static_cast<double>(r.CollElastici), r); }, false},
        {"obstacle_rigid_per_vh", [](R r) { return perOra(static_cast<double>(r.CollRigidi), r); }, false},
        {"energy_total_per_vh", [](R r) { return perOra(r.energia, r); }, false},
        {"dead_nobelt_per_vh", [](R r) { return perOra(r.MortiSenzaCinture, r); }, false},
        {"dead_belt_per_vh", [](R r) { return perOra(r.MortiConCinture, r); }, true},
        {"injured_nobelt_per_vh", [](R r) { return perOra(r.FeritiSenzaCinture, r); }, false},
        {"injured_belt_per_vh", [](R r) { return perOra(r.FeritiConCinture, r); }, true},
    };
    return figure;
}
// clang-format on

std::vector<std::string> righeDatasetCsv(const std::vector<RisultatoDataset>& righe)
{
    std::vector<std::string> out;
    std::vector<std::string> celle = {"alternative", "dataset"};
    // Headings and rows run over the same list, so a new figure gets its column and its values
    // without a change here.
    for (const FiguraDataset& f : FigureDataset())
        celle.emplace_back(f.nome);
    out.push_back(csvLine(celle));
    for (const RisultatoDataset& r : righe) {
        // The assignment drops the cells of the previous line, so each row starts again from its
        // two names.
        celle = {csvField(r.alternativa), csvField(r.dataset)};
        for (const FiguraDataset& f : FigureDataset())
            celle.push_back(csvNumber(f.valore(r)));
        out.push_back(csvLine(celle));
    }
    return out;
}

void scriviDatasetCsv(const std::filesystem::path& file, const std::vector<RisultatoDataset>& righe)
{
    writeCsvLines(file, righeDatasetCsv(righe));
}

} // namespace core
