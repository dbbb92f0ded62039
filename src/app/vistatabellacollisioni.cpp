/*
 * Shows the collision table through a sorting proxy, so the user can reorder rows while the source
 * model keeps its own order. Row numbers therefore come in two kinds: rigaDi returns and
 * selezionaRiga accepts source rows, while selection and copying work on the rows as displayed.
 * Copying produces tab-separated text with a header line. Each reset of the source also adjusts
 * the column widths and, once, the height of the view in its splitter.
 */
#include "app/vistatabellacollisioni.h"

#include <algorithm>
#include <set>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QSplitter>

namespace {

/// Columns of the instant ("Istante") and of the examined vehicle ("V.Esa.").
constexpr int kColonnaIstante = 0;
constexpr int kColonnaVeicolo = 1;

/// Sorts the table's texts by their numbers where both cells hold one (decimal comma or point),
/// empty cells first, anything else as text.
class OrdinamentoNumerico : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // The resulting order is empty cells, then numbers, then texts. Two empty cells count as
    // equal, since a sort needs neither to be less than the other.
    bool lessThan(const QModelIndex& sinistra, const QModelIndex& destra) const override
    {
        const QString a = sourceModel()->data(sinistra).toString();
        const QString b = sourceModel()->data(destra).toString();
        if (a.isEmpty() || b.isEmpty())
            return a.isEmpty() && !b.isEmpty();
        bool okA = false, okB = false;
        const double x = numero(a, okA);
        const double y = numero(b, okB);
        if (okA && okB)
            return x < y;
        if (okA != okB)
            return okA; // numbers before texts
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }

private:
    static double numero(QString testo, bool& ok)
    {
        // Only the decimal sign is adapted: "12,5" is read as 12.5, but "1.234,5" becomes
        // "1.234.5", fails to convert and is sorted as text.
        testo.replace(QLatin1Char(','), QLatin1Char('.'));
        return testo.toDouble(&ok);
    }
};

} // namespace

VistaTabellaCollisioni::VistaTabellaCollisioni(QWidget* parent) : QTableView(parent)
{
    proxy_ = new OrdinamentoNumerico(this);
    proxy_->setSortRole(Qt::DisplayRole);
    // Section -1 means no sort column. It is set before sorting is enabled, because enabling sorts
    // at once by whatever section the header indicates.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    setSortingEnabled(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void VistaTabellaCollisioni::impostaSorgente(QAbstractItemModel* sorgente)
{
    proxy_->setSourceModel(sorgente);
    setModel(proxy_);
    // Connected after the proxy has attached itself to the source, so on a reset the proxy is
    // updated first and the slot already sees the new rows.
    connect(sorgente, &QAbstractItemModel::modelReset, this, &VistaTabellaCollisioni::allargaAllaPrimaVolta);
}

QString VistaTabellaCollisioni::testoSelezione() const
{
    const QModelIndexList scelte = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (scelte.isEmpty())
        return {};
    // The sets remove duplicates and put rows and columns in screen order, however the cells were
    // picked. Columns are kept by visual position, so dragged columns are copied as they appear.
    std::set<int> righe;
    std::set<int> colonneVisive;
    for (const QModelIndex& i : scelte) {
        righe.insert(i.row());
        if (!isColumnHidden(i.column()))
            colonneVisive.insert(horizontalHeader()->visualIndex(i.column()));
    }
    QStringList linee;
    QStringList celle;
    for (int v : colonneVisive)
        celle << model()->headerData(horizontalHeader()->logicalIndex(v), Qt::Horizontal).toString();
    linee << celle.join(QLatin1Char('\t'));
    for (int r : righe) {
        celle.clear();
        for (int v : colonneVisive) {
            const QModelIndex i = model()->index(r, horizontalHeader()->logicalIndex(v));
            // An unselected cell leaves an empty field, which keeps the columns aligned: selecting
            // only (row 2, column 0) and (row 5, column 3) gives two lines of two fields, each
            // with one empty.
            celle << (selectionModel()->isSelected(i) ? model()->data(i).toString() : QString());
        }
        linee << celle.join(QLatin1Char('\t'));
    }
    return linee.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void VistaTabellaCollisioni::copiaSelezione() const
{
    const QString testo = testoSelezione();
    // Without a selection the clipboard keeps what it had.
    if (!testo.isEmpty())
        QApplication::clipboard()->setText(testo);
}

// Finds the source row by exact comparison of the displayed texts, so both arguments must be in
// the table's number format. The first match wins; -1 means none, and selezionaRiga ignores that
// value.
int VistaTabellaCollisioni::rigaDi(const QString& istante, const QString& veicolo) const
{
    const QAbstractItemModel* sorgente = proxy_->sourceModel();
    if (!sorgente)
        return -1;
    for (int r = 0; r < sorgente->rowCount(); ++r)
        if (sorgente->data(sorgente->index(r, kColonnaVeicolo)).toString() == veicolo &&
            sorgente->data(sorgente->index(r, kColonnaIstante)).toString() == istante)
            return r;
    return -1;
}

void VistaTabellaCollisioni::selezionaRiga(int riga)
{
    const QAbstractItemModel* sorgente = proxy_->sourceModel();
    if (!sorgente || riga < 0 || riga >= sorgente->rowCount())
        return;
    const QModelIndex indice = proxy_->mapFromSource(sorgente->index(riga, 0));
    // Moves the keyboard position without touching the selection; the next call then replaces the
    // selection with the whole row.
    selectionModel()->setCurrentIndex(indice, QItemSelectionModel::NoUpdate);
    selectionModel()->select(indice, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(indice, QAbstractItemView::PositionAtCenter);
}

void VistaTabellaCollisioni::keyPressEvent(QKeyEvent* event)
{
    // Handled before the base class, whose own copy takes just the current cell.
    if (event->matches(QKeySequence::Copy)) {
        copiaSelezione();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void VistaTabellaCollisioni::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copia = menu.addAction(QStringLiteral("Copy"), this, &VistaTabellaCollisioni::copiaSelezione);
    copia->setShortcut(QKeySequence::Copy);
    copia->setEnabled(selectionModel() && selectionModel()->hasSelection());
    QAction* tutto = menu.addAction(QStringLiteral("Select all"), this, &QTableView::selectAll);
    tutto->setShortcut(QKeySequence::SelectAll);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Table order"), this, [this] {
        horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        // Sorting by column -1 returns the proxy to the row order of the source; the line above
        // removes the arrow from the header.
        proxy_->sort(-1);
    });
    menu.exec(event->globalPos());
}

void VistaTabellaCollisioni::allargaAllaPrimaVolta()
{
    // Numbers are shown whole, as the table file writes them: a column too narrow for its texts
    // widens (judged on the first thousand rows), never narrows.
    if (model() && model()->rowCount() > 0)
        for (int c = 0; c < model()->columnCount(); ++c)
            setColumnWidth(c, std::max(columnWidth(c), sizeHintForColumn(c)));

    // The table starts low, as the window's layout has it; the first rows make it tall enough to
    // read (about a third of the window), once: afterwards the user's splitter position holds.
    if (allargata_ || !model() || model()->rowCount() == 0)
        return;
    auto* divisore = qobject_cast<QSplitter*>(parentWidget());
    if (!divisore)
        return;
    const int indice = divisore->indexOf(this);
    QList<int> misure = divisore->sizes();
    if (indice < 0 || misure.size() < 2)
        return;
    // Set only once the splitter and its sizes are usable, so an attempt that ended earlier is
    // repeated at the next reset.
    allargata_ = true;
    int totale = 0;
    for (int m : misure)
        totale += m;
    // Room for the header and ten rows, but at most a third of the splitter. With sizes 600 and
    // 90, a header of 25 and rows of 24, that is min(230, 269) = 230; the view gains 140 and its
    // neighbour drops to 460.
    const int voluta =
        std::min(totale / 3, horizontalHeader()->height() + verticalHeader()->defaultSectionSize() * 10 + 4);
    if (misure[indice] >= voluta)
        return;
    const int extra = voluta - misure[indice];
    // The space comes from the pane before this one, or from the second pane when this is the
    // first.
    const int altro = indice == 0 ? 1 : indice - 1;
    // The neighbour is never asked to go below 60, even if the view wants more than it can give.
    misure[altro] = std::max(60, misure[altro] - extra);
    misure[indice] = voluta;
    divisore->setSizes(misure);
}
