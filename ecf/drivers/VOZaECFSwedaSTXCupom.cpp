// The Sweda STX sale: the receipt's commands, its cancellation and the printer's state.
#include "VOZaECFSwedaSTX.h"

#include "VOZaECFSwedaSTXTexto.h"

#include <TextoAnsi.h>
#include <VOZaErros.h>

using namespace swedastx;

void TVOZaECFSwedaSTX::EnviaConsumidor(char Momento)
{
    EnviaComando("12|" + Campo(fpConsumidor->Documento(), 20) + '|' + Campo(fpConsumidor->Nome(), 30) + '|' +
                 Campo(fpConsumidor->Endereco(), 79) + '|' + Momento);
    // Marked only after the command has returned. If sending throws, the consumer still counts as
    // not sent and FechaCupom tries again.
    fpConsumidor->SetEnviado(true);
}

void TVOZaECFSwedaSTX::AbreCupom()
{
    // The document decides: a name or an address without one is not sent.
    if (!fpConsumidor->Documento().trimmed().isEmpty())
        EnviaConsumidor('0');
    // A paper-low warning may show again in this receipt.
    fpUltimaMsgPoucoPapel = QDateTime();
    fsAguardaImpressao = true;
    EnviaComando("01");
}

void TVOZaECFSwedaSTX::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                                 const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                                 const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                                 const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo, int)
{
    // Checked before anything is sent, so a refused quantity leaves the receipt as it was.
    if (Qtd > plat::Decimal(9999))
        throw EVOZaECFCMDInvalido(QStringLiteral("Quantidade deve ser inferior a 9999."));
    QByteArray arredonda;
    // This is a text comparison: "D" itself does not pass, while "D1" or "E" does. Up to "D" the
    // rounding field is left out and the rounding option is switched off in the driver as well, so
    // it stays off for later items.
    if (fsVerProtocolo > QLatin1String("D"))
        arredonda = fpArredondaItemMFD ? "|A" : "|T";
    else
        fpArredondaItemMFD = false;

    QByteArray aliquota;
    const QChar c = AliquotaECF.isEmpty() ? QChar() : AliquotaECF.at(0);
    if (c == QLatin1Char('F') || c == QLatin1Char('I') || c == QLatin1Char('N')) {
        aliquota = plat::TextoParaAnsi(AliquotaECF);
    } else {
        const TVOZaECFAliquota* a = AchaICMSIndice(AliquotaECF);
        if (!a)
            throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota não encontrada: ") + AliquotaECF);
        QByteArray taxa = FormataValor(2, a->Aliquota);
        // The rate needs two digits before the comma: 7 is formatted as "7,00", with the comma at
        // position 1, and becomes "07,00", while "18,00" is left alone. A rate of type T is then
        // sent as "T07,00%".
        if (taxa.indexOf(',') < 2)
            taxa = taxa.rightJustified(5, '0');
        aliquota = QByteArray(1, char(a->Tipo().toLatin1())) + taxa + '%';
    }

    EnviaComando("02|" + FormataValor(fpDecimaisQtd, Qtd) + '|' + CampoAparado(Codigo, 14) + '|' +
                 FormataValor(fpDecimaisPreco, ValorUnitario) + '|' + CampoAparado(Unidade, 2) + '|' + aliquota + '|' +
                 CampoAparado(Descricao, DescricaoGrande() ? 233 : 33) + arredonda);
    // The discount or surcharge is a second command, sent once the item is registered; if it
    // fails, the item remains sold. Item number 0 leaves the number out of the command.
    if (ValorDescontoAcrescimo > plat::Decimal())
        DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, 0);
}

void TVOZaECFSwedaSTX::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo,
                                                     const QString& DescontoAcrescimo,
                                                     const QString& TipoDescontoAcrescimo, int NumItem)
{
    // Only "A" is a surcharge; any other value is sent as a discount. A discount of 5% on item 3
    // becomes "04|5,00%|3".
    QByteArray cmd = DescontoAcrescimo == QLatin1String("A") ? "03|" : "04|";
    cmd += FormataValor(2, ValorDescontoAcrescimo);
    if (TipoDescontoAcrescimo == QLatin1String("%"))
        cmd += '%';
    if (NumItem > 0)
        cmd += '|' + QByteArray::number(NumItem);
    EnviaComando(cmd);
}

void TVOZaECFSwedaSTX::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    QByteArray cmd = "69";
    // With type "D", item 3 gives "69|3|2", and with any other type "69|3|1". Without an item
    // number the bare "69" is sent and the type is not used.
    if (NumItem > 0)
        cmd += '|' + QByteArray::number(NumItem) + '|' + (TipoAcrescimoDesconto == QLatin1String("D") ? "2" : "1");
    EnviaComando(cmd);
}

void TVOZaECFSwedaSTX::CancelaItemVendido(int NumItem)
{
    EnviaComando("05|" + QByteArray::number(NumItem));
}

void TVOZaECFSwedaSTX::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray&)
{
    // The sign selects the command and the amount is sent positive: -2.50 becomes "55|2,50". Zero
    // sends neither, and "64" follows in every case.
    if (DescontoAcrescimo < plat::Decimal())
        EnviaComando("55|" + FormataValor(2, -DescontoAcrescimo));
    else if (DescontoAcrescimo > plat::Decimal())
        EnviaComando("54|" + FormataValor(2, DescontoAcrescimo));
    EnviaComando("64");
}

void TVOZaECFSwedaSTX::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                       const QByteArray& Observacao, bool, int)
{
    EnviaComando("06|" + plat::TextoParaAnsi(CodFormaPagto) + '|' + FormataValor(2, Valor) + '|' + Campo(Observacao, 84, true));
}

void TVOZaECFSwedaSTX::FechaCupom(const QByteArray& Observacao, int)
{
    // Covers a consumer whose document was filled in after the receipt was opened. It has to go
    // before "07", which closes the receipt.
    if (!fpConsumidor->Enviado() && !fpConsumidor->Documento().trimmed().isEmpty())
        EnviaConsumidor('1');
    fsAguardaImpressao = true;
    EnviaComando("07|" + Campo(Observacao, 800, true));
}

void TVOZaECFSwedaSTX::CancelaCupom(int)
{
    // An open report or linked receipt is closed first; there may be none.
    try {
        FechaRelatorio();
    } catch (const std::exception&) {
    }
    // The credit and debit receipts of the sale are reversed before the sale itself.
    const int ccd = int(Numero(RetornaInfoECF(QStringLiteral("L8")).mid(2, 2)));
    for (int i = 0; i < ccd; ++i) {
        try {
            // Closes a receipt that may still be open from before; a refusal here only means there
            // was nothing to close.
            FechaCupom(QByteArray(), 0);
        } catch (const std::exception&) {
        }
        EnviaComando("52", 30);
        // Unlike the attempt above, a failure here is passed on, so "08" is not sent while a
        // reversal is incomplete.
        FechaCupom(QByteArray(), 0);
    }
    EnviaComando("08");
}

void TVOZaECFSwedaSTX::IdentificaOperador(const QString& Nome)
{
    // Through the base like every other command, so it never runs inside another one's wait.
    EnviaComando("56|" + Campo(Nome, 20));
}

void TVOZaECFSwedaSTX::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    const auto ajustado = [this](const QString& t) {
        // Padded and cut to exactly one print line, so that the name begins on the line after the
        // MD5. With 48 columns, a 32-character MD5 gets 16 blanks.
        return Campo(t, fpColunas).leftJustified(fpColunas, ' ', true);
    };
    EnviaComando("39|D|" + ajustado(MD5) + ajustado(NomeVersao));
}

// --- counters and identity ------------------------------------------------------------------------------

QString TVOZaECFSwedaSTX::GetNumCupom()
{
    // The register is a fixed-width record and the position counts from 0. A reply that is too
    // short gives an empty string, not an error.
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("A4")).mid(32, 6).trimmed());
}

QString TVOZaECFSwedaSTX::GetNumSerie()
{
    return QString::fromLatin1(RetornaInfoECF(QStringLiteral("I1")).mid(50, 22).trimmed());
}

plat::Decimal TVOZaECFSwedaSTX::GetSubtotal()
{
    return Centesimos(RetornaInfoECF(QStringLiteral("L1")).mid(25, 13));
}

// --- state ---------------------------------------------------------------------------------------------

TVOZaECFEstado TVOZaECFSwedaSTX::GetEstado()
{
    // An inactive driver answers without sending anything to the printer.
    if (!fpAtivo) {
        fpEstado = estNaoInicializada;
        return fpEstado;
    }
    fpEstado = estDesconhecido;
    const QByteArray r = EnviaComando("34");
    // The length is checked before single bytes are read below; a short or foreign reply leaves
    // the state unknown.
    if (r.mid(2, 2) != "34" || r.size() < 18)
        return fpEstado;
    const char principal = r.at(9), sub = r.at(10);
    const quint8 flags2 = quint8(r.at(12));
    if (principal == 'A') {
        switch (sub) {
        case 'A':
            fpEstado = estLivre;
            break;
        case 'C':
            // The payment bit is tested first, so flags of 0x30, with both bits set, give
            // estPagamento. With neither bit set the state stays unknown.
            fpEstado = (flags2 & 0x20) ? estPagamento : (flags2 & 0x10) ? estVenda : estDesconhecido;
            break;
        case 'D':
            fpEstado = estNaoFiscal;
            break;
        case 'E':
        case 'G':
        case 'I':
            fpEstado = estRelatorio;
            break;
        default:
            break;
        }
    } else if (principal == 'B') {
        fpEstado = estBloqueada;
    } else if (principal == 'C') {
        fpEstado = estRequerZ;
    }
    return fpEstado;
}

bool TVOZaECFSwedaSTX::GetGavetaAberta()
{
    // The status is asked for again at each call, so the answer reflects the drawer now and costs
    // one exchange with the printer.
    return BitDoStatus(EnviaComando("34"), 0x04);
}

bool TVOZaECFSwedaSTX::GetPoucoPapel()
{
    return BitDoStatus(EnviaComando("34"), 0x20);
}
