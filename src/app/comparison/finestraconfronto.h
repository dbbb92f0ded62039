#pragma once

#include <functional>
#include <memory>

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "app/backgroundtask.h"
#include "app/dialoghi.h"

#include "core/analysis/confronto.h"
#include "core/model/impostazioni.h"

class QBoxPlotSeries;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class WindowFeedback;

/// "Compare alternatives": the engineer lists two or more design alternatives, each a folder
/// whose trajectory files are replications of it, and compares them as `sonnambulo-batch compare`
/// does (`core::EseguiConfronto`, in the background, with progress and "Stop"). The figures
/// appear in a table, each alternative against the first with its interval and p-values (the
/// significant ones marked), a figure's replications as box plots, and "Save all..." writes the
/// same files as the batch command.
class FinestraConfronto : public QWidget {
    Q_OBJECT

public:
    explicit FinestraConfronto(QWidget* parent = nullptr);
    /// Stops and waits for a comparison still running.
    ~FinestraConfronto() override;

    // ----- hooks (the main window routes them to its own, so tests answer them) -----
    /// Asks for a folder; empty when cancelled.
    std::function<QString(const QString& titolo)> sceltaCartella;
    /// Shows a file dialog and returns the chosen path, empty when cancelled.
    std::function<QString(DialogoFile&)> sceltaFile;
    /// Shows a message to the user.
    std::function<void(const QString& testo, QMessageBox::Icon icona)> messaggio;
    /// The setting texts the alternatives are analysed with (the main window's settings bar).
    std::function<core::Impostazioni()> impostazioni;
    /// Runs the comparison on a worker thread; false runs it on the caller's (tests).
    bool inBackground = true;

    /// Adds an alternative named `nome` whose replications are the trajectory files of `cartella`.
    void aggiungiAlternativa(const QString& nome, const QString& cartella);
    /// The network (.ost) every alternative is analysed on; empty: none.
    void impostaRete(const QString& percorso);
    /// Starts the comparison of the alternatives listed, as "Compare" does.
    void avvia();
    /// Writes the comparison shown into `cartella`: "comparison.txt", "datasets.csv",
    /// "comparison.csv", the box plots and the difference maps. Throws core::Error.
    void salvaTutto(const QString& cartella) const;

    /// The comparison shown (empty before the first one ends).
    const core::EsitoConfronto& esito() const { return esito_; }
    bool occupato() const { return lavoro_->isRunning(); }

    QTableWidget* Alternative_TAB = nullptr;
    QPushButton* Aggiungi_BTN = nullptr;
    QPushButton* Rimuovi_BTN = nullptr;
    QLineEdit* Rete_TXT = nullptr;
    QPushButton* Rete_BTN = nullptr;
    QPushButton* Confronta_BTN = nullptr;
    QCheckBox* Ferma_CHK = nullptr;
    QProgressBar* Barra = nullptr;
    QLabel* Stato_LBL = nullptr;
    QTableWidget* Risultati_TAB = nullptr;
    QComboBox* Figura_CMB = nullptr;
    QChartView* Grafico = nullptr;
    QPushButton* Salva_BTN = nullptr;

signals:
    /// A comparison has ended (done, stopped or failed).
    void concluso();

private:
    void Aggiungi_BTNClick();
    void Rimuovi_BTNClick();
    void Rete_BTNClick();
    void Salva_BTNClick();
    void mostraRisultati();
    void mostraGrafico();
    void aggiornaComandi();

    core::EsitoConfronto esito_;
    BackgroundTask* lavoro_ = nullptr;
    WindowFeedback* feedback_ = nullptr;
    QChart* grafico_ = nullptr;
};
