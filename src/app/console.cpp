#include "app/console.h"

#include <QFontDatabase>
#include <QKeyEvent>

ConsoleEdit::ConsoleEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // A report lines its figures up with tabs; a fixed-width font keeps the columns legible.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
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
