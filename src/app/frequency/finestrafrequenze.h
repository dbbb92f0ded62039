#pragma once

#include <array>
#include <functional>

#include <QImage>
#include <QMessageBox>
#include <QWidget>

#include "app/dialoghi.h"

#include "core/analysis/frequenze.h"
#include "core/model/modello.h"

class QChart;
class QChartView;
class QLineEdit;
class QLineSeries;
class QMenu;
class QPushButton;
class QSplitter;
class QTableWidget;
class QValueAxis;
class ImmaginePiramide;

/// The frequency viewer: opens an occurrence table ("Occorrenze - … .txt"), charts its values
/// against their counts, sorts the occurrences into classes bounded by the thresholds typed in
/// its table, shows each class's count and percentage and draws the classes as a pyramid, the
/// lowest class at the base. Pictures and table can be saved or copied. One instance, created
/// hidden at start-up, shown by "Frequency analysis".
class TFrequenze : public QWidget {
    Q_OBJECT

public:
    TFrequenze(core::Modello& modello, QWidget* parent = nullptr);

    // ----- hooks (the main window routes them to its own, so tests answer them) -----
    /// Shows a file dialog and returns the chosen path, empty when cancelled.
    std::function<QString(DialogoFile&)> sceltaFile;
    /// Shows a message to the user; texts may hold CR LF line breaks.
    std::function<void(const QString& testo, QMessageBox::Icon icona)> messaggio;
    /// The save dialog the save commands set up (the main window's once linked).
    DialogoFile* DialogoSalva = nullptr;
    DialogoFile DialogoApri;

    /// Opens the occurrence table `percorso` as "Open frequencies dataset" does after its dialog.
    /// False, with a message naming the line and the field, when a line does not convert; the
    /// table shown before stays.
    bool apri(const QString& percorso);
    /// Writes the pyramid and the chart as B + " piramide.png" and B + " frequenze.png", with
    /// `tabella` also the table text as B + " soglie.txt". Throws core::Error.
    void salvaGrafici(const QString& base, bool tabella);

    /// The table loaded last.
    const core::DatiFrequenze& dati() const { return dati_; }
    /// The pyramid as "Analyze" drew it last (null before).
    const QImage& piramide() const { return piramide_; }
    /// The table's text: "Frequenza\t%Frequenza\tSoglie", then one line per row, cells tab-joined.
    std::vector<std::string> righeTabella() const;

    QWidget* Comandi_LAY = nullptr;
    QPushButton* Apri_BTN = nullptr;
    QLineEdit* Max_TXT = nullptr;
    QLineEdit* Min_TXT = nullptr;
    QPushButton* Analisi_BTN = nullptr;
    QPushButton* SoglieUniformi_BTN = nullptr;
    QPushButton* SoglieBase_BNT = nullptr;
    ImmaginePiramide* Piramide_IMG = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Grafico_LAY = nullptr;
    QWidget* Soglie_LAY = nullptr;
    QTableWidget* Soglie_TAB = nullptr;
    QPushButton* Aggiungi_BTN = nullptr;
    QPushButton* Pulisci_BTN = nullptr;
    QPushButton* Copia_BTN = nullptr;
    QPushButton* EliminaRiga_BTN = nullptr;
    QChartView* Grafico = nullptr;
    QLineSeries* LineaGRF = nullptr;
    QMenu* MenuGraficiTabella = nullptr;
    QAction* Salva_Grafici_MEM = nullptr;
    QAction* Salva_Tabella_MEM = nullptr;
    QAction* Salva_Tutto_MEM = nullptr;

public slots:
    void Apri_BTNClick();
    void Analisi_BTNClick();
    void SoglieUniformi_BTNClick();
    void SoglieBase_BNTClick();
    void Aggiungi_BTNClick();
    void Pulisci_BTNClick();
    void EliminaRiga_BTNClick();
    void Copia_BTNClick();
    void Salva_Grafici_MEMClick();
    void Salva_Tabella_MEMClick();
    void Salva_Tutto_MEMClick();

private:
    void creaComandi();
    void creaColonnaDestra();
    void DisegnaPiramide(const std::vector<double>& percentuali);
    void DisegnaGraficoFrequenze();
    void mostraPunti();
    void impostaCella(int riga, int colonna, const QString& testo);
    QString testoCella(int riga, int colonna) const;
    /// The save dialog set up with `schema`, `filtro` and `nome`; the chosen path, empty when cancelled.
    QString sceltaSalvataggio(const QString& schema, const QString& filtro, const QString& nome);

    core::Modello& modello_;
    core::DatiFrequenze dati_;
    QImage piramide_;
    QChart* grafico_ = nullptr;
    QValueAxis* asseX_ = nullptr;
    QValueAxis* asseY_ = nullptr;
    std::array<double, 6> puntiMostrati_{}; ///< axis ranges and plot size of the points shown
    bool impostandoAssi_ = false;
    DialogoFile dialogoSalvaProprio_;
};

/// The pyramid's picture control: shows its bitmap at its own pixel size from the top-left corner.
class ImmaginePiramide : public QWidget {
    Q_OBJECT

public:
    explicit ImmaginePiramide(QWidget* parent = nullptr);
    void impostaImmagine(const QImage& immagine);
    const QImage& immagine() const { return immagine_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage immagine_;
};
