#pragma once

#include <QWidget>

class QTimer;

/// The information window: a borderless orange card with the logo, the product name, its version
/// and the maker. It is shown for a short time at start-up and by "Information".
class Tinformazioni : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDurataMs = 2000;

    explicit Tinformazioni(QWidget* parent = nullptr);

    /// Shows the window centred on the screen, lets it paint, and hides it after `durataMs`
    /// without blocking the caller. A new call restarts the time.
    void mostraPer(int durataMs = kDurataMs);

signals:
    /// The timed showing is over and the window is hidden.
    void nascosta();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void centra();

    QTimer* timer_;
};
