#pragma once

#include <vector>

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "core/model/zona.h"

/// The picture of the zone window (`Disegno_IMG`): a grid picture at one picture pixel per screen
/// pixel with the zones over it, each a translucent salmon rectangle with a dark red border and its
/// name inside. The zones are held elsewhere (the model's list); this control draws them at their
/// exact single-precision pixels and edits them with the mouse:
/// - left button on a zone: while held, the zone's centre follows the pointer;
/// - left button on the small square at a zone's bottom-right corner: the corner follows it;
/// - right button on a zone: `menuZona`.
/// The zone drawn last is on top and the one the mouse reaches.
class DisegnoZone : public QWidget {
    Q_OBJECT

public:
    DisegnoZone(std::vector<core::Zona>& zone, QWidget* parent = nullptr);

    /// Fill, border and opacity of every zone; font size of the names.
    static constexpr QRgb kRiempimento = 0xFFFA8072u;
    static constexpr QRgb kBordo = 0xFF8B0000u;
    static constexpr double kOpacita = 0.5;
    static constexpr int kCorpoNome = 6;
    /// Side of the resizing square at a zone's bottom-right corner, pixels.
    static constexpr double kLatoManiglia = 6.0;

    /// Shows `immagine` at its pixel size (100 × 100 without one).
    void impostaImmagine(const QImage& immagine);
    const QImage& immagine() const { return immagine_; }

    /// The rectangle of zone i, pixels.
    QRectF rettangolo(std::size_t i) const;
    /// The zone on top at `punto`, -1 when none.
    int zonaIn(QPointF punto) const;
    /// The zone whose resizing square holds `punto`, -1 when none.
    int manigliaIn(QPointF punto) const;

signals:
    /// A drag or a resizing of zone `indice` has ended (the button was released).
    void zonaModificata(int indice);
    /// The context menu was asked for on zone `indice`, at `globale` on the screen.
    void menuZona(int indice, QPoint globale);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Gesto { Nessuno, Sposta, Ridimensiona };
    void segui(QPointF puntatore);

    std::vector<core::Zona>& zone_;
    QImage immagine_;
    Gesto gesto_ = Gesto::Nessuno;
    int zonaAttiva_ = -1;
};
