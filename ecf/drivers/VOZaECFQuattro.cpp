// The Quattro driver's link (creation, activation, the frame, the reply's completeness, its status
// and error fields, the end-of-printing poll), its register readings and its tables.
#include "VOZaECFQuattro.h"

#include <VOZaDevice.h>
#include <VOZaECFTabelas.h>
#include <VOZaErros.h>

#include <Relogio.h>
#include <TextoAnsi.h>

#include <functional>

namespace quattro {
namespace {

constexpr char ESC = '\x1B';

// Positions count from 1. A position outside the reply reads as a blank, so a short reply gives
// blank fields and not an access out of bounds.
char em(const QByteArray& r, int posicao)
{
    return posicao >= 1 && posicao <= r.size() ? r.at(posicao - 1) : ' ';
}

// The closing brace marks the end of a reply. More than two bytes are asked for, so a stray brace
// alone is not taken for an answer.
bool completa(const QByteArray& r)
{
    return r.size() > 2 && r.endsWith('}');
}

// An empty field is not a number, and signs, points and inner blanks are refused too. The
// conversions below rely on this to tell a number from blanks or dashes.
bool digitos(const QByteArray& t)
{
    if (t.isEmpty())
        return false;
    for (const char c : t)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An integer field; 0 when it is not one.
int numero(const QByteArray& campo)
{
    // Padding is dropped first, so "  12" gives 12 while "1A" gives 0. A caller that must tell a
    // real zero from a bad field has to test digitos itself, as LeData does.
    const QByteArray t = campo.trimmed();
    return digitos(t) ? t.toInt() : 0;
}

// Whole hundredths as an amount; 0 when the field is not a number.
plat::Decimal centesimos(const QByteArray& campo)
{
    // The amount is built from the whole number with two decimal places, with no floating point in
    // between: "000000001234" is 12.34.
    const QByteArray t = campo.trimmed();
    return digitos(t) ? plat::Decimal::deMantissa(t.toLongLong(), 2) : plat::Decimal();
}

QByteArray zeros(int n, int largura)
{
    // Pads but does not cut: 7 in a width of 2 gives "07", and 123 stays "123". Callers keep the
    // number within the width of the field.
    return QByteArray::number(n).rightJustified(largura, '0');
}

// Begins with a line break because TrataResposta appends it to a message.
const QString kVerifique = QStringLiteral(
    "\r\nVerifique:\r\n- A impressora está ligada ? \r\n- A tampa está aberta ?\r\n- Os cabos estão conectados ?");

}  // namespace
}  // namespace quattro

using namespace quattro;

// --- creation, frame and texts -----------------------------------------------------------------------

TVOZaECFQuattro::TVOZaECFQuattro(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    // EnviaComando_ECF works the modem lines only while the device keeps this handshake.
    fpDevice->SetHandShake(hsDTR_DSR);
    fpColunas = 40;
    fpModeloStr = QStringLiteral("Quattro");
    fpRFDID = QStringLiteral("QT");
}

QByteArray TVOZaECFQuattro::MontaQuadro(const QByteArray& cmd)
{
    // The command goes between ESC with a point and a closing brace, so "28" travels as ESC,
    // ".28}". A brace inside the command would end it early, which is why free text passes through
    // TextoSeguro.
    return QByteArray(1, ESC) + '.' + cmd + '}';
}

QByteArray TVOZaECFQuattro::TextoSeguro(const QByteArray& Texto)
{
    // Each byte is replaced by exactly one other, so the length stays and fixed-width fields keep
    // their columns. The cast matters: where char is signed, accented bytes are negative and would
    // be blanked as control characters.
    QByteArray r = Texto;
    for (char& c : r)
        c = c == '}' ? ')' : (quint8(c) < 32 ? ' ' : c);
    return r;
}

QByteArray TVOZaECFQuattro::TextoSeguroAnsi(const QString& Texto)
{
    // Converted first and cleaned afterwards, so the check sees the very bytes that go to the
    // printer.
    return TextoSeguro(plat::TextoParaAnsi(Texto));
}

QByteArray TVOZaECFQuattro::Trecho(const QByteArray& Resposta, int Posicao, int Tamanho)
{
    // The result is exactly Tamanho bytes wide, with blanks where the reply has ended: from "ABC",
    // position 2 and size 4 give "BC" and two blanks. The table readers join such pieces and count
    // on their widths.
    QByteArray c(qMax(0, Tamanho), ' ');
    for (int i = 0; i < Tamanho; ++i)
        c[i] = em(Resposta, Posicao + i);
    return c;
}

// Turns the printer's refusal code into a message. A code without an entry gives an empty text,
// which makes TrataResposta fall back on the text that the printer sent.
QString TVOZaECFQuattro::MensagemErro(int Codigo)
{
    switch (Codigo) {
    case 2: return QStringLiteral("O parâmetro de código enviado no comando não pode ser zero.");
    case 3: return QStringLiteral("O parâmetro de quantidade enviado no comando não é válido.");
    case 4: return QStringLiteral("O parâmetro de valor unitário enviado no comando não é válido.");
    case 5: return QStringLiteral("O parâmetro de valor enviado no comando não é válido.");
    case 6: return QStringLiteral("O parâmetro de descrição enviado no comando não é válido.");
    case 7: return QStringLiteral("O comando enviado não existe.");
    case 8: return QStringLiteral("O tamanho do comando enviado não é válido.");
    case 9: return QStringLiteral("O código de tributação não é válido.");
    case 10: return QStringLiteral("O código de tributação não foi programado.");
    case 11: return QStringLiteral("O valor total do item excede o limite permitido.");
    case 12: return QStringLiteral("O valor total do cupom excede o limite permitido.");
    case 13: return QStringLiteral("O número do item não é válido.");
    case 14: return QStringLiteral("O item já foi cancelado.");
    case 15: return QStringLiteral("O desconto é maior que o valor do item.");
    case 16: return QStringLiteral("O desconto é maior que o subtotal do cupom.");
    case 17: return QStringLiteral("O cupom está aberto.");
    case 18: return QStringLiteral("O cupom já foi totalizado.");
    case 19: return QStringLiteral("O valor pago é insuficiente.");
    case 20: return QStringLiteral("A modalidade de pagamento não é válida.");
    case 23: return QStringLiteral("O relógio da impressora não está programado.");
    case 25: return QStringLiteral("A data enviada não é válida.");
    case 26: return QStringLiteral("A hora enviada não é válida.");
    case 27: return QStringLiteral("A memória fiscal está cheia.");
    case 28: return QStringLiteral("O cupom não está aberto.");
    case 29: return QStringLiteral("Erro de gravação na memória fiscal.");
    case 31: return QStringLiteral("A impressora não está em intervenção técnica.");
    case 32: return QStringLiteral("A impressora está em intervenção técnica.");
    case 33: return QStringLiteral("A Tabela está completa.");
    case 34: return QStringLiteral("O valor do acréscimo não é válido.");
    case 35: return QStringLiteral("O valor do desconto não é válido.");
    case 36: return QStringLiteral("O comprovante não-fiscal não está aberto.");
    case 37: return QStringLiteral("O comprovante não-fiscal está aberto.");
    case 38: return QStringLiteral("O número da redução não é válido.");
    case 39: return QStringLiteral("O relatório gerencial não está aberto.");
    case 40: return QStringLiteral("O relatório gerencial está aberto.");
    case 42: return QStringLiteral("O comprovante vinculado não está aberto.");
    case 43: return QStringLiteral("É preciso tirar leitura X.");
    case 44: return QStringLiteral("É preciso executar redução Z.");
    case 45: return QStringLiteral("Não é possível executar duas reduções no mesmo dia.");
    case 49: return QStringLiteral("O COO informado não é válido.");
    case 50: return QStringLiteral("Não existe cupom a cancelar.");
    case 51: return QStringLiteral("O cupom já foi cancelado.");
    case 52: return QStringLiteral("O prazo para cancelar o cupom terminou.");
    case 53: return QStringLiteral("Não houve pagamento nesta modalidade para o comprovante vinculado.");
    case 54: return QStringLiteral("O comprovante vinculado já foi emitido.");
    case 55: return QStringLiteral("Modalidade de pagamento não ativa.");
    case 56: return QStringLiteral("A modalidade de pagamento já está programada.");
    case 57: return QStringLiteral("O totalizador não-fiscal já está programado.");
    case 58: return QStringLiteral("O cupom não foi totalizado.");
    case 59: return QStringLiteral("Cupom já foi totalizado. Falta fechar.");
    case 60: return QStringLiteral("O total pago não cobre o valor do cupom.");
    case 61: return QStringLiteral("O dia já foi encerrado.");
    case 62: return QStringLiteral("O dia não foi aberto.");
    case 63: return QStringLiteral("A data é inválida.");
    case 64: return QStringLiteral("O CNPJ ou a inscrição estadual não foram programados.");
    case 65: return QStringLiteral("O número de série não foi programado.");
    case 66: return QStringLiteral("A mensagem do rodapé excede o número de linhas.");
    case 67: return QStringLiteral("Só é permitido um lançamento (ESC.07) em um comprovante não-fiscal");
    // This code does not reach the user as an ordinary error: TrataResposta hands it to
    // TrataErroSemPapel.
    case 68: return QStringLiteral("Impressora sem papel.");
    case 69: return QStringLiteral("A tampa da impressora está aberta.");
    case 70: return QStringLiteral("Erro no mecanismo de impressão.");
    case 71: return QStringLiteral("Falha na memória de trabalho.");
    case 72: return QStringLiteral("A memória fiscal foi desconectada.");
    case 73: return QStringLiteral("Erro de comunicação com a memória fiscal.");
    case 75: return QStringLiteral("Já se encontra no horário de verão");
    case 76: return QStringLiteral("Não se encontra no horário de verão");
    case 77: return QStringLiteral("O horário de verão só pode ser mudado após a redução Z.");
    case 78: return QStringLiteral("O arredondamento só pode ser mudado após a redução Z.");
    case 79: return QStringLiteral("Mais de 2 minutos dentro do Comprovante Vinculado");
    case 80: return QStringLiteral("Mais de 2 minutos dentro do comprovante não-fiscal");
    case 81: return QStringLiteral("Mais de 10 minutos dentro do relatório gerencial");
    case 83: return QStringLiteral("Item a cancelar não existe");
    case 84: return QStringLiteral("O item já recebeu desconto.");
    case 85: return QStringLiteral("Não é permitido desconto em item cancelado.");
    case 86: return QStringLiteral("O valor do cheque não é válido.");
    case 87:
        // The printer uses one code for all these refusals, so the message lists the possible
        // causes.
        return QStringLiteral("Cancelamento de item em cupom com acréscimo / Apenas um acréscimo por cupom / Apenas "
                              "um desconto no subtotal por cupom / Nenhum item após acréscimo ou desconto no subtotal.");
    case 88: return QStringLiteral("O banco informado não foi programado.");
    case 89: return QStringLiteral("O cheque não está posicionado.");
    case 90: return QStringLiteral("Erro na leitura do cheque.");
    case 91: return QStringLiteral("A data do cheque não é válida.");
    case 92: return QStringLiteral("Valor do cheque não pode ser nulo ou valor não cabe no extenso.");
    case 93: return QStringLiteral("Layout do cheque é inválido ou mecanismo de impressão do cheque não está disponível.");
    case 94: return QStringLiteral("A transmissão serial foi interrompida.");
    case 95: return QStringLiteral("Não há dados a transmitir.");
    case 96: return QStringLiteral("Erro na gravação de modelo com cheque");
    case 97: return QStringLiteral("A impressora está ocupada.");
    // EnviaComando_ECF also uses this code for the refusal it makes up when no reply arrives.
    case 98: return QStringLiteral("Impressora não está respondendo.");
    default: return {};
    }
}

// --- activation -----------------------------------------------------------------------------------------

void TVOZaECFQuattro::Ativar()
{
    if (fpAtivo)
        return;
    // Checked before the base activates anything, so a wrong port leaves the driver inactive with
    // nothing to undo.
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(fpModeloStr));
    TVOZaECFClass::Ativar();

    // These readings are kept between calls. They are dropped here so that a new activation asks
    // the printer now on the line.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumCRO.clear();
    fpModeloStr = QStringLiteral("Quattro");
    // A new activation tries the modem lines again, even if the previous one gave them up.
    fsLinhaSemControle = false;
    try {
        // Whatever was left on the line is thrown away before the first command, so it cannot be
        // read as its answer.
        SerialPurge();
        plat::Esperar(100);
        // The version reading doubles as the test that a Quattro is answering: GetNumVersao stays
        // empty unless the reply begins with ".+04".
        if (GetNumVersao().isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + fpModeloStr);
    } catch (...) {
        // The base is already active at this point, so a failure has to deactivate it before the
        // exception goes on.
        Desativar();
        throw;
    }
}

// --- one command ---------------------------------------------------------------------------------------

QByteArray TVOZaECFQuattro::EnviaComando_ECF(const QByteArray& cmd)
{
    // An empty fpComandoEnviado is what keeps the loop below running, so it has to be cleared for
    // each command.
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // The rest of a serial reading waits in the port: "++" asks for it without a purge.
    const bool continuacao = cmd == "++";
    const QByteArray quadro = MontaQuadro(cmd);
    SetDeadlockTimeout(2000);
    while (fpComandoEnviado.isEmpty()) {
        // Purged before each attempt, so a late reply to an earlier command is not taken for the
        // reply to this one.
        if (!continuacao)
            SerialPurge();
        // The frame is sent again until TransmitirComando accepts it. Apart from that, only an
        // exception leaves the loop.
        if (TransmitirComando(quadro))
            fpComandoEnviado = quadro;
    }
    if (fpDevice && fpDevice->IsSerialPort() && fpDevice->HandShake() == hsDTR_DSR && !fsLinhaSemControle) {
        // A line without modem control (a pseudo-terminal, some adapters) is said once and left
        // alone: the printer is driven without the toggles.
        QString erro;
        // DTR is raised first, and RTS is dropped only if CTS is still off. If either change
        // fails, fsLinhaSemControle is set and later commands skip this block.
        bool ok = fpDevice->MudarLinhaModem(TVOZaDevice::LinhaDTR, true, &erro);
        if (ok && !fpDevice->CTS())
            ok = fpDevice->MudarLinhaModem(TVOZaDevice::LinhaRTS, false, &erro);
        fsLinhaSemControle = !ok;
    }

    LerResposta();
    // Silence becomes a refusal in the printer's own format, so one path handles both. The three
    // bytes before the brace are " 98", which TrataResposta reads as code 98.
    if (fpRespostaComando.isEmpty())
        fpRespostaComando = ".-0001ERRO:         98}";
    // The pause follows an accepted reply only. A refusal raises, and an end of paper returns
    // false.
    if (TrataResposta(fpRespostaComando, continuacao))
        plat::Esperar(fsIntervaloAposComando);
    return fpRespostaComando;
}

// Sorts the reply by its first bytes, the narrower prefixes before ".-", which would match them
// too. A refusal raises and an end of paper returns false; the rest returns true. The block that
// answers "++" may start with anything, so an unknown beginning is an error only for other
// commands.
bool TVOZaECFQuattro::TrataResposta(QByteArray& r, bool ComandoContinuacao)
{
    QString erro;
    int codigo = -1;
    bool verifique = false;
    // In this seven-byte form the digit after ".-P00" says what went wrong on the line, and
    // position 7 is the brace.
    if (r.size() == 7 && r.startsWith(".-P00")) {
        verifique = true;
        switch (em(r, 6)) {
        case '2': erro = QStringLiteral("Comando não foi enviado a Impressora."); break;
        case '3': erro = QStringLiteral("Impressora fora de linha ou sem papel."); break;
        case '4':
        case '6': erro = QStringLiteral("Não foi recebida a resposta da Impressora."); break;
        default: break;
        }
    } else if (r.startsWith(".-P")) {
        // Digits other than 1 and 5 leave the message empty, so such a status reply is accepted.
        if (em(r, 6) == '1') {
            erro = QStringLiteral("Impressora fora de linha\r\n");
            verifique = true;
        } else if (em(r, 6) == '5') {
            // The tag of the last accepted reply: the command did not run. Another: it ran, and the
            // paper is running out.
            if (Trecho(r, 9, 4) == fsOldSeq)
                erro = QStringLiteral("FIM DE PAPEL");
            else
                AvisaPoucoPapel(QStringLiteral("Papel acabando"));
        }
    } else if (r.startsWith(".-")) {
        // The code sits in the three bytes before the closing brace. It may be padded with blanks,
        // which are removed because digitos would refuse them.
        QByteArray campo = Trecho(r, int(r.size()) - 3, 3);
        while (campo.startsWith(' '))
            campo.remove(0, 1);
        if (digitos(campo)) {
            codigo = campo.toInt();
            erro = MensagemErro(codigo);
        }
        // A code outside the table, or one that does not read, carries the printer's own text; a
        // refusal without any text is still a refusal.
        if (erro.isEmpty())
            erro = QString::fromLatin1(r.mid(6, r.size() - 7));
        if (erro.trimmed().isEmpty())
            erro = QString::fromLatin1(TVOZaDevice::TraduzirBytes(r));
    } else if (r.startsWith(".+")) {
        // The four bytes after ".+" are kept as the tag of the last accepted reply. The low-paper
        // branch compares them with positions 9 to 12 to learn whether the new command ran.
        fsOldSeq = Trecho(r, 3, 4);
    } else if (!ComandoContinuacao) {
        // Noise is no answer: it must not pass for a closed receipt.
        erro = QStringLiteral("Resposta inválida: ") + QString::fromLatin1(TVOZaDevice::TraduzirBytes(r));
    }

    // In the seven-byte form an unlisted digit leaves the message empty up to here. The checklist
    // then fills it, so that reply still raises.
    if (verifique)
        erro += kVerifique;
    // Both signs of an empty roll end here: the refusal code and the status whose tag did not
    // change. The comparison is exact, and it works because that status does not get the checklist
    // appended.
    if (codigo == 68 || erro == QLatin1String("FIM DE PAPEL")) {
        TrataErroSemPapel();
        return false;
    }
    if (!erro.isEmpty())
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                                  QStringLiteral("\r\n\r\n") + erro);
    return true;
}

// This always raises, so callers need no return of their own after it. The message shows the bad
// field in readable form.
void TVOZaECFQuattro::RespostaInvalida(const QByteArray& Campo) const
{
    throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                              QStringLiteral("\r\n\r\nResposta inválida: ") +
                              QString::fromLatin1(TVOZaDevice::TraduzirBytes(Campo)));
}

// --- end of the reply and of the printing --------------------------------------------------------------

bool TVOZaECFQuattro::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    // The closing brace alone decides that the reply is whole; the time limit is left as it came.
    Q_UNUSED(TempoLimite);
    return completa(Retorno);
}

// Asks the printer whether it has finished. The status command goes straight to the device,
// outside EnviaComando, so the reply of the printed command stays in fpRespostaComando and a busy
// status raises nothing. A false result means not finished yet.
bool TVOZaECFQuattro::VerificaFimImpressao(QDateTime& TempoLimite)
{
    Q_UNUSED(TempoLimite);
    if (!EmLinha(1)) {
        plat::Esperar(100);
        return false;
    }
    try {
        SerialPurge();
        fpDevice->EnviaString(MontaQuadro("23"));
        plat::Esperar(20);
    } catch (const std::exception&) {
    }
    QByteArray r;
    // Takes at most ten readings and stops as soon as the brace arrives. A reading that raises
    // uses up one of the ten, and an incomplete reply then counts as still printing.
    for (int i = 0; i < 10 && !completa(r); ++i) {
        try {
            r += SerialRecvPacket(100);
        } catch (const std::exception&) {
        }
    }
    // Idle, or idle with the paper running out: a low roll must not hold every printed command
    // until its time-out.
    return completa(r) && (em(r, 6) == '0' || em(r, 6) == '5');
}

// --- registers and readings ----------------------------------------------------------------------------

QByteArray TVOZaECFQuattro::Leitura(const QByteArray& cmd, const QByteArray& Prefixo, int De, int Ate, bool& Aceita)
{
    // De and Ate are both included, so 49 to 112 gives 64 bytes. An accepted but short page is
    // filled with blanks to its full width, which keeps the pages joined after it in their places.
    // A refused page gives no bytes and Aceita false.
    fpComandoLOG = "Leitura " + cmd;
    const QByteArray r = Pede(cmd);
    Aceita = r.startsWith(Prefixo);
    return Aceita ? Trecho(r, De, Ate - De + 1) : QByteArray();
}

// The closing brace is removed so that it cannot end up inside the last field. A timeout of zero
// or less means the default of EnviaComando.
QByteArray TVOZaECFQuattro::Pede(const QByteArray& cmd, int lTimeOut)
{
    QByteArray r = lTimeOut > 0 ? EnviaComando(cmd, lTimeOut) : EnviaComando(cmd);
    if (r.endsWith('}'))
        r.chop(1);
    return r;
}

// The field is day, month and two-digit year: "250324" is 25 March 2024. Since numero turns bad
// digits into 0, the digits are tested as well as the date, and either failure raises.
QDate TVOZaECFQuattro::LeData(const QByteArray& Resposta, int De) const
{
    const QByteArray campo = Trecho(Resposta, De, 6);
    // Two-digit years are of this century.
    const QDate d(2000 + numero(campo.mid(4, 2)), numero(campo.mid(2, 2)), numero(campo.left(2)));
    if (!digitos(campo) || !d.isValid())
        RespostaInvalida(campo);
    return d;
}

QDateTime TVOZaECFQuattro::GetDataHora()
{
    const QByteArray r = Pede("28");
    // The date is found from the "!" and not from the start of the reply: six digits after the
    // mark, then two for the hour and two for the minute. Without the mark the result is a null
    // date and time.
    const int p = int(r.indexOf('!')) + 1;
    if (p <= 0)
        return {};
    const QDate d = LeData(r, p + 1);
    const int hora = numero(Trecho(r, p + 7, 2)), minuto = numero(Trecho(r, p + 9, 2));
    // An hour or minute out of range becomes 0, while a bad date has already raised in LeData.
    return QDateTime(d, QTime(hora < 24 ? hora : 0, minuto < 60 ? minuto : 0));
}

QString TVOZaECFQuattro::GetNumCupom()
{
    const QByteArray r = Pede("5609");
    // The accepted reply repeats the register number, so ".+09" proves that the answer belongs to
    // this question. The four digits after it are widened to six: ".+090123" gives "000123".
    // Otherwise the result is six blanks, not an empty text.
    return r.startsWith(".+09") ? QString::fromLatin1(zeros(numero(Trecho(r, 5, 4)), 6)) : QStringLiteral("      ");
}

QString TVOZaECFQuattro::GetNumCCF()
{
    const QByteArray r = Pede("271");
    return r.startsWith(".+C") ? QString::fromLatin1(zeros(numero(Trecho(r, 121, 4)), 6)) : QString();
}

QString TVOZaECFQuattro::GetNumCRO()
{
    // Kept after the first good reading until the next activation. A refused reading leaves the
    // field empty, so the next call asks again.
    if (fsNumCRO.trimmed().isEmpty()) {
        const QByteArray r = Pede("5602");
        if (r.startsWith(".+02"))
            fsNumCRO = QString::fromLatin1(zeros(numero(Trecho(r, 5, 4)), 4));
    }
    return fsNumCRO;
}

QString TVOZaECFQuattro::GetNumECF()
{
    if (fsNumECF.isEmpty()) {
        const QByteArray r = Pede("27");
        // The printer gives three digits and the result has four: "001" becomes "0001".
        if (r.startsWith(".+C"))
            fsNumECF = QString::fromLatin1(zeros(numero(Trecho(r, 4, 3)), 4));
    }
    return fsNumECF;
}

QString TVOZaECFQuattro::GetNumSerie()
{
    // Asked anew at each call, unlike the version, the CRO and the ECF number.
    const QByteArray r = Pede("5603");
    return r.startsWith(".+03") ? QString::fromLatin1(Trecho(r, 5, 6).trimmed()) : QString();
}

QString TVOZaECFQuattro::GetNumVersao()
{
    if (fsNumVersao.isEmpty()) {
        const QByteArray r = Pede("5604");
        if (r.startsWith(".+04"))
            fsNumVersao = QString::fromLatin1(Trecho(r, 5, 5).trimmed());
    }
    return fsNumVersao;
}

QString TVOZaECFQuattro::GetNumCRZ()
{
    const QByteArray r = Pede("5601");
    return r.startsWith(".+01") ? QString::fromLatin1(zeros(numero(Trecho(r, 5, 4)), 4)) : QString();
}

QString TVOZaECFQuattro::GetNumCOOInicial()
{
    const QByteArray r = Pede("271");
    // Returned just as the printer sends it, four characters wide, without the widening to six
    // that GetNumCupom does.
    return r.startsWith(".+C") ? QString::fromLatin1(Trecho(r, 14, 4)) : QString();
}

int TVOZaECFQuattro::GetNumUltItem()
{
    const QByteArray r = Pede("28");
    if (!r.startsWith(".+0"))
        return 0;
    // The field starts at position 3, so the "0" tested in the prefix is its first digit: ".+0012"
    // is item 12. A field that is not all digits raises, so it does not pass for an empty receipt.
    const QByteArray campo = Trecho(r, 3, 4);
    if (!digitos(campo))
        RespostaInvalida(campo);
    return campo.toInt();
}

plat::Decimal TVOZaECFQuattro::GetSubtotal()
{
    const QByteArray r = Pede("28");
    // The "!" tells a full status reply from another one; the amount itself is at a fixed
    // position.
    return r.contains('!') ? centesimos(Trecho(r, 19, 12)) : plat::Decimal();
}

plat::Decimal TVOZaECFQuattro::GetTotalPago()
{
    // The first question shows whether there is anything to compute. Without an "S" in positions 5
    // and 6 the answer is zero and the second command is not sent.
    const QByteArray fase = Pede("5608");
    if (!Trecho(fase, 5, 2).contains('S'))
        return {};
    const QByteArray r = Pede("28");
    if (!r.contains('!'))
        return {};
    // The printer does not give the paid amount here, so it is the difference of two fields of the
    // same reply: 50.00 and 20.00 give 30.00. A negative difference is returned as zero.
    const plat::Decimal pago = centesimos(Trecho(r, 19, 12)) - centesimos(Trecho(r, 100, 12));
    return pago.sinal() < 0 ? plat::Decimal() : pago;
}

// Reads one amount from a totals page. A refused page and a field that is not a number both give
// zero, so the caller cannot tell them from a real zero.
plat::Decimal TVOZaECFQuattro::ValorDaPagina(const QByteArray& cmd, int De, int Tamanho)
{
    const QByteArray r = Pede(cmd);
    return r.startsWith(".+C") ? centesimos(Trecho(r, De, Tamanho)) : plat::Decimal();
}

plat::Decimal TVOZaECFQuattro::GetGrandeTotal()
{
    // Seventeen digits, wider than the other amounts, and still within the 64-bit integer that
    // centesimos uses.
    return ValorDaPagina("271", 20, 17);
}

plat::Decimal TVOZaECFQuattro::GetVendaBruta()
{
    return ValorDaPagina("271", 45, 12);
}

plat::Decimal TVOZaECFQuattro::GetTotalCancelamentos()
{
    const QByteArray r = Pede("271");
    // Both fields come from one reply, so the sum cannot mix two moments.
    return r.startsWith(".+C") ? centesimos(Trecho(r, 61, 12)) + centesimos(Trecho(r, 77, 12)) : plat::Decimal();
}

plat::Decimal TVOZaECFQuattro::GetTotalDescontos()
{
    return ValorDaPagina("271", 93, 12);
}

plat::Decimal TVOZaECFQuattro::GetTotalIsencao()
{
    // Exempt, non-taxed and substitution totals lie side by side on page 272, twelve digits each,
    // at 19, 31 and 43.
    return ValorDaPagina("272", 19, 12);
}

plat::Decimal TVOZaECFQuattro::GetTotalNaoTributado()
{
    return ValorDaPagina("272", 31, 12);
}

plat::Decimal TVOZaECFQuattro::GetTotalSubstituicaoTributaria()
{
    return ValorDaPagina("272", 43, 12);
}

plat::Decimal TVOZaECFQuattro::GetTotalAcrescimos()
{
    return ValorDaPagina("279", 76, 12);
}

QDateTime TVOZaECFQuattro::GetDataMovimento()
{
    const QByteArray r = Pede("271");
    // If the page is refused, today at midnight stands in for the date of movement. An accepted
    // page with a bad date raises in LeData.
    if (!r.startsWith(".+C"))
        return QDateTime(plat::Agora().date(), QTime(0, 0));
    return QDateTime(LeData(r, 8), QTime(0, 0));
}

bool TVOZaECFQuattro::GetGavetaAberta()
{
    // Any reply other than one beginning with ".+G000" counts as an open drawer.
    return !EnviaComando("22").startsWith(".+G000");
}

bool TVOZaECFQuattro::GetPoucoPapel()
{
    // The same position and digit that VerificaFimImpressao accepts as idle with little paper.
    return em(EnviaComando("23"), 6) == '5';
}

bool TVOZaECFQuattro::GetHorarioVerao()
{
    const QByteArray r = Pede("28");
    return r.contains('!') && em(r, 54) == 'S';
}

bool TVOZaECFQuattro::GetArredonda()
{
    // A blank means not read yet. The answer is kept once the printer gives it; a refused reading
    // leaves the blank, returns false and is tried again at the next call.
    if (fsArredonda == ' ') {
        const QByteArray r = Pede("5610", 6);
        if (r.startsWith(".+10"))
            fsArredonda = em(r, 5);
    }
    return fsArredonda == 'S';
}

namespace quattro {
namespace {

// The last programmed slot of the header pages "29A" to "29E": two slots a page, at De1 and De2,
// Tamanho wide; a slot of dashes ends the reading.
QString ultimaVaga(int De1, int De2, int Tamanho, const std::function<QByteArray(const QByteArray&)>& envia)
{
    QByteArray guardada;
    for (const char pagina : QByteArray("ABCDE")) {
        const QByteArray r = envia(QByteArray("29") + pagina);
        // A refused page is skipped and the search goes on with the next one, keeping the slot
        // found so far.
        if (!r.startsWith(".+T"))
            continue;
        for (const int de : {De1, De2}) {
            const QByteArray vaga = TVOZaECFQuattro::Trecho(r, de, Tamanho);
            // The first slot of dashes means that the one before it was the last programmed. If
            // page A is full and page B has only its first slot filled, that slot of B is
            // returned. Dashes in the very first slot give an empty text.
            if (vaga == QByteArray(Tamanho, '-'))
                return QString::fromLatin1(guardada.trimmed());
            guardada = vaga;
        }
    }
    return QString::fromLatin1(guardada.trimmed());
}

}  // namespace
}  // namespace quattro

QString TVOZaECFQuattro::GetCNPJ()
{
    return ultimaVaga(8, 61, 22, [this](const QByteArray& c) { return Pede(c); });
}

QString TVOZaECFQuattro::GetIE()
{
    // Each slot holds the CNPJ and then the IE: 22 characters from 8 put the IE at 30, and 22 from
    // 61 put it at 83.
    return ultimaVaga(30, 83, 21, [this](const QByteArray& c) { return Pede(c); });
}

// --- tax rates --------------------------------------------------------------------------------------------

void TVOZaECFQuattro::CarregaAliquotas()
{
    bool ok = false;
    // The three pieces have 64, 112 and 64 bytes, that is 4, 7 and 4 entries of 16, which makes
    // the 15 rates. After a refused page the later ones are not asked for, and the entries missing
    // from the data read as blanks.
    QByteArray dados = Leitura("293", ".+T", 49, 112, ok);
    if (ok)
        dados += Leitura("294", ".+T", 8, 119, ok);
    if (ok)
        dados += Leitura("295", ".+T", 8, 71, ok);
    TVOZaECFClass::CarregaAliquotas();
    for (int i = 0; i < 15; ++i) {
        const QByteArray e = Trecho(dados, 16 * i + 1, 16);
        const char tipo = e.at(0);
        // An entry counts only with a number above zero and the letter T or S, so unprogrammed
        // slots do not reach the list.
        if (numero(e.mid(1, 2)) <= 0 || (tipo != 'T' && tipo != 'S'))
            continue;
        auto a = std::make_unique<TVOZaECFAliquota>();
        // The first three bytes are the index, such as "T01", and bytes 9 to 12 are the rate in
        // hundredths: "1800" is 18.00.
        a->Indice = QString::fromLatin1(e.left(3));
        a->Aliquota = centesimos(e.mid(8, 4));
        if (tipo == 'S')
            a->SetTipo(QLatin1Char('S'));
        fpAliquotas->Add(std::move(a));
    }
}

void TVOZaECFQuattro::LerTotaisAliquota()
{
    TVOZaECFAliquotas* lista = Aliquotas();
    bool ok = false;
    QByteArray dados = Leitura("272", ".+C", 95, 109, ok);
    for (const char* pagina : {"273", "274", "275"})
        dados += Leitura(pagina, ".+C", 8, 122, ok);
    for (int i = 0; lista && i < lista->Count(); ++i)
        lista->GetObject(i)->Total = centesimos(Trecho(dados, 15 * i + 4, 12));
}

void TVOZaECFQuattro::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    // The rate goes as four digits in hundredths: 18 becomes "1800" and 7.5 becomes "0750".
    const QByteArray taxa =
        QByteArray::number((Aliquota * plat::Decimal(100)).arredondado(0).parteInteira()).rightJustified(4, '0');
    const char letra = Tipo.toUpper() == QLatin1Char('S') ? 'S' : 'T';
    // Read again from the printer, so the search for a free number works on what is programmed
    // there now.
    CarregaAliquotas();
    bool ok = false;
    int posicao = Posicao.trimmed().toInt(&ok);
    // A position that is not a number, or lies outside 1 to 15, is ignored and the first free one
    // is taken.
    if (!ok || posicao < 1 || posicao > 15) {
        posicao = 1;
        // T and S share the numbering, so a number is free only if neither letter uses it. With
        // all 15 taken the search stops at 16, which the next check refuses.
        while (posicao <= 16 && (AchaICMSIndice(QStringLiteral("T") + QString::fromLatin1(zeros(posicao, 2))) ||
                                 AchaICMSIndice(QStringLiteral("S") + QString::fromLatin1(zeros(posicao, 2)))))
            ++posicao;
    }
    if (posicao > 15)
        throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Aliquotas"));
    // For example, an ICMS rate of 18 in position 5 is sent as "33T051800".
    EnviaComando("33" + QByteArray(1, letra) + zeros(posicao, 2) + taxa);
    auto a = std::make_unique<TVOZaECFAliquota>();
    a->Indice = QLatin1Char(letra) + QString::fromLatin1(zeros(posicao, 2));
    a->Aliquota = Aliquota;
    a->SetTipo(QLatin1Char(letra));
    Aliquotas()->Add(std::move(a));
}

TVOZaECFAliquota* TVOZaECFQuattro::AchaICMSAliquota(QString& AliquotaICMS)
{
    const QString dado = AliquotaICMS;
    QString codigo = AliquotaICMS;
    const QString dois = codigo.left(2);
    // A doubled letter loses its first one here and gets a prefix back below, so "TT05", "T05" and
    // "T5" all end as "TT05". A lone "T" or "S" is left empty and refused.
    if (!dois.isEmpty() && QStringLiteral("TT,SS").contains(dois))
        codigo = codigo.mid(1);
    if (codigo.isEmpty())
        throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota inválida: ") + dado);
    const QChar c = codigo.at(0).toUpper();
    // Non-taxed codes have no entry in the rate table. The null result goes with a rewritten
    // AliquotaICMS: the capital letter and two blanks, three characters in all.
    if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N')) {
        AliquotaICMS = c + QStringLiteral("  ");
        return nullptr;
    }
    // A service rate keeps its S after the T, so "S5" becomes "TS05". Codes with any other
    // beginning go to the base's search unchanged.
    if (c == QLatin1Char('S') || c == QLatin1Char('T'))
        codigo = (c == QLatin1Char('S') ? QStringLiteral("TS") : QStringLiteral("TT")) +
                 codigo.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    AliquotaICMS = codigo;
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

// --- payment methods ------------------------------------------------------------------------------------

void TVOZaECFQuattro::CarregaFormasPagamento()
{
    bool ok = false;
    // Pieces of 45 and 105 bytes hold 3 and 7 entries of 15, the ten payment methods. The first
    // piece starts right where the rates end on page 295.
    QByteArray dados = Leitura("295", ".+T", 72, 116, ok);
    if (ok)
        dados += Leitura("296", ".+T", 8, 112, ok);
    TVOZaECFClass::CarregaFormasPagamento();
    for (int i = 0; i < 10; ++i) {
        const QByteArray e = Trecho(dados, 15 * i + 1, 15);
        QByteArray d = e;
        while (d.endsWith(' '))
            d.chop(1);
        if (d.isEmpty())
            continue;
        auto f = std::make_unique<TVOZaECFFormaPagamento>();
        // The index is the number of the slot, so an empty slot leaves a gap and the methods after
        // it keep the printer's numbers.
        f->Indice = QString::fromLatin1(zeros(i + 1, 2));
        f->Descricao = QString::fromLatin1(d);
        // A leading "$" marks a method that allows a linked receipt. It stays in the description,
        // just as ProgramaFormaPagamento sends it.
        f->PermiteVinculado = d.startsWith('$');
        fpFormasPagamentos->Add(std::move(f));
    }
}

void TVOZaECFQuattro::LerTotaisFormaPagamento()
{
    TVOZaECFFormasPagamento* lista = FormasPagamento();
    bool ok = false;
    QByteArray dados = Leitura("275", ".+C", 8, 126, ok);
    dados += Leitura("276", ".+C", 8, 55, ok);
    for (int i = 0; lista && i < lista->Count(); ++i)
        lista->GetObject(i)->Total = centesimos(Trecho(dados, 16 * i + 5, 12));
}

void TVOZaECFQuattro::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    Q_UNUSED(Posicao);
    QByteArray d = TextoSeguro((PermiteVinculado ? QStringLiteral("$") : QString()).toLatin1() + Descricao.toLatin1());
    // Padded or cut to the 15 bytes of a table entry. The "$" takes one of them, which leaves 14
    // for the name of a method that allows a linked receipt.
    d = d.leftJustified(15, ' ', true);
    // The caller gets back the text that was sent, with mark, padding and any cut, so it can look
    // the method up as the printer has it.
    Descricao = QString::fromLatin1(d);
    EnviaComando("37" + d);
    // The printer gives the method its slot: the list is read back so its numbers are the printer's.
    CarregaFormasPagamento();
}

// --- non-fiscal vouchers --------------------------------------------------------------------------------

void TVOZaECFQuattro::CarregaComprovantesNaoFiscais()
{
    bool ok = false;
    // Pieces of 120, 120 and 60 bytes hold 8, 8 and 4 entries of 15, the twenty vouchers.
    QByteArray dados = Leitura("297", ".+T", 8, 127, ok);
    if (ok)
        dados += Leitura("298", ".+T", 8, 127, ok);
    if (ok)
        dados += Leitura("299", ".+T", 8, 67, ok);
    // Unlike the rates and payment methods, a single refused page ends the loading here, before
    // the base's own load and before anything is added to the list.
    if (!ok)
        return;
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    for (int i = 0; i < 20; ++i) {
        const QByteArray e = Trecho(dados, 15 * i + 1, 15).trimmed();
        // A blank slot and a slot of 15 dashes both mean that no voucher is programmed there.
        if (e.isEmpty() || e == QByteArray(15, '-'))
            continue;
        auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
        // Voucher indexes start at 11, after the ten payment methods: the first slot is "11" and
        // the twentieth is "30".
        c->Indice = QString::fromLatin1(zeros(i + 11, 2));
        c->Descricao = QString::fromLatin1(e);
        fpComprovantesNaoFiscais->Add(std::move(c));
    }
}

void TVOZaECFQuattro::LerTotaisComprovanteNaoFiscal()
{
    TVOZaECFComprovantesNaoFiscais* lista = ComprovantesNaoFiscais();
    bool ok = false;
    // Each entry has 16 bytes, a counter of four digits and an amount of twelve. The first piece
    // holds 4 entries and the next two hold 7 each, so the entries stay whole when the pages are
    // joined.
    QByteArray dados = Leitura("276", ".+C", 56, 119, ok);
    dados += Leitura("277", ".+C", 8, 119, ok);
    dados += Leitura("278", ".+C", 8, 119, ok);
    dados += Leitura("279", ".+C", 8, 67, ok);
    for (int i = 0; lista && i < lista->Count(); ++i) {
        TVOZaECFComprovanteNaoFiscal* c = lista->GetObject(i);
        c->Contador = numero(Trecho(dados, 16 * i + 1, 4));
        c->Total = centesimos(Trecho(dados, 16 * i + 5, 12));
    }
}

void TVOZaECFQuattro::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    Q_UNUSED(Posicao);
    QString tipo = Tipo.trimmed();
    if (tipo.isEmpty())
        tipo = QStringLiteral("+");
    // Checked before anything is sent. An empty type has already become "+", so only an explicit
    // wrong mark raises.
    if (tipo != QLatin1String("&") && tipo != QLatin1String("+") && tipo != QLatin1String("-"))
        throw EVOZaECFErro(QStringLiteral("Os Tipos válidos para Quattro são:\r\n&  Criaçao de um novo Grupo (Titulo)\r\n"
                                          "+  Entrada de Recursos\r\n-  Saida de Recursos"));
    // The type mark is the first of the 15 bytes, leaving 14 for the description: "+" with
    // "Suprimento" goes as "+Suprimento" and four blanks.
    EnviaComando("38N" + TextoSeguro((tipo + Descricao).toLatin1()).leftJustified(15, ' ', true));
    // The printer gives the voucher its slot: the list is read back so its numbers are the printer's.
    CarregaComprovantesNaoFiscais();
}
