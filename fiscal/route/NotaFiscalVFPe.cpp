// The MF-e's card payments on TNotaFiscal: announced to the tax authority's validator through the
// object's own Integrador, taken on the POS terminal by the operator, then verified and recorded.
// Every box is asked with no transaction open; each row is one statement of its own.
#include "NotaFiscal.h"

#include "PagamentoVFPe.h"

#include <Abortar.h>
#include <EntradaTexto.h>
#include <Mensagens.h>
#include <Sql.h>
#include <VFPe.h>
#include <VOZaIntegrador.h>

#include <QVariant>

namespace {

// The validator's amounts and the card's are both money: they match when equal to the cent.
bool MesmoValor(const plat::Decimal& a, const plat::Decimal& b)
{
    using R = plat::Decimal::Arredondamento;
    // Both sides are rounded half up to two places before they are compared, so 10.005 and 10.01
    // match while 10.00 and 10.01 do not.
    return a.arredondado(2, R::MeioParaCima) == b.arredondado(2, R::MeioParaCima);
}

// A payment identifier as the validator's queue number; 0 when it is not one.
qint64 NumeroDaFila(const QString& texto)
{
    // Empty text, text with letters and a number too large for 64 bits all leave ok false and come
    // out as 0, which VerificarStatusValidador refuses as a missing identifier.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// The announced payment's row of this company (the latest, should the validator ever repeat an
// identifier).
qint64 RespostaDoPagamento(int nFilial, const QString& IdPagamento)
{
    // The row's key is what a card's data hangs from, whether it is typed by the operator or
    // inserted from the validator's answer, so a missing announcement raises here and no key is
    // made up.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select R.RespostaPagamentoVFPeID from RespostaPagamentoVFPe R "
                                "inner join Empresas E on R.Empresa = E.Emp_001 "
                                "where E.Emp_001 = :emp and R.IdPagamentoSEFAZ = :id "
                                "order by R.RespostaPagamentoVFPeID desc limit 1"));
    q.parametro(QStringLiteral("emp"), nFilial);
    q.parametro(QStringLiteral("id"), IdPagamento);
    q.abrir();
    if (q.vazia())
        throw plat::Erro(QStringLiteral("Pagamento %1 não encontrado entre os pagamentos anunciados da empresa %2.")
                             .arg(IdPagamento)
                             .arg(nFilial));
    return q.inteiroLongo(QStringLiteral("RespostaPagamentoVFPeID"));
}

}  // namespace

// Runs in a fixed order: settings read, POS serial confirmed, payment announced, announcement
// inserted, operator sent to the POS, result verified. The insert has to come before the
// verification, because VerificarStatusValidador finds the row again by this company and this
// identifier and raises when there is none.
bool TNotaFiscal::EnviarPagamento(const plat::Decimal& vICMS, const plat::Decimal& vTotalVenda, int nFilial,
                                  int nNumeroVenda, QList<qint64>& IdPagamentos)
{
    plat::Consulta q;
    // The join gives a row for each differing terminal of the company, and only the first one is
    // read. A company without a terminal gives no row: the five texts then stay empty and the
    // serial box has nothing to suggest.
    q.definirSQL(QStringLiteral("SELECT DISTINCT E.ChaveAcessoValidador, E.Emp_004 AS CNPJ, P.ChaveRequisicao, "
                                "P.Estabelecimento, SerialPOS FROM Empresas E "
                                "INNER JOIN EquipamentosPOS P ON E.Emp_001 = P.Empresa "
                                "WHERE E.Emp_001 = :emp"));
    q.parametro(QStringLiteral("emp"), nFilial);
    q.abrir();
    QString chaveValidador, cnpj, chaveRequisicao, estabelecimento, serialPOS;
    if (!q.vazia()) {
        chaveValidador = q.texto(QStringLiteral("ChaveAcessoValidador"));
        cnpj = q.texto(QStringLiteral("CNPJ"));
        chaveRequisicao = q.texto(QStringLiteral("ChaveRequisicao"));
        estabelecimento = q.texto(QStringLiteral("Estabelecimento"));
        serialPOS = q.texto(QStringLiteral("SerialPOS"));
    }
    q.fechar();
    // Leaves the digits alone, as in 11.222.333/0001-44 becoming 11222333000144. The same stripped
    // text goes into the announcement and, at the end, into the verification.
    cnpj.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));

    TEnviarPagamento pagamento;
    pagamento.Clear();
    pagamento.ChaveAcessoValidador = chaveValidador;
    pagamento.ChaveRequisicao = chaveRequisicao;
    pagamento.Estabelecimento = estabelecimento;
    pagamento.CNPJ = cnpj;
    pagamento.SerialPOS =
        plat::CaixaEntrada(QStringLiteral("SerialPOS"), QStringLiteral("Informe o serial do POS"), serialPOS);
    // An empty serial stops the payment here, before anything has been announced or recorded.
    if (pagamento.SerialPOS.isEmpty())
        throw plat::Erro(QStringLiteral("O serial do POS é de preenchimento obrigatório."));
    pagamento.IcmsBase = vICMS;
    pagamento.ValorTotalVenda = vTotalVenda;
    pagamento.HabilitarMultiplosPagamentos = true;
    pagamento.HabilitarControleAntiFraude = false;
    pagamento.CodigoMoeda = QStringLiteral("BRL");
    pagamento.EmitirCupomNFCE = false;
    // Sale 1234 is named as "Numero da venda: 1234"; for a sale without a number the field stays
    // as Clear left it.
    if (nNumeroVenda > 0)
        pagamento.OrigemPagamento = QStringLiteral("Numero da venda: ") + QString::number(nNumeroVenda);

    const std::unique_ptr<TRespostaPagamento> resposta = FVOZaIntegrador->EnviarPagamento(pagamento);
    // No answer and an answer with identifier 0 are treated as the same failure. Past the check
    // below, resposta is known not to be null, which the insert relies on when it reads Mensagem.
    const qint64 id = resposta ? resposta->IDPagamento : 0;
    if (id == 0)
        throw plat::Erro(QStringLiteral("Não foi possível estabelecer comunicação com o Integrador. Contate o suporte."));
    const QString idTexto = QString::number(id);

    // A sale not recorded yet has no row to name: the closing ties the announcement to it later.
    plat::Consulta ins;
    ins.definirSQL(QStringLiteral("insert into RespostaPagamentoVFPe (Edicao, Venda, IdPagamentoSEFAZ, Empresa, "
                                  "MensagemRetorno) values (now(), cast(:venda as integer), :id, :emp, left(:msg, 200))"));
    // An unrecorded sale is stored as null, not as 0. RespostaFiscal joins on the sale's number,
    // so it does not find this announcement until Venda has been filled in.
    ins.parametro(QStringLiteral("venda"), nNumeroVenda > 0 ? QVariant(nNumeroVenda) : QVariant());
    ins.parametro(QStringLiteral("id"), idTexto);
    ins.parametro(QStringLiteral("emp"), nFilial);
    ins.parametro(QStringLiteral("msg"), resposta->Mensagem);
    ins.executar();

    DefinirUltimoIdPagamentoVFPe(id);
    // The last element is the slot of the payment in progress: an empty list becomes [777] for
    // identifier 777, and [501, 0] becomes [501, 777]. A caller taking a further payment must
    // append a new slot first, or the previous identifier is overwritten.
    if (nNumeroVenda == 0) {
        if (IdPagamentos.isEmpty())
            IdPagamentos.append(0);
        IdPagamentos.last() = id;
    }

    // The operator has to finish on the POS before this box is answered, since the validator is
    // asked once, right after it, with no waiting or repeating.
    plat::MostrarMensagem(QStringLiteral("Confirmação POS"),
                          QStringLiteral("ID do Pagamento: ") + idTexto +
                              QStringLiteral(". Efetue o pagamento no POS, e em seguida clique Ok para continuar."));

    return VerificarStatusValidador(nFilial, chaveValidador, idTexto, cnpj, vTotalVenda);
}

// After the validator answers there are three ways out: no card code hands the decision to
// ChamarInformarCartaoVFPe, an amount that differs gives false, and a matching amount is inserted
// and gives true.
bool TNotaFiscal::VerificarStatusValidador(int nFilial, const QString& cChaveAcessoValidador, const QString& IdPagamento,
                                           const QString& cCNPJ, const plat::Decimal& nValorOperacao)
{
    TVerificarStatusValidador pedido;
    pedido.ChaveAcessoValidador = cChaveAcessoValidador;
    pedido.IDFila = NumeroDaFila(IdPagamento);
    pedido.CNPJ = cCNPJ;
    // Checked before the Integrador is called, so an unusable identifier never reaches the
    // validator.
    if (pedido.IDFila == 0)
        throw plat::Erro(QStringLiteral("Desculpe, código de pagamento da SEFAZ não informado."));

    const std::unique_ptr<TRespostaVerificarStatusValidador> resposta = FVOZaIntegrador->VerificarStatusValidador(pedido);
    if (!resposta)
        throw plat::Erro(QStringLiteral("Sem Resposta do Integrador"));

    // Looked up before the branches because both the typed card and the insert need it; an
    // identifier that was not announced for this company raises at this point.
    const qint64 respostaID = RespostaDoPagamento(nFilial, IdPagamento);

    // Without the card's code the validator has not got the card yet: the operator types its data.
    if (resposta->CodigoPagamento.isEmpty())
        return ChamarInformarCartaoVFPe(respostaID, nValorOperacao);

    // With 50.00 expected and 49.99 reported, nothing is inserted: the announcement stays without
    // a card payment and the caller gets false.
    if (!MesmoValor(resposta->ValorPagamento, nValorOperacao))
        return false;

    plat::Consulta ins;
    // The amount stored is the one the validator reported, brought to two decimals by the numeric
    // cast before it becomes money.
    ins.definirSQL(QStringLiteral(
        "insert into PagamentoRealizadoVFPe (RespostaPagamentoVFPeID, CodigoAutorizacao, BinDoCartao, "
        "InstituicaoFinanceira, Parcelas, NSUPagamento, ValorPagamento, Tipo) values (:resposta, :autorizacao, :bin, "
        ":financeira, :parcelas, :nsu, cast(cast(:valor as numeric(15,2)) as money), :tipo)"));
    ins.parametro(QStringLiteral("resposta"), respostaID);
    ins.parametro(QStringLiteral("autorizacao"), resposta->CodigoAutorizacao);
    // At most the first four characters are kept, so 123456 is stored as 1234; a shorter text goes
    // in whole.
    ins.parametro(QStringLiteral("bin"), resposta->Bin.left(4));
    ins.parametro(QStringLiteral("financeira"), resposta->InstituicaoFinanceira);
    ins.parametro(QStringLiteral("parcelas"), resposta->Parcelas);
    // This is the code whose absence meant that the card had not arrived, so a row inserted here
    // has it filled. RespostaFiscal later sends it back as Nsu.
    ins.parametro(QStringLiteral("nsu"), resposta->CodigoPagamento);
    ins.parametro(QStringLiteral("valor"), QVariant::fromValue(resposta->ValorPagamento));
    ins.parametro(QStringLiteral("tipo"), resposta->Tipo);
    ins.executar();
    return true;
}

// Works in two passes: the payments are copied into a list and the query goes out of scope, and
// only then is the Integrador called and a box possibly shown. No query is left open while the
// validator or the operator is awaited.
void TNotaFiscal::RespostaFiscal(int nFilial, int nNumeroVenda)
{
    struct Pagamento {
        QString chaveValidador, idPagamento, chave, nsu, autorizacao, financeira, tipo, cnpj;
        int venda = 0;
    };
    QList<Pagamento> pagamentos;
    {
        // Each card payment once, however many POS terminals the company has, and only this
        // company's announcements.
        plat::Consulta q;
        // No column of EquipamentosPOS is selected, but its inner join still counts: a company
        // with no terminal gets no rows, and two terminals with three payments join into six rows
        // that distinct brings back to three.
        q.definirSQL(QStringLiteral(
            "select distinct P.PagamentoRealizadoVFPeID, E.ChaveAcessoValidador, R.IdPagamentoSEFAZ, V.Ven_038, "
            "P.NSUPagamento, P.CodigoAutorizacao, P.InstituicaoFinanceira, P.Tipo, V.Ven_001, E.Emp_004 "
            "from Venda V "
            "inner join Empresas E on V.Emp_001 = E.Emp_001 "
            "inner join EquipamentosPOS O on E.Emp_001 = O.empresa "
            "inner join RespostaPagamentoVFPe R on V.Ven_001 = R.Venda and R.Empresa = V.Emp_001 "
            "inner join PagamentoRealizadoVFPe P on R.RespostaPagamentoVFPeID = P.RespostaPagamentoVFPeID "
            "where R.Venda = :venda and E.Emp_001 = :emp "
            "order by P.PagamentoRealizadoVFPeID"));
        q.parametro(QStringLiteral("venda"), nNumeroVenda);
        q.parametro(QStringLiteral("emp"), nFilial);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            Pagamento p;
            p.chaveValidador = q.texto(QStringLiteral("ChaveAcessoValidador"));
            p.idPagamento = q.texto(QStringLiteral("IdPagamentoSEFAZ"));
            p.chave = q.texto(QStringLiteral("Ven_038"));
            p.nsu = q.texto(QStringLiteral("NSUPagamento"));
            p.autorizacao = q.texto(QStringLiteral("CodigoAutorizacao"));
            p.financeira = q.texto(QStringLiteral("InstituicaoFinanceira"));
            p.tipo = q.texto(QStringLiteral("Tipo"));
            p.venda = q.inteiro(QStringLiteral("Ven_001"));
            p.cnpj = q.texto(QStringLiteral("Emp_004"));
            pagamentos << p;
        }
    }
    for (const Pagamento& p : pagamentos) {
        TRespostaFiscal r;
        r.Clear();
        r.ChaveAcessoValidador = p.chaveValidador;
        // The identifier was stored as text by EnviarPagamento and turns back into the queue
        // number here.
        r.IDFila = NumeroDaFila(p.idPagamento);
        r.ChaveAcesso = p.chave;
        r.Nsu = p.nsu;
        r.NumerodeAprovacao = p.autorizacao;
        r.Bandeira = p.financeira;
        r.Adquirente = p.tipo;
        r.ImpressaoFiscal.clear();
        r.NumeroDocumento = QString::number(p.venda);
        r.CNPJ = p.cnpj;
        const std::unique_ptr<TRetornoRespostaFiscal> retorno = FVOZaIntegrador->RespostaFiscal(r);
        bool ok = false;
        // Only a positive number counts as accepted. As ok starts false, a missing answer fails
        // the test below just as an empty text, "abc" or "0" does. A refusal shows its box and the
        // loop goes on, so one failed payment does not keep the others from being sent.
        const qlonglong idResposta = retorno ? retorno->IdRespostaFiscal.trimmed().toLongLong(&ok) : 0;
        if (!ok || idResposta <= 0)
            plat::MostrarMensagem(QStringLiteral("Resposta Fiscal"), QStringLiteral("Erro no resposta fiscal, consulto o suporte."),
                                  plat::Icone::Erro);
    }
}
