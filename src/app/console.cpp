/*
 * Keeps a read-only text log whose tab stops follow its contents. Each change of the document
 * reaches the lambda connected in the constructor, which picks the blocks to measure and hands
 * them to `misura`; that one widens the shared `colonne_` and writes the stops back into the
 * document's default text option. Appending a line therefore needs no layout call of its own, and
 * `adattaTabulazioni` is the same measure run from scratch over the whole text.
 */
#include "app/console.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

ConsoleEdit::ConsoleEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A report lines its figures up with tabs; a fixed-width font keeps the columns legible.
    QFont fissa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFontInfo describes the font really matched, which may differ from the one requested, so the
    // fallback families are tried only when that one is not fixed-pitch.
    if (!QFontInfo(fissa).fixedPitch()) {
        fissa.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
                           QStringLiteral("monospace")});
        fissa.setStyleHint(QFont::Monospace);
        fissa.setFixedPitch(true);
    }
    setFont(fissa);
    // Must follow setReadOnly, which picks interaction flags of its own and would overwrite these.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Only the lines that change are measured: a long run appends many.
    connect(document(), &QTextDocument::contentsChange, this, [this](int posizione, int tolti, int aggiunti) {
        // `misura` only ever widens a column, so after a removal, which may have taken the widest
        // cell, the widths are dropped and the whole text is measured again.
        if (tolti > 0)
            colonne_.clear();
        const QTextBlock primo = tolti > 0 ? document()->begin() : document()->findBlock(posizione);
        const QTextBlock ultimo =
            tolti > 0 ? document()->lastBlock() : document()->findBlock(posizione + aggiunti);
        misura(primo, ultimo);
    });
}

void ConsoleEdit::adattaTabulazioni()
{
    colonne_.clear();
    misura(document()->begin(), document()->lastBlock());
}

void ConsoleEdit::misura(QTextBlock primo, QTextBlock ultimo)
{
    bool cambiate = false;
    for (QTextBlock blocco = primo; blocco.isValid(); blocco = blocco.next()) {
        const QStringList celle = blocco.text().split(QLatin1Char('\t'));
        // Only cells followed by a tab need a stop after them.
        for (qsizetype c = 0; c + 1 < celle.size(); ++c) {
            if (colonne_.size() <= c)
                colonne_.append(0);
            if (celle[c].size() > colonne_[c]) {
                colonne_[c] = celle[c].size();
                cambiate = true;
            }
        }
        if (blocco == ultimo)
            break;
    }
    // With no column at all the code goes on and installs an empty list of stops, which clears
    // those left by text since removed.
    if (!cambiate && !colonne_.isEmpty())
        return;
    // Each column as wide as its widest cell plus two blanks.
    const double carattere = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0'));
    QList<QTextOption::Tab> fermate;
    double x = 0.0;
    // Stops are distances from the left edge, so the widths add up: columns of 5 and 3 characters
    // put them at 7 and 12 character widths.
    for (qsizetype larghezza : colonne_)
        fermate.append(QTextOption::Tab(x += carattere * double(larghezza + 2), QTextOption::LeftTab));
    QTextOption opzione = document()->defaultTextOption();
    opzione.setTabs(fermate);
    document()->setDefaultTextOption(opzione);
}

void ConsoleEdit::aggiungiRiga(const QString& riga)
{
    appendPlainText(riga);
}

void ConsoleEdit::keyPressEvent(QKeyEvent* event)
{
    // Accepting the event and returning keeps F1 from the base class; other keys go on to it.
    if (event->key() == Qt::Key_F1) {
        selectAll();
        copy();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
