// The main window as a place to explore results: status bar, clearing on a new load, the results
// table's sorting and copying, legends kept on their map, zoom, dots identified, map export.

#include <algorithm>
#include <memory>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextOption>
#include <QWheelEvent>

#include "app/application.h"
#include "app/barrastato.h"
#include "app/console.h"
#include "app/finestramessaggio.h"
#include "app/mapview.h"
#include "app/menuge.h"
#include "app/modellotabellacollisioni.h"
#include "app/navigazionemappe.h"
#include "app/registropunti.h"
#include "app/vistatabellacollisioni.h"

#include "core/io/caricacorvina.h"
#include "core/model/modello.h"
#include "render/mappecollisioni.h"

#include "supporto/banco.h"

using namespace Qt::StringLiterals;

namespace {

using Banco = BancoApplicazione;

/// A trajectory file without vehicle corners: its working area is the 10 m × 20 m margin.
const QByteArray kTraiettoriaMinima = "TABELLA\r\nistante\tidentificativo\r\n[s]\t[]\r\n0\t1\r\n0,5\t1\r\n";
const QByteArray kIntestazioneRete = "Tipo\tSpigolo0_X\tSpigolo0_Y\tSpigolo1_X\tSpigolo1_Y\tSpigolo2_"
                                     "X\tSpigolo2_Y\tSpigolo3_X\tSpigolo3_Y\tAngolo\r\n";

core::RigaTabella riga(const char* istante, const char* veicolo, const char* energia)
{
    core::RigaTabella::Costruttore c;
    c.imposta(0, istante);
    c.imposta(1, veicolo);
    c.imposta(9, energia);
    return c.componi();
}

PuntoRegistrato punto(QPointF pixel, const char* istante, const char* veicolo)
{
    PuntoRegistrato p;
    p.pixel = pixel;
    p.istante = istante;
    p.veicoloEsame = veicolo;
    p.dataset = "dati";
    p.colpito = "12";
    p.energiaTesto = "5000";
    p.deltaVTesto = "23,5";
    p.direzione = core::SX;
    return p;
}

} // namespace

class TestEsplorazione : public QObject {
    Q_OBJECT

private slots:
    void networkWarning_data();
    void networkWarning();
    void newLoadClearsMapsAndTable();
    void tableSortsByNumberAndCopiesWithHeaders();
    void legendStaysOnItsMap_data();
    void legendStaysOnItsMap();
    void hoverAndClickFindTheRow();
    void zoomKeepsThePointUnderThePointerAndTheMapsInStep();
    void exportMapWithLegend();
    void longMessagesScroll();
    void consoleTabStopsFitTheCells();
    void doubleClickInTheListLoads();
    void runOutcomeInTheStatusBar();
};

void TestEsplorazione::networkWarning_data()
{
    QTest::addColumn<QString>("rete");        // relative to the temporary folder
    QTest::addColumn<QByteArray>("ostacolo"); // one obstacle line
    QTest::addColumn<QString>("avviso");      // expected part of the warning; empty = none
    QTest::newRow("same folder, inside")
        << u"rete.ost"_s << QByteArray("rigido\t1\t1\t2\t1\t2\t2\t1\t2\t0\r\n") << QString();
    QTest::newRow("another folder") << u"altra/rete.ost"_s
                                    << QByteArray("rigido\t1\t1\t2\t1\t2\t2\t1\t2\t0\r\n")
                                    << u"not from the folder of the trajectories"_s;
    QTest::newRow("outside the working area")
        << u"rete.ost"_s << QByteArray("rigido\t500\t500\t502\t500\t502\t502\t500\t502\t0\r\n")
        << u"lies outside the working area"_s;
}

void TestEsplorazione::networkWarning()
{
    QFETCH(QString, rete);
    QFETCH(QByteArray, ostacolo);
    QFETCH(QString, avviso);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(u"altra"_s));
    scriviFile(dir.filePath(rete), kIntestazioneRete + ostacolo);
    scriviFile(dir.filePath(u"dati.txt"_s), kTraiettoriaMinima);
    Banco b;
    // The network first, then trajectories: the network stays loaded either way.
    b.scelte << dir.filePath(rete) << dir.filePath(u"dati.txt"_s);
    b.w.Carica_Ostacoli_MENClick();
    b.w.CaricaTraiettorie_CORVINA_MENClick();

    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QCOMPARE(b.app.modello().rete.Ostacoli.size(), std::size_t(1));
    BarraStato* stato = b.w.barraStato();
    QVERIFY(stato->testoDataset().startsWith(u"Dataset: dati"_s));
    QVERIFY(stato->testoRete().startsWith(u"Network: rete.ost"_s));
    const QString console = b.trova<ConsoleEdit>("Console_TXT")->toPlainText();
    if (avviso.isEmpty()) {
        QCOMPARE(stato->testoAvviso(), QString());
        QVERIFY(!console.contains(u"Warning"_s));
    } else {
        QVERIFY2(stato->testoAvviso().contains(avviso), qPrintable(stato->testoAvviso()));
        QVERIFY(console.contains(stato->testoAvviso()));
    }
}

void TestEsplorazione::newLoadClearsMapsAndTable()
{
    const QString cartella = QStringLiteral(SONNAMBULO_SAMPLES "/incrocio");
    QTemporaryDir dir;
    scriviFile(dir.filePath(u"piccolo.txt"_s), kTraiettoriaMinima);
    Banco b;
    b.scelte << cartella + u"/incrocio.txt"_s << cartella + u"/incrocio.ost"_s;
    b.w.CaricaTraiettorie_CORVINA_MENClick();
    b.w.Carica_Ostacoli_MENClick();
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    const QSize grande = b.w.mappe().immagineEnergia().size();
    QVERIFY(grande.width() > 40);

    // Results of that dataset: a table row and a dot.
    core::Modello& m = b.app.modello();
    m.risultati.tabella.push_back(riga("1", "3", "5000"));
    auto* vista = b.trova<QTableView>("Tabella_TXT");
    auto* sorgente = qobject_cast<ModelloTabellaCollisioni*>(
        qobject_cast<QSortFilterProxyModel*>(vista->model())->sourceModel());
    sorgente->sospendi();
    sorgente->riprendi();
    QCOMPARE(vista->model()->rowCount(), 1);
    b.w.puntiMappe().aggiungi(punto(QPointF(5, 5), "1", "3"));

    b.scelte << dir.filePath(u"piccolo.txt"_s);
    b.w.CaricaTraiettorie_CORVINA_MENClick();

    // 10 m × 20 m at 2 pixels per metre: both maps and their bitmaps, the network drawn again.
    QVERIFY(m.risultati.tabella.empty());
    QCOMPARE(vista->model()->rowCount(), 0);
    QCOMPARE(b.w.puntiMappe().conta(), std::size_t(0));
    QCOMPARE(b.w.mappe().immagineEnergia().size(), QSize(20, 40));
    QCOMPARE(b.w.mappe().immagineDirezioni().size(), QSize(20, 40));
    for (const char* nome : {"Disegno_IMG", "Sbandamenti_IMG"}) {
        auto* mappa = b.trova<MapView>(nome);
        QCOMPARE(mappa->dimensione(), QSizeF(20, 40));
        QCOMPARE(mappa->immagine().size(), QSize(20, 40));
    }
    QCOMPARE(b.w.barraStato()->testoDataset(),
             u"Dataset: piccolo \u2014 "_s + QDir::toNativeSeparators(dir.path()));
    // The network of the other folder is still drawn, and named as not belonging.
    QVERIFY(b.w.barraStato()->testoAvviso().contains(u"incrocio.ost"_s));
}

void TestEsplorazione::tableSortsByNumberAndCopiesWithHeaders()
{
    std::vector<core::RigaTabella> righe = {riga("1,5", "7", "900"), riga("10", "2", "12500,25"),
                                            riga("2", "11", ""), riga("0,5", "3", "-4")};
    ModelloTabellaCollisioni modello(righe);
    VistaTabellaCollisioni vista;
    vista.impostaSorgente(&modello);
    vista.setSelectionBehavior(QAbstractItemView::SelectRows);
    vista.setSelectionMode(QAbstractItemView::ExtendedSelection);
    vista.resize(800, 300);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));

    // The rows keep the table's order until a header is clicked.
    auto colonna = [&](int c) {
        QStringList r;
        for (int i = 0; i < vista.model()->rowCount(); ++i)
            r << vista.model()->index(i, c).data().toString();
        return r;
    };
    QCOMPARE(colonna(0), QStringList({u"1,5"_s, u"10"_s, u"2"_s, u"0,5"_s}));
    // By value, not by text: 2 before 10, the decimal comma read; an empty cell first.
    vista.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(colonna(0), QStringList({u"0,5"_s, u"1,5"_s, u"2"_s, u"10"_s}));
    vista.sortByColumn(9, Qt::DescendingOrder);
    QCOMPARE(colonna(9), QStringList({u"12500,25"_s, u"900"_s, u"-4"_s, QString()}));
    vista.sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(colonna(1), QStringList({u"2"_s, u"3"_s, u"7"_s, u"11"_s}));

    // Ctrl+A, Ctrl+C: the headers, then the rows as shown, tab-separated, in the columns' shown order.
    vista.horizontalHeader()->moveSection(9, 0);
    vista.setFocus();
    QTest::keyClick(&vista, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&vista, Qt::Key_C, Qt::ControlModifier);
    const QStringList linee = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(linee.size(), 6); // headers, 4 rows, the final line break
    QVERIFY(linee[0].startsWith(u"Energ.\tIstante\tV.Esa.\tVel.\t"_s));
    QCOMPARE(linee[0].count(u'\t'), 37);
    QVERIFY(linee[1].startsWith(u"12500,25\t10\t2\t\t"_s));
    QVERIFY(linee[4].startsWith(u"900\t1,5\t11\t"_s) == false);
    QVERIFY(linee[4].startsWith(u"\t2\t11\t"_s));
    QCOMPARE(linee[5], QString());

    // One selected row copies that row alone.
    vista.clearSelection();
    vista.selectRow(2);
    QCOMPARE(vista.testoSelezione().split(u'\n').size(), 3);
    QVERIFY(vista.testoSelezione().split(u'\n')[1].startsWith(u"900\t1,5\t7\t"_s));
    // The view's source row of a shown row is found again by instant and vehicle.
    QCOMPARE(vista.rigaDi(u"2"_s, u"11"_s), 2);
    QCOMPARE(vista.rigaDi(u"2"_s, u"7"_s), -1);
}

void TestEsplorazione::legendStaysOnItsMap_data()
{
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QPointF>("puntatore");
    QTest::addColumn<QString>("bordo"); // which corner of the canvas the legend ends against
    QTest::newRow("energy, past the bottom right")
        << u"LegendaCollisioni_IMG"_s << QPointF(5000, 4000) << u"br"_s;
    QTest::newRow("energy, past the top left")
        << u"LegendaCollisioni_IMG"_s << QPointF(-3000, -200) << u"tl"_s;
    QTest::newRow("types, past the bottom right") << u"LegendaTipi_IMG"_s << QPointF(9000, 9000) << u"br"_s;
}

void TestEsplorazione::legendStaysOnItsMap()
{
    QFETCH(QString, legenda);
    QFETCH(QPointF, puntatore);
    QFETCH(QString, bordo);
    Banco b;
    b.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));
    auto* immagine = b.w.findChild<MapView*>(legenda);
    const QSize tela = immagine->parentWidget()->size();
    QVERIFY(tela.width() > 0 && tela.height() > 0);

    QMouseEvent movimento(QEvent::MouseMove, puntatore, immagine->mapToGlobal(puntatore), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(immagine, &movimento);

    // Whole inside where it fits, else its centre on the edge.
    const QSizeF d = immagine->dimensione();
    auto limite = [&](double lato, double spazio) {
        if (bordo == u"tl"_s)
            return lato <= spazio ? 0.0 : -lato / 2.0;
        return lato <= spazio ? spazio - lato : spazio - lato / 2.0;
    };
    const QPointF atteso(limite(d.width(), tela.width()), limite(d.height(), tela.height()));
    QCOMPARE(immagine->posizione(), atteso);
    QVERIFY(immagine->parentWidget()->rect().intersects(immagine->geometry()));
}

void TestEsplorazione::hoverAndClickFindTheRow()
{
    Banco b;
    core::Modello& m = b.app.modello();
    m.dataset.NomeDelFile = "dati";
    m.risultati.tabella = {riga("1", "3", "100"), riga("1,5", "7", "5000"), riga("2", "9", "50")};
    auto* vista = b.trova<QTableView>("Tabella_TXT");
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(vista->model());
    auto* sorgente = qobject_cast<ModelloTabellaCollisioni*>(proxy->sourceModel());
    sorgente->sospendi();
    sorgente->riprendi();
    // Sorted so that the row shown is not the table's own row.
    vista->sortByColumn(9, Qt::AscendingOrder);
    auto* mappa = b.trova<MapView>("Disegno_IMG");
    mappa->impostaDimensione(QSizeF(200, 100));
    b.w.puntiMappe().aggiungi(punto(QPointF(25, 14.5), "1", "3"));
    b.w.puntiMappe().aggiungi(punto(QPointF(60.2, 40.7), "1,5", "7"));
    b.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));

    auto muovi = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, mappa->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(mappa, &e);
    };
    auto clic = [&](QPointF p) {
        QMouseEvent premi(QEvent::MouseButtonPress, p, mappa->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(mappa, &premi);
        QMouseEvent rilascia(QEvent::MouseButtonRelease, p, mappa->mapToGlobal(p), Qt::LeftButton,
                             Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(mappa, &rilascia);
    };

    // Within a few pixels of the dot: its collision is described.
    muovi(QPointF(62, 42));
    const QString testo = b.w.navigazione()->descrizioneIndicata();
    QVERIFY2(testo.contains(u"Dataset: dati"_s) && testo.contains(u"Instant: 1,5 s"_s) &&
                 testo.contains(u"Vehicle: 7, hit vehicle 12"_s) && testo.contains(u"veering left"_s) &&
                 testo.contains(u"Energy: 5000 J"_s) && testo.contains(u"23,5 km/h"_s),
             qPrintable(testo));
    muovi(QPointF(150, 90));
    QCOMPARE(b.w.navigazione()->descrizioneIndicata(), QString());

    // A click on the dot selects its row of the table, wherever the sorting shows it.
    clic(QPointF(60.5, 40.5));
    QCOMPARE(proxy->mapToSource(vista->currentIndex()).row(), 1);
    QVERIFY(vista->selectionModel()->isRowSelected(vista->currentIndex().row()));

    // Magnified four times, the other dot is found at four times its position.
    b.w.navigazione()->impostaZoom(4.0, QPointF(0, 0));
    QCOMPARE(mappa->size(), QSize(800, 400));
    clic(QPointF(25.5 * 4, 14.5 * 4));
    QCOMPARE(proxy->mapToSource(vista->currentIndex()).row(), 0);
    // A click away from every dot changes nothing.
    clic(QPointF(700, 300));
    QCOMPARE(proxy->mapToSource(vista->currentIndex()).row(), 0);
    // A dot of an earlier dataset of a combined run has no row in the table.
    PuntoRegistrato altro = punto(QPointF(150, 80), "1", "3");
    altro.dataset = "precedente";
    b.w.puntiMappe().aggiungi(altro);
    clic(QPointF(150.5 * 4, 80.5 * 4));
    QVERIFY(!vista->selectionModel()->hasSelection());
}

void TestEsplorazione::zoomKeepsThePointUnderThePointerAndTheMapsInStep()
{
    Banco b;
    for (const char* nome : {"Mappa_IMG", "Disegno_IMG", "Sbandamenti_IMG"})
        b.trova<MapView>(nome)->impostaDimensione(QSizeF(400, 300));
    b.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));
    NavigazioneMappe* nav = b.w.navigazione();
    auto* energia = b.trova<QScrollArea>("Disegno_SCR");
    auto* direzioni = b.trova<QScrollArea>("Sbandamenti_SCR");

    // Map point (100, 80) sits under the pointer at (100, 80) before and after a 3x zoom.
    nav->impostaZoom(3.0, QPointF(100, 80));
    QCOMPARE(b.trova<MapView>("Disegno_IMG")->size(), QSize(1200, 900));
    QCOMPARE(b.trova<MapView>("Mappa_IMG")->size(), QSize(1200, 900));
    QCOMPARE(b.trova<MapView>("Sbandamenti_IMG")->size(), QSize(1200, 900));
    QCOMPARE(energia->horizontalScrollBar()->value(), 200);
    QCOMPARE(energia->verticalScrollBar()->value(), 160);
    // The direction pane, smaller, shows the same map point at its centre.
    auto centro = [](const QScrollArea* a) {
        return QPoint(a->horizontalScrollBar()->value() + a->viewport()->width() / 2,
                      a->verticalScrollBar()->value() + a->viewport()->height() / 2);
    };
    QVERIFY((centro(energia) - centro(direzioni)).manhattanLength() <= 2);
    // Panning one map pans the other.
    energia->horizontalScrollBar()->setValue(350);
    QVERIFY((centro(energia) - centro(direzioni)).manhattanLength() <= 2);
    // The legends are not magnified.
    QCOMPARE(b.trova<MapView>("LegendaCollisioni_IMG")->size(), QSize(240, 230));

    // Fit: the whole map in the energy pane.
    nav->adatta();
    const QSize vista = energia->maximumViewportSize();
    const QSize mappa = b.trova<MapView>("Disegno_IMG")->size();
    QVERIFY(mappa.width() <= vista.width() && mappa.height() <= vista.height());
    QVERIFY(mappa.width() >= vista.width() - 1 || mappa.height() >= vista.height() - 1);
    // The wheel zooms around the pointer.
    const double prima = nav->zoom();
    QWheelEvent rotella(QPointF(50, 50), energia->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(energia->viewport(), &rotella);
    QCOMPARE(nav->zoom(), prima * 1.25);
}

void TestEsplorazione::exportMapWithLegend()
{
    Banco b;
    QImage mappa(QSize(300, 260), QImage::Format_ARGB32_Premultiplied);
    mappa.fill(Qt::transparent);
    mappa.setPixel(299, 259, 0xFF0000FFu);
    QImage legenda(QSize(240, 230), QImage::Format_ARGB32_Premultiplied);
    legenda.fill(0xFF00FF00u);
    auto* disegno = b.trova<MapView>("Disegno_IMG");
    auto* leg = b.trova<MapView>("LegendaCollisioni_IMG");
    // The maps show what the window last copied; give them pictures of their own.
    disegno->impostaDimensione(QSizeF(300, 260));
    QTemporaryDir dir;
    const QString png = dir.filePath(u"mappa.png"_s);

    // Nothing drawn yet: an error naming the file, nothing written.
    QVERIFY(b.w.esportaMappaConLegenda(true, png).startsWith(png));
    QVERIFY(!QFile::exists(png));

    disegno->impostaImmagine(mappa);
    leg->impostaImmagine(legenda);
    leg->impostaPosizione(QPointF(100, 50)); // reaches past the map's right edge
    QCOMPARE(b.w.esportaMappaConLegenda(true, png), QString());
    const QImage scritta(png);
    QCOMPARE(scritta.size(), QSize(340, 280));
    QCOMPARE(scritta.pixel(0, 0), 0xFFFFFFFFu);     // white ground
    QCOMPARE(scritta.pixel(299, 259), 0xFF00FF00u); // the legend over the map
    QCOMPARE(scritta.pixel(339, 279), 0xFF00FF00u);
    QCOMPARE(scritta.pixel(50, 270), 0xFFFFFFFFu);

    const QString svg = dir.filePath(u"mappa.svg"_s);
    QCOMPARE(b.w.esportaMappaConLegenda(true, svg), QString());
    QFile f(svg);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray testo = f.readAll();
    QVERIFY(testo.contains("<svg"));
    QVERIFY(testo.contains("viewBox=\"0 0 340 280\""));
    QVERIFY(testo.contains("<image"));
}

void TestEsplorazione::longMessagesScroll()
{
    const QString colonne = QString::fromUtf8(core::kMessaggioColonneMancanti.data(),
                                              qsizetype(core::kMessaggioColonneMancanti.size()));
    QVERIFY(FinestraMessaggio::troppoLungo(colonne));
    QVERIFY(!FinestraMessaggio::troppoLungo(u"Short.\r\nTwo lines."_s));
    QStringList molte;
    for (int i = 0; i < 60; ++i)
        molte << u"Line %1 of a long help text"_s.arg(i);
    QVERIFY(FinestraMessaggio::troppoLungo(molte.join(u"\r\n"_s)));

    FinestraMessaggio finestra(molte.join(u"\r\n"_s), QMessageBox::Information);
    // The whole text, with plain line breaks, in a window that fits the screen.
    QCOMPARE(finestra.testo(), molte.join(u'\n'));
    const QSize schermo = QGuiApplication::primaryScreen()->availableGeometry().size();
    QVERIFY(finestra.height() <= schermo.height() && finestra.width() <= schermo.width());
}

void TestEsplorazione::consoleTabStopsFitTheCells()
{
    ConsoleEdit console;
    console.setPlainText(u"Energia impatto\tMin\tMedia\r\nTotale     :\t7128950,5\t188210331648,000\t3"_s);
    // Each column as wide as its widest cell followed by a tab.
    QCOMPARE(console.colonne(), QList<qsizetype>({15, 9, 16}));
    console.aggiungiRiga(u"Angolo -15\u00B0:\t1\t12345678901234567890\t4\t5"_s);
    QCOMPARE(console.colonne(), QList<qsizetype>({15, 9, 20, 1}));
    const QList<QTextOption::Tab> fermate = console.document()->defaultTextOption().tabs();
    QCOMPARE(fermate.size(), 4);
    const double carattere = QFontMetricsF(console.font()).horizontalAdvance(u'0');
    QCOMPARE(fermate[1].position, carattere * (17 + 11));
    // Replacing the text measures it afresh.
    console.setPlainText(u"a\tb"_s);
    QCOMPARE(console.colonne(), QList<qsizetype>({1}));
    QVERIFY(QFontInfo(console.font()).fixedPitch());
}

void TestEsplorazione::doubleClickInTheListLoads()
{
    QTemporaryDir dir;
    scriviFile(dir.filePath(u"a.txt"_s), kTraiettoriaMinima);
    scriviFile(dir.filePath(u"b.txt"_s), kTraiettoriaMinima);
    Banco b;
    b.scelte << dir.filePath(u"a.txt"_s);
    b.w.CaricaTraiettorie_CORVINA_MENClick();
    QCOMPARE(b.w.windowTitle(), QStringLiteral("Analisi distrazione alla guida - Ardenza - a"));
    auto* lista = b.trova<QListWidget>("Lista_File_LST");
    QCOMPARE(lista->count(), 2);
    b.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));
    // A real double-click: press, release, then the double-click event and its release.
    const QPoint centro = lista->visualItemRect(lista->item(1)).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, centro);
    QTest::qWait(50);
    QCOMPARE(b.w.windowTitle(), QStringLiteral("Analisi distrazione alla guida - Ardenza - b"));
    QCOMPARE(b.app.modello().dataset.NomeDelFile, std::string("b"));
    // The standard sequences of the commands used most.
    QCOMPARE(b.trova<QAction>("CaricaTraiettorie_CORVINA_MEN")->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(b.trova<QAction>("SalvaRisultati_MEN")->shortcut(), QKeySequence(QKeySequence::Save));
}

void TestEsplorazione::runOutcomeInTheStatusBar()
{
    QTemporaryDir dir;
    scriviFile(dir.filePath(u"uno.txt"_s), kTraiettoriaMinima);
    Banco b;
    QList<QUrl> aperti;
    b.w.apriIndirizzo = [&](const QUrl& u) {
        aperti << u;
        return true;
    };
    b.w.segnaleCompletamento = [] {};
    b.scelte << dir.filePath(u"uno.txt"_s);
    b.w.CaricaTraiettorie_CORVINA_MENClick();
    QSignalSpy fine(&b.w, &TMenuGEN::analisiConclusa);

    // A single run writes no folder: the time alone.
    b.w.Analisi_singola_MENClick();
    QVERIFY(fine.wait(60000));
    QVERIFY2(b.w.barraStato()->testoEsito().startsWith(u"Analysis finished in "_s),
             qPrintable(b.w.barraStato()->testoEsito()));
    QCOMPARE(b.w.barraStato()->cartellaEsito(), QString());

    // A multiple run names the folder written, and the link opens it.
    b.w.Analisi_multipla_MENClick();
    QVERIFY(fine.wait(60000));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QVERIFY(b.w.barraStato()->testoEsito().contains(u"Results written to"_s));
    const QString cartella = b.w.barraStato()->cartellaEsito();
    QCOMPARE(QDir(cartella).dirName(), u"Tabelle"_s);
    QVERIFY(QDir(cartella).exists());
    emit b.trova<QLabel>("StatoEsito")->linkActivated(u"open"_s);
    QCOMPARE(aperti, QList<QUrl>{QUrl::fromLocalFile(cartella)});
}

QTEST_MAIN(TestEsplorazione)
#include "test_esplorazione.moc"
