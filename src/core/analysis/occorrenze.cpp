#include "core/analysis/occorrenze.h"

#include "core/analysis/analisi.h"
#include "core/analysis/esecuzioni.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

namespace core {

namespace fs = std::filesystem;

namespace {

/// Sorts values that are not NaN ascending. Long lists go by their bits, a byte at a time (a
/// radix sort, linear in their length): with the sign bit flipped for positive values and every
/// bit flipped for negative ones the bits compare as unsigned integers in the order of the values,
/// -0 just before +0.
void ordina(std::vector<float>& valori)
{
    const std::size_t n = valori.size();
    if (n < 4096) {
        std::sort(valori.begin(), valori.end());
        return;
    }
    std::vector<std::uint32_t> chiavi(n), appoggio(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = std::bit_cast<std::uint32_t>(valori[i]);
        chiavi[i] = (b & 0x8000'0000u) ? ~b : (b | 0x8000'0000u);
    }
    for (int spostamento = 0; spostamento < 32; spostamento += 8) {
        std::array<std::size_t, 257> inizio{};
        for (const std::uint32_t k : chiavi)
            ++inizio[((k >> spostamento) & 0xFFu) + 1];
        if (inizio[((chiavi[0] >> spostamento) & 0xFFu) + 1] == n)
            continue; // every key has this byte in common
        for (std::size_t c = 1; c < inizio.size(); ++c)
            inizio[c] += inizio[c - 1];
        for (const std::uint32_t k : chiavi)
            appoggio[inizio[(k >> spostamento) & 0xFFu]++] = k;
        chiavi.swap(appoggio);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t k = chiavi[i];
        valori[i] = std::bit_cast<float>((k & 0x8000'0000u) ? (k & 0x7FFF'FFFFu) : ~k);
    }
}

} // namespace

void arrotondaOccorrenze(std::vector<float>& valori, double unita)
{
    if (unita == 1.0) {
        for (float& x : valori)
            x = static_cast<float>(roundHalfEven(static_cast<double>(x)));
        return;
    }
    for (float& x : valori)
        x = static_cast<float>(roundHalfEven(static_cast<double>(x) / unita) * unita);
}

TabellaOccorrenze contaOccorrenze(const std::vector<float>& valori)
{
    return contaOccorrenze(std::vector<float>(valori));
}

TabellaOccorrenze contaOccorrenze(std::vector<float>&& valori)
{
    std::vector<float> ordinati(std::move(valori));
    const std::size_t n = ordinati.size();
    // Not-a-number last: the comparison stays a strict weak order, so the sort is well defined.
    const auto nanInFondo =
        std::partition(ordinati.begin(), ordinati.end(), [](float x) { return !std::isnan(x); });
    ordinati.erase(nanInFondo, ordinati.end());
    const auto nan = static_cast<std::int64_t>(n - ordinati.size());
    ordina(ordinati);

    TabellaOccorrenze t;
    for (auto i = ordinati.begin(); i != ordinati.end();) {
        // -0 and +0 are equal: one run, whichever sign the sort put first.
        auto fine = i + 1;
        while (fine != ordinati.end() && *fine == *i)
            ++fine;
        t.ValoriOccorrenze.push_back(static_cast<double>(*i));
        t.ConteggiOccorrenze.push_back(static_cast<std::int64_t>(fine - i));
        i = fine;
    }
    if (nan > 0) {
        t.ValoriOccorrenze.push_back(std::numeric_limits<double>::quiet_NaN());
        t.ConteggiOccorrenze.push_back(nan);
    }
    return t;
}

std::string nomeFileOccorrenze(const std::string& nome, const std::string& suffisso)
{
    return "Occorrenze - " + nome + " " + suffisso + ".txt";
}

void ScriviOccorrenze(const fs::path& file, const std::string& nome, const TabellaOccorrenze& tabella,
                      const NumberFormat& formato)
{
    Latin1LineWriter scrittore(file);
    scrittore.line(nome + "\tOccorrenze");
    std::string riga;
    for (std::size_t i = 0; i < tabella.ValoriOccorrenze.size(); ++i) {
        const double v = tabella.ValoriOccorrenze[i];
        // Rounded values are whole numbers: below 1e15 their general text is their digits.
        if (std::abs(v) < 1e15 && v == std::trunc(v))
            riga = std::to_string(static_cast<long long>(v));
        else
            riga = formato.general(v);
        riga += '\t';
        riga += std::to_string(tabella.ConteggiOccorrenze[i]);
        scrittore.line(riga);
    }
    scrittore.commit();
}

void AnalizzaOccorrenze(Risultati& risultati, const NumberFormat& formato, const Impostazioni& imp,
                        const fs::path& cartella, Feedback& feedback)
{
    const auto inizio = std::chrono::system_clock::now();
    const std::string suffisso = suffissoUscita(imp);
    const double unita = formato.toDouble(imp.ArrotondaOccorrenze);

    creaCartella(cartella);

    // The totals of the three directions are joined (FR, SX, DX) one table at a time and dropped
    // once written; the speed-vector differences are rounded in place, as the list they are.
    Accumulatori& a = risultati.acc;
    auto unite = [](const std::vector<float>& fr, const std::vector<float>& sx,
                    const std::vector<float>& dx) {
        std::vector<float> tutti;
        tutti.reserve(fr.size() + sx.size() + dx.size());
        tutti.insert(tutti.end(), fr.begin(), fr.end());
        tutti.insert(tutti.end(), sx.begin(), sx.end());
        tutti.insert(tutti.end(), dx.begin(), dx.end());
        return tutti;
    };
    struct Lista {
        const char* nome;
        std::function<TabellaOccorrenze(double unita)> conta;
        bool aUnitaIntere;
    };
    auto direzioni = [&](const std::vector<float>& fr, const std::vector<float>& sx,
                         const std::vector<float>& dx) {
        return [&](double u) {
            std::vector<float> tutti = unite(fr, sx, dx);
            arrotondaOccorrenze(tutti, u);
            return contaOccorrenze(std::move(tutti));
        };
    };
    const Lista liste[] = {
        {"Energia", direzioni(a.EnergFR, a.EnergSX, a.EnergDX), false},
        {"Distrazione", direzioni(a.DistrFR, a.DistrSX, a.DistrDX), true},
        {"Gravita", direzioni(a.GravFR, a.GravSX, a.GravDX), false},
        {"DifferenzaVettoriVelocita",
         [&](double u) {
             arrotondaOccorrenze(a.DiffVettVelocTot, u);
             return contaOccorrenze(a.DiffVettVelocTot);
         },
         true},
    };
    const auto totale = static_cast<std::int64_t>(std::size(liste));
    feedback.progress(0, totale);
    std::int64_t fatte = 0;
    for (const Lista& lista : liste) {
        ScriviOccorrenze(cartella / nomeFileOccorrenze(lista.nome, suffisso), lista.nome,
                         lista.conta(lista.aUnitaIntere ? 1.0 : unita), formato);
        if (fatte == 0)
            risultati.console.emplace_back();
        risultati.console.push_back(std::string("Occorrenze ") + lista.nome + ":\t" +
                                    testoDurata(std::chrono::system_clock::now() - inizio));
        feedback.progress(++fatte, totale);
    }
}

} // namespace core
