// The ESC/ECF driver's document routines that need no printer: the wrapping of report texts and
// observations, the cutting of a report into commands per brand, and the payment bookkeeping of the
// answer memory with the search of the payment a linked receipt belongs to.
#include <VOZaECFEscECFCupom.h>
#include <VOZaInformacoes.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using plat::Decimal;

namespace escecf_cupom {

Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

QByteArray linhas(int n, int largura, const char* fim)
{
    QByteArray t;
    for (int i = 0; i < n; ++i)
        t += QByteArray(largura, char('a' + i % 26)) + fim;
    return t;
}

// The Bematech brand's line ends: a CR before every LF.
QByteArray comCR(QByteArray t)
{
    return t.replace("\n", "\r\n");
}

QString campo(const TVOZaInformacoes& m, const QString& nome)
{
    const TVOZaInformacao* i = m.FindFieldByName(nome);
    return i ? i->AsString() : QStringLiteral("<nenhum>");
}

}  // namespace escecf_cupom

using namespace escecf_cupom;

TEST(EscECFCupom, WrapsTextIntoPrinterLines)
{
    const QByteArray nul(1, '\0');
    struct Caso {
        const char* nome;
        QByteArray texto;
        int colunas;
        int maxLinhas;
        bool bematech;
        QByteArray esperado;
    } casos[] = {
        {"CR LF counts as one LF, a lone CR stays", "ab\r\ncd\re", 10, 0, false, "ab\ncd\re" + nul},
        {"a long line breaks at the width", "abcdefghij", 4, 0, false, "abcd\nefgh\nij" + nul},
        {"a line of exactly the width keeps its LF once", "abcd\nef", 4, 0, false, "abcd\nef" + nul},
        {"an LF beyond the width does not hold the line", "abcdef\ng", 4, 0, false, "abcd\nef\ng" + nul},
        {"a blank line stays", "a\n\nb", 4, 0, false, "a\n\nb" + nul},
        {"a tag at the end of a line is not split", "abc<b>de", 4, 0, false, "abc<b>\nde" + nul},
        {"a closing tag likewise", "ab</b>cd", 4, 0, false, "ab</b>\ncd" + nul},
        {"at most the lines asked for", "a\nb\nc\nd", 4, 2, false, "a\nb" + nul},
        {"an empty text is one empty line", "", 4, 0, false, nul},
        {"the Bematech brand pads every line", "ab\ncdefg", 4, 0, true, "ab  \ncdef\ng   " + nul},
        {"an empty text on the Bematech brand is a blank line", "", 4, 0, true, "    " + nul},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EscECFCupom::AjustarLinhasTexto(c.texto, c.colunas, c.maxLinhas, c.bematech), c.esperado) << c.nome;
}

TEST(EscECFCupom, EscapedLineEndsAreNotWrapped)
{
    // ESC LF and ESC CR are the printer's own controls inside a line, not line ends.
    const QByteArray texto("ab\x1B\ncd\x1B\ref\ngh", 13);
    const QByteArray protegido = EscECFCupom::ProtegerQuebrasEscapadas(texto);
    const QByteArray ajustado = EscECFCupom::RestaurarQuebrasEscapadas(EscECFCupom::AjustarLinhasTexto(protegido, 48, 0, false));
    EXPECT_EQ(ajustado, QByteArray("ab\x1B\ncd\x1B\ref\ngh\0", 14));
    // A lone 0xD5 or 0xD2 (an accented letter) is left as it is.
    EXPECT_EQ(EscECFCupom::RestaurarQuebrasEscapadas("\xD5\xD2"), QByteArray("\xD5\xD2"));
}

TEST(EscECFCupom, ReportGoesOutInPartsPerBrand)
{
    struct Caso {
        const char* nome;
        QByteArray texto;
        int colunas;
        std::vector<int> tamanhos;
        std::vector<int> timeOuts;
        // The parts joined give the text back (a part that drops its last LF does not).
        bool inteiro = true;
    } casos[] = {
        // 30 lines of 48 characters: 49 bytes each, three parts of ten lines.
        {"Daruma", EscECFCupom::AjustarLinhasTexto(linhas(30, 48, "\n"), 48, 0, false), 48, {490, 490, 490}, {2, 2, 2}},
        // Padded lines with CR LF: 50 bytes each, the last without its LF.
        {"Bematech", comCR(EscECFCupom::AjustarLinhasTexto(linhas(30, 48, "\n"), 48, 0, true)), 48, {500, 500, 499}, {2, 2, 2}},
        {"a short report is one part", "abc\ndef", 48, {7}, {0}},
        // Without an LF in the first 512 bytes the cut falls on a whole number of lines.
        {"no LF: whole lines", QByteArray(600, 'x'), 48, {480, 120}, {0, 0}},
        // A part of exactly 512 bytes ending in LF goes without it.
        {"512 bytes ending in LF", QByteArray(511, 'x') + "\n" + "yz", 48, {511, 2}, {0, 0}, false},
    };
    for (const Caso& c : casos) {
        const std::vector<EscECFCupom::ParteRelatorio> partes = EscECFCupom::DividirRelatorio(c.texto, c.colunas);
        std::vector<int> tamanhos, timeOuts;
        QByteArray junto;
        for (const EscECFCupom::ParteRelatorio& p : partes) {
            tamanhos.push_back(int(p.texto.size()));
            timeOuts.push_back(p.timeOutSegundos);
            junto += p.texto;
        }
        EXPECT_EQ(tamanhos, c.tamanhos) << c.nome;
        EXPECT_EQ(timeOuts, c.timeOuts) << c.nome;
        if (c.inteiro) {
            EXPECT_EQ(junto, c.texto) << c.nome << ": nothing lost or doubled";
        }
    }
    // Every part of a report with lines breaks after an LF.
    for (const EscECFCupom::ParteRelatorio& p :
         EscECFCupom::DividirRelatorio(EscECFCupom::AjustarLinhasTexto(linhas(30, 48, "\n"), 48, 0, false), 48)) {
        EXPECT_TRUE(p.texto.endsWith('\n') || p.texto.endsWith('\0'));
    }
}

TEST(EscECFCupom, PaymentsAreBookedInTheMemory)
{
    TVOZaInformacoes m;
    const QString total = QStringLiteral("2500");
    EscECFCupom::RegistrarPagamento(m, QStringLiteral("01"), d("10.50"), 1, &total);
    EscECFCupom::RegistrarPagamento(m, QStringLiteral("02"), d("14.5"), 3, nullptr);
    EXPECT_EQ(campo(m, "NumPagtos"), "2");
    EXPECT_EQ(campo(m, "Pagto1"), "01|10,50|1");
    EXPECT_EQ(campo(m, "Pagto2"), "02|14,5|3");
    EXPECT_EQ(campo(m, "TotalAPagar"), "000");
    EXPECT_EQ(campo(m, "TotalPago"), "2500");
}

TEST(EscECFCupom, LinkedReceiptFindsItsPayment)
{
    const auto todas = [](const QString&) { return true; };
    // On the Epson brand only the card method (2) allows linked receipts.
    const auto epson = [](const QString& codigo) { return codigo == QStringLiteral("2"); };

    struct Pagto {
        const char* codigo;
        const char* valor;
    };
    struct Caso {
        const char* nome;
        std::vector<Pagto> pagamentos;
        const char* codigo;
        const char* valor;
        bool ehEpson;
        int sequencia;
        int indice;
        const char* pagamento;
    } casos[] = {
        {"a single payment skips the search", {{"2", "10"}}, "2", "10", false, 1, 1, ""},
        {"the matching payment", {{"1", "5"}, {"2", "10"}}, "2", "10", false, 2, 2, "*2|10|7"},
        {"a value in Brazilian form matches", {{"2", "10.5"}, {"1", "5"}}, "2", "10.50", false, 1, 1, "*2|10,5|7"},
        {"no match: one past the payments, the last one's text", {{"1", "5"}, {"2", "10"}}, "3", "10", false, 3, 3, "2|10|7"},
        {"Epson: cash, card, card binds the second card as 2", {{"1", "5"}, {"2", "10"}, {"2", "20"}}, "2", "20", true, 2, 3, "*2|20|7"},
        {"Epson: no match counts only the linked methods", {{"1", "5"}, {"2", "10"}, {"1", "3"}}, "3", "1", true, 2, 4, "1|3|7"},
    };
    for (const Caso& c : casos) {
        TVOZaInformacoes m;
        for (const Pagto& p : c.pagamentos)
            EscECFCupom::RegistrarPagamento(m, QString::fromLatin1(p.codigo), d(p.valor), 7, nullptr);
        const EscECFCupom::PagamentoVinculado r = EscECFCupom::BuscarPagamentoVinculado(
            m, QString::fromLatin1(c.codigo), d(c.valor), c.ehEpson ? std::function<bool(const QString&)>(epson) : todas);
        EXPECT_EQ(r.sequencia, c.sequencia) << c.nome;
        EXPECT_EQ(r.indice, c.indice) << c.nome;
        EXPECT_EQ(r.pagamento, QString::fromLatin1(c.pagamento)) << c.nome;
    }
}

TEST(EscECFCupom, TwoEqualCardPaymentsAreBoundInTurn)
{
    const auto todas = [](const QString&) { return true; };
    TVOZaInformacoes m;
    EscECFCupom::RegistrarPagamento(m, QStringLiteral("2"), d("10"), 2, nullptr);
    EscECFCupom::RegistrarPagamento(m, QStringLiteral("2"), d("10"), 2, nullptr);
    std::vector<int> sequencias;
    for (int vez = 0; vez < 2; ++vez) {
        const EscECFCupom::PagamentoVinculado r = EscECFCupom::BuscarPagamentoVinculado(m, QStringLiteral("2"), d("10"), todas);
        sequencias.push_back(r.sequencia);
        // The driver writes the entry back, so the bound payment is not taken again.
        m.AddField(QStringLiteral("Pagto%1").arg(r.indice), r.pagamento);
    }
    EXPECT_EQ(sequencias, (std::vector<int>{1, 2}));
    EXPECT_EQ(campo(m, "Pagto1"), "*2|10|2");
    EXPECT_EQ(campo(m, "Pagto2"), "*2|10|2");
}
