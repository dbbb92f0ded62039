#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QTextBlock>

/// The read-only console memo of the main window, where the run reports are appended.
/// Text in a fixed-pitch font, each tab-separated column as wide as its widest cell.
/// F1 selects all of its text and copies it to the clipboard, whatever part was selected before.
class ConsoleEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ConsoleEdit(QWidget* parent = nullptr);

    /// Appends one line at the end.
    void aggiungiRiga(const QString& riga);

    /// Sets the tab stops again from the whole text: every column as wide as its widest cell, so the
    /// report's columns never run into each other. Kept up to date as lines change.
    void adattaTabulazioni();
    /// Widths of the tab-separated columns, characters.
    const QList<qsizetype>& colonne() const { return colonne_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void misura(QTextBlock primo, QTextBlock ultimo);

    QList<qsizetype> colonne_;
};
