/*
 * Turns mouse, wheel and context menu events of two scrollable map panes into zooming, panning and
 * signals about dots. The events arrive through a filter installed on each pane's viewport and top
 * picture, which first works out the pane they belong to. A single magnification serves both
 * panes, and a scroll of either pane is carried over to the other under a guard that stops the
 * echo. Pointer positions are divided by the magnification before a dot is looked up, since the
 * dots are registered in map pixels.
 */
#include "app/navigazionemappe.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "app/mapview.h"

namespace {

/// Pointer travel (pixels) below which a press and release count as a click, not a pan.
constexpr int kSogliaTrascinamento = 3;
/// A dot is found within this many screen pixels of the pointer.
constexpr double kRaggioSchermo = 4.0;

} // namespace

NavigazioneMappe::NavigazioneMappe(Pannello energia, Pannello direzioni, const RegistroPunti* punti,
                                   QObject* parent)
    : QObject(parent), pannelli_{std::move(energia), std::move(direzioni)}, punti_(punti)
{
    // Both the viewport and the top picture are watched: the wheel and the context menu also work
    // on the empty area around a small map, while dragging and clicking need the picture. The
    // scroll bar connections catch movements of any origin, including a drag of the bar itself.
    for (int p = 0; p < 2; ++p) {
        Pannello& pannello = pannelli_[p];
        pannello.area->viewport()->installEventFilter(this);
        pannello.sopra->installEventFilter(this);
        pannello.sopra->setContextMenuPolicy(Qt::DefaultContextMenu);
        for (QScrollBar* barra : {pannello.area->horizontalScrollBar(), pannello.area->verticalScrollBar()})
            connect(barra, &QScrollBar::valueChanged, this, [this, p] { allineaScorrimento(p); });
    }
}

// With zoom 1, scroll position 100 and anchor 50, the map point is 150. At zoom 2 that point lies
// at 300, so the bar must go to 300 - 50 = 250 to keep it under the anchor.
void NavigazioneMappe::impostaZoom(double zoom, QPointF ancora, int pannello)
{
    // Clamping comes before the comparison. Zooming in at 64 asks for more, is cut back to 64 and
    // returns without moving the maps or emitting the signal.
    zoom = std::clamp(zoom, kZoomMinimo, kZoomMassimo);
    if (zoom == zoom_)
        return;
    QScrollArea* area = pannelli_[pannello].area;
    // The map point under the anchor, in map pixels, before the change.
    const QPointF contenuto(area->horizontalScrollBar()->value() + ancora.x(),
                            area->verticalScrollBar()->value() + ancora.y());
    // Taken before the resize below, which may cut the scroll positions to a new range and so lose
    // the old ones.
    const QPointF mappa = contenuto / zoom_;
    zoom_ = zoom;
    for (Pannello& p : pannelli_)
        for (MapView* m : p.mappe)
            m->impostaZoom(zoom_);
    // The scroll boxes would learn the new size from a later layout pass: give it to them now, so
    // the scroll bars can take the positions below.
    for (Pannello& p : pannelli_) {
        QWidget* tela = p.area->widget();
        // The canvas is at least as large as the viewport: a minimum of 300 by 200 in a viewport
        // of 800 by 600 gives 800 by 600.
        tela->resize(tela->minimumSize().expandedTo(p.area->viewport()->size()));
    }
    const QPointF dopo = mappa * zoom_ - ancora;
    area->horizontalScrollBar()->setValue(static_cast<int>(std::lround(dopo.x())));
    area->verticalScrollBar()->setValue(static_cast<int>(std::lround(dopo.y())));
    allineaScorrimento(pannello);
    emit zoomCambiato(zoom_);
}

void NavigazioneMappe::ingrandisci(double fattore)
{
    const QWidget* vista = pannelli_[0].area->viewport();
    impostaZoom(zoom_ * fattore, QPointF(vista->width() / 2.0, vista->height() / 2.0));
}

// A map of 2000 by 1000 in a view of 800 by 600 gives the ratios 0.4 and 0.6, and the smaller one
// makes both sides fit. maximumViewportSize() is the room without scroll bars, so bars showing now
// do not shrink the result. An empty map or view returns early and avoids a division by zero.
void NavigazioneMappe::adatta()
{
    const QSizeF mappa = pannelli_[0].sopra->dimensione();
    const QSize vista = pannelli_[0].area->maximumViewportSize();
    if (mappa.isEmpty() || vista.isEmpty())
        return;
    const double z = std::min(vista.width() / mappa.width(), vista.height() / mappa.height());
    impostaZoom(z, QPointF(0, 0));
    // Set explicitly because impostaZoom() returns early when the magnification is unchanged, and
    // the map may still be scrolled away from its corner.
    pannelli_[0].area->horizontalScrollBar()->setValue(0);
    pannelli_[0].area->verticalScrollBar()->setValue(0);
    allineaScorrimento(0);
}

std::optional<PuntoRegistrato> NavigazioneMappe::puntoA(QPointF pixel) const
{
    if (!punti_)
        return std::nullopt;
    // The search radius is in map pixels: 4 screen pixels are 8 map pixels at zoom 0.5. Above zoom
    // 4 the quotient falls below 1, and the floor of one map pixel applies.
    return punti_->vicino(pixel, std::max(kRaggioSchermo / zoom_, 1.0));
}

int NavigazioneMappe::pannelloDi(QObject* oggetto) const
{
    for (int p = 0; p < 2; ++p)
        if (oggetto == pannelli_[p].sopra || oggetto == pannelli_[p].area->viewport())
            return p;
    return -1;
}

void NavigazioneMappe::allineaScorrimento(int da)
{
    // Moving the other pane's bars emits valueChanged, which calls this method again for that
    // pane. Without the guard, a position cut at the end of the other bar's range would be sent
    // back and pull the source pane with it.
    if (allineando_)
        return;
    allineando_ = true;
    // The panes differ in size: the other one shows the same map point at its centre.
    const QScrollArea* sorgente = pannelli_[da].area;
    QScrollArea* altra = pannelli_[1 - da].area;
    const QSize a = sorgente->viewport()->size();
    const QSize b = altra->viewport()->size();
    // Half the difference in size lines up the centres: with widths 800 and 600 and the source at
    // 100, the centre is at 500, and the other bar goes to 200, whose centre is also 500.
    altra->horizontalScrollBar()->setValue(sorgente->horizontalScrollBar()->value() +
                                           (a.width() - b.width()) / 2);
    altra->verticalScrollBar()->setValue(sorgente->verticalScrollBar()->value() +
                                         (a.height() - b.height()) / 2);
    allineando_ = false;
}

void NavigazioneMappe::indica(int pannello, QMouseEvent* evento)
{
    const std::optional<PuntoRegistrato> punto = puntoA(evento->position() / zoom_);
    const QString testo = punto ? RegistroPunti::descrizione(*punto) : QString();
    // Mouse moves arrive in quick succession, so the tooltip is touched only when the text
    // changes. Leaving a dot gives an empty text, which hides it.
    if (testo == descrizione_)
        return;
    descrizione_ = testo;
    if (testo.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(evento->globalPosition().toPoint(), testo, pannelli_[pannello].sopra);
}

void NavigazioneMappe::menuContestuale(int pannello, QPoint globale)
{
    QMenu menu;
    // The position is fixed when the menu opens, so the zoom commands work around the point that
    // was clicked and not around the menu entry.
    const QPoint locale = pannelli_[pannello].area->viewport()->mapFromGlobal(globale);
    menu.addAction(QStringLiteral("Zoom in"), this,
                   [this, locale, pannello] { impostaZoom(zoom_ * 2.0, locale, pannello); });
    menu.addAction(QStringLiteral("Zoom out"), this,
                   [this, locale, pannello] { impostaZoom(zoom_ / 2.0, locale, pannello); });
    menu.addAction(QStringLiteral("Fit"), this, &NavigazioneMappe::adatta);
    menu.addAction(QStringLiteral("Actual size"), this, [this] { impostaZoom(1.0, QPointF(0, 0)); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Export map with legend..."), this,
                   [this, pannello] { emit esportazioneRichiesta(pannello == 0); });
    menu.exec(globale);
}

// Returning true ends the handling of an event here, and false lets the watched widget receive it
// as usual. The left-button cases count only on the picture, not on the bare viewport.
bool NavigazioneMappe::eventFilter(QObject* oggetto, QEvent* evento)
{
    const int p = pannelloDi(oggetto);
    if (p < 0)
        return QObject::eventFilter(oggetto, evento);
    const bool sullaMappa = oggetto == pannelli_[p].sopra;
    switch (evento->type()) {
    case QEvent::Wheel: {
        auto* rotella = static_cast<QWheelEvent*>(evento);
        const int passi = rotella->angleDelta().y();
        if (passi == 0)
            return false;
        // impostaZoom() expects viewport pixels, so a position on the picture is mapped first. One
        // on the viewport already fits.
        QPointF ancora = rotella->position();
        if (sullaMappa)
            ancora = pannelli_[p].sopra->mapTo(pannelli_[p].area->viewport(), ancora);
        // A usual wheel notch is 120 units and multiplies the zoom by 1.25. The exponent makes
        // small steps add up: two events of 60 give the same zoom as one of 120.
        impostaZoom(zoom_ * std::pow(1.25, passi / 120.0), ancora, p);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (!sullaMappa || m->button() != Qt::LeftButton)
            return false;
        // A press only opens a possible drag. mosso_ decides at the release whether it was a
        // click.
        trascinando_ = true;
        mosso_ = false;
        inizioTrascinamento_ = ultimoGlobale_ = m->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        if (!sullaMappa)
            return false;
        auto* m = static_cast<QMouseEvent*>(evento);
        if (trascinando_ && (m->buttons() & Qt::LeftButton)) {
            const QPoint globale = m->globalPosition().toPoint();
            // The distance is the sum of both axes: a move of (1, 1) is 2 and still a click, (2,
            // 1) is 3 and starts the pan. ultimoGlobale_ is not updated before that, so the first
            // pan step includes the travel so far. Global coordinates are used because the picture
            // itself moves under the pointer.
            if (!mosso_ && (globale - inizioTrascinamento_).manhattanLength() < kSogliaTrascinamento)
                return true;
            mosso_ = true;
            const QPoint delta = globale - ultimoGlobale_;
            ultimoGlobale_ = globale;
            QScrollArea* area = pannelli_[p].area;
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->value() - delta.x());
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - delta.y());
            pannelli_[p].sopra->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        indica(p, m);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (!sullaMappa || m->button() != Qt::LeftButton || !trascinando_)
            return false;
        // Qt sends press, release, double click, release. The first release clears this flag, so
        // the last one is ignored and puntoScelto is not emitted a second time.
        trascinando_ = false;
        pannelli_[p].sopra->unsetCursor();
        if (!mosso_)
            if (const auto punto = puntoA(m->position() / zoom_))
                emit puntoScelto(*punto);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(evento);
        if (!sullaMappa || m->button() != Qt::LeftButton)
            return false;
        if (const auto punto = puntoA(m->position() / zoom_))
            emit puntoDoppioClic(*punto);
        return true;
    }
    case QEvent::ContextMenu: {
        auto* c = static_cast<QContextMenuEvent*>(evento);
        menuContestuale(p, c->globalPos());
        return true;
    }
    default:
        return false;
    }
}
