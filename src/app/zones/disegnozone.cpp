/*
 * Draws the zones over a picture and turns mouse gestures into edits of a zone list that belongs
 * to the caller. A press picks a zone and a gesture, moves and the release pass the pointer to one
 * shared step that writes straight into the zone, and the release then announces the zone's index
 * by signal. Widget and picture coordinates are the same, because the widget is fixed to the
 * picture's size. Nothing here snaps a zone or keeps it inside the picture.
 */
#include "app/zones/disegnozone.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QSize kDimensioneVuota(100, 100);

} // namespace

// The list is kept by reference, so it must outlive this widget, and a change made to it elsewhere
// shows at the next repaint.
DisegnoZone::DisegnoZone(std::vector<core::Zona>& zone, QWidget* parent) : QWidget(parent), zone_(zone)
{
    setFixedSize(kDimensioneVuota);
    // Move events arrive only while a button is held, which is all a drag needs.
    setMouseTracking(false);
}

void DisegnoZone::impostaImmagine(const QImage& immagine)
{
    immagine_ = immagine;
    setFixedSize(immagine_.isNull() ? kDimensioneVuota : immagine_.size());
    update();
}

QRectF DisegnoZone::rettangolo(std::size_t i) const
{
    const core::Zona& z = zone_[i];
    return {static_cast<double>(z.X), static_cast<double>(z.Y), static_cast<double>(z.Width),
            static_cast<double>(z.Height)};
}

// The right and bottom edges are left out: a zone at X 10 with width 20 holds 10 but not 30, so
// two touching zones do not both claim their common edge. A zone of no width or height holds no
// point.
int DisegnoZone::zonaIn(QPointF punto) const
{
    for (std::size_t i = zone_.size(); i-- > 0;) {
        const QRectF r = rettangolo(i);
        if (punto.x() >= r.left() && punto.x() < r.right() && punto.y() >= r.top() && punto.y() < r.bottom())
            return static_cast<int>(i);
    }
    return -1;
}

int DisegnoZone::manigliaIn(QPointF punto) const
{
    for (std::size_t i = zone_.size(); i-- > 0;) {
        const QRectF r = rettangolo(i);
        // The square lies inside the corner: right 50 and bottom 40 give 44 to 50 by 34 to 40. On
        // a zone narrower than the square it sticks out to the left.
        const QRectF maniglia(r.right() - kLatoManiglia, r.bottom() - kLatoManiglia, kLatoManiglia,
                              kLatoManiglia);
        if (maniglia.contains(punto))
            return static_cast<int>(i);
    }
    return -1;
}

void DisegnoZone::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!immagine_.isNull())
        p.drawImage(QPointF(0, 0), immagine_);
    p.setRenderHint(QPainter::Antialiasing, false);
    QFont carattere = font();
    carattere.setPointSize(kCorpoNome);
    p.setFont(carattere);
    for (std::size_t i = 0; i < zone_.size(); ++i) {
        const QRectF r = rettangolo(i);
        // Set after the picture is drawn, so only the zones and their names are translucent.
        p.setOpacity(kOpacita);
        p.setPen(QPen(QColor::fromRgba(kBordo), 1.0));
        p.setBrush(QColor::fromRgba(kRiempimento));
        p.drawRect(r);
        p.setBrush(QColor::fromRgba(kBordo));
        p.setPen(Qt::NoPen);
        // Drawn whole even on a zone snapped to no width, so that it can still be reached.
        p.drawRect(
            QRectF(r.right() - kLatoManiglia, r.bottom() - kLatoManiglia, kLatoManiglia, kLatoManiglia));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(zone_[i].nome));
    }
}

void DisegnoZone::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF punto = event->position();
    // From the top down, the first zone whose square or body is under the pointer.
    gesto_ = Gesto::Nessuno;
    zonaAttiva_ = -1;
    // Within one zone the square is tried before the body, since the two overlap. The test comes
    // before the decrement, so the unsigned index ends cleanly at 0 and on an empty list.
    for (std::size_t i = zone_.size(); i-- > 0 && gesto_ == Gesto::Nessuno;) {
        const QRectF r = rettangolo(i);
        if (QRectF(r.right() - kLatoManiglia, r.bottom() - kLatoManiglia, kLatoManiglia, kLatoManiglia)
                .contains(punto))
            gesto_ = Gesto::Ridimensiona;
        else if (punto.x() >= r.left() && punto.x() < r.right() && punto.y() >= r.top() &&
                 punto.y() < r.bottom())
            gesto_ = Gesto::Sposta;
        if (gesto_ != Gesto::Nessuno)
            zonaAttiva_ = static_cast<int>(i);
    }
}

void DisegnoZone::mouseMoveEvent(QMouseEvent* event)
{
    if (gesto_ != Gesto::Nessuno && (event->buttons() & Qt::LeftButton))
        segui(event->position());
}

void DisegnoZone::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || gesto_ == Gesto::Nessuno)
        return;
    // The last position must be applied before the gesture is cleared, because segui chooses
    // between moving and resizing by it.
    segui(event->position());
    // The index is copied and the state cleared before the signal, so a slot that edits the list
    // finds no drag under way.
    const int indice = zonaAttiva_;
    gesto_ = Gesto::Nessuno;
    zonaAttiva_ = -1;
    emit zonaModificata(indice);
}

void DisegnoZone::segui(QPointF puntatore)
{
    // The list can shrink elsewhere during a drag, so the index is checked at each step.
    if (zonaAttiva_ < 0 || static_cast<std::size_t>(zonaAttiva_) >= zone_.size())
        return;
    core::Zona& z = zone_[static_cast<std::size_t>(zonaAttiva_)];
    // With a width of 40, a pointer at x 100 gives X 80; the size stays as it is.
    if (gesto_ == Gesto::Sposta) {
        // The centre jumps under the pointer and follows it.
        z.X = static_cast<float>(puntatore.x() - static_cast<double>(z.Width) / 2);
        z.Y = static_cast<float>(puntatore.y() - static_cast<double>(z.Height) / 2);
    } else {
        // The top-left corner stays put. With X 30, a pointer at 75 gives width 45, and one at 20
        // gives 0 instead of a negative width.
        z.Width = static_cast<float>(std::max(0.0, puntatore.x() - static_cast<double>(z.X)));
        z.Height = static_cast<float>(std::max(0.0, puntatore.y() - static_cast<double>(z.Y)));
    }
    update();
}

void DisegnoZone::contextMenuEvent(QContextMenuEvent* event)
{
    // Squares are searched before bodies, so a zone of no width can still open its menu.
    int indice = manigliaIn(event->pos());
    if (indice < 0)
        indice = zonaIn(event->pos());
    if (indice >= 0)
        emit menuZona(indice, event->globalPos());
}
