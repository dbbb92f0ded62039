#include "core/analysis/rapporto.h"

#include "core/support/hugepages.h"

#include <algorithm>
#include <cmath>

namespace core {

Statistica calcolaStatistica(const std::vector<float>& valori, double divisore)
{
    Statistica s;
    const std::size_t n = valori.size();
    double somma = 0.0;
    s.Min = valori.front();
    s.Max = valori.front();
    for (float v : valori) {
        somma += v;
        s.Min = std::min(s.Min, v);
        s.Max = std::max(s.Max, v);
    }
    const float sommaF = static_cast<float>(somma);
    s.Media = static_cast<float>(static_cast<double>(sommaF) / static_cast<double>(n));
    if (n > 1) {
        double scarti = 0.0;
        for (float v : valori) {
            const double d = static_cast<double>(s.Media) - static_cast<double>(v);
            scarti += d * d;
        }
        s.Var = static_cast<float>(scarti / static_cast<double>(n - 1));
        s.StDv = static_cast<float>(std::sqrt(static_cast<double>(s.Var)));
    }
    s.Totale = static_cast<double>(sommaF) / divisore;
    return s;
}

std::string rigaStatistica(const NumberFormat& formato, std::string_view etichetta,
                           const std::vector<float>& valori, double divisore, const FormatoRiga& f)
{
    const Statistica s = calcolaStatistica(valori, divisore);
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

std::vector<float> concatena(const std::vector<float>& a, const std::vector<float>& b,
                             const std::vector<float>& c)
{
    std::vector<float> tutti;
    tutti.reserve(a.size() + b.size() + c.size());
    adviseHugePages(tutti); // written once from end to end
    tutti.insert(tutti.end(), a.begin(), a.end());
    tutti.insert(tutti.end(), b.begin(), b.end());
    tutti.insert(tutti.end(), c.begin(), c.end());
    return tutti;
}

} // namespace

void scriviRapporto(Risultati& risultati, const NumberFormat& formato, double LimiteAngolo, double divisore)
{
    auto& out = risultati.console;
    const auto& f = formato;
    auto& a = risultati.acc;
    const std::string angolo = f.pattern(LimiteAngolo, "0");
    const std::string etichettaFR = "Angolo   0\xC2\xB0:\t";
    const std::string etichettaSX = "Angolo -" + angolo + "\xC2\xB0:\t";
    const std::string etichettaDX = "Angolo +" + angolo + "\xC2\xB0:\t";

    auto riga = [&](std::string_view etichetta, const std::vector<float>& valori,
                    const FormatoRiga& formati) {
        if (!valori.empty())
            out.push_back(rigaStatistica(f, etichetta, valori, divisore, formati));
    };
    auto treDirezioni = [&](const std::vector<float>& fr, const std::vector<float>& sx,
                            const std::vector<float>& dx, const FormatoRiga& formatoDirezione) {
        riga(etichettaFR, fr, formatoDirezione);
        riga(etichettaSX, sx, formatoDirezione);
        riga(etichettaDX, dx, formatoDirezione);
        std::vector<float> tot = concatena(fr, sx, dx);
        riga(kEtichettaTotale, tot, kComune);
        return tot;
    };

    out.emplace_back(kIntestazioneEnergia);
    a.EnergTot = treDirezioni(a.EnergFR, a.EnergSX, a.EnergDX, kEnergiaDirezione);
    if (!a.EnergTot.empty())
        risultati.EnergiaMassimaDiCollisioneRilevata =
            *std::max_element(a.EnergTot.begin(), a.EnergTot.end());

    out.emplace_back();
    out.emplace_back(kIntestazioneDistrazione);
    a.DistrTot = treDirezioni(a.DistrFR, a.DistrSX, a.DistrDX, kComune);

    out.emplace_back();
    out.emplace_back("Gravita' impatto\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[J/s]");
    a.GravTot = treDirezioni(a.GravFR, a.GravSX, a.GravDX, kComune);

    out.emplace_back();
    out.emplace_back("Diff.Vett.Vel.\tMin\tMedia\tMax\tVar\tStDv\tTotale\t[m/s]");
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
        auto p = [&](std::int64_t x) {
            return f.pattern(static_cast<double>(x) * 100.0 / static_cast<double>(Ntot), "0.00");
        };
        auto q = [&](std::int64_t x) {
            return f.pattern(static_cast<double>(x) * 100.0 / static_cast<double>(a.Coppie), "0.00");
        };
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
