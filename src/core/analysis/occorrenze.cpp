#include "core/analysis/occorrenze.h"

#include "core/analysis/analisi.h"
#include "core/analysis/esecuzioni.h"
#include "core/text/textfile.h"

#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <span>

namespace core {

namespace fs = std::filesystem;

namespace {

/// The value rounded to the nearest multiple of `unita` (the nearest integer when `unita` is 1),
/// halves to even, in double precision and stored in single.
float arrotonda(float x, double unita)
{
    if (unita == 1.0)
        return static_cast<float>(roundHalfEven(static_cast<double>(x)));
    return static_cast<float>(roundHalfEven(static_cast<double>(x) / unita) * unita);
}

/// A value that is not NaN as a key whose unsigned order is the order of the values, -0 just
/// before +0: the sign bit flipped for positive values, every bit for negative ones.
std::uint32_t chiave(float x)
{
    const auto b = std::bit_cast<std::uint32_t>(x);
    return (b & 0x8000'0000u) ? ~b : (b | 0x8000'0000u);
}

float valoreDi(std::uint32_t k)
{
    return std::bit_cast<float>((k & 0x8000'0000u) ? (k & 0x7FFF'FFFFu) : ~k);
}

/// Sorts keys ascending; long lists a byte at a time (a radix sort, linear in their length).
void ordina(std::vector<std::uint32_t>& chiavi)
{
    const std::size_t n = chiavi.size();
    if (n < 4096) {
        std::sort(chiavi.begin(), chiavi.end());
        return;
    }
    std::vector<std::uint32_t> appoggio(n);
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
}

/// The occurrence table of the values of `parti` taken in turn, each through `valore` (the
/// rounding of the table): only their sort keys are held, 8 bytes a value with the sort's.
template <class F> TabellaOccorrenze tabella(std::span<const std::span<const float>> parti, F valore)
{
    std::size_t n = 0;
    for (const auto parte : parti)
        n += parte.size();
    std::vector<std::uint32_t> chiavi;
    chiavi.reserve(n);
    std::int64_t nan = 0; // NaN compares equal to nothing: counted together, after the others
    for (const auto parte : parti)
        for (const float x : parte) {
            const float v = valore(x);
            if (std::isnan(v))
                ++nan;
            else
                chiavi.push_back(chiave(v));
        }
    ordina(chiavi);

    TabellaOccorrenze t;
    for (std::size_t i = 0; i < chiavi.size();) {
        // -0 and +0 are equal: one run, shown with the first (-0).
        const float v = valoreDi(chiavi[i]);
        std::size_t fine = i + 1;
        while (fine < chiavi.size() && valoreDi(chiavi[fine]) == v)
            ++fine;
        t.ValoriOccorrenze.push_back(static_cast<double>(v));
        t.ConteggiOccorrenze.push_back(static_cast<std::int64_t>(fine - i));
        i = fine;
    }
    if (nan > 0) {
        t.ValoriOccorrenze.push_back(std::numeric_limits<double>::quiet_NaN());
        t.ConteggiOccorrenze.push_back(nan);
    }
    return t;
}

} // namespace

void arrotondaOccorrenze(std::vector<float>& valori, double unita)
{
    for (float& x : valori)
        x = arrotonda(x, unita);
}

TabellaOccorrenze contaOccorrenze(const std::vector<float>& valori)
{
    const std::span<const float> parti[] = {valori};
    return tabella(parti, [](float x) { return x; });
}

TabellaOccorrenze contaOccorrenzeArrotondate(std::span<const std::span<const float>> parti, double unita)
{
    return tabella(parti, [unita](float x) { return arrotonda(x, unita); });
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

    // The totals of the three directions are counted over their lists in turn (FR, SX, DX), which
    // stay as they are; the speed-vector differences are rounded in place, as the list they are.
    Accumulatori& a = risultati.acc;
    struct Lista {
        const char* nome;
        std::array<std::span<const float>, 3> parti;
        bool aUnitaIntere;
    };
    const Lista liste[] = {
        {"Energia", {a.EnergFR, a.EnergSX, a.EnergDX}, false},
        {"Distrazione", {a.DistrFR, a.DistrSX, a.DistrDX}, true},
        {"Gravita", {a.GravFR, a.GravSX, a.GravDX}, false},
        {"DifferenzaVettoriVelocita", {a.DiffVettVelocTot, {}, {}}, true},
    };
    arrotondaOccorrenze(a.DiffVettVelocTot, 1.0);
    const auto totale = static_cast<std::int64_t>(std::size(liste));
    feedback.progress(0, totale);
    // Two tables are counted at a time, one on each core (each holds 8 bytes a value while it
    // is counted), and written in their order.
    static_assert(std::size(liste) % 2 == 0);
    std::array<TabellaOccorrenze, std::size(liste)> tabelle;
    auto conta = [&](std::size_t i) {
        tabelle[i] = contaOccorrenzeArrotondate(liste[i].parti, liste[i].aUnitaIntere ? 1.0 : unita);
    };
    for (std::size_t i = 0; i < std::size(liste); i += 2) {
        tbb::parallel_invoke([&] { conta(i); }, [&] { conta(i + 1); });
        for (std::size_t j = i; j < i + 2; ++j) {
            const Lista& lista = liste[j];
            ScriviOccorrenze(cartella / nomeFileOccorrenze(lista.nome, suffisso), lista.nome, tabelle[j],
                             formato);
            tabelle[j] = {};
            if (j == 0)
                risultati.console.emplace_back();
            risultati.console.push_back(std::string("Occorrenze ") + lista.nome + ":\t" +
                                        testoDurata(std::chrono::system_clock::now() - inizio));
            feedback.progress(static_cast<std::int64_t>(j) + 1, totale);
        }
    }
}

} // namespace core
