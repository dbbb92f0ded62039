/*
 * Carries the steps of an analysis run to the collision maps and to the window that shows them.
 * Drawing is done directly on the maps by the calling thread, while notices to the window are
 * queued on the thread of the context object with copies of the values they need. The drawing
 * style is taken when the network is drawn and serves the dots that follow, so that step must come
 * before them. An interruption request is noticed at certain steps and ends the run with an
 * exception.
 */
#include "app/ospitefinestra.h"

#include <chrono>
#include <future>
#include <memory>

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include "app/percorsi.h"
#include "app/registropunti.h"

#include "core/support/error.h"

OspiteFinestra::OspiteFinestra(QObject* contesto, render::MappeCollisioni& mappe, Avvisi avvisi)
    : contesto_(contesto), mappe_(mappe), avvisi_(std::move(avvisi))
{
}

// Throwing unwinds the run from whichever step called this. The methods that draw dots do not call
// it, so a request is noticed at a later step that does.
void OspiteFinestra::controllaInterruzione() const
{
    if (interrotto_)
        throw core::Error("The analysis was interrupted.");
}

// A missing callback or context drops the notice, which lets callers pass optional callbacks
// unchecked. The call is queued even when made from the context's own thread, so an action runs
// after the current event, and actions run in the order they were queued.
void OspiteFinestra::inoltra(std::function<void()> azione) const
{
    if (!azione || !contesto_)
        return;
    // Never waits for the user-interface thread: a window that is closing waits for this run.
    QMetaObject::invokeMethod(contesto_, std::move(azione), Qt::QueuedConnection);
}

void OspiteFinestra::preparaMappe(const core::Modello& modello)
{
    controllaInterruzione();
    mappe_.prepara(render::dimensioneMappe(modello.dataset, modello.parametri.scala));
    // The registered dots hold pixels of the maps as they were before, so they are cleared when
    // the maps are prepared anew.
    if (avvisi_.punti)
        avvisi_.punti->svuota();
    if (avvisi_.mappePreparate) {
        const QSizeF dimensione(modello.dataset.AreaLavoroX * modello.parametri.scala,
                                modello.dataset.AreaLavoroY * modello.parametri.scala);
        // The callback and the size are captured by value, because the action may run after this
        // method has returned and the model has moved on.
        inoltra([f = avvisi_.mappePreparate, dimensione] { f(dimensione); });
    }
}

void OspiteFinestra::datasetCaricato(const core::Modello& modello, const core::EsitoCaricamento& esito)
{
    controllaInterruzione();
    if (avvisi_.datasetCaricato)
        inoltra([f = avvisi_.datasetCaricato, nome = QString::fromStdString(modello.dataset.NomeDelFile),
                 avviso = QString::fromStdString(esito.avvisoIntervallo)] { f(nome, avviso); });
}

void OspiteFinestra::disegnaRete(const core::Modello& modello)
{
    // A run reads its settings once, at this reset: the dots of the run use this style.
    stile_ = render::stileMappe(modello);
    mappe_.disegnaRete(modello.rete, modello.parametri.scala);
}

void OspiteFinestra::puntoCollisione(const core::Modello&, core::TPointF centro, double energia,
                                     core::Direzione d)
{
    mappe_.punto(stile_, centro, energia, d);
}

void OspiteFinestra::dettaglioCollisione(const core::Modello& modello, core::TPointF centro, double energia,
                                         core::Direzione d, const DettaglioCollisione& dettaglio)
{
    render::PuntoMappe punto;
    // When puntoMappe() returns false there is no position to register, so the collision gets no
    // entry for the pointer to find. It is given the same style as the drawn dots, so both follow
    // the same settings.
    if (!render::puntoMappe(stile_, centro, energia, d, punto))
        return;
    PuntoRegistrato r;
    r.pixel = punto.pixel;
    r.energia = energia;
    r.direzione = d;
    r.dataset = modello.dataset.NomeDelFile;
    r.istante = modello.formato.general(dettaglio.istante);
    r.veicoloEsame = std::string(dettaglio.veicoloEsame);
    r.colpito = dettaglio.colpito;
    r.ostacolo = dettaglio.ostacolo;
    // Numbers that will be shown are turned into text here with the model's own format, so that
    // showing a dot later does not need the model. The energy is also kept as a number.
    r.energiaTesto = modello.formato.general(energia);
    r.deltaVTesto = modello.formato.general(dettaglio.diffVettVelocita);
    avvisi_.punti->aggiungi(std::move(r));
}

void OspiteFinestra::risultatiPronti(const core::Modello& modello)
{
    // The legends take their style from the model as it is now, not from stile_.
    mappe_.disegnaLegende(render::stileMappe(modello));
    if (avvisi_.legendeDisegnate)
        inoltra([f = avvisi_.legendeDisegnate, scala = modello.parametri.scala] { f(scala); });
    if (modello.impostazioni.AnalisiAree && modello.risultati.aree.presenti()) {
        // The pictures are shared and constant: the queued notice and aree_ point to the same set.
        // The notice keeps its set alive even if aree_ is replaced before the window handles it.
        aree_ = std::make_shared<const ImmaginiAree>(render::disegnaAree(modello));
        if (avvisi_.areeDisegnate) {
            const double s = modello.parametri.scala;
            const QSizeF dimensione(modello.dataset.AreaLavoroX * s, modello.dataset.AreaLavoroY * s);
            inoltra(
                [f = avvisi_.areeDisegnate, immagini = aree_, dimensione, s] { f(immagini, dimensione, s); });
        }
    }
}

void OspiteFinestra::risultatiSalvati(const core::Modello& modello, const std::filesystem::path& cartella,
                                      const std::string& suffisso)
{
    // Runs on the calling thread and writes the files before the notice below is queued, so the
    // window hears of the folder after the writing.
    mappe_.salva(render::stileMappe(modello), cartella, suffisso);
    // The pictures the windows show, as each window's "Salva immagini" writes them.
    if (modello.impostazioni.AnalisiAree && aree_)
        for (const core::DefinizioneMembroAree& d : core::MembriAree())
            render::salvaImmaginiAree((*aree_)[static_cast<std::size_t>(d.membro)], d.membro, cartella,
                                      modello.impostazioni.TempoDistrazione,
                                      modello.impostazioni.LimiteEnergiaMinima);
    if (avvisi_.risultatiScritti)
        inoltra([f = avvisi_.risultatiScritti, c = QString::fromStdString(cartella.string())] { f(c); });
}

void OspiteFinestra::segnaleCompletamento()
{
    inoltra(avvisi_.segnaleCompletamento);
}

// Returns an empty path when no callback or context is set, or when the callback gives an empty
// name. Otherwise the run stops here until an answer comes.
std::filesystem::path OspiteFinestra::destinazioneEsportazione(const core::Modello& modello)
{
    controllaInterruzione();
    if (!avvisi_.esportazione || !contesto_)
        return {};
    const QString nome = QString::fromStdString(modello.dataset.NomeDelFile);
    QString scelta;
    // On the context's own thread the callback is called directly. A queued call could not run
    // there, since this same thread would be busy waiting for it.
    if (QThread::currentThread() == contesto_->thread()) {
        scelta = avvisi_.esportazione(nome);
    } else {
        // The promise is shared because the wait below can end with an exception while the queued
        // call is still pending. That call can then still store its answer in a live object.
        auto risposta = std::make_shared<std::promise<QString>>();
        std::future<QString> attesa = risposta->get_future();
        QMetaObject::invokeMethod(
            contesto_, [f = avvisi_.esportazione, nome, risposta] { risposta->set_value(f(nome)); },
            Qt::QueuedConnection);
        // The run waits for the user, but not for a window that is closing and waits for the run.
        while (attesa.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            controllaInterruzione();
        scelta = attesa.get();
    }
    return scelta.isEmpty() ? std::filesystem::path() : percorsoNativo(scelta);
}
