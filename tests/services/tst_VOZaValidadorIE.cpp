// State registrations: one case per mechanism of the parameter sets (routines A to E, one or two
// check digits, place codes, FatorF and FatorG), the states' special steps, each step's message and
// the display masks. The check digits are worked out in the comments: the weights are those of the
// state's row read from the leftmost character.
#include <VOZaValidador.h>

#include <gtest/gtest.h>

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

const char* const Prefixo = "Insc.Estadual inválida para ";

struct CasoIE {
    const char* ie;
    const char* uf;
    const char* opcoes;  // A = AjustarTamanho, X = ExibeDigitoCorreto
    const char* msg;     // without the prefix of steps 7 to 11; "" = valid
    bool comPrefixo;
    const char* digito;  // nullptr: not looked at
    const char* validado = nullptr;
};

void conferir(const CasoIE& c)
{
    const QString opcoes = QString::fromLatin1(c.opcoes);
    TVOZaValidador v;
    v.SetTipoDocto(docInscEst);
    v.SetAjustarTamanho(opcoes.contains(u'A'));
    v.SetExibeDigitoCorreto(opcoes.contains(u'X'));
    v.SetDocumento(Q(c.ie));
    v.SetComplemento(Q(c.uf));
    QString msg = Q(c.msg);
    if (c.comPrefixo)
        msg = Q(Prefixo) + Q(c.uf) + u' ' + msg;
    const std::string rotulo = std::string(c.uf) + " [" + c.ie + "] " + c.opcoes;
    EXPECT_EQ(v.Validar(), msg.isEmpty()) << rotulo;
    EXPECT_EQ(v.MsgErro(), msg) << rotulo;
    if (c.digito) {
        EXPECT_EQ(v.DigitoCalculado(), Q(c.digito)) << rotulo;
    }
    if (c.validado) {
        EXPECT_EQ(v.DoctoValidado(), Q(c.validado)) << rotulo;
    }
}

}  // namespace

// How a weighted sum S becomes a digit.
TEST(VOZaValidadorIE, Rotinas)
{
    const CasoIE casos[] = {
        // E, modulus 11 (SC, weights 9..2): 2·9+5·8+1·7+0+4·5+0+1·3+1·2 = 90; 90 mod 11 = 2; 11 − 2 = 9.
        {"251040119", "SC", "", "", false, "9"},
        // E with remainder 0: 18+40+7+0+20+0+3+0 = 88; 11 − 0 = 11, which is FatorF (0).
        {"251040100", "SC", "", "", false, "0"},
        // A (MG, row 10, modulus 10): 0·1+6·2+2·1+3·1+0·2+7·1+9·2+0·1+4·2+0·1+0·2 = 50, plus the tens
        // of 12 and 18 = 52; 10 − 2 = 8. Second (E, 11, row 11): 0·3+6·2+2·11+3·10+0·9+7·8+9·7+0·6
        // +4·5+0·4+0·3+8·2 = 219; 219 mod 11 = 10; 1.
        {"062.307.904/0081", "MG", "", "", false, "1"},
        // B (AL): (2·9+4·8+0+0+0+0+0+4·2) × 10 = 580; 580 mod 11 = 8, without E the digit is 8.
        {"240000048", "AL", "", "", false, "8"},
        // C (AP below 030170010): 0·9+3·8+0+0+0+0+0+1·2 = 26, + 5 = 31; 31 mod 11 = 9; 11 − 9 = 2.
        {"030000012", "AP", "", "", false, "2"},
        // D, modulus 9 (RR, weights 1..8): 2+8+0+0+30+36+14+64 = 154; 154 mod 9 = 1.
        {"240066281", "RR", "", "", false, "1"},
        // D, modulus 11, two digits apart (SP): 1·1+1·3+0·4+0·5+4·6+2·7+4·8+9·10 = 164; 164 mod 11 = 10,
        // which is FatorG (0). Second: 1·3+1·2+0·10+0·9+4·8+2·7+4·6+9·5+0·4+1·3+1·2 = 125; 125 mod 11 = 4.
        {"110.042.490.114", "SP", "", "", false, "4"},
    };
    for (const auto& c : casos)
        conferir(c);
}

TEST(VOZaValidadorIE, UmOuDoisDigitos)
{
    const CasoIE casos[] = {
        // PR: 1·3+2·2+3·7+4·6+5·5+6·4+7·3+8·2 = 138; 138 mod 11 = 6; 5. Second: 1·4+2·3+3·2+4·7+5·6
        // +6·5+7·4+8·3+5·2 = 166; 166 mod 11 = 1; 11 − 1 = 10, which is FatorG (0).
        {"12345678-50", "PR", "", "", false, "0"},
        // A wrong first digit: the second is not calculated and DigitoCalculado holds the first.
        {"1234567860", "PR", "", "Dígito verificador inválido.", true, "5"},
        {"1234567860", "PR", "X", "Dígito verificador inválido... Calculado: 5", true, "5"},
        {"1234567851", "PR", "X", "Dígito verificador inválido... Calculado: 0", true, "0"},
        // One digit only (AM): 0·9+4·8+1·7+0+0+0+0+1·2 = 41; 41 mod 11 = 8; 3.
        {"041000013", "AM", "", "", false, "3"},
        {"041000014", "AM", "X", "Dígito verificador inválido... Calculado: 3", true, "3"},
    };
    for (const auto& c : casos)
        conferir(c);
}

// What each place may hold; the message names the position from the left and the place's code.
TEST(VOZaValidadorIE, CodigosDosLugares)
{
    const CasoIE casos[] = {
        // A fixed digit.
        {"340000048", "AL", "", "Dígito 1 deveria ser 2 ", true, ""},
        {"250000048", "AL", "", "Dígito 2 deveria ser 4 ", true, ""},
        // A list (RJ's first place "1,7,8,9"): 7·2+8·7+0+0+0+0+0 = 70; 70 mod 11 = 4; 7.
        {"78.000.00-7", "RJ", "", "", false, "7"},
        {"28000007", "RJ", "", "Dígito 1 deveria ser 1,7,8,9 ", true, ""},
        {"121031051", "GO", "", "Dígito 2 deveria ser 0,1,5 ", true, ""},
        // A range (RS's first place "0-4"): 2·2+2·9+4·8+3·7+6·6+5·5+8·4+7·3+9·2 = 207; 207 mod 11 = 9; 2.
        {"224/3658792", "RS", "", "", false, "2"},
        {"5243658792", "RS", "", "Dígito 1 deveria ser 0-4 ", true, ""},
        {"18010010000049", "PE", "", "Dígito 3 deveria ser 1-9 ", true, ""},
        // "P" in a place: SP's 13-character form. 0·1+1·3+1·4+0·5+0·6+4·7+2·8+4·10 = 91; 91 mod 11 = 3.
        {"P-01100424.3/002", "SP", "", "", false, "3"},
        {"p011004243002", "SP", "", "", false, "3"},
        {"P011004244002", "SP", "X", "Dígito verificador inválido... Calculado: 3", true, "3"},
        // A "P" first anywhere else fails at the first place.
        {"P41000013", "AM", "", "Dígito 1 deveria ser 0-9 ", true, ""},
        {"P40000048", "AL", "", "Dígito 1 deveria ser 2 ", true, ""},
    };
    for (const auto& c : casos)
        conferir(c);
}

TEST(VOZaValidadorIE, FatoresFeG)
{
    const CasoIE casos[] = {
        // FatorF 1 (RO, 9 characters, weights 0 0 0 6 5 4 3 2 0): S = 0; 11 − 0 = 11, which is 1.
        {"101000001", "RO", "", "", false, "1"},
        {"101000000", "RO", "X", "Dígito verificador inválido... Calculado: 1", true, "1"},
        // FatorG 1 (GO from 101031050 to 101199979): 1·9+0+1·7+0+3·5+1·4+0+5·2 = 45; 45 mod 11 = 1;
        // 11 − 1 = 10, which is 1.
        {"101031051", "GO", "", "", false, "1"},
        // Outside it FatorG stays 0: 1·9+0+9·7+9·6+0+0+0+9·2 = 144; 144 mod 11 = 1; 10 becomes 0.
        {"109900090", "GO", "", "", false, "0"},
        {"109900091", "GO", "X", "Dígito verificador inválido... Calculado: 0", true, "0"},
    };
    for (const auto& c : casos)
        conferir(c);
}

TEST(VOZaValidadorIE, PassosEspeciais)
{
    const CasoIE casos[] = {
        // AP from 030170010 to 030190229: FatorF 1, so C adds 5 + 4 = 9 and 11 becomes 1.
        // 0·9+3·8+0+1·6+7·5+0+0+7·2 = 79, + 9 = 88; 88 mod 11 = 0; 11 is 1.
        {"030170071", "AP", "", "", false, "1"},
        {"030170074", "AP", "X", "Dígito verificador inválido... Calculado: 1", true, "1"},
        // AP from 030190230: E alone. 0+24+0+6+45+0+2·3+4·2 = 89; 89 mod 11 = 1; 10 is 0 (with C: 5).
        {"030190240", "AP", "", "", false, "0"},
        // BA of 8 characters is checked as 9 without AjustarTamanho; its second character "1" makes
        // both moduli 10. First (rightmost place, row 2): 0·8+1·7+2·6+3·5+4·4+5·3+6·2 = 77; 10 − 7 = 3.
        // Second (row 3): 0·9+1·8+2·7+3·6+4·5+5·4+6·3+6·0+3·2 = 104; 10 − 4 = 6.
        {"12345663", "BA", "", "", false, "6", "012345663"},
        // Second character "6": moduli 11. 1·8+6·7+3·6+4·5+5·4+6·3+7·2 = 140; 140 mod 11 = 8; 3 (modulus
        // 10 would give 0). Then 1·9+6·8+3·7+4·6+5·5+6·4+7·3+9·0+3·2 = 178; 178 mod 11 = 2; 9.
        {"163456793", "BA", "", "", false, "9"},
        {"163456790", "BA", "X", "Dígito verificador inválido... Calculado: 3", true, "3"},
        // MT of 9 characters is checked as 11: 0·3+0·2+1·9+3·8+0+0+0+0+0+1·2 = 35; 35 mod 11 = 2; 9.
        {"130000019", "MT", "", "", false, "9", "00130000019"},
        {"1300000190", "MT", "", "Tamanho inválido: Esperado 11 caracteres, mas foram digitados somente 10 caracteres.", true, ""},
    };
    for (const auto& c : casos)
        conferir(c);
}

// Steps 2 to 4 have no prefix; steps 7 to 11 have it.
TEST(VOZaValidadorIE, MensagensDosPassos)
{
    const CasoIE casos[] = {
        {" isento ", "SP", "", "", false, ""},
        {"Isento", "", "", "", false, ""},
        {"ISENTO", "xx", "", "", false, ""},
        {"041000013", "", "", "Informe a UF no campo Complemento", false, ""},
        {"041000013", "am", "", "UF inválido: am", false, ""},
        {"041000013", "XX", "", "UF inválido: XX", false, ""},
        {"04100A013", "AM", "", "Caracteres inválidos na Inscrição Estadual", false, ""},
        {"0410 0013", "AM", "", "Caracteres inválidos na Inscrição Estadual", false, ""},
        {"04,1000013", "AM", "", "Caracteres inválidos na Inscrição Estadual", false, ""},
        {"A41000013", "AM", "", "Caracteres inválidos na Inscrição Estadual", false, ""},
        {"4", "AM", "", "Caracteres inválidos na Inscrição Estadual", false, ""},
        {"04.100.001-3", "AM", "", "", false, "3"},
        // Length: "somente" also when too many were typed; AjustarTamanho pads (or cuts) first.
        {"41000013", "AM", "", "Tamanho inválido: Esperado 9 caracteres, mas foram digitados somente 8 caracteres.", true, ""},
        {"41000013", "AM", "A", "", false, "3", "041000013"},
        {"0410000130", "AM", "", "Tamanho inválido: Esperado 9 caracteres, mas foram digitados somente 10 caracteres.", true, ""},
        {"123456789", "EX", "", "Tamanho inválido: Esperado 0 caracteres, mas foram digitados somente 9 caracteres.", true, ""},
        {"123456789", "EX", "A", "Tamanho inválido: Esperado 0 caracteres, mas foram digitados somente 9 caracteres.", true, ""},
    };
    for (const auto& c : casos)
        conferir(c);
}

// One form per length where a state has two: AC 9 or 13, PE 14 or 9, RN 9 or 10, RO 9 or 14, TO 11
// or 9.
TEST(VOZaValidadorIE, FormasPorTamanho)
{
    const CasoIE casos[] = {
        // AC 13, rows 2 and 1: 0·4+1·3+0·2+0·9+4·8+8·7+2·6+3·5+0·4+0·3+1·2 = 120; 120 mod 11 = 10; 1.
        // 0·5+1·4+0·3+0·2+4·9+8·8+2·7+3·6+0·5+0·4+1·3+1·2 = 141; 141 mod 11 = 9; 2.
        {"01.004.823/001-12", "AC", "", "", false, "2"},
        // PE 14, row 7, FatorF 1: 1·5+8·4+1·3+0·2+0·1+1·9+0+0+0+0+0+0+4·2 = 57; 57 mod 11 = 2; 9.
        {"18100100000049", "PE", "", "", false, "9"},
        // PE 9, rows 14 and 7: 0·8+3·7+2·6+1·5+4·4+1·3+8·2 = 73; 73 mod 11 = 7; 4. 0·9+3·8+2·7+1·6+4·5
        // +1·4+8·3+4·2 = 100; 100 mod 11 = 1; 10 is 0.
        {"0321418-40", "PE", "", "", false, "0"},
        // RN 10, B with row 11: (2·10+0+0+4·7+0+0+4·4+0+1·2) × 10 = 660; 660 mod 11 = 0.
        {"20.0.400.401-0", "RN", "", "", false, "0"},
        // RN 9, B with row 1: (2·9+0+0+4·6+0+0+4·3+0) × 10 = 540; 540 mod 11 = 1.
        {"200400401", "RN", "", "", false, "1"},
        // RO 14, row 1, FatorF 1: eight zeros, then 6·6+2·5+5·4+2·3+1·2 = 74; 74 mod 11 = 8; 3.
        {"00000000625213", "RO", "", "", false, "3"},
        // TO 11, row 6 (third and fourth places not weighed): 2·9+9·8+0+0+0+0+0+0+0+0 = 90; 90 mod 11 = 2; 9.
        {"29030000009", "TO", "", "", false, "9"},
        {"29430000009", "TO", "", "Dígito 3 deveria ser 0,9 ", true, ""},
        {"29040000009", "TO", "", "Dígito 4 deveria ser 1,2,3,9 ", true, ""},
        // TO 9, row 1: 1·9+2·8+3·7+4·6+5·5+6·4+7·3+8·2 = 156; 156 mod 11 = 2; 9.
        {"123456789", "TO", "", "", false, "9"},
        // DF, rows 2 and 1: 0·4+7·3+3·2+0+0+0+0+1·5+0+0+1·2 = 34; 34 mod 11 = 1; 10 is 0. Then
        // 0·5+7·4+3·3+0+0+0+0+1·6+0+0+1·3+0·2 = 46; 46 mod 11 = 2; 9.
        {"0730000100109", "DF", "", "", false, "9"},
    };
    for (const auto& c : casos)
        conferir(c);
}

TEST(VOZaValidadorIE, Mascaras)
{
    const struct {
        const char* ie;
        const char* uf;
        const char* saida;
    } casos[] = {
        {"0100482300112", "AC", "01.004.823/001-12"},
        {"240000048", "AL", "240000048"},
        {"041000013", "AM", "04.100.001-3"},
        {"123", "AM", "00.000.012-3"},
        {"012345663", "BA", "0123456-63"},
        {"060000015", "CE", "06000001-5"},
        {"0730000100109", "DF", "07300001001-09"},
        {"00130000019", "MT", "0013000001-9"},
        {"0623079040081", "MG", "062.307.904/0081"},
        {"151234566", "PA", "15-123456-6"},
        {"1234567850", "PR", "123.45678-50"},
        {"032141840", "PE", "0321418-40"},
        {"18100100000049", "PE", "18.1.001.0000004-9"},
        {"78000007", "RJ", "78.000.00-7"},
        {"200400401", "RN", "20.040.040-1"},
        {"2004004010", "RN", "20.0.400.401-0"},
        {"2243658792", "RS", "224/3658792"},
        {"101000001", "RO", "101.00000-1"},
        {"00000000625213", "RO", "0000000062521-3"},
        {"251040119", "SC", "251.040.119"},
        {"110042490114", "SP", "110.042.490.114"},
        {"P011004243002", "SP", "P-01100424.3/002"},
        {"P", "SP", "000.000.000.00P"},
        {"29030000009", "TO", "29.03.000000-9"},
        {"123456789", "TO", "12.345.678-9"},
        {"110042490114", "sp", "110.042.490.114"},
        {"12345", "EX", "12345"},
        {"123", "ZZ", "123"},
        {" Isento ", "SP", " Isento "},
        // Written with its punctuation: the mask still goes by its digits.
        {"29.03.000000-9", "TO", "29.03.000000-9"},
        {"110.042.490.114", "SP", "110.042.490.114"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormatarIE(Q(c.ie), Q(c.uf)), Q(c.saida)) << c.uf << " [" << c.ie << "]";

    EXPECT_EQ(MascaraIE(QStringLiteral("18100100000049"), QStringLiteral("PE")), QStringLiteral("**.*.***.*******-*"));
    EXPECT_EQ(MascaraIE(QStringLiteral("P0110042"), QStringLiteral("SP")), QStringLiteral("*-********.*/***"));
    EXPECT_EQ(MascaraIE(QStringLiteral("12"), QStringLiteral("EX")), QStringLiteral("**"));
}
