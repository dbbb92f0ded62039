#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/application.h"
#include "app/menuge.h"
#include "app/zones/dettaglioaree.h"
#include "app/zones/disegnozone.h"
#include "app/zones/proprietazona.h"

#include "core/analysis/analisizone.h"
#include "core/model/modello.h"

#include "supporto/banco.h"

using namespace Qt::StringLiterals;

namespace {

/// The application with the zones window.
struct Banco : BancoApplicazione {
    TDettaglioAree& zone = *app.finestre().DettaglioAree;

    Banco()
    {
        // The decimal comma of a session that has loaded trajectories, in which the tables were saved.
        app.modello().formato.setDecimalSeparator(',');
    }
    std::vector<core::Zona>& lista() { return app.modello().ListaZone; }
};

/// The eight grid tables of the default names (`celle` × `celle` cells of 5 m) and a 100 × 100 picture beside
/// them; each cell of a table holds 1 + its row × 10 + its column, the dead 0,5 and the injured 0,25.
QString scriviGriglie(const QTemporaryDir& dir, int celle = 10)
{
    const QString cartella = dir.filePath(u"Tabelle"_s);
    QDir().mkpath(cartella);
    for (const auto& c : core::ColonneTabelleZone()) {
        QByteArray t = "Total";
        for (int k = 0; k < celle; ++k)
            t += '\t' + QByteArray::number(k * 5);
        t += "\r\n";
        for (int r = 0; r < celle; ++r) {
            t += QByteArray::number(r * 5);
            for (int k = 0; k < celle; ++k) {
                QByteArray v = QByteArray::number(1 + r * 10 + k) + ",0";
                if (c.membro == core::MembroAree::Morti)
                    v = "0,5";
                if (c.membro == core::MembroAree::Feriti)
                    v = "0,25";
                t += '\t' + v;
            }
            t += "\r\n";
        }
        QFile f(cartella + u'/' +
                QString::fromStdString(core::nomeFileAree(c.membro, core::PannelloAree::Totale,
                                                          core::FileAree::Tabella, "3", "0")));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(t);
    }
    QImage immagine(100, 100, QImage::Format_ARGB32);
    immagine.fill(Qt::white);
    const QString png = cartella + u"/Aree energia totale Totale 3  L.0.png"_s;
    immagine.save(png);
    return png;
}

void mouse(QWidget* w, QEvent::Type tipo, QPointF punto, Qt::MouseButton pulsante, Qt::MouseButtons premuti)
{
    QMouseEvent e(tipo, punto, w->mapToGlobal(punto), pulsante, premuti, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void trascina(QWidget* w, QPointF da, QPointF a)
{
    mouse(w, QEvent::MouseButtonPress, da, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, (da + a) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, a, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, a, Qt::LeftButton, Qt::NoButton);
}

QString cella(const TDettaglioAree& z, int riga, int colonna)
{
    const QTableWidgetItem* c = z.Tabella_Zone_TXT->item(riga, colonna);
    return c ? c->text() : QString();
}

} // namespace

class TestDettaglioAree : public QObject {
    Q_OBJECT

private slots:
    void addDragSnapAndAnalyse();
    void contextMenuActsOnTheZoneClicked();
    void zoneFileRoundTripAndFailedImport();
    void settingsThatDoNotConvertAnalyseNothing();
    void tablesBeforeAnyAnalysis();
    void flowsOverTheMainWindowsFilesStopAndGoOn();
};

void TestDettaglioAree::addDragSnapAndAnalyse()
{
    QTemporaryDir dir;
    Banco b;
    const QString png = scriviGriglie(dir);
    QVERIFY(!png.isEmpty());
    b.w.scala_TXT->setText(u"2"_s);
    // A session that has loaded no trajectories: the picture's tables set the decimal comma.
    b.app.modello().formato.setDecimalSeparator('.');
    b.w.findChild<QAction*>(u"Dettaglio_Aree_MEN"_s)->trigger();
    QVERIFY(b.zone.isVisible());

    // The grid picture: its folder holds the tables; the message comes before the dialog.
    b.scelte << png;
    b.zone.ImpostaAnalisiPrecedente_IMG->click();
    QCOMPARE(b.messaggi.value(0),
             u"Seleziona il file di una griglia qualsiasi nella cartella \"Tabelle\"\r\n\r\n"
             "Select any grid file in the \"Tabelle\" folder"_s);
    QCOMPARE(b.dialoghi.value(0).filtro, u"Grid network|*.png"_s);
    QCOMPARE(QDir(b.zone.CartellaGriglie), QDir(dir.filePath(u"Tabelle"_s)));
    QCOMPARE(b.zone.Disegno_IMG->size(), QSize(100, 100));
    QCOMPARE(b.app.modello().formato.decimalSeparator, ',');

    // A new zone: five cells a side, named after the time, at the top of the visible part.
    b.zone.AggiungiZona_IMG->click();
    QCOMPARE(b.lista().size(), std::size_t(1));
    const core::Zona nuova = b.lista()[0];
    QVERIFY(
        QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d$"_s).match(QString::fromStdString(nuova.nome)).hasMatch());
    QCOMPARE(nuova.Width, 50.0f);
    QCOMPARE(nuova.Height, 50.0f);
    QCOMPARE(nuova.X, 50.0f);
    QCOMPARE(nuova.Y, 0.0f);

    // Dragged: the centre follows the pointer, then the zone snaps (X 27 → 30, Y 22 → 20 at s = 2, a = 5).
    QWidget* disegno = b.zone.Disegno_IMG;
    trascina(disegno, QPointF(75, 25), QPointF(52, 47));
    QCOMPARE(b.lista()[0].X, 30.0f);
    QCOMPARE(b.lista()[0].Y, 20.0f);
    // Resized from its bottom-right square: 38 × 24 px snap to 40 × 20.
    trascina(disegno, QPointF(30 + 50 - 2, 20 + 50 - 2), QPointF(30 + 38, 20 + 24));
    QCOMPARE(b.lista()[0].Width, 40.0f);
    QCOMPARE(b.lista()[0].Height, 20.0f);

    // Analysed: columns 3..6 and rows 2..3 of the tables (cells 1 + r·10 + c).
    QSignalSpy fine(&b.zone, &TDettaglioAree::analisiZoneConclusa);
    b.messaggi.clear();
    b.zone.AnalizzaZone_IMG->click();
    QVERIFY(fine.wait(kAttesaMs) || fine.size() == 1);
    QCOMPARE(fine.at(0).at(0).toBool(), true);
    QCOMPARE(b.zone.Tabella_Zone_TXT->rowCount(), 4);
    QCOMPARE(cella(b.zone, 0, 8), u"Vector speed difference"_s);
    QCOMPARE(cella(b.zone, 3, 1), u"15"_s);
    QCOMPARE(cella(b.zone, 3, 3), u"20"_s);
    const int somma = (24 + 25 + 26 + 27) + (34 + 35 + 36 + 37);
    QCOMPARE(cella(b.zone, 3, 5), QString::number(somma));
    QCOMPARE(cella(b.zone, 3, 6), u"30,5"_s);
    QCOMPARE(cella(b.zone, 3, 7), u"37"_s);
    QCOMPARE(cella(b.zone, 3, 10), u"4"_s);
    QCOMPARE(cella(b.zone, 3, 11), u"2"_s);
    QCOMPARE(cella(b.zone, 3, 12), u"6"_s);
    QCOMPARE(cella(b.zone, 3, 14), u"0"_s);
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].startsWith(u"Work time: 00:00:"_s), qPrintable(b.messaggi[0]));
}

void TestDettaglioAree::contextMenuActsOnTheZoneClicked()
{
    Banco b;
    b.zone.impostaGriglia(u"5"_s, u"2"_s);
    b.lista() = {{"A", 0, 0, 20, 20}, {"a", 40, 40, 20, 20}};
    // A right click on the second zone, whose name differs from the first one's in case only.
    QContextMenuEvent evento(QContextMenuEvent::Mouse, QPoint(50, 50),
                             b.zone.Disegno_IMG->mapToGlobal(QPoint(50, 50)));
    QCoreApplication::sendEvent(b.zone.Disegno_IMG, &evento);
    QVERIFY(b.zone.Menu_Zone_MEN->isVisible());
    b.zone.Menu_Zone_MEN->hide();

    // "Set dimension": the dialog shows the zone in metres; "Save" moves and snaps it.
    b.zone.Ridimensiona_Zona_MEN->trigger();
    TDettaglioAree_Proprieta* d = b.zone.Proprieta;
    QVERIFY(d->isVisible());
    QCOMPARE(d->indice, 1);
    QCOMPARE(d->Nome_TXT->text(), u"a"_s);
    QCOMPARE(d->X_TXT->text(), u"20"_s);
    QCOMPARE(d->Larghezza_TXT->text(), u"10"_s);
    d->X_TXT->setText(u"2,5"_s);
    d->Larghezza_TXT->setText(u"-1"_s);
    d->Conferma_BTN->click();
    QVERIFY(d->isVisible()); // a negative size is refused, the zone untouched
    QCOMPARE(b.messaggi.size(), 1);
    QCOMPARE(b.lista()[1].X, 40.0f);
    d->Larghezza_TXT->setText(u"13,5"_s);
    d->Nome_TXT->setText(u"Nuova"_s);
    d->Conferma_BTN->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(b.lista()[1], (core::Zona{"Nuova", 0.0f, 40.0f, 30.0f, 20.0f}));

    // "Delete zone" on the second one leaves the first.
    b.zone.apriMenuZona(1, QPoint());
    b.zone.Menu_Zone_MEN->hide();
    b.zone.Elimina_Zona_MEN->trigger();
    QCOMPARE(b.lista().size(), std::size_t(1));
    QCOMPARE(b.lista()[0].nome, std::string("A"));
}

void TestDettaglioAree::zoneFileRoundTripAndFailedImport()
{
    QTemporaryDir dir;
    Banco b;
    b.zone.impostaGriglia(u"5"_s, u"1,1"_s);
    b.zone.deltaTempo_TXT->setText(u"0,5"_s);
    b.lista() = {{"Nord", 16.6f, 0, 5.6f, 5.6f}, {"Sud \xC3\xA8", 55, 11, 11, 22}};
    const QString zon = dir.filePath(u"zone.zon"_s);
    b.scelte << zon;
    b.zone.SalvaZone_IMG->click();
    QCOMPARE(b.dialoghi.value(0).filtro, u"Network zones|*.zon"_s);
    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    const QByteArray testo = leggi(zon);
    QVERIFY(testo.startsWith(
        "\xEF\xBB\xBF"
        "Dimensione celle della griglia in metri\r\n5\r\nScala della rete\r\n1,1\r\n"
        "Delta istante temporale\r\n0,5\r\nnome\tx\ty\tlarghezza\taltezza\r\nNord\t15\t0\t5\t5\r\n"));
    const std::vector<core::Zona> salvate = b.lista();

    // Read back into another window state: the same zones and texts.
    b.zone.EliminaTutteLeZone_IMG->click();
    b.zone.impostaGriglia(u"7"_s, u"3"_s);
    b.scelte << zon;
    b.zone.ImportaZone_IMG->click();
    QCOMPARE(b.lista(), salvate);
    QCOMPARE(b.zone.LatoArea(), u"5"_s);
    QCOMPARE(b.zone.scala(), u"1,1"_s);
    QCOMPARE(b.zone.deltaTempo_TXT->text(), u"0,5"_s);

    // A faulty file names its line and field; the zones and texts held stay.
    QFile rotto(dir.filePath(u"rotto.zon"_s));
    QVERIFY(rotto.open(QIODevice::WriteOnly));
    rotto.write("D\r\n9\r\nS\r\n9\r\nT\r\n9\r\nnome\r\nX\t1\t2\t3\t4\r\nY\t1\t2\tlargo\t4\r\n");
    rotto.close();
    b.scelte << rotto.fileName();
    b.zone.ImportaZone_IMG->click();
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"line 9"_s) && b.messaggi[0].contains(u"field width"_s),
             qPrintable(b.messaggi[0]));
    QCOMPARE(b.lista(), salvate);
    QCOMPARE(b.zone.LatoArea(), u"5"_s);

    // Cancelling the import still snaps the zones held.
    b.lista()[0].X = 27.0f;
    b.zone.ImportaZone_IMG->click();
    const double celle = static_cast<double>(b.lista()[0].X) / 1.1 / 5;
    QVERIFY(b.lista()[0].X != 27.0f);
    QVERIFY(std::abs(celle - 5) < 1e-4);
}

void TestDettaglioAree::settingsThatDoNotConvertAnalyseNothing()
{
    QTemporaryDir dir;
    Banco b;
    scriviGriglie(dir);
    b.zone.CartellaGriglie = dir.filePath(u"Tabelle"_s);
    b.lista() = {{"z", 27, 0, 50, 50}};
    for (const auto& [lato, scala] : {std::pair{u"0"_s, u"2"_s}, std::pair{u"5"_s, u"due"_s}}) {
        b.zone.impostaGriglia(lato, scala);
        b.messaggi.clear();
        QSignalSpy fine(&b.zone, &TDettaglioAree::analisiZoneConclusa);
        b.zone.AnalizzaZone_IMG->click();
        QCOMPARE(fine.size(), 0);
        QCOMPARE(b.messaggi.size(), 1);
        QCOMPARE(b.lista()[0].X, 27.0f);
        QCOMPARE(b.zone.Tabella_Zone_TXT->rowCount(), 1);
    }
    // "Flow Sum" with no file listed: the grid columns, then a clear message.
    b.zone.impostaGriglia(u"5"_s, u"2"_s);
    b.zone.AnalizzaFlussi_CHK->setChecked(true);
    b.zone.impostaAsincrono(false);
    b.messaggi.clear();
    b.zone.AnalizzaZone_IMG->click();
    QCOMPARE(b.zone.Tabella_Zone_TXT->rowCount(), 4);
    QVERIFY(!cella(b.zone, 3, 5).isEmpty());
    QCOMPARE(b.messaggi.size(), 1);
    QVERIFY2(b.messaggi[0].contains(u"Flow Sum"_s), qPrintable(b.messaggi[0]));
}

void TestDettaglioAree::tablesBeforeAnyAnalysis()
{
    QTemporaryDir dir;
    Banco b;
    b.scelte << dir.filePath(u"tabella.txt"_s) << dir.filePath(u"quadrivio.txt"_s);
    b.zone.SalvaTabella_IMG->click();
    b.zone.EsportaPerQuadrivio_IMG->click();
    QCOMPARE(b.dialoghi.value(0).filtro, u"Tabella come testo tabulato|*.txt"_s);
    QCOMPARE(b.dialoghi.value(1).filtro, u"Tabella per Quadrivio|*.txt"_s);
    QCOMPARE(leggi(dir.filePath(u"tabella.txt"_s)), QByteArray(15, '\t') + "\r\n");
    QCOMPARE(leggi(dir.filePath(u"quadrivio.txt"_s)),
             QByteArray("Zone_Name\tZone_X\tZone_Y\tZone_Width\tZone_Height\tEnergy_Total\tEnergy_Average\t"
                        "Energy_Max\tdV_Total\tdV_Average\tDead_Seatbelts\tInjured_Seatbelts\tDead_Injured\t"
                        "Collision\tFlow_Total\tTravel_Time\r\n"));
}

void TestDettaglioAree::flowsOverTheMainWindowsFilesStopAndGoOn()
{
    QTemporaryDir dir;
    Banco b;
    scriviGriglie(dir);
    // The three sample files of one junction: the list of the main window.
    b.w.caricaTraiettorieCorvina(QStringLiteral(SONNAMBULO_SAMPLES "/cartella/incrocio_seed101.txt"));
    QCOMPARE(b.app.modello().dataset.Lista_File.size(), std::size_t(3));
    b.zone.CartellaGriglie = dir.filePath(u"Tabelle"_s);
    b.zone.impostaGriglia(u"5"_s, u"2"_s);
    b.lista() = {{"z", 0, 0, 20, 20}};
    b.zone.AnalizzaFlussi_CHK->setChecked(true);

    // "Stop" as soon as it starts: the window answers, and the flows cover no file.
    QSignalSpy fine(&b.zone, &TDettaglioAree::analisiZoneConclusa);
    b.messaggi.clear();
    b.zone.AnalizzaZone_IMG->click();
    QVERIFY(b.zone.inCorso());
    QVERIFY(!b.zone.AnalizzaZone_IMG->isEnabled());
    b.zone.FermaFlussi_CHK->setChecked(true);
    QVERIFY(fine.wait(kAttesaMs));
    QCOMPARE(fine.at(0).at(0).toBool(), true);
    QVERIFY2(b.messaggi.value(0).contains(u"Stopped: the flows cover the first 0 of 3 files."_s),
             qPrintable(b.messaggi.value(0)));
    QCOMPARE(cella(b.zone, 3, 14), u"0"_s);
    QVERIFY(b.zone.AnalizzaZone_IMG->isEnabled());

    // Run to the end: the same numbers as the core's count over the three files.
    core::ZoneDaAnalizzare dati;
    dati.zone = b.lista();
    dati.griglia = {5, 2, 1};
    dati.CartellaGriglie = dir.filePath(u"Tabelle"_s).toStdString();
    dati.AnalizzaFlussi = true;
    for (const auto& nome : b.app.modello().dataset.Lista_File)
        dati.file.push_back(std::string(SONNAMBULO_SAMPLES "/cartella/") + nome);
    std::vector<core::RigaZone> attese;
    core::AnalizzaZone(dati, attese, b.app.modello().formato);
    b.zone.AnalizzaZone_IMG->click();
    QVERIFY(fine.wait(kAttesaMs));
    QCOMPARE(fine.at(1).at(0).toBool(), true);
    QCOMPARE(cella(b.zone, 3, 14), QString::fromStdString(attese[3][14]));
    QCOMPARE(cella(b.zone, 3, 15), QString::fromStdString(attese[3][15]));
    // The main window's dataset is left as it was.
    QCOMPARE(b.app.modello().dataset.NomeDelFile, std::string("incrocio_seed101"));
}

QTEST_MAIN(TestDettaglioAree)
#include "test_dettaglioaree.moc"
