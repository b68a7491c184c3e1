// The Sweda driver's fiscal receipt: opening, items and their discounts, the subtotal, payments,
// the closing with its footer, the cancellation with its recoveries, the report closing, and the
// printer's state from the status reading "28".
#include "VOZaECFSweda.h"

#include <VOZaECFTabelas.h>
#include <VOZaErros.h>

#include <Relogio.h>
#include <TextoAnsi.h>

#include <QScopeGuard>

namespace sweda {
namespace {

// A value as a field of digits: value × 10^casas, halves to the even neighbour, left-filled with
// "0" to the width (a longer number goes whole).
QByteArray inteiro(const plat::Decimal& v, int casas, int largura)
{
    // A value such as 12.345 with two places becomes 1234.5, rounds to the even 1234 and, in a
    // field of 12, goes out as "000000001234".
    plat::Decimal escalado = v;
    for (int i = 0; i < casas; ++i)
        escalado *= plat::Decimal(10);
    // The sign is dropped here, so a discount given as -5.00 is sent as its size. Callers must
    // choose the command by the sign before they come to this point.
    const long long n = escalado.arredondado(0).parteInteira();
    return QByteArray::number(n < 0 ? -n : n).rightJustified(largura, '0');
}

// A caller's text, in the printer's 8-bit letters, safe for a frame, left-aligned in `largura`.
QByteArray texto(const QString& s, int largura)
{
    // The unsafe bytes are replaced before the padding, so the width is counted on the bytes that
    // really go into the frame. A longer text is cut, because the fields after it are found by
    // position.
    return TVOZaECFSweda::TextoSeguro(plat::TextoParaAnsi(s)).leftJustified(largura, ' ', true);
}

// Cents as the printer sends them: an unreadable field is 0.
plat::Decimal centavos(const QByteArray& campo)
{
    bool ok = false;
    // The field is whole cents, so the number read is multiplied by 0.01: "000000012345" gives
    // 123.45.
    const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(campo.trimmed()), &ok);
    return ok ? (v * plat::Decimal::deMantissa(1, 2)).arredondado(2) : plat::Decimal();
}

// The text in lines of at most `colunas`, broken between words (a word longer than a line is cut),
// at most `maximo` lines; an empty text has none.
QList<QByteArray> quebraPalavras(QByteArray t, int colunas, int maximo)
{
    QList<QByteArray> linhas;
    // Both kinds of line end are brought to one, and a single final break is dropped, so a text
    // that ends in a line break does not gain a blank last line.
    t.replace("\r\n", "\n");
    if (t.endsWith('\n'))
        t.chop(1);
    if (t.isEmpty() || colunas < 1)
        return linhas;
    for (const QByteArray& paragrafo : t.split('\n')) {
        QByteArray atual;
        bool temAtual = false;
        for (QByteArray palavra : paragrafo.split(' ')) {
            if (palavra.isEmpty())
                continue;
            // The 1 is the blank between the words: with 10 columns, "abc" and "defghi" just fit
            // as 3 + 1 + 6.
            if (temAtual && atual.size() + 1 + palavra.size() <= colunas) {
                atual += ' ' + palavra;
                continue;
            }
            if (temAtual)
                linhas << atual;
            // With 10 columns a word of 25 bytes gives two full lines here, and the last 5 bytes
            // start the next line, where further words may join them.
            while (palavra.size() > colunas) {
                linhas << palavra.left(colunas);
                palavra = palavra.mid(colunas);
            }
            atual = palavra;
            temAtual = !palavra.isEmpty();
        }
        // A blank paragraph still gives an empty line, which keeps the caller's spacing. These
        // lines count towards the limit too.
        if (temAtual || paragrafo.trimmed().isEmpty())
            linhas << atual;
    }
    return linhas.mid(0, maximo);
}

// The label of an item discount: at least two digits, a decimal comma and two decimals ("05,00").
QByteArray rotuloDesconto(const plat::Decimal& v)
{
    QString r = v.paraTextoBrasil(2, false);
    // The position of the comma is the number of digits before it: "5,00" has it at 1 and gets one
    // zero, while "10,00" has it at 2 and stays as it is.
    while (r.indexOf(QLatin1Char(',')) < 2)
        r.prepend(QLatin1Char('0'));
    return r.toLatin1();
}

}  // namespace
}  // namespace sweda

using namespace sweda;

// --- the status reading ------------------------------------------------------------------------------

TVOZaECFSweda::Status28 TVOZaECFSweda::LeStatus28(const QByteArray& Resposta)
{
    Status28 s;
    s.r = SemFecho(Resposta);
    // The position of "!" counted from 1, or 0 when the reply has none. The amounts, the clock and
    // the flags are all found relative to it, so they mean nothing unless Valido() has been asked
    // first.
    s.p = int(Resposta.indexOf('!')) + 1;
    return s;
}

QByteArray TVOZaECFSweda::Status28::Campo(int Posicao, int Tamanho) const
{
    return Trecho(r, Posicao, Tamanho);
}

QChar TVOZaECFSweda::Status28::Letra(TVOZaECFSwedaVersao Versao) const
{
    // Letter, document name and document code lie side by side: 7, 8 to 15 and 16 to 17 up to
    // swdA, and three places further on in later versions. The three methods must move together.
    return QChar::fromLatin1(Campo(Versao <= swdA ? 7 : 10, 1).at(0)).toUpper();
}

QByteArray TVOZaECFSweda::Status28::NomeDocumento(TVOZaECFSwedaVersao Versao) const
{
    return Campo(Versao <= swdA ? 8 : 11, 8).trimmed().toUpper();
}

QByteArray TVOZaECFSweda::Status28::CodigoDocumento(TVOZaECFSwedaVersao Versao) const
{
    return Campo(Versao <= swdA ? 16 : 19, 2).trimmed();
}

plat::Decimal TVOZaECFSweda::Status28::Subtotal() const
{
    // The subtotal is the one amount taken from before the "!"; the other two stand after it.
    return centavos(Campo(p - 24, 12));
}

plat::Decimal TVOZaECFSweda::Status28::Restante() const
{
    return centavos(Campo(p + 52, 12));
}

plat::Decimal TVOZaECFSweda::Status28::NaoFiscal() const
{
    // This amount follows the remaining one directly (52 + 12 = 64), and the two flags GetEstado
    // reads come right after it, at 76 and 77.
    return centavos(Campo(p + 64, 12));
}

TVOZaECFEstado TVOZaECFSweda::GetEstado()
{
    // The state is written before the printer is asked, so a command that throws leaves
    // estDesconhecido behind and not the state of an earlier reading.
    fpEstado = estNaoInicializada;
    if (!fpAtivo)
        return fpEstado;
    fpEstado = estDesconhecido;
    fpComandoLOG = "GetEstado";
    const Status28 s = LeStatus28(EnviaComando("28"));
    if (!s.Valido())
        return fpEstado;

    const plat::Decimal S = s.Subtotal();
    const plat::Decimal D = s.Restante();
    const plat::Decimal N = s.NaoFiscal();
    const QChar L = s.Letra(fsVersaoSweda);
    const QByteArray W = s.NomeDocumento(fsVersaoSweda);
    // With no document open, the flags decide, the gravest first: blocked, then Z due, then X due,
    // and free when none is set. A printer that needs both a Z and an X is reported as needing the
    // Z.
    const bool livre = L == QLatin1Char('C') || L == QLatin1Char('E');
    const char bloqueio = s.Campo(s.p + 77, 1).at(0);
    // Outside the free states the document name decides, and payments are tested before the sale,
    // since the name "VENDAS" alone does not tell the two apart. A subtotal of 50.00 with 30.00
    // remaining is a payment even when fsTotalPago is -1; with both at 50.00 the receipt is still
    // in its sale.
    TVOZaECFEstado e = estDesconhecido;
    if (livre && bloqueio == 'S')
        e = estBloqueada;
    else if (livre && bloqueio == 'F')
        e = estRequerZ;
    else if (livre && s.Campo(s.p + 76, 1) == "F")
        e = estRequerX;
    else if (livre)
        e = estLivre;
    else if (W == "N.FISCAL")
        e = N.sinal() > 0 ? estNaoFiscal : estRelatorio;
    else if (W == "LEIT. X")
        e = estRelatorio;
    else if (fsTotalPago.sinal() >= 0 || (!S.ehZero() && S != D))
        e = estPagamento;
    else if (W == "VENDAS")
        e = estVenda;
    fpEstado = e;
    return e;
}

QString TVOZaECFSweda::GetNumCupom()
{
    // A reading of another kind is tried again: the number marks the sale.
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        // Both layouts end as six digits, so "0042" from "271" becomes "000042". Unreadable digits
        // in a good reply give "000000", while three replies of another kind give an empty string,
        // so a caller can tell them apart.
        fpComandoLOG = "GetNumCupom";
        const QByteArray r = SemFecho(EnviaComando(fpMFD ? "27H" : "271"));
        if (r.startsWith(".+C")) {
            bool ok = false;
            const int n = Trecho(r, fpMFD ? 73 : 14, fpMFD ? 6 : 4).trimmed().toInt(&ok);
            return QString::number(ok ? n : 0).rightJustified(6, QLatin1Char('0'));
        }
        if (tentativa < 3)
            plat::Esperar(100);
    }
    return QString();
}

QString TVOZaECFSweda::GetNumSerie()
{
    fpComandoLOG = "GetNumSerie";
    // The exact match has to come before the range test below it. Command, position and length all
    // differ by generation, and a reply that does not begin with ".+C" gives an empty number.
    if (fsVersaoSweda == swdST) {
        const QByteArray r = SemFecho(EnviaComando("27H"));
        return r.startsWith(".+C") ? QString::fromLatin1(Trecho(r, 8, 21).trimmed()) : QString();
    }
    if (fsVersaoSweda >= swdB) {
        const QByteArray r = SemFecho(EnviaComando("273"));
        return r.startsWith(".+C") ? QString::fromLatin1(Trecho(r, 13, 9).trimmed()) : QString();
    }
    const QByteArray r = SemFecho(EnviaComando("272"));
    return r.startsWith(".+C") ? QString::fromLatin1(Trecho(r, 8, 11).trimmed()) : QString();
}

plat::Decimal TVOZaECFSweda::GetTotalPago()
{
    // fsTotalPago below zero means that the driver is not counting payments itself. From zero up
    // it is the running sum kept by EfetuaPagamento and is returned without asking the printer.
    if (fsTotalPago.sinal() >= 0)
        return fsTotalPago;
    fpComandoLOG = "GetTotalPago";
    const Status28 s = LeStatus28(EnviaComando("28"));
    if (!s.Valido() || s.Letra(fsVersaoSweda) != QLatin1Char('P'))
        return plat::Decimal();
    // What has been paid is the subtotal less what remains, for example 50.00 - 30.00 = 20.00. A
    // difference below zero is reported as zero.
    const plat::Decimal pago = s.Subtotal() - s.Restante();
    return pago.sinal() > 0 ? pago.arredondado(2) : plat::Decimal();
}

plat::Decimal TVOZaECFSweda::GetSubtotal()
{
    fpComandoLOG = "GetSubtotal";
    const Status28 s = LeStatus28(EnviaComando("28"));
    // An invalid reading gives zero, the same as an empty receipt, so a zero from here does not
    // prove that nothing was sold.
    return s.Valido() ? s.Subtotal() : plat::Decimal();
}

int TVOZaECFSweda::GetNumUltItem()
{
    fpComandoLOG = "GetNumUltItem";
    const QByteArray r = EnviaComando("28");
    if (!r.startsWith(".+0"))
        return 0;
    bool ok = false;
    // The offset here counts from 0 on the raw reply, unlike the positions given to Campo.
    const int n = r.mid(6, 3).toInt(&ok);
    return ok ? n : 0;
}

// --- the receipt -------------------------------------------------------------------------------------

void TVOZaECFSweda::AbreCupom()
{
    fpUltimaMsgPoucoPapel = QDateTime();
    QByteArray consumidor;
    // The document goes with the opening command only after swdA and only when there is one;
    // otherwise "17" is sent alone.
    if (fsVersaoSweda > swdA && !fpConsumidor->Documento().isEmpty())
        consumidor = texto(fpConsumidor->Documento(), 20);
    fsAguardaImpressao = true;
    EnviaComando("17" + consumidor, fsVersaoSweda == swdST ? 5 : 10);
    // The -1 marks a receipt that is not in its payments: GetEstado then goes by the printer's own
    // figures, and GetTotalPago asks the printer.
    fsTotalPago = plat::Decimal(-1);
    // The opening carries the document alone. The consumer counts as sent only if the document
    // went out and there is no name or address left to print.
    fpConsumidor->SetEnviado(!consumidor.isEmpty() && fpConsumidor->Nome().trimmed().isEmpty() &&
                             fpConsumidor->Endereco().trimmed().isEmpty());
    AguardaEstado({estVenda}, 2000);
}

// With a quantity of 1.5 at 0.25 the product is 0.375, which rounds to 0.38 and is cut to 0.37.
// The choice must match the printer's own arithmetic, as VendeItem sends the result along with the
// item.
plat::Decimal TVOZaECFSweda::TotalItem(const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, bool Arredonda)
{
    // The product is exact: ABNT NBR 5891 is the halves-to-even rule on it, and the cut is a cut.
    return (Qtd * ValorUnitario)
        .arredondado(2, Arredonda ? plat::Decimal::Arredondamento::MeioParaPar : plat::Decimal::Arredondamento::Truncar);
}

void TVOZaECFSweda::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                              const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                              const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                              const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                              int CodDepartamento)
{
    Q_UNUSED(CodDepartamento);
    // The quantity goes with three decimals in seven digits, and 9999 gives 9999000, which just
    // fits. An eighth digit would not be cut by inteiro and would push the later fields out of
    // place. Both refusals come before the first command, so the printer is left untouched.
    if (Qtd > plat::Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    if (ValorDescontoAcrescimo.sinal() > 0 && DescontoAcrescimo == QLatin1String("A"))
        throw EVOZaECFCMDInvalido(QStringLiteral("ECF ") + fpModeloStr + QStringLiteral(" não permite Acréscimo por Item"));

    const QByteArray codigo = texto(Codigo, 13);
    QByteArray descricao = TextoSeguro(plat::TextoParaAnsi(Descricao));
    if (!Unidade.isEmpty())
        descricao += ' ' + texto(Unidade, 2);
    QByteArray estendida;
    if (fsDescricaoGrande) {
        // The first 23 bytes have their own fixed field and the rest travels at the end of the
        // frame. It has to be taken before the description is cut below. A text of 30 bytes leaves
        // 7 here, padded to 40 on versions below swdST.
        estendida = descricao.mid(23, fsVersaoSweda == swdST ? 209 : 40).trimmed();
        if (!estendida.isEmpty() && fsVersaoSweda < swdST)
            estendida = estendida.leftJustified(40, ' ');
    }
    descricao = descricao.leftJustified(23, ' ', true);

    const plat::Decimal total = TotalItem(Qtd, ValorUnitario, GetArredonda());
    {
        // The printers without a detail memory need a moment after each item.
        const int intervalo = fsIntervaloAposComando;
        // A longer interval already set is kept; only a shorter one is raised to 200.
        if (!fpMFD)
            fsIntervaloAposComando = qMax(intervalo, 200);
        // The guard puts the old interval back even when the item command throws, so the slower
        // pace does not stay on for later commands.
        const auto volta = qScopeGuard([this, intervalo] { fsIntervaloAposComando = intervalo; });
        // Apart from the extended text the fields are of fixed width. Two units at 3.50 go as
        // "0002000", "000003500" and "000000000700", that is, three decimals for quantity and
        // price and two for the total.
        EnviaComando("01" + codigo + inteiro(Qtd, 3, 7) + inteiro(ValorUnitario, 3, 9) + inteiro(total, 2, 12) + "~" +
                         descricao + AliquotaECF.toLatin1() + estendida,
                     5, 5);
    }
    fsTotalPago = plat::Decimal(-1);

    if (ValorDescontoAcrescimo.sinal() > 0) {
        // A percentage is worked out on the rounded total that was just sent: 10 % of 7.00 is
        // 0.70. Any other type is taken as an amount in money.
        const plat::Decimal valor =
            TipoDescontoAcrescimo != QLatin1String("%")
                ? ValorDescontoAcrescimo
                : (ValorDescontoAcrescimo * total).dividido(plat::Decimal(100), 2);
        // Before swdD the command has a ten-character label, which shows the caller's figure: 10 %
        // of 7.00 gives "10,00" in the label and 0.70 in the amount. From swdD on "0000" takes its
        // place.
        if (fsVersaoSweda < swdD)
            EnviaComando("02" + rotuloDesconto(ValorDescontoAcrescimo).leftJustified(10, ' ') + inteiro(valor, 2, 12));
        else
            EnviaComando("020000" + inteiro(valor, 2, 12));
    }
}

void TVOZaECFSweda::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo,
                                                  const QString& DescontoAcrescimo,
                                                  const QString& TipoDescontoAcrescimo, int NumItem)
{
    Q_UNUSED(DescontoAcrescimo);
    Q_UNUSED(TipoDescontoAcrescimo);
    Q_UNUSED(NumItem);
    // Label and amount both come from the given value here: 5 gives "05,00" padded to ten and
    // "000000000500".
    if (fsVersaoSweda < swdD)
        EnviaComando("02" + rotuloDesconto(ValorDescontoAcrescimo).leftJustified(10, ' ') +
                     inteiro(ValorDescontoAcrescimo, 2, 12));
    else
        EnviaComando("020000" + inteiro(ValorDescontoAcrescimo, 2, 12));
}

void TVOZaECFSweda::CancelaItemVendido(int NumItem)
{
    EnviaComando("04" + QByteArray::number(NumItem).rightJustified(3, '0'));
}

void TVOZaECFSweda::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    Q_UNUSED(MensagemRodape);
    // The sign picks the command: below zero a discount with "03", above zero a surcharge with
    // "11", and for zero neither is sent.
    if (DescontoAcrescimo.sinal() < 0) {
        const QByteArray valor = inteiro(DescontoAcrescimo, 2, 12);
        QByteArray cmd;
        // The older form has a ten-character label ending in "R$", the newer one "0000". Firmware
        // "1.1" of swdB already takes the newer form, and the closing "S" belongs to swdB, swdC
        // and swdD.
        switch (fsVersaoSweda) {
        case swdA:
            cmd = "03        R$" + valor;
            break;
        case swdB:
            cmd = fsNumVersao.trimmed() == QLatin1String("1.1") ? "030000" + valor + "S" : "03        R$" + valor + "S";
            break;
        case swdC:
            cmd = "03        R$" + valor + "S";
            break;
        case swdD:
            cmd = "030000" + valor + "S";
            break;
        default:
            cmd = "030000" + valor;
            break;
        }
        EnviaComando(cmd, 10);
    } else if (DescontoAcrescimo.sinal() > 0) {
        // The surcharge amount has 11 digits, one fewer than the discount's 12, so 5.00 goes as
        // "00000000500".
        const QByteArray valor = inteiro(DescontoAcrescimo, 2, 11);
        if (fsVersaoSweda < swdB)
            EnviaComando("11530000" + valor + "   " + "N", 3);
        else
            EnviaComando("11510000" + valor + (fsVersaoSweda == swdD ? "" : "S"), 3);
    }
    // From the second generation on, "10" alone enters the payments.
    if (fsVersaoSweda > swdA)
        EnviaComando("10");
    fsVinculado = 0;
    // Zero, unlike -1, says that the payments have begun with nothing paid yet. GetEstado reports
    // estPagamento from here on.
    fsTotalPago = plat::Decimal();
}

void TVOZaECFSweda::CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto)
{
    Q_UNUSED(TipoAcrescimoDesconto);
    EnviaComando("630");
}

void TVOZaECFSweda::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                    const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    Q_UNUSED(CodMeioPagamento);
    if (ImprimeVinculado) {
        // Below swdD a receipt takes a single payment with a linked receipt. The second is refused
        // before anything is sent, so the payments already made stand. The count is also what
        // FechaCupom uses for its "S" flag.
        if (fsVersaoSweda < swdD && fsVinculado > 0)
            throw EVOZaECFErro(QStringLiteral("Já existe Forma de Pagamento com \r\ncomprovante NAO fiscal vinculado "
                                              "pendente. \r\nImpressora: ") +
                               fpModeloStr + QStringLiteral(" Modelo: ") + QChar::fromLatin1(fsModeloSweda) +
                               QStringLiteral("\r\n aceita apenas 1 Compr.NAO Fiscal Viculado por Cupom."));
        ++fsVinculado;
    }
    QByteArray nota;
    // The note is optional and opens with "{"; a blank one leaves the mark out as well. It is cut
    // to 80 bytes.
    if (fsVersaoSweda >= swdB && !Observacao.trimmed().isEmpty())
        nota = "{" + TextoSeguro(Observacao.left(80));
    fsAguardaImpressao = fsModeloSweda == 'B' || fsModeloSweda == 'C';
    EnviaComando("10" + TextoSeguro(CodFormaPagto.toLatin1()) + inteiro(Valor, 2, 12) + nota);

    if (fsTotalPago.sinal() <= 0) {
        // The older printers take a moment to count the first payment.
        if (fsVersaoSweda < swdST) {
            for (int esperas = 0;; ++esperas) {
                try {
                    if (!GetTotalPago().ehZero())
                        break;
                } catch (const std::exception&) {
                    break;
                }
                if (esperas >= 10)
                    break;
                plat::Esperar(200);
            }
        }
        // The sum restarts from zero, because adding to the -1 mark would turn a first payment of
        // 20.00 into 19.00.
        fsTotalPago = plat::Decimal();
    }
    fsTotalPago += Valor;
}

void TVOZaECFSweda::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    QByteArray rodape;
    // Up to eight lines go in the same frame as the closing. Each begins with "0" and is filled to
    // the full column width, so the lines keep a fixed length.
    for (const QByteArray& linha : quebraPalavras(Observacao, fpColunas, 8))
        rodape += "0" + TextoSeguro(linha).leftJustified(fpColunas, ' ', true);

    QByteArray cmd = "12";
    // swdA takes no flags; firmware "1.1" and swdD take one "N"; the others take two, the first
    // telling whether linked receipts will follow. A swdC receipt with one linked payment closes
    // with "12SN".
    if (fsVersaoSweda > swdA) {
        if (fsNumVersao.trimmed() == QLatin1String("1.1") || fsVersaoSweda == swdD) {
            cmd += "N";
        } else {
            cmd += fsVinculado > 0 ? "S" : "N";
            cmd += "N";
        }
    }
    if (fsVersaoSweda < swdST)
        plat::Esperar(1000);
    fsAguardaImpressao = true;
    EnviaComando(cmd + rodape, fsVersaoSweda == swdST ? 5 : 20);
    // The counters are cleared only after the closing command has returned. If it throws, the
    // driver still holds the receipt's payments.
    fsVinculado = 0;
    fsTotalPago = plat::Decimal(-1);
    AguardaEstado({estLivre}, 5000);
}

void TVOZaECFSweda::CancelaCupom(int NumCOOCancelar)
{
    Q_UNUSED(NumCOOCancelar);
    fsAguardaImpressao = true;
    // The paid sum is given up before the command, so the readings made during the recoveries
    // below come from the printer and not from the driver's count.
    fsTotalPago = plat::Decimal(-1);
    QString guardada;
    bool falhou = false;
    try {
        EnviaComando("05", fsVersaoSweda == swdST ? 10 : 25);
    } catch (const std::exception& e) {
        // The message is kept instead of thrown, since a recovery may still succeed. If none does,
        // the last message kept is the one the caller gets.
        guardada = QString::fromUtf8(e.what());
        falhou = true;
    }

    if (falhou && fsVersaoSweda < swdST) {
        // A receipt still in its sale or payments cannot be cancelled: it is paid with the first
        // form for what remains, closed, and the closed receipt cancelled.
        try {
            EnviaComando("1001" + inteiro(GetSubtotal(), 2, 12));
            fsAguardaImpressao = true;
            // The closing flags again follow the version: "NN" for swdB and swdC, a single "N" for
            // swdA and swdD.
            EnviaComando(QByteArray("12") + (fsVersaoSweda >= swdB ? "N" : "") + (fsVersaoSweda < swdD ? "N" : ""), 10);
            fsAguardaImpressao = true;
            EnviaComando("05", 10);
            falhou = false;
            guardada.clear();
        } catch (const std::exception& e) {
            guardada = QString::fromUtf8(e.what());
        }
    } else if (falhou) {
        // The ST line asks for its credit and debit documents to be reversed first.
        while (falhou && guardada.contains(QLatin1String("ESTORNAR CCD"))) {
            // The failure is cleared before each round, so only a new exception keeps the loop
            // going. A round sends the reversal, its closing and the cancellation again; any other
            // message ends the loop and is thrown below.
            falhou = false;
            guardada.clear();
            try {
                EnviaComando("53");
                EnviaComando("12");
                EnviaComando("05");
            } catch (const std::exception& e) {
                guardada = QString::fromUtf8(e.what());
                falhou = true;
            }
        }
    }
    if (falhou)
        throw EVOZaECFErro(guardada);
    // Reached only when the cancellation went through; it closes a document that may still be open
    // after it.
    FechaRelatorio();
}

void TVOZaECFSweda::FechaRelatorio()
{
    fpComandoLOG = "FechaRelatorio: estado";
    const Status28 s = LeStatus28(EnviaComando("28"));
    bool aguardar = false;
    if (s.Valido()) {
        // These flags are for closing a non-fiscal document and differ from FechaCupom's: "N" on
        // swdST, "NN" on swdC and on swdB other than "1.1", none elsewhere.
        QByteArray sufixo;
        if (fsVersaoSweda == swdST)
            sufixo = "N";
        else if (fsVersaoSweda == swdC || (fsVersaoSweda == swdB && fsNumVersao.trimmed() != QLatin1String("1.1")))
            sufixo = "NN";
        const QChar L = s.Letra(fsVersaoSweda);
        const QByteArray W = s.NomeDocumento(fsVersaoSweda);
        const QByteArray K = s.CodigoDocumento(fsVersaoSweda);
        // The letter "C" means that nothing is open, so no closing is sent for it. A document
        // named "VENDAS" is closed here only with the code "08"; an ordinary sale is left alone.
        if ((W == "N.FISCAL" && L != QLatin1Char('C')) || (K == "08" && W == "VENDAS")) {
            fsAguardaImpressao = true;
            EnviaComando("12" + sufixo, 10);
            // swdD needs two closings in a row, the plain "12" and then "12N".
            if (fsVersaoSweda == swdD) {
                fsAguardaImpressao = true;
                EnviaComando("12N", 10);
            }
            aguardar = true;
        } else if (L != QLatin1Char('C') && W == "LEIT. X") {
            fsAguardaImpressao = true;
            EnviaComando("08", 10);
            aguardar = true;
        }
    }
    if (fsVersaoSweda == swdB && fsNumVersao == QLatin1String("1.1") && fsEmVinculado) {
        // This firmware leaves the linked receipt's page open until it is fed.
        fsEmVinculado = false;
        // The feed and the status reading after it are best effort: a failure here must not turn a
        // finished closing into an error.
        try {
            EnviaComando("13N");
            GetDataHora();
        } catch (const std::exception&) {
        }
    }
    // The wait is made only if a closing was sent. An unreadable status or an already free printer
    // returns at once.
    if (aguardar)
        AguardaEstado({estLivre}, 2000);
}
