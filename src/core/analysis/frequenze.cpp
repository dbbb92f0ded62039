#include "core/analysis/frequenze.h"

#include "core/support/error.h"
#include "core/text/quote.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace core {

namespace {

/// A decimal 64-bit integer, optionally signed and surrounded by blanks, as the number format
/// reads its 32-bit integers.
bool leggiIntero64(std::string_view testo, std::int64_t& valore)
{
    auto bianco = [](char c) { return c == ' ' || c == '\t'; };
    while (!testo.empty() && bianco(testo.front()))
        testo.remove_prefix(1);
    while (!testo.empty() && bianco(testo.back()))
        testo.remove_suffix(1);
    if (!testo.empty() && testo.front() == '+')
        testo.remove_prefix(1);
    if (testo.empty())
        return false;
    const auto esito = std::from_chars(testo.data(), testo.data() + testo.size(), valore, 10);
    return esito.ec == std::errc() && esito.ptr == testo.data() + testo.size();
}

/// The largest sum of the counts of a table: far beyond any number of collisions, and a hundred
/// times it still fits 64 bits.
constexpr std::uint64_t kMassimoConteggio = 1'000'000'000'000'000;

} // namespace

DatiFrequenze leggiFrequenze(const std::vector<std::string>& righe, const NumberFormat& formato,
                             const std::string& file)
{
    if (righe.empty())
        throw Error(file, 0, 0, "the file is empty: an occurrence table starts with a header line");
    const std::size_t n = righe.size() - 1;
    DatiFrequenze d;
    std::uint64_t totale = 0; // of the counts' magnitudes
    d.VettoreEnergia.assign(n, 0.0);
    d.VettoreFrequenza.assign(n, 0);
    for (std::size_t k = 1; k <= n; ++k) {
        const std::string_view riga = righe[k];
        if (riga.empty())
            continue;
        const long numeroRiga = static_cast<long>(k) + 1;
        const std::size_t tab = riga.find('\t');
        const std::string_view campoValore = riga.substr(0, tab);
        double valore = 0.0;
        if (!formato.tryToDouble(campoValore, valore))
            throw Error(file, numeroRiga, 0,
                        "field 1 (the value) " + quotedForMessage(campoValore, '"') + " is not a number");
        if (tab == std::string_view::npos)
            throw Error(file, numeroRiga, 0, "field 2 (the count) is missing");
        std::string_view campoConteggio = riga.substr(tab + 1);
        campoConteggio = campoConteggio.substr(0, campoConteggio.find('\t'));
        std::int64_t conteggio = 0;
        if (!leggiIntero64(campoConteggio, conteggio))
            throw Error(file, numeroRiga, 0,
                        "field 2 (the count) " + quotedForMessage(campoConteggio, '"') +
                            " is not an integer");
        // The classes add the counts up and take a hundred times each: counts beyond any number
        // of collisions could overflow there.
        const std::uint64_t grandezza =
            conteggio < 0 ? 0 - static_cast<std::uint64_t>(conteggio) : static_cast<std::uint64_t>(conteggio);
        if (grandezza > kMassimoConteggio || totale + grandezza > kMassimoConteggio)
            throw Error(file, numeroRiga, 0,
                        "field 2 (the count) " + quotedForMessage(campoConteggio, '"') +
                            " takes the counts of the table beyond 1E15");
        totale += grandezza;
        d.VettoreEnergia[k - 1] = valore;
        d.VettoreFrequenza[k - 1] = conteggio;
        if (valore < d.Min)
            d.Min = valore;
        if (valore > d.Max)
            d.Max = valore;
    }
    return d;
}

DatiFrequenze caricaFrequenze(const std::filesystem::path& file, const NumberFormat& formato)
{
    return leggiFrequenze(splitLines(readLatin1File(file)), formato, file.string());
}

ClassificazioneFrequenze classificaFrequenze(const DatiFrequenze& dati, const std::vector<double>& soglie)
{
    ClassificazioneFrequenze c;
    const std::size_t R = soglie.size();
    c.conteggi.assign(R, 0);
    c.percentuali.assign(R, 0.0);
    if (R == 0)
        return c;
    const auto& v = dati.VettoreEnergia;
    const auto& f = dati.VettoreFrequenza;
    const std::size_t n = std::min(v.size(), f.size());
    // Each class is gathered on its own, as the thresholds stand: with thresholds out of order a
    // value may belong to two classes or to none, and the table shows it so.
    for (std::size_t i = 0; i < n; ++i) {
        const double x = v[i];
        if (x <= soglie[0])
            c.conteggi[0] += f[i];
        for (std::size_t r = 1; r + 1 < R; ++r)
            if (x > soglie[r - 1] && x <= soglie[r])
                c.conteggi[r] += f[i];
        if (x > soglie[R - 1])
            c.conteggi[R - 1] += f[i];
    }
    for (const std::int64_t k : c.conteggi)
        c.totale += k;
    if (c.totale != 0)
        for (std::size_t r = 0; r < R; ++r)
            c.percentuali[r] = static_cast<double>(c.conteggi[r] * 100) / static_cast<double>(c.totale);
    return c;
}

std::vector<double> leggiSoglie(const std::vector<std::string>& testi, const NumberFormat& formato)
{
    std::vector<double> soglie(testi.size());
    for (std::size_t r = 0; r < testi.size(); ++r)
        if (!formato.tryToDouble(testi[r], soglie[r]))
            throw Error("The threshold of row " + std::to_string(r + 1) + " (\"" + testi[r] +
                        "\") is not a number.");
    return soglie;
}

std::vector<std::string> soglieBase()
{
    return {"2500", "10000", "50000", "100000", "500000", "500000"};
}

std::vector<double> soglieUniformi(double massimo, int righe)
{
    std::vector<double> soglie;
    if (righe <= 1)
        return soglie;
    const double passo = massimo / righe;
    for (int r = 0; r + 1 < righe; ++r)
        soglie.push_back(passo * (r + 1));
    soglie.push_back(passo * (righe - 1));
    return soglie;
}

std::vector<std::string> righeTabellaSoglie(const std::vector<std::vector<std::string>>& celle)
{
    std::vector<std::string> righe;
    righe.reserve(celle.size() + 1);
    righe.emplace_back("Frequenza\t%Frequenza\tSoglie");
    for (const auto& riga : celle) {
        std::string testo;
        for (std::size_t c = 0; c < riga.size(); ++c) {
            if (c > 0)
                testo += '\t';
            testo += riga[c];
        }
        righe.push_back(std::move(testo));
    }
    return righe;
}

std::vector<std::size_t> puntiVisibili(const std::vector<double>& x, const std::vector<std::int64_t>& y,
                                       double xmin, double xmax, double ymin, double ymax, int larghezza,
                                       int altezza)
{
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<std::size_t> scelti;
    if (n == 0)
        return scelti;
    const int W = std::max(larghezza, 1), H = std::max(altezza, 1);
    const double sx = xmax > xmin ? W / (xmax - xmin) : 0.0;
    const double sy = ymax > ymin ? H / (ymax - ymin) : 0.0;
    auto pixel = [](double v, int limite) {
        if (!(v >= 0.0))
            return 0; // NaN too
        return v >= limite ? limite : static_cast<int>(v);
    };
    auto colonna = [&](std::size_t i) { return pixel((x[i] - xmin) * sx, W); };
    auto riga = [&](std::size_t i) { return pixel((static_cast<double>(y[i]) - ymin) * sy, H); };

    // Which rows the current run has shown, marked with the run's number.
    std::vector<std::size_t> rigaVista(static_cast<std::size_t>(H) + 1, 0);
    std::size_t sequenza = 0;
    int colonnaCorrente = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const int c = colonna(i);
        if (c != colonnaCorrente) {
            if (i > 0 && scelti.back() != i - 1)
                scelti.push_back(i - 1); // the last of the run before
            colonnaCorrente = c;
            ++sequenza;
        }
        auto& vista = rigaVista[static_cast<std::size_t>(riga(i))];
        if (vista != sequenza) {
            vista = sequenza;
            scelti.push_back(i);
        }
    }
    if (scelti.back() != n - 1)
        scelti.push_back(n - 1);
    return scelti;
}

std::vector<BandaPiramide> bandePiramide(double W, double H, const std::vector<double>& percentuali)
{
    std::vector<BandaPiramide> bande;
    if (W <= 40.0 || H <= 40.0 || percentuali.empty())
        return bande;
    const double A = (W - 40.0) / 2.0 * (H - 40.0);
    const double dl = (W / 2.0 - 20.0) / (20.0 - (H - 20.0));
    const double dr = ((W - 20.0) - W / 2.0) / ((H - 20.0) - 20.0);
    auto xl = [&](double y) { return 20.0 + dl * (y - (H - 20.0)); };
    auto xr = [&](double y) { return (W - 20.0) + dr * (y - (H - 20.0)); };

    double f = 20.0, h = W - 20.0, g = H - 20.0;
    for (std::size_t r = 0; r + 1 < percentuali.size(); ++r) {
        const double a = std::max(A * percentuali[r] * 0.01, 0.0);
        // A band of height d over a bottom edge of width w has the area w·d − dr·d² (both sides
        // slant by dr per pixel): the smaller root of dr·d² − w·d + a = 0, in the form that
        // stays exact for a thin band. An area beyond what is left ends the band at the apex.
        const double w = h - f;
        const double discriminante = w * w - 4.0 * dr * a;
        const double d = discriminante <= 0.0 ? w / (2.0 * dr) : 2.0 * a / (w + std::sqrt(discriminante));
        const double o = std::max(g - d, 20.0);
        const double l = xl(o), m = xr(o);
        bande.push_back({f, h, g, l, m, o});
        f = l, h = m, g = o;
    }
    bande.push_back({f, h, g, W / 2.0, W / 2.0, 20.0});
    return bande;
}

} // namespace core
