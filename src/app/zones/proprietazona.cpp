/*
 * Builds the modal form in which a zone is edited in metres, and converts between those and the
 * pixels the zone list holds. Opening divides the stored values by the drawing scale; confirming
 * multiplies the typed ones and hands a complete new zone to the zone window, which replaces the
 * old one and snaps the list. Both directions use that window's number format, so a text is read
 * by the rules it was written with. A refused value leaves the dialog open and the list unchanged.
 */
#include "app/zones/proprietazona.h"

#include <cmath>
#include <optional>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/zones/dettaglioaree.h"

#include "core/text/numberformat.h"

namespace {

constexpr QRgb kSfondo = 0xFF393939u;
constexpr QRgb kArancioScuro = 0xFFFF8C00u;
constexpr QRgb kOro = 0xFFFFD700u;
constexpr QRgb kGialloVerde = 0xFF9ACD32u;

QLabel* etichetta(const QString& testo, QRgb colore, QWidget* parent)
{
    auto* l = new QLabel(testo, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgba(colore));
    l->setPalette(p);
    return l;
}

QLineEdit* casella(const char* nome, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromUtf8(nome));
    return e;
}

} // namespace

TDettaglioAree_Proprieta::TDettaglioAree_Proprieta(TDettaglioAree& zone, QWidget* parent)
    : QDialog(parent, Qt::Tool), zone_(zone)
{
    setObjectName(QStringLiteral("TDettaglioAree_Proprieta"));
    setWindowTitle(QStringLiteral("Zone settings"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, QColor::fromRgba(kSfondo));
    setPalette(sfondo);

    Nome_TXT = casella("Nome_TXT", this);
    X_TXT = casella("X_TXT", this);
    Y_TXT = casella("Y_TXT", this);
    Larghezza_TXT = casella("Larghezza_TXT", this);
    Altezza_TXT = casella("Altezza_TXT", this);
    Conferma_BTN = new QPushButton(QStringLiteral("Save"), this);
    Conferma_BTN->setObjectName(QStringLiteral("Conferma_BTN"));
    // Enter in a text box presses Save.
    Conferma_BTN->setDefault(true);
    Annulla_BTN = new QPushButton(QStringLiteral("Cancel"), this);
    Annulla_BTN->setObjectName(QStringLiteral("Annulla_BTN"));
    // An auto-default button takes over Enter while it has the focus; with this off, Save remains
    // the default.
    Annulla_BTN->setAutoDefault(false);

    auto* griglia = new QGridLayout(this);
    griglia->setContentsMargins(8, 6, 8, 6);
    griglia->setVerticalSpacing(3);
    griglia->addWidget(etichetta(QStringLiteral("Zone name"), kArancioScuro, this), 0, 0);
    griglia->addWidget(Nome_TXT, 0, 1, 1, 4);
    // Lays two label and box pairs and the unit over columns 0 to 4, which is why the name box
    // spans four columns and the button row five.
    const auto riga = [&](int r, const char* a, QLineEdit* ea, const char* b, QLineEdit* eb, QRgb colore) {
        griglia->addWidget(etichetta(QString::fromUtf8(a), colore, this), r, 0);
        griglia->addWidget(ea, r, 1);
        griglia->addWidget(etichetta(QString::fromUtf8(b), colore, this), r, 2);
        griglia->addWidget(eb, r, 3);
        griglia->addWidget(etichetta(QStringLiteral("[m]"), colore, this), r, 4);
    };
    riga(1, "Zone X", X_TXT, "Zone Y", Y_TXT, kGialloVerde);
    riga(2, "Zone Width", Larghezza_TXT, "Zone Height", Altezza_TXT, kOro);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch(1);
    pulsanti->addWidget(Conferma_BTN);
    pulsanti->addWidget(Annulla_BTN);
    griglia->addLayout(pulsanti, 3, 0, 1, 5);
    resize(368, 124);

    connect(Conferma_BTN, &QPushButton::clicked, this, &TDettaglioAree_Proprieta::Conferma_BTNClick);
    connect(Annulla_BTN, &QPushButton::clicked, this, &TDettaglioAree_Proprieta::Annulla_BTNClick);
}

bool TDettaglioAree_Proprieta::apri(int n)
{
    // grigliaCorrente shows its own message on a wrong text, so nothing is added here. An index
    // outside the list returns false without a message.
    const std::optional<core::GrigliaZone> g = zone_.grigliaCorrente();
    if (!g || n < 0 || static_cast<std::size_t>(n) >= zone_.zone().size())
        return false;
    indice = n;
    const core::Zona& z = zone_.zone()[static_cast<std::size_t>(n)];
    const core::NumberFormat& f = zone_.formato();
    // Pixels to metres: at scale 2, a stored 50 shows as 25.
    const auto metri = [&](float pixel) {
        return QString::fromStdString(f.general(static_cast<double>(pixel) / g->scala));
    };
    Nome_TXT->setText(QString::fromStdString(z.nome));
    X_TXT->setText(metri(z.X));
    Y_TXT->setText(metri(z.Y));
    Larghezza_TXT->setText(metri(z.Width));
    Altezza_TXT->setText(metri(z.Height));
    // open returns at once; the outcome arrives later through the two button slots, which is why
    // the index is kept in a member.
    open();
    return true;
}

void TDettaglioAree_Proprieta::Conferma_BTNClick()
{
    // The grid is read again, so the conversion uses the window's texts as they stand at the
    // moment of saving.
    const std::optional<core::GrigliaZone> g = zone_.grigliaCorrente();
    if (!g)
        return;
    const core::NumberFormat& f = zone_.formato();
    core::Zona z;
    z.nome = Nome_TXT->text().toStdString();
    // Ties each box to the field of the new zone it fills; dimensione marks the two values that
    // may not be negative.
    struct Campo {
        QLineEdit* casella;
        const char* nome;
        float* pixel;
        bool dimensione;
    };
    const Campo campi[] = {{X_TXT, "Zone X", &z.X, false},
                           {Y_TXT, "Zone Y", &z.Y, false},
                           {Larghezza_TXT, "Zone Width", &z.Width, true},
                           {Altezza_TXT, "Zone Height", &z.Height, true}};
    // Values go into the local zone, so a wrong third box does not leave the first two half
    // applied to the list.
    for (const Campo& c : campi) {
        double metri = 0.0;
        const QString testo = c.casella->text();
        const bool numero = f.tryToDouble(testo.toStdString(), metri);
        const auto pixel = static_cast<float>(metri * g->scala);
        // At scale 2, 12.5 metres become 25 pixels. A position of -3 passes, a size of -3 does
        // not. The finite test stops a number that converts but whose pixels are too large for a
        // float.
        if (!numero || (c.dimensione && metri < 0.0) || !std::isfinite(pixel)) {
            if (zone_.messaggio)
                zone_.messaggio(QStringLiteral("\"%1\": '%2' is not %3.")
                                    .arg(QString::fromUtf8(c.nome), testo,
                                         c.dimensione ? QStringLiteral("a size in metres (0 or more)")
                                                      : QStringLiteral("a position in metres")),
                                QMessageBox::Warning);
            c.casella->setFocus();
            return;
        }
        *c.pixel = pixel;
    }
    // The dialog closes only when the window accepts the zone; otherwise it stays open with the
    // typed texts.
    if (zone_.modificaZona(indice, z))
        close();
}

void TDettaglioAree_Proprieta::Annulla_BTNClick()
{
    close();
}
