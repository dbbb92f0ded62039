#include "core/analysis/animazione.h"

#include "core/analysis/tabella.h"
#include "core/geometry/geometria.h"
#include "core/geometry/impronta.h"
#include "core/geometry/indice.h"
#include "core/geometry/proiezione.h"
#include "core/support/error.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace core {

namespace {

// The cells of a results row that locate its replay.
constexpr std::size_t kColonnaIstante = 0;
constexpr std::size_t kColonnaVeicolo = 1;
constexpr std::array<std::size_t, 3> kColonneTempo = {4, 10, 16}; // FR, SX, DX
static_assert(kIntestazioniTabella[kColonnaIstante] == "Istante");
static_assert(kIntestazioniTabella[kColonnaVeicolo] == "V.Esa.");
static_assert(kIntestazioniTabella[kColonneTempo[0]] == "Tem.FR");
static_assert(kIntestazioniTabella[kColonneTempo[1]] == "Tem.SX");
static_assert(kIntestazioniTabella[kColonneTempo[2]] == "Tem.DX");

bool combacia(double tempo, double v, double tolleranza)
{
    return v > tempo - tolleranza && v < tempo + tolleranza;
}

/// Replays the distractions of one frame: the projections of the analysis, each run only for
/// an entry that might hit something at the shown time (see `puoColpire...`).
class Replay {
public:
    Replay(const Traiettorie& tr, const std::vector<Ostacolo>& ostacoli, const ImpostazioniAnimazione& imp,
           double tc)
        : tr_(tr), ostacoli_(ostacoli), imp_(imp), tc_(tc), istanti_(static_cast<std::int64_t>(tr.size()))
    {
        if (imp_.sfoltisci && !ostacoli_.empty())
            indiceOstacoli_.costruisci(ostacoli_);
    }

    /// Entry k of instant j (1 <= j < size): its two projections, and the collisions of each
    /// that fall on the shown time, appended to `out`.
    void rivedi(int j, int k, std::vector<ColpoAnimato>& out)
    {
        const Veicolo& e = tr_[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
        TCollisione rec;
        if ((!imp_.sfoltisci || puoColpireVeicoli(j, e)) &&
            DistrazioneConCollisione(tr_, j, k, imp_.angolo, imp_.durata, rec))
            disegna(j, k, rec, false, out);
        if (!ostacoli_.empty() && (!imp_.sfoltisci || puoColpireOstacoli(j, e)) &&
            CollisioneConOstacoli(tr_, ostacoli_, j, k, imp_.angolo, imp_.durata, rec))
            disegna(j, k, rec, true, out);
    }

private:
    /// The plan of the projection of e at instant j, as the projections make it; false when
    /// they would stop before the first step.
    bool pianifica(int j, const Veicolo& e, PianoProiezione& piano) const
    {
        const int p = tr_.indiceDi(static_cast<std::size_t>(j - 1), e.chiave);
        if (p < 0)
            return false;
        const Veicolo& s = tr_[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(p)];
        if (s.Velocita <= 0.0)
            return false;
        return pianificaProiezione(e, s, j, istanti_, imp_.angolo, imp_.durata, piano);
    }

    /// Calls `f(i, t)` for the steps j .. `ultimo` whose time t falls on the shown time, until f
    /// returns true; returns whether it did. The step times grow with i (a plan with a time step
    /// below 0 has no step), so the search starts just before the shown time.
    template <class F> bool passiAlTempo(const PianoProiezione& piano, std::int64_t ultimo, F f) const
    {
        std::int64_t i = piano.primo;
        const double inizio = std::floor((tc_ - kTolleranzaCollisione) / piano.dt) - 1.0;
        if (inizio > static_cast<double>(i))
            i = inizio < static_cast<double>(ultimo) ? static_cast<std::int64_t>(inizio) : ultimo;
        for (; i <= ultimo; ++i) {
            const double t = piano.tempo(i);
            if (!(tc_ > t - kTolleranzaCollisione))
                break; // this step and the later ones come after the shown time
            if (tc_ < t + kTolleranzaCollisione && f(i, t))
                return true;
        }
        return false;
    }

    /// Whether some direction of the vehicle projection of e meets a vehicle for the first time
    /// at a step whose time falls on the shown time: the steps are those of the projection, the
    /// footprints its own, the vehicles met those its test meets (found through a grid of their
    /// boxes). An entry for which this is false has nothing to show.
    bool puoColpireVeicoli(int j, const Veicolo& e)
    {
        PianoProiezione piano;
        if (!pianifica(j, e, piano))
            return false;
        const std::int64_t ultimo = std::min(piano.ultimo, istanti_ - 1);
        auto colpisce = [&](Direzione dir, std::int64_t i) {
            costruisciImpronta(*piano.partenza, dir, piano.distanza(piano.tempo(i)), piano.rotte[dir],
                               impronta_);
            grigliaDi(i).raccogli({impronta_[5].X, impronta_[5].Y, impronta_[4].X, impronta_[4].Y},
                                  e.identificativo, vicini_);
            const auto candidati = tr_[static_cast<std::size_t>(i)];
            for (const IndiceVeicoli::Candidato& c : vicini_) {
                TPointF centro{};
                if (VeicoliInCollisione(candidati[c.j], impronta_, centro))
                    return true;
            }
            return false;
        };
        return primoColpoAlTempo(piano, ultimo, colpisce);
    }

    /// The same for the obstacle projection (whose steps may pass the last instant).
    bool puoColpireOstacoli(int j, const Veicolo& e)
    {
        PianoProiezione piano;
        if (!pianifica(j, e, piano))
            return false;
        auto colpisce = [&](Direzione dir, std::int64_t i) {
            costruisciImpronta(*piano.partenza, dir, piano.distanza(piano.tempo(i)), piano.rotte[dir],
                               impronta_);
            const std::array<TPointF, 4> angoli{impronta_[0], impronta_[1], impronta_[2], impronta_[3]};
            indiceOstacoli_.cerca(angoli.data(), ostacoliVicini_);
            for (const std::uint32_t o : ostacoliVicini_) {
                TPointF centro{};
                if (VeicoloOstacoloInCollisione(ostacoli_[o], angoli, centro))
                    return true;
            }
            return false;
        };
        return primoColpoAlTempo(piano, piano.ultimo, colpisce);
    }

    /// Whether some direction, stepping from the plan's first step, meets something first at a
    /// step up to `ultimo` whose time falls on the shown time; `colpisce(dir, i)` tells whether the
    /// footprint of direction dir at step i meets something.
    template <class Colpisce>
    bool primoColpoAlTempo(const PianoProiezione& piano, std::int64_t ultimo, Colpisce colpisce) const
    {
        return passiAlTempo(piano, ultimo, [&](std::int64_t i, double) {
            for (const Direzione dir : {FR, SX, DX}) {
                if (!colpisce(dir, i))
                    continue;
                bool prima = false; // met at an earlier step: that is the direction's collision
                for (std::int64_t k = piano.primo; k < i && !prima; ++k)
                    prima = colpisce(dir, k);
                if (!prima)
                    return true;
            }
            return false;
        });
    }

    const IndiceVeicoli& grigliaDi(std::int64_t i)
    {
        std::unique_ptr<IndiceVeicoli>& g = griglie_[i];
        if (!g) {
            g = std::make_unique<IndiceVeicoli>();
            g->costruisci(tr_[static_cast<std::size_t>(i)]);
        }
        return *g;
    }

    /// The collisions of record `rec` (entry k of instant j) that fall on the shown time: the
    /// vehicle where the distraction began, then per direction its footprint at the collision
    /// and the cross on the collision point. Lengths are those of the examined observation.
    void disegna(int j, int k, const TCollisione& rec, bool controOstacoli,
                 std::vector<ColpoAnimato>& out) const
    {
        std::array<bool, 3> cade{};
        for (const Direzione d : {FR, SX, DX})
            cade[d] = rec.Collisione[d] && combacia(rec.Istante_Coll[d], tc_, kTolleranzaCollisione);
        if (!cade[FR] && !cade[SX] && !cade[DX])
            return;
        const double s = imp_.scala;
        const Veicolo& S = tr_[static_cast<std::size_t>(j - 1)]
                              [static_cast<std::size_t>(rec.ID_VeicoloEsame_IstantePrecedente)];
        const Veicolo& E = tr_[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];
        const double W = E.VeicoloDisegno_Lunghezza * s;
        const double H = E.VeicoloDisegno_Larghezza * s;
        ColpoAnimato colpo;
        colpo.istante = j;
        colpo.voce = k;
        colpo.controOstacoli = controOstacoli;
        const TPointF c0 = S.VeicoloDisegno_Vettore_Spigoli[0];
        colpo.partenza = sagomaVeicolo(c0.X * s, c0.Y * s, W, H, S.VeicoloDisegno_Angolo);
        const std::array<double, 3> rotte = {S.VeicoloDisegno_Angolo, S.VeicoloDisegno_Angolo - imp_.angolo,
                                             S.VeicoloDisegno_Angolo + imp_.angolo};
        for (const Direzione d : {FR, SX, DX}) {
            if (!cade[d])
                continue;
            const TPointF v = rec.VerticeBaseDopo[d];
            colpo.proiezioni.push_back({d, sagomaVeicolo(v.X * s, v.Y * s, W, H, rotte[d]),
                                        croceCollisione(rec.CentroColl[d], E.VeicoloDisegno_Lunghezza, s)});
        }
        out.push_back(std::move(colpo));
    }

    const Traiettorie& tr_;
    const std::vector<Ostacolo>& ostacoli_;
    const ImpostazioniAnimazione& imp_;
    const double tc_;
    const std::int64_t istanti_;
    IndiceOstacoli indiceOstacoli_;
    std::unordered_map<std::int64_t, std::unique_ptr<IndiceVeicoli>> griglie_;
    IndiceVeicoli::Candidati vicini_;
    std::vector<std::uint32_t> ostacoliVicini_;
    Impronta impronta_{};
};

} // namespace

double tempoIstante(const Traiettorie& tr, std::size_t i)
{
    return tr.conta(i) > 0 ? tr[i][0].istante : std::numeric_limits<double>::quiet_NaN();
}

Approdo approdoAvanti(const Traiettorie& tr, double v)
{
    for (std::size_t i = 0; i + 1 < tr.size(); ++i)
        if (tr.conta(i) > 0 && combacia(tempoIstante(tr, i), v, kTolleranzaIstante))
            return {static_cast<int>(i + 1), true};
    return {};
}

Approdo approdoIndietro(const Traiettorie& tr, double v)
{
    for (std::size_t i = 1; i < tr.size(); ++i)
        if (tr.conta(i) > 0 && combacia(tempoIstante(tr, i), v, kTolleranzaIstante))
            return {static_cast<int>(i - 1), true};
    return {};
}

int istanteAlTempo(const Traiettorie& tr, double v, std::size_t primo)
{
    for (std::size_t i = primo; i < tr.size(); ++i)
        if (tr.conta(i) > 0 && combacia(tempoIstante(tr, i), v, kTolleranzaIstante))
            return static_cast<int>(i);
    return -1;
}

double passoAnimazione(const Traiettorie& tr)
{
    if (tr.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    const std::size_t meta = tr.size() / 2;
    return tempoIstante(tr, meta) - tempoIstante(tr, meta - 1);
}

std::string motivoSenzaAnimazione(const Traiettorie& tr)
{
    if (tr.empty())
        return "No trajectory table is loaded: open a trajectory file first.";
    if (tr.size() < 2)
        return "The trajectory table has fewer than two instants: there is nothing to step through.";
    const double dt = passoAnimazione(tr);
    if (dt == 0.0)
        return "Two instants of the trajectory table have the same time: with a time step of 0 the "
               "distraction cannot be counted in instants.";
    if (!std::isfinite(dt))
        return "The time step of the trajectory table is not a number: there is nothing to step through.";
    return {};
}

double numeroDellaCasella(const NumberFormat& formato, std::string_view testo, std::string_view casella)
{
    double valore = 0.0;
    if (!formato.tryToDouble(testo, valore))
        throw Error("The box \"" + std::string(casella) + "\" holds \"" + std::string(testo) +
                    "\", which is not a number.");
    return valore;
}

SagomaPixel sagomaVeicolo(double X, double Y, double W, double H, double angolo)
{
    const TPointF c0{static_cast<float>(X), static_cast<float>(Y)};
    const SpigoliCalcolati s = ValutaSpigoliDelVeicolo(c0, angolo, W, H);
    return {c0, s.AltoDestro, s.BassoDestro, s.BassoSinistro};
}

std::array<SegmentoPixel, 2> croceCollisione(TPointF centro, double lunghezza, double scala)
{
    const double cx = centro.X, cy = centro.Y, h = lunghezza * 0.5;
    return {SegmentoPixel{(cx - h) * scala, cy * scala, (cx + h) * scala, cy * scala},
            SegmentoPixel{cx * scala, (cy - h) * scala, cx * scala, (cy + h) * scala}};
}

QuadroAnimazione quadroAvanti(const Traiettorie& tr, const std::vector<Ostacolo>& ostacoli, int c,
                              const ImpostazioniAnimazione& imp, const VoceEsaminata* anche)
{
    QuadroAnimazione q;
    q.istante = c;
    q.rete = true;
    if (c < 0 || static_cast<std::size_t>(c) >= tr.size() || !motivoSenzaAnimazione(tr).empty())
        return q; // nothing that could be replayed, and nothing is read
    const double n = std::nearbyint(imp.durata / passoAnimazione(tr));
    // Every instant replayed needs two before it, hence c > N; N below 1 replays nothing.
    const bool replay = n >= 1.0 && static_cast<double>(c) > n;
    const int N = replay ? static_cast<int>(n) : 0;
    q.passi = N;

    const double tc = tempoIstante(tr, static_cast<std::size_t>(c));
    Replay r(tr, ostacoli, imp, tc);
    // Keys seen at instant j - 2, marked with j.
    std::vector<int> vista(tr.numeroChiavi(), -1);
    auto ammessa = [&](int j, const Veicolo& e) { return vista[e.chiave] == j; };
    bool ancheRivista = false;
    for (int j = c - N + 1; replay && j <= c; ++j) {
        for (const Veicolo& v : tr[static_cast<std::size_t>(j - 2)])
            vista[v.chiave] = j;
        const auto voci = tr[static_cast<std::size_t>(j)];
        for (std::size_t k = 0; k < voci.size(); ++k) {
            if (!ammessa(j, voci[k]))
                continue;
            if (anche && anche->istante == j && anche->voce == static_cast<int>(k))
                ancheRivista = true;
            r.rivedi(j, static_cast<int>(k), q.colpi);
        }
    }
    if (anche && !ancheRivista && anche->istante >= 1 &&
        static_cast<std::size_t>(anche->istante) < tr.size() && anche->voce >= 0 &&
        static_cast<std::size_t>(anche->voce) < tr.conta(static_cast<std::size_t>(anche->istante)))
        r.rivedi(anche->istante, anche->voce, q.colpi);
    return q;
}

QuadroAnimazione quadroIndietro(int c)
{
    QuadroAnimazione q;
    q.istante = c;
    return q;
}

ReplayDellaRiga replayDellaRiga(const Traiettorie& tr, const NumberFormat& formato, const RigaTabella& riga)
{
    double t0 = 0.0;
    if (!formato.tryToDouble(riga[kColonnaIstante], t0))
        throw Error("The row's time \"" + std::string(riga[kColonnaIstante]) + "\" is not a number.");
    double tCollisione = std::numeric_limits<double>::infinity();
    for (const std::size_t col : kColonneTempo) {
        double t = 0.0;
        if (!riga[col].empty() && formato.tryToDouble(riga[col], t))
            tCollisione = std::min(tCollisione, t);
    }
    if (!std::isfinite(tCollisione))
        throw Error("The row holds no collision time.");

    const std::string chiave(riga[kColonnaVeicolo]);
    const std::uint32_t k = tr.trovaChiave(chiave);
    ReplayDellaRiga out;
    out.esaminata.istante = -1;
    for (std::size_t i = 0; k != TextPool::npos && i + 1 < tr.size(); ++i) {
        if (!combacia(tempoIstante(tr, i), t0, kTolleranzaIstante) || tr.indiceDi(i, k) < 0)
            continue;
        const int voce = tr.indiceDi(i + 1, k);
        if (voce >= 0) {
            out.esaminata = {static_cast<int>(i + 1), voce};
            break;
        }
    }
    if (out.esaminata.istante < 0)
        throw Error("The vehicle \"" + chiave +
                    "\" of the row is not in the loaded trajectories at the row's "
                    "time: the row belongs to another dataset.");
    out.istante = istanteAlTempo(tr, tCollisione, static_cast<std::size_t>(out.esaminata.istante));
    if (out.istante < 0)
        throw Error("No instant of the loaded trajectories is at the row's collision time.");
    return out;
}

} // namespace core
