/*
 * Presents the rows of the collisions table to a Qt view without copying them. The view asks for
 * the counts first and then for the text of the cells, which is read from the shared vector at
 * each request. Because that vector can be refilled elsewhere, a flag makes the model look empty
 * in the meantime. The flag must be set before the refill starts and cleared after it ends, both
 * on the thread of the view, since each change resets the model.
 */
#include "app/modellotabellacollisioni.h"

#include "core/analysis/tabella.h"

// A column added to core::kIntestazioniTabella appears in columnCount() by itself but gets no
// width here, so both must be kept at the same length.
const std::array<int, 38> kLarghezzeTabella = {
    50, 40, 40, 40, 50, 40, 40, 40, 40, 40, 50, 40, 40, 40, 40, 40, 50, 40, 40,
    40, 40, 40, 40, 40, 42, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40,
};

// Keeps a reference to the vector, which must outlive the model.
ModelloTabellaCollisioni::ModelloTabellaCollisioni(const std::vector<core::RigaTabella>& righe,
                                                   QObject* parent)
    : QAbstractTableModel(parent), righe_(righe)
{
}

void ModelloTabellaCollisioni::sospendi()
{
    // The flag changes between the two reset calls, so the view drops its old indexes and then
    // finds zero rows when it asks again.
    beginResetModel();
    sospeso_ = true;
    endResetModel();
}

void ModelloTabellaCollisioni::riprendi()
{
    // This second reset makes the view ask for the row count again, which may differ from the one
    // before the suspension.
    beginResetModel();
    sospeso_ = false;
    endResetModel();
}

int ModelloTabellaCollisioni::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() || sospeso_ ? 0 : static_cast<int>(righe_.size());
}

int ModelloTabellaCollisioni::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(core::kIntestazioniTabella.size());
}

QVariant ModelloTabellaCollisioni::data(const QModelIndex& index, int role) const
{
    // The row is checked against the present size because an index may have been made when the
    // table was longer.
    if (!index.isValid() || sospeso_ || index.row() >= static_cast<int>(righe_.size()))
        return {};
    if (role == Qt::DisplayRole) {
        const std::string_view testo =
            righe_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
        // A string_view need not end with a zero byte, so its length is passed along.
        return QString::fromUtf8(testo.data(), static_cast<qsizetype>(testo.size()));
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ModelloTabellaCollisioni::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers count from 1: section 0 shows "1".
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= static_cast<int>(core::kIntestazioniTabella.size()))
        return {};
    const std::string_view testo = core::kIntestazioniTabella[static_cast<std::size_t>(section)];
    return QString::fromUtf8(testo.data(), static_cast<qsizetype>(testo.size()));
}
