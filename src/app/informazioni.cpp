/*
 * Paints a fixed-size card by hand and shows it for a limited time. mostraPer centres and raises
 * the window, then starts a single-shot timer; its timeout hides the window and emits nascosta, so
 * the caller returns at once and learns of the end through the signal.
 */
#include "app/informazioni.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "app/logo.h"

namespace {

constexpr QRgb kArancio = 0xFFF67F00;

} // namespace

Tinformazioni::Tinformazioni(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("Tinformazioni"));
    setWindowTitle(QStringLiteral("Sonnambulo"));
    setFixedSize(800, 399);
    setAutoFillBackground(false);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        hide();
        emit nascosta();
    });
}

void Tinformazioni::mostraPer(int durataMs)
{
    centra();
    show();
    raise();
    // The window paints from the event loop, which keeps running while it is shown.
    timer_->start(durataMs);
}

void Tinformazioni::centra()
{
    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    // The rectangle takes the window's size and is centred on the available area, which leaves out
    // space reserved by the system such as taskbars. With no screen at all the position stays as
    // it was.
    QRect area(QPoint(0, 0), size());
    area.moveCenter(schermo->availableGeometry().center());
    move(area.topLeft());
}

void Tinformazioni::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kArancio));

    // Half of the 190 side is 95, so at width 800 the logo spans x from 305 to 495.
    disegnaLogo(painter, QRectF(width() / 2.0 - 95, 25, 190, 190), Qt::white);

    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(32);
    painter.setFont(font);
    painter.drawText(QRect(0, 222, width(), 60), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Sonnambulo"));
    font.setPointSize(16);
    painter.setFont(font);
    painter.drawText(QRect(0, 284, width(), 34), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("versione 20-10-2019"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.drawText(QRect(0, 330, width(), 30), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Sonnambulo - 2019-2026"));
}
