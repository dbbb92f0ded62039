/*
 * Draws box plots comparing alternatives and writes one picture per key figure. `graficoScatole`
 * takes the value range over all alternatives, turns it into an axis, measures the labels to place
 * the plot area, then draws grid, boxes and frame in that order. `salvaGraficiConfronto` gathers
 * names and values in the same order of alternatives, since the two lists are matched by index.
 * The chart's fonts, grid and frame come from `PittoreGrafico`, whose painter is also used here
 * directly.
 */
#include "render/boxplot.h"

#include "render/colors.h"
#include "render/cornicegrafico.h"
#include "render/mappecollisioni.h"
#include "render/pngwriter.h"
#include "render/scalaasse.h"

#include "core/analysis/confronto.h"
#include "core/analysis/rapportoconfronto.h"
#include "core/analysis/statistiche.h"
#include "core/text/numberformat.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr std::uint32_t ColoreBordo = 0xFF1A5F8Au;
constexpr std::uint32_t ColoreMedia = 0xFFD62728u;
constexpr std::uint32_t ColoreTesto = 0xFF404040u;
// Taken as a diameter for the replication dots (radius 2) but as a radius for the outlier rings,
// which are therefore 8 pixels across and stand out from the dots.
constexpr double LatoPunto = 4.0;

} // namespace

QImage graficoScatole(const QString& titolo, const std::vector<QString>& nomi,
                      const std::vector<std::vector<double>>& valori, const core::NumberFormat& formato,
                      QSize dimensione)
{
    QImage img = telaGrafico(dimensione);
    if (img.isNull())
        return img;

    // One range over all alternatives puts the boxes on a common axis, so their heights can be
    // compared. The infinities let the first value replace both bounds.
    double minimo = INFINITY, massimo = -INFINITY;
    for (const auto& v : valori)
        for (const double x : v) {
            minimo = std::min(minimo, x);
            massimo = std::max(massimo, x);
        }
    const ScalaAsse scala = scalaAutomatica(minimo, massimo);
    const std::vector<double> tacche = taccheAsse(scala);

    PittoreGrafico grafico(img);
    QPainter& p = grafico.pittore();
    const double larghezzaEtichette = grafico.larghezzaEtichette(tacche, formato);
    const double riga = grafico.riga();
    // The left edge depends on the measured labels: with labels 30 pixels wide it falls at 8 + 30
    // + 6 = 44, and `grigliaOrizzontale` then puts the labels from 8 to 38. The bottom keeps one
    // line free for the names.
    const QRectF piano(QPointF(8.0 + larghezzaEtichette + 6.0, 8.0 + grafico.altezzaTitolo() + 8.0),
                       QPointF(dimensione.width() - 16.0, dimensione.height() - (8.0 + riga + 6.0)));
    // A picture too small for a plot comes back as the white canvas, without title or grid.
    if (piano.width() < 1.0 || piano.height() < 1.0)
        return img;
    const auto py = [&](double v) {
        // Pixel rows grow downwards, so the value is subtracted from the bottom edge. On an axis
        // from 0 to 10 with the bottom at 380 and a height of 340, the value 5 falls at 380 - 0.5
        // × 340 = 210.
        return piano.bottom() - (v - scala.minimo) / (scala.massimo - scala.minimo) * piano.height();
    };

    grafico.titolo(titolo, dimensione.width());
    grafico.grigliaOrizzontale(piano, tacche, py, larghezzaEtichette, formato);

    // At least one column is assumed, so that an empty list of names does not divide by zero.
    const double n = static_cast<double>(std::max<std::size_t>(nomi.size(), 1));
    const double colonna = piano.width() / n;
    // The box takes 60% of its column, up to 120 pixels: a column of 100 gives a box 60 wide,
    // while one of 300 would give 180 and is held at 120.
    const double mezzaScatola = std::min(colonna * 0.3, 60.0);
    for (std::size_t k = 0; k < nomi.size(); ++k) {
        const double centro = piano.left() + colonna * (static_cast<double>(k) + 0.5);
        p.setPen(argb(ColoreTesto));
        p.drawText(QRectF(centro - colonna / 2.0, piano.bottom() + 4.0, colonna, riga),
                   Qt::AlignHCenter | Qt::AlignTop, nomi[k]);
        // Tested after the name is drawn, so an alternative without values keeps its column and
        // its label. `valori` may also be shorter than `nomi`.
        if (k >= valori.size() || valori[k].empty())
            continue;
        const core::ScatolaBaffi s = core::scatolaBaffi(valori[k]);
        const QPen bordo(argb(ColoreBordo), 1.5);
        // Whiskers, then the box over them, the median across it.
        p.setPen(bordo);
        // The whiskers stop at the quartiles instead of running through the box, whose translucent
        // fill would let the line show.
        p.drawLine(QPointF(centro, py(s.baffoBasso)), QPointF(centro, py(s.q1)));
        p.drawLine(QPointF(centro, py(s.q3)), QPointF(centro, py(s.baffoAlto)));
        p.drawLine(QPointF(centro - mezzaScatola / 2.0, py(s.baffoBasso)),
                   QPointF(centro + mezzaScatola / 2.0, py(s.baffoBasso)));
        p.drawLine(QPointF(centro - mezzaScatola / 2.0, py(s.baffoAlto)),
                   QPointF(centro + mezzaScatola / 2.0, py(s.baffoAlto)));
        p.setBrush(argb(ColoreDatiGrafico, 0.35));
        // The upper quartile is the top of the rectangle, because higher values have smaller pixel
        // rows.
        p.drawRect(
            QRectF(QPointF(centro - mezzaScatola, py(s.q3)), QPointF(centro + mezzaScatola, py(s.q1))));
        p.setPen(QPen(argb(ColoreBordo), 2.5));
        p.drawLine(QPointF(centro - mezzaScatola, py(s.mediana)),
                   QPointF(centro + mezzaScatola, py(s.mediana)));
        // The replications as dots beside the box's axis, the values beyond the whiskers as rings.
        p.setPen(Qt::NoPen);
        p.setBrush(argb(ColoreBordo));
        // Every value gets a dot, so one beyond the whiskers shows both as a dot here and as a
        // ring on the axis.
        for (const double x : valori[k])
            p.drawEllipse(QPointF(centro + mezzaScatola * 0.5, py(x)), LatoPunto / 2.0, LatoPunto / 2.0);
        p.setPen(bordo);
        p.setBrush(Qt::NoBrush);
        for (const double x : s.esterni)
            p.drawEllipse(QPointF(centro, py(x)), LatoPunto, LatoPunto);
        p.setPen(Qt::NoPen);
        p.setBrush(argb(ColoreMedia));
        // The mean's diamond, 10 pixels across, is drawn last so that the box, the median and the
        // rings do not hide it.
        const double m = py(s.media);
        p.drawPolygon(QPolygonF({QPointF(centro, m - 5.0), QPointF(centro + 5.0, m), QPointF(centro, m + 5.0),
                                 QPointF(centro - 5.0, m)}));
    }
    grafico.cornice(piano);
    p.end();
    return img;
}

void salvaGraficiConfronto(const core::EsitoConfronto& esito, const std::filesystem::path& cartella,
                           const core::NumberFormat& formato)
{
    std::vector<QString> nomi;
    for (const core::AlternativaAnalizzata& a : esito.alternative)
        nomi.push_back(QString::fromStdString(a.alternativa.nome));
    for (const core::FiguraDataset& f : core::FigureDataset()) {
        if (!f.chiave)
            continue;
        // Each alternative adds one entry, keeping index k on the same alternative in `valori` and
        // `nomi`.
        std::vector<std::vector<double>> valori;
        for (const core::AlternativaAnalizzata& a : esito.alternative)
            valori.push_back(a.valori(f));
        // Small pictures, one per key figure: the fast writer keeps them off the run's time.
        writePngFast(graficoScatole(QString::fromUtf8(f.nome), nomi, valori, formato),
                     cartella / core::NomiConfronto::grafico(f.nome));
    }
}

} // namespace render
