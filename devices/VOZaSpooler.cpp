/*
 * Lists the CUPS printers and sends raw jobs to them through the lp command. A printer can be
 * named by its queue or, when its device is an SMB share, by a "\\host\share" name, which is
 * turned back into the queue before sending. The destinations are read from CUPS again at each
 * query, so no list is kept between calls. Callers reach the service through VOZaSpooler(), whose
 * implementation can be replaced.
 */
#include "VOZaSpooler.h"

#include <QProcess>
#include <cups/cups.h>

namespace {
// "smb://host/share" (with or without credentials and options) as "\\host\share".
QString nomeCompartilhado(const char* uri)
{
    if (!uri)
        return {};
    QString u = QString::fromUtf8(uri);
    if (!u.startsWith(QLatin1String("smb://"), Qt::CaseInsensitive))
        return {};
    u = u.mid(6);
    const qsizetype arroba = u.lastIndexOf(QLatin1Char('@'));
    if (arroba >= 0)
        u = u.mid(arroba + 1);
    const qsizetype opcoes = u.indexOf(QLatin1Char('?'));
    if (opcoes >= 0)
        u.truncate(opcoes);
    const QStringList partes = u.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (partes.size() < 2)
        return {};
    return QStringLiteral("\\\\") + partes.first() + QLatin1Char('\\') + partes.last();
}

struct Destino {
    QString fila;
    QString compartilhado;
    bool padrao = false;
};

QList<Destino> destinos()
{
    QList<Destino> r;
    cups_dest_t* lista = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &lista);
    for (int i = 0; i < n; ++i) {
        const cups_dest_t& d = lista[i];
        Destino x;
        x.fila = QString::fromUtf8(d.name);
        // A CUPS instance is a named set of options on a queue, and lp takes it as
        // "queue/instance".
        if (d.instance)
            x.fila += QLatin1Char('/') + QString::fromUtf8(d.instance);
        x.compartilhado = nomeCompartilhado(cupsGetOption("device-uri", d.num_options, d.options));
        x.padrao = d.is_default != 0;
        r.append(x);
    }
    // The strings were copied into QString above, so the list can be freed before returning.
    cupsFreeDests(n, lista);
    return r;
}

IVOZaSpooler* g_spooler = nullptr;
}  // namespace

QStringList TVOZaSpoolerCups::Impressoras()
{
    QStringList r;
    const QList<Destino> ds = destinos();
    for (const Destino& d : ds)
        r.append(d.fila);
    // Shares come after the queues, and one that differs from a listed name just in letter case is
    // left out.
    for (const Destino& d : ds)
        if (!d.compartilhado.isEmpty() && !r.contains(d.compartilhado, Qt::CaseInsensitive))
            r.append(d.compartilhado);
    return r;
}

QString TVOZaSpoolerCups::Padrao()
{
    for (const Destino& d : destinos())
        if (d.padrao)
            return d.fila;
    return {};
}

// A share name that matches no destination is returned unchanged, leaving lp to accept or reject
// it.
QString TVOZaSpoolerCups::FilaDe(const QString& impressora)
{
    if (!impressora.startsWith(QLatin1String("\\\\")))
        return impressora;
    for (const Destino& d : destinos())
        if (d.compartilhado.compare(impressora, Qt::CaseInsensitive) == 0)
            return d.fila;
    return impressora;
}

bool TVOZaSpoolerCups::EnviarTrabalho(const QString& impressora, const QString& nomeDocumento,
                                      const QByteArray& dados, QString* erro)
{
    return VOZaEnviarTrabalhoLp(FilaDe(impressora), nomeDocumento, dados, erro);
}

// Success means lp took the job and exited with 0, not that paper came out. The call blocks for up
// to 10 seconds while lp starts and 60 while it runs. erro may be null and is written only on
// failure.
bool VOZaEnviarTrabalhoLp(const QString& fila, const QString& nomeDocumento, const QByteArray& dados, QString* erro)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // The raw option makes CUPS pass the bytes on unfiltered, so printer commands in them arrive
    // intact.
    p.start(QStringLiteral("lp"), {QStringLiteral("-d"), fila, QStringLiteral("-o"), QStringLiteral("raw"),
                                   QStringLiteral("-t"), nomeDocumento});
    if (!p.waitForStarted(10000)) {
        if (erro)
            *erro = QStringLiteral("lp: ") + p.errorString();
        return false;
    }
    p.write(dados);
    // With no file argument lp reads its standard input to the end, so without this close it would
    // wait until the time-out.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        if (erro)
            *erro = QStringLiteral("lp não terminou");
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (erro)
            *erro = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

// Returns the previous replacement so that the caller can restore it; null brings back the CUPS
// one. Ownership is not taken, so the object must live for as long as it is set.
IVOZaSpooler* VOZaDefinirSpooler(IVOZaSpooler* s)
{
    IVOZaSpooler* anterior = g_spooler;
    g_spooler = s;
    return anterior;
}

IVOZaSpooler& VOZaSpooler()
{
    static TVOZaSpoolerCups cups;
    return g_spooler ? *g_spooler : cups;
}
