#include "core/io/caricassam.h"

#include "core/geometry/geometria.h"
#include "core/io/lettorerighe.h"
#include "core/io/listafile.h"
#include "core/support/error.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <utility>

namespace core {

namespace fs = std::filesystem;

using detail::CelleRiga;
using detail::LettoreRighe;

double AngoloDelSegmento(double X1, double Y1, double X2, double Y2)
{
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    if (dy == 0.0)
        return dx >= 0.0 ? 0.0 : 180.0;
    if (dx == 0.0)
        return dy >= 0.0 ? 90.0 : 270.0;
    const double a = std::atan(dy / dx) * 180.0 / std::numbers::pi;
    if (dx < 0.0)
        return a + 180.0;
    return dy >= 0.0 ? a : a + 360.0;
}

bool CalcolaScostamentoCoordinate(double X1, double Y1, double X2, double Y2, double h, double& dx,
                                  double& dy)
{
    double sx = 0.0;
    double sy = 0.0;
    if (X1 == X2) {
        sx = h;
    } else if (Y1 == Y2) {
        sy = h;
    } else {
        const double m = (Y2 - Y1) / (X2 - X1);
        sx = h * std::sqrt(std::fabs(1.0 / (1.0 / (m * m) + 1.0)));
        sy = std::fabs(-sx / m);
    }
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return false;
    if (Y1 < Y2)
        sx = -sx;
    if (X1 > X2)
        sy = -sy;
    dx = sx;
    dy = sy;
    return true;
}

namespace {

/// Lines 1 to 15 are the file's own header; the data begin at line 16 (1-based).
constexpr long kRigheIntestazione = 15;
constexpr std::size_t kCelleVeicolo = 12;
/// The smallest corner Y of a dataset lands here, m.
constexpr double kMargineY = 20.0;

/// What each cell of a vehicle line holds, for the messages.
constexpr std::array<const char*, kCelleVeicolo> kNomiCelle = {"time",    "vehicle identifier",
                                                               "link",    "lane",
                                                               "front X", "front Y",
                                                               "rear X",  "rear Y",
                                                               "length",  "width",
                                                               "speed",   "acceleration"};

/// Cells of a vehicle line by position.
enum Cella : unsigned {
    Tempo,
    Id,
    Arco,
    Corsia,
    FronteX,
    FronteY,
    RetroX,
    RetroY,
    Lunghezza,
    Larghezza,
    Velocita,
    Accelerazione
};

constexpr unsigned bit(Cella c)
{
    return 1u << c;
}
/// The cells each reading needs converted (the time is always converted).
constexpr unsigned kCelleMinimi = bit(FronteX) | bit(FronteY) | bit(RetroX) | bit(RetroY);
constexpr unsigned kCelleSpigoli = kCelleMinimi | bit(Lunghezza) | bit(Larghezza);
constexpr unsigned kCelleTutte = kCelleSpigoli | bit(Id) | bit(Corsia) | bit(Velocita) | bit(Accelerazione);

/// One data line: a time line (one cell) or a vehicle line, with the cells asked for.
struct Riga {
    bool tempo = false;
    std::array<double, kCelleVeicolo> reali{}; ///< by cell; [0] is the time of either kind
    std::int32_t identificativo = 0;
    std::int32_t corsia = 0;
    std::string chiave;
};

/// The offsets of a file or a run from the smallest X and Y of its positions.
Cornice corniceDaMinimi(float minX, float minY)
{
    Cornice c;
    c.OffsetX = minX >= 0.0f ? static_cast<float>(10.0 - static_cast<double>(minX)) : std::fabs(minX);
    c.OffsetY = std::fabs(minY);
    return c;
}

/// `x` as it reads back from its text of 15 significant digits, the form in which the converted
/// table writes it: a heading computed here is kept so, and the table read back from the
/// conversion is then the loaded table to the last bit.
double comeScritto(double x)
{
    if (x == std::trunc(x)) // whole degrees (most headings) need no digits after the point
        return x;
    char testo[32];
    const auto fine = std::to_chars(testo, testo + sizeof testo, x, std::chars_format::scientific, 14).ptr;
    double letto = x;
    std::from_chars(testo, fine, letto);
    return letto;
}

/// Progress of one pass over a stream read several times, as a part of the whole.
class AvanzamentoPassata : public Feedback {
public:
    AvanzamentoPassata(Feedback& f, int passata, int passate) : f_(f), passata_(passata), passate_(passate) {}
    void progress(std::int64_t done, std::int64_t total) override
    {
        if (total > 0)
            f_.progress(done + total * passata_, total * passate_);
    }
    bool canceled() const override { return f_.canceled(); }
    void message(Severity s, std::string_view testo) override { f_.message(s, testo); }

private:
    Feedback& f_;
    std::int64_t passata_;
    std::int64_t passate_;
};

/// Reads one comma-separated trajectory stream: a first pass for its time step and the minima of
/// its positions, then the table or the corners alone.
class LettoreSsam {
public:
    LettoreSsam(std::istream& in, const std::string& origine, Feedback& feedback)
        : in_(in), origine_(origine), feedback_(feedback), partenza_(in.tellg())
    {
        punto_.setDecimalSeparator('.');
        in_.seekg(0, std::ios::end);
        totale_ = static_cast<std::int64_t>(in_.tellg()) - static_cast<std::int64_t>(partenza_);
        in_.seekg(partenza_);
    }

    /// What the first pass finds.
    struct Esplorazione {
        double dt = -1.0;
        double t0 = 0.0;
        float minX = 1e9f;
        float minY = 1e9f;
        std::size_t veicoli = 0;
        std::size_t tempi = 0;
    };

    /// The first pass: checks the layout of the lines (a time line first, vehicle lines of 12
    /// cells), the time step, the first time and the smallest X and Y of the positions.
    Esplorazione esplora(int passata, int passate)
    {
        AvanzamentoPassata avanzamento(feedback_, passata, passate);
        LettoreRighe r = lettore(&avanzamento);
        Esplorazione e;
        bool dtTrovato = false;
        long rigaDt = 0;
        std::string_view testo;
        while (r.prossima(testo)) {
            leggi(testo, r.numero(), kCelleMinimi, riga_);
            const double t = riga_.reali[Tempo];
            if (riga_.tempo) {
                if (e.tempi++ == 0)
                    e.t0 = t;
                // The step: the first time line at or above 0 after a first one, minus it.
                if (!dtTrovato) {
                    rigaDt = r.numero();
                    if (e.dt < 0.0) {
                        e.dt = t;
                    } else {
                        e.dt = t - e.dt;
                        dtTrovato = true;
                    }
                }
                continue;
            }
            if (e.tempi == 0)
                throw Error(origine_, r.numero(), 0,
                            "the first data line is a vehicle line: the data must begin with a time line "
                            "(a line of one cell)");
            ++e.veicoli;
            minimo(e.minX, riga_.reali[FronteX]);
            minimo(e.minX, riga_.reali[RetroX]);
            minimo(e.minY, riga_.reali[FronteY]);
            minimo(e.minY, riga_.reali[RetroY]);
        }
        if (e.tempi == 0)
            throw Error(origine_, kRigheIntestazione + 1, 0,
                        "the file has no time line (its data begin at line " +
                            std::to_string(kRigheIntestazione + 1) + ")");
        if (!(e.dt > 0.0))
            throw Error(origine_, rigaDt, 1,
                        "the time step found here (" + punto_.general(e.dt) +
                            " s) is not positive: the times cannot be laid out in instants");
        return e;
    }

    /// The smallest corner Y of the vehicles in frame `c` (its `MinCY` unused), 1e9 when none.
    float minimoSpigoliY(const Cornice& c, int passata, int passate)
    {
        AvanzamentoPassata avanzamento(feedback_, passata, passate);
        LettoreRighe r = lettore(&avanzamento);
        float minimoY = 1e9f;
        Veicolo v;
        std::string_view testo;
        while (r.prossima(testo)) {
            leggi(testo, r.numero(), kCelleSpigoli, riga_);
            if (riga_.tempo)
                continue;
            posiziona(riga_, c, r.numero(), v);
            TPointF alto, basso;
            estremiSpigoli(v.VeicoloDisegno_Vettore_Spigoli, alto, basso);
            if (basso.Y < minimoY)
                minimoY = basso.Y;
        }
        return minimoY;
    }

    /// The second pass: builds the table in frame `cornice`, or in the file's own frame.
    EsitoCaricamento costruisci(Dataset& dataset, const NumberFormat& formato, const Esplorazione& e,
                                const std::optional<Cornice>& cornice, int passata, int passate)
    {
        const Cornice c = cornice ? *cornice : corniceDaMinimi(e.minX, e.minY);
        CostruttoreTraiettorie costruttore(dataset, formato, origine_, e.dt);
        Traiettorie& tab = dataset.traiettorie;
        for (Dettaglio d : kDettagli)
            tab.dichiaraDettaglio(d);
        tab.riserva(e.veicoli + e.tempi + 16);
        costruttore.iniziali(e.t0, kRigheIntestazione + 1, 1);

        AvanzamentoPassata avanzamento(feedback_, passata, passate);
        LettoreRighe r = lettore(&avanzamento);
        Veicolo v;
        std::string_view testo;
        while (r.prossima(testo)) {
            leggi(testo, r.numero(), kCelleTutte, riga_);
            if (riga_.tempo) {
                costruttore.tempo(riga_.reali[Tempo], r.numero(), 1);
                continue;
            }
            v = Veicolo{};
            v.istante = riga_.reali[Tempo];
            v.identificativo = riga_.identificativo;
            v.Velocita = riga_.reali[Velocita];
            v.VeicoloDisegno_Lunghezza = riga_.reali[Lunghezza];
            v.VeicoloDisegno_Larghezza = riga_.reali[Larghezza];
            posiziona(riga_, c, r.numero(), v);
            costruttore.aggiungi(riga_.chiave, v);
            tab.impostaDettaglio(Dettaglio::Corsia, riga_.corsia);
            tab.impostaDettaglio(Dettaglio::Accelerazione, riga_.reali[Accelerazione]);
            tab.impostaDettaglio(Dettaglio::Lunghezza, riga_.reali[Lunghezza]);
            tab.impostaDettaglio(Dettaglio::Larghezza, riga_.reali[Larghezza]);
        }
        costruttore.spostaVerticale(cornice ? cornice->MinCY : costruttore.minimoY(), kMargineY);
        return costruttore.completa();
    }

private:
    static constexpr std::array<Dettaglio, 4> kDettagli = {Dettaglio::Corsia, Dettaglio::Accelerazione,
                                                           Dettaglio::Lunghezza, Dettaglio::Larghezza};

    static void minimo(float& m, double x)
    {
        if (x < m)
            m = static_cast<float>(x);
    }

    /// A reader positioned on the first data line; the stream rewound to where it began.
    LettoreRighe lettore(Feedback* feedback)
    {
        in_.clear();
        in_.seekg(partenza_);
        LettoreRighe r(in_, std::size_t{1} << 20, feedback, totale_);
        std::string_view testo;
        for (long k = 0; k < kRigheIntestazione; ++k)
            if (!r.prossima(testo))
                throw Error(origine_, kRigheIntestazione + 1, 0,
                            "the file has no time line (its data begin at line " +
                                std::to_string(kRigheIntestazione + 1) + ")");
        return r;
    }

    [[noreturn]] void errore(long numero, unsigned cella, std::string_view testo, const char* atteso) const
    {
        throw Error(origine_, numero, static_cast<long>(cella) + 1,
                    std::string("the ") + kNomiCelle[cella] + " cell '" + std::string(testo) + "' is not " +
                        atteso);
    }

    void reale(long numero, unsigned cella, std::string_view testo, double& out) const
    {
        if (!detail::leggiReale(testo, punto_, out) || !std::isfinite(out))
            errore(numero, cella, testo, "a number");
    }

    /// Splits line `numero` at commas and converts cell 0 and the cells of `maschera`.
    void leggi(std::string_view testo, long numero, unsigned maschera, Riga& out) const
    {
        CelleRiga celle(testo, ',');
        std::string_view cella;
        if (!celle.prossima(cella))
            throw Error(origine_, numero, 0, "empty line: a vehicle line needs 12 cells");
        double t = 0.0;
        const bool tempoValido = detail::leggiReale(cella, punto_, t) && std::isfinite(t);
        const std::string testoTempo = tempoValido ? std::string() : std::string(cella);
        out.tempo = !celle.prossima(cella);
        if (!tempoValido) {
            if (out.tempo)
                throw Error(origine_, numero, 1, "the time line's cell '" + testoTempo + "' is not a number");
            errore(numero, Tempo, testoTempo, "a number");
        }
        out.reali[Tempo] = t;
        if (out.tempo)
            return;
        unsigned i = 1;
        do {
            if (maschera & (1u << i)) {
                if (i == Id) {
                    if (!detail::leggiIntero(cella, punto_, out.identificativo))
                        errore(numero, i, cella, "an integer");
                    out.chiave.assign(cella);
                } else if (i == Corsia) {
                    if (!detail::leggiIntero(cella, punto_, out.corsia))
                        errore(numero, i, cella, "an integer");
                } else {
                    reale(numero, i, cella, out.reali[i]);
                }
            }
            ++i;
        } while (i < kCelleVeicolo && celle.prossima(cella));
        if (i < kCelleVeicolo)
            throw Error(origine_, numero, static_cast<long>(i) + 1,
                        "the vehicle line has " + std::to_string(i) + " cells, the " + kNomiCelle[i] +
                            " cell and those after it are missing (a vehicle line needs 12)");
    }

    /// Heading and corners of a vehicle line in frame `c`, before the vertical shift: positions
    /// moved and Y turned downward in single precision, the heading from rear to front, corner
    /// [0] half the width to the right of the rear centre, the footprint built from it.
    void posiziona(const Riga& r, const Cornice& c, long numero, Veicolo& v)
    {
        const double ox = c.OffsetX;
        const double oy = c.OffsetY;
        const float Xf = static_cast<float>(r.reali[FronteX] + ox);
        const float Yf = static_cast<float>(1000000.0 - (r.reali[FronteY] + oy));
        const float Xr = static_cast<float>(r.reali[RetroX] + ox);
        const float Yr = static_cast<float>(1000000.0 - (r.reali[RetroY] + oy));
        for (const auto& [valore, cella] :
             {std::pair{Xf, FronteX}, std::pair{Yf, FronteY}, std::pair{Xr, RetroX}, std::pair{Yr, RetroY}})
            if (!std::isfinite(valore))
                throw Error(origine_, numero, static_cast<long>(cella) + 1,
                            std::string("the ") + kNomiCelle[cella] + " position is out of range");
        const float angolo = static_cast<float>(AngoloDelSegmento(Xr, Yr, Xf, Yf));
        v.VeicoloDisegno_Angolo = comeScritto(correggiAngolo(angolo));
        float sx = 0.0f;
        float sy = 0.0f;
        double dx = 0.0;
        double dy = 0.0;
        if (CalcolaScostamentoCoordinate(Xr, Yr, Xf, Yf, r.reali[Larghezza] * 0.5, dx, dy)) {
            sx = static_cast<float>(dx);
            sy = static_cast<float>(dy);
        } else {
            feedback_.message(Severity::Error,
                              "ERRORE CalcolaScostamentoCoordinate(): Floating point overflow");
        }
        auto& p = v.VeicoloDisegno_Vettore_Spigoli;
        p[0] = TPointF{static_cast<float>(static_cast<double>(Xr) + sx),
                       static_cast<float>(static_cast<double>(Yr) + sy)};
        const SpigoliCalcolati s =
            ValutaSpigoliDelVeicolo(p[0], v.VeicoloDisegno_Angolo, r.reali[Lunghezza], r.reali[Larghezza]);
        p[1] = s.AltoDestro;
        p[2] = s.BassoDestro;
        p[3] = s.BassoSinistro;
    }

    std::istream& in_;
    const std::string& origine_;
    Feedback& feedback_;
    std::istream::pos_type partenza_;
    std::int64_t totale_ = 0;
    NumberFormat punto_;
    Riga riga_;
};

EsitoCaricamento caricaDa(Dataset& dataset, NumberFormat& formato, std::istream& in,
                          const std::string& origine, const OpzioniCaricamento& opzioni, Feedback& feedback)
{
    // The file's numbers have a decimal point; the table is shown and written with a comma.
    formato.setDecimalSeparator(',');
    auto svuota = [&dataset] {
        dataset.traiettorie.clear();
        dataset.dtFile = 0.0;
        dataset.AreaLavoroX = 0.0;
        dataset.AreaLavoroY = 0.0;
    };
    svuota();
    std::stringstream copia;
    std::istream* sorgente = &in;
    if (in.tellg() == std::istream::pos_type(-1)) {
        // Two passes need a stream that can go back; read any other kind whole.
        copia << in.rdbuf();
        sorgente = &copia;
    }
    try {
        LettoreSsam lettore(*sorgente, origine, feedback);
        const LettoreSsam::Esplorazione e = lettore.esplora(0, 2);
        return lettore.costruisci(dataset, formato, e, opzioni.cornice, 1, 2);
    } catch (...) {
        // Nothing half-loaded is left to analyse.
        svuota();
        throw;
    }
}

} // namespace

EsitoCaricamento CaricaTraiettorieSSAM(Dataset& dataset, NumberFormat& formato, std::istream& in,
                                       const std::string& origine, const OpzioniCaricamento& opzioni,
                                       Feedback& feedback)
{
    return caricaDa(dataset, formato, in, origine, opzioni, feedback);
}

EsitoCaricamento CaricaTraiettorieSSAM(Dataset& dataset, NumberFormat& formato, const fs::path& percorso,
                                       const OpzioniCaricamento& opzioni, Feedback& feedback)
{
    formato.setDecimalSeparator(',');
    preparaDataset(dataset, percorso, FormatoTraiettorie::Ssam, opzioni.aggiornaCartella);
    std::ifstream in;
    openForReading(in, percorso);
    return caricaDa(dataset, formato, in, percorso.string(), opzioni, feedback);
}

Cornice corniceSsam(const std::vector<fs::path>& files, Feedback& feedback)
{
    // The offsets need the minima of every file, and the corners need the offsets: two rounds.
    const int passate = static_cast<int>(files.size()) * 2;
    float minX = 1e9f;
    float minY = 1e9f;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ifstream in;
        openForReading(in, files[i]);
        const std::string origine = files[i].string();
        const auto e = LettoreSsam(in, origine, feedback).esplora(static_cast<int>(i), passate);
        minX = std::min(minX, e.minX);
        minY = std::min(minY, e.minY);
    }
    Cornice c = corniceDaMinimi(minX, minY);
    c.MinCY = 1e9f;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::ifstream in;
        openForReading(in, files[i]);
        const std::string origine = files[i].string();
        const int passata = static_cast<int>(files.size() + i);
        c.MinCY = std::min(c.MinCY, LettoreSsam(in, origine, feedback).minimoSpigoliY(c, passata, passate));
    }
    return c;
}

} // namespace core
