#include "core/io/lettorefcd.h"

#include "core/geometry/geometria.h"
#include "core/io/attributisumo.h"
#include "core/io/tipisumo.h"
#include "core/support/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>
#include <unordered_set>

namespace core::detail {

namespace {

/// The frame's margin around the vehicles of a file without a network, m.
constexpr double kMargine = 10.0;

/// `x` as it reads back from its text of 15 significant digits, the form in which a table is
/// written: a heading or speed converted here is kept so, and the table converted to a
/// trajectory text file reads back to this table to the last bit.
double comeScritto(double x)
{
    if (x == std::trunc(x))
        return x;
    char testo[32];
    const auto fine = std::to_chars(testo, testo + sizeof testo, x, std::chars_format::scientific, 14).ptr;
    double letto = x;
    std::from_chars(testo, fine, letto);
    return letto;
}

/// One `<timestep>` as the first pass saw it.
struct Passo {
    double t = 0.0;
    long riga = 0;
    long colonna = 0;
    bool veicoli = false;
};

/// Progress of a pass over the source of `xml`.
void avanzamento(Feedback& feedback, const XmlReader& xml)
{
    if (xml.size() > 0)
        feedback.progress(std::min(xml.consumed(), xml.size()), xml.size());
}

} // namespace

CorniceSumo corniceDaEstensione(double minX, double maxY)
{
    if (!std::isfinite(minX) || !std::isfinite(maxY)) // no vehicle
        return {static_cast<float>(kMargine), static_cast<float>(kMargine)};
    return {static_cast<float>(kMargine - minX), static_cast<float>(maxY + kMargine)};
}

/// The elements of the file: their checks for both passes, what the first pass gathers and
/// what the second builds.
class LettoreFcd::Gestore : public XmlHandler {
public:
    Gestore(XmlReader& xml, const ScenarioSumo& scenario) : xml_(xml), scenario_(scenario) {}

    // First pass
    std::vector<Passo> passi;
    RicognizioneFcd r;

    // Second pass
    CostruttoreTraiettorie* costruttore = nullptr;
    CorniceSumo cornice;

    void start(std::string_view nome, const char* const* a) override
    {
        ++profondita_;
        if (profondita_ == 1) {
            if (nome != "fcd-export")
                xml_.fail("not a floating-car-data file: its root element is <" + std::string(nome) +
                          ">, not <fcd-export>");
        } else if (profondita_ == 2) {
            dentroPasso_ = nome == "timestep";
            if (dentroPasso_)
                timestep(a);
            else if (nome == "vehicle")
                xml_.fail("a <vehicle> outside a <timestep>");
        } else if (profondita_ == 3 && dentroPasso_ && nome == "vehicle") {
            veicolo(a);
        }
    }

    void end(std::string_view) override { --profondita_; }

private:
    void timestep(const char* const* a)
    {
        const char* testo = xmlAttribute(a, "time");
        if (!testo)
            xml_.fail("a <timestep> has no time");
        const double t = attributoNumerico(xml_, testo, "time", "timestep");
        if (haTempo_ && !(t > tempo_))
            xml_.fail("the time " + std::string(testo) + " of this <timestep> is not later than the time " +
                      testoTempo_ + " of the one before: the times must grow");
        haTempo_ = true;
        tempo_ = t;
        testoTempo_ = testo;
        if (costruttore)
            costruttore->tempo(t, xml_.line(), xml_.column());
        else
            passi.push_back({t, xml_.line(), xml_.column(), false});
    }

    /// The attribute of a vehicle that must be there.
    const char* necessario(const char* valore, const char* nome) const
    {
        if (!valore)
            xml_.fail("vehicle \"" + id_ + "\" has no " + nome);
        return valore;
    }

    void veicolo(const char* const* a)
    {
        const char *id = nullptr, *x = nullptr, *y = nullptr, *angolo = nullptr, *velocita = nullptr,
                   *tipo = nullptr;
        for (const char* const* p = a; *p; p += 2) {
            const char* n = p[0];
            if (n[0] == 'x' && n[1] == 0)
                x = p[1];
            else if (n[0] == 'y' && n[1] == 0)
                y = p[1];
            else if (std::strcmp(n, "id") == 0)
                id = p[1];
            else if (std::strcmp(n, "angle") == 0)
                angolo = p[1];
            else if (std::strcmp(n, "speed") == 0)
                velocita = p[1];
            else if (std::strcmp(n, "type") == 0)
                tipo = p[1];
        }
        if (!id)
            xml_.fail("a <vehicle> has no id");
        id_ = id;
        const double X = attributoNumerico(xml_, necessario(x, "x"), "x", "vehicle");
        const double Y = attributoNumerico(xml_, necessario(y, "y"), "y", "vehicle");
        const double A = attributoNumerico(xml_, necessario(angolo, "angle"), "angle", "vehicle");
        const double V = attributoNumerico(xml_, necessario(velocita, "speed"), "speed", "vehicle");
        // A vehicle of no type is of the simulator's default type.
        const std::string_view nomeTipo = tipo ? std::string_view(tipo) : std::string_view("DEFAULT_VEHTYPE");
        const TipoVeicoloSumo* t = tipoNoto(nomeTipo);
        if (!t) {
            t = &passeggero_;
            if (!costruttore && ignoti_.insert(std::string(nomeTipo)).second)
                r.tipiIgnoti.emplace_back(nomeTipo);
        }
        if (costruttore)
            aggiungi(X, Y, A, V, *t);
        else
            estendi(X, Y, A, *t);
    }

    /// The type of a name, looked up once per name.
    const TipoVeicoloSumo* tipoNoto(std::string_view nome)
    {
        if (nome == ultimoNome_)
            return ultimoTipo_;
        ultimoNome_.assign(nome);
        ultimoTipo_ = trovaTipoSumo(scenario_, nome);
        return ultimoTipo_;
    }

    /// First pass: the vehicle's footprint joins the extent (simulator's frame, Y up).
    void estendi(double x, double y, double angolo, const TipoVeicoloSumo& t)
    {
        passi.back().veicoli = true;
        const double a = angolo * (std::numbers::pi / 180.0);
        const double dx = std::sin(a), dy = std::cos(a); // heading, clockwise from north
        const double h = t.larghezza * 0.5;
        const double retroX = x - t.lunghezza * dx, retroY = y - t.lunghezza * dy;
        for (double px : {x + h * dy, x - h * dy, retroX + h * dy, retroX - h * dy}) {
            r.minX = std::min(r.minX, px);
            r.maxX = std::max(r.maxX, px);
        }
        for (double py : {y - h * dx, y + h * dx, retroY - h * dx, retroY + h * dx}) {
            r.minY = std::min(r.minY, py);
            r.maxY = std::max(r.maxY, py);
        }
    }

    /// Second pass: the observation in the drawing frame.
    void aggiungi(double x, double y, double angolo, double velocita, const TipoVeicoloSumo& t)
    {
        Veicolo v;
        v.istante = tempo_;
        const auto [it, nuovo] = numeri_.try_emplace(id_, static_cast<std::int32_t>(numeri_.size() + 1));
        (void)nuovo;
        v.identificativo = it->second;
        v.Velocita = comeScritto(velocita * 3.6);
        v.Peso = t.massa;
        v.VeicoloDisegno_Lunghezza = t.lunghezza;
        v.VeicoloDisegno_Larghezza = t.larghezza;
        // North (angle 0) is up, -Y in the drawing frame: heading 270.
        const double rot = comeScritto(correggiAngolo(angolo - 90.0));
        v.VeicoloDisegno_Angolo = rot;
        const double rad = rot * (std::numbers::pi / 180.0);
        const double c = std::cos(rad), s = std::sin(rad);
        const double fronteX = x + static_cast<double>(cornice.OffsetX);
        const double fronteY = static_cast<double>(cornice.OffsetY) - y;
        const double retroX = fronteX - t.lunghezza * c;
        const double retroY = fronteY - t.lunghezza * s;
        const double h = t.larghezza * 0.5;
        auto& sp = v.VeicoloDisegno_Vettore_Spigoli;
        // Corner [0]: the rear, half the width to the heading's +90 side.
        sp[0] = TPointF{static_cast<float>(retroX - h * s), static_cast<float>(retroY + h * c)};
        const SpigoliCalcolati altri = ValutaSpigoliDelVeicolo(sp[0], rot, t.lunghezza, t.larghezza);
        sp[1] = altri.AltoDestro;
        sp[2] = altri.BassoDestro;
        sp[3] = altri.BassoSinistro;
        costruttore->aggiungi(id_, v);
    }

    XmlReader& xml_;
    const ScenarioSumo& scenario_;
    const TipoVeicoloSumo passeggero_ = tipoDiClasse("passenger");
    int profondita_ = 0;
    bool dentroPasso_ = false; // the element at depth 2 is a <timestep>
    bool haTempo_ = false;
    double tempo_ = 0.0;
    std::string testoTempo_;
    std::string id_;
    std::string ultimoNome_ = std::string(1, '\0'); // no type is named so
    const TipoVeicoloSumo* ultimoTipo_ = nullptr;
    std::unordered_set<std::string> ignoti_;
    std::unordered_map<std::string, std::int32_t> numeri_; // vehicle numbers by first appearance
};

RicognizioneFcd LettoreFcd::ricognizione(const std::filesystem::path& percorso, const ScenarioSumo& scenario,
                                         Feedback& feedback)
{
    XmlReader xml(percorso);
    Gestore g(xml, scenario);
    while (xml.next(g))
        avanzamento(feedback, xml);
    avanzamento(feedback, xml);
    RicognizioneFcd r = std::move(g.r);
    const std::vector<Passo>& passi = g.passi;
    if (passi.empty())
        throw Error(xml.origin(), 0, 0, "the file has no <timestep>");
    r.t0 = passi.front().t;
    r.dt = passi.size() > 1 ? passi[1].t - r.t0 : r.t0;
    if (!(r.dt > 0.0))
        throw Error(xml.origin(), passi.front().riga, passi.front().colonna,
                    "the file has a single <timestep>, at time 0: its times cannot be laid out in instants");

    // The instants as the table builder lays them out, with the time its entry 0 will have:
    // the first vehicle's, or dt x index for a placeholder.
    NumberFormat f;
    f.setDecimalSeparator(',');
    auto troppi = [&](const Passo& p, double daAggiungere) {
        if (static_cast<double>(r.tempi.size()) + daAggiungere > kMaxIstanti)
            throw Error(xml.origin(), p.riga, p.colonna,
                        "the times need more than " + f.general(kMaxIstanti) + " instants of " +
                            f.general(r.dt) + " s");
    };
    Disposizione d(r.dt);
    if (r.t0 > 0.0) {
        troppi(passi.front(), r.t0 / r.dt);
        for (std::int64_t n = d.iniziali(r.t0); n > 0; --n)
            r.tempi.push_back(r.dt * static_cast<double>(r.tempi.size()));
    }
    bool conVeicoli = false;
    for (const Passo& p : passi) {
        const std::int64_t n = d.apre(p.t, [&](double k) { troppi(p, k); });
        for (std::int64_t i = 0; i < n; ++i)
            r.tempi.push_back(r.dt * static_cast<double>(r.tempi.size()));
        if (n > 0)
            conVeicoli = false;
        if (p.veicoli && !conVeicoli) {
            r.tempi.back() = p.t;
            conVeicoli = true;
        }
    }
    return r;
}

LettoreFcd::LettoreFcd(const std::filesystem::path& percorso, Dataset& dataset, const NumberFormat& formato,
                       const RicognizioneFcd& r, CorniceSumo cornice, Feedback& feedback)
    : xml_(std::make_unique<XmlReader>(percorso)), dataset_(dataset), feedback_(feedback)
{
    gestore_ = std::make_unique<Gestore>(*xml_, dataset.sumo);
    costruttore_.emplace(dataset, formato, xml_->origin(), r.dt);
    costruttore_->attendi(&r.tempi);
    gestore_->costruttore = &*costruttore_;
    gestore_->cornice = cornice;
    costruttore_->iniziali(r.t0, 0, 0);
}

LettoreFcd::~LettoreFcd() = default;

void LettoreFcd::avanza(std::size_t k)
{
    const Traiettorie& tab = dataset_.traiettorie;
    try {
        while (!finito_ && !(tab.size() >= 2 && tab.size() - 2 >= k)) {
            if (!xml_->next(*gestore_))
                finito_ = true;
            avanzamento(feedback_, *xml_);
        }
    } catch (...) {
        costruttore_->interrompi();
        throw;
    }
}

EsitoCaricamento LettoreFcd::finisci()
{
    avanza(static_cast<std::size_t>(-1));
    return costruttore_->completa();
}

} // namespace core::detail
