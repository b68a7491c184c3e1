// The DAV (pre-sale document) printed inside a managerial report: its header, its items and its
// totals, each step sent to the report as one text of lines ended by CR LF, with the formatting tags
// the report translates for the printer. Values are written with a decimal comma and no thousands
// separator, to the cent (quantities to three decimals), halves to even.
#include "VOZaECF.h"

using plat::Decimal;

namespace {

// Spaces after the text up to n characters, or its first n characters.
QString aDireita(const QString& texto, int n)
{
    // Cutting before padding makes the result exactly n characters: in four columns "AB" gets two
    // blanks and "ABCDE" becomes "ABCD".
    return texto.left(n).leftJustified(n, QLatin1Char(' '));
}

// Spaces before the text up to n characters, or its first n characters.
QString aEsquerda(const QString& texto, int n)
{
    // The cut keeps the beginning here too, so a text that is too long loses its end.
    return texto.left(n).rightJustified(n, QLatin1Char(' '));
}

// A value with `casas` decimals right-aligned in at least `largura` characters (a longer one is
// never cut: a total is printed whole).
QString valor(const Decimal& v, int casas, int largura = 0)
{
    // 1234.5 with two decimals in ten columns gives three blanks and "1234,50".
    return v.paraTextoBrasil(casas, false).rightJustified(largura, QLatin1Char(' '));
}

// At least three digits: item 7 is 007, item 1000 is printed whole.
QString numeroItem(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

const QString linhaSimples = QStringLiteral("</linha_simples>");

}  // namespace

void TVOZaECF::EnviarLinhasDAV(const QStringList& Linhas)
{
    QString texto;
    for (const QString& l : Linhas)
        texto += l + QStringLiteral("\r\n");
    // UTF-8 carries the accented letters of the fixed texts and of the customer's data.
    LinhaRelatorioGerencial(texto.toUtf8(), 0);
}

void TVOZaECF::DAV_Abrir(const QDateTime& AEmissao, const QString& ADescrDocumento, const QString& ANumero,
                         const QString& ASituacao, const QString& AVendedor, const QString& AObservacao,
                         const QString& ACNPJCPF, const QString& ANomeCliente, const QString& AEndereco,
                         const QString& ANumFabricacao, const QString& AMarca, const QString& AModelo,
                         const QString& AAno, const QString& APlaca, const QString& ARenavam, int AIndice)
{
    // Reset here as well as in DAV_Fechar, so a document that was never closed leaves no items or
    // total in this one.
    FDAVItemCount = 0;
    FDAVTotal = Decimal();

    QStringList l{linhaSimples, QStringLiteral("<ce>DOCUMENTO AUXILIAR DE VENDA</ce>"), linhaSimples,
                  QStringLiteral("<ce>") + ADescrDocumento + QStringLiteral(" N.") + ANumero + QStringLiteral("</ce>"),
                  linhaSimples, QStringLiteral("<ce>NÃO É DOCUMENTO FISCAL</ce>"),
                  QStringLiteral("<ce>NÃO COMPROVA PAGAMENTO</ce>"),
                  QStringLiteral("<ce>NÃO É VÁLIDO COMO RECIBO E COMO</ce>"),
                  QStringLiteral("<ce>GARANTIA DE MERCADORIA</ce>"), linhaSimples,
                  QStringLiteral("Emissao.: ") + AEmissao.toString(QStringLiteral("dd/MM/yyyy hh:mm"))};
    // The label takes 10 characters, so 38 more fill the 48 columns to which the closing totals
    // are also aligned.
    if (!AVendedor.isEmpty())
        l << QStringLiteral("Vendedor: ") + AVendedor.left(38);
    if (!ASituacao.isEmpty())
        l << QStringLiteral("Situacao: ") + ASituacao.left(38);
    if (!AObservacao.isEmpty())
        l << AObservacao;
    // The customer's lines are written even when their values are empty, unlike the optional
    // blocks around them.
    l << QString() << QStringLiteral("IDENTIFICACAO DO DESTINATÁRIO") << linhaSimples
      << QStringLiteral("CNPJ/CPF: ") + ACNPJCPF << QStringLiteral("Nome: ") + ANomeCliente
      << QStringLiteral("Endereço: ") + AEndereco;
    if (!ANumFabricacao.isEmpty())
        l << QString() << QStringLiteral("OBJETO DE CONSERTO") << linhaSimples << QStringLiteral("Núm. Fabricação:")
          << ANumFabricacao;
    // The labels are read as Latin-1 below, so they have to stay free of accents; the fixed texts
    // with accents are QStringLiteral for that reason.
    const std::pair<const char*, const QString*> veiculo[] = {
        {"Marca: ", &AMarca}, {"Modelo: ", &AModelo}, {"Ano: ", &AAno}, {"Placa: ", &APlaca}, {"Renavam: ", &ARenavam}};
    // One filled field is enough for the heading: a plate alone gives the title and a single line.
    if (std::any_of(std::begin(veiculo), std::end(veiculo), [](const auto& c) { return !c.second->isEmpty(); })) {
        l << QString() << QStringLiteral("VEÍCULO") << linhaSimples;
        for (const auto& [rotulo, texto] : veiculo)
            if (!texto->isEmpty())
                l << QString::fromLatin1(rotulo) + texto->left(38);
    }
    l << QString() << linhaSimples << QStringLiteral("CODIGO DESCRICAO QTD UN VL.UNIT VL.DESC VL.TOTAL")
      << linhaSimples;

    // The report has to be open before any line is sent. Items and closing refuse to run outside
    // the report state.
    AbreRelatorioGerencial(AIndice);
    EnviarLinhasDAV(l);
}

void TVOZaECF::DAV_RegistrarItem(const QString& ACodigo, const QString& ADescricao, const QString& AUnid,
                                 const Decimal& AQuantidade, const Decimal& AVlrUnitario, const Decimal& AVlrDesconto,
                                 const Decimal& AVlrAcrescimo, bool ACancelado)
{
    // Tested before anything changes, so a refused item is neither numbered nor summed.
    if (Estado() != estRelatorio)
        throw EVOZaECFErro(QStringLiteral("Efetue a abertura do DAV antes de continuar."));
    // Discount and surcharge are amounts for the whole line, not per unit: 2 × 10,00 with a
    // discount of 1,00 gives 19,00.
    const Decimal total = AVlrUnitario * AQuantidade + AVlrAcrescimo - AVlrDesconto;
    ++FDAVItemCount;
    // A cancelled item keeps its number and is printed with a mark, but stays out of the total.
    if (!ACancelado)
        FDAVTotal += total;

    // A whole quantity is printed without decimals, 3 as "3" and 1.5 as "1,500", both
    // right-aligned in 11 columns so that the unit starts at the same place.
    const Decimal inteira(AQuantidade.parteInteira());
    const QString qtd = AQuantidade - inteira > Decimal() ? valor(AQuantidade, 3, 11)
                                                          : aEsquerda(QString::number(inteira.parteInteira()), 11);
    // Number and code take 19 columns with their blanks; the description comes last because it is
    // not cut. The second line is 42 columns wide before any cancellation mark.
    QStringList l{numeroItem(FDAVItemCount) + QLatin1Char(' ') + aDireita(ACodigo, 14) + QLatin1Char(' ') + ADescricao,
                  qtd + QLatin1Char(' ') + aDireita(AUnid, 3) + QStringLiteral("R$ ") + valor(AVlrUnitario, 2, 10) +
                      QStringLiteral("R$ ") + valor(total, 2, 11) +
                      (ACancelado ? QStringLiteral(" Cancelado") : QString())};
    // Both amounts are already inside the item's total; these lines only show how it came about.
    if (AVlrDesconto > Decimal())
        l << QStringLiteral("desconto item ") + numeroItem(FDAVItemCount) + QStringLiteral(": R$ ") + valor(AVlrDesconto, 2);
    if (AVlrAcrescimo > Decimal())
        l << QStringLiteral("acréscimo item ") + numeroItem(FDAVItemCount) + QStringLiteral(": R$ ") +
                 valor(AVlrAcrescimo, 2);
    EnviarLinhasDAV(l);
}

void TVOZaECF::DAV_Fechar(const QString& AObservacao, const Decimal& AVlrDesconto, const Decimal& AVlrAcrescimo)
{
    if (Estado() != estRelatorio)
        throw EVOZaECFErro(QStringLiteral("Efetue a abertura do DAV antes de continuar."));
    QStringList l;
    // Trimming serves the test alone: a note of blanks is skipped, any other is printed as given.
    if (!AObservacao.trimmed().isEmpty())
        l << QString() << AObservacao;
    // 0 and 1 take the singular, 2 and above the plural.
    const QString itens =
        QString::number(FDAVItemCount) + (FDAVItemCount >= 2 ? QStringLiteral(" itens") : QStringLiteral(" item"));
    // 12 and 36 columns make 48. Label and value take 27 of the 36, so 9 blanks precede them.
    l << linhaSimples
      << aDireita(itens, 12) + aEsquerda(QStringLiteral("Valor Total: R$ ") + valor(FDAVTotal, 2, 11), 36);
    // The document's own discount and surcharge are listed below the sum of the items and are not
    // worked into it. Aligning to 48 puts the amounts under that sum.
    if (AVlrDesconto > Decimal())
        l << aEsquerda(QStringLiteral("Total Desc.: R$ ") + valor(AVlrDesconto, 2, 11), 48);
    if (AVlrAcrescimo > Decimal())
        l << aEsquerda(QStringLiteral("Total Acre.: R$ ") + valor(AVlrAcrescimo, 2, 11), 48);
    l << QString() << QString() << QStringLiteral("</linha_dupla>")
      << QStringLiteral("<ce>É VEDADA A AUTENTICAÇÃO DESTE DOCUMENTO</ce>") << QStringLiteral("</linha_dupla>")
      << QString() << QString();
    EnviarLinhasDAV(l);
    // Closed only after the last text, which still needs the open report.
    FechaRelatorio();
    // Reached only when sending and closing did not throw; otherwise the count and the sum are
    // still there.
    FDAVItemCount = 0;
    FDAVTotal = Decimal();
}
