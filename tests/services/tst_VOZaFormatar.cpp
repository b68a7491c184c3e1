// The display layouts: padding and cutting to the kind's length, the CEP's five-digit prefix, the
// telephone masks and the mask engine itself.
#include <VOZaValidador.h>

#include <gtest/gtest.h>

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

TEST(VOZaFormatar, Documentos)
{
    const struct {
        QString (*rotina)(const QString&);
        const char* nome;
        const char* entrada;
        const char* saida;
    } casos[] = {
        {FormatarCPF, "CPF", "12345678909", "123.456.789-09"},
        {FormatarCPF, "CPF", "1", "000.000.000-01"},
        {FormatarCPF, "CPF", "123.456.789-012", "123.456.789-01"},
        {FormatarCNPJ, "CNPJ", "11222333000181", "11.222.333/0001-81"},
        {FormatarCNPJ, "CNPJ", "a1b2", "00.000.000/0000-12"},
        {FormatarCAEPF, "CAEPF", "11222333000181", "112.223.330/001-81"},
        {FormatarCNPJouCPF, "CNPJouCPF", "", ""},
        {FormatarCNPJouCPF, "CNPJouCPF", "-./", ""},
        {FormatarCNPJouCPF, "CNPJouCPF", "11.222.333/0001-81", "11.222.333/0001-81"},
        {FormatarCNPJouCPF, "CNPJouCPF", "1234", "000.000.012-34"},
        {FormatarCNPJouCPF, "CNPJouCPF", "1122233300018", "112.223.330-00"},
        {FormatarPIS, "PIS", "12054261876", "12.05426.187.6"},
        {FormatarPIS, "PIS", " 123 ", "00.00000.012.3"},
        {FormatarCheque, "Cheque", "1234567", "123456-7"},
        {FormatarCheque, "Cheque", "12", "000001-2"},
        {FormatarCheque, "Cheque", "123456789", "123456-7"},
        {FormatarCEP, "CEP", "1234", "01234-000"},
        {FormatarCEP, "CEP", "12345", "12345-000"},
        {FormatarCEP, "CEP", "123456", "00123-456"},
        {FormatarCEP, "CEP", "01310-100", "01310-100"},
        {FormatarCEP, "CEP", "123456789", "12345-678"},
        {FormatarCEP, "CEP", "", "00000-000"},
        {FormatarSUFRAMA, "SUFRAMA", " 10.0 ", " 10.0 "},
        {FormatarPlaca, "Placa", " abc1d23 ", "ABC-1D23"},
        {FormatarPlaca, "Placa", "ab", "AB-"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.rotina(Q(c.entrada)), Q(c.saida)) << c.nome << " [" << c.entrada << "]";
    EXPECT_EQ(FormatarCEPInteiro(1234567), QStringLiteral("01234-567"));
    EXPECT_EQ(FormatarCEPInteiro(1234), QStringLiteral("01234-000"));
}

TEST(VOZaFormatar, AplicarMascara)
{
    const struct {
        const char* valor;
        const char* mascara;
        const char* saida;
    } casos[] = {
        {"1234", "**-**", "12-34"},
        {"123", "**-**", "01-23"},       // used up: zeros
        {"12345", "**-**", "23-45"},     // left over at the front: dropped
        {" 12 ", "(**)", "(12)"},        // trimmed first
        {"", "*-*", "0-0"},
        {"AB", "x*y*z", "xAyBz"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AplicarMascara(Q(c.valor), Q(c.mascara)), Q(c.saida)) << c.valor << " " << c.mascara;
}

TEST(VOZaFormatar, Telefones)
{
    const struct {
        const char* numero;
        const char* ddd;
        const char* saida;
    } casos[] = {
        {"", "11", ""},
        {"000", "11", ""},
        {"12345678", "", "1234-5678"},
        {"12345678", "11", "(11)1234-5678"},
        {"12345678", "119", "(11)1234-5678"},     // only the first two characters of the code
        {"912345678", "", "91234-5678"},
        {"912345678", "21", "(21)91234-5678"},
        {"1112345678", "21", "(11)1234-5678"},    // has its own area code
        {"(011) 1234-5678", "", "(11)1234-5678"},  // the trunk zero goes
        {"08001234567", "", "0800-123-4567"},
        {"0300 123 4567", "", "0300-123-4567"},
        {"3001234567", "", "(30)0123-4567"},      // no leading zero: an area code
        {"11912345678", "", "(11)91234-5678"},
        {"551112345678", "", "+55(11)1234-5678"},
        {"5501112345678", "", "+55(11)1234-5678"},  // the area code's trunk zero goes
        {"5511912345678", "", "+55(11)91234-5678"},
        {"1234567", "", "0123-4567"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarFone(Q(c.numero), Q(c.ddd)), Q(c.saida)) << c.numero << " " << c.ddd;
}
