// The FiscNET fiscal receipt: opening with the consumer, items with their adjustments, the subtotal,
// payments, closing with the footer and the sales program's identification, cancellation (with the
// linked receipts reversed first), the tax codes, and the closing of a report.
#include "VOZaECFFiscNET.h"

#include <TextoAnsi.h>
#include <VOZaECFRotinas.h>
#include <VOZaECFTabelas.h>

#include <QSet>

namespace fiscnet_cupom {

// The driver tells printer errors apart by looking for a code or name in the message text. The
// search is case-sensitive.
bool Contem(const QString& mensagem, const char* texto)
{
    return mensagem.contains(QLatin1String(texto));
}

}  // namespace fiscnet_cupom

using namespace fiscnet_cupom;

// Adds the consumer to the command being built, so the command's name must be set first. The
// limits of 29, 30 and 80 are applied after the conversion to ANSI and therefore count bytes as
// sent.
void TVOZaECFFiscNET::AddConsumidor()
{
    const TVOZaECFConsumidor& c = *fpConsumidor;
    fsFiscNETComando->AddParamString(QStringLiteral("IdConsumidor"), plat::TextoParaAnsi(c.Documento()).left(29));
    fsFiscNETComando->AddParamString(QStringLiteral("NomeConsumidor"), plat::TextoParaAnsi(c.Nome()).left(30));
    fsFiscNETComando->AddParamString(QStringLiteral("EnderecoConsumidor"), plat::TextoParaAnsi(c.Endereco()).left(80));
}

void TVOZaECFFiscNET::AbreCupom()
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("AbreCupomFiscal"));
    fsFiscNETComando->SetTimeOut(10);
    AddConsumidor();
    Enviar();
    // Marked only after the printer accepted the opening. If Enviar throws, the consumer remains
    // unsent; once marked, FechaCupom does not identify it again.
    fpConsumidor->SetEnviado(true);
    fsEmPagamento = false;
}

void TVOZaECFFiscNET::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                                const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                                const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                                const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                                int CodDepartamento)
{
    // Starts the sale with both recovery flags false; Vender sets them when it calls itself again.
    Vender(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade, TipoDescontoAcrescimo,
           DescontoAcrescimo, CodDepartamento, false, false);
}

// Sends the sale and, for two known refusals, changes the setting that caused it and calls itself
// once more. Each flag blocks a second use of its own recovery, so there are at most three
// attempts. The adjustment follows as a separate command once the item has been accepted.
void TVOZaECFFiscNET::Vender(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF,
                             const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                             const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                             const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                             int CodDepartamento, bool Repetiu8031, bool RepetiuInexistente)
{
    // Exactly two bytes: "UNID" is cut to "UN" and "M" is padded to "M ".
    const QByteArray unidade = plat::TextoParaAnsi(Unidade).leftJustified(2, ' ', true);
    bool ok = false;
    // Expects the printer's numeric code, negative ones included, such as the "-2" that
    // AchaICMSAliquota gives for "F". A text like "T1" is refused before any command is built.
    const int aliquota = AliquotaECF.trimmed().toInt(&ok);
    if (!ok)
        throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota Inválida: ") + AliquotaECF);
    const bool semDepartamento = CodDepartamento == -1;
    int departamento = CodDepartamento;
    // A printer that truncates sells by department 1 when the program asks for rounded totals.
    if (semDepartamento && fpArredondaItemMFD && !GetArredonda())
        departamento = 1;

    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    // An empty fsComandoVendeItem means that the usual name has not been refused so far;
    // afterwards it holds the alternative name.
    c.SetNomeComando(fsComandoVendeItem.isEmpty() ? QStringLiteral("VendeItem") : fsComandoVendeItem);
    if (departamento != -1)
        c.AddParamInteger(QStringLiteral("CodDepartamento"), departamento);
    c.AddParamInteger(QStringLiteral("CodAliquota"), aliquota);
    c.AddParamString(QStringLiteral("CodProduto"), plat::TextoParaAnsi(Codigo).left(48));
    c.AddParamString(QStringLiteral("NomeProduto"), plat::TextoParaAnsi(Descricao).left(200));
    c.AddParamDouble(QStringLiteral("PrecoUnitario"), ValorUnitario);
    c.AddParamDouble(QStringLiteral("Quantidade"), Qtd);
    c.AddParamString(QStringLiteral("Unidade"), unidade);
    try {
        Enviar();
    } catch (const EVOZaECFErro& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        // Each recovery once: a printer that refuses the repeated sale too has the last word.
        if (Contem(mensagem, "8031") && semDepartamento && !Repetiu8031) {
            // Clearing the flag makes the repeated sale leave out department 1, and later sales
            // start without it too.
            fpArredondaItemMFD = false;
            Vender(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade,
                   TipoDescontoAcrescimo, DescontoAcrescimo, -1, true, RepetiuInexistente);
            // The repeated call has already applied the adjustment and updated fsEmPagamento.
            // Going on from here would adjust the item twice.
            return;
        }
        if (Contem(mensagem, "ComandoInexistente") && fsComandoVendeItem.isEmpty() && !RepetiuInexistente) {
            // Remembered in the driver, so the next sales use this name at once instead of being
            // refused first.
            fsComandoVendeItem = QStringLiteral("VendaDeItem");
            Vender(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo, Unidade,
                   TipoDescontoAcrescimo, DescontoAcrescimo, -1, Repetiu8031, true);
            return;
        }
        throw;
    }
    // The amount is expected as positive, with the direction in DescontoAcrescimo; zero or a
    // negative amount sends nothing. Item number 0 leaves NumItem out of the command.
    if (ValorDescontoAcrescimo.sinal() > 0)
        DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo, 0);
    fsEmPagamento = false;
}

void TVOZaECFFiscNET::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo,
                                                    const QString& DescontoAcrescimo,
                                                    const QString& TipoDescontoAcrescimo, int NumItem)
{
    // One command serves both directions and the sign tells them apart: a discount "D" of 5
    // travels as -5, a surcharge of 5 as 5. The type then decides whether that value is a
    // percentage or an amount.
    const plat::Decimal valor = DescontoAcrescimo == QLatin1String("D") ? -ValorDescontoAcrescimo : ValorDescontoAcrescimo;
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("AcresceItemFiscal"));
    c.AddParamBool(QStringLiteral("Cancelar"), false);
    if (NumItem > 0)
        c.AddParamInteger(QStringLiteral("NumItem"), NumItem);
    c.AddParamDouble(TipoDescontoAcrescimo == QLatin1String("%") ? QStringLiteral("ValorPercentual")
                                                                 : QStringLiteral("ValorAcrescimo"),
                     valor);
    Enviar();
}

void TVOZaECFFiscNET::CancelaDescontoAcrescimoItem(int NumItem, const QString&)
{
    // The same command as the adjustment itself, with Cancelar true and no value. Without a
    // positive item number, NumItem is left out.
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("AcresceItemFiscal"));
    c.AddParamBool(QStringLiteral("Cancelar"), true);
    if (NumItem > 0)
        c.AddParamInteger(QStringLiteral("NumItem"), NumItem);
    Enviar();
}

void TVOZaECFFiscNET::CancelaItemVendido(int NumItem)
{
    fsFiscNETComando->SetNomeComando(QStringLiteral("CancelaItemFiscal"));
    fsFiscNETComando->AddParamInteger(QStringLiteral("NumItem"), NumItem);
    Enviar();
}

void TVOZaECFFiscNET::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray&)
{
    // Here the value already carries its sign, so it is sent as it is. With zero no command goes
    // out, but the receipt still passes to the payment stage below.
    if (!DescontoAcrescimo.ehZero()) {
        TVOZaECFFiscNETComando& c = *fsFiscNETComando;
        c.SetNomeComando(QStringLiteral("AcresceSubtotal"));
        c.AddParamBool(QStringLiteral("Cancelar"), false);
        c.AddParamDouble(QStringLiteral("ValorAcrescimo"), DescontoAcrescimo);
        Enviar();
    }
    fsEmPagamento = true;
}

void TVOZaECFFiscNET::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor,
                                      const QByteArray& Observacao, bool, int)
{
    bool ok = false;
    // The payment method must be the printer's numeric code; anything else is refused before the
    // command is begun.
    const int codigo = CodFormaPagto.trimmed().toInt(&ok);
    if (!ok)
        throw EVOZaECFCMDInvalido(QStringLiteral("Forma de Pagamento inválida: ") + CodFormaPagto);
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    c.SetNomeComando(QStringLiteral("PagaCupom"));
    c.AddParamInteger(QStringLiteral("CodMeioPagamento"), codigo);
    c.AddParamString(QStringLiteral("TextoAdicional"), Observacao);
    c.AddParamDouble(QStringLiteral("Valor"), Valor);
    Enviar();
}

// Closes in up to three commands: the footer text, the consumer if still unsent, and the end of
// the document. A failure in the footer stops the closing, while one in the consumer does not.
void TVOZaECFFiscNET::FechaCupom(const QByteArray& Observacao, int)
{
    QByteArray rodape = Observacao;
    const QByteArray paf = plat::TextoParaAnsi(fsPAF);
    // The program's identification goes above the caller's text, unless that text already contains
    // it. Only when it is added is the footer wrapped again to the printer's columns and line
    // limit; otherwise the text goes as received.
    if (!paf.isEmpty() && !rodape.contains(paf)) {
        rodape = Observacao.isEmpty() ? paf : paf + '\n' + Observacao;
        rodape = plat::TextoParaAnsi(QuebraLinhasECF(plat::AnsiParaTexto(rodape), fpColunas, NumMaxLinhasRodape()));
    }
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    if (!rodape.isEmpty()) {
        c.SetNomeComando(QStringLiteral("ImprimeTexto"));
        c.AddParamString(QStringLiteral("TextoLivre"), rodape);
        Enviar();
    }
    if (!fpConsumidor->Enviado()) {
        // the receipt closes even when the printer will not take the consumer now
        try {
            c.SetNomeComando(QStringLiteral("IdentificaConsumidor"));
            AddConsumidor();
            Enviar();
        } catch (const EVOZaECFErro&) {
        }
        // Set even after a refusal, so the consumer is not sent again if the closing below fails
        // and is repeated.
        fpConsumidor->SetEnviado(true);
    }
    c.SetNomeComando(QStringLiteral("EncerraDocumento"));
    c.SetTimeOut(5);
    c.AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
    Enviar();
    fsEmPagamento = false;
}

// Tries the plain cancellation first. If the refusal carries 8000 or 8086, it reverses linked
// receipts by COO and tries again; any other refusal is thrown unchanged.
void TVOZaECFFiscNET::CancelaCupom(int)
{
    TVOZaECFFiscNETComando& c = *fsFiscNETComando;
    const QByteArray operador = plat::TextoParaAnsi(Operador());
    // Only builds the command; Enviar is left to the caller so that a timeout can be set in
    // between.
    const auto comando = [&](const char* nome) {
        c.SetNomeComando(QLatin1String(nome));
        c.AddParamString(QStringLiteral("Operador"), operador);
    };
    QString mensagem;
    comando("CancelaCupom");
    c.SetTimeOut(30);
    try {
        Enviar();
    } catch (const EVOZaECFErro& e) {
        mensagem = QString::fromUtf8(e.what());
    }
    if (!mensagem.isEmpty()) {
        int coo = 0;
        try {
            // Starts from the printer's latest receipt number. If it cannot be read, coo stays 0,
            // the loop is skipped and the first refusal is thrown.
            coo = GetNumCupom().toInt();
        } catch (const EVOZaECFErro&) {
            // without the counter there is nothing to reverse: the refusal stands
        }
        // The linked receipts issued after the receipt, newest first, until the printer takes the
        // cancellation; it ends at COO 0, at a COO refused twice, or after MaxRodadasEstorno rounds.
        QSet<int> tentados;
        int rodadas = 0;
        while ((Contem(mensagem, "8000") || Contem(mensagem, "8086")) && coo > 0 && !tentados.contains(coo) &&
               rodadas < MaxRodadasEstorno) {
            tentados.insert(coo);
            ++rodadas;
            // Left empty, it ends the loop as a success; a refusal in any of the three commands
            // fills it again.
            mensagem.clear();
            try {
                c.SetNomeComando(QStringLiteral("EstornaCreditoDebito"));
                c.AddParamInteger(QStringLiteral("COO"), coo);
                Enviar();
                // Lowered only after the reversal was accepted. With 105 reversed but the
                // cancellation still refused with 8086, the next round tries 104; if reversing 105
                // itself is refused, coo stays 105, is found in tentados and the loop ends.
                --coo;
                comando("EncerraDocumento");
                Enviar();
                comando("CancelaCupom");
                Enviar();
            } catch (const EVOZaECFErro& e) {
                mensagem = QString::fromUtf8(e.what());
            }
        }
        if (!mensagem.isEmpty())
            throw EVOZaECFErro(mensagem);
    }
    fsEmPagamento = false;
    // Runs after either way of success and sends nothing unless the printer is left in the report
    // state.
    FechaRelatorio();
}

// Gives two results: the rate found is returned, and AliquotaICMS is rewritten for the caller into
// the form the printer's commands take.
TVOZaECFAliquota* TVOZaECFFiscNET::AchaICMSAliquota(QString& AliquotaICMS)
{
    const QString codigo = AliquotaICMS;
    if (codigo.startsWith(QLatin1Char('T'), Qt::CaseInsensitive)) {
        bool ok = false;
        // Takes at most two characters after the "T", so "t05" becomes "T5". A "T" without a
        // number throws.
        const int indice = codigo.mid(1, 2).toInt(&ok);
        if (!ok)
            throw EVOZaECFCMDInvalido(QStringLiteral("Aliquota inválida: ") + codigo);
        AliquotaICMS = QStringLiteral("T") + QString::number(indice);
    }
    TVOZaECFAliquota* achada = TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
    // The totalizers without tax have fixed codes on these printers.
    static const struct {
        // The two-letter prefixes must stay ahead of the one-letter ones, because the first match
        // wins: "FS1" has to give "-11", but would give "-2" if "F" were tested first.
        const char* prefixo;
        const char* codigo;
    } fixos[] = {{"FS", "-11"}, {"IS", "-12"}, {"NS", "-13"}, {"F", "-2"}, {"I", "-3"}, {"N", "-4"}};
    for (const auto& f : fixos)
        if (AliquotaICMS.startsWith(QLatin1String(f.prefixo))) {
            AliquotaICMS = QLatin1String(f.codigo);
            break;
        }
    return achada;
}

void TVOZaECFFiscNET::FechaRelatorio()
{
    // Makes the call harmless at any time: outside a report no command is sent, so CancelaCupom
    // need not check the state.
    if (GetEstado() != estRelatorio)
        return;
    fsFiscNETComando->SetNomeComando(QStringLiteral("EncerraDocumento"));
    fsFiscNETComando->SetTimeOut(5);
    fsFiscNETComando->AddParamString(QStringLiteral("Operador"), plat::TextoParaAnsi(Operador()));
    Enviar();
}
