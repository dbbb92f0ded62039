#include "app/toolwindows.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/animation/animazione.h"
#include "app/finestrascalalegenda.h"
#include "app/frequency/finestrafrequenze.h"
#include "app/informazioni.h"
#include "app/menuge.h"

FinestraProvvisoria::FinestraProvvisoria(const QString& nomeClasse, const QString& titolo, QSize dimensione,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(nomeClasse);
    setWindowTitle(titolo);
    resize(dimensione);
    if (const QScreen* schermo = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(0, 0), dimensione);
        area.moveCenter(schermo->availableGeometry().center());
        move(area.topLeft());
    }
}

TDettaglioAree::TDettaglioAree(QWidget* parent)
    : FinestraProvvisoria(QStringLiteral("TDettaglioAree"), QStringLiteral("Aree di dettaglio"), {1024, 706},
                          parent)
{
}

void TDettaglioAree::impostaGriglia(const QString& LatoArea, const QString& scala)
{
    LatoArea_ = LatoArea;
    scala_ = scala;
}

FinestreStrumenti creaFinestreStrumenti(QWidget* principale, core::Modello& modello)
{
    const auto provvisoria = [principale](const char* classe, const char* titolo, QSize dimensione) {
        auto* finestra = new FinestraProvvisoria(QString::fromUtf8(classe), QString::fromUtf8(titolo),
                                                 dimensione, principale);
        finestra->hide();
        return finestra;
    };

    FinestreStrumenti f;
    f.Informazioni = new Tinformazioni(principale);
    f.Informazioni->hide();
    f.AreeDiEnergiaTotale = provvisoria("TAreeDiEnergiaTotale", "Aree di energia", {980, 590});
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
    f.AreeDiEnergiaMedia = provvisoria("TAreeDiEnergiaMedia", "Aree con energia media", {980, 590});
    f.AreeDiCollisione = provvisoria("TAreeDiCollisione", "Areee di collisione", {980, 590});
    f.AreeDiEnergiaMax = provvisoria("TAreeDiEnergiaMax", "Aree con energia massima", {980, 590});
    f.AreeDiVettoreVelocitaTotale =
        provvisoria("TAreeDiVettoreVelocitaTotale", "Aree di collisione con vettore velocita'", {980, 590});
    f.AreeDiVettoreVelocitaMedia =
        provvisoria("TAreeDiVettoreVelocitaMedia", "Aree di collisione con vettore velocita'", {980, 560});
    f.AreeDiMorti = provvisoria("TAreeDiMorti", "Numero di morti con cinture", {980, 560});
    f.AreeDiFeriti = provvisoria("TAreeDiFeriti", "Numero di feriti con cinture", {980, 560});
    f.DettaglioAree = new TDettaglioAree(principale);
    f.DettaglioAree->hide();
    f.DettaglioAree_Proprieta = provvisoria("TDettaglioAree_Proprieta", "Zone settings", {300, 160});
    return f;
}
