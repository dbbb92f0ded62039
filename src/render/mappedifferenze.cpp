/*
 * Compares each later alternative with the first, cell by cell, and writes the result as a
 * coloured map and a legend. The largest magnitude in a pair's grid sets that pair's scale: it
 * both picks the cell colours and prints the legend labels, so the two agree. One colour can
 * therefore mean different amounts on two maps.
 */
#include "render/mappedifferenze.h"

#include "render/legendemappe.h"
#include "render/mappearee.h"
#include "render/mappecollisioni.h"
#include "render/pngwriter.h"

#include "core/analysis/confronto.h"
#include "core/analysis/rapportoconfronto.h"
#include "core/text/numberformat.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace render {

namespace {

constexpr int Bande = 5; // on each side of 0

/// The cells in their band colours, one pixel per cell.
QImage coloriCelle(const core::GrigliaValori& d, double massimo)
{
    QImage img(static_cast<int>(d.colonne), static_cast<int>(d.righe), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    for (std::size_t j = 0; j < d.righe; ++j) {
        auto* riga = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(j)));
        for (std::size_t i = 0; i < d.colonne; ++i) {
            const int banda = bandaDifferenza(d.valori[j * d.colonne + i], massimo);
            riga[i] = banda < 0 ? 0u : ColoriDifferenze[static_cast<std::size_t>(banda)]; // opaque or 0
        }
    }
    return img;
}

QString testoBreve(double v, const core::NumberFormat& formato)
{
    char buf[32];
    // Printing and reading back drops the digits past the third, so 0.123456 reaches the formatter
    // as 0.123.
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return QString::fromStdString(formato.general(std::strtod(buf, nullptr)));
}

} // namespace

int bandaDifferenza(double v, double massimo)
{
    // The comparisons are negated so that a NaN maximum is refused as well; a NaN difference
    // passes v != 0 and needs its own test.
    if (!(massimo > 0.0) || !(v != 0.0) || std::isnan(v))
        return -1;
    // Level 0 nearest to 0, level 4 the largest fifth of the magnitudes.
    const double quinti = std::fabs(v) / massimo * Bande;
    // Rounding up and taking one off puts an exact boundary in the band nearer to 0: with a
    // maximum of 10, a difference of 4 gives 2 fifths and level 1, while 4.1 gives 2.05 and level
    // 2. The clamp keeps a quotient that underflows to 0 at level 0.
    const int livello = std::clamp(static_cast<int>(std::ceil(quinti)) - 1, 0, Bande - 1);
    // Decreases count down from 4 and increases up from 5: with that maximum, -4 lands in band 3
    // and 4 in band 6.
    return v < 0.0 ? Bande - 1 - livello : Bande + livello;
}

QStringList etichetteLegendaDifferenze(double massimo, const core::NumberFormat& formato)
{
    const auto F = [&](int quinti) { return testoBreve(massimo * quinti / Bande, formato); };
    QStringList etichette;
    // Follows the palette order, largest decrease first, so labels and colours match by position;
    // a maximum of 10 starts with -10 <= D < -8.
    for (int n = Bande; n >= 1; --n)
        etichette << F(-n) + QStringLiteral(" <= D < ") + (n == 1 ? QStringLiteral("0") : F(-(n - 1)));
    for (int n = 1; n <= Bande; ++n)
        etichette << (n == 1 ? QStringLiteral("0") : F(n - 1)) + QStringLiteral(" < D <= ") + F(n);
    return etichette;
}

ImmaginiDifferenza disegnaDifferenza(const core::EsitoConfronto& esito, std::size_t b,
                                     const core::NumberFormat& formato)
{
    ImmaginiDifferenza out;
    // Index 0 is the reference itself; passing this test also proves that the list has a front to
    // take.
    if (b == 0 || b >= esito.alternative.size())
        return out;
    const core::AlternativaAnalizzata& A = esito.alternative.front();
    const core::AlternativaAnalizzata& B = esito.alternative[b];
    const core::GrigliaValori d =
        core::differenzaAree(A.aree.somma(), A.oreVeicolo(), B.aree.somma(), B.oreVeicolo());
    if (d.righe == 0 || d.colonne == 0)
        return out;
    double massimo = 0.0;
    // A NaN cell compares false inside std::max and leaves the maximum as it was.
    for (const double v : d.valori)
        massimo = std::max(massimo, std::fabs(v));

    // The alternatives of one scenario share the frame: the largest working area covers them all.
    core::Dataset area;
    for (const core::AlternativaAnalizzata& a : esito.alternative) {
        area.AreaLavoroX = std::max(area.AreaLavoroX, a.AreaLavoroX);
        area.AreaLavoroY = std::max(area.AreaLavoroY, a.AreaLavoroY);
    }
    const double s = A.scala;
    const QSize dimensione = dimensioneMappe(area, s);
    const QString titolo = QString::fromLatin1(TitoloLegendaDifferenze) + QStringLiteral(": ") +
                           QString::fromStdString(B.alternativa.nome + " - " + A.alternativa.nome);
    if (!dimensione.isEmpty()) {
        out.mappa = QImage(dimensione, QImage::Format_ARGB32_Premultiplied);
        out.mappa.setDotsPerMeterX(3780);
        out.mappa.setDotsPerMeterY(3780);
        dipingiMappaAree(out.mappa, coperturaReteAree(A.rete, s, dimensione), s, d.LatoArea, d.righe,
                         d.colonne, coloriCelle(d, massimo), titolo);
    }
    out.legenda = legendaConCampioni(s, 300.0, 230.0, ColoriDifferenze, titolo,
                                     etichetteLegendaDifferenze(massimo, formato), 320);
    return out;
}

void salvaDifferenze(const core::EsitoConfronto& esito, const std::filesystem::path& cartella,
                     const core::NumberFormat& formato)
{
    const std::string a =
        esito.alternative.empty() ? std::string() : esito.alternative.front().alternativa.nome;
    for (std::size_t b = 1; b < esito.alternative.size(); ++b) {
        const ImmaginiDifferenza immagini = disegnaDifferenza(esito, b, formato);
        const std::string& nome = esito.alternative[b].alternativa.nome;
        // Throws on a null map, which ends the loop; the pictures of earlier pairs stay on disk.
        writePngFast(immagini.mappa, cartella / core::NomiConfronto::differenza(nome, a));
        scriviPng(immagini.legenda, cartella / core::NomiConfronto::legendaDifferenza(nome, a));
    }
}

} // namespace render
