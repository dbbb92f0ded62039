#include "core/analysis/analisi.h"

#include "core/analysis/aree.h"
#include "core/analysis/fisica.h"
#include "core/analysis/motore.h"
#include "core/analysis/rapporto.h"
#include "core/geometry/impronta.h"
#include "core/support/error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace core {

namespace {

// Columns of the individual collisions table.
enum Colonna : int {
    col_istante = 0,
    col_veicolo_esame = 1,
    col_velocita_esame = 2,
    col_angolo_esame = 3,
    col_tempo_FR = 4, // the six columns of a direction start here, SX at 10, DX at 16
    col_dis_FR = 22,
    col_gravita_FR = 25,
    col_massa_Esame = 28,
    col_massa_FR = 29,
    col_energia_singola_esame_FR = 32, // E.e, then E.c, per direction
};

/// Accumulator arrays of one direction.
struct ArrayDirezione {
    std::int64_t& conta;
    std::vector<float>& energia;
    std::vector<float>& distrazione;
    std::vector<float>& gravita;
};

ArrayDirezione arrayDi(Accumulatori& a, Direzione d)
{
    switch (d) {
    case FR:
        return {a.CollFr, a.EnergFR, a.DistrFR, a.GravFR};
    case SX:
        return {a.CollSX, a.EnergSX, a.DistrSX, a.GravSX};
    default:
        return {a.CollDX, a.EnergDX, a.DistrDX, a.GravDX};
    }
}

/// The examined vehicle's heading in a direction: kept, minus or plus the veer angle.
double angoloDirezione(double angolo, double limite, Direzione d)
{
    return d == FR ? angolo : (d == SX ? angolo - limite : angolo + limite);
}

void aggiungiProbabilita(Accumulatori& a, const CollisioneContata& c)
{
    a.DiffVettVelocTot.push_back(static_cast<float>(c.diffVettVelocita));
    a.ProbabilitaMorti_SenzaCinture.push_back(c.probabilita[0]);
    a.ProbabilitaMorti_ConCinture.push_back(c.probabilita[1]);
    a.ProbabilitaFeriti_SenzaCinture.push_back(c.probabilita[2]);
    a.ProbabilitaFeriti_ConCinture.push_back(c.probabilita[3]);
}

/// The largest quantity of one collision the results can hold: the report squares the
/// deviations from the mean in single precision, and the square of 1E18 still fits.
constexpr double kMassimoRisultato = 1e18;

/// Stops the run when quantity `cosa` of the collision of vehicle `chiave` at time `t` (s) cannot
/// be part of the results (beyond `kMassimoRisultato`, or not a number): only data that cannot
/// be physical (a time step of a billionth of a second...) leads there, and a report of "INF" or
/// "NAN" would pass for a result.
void controllaRisultato(double x, const char* cosa, std::string_view chiave, double t, const NumberFormat& f)
{
    if (x >= -kMassimoRisultato && x <= kMassimoRisultato)
        return;
    throw Error("The collision of vehicle " + std::string(chiave) + " at " + f.general(t) + " s gives " +
                cosa + " of " + f.general(x) +
                ", beyond what the results can hold: the speeds, masses or times of the dataset cannot be "
                "physical.");
}

/// Records the collisions the scan finds: their table rows, the accumulators and the map dots.
class RegistroCollisioni {
public:
    /// `versaRiga`, when given, takes each table row instead of the run's own table; `avvisi`
    /// the console lines of the faults met while placing collisions on the area grids.
    RegistroCollisioni(Modello& m, OspiteAnalisi& ospite, const VersaRiga* versaRiga,
                       std::vector<std::string>& avvisi)
        : m_(m), ospite_(ospite), versaRiga_(versaRiga), avvisi_(avvisi), dettagli_(ospite.vuoleDettagli())
    {
    }

    /// The table row of the vehicle-vehicle collisions of entry V at instant T (record `c`).
    /// Reads the model only, so it may run on any thread while the scan goes on.
    /// The examined vehicle's start, the time of its instant and, per direction that hit,
    /// the vehicle hit and the impact quantities.
    struct Impatti {
        const Veicolo* S = nullptr;
        double t0 = 0.0;
        std::array<const Veicolo*, 3> H{};
        std::array<ImpattoVeicoli, 3> imp{};
    };

    Impatti impatti(int T, const TCollisione& c) const
    {
        const auto& tr = m_.dataset.traiettorie;
        Impatti out;
        out.S = &tr[T - 1][c.ID_VeicoloEsame_IstantePrecedente];
        out.t0 = tr[T - 1][0].istante;
        for (Direzione d : {FR, SX, DX}) {
            if (!c.Collisione[d])
                continue;
            out.H[d] = &tr[c.ID_Istante_Coll[d]][c.ID_VeicColl[d]];
            const double thetaE = angoloDirezione(out.S->VeicoloDisegno_Angolo, m_.parametri.LimiteAngolo, d);
            out.imp[d] = ImpattoTraVeicoli(*out.S, thetaE, *out.H[d], c.Istante_Coll[d], out.t0);
        }
        return out;
    }

    void riempiRiga(int T, const TCollisione& c, RigaTabella& riga) const
    {
        const auto& tr = m_.dataset.traiettorie;
        const Impatti tutti = impatti(T, c);
        const Veicolo& S = *tutti.S;
        const double t0 = tutti.t0;
        const auto& f = m_.formato;
        // The cells come out of column order; they are gathered first and joined once.
        RigaTabella::Costruttore celle;
        celle.imposta(col_istante, f.general(t0));
        celle.imposta(col_veicolo_esame, tr.chiave(S));
        celle.imposta(col_velocita_esame, f.general(S.Velocita));
        celle.imposta(col_massa_Esame, f.general(S.Peso));
        celle.imposta(col_angolo_esame, f.general(correggiAngolo(S.VeicoloDisegno_Angolo)));
        for (Direzione d : {FR, SX, DX}) {
            if (!c.Collisione[d])
                continue;
            const Veicolo& H = *tutti.H[d];
            const ImpattoVeicoli& imp = tutti.imp[d];
            const int n = static_cast<int>(d);
            const int base = col_tempo_FR + 6 * n;
            celle.imposta(base + 0, f.general(c.Istante_Coll[d]));
            celle.imposta(base + 1, tr.chiave(H));
            celle.imposta(base + 2, f.general(H.Velocita));
            celle.imposta(base + 3, f.general(correggiAngolo(H.VeicoloDisegno_Angolo)));
            celle.imposta(base + 4, f.general(imp.angolo));
            celle.imposta(col_massa_FR + n, f.general(H.Peso));
            celle.imposta(base + 5, f.general(imp.energia));
            celle.imposta(col_dis_FR + n, f.general(imp.distrazione));
            celle.imposta(col_gravita_FR + n, f.general(imp.gravita));
            celle.imposta(col_energia_singola_esame_FR + 2 * n, f.general(imp.energiaEsame));
            celle.imposta(col_energia_singola_esame_FR + 2 * n + 1, f.general(imp.energiaColliso));
        }
        riga = celle.componi();
    }

    /// Vehicle-vehicle collisions of entry V at instant T, found by the projection in `c`;
    /// `preparata`, when given, is its row as `riempiRiga` built it.
    void collisioniVeicoli(int T, const TCollisione& c, std::vector<RigaTabella>& righe,
                           RigaTabella* preparata)
    {
        const Impatti tutti = impatti(T, c);
        for (Direzione d : {FR, SX, DX})
            if (c.Collisione[d])
                controllaImpatto(*tutti.S, c.Istante_Coll[d], tutti.imp[d]);

        // A hidden table ends empty, so its texts are not even formatted.
        if (!m_.impostazioni.NonMostrareLaTabella) {
            RigaTabella propria;
            if (!preparata)
                riempiRiga(T, c, propria);
            RigaTabella& riga = preparata ? *preparata : propria;
            if (versaRiga_)
                (*versaRiga_)(riga);
            else
                righe.push_back(std::move(riga));
        }

        for (Direzione d : {FR, SX, DX}) {
            if (!c.Collisione[d])
                continue;
            const ImpattoVeicoli& imp = tutti.imp[d];
            if (!(imp.energia > m_.parametri.LimiteEnergiaMinima))
                continue;
            CollisioneContata contata;
            contata.direzione = d;
            contata.centro = c.CentroColl[d];
            contata.energia = imp.energia;
            contata.diffVettVelocita = imp.diffVettVelocita;
            const Probabilita piene = ValutaProbabilita(imp.diffVettVelocita);
            contata.probabilita = probabilitaContate(piene);
            contata.distrazione = static_cast<float>(imp.distrazione);
            contata.gravita = static_cast<float>(imp.gravita);
            contata.energiaEsame = static_cast<float>(imp.energiaEsame);
            contata.energiaColliso = static_cast<float>(imp.energiaColliso);
            ContaCollisione(m_, ospite_, contata, avvisi_, &piene);
            if (dettagli_) {
                OspiteAnalisi::DettaglioCollisione det;
                det.istante = tutti.t0;
                det.veicoloEsame = m_.dataset.traiettorie.chiave(*tutti.S);
                det.colpito = std::string(m_.dataset.traiettorie.chiave(*tutti.H[d]));
                det.diffVettVelocita = imp.diffVettVelocita;
                ospite_.dettaglioCollisione(m_, c.CentroColl[d], imp.energia, d, det);
            }
        }
    }

    /// Vehicle-obstacle collisions of the examined vehicle, found in `c`.
    void collisioniOstacoli(int T, const TCollisione& c)
    {
        const auto& tr = m_.dataset.traiettorie;
        const Veicolo& S = tr[T - 1][c.ID_VeicoloEsame_IstantePrecedente];
        const double t0 = tr[T - 1][0].istante;
        for (Direzione d : {FR, SX, DX}) {
            if (!c.Collisione[d])
                continue;
            const Ostacolo& O = m_.rete.Ostacoli[static_cast<std::size_t>(c.ID_VeicColl[d])];
            const double thetaE = angoloDirezione(S.VeicoloDisegno_Angolo, m_.parametri.LimiteAngolo, d);
            const ImpattoOstacolo imp = ImpattoConOstacolo(S, thetaE, O, c.Istante_Coll[d], t0);
            const auto chiave = tr.chiave(S);
            controllaRisultato(imp.energia, "an energy", chiave, c.Istante_Coll[d], m_.formato);
            controllaRisultato(imp.distrazione, "a distraction time", chiave, c.Istante_Coll[d], m_.formato);
            controllaRisultato(imp.diffVettVelocita, "a speed-vector difference", chiave, c.Istante_Coll[d],
                               m_.formato);
            if (!(imp.energia > m_.parametri.LimiteEnergiaMinima))
                continue;
            CollisioneContata contata;
            contata.direzione = d;
            contata.ostacolo = true;
            contata.elastico = imp.elastico;
            contata.centro = c.CentroColl[d];
            contata.energia = imp.energia;
            contata.diffVettVelocita = imp.diffVettVelocita;
            const Probabilita piene = ValutaProbabilita(imp.diffVettVelocita);
            contata.probabilita = probabilitaContate(piene);
            contata.distrazione = static_cast<float>(imp.distrazione);
            ContaCollisione(m_, ospite_, contata, avvisi_, &piene);
            if (dettagli_) {
                OspiteAnalisi::DettaglioCollisione det;
                det.istante = t0;
                det.veicoloEsame = tr.chiave(S);
                det.colpito = std::to_string(c.ID_VeicColl[d]);
                det.ostacolo = true;
                det.diffVettVelocita = imp.diffVettVelocita;
                ospite_.dettaglioCollisione(m_, c.CentroColl[d], imp.energia, d, det);
            }
        }
    }

private:
    /// Every quantity of a vehicle-vehicle impact must fit the results (see `controllaRisultato`).
    void controllaImpatto(const Veicolo& S, double t, const ImpattoVeicoli& imp) const
    {
        const auto chiave = m_.dataset.traiettorie.chiave(S);
        const auto& f = m_.formato;
        controllaRisultato(imp.energia, "an energy", chiave, t, f);
        controllaRisultato(imp.distrazione, "a distraction time", chiave, t, f);
        controllaRisultato(imp.gravita, "a severity", chiave, t, f);
        controllaRisultato(imp.energiaEsame, "an energy of the examined vehicle", chiave, t, f);
        controllaRisultato(imp.energiaColliso, "an energy of the vehicle hit", chiave, t, f);
        controllaRisultato(imp.diffVettVelocita, "a speed-vector difference", chiave, t, f);
    }

    Modello& m_;
    OspiteAnalisi& ospite_;
    const VersaRiga* versaRiga_;
    std::vector<std::string>& avvisi_;
    const bool dettagli_;
};

/// Connects the scan to the run: pairs, hits, progress every 10 instants and the stop check.
class OspiteScansioneAnalisi : public OspiteScansione {
public:
    OspiteScansioneAnalisi(Modello& m, RegistroCollisioni& registro, std::vector<RigaTabella>& righe,
                           Feedback& feedback, std::int64_t K, std::int64_t progressoMax)
        : m_(m), registro_(registro), righe_(righe), feedback_(feedback), K_(K), progressoMax_(progressoMax)
    {
    }
    void inizioIstante(std::int64_t T) override
    {
        const auto n = static_cast<std::int64_t>(m_.dataset.traiettorie.conta(static_cast<std::size_t>(T)));
        m_.risultati.acc.Coppie += n * n * K_;
    }
    bool preparaVeicoli(int T, const TCollisione& c, RigaTabella& riga) const override
    {
        if (m_.impostazioni.NonMostrareLaTabella)
            return false;
        registro_.riempiRiga(T, c, riga);
        return true;
    }
    void collisioniVeicoli(int T, const TCollisione& c, RigaTabella* preparata) override
    {
        registro_.collisioniVeicoli(T, c, righe_, preparata);
    }
    void collisioniOstacoli(int T, const TCollisione& c) override { registro_.collisioniOstacoli(T, c); }
    void fineIstante(std::int64_t T) override
    {
        ++m_.risultati.acc.IstantiEsaminati;
        if (T == prossimoProgresso_) {
            feedback_.progress(T, progressoMax_);
            prossimoProgresso_ = T + 10;
        }
    }
    bool ferma() override { return m_.fermaAnalisi.load() || feedback_.canceled(); }

private:
    Modello& m_;
    RegistroCollisioni& registro_;
    std::vector<RigaTabella>& righe_;
    Feedback& feedback_;
    const std::int64_t K_;
    const std::int64_t progressoMax_;
    std::int64_t prossimoProgresso_ = 2;
};

/// The last instant that the vehicle projections of instants a..b may read: a projection runs
/// `passiDistrazione` steps, dt being the time between the examined vehicle's two
/// observations. Instants a - 1..b must be in the table.
std::size_t ultimoIstanteLetto(const Traiettorie& tr, std::size_t a, std::size_t b, double D, std::size_t L)
{
    const auto istanti = static_cast<std::int64_t>(L);
    std::size_t ultimo = b;
    for (std::size_t T = a; T <= b; ++T) {
        // The smallest dt of the instant is at least the earliest time of T minus the latest of
        // T - 1; times that do not rise between the two leave only the exact search.
        double primo = tr[T][0].istante;
        for (const Veicolo& e : tr[T])
            primo = std::min(primo, e.istante);
        double ultimoPrima = tr[T - 1][0].istante;
        for (const Veicolo& s : tr[T - 1])
            ultimoPrima = std::max(ultimoPrima, s.istante);
        std::int64_t n = 0;
        if (primo - ultimoPrima > 0.0) {
            n = passiDistrazione(D, primo - ultimoPrima, istanti);
        } else {
            for (const Veicolo& e : tr[T]) {
                const int p = tr.indiceDi(T - 1, e.chiave);
                if (p < 0)
                    continue;
                const double dt = e.istante - tr[T - 1][static_cast<std::size_t>(p)].istante;
                if (dt != 0.0)
                    n = std::max(n, passiDistrazione(D, dt, istanti));
            }
        }
        if (n > 0)
            ultimo = std::max(ultimo, std::min(T + static_cast<std::size_t>(n) - 1, L - 1));
    }
    return ultimo;
}

/// The scan of instants primo..ultimo of a dataset read while it is scanned, a slice of
/// instants at a time: each slice is read with the instants its projections reach, scanned,
/// and the instants no later slice needs are released. The calls to `ospite` are those of one
/// scan of the whole table.
void scansioneInFlusso(Modello& m, FlussoIstanti& flusso, const ParametriScansione& parametri,
                       OspiteScansione& ospite)
{
    // Slices of about a hundred thousand entries keep the window to a few megabytes; one
    // engine scans them all, keeping what neighbouring slices share.
    const std::size_t vociPerFetta = std::max<std::size_t>(flusso.vociPerFetta(), 1);
    const std::size_t L = flusso.istanti();
    auto& tr = m.dataset.traiettorie;
    const std::int64_t ultimo = std::min(parametri.ultimo, static_cast<std::int64_t>(L) - 1);
    std::int64_t T = std::max<std::int64_t>(parametri.primo, 2);
    ScansioneAFette scansione(m.parametri.motore, tr, m.rete.Ostacoli, L, ospite);
    // The first slice runs even when a stop is already set: a whole scan would then still
    // examine its first entry.
    for (bool prima = true; T <= ultimo && (prima || !ospite.ferma()); prima = false) {
        const auto a = static_cast<std::size_t>(T);
        flusso.leggiFino(a);
        const std::size_t perIstante = std::max<std::size_t>(tr.conta(a), 1);
        const auto fetta = static_cast<std::int64_t>(std::max<std::size_t>(vociPerFetta / perIstante, 1));
        const std::int64_t fine = std::min(ultimo, T + fetta - 1);
        const auto b = static_cast<std::size_t>(fine);
        flusso.leggiFino(b);
        flusso.leggiFino(ultimoIstanteLetto(tr, a, b, parametri.durata, L));
        ParametriScansione fettaPar = parametri;
        fettaPar.primo = T;
        fettaPar.ultimo = fine;
        scansione.scansiona(fettaPar);
        T = fine + 1;
        flusso.rilascia(static_cast<std::size_t>(T - 2)); // instant T looks back at T - 2
        // The lists of the collisions grow about as the instants go: room for the rest of the
        // file, with a quarter to spare.
        const auto fatti = static_cast<double>(T - std::max<std::int64_t>(parametri.primo, 2));
        const auto tutti = static_cast<double>(ultimo + 1 - std::max<std::int64_t>(parametri.primo, 2));
        m.risultati.acc.prevedi(1.25 * tutti / fatti, static_cast<double>(fetta) / fatti);
    }
}

/// The steps of a distraction of D seconds at the run's time step dt0: D / dt0 rounded half to
/// even, held to the table's instants either way as the projection holds its own (a tiny step
/// would give a count beyond any integer).
std::int64_t passiDellaCorsa(double D, double dt0, int L)
{
    const double passi = roundHalfEven(D / dt0);
    if (std::isnan(passi))
        return 0;
    const double limite = static_cast<double>(L - 1);
    return static_cast<std::int64_t>(std::clamp(passi, -limite, limite));
}

} // namespace

std::array<float, 4> probabilitaContate(const Probabilita& p)
{
    return {static_cast<float>(p.MortiSenzaCinture), static_cast<float>(p.MortiConCinture),
            static_cast<float>(p.FeritiSenzaCinture), static_cast<float>(p.FeritiConCinture)};
}

void AzzeraRisultati(Modello& m, OspiteAnalisi& ospite, bool inFlusso)
{
    const auto& imp = m.impostazioni;
    m.risultati.acc.clear();
    m.risultati.TiniSim = std::chrono::system_clock::now();
    m.parametri.LatoArea = m.formato.toDouble(imp.LatoArea);
    // A dataset read while it is analysed has its working area only at the end: its grids
    // take their shape then (`FissaGriglie`).
    if (imp.AnalisiAree && inFlusso)
        ApriGriglie(m.risultati.aree, m.parametri.LatoArea);
    else if (imp.AnalisiAree)
        DimensionaGriglie(m.risultati.aree, m.dataset.AreaLavoroX, m.dataset.AreaLavoroY,
                          m.parametri.LatoArea);
    ospite.disegnaRete(m);
}

void ContaCollisione(Modello& m, OspiteAnalisi& ospite, const CollisioneContata& c,
                     std::vector<std::string>& avvisi, const Probabilita* piene)
{
    AccumulaCollisione(m.risultati.acc, c);
    MostraCollisione(m, ospite, c, avvisi, piene);
}

void AccumulaCollisione(Accumulatori& a, const CollisioneContata& c)
{
    if (c.ostacolo) {
        aggiungiProbabilita(a, c);
        if (c.elastico) {
            ++a.CollElastici;
            a.EnergElastici.push_back(static_cast<float>(c.energia));
            a.DistrElastici.push_back(c.distrazione);
        } else {
            ++a.CollRigidi;
            a.EnergRigidi.push_back(static_cast<float>(c.energia));
            a.DistrRigidi.push_back(c.distrazione);
        }
    } else {
        ArrayDirezione arr = arrayDi(a, c.direzione);
        ++arr.conta;
        arr.energia.push_back(static_cast<float>(c.energia));
        arr.distrazione.push_back(c.distrazione);
        arr.gravita.push_back(c.gravita);
        a.EnergES.push_back(c.energiaEsame);
        a.EnergCO.push_back(c.energiaColliso);
        aggiungiProbabilita(a, c);
    }
}

void MostraCollisione(Modello& m, OspiteAnalisi& ospite, const CollisioneContata& c,
                      std::vector<std::string>& avvisi, const Probabilita* piene)
{
    ospite.puntoCollisione(m, c.centro, c.energia, c.direzione);
    ospite.collisioneContata(m, c);
    if (!m.impostazioni.AnalisiAree)
        return;
    const int strato = c.ostacolo ? StratoOstacoli : static_cast<int>(c.direzione);
    const Probabilita p = piene ? *piene : ValutaProbabilita(c.diffVettVelocita);
    PosizionaCollisioneSullaGriglia(m.risultati.aree, c.centro, c.energia, c.diffVettVelocita, p, strato, avvisi);
}

std::string rigaIntervalloNullo(int L, int IndiceFile)
{
    return "ATTENZIONE: intervallo nullo tra gli istanti " + std::to_string(L / 2 - 1) + " e " +
           std::to_string(L / 2) + " (File: " + std::to_string(IndiceFile) + "): analisi non eseguita.";
}

std::string rigaInterruzione(const Accumulatori& acc, const NumberFormat& formato)
{
    std::string riga = "Analisi interrotta: istanti esaminati " + std::to_string(acc.IstantiEsaminati) +
                       " su " + std::to_string(acc.IstantiDaEsaminare);
    if (acc.IstantiDaEsaminare > 0)
        riga += " (" +
                formato.pattern(static_cast<double>(acc.IstantiEsaminati) * 100.0 /
                                    static_cast<double>(acc.IstantiDaEsaminare),
                                "0.0") +
                " %)";
    return riga + ", il rapporto copre solo la parte esaminata.";
}

std::string testoDurata(std::chrono::system_clock::duration durata)
{
    long long secondi = std::chrono::duration_cast<std::chrono::seconds>(durata).count();
    if (secondi < 0)
        secondi = 0;
    secondi %= 24 * 3600; // shown as a time of day
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secondi / 3600, (secondi / 60) % 60, secondi % 60);
    return buf;
}

void EseguiAnalisi(Modello& m, int IndiceFile, OspiteAnalisi& ospite, Feedback& feedback,
                   FlussoIstanti* flusso, const VersaRiga* versaRiga)
{
    auto& tr = m.dataset.traiettorie;
    const int L = static_cast<int>(flusso ? flusso->istanti() : tr.size());
    auto tempo = [&](int k) {
        return flusso ? flusso->tempo(static_cast<std::size_t>(k)) : tr[k][0].istante;
    };
    if (L < 2)
        throw Error("The dataset \"" + m.dataset.NomeDelFile +
                    "\" has fewer than two instants: there is nothing to analyse.");
    const auto& imp = m.impostazioni;

    // 1. Reset
    if (IndiceFile == 0 || imp.AnalizzaFileSingolarmente)
        AzzeraRisultati(m, ospite, flusso != nullptr);

    // 2. Preparation
    const double D = m.formato.toDouble(imp.TempoDistrazione);
    const auto progressoMax =
        static_cast<std::int64_t>(std::clamp(L - roundHalfEven(D), 0.0, static_cast<double>(L)));
    feedback.progress(0, progressoMax);
    std::vector<RigaTabella> righe;

    // 3. Time step of the run, from the two middle instants
    const double dt0 = tempo(L / 2) - tempo(L / 2 - 1);
    std::vector<std::string> avvisi;
    if (dt0 < 0) {
        m.risultati.console.push_back("intervallo dIst[" + m.formato.general(dt0) +
                                      "] < 0 File: " + std::to_string(IndiceFile));
        m.fermaAnalisi = true;
    }

    // 4. Scan
    if (dt0 == 0) {
        // Two middle instants with the same time: the steps of a distraction cannot be
        // counted, so nothing is scanned; the report still covers what earlier datasets gave.
        avvisi.push_back(rigaIntervalloNullo(L, IndiceFile));
        ospite.intervalloNullo(m, L);
    } else {
        const std::int64_t K = passiDellaCorsa(D, dt0, L);
        RegistroCollisioni registro(m, ospite, versaRiga, avvisi);
        OspiteScansioneAnalisi ospiteScansione(m, registro, righe, feedback, K, progressoMax);
        ParametriScansione parametri;
        parametri.primo = 2;
        parametri.ultimo = L - K - 1;
        parametri.angolo = m.parametri.LimiteAngolo;
        parametri.durata = D;
        m.risultati.acc.IstantiDaEsaminare +=
            std::max<std::int64_t>(0, std::min<std::int64_t>(parametri.ultimo, L - 1) - 1);
        if (flusso)
            scansioneInFlusso(m, *flusso, parametri, ospiteScansione);
        else
            EseguiScansione(m.parametri.motore, tr, m.rete.Ostacoli, parametri, ospiteScansione);
    }

    // 5. End of scan; a stopped scan leaves the progress where it stopped.
    const bool fermata = m.fermaAnalisi.load() || feedback.canceled();
    if (!fermata)
        feedback.progress(progressoMax, progressoMax);
    ConcludiAnalisi(m, IndiceFile, ospite, avvisi, std::move(righe), fermata);
}

void ConcludiAnalisi(Modello& m, int IndiceFile, OspiteAnalisi& ospite,
                     const std::vector<std::string>& avvisi, std::vector<RigaTabella>&& righe, bool fermata)
{
    const auto& imp = m.impostazioni;
    m.risultati.console.clear();
    m.risultati.console.insert(m.risultati.console.end(), avvisi.begin(), avvisi.end());

    // 8. Report and maps
    const int numeroFile = static_cast<int>(m.dataset.Lista_File.size());
    if (numeroFile == IndiceFile + 1 || !m.AnalisiMultipla || imp.AnalizzaFileSingolarmente) {
        const double divisore = m.AnalisiMultipla ? static_cast<double>(std::max(numeroFile, 1)) : 1.0;
        scriviRapporto(m.risultati, m.formato, m.parametri.LimiteAngolo, divisore);
        if (imp.AnalisiAree)
            NormalizzaGriglie(m.risultati.aree, divisore);
        ospite.risultatiPronti(m);
    }

    // 9. Table
    if (imp.NonMostrareLaTabella)
        m.risultati.tabella.clear();
    else
        m.risultati.tabella = std::move(righe);

    // 10. Closing lines
    m.risultati.console.emplace_back();
    m.risultati.console.push_back("Tempo impiegato:\t" +
                                  testoDurata(std::chrono::system_clock::now() - m.risultati.TiniSim));
    m.risultati.console.emplace_back();
    m.risultati.console.push_back("Traiettorie:\t" + m.dataset.NomeDelFile);
    if (fermata)
        m.risultati.console.push_back(rigaInterruzione(m.risultati.acc, m.formato));
}

} // namespace core
