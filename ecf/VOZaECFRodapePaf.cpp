/*
 * Builds a receipt's footer as one string and fills the printf-like pattern a shop may supply for
 * its tax line. GetRodapePaf gathers the pieces in print order, from identification to number
 * plate, and Juntar joins them, so a piece may start with a line break or be empty.
 * PercorrerPadrao is the single parser behind both checking and formatting a pattern, which keeps
 * the two from disagreeing on what is valid. The check runs first, because a bad pattern must
 * raise EVOZaECFErro before the printer is queried. Building the footer also uses up the fuel
 * dispenses held in the shared footer data, so a second call does not print them again.
 */
#include "VOZaECFRodapePaf.h"

#include "VOZaECF.h"
#include "VOZaECFDadosRZ.h"

#include <Formatos.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

using A = plat::Decimal::Arredondamento;

// --- the tax text's pattern ---------------------------------------------------------------------------

struct Conversao {
    QChar tipo;  // f, e or g; upper case for E and G
    // The flags may come in any order and repeat. When two compete, menos wins over zero and mais
    // wins over espaco.
    bool menos = false, mais = false, espaco = false, zero = false, cerquilha = false;
    int largura = 0;
    int precisao = -1;  // -1: none given
};

// A width or a precision: up to two digits, more than any receipt line holds.
bool LerNumero(const QString& p, qsizetype& i, int& valor)
{
    // Having no digits is not an error: valor becomes 0 and i stays put, so "%.f" means a
    // precision of 0 while "%f" keeps the -1 of none given.
    int digitos = 0;
    valor = 0;
    // isDigit also accepts the digits of other scripts, whose codes would make the subtraction of
    // '0' meaningless, hence the ASCII limit.
    while (i < p.size() && p.at(i).isDigit() && p.at(i).unicode() < 0x80) {
        // The third digit fails the whole pattern instead of being left for the conversion letter.
        if (++digitos > 2)
            return false;
        valor = valor * 10 + (p.at(i).unicode() - '0');
        ++i;
    }
    return true;
}

// Walks the pattern once: the literal text goes to `literal`, each conversion to `conversao` (in
// order), and the walk stops at the first thing the tax text may not hold.
template <class FLiteral, class FConversao>
void PercorrerPadrao(const QString& p, int maxArgumentos, FLiteral literal, FConversao conversao)
{
    const auto invalido = [&p] { return EVOZaECFErro(QStringLiteral("Texto de tributos inválido: ") + p); };
    int usados = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c != QLatin1Char('%')) {
            literal(c);
            continue;
        }
        // A percent sign that ends the pattern has nothing to convert.
        if (++i >= p.size())
            throw invalido();
        // Only two adjacent percent signs make a literal one; with a flag or a width between them,
        // the second is rejected as an unknown letter.
        if (p.at(i) == QLatin1Char('%')) {
            literal(QLatin1Char('%'));
            continue;
        }
        Conversao cv;
        // A zero here is always the flag, so a width never begins with one: "%05.1f" gives zero
        // and a width of 5.
        for (; i < p.size(); ++i) {
            const QChar f = p.at(i);
            if (f == QLatin1Char('-'))
                cv.menos = true;
            else if (f == QLatin1Char('+'))
                cv.mais = true;
            else if (f == QLatin1Char(' '))
                cv.espaco = true;
            else if (f == QLatin1Char('0'))
                cv.zero = true;
            else if (f == QLatin1Char('#'))
                cv.cerquilha = true;
            else
                break;
        }
        if (!LerNumero(p, i, cv.largura))
            throw invalido();
        if (i < p.size() && p.at(i) == QLatin1Char('.')) {
            ++i;
            if (!LerNumero(p, i, cv.precisao))
                throw invalido();
        }
        // The order of the tests matters: the end of the text is ruled out before p.at(i), and an
        // argument is counted only for a known letter. Using fewer conversions than maxArgumentos
        // is accepted, using more is not.
        if (i >= p.size() || !QStringLiteral("fFeEgG").contains(p.at(i)) || ++usados > maxArgumentos)
            throw invalido();
        // For f the case makes no difference; E and G keep theirs because Expoente prints the
        // exponent letter from it.
        cv.tipo = p.at(i) == QLatin1Char('F') ? QLatin1Char('f') : p.at(i);
        conversao(cv, usados - 1);
    }
}

// A magnitude's digits with `casas` decimals (halves away from zero): the integer and the decimals.
void Fixo(const plat::Decimal& magnitude, int casas, QString& inteiros, QString& decimais)
{
    // A value never holds more than EscalaMaxima decimals, so rounding there is exact.
    const QString t = magnitude.arredondado(std::min(casas, plat::Decimal::EscalaMaxima), A::MeioParaCima).paraTexto();
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    inteiros = ponto < 0 ? t : t.left(ponto);
    decimais = ponto < 0 ? QString() : t.mid(ponto + 1);
    // Zeros fill up to casas, which also covers a precision above EscalaMaxima. 12.5 with casas 3
    // gives "12" and "500".
    decimais += QString(casas - decimais.size(), QLatin1Char('0'));
}

// A magnitude as `significativos` digits (halves away from zero) and the power of ten of the first.
void Cientifico(const plat::Decimal& magnitude, int significativos, QString& digitos, int& expoente)
{
    // Works on the decimal text, so no binary rounding enters. For 0.0456 and 2 digits the point
    // is at 1 and the text becomes "00456"; the first significant digit is at 2, so expoente is 1
    // - 1 - 2 = -2, and "456" rounds to "46".
    QString t = magnitude.paraTexto();
    qsizetype ponto = t.indexOf(QLatin1Char('.'));
    if (ponto < 0)
        ponto = t.size();
    else
        t.remove(ponto, 1);
    const auto significativo = std::find_if(t.cbegin(), t.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    // Zero has no significant digit to find, so it is given all zeros and exponent 0.
    if (significativo == t.cend()) {
        digitos = QString(significativos, QLatin1Char('0'));
        expoente = 0;
        return;
    }
    const qsizetype primeiro = significativo - t.cbegin();
    expoente = int(ponto - 1 - primeiro);
    digitos = t.mid(primeiro);
    if (digitos.size() > significativos) {
        const bool sobe = digitos.at(significativos) >= QLatin1Char('5');
        digitos.truncate(significativos);
        qsizetype j = significativos - 1;
        // The carry runs left through the nines. If it passes the first digit, the number gains a
        // power of ten: 999.6 with 3 digits becomes "999", then "100", and the exponent goes from
        // 2 to 3.
        for (; sobe && j >= 0 && digitos.at(j) == QLatin1Char('9'); --j)
            digitos[j] = QLatin1Char('0');
        if (sobe && j < 0) {
            digitos = QLatin1Char('1') + digitos.left(significativos - 1);
            ++expoente;
        } else if (sobe) {
            digitos[j] = QChar(digitos.at(j).unicode() + 1);
        }
    }
    digitos += QString(significativos - digitos.size(), QLatin1Char('0'));
}

QString Expoente(QChar tipo, int expoente)
{
    // At least two exponent digits, as in "e+03"; a longer exponent is not cut.
    const QString n = QString::number(std::abs(expoente)).rightJustified(2, QLatin1Char('0'));
    return QString(tipo.isUpper() ? QLatin1Char('E') : QLatin1Char('e')) +
           (expoente < 0 ? QLatin1Char('-') : QLatin1Char('+')) + n;
}

QString Numero(const plat::Decimal& valor, const Conversao& cv)
{
    // The digits are worked out without the sign, which is decided at the end from what is really
    // printed.
    const plat::Decimal magnitude = valor.sinal() < 0 ? -valor : valor;
    const int precisao = cv.precisao < 0 ? 6 : cv.precisao;
    QString inteiros, decimais, sufixo;
    const QChar tipo = cv.tipo.toLower();
    if (tipo == QLatin1Char('f')) {
        Fixo(magnitude, precisao, inteiros, decimais);
    } else {
        // For e the precision counts the digits after the first; for g it counts all significant
        // digits, and 0 is taken as 1. Cientifico therefore gets at least one digit to keep.
        const int significativos = tipo == QLatin1Char('e') ? precisao + 1 : std::max(precisao, 1);
        QString digitos;
        int expoente = 0;
        Cientifico(magnitude, significativos, digitos, expoente);
        // The exponent tested is the one after rounding. With "%.3g", 12.345 has exponent 1 and
        // prints with 3 - 1 - 1 = 1 decimal, "12,3", while 999.6 rounds to exponent 3 and prints
        // as "1e+03". The upper limit also keeps the number of decimals from going negative.
        if (tipo == QLatin1Char('g') && expoente >= -4 && expoente < significativos) {
            Fixo(magnitude, significativos - 1 - expoente, inteiros, decimais);
        } else {
            inteiros = digitos.left(1);
            decimais = digitos.mid(1);
            sufixo = Expoente(cv.tipo, expoente);
        }
        if (tipo == QLatin1Char('g') && !cv.cerquilha)
            while (decimais.endsWith(QLatin1Char('0')))
                decimais.chop(1);
    }
    QString corpo = inteiros;
    // The decimal mark is a comma. The # flag keeps it even with no decimals after it.
    if (!decimais.isEmpty() || cv.cerquilha)
        corpo += QLatin1Char(',') + decimais;
    corpo += sufixo;

    // A value that rounds to zero has no sign.
    const QString algarismos = inteiros + decimais;
    // Looks at the digits left after rounding: -0.004 under "%.2f" gives "0,00", not "-0,00".
    const bool negativo = valor.sinal() < 0 &&
                          std::any_of(algarismos.cbegin(), algarismos.cend(), [](QChar c) { return c != QLatin1Char('0'); });
    QString sinal = negativo ? QStringLiteral("-") : cv.mais ? QStringLiteral("+") : cv.espaco ? QStringLiteral(" ") : QString();
    const qsizetype falta = cv.largura - sinal.size() - corpo.size();
    if (falta <= 0)
        return sinal + corpo;
    if (cv.menos)
        return sinal + corpo + QString(falta, QLatin1Char(' '));
    // The zeros go between the sign and the digits: -1.5 under "%07.2f" gives "-001,50".
    if (cv.zero)
        return sinal + QString(falta, QLatin1Char('0')) + corpo;
    return QString(falta, QLatin1Char(' ')) + sinal + corpo;
}

// --- the footer's pieces ------------------------------------------------------------------------------

QString Valor(const plat::Decimal& v) { return plat::FormatarMascaraBrasil(v, QStringLiteral(",#0.00")); }

QString SoDigitos(const QString& s)
{
    // Compared by character range, so digits of other scripts are dropped along with punctuation.
    QString r;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

// A counter the printer answered as text, for a field of fixed digits.
long long Contador(const QString& leitura, const char* nome)
{
    // An empty answer fails too, so the footer is refused rather than printed with a made-up
    // number. The message quotes the answer untrimmed, as it was read.
    bool ok = false;
    const long long n = leitura.trimmed().toLongLong(&ok);
    if (!ok)
        throw EVOZaECFErro(QString::fromLatin1(nome) + QStringLiteral(": '") + leitura +
                           QStringLiteral("' não é um número inteiro válido"));
    return n;
}

// The subtotal in cents, truncated.
QString Centavos(const plat::Decimal& subtotal) { return QString::number((subtotal * 100).parteInteira()); }

// Part of the subtotal, in per cent; 0 when there is no subtotal to take it from.
plat::Decimal Percentual(const plat::Decimal& parte, const plat::Decimal& subtotal)
{
    // Also keeps the division below from having a zero divisor.
    if (subtotal.sinal() <= 0)
        return plat::Decimal(0);
    // Truncated far below the cent: the printed rounding is then that of the exact ratio.
    return (parte * 100).dividido(subtotal, plat::Decimal::EscalaMaxima, A::Truncar);
}

bool Preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

// Each piece trimmed, joined by one LF; an empty piece leaves no blank line.
void Juntar(QString& texto, const QString& secao)
{
    // The text gathered so far is trimmed as well, which removes the line break a first document
    // prefix may have left at the start.
    texto = texto.trimmed();
    const QString s = secao.trimmed();
    if (s.isEmpty())
        return;
    if (!texto.isEmpty())
        texto += QLatin1Char('\n');
    texto += s;
}

QString Abastecimentos(const TVOZaRodapeAbastecimentos& lista)
{
    QString s;
    if (!lista.Imprimir)
        return s;
    const QString medida = QStringLiteral("0000000.000");
    // Each dispense starts with its own line break; Juntar trims the first one.
    for (const auto& item : lista) {
        const TVOZaRodapeAbastecimento& a = *item;
        s += QStringLiteral("\n#CF:B") + InteiroComDigitos(a.Bico, 2) + QStringLiteral(" EI") +
             plat::FormatarMascaraBrasil(a.EI, medida) + QStringLiteral(" EF") +
             plat::FormatarMascaraBrasil(a.EF, medida) + QStringLiteral(" V") +
             plat::FormatarMascaraBrasil(a.Volume, QStringLiteral("0.000"));
        // Automatico wins if both are set; with neither, the volume has no letter after it.
        if (a.Automatico)
            s += QLatin1Char('A');
        else if (a.Manual)
            s += QLatin1Char('M');
    }
    return s;
}

QString Restaurante(const TVOZaECFRodapeRestaurante& r)
{
    if (!r.Imprimir)
        return QString();
    const QString rotulo = r.ContaCliente ? QStringLiteral("Conta de Cliente") : QStringLiteral("Mesa");
    // The dashes before "SEM" and "COO:" are en dashes, those before "Conf." and "CER:" hyphens.
    if (r.COO < 1)
        return QLatin1Char('\n') + rotulo + QLatin1Char(' ') + r.Mesa +
               QStringLiteral(" – SEM EMISSÃO DE CONFERÊNCIA DE ") + rotulo.toUpper();
    // Reached only with a COO of 1 or more; CER is optional and is left out when not positive.
    QString s = QStringLiteral("\nECF:") + InteiroComDigitos(r.ECF, 3) + QStringLiteral(" - Conf. de ") + rotulo;
    if (r.CER > 0)
        s += QStringLiteral(" - CER:") + InteiroComDigitos(r.CER, 4);
    return s + QStringLiteral(" – COO:") + InteiroComDigitos(r.COO, 6);
}

// How many numbers the shop's tax text receives in this footer; 0 when it is not used.
int ArgumentosDoTexto(const TVOZaECFRodapeImposto& imp)
{
    if (!Preenchido(imp.Texto))
        return 0;
    // These tests must keep the same order and conditions as the tax block of GetRodapePaf, which
    // passes amount and percentage for the total (2 numbers) or for each of the three levels (6).
    // A text without any positive amount is neither checked nor printed.
    if (imp.ValorAproximado > 0)
        return 2;
    if (imp.ValorAproximadoFederal > 0 || imp.ValorAproximadoEstadual > 0 || imp.ValorAproximadoMunicipal > 0)
        return 6;
    return 0;
}

QString FonteEChave(const TVOZaECFRodapeImposto& imp)
{
    QString s;
    if (Preenchido(imp.Fonte))
        s += QStringLiteral("\nFonte:") + imp.Fonte;
    // The space is added even without a key. It does no harm because this piece ends the tax text,
    // which Juntar trims.
    return s + QLatin1Char(' ') + imp.Chave.trimmed();
}

}  // namespace

void VerificarTextoTributos(const QString& Padrao, int NumArgumentos)
{
    // The same walk as the formatting with callbacks that do nothing: the only result is the
    // exception for a pattern that would be refused later.
    PercorrerPadrao(Padrao, NumArgumentos, [](QChar) {}, [](const Conversao&, int) {});
}

QString FormatarTextoTributos(const QString& Padrao, const std::vector<plat::Decimal>& Argumentos)
{
    QString r;
    // The number of arguments limits the walk, so indice stays inside the vector. "%.2f (%.1f%%)"
    // with 12.5 and 3.27 gives "12,50 (3,3%)".
    PercorrerPadrao(
        Padrao, int(Argumentos.size()), [&r](QChar c) { r += c; },
        [&](const Conversao& cv, int indice) { r += Numero(Argumentos[size_t(indice)], cv); });
    return r;
}

QString InteiroComDigitos(long long Valor, int Digitos)
{
    // The sign is not counted in Digitos: -5 with 3 gives "-005". A number with more digits is
    // printed whole, so a field can grow past its width.
    const QString n = QString::number(Valor < 0 ? -Valor : Valor).rightJustified(Digitos, QLatin1Char('0'));
    return Valor < 0 ? QLatin1Char('-') + n : n;
}

QString TVOZaECF::GetRodapePaf()
{
    // A reference, not a copy: the clearing at the end must reach the component's own footer data.
    TVOZaECFRodape& info = *InfoRodapeCupom();
    const TVOZaECFRodapeImposto& imp = info.Imposto;
    // A tax text the footer cannot fill stops the receipt before anything is asked of the printer.
    if (const int n = ArgumentosDoTexto(imp))
        VerificarTextoTributos(imp.Texto, n);

    // The subtotal serves the state programme and the tax line: asked once, and only when needed.
    std::optional<plat::Decimal> subtotalLido;
    const auto subtotal = [&] {
        if (!subtotalLido)
            subtotalLido = Subtotal();
        return *subtotalLido;
    };

    // Identification: the PAF's MD-5 and the documents the sale came from.
    QString rodape;
    // The "NL" mark hangs on the MD-5 line, so without an MD-5 it is not printed even for an
    // identified consumer.
    if (Preenchido(info.MD5())) {
        rodape = QStringLiteral("MD-5:") + info.MD5().trimmed();
        if (info.NotaLegalDF.Imprimir && Consumidor()->Enviado() && !Consumidor()->Documento().isEmpty())
            rodape += QStringLiteral("\"NL\"");
    }
    // The order of this table is the print order; a prefix is followed directly by its number.
    const std::pair<QString, const QString*> documentos[] = {
        {QStringLiteral("PV"), &info.PreVenda},
        {QStringLiteral("DAV"), &info.Dav},
        {QStringLiteral("Fórmula manipulada conf. DAV nº : "), &info.DavFarm},
        {QStringLiteral("DAV-OS"), &info.DavOs},
        {QStringLiteral("NF:"), &info.NF},
    };
    for (const auto& [prefixo, campo] : documentos)
        if (Preenchido(*campo))
            rodape += (QuebraLinhaRodape() ? QStringLiteral("\r\n") : QString()) + prefixo + campo->trimmed();

    Juntar(rodape, Abastecimentos(info.PostoCombustivel));
    Juntar(rodape, Restaurante(info.Restaurante));

    // The state's consumer programme: only the first that applies.
    QString programa;
    // The order of these branches is the precedence: when several programmes are switched on,
    // CupomMania comes before MinasLegal, then ParaibaLegal, then NotaLegalDF.
    if (info.CupomMania) {
        programa = QStringLiteral("\nCUPOM MANIA, CONCORRA A PRÊMIOS");
        if (Preenchido(CupomManiaSMS())) {
            // The message's code is run together without separators: up to 8 digits of the IE, 6
            // of the date, then the counters padded to 6 and 3. The padding is what keeps the
            // parts at known positions.
            const QString ie = SoDigitos(ECF()->GetIE()).left(8);
            const QString data = DataHora().toString(QStringLiteral("ddMMyy"));
            const QString coo = InteiroComDigitos(Contador(NumCupom(), "NumCupom"), 6);
            const QString ecf = InteiroComDigitos(Contador(NumECF(), "NumECF"), 3);
            programa += QStringLiteral("\nENVIE SMS P/ ") + CupomManiaSMS().trimmed() + QStringLiteral(": ") + ie +
                        data + coo + ecf;
        }
        for (const QString& linha : {CupomManiaLinha1(), CupomManiaLinha2()})
            if (Preenchido(linha))
                programa += QLatin1Char('\n') + linha;
    } else if (info.MinasLegal) {
        const QString cnpj = SoDigitos(CNPJ());
        const QString data = DataHora().toString(QStringLiteral("ddMMyyyy"));
        // The subtotal goes without a decimal mark: 45.90 is sent as 4590.
        programa = QStringLiteral("\nMINAS LEGAL: %1 %2 %3").arg(cnpj, data, Centavos(subtotal()));
    } else if (info.ParaibaLegal) {
        const QString ie = SoDigitos(IE());
        const QString data = DataHora().toString(QStringLiteral("ddMMyyyy"));
        // Printed as the printer answered it, without the padding and the number check of the
        // CupomMania branch.
        const QString coo = NumCupom();
        programa = QStringLiteral("\nPARAÍBA LEGAL – RECEITA CIDADÃ\nTORPEDO PREMIADO:\n%1 %2 %3 %4")
                       .arg(ie, data, coo, Centavos(subtotal()));
    } else if (info.NotaLegalDF.Imprimir) {
        if (info.NotaLegalDF.ProgramaDeCredito)
            programa = QStringLiteral("\nESTABELECIMENTO INCLUÍDO NO PROGRAMA DE\n"
                                      "CONCESSÃO DE CRÉDITOS - LEI Nº 4.159/2008.");
        // The bold tags are translated with the rest of the receipt's observation.
        programa += QStringLiteral("\n<n>NOTA LEGAL:</n> ICMS = ") + Valor(info.NotaLegalDF.ValorICMS) +
                    QStringLiteral(" ISS = ") + Valor(info.NotaLegalDF.ValorISS);
    }
    Juntar(rodape, programa);

    // The approximate tax burden of the sale.
    const plat::Decimal& V = imp.ValorAproximado;
    const plat::Decimal& F = imp.ValorAproximadoFederal;
    const plat::Decimal& E = imp.ValorAproximadoEstadual;
    const plat::Decimal& M = imp.ValorAproximadoMunicipal;
    const bool comTexto = Preenchido(imp.Texto);
    QString tributos;
    // The single total wins over the amounts by level, which are looked at only when it is not
    // positive.
    if (V > 0) {
        const plat::Decimal P = Percentual(V, subtotal());
        if (comTexto) {
            tributos = FormatarTextoTributos(imp.Texto, {V, P});
        } else {
            tributos = QStringLiteral("Val.Aprox.Impostos R$") + Valor(V) +
                       plat::FormatarMascaraBrasil(P, QStringLiteral("(,#0.00%)"));
            if (Preenchido(imp.Fonte))
                tributos += QStringLiteral(" Fonte:") + imp.Fonte;
        }
    } else if (F > 0 || E > 0 || M > 0) {
        if (comTexto) {
            const plat::Decimal S = subtotal();
            tributos = FormatarTextoTributos(imp.Texto, {F, Percentual(F, S), E, Percentual(E, S), M, Percentual(M, S)});
        } else if (!imp.ModoCompacto) {
            // The federal amount is printed even when it is zero, since a state or municipal one
            // is enough to get here; the other two appear only when positive.
            tributos = QStringLiteral("Você pagou aproximadamente:\nR$ ") + Valor(F) +
                       QStringLiteral(" de tributos federais");
            if (E > 0)
                tributos += QStringLiteral("\nR$ ") + Valor(E) + QStringLiteral(" de tributos estaduais");
            if (M > 0)
                tributos += QStringLiteral("\nR$ ") + Valor(M) + QStringLiteral(" de tributos municipais");
            // What remains for the goods is the subtotal less the three amounts, so this form
            // reads the subtotal even though it shows no percentage.
            tributos += QStringLiteral("\nR$ ") + Valor(subtotal() - (F + E + M)) +
                        QStringLiteral(" pelos produtos/serviços") + FonteEChave(imp);
        } else if (E > 0 && M > 0) {
            // The short form with all three levels abbreviates the names; with fewer, the branch
            // below writes them out.
            tributos = QStringLiteral("Trib aprox R$:") + Valor(F) + QStringLiteral(" Fed, ") + Valor(E) +
                       QStringLiteral(" Est e ") + Valor(M) + QStringLiteral(" Mun") + FonteEChave(imp);
        } else {
            tributos = QStringLiteral("Trib aprox R$:") + Valor(F) + QStringLiteral(" Federal");
            if (E > 0)
                tributos += QStringLiteral(", ") + Valor(E) + QStringLiteral(" Estadual");
            if (M > 0)
                tributos += QStringLiteral(", ") + Valor(M) + QStringLiteral(" Municipal");
            tributos += FonteEChave(imp);
        }
    }
    Juntar(rodape, tributos);

    if (Preenchido(info.Placa))
        Juntar(rodape, QStringLiteral("Placa: ") + info.Placa.trimmed());
    rodape = rodape.trimmed();

    // The dispenses print on one receipt only.
    info.PostoCombustivel.Clear();
    // Done last, so that an exception raised while the footer is being built leaves the dispenses
    // in place for another attempt.
    info.PostoCombustivel.Imprimir = false;
    return rodape;
}
