#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

/// A raster picture of the main window: a collision map, the background map or a legend.
/// The widget shows its bitmap stretched over its own area; the window hands it each new picture
/// with `impostaImmagine()`.
///
/// Size and position are kept as reals, the way the map geometry computes them (metres × scale);
/// the widget itself sits on the nearest whole pixels.
class MapView : public QWidget {
    Q_OBJECT

public:
    explicit MapView(QWidget* parent = nullptr);

    /// The bitmap shown.
    const QImage& immagine() const { return immagine_; }
    /// Replaces the bitmap and repaints.
    void impostaImmagine(const QImage& immagine);

    /// Size of the control in pixels, unrounded.
    QSizeF dimensione() const { return dimensione_; }
    void impostaDimensione(QSizeF dimensione);
    /// Position inside the parent in pixels, unrounded.
    QPointF posizione() const { return posizione_; }
    void impostaPosizione(QPointF posizione);

    /// Magnification on screen: the control covers `dimensione()` × `zoom` pixels. Maps only; a
    /// legend keeps 1.
    double zoom() const { return zoom_; }
    void impostaZoom(double zoom);

    /// A draggable picture (a legend) follows the pointer while the left button is held; it stays
    /// whole inside its parent where it fits, else keeps its centre inside (it never leaves its map).
    void impostaTrascinabile(bool trascinabile);
    bool trascinabile() const { return trascinabile_; }

    QSize sizeHint() const override;

signals:
    /// The picture was moved by a drag.
    void spostata(QPointF posizione);
    /// The control's size changed.
    void ridimensionata(QSizeF dimensione);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    /// Drag rule of every legend: the centre jumps under the pointer while the left button is held.
    void trascina(QPointF puntatore, Qt::MouseButtons pulsanti);

    QImage immagine_;
    QSizeF dimensione_;
    QPointF posizione_;
    double zoom_ = 1.0;
    bool trascinabile_ = false;
};
