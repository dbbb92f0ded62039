#pragma once

#include <QTableView>

class QAbstractItemModel;
class QSortFilterProxyModel;

/// The view of the individual collisions table: sorts by a column when its header is clicked
/// (numbers by value), copies the selection as tab-separated text with its headers (Ctrl+C, Ctrl+A
/// selects everything), widens columns too narrow for their numbers when rows arrive, and grows once,
/// the first time rows arrive, to show a useful number of them.
class VistaTabellaCollisioni : public QTableView {
    Q_OBJECT

public:
    explicit VistaTabellaCollisioni(QWidget* parent = nullptr);

    /// Shows `sorgente` through a sorting proxy; the rows keep the source's order until a header
    /// is clicked.
    void impostaSorgente(QAbstractItemModel* sorgente);
    QSortFilterProxyModel* ordinamento() const { return proxy_; }

    /// The selected cells as text: a header line, then one line per selected row in the order shown,
    /// the columns in the order shown, cells separated by tabs, lines by "\n".
    QString testoSelezione() const;
    /// Copies `testoSelezione()` to the clipboard.
    void copiaSelezione() const;

    /// The source row whose instant and examined vehicle cells are `istante` and `veicolo`; -1 if none.
    int rigaDi(const QString& istante, const QString& veicolo) const;
    /// Selects source row `riga` and scrolls to it.
    void selezionaRiga(int riga);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void allargaAllaPrimaVolta();

    QSortFilterProxyModel* proxy_ = nullptr;
    bool allargata_ = false;
};
