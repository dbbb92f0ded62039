#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QMainWindow>
#include <QMessageBox>
#include <QUrl>

#include "app/backgroundtask.h"
#include "app/dialoghi.h"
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
class ConsoleEdit;
class MapView;
class ModelloTabellaCollisioni;
class OspiteFinestra;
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
    QAction* NonMostrareLaTabella_CHK = nullptr;
    QAction* AnalizzaFileSingolarmente_CHK = nullptr;
    QAction* AnalisiAree_CHK = nullptr;
    QAction* ValutaOccorrenze_CHK = nullptr;
    QAction* CambiaScalaLegenda_MEN = nullptr;
    QAction* Analisi_singola_MEN = nullptr;
    QAction* Analisi_multipla_MEN = nullptr;
    QAction* Animazione_MEN = nullptr;
    QAction* Frequenze_MEN = nullptr;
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
    bool caricamentoAsincrono_ = true;
    bool occupato_ = false;
    /// The settings and dataset name of the last run that ended, for the names of saved files.
    std::optional<std::pair<core::Impostazioni, std::string>> corsaRisultati_;
};
