#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>

#include <QMessageBox>
#include <QSizeF>
#include <QWidget>

#include "core/analysis/membriaree.h"
#include "render/mappearee.h"

class QAction;
class QGridLayout;
class QMenu;
class QScrollArea;
class MapView;

namespace core {
struct Modello;
}

/// One of the eight dangerous-area windows, configured by its member (caption, client size,
/// texts, file names): the vehicle-vehicle, vehicle-obstacle and total panes, each a map in a
/// scroll area with its legend over it (dragged with the left button), and the pop-up menu
/// "Salva immagini" / "Salva tabelle" on every picture. The window shows the pictures the last
/// analysis drew; showing it draws nothing.
class FinestraAree : public QWidget {
    Q_OBJECT

public:
    FinestraAree(core::MembroAree membro, core::Modello& modello, QWidget* parent = nullptr);

    core::MembroAree membro() const { return membro_; }

    /// Takes the pictures an analysis drew for this member: the maps shown at `dimensioneMappe`
    /// (the working area × scale, unrounded pixels), the legends at drawing scale `scala`.
    void impostaImmagini(const render::ImmaginiAree& immagini, QSizeF dimensioneMappe, double scala);
    /// True once an analysis has drawn the window.
    bool disegnata() const { return disegnata_; }
    const render::ImmaginiAree& immagini() const { return immagini_; }

    /// Writes the six pictures (three maps, three legends) into "Tabelle" beside the dataset, or
    /// "Tabelle " + `SottoCartella`. A message says why when nothing can be written (no analysis
    /// yet, work running, a file that cannot be written). False then.
    bool SalvaImmagini(const QString& SottoCartella);
    /// The same for the three tables of the panes.
    bool SalvaMatrici(const QString& SottoCartella);

    // ----- hooks, set by the main window -----
    /// Shows a message to the user (texts may hold CR LF).
    std::function<void(const QString& testo, QMessageBox::Icon icona)> messaggio;
    /// True while a load or an analysis is changing the model: nothing is saved then.
    std::function<bool()> occupato;
    /// The texts of the distraction time and of the minimum energy as typed, for the file names.
    std::function<std::pair<std::string, std::string>()> testiUscita;

    // ----- controls, in pane order: vehicle-vehicle, vehicle-obstacle, total -----
    QGridLayout* GridPanelLayout_Mappe = nullptr;
    std::array<QScrollArea*, 3> pannelli{};
    std::array<MapView*, 3> mappe{};
    std::array<MapView*, 3> legende{};
    QMenu* PopupMenu1 = nullptr;
    QAction* Salva_Immagini = nullptr;
    QAction* Salva_Matrici = nullptr;

public slots:
    void Salva_ImmaginiClick() { SalvaImmagini(QString()); }
    void Salva_MatriciClick() { SalvaMatrici(QString()); }

private:
    /// The folder of `SottoCartella` and the two texts, or false with a message.
    bool prepara(const QString& SottoCartella, std::filesystem::path& cartella, std::string& T,
                 std::string& M);
    void avvisa(const QString& testo, QMessageBox::Icon icona);

    core::MembroAree membro_;
    core::Modello& modello_;
    render::ImmaginiAree immagini_;
    bool disegnata_ = false;
};
