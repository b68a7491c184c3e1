// The document validator: the check-digit engine, every kind's rule with its exact messages, the
// options (PermiteVazio, AjustarTamanho, ExibeDigitoCorreto, RaiseExcept, OnMsgErro) and the free
// routines. Every expected check digit is worked out in the comments from the rule.
#include <VOZaValidador.h>

#include <Abortar.h>

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

TEST(VOZaCalcDigito, NovoMotorTemOCalculoPadrao)
{
    TVOZaCalcDigito m;
    EXPECT_EQ(m.MultiplicadorInicial, 2);
    EXPECT_EQ(m.MultiplicadorFinal, 9);
    EXPECT_EQ(m.MultiplicadorAtual, 0);
    EXPECT_EQ(m.FormulaDigito, frModulo11);
    EXPECT_TRUE(m.Documento.isEmpty());

    m.MultiplicadorInicial = 1;
    m.MultiplicadorFinal = 3;
    m.MultiplicadorAtual = 2;
    m.FormulaDigito = frModulo10;
    m.CalculoPadrao();
    EXPECT_EQ(m.MultiplicadorInicial, 2);
    EXPECT_EQ(m.MultiplicadorFinal, 9);
    EXPECT_EQ(m.MultiplicadorAtual, 0);
    EXPECT_EQ(m.FormulaDigito, frModulo11);
}

// Weights are applied from the rightmost character.
TEST(VOZaCalcDigito, CiclosDePesoEFormulas)
{
    const struct {
        const char* doc;
        int ini, fim, atual;
        TVOZaCalcDigFormula formula;
        int soma, modulo, digito;
    } casos[] = {
        // 3·2 + 3·3 + 5·4 + 1·5 + 6·6 + 2·7 = 90; 90 mod 11 = 2; 11 − 2 = 9
        {"261533", 2, 9, 0, frModulo11, 90, 2, 9},
        // ten ones: 2+3+4+5+6+7+8+9, then back to 2 and 3: 49; 49 mod 11 = 5; 6
        {"1111111111", 2, 9, 0, frModulo11, 49, 5, 6},
        // starting weight 8 lies within 2..9: 8 + 9 + 2 = 19; 19 mod 11 = 8; 3
        {"111", 2, 9, 8, frModulo11, 19, 8, 3},
        // starting weight 12 lies outside: 2 + 3 + 4 = 9; 2
        {"111", 2, 9, 12, frModulo11, 9, 9, 2},
        // going down 9, 8, 7 and back to 9: 33; 33 mod 11 = 0; 0
        {"1111", 9, 7, 0, frModulo11, 33, 0, 0},
        // 6·2 = 12; 12 mod 11 = 1: remainders 0 and 1 give 0
        {"6", 2, 9, 0, frModulo11, 12, 1, 0},
        // a non-digit counts 0: 1·2 + 0·3 + 1·4 = 6; 11 − 6 = 5
        {"1A1", 2, 9, 0, frModulo11, 6, 6, 5},
        // 1·2 + 9·3 = 29; 29 mod 11 = 7; 11 − 7 = 4
        {"91", 2, 9, 0, frModulo10PIS, 29, 7, 4},
        // 6·2 = 12; 12 mod 11 = 1; 11 − 1 = 10, above 9: 0
        {"6", 2, 9, 0, frModulo10PIS, 12, 1, 0},
        // weights 2, 1: 9·2 = 18 counts 1 + 8 = 9, 5·1 = 5: 14; 14 mod 10 = 4; 10 − 4 = 6
        {"59", 2, 1, 0, frModulo10, 14, 4, 6},
        // 5·2 = 10 counts 1 + 0 = 1; 1 mod 10 = 1; 9
        {"5", 2, 1, 0, frModulo10, 1, 1, 9},
        // 0 mod 10 = 0; 10 − 0 = 10, above 9: 0
        {"0", 2, 1, 0, frModulo10, 0, 0, 0},
    };
    for (const auto& c : casos) {
        TVOZaCalcDigito m;
        m.Documento = QString::fromLatin1(c.doc);
        m.MultiplicadorInicial = c.ini;
        m.MultiplicadorFinal = c.fim;
        m.MultiplicadorAtual = c.atual;
        m.FormulaDigito = c.formula;
        m.Calcular();
        EXPECT_EQ(m.SomaDigitos(), c.soma) << c.doc << " " << c.ini << ".." << c.fim;
        EXPECT_EQ(m.ModuloFinal(), c.modulo) << c.doc;
        EXPECT_EQ(m.DigitoFinal(), c.digito) << c.doc;
    }
}

TEST(VOZaCalcDigito, CalcularDigitoModulo11ComecaSempreNoPrimeiroPeso)
{
    EXPECT_EQ(CalcularDigitoModulo11(QStringLiteral("261533"), 2, 9), QStringLiteral("9"));
    EXPECT_EQ(CalcularDigitoModulo11(QStringLiteral("6"), 2, 9), QStringLiteral("0"));   // remainder 1
    EXPECT_EQ(CalcularDigitoModulo11(QStringLiteral("11"), 2, 9), QStringLiteral("6"));  // 2 + 3 = 5
    // weights 1 to 18: 1 + 2 = 3; 11 − 3 = 8
    EXPECT_EQ(CalcularDigitoModulo11(QStringLiteral("11"), 1, 18), QStringLiteral("8"));
    // weights 1 to 2 repeating: 1 + 2 + 1 = 4; 7
    EXPECT_EQ(CalcularDigitoModulo11(QStringLiteral("111"), 1, 2), QStringLiteral("7"));
}

// Each kind's branches. A = AjustarTamanho, X = ExibeDigitoCorreto, V = PermiteVazio.
TEST(VOZaValidador, RegrasEMensagensPorTipo)
{
    const struct {
        TVOZaValTipoDocto tipo;
        const char* doc;
        const char* comp;
        const char* opcoes;
        const char* msg;
        const char* validado;  // nullptr: not looked at
        const char* digito;    // nullptr: not looked at
    } casos[] = {
        // Empty numbers.
        {docCPF, "", "", "V", "", "", ""},
        {docCPF, "  ", "", "V", "", "", ""},
        {docCPF, "", "", "", "CPF não pode ser vazio.", "", ""},
        {docCPF, " . - ", "", "", "CPF não pode ser vazio.", "", ""},

        // CPF 111.444.777-35: 1·10+1·9+1·8+4·7+4·6+4·5+7·4+7·3+7·2 = 162, mod 11 = 8, 11 − 8 = 3;
        // with the 3: 1·11+1·10+1·9+4·8+4·7+4·6+7·5+7·4+7·3+3·2 = 204, mod 11 = 6, 11 − 6 = 5.
        {docCPF, "111.444.777-35", "", "", "", "11144477735", "35"},
        {docCPF, "11144477735", "", "", "", "11144477735", "35"},
        {docCPF, "111 444 777 35", "", "", "CPF deve ter 11 dígitos. (Apenas números)", "111 444 777 35", ""},
        {docCPF, "1114447773A", "", "", "CPF deve ter 11 dígitos. (Apenas números)", nullptr, ""},
        {docCPF, "11144477736", "", "", "CPF inválido.", nullptr, "35"},
        {docCPF, "11144477736", "", "X", "CPF inválido... Dígito calculado: 35", nullptr, "35"},
        {docCPF, "11111111111", "", "X", "CPF inválido !", nullptr, ""},
        // 011444777: 0+9+8+28+24+20+28+21+14 = 152, mod 11 = 9, 2; then 0+10+9+32+28+24+35+28+21+2·2 = 191,
        // mod 11 = 4, 7.
        {docCPF, "1144477727", "", "", "CPF deve ter 11 dígitos. (Apenas números)", nullptr, ""},
        {docCPF, "1144477727", "", "A", "", "01144477727", "27"},
        {docCPF, "111444777351", "", "A", "", "11144477735", "35"},

        // CNPJ 11.222.333/0001-81: 1·5+1·4+2·3+2·2+2·9+3·8+3·7+3·6+0+0+0+1·2 = 102, mod 11 = 3, 8;
        // 1·6+1·5+2·4+2·3+2·2+3·9+3·8+3·7+0+0+0+1·3+8·2 = 120, mod 11 = 10, 1.
        {docCNPJ, "11.222.333/0001-81", "", "", "", "11222333000181", "81"},
        {docCNPJ, "11222333000182", "", "", "CNPJ inválido.", nullptr, "81"},
        {docCNPJ, "11222333000182", "", "X", "CNPJ inválido... Digito calculado: 81", nullptr, "81"},
        {docCNPJ, "00000000000000", "", "X", "CNPJ inválido.", nullptr, ""},
        {docCNPJ, "1122233300018", "", "", "CNPJ deve ter 14 dígitos. (Apenas números)", nullptr, ""},
        // 012223330001: 0+1·4+2·3+2·2+2·9+3·8+3·7+3·6+0+0+0+1·2 = 97, mod 11 = 9, 2; then
        // 0+1·5+2·4+2·3+2·2+3·9+3·8+3·7+0+0+0+1·3+2·2 = 102, mod 11 = 3, 8.
        {docCNPJ, "1222333000128", "", "A", "", "01222333000128", "28"},
        {docCNPJ, "", "", "", "CNPJ não pode ser vazio.", "", ""},

        {docCAEPF, "112.223.330/001-81", "", "", "", "11222333000181", "81"},
        {docCAEPF, "00000000000000", "", "", "CAEPF inválido.", nullptr, ""},
        {docCAEPF, "11222333000180", "", "X", "CAEPF inválido... Digito calculado: 81", nullptr, "81"},
        {docCAEPF, "112223330001", "", "", "CAEPF deve ter 14 dígitos. (Apenas números)", nullptr, ""},

        {docUF, "SP", "", "", "", "SP", ""},
        {docUF, "sp", "", "", "", "SP", ""},
        {docUF, "EX", "", "", "", "EX", ""},
        {docUF, "XX", "", "", "UF inválido: XX", nullptr, ""},
        {docUF, "AC,AL", "", "", "UF inválido: AC,AL", nullptr, ""},

        // 123456 weighed 2..7 from the right: 12+15+16+15+12+7 = 77, mod 11 = 0, digit 0.
        {docNumCheque, "1234560", "", "", "", "1234560", "0"},
        {docNumCheque, "1234561", "", "X", "Número de Cheque inválido... Dígito correto: 0", nullptr, "0"},
        {docNumCheque, "12A4", "", "", "Digite apenas os números do Cheque", nullptr, ""},

        // 1205426187 from the right: 7·2+8·3+1·4+6·5+2·6+4·7+5·8+0·9+2·2+1·3 = 159, mod 11 = 5, 6.
        {docPIS, "120.54261.87-6", "", "", "", "12054261876", "6"},
        // 1234567890: 0+27+32+35+36+35+32+27+4+3 = 231, mod 11 = 0, 11 − 0 above 9: 0.
        {docPIS, "12345678900", "", "", "", "12345678900", "0"},
        {docPIS, "12054261877", "", "X", "PIS inválido... Dígito calculado: 6", nullptr, "6"},
        {docPIS, "1205426187", "", "", "PIS deve ter 11 dígitos. (Apenas números)", nullptr, ""},

        {docCEP, "01310-100", "", "", "", "01310100", ""},
        {docCEP, "01310100", "SP", "", "", nullptr, ""},
        {docCEP, "01310100", " SP ", "", "", nullptr, ""},
        {docCEP, "01310100", "RJ", "", "CEP inválido para RJ !", nullptr, ""},
        {docCEP, "01310100", "sp", "", "UF inválido: sp", nullptr, ""},
        {docCEP, "00999999", "", "", "CEP inválido !", nullptr, ""},
        {docCEP, "1310100", "", "", "CEP deve ter 8 dígitos. (Apenas números)", nullptr, ""},
        {docCEP, "1310100", "", "A", "", "01310100", ""},
        {docCEP, "0131010A", "", "", "CEP deve ter 8 dígitos. (Apenas números)", nullptr, ""},

        // Luhn, from the digit next to the check digit. 7992739871: 1·2=2, 7, 8·2=16→7, 9, 3·2=6, 7,
        // 2·2=4, 9, 9·2=18→9, 7: 67; (10 − 7) mod 10 = 3. Eleven digits: the old left-to-right
        // weighing refuses it.
        {docCartaoCredito, "79927398713", "", "", "", "79927398713", "3"},
        // 411111111111111: fourteen ones give 7·2 + 7·1 = 21, and 4·2 = 8: 29; 1.
        {docCartaoCredito, "4111111111111111", "", "", "", nullptr, "1"},
        {docCartaoCredito, "4111111111111112", "", "X", "Numero do Cartão Inválido... Dígito calculado: 1", nullptr, "1"},
        {docCartaoCredito, "4111 1111", "", "", "Cartão deve ter apenas Números", nullptr, ""},

        // 10000010 from the right: 0·2+1·3+0+0+0+0+0+1·9 = 12, mod 11 = 1, digit 0.
        {docSuframa, "100000100", "", "", "", "100000100", "0"},
        {docSuframa, "1000001009999", "", "", "", nullptr, "0"},
        {docSuframa, "100000101", "", "X", "Número SUFRAMA inválido. Dígito calculado: 0", nullptr, "0"},
        {docSuframa, "10000010", "", "", "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)", nullptr, ""},

        // 0400638133393 (padded to 13), odd places ×3: 0+4+0+0+18+3+24+1+9+3+9+9+9 = 89; 1.
        {docGTIN, "4006381333931", "", "", "", nullptr, "1"},
        // 0000009638507: 9·3+6+3·3+8+5·3+0+7·3 = 86; 4.
        {docGTIN, "96385074", "", "", "", nullptr, "4"},
        // 0003600029145: 3+18+6+9+3+4+15 = 58; 2.
        {docGTIN, "036000291452", "", "", "", nullptr, "2"},
        // 1789100031550: 3+7+24+9+3+0+0+0+9+1+15+5+0 = 76; 4.
        {docGTIN, "17891000315501", "", "X", "Código GTIN inválido. Dígito calculado: 4", nullptr, "4"},
        {docGTIN, "17891000315504", "", "", "", nullptr, "4"},
        {docGTIN, "4006381333932", "", "", "Código GTIN inválido.", nullptr, "1"},
        {docGTIN, "40063813339", "", "", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.", nullptr, ""},
        {docGTIN, "400638133393A", "", "", "Código GTIN inválido, o código GTIN deve conter somente números.", nullptr, ""},

        // 0063972617 × 3298765432: 0+0+54+24+63+42+10+24+3+14 = 234; 2340 mod 11 = 8.
        {docRenavam, "00639726178", "", "", "", nullptr, "8"},
        {docRenavam, "639726178", "", "A", "", "00639726178", "8"},
        {docRenavam, "00639726179", "", "X", "RENAVAM inválido... Dígito calculado: 8", nullptr, "8"},
        {docRenavam, "639726178", "", "", "RENAVAM deve ter 11 dígitos. (Apenas números)", nullptr, ""},

        {docEmail, "fulano@empresa.com.br", "", "", "", "fulano@empresa.com.br", ""},
        {docEmail, "a@b.com", "", "", "e-mail não pode conter menos do que 8 caracteres!", nullptr, ""},
        {docEmail, " fulano@empresa.com", "", "", "e-mail inválido!", "fulano@empresa.com", ""},
        {docEmail, "fulano@empresa.com ", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "ful@no@empresa.com", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "fulano..x@empresa.com", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "fulano@.empresa.com", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "fulano.@empresa.com", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, ".fulano@empresa.com", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "fulano@empresa.com.", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "fu.lano@empresacom", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "joão@empresa.com", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "fulano@empresa.com˜", "", "", "e-mail inválido!", nullptr, ""},
        {docEmail, "   ", "", "", "E-Mail não pode ser vazio.", "", ""},

        // 123456789: s1 = 9+16+21+24+25+24+21+16+9 = 165, mod 11 = 0; s2 = 1+4+9+…+81 = 285,
        // mod 11 = 10, above 9: 0.
        {docCNH, "12345678900", "", "", "", nullptr, ""},
        // 987654321: s1 = 285, mod 11 = 10 → 0 and an adjustment of −2; s2 = 165, mod 11 = 0,
        // 0 − 2 + 11 = 9.
        {docCNH, "98765432109", "", "", "", nullptr, ""},
        {docCNH, "98765432100", "", "X", "C.N.H. Inválida !!", nullptr, ""},
        {docCNH, "22222222222", "", "", "C.N.H. não deve conter números repetidos !", nullptr, ""},
        {docCNH, "1234567890", "", "A", "C.N.H. deve ter 11 dígitos. (Apenas números)", nullptr, ""},

        // 0789100031550: 7+24+9+3+0+0+0+9+1+15+5+0 = 73; 7. Prefix 789.
        {docPrefixoGTIN, "7891000315507", "", "", "", nullptr, "7"},
        {docPrefixoGTIN, "96385074", "", "", "", nullptr, "4"},  // prefix 963
        {docPrefixoGTIN, "036000291452", "", "", "", nullptr, "2"},  // prefix 003
        // 0000123456789: 3+2+9+4+15+6+21+8+27 = 95; 5, prefix 000. 0381000000000: 3+24+1 = 28; 2,
        // prefix 381, outside every block.
        {docPrefixoGTIN, "0001234567895", "", "", "Prefixo do código GTIN inválido!", nullptr, "5"},
        {docPrefixoGTIN, "381-0000000002", "", "", "Prefixo \"381\" do GTIN \"381-0000000002\" informado inválido", nullptr, "2"},
        {docPrefixoGTIN, "3810000000003", "", "", "Código GTIN inválido.", nullptr, "2"},
        {docPrefixoGTIN, "12345", "", "", "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.", nullptr, ""},

        {docPlacaMercosul, "ABC1D23", "", "", "", "ABC1D23", ""},
        {docPlacaMercosul, "abc-1234", "", "", "", "ABC1234", ""},
        {docPlacaMercosul, "AB1D23", "", "", "Placa deve ter 7 dígitos. (Somente letras e números)", nullptr, ""},
        {docPlacaMercosul, "ABC 1D2", "", "", "Placa deve ter 7 dígitos. (Somente letras e números)", nullptr, ""},
        {docPlacaMercosul, "ABÇ1D23", "", "", "Placa deve ter 7 dígitos. (Somente letras e números)", nullptr, ""},
    };
    for (const auto& c : casos) {
        const QString opcoes = QString::fromLatin1(c.opcoes);
        TVOZaValidador v;
        v.SetTipoDocto(c.tipo);
        v.SetAjustarTamanho(opcoes.contains(u'A'));
        v.SetExibeDigitoCorreto(opcoes.contains(u'X'));
        v.SetPermiteVazio(opcoes.contains(u'V'));
        v.SetDocumento(Q(c.doc));
        v.SetComplemento(Q(c.comp));
        const QString msg = Q(c.msg);
        const std::string rotulo = std::to_string(c.tipo) + " [" + c.doc + "] " + c.opcoes;
        EXPECT_EQ(v.Validar(), msg.isEmpty()) << rotulo;
        EXPECT_EQ(v.MsgErro(), msg) << rotulo;
        if (c.validado) {
            EXPECT_EQ(v.DoctoValidado(), Q(c.validado)) << rotulo;
        }
        if (c.digito) {
            EXPECT_EQ(v.DigitoCalculado(), Q(c.digito)) << rotulo;
        }
    }
}

TEST(VOZaValidador, NomesDosTiposNaMensagemDeVazio)
{
    const char* nomes[] = {"CPF", "CNPJ", "UF", "Inscrição Estadual", "Número de Cheque", "PIS", "CEP",
                           "Número de Cartão", "SUFRAMA", "GTIN", "Renavam", "E-Mail",
                           "Carteira Nacional de Habilitação", "Prefixo do Código GTIN", "CAEPF", "Placa"};
    for (int tipo = docCPF; tipo <= docPlacaMercosul; ++tipo)
        EXPECT_EQ(ValidarDocumento(TVOZaValTipoDocto(tipo), QString()), Q(nomes[tipo]) + QStringLiteral(" não pode ser vazio."));
}

TEST(VOZaValidador, TipoForaDaListaLevantaErroMesmoSemRaiseExcept)
{
    TVOZaValidador v;
    v.SetTipoDocto(TVOZaValTipoDocto(16));
    v.SetDocumento(QStringLiteral("123"));
    try {
        v.Validar();
        FAIL() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tipo de documento informado inválido!"));
    }
    v.SetDocumento(QString());
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), QStringLiteral("Documento não pode ser vazio."));
}

TEST(VOZaValidador, OnMsgErroERaiseExcept)
{
    TVOZaValidador v;
    QStringList avisos;
    v.OnMsgErro = [&avisos](const QString& m) { avisos << m; };

    v.SetDocumento(QStringLiteral("11144477735"));
    EXPECT_TRUE(v.Validar());
    v.SetPermiteVazio(true);
    v.SetDocumento(QString());
    EXPECT_TRUE(v.Validar());
    EXPECT_TRUE(avisos.isEmpty());

    v.SetDocumento(QStringLiteral("11144477736"));
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(avisos, QStringList{QStringLiteral("CPF inválido.")});

    v.SetRaiseExcept(true);
    v.SetExibeDigitoCorreto(true);
    try {
        v.Validar();
        FAIL() << "no error";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("CPF inválido... Dígito calculado: 35"));
    }
    EXPECT_EQ(avisos.size(), 2);
    EXPECT_EQ(avisos.last(), QStringLiteral("CPF inválido... Dígito calculado: 35"));
    EXPECT_EQ(v.MsgErro(), avisos.last());

    v.SetDocumento(QStringLiteral("111.444.777-35"));
    EXPECT_TRUE(v.Validar());
}

TEST(VOZaValidador, NovoDocumentoEsqueceOResultado)
{
    TVOZaValidador v;
    EXPECT_EQ(v.TipoDocto(), docCPF);
    EXPECT_EQ(v.IgnorarChar(), QStringLiteral("./-"));
    EXPECT_TRUE(v.MsgErro().isEmpty());
    ASSERT_NE(v.Modulo(), nullptr);

    v.SetDocumento(QStringLiteral("111.444.777-36"));
    EXPECT_EQ(v.MsgErro(), QStringLiteral("Função Validar não foi chamada"));
    EXPECT_EQ(v.DoctoValidado(), QStringLiteral("11144477736"));
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.DigitoCalculado(), QStringLiteral("35"));

    // The same value again changes nothing.
    v.SetDocumento(QStringLiteral("111.444.777-36"));
    EXPECT_EQ(v.MsgErro(), QStringLiteral("CPF inválido."));
    EXPECT_EQ(v.DigitoCalculado(), QStringLiteral("35"));

    v.SetDocumento(QStringLiteral("111 444"));
    EXPECT_EQ(v.MsgErro(), QStringLiteral("Função Validar não foi chamada"));
    EXPECT_TRUE(v.DigitoCalculado().isEmpty());
    EXPECT_EQ(v.DoctoValidado(), QStringLiteral("111 444"));

    // Other characters to ignore: the blank goes, the point stays.
    v.SetIgnorarChar(QStringLiteral(" "));
    v.SetDocumento(QStringLiteral("111 444 777 35"));
    EXPECT_TRUE(v.Validar());
    v.SetDocumento(QStringLiteral("111.444.777.35"));
    EXPECT_FALSE(v.Validar());
    EXPECT_EQ(v.MsgErro(), QStringLiteral("CPF deve ter 11 dígitos. (Apenas números)"));
}

TEST(VOZaValidador, FaixasDoCEPNasBordas)
{
    const struct {
        const char* cep;
        const char* uf;
        bool valido;
    } casos[] = {
        {"00999999", "", false}, {"01000000", "SP", true},  {"19999999", "SP", true}, {"20000000", "SP", false},
        {"20000000", "RJ", true}, {"76799999", "GO", true}, {"76800000", "GO", false}, {"76800000", "RO", true},
        {"76999999", "RO", true}, {"77000000", "TO", true}, {"78899999", "MT", true}, {"78900000", "", false},
        {"78999999", "", false}, {"79000000", "MS", true}, {"72999999", "GO", true}, {"73000000", "DF", true},
        {"69899999", "AM", true}, {"69900000", "AC", true}, {"99999999", "RS", true}, {"99999999", "EX", false},
    };
    for (const auto& c : casos) {
        const QString msg = ValidarDocumento(docCEP, QString::fromLatin1(c.cep), QString::fromLatin1(c.uf));
        EXPECT_EQ(msg.isEmpty(), c.valido) << c.cep << " " << c.uf << ": " << msg.toStdString();
    }
}

// GTIN-13s of a prefix abc and nine zeros. Padded to 13 the body is 0abc000000000, so the sum is
// a + 3·b + c and the check digit what brings it up to a multiple of ten.
TEST(VOZaValidador, PrefixosGS1NasBordas)
{
    const struct {
        const char* gtin;
        const char* msg;
    } casos[] = {
        {"0010000000009", ""},  // 1; 9
        {"1390000000001", ""},  // 1 + 9 + 9 = 19; 1
        {"1400000000007", "Prefixo \"140\" do GTIN \"1400000000007\" informado inválido"},  // 1 + 12 + 0 = 13; 7
        {"2000000000008", ""},  // 2; 8
        {"3800000000003", ""},  // 3 + 24 + 0 = 27; 3
        {"3820000000001", "Prefixo \"382\" do GTIN \"3820000000001\" informado inválido"},  // 29; 1
        {"3830000000000", ""},  // 30; 0
        {"9890000000008", "Prefixo \"989\" do GTIN \"9890000000008\" informado inválido"},  // 42; 8
        {"9900000000004", ""},  // 36; 4
        {"9990000000005", ""},  // 45; 5
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidarPrefixoGTIN(QString::fromLatin1(c.gtin)), Q(c.msg)) << c.gtin;
}

TEST(VOZaValidador, RotinasLivres)
{
    // Eleven digits or fewer: a CPF; more: a CNPJ.
    EXPECT_EQ(ValidarCNPJouCPF(QStringLiteral("111.444.777-35")), QString());
    EXPECT_EQ(ValidarCNPJouCPF(QStringLiteral("11.222.333/0001-81")), QString());
    EXPECT_EQ(ValidarCNPJouCPF(QStringLiteral("112223330001")), QStringLiteral("CNPJ deve ter 14 dígitos. (Apenas números)"));
    EXPECT_EQ(ValidarCNPJouCPF(QString()), QStringLiteral("CPF não pode ser vazio."));
    EXPECT_EQ(ValidarCPF(QStringLiteral("11144477736")), QStringLiteral("CPF inválido."));
    EXPECT_EQ(ValidarCNPJ(QString()), QStringLiteral("CNPJ não pode ser vazio."));
    EXPECT_EQ(ValidarGTIN(QString()), QStringLiteral("GTIN não pode ser vazio."));
    EXPECT_EQ(ValidarGTIN(QStringLiteral("4006381333931")), QString());
    EXPECT_EQ(ValidarPrefixoGTIN(QStringLiteral("7891000315507")), QString());
    EXPECT_EQ(ValidarIE(QStringLiteral("110.042.490.114"), QStringLiteral("SP")), QString());
    EXPECT_EQ(ValidarIE(QStringLiteral("110042490114"), QString()), QStringLiteral("Informe a UF no campo Complemento"));
    EXPECT_EQ(CalcularDigitoGTIN(QStringLiteral("400638133393")), QStringLiteral("1"));
}

TEST(VOZaValidador, FormatarPorTipo)
{
    const struct {
        TVOZaValTipoDocto tipo;
        const char* doc;
        const char* comp;
        const char* saida;
    } casos[] = {
        {docCPF, "111444777-35", "", "111.444.777-35"},
        {docCNPJ, "11222333000181", "", "11.222.333/0001-81"},
        {docCAEPF, "11222333000181", "", "112.223.330/001-81"},
        {docInscEst, "110042490114", "SP", "110.042.490.114"},
        {docNumCheque, "1234560", "", "123456-0"},
        {docPIS, "12054261876", "", "12.05426.187.6"},
        {docCEP, "01310100", "", "01310-100"},
        {docSuframa, "100000100", "", "100000100"},
        {docPlacaMercosul, "abc1d23", "", "ABC-1D23"},
        {docGTIN, "789-100", "", "789100"},
        {docEmail, " Fulano@Empresa.com ", "", "Fulano@Empresa.com"},
        {docUF, "sp", "", "SP"},
    };
    for (const auto& c : casos) {
        TVOZaValidador v;
        v.SetTipoDocto(c.tipo);
        v.SetDocumento(Q(c.doc));
        v.SetComplemento(Q(c.comp));
        EXPECT_EQ(v.Formatar(), Q(c.saida)) << c.doc;
    }
}
