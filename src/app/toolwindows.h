#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "app/zones/dettaglioaree.h"

#include "core/analysis/membriaree.h"

class FinestraAree;
class Tinformazioni;
class TScalaLegenda;

namespace core {
struct Modello;
}

/// A tool window whose content is not built yet: an empty window with its caption and size,
/// named after the window class it stands for, so that the menu can already show it.
class FinestraProvvisoria : public QWidget {
    Q_OBJECT

public:
    FinestraProvvisoria(const QString& nomeClasse, const QString& titolo, QSize dimensione, QWidget* parent);
};

/// The windows of the application besides the main window, one instance each, created at
/// start-up in this order and never destroyed before the main window. Each field is replaced by
/// the real window class as it is built; the main window only shows, hides and reads them.
struct FinestreStrumenti {
    Tinformazioni* Informazioni = nullptr;
    QWidget* AreeDiEnergiaTotale = nullptr;
    QWidget* Animazione = nullptr;
    QWidget* Frequenze = nullptr;
    TScalaLegenda* ScalaLegenda = nullptr;
    QWidget* AreeDiEnergiaMedia = nullptr;
    QWidget* AreeDiCollisione = nullptr;
    QWidget* AreeDiEnergiaMax = nullptr;
    QWidget* AreeDiVettoreVelocitaTotale = nullptr;
    QWidget* AreeDiVettoreVelocitaMedia = nullptr;
    QWidget* AreeDiMorti = nullptr;
    QWidget* AreeDiFeriti = nullptr;
    TDettaglioAree* DettaglioAree = nullptr;
    QWidget* DettaglioAree_Proprieta = nullptr;
};

/// The area window of `membro` among `finestre` (null when there is none).
FinestraAree* finestraAree(const FinestreStrumenti& finestre, core::MembroAree membro);

/// Creates the information window and the thirteen tool windows, in start-up order, hidden,
/// owned by `principale` (they close with it); the windows that work on the model get `modello`.
FinestreStrumenti creaFinestreStrumenti(QWidget* principale, core::Modello& modello);
