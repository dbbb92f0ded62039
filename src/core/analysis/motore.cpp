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
#include <bit>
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

/// A projection's outcome before its search: no hit in any direction.
constexpr TCollisione kNessunaCollisione{};

/// What an examined entry with a hit hands over to the run.
struct Esito {
    Esito(std::int32_t v, bool prima, bool colpiVeicoli, bool colpiOstacoli, const TCollisione& veicolo,
          const TCollisione& ostacolo)
        : V(v), esaminatoPrima(prima), veicoli(colpiVeicoli), ostacoli(colpiOstacoli), cv(veicolo),
          co(ostacolo)
    {
    }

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

/// The index of a block of instants (see `MotoreVeloce::blocco`): one entry per key, and
/// the observations each entry stands for, by instant and then list order.
struct IndiceBlocco {
    struct Membro {
        Riquadro r;
        std::int64_t istante;
        std::uint32_t j; ///< its entry in the instant's list
    };
    IndiceVeicoli indice;
    std::vector<std::uint32_t> inizioMembri; ///< entry k stands for membri[inizioMembri[k] .. inizioMembri[k + 1])
    std::vector<Membro> membri;
    /// The first observation of entry k at the block's instant d (instant % its instants), at
    /// k * instants + d (-1: none).
    std::vector<std::int32_t> primoAllIstante;
};

/// One examined entry of an instant and its projection, followed step by step.
struct Proiezione {
    std::int32_t V = 0;
    const Veicolo* esame = nullptr;
    bool passi = false; ///< false when the early exits leave nothing to step
    PianoProiezione piano;
    std::int64_t ultimoVeicoli = -1;
    bool conLimiti = false;
    std::array<LimitiImpronta, 3> limiti;
    std::array<bool, 3> cerca{true, true, true};
    std::int64_t bloccoFino = -1; ///< last step of the block range decided on
    bool salta = false;           ///< nobody near the whole range: its steps are skipped
    const IndiceBlocco* blocco = nullptr; ///< the range's block, or null: the steps ask the grids
    /// The outcomes of the vehicle and the obstacle searches, written from their first hit on
    /// (`colpiVeicoli`, `colpiOstacoli`); until then they hold whatever an earlier one left.
    TCollisione cv;
    TCollisione co;
    bool colpiVeicoli = false;
    bool colpiOstacoli = false;
    std::int32_t precedente = -1; ///< the examined vehicle's entry at T - 1, for the outcomes
};

/// The outcome `rec` of a search about to record a hit: a fresh one at the first hit.
inline TCollisione& esitoDaScrivere(TCollisione& rec, bool& scritto, std::int32_t precedente)
{
    if (!scritto) {
        rec = kNessunaCollisione;
        rec.ID_VeicoloEsame_IstantePrecedente = precedente;
        scritto = true;
    }
    return rec;
}

/// The headings of a key's last projection on this thread, and the heading and veer angle
/// they were computed from (by their bits: equal bits, equal headings).
struct RotteMemo {
    std::uint64_t gradi = 0;
    std::uint64_t angolo = 0;
    bool valide = false;
    std::array<Rotta, 3> rotte{};
};

/// Working memory of one thread, reused from instant to instant.
struct Spazio {
    std::vector<std::uint32_t> timbroPrima;      // key seen at T - 2 when equal to `timbro`
    std::vector<std::uint32_t> timbroPrecedente; // key seen at T - 1 when equal to `timbro`
    std::vector<std::int32_t> posizione;         // its first entry at T - 1
    std::vector<RotteMemo> rotte;                // by key: a vehicle keeps its heading for long stretches
    std::uint32_t timbro = 0;
    std::vector<std::uint32_t> candidati;
    IndiceVeicoli::Candidati vicini;
    std::array<std::vector<std::uint32_t>, 3> ostacoliPossibili;
    RigaTabella riga;                   // scratch row for `preparaVeicoli`
    // The examined entries of the instant, in list order: the first `numeroProiezioni`. The
    // elements stay from instant to instant and planning sets every field a search reads.
    std::vector<Proiezione> proiezioni;
    std::size_t numeroProiezioni = 0;
    // Building a block index: the entry of each key so far, valid when its stamp is `timbroBlocco`.
    std::vector<std::uint32_t> timbriBlocco;
    std::vector<std::uint32_t> postoBlocco;
    std::uint32_t timbroBlocco = 0;
    std::vector<Riquadro> riquadriBlocco;
    std::vector<std::int32_t> idBlocco;
    std::vector<std::uint32_t> voceMembro; // the entry of each observation of the block being built
    IndiceVeicoli::Candidati viciniBlocco; // the block entries near the current range
};

/// Indexes given back when no step reads them any more, their memory kept for the next ones.
template <class Indice>
class Riserva {
public:
    Indice* prendi()
    {
        {
            std::lock_guard<std::mutex> serratura(serratura_);
            if (!libere_.empty()) {
                Indice* g = libere_.back().release();
                libere_.pop_back();
                return g;
            }
        }
        return new Indice;
    }
    void rimetti(Indice* g)
    {
        if (!g)
            return;
        std::lock_guard<std::mutex> serratura(serratura_);
        libere_.emplace_back(g);
    }

private:
    std::mutex serratura_;
    std::vector<std::unique_ptr<Indice>> libere_;
};

/// Instants per block of the index of blocks (see `MotoreVeloce::blocco`).
constexpr std::int64_t kIstantiBlocco = 8;

/// Grids and block indexes are built under one of these locks (by the index's number).
constexpr std::size_t kSerrature = 64;

/// The fast scan. One engine may scan several slices of a table read while it is analysed,
/// one after the other (`esegui`): the grids and block indexes of the instants the slices
/// share, and all the working memory, are kept from one slice to the next.
class MotoreVeloce {
public:
    /// `capacita`: the most instants the table will have.
    MotoreVeloce(const Traiettorie& tr, const std::vector<Ostacolo>& ostacoli, OspiteScansione& ospite,
                 std::size_t capacita)
        : tr_(tr), ostacoli_(ostacoli), ospite_(ospite), capacita_(static_cast<std::int64_t>(capacita)),
          griglie_(new std::atomic<IndiceVeicoli*>[capacita]),
          numeroBlocchi_((capacita_ + kIstantiBlocco - 1) / kIstantiBlocco),
          blocchi_(new std::atomic<IndiceBlocco*>[static_cast<std::size_t>(numeroBlocchi_)]),
          fineBlocchi_(static_cast<std::size_t>(numeroBlocchi_), 0)
    {
        for (std::int64_t i = 0; i < capacita_; ++i)
            griglie_[i].store(nullptr, std::memory_order_relaxed);
        for (std::int64_t b = 0; b < numeroBlocchi_; ++b)
            blocchi_[b].store(nullptr, std::memory_order_relaxed);
        conOstacoli_ = !ostacoli.empty();
        if (conOstacoli_)
            indiceOstacoli_.costruisci(ostacoli);
    }

    ~MotoreVeloce()
    {
        for (std::int64_t i = liberate_; i < capacita_; ++i)
            delete griglie_[i].exchange(nullptr);
        for (std::int64_t b = blocchiLiberati_; b < numeroBlocchi_; ++b)
            delete blocchi_[b].exchange(nullptr);
    }

    std::int64_t capacita() const { return capacita_; }

    /// Scans instants `par.primo` .. `par.ultimo` of the table as it is now.
    void esegui(const ParametriScansione& par)
    {
        par_ = par;
        nuovaFetta();
        const std::int64_t primo = std::max<std::int64_t>(par_.primo, 2);
        const std::int64_t ultimo = std::min<std::int64_t>(par_.ultimo, istanti_ - 1);
        if (primo > ultimo)
            return;
        std::int64_t& blocco = blocco_; // grows towards ~10 ms of work per batch (see `calcola`)
        auto& buffer = buffer_;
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
    /// The table may have grown since the last slice: its last instant was then still being
    /// filled, so a grid or block index that read it is dropped (and built again when a step
    /// needs it). Every instant before it is complete and stays as it was, and a block index
    /// kept from an earlier slice may hold more instants than a new one would, which only
    /// makes its answer more cautious.
    void nuovaFetta()
    {
        stop_.store(false);
        const auto istanti = static_cast<std::int64_t>(tr_.size());
        if (istanti_ > 0 && istanti != istanti_) {
            const std::int64_t ultimoPrima = istanti_ - 1;
            if (ultimoPrima >= liberate_)
                riservaGriglie_.rimetti(griglie_[ultimoPrima].exchange(nullptr));
            for (std::int64_t m = std::max(blocchiLiberati_, ultimoPrima / kIstantiBlocco - 1);
                 m < numeroBlocchi_; ++m) {
                if (m * kIstantiBlocco > ultimoPrima)
                    break;
                if (fineBlocchi_[static_cast<std::size_t>(m)] <
                    std::min((m + 1) * kIstantiBlocco, istanti - 1))
                    riservaBlocchi_.rimetti(blocchi_[m].exchange(nullptr));
            }
        }
        istanti_ = istanti;
        // Instants outside the scan may already be released (a table read while it is
        // analysed), so the key count comes from the table, not from its entries.
        chiavi_ = std::max<std::size_t>(tr_.numeroChiavi(), 1);
    }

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
        // Batches of about 10 ms keep a stop prompt, and a slice of a table read while it is
        // analysed then holds several, each handed over while the next one is computed.
        const double secondi =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
        const double perIstante = secondi / static_cast<double>(b - a);
        const auto voluto = perIstante > 0.0 ? static_cast<std::int64_t>(0.01 / perIstante) : 256;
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
            sp.rotte.resize(chiavi_);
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
        // Every examined entry is planned first, then the vehicle searches, then the obstacle
        // searches; each projection's steps are those of a search on its own.
        const auto istante = tr_[static_cast<std::size_t>(T)];
        sp.numeroProiezioni = 0;
        for (std::size_t V = 0; V < istante.size(); ++V) {
            const Veicolo& e = istante[V];
            if (sp.timbroPrima[e.chiave] != timbro)
                continue;
            const std::int32_t p = sp.timbroPrecedente[e.chiave] == timbro ? sp.posizione[e.chiave] : -1;
            if (sp.numeroProiezioni == sp.proiezioni.size())
                sp.proiezioni.emplace_back();
            Proiezione& pr = sp.proiezioni[sp.numeroProiezioni++];
            pr.V = static_cast<std::int32_t>(V);
            pianifica(T, e, p, pr, sp);
        }
        if (fermare()) {
            stop_.store(true);
            return;
        }
        veicoliPerPassi(T, sp);
        if (fermare()) {
            stop_.store(true);
            return;
        }

        bool esaminatoSenzaColpi = false;
        for (std::size_t n = 0; n < sp.numeroProiezioni; ++n) {
            if ((n & 63u) == 63u && fermare()) {
                stop_.store(true);
                return;
            }
            Proiezione& pr = sp.proiezioni[n];
            ostacoli(T, pr, sp);
            const bool colpiVeicoli = pr.colpiVeicoli;
            const bool colpiOstacoli = pr.colpiOstacoli;
            if (colpiVeicoli || colpiOstacoli) {
                // Built in place: a hit is copied once, from the projection into the results
                // (an outcome without hits is never read).
                Esito& esito = r.esiti.emplace_back(pr.V, esaminatoSenzaColpi, colpiVeicoli, colpiOstacoli,
                                                    colpiVeicoli ? pr.cv : kNessunaCollisione,
                                                    colpiOstacoli ? pr.co : kNessunaCollisione);
                if (colpiVeicoli && ospite_.preparaVeicoli(static_cast<int>(T), esito.cv, sp.riga)) {
                    esito.riga = std::make_unique<RigaTabella>(std::move(sp.riga));
                    sp.riga = RigaTabella{};
                }
                esaminatoSenzaColpi = false;
            } else {
                esaminatoSenzaColpi = true;
            }
        }
        r.completo = true;
    }

    /// The plan of examined entry `e` of instant T, starting at entry p of T - 1 (-1 when none).
    void pianifica(std::int64_t T, const Veicolo& e, std::int32_t p, Proiezione& pr, Spazio& sp)
    {
        pr.esame = &e;
        pr.passi = false;
        pr.colpiVeicoli = false;
        pr.colpiOstacoli = false;
        pr.precedente = p;
        if (p < 0)
            return;
        const Veicolo& s = tr_[static_cast<std::size_t>(T - 1)][static_cast<std::size_t>(p)];
        if (s.Velocita <= 0.0)
            return;
        if (!pianificaPassi(e, s, T, istanti_, par_.durata, pr.piano))
            return;
        RotteMemo& memo = sp.rotte[s.chiave];
        const auto gradi = std::bit_cast<std::uint64_t>(s.VeicoloDisegno_Angolo);
        const auto angolo = std::bit_cast<std::uint64_t>(par_.angolo);
        if (!memo.valide || memo.gradi != gradi || memo.angolo != angolo) {
            memo.rotte = rotteDi(s.VeicoloDisegno_Angolo, par_.angolo);
            memo.gradi = gradi;
            memo.angolo = angolo;
            memo.valide = true;
        }
        pr.piano.rotte = memo.rotte;
        pr.passi = true;
        pr.ultimoVeicoli = std::min(pr.piano.ultimo, istanti_ - 1);
        pr.cerca = {true, true, true};
        pr.bloccoFino = -1;
        pr.salta = false;
        pr.blocco = nullptr;
        pr.conLimiti = pr.ultimoVeicoli >= T && limitiDi(pr.piano, pr.ultimoVeicoli, pr.limiti);
    }

    /// The obstacle search of a planned projection, direction by direction.
    void ostacoli(std::int64_t T, Proiezione& pr, Spazio& sp)
    {
        const std::int64_t ultimoOstacoli = pr.piano.ultimo;
        if (!pr.passi || !conOstacoli_ || ultimoOstacoli < T)
            return;
        const PianoProiezione& piano = pr.piano;
        if (pr.conLimiti && ultimoOstacoli == pr.ultimoVeicoli) {
            // The cheap boxes of the first and last step hold every footprint of the three
            // paths: with no obstacle near them, there is none near any step.
            const Riquadro q = riquadroSpazzato(pr, piano.distanza(piano.tempo(T)),
                                                piano.distanza(piano.tempo(ultimoOstacoli)), {true, true, true});
            indiceOstacoli_.cerca(q, sp.candidati);
            if (sp.candidati.empty())
                return;
        }
        const Veicolo& s = *piano.partenza;
        Impronta impronta{};
        std::array<Riquadro, 3> lungo;
        std::array<bool, 3> filtrati{};
        for (const Direzione dir : {FR, SX, DX})
            filtrati[dir] = riquadroLungo(piano, dir, T, ultimoOstacoli, impronta, lungo[dir]);
        for (const Direzione dir : {FR, SX, DX}) {
            const bool filtrato = filtrati[dir];
            sp.ostacoliPossibili[dir].clear();
            if (filtrato)
                indiceOstacoli_.cerca(lungo[dir], sp.ostacoliPossibili[dir]);
            if (filtrato && sp.ostacoliPossibili[dir].empty())
                continue; // no obstacle near the whole path
            // The cheap box of a step holds its footprint's box: a step whose cheap box meets
            // none of the obstacles near the path cannot meet one.
            const bool saltaLontani = filtrato && pr.conLimiti;
            for (std::int64_t i = T; i <= ultimoOstacoli; ++i) {
                const double t = piano.tempo(i);
                const double d = piano.distanza(t);
                if (saltaLontani && i <= pr.ultimoVeicoli) {
                    const Riquadro q = pr.limiti[dir].riquadro(d, piano.rotte[dir]);
                    if (std::ranges::none_of(sp.ostacoliPossibili[dir], [&](std::uint32_t j) {
                            return nonSeparati(indiceOstacoli_.riquadro(j), q);
                        }))
                        continue;
                }
                costruisciImpronta(s, dir, d, piano.rotte[dir], impronta);
                TPointF centro{};
                const int j = colpisceOstacolo(impronta, filtrato, sp.ostacoliPossibili[dir], centro, sp);
                if (j >= 0) {
                    registraColpo(esitoDaScrivere(pr.co, pr.colpiOstacoli, pr.precedente), dir, j, t, i, impronta,
                                  centro);
                    break;
                }
            }
        }
    }

    /// The vehicle searches of the instant's projections, one after the other. Each step
    /// reads the entries of the range's block near the projection (or the instant's grid
    /// where no block decides), so the projections need not go step by step together.
    void veicoliPerPassi(std::int64_t T, Spazio& sp)
    {
        for (Proiezione& pr : std::span(sp.proiezioni.data(), sp.numeroProiezioni)) {
            if (!pr.passi)
                continue;
            for (std::int64_t i = T; i <= pr.ultimoVeicoli; ++i) {
                if (pr.conLimiti && i > pr.bloccoFino)
                    decidiBlocco(pr, i, sp);
                if (pr.salta) {
                    i = pr.bloccoFino; // nobody near up to there: on to the next range
                    continue;
                }
                passoVeicoli(pr, i, sp);
                if (!pr.cerca[FR] && !pr.cerca[SX] && !pr.cerca[DX])
                    break;
            }
        }
    }

    /// Whether the steps from i to the end of its block (or of the search) may be skipped: the
    /// box swept by the footprints of the directions still searching over those steps, against
    /// the block's index. Each bound of a direction's box (`LimitiImpronta`) is a monotone
    /// function of the distance, which grows with the step, so the boxes of the first and the
    /// last step hold every box in between; an entry that a step's query would give is then
    /// within a box of the block that the swept box meets.
    void decidiBlocco(Proiezione& pr, std::int64_t i, Spazio& sp)
    {
        const std::int64_t m = i / kIstantiBlocco;
        const std::int64_t fineBlocco = fineContenuto(m);
        if (i >= fineBlocco) { // the table's last instant: no block holds it
            pr.bloccoFino = i;
            pr.salta = false;
            pr.blocco = nullptr;
            return;
        }
        const std::int64_t i2 = std::min(fineBlocco - 1, pr.ultimoVeicoli);
        const PianoProiezione& piano = pr.piano;
        const Riquadro q =
            riquadroSpazzato(pr, piano.distanza(piano.tempo(i)), piano.distanza(piano.tempo(i2)), pr.cerca);
        pr.bloccoFino = i2;
        const IndiceBlocco& b = blocco(m, sp);
        b.indice.raccogli(q, pr.esame->identificativo, sp.viciniBlocco);
        pr.salta = sp.viciniBlocco.empty();
        pr.blocco = &b;
    }

    /// The cheap boxes (`LimitiImpronta`) of the directions in `quali` at distances d1 and
    /// d2, together.
    static Riquadro riquadroSpazzato(const Proiezione& pr, double d1, double d2, const std::array<bool, 3>& quali)
    {
        return riquadroDeiLimiti(pr.limiti, pr.piano.rotte, quali, std::array<double, 2>{d1, d2});
    }

    /// The instants that block m holds end before this one: the blocks leave out the table's
    /// last instant, which a table read while it is analysed may still be filling.
    std::int64_t fineContenuto(std::int64_t m) const
    {
        return std::min((m + 1) * kIstantiBlocco, istanti_ - 1);
    }

    /// The index of block m, built by the first thread that needs it: for each key seen in the
    /// block's instants (from the scan's first on), one entry whose box holds all of that key's
    /// boxes there (a box with a NaN or reversed bound, or an identifier that differs, stays an
    /// entry of its own), with the observations it stands for.
    const IndiceBlocco& blocco(std::int64_t m, Spazio& sp)
    {
        if (const IndiceBlocco* b = blocchi_[m].load(std::memory_order_acquire))
            return *b;
        std::lock_guard<std::mutex> serratura(serrature_[static_cast<std::size_t>(m) % kSerrature]);
        if (const IndiceBlocco* b = blocchi_[m].load(std::memory_order_relaxed))
            return *b;
        sp.riquadriBlocco.clear();
        sp.idBlocco.clear();
        sp.voceMembro.clear();
        if (++sp.timbroBlocco == 0) {
            std::fill(sp.timbriBlocco.begin(), sp.timbriBlocco.end(), 0u);
            sp.timbroBlocco = 1;
        }
        // Instants before the scan's first may already be released; no step reads them.
        const std::int64_t inizio = std::max(m * kIstantiBlocco, std::max<std::int64_t>(par_.primo, 2));
        const std::int64_t fine = fineContenuto(m);
        for (std::int64_t i = inizio; i < fine; ++i) {
            for (const Veicolo& v : tr_[static_cast<std::size_t>(i)]) {
                const Riquadro r{v.VeicoloDisegno_Spigolo_Min.X, v.VeicoloDisegno_Spigolo_Min.Y,
                                 v.VeicoloDisegno_Spigolo_Max.X, v.VeicoloDisegno_Spigolo_Max.Y};
                const bool regolare = r.minX <= r.maxX && r.minY <= r.maxY;
                if (regolare) {
                    if (v.chiave >= sp.timbriBlocco.size()) {
                        sp.timbriBlocco.resize(v.chiave + 1, 0u);
                        sp.postoBlocco.resize(v.chiave + 1, 0u);
                    }
                    if (sp.timbriBlocco[v.chiave] == sp.timbroBlocco) {
                        const std::uint32_t k = sp.postoBlocco[v.chiave];
                        if (sp.idBlocco[k] == v.identificativo) {
                            Riquadro& u = sp.riquadriBlocco[k];
                            u = {std::min(u.minX, r.minX), std::min(u.minY, r.minY), std::max(u.maxX, r.maxX),
                                 std::max(u.maxY, r.maxY)};
                            sp.voceMembro.push_back(k);
                            continue;
                        }
                    } else {
                        sp.timbriBlocco[v.chiave] = sp.timbroBlocco;
                        sp.postoBlocco[v.chiave] = static_cast<std::uint32_t>(sp.riquadriBlocco.size());
                    }
                }
                sp.voceMembro.push_back(static_cast<std::uint32_t>(sp.riquadriBlocco.size()));
                sp.riquadriBlocco.push_back(r);
                sp.idBlocco.push_back(v.identificativo);
            }
        }
        IndiceBlocco* b = riservaBlocchi_.prendi();
        b->indice.costruisci(sp.riquadriBlocco, sp.idBlocco);
        // The observations grouped by entry, each group in the order met: by instant, then list order.
        const std::size_t voci = sp.riquadriBlocco.size();
        b->inizioMembri.assign(voci + 1, 0);
        for (const std::uint32_t k : sp.voceMembro)
            ++b->inizioMembri[k + 1];
        for (std::size_t k = 0; k < voci; ++k)
            b->inizioMembri[k + 1] += b->inizioMembri[k];
        b->membri.resize(sp.voceMembro.size());
        std::size_t n = 0;
        for (std::int64_t i = inizio; i < fine; ++i) {
            const auto istante = tr_[static_cast<std::size_t>(i)];
            for (std::size_t j = 0; j < istante.size(); ++j, ++n) {
                const Veicolo& v = istante[j];
                const std::uint32_t k = sp.voceMembro[n];
                b->membri[b->inizioMembri[k]++] = {Riquadro{v.VeicoloDisegno_Spigolo_Min.X,
                                                            v.VeicoloDisegno_Spigolo_Min.Y,
                                                            v.VeicoloDisegno_Spigolo_Max.X,
                                                            v.VeicoloDisegno_Spigolo_Max.Y},
                                                   i, static_cast<std::uint32_t>(j)};
            }
        }
        for (std::size_t k = voci; k > 0; --k) // each start moved to its group's end: back one group
            b->inizioMembri[k] = b->inizioMembri[k - 1];
        b->inizioMembri[0] = 0;
        b->primoAllIstante.assign(voci * static_cast<std::size_t>(kIstantiBlocco), -1);
        for (std::size_t k = 0; k < voci; ++k) {
            for (std::uint32_t n = b->inizioMembri[k + 1]; n-- > b->inizioMembri[k];) { // the first one last
                const auto d = static_cast<std::size_t>(b->membri[n].istante % kIstantiBlocco);
                b->primoAllIstante[k * kIstantiBlocco + d] = static_cast<std::int32_t>(n);
            }
        }
        fineBlocchi_[static_cast<std::size_t>(m)] = fine;
        blocchi_[m].store(b, std::memory_order_release);
        return *b;
    }

    /// The entries of instant i that the grid's query with `q` would give, from the block
    /// entries near the range (`sp.viciniBlocco`): an entry that the query gives has its box
    /// within the box of its block entry, which the range's box, holding `q`, meets.
    void viciniDalBlocco(const IndiceBlocco& b, std::int64_t i, const Riquadro& q, Spazio& sp) const
    {
        sp.vicini.clear();
        for (const IndiceVeicoli::Candidato& c : sp.viciniBlocco) {
            if (!nonSeparati(c.r, q))
                continue;
            const std::int32_t primo =
                b.primoAllIstante[c.j * kIstantiBlocco + static_cast<std::size_t>(i % kIstantiBlocco)];
            if (primo < 0)
                continue;
            const IndiceBlocco::Membro* fine = b.membri.data() + b.inizioMembri[c.j + 1];
            for (const IndiceBlocco::Membro* p = b.membri.data() + primo; p != fine && p->istante == i; ++p)
                if (nonSeparati(p->r, q))
                    sp.vicini.push_back({p->r, p->j});
        }
        if (sp.vicini.size() > 1)
            IndiceVeicoli::ordina(sp.vicini); // in list order, as the grid gives them
    }

    /// Step i of the vehicle search of the three directions. The step asks the instant's grid
    /// once, with a box holding the footprints of every direction still searching; only when
    /// it gives entries are the footprints built and each direction, in order, tested against
    /// them (an entry whose box is apart from the union is apart from each footprint's box).
    /// The first entry in list order that a footprint meets wins.
    void passoVeicoli(Proiezione& pr, std::int64_t i, Spazio& sp)
    {
        const PianoProiezione& piano = pr.piano;
        const Veicolo& s = *piano.partenza;
        Impronta impronta{};
        constexpr float inf = std::numeric_limits<float>::infinity();
        const double t = piano.tempo(i);
        const double d = piano.distanza(t);
        Riquadro unione{inf, inf, -inf, -inf};
        if (pr.conLimiti) {
            unione = riquadroDeiLimiti(pr.limiti, piano.rotte, pr.cerca, std::array<double, 1>{d});
        } else {
            for (const Direzione dir : {FR, SX, DX}) {
                if (!pr.cerca[dir])
                    continue;
                costruisciImpronta(s, dir, d, piano.rotte[dir], impronta);
                unione = {std::min(unione.minX, impronta[5].X), std::min(unione.minY, impronta[5].Y),
                          std::max(unione.maxX, impronta[4].X), std::max(unione.maxY, impronta[4].Y)};
            }
        }
        if (pr.blocco) // never itself
            viciniDalBlocco(*pr.blocco, i, unione, sp);
        else
            griglia(i).raccogli(unione, pr.esame->identificativo, sp.vicini);
        if (sp.vicini.empty())
            return;
        const auto candidati = tr_[static_cast<std::size_t>(i)];
        for (const Direzione dir : {FR, SX, DX}) {
            if (!pr.cerca[dir])
                continue;
            // The direction's cheap box holds its footprint's box: with no entry near it, the
            // footprint would meet none.
            if (pr.conLimiti) {
                const Riquadro q = pr.limiti[dir].riquadro(d, piano.rotte[dir]);
                if (std::ranges::none_of(sp.vicini, [&](const IndiceVeicoli::Candidato& c) {
                        return nonSeparati(c.r, q);
                    }))
                    continue;
            }
            costruisciImpronta(s, dir, d, piano.rotte[dir], impronta);
            const Riquadro r{impronta[5].X, impronta[5].Y, impronta[4].X, impronta[4].Y};
            for (const IndiceVeicoli::Candidato& c : sp.vicini) {
                if (!nonSeparati(c.r, r))
                    continue;
                TPointF centro{};
                if (VeicoliInCollisione(candidati[c.j], impronta, centro)) {
                    registraColpo(esitoDaScrivere(pr.cv, pr.colpiVeicoli, pr.precedente), dir,
                                  static_cast<std::int32_t>(c.j), t, i, impronta, centro);
                    pr.cerca[dir] = false;
                    break;
                }
            }
        }
    }

    /// The box of the footprints of direction `dir` over the steps `primo` .. `ultimo`.
    /// Every corner coordinate is a non-decreasing or non-increasing function of the
    /// distance, and the distance of the steps is monotone, so each footprint lies in the box
    /// of the first and the last one. False (no box) when those corners are not all finite.
    bool riquadroLungo(const PianoProiezione& piano, Direzione dir, std::int64_t primo, std::int64_t ultimo,
                       Impronta& impronta, Riquadro& r) const
    {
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
        r = {std::min(r1.minX, r2.minX), std::min(r1.minY, r2.minY), std::max(r1.maxX, r2.maxX),
             std::max(r1.maxY, r2.maxY)};
        return true;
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
        std::lock_guard<std::mutex> serratura(serrature_[static_cast<std::size_t>(i) % kSerrature]);
        if (const IndiceVeicoli* g = griglie_[i].load(std::memory_order_relaxed))
            return *g;
        IndiceVeicoli* g = riservaGriglie_.prendi();
        g->costruisci(tr_[static_cast<std::size_t>(i)]);
        griglie_[i].store(g, std::memory_order_release);
        return *g;
    }

    /// Frees the grids of the instants before `limite`: no later step goes back to them.
    /// Called only while no batch is being computed.
    void liberaGriglie(std::int64_t limite)
    {
        for (; liberate_ < limite && liberate_ < istanti_; ++liberate_)
            riservaGriglie_.rimetti(griglie_[liberate_].exchange(nullptr));
        for (; blocchiLiberati_ < numeroBlocchi_ && (blocchiLiberati_ + 1) * kIstantiBlocco <= limite;
             ++blocchiLiberati_)
            riservaBlocchi_.rimetti(blocchi_[blocchiLiberati_].exchange(nullptr));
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
    ParametriScansione par_;
    OspiteScansione& ospite_;
    const std::int64_t capacita_;
    std::int64_t istanti_ = 0; ///< the table's instants in the current slice
    std::size_t chiavi_ = 0;
    bool conOstacoli_ = false;
    IndiceOstacoli indiceOstacoli_;
    std::unique_ptr<std::atomic<IndiceVeicoli*>[]> griglie_;
    std::int64_t liberate_ = 0;
    const std::int64_t numeroBlocchi_;
    std::unique_ptr<std::atomic<IndiceBlocco*>[]> blocchi_;
    std::vector<std::int64_t> fineBlocchi_; ///< per block index: the end of the instants it holds
    std::int64_t blocchiLiberati_ = 0;
    std::array<std::mutex, kSerrature> serrature_;
    Riserva<IndiceVeicoli> riservaGriglie_;
    Riserva<IndiceBlocco> riservaBlocchi_;
    std::int64_t blocco_ = 4;
    std::array<std::vector<RisultatoIstante>, 2> buffer_;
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
    MotoreVeloce motore(tr, ostacoli, ospite, tr.size());
    motore.esegui(par);
}

struct ScansioneAFette::Stato {
    Motore motore;
    const Traiettorie& tr;
    const std::vector<Ostacolo>& ostacoli;
    std::size_t istanti;
    OspiteScansione& ospite;
    std::unique_ptr<MotoreVeloce> veloce;
};

ScansioneAFette::ScansioneAFette(Motore motore, const Traiettorie& traiettorie,
                                 const std::vector<Ostacolo>& ostacoli, std::size_t istanti,
                                 OspiteScansione& ospite)
    : stato_(new Stato{motore, traiettorie, ostacoli, istanti, ospite, nullptr})
{
}

ScansioneAFette::~ScansioneAFette() = default;

void ScansioneAFette::scansiona(const ParametriScansione& parametri)
{
    Stato& s = *stato_;
    // As `ScansioneVeloce`: a stop before the slice starts, or too short a table, is the
    // reference's to scan.
    if (s.motore == Motore::Riferimento || s.ospite.ferma() || s.tr.size() < 3) {
        ScansioneRiferimento(s.tr, s.ostacoli, parametri, s.ospite);
        return;
    }
    if (!s.veloce || static_cast<std::int64_t>(s.tr.size()) > s.veloce->capacita())
        s.veloce =
            std::make_unique<MotoreVeloce>(s.tr, s.ostacoli, s.ospite, std::max(s.istanti, s.tr.size()));
    s.veloce->esegui(parametri);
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
