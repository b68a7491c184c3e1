// The Schalter link (frames, the status byte and its messages, the end of a reply and of printing,
// the activation) and the printer's state, counters and totals.
#include "VOZaECFSchalter.h"

#include <Relogio.h>
#include <VOZaDevice.h>
#include <VOZaECFTipos.h>

#include <QScopeGuard>

namespace schalter {

constexpr char ESC = 27;
constexpr char EOT = 4;

// Money fields: every "." removed, "," the decimal separator; what does not read is 0.
plat::Decimal Dinheiro(const QByteArray& campo)
{
    QString t = QString::fromLatin1(campo).trimmed();
    // The thousands points must go before the conversion: "1.234,56" becomes "1234,56".
    t.remove(QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTextoBrasil(t, &ok);
    return ok ? v : plat::Decimal();
}

// Position p (from 1) over the whole framed reply, n bytes.
QByteArray Campo(const QByteArray& r, int p, int n)
{
    // A reply shorter than the position gives an empty or partial field and no error. Inteiro and
    // Data then reject an empty one, while Dinheiro turns it into 0.
    return r.mid(p - 1, n);
}

}  // namespace schalter

TVOZaECFSchalter::TVOZaECFSchalter(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetParity(pEven);
    fpDevice->SetHandShake(hsRTS_CTS);
    fpColunas = 48;
    fpModeloStr = QStringLiteral("Schalter");
    fpRFDID = QStringLiteral("SC");
}

// --- frames and status ---------------------------------------------------------------------------

QByteArray TVOZaECFSchalter::MontaComando(const QByteArray& cmd)
{
    if (cmd.isEmpty())
        return {};
    // Text lines have a form of their own: ESC, the text and a closing CR, with no checksum.
    if (cmd.at(0) == 'n') {
        // A CR or another control byte inside the text would end the line there and let the rest
        // reach the printer as a command.
        QByteArray texto = cmd;
        for (qsizetype i = 1; i < texto.size(); ++i)
            if (quint8(texto.at(i)) < 32)
                texto[i] = ' ';
        return schalter::ESC + texto + '\r';
    }
    // All other commands are framed as ESC, 'f', the command and one checksum byte.
    QByteArray f = QByteArray(1, schalter::ESC) + 'f' + cmd;
    int soma = 0;
    for (const char c : f) {
        soma += quint8(c);
        while (soma > 256)
            soma -= 256;
    }
    // The last byte brings the sum of the whole frame to a multiple of 256. For the command DF 20
    // 20, the bytes add up to 416, reduced to 160, so the checksum is 96 and the total 512.
    f += char((256 - soma) & 0xFF);
    return f;
}

// An empty text means no error, and EnviaComando_ECF decides by that alone.
QString TVOZaECFSchalter::DescricaoErro(quint8 Status, const QByteArray& Retorno) const
{
    const QString codigo = QString::number(Status);
    switch (Status) {
    case 0:
        return {};
    case 2:
        return QStringLiteral("Impressora não responde.");
    // 27 is no error code but the ESC that opens a framed reply. The frame is rebuilt from the
    // content between its two leading bytes and its checksum, and any difference shows a damaged
    // reply.
    case 27:
        if (Retorno.size() < 4 || MontaComando(Retorno.mid(2, Retorno.size() - 3)) != Retorno)
            return QStringLiteral("CheckSum do Retorno não é válido.");
        return {};
    case 65:
        return QStringLiteral("Comando não permitido com a Impressora EM VENDA.");
    case 68:
        return QStringLiteral("Cabeçalho de Venda já impresso");
    case 69:
        return QStringLiteral("Cabeçalho de Venda ainda não foi impresso");
    case 70:
        return QStringLiteral("Valor da venda do Item é inválido");
    case 73: case 118:
        return QStringLiteral("Valor Total de Pagamentos\u201A inferior ao Total da Venda  Erro:(") + codigo + ')';
    case 79:
        return QStringLiteral("Checksum errado. Comando inválido");
    case 80:
        return QStringLiteral("A palavra \"TOTAL\" não pode ser enviada para a Impressora");
    case 81:
        return QStringLiteral("Papel próximo do fim.");
    case 86:
        return QStringLiteral("Nao houve nenhum pagamento. Impossível fechar o cupom.");
    case 87:
        return QStringLiteral("Cupom já totalizado");
    case 88:
        return QStringLiteral("Não é possível cancelar VENDA, pois ainda não foi iniciada.");
    case 89:
        return QStringLiteral("Comando incompleto");
    case 90:
        return QStringLiteral("Cupom ainda está aberto. Termine a venda primeiro, ou cancele-a.");
    case 91:
        return QStringLiteral("Impossivel cancelar. Ultimo documento não é um Cupom Fiscal.");
    case 92: case 94: case 112:
        return QStringLiteral("Aliquota nao programada  Erro:(") + codigo + ')';
    case 99:
        return QStringLiteral("Impressora em Intervenção Técnica");
    case 100:
        return QStringLiteral("Impressora em periodo de Venda. É necessário a impressão de uma REDUÇAO Z");
    case 101:
        return QStringLiteral("Comando permitido somente sob Intervenção Técnica");
    case 102:
        return QStringLiteral("Desconto Inválido, Item já possui desconto");
    case 103:
        return QStringLiteral("Número de linhas comerciais excedido (8)");
    case 107:
        return QStringLiteral("Comando inexistente");
    case 108:
        return QStringLiteral("Não houve fechamento do dia Efetue uma Redução Z");
    case 110: case 133:
        return QStringLiteral("Data/Hora Inválida (") + codigo + ')';
    case 111: case 116: case 147:
        return QStringLiteral("Somente é permitida a alteração da hora para mais ou menos uma hora, uma vez por dia e "
                              "após a Redução Z. (Horario de verão) Erro: (") +
               codigo + ')';
    case 113:
        return QStringLiteral("Fechamento do dia anterior não foi realizado. Efetue uma REDUÇÃO Z para imprimir as "
                              "Vendas de HOJE.");
    case 114:
        return QStringLiteral("Dia já foi fechado (REDUÇÃO Z). Impossível vender hoje Impressora bloqueada até amanha");
    case 115:
        return QStringLiteral("Dia já foi fechado REDUÇÃO Z já foi efetuada");
    case 126:
        return QStringLiteral("Comando fora da sequencia");
    case 132:
        return QStringLiteral("Houve uma queda de energia");
    case 136: case 141:
        return QStringLiteral("Parâmetros de Venda de Produtos errados (") + codigo + ')';
    case 137:
        return QStringLiteral("Valor da Venda muito alto");
    case 138: case 148:
        return QStringLiteral("Relógio fora de operação (") + codigo + QStringLiteral("). Será necessária uma Intervenção Técnica.");
    case 144:
        return QStringLiteral("Cupom Vinculado Pendente. Utilize a rotina CorrigeEstadoErro");
    case 146:
        return QStringLiteral("Não há Cupom Vinculado pendente");
    case 149:
        return QStringLiteral("Nenhuma forma de pagamento foi programada");
    default:
        // A code not listed above is still an error, shown with its number.
        return QStringLiteral("Erro na impressora ") + fpModeloStr + QStringLiteral(" (") + codigo + ')';
    }
}

// --- one exchange --------------------------------------------------------------------------------------

QByteArray TVOZaECFSchalter::EnviaComando_ECF(const QByteArray& cmd)
{
    // The expected length is good for one exchange: callers set fsBytesResp before the send, and
    // it returns to 1 on every way out, exceptions included.
    const auto fim = qScopeGuard([this] { fsBytesResp = 1; });
    fpComandoEnviado.clear();
    fpRespostaComando.clear();

    const QByteArray quadro = MontaComando(cmd);
    SetDeadlockTimeout(2000);
    // `cmd` must not be empty: its frame would be empty as well, and the loop ends when
    // fpComandoEnviado holds something.
    while (fpComandoEnviado.isEmpty()) {
        // The line is emptied before every attempt, so leftovers of an earlier exchange are not
        // taken for this reply.
        SerialPurge();
        if (TransmitirComando(quadro))
            fpComandoEnviado = quadro;
    }
    plat::Esperar(20);
    LerResposta();
    QByteArray r = fpRespostaComando;
    // The status is read from the first byte, so there has to be one. The zero put here counts as
    // status 0, no error.
    if (r.isEmpty())
        r = QByteArray(1, '\0');

    quint8 status = 0;
    // A negative fsBytesResp marks a reply that ends with EOT and has no status in front. A single
    // byte is a status even then.
    if (fsBytesResp >= 0 || r.size() == 1)
        status = quint8(r.at(0));
    const QString erro = DescricaoErro(status, r);
    if (erro.isEmpty()) {
        plat::Esperar(fsIntervaloAposComando);
        return r;
    }
    const QString msg = QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr + QStringLiteral("\n\n") + erro;
    // Low paper is a warning: once TrataErroSemPapel returns, the reply still goes to the caller.
    // The other codes with a message end in the exception below.
    if (status == 81) {
        TrataErroSemPapel();
        return r;
    }
    throw EVOZaECFSemResposta(msg);
}

bool TVOZaECFSchalter::VerificaFimLeitura(QByteArray& Retorno, QDateTime&)
{
    if (fsBytesResp < 0) {
        // EOT is looked for in the last three bytes, since others may follow it, and the line must
        // also be silent. Until then there is a pause before the next look.
        const bool fim = !Retorno.isEmpty() && Retorno.right(3).contains(schalter::EOT) && SerialWaitingData() == 0;
        if (!fim)
            plat::Esperar(100);
        return fim;
    }
    if (Retorno.size() >= fsBytesResp)
        return true;
    // A lone status byte in place of a data reply: the printer refused the reading.
    if (fsBytesResp != 1 && Retorno.size() == 1 && Retorno.at(0) != schalter::ESC) {
        // A refused command prints nothing, so there is no printing to wait for. ESC is left out
        // of the test because it may be the first byte of a frame still arriving.
        fsAguardaImpressao = false;
        return true;
    }
    return false;
}

bool TVOZaECFSchalter::VerificaFimImpressao(QDateTime&)
{
    const auto fim = qScopeGuard([this] { fsBytesResp = 1; });
    if (!EmLinha(1)) {
        plat::Esperar(100);
        return false;
    }
    fsBytesResp = 8;
    try {
        // The same request as Status(), but written straight to the device: EnviaComando_ECF would
        // overwrite the command and the reply of the printing still being waited for.
        const QByteArray quadro = MontaComando(QByteArray("\xDF\x20\x20"));
        SerialPurge();
        fpDevice->EnviaString(quadro);
        plat::Esperar(100);
    } catch (const std::exception&) {
    }
    QByteArray resposta;
    QDateTime limite;
    int pacotes = 0;
    // At most ten reads, failed ones included, so a silent printer cannot hold this loop. A send
    // that failed above ends here too, as no reply.
    while (!VerificaFimLeituraSemPausa(resposta) && pacotes < 10) {
        try {
            resposta += SerialRecvPacket(100);
        } catch (const std::exception&) {
        }
        ++pacotes;
    }
    // An answer of any content means that printing is over, as the status itself is not examined.
    // False means not yet.
    return VerificaFimLeituraSemPausa(resposta);
}

// The length test of VerificaFimLeitura without its pause and without touching fsAguardaImpressao.
// fsBytesResp must be positive here, because a negative one would be met at once.
bool TVOZaECFSchalter::VerificaFimLeituraSemPausa(const QByteArray& Retorno) const
{
    return Retorno.size() >= fsBytesResp ||
           (fsBytesResp != 1 && Retorno.size() == 1 && Retorno.at(0) != schalter::ESC);
}

void TVOZaECFSchalter::Ativar()
{
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(QStringLiteral("A impressora: ") + fpModeloStr +
                           QStringLiteral(" requer\nPorta Serial:  (COM1, COM2, COM3, ...)"));
    // The line's handshake is RTS/CTS from the constructor on; the installation's own setting, applied
    // after the model is chosen, is kept (a line without modem lines reaches the printer only so).
    TVOZaECFClass::Ativar();
    // Values kept from an earlier activation may belong to another printer, so they are all
    // dropped before the first reading.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsBytesResp = 1;
    fsDadosUsuario.clear();
    fsDadosLeituraX.clear();
    try {
        // An open port does not prove that a printer is there; reading the serial number does. A
        // blank one counts as a failure.
        if (GetNumSerie().trimmed().isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora ") + fpModeloStr);
    } catch (...) {
        // The base class has already activated by now, so this must be undone before the exception
        // leaves.
        Desativar();
        throw;
    }
}

// --- readings --------------------------------------------------------------------------------------

int TVOZaECFSchalter::Inteiro(const QByteArray& Campo) const
{
    bool ok = false;
    const int n = Campo.trimmed().toInt(&ok);
    // Unlike Dinheiro, a field that is not a number is reported as an invalid reply and does not
    // pass as 0.
    if (!ok)
        ErroRespostaInvalida(Campo);
    return n;
}

QDate TVOZaECFSchalter::Data(const QByteArray& Campo) const
{
    // "dd/mm/yy", the two-digit year of this century.
    const QList<QByteArray> p = Campo.split('/');
    // The indexing below needs exactly three parts and depends on ErroRespostaInvalida not
    // returning.
    if (p.size() != 3)
        ErroRespostaInvalida(Campo);
    bool okd = false, okm = false, oka = false;
    const int d = p[0].toInt(&okd), m = p[1].toInt(&okm), a = p[2].toInt(&oka);
    const QDate data(2000 + a, m, d);
    // The year must have exactly two digits: "2024" would otherwise be added to 2000. Calendar
    // errors such as 31/02 are caught by isValid.
    if (!okd || !okm || !oka || p[2].size() != 2 || !data.isValid())
        ErroRespostaInvalida(Campo);
    return data;
}

QByteArray TVOZaECFSchalter::OperadorCampo() const
{
    // Cut or filled to exactly eight characters, the fixed width of the operator field.
    return fsOperador.toLatin1().leftJustified(8, ' ', true);
}

QByteArray TVOZaECFSchalter::Status()
{
    // The length has to be set right before the send, since the previous exchange reset it to 1.
    fsBytesResp = 8;
    return EnviaComando(QByteArray("\xDF\x20\x20"));
}

QByteArray TVOZaECFSchalter::DadosVenda()
{
    // The whole frame is 73 bytes. The last field read from it, in GetGrandeTotal, covers 55 to
    // 72, and the checksum is the last byte.
    fsBytesResp = 73;
    return EnviaComando(QByteArray("\xE0\x20\x20"));
}

QByteArray TVOZaECFSchalter::LeDadosUsuario()
{
    if (fsDadosUsuario.isEmpty()) {
        const QByteArray st = Status();
        // The fourth byte of the status selects which user block to ask for: 3 is sent as "03". A
        // reply too short for it selects 0.
        const int usuario = st.size() >= 4 ? quint8(st.at(3)) : 0;
        fsBytesResp = 268;
        // Status() made an exchange of its own, so the length for this one had to be set after it.
        // The block is then kept until the next activation.
        fsDadosUsuario = EnviaComando("\xE5" + QByteArray::number(usuario).rightJustified(2, '0'), 60);
    }
    return fsDadosUsuario;
}

QByteArray TVOZaECFSchalter::LeDadosLeituraX()
{
    // Kept between calls, so the totals taken from it date from one reading. FechaRelatorio and
    // Ativar drop it.
    if (fsDadosLeituraX.isEmpty()) {
        fsBytesResp = 748;
        fsDadosLeituraX = EnviaComando(QByteArray("\x12\x20"), 5);
    }
    return fsDadosLeituraX;
}

QDateTime TVOZaECFSchalter::GetDataHora()
{
    const QByteArray r = DadosVenda();
    // The three pairs are joined with "/" here, whatever separators the reply has at 25 and 28, to
    // suit Data().
    const QByteArray data = schalter::Campo(r, 23, 2) + '/' + schalter::Campo(r, 26, 2) + '/' + schalter::Campo(r, 29, 2);
    const QDate dia = Data(data);
    const QTime hora(Inteiro(schalter::Campo(r, 17, 2)), Inteiro(schalter::Campo(r, 19, 2)),
                     Inteiro(schalter::Campo(r, 21, 2)));
    // Three valid numbers can still be no time, such as hour 25.
    if (!hora.isValid())
        ErroRespostaInvalida(schalter::Campo(r, 17, 6));
    return QDateTime(dia, hora);
}

QString TVOZaECFSchalter::GetNumCupom()
{
    QByteArray r;
    for (int tentativa = 1;; ++tentativa) {
        try {
            r = DadosVenda();
            break;
        } catch (const EVOZaECFErro&) {
            // Two failures are tried again; the third reaches the caller.
            if (tentativa >= 3)
                throw;
        }
    }
    int numero = Inteiro(schalter::Campo(r, 9, 6));
    // With "2" in byte 8 and no sale open, the counter is one ahead of the last receipt: 124 is
    // returned as "000123". GetEstado costs another exchange, so it is asked only in that case.
    if (schalter::Campo(r, 8, 1) == "2" && GetEstado() != estVenda)
        --numero;
    return QString::number(numero).rightJustified(6, QLatin1Char('0'));
}

QString TVOZaECFSchalter::GetNumECF()
{
    // Read once per activation; a blank value is not taken as known and is read again.
    if (fsNumECF.trimmed().isEmpty())
        fsNumECF = QString::fromLatin1(schalter::Campo(DadosVenda(), 4, 4));
    return fsNumECF;
}

QString TVOZaECFSchalter::GetNumLoja()
{
    return QString::fromLatin1(schalter::Campo(LeDadosUsuario(), 151, 4));
}

QString TVOZaECFSchalter::GetNumSerie()
{
    fsBytesResp = 53;
    return QString::fromLatin1(schalter::Campo(EnviaComando(QByteArray("\xE4\x20\x20")), 36, 10)).trimmed();
}

QString TVOZaECFSchalter::GetNumVersao()
{
    if (fsNumVersao.isEmpty()) {
        try {
            fsBytesResp = 53;
            const QByteArray r = EnviaComando(QByteArray("\xE4\x20\x20"));
            // The literal is split because "f" is a hexadecimal digit and would be absorbed into
            // the escape. A reply that does not open this way leaves the version empty, and the
            // next call asks again.
            if (r.startsWith("\x1B" "f\xE4"))
                fsNumVersao = QString::fromLatin1(schalter::Campo(r, 31, 4));
        } catch (const std::exception&) {
            // Printers that do not know the identification command.
            fsNumVersao = QStringLiteral("2.04");
        }
    }
    return fsNumVersao;
}

plat::Decimal TVOZaECFSchalter::Versao()
{
    // Read the same on any machine, with a point or a comma between the digits.
    QString v = GetNumVersao().trimmed();
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const plat::Decimal n = plat::Decimal::deTexto(v, &ok);
    // A version that cannot be read counts as 0, below any real one in a comparison.
    return ok ? n : plat::Decimal();
}

plat::Decimal TVOZaECFSchalter::GetSubtotal()
{
    return schalter::Dinheiro(schalter::Campo(DadosVenda(), 31, 21));
}

plat::Decimal TVOZaECFSchalter::GetTotalPago()
{
    // The driver's own running total, with no exchange.
    return fsTotalPago;
}

QString TVOZaECFSchalter::GetCNPJ()
{
    return QString::fromLatin1(schalter::Campo(LeDadosUsuario(), 161, 18));
}

QString TVOZaECFSchalter::GetIE()
{
    return QString::fromLatin1(schalter::Campo(LeDadosUsuario(), 180, 15));
}

QDateTime TVOZaECFSchalter::GetDataMovimento()
{
    try {
        // The time is midnight, as the field holds a date alone. If it cannot be read, the day of
        // the printer's clock stands in.
        return QDateTime(Data(schalter::Campo(LeDadosLeituraX(), 8, 8)), QTime(0, 0));
    } catch (const std::exception&) {
        return QDateTime(GetDataHora().date(), QTime(0, 0));
    }
}

plat::Decimal TVOZaECFSchalter::GetGrandeTotal()
{
    return schalter::Dinheiro(schalter::Campo(DadosVenda(), 55, 18));
}

QString TVOZaECFSchalter::GetNumCRO()
{
    return QString::fromLatin1(schalter::Campo(LeDadosLeituraX(), 16, 4));
}

QString TVOZaECFSchalter::GetNumCRZ()
{
    try {
        // The counter read is one ahead of the last reduction: "0124" gives "0123". An unreadable
        // one gives "0000" and no exception.
        return QString::number(Inteiro(schalter::Campo(LeDadosLeituraX(), 4, 4)) - 1).rightJustified(4, QLatin1Char('0'));
    } catch (const std::exception&) {
        return QStringLiteral("0000");
    }
}

QString TVOZaECFSchalter::GetNumCOOInicial()
{
    return QString::fromLatin1(schalter::Campo(LeDadosLeituraX(), 20, 6));
}

plat::Decimal TVOZaECFSchalter::GetTotalCancelamentos()
{
    // The money fields are contiguous: four of 21 bytes from 38, then three of 18 from 122. A
    // wrong width in one getter would overlap its neighbour.
    return schalter::Dinheiro(schalter::Campo(LeDadosLeituraX(), 38, 21));
}

plat::Decimal TVOZaECFSchalter::GetTotalDescontos()
{
    return schalter::Dinheiro(schalter::Campo(LeDadosLeituraX(), 59, 21));
}

plat::Decimal TVOZaECFSchalter::GetTotalAcrescimos()
{
    return schalter::Dinheiro(schalter::Campo(LeDadosLeituraX(), 80, 21));
}

plat::Decimal TVOZaECFSchalter::GetVendaBruta()
{
    return schalter::Dinheiro(schalter::Campo(LeDadosLeituraX(), 101, 21));
}

plat::Decimal TVOZaECFSchalter::GetTotalSubstituicaoTributaria()
{
    return schalter::Dinheiro(schalter::Campo(LeDadosLeituraX(), 122, 18));
}

plat::Decimal TVOZaECFSchalter::GetTotalIsencao()
{
    return schalter::Dinheiro(schalter::Campo(LeDadosLeituraX(), 140, 18));
}

plat::Decimal TVOZaECFSchalter::GetTotalNaoTributado()
{
    return schalter::Dinheiro(schalter::Campo(LeDadosLeituraX(), 158, 18));
}

int TVOZaECFSchalter::GetNumUltItem()
{
    // Outside a sale there is no current item; a receipt already in payment gives 0 as well.
    if (GetEstado() != estVenda)
        return 0;
    // The whole reply is waited for; a lone status byte still ends the reading at once.
    fsBytesResp = 8;
    return Inteiro(schalter::Campo(EnviaComando(QByteArray("\xE8\x20\x20")), 6, 3));
}

TVOZaECFEstado TVOZaECFSchalter::GetEstado()
{
    // This answer and the next one come without an exchange and leave fpEstado as it was.
    if (!fpAtivo)
        return estNaoInicializada;
    if (fsEmPagamento)
        return estPagamento;
    const QByteArray st = Status();
    TVOZaECFEstado e = estLivre;
    // The sixth byte holds the state. A short reply, or a letter not listed, reads as free.
    switch (st.size() >= 6 ? st.at(5) : '\0') {
    case 'A': case 'Z':
        e = estVenda;
        break;
    case 'c':
        e = estDesconhecido;
        break;
    case 'q':
        e = estRequerZ;
        break;
    case 's':
        e = estBloqueada;
        break;
    case 'z':
        e = estRelatorio;
        break;
    case '{': case '|':
        e = estPagamento;
        break;
    default:
        break;
    }
    // The same letters serve a sale and a non-fiscal receipt; byte 8 of the sale data tells them
    // apart. The second exchange happens only in this case.
    if (e == estVenda && schalter::Campo(DadosVenda(), 8, 1) == "0")
        e = estNaoFiscal;
    fpEstado = e;
    return e;
}

bool TVOZaECFSchalter::GetGavetaAberta()
{
    const QByteArray st = Status();
    // The seventh byte is a set of bits: the value 10, which is 8 + 2, means drawer open and paper
    // low together. A short reply answers no.
    return st.size() >= 7 && (quint8(st.at(6)) & 8);
}

bool TVOZaECFSchalter::GetPoucoPapel()
{
    const QByteArray st = Status();
    return st.size() >= 7 && (quint8(st.at(6)) & 2);
}

bool TVOZaECFSchalter::GetHorarioVerao()
{
    // A fixed answer, with no exchange; so is the rounding below.
    return false;
}

bool TVOZaECFSchalter::GetArredonda()
{
    return true;
}

// --- brought forward from the documents -----------------------------------------------------------

void TVOZaECFSchalter::FechaRelatorio()
{
    fsAguardaImpressao = true;
    const QByteArray st = Status();
    const char letra = st.size() >= 6 ? st.at(5) : '\0';
    // The closing is sent only in these three states, which GetEstado calls sale, report and
    // payment; in others nothing goes out.
    if (letra == 'Z' || letra == 'z' || letra == '|') {
        // Set again because the status request above was an exchange of its own.
        fsAguardaImpressao = true;
        EnviaComando(QByteArray("\x06\x20\x20") + OperadorCampo(), 10);
        PulaLinhas(0);
    }
    // Dropped even if nothing was closed, so the next total is read anew from the printer.
    fsDadosLeituraX.clear();
}

void TVOZaECFSchalter::PulaLinhas(int NumLinhas)
{
    // Zero asks for the configured distance between receipts. The count goes in two digits: 5 is
    // sent as "05".
    const int n = NumLinhas == 0 ? fsLinhasEntreCupons : NumLinhas;
    EnviaComando("\xEC" "1" + QByteArray::number(n).rightJustified(2, '0'));
}
