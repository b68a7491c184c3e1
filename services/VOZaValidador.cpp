/*
 * Checks Brazilian document numbers, GTIN codes, e-mails and similar texts, and works out the
 * check digits they should carry. A validator object holds the raw text and its settings.
 * Validating cleans the text, sends it to the check for the current type and reads the outcome
 * from a shared error message, where empty means valid. The checks share one weighted-sum
 * calculator, so each one that uses it resets the settings first. The free functions wrap a
 * throwaway validator and return that message instead of throwing for an invalid document.
 */
#include "VOZaValidador.h"

#include "VOZaValidadorUtil.h"

#include <Abortar.h>

#include <QStringList>
#include <array>
#include <utility>

using namespace vozaval;

namespace {

// The GS1 prefix blocks: member organisations, restricted circulation, coupons, ISSN and ISBN.
constexpr std::pair<int, int> FaixasGS1[] = {
    {0, 139},   {200, 380}, {383, 383}, {385, 385}, {387, 387}, {389, 389}, {400, 440}, {450, 471},
    {474, 509}, {520, 521}, {528, 531}, {535, 535}, {539, 549}, {560, 560}, {569, 579}, {590, 590},
    {594, 594}, {599, 601}, {603, 604}, {608, 609}, {611, 611}, {613, 613}, {615, 616}, {618, 629},
    {640, 649}, {690, 709}, {729, 746}, {750, 750}, {754, 755}, {759, 771}, {773, 773}, {775, 775},
    {777, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 850}, {858, 860}, {865, 865}, {867, 880},
    {884, 885}, {888, 888}, {890, 890}, {893, 893}, {896, 896}, {899, 919}, {930, 951}, {955, 955},
    {958, 958}, {960, 969}, {977, 984}, {990, 999},
};

// Both bounds belong to the range and have eight digits, the length validarCEP requires, so
// comparing them as text gives the same order as comparing numbers.
struct FaixaCEP {
    const char* de;
    const char* ate;
    const char* uf;
};

// Scanned in this order; MT and RO are out of numeric order, and 76800000 is RO, not GO.
constexpr FaixaCEP FaixasCEP[] = {
    {"01000000", "19999999", "SP"}, {"20000000", "28999999", "RJ"}, {"29000000", "29999999", "ES"},
    {"30000000", "39999999", "MG"}, {"40000000", "48999999", "BA"}, {"49000000", "49999999", "SE"},
    {"50000000", "56999999", "PE"}, {"57000000", "57999999", "AL"}, {"58000000", "58999999", "PB"},
    {"59000000", "59999999", "RN"}, {"60000000", "63999999", "CE"}, {"64000000", "64999999", "PI"},
    {"65000000", "65999999", "MA"}, {"66000000", "68899999", "PA"}, {"68900000", "68999999", "AP"},
    {"69000000", "69299999", "AM"}, {"69300000", "69399999", "RR"}, {"69400000", "69899999", "AM"},
    {"69900000", "69999999", "AC"}, {"70000000", "72799999", "DF"}, {"72800000", "72999999", "GO"},
    {"73000000", "73699999", "DF"}, {"73700000", "76799999", "GO"}, {"77000000", "77999999", "TO"},
    {"78000000", "78899999", "MT"}, {"76800000", "76999999", "RO"}, {"79000000", "79999999", "MS"},
    {"80000000", "87999999", "PR"}, {"88000000", "89999999", "SC"}, {"90000000", "99999999", "RS"},
};

// An empty text counts as all equal, because the loop never runs; the callers check for eleven
// digits first.
bool digitosIguais(const QString& s)
{
    for (const QChar c : s)
        if (c != s.front())
            return false;
    return true;
}

// A character that is not a digit weighs nothing in a sum instead of failing, but it still takes
// up its position and so its weight.
int valor(QChar c)
{
    return ehDigito(c) ? c.unicode() - '0' : 0;
}

QString nomeDocumento(TVOZaValTipoDocto tipo)
{
    switch (tipo) {
    case docCPF: return QStringLiteral("CPF");
    case docCNPJ: return QStringLiteral("CNPJ");
    case docUF: return QStringLiteral("UF");
    case docInscEst: return QStringLiteral("Inscrição Estadual");
    case docNumCheque: return QStringLiteral("Número de Cheque");
    case docPIS: return QStringLiteral("PIS");
    case docCEP: return QStringLiteral("CEP");
    case docCartaoCredito: return QStringLiteral("Número de Cartão");
    case docSuframa: return QStringLiteral("SUFRAMA");
    case docGTIN: return QStringLiteral("GTIN");
    case docRenavam: return QStringLiteral("Renavam");
    case docEmail: return QStringLiteral("E-Mail");
    case docCNH: return QStringLiteral("Carteira Nacional de Habilitação");
    case docPrefixoGTIN: return QStringLiteral("Prefixo do Código GTIN");
    case docCAEPF: return QStringLiteral("CAEPF");
    case docPlacaMercosul: return QStringLiteral("Placa");
    }
    return QStringLiteral("Documento");
}

}  // namespace

namespace vozaval {

// Only ASCII digits count. QChar::isDigit would also accept digits of other scripts, for which the
// subtraction of '0' in valor gives no value from 0 to 9.
bool ehDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Empty text is not a number, so callers need no separate test before they take the last character
// as the check digit.
bool ehNumero(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (!ehDigito(c))
            return false;
    return true;
}

QString somenteNumeros(const QString& s)
{
    QString r;
    for (const QChar c : s)
        if (ehDigito(c))
            r += c;
    return r;
}

// The result has exactly tamanho characters: "123" padded to 5 with '0' gives "00123", while
// "123456" is cut on the right to "12345".
QString completarEsquerda(const QString& s, int tamanho, QChar c)
{
    if (s.size() >= tamanho)
        return s.left(tamanho);
    return QString(tamanho - s.size(), c) + s;
}

bool ufValida(const QString& uf)
{
    // Whole codes only: the comma-framed list would also take "AC,AL" as one of its members.
    static const QStringList ufs = QStringLiteral("AC,AL,AP,AM,BA,CE,DF,ES,GO,MA,MT,MS,MG,PA,PB,PR,PE,PI,RJ,RN,RS,RO,RR,"
                                                  "SC,SP,SE,TO,EX")
                                       .split(u',');
    return ufs.contains(uf);
}

}  // namespace vozaval

// ---- TVOZaCalcDigito ----

void TVOZaCalcDigito::Calcular()
{
    // The results start from zero on each run, so one object can calculate the first digit, take a
    // longer Documento and calculate the second.
    m_somaDigitos = 0;
    m_moduloFinal = 0;
    m_digitoFinal = 0;

    // An initial weight above the final one makes the weights count down; the order of the two
    // fields is the only switch for this.
    const bool crescente = MultiplicadorFinal >= MultiplicadorInicial;
    const int menor = qMin(MultiplicadorInicial, MultiplicadorFinal);
    const int maior = qMax(MultiplicadorInicial, MultiplicadorFinal);
    // MultiplicadorAtual sets the starting weight only when it lies between the two limits. The 0
    // left by CalculoPadrao is outside 2 to 9, so the run starts at MultiplicadorInicial.
    int peso = (MultiplicadorAtual >= menor && MultiplicadorAtual <= maior) ? MultiplicadorAtual : MultiplicadorInicial;

    // Weights are dealt out from the rightmost digit, so the digit nearest the check digit gets
    // the starting weight whatever the length.
    for (qsizetype i = Documento.size() - 1; i >= 0; --i) {
        int conta = valor(Documento.at(i)) * peso;
        // Modulo 10 adds the digits of a two-digit product, not the product itself: 9 times 2 is
        // 18 and counts as 1 + 8 = 9.
        if (FormulaDigito == frModulo10 && conta > 9) {
            const QString texto = QString::number(conta);
            conta = valor(texto.at(0)) + valor(texto.at(1));
        }
        m_somaDigitos += conta;

        // Past the final weight the cycle returns to the initial one. With 2 to 9, the ninth digit
        // from the right weighs 2 again.
        if (crescente) {
            if (++peso > MultiplicadorFinal)
                peso = MultiplicadorInicial;
        } else if (--peso < MultiplicadorFinal) {
            peso = MultiplicadorInicial;
        }
    }

    switch (FormulaDigito) {
    case frModulo11:
        m_moduloFinal = m_somaDigitos % 11;
        // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become
        // 0. A remainder of 8 gives 3.
        m_digitoFinal = m_moduloFinal > 1 ? 11 - m_moduloFinal : 0;
        break;
    case frModulo10PIS:
        // Despite the formula's name the sum is reduced modulo 11. Remainders 0 and 1 give 11 and
        // 10, and the test below turns both into 0.
        m_moduloFinal = m_somaDigitos % 11;
        m_digitoFinal = 11 - m_moduloFinal;
        if (m_digitoFinal > 9)
            m_digitoFinal = 0;
        break;
    case frModulo10:
        m_moduloFinal = m_somaDigitos % 10;
        // A remainder of 0 gives 10, which has to become 0 to stay a single digit.
        m_digitoFinal = 10 - m_moduloFinal;
        if (m_digitoFinal > 9)
            m_digitoFinal = 0;
        break;
    }
}

// Restores the weights 2 to 9 and modulo 11 but leaves Documento alone. The validators share one
// calculator, so they call this first and only then change a limit or the formula; in the other
// order their change would be lost.
void TVOZaCalcDigito::CalculoPadrao()
{
    MultiplicadorInicial = 2;
    MultiplicadorFinal = 9;
    MultiplicadorAtual = 0;
    FormulaDigito = frModulo11;
}

// ---- TVOZaValidador ----

TVOZaValidador::TVOZaValidador(QObject* AOwner) : TVOZaComponent(AOwner), m_modulo(std::make_unique<TVOZaCalcDigito>()) {}

TVOZaValidador::~TVOZaValidador() = default;

void TVOZaValidador::SetDocumento(const QString& AValue)
{
    // Setting the same text again keeps the previous message and calculated digit.
    if (AValue == m_documento)
        return;
    m_documento = AValue;
    // Until Validar runs, the message is deliberately not empty, so a document that was never
    // checked cannot be taken for a valid one.
    m_msgErro = QStringLiteral("Função Validar não foi chamada");
    m_digitoCalculado.clear();
    m_doctoValidado = limpar(m_documento);
}

// E-mails only lose surrounding blanks, since dropping ignored characters or changing case would
// alter the address. Other types lose the characters in m_ignorarChar and become upper case; the
// trim comes last, so blanks laid bare at the ends by that removal go too.
QString TVOZaValidador::limpar(const QString& texto) const
{
    if (m_tipoDocto == docEmail)
        return texto.trimmed();
    QString r;
    for (const QChar c : texto)
        if (!m_ignorarChar.contains(c))
            r += c.toUpper();
    return r.trimmed();
}

// With the option on, a number that lost its leading zeros gets them back before the length test;
// longer text is cut to the size by completarEsquerda.
void TVOZaValidador::ajustarTamanho(int tamanho)
{
    if (m_ajustarTamanho)
        m_doctoValidado = completarEsquerda(m_doctoValidado, tamanho, u'0');
}

// Appends the expected digit only when the option asks for it. m_digitoCalculado and the base
// message must already be set, as the text is added to the end.
void TVOZaValidador::sufixo(const QString& texto)
{
    if (m_exibeDigitoCorreto)
        m_msgErro += texto + m_digitoCalculado;
}

bool TVOZaValidador::Validar()
{
    m_msgErro.clear();
    // Cleaned afresh from m_documento, so zeros padded in by an earlier run do not carry over, and
    // the type and ignored characters in force now are the ones that apply.
    m_doctoValidado = limpar(m_documento);
    m_digitoCalculado.clear();

    if (m_doctoValidado.isEmpty()) {
        // An allowed empty document returns before the switch, because the individual checks would
        // reject it. Otherwise the message set below skips the switch and is reported like any
        // other failure.
        if (m_permiteVazio)
            return true;
        m_msgErro = nomeDocumento(m_tipoDocto) + QStringLiteral(" não pode ser vazio.");
    }

    if (m_msgErro.isEmpty()) {
        switch (m_tipoDocto) {
        case docCPF: validarCPF(); break;
        case docCNPJ: validarCNPJ(QStringLiteral("CNPJ")); break;
        case docUF: validarUF(); break;
        case docInscEst: validarInscEst(); break;
        case docNumCheque: validarNumCheque(); break;
        case docPIS: validarPIS(); break;
        case docCEP: validarCEP(); break;
        case docCartaoCredito: validarCartaoCredito(); break;
        case docSuframa: validarSuframa(); break;
        case docGTIN: validarGTIN(); break;
        case docRenavam: validarRenavam(); break;
        case docEmail: validarEmail(); break;
        case docCNH: validarCNH(); break;
        case docPrefixoGTIN: validarPrefixoGTIN(); break;
        case docCAEPF: validarCNPJ(QStringLiteral("CAEPF")); break;
        case docPlacaMercosul: validarPlaca(); break;
        // An unknown type throws whatever m_raiseExcept says, and OnMsgErro is not called for it.
        default: throw plat::Erro(QStringLiteral("Tipo de documento informado inválido!"));
        }
    }

    // The checks return nothing; an empty message is their only sign of success.
    if (m_msgErro.isEmpty())
        return true;
    // The handler runs before the exception, so it sees the message in both modes.
    if (OnMsgErro)
        OnMsgErro(m_msgErro);
    if (m_raiseExcept)
        throw plat::Erro(m_msgErro);
    return false;
}

void TVOZaValidador::validarCPF()
{
    ajustarTamanho(11);
    if (m_doctoValidado.size() != 11 || !ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("CPF deve ter 11 dígitos. (Apenas números)");
        return;
    }
    // Eleven equal digits pass the check-digit rule, yet no CPF is issued so.
    if (digitosIguais(m_doctoValidado)) {
        m_msgErro = QStringLiteral("CPF inválido !");
        return;
    }

    m_modulo->CalculoPadrao();
    // The second pass covers ten digits and needs weights 2 to 11; with the standard limit of 9
    // the weights would wrap too early. For 111444777 the first sum is 162, remainder 8, digit 3.
    // With that 3 appended the sum is 204, remainder 6, digit 5, so the number ends in 35.
    m_modulo->MultiplicadorFinal = 11;
    m_modulo->Documento = m_doctoValidado.left(9);
    m_modulo->Calcular();
    const QString dv1 = QString::number(m_modulo->DigitoFinal());
    m_modulo->Documento = m_doctoValidado.left(9) + dv1;
    m_modulo->Calcular();
    m_digitoCalculado = dv1 + QString::number(m_modulo->DigitoFinal());

    if (m_digitoCalculado != m_doctoValidado.mid(9, 2)) {
        m_msgErro = QStringLiteral("CPF inválido.");
        sufixo(QStringLiteral(".. Dígito calculado: "));
    }
}

void TVOZaValidador::validarCNPJ(const QString& nome)
{
    ajustarTamanho(14);
    if (m_doctoValidado.size() != 14 || !ehNumero(m_doctoValidado)) {
        m_msgErro = nome + QStringLiteral(" deve ter 14 dígitos. (Apenas números)");
        return;
    }
    // Fourteen zeros sum to 0 and give check digits 00, so they would pass the calculation below
    // and have to be refused here.
    if (m_doctoValidado == QString(14, u'0')) {
        m_msgErro = nome + QStringLiteral(" inválido.");
        return;
    }

    // The standard weights wrap after 9, so the twelve digits get 2 to 9 and then 2 to 5 from the
    // right. For 112223330001 the sum is 102, remainder 3, digit 8. With the 8 appended it is 120,
    // remainder 10, digit 1, which gives 81.
    m_modulo->CalculoPadrao();
    m_modulo->Documento = m_doctoValidado.left(12);
    m_modulo->Calcular();
    const QString dv1 = QString::number(m_modulo->DigitoFinal());
    m_modulo->Documento = m_doctoValidado.left(12) + dv1;
    m_modulo->Calcular();
    m_digitoCalculado = dv1 + QString::number(m_modulo->DigitoFinal());

    if (m_digitoCalculado != m_doctoValidado.mid(12, 2)) {
        m_msgErro = nome + QStringLiteral(" inválido.");
        sufixo(QStringLiteral(".. Digito calculado: "));
    }
}

void TVOZaValidador::validarUF()
{
    // ufValida compares case-sensitively, but limpar has already made the text upper case, so "sp"
    // is accepted.
    if (!ufValida(m_doctoValidado))
        m_msgErro = QStringLiteral("UF inválido: ") + m_doctoValidado;
}

void TVOZaValidador::validarNumCheque()
{
    if (!ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("Digite apenas os números do Cheque");
        return;
    }
    m_modulo->CalculoPadrao();
    // The last digit is the check digit and everything before it is the body, so no fixed length
    // is needed.
    m_modulo->Documento = m_doctoValidado.chopped(1);
    m_modulo->Calcular();
    m_digitoCalculado = QString::number(m_modulo->DigitoFinal());
    if (m_digitoCalculado != m_doctoValidado.right(1)) {
        m_msgErro = QStringLiteral("Número de Cheque inválido.");
        sufixo(QStringLiteral(".. Dígito correto: "));
    }
}

void TVOZaValidador::validarPIS()
{
    ajustarTamanho(11);
    if (m_doctoValidado.size() != 11 || !ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("PIS deve ter 11 dígitos. (Apenas números)");
        return;
    }
    // The formula is changed after the reset, which would otherwise put modulo 11 back. Ten digits
    // take weights 2 to 9 and then 2 and 3 from the right.
    m_modulo->CalculoPadrao();
    m_modulo->FormulaDigito = frModulo10PIS;
    m_modulo->Documento = m_doctoValidado.left(10);
    m_modulo->Calcular();
    m_digitoCalculado = QString::number(m_modulo->DigitoFinal());
    if (m_digitoCalculado != m_doctoValidado.mid(10, 1)) {
        m_msgErro = QStringLiteral("PIS inválido.");
        sufixo(QStringLiteral(".. Dígito calculado: "));
    }
}

void TVOZaValidador::validarCEP()
{
    ajustarTamanho(8);
    if (m_doctoValidado.size() != 8 || !ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)");
        return;
    }
    // The complement is an optional state. It is trimmed in the field itself, so the trimmed value
    // stays after the call.
    m_complemento = m_complemento.trimmed();
    if (!m_complemento.isEmpty() && !ufValida(m_complemento)) {
        m_msgErro = QStringLiteral("UF inválido: ") + m_complemento;
        return;
    }
    // Text comparison works here only because the length was checked above. A state, when given,
    // must match the range as well: 76850000 passes with RO or with no state, but not with GO. A
    // code in none of the ranges, such as 00999999, falls through to the error.
    for (const FaixaCEP& f : FaixasCEP) {
        if (m_doctoValidado >= QLatin1String(f.de) && m_doctoValidado <= QLatin1String(f.ate)
            && (m_complemento.isEmpty() || m_complemento == QLatin1String(f.uf)))
            return;
    }
    if (m_complemento.isEmpty())
        m_msgErro = QStringLiteral("CEP inválido !");
    else
        m_msgErro = QStringLiteral("CEP inválido para ") + m_complemento + QStringLiteral(" !");
}

void TVOZaValidador::validarCartaoCredito()
{
    if (!ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("Cartão deve ter apenas Números");
        return;
    }
    // Luhn: the digit next to the check digit weighs 2, whatever the number's length.
    int soma = 0;
    int peso = 2;
    for (qsizetype i = m_doctoValidado.size() - 2; i >= 0; --i) {
        const int conta = valor(m_doctoValidado.at(i)) * peso;
        // Adds the two digits of the product: 8 times 2 is 16 and counts as 7. Products below 10
        // are added unchanged.
        soma += conta / 10 + conta % 10;
        peso = peso == 2 ? 1 : 2;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten. For the body "1" the
    // sum is 2 and the digit 8.
    m_digitoCalculado = QString::number((10 - soma % 10) % 10);
    if (m_digitoCalculado != m_doctoValidado.right(1)) {
        m_msgErro = QStringLiteral("Numero do Cartão Inválido.");
        sufixo(QStringLiteral(".. Dígito calculado: "));
    }
}

void TVOZaValidador::validarSuframa()
{
    if (m_doctoValidado.size() < 9 || !ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)");
        return;
    }
    m_modulo->CalculoPadrao();
    // Eight digits use each weight from 2 to 9 once, with no wrap; the ninth digit is the one
    // compared.
    m_modulo->Documento = m_doctoValidado.left(8);
    m_modulo->Calcular();
    m_digitoCalculado = QString::number(m_modulo->DigitoFinal());
    if (m_digitoCalculado != m_doctoValidado.mid(8, 1)) {
        m_msgErro = QStringLiteral("Número SUFRAMA inválido.");
        sufixo(QStringLiteral(" Dígito calculado: "));
    }
}

void TVOZaValidador::validarGTIN()
{
    if (!ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("Código GTIN inválido, o código GTIN deve conter somente números.");
        return;
    }
    const qsizetype n = m_doctoValidado.size();
    if (n != 8 && n != 12 && n != 13 && n != 14) {
        m_msgErro = QStringLiteral("Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.");
        return;
    }
    // The helper expects the code without its check digit. It pads to one fixed length, so the
    // four accepted sizes share the same weights.
    m_digitoCalculado = CalcularDigitoGTIN(m_doctoValidado.chopped(1));
    if (m_digitoCalculado != m_doctoValidado.right(1)) {
        m_msgErro = QStringLiteral("Código GTIN inválido.");
        sufixo(QStringLiteral(" Dígito calculado: "));
    }
}

void TVOZaValidador::validarRenavam()
{
    ajustarTamanho(11);
    if (m_doctoValidado.size() != 11 || !ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("RENAVAM deve ter 11 dígitos. (Apenas números)");
        return;
    }
    // Paired from the left with the first ten digits; read from the right, the weights are 2 to 9
    // and then 2 and 3.
    static const QString pesos = QStringLiteral("3298765432");
    int soma = 0;
    for (int i = 0; i < 10; ++i)
        soma += valor(m_doctoValidado.at(i)) * valor(pesos.at(i));
    // Multiplying by ten before the remainder gives the same digit as subtracting from 11: a sum
    // of 15 leaves 4, and both 150 % 11 and 11 - 4 are 7. Only 10 needs turning into 0.
    int dv = soma * 10 % 11;
    if (dv == 10)
        dv = 0;
    m_digitoCalculado = QString::number(dv);
    if (m_digitoCalculado != m_doctoValidado.mid(10, 1)) {
        m_msgErro = QStringLiteral("RENAVAM inválido.");
        sufixo(QStringLiteral(".. Dígito calculado: "));
    }
}

void TVOZaValidador::validarEmail()
{
    // Read as typed: surrounding blanks make an address invalid.
    const QString& e = m_documento;
    if (e.size() < 8) {
        m_msgErro = QStringLiteral("e-mail não pode conter menos do que 8 caracteres!");
        return;
    }
    static const QString proibidos = QString::fromUtf8(" àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    const qsizetype arroba = e.indexOf(u'@');
    // The order of the tests matters: a single @ that is not in first place is established before
    // the characters beside it are read, and the length test above makes front and back valid. The
    // last condition wants a dot after the @, so "a.b@host" fails although it contains one.
    bool valido = e.count(u'@') == 1 && e.contains(u'.') && !e.contains(QStringLiteral(".."))
                  && !QStringLiteral(".@").contains(e.front()) && !QStringLiteral(".@").contains(e.back())
                  && arroba > 0 && e.at(arroba - 1) != u'.' && arroba + 1 < e.size() && e.at(arroba + 1) != u'.'
                  && e.indexOf(u'.', arroba + 1) > arroba;
    for (qsizetype i = 0; valido && i < e.size(); ++i)
        if (proibidos.contains(e.at(i)))
            valido = false;
    if (!valido)
        m_msgErro = QStringLiteral("e-mail inválido!");
}

void TVOZaValidador::validarCNH()
{
    // No zero padding happens here, so a shorter number is refused even with the size option on.
    if (m_doctoValidado.size() != 11 || !ehNumero(m_doctoValidado)) {
        m_msgErro = QStringLiteral("C.N.H. deve ter 11 dígitos. (Apenas números)");
        return;
    }
    if (digitosIguais(m_doctoValidado)) {
        m_msgErro = QStringLiteral("C.N.H. não deve conter números repetidos !");
        return;
    }
    int s1 = 0;
    int s2 = 0;
    // One pass builds two sums over the first nine digits, with weights 9 down to 1 for the first
    // digit and 1 up to 9 for the second.
    for (int i = 0; i < 9; ++i) {
        const int d = valor(m_doctoValidado.at(i));
        s1 += (9 - i) * d;
        s2 += (i + 1) * d;
    }
    int c1 = s1 % 11;
    // A first remainder of 10 becomes digit 0 and also takes 2 off the second remainder. A second
    // remainder of 0 then gives -2, which wraps to 9; a remainder of 1 gives -1, wraps to 10 and
    // ends as 0. For 123456789 the sums are 165 and 285, remainders 0 and 10, so the digits are
    // 00.
    int ajuste = 0;
    if (c1 == 10) {
        c1 = 0;
        ajuste = -2;
    }
    int c2 = s2 % 11 + ajuste;
    if (c2 < 0)
        c2 += 11;
    if (c2 > 9)
        c2 = 0;
    if (QString::number(c1) + QString::number(c2) != m_doctoValidado.mid(9, 2))
        m_msgErro = QStringLiteral("C.N.H. Inválida !!");
}

void TVOZaValidador::validarPrefixoGTIN()
{
    // The length and check digit must hold first; a failure there keeps its own message, and the
    // prefix is not examined.
    validarGTIN();
    if (!m_msgErro.isEmpty())
        return;
    const QString codigo = completarEsquerda(m_doctoValidado, 14, u'0');
    // After padding to 14, an 8-digit code has six leading zeros and its prefix starts at the
    // seventh character. Otherwise the first character is skipped: 7891234567895 becomes
    // 07891234567895 and gives 789.
    const QString prefixo = codigo.left(6) != QStringLiteral("000000") ? codigo.mid(1, 3) : codigo.mid(6, 3);
    const int numero = prefixo.toInt();
    // Zero needs its own test because the first range in the table starts at 0 and would accept
    // it.
    if (numero == 0) {
        m_msgErro = QStringLiteral("Prefixo do código GTIN inválido!");
        return;
    }
    for (const auto& [de, ate] : FaixasGS1)
        if (numero >= de && numero <= ate)
            return;
    m_msgErro = QStringLiteral("Prefixo \"%1\" do GTIN \"%2\" informado inválido").arg(numero).arg(m_documento);
}

void TVOZaValidador::validarPlaca()
{
    // Letters and digits may stand in any arrangement, so "ABC1234" and "ABC1D23" both pass. Lower
    // case was already raised by limpar.
    bool valida = m_doctoValidado.size() == 7;
    for (const QChar c : m_doctoValidado)
        valida = valida && (ehDigito(c) || (c >= u'A' && c <= u'Z'));
    if (!valida)
        m_msgErro = QStringLiteral("Placa deve ter 7 dígitos. (Somente letras e números)");
}

QString TVOZaValidador::Formatar() const
{
    // Works on a freshly cleaned copy, so it needs no earlier call to Validar and changes no
    // state. Nothing is validated here, and types with no layout of their own come back merely
    // cleaned.
    const QString doc = limpar(m_documento);
    switch (m_tipoDocto) {
    case docCPF: return FormatarCPF(doc);
    case docCNPJ: return FormatarCNPJ(doc);
    case docInscEst: return FormatarIE(doc, m_complemento);
    case docNumCheque: return FormatarCheque(doc);
    case docPIS: return FormatarPIS(doc);
    case docCEP: return FormatarCEP(doc);
    case docSuframa: return FormatarSUFRAMA(doc);
    case docCAEPF: return FormatarCAEPF(doc);
    case docPlacaMercosul: return FormatarPlaca(doc);
    default: return doc;
    }
}

// ---- Free routines ----

QString ValidarDocumento(TVOZaValTipoDocto TipoDocto, const QString& Documento, const QString& Complemento)
{
    TVOZaValidador v;
    // Exceptions are turned off so that a bad document comes back as text, with empty meaning
    // valid. An unknown type still throws from Validar.
    v.SetRaiseExcept(false);
    v.SetPermiteVazio(false);
    // The type goes in before the document because SetDocumento cleans the text according to the
    // type.
    v.SetTipoDocto(TipoDocto);
    v.SetDocumento(Documento);
    v.SetComplemento(Complemento);
    v.Validar();
    return v.MsgErro();
}

QString ValidarCPF(const QString& Documento)
{
    return ValidarDocumento(docCPF, Documento);
}

QString ValidarCNPJ(const QString& Documento)
{
    return ValidarDocumento(docCNPJ, Documento);
}

QString ValidarCNPJouCPF(const QString& Documento)
{
    // Only digits are counted, so punctuation does not sway the choice: 11.222.333/0001-81 has 14
    // and goes to CNPJ. Eleven or fewer, including none, are checked and reported as a CPF.
    return somenteNumeros(Documento).size() > 11 ? ValidarCNPJ(Documento) : ValidarCPF(Documento);
}

QString ValidarIE(const QString& InscricaoEstadual, const QString& UF)
{
    return ValidarDocumento(docInscEst, InscricaoEstadual, UF);
}

QString ValidarGTIN(const QString& GTIN)
{
    return ValidarDocumento(docGTIN, GTIN);
}

QString ValidarPrefixoGTIN(const QString& GTIN)
{
    return ValidarDocumento(docPrefixoGTIN, GTIN);
}

QString CalcularDigitoModulo11(const QString& Documento, int MultIni, int MultFim)
{
    TVOZaCalcDigito modulo;
    modulo.MultiplicadorInicial = MultIni;
    modulo.MultiplicadorFinal = MultFim;
    // Starts at MultIni, and a MultIni above MultFim makes the weights count down. For "1234" with
    // 2 and 9 the sum is 8 + 9 + 8 + 5 = 30, remainder 8, so the digit is 3.
    modulo.MultiplicadorAtual = MultIni;
    modulo.FormulaDigito = frModulo11;
    modulo.Documento = Documento;
    modulo.Calcular();
    return QString::number(modulo.DigitoFinal());
}

QString CalcularDigitoGTIN(const QString& CodigoGTIN)
{
    // Takes the code without its check digit. Padding to 13 keeps the last digit at weight 3 for
    // every shorter length, and the added zeros do not change the sum. "789123456789" sums to 135
    // and gives 5.
    const QString corpo = completarEsquerda(CodigoGTIN, 13, u'0');
    int soma = 0;
    for (int i = 0; i < 13; ++i)
        soma += valor(corpo.at(i)) * (i % 2 == 0 ? 3 : 1);
    return QString::number((10 - soma % 10) % 10);
}
