#include "app/mapview.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

namespace {

int pixelInteri(double valore)
{
    return static_cast<int>(std::lround(valore));
}

} // namespace

MapView::MapView(QWidget* parent) : QWidget(parent)
{
    // Moves without a button reach the drag rule too, which then leaves the picture in place.
    setMouseTracking(true);
}

void MapView::impostaImmagine(const QImage& immagine)
{
    immagine_ = immagine;
    update();
}

void MapView::impostaDimensione(QSizeF dimensione)
{
    dimensione_ = dimensione;
    resize(std::max(pixelInteri(dimensione.width()), 0), std::max(pixelInteri(dimensione.height()), 0));
    updateGeometry();
    emit ridimensionata(dimensione_);
}

void MapView::impostaPosizione(QPointF posizione)
{
    posizione_ = posizione;
    move(pixelInteri(posizione.x()), pixelInteri(posizione.y()));
}

void MapView::impostaTrascinabile(bool trascinabile)
{
    trascinabile_ = trascinabile;
    setCursor(trascinabile ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

QSize MapView::sizeHint() const
{
    return size();
}

void MapView::paintEvent(QPaintEvent*)
{
    if (immagine_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QRectF(QPointF(0, 0), dimensione_), immagine_);
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!trascinabile_)
        return QWidget::mouseMoveEvent(event);
    trascina(event->position(), event->buttons());
}

void MapView::trascina(QPointF puntatore, Qt::MouseButtons pulsanti)
{
    if (!(pulsanti & Qt::LeftButton))
        return;
    // Computed in double precision, kept as single precision like every control position.
    const double x = posizione_.x() + puntatore.x() - dimensione_.width() / 2.0;
    const double y = posizione_.y() + puntatore.y() - dimensione_.height() / 2.0;
    impostaPosizione(QPointF(static_cast<float>(x), static_cast<float>(y)));
    emit spostata(posizione_);
}
