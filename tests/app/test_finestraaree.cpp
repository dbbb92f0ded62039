/*
 * Drives the dangerous-area windows inside a running application and checks their layout, legend
 * dragging, drawing and saving. Each test builds its own Banco, finds a FinestraAree by object
 * name, triggers actions or sends mouse events, then reads back widgets, messages and files. The
 * last test goes end to end: it writes a small trajectory file, loads it, waits for the analysis
 * and follows the resulting 75000 J into a pixel and into a saved table. The order load, analysis,
 * save matters, since saving without results only produces messages.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/application.h"
#include "app/areas/finestraaree.h"
#include "app/mapview.h"
#include "app/menuge.h"

#include "supporto/banco.h"
#include "supporto/traiettorie.h"

using namespace Qt::StringLiterals;

namespace {

struct Banco : BancoApplicazione {
    // Searches the children of the main window recursively and returns null when none has both
    // this name and this type. The window stays owned by the main window, so the pointer is good
    // only while the Banco lives.
    FinestraAree* finestra(const char* classe)
    {
        return w.findChild<FinestraAree*>(QString::fromUtf8(classe));
    }
};

/// Car 1 at 36 km/h towards car 2 standing at x = 30 m: three straight-on collisions of 25000 J
/// at x = 30 m, y = 30 m.
void scriviAccodamento(const QString& percorso)
{
    QByteArray testo = kIntestazioneTraiettorie;
    // Up to 15 significant digits with a decimal comma: 2.5 becomes "2,5".
    const auto n = [](double v) { return QByteArray::number(v, 'g', 15).replace('.', ','); };
    // One row per car and instant, with 0.5 s between instants. The last coordinate pairs are
    // corners of a 4 by 2 m rectangle that starts at x and spans y from 28 to 30.
    const auto riga = [&](int k, int id, double x, double v) {
        testo += n(k * 0.5) + '\t' + QByteArray::number(id) + '\t' + n(v) + '\t' + n(x) + "\t30\t4\t2\t0\t" +
                 n(x + 4) + "\t30\t" + n(x + 4) + "\t28\t" + n(x) + "\t28\t1000\r\n";
    };
    // Car 1 advances 5 m every 0.5 s, which is 10 m/s or the 36 km/h written in its rows. Its last
    // row, k = 4, covers x from 20 to 24 m, still short of car 2 at 30 m; car 2 goes on alone up
    // to 5.5 s.
    for (int k = 0; k < 12; ++k) {
        if (k <= 4)
            riga(k, 1, 5.0 * k, 36);
        riga(k, 2, 30, 0);
    }
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

// Delivers the move synchronously, so the caller can check the effect on the next line. A move has
// no button of its own: the event's button is NoButton and the held ones travel in `pulsanti`.
void muovi(QWidget* w, QPointF punto, Qt::MouseButtons pulsanti)
{
    QMouseEvent e(QEvent::MouseMove, punto, w->mapToGlobal(punto), Qt::NoButton, pulsanti, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// QTest runs the private slots in the order declared here; the slot ending in _data only supplies
// rows to the test of the same name.
class TestFinestraAree : public QObject {
    Q_OBJECT

private slots:
    void oneClassConfiguredPerMember_data();
    void oneClassConfiguredPerMember();
    void legendsAreDraggedWithTheLeftButton();
    void savingBeforeAnyAnalysisSaysSoAndWritesNothing();
    void singleRunDrawsTheWindowsAndShowsTheTotal();
};

// Each row gives an object name, the menu item that opens it, the exact title and size, and the
// name prefixes of its maps and legends. Prefixes repeat between windows, as "DisegnoCollisioni"
// does for total energy and collisions, so panes have to be looked up from their own window and
// not from the main one.
void TestFinestraAree::oneClassConfiguredPerMember_data()
{
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("voce");
    QTest::addColumn<QString>("titolo");
    QTest::addColumn<QSize>("dimensione");
    QTest::addColumn<QString>("mappa");
    QTest::addColumn<QString>("legenda");
    QTest::newRow("total energy") << u"TAreeDiEnergiaTotale"_s << u"Mostra_Aree_Energia_Totale_MEN"_s
                                  << u"Aree di energia"_s << QSize(980, 590) << u"DisegnoCollisioni"_s
                                  << u"LegendaCollisioni"_s;
    QTest::newRow("max energy") << u"TAreeDiEnergiaMax"_s << u"Mostra_Aree_Energia_Max_MEN"_s
                                << u"Aree con energia massima"_s << QSize(980, 590) << u"DisegnoEnergia"_s
                                << u"LegendaEnergia"_s;
    QTest::newRow("collisions") << u"TAreeDiCollisione"_s << u"Mostra_Aree_Numero_Collisioni_MEN"_s
                                << u"Areee di collisione"_s << QSize(980, 590) << u"DisegnoCollisioni"_s
                                << u"LegendaCollisioni"_s;
    QTest::newRow("average speed") << u"TAreeDiVettoreVelocitaMedia"_s
                                   << u"Mostra_Aree_VettoreVelocita_Media_MEN"_s
                                   << u"Aree di collisione con vettore velocita'"_s << QSize(980, 560)
                                   << u"DisegnoVettoreVelocita"_s << u"LegendaVettoreVelocita"_s;
    QTest::newRow("injured") << u"TAreeDiFeriti"_s << u"Mostra_Aree_Feriti_MEN"_s
                             << u"Numero di feriti con cinture"_s << QSize(980, 560) << u"DisegnoFeriti"_s
                             << u"LegendaFeriti"_s;
}

void TestFinestraAree::oneClassConfiguredPerMember()
{
    QFETCH(QString, classe);
    QFETCH(QString, voce);
    QFETCH(QString, titolo);
    QFETCH(QSize, dimensione);
    QFETCH(QString, mappa);
    QFETCH(QString, legenda);
    Banco b;
    FinestraAree* f = b.finestra(classe.toUtf8().constData());
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), titolo);
    QVERIFY(!f->isVisible());

    b.w.findChild<QAction*>(voce)->trigger();
    // The size is compared only once the window is on screen, because showing it can still change
    // the geometry.
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->size(), dimensione);

    // Vehicle-vehicle top left, vehicle-obstacle top right, total below left, each in a scroll area
    // with its map and its legend.
    const QStringList pannelli{u"VeicoloVeicolo"_s, u"VeicoloOstacolo"_s, u"Totale"_s};
    const QList<QPoint> celle{{0, 0}, {1, 0}, {0, 1}};
    for (int n = 0; n < 3; ++n) {
        auto* scorrimento = f->findChild<QScrollArea*>(mappa + u'_' + pannelli[n] + u"_SCR"_s);
        QVERIFY2(scorrimento, qPrintable(pannelli[n]));
        // The grid reports row then column, while `celle` holds points as (column, row), hence the
        // swap in the comparison: the total pane, (0, 1), is column 0, row 1.
        const int indice = f->GridPanelLayout_Mappe->indexOf(scorrimento);
        int riga = -1, colonna = -1, r = 0, c = 0;
        f->GridPanelLayout_Mappe->getItemPosition(indice, &riga, &colonna, &r, &c);
        QCOMPARE(QPoint(colonna, riga), celle[n]);
        auto* immagine = f->findChild<MapView*>(mappa + u'_' + pannelli[n] + u"_IMG"_s);
        auto* leggenda = f->findChild<MapView*>(legenda + u'_' + pannelli[n] + u"_IMG"_s);
        QVERIFY(immagine && leggenda);
        QVERIFY(scorrimento->widget()->isAncestorOf(immagine) &&
                scorrimento->widget()->isAncestorOf(leggenda));
        QCOMPARE(leggenda->posizione(), QPointF(10, 30));
        QVERIFY(leggenda->trascinabile());
        QVERIFY(!immagine->trascinabile());
        QCOMPARE(immagine->contextMenuPolicy(), Qt::CustomContextMenu);
    }
    QStringList testi;
    for (QAction* a : f->PopupMenu1->actions())
        testi << a->text();
    QCOMPARE(testi, QStringList({u"Salva immagini"_s, u"Salva tabelle"_s}));
}

void TestFinestraAree::legendsAreDraggedWithTheLeftButton()
{
    Banco b;
    FinestraAree* f = b.finestra("TAreeDiMorti");
    MapView* legenda = f->legende[2];
    QCOMPARE(legenda->posizione(), QPointF(10, 30));
    // These two moves come first, while the legend is still at its start, so a reaction to the
    // right button or to a plain hover would show up as a changed position.
    muovi(legenda, QPointF(200, 100), Qt::RightButton);
    muovi(legenda, QPointF(200, 100), Qt::NoButton);
    QCOMPARE(legenda->posizione(), QPointF(10, 30));
    // The centre jumps under the pointer: 10 + 200 - 280 / 2, 30 + 100 - 230 / 2.
    muovi(legenda, QPointF(200, 100), Qt::LeftButton);
    QCOMPARE(legenda->posizione(), QPointF(70, 15));
    QCOMPARE(f->legende[0]->posizione(), QPointF(10, 30)); // each legend moves alone
}

void TestFinestraAree::savingBeforeAnyAnalysisSaysSoAndWritesNothing()
{
    QTemporaryDir dir;
    Banco b;
    // Points the output at an empty temporary folder, so that anything written by mistake is found
    // by the listing at the end.
    b.app.modello().dataset.CartellaDelFile = dir.path().toStdString();
    FinestraAree* f = b.finestra("TAreeDiEnergiaTotale");
    f->Salva_Immagini->trigger();
    f->Salva_Matrici->trigger();
    // One message for each of the two commands.
    QCOMPARE(b.messaggi.size(), 2);
    QVERIFY(b.messaggi[0].contains(u"no dangerous areas to save yet"_s));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestFinestraAree::singleRunDrawsTheWindowsAndShowsTheTotal()
{
    QTemporaryDir dir;
    scriviAccodamento(dir.filePath(u"rete1.txt"_s));
    Banco b;
    b.scelte << dir.filePath(u"rete1.txt"_s);
    b.w.CaricaTraiettorie_CORVINA_MENClick();
    // The option is off at start and triggering toggles it; without it the run would not ask for
    // the area analysis.
    b.azione("AnalisiAree_CHK")->trigger();
    // The spy exists before the command starts, and wait() counts only a signal emitted while it
    // is waiting, so the analysis has to conclude from the event loop and not inside trigger().
    QSignalSpy fine(&b.w, &TMenuGEN::analisiConclusa);
    b.azione("Analisi_singola_MEN")->trigger();
    QVERIFY(fine.wait(kAttesaMs));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));

    FinestraAree* totale = b.finestra("TAreeDiEnergiaTotale");
    QVERIFY(totale->isVisible());
    const core::Modello& m = b.app.modello();
    // Metres times the default drawing scale of 2 pixels per metre.
    const QSizeF dimensione(m.dataset.AreaLavoroX * 2, m.dataset.AreaLavoroY * 2);
    for (FinestraAree* f : b.w.findChildren<FinestraAree*>()) {
        QVERIFY2(f->disegnata(), qPrintable(f->objectName()));
        QCOMPARE(f->mappe[0]->dimensione(), dimensione);
        QCOMPARE(f->legende[0]->dimensione(), QSizeF(260, 230));
    }
    // The three collisions of 25000 J lie in cell (6, 6) of 5 m: x and y 30..35 m, that is pixels
    // 60..70 at scale 2. The vehicle-vehicle pane holds the maximum there: band 9.
    const QImage vv = totale->mappe[0]->immagine().convertToFormat(QImage::Format_ARGB32);
    const QColor cella = QColor::fromRgba(vv.pixel(65, 65));
    QCOMPARE(cella.rgb() & 0xFFFFFF, qRgb(0x8B, 0, 0) & 0xFFFFFF);
    // Opacity 0.6: 153 of 255, give or take the painter's 8-bit blending.
    QVERIFY2(qAbs(cella.alpha() - 153) <= 1, qPrintable(QString::number(cella.alpha())));
    // Pixel 85 is 42.5 m at scale 2, so cell 8, where no collision falls.
    QCOMPARE(qAlpha(vv.pixel(85, 85)), 0); // an empty cell is in band 0: nothing

    // "Salva immagini" and "Salva tabelle" of the pop-up menu write into "Tabelle".
    totale->Salva_Immagini->trigger();
    totale->Salva_Matrici->trigger();
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QStringList scritti = QDir(dir.filePath(u"Tabelle"_s)).entryList(QDir::Files, QDir::Name);
    QStringList attesi;
    // Three panes with a map, a table and a legend each make nine files. The 3 in the names is the
    // distraction time of the run. Both lists are sorted, so the order of writing does not matter.
    for (const QString& pannello : {u"Veicolo-Veicolo "_s, u"Veicolo-Ostacolo "_s, u"Totale "_s})
        attesi << u"Aree energia totale "_s + pannello + u"3  L.0.png"_s
               << u"Aree energia totale "_s + pannello + u"3  L.0.txt"_s
               << u"Aree energia totale "_s + pannello + u"Legenda 3  L.0.png"_s;
    attesi.sort();
    QCOMPARE(scritti, attesi);
    QFile tabella(dir.filePath(u"Tabelle/Aree energia totale Veicolo-Veicolo 3  L.0.txt"_s));
    QVERIFY(tabella.open(QIODevice::ReadOnly));
    const QList<QByteArray> righe = tabella.readAll().split('\n');
    QVERIFY(righe[0].startsWith("VehicleVehicle\t0\t5\t10\t"));
    QVERIFY(righe[7].startsWith("30\t0,0\t0,0\t0,0\t0,0\t0,0\t0,0\t75000,0\t"));

    // The files take the settings of the run that made the results, whatever the boxes say now;
    // a file that cannot be written is named.
    b.w.findChild<QLineEdit*>(u"TempoDistrazione_TXT"_s)->setText(u"2,5"_s);
    const QString bloccato = dir.filePath(u"Tabelle/Aree energia totale Veicolo-Ostacolo 3  L.0.txt"_s);
    QVERIFY(QFile::remove(bloccato));
    // A folder takes the place of the file, with a child inside, so opening that path for writing
    // must fail.
    QVERIFY(QDir().mkpath(bloccato + u"/x"_s));
    totale->Salva_Matrici->trigger();
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"Aree energia totale Veicolo-Ostacolo 3  L.0.txt"_s),
             qPrintable(b.messaggi[0]));
    // The box now says 2,5, but the names still carry the 3 of the finished run.
    QVERIFY(!QFile::exists(dir.filePath(u"Tabelle/Aree energia totale Veicolo-Veicolo 2,5  L.0.txt"_s)));
}

QTEST_MAIN(TestFinestraAree)
#include "test_finestraaree.moc"
