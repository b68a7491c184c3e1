/*
 * Carries each command to the printer and turns the answers into states, numbers, dates and
 * amounts. Getters go through Comando, whose exchange ends in EnviaComando_ECF: it frames the
 * text, waits for the acknowledgement, has the reply read, and judges it by its status bytes.
 * VerificaFimLeitura decides when a reply is whole and answers its check. The status bytes stay in
 * fields after the exchange, so GetEstado sends a command only to look at them. fsLeDadosSerial
 * must be set before the command it concerns, because it selects the reply layout and is cleared
 * when the exchange ends.
 */
#include "VOZaECFICash.h"

#include <VOZaDevice.h>

#include <Relogio.h>

#include <QScopeGuard>

namespace icash {
namespace {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ACK = '\x06';
constexpr char FF = '\x0C';
constexpr char NAK = '\x15';

// Bad replies of one command after which it fails: a printer that keeps garbling its reply would
// otherwise be asked again for ever, each resend moving the reading's deadline on.
constexpr int MaxRespostasRuins = 5;

// The acknowledgement of a frame: how long it may take, and the slices it is awaited in (a look at
// the line, then a pause on the program's clock). The pause stays short: it is the program's time, and
// a clock that lets long pauses pass at once would end the wait before a slow printer answered.
constexpr int EsperaACKms = 1500;
constexpr int FatiaLinhaMs = 50;
constexpr int FatiaPausaMs = 50;

QString Dica()
{
    return QStringLiteral(
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
        "experimente desligar a impressora durante 5 seg,\r\n"
        "liga-la novamente, e repetir a operação...");
}

// A position outside the reply reads as 0 instead of failing, negative positions included, since
// callers count back from the end of replies that may be empty. The cast keeps bytes above 0x7F
// positive where char is signed.
int ByteEm(const QByteArray& b, qsizetype i)
{
    return i >= 0 && i < b.size() ? quint8(b.at(i)) : 0;
}

}  // namespace

QByteArray Quadro(const QByteArray& cmd)
{
    if (cmd.isEmpty())
        return {};
    // The sum covers STX and ETX as well as the text. For "67081" the characters add up to 262,
    // and 2 + 3 make it 267, so the check bytes are 1 and 11.
    QByteArray q = STX + cmd + ETX;
    unsigned s = 0;
    // Each byte is added as unsigned: an accented character taken as a negative char would spoil
    // the high check byte.
    for (const char c : q)
        s += quint8(c);
    q += char((s / 256) % 256);
    q += char(s % 256);
    return q;
}

// The cases are character codes, so 0x00 and '0' differ: the first is what ByteEm gives for a
// missing byte and has no text, the second is a real state. An unlisted byte is shown by its
// decimal code, 'Z' as 90.
QString TextoST1(int st1, const QString& modelo)
{
    switch (st1) {
    case 0x00: return {};
    case '0': return QStringLiteral("Em período de vendas");
    case '1': return QStringLiteral("Cupom Fiscal Aberto (Cabeçalho Impresso)");
    case '2': return QStringLiteral("Cupom Fiscal em Posição de Efetuar Venda");
    case '3': return QStringLiteral("Cupom Fiscal Totalizando Venda");
    case '4': return QStringLiteral("Cupom Fiscal Finalizando a Totalização (Formas de Pagamento)");
    case '5': return QStringLiteral("Cupom Fiscal com Totalização Finalizada");
    case '6': return QStringLiteral("Cupom Não Fiscal Aberto");
    case '7': return QStringLiteral("Cupom Não Fiscal em Posição de Efetuar Venda");
    case '8': return QStringLiteral("Cupom Não Fiscal Totalizando Venda");
    case '9': return QStringLiteral("Cupom Não Fiscal Finalizando a Totalização");
    case 'A': return QStringLiteral("Cupom Não Fiscal com Totalização Finalizada");
    case 'B': return QStringLiteral("Emitindo Relatório Gerencial");
    case 'C': return QStringLiteral("Em Intervenção Técnica");
    case 'D': return QStringLiteral("Dia já Encerrado");
    case 'E': return QStringLiteral("Obrigatório Fechar Dia");
    case 'F': return QStringLiteral("Comprovante de Crédito/Débito Aberto");
    case 'G': return QStringLiteral("Comprovante de Estorno Crédito/Débito Aberto");
    case 'H': return QStringLiteral("Fora de Período de Vendas");
    default: return QStringLiteral("Status retornado pelo ECF %1: %2").arg(modelo).arg(st1);
    }
}

// An empty text is what EnviaComando_ECF takes as success, so a case that returns one makes that
// byte pass as no error. Only the blank does; an unlisted byte gets the default text and fails the
// command, and so does the 0 of a reply too short to hold ST2.
QString TextoST2(int st2, const QString& modelo)
{
    switch (st2) {
    case ' ': return {};
    case '#': return QStringLiteral("Tamanho do Comando Inválido");
    case '$': return QStringLiteral("Comando Inválido");
    case '%': return QStringLiteral("O Comando deve ser executado após zerar toda a memória");
    case '&': return QStringLiteral("Não é após Redução Z");
    case '\'': return QStringLiteral("Erro de Cupom Aberto");
    case '(': return QStringLiteral("Dados Numéricos Inválidos");
    case ')': return QStringLiteral("Data e Hora Inválida");
    case '*': return QStringLiteral("Comando já executado ou proibido");
    case '+': return QStringLiteral("Erro de Texto Inválido");
    case ',': return QStringLiteral("Erro de Sequencia de Operação");
    case '-': return QStringLiteral("Erro de Parametro Inválido");
    case '/': return QStringLiteral("Necessário Programação Prévia");
    case '@': return QStringLiteral("Jumper de Intervenção na Posição Errada");
    case 'C': return QStringLiteral("Redução Z do Dia já Realizada");
    case 'D': return QStringLiteral("Efetuar Redução Z");
    case 'O': return QStringLiteral("Erro não Definido!");
    default: return QStringLiteral("Erro retornado pelo ECF %1: %2").arg(modelo).arg(st2);
    }
}

// Only the printer's own byte is mapped here; GetEstado corrects the result for a subtotalled
// receipt. A missing status byte (0) ends as estDesconhecido.
TVOZaECFEstado EstadoST1(int st1)
{
    switch (st1) {
    case '0': case 'H': return estLivre;
    case '1': case '2': return estVenda;
    case '3': case '4': case '5': return estPagamento;
    case '6': case '7': case '8': case '9': case 'A': return estNaoFiscal;
    case 'B': case 'F': return estRelatorio;
    case 'D': return estBloqueada;
    case 'E': return estRequerZ;
    default: return estDesconhecido;
    }
}

QByteArray LimpaDadosSerial(QByteArray dados)
{
    // One blank replaces one NUL, so the length and the column positions of the text stay as they
    // were.
    dados.replace('\0', ' ');
    return dados;
}

}  // namespace icash

TVOZaECFICash::TVOZaECFICash(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsNenhum);
    fpModeloStr = QStringLiteral("ICash");
    fpRFDID = QStringLiteral("IC");
    fpIdentificaConsumidorRodape = true;
}

QByteArray TVOZaECFICash::Comando(const QByteArray& cmd, int TimeOutMinimo)
{
    // The log keeps the bare text, without STX, ETX and check bytes. With a timeout of 0 or less
    // the overload without one is called, so 0 is never passed on as a time.
    fpComandoLOG = cmd;
    return TimeOutMinimo > 0 ? EnviaComando(cmd, TimeOutMinimo) : EnviaComando(cmd);
}

// --- the exchange ------------------------------------------------------------------------------------

QByteArray TVOZaECFICash::EnviaComando_ECF(const QByteArray& cmd)
{
    // Runs on every way out, exceptions included; otherwise a failed serial reading would leave
    // the next ordinary command parsed in the wrong layout.
    const auto fim = qScopeGuard([this] { fsLeDadosSerial = false; });
    // Cleared first, so that after a failure ACK(), ST1() and ST2() do not show the previous
    // command's bytes.
    fsACK = fsST1 = fsST2 = 0;
    fsRespostasRuins = 0;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    const QByteArray quadro = icash::Quadro(cmd);
    SetDeadlockTimeout(2000);
    const QString modelo = ModeloStr();

    int falhas = 0;
    for (;;) {
        // Empties the line before each sending, so that a late byte from an earlier attempt is not
        // taken for this frame's acknowledgement.
        SerialPurge();
        if (!TransmitirComando(quadro))
            continue;
        // The acknowledgement on the program's clock: a look at the line, then a pause, until it
        // comes or its time is over.
        quint8 b = 0;
        bool recebeu = false;
        const QDateTime limite = plat::Agora().addMSecs(icash::EsperaACKms);
        for (;;) {
            if (SerialRecvByte(icash::FatiaLinhaMs, b)) {
                recebeu = true;
                break;
            }
            // The time is checked after the look at the line, so at least one look is made even if
            // the clock jumps past the limit.
            if (plat::Agora() >= limite)
                break;
            plat::Esperar(icash::FatiaPausaMs);
        }
        // A received zero byte and silence both become 0 and are reported as no answer.
        fsACK = recebeu ? b : 0;
        // The three kinds of failure are thrown only to meet in the catch below, which counts them
        // together. The break on ACK leaves the outer loop, as the waiting loop has already ended.
        try {
            if (fsACK == icash::ACK)
                break;
            if (fsACK == 0)
                throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não responde (ACK = 0)").arg(modelo));
            if (fsACK == icash::NAK)
                throw EVOZaECFSemResposta(
                    QStringLiteral("Impressora %1 não reconheceu o Comando\r\n (ACK = 21)").arg(modelo));
            throw EVOZaECFSemResposta(
                QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (ACK = %2)").arg(modelo).arg(fsACK));
        } catch (const EVOZaECFSemResposta& e) {
            SerialPurge();
            ++falhas;
            // Failures 1 and 2 resend without asking; the third asks the user. The count is not
            // reset after a yes, so from then on each further failure asks again.
            if (falhas < 3) {
                plat::Esperar(100);
                continue;
            }
            // The hint is added to the question only; a refusal rethrows the exception with its
            // plain message.
            if (!PerguntaRetentar(e.mensagem() + icash::Dica(), QStringLiteral("LerACK")))
                throw;
        }
    }

    // Recorded only once the frame is acknowledged, so it stays empty when the command fails
    // before that.
    fpComandoEnviado = quadro;
    LerResposta();

    const QByteArray& r = fpRespostaComando;
    // A serial reading has its status bytes last, any other reply has them first. For a reply of
    // just two bytes both branches pick the same ones.
    if (fsLeDadosSerial) {
        fsST1 = icash::ByteEm(r, r.size() - 2);
        fsST2 = icash::ByteEm(r, r.size() - 1);
    } else {
        fsST1 = icash::ByteEm(r, 0);
        fsST2 = icash::ByteEm(r, 1);
    }
    // Drops five bytes in front (ST1, ST2, STX and two more) and three behind (ETX and the check).
    // A 14-byte reply gives the six bytes from position 5; one of eight or fewer gives nothing.
    // The cut fits the framed layout only: the data of a serial reading start at position 0 of
    // fpRespostaComando.
    const QByteArray resultado = r.size() > 8 ? r.mid(5, r.size() - 8) : QByteArray();

    const QString erro = icash::TextoST2(fsST2, modelo);
    // The status fields are already set here, so a caller that catches the error can still read
    // them.
    if (!erro.isEmpty())
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\nErro..: %2\r\nStatus: %3")
                                      .arg(modelo, erro, icash::TextoST1(fsST1, modelo)));
    plat::Esperar(fsIntervaloAposComando);
    return resultado;
}

bool TVOZaECFICash::VerificaFimLeitura(QByteArray& Retorno, QDateTime&)
{
    // Two bytes are a whole reply: status without data. This comes before the serial test, so a
    // reading answered with status alone also ends.
    if (Retorno.size() == 2)
        return true;
    if (fsLeDadosSerial)
        return Retorno.size() > 3 && Retorno.at(Retorno.size() - 3) == icash::FF;
    // Nine bytes are the least with data, which puts the ETX looked for at position 6 or later; an
    // equal value in the two bytes after STX cannot end the reply.
    if (Retorno.size() <= 8 || Retorno.at(Retorno.size() - 3) != icash::ETX)
        return false;
    // The check is tested by building the frame anew and comparing it whole. Of 14 bytes,
    // positions 3 to 10 are framed again into 12 bytes and compared with positions 2 to 13; ST1
    // and ST2 lie outside the sum.
    if (icash::Quadro(Retorno.mid(3, Retorno.size() - 6)) == Retorno.mid(2)) {
        SerialSendByte(quint8(icash::ACK));
        return true;
    }
    // The buffer and the line are emptied before the NAK goes out, so the repeated reply is
    // collected from its first byte and the purge cannot swallow it. The fifth bad reply raises
    // instead, after four NAKs.
    Retorno.clear();
    SerialPurge();
    if (++fsRespostasRuins >= icash::MaxRespostasRuins)
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\nCheckSum da resposta inválido")
                                      .arg(ModeloStr()));
    SerialSendByte(quint8(icash::NAK));
    return false;
}

// --- activation and state ----------------------------------------------------------------------------

void TVOZaECFICash::Ativar()
{
    if (fpAtivo)
        return;
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(ModeloStr()));
    TVOZaECFClass::Ativar();
    try {
        // The version request shows that a printer is answering. If it fails or comes back empty,
        // the activation is undone and the same exception goes on to the caller.
        if (GetNumVersao().isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora %1").arg(ModeloStr()));
    } catch (...) {
        Desativar();
        throw;
    }
}

TVOZaECFEstado TVOZaECFICash::GetEstado()
{
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    // The answer's data are ignored: the exchange leaves the state in fsST1. If it raises,
    // fpEstado keeps its former value.
    Comando("10");
    fpEstado = icash::EstadoST1(fsST1);
    // Leaving sale and payment ends the subtotal mark. While it holds, ST1 '2' is reported as
    // estPagamento, but '1' stays estVenda.
    if (fpEstado != estVenda && fpEstado != estPagamento)
        fsSubtotalizado = false;
    else if (fsSubtotalizado && fsST1 == '2')
        fpEstado = estPagamento;
    return fpEstado;
}

bool TVOZaECFICash::GetGavetaAberta()
{
    return Comando("67082").mid(0, 1) == "1";
}

bool TVOZaECFICash::GetPoucoPapel()
{
    // This flag is inverted compared with its neighbours in the same register: '0' means little
    // paper. An empty answer matches neither value and gives false.
    return Comando("67082").mid(1, 1) == "0";
}

bool TVOZaECFICash::GetHorarioVerao()
{
    return Comando("67082").mid(2, 1) == "1";
}

QString TVOZaECFICash::GetNumVersao()
{
    // Asked once and then kept; an empty answer is not kept as final, so the next call asks again.
    if (fsNumVersao.isEmpty())
        fsNumVersao = QString::fromLatin1(Comando("67089"));
    return fsNumVersao;
}

// --- registers ---------------------------------------------------------------------------------------

QByteArray TVOZaECFICash::Registrador(int numero)
{
    // The number is padded to three digits: register 9 is asked as "67009".
    return Comando("67" + icash::Zeros(numero, 3));
}

void TVOZaECFICash::ErroCampoRelogio(const QByteArray& Campo) const
{
    throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\nResposta inválida: %2")
                                  .arg(ModeloStr(), QString::fromLatin1(Campo)));
}

// campos must be 3 or 6: the date check needs the first three fields, the time check all six, and
// there are only six widths. "05032024143015" gives 5, 3, 2024, 14, 30, 15. Characters beyond the
// fields asked for are ignored.
QList<int> TVOZaECFICash::CamposRelogio(const QByteArray& dados, int campos) const
{
    // Day, month, year, hour, minutes and seconds run together.
    static constexpr int larguras[] = {2, 2, 4, 2, 2, 2};
    QList<int> r;
    int de = 0;
    for (int i = 0; i < campos; ++i) {
        const QByteArray campo = dados.mid(de, larguras[i]);
        // Width and digits are tested before the conversion, because toInt would accept "+5" and
        // turn an unreadable field into a plain 0.
        bool digitos = campo.size() == larguras[i];
        for (const char c : campo)
            digitos = digitos && c >= '0' && c <= '9';
        if (!digitos)
            ErroCampoRelogio(campo);
        r << campo.toInt();
        de += larguras[i];
    }
    // Digits that make no day are no more a reading than letters.
    if (!QDate(r[2], r[1], r[0]).isValid() || (campos > 3 && !QTime(r[3], r[4], r[5]).isValid()))
        ErroCampoRelogio(dados.left(de));
    return r;
}

QDateTime TVOZaECFICash::GetDataHora()
{
    // Date and time come from one answer, so they cannot fall on different sides of midnight.
    const QList<int> v = CamposRelogio(Registrador(81), 6);
    return QDateTime(QDate(v[2], v[1], v[0]), QTime(v[3], v[4], v[5]));
}

QDateTime TVOZaECFICash::GetDataMovimento()
{
    const QList<int> v = CamposRelogio(Registrador(83), 3);
    return QDateTime(QDate(v[2], v[1], v[0]), QTime(0, 0));
}

QString TVOZaECFICash::GetNumCupom()
{
    // Register 2 holds two numbers of six characters: "000123000130" gives "000130" here and
    // "000123" in GetNumCOOInicial.
    return QString::fromLatin1(Registrador(2).mid(6, 6));
}

QString TVOZaECFICash::GetNumCOOInicial()
{
    return QString::fromLatin1(Registrador(2).mid(0, 6));
}

QString TVOZaECFICash::GetNumCRO()
{
    // A blank answer counts as not read and is asked for again; the test trims, but the value is
    // kept and returned with its blanks. GetNumECF and GetNumLoja work alike, while the counters
    // are read anew on each call.
    if (fsNumCRO.trimmed().isEmpty())
        fsNumCRO = QString::fromLatin1(Registrador(0));
    return fsNumCRO;
}

QString TVOZaECFICash::GetNumCRZ()
{
    return QString::fromLatin1(Registrador(1));
}

QString TVOZaECFICash::GetNumECF()
{
    if (fsNumECF.trimmed().isEmpty())
        fsNumECF = QString::fromLatin1(Registrador(86));
    return fsNumECF;
}

QString TVOZaECFICash::GetNumLoja()
{
    if (fsNumLoja.trimmed().isEmpty())
        fsNumLoja = QString::fromLatin1(Registrador(85));
    return fsNumLoja;
}

QString TVOZaECFICash::GetNumSerie()
{
    return QString::fromLatin1(Registrador(91));
}

QString TVOZaECFICash::GetNumGNF()
{
    return QString::fromLatin1(Registrador(3));
}

QString TVOZaECFICash::GetNumCCF()
{
    return QString::fromLatin1(Registrador(4));
}

QString TVOZaECFICash::GetNumGRG()
{
    return QString::fromLatin1(Registrador(5));
}

QString TVOZaECFICash::GetNumCDC()
{
    return QString::fromLatin1(Registrador(8));
}

plat::Decimal TVOZaECFICash::GetGrandeTotal()
{
    // The field is in cents, so "12345" is 123.45. One that does not read counts as 0 and raises
    // nothing, here and in the other totals.
    return icash::Centavos(Registrador(9));
}

plat::Decimal TVOZaECFICash::GetVendaBruta()
{
    return icash::Centavos(Registrador(10));
}

plat::Decimal TVOZaECFICash::GetTotalCancelamentos()
{
    return icash::Centavos(Registrador(11));
}

plat::Decimal TVOZaECFICash::GetTotalDescontos()
{
    return icash::Centavos(Registrador(12));
}

plat::Decimal TVOZaECFICash::GetTotalAcrescimos()
{
    return icash::Centavos(Registrador(13));
}

// The ICMS and the ISS totalizer of the same kind, in two registers laid out as a rate's, read in order.
plat::Decimal TVOZaECFICash::SomaDoisRegistradores(int primeiro)
{
    // Read in a statement of its own because C++ does not fix which operand of + is evaluated
    // first; this keeps the two commands in register order.
    const plat::Decimal icms = icash::Centavos(Registrador(primeiro).mid(7, 13));
    return icms + icash::Centavos(Registrador(primeiro + 1).mid(7, 13));
}

plat::Decimal TVOZaECFICash::GetTotalSubstituicaoTributaria()
{
    // The argument is the first of a pair: 36 and 37 here, then 38 and 39, and 40 and 41 in the
    // next two.
    return SomaDoisRegistradores(36);
}

plat::Decimal TVOZaECFICash::GetTotalIsencao()
{
    return SomaDoisRegistradores(38);
}

plat::Decimal TVOZaECFICash::GetTotalNaoTributado()
{
    return SomaDoisRegistradores(40);
}

QString TVOZaECFICash::GetCNPJ()
{
    return QString::fromLatin1(Registrador(94));
}

QString TVOZaECFICash::GetIE()
{
    return QString::fromLatin1(Registrador(95));
}

bool TVOZaECFICash::GetArredonda()
{
    // A fixed answer; no command goes to the printer.
    return true;
}
