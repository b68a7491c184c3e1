// The Urano link: the frame, the fixed wait before reading, the reply's length, the status byte and
// its texts; the register readings and the tables built on them.
#include "VOZaECFUrano.h"

#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaDevice.h>
#include <VOZaECFTabelas.h>

#include <QScopeGuard>

namespace urano {

// What the printer needs between receiving a command and being read.
constexpr int EsperaAntesDeLer = 300;
// A register reply is this plus its status byte: VerificaFimLeitura waits for 22 bytes in all, and
// EnviaComando_ECF rejects anything longer.
constexpr int BytesRegistro = 21;
// The quiet on the line that ends a text reply, in milliseconds.
constexpr int SilencioFimTexto = 1000;

// Register numbers and table indexes are both two-digit text: 7 becomes "07", 34 stays "34".
QString Registro2(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

}  // namespace urano

TVOZaECFUrano::TVOZaECFUrano(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Urano");
    fpRFDID = QStringLiteral("UR");
}

QByteArray TVOZaECFUrano::MontaComando(const QByteArray& cmd)
{
    // The literal is split after \x1B because "f" is also a hex digit: written together, the
    // compiler would take it as part of the escape.
    return cmd.isEmpty() ? QByteArray() : "\x1B" "f" + cmd;
}

// An empty text is how EnviaComando_ECF recognises acceptance, so each byte other than "!" has to
// give some text, through the default if need be.
QString TVOZaECFUrano::DescricaoStatus(quint8 Status)
{
    switch (Status) {
    case '!':
        return {};
    case 0:
        return QStringLiteral("Nenhuma resposta do ECF");
    case '"':
        return QStringLiteral("Erro de comunicação com a Memoria Fiscal");
    case '#':
        return QStringLiteral("Memoria Fiscal lotada");
    case '$':
        return QStringLiteral("Aliquota inexistente");
    case '%':
    case '\'':
    case ')':
        return QStringLiteral("Erro na gravação da Memoria Fiscal");
    case '(':
        return QStringLiteral("Memoria Fiscal desconectada");
    case '*':
        return QStringLiteral("Erro no relógio interno do ECF");
    case ',':
    case '=':
        return QStringLiteral("Desconto Inválido");
    case '/':
        return QStringLiteral("Número de série não gravado");
    case '0':
        return QStringLiteral("Comando aceito apenas durante Interveção Técnica");
    case '2':
        return QStringLiteral("Fechamendo do dia (Redução Z) não realizada");
    case '3':
        return QStringLiteral("Fechamendo do dia (Redução Z) já realizada");
    case '4':
        return QStringLiteral("Comando fora da sequência");
    case '5':
        return QStringLiteral("Venda não iniciada (Abra o Cupom)");
    case '6':
        return QStringLiteral("Venda já iniciada (Cupom aberto)");
    case '7':
        return QStringLiteral("Cupom já totalizado");
    case '8':
        return QStringLiteral("Comando inexistente");
    case '9':
        return QStringLiteral("TimeOut de transmissão de Comando");
    case '?':
        return QStringLiteral("Parâmetro inválido");
    case 'A':
        return QStringLiteral("Valor do item inválido");
    case 'B':
        return QStringLiteral("Código do item inválido");
    case 'E':
        return QStringLiteral("Descrição do item inválida");
    case 'G':
        return QStringLiteral("Total do cupom igual a zero");
    case 'H':
        return QStringLiteral("Pagamento inferior ao total do cupom");
    case 'I':
        return QStringLiteral("Cabeçalho já impresso");
    case 'J':
        return QStringLiteral("Cupom não totalizado");
    case 'K':
        return QStringLiteral("Cancelamento não permitido");
    case 'L':
        return QStringLiteral("Cupom já cancelado");
    case 'R':
        return QStringLiteral("Falta Papel para autenticar documento");
    case 'S':
        return QStringLiteral("Mecanismo de impressão com defeito");
    case 'T':
        return QStringLiteral("Item a cancelar inexistente");
    case 'U':
        return QStringLiteral("Valor do cancelamento inválido");
    case 'W':
        return QStringLiteral("Falta de Papel");
    case 'X':
        return QStringLiteral("Tampa da impressora aberta");
    case 'Y':
        return QStringLiteral("Operador não informado");
    case '[':
        return QStringLiteral("Data inválida");
    case ']':
        return QStringLiteral("Hora inválida");
    case '^':
        return QStringLiteral("Relatório não aberto");
    case '`':
        return QStringLiteral("Relatório já aberto");
    case 'a':
        return QStringLiteral("Indice de Forma de Pagamento não programado");
    case 'b':
        return QStringLiteral("Forma de Pagamento já programada");
    case 'c':
        return QStringLiteral("Quantidade inválida");
    case 'd':
        return QStringLiteral("Comprovante Não Fiscal não programado");
    case 'i':
        return QStringLiteral("Aliquota já programada");
    case 'j':
        return QStringLiteral("Tabela de Aliquotas lotada");
    case 'm':
        return QStringLiteral("Limite de Reduções Z atingido");
    case 'n':
        return QStringLiteral("Cupom Vinculado não permitido");
    case 'o':
        return QStringLiteral("Erro na gravação do relógio");
    default:
        // An unlisted byte is shown as its decimal code, with at least two digits: "Z" gives "Erro
        // retornado pelo ECF: 90".
        return QStringLiteral("Erro retornado pelo ECF: %1").arg(int(Status), 2, 10, QLatin1Char('0'));
    }
}

// --- the link ------------------------------------------------------------------------------------------

void TVOZaECFUrano::Ativar()
{
    if (fpAtivo)
        return;
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(fpModeloStr));
    // Set again at each activation, before the base activates, so a handshake changed on the
    // device since construction does not stay.
    fpDevice->SetHandShake(hsRTS_CTS);
    TVOZaECFClass::Ativar();
    // The getters for these three ask the printer only while the text is empty. Clearing them here
    // keeps a new activation from answering with the numbers of the printer used before.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumCRO.clear();
    fsArredonda = QLatin1Char(' ');
    fsSubtotalizado = false;
    fpIdentificaConsumidorRodape = true;
    try {
        // This doubles as the test of the link: the cached version was just cleared, so the call
        // has to read register 97. It must come after the base's Ativar and after the clearing.
        if (GetNumVersao().isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora %1").arg(fpModeloStr));
    } catch (...) {
        // A printer that does not answer must not leave the driver active. The original exception
        // still reaches the caller.
        Desativar();
        throw;
    }
}

// Does one whole exchange: frames and sends the command, reads the reply, turns a refusing status
// byte into an exception and returns the data after that byte. SetBytesResp, when needed, has to
// be called before each command, since the length lasts for one exchange only.
QByteArray TVOZaECFUrano::EnviaComando_ECF(const QByteArray& cmd)
{
    // Runs on every way out, exceptions included, so the length set for one command is never
    // applied to the next.
    const auto fim = qScopeGuard([this] { fsBytesResp = 0; });
    fpComandoEnviado.clear();
    fpRespostaComando.clear();
    // The state and paper queries are answered with their letter alone.
    const bool bruto = cmd == "23XXXXX" || cmd.startsWith("27");
    // Built and checked before the line is touched, so an empty command raises without sending or
    // purging anything.
    const QByteArray quadro = MontaComando(cmd);
    if (quadro.isEmpty())
        throw EVOZaECFCMDInvalido(QStringLiteral("Comando vazio para a Impressora %1").arg(fpModeloStr));

    SetDeadlockTimeout(2000);
    SerialPurge();
    // Repeats until TransmitirComando reports success or throws. The frame is known not to be
    // empty, so storing it ends the loop. The purge before each try drops old bytes, the first of
    // which would otherwise be taken as this command's status.
    while (fpComandoEnviado.isEmpty()) {
        SerialPurge();
        if (TransmitirComando(quadro))
            fpComandoEnviado = quadro;
    }
    plat::Esperar(urano::EsperaAntesDeLer);
    LerResposta();

    // Here the first byte is already the answer. Judged as a status, the state "2" would raise the
    // error text that the same character has in DescricaoStatus.
    if (bruto)
        return fpRespostaComando;

    // No reply at all becomes status 0, which has a text of its own, so silence raises by the same
    // path as a refusal.
    const quint8 status = fpRespostaComando.isEmpty() ? 0 : quint8(fpRespostaComando.at(0));
    const QString texto = DescricaoStatus(status);
    if (!texto.isEmpty()) {
        // Out of paper is left to TrataErroSemPapel. If that returns, the command counts as done,
        // and the length check and the closing pause are skipped.
        if (status == 'W') {
            TrataErroSemPapel();
            return fpRespostaComando.mid(1);
        }
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: %1\n\n%2").arg(fpModeloStr, texto));
    }
    // A reply of a known length with more bytes than it carries is not this command's: nothing of
    // it is taken.
    if (fsBytesResp >= 0 && fpRespostaComando.size() > fsBytesResp + 1)
        ErroRespostaInvalida(fpRespostaComando);
    plat::Esperar(fsIntervaloAposComando);
    // Without the status byte: a bare "!" gives an empty result, a register its 21 bytes.
    return fpRespostaComando.mid(1);
}

// Tells whether the bytes read so far make a whole reply. A first byte other than "!" ends it at
// once, which also covers the raw queries: the state "v" is complete after one byte. After "!" the
// expected length decides, or the silence on the line when the length is -1.
bool TVOZaECFUrano::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    // A refusal is its status byte alone, also for a register reading.
    if (!Retorno.isEmpty() && Retorno.at(0) != '!')
        return true;
    // With 0 the lone "!" is whole at one byte; with 21 the reply is whole at 22. An empty reply
    // never passes, as at least one byte is required.
    if (fsBytesResp >= 0)
        return Retorno.size() >= fsBytesResp + 1;
    // A text: the printer sends a long reading in pieces, with pauses between them, and marks no
    // end. It has ended once the line stays quiet for a second; until its first byte the TimeOut
    // counts, as for any reply.
    if (Retorno.isEmpty())
        return false;
    const QByteArray mais = SerialRecvPacket(urano::SilencioFimTexto);
    if (mais.isEmpty())
        return true;
    Retorno += mais;
    // Each piece restarts the TimeOut, so a long text is not cut off by a limit counted from its
    // beginning.
    TempoLimite = plat::Agora().addSecs(TimeOut());
    return false;
}

// Register "07" is asked for as "2407XXXXX". Blanks are kept, for callers that depend on the
// position of a character; the others go through RetornaInfoECF.
QByteArray TVOZaECFUrano::LeRegistro(const QString& Registrador)
{
    // Also when the command is refused before it goes out (busy, inactive), so the next one does
    // not wait for a register's bytes.
    const auto fim = qScopeGuard([this] { fsBytesResp = 0; });
    // Has to be set before sending: with the length still 0, the reading would count as whole at
    // its "!" and the data bytes would be missed.
    fsBytesResp = urano::BytesRegistro;
    return EnviaComando("24" + Registrador.toLatin1() + "XXXXX");
}

QByteArray TVOZaECFUrano::RetornaInfoECF(const QString& Registrador)
{
    return LeRegistro(Registrador).trimmed();
}

// A blank register counts as zero, because unused totals must not raise; text that is no number
// goes to ErroRespostaInvalida instead of passing as zero.
plat::Decimal TVOZaECFUrano::RetornaValorECF(const QString& Registrador)
{
    const QByteArray d = RetornaInfoECF(Registrador);
    if (d.isEmpty())
        return {};
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(d), &ok);
    if (!ok)
        ErroRespostaInvalida(d);
    return v.arredondado(2);
}

// --- registers -----------------------------------------------------------------------------------------

QDateTime TVOZaECFUrano::GetDataHora()
{
    const auto data = [this] {
        const QByteArray d = RetornaInfoECF(QStringLiteral("27")).left(8);
        // Two-digit years are of this century.
        QDate r = QDate::fromString(QString::fromLatin1(d), QStringLiteral("dd/MM/yy"));
        if (!r.isValid())
            ErroRespostaInvalida(d);
        // QDate reads a two-digit year as 19xx: "25/12/23" comes out as 1923 and leaves here as
        // 2023. The test leaves a year already past 1999 alone.
        return r.addYears(r.year() < 2000 ? 100 : 0);
    };
    const auto hora = [this] {
        const QByteArray h = RetornaInfoECF(QStringLiteral("28")).left(8);
        const QTime r = QTime::fromString(QString::fromLatin1(h), QStringLiteral("hh:mm:ss"));
        if (!r.isValid())
            ErroRespostaInvalida(h);
        return r;
    };
    // Date and time are separate registers, so two commands. The date is read once more after the
    // time to notice a change of day in between.
    QDate d = data();
    QTime h = hora();
    // Midnight between the two readings: the time belongs to the new date.
    const QDate depois = data();
    if (depois != d) {
        d = depois;
        // With 10/05 read first, then 23:59:59, then 11/05, keeping the old time would put the
        // clock almost a day ahead. The second reading belongs to 11/05.
        h = hora();
    }
    return QDateTime(d, h);
}

QString TVOZaECFUrano::GetNumCupom()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("18")));
}

QString TVOZaECFUrano::GetNumECF()
{
    // Read once per activation. An empty answer is not remembered, so the next call asks the
    // printer again.
    if (fsNumECF.isEmpty())
        fsNumECF = QString::fromLatin1(RetornaInfoECF(QStringLiteral("26")));
    return fsNumECF;
}

QString TVOZaECFUrano::GetNumSerie()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("25")));
}

QString TVOZaECFUrano::GetNumVersao()
{
    // Kept until Ativar clears it; Ativar relies on an empty cache to force a real reading.
    if (fsNumVersao.isEmpty())
        fsNumVersao = QString::fromLatin1(RetornaInfoECF(QStringLiteral("97")));
    return fsNumVersao;
}

plat::Decimal TVOZaECFUrano::GetSubtotal()
{
    return RetornaValorECF(QStringLiteral("00"));
}

plat::Decimal TVOZaECFUrano::GetTotalPago()
{
    // The driver's own sum of the payments accepted by EfetuaPagamento, not a register. Opening a
    // receipt, selling an item, subtotalling, closing and cancelling all set it back to zero.
    return fsTotalPago;
}

QString TVOZaECFUrano::GetCNPJ()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("30")));
}

QString TVOZaECFUrano::GetIE()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("31")));
}

plat::Decimal TVOZaECFUrano::GetGrandeTotal()
{
    return RetornaValorECF(QStringLiteral("01"));
}

QString TVOZaECFUrano::GetNumCRO()
{
    if (fsNumCRO.isEmpty())
        fsNumCRO = QString::fromLatin1(RetornaInfoECF(QStringLiteral("23")));
    return fsNumCRO;
}

QString TVOZaECFUrano::GetNumGNF()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("20")));
}

QString TVOZaECFUrano::GetNumCRZ()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("24")));
}

plat::Decimal TVOZaECFUrano::GetVendaBruta()
{
    const plat::Decimal gt = GetGrandeTotal();
    // The grand total less register 32, in two readings: 1500.00 less 1200.00 gives 300.00.
    return gt - RetornaValorECF(QStringLiteral("32"));
}

plat::Decimal TVOZaECFUrano::GetTotalAcrescimos()
{
    return RetornaValorECF(QStringLiteral("05"));
}

plat::Decimal TVOZaECFUrano::GetTotalCancelamentos()
{
    return RetornaValorECF(QStringLiteral("02"));
}

plat::Decimal TVOZaECFUrano::GetTotalDescontos()
{
    return RetornaValorECF(QStringLiteral("04"));
}

plat::Decimal TVOZaECFUrano::GetTotalSubstituicaoTributaria()
{
    return RetornaValorECF(QStringLiteral("15"));
}

plat::Decimal TVOZaECFUrano::GetTotalNaoTributado()
{
    return RetornaValorECF(QStringLiteral("14"));
}

plat::Decimal TVOZaECFUrano::GetTotalIsencao()
{
    return RetornaValorECF(QStringLiteral("13"));
}

QString TVOZaECFUrano::GetNumCOOInicial()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("17")));
}

bool TVOZaECFUrano::GetPoucoPapel()
{
    // Answered raw, so the whole reply is compared; anything but exactly "1" counts as enough
    // paper.
    return EnviaComando("271XXXXX") == "1";
}

bool TVOZaECFUrano::GetGavetaAberta()
{
    return false;
}

bool TVOZaECFUrano::GetHorarioVerao()
{
    return false;
}

bool TVOZaECFUrano::GetArredonda()
{
    return false;
}

// --- tables --------------------------------------------------------------------------------------------

void TVOZaECFUrano::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    // Positions 0 to 6 are registers 34 to 40. The same position later gives the index and the
    // register of the total.
    for (int i = 0; i <= 6; ++i) {
        // Untrimmed: the service mark is at character 4.
        const QByteArray bruto = LeRegistro(urano::Registro2(34 + i));
        // Has to be tested before trimming, which would shift the characters. The size check keeps
        // at() within a short reply.
        const bool iss = bruto.size() > 3 && bruto.at(3) == 'S';
        QByteArray taxa = bruto.trimmed();
        // The service mark stands before the rate.
        if (iss && taxa.startsWith('S'))
            taxa.remove(0, 1);
        // A reply of "   S5,00" is trimmed to "S5,00", loses its mark and becomes "5.00" for
        // deTexto.
        taxa.replace(',', '.');
        if (taxa.isEmpty())
            continue;
        bool ok = false;
        // Trimmed again, since blanks may have stood between the mark and the rate: "S 5,00" is "
        // 5.00" at this point.
        const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(taxa.trimmed()), &ok);
        if (!ok)
            ErroRespostaInvalida(bruto.trimmed());
        if (v <= plat::Decimal())
            continue;
        auto a = std::make_unique<TVOZaECFAliquota>();
        // The position in the printer, not in the list: if position 1 is blank, the rate after it
        // is still "02".
        a->Indice = urano::Registro2(i);
        a->Aliquota = v;
        if (iss)
            a->SetTipo(QLatin1Char('S'));
        fpAliquotas->Add(std::move(a));
    }
}

// Loads the table first if nobody has, then reads one register per rate: index "02" has its total
// in register 08.
void TVOZaECFUrano::LerTotaisAliquota()
{
    if (!fpAliquotas)
        CarregaAliquotas();
    // By the rate's table position, so an empty position before it moves no total.
    for (const auto& a : *fpAliquotas)
        a->Total = RetornaValorECF(urano::Registro2(6 + a->Indice.toInt()));
}

TVOZaECFAliquota* TVOZaECFUrano::AchaICMSAliquota(QString& AliquotaICMS)
{
    if (AliquotaICMS.isEmpty())
        throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota inválida: "));
    // Only the first letter counts, in either case, so "FF" and "f" both give "16".
    const QChar c = AliquotaICMS.at(0).toUpper();
    if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N')) {
        AliquotaICMS = c == QLatin1Char('F') ? QStringLiteral("16")
                       : c == QLatin1Char('I') ? QStringLiteral("17")
                                               : QStringLiteral("18");
        return nullptr;
    }
    // Brings the index to two digits before the base searches: "T5" and "t5" both become "T05".
    if (c == QLatin1Char('T'))
        AliquotaICMS = QLatin1Char('T') + AliquotaICMS.mid(1, 2).rightJustified(2, QLatin1Char('0'));
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFUrano::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    try {
        // Ten positions, with names in registers 42 to 51 and totals in 52 to 61. Blank names are
        // skipped, but the index keeps the printer's position.
        for (int j = 0; j <= 9; ++j) {
            // The name holds the printer's ANSI bytes and is decoded as such, unlike the numeric
            // registers.
            const QString nome = plat::AnsiParaTexto(RetornaInfoECF(urano::Registro2(42 + j)).left(22)).trimmed();
            if (nome.isEmpty())
                continue;
            auto f = std::make_unique<TVOZaECFFormaPagamento>();
            f->Indice = urano::Registro2(j);
            f->Descricao = nome;
            f->PermiteVinculado = false;
            fpFormasPagamentos->Add(std::move(f));
        }
    } catch (...) {
        // A list cut short by a failed reading would pass for the complete one. Dropped, it is
        // null again, and LerTotaisFormaPagamento loads it afresh.
        fpFormasPagamentos.reset();
        throw;
    }
}

void TVOZaECFUrano::LerTotaisFormaPagamento()
{
    if (!fpFormasPagamentos)
        CarregaFormasPagamento();
    // The index is the position: "03" has its name in register 45 and its total in 55.
    for (const auto& f : *fpFormasPagamentos)
        f->Total = RetornaValorECF(urano::Registro2(52 + f->Indice.toInt()));
}

void TVOZaECFUrano::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    try {
        // Fifteen positions, registers 62 to 76, indexed "00" to "14" with gaps where a name is
        // blank.
        for (int i = 0; i <= 14; ++i) {
            const QString nome = plat::AnsiParaTexto(RetornaInfoECF(urano::Registro2(62 + i)).left(22)).trimmed();
            if (nome.isEmpty())
                continue;
            auto c = std::make_unique<TVOZaECFComprovanteNaoFiscal>();
            c->Indice = urano::Registro2(i);
            c->Descricao = nome;
            fpComprovantesNaoFiscais->Add(std::move(c));
        }
    } catch (...) {
        // As with the payment forms, half a table is dropped before the error goes on.
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}
