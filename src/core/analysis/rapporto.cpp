/*
 * Turns the accumulators of a run into the tab-separated statistics report, appended line by line
 * to the results' console. scriviRapporto goes through the blocks in a fixed order: its lambdas
 * gather one or more lists as parts, calcolaStatistica reduces them in two passes and
 * rigaStatistica formats the outcome. A list without elements gives no line, though the heading of
 * its block still appears. The collision counts and their shares come from the integer counters,
 * not from the lists. The largest collision energy is the one figure that also goes back into the
 * results.
 */
#include "core/analysis/rapporto.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace core {

// Two passes, because the deviations need the finished mean. For 1, 2, 3, 6 with divisor 2 the sum
// is 12 and the mean 3; the squared deviations 4 + 1 + 0 + 9 give Var 14 / 3 = 4.667 and StDv
// 2.160, and Totale is 12 / 2 = 6. At least one element is required: with none the mean would be 0
// / 0.
Statistica calcolaStatistica(std::span<const std::span<const float>> parti, double divisore)
{
    // The parts are one list: the sums run over them in turn, as over their concatenation.
    Statistica s;
    std::size_t n = 0;
    double somma = 0.0;
    // Min and Max start from the first element found, not from 0, which would be wrong for lists
    // wholly above or below zero. A flag is used since the first parts may be empty.
    bool primo = true;
    for (const auto parte : parti) {
        for (float v : parte) {
            if (primo) {
                s.Min = v;
                s.Max = v;
                primo = false;
            }
            somma += v;
            s.Min = std::min(s.Min, v);
            s.Max = std::max(s.Max, v);
        }
        n += parte.size();
    }
    // The mean and the total both start from this rounded sum. Keeping the double sum for either
    // would change the last digits of the report.
    const float sommaF = static_cast<float>(somma);
    s.Media = static_cast<float>(static_cast<double>(sommaF) / static_cast<double>(n));
    // The variance divides by n - 1, so a single element has to skip this step and keeps the zeros
    // of the struct.
    if (n > 1) {
        double scarti = 0.0;
        for (const auto parte : parti)
            for (float v : parte) {
                const double d = static_cast<double>(s.Media) - static_cast<double>(v);
                scarti += d * d;
            }
        s.Var = static_cast<float>(scarti / static_cast<double>(n - 1));
        s.StDv = static_cast<float>(std::sqrt(static_cast<double>(s.Var)));
    }
    // The divisor touches the total alone; mean, extremes and variance describe the single
    // elements, however many datasets they come from.
    s.Totale = static_cast<double>(sommaF) / divisore;
    return s;
}

Statistica calcolaStatistica(std::span<const float> valori, double divisore)
{
    // One list is handled as a single part, so both overloads share the same arithmetic.
    const std::span<const float> parti[] = {valori};
    return calcolaStatistica(parti, divisore);
}

std::string rigaStatistica(const NumberFormat& formato, std::string_view etichetta, const Statistica& s,
                           const FormatoRiga& f)
{
    // The label brings its own closing tab, so none is added before the first column. A label
    // without it would run into the Min value.
    std::string riga(etichetta);
    riga += formato.pattern(s.Min, f.Min);
    riga += '\t';
    riga += formato.pattern(s.Media, f.Media);
    riga += '\t';
    riga += formato.pattern(s.Max, f.Max);
    riga += '\t';
    riga += formato.pattern(s.Var, f.Var);
    riga += '\t';
    riga += formato.pattern(s.StDv, f.StDv);
    riga += '\t';
    riga += formato.pattern(s.Totale, f.Totale);
    return riga;
}

namespace {

// The patterns follow the order Min, Media, Max, Var, StDv, Totale. This set serves the energy
// lines of the single directions; their total line uses kComune.
constexpr FormatoRiga kEnergiaDirezione{"0.0000", "0.00", "0.00", "0.000", "0.000", "0.000"};
constexpr FormatoRiga kComune{"0.0000", "0.000", "0.000", "0.000", "0.000", "0.000"};
constexpr FormatoRiga kProbabilita{"0.0000", "0.0000", "0.000", "0.000", "0.000", "0.0"};

constexpr const char* kIntestazioneEnergia =
    "Energia impatto\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[J=kg*m^2/s^2]";
constexpr const char* kIntestazioneDistrazione =
    "durata distrazion.\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[s]";
constexpr const char* kEtichettaTotale = "Totale     :\t";
constexpr const char* kEtichettaElastici = "Elastici :\t";
constexpr const char* kEtichettaRigidi = "Rigidi :\t";

} // namespace

void scriviRapporto(Risultati& risultati, const NumberFormat& formato, double LimiteAngolo, double divisore)
{
    auto& out = risultati.console;
    const auto& f = formato;
    auto& a = risultati.acc;
    const std::string angolo = f.pattern(LimiteAngolo, "0");
    // The two escaped bytes are the degree sign in UTF-8. A character that is not a hexadecimal
    // digit has to follow, or it would be read as part of the escape.
    const std::string etichettaFR = "Angolo   0\xC2\xB0:\t";
    const std::string etichettaSX = "Angolo -" + angolo + "\xC2\xB0:\t";
    const std::string etichettaDX = "Angolo +" + angolo + "\xC2\xB0:\t";

    // Returns the statistics so that a caller can reuse them, or nothing when all the parts are
    // empty. The count is taken first because calcolaStatistica needs at least one element.
    auto rigaDiParti = [&](std::string_view etichetta, std::span<const std::span<const float>> parti,
                           const FormatoRiga& formati) {
        std::size_t n = 0;
        for (const auto parte : parti)
            n += parte.size();
        std::optional<Statistica> s;
        if (n != 0) {
            s = calcolaStatistica(parti, divisore);
            out.push_back(rigaStatistica(f, etichetta, *s, formati));
        }
        return s;
    };
    auto riga = [&](std::string_view etichetta, std::span<const float> valori, const FormatoRiga& formati) {
        const std::span<const float> parti[] = {valori};
        return rigaDiParti(etichetta, parti, formati);
    };
    // The total line of the three directions runs over their lists in turn (FR, SX, DX).
    auto treDirezioni = [&](const std::vector<float>& fr, const std::vector<float>& sx,
                            const std::vector<float>& dx, const FormatoRiga& formatoDirezione) {
        riga(etichettaFR, fr, formatoDirezione);
        riga(etichettaSX, sx, formatoDirezione);
        riga(etichettaDX, dx, formatoDirezione);
        const std::span<const float> tutte[] = {fr, sx, dx};
        return rigaDiParti(kEtichettaTotale, tutte, kComune);
    };

    out.emplace_back(kIntestazioneEnergia);
    // The maximum over all three directions. With no energies at all the result keeps the value it
    // had before.
    if (const auto totale = treDirezioni(a.EnergFR, a.EnergSX, a.EnergDX, kEnergiaDirezione))
        risultati.EnergiaMassimaDiCollisioneRilevata = totale->Max;

    out.emplace_back();
    out.emplace_back(kIntestazioneDistrazione);
    treDirezioni(a.DistrFR, a.DistrSX, a.DistrDX, kComune);

    out.emplace_back();
    out.emplace_back("Gravita' impatto\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[J/s]");
    treDirezioni(a.GravFR, a.GravSX, a.GravDX, kComune);

    out.emplace_back();
    out.emplace_back("Diff.Vett.Vel.\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[m/s]");
    // This list has no split by direction, hence the total line alone. AnalizzaOccorrenze rounds
    // the same list in place, so the report has to come first to show unrounded figures.
    riga(kEtichettaTotale, a.DiffVettVelocTot, kComune);

    out.emplace_back();
    out.emplace_back("Energia impatto\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[J]");
    riga("Veicolo.Esame :  \t", a.EnergES, kComune);
    riga("Veicolo.Colliso:\t", a.EnergCO, kComune);

    out.emplace_back();
    out.emplace_back("Probabilita' [0.0-1.0]\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[incidenti]");
    riga("Morti.SenzaCinture\t", a.ProbabilitaMorti_SenzaCinture, kProbabilita);
    riga("Morti.ConCinture  \t", a.ProbabilitaMorti_ConCinture, kProbabilita);
    riga("Feriti.SenzaCinture\t", a.ProbabilitaFeriti_SenzaCinture, kProbabilita);
    riga("Feriti.ConCinture   \t", a.ProbabilitaFeriti_ConCinture, kProbabilita);

    // Counts are divided as whole numbers (toward zero); the shares use the undivided counts.
    const auto div = static_cast<std::int64_t>(divisore);
    out.emplace_back();
    out.push_back("Coppie analizzate: \t\t" + std::to_string(a.Coppie / div));
    const std::int64_t Ntot = a.CollFr + a.CollSX + a.CollDX;
    if (Ntot != 0) {
        // Share of one direction among all collisions, while q below takes it among the analysed
        // pairs. With 20 of 50 collisions in 1000 pairs, p gives 40 and q gives 2 percent.
        auto p = [&](std::int64_t x) {
            return f.pattern(static_cast<double>(x) * 100.0 / static_cast<double>(Ntot), "0.00");
        };
        auto q = [&](std::int64_t x) {
            return f.pattern(static_cast<double>(x) * 100.0 / static_cast<double>(a.Coppie), "0.00");
        };
        // The empty cell stands where the direction lines show p, keeping the columns aligned.
        // Truncation can make the parts fall short of the total: 3 + 3 + 1 collisions over 2
        // datasets print as 1, 1 and 0 under a total of 3.
        out.push_back("Collisioni:\t" + std::to_string(Ntot / div) + "\t:\t\t%\t" + q(Ntot));
        out.push_back(etichettaFR + std::to_string(a.CollFr / div) + "\t:\t" + p(a.CollFr) + "\t%\t" +
                      q(a.CollFr));
        out.push_back(etichettaSX + std::to_string(a.CollSX / div) + "\t:\t" + p(a.CollSX) + "\t%\t" +
                      q(a.CollSX));
        out.push_back(etichettaDX + std::to_string(a.CollDX / div) + "\t:\t" + p(a.CollDX) + "\t%\t" +
                      q(a.CollDX));
    } else {
        out.emplace_back("Collisioni:\t0");
    }

    out.emplace_back();
    out.emplace_back(kIntestazioneEnergia);
    riga(kEtichettaElastici, a.EnergElastici, kComune);
    riga(kEtichettaRigidi, a.EnergRigidi, kComune);

    out.emplace_back();
    out.emplace_back(kIntestazioneDistrazione);
    riga(kEtichettaElastici, a.DistrElastici, kComune);
    riga(kEtichettaRigidi, a.DistrRigidi, kComune);

    out.emplace_back();
    out.emplace_back("Collisioni con ostacoli");
    out.push_back(std::string(kEtichettaElastici) + std::to_string(a.CollElastici));
    out.push_back(std::string(kEtichettaRigidi) + std::to_string(a.CollRigidi));
}

} // namespace core
