#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QPointF>
#include <QString>

#include "core/model/collisione.h"

/// One dot of the collision maps with what identifies its collision: the texts are those of the
/// individual collisions table (number format of the run), so a dot finds its table row.
struct PuntoRegistrato {
    QPointF pixel;        ///< position on the maps, pixels
    double energia = 0.0; ///< J
    core::Direzione direzione = core::FR;
    std::string dataset;      ///< `NomeDelFile` of the dataset the collision belongs to
    std::string istante;      ///< the examined vehicle's instant, as the table writes it
    std::string veicoloEsame; ///< key of the examined vehicle
    std::string colpito;      ///< key of the vehicle hit, or number of the obstacle
    bool ostacolo = false;
    std::string energiaTesto; ///< J, as the table writes it
    std::string deltaVTesto;  ///< km/h
};

/// The dots of the maps as records, with a grid index for finding the dot under the pointer.
/// The analysis adds dots from its own thread while the window looks them up: every member locks.
class RegistroPunti {
public:
    /// Forgets every dot (the maps were cleared).
    void svuota();
    void aggiungi(PuntoRegistrato punto);
    std::size_t conta() const;

    /// The dot nearest to `pixel` within `raggio` pixels (the last drawn among equals), if any.
    std::optional<PuntoRegistrato> vicino(QPointF pixel, double raggio) const;

    /// Text shown for a dot: dataset, instant, vehicles, direction, energy and ΔV.
    static QString descrizione(const PuntoRegistrato& punto);

private:
    static constexpr double kLatoCella = 16.0;
    static std::int64_t cella(std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xFFFFFFFF); }

    mutable std::mutex mutex_;
    std::vector<PuntoRegistrato> punti_;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> celle_;
};
