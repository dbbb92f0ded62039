/*
 * Compares folders of small generated trajectory files through the comparison window, then checks
 * its table, chart and saved files against the core functions and against the batch program run on
 * the same folders. The fixture writes the files, replaces the folder dialog and the message box
 * with lambdas, and queues the folder that each click will ask for. A queued folder is used once,
 * so it must be added just before the click that needs it.
 */
#include <QAction>
#include <QBoxPlotSeries>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/application.h"
#include "app/comparison/finestraconfronto.h"
#include "app/menuge.h"

#include "core/analysis/rapportoconfronto.h"
#include "core/text/numberformat.h"

#include "supporto/banco.h"
#include "supporto/traiettorie.h"

using namespace Qt::StringLiterals;

namespace {

// QString::number ignores the locale and writes a point, which becomes the comma the files use:
// 0.5 gives "0,5" and 10 stays "10".
QString numero(double d)
{
    return QString::number(d).replace(u'.', u',');
}

/// A trajectory text file at 0.5 s: car 1 at 36 km/h drives at car 2 standing `distanza` m ahead,
/// seen at instants 0..`ultimo`; car 2 at every instant of 0..11.
void scriviAccodamento(const QString& file, int ultimo, double distanza)
{
    QFile out(file);
    // A failed check returns from this function only: the test is marked failed, but the caller
    // goes on.
    QVERIFY(out.open(QIODevice::WriteOnly));
    QByteArray testo = kIntestazioneTraiettorie;
    const auto riga = [&](int k, int id, double x, double v) {
        // The pairs at the end go round a rectangle 4 long and 2 wide: (x, 10), (x + 4, 10), (x +
        // 4, 8), (x, 8).
        testo += (numero(k * 0.5) + u'\t' + QString::number(id) + u'\t' + numero(v) + u'\t' + numero(x) +
                  u"\t10\t4\t2\t0\t"_s + numero(x + 4) + u"\t10\t"_s + numero(x + 4) + u"\t8\t"_s +
                  numero(x) + u"\t8\t1000\r\n"_s)
                     .toUtf8();
    };
    for (int k = 0; k < 12; ++k) {
        // 36 km/h is 10 m/s, so 5 m for each 0.5 s. After the last instant car 1 has no more rows:
        // with `ultimo` = 4 the file holds 5 + 12 = 17 rows.
        if (k <= ultimo)
            riga(k, 1, 5.0 * k, 36);
        riga(k, 2, distanza, 0);
    }
    out.write(testo);
}

/// The application with the comparison window shown, its folder dialog answered from `cartelle`
/// and the messages collected; two alternatives of two replications each on disk.
struct Banco {
    // Declared first because the references and pointers below are taken from it. The lambdas set
    // in the constructor capture this, so the fixture must not be moved or copied.
    Application app{false};
    TMenuGEN& w = app.menu();
    FinestraConfronto* f = qobject_cast<FinestraConfronto*>(app.finestre().Confronto);
    QStringList cartelle;
    QStringList messaggi;
    QTemporaryDir dir;

    Banco()
    {
        w.messaggio = [this](const QString& testo, QMessageBox::Icon) { messaggi << testo; };
        w.findChild<QAction*>(u"Confronto_MEN"_s)->trigger();
        f->sceltaCartella = [this](const QString&) {
            // An empty queue answers with an empty string, as a cancelled folder dialog does.
            return cartelle.isEmpty() ? QString() : cartelle.takeFirst();
        };
        QDir(dir.path()).mkpath(u"A"_s);
        QDir(dir.path()).mkpath(u"B"_s);
        // When car 1 is last seen its front is at 5 · k + 4, so the gaps left are 30 - 24 = 6 m
        // and 26 - 19 = 7 m in A, against 16 m and 30 m in B.
        scriviAccodamento(percorso(u"A/r1.txt"_s), 4, 30.0);
        scriviAccodamento(percorso(u"A/r2.txt"_s), 3, 26.0);
        scriviAccodamento(percorso(u"B/r1.txt"_s), 4, 40.0);
        scriviAccodamento(percorso(u"B/r2.txt"_s), 2, 44.0);
    }
    QString percorso(const QString& nome) const { return dir.filePath(nome); }

    /// Adds the folders through "Add folder..." and compares, waiting for the end.
    bool confronta(const QStringList& scelte)
    {
        for (const QString& c : scelte) {
            cartelle << c;
            f->Aggiungi_BTN->click();
        }
        QSignalSpy fine(f, &FinestraConfronto::concluso);
        f->Confronta_BTN->click();
        // False means that the signal didn't come within 60 s; a comparison ending in an error
        // must emit it too.
        return fine.wait(60000);
    }
};

} // namespace

class TestConfronto : public QObject {
    Q_OBJECT

private slots:
    void theWindowComparesAsTheBatchCommandDoes();
    void aFolderWithoutTrajectoriesIsReported();
};

void TestConfronto::theWindowComparesAsTheBatchCommandDoes()
{
    Banco b;
    QVERIFY(b.f->isVisible());
    QVERIFY(!b.f->Confronta_BTN->isEnabled());
    QVERIFY(b.confronta({b.percorso(u"A"_s), b.percorso(u"B"_s)}));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    const core::EsitoConfronto& e = b.f->esito();
    QCOMPARE(e.alternative.size(), std::size_t{2});
    QCOMPARE(e.alternative[1].alternativa.nome, std::string("B"));

    // The table: one row per figure against A, the p-values as the report prints them.
    QCOMPARE(b.f->Risultati_TAB->rowCount(), static_cast<int>(core::FigureDataset().size()));
    QCOMPARE(b.f->Risultati_TAB->item(0, 0)->text(), u"collisions"_s);
    QCOMPARE(b.f->Risultati_TAB->item(0, 1)->text(), u"B - A"_s);
    QCOMPARE(b.f->Risultati_TAB->horizontalHeaderItem(7)->text(), u"p Welch"_s);
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    const core::ConfrontoFigura& c = e.confronti[0];
    // The same flag decides both the text expected and the bold type, so the two can't disagree.
    const bool significativo = c.welch.p < core::LivelloSignificativita;
    QCOMPARE(b.f->Risultati_TAB->item(0, 7)->text(),
             QString::fromStdString(core::testoPConfronto(c.welch.p, significativo, f)));
    QCOMPARE(b.f->Risultati_TAB->item(0, 7)->font().bold(), significativo);
    // The box plot of the figure chosen: a box per alternative.
    const auto serie = b.f->Grafico->chart()->series();
    QCOMPARE(serie.size(), 1);
    QCOMPARE(qobject_cast<QBoxPlotSeries*>(serie[0])->count(), 2);

    // "Save all..." writes the batch command's files; the per-dataset rows are the same bytes.
    b.cartelle << b.percorso(u"app"_s);
    b.f->Salva_BTN->click();
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QProcess batch;
    // The alternatives get the names of their folders, the ones the window gives them, since names
    // end up in the files compared.
    batch.start(QStringLiteral(SONNAMBULO_BATCH),
                {u"compare"_s, u"A="_s + b.percorso(u"A"_s), u"B="_s + b.percorso(u"B"_s), u"--out"_s,
                 b.percorso(u"batch"_s)});
    QVERIFY(batch.waitForFinished(120000));
    QCOMPARE(batch.exitCode(), 0);
    for (const QString& nome : {u"datasets.csv"_s, u"comparison.csv"_s, u"comparison.txt"_s}) {
        const QByteArray app = leggi(b.percorso(u"app/"_s + nome));
        // Checked first because two empty readings would compare equal.
        QVERIFY2(!app.isEmpty(), qPrintable(nome));
        QCOMPARE(app, leggi(b.percorso(u"batch/"_s + nome)));
    }
    QVERIFY(QFile::exists(b.percorso(u"app/boxplot_collisions_per_vh.png"_s)));
    QVERIFY(QFile::exists(b.percorso(u"app/difference_B_A.png"_s)));
}

void TestConfronto::aFolderWithoutTrajectoriesIsReported()
{
    Banco b;
    QDir(b.dir.path()).mkpath(u"vuota"_s);
    // The comparison still concludes here; the failure shows in the message, in the empty outcome,
    // even though folder A is good, and in the disabled save button.
    QVERIFY(b.confronta({b.percorso(u"A"_s), b.percorso(u"vuota"_s)}));
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"holds no trajectory file"_s), qPrintable(b.messaggi[0]));
    QVERIFY(b.f->esito().alternative.empty());
    QVERIFY(!b.f->Salva_BTN->isEnabled());
}

QTEST_MAIN(TestConfronto)
#include "test_confronto.moc"
