#pragma once

#include <QString>
#include <QWidget>

#include "core/analysis/animazione.h"
#include "core/model/modello.h"
#include "render/animazione.h"

class QLineEdit;
class QPushButton;
class QTimer;
class TMenuGEN;

/// The collision animation: a small tool window, on top of the others, that steps the main
/// window's collision map through the instants of the loaded trajectories. "forward" paints the
/// vehicles of the next instant, the network and every distraction of the last instants that
/// collides exactly at its time; "back" paints the vehicles of the previous instant only. The
/// time box names the instant shown (the user may type a time). "play" steps forward on a timer
/// until the last instant or until it is switched off. "Load background" puts a picture under the
/// map, stretched to the working area; the four arrows nudge it pixel by pixel. Double-clicking a
/// row of the results table replays that row's collision.
///
/// The window owns no map: it paints on the main window's collision map layer and background
/// layer, reads the settings from the main window's boxes when a step starts and reports through
/// the main window's message hook. The analysis pictures themselves are left as they are: the
/// next analysis or network load shows them again, and "Save images" saves them.
class TAnimazione : public QWidget {
    Q_OBJECT

public:
    /// Time between two steps of "play", ms.
    static constexpr int kIntervalloRiproduzioneMs = 200;
    /// Names of the boxes a step reads, as messages name them.
    static const QString kCasellaIstante;

    TAnimazione(TMenuGEN& principale, core::Modello& modello);

    QPushButton* indietro_BNT = nullptr;
    QLineEdit* istante_TXT = nullptr;
    QPushButton* avanti_BTN = nullptr;
    QPushButton* Riproduci_BTN = nullptr; ///< "play", a toggle
    QPushButton* CaricaSfondo_IMG = nullptr;
    QPushButton* sinistra_BTN = nullptr;
    QPushButton* destra_BTN = nullptr;
    QPushButton* su_BTN = nullptr;
    QPushButton* giu_TXT = nullptr;
    QLineEdit* x_TXT = nullptr;
    QLineEdit* y_TXT = nullptr;

    /// The frame the collision map layer shows since the last step (empty before the first).
    const core::QuadroAnimazione& quadro() const { return quadro_; }
    /// True while "play" steps.
    bool inRiproduzione() const;

public slots:
    void avanti_BTNClick();
    void indietro_BNTClick();
    void CaricaSfondo_IMGClick();
    void sinistra_BTNClick();
    void destra_BTNClick();
    void su_BTNClick();
    void giu_TXTClick();
    /// Row `riga` of the individual collisions table: the time box goes to the instant of the
    /// row's collision, which is replayed with the row's own distraction drawn; the window shows.
    void mostraRiga(int riga);

private:
    enum class Esito { Fallito, NonTrovato, Approdato };

    /// One step forward or back; a failure has been shown to the user and stopped "play".
    Esito passo(bool avanti);
    /// Whether a step may read the table now; otherwise says why.
    bool pronto();
    /// The settings a forward step reads; throws core::Error naming the box that does not convert.
    core::ImpostazioniAnimazione impostazioni(bool avanti) const;
    void mostraQuadro(core::QuadroAnimazione quadro, double scala);
    void passoRiproduzione();
    void fermaRiproduzione();
    void sposta(double dx, double dy);
    void avvisa(const QString& testo);

    TMenuGEN& principale_;
    core::Modello& modello_;
    QTimer* riproduzione_ = nullptr;
    core::QuadroAnimazione quadro_;
    render::PittoreAnimazione pittore_; ///< keeps the network's layer from step to step
};
