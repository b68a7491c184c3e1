// The Quattro driver's fiscal receipt: opening, items and their discounts, the subtotal, payments,
// the closing with its footer, the cancellation with its recovery, the closing of a report or a
// receipt left open, and the printer's state from the status register "28" and the registers.
#include "VOZaECFQuattro.h"

#include <VOZaECFTabelas.h>
#include <VOZaErros.h>

#include <exception>

namespace quattro {
namespace {

// The footer in lines of `colunas`, broken between words (a longer word is cut), `maximo` at most;
// each line safe for a frame.
QList<QByteArray> linhasDoRodape(const QByteArray& texto, int colunas, int maximo)
{
    QList<QByteArray> linhas;
    QByteArray t = texto;
    t.replace("\r\n", "\n");
    // Trailing line breaks are dropped before the split, so they produce no blank rows that would
    // use up `maximo`. Blank lines in the middle of the text stay.
    while (t.endsWith('\n'))
        t.chop(1);
    if (t.trimmed().isEmpty())
        return linhas;
    for (const QByteArray& paragrafo : t.split('\n')) {
        QByteArray linha;
        // simplified() collapses runs of spaces, so columns aligned with spaces do not survive. An
        // empty paragraph splits into one empty word and still gives one blank row.
        for (QByteArray palavra : TVOZaECFQuattro::TextoSeguro(paragrafo).simplified().split(' ')) {
            // The pending row is flushed first to keep the reading order. A word of 100 characters
            // at 48 columns gives two full rows, and its last 4 start the next one. `colunas` must
            // be positive, or nothing would be removed and the loop would not end.
            while (palavra.size() > colunas) {
                if (!linha.isEmpty())
                    linhas << linha;
                linhas << palavra.left(colunas);
                palavra.remove(0, colunas);
                linha.clear();
            }
            if (linha.isEmpty())
                linha = palavra;
            else if (linha.size() + 1 + palavra.size() <= colunas)
                linha += ' ' + palavra;
            else {
                linhas << linha;
                linha = palavra;
            }
        }
        linhas << linha;
    }
    // The limit counts wrapped rows, not source lines; what exceeds it is dropped without an
    // error.
    return linhas.mid(0, maximo);
}

}  // namespace
}  // namespace quattro

using namespace quattro;

// The sign is dropped, so a caller has to choose the command by the sign first. 12.5 with casas 3
// and largura 7 is scaled to 12500 and becomes "0012500". A number wider than `largura` is not cut
// and would shift the fields after it.
QByteArray TVOZaECFQuattro::DigitosDe(const plat::Decimal& v, int casas, int largura)
{
    plat::Decimal escalado = v.sinal() < 0 ? -v : v;
    for (int i = 0; i < casas; ++i)
        escalado *= plat::Decimal(10);
    return QByteArray::number(escalado.arredondado(0).parteInteira()).rightJustified(largura, '0');
}

// 1.5 at 0.33 is 0.495: rounded it gives 0.50, cut it gives 0.49.
plat::Decimal TVOZaECFQuattro::TotalItem(const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario, bool Arredonda)
{
    // The product is exact: ABNT NBR 5891 is the halves-to-even rule on it, and the cut is a cut.
    return (Qtd * ValorUnitario)
        .arredondado(2, Arredonda ? plat::Decimal::Arredondamento::MeioParaPar : plat::Decimal::Arredondamento::Truncar);
}

void TVOZaECFQuattro::AbreCupom()
{
    fpUltimaMsgPoucoPapel = QDateTime();
    QByteArray documento;
    if (!fpConsumidor->Documento().isEmpty())
        documento = TextoSeguroAnsi(fpConsumidor->Documento()).leftJustified(20, ' ', true);
    // This flag is set right before the send; CancelaCupom sets it anew before each of its
    // printing commands and does not count on one setting to cover several.
    fsAguardaImpressao = true;
    EnviaComando("17" + documento, 10);
    fsFechando = false;
    // The command carries nothing but the document, so the consumer counts as sent only if there
    // is no name or address still to print.
    fpConsumidor->SetEnviado(!documento.isEmpty() && fpConsumidor->Nome().trimmed().isEmpty() &&
                             fpConsumidor->Endereco().trimmed().isEmpty());
}

void TVOZaECFQuattro::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                                const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                                const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                                const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                                int CodDepartamento)
{
    Q_UNUSED(CodDepartamento);
    // The quantity field has seven digits, three of them decimals: 9999 goes as "9999000". A wider
    // number would push the price and the description out of place.
    if (Qtd > plat::Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // Refused before anything is sent, so no item is left registered without its surcharge.
    if (ValorDescontoAcrescimo.sinal() > 0 && DescontoAcrescimo == QLatin1String("A"))
        throw EVOZaECFCMDInvalido(QStringLiteral("ECF ") + fpModeloStr + QStringLiteral(" não permite Acréscimo por Item"));

    const QByteArray codigo = TextoSeguroAnsi(Codigo).leftJustified(13, ' ', true);
    QByteArray descricao = TextoSeguroAnsi(Descricao);
    if (!Unidade.isEmpty())
        descricao += ' ' + TextoSeguroAnsi(Unidade).leftJustified(2, ' ', true);
    QByteArray extra;
    if (fsDescricaoGrande) {
        // What passes column 23 goes in rows of 40, at most four. A rest of 57 characters gives 57
        // / 40 + 1 = 2 rows, padded to 80.
        extra = descricao.mid(23).trimmed();
        if (!extra.isEmpty()) {
            const int linhas = qMin(int(extra.size()) / 40 + 1, 4);
            extra = extra.leftJustified(40 * linhas, ' ', true);
        }
    }
    // This cuts the description to its fixed field, so it has to come after the rest was taken for
    // `extra`.
    descricao = descricao.leftJustified(23, ' ', true);
    const plat::Decimal total = TotalItem(Qtd, ValorUnitario, GetArredonda());

    // Fields go by position: 2 units at 1.99 are sent as "0002000" and "000001990".
    EnviaComando("01" + codigo + DigitosDe(Qtd, 3, 7) + DigitosDe(ValorUnitario, 3, 9) + QByteArray(12, ' ') + "~" +
                 descricao + AliquotaECF.toLatin1() + extra);
    fsFechando = false;

    // The discount is a second command on the item just sold; if it fails, the item stays
    // registered at full price. 10% on a total of 19.90 is sent as 1.99.
    if (ValorDescontoAcrescimo.sinal() > 0) {
        const plat::Decimal valor = TipoDescontoAcrescimo == QLatin1String("%")
                                        ? (total * ValorDescontoAcrescimo * plat::Decimal::deMantissa(1, 2)).arredondado(2)
                                        : ValorDescontoAcrescimo;
        EnviaComando("02" + QByteArray(10, ' ') + DigitosDe(valor, 2, 12));
    }
}

void TVOZaECFQuattro::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape)
{
    Q_UNUSED(MensagemRodape);
    // The sign picks the command, and the widths differ: a discount of 5.00 goes in 12 digits, a
    // surcharge of 5.00 in 11. Zero sends nothing but still marks the receipt as closing.
    if (DescontoAcrescimo.sinal() < 0)
        EnviaComando("03" + QByteArray(10, ' ') + DigitosDe(DescontoAcrescimo, 2, 12), 3);
    else if (DescontoAcrescimo.sinal() > 0)
        EnviaComando("11  0000" + DigitosDe(DescontoAcrescimo, 2, 11), 3);
    fsFechando = true;
}

void TVOZaECFQuattro::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                      const QByteArray& Observacao, bool ImprimeVinculado, int CodMeioPagamento)
{
    Q_UNUSED(ImprimeVinculado);
    Q_UNUSED(CodMeioPagamento);
    // The payment code goes as given, without padding, so the caller must supply its full width.
    EnviaComando("10" + CodFormaPagto.toLatin1() + DigitosDe(Valor, 2, 12) + "{" + TextoSeguro(Observacao.left(80)), 5, 5);
    fsFechando = true;
}

void TVOZaECFQuattro::FechaCupom(const QByteArray& Observacao, int IndiceBMP)
{
    Q_UNUSED(IndiceBMP);
    QByteArray cmd = "12";
    // Each row is a '0' plus text filled to the full width, so the rows can follow one another
    // with no separator.
    for (const QByteArray& linha : linhasDoRodape(Observacao, fpColunas, 8))
        cmd += '0' + linha.leftJustified(fpColunas, ' ', true);
    fsAguardaImpressao = true;
    EnviaComando(cmd, 10);
    fsFechando = false;
}

void TVOZaECFQuattro::CancelaCupom(int NumCOOCancelar)
{
    Q_UNUSED(NumCOOCancelar);
    // The failure is kept and not thrown at once, so that the recovery and FechaRelatorio below
    // still run.
    std::exception_ptr falha;
    QByteArray r;
    try {
        fsAguardaImpressao = true;
        r = EnviaComando("05", 25);
    } catch (const EVOZaECFErro&) {
        falha = std::current_exception();
    }
    // A receipt stuck in its payment does not cancel: it is paid in full, closed, and cancelled as
    // the last receipt.
    if (!r.startsWith(".+")) {
        try {
            // GetEstado relies on fsFechando to recognise a payment, so it must be asked before
            // that flag is cleared below.
            if (GetEstado() == estPagamento) {
                EnviaComando("1001" + DigitosDe(GetSubtotal(), 2, 12), 5, 5);
                fsAguardaImpressao = true;
                EnviaComando("12", 10);
                fsAguardaImpressao = true;
                EnviaComando("05", 25);
                // The first failure is forgotten once all three recovery commands have gone
                // through.
                falha = nullptr;
            }
        } catch (const EVOZaECFErro&) {
            falha = std::current_exception();
        }
    }
    fsFechando = false;
    FechaRelatorio();
    if (falha)
        std::rethrow_exception(falha);
}

void TVOZaECFQuattro::CancelaItemVendido(int NumItem)
{
    EnviaComando("04" + QByteArray::number(NumItem).rightJustified(3, '0'));
}

void TVOZaECFQuattro::FechaRelatorio()
{
    if (EnviaComando("5605").startsWith(".+05S")) {
        fsAguardaImpressao = true;
        EnviaComando("08", 10);
    }
    // Asked after the first closing, so the answer reflects what that left open.
    if (EnviaComando("5606").startsWith(".+06S")) {
        fsAguardaImpressao = true;
        EnviaComando("12", 10);
    }
}

TVOZaECFEstado TVOZaECFQuattro::GetEstado()
{
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const QByteArray r = EnviaComando("28");
    // A reply without the mark is not a status, and the last known state stands.
    if (!r.contains('!'))
        return fpEstado;
    TVOZaECFEstado e = estDesconhecido;
    // The order is the priority: a required Z wins over a required X, then a blocked printer, then
    // the driver's own closing flag.
    if (Trecho(r, 18, 1) == "F")
        e = estRequerZ;
    else if (Trecho(r, 124, 1) == "N")
        e = estRequerX;
    else if (Trecho(r, 18, 1) == "S")
        e = estBloqueada;
    else if (fsFechando)
        e = estPagamento;
    // From here on the registers are queried one at a time, and only while the state is still
    // undecided, to save exchanges.
    if (e == estDesconhecido && Trecho(EnviaComando("5608"), 5, 2).contains('S'))
        e = estPagamento;
    if (e == estDesconhecido) {
        const QByteArray documento = EnviaComando("5606");
        if (documento.startsWith(".+06S")) {
            if (Trecho(documento, 6, 1) == "S")
                e = estVenda;
            else if (Trecho(documento, 7, 1) == "S")
                e = estRelatorio;
        }
    }
    if (e == estDesconhecido && EnviaComando("5605").startsWith(".+05S"))
        e = estRelatorio;
    // Free is concluded by elimination, when no register reported anything open.
    if (e == estDesconhecido)
        e = estLivre;
    fpEstado = e;
    return fpEstado;
}
