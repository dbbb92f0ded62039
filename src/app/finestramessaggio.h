#pragma once

#include <QDialog>
#include <QMessageBox>

class QPlainTextEdit;

/// A message too long for a message box (many lines, or long lines without blanks such as a list of
/// column names): its icon and OK button stay on the screen, the text scrolls and wraps anywhere.
class FinestraMessaggio : public QDialog {
    Q_OBJECT

public:
    FinestraMessaggio(const QString& testo, QMessageBox::Icon icona, QWidget* parent = nullptr);

    QString testo() const;

    /// True when `testo` would not fit a message box legibly.
    static bool troppoLungo(const QString& testo);

private:
    QPlainTextEdit* testo_ = nullptr;
};

/// Shows `testo` (CR LF or LF line breaks) with `icona`: a message box, or a `FinestraMessaggio`
/// when the text is too long for one.
void mostraMessaggio(QWidget* parent, const QString& testo, QMessageBox::Icon icona);
