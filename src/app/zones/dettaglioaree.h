#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "app/dialoghi.h"

#include "core/analysis/analisizone.h"
#include "core/model/zona.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollArea;
class QSplitter;
class QTableWidget;
class QToolButton;
class BackgroundTask;
class DisegnoZone;
class TDettaglioAree_Proprieta;
class WindowFeedback;

namespace core {
struct Modello;
}

/// "Aree di dettaglio": named rectangular zones drawn over a saved dangerous-area grid picture,
/// and per zone the totals, averages and maxima of the grid tables saved beside that picture,
/// with, when "Flow Sum" is ticked, the vehicles of the main window's trajectory files that cross
/// each zone and how long they stay. The zones are the model's `ListaZone`, in pixels of the
/// picture; they are snapped to the grid after every edit. The results fill the grid at the
/// bottom, which "Save table" and "Export" write. One instance, created hidden at start-up and
/// shown by "Details areas".
class TDettaglioAree : public QWidget {
    Q_OBJECT

public:
    TDettaglioAree(core::Modello& modello, QWidget* parent = nullptr);
    ~TDettaglioAree() override;

    /// Takes the grid of the main window as typed: the cell side [m] and the drawing scale
    /// [pixels per metre].
    void impostaGriglia(const QString& LatoArea, const QString& scala);
    QString LatoArea() const;
    QString scala() const;

    /// Snaps every zone to the grid of the window's texts. False, with a message and nothing
    /// moved, when the cell side or the scale is not a number greater than 0.
    bool RettificaPosizioneZone();
    /// The window's three texts converted, or none after a message saying which is wrong.
    std::optional<core::GrigliaZone> grigliaCorrente();

    /// The process-wide number format, in which every text of the window is read and written.
    const core::NumberFormat& formato() const;
    /// The zones (the model's list).
    const std::vector<core::Zona>& zone() const;
    /// Replaces zone `indice` by `zona` and snaps every zone, as the properties dialog does.
    bool modificaZona(int indice, const core::Zona& zona);
    /// The rows of the results grid, label rows included.
    const std::vector<core::RigaZone>& righe() const { return righe_; }
    /// The analysis of "Analyze zones" runs on a worker thread unless set to false (tests).
    void impostaAsincrono(bool asincrono) { asincrono_ = asincrono; }
    /// True while "Analyze zones" runs.
    bool inCorso() const;

    /// The folder of the chosen grid picture, where the grid tables are read (empty before).
    QString CartellaGriglie;
    DialogoFile DialogoApri;
    DialogoFile DialogoSalva;

    // ----- hooks (routed to the main window's when it is the parent) -----
    std::function<QString(DialogoFile&)> sceltaFile;
    std::function<void(const QString& testo, QMessageBox::Icon icona)> messaggio;
    /// True while the main window is loading or analysing: its file list is not read then.
    std::function<bool()> occupato;
    /// The texts of the main window's distraction time and minimum energy, which name the tables.
    std::function<std::pair<std::string, std::string>()> testiUscita;

    // ----- controls -----
    QWidget* Comandi_LAY = nullptr;
    QToolButton* ImpostaAnalisiPrecedente_IMG = nullptr;
    QToolButton* ImportaZone_IMG = nullptr;
    QToolButton* SalvaZone_IMG = nullptr;
    QToolButton* EliminaTutteLeZone_IMG = nullptr;
    QToolButton* AggiungiZona_IMG = nullptr;
    QCheckBox* AnalizzaFlussi_CHK = nullptr;
    QLineEdit* LatoArea_TXT = nullptr;
    QLineEdit* scala_TXT = nullptr;
    QToolButton* RettificaZone_IMG = nullptr;
    QToolButton* AnalizzaZone_IMG = nullptr;
    QToolButton* SalvaTabella_IMG = nullptr;
    QToolButton* EsportaPerQuadrivio_IMG = nullptr;
    QLineEdit* deltaTempo_TXT = nullptr;
    QCheckBox* FermaFlussi_CHK = nullptr;
    QProgressBar* barra = nullptr;
    QSplitter* Divisore_SPL = nullptr;
    QScrollArea* Disegno_SCR = nullptr;
    DisegnoZone* Disegno_IMG = nullptr;
    QTableWidget* Tabella_Zone_TXT = nullptr;
    QMenu* Menu_Zone_MEN = nullptr;
    QAction* Elimina_Zona_MEN = nullptr;
    QAction* Ridimensiona_Zona_MEN = nullptr;
    /// The properties dialog "Zone settings" (linked after both are made).
    TDettaglioAree_Proprieta* Proprieta = nullptr;

signals:
    /// "Analyze zones" has ended; `riuscita` is false when it stopped on an error.
    void analisiZoneConclusa(bool riuscita);

public slots:
    void ImpostaAnalisiPrecedente_IMGClick();
    void ImportaZone_IMGClick();
    void SalvaZone_IMGClick();
    void EliminaTutteLeZone_IMGClick();
    void AggiungiZona_IMGClick();
    void RettificaZone_IMGClick();
    void AnalizzaZone_IMGClick();
    void SalvaTabella_IMGClick();
    void EsportaPerQuadrivio_IMGClick();
    /// The two items of the context menu act on the zone it was opened on.
    void Elimina_Zona_MENClick();
    void Ridimensiona_Zona_MENClick();
    /// Opens the context menu of zone `indice` at `globale` (what a right click on it does).
    void apriMenuZona(int indice, QPoint globale);

private:
    void creaComandi();
    void mostraRighe();
    void impostaLavoro(bool inCorso);
    void avvisa(const QString& testo, QMessageBox::Icon icona = QMessageBox::Warning);
    /// Snaps after an edit; the message of wrong texts is shown once per edit.
    void dopoModifica();
    /// The save dialog set up with `schema` and `filtro`; the chosen path, empty when cancelled.
    QString sceltaSalvataggio(const QString& schema, const QString& filtro);
    void scriviRighe(const std::vector<std::string>& righe);

    core::Modello& modello_;
    std::vector<core::RigaZone> righe_;
    BackgroundTask* lavoro_ = nullptr;
    WindowFeedback* feedback_ = nullptr;
    int zonaMenu_ = -1;
    bool asincrono_ = true;
};
