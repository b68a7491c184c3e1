// The documents of the ESC/ECF driver: receipts, non-fiscal receipts, reports, readings.
#include "VOZaECFEscECF.h"
#include "VOZaECFEscECFCupom.h"

#include <VOZaInformacoes.h>

#include <Abortar.h>
#include <Relogio.h>
#include <VOZaECFTabelas.h>

#include <QStringList>

#include <algorithm>
#include <exception>

namespace EscECFCupom {

namespace {

// Turns requests for receipts, cash movements, reports and readings into numbered commands for a
// fiscal printer and files its answers. A method usually sets the command in fsEscECFComando, adds
// parameters in the order sent, and calls EnviarEscECF; a refusal arrives as EVOZaECFErro, so the
// state changes placed after the send are skipped. Answer fields then go into fpRespostasComando,
// which SalvarArqMemoria saves. That memory carries the payments of a receipt over to its linked
// receipts, so closing a receipt leaves it in place while opening a new one clears it. The free
// functions wrap text, split it and search the payments without touching the printer.
const char LF = '\n';
const char ESC = '\x1B';

// The printer's marks that stand for ESC CR and ESC LF while the text is wrapped.
const char MarcaCR = char(0xD5);
const char MarcaLF = char(0xD2);

// Starts at 1 because each byte is judged by the one before it. A byte equal to `de` with no ESC
// in front stays as it is, so ordinary text that happens to hold a mark's value is not converted.
QByteArray trocarDepoisDeEsc(QByteArray texto, char de, char para)
{
    for (qsizetype i = 1; i < texto.size(); ++i)
        if (texto[i - 1] == ESC && texto[i] == de)
            texto[i] = para;
    return texto;
}

// Gives a line of exactly `colunas` bytes: longer text is cut, shorter text is filled with spaces
// on the right.
QByteArray linhaBematech(QByteArray linha, int colunas)
{
    if (linha.size() > colunas)
        linha.truncate(colunas);
    return linha.leftJustified(colunas, ' ');
}

}  // namespace

// Wraps text to `colunas` bytes a line, ends each line with LF and turns the very last LF into a
// NUL. With 5 columns, "ABCDEFG" becomes "ABCDE", LF, "FG", NUL. A `maxLinhas` of 0 means no
// limit; otherwise the text beyond that many lines is dropped.
QByteArray AjustarLinhasTexto(const QByteArray& texto, int colunas, int maxLinhas, bool bematech)
{
    // Zero or negative columns would take nothing from `resto` on each turn, and the loop would
    // not end.
    colunas = std::max(colunas, 1);
    QByteArray resto = texto;
    // CR LF becomes a single LF first, so that the CR neither counts as a column nor stays at the
    // end of a line.
    resto.replace("\r\n", "\n");
    QByteArray resultado;
    int linhas = 0;
    while (!resto.isEmpty() && (maxLinhas == 0 || linhas < maxLinhas)) {
        // Positions counted from 1: the line is what lies before `p`.
        qsizetype p = resto.indexOf(LF) + 1;
        // No LF at all (p is 0) or one too far to the right: the line is cut at the width, or at
        // the end of the text if that comes sooner. An LF just after a full line, at colunas + 1,
        // is still accepted as its end.
        if (p == 0 || p > colunas + 1)
            p = std::min<qsizetype>(resto.size(), colunas) + 1;
        // Looks at the last one or two bytes of the line for a tag that has only just begun, "<"
        // or "</".
        const bool tagCortada = (p >= 2 && resto[p - 2] == '<') || (p >= 3 && resto[p - 3] == '<' && resto[p - 2] == '/');
        // Takes two more bytes so that the start of the tag is not parted from what follows: a
        // line ending in "<" with "b>" next keeps "<b>" whole. `p` may now lie past the end of the
        // text, which left() and mid() accept.
        if (tagCortada)
            p += 2;
        QByteArray linha = resto.left(p - 1);
        if (bematech)
            linha = linhaBematech(linha, colunas);
        resultado += linha + LF;
        ++linhas;
        // The LF that ended the line is swallowed with it, while a cut at the width swallows
        // nothing. With 5 columns, "ABCDE", LF, "F" leaves "F" rather than an LF that would print
        // as a blank line. The size test comes first because `p` can be past the end.
        const bool quebra = p <= resto.size() && resto[p - 1] == LF;
        resto = resto.mid(quebra ? p : p - 1);
    }
    // Empty text still yields one line, so the result is never empty: a lone NUL, or a full row of
    // spaces and a NUL when `bematech` is set.
    if (resultado.isEmpty())
        resultado = (bematech ? QByteArray(colunas, ' ') : QByteArray()) + LF;
    if (resultado.endsWith(LF))
        resultado[resultado.size() - 1] = '\0';
    return resultado;
}

// Must run before AjustarLinhasTexto, which would otherwise take the LF of an ESC LF command for
// the end of a line. RestaurarQuebrasEscapadas undoes it after the wrapping.
QByteArray ProtegerQuebrasEscapadas(QByteArray texto)
{
    return trocarDepoisDeEsc(trocarDepoisDeEsc(std::move(texto), '\r', MarcaCR), LF, MarcaLF);
}

// Changes a mark back only where ESC still stands right before it, the same test that put it
// there.
QByteArray RestaurarQuebrasEscapadas(QByteArray texto)
{
    return trocarDepoisDeEsc(trocarDepoisDeEsc(std::move(texto), MarcaCR, '\r'), MarcaLF, LF);
}

// Cuts a long report into parts of at most MaxBytesTexto bytes, preferably just after an LF, and
// gives each part its own time-out. Empty text gives no parts, so the caller sends nothing.
std::vector<ParteRelatorio> DividirRelatorio(const QByteArray& texto, int colunas)
{
    colunas = std::max(colunas, 1);
    std::vector<ParteRelatorio> partes;
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype n = texto.size() - inicio;
        if (n > MaxBytesTexto) {
            // Searches backwards from the last byte that still fits. A hit before `inicio` belongs
            // to a part already taken, hence the test that follows.
            const qsizetype ultimoLF = texto.lastIndexOf(LF, inicio + MaxBytesTexto - 1);
            if (ultimoLF >= inicio)
                n = ultimoLF - inicio + 1;
            else
                n = std::max(MaxBytesTexto / colunas * colunas, 1);
        }
        QByteArray parte = texto.mid(inicio, n);
        // Shortens only the copy that is sent. `inicio` still moves by `n`, so the LF taken off
        // here does not turn up at the head of the next part.
        if (parte.size() == MaxBytesTexto && parte.endsWith(LF))
            parte.chop(1);
        inicio += n;
        // A part of exactly one full line is already broken by the printer: its LF is not a blank line.
        if (parte.size() == colunas && !parte.endsWith(LF) && inicio < texto.size() && texto[inicio] == LF)
            ++inicio;
        // One second for every four line breaks: 40 breaks give 10. Fewer than four give 0, which
        // EnviarEscECF takes as leave the time-out alone.
        const int timeOut = int(parte.count(LF) / 4);
        partes.push_back({std::move(parte), timeOut});
    }
    return partes;
}

// Files one accepted payment as Pagto1, Pagto2 and so on, in the form code|value|means with a
// decimal comma, for example "02|7,5|3". BuscarPagamentoVinculado reads this layout back, so the
// two must change together.
void RegistrarPagamento(TVOZaInformacoes& memoria, const QString& codFormaPagto, const plat::Decimal& valor,
                        int codMeioPagamento, const QString* campo1)
{
    const TVOZaInformacao* num = memoria.FindFieldByName(QStringLiteral("NumPagtos"));
    const int n = (num ? num->AsInteger() : 0) + 1;
    memoria.AddField(QStringLiteral("NumPagtos"), QString::number(n));
    memoria.AddField(QStringLiteral("Pagto%1").arg(n), codFormaPagto + u'|' + valor.paraTexto().replace(u'.', u',') +
                                                           u'|' + QString::number(codMeioPagamento));
    // A null `campo1` says that the printer returned no field at all, which differs from a field
    // that came back empty.
    memoria.AddField(QStringLiteral("TotalAPagar"), campo1 ? *campo1 : QStringLiteral("000"));
    const TVOZaInformacao* pago = memoria.FindFieldByName(QStringLiteral("TotalPago"));
    const plat::Decimal total = (pago ? pago->AsFloat() : plat::Decimal(0)) + valor;
    // The total is kept as whole hundredths without a separator, so a sum of 12.34 is written as
    // 1234.
    memoria.AddField(QStringLiteral("TotalPago"),
                     (total * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaCima).paraTexto());
}

// Finds the payment that a linked receipt belongs to, by code and value, and works out its place
// in the printer's sequence. Suppose the memory holds "01|10|1", "02|5|2" and "02|7|2": asking for
// code 02 and value 7 stops at the third, having raised `sequencia` once for each of the first two
// that `contaNaSequencia` accepts.
PagamentoVinculado BuscarPagamentoVinculado(const TVOZaInformacoes& memoria, const QString& codFormaPagto,
                                            const plat::Decimal& valor,
                                            const std::function<bool(const QString&)>& contaNaSequencia)
{
    PagamentoVinculado r;
    // A memory that cannot be read leaves the first payment: the printer still takes the receipt.
    try {
        const TVOZaInformacao* num = memoria.FindFieldByName(QStringLiteral("NumPagtos"));
        const int n = num ? num->AsInteger() : 0;
        // With no payment or a single one there is nothing to choose between, and the initial
        // values of the result are the answer.
        if (n < 2)
            return r;
        while (r.indice <= n) {
            const TVOZaInformacao* pagto = memoria.FindFieldByName(QStringLiteral("Pagto%1").arg(r.indice));
            r.pagamento = pagto ? pagto->AsString() : QString();
            QString codigo = r.pagamento.section(u'|', 0, 0);
            // A payment that already has its linked receipt starts with '*', so its code no longer
            // matches. Of two equal payments, the second search therefore finds the second one.
            if (codigo == codFormaPagto) {
                plat::Decimal valorPago(0);
                // A `valor` of zero skips the parsing and leaves `valorPago` at zero, so the first
                // unused payment with that code matches whatever its amount. With a positive
                // `valor`, a text that cannot be parsed also becomes zero and does not match.
                if (valor > plat::Decimal(0) && r.pagamento.count(u'|') >= 2) {
                    bool ok = false;
                    valorPago = plat::Decimal::deTexto(r.pagamento.section(u'|', 1, 1).replace(u',', u'.'), &ok);
                    if (!ok)
                        valorPago = plat::Decimal(0);
                }
                if (valor == valorPago) {
                    // Marks only the copy in the result. AbreCupomVinculado writes it back to the
                    // memory once the printer has answered.
                    r.pagamento.prepend(u'*');
                    break;
                }
            }
            // Reached only for payments passed over, so on a match `indice` still points at the
            // payment found.
            ++r.indice;
            // A used payment still takes up a place in the sequence, so the mark is removed before
            // its code is judged.
            if (codigo.startsWith(u'*'))
                codigo.remove(0, 1);
            if (contaNaSequencia(codigo))
                ++r.sequencia;
        }
    } catch (const plat::Erro&) {
    }
    return r;
}

}  // namespace EscECFCupom


// --- the driver's documents -----------------------------------------------------------------------

namespace EscECFCupom {

// The observations of a non-fiscal receipt and of cash movements take at most these lines.
const int LinhasObservacao = 8;

// Drops the punctuation of a document number: "123.456.789-09" becomes "12345678909".
QByteArray SoDigitos(const QString& Texto)
{
    QByteArray r;
    for (QChar c : Texto)
        if (c.isDigit())
            r += char(c.unicode());
    return r;
}

}  // namespace EscECFCupom

using EscECFCupom::AjustarLinhasTexto;
using EscECFCupom::LinhasObservacao;
using EscECFCupom::SoDigitos;

// Sends the command built in fsEscECFComando, which must be complete by now. A time-out of 0 or
// less leaves the command's current one in force.
void TVOZaECFEscECF::EnviarEscECF(int TimeOutComando)
{
    if (TimeOutComando > 0)
        fsEscECFComando->SetTimeOut(TimeOutComando);
    EnviaComando(QByteArray());
}

// A field the printer did not send reads as empty. `Indice` must not be negative, since only the
// upper end is checked.
QByteArray TVOZaECFEscECF::CampoResposta(int Indice) const
{
    const QList<QByteArray>& campos = fsEscECFResposta->Params();
    return Indice < campos.size() ? campos[Indice] : QByteArray();
}

// Names the answer's fields by position: the first name goes with field 0. It is all or nothing,
// because an answer with fewer fields than names stores none of them, while surplus fields are
// ignored.
void TVOZaECFEscECF::GuardarCampos(std::initializer_list<const char*> Nomes)
{
    if (fsEscECFResposta->Params().size() < qsizetype(Nomes.size()))
        return;
    int i = 0;
    for (const char* nome : Nomes)
        fpRespostasComando->AddField(QString::fromLatin1(nome), QString::fromLatin1(CampoResposta(i++)));
}

// The limit counts characters and is applied before the text is converted to the printer's code
// page. Callers that want no cut pass the text's own size.
void TVOZaECFEscECF::AddParamTexto(const QString& Texto, int MaxCaracteres)
{
    fsEscECFComando->AddParamString(CodificarPaginaDeCodigoECF(Texto.left(MaxCaracteres)));
}

// Adds exactly three parameters even when the consumer's data are empty, because whatever a
// command adds afterwards depends on its position. The 14 digits allow for a CNPJ; a CPF has 11.
void TVOZaECFEscECF::AddParamsConsumidor()
{
    fsEscECFComando->AddParamString(SoDigitos(fpConsumidor->Documento()).left(14));
    AddParamTexto(fpConsumidor->Nome(), 30);
    AddParamTexto(fpConsumidor->Endereco(), 79);
}

void TVOZaECFEscECF::EnviarConsumidor()
{
    try {
        fsEscECFComando->SetCMD(149);
        AddParamsConsumidor();
        EnviarEscECF();
    } catch (const EVOZaECFErro&) {
        // The receipt goes on without the consumer's lines; the printer said why in the log.
    }
    // Set after a refusal too, so that closing the receipt does not send the same data again.
    fpConsumidor->SetEnviado(true);
}

// Reads the answer to the last command, so it has to be called before another one is sent. The
// fields are joined before splitting because a line may run from one field into the next. A text
// that ends in a line break gives an empty last line.
QStringList TVOZaECFEscECF::LinhasResposta()
{
    QByteArray junto;
    for (const QByteArray& campo : fsEscECFResposta->Params())
        junto += campo;
    // CR LF has to go first: replacing lone CRs beforehand would turn each pair into two breaks.
    junto.replace("\r\n", "\n").replace('\r', '\n');
    return DecodificarPaginaDeCodigoECF(junto).split(u'\n');
}

// The consumer travels with the opening command, so it is marked as sent and FechaCupom need not
// send it again.
void TVOZaECFEscECF::AbreCupom()
{
    fsEscECFComando->SetCMD(1);
    AddParamsConsumidor();
    EnviarEscECF();
    fsEmPagamento = false;
    // Forgets the payments of the previous receipt, so that numbering starts again at Pagto1. It
    // comes after the send: if the opening is refused, the old memory is still there.
    fpRespostasComando->Clear();
    GuardarCampos({"COO", "DataHora", "VendaBruta", "NumSerie"});
    fpConsumidor->SetEnviado(true);
    SalvarArqMemoria();
}

// Registers the item first and applies its discount or surcharge with a second command. If that
// second command is refused, the item is already sold and saved.
void TVOZaECFEscECF::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                               const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                               const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                               const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                               int CodDepartamento)
{
    Q_UNUSED(CodDepartamento);
    QString unidade;
    // Keeps letters and numbers only, so "KG." is sent as "KG"; the cut to three characters comes
    // later.
    for (QChar c : Unidade)
        if (c.isLetterOrNumber())
            unidade += c;
    fsEscECFComando->SetCMD(2);
    // Short codes are filled with zeros on the left to at least three characters: "7" becomes
    // "007".
    AddParamTexto(Codigo.left(14).rightJustified(3, u'0'), 14);
    AddParamTexto(Descricao, 233);
    AddParamTexto(AliquotaECF, AliquotaECF.size());
    AddParamTexto(unidade.left(3).trimmed(), 3);
    fsEscECFComando->AddParamDouble(Qtd, fpDecimaisQtd);
    // Each number is followed by its count of decimals, so the pair must use the same setting.
    fsEscECFComando->AddParamInteger(fpDecimaisQtd);
    fsEscECFComando->AddParamDouble(ValorUnitario, fpDecimaisPreco);
    fsEscECFComando->AddParamInteger(fpDecimaisPreco);
    fsEscECFComando->AddParamString(fpArredondaItemMFD ? "A" : "T");
    EnviarEscECF();
    fsEmPagamento = false;
    GuardarCampos({"NumUltItem", "TotalItem", "SubTotal"});
    SalvarArqMemoria(true);
    // Zero or a negative value sends no second command. Item number 0 refers to the item just
    // sold.
    if (ValorDescontoAcrescimo > plat::Decimal(0))
        DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, 0);
}

void TVOZaECFEscECF::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo,
                                                   const QString& DescontoAcrescimo,
                                                   const QString& TipoDescontoAcrescimo, int NumItem)
{
    fsEscECFComando->SetCMD(27);
    // Anything other than "D" counts as a surcharge, and on the next line anything other than "%"
    // counts as an amount.
    fsEscECFComando->AddParamInteger(DescontoAcrescimo == u"D" ? 0 : 1);
    fsEscECFComando->AddParamInteger(TipoDescontoAcrescimo == u"%" ? 0 : 1);
    fsEscECFComando->AddParamDouble(ValorDescontoAcrescimo, 2);
    fsEscECFComando->AddParamInteger(NumItem);
    EnviarEscECF();
    GuardarCampos({"TotalItem", "SubTotal"});
    SalvarArqMemoria();
}

// The sign decides the kind: -5.00 goes out as type 0, a discount, with value 5.00, and +5.00 as
// type 1, a surcharge. With zero nothing is sent and only the phase changes.
void TVOZaECFEscECF::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    Q_UNUSED(MensagemRodape);
    if (!DescontoAcrescimo.ehZero()) {
        fsEscECFComando->SetCMD(29);
        fsEscECFComando->AddParamInteger(DescontoAcrescimo.sinal() > 0 ? 1 : 0);
        fsEscECFComando->AddParamInteger(1);
        fsEscECFComando->AddParamDouble(DescontoAcrescimo.sinal() < 0 ? -DescontoAcrescimo : DescontoAcrescimo, 2);
        EnviarEscECF();
        GuardarCampos({"SubTotal"});
        SalvarArqMemoria();
    }
    // CancelaCupom relies on this flag to decide whether a refused cancellation may be retried in
    // another way.
    fsEmPagamento = true;
}

void TVOZaECFEscECF::CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto)
{
    fsEscECFComando->SetCMD(30);
    fsEscECFComando->AddParamInteger(TipoAcrescimoDesconto == u'D' ? 0 : 1);
    EnviarEscECF();
    GuardarCampos({"SubTotal"});
    SalvarArqMemoria();
}

void TVOZaECFEscECF::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                     const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    Q_UNUSED(ImprimeVinculado);
    // A means of payment outside 1 to 7 is sent, and also filed, as 7.
    const int meio = CodMeioPagamento >= 1 && CodMeioPagamento <= 7 ? CodMeioPagamento : 7;
    fsEscECFComando->SetCMD(4);
    AddParamTexto(CodFormaPagto, CodFormaPagto.size());
    fsEscECFComando->AddParamDouble(Valor, 2);
    fsEscECFComando->AddParamInteger(1);
    fsEscECFComando->AddParamString(Observacao.left(84));
    fsEscECFComando->AddParamInteger(meio);
    EnviarEscECF();
    const QString campo1 = QString::fromLatin1(CampoResposta(0));
    // Runs after the send, so a refused payment enters neither the list nor the total.
    EscECFCupom::RegistrarPagamento(*fpRespostasComando, CodFormaPagto, Valor, meio,
                                    fsEscECFResposta->Params().isEmpty() ? nullptr : &campo1);
    SalvarArqMemoria();
}

void TVOZaECFEscECF::EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar,
                                      const plat::Decimal& Valor, const QByteArray& Observacao)
{
    // The order of the two codes matters: first the method being undone, then the one that takes
    // its place.
    fsEscECFComando->SetCMD(19);
    AddParamTexto(CodFormaPagtoEstornar, CodFormaPagtoEstornar.size());
    AddParamTexto(CodFormaPagtoEfetivar, CodFormaPagtoEfetivar.size());
    fsEscECFComando->AddParamDouble(Valor, 2);
    fsEscECFComando->AddParamInteger(1);
    fsEscECFComando->AddParamString(Observacao.left(84));
    EnviarEscECF();
    GuardarCampos({"COO", "DataHora", "VendaBruta", "NumSerie"});
    SalvarArqMemoria();
}

// Leaves the payments in the memory, since AbreCupomVinculado looks them up after the receipt is
// closed.
void TVOZaECFEscECF::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    // Consumer data still pending must go out before command 5, while the receipt is open.
    if (!fpConsumidor->Enviado())
        EnviarConsumidor();
    fsEscECFComando->SetCMD(5);
    fsEscECFComando->AddParamInteger(0);
    fsEscECFComando->AddParamInteger(1);
    fsEscECFComando->AddParamString(AjustarQuebrasLinha(Observacao));
    EnviarEscECF();
    fsEmPagamento = false;
    GuardarCampos({"COO", "DataHora", "VendaBruta"});
    SalvarArqMemoria();
}

// Chooses the cancellation by the printer's state: an open receipt is cancelled directly, an open
// report is closed, and otherwise a finished receipt is cancelled by its number. Here
// `NumCOOCancelar` of 0 means the last document; the number is ignored in the first two cases.
void TVOZaECFEscECF::CancelaCupom(int NumCOOCancelar)
{
    fpRespostasComando->Clear();
    const TVOZaECFEstado estado = Estado();
    if (estado == estVenda || estado == estPagamento || estado == estNaoFiscal) {
        fsEscECFComando->SetCMD(31);
        try {
            EnviarEscECF();
        } catch (const EVOZaECFErro&) {
            // In the payment phase the printer may want the receipt cancelled as the last one.
            if (!fsEmPagamento || fsEscECFResposta->CAT() != 11)
                throw;
            // Clearing the flag before the retry keeps this branch from being taken a second time,
            // so a repeated refusal reaches the caller.
            fsEmPagamento = false;
            CancelaCupom(0);
            return;
        }
    } else if (estado == estRelatorio) {
        FechaRelatorio();
    } else {
        const int ultimo = GetNumCupom().toInt();
        int coo = ultimo;
        if (NumCOOCancelar == 0 || NumCOOCancelar == ultimo) {
            // When the last document is a linked receipt, the linked ones are reversed first,
            // going backwards. If 105 and 104 are linked and 103 is the receipt, two are reversed
            // and 105 - 2 gives 103.
            if (GetTipoUltimoDocumento() == docCCD)
                coo = ultimo - EstornaCCD(ultimo, false);
        } else {
            coo = NumCOOCancelar;
        }
        fsEscECFComando->SetCMD(7);
        fsEscECFComando->AddParamInteger(coo);
        try {
            EnviarEscECF();
        } catch (const EVOZaECFErro&) {
            // Both codes are read at once because the reversals below send commands of their own
            // and replace the answer.
            const quint8 cat = fsEscECFResposta->CAT();
            const quint8 motivo = fsEscECFResposta->RET().ECF();
            const bool adiante = (cat == 5 && motivo == 10) || (IsEpson() && cat == 16 && motivo == 21);
            const bool recusadoB = IsBematech() && cat == 2 && motivo == 2;
            // Two situations are told apart: with `adiante` the linked receipts come after `coo`,
            // which stays as it is; with `atras` the number itself is a linked one and `coo` moves
            // back by as many as were reversed.
            const bool atras = !adiante && (recusadoB || (IsEpson() && cat == 16 && motivo == 18) ||
                                            (IsDaruma() && cat == 16 && motivo == 146));
            // Holds the printer's first refusal, so that the caller gets that one and not an error
            // from the attempted reversals.
            const std::exception_ptr falha = std::current_exception();
            // Linked receipts after the receipt keep it from being cancelled: they go first.
            int estornados = 0;
            try {
                if (atras) {
                    estornados = EstornaCCD(coo, false);
                    coo -= estornados;
                } else if (adiante) {
                    estornados = EstornaCCD(coo + 1, true);
                }
            } catch (const EVOZaECFErro&) {
                estornados = 0;
            }
            // Nothing was reversed, so asking again would meet the same refusal.
            if (estornados <= 0) {
                if (recusadoB)
                    throw EVOZaECFErro(QStringLiteral("Cancelamento não permitido"));
                std::rethrow_exception(falha);
            }
            // Starts over with the corrected number and reads the state anew. This happens only
            // after at least one reversal, so each repetition has made progress. The nested call
            // also resets the flag and saves the memory.
            CancelaCupom(coo);
            return;
        }
    }
    fsEmPagamento = false;
    SalvarArqMemoria();
}

void TVOZaECFEscECF::CancelaItemVendido(int NumItem)
{
    fsEscECFComando->SetCMD(3);
    fsEscECFComando->AddParamInteger(NumItem);
    EnviarEscECF();
    GuardarCampos({"SubTotal"});
    SalvarArqMemoria();
}

void TVOZaECFEscECF::CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade)
{
    fsEscECFComando->SetCMD(151);
    fsEscECFComando->AddParamInteger(NumItem);
    // The quantity goes with three decimals, whatever fpDecimaisQtd says.
    fsEscECFComando->AddParamDouble(Quantidade, 3);
    EnviarEscECF();
    GuardarCampos({"TotalItem", "SubTotal"});
    SalvarArqMemoria();
}

void TVOZaECFEscECF::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    fsEscECFComando->SetCMD(28);
    fsEscECFComando->AddParamInteger(TipoAcrescimoDesconto == u"D" ? 0 : 1);
    fsEscECFComando->AddParamInteger(NumItem);
    EnviarEscECF();
    GuardarCampos({"TotalItem", "SubTotal"});
    SalvarArqMemoria();
}

// A blank document number does not clear the consumer: the data already held by fpConsumidor are
// sent instead.
void TVOZaECFEscECF::AbreNaoFiscal(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    if (!CPF_CNPJ.trimmed().isEmpty())
        fpConsumidor->AtribuiConsumidor(CPF_CNPJ, Nome, Endereco);
    fsEscECFComando->SetCMD(16);
    AddParamsConsumidor();
    // Has to follow AddParamsConsumidor, which reads these fields. It comes before the send, so
    // the data are gone even if the opening is refused.
    fpConsumidor->Zera();
    EnviarEscECF();
    fsEmPagamento = false;
    fpRespostasComando->Clear();
    GuardarCampos({"COO", "DataHora", "VendaBruta", "NumSerie"});
    SalvarArqMemoria();
}

void TVOZaECFEscECF::RegistraItemNaoFiscal(const QString& CodCNF, const plat::Decimal& Valor, const QByteArray& Obs)
{
    Q_UNUSED(Obs);
    fsEscECFComando->SetCMD(17);
    AddParamTexto(CodCNF, CodCNF.size());
    fsEscECFComando->AddParamDouble(Valor, 2);
    EnviarEscECF();
    fsEmPagamento = false;
    GuardarCampos({"NumUltItem", "SubTotal"});
    SalvarArqMemoria(true);
}

void TVOZaECFEscECF::SubtotalizaNaoFiscal(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    TVOZaECFClass::SubtotalizaNaoFiscal(DescontoAcrescimo, MensagemRodape);
}

void TVOZaECFEscECF::EfetuaPagamentoNaoFiscal(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                              const QByteArray& Observacao, bool ImprimeVinculado)
{
    TVOZaECFClass::EfetuaPagamentoNaoFiscal(CodFormaPagto, Valor, Observacao, ImprimeVinculado);
}

void TVOZaECFEscECF::FechaNaoFiscal(const QByteArray& Observacao, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    if (!fpConsumidor->Enviado())
        EnviarConsumidor();
    fsEscECFComando->SetCMD(18);
    fsEscECFComando->AddParamInteger(1);
    // Observation text beyond LinhasObservacao lines is dropped by the wrapping.
    fsEscECFComando->AddParamString(AjustarLinhasTexto(Observacao, fpColunas, LinhasObservacao, IsBematech()));
    EnviarEscECF();
    fsEmPagamento = false;
    GuardarCampos({"COO", "DataHora", "VendaBruta"});
    SalvarArqMemoria();
}

void TVOZaECFEscECF::CancelaNaoFiscal()
{
    TVOZaECFClass::CancelaNaoFiscal();
}

void TVOZaECFEscECF::CancelaItemNaoFiscal(int AItem)
{
    // Items of both kinds of receipt are cancelled with the same command, by number.
    CancelaItemVendido(AItem);
}

// Sends cash taken out of the drawer as type 2 (Sangria) and cash put in as type 1 (Suprimento).
void TVOZaECFEscECF::MovimentoCaixa(int Tipo, const plat::Decimal& Valor, const QByteArray& Obs)
{
    fsEscECFComando->SetCMD(23);
    fsEscECFComando->AddParamInteger(Tipo);
    fsEscECFComando->AddParamDouble(Valor, 2);
    fsEscECFComando->AddParamString(AjustarLinhasTexto(Obs, fpColunas, LinhasObservacao, IsBematech()));
    EnviarEscECF();
    // The movement is a document of its own, so the previous receipt's payments are dropped from
    // the memory.
    fpRespostasComando->Clear();
    GuardarCampos({"COO", "DataHora", "VendaBruta", "NumSerie"});
    SalvarArqMemoria();
}

void TVOZaECFEscECF::Sangria(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                             const QString& DescricaoFPG, int IndiceBMP)
{
    Q_UNUSED(DescricaoCNF);
    Q_UNUSED(DescricaoFPG);
    Q_UNUSED(IndiceBMP);
    MovimentoCaixa(2, Valor, Obs);
}

void TVOZaECFEscECF::Suprimento(const plat::Decimal& Valor, const QByteArray& Obs, const QString& DescricaoCNF,
                                const QString& DescricaoFPG, int IndiceBMP)
{
    Q_UNUSED(DescricaoCNF);
    Q_UNUSED(DescricaoFPG);
    Q_UNUSED(IndiceBMP);
    MovimentoCaixa(1, Valor, Obs);
}

// Reverses linked receipts one by one, up or down from the given number, until the printer
// refuses, and returns how many were done. The starting number must itself be a linked receipt: a
// refusal on the first try is thrown, not returned as 0.
int TVOZaECFEscECF::EstornaCCD(int NumCupomFiscal, bool ADiante)
{
    int estornados = 0;
    for (;;) {
        try {
            fsEscECFComando->SetCMD(13);
            fsEscECFComando->AddParamInteger(NumCupomFiscal);
            AddParamsConsumidor();
            EnviarEscECF();
        } catch (const EVOZaECFErro&) {
            // The printer refuses the first receipt that is no linked one: that is the end.
            if (estornados == 0)
                throw;
            return estornados;
        }
        fpRespostasComando->Clear();
        GuardarCampos({"COO", "DataHora", "VendaBruta", "NumSerie", "SeqPagto", "NumParcela"});
        // Closes the reversal before the next one is requested. It stands outside the try, so a
        // failure to close goes to the caller and is not mistaken for the end of the series.
        FechaRelatorio();
        ++estornados;
        NumCupomFiscal += ADiante ? 1 : -1;
    }
}

int TVOZaECFEscECF::EstornaCCD(bool Todos)
{
    Q_UNUSED(Todos);
    const int estornados = EstornaCCD(GetNumCupom().toInt(), false);
    fpConsumidor->SetEnviado(true);
    fsEmPagamento = false;
    return estornados;
}

void TVOZaECFEscECF::AbreGaveta()
{
    fsEscECFComando->SetCMD(6);
    EnviarEscECF();
}

// The parameter is the only difference from LeituraXSerial: 0 here, and 1 there, where the reading
// comes back in the answer.
void TVOZaECFEscECF::LeituraX()
{
    fsEscECFComando->SetCMD(20);
    fsEscECFComando->AddParamInteger(0);
    EnviarEscECF();
}

void TVOZaECFEscECF::LeituraXSerial(QStringList& Linhas)
{
    fsEscECFComando->SetCMD(20);
    fsEscECFComando->AddParamInteger(1);
    EnviarEscECF();
    Linhas = LinhasResposta();
}

// Sends the Z reduction and, on two known refusals, corrects the cause and sends it again. Other
// refusals go to the caller.
void TVOZaECFEscECF::ReducaoZ(const QDateTime& DataHora)
{
    // 0 or no date: the printer's own clock.
    QDateTime dataHora = DataHora.isValid() && DataHora.toSecsSinceEpoch() != 0 ? DataHora : QDateTime();
    // Each recovery is tried once: a printer that refuses the Z again for the same reason is not
    // asked a third time.
    bool tentouSemDataHora = false;
    bool tentouCancelar = false;
    for (;;) {
        // The command is rebuilt on every turn, because the date may have been dropped and a
        // cancellation may have taken its place in fsEscECFComando.
        fsEscECFComando->SetCMD(21);
        if (dataHora.isValid()) {
            fsEscECFComando->AddParamDateTime(dataHora, 'D');
            fsEscECFComando->AddParamDateTime(dataHora, 'H');
        } else {
            // Two empty parameters hold the places of date and time, so the one that follows keeps
            // its position.
            fsEscECFComando->AddParamString(QByteArray());
            fsEscECFComando->AddParamString(QByteArray());
        }
        fsEscECFComando->AddParamInteger(0);
        try {
            // Waits with a time-out of at least 120, or longer if the driver's own is higher.
            EnviarEscECF(qMax(TimeOut(), 120));
        } catch (const EVOZaECFErro&) {
            const quint8 cat = fsEscECFResposta->CAT();
            const quint8 motivo = fsEscECFResposta->RET().ECF();
            if ((cat == 13 || cat == 16) && motivo == 3 && !tentouSemDataHora) {
                // The clock given is behind the last document: the printer's own clock then.
                tentouSemDataHora = true;
                dataHora = QDateTime();
                continue;
            }
            if (cat == 5 && motivo == 1 && !tentouCancelar) {
                // A receipt is open: it is cancelled first.
                tentouCancelar = true;
                fsEscECFComando->SetCMD(31);
                // If this cancellation is refused as well, its error leaves the method and the Z
                // is not tried again.
                EnviarEscECF();
                continue;
            }
            throw;
        }
        break;
    }
    plat::Esperar(800);
    fpRespostasComando->Clear();
    SalvarArqMemoria(true);
}

void TVOZaECFEscECF::AbreRelatorioGerencial(int Indice)
{
    fsEscECFComando->SetCMD(12);
    // Any index below 2, including 0 and negative ones, selects report 1.
    fsEscECFComando->AddParamInteger(Indice < 2 ? 1 : Indice);
    EnviarEscECF();
    fpRespostasComando->Clear();
    GuardarCampos({"COO", "DataHora", "VendaBruta", "NumSerie"});
    SalvarArqMemoria();
}

// The steps depend on their order: escaped breaks are hidden, the text is wrapped without a line
// limit, the breaks are restored, and only then is the result cut into parts. Each part is a
// command of its own, so if one is refused the earlier ones have already been accepted.
void TVOZaECFEscECF::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    const QByteArray texto = AjustarQuebrasLinha(EscECFCupom::RestaurarQuebrasEscapadas(
        AjustarLinhasTexto(EscECFCupom::ProtegerQuebrasEscapadas(Linha), fpColunas, 0, IsBematech())));
    for (const EscECFCupom::ParteRelatorio& parte : EscECFCupom::DividirRelatorio(texto, fpColunas)) {
        fsEscECFComando->SetCMD(9);
        fsEscECFComando->AddParamString(parte.texto);
        EnviarEscECF(parte.timeOutSegundos);
    }
}

// Needs the payments of the receipt still in fpRespostasComando, so it does not clear them. The
// search gives the sequence number for the printer and the entry to mark as used.
void TVOZaECFEscECF::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                        const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    Q_UNUSED(COO);
    Q_UNUSED(CodComprovanteNaoFiscal);
    // On an Epson the sequence counts only the payments whose method takes a linked receipt.
    const auto contaNaSequencia = [this](const QString& codigo) {
        if (!IsEpson())
            return true;
        // A code missing from the table of payment methods does not count either.
        const TVOZaECFFormaPagamento* forma = AchaFPGIndice(codigo);
        return forma && forma->PermiteVinculado;
    };
    const EscECFCupom::PagamentoVinculado p =
        EscECFCupom::BuscarPagamentoVinculado(*fpRespostasComando, CodFormaPagto, Valor, contaNaSequencia);
    fsEscECFComando->SetCMD(8);
    fsEscECFComando->AddParamInteger(p.sequencia);
    AddParamTexto(CodFormaPagto, CodFormaPagto.size());
    fsEscECFComando->AddParamInteger(1);
    fsEscECFComando->AddParamInteger(1);
    AddParamsConsumidor();
    EnviarEscECF();
    // The payment is marked as used only when the answer carries all seven fields stored below.
    // Otherwise the entry stays unmarked, and a later search can find it again.
    if (fsEscECFResposta->Params().size() >= 7) {
        fpRespostasComando->AddField(QStringLiteral("Pagto%1").arg(p.indice), p.pagamento);
        GuardarCampos({"COO", "DataHora", "VendaBruta", "NumSerie", "SeqPagto", "NumParcela", "NumParcelaFalta"});
    }
    fpConsumidor->SetEnviado(true);
    fsEmPagamento = false;
    SalvarArqMemoria();
}

void TVOZaECFEscECF::LinhaCupomVinculado(const QByteArray& Linha)
{
    // The text of a linked receipt goes through the same wrapping, splitting and command as a
    // report.
    LinhaRelatorioGerencial(Linha, 0);
}

void TVOZaECFEscECF::SegundaViaVinculado()
{
    fsEscECFComando->SetCMD(14);
    EnviarEscECF();
}

void TVOZaECFEscECF::ReimpressaoVinculado()
{
    fsEscECFComando->SetCMD(15);
    EnviarEscECF();
}

// Closes managerial reports and linked receipts alike. The payments stay in the memory, so another
// linked receipt can be opened for the same sale.
void TVOZaECFEscECF::FechaRelatorio()
{
    fsEscECFComando->SetCMD(10);
    fsEscECFComando->AddParamInteger(1);
    EnviarEscECF();
    fsEmPagamento = false;
    GuardarCampos({"COO", "DataHora", "VendaBruta"});
    SalvarArqMemoria();
}

void TVOZaECFEscECF::PulaLinhas(int NumLinhas)
{
    TVOZaECFClass::PulaLinhas(NumLinhas);
}

void TVOZaECFEscECF::CortaPapel(bool CorteParcial)
{
    Q_UNUSED(CorteParcial);
    fsEscECFComando->SetCMD(11);
    EnviarEscECF();
    plat::Esperar(100);
}

void TVOZaECFEscECF::MudaHorarioVerao()
{
    // Reads the current setting from the printer and sends the opposite one.
    MudaHorarioVerao(!GetHorarioVerao());
}

void TVOZaECFEscECF::MudaHorarioVerao(bool EHorarioVerao)
{
    fsEscECFComando->SetCMD(80);
    fsEscECFComando->AddParamInteger(EHorarioVerao ? 1 : 0);
    EnviarEscECF();
}

void TVOZaECFEscECF::MudaArredondamento(bool Arredondar)
{
    TVOZaECFClass::MudaArredondamento(Arredondar);
}

// Common path of the four fiscal memory readings. A non-null `DataInicial` selects the range by
// date, and then `DataFinal` must be non-null too; otherwise the range is given by reduction
// numbers.
void TVOZaECFEscECF::LeituraMF(bool Serial, bool Simplificada, const QDateTime* DataInicial, const QDateTime* DataFinal,
                               int ReducaoInicial, int ReducaoFinal)
{
    fsEscECFComando->SetCMD(22);
    fsEscECFComando->AddParamInteger(Serial ? 1 : 0);
    fsEscECFComando->AddParamInteger(Simplificada ? 2 : 1);
    if (DataInicial) {
        // Tells the printer how to read the next two parameters: 1 for dates, 2 for reduction
        // numbers.
        fsEscECFComando->AddParamInteger(1);
        fsEscECFComando->AddParamDateTime(*DataInicial, 'D');
        fsEscECFComando->AddParamDateTime(*DataFinal, 'D');
    } else {
        fsEscECFComando->AddParamInteger(2);
        fsEscECFComando->AddParamInteger(ReducaoInicial);
        fsEscECFComando->AddParamInteger(ReducaoFinal);
    }
    EnviarEscECF();
}

void TVOZaECFEscECF::LeituraMemoriaFiscal(const QDateTime& DataInicial, const QDateTime& DataFinal, bool Simplificada)
{
    LeituraMF(false, Simplificada, &DataInicial, &DataFinal, 0, 0);
}

void TVOZaECFEscECF::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada)
{
    LeituraMF(false, Simplificada, nullptr, nullptr, ReducaoInicial, ReducaoFinal);
}

void TVOZaECFEscECF::LeituraMemoriaFiscalSerial(const QDateTime& DataInicial, const QDateTime& DataFinal,
                                                QStringList& Linhas, bool Simplificada)
{
    LeituraMF(true, Simplificada, &DataInicial, &DataFinal, 0, 0);
    // The reading sits in the answer just received, so it is collected before any other command.
    Linhas = LinhasResposta();
}

void TVOZaECFEscECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, QStringList& Linhas,
                                                bool Simplificada)
{
    LeituraMF(true, Simplificada, nullptr, nullptr, ReducaoInicial, ReducaoFinal);
    Linhas = LinhasResposta();
}

void TVOZaECFEscECF::LeituraMFDSerial(const QDateTime& DataInicial, const QDateTime& DataFinal, QStringList& Linhas,
                                      TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::LeituraMFDSerial(DataInicial, DataFinal, Linhas, Documentos);
}

void TVOZaECFEscECF::LeituraMFDSerial(int COOInicial, int COOFinal, QStringList& Linhas,
                                      TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::LeituraMFDSerial(COOInicial, COOFinal, Linhas, Documentos);
}

// Sends the name only if it differs from the one the printer holds.
void TVOZaECFEscECF::IdentificaOperador(const QString& Nome)
{
    // Cut before the comparison: a longer name would otherwise never equal the stored one and
    // would be sent on every call.
    const QString nome = Nome.left(20);
    const std::optional<QString> atual = OperadorDaImpressora();
    // If the printer reports no operator, an empty name needs no command. If it does report one,
    // an empty name is still sent to replace it.
    if (atual ? atual->trimmed() == nome.trimmed() : nome.isEmpty())
        return;
    fsEscECFComando->SetCMD(154);
    AddParamTexto(nome, 20);
    EnviarEscECF();
}

// Fills the MD5 up to the full width so that the program's name and version begin on the next
// line. With 48 columns, the limit of 84 leaves 36 characters for them, or 35 on a Bematech
// because of the extra space.
void TVOZaECFEscECF::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    QString paf = MD5.left(fpColunas).leftJustified(fpColunas, u' ');
    if (IsBematech())
        paf += u' ';
    // Stored before the send, so fsPAF holds the new text even if the printer refuses it.
    fsPAF = (paf + NomeVersao).left(84);
    fsEscECFComando->SetCMD(24);
    AddParamTexto(fsPAF, 84);
    EnviarEscECF();
}

bool TVOZaECFEscECF::TestaPodeAbrirCupom()
{
    return TVOZaECFClass::TestaPodeAbrirCupom();
}

// The XML may be spread over several answer fields; they are joined in order with nothing in
// between. An answer without fields gives an empty result.
QByteArray TVOZaECFEscECF::CapturaXMLCupom(const QString& Inicial, const QString& Final, int Tipo)
{
    fsEscECFComando->SetCMD(150);
    fsEscECFComando->AddParamInteger(Tipo);
    AddParamTexto(Inicial, Inicial.size());
    AddParamTexto(Final, Final.size());
    EnviarEscECF();
    QByteArray xml;
    for (const QByteArray& campo : fsEscECFResposta->Params())
        xml += campo;
    return xml;
}
