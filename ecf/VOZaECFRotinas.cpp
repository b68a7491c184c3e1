/*
 * Computes item totals the way a rounding or a truncating printer would, and shapes the texts,
 * names and labels around them. CalculaTotalItem chooses between rounding and truncation and, when
 * truncating, may call ArredondarPorQtd, which compares whole numbers scaled by fatorPrecisao.
 * NomeArquivoCAT52 encodes its date through DigitoBase36. The other functions stand alone and
 * filter, format or break one text; no state is kept between calls.
 */
#include "VOZaECFRotinas.h"

#include "VOZaECFTipos.h"

#include <algorithm>

namespace {

// 10 to the power -Precisao: 100 for cents (-2).
plat::Decimal fatorPrecisao(int Precisao)
{
    if (Precisao > 0)
        return plat::Decimal::deMantissa(1, Precisao);
    plat::Decimal r(1);
    for (int i = 0; i < -Precisao; ++i)
        r *= plat::Decimal(10);
    return r;
}

}  // namespace

void ArredondarPorQtd(plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, int Precisao, int DecimaisQtd)
{
    using A = plat::Decimal::Arredondamento;
    const plat::Decimal fator = fatorPrecisao(Precisao);
    const plat::Decimal passo = plat::Decimal::deMantissa(1, DecimaisQtd);
    // Exact products: the truncated total has no binary noise to take off first.
    const auto truncado = [&](const plat::Decimal& q) { return (q * ValorUnitario * fator).arredondado(0, A::Truncar); };
    // Scaled to whole units, target and truncated total compare exactly. 0.335 × 1.99 = 0.66665
    // gives target 67 against 66; two steps of 0.001 reach 0.337, whose 0.67063 truncates to 67.
    const plat::Decimal alvo = (Qtd * ValorUnitario * fator).arredondado(0, A::MeioParaCima);
    plat::Decimal atual = truncado(Qtd);
    while (atual < alvo) {
        Qtd = (Qtd + passo).arredondado(DecimaisQtd);
        atual = truncado(Qtd);
        // With a high price one step can jump over the target: 0.333 × 15.00 = 4.995 aims at 500,
        // but 0.334 gives 501, so the quantity goes back to 0.333 and the total stays 4.99.
        if (atual > alvo) {
            Qtd = (Qtd - passo).arredondado(DecimaisQtd);
            break;
        }
    }
}

plat::Decimal CalculaTotalItem(const plat::Decimal& AValorUnitario, const plat::Decimal& AQtd, int ADecimais,
                               QChar FlagAT, const std::function<bool()>& ImpressoraArredonda, bool ArredondaPorQtd,
                               int DecimaisQtd)
{
    const QChar flag = FlagAT.toUpper();
    // An empty ImpressoraArredonda counts as a truncating printer; testing it first matters
    // because calling an empty std::function throws.
    const bool arredonda =
        flag == QLatin1Char('A') || (flag != QLatin1Char('T') && ImpressoraArredonda && ImpressoraArredonda());
    if (arredonda)
        return (AValorUnitario * AQtd).arredondado(ADecimais, plat::Decimal::Arredondamento::MeioParaPar);
    plat::Decimal qtd = AQtd;
    // The sign turns a count of decimals into a power of ten (2 becomes -2). Only the total
    // reflects the adjusted copy; the caller's quantity is unchanged.
    if (ArredondaPorQtd)
        ::ArredondarPorQtd(qtd, AValorUnitario, -ADecimais, DecimaisQtd);
    return (AValorUnitario * qtd).arredondado(ADecimais, plat::Decimal::Arredondamento::Truncar);
}

QChar DigitoBase36(int Valor)
{
    if (Valor <= 0)
        return QLatin1Char('0');
    if (Valor <= 9)
        return QLatin1Char(char('0' + Valor));
    if (Valor <= 35)
        return QLatin1Char(char('A' + Valor - 10));
    return QLatin1Char('Z');
}

QString NomeArquivoCAT52(const QString& RFDID, const QString& NumSerie, const QDate& Data)
{
    // Qt gives 0 for each part of an invalid date, which would otherwise produce a plausible name
    // ending in "000".
    if (!Data.isValid())
        throw EVOZaECFErro(QStringLiteral("Data inválida para o nome do arquivo CAT52"));
    const QString serie = NumSerie.trimmed();
    // "AB", serial "1234567" and 31/12/2024 give "AB134567.VCO". RFDID is not trimmed, so its
    // blanks count among the three.
    return RFDID.leftJustified(3, QLatin1Char('1'), true) + serie.right(5).rightJustified(5, QLatin1Char('0')) +
           QLatin1Char('.') + DigitoBase36(Data.day()) + DigitoBase36(Data.month()) + DigitoBase36(Data.year() % 100);
}

QString SemBytesDeControle(const QString& ATexto, bool ManterLF)
{
    QString r;
    r.reserve(ATexto.size());
    for (const QChar c : ATexto) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && !(ManterLF && u == u'\n')) || u == 0x7F)
            continue;
        r += c;
    }
    return r;
}

QByteArray FlagNoRotuloECF(bool b)
{
    return b ? QByteArrayLiteral("-1") : QByteArrayLiteral("0");
}

plat::Decimal CentavosECF(const plat::Decimal& v)
{
    return v.arredondado(2, plat::Decimal::Arredondamento::MeioParaPar);
}

QString ValorNoRotuloECF(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2, false);
}

QByteArray NumeroNoRotuloECF(const plat::Decimal& v)
{
    QString t = v.paraTexto();
    // Zeros are stripped only after a decimal point; without this test "100" would become "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t.toUtf8();
}

QString QuebrasEmLF(QString ATexto)
{
    ATexto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ATexto.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return ATexto;
}

QString QuebraLinhasECF(const QString& ATexto, int Colunas, int MaxLinhas)
{
    QString texto = ATexto;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const qsizetype tamanho = texto.size();
    QString r;
    int linhas = 0;
    qsizetype i = 0;
    // Each pass consumes a character or an LF, so the loop ends. An empty line is kept and counts
    // toward MaxLinhas.
    while (i < tamanho && (MaxLinhas <= 0 || linhas < MaxLinhas)) {
        qsizetype fimLinha = texto.indexOf(QLatin1Char('\n'), i);
        if (fimLinha < 0)
            fimLinha = tamanho;
        qsizetype fim = fimLinha;
        if (Colunas > 0 && fim - i > Colunas) {
            fim = i + Colunas;
            // With 10 columns, "TOTAL 12 <b>5" would be cut after "<"; the line takes "b>" too and
            // has 12 characters. The extension stops at the line's own LF.
            const QChar ultimo = texto.at(fim - 1);
            const bool tag = ultimo == QLatin1Char('<') ||
                             (ultimo == QLatin1Char('/') && fim - i >= 2 && texto.at(fim - 2) == QLatin1Char('<'));
            if (tag)
                fim = std::min(fim + 2, fimLinha);
        }
        r += QStringView(texto).mid(i, fim - i);
        r += QLatin1Char('\n');
        ++linhas;
        i = fim;
        // the line's own LF, or one right after the cut
        if (i < tamanho && texto.at(i) == QLatin1Char('\n'))
            ++i;
    }
    return r;
}

QList<QByteArray> QuebraPalavras(QByteArray texto, int colunas)
{
    texto.replace("\r\n", "\n");
    QList<QByteArray> linhas;
    for (QByteArray linha : texto.split('\n')) {
        linha = linha.trimmed();
        // No width (a printer whose columns are not known) cuts nothing: a cut of no characters
        // would never shorten the line.
        while (colunas > 0 && linha.size() > colunas) {
            // The search starts at index colunas, one past the width, so a word that exactly fills
            // the line stays whole: "ABCDE FG" at 5 gives "ABCDE" and "FG".
            const qsizetype branco = linha.lastIndexOf(' ', colunas);
            const qsizetype corte = branco > 0 ? branco : colunas;
            linhas << linha.left(corte).trimmed();
            linha = linha.mid(corte).trimmed();
        }
        if (!linha.isEmpty())
            linhas << linha;
    }
    return linhas;
}

