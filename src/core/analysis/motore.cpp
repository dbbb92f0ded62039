#include "core/analysis/motore.h"

#include "core/geometry/geometria.h"
#include "core/geometry/impronta.h"
#include "core/geometry/indice.h"
#include "core/geometry/proiezione.h"

#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>

namespace core {

void ScansioneRiferimento(const Traiettorie& tr, const std::vector<Ostacolo>& ostacoli,
                          const ParametriScansione& par, OspiteScansione& ospite)
{
    const auto ultimo = std::min<std::int64_t>(par.ultimo, static_cast<std::int64_t>(tr.size()) - 1);
    TCollisione Collisione;
    TCollisione CollisioneOstacolo;
    const bool conOstacoli = !ostacoli.empty();
    bool stop = false;
    for (std::int64_t T = std::max<std::int64_t>(par.primo, 2); T <= ultimo && !stop; ++T) {
        ospite.inizioIstante(T);
        const auto istante = tr[static_cast<std::size_t>(T)];
        for (std::size_t V = 0; V < istante.size(); ++V) {
            if (tr.indiceDi(static_cast<std::size_t>(T - 2), istante[V].chiave) < 0)
                continue;
            const int t = static_cast<int>(T);
            const int v = static_cast<int>(V);
            if (DistrazioneConCollisione(tr, t, v, par.angolo, par.durata, Collisione) &&
                Collisione.qualcuna())
                ospite.collisioniVeicoli(t, Collisione, nullptr);
            if (conOstacoli &&
                CollisioneConOstacoli(tr, ostacoli, t, v, par.angolo, par.durata, CollisioneOstacolo) &&
                CollisioneOstacolo.qualcuna())
                ospite.collisioniOstacoli(t, CollisioneOstacolo);
            if (ospite.ferma()) {
                stop = true;
                break;
            }
        }
        ospite.fineIstante(T);
        if (ospite.ferma())
            stop = true;
    }
}

namespace {

/// What an examined entry with a hit hands over to the run.
struct Esito {
    std::int32_t V = 0;
    bool esaminatoPrima = false; ///< another entry was examined after the previous hit of the instant
    bool veicoli = false;
    bool ostacoli = false;
    TCollisione cv;
    TCollisione co;
    /// The table row the run prepared on the worker; kept out of line so that buffered hits
    /// stay small when the table is hidden (and no row is made).
    std::unique_ptr<RigaTabella> riga;
};

struct RisultatoIstante {
    std::vector<Esito> esiti;
    bool completo = false; ///< false when the workers stopped before its end
};

/// Working memory of one thread, reused from instant to instant.
struct Spazio {
    std::vector<std::uint32_t> timbroPrima;      // key seen at T - 2 when equal to `timbro`
    std::vector<std::uint32_t> timbroPrecedente; // key seen at T - 1 when equal to `timbro`
    std::vector<std::int32_t> posizione;         // its first entry at T - 1
    std::uint32_t timbro = 0;
    std::vector<std::uint32_t> candidati;
    std::vector<IndiceVeicoli::Candidato> vicini;
    std::array<std::vector<std::uint32_t>, 3> ostacoliPossibili;
    RigaTabella riga; // scratch row for `preparaVeicoli`
};

class MotoreVeloce {
public:
    MotoreVeloce(const Traiettorie& tr, const std::vector<Ostacolo>& ostacoli, const ParametriScansione& par,
                 OspiteScansione& ospite)
        : tr_(tr), ostacoli_(ostacoli), par_(par), ospite_(ospite),
          istanti_(static_cast<std::int64_t>(tr.size())),
          griglie_(new std::atomic<IndiceVeicoli*>[tr.size()]), fatte_(new std::once_flag[tr.size()])
    {
        for (std::int64_t i = 0; i < istanti_; ++i)
            griglie_[i].store(nullptr, std::memory_order_relaxed);
        // Instants outside the scan may already be released (a table read while it is
        // analysed), so the key count comes from the table, not from its entries.
        chiavi_ = std::max<std::size_t>(tr.numeroChiavi(), 1);
        conOstacoli_ = !ostacoli.empty();
        if (conOstacoli_)
            indiceOstacoli_.costruisci(ostacoli);
    }

    ~MotoreVeloce() { liberaGriglie(istanti_); }

    void esegui()
    {
        const std::int64_t primo = std::max<std::int64_t>(par_.primo, 2);
        const std::int64_t ultimo = std::min<std::int64_t>(par_.ultimo, istanti_ - 1);
        if (primo > ultimo)
            return;
        std::int64_t blocco = 4; // grows towards ~40 ms of work per batch (see `calcola`)
        std::array<std::vector<RisultatoIstante>, 2> buffer;
        std::int64_t a = primo;
        std::int64_t b = std::min(a + blocco, ultimo + 1);
        calcola(a, b, buffer[0], blocco);
        for (int corrente = 0;; corrente = 1 - corrente) {
            // The next batch is computed while this one is handed over: the run's own work
            // (tables, accumulators, maps) overlaps the projections.
            const std::int64_t na = b;
            const std::int64_t nb = std::min(na + blocco, ultimo + 1);
            const bool altro = na <= ultimo && !stop_.load();
            liberaGriglie(na);
            tbb::task_group gruppo;
            if (altro)
                gruppo.run([&, na, nb, corrente] { calcola(na, nb, buffer[1 - corrente], blocco); });
            bool fermato = false;
            try {
                fermato = consegna(a, b, buffer[corrente]);
            } catch (...) {
                stop_.store(true); // the workers drop their batch before the error goes on
                gruppo.wait();
                throw;
            }
            if (fermato)
                stop_.store(true);
            gruppo.wait();
            if (fermato || !altro)
                break;
            a = na;
            b = nb;
        }
    }

private:
    /// Projections of instants [a, b) into `out`, in parallel; adapts `blocco` to the time taken.
    void calcola(std::int64_t a, std::int64_t b, std::vector<RisultatoIstante>& out, std::int64_t& blocco)
    {
        const auto inizio = std::chrono::steady_clock::now();
        out.resize(static_cast<std::size_t>(b - a));
        tbb::parallel_for(
            tbb::blocked_range<std::int64_t>(a, b, 1),
            [&](const tbb::blocked_range<std::int64_t>& r) {
                Spazio& sp = spazi_.local();
                for (std::int64_t T = r.begin(); T != r.end(); ++T)
                    calcolaIstante(T, out[static_cast<std::size_t>(T - a)], sp);
            },
            tbb::simple_partitioner());
        // Batches of about 40 ms keep a stop prompt and the hand-over overlapped.
        const double secondi =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
        const double perIstante = secondi / static_cast<double>(b - a);
        const auto voluto = perIstante > 0.0 ? static_cast<std::int64_t>(0.04 / perIstante) : 256;
        blocco = std::clamp<std::int64_t>(voluto, 2, 256);
    }

    bool fermare() { return stop_.load(std::memory_order_relaxed) || ospite_.ferma(); }

    void calcolaIstante(std::int64_t T, RisultatoIstante& r, Spazio& sp)
    {
        r.esiti.clear();
        r.completo = false;
        if (fermare()) {
            stop_.store(true);
            return;
        }
        if (sp.posizione.size() < chiavi_) {
            sp.timbroPrima.assign(chiavi_, 0);
            sp.timbroPrecedente.assign(chiavi_, 0);
            sp.posizione.assign(chiavi_, -1);
            sp.timbro = 0;
        }
        if (++sp.timbro == 0) {
            std::fill(sp.timbroPrima.begin(), sp.timbroPrima.end(), 0u);
            std::fill(sp.timbroPrecedente.begin(), sp.timbroPrecedente.end(), 0u);
            sp.timbro = 1;
        }
        const std::uint32_t timbro = sp.timbro;
        for (const Veicolo& v : tr_[static_cast<std::size_t>(T - 2)])
            sp.timbroPrima[v.chiave] = timbro;
        const auto precedente = tr_[static_cast<std::size_t>(T - 1)];
        for (std::size_t j = 0; j < precedente.size(); ++j) {
            const std::uint32_t k = precedente[j].chiave;
            if (sp.timbroPrecedente[k] != timbro) { // the first entry with the key, as a list search finds
                sp.timbroPrecedente[k] = timbro;
                sp.posizione[k] = static_cast<std::int32_t>(j);
            }
        }
        const auto istante = tr_[static_cast<std::size_t>(T)];
        bool esaminatoSenzaColpi = false;
        Esito esito;
        for (std::size_t V = 0; V < istante.size(); ++V) {
            if ((V & 63u) == 63u && fermare()) {
                stop_.store(true);
                return;
            }
            const Veicolo& e = istante[V];
            if (sp.timbroPrima[e.chiave] != timbro)
                continue;
            const std::int32_t p = sp.timbroPrecedente[e.chiave] == timbro ? sp.posizione[e.chiave] : -1;
            proietta(T, e, p, sp, esito);
            if (esito.veicoli || esito.ostacoli) {
                esito.V = static_cast<std::int32_t>(V);
                esito.esaminatoPrima = esaminatoSenzaColpi;
                if (esito.veicoli && ospite_.preparaVeicoli(static_cast<int>(T), esito.cv, sp.riga)) {
                    esito.riga = std::make_unique<RigaTabella>(std::move(sp.riga));
                    sp.riga = RigaTabella{};
                }
                r.esiti.push_back(std::move(esito));
                esito = Esito{};
                esaminatoSenzaColpi = false;
            } else {
                esaminatoSenzaColpi = true;
            }
        }
        r.completo = true;
    }

    /// Both projections of examined entry `e` of instant T, starting at entry p of T - 1.
    void proietta(std::int64_t T, const Veicolo& e, std::int32_t p, Spazio& sp, Esito& out)
    {
        out.veicoli = out.ostacoli = false;
        out.cv = TCollisione{};
        out.co = TCollisione{};
        out.cv.ID_VeicoloEsame_IstantePrecedente = p;
        out.co.ID_VeicoloEsame_IstantePrecedente = p;
        if (p < 0)
            return;
        const Veicolo& s = tr_[static_cast<std::size_t>(T - 1)][static_cast<std::size_t>(p)];
        if (s.Velocita <= 0.0)
            return;
        PianoProiezione piano;
        if (!pianificaProiezione(e, s, T, istanti_, par_.angolo, par_.durata, piano))
            return;
        const std::int64_t ultimoVeicoli = std::min(piano.ultimo, istanti_ - 1);
        const std::int64_t ultimoOstacoli = piano.ultimo;

        // Each direction of each record searches on its own until its first hit, so the
        // vehicles and the obstacles are stepped separately.
        if (ultimoVeicoli >= T)
            veicoliLungo(piano, e, ultimoVeicoli, out.cv, sp);
        if (conOstacoli_ && ultimoOstacoli >= T) {
            Impronta impronta{};
            for (const Direzione dir : {FR, SX, DX}) {
                const bool filtrato =
                    ostacoliLungo(piano, dir, T, ultimoOstacoli, impronta, sp.ostacoliPossibili[dir]);
                if (filtrato && sp.ostacoliPossibili[dir].empty())
                    continue; // no obstacle near the whole path
                for (std::int64_t i = T; i <= ultimoOstacoli; ++i) {
                    const double t = piano.tempo(i);
                    costruisciImpronta(s, dir, piano.distanza(t), piano.rotte[dir], impronta);
                    TPointF centro{};
                    const int j = colpisceOstacolo(impronta, filtrato, sp.ostacoliPossibili[dir], centro, sp);
                    if (j >= 0) {
                        registraColpo(out.co, dir, j, t, i, impronta, centro);
                        break;
                    }
                }
            }
        }
        out.veicoli = out.cv.qualcuna();
        out.ostacoli = out.co.qualcuna();
    }

    /// The obstacles that the footprints of direction `dir` might meet over the steps
    /// `primo` .. `ultimo`. Every corner coordinate is a non-decreasing or non-increasing
    /// function of the distance, and the distance of the steps is monotone, so each
    /// footprint lies in the box of the first and the last one. False (no filter) when
    /// those corners are not all finite.
    bool ostacoliLungo(const PianoProiezione& piano, Direzione dir, std::int64_t primo, std::int64_t ultimo,
                       Impronta& impronta, std::vector<std::uint32_t>& out) const
    {
        out.clear();
        const Veicolo& s = *piano.partenza;
        auto finita = [](const Impronta& f) {
            for (int k = 0; k < 4; ++k)
                if (!std::isfinite(f[k].X) || !std::isfinite(f[k].Y))
                    return false;
            return true;
        };
        costruisciImpronta(s, dir, piano.distanza(piano.tempo(primo)), piano.rotte[dir], impronta);
        if (!finita(impronta))
            return false;
        const Riquadro r1 = IndiceOstacoli::riquadroDi(impronta.data());
        costruisciImpronta(s, dir, piano.distanza(piano.tempo(ultimo)), piano.rotte[dir], impronta);
        if (!finita(impronta))
            return false;
        const Riquadro r2 = IndiceOstacoli::riquadroDi(impronta.data());
        const Riquadro r{std::min(r1.minX, r2.minX), std::min(r1.minY, r2.minY), std::max(r1.maxX, r2.maxX),
                         std::max(r1.maxY, r2.maxY)};
        indiceOstacoli_.cerca(r, out);
        return true;
    }

    /// The vehicle search of the three directions, steps T .. `ultimo`. Each step asks the
    /// instant's grid once, with a box holding the footprints of every direction still
    /// searching; only when it gives entries are the footprints built and each direction, in
    /// order, tested against them (an entry whose box is apart from the union is apart from
    /// each footprint's box). The first entry in list order that a footprint meets wins.
    void veicoliLungo(const PianoProiezione& piano, const Veicolo& e, std::int64_t ultimo, TCollisione& rec,
                      Spazio& sp)
    {
        const Veicolo& s = *piano.partenza;
        std::array<LimitiImpronta, 3> limiti;
        const bool conLimiti = limitiDi(piano, ultimo, limiti);
        std::array<bool, 3> cerca{true, true, true};
        Impronta impronta{};
        constexpr float inf = std::numeric_limits<float>::infinity();
        for (std::int64_t i = piano.primo; i <= ultimo && (cerca[FR] || cerca[SX] || cerca[DX]); ++i) {
            const double t = piano.tempo(i);
            const double d = piano.distanza(t);
            Riquadro unione{inf, inf, -inf, -inf};
            for (const Direzione dir : {FR, SX, DX}) {
                if (!cerca[dir])
                    continue;
                Riquadro r;
                if (conLimiti) {
                    r = limiti[dir].riquadro(d, piano.rotte[dir]);
                } else {
                    costruisciImpronta(s, dir, d, piano.rotte[dir], impronta);
                    r = {impronta[5].X, impronta[5].Y, impronta[4].X, impronta[4].Y};
                }
                unione = {std::min(unione.minX, r.minX), std::min(unione.minY, r.minY),
                          std::max(unione.maxX, r.maxX), std::max(unione.maxY, r.maxY)};
            }
            griglia(i).raccogli(unione, e.identificativo, sp.vicini); // never itself
            if (sp.vicini.empty())
                continue;
            const auto candidati = tr_[static_cast<std::size_t>(i)];
            for (const Direzione dir : {FR, SX, DX}) {
                if (!cerca[dir])
                    continue;
                costruisciImpronta(s, dir, d, piano.rotte[dir], impronta);
                const Riquadro r{impronta[5].X, impronta[5].Y, impronta[4].X, impronta[4].Y};
                for (const IndiceVeicoli::Candidato& c : sp.vicini) {
                    if (!nonSeparati(c.r, r))
                        continue;
                    TPointF centro{};
                    if (VeicoliInCollisione(candidati[c.j], impronta, centro)) {
                        registraColpo(rec, dir, static_cast<std::int32_t>(c.j), t, i, impronta, centro);
                        cerca[dir] = false;
                        break;
                    }
                }
            }
        }
    }

    int colpisceOstacolo(const Impronta& impronta, bool filtrato, const std::vector<std::uint32_t>& possibili,
                         TPointF& centro, Spazio& sp) const
    {
        const std::array<TPointF, 4> angoli{impronta[0], impronta[1], impronta[2], impronta[3]};
        const std::vector<std::uint32_t>* lista = &possibili;
        if (!filtrato) {
            indiceOstacoli_.cerca(angoli.data(), sp.candidati);
            lista = &sp.candidati;
        }
        const Riquadro q = IndiceOstacoli::riquadroDi(angoli.data());
        for (const std::uint32_t j : *lista) {
            if (!nonSeparati(indiceOstacoli_.riquadro(j), q))
                continue;
            if (VeicoloOstacoloInCollisione(ostacoli_[j], angoli, centro))
                return static_cast<int>(j);
        }
        return -1;
    }

    /// The grid of instant i, built by the first thread that needs it.
    const IndiceVeicoli& griglia(std::int64_t i)
    {
        if (const IndiceVeicoli* g = griglie_[i].load(std::memory_order_acquire))
            return *g;
        std::call_once(fatte_[i], [&] {
            auto g = std::make_unique<IndiceVeicoli>();
            g->costruisci(tr_[static_cast<std::size_t>(i)]);
            griglie_[i].store(g.release(), std::memory_order_release);
        });
        return *griglie_[i].load(std::memory_order_acquire);
    }

    /// Frees the grids of the instants before `limite`: no later step goes back to them.
    /// Called only while no batch is being computed.
    void liberaGriglie(std::int64_t limite)
    {
        for (; liberate_ < limite && liberate_ < istanti_; ++liberate_)
            delete griglie_[liberate_].exchange(nullptr);
    }

    /// Hands the results of instants [a, b) to the run in order; true when the scan stops.
    bool consegna(std::int64_t a, std::int64_t b, std::vector<RisultatoIstante>& risultati)
    {
        for (std::int64_t T = a; T < b; ++T) {
            RisultatoIstante& r = risultati[static_cast<std::size_t>(T - a)];
            if (!r.completo)
                return true; // the workers saw a stop before this instant was done
            ospite_.inizioIstante(T);
            bool fermato = false;
            for (Esito& o : r.esiti) {
                // The entries examined in between, without hits, each had their check.
                if (o.esaminatoPrima && ospite_.ferma()) {
                    fermato = true;
                    break;
                }
                if (o.veicoli)
                    ospite_.collisioniVeicoli(static_cast<int>(T), o.cv, o.riga.get());
                if (o.ostacoli)
                    ospite_.collisioniOstacoli(static_cast<int>(T), o.co);
                if (ospite_.ferma()) {
                    fermato = true;
                    break;
                }
            }
            ospite_.fineIstante(T);
            if (fermato || ospite_.ferma())
                return true;
        }
        return false;
    }

    const Traiettorie& tr_;
    const std::vector<Ostacolo>& ostacoli_;
    const ParametriScansione par_;
    OspiteScansione& ospite_;
    const std::int64_t istanti_;
    std::size_t chiavi_ = 0;
    bool conOstacoli_ = false;
    IndiceOstacoli indiceOstacoli_;
    std::unique_ptr<std::atomic<IndiceVeicoli*>[]> griglie_;
    std::unique_ptr<std::once_flag[]> fatte_;
    std::int64_t liberate_ = 0;
    tbb::enumerable_thread_specific<Spazio> spazi_;
    std::atomic<bool> stop_{false};
};

} // namespace

void ScansioneVeloce(const Traiettorie& tr, const std::vector<Ostacolo>& ostacoli,
                     const ParametriScansione& par, OspiteScansione& ospite)
{
    // A run told to stop before it starts examines a single entry; the reference does exactly that.
    if (ospite.ferma() || tr.size() < 3) {
        ScansioneRiferimento(tr, ostacoli, par, ospite);
        return;
    }
    MotoreVeloce motore(tr, ostacoli, par, ospite);
    motore.esegui();
}

void EseguiScansione(Motore motore, const Traiettorie& tr, const std::vector<Ostacolo>& ostacoli,
                     const ParametriScansione& par, OspiteScansione& ospite)
{
    if (motore == Motore::Riferimento)
        ScansioneRiferimento(tr, ostacoli, par, ospite);
    else
        ScansioneVeloce(tr, ostacoli, par, ospite);
}

void SuUnSoloFilo(const std::function<void()>& lavoro)
{
    tbb::task_arena arena(1);
    arena.execute(lavoro);
}

} // namespace core
