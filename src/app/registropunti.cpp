/*
 * Keeps the drawn dots in a vector, with a map beside it from 16-pixel grid cells to the indices
 * of the dots in them, so a lookup tests only the cells around the pointer and not the whole list.
 * Both containers change together under one mutex, because dots are added on one thread and looked
 * up on another. Indices stay valid since dots are only appended or all dropped at once.
 */
#include "app/registropunti.h"

#include <cmath>

void RegistroPunti::svuota()
{
    std::lock_guard blocco(mutex_);
    punti_.clear();
    celle_.clear();
}

void RegistroPunti::aggiungi(PuntoRegistrato punto)
{
    std::lock_guard blocco(mutex_);
    const auto cx = static_cast<std::int64_t>(std::floor(punto.pixel.x() / kLatoCella));
    const auto cy = static_cast<std::int64_t>(std::floor(punto.pixel.y() / kLatoCella));
    // The size before the append is the index the dot is about to take, so this must come before
    // the push_back below.
    celle_[cella(cx, cy)].push_back(static_cast<std::uint32_t>(punti_.size()));
    punti_.push_back(std::move(punto));
}

std::size_t RegistroPunti::conta() const
{
    std::lock_guard blocco(mutex_);
    return punti_.size();
}

std::optional<PuntoRegistrato> RegistroPunti::vicino(QPointF pixel, double raggio) const
{
    std::lock_guard blocco(mutex_);
    // A plain cast would round negative quotients towards zero and miss a cell: around (18, 5)
    // with radius 6 the cells run from 0 to 1 across and from -1 to 0 down.
    const auto x0 = static_cast<std::int64_t>(std::floor((pixel.x() - raggio) / kLatoCella));
    const auto x1 = static_cast<std::int64_t>(std::floor((pixel.x() + raggio) / kLatoCella));
    const auto y0 = static_cast<std::int64_t>(std::floor((pixel.y() - raggio) / kLatoCella));
    const auto y1 = static_cast<std::int64_t>(std::floor((pixel.y() + raggio) / kLatoCella));
    const PuntoRegistrato* migliore = nullptr;
    std::uint32_t indiceMigliore = 0;
    // Distances are compared squared; a dot exactly at the radius is still accepted as the first
    // find.
    double distanzaMigliore = raggio * raggio;
    for (std::int64_t cx = x0; cx <= x1; ++cx)
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            const auto it = celle_.find(cella(cx, cy));
            if (it == celle_.end())
                continue;
            for (std::uint32_t i : it->second) {
                // The dot covers its pixel's square: measure from the square's centre.
                const QPointF centro(std::floor(punti_[i].pixel.x()) + 0.5,
                                     std::floor(punti_[i].pixel.y()) + 0.5);
                const QPointF d = centro - pixel;
                const double q = d.x() * d.x() + d.y() * d.y();
                // The dot drawn last is the one seen: it wins a tie.
                if (q < distanzaMigliore || (q == distanzaMigliore && migliore && i > indiceMigliore) ||
                    (!migliore && q <= distanzaMigliore)) {
                    migliore = &punti_[i];
                    indiceMigliore = i;
                    distanzaMigliore = q;
                }
            }
        }
    if (!migliore)
        return std::nullopt;
    // The caller gets a copy, because once the lock is released a later append may move the
    // vector's contents.
    return *migliore;
}

QString RegistroPunti::descrizione(const PuntoRegistrato& p)
{
    static const char* const nomi[] = {"straight on (FR)", "veering left (SX)", "veering right (DX)"};
    const QString colpito = p.ostacolo ? QStringLiteral("obstacle ") + QString::fromStdString(p.colpito)
                                       : QStringLiteral("vehicle ") + QString::fromStdString(p.colpito);
    // One call fills all seven places, so a percent sign inside a text is not taken for a
    // placeholder.
    return QStringLiteral("Dataset: %7\nInstant: %1 s\nVehicle: %2, hit %3\nDirection: %4\nEnergy: %5 "
                          "J\n\u0394V: %6 km/h")
        .arg(QString::fromStdString(p.istante), QString::fromStdString(p.veicoloEsame), colpito,
             QString::fromLatin1(nomi[static_cast<int>(p.direzione)]), QString::fromStdString(p.energiaTesto),
             QString::fromStdString(p.deltaVTesto), QString::fromStdString(p.dataset));
}
