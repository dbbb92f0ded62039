/*
 * Drives the application's animation window through its buttons and boxes, then checks the maps,
 * the time text and the messages collected. Each test builds its own Banco, so no dataset, message
 * or time passes from one test to the next. Tests that need trajectories call apriIncrocio first,
 * while the step test without a table relies on nothing having been loaded. The instant travels as
 * text: a test writes the text of one instant in the time box, clicks, and compares the box and
 * the frame with the instant expected.
 */
#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/animation/animazione.h"
#include "app/application.h"
#include "app/mapview.h"
#include "app/menuge.h"

#include "core/analysis/animazione.h"

#include "supporto/banco.h"

using namespace Qt::StringLiterals;

namespace {

/// The application with the animation window.
struct Banco : BancoApplicazione {
    // The cast gives null if the window is of another class; the first test checks this, the
    // others dereference it straight away.
    TAnimazione* a = qobject_cast<TAnimazione*>(app.finestre().Animazione);

    void apriIncrocio()
    {
        // The path is queued before the slot runs, because the slot asks for its file while it is
        // running.
        scelte << QStringLiteral(SONNAMBULO_SAMPLES "/incrocio/incrocio.txt");
        w.CaricaTraiettorie_CORVINA_MENClick();
    }

    // The search by object name starts at the main window, where the maps live, and gives null
    // when no child has that name.
    MapView* mappa(const char* nome) { return w.findChild<MapView*>(QString::fromUtf8(nome)); }
    QString tempo(int istante)
    {
        // Uses the model's own formatter, so call it after the load: the text must carry the same
        // decimal separator as the window's.
        return QString::fromStdString(m.formato.general(core::tempoIstante(m.dataset.traiettorie, istante)));
    }
};

/// The pixels of `mappa` of the given colour, ignoring alpha blending: red well above the rest.
int pixelRossi(const QImage& mappa)
{
    int n = 0;
    // Only opaque pure red counts: 0xFFFF0000 adds one, while a blended 0xFFFE0000 adds nothing.
    for (int y = 0; y < mappa.height(); ++y)
        for (int x = 0; x < mappa.width(); ++x)
            n += mappa.pixel(x, y) == 0xFFFF0000u ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs the private slots in the order declared; the one ending in _data fills the rows for
// its namesake instead of being a test.
class TestAnimazione : public QObject {
    Q_OBJECT

private slots:
    void shownByTheResultsMenu();
    void stepsWithoutATableSaySo();
    void forwardAndBackLocateByTheTimeText();
    void boxThatDoesNotConvertIsNamed_data();
    void boxThatDoesNotConvertIsNamed();
    void backgroundStretchedAndNudged();
    void playStopsAtTheLastInstant();
    void doubleClickedRowReplaysItsCollision();
};

void TestAnimazione::shownByTheResultsMenu()
{
    Banco b;
    QVERIFY(b.a);
    QAction* voce = b.w.findChild<QAction*>(u"Animazione_MEN"_s);
    QVERIFY(voce->isEnabled());
    voce->trigger();
    QVERIFY(b.a->isVisible());
    QCOMPARE(b.a->windowTitle(), u"Animation"_s);
    QVERIFY(b.a->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(b.a->istante_TXT->text(), u"0"_s);
    QCOMPARE(b.a->avanti_BTN->text(), u"forward"_s);
    QCOMPARE(b.a->indietro_BNT->text(), u"back"_s);
    QCOMPARE(b.a->CaricaSfondo_IMG->text(), u"Load background"_s);
}

void TestAnimazione::stepsWithoutATableSaySo()
{
    Banco b;
    for (QPushButton* pulsante : {b.a->avanti_BTN, b.a->indietro_BNT}) {
        // Cleared on each pass, so the count of one belongs to this click alone.
        b.messaggi.clear();
        pulsante->click();
        QCOMPARE(b.messaggi.size(), 1);
        QVERIFY2(b.messaggi[0].contains(u"No trajectory table"_s), qPrintable(b.messaggi[0]));
        QVERIFY(b.mappa("Disegno_IMG")->immagine().isNull());
    }
    // Play stops at once.
    b.messaggi.clear();
    // The click checks the button, and the failed step has to uncheck it again. The single message
    // shows that the failure isn't repeated at every interval.
    b.a->Riproduci_BTN->click();
    QTRY_VERIFY(!b.a->Riproduci_BTN->isChecked());
    QCOMPARE(b.messaggi.size(), 1);
}

void TestAnimazione::forwardAndBackLocateByTheTimeText()
{
    Banco b;
    b.apriIncrocio();
    QVERIFY(!b.m.dataset.traiettorie.empty());
    // Meaningful only after the check above: an empty table would give -1.
    const int ultimo = static_cast<int>(b.m.dataset.traiettorie.size()) - 1;
    MapView* mappa = b.mappa("Disegno_IMG");

    b.a->avanti_BTN->click();
    QCOMPARE(b.a->istante_TXT->text(), b.tempo(1));
    QCOMPARE(b.a->quadro().istante, 1);
    QCOMPARE(mappa->immagine().size(),
             QSize(qRound(b.m.dataset.AreaLavoroX * 2), qRound(b.m.dataset.AreaLavoroY * 2)));
    // The step starts from the text in the box, not from the instant last drawn: instant 1 is on
    // the map, the box is set to 20, and forward gives 21.
    b.a->istante_TXT->setText(b.tempo(20));
    b.a->avanti_BTN->click();
    QCOMPARE(b.a->istante_TXT->text(), b.tempo(21));
    QVERIFY(b.a->quadro().rete);
    // Going back differs in what it draws: the frame of instant 20 has neither the network nor any
    // collisions, whereas forward to 21 had the network.
    b.a->indietro_BNT->click();
    QCOMPARE(b.a->istante_TXT->text(), b.tempo(20));
    QVERIFY(!b.a->quadro().rete);
    QVERIFY(b.a->quadro().colpi.empty());

    // A time that names no instant, and the last instant going forward: instant 0, the text kept.
    for (const QString& testo : {u"10,52"_s, b.tempo(ultimo)}) {
        b.a->istante_TXT->setText(testo);
        b.a->avanti_BTN->click();
        QCOMPARE(b.a->quadro().istante, 0);
        QCOMPARE(b.a->istante_TXT->text(), testo);
    }
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
}

void TestAnimazione::boxThatDoesNotConvertIsNamed_data()
{
    QTest::addColumn<QString>("casella");
    QTest::addColumn<QString>("nome");
    QTest::newRow("time") << u"istante_TXT"_s << u"Animation: time [s]"_s;
    QTest::newRow("scale") << u"scala_TXT"_s << u"Graphic drawing scale"_s;
    QTest::newRow("angle") << u"Angolo_TXT"_s << u"Angle"_s;
    QTest::newRow("distraction") << u"TempoDistrazione_TXT"_s << u"Maximum distraction time [s]"_s;
}

void TestAnimazione::boxThatDoesNotConvertIsNamed()
{
    QFETCH(QString, casella);
    QFETCH(QString, nome);
    Banco b;
    b.apriIncrocio();
    // A first step that succeeds puts an image on the map; without it the comparison of keys would
    // have nothing painted to protect.
    b.a->avanti_BTN->click();
    // The cache key changes whenever an image is replaced or modified, so an equal key proves that
    // nothing was painted without comparing pixels.
    const qint64 prima = b.mappa("Disegno_IMG")->immagine().cacheKey();
    QLineEdit* box = b.a->findChild<QLineEdit*>(casella);
    // The rows name boxes of both windows, so the main window is tried when the animation window
    // has no such box.
    if (!box)
        box = b.w.findChild<QLineEdit*>(casella);
    QVERIFY(box);
    // The letter makes the text invalid whether the decimal separator is a comma or a point.
    box->setText(u"2.x"_s);
    b.a->avanti_BTN->click();
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u'"' + nome + u'"'), qPrintable(b.messaggi[0]));
    // The step stopped before painting: the map and the time are as they were.
    QCOMPARE(b.mappa("Disegno_IMG")->immagine().cacheKey(), prima);
}

void TestAnimazione::backgroundStretchedAndNudged()
{
    QTemporaryDir dir;
    const QString immagine = dir.filePath(u"sfondo.png"_s);
    QImage sfondo(100, 50, QImage::Format_RGB32);
    sfondo.fill(Qt::darkCyan);
    QVERIFY(sfondo.save(immagine));
    const QString rotta = dir.filePath(u"rotta.jpg"_s);
    {
        // The inner scope destroys the QFile, which flushes and closes it before the window tries
        // to read the picture.
        QFile f(rotta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    Banco b;
    b.m.dataset.AreaLavoroX = 200.0;
    b.m.dataset.AreaLavoroY = 100.0;
    MapView* mappa = b.mappa("Mappa_IMG");
    b.scelte << immagine;
    b.a->CaricaSfondo_IMG->click();
    QCOMPARE(b.dialoghi.size(), 1);
    QCOMPARE(b.dialoghi[0].schema, u"*.jpg;*.png"_s);
    QVERIFY(b.dialoghi[0].filtro.startsWith(u"immagine|*.jpg;*.png|"_s));
    QCOMPARE(mappa->immagine().size(), QSize(100, 50));
    // The picture keeps its 100 × 50 pixels and only its displayed size is stretched, to twice the
    // work area: 200 × 2 by 100 × 2.
    QCOMPARE(mappa->dimensione(), QSizeF(400, 200));
    QCOMPARE(mappa->posizione(), QPointF(0, 0));

    // Two steps right and one left leave x at 1; one down and two up leave y at -1, since y grows
    // downwards.
    b.a->destra_BTN->click();
    b.a->destra_BTN->click();
    b.a->giu_TXT->click();
    b.a->su_BTN->click();
    b.a->su_BTN->click();
    b.a->sinistra_BTN->click();
    QCOMPARE(mappa->posizione(), QPointF(1, -1));
    QCOMPARE(b.a->x_TXT->text(), u"1"_s);
    QCOMPARE(b.a->y_TXT->text(), u"-1"_s);

    // A file that is no picture: a message, and the background stays where and what it was.
    const qint64 prima = mappa->immagine().cacheKey();
    b.scelte << rotta;
    b.a->CaricaSfondo_IMG->click();
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"cannot be read"_s), qPrintable(b.messaggi[0]));
    QCOMPARE(mappa->immagine().cacheKey(), prima);
    QCOMPARE(mappa->posizione(), QPointF(1, -1));
    QCOMPARE(b.a->x_TXT->text(), u"1"_s);

    // Loaded again: back at (0, 0).
    b.scelte << immagine;
    b.a->CaricaSfondo_IMG->click();
    QCOMPARE(mappa->posizione(), QPointF(0, 0));
    QCOMPARE(b.a->y_TXT->text(), u"0"_s);
}

void TestAnimazione::playStopsAtTheLastInstant()
{
    Banco b;
    b.apriIncrocio();
    const int ultimo = static_cast<int>(b.m.dataset.traiettorie.size()) - 1;
    // Four steps remain from here, so reaching the last instant takes repeated steps and not just
    // the first.
    b.a->istante_TXT->setText(b.tempo(ultimo - 4));
    b.a->Riproduci_BTN->click();
    QVERIFY(b.a->inRiproduzione());
    // The window keeps running its events between steps: the wait below is its event loop.
    QTRY_VERIFY_WITH_TIMEOUT(!b.a->inRiproduzione(), kAttesaMs);
    QVERIFY(!b.a->Riproduci_BTN->isChecked());
    QCOMPARE(b.a->istante_TXT->text(), b.tempo(ultimo));
    QCOMPARE(b.a->quadro().istante, ultimo);

    // Switched off, it stops where it is.
    b.a->istante_TXT->setText(b.tempo(10));
    b.a->Riproduci_BTN->click();
    // Waiting for instant 11 makes sure that playing has really begun before it is switched off.
    QTRY_COMPARE_WITH_TIMEOUT(b.a->istante_TXT->text(), b.tempo(11), kAttesaMs);
    b.a->Riproduci_BTN->click();
    QVERIFY(!b.a->inRiproduzione());
    // Read after the click instead of assuming instant 11, because another step may have run in
    // between.
    const QString fermo = b.a->istante_TXT->text();
    // Three intervals are enough for a timer still running to move the text.
    QTest::qWait(3 * TAnimazione::kIntervalloRiproduzioneMs);
    QCOMPARE(b.a->istante_TXT->text(), fermo);
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
}

void TestAnimazione::doubleClickedRowReplaysItsCollision()
{
    Banco b;
    b.apriIncrocio();
    b.w.findChild<QAction*>(u"NonMostrareLaTabella_CHK"_s)->trigger();
    QSignalSpy fine(&b.w, &TMenuGEN::analisiConclusa);
    b.w.findChild<QAction*>(u"Analisi_singola_MEN"_s)->trigger();
    // wait() sees only signals that arrive while it runs, so the analysis has to finish through
    // the event loop.
    QVERIFY(fine.wait(kAttesaMs));
    auto* tabella = b.w.findChild<QTableView*>(u"Tabella_TXT"_s);
    QVERIFY(tabella->model()->rowCount() > 0);

    // A row from 5 s on: its collision comes after the first N = 6 instants.
    int riga = -1;
    for (int r = 0; r < tabella->model()->rowCount() && riga < 0; ++r)
        if (tabella->model()->index(r, 0).data().toString() == u"5"_s)
            riga = r;
    QVERIFY(riga >= 0);
    // The row of the view is used as an index into the results, so both must keep the same order.
    const core::ReplayDellaRiga atteso =
        core::replayDellaRiga(b.m.dataset.traiettorie, b.m.formato, b.m.risultati.tabella[riga]);

    b.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));
    // The row must be scrolled into view in an exposed window, or the centre of its rectangle
    // would fall outside the viewport.
    tabella->scrollTo(tabella->model()->index(riga, 0));
    const QRect cella = tabella->visualRect(tabella->model()->index(riga, 0));
    // An item view reports a double click only on a cell it has already seen pressed, hence the
    // single click first.
    QTest::mouseClick(tabella->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::mouseDClick(tabella->viewport(), Qt::LeftButton, {}, cella.center());
    QVERIFY(b.a->isVisible());
    QCOMPARE(b.a->istante_TXT->text(), b.tempo(atteso.istante));
    QCOMPARE(b.a->quadro().istante, atteso.istante);
    const auto& colpi = b.a->quadro().colpi;
    // Other collisions may be in the same frame, so it is enough that one matches the examined
    // instant and entry and has projections to draw.
    QVERIFY(std::any_of(colpi.begin(), colpi.end(), [&](const core::ColpoAnimato& c) {
        return c.istante == atteso.esaminata.istante && c.voce == atteso.esaminata.voce &&
               !c.proiezioni.empty();
    }));
    QVERIFY(pixelRossi(b.mappa("Disegno_IMG")->immagine()) > 0); // the crosses
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
}

QTEST_MAIN(TestAnimazione)
#include "test_animazione.moc"
