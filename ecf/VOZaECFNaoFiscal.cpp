// The component's non-fiscal documents: the non-fiscal receipt (CNF) step by step and in one call,
// the cash withdrawal and supply, the reversal of linked receipts, the closing of a report and the
// line feed. Each sets its log label first, checks what it can before anything is sent, calls the
// before-event, the driver, the error-event on a failure (which goes on unless handled), tells the
// journal what it did and calls the after-event; events are called only when set. The printer is
// asked what only the journal shows (state, receipt number, subtotal, paid total) only while a
// journal is in use, and the operation's label is set again after such a reading.
#include "VOZaECF.h"

#include "VOZaECFTabelas.h"

namespace {

QByteArray rotuloValor(const plat::Decimal& v)
{
    return ValorNoRotuloECF(v).toUtf8();
}

QByteArray semBrancosFinais(const QByteArray& t)
{
    qsizetype n = t.size();
    while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == '\t' || t[n - 1] == '\r' || t[n - 1] == '\n'))
        --n;
    return t.left(n);
}

}  // namespace

void TVOZaECF::ChamarDriver(const std::function<void()>& driver, const TVOZaECFOnErro& erro)
{
    try {
        driver();
    } catch (...) {
        bool tratado = false;
        if (erro)
            erro(tratado);
        if (!tratado)
            throw;
    }
}

void TVOZaECF::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    Rotulo("AbreNaoFiscal( " + CPF_CNPJ.toUtf8() + "," + Nome.toUtf8() + "," + Endereco.toUtf8() + " )");
    if (OnAntesAbreNaoFiscal)
        OnAntesAbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
    // a byte such as ESC inside the consumer's data would be taken by the printer as a command
    const QString documento = SemBytesDeControle(CPF_CNPJ);
    ChamarDriver([&] { fsECF->AbreNaoFiscal(documento, SemBytesDeControle(Nome), SemBytesDeControle(Endereco)); },
                 OnErrorAbreNaoFiscal);
    if (BobinaEmUso()) {
        ReiniciarContadoresBobina();
        fsBobina->AbreNaoFiscal(documento);
    }
    if (OnDepoisAbreNaoFiscal)
        OnDepoisAbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
}

void TVOZaECF::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    const QString codigo = CodCNF.trimmed();
    const plat::Decimal valor = CentavosECF(Valor);
    // the item's lines stay; any other control byte would reach the printer as a command
    const QByteArray obs = SemBytesDeControle(QString::fromUtf8(semBrancosFinais(Obs)), true).toUtf8();
    Rotulo("RegistraItemNaoFiscal( " + codigo.toUtf8() + " , " + rotuloValor(valor) + " , " + obs + " )");
    const TVOZaECFComprovanteNaoFiscal* cnf = AchaCNFIndice(codigo);
    if (!cnf)
        throw EVOZaECFErro(QStringLiteral("Comprovante não fiscal: %1 inválido").arg(codigo));
    fsECF->RegistraItemNaoFiscal(codigo, valor, obs);
    if (BobinaEmUso()) {
        ++fsMemoItens;
        fsBobina->RegistraItemNaoFiscal(cnf->Descricao, valor, QString::fromUtf8(obs));
    }
}

void TVOZaECF::CancelaItemNaoFiscal(int AItem)
{
    Rotulo("CancelaItemNaoFiscal");
    if (OnAntesCancelaItemNaoFiscal)
        OnAntesCancelaItemNaoFiscal(AItem);
    ChamarDriver([&] { fsECF->CancelaItemNaoFiscal(AItem); }, OnErrorCancelaItemNaoFiscal);
    if (BobinaEmUso())
        fsBobina->CancelaItemNaoFiscal(AItem);
    if (OnDepoisCancelaItemNaoFiscal)
        OnDepoisCancelaItemNaoFiscal(AItem);
}

void TVOZaECF::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    const plat::Decimal valor = CentavosECF(DescontoAcrescimo);
    fsMensagemRodape = QuebrasEmLF(QString::fromUtf8(MensagemRodape));
    const QByteArray mensagem = fsMensagemRodape.toUtf8();
    const QByteArray rotulo = "SubtotalizaNaoFiscal( " + rotuloValor(valor) + " , " + mensagem + " )";
    Rotulo(rotulo);
    const bool bobina = BobinaEmUso();
    // the total the journal will show: what the printer has summed so far, with the adjustment
    plat::Decimal esperado;
    if (bobina) {
        esperado = Subtotal() + valor;
        Rotulo(rotulo);
    }
    if (OnAntesSubtotalizaNaoFiscal)
        OnAntesSubtotalizaNaoFiscal(valor, QString::fromUtf8(MensagemRodape));
    ChamarDriver([&] { fsECF->SubtotalizaNaoFiscal(valor, mensagem); }, OnErrorSubtotalizaNaoFiscal);
    if (bobina) {
        fsSubTotalPagto = esperado;
        fsBobina->Subtotaliza(valor);
        // the journal counts the payments from here on
        fsMemoItens = 0;
    }
    if (OnDepoisSubtotalizaNaoFiscal)
        OnDepoisSubtotalizaNaoFiscal(valor, QString::fromUtf8(MensagemRodape));
}

void TVOZaECF::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                        const QByteArray& Observacao, bool ImprimeVinculado)
{
    const QString codigo = CodFormaPagto.trimmed();
    // on one line, and without the control bytes a printer would take as commands
    const QByteArray obs = SemBytesDeControle(QString::fromUtf8(semBrancosFinais(Observacao))).toUtf8();
    const plat::Decimal valor = CentavosECF(Valor);
    const QByteArray rotulo = "EfetuaPagamentoNaoFiscal( " + codigo.toUtf8() + " , " + rotuloValor(valor) + " , " +
                              obs + ", " + FlagNoRotuloECF(ImprimeVinculado) + " )";
    Rotulo(rotulo);
    const TVOZaECFFormaPagamento* forma = AchaFPGIndice(codigo);
    if (!forma)
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: %1 inválida").arg(codigo));
    if (ImprimeVinculado && !forma->PermiteVinculado)
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: %1 \nnão permite Cupom Vinculado").arg(codigo));
    const bool bobina = BobinaEmUso();
    plat::Decimal pago;
    if (bobina) {
        pago = TotalPago() + valor;
        Rotulo(rotulo);
    }
    const QString obsTexto = QString::fromUtf8(obs);
    if (OnAntesEfetuaPagamentoNaoFiscal)
        OnAntesEfetuaPagamentoNaoFiscal(codigo, valor, obsTexto, ImprimeVinculado);
    ChamarDriver([&] { fsECF->EfetuaPagamentoNaoFiscal(codigo, valor, obs, ImprimeVinculado); },
                 OnErrorEfetuaPagamentoNaoFiscal);
    if (bobina) {
        fsTotalPago = pago;
        ++fsMemoItens;
        fsBobina->EfetuaPagamento(forma->Descricao, valor, obsTexto);
    }
    if (OnDepoisEfetuaPagamentoNaoFiscal)
        OnDepoisEfetuaPagamentoNaoFiscal(codigo, valor, obsTexto, ImprimeVinculado);
}

void TVOZaECF::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    const QString observacao =
        QuebrasEmLF(QString::fromUtf8(semBrancosFinais(Observacao.isEmpty() ? fsMensagemRodape.toUtf8() : Observacao)));
    Rotulo("FechaNaoFiscal( " + observacao.toUtf8() + " )");
    if (OnAntesFechaNaoFiscal)
        OnAntesFechaNaoFiscal(observacao, IndiceBMP);
    const QByteArray impressa = DecodificarTagsFormatacao(observacao, true);
    ChamarDriver([&] { fsECF->FechaNaoFiscal(impressa, IndiceBMP); }, OnErrorFechaNaoFiscal);
    fsMensagemRodape.clear();
    Consumidor()->Zera();
    InfoRodapeCupom()->Clear();
    const bool bobina = BobinaEmUso();
    if (!bobina && !OnDepoisFechaNaoFiscal)
        return;
    // the observation as the printer's page let it through
    const QString impressaTexto = DecodificarPaginaDeCodigoECF(CodificarPaginaDeCodigoECF(observacao));
    if (bobina)
        fsBobina->FechaNaoFiscal(impressaTexto);
    if (OnDepoisFechaNaoFiscal)
        OnDepoisFechaNaoFiscal(impressaTexto, IndiceBMP);
}

void TVOZaECF::CancelaNaoFiscal()
{
    Rotulo("CancelaNaoFiscal");
    // what was cancelled, for the journal: the open receipt, or the last one with its number and value
    const bool bobina = BobinaEmUso();
    const CanceladoBobina cancelado = LerCanceladoBobina(bobina);
    if (bobina)
        Rotulo("CancelaNaoFiscal");
    if (OnAntesCancelaNaoFiscal)
        OnAntesCancelaNaoFiscal(this);
    ChamarDriver([&] { fsECF->CancelaNaoFiscal(); }, OnErrorCancelaNaoFiscal);
    if (bobina)
        fsBobina->CancelaNaoFiscal(cancelado.Estado, cancelado.COO, cancelado.Subtotal);
    if (OnDepoisCancelaNaoFiscal)
        OnDepoisCancelaNaoFiscal(this);
}

void TVOZaECF::NaoFiscalCompleto(const QString& CodCNF, const plat::Decimal& Valor, const QString& CodFormaPagto,
                                 const QByteArray& Obs, int IndiceBMP)
{
    const QString cnf = CodCNF.trimmed();
    const QString fpg = CodFormaPagto.trimmed();
    const plat::Decimal valor = CentavosECF(Valor);
    const QByteArray obs = semBrancosFinais(Obs);
    Rotulo("NaoFiscalCompleto(" + cnf.toUtf8() + " , " + rotuloValor(valor) + " , " + fpg.toUtf8() + " , " + obs + " )");
    fsECF->NaoFiscalCompleto(cnf, valor, fpg, obs, IndiceBMP);
}

void TVOZaECF::Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                       const QString& DescricaoFPG, int IndiceBMP)
{
    MovimentoCaixa(true, Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

void TVOZaECF::Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                          const QString& DescricaoFPG, int IndiceBMP)
{
    MovimentoCaixa(false, Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

void TVOZaECF::MovimentoCaixa(bool sangria, const plat::Decimal& Valor, const QByteArray& Obs, QString DescricaoCNF,
                              QString DescricaoFPG, int IndiceBMP)
{
    const plat::Decimal valor = CentavosECF(Valor);
    const QByteArray obs = semBrancosFinais(Obs);
    if (DescricaoCNF.isEmpty())
        DescricaoCNF = sangria ? QStringLiteral("SANGRIA") : QStringLiteral("SUPRIMENTO");
    if (DescricaoFPG.isEmpty())
        DescricaoFPG = QStringLiteral("DINHEIRO");
    Rotulo(QByteArray(sangria ? "Sangria( " : "Suprimento( ") + rotuloValor(valor) + ", " + obs + ", " +
           DescricaoCNF.toUtf8() + ", " + DescricaoFPG.toUtf8() + " )");
    const TVOZaECFOnMovimentoCaixa& antes = sangria ? OnAntesSangria : OnAntesSuprimento;
    const TVOZaECFOnMovimentoCaixa& depois = sangria ? OnDepoisSangria : OnDepoisSuprimento;
    const QString obsTexto = QString::fromUtf8(obs);
    if (antes)
        antes(valor, obsTexto, DescricaoCNF, DescricaoFPG);
    ChamarDriver(
        [&] {
            if (sangria)
                fsECF->Sangria(valor, obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
            else
                fsECF->Suprimento(valor, obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
        },
        sangria ? OnErrorSangria : OnErrorSuprimento);
    if (depois)
        depois(valor, obsTexto, DescricaoCNF, DescricaoFPG);
}

int TVOZaECF::EstornaCCD(bool Todos)
{
    const QByteArray rotulo = "EstornaCCD( " + FlagNoRotuloECF(Todos) + " )";
    Rotulo(rotulo);
    const bool bobina = BobinaEmUso();
    int numeroAntes = 0;
    if (bobina) {
        numeroAntes = NumCupom().trimmed().toInt();
        Rotulo(rotulo);
    }
    int estornados = 0;
    if (OnAntesCancelaNaoFiscal)
        OnAntesCancelaNaoFiscal(this);
    ChamarDriver([&] { estornados = fsECF->EstornaCCD(Todos); }, OnErrorCancelaNaoFiscal);
    if (bobina && estornados > 0)
        fsBobina->EstornaCCD(numeroAntes, estornados);
    if (OnDepoisCancelaNaoFiscal)
        OnDepoisCancelaNaoFiscal(this);
    return estornados;
}

void TVOZaECF::FechaRelatorio()
{
    Rotulo("FechaRelatorio");
    // the journal's footer ends a document only when one was really closed
    const bool bobina = BobinaEmUso();
    TVOZaECFEstado anterior = estDesconhecido;
    if (bobina) {
        anterior = Estado();
        Rotulo("FechaRelatorio");
    }
    if (OnAntesFechaRelatorio)
        OnAntesFechaRelatorio(this);
    ChamarDriver([&] { fsECF->FechaRelatorio(); }, OnErrorFechaRelatorio);
    if (bobina && Estado() != anterior)
        fsBobina->Rodape(QStringLiteral("fecharelatorio"));
    if (OnDepoisFechaRelatorio)
        OnDepoisFechaRelatorio(this);
}

void TVOZaECF::PulaLinhas(int NumLinhas)
{
    Rotulo("PulaLinhas( " + QByteArray::number(NumLinhas) + " ) ");
    fsECF->PulaLinhas(NumLinhas);
    if (NumLinhas > 0 && BobinaEmUso())
        fsBobina->PulaLinhas(NumLinhas);
}
