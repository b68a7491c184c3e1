/*
 * Turns the lines of an answer into typed properties and totals the pending answers. LeArquivo and
 * Assign fill m_conteudo and then call the virtual ConteudoToProperty; for text answers it walks
 * the lines in order, then derives the instalments and the kind of operation from what the walk
 * collected. The setters for payment state write to the member and to a line of group 899, so the
 * same mapping recovers that state later. The totals at the end read these properties, so an
 * answer must be mapped before it counts.
 */
#include "VOZaTEFDResp.h"

namespace {

using Arred = plat::Decimal::Arredondamento;

// Rounds to two places with halves going up: 10.125 becomes 10.13.
plat::Decimal centavos(const plat::Decimal& v)
{
    return v.arredondado(2, Arred::MeioParaCima);
}

// A voucher line without one leading and one trailing double quote.
QString semAspas(QString t)
{
    if (t.startsWith(QLatin1Char('"')))
        t.remove(0, 1);
    // Tested after the first removal, so a line made of a single quote becomes empty and is not
    // cut twice. Inner quotes stay.
    if (t.endsWith(QLatin1Char('"')))
        t.chop(1);
    return t;
}

// Replaces the date and keeps the time already gathered. With comHora it lets the date and time
// lines arrive in either order; an invalid date changes nothing.
QDateTime comData(const QDateTime& atual, const QDate& d)
{
    if (!d.isValid())
        return atual;
    const QTime t = atual.isValid() ? atual.time() : QTime(0, 0);
    return QDateTime(d, t);
}

QDateTime comHora(const QDateTime& atual, const QTime& t)
{
    if (!t.isValid())
        return atual;
    // A time without a date is kept on the zero date of the records.
    const QDate d = atual.isValid() ? atual.date() : QDate(1899, 12, 30);
    return QDateTime(d, t);
}

}  // namespace

// ---- TVOZaTEFDResp ----------------------------------------------------------------------------------

TVOZaTEFDResp::TVOZaTEFDResp()
    : m_conteudo(std::make_unique<TVOZaTEFDArquivo>()),
      m_correspBancarios(std::make_unique<TVOZaTEFDRespListaCB>()),
      m_parcelas(std::make_unique<TVOZaTEFDRespParcelas>())
{
    // Clear also gives the initial values, so a new response and a reused one start from the same
    // state.
    Clear();
}

TVOZaTEFDResp::~TVOZaTEFDResp() = default;

void TVOZaTEFDResp::Clear()
{
    m_conteudo->Clear();
    m_parcelas->Clear();
    m_correspBancarios->Clear();
    m_correspBancarios->TotalTitulos = {};
    m_correspBancarios->TotalTitulosNaoPago = {};
    m_via1.clear();
    m_via2.clear();
    m_nfceSAT.Clear();
    m_arqBackup.clear();
    // The members are reset directly because SetCNFEnviado and its siblings would write 899 lines
    // into the content just emptied.
    m_cnfEnviado = false;
    m_indiceFPG_ECF.clear();
    m_ordemPagamento = 0;

    // TipoGP, DataVencimento, Instituicao, the payment modes and CodigoRedeAutorizada keep their values.
    Agencia.clear(); AgenciaDC.clear(); Autenticacao.clear(); ArqRespPendente.clear();
    ViaClienteReduzida = false;
    Banco.clear(); Cheque.clear(); ChequeDC.clear(); CMC7.clear();
    CodigoAutorizacaoTransacao.clear(); CodigoOperadoraCelular.clear(); Conta.clear(); ContaDC.clear();
    DataCheque = {}; DataHoraTransacaoCancelada = {}; DataHoraTransacaoComprovante = {};
    DataHoraTransacaoHost = {}; DataHoraTransacaoLocal = {}; DataPreDatado = {};
    DocumentoPessoa.clear(); Finalizacao.clear(); Header.clear();
    ID = 0; Moeda = 0;
    NomeAdministradora.clear(); NomeOperadoraCelular.clear(); NSU.clear(); NSUTransacaoCancelada.clear();
    NumeroLoteTransacao = 0; NumeroRecargaCelular.clear(); QtdLinhasComprovante = 0; QtdParcelas = 0;
    Rede.clear(); StatusTransacao.clear(); TextoEspecialCliente.clear(); TextoEspecialOperador.clear();
    TipoPessoa = QLatin1Char(' ');
    TipoTransacao = 0;
    Trailer.clear(); BIN.clear();
    ValorTotal = {}; ValorOriginal = {}; ValorRecargaCelular = {}; Saque = {}; Desconto = {}; TaxaServico = {};
    DocumentoVinculado.clear();
    TipoParcelamento = 0;
    Debito = Credito = Digitado = false;
    ParceladoPor = TVOZaTEFDRespParceladoPor::parcNenhum;
    ValorEntradaCDC = {}; DataEntradaCDC = {};
    TipoOperacao = TVOZaTEFDRespTipoOperacao::opOutras;
    IdPagamento = 0; IdRespostaFiscal = 0;
    SerialPOS.clear(); CodigoBandeiraPadrao.clear(); Estabelecimento.clear();
}

void TVOZaTEFDResp::LeArquivo(const QString& ANomeArquivo)
{
    // Done before the load, so a file that raises an error does not leave the previous answer's
    // properties in place.
    Clear();
    m_conteudo->LeArquivo(ANomeArquivo);
    ConteudoToProperty();
}

void TVOZaTEFDResp::Assign(const TVOZaTEFDResp& ASource)
{
    m_conteudo->Clear();
    for (const QString& l : ASource.Conteudo()->Conteudo())
        m_conteudo->AdicionarLinha(l);
    // The properties are derived again from the copied lines by this object's own mapping, not
    // copied one by one.
    ConteudoToProperty();
    // The text mapping sets neither m_arqBackup nor TipoGP, so the lines alone would not carry
    // them over.
    m_arqBackup = ASource.m_arqBackup;
    TipoGP = ASource.TipoGP;
    ViaClienteReduzida = ASource.ViaClienteReduzida;
}

int TVOZaTEFDResp::ParcelasDe(const TVOZaTEFDLinha& ALinha)
{
    // Read against ParcelasMaximas and not as a plain integer, because this count decides how many
    // instalment records the mapping creates.
    return TVOZaTEFDArquivo::Contagem(ALinha, ParcelasMaximas, QStringLiteral("quantidade de parcelas"));
}

void TVOZaTEFDResp::SetCNFEnviado(bool v)
{
    m_cnfEnviado = v;
    // Read back by case 899, sequence 1, of the text mapping, where "S" in either letter case
    // means true and other text false.
    m_conteudo->GravaInformacao(899, 1, v ? QStringLiteral("S") : QStringLiteral("N"));
}

void TVOZaTEFDResp::SetIndiceFPG_ECF(const QString& v)
{
    m_indiceFPG_ECF = v;
    m_conteudo->GravaInformacao(899, 2, v);
}

void TVOZaTEFDResp::SetOrdemPagamento(int v)
{
    m_ordemPagamento = v;
    m_conteudo->GravaInformacao(899, 3, QString::number(v));
}

// ---- TVOZaTEFDRespTXT -------------------------------------------------------------------------------

bool TVOZaTEFDRespTXT::GetTransacaoAprovada() const
{
    const QString s = StatusTransacao.trimmed();
    bool ok = false;
    const int n = s.toInt(&ok);
    // The ok test matters: toInt also returns 0 on failure, and without it an empty or non-numeric
    // status would pass as approved. "0", "000" and "p1" are approved; "10" and "" are not.
    return (ok && n == 0) || s.compare(QLatin1String("P1"), Qt::CaseInsensitive) == 0;
}

void TVOZaTEFDRespTXT::ConteudoToProperty()
{
    // Reset first because comData and comHora merge into the present value: a second mapping
    // without a time line would otherwise keep the old time.
    DataHoraTransacaoComprovante = {};
    QStringList& via1 = ImagemComprovante1aVia();
    QStringList& via2 = ImagemComprovante2aVia();
    via1.clear();
    via2.clear();

    // These record which block has claimed each voucher copy. reduzida and viaCliente reserve the
    // first copy, viaEstab the second, and dividida makes the common lines split between both.
    bool reduzida = false, viaCliente = false, viaEstab = false, dividida = false, temParcelas = false;

    TVOZaTEFDArquivo& c = *m_conteudo;
    for (int i = 0; i < c.Count(); ++i) {
        TVOZaTEFDLinha* linha = c.Linha(i);
        const int id = linha->Identificacao();
        const int seq = linha->Sequencia();
        const TVOZaInformacao& info = *linha->Informacao();
        const QString texto = info.AsString();
        switch (id) {
        case 0: Header = texto; break;
        case 1: ID = info.AsInteger(); break;
        case 2: DocumentoVinculado = texto; break;
        case 3: ValorTotal = info.AsFloat(); break;
        case 4: Moeda = info.AsInteger(); break;
        case 5: CMC7 = texto; break;
        case 6: TipoPessoa = texto.isEmpty() ? QLatin1Char(' ') : texto.at(0); break;
        case 7: DocumentoPessoa = texto; break;
        case 8: DataCheque = info.AsDate(); break;
        case 9: StatusTransacao = texto; break;
        case 10:
            // The sequence selects the meaning within field 10; sequences other than 0, 4 and 5
            // are ignored.
            if (seq == 0)
                Rede = texto;
            else if (seq == 4)
                BIN = texto;
            else if (seq == 5)
                NFCeSAT().UltimosQuatroDigitos = texto;
            break;
        case 11: TipoTransacao = info.AsInteger(); break;
        case 12: NSU = texto; break;
        case 13: CodigoAutorizacaoTransacao = texto; break;
        case 14: NumeroLoteTransacao = info.AsInteger(); break;
        case 15: DataHoraTransacaoHost = info.AsTimeStamp(); break;
        case 16: DataHoraTransacaoLocal = info.AsTimeStamp(); break;
        case 17:
            TipoParcelamento = info.AsInteger();
            // 0 and 1 name who carries the instalments and other values give parcNenhum. Operation
            // type 40 overrides this choice after the loop.
            ParceladoPor = TipoParcelamento == 0   ? TVOZaTEFDRespParceladoPor::parcLoja
                           : TipoParcelamento == 1 ? TVOZaTEFDRespParceladoPor::parcADM
                                                   : TVOZaTEFDRespParceladoPor::parcNenhum;
            break;
        case 18: QtdParcelas = ParcelasDe(*linha); break;
        // Notes just that instalment lines exist; the records wait until after the loop, when the
        // count of field 18 is known whatever the order of the lines.
        case 19: temParcelas = true; break;
        case 22: DataHoraTransacaoComprovante = comData(DataHoraTransacaoComprovante, info.AsDate()); break;
        case 23: DataHoraTransacaoComprovante = comHora(DataHoraTransacaoComprovante, info.AsTime()); break;
        case 24: DataPreDatado = info.AsDate(); break;
        case 25: NSUTransacaoCancelada = texto; break;
        case 26: DataHoraTransacaoCancelada = info.AsTimeStamp(); break;
        case 27: Finalizacao = texto; break;
        case 28: {
            const int n = info.AsInteger();
            // The common voucher restarts a copy only while no dedicated block has claimed it, so
            // lines already taken from 711, 713 or 715 survive. Sequence 1 is different: it clears
            // both copies and starts a split voucher.
            if (!reduzida && !viaCliente) {
                via1.clear();
                QtdLinhasComprovante = n;
            }
            if (!viaEstab)
                via2.clear();
            if (seq == 1) {
                dividida = true;
                via1.clear();
                via2.clear();
                QtdLinhasComprovante = n;
            }
            break;
        }
        case 29: {
            const QString t = semAspas(texto);
            if (dividida) {
                (seq > QtdLinhasComprovante ? via2 : via1).append(t);
            } else {
                if (!reduzida && !viaCliente)
                    via1.append(t);
                if (!viaEstab)
                    via2.append(t);
            }
            break;
        }
        case 30: TextoEspecialOperador = texto; break;
        case 31: TextoEspecialCliente = texto; break;
        case 32: Autenticacao = texto; break;
        case 33: Banco = texto; break;
        case 34: Agencia = texto; break;
        case 35: AgenciaDC = texto; break;
        case 36: Conta = texto; break;
        case 37: ContaDC = texto; break;
        case 38: Cheque = texto; break;
        case 39: ChequeDC = texto; break;
        case 40: NomeAdministradora = texto; break;
        case 131: Instituicao = texto; break;
        case 132: CodigoBandeiraPadrao = texto; break;
        case 136: BIN = texto; break;
        case 300:
            if (seq == 1)
                NFCeSAT().DataExpiracao = texto;
            else if (seq == 2)
                NFCeSAT().DonoCartao = texto;
            break;
        case 600: NFCeSAT().CNPJCredenciadora = texto; break;
        case 601: NFCeSAT().Bandeira = texto; break;
        case 602: NFCeSAT().Autorizacao = texto; break;
        case 603: NFCeSAT().CodCredenciadora = texto; break;
        case 707: ValorOriginal = info.AsFloat(); break;
        case 708: Saque = info.AsFloat(); break;
        case 709: Desconto = info.AsFloat(); break;
        case 710: {
            const int n = info.AsInteger();
            // Accepted when the reduced customer voucher was asked for, while 712 requires the
            // opposite, so these two never compete for the first copy. The count line must come
            // before its 711 lines, which are dropped until reduzida is set.
            if (n >= 1 && ViaClienteReduzida) {
                reduzida = true;
                via1.clear();
                QtdLinhasComprovante = n;
            }
            break;
        }
        case 711: if (reduzida) via1.append(semAspas(texto)); break;
        case 712: {
            const int n = info.AsInteger();
            if (n >= 1 && !ViaClienteReduzida) {
                viaCliente = true;
                via1.clear();
                QtdLinhasComprovante = n;
            }
            break;
        }
        case 713: if (viaCliente) via1.append(semAspas(texto)); break;
        case 714: {
            const int n = info.AsInteger();
            // Claims the second copy whatever ViaClienteReduzida says; a count of 0 leaves the
            // common voucher in use.
            if (n >= 1) {
                viaEstab = true;
                via2.clear();
                QtdLinhasComprovante = n;
            }
            break;
        }
        case 715: if (viaEstab) via2.append(semAspas(texto)); break;
        case 899:
            switch (seq) {
            case 1: SetCNFEnviadoInterno(texto.toUpper() == QLatin1String("S")); break;
            case 2: SetIndiceFPG_ECFInterno(texto); break;
            case 3: SetOrdemPagamentoInterno(info.AsInteger()); break;
            // Added to the total, so it relies on field 3, which assigns, coming earlier: 100.00
            // followed by 5.00 here gives 105.00.
            case 103: ValorTotal += info.AsFloat(); break;
            case 500: IdPagamento = info.AsInteger(); break;
            case 501: IdRespostaFiscal = info.AsInteger(); break;
            case 502: SerialPOS = texto; break;
            case 503: Estabelecimento = texto; break;
            default: break;
            }
            break;
        case 999: Trailer = texto; break;
        default: break;
        }
    }

    Parcelas()->Clear();
    if (temParcelas) {
        // Record n is built from sequence n of fields 19, 20 and 21: a count of 3 reads 019-001 to
        // 019-003 and their partners. The results are dereferenced unchecked, so LeInformacao has
        // to return an object even for an absent line.
        for (int n = 1; n <= QtdParcelas; ++n) {
            auto p = std::make_unique<TVOZaTEFDRespParcela>();
            p->Vencimento = c.LeInformacao(19, n)->AsDate();
            p->Valor = c.LeInformacao(20, n)->AsFloat();
            p->NSUParcela = c.LeInformacao(21, n)->AsString();
            Parcelas()->Add(std::move(p));
        }
    }

    // Types outside both ranges leave both flags false. Type 22, for example, is debit here and
    // opParcelado below.
    Debito = (TipoTransacao >= 20 && TipoTransacao <= 25) || TipoTransacao == 40;
    Credito = TipoTransacao >= 10 && TipoTransacao <= 12;
    switch (TipoTransacao) {
    case 10: case 20: case 23:
        TipoOperacao = TVOZaTEFDRespTipoOperacao::opAvista;
        break;
    case 11: case 12: case 22:
        TipoOperacao = TVOZaTEFDRespTipoOperacao::opParcelado;
        break;
    case 21: case 24: case 25:
        TipoOperacao = TVOZaTEFDRespTipoOperacao::opPreDatado;
        // Takes sequence 0 explicitly, replacing what the loop kept, which is the last field 24
        // line of whatever sequence.
        DataPreDatado = c.LeInformacao(24, 0)->AsDate();
        break;
    case 40:
        TipoOperacao = TVOZaTEFDRespTipoOperacao::opParcelado;
        ParceladoPor = TVOZaTEFDRespParceladoPor::parcADM;
        break;
    default:
        TipoOperacao = TVOZaTEFDRespTipoOperacao::opOutras;
        break;
    }
}

// ---- TVOZaTEFDRespostasPendentes --------------------------------------------------------------------

plat::Decimal TVOZaTEFDRespostasPendentes::TotalPago() const
{
    plat::Decimal soma;
    // The cash withdrawn is not payment for the sale: 150.00 with a Saque of 50.00 counts as
    // 100.00. Rounding happens once, on the sum, so fractions of single answers are not lost.
    for (const auto& r : m_itens)
        soma += r->ValorTotal - r->Saque;
    return centavos(soma);
}

plat::Decimal TVOZaTEFDRespostasPendentes::TotalDesconto() const
{
    plat::Decimal soma;
    for (const auto& r : m_itens)
        soma += r->Desconto;
    // The sign is turned: discounts stored as 5.00 in the answers come out as -5.00.
    return -centavos(soma);
}

plat::Decimal TVOZaTEFDRespostasPendentes::SaldoRestante() const
{
    plat::Decimal soma;
    // Answers with a nonzero payment order are left out, so they do not reduce the balance here.
    // With SaldoAPagar 200.00 and one answer of 150.00, Saque 50.00 and Desconto 5.00, the sum is
    // 105.00 and the result 95.00. The result is not held at zero: it turns negative when the
    // answers exceed the balance.
    for (const auto& r : m_itens)
        if (r->OrdemPagamento() == 0)
            soma += r->ValorTotal - r->Saque + r->Desconto;
    return centavos(SaldoAPagar - centavos(soma));
}
