#include "app/mapview.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPaintEvent>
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
    resize(std::max(pixelInteri(dimensione.width() * zoom_), 0),
           std::max(pixelInteri(dimensione.height() * zoom_), 0));
    updateGeometry();
    emit ridimensionata(dimensione_);
}

void MapView::impostaZoom(double zoom)
{
    if (!(zoom > 0.0) || zoom == zoom_)
        return;
    zoom_ = zoom;
    impostaDimensione(dimensione_);
    update();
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

void MapView::paintEvent(QPaintEvent* event)
{
    if (immagine_.isNull())
        return;
    QPainter painter(this);
    const QRectF bersaglio(QPointF(0, 0), dimensione_ * zoom_);
    if (zoom_ == 1.0) {
        painter.drawImage(bersaglio, immagine_);
        return;
    }
    // Magnified: only the part in view, each bitmap pixel a sharp square.
    const QRectF visibile = bersaglio.intersected(QRectF(event->rect()));
    if (visibile.isEmpty())
        return;
    const double sx = immagine_.width() / bersaglio.width();
    const double sy = immagine_.height() / bersaglio.height();
    QRectF sorgente(visibile.left() * sx, visibile.top() * sy, visibile.width() * sx, visibile.height() * sy);
    // Whole source pixels, the target widened to match, so the squares stay aligned.
    const QRectF intera(QPointF(std::floor(sorgente.left()), std::floor(sorgente.top())),
                        QPointF(std::ceil(sorgente.right()), std::ceil(sorgente.bottom())));
    const QRectF destinazione(intera.left() / sx, intera.top() / sy, intera.width() / sx,
                              intera.height() / sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(destinazione, immagine_, intera);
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
    double x = posizione_.x() + puntatore.x() - dimensione_.width() / 2.0;
    double y = posizione_.y() + puntatore.y() - dimensione_.height() / 2.0;
    // A legend dropped past the edge could never be reached again: it stays whole inside its
    // parent where it fits, and keeps at least its centre inside where it does not.
    // A parent not on screen has no meaningful size yet.
    if (const QWidget* genitore = parentWidget();
        genitore && genitore->isVisible() && !genitore->size().isEmpty()) {
        auto limita = [](double v, double lato, double spazio) {
            return lato <= spazio ? std::clamp(v, 0.0, spazio - lato)
                                  : std::clamp(v, -lato / 2.0, spazio - lato / 2.0);
        };
        x = limita(x, dimensione_.width(), genitore->width());
        y = limita(y, dimensione_.height(), genitore->height());
    }
    impostaPosizione(QPointF(static_cast<float>(x), static_cast<float>(y)));
    emit spostata(posizione_);
}
