#include "core/io/caricacorvina.h"

#include "core/io/lettorerighe.h"
#include "core/support/error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace core {

namespace fs = std::filesystem;
using detail::CelleRiga;
using detail::LettoreRighe;

namespace {

enum class Conversione : std::uint8_t { Reale, Intero, Booleano, Testo };

/// Where a column's value goes: a field of `Veicolo`, or a detail of the column store.
enum class Campo : std::uint8_t {
    Nessuno,
    istante,
    identificativo,
    Velocita,
    Peso,
    Lunghezza,
    Larghezza,
    Angolo,
    Spigolo,
    Dettaglio
};

struct Colonna {
    std::string_view nome;
    Conversione conversione;
    Campo campo;
    std::uint8_t indice = 0; ///< corner coordinate 0..7 (X0, Y0, X1, ...) or the `Dettaglio`
};

constexpr std::uint8_t det(Dettaglio d)
{
    return static_cast<std::uint8_t>(d);
}

using C = Conversione;
using F = Campo;
using D = Dettaglio;

/// The columns of a trajectory file that the loader reads, with their conversion and field.
constexpr Colonna kColonne[] = {
    {"istante", C::Reale, F::istante},
    {"identificativo", C::Intero, F::identificativo},
    {"Percorso", C::Intero, F::Dettaglio, det(D::NumeroPercorso)},
    {"Veicolo", C::Intero, F::Dettaglio, det(D::NumeroVeicolo)},
    {"Arco_Nodo_Iniziale", C::Intero, F::Dettaglio, det(D::Arco_NodoIniziale)},
    {"Arco_Nodo_Finale", C::Intero, F::Dettaglio, det(D::Arco_NodoFinale)},
    {"Corsia", C::Intero, F::Dettaglio, det(D::Corsia)},
    {"Percorso_Nodo_Iniziale", C::Intero, F::Dettaglio, det(D::Percorso_NodoIniziale)},
    {"Percorso_Nodo_Finale", C::Intero, F::Dettaglio, det(D::Percorso_NodoFinale)},
    {"Nodo_attuale", C::Intero, F::Dettaglio, det(D::Percorso_NodoAttuale)},
    {"In_sorpasso", C::Booleano, F::Dettaglio, det(D::InSorpasso)},
    {"Numero_di_sorpassi", C::Intero, F::Dettaglio, det(D::NumeroDiSorpassi)},
    {"incidentato", C::Booleano, F::Dettaglio, det(D::incidentato)},
    {"Guidatore", C::Testo, F::Dettaglio, det(D::Guidatore)},
    {"Aggressivit\xC3\xA0", C::Reale, F::Dettaglio, det(D::Aggressivita)},
    {"Tipo_di_flotta", C::Intero, F::Dettaglio, det(D::TipoDiFlotta)},
    {"Modello", C::Testo, F::Dettaglio, det(D::Modello)},
    {"Accelerazione", C::Reale, F::Dettaglio, det(D::Accelerazione)},
    {"Velocit\xC3\xA0", C::Reale, F::Velocita},
    {"Spazio_percorso", C::Reale, F::Dettaglio, det(D::SpazioPercorso)},
    {"Spazio_precedente", C::Reale, F::Dettaglio, det(D::SpazioPrecedente)},
    {"Spazio_in_DT", C::Reale, F::Dettaglio, det(D::SpazioInDT)},
    {"Fattore_di_aderenza", C::Reale, F::Dettaglio, det(D::FattoreAderenza)},
    {"distanza_fra_veicoli", C::Testo, F::Dettaglio, det(D::distanza_veicoli)},
    {"distanza_di_sicurezza", C::Reale, F::Dettaglio, det(D::distanza_sicurezza)},
    {"Accelerazione_Max", C::Reale, F::Dettaglio, det(D::AccelMax)},
    {"Decelerazione_Max", C::Reale, F::Dettaglio, det(D::DecelMax)},
    {"Velocit\xC3\xA0_Max", C::Reale, F::Dettaglio, det(D::VelocitaMax)},
    {"Lunghezza", C::Reale, F::Dettaglio, det(D::Lunghezza)},
    {"Larghezza", C::Reale, F::Dettaglio, det(D::Larghezza)},
    {"Altezza", C::Reale, F::Dettaglio, det(D::Altezza)},
    {"Peso", C::Reale, F::Peso},
    {"Emissioni", C::Reale, F::Dettaglio, det(D::CO2)},
    {"Consumo_base", C::Reale, F::Dettaglio, det(D::ConsumoBase)},
    {"Tempo_da_fermo", C::Reale, F::Dettaglio, det(D::TempoDaFermo)},
    {"distanza_di_sorpasso", C::Reale, F::Dettaglio, det(D::distanza_sorpasso)},
    {"distanza_di_inserimento", C::Reale, F::Dettaglio, det(D::distanza_inserimento)},
    {"GNSS", C::Booleano, F::Dettaglio, det(D::GNSS)},
    {"GNSS_X", C::Reale, F::Dettaglio, det(D::GNSS_X)},
    {"GNSS_Y", C::Reale, F::Dettaglio, det(D::GNSS_Y)},
    {"GNSS_Accuratezza", C::Reale, F::Dettaglio, det(D::GNSS_Accuratezza)},
    {"GNSS_Errore_Distanza", C::Reale, F::Dettaglio, det(D::GNSS_Distanza)},
    {"GNSS_Errore_Angolo", C::Reale, F::Dettaglio, det(D::GNSS_Angolo)},
    {"Vehicle_Corner_TopLeft_X", C::Reale, F::Spigolo, 0},
    {"Vehicle_Corner_TopLeft_Y", C::Reale, F::Spigolo, 1},
    {"Vehicle_Width", C::Reale, F::Lunghezza},
    {"Vehicle_Height", C::Reale, F::Larghezza},
    {"Vehicle_RotationAngle", C::Reale, F::Angolo},
    {"Vehicle_Corner_TopRight_X", C::Reale, F::Spigolo, 2},
    {"Vehicle_Corner_TopRight_Y", C::Reale, F::Spigolo, 3},
    {"Vehicle_Corner_BottomRight_X", C::Reale, F::Spigolo, 4},
    {"Vehicle_Corner_BottomRight_Y", C::Reale, F::Spigolo, 5},
    {"Vehicle_Corner_BottomLeft_X", C::Reale, F::Spigolo, 6},
    {"Vehicle_Corner_BottomLeft_Y", C::Reale, F::Spigolo, 7},
};
constexpr std::size_t kNumColonne = std::size(kColonne);

/// A layout that needs more instants than this comes from times that make no sense (a tiny
/// step followed by a huge time); refusing it beats running out of memory.
constexpr double kMaxIstanti = 20'000'000.0;

/// The header of a file: which column feeds which field.
struct Intestazione {
    /// For every column index up to the last one read, the entry of kColonne it feeds, or -1.
    std::vector<int> perIndice;
    /// Column index of every entry of kColonne, -1 when the header lacks it.
    std::array<int, kNumColonne> indice{};
    std::vector<Dettaglio> dettagliNumerici;
    std::vector<Dettaglio> dettagliTesto;

    bool ha(std::string_view nome) const
    {
        for (std::size_t k = 0; k < kNumColonne; ++k)
            if (kColonne[k].nome == nome)
                return indice[k] >= 0;
        return false;
    }
};

Intestazione leggiIntestazione(std::string_view riga)
{
    Intestazione h;
    h.indice.fill(-1);
    CelleRiga celle(riga);
    std::string_view cella;
    for (int i = 0; celle.prossima(cella); ++i)
        for (std::size_t k = 0; k < kNumColonne; ++k)
            if (kColonne[k].nome == cella)
                h.indice[k] = i; // a later column of the same name wins
    int ultimo = -1;
    for (int i : h.indice)
        ultimo = std::max(ultimo, i);
    h.perIndice.assign(static_cast<std::size_t>(ultimo + 1), -1);
    for (std::size_t k = 0; k < kNumColonne; ++k) {
        if (h.indice[k] < 0)
            continue;
        h.perIndice[static_cast<std::size_t>(h.indice[k])] = static_cast<int>(k);
        if (kColonne[k].campo == Campo::Dettaglio) {
            const auto d = static_cast<Dettaglio>(kColonne[k].indice);
            (static_cast<std::size_t>(d) < kNumDettagliNumerici ? h.dettagliNumerici : h.dettagliTesto)
                .push_back(d);
        }
    }
    return h;
}

std::string virgolette(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

/// Converts a cell of a numeric column (integers and flags as reals); false when it does not
/// convert.
bool converti(const Colonna& col, std::string_view cella, const NumberFormat& f, double& x)
{
    switch (col.conversione) {
    case Conversione::Reale:
        return detail::leggiReale(cella, f, x);
    case Conversione::Intero: {
        std::int32_t n = 0;
        if (!detail::leggiIntero(cella, f, n))
            return false;
        x = n;
        return true;
    }
    case Conversione::Booleano: {
        bool b = false;
        if (!detail::leggiBooleano(cella, f, b))
            return false;
        x = b ? 1.0 : 0.0;
        return true;
    }
    case Conversione::Testo:
        break;
    }
    return false;
}

std::string nonConverte(const Colonna& col, std::string_view cella)
{
    const char* tipo = col.conversione == Conversione::Intero     ? "integer"
                       : col.conversione == Conversione::Booleano ? "boolean"
                                                                  : "floating point";
    return "'" + std::string(cella) + "' is not a valid " + tipo + " value (column " + virgolette(col.nome) +
           ")";
}

/// The file a table was loaded from, as it was when the load began.
struct FileCaricato {
    fs::path percorso; // absolute, so that a change of the working folder does not matter
    std::uintmax_t dimensione = 0;
    fs::file_time_type modifica{};
};

/// Reads the details of an observation again from its line of the loaded file, with the
/// conversions of the load. The file is opened for each request and never kept open, so a
/// loaded table never locks it; a file that changed is refused rather than misread.
class SorgenteCorvina final : public SorgenteDettagli {
public:
    SorgenteCorvina(FileCaricato file, const NumberFormat& formato, std::vector<int> perIndice)
        : file_(std::move(file)), formato_(formato), perIndice_(std::move(perIndice))
    {
    }

    VeicoloDettagli leggi(std::uint64_t posizione, std::string_view chiave) const override
    {
        const std::string riga = rigaA(posizione);
        VeicoloDettagli out;
        CelleRiga celle(riga);
        std::string_view cella;
        for (std::size_t i = 0; i < perIndice_.size(); ++i) {
            if (!celle.prossima(cella))
                cambiato();
            const int k = perIndice_[i];
            if (k < 0)
                continue;
            const Colonna& col = kColonne[k];
            if (col.campo == Campo::identificativo) {
                if (cella != chiave)
                    cambiato();
                continue;
            }
            if (col.campo != Campo::Dettaglio)
                continue;
            const auto d = static_cast<Dettaglio>(col.indice);
            if (col.conversione == Conversione::Testo) {
                assegnaDettaglio(out, d, std::string(cella));
                continue;
            }
            double x = 0.0;
            if (!converti(col, cella, formato_, x))
                cambiato();
            assegnaDettaglio(out, d, x);
        }
        return out;
    }

private:
    [[noreturn]] void cambiato() const
    {
        throw Error(file_.percorso.string(), 0, 0,
                    "the file has changed since it was loaded, and the vehicle details are read from it on "
                    "request: load it again");
    }

    /// The line that starts at byte `posizione`, once the file is known to be the one loaded.
    std::string rigaA(std::uint64_t posizione) const
    {
        std::error_code ec;
        const bool esiste = fs::exists(file_.percorso, ec);
        if (!ec && !esiste)
            throw Error(file_.percorso.string(), 0, 0,
                        "the file is no longer there, and the vehicle details are read from it on request: "
                        "load it again");
        const std::uintmax_t dimensione = fs::file_size(file_.percorso, ec);
        const fs::file_time_type modifica =
            ec ? fs::file_time_type{} : fs::last_write_time(file_.percorso, ec);
        if (ec)
            throw Error(file_.percorso.string(), 0, 0, "cannot read the file again (" + ec.message() + ")");
        if (dimensione != file_.dimensione || modifica != file_.modifica || posizione >= dimensione)
            cambiato();
        std::ifstream in(file_.percorso, std::ios::binary);
        if (!in)
            throw Error(file_.percorso.string(), 0, 0,
                        std::string("cannot open the file again (") + std::strerror(errno) + ")");
        in.seekg(static_cast<std::streamoff>(posizione));
        std::string riga;
        char buf[512];
        for (;;) {
            in.read(buf, sizeof buf);
            const auto n = static_cast<std::size_t>(in.gcount());
            std::size_t fine = 0;
            while (fine < n && buf[fine] != '\r' && buf[fine] != '\n')
                ++fine;
            riga.append(buf, fine);
            if (fine < n || n < sizeof buf)
                break;
        }
        return riga;
    }

    FileCaricato file_;
    NumberFormat formato_;
    std::vector<int> perIndice_;
};

/// One data line converted, before it joins the table.
struct RigaLetta {
    Veicolo v;
    std::string chiave;
    std::array<double, kNumDettagliNumerici> numeri{};
    std::array<std::string, kNumDettagliTesto> testi;
};

/// How the times of the data lines lay out in instants of `dt`. Times are compared with a
/// tolerance: adding a step such as 0.1 again and again drifts (eight additions give
/// 0.7999999999999999), and an exact comparison would then split one time of the file into
/// two instants. The loader and the quick layout pass of a streamed read share it, so both
/// find the same instants.
class Disposizione {
public:
    explicit Disposizione(double dt) : dt_(dt), eps_(dt * 1e-6) {}

    double eps() const { return eps_; }

    /// The empty instants before a first time t0 (one per step from 0 while below t0).
    std::int64_t iniziali(double t0) const
    {
        std::int64_t n = 0;
        for (double t = 0.0; t0 > t + eps_; t += dt_)
            ++n;
        return n;
    }

    /// The instants a line of time t opens, the line joining the last of them (0: it joins the
    /// current instant). `controlla(passi)` sees the rough count first and may throw.
    template <class Controllo> std::int64_t apre(double t, Controllo&& controlla)
    {
        if (prima_) {
            prima_ = false;
            corrente_ = apertura_ = t;
            return 1;
        }
        // A time off the grid (1.2 after 0.5 with a step of 0.5) lands in the instant of 1.0;
        // the further lines of that same time must join it, not open 1.5.
        if (!(t > corrente_ + eps_ && t > apertura_ + eps_))
            return 0;
        controlla((t - corrente_) / dt_);
        std::int64_t n = 0;
        do {
            corrente_ += dt_;
            ++n;
        } while (!(corrente_ + dt_ > t + eps_));
        apertura_ = t;
        return n;
    }

private:
    double dt_;
    double eps_;
    double corrente_ = 0.0; // time of the last instant, advanced by repeated addition of the step
    double apertura_ = 0.0; // time of the line that opened the last instant
    bool prima_ = true;
};

/// Reads a trajectory file into the model's table in stages: `inizia` (header, time step),
/// `avanza` (lines up to a given instant), `finisci` (the rest, working area, interval check).
/// A whole load runs the three in a row; a streamed read interleaves `avanza` with the analysis.
class Caricatore {
public:
    /// `file`: the file behind `in`, when its lines can be read again for the details.
    Caricatore(Modello& m, std::istream& in, const std::string& origine, Feedback& feedback,
               const FileCaricato* file)
        : m_(m), in_(in), origine_(origine), feedback_(feedback), f_(m.formato), file_(file)
    {
    }

    /// Reads the header and the time step and positions the reader on the first data line.
    /// With `tempi`, first lays out the instants of the whole file from the times alone, filling
    /// `tempi` with the time of the first entry of each instant; false when that pass meets a
    /// line it cannot place (the full read then reports it as usual).
    bool inizia(std::vector<double>* tempi = nullptr);
    /// Reads lines until instants 0..k are complete (the next one has begun) or the file ends.
    void avanza(std::size_t k);
    /// Reads the rest of the file and completes the table.
    EsitoCaricamento finisci();

    EsitoCaricamento carica()
    {
        inizia();
        return finisci();
    }

private:
    [[noreturn]] void errore(long riga, long colonna, const std::string& testo) const
    {
        throw Error(origine_, riga, colonna, testo);
    }
    void leggiRiga(std::string_view riga, long numero, RigaLetta& out);
    void aggiungi(const RigaLetta& r);
    void controllaIstanti(double daAggiungere, long riga, long colonna) const;
    bool disponi(double t0, std::vector<double>& tempi);
    void apriIstante();
    void istanteCompleto(std::size_t k);

    Modello& m_;
    std::istream& in_;
    const std::string& origine_;
    Feedback& feedback_;
    const NumberFormat& f_;
    const FileCaricato* file_;
    Intestazione h_;

    std::optional<LettoreRighe> lettore_;
    std::optional<Disposizione> disposizione_;
    const std::vector<double>* tempiAttesi_ = nullptr;
    RigaLetta letta_;
    double dt_ = 0.0;
    std::int64_t totale_ = 0;
    std::uint64_t base_ = 0;
    long colonnaIstante_ = 0;
    bool finito_ = false;
    double tempoPrecedente_ = 0.0;
    EsitoCaricamento esito_;
};

void Caricatore::leggiRiga(std::string_view riga, long numero, RigaLetta& out)
{
    // Every cell is converted, details included, so that a bad cell stops the load here even
    // when the details are read again from the file later.
    out.v = Veicolo{};
    const bool conservaTesti = !m_.dataset.traiettorie.haSorgente();
    CelleRiga celle(riga);
    std::string_view cella;
    const std::size_t servono = h_.perIndice.size();
    std::size_t i = 0;
    for (; i < servono && celle.prossima(cella); ++i) {
        const int k = h_.perIndice[i];
        if (k < 0)
            continue;
        const Colonna& col = kColonne[k];
        if (col.conversione == Conversione::Testo) {
            if (conservaTesti)
                out.testi[static_cast<std::size_t>(col.indice) - kNumDettagliNumerici].assign(cella);
            continue;
        }
        double x = 0.0;
        if (!converti(col, cella, f_, x))
            errore(numero, static_cast<long>(i) + 1, nonConverte(col, cella));
        switch (col.campo) {
        case Campo::istante:
            out.v.istante = x;
            break;
        case Campo::identificativo:
            out.v.identificativo = static_cast<std::int32_t>(x);
            out.chiave.assign(cella);
            break;
        case Campo::Velocita:
            out.v.Velocita = x;
            break;
        case Campo::Peso:
            out.v.Peso = x;
            break;
        case Campo::Lunghezza:
            out.v.VeicoloDisegno_Lunghezza = x;
            break;
        case Campo::Larghezza:
            out.v.VeicoloDisegno_Larghezza = x;
            break;
        case Campo::Angolo:
            out.v.VeicoloDisegno_Angolo = x;
            break;
        case Campo::Spigolo: {
            auto& p = out.v.VeicoloDisegno_Vettore_Spigoli[col.indice / 2];
            (col.indice % 2 == 0 ? p.X : p.Y) = static_cast<float>(x);
            break;
        }
        case Campo::Dettaglio:
            out.numeri[col.indice] = x;
            break;
        case Campo::Nessuno:
            break;
        }
    }
    if (i < servono) {
        if (i == 0)
            errore(numero, 1, "empty line");
        std::size_t manca = i;
        while (h_.perIndice[manca] < 0)
            ++manca;
        errore(numero, static_cast<long>(manca) + 1,
               "the line has " + std::to_string(i) + " cells, the cell of column " +
                   virgolette(kColonne[h_.perIndice[manca]].nome) + " is missing");
    }
}

void Caricatore::aggiungi(const RigaLetta& r)
{
    Traiettorie& t = m_.dataset.traiettorie;
    Veicolo& v = t.aggiungi(r.chiave);
    const std::uint32_t chiave = v.chiave;
    v = r.v;
    v.chiave = chiave;
    if (!t.haSorgente()) {
        for (Dettaglio d : h_.dettagliNumerici)
            t.impostaDettaglio(d, r.numeri[static_cast<std::size_t>(d)]);
        for (Dettaglio d : h_.dettagliTesto)
            t.impostaDettaglio(d,
                               std::string_view(r.testi[static_cast<std::size_t>(d) - kNumDettagliNumerici]));
    }

    v.VeicoloDisegno_Angolo = correggiAngolo(v.VeicoloDisegno_Angolo);
    aggiornaEstremi(v);
    if (m_.dataset.AreaLavoroX < v.VeicoloDisegno_Spigolo_Max.X)
        m_.dataset.AreaLavoroX = v.VeicoloDisegno_Spigolo_Max.X;
    if (m_.dataset.AreaLavoroY < v.VeicoloDisegno_Spigolo_Max.Y)
        m_.dataset.AreaLavoroY = v.VeicoloDisegno_Spigolo_Max.Y;
    if (v.Peso == 0.0)
        v.Peso = massaDaIngombro(v.VeicoloDisegno_Lunghezza, v.VeicoloDisegno_Larghezza);
}

void Caricatore::controllaIstanti(double daAggiungere, long riga, long colonna) const
{
    if (static_cast<double>(m_.dataset.traiettorie.size()) + daAggiungere > kMaxIstanti)
        errore(riga, colonna,
               "the times need more than " + f_.general(kMaxIstanti) + " instants of " +
                   f_.general(m_.dataset.dtFile) + " s");
}

void Caricatore::apriIstante()
{
    Traiettorie& tab = m_.dataset.traiettorie;
    tab.nuovoIstante(dt_);
    if (tab.size() >= 2)
        istanteCompleto(tab.size() - 2); // an empty one got its placeholder just now
}

void Caricatore::istanteCompleto(std::size_t k)
{
    const double t = m_.dataset.traiettorie[k][0].istante;
    if (tempiAttesi_ && (k >= tempiAttesi_->size() || (*tempiAttesi_)[k] != t))
        throw Error(origine_, 0, 0,
                    "the instants found while reading differ from those laid out beforehand (instant " +
                        std::to_string(k) + ")");
    if (k > 0 && esito_.avvisoIntervallo.empty() && t - tempoPrecedente_ > dt_ + disposizione_->eps())
        esito_.avvisoIntervallo = "ATTENZIONE.\r\nProblema tra gli intervalli: " + f_.general(t) + "..." +
                                  f_.general(tempoPrecedente_);
    tempoPrecedente_ = t;
}

bool Caricatore::disponi(double t0, std::vector<double>& tempi)
{
    // Only the time cell of each line is read; any trouble (a time that does not convert, a
    // line too short, too many instants) is left to the full read, which reports it.
    tempi.clear();
    const std::istream::pos_type partenza = in_.tellg();
    LettoreRighe r(in_, std::size_t{1} << 20);
    std::string_view riga;
    for (int k = 0; k < 3; ++k)
        r.prossima(riga);
    Disposizione d(dt_);
    struct Fuori {};
    const int colonna = h_.indice[0];
    // The empty instants before the first time, as the full read lays them out (from the
    // first time the header pass found).
    if (t0 > 0.0) {
        if (t0 / dt_ > kMaxIstanti)
            return false;
        for (std::int64_t n = d.iniziali(t0); n > 0; --n)
            tempi.push_back(dt_ * static_cast<double>(tempi.size()));
    }
    try {
        while (r.prossima(riga)) {
            CelleRiga celle(riga);
            std::string_view cella;
            for (int i = 0; i <= colonna; ++i)
                if (!celle.prossima(cella))
                    return false;
            double t = 0.0;
            if (!converti(kColonne[0], cella, f_, t))
                return false;
            const std::int64_t n = d.apre(t, [&](double passi) {
                if (static_cast<double>(tempi.size()) + passi > kMaxIstanti)
                    throw Fuori{};
            });
            for (std::int64_t i = 1; i < n; ++i)
                tempi.push_back(dt_ * static_cast<double>(tempi.size()));
            if (n > 0)
                tempi.push_back(t);
        }
    } catch (const Fuori&) {
        return false;
    }
    in_.clear();
    in_.seekg(partenza);
    return !tempi.empty();
}

bool Caricatore::inizia(std::vector<double>* tempi)
{
    Traiettorie& tab = m_.dataset.traiettorie;
    const std::istream::pos_type partenza = in_.tellg();
    in_.seekg(0, std::ios::end);
    totale_ = static_cast<std::int64_t>(in_.tellg()) - static_cast<std::int64_t>(partenza);
    in_.seekg(partenza);

    tab.clear();
    m_.dataset.dtFile = 0.0;

    // First pass: the header and the time step, read from the first cells of the data lines
    // up to the first time above the first one (usually within the first instant).
    double dt = -1.0;
    double t0 = 0.0;
    std::int64_t inizioDati = 0;
    std::int64_t righeCamminate = 0;
    std::int64_t byteCamminati = 0;
    {
        LettoreRighe r(in_, std::size_t{1} << 20);
        std::string_view riga;
        if (!r.prossima(riga) || !r.prossima(riga))
            errore(r.numero() + 1, 0, "the file ends before its header line");
        h_ = leggiIntestazione(riga);
        if (!h_.ha("identificativo"))
            throw Error(origine_, 0, 0, std::string(kMessaggioColonneMancanti));
        if (!h_.ha("istante"))
            errore(2, 0, "the header has no \"istante\" column");
        if (!r.prossima(riga))
            errore(3, 0, "the file ends before its first data line");
        inizioDati = r.consumati();
        while (r.prossima(riga)) {
            CelleRiga celle(riga);
            std::string_view cella;
            double v = 0.0;
            if (!celle.prossima(cella))
                errore(r.numero(), 1, "empty line");
            if (!detail::leggiReale(cella, f_, v))
                errore(r.numero(), 1, "'" + std::string(cella) + "' is not a valid floating point value");
            if (righeCamminate++ == 0)
                t0 = v;
            if (dt < 0.0) {
                dt = v;
            } else if (v > dt) {
                dt = v - dt;
                break;
            }
        }
        if (righeCamminate == 0)
            errore(4, 0, "the file has no data line");
        byteCamminati = r.consumati() - inizioDati;
    }
    if (!(dt > 0.0))
        throw Error(origine_, 0, 0,
                    "the times of the first column never rise above a first value of 0 or more (time step " +
                        f_.general(dt) + "), so they cannot be laid out in instants");
    m_.dataset.dtFile = dt;
    dt_ = dt;
    disposizione_.emplace(dt);

    in_.clear();
    in_.seekg(partenza);
    bool disposto = false;
    if (tempi) {
        disposto = disponi(t0, *tempi);
        if (disposto)
            tempiAttesi_ = tempi;
        in_.clear();
        in_.seekg(partenza);
    }
    // A block of a megabyte reads as fast as larger ones and stays small beside the table.
    lettore_.emplace(in_, std::size_t{1} << 20, &feedback_, totale_);
    std::string_view riga;
    for (int k = 0; k < 3; ++k)
        lettore_->prossima(riga);

    for (Dettaglio d : h_.dettagliNumerici)
        tab.dichiaraDettaglio(d);
    for (Dettaglio d : h_.dettagliTesto)
        tab.dichiaraDettaglio(d);
    // The details of a file that can be read again stay in the file: in memory they would
    // take about as much room again as the observations themselves.
    if (file_)
        tab.usaSorgente(std::make_shared<SorgenteCorvina>(*file_, f_, h_.perIndice));
    base_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(partenza));
    if (totale_ > 0 && righeCamminate > 0 && byteCamminati > 0) {
        // Only the per-entry arrays beside the observations are reserved; room reserved but
        // never used costs address space, not memory.
        const double perRiga = static_cast<double>(byteCamminati) / static_cast<double>(righeCamminate);
        const double stima = static_cast<double>(totale_ - inizioDati) / perRiga * 1.1 + 64.0;
        tab.riserva(static_cast<std::size_t>(std::min(stima, 1e9)));
    }

    if (t0 > 0.0) {
        controllaIstanti(t0 / dt, 4, 1);
        for (std::int64_t n = disposizione_->iniziali(t0); n > 0; --n)
            apriIstante();
    }
    m_.dataset.AreaLavoroX = 0.0;
    m_.dataset.AreaLavoroY = 0.0;
    colonnaIstante_ = h_.indice[0] + 1;
    return disposto;
}

void Caricatore::avanza(std::size_t k)
{
    Traiettorie& tab = m_.dataset.traiettorie;
    std::string_view riga;
    LettoreRighe& r = *lettore_;
    try {
        while (!finito_ && !(tab.size() >= 2 && tab.size() - 2 >= k)) {
            if (!r.prossima(riga)) {
                finito_ = true;
                break;
            }
            leggiRiga(riga, r.numero(), letta_);
            const double t = letta_.v.istante;
            const std::int64_t nuovi = disposizione_->apre(
                t, [&](double passi) { controllaIstanti(passi, r.numero(), colonnaIstante_); });
            for (std::int64_t i = 0; i < nuovi; ++i)
                apriIstante();
            aggiungi(letta_);
            tab.impostaPosizione(base_ + static_cast<std::uint64_t>(r.inizioRiga()));
        }
    } catch (...) {
        tab.completaSegnaposto(dt_);
        throw;
    }
}

EsitoCaricamento Caricatore::finisci()
{
    Traiettorie& tab = m_.dataset.traiettorie;
    avanza(static_cast<std::size_t>(-1));
    tab.completaSegnaposto(dt_);
    if (!tab.empty())
        istanteCompleto(tab.size() - 1);
    if (tempiAttesi_ && tab.size() != tempiAttesi_->size())
        throw Error(origine_, 0, 0, "the file holds other instants than those laid out beforehand");
    if (totale_ > 0)
        feedback_.progress(totale_, totale_);

    m_.dataset.AreaLavoroX += 10.0;
    m_.dataset.AreaLavoroY += 20.0;
    return esito_;
}

/// Shell-style match of a file name: '*' any run of characters, '?' one character.
bool corrisponde(std::string_view nome, std::string_view schema)
{
    std::size_t n = 0, s = 0;
    std::size_t stella = std::string_view::npos, ripresa = 0;
    while (n < nome.size()) {
        if (s < schema.size() && (schema[s] == '?' || schema[s] == nome[n])) {
            ++n;
            ++s;
        } else if (s < schema.size() && schema[s] == '*') {
            stella = s++;
            ripresa = n;
        } else if (stella != std::string_view::npos) {
            s = stella + 1;
            n = ++ripresa;
        } else {
            return false;
        }
    }
    while (s < schema.size() && schema[s] == '*')
        ++s;
    return s == schema.size();
}

EsitoCaricamento caricaDa(Modello& modello, std::istream& in, const std::string& origine, Feedback& feedback,
                          const FileCaricato* file)
{
    modello.formato.setDecimalSeparator(',');
    if (in.tellg() == std::istream::pos_type(-1)) {
        // Two passes need a stream that can go back; read any other kind whole.
        std::stringstream copia;
        copia << in.rdbuf();
        Caricatore c(modello, copia, origine, feedback, nullptr);
        return c.carica();
    }
    Caricatore c(modello, in, origine, feedback, file);
    return c.carica();
}

} // namespace

EsitoCaricamento CaricaTraiettorieCorvina(Modello& modello, std::istream& in, const std::string& origine,
                                          Feedback& feedback)
{
    return caricaDa(modello, in, origine, feedback, nullptr);
}

namespace {

/// What a load from a path sets before reading, and which state of the file it reads.
/// False when the file cannot be read again later for the details.
bool preparaPercorso(Modello& modello, const fs::path& percorso, FileCaricato& file)
{
    modello.formato.setDecimalSeparator(',');
    modello.dataset.NomeDelFile = nomeDelFile(percorso);
    if (!(modello.AnalisiMultipla && !modello.impostazioni.AnalizzaFileSingolarmente)) {
        modello.dataset.CartellaDelFile = percorso.parent_path().string();
        modello.dataset.Lista_File = CaricaListaFile(
            modello.dataset.CartellaDelFile.empty() ? fs::path(".") : percorso.parent_path(), "*.txt");
    }
    // A regular file can be read again later for the details of its vehicles; remember which
    // file it was, and in which state, before reading it.
    std::error_code ec;
    bool rileggibile = fs::is_regular_file(percorso, ec) && !ec;
    if (rileggibile) {
        file.percorso = fs::absolute(percorso, ec);
        rileggibile = !ec;
    }
    if (rileggibile) {
        file.dimensione = fs::file_size(percorso, ec);
        rileggibile = !ec;
    }
    if (rileggibile) {
        file.modifica = fs::last_write_time(percorso, ec);
        rileggibile = !ec;
    }
    return rileggibile;
}

void apriFile(std::ifstream& in, const fs::path& percorso)
{
    in.open(percorso, std::ios::binary);
    if (!in)
        throw Error(percorso.string(), 0, 0,
                    std::string("cannot open the file (") + std::strerror(errno) + ")");
}

} // namespace

EsitoCaricamento CaricaTraiettorieCorvina(Modello& modello, const fs::path& percorso, Feedback& feedback)
{
    FileCaricato file;
    const bool rileggibile = preparaPercorso(modello, percorso, file);
    std::ifstream in;
    apriFile(in, percorso);
    return caricaDa(modello, in, percorso.string(), feedback, rileggibile ? &file : nullptr);
}

struct FlussoCorvina::Stato {
    Stato(Modello& m, const fs::path& percorso) : modello(m), origine(percorso.string())
    {
        rileggibile = preparaPercorso(m, percorso, file);
        apriFile(in, percorso);
    }
    Modello& modello;
    std::string origine;
    FileCaricato file;
    bool rileggibile = false;
    std::ifstream in;
    std::vector<double> tempi;
    std::optional<Caricatore> caricatore;
};

namespace {

/// Adds the wall time of a scope to a counter.
class Cronometro {
public:
    explicit Cronometro(double& secondi) : secondi_(secondi), inizio_(std::chrono::steady_clock::now()) {}
    ~Cronometro()
    {
        secondi_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio_).count();
    }
    Cronometro(const Cronometro&) = delete;
    Cronometro& operator=(const Cronometro&) = delete;

private:
    double& secondi_;
    std::chrono::steady_clock::time_point inizio_;
};

} // namespace

FlussoCorvina::FlussoCorvina(std::unique_ptr<Stato> stato) : stato_(std::move(stato)) {}

FlussoCorvina::~FlussoCorvina() = default;

std::unique_ptr<FlussoCorvina> FlussoCorvina::apri(Modello& modello, const fs::path& percorso)
{
    double secondi = 0.0;
    std::unique_ptr<Stato> stato;
    {
        Cronometro c(secondi);
        stato = std::make_unique<Stato>(modello, percorso);
        stato->caricatore.emplace(modello, stato->in, stato->origine, silentFeedback(),
                                  stato->rileggibile ? &stato->file : nullptr);
        if (!stato->caricatore->inizia(&stato->tempi)) {
            modello.dataset.traiettorie.clear();
            return nullptr;
        }
    }
    std::unique_ptr<FlussoCorvina> flusso(new FlussoCorvina(std::move(stato)));
    flusso->secondi_ = secondi;
    return flusso;
}

std::size_t FlussoCorvina::istanti() const
{
    return stato_->tempi.size();
}

double FlussoCorvina::tempo(std::size_t k) const
{
    return stato_->tempi[k];
}

void FlussoCorvina::leggiFino(std::size_t k)
{
    Cronometro c(secondi_);
    stato_->caricatore->avanza(k);
}

void FlussoCorvina::rilascia(std::size_t k)
{
    stato_->modello.dataset.traiettorie.rilascia(k);
}

EsitoCaricamento FlussoCorvina::finisci()
{
    Cronometro c(secondi_);
    EsitoCaricamento esito = stato_->caricatore->finisci();
    stato_->modello.dataset.traiettorie.clear();
    return esito;
}

std::vector<std::string> CaricaListaFile(const fs::path& cartella, std::string_view pattern)
{
    std::vector<std::string> nomi;
    std::error_code ec;
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        std::string nome = it->path().filename().string();
        if (corrisponde(nome, pattern))
            nomi.push_back(std::move(nome));
    }
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

std::string nomeDelFile(const fs::path& percorso)
{
    // Four characters as the user sees them: step back over whole UTF-8 sequences, and count a
    // character outside the basic plane as two, as a UTF-16 name would.
    const std::string nome = percorso.filename().string();
    std::size_t fine = nome.size();
    int daTogliere = 4;
    while (daTogliere > 0 && fine > 0) {
        std::size_t inizio = fine - 1;
        while (inizio > 0 && (static_cast<unsigned char>(nome[inizio]) & 0xC0) == 0x80)
            --inizio;
        daTogliere -= (static_cast<unsigned char>(nome[inizio]) >= 0xF0) ? 2 : 1;
        fine = inizio;
    }
    return daTogliere > 0 ? std::string() : nome.substr(0, fine);
}

} // namespace core
