#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>

#include "app/backgroundtask.h"
#include "app/dialoghi.h"
#include "app/ospitefinestra.h"
#include "app/toolwindows.h"

#include "core/io/costruttoretraiettorie.h"
#include "core/model/modello.h"
#include "core/support/feedback.h"
#include "render/mappecollisioni.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QScrollArea;
class QTableView;
class QTimer;
class BarraImpostazioni;
class BarraStato;
class NavigazioneMappe;
class RegistroPunti;
struct PuntoRegistrato;
class ConsoleEdit;
class MapView;
class ModelloTabellaCollisioni;
class WindowFeedback;

/// The main window: settings, options, the two collision maps, the console, the results table
/// and the menu of commands. It works on the one model of the program, owned by the caller, and
/// shows the tool windows linked to it with `collegaFinestre`.
///
/// Controls carry their names as object names, so `findChild<QLineEdit*>("scala_TXT")` reaches them.
/// File dialogs, message boxes and the web browser are reached through the hooks below, which a test
/// replaces to pick files or collect messages without modal windows.
class TMenuGEN : public QMainWindow {
    Q_OBJECT

public:
    static const QString kTitoloIniziale;        ///< "Driving distraction analysis - Ardenza"
    static const QString kPrefissoTitoloDataset; ///< followed by `NomeDelFile` after a load

    /// `mostraSplash` shows the information window for two seconds, without blocking.
    explicit TMenuGEN(core::Modello& modello, bool mostraSplash = true, QWidget* parent = nullptr);
    ~TMenuGEN() override;

    /// Links the windows created after this one; the menu commands show them.
    void collegaFinestre(const FinestreStrumenti& finestre);

    /// Copies the settings bar's texts and the option items into the model's `impostazioni`.
    void leggiImpostazioni();

    // ----- hooks -----
    /// Shows a file dialog and returns the chosen path, empty when cancelled. The default shows the
    /// Qt file dialog; the set-up may be changed by the callee (as a real dialog remembers its folder).
    std::function<QString(DialogoFile&)> sceltaFile;
    /// Shows a message to the user; texts may hold CR LF line breaks.
    std::function<void(const QString& testo, QMessageBox::Icon icona)> messaggio;
    /// Opens a web address with the desktop's default handler.
    std::function<bool(const QUrl& indirizzo)> apriIndirizzo;
    /// Marks the end of a stage of an analysis command; the default plays the completion tones
    /// where the system can sound them. Called on the user-interface thread.
    std::function<void()> segnaleCompletamento;

    // ----- file dialogs, as the commands leave them -----
    DialogoFile DialogoApri;
    DialogoFile DialogoSalva;
    DialogoFile DialogoApriImmagine;

    // ----- loading -----
    /// Loads a CORVINA trajectory file and prepares the window for it: title, file list, map
    /// sizes, interval warning, errors in a message box. Runs on a worker thread unless
    /// `impostaCaricamentoAsincrono(false)`; `traiettorieCaricate` is emitted at the end either way.
    void caricaTraiettorieCorvina(const QString& percorso);
    /// The same for an SSAM (comma-separated) trajectory file, which is then offered for conversion
    /// through the save dialog; `traiettorieCaricate` follows the conversion, or its cancelling.
    void caricaTraiettorieSsam(const QString& percorso);
    /// The same for a SUMO floating-car-data file (.xml, .xml.gz), with the vehicle types and the
    /// network frame of the SUMO files opened so far.
    void caricaTraiettorieSumo(const QString& percorso);
    /// Reads a SUMO file for the trajectories: a network (its lanes drawn under the maps, its frame
    /// for the trajectories), or a route or additional file (its vehicle types, and its polygons of
    /// the obstacle types as obstacles). A SUMO dataset in memory is read again with them.
    void caricaFileSumo(const QString& percorso);
    void impostaCaricamentoAsincrono(bool asincrono) { caricamentoAsincrono_ = asincrono; }
    /// True while a load or an analysis runs; the commands that read or replace the dataset are
    /// disabled meanwhile.
    bool occupato() const { return occupato_; }
    /// True while an analysis command runs (on its own thread).
    bool analisiInCorso() const { return ospite_ != nullptr; }

    /// The two collision maps and their legends, drawn by the analysis and the network loader.
    const render::MappeCollisioni& mappe() const { return mappe_; }
    /// Copies the maps and legends into their controls when they changed since the last copy;
    /// runs on a timer while an analysis goes on, and after every step that draws.
    void aggiornaMappe();

    /// Shows the model's console lines in `Console_TXT`, replacing what it showed.
    void mostraConsole();

    // ----- controls (the first six in the settings bar) -----
    QLineEdit* TempoDistrazione_TXT = nullptr;
    QLineEdit* scala_TXT = nullptr;
    QLineEdit* LatoArea_TXT = nullptr;
    QLineEdit* LimiteEnergiaMinima_TXT = nullptr;
    QComboBox* ArrotondaOccorrenze_LST = nullptr;
    QLineEdit* Angolo_TXT = nullptr;
    QListWidget* Lista_File_LST = nullptr;
    QScrollArea* Disegno_SCR = nullptr;
    MapView* Mappa_IMG = nullptr;
    MapView* Disegno_IMG = nullptr;
    MapView* LegendaCollisioni_IMG = nullptr;
    QCheckBox* DisegnaCollisioni_energia_CHK = nullptr;
    QScrollArea* Sbandamenti_SCR = nullptr;
    MapView* Sbandamenti_IMG = nullptr;
    MapView* LegendaTipi_IMG = nullptr;
    QCheckBox* DisegnaCollisioni_Sbandamento_CHK = nullptr;
    ConsoleEdit* Console_TXT = nullptr;
    QCheckBox* FermaAnalisi_CHK = nullptr;
    QProgressBar* barra = nullptr;
    QTableView* Tabella_TXT = nullptr;

    // ----- menu items -----
    QAction* CaricaTraiettorie_CORVINA_MEN = nullptr;
    QAction* Carica_Ostacoli_MEN = nullptr;
    QAction* CaricaTraiettorie_SSAM_MEN = nullptr;
    QAction* CaricaTraiettorie_SUMO_MEN = nullptr;
    QAction* Carica_Rete_SUMO_MEN = nullptr;
    QAction* NonMostrareLaTabella_CHK = nullptr;
    QAction* AnalizzaFileSingolarmente_CHK = nullptr;
    QAction* AnalisiAree_CHK = nullptr;
    QAction* ValutaOccorrenze_CHK = nullptr;
    QAction* CambiaScalaLegenda_MEN = nullptr;
    QAction* Analisi_singola_MEN = nullptr;
    QAction* Analisi_multipla_MEN = nullptr;
    QAction* Animazione_MEN = nullptr;
    QAction* Frequenze_MEN = nullptr;
    QAction* Confronto_MEN = nullptr;
    QAction* Dettaglio_Aree_MEN = nullptr;
    QAction* Mostra_Aree_Energia_Totale_MEN = nullptr;
    QAction* Mostra_Aree_Energia_Media_MEN = nullptr;
    QAction* Mostra_Aree_Energia_Max_MEN = nullptr;
    QAction* Mostra_Aree_Numero_Collisioni_MEN = nullptr;
    QAction* Mostra_Aree_VettoreVelocita_Totale_MEN = nullptr;
    QAction* Mostra_Aree_VettoreVelocita_Media_MEN = nullptr;
    QAction* Mostra_Aree_Morti_MEN = nullptr;
    QAction* Mostra_Aree_Feriti_MEN = nullptr;
    QAction* SalvaRisultati_MEN = nullptr;
    QAction* SalvaImmagini_MEN = nullptr;
    QAction* SalvaTabellaCollisioniSingole_MEN = nullptr;
    QAction* Informazioni_MEN = nullptr;
    QAction* SignificatoRisultati_MEN = nullptr;
    QAction* VideoGuida_MEN = nullptr;

    // ----- status, map navigation, export -----
    BarraStato* barraStato() const { return barraStato_; }
    NavigazioneMappe* navigazione() const { return navigazione_; }
    /// Records of the dots on the maps, for identifying them.
    RegistroPunti& puntiMappe() { return *puntiMappe_; }
    /// Writes the energy map (`energia`) or the direction map with its legend as one picture: PNG,
    /// or SVG when `percorso` ends in ".svg". Returns an error text, empty on success.
    QString esportaMappaConLegenda(bool energia, const QString& percorso);

signals:
    /// A trajectory load has ended; `riuscito` is false when it stopped on an error.
    void traiettorieCaricate(bool riuscito);
    /// An analysis command has ended, its results shown; `riuscita` is false when it stopped on
    /// an error (already shown to the user).
    void analisiConclusa(bool riuscita);

public slots:
    void CaricaTraiettorie_CORVINA_MENClick();
    void Carica_Ostacoli_MENClick();
    void CaricaTraiettorie_SSAM_MENClick();
    void CaricaTraiettorie_SUMO_MENClick();
    void Carica_Rete_SUMO_MENClick();
    void CambiaScalaLegenda_MENClick();
    void Analisi_singola_MENClick();
    void Analisi_multipla_MENClick();
    void Dettaglio_Aree_MENClick();
    void SalvaRisultati_MENClick();
    void SalvaImmagini_MENClick();
    void SalvaTabellaCollisioniSingole_MENClick();
    void Informazioni_MENClick();
    void SignificatoRisultati_MENClick();
    void VideoGuida_MENClick();

private:
    struct VoceMenu;
    /// The body of an analysis command, run on the worker thread.
    using CorpoAnalisi = std::function<void(OspiteFinestra& ospite, core::Feedback& feedback)>;
    static const VoceMenu kVociMenu[];

    void creaComandi();
    void creaAreaCentrale();
    void aggiornaDisponibilitaComandi();
    void impostaOccupato(bool occupato);
    /// Runs a long command's work through `lavoro_`, the dataset commands disabled until `fine`.
    void avviaLavoro(BackgroundTask::Work corpo, BackgroundTask::Completion fine, bool asincrono = true);
    bool concludiCaricamento(const BackgroundTask::Outcome& esito, const core::EsitoCaricamento& caricamento);
    void caricaRete(const QString& percorso);
    void caricaTraiettorie(const QString& percorso, core::FormatoTraiettorie tipo);
    /// The save dialog for the conversion of a comma-separated dataset named `nome`: the chosen
    /// path, empty when cancelled.
    QString sceltaEsportazione(const QString& nome);
    void esportaTabellaSsam(const QString& percorso);
    void avviaAnalisi(CorpoAnalisi corpo, bool mostraAreeAllaFine);
    void concludiAnalisi(const BackgroundTask::Outcome& esito, bool mostraAreeAllaFine);
    void dimensionaMappe(QSizeF dimensione);
    /// Proposes the results' dataset name + `parte` + the distraction time's text in the save
    /// dialog, set up for `schema` and `filtro`; returns the chosen path, empty when cancelled.
    QString scegliFileDaSalvare(const QString& schema, const QString& filtro, const QString& parte);
    /// Checks the settings of a run before it starts (and the maps' size of the dataset in
    /// memory); false, after a message naming the box, when one is wrong.
    bool impostazioniValide();
    /// What the saved files are named after: the settings and the dataset of the run that
    /// produced the results shown, or the boxes as typed before any run.
    core::Impostazioni impostazioniRisultati() const;
    std::string nomeRisultati() const;
    void mostraFinestra(QWidget* finestra);
    void mostraErrore(const QString& testo);

    core::Modello& modello_;
    FinestreStrumenti finestre_;
    BarraImpostazioni* barraImpostazioni_ = nullptr;
    WindowFeedback* feedback_ = nullptr;
    ModelloTabellaCollisioni* modelloTabella_ = nullptr;
    BackgroundTask* lavoro_ = nullptr;
    render::MappeCollisioni mappe_;
    std::unique_ptr<OspiteFinestra> ospite_;
    QTimer* temporizzatoreMappe_ = nullptr;
    std::uint64_t versioneMostrata_ = 0;
    QString fileSumo_; ///< the SUMO trajectory file last opened
    bool caricamentoAsincrono_ = true;
    bool occupato_ = false;

    // Status bar, map navigation, dot records, shortcuts: menugenavigazione.cpp.
    void creaNavigazione();
    /// A trajectory load succeeded: empty maps at drawing scale `scala` (the network drawn again)
    /// and table, status shown.
    void mostraNuovoDataset(double scala);
    /// Shows the loaded network and warns, in the status bar and the console, when it does not
    /// belong to the trajectories.
    void verificaRete();
    void caricaDaLista(const QString& nome);
    void esportaMappaScelta(bool energia);
    void mostraPunto(const PuntoRegistrato& punto);
    /// The table's row of a dot's collision; -1 when the table does not hold it.
    int rigaDelPunto(const PuntoRegistrato& punto) const;
    /// Around an analysis command: the dot records and the report's folder go through the host's
    /// news (`preparaEsito`), the status bar shows the outcome (`mostraEsito`).
    void preparaEsito(OspiteFinestra::Avvisi& avvisi);
    void mostraEsito(bool riuscita);
    /// The file dialog opened in the folder last chosen for its kind of file, else the dataset's.
    QString mostraDialogoNellaCartella(DialogoFile& dialogo);
    BarraStato* barraStato_ = nullptr;
    NavigazioneMappe* navigazione_ = nullptr;
    std::unique_ptr<RegistroPunti> puntiMappe_;
    QString percorsoRete_;
    QString cartellaScritta_;
    QHash<QString, QString> cartelleDialoghi_; ///< last folder chosen, by the dialog's filter
    QElapsedTimer cronometroAnalisi_;
    QString voceRichiesta_; ///< the file of the list last asked for, and when
    QElapsedTimer richiestaVoce_;
    /// The settings and dataset name of the last run that ended, for the names of saved files.
    std::optional<std::pair<core::Impostazioni, std::string>> corsaRisultati_;
};
