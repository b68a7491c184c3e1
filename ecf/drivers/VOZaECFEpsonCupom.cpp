// The Epson driver's documents and readings: the fiscal receipt on the road of a sale (open, sell,
// adjust, subtotal, pay, close, cancel), the non-fiscal receipt and the cash supply, the linked
// receipts and their reversal, the managerial reports, the X and Z readings, the fiscal-memory
// readings, the drawer, the paper, the summer time, the operator and the correction of a state left
// by an error.
//
// Every command is one exchange: the operation fills the command object, EnviaComando sends it, and
// the reply's data fields are read from the reply object. A printer error arrives as
// EVOZaECFSemResposta with the printer's four-digit code in its message; the few recoveries below
// look for their code there.
//
// An operation that changes the printer's documents empties the reply caches afterwards, so a
// counter or a total read later is never older than the document. The answer memory then keeps only
// what that operation stored.
//
// The texts the component has already put into the printer's code page (a description, the
// consumer's name and address, the observations given as bytes) arrive one character per byte and go
// out as those bytes; the texts it leaves alone (codes, units, the operator) are encoded here.
#include "VOZaECFEpson.h"

#include <VOZaECFDono.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>
#include <VOZaInformacoes.h>

#include <Relogio.h>
#include <TextoAnsi.h>

namespace EpsonCupom {

using plat::Decimal;

// Only the ASCII letters and digits: what the printer takes in an item's code and unit.
QByteArray LetrasEDigitos(const QString& t)
{
    QByteArray r;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            r += char(u);
    }
    return r;
}

// The text in lines of at most `colunas` characters, as the footer and the reports are cut: its own
// line breaks kept, longer lines cut at the column without splitting a short tag.
QList<QByteArray> LinhasDoTexto(const QByteArray& texto, int colunas)
{
    const QString quebrado = QuebraLinhasECF(QString::fromLatin1(texto), colunas, 0);
    QList<QByteArray> linhas;
    for (const QString& l : quebrado.split(QLatin1Char('\n')))
        linhas << l.toLatin1();
    // every line ends with its LF: the piece after the last one is no line
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

bool ContemCodigo(const std::exception& e, const char* codigo)
{
    return QString::fromUtf8(e.what()).contains(QLatin1String(codigo));
}

bool Branco(const QByteArray& t)
{
    return t.trimmed().isEmpty();
}

// A reply field read as an integer; an unreadable one raises, so a count never comes from noise.
int InteiroObrigatorio(const QByteArray& campo)
{
    bool ok = false;
    const int n = campo.trimmed().toInt(&ok);
    if (!ok)
        throw EVOZaECFErro(QStringLiteral("'%1' não é um número inteiro válido").arg(QString::fromLatin1(campo.trimmed())));
    return n;
}

}  // namespace EpsonCupom

using namespace EpsonCupom;

// --- the exchange of this unit -------------------------------------------------------------------------

void TVOZaECFEpson::PreparaComando(const QString& Comando, const QString& Extensao)
{
    fsEpsonComando->SetComando(Comando.toLatin1());
    if (!Extensao.isEmpty())
        fsEpsonComando->SetExtensao(Extensao.toLatin1());
}

QByteArray TVOZaECFEpson::CampoResposta(int Indice) const
{
    const auto& p = fsEpsonResposta->Params();
    return Indice >= 0 && Indice < p.size() ? p.at(Indice) : QByteArray();
}

void TVOZaECFEpson::GuardaResposta(const QString& Nome, int Indice)
{
    if (Indice < fsEpsonResposta->Params().size())
        fpRespostasComando->AddField(Nome, QString::fromLatin1(CampoResposta(Indice)));
}

void TVOZaECFEpson::EnviaConsumidor(const QString& Extensao)
{
    PreparaComando(QStringLiteral("0A20"), Extensao);
    const TVOZaECFConsumidor& c = *fpConsumidor;
    const QByteArray endereco = plat::TextoParaAnsi(c.Endereco());
    fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(c.Documento().left(20)));
    fsEpsonComando->AddParamString(plat::TextoParaAnsi(c.Nome().left(30)));
    fsEpsonComando->AddParamString(endereco.left(40));
    fsEpsonComando->AddParamString(endereco.mid(40, 40));
    EnviaComando(QByteArray());
}

void TVOZaECFEpson::EnviaTextoFechamento(const QByteArray& Observacao)
{
    // the closing takes exactly eight lines: those missing go empty, those beyond are dropped
    const QList<QByteArray> linhas = LinhasDoTexto(Observacao, fpColunas);
    PreparaComando(QStringLiteral("0A22"));
    for (int i = 0; i < 8; ++i)
        fsEpsonComando->AddParamString(i < linhas.size() ? linhas.at(i) : QByteArray());
    EnviaComando(QByteArray());
}

void TVOZaECFEpson::ImprimePAF()
{
    if ((fsPAF1 + fsPAF2).isEmpty())
        return;
    // the lines are no part of the fiscal document: a printer that refuses them still closes it
    try {
        PreparaComando(QStringLiteral("0A23"));
        fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(fsPAF1));
        fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(fsPAF2));
        EnviaComando(QByteArray());
    } catch (const std::exception&) {
    }
}

// --- the fiscal receipt --------------------------------------------------------------------------------

void TVOZaECFEpson::AbreCupom()
{
    if (fpConsumidor->Atribuido()) {
        EnviaConsumidor(QStringLiteral("0001"));
    }
    PreparaComando(QStringLiteral("0A01"));
    fsEpsonComando->AddParamString(QByteArray());
    fsEpsonComando->AddParamString(QByteArray());
    EnviaComando(QByteArray());
    // a consumer given after the opening is printed at the closing
    fpConsumidor->SetEnviado(true);
    LimpaCache(true);
    fsEmPagamento = false;
    fsTotalPago = Decimal(0);
}

void TVOZaECFEpson::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                              const Decimal& Qtd, const Decimal& ValorUnitario, const Decimal& ValorDescontoAcrescimo,
                              const QString& Unidade, const QString& TipoDescontoAcrescimo,
                              const QString& DescontoAcrescimo, int CodDepartamento)
{
    Q_UNUSED(CodDepartamento);
    const QByteArray codigo = LetrasEDigitos(Codigo.left(14));
    const QByteArray unidade = LetrasEDigitos(Unidade).left(3).trimmed();
    const QByteArray descricao = plat::TextoParaAnsi(Descricao.left(233));
    const QByteArray aliquota = CodificarPaginaDeCodigoECF(AliquotaECF);

    // the older printers take no rounding choice for an item
    if (!fsIsFBIII)
        fpArredondaItemMFD = false;
    PreparaComando(fsIsFBIII ? QStringLiteral("0A12") : QStringLiteral("0A02"));
    fsEpsonComando->AddParamString(codigo);
    fsEpsonComando->AddParamString(descricao);
    fsEpsonComando->AddParamDouble(Qtd, fpDecimaisQtd);
    fsEpsonComando->AddParamString(unidade);
    fsEpsonComando->AddParamDouble(ValorUnitario, fpDecimaisPreco);
    fsEpsonComando->AddParamString(aliquota);
    if (fsIsFBIII) {
        fsEpsonComando->AddParamInteger(fpDecimaisQtd);
        fsEpsonComando->AddParamInteger(fpDecimaisPreco);
        fsEpsonComando->AddParamBool(fpArredondaItemMFD);
        fsEpsonComando->AddParamBool(false);
    }
    EnviaComando(QByteArray());
    LimpaCache(true);
    fsEmPagamento = false;
    fsTotalPago = Decimal(0);
    GuardaResposta(QStringLiteral("NumUltItem"), 0);

    if (ValorDescontoAcrescimo > Decimal(0))
        DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, 0);
}

void TVOZaECFEpson::DescontoAcrescimoItemAnterior(const Decimal& ValorDescontoAcrescimo,
                                                  const QString& DescontoAcrescimo,
                                                  const QString& TipoDescontoAcrescimo, int NumItem)
{
    const bool desconto = DescontoAcrescimo == QLatin1String("D");
    const bool percentual = TipoDescontoAcrescimo == QLatin1String("%");
    if (fsIsFBIII) {
        static const char* const extensoes[2][2] = {{"0011", "0010"}, {"0001", "0000"}};
        PreparaComando(QStringLiteral("0A07"), QLatin1String(extensoes[percentual][desconto]));
        fsEpsonComando->AddParamInteger(NumItem);
    } else {
        // the older printers adjust the last item sold, whatever its number
        static const char* const extensoes[2][2] = {{"0005", "0004"}, {"0001", "0000"}};
        PreparaComando(QStringLiteral("0A04"), QLatin1String(extensoes[percentual][desconto]));
    }
    // a percentage in hundredths as well: 10 % goes as 1000
    fsEpsonComando->AddParamDouble(ValorDescontoAcrescimo, 2);
    EnviaComando(QByteArray());
    // the item's own entries stay; only the subtotal changes
    LimpaCache(false);
    GuardaResposta(QStringLiteral("SubTotal"), 0);
    fsEmPagamento = false;
}

void TVOZaECFEpson::SubtotalizaCupom(const Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    Q_UNUSED(MensagemRodape);
    fsTotalPago = Decimal(0);
    if (!DescontoAcrescimo.ehZero())
        EnviaDescontoAcrescimoSubtotal(QStringLiteral("0A04"), DescontoAcrescimo);
    fsEmPagamento = true;
}

void TVOZaECFEpson::EnviaDescontoAcrescimoSubtotal(const QString& Comando, const Decimal& DescontoAcrescimo)
{
    const bool desconto = DescontoAcrescimo < Decimal(0);
    PreparaComando(Comando, desconto ? QStringLiteral("0006") : QStringLiteral("0007"));
    fsEpsonComando->AddParamDouble(desconto ? -DescontoAcrescimo : DescontoAcrescimo, 2);
    EnviaComando(QByteArray());
    LimpaCache(true);
    GuardaResposta(QStringLiteral("SubTotal"), 0);
}

void TVOZaECFEpson::EfetuaPagamento(const QString& CodFormaPagto, const Decimal& Valor, const QByteArray& Observacao,
                                    bool ImprimeVinculado, int CodMeioPagamento)
{
    Q_UNUSED(ImprimeVinculado);
    Q_UNUSED(CodMeioPagamento);
    EnviaPagamento(QStringLiteral("0A05"), CodFormaPagto, Valor, Observacao);
}

void TVOZaECFEpson::EnviaPagamento(const QString& Comando, const QString& CodFormaPagto, const Decimal& Valor,
                                   const QByteArray& Observacao)
{
    PreparaComando(Comando);
    fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(CodFormaPagto));
    fsEpsonComando->AddParamDouble(Valor, 2);
    fsEpsonComando->AddParamString(Observacao.left(40));
    fsEpsonComando->AddParamString(Observacao.mid(40, 40));
    EnviaComando(QByteArray());
    fsTotalPago += Valor.arredondado(2);
    LimpaCache(true);
    GuardaResposta(QStringLiteral("TotalAPagar"), 0);
    GuardaResposta(QStringLiteral("TotalTroco"), 1);
}

void TVOZaECFEpson::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    if (!fpConsumidor->Enviado()) {
        // the consumer named after the opening; a printer that refuses it still closes the receipt
        try {
            EnviaConsumidor(QStringLiteral("0002"));
            fpConsumidor->SetEnviado(true);
        } catch (const std::exception&) {
        }
    }
    if (!Branco(Observacao))
        EnviaTextoFechamento(Observacao);
    ImprimePAF();
    PreparaComando(QStringLiteral("0A06"), QStringLiteral("0001"));
    EnviaComando(QByteArray());
    LimpaCache(true);
    fsEmPagamento = false;
    fsTotalPago = Decimal(0);
    GuardaResposta(QStringLiteral("NumCCF"), 0);
    GuardaResposta(QStringLiteral("TotalPago"), 1);
    GuardaResposta(QStringLiteral("TotalTroco"), 2);
}

void TVOZaECFEpson::EnviaCancelamentoCupom()
{
    PreparaComando(QStringLiteral("0A18"), QStringLiteral("0008"));
    fsEpsonComando->AddParamInteger(1);
    EnviaComando(QByteArray());
    GuardaResposta(QStringLiteral("SubTotal"), 0);
    GuardaResposta(QStringLiteral("ValorCancelado"), 1);
}

void TVOZaECFEpson::CancelaCupom(int NumCOOCancelar)
{
    // the printer cancels its last receipt, whatever number is asked
    Q_UNUSED(NumCOOCancelar);
    LimpaCache(true);
    fsEmPagamento = false;
    fsTotalPago = Decimal(0);
    try {
        EnviaCancelamentoCupom();
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        if (ContemCodigo(e, "0A15")) {
            // the receipt's linked receipts go first, through the component (its journal and
            // events see them); the cancellation is tried once more, and a second refusal stands
            fpDono->EstornaCCD(true);
            EnviaCancelamentoCupom();
            return;
        }
        if (GetEstado() != estRelatorio)
            throw;
        // a report left open is what stops the printer: closing it is the correction asked for
        try {
            FechaRelatorio();
        } catch (const std::exception&) {
            throw EVOZaECFErro(mensagem);
        }
    }
}

void TVOZaECFEpson::EnviaCancelamento(const QString& Comando, const QString& Extensao, int Numero)
{
    PreparaComando(Comando, Extensao);
    fsEpsonComando->AddParamInteger(Numero);
    EnviaComando(QByteArray());
    LimpaCache(true);
    GuardaResposta(QStringLiteral("SubTotal"), 0);
    GuardaResposta(QStringLiteral("ValorCancelado"), 1);
}

void TVOZaECFEpson::CancelaItemVendido(int NumItem)
{
    EnviaCancelamento(QStringLiteral("0A18"), QStringLiteral("0004"), NumItem);
}

void TVOZaECFEpson::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    EnviaCancelamento(QStringLiteral("0A18"),
                      TipoAcrescimoDesconto == QLatin1String("D") ? QStringLiteral("0000") : QStringLiteral("0001"),
                      NumItem);
}

// --- the non-fiscal receipt and the cash supply ----------------------------------------------------------

void TVOZaECFEpson::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    if (!CPF_CNPJ.trimmed().isEmpty()) {
        // kept in the printer's page, as the component keeps the consumer of a fiscal receipt
        const auto naPagina = [this](const QString& t) { return plat::AnsiParaTexto(CodificarPaginaDeCodigoECF(t)); };
        fpConsumidor->AtribuiConsumidor(CPF_CNPJ, naPagina(Nome), naPagina(Endereco));
    }
    if (fpConsumidor->Atribuido()) {
        EnviaConsumidor(QStringLiteral("0001"));
    }
    PreparaComando(QStringLiteral("0E01"));
    fsEpsonComando->AddParamString(QByteArray());
    EnviaComando(QByteArray());
    LimpaCache(true);
}

void TVOZaECFEpson::RegistraItemNaoFiscal(const QString& CodCNF, const Decimal& Valor, const QByteArray& Obs)
{
    Q_UNUSED(Obs);
    PreparaComando(QStringLiteral("0E15"));
    fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(CodCNF));
    fsEpsonComando->AddParamDouble(Valor, 2);
    EnviaComando(QByteArray());
    fsTotalPago = Decimal(0);
    LimpaCache(true);
}

void TVOZaECFEpson::SubtotalizaNaoFiscal(const Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    Q_UNUSED(MensagemRodape);
    fsTotalPago = Decimal(0);
    if (!DescontoAcrescimo.ehZero())
        EnviaDescontoAcrescimoSubtotal(QStringLiteral("0E16"), DescontoAcrescimo);
}

void TVOZaECFEpson::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const Decimal& Valor,
                                             const QByteArray& Observacao, bool ImprimeVinculado)
{
    Q_UNUSED(ImprimeVinculado);
    EnviaPagamento(QStringLiteral("0E1A"), CodFormaPagto, Valor, Observacao);
}

void TVOZaECFEpson::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    if (!Branco(Observacao))
        EnviaTextoFechamento(Observacao);
    ImprimePAF();
    PreparaComando(QStringLiteral("0E06"), QStringLiteral("0001"));
    EnviaComando(QByteArray());
    LimpaCache(true);
}

void TVOZaECFEpson::CancelaNaoFiscal()
{
    EnviaCancelamento(QStringLiteral("0E18"), QStringLiteral("0008"), 1);
}

void TVOZaECFEpson::CancelaItemNaoFiscal(int AItem)
{
    PreparaComando(QStringLiteral("0E18"), QStringLiteral("0004"));
    fsEpsonComando->AddParamInteger(AItem);
    EnviaComando(QByteArray());
}

void TVOZaECFEpson::NaoFiscalCompleto(const QString& CodCNF, const Decimal& Valor, const QString& CodFormaPagto,
                                      const QByteArray& Obs, int IndiceBMP)
{
    NaoFiscalCompletoPeloDono(CodCNF, Valor, CodFormaPagto, true, [&] {
        try {
            fpDono->FechaNaoFiscal(Obs, IndiceBMP);
        } catch (const std::exception& e) {
            if (!ContemCodigo(e, "0A27"))
                throw;
            // the observation is what the printer cannot print: the receipt closes without it
            fpDono->FechaNaoFiscal(QByteArray(), IndiceBMP);
        }
    });
}

void TVOZaECFEpson::Suprimento(const Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                               const QString& DescricaoFPG, int IndiceBMP)
{
    // the printer's own name of the cash supply
    const QString descricao = MaiusculasECF(DescricaoCNF.trimmed()) == QLatin1String("SUPRIMENTO")
                                  ? QStringLiteral("FUNDO DE TROCO")
                                  : DescricaoCNF;
    TVOZaECFClass::Suprimento(Valor, Obs, descricao, DescricaoFPG, IndiceBMP);
}

// --- linked receipts and reports -----------------------------------------------------------------------

int TVOZaECFEpson::EstornaCCD(bool Todos)
{
    if (GetTipoUltimoDocumento() != docCCD)
        return 0;
    // straight from the printer: the cached counters may be older than the last linked receipt
    PreparaComando(QStringLiteral("0907"));
    EnviaComando(QByteArray());
    const int coo = InteiroObrigatorio(CampoResposta(0));
    const int ultimoCCD = InteiroObrigatorio(CampoResposta(12));
    int estornados = 0;
    while (coo - estornados > ultimoCCD) {
        PreparaComando(QStringLiteral("0E30"), QStringLiteral("0001"));
        fsEpsonComando->AddParamString(QByteArray());
        fsEpsonComando->AddParamString(QByteArray());
        fsEpsonComando->AddParamString(QByteArray());
        fsEpsonComando->AddParamInteger(coo - estornados);
        EnviaComando(QByteArray());
        FechaRelatorio();
        ++estornados;
        if (!Todos)
            break;
    }
    return estornados;
}

void TVOZaECFEpson::AbreRelatorioGerencial(int Indice)
{
    PreparaComando(QStringLiteral("0E01"), QStringLiteral("0004"));
    fsEpsonComando->AddParamInteger(Indice < 2 ? 1 : Indice);
    EnviaComando(QByteArray());
    LimpaCache(true);
}

void TVOZaECFEpson::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    for (const QByteArray& linha : LinhasDoTexto(Linha, fpColunas)) {
        PreparaComando(QStringLiteral("0E02"));
        fsEpsonComando->AddParamString(linha);
        try {
            EnviaComando(QByteArray());
        } catch (const std::exception& e) {
            // the document is full: it is closed, so the printer is free again, and the caller hears
            if (ContemCodigo(e, "0E01"))
                FechaRelatorio();
            throw;
        }
    }
}

void TVOZaECFEpson::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                       const QString& CodComprovanteNaoFiscal, const Decimal& Valor)
{
    Q_UNUSED(COO);
    Q_UNUSED(CodComprovanteNaoFiscal);
    if (!AchaFPGIndice(CodFormaPagto))
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: %1 não foi cadastrada.").arg(CodFormaPagto));
    PreparaComando(QStringLiteral("0E30"));
    fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(CodFormaPagto));
    fsEpsonComando->AddParamDouble(Valor, 2);
    fsEpsonComando->AddParamInteger(1);
    fsEpsonComando->AddParamString(QByteArray());
    EnviaComando(QByteArray());
    LimpaCache(true);
}

void TVOZaECFEpson::LinhaCupomVinculado(const QByteArray& Linha)
{
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFEpson::FechaRelatorio()
{
    if (GetEstado() == estRelatorio) {
        ImprimePAF();
        PreparaComando(QStringLiteral("0E06"), QStringLiteral("0001"));
        EnviaComando(QByteArray());
    }
    LimpaCache(true);
}

// --- drawer and paper ----------------------------------------------------------------------------------

void TVOZaECFEpson::AbreGaveta()
{
    PreparaComando(QStringLiteral("0707"));
    EnviaComando(QByteArray());
    PreparaComando(QStringLiteral("0707"), QStringLiteral("0001"));
    EnviaComando(QByteArray());
}

void TVOZaECFEpson::PulaLinhas(int NumLinhas)
{
    PreparaComando(QStringLiteral("0701"));
    fsEpsonComando->AddParamInteger(NumLinhas == 0 ? fsLinhasEntreCupons : NumLinhas);
    EnviaComando(QByteArray());
}

void TVOZaECFEpson::CortaPapel(bool CorteParcial)
{
    // the printer has one cut
    Q_UNUSED(CorteParcial);
    PreparaComando(QStringLiteral("0702"));
    EnviaComando(QByteArray());
    plat::Esperar(100);
}

// --- readings -----------------------------------------------------------------------------------------

void TVOZaECFEpson::LeituraX()
{
    PreparaComando(GetEstado() == estRequerX ? QStringLiteral("0805") : QStringLiteral("0802"));
    fsEpsonComando->SetTimeOut(fsTempoInicioMsg + 2);
    EnviaComando(QByteArray());
    LimpaCache(true);
}

void TVOZaECFEpson::LeituraXSerial(QStringList& Linhas)
{
    PreparaComando(QStringLiteral("0802"), QStringLiteral("0001"));
    EnviaComando(QByteArray());
    plat::Esperar(200);
    Linhas.clear();
    while (fsEpsonResposta->Params().size() > 1) {
        for (int i = 2; i < fsEpsonResposta->Params().size(); ++i)
            Linhas << QString::fromLatin1(CampoResposta(i));
        if (CampoResposta(1) != "S")
            break;
        try {
            PreparaComando(QStringLiteral("0802"), QStringLiteral("0003"));
            EnviaComando(QByteArray());
        } catch (const std::exception&) {
            break;
        }
    }
}

void TVOZaECFEpson::LeituraSerialEmBlocos(const QString& Primeiro, const QString& Proximo,
                                          const QList<QByteArray>& Parametros, QStringList& Linhas)
{
    const auto enviar = [&](const QString& extensao) {
        PreparaComando(QStringLiteral("0910"), extensao);
        for (const QByteArray& p : Parametros)
            fsEpsonComando->AddParamString(p);
        EnviaComando(QByteArray());
    };
    enviar(Primeiro);
    plat::Esperar(200);
    Linhas.clear();
    while (fsEpsonResposta->Params().size() > 1) {
        const int n = fsEpsonResposta->Params().size();
        for (int i = 0; i < n - 1; ++i)
            Linhas << QString::fromLatin1(CampoResposta(i));
        if (CampoResposta(n - 1) != "S")
            break;
        try {
            enviar(Proximo);
        } catch (const std::exception&) {
            break;
        }
    }
}

namespace EpsonCupom {

QList<QByteArray> ParametrosPorData(const QDateTime& DataInicial, const QDateTime& DataFinal)
{
    return {QByteArray(), QByteArray(), DataInicial.toString(QStringLiteral("ddMMyyyy")).toLatin1(),
            DataFinal.toString(QStringLiteral("ddMMyyyy")).toLatin1()};
}

QList<QByteArray> ParametrosPorReducao(int ReducaoInicial, int ReducaoFinal)
{
    return {QByteArray::number(ReducaoInicial), QByteArray::number(ReducaoFinal), QByteArray(), QByteArray()};
}

}  // namespace EpsonCupom

void TVOZaECFEpson::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    PreparaComando(QStringLiteral("0910"), Simplificada ? QStringLiteral("0003") : QStringLiteral("0001"));
    for (const QByteArray& p : ParametrosPorData(DataInicial, DataFinal))
        fsEpsonComando->AddParamString(p);
    EnviaComando(QByteArray());
    LimpaCache(true);
}

void TVOZaECFEpson::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    PreparaComando(QStringLiteral("0910"), Simplificada ? QStringLiteral("0002") : QStringLiteral("0000"));
    for (const QByteArray& p : ParametrosPorReducao(ReducaoInicial, ReducaoFinal))
        fsEpsonComando->AddParamString(p);
    EnviaComando(QByteArray());
    LimpaCache(true);
}

void TVOZaECFEpson::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                               QStringList& Linhas, bool Simplificada)
{
    LeituraSerialEmBlocos(Simplificada ? QStringLiteral("000B") : QStringLiteral("0009"),
                          Simplificada ? QStringLiteral("000F") : QStringLiteral("000D"),
                          ParametrosPorData(DataInicial, DataFinal), Linhas);
}

void TVOZaECFEpson::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                               bool Simplificada)
{
    LeituraSerialEmBlocos(Simplificada ? QStringLiteral("000A") : QStringLiteral("0008"),
                          Simplificada ? QStringLiteral("000E") : QStringLiteral("000C"),
                          ParametrosPorReducao(ReducaoInicial, ReducaoFinal), Linhas);
}

void TVOZaECFEpson::EnviaReducaoZ(const QDateTime& DataHora)
{
    PreparaComando(QStringLiteral("0801"));
    fsEpsonComando->SetTimeOut(fsTempoInicioMsg + 30);
    if (DataHora.isValid()) {
        fsEpsonComando->SetExtensao("0001");
        fsEpsonComando->AddParamDateTime(DataHora, 'D');
        fsEpsonComando->AddParamDateTime(DataHora, 'H');
    } else {
        fsEpsonComando->AddParamString(QByteArray());
        fsEpsonComando->AddParamString(QByteArray());
    }
    EnviaComando(QByteArray());
}

void TVOZaECFEpson::ReducaoZ(const QDateTime& DataHora)
{
    QDateTime quando = DataHora;
    if (quando.isValid()) {
        // the printer takes a moment only within five minutes of its own clock
        const QDateTime relogio = GetDataHora();
        if (quando > relogio.addSecs(300))
            quando = relogio.addSecs(300);
        else if (quando < relogio.addSecs(-300))
            quando = relogio.addSecs(-300);
    }
    // each recovery once: when the repeated reduction fails, that failure is the answer
    try {
        EnviaReducaoZ(quando);
    } catch (const std::exception& e) {
        if (ContemCodigo(e, "0107") || ContemCodigo(e, "0503")) {
            // the printer does not take a moment now: the reduction at its own
            EnviaReducaoZ(QDateTime());
        } else if (ContemCodigo(e, "0102")) {
            // a document left open: it is cancelled, as a Z always closes the day
            CancelaCupom(0);
            EnviaReducaoZ(quando);
        } else {
            throw;
        }
    }
    LimpaCache(true);
}

// --- summer time, operator, error state, tags ------------------------------------------------------------

void TVOZaECFEpson::MudaHorarioVerao()
{
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFEpson::MudaHorarioVerao(bool EHorarioVerao)
{
    // the command turns the summer time over; asked for the state already set it would undo it
    if (GetHorarioVerao() == EHorarioVerao)
        return;
    PreparaComando(QStringLiteral("0510"));
    EnviaComando(QByteArray());
}

void TVOZaECFEpson::IdentificaOperador(const QString& Nome)
{
    QString atual;
    try {
        PreparaComando(QStringLiteral("0551"));
        EnviaComando(QByteArray());
        atual = QString::fromLatin1(CampoResposta(0)).trimmed().toUpper();
    } catch (const std::exception&) {
    }
    if (Nome.trimmed().toUpper() == atual)
        return;
    // the operator is a courtesy of the receipt: a printer that does not take it still sells
    try {
        PreparaComando(QStringLiteral("0550"), QStringLiteral("0001"));
        fsEpsonComando->AddParamString(CodificarPaginaDeCodigoECF(Nome.left(20)));
        EnviaComando(QByteArray());
        // the printer is busy a while after a change of operator: it is ready when it tells its
        // receipt number again, asked anew each time, and the asking ends after TimeOut seconds (and
        // thirty tries at least), so a printer that never answers cannot hold the sale
        const QDateTime limite = plat::Agora().addSecs(qMax(TimeOut(), 1));
        for (int tentativa = 1;; ++tentativa) {
            LimpaCache(false);
            try {
                if (!GetNumCupom().isEmpty())
                    break;
            } catch (const std::exception&) {
            }
            if (tentativa >= 30 && plat::Agora() >= limite)
                break;
            plat::Esperar(100);
        }
    } catch (const std::exception&) {
    }
}

void TVOZaECFEpson::CorrigeEstadoErro(bool Reducao)
{
    TVOZaECFClass::CorrigeEstadoErro(Reducao);
    // a state the base could not clear: the printer's own reset of the document in progress
    try {
        if (GetEstado() != estLivre) {
            PreparaComando(QStringLiteral("0210"));
            EnviaComando(QByteArray());
            plat::Esperar(500);
        }
    } catch (const std::exception&) {
    }
    LimpaCache(true);
}
