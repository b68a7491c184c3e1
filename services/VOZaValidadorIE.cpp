// State registrations (Inscrição Estadual): one table-driven check for every state, and their
// display masks. A state is only a parameter set: its length, what each character place may hold,
// and how its one or two check digits are weighed and reduced.
#include "VOZaValidador.h"

#include "VOZaValidadorUtil.h"

#include <QStringList>
#include <array>

using namespace vozaval;

namespace {

// Weights by row (1 to 14) and place (1 to 14, place 1 being the rightmost character).
constexpr int Pesos[14][14] = {
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6}, {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5},
    {2, 0, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6}, {0, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0}, {0, 2, 3, 4, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5}, {0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 8},
    {0, 0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7}, {0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 0}, {0, 0, 0, 0, 10, 8, 7, 6, 5, 4, 3, 1, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3, 0, 0}, {0, 0, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 6, 7},
};

// One state's parameter set. Forma picks among a state's sets: "" any registration, "P" one whose
// first character is "P", a number one of that many characters. Lugares are the place codes from
// the leftmost character to the rightmost ("d" for any digit); their count is the length.
struct RegraIE {
    const char* uf;
    const char* forma;
    // DVX marks the place compared with the digit of the first group of fields (rotina1, modulo1,
    // linha1), DVY the one compared with the second group.
    const char* lugares;
    // Letters that steer calcularDigito: A, B or C adjusts the weighted sum, and E takes the
    // modulus minus the remainder. Without E the remainder itself is the digit.
    const char* rotina1;
    int modulo1;
    // Row of Pesos, counted from 1. The row must give weight 0 to the place of the digit it
    // computes, or that digit would enter its own sum.
    int linha1;
    const char* rotina2;
    int modulo2;
    // 0 when the state has a single check digit; the second calculation is then skipped.
    int linha2;
    // Digit that stands in for a result of 11; routine C also uses it in the constant it adds.
    int fatorF;
    // Digit that stands in for a result of 10.
    int fatorG;
};

// The first row that fits wins, so a state's rows with a forma must stay above its catch-all row
// with "". In BA the last character (DVX) is checked first with row 2, which skips both check
// digits; DVY, just before it, uses row 3, which weighs the last character by 2.
constexpr RegraIE Regras[] = {
    {"AC", "9", "0 1 d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"AC", "", "0 1 d d d d d d d d d DVX DVY", "E", 11, 2, "E", 11, 1, 0, 0},
    {"AL", "", "2 4 d d d d d d DVX", "BD", 11, 1, "", 0, 0, 0, 0},
    {"AP", "", "0 3 d d d d d d DVX", "CE", 11, 1, "", 0, 0, 0, 0},
    {"AM", "", "d d d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"BA", "", "d d d d d d d DVY DVX", "E", 11, 2, "E", 11, 3, 0, 0},
    {"CE", "", "0 d d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"DF", "", "0 7 d d d d d d d d d DVX DVY", "E", 11, 2, "E", 11, 1, 0, 0},
    {"ES", "", "d d d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"GO", "", "1 0,1,5 d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"MA", "", "1 2 d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"MT", "", "d d d d d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"MS", "", "2 8 d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"MG", "", "d d d d d d d d d d d DVX DVY", "AE", 10, 10, "E", 11, 11, 0, 0},
    {"PA", "", "1 5 d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"PB", "", "1 6 d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"PR", "", "d d d d d d d d DVX DVY", "E", 11, 9, "E", 11, 8, 0, 0},
    {"PE", "14", "1 8 1-9 d d d d d d d d d d DVX", "E", 11, 7, "", 0, 0, 1, 0},
    {"PE", "", "d d d d d d d DVX DVY", "E", 11, 14, "E", 11, 7, 0, 0},
    {"PI", "", "1 9 d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"RJ", "", "1,7,8,9 d d d d d d DVX", "E", 11, 8, "", 0, 0, 0, 0},
    {"RN", "9", "2 0 d d d d d d DVX", "BD", 11, 1, "", 0, 0, 0, 0},
    {"RN", "", "2 0 d d d d d d d DVX", "BD", 11, 11, "", 0, 0, 0, 0},
    {"RS", "", "0-4 d d d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"RO", "9", "1-9 d d d d d d d DVX", "E", 11, 4, "", 0, 0, 1, 0},
    {"RO", "", "d d d d d d d d d d d d d DVX", "E", 11, 1, "", 0, 0, 1, 0},
    {"RR", "", "2 4 d d d d d d DVX", "D", 9, 5, "", 0, 0, 0, 0},
    {"SC", "", "d d d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"SE", "", "d d d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
    {"SP", "P", "P d d d d d d d d DVX d d d", "D", 11, 12, "", 0, 0, 0, 0},
    {"SP", "", "d d d d d d d d DVX d d DVY", "D", 11, 12, "D", 11, 13, 0, 0},
    {"TO", "11", "2 9 0,9 1,2,3,9 d d d d d d DVX", "E", 11, 6, "", 0, 0, 0, 0},
    {"TO", "", "d d d d d d d d DVX", "E", 11, 1, "", 0, 0, 0, 0},
};

// The parameter set as the check uses it; the defaults are those of a UF with no set ("EX").
struct ParametrosIE {
    // 0 means that no row was found, and validarInscEst then rejects the number by its length.
    int tamanho = 0;
    std::array<QString, 15> lugar;  // 1 to 14; blank beyond the length
    QString rotina1 = QStringLiteral("E");
    int modulo1 = 11;
    int linha1 = 1;
    QString rotina2;
    int modulo2 = 0;
    int linha2 = 0;
    int fatorF = 0;
    int fatorG = 0;
};

// Judges the registration as typed, before any zero padding, so the typed length decides between
// the sets of AC, PE, RN, RO and TO.
bool formaServe(const RegraIE& r, const QString& ie)
{
    const QLatin1String forma(r.forma);
    if (forma.isEmpty())
        return true;
    if (forma == QLatin1String("P"))
        return ie.startsWith(u'P');
    return ie.size() == QString(forma).toInt();
}

ParametrosIE parametrosDoEstado(const QString& uf, const QString& ie)
{
    ParametrosIE p;
    for (const RegraIE& r : Regras) {
        if (uf != QLatin1String(r.uf) || !formaServe(r, ie))
            continue;
        const QStringList codigos = QString::fromLatin1(r.lugares).split(u' ');
        p.tamanho = int(codigos.size());
        // The codes are listed from the left and places count from the right, so the index is
        // reversed: with nine codes, the first goes to place 9 and the last to place 1. Element 0
        // stays unused. "d" becomes "0-9" because the code is shown to the user in the error
        // message.
        for (int i = 0; i < p.tamanho; ++i)
            p.lugar[p.tamanho - i] = codigos[i] == QLatin1String("d") ? QStringLiteral("0-9") : codigos[i];
        p.rotina1 = QString::fromLatin1(r.rotina1);
        p.modulo1 = r.modulo1;
        p.linha1 = r.linha1;
        p.rotina2 = QString::fromLatin1(r.rotina2);
        p.modulo2 = r.modulo2;
        p.linha2 = r.linha2;
        p.fatorF = r.fatorF;
        p.fatorG = r.fatorG;
        break;
    }
    return p;
}

// Whether character c fits place code codigo.
bool lugarServe(QChar c, const QString& codigo)
{
    // Places to the left of a short registration must hold the blanks that right-alignment put
    // there.
    if (codigo.isEmpty())
        return c == u' ';
    if (codigo == QLatin1String("0-9") || codigo == QLatin1String("DVX") || codigo == QLatin1String("DVY"))
        return ehDigito(c);
    // A single fixed character, such as the "P" of São Paulo or a leading "2".
    if (codigo.size() == 1)
        return c == codigo.front();
    // A range such as "1-9". A two-item list such as "0,9" has three characters too, so the middle
    // one tells them apart.
    if (codigo.size() == 3 && codigo.at(1) == u'-')
        return ehDigito(c) && c >= codigo.at(0) && c <= codigo.at(2);
    return ehDigito(c) && codigo.split(u',').contains(QString(c));
}

// One check digit of the right-aligned registration (14 places).
int calcularDigito(const QString& alinhada, const QString& rotina, int modulo, int linha, int fatorF, int fatorG)
{
    int soma = 0;
    int dezenas = 0;
    for (int lugar = 14; lugar >= 1; --lugar) {
        const QChar c = alinhada.at(14 - lugar);
        // Skips the alignment blanks and the leading "P", which carry no weight.
        if (!ehDigito(c))
            continue;
        const int produto = (c.unicode() - '0') * Pesos[linha - 1][lugar - 1];
        soma += produto;
        dezenas += produto / 10;
    }
    // Adding the tens of each product amounts, modulo 10, to summing the product's digits: 14
    // counts as 14 + 1 = 15, which leaves 5, the same as 1 + 4.
    if (rotina.contains(u'A'))
        soma += dezenas;
    else if (rotina.contains(u'B'))
        soma *= 10;
    else if (rotina.contains(u'C'))
        soma += 5 + 4 * fatorF;

    const int resto = soma % modulo;
    int digito = rotina.contains(u'E') ? modulo - resto : resto;
    // A result must be one digit. 10 comes from remainder 1 in modulo 11 with E, from remainder 0
    // in modulo 10 with E, or from remainder 10 without E; 11 comes only from remainder 0 in
    // modulo 11 with E.
    if (digito == 10)
        digito = fatorG;
    else if (digito == 11)
        digito = fatorF;
    return digito;
}

QString letrasENumeros(const QString& s)
{
    QString r;
    for (const QChar c : s)
        if (c.isLetterOrNumber())
            r += c;
    return r;
}

}  // namespace

void TVOZaValidador::validarInscEst()
{
    // An exempt holder has no number to check, so this comes before the UF test and passes even
    // with Complemento empty.
    if (m_doctoValidado.trimmed().toUpper() == QLatin1String("ISENTO"))
        return;
    if (m_complemento.isEmpty()) {
        m_msgErro = QStringLiteral("Informe a UF no campo Complemento");
        return;
    }
    if (!ufValida(m_complemento)) {
        m_msgErro = QStringLiteral("UF inválido: ") + m_complemento;
        return;
    }

    // The length test comes first because front() needs a character to read. "P" is let through
    // for every UF here; the place codes later refuse it outside São Paulo.
    bool caracteresValidos = m_doctoValidado.size() >= 2
                             && (ehDigito(m_doctoValidado.front()) || m_doctoValidado.front() == u'P');
    for (qsizetype i = 1; caracteresValidos && i < m_doctoValidado.size(); ++i)
        caracteresValidos = ehDigito(m_doctoValidado.at(i));
    if (!caracteresValidos) {
        m_msgErro = QStringLiteral("Caracteres inválidos na Inscrição Estadual");
        return;
    }

    const QString& uf = m_complemento;
    ParametrosIE p = parametrosDoEstado(uf, m_doctoValidado);
    // These bounds are compared as text, which follows numeric order when both sides have nine
    // digits. In the first range routine C adds 9 (5 + 4 * 1) instead of 5 and a result of 11
    // becomes 1; from 030190230 on, plain E adds no constant.
    if (uf == QLatin1String("AP")) {
        if (m_doctoValidado >= QLatin1String("030170010") && m_doctoValidado <= QLatin1String("030190229"))
            p.fatorF = 1;
        else if (m_doctoValidado >= QLatin1String("030190230"))
            p.rotina1 = QStringLiteral("E");
    } else if (uf == QLatin1String("BA")) {
        // Padding has to come before the modulus is chosen, since that reads the second of nine
        // digits: 12345678 becomes 012345678, whose second digit 1 selects modulo 10. A second
        // digit of 6, 7 or 9 selects modulo 11.
        if (m_doctoValidado.size() < 9)
            m_doctoValidado = completarEsquerda(m_doctoValidado, 9, u'0');
        const int modulo = QStringLiteral("0123458").contains(m_doctoValidado.at(1)) ? 10 : 11;
        p.modulo1 = modulo;
        p.modulo2 = modulo;
    } else if (uf == QLatin1String("GO")) {
        // Within this range a result of 10 becomes 1; elsewhere in GO it becomes 0.
        if (m_doctoValidado >= QLatin1String("101031050") && m_doctoValidado <= QLatin1String("101199979"))
            p.fatorG = 1;
    } else if (uf == QLatin1String("MT")) {
        // Done whatever AjustarTamanho says. The added zeros contribute nothing to the sum, so the
        // check digit stays the same.
        if (m_doctoValidado.size() == 9)
            m_doctoValidado = completarEsquerda(m_doctoValidado, 11, u'0');
    }

    // A UF with no parameter set ("EX") has no length to pad to; its length message then tells
    // what was typed.
    if (m_ajustarTamanho && p.tamanho > 0)
        m_doctoValidado = completarEsquerda(m_doctoValidado, p.tamanho, u'0');

    if (p.tamanho == 0 || p.tamanho != m_doctoValidado.size()) {
        m_msgErro = QStringLiteral("Tamanho inválido: Esperado %1 caracteres, mas foram digitados somente %2 caracteres.")
                        .arg(p.tamanho)
                        .arg(m_doctoValidado.size());
    } else {
        // Puts the last character at place 1, as Pesos and lugar expect. The length test above
        // guarantees at most 14 characters, so nine characters get five blanks in front.
        const QString alinhada = m_doctoValidado.rightJustified(14, u' ');
        QChar dvx;
        QChar dvy;
        // Runs from the left and stops at the first misfit, so the message names the leftmost one.
        // It relies on m_msgErro being empty on entry, as nothing here clears it.
        for (int lugar = 14; lugar >= 1 && m_msgErro.isEmpty(); --lugar) {
            const QChar c = alinhada.at(14 - lugar);
            const QString& codigo = p.lugar[lugar];
            if (!lugarServe(c, codigo)) {
                // Turns the place back into a position from the left: in a nine-character number,
                // place 8 is reported as character 2.
                m_msgErro = QStringLiteral("Dígito %1 deveria ser %2 ").arg(p.tamanho - lugar + 1).arg(codigo);
            } else if (codigo == QLatin1String("DVX")) {
                dvx = c;
            } else if (codigo == QLatin1String("DVY")) {
                dvy = c;
            }
        }

        if (m_msgErro.isEmpty()) {
            m_digitoCalculado = QString::number(calcularDigito(alinhada, p.rotina1, p.modulo1, p.linha1, p.fatorF, p.fatorG));
            if (m_digitoCalculado != QString(dvx)) {
                m_msgErro = QStringLiteral("Dígito verificador inválido.");
                sufixo(QStringLiteral(".. Calculado: "));
            }
        }
        // Runs only once the first digit has passed, so m_digitoCalculado ends up holding the last
        // digit computed: the wrong one on failure, the second on success.
        if (m_msgErro.isEmpty() && p.linha2 != 0) {
            m_digitoCalculado = QString::number(calcularDigito(alinhada, p.rotina2, p.modulo2, p.linha2, p.fatorF, p.fatorG));
            if (m_digitoCalculado != QString(dvy)) {
                m_msgErro = QStringLiteral("Dígito verificador inválido.");
                sufixo(QStringLiteral(".. Calculado: "));
            }
        }
    }

    m_doctoValidado = m_doctoValidado.trimmed();
    // Reached by the length, place and check digit failures; the earlier returns leave their
    // messages without this prefix.
    if (!m_msgErro.isEmpty())
        m_msgErro = QStringLiteral("Insc.Estadual inválida para ") + uf + u' ' + m_msgErro;
}

QString MascaraIE(const QString& AValue, const QString& UF)
{
    const QString uf = UF.trimmed().toUpper();
    // Measured on what the mask takes, so a registration written with its punctuation gets the
    // mask of its length.
    const QString ie = letrasENumeros(AValue);
    const qsizetype n = ie.size();
    // True when the normalized UF is one of those listed.
    auto de = [&uf](std::initializer_list<const char*> ufs) {
        for (const char* u : ufs)
            if (uf == QLatin1String(u))
                return true;
        return false;
    };

    if (de({"AC"}))
        return QStringLiteral("**.***.***/***-**");
    if (de({"AL", "AP", "ES", "MA", "PI"}))
        return QStringLiteral("*********");
    if (de({"AM", "GO", "MS", "SE"}))
        return QStringLiteral("**.***.***-*");
    // Nine places, so an eight-digit number shows a leading zero, in line with the padding in
    // validarInscEst.
    if (de({"BA"}))
        return QStringLiteral("*******-**");
    if (de({"CE", "PB", "RR"}))
        return QStringLiteral("********-*");
    if (de({"DF"}))
        return QStringLiteral("***********-**");
    if (de({"MT"}))
        return QStringLiteral("**********-*");
    if (de({"MG"}))
        return QStringLiteral("***.***.***/****");
    if (de({"PA"}))
        return QStringLiteral("**-******-*");
    if (de({"PR"}))
        return QStringLiteral("***.*****-**");
    // Nine places for the short form and fourteen for the long one.
    if (de({"PE"}))
        return n < 10 ? QStringLiteral("*******-**") : QStringLiteral("**.*.***.*******-*");
    if (de({"RJ"}))
        return QStringLiteral("**.***.**-*");
    if (de({"RN"}))
        return n < 10 ? QStringLiteral("**.***.***-*") : QStringLiteral("**.*.***.***-*");
    if (de({"RS"}))
        return QStringLiteral("***/*******");
    if (de({"RO"}))
        return n < 14 ? QStringLiteral("***.*****-*") : QStringLiteral("*************-*");
    if (de({"SC"}))
        return QStringLiteral("***.***.***");
    // The "P" form has 13 places and the common one 12. The size test also keeps front() away from
    // an empty value.
    if (de({"SP"}))
        return n > 1 && ie.front() == u'P' ? QStringLiteral("*-********.*/***") : QStringLiteral("***.***.***.***");
    if (de({"TO"}))
        return n == 11 ? QStringLiteral("**.**.******-*") : QStringLiteral("**.***.***-*");
    // A UF without a mask of its own gets one asterisk per character, so the value shows without
    // punctuation and is neither padded nor cut.
    return QString(n, u'*');
}

QString FormatarIE(const QString& AValue, const QString& UF)
{
    if (AValue.trimmed().toUpper() == QLatin1String("ISENTO"))
        return AValue;
    // The punctuation is stripped first because each asterisk takes one character, and a typed dot
    // would use up a digit's place. With SP, 123456789012 becomes 123.456.789.012.
    return AplicarMascara(letrasENumeros(AValue), MascaraIE(AValue, UF));
}
