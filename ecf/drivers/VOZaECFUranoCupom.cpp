// The Urano sale: open, items with their discount, subtotal, payments, the close with the consumer
// and the footer, cancelling an item or the receipt, and the printer's state.
#include "VOZaECFUrano.h"

#include <TextoAnsi.h>
#include <VOZaECFTabelas.h>

namespace urano_cupom {

// Decimals are rounded away, so the caller scales first: 12.34 times 100 with width 9 gives
// "000001234".
QByteArray Zeros(const plat::Decimal& v, int largura)
{
    // A value longer than its field goes whole.
    return QByteArray::number(v.arredondado(0).parteInteira()).rightJustified(largura, '0');
}

// Converted to ANSI before it is cut or filled, so the width counts the bytes sent, not the
// characters of the QString.
QByteArray Texto(const QString& t, int largura)
{
    return plat::TextoParaAnsi(t).leftJustified(largura, ' ', true);
}

}  // namespace urano_cupom

// Always eight bytes, even with no operator set, because the fields of a command are told apart by
// position alone.
QByteArray TVOZaECFUrano::Operador8() const
{
    return urano_cupom::Texto(fsOperador, 8);
}

// Asks the printer at each call while active, so it costs a full exchange and reflects what the
// printer reports rather than what the driver last did.
TVOZaECFEstado TVOZaECFUrano::GetEstado()
{
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    const QByteArray r = EnviaComando("23XXXXX");
    // An empty reply becomes a zero byte, which falls to the default and gives estDesconhecido.
    const char c = r.isEmpty() ? '\0' : r.at(0);
    switch (c) {
    case '2':
        fpEstado = estRequerZ;
        break;
    case 'v':
        fpEstado = estLivre;
        break;
    case 'w':
        // The printer says "w" both before and after a subtotal that sent nothing; only the
        // driver's flag tells the two apart.
        fpEstado = fsSubtotalizado ? estPagamento : estVenda;
        break;
    case 'x':
    case 'y':
        fpEstado = estPagamento;
        break;
    case '|':
        fpEstado = estBloqueada;
        break;
    case '}':
    case '~':
    case 127:
        fpEstado = estRelatorio;
        break;
    default:
        fpEstado = estDesconhecido;
    }
    return fpEstado;
}

void TVOZaECFUrano::AbreCupom()
{
    // The one tolerated refusal is recognised by its wording, which DescricaoStatus gives for "I".
    // Changing that text would turn an open receipt into an error.
    try {
        EnviaComando("00XXXXX");
    } catch (const EVOZaECFErro& e) {
        // The header already printed: the receipt is open all the same.
        if (!QString::fromUtf8(e.what()).contains(QStringLiteral("já impresso")))
            throw;
    }
    // Reached only once the receipt is open; a failed opening leaves the earlier sum and flag as
    // they were.
    fsTotalPago = plat::Decimal();
    fsSubtotalizado = false;
}

void TVOZaECFUrano::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                              const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                              const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                              const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int)
{
    if (Qtd > plat::Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    // Refused before anything is sent, so no item is printed without the surcharge asked for.
    if (ValorDescontoAcrescimo > plat::Decimal() && DescontoAcrescimo == QLatin1String("A"))
        throw EVOZaECFCMDInvalido(QStringLiteral("ECF %1 não permite Acréscimo por Item").arg(fpModeloStr));
    const bool inteira = Qtd == Qtd.arredondado(0);
    // The field holds three whole digits: a thousand or more would reach the printer wrong.
    if (!inteira && Qtd >= plat::Decimal(1000))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade fracionária deve ser inferior a 1000."));

    QByteArray qtd, preco, casas;
    // Whole quantities go as plain units and the price in cents: 3 at 12.34 gives "0000003" and
    // "000001234".
    if (inteira) {
        casas = "0";
        qtd = urano_cupom::Zeros(Qtd, 7);
        preco = urano_cupom::Zeros(ValorUnitario * plat::Decimal(100), 9);
    } else {
        casas = "2";
        // Goes in thousandths with a comma put in: 1.5 gives "0001500", then "001,500", still
        // seven bytes. The leading digit is dropped, hence the limit above. The price is in
        // thousandths too: 7.99 gives "000007990".
        const QByteArray q = urano_cupom::Zeros(Qtd * plat::Decimal(1000), 7);
        qtd = q.mid(1, 3) + ',' + q.mid(4, 3);
        preco = urano_cupom::Zeros(ValorUnitario * plat::Decimal(1000), 9);
    }
    // Fields follow one another without separators, so each must keep its exact width. AliquotaECF
    // goes in as received and must already be the printer's code.
    const QByteArray cmd = "01" + urano_cupom::Texto(Codigo, 13) + urano_cupom::Texto(Descricao.left(66), 66) + qtd + preco +
                           AliquotaECF.toLatin1() + urano_cupom::Texto(Unidade, 2) + casas + "XXXXX";
    EnviaComando(cmd, 20);

    // The discount is a second command, sent once the item is accepted. If it is refused, the
    // exception leaves the item sold at its full price.
    if (ValorDescontoAcrescimo > plat::Decimal()) {
        // For a percentage the product is already in cents: 10.00 times 2 times 5 is 100, which is
        // 5% of 20.00. An amount still needs the factor of 100.
        const QByteArray valor = TipoDescontoAcrescimo == QLatin1String("%")
                                     ? urano_cupom::Zeros(ValorUnitario * Qtd * ValorDescontoAcrescimo, 11)
                                     : urano_cupom::Zeros(ValorDescontoAcrescimo * plat::Decimal(100), 9);
        EnviaComando("030" + QByteArray("Desconto Aplicado").leftJustified(26, ' ') + valor + "XXXXX");
    }
    fsTotalPago = plat::Decimal();
    // A new item makes the earlier subtotal void, so GetEstado reports a sale again.
    fsSubtotalizado = false;
}

void TVOZaECFUrano::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray&)
{
    const plat::Decimal zero;
    // The sign picks the command and the amount goes without it: -2.50 sends "100", ten blanks and
    // "0000000250"; a positive value sends "090".
    if (DescontoAcrescimo != zero) {
        const plat::Decimal absoluto = DescontoAcrescimo < zero ? -DescontoAcrescimo : DescontoAcrescimo;
        EnviaComando(QByteArray(DescontoAcrescimo > zero ? "090" : "100") + QByteArray(10, ' ') +
                     urano_cupom::Zeros(absoluto * plat::Decimal(100), 10) + "XXXXX");
    }
    fsTotalPago = plat::Decimal();
    fsSubtotalizado = true;
}

void TVOZaECFUrano::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                    const QByteArray& Observacao, bool ImprimeVinculado, int)
{
    EnviaComando("04" + CodFormaPagto.toLatin1() + Observacao.leftJustified(17, ' ', true) +
                 urano_cupom::Zeros(Valor * plat::Decimal(100), 11) + (ImprimeVinculado ? "1" : "0") + "XXXXX");
    // Added only after the printer has accepted the payment, and rounded to the cent, the unit in
    // which it was sent.
    fsTotalPago += Valor.arredondado(2);
}

void TVOZaECFUrano::FechaCupom(const QByteArray& Observacao, int)
{
    const QString documento = fpConsumidor->Documento().trimmed();
    // The consumer and the footer text have to go before the closing command "050"; each is left
    // out when blank.
    if (!documento.isEmpty()) {
        const QByteArray doc = urano_cupom::Texto(documento, 18);
        // Eleven characters are a CPF, anything else a CNPJ.
        const char tipo = doc.trimmed().size() == 11 ? '0' : '1';
        EnviaComando("34" + QByteArray("IDENTIFICACAO DO CONSUMIDOR").leftJustified(42, ' ') + tipo + doc +
                     QByteArray(84, ' ') + "XXXXX");
        // Marked only after the printer accepted it, so a refusal does not leave the consumer
        // recorded as sent.
        fpConsumidor->SetEnviado(true);
    }
    if (!Observacao.trimmed().isEmpty())
        EnviaComando("170" + Observacao.leftJustified(192, ' ', true) + "XXXXX", 10);
    EnviaComando("050" + Operador8() + "XXXXX", 10);
    fsTotalPago = plat::Decimal();
    fsSubtotalizado = false;
}

void TVOZaECFUrano::CancelaCupom(int)
{
    // The printer's present state picks the command: "081" when free, "07" during a sale or its
    // payments. In other states no cancelling command goes out.
    const TVOZaECFEstado e = GetEstado();
    if (e == estLivre)
        EnviaComando("081" + Operador8() + "XXXXX", 20);
    else if (e == estVenda || e == estPagamento)
        EnviaComando("07" + Operador8() + "XXXXX", 20);
    // Reads the state afresh, so an open report is closed here too; otherwise only the query is
    // sent.
    FechaRelatorio();
    fsTotalPago = plat::Decimal();
    fsSubtotalizado = false;
}

void TVOZaECFUrano::CancelaItemVendido(int NumItem)
{
    // The item number is filled to three digits: 7 goes as "007".
    EnviaComando("02" + QByteArray("Item Cancelado").leftJustified(22, ' ') +
                 QByteArray::number(NumItem).rightJustified(3, '0') + "XXXXX");
}

void TVOZaECFUrano::FechaRelatorio()
{
    // Relies on the printer's answer, not on a flag, so it can be called when no report is open.
    if (GetEstado() == estRelatorio)
        EnviaComando("12" + Operador8() + "XXXXX", 5);
}
