/*
 * Builds one horizontal row of labelled editors inside a scroll area and reads the editors back as
 * plain text. Each editor starts at the value of a default-constructed core::Impostazioni, so the
 * standard values are kept in one place. Nothing is parsed or checked here: what is typed travels
 * as strings in the structure that testi() returns.
 */
#include "app/barraimpostazioni.h"

#include <string>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLabel* etichetta(const char* nome, const char* testo, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(testo), parent);
    label->setObjectName(QString::fromUtf8(nome));
    return label;
}

QLineEdit* casella(const char* nome, const std::string& valore, int larghezza, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::fromStdString(valore), parent);
    edit->setObjectName(QString::fromUtf8(nome));
    edit->setFixedWidth(larghezza);
    return edit;
}

std::string testo(const QLineEdit* casella)
{
    return casella->text().toStdString();
}

} // namespace

BarraImpostazioni::BarraImpostazioni(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("BarraComandi_SCR"));
    const core::Impostazioni standard;

    // Created without a parent because setWidget(), at the end of the constructor, hands it to the
    // scroll area, which then owns and deletes it.
    auto* contenuto = new QWidget;
    contenuto->setObjectName(QStringLiteral("Impostazioni_LAY"));
    auto* riga = new QHBoxLayout(contenuto);
    // Tight margins: with the scroll bar shown the boxes must still fit in the bar's height.
    riga->setContentsMargins(4, 2, 4, 2);
    riga->setSpacing(4);
    // A slightly smaller font lets all six settings fit in the window's width.
    QFont carattere = contenuto->font();
    // A 10-point font becomes 9 points; the labels and boxes inherit it as children of this
    // widget.
    carattere.setPointSizeF(carattere.pointSizeF() * 0.9);
    contenuto->setFont(carattere);

    // Adds a label, its control and an optional unit, then a gap on top of the layout's own
    // spacing so that the groups stand apart. The order of the calls below is the order from left
    // to right.
    const auto coppia = [&](QWidget* label, QWidget* controllo, QWidget* unita = nullptr) {
        riga->addWidget(label);
        riga->addWidget(controllo);
        if (unita)
            riga->addWidget(unita);
        riga->addSpacing(6);
    };

    TempoDistrazione_TXT = casella("TempoDistrazione_TXT", standard.TempoDistrazione, 34, contenuto);
    coppia(etichetta("TempoDistrazione_LAB", "Maximum distraction time [s]", contenuto),
           TempoDistrazione_TXT);
    scala_TXT = casella("scala_TXT", standard.scala, 34, contenuto);
    coppia(etichetta("scala_LAB", "Graphic drawing scale", contenuto), scala_TXT);
    LatoArea_TXT = casella("LatoArea_TXT", standard.LatoArea, 34, contenuto);
    coppia(etichetta("LatoArea_LAB", "Grid size", contenuto), LatoArea_TXT,
           etichetta("LatoArea_UNT", "[m]", contenuto));
    LimiteEnergiaMinima_TXT = casella("LimiteEnergiaMinima_TXT", standard.LimiteEnergiaMinima, 48, contenuto);
    coppia(etichetta("LimiteEnergiaMinima_LAB", "Min. energy threshold", contenuto), LimiteEnergiaMinima_TXT);
    ArrotondaOccorrenze_LST = new QComboBox(contenuto);
    ArrotondaOccorrenze_LST->setObjectName(QStringLiteral("ArrotondaOccorrenze_LST"));
    ArrotondaOccorrenze_LST->addItems({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                                       QStringLiteral("1000"), QStringLiteral("10000")});
    // findText() gives -1 for a text that is not in the list, and the box would then show no
    // choice, so the standard value has to be one of the entries above.
    ArrotondaOccorrenze_LST->setCurrentIndex(
        ArrotondaOccorrenze_LST->findText(QString::fromStdString(standard.ArrotondaOccorrenze)));
    coppia(etichetta("ArrotondaOccorrenze_LAB", "Rounds frequencies", contenuto), ArrotondaOccorrenze_LST);
    Angolo_TXT = casella("Angolo_TXT", standard.Angolo, 34, contenuto);
    coppia(etichetta("Angolo_LAB", "Angle", contenuto), Angolo_TXT);
    riga->addStretch(1);

    setFixedHeight(kAltezza);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(contenuto);
}

core::Impostazioni BarraImpostazioni::testi() const
{
    core::Impostazioni i;
    i.TempoDistrazione = testo(TempoDistrazione_TXT);
    i.scala = testo(scala_TXT);
    i.LatoArea = testo(LatoArea_TXT);
    i.LimiteEnergiaMinima = testo(LimiteEnergiaMinima_TXT);
    // The list is not editable, so this is one of its entries, or empty when none is selected.
    i.ArrotondaOccorrenze = ArrotondaOccorrenze_LST->currentText().toStdString();
    i.Angolo = testo(Angolo_TXT);
    return i;
}
