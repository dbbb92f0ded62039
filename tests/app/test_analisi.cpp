/*
 * Drives the real window through its menu actions, boxes and file dialogs, and compares console,
 * table, maps, messages and written files with values worked out from a small made-up dataset.
 * Tests that need input write it to a temporary folder, load it with apri() and start a run by an
 * action, mostly through esegui(). The bench answers file dialogs from `scelte`, so a path has to
 * be queued before the command that asks for it. What the application did is then read from
 * `messaggi`, `dialoghi` and `segnali`, which keep growing within a test unless cleared.
 */
#include <memory>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/application.h"
#include "app/console.h"
#include "app/finestrascalalegenda.h"
#include "app/mapview.h"
#include "app/menuge.h"
#include "app/segnaleacustico.h"

#include "core/analysis/scalalegenda.h"
#include "core/analysis/tabella.h"

#include "supporto/banco.h"
#include "supporto/traiettorie.h"

using namespace Qt::StringLiterals;

namespace {

/// The application as every test here drives it, with the results' console and table.
struct Banco : BancoApplicazione {
    // Queues the answer first, because the load command asks for its file at once; with nothing
    // queued the dialog counts as cancelled, as savingCommands() uses on purpose.
    void apri(const QString& file)
    {
        scelte << file;
        w.CaricaTraiettorie_CORVINA_MENClick();
    }

    // The pieces keep the console's order, so last() is the final line of the report. Text that
    // ended in a newline would add an empty piece and break the tests that look at the last line.
    QStringList console() { return trova<ConsoleEdit>("Console_TXT")->toPlainText().split(u'\n'); }
    QAbstractItemModel* tabella() { return trova<QTableView>("Tabella_TXT")->model(); }
};

// Format 'g' drops trailing zeros, so 36 becomes "36" and 0.5 becomes "0,5". Tests that search or
// replace text in a dataset depend on this exact spelling.
QByteArray numero(double valore)
{
    return QByteArray::number(valore, 'g', 15).replace('.', ',');
}

/// Car 1 at 36 km/h (4 m x 2 m, heading 0, corner [0] at (5k, y)) for the instants k = 0..ultimo,
/// towards car 2 standing with corner [0] at (xFermo, y); instants 0..11 at 0.5 s. With the defaults
/// of the window, (ultimo 4, xFermo 30) gives three straight-on collisions of 25000 J.
void scriviAccodamento(const QString& percorso, int ultimo = 4, double xFermo = 30, double y = 10)
{
    QByteArray testo = kIntestazioneTraiettorie;
    // One row: instant, car, speed, corner [0], the sizes and heading, then the other three
    // corners going round the car. For k = 2 car 1 gives 1, 1, 36, 10, 10, 4, 2, 0, 14, 10, 14, 8,
    // 10, 8, 1000: the body lies from x = 10 to 14 and from y = 8 to 10.
    const auto riga = [&](int k, int id, double x, double v) {
        testo += numero(k * 0.5) + '\t' + QByteArray::number(id) + '\t' + numero(v) + '\t' + numero(x) +
                 '\t' + numero(y) + "\t4\t2\t0\t" + numero(x + 4) + '\t' + numero(y) + '\t' + numero(x + 4) +
                 '\t' + numero(y - 2) + '\t' + numero(x) + '\t' + numero(y - 2) + "\t1000\r\n";
    };
    // Car 1 leaves the dataset after `ultimo` while car 2 stays to the end, so an instant has two
    // rows at first and one later. Moving 5 m in each half second is 10 m/s, which agrees with the
    // 36 km/h in the speed column.
    for (int k = 0; k < 12; ++k) {
        if (k <= ultimo)
            riga(k, 1, 5.0 * k, 36);
        riga(k, 2, xFermo, 0);
    }
    QFile f(percorso);
    // QVERIFY returns from this helper alone, which must be void for that: a failure is recorded,
    // but the calling test goes on. The file is closed, and so flushed, when `f` goes out of
    // scope.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

/// The fixture folder of the multiple runs: two datasets of different working areas.
void scriviCartellaDue(const QString& cartella)
{
    // In both files car 1 stops short of car 2. In rete1 its front reaches 24 m with car 2 at 30
    // m; in rete2 its last corner is at 35 m, its front at 39 m, with car 2 at 40 m. The larger x
    // and y of rete2 are what makes its working area different.
    scriviAccodamento(cartella + u"/rete1.txt"_s);
    scriviAccodamento(cartella + u"/rete2.txt"_s, 7, 40, 20);
}

/// The files a run wrote under `cartella` (relative paths, sorted), the inputs left out.
QStringList fileScritti(const QString& cartella)
{
    // Inputs lie directly in `cartella` and results in folders below it, so a slash in the
    // relative path tells them apart. A result written beside the inputs would not be listed. The
    // sort is needed because the iterator promises no order, and callers compare with sorted
    // lists.
    QStringList r;
    QDirIterator it(cartella, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relativo = QDir(cartella).relativeFilePath(it.next());
        if (relativo.contains(u'/'))
            r << relativo;
    }
    r.sort();
    return r;
}

/// A text output without its elapsed-time line, the one line that differs from run to run.
QByteArray senzaTempo(QByteArray testo)
{
    // Splitting at the line feed leaves a carriage return on its line, so the comparison after
    // this still notices a change of line endings.
    QList<QByteArray> righe = testo.split('\n');
    righe.removeIf([](const QByteArray& r) { return r.startsWith("Tempo impiegato"); });
    return righe.join('\n');
}

/// The pixels of `mappa` that are not fully transparent, with their colours.
QMap<QPair<int, int>, QRgb> puntiDisegnati(const QImage& mappa)
{
    // QMap keeps its keys ordered, by x and then y, so keys() of two maps can be compared directly
    // to see whether they drew the same points.
    QMap<QPair<int, int>, QRgb> punti;
    const QImage argb = mappa.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0)
                punti.insert({x, y}, argb.pixel(x, y));
    return punti;
}

} // namespace

// Qt Test runs the private slots in order; a slot ending in _data is not a test but fills the rows
// for the slot of the same name, which then runs once per row. The class has no fields: what a
// test needs is local to it, so no test depends on what an earlier one left.
class TestAnalisi : public QObject {
    Q_OBJECT

private slots:
    void singleRunShowsReportTableMapsAndLegends();
    void stopTickedAtTheStartEndsTheRunEarly();
    void singleRunWithoutDatasetAsksForOne();
    void multipleRunsWriteWhatTheBatchCommandWrites_data();
    void multipleRunsWriteWhatTheBatchCommandWrites();
    void multipleRunErrorsInAMessageBox_data();
    void multipleRunErrorsInAMessageBox();
    void networkIsPaintedOnBothMaps();
    void networkLoadErrorDrawsNothing();
    void legendScaleDialog();
    void legendScaleCommandIsModal();
    void savingCommands();
    void completionSignalSamples();
    void settingsAreCheckedBeforeARun_data();
    void settingsAreCheckedBeforeARun();
    void aDatasetWhoseLoadFailedIsNotAnalysed();
    void filesThatAreNoDatasetsAreSkippedInAMultipleRun();
    void aBlankLineAtTheEndOfAFileIsNoError();
};

void TestAnalisi::singleRunShowsReportTableMapsAndLegends()
{
    // Declared before the bench, here and in the other tests with a folder: locals are destroyed
    // in reverse, so the window goes first and the folder is removed after it.
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    // The option starts ticked, so one trigger unticks it and lets the run fill the table. A
    // second trigger would empty the table again, which savingCommands() uses at its end.
    b.azione("NonMostrareLaTabella_CHK")->trigger();

    // The spy has to be attached before the command. trigger() returns with the run still going,
    // and its end is reported later, from the event loop.
    QSignalSpy fine(&b.w, &TMenuGEN::analisiConclusa);
    b.azione("Analisi_singola_MEN")->trigger();
    // Running: the dataset commands wait, and a second run cannot start inside the first.
    QVERIFY(b.w.occupato() && b.w.analisiInCorso());
    for (const char* nome : {"Analisi_singola_MEN", "Analisi_multipla_MEN", "CaricaTraiettorie_CORVINA_MEN",
                             "Carica_Ostacoli_MEN", "SalvaRisultati_MEN", "CambiaScalaLegenda_MEN"})
        QVERIFY2(!b.azione(nome)->isEnabled(), nome);
    QVERIFY(b.azione("SignificatoRisultati_MEN")->isEnabled());
    // Triggering the disabled action would do nothing, so the handler is called directly to prove
    // that it refuses a second run by itself.
    b.w.Analisi_singola_MENClick();
    QVERIFY(fine.wait(kAttesaMs));
    // A second run started by mistake gets time to report its end here; without the pause a count
    // of one would prove little.
    QTest::qWait(100);
    QCOMPARE(fine.size(), 1);
    QCOMPARE(fine.at(0).at(0).toBool(), true);
    QVERIFY(!b.w.occupato());
    QVERIFY(b.azione("Analisi_singola_MEN")->isEnabled());
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QCOMPARE(b.segnali, 1);

    // The last figure is the sum of the run's three collisions, 3 x 25000 = 75000; the first three
    // stay at 25000 because the collisions are equal.
    QVERIFY(b.console().contains(u"Angolo   0°:\t25000,0000\t25000,00\t25000,00\t0,000\t0,000\t75000,000"_s));
    QCOMPARE(b.console().last(), u"Traiettorie:\trete1"_s);
    QCOMPARE(b.tabella()->rowCount(), 3);
    QCOMPARE(b.tabella()->index(0, 0).data().toString(), u"0,5"_s);
    QCOMPARE(b.tabella()->index(0, 1).data().toString(), u"1"_s);
    QCOMPARE(b.tabella()->index(0, 2).data().toString(), u"36"_s);

    // Both maps at the working area x scale 2, the dots where car 1's front meets car 2's back at
    // x = 30 m, between y = 8 m and y = 10 m: orange (straight on) and yellow (25000 J).
    const QSize dimensione(qRound(b.m.dataset.AreaLavoroX * 2), qRound(b.m.dataset.AreaLavoroY * 2));
    auto* energia = b.trova<MapView>("Disegno_IMG");
    auto* direzioni = b.trova<MapView>("Sbandamenti_IMG");
    QCOMPARE(energia->immagine().size(), dimensione);
    QCOMPARE(direzioni->immagine().size(), dimensione);
    QCOMPARE(direzioni->dimensione(), QSizeF(b.m.dataset.AreaLavoroX * 2, b.m.dataset.AreaLavoroY * 2));
    const auto puntiEnergia = puntiDisegnati(energia->immagine());
    const auto puntiDirezioni = puntiDisegnati(direzioni->immagine());
    // Checked before the loop, which would pass without testing anything if no point had been
    // drawn.
    QVERIFY(!puntiEnergia.isEmpty());
    QCOMPARE(puntiEnergia.keys(), puntiDirezioni.keys());
    // At scale 2 the contact at x = 30 m falls in pixel column 60, and y from 8 m to 10 m in rows
    // 16 to 20. The same pixel must be opaque yellow on the energy map and opaque orange on the
    // direction map.
    for (auto it = puntiEnergia.cbegin(); it != puntiEnergia.cend(); ++it) {
        QCOMPARE(it.key().first, 60);
        QVERIFY(it.key().second >= 16 && it.key().second <= 20);
        QCOMPARE(it.value(), 0xFFFFFF00u);
        QCOMPARE(puntiDirezioni.value(it.key()), 0xFFFFA500u);
    }
    // The maps lie over the background map; the legends over the maps, drawn at scale 2.
    QVERIFY(b.w.findChild<MapView*>(u"Mappa_IMG"_s)->parentWidget() == energia->parentWidget());
    auto* legendaEnergie = b.trova<MapView>("LegendaCollisioni_IMG");
    auto* legendaTipi = b.trova<MapView>("LegendaTipi_IMG");
    QCOMPARE(legendaEnergie->immagine().size(), QSize(240, 230));
    QCOMPARE(legendaTipi->immagine().size(), QSize(200, 85));
    QCOMPARE(legendaTipi->dimensione(), QSizeF(200, 85));
    QCOMPARE(legendaEnergie->immagine().pixel(0, 0), 0xFFFFFFFFu);
}

void TestAnalisi::stopTickedAtTheStartEndsTheRunEarly()
{
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    b.azione("NonMostrareLaTabella_CHK")->trigger();
    auto* ferma = b.trova<QCheckBox>("FermaAnalisi_CHK");
    ferma->setChecked(true);
    // The command unticks the box before its run starts; the user ticks it again at once.
    int unticked = 0;
    // Ticking the box inside its own signal emits toggled again, this time with true, which the
    // condition ignores, so the recursion ends after one level. The counter later shows that the
    // command unticked the box exactly once.
    connect(ferma, &QCheckBox::toggled, ferma, [&](bool spuntata) {
        if (!spuntata) {
            ++unticked;
            ferma->setChecked(true);
        }
    });

    QVERIFY(b.esegui("Analisi_singola_MEN"));

    QCOMPARE(unticked, 1);
    // Only an upper bound is checked: the run has to end before it has found the three collisions
    // of the complete dataset.
    QVERIFY(b.tabella()->rowCount() < 3);
    // Stopping is a normal end: the report is there, and says that it covers part of the dataset;
    // the bar stays where the run stopped.
    const QStringList console = b.console();
    // An interrupted run adds a line after the dataset name, which in a complete run is the last
    // one. One instant of four examined gives the 25,0 %.
    QCOMPARE(console[console.size() - 2], u"Traiettorie:\trete1"_s);
    QVERIFY2(console.last().startsWith(u"Analisi interrotta: istanti esaminati 1 su 4 (25,0 %)"_s),
             qPrintable(console.last()));
    auto* barra = b.trova<QProgressBar>("barra");
    QVERIFY(barra->value() < barra->maximum());
    QVERIFY(b.messaggi.isEmpty());
}

void TestAnalisi::singleRunWithoutDatasetAsksForOne()
{
    Banco b;
    QSignalSpy fine(&b.w, &TMenuGEN::analisiConclusa);
    b.azione("Analisi_singola_MEN")->trigger();
    // Looked at before the event loop runs again, so the refusal must come from the command itself
    // and not from a run that started and then failed.
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY(b.messaggi[0].contains(u"No dataset loaded"_s));
    QVERIFY(!b.w.occupato());
    // Gives a run that was started in spite of the message the time to end and be counted; the two
    // zeros below mean something only after this wait.
    QTest::qWait(50);
    QCOMPARE(fine.size(), 0);
    QCOMPARE(b.segnali, 0);
}

void TestAnalisi::multipleRunsWriteWhatTheBatchCommandWrites_data()
{
    QTest::addColumn<bool>("singolarmente");
    QTest::addColumn<bool>("aree");
    QTest::addColumn<QStringList>("attesi");
    QTest::addColumn<int>("segnali");
    // The 3 is the distraction time in the window, which becomes part of the file names. This
    // suffix has one space before the L, while the area files further down have two; the names are
    // compared exactly, so the difference must stay.
    const QString s = u" 3 L.0"_s;
    const auto immagini = [&](const QString& cartella) {
        return QStringList{cartella + u"/Collisioni - Legenda"_s + s + u".png"_s,
                           cartella + u"/Collisioni"_s + s + u".png"_s,
                           cartella + u"/Tipi sbandamenti - Legenda"_s + s + u".png"_s,
                           cartella + u"/Tipi sbandamenti"_s + s + u".png"_s};
    };
    // The 24 tables and 48 pictures of the eight area windows.
    const auto aree = [](const QString& cartella) {
        QStringList r;
        for (const QString& radice :
             {u"Aree energia totale "_s, u"Aree energia media "_s, u"Aree energia max "_s,
              u"Aree collisioni "_s, u"Aree VettoreVelocita totale "_s, u"Aree VettoreVelocita media "_s,
              u"Aree Morti "_s, u"Aree Feriti "_s})
            for (const QString& pannello : {u"Veicolo-Veicolo "_s, u"Veicolo-Ostacolo "_s, u"Totale "_s})
                r << cartella + u'/' + radice + pannello + u"3  L.0.png"_s
                  << cartella + u'/' + radice + pannello + u"Legenda 3  L.0.png"_s
                  << cartella + u'/' + radice + pannello + u"3  L.0.txt"_s;
        return r;
    };
    // A combined run puts everything in one folder: four pictures, one file of mean values and a
    // table for each dataset, seven files in all. The eight area windows add 72, which makes 79.
    QStringList combinata = immagini(u"Tabelle"_s);
    combinata << u"Tabelle/Valori medi"_s + s + u".txt"_s << u"Tabelle/rete1 - tabella"_s + s + u".txt"_s
              << u"Tabelle/rete2 - tabella"_s + s + u".txt"_s;
    combinata.sort();
    // Individually, each dataset gets a folder of its own with four pictures, its mean values and
    // its table: six files, twelve for the two. With the areas that becomes 12 + 2 x 72 = 156.
    QStringList singola;
    for (const QString& nome : {u"rete1"_s, u"rete2"_s}) {
        const QString cartella = u"Tabelle "_s + nome;
        singola << immagini(cartella) << cartella + u"/Valori medi"_s + s + u".txt"_s
                << cartella + u"/"_s + nome + u" - tabella"_s + s + u".txt"_s;
    }
    singola.sort();
    // The last value is the number of completion signals: one for a combined run whatever the
    // number of files, one per dataset when they are analysed individually.
    QTest::newRow("combined") << false << false << combinata << 1;
    QTest::newRow("individually") << true << false << singola << 2;
    QStringList combinataAree = combinata + aree(u"Tabelle"_s);
    combinataAree.sort();
    QStringList singolaAree = singola + aree(u"Tabelle rete1"_s) + aree(u"Tabelle rete2"_s);
    singolaAree.sort();
    QTest::newRow("combined, areas") << false << true << combinataAree << 1;
    QTest::newRow("individually, areas") << true << true << singolaAree << 2;
}

void TestAnalisi::multipleRunsWriteWhatTheBatchCommandWrites()
{
    QFETCH(bool, singolarmente);
    QFETCH(bool, aree);
    QFETCH(QStringList, attesi);
    QFETCH(int, segnali);
    // Found relative to the folder of this test's executable, so it depends on the layout of the
    // build tree; moving either program ends in the skip further down.
    const QString batch = QCoreApplication::applicationDirPath() + u"/../src/cli/sonnambulo-batch"_s;
    QTemporaryDir dir;
    const QString perApp = dir.filePath(u"app"_s);
    const QString perBatch = dir.filePath(u"batch"_s);
    QVERIFY(QDir().mkpath(perApp) && QDir().mkpath(perBatch));
    // Window and batch command get equal inputs in separate folders, so neither can overwrite or
    // read the results of the other.
    scriviCartellaDue(perApp);
    scriviCartellaDue(perBatch);

    Banco b;
    // Opening rete1 is enough for both datasets: the multiple run also takes rete2 from the same
    // folder, and the window title ends on it as the last one.
    b.apri(perApp + u"/rete1.txt"_s);
    b.azione("NonMostrareLaTabella_CHK")->trigger();
    if (singolarmente)
        b.azione("AnalizzaFileSingolarmente_CHK")->trigger();
    if (aree)
        b.azione("AnalisiAree_CHK")->trigger();
    // Starts at the opposite of the expected value, so the check fails if the run's outcome is not
    // stored.
    bool riuscita = false;
    QVERIFY(b.esegui("Analisi_multipla_MEN", &riuscita));
    QVERIFY2(riuscita, qPrintable(b.messaggi.join(u'\n')));
    QCOMPARE(fileScritti(perApp), attesi);
    QCOMPARE(b.segnali, segnali);
    QCOMPARE(b.w.windowTitle(), TMenuGEN::kPrefissoTitoloDataset + u"rete2"_s);
    if (!singolarmente)
        QCOMPARE(b.console().last(), u"File analizati:\t2"_s);
    // After a combined run the total-energy window shows its maps; individually it stays hidden.
    QWidget* totale = b.w.findChild<QWidget*>(u"TAreeDiEnergiaTotale"_s);
    QCOMPARE(totale->isVisible(), aree && !singolarmente);

    // Placed after the checks on the window, so those still count where the batch command is
    // absent; the skip leaves out the comparison alone.
    if (!QFileInfo(batch).isExecutable())
        QSKIP("the batch command is not built next to this test");
    QProcess processo;
    // Copies the current environment and changes one variable, so that the command needs no
    // display and still finds its libraries as this test does.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    processo.setProcessEnvironment(ambiente);
    // The batch counterpart of the unticked option above; the expected lists include the tables,
    // so both sides must write them.
    QStringList argomenti{perBatch, u"--table"_s};
    if (singolarmente)
        argomenti << u"--individually"_s;
    if (aree)
        argomenti << u"--areas"_s;
    processo.start(batch, argomenti);
    QVERIFY(processo.waitForFinished(kAttesaMs));
    QVERIFY2(processo.exitCode() == 0, processo.readAllStandardError().constData());
    QCOMPARE(fileScritti(perBatch), attesi);

    for (const QString& file : attesi) {
        const QString a = perApp + u'/' + file;
        const QString c = perBatch + u'/' + file;
        if (file.endsWith(u".png"_s)) {
            // Pictures are compared as pixels, which leaves the PNG encoding free to differ.
            // Equality of QImage also takes the format into account, hence the conversion of both
            // to the same one.
            const QImage ia(a), ic(c);
            QVERIFY2(!ia.isNull() && ia.size() == ic.size(), qPrintable(file));
            QVERIFY2(ia.convertToFormat(QImage::Format_ARGB32) == ic.convertToFormat(QImage::Format_ARGB32),
                     qPrintable(file));
        } else {
            // Two empty texts would compare as equal, so one side has to be shown to have content
            // first.
            QVERIFY2(!leggi(a).isEmpty(), qPrintable(file));
            QCOMPARE(senzaTempo(leggi(a)), senzaTempo(leggi(c)));
        }
    }
}

void TestAnalisi::multipleRunErrorsInAMessageBox_data()
{
    QTest::addColumn<QString>("tempo");
    QTest::addColumn<QByteArray>("seconda");
    QTest::addColumn<QString>("atteso");
    QTest::addColumn<QStringList>("scritti");
    // The run stops at the second dataset, named in the message; the table of the first is not
    // left behind, as if it were a result.
    QTest::newRow("load error") << u"3"_s
                                << QByteArray("TABELLA\r\nistante\tidentificativo\r\n[s]\t[]\r\nzero\t1\r\n")
                                << u"rete2.txt"_s << QStringList{};
    // Heading lines without a single data row: nothing in them is malformed, yet the run must fail
    // and name the file, as it does for the unreadable instant "zero" in the row above.
    QTest::newRow("nothing to analyse")
        << u"3"_s << QByteArray("TABELLA\r\nistante\tidentificativo\r\n[s]\t[]\r\n") << u"rete2.txt"_s
        << QStringList{};
}

void TestAnalisi::multipleRunErrorsInAMessageBox()
{
    QFETCH(QString, tempo);
    QFETCH(QByteArray, seconda);
    QFETCH(QString, atteso);
    QFETCH(QStringList, scritti);
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    if (!seconda.isEmpty())
        scriviFile(dir.filePath(u"rete2.txt"_s), seconda);
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    b.azione("NonMostrareLaTabella_CHK")->trigger();
    b.trova<QLineEdit>("TempoDistrazione_TXT")->setText(tempo);

    bool riuscita = true;
    // The return value tells that the run took place and ended; whether it succeeded comes through
    // the pointer. A run that fails therefore still passes this line.
    QVERIFY(b.esegui("Analisi_multipla_MEN", &riuscita));

    QVERIFY(!riuscita);
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(atteso), qPrintable(b.messaggi[0]));
    // The inputs lie directly in the folder and are not listed, so an empty list means that no
    // result file was left in any folder below.
    QCOMPARE(fileScritti(dir.path()), scritti);
    QVERIFY(!b.w.occupato());
}

void TestAnalisi::networkIsPaintedOnBothMaps()
{
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    // After a heading line, each row has its kind and four corners as x, y pairs. The obstacle
    // spans (10, 10) to (14, 12) and the link (0, 0) to (4, 4), in metres, before the scale of 2
    // doubles them.
    scriviFile(dir.filePath(u"rete1.ost"_s), "intestazione\r\n"
                                             "rigido\t10\t10\t14\t10\t14\t12\t10\t12\t0\r\n"
                                             "arco\t0\t0\t4\t0\t4\t4\t0\t4\r\n");
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    b.trova<QLineEdit>("scala_TXT")->setText(u"2"_s);
    b.scelte << dir.filePath(u"rete1.ost"_s);

    b.w.Carica_Ostacoli_MENClick();

    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    // The trajectories use the same open dialog, so its pattern has to be back at *.txt after a
    // network was chosen; networkLoadErrorDrawsNothing() checks the same after a failure.
    QCOMPARE(b.w.DialogoApri.schema, u"*.txt"_s);
    // The file has two rows but one obstacle: the link is drawn without being counted among the
    // obstacles.
    QCOMPARE(b.m.rete.Ostacoli.size(), std::size_t(1));
    const QSizeF attesa(b.m.dataset.AreaLavoroX * 2, b.m.dataset.AreaLavoroY * 2);
    for (const char* nome : {"Disegno_IMG", "Sbandamenti_IMG"}) {
        auto* mappa = b.trova<MapView>(nome);
        QCOMPARE(mappa->dimensione(), attesa);
        const QImage immagine = mappa->immagine().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(immagine.size(), attesa.toSize());
        // The obstacle fills (20, 20)-(28, 24) at 0.8, the link (0, 0)-(8, 8) at 0.3; nothing else.
        QVERIFY(qAbs(qAlpha(immagine.pixel(24, 22)) - 204) <= 1);
        QVERIFY(qAbs(qAlpha(immagine.pixel(4, 4)) - 77) <= 1);
        QCOMPARE(qAlpha(immagine.pixel(40, 40)), 0);
    }
}

void TestAnalisi::networkLoadErrorDrawsNothing()
{
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    // The row stops after one corner, where a complete one has four and a final value.
    scriviFile(dir.filePath(u"rotta.ost"_s), "intestazione\r\nrigido\t10\t10\r\n");
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    // Taken after the dataset is open, so the network command alone could change it. An equal
    // number afterwards shows that the maps were not touched, without comparing pictures.
    const std::uint64_t versione = b.w.mappe().versione();
    b.scelte << dir.filePath(u"rotta.ost"_s);

    b.w.Carica_Ostacoli_MENClick();

    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"rotta.ost"_s), qPrintable(b.messaggi[0]));
    QCOMPARE(b.w.mappe().versione(), versione);
    QCOMPARE(b.w.DialogoApri.schema, u"*.txt"_s);
}

void TestAnalisi::legendScaleDialog()
{
    Banco b;
    // Fixed here because the cells are written and read with this separator; otherwise the
    // expected "2100,5" could depend on the machine's settings.
    b.m.formato.setDecimalSeparator(',');
    TScalaLegenda* d = b.app.finestre().ScalaLegenda;
    QCOMPARE(d->windowTitle(), u"Legend scale"_s);
    QCOMPARE(d->Soglie_TAB->rowCount(), 9);
    QCOMPARE(d->Soglie_TAB->horizontalHeaderItem(0)->text(), u"Thresholds"_s);
    QCOMPARE(d->ImpostaSoglie_BTN->text(), u"Set thresholds"_s);
    QCOMPARE(d->ValoriStandard_BTN->text(), u"Standard values"_s);
    QCOMPARE(d->UniformaSoglie_BTN->text(), u"Uniform thresholds"_s);
    const std::vector<std::string> standard = {"2100",  "4000",   "10000",  "20000", "40000",
                                               "70000", "100000", "250000", "500000"};
    // A value that differs from the standard 2100 tells the two sources apart: loading the current
    // values must show it, while the standard button must change the grid and leave the stored
    // scale as it is.
    b.m.legenda.ScalaEnergie[0] = 2100.5;
    d->CaricaValoriAttuali();
    QCOMPARE(d->celle()[0], std::string("2100,5"));
    d->ValoriStandard_BTNClick();
    QCOMPARE(d->celle(), standard);
    QCOMPARE(b.m.legenda.ScalaEnergie[0], 2100.5);

    // Before any collision: the message, the grid unchanged.
    d->UniformaSoglie_BTNClick();
    QCOMPARE(b.messaggi, QStringList{QString::fromUtf8(core::MessaggioNessunaAnalisi)});
    QCOMPARE(d->celle(), standard);
    // Stands in for a run, since the uniform thresholds are derived from the highest collision
    // energy found. No message is added this time, which is why the error below is expected to be
    // the second one.
    b.m.risultati.EnergiaMassimaDiCollisioneRilevata = 950;
    d->UniformaSoglie_BTNClick();
    QCOMPARE(d->celle(),
             std::vector<std::string>({"50", "100", "150", "200", "250", "300", "350", "400", "450"}));

    // A row that is not a number: the rows above are stored, the dialog stays open with the error.
    d->show();
    // Rows are stored in order until one fails: 1, 2.5 and 3 go in, "tre" stops the rest. The
    // stored values from the fourth on are still the standard ones, because the buttons used
    // before filled only the grid.
    d->impostaCelle({"1", "2,5", "3", "tre", "5", "6", "7", "8", "9"});
    d->ImpostaSoglie_BTNClick();
    QVERIFY(d->isVisible());
    QCOMPARE(b.messaggi.size(), 2);
    QVERIFY(!b.messaggi[1].isEmpty());
    QCOMPARE(b.m.legenda.ScalaEnergie,
             std::vector<double>({1, 2.5, 3, 20000, 40000, 70000, 100000, 250000, 500000}));
    // Correcting the one bad cell is enough, as the failed attempt left the other rows in the
    // grid; now all nine are stored and the dialog closes.
    d->Soglie_TAB->item(3, 0)->setText(u"4"_s);
    d->ImpostaSoglie_BTNClick();
    QVERIFY(!d->isVisible());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(b.m.legenda.ScalaEnergie, std::vector<double>({1, 2.5, 3, 4, 5, 6, 7, 8, 9}));
}

void TestAnalisi::legendScaleCommandIsModal()
{
    Banco b;
    b.m.formato.setDecimalSeparator(',');
    TScalaLegenda* d = b.app.finestre().ScalaLegenda;
    // Rubbish left in the grid shows whether the command reloads the stored scale when it opens
    // the dialog: the first cell must then read 2100.
    d->impostaCelle({"x", "x", "x", "x", "x", "x", "x", "x", "x"});
    bool modale = false;
    std::string primaCella;
    // The command does not return until the dialog is closed, so the steps inside it are scheduled
    // beforehand and run in the dialog's own event loop. Results are kept in locals and checked
    // afterwards, since QVERIFY in here would leave the lambda and not the test.
    QTimer::singleShot(0, d, [&] {
        modale = QApplication::activeModalWidget() == d;
        primaCella = d->celle()[0];
        d->Soglie_TAB->item(0, 0)->setText(u"1000"_s);
        QTest::mouseClick(d->ImpostaSoglie_BTN, Qt::LeftButton);
        // If the button failed to close the dialog, it is closed here; the test then fails on the
        // values instead of hanging.
        if (d->isVisible())
            d->reject();
    });
    b.w.CambiaScalaLegenda_MENClick();
    QVERIFY(modale);
    QCOMPARE(primaCella, std::string("2100"));
    QCOMPARE(b.m.legenda.ScalaEnergie[0], 1000.0);
    QCOMPARE(b.m.legenda.ScalaEnergie[1], 4000.0);
}

void TestAnalisi::savingCommands()
{
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    b.azione("NonMostrareLaTabella_CHK")->trigger();
    QVERIFY(b.esegui("Analisi_singola_MEN"));
    const QString uscite = dir.filePath(u"uscite"_s);
    QVERIFY(QDir().mkpath(uscite));

    // Cancelled dialogs write nothing.
    b.dialoghi.clear();
    for (const char* comando :
         {"SalvaRisultati_MEN", "SalvaImmagini_MEN", "SalvaTabellaCollisioniSingole_MEN"})
        b.azione(comando)->trigger();
    QCOMPARE(QDir(uscite).entryList(QDir::Files), QStringList());
    QCOMPARE(b.dialoghi.size(), 3);

    struct Caso {
        const char* comando;
        QString nome;
        QString schema;
        QString filtro;
    };
    // The names come from the settings of the run that made the results, not from the boxes as
    // they are now.
    b.trova<QLineEdit>("TempoDistrazione_TXT")->setText(u"2,5"_s);
    // This run makes the results with 2,5; the box then changes to 4 with no new run, so a 4 in a
    // proposed name would mean that it was read from the box.
    QVERIFY(b.esegui("Analisi_singola_MEN"));
    b.trova<QLineEdit>("TempoDistrazione_TXT")->setText(u"4"_s);
    const Caso casi[] = {
        {"SalvaRisultati_MEN", u"rete1 - riepilogo 2,5"_s, u"*.txt"_s, u"file di testo|*.txt"_s},
        {"SalvaImmagini_MEN", u"rete1 - collisioni 2,5"_s, u"*.png"_s, u"Immagine PNG|*.png"_s},
        {"SalvaTabellaCollisioniSingole_MEN", u"rete1 - tabella 2,5"_s, u"*.txt"_s, u"file di testo|*.txt"_s},
    };
    for (const Caso& c : casi) {
        b.dialoghi.clear();
        // The proposed name has no extension, so the path given as the user's choice adds the one
        // that fits the pattern.
        b.scelte << uscite + u'/' + c.nome + (c.schema == u"*.png"_s ? u".png"_s : u".txt"_s);
        b.azione(c.comando)->trigger();
        QCOMPARE(b.dialoghi.size(), 1);
        QCOMPARE(b.dialoghi[0].nomeProposto, c.nome);
        QCOMPARE(b.dialoghi[0].schema, c.schema);
        QCOMPARE(b.dialoghi[0].filtro, c.filtro);
    }
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));

    // The report: the console's lines in Latin-1, each ended by CR LF.
    const QByteArray rapporto = leggi(uscite + u"/rete1 - riepilogo 2,5.txt"_s);
    QCOMPARE(rapporto, (b.console().join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    // In Latin-1 the degree sign is the single byte B0. The escape ends at the colon; a
    // hexadecimal digit in that place would be taken as part of it.
    QVERIFY(rapporto.contains("Angolo   0\xB0:\t25000,0000\t"));

    // The table: the headers, then the three rows.
    const QList<QByteArray> righe = leggi(uscite + u"/rete1 - tabella 2,5.txt"_s).split('\n');
    // Header, three rows and the empty piece after the last line feed. The carriage return stays
    // on each line, which is why the expected header ends with one.
    QCOMPARE(righe.size(), 5);
    QCOMPARE(righe[0], QByteArray("Istante\tV.Esa.\tVel.\tAng.\tTem.FR\tV.FR\tVel.FR\tAn.FR\tAng.E\tEnerg.\t"
                                  "Tem.SX\tV.SX\tVel.SX\tAn.SX\tAng.E\tEnerg.\tTem.DX\tV.DX\tVel.Dx\tAn.DX\t"
                                  "Ang.E\tEnerg.\tDis.FR\tDis.SX\tDis.DX\tGrav.FR\tGrav.SX\tGrav.DX\tmassa\t"
                                  "m.FR\tm.SX\tm.DX\tE.e.FR\tE.c.FR\tE.e.SX\tE.c.SX\tE.e.DX\tE.c.DX\r"));
    QVERIFY(righe[1].startsWith("0,5\t1\t36\t"));
    QCOMPARE(righe[4], QByteArray());

    // The picture: the energy map as shown, nothing else.
    const QImage immagine(uscite + u"/rete1 - collisioni 2,5.png"_s);
    const QImage mappa = b.trova<MapView>("Disegno_IMG")->immagine();
    QCOMPARE(immagine.size(), mappa.size());
    QVERIFY(immagine.convertToFormat(QImage::Format_ARGB32) == mappa.convertToFormat(QImage::Format_ARGB32));

    // With "Do not show individual collisions table" the saved table is the header line alone.
    b.azione("NonMostrareLaTabella_CHK")->trigger();
    QVERIFY(b.esegui("Analisi_singola_MEN"));
    QCOMPARE(b.tabella()->rowCount(), 0);
    b.scelte << uscite + u"/vuota.txt"_s;
    b.azione("SalvaTabellaCollisioniSingole_MEN")->trigger();
    // One line feed means the header was written and ended properly, with no row after it.
    QCOMPARE(leggi(uscite + u"/vuota.txt"_s).count('\n'), 1);
}

void TestAnalisi::completionSignalSamples()
{
    // 450 Hz for 180 ms, 380 Hz for 100 ms, 450 Hz for 180 ms.
    const auto campioni = campioniSegnaleCompletamento(8000);
    QCOMPARE(campioni.size(), std::size_t(1440 + 800 + 1440));
    // Counts the sign changes between neighbours from `da` up to but not including `a`. Starting
    // one past `da` keeps the comparison inside a single tone.
    const auto passaggi = [&](std::size_t da, std::size_t a) {
        int n = 0;
        for (std::size_t i = da + 1; i < a; ++i)
            n += (campioni[i - 1] < 0) != (campioni[i] < 0);
        return n;
    };
    // A tone changes sign twice per period: 450 x 0.18 = 81 periods give 162 changes, 380 x 0.1 =
    // 38 give 76. The tolerance of 2 allows for the ends of each tone.
    QVERIFY(qAbs(passaggi(0, 1440) - 162) <= 2);
    QVERIFY(qAbs(passaggi(1440, 2240) - 76) <= 2);
    QVERIFY(qAbs(passaggi(2240, 3680) - 162) <= 2);
}

void TestAnalisi::settingsAreCheckedBeforeARun_data()
{
    QTest::addColumn<QByteArray>("casella");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("etichetta");
    QTest::newRow("negative time") << QByteArray("TempoDistrazione_TXT") << u"-1"_s
                                   << u"Maximum distraction time [s]"_s;
    QTest::newRow("zero time") << QByteArray("TempoDistrazione_TXT") << u"0"_s
                               << u"Maximum distraction time [s]"_s;
    // Numbers are read with a comma, so the point makes this text invalid instead of turning it
    // into another value.
    QTest::newRow("decimal point") << QByteArray("TempoDistrazione_TXT") << u"2.5"_s
                                   << u"Maximum distraction time [s]"_s;
    // The time becomes part of the output names, as in "rete1 - riepilogo 2,5", where a slash and
    // dots would lead to another folder.
    QTest::newRow("unsafe in a file name")
        << QByteArray("TempoDistrazione_TXT") << u"../3"_s << u"Maximum distraction time [s]"_s;
    QTest::newRow("zero scale") << QByteArray("scala_TXT") << u"0"_s << u"Graphic drawing scale"_s;
    QTest::newRow("letters") << QByteArray("LatoArea_TXT") << u"abc"_s << u"Grid size"_s;
    QTest::newRow("negative energy") << QByteArray("LimiteEnergiaMinima_TXT") << u"-5"_s
                                     << u"Min. energy threshold"_s;
    QTest::newRow("wide angle") << QByteArray("Angolo_TXT") << u"100"_s << u"Angle"_s;
    // 1000 is a valid number on its own; it is refused for the size of the maps it would give with
    // this working area. Its message therefore lacks the hint about the comma, which the test
    // allows for by the row's name.
    QTest::newRow("maps too large") << QByteArray("scala_TXT") << u"1000"_s << u"Graphic drawing scale"_s;
}

void TestAnalisi::settingsAreCheckedBeforeARun()
{
    QFETCH(QByteArray, casella);
    QFETCH(QString, testo);
    QFETCH(QString, etichetta);
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    b.trova<QLineEdit>(casella.constData())->setText(testo);
    for (const char* comando : {"Analisi_singola_MEN", "Analisi_multipla_MEN"}) {
        // Both commands must give their own message, so the count starts again for each.
        b.messaggi.clear();
        QSignalSpy fine(&b.w, &TMenuGEN::analisiConclusa);
        b.azione(comando)->trigger();
        QCOMPARE(b.messaggi.size(), 1);
        QVERIFY2(b.messaggi[0].contains(u'"' + etichetta + u'"'), qPrintable(b.messaggi[0]));
        if (QByteArray(QTest::currentDataTag()) != "maps too large")
            QVERIFY2(b.messaggi[0].contains(u"the decimal separator is a comma"_s),
                     qPrintable(b.messaggi[0]));
        QVERIFY(!b.w.occupato());
        QTest::qWait(20);
        QCOMPARE(fine.size(), 0); // no run started
    }
    // The multiple run is the one that would have written something, and it must stop before
    // making any result.
    QCOMPARE(fileScritti(dir.path()), QStringList{});
}

void TestAnalisi::aDatasetWhoseLoadFailedIsNotAnalysed()
{
    // The second half of the file does not load: what was built stays on show, but it is not the
    // dataset, and a single run says so, naming the line.
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    QByteArray testo = leggi(dir.filePath(u"rete1.txt"_s));
    testo.replace("\r\n3,5\t2\t0\t", "\r\n3,5\t2\tveloce\t");
    scriviFile(dir.filePath(u"rete1.txt"_s), testo);
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY(!b.m.dataset.traiettorie.empty());
    // Drops the message of the failed load, so that the next count covers the run alone.
    b.messaggi.clear();
    QSignalSpy fine(&b.w, &TMenuGEN::analisiConclusa);
    b.azione("Analisi_singola_MEN")->trigger();
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"not loaded completely"_s), qPrintable(b.messaggi[0]));
    QVERIFY2(b.messaggi[0].contains(u"line 16, column 3"_s), qPrintable(b.messaggi[0]));
    QTest::qWait(20);
    QCOMPARE(fine.size(), 0);
}

void TestAnalisi::filesThatAreNoDatasetsAreSkippedInAMultipleRun()
{
    // A report saved beside the trajectories by "Save results": the next multiple run analyses
    // the real files, names the report in its console and writes its results.
    QTemporaryDir dir;
    scriviCartellaDue(dir.path());
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    QVERIFY(b.esegui("Analisi_singola_MEN"));
    // Saved directly in the folder of the datasets and with their extension, so the file list
    // takes it in like any trajectory file.
    b.scelte << dir.filePath(u"rete1 - riepilogo 3.txt"_s);
    b.azione("SalvaRisultati_MEN")->trigger();
    b.apri(dir.filePath(u"rete1.txt"_s)); // the file list now holds the report too
    QCOMPARE(b.trova<QListWidget>("Lista_File_LST")->count(), 3);

    bool riuscita = false;
    QVERIFY(b.esegui("Analisi_multipla_MEN", &riuscita));
    QVERIFY2(riuscita, qPrintable(b.messaggi.join(u'\n')));
    // Two files are counted although the list holds three. The count is not the last line here,
    // because the skipped report is named after it.
    QVERIFY(b.console().contains(u"File analizati:\t2"_s));
    QCOMPARE(b.console().last(),
             u"File non analizzato, non e' un file di traiettorie:\trete1 - riepilogo 3.txt"_s);
    QVERIFY(QFile::exists(dir.filePath(u"Tabelle/Valori medi 3 L.0.txt"_s)));
}

void TestAnalisi::aBlankLineAtTheEndOfAFileIsNoError()
{
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    // The old content is read completely before the file is written again. Its last row already
    // ends in CR LF, so one more makes an empty line.
    scriviFile(dir.filePath(u"rete1.txt"_s), leggi(dir.filePath(u"rete1.txt"_s)) + "\r\n");
    Banco b;
    b.apri(dir.filePath(u"rete1.txt"_s));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    // One entry for each of the instants 0 to 11; the blank line must not add a thirteenth.
    QCOMPARE(b.m.dataset.traiettorie.size(), std::size_t(12));
    bool riuscita = false;
    QVERIFY(b.esegui("Analisi_singola_MEN", &riuscita));
    QVERIFY(riuscita);
}

QTEST_MAIN(TestAnalisi)
#include "test_analisi.moc"
