/*
 * Turns the values of grid cells into banded colour maps with legends. A pane's values give a
 * range, the range gives ten bands, and the bands give a picture of one pixel per cell that is
 * stretched over the grey network and the grid lines. The network is painted once as a coverage
 * and then only read, so many maps and both threads can share it, provided it has the size of
 * their canvas. The maps are either returned in memory, to be saved later, or painted and written
 * directly to disk.
 */
#include "render/mappearee.h"

#include "render/colors.h"
#include "render/legendemappe.h"
#include "render/mappecollisioni.h"
#include "render/pittorirete.h"
#include "render/pngwriter.h"

#include "core/model/modello.h"
#include "core/text/textfile.h"

#include <QFont>
#include <QPainter>

#include <atomic>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace render {

namespace {

/// 96 dots per inch, so that point sizes of 72/96 of a pixel size give exact pixel sizes.
constexpr int PuntiPerMetro = 3780;

// The caller's `spigoli` picks the vertex list out of an element, so one loop serves links and
// obstacles. Each polygon is blended separately, so overlaps grow denser: two links at 0.3 give
// 0.3 + 0.7 · 0.3 = 0.51.
void riempiPoligoni(QPainter& p, const auto& elementi, auto spigoli, double scala, double opacita)
{
    p.setOpacity(opacita);
    for (const auto& e : elementi)
        p.drawPolygon(poligonoPixel(spigoli(e), scala));
}

/// The network under the model's maps (see `coperturaReteAree`).
QImage reteAree(const core::Modello& m, QSize dimensione)
{
    return coperturaReteAree(m.rete, m.parametri.scala, dimensione);
}

} // namespace

QImage coperturaReteAree(const core::Rete& rete, double s, QSize dimensione)
{
    QImage img(dimensione, QImage::Format_Alpha8);
    if (img.isNull())
        return img;
    // A new QImage has undefined pixels, and the blending below builds on what is already there.
    img.fill(0);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // Only the alpha of this brush reaches an 8-bit alpha picture; the grey itself is added in
    // `dipingiMappaAree`.
    p.setBrush(argb(ColoreReteAree));
    riempiPoligoni(
        p, rete.Archi, [](const core::Arco& a) -> const auto& { return a.ArcoDisegno_Vettore_Spigoli; }, s,
        OpacitaArchiAree);
    riempiPoligoni(
        p, rete.Ostacoli,
        [](const core::Ostacolo& o) -> const auto& { return o.OstacoloDisegno_Vettore_Spigoli; }, s,
        OpacitaOstacoliAree);
    return img;
}

namespace {

/// The cells in their band colours, one pixel per cell, band 0 (and no band) transparent.
QImage celle(const core::GriglieAree& g, const std::vector<double>& valori, const IntervalloAree& r)
{
    QImage img(static_cast<int>(g.colonne()), static_cast<int>(g.righe()),
               QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    for (std::size_t j = 0; j < g.righe(); ++j) {
        auto* riga = reinterpret_cast<QRgb*>(img.scanLine(static_cast<int>(j)));
        for (std::size_t i = 0; i < g.colonne(); ++i) {
            // The values lie row after row: with 5 columns, row 2 and column 3 are at 2 · 5 + 3 =
            // 13. The caller must have checked the list's length with `disegnabile`.
            const int banda = bandaAree(valori[j * g.colonne() + i], r);
            // The colours go unconverted into a premultiplied picture, which holds only while each
            // is fully opaque or 0; a translucent band colour would need qPremultiply.
            riga[i] = banda < 0 ? 0u : ColoriBandeAree[static_cast<std::size_t>(banda)]; // opaque or 0
        }
    }
    return img;
}

} // namespace

// NaN fails both comparisons and so leaves the range alone. As max starts at 0, a list of negative
// values still ranges up to 0. The values 2 and 12 give a passo of 1.
IntervalloAree intervalloAree(const std::vector<double>& valori)
{
    IntervalloAree r;
    for (const double v : valori) {
        if (v < r.min)
            r.min = v;
        if (v > r.max)
            r.max = v;
    }
    r.passo = (r.max - r.min) / 10.0;
    return r;
}

// With min 2 and passo 1, the value 7.5 falls in band 5 (7 <= 7.5 < 8). The maximum, 12, is below
// no upper limit in the loop and reaches band 9 by the last line, which has no upper bound, so
// rounding in limite(10) cannot push it out. When passo is 0 every half-open interval is empty,
// and the last line decides alone.
int bandaAree(double v, const IntervalloAree& r)
{
    for (int n = 0; n <= 8; ++n)
        if (r.limite(n) <= v && v < r.limite(n + 1))
            return n;
    return v >= r.limite(9) ? 9 : -1;
}

QStringList etichetteLegendaAree(const IntervalloAree& r, const core::NumberFormat& formato)
{
    const auto F = [&](double x) { return QString::fromStdString(formato.pattern(x, ",0.0")); };
    QStringList etichette;
    // The last label also shows an upper bound, limite(10), although `bandaAree` sets none for
    // band 9.
    for (int n = 0; n < 10; ++n)
        etichette << F(r.limite(n)) + QStringLiteral(" <= E < ") + F(r.limite(n + 1));
    return etichette;
}

QImage legendaAree(double scala, const IntervalloAree& r, const core::NumberFormat& formato)
{
    // Works on a copy because band 0 is transparent on the maps and its swatch would vanish on the
    // white ground.
    std::array<std::uint32_t, 10> campioni = ColoriBandeAree;
    campioni[0] = ColoreCampioneBandaZero;
    // The texts may reach to 280 units in a picture 260 wide, so a long label is cut by the
    // picture's edge.
    return legendaConCampioni(scala, 260.0, 230.0, campioni, QString::fromLatin1(TitoloLegendaAree),
                              etichetteLegendaAree(r, formato), 280);
}

namespace {

/// A map of the model's working area × scale, for `dipingi`; null when it has no pixel.
QImage tela(const core::Modello& m)
{
    const QSize dimensione = dimensioneMappe(m.dataset, m.parametri.scala);
    if (dimensione.isEmpty())
        return {};
    // Left uninitialised on purpose: `dipingiMappaAree` overwrites every pixel before it blends
    // anything.
    QImage img(dimensione, QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(PuntiPerMetro);
    img.setDotsPerMeterY(PuntiPerMetro);
    return img;
}

/// Paints a pane's map onto `img`, a picture made by `tela`, whatever it held before; `rete` is
/// the network of `reteAree` at the same size.
void dipingi(QImage& img, const QImage& rete, const core::Modello& m, core::MembroAree membro,
             core::PannelloAree pannello, const std::vector<double>& valori, const IntervalloAree& r)
{
    const core::GriglieAree& g = m.risultati.aree;
    dipingiMappaAree(
        img, rete, m.parametri.scala, g.LatoArea, g.righe(), g.colonne(), celle(g, valori, r),
        QString::fromUtf8(core::definizione(membro).intestazioni[static_cast<std::size_t>(pannello)]));
}

} // namespace

// Works from the bottom up: network, grid lines, cells, header. The pixels are accessed directly,
// so `img` must be in a premultiplied 32-bit format and `rete` must have one byte per pixel and
// cover the whole of `img`.
void dipingiMappaAree(QImage& img, const QImage& rete, double s, double lato, std::size_t righe,
                      std::size_t colonne, const QImage& colori, const QString& intestazione)
{
    // One premultiplied grey for each possible coverage, so that the loop below only looks colours
    // up. Coverage 0 gives a fully transparent pixel, and coverage 128 gives 0x80404040.
    std::array<QRgb, 256> grigio{};
    for (int a = 0; a < 256; ++a)
        grigio[static_cast<std::size_t>(a)] =
            qPremultiply((ColoreReteAree & 0x00FFFFFFu) | (static_cast<QRgb>(a) << 24));
    const int larghezza = img.width(), altezza = img.height();
    for (int y = 0; y < altezza; ++y) {
        const uchar* copertura = rete.constScanLine(y);
        auto* riga = reinterpret_cast<QRgb*>(img.scanLine(y));
        // A plain assignment, not a blend: it wipes the map painted before, which is what lets a
        // canvas be reused without clearing.
        for (int x = 0; x < larghezza; ++x)
            riga[x] = grigio[copertura[x]];
    }
    const double w = img.width(), h = img.height();
    // Positions are multiplied out from the unrounded side, so errors do not add up: a side of
    // 12.5 puts the edges at 0, 12.5, 25 and 37.5.
    const double P = s * lato; // side of a cell in pixels, unrounded

    QPainter p(&img);
    // Grid lines at every cell edge: each edge is the right one of a cell and the left one of the
    // next, drawn once. What lies beyond the picture is clipped.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setOpacity(1.0);
    p.setPen(QPen(argb(ColoreLineeAree), 1.0));
    // The bound is inclusive because n columns have n + 1 edges; the second condition stops at the
    // picture's edge.
    for (std::size_t i = 0; i <= colonne && static_cast<double>(i) * P <= w; ++i)
        p.drawLine(QPointF(static_cast<double>(i) * P, 0.0), QPointF(static_cast<double>(i) * P, h));
    for (std::size_t j = 0; j <= righe && static_cast<double>(j) * P <= h; ++j)
        p.drawLine(QPointF(0.0, static_cast<double>(j) * P), QPointF(w, static_cast<double>(j) * P));

    // Cells: one picture of a pixel per cell stretched over the grid, each pixel covering the
    // cell's square (i·P, j·P) – ((i+1)·P, (j+1)·P), which fills the squares as tiles.
    p.setOpacity(OpacitaCelleAree);
    // Smoothing would mix neighbouring cells into colours that belong to no band.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(0.0, 0.0, static_cast<double>(colonne) * P, static_cast<double>(righe) * P), colori);

    // Header.
    p.setOpacity(1.0);
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    // A size of 14 · s pixels written in points: at the 96 dots per inch set by `tela`, a scale of
    // 4 gives 42 points, or 56 pixels.
    font.setPointSizeF(14.0 * s * 72.0 / 96.0);
    p.setFont(font);
    p.setPen(argb(ColoreIntestazioneAree));
    // TextDontClip lets a header longer than the 400 · s box run on instead of being cut.
    p.drawText(QRectF(QPointF(5.0 * s, 5.0 * s), QPointF(400.0 * s, 25.0 * s)),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, intestazione);
    p.end();
}

namespace {

// The length test protects the indexing in `celle`, which would read past the end of a shorter
// list.
bool disegnabile(const core::Modello& m, const std::vector<double>& valori)
{
    const core::GriglieAree& g = m.risultati.aree;
    return g.presenti() && valori.size() == g.righe() * g.colonne();
}

} // namespace

QImage mappaAree(const core::Modello& m, core::MembroAree membro, core::PannelloAree pannello,
                 const std::vector<double>& valori, const IntervalloAree& r)
{
    // Values that do not fit the grids give a null picture too.
    if (!disegnabile(m, valori))
        return {};
    QImage img = tela(m);
    if (!img.isNull())
        dipingi(img, reteAree(m, img.size()), m, membro, pannello, valori, r);
    return img;
}

namespace {

// `rete` must come from the same model: it and the canvas of `tela` both take their size from
// `dimensioneMappe`, and so match.
ImmaginiAree disegnaMembro(const core::Modello& m, const QImage& rete, core::MembroAree membro)
{
    ImmaginiAree out;
    if (!m.risultati.aree.presenti())
        return out;
    for (const core::PannelloAree pannello : core::PannelliAree) {
        const auto n = static_cast<std::size_t>(pannello);
        const std::vector<double> valori = core::valoriPannello(m.risultati.aree, membro, pannello);
        const IntervalloAree r = intervalloAree(valori);
        // A pane that cannot be drawn keeps a null map but still gets its legend.
        QImage img = disegnabile(m, valori) ? tela(m) : QImage();
        if (!img.isNull())
            dipingi(img, rete, m, membro, pannello, valori, r);
        out.mappe[n] = img;
        out.legende[n] = legendaAree(m.parametri.scala, r, m.formato);
    }
    return out;
}

QImage reteAree(const core::Modello& m)
{
    const QSize dimensione = dimensioneMappe(m.dataset, m.parametri.scala);
    // When this is null `tela` is null as well, so the missing coverage is never read.
    return dimensione.isEmpty() ? QImage() : reteAree(m, dimensione);
}

} // namespace

ImmaginiAree disegnaAree(const core::Modello& m, core::MembroAree membro)
{
    return disegnaMembro(m, reteAree(m), membro);
}

std::array<ImmaginiAree, core::NumeroMembriAree> disegnaAree(const core::Modello& m)
{
    std::array<ImmaginiAree, core::NumeroMembriAree> out;
    if (!m.risultati.aree.presenti())
        return out;
    const QImage rete = reteAree(m);
    // The slot follows the member's own value, not its position in the loop.
    for (const core::DefinizioneMembroAree& d : core::MembriAree())
        out[static_cast<std::size_t>(d.membro)] = disegnaMembro(m, rete, d.membro);
    return out;
}

void salvaImmaginiAree(const ImmaginiAree& immagini, core::MembroAree membro,
                       const std::filesystem::path& cartella, const std::string& T, const std::string& M)
{
    core::creaCartella(cartella);
    for (const core::PannelloAree p : core::PannelliAree)
        writePngFast(immagini.mappe[static_cast<std::size_t>(p)],
                     cartella / core::nomeFileAree(membro, p, core::FileAree::Mappa, T, M));
    for (const core::PannelloAree p : core::PannelliAree)
        writePngFast(immagini.legende[static_cast<std::size_t>(p)],
                     cartella / core::nomeFileAree(membro, p, core::FileAree::Legenda, T, M));
}

void dipingiESalvaAree(const core::Modello& m, const std::filesystem::path& cartella)
{
    core::creaCartella(cartella);
    const std::string& T = m.impostazioni.TempoDistrazione;
    const std::string& M = m.impostazioni.LimiteEnergiaMinima;
    // One map to paint. The range is kept for the legend, and the error waits here until both
    // painters are done.
    struct Mappa {
        core::MembroAree membro;
        core::PannelloAree pannello;
        IntervalloAree intervallo;
        std::exception_ptr errore;
    };
    // Filled completely before the second thread starts and never resized afterwards, so
    // references to its elements stay valid.
    std::vector<Mappa> mappe;
    for (const core::DefinizioneMembroAree& d : core::MembriAree())
        for (const core::PannelloAree p : core::PannelliAree)
            mappe.push_back({d.membro, p, {}, nullptr});
    // Two painters take the maps in turn, each with a picture of its own that serves all its
    // maps: no fresh memory to clear for each.
    QImage img = tela(m);
    const QImage rete = img.isNull() ? QImage() : reteAree(m, img.size());
    std::atomic<std::size_t> prossima{0};
    const auto dipingiLe = [&](QImage& pittura) {
        // fetch_add returns the old value, so each index goes to exactly one painter, and no two
        // threads touch the same element. A painter stops at its first index past the end.
        for (std::size_t k; (k = prossima.fetch_add(1)) < mappe.size();) {
            Mappa& mappa = mappe[k];
            // An exception leaving a thread's function would end the program; caught here, it also
            // lets the remaining maps be written.
            try {
                const std::vector<double> valori =
                    core::valoriPannello(m.risultati.aree, mappa.membro, mappa.pannello);
                mappa.intervallo = intervalloAree(valori);
                if (!pittura.isNull() && disegnabile(m, valori))
                    dipingi(pittura, rete, m, mappa.membro, mappa.pannello, valori, mappa.intervallo);
                // For an undrawable pane the canvas still holds the previous map, so a null
                // picture is passed in its place.
                writePngFast(
                    disegnabile(m, valori) ? pittura : QImage(),
                    cartella / core::nomeFileAree(mappa.membro, mappa.pannello, core::FileAree::Mappa, T, M));
            } catch (...) {
                mappa.errore = std::current_exception();
            }
        }
    };
    {
        std::thread altro;
        // hardware_concurrency may return 0 when the number is unknown; the calling thread then
        // paints all the maps alone.
        if (!img.isNull() && std::thread::hardware_concurrency() > 1)
            altro = std::thread([&] {
                QImage suo = tela(m);
                dipingiLe(suo);
            });
        dipingiLe(img);
        // The thread uses this function's locals by reference, and its ranges and errors are read
        // below, so it must have ended first.
        if (altro.joinable())
            altro.join();
    }
    // Frees the large canvas before the legends are drawn.
    img = QImage();
    // Goes through the list in its own order, so the error reported does not depend on which
    // thread failed first.
    for (const Mappa& mappa : mappe)
        if (mappa.errore)
            std::rethrow_exception(mappa.errore);
    // The legends follow the maps, as a window saves them.
    for (const Mappa& mappa : mappe)
        writePngFast(legendaAree(m.parametri.scala, mappa.intervallo, m.formato),
                     cartella /
                         core::nomeFileAree(mappa.membro, mappa.pannello, core::FileAree::Legenda, T, M));
}

} // namespace render
