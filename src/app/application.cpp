/*
 * Builds the model, then the main window on it, then the tool windows, which `collegaFinestre`
 * hands to the main window.
 */
#include "app/application.h"

#include "app/menuge.h"

Application::Application(bool mostraSplash)
    : modello_(std::make_unique<core::Modello>()), menu_(std::make_unique<TMenuGEN>(*modello_, mostraSplash))
{
    finestre_ = creaFinestreStrumenti(menu_.get(), *modello_);
    menu_->collegaFinestre(finestre_);
}

// The windows go before the model they read.
Application::~Application()
{
    menu_.reset();
}

void Application::mostra()
{
    menu_->show();
}
