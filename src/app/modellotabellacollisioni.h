#pragma once

#include <array>

#include <QAbstractTableModel>

#include "core/model/modello.h"

/// Widths in pixels of the 38 columns of the individual collisions table.
extern const std::array<int, 38> kLarghezzeTabella;

/// The individual collisions table of the results (`Risultati::tabella`) as seen by `Tabella_TXT`.
/// The model reads the rows in place. Work that refills them on another thread `sospendi()`s the
/// model first (the view then shows no rows and reads nothing) and `riprendi()`s it when done.
class ModelloTabellaCollisioni : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ModelloTabellaCollisioni(const std::vector<core::RigaTabella>& righe, QObject* parent = nullptr);

    void sospendi();
    void riprendi();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const std::vector<core::RigaTabella>& righe_;
    bool sospeso_ = false;
};
