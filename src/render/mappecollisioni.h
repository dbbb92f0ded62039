#pragma once

#include "core/model/collisione.h"
#include "core/model/ostacolo.h"
#include "core/model/scalalegenda.h"
#include "core/text/numberformat.h"
#include <QImage>
#include <QPointF>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace core {
struct Dataset;
struct Modello;
} // namespace core
namespace render {

/// Dot colours of the direction map (ARGB): straight on orange, left blue, right dark green.
inline constexpr std::uint32_t ColoreFR = 0xFFFFA500u;
inline constexpr std::uint32_t ColoreSX = 0xFF0000FFu;
inline constexpr std::uint32_t ColoreDX = 0xFF006400u;
std::uint32_t coloreDirezione(core::Direzione d);

/// What the collision maps and their legends are drawn with: the run's drawing scale, the two
/// map switches, the legend scale, the angle text and the number format. Taken from the model
/// once when a run starts; the settings do not change while it goes on.
struct StileMappe {
    double scala = 2.0;         ///< pixels per metre
    bool energia = true;        ///< the energy map is drawn
    bool direzioni = true;      ///< the direction map is drawn
    core::ScalaLegenda legenda; ///< thresholds and colours of the energy map
    std::string angolo = "15";  ///< the angle box's text, as the direction legend prints it
    core::NumberFormat formato; ///< prints the energy legend's thresholds
};

/// The style of the model's settings, parameters and legend scale.
StileMappe stileMappe(const core::Modello& modello);

/// Pixel size of the collision maps: the working area (m) times `scala` (pixels per metre),
/// each side rounded to the nearest integer, halves to even; 0 × 0 when there is no area.
QSize dimensioneMappe(const core::Dataset& dataset, double scala);

/// Sets the one pixel whose square holds `pixel` (x and y rounded down) to `colore` (ARGB),
/// blended over what is there when the colour is not opaque. Outside the map: nothing.
void disegnaPunto(QImage& mappa, QPointF pixel, std::uint32_t colore);

/// One counted collision as the maps show it: its pixel and its colour on each map.
struct PuntoMappe {
    QPointF pixel;
    std::uint32_t coloreEnergia = 0;   ///< by the legend scale; 0 when the energy map is off
    std::uint32_t coloreDirezione = 0; ///< by the distraction direction
};
/// The dot of a collision at `centro` (m) of energy `energia` (J) in direction `d`, at the
/// style's scale; false when the style asks for neither map.
bool puntoMappe(const StileMappe& stile, core::TPointF centro, double energia, core::Direzione d,
                PuntoMappe& out);

/// Writes `immagine` as a PNG file, replaced atomically. Throws core::Error naming the file when
/// the picture is empty or cannot be written.
void scriviPng(const QImage& immagine, const std::filesystem::path& file);

/// Writes into `cartella` the direction map and its legend (`direzioni`), then the energy map and
/// its legend (`energie`), named by `core::NomiUscita` with `suffisso`; `mappa(true)` and
/// `mappa(false)` give the direction and the energy map, each asked for only when it is written.
/// Throws core::Error as `scriviPng`; the files written before the failure stay.
void salvaImmagini(const std::filesystem::path& cartella, const std::string& suffisso, bool direzioni,
                   bool energie, const std::function<QImage(bool direzioni)>& mappa,
                   const QImage& legendaDirezioni, const QImage& legendaEnergie);

/// The two collision maps of a run and their legends: the energy map (dots coloured by the
/// legend scale) and the direction map (dots coloured by distraction direction), both over the
/// network. The main window and the batch command draw through this one class so that both
/// produce the same pictures.
///
/// Thread safety: every member locks an internal mutex, so the analysis may draw from a worker
/// thread while the user interface takes copies with the `immagine...` accessors. A copy is
/// implicitly shared; the next dot drawn detaches the map, so a copy never changes under its
/// reader.
class MappeCollisioni {
public:
    /// The start of a new picture: both maps of the given size (see `dimensioneMappe`), cleared
    /// to fully transparent. The legends are left as they are.
    void prepara(QSize dimensione);

    /// Obstacles, then links, of `rete` onto both maps at `scala` (pixels per metre), over what
    /// they show.
    void disegnaRete(const core::Rete& rete, double scala);

    /// One counted collision at `centro` (m) of energy `energia` (J) in direction `d`: a dot of the
    /// direction's colour on the direction map and a dot coloured by the legend scale on the
    /// energy map, each when the style asks for that map. The pixel is `centro` × `scala`.
    void punto(const StileMappe& stile, core::TPointF centro, double energia, core::Direzione d);

    /// Redraws the direction legend and the energy legend, each when the style asks for its map.
    void disegnaLegende(const StileMappe& stile);

    /// Writes into `cartella` the direction map and its legend (`direzioni`) and the energy map
    /// and its legend (`energie`), named by `core::NomiUscita` with `suffisso`. Each file is
    /// replaced atomically. Throws core::Error naming the file when a picture is empty or
    /// cannot be written; the files written before it stay.
    void salva(const std::filesystem::path& cartella, const std::string& suffisso, bool direzioni,
               bool energie) const;
    /// The same with the two map switches of the style.
    void salva(const StileMappe& stile, const std::filesystem::path& cartella,
               const std::string& suffisso) const;

    QImage immagineEnergia() const;
    QImage immagineDirezioni() const;
    QImage immagineLegendaEnergie() const;
    QImage immagineLegendaDirezioni() const;

    /// Grows by one at every change of any picture; lets a viewer skip copies when nothing changed.
    std::uint64_t versione() const { return versione_.load(std::memory_order_relaxed); }

    /// Runs `f` on the two maps under the lock (for painters other than the ones above).
    void modifica(const std::function<void(QImage& energia, QImage& direzioni)>& f);

private:
    void cambiato() { versione_.fetch_add(1, std::memory_order_relaxed); }

    mutable std::mutex mutex_;
    QImage energia_;
    QImage direzioni_;
    QImage legendaEnergie_;
    QImage legendaDirezioni_;
    std::atomic<std::uint64_t> versione_{0};
};

} // namespace render
