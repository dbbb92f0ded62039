#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>
#include <QMessageBox>

#include "core/model/modello.h"

class QPushButton;
class QTableWidget;

/// The legend scale dialog: the nine energy thresholds of the collision map's legend, which the
/// user edits, resets to the standard values or spreads evenly up to the largest collision energy
/// of the last analysis. The thresholds live in the model (`ScalaEnergie`); the dialog only shows
/// them and stores them back with "Set thresholds". Shown modally by "Change scale legend".
class TScalaLegenda : public QDialog {
    Q_OBJECT

public:
    TScalaLegenda(core::Modello& modello, QWidget* parent = nullptr);

    /// Copies the thresholds in force into the grid, in the number format in force.
    void CaricaValoriAttuali();

    /// The texts of the grid's nine rows, top to bottom.
    std::vector<std::string> celle() const;
    void impostaCelle(const std::vector<std::string>& testi);

    /// Shows a message to the user (texts may hold CR LF); the main window routes it to its own hook.
    std::function<void(const QString& testo, QMessageBox::Icon icona)> messaggio;

    QTableWidget* Soglie_TAB = nullptr;
    QPushButton* ImpostaSoglie_BTN = nullptr;
    QPushButton* ValoriStandard_BTN = nullptr;
    QPushButton* UniformaSoglie_BTN = nullptr;

public slots:
    /// "Set thresholds": stores the rows into the scale and closes; a row that is not a number
    /// stops there with its conversion error (the rows above stay stored) and the dialog stays open.
    void ImpostaSoglie_BTNClick();
    /// "Standard values": the standard thresholds into the grid only.
    void ValoriStandard_BTNClick();
    /// "Uniform thresholds": evenly spaced thresholds into the grid only, or a message when no
    /// analysis has found a collision yet.
    void UniformaSoglie_BTNClick();

private:
    core::Modello& modello_;
};
