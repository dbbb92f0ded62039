// The main window with comma-separated trajectory files: opening one, its conversion, and the
// conversion offered during the runs over a folder of them.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/application.h"
#include "app/menuge.h"

#include "core/model/modello.h"

#include "supporto/banco.h"

using namespace Qt::StringLiterals;

namespace {

// Adds one step to the bench: queue the answers first, then trigger the menu entry that uses them
// up. The returned value is no proof of a good load, since it is true for a faulty file as well,
// so tests must also look at messaggi and the dataset.
struct Banco : BancoApplicazione {
    /// "Open SSAM trajectories" on `file`, the conversion answered with `conversione`.
    bool apri(const QString& file, const QString& conversione = {})
    {
        // The order matters: the first answer goes to the open dialog, the second to the save
        // dialog of the conversion. Left at its default, the second answer cancels the conversion.
        scelte << file << conversione;
        return carica("CaricaTraiettorie_SSAM_MEN");
    }
};

/// Car 1 driving along +X towards car 2 standing 30 m ahead, instants 0..11 at 0.5 s.
void scriviAccodamento(const QString& percorso)
{
    QByteArray testo;
    for (int k = 1; k <= 15; ++k)
        testo += "intestazione " + QByteArray::number(k) + "\r\n";
    for (int k = 0; k < 12; ++k) {
        // Two steps per second: k = 3 gives "1.5" and k = 4 gives "2".
        const QByteArray t = QByteArray::number(k / 2) + (k % 2 ? ".5" : "");
        testo += t + "\r\n";
        // Car 1 exists only in the first five instants. Its rear moves 5 m per half second, which
        // agrees with the 36 km/h in its row; at k = 4 its front is at 24, still 6 m short of car
        // 2's rear at 30.
        if (k <= 4)
            testo += t + ",1,0,1," + QByteArray::number(5 * k + 4) + ",10," + QByteArray::number(5 * k) +
                     ",10,4,2,36,0\r\n";
        testo += t + ",2,0,1,34,10,30,10,4,2,0,0\r\n";
    }
    QFile f(percorso);
    // On failure QVERIFY leaves only this helper, and the calling test carries on with the failure
    // recorded.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

} // namespace

// Qt Test runs the private slots in the order declared. Each one builds its own folder and bench,
// so none depends on another.
class TestSsam : public QObject {
    Q_OBJECT

private slots:
    void openOffersTheConversion();
    void cancelledConversionWritesNothing();
    void faultyFileLeavesNothingToAnalyse();
    void individualRunOffersTheConversionOfEachFile();
};

void TestSsam::openOffersTheConversion()
{
    // Declared before the bench, so that the window is destroyed before its folder is removed.
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"a.csv"_s));
    scriviAccodamento(dir.filePath(u"b.csv"_s));
    // An empty text file beside the two datasets, which the file list must leave out.
    QFile(dir.filePath(u"c.txt"_s)).open(QIODevice::WriteOnly);
    Banco b;
    QVERIFY(b.azione("CaricaTraiettorie_SSAM_MEN")->isEnabled());
    QVERIFY(b.apri(dir.filePath(u"a.csv"_s), dir.filePath(u"a.txt"_s)));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));

    QCOMPARE(b.dialoghi.size(), 2);
    QCOMPARE(b.dialoghi[0].schema, u"*.csv"_s);
    QCOMPARE(b.dialoghi[0].filtro, u"File SSAM con le traiettorie|*.csv"_s);
    QCOMPARE(b.dialoghi[1].schema, u"*.txt"_s);
    QCOMPARE(b.dialoghi[1].filtro, u"file di testo|*.txt"_s);
    QCOMPARE(b.dialoghi[1].nomeProposto, u"a"_s);
    QCOMPARE(b.w.windowTitle(), QStringLiteral("Analisi distrazione alla guida - Ardenza - a"));
    auto* lista = b.w.findChild<QListWidget*>(u"Lista_File_LST"_s);
    // Only a.csv and b.csv count, although c.txt and the newly converted a.txt lie in the same
    // folder.
    QCOMPARE(lista->count(), 2);
    QCOMPARE(lista->item(1)->text(), u"b.csv"_s);
    QVERIFY(b.m.dataset.TipoFileinput == core::FormatoTraiettorie::Ssam);
    // One entry per instant, including the seven in which car 2 is alone.
    QCOMPARE(b.m.dataset.traiettorie.size(), std::size_t{12});
    QVERIFY(leggi(dir.filePath(u"a.txt"_s))
                .startsWith("\xEF\xBB\xBFTABELLA RISULTATI TEMPORALI importata da SSAM\r\n"));

    // The dataset analyses as any other.
    QVERIFY(b.riesce("Analisi_singola_MEN"));
    QVERIFY(b.m.risultati.acc.CollFr > 0);
}

void TestSsam::cancelledConversionWritesNothing()
{
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"a.csv"_s));
    Banco b;
    QVERIFY(b.apri(dir.filePath(u"a.csv"_s)));
    QCOMPARE(b.dialoghi.size(), 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"a.csv"_s});
    // Declining the conversion does not undo the load: the dataset stays ready for analysis.
    QVERIFY(!b.m.dataset.traiettorie.empty());
    QVERIFY(!b.w.occupato());
}

void TestSsam::faultyFileLeavesNothingToAnalyse()
{
    QTemporaryDir dir;
    QByteArray testo;
    for (int k = 1; k <= 15; ++k)
        testo += "intestazione\r\n";
    testo += "0\r\n0,1,0,1,15,5,10,5,5,2,36,0\r\n0.5\r\n0.5,1,0,1,16,5,11,5,5,2,veloce,0\r\n";
    QFile f(dir.filePath(u"guasto.csv"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
    // Closed here so that the buffered text is on disk before the window reads it.
    f.close();
    Banco b;
    QVERIFY(b.apri(dir.filePath(u"guasto.csv"_s), dir.filePath(u"guasto.txt"_s)));
    QCOMPARE(b.dialoghi.size(), 1); // no conversion offered
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"line 19, column 11"_s), qPrintable(b.messaggi[0]));
    // The valid first instant is dropped too: no partial dataset is kept.
    QVERIFY(b.m.dataset.traiettorie.empty());
    b.azione("Analisi_singola_MEN")->trigger();
    QCOMPARE(b.messaggi.size(), 2); // no dataset loaded
}

void TestSsam::individualRunOffersTheConversionOfEachFile()
{
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"a.csv"_s));
    scriviAccodamento(dir.filePath(u"b.csv"_s));
    QDir().mkpath(dir.filePath(u"conversioni"_s));
    Banco b;
    QVERIFY(b.apri(dir.filePath(u"a.csv"_s)));
    // Forgets the two dialogs of the opening, so that the counts below cover the run alone.
    b.dialoghi.clear();

    // Individually: asked once per file, the run waiting for each answer.
    b.azione("AnalizzaFileSingolarmente_CHK")->setChecked(true);
    // Saves a's conversion and cancels b's. The tables of b checked below show that a cancelled
    // conversion does not keep its file from being analysed.
    b.scelte << dir.filePath(u"conversioni/a.txt"_s) << QString();
    QVERIFY(b.riesce("Analisi_multipla_MEN"));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QCOMPARE(b.dialoghi.size(), 2);
    QCOMPARE(b.dialoghi[0].nomeProposto, u"a"_s);
    QCOMPARE(b.dialoghi[1].nomeProposto, u"b"_s);
    QCOMPARE(QDir(dir.filePath(u"conversioni"_s)).entryList(QDir::Files), QStringList{u"a.txt"_s});
    QVERIFY(QFile::exists(dir.filePath(u"Tabelle b/Valori medi 3 L.0.txt"_s)));

    // Combined: never asked.
    b.dialoghi.clear();
    b.azione("AnalizzaFileSingolarmente_CHK")->setChecked(false);
    QVERIFY(b.riesce("Analisi_multipla_MEN"));
    QCOMPARE(b.dialoghi.size(), 0);
    QVERIFY(QFile::exists(dir.filePath(u"Tabelle/Valori medi 3 L.0.txt"_s)));
}

// The .moc include has to follow, because a class with Q_OBJECT is declared in this source file
// rather than in a header.
QTEST_MAIN(TestSsam)
#include "test_ssam.moc"
