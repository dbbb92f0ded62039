/*
 * Turns observations handed over in file order into the dataset's table of instants, keeping the
 * working area, the smallest corner Y and the interval warning up to date. A caller opens instants
 * with `iniziali` and `tempo`, fills the last one with `aggiungi`, may shift everything with
 * `spostaVerticale`, and ends with `completa`. `conVeicoli_` grows in step with the table and
 * tells real observations from placeholders.
 */
#include "core/io/costruttoretraiettorie.h"

#include "core/support/error.h"

#include <cmath>

namespace core {

CostruttoreTraiettorie::CostruttoreTraiettorie(Dataset& dataset, const NumberFormat& formato,
                                               std::string origine, double dt)
    : dataset_(dataset), f_(formato), origine_(std::move(origine)), dt_(dt), disposizione_(dt)
{
    dataset_.traiettorie.clear();
    dataset_.dtFile = dt;
    dataset_.AreaLavoroX = 0.0;
    dataset_.AreaLavoroY = 0.0;
}

void CostruttoreTraiettorie::controllaIstanti(double daAggiungere, long riga, long colonna) const
{
    // Summed in double, so that a huge quotient of time by step is refused here instead of
    // overflowing an integer count.
    if (static_cast<double>(dataset_.traiettorie.size()) + daAggiungere > kMaxIstanti)
        throw Error(origine_, riga, colonna,
                    "the times need more than " + f_.general(kMaxIstanti) + " instants of " +
                        f_.general(dt_) + " s");
}

void CostruttoreTraiettorie::controllaVuoti(double vuoti, const double* da, double a, long riga,
                                            long colonna) const
{
    if (!(vuoti > kMassimoIstantiVuoti))
        return;
    const std::string dove =
        da ? "the jump of the times from " + f_.general(*da) + " to " + f_.general(a) + " s"
           : "the first time, " + f_.general(a) + " s,";
    throw Error(origine_, riga, colonna,
                dove + " would leave about " + f_.general(std::floor(vuoti)) + " empty instants of " +
                    f_.general(dt_) + " s in a row, more than " + f_.general(kMassimoIstantiVuoti));
}

void CostruttoreTraiettorie::iniziali(double t0, long riga, long colonna)
{
    if (!(t0 > 0.0))
        return;
    // Both checks come before the count, whose loop takes one step per instant and would not end
    // on an infinite time.
    controllaIstanti(t0 / dt_, riga, colonna);
    controllaVuoti(t0 / dt_, nullptr, t0, riga, colonna);
    for (std::int64_t n = disposizione_.iniziali(t0); n > 0; --n)
        apriIstante();
}

void CostruttoreTraiettorie::tempo(double t, long riga, long colonna)
{
    // The callback runs before `disposizione_` advances, so `corrente()` still gives the instant
    // the jump starts from. One step is taken off because the line itself fills the last instant:
    // from 1 to 2 s with a step of 0.5, two instants open and only 1.5 stays empty.
    const std::int64_t nuovi = disposizione_.apre(t, [&](double passi) {
        controllaIstanti(passi, riga, colonna);
        const double da = disposizione_.corrente();
        controllaVuoti(passi - 1.0, &da, t, riga, colonna);
    });
    for (std::int64_t i = 0; i < nuovi; ++i)
        apriIstante();
}

Veicolo& CostruttoreTraiettorie::aggiungi(std::string_view chiave, const Veicolo& nuovo)
{
    Veicolo& v = dataset_.traiettorie.aggiungi(chiave);
    // The copy overwrites the whole entry, so the key number given by the table is kept aside and
    // put back.
    const std::uint32_t numero = v.chiave;
    v = nuovo;
    v.chiave = numero;
    v.VeicoloDisegno_Angolo = correggiAngolo(v.VeicoloDisegno_Angolo);
    estendiArea(v);
    if (v.VeicoloDisegno_Spigolo_Min.Y < minimoY_)
        minimoY_ = v.VeicoloDisegno_Spigolo_Min.Y;
    if (v.Peso == 0.0)
        v.Peso = massaDaIngombro(v.VeicoloDisegno_Lunghezza, v.VeicoloDisegno_Larghezza);
    if (!conVeicoli_.empty())
        conVeicoli_.back() = true;
    return v;
}

void CostruttoreTraiettorie::estendiArea(Veicolo& v)
{
    aggiornaEstremi(v);
    if (dataset_.AreaLavoroX < v.VeicoloDisegno_Spigolo_Max.X)
        dataset_.AreaLavoroX = v.VeicoloDisegno_Spigolo_Max.X;
    if (dataset_.AreaLavoroY < v.VeicoloDisegno_Spigolo_Max.Y)
        dataset_.AreaLavoroY = v.VeicoloDisegno_Spigolo_Max.Y;
}

// Must run before `completa`: the area starts again from zero here, which would drop the margins
// added there.
void CostruttoreTraiettorie::spostaVerticale(float da, double a)
{
    dataset_.AreaLavoroX = 0.0;
    dataset_.AreaLavoroY = 0.0;
    minimoY_ = 1e9f;
    perOgniOsservazione([&](Veicolo& v) {
        for (TPointF& p : v.VeicoloDisegno_Vettore_Spigoli)
            p.Y = static_cast<float>(static_cast<double>(p.Y) - static_cast<double>(da) + a);
        estendiArea(v);
        if (v.VeicoloDisegno_Spigolo_Min.Y < minimoY_)
            minimoY_ = v.VeicoloDisegno_Spigolo_Min.Y;
    });
}

void CostruttoreTraiettorie::apriIstante()
{
    Traiettorie& tab = dataset_.traiettorie;
    tab.nuovoIstante(dt_);
    conVeicoli_.push_back(false);
    // The instant before the new one is now final, since `aggiungi` writes only to the last.
    if (tab.size() >= 2)
        istanteCompleto(tab.size() - 2); // an empty one got its placeholder just now
}

void CostruttoreTraiettorie::istanteCompleto(std::size_t k)
{
    const double t = dataset_.traiettorie[k][0].istante;
    // Compared exactly, without the tolerance, so the expected times must come from the same
    // repeated additions.
    if (tempiAttesi_ && (k >= tempiAttesi_->size() || (*tempiAttesi_)[k] != t))
        throw Error(origine_, 0, 0,
                    "the instants found while reading differ from those laid out beforehand (instant " +
                        std::to_string(k) + ")");
    // Only the first gap is kept, later time first: with a step of 0.5, instants at 1 and 2 give
    // "2...1".
    if (k > 0 && esito_.avvisoIntervallo.empty() && t - tempoPrecedente_ > dt_ + disposizione_.eps())
        esito_.avvisoIntervallo = "ATTENZIONE.\r\nProblema tra gli intervalli: " + f_.general(t) + "..." +
                                  f_.general(tempoPrecedente_);
    tempoPrecedente_ = t;
}

void CostruttoreTraiettorie::interrompi()
{
    dataset_.traiettorie.completaSegnaposto(dt_);
}

EsitoCaricamento CostruttoreTraiettorie::completa()
{
    Traiettorie& tab = dataset_.traiettorie;
    // The placeholder comes first because `istanteCompleto` reads entry 0 of the instant.
    tab.completaSegnaposto(dt_);
    if (!tab.empty())
        istanteCompleto(tab.size() - 1);
    // Extra or differing instants have already thrown in `istanteCompleto`; this catches a table
    // that ends too early.
    if (tempiAttesi_ && tab.size() != tempiAttesi_->size())
        throw Error(origine_, 0, 0, "the file holds other instants than those laid out beforehand");
    dataset_.AreaLavoroX += kMargineAreaX;
    dataset_.AreaLavoroY += kMargineAreaY;
    return esito_;
}

} // namespace core
