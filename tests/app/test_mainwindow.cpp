/*
 * Tests the main window: its start-up state, menus, settings, open commands, trajectory loading,
 * legends and the tool windows it owns. Every test starts a fresh application through Banco, acts
 * by menu item, slot name or direct call, and checks widgets, model, recorded dialogs and
 * messages. Controls and model are separate: a typed setting reaches the model only when the
 * controls are read. Loads normally run in the background, so a test must wait for
 * traiettorieCaricate before looking at the result, unless it switches background loading off
 * first.
 */
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/application.h"
#include "app/console.h"
#include "app/informazioni.h"
#include "app/mapview.h"
#include "app/menuge.h"

#include "core/io/caricacorvina.h"
#include "core/model/modello.h"

#include "supporto/banco.h"

using namespace Qt::StringLiterals;

namespace {

/// The application as the user meets it: trajectories load in the background.
struct Banco : BancoApplicazione {
    // Background loading is chosen here, so a test that needs the data on return has to call
    // impostaCaricamentoAsincrono(false) itself.
    Banco() : BancoApplicazione(Caricamento::asincrono) {}
};

// Collects the texts in row order, so a comparison checks the order of the list as well as its
// content.
QStringList voci(const QListWidget* lista)
{
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << lista->item(i)->text();
    return r;
}

} // namespace

// The slots run in the order declared here, and each one ending in _data supplies the rows for the
// test of the same name.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void startUp();
    void menus();
    void settingsDefaults_data();
    void settingsDefaults();
    void optionsDefaultsAndSettingsCopy();
    void cancelledOpenCommands_data();
    void cancelledOpenCommands();
    void f1CopiesWholeConsole();
    void openCorvinaSample();
    void loadWithoutIdentifierShowsMessageAndKeepsName();
    void intervalWarningAndWorkingArea();
    void legendDrag_data();
    void legendDrag();
    void informationWindow();
    void helpCommands();
    void toolWindowsShownByMenu_data();
    void toolWindowsShownByMenu();
    void zoneWindowTakesTheGridSettings();
};

void TestMainWindow::startUp()
{
    Banco b;
    QCOMPARE(b.w.windowTitle(), QStringLiteral("Driving distraction analysis - Ardenza"));
    b.w.show();
    // Sizes are only final once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));
    QCOMPARE(b.w.centralWidget()->size(), QSize(979, 570));

    // Every tool window once, created in start-up order, hidden.
    const QStringList attese = {u"Tinformazioni"_s,
                                u"TAreeDiEnergiaTotale"_s,
                                u"TAnimazione"_s,
                                u"TFrequenze"_s,
                                u"TScalaLegenda"_s,
                                u"TAreeDiEnergiaMedia"_s,
                                u"TAreeDiCollisione"_s,
                                u"TAreeDiEnergiaMax"_s,
                                u"TAreeDiVettoreVelocitaTotale"_s,
                                u"TAreeDiVettoreVelocitaMedia"_s,
                                u"TAreeDiMorti"_s,
                                u"TAreeDiFeriti"_s,
                                u"TDettaglioAree"_s,
                                u"TDettaglioAree_Proprieta"_s,
                                u"FinestraConfronto"_s};
    QStringList create;
    // QObject keeps children in the order they were added, so this walk gives the creation order.
    // Embedded widgets are children too, and isWindow() leaves only the separate windows.
    for (QObject* figlio : b.w.children()) {
        auto* finestra = qobject_cast<QWidget*>(figlio);
        if (finestra && finestra->isWindow()) {
            create << finestra->objectName();
            QVERIFY2(!finestra->windowTitle().isEmpty(), qPrintable(finestra->objectName()));
            QVERIFY2(!finestra->isVisible(), qPrintable(finestra->objectName()));
        }
    }
    // Comparing the whole list catches a missing, extra, repeated or displaced window. A new tool
    // window has to be added to the expected names at its place in the start-up order.
    QCOMPARE(create, attese);

    // Nine limits separate ten bands, hence the ten colours checked below.
    const std::vector<double> soglie = {2100, 4000, 10000, 20000, 40000, 70000, 100000, 250000, 500000};
    QCOMPARE(b.app.modello().legenda.ScalaEnergie, soglie);
    QCOMPARE(b.app.modello().legenda.ScalaColori.size(), std::size_t(10));
    QCOMPARE(b.app.modello().legenda.ScalaColori.front(), 0xFF006400u);
    QVERIFY(!b.app.modello().AnalisiMultipla);

    auto* tabella = b.trova<QTableView>("Tabella_TXT");
    QVERIFY(tabella);
    QCOMPARE(tabella->model()->rowCount(), 0);
    // These 38 columns match the 38 lines of the help text on the meaning of results, which also
    // goes from "Istante" to "E.c.DX"; the two have to change together.
    QCOMPARE(tabella->model()->columnCount(), 38);
    QCOMPARE(tabella->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Istante"));
    QCOMPARE(tabella->model()->headerData(18, Qt::Horizontal).toString(), QStringLiteral("Vel.Dx"));
    QCOMPARE(tabella->model()->headerData(37, Qt::Horizontal).toString(), QStringLiteral("E.c.DX"));
    QVERIFY(tabella->alternatingRowColors());
    QCOMPARE(tabella->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(tabella->horizontalHeader()->sectionsMovable());
}

// Compares menu titles, object names and texts in order. The object names are what the other tests
// use to find the commands, so renaming one here means renaming it there.
void TestMainWindow::menus()
{
    struct Voce {
        const char* nome;
        const char* testo;
    };
    struct Menu {
        const char* titolo;
        std::vector<Voce> voci;
    };
    const std::vector<Menu> attesi = {
        {"Main",
         {{"CaricaTraiettorie_CORVINA_MEN", "Open CORVINA trajectories"},
          {"Carica_Ostacoli_MEN", "Open CORVINA network"},
          {"CaricaTraiettorie_SSAM_MEN", "Open SSAM trajectories"},
          {"CaricaTraiettorie_SUMO_MEN", "Open SUMO trajectories"},
          {"Carica_Rete_SUMO_MEN", "Open SUMO network"}}},
        {"Options",
         {{"NonMostrareLaTabella_CHK", "Do not show individual collisions table"},
          {"AnalizzaFileSingolarmente_CHK", "Analyze datasets individually"},
          {"AnalisiAree_CHK", "Analyze dangerous areas"},
          {"ValutaOccorrenze_CHK", "Analyze frequencies"},
          {"CambiaScalaLegenda_MEN", "Change scale legend"}}},
        {"Analysis",
         {{"Analisi_singola_MEN", "Single dataset analysis"},
          {"Analisi_multipla_MEN", "Multiple dataset analysis"},
          {"Confronto_MEN", "Compare alternatives"}}},
        {"Results",
         {{"Animazione_MEN", "Collision animation"},
          {"Frequenze_MEN", "Frequency analysis"},
          {"Dettaglio_Aree_MEN", "Details areas"},
          {"Mostra_Aree_Energia_Totale_MEN", "Dangerous areas (Total energy)"},
          {"Mostra_Aree_Energia_Media_MEN", "Dangerous areas (Average energy)"},
          {"Mostra_Aree_Energia_Max_MEN", "Dangerous areas (Max energy)"},
          {"Mostra_Aree_Numero_Collisioni_MEN", "Dangerous areas (Number collisions)"},
          {"Mostra_Aree_VettoreVelocita_Totale_MEN", "Dangerous areas (Total speed vector)"},
          {"Mostra_Aree_VettoreVelocita_Media_MEN", "Dangerous areas (Average speed vector)"},
          {"Mostra_Aree_Morti_MEN", "Dangerous areas (Number dead)"},
          {"Mostra_Aree_Feriti_MEN", "Dangerous areas (Number injured)"},
          {"SalvaRisultati_MEN", "Save results"},
          {"SalvaImmagini_MEN", "Save images"},
          {"SalvaTabellaCollisioniSingole_MEN", "Save individual collisions table"},
          {"EsportaMappaEnergia_MEN", "Export energy map with legend..."},
          {"EsportaMappaSbandamenti_MEN", "Export direction map with legend..."}}},
        {"Help",
         {{"Informazioni_MEN", "Information"},
          {"SignificatoRisultati_MEN", "Meaning results"},
          {"VideoGuida_MEN", "Tutorial"}}},
    };

    Banco b;
    const QList<QAction*> menu = b.w.menuBar()->actions();
    // The sizes are compared before the elements, here and for each menu, because a failed
    // QCOMPARE leaves the test and so keeps the indexes below in range.
    QCOMPARE(menu.size(), qsizetype(attesi.size()));
    for (std::size_t m = 0; m < attesi.size(); ++m) {
        QCOMPARE(menu[qsizetype(m)]->text(), QString::fromUtf8(attesi[m].titolo));
        QList<QAction*> azioni;
        // Separators are actions as well; skipping them lets the grouping of a menu change without
        // touching the table above.
        for (QAction* a : menu[qsizetype(m)]->menu()->actions())
            if (!a->isSeparator())
                azioni << a;
        QCOMPARE(azioni.size(), qsizetype(attesi[m].voci.size()));
        for (std::size_t i = 0; i < attesi[m].voci.size(); ++i) {
            QCOMPARE(azioni[qsizetype(i)]->objectName(), QString::fromUtf8(attesi[m].voci[i].nome));
            QCOMPARE(azioni[qsizetype(i)]->text(), QString::fromUtf8(attesi[m].voci[i].testo));
        }
    }
    // The commands that work from the start.
    for (const char* nome : {"CaricaTraiettorie_CORVINA_MEN",
                             "Carica_Ostacoli_MEN",
                             "CaricaTraiettorie_SSAM_MEN",
                             "CaricaTraiettorie_SUMO_MEN",
                             "Carica_Rete_SUMO_MEN",
                             "CambiaScalaLegenda_MEN",
                             "Analisi_singola_MEN",
                             "Analisi_multipla_MEN",
                             "Animazione_MEN",
                             "SalvaRisultati_MEN",
                             "SalvaImmagini_MEN",
                             "SalvaTabellaCollisioniSingole_MEN",
                             "Informazioni_MEN",
                             "SignificatoRisultati_MEN",
                             "VideoGuida_MEN",
                             "Frequenze_MEN",
                             "Dettaglio_Aree_MEN",
                             "Mostra_Aree_Energia_Totale_MEN",
                             "Mostra_Aree_Feriti_MEN",
                             "Confronto_MEN"})
        QVERIFY2(b.trova<QAction>(QString::fromUtf8(nome))->isEnabled(), nome);
}

// Each row holds the object name of a control, the text of its label and the default shown at
// start-up.
void TestMainWindow::settingsDefaults_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("etichetta");
    QTest::addColumn<QString>("valore");
    QTest::newRow("distraction") << u"TempoDistrazione_TXT"_s << u"Maximum distraction time [s]"_s << u"3"_s;
    QTest::newRow("scale") << u"scala_TXT"_s << u"Graphic drawing scale"_s << u"2"_s;
    QTest::newRow("grid") << u"LatoArea_TXT"_s << u"Grid size"_s << u"5"_s;
    QTest::newRow("energy") << u"LimiteEnergiaMinima_TXT"_s << u"Min. energy threshold"_s << u"0"_s;
    QTest::newRow("rounding") << u"ArrotondaOccorrenze_LST"_s << u"Rounds frequencies"_s << u"1000"_s;
    QTest::newRow("angle") << u"Angolo_TXT"_s << u"Angle"_s << u"15"_s;
}

void TestMainWindow::settingsDefaults()
{
    QFETCH(QString, nome);
    QFETCH(QString, etichetta);
    QFETCH(QString, valore);
    Banco b;
    b.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));

    QWidget* controllo = b.trova<QWidget>(nome);
    QVERIFY(controllo);
    // The rounding setting is a drop-down list and the others are edit boxes, so the kind of
    // widget decides how the value is read. For the list, its full set of powers of ten is checked
    // as well.
    if (auto* lista = qobject_cast<QComboBox*>(controllo)) {
        QCOMPARE(lista->currentText(), valore);
        QStringList elementi;
        for (int i = 0; i < lista->count(); ++i)
            elementi << lista->itemText(i);
        QCOMPARE(elementi, QStringList({u"1"_s, u"10"_s, u"100"_s, u"1000"_s, u"10000"_s}));
    } else {
        QCOMPARE(qobject_cast<QLineEdit*>(controllo)->text(), valore);
    }

    // The label sits on the control's left, after the previous control (the tool windows, children
    // of the main window, have captions of their own).
    QLabel* label = nullptr;
    // Labels have no object name to go by here, so the text identifies them; the window check
    // keeps out a caption with the same text in a tool window.
    for (QLabel* l : b.w.findChildren<QLabel*>())
        if (l->text() == etichetta && l->window() == &b.w)
            label = l;
    QVERIFY(label);
    QVERIFY(label->geometry().right() < controllo->geometry().left());
    // geometry() is relative to the parent, so the left and right comparison above means something
    // only if both widgets share one.
    QCOMPARE(label->parentWidget(), controllo->parentWidget());
    if (nome == QStringLiteral("LatoArea_TXT")) {
        auto* unita = b.trova<QLabel>("LatoArea_UNT");
        QCOMPARE(unita->text(), QStringLiteral("[m]"));
        QVERIFY(unita->geometry().left() > controllo->geometry().right());
    }
}

// Checks the defaults of the options, then changes some controls and verifies what
// leggiImpostazioni() copies into the model.
void TestMainWindow::optionsDefaultsAndSettingsCopy()
{
    Banco b;
    QVERIFY(b.trova<QAction>("NonMostrareLaTabella_CHK")->isChecked());
    for (const char* nome : {"AnalizzaFileSingolarmente_CHK", "AnalisiAree_CHK", "ValutaOccorrenze_CHK"}) {
        QAction* opzione = b.trova<QAction>(QString::fromUtf8(nome));
        QVERIFY2(opzione->isCheckable() && !opzione->isChecked(), nome);
    }
    auto* energia = b.trova<QCheckBox>("DisegnaCollisioni_energia_CHK");
    auto* sbandamento = b.trova<QCheckBox>("DisegnaCollisioni_Sbandamento_CHK");
    // The main window is not shown in this test, so isVisible() would be false for any control;
    // isHidden() is true only for one hidden on its own account.
    QVERIFY(energia->isChecked() && energia->isHidden());
    QVERIFY(sbandamento->isChecked() && sbandamento->isHidden());
    QCOMPARE(energia->text(), QStringLiteral("Mappa collisioni (energia)"));
    QCOMPARE(sbandamento->text(), QStringLiteral("Mappa collisioni (sband.)"));

    // Choosing an option toggles it; the model sees the controls once they are read.
    b.trova<QAction>("AnalisiAree_CHK")->trigger();
    b.trova<QAction>("NonMostrareLaTabella_CHK")->trigger();
    b.trova<QLineEdit>("TempoDistrazione_TXT")->setText(u"2,5"_s);
    b.trova<QComboBox>("ArrotondaOccorrenze_LST")->setCurrentIndex(0);
    // Until this call the model does not have the values set above.
    b.w.leggiImpostazioni();
    const core::Impostazioni& i = b.app.modello().impostazioni;
    QVERIFY(i.AnalisiAree);
    QVERIFY(!i.NonMostrareLaTabella);
    QVERIFY(!i.ValutaOccorrenze);
    // The model keeps the settings as text, decimal comma included: "2,5" is stored as typed, not
    // as a number.
    QCOMPARE(i.TempoDistrazione, std::string("2,5"));
    QCOMPARE(i.ArrotondaOccorrenze, std::string("1"));
    // Not touched by the test, so the start-up value has to arrive as well.
    QCOMPARE(i.Angolo, std::string("15"));
}

// Columns: the slot to call, the pattern while the dialog is open, the pattern and filter left in
// DialogoApri afterwards, the input type before and after, and the run mode after. The type before
// differs from the one the command would set, so both a change and its absence can be seen.
void TestMainWindow::cancelledOpenCommands_data()
{
    QTest::addColumn<QString>("gestore");
    QTest::addColumn<QString>("schemaMostrato");
    QTest::addColumn<QString>("schemaDopo");
    QTest::addColumn<QString>("filtroDopo");
    QTest::addColumn<QString>("prima");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("multipla");
    QTest::newRow("corvina") << u"CaricaTraiettorie_CORVINA_MENClick"_s << u"*.txt"_s << u"*.txt"_s
                             << u"File di testo con le traiettorie|*.txt"_s << u"SSAM"_s << u"CORVINA"_s
                             << false;
    // The network command restores the pattern only; it leaves the input type and the run mode alone.
    QTest::newRow("network") << u"Carica_Ostacoli_MENClick"_s << u"*.ost"_s << u"*.txt"_s
                             << u"File di testo con gli ostacoli|*.ost"_s << u"SSAM"_s << u"SSAM"_s << true;
    QTest::newRow("ssam") << u"CaricaTraiettorie_SSAM_MENClick"_s << u"*.csv"_s << u"*.csv"_s
                          << u"File SSAM con le traiettorie|*.csv"_s << u"CORVINA"_s << u"SSAM"_s << false;
    QTest::newRow("sumo") << u"CaricaTraiettorie_SUMO_MENClick"_s << u"*.xml;*.xml.gz"_s
                          << u"*.xml;*.xml.gz"_s << u"File SUMO con le traiettorie|*.xml;*.xml.gz"_s
                          << u"CORVINA"_s << u"SUMO"_s << false;
    // The SUMO network command, like the other network command, leaves the input type and run mode alone.
    QTest::newRow("sumo network") << u"Carica_Rete_SUMO_MENClick"_s << u"*.xml;*.xml.gz"_s
                                  << u"*.xml;*.xml.gz"_s
                                  << u"File SUMO: rete, tipi di veicolo, poligoni|*.xml;*.xml.gz"_s
                                  << u"SSAM"_s << u"SSAM"_s << true;
}

// Cancelling does not undo everything: the trajectory commands still switch the input type and
// leave the multiple run mode, even though no file is chosen.
void TestMainWindow::cancelledOpenCommands()
{
    QFETCH(QString, gestore);
    QFETCH(QString, schemaMostrato);
    QFETCH(QString, schemaDopo);
    QFETCH(QString, filtroDopo);
    QFETCH(QString, prima);
    QFETCH(QString, tipo);
    QFETCH(bool, multipla);
    Banco b;
    // The name has to be a known format, because the result is dereferenced directly.
    b.app.modello().dataset.TipoFileinput = *core::formatoDaNome(prima.toStdString());
    // Starts from true, so a row that expects false proves that the command cleared it.
    b.app.modello().AnalisiMultipla = true;

    // Calls the slot by name, which works only while it is known to the meta-object system; a
    // renamed slot makes this return false.
    QVERIFY(QMetaObject::invokeMethod(&b.w, gestore.toUtf8().constData()));

    // No answer was queued, so the dialog opens once and is cancelled.
    QCOMPARE(b.dialoghi.size(), 1);
    QCOMPARE(b.dialoghi[0].schema, schemaMostrato);
    // The filter is the same while the dialog is open and after it; only the pattern may be put
    // back.
    QCOMPARE(b.dialoghi[0].filtro, filtroDopo);
    QCOMPARE(b.w.DialogoApri.schema, schemaDopo);
    QCOMPARE(b.w.DialogoApri.filtro, filtroDopo);
    QCOMPARE(QString::fromUtf8(core::nomeFormato(b.app.modello().dataset.TipoFileinput)), tipo);
    QCOMPARE(b.app.modello().AnalisiMultipla, multipla);
    QVERIFY(b.messaggi.isEmpty());
    // The title changes only when a file is chosen, so here it is still the initial one.
    QCOMPARE(b.w.windowTitle(), TMenuGEN::kTitoloIniziale);
}

// F1 must copy the full text whatever is selected, and leave all of it selected.
void TestMainWindow::f1CopiesWholeConsole()
{
    Banco b;
    b.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));
    auto* console = b.trova<ConsoleEdit>("Console_TXT");
    QVERIFY(console->isReadOnly());
    console->setPlainText(u"prima riga\nseconda\tcolonna\nterza riga"_s);
    QTextCursor cursore = console->textCursor();
    // Selects characters 3 to 8 only, so copying just the selection would give a different text.
    cursore.setPosition(3);
    cursore.setPosition(8, QTextCursor::KeepAnchor);
    console->setTextCursor(cursore);
    // A known old content shows that the key really replaced the clipboard.
    QGuiApplication::clipboard()->setText(u"vecchio"_s);

    QTest::keyClick(console, Qt::Key_F1);

    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("prima riga\nseconda\tcolonna\nterza riga"));
    // Only the lengths are compared: selectedText() marks line ends with the Unicode paragraph
    // separator, while toPlainText() uses "\n".
    QCOMPARE(console->textCursor().selectedText().size(), console->toPlainText().size());
}

void TestMainWindow::openCorvinaSample()
{
    const QString cartella = QStringLiteral(SONNAMBULO_SAMPLES "/incrocio");
    Banco b;
    // Set before the load and different from the default 2, so the map sizes below prove that the
    // box is read.
    b.trova<QLineEdit>("scala_TXT")->setText(u"3"_s);
    b.scelte << cartella + u"/incrocio.txt"_s;
    // Connected before the command, so the end of the load cannot be missed.
    QSignalSpy caricate(&b.w, &TMenuGEN::traiettorieCaricate);

    b.trova<QAction>("CaricaTraiettorie_CORVINA_MEN")->trigger();

    // The load runs in the background; the dataset commands wait for it.
    QVERIFY(b.w.occupato());
    QVERIFY(!b.trova<QAction>("CaricaTraiettorie_CORVINA_MEN")->isEnabled());
    QVERIFY(caricate.wait(60000));
    // The argument of the signal tells whether the load succeeded.
    QCOMPARE(caricate.takeFirst().at(0).toBool(), true);
    QVERIFY(!b.w.occupato());
    QVERIFY(b.trova<QAction>("CaricaTraiettorie_CORVINA_MEN")->isEnabled());

    QVERIFY2(b.messaggi.isEmpty(), qPrintable(b.messaggi.join(u'\n')));
    QCOMPARE(b.w.windowTitle(), QStringLiteral("Analisi distrazione alla guida - Ardenza - incrocio"));
    // The list shows the text files of the dataset's folder, sorted by name, and not just the one
    // opened.
    QCOMPARE(voci(b.trova<QListWidget>("Lista_File_LST")),
             QDir(cartella).entryList({u"*.txt"_s}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name));
    const core::Modello& m = b.app.modello();
    QVERIFY(m.dataset.TipoFileinput == core::FormatoTraiettorie::Corvina);
    QVERIFY(m.dataset.traiettorie.size() > 1);
    // The margin alone is 10 m by 20 m, so larger values show that the vehicles' corners were
    // counted.
    QVERIFY(m.dataset.AreaLavoroX > 10 && m.dataset.AreaLavoroY > 20);
    // Metres times the scale of 3 pixels per metre typed above.
    const QSizeF attesa(m.dataset.AreaLavoroX * 3, m.dataset.AreaLavoroY * 3);
    for (const char* nome : {"Disegno_IMG", "Mappa_IMG"}) {
        auto* mappa = b.trova<MapView>(QString::fromUtf8(nome));
        QCOMPARE(mappa->dimensione(), attesa);
        // The widget takes whole pixels, so the exact size is rounded for this comparison.
        QCOMPARE(mappa->size(), attesa.toSize());
    }
    // The scroll box can reach the whole map.
    QVERIFY(b.trova<MapView>("Disegno_IMG")->parentWidget()->minimumSize().width() >=
            attesa.toSize().width());
}

void TestMainWindow::loadWithoutIdentifierShowsMessageAndKeepsName()
{
    QTemporaryDir dir;
    // The table has an instant and a speed but no "identificativo" column. The accented letter is
    // given as its two UTF-8 bytes, so it does not depend on the encoding of the source.
    scriviFile(dir.filePath(u"senza_id.txt"_s),
               "TABELLA\r\nistante\tVelocit\xC3\xA0\r\n[s]\t[km/h]\r\n0\t5\r\n");
    scriviFile(dir.filePath(u"altro.txt"_s), "");
    // Lies in the same folder to show that the file list leaves out other extensions.
    scriviFile(dir.filePath(u"rete.ost"_s), "");
    Banco b;
    // The load finishes inside the call, so the signal can be counted at once without waiting.
    b.w.impostaCaricamentoAsincrono(false);
    QSignalSpy caricate(&b.w, &TMenuGEN::traiettorieCaricate);
    b.scelte << dir.filePath(u"senza_id.txt"_s);

    b.w.CaricaTraiettorie_CORVINA_MENClick();

    QCOMPARE(caricate.size(), 1);
    QCOMPARE(caricate.at(0).at(0).toBool(), false);
    // The constant is a view with its own length, so the text is built from pointer and size and
    // not from a terminated string.
    QCOMPARE(b.messaggi, QStringList{QString::fromUtf8(core::kMessaggioColonneMancanti.data(),
                                                       qsizetype(core::kMessaggioColonneMancanti.size()))});
    // The name of the chosen file goes into the title and the file list is filled even though the
    // load fails.
    QCOMPARE(b.w.windowTitle(), QStringLiteral("Analisi distrazione alla guida - Ardenza - senza_id"));
    QCOMPARE(voci(b.trova<QListWidget>("Lista_File_LST")), QStringList({u"altro.txt"_s, u"senza_id.txt"_s}));
    // A default QSizeF means that no map has been set up.
    QCOMPARE(b.trova<MapView>("Disegno_IMG")->dimensione(), QSizeF());
}

void TestMainWindow::intervalWarningAndWorkingArea()
{
    QTemporaryDir dir;
    // Steps of 0,5 s, then a jump to 1,2 s: loaded anyway, with a warning.
    scriviFile(dir.filePath(u"salto.txt"_s),
               "TABELLA\r\nistante\tidentificativo\r\n[s]\t[]\r\n0\t1\r\n0,5\t1\r\n1,2\t1\r\n");
    Banco b;
    b.scelte << dir.filePath(u"salto.txt"_s);
    QSignalSpy caricate(&b.w, &TMenuGEN::traiettorieCaricate);

    b.w.CaricaTraiettorie_CORVINA_MENClick();
    QVERIFY(caricate.wait(10000));

    // A warning, not an error: the signal still reports success and the title and maps are set.
    QCOMPARE(caricate.at(0).at(0).toBool(), true);
    QCOMPARE(b.messaggi, QStringList{u"ATTENZIONE.\r\nProblema tra gli intervalli: 1,2...0,5"_s});
    QCOMPARE(b.w.windowTitle(), QStringLiteral("Analisi distrazione alla guida - Ardenza - salto"));
    // No corners: the working area is the 10 m × 20 m margin alone, at 2 pixels per metre.
    QCOMPARE(b.trova<MapView>("Disegno_IMG")->dimensione(), QSizeF(20, 40));
    QCOMPARE(b.trova<MapView>("Mappa_IMG")->dimensione(), QSizeF(20, 40));
}

// Only the left button moves a legend, alone or together with another. The button state travels as
// an int and is turned back into Qt::MouseButtons in the test.
void TestMainWindow::legendDrag_data()
{
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QPointF>("inizio");
    QTest::addColumn<int>("pulsanti");
    QTest::addColumn<QPointF>("dopo");
    // Centre (120, 115) jumps under the pointer: (150, 100) - centre moves the picture by (30, -15).
    QTest::newRow("energy, left") << u"LegendaCollisioni_IMG"_s << QPointF(10, 15) << int(Qt::LeftButton)
                                  << QPointF(40, 0);
    QTest::newRow("types, left+right")
        << u"LegendaTipi_IMG"_s << QPointF(20, 20) << int(Qt::LeftButton | Qt::RightButton) << QPointF(50, 5);
    QTest::newRow("energy, no button")
        << u"LegendaCollisioni_IMG"_s << QPointF(10, 15) << int(Qt::NoButton) << QPointF(10, 15);
    QTest::newRow("types, right only")
        << u"LegendaTipi_IMG"_s << QPointF(20, 20) << int(Qt::RightButton) << QPointF(20, 20);
}

void TestMainWindow::legendDrag()
{
    QFETCH(QString, legenda);
    QFETCH(QPointF, inizio);
    QFETCH(int, pulsanti);
    QFETCH(QPointF, dopo);
    Banco b;
    b.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b.w));
    auto* immagine = b.trova<MapView>(legenda);
    // Checked before the move, because the expected positions depend on half of this size and on
    // the starting point.
    QCOMPARE(immagine->dimensione(), QSizeF(240, 230));
    QCOMPARE(immagine->posizione(), inizio);

    const QPointF puntatore(150, 100);
    QMouseEvent movimento(QEvent::MouseMove, puntatore, immagine->mapToGlobal(puntatore), Qt::NoButton,
                          Qt::MouseButtons(pulsanti), Qt::NoModifier);
    // Sent directly, so the handler has finished when the positions are read.
    QApplication::sendEvent(immagine, &movimento);

    QCOMPARE(immagine->posizione(), dopo);
    // The position kept by the view and that of the widget on screen have to agree.
    QCOMPARE(immagine->pos(), dopo.toPoint());
}

void TestMainWindow::informationWindow()
{
    Banco b;
    Tinformazioni* info = b.app.finestre().Informazioni;
    QVERIFY(info->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(info->size(), QSize(800, 399));

    b.trova<QAction>("Informazioni_MEN")->trigger();
    QVERIFY(info->isVisible());
    QCOMPARE(info->grab().toImage().pixel(3, 3), 0xFFF67F00u);
    // The window closes by itself; the macro keeps processing events and checks again until it is
    // hidden or 5 s have passed.
    QTRY_VERIFY_WITH_TIMEOUT(!info->isVisible(), 5000);
}

void TestMainWindow::helpCommands()
{
    Banco b;
    QList<QUrl> aperti;
    // Replaces the opening of addresses with a recorder, so the test starts no browser. Returning
    // true reports that the address was opened.
    b.w.apriIndirizzo = [&aperti](const QUrl& u) {
        aperti << u;
        return true;
    };
    b.trova<QAction>("VideoGuida_MEN")->trigger();
    QCOMPARE(aperti.size(), 1);
    QVERIFY(aperti[0].isValid() && aperti[0].scheme().startsWith(QStringLiteral("http")));

    b.w.SignificatoRisultati_MENClick();
    QCOMPARE(b.messaggi.size(), 1);
    const QStringList righe = b.messaggi[0].split(QStringLiteral("\r\n"));
    // One line for each column of the results table; a line break after the last one would give 39
    // parts.
    QCOMPARE(righe.size(), 38);
    QCOMPARE(righe[0],
             QStringLiteral("Istante\t:\tIstante temporale in cui il veicolo e' stato rilevato\t[s]"));
    QCOMPARE(righe[1], QStringLiteral("V.Esa.\t:\tNumero del veicolo in esame\t[]"));
    QCOMPARE(righe[37], QStringLiteral("E.c.DX\t:\tEnergia assorbita dal veicolo colliso a causa di uno "
                                       "sbandamento di +15°\t[J]"));
}

// Pairs each menu item with the object name of the window it shows. Three of the fifteen tool
// windows have no row, Tinformazioni, TScalaLegenda and TDettaglioAree_Proprieta, and so are
// expected to stay hidden throughout.
void TestMainWindow::toolWindowsShownByMenu_data()
{
    QTest::addColumn<QString>("voce");
    QTest::addColumn<QString>("finestra");
    QTest::newRow("animation") << u"Animazione_MEN"_s << u"TAnimazione"_s;
    QTest::newRow("frequency") << u"Frequenze_MEN"_s << u"TFrequenze"_s;
    QTest::newRow("comparison") << u"Confronto_MEN"_s << u"FinestraConfronto"_s;
    QTest::newRow("zones") << u"Dettaglio_Aree_MEN"_s << u"TDettaglioAree"_s;
    QTest::newRow("total energy") << u"Mostra_Aree_Energia_Totale_MEN"_s << u"TAreeDiEnergiaTotale"_s;
    QTest::newRow("average energy") << u"Mostra_Aree_Energia_Media_MEN"_s << u"TAreeDiEnergiaMedia"_s;
    QTest::newRow("max energy") << u"Mostra_Aree_Energia_Max_MEN"_s << u"TAreeDiEnergiaMax"_s;
    QTest::newRow("collisions") << u"Mostra_Aree_Numero_Collisioni_MEN"_s << u"TAreeDiCollisione"_s;
    QTest::newRow("total speed") << u"Mostra_Aree_VettoreVelocita_Totale_MEN"_s
                                 << u"TAreeDiVettoreVelocitaTotale"_s;
    QTest::newRow("average speed") << u"Mostra_Aree_VettoreVelocita_Media_MEN"_s
                                   << u"TAreeDiVettoreVelocitaMedia"_s;
    QTest::newRow("dead") << u"Mostra_Aree_Morti_MEN"_s << u"TAreeDiMorti"_s;
    QTest::newRow("injured") << u"Mostra_Aree_Feriti_MEN"_s << u"TAreeDiFeriti"_s;
}

void TestMainWindow::toolWindowsShownByMenu()
{
    QFETCH(QString, voce);
    QFETCH(QString, finestra);
    Banco b;
    // The items stay disabled until their windows are built; switched on, each shows its window.
    QAction* azione = b.trova<QAction>(voce);
    QVERIFY(azione);
    // trigger() does nothing on a disabled action.
    azione->setEnabled(true);
    azione->trigger();
    // Direct children are enough, as the tool windows belong to the main window. Each one's
    // visibility must equal "is the window asked for", so a second window opening by mistake fails
    // as well.
    for (QWidget* w : b.w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow())
            QCOMPARE(w->isVisible(), w->objectName() == finestra);
}

void TestMainWindow::zoneWindowTakesTheGridSettings()
{
    Banco b;
    // Both values differ from the defaults 5 and 2 and are typed before the command, so finding
    // them in the zone window proves that it takes what the boxes say when it opens.
    b.trova<QLineEdit>("LatoArea_TXT")->setText(u"7,5"_s);
    b.trova<QLineEdit>("scala_TXT")->setText(u"3"_s);
    QAction* azione = b.trova<QAction>("Dettaglio_Aree_MEN");
    azione->setEnabled(true);
    azione->trigger();

    const TDettaglioAree* zone = b.app.finestre().DettaglioAree;
    QVERIFY(zone->isVisible());
    // Passed on as text, with the decimal comma kept.
    QCOMPARE(zone->LatoArea(), u"7,5"_s);
    QCOMPARE(zone->scala(), u"3"_s);
}

// Supplies main() with a QApplication. The generated file included below is needed because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
