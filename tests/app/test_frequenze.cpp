/*
 * Tests the frequency viewer: opening a table of energies and counts, sorting the counts into
 * threshold rows, drawing the pyramid and the chart, and saving or copying the result. Banco opens
 * the viewer through its menu item and supplies helpers that write a table, answer the open dialog
 * and read grid cells. Opening a table comes before the thresholds, and the thresholds before the
 * analysis, which fills the count and percentage columns and the pyramid. The last test closes the
 * circle: a single run writes the occurrence tables and the viewer opens one of them.
 */
#include <cstdlib>

#include <QAction>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/application.h"
#include "app/frequency/finestrafrequenze.h"
#include "app/menuge.h"

#include "supporto/banco.h"

using namespace Qt::StringLiterals;

namespace {

/// The application with the frequency viewer shown; the files of a test are written in `dir`.
struct Banco : BancoApplicazione {
    // Null if the window is of another class. The base is complete before this initializer runs,
    // so `app` can already be used.
    TFrequenze* f = qobject_cast<TFrequenze*>(app.finestre().Frequenze);
    QTemporaryDir dir;

    Banco() : BancoApplicazione(Caricamento::asincrono)
    {
        // Uses the menu item as a user would, so every test starts with the viewer already shown.
        w.findChild<QAction*>(u"Frequenze_MEN"_s)->trigger();
    }

    // Writes the bytes untouched, with no text mode, so the "\r\n" of a test table reaches the
    // file as typed. The file is closed on return, before anyone opens it.
    QString file(const QString& nome, const QByteArray& contenuto)
    {
        const QString percorso = dir.filePath(nome);
        QFile out(percorso);
        out.open(QIODevice::WriteOnly);
        out.write(contenuto);
        return percorso;
    }
    // Queues the answer first, because click() runs the whole open command before it returns. With
    // nothing queued, the dialog counts as cancelled.
    void apri(const QString& percorso)
    {
        scelte << percorso;
        f->Apri_BTN->click();
    }
    // A missing item and an empty one both read as an empty string. Column 0 holds the count, 1
    // the percentage, 2 the threshold.
    QString cella(int r, int c) const
    {
        const QTableWidgetItem* i = f->Soglie_TAB->item(r, c);
        return i ? i->text() : QString();
    }
    // The cell must already have an item: rows are expected to exist before a threshold is typed.
    void soglia(int r, const QString& testo) { f->Soglie_TAB->item(r, 2)->setText(testo); }
};

// The counts add up to 1000, so a percentage is the count divided by 10: 503 gives 50,300.
const QByteArray kTabella = "Energia\tOccorrenze\r\n"
                            "0\t280\r\n"
                            "1000\t223\r\n"
                            "3000\t97\r\n"
                            "20000\t200\r\n"
                            "600000\t200\r\n";

} // namespace

// Each slot builds its own Banco, so no table, threshold or number format carries over from one
// test to the next.
class TestFrequenze : public QObject {
    Q_OBJECT

private slots:
    void menuShowsTheViewer();
    void openFillsBoxesAndChartInFileOrder();
    void everyOpenStartsFromAnEmptyTable();
    void aLineThatDoesNotConvertKeepsTheTableShown();
    void analyzeWithDefaultThresholds();
    void totalZeroDrawsNothing();
    void uniformThresholdsAndTableEditing();
    void saveAllAndCopy();
    void singleRunWritesTablesTheViewerOpens();
};

void TestFrequenze::menuShowsTheViewer()
{
    Banco b;
    QVERIFY(b.f);
    QVERIFY(b.f->isVisible());
    QCOMPARE(b.f->windowTitle(), u"Frequenze"_s);
    QCOMPARE(b.f->Soglie_TAB->rowCount(), 6);
    QCOMPARE(b.f->Max_TXT->text(), u"0"_s);
}

void TestFrequenze::openFillsBoxesAndChartInFileOrder()
{
    Banco b;
    // Cancelled, the open still fixes the decimal comma for the whole program.
    QCOMPARE(b.app.modello().formato.decimalSeparator, '.');
    b.f->Apri_BTN->click();
    QCOMPARE(b.app.modello().formato.decimalSeparator, ',');
    QCOMPARE(b.dialoghi.last().schema, u"*.txt"_s);
    QCOMPARE(b.dialoghi.last().filtro, u"Tabella delle frequenze|*.txt"_s);

    // The energies are deliberately unsorted: the boxes must find 1000,5 and 3000 wherever they
    // stand, while the chart keeps the points in the order of the lines.
    b.apri(b.file(u"t.txt"_s, "Energia\tOccorrenze\r\n3000\t1\r\n1000,5\t5\r\n2000\t2\r\n"));
    QCOMPARE(b.messaggi.last(), u"Caricati 3 valori"_s);
    QCOMPARE(b.f->Min_TXT->text(), u"1000,5"_s);
    QCOMPARE(b.f->Max_TXT->text(), u"3000"_s);
    const QList<QPointF> punti = b.f->LineaGRF->points();
    QCOMPARE(punti, (QList<QPointF>{{3000, 1}, {1000.5, 5}, {2000, 2}}));

    // A table with its header only.
    b.apri(b.file(u"vuota.txt"_s, "Energia\tOccorrenze\r\n"));
    QCOMPARE(b.messaggi.last(), u"Caricati 0 valori"_s);
    // With no value to compare, the minimum stays at the large positive bound and the maximum at
    // the large negative one, so Min is greater than Max.
    QCOMPARE(b.f->Min_TXT->text(), u"1000000000"_s);
    QCOMPARE(b.f->Max_TXT->text(), u"-1000000000"_s);
    QCOMPARE(b.f->LineaGRF->count(), 0);
}

void TestFrequenze::everyOpenStartsFromAnEmptyTable()
{
    Banco b;
    b.apri(b.file(u"lunga.txt"_s, kTabella));
    QCOMPARE(b.f->dati().VettoreEnergia.size(), std::size_t(5));
    // Fewer lines, one of them blank: nothing of the longer table survives.
    b.apri(b.file(u"corta.txt"_s, "Energia\tOccorrenze\r\n7\t1\r\n\r\n9\t2\r\n"));
    // The blank line is kept as an entry of energy 0 and count 0, which is why two filled lines
    // give three points.
    QCOMPARE(b.f->dati().VettoreEnergia, (std::vector<double>{7, 0, 9}));
    QCOMPARE(b.f->dati().VettoreFrequenza, (std::vector<std::int64_t>{1, 0, 2}));
    QCOMPARE(b.f->LineaGRF->count(), 3);
}

void TestFrequenze::aLineThatDoesNotConvertKeepsTheTableShown()
{
    Banco b;
    b.apri(b.file(u"buona.txt"_s, kTabella));
    b.apri(b.file(u"rotta.txt"_s, "Energia\tOccorrenze\r\n1\t2\r\n2,5\tmolte\r\n"));
    QVERIFY2(
        b.messaggi.last().contains(u"rotta.txt, line 3: field 2 (the count) \"molte\" is not an integer"_s),
        qPrintable(b.messaggi.last()));
    QCOMPARE(b.f->dati().VettoreEnergia.size(), std::size_t(5));
    QCOMPARE(b.f->Max_TXT->text(), u"600000"_s);
    QCOMPARE(b.f->LineaGRF->count(), 5);
}

void TestFrequenze::analyzeWithDefaultThresholds()
{
    Banco b;
    // The pyramid is compared with the size of its control, so the layout has to be settled first.
    QVERIFY(QTest::qWaitForWindowExposed(b.f));
    b.apri(b.file(u"t.txt"_s, kTabella));
    b.f->SoglieBase_BNT->click();
    b.f->Analisi_BTN->click();
    // A row counts the energies above the previous threshold and up to its own: 0 and 1000 fall
    // under 2500 and give 280 + 223 = 503, 3000 gives 97, 20000 gives 200. The last row repeats
    // 500000 and collects what lies above it, here the 200 at 600000.
    const QStringList conteggi = {u"503"_s, u"97"_s, u"200"_s, u"0"_s, u"0"_s, u"200"_s};
    const QStringList percentuali = {u"50,300"_s, u"9,700"_s, u"20,000"_s,
                                     u"0,000"_s,  u"0,000"_s, u"20,000"_s};
    const QStringList soglie = {u"2500"_s, u"10000"_s, u"50000"_s, u"100000"_s, u"500000"_s, u"500000"_s};
    for (int r = 0; r < 6; ++r) {
        QCOMPARE(b.cella(r, 0), conteggi[r]);
        QCOMPARE(b.cella(r, 1), percentuali[r]);
        QCOMPARE(b.cella(r, 2), soglie[r]);
    }
    // The pyramid fills its control, the red apex inside the picture.
    const QImage& p = b.f->piramide();
    QCOMPARE(p.size(), b.f->Piramide_IMG->size());
    const QColor apice = p.pixelColor(p.width() / 2, 28);
    QCOMPARE(apice.red(), 255);
    QVERIFY(apice.green() < 80);
    QVERIFY(std::abs(p.pixelColor(p.width() / 2, p.height() - 25).green() - 153) <= 2); // green base, 0.8
}

void TestFrequenze::totalZeroDrawsNothing()
{
    Banco b;
    QVERIFY(QTest::qWaitForWindowExposed(b.f));
    b.apri(b.file(u"zero.txt"_s, "Energia\tOccorrenze\r\n100\t0\r\n"));
    b.f->SoglieBase_BNT->click();
    b.f->Analisi_BTN->click();
    QVERIFY2(b.messaggi.last().contains(u"add up to 0"_s), qPrintable(b.messaggi.last()));
    QCOMPARE(b.cella(0, 0), u"0"_s);
    // A share of a zero total has no value, so the percentage stays blank while the count 0 is
    // still written.
    QCOMPARE(b.cella(0, 1), QString());
    const QImage& p = b.f->piramide();
    QCOMPARE(p.pixelColor(p.width() / 2, p.height() / 2), QColor(Qt::white));

    // An empty threshold: the conversion error, nothing changed.
    b.soglia(2, QString());
    b.f->Analisi_BTN->click();
    QVERIFY2(b.messaggi.last().contains(u"row 3"_s), qPrintable(b.messaggi.last()));
}

void TestFrequenze::uniformThresholdsAndTableEditing()
{
    Banco b;
    b.f->Max_TXT->setText(u"600"_s);
    b.f->SoglieUniformi_BTN->click();
    // The maximum is divided by the number of rows: 600 / 6 = 100, and row r gets (r + 1) x 100.
    // The last row repeats the one before it, 500, like the default thresholds, because it stands
    // for everything above.
    const QStringList attese = {u"100"_s, u"200"_s, u"300"_s, u"400"_s, u"500"_s, u"500"_s};
    for (int r = 0; r < 6; ++r)
        QCOMPARE(b.cella(r, 2), attese[r]);

    b.f->Aggiungi_BTN->click();
    QCOMPARE(b.f->Soglie_TAB->rowCount(), 7);
    QCOMPARE(b.cella(6, 2), QString());
    // Deleting row 1 moves the rows below it up.
    b.f->Soglie_TAB->setCurrentCell(1, 2);
    b.f->EliminaRiga_BTN->click();
    QCOMPARE(b.f->Soglie_TAB->rowCount(), 6);
    QCOMPARE(b.cella(1, 2), u"300"_s);
    b.f->Pulisci_BTN->click();
    QCOMPARE(b.f->Soglie_TAB->rowCount(), 0);
    b.f->EliminaRiga_BTN->click(); // nothing to delete
    b.f->Analisi_BTN->click();
    QVERIFY2(b.messaggi.last().contains(u"no row"_s), qPrintable(b.messaggi.last()));
    b.f->SoglieUniformi_BTN->click(); // fewer than two rows: nothing to do
    QCOMPARE(b.f->Soglie_TAB->rowCount(), 0);
}

void TestFrequenze::saveAllAndCopy()
{
    Banco b;
    QVERIFY(QTest::qWaitForWindowExposed(b.f));
    b.apri(b.file(u"t.txt"_s, kTabella));
    b.f->SoglieBase_BNT->click();
    b.f->Analisi_BTN->click();

    b.f->Copia_BTN->click();
    const QString copiato = QGuiApplication::clipboard()->text();
    // The clipboard text separates lines with "\n", while the saved file checked below uses
    // "\r\n".
    QVERIFY2(copiato.startsWith(u"Frequenza\t%Frequenza\tSoglie\n503\t50,300\t2500\n97\t9,700\t10000\n"_s),
             qPrintable(copiato));

    const QString base = b.dir.filePath(u"Grafico"_s);
    // One chosen name serves three files: the extension is taken off and " piramide.png", "
    // frequenze.png" and " soglie.txt" are added.
    b.scelte << base + u".png"_s;
    b.f->Salva_Tutto_MEM->trigger();
    QCOMPARE(b.dialoghi.last().schema, u"*.png"_s);
    QCOMPARE(b.dialoghi.last().filtro, u"Immagine PNG|*.png"_s);
    QCOMPARE(b.dialoghi.last().nomeProposto, u"Grafico"_s);
    // An image that cannot be read has size 0 x 0, so this comparison also proves that the file
    // was written.
    QCOMPARE(QImage(base + u" piramide.png"_s).size(), b.f->Piramide_IMG->size());
    QCOMPARE(QImage(base + u" frequenze.png"_s).size(), b.f->Grafico->size());
    QFile soglie(base + u" soglie.txt"_s);
    QVERIFY(soglie.open(QIODevice::ReadOnly));
    QCOMPARE(soglie.readAll(),
             QByteArray("Frequenza\t%Frequenza\tSoglie\r\n503\t50,300\t2500\r\n97\t9,700\t10000\r\n"
                        "200\t20,000\t50000\r\n0\t0,000\t100000\r\n0\t0,000\t500000\r\n"
                        "200\t20,000\t500000\r\n"));

    b.scelte << b.dir.filePath(u"Mie soglie.txt"_s);
    b.f->Salva_Tabella_MEM->trigger();
    QCOMPARE(b.dialoghi.last().nomeProposto, u"Soglie"_s);
    QVERIFY(QFile::exists(b.dir.filePath(u"Mie soglie.txt"_s)));
    // Cancelled: nothing written, no message.
    const qsizetype messaggi = b.messaggi.size();
    // No answer is left in the queue, so this dialog is cancelled.
    b.f->Salva_Grafici_MEM->trigger();
    QCOMPARE(b.messaggi.size(), messaggi);
}

void TestFrequenze::singleRunWritesTablesTheViewerOpens()
{
    Banco b;
    QVERIFY(QTest::qWaitForWindowExposed(b.f));
    int segnali = 0;
    b.w.segnaleCompletamento = [&segnali] { ++segnali; };
    const QString dataset = b.dir.filePath(u"incrocio.txt"_s);
    // The run writes its tables next to the dataset, so it works on a copy and leaves the sample
    // folder alone.
    QVERIFY(QFile::copy(QStringLiteral(SONNAMBULO_SAMPLES "/incrocio/incrocio.txt"), dataset));
    // Loading now finishes before the call returns, and the analysis can start without waiting for
    // a signal.
    b.w.impostaCaricamentoAsincrono(false);
    b.w.caricaTraiettorieCorvina(dataset);
    b.w.findChild<QAction*>(u"ValutaOccorrenze_CHK"_s)->trigger();

    QSignalSpy fine(&b.w, &TMenuGEN::analisiConclusa);
    b.w.findChild<QAction*>(u"Analisi_singola_MEN"_s)->trigger();
    QVERIFY(fine.wait(60000));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QCOMPARE(segnali, 2); // after the analysis, after the tables
    const auto& console = b.app.modello().risultati.console;
    // The run ends the console with an empty line and four more, the last starting with the name
    // of the last table. rfind with position 0 is a test for a prefix.
    QCOMPARE(console.at(console.size() - 5), std::string());
    QCOMPARE(console.back().rfind("Occorrenze DifferenzaVettoriVelocita:\t", 0), 0u);

    // The dataset's "Tabelle" folder did not exist: the run made it.
    const QString tabella = b.dir.filePath(u"Tabelle/Occorrenze - Energia 3 L.0.txt"_s);
    QVERIFY(QFile::exists(tabella));
    for (const char* nome : {"Distrazione", "Gravita", "DifferenzaVettoriVelocita"})
        QVERIFY(QFile::exists(
            b.dir.filePath(u"Tabelle/Occorrenze - "_s + QString::fromUtf8(nome) + u" 3 L.0.txt"_s)));

    b.apri(tabella);
    // The chart runs from the first value of the table to its last, in file order.
    const auto& dati = b.f->dati();
    const QList<QPointF> punti = b.f->LineaGRF->points();
    QVERIFY(punti.size() > 50);
    QCOMPARE(punti.first(), QPointF(dati.VettoreEnergia.front(), double(dati.VettoreFrequenza.front())));
    QCOMPARE(punti.last(), QPointF(dati.VettoreEnergia.back(), double(dati.VettoreFrequenza.back())));
    b.f->SoglieBase_BNT->click();
    b.f->Analisi_BTN->click();
    const QImage& p = b.f->piramide();
    QCOMPARE(p.size(), b.f->Piramide_IMG->size());
    QCOMPARE(p.pixelColor(p.width() / 2, 24).red(), 255); // the red apex, inside the picture
    QCOMPARE(p.pixelColor(p.width() / 2, 10), QColor(Qt::white));
}

QTEST_MAIN(TestFrequenze)
#include "test_frequenze.moc"
