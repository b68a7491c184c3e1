// The emulator's documents other than the sale receipt: the non-fiscal receipt (its subtotal,
// payments, closing and cancellation are the receipt's own), the management report, the linked
// receipt, the drawer and the cutter; and the daily X reading and Z reduction.
//
// As in the sale receipt, the checks raise before anything is printed, and a change that does not
// reach the state file comes back whole from the snapshot, counters included: a report that did
// not print leaves no gap in GNF, GRG, CER or CDC.
#include "VOZaECFNaoFiscal.h"

#include <Relogio.h>

#include <algorithm>

using namespace naofiscal;

// The money and number formats of the sale receipt (VOZaECFNaoFiscalCupom.cpp).
namespace NaoFiscalCupom {
QString Formata(const plat::Decimal& Valor, const char* Mascara);
plat::Decimal Centavos(const plat::Decimal& Valor);
}  // namespace NaoFiscalCupom

using NaoFiscalCupom::Centavos;
using NaoFiscalCupom::Formata;

namespace NaoFiscalRelatorios {

// AbreRelatorioGerencial and AbreCupomVinculado raise this text as it stands. ReducaoZ adds its
// own advice after it, so it carries no closing punctuation.
const QString kNaoLivre = QStringLiteral("O Estado da Impressora não é \"LIVRE\"");

// The text centred in N with dashes on both sides, the odd one on the right.
QString Titulo(const QString& Texto, int N)
{
    // Cutting to N first keeps both dash counts from going below zero. With N = 40, "Formas de
    // Pagamento" has 19 characters and leaves 21 dashes, 10 on the left and 11 on the right; a
    // text of N or more gets none.
    const QString t = Texto.left(N);
    const int esquerda = (N - int(t.size())) / 2;
    return QString(esquerda, QLatin1Char('-')) + t + QString(N - esquerda - int(t.size()), QLatin1Char('-'));
}

// One mask for all the amounts of GeraTotaisLeitura, so the X reading and the Z reduction show
// money in the same form.
QString DinheiroLeitura(const plat::Decimal& Valor)
{
    return Formata(Valor, "###,###,##0.00");
}

}  // namespace NaoFiscalRelatorios

using namespace NaoFiscalRelatorios;

// --- non-fiscal receipt -------------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    // The check comes before the buffer and the snapshot are touched, so a refusal leaves the
    // document in progress as it was.
    TestaPodeAbrirCupom();
    ZeraBuffer();
    const QString documento = CPF_CNPJ.trimmed();
    // The consumer block depends on the document number alone: a name or address that comes
    // without CPF_CNPJ is not printed. A number made of blanks counts as none, because it is
    // trimmed first.
    if (!documento.isEmpty()) {
        fsBuffer << Linha(fpColunas, QLatin1Char('-'));
        fsBuffer << AlinhaEsquerda(QStringLiteral("CPF/CNPJ Consumidor: ") + documento, fpColunas);
        if (!Nome.isEmpty())
            fsBuffer << AlinhaEsquerda(QStringLiteral("Nome: ") + Nome, fpColunas);
        if (!Endereco.isEmpty())
            fsBuffer << AlinhaEsquerda(QStringLiteral("Endereco: ") + Endereco, fpColunas);
        fsBuffer << Linha(fpColunas, QLatin1Char('-'));
    }

    // The snapshot is taken before the lists are emptied. If opening fails, the previous receipt's
    // items, payments and totals come back together with the previous state.
    GuardaVariaveis();
    try {
        fsItensCupom.clear();
        fsPagamentosCupom.clear();
        fsCNFCupom.clear();
        fsTotalPago = plat::Decimal();
        fsSubTotal = plat::Decimal();
        fpEstado = estNaoFiscal;
        // Called last and inside the try, when the state and the empty lists already describe the
        // new document. Anything it raises undoes all of them.
        IniciaDocumento(false);
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

// The order is check, print, record. The snapshot is taken after the line has gone to the printer,
// so a print that raises leaves the subtotal, the day total and the item list as they were.
void TVOZaECFNaoFiscal::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    if (GetEstado() != estNaoFiscal)
        throw EVOZaECFErro(QStringLiteral("Comprovante Não Fiscal não foi aberto"));
    // Zero is refused as well as negative amounts, so an item can only raise the subtotal and the
    // day total of its type.
    if (Valor <= plat::Decimal())
        throw EVOZaECFErro(QStringLiteral("Erro. Parâmetros inválidos."));
    // The code is compared as exact text with the index in the table. Types programmed by this
    // driver get two digits, so "1" does not find "01". The position returned must be checked
    // before it is used as a subscript.
    const int posCNF = PosicaoComprovanteNaoFiscal(CodCNF);
    if (posCNF < 0)
        throw EVOZaECFErro(QStringLiteral("Comprovante Não Fiscal ") + CodCNF + QStringLiteral(" Inválido"));

    ZeraBuffer();
    // The item number is the count of items already recorded plus one, as the item joins
    // fsCNFCupom only after printing. With two items recorded, this line prints 003.
    fsBuffer << Justifica(ZeroEsquerda(qint64(fsCNFCupom.size()) + 1, 3) + QLatin1Char('|') +
                              fsComprovantesNaoFiscais[size_t(posCNF)].fsDescricao + QLatin1Char('|') +
                              Formata(Valor, "#,###,##0.00"),
                          fpColunas);
    // the component hands the observation over as UTF-8
    AdicionaEmPedacos(QString::fromUtf8(Obs));
    ImprimeContinuacao();

    GuardaVariaveis();
    try {
        // The subtotal and the type's day total take the same amount and are both rounded to the
        // cent at each item, so no fractions of a cent pile up in either of them.
        fsSubTotal = Centavos(fsSubTotal + Valor);
        TVOZaECFNaoFiscalComprovanteNaoFiscal& tipo = fsComprovantesNaoFiscais[size_t(posCNF)];
        tipo.fsTotalDia = Centavos(tipo.fsTotalDia + Valor);
        // The item keeps the position of its type, not the code. That holds because table entries
        // are never removed or renumbered.
        fsCNFCupom.push_back({Valor, posCNF});
        GravaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

// --- management report and linked receipt ----------------------------------------------------------------

void TVOZaECFNaoFiscal::AbreRelatorioGerencial(int)
{
    // A report may also open while a Z or an X is due. The linked receipt is stricter and wants
    // estLivre.
    const TVOZaECFEstado estado = GetEstado();
    if (estado != estLivre && estado != estRequerZ && estado != estRequerX)
        throw EVOZaECFErro(kNaoLivre);

    ZeraBuffer();
    // taken before the counters move, so a report that did not print takes its numbers back
    GuardaVariaveis();
    try {
        // GNF is shared with the linked receipt, while GRG and CER move here. GRG runs on, but
        // ReducaoZ sets CER back to zero, so CER counts the reports since the last Z.
        ++fsNumGNF;
        ++fsNumGRG;
        ++fsNumCER;
        // Built after the counters have moved, so the heading carries this report's own numbers: a
        // GNF of 41 before the call prints as GNF:000042.
        fsBuffer << Centraliza(QStringLiteral("GNF:") + ZeroEsquerda(fsNumGNF, 6) + QString(9, QLatin1Char(' ')) +
                                   QStringLiteral("GRG:") + ZeroEsquerda(fsNumGRG, 6),
                               fpColunas);
        fsBuffer << Linha(fpColunas, QLatin1Char('-'));
        fsBuffer << Centraliza(QStringLiteral("NAO E DOCUMENTO FISCAL"), fpColunas);
        fsBuffer << LinhaExpandida(Centraliza(QStringLiteral("RELATORIO GERENCIAL"), ColunasExpandido()));
        fsBuffer << QString();

        // This also drops the last receipt's payments. Once a management report has opened,
        // AbreCupomVinculado finds none and refuses, so linked receipts have to come before it.
        fsItensCupom.clear();
        fsPagamentosCupom.clear();
        fsCNFCupom.clear();
        fsTotalPago = plat::Decimal();
        fsSubTotal = plat::Decimal();
        fpEstado = estRelatorio;
        IniciaDocumento(false);
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

void TVOZaECFNaoFiscal::LinhaRelatorioGerencial(const QByteArray& Linha, int)
{
    // The bytes are decoded before wrapping, so fpColunas counts characters and not bytes. The
    // line feeds become CR LF after the wrapping, which puts in line feeds of its own. The text
    // goes straight to the printer without passing through fsBuffer.
    QString texto = QuebraLinhas(DecodificarPaginaDeCodigoECF(Linha), fpColunas);
    texto.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EnviaTexto(texto);
}

void TVOZaECFNaoFiscal::LinhaCupomVinculado(const QByteArray& Linha)
{
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFNaoFiscal::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString&,
                                           const plat::Decimal& Valor)
{
    if (COO.trimmed().isEmpty())
        throw EVOZaECFErro(QStringLiteral("COO inválido"));
    if (GetEstado() != estLivre)
        throw EVOZaECFErro(kNaoLivre);
    // The payments of the last receipt stay in memory until another document opens. An empty list
    // means that there is nothing to link to.
    if (fsPagamentosCupom.empty())
        throw EVOZaECFErro(QStringLiteral("Ultimo Documento não é Cupom"));
    // Padded to the six digits in which a COO is printed: "123" becomes "000123".
    const QString coo = AlinhaDireita(COO.trimmed(), 6, QLatin1Char('0'));
    const int posFPG = PosicaoFormaPagamento(CodFormaPagto);
    if (posFPG < 0)
        throw EVOZaECFErro(QStringLiteral("Posição de Pagamento: ") + CodFormaPagto + QStringLiteral(" inválida"));
    const QString descricao = fsFormasPagamento[size_t(posFPG)].fsDescricao;
    // The form must be one that the last receipt was paid with, not merely one that exists in the
    // table. Both sides are positions in fsFormasPagamento, so the comparison does not depend on
    // how the code was written.
    if (std::none_of(fsPagamentosCupom.begin(), fsPagamentosCupom.end(),
                     [&](const TVOZaECFNaoFiscalPagamentoCupom& p) { return p.fsPosFPG == posFPG; }))
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: ") + descricao +
                           QStringLiteral(" não foi utilizada no Cupom anterior"));
    // the last receipt's total, as the snapshot of its closing holds it
    const plat::Decimal totalCompra = fswSubTotal;

    ZeraBuffer();
    // This overwrites the snapshot, fswSubTotal included, which is why totalCompra is read before
    // it. Moving that reading below this line would lose the total of the purchase.
    GuardaVariaveis();
    try {
        ++fsNumGNF;
        ++fsNumCDC;
        fsBuffer << Centraliza(QStringLiteral("GNF:") + ZeroEsquerda(fsNumGNF, 6) + QString(9, QLatin1Char(' ')) +
                                   QStringLiteral("CDC:") + ZeroEsquerda(fsNumCDC, 6),
                               fpColunas);
        fsBuffer << QString();
        fsBuffer << Centraliza(QStringLiteral("COMPROVANTE NAO FISCAL VINCULADO"), fpColunas);
        fsBuffer << QString();
        fsBuffer << Justifica(QStringLiteral("COO do documento de compra:|") + coo, fpColunas);
        fsBuffer << Justifica(QStringLiteral("VALOR TOTAL DA COMPRA   R$:|") + Formata(totalCompra, "##,###,##0.00"),
                              fpColunas);
        // The 23 characters of the description and one blank put "R$:" in the same column as the
        // line above, whose label has 21 characters and three blanks.
        fsBuffer << Justifica(AlinhaEsquerda(descricao, 23) + QStringLiteral(" R$:|") + Formata(Valor, "##,###,##0.00"),
                              fpColunas);
        fsBuffer << QString();

        // Emptying the payments means that one receipt gets one linked receipt here: a second call
        // is refused because fsPagamentosCupom is empty.
        fsItensCupom.clear();
        fsPagamentosCupom.clear();
        fsCNFCupom.clear();
        fsTotalPago = plat::Decimal();
        fsSubTotal = plat::Decimal();
        // The same state as the management report, so FechaRelatorio closes both kinds of
        // document.
        fpEstado = estRelatorio;
        IniciaDocumento(false);
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

void TVOZaECFNaoFiscal::FechaRelatorio()
{
    // With no report open this does nothing and raises nothing, so a second call prints no second
    // footer.
    if (GetEstado() != estRelatorio)
        return;
    ZeraBuffer();
    GeraRodape();
    ImprimeContinuacao();

    // a closing that did not reach the state file is not taken as done: the report stays open
    GuardaVariaveis();
    try {
        fpEstado = estLivre;
        GravaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

// --- drawer and cutter ---------------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::AbreGaveta()
{
    // Looked up at first use and then kept, so a later change of the setting is not seen while the
    // field holds a command. An empty result is looked up again at the next call.
    if (fsGavetaCmd.isEmpty())
        fsGavetaCmd = ComandoINI(QStringLiteral("Comando_Abrir_Gaveta"), QByteArrayLiteral("\x1Bv\x96"));
    EnviaTexto(fsGavetaCmd);
}

void TVOZaECFNaoFiscal::CortaPapel(bool CorteParcial)
{
    // Both commands are loaded together: if either of them is empty, both are read again.
    if (fsCortaPapelCompletoCmd.isEmpty() || fsCortaPapelParcialCmd.isEmpty()) {
        fsCortaPapelCompletoCmd =
            ComandoINI(QStringLiteral("Comando_Corta_Papel_Completo"), QByteArrayLiteral("\x1Bw"));
        fsCortaPapelParcialCmd =
            ComandoINI(QStringLiteral("Comando_Corta_Papel_Parcial"), QByteArrayLiteral("\x1Bm"));
    }
    EnviaTexto(CorteParcial ? fsCortaPapelParcialCmd : fsCortaPapelCompletoCmd);
    // the blade's own time before the next line
    plat::Esperar(100);
}

// --- X reading and Z reduction --------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::GeraTotaisLeitura()
{
    const auto linha = [&](const QString& Texto) { fsBuffer << Justifica(Texto, fpColunas); };
    const auto titulo = [&](const QString& Texto) { fsBuffer << Titulo(Texto, fpColunas); };

    // both sums to the cent after each addition, so they agree with every day total shown
    plat::Decimal vendaDia;
    // The sum takes in all the entries of the table, the three non-taxed ones included. It is
    // printed twice, as the gross sales of the day and as the total that closes the rates.
    for (const TVOZaECFNaoFiscalAliquota& a : fsAliquotas)
        vendaDia = Centavos(vendaDia + a.fsTotalDia);

    fsBuffer << Linha(fpColunas, QLatin1Char('-'));
    titulo(QStringLiteral(" Contadores "));
    linha(QStringLiteral("Reducoes Z:|") + ZeroEsquerda(fsReducoesZ, 4));
    linha(QStringLiteral("Leitura  X:|") + ZeroEsquerda(fsLeiturasX, 6));
    linha(QStringLiteral("Cancelamentos de Cupom:|") + ZeroEsquerda(fsCuponsCancelados, 6));
    linha(QStringLiteral("COO do Primeiro Cupom:|") + ZeroEsquerda(fsCOOInicial, 6));
    linha(QStringLiteral("COO do Ultimo Cupom:|") + ZeroEsquerda(fsCOOFinal, 6));
    titulo(QStringLiteral(" Totalizadores "));
    linha(QStringLiteral("Totalizador Geral:|") + DinheiroLeitura(fsGrandeTotal));
    linha(QStringLiteral("Venda Bruta Diaria:|") + DinheiroLeitura(vendaDia));
    titulo(QStringLiteral("Total Vendido por Aliquota"));
    // The printed order is not that of the table: position 0 is FF, 1 is NN and 2 is II.
    // AchaICMSAliquota relies on the same positions with its codes 01, 02 and 03.
    linha(QStringLiteral("Substituicao Tributaria (FF)|") + DinheiroLeitura(TotalDiaAliquota(0)));
    linha(QStringLiteral("Isencao (II)|") + DinheiroLeitura(TotalDiaAliquota(2)));
    linha(QStringLiteral("Nao Incidencia (NN)|") + DinheiroLeitura(TotalDiaAliquota(1)));
    // Taxed rates start at position 3, after the three fixed entries. The number printed is the
    // position itself, so the fourth entry prints as 03 while its code in the rate list is 04.
    for (size_t i = 3; i < fsAliquotas.size(); ++i) {
        const TVOZaECFNaoFiscalAliquota& a = fsAliquotas[i];
        linha(ZeroEsquerda(qint64(i), 2) + QLatin1Char('|') + (a.fsISS ? QStringLiteral("S") : QStringLiteral("T")) +
              Formata(a.fsAliquota, "#0.00") + QStringLiteral("%|") + DinheiroLeitura(a.fsTotalDia));
    }
    linha(QStringLiteral("Total Cancelado R$|") + DinheiroLeitura(fsCuponsCanceladosTotal));
    linha(QStringLiteral("T O T A L   R$|") + DinheiroLeitura(vendaDia));
    titulo(QStringLiteral(" Relatorio Gerencial "));
    linha(QStringLiteral(" Relatorio Geral:|") + ZeroEsquerda(fsNumCER, 6));
    titulo(QStringLiteral("Formas de Pagamento"));
    for (const TVOZaECFNaoFiscalFormaPagamento& f : fsFormasPagamento)
        linha(f.fsIndice + QStringLiteral("  ") + AlinhaEsquerda(f.fsDescricao, 20) + QLatin1Char('|') +
              DinheiroLeitura(f.fsTotalDia));
    titulo(QStringLiteral("Comprovantes nao Fiscal"));
    for (const TVOZaECFNaoFiscalComprovanteNaoFiscal& c : fsComprovantesNaoFiscais)
        linha(c.fsIndice + QStringLiteral("  ") + AlinhaEsquerda(c.fsDescricao, 20) + QLatin1Char('|') +
              DinheiroLeitura(c.fsTotalDia));
    GeraRodape();
}

void TVOZaECFNaoFiscal::LeituraX()
{
    ExecutaLeituraX();
}

void TVOZaECFNaoFiscal::ExecutaLeituraX()
{
    // the first X of a day after a Z opens that day, so the block of the Z does not stop it
    if (GetEstado() != estRequerX)
        TestaPodeAbrirCupom();
    ZeraBuffer();
    fsBuffer << LinhaExpandida(Centraliza(QStringLiteral("LEITURA X"), ColunasExpandido()));
    GeraTotaisLeitura();

    GuardaVariaveis();
    try {
        // Read before fpEstado becomes estLivre, because the argument of IniciaDocumento depends
        // on the state that the reading found.
        const TVOZaECFEstado estado = GetEstado();
        fsItensCupom.clear();
        fsPagamentosCupom.clear();
        fsCNFCupom.clear();
        ++fsLeiturasX;
        fsTotalPago = plat::Decimal();
        fsSubTotal = plat::Decimal();
        fpEstado = estLivre;
        IniciaDocumento(estado == estRequerZ || estado == estRequerX);
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

void TVOZaECFNaoFiscal::ReducaoZ(const QDateTime&)
{
    // The state is read once and kept: it decides the refusals here and, after the totals have
    // been built, which state the reduction leaves behind.
    const TVOZaECFEstado estado = GetEstado();
    if (estado == estBloqueada)
        throw EVOZaECFErro(QStringLiteral("Dia já foi fechado. Redução Z já emitida"));
    if (estado != estLivre && estado != estRequerZ)
        throw EVOZaECFErro(kNaoLivre + QStringLiteral(" Cancele o último Documento"));
    ZeraBuffer();
    fsBuffer << LinhaExpandida(Centraliza(QStringLiteral("REDUCAO Z"), ColunasExpandido()));
    // The totals must be written to the buffer before the block below sets them to zero. The Z
    // counter also moves later, so the reading shows the number of reductions before this one.
    GeraTotaisLeitura();

    GuardaVariaveis();
    try {
        fsItensCupom.clear();
        fsPagamentosCupom.clear();
        fsCNFCupom.clear();
        ++fsReducoesZ;
        if (estado == estRequerZ) {
            // the Z of a day left open: today is free for sales
            fpEstado = estLivre;
            fsDia = plat::Agora();
        } else {
            // The Z of the current day blocks the printer, and the first check of this method then
            // refuses another one.
            fpEstado = estBloqueada;
        }
        // the grand total and the document counters run on; the day starts from nothing
        fsTotalPago = plat::Decimal();
        fsSubTotal = plat::Decimal();
        fsCuponsCancelados = 0;
        fsCuponsCanceladosTotal = plat::Decimal();
        fsVendaBruta = plat::Decimal();
        // CER starts again with each day, while GNF, GRG and CDC are left alone here.
        fsNumCER = 0;
        for (TVOZaECFNaoFiscalAliquota& a : fsAliquotas)
            a.fsTotalDia = plat::Decimal();
        for (TVOZaECFNaoFiscalFormaPagamento& f : fsFormasPagamento)
            f.fsTotalDia = plat::Decimal();
        for (TVOZaECFNaoFiscalComprovanteNaoFiscal& c : fsComprovantesNaoFiscais)
            c.fsTotalDia = plat::Decimal();
        IniciaDocumento(true);
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}
