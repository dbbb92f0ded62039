/*
 * Keeps an energy map and a direction map of collisions, adds dots to them as they come and writes
 * them with their legends as PNG files. `prepara` must come first, since it replaces both maps and
 * dots on a null map are dropped; the network goes in before the dots so that it does not cover
 * them. One mutex guards the maps and legends, and each change ends with `cambiato` while it is
 * held. Slow work, such as legend layout and file writing, is done outside it.
 */
#include "render/mappecollisioni.h"

#include "render/colors.h"
#include "render/legendemappe.h"
#include "render/pittorirete.h"

#include "core/analysis/esecuzioni.h"
#include "core/analysis/scalalegenda.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <QPainter>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace render {

namespace {

int latoPixel(double metri, double scala)
{
    const double lato = core::roundHalfEven(metri * scala);
    // The negated test also catches NaN, and the upper limit keeps the cast to int defined. A side
    // of 0.4 pixels rounds to 0 and is refused.
    if (!(lato >= 1.0) || lato > static_cast<double>(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(lato);
}

// Goes through UTF-16 so that names with non-ASCII characters do not depend on the narrow encoding
// of the platform.
QString percorsoQt(const std::filesystem::path& p)
{
    return QString::fromStdU16String(p.u16string());
}

} // namespace

void scriviPng(const QImage& immagine, const std::filesystem::path& file)
{
    if (immagine.isNull())
        throw core::Error(file.string(), 0, 0, "the picture is empty, nothing to write");
    // QSaveFile writes to a temporary file that replaces the target only on commit, so a failure
    // leaves an existing picture as it was.
    QSaveFile out(percorsoQt(file));
    if (!out.open(QIODevice::WriteOnly) || !immagine.save(&out, "PNG") || !out.commit())
        throw core::Error(file.string(), 0, 0,
                          "the picture cannot be written (" + out.errorString().toStdString() + ")");
}

// `mappa` is called only for the kinds requested, just before the write. The first failure throws
// and leaves the later files unwritten.
void salvaImmagini(const std::filesystem::path& cartella, const std::string& suffisso, bool direzioni,
                   bool energie, const std::function<QImage(bool direzioni)>& mappa,
                   const QImage& legendaDirezioni, const QImage& legendaEnergie)
{
    if (direzioni) {
        scriviPng(mappa(true), cartella / core::NomiUscita::mappaDirezioni(suffisso));
        scriviPng(legendaDirezioni, cartella / core::NomiUscita::legendaDirezioni(suffisso));
    }
    if (energie) {
        scriviPng(mappa(false), cartella / core::NomiUscita::mappaEnergie(suffisso));
        scriviPng(legendaEnergie, cartella / core::NomiUscita::legendaEnergie(suffisso));
    }
}

std::uint32_t coloreDirezione(core::Direzione d)
{
    switch (d) {
    case core::FR:
        return ColoreFR;
    case core::SX:
        return ColoreSX;
    case core::DX:
        return ColoreDX;
    }
    // Reached by a value outside the three directions, which gets the neutral colour.
    return core::ColoreNeutroScala;
}

StileMappe stileMappe(const core::Modello& modello)
{
    StileMappe s;
    s.scala = modello.parametri.scala;
    s.energia = modello.impostazioni.DisegnaCollisioniEnergia;
    s.direzioni = modello.impostazioni.DisegnaCollisioniSbandamento;
    s.legenda = modello.legenda;
    s.angolo = modello.impostazioni.Angolo;
    s.formato = modello.formato;
    return s;
}

QSize dimensioneMappe(const core::Dataset& dataset, double scala)
{
    const int w = latoPixel(dataset.AreaLavoroX, scala);
    const int h = latoPixel(dataset.AreaLavoroY, scala);
    // One unusable side makes the whole size 0 × 0, so callers need only test isEmpty.
    return w > 0 && h > 0 ? QSize(w, h) : QSize(0, 0);
}

void disegnaPunto(QImage& mappa, QPointF pixel, std::uint32_t colore)
{
    // A cast alone would truncate -0.5 to 0 and draw an outside dot in the first column; floor
    // gives -1, which is rejected below.
    const double fx = std::floor(pixel.x());
    const double fy = std::floor(pixel.y());
    // Also rejects NaN.
    if (!(fx >= 0.0 && fy >= 0.0 && fx < mappa.width() && fy < mappa.height()))
        return;
    const int x = static_cast<int>(fx);
    const int y = static_cast<int>(fy);
    // An opaque colour is the same number in premultiplied form, so it can be stored directly.
    // Other colours or formats go through the painter, which blends and converts.
    if (qAlpha(colore) == 255 && mappa.format() == QImage::Format_ARGB32_Premultiplied) {
        // The common case, thousands of times per run: an opaque dot just replaces the pixel.
        reinterpret_cast<QRgb*>(mappa.scanLine(y))[x] = colore;
        return;
    }
    QPainter p(&mappa);
    p.fillRect(QRect(x, y, 1, 1), argb(colore));
}

void MappeCollisioni::prepara(QSize dimensione)
{
    QImage vuota;
    if (!dimensione.isEmpty()) {
        vuota = QImage(dimensione, QImage::Format_ARGB32_Premultiplied);
        if (!vuota.isNull())
            vuota.fill(Qt::transparent);
    }
    // A deep copy made before locking; merely shared pixels would have to be separated at the
    // first write, under the lock.
    QImage seconda = vuota.copy();
    std::lock_guard lock(mutex_);
    energia_ = std::move(vuota);
    direzioni_ = std::move(seconda);
    cambiato();
}

void MappeCollisioni::disegnaRete(const core::Rete& rete, double scala)
{
    if (rete.Ostacoli.empty() && rete.Archi.empty())
        return;
    std::lock_guard lock(mutex_);
    // Both maps get the same network, with the links over the obstacles.
    for (QImage* mappa : {&energia_, &direzioni_}) {
        disegnaOstacoli(*mappa, rete, scala);
        disegnaArchi(*mappa, rete, scala);
    }
    cambiato();
}

// Returns false and leaves `out` untouched when the style wants neither map. Without the energy
// map its colour is just 0, and the scale is not searched.
bool puntoMappe(const StileMappe& stile, core::TPointF centro, double energia, core::Direzione d,
                PuntoMappe& out)
{
    if (!stile.direzioni && !stile.energia)
        return false;
    out.pixel = pixelDaMetri(centro, stile.scala);
    out.coloreEnergia =
        stile.energia ? core::ColoreDaScala(energia, stile.legenda.ScalaEnergie, stile.legenda.ScalaColori)
                      : 0;
    out.coloreDirezione = coloreDirezione(d);
    return true;
}

void MappeCollisioni::punto(const StileMappe& stile, core::TPointF centro, double energia, core::Direzione d)
{
    // Position and colours are worked out before locking, so the lock covers only the pixel
    // writes.
    PuntoMappe p;
    if (!puntoMappe(stile, centro, energia, d, p))
        return;
    std::lock_guard lock(mutex_);
    if (stile.direzioni)
        disegnaPunto(direzioni_, p.pixel, p.coloreDirezione);
    if (stile.energia)
        disegnaPunto(energia_, p.pixel, p.coloreEnergia);
    cambiato();
}

void MappeCollisioni::disegnaLegende(const StileMappe& stile)
{
    // Drawn outside the lock: text layout is the slow part and touches no shared picture.
    QImage direzioni = stile.direzioni ? legendaDirezioni(stile) : QImage();
    QImage energie = stile.energia ? legendaEnergie(stile) : QImage();
    std::lock_guard lock(mutex_);
    // A legend the style does not ask for keeps its earlier picture.
    if (stile.direzioni)
        legendaDirezioni_ = std::move(direzioni);
    if (stile.energia)
        legendaEnergie_ = std::move(energie);
    cambiato();
}

void MappeCollisioni::salva(const std::filesystem::path& cartella, const std::string& suffisso,
                            bool direzioni, bool energie) const
{
    QImage mappaDirezioni, legDirezioni, mappaEnergia, legEnergie;
    {
        // All four are taken under one lock, so they belong to the same moment. The copies only
        // share pixels; a dot drawn during the writing detaches the live map and leaves these
        // unchanged.
        std::lock_guard lock(mutex_);
        mappaDirezioni = direzioni_;
        legDirezioni = legendaDirezioni_;
        mappaEnergia = energia_;
        legEnergie = legendaEnergie_;
    }
    salvaImmagini(
        cartella, suffisso, direzioni, energie, [&](bool d) { return d ? mappaDirezioni : mappaEnergia; },
        legDirezioni, legEnergie);
}

void MappeCollisioni::salva(const StileMappe& stile, const std::filesystem::path& cartella,
                            const std::string& suffisso) const
{
    salva(cartella, suffisso, stile.direzioni, stile.energia);
}

QImage MappeCollisioni::immagineEnergia() const
{
    // The lock covers only the shared copy; later drawing does not alter the picture returned.
    std::lock_guard lock(mutex_);
    return energia_;
}

QImage MappeCollisioni::immagineDirezioni() const
{
    std::lock_guard lock(mutex_);
    return direzioni_;
}

QImage MappeCollisioni::immagineLegendaEnergie() const
{
    std::lock_guard lock(mutex_);
    return legendaEnergie_;
}

QImage MappeCollisioni::immagineLegendaDirezioni() const
{
    std::lock_guard lock(mutex_);
    return legendaDirezioni_;
}

// `f` gets the live maps, not copies, and runs under the lock, so other threads' dots wait until
// it returns. It must not keep the references for later use.
void MappeCollisioni::modifica(const std::function<void(QImage& energia, QImage& direzioni)>& f)
{
    std::lock_guard lock(mutex_);
    f(energia_, direzioni_);
    cambiato();
}

} // namespace render
