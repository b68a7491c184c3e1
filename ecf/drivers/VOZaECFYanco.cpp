// The Yanco link: frames, the acknowledge phase, the reply and its status code, and the activation
// with its echo probe.
#include "VOZaECFYanco.h"

#include <PastaPrograma.h>
#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFArquivoIni.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <map>

namespace {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
// One of these two bytes is what the acknowledge phase of EnviaComando_ECF normally gets; any
// other byte except zero is handled there as an invalid answer.
constexpr quint8 DC4 = 0x14;
constexpr quint8 NAK = 0x15;

}  // namespace

namespace yanco {

// Each byte counts as 0 to 255. Without the cast, an accented character would be added as a
// negative number wherever char is signed, and the sum would be wrong.
quint16 Soma(const QByteArray& Texto)
{
    quint32 s = 0;
    for (const char c : Texto)
        s += quint8(c);
    return quint16(s & 0xFFFF);
}

// The sign is lost here, so a caller with a negative value has to send the direction in a field of
// its own, as SubtotalizaCupom does. For example, 2.5 with Casas 3 and Largura 9 gives
// "000002500".
QByteArray Numero(const plat::Decimal& Valor, int Casas, int Largura)
{
    plat::Decimal escala = 1;
    for (int i = 0; i < Casas; ++i)
        escala *= 10;
    // Rounding comes before the integer part is taken: 1.9996 with three places is 1999.6 and goes
    // out as 2000, where plain truncation would send 1999.
    const plat::Decimal v = (Valor * escala).arredondado(0);
    QByteArray t = QByteArray::number(qAbs(v.parteInteira()));
    if (t.size() < Largura)
        t.prepend(QByteArray(Largura - t.size(), '0'));
    return t;
}

// The width is counted in bytes, so accented text must already be in the one-byte ANSI encoding,
// or the columns after it would shift.
QByteArray Texto(const QByteArray& Valor, int Largura)
{
    QByteArray t = Valor.left(Largura);
    if (t.size() < Largura)
        t.append(QByteArray(Largura - t.size(), ' '));
    return t;
}

// The register carries no decimal point: "12345" becomes 123.45. Blanks around the digits are
// dropped first.
plat::Decimal DeCentavos(const QByteArray& Dados)
{
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(Dados.trimmed()), &ok);
    return ok ? v.dividido(100, 2) : plat::Decimal();
}

}  // namespace yanco

TVOZaECFYanco::TVOZaECFYanco(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpDevice->SetHardFlow(true);
    fpModeloStr = QStringLiteral("Yanco");
    fpRFDID = QStringLiteral("YA");
    fsEXEName = QCoreApplication::applicationFilePath();
    // The path has to be set before the read below; GravaTotalPago later writes to the same file.
    fsININame = plat::PastaPrograma() + QStringLiteral("VOZaECFYanco.ini");
    // An unreadable file or value is no amount paid: a new receipt starts from nothing either way.
    try {
        TVOZaECFArquivoIni ini(fsININame);
        ini.Carregar();
        fsTotalPago = ini.ReadDecimal(QStringLiteral("Variaveis"), QStringLiteral("TotalPago"), plat::Decimal());
    } catch (const std::exception&) {
        fsTotalPago = plat::Decimal();
    }
}

TVOZaECFYanco::~TVOZaECFYanco() = default;

// The sum covers everything from STX to ETX. With sequence 1, the text "130" gives 2 + 193 + 148 +
// 3 = 346, sent as the bytes 0x01 and 0x5A. An empty text returns before the sequence moves.
QByteArray TVOZaECFYanco::PreparaCmd(const QByteArray& cmd)
{
    if (cmd.isEmpty())
        return {};
    ++fsSEQ;
    if (fsSEQ > 9999)
        fsSEQ = 1;
    QByteArray t;
    t += STX;
    t += QByteArray::number(fsSEQ).rightJustified(4, '0');
    t += cmd;
    t += ETX;
    const quint16 s = yanco::Soma(t);
    t += char(s >> 8);
    t += char(s & 0xFF);
    return t;
}

// An empty result is what EnviaComando_ECF takes as success, so a code missing from the table must
// still yield a text. "EE" is set by the driver itself when a reply fails its checks.
QString TVOZaECFYanco::DescricaoErro(const QByteArray& Codigo)
{
    static const std::map<QByteArray, const char*> textos = {
        {"10", "Fim de Papel"},
        {"31", "Função não permitida após totalização"},
        {"32", "Função não permitida sem totalização"},
        {"34", "Situação tributária inválida"},
        {"35", "Campo numérico inválido"},
        {"36", "Números não permitidos neste campo"},
        {"37", "Mensagem inválida"},
        {"38", "Tamanho Máximo do Valor Inválido"},
        {"39", "Campo deve conter, no mínimo, um caractere"},
        {"40", "Função inexistente"},
        {"41", "Função não permitida sem inicio de operação Fiscal"},
        {"42", "Função não permitida sem início de operação Não Fiscal"},
        {"43", "Função não permitida durante operação Fiscal ou Não Fiscal"},
        {"44", "Função não permitida sem início do Dia"},
        {"45", "Função não permitida sem status de intervenção ou durante operação Fiscal ou Não-Fiscal"},
        {"46", "Função não permitida com status de intervenção"},
        {"47", "Função não permitida após o Início do Dia"},
        {"48", "Não são permitidos mais comentários"},
        {"49", "Não é permitido o Inicio do Dia após Redução Z"},
        {"50", "Necessita Redução Z"},
        {"51", "Hora / Data inválida"},
        {"52", "Data menor que a da Memória Fiscal"},
        {"53", "Última função não permite a execução deste comando"},
        {"54", "Cupom aberto mas não finalizado"},
        {"55", "Função não permitida sem abertura de Relatório X ou Z"},
        {"56", "É permitido apenas quatro validações"},
        {"57", "Tempo esgotado para este comando"},
        {"62", "Memória Fiscal Esgotada"},
        {"63", "Memória fiscal não disponível ou erro de leitura/gravação"},
        {"64", "Equipamento necessita Intervenção Técnica"},
        {"65", "Palavra de uso exclusivo do firmware fiscal"},
        {"67", "Leitura da Memória Fiscal chegou ao fim"},
        {"68", "Memória Fiscal não está esgotada"},
        {"69", "Impressora de cheque não está pronta"},
        {"70", "Impossível cancelar item"},
        {"71", "Excedido limite de cupons não fiscais vinculados"},
        {"EE", "Retorno da Impressora inválido."},
    };
    if (Codigo == "00")
        return {};
    const auto it = textos.find(Codigo);
    if (it != textos.end())
        return QString::fromUtf8(it->second);
    return QStringLiteral("Erro Código (") + QString::fromLatin1(Codigo) + QLatin1Char(')');
}

// --- one command ---------------------------------------------------------------------------------------

QByteArray TVOZaECFYanco::EnviaComando_ECF(const QByteArray& cmd)
{
    QByteArray codigo = "00";
    QByteArray resultado;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();

    // The frame is built once, outside the loop, so every retry repeats the same sequence number
    // and the reply can still be matched against it.
    const QByteArray quadro = PreparaCmd(cmd);
    SetDeadlockTimeout(2000);
    SerialPurge();

    for (;;) {
        if (!TransmitirComando(quadro))
            continue;
        // The acknowledge gets at most 5 seconds, even for a command with a longer timeout such as
        // the 40 seconds of AbreCupom; that longer time is meant for the work, not for this byte.
        const qint64 esperaMs = qint64(qMin(TimeOut(), 5)) * 1000;
        const QDateTime limite = plat::Agora().addMSecs(esperaMs);
        quint8 ack = 0;
        // Reads in slices of 1 to 1500 ms until a byte other than zero arrives or the limit
        // passes. A zero byte counts as no answer, and at least one read is made even when the
        // limit is already reached.
        do {
            const qint64 resta = plat::Agora().msecsTo(limite);
            quint8 b = 0;
            if (SerialRecvByte(int(qBound(qint64(1), resta, qint64(1500))), b))
                ack = b;
        } while (ack == 0 && plat::Agora() < limite);
        if (ack == DC4)
            break;

        QString msg;
        if (ack == 0)
            msg = QStringLiteral("Impressora %1 não responde (ACK = 0)").arg(fpModeloStr);
        else if (ack == NAK)
            msg = QStringLiteral("Impressora %1 não reconheceu o Comando").arg(fpModeloStr);
        else
            msg = QStringLiteral("Erro. Resposta da Impressora %1 inválida").arg(fpModeloStr);
        // What is left on the line is dropped before the question, so a late byte is not taken as
        // the answer to the next attempt. Yes sends the frame again; no ends the command with the
        // exception.
        SerialPurge();
        if (!PerguntaRetentar(msg + QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                                  "experimente desligar a impressora durante 5 seg,\r\n"
                                                  "liga-la novamente, e repetir a operação..."),
                              QStringLiteral("LerACK")))
            throw EVOZaECFSemResposta(msg);
    }

    // Set only once the printer has accepted the frame; after a failed acknowledge it stays empty,
    // as cleared at the start.
    fpComandoEnviado = quadro;
    LerResposta();

    const QByteArray& r = fpRespostaComando;
    const qsizetype L = r.size();
    // Seven bytes come before the data (STX, four of sequence, two unread) and three after it (ETX
    // and the sum), so a reply of 12 bytes carries two characters, which is a status code.
    resultado = L >= 10 ? r.mid(7, L - 10) : QByteArray();
    // A reply to another command, or one whose sum does not match what came, is nothing to go by:
    // taken as data it could make a refused or garbled command pass for done.
    const bool somaConfere = L >= 10 && yanco::Soma(r.left(L - 2)) == ((quint16(quint8(r.at(L - 2))) << 8) | quint8(r.at(L - 1)));
    // The first five bytes are STX and the sequence. This test comes before the status test, so a
    // "00" in a mismatched or damaged reply cannot pass as success.
    if (r.left(5) != quadro.left(5) || !somaConfere)
        codigo = "EE";
    else if (resultado.size() == 2)
        codigo = resultado;

    const QString erro = DescricaoErro(codigo);
    if (!erro.isEmpty()) {
        const QString mensagem = QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                                 QStringLiteral("\n\n") + erro;
        if (codigo == "10")
            TrataErroSemPapel();
        else
            throw EVOZaECFSemResposta(mensagem);
    }
    plat::Esperar(fsIntervaloAposComando);
    return resultado;
}

// Eleven bytes is the shortest reply with any data. ETX must stand third from the end because the
// two sum bytes follow it.
bool TVOZaECFYanco::VerificaFimLeitura(QByteArray& Retorno, QDateTime&)
{
    return Retorno.size() >= 11 && Retorno.at(Retorno.size() - 3) == ETX;
}

void TVOZaECFYanco::Ativar()
{
    if (!fpDevice->IsSerialPort())
        throw EVOZaECFErro(QStringLiteral("Esse modelo de impressora requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    fpDevice->SetHandShake(hsRTS_CTS);
    TVOZaECFClass::Ativar();
    // The getters ask the printer only while these are empty; without clearing them, a new
    // activation could go on showing the numbers of the printer connected before.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumCRO.clear();
    fsNumCRZ.clear();
    try {
        // The probe goes through the whole exchange: sequence, acknowledge and sum. Whatever fails
        // in it, the driver is deactivated again before the error goes on to the caller.
        if (EnviaComando("1FVOZa") != "VOZA")
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + fpModeloStr);
    } catch (...) {
        Desativar();
        throw;
    }
}
