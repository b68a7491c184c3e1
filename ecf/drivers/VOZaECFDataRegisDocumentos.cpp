// The DataRegis documents besides the sale: X and Z, the managerial report, the linked and the
// non-fiscal receipts, summer time, the operator, the fiscal-memory readings and cheques with the
// bank table that gives each bank's cheque model.
#include "VOZaECFDataRegis.h"
#include "VOZaECFDataRegisCampos.h"

#include <PastaPrograma.h>

#include <QFile>

namespace {

// The built-in bank table: bank (3), name (24, not read here), the printer's cheque model (20).
const char* const DrBancos[] = {
    "001BANCO DO BRASIL S/A     02750412070010001325", "003BANCO DA AMAZONIA S/A   01650400060009001121",
    "004BANCO DO NORDESTE DO BRA02650500070009001122", "006BANCO NACIONAL DE CREDIT02650500070009001122",
    "008BANCO MERIDIONAL DO BRAS01750500070010001230", "022BANCO DE CREDITO REAL DE 00760300050008001123",
    "027BANCO DO ESTADO DE SANTA01650401060008001026", "028BANCO DO ESTADO DA BAHIA02650500070010001222",
    "029BANCO DO ESTADO DO RIO D01750500090011001424", "031BANCO DO ESTADO DE GOIAS02650500070009001122",
    "033BANCO DO ESTADO DE SAO P01690500080010001237", "034BANCO DO ESTADO DO AMAZO01650400060008001021",
    "037BANCO DO ESTADO DO PARA 01650400060009001121", "038BANCO DO ESTADO DO PARAN02750610080011001425",
    "039BANCO DO ESTADO DO PIAUI01650410060008001021", "041BANCO DO ESTADO DO RIO G02760500080011001331",
    "048BANCO DO ESTADO DE MINAS01740300060009001120", "070BANCO REGIONAL  DE BRASI01650400060009001121",
    "104CAIXA ECONOMICA FEDERAL 01750410060009001537", "106BANCO CREFISUL S/A      01780500080010001227",
    "150CAIXA ECONOMICA DO ESTAD02650500070009001122", "151CAIXA ECONOMICA DO ESTAD01750400070009001219",
    "152CAIXA ECONOMICA DO ESTAD01650400060009001121", "153CAIXA ECONOMICA DO ESTAD01650500070009001122",
    "168BANCO DE MONTREAL S/A - 01650400070009001125", "207BANCO GERAL DO COMERCIO 01730400070010001227",
    "215BANCO AMERICA DO SUL S/A01730400060009001136", "219BANCO DE CREDITO DE SAO 01650400070009001125",
    "220BANCO ANTONIO DE QUEIROZ01650400060009001121", "230BANCO BANDEIRANTES S/A  01700400060009001228",
    "231BANCO BOAVISTA S/A      01740400060009001229", "237BANCO BRASILEIRO DE DESC03720600090012001534",
    "244BANCO CIDADE DE SAO PAUL01650500070009001223", "254PARANA BANCO S/A        01650400070010001325",
    "275BANCO REAL              01720500070009001232", "282BANCO BRASILEIRO COMERCI01650400060009001121",
    "291BANCO DE CREDITO NACIONA02720400070009001222", "294BANCO DE CREDITO REAL DO 01650400070009001125",
    "302BANCO DO PROGRESSO S/A  01650400060009001121", "320BANCO INDUSTRIAL E COMER02650500070009001122",
    "334BANCO ECONOMICO S/A     01750400070009001128", "341BANCO ITAU S/A          02800512070010001334",
    "344BANCO MERCANTIL DE PERNA01650400070009001125", "346BANCO FRANCES E BRASILEI01760400070009001231",
    "347BANCO SUDAMERIS BRASIL S00710400070010001326", "353BANCO GERAL DO COMERCIO 01750300050008001132",
    "366BANCO SOGERAL S/A       02650502080010001223", "369BANCO DIGITAL S/A       01650500070009001122",
    "370BANCO EUROPEU           01650400060009001121", "372BANCO ITAMARATI S/A     01750400070010001323",
    "376BANCO CHASE MANHATAN S/A01650400070009001125", "388BANCO MERCANTIL DE DESCO02650500070010001222",
    "389BANCO MERCANTIL DO BRASI01650500070009001223", "392BANCO MERCANTIL DE SAO P02760600090011001338",
    "394BANCO DE CREDITO REAL DE 00740300050008001223", "399BANCO BAMERINDUS DO BRAS02750510080011001425",
    "409UNIBANCO - UNIAO DE BANC02700500080011001334", "415BANCO NACIONAL S/A      02730502080211021323",
    "420BANCO NACIONAL DO NORTE 01650400070009001125", "422BANCO SAFRA             01750400060009001226",
    "424BANCO NOROESTE S/A      01750500070009001222", "434BANCO POPULAR DE FORTALE01650400060009001121",
    "453BANCO RURAL S/A         01650400060009001128", "466BANCO MITSUBISHI BRASILE01650400060009001126",
    "472LLOYDS BANK             02650500070010001222", "473BANCO FINANCIAL PORTUGUE01650400060009001121",
    "477CITYBANK N.A.           02760600080011001325", "479THE FIRST NATIONAL BANK 00750400070009001225",
    "480BANCO ROYAL DO CANADA   02650500070009001125", "487DEUTSCHE BANK           02650500070009001122",
    "493BANCO UNION, C.A.       01650500070009001122", "494BANCO DE LA REPUBLICA OR01650400070009001121",
    "495BANCO DE LA PROVINCIA DE01650400070009001121", "498BANCO EXTERIOR DE SPANA 01650400060008001021",
    "602BANCO PATENTE S/A       02650500070009001125", "605BANCO PAO DE ACUCAR S/A 01650400060008001124",
    "606BANCO GRANDE RIO S/A    01650500070009001122", "611BANCO PAULISTA S/A      01650400070009001125",
    "642BANCO GERAL DO COMERCIO 01740500080011001338", "748SICREDI                 02750410070010001325",
    "999BAGGIO                  02750400060009001232", "756SICOOB NORTE DO PR      02700509080011001435",
    "356BANCO REAL              02670512080511051445",
};

// The data of a reading as its lines (a line break ends a line; the last one opens none).
QStringList DrLinhas(const QByteArray& dados)
{
    // "A\r\nB\r\n" gives A and B. Just one final empty line is dropped, so blank lines inside a
    // reading stay. Empty data gives a list of one empty line, which CarregaModelosCheque has to
    // recognise as no table.
    QString texto = QString::fromLatin1(dados);
    texto.remove(QLatin1Char('\r'));
    QStringList r = texto.split(QLatin1Char('\n'));
    if (r.size() > 1 && r.last().isEmpty())
        r.removeLast();
    return r;
}

QByteArray DrData(const QDateTime& d)
{
    // Two digits each for day, month and year: 5 March 2024 is "050324". An invalid date gives an
    // empty text and would shorten the command.
    return d.date().toString(QStringLiteral("ddMMyy")).toLatin1();
}

}  // namespace

// --- X, Z and the drawer ------------------------------------------------------------------------

void TVOZaECFDataRegis::LimpaEstadoCupom()
{
    // Also rewrites the state file, so a restart does not bring back a receipt from before the
    // reading or the reduction.
    fsItensCupom.clear();
    fsTotalPago = fsDescontoAcrescimo = fsTotalAcumulado = plat::Decimal();
    fsSubtotalizado = false;
    GravaArqINI();
}

void TVOZaECFDataRegis::LeituraX()
{
    fpComandoLOG = "LeituraX";
    fsAguardaImpressao = true;
    // The 03 and 04 families take parameters after the command and are given a larger second
    // argument, 75 against 33.
    if (antiga())
        EnviaComando("GNS", 75);
    else
        EnviaComando("G", 33);
    // Comes after the command: when the printer refuses the reading and it raises, the kept
    // receipt is not lost.
    LimpaEstadoCupom();
}

void TVOZaECFDataRegis::ReducaoZ(const QDateTime&)
{
    fpComandoLOG = "ReducaoZ";
    fsAguardaImpressao = true;
    if (antiga())
        EnviaComando("HN", 145);
    else
        EnviaComando("H", 35);
    // As in LeituraX, the kept receipt goes only once the reduction was accepted.
    LimpaEstadoCupom();
}

void TVOZaECFDataRegis::LeituraXSerial(QStringList& Linhas)
{
    Linhas.clear();
    fpComandoLOG = "LeituraXSerial";
    // The reading comes back as data instead of going to paper, and the kept receipt is left
    // alone. The list was emptied before, so a failure leaves the caller no lines of an earlier
    // reading.
    Linhas = DrLinhas(EnviaComando("GSN", 15));
}

void TVOZaECFDataRegis::AbreGaveta()
{
    fpComandoLOG = "AbreGaveta";
    EnviaComando("N");
}

// --- the managerial report and the linked receipt -------------------------------------------------

void TVOZaECFDataRegis::AbreRelatorioGerencial(int)
{
    fpComandoLOG = "AbreRelatorioGerencial";
    fsAguardaImpressao = true;
    // There is no separate opening command: the report opens with its first line, here a blank one
    // as wide as the paper, under the same command LinhaRelatorioGerencial uses.
    const QByteArray brancos(fpColunas, ' ');
    if (antiga())
        EnviaComando("j" + brancos, 75);
    else
        EnviaComando("j00" + brancos, 15);
}

void TVOZaECFDataRegis::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    fpComandoLOG = "LinhaRelatorioGerencial";
    // The prefix has to match the one that opened the report: "j" alone on 03 and 04, "j00" on the
    // others.
    ImprimeTextoEmLinhas(Linha, antiga() ? "j" : "j00");
}

void TVOZaECFDataRegis::AbreCupomVinculado(const QString&, const QString& CodFormaPagto,
                                           const QString& CodComprovanteNaoFiscal, const plat::Decimal&)
{
    // Checked before anything is sent, so an unknown payment form opens no document.
    if (!AchaFPGIndice(CodFormaPagto))
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + CodFormaPagto + QStringLiteral(" não foi cadastrada."));
    QByteArray cmd;
    // The older families get the payment form, the others the voucher's index, with "00" when none
    // is given. On the latter the payment form serves for the check above and is not sent.
    if (antiga())
        cmd = "J" + CodFormaPagto.toLatin1() + QByteArray(38, ' ');
    else
        cmd = "J" + (CodComprovanteNaoFiscal.isEmpty() ? QByteArray("00") : CodComprovanteNaoFiscal.toLatin1()) +
              QByteArray(40, ' ');
    fpComandoLOG = "AbreCupomVinculado";
    fsAguardaImpressao = true;
    EnviaComando(cmd, 15);
}

void TVOZaECFDataRegis::LinhaCupomVinculado(const QByteArray& Linha)
{
    fpComandoLOG = "LinhaCupomVinculado";
    ImprimeTextoEmLinhas(Linha, antiga() ? "J" : "J00");
}

void TVOZaECFDataRegis::FechaRelatorio()
{
    // With no report open this does nothing, so it can be called at the end of a document without
    // asking the state first.
    if (GetEstado() != estRelatorio)
        return;
    fpComandoLOG = "FechaRelatorio";
    // Which of the two closings applies is found by trying: a refusal of "k" is swallowed and "K"
    // follows. If "K" fails too, that error reaches the caller.
    try {
        fsAguardaImpressao = true;
        EnviaComando("k", 15);
    } catch (const EVOZaECFErro&) {
        // The other closing of the family.
        fsAguardaImpressao = true;
        EnviaComando("K", 15);
    }
}

// --- the non-fiscal receipt: the printer opens it with its first item ---------------------------------

void TVOZaECFDataRegis::AbreNaoFiscal(const QString&, const QString&, const QString&)
{
    // Nothing is sent, and the customer's data are not used. What an earlier receipt left as paid
    // must be zeroed, or SubtotalizaNaoFiscal would raise.
    fsTotalPago = fsDescontoAcrescimo = plat::Decimal();
}

void TVOZaECFDataRegis::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    QByteArray obs = Obs.trimmed();
    // An item without text goes with a line of 36 underscores in place of its description.
    if (obs.isEmpty())
        obs = QByteArray(36, '_');
    // The same two widths as a sold item: up to 36 characters are filled to 36, longer texts are
    // filled or cut to 76.
    obs = obs.leftJustified(obs.size() > 36 ? 76 : 36, ' ', true);
    // A voucher index that is no number is refused as one out of the range: nothing goes.
    bool ok = false;
    // "90" and "99" pass; "9A", "89" and an empty code raise before the printer is touched. The
    // range also keeps the index at exactly two digits in the command.
    const int indice = CodCNF.trimmed().toInt(&ok);
    if (!ok || indice < 90 || indice > 99)
        throw EVOZaECFErro(QStringLiteral("CodCnf fora da faixa permitida de 90 a 99"));
    fpComandoLOG = "RegistraItemNaoFiscal";
    fsAguardaImpressao = true;
    // This is the sale command "A" of VendeItem, with the voucher's index in the place of the tax
    // rate. The quantity 001000 is 1.000 and the amount is in cents, so 25.00 goes as 000002500.
    // The item does not enter fsItensCupom or the state file.
    EnviaComando("A" + obs + QByteArray::number(indice) + "001000" + dataregis::Digitos(Valor, 2, 9) + "000000");
}

void TVOZaECFDataRegis::SubtotalizaNaoFiscal(const plat::Decimal&, const QByteArray& MensagemRodape)
{
    // The first parameter is not used: no adjustment is stored, and fsDescontoAcrescimo stays as
    // AbreNaoFiscal left it. A blank message sends nothing.
    ImprimeMensagemRodape(QString::fromLatin1(MensagemRodape));
    if (!fsTotalPago.ehZero())
        throw EVOZaECFErro(QStringLiteral("SubTotalizaCupom já efetuado"));
    fsTotalPago = plat::Decimal();
}

void TVOZaECFDataRegis::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                                 const QByteArray& Observacao, bool)
{
    // The older families take an observation of exactly 18 bytes, filled or cut; on the others it
    // is not sent.
    const QByteArray observacao = antiga() ? Observacao.leftJustified(18, ' ', true) : QByteArray();
    fpComandoLOG = "EfetuaPagamentoNaoFiscal";
    fsAguardaImpressao = true;
    EnviaComando("D" + CodFormaPagto.toLatin1() + observacao + dataregis::Digitos(Valor, 2, 14), 15);
    fsTotalAcumulado = plat::Decimal();
    // Payments add up over several calls: 10.00 and then 15.00 give 25.00. Unlike EfetuaPagamento,
    // this does not write the state file, so these sums do not outlast a restart.
    fsTotalPago = fsTotalPago + Valor - fsDescontoAcrescimo;
    fsDescontoAcrescimo = plat::Decimal();
}

void TVOZaECFDataRegis::FechaNaoFiscal(const QByteArray& Observacao, int)
{
    // No closing command goes from here, just the footer; a blank one sends nothing at all.
    ImprimeMensagemRodape(QString::fromLatin1(Observacao));
}

void TVOZaECFDataRegis::CancelaNaoFiscal()
{
    // Raises without asking the printer, whatever the state of the receipt.
    throw EVOZaECFErro(QStringLiteral("Impressora Dataregis não possui esse recurso"));
}

void TVOZaECFDataRegis::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor,
                                          const QString& CodFormaPagto, const QByteArray& Obs, int IndiceBMP)
{
    // The order matters: opening zeroes what was paid, which the subtotal checks, and the payment
    // must follow the item. One payment covers the whole value. A step that raises stops the rest
    // and leaves the receipt as the printer has it.
    AbreNaoFiscal(QString(), QString(), QString());
    RegistraItemNaoFiscal(CodCNF, Valor, Obs);
    SubtotalizaNaoFiscal(plat::Decimal(), QByteArray());
    EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, QByteArray(), false);
    FechaNaoFiscal(QByteArray(), IndiceBMP);
}

// --- summer time ------------------------------------------------------------------------------------

bool TVOZaECFDataRegis::GetHorarioVerao()
{
    fpComandoLOG = "GetHorarioVerao";
    const QByteArray r = EnviaComando("d");
    // The place counts from 1, hence the - 1 below: the flag is byte 15 of the reply on 03 and 04,
    // and byte 9 on the others.
    const int posicao = antiga() ? 15 : 9;
    // A reply too short to hold the flag counts as no summer time, without an error.
    return r.size() >= posicao && r.at(posicao - 1) == 'V';
}

void TVOZaECFDataRegis::MudaHorarioVerao()
{
    // The hour comes from the printer's clock, not the computer's, since that is the clock about
    // to change.
    const QTime hora = GetDataHora().time();
    const bool verao = GetHorarioVerao();
    // The printer's clock changes only where the hour it goes to or back from has not yet passed.
    QByteArray cmd;
    if (verao) {
        // At 22:59 leaving summer time is refused; from 23:00 to the end of the day it goes
        // through.
        if (hora < QTime(23, 0))
            throw EVOZaECFErro(QStringLiteral("Não é possível retornar do horário de verão.\r"
                                              "Aguarde ate as 00:00 para poder alterar."));
        cmd = "TD";
    } else {
        // The limits themselves are allowed: exactly 00:00 and 01:00 pass, 00:30 is refused.
        if (hora > QTime(0, 0) && hora < QTime(1, 0))
            throw EVOZaECFErro(QStringLiteral("Não é possível mudar para o horário de verão.\r"
                                              "Aguarde ate a hora 01:00 para poder alterar"));
        cmd = "TA";
    }
    fpComandoLOG = "MudaHorarioVerao";
    fsAguardaImpressao = true;
    EnviaComando(cmd, 10);
}

void TVOZaECFDataRegis::MudaHorarioVerao(bool EHorarioVerao)
{
    // The other overload flips whatever is set, so the present state is compared first; asking
    // twice for the same setting changes nothing the second time.
    if (EHorarioVerao != GetHorarioVerao())
        MudaHorarioVerao();
}

// --- the operator -----------------------------------------------------------------------------------

qint64 TVOZaECFDataRegis::GetOperador()
{
    fpComandoLOG = "GetOperador";
    // Characters 8 to 13 make six digits and 22 to 31 make ten, the same widths SetOperador
    // writes.
    const QString campo = antiga() ? fatia("gSN", 8, 13) : fatia("l", 22, 31);
    bool ok = false;
    const qint64 codigo = campo.trimmed().toLongLong(&ok);
    // A field that is no number raises instead of giving 0, which SetOperador accepts as a code.
    if (!ok)
        throw EVOZaECFSemResposta(QStringLiteral("Erro retornado pela Impressora: ") + fpModeloStr +
                                  QStringLiteral("\n\nResposta inválida: ") + campo);
    return codigo;
}

void TVOZaECFDataRegis::SetOperador(qint64 Codigo)
{
    // The printer's field is of six digits on 03/04 and of ten on the others.
    const int largura = antiga() ? 6 : 10;
    // Ten digits do not fit in 32 bits, which is why the code is a qint64 throughout.
    const qint64 maximo = antiga() ? 999999LL : 9999999999LL;
    if (Codigo < 0 || Codigo > maximo)
        throw EVOZaECFErro(QStringLiteral("Valor Inválido para o Operador"));
    fpComandoLOG = "SetOperador";
    // The code is zero-filled to the whole field: 42 goes as 000042 or as 0000000042. The range
    // check above keeps it from being longer or negative.
    EnviaComando("O" + QByteArray::number(Codigo).rightJustified(largura, '0'));
}

void TVOZaECFDataRegis::IdentificaOperador(const QString& Nome)
{
    QString digitos;
    // All digits are joined wherever they stand: "Caixa 07 B2" gives 072, that is operator 72.
    for (const QChar c : Nome)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    if (digitos.isEmpty())
        return;
    bool ok = false;
    const qint64 codigo = digitos.toLongLong(&ok);
    // More digits than a qint64 holds are refused here; a number that fits but exceeds the
    // printer's field is refused by SetOperador.
    if (!ok)
        throw EVOZaECFErro(QStringLiteral("Valor Inválido para o Operador"));
    SetOperador(codigo);
}

// --- the fiscal-memory readings -----------------------------------------------------------------------

void TVOZaECFDataRegis::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool)
{
    // The 03 and 04 families have the reading by reductions but not the one by dates, so it raises
    // before anything is sent.
    if (antiga())
        throw EVOZaECFErro(QStringLiteral("Essa Impressora Fiscal não possui este recurso"));
    // The second argument of the command grows with the period: 1 to 31 January is 30 days, giving
    // 30 + 20 = 50.
    const int dias = int(DataInicial.date().daysTo(DataFinal.date()));
    fpComandoLOG = "LeituraMemoriaFiscal";
    fsAguardaImpressao = true;
    EnviaComando("IN" + DrData(DataInicial) + DrData(DataFinal), dias + 20);
}

void TVOZaECFDataRegis::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool)
{
    fpComandoLOG = "LeituraMemoriaFiscal";
    // Each reduction number takes four digits, so 7 goes as 0007. The second argument grows by one
    // for each two reductions: 10 to 20 gives 10 / 2 + 10 = 15.
    EnviaComando("iN" + QByteArray::number(ReducaoInicial).rightJustified(4, '0') +
                     QByteArray::number(ReducaoFinal).rightJustified(4, '0'),
                 (ReducaoFinal - ReducaoInicial) / 2 + 10);
}

void TVOZaECFDataRegis::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                                   QStringList& Linhas, bool)
{
    // Raised before the list is cleared, so on these families the caller's lines stay as they
    // were.
    if (antiga())
        throw EVOZaECFErro(QStringLiteral("Essa Impressora Fiscal não possui este recurso"));
    const int dias = int(DataInicial.date().daysTo(DataFinal.date()));
    Linhas.clear();
    fpComandoLOG = "LeituraMemoriaFiscalSerial";
    // "IS" returns the reading as data where "IN" prints it. The same 30 days give 30 / 2 + 10 =
    // 25 here.
    Linhas = DrLinhas(EnviaComando("IS" + DrData(DataInicial) + DrData(DataFinal), dias / 2 + 10));
}

void TVOZaECFDataRegis::LeituraMemoriaFiscalSerial(int, int, QStringList&, bool)
{
    // The reading by reductions exists on paper only, for all families; the caller's list is not
    // touched.
    throw EVOZaECFErro(QStringLiteral("Impressora fiscal não possui este recurso"));
}

// --- cheques and the bank table ---------------------------------------------------------------------

const QStringList& TVOZaECFDataRegis::ModelosCheque()
{
    // Loaded at the first use, and tried again at the next one as long as the table is empty.
    if (fsModelosCheque.isEmpty())
        CarregaModelosCheque();
    return fsModelosCheque;
}

void TVOZaECFDataRegis::SetArqPrgBcoTXT(const QString& v)
{
    fsArqPrgBcoTXT = v;
    // An empty name goes back to the default file or the built-in rows.
    CarregaModelosCheque();
}

void TVOZaECFDataRegis::CarregaModelosCheque()
{
    // The name and the old table are dropped before raising, so the next use of ModelosCheque
    // loads the default instead of failing again on the same file.
    if (!fsArqPrgBcoTXT.isEmpty() && !QFile::exists(fsArqPrgBcoTXT)) {
        const QString arquivo = fsArqPrgBcoTXT;
        fsArqPrgBcoTXT.clear();
        fsModelosCheque.clear();
        throw EVOZaECFErro(QStringLiteral("Arquivo ") + arquivo + QStringLiteral(" não encontrado. ") +
                           QStringLiteral("Valores padrões serão utilizados."));
    }
    const QString arquivo =
        fsArqPrgBcoTXT.isEmpty() ? plat::PastaPrograma() + QStringLiteral("prgbco.txt") : fsArqPrgBcoTXT;
    fsModelosCheque.clear();
    QFile f(arquivo);
    // A file that opens replaces the built-in rows as a whole; the two are not merged, so a bank
    // missing from the file has no model.
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fsModelosCheque = DrLinhas(f.readAll());
        // An empty file gives one empty line from DrLinhas, which is no bank; the table is then
        // left empty.
        if (fsModelosCheque.size() == 1 && fsModelosCheque.first().isEmpty())
            fsModelosCheque.clear();
        return;
    }
    // Reached when the file cannot be opened, be it the default one or a named one that exists but
    // cannot be read.
    for (const char* linha : DrBancos)
        fsModelosCheque << QString::fromLatin1(linha);
}

QString TVOZaECFDataRegis::AchaModeloBanco(const QString& Banco)
{
    QString banco = Banco.trimmed();
    bool numero = !banco.isEmpty();
    for (const QChar c : banco)
        numero = numero && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (numero) {
        // A bank number is read as a number: 0341 is bank 341 and 1 bank 001; one above 999 is no
        // bank of the table, so no cheque prints with another bank's model.
        const QString sem = banco.size() > 9 ? QString() : QString::number(banco.toLongLong());
        if (sem.isEmpty() || sem.size() > 3)
            return {};
        banco = sem.rightJustified(3, QLatin1Char('0'));
    } else {
        // Text that is no number is filled with zeros or cut to three characters, so "7A" looks
        // for a row starting with "07A".
        banco = banco.rightJustified(3, QLatin1Char('0')).left(3);
    }
    // The model starts after the 3 of the number and the 24 of the name, at offset 27. The first
    // matching row wins, and a row too short to reach that offset gives an empty model, the same
    // as a bank not found.
    for (const QString& linha : ModelosCheque())
        if (linha.left(3) == banco)
            return linha.mid(27, 20);
    return {};
}

void TVOZaECFDataRegis::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                                      const QString& Cidade, const QDateTime& Data, const QString&)
{
    // Found before the command is built: a bank without a model raises and no cheque is started.
    const QString modelo = AchaModeloBanco(Banco);
    if (modelo.isEmpty())
        throw EVOZaECFErro(QStringLiteral("Modelo de cheque do Banco: ") + Banco + QStringLiteral(" não encontrado"));
    // The fields have fixed widths, names being filled or cut to 50 and 20 bytes, so each starts
    // where the one before ends. The value goes without its sign, in cents: 150.00 and -150.00
    // both give 00000000015000. The observation is not sent.
    const QByteArray cmd = "UA" + modelo.toLatin1() + dataregis::Digitos(Valor.sinal() < 0 ? -Valor : Valor, 2, 14) +
                           Favorecido.toLatin1().leftJustified(50, ' ', true) +
                           Cidade.toLatin1().leftJustified(20, ' ', true) + DrData(Data);
    fpComandoLOG = "ImprimeCheque";
    fsAguardaImpressao = true;
    EnviaComando(cmd, 30);
}

void TVOZaECFDataRegis::CancelaImpressaoCheque()
{
    // There is no command to send, so this just raises, telling the user how to free the printer
    // by hand.
    throw EVOZaECFErro(QStringLiteral("Impressora ") + fpModeloStr + QStringLiteral(" não possui comando para ") +
                       QStringLiteral("cancelar a impressão de cheques. ") + QStringLiteral("\r\n") +
                       QStringLiteral("Por favor desligue e ligue a impressora ou insira ") +
                       QStringLiteral("um documento."));
}

bool TVOZaECFDataRegis::GetChequePronto()
{
    // The printer is not asked: true here does not tell that a cheque is in place.
    return true;
}
