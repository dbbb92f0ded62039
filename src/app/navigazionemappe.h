#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

#include "app/registropunti.h"

class QMouseEvent;
class QScrollArea;
class QWheelEvent;
class MapView;

/// Zoom and pan of the two collision maps, kept in step, and the dot under the pointer.
///
/// The wheel zooms around the pointer, a drag with the left button pans, "Fit" shows the whole map;
/// both maps always share magnification and show the same map point at the centre of their panes. Hovering a
/// dot of a map shows what its collision was (from `RegistroPunti`); a click on it emits `puntoScelto`. A
/// map's context menu offers the zoom commands and the export of the map with its legend.
class NavigazioneMappe : public QObject {
    Q_OBJECT

public:
    /// One map pane: its scroll box, the picture that takes the pointer and every picture that is
    /// magnified with it.
    struct Pannello {
        QScrollArea* area = nullptr;
        MapView* sopra = nullptr;
        QList<MapView*> mappe;
    };

    static constexpr double kZoomMinimo = 0.05;
    static constexpr double kZoomMassimo = 64.0;

    NavigazioneMappe(Pannello energia, Pannello direzioni, const RegistroPunti* punti,
                     QObject* parent = nullptr);

    double zoom() const { return zoom_; }
    /// Sets the magnification, keeping the map point under `ancora` (viewport pixels of the pane
    /// `pannello`: 0 energy, 1 direction) where it is.
    void impostaZoom(double zoom, QPointF ancora, int pannello = 0);
    /// Zooms by `fattore` around the centre of the energy map's view.
    void ingrandisci(double fattore);
    /// The magnification that shows the whole map in the energy pane.
    void adatta();

    /// The text shown for the dot under the pointer; empty when there is none.
    QString descrizioneIndicata() const { return descrizione_; }
    /// The dot at map pixel `pixel` as the pointer finds it at the current magnification.
    std::optional<PuntoRegistrato> puntoA(QPointF pixel) const;

signals:
    /// A dot of a map was clicked.
    void puntoScelto(const PuntoRegistrato& punto);
    /// A dot of a map was double-clicked.
    void puntoDoppioClic(const PuntoRegistrato& punto);
    /// The user asked to export a map with its legend (`energia`: the energy map, else the
    /// direction map).
    void esportazioneRichiesta(bool energia);
    void zoomCambiato(double zoom);

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    int pannelloDi(QObject* oggetto) const;
    void indica(int pannello, QMouseEvent* evento);
    void menuContestuale(int pannello, QPoint globale);
    void allineaScorrimento(int da);

    Pannello pannelli_[2];
    const RegistroPunti* punti_;
    double zoom_ = 1.0;
    bool trascinando_ = false;
    bool mosso_ = false;
    bool allineando_ = false;
    QPoint inizioTrascinamento_;
    QPoint ultimoGlobale_;
    QString descrizione_;
};
