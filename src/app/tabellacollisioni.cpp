/*
 * Presents the rows of the collision table to Qt views as read-only text. Between sospendi and
 * riprendi the model reports no rows and hands out no cell data, so views leave the rows alone;
 * the columns and their headers remain. Each switch is wrapped in a model reset, which makes
 * attached views drop their indexes and ask for the row count again.
 */
#include "app/tabellacollisioni.h"

#include "core/analysis/tabella.h"

// One width per column, in column order: the 50s at indices 0, 4, 10 and 16 are the columns of
// instants.
const std::array<int, 38> kLarghezzeTabella = {
    50, 40, 40, 40, 50, 40, 40, 40, 40, 40, 50, 40, 40, 40, 40, 40, 50, 40, 40,
    40, 40, 40, 40, 40, 42, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40,
};

TabellaCollisioniModel::TabellaCollisioniModel(const std::vector<core::RigaTabella>& righe, QObject* parent)
    : QAbstractTableModel(parent), righe_(righe)
{
}

void TabellaCollisioniModel::sospendi()
{
    beginResetModel();
    sospeso_ = true;
    endResetModel();
}

void TabellaCollisioniModel::riprendi()
{
    beginResetModel();
    sospeso_ = false;
    endResetModel();
}

int TabellaCollisioniModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a cell, and cells of a flat table have no children.
    return parent.isValid() || sospeso_ ? 0 : static_cast<int>(righe_.size());
}

int TabellaCollisioniModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(core::kIntestazioniTabella.size());
}

QVariant TabellaCollisioniModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || sospeso_ || index.row() >= static_cast<int>(righe_.size()))
        return {};
    if (role == Qt::DisplayRole) {
        const std::string_view testo =
            righe_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
        return QString::fromUtf8(testo.data(), static_cast<qsizetype>(testo.size()));
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TabellaCollisioniModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1, so section 0 shows 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= static_cast<int>(core::kIntestazioniTabella.size()))
        return {};
    const std::string_view testo = core::kIntestazioniTabella[static_cast<std::size_t>(section)];
    return QString::fromUtf8(testo.data(), static_cast<qsizetype>(testo.size()));
}
