#pragma once

#include "core/model/collisione.h"
#include "core/model/ostacolo.h"
#include "core/model/rigatabella.h"
#include "core/model/traiettorie.h"
#include "core/text/numberformat.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The collision animation steps through the instants of the trajectory table. A step paints
// the vehicles of one instant and, stepping forward, replays every distraction of the last
// instants that ends in a collision exactly at the time shown. The functions here decide what a
// step paints; the pictures are painted by render (one painter for the window and the batch
// command).

/// Half-width of the window in which a typed time names an instant, s (both sides strict).
inline constexpr double kTolleranzaIstante = 0.01;
/// Half-width of the window in which a collision time falls on the shown time, s (both sides strict).
inline constexpr double kTolleranzaCollisione = 0.001;

/// Time of instant i: the time of its entry 0, s.
double tempoIstante(const Traiettorie& tr, std::size_t i);

/// Where a step lands: the instant it paints, and whether the typed time named an instant.
/// Without a match the step paints instant 0 and the time shown is left as typed.
struct Approdo {
    int istante = 0;
    bool trovato = false;
};

/// "forward" from the time `v`: the first instant i from 0 to size - 2 (instants without entries
/// skipped) whose time lies within `kTolleranzaIstante` of v gives i + 1. The last instant is
/// never matched, so a step forward from it lands on instant 0.
Approdo approdoAvanti(const Traiettorie& tr, double v);
/// "back" from the time `v`: the first instant i from 1 to size - 1 that matches gives i - 1.
Approdo approdoIndietro(const Traiettorie& tr, double v);
/// The first instant from `primo` on whose time matches `v` (within `kTolleranzaIstante`), -1 when none.
int istanteAlTempo(const Traiettorie& tr, double v, std::size_t primo = 0);

/// Why the table cannot be stepped through: no table, fewer than two instants, or a time step
/// (see `passoAnimazione`) of 0 or not a number. Empty when it can; a step reads the table only then.
std::string motivoSenzaAnimazione(const Traiettorie& tr);

/// The time step the replay counts the distraction in: t(L / 2) - t(L / 2 - 1), L the number of
/// instants (integer division), s; not a number with fewer than two instants.
double passoAnimazione(const Traiettorie& tr);

/// The number typed in a box. Throws core::Error naming the box (`casella`, its label) and the
/// text when the text is not a number in `formato`.
double numeroDellaCasella(const NumberFormat& formato, std::string_view testo, std::string_view casella);

/// The numbers a forward step reads from the settings.
struct ImpostazioniAnimazione {
    double scala = 2.0;   ///< pixels per metre
    double angolo = 15.0; ///< veer angle of the side directions, degrees
    double durata = 3.0;  ///< maximum distraction time, s
    /// Skips at once the entries that cannot hit anything at the shown time (checked with the
    /// footprints and boxes of the projections); the frame is the same either way.
    bool sfoltisci = true;
};

/// Four footprint corners in pixels, [0] to [3].
using SagomaPixel = std::array<TPointF, 4>;
/// A line in pixels.
struct SegmentoPixel {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const SegmentoPixel&, const SegmentoPixel&) = default;
};

/// The footprint painted for a vehicle whose corner [0] is at (X, Y) pixels, stored in single
/// precision, with extent `W` along the heading `angolo` (degrees) and `H` across it (pixels):
/// the rectangle of `ValutaSpigoliDelVeicolo`.
SagomaPixel sagomaVeicolo(double X, double Y, double W, double H, double angolo);

/// The cross on a collision point `centro` (m): arms of total length `lunghezza` (m), the
/// horizontal one first, at `scala` pixels per metre.
std::array<SegmentoPixel, 2> croceCollisione(TPointF centro, double lunghezza, double scala);

/// One direction of a replayed distraction whose collision falls on the shown time.
struct ProiezioneAnimata {
    Direzione direzione = FR;
    SagomaPixel sagoma{};                 ///< the vehicle at the collision (red)
    std::array<SegmentoPixel, 2> croce{}; ///< on the collision point
    friend bool operator==(const ProiezioneAnimata&, const ProiezioneAnimata&) = default;
};

/// A replayed distraction of entry `voce` of instant `istante` (against the vehicles, or against
/// the obstacles) with at least one direction colliding at the shown time.
struct ColpoAnimato {
    int istante = 0;
    int voce = 0;
    bool controOstacoli = false;
    SagomaPixel partenza{};                    ///< the vehicle where its distraction began (blue)
    std::vector<ProiezioneAnimata> proiezioni; ///< the matching directions, in the order FR, SX, DX
    friend bool operator==(const ColpoAnimato&, const ColpoAnimato&) = default;
};

/// An entry of the table examined by the analysis: instant T (at least 1) and its index there.
struct VoceEsaminata {
    int istante = 0;
    int voce = 0;
};

/// What a step paints on the collision map layer, cleared first: the vehicles of `istante`, then,
/// with `rete`, the network's obstacles and links, then the replayed distractions in order.
struct QuadroAnimazione {
    int istante = 0;
    bool rete = false;
    std::int64_t passi = 0; ///< instants replayed back from `istante` (0 when none are)
    std::vector<ColpoAnimato> colpi;
};

/// The frame of a step forward that landed on instant c. With N the distraction time over the
/// time step (`passoAnimazione`) rounded half to even, and only when c > N: every entry of the
/// instants c - N + 1 .. c, in order, whose key is also at two instants before, is projected
/// against the vehicles and then, with obstacles, against them (the projections of the analysis);
/// each projection whose collision in some direction falls on the time of c (within
/// `kTolleranzaCollisione`) is replayed. `anche`, when given, is replayed as well if it is not
/// among them (the collision of a row of the results table). A table that fails
/// `motivoSenzaAnimazione`, or a c that is not one of its instants, replays nothing. Never reads
/// past the last instant.
QuadroAnimazione quadroAvanti(const Traiettorie& tr, const std::vector<Ostacolo>& ostacoli, int c,
                              const ImpostazioniAnimazione& imp, const VoceEsaminata* anche = nullptr);

/// The frame of a step back that landed on instant c: its vehicles only.
QuadroAnimazione quadroIndietro(int c);

/// A row of the individual collisions table as a replay: the examined entry and the instant of
/// its collision (the earliest of its directions).
struct ReplayDellaRiga {
    VoceEsaminata esaminata;
    int istante = 0;
};

/// Finds in the loaded table the row's examined vehicle (its key, at the instant after the row's
/// time) and the instant of the row's earliest collision time. Times are matched within
/// `kTolleranzaIstante`, numbers read with `formato`. Throws core::Error with a short message
/// when the row does not belong to the loaded table.
ReplayDellaRiga replayDellaRiga(const Traiettorie& tr, const NumberFormat& formato, const RigaTabella& riga);

} // namespace core
