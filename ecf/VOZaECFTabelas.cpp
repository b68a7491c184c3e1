/*
 * Converts the printer's table entries (tax rates, untaxed totals, payment forms, reports,
 * non-fiscal receipts) to and from lines of fields separated by "|", and keeps the consumer's
 * data. Each AsString joins its fields through the formatting helpers; each SetAsString splits the
 * line with campos, reads the fields into a copy of the object and assigns the copy last, so a
 * field that raises EVOZaECFErro leaves the object as it was. Payment forms are sorted with a key
 * that relies on MaiusculasECF. RemoverAcentosECF reduces a text to plain printable bytes and a
 * few controls.
 */
#include "VOZaECFTabelas.h"

#include "VOZaECFTipos.h"

#include <VOZaPosPrinter.h>

#include <TextoAnsi.h>

#include <QRegularExpression>
#include <QStringList>

#include <climits>

namespace {

[[noreturn]] void tipoInvalido()
{
    throw EVOZaECFErro(QStringLiteral("Valores válidos para TVOZaECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS"));
}

// --- the text form -----------------------------------------------------------------------------------

// A number as short as it reads: decimal comma, no grouping, no trailing zeros ("18", "10,5").
QString numero(const plat::Decimal& v)
{
    // Writing at the value's own scale loses no decimals, and zeros go only after a comma: 10.50
    // becomes "10,5", 18.00 becomes "18", and 100 stays "100".
    QString r = v.paraTextoBrasil(v.escala(), false);
    if (r.contains(QLatin1Char(','))) {
        while (r.endsWith(QLatin1Char('0')))
            r.chop(1);
        if (r.endsWith(QLatin1Char(',')))
            r.chop(1);
    }
    return r;
}

// Money of a table: to the cent first, halves to even.
QString total(const plat::Decimal& v)
{
    // Digits beyond the cent do not survive the text form: 2.345 is written as "2,34" and is read
    // back as 2.34.
    return numero(v.arredondado(2));
}

QString booleano(bool v)
{
    return v ? QStringLiteral("-1") : QStringLiteral("0");
}

QString dataHora(const QDateTime& v)
{
    if (!v.isValid())
        return {};
    // Midnight stands for a date without a time; lerDataHora turns the short form back into
    // midnight, so both directions agree.
    return v.toString(v.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yy") : QStringLiteral("dd/MM/yy hh:mm:ss"));
}

// The fields of a line; a final "|" closes the last field and opens none.
QStringList campos(const QString& texto, int necessarios, const char* classe)
{
    // "A|B|" splits into three parts and loses the last, leaving two fields; an empty text leaves
    // none. Just one part is removed, so an empty last field written before the closing bar
    // survives. Fields beyond the necessary ones are accepted and ignored by the callers.
    QStringList r = texto.split(QLatin1Char('|'));
    if (texto.isEmpty() || texto.endsWith(QLatin1Char('|')))
        r.removeLast();
    if (r.size() < necessarios)
        throw EVOZaECFErro(QStringLiteral("%1.AsString: são necessários %2 campos, o texto tem %3")
                               .arg(QLatin1String(classe))
                               .arg(necessarios)
                               .arg(r.size()));
    return r;
}

// Being noreturn, it lets lerDataHora end with this call and no return value. The message quotes
// the text as it was received, before any trimming.
[[noreturn]] void campoInvalido(const char* campo, const QString& texto)
{
    throw EVOZaECFErro(QStringLiteral("Valor inválido para %1: \"%2\"").arg(QLatin1String(campo), texto));
}

plat::Decimal lerNumero(const QString& texto, const char* campo)
{
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTextoBrasil(texto, &ok);
    if (!ok)
        campoInvalido(campo, texto);
    return v;
}

int lerInteiro(const QString& texto, const char* campo, int minimo, int maximo)
{
    // toInt also fails on a number too large for an int, so callers passing INT_MIN and INT_MAX
    // still reject overflow.
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok || v < minimo || v > maximo)
        campoInvalido(campo, texto);
    return v;
}

// A number (0 is false, any other true) or the words True / False.
bool lerBooleano(const QString& texto, const char* campo)
{
    // The words are tried before the number. The "-1" that booleano writes is read as true because
    // any nonzero value is.
    const QString t = texto.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const plat::Decimal v = plat::Decimal::deTextoBrasil(t, &ok);
    if (!ok)
        campoInvalido(campo, texto);
    return !v.ehZero();
}

QDateTime lerDataHora(const QString& texto, const char* campo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    // The time is complete or absent, and the anchors refuse any surrounding text. The pattern
    // checks only the shape; ranges are checked when the date and time are built.
    static const QRegularExpression forma(
        QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{2}|\\d{4})(?: (\\d{2}):(\\d{2}):(\\d{2}))?$"));
    const QRegularExpressionMatch m = forma.match(t);
    if (m.hasMatch()) {
        int ano = m.captured(3).toInt();
        // Two digits are a year of this century, as the text was written.
        if (m.captured(3).size() == 2)
            ano += 2000;
        const QDate dia(ano, m.captured(2).toInt(), m.captured(1).toInt());
        const QTime hora = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // 31/02/24 matches the pattern but is no real date, so it falls through to the error below
        // instead of being adjusted.
        if (dia.isValid() && hora.isValid())
            return QDateTime(dia, hora);
    }
    campoInvalido(campo, texto);
}

// The first character, or a blank for an empty field.
QChar lerTipo(const QString& texto)
{
    // What the blank means is up to each SetTipo: TVOZaECFAliquota takes it as "T", while
    // TVOZaECFTotalizadorNaoTributado refuses it. Characters after the first are ignored.
    return texto.isEmpty() ? QChar(QLatin1Char(' ')) : texto.at(0);
}

}  // namespace

// --- value classes -------------------------------------------------------------------------------------

void TVOZaECFAliquota::SetTipo(QChar AValue)
{
    QChar t = AValue;
    if (t >= QLatin1Char('a') && t <= QLatin1Char('z'))
        t = t.toUpper();
    // Must come before the check below, which would refuse a blank.
    if (t == QLatin1Char(' '))
        t = QLatin1Char('T');
    if (t != QLatin1Char('T') && t != QLatin1Char('S'))
        tipoInvalido();
    m_tipo = t;
}

QString TVOZaECFAliquota::AsString() const
{
    // Sequence 1, index "01", rate 18.00, type T and total 1234.50 give "1|01|18|T|1234,5|". The
    // order must match the positions read in SetAsString.
    return QString::number(Sequencia) + QLatin1Char('|') + Indice + QLatin1Char('|') + numero(Aliquota) +
           QLatin1Char('|') + m_tipo + QLatin1Char('|') + total(Total) + QLatin1Char('|');
}

void TVOZaECFAliquota::SetAsString(const QString& AValue)
{
    const QStringList c = campos(AValue, 5, "TVOZaECFAliquota");
    // Starting from a copy of the object also keeps the value of any member the text does not
    // carry.
    TVOZaECFAliquota novo(*this);
    // The 0 to 255 range is checked before the cast; otherwise 256 would silently become 0.
    novo.Sequencia = quint8(lerInteiro(c[0], "TVOZaECFAliquota.Sequencia", 0, 255));
    novo.Indice = c[1];
    novo.Aliquota = lerNumero(c[2], "TVOZaECFAliquota.Aliquota");
    novo.SetTipo(lerTipo(c[3]));
    novo.Total = lerNumero(c[4], "TVOZaECFAliquota.Total");
    *this = novo;
}

void TVOZaECFTotalizadorNaoTributado::SetTipo(QChar AValue)
{
    // Stricter than the rate's SetTipo: a lowercase letter or a blank raises, and the old type
    // stays.
    if (AValue != QLatin1Char('T') && AValue != QLatin1Char('S'))
        tipoInvalido();
    m_tipo = AValue;
}

QString TVOZaECFTotalizadorNaoTributado::AsString() const
{
    return Indice + QLatin1Char('|') + m_tipo + QLatin1Char('|') + total(Total) + QLatin1Char('|');
}

void TVOZaECFTotalizadorNaoTributado::SetAsString(const QString& AValue)
{
    const QStringList c = campos(AValue, 3, "TVOZaECFTotalizadorNaoTributado");
    TVOZaECFTotalizadorNaoTributado novo(*this);
    novo.Indice = c[0];
    novo.SetTipo(lerTipo(c[1]));
    novo.Total = lerNumero(c[2], "TVOZaECFTotalizadorNaoTributado.Total");
    *this = novo;
}

void TVOZaECFFormaPagamento::Assign(const TVOZaECFFormaPagamento& Source)
{
    Indice = Source.Indice;
    Descricao = Source.Descricao;
    PermiteVinculado = Source.PermiteVinculado;
    Total = Source.Total;
    Data = Source.Data;
}

QString TVOZaECFFormaPagamento::AsString() const
{
    // An invalid date leaves its field empty, which lerDataHora reads back as an invalid date.
    // With no date and no TipoDoc the line ends in "|||", and campos still finds six fields.
    return Indice + QLatin1Char('|') + Descricao + QLatin1Char('|') + booleano(PermiteVinculado) + QLatin1Char('|') +
           total(Total) + QLatin1Char('|') + dataHora(Data) + QLatin1Char('|') + TipoDoc + QLatin1Char('|');
}

void TVOZaECFFormaPagamento::SetAsString(const QString& AValue)
{
    const QStringList c = campos(AValue, 6, "TVOZaECFFormaPagamento");
    TVOZaECFFormaPagamento novo(*this);
    novo.Indice = c[0];
    novo.Descricao = c[1];
    novo.PermiteVinculado = lerBooleano(c[2], "TVOZaECFFormaPagamento.PermiteVinculado");
    novo.Total = lerNumero(c[3], "TVOZaECFFormaPagamento.Total");
    novo.Data = lerDataHora(c[4], "TVOZaECFFormaPagamento.Data");
    novo.TipoDoc = c[5];
    *this = novo;
}

QString TVOZaECFRelatorioGerencial::AsString() const
{
    // No closing bar here: the last field is a number, never empty, so campos drops nothing and
    // counts three. A line with a closing bar is read just as well.
    return Indice + QLatin1Char('|') + Descricao + QLatin1Char('|') + QString::number(Contador);
}

void TVOZaECFRelatorioGerencial::SetAsString(const QString& AValue)
{
    const QStringList c = campos(AValue, 3, "TVOZaECFRelatorioGerencial");
    TVOZaECFRelatorioGerencial novo(*this);
    novo.Indice = c[0];
    novo.Descricao = c[1];
    novo.Contador = lerInteiro(c[2], "TVOZaECFRelatorioGerencial.Contador", INT_MIN, INT_MAX);
    *this = novo;
}

QString TVOZaECFComprovanteNaoFiscal::AsString() const
{
    return Indice + QLatin1Char('|') + Descricao + QLatin1Char('|') + booleano(PermiteVinculado) + QLatin1Char('|') +
           FormaPagamento + QLatin1Char('|') + total(Total) + QLatin1Char('|') + QString::number(Contador) +
           QLatin1Char('|');
}

void TVOZaECFComprovanteNaoFiscal::SetAsString(const QString& AValue)
{
    const QStringList c = campos(AValue, 6, "TVOZaECFComprovanteNaoFiscal");
    TVOZaECFComprovanteNaoFiscal novo(*this);
    novo.Indice = c[0];
    novo.Descricao = c[1];
    novo.PermiteVinculado = lerBooleano(c[2], "TVOZaECFComprovanteNaoFiscal.PermiteVinculado");
    novo.FormaPagamento = c[3];
    novo.Total = lerNumero(c[4], "TVOZaECFComprovanteNaoFiscal.Total");
    novo.Contador = lerInteiro(c[5], "TVOZaECFComprovanteNaoFiscal.Contador", INT_MIN, INT_MAX);
    *this = novo;
}

void TVOZaECFFormasPagamento::Ordenar()
{
    // The year-month-day form has a fixed width, so comparing text compares dates. Entries without
    // a valid date sort first through their zeros; within a day the trimmed description decides,
    // ignoring the case of a to z. The time of day plays no part.
    const auto chave = [](const TVOZaECFFormaPagamento& f) {
        const QString dia = f.Data.isValid() ? f.Data.date().toString(QStringLiteral("yyyyMMdd")) : QStringLiteral("00000000");
        return MaiusculasECF(dia + f.Descricao.trimmed());
    };
    OrdenarPor([&](const TVOZaECFFormaPagamento& a, const TVOZaECFFormaPagamento& b) { return chave(a) < chave(b); });
}

// --- the consumer --------------------------------------------------------------------------------------

void TVOZaECFConsumidor::Zera()
{
    m_documento.clear();
    m_nome.clear();
    m_endereco.clear();
    m_enviado = false;
}

void TVOZaECFConsumidor::AtribuiConsumidor(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    const QString documento = CPF_CNPJ.trimmed();
    const QString nome = Nome.trimmed();
    const QString endereco = Endereco.trimmed();
    // Both checks run on trimmed text and before any assignment, so blanks alone count as missing
    // and a refused call keeps the previous consumer. A name without an address is accepted.
    if (documento.isEmpty())
        throw EVOZaECFErro(QStringLiteral("CPF/CNPJ Não informado"));
    if (!endereco.isEmpty() && nome.isEmpty())
        throw EVOZaECFErro(QStringLiteral("Para informar o Endereço é necessário informar o Nome"));
    m_documento = documento;
    m_nome = nome;
    m_endereco = endereco;
    // Cleared on every accepted call, even when the data is the same as before.
    m_enviado = false;
}

// --- accents -------------------------------------------------------------------------------------------

QByteArray RemoverAcentosECF(const QByteArray& AAnsi)
{
    QByteArray r = TVOZaPosPrinter::RemoverAcentos(AAnsi);
    for (char& c : r) {
        // Backspace, LF and CR are kept; other bytes outside 0x20 to 0x7E, such as tab or ESC,
        // become one blank each, so this pass does not change the length.
        const unsigned char b = (unsigned char)c;
        if ((b < 0x20 || b > 0x7E) && b != 0x08 && b != '\n' && b != '\r')
            c = ' ';
    }
    return r;
}

QString MaiusculasECF(QString s)
{
    // Only a to z change, by the fixed distance of 0x20 between the cases; "ç" stays as it is.
    // Unlike QString::toUpper, this cannot change the length of the text.
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 0x20);
    return s;
}
