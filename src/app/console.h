#pragma once

#include <QPlainTextEdit>

/// The read-only console memo of the main window, where the run reports are appended.
/// Text in a fixed-pitch font, tab stops as wide as the widest cell.
/// F1 selects all of its text and copies it to the clipboard, whatever part was selected before.
class ConsoleEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ConsoleEdit(QWidget* parent = nullptr);

    /// Appends one line at the end.
    void aggiungiRiga(const QString& riga);

    /// Distance between tab stops, pixels: wide enough for the longest tab-separated cell shown, so
    /// the report's columns never run into each other.
    void adattaTabulazioni();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
