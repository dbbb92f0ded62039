#include "core/io/caricassam.h"

#include "core/geometry/geometria.h"
#include "core/io/lettorerighe.h"
#include "core/io/listafile.h"
#include "core/io/righessam.h"
#include "core/io/sorgentecorvina.h"
#include "core/support/error.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <utility>

namespace core {

namespace fs = std::filesystem;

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

using namespace detail;

/// Lines 1 to 15 are the file's own header; the data begin at line 16 (1-based).
constexpr long kRigheIntestazione = 15;
/// The smallest corner Y of a dataset lands here, m.
constexpr double kMargineY = 20.0;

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

/// Until the frame is known, the corner slots of an observation hold its four positions as read
/// (front X, Y, rear X, Y, in double precision): the table keeps them without memory of its own,
/// and the file is parsed once.
void accantona(Veicolo& v, const RigaSsam& r)
{
    static_assert(sizeof v.VeicoloDisegno_Vettore_Spigoli == 4 * sizeof(double));
    static_assert(RetroY == FronteX + 3);
    std::memcpy(static_cast<void*>(v.VeicoloDisegno_Vettore_Spigoli.data()), &r.reali[FronteX],
                4 * sizeof(double));
}

std::array<double, 4> ripresi(const Veicolo& v)
{
    std::array<double, 4> p;
    std::memcpy(p.data(), v.VeicoloDisegno_Vettore_Spigoli.data(), 4 * sizeof(double));
    return p;
}

/// Reads one comma-separated trajectory stream: the table in one pass (after a look at its first
/// lines for the time step), or, for the frame of a combined run, its positions alone.
class LettoreSsam {
public:
    /// `file`: the file behind `in`, when its lines can be read again for the details.
    LettoreSsam(std::istream& in, const std::string& origine, Feedback& feedback,
                const FileCaricato* file = nullptr)
        : in_(in), origine_(origine), feedback_(feedback), file_(file), celle_(origine), partenza_(in.tellg())
    {
        in_.seekg(0, std::ios::end);
        totale_ = static_cast<std::int64_t>(in_.tellg()) - static_cast<std::int64_t>(partenza_);
        in_.seekg(partenza_);
    }

    /// The smallest X and Y of the positions of the vehicle lines, 1e9 when larger or none.
    std::pair<float, float> minimi(int passata, int passate)
    {
        PassFeedback avanzamento(feedback_, passata, passate);
        LettoreRighe r = lettore(&avanzamento);
        float minX = 1e9f;
        float minY = 1e9f;
        std::string_view testo;
        while (r.prossima(testo)) {
            celle_.leggi(testo, r.numero(), kCellePosizioni, riga_);
            if (riga_.tempo)
                continue;
            minimo(minX, riga_.reali[FronteX]);
            minimo(minX, riga_.reali[RetroX]);
            minimo(minY, riga_.reali[FronteY]);
            minimo(minY, riga_.reali[RetroY]);
        }
        return {minX, minY};
    }

    /// The smallest corner Y of the vehicles in frame `c` (its `MinCY` unused), 1e9 when none.
    float minimoSpigoliY(const Cornice& c, int passata, int passate)
    {
        PassFeedback avanzamento(feedback_, passata, passate);
        LettoreRighe r = lettore(&avanzamento);
        float minimoY = 1e9f;
        Veicolo v;
        std::string_view testo;
        while (r.prossima(testo)) {
            celle_.leggi(testo, r.numero(), kCelleSpigoli, riga_);
            if (riga_.tempo)
                continue;
            v.VeicoloDisegno_Lunghezza = riga_.reali[Lunghezza];
            v.VeicoloDisegno_Larghezza = riga_.reali[Larghezza];
            const auto& x = riga_.reali;
            posiziona({x[FronteX], x[FronteY], x[RetroX], x[RetroY]}, c, v);
            minimoY = std::min(minimoY, minimoSpigoloY(v));
        }
        return minimoY;
    }

    /// Builds the table in frame `cornice`, or in the file's own frame.
    EsitoCaricamento costruisci(Dataset& dataset, const NumberFormat& formato,
                                const std::optional<Cornice>& cornice)
    {
        const Passo passo = cercaPasso();
        CostruttoreTraiettorie costruttore(dataset, formato, origine_, passo.dt);
        Traiettorie& tab = dataset.traiettorie;
        for (Dettaglio d : kDettagli)
            tab.dichiaraDettaglio(d);
        // The details of a file that can be read again stay in the file.
        if (file_)
            tab.usaSorgente(sorgenteSsam(*file_));
        const bool conservaDettagli = !tab.haSorgente();
        const auto base = static_cast<std::uint64_t>(static_cast<std::int64_t>(partenza_));
        if (passo.righe > 0 && passo.byte > 0) {
            const double perRiga = static_cast<double>(passo.byte) / static_cast<double>(passo.righe);
            tab.riserva(
                static_cast<std::size_t>(std::min(static_cast<double>(totale_) / perRiga * 1.1, 1e9)));
        }
        costruttore.iniziali(passo.t0, kRigheIntestazione + 1, 1);

        LettoreRighe r = lettore(&feedback_);
        float minX = 1e9f;
        float minY = 1e9f;
        Veicolo v;
        std::string_view testo;
        while (r.prossima(testo)) {
            celle_.leggi(testo, r.numero(), kCelleTutte, riga_);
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
            accantona(v, riga_);
            minimo(minX, riga_.reali[FronteX]);
            minimo(minX, riga_.reali[RetroX]);
            minimo(minY, riga_.reali[FronteY]);
            minimo(minY, riga_.reali[RetroY]);
            costruttore.aggiungi(riga_.chiave, v);
            if (conservaDettagli) {
                tab.impostaDettaglio(Dettaglio::Corsia, riga_.corsia);
                tab.impostaDettaglio(Dettaglio::Accelerazione, riga_.reali[Accelerazione]);
                tab.impostaDettaglio(Dettaglio::Lunghezza, riga_.reali[Lunghezza]);
                tab.impostaDettaglio(Dettaglio::Larghezza, riga_.reali[Larghezza]);
            } else {
                tab.impostaPosizione(base + static_cast<std::uint64_t>(r.inizioRiga()));
            }
        }
        // The frame is known now: the corners in it, then the vertical shift.
        const Cornice c = cornice ? *cornice : corniceDaMinimi(minX, minY);
        float minimoY = 1e9f;
        costruttore.perOgniOsservazione([&](Veicolo& o) {
            posiziona(ripresi(o), c, o);
            minimoY = std::min(minimoY, minimoSpigoloY(o));
        });
        costruttore.spostaVerticale(cornice ? cornice->MinCY : minimoY, kMargineY);
        return costruttore.completa();
    }

private:
    static constexpr std::array<Dettaglio, 4> kDettagli = {Dettaglio::Corsia, Dettaglio::Accelerazione,
                                                           Dettaglio::Lunghezza, Dettaglio::Larghezza};

    /// What the first data lines tell: the time step, the first time, and the bytes and number
    /// of the vehicle lines read to find them.
    struct Passo {
        double dt = -1.0;
        double t0 = 0.0;
        std::int64_t byte = 0;
        std::int64_t righe = 0;
    };

    static std::string nessunTempo()
    {
        return "the file has no time line (its data begin at line " + std::to_string(kRigheIntestazione + 1) +
               ")";
    }

    static void minimo(float& m, double x)
    {
        if (x < m)
            m = static_cast<float>(x);
    }

    static float minimoSpigoloY(const Veicolo& v)
    {
        TPointF alto, basso;
        estremiSpigoli(v.VeicoloDisegno_Vettore_Spigoli, alto, basso);
        return basso.Y;
    }

    /// Reads the data lines up to the one that fixes the time step: starting from -1, each time
    /// line replaces it while it is below 0; the first time line after that gives the step as
    /// its time minus it (usually the second time line minus the first). A file with one time
    /// line takes that time. The data must begin with a time line, and the step be positive.
    Passo cercaPasso()
    {
        LettoreRighe r = lettore(nullptr);
        Passo p;
        long riga = 0;
        long tempi = 0;
        const std::int64_t inizio = r.consumati();
        std::string_view testo;
        while (r.prossima(testo)) {
            celle_.leggi(testo, r.numero(), 0, riga_);
            if (!riga_.tempo) {
                if (tempi == 0)
                    throw Error(origine_, r.numero(), 0,
                                "the first data line is a vehicle line: the data must begin with a time line "
                                "(a line of one cell)");
                ++p.righe;
                continue;
            }
            const double t = riga_.reali[Tempo];
            if (tempi++ == 0)
                p.t0 = t;
            riga = r.numero();
            if (p.dt < 0.0) {
                p.dt = t;
            } else {
                p.dt = t - p.dt;
                break;
            }
        }
        if (tempi == 0)
            throw Error(origine_, kRigheIntestazione + 1, 0, nessunTempo());
        if (!(p.dt > 0.0))
            throw Error(origine_, riga, 1,
                        "the time step found here (" + celle_.formato().general(p.dt) +
                            " s) is not positive: the times cannot be laid out in instants");
        p.byte = r.consumati() - inizio;
        return p;
    }

    /// A reader positioned on the first data line, the stream rewound to where it began.
    LettoreRighe lettore(Feedback* feedback)
    {
        in_.clear();
        in_.seekg(partenza_);
        LettoreRighe r(in_, std::size_t{1} << 20, feedback, totale_);
        std::string_view testo;
        for (long k = 0; k < kRigheIntestazione; ++k)
            if (!r.prossima(testo))
                throw Error(origine_, kRigheIntestazione + 1, 0, nessunTempo());
        r.ignoraVuoteFinali();
        return r;
    }

    /// Heading and corners of an observation in frame `c`, before the vertical shift, from its
    /// front and rear centres `p` (X, Y, X, Y as read) and its length and width: positions moved
    /// and Y turned downward in single precision, the heading from rear to front, corner [0] half
    /// the width to the right of the rear centre, the footprint built from it.
    void posiziona(const std::array<double, 4>& p, const Cornice& c, Veicolo& v)
    {
        const double ox = c.OffsetX;
        const double oy = c.OffsetY;
        const float Xf = static_cast<float>(p[0] + ox);
        const float Yf = static_cast<float>(1000000.0 - (p[1] + oy));
        const float Xr = static_cast<float>(p[2] + ox);
        const float Yr = static_cast<float>(1000000.0 - (p[3] + oy));
        const float angolo = static_cast<float>(AngoloDelSegmento(Xr, Yr, Xf, Yf));
        v.VeicoloDisegno_Angolo = comeScritto(correggiAngolo(angolo));
        float sx = 0.0f;
        float sy = 0.0f;
        double dx = 0.0;
        double dy = 0.0;
        if (CalcolaScostamentoCoordinate(Xr, Yr, Xf, Yf, v.VeicoloDisegno_Larghezza * 0.5, dx, dy)) {
            sx = static_cast<float>(dx);
            sy = static_cast<float>(dy);
        } else {
            feedback_.message(Severity::Error,
                              "ERRORE CalcolaScostamentoCoordinate(): Floating point overflow");
        }
        auto& s = v.VeicoloDisegno_Vettore_Spigoli;
        s[0] = TPointF{static_cast<float>(static_cast<double>(Xr) + sx),
                       static_cast<float>(static_cast<double>(Yr) + sy)};
        const SpigoliCalcolati altri = ValutaSpigoliDelVeicolo(
            s[0], v.VeicoloDisegno_Angolo, v.VeicoloDisegno_Lunghezza, v.VeicoloDisegno_Larghezza);
        s[1] = altri.AltoDestro;
        s[2] = altri.BassoDestro;
        s[3] = altri.BassoSinistro;
    }

    std::istream& in_;
    const std::string& origine_;
    Feedback& feedback_;
    const FileCaricato* file_;
    CelleSsam celle_;
    std::istream::pos_type partenza_;
    std::int64_t totale_ = 0;
    RigaSsam riga_;
};

EsitoCaricamento caricaDa(Dataset& dataset, NumberFormat& formato, std::istream& in,
                          const std::string& origine, const OpzioniCaricamento& opzioni, Feedback& feedback,
                          const FileCaricato* file)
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
        file = nullptr;
    }
    try {
        LettoreSsam lettore(*sorgente, origine, feedback, file);
        return lettore.costruisci(dataset, formato, opzioni.cornice);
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
    return caricaDa(dataset, formato, in, origine, opzioni, feedback, nullptr);
}

EsitoCaricamento CaricaTraiettorieSSAM(Dataset& dataset, NumberFormat& formato, const fs::path& percorso,
                                       const OpzioniCaricamento& opzioni, Feedback& feedback)
{
    formato.setDecimalSeparator(',');
    preparaDataset(dataset, percorso, FormatoTraiettorie::Ssam, opzioni.aggiornaCartella);
    // A regular file can be read again later for the details of its vehicles; remember which
    // file it was, and in which state, before reading it.
    FileCaricato file;
    const bool rileggibile = fileRileggibile(percorso, file);
    std::ifstream in;
    openForReading(in, percorso);
    return caricaDa(dataset, formato, in, percorso.string(), opzioni, feedback,
                    rileggibile ? &file : nullptr);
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
        const auto [x, y] = LettoreSsam(in, origine, feedback).minimi(static_cast<int>(i), passate);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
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
