/*
 * Turns names, paths and results into the texts of four labels, and judges separately whether a
 * network and a dataset fit together. The text getters read the labels back, so the labels
 * themselves are the state; only the folder of the last outcome has its own member, because the
 * link shows a text that may be shortened. avvisoRete() touches no widget: it returns a text that
 * suits mostraAvviso().
 */
#include "app/barrastato.h"

#include <algorithm>
#include <limits>

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "core/model/dataset.h"
#include "core/model/ostacolo.h"

namespace {

QLabel* etichetta(const char* nome, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(nome));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long folder names must never widen the window: the labels share the bar's width and the
    // tooltip carries the whole text.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(40);
    return l;
}

QString nomeECartella(const QString& nome, const QString& cartella)
{
    return cartella.isEmpty() ? nome : nome + QStringLiteral(" \u2014 ") + QDir::toNativeSeparators(cartella);
}

/// The smallest rectangle holding every obstacle and link of `rete` (m); false when it is empty.
bool estensioneRete(const core::Rete& rete, double& minX, double& minY, double& maxX, double& maxY)
{
    // The bounds start inverted, so the first point sets all four, and a network without points
    // leaves minX above maxX, which the last line reports as false. A single point at (3, 5) gives
    // a box of zero size and true.
    minX = minY = std::numeric_limits<double>::infinity();
    maxX = maxY = -std::numeric_limits<double>::infinity();
    auto aggiungi = [&](const auto& spigoli) {
        for (const core::TPointF& p : spigoli) {
            minX = std::min(minX, double(p.X));
            minY = std::min(minY, double(p.Y));
            maxX = std::max(maxX, double(p.X));
            maxY = std::max(maxY, double(p.Y));
        }
    };
    for (const core::Ostacolo& o : rete.Ostacoli)
        aggiungi(o.OstacoloDisegno_Vettore_Spigoli);
    for (const core::Arco& a : rete.Archi)
        aggiungi(a.ArcoDisegno_Vettore_Spigoli);
    return minX <= maxX && minY <= maxY;
}

} // namespace

BarraStato::BarraStato(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("BarraStato"));
    dataset_ = etichetta("StatoDataset", this);
    rete_ = etichetta("StatoRete", this);
    avviso_ = etichetta("StatoAvviso", this);
    QPalette rosso = avviso_->palette();
    rosso.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    avviso_->setPalette(rosso);
    avviso_->setWordWrap(false);
    esito_ = etichetta("StatoEsito", this);
    // The link needs rich text, so mostraEsito() has to escape whatever it inserts into this
    // label.
    esito_->setTextFormat(Qt::RichText);
    esito_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The link's own target is ignored: the folder is read from cartellaEsito_ at the moment of
    // the click. Nothing happens while apriIndirizzo is unset.
    connect(esito_, &QLabel::linkActivated, this, [this] {
        if (apriIndirizzo && !cartellaEsito_.isEmpty())
            apriIndirizzo(QUrl::fromLocalFile(cartellaEsito_));
    });
    // The numbers are stretch factors, so the warning gets the widest share. The outcome is a
    // permanent widget, which temporary messages of the status bar do not cover.
    addWidget(dataset_, 3);
    addWidget(rete_, 3);
    addWidget(avviso_, 4);
    addPermanentWidget(esito_, 3);
    mostraDataset({}, {});
    mostraRete({});
}

void BarraStato::mostraDataset(const QString& nome, const QString& cartella)
{
    dataset_->setText(nome.isEmpty() ? QStringLiteral("No dataset")
                                     : QStringLiteral("Dataset: ") + nomeECartella(nome, cartella));
    dataset_->setToolTip(dataset_->text());
}

void BarraStato::mostraRete(const QString& percorso)
{
    if (percorso.isEmpty()) {
        rete_->setText(QStringLiteral("No network"));
        return;
    }
    // absolutePath() resolves a relative path against the current directory, so the folder is
    // shown in full.
    const QFileInfo file(percorso);
    rete_->setText(QStringLiteral("Network: ") + nomeECartella(file.fileName(), file.absolutePath()));
    rete_->setToolTip(rete_->text());
}

void BarraStato::mostraAvviso(const QString& testo)
{
    avviso_->setText(testo);
    avviso_->setToolTip(testo);
}

void BarraStato::mostraEsito(const QString& testo, const QString& cartella)
{
    // Stored before the early return, so that an outcome without a folder also clears the target
    // of the previous link.
    cartellaEsito_ = cartella;
    if (cartella.isEmpty()) {
        esito_->setText(testo.toHtmlEscaped());
        esito_->setToolTip({});
        return;
    }
    const QString nativa = QDir::toNativeSeparators(cartella);
    // The folder's name may be long: its middle gives way, the tooltip has it whole.
    const QString breve = esito_->fontMetrics().elidedText(nativa, Qt::ElideMiddle,
                                                           40 * esito_->fontMetrics().averageCharWidth());
    esito_->setText(testo.toHtmlEscaped() + QStringLiteral(" <a href=\"open\">") + breve.toHtmlEscaped() +
                    QStringLiteral("</a>"));
    esito_->setToolTip(QStringLiteral("Open the folder ") + nativa);
}

QString BarraStato::testoDataset() const
{
    return dataset_->text();
}

QString BarraStato::testoRete() const
{
    return rete_->text();
}

QString BarraStato::testoAvviso() const
{
    return avviso_->text();
}

QString BarraStato::testoEsito() const
{
    return esito_->text();
}

// The folder is tested before the position, so at most one warning comes back and a foreign folder
// hides a misplaced extent.
QString avvisoRete(const core::Dataset& dataset, const core::Rete& rete, const QString& percorsoRete)
{
    if (percorsoRete.isEmpty() || dataset.NomeDelFile.empty())
        return {};
    const QFileInfo file(percorsoRete);
    const QString cartellaRete = QDir::cleanPath(file.absolutePath());
    const QString cartellaDati = QDir::cleanPath(QString::fromStdString(dataset.CartellaDelFile));
    // QFileInfo compares locations instead of spelling, following the file system's rules on upper
    // and lower case. A dataset without a folder skips this test and goes on to the position.
    if (!cartellaDati.isEmpty() && QFileInfo(cartellaRete) != QFileInfo(cartellaDati))
        return QStringLiteral(
                   "Warning: the network %1 comes from %2, not from the folder of the trajectories (%3).")
            .arg(file.fileName(), QDir::toNativeSeparators(cartellaRete),
                 QDir::toNativeSeparators(cartellaDati));
    double minX, minY, maxX, maxY;
    // Only rectangles wholly apart give a warning. With a working area 100 wide, a network
    // starting at x = 100 still touches it and passes, while one starting at 101 is outside. A
    // network without points has no extent and gives no warning.
    if (estensioneRete(rete, minX, minY, maxX, maxY) &&
        (maxX < 0.0 || maxY < 0.0 || minX > dataset.AreaLavoroX || minY > dataset.AreaLavoroY))
        return QStringLiteral("Warning: the network %1 lies outside the working area of the trajectories.")
            .arg(file.fileName());
    return {};
}
