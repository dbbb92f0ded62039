#pragma once

#include "core/model/collisione.h"
#include "core/model/ostacolo.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace render {

struct StileMappe;

/// The collision maps of a run drawn only when they are saved: the dots are kept as a short
/// list (10 bytes each: the position and the two colours as places in a small palette) and
/// painted, in the order they came, onto one map at a time, which
/// gives the same pictures as `MappeCollisioni` with a fraction of the memory. For runs that
/// show nothing while they work (the batch command); the map size may be given after the dots.
class MappeDifferite {
public:
    /// The size of the maps (see `dimensioneMappe`). Keeps what was drawn.
    void prepara(QSize dimensione) { dimensione_ = dimensione; }
    /// The start of a new picture: the dots so far are dropped; `rete`, which must outlive the
    /// painting, will lie under the new ones at `scala` (pixels per metre).
    void disegnaRete(const core::Rete& rete, double scala);
    /// One counted collision, as `MappeCollisioni::punto`.
    void punto(const StileMappe& stile, core::TPointF centro, double energia, core::Direzione d);
    /// Draws the legends, as `MappeCollisioni::disegnaLegende`.
    void disegnaLegende(const StileMappe& stile);
    /// Paints and writes the pictures the style asks for, as `MappeCollisioni::salva`.
    void salva(const StileMappe& stile, const std::filesystem::path& cartella,
               const std::string& suffisso) const;

    /// Gives back the memory of the dots once the maps are written (a long run holds millions):
    /// until the next `disegnaRete` the maps cannot be painted again.
    void rilascia();

    /// The direction map or the energy map as `salva` paints it.
    QImage mappaDirezioni() const { return dipingi(true); }
    QImage mappaEnergia() const { return dipingi(false); }

private:
    struct Punto {
        float x, y; // pixel position, already rounded to single precision
    };
    /// The dots over `mappa`, in the order drawn, in their direction or energy colours.
    void dipingiPunti(QImage& mappa, bool direzioni) const;
    /// The colours of a dot as places in `tavolozza_`.
    struct Colori {
        std::uint8_t energia, direzione;
    };
    QImage dipingi(bool direzioni) const;
    /// The place of `colore` in the palette, added when new.
    std::uint8_t indiceColore(std::uint32_t colore);

    QSize dimensione_;
    const core::Rete* rete_ = nullptr;
    double scalaRete_ = 0.0;
    /// The dots in blocks of `kPuntiPerBlocco` (4 MB of positions and 1 MB of colours): no
    /// copy of the whole list as it grows, few allocations for tens of millions of dots, and
    /// room for large pages.
    static constexpr std::size_t kPuntiPerBlocco = std::size_t{1} << 19;
    std::vector<std::vector<Punto>> punti_;
    std::vector<std::vector<Colori>> colori_; // same blocks as `punti_`
    /// The colours the dots use: the scale's and the directions', a dozen or so.
    std::vector<std::uint32_t> tavolozza_;
    bool rilasciati_ = false;
    QImage legendaDirezioni_;
    QImage legendaEnergie_;
};

} // namespace render
