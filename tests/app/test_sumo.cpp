// The main window with the SUMO simulator's files: its network, vehicle types and polygons, its
// trajectories in one frame with the network, the runs over a folder of them, and a faulty file.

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

struct Banco : BancoApplicazione {
    /// "Open SUMO trajectories" on `file`.
    bool apri(const QString& file)
    {
        scelte << file;
        return carica("CaricaTraiettorie_SUMO_MEN");
    }
};

/// The test scenario's files copied into `dir`, with a second trajectory file "mano.xml".
void copiaScenario(const QTemporaryDir& dir)
{
    const QString incrocio = QStringLiteral(SONNAMBULO_TEST_DATA "/sumo/incrocio/");
    for (const QString& nome :
         {u"fcd.xml.gz"_s, u"incrocio.net.xml"_s, u"incrocio.rou.xml"_s, u"incrocio.poly.xml"_s})
        QVERIFY(QFile::copy(incrocio + nome, dir.filePath(nome)));
    QVERIFY(
        QFile::copy(QStringLiteral(SONNAMBULO_TEST_DATA "/sumo/mano/fcd.xml"), dir.filePath(u"mano.xml"_s)));
}

} // namespace

class TestSumo : public QObject {
    Q_OBJECT

private slots:
    void networkTypesPolygonsThenTrajectories();
    void networkOpenedAfterwardsMovesTheDataset();
    void faultyFilesAreNamedAndLeaveNothingToAnalyse();
};

void TestSumo::networkTypesPolygonsThenTrajectories()
{
    QTemporaryDir dir;
    copiaScenario(dir);
    Banco b;
    for (const char* nome : {"incrocio.net.xml", "incrocio.rou.xml", "incrocio.poly.xml"}) {
        b.scelte << dir.filePath(QString::fromUtf8(nome));
        b.azione("Carica_Rete_SUMO_MEN")->trigger();
    }
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QCOMPARE(b.dialoghi[0].filtro, u"File SUMO: rete, tipi di veicolo, poligoni|*.xml;*.xml.gz"_s);
    QVERIFY(b.m.rete.Archi.size() > 8);
    QVERIFY(b.m.dataset.sumo.cornice.has_value());
    QCOMPARE(b.m.dataset.sumo.tipi.at("furgone").massa, 3000.0);
    QCOMPARE(b.m.rete.Ostacoli.size(), std::size_t{3}); // the guardrail's two segments and the pole

    QVERIFY(b.apri(dir.filePath(u"fcd.xml.gz"_s)));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QCOMPARE(b.dialoghi.last().filtro, u"File SUMO con le traiettorie|*.xml;*.xml.gz"_s);
    QCOMPARE(b.w.windowTitle(), QStringLiteral("Analisi distrazione alla guida - Ardenza - fcd"));
    QVERIFY(b.m.dataset.TipoFileinput == core::FormatoTraiettorie::Sumo);
    auto* lista = b.w.findChild<QListWidget*>(u"Lista_File_LST"_s);
    QCOMPARE(lista->count(), 2); // the network, routes and polygons are no datasets
    QCOMPARE(lista->item(0)->text(), u"fcd.xml.gz"_s);
    QCOMPARE(lista->item(1)->text(), u"mano.xml"_s);

    QVERIFY(b.riesce("Analisi_singola_MEN"));
    QVERIFY(b.m.risultati.acc.CollFr > 0);
    QVERIFY(b.riesce("Analisi_multipla_MEN"));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QVERIFY(QFile::exists(dir.filePath(u"Tabelle/Valori medi 3 L.0.txt"_s)));
}

void TestSumo::networkOpenedAfterwardsMovesTheDataset()
{
    QTemporaryDir dir;
    copiaScenario(dir);
    Banco b;
    QVERIFY(b.apri(dir.filePath(u"mano.xml"_s)));
    const core::TPointF prima = b.m.dataset.traiettorie[1][0].VeicoloDisegno_Vettore_Spigoli[0];

    // The dataset is read again in the network's frame: moved by the difference of the frames.
    QSignalSpy caricate(&b.w, &TMenuGEN::traiettorieCaricate);
    b.scelte << dir.filePath(u"incrocio.net.xml"_s);
    b.azione("Carica_Rete_SUMO_MEN")->trigger();
    QVERIFY(!caricate.isEmpty() || caricate.wait(kAttesaMs));
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QVERIFY(b.m.dataset.sumo.cornice.has_value());
    const core::TPointF dopo = b.m.dataset.traiettorie[1][0].VeicoloDisegno_Vettore_Spigoli[0];
    // Alone, the file's footprints start 10 m inside the corner; the network reaches further left.
    QVERIFY(dopo.X > prima.X);
    QCOMPARE(b.m.dataset.NomeDelFile, std::string("mano"));
}

void TestSumo::faultyFilesAreNamedAndLeaveNothingToAnalyse()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"guasto.xml"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<fcd-export>\n<timestep time=\"0\">\n<vehicle id=\"a\" x=\"1\" y=\"2\" angle=\"veloce\" "
            "speed=\"3\"/>\n</timestep>\n</fcd-export>\n");
    f.close();
    Banco b;
    QVERIFY(b.apri(dir.filePath(u"guasto.xml"_s)));
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"line 3, column 1"_s), qPrintable(b.messaggi[0]));
    QVERIFY2(b.messaggi[0].contains(u"angle"_s), qPrintable(b.messaggi[0]));
    QVERIFY(b.m.dataset.traiettorie.empty());

    // A trajectory file is no network: refused by its root element, the network left as it was.
    b.scelte << dir.filePath(u"guasto.xml"_s);
    b.azione("Carica_Rete_SUMO_MEN")->trigger();
    QCOMPARE(b.messaggi.size(), 2);
    QVERIFY2(b.messaggi[1].contains(u"its root element is <fcd-export>"_s), qPrintable(b.messaggi[1]));
    QVERIFY(b.m.rete.Archi.empty());
    QVERIFY(!b.m.dataset.sumo.cornice.has_value());
}

QTEST_MAIN(TestSumo)
#include "test_sumo.moc"
