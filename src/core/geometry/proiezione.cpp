#include "core/geometry/proiezione.h"

#include "core/geometry/geometria.h"
#include "core/geometry/impronta.h"

#include <cstdint>

namespace core {

namespace {

/// The stepping shared by the vehicle and the obstacle projections. `cerca(e, i, impronta, centro)`
/// returns the index of the first target that the footprint of examined observation e meets at
/// step i (writing the meeting point to `centro`), or -1.
/// `ultimoPasso` bounds the steps (inclusive); the reset of the record is `azzera` plus what
/// `azzeraExtra` adds.
template <class Cerca, class AzzeraExtra>
bool proietta(const Traiettorie& traiettorie, int T, int V, double angolo, double DurataDistrazione,
              TCollisione& rec, std::int64_t ultimoPasso, Cerca cerca, AzzeraExtra azzeraExtra)
{
    const std::int64_t istanti = static_cast<std::int64_t>(traiettorie.size());
    if (T < 1 || T >= istanti || V < 0 || static_cast<std::size_t>(V) >= traiettorie.conta(T))
        return false; // outside the table: nothing to project, the record is left alone
    const Veicolo& e = traiettorie[T][V];
    const int p = traiettorie.indiceDi(T - 1, e.chiave);
    rec.ID_VeicoloEsame_IstantePrecedente = p;
    if (p < 0)
        return false;
    const Veicolo& s = traiettorie[T - 1][p];
    if (s.Velocita <= 0.0)
        return false;

    rec.azzera();
    azzeraExtra(rec);
    PianoProiezione piano;
    // Two observations at the same time give no time step to count the distraction in.
    if (!pianificaProiezione(e, s, T, istanti, angolo, DurataDistrazione, piano))
        return false;
    const std::int64_t ultimo = piano.ultimo > ultimoPasso ? ultimoPasso : piano.ultimo;

    Impronta impronta{};
    for (std::int64_t i = T; i <= ultimo; ++i) {
        if (rec.Collisione[FR] && rec.Collisione[SX] && rec.Collisione[DX])
            break;
        const double t = piano.tempo(i);
        const double d = piano.distanza(t);
        for (const Direzione dir : {FR, SX, DX}) {
            if (rec.Collisione[dir])
                continue;
            costruisciImpronta(s, dir, d, piano.rotte[dir], impronta);
            TPointF centro{};
            const int j = cerca(e, i, impronta, centro);
            if (j >= 0)
                registraColpo(rec, dir, j, t, i, impronta, centro);
        }
    }
    return rec.qualcuna();
}

} // namespace

bool DistrazioneConCollisione(const Traiettorie& traiettorie, int T, int V, double angolo,
                              double DurataDistrazione, TCollisione& Collisione)
{
    // The candidates are the vehicles actually observed at each step, so the steps end at the
    // last instant of the table.
    const auto ultimoIstante = static_cast<std::int64_t>(traiettorie.size()) - 1;
    auto cerca = [&](const Veicolo& e, std::int64_t i, const Impronta& impronta, TPointF& centro) {
        const auto candidati = traiettorie[static_cast<std::size_t>(i)];
        for (std::size_t j = 0; j < candidati.size(); ++j) {
            if (candidati[j].identificativo == e.identificativo)
                continue; // never itself
            if (VeicoliInCollisione(candidati[j], impronta, centro))
                return static_cast<int>(j);
        }
        return -1;
    };
    return proietta(traiettorie, T, V, angolo, DurataDistrazione, Collisione, ultimoIstante, cerca,
                    [](TCollisione&) {});
}

bool CollisioneConOstacoli(const Traiettorie& traiettorie, const std::vector<Ostacolo>& Ostacoli, int T,
                           int V, double angolo, double DurataDistrazione, TCollisione& CollisioneOstacolo)
{
    // Obstacles do not move, so the steps may run past the table's last instant.
    auto cerca = [&](const Veicolo&, std::int64_t, const Impronta& impronta, TPointF& centro) {
        const std::array<TPointF, 4> s{impronta[0], impronta[1], impronta[2], impronta[3]};
        for (std::size_t j = 0; j < Ostacoli.size(); ++j)
            if (VeicoloOstacoloInCollisione(Ostacoli[j], s, centro))
                return static_cast<int>(j);
        return -1;
    };
    return proietta(traiettorie, T, V, angolo, DurataDistrazione, CollisioneOstacolo, INT64_MAX, cerca,
                    [](TCollisione& rec) {
                        rec.AngoloFraRetteOstacolo = {-1.0, -1.0, -1.0};
                    });
}

} // namespace core
