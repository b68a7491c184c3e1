// The component's routines without a printer: the quantity that makes a truncating printer print
// the rounded total, the item total, the base-36 digit and the PAF file names.
#include "FalhaECF.h"

#include <VOZaECFRotinas.h>

#include <gtest/gtest.h>

using ecfteste::FalhaECF;
using ecfteste::falhaDe;

namespace {

plat::Decimal numero(const char* texto)
{
    return plat::Decimal::deTexto(QString::fromLatin1(texto));
}

TEST(VOZaECFRotinas, ArredondarPorQtd)
{
    const struct {
        const char* qtd;
        const char* unitario;
        int decimaisQtd;
        const char* depois;
    } casos[] = {
        {"0.333", "3.00", 3, "0.334"},   // 0.999 truncates to 0.99; 1.002 prints 1.00
        {"0.5", "1.99", 3, "0.503"},     // 0.995 rounds to 1.00, 0.503 is the first to truncate to it
        {"1.234", "0.99", 3, "1.234"},   // 1.22166 already truncates to its rounded total
        {"0.333", "150.02", 3, "0.333"}, // one step jumps past the cent: the quantity stays
        {"2", "0.005", 3, "2"},          // an exact total moves nothing
        {"0", "9.99", 3, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.qtd) + " x " + c.unitario);
        plat::Decimal qtd = numero(c.qtd);
        ArredondarPorQtd(qtd, numero(c.unitario), -2, c.decimaisQtd);
        EXPECT_EQ(qtd, numero(c.depois)) << qtd;
    }
}

TEST(VOZaECFRotinas, CalculaTotalItem)
{
    const struct {
        const char* unitario;
        const char* qtd;
        char flag;
        bool impressoraArredonda;
        bool porQtd;
        const char* total;
        bool perguntou;  // the printer's rounding was asked
    } casos[] = {
        // exactly half a cent: an even second decimal stays, an odd one goes up
        {"1.97", "0.5", 'A', false, false, "0.98", false},
        {"1.99", "0.5", 'A', false, false, "1.00", false},
        {"1.970002", "0.5", 'A', false, false, "0.99", false},
        {"1.99", "0.5", 'a', false, false, "1.00", false},
        // truncation whatever the printer does, the letter in either case
        {"1.99", "0.5", 'T', true, false, "0.99", false},
        {"1.99", "0.5", 't', true, false, "0.99", false},
        // truncation with the quantity adjusted to print the rounded total
        {"1.99", "0.5", 'T', false, true, "1.00", false},
        {"3.00", "0.333", 'T', false, true, "1.00", false},
        // no letter: as the printer does
        {"1.99", "0.5", ' ', true, false, "1.00", true},
        {"1.99", "0.5", 'x', false, false, "0.99", true},
        {"1.99", "0.5", ' ', false, true, "1.00", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.unitario) + " x " + c.qtd + " " + c.flag);
        bool perguntou = false;
        const plat::Decimal t = CalculaTotalItem(numero(c.unitario), numero(c.qtd), 2, QLatin1Char(c.flag), [&] {
            perguntou = true;
            return c.impressoraArredonda;
        }, c.porQtd, 3);
        EXPECT_EQ(t, numero(c.total)) << t;
        EXPECT_EQ(t.escala(), 2);
        EXPECT_EQ(perguntou, c.perguntou);
    }
}

TEST(VOZaECFRotinas, DigitoBase36ENomeArquivoCAT52)
{
    for (const auto& [valor, digito] :
         {std::pair{0, '0'}, {9, '9'}, {10, 'A'}, {31, 'V'}, {35, 'Z'}, {36, 'Z'}, {100, 'Z'}, {-1, '0'}})
        EXPECT_EQ(DigitoBase36(valor), QLatin1Char(digito)) << valor;

    const struct {
        const char* rfdid;
        const char* serie;
        QDate data;
        const char* nome;
    } casos[] = {
        {"AB", "XY12345", QDate(2009, 12, 31), "AB112345.VC9"},
        {"ABCD", "123", QDate(2010, 1, 1), "ABC00123.11A"},
        {"", " 12345678 ", QDate(2026, 6, 15), "11145678.F6Q"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(NomeArquivoCAT52(QLatin1String(c.rfdid), QLatin1String(c.serie), c.data).toStdString(), c.nome);
    }
    EXPECT_EQ(falhaDe([] { NomeArquivoCAT52(QStringLiteral("AB"), QStringLiteral("XY12345"), QDate()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Data inválida para o nome do arquivo CAT52")}));
}

// Lines broken at the last blank within the width, a long word cut, CR LF as LF, empty lines dropped;
// a width below 1 (columns not known) returns the lines whole instead of never ending.
TEST(VOZaECFRotinas, QuebraPalavras)
{
    const struct {
        const char* texto;
        int colunas;
        QList<QByteArray> linhas;
    } casos[] = {
        {"OBRIGADO PELA PREFERENCIA", 10, {"OBRIGADO", "PELA", "PREFERENCI", "A"}},
        {"UM DOIS\r\n\r\n  TRES  \nQUATRO CINCO", 12, {"UM DOIS", "TRES", "QUATRO CINCO"}},
        {"", 10, {}},
        {"VOLTE SEMPRE\nATE LOGO", 0, {"VOLTE SEMPRE", "ATE LOGO"}},
        {"VOLTE SEMPRE", -5, {"VOLTE SEMPRE"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.texto) + " / " + std::to_string(c.colunas));
        EXPECT_EQ(QuebraPalavras(QByteArray(c.texto), c.colunas), c.linhas);
    }
}

}  // namespace
