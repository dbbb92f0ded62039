#pragma once

#include <QPlainTextEdit>

/// The read-only console memo of the main window, where the run reports are appended.
/// F1 selects all of its text and copies it to the clipboard, whatever part was selected before.
class ConsoleEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ConsoleEdit(QWidget* parent = nullptr);

    /// Appends one line at the end.
    void aggiungiRiga(const QString& riga);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
