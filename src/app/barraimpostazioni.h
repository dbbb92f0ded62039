#pragma once

#include <QScrollArea>

#include "core/model/impostazioni.h"

class QComboBox;
class QLineEdit;

/// The settings bar across the top of the main window: the six settings of a run as the user types
/// them, each after its label, starting at the standard values of `core::Impostazioni`. The strip
/// scrolls sideways when the window is too narrow for it. Controls carry their names as object
/// names.
class BarraImpostazioni : public QScrollArea {
    Q_OBJECT

public:
    /// Height of the bar in pixels.
    static constexpr int kAltezza = 41;

    explicit BarraImpostazioni(QWidget* parent = nullptr);

    /// The six settings as typed, in their fields; the option flags keep their standard values, as
    /// the menu holds them.
    core::Impostazioni testi() const;

    QLineEdit* TempoDistrazione_TXT = nullptr;
    QLineEdit* scala_TXT = nullptr;
    QLineEdit* LatoArea_TXT = nullptr;
    QLineEdit* LimiteEnergiaMinima_TXT = nullptr;
    QComboBox* ArrotondaOccorrenze_LST = nullptr;
    QLineEdit* Angolo_TXT = nullptr;
};
