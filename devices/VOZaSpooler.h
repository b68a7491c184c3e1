#pragma once
// The printing system as the raw printer ports see it: the installed printers, the default one and
// raw jobs. The program uses CUPS; tests install a fake that records the jobs.
#include <QByteArray>
#include <QString>
#include <QStringList>

class IVOZaSpooler {
public:
    virtual ~IVOZaSpooler() = default;
    // Installed printers by their listed names, in the system's order. A printer shared by another
    // computer is listed as "\\computer\share".
    virtual QStringList Impressoras() = 0;
    // The listed name of the default printer; empty when none is selected.
    virtual QString Padrao() = 0;
    // One raw job named nomeDocumento on the printer of that listed name. False when the printer
    // cannot be opened or the job is refused; erro then tells why (for the log).
    virtual bool EnviarTrabalho(const QString& impressora, const QString& nomeDocumento, const QByteArray& dados,
                                QString* erro) = 0;
};

// CUPS: printers and the default from cupsGetDests (a queue whose device is smb://host/share is also
// listed as "\\host\share"); jobs through `lp -d <queue> -o raw -t <name>` with the data on stdin.
class TVOZaSpoolerCups : public IVOZaSpooler {
public:
    QStringList Impressoras() override;
    QString Padrao() override;
    bool EnviarTrabalho(const QString& impressora, const QString& nomeDocumento, const QByteArray& dados,
                        QString* erro) override;
    // The CUPS queue of a listed name (the name itself when it is a queue or is not listed).
    QString FilaDe(const QString& impressora);
};

// Starts `lp` (found on PATH) for one raw job: arguments as a vector, never through a shell.
bool VOZaEnviarTrabalhoLp(const QString& fila, const QString& nomeDocumento, const QByteArray& dados,
                          QString* erro);

// The spooler the raw ports use. nullptr restores the CUPS one. Returns the previous one (not owned).
IVOZaSpooler* VOZaDefinirSpooler(IVOZaSpooler* s);
IVOZaSpooler& VOZaSpooler();
