#include "app/console.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextBlock>

ConsoleEdit::ConsoleEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A report lines its figures up with tabs; a fixed-width font keeps the columns legible.
    QFont fissa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(fissa).fixedPitch()) {
        fissa.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                           QStringLiteral("monospace")});
        fissa.setStyleHint(QFont::Monospace);
        fissa.setFixedPitch(true);
    }
    setFont(fissa);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    adattaTabulazioni();
    connect(this, &QPlainTextEdit::textChanged, this, &ConsoleEdit::adattaTabulazioni);
}

void ConsoleEdit::adattaTabulazioni()
{
    // The widest cell of any line, plus two blanks of gap; at least eight characters.
    qsizetype larghezza = 6;
    for (QTextBlock blocco = document()->begin(); blocco.isValid(); blocco = blocco.next()) {
        const QString riga = blocco.text();
        qsizetype inizio = 0;
        while (inizio <= riga.size()) {
            qsizetype fine = riga.indexOf(QLatin1Char('\t'), inizio);
            if (fine < 0)
                fine = riga.size();
            // Only cells followed by a tab need a stop after them.
            if (fine < riga.size())
                larghezza = std::max(larghezza, fine - inizio);
            inizio = fine + 1;
        }
    }
    const double passo = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')) * double(larghezza + 2);
    if (tabStopDistance() != passo)
        setTabStopDistance(passo);
}

void ConsoleEdit::aggiungiRiga(const QString& riga)
{
    appendPlainText(riga);
}

void ConsoleEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        selectAll();
        copy();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
