#pragma once

#include <memory>

#include "app/toolwindows.h"

#include "core/model/modello.h"

class TMenuGEN;

/// The program's one model and its windows: the main window first, then the information window
/// and the thirteen tool windows, all created hidden; `mostra()` shows the main window.
class Application {
public:
    /// `mostraSplash` shows the information window for two seconds as the main window is made.
    explicit Application(bool mostraSplash = true);
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void mostra();

    core::Modello& modello() { return *modello_; }
    TMenuGEN& menu() { return *menu_; }
    const FinestreStrumenti& finestre() const { return finestre_; }

private:
    std::unique_ptr<core::Modello> modello_;
    std::unique_ptr<TMenuGEN> menu_;
    FinestreStrumenti finestre_;
};
