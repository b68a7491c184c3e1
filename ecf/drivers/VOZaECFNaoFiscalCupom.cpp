// The emulator's document frame (header, footer, the opening every document shares), its day and
// state rules, the getters of its identity and counters, and the sale receipt.
//
// Every document operation checks the state first and raises before anything is printed; then it
// prints its lines, and only then changes the state between a snapshot and a save. When the change
// or the save fails, the snapshot comes back (which also saves it again and empties the buffer) and
// the error goes on to the caller: the sale road then reads the state and cancels, instead of going
// on with totals that differ from the paper.
#include "VOZaECFNaoFiscal.h"

#include <Formatos.h>
#include <Relogio.h>
#include <TextoAnsi.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFTabelas.h>

using namespace naofiscal;

// Named, not anonymous: the drivers of the family are compiled together.
namespace NaoFiscalCupom {

const QString kVersao = QStringLiteral("0.9.0a");

// Numbers on paper always with a decimal comma and full-stop thousands, whatever the machine's locale.
QString Formata(const plat::Decimal& Valor, const char* Mascara)
{
    return plat::FormatarMascaraBrasil(Valor, QString::fromLatin1(Mascara));
}

// Money with exactly two decimals and at least one digit before the comma: 1234.5 prints as
// 1.234,50 and half a real as 0,50.
QString Dinheiro(const plat::Decimal& Valor)
{
    return Formata(Valor, "#,###,##0.00");
}

QString DataCurta(const QDateTime& Momento)
{
    return Momento.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// The running totals of this driver pass through here after each sum, so fractions of a cent do
// not pile up from one sale to the next.
plat::Decimal Centavos(const plat::Decimal& Valor)
{
    return Arredonda(Valor, 2);
}

// The product to the cent by ABNT NBR 5891: what lies beyond the second decimal is dropped below half
// a cent and raises it above; exactly half (nothing to speak of after the first dropped 5) raises
// only an odd cent.
plat::Decimal ArredondaABNT(const plat::Decimal& Valor)
{
    // Truncation goes toward zero, so for a negative value the remainder is negative too; its sign
    // is dropped below and the comparisons work on the size alone.
    const plat::Decimal truncado = Valor.arredondado(2, plat::Decimal::Arredondamento::Truncar);
    plat::Decimal resto = Valor - truncado;
    if (resto.sinal() < 0)
        resto = -resto;
    // The three constants are 0.005 (half a cent), 0.00001 (the slack within which a remainder
    // still counts as exactly half) and one cent carrying the sign of the value, so that raising
    // always moves away from zero.
    const plat::Decimal meio = plat::Decimal::deMantissa(5, 3);
    const plat::Decimal folga = plat::Decimal::deMantissa(1, 5);
    const plat::Decimal centavo = plat::Decimal::deMantissa(Valor.sinal() < 0 ? -1 : 1, 2);
    if (resto < meio)
        return truncado;
    // Clearly above half: 2.34501 leaves 0.00501, which passes half by the whole slack, and
    // becomes 2.35. With 2.345009 the excess is below the slack, so it goes on to the parity rule
    // and stays 2.34.
    if (resto - meio >= folga)
        return truncado + centavo;
    // The mantissa at two decimals is the number of cents: 2.345 truncates to 234, even, and stays
    // 2.34; 2.335 truncates to 233, odd, and becomes 2.34. The test is against zero because the
    // remainder of a negative odd number is -1.
    const bool impar = (truncado.arredondado(2).mantissa() % 2) != 0;
    return impar ? truncado + centavo : truncado;
}

}  // namespace NaoFiscalCupom

using namespace NaoFiscalCupom;

// --- document frame and day rules -------------------------------------------------------------------

void TVOZaECFNaoFiscal::GeraCabecalho(QStringList& Lista)
{
    // The lines are inserted from position 0 on, not appended, so whatever the list already holds
    // moves down below the header. CancelaCupom depends on this when it passes the print buffer
    // itself.
    int i = 0;
    for (; i < fsCabecalho.size(); ++i) {
        QString linha = Centraliza(fsCabecalho[i], fpColunas);
        // The command is put in after centring, so that its characters do not count as columns of
        // the line.
        if (i == 0)
            linha.prepend(TextoComando(fsCmdImpCondensado));
        Lista.insert(i, linha);
    }
    const QDateTime agora = plat::Agora();
    // Without summer time a blank takes the place of the V, which keeps the date field the same
    // width in both cases.
    const QString dataHora = DataCurta(agora) + QLatin1Char(' ') + agora.time().toString(QStringLiteral("HH:mm:ss")) +
                             (fsVERAO ? QStringLiteral("V") : QStringLiteral(" "));
    // The number printed is the current counter, so the caller must have raised fsNumCupom before
    // asking for the header.
    Lista.insert(i, Justifica(dataHora + QStringLiteral("|COO:") + ZeroEsquerda(fsNumCupom, 6), fpColunas));
}

// Only appends to fsBuffer; the caller prints it. The operations that close a document call this
// last, since the blank lines at its end separate one receipt from the next.
void TVOZaECFNaoFiscal::GeraRodape()
{
    const QDateTime agora = plat::Agora();
    fsBuffer << Linha(fpColunas, QLatin1Char('-'));
    fsBuffer << Justifica(QStringLiteral("N.Serie ") + AlinhaEsquerda(fsNumSerie, 21) + QStringLiteral("|Maq ") +
                              AlinhaEsquerda(fsNumECF, 3) + QStringLiteral("|v") + kVersao,
                          fpColunas);
    fsBuffer << Justifica(QStringLiteral("Oper. ") + AlinhaEsquerda(fsOperador, 15) + QLatin1Char('|') +
                              agora.toString(QStringLiteral("dd/MM/yy HH:mm:ss")) +
                              (fsVERAO ? QStringLiteral("V") : QStringLiteral(" ")),
                          fpColunas);
    fsBuffer << Centraliza(QStringLiteral("** N A O   E   C U P O M   F I S C A L **"), fpColunas);
    fsBuffer << Linha(fpColunas, QLatin1Char('='));
    for (int i = 0; i < fsLinhasEntreCupons; ++i)
        fsBuffer << QString();
}

// Raises the counters and does not undo them itself: the caller must have taken its snapshot
// before the call and restore it if this raises. The lines of the document must already be in
// fsBuffer, because they are printed here, right after the header.
void TVOZaECFNaoFiscal::IniciaDocumento(bool NovoDia)
{
    const QDateTime agora = plat::Agora();
    // The comparison takes in the time as well as the date, so a clock set back to before the
    // moment kept in fsDia is refused even within the same day.
    if (agora < fsDia)
        throw EVOZaECFErro(QStringLiteral("Erro ! A Data da Impressora: ") + DataCurta(fsDia) +
                           QStringLiteral("\u201A maior do que a Data atual: ") + DataCurta(agora));
    if (!EmLinha(1))
        throw EVOZaECFErro(QStringLiteral("Impressora: ") + fpModeloStr + QStringLiteral(" não está pronta."));

    // The counter goes up before the header is built, because the header prints it. The last COO
    // of the day follows it, and the first one is set only when this document opens the day.
    ++fsNumCupom;
    fsCOOFinal = fsNumCupom;
    if (NovoDia) {
        fsDia = agora;
        fsCOOInicial = fsNumCupom;
    }
    QStringList cabecalho;
    GeraCabecalho(cabecalho);
    // The header goes straight to the printer, apart from fsBuffer, and has to come out before the
    // buffer with the body of the document.
    ImprimeLinhas(cabecalho);
    GravaArqBuffer();
    GravaEImprimeBuffer();
}

// Saves the state first and prints after, so once the paper comes out the state file already holds
// the document. The buffer is emptied on both roads, and the error that reaches the caller is the
// one from the save or the print.
void TVOZaECFNaoFiscal::GravaEImprimeBuffer()
{
    try {
        GravaArqINI();
        ImprimeBuffer();
    } catch (...) {
        try {
            ZeraBuffer();
        } catch (...) {
            // the first failure is the one that tells; the snapshot's restore empties the buffer again
        }
        throw;
    }
    ZeraBuffer();
}

// Prints lines that continue an open document, without saving any state. On success the buffer
// keeps its lines, which is why each operation that calls this starts with ZeraBuffer; otherwise
// the earlier lines would be printed again.
void TVOZaECFNaoFiscal::ImprimeContinuacao()
{
    try {
        ImprimeBuffer();
    } catch (...) {
        try {
            ZeraBuffer();
        } catch (...) {
        }
        throw;
    }
}

// More than a getter: it brings the state up to date with the calendar and saves it when it
// changed. The operations compare its result, not fpEstado, so that a change of day is noticed
// before they act.
TVOZaECFEstado TVOZaECFNaoFiscal::GetEstado()
{
    // without a state file there is no state to derive, and nothing to save it in
    if (!fpAtivo)
        return fpEstado;
    TVOZaECFEstado s = fpEstado;
    // Depends on the order of the enumeration: any state placed before estLivre is turned into
    // estLivre, and only the others go through the day rules.
    if (s >= estLivre) {
        const bool diaSeguinte = plat::Hoje() > fsDia.date();
        // Once the calendar date is past that of fsDia, every state except these two becomes
        // estRequerZ, an open sale included. Only the dates are compared, so the hour of the
        // opening does not matter.
        if (diaSeguinte && s != estBloqueada && s != estRequerX)
            s = estRequerZ;
        // A blocked day ends with the change of date, and the new day then asks for its X first.
        // The test above leaves estBloqueada out so that it can reach this one.
        if (s == estBloqueada && diaSeguinte)
            s = estRequerX;
    } else {
        s = estLivre;
    }
    // The file is written only when the state really changed, so repeated queries cost nothing. If
    // the save fails, the old state comes back and the next call derives and tries to save again.
    if (s != fpEstado) {
        const TVOZaECFEstado antes = fpEstado;
        fpEstado = s;
        try {
            GravaArqINI();
        } catch (...) {
            fpEstado = antes;
            throw;
        }
    }
    return s;
}

bool TVOZaECFNaoFiscal::GetHorarioVerao() { return fsVERAO; }

void TVOZaECFNaoFiscal::MudaHorarioVerao()
{
    // The file is written from the members, so the flag has to change before the save; turning it
    // again in the handler brings back the earlier value.
    fsVERAO = !fsVERAO;
    try {
        GravaArqINI();
    } catch (...) {
        fsVERAO = !fsVERAO;
        throw;
    }
}

void TVOZaECFNaoFiscal::MudaHorarioVerao(bool EHorarioVerao)
{
    if (EHorarioVerao != GetHorarioVerao())
        MudaHorarioVerao();
}

// The same flag that makes CalculaTotalItem choose between rounding and truncating.
bool TVOZaECFNaoFiscal::GetArredonda() { return fpArredondaItemMFD; }
QDateTime TVOZaECFNaoFiscal::GetDataMovimento() { return fsDia; }
QString TVOZaECFNaoFiscal::GetNumCupom() { return ZeroEsquerda(fsNumCupom, 6); }
QString TVOZaECFNaoFiscal::GetNumGNF() { return ZeroEsquerda(fsNumGNF, 6); }
QString TVOZaECFNaoFiscal::GetNumGRG() { return ZeroEsquerda(fsNumGRG, 6); }
QString TVOZaECFNaoFiscal::GetNumCDC() { return ZeroEsquerda(fsNumCDC, 6); }
QString TVOZaECFNaoFiscal::GetNumCCF() { return ZeroEsquerda(fsNumCCF, 6); }
QString TVOZaECFNaoFiscal::GetNumCRO() { return ZeroEsquerda(fsCRO, 3); }
QString TVOZaECFNaoFiscal::GetNumECF() { return fsNumECF; }
QString TVOZaECFNaoFiscal::GetNumSerie() { return fsNumSerie; }
QString TVOZaECFNaoFiscal::GetIE() { return fsIE; }
QString TVOZaECFNaoFiscal::GetCNPJ() { return fsCNPJ; }
QString TVOZaECFNaoFiscal::GetIM() { return fsIM; }
QString TVOZaECFNaoFiscal::GetPAF() { return fsPAF; }
QString TVOZaECFNaoFiscal::GetUsuarioAtual() { return QStringLiteral("0001"); }
QString TVOZaECFNaoFiscal::GetSubModeloECF() { return QStringLiteral("BETA"); }
QString TVOZaECFNaoFiscal::GetNumVersao() { return kVersao; }

QDateTime TVOZaECFNaoFiscal::GetDataHoraSB()
{
    return QDateTime(QDate(2004, 7, 19), QTime(8, 7, 0));
}

QByteArray TVOZaECFNaoFiscal::GetCliche()
{
    // Each line ends in CR LF, the last one too, and the conversion to ANSI is made once, on the
    // whole text.
    QString r;
    for (const QString& linha : fsCabecalho)
        r += Centraliza(linha, fpColunas) + QStringLiteral("\r\n");
    return plat::TextoParaAnsi(r);
}

plat::Decimal TVOZaECFNaoFiscal::GetGrandeTotal() { return Centavos(fsGrandeTotal); }
plat::Decimal TVOZaECFNaoFiscal::GetVendaBruta() { return Centavos(fsVendaBruta); }
plat::Decimal TVOZaECFNaoFiscal::GetSubtotal() { return Centavos(fsSubTotal); }
plat::Decimal TVOZaECFNaoFiscal::GetTotalPago() { return Centavos(fsTotalPago); }

// A rate table too short for the position gives zero instead of an error. Only the upper end is
// tested, so the position must not be negative.
plat::Decimal TVOZaECFNaoFiscal::TotalDiaAliquota(int Posicao) const
{
    return Posicao < int(fsAliquotas.size()) ? Centavos(fsAliquotas[size_t(Posicao)].fsTotalDia) : plat::Decimal();
}

// The first three positions of the rate table have fixed meanings: 0 for tax substitution, 1 for
// not taxed, 2 for exempt. VendeItem counts on the same order when it prints their description
// instead of a percentage.
plat::Decimal TVOZaECFNaoFiscal::GetTotalSubstituicaoTributaria() { return TotalDiaAliquota(0); }
plat::Decimal TVOZaECFNaoFiscal::GetTotalNaoTributado() { return TotalDiaAliquota(1); }
plat::Decimal TVOZaECFNaoFiscal::GetTotalIsencao() { return TotalDiaAliquota(2); }
// Cancelled items count as well, since they stay in the list with quantity 0.
int TVOZaECFNaoFiscal::GetNumUltItem() { return int(fsItensCupom.size()); }

// --- sale receipt -------------------------------------------------------------------------------------

void TVOZaECFNaoFiscal::GeraTituloCupom()
{
    fsBuffer << Centraliza(QStringLiteral("COMPROVANTE  * NAO FISCAL *"), fpColunas);
    fsBuffer << fsCabecalhoItem;
}

plat::Decimal TVOZaECFNaoFiscal::CalculaTotalItem(const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario) const
{
    // The product is kept whole until the choice below: 1.5 x 1.25 gives 1.875, which becomes 1.88
    // when rounding and 1.87 when truncating. CancelaItemVendido calls this again to find what the
    // item had added, so the flag must not change while a receipt is open.
    const plat::Decimal produto = Qtd * ValorUnitario;
    if (fpArredondaItemMFD)
        return ArredondaABNT(produto);
    return produto.arredondado(2, plat::Decimal::Arredondamento::Truncar);
}

QString TVOZaECFNaoFiscal::LinhaExpandida(const QString& Texto) const
{
    // The text must already be laid out to ColunasExpandido, as the callers do; the two commands
    // around it are not part of that width.
    return TextoComando(fsCmdImpExpandidoUmaLinha) + Texto + TextoComando(fsCmdImpFimExpandido);
}

void TVOZaECFNaoFiscal::AdicionaEmPedacos(const QString& Texto)
{
    // With 48 columns, a text of 100 characters gives lines of 48, 48 and 4; an empty text adds no
    // line. The column count must be above zero, or the loop would not advance.
    for (qsizetype i = 0; i < Texto.size(); i += fpColunas)
        fsBuffer << Texto.mid(i, fpColunas);
}

void TVOZaECFNaoFiscal::AbreCupom()
{
    TestaPodeAbrirCupom();
    ZeraBuffer();
    // The consumer block needs a document; name and address are printed only along with it, each
    // when filled in.
    if (!fpConsumidor->Documento().isEmpty()) {
        fsBuffer << Linha(fpColunas, QLatin1Char('-'));
        fsBuffer << AlinhaEsquerda(QStringLiteral("CPF/CNPJ consumidor: ") + fpConsumidor->Documento(), fpColunas);
        if (!fpConsumidor->Nome().isEmpty())
            fsBuffer << AlinhaEsquerda(QStringLiteral("Nome: ") + fpConsumidor->Nome(), fpColunas);
        if (!fpConsumidor->Endereco().isEmpty())
            fsBuffer << AlinhaEsquerda(QStringLiteral("Endereco: ") + fpConsumidor->Endereco(), fpColunas);
        fsBuffer << Linha(fpColunas, QLatin1Char('-'));
    }
    GeraTituloCupom();

    // The snapshot comes before the first change, so a failed opening also gives back the items
    // and payments of the previous receipt, which CancelaCupom needs to cancel it.
    GuardaVariaveis();
    try {
        fsItensCupom.clear();
        fsPagamentosCupom.clear();
        fsCNFCupom.clear();
        fsTotalPago = plat::Decimal();
        fsSubTotal = plat::Decimal();
        // State and CCF change before IniciaDocumento because it is the one that saves: the file
        // must already show an open sale when the header is on paper.
        fpEstado = estVenda;
        ++fsNumCCF;
        IniciaDocumento(false);
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
    // Marked only after the opening went through; a failed one leaves the consumer still to be
    // sent.
    fpConsumidor->SetEnviado(true);
}

void TVOZaECFNaoFiscal::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                                  const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                                  const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                                  const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int)
{
    if (GetEstado() != estVenda)
        throw EVOZaECFErro(QStringLiteral("O Estado da Impressora nao é \"VENDA\" Cupom não Aberto"));
    if (Qtd <= plat::Decimal() || ValorUnitario <= plat::Decimal() || Descricao.isEmpty() || Codigo.isEmpty())
        throw EVOZaECFErro(QStringLiteral("Erro. Parâmetros inválidos."));
    bool ok = false;
    // The rate arrives as a position counted from 1: "4" is index 3 of the table. Text that is not
    // a number, zero and positions past the end are refused together.
    const int posAliq = AliquotaECF.toInt(&ok) - 1;
    if (!ok || posAliq < 0 || posAliq >= int(fsAliquotas.size()))
        throw EVOZaECFErro(QStringLiteral("Aliquota ") + AliquotaECF + QStringLiteral(" Inválida"));
    const TVOZaECFNaoFiscalAliquota& aliquota = fsAliquotas[size_t(posAliq)];

    // The first three positions print their description; the others print S for ISS or T, followed
    // by the rate. A rate of 18 gives T18,00%, exactly the seven columns of the field.
    const QString textoAliquota =
        posAliq <= 2 ? Centraliza(aliquota.fsDescricao, 7)
                     : Centraliza((aliquota.fsISS ? QStringLiteral("S") : QStringLiteral("T")) +
                                      Formata(aliquota.fsAliquota, "#0.00") + QLatin1Char('%'),
                                  7);
    // Decimals are printed only when there are any: a quantity of 2 prints as 2 and 1.5 as 1,500.
    // The unit price below does likewise with its third decimal.
    const QString textoQtd = Qtd == Qtd.arredondado(0) ? Formata(Qtd, "#######0") : Formata(Qtd, "###0.000");
    const QString textoPreco =
        ValorUnitario == ValorUnitario.arredondado(2) ? Formata(ValorUnitario, "#####0.00") : Formata(ValorUnitario, "####0.000");
    const plat::Decimal total = CalculaTotalItem(Qtd, ValorUnitario);

    // the adjustment: p in percent, m in money, both negative for a discount
    plat::Decimal p, m;
    QString rotulo;
    const bool ajuste = ValorDescontoAcrescimo > plat::Decimal();
    if (ajuste) {
        const plat::Decimal& v = ValorDescontoAcrescimo;
        // Both branches first compute a discount. On an item of 50.00, 10 percent gives p = -10
        // and m = -5.00; 5.00 in money gives m = -5.00 and p = -(500 / 50) = -10.
        if (TipoDescontoAcrescimo == QLatin1String("%")) {
            p = -v;
            // The amount keeps a third decimal here; it is brought to cents only when added to the
            // item total to form the base.
            m = -Arredonda(v * total * plat::Decimal::deMantissa(1, 2), 3);
        } else {
            // a money adjustment on an item of 0,00 has no percentage to show
            if (total.ehZero())
                throw EVOZaECFErro(QStringLiteral("Erro. Parâmetros inválidos."));
            m = -v;
            p = -(v * 100).dividido(total, 2);
        }
        rotulo = QStringLiteral("DESCONTO");
        // Whatever is not "D" counts as a surcharge, and the signs turn positive.
        if (DescontoAcrescimo != QLatin1String("D")) {
            rotulo = QStringLiteral("ACRESCIMO");
            m = -m;
            p = -p;
        }
        // The limit holds for surcharges as well as discounts, and is tested here because after
        // the item is printed it could no longer be refused cleanly.
        if ((p.sinal() < 0 ? -p : p) >= plat::Decimal(100))
            throw EVOZaECFErro(rotulo + QStringLiteral(" maior do que 99,99%"));
    }

    ZeraBuffer();
    // The line starts as a copy of the mask and gets one field per call. The untouched mask goes
    // along each time, since the line soon holds item text in which the field letters may also
    // occur.
    QString linha = fsMascaraItem;
    // The item joins the list only after printing, so its number is the current size plus one: 001
    // on an empty receipt.
    linha = PreencheMascaraItem(linha, fsMascaraItem, QLatin1Char('I'), false, ZeroEsquerda(qint64(fsItensCupom.size()) + 1, 3));
    linha = PreencheMascaraItem(linha, fsMascaraItem, QLatin1Char('C'), false, Codigo);
    linha = PreencheMascaraItem(linha, fsMascaraItem, QLatin1Char('D'), false, Descricao);
    linha = PreencheMascaraItem(linha, fsMascaraItem, QLatin1Char('Q'), false, textoQtd);
    linha = PreencheMascaraItem(linha, fsMascaraItem, QLatin1Char('U'), false, Unidade);
    linha = PreencheMascaraItem(linha, fsMascaraItem, QLatin1Char('V'), false, textoPreco);
    linha = PreencheMascaraItem(linha, fsMascaraItem, QLatin1Char('A'), false, textoAliquota);
    linha = PreencheMascaraItem(linha, fsMascaraItem, QLatin1Char('T'), true, Formata(total, "###,##0.00"));
    AdicionaEmPedacos(linha.trimmed());
    // What the item is worth after its adjustment: 50.00 with m = -5.00 gives 45.00. This value
    // goes into the rate's day total and the subtotal.
    const plat::Decimal base = ajuste ? Centavos(total + m) : total;
    if (ajuste)
        fsBuffer << Justifica(QLatin1Char('|') + rotulo + QLatin1Char('|') + Formata(p, "#0.00") + QStringLiteral("%|R$ ") +
                                  Formata(m, "##,##0.00") + QLatin1Char('|') + Formata(base, "###,##0.00"),
                              fpColunas);
    ImprimeContinuacao();

    GuardaVariaveis();
    try {
        TVOZaECFNaoFiscalItemCupom item;
        item.fsCodigo = Codigo;
        item.fsDescricao = Descricao;
        item.fsQtd = Qtd;
        item.fsValorUnit = ValorUnitario;
        item.fsPosAliq = posAliq;
        item.fsBaseICMS = base;
        // Kept with its sign, negative for a discount, so that the cancellation of the item can
        // simply add it to the total.
        item.fsDesconto = m;
        fsItensCupom.push_back(item);
        fsItensCount = int(fsItensCupom.size());
        // Grand total and gross sales take the full product, before any discount or surcharge,
        // while the rate's total and the subtotal take the adjusted base.
        const plat::Decimal bruto = Qtd * ValorUnitario;
        fsGrandeTotal = Centavos(fsGrandeTotal + bruto);
        fsVendaBruta = Centavos(fsVendaBruta + bruto);
        TVOZaECFNaoFiscalAliquota& a = fsAliquotas[size_t(posAliq)];
        a.fsTotalDia = Centavos(a.fsTotalDia + base);
        fsSubTotal = Centavos(fsSubTotal + base);

        // this item's keys only: a receipt of many items does not rewrite all of them at each sale
        TVOZaECFArquivoIni& ini = ArqINI();
        GravaItemINI(fsItensCount - 1);
        const QString variaveis = QStringLiteral("Variaveis");
        // Since the full save is not called here, every total changed above needs its own write
        // below; a new field changed in this block must be written here too, or the file falls
        // behind memory.
        ini.WriteDecimal(variaveis, QStringLiteral("SubTotal"), Centavos(fsSubTotal));
        ini.WriteDecimal(variaveis, QStringLiteral("GrandeTotal"), fsGrandeTotal);
        ini.WriteDecimal(variaveis, QStringLiteral("VendaBruta"), fsVendaBruta);
        ini.WriteDecimal(SecaoLista(QStringLiteral("Aliquota"), posAliq), QStringLiteral("TotalDia"), a.fsTotalDia);
        SalvaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

void TVOZaECFNaoFiscal::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray&)
{
    const TVOZaECFEstado estado = GetEstado();
    if (estado != estVenda && estado != estNaoFiscal)
        throw EVOZaECFErro(QStringLiteral("O Estado da Impressora nao é \"VENDA\" Cupom não Aberto"));
    // Besides refusing an empty receipt, this keeps the subtotal above zero for the division that
    // spreads the adjustment.
    if (fsSubTotal <= plat::Decimal())
        throw EVOZaECFErro(QStringLiteral("Nenhum Item foi vendido ainda"));

    ZeraBuffer();
    const plat::Decimal& d = DescontoAcrescimo;
    const plat::Decimal subtotal = fsSubTotal;
    if (!d.ehZero()) {
        fsBuffer << Justifica(QStringLiteral("SUBTOTAL   R$|") + Dinheiro(subtotal), fpColunas);
        fsBuffer << Justifica((d.sinal() < 0 ? QStringLiteral("Desconto ") : QStringLiteral("Acrescimo")) +
                                  QStringLiteral("  R$|") + Dinheiro(d),
                              fpColunas);
    }
    // The adjustment comes with its sign, negative for a discount, so one sum serves both cases:
    // 100.00 with -10.00 prints 90,00.
    fsBuffer << LinhaExpandida(Justifica(QStringLiteral("TOTAL  R$|") + Dinheiro(subtotal + d), ColunasExpandido()));
    ImprimeContinuacao();

    GuardaVariaveis();
    try {
        if (!d.ehZero()) {
            // the adjustment spread over the items in proportion to what each sold (a cancelled item
            // has quantity 0 and takes nothing)
            const plat::Decimal fracao = d.sinal() < 0 ? -d : d;
            for (TVOZaECFNaoFiscalItemCupom& item : fsItensCupom) {
                // With a subtotal of 100.00 and a discount of 10.00, an item of 2 x 30.00 takes 60
                // x 10 / 100 = 6.00, so its base and the day total of its rate both go down by
                // 6.00. The quotient keeps ten decimals and is rounded only in those sums.
                plat::Decimal a = (item.fsQtd * item.fsValorUnit * fracao).dividido(subtotal, 10);
                if (d.sinal() < 0)
                    a = -a;
                item.fsBaseICMS = Centavos(item.fsBaseICMS + a);
                TVOZaECFNaoFiscalAliquota& aliquota = AliquotaDoItem(item);
                aliquota.fsTotalDia = Centavos(aliquota.fsTotalDia + a);
            }
            fsItensCount = -1;
        }
        // From here on fsSubTotal is the amount to be paid: EfetuaPagamento compares against it
        // and FechaCupom demands it in full.
        fsSubTotal = Centavos(subtotal + d);
        fpEstado = estPagamento;
        fsTotalPago = plat::Decimal();
        GravaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

void TVOZaECFNaoFiscal::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                        const QByteArray& Observacao, bool, int)
{
    if (GetEstado() != estPagamento)
        throw EVOZaECFErro(QStringLiteral("O Estado da Impressora nao é \"PAGAMENTO\""));
    if (!(fsSubTotal > fsTotalPago))
        throw EVOZaECFErro(QStringLiteral("Total pago já foi atingido Cupom deve ser encerrado"));
    const int posFPG = PosicaoFormaPagamento(CodFormaPagto);
    if (posFPG < 0)
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento ") + CodFormaPagto + QStringLiteral(" Inválida"));

    ZeraBuffer();
    fsBuffer << Justifica(fsFormasPagamento[size_t(posFPG)].fsDescricao + QLatin1Char('|') + Dinheiro(Valor), fpColunas);
    // the component hands the observation over as UTF-8
    AdicionaEmPedacos(QString::fromUtf8(Observacao));
    // For a total of 90.00 with 50.00 already paid, a payment of 60.00 makes 110.00 here and a
    // change of 20.00 below.
    const plat::Decimal pago = Centavos(Valor + fsTotalPago);
    plat::Decimal troco;
    if (pago >= fsSubTotal) {
        QString linha;
        // The sum is worth a line only from the second payment on; the current one is not in the
        // list yet, so a non-empty list means an earlier payment.
        if (!fsPagamentosCupom.empty())
            linha = Justifica(QStringLiteral("SOMA  R$|") + Dinheiro(pago), fpColunas);
        // The pending sum line goes out first, so that the change comes below it; the line still
        // held at the end is added after this block.
        if (pago > fsSubTotal) {
            if (!linha.isEmpty())
                fsBuffer << linha;
            troco = Centavos(Valor + fsTotalPago - fsSubTotal);
            linha = LinhaExpandida(Justifica(QStringLiteral("TROCO  R$|") + Dinheiro(troco), ColunasExpandido()));
        }
        if (!linha.isEmpty())
            fsBuffer << linha;
    }
    ImprimeContinuacao();

    GuardaVariaveis();
    try {
        fsTotalPago = pago;
        TVOZaECFNaoFiscalFormaPagamento& forma = fsFormasPagamento[size_t(posFPG)];
        // The form is credited with all that was handed over, change included; the change is then
        // taken from cash. In the example above the form gains 60.00 and cash loses 20.00.
        forma.fsTotalDia = Centavos(forma.fsTotalDia + Valor);
        fsPagamentosCupom.push_back({Valor, posFPG});
        if (troco > plat::Decimal()) {
            // the change leaves the drawer in cash, the form at position 0
            TVOZaECFNaoFiscalFormaPagamento& dinheiro = fsFormasPagamento.at(0);
            dinheiro.fsTotalDia = Centavos(dinheiro.fsTotalDia - troco);
            // The change is recorded as a negative payment, so that CancelaCupom, which subtracts
            // every entry, puts it back into the cash total without a special case.
            fsPagamentosCupom.push_back({-troco, 0});
        }
        GravaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

void TVOZaECFNaoFiscal::FechaCupom(const QByteArray& Observacao, int)
{
    if (GetEstado() != estPagamento)
        throw EVOZaECFErro(QStringLiteral("O Estado da Impressora nao é \"PAGAMENTO\"Não houve SubTotal"));
    if (fsSubTotal > fsTotalPago)
        throw EVOZaECFErro(QStringLiteral("Total Pago é inferior ao Total do Cupom"));

    ZeraBuffer();
    fsBuffer << DecodificarPaginaDeCodigoECF(Observacao).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    GeraRodape();
    ImprimeContinuacao();

    GuardaVariaveis();
    try {
        // Items, payments and subtotal stay as they are, because a closed receipt can still be
        // cancelled and CancelaCupom works from them; AbreCupom is what clears them.
        fpEstado = estLivre;
        fsTotalPago = plat::Decimal();
        GravaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
    fpConsumidor->SetEnviado(true);
}

void TVOZaECFNaoFiscal::CancelaItemVendido(int NumItem)
{
    if (GetEstado() != estVenda)
        throw EVOZaECFErro(QStringLiteral("O Estado da Impressora nao é \"VENDA\""));
    if (fsItensCupom.empty())
        throw EVOZaECFErro(QStringLiteral("Nenhum Item foi vendido ainda"));
    const QString numero = ZeroEsquerda(NumItem, 3);
    if (NumItem < 1 || NumItem > int(fsItensCupom.size()))
        throw EVOZaECFErro(QStringLiteral("Item (") + numero + QStringLiteral(") fora da Faixa."));
    // Quantity 0 is the mark of a cancelled item, as VendeItem accepts none without a positive
    // quantity.
    if (fsItensCupom[size_t(NumItem - 1)].fsQtd.ehZero())
        throw EVOZaECFErro(QStringLiteral("Item (") + numero + QStringLiteral(") já foi cancelado."));

    ZeraBuffer();
    fsBuffer << QStringLiteral("CANCELADO ITEM: ") + numero;
    ImprimeContinuacao();

    GuardaVariaveis();
    try {
        TVOZaECFNaoFiscalItemCupom& item = fsItensCupom[size_t(NumItem - 1)];
        // Takes back what the sale added: an item of 50.00 with a discount of 5.00 gives 50.00 +
        // (-5.00) = 45.00. It has to run before the quantity is cleared, and the same holds for
        // the base below.
        fsSubTotal = Centavos(fsSubTotal - (CalculaTotalItem(item.fsQtd, item.fsValorUnit) + item.fsDesconto));
        // The item is emptied but not removed, so the numbers already printed for the following
        // items remain valid.
        item.fsQtd = plat::Decimal();
        TVOZaECFNaoFiscalAliquota& aliquota = AliquotaDoItem(item);
        aliquota.fsTotalDia = Centavos(aliquota.fsTotalDia - item.fsBaseICMS);
        // The day total of a rate is not allowed to go below zero.
        if (aliquota.fsTotalDia.sinal() < 0)
            aliquota.fsTotalDia = plat::Decimal();
        item.fsBaseICMS = plat::Decimal();

        TVOZaECFArquivoIni& ini = ArqINI();
        const QString secao = SecaoItem(NumItem - 1);
        // Only the keys that changed are written. Grand total and gross sales are not among them,
        // since a cancellation does not lower them.
        ini.WriteDecimal(secao, QStringLiteral("Qtd"), item.fsQtd);
        ini.WriteDecimal(secao, QStringLiteral("BaseICMS"), item.fsBaseICMS);
        ini.WriteDecimal(QStringLiteral("Variaveis"), QStringLiteral("SubTotal"), fsSubTotal);
        ini.WriteDecimal(SecaoLista(QStringLiteral("Aliquota"), item.fsPosAliq), QStringLiteral("TotalDia"),
                         aliquota.fsTotalDia);
        SalvaArqINI();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

void TVOZaECFNaoFiscal::CancelaCupom(int)
{
    const TVOZaECFEstado estado = GetEstado();
    // The lists outlive the closing of a receipt, so a closed one can be cancelled until they are
    // cleared. This function clears them itself, which makes a second cancellation in a row stop
    // here.
    if (fsItensCupom.empty() && estado != estVenda && fsCNFCupom.empty() && estado != estNaoFiscal)
        throw EVOZaECFErro(QStringLiteral("Último Documento não é Cupom"));

    ZeraBuffer();
    fsBuffer << LinhaExpandida(Centraliza(QStringLiteral("*** CUPOM CANCELADO ***"), ColunasExpandido()));

    GuardaVariaveis();
    try {
        if (estado == estVenda) {
            // During the sale no total has been printed yet, so it is placed ahead of the
            // cancellation line; in estPagamento, SubtotalizaCupom has already printed it.
            fsBuffer.prepend(LinhaExpandida(Justifica(QStringLiteral("TOTAL  R$|") + Dinheiro(fsSubTotal), ColunasExpandido())));
            GeraRodape();
        } else if (estado == estPagamento || estado == estNaoFiscal) {
            GeraRodape();
        } else {
            // the receipt was closed: a cancellation document of its own, with a COO but no date or
            // on-line check, and the day's last COO stays the receipt's
            ++fsNumCupom;
            // The buffer already holds the cancellation line, and the header is inserted above it.
            GeraCabecalho(fsBuffer);
            // The cancelled receipt is the document just before this one: after receipt 000120 the
            // cancellation is 000121 and prints 000120 here.
            fsBuffer << Justifica(QStringLiteral("COO do Cupom Cancelado:|") + ZeroEsquerda(fsNumCupom - 1, 6), fpColunas);
            fsBuffer << Justifica(QStringLiteral("Valor da Operacao  R$:|") + Dinheiro(fsSubTotal), fpColunas);
            fsBuffer << QString() << QStringLiteral("Nome do Consumidor:") << QString()
                     << QStringLiteral("Telefone do Cosumidor:") << QString();
            GeraRodape();
        }
        ++fsCuponsCancelados;
        // Must be read before fsSubTotal is cleared at the end of the block.
        fsCuponsCanceladosTotal += fsSubTotal;

        // the day totals give back what the receipt put in them; the grand total and the gross
        // sales never go down
        for (const TVOZaECFNaoFiscalItemCupom& item : fsItensCupom) {
            TVOZaECFNaoFiscalAliquota& a = AliquotaDoItem(item);
            a.fsTotalDia = Centavos(a.fsTotalDia - item.fsBaseICMS);
        }
        for (const TVOZaECFNaoFiscalPagamentoCupom& pagamento : fsPagamentosCupom) {
            TVOZaECFNaoFiscalFormaPagamento& f = fsFormasPagamento.at(size_t(pagamento.fsPosFPG));
            f.fsTotalDia = Centavos(f.fsTotalDia - pagamento.fsValorPago);
        }
        for (const TVOZaECFNaoFiscalCNFCupom& entrada : fsCNFCupom) {
            TVOZaECFNaoFiscalComprovanteNaoFiscal& c = fsComprovantesNaoFiscais.at(size_t(entrada.fsPosCNF));
            c.fsTotalDia = Centavos(c.fsTotalDia - entrada.fsValor);
        }
        fsItensCupom.clear();
        fsPagamentosCupom.clear();
        fsCNFCupom.clear();
        fpEstado = estLivre;
        fsSubTotal = plat::Decimal();

        // Here the state changes before the printing: the buffer was only being gathered until
        // now, and the cancelled state is saved just before the lines go to paper. A printing
        // failure therefore leads to the snapshot being restored.
        GravaArqBuffer();
        GravaEImprimeBuffer();
    } catch (...) {
        RestauraVariaveis();
        throw;
    }
}

TVOZaECFNaoFiscalAliquota& TVOZaECFNaoFiscal::AliquotaDoItem(const TVOZaECFNaoFiscalItemCupom& Item)
{
    // The access is bounds-checked, and the callers use it inside their try, so an item with a
    // position outside the rate table raises and brings the snapshot back.
    return fsAliquotas.at(size_t(Item.fsPosAliq));
}
