/*
 * Creates the tool windows of the application, hidden, and returns their pointers in one
 * structure. The area windows differ only in the member they are built for, and finestraAree leads
 * from such a member back to its window. A plain placeholder window stands in for the animation
 * when the main window is not a TMenuGEN.
 */
#include "app/toolwindows.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/animation/animazione.h"
#include "app/areas/finestraaree.h"
#include "app/finestrascalalegenda.h"
#include "app/frequency/finestrafrequenze.h"
#include "app/informazioni.h"
#include "app/menuge.h"
#include "app/zones/proprietazona.h"

FinestraProvvisoria::FinestraProvvisoria(const QString& nomeClasse, const QString& titolo, QSize dimensione,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(nomeClasse);
    setWindowTitle(titolo);
    resize(dimensione);
    // Centred on the part of the primary screen that panels and task bars leave free: a 175 x 156
    // window on a free area of 1920 x 1080 at the origin lands at (872, 462). Without a primary
    // screen the position is left to the platform.
    if (const QScreen* schermo = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(0, 0), dimensione);
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }
}

FinestraAree* finestraAree(const FinestreStrumenti& f, core::MembroAree membro)
{
    using M = core::MembroAree;
    QWidget* finestra = nullptr;
    // There is no default branch: a member without a case leaves the pointer null, and a new
    // member needs its own case here.
    switch (membro) {
    case M::EnergiaTotale:
        finestra = f.AreeDiEnergiaTotale;
        break;
    case M::EnergiaMedia:
        finestra = f.AreeDiEnergiaMedia;
        break;
    case M::EnergiaMax:
        finestra = f.AreeDiEnergiaMax;
        break;
    case M::Collisioni:
        finestra = f.AreeDiCollisione;
        break;
    case M::VettoreVelocitaTotale:
        finestra = f.AreeDiVettoreVelocitaTotale;
        break;
    case M::VettoreVelocitaMedia:
        finestra = f.AreeDiVettoreVelocitaMedia;
        break;
    case M::Morti:
        finestra = f.AreeDiMorti;
        break;
    case M::Feriti:
        finestra = f.AreeDiFeriti;
        break;
    }
    // The fields are plain QWidget pointers; the cast gives null for an unset field as well as for
    // a window of another class.
    return qobject_cast<FinestraAree*>(finestra);
}

FinestreStrumenti creaFinestreStrumenti(QWidget* principale, core::Modello& modello)
{
    const auto provvisoria = [principale](const char* classe, const char* titolo, QSize dimensione) {
        auto* finestra = new FinestraProvvisoria(QString::fromUtf8(classe), QString::fromUtf8(titolo),
                                                 dimensione, principale);
        finestra->hide();
        return finestra;
    };
    const auto aree = [principale, &modello](core::MembroAree membro) {
        auto* finestra = new FinestraAree(membro, modello, principale);
        finestra->hide();
        return finestra;
    };

    FinestreStrumenti f;
    f.Informazioni = new Tinformazioni(principale);
    f.Informazioni->hide();
    f.AreeDiEnergiaTotale = aree(core::MembroAree::EnergiaTotale);
    // The animation window takes the main window as a TMenuGEN, so its constructor can be used
    // only if this cast succeeds.
    if (auto* menu = qobject_cast<TMenuGEN*>(principale)) {
        f.Animazione = new TAnimazione(*menu, modello);
        f.Animazione->hide();
    } else {
        f.Animazione = provvisoria("TAnimazione", "Animation", {175, 156});
    }
    f.Frequenze = new TFrequenze(modello, principale);
    f.Frequenze->hide();
    f.ScalaLegenda = new TScalaLegenda(modello, principale);
    f.ScalaLegenda->hide();
    f.AreeDiEnergiaMedia = aree(core::MembroAree::EnergiaMedia);
    f.AreeDiCollisione = aree(core::MembroAree::Collisioni);
    f.AreeDiEnergiaMax = aree(core::MembroAree::EnergiaMax);
    f.AreeDiVettoreVelocitaTotale = aree(core::MembroAree::VettoreVelocitaTotale);
    f.AreeDiVettoreVelocitaMedia = aree(core::MembroAree::VettoreVelocitaMedia);
    f.AreeDiMorti = aree(core::MembroAree::Morti);
    f.AreeDiFeriti = aree(core::MembroAree::Feriti);
    f.DettaglioAree = new TDettaglioAree(modello, principale);
    f.DettaglioAree->hide();
    // The properties window is built from a reference to the detail window, so it has to come
    // after it. The detail window then gets the pointer back, and both fields must name the same
    // window.
    auto* proprieta = new TDettaglioAree_Proprieta(*f.DettaglioAree, principale);
    proprieta->hide();
    f.DettaglioAree->Proprieta = proprieta;
    f.DettaglioAree_Proprieta = proprieta;
    return f;
}
