// The component's fiscal receipt, from the check before opening to the closing or the cancellation.
// Each operation sets its log label first and checks what it can before anything is sent; the
// readings and lookups an operation makes on its way (the rate, the payment form, the journal's
// figures) may label their own commands, so the operation's label is set again right before the
// driver's call. A failure of the driver goes to the error-event, and on unless handled.
#include "VOZaECF.h"

#include "VOZaECFTabelas.h"

#include <TextoAnsi.h>

#include <optional>

namespace {

// Gives UTF-8 bytes, used for the log labels and also for the footer message and payment
// observations handed to the driver.
QByteArray texto(const QString& s)
{
    return s.toUtf8();
}

// A payment's observation on one line, without trailing blanks or the bytes a printer would take
// for commands.
QString observacaoPagamento(QString obs)
{
    // The empty test comes first because back() needs at least one character; an observation made
    // only of blanks ends up empty. Line ends count as blanks too, so "Troco \n" becomes "Troco".
    while (!obs.isEmpty() && obs.back().isSpace())
        obs.chop(1);
    return SemBytesDeControle(obs);
}

// Throws before the driver is reached when a condition fails. The message is read as UTF-8 so that
// accented literals such as "não" come out whole.
void exigir(bool condicao, const char* mensagem)
{
    if (!condicao)
        throw EVOZaECFCMDInvalido(QString::fromUtf8(mensagem));
}

// The checks an item's adjustment shares with an adjustment of an item already sold.
void exigirTiposDescontoAcrescimo(const QString& DescontoAcrescimo, const QString& TipoDescontoAcrescimo)
{
    // An empty text gives a null QChar, which matches neither letter, so it is refused without
    // reading position 0 of an empty string. The comparison is case-sensitive: callers must
    // upper-case the value and fill in their default first.
    const QChar da = DescontoAcrescimo.isEmpty() ? QChar() : DescontoAcrescimo.at(0);
    exigir(da == QLatin1Char('A') || da == QLatin1Char('D'),
           "DescontoAcrescimo deve ser \"A\"-Acrescimo, ou \"D\"-Desconto");
    const QChar tipo = TipoDescontoAcrescimo.isEmpty() ? QChar() : TipoDescontoAcrescimo.at(0);
    exigir(tipo == QLatin1Char('%') || tipo == QLatin1Char('$'),
           "TipoDescontoAcrescimo deve ser \"%\"-Porcentagem, ou \"$\"-Valor");
}

}  // namespace

bool TVOZaECF::TestaPodeAbrirCupom()
{
    Rotulo("TestaPodeAbrirCupom");
    return fsECF->TestaPodeAbrirCupom();
}

// Forgets what belongs to one receipt, so the next one does not inherit its footer message or
// consumer. Closing and cancelling both call it after the driver's call; an exception leaving that
// call skips it, and the data is still there for another attempt.
void TVOZaECF::LimparCupom()
{
    fsMensagemRodape.clear();
    Consumidor()->Zera();
    InfoRodapeCupom()->Clear();
}

// --- opening -----------------------------------------------------------------------------------------

void TVOZaECF::IdentificaConsumidor(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco)
{
    // a byte such as ESC inside the consumer's data would be taken by the printer as a command
    const auto naPagina = [this](const QString& t) {
        // Control bytes are removed before the conversion to the printer's code page, and the
        // converted bytes are then carried in a QString. FechaCupom undoes this with TextoParaAnsi
        // and DecodificarPaginaDeCodigoECF, so the two must change together.
        return plat::AnsiParaTexto(fsECF->CodificarPaginaDeCodigoECF(SemBytesDeControle(t)));
    };
    Consumidor()->AtribuiConsumidor(SemBytesDeControle(CPF_CNPJ), naPagina(Nome), naPagina(Endereco));
}

// Order matters here: the consumer and the operator are set before the driver opens the receipt,
// while the journal and the after-event come only once that call has returned. An exception
// leaving the driver's call therefore leaves the journal untouched.
void TVOZaECF::AbreCupom(const QString& CPF_CNPJ, const QString& Nome, const QString& Endereco, bool ModoPreVenda)
{
    const QByteArray rotulo =
        "AbreCupom( " + texto(CPF_CNPJ) + ", " + texto(Nome) + ", " + texto(Endereco) + " )";
    Rotulo(rotulo);
    if (OnAntesAbreCupom)
        OnAntesAbreCupom(CPF_CNPJ, Nome, Endereco);
    // With a blank document the name and address are not used at all, and a consumer set earlier
    // through IdentificaConsumidor stays in place.
    if (!CPF_CNPJ.trimmed().isEmpty())
        IdentificaConsumidor(CPF_CNPJ, Nome, Endereco);
    if (fsIdentificarOperador) {
        // a printer that cannot take the operator's name still sells
        try {
            IdentificaOperador(Operador());
        } catch (...) {
        }
    }
    // The mode has to be in the driver before it opens the receipt; SubtotalizaCupom turns it off
    // again.
    fsECF->SetModoPreVenda(ModoPreVenda);
    Rotulo(rotulo);
    ChamarDriver([&] { fsECF->AbreCupom(); }, OnErrorAbreCupom);
    // The counters belong to the receipt just opened, so they restart before its first journal
    // entry.
    if (BobinaEmUso()) {
        ReiniciarContadoresBobina();
        fsBobina->AbreCupom(CPF_CNPJ);
    }
    if (OnDepoisAbreCupom)
        OnDepoisAbreCupom(CPF_CNPJ, Nome, Endereco);
}

// Opens a ticket much as AbreCupom opens a receipt, with its own before-event but the same
// error-event and after-event. It neither fills the consumer object nor identifies the operator.
void TVOZaECF::AbreBilhetePassagem(const QString& Origem, const QString& Destino, const QString& Linha,
                                   const QString& Agencia, const QDateTime& DataHora, const QString& Poltrona,
                                   const QString& Plataforma, TVOZaECFTipoBilhete Tipo, const QString& UFDestino,
                                   const QString& PassageiroRG, const QString& PassageiroNome,
                                   const QString& PassageiroEnd)
{
    // The values are listed only for the log label; the ticket type appears there as its enum
    // number.
    const QStringList valores{Origem, Destino, Linha, Agencia,
                              DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), Poltrona, Plataforma,
                              QString::number(int(Tipo)), UFDestino, PassageiroRG, PassageiroNome, PassageiroEnd};
    Rotulo("AbreBilhetePassagem( " + texto(valores.join(QStringLiteral(", "))) + " )");
    if (OnAntesAbreBilhetePassagem)
        OnAntesAbreBilhetePassagem(Origem, Destino, Linha, Agencia, DataHora, Poltrona, Plataforma, Tipo, UFDestino,
                                   PassageiroRG, PassageiroNome, PassageiroEnd);
    ChamarDriver(
        [&] {
            fsECF->AbreBilhetePassagem(Origem, Destino, Linha, Agencia, DataHora, Poltrona, Plataforma, Tipo,
                                       UFDestino, PassageiroRG, PassageiroNome, PassageiroEnd);
        },
        OnErrorAbreCupom);
    if (BobinaEmUso()) {
        ReiniciarContadoresBobina();
        fsBobina->AbreBilhetePassagem();
    }
    // Handlers shared with AbreCupom receive the passenger's RG, name and address where a receipt
    // would give the consumer's document, name and address.
    if (OnDepoisAbreCupom)
        OnDepoisAbreCupom(PassageiroRG, PassageiroNome, PassageiroEnd);
}

void TVOZaECF::LegendaInmetroProximoItem()
{
    Rotulo("LegendaInmetroProximoItem");
    fsECF->LegendaInmetroProximoItem();
}

// --- items -------------------------------------------------------------------------------------------

void TVOZaECF::VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaICMS,
                         const plat::Decimal& Qtd, const plat::Decimal& ValorUnitario,
                         const plat::Decimal& ValorDescontoAcrescimo, const QString& Unidade,
                         const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                         int CodDepartamento)
{
    // The fields VendeItem has no parameter for keep their defaults. The decimal places and the
    // rounding choice are filled in or sent to the driver only on the extended path, so they do
    // not matter here.
    TVOZaECFItemEx item;
    item.Codigo = Codigo;
    item.Descricao = Descricao;
    item.AliquotaICMS = AliquotaICMS;
    item.Qtd = Qtd;
    item.ValorUnitario = ValorUnitario;
    item.ValorDescontoAcrescimo = ValorDescontoAcrescimo;
    item.Unidade = Unidade;
    item.TipoDescontoAcrescimo = TipoDescontoAcrescimo;
    item.DescontoAcrescimo = DescontoAcrescimo;
    item.CodDepartamento = CodDepartamento;
    VenderItem(std::move(item), false);
}

void TVOZaECF::VendeItemEx(const TVOZaECFItemEx& Item)
{
    VenderItem(Item, true);
}

// Both ways of selling end here; Ex chooses the driver's call and whether the extended fields are
// completed. Item is taken by value because it is normalised in place, so the caller's object
// stays as it was.
void TVOZaECF::VenderItem(TVOZaECFItemEx Item, bool Ex)
{
    // Codes, descriptions and units come from the register: their control bytes would reach the
    // printer as commands.
    Item.Codigo = SemBytesDeControle(Item.Codigo);
    Item.Descricao = SemBytesDeControle(Item.Descricao);
    Item.InformacaoAdicional = SemBytesDeControle(Item.InformacaoAdicional, true);
    // Upper case is needed by the rate lookup, which compares the type and totalizer letters
    // exactly: "18t" must arrive as "18T" for the T to be split off.
    Item.AliquotaICMS = Item.AliquotaICMS.trimmed().toUpper();
    Item.DescontoAcrescimo = Item.DescontoAcrescimo.trimmed().toUpper();
    // With these defaults an item without an adjustment passes the checks below as a discount of 0
    // percent.
    if (Item.DescontoAcrescimo.isEmpty())
        Item.DescontoAcrescimo = QStringLiteral("D");
    if (Item.TipoDescontoAcrescimo.isEmpty())
        Item.TipoDescontoAcrescimo = QStringLiteral("%");
    Item.Unidade = SemBytesDeControle(Item.Unidade);
    if (Item.Unidade.trimmed().isEmpty())
        Item.Unidade = QStringLiteral("UN");
    // Rounding comes before the checks, so they judge what would really be sold: with three
    // decimals a quantity of 0.0004 becomes 0.000 and is refused.
    Item.Qtd = Item.Qtd.arredondado(DecimaisQtd());
    Item.ValorUnitario = Item.ValorUnitario.arredondado(DecimaisPreco());

    const QByteArray rotulo = (Ex ? "VendeItemEx( " : "VendeItem( ") + texto(Item.Codigo) + " , " +
                              texto(Item.Descricao) + " , " + texto(Item.AliquotaICMS) + " , " +
                              NumeroNoRotuloECF(Item.Qtd) + " , " + NumeroNoRotuloECF(Item.ValorUnitario) + " , " +
                              NumeroNoRotuloECF(Item.ValorDescontoAcrescimo) + " , " + texto(Item.Unidade) + " , " +
                              texto(Item.TipoDescontoAcrescimo) + " , " + texto(Item.DescontoAcrescimo) + " , " +
                              QByteArray::number(Item.CodDepartamento) + " )";
    Rotulo(rotulo);

    exigir(Item.Qtd.sinal() > 0, "Quantidade deve ser superior a 0.");
    exigir(Item.ValorUnitario.sinal() > 0, "Valor Unitario deve ser superior a 0.");
    // Zero is accepted, meaning no adjustment, unlike in DescontoAcrescimoItemAnterior.
    exigir(Item.ValorDescontoAcrescimo.sinal() >= 0, "ValorDescontoAcrescimo deve ser positivo");
    exigir(!Item.AliquotaICMS.isEmpty(), "Aliquota de ICMS não pode ser vazia.");
    exigirTiposDescontoAcrescimo(Item.DescontoAcrescimo, Item.TipoDescontoAcrescimo);

    // the printer's index goes to the driver; the caller's code stays for the journal and after
    QString indice = Item.AliquotaICMS;
    // Rewrites indice in place, which is why a copy is passed. "18T" becomes the index of the
    // 18.00 rate of type T, "FF" becomes "F1" and "SI" becomes "IS1". The result is ignored
    // because non-taxed totalizers return null although their code is valid; a rate or totalizer
    // that is not in the table throws.
    AchaICMSAliquota(indice);
    const QString aliquotaDoChamador = Item.AliquotaICMS;

    // asked of the printer once, and only when something depends on it
    std::optional<bool> arredonda;
    // Asks the printer at the first call and then answers from the stored value, since both the
    // quantity adjustment and the extended fields may need it.
    const auto impressoraArredonda = [&] {
        if (!arredonda)
            arredonda = Arredonda();
        return *arredonda;
    };
    // The printer is asked only when ArredondaPorQtd() is on, and the adjustment is made only when
    // the printer does not round by itself. It precedes the before-event, so handlers see the
    // figures that go to the driver.
    if (ArredondaPorQtd() && !impressoraArredonda())
        ArredondarPorQtd(Item.Qtd, Item.ValorUnitario, -2);

    if (Ex) {
        // Zero decimal places counts as not given and takes the component's setting, so an item
        // cannot ask for zero places when that setting is higher.
        if (Item.CasasDecimaisQtde == 0)
            Item.CasasDecimaisQtde = DecimaisQtd();
        if (Item.CasasDecimaisValor == 0)
            Item.CasasDecimaisValor = DecimaisPreco();
        // Anything but an exact "A" or "T" is replaced according to what the printer itself does.
        if (Item.ArredondaTrunca != QLatin1Char('A') && Item.ArredondaTrunca != QLatin1Char('T'))
            Item.ArredondaTrunca = impressoraArredonda() ? QLatin1Char('A') : QLatin1Char('T');
    }

    // This event receives the printer's index of the rate, whereas the after-event receives the
    // caller's code.
    if (OnAntesVendeItem)
        OnAntesVendeItem(Item.Codigo, Item.Descricao, indice, Item.Qtd, Item.ValorUnitario,
                         Item.ValorDescontoAcrescimo, Item.Unidade, Item.TipoDescontoAcrescimo,
                         Item.DescontoAcrescimo);

    // A second copy carries the description in the printer's code page and the rate's index; Item
    // keeps the readable text for the journal and the after-event.
    TVOZaECFItemEx impresso = Item;
    impresso.Descricao = plat::AnsiParaTexto(fsECF->CodificarPaginaDeCodigoECF(Item.Descricao));
    impresso.AliquotaICMS = indice;
    Rotulo(rotulo);
    ChamarDriver(
        [&] {
            if (Ex)
                fsECF->VendeItemEx(impresso);
            else
                fsECF->VendeItem(impresso.Codigo, impresso.Descricao, impresso.AliquotaICMS, impresso.Qtd,
                                 impresso.ValorUnitario, impresso.ValorDescontoAcrescimo, impresso.Unidade,
                                 impresso.TipoDescontoAcrescimo, impresso.DescontoAcrescimo,
                                 impresso.CodDepartamento);
        },
        OnErrorVendeItem);

    if (BobinaEmUso()) {
        // Numbers the entries in the journal: items up to the subtotal, which sets it back to 0,
        // and payments after it.
        ++fsMemoItens;
        fsBobina->VendeItem({Item.Codigo, Item.Descricao, aliquotaDoChamador, Item.Qtd, Item.ValorUnitario,
                             Item.ValorDescontoAcrescimo, Item.Unidade, Item.TipoDescontoAcrescimo,
                             Item.DescontoAcrescimo});
    }
    if (OnDepoisVendeItem)
        OnDepoisVendeItem(Item.Codigo, Item.Descricao, aliquotaDoChamador, Item.Qtd, Item.ValorUnitario,
                          Item.ValorDescontoAcrescimo, Item.Unidade, Item.TipoDescontoAcrescimo,
                          Item.DescontoAcrescimo);
}

void TVOZaECF::DescontoAcrescimoItemAnterior(const plat::Decimal& ValorDescontoAcrescimo,
                                             const QString& DescontoAcrescimo,
                                             const QString& TipoDescontoAcrescimo, int NumItem)
{
    // Upper-cased and defaulted before the check, so "a" is taken as "A" and an empty text as a
    // discount; an empty type means a percentage.
    QString da = DescontoAcrescimo.toUpper();
    if (da.isEmpty())
        da = QStringLiteral("D");
    const QString tipo = TipoDescontoAcrescimo.isEmpty() ? QStringLiteral("%") : TipoDescontoAcrescimo;
    Rotulo("DescontoAcrescimoItemAnterior( " + NumeroNoRotuloECF(ValorDescontoAcrescimo) + " , " + texto(da) +
           " , " + texto(tipo) + " , " + QByteArray::number(NumItem) + " )");
    // an adjustment of nothing would be a command for nothing: zero is refused here
    exigir(ValorDescontoAcrescimo.sinal() > 0, "ValorDescontoAcrescimo deve ser positivo");
    exigirTiposDescontoAcrescimo(da, tipo);
    // Called without ChamarDriver, so an exception goes straight to the caller with no
    // error-event, and the journal line below is not reached.
    fsECF->DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, da, tipo, NumItem);
    if (BobinaEmUso())
        fsBobina->DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, da);
}

void TVOZaECF::CancelaDescontoAcrescimoItem(int NumItem, const QString& TipoAcrescimoDesconto)
{
    Rotulo("CancelaDescontoAcrescimoItem");
    fsECF->CancelaDescontoAcrescimoItem(NumItem, TipoAcrescimoDesconto);
}

void TVOZaECF::CancelaItemVendido(int NumItem)
{
    Rotulo("CancelaItemVendido( " + QByteArray::number(NumItem) + " )");
    if (OnAntesCancelaItemVendido)
        OnAntesCancelaItemVendido(NumItem);
    // The journal entry and the after-event follow the driver's call, so an exception leaving it
    // records no cancellation.
    ChamarDriver([&] { fsECF->CancelaItemVendido(NumItem); }, OnErrorCancelaItemVendido);
    if (BobinaEmUso())
        fsBobina->CancelaItemVendido(NumItem);
    if (OnDepoisCancelaItemVendido)
        OnDepoisCancelaItemVendido(NumItem);
}

// Has no events of its own, and the journal is told only the item number, not the quantity.
void TVOZaECF::CancelaItemVendidoParcial(int NumItem, const plat::Decimal& Quantidade)
{
    Rotulo("CancelaItemVendidoParcial");
    fsECF->CancelaItemVendidoParcial(NumItem, Quantidade);
    if (BobinaEmUso())
        fsBobina->CancelaItemVendidoParcial(NumItem);
}

// --- subtotal and payments ---------------------------------------------------------------------------

void TVOZaECF::SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QString& MensagemRodape)
{
    const plat::Decimal valor = CentavosECF(DescontoAcrescimo);
    // Kept beyond this call: FechaCupom prints this message when it is given no observation of its
    // own.
    fsMensagemRodape = QuebrasEmLF(MensagemRodape);
    const QByteArray rotulo = "SubtotalizaCupom( " + ValorNoRotuloECF(valor).toUtf8() + " , " +
                              texto(fsMensagemRodape) + " )";
    Rotulo(rotulo);
    // read before the printer applies the value
    const bool bobina = BobinaEmUso();
    // The value is signed, so with a subtotal of 100.00 and -5.00 the journal expects 95.00.
    // Without a journal the printer is not asked for its subtotal at all.
    const plat::Decimal esperado = bobina ? valor + Subtotal() : plat::Decimal();
    // Ends the mode AbreCupom may have set, before the subtotal is sent.
    fsECF->SetModoPreVenda(false);
    if (OnAntesSubtotalizaCupom)
        OnAntesSubtotalizaCupom(valor, MensagemRodape);
    const QByteArray mensagem = texto(fsMensagemRodape);
    Rotulo(rotulo);
    ChamarDriver([&] { fsECF->SubtotalizaCupom(valor, mensagem); }, OnErrorSubtotalizaCupom);
    // Both conditions count: the expected subtotal was worked out only if the journal was in use
    // at the start, and handlers have run since, so its use is asked again before writing.
    if (bobina && BobinaEmUso()) {
        fsSubTotalPagto = esperado;
        fsBobina->Subtotaliza(valor);
        // the journal counts the payments from here on
        fsMemoItens = 0;
    }
    if (OnDepoisSubtotalizaCupom)
        OnDepoisSubtotalizaCupom(valor, fsMensagemRodape);
}

void TVOZaECF::CancelaDescontoAcrescimoSubTotal(QChar TipoAcrescimoDesconto)
{
    Rotulo("CancelaDescontoAcrescimoSubTotal");
    fsECF->CancelaDescontoAcrescimoSubTotal(TipoAcrescimoDesconto);
}

void TVOZaECF::EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QString& Observacao,
                               bool ImprimeVinculado, int CodMeioPagamento)
{
    // Trimmed because AchaFPGIndice compares the index exactly: " 01 " finds "01", but "1" does
    // not.
    const QString codigo = CodFormaPagto.trimmed();
    const QString obs = observacaoPagamento(Observacao);
    const plat::Decimal valor = CentavosECF(Valor);
    const QByteArray rotulo = "EfetuaPagamento( " + texto(codigo) + " , " + ValorNoRotuloECF(valor).toUtf8() +
                              " , " + texto(obs) + ", " + FlagNoRotuloECF(ImprimeVinculado) + ", " +
                              QByteArray::number(CodMeioPagamento) + " )";
    Rotulo(rotulo);
    // the form is checked before the journal's reading, so a refused payment sends nothing
    const TVOZaECFFormaPagamento* forma = AchaFPGIndice(codigo);
    // The lookup returns null for an unknown index, so this must come before forma is used below.
    if (!forma)
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: %1 inválida").arg(codigo));
    if (ImprimeVinculado && !forma->PermiteVinculado)
        throw EVOZaECFErro(QStringLiteral("Forma de Pagamento: %1 \nnão permite Cupom Vinculado").arg(codigo));
    // Copied out of the table entry now, so that nothing after the readings, handlers and driver's
    // call depends on the pointer still being valid.
    const QString descricaoForma = forma->Descricao;
    const bool bobina = BobinaEmUso();
    // Read before the payment is registered, otherwise it would be counted twice: 20.00 already
    // paid plus 30.00 now gives 50.00.
    const plat::Decimal esperado = bobina ? valor + TotalPago() : plat::Decimal();
    if (OnAntesEfetuaPagamento)
        OnAntesEfetuaPagamento(codigo, valor, obs, ImprimeVinculado);
    Rotulo(rotulo);
    ChamarDriver([&] { fsECF->EfetuaPagamento(codigo, valor, texto(obs), ImprimeVinculado, CodMeioPagamento); },
                 OnErrorEfetuaPagamento);
    // The total is stored only after the driver's call has returned, so a payment that ends in an
    // exception does not change it. The journal gets the form's description where the driver gets
    // its code.
    if (bobina && BobinaEmUso()) {
        fsTotalPago = esperado;
        ++fsMemoItens;
        fsBobina->EfetuaPagamento(descricaoForma, valor, obs);
    }
    if (OnDepoisEfetuaPagamento)
        OnDepoisEfetuaPagamento(codigo, valor, obs, ImprimeVinculado);
}

// Goes directly to the driver: the codes are not looked up in the payment table, no events are
// raised and the journal is not told.
void TVOZaECF::EstornaPagamento(const QString& CodFormaPagtoEstornar, const QString& CodFormaPagtoEfetivar,
                                const plat::Decimal& Valor, const QString& Observacao)
{
    const QString estornar = CodFormaPagtoEstornar.trimmed();
    const QString obs = observacaoPagamento(Observacao);
    const plat::Decimal valor = CentavosECF(Valor);
    Rotulo("EstornaPagamento( " + texto(estornar) + ", " + texto(CodFormaPagtoEfetivar) + ", " +
           ValorNoRotuloECF(valor).toUtf8() + " , " + texto(obs) + " )");
    fsECF->EstornaPagamento(estornar, CodFormaPagtoEfetivar, valor, texto(obs));
}

// --- closing and cancellation ------------------------------------------------------------------------

void TVOZaECF::FechaCupom(const QString& Observacao, int IndiceBMP)
{
    // An observation given here replaces the subtotal's footer message; the two are not joined.
    QString observacao = Observacao.isEmpty() ? fsMensagemRodape : Observacao;

    // The consumer's pieces, decoded from the printer's page the consumer object keeps them in, so
    // the whole observation is converted once below.
    const TVOZaECFConsumidor& consumidor = *Consumidor();
    const auto pecasConsumidor = [&] {
        const auto decodificado = [this](const QString& t) {
            return fsECF->DecodificarPaginaDeCodigoECF(plat::TextoParaAnsi(t));
        };
        QString pecas;
        // Empty pieces are left out, so a receipt without a consumer yields an empty string and
        // adds nothing.
        if (!consumidor.Documento().isEmpty())
            pecas += QStringLiteral("|CPF/CNPJ consumidor: ") + decodificado(consumidor.Documento());
        if (!consumidor.Nome().isEmpty())
            pecas += QStringLiteral("|Nome: ") + decodificado(consumidor.Nome());
        if (!consumidor.Endereco().isEmpty())
            pecas += QStringLiteral("|Endereco: ") + decodificado(consumidor.Endereco());
        return pecas;
    };
    // Three cases: a printer that does not print the consumer in the footer itself gets the pieces
    // in the observation, unless they were already sent; for one that does, only the journal is
    // given them; otherwise nothing is added.
    if (!consumidor.Enviado() && !fsECF->IdentificaConsumidorRodape()) {
        observacao += pecasConsumidor();
    } else if (fsECF->IdentificaConsumidorRodape() && BobinaEmUso()) {
        const QString pecas = pecasConsumidor();
        if (!pecas.isEmpty())
            fsBobina->ConsumidorRodape(pecas);
    }

    // a lone CR ends a line here too
    observacao = QuebrasEmLF(observacao).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // Placed first and before the wrapping below, so these lines count towards the maximum and the
    // observation is what comes last.
    const QString rodape = GetRodapePaf();
    if (!rodape.trimmed().isEmpty())
        observacao = rodape + QLatin1Char('\n') + observacao;

    // A maximum of zero or less means no limit, and then the text is not wrapped here either.
    if (NumMaxLinhasRodape() > 0)
        observacao = QuebraLinhasECF(observacao, Colunas(), NumMaxLinhasRodape());

    // Set only now because the text has just reached its final form; the formatting tags still
    // appear in it undecoded.
    Rotulo("FechaCupom( " + texto(observacao) + " )");
    if (OnAntesFechaCupom)
        OnAntesFechaCupom(observacao, IndiceBMP);
    // Tags are decoded for the printer's copy alone; the journal and the events work from the
    // observation with its tags still written out.
    const QByteArray impressa = DecodificarTagsFormatacao(observacao, true);
    ChamarDriver([&] { fsECF->FechaCupom(impressa, IndiceBMP); }, OnErrorFechaCupom);

    // Encoding and decoding again passes the text through the printer's code page, so the journal
    // shows it as that page can represent it.
    if (BobinaEmUso())
        fsBobina->FechaCupom(DecodificarPaginaDeCodigoECF(CodificarPaginaDeCodigoECF(observacao)));
    if (OnDepoisFechaCupom)
        OnDepoisFechaCupom(DecodificarPaginaDeCodigoECF(CodificarPaginaDeCodigoECF(observacao)), IndiceBMP);
    // Comes last so that the after-event's handlers can still read the consumer and the footer
    // message.
    LimparCupom();
}

void TVOZaECF::CancelaCupom(int NumCOOCancelar)
{
    Rotulo("CancelaCupom");
    const bool bobina = BobinaEmUso();
    // Read before the cancellation, because afterwards the printer's state and subtotal would no
    // longer be those of the receipt being cancelled.
    const CanceladoBobina cancelado = LerCanceladoBobina(bobina);
    const TVOZaECFEstado estado = cancelado.Estado;
    const plat::Decimal subtotal = cancelado.Subtotal;
    const QString coo = cancelado.COO;
    if (OnAntesCancelaCupom)
        OnAntesCancelaCupom(this);
    Rotulo("CancelaCupom");
    ChamarDriver([&] { fsECF->CancelaCupom(NumCOOCancelar); }, OnErrorCancelaCupom);
    // Unlike at closing, this precedes the after-event, whose handlers find the consumer and the
    // footer message already cleared.
    LimparCupom();
    // The figures were filled in only if the journal was in use at the start, hence the first
    // condition; the second covers a change made since then.
    if (bobina && BobinaEmUso())
        fsBobina->CancelaCupom(estado, subtotal, coo, subtotal);
    if (OnDepoisCancelaCupom)
        OnDepoisCancelaCupom(this);
}

// Gathers what the journal needs to record a cancellation. Without a journal it returns the
// defaults and asks the printer for nothing, so callers must not use the figures in that case.
TVOZaECF::CanceladoBobina TVOZaECF::LerCanceladoBobina(bool bobina)
{
    // The receipt number is padded with zeros to six digits, "123" giving "000123"; a longer
    // number is left whole.
    CanceladoBobina c;
    if (bobina) {
        c.Estado = Estado();
        c.Subtotal = Subtotal();
        c.COO = NumCupom().trimmed().rightJustified(6, QLatin1Char('0'));
    }
    return c;
}
