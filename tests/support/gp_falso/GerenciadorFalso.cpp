// A file-exchange payment manager for the tests and the benchmark. It watches the request file,
// takes each request (and deletes it), acknowledges it with a status file and answers it with a
// response file, both written under another name and renamed into place. A scenario file scripts
// each request in turn; README.md beside this file gives the format.
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

// One scripted turn of the exchange. atender takes a block for a request and falls back to a
// default one when the script offers none, so these defaults also describe an unscripted request:
// status at once, then a plain response.
struct Bloco {
    QString header;  // "*" for any request
    // "nenhum" writes no status file, "outro-id" answers with id + 1, "sem-trailer" leaves out the
    // 999-999 line and "grande" pads the file. Other values act as "ok".
    QString sts = QStringLiteral("ok");
    int stsAtraso = 0;
    std::optional<bool> resposta;  // unset: every request but ATV, CNF and NCN is answered
    int respAtraso = 0;
    QStringList antes;              // outro-id, parcial, grande
    // Key and value of the response's exchange lines, kept in script order; a duplicate key is
    // sent twice.
    QList<QPair<QString, QString>> linhas;
};

// Only req, sts and resp are required. An empty path switches its feature off, and ocioso is the
// time in milliseconds without a request after which the program ends.
struct Opcoes {
    QString req, sts, resp, cenario, registro, horas, pid, parar;
    int ocioso = 60000;
};

QByteArray paraAnsi(const QString& s)
{
    QByteArray r;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x100)
            r += char(u);
        else if (u == 0x20AC)
            r += char(0x80);
        else
            r += '?';
    }
    return r;
}

QString deAnsi(const QByteArray& b)
{
    QString r;
    for (const char c : b) {
        const auto u = static_cast<unsigned char>(c);
        r += u == 0x80 ? QChar(0x20AC) : QChar(u);
    }
    return r;
}

// Without a path the list is empty and requests get the default block. A path that does not open
// ends the process with code 2, so a test cannot run on against the wrong script. Unknown keys are
// skipped.
QList<Bloco> lerCenario(const QString& arquivo)
{
    QList<Bloco> blocos;
    if (arquivo.isEmpty())
        return blocos;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gp_falso: cenário %s não abre\n", qPrintable(arquivo));
        std::exit(2);
    }
    for (const QString& bruta : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        QString linha = bruta;
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        if (linha.trimmed().isEmpty() || linha.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (linha.startsWith(QLatin1Char('['))) {
            Bloco b;
            b.header = linha.mid(1, linha.indexOf(QLatin1Char(']')) - 1).trimmed();
            blocos.append(b);
            continue;
        }
        // Settings ahead of the first [header] go to an implicit "*" block, so a script for one
        // request needs no header.
        if (blocos.isEmpty())
            blocos.append(Bloco{QStringLiteral("*")});
        Bloco& b = blocos.last();
        const int p = linha.indexOf(QLatin1Char('='));
        const QString chave = linha.left(p).trimmed();
        const QString valor = p < 0 ? QString() : linha.mid(p + 1).trimmed();
        // Exchange keys such as "009-000" have seven characters and start with a digit, which no
        // option name does.
        if (chave.size() >= 7 && chave.at(0).isDigit()) {
            // An exchange line, written as given after " = " (blanks inside the value kept).
            const int q = linha.indexOf(QStringLiteral(" = "));
            // Cuts just after " = ", so "030-000 =   X" keeps two blanks before the X that the
            // trimmed valor has lost.
            b.linhas.append({chave, q < 0 ? valor : linha.mid(q + 3)});
        } else if (chave == QLatin1String("sts")) {
            b.sts = valor;
        } else if (chave == QLatin1String("sts-atraso")) {
            b.stsAtraso = valor.toInt();
        } else if (chave == QLatin1String("resp")) {
            // Setting this at all overrides the default by request type: a value other than
            // "nenhuma" forces a response even to ATV.
            b.resposta = valor != QLatin1String("nenhuma");
        } else if (chave == QLatin1String("resp-atraso")) {
            b.respAtraso = valor.toInt();
        } else if (chave == QLatin1String("resp-antes")) {
            b.antes.append(valor);
        }
    }
    return blocos;
}

// The temporary file lies beside the target, so the rename stays within one folder and replaces
// the target in one step; a client polling for the name finds complete contents.
void escreverAtomico(const QString& destino, const QByteArray& dados)
{
    const QString temp = destino + QStringLiteral(".gpf");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(dados);
    // Closing flushes QFile's buffer; a rename before it could show the client a file still short
    // of bytes.
    f.close();
    ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(destino).constData());
}

void acrescentar(const QString& arquivo, const QByteArray& dados)
{
    if (arquivo.isEmpty())
        return;
    QFile f(arquivo);
    if (f.open(QIODevice::Append))
        f.write(dados);
}

QByteArray montar(const QList<QPair<QString, QString>>& linhas)
{
    QByteArray r;
    for (const auto& l : linhas)
        r += paraAnsi(l.first + QStringLiteral(" = ") + l.second) + "\r\n";
    return r;
}

// Waits until the client took (deleted) the file, or the time is over.
void aguardarRemocao(const QString& arquivo, int limite = 20000)
{
    QElapsedTimer t;
    t.start();
    // Running out of time is not reported: the caller goes on, and its next write replaces the
    // file still lying there.
    while (QFileInfo::exists(arquivo) && t.elapsed() < limite)
        QThread::msleep(2);
}

// Sends the scripted extra responses first, then the real one. The waits block the whole program,
// so no other request is taken meanwhile.
void responder(const Opcoes& o, const QString& header, int id, const Bloco& b)
{
    const auto linhasResposta = [&](int idResp, bool trailer) {
        QList<QPair<QString, QString>> l{{QStringLiteral("000-000"), header},
                                         {QStringLiteral("001-000"), QString::number(idResp)}};
        bool temStatus = false;
        for (const auto& x : b.linhas)
            temStatus = temStatus || x.first == QLatin1String("009-000");
        // The default status goes in only when the script gives none, so 009-000 is not doubled.
        if (!temStatus)
            l.append({QStringLiteral("009-000"), QStringLiteral("0")});
        l.append(b.linhas);
        if (trailer)
            l.append({QStringLiteral("999-999"), QStringLiteral("0")});
        return l;
    };
    if (b.respAtraso > 0)
        QThread::msleep(ulong(b.respAtraso));
    for (const QString& antes : b.antes) {
        QByteArray dados;
        if (antes == QLatin1String("outro-id"))
            dados = montar(linhasResposta(id + 1000, true));
        else if (antes == QLatin1String("parcial"))
            dados = montar(linhasResposta(id, false));
        else if (antes == QLatin1String("grande")) {
            // Built without the trailer so that the padding comes before it. A padding line is 74
            // bytes, so passing 71680 takes fewer than a thousand and the three-digit index does
            // not repeat.
            dados = montar(linhasResposta(id, false));
            for (int i = 1; dados.size() <= 70 * 1024; ++i)
                dados += QStringLiteral("029-%1 = \"%2\"\r\n").arg(i % 1000, 3, 10, QLatin1Char('0')).arg(QString(60, QLatin1Char('X'))).toLatin1();
            dados += "999-999 = 0\r\n";
        }
        escreverAtomico(o.resp, dados);
        // Without this wait the next rename would replace the extra response before the client had
        // read it.
        aguardarRemocao(o.resp);
    }
    escreverAtomico(o.resp, montar(linhasResposta(id, true)));
    // Microseconds of the wall clock, for the benchmark's latency from this write to the client.
    const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // One line per real response; the extra ones sent before it leave no time here.
    acrescentar(o.horas, QByteArray::number(qint64(agora.count())) + "\n");
}

// Records the request, picks its block, then writes the status and the response in that order. It
// uses up blocos, so the script advances from call to call.
void atender(const Opcoes& o, const QByteArray& bruto, QList<Bloco>& blocos)
{
    QString header, documento;
    int id = 0;
    for (const QString& linha : deAnsi(bruto).split(QStringLiteral("\r\n"))) {
        if (linha.startsWith(QLatin1String("000-000 = ")))
            header = linha.mid(10);
        else if (linha.startsWith(QLatin1String("001-000 = ")))
            id = linha.mid(10).toInt();
        else if (linha.startsWith(QLatin1String("002-000 = ")))
            documento = linha.mid(10);
    }
    // Recorded before any delay or answer, so a client that has seen the status can count on
    // finding its request here.
    acrescentar(o.registro, bruto + "----\r\n");

    Bloco b;
    // Only the first block is looked at. With [CNF] in front, an ATV request gets the default
    // block and [CNF] stays in line for a later request.
    if (!blocos.isEmpty() && (blocos.first().header == QLatin1String("*") || blocos.first().header == header))
        b = blocos.takeFirst();
    // A manager hands back the receipt number the request gave, unless the scenario says another.
    const bool documentoDado = std::any_of(b.linhas.cbegin(), b.linhas.cend(),
                                           [](const auto& l) { return l.first == QLatin1String("002-000"); });
    if (!documento.isEmpty() && !documentoDado)
        b.linhas.prepend({QStringLiteral("002-000"), documento});

    if (b.stsAtraso > 0)
        QThread::msleep(ulong(b.stsAtraso));
    if (b.sts != QLatin1String("nenhum")) {
        QList<QPair<QString, QString>> l{{QStringLiteral("000-000"), header}};
        l.append({QStringLiteral("001-000"), QString::number(b.sts == QLatin1String("outro-id") ? id + 1 : id)});
        // Still without its trailer, so that "grande" can pad before it and "sem-trailer" can
        // leave it out.
        QByteArray dados = montar(l);
        if (b.sts == QLatin1String("grande")) {
            // The right ID and trailer, but above the 64 KiB an exchange file may have.
            for (int i = 1; dados.size() <= 70 * 1024; ++i)
                dados += QStringLiteral("030-%1 = %2\r\n").arg(i % 1000, 3, 10, QLatin1Char('0')).arg(QString(60, QLatin1Char('X'))).toLatin1();
        }
        if (b.sts != QLatin1String("sem-trailer"))
            dados += "999-999 = 0\r\n";
        escreverAtomico(o.sts, dados);
    }
    const bool semResposta = header == QLatin1String("ATV") || header == QLatin1String("CNF") ||
                             header == QLatin1String("NCN");
    if (b.resposta.value_or(!semResposta))
        responder(o, header, id, b);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Opcoes o;
    const QStringList args = app.arguments();
    // Arguments are read in pairs, so a last option without a value is ignored, as is a pair with
    // an unknown name.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& a = args.at(i);
        const QString& v = args.at(i + 1);
        if (a == QLatin1String("--req")) o.req = v;
        else if (a == QLatin1String("--sts")) o.sts = v;
        else if (a == QLatin1String("--resp")) o.resp = v;
        else if (a == QLatin1String("--cenario")) o.cenario = v;
        else if (a == QLatin1String("--registro")) o.registro = v;
        else if (a == QLatin1String("--horas")) o.horas = v;
        else if (a == QLatin1String("--pid")) o.pid = v;
        else if (a == QLatin1String("--parar")) o.parar = v;
        else if (a == QLatin1String("--ocioso")) o.ocioso = v.toInt();
    }
    if (o.req.isEmpty() || o.sts.isEmpty() || o.resp.isEmpty()) {
        std::fprintf(stderr, "uso: tef_gp_falso --req ARQ --sts ARQ --resp ARQ [--cenario ARQ] [--registro ARQ]"
                             " [--horas ARQ] [--pid ARQ] [--parar ARQ] [--ocioso MS]\n");
        return 2;
    }
    // Loaded before the process id file appears, so whoever waits for that file knows the script
    // has been read.
    QList<Bloco> blocos = lerCenario(o.cenario);
    if (!o.pid.isEmpty()) {
        QFile f(o.pid + QStringLiteral(".tmp"));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray::number(qint64(::getpid())) + "\n");
        f.close();
        ::rename(QFile::encodeName(o.pid + QStringLiteral(".tmp")).constData(), QFile::encodeName(o.pid).constData());
    }
    QElapsedTimer ocioso;
    ocioso.start();
    for (;;) {
        // Checked ahead of the inbox: a request still lying there when the stop file appears is
        // not taken.
        if (!o.parar.isEmpty() && QFileInfo::exists(o.parar))
            return 0;
        if (ocioso.elapsed() > o.ocioso)
            return 0;
        QFile f(o.req);
        if (f.exists() && f.open(QIODevice::ReadOnly)) {
            const QByteArray bruto = f.readAll();
            f.close();
            // Removed before it is answered: the disappearance tells the client's side that the
            // request was taken, and the next pass would otherwise serve it again.
            QFile::remove(o.req);
            atender(o, bruto, blocos);
            // Restarted after the answer, so scripted delays do not count as idle time.
            ocioso.restart();
            continue;
        }
        QThread::msleep(1);
    }
}
