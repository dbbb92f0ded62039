#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TDettaglioAree;

/// "Zone settings": the name, position and size in metres of one zone of the zone window, which
/// "Save" writes back (the zone then snapped with the others) and "Cancel" leaves as it was.
class TDettaglioAree_Proprieta : public QDialog {
    Q_OBJECT

public:
    TDettaglioAree_Proprieta(TDettaglioAree& zone, QWidget* parent = nullptr);

    /// Fills the boxes from zone `indice` of the zone window and shows the dialog, modal, without
    /// waiting for it. False when the window's scale does not convert (after its message).
    bool apri(int indice);

    /// The zone being edited: its index in the zone list.
    int indice = -1;

    QLineEdit* Nome_TXT = nullptr;
    QLineEdit* Larghezza_TXT = nullptr;
    QLineEdit* Altezza_TXT = nullptr;
    QLineEdit* X_TXT = nullptr;
    QLineEdit* Y_TXT = nullptr;
    QPushButton* Conferma_BTN = nullptr;
    QPushButton* Annulla_BTN = nullptr;

public slots:
    /// Converts the four numbers and, when they all convert and the sizes are not negative, gives
    /// the zone its name, position and size and closes; otherwise says which box is wrong and
    /// leaves the zone untouched.
    void Conferma_BTNClick();
    void Annulla_BTNClick();

private:
    TDettaglioAree& zone_;
};
