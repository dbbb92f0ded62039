// The application as the window tests drive it: the dialogs, message boxes, links and tones replaced.

#pragma once

#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>

#include "app/application.h"
#include "app/menuge.h"

/// How long a test waits for a command that runs in the background.
inline constexpr int kAttesaMs = 60000;

/// Where the main window loads trajectories: on the calling thread, or in the background as for the user.
enum class Caricamento { sincrono, asincrono };

/// The application with its dialogs and message boxes replaced: `scelte` answers the file dialogs in
/// turn (empty = cancel) and `dialoghi` keeps what each showed, every message lands in `messaggi`,
/// the completion tones are counted in `segnali`, links open nowhere.
struct BancoApplicazione {
    Application app{false};
    TMenuGEN& w = app.menu();
    core::Modello& m = app.modello();
    QStringList scelte;
    QStringList messaggi;
    QList<DialogoFile> dialoghi;
    int segnali = 0;

    explicit BancoApplicazione(Caricamento caricamento = Caricamento::sincrono)
    {
        w.sceltaFile = [this](DialogoFile& d) {
            dialoghi << d;
            return scelte.isEmpty() ? QString() : scelte.takeFirst();
        };
        w.messaggio = [this](const QString& testo, QMessageBox::Icon) { messaggi << testo; };
        w.apriIndirizzo = [](const QUrl&) { return true; };
        w.segnaleCompletamento = [this] { ++segnali; };
        if (caricamento == Caricamento::sincrono)
            w.impostaCaricamentoAsincrono(false);
    }
    BancoApplicazione(const BancoApplicazione&) = delete;
    BancoApplicazione& operator=(const BancoApplicazione&) = delete;

    template <typename T> T* trova(const QString& nome) { return w.findChild<T*>(nome); }
    template <typename T> T* trova(const char* nome) { return w.findChild<T*>(QString::fromUtf8(nome)); }
    QAction* azione(const char* nome) { return trova<QAction>(nome); }

    /// Triggers a command that loads trajectories and waits until they are loaded; false when they
    /// were not by then.
    bool carica(const char* comando)
    {
        QSignalSpy caricate(&w, &TMenuGEN::traiettorieCaricate);
        azione(comando)->trigger();
        return !caricate.isEmpty() || caricate.wait(kAttesaMs);
    }

    /// Triggers an analysis command and waits for its end; false when it did not end. `riuscita`
    /// receives whether it succeeded.
    bool esegui(const char* comando, bool* riuscita = nullptr)
    {
        QSignalSpy fine(&w, &TMenuGEN::analisiConclusa);
        azione(comando)->trigger();
        if (!fine.wait(kAttesaMs))
            return false;
        if (riuscita)
            *riuscita = fine.at(0).at(0).toBool();
        return true;
    }

    /// Triggers an analysis command and waits for its end; true when it ended and succeeded.
    bool riesce(const char* comando)
    {
        bool riuscita = false;
        return esegui(comando, &riuscita) && riuscita;
    }
};

/// Writes `contenuto` as it is to `percorso`.
inline void scriviFile(const QString& percorso, const QByteArray& contenuto)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenuto);
}

/// The bytes of a file (empty when it cannot be read).
inline QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
