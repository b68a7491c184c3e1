// The ICash driver's documents other than the sale receipt: the managerial report, the linked
// receipt of a card payment, the non-fiscal receipt, withdrawals and supplies, the drawer and the
// paper feed; the X and Z readings, the fiscal memory, summer time and the operator.
#include "VOZaECFICash.h"

#include <VOZaECFTabelas.h>

#include <TextoAnsi.h>

#include <algorithm>

namespace {

using plat::Decimal;
using icash::Inteiro;
using icash::Texto;
using icash::Zeros;

QByteArray Ansi(const QString& t)
{
    return plat::TextoParaAnsi(t);
}

QByteArray Data(const QDateTime& d)
{
    return d.date().toString(QStringLiteral("ddMMyyyy")).toLatin1();
}

}  // namespace

// --- managerial report and linked receipt -----------------------------------------------------------

void TVOZaECFICash::AbreRelatorioGerencial(int)
{
    Comando("5601", 50);
}

void TVOZaECFICash::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    ImprimeTextoEmLinhas(Linha, "570");
}

void TVOZaECFICash::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString&,
                                       const Decimal& Valor)
{
    Comando("47" + Ansi(CodFormaPagto) + "01" + Inteiro(Valor, 2, 13) + Ansi(COO));
}

void TVOZaECFICash::LinhaCupomVinculado(const QByteArray& Linha)
{
    ImprimeTextoEmLinhas(Linha, "420");
}

void TVOZaECFICash::FechaRelatorio()
{
    if (GetEstado() != estRelatorio)
        return;
    // The state's reading tells the report ("B") from the linked receipt ("F").
    Comando(fsST1 == 'B' ? "58" : "43");
}

// --- non-fiscal receipt ------------------------------------------------------------------------------

void TVOZaECFICash::AbreNaoFiscal(const QString& CPF_CNPJ, const QString&, const QString&)
{
    if (!CPF_CNPJ.trimmed().isEmpty())
        fpConsumidor->AtribuiConsumidor(CPF_CNPJ, fpConsumidor->Nome(), fpConsumidor->Endereco());
    Comando("30", 10);
    EnviaConsumidor();
}

void TVOZaECFICash::RegistraItemNaoFiscal(const QString& CodCNF, const Decimal& Valor, const QByteArray&)
{
    Comando("31" + Inteiro(Valor, 2, 12) + Ansi(CodCNF));
}

void TVOZaECFICash::SubtotalizaNaoFiscal(const Decimal& DescontoAcrescimo, const QByteArray&)
{
    if (DescontoAcrescimo.ehZero())
        return;
    const Decimal absoluto = DescontoAcrescimo.sinal() < 0 ? -DescontoAcrescimo : DescontoAcrescimo;
    Comando("37" + QByteArray(DescontoAcrescimo.sinal() < 0 ? "2" : "4") + "0000" + Inteiro(absoluto, 2, 12));
}

void TVOZaECFICash::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const Decimal& Valor, const QByteArray&,
                                             bool)
{
    Comando("32" + Ansi(CodFormaPagto) + Inteiro(Valor, 2, 13));
}

void TVOZaECFICash::FechaNaoFiscal(const QByteArray& Observacao, int)
{
    for (const QByteArray& bloco : BlocosObservacao(Observacao))
        Comando("33" + bloco, 6);
    EnviaConsumidor();
    Comando("18", 5);
}

void TVOZaECFICash::CancelaNaoFiscal()
{
    // The open receipt, or else the last one.
    Comando(GetEstado() == estNaoFiscal ? "38" : "39", 16);
}

// --- withdrawal and supply ---------------------------------------------------------------------------

void TVOZaECFICash::Sangria(const Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                            const QString& DescricaoFPG, int)
{
    const TVOZaECFComprovanteNaoFiscal* cnf = AchaCNFDescricao(DescricaoCNF, true, true);
    if (!cnf)
        throw EVOZaECFErro(QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"%1\"")
                               .arg(DescricaoCNF));
    const TVOZaECFFormaPagamento* fpg = AchaFPGDescricao(DescricaoFPG, true, true, false);
    if (!fpg)
        throw EVOZaECFErro(QStringLiteral("Não existe nenhuma Forma de Pagamento cadastrada como: \"%1\"")
                               .arg(DescricaoFPG));
    // One block of the observation's first four lines; the rest does not go.
    Comando("41" + Ansi(cnf->Indice) + Ansi(fpg->Indice) + Inteiro(Valor, 2, 13) + BlocosObservacao(Obs, 1).value(0),
            15);
}

void TVOZaECFICash::Suprimento(const Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                               const QString& DescricaoFPG, int IndiceBMP)
{
    // This printer's supply voucher is the cash fund.
    QString cnf = DescricaoCNF;
    if (cnf.trimmed().toUpper() == QLatin1String("SUPRIMENTO"))
        cnf = QStringLiteral("FUNDO DE CAIXA");
    Sangria(Valor, Obs, cnf, DescricaoFPG, IndiceBMP);
}

void TVOZaECFICash::AbreGaveta()
{
    Comando("45");
}

void TVOZaECFICash::PulaLinhas(int NumLinhas)
{
    Comando("44" + Zeros(std::min(NumLinhas, 99), 2));
}

// --- readings ----------------------------------------------------------------------------------------

QStringList TVOZaECFICash::LeituraSerial(const QByteArray& cmd, int TimeOutMinimo)
{
    fsLeDadosSerial = true;
    const QByteArray dados = icash::LimpaDadosSerial(Comando(cmd, TimeOutMinimo));
    QStringList linhas = plat::AnsiParaTexto(dados).split(QLatin1Char('\n'));
    for (QString& l : linhas)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return linhas;
}

void TVOZaECFICash::LeituraX()
{
    Comando("510", 50);
}

void TVOZaECFICash::LeituraXSerial(QStringList& Linhas)
{
    Linhas.clear();
    Linhas = LeituraSerial("650", 20);
}

void TVOZaECFICash::ReducaoZ(const QDateTime& DataHora)
{
    // The printer's clock may be set by up to five seconds at the close of the day: "1" it runs ahead
    // (or is right), "0" behind, then the seconds.
    QByteArray correcao = "00";
    if (DataHora.isValid() && DataHora.toMSecsSinceEpoch() != 0) {
        const QDateTime impressora = GetDataHora();
        const qint64 diferenca = impressora.secsTo(DataHora);
        const qint64 s = std::min<qint64>(diferenca < 0 ? -diferenca : diferenca, 5);
        if (s > 0)
            correcao = QByteArray(diferenca <= 0 ? "1" : "0") + QByteArray::number(s);
    }
    Comando("72" + correcao, 50);
}

void TVOZaECFICash::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    Comando("54" + Zeros(ReducaoInicial, 4) + Zeros(ReducaoFinal, 4) + (Simplificada ? "1" : "0"),
            ReducaoFinal - ReducaoInicial + 60);
}

void TVOZaECFICash::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    const qint64 dias = DataInicial.date().daysTo(DataFinal.date());
    Comando("55" + Data(DataInicial) + Data(DataFinal) + (Simplificada ? "1" : "0"), int(dias) + 60);
}

void TVOZaECFICash::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                               QStringList& Linhas, bool)
{
    Linhas.clear();
    Linhas = LeituraMemoriaSemIntervalo(Data(DataInicial) + " a " + Data(DataFinal));
}

void TVOZaECFICash::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas, bool)
{
    Linhas.clear();
    Linhas = LeituraMemoriaSemIntervalo("CRZ " + QByteArray::number(ReducaoInicial) + " a " +
                                        QByteArray::number(ReducaoFinal));
}

QStringList TVOZaECFICash::LeituraMemoriaSemIntervalo(const QByteArray& intervalo)
{
    // The printer returns its whole fiscal memory: it takes no range, and the log says the one asked
    // for did not go.
    GravaLog("   LeituraMemoriaFiscalSerial: intervalo " + intervalo + " não enviado; a impressora " +
             ModeloStr().toUtf8() + " não recebe intervalo");
    return LeituraSerial("660", 20);
}

// --- summer time and operator ------------------------------------------------------------------------

void TVOZaECFICash::MudaHorarioVerao()
{
    // One command switches into summer time and out of it.
    Comando("71", 3);
}

void TVOZaECFICash::MudaHorarioVerao(bool EHorarioVerao)
{
    if (EHorarioVerao != GetHorarioVerao())
        MudaHorarioVerao();
}

void TVOZaECFICash::IdentificaOperador(const QString& Nome)
{
    const QString atual = QString::fromLatin1(Comando("67090")).trimmed().toUpper();
    if (atual != Nome.trimmed().toUpper())
        Comando("70" + Texto(Nome, 10));
}
