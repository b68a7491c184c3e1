// The item-line mask filler: one letter at a time, from either end, a value shorter or longer than
// its field, a base line shorter than the mask, and the default mask filled letter by letter.
#include <VOZaECFNaoFiscal.h>

#include <gtest/gtest.h>

namespace {

TEST(PreencheMascaraItem, UmaLetraDeCadaLado)
{
    const struct {
        const char* base;
        const char* mascara;
        char letra;
        bool daDireita;
        const char* valor;
        const char* esperado;
    } casos[] = {
        // the value fills its field, the rest comes from the base line
        {"III CCCC x", "III CCCC x", 'C', false, "AB12", "III AB12 x"},
        // shorter: blanks where the value ran out, at the far end of its direction
        {"III CCCC x", "III CCCC x", 'C', false, "AB", "III AB   x"},
        {"QQQQQ", "QQQQQ", 'Q', true, "2", "    2"},
        // longer: cut at the right from the left, at the left from the right
        {"III CCCC x", "III CCCC x", 'C', false, "ABCDEFG", "III ABCD x"},
        {"TTTT|", "TTTT|", 'T', true, "12.345,67", "5,67|"},
        // a field split in two runs takes the value across both, in its direction
        {"CC-CC", "CC-CC", 'C', false, "abcd", "ab-cd"},
        {"CC-CC", "CC-CC", 'C', true, "abc", " a-bc"},
        // a base line shorter than the mask: blanks past its end
        {"001", "III DDDD", 'D', false, "Ab", "001 Ab  "},
        {"", "III DDDD", 'D', true, "Ab", "      Ab"},
        // the base line, not the mask, gives the other positions
        {"001 xyz", "III DDD", 'I', false, "7", "7   xyz"},
        // a letter absent from the mask copies the base line cut or padded to the mask
        {"abcdefgh", "III DDD", 'Z', false, "7", "abcdefg"},
        {"", "", 'I', false, "001", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.mascara) + " / " + c.letra + " / " + c.valor);
        EXPECT_EQ(PreencheMascaraItem(QString::fromUtf8(c.base), QString::fromUtf8(c.mascara), QLatin1Char(c.letra),
                                      c.daDireita, QString::fromUtf8(c.valor)),
                  QString::fromUtf8(c.esperado));
    }
}

TEST(PreencheMascaraItem, LinhaDoItemPelaMascaraPadrao)
{
    // the non-fiscal driver's default mask, its eight letters in order, the total from the right
    const QString mascara = QStringLiteral("III CCCCCCCCCCCCC DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD QQQQQQQQ UUxVVVVVVVVV "
                                           "AAAAAAA TTTTTTTTTTT");
    QString linha = mascara;
    const struct {
        char letra;
        bool daDireita;
        const char* valor;
    } passos[] = {
        {'I', false, "001"},   {'C', false, "7891234567895"}, {'D', false, "CAFE TORRADO 500G"},
        {'Q', false, "1,500"}, {'U', false, "KG"},            {'V', false, "12,99"},
        {'A', false, "T18,00%"}, {'T', true, "19,49"},
    };
    for (const auto& p : passos)
        linha = PreencheMascaraItem(linha, mascara, QLatin1Char(p.letra), p.daDireita, QString::fromUtf8(p.valor));
    EXPECT_EQ(linha, QStringLiteral("001 7891234567895 CAFE TORRADO 500G                   1,500    KGx12,99     "
                                    "T18,00%       19,49"));
    EXPECT_EQ(linha.size(), 95);
}

}  // namespace
