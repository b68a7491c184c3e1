// The Sweda driver's link: creation, activation, the model letter and the firmware generation, the
// frame, the reply's completeness, its status and error fields, the end-of-printing poll, the purge
// of late bytes and the wait for a printer state.
#include "VOZaECFSweda.h"

#include <VOZaDevice.h>
#include <VOZaErros.h>

#include <Relogio.h>

#include <QScopeGuard>

namespace {

constexpr char ESC = '\x1B';

// Without the leading blanks and control bytes the printer may send before a reply.
QByteArray semInicioDeControle(const QByteArray& r)
{
    qsizetype i = 0;
    while (i < r.size() && quint8(r.at(i)) < 33)
        ++i;
    return r.mid(i);
}

// Character `posicao` (from 1); a blank past the end.
char em(const QByteArray& r, int posicao)
{
    return posicao >= 1 && posicao <= r.size() ? r.at(posicao - 1) : ' ';
}

// Complete at "}" CR LF or with a "}" among the last two bytes, three bytes at least.
bool respostaCompleta(const QByteArray& r)
{
    return r.size() >= 3 && (r.endsWith("}\r\n") || r.right(2).contains('}'));
}

const char16_t* subModelo(char letra)
{
    switch (letra) {
    case 'A':
        return u"7000-III";
    case 'B':
        return u"7000-I / 9000-I";
    case 'C':
        return u"7000-II / 9000-IIE";
    case 'D':
        return u"7000-IE / 9000-IE";
    case 'E':
        return u"7000-IEE / 9000-II";
    case 'F':
        return u"9000-IIIE";
    case 'G':
        return u"ST1000";
    case 'H':
        return u"ST100";
    case 'I':
        return u"ST200";
    case 'J':
        return u"ST120";
    default:
        return u"???";
    }
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------------

TVOZaECFSweda::TVOZaECFSweda(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsDTR_DSR);
    fpColunas = 40;
    fpModeloStr = QStringLiteral("Sweda");
    fpRFDID = QStringLiteral("SW");
}

// --- frame and texts ---------------------------------------------------------------------------------

QByteArray TVOZaECFSweda::MontaQuadro(const QByteArray& cmd)
{
    return QByteArray(1, ESC) + '.' + cmd + '}';
}

QByteArray TVOZaECFSweda::TextoSeguro(const QByteArray& Texto)
{
    QByteArray r = Texto;
    for (char& c : r) {
        if (c == '}')
            c = ')';
        else if (quint8(c) < 32)
            c = ' ';
    }
    return r;
}

QByteArray TVOZaECFSweda::SemFecho(const QByteArray& Resposta)
{
    QByteArray r = Resposta;
    if (r.endsWith("\r\n"))
        r.chop(2);
    if (r.endsWith('}'))
        r.chop(1);
    return r;
}

QByteArray TVOZaECFSweda::Trecho(const QByteArray& Resposta, int Posicao, int Tamanho)
{
    QByteArray c(qMax(0, Tamanho), ' ');
    for (int i = 0; i < Tamanho; ++i) {
        const int pos = Posicao + i;
        if (pos >= 1 && pos <= Resposta.size())
            c[i] = Resposta.at(pos - 1);
    }
    return c;
}

void TVOZaECFSweda::LinhaDeControle(bool Ligada)
{
    if (!fpDevice || !fpDevice->IsSerialPort() || fsLinhaSemControle)
        return;
    const TVOZaHandShake h = fpDevice->HandShake();
    if (h != hsDTR_DSR && h != hsRTS_CTS)
        return;
    // A line without modem control (a pseudo-terminal, some adapters) is said once and left alone:
    // the printer is driven without the toggles.
    QString erro;
    const bool rts = h == hsRTS_CTS;
    if (!fpDevice->MudarLinhaModem(rts ? TVOZaDevice::LinhaRTS : TVOZaDevice::LinhaDTR, Ligada, &erro)) {
        fsLinhaSemControle = true;
        GravaLog(QByteArray(rts ? "   RTS" : "   DTR") + " sem controle em " + fpDevice->Porta().toUtf8() + ": " +
                 erro.toUtf8());
    }
}

// --- activation and detection ------------------------------------------------------------------------

void TVOZaECFSweda::Ativar()
{
    if (fpAtivo)
        return;
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(fpModeloStr));
    TVOZaECFClass::Ativar();

    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumCRO.clear();
    fsSubModeloECF.clear();
    fsModeloSweda = ' ';
    fpModeloStr = QStringLiteral("Sweda");
    fsVersaoSweda = swdNenhum;
    fsArredonda = false;
    fsEsperaMinima = QDateTime();
    fsLinhaSemControle = false;
    try {
        SerialPurge();
        if (GetVersaoSweda() == swdNenhum && GetVersaoSweda() == swdNenhum)
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + fpModeloStr);
    } catch (...) {
        Desativar();
        throw;
    }
}

QString TVOZaECFSweda::GetNumVersao()
{
    if (fsModeloSweda == ' ') {
        fpComandoLOG = "GetNumVersao: modelo";
        const QByteArray r = SemFecho(EnviaComando("271"));
        if (r.startsWith(".+C") && em(r, 7) == '1')
            fsModeloSweda = em(r, 125);
    }
    if (fsNumVersao.isEmpty()) {
        // A printer of the first firmware does not know the version reading: it refuses it, or
        // stays silent, and is the "0.3".
        QByteArray r;
        try {
            fpComandoLOG = "GetNumVersao: versão";
            r = SemFecho(EnviaComando("27G"));
        } catch (const std::exception&) {
        }
        if (r.startsWith(".+C") && em(r, 7) == 'G')
            fsNumVersao = QString::fromLatin1(r.mid(27, 3));
        else
            fsNumVersao = QStringLiteral("0.3");
    }
    return fsNumVersao;
}

QString TVOZaECFSweda::GetSubModeloECF()
{
    return fsSubModeloECF;
}

bool TVOZaECFSweda::GetArredonda()
{
    return fsArredonda;
}

TVOZaECFSwedaVersao TVOZaECFSweda::GetVersaoSweda()
{
    if (fsVersaoSweda != swdNenhum)
        return fsVersaoSweda;
    fpModeloStr = QStringLiteral("Sweda");
    fsArredonda = false;
    fpMFD = false;
    fpTermica = false;

    QString v = GetNumVersao();
    if (v.isEmpty() || fsModeloSweda == ' ')
        return swdNenhum;

    const QString sub = QString::fromUtf16(subModelo(fsModeloSweda));
    fpModeloStr = QStringLiteral("Sweda ") + sub.trimmed();
    fsSubModeloECF = sub;

    // The firmware as a number of tenths, read the same on any machine.
    if (v.trimmed() == QLatin1String("1.A"))
        v = QStringLiteral("1.0");
    bool ok = false;
    const plat::Decimal numero = plat::Decimal::deTexto(v.trimmed(), &ok);
    const long long n = ok ? (numero * plat::Decimal(10)).arredondado(9).parteInteira() : 0;
    if (n <= 0)
        return swdNenhum;

    if (fsModeloSweda < 'F') {
        if (n < 10) {
            fsVersaoSweda = swdA;
            fsArredonda = true;
            fpModeloStr += QStringLiteral(" (A)");
        } else if (n <= 11) {
            fsVersaoSweda = swdB;
            fsArredonda = n == 10;
            fpModeloStr += QStringLiteral(" (B)");
        } else {
            fsVersaoSweda = swdC;
            fpModeloStr += QStringLiteral(" (C)");
        }
    } else if (fsModeloSweda == 'F') {
        fsVersaoSweda = swdD;
        fpModeloStr += QStringLiteral(" (D)");
    } else {
        fsVersaoSweda = swdST;
        fpModeloStr += QStringLiteral(" (ST)");
        fpMFD = true;
        fpTermica = true;
        QByteArray r;
        try {
            fpComandoLOG = "GetVersaoSweda: versão ST";
            r = SemFecho(EnviaComando("27H"));
        } catch (const std::exception&) {
        }
        if (r.startsWith(".+C") && em(r, 7) == 'H')
            fsNumVersao = QString::fromLatin1(r.mid(27, 12));
        else
            fsNumVersao = QStringLiteral("0.3");
    }
    return fsVersaoSweda;
}

// --- one command -------------------------------------------------------------------------------------

QByteArray TVOZaECFSweda::EnviaComando_ECF(const QByteArray& cmd)
{
    const auto fim = qScopeGuard([this] { fsEsperaMinima = QDateTime(); });
    fpComandoEnviado.clear();
    fpRespostaComando.clear();

    // A printer without a detail memory answers its status while the paper still moves: the poll
    // starts a moment later.
    if (fsAguardaImpressao && !fpMFD && !fsEsperaMinima.isValid() && TimeOut() > 5) {
        const int segundos = qBound(1, TimeOut() / (fsVersaoSweda == swdST ? 10 : 5), 10);
        fsEsperaMinima = plat::Agora().addSecs(segundos);
    }

    const QByteArray quadro = MontaQuadro(cmd);
    SetDeadlockTimeout(2000);
    const bool continuacao = cmd == "++";
    {
        LinhaDeControle(false);
        const auto levanta = qScopeGuard([this] { LinhaDeControle(true); });
        bool enviado = false;
        while (!enviado) {
            if (!continuacao)
                SerialPurge();
            enviado = TransmitirComando(quadro);
        }
        fpComandoEnviado = quadro;
        fsEnviadoEm = plat::Agora();
    }

    LerResposta();
    fpRespostaComando = semInicioDeControle(fpRespostaComando);
    // The CMC-7 reading answers ".{" + the line + "}".
    const bool cmc7 = cmd == "492" && fpRespostaComando.startsWith(".{");
    if (TrataResposta(fpRespostaComando, continuacao || cmc7))
        plat::Esperar(fsIntervaloAposComando);
    const QByteArray resposta = fpRespostaComando;
    // A cheque's CMC-7 line is the account's own number: the log gets it with its digits masked,
    // the caller the whole text.
    if (cmd == "492")
        fpRespostaComando = MascaraDigitos(resposta);
    return resposta;
}

QByteArray TVOZaECFSweda::MascaraDigitos(const QByteArray& Texto)
{
    QByteArray r = Texto;
    for (char& c : r)
        if (c >= '0' && c <= '9')
            c = '*';
    return r;
}

bool TVOZaECFSweda::TrataResposta(QByteArray& r, bool ComandoContinuacao)
{
    if (r.isEmpty())
        r = ".-0001^TIMEOUT";
    QString erro;
    bool verifique = false;
    if (r.startsWith(".-P00") && r.size() == 7) {
        verifique = true;
        if (em(r, 6) == '2')
            erro = QStringLiteral("Comando não foi enviado a Impressora.");
        else if (em(r, 6) == '6')
            erro = QStringLiteral("Não foi recebida a resposta da Impressora.");
    } else if (r.startsWith(".-P")) {
        const char d4 = em(r, 4);
        // The first generation's letter "B" leaves the middle digit undefined.
        const char d5 = fsModeloSweda == 'B' ? ' ' : em(r, 5);
        const char d6 = em(r, 6);
        const auto algum = [&](char c) { return d4 == c || d5 == c || d6 == c; };
        if (algum('1')) {
            erro = QStringLiteral("Impressora fora de linha\r\n");
            verifique = true;
        } else if (algum('2')) {
            erro = QStringLiteral("Time-out de Transmissao\r\n");
            verifique = true;
        } else if (algum('6')) {
            erro = QStringLiteral("Impressora não está pronta para aceitar novo comando\r\n");
            verifique = true;
        }
        if (d6 == '5') {
            // The tag of the command that was accepted last: the paper is running out, not out.
            if (Trecho(SemFecho(r), 9, 4) == fsOldSeq)
                AvisaPoucoPapel(QStringLiteral("Papel acabando"));
            else
                erro = QStringLiteral("FIM DE PAPEL");
        }
    } else if (r.startsWith(".-")) {
        if (r == ".-0001^TIMEOUT") {
            erro = QStringLiteral("^TIMEOUT");
        } else {
            erro = QString::fromLatin1(r.mid(6).chopped(qMin<qsizetype>(1, r.mid(6).size())));
            // A refusal without its text is still a refusal.
            if (erro.isEmpty())
                erro = QString::fromLatin1(TVOZaDevice::TraduzirBytes(r));
        }
    } else if (r.startsWith(".+")) {
        fsOldSeq = SemFecho(r).mid(2, 4);
    } else if (!ComandoContinuacao) {
        // Noise is no answer: it must not pass for a closed receipt.
        erro = QStringLiteral("Resposta inválida: ") + QString::fromLatin1(TVOZaDevice::TraduzirBytes(r));
    }

    if (verifique)
        erro += QStringLiteral("\r\nVerifique:\r\n- A impressora está ligada ? \r\n- A tampa está aberta ?\r\n"
                               "- Os cabos estão conectados ?");
    if (erro == QLatin1String("FIM DE PAPEL")) {
        TrataErroSemPapel();
        return false;
    }
    if (!erro.isEmpty())
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                                  QStringLiteral("\r\n\r\n") + erro);
    return true;
}

// --- end of the reply and of the printing ------------------------------------------------------------

bool TVOZaECFSweda::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    Q_UNUSED(TempoLimite);
    // After a refusal nothing is printed: there is no end of printing to wait for.
    if (fsAguardaImpressao && semInicioDeControle(Retorno).startsWith(".-"))
        fsAguardaImpressao = false;
    return respostaCompleta(Retorno);
}

bool TVOZaECFSweda::VerificaFimImpressao(QDateTime& TempoLimite)
{
    if (fsEsperaMinima.isValid() && plat::Agora() < fsEsperaMinima && !fpMFD) {
        plat::Esperar(100);
        return false;
    }
    if (!EmLinha(1)) {
        plat::Esperar(100);
        return false;
    }
    // A printer that answers "busy" for ever must not hold the till: the answers move the deadline
    // only for ten times the time-out after the send.
    const bool podeAdiar = !fsEnviadoEm.isValid() || plat::Agora() < fsEnviadoEm.addSecs(10 * qMax(1, TimeOut()));
    QByteArray recebido;
    try {
        SerialPurge();
        LinhaDeControle(false);
        const auto levanta = qScopeGuard([this] { LinhaDeControle(true); });
        fpDevice->EnviaString(MontaQuadro(fsVersaoSweda == swdA ? "271" : "23"));
    } catch (const std::exception&) {
    }
    try {
        int faltas = 0;
        while (faltas <= 5) {
            const QByteArray pedaco = SerialRecvPacket(200);
            if (pedaco.isEmpty()) {
                ++faltas;
            } else {
                faltas = 0;
                if (podeAdiar)
                    TempoLimite = plat::Agora().addSecs(TimeOut());
                recebido += pedaco;
            }
            if (respostaCompleta(recebido))
                break;
        }
    } catch (const std::exception&) {
    }

    const QByteArray r = semInicioDeControle(recebido);
    bool terminou = false;
    if (respostaCompleta(recebido)) {
        if (fsVersaoSweda == swdA) {
            bool ok = false;
            const int n = r.mid(13, 4).toInt(&ok);
            terminou = r.startsWith(".+C") && ok && n > 0;
        } else {
            terminou = !r.mid(3, 3).contains('6');
        }
    }
    if (terminou)
        PurgeResposta("VerificaFimImpressao");
    return terminou;
}

void TVOZaECFSweda::PurgeResposta(const QByteArray& Local)
{
    QByteArray lido;
    int faltas = 0;
    while (faltas < 3) {
        LinhaDeControle(true);
        plat::Esperar(10);
        QByteArray pedaco;
        try {
            pedaco = SerialRecvPacket(200);
        } catch (const std::exception&) {
        }
        if (pedaco.isEmpty()) {
            ++faltas;
        } else {
            lido += pedaco;
            faltas = qMax(0, faltas - 1);
        }
    }
    if (!lido.isEmpty())
        GravaLog("  Purge " + Local + ": " + lido, true);
    SerialPurge();
}

void TVOZaECFSweda::AguardaEstado(std::initializer_list<TVOZaECFEstado> Estados, int Milissegundos)
{
    const QDateTime limite = plat::Agora().addMSecs(Milissegundos);
    while (plat::Agora() <= limite) {
        try {
            const TVOZaECFEstado e = GetEstado();
            for (const TVOZaECFEstado s : Estados)
                if (e == s)
                    return;
        } catch (const std::exception&) {
        }
        GravaLog("   Esperando Estado");
        plat::Esperar(100);
    }
}
