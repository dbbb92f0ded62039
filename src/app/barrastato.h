#pragma once

#include <functional>

#include <QStatusBar>
#include <QUrl>

class QLabel;

namespace core {
struct Dataset;
struct Rete;
} // namespace core

/// The main window's status bar: which dataset and which network are loaded (name and folder), a
/// warning when the two do not belong together, and the outcome of the last run with a link to the
/// folder it wrote.
class BarraStato : public QStatusBar {
    Q_OBJECT

public:
    explicit BarraStato(QWidget* parent = nullptr);

    /// Shows the dataset `nome` of folder `cartella`.
    void mostraDataset(const QString& nome, const QString& cartella);
    /// Shows the network file `percorso`; empty: no network.
    void mostraRete(const QString& percorso);
    /// Shows `testo` as the standing warning; empty removes it.
    void mostraAvviso(const QString& testo);
    /// Shows the outcome of a run; a non-empty `cartella` becomes a link that opens it.
    void mostraEsito(const QString& testo, const QString& cartella = {});

    QString testoDataset() const;
    QString testoRete() const;
    QString testoAvviso() const;
    QString testoEsito() const;
    /// The folder the outcome's link opens; empty when there is none.
    QString cartellaEsito() const { return cartellaEsito_; }

    /// Opens a folder with the desktop's default handler (replaced by tests).
    std::function<bool(const QUrl& indirizzo)> apriIndirizzo;

private:
    QLabel* dataset_ = nullptr;
    QLabel* rete_ = nullptr;
    QLabel* avviso_ = nullptr;
    QLabel* esito_ = nullptr;
    QString cartellaEsito_;
};

/// The warning about a network loaded from `percorsoRete` (m, drawing frame) next to the trajectories
/// of `dataset`: the network comes from another folder than the trajectories, or its extent does not
/// meet their working area (0, 0)–(AreaLavoroX, AreaLavoroY). Empty when they belong together, or
/// when either is missing.
QString avvisoRete(const core::Dataset& dataset, const core::Rete& rete, const QString& percorsoRete);
