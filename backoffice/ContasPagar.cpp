/*
 * Creates, lists, cancels, pays and reverses the instalments kept in cpagar. In id_situacao, 4 is
 * open, 7 paid and 2 cancelled, and each change tests the state it starts from. Paying posts the
 * money to a cash register or a bank account and stores that posting's key in the instalment;
 * reversing reads the key to find what to undo. Both lock the rows first and work in one
 * transaction, so a batch is confirmed whole or not at all. The list's SQL and its parameters are
 * built by two functions that must stay in step.
 */
#include "ContasPagar.h"

#include "PostagensVenda.h"
#include "Projeto.h"

#include <Relogio.h>
#include <Sql.h>

#include <QBuffer>
#include <QHash>
#include <QImageReader>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace cpagar {

namespace {

// Money is rounded to two places here, at the point where it is bound.
QVariant dinheiro(const Decimal& d)
{
    return QVariant::fromValue(d.arredondado(2));
}

// Turns the 0 used in the code for "no link" into a null for the database; travar does the reverse
// with coalesce.
QVariant chaveOuNula(int id)
{
    return id > 0 ? QVariant(id) : QVariant();
}

const QString kAlterada = QStringLiteral("Uma ou mais contas foram alteradas por outro usuário. Nenhum pagamento foi feito.");

}  // namespace

const QStringList& Especies()
{
    // The position in this list is the number stored in especie, so reordering it or inserting in
    // the middle would rename instalments already saved.
    static const QStringList especies{QStringLiteral("Boleto"),       QStringLiteral("Cartão"),
                                      QStringLiteral("Cheque"),       QStringLiteral("Crediário"),
                                      QStringLiteral("Débito Conta"), QStringLiteral("Duplicata"),
                                      QStringLiteral("Nota avulsa"),  QStringLiteral("Promissória")};
    return especies;
}

QString EspecieTexto(int especie)
{
    // The range test makes -1 or 8 give "Não informado" instead of reading outside the list.
    return especie >= 0 && especie < Especies().size() ? Especies().at(especie) : QStringLiteral("Não informado");
}

QString StatusTexto(int cod)
{
    // The numbers are those made by the case expression in SQLStatus; change the two together.
    switch (cod) {
    case 0:
        return QStringLiteral("PAGO");
    case 1:
        return QStringLiteral("VENCIDO");
    case 2:
        return QStringLiteral("VENCE HOJE");
    case 3:
        return QStringLiteral("PENDENTE");
    case 4:
        return QStringLiteral("CANCELADO");
    default:
        return QString();
    }
}

QString SQLStatus(const QString& a)
{
    // Paid and cancelled are tested before the date, so an instalment paid late shows as paid and
    // not overdue. The argument is the table's alias, put in at each %1, and the query that uses
    // the text must bind :hoje.
    return QStringLiteral("(case when %1.id_situacao = 7 then 0 when %1.id_situacao = 2 then 4 "
                          "when %1.data_vencimento < :hoje then 1 when %1.data_vencimento = :hoje then 2 else 3 end)")
        .arg(a);
}

QList<TParcelaPagar> GerarParcelas(const QDate& emissao, const QString& nota, int especie, const Decimal& valor,
                                   int quantidade, const QString& historico)
{
    QList<TParcelaPagar> r;
    if (quantidade <= 0)
        return r;
    // Each share is cut to two places, so the shares may not add up to the total; the last one
    // absorbs the difference after the loop.
    const Decimal v = valor.dividido(Decimal(quantidade), 2);
    const QString n = nota.trimmed();
    Decimal soma;
    // Each due date is counted from the issue date and not from the one before: issued on 31
    // January, the instalments fall on the last day of February and then again on 31 March.
    for (int i = 1; i <= quantidade; ++i) {
        TParcelaPagar p;
        // QDate::addMonths keeps the day and clamps it to the month's last one.
        p.data_vencimento = emissao.addMonths(i);
        // Note 120 gives 120/1, 120/2 and so on; without a note the document is just the
        // instalment's number.
        p.documento = n.isEmpty() ? QString::number(i) : QStringLiteral("%1/%2").arg(n).arg(i);
        p.especie = especie;
        p.valor = v;
        p.descricao = historico;
        p.nro_parcela = i;
        soma += v;
        r.append(p);
    }
    // For 100.00 in 3, each share is 33.33 and the sum 99.99, so the difference is -0.01 and the
    // last instalment becomes 33.34. The sum is then the original value again.
    const Decimal diferenca = (soma - valor).arredondado(2);
    if (!diferenca.ehZero())
        r.last().valor = v - diferenca;
    return r;
}

QString VerificarImagem(const QByteArray& imagem)
{
    // The picture is optional, so an empty one passes. An empty result means accepted; any other
    // text is the reason to show.
    if (imagem.isEmpty())
        return QString();
    if (imagem.size() > kTamanhoMaximoImagem)
        return QStringLiteral("A imagem selecionada é maior que 5 MB!");
    QBuffer b;
    b.setData(imagem);
    b.open(QIODevice::ReadOnly);
    QImageReader leitor(&b);
    // The content decides, not a file name: the reader has to recognise a format in the bytes
    // themselves.
    if (leitor.format().isEmpty() || !leitor.canRead())
        return QStringLiteral("O arquivo selecionado não é uma imagem válida!");
    return QString();
}

QList<int> IncluirContasPagar(const TContaPagarInclusao& conta, const QList<TParcelaPagar>& parcelas, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    QList<int> ids;
    // One transaction for the whole note: the confirmation comes only after the last insert, so a
    // failure halfway does not leave a note with some of its instalments.
    plat::Transacao transacao(c);
    for (const TParcelaPagar& p : parcelas) {
        Consulta q(c);
        q.definirSQL(QStringLiteral(
            "insert into cpagar (id_empresa, id_fornecedor, data, id_conta, nota, valor_nota, descricao, valor, "
            "data_vencimento, documento, especie, parcela_nota, id_usuario, valor_pago, id_situacao, imagem) values "
            "(:emp, :fornecedor, :data, :conta, :nota, :valor_nota, :descricao, :valor, :vencimento, :documento, "
            ":especie, :parcela, :usuario, 0, 4, :imagem) returning id_cpagar"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("fornecedor"), conta.id_fornecedor);
        q.parametro(QStringLiteral("data"), conta.data);
        q.parametro(QStringLiteral("conta"), conta.id_conta);
        q.parametro(QStringLiteral("nota"), conta.nota);
        q.parametro(QStringLiteral("valor_nota"), dinheiro(conta.valor_nota));
        q.parametro(QStringLiteral("descricao"), p.descricao);
        q.parametro(QStringLiteral("valor"), dinheiro(p.valor));
        q.parametro(QStringLiteral("vencimento"), p.data_vencimento);
        q.parametro(QStringLiteral("documento"), p.documento);
        q.parametro(QStringLiteral("especie"), p.especie);
        q.parametro(QStringLiteral("parcela"), p.nro_parcela);
        q.parametro(QStringLiteral("usuario"), conta.id_usuario);
        // The same picture is stored with each instalment of the note; none is stored as null.
        q.parametro(QStringLiteral("imagem"), conta.imagem.isEmpty() ? QVariant() : QVariant(conta.imagem));
        // Opened as a query, not executed, because "returning" gives back a row with the new key.
        // The ids come out in the order of the instalments.
        q.abrir();
        ids << q.inteiro(QStringLiteral("id_cpagar"));
    }
    transacao.confirmar();
    return ids;
}

QString SQLContasPagar(const TFiltroContasPagar& f)
{
    // Each condition added below that names a parameter needs the same test in VincularFiltro. The
    // left joins keep an instalment in the list when its supplier, account or users are not found.
    QString s = QStringLiteral(
        "select c.id_cpagar, c.data, c.data_vencimento, c.nota, c.documento, c.descricao, c.especie, c.valor, "
        "coalesce(c.valor_pago, 0) as valor_pago, c.valor_nota, c.id_situacao, c.data_pagamento, c.data_cancelamento, "
        "c.id_fornecedor, c.id_conta, c.id_caixa, c.itemcaixaitem, c.id_movimentocc, "
        "f.nome_fantasia as fornecedor, co.descricao as conta_desc, up.usu_002 as usuario_pagamento, "
        "uc.usu_002 as usuario_cancelamento, ")
        + SQLStatus(QStringLiteral("c")) + QStringLiteral(" as cod_status_pag from cpagar c "
        "left join fornecedor f on f.id_fornecedor = c.id_fornecedor and f.id_empresa = c.id_empresa "
        "left join conta co on co.id_conta = c.id_conta and co.id_empresa = c.id_empresa "
        "left join usuarios up on up.usu_001 = c.id_usuario_pagamento "
        "left join usuarios uc on uc.usu_001 = c.id_usuario_cancelamento "
        "where c.id_empresa = :emp");
    if (f.intervalo) {
        // The column comes from the program's own list, never from typed text.
        static const QStringList colunas{QStringLiteral("data"), QStringLiteral("data_vencimento"),
                                         QStringLiteral("data_pagamento"), QStringLiteral("data_cancelamento")};
        // An index outside the list falls back to "data".
        const QString coluna = colunas.value(f.coluna_data, colunas.first());
        // The end is exclusive because VincularFiltro binds midnight of the following day; rows
        // with a time on the last day are thus included.
        s += QStringLiteral(" and c.%1 >= :inicio and c.%1 < :fim").arg(coluna);
    }
    if (!f.texto.trimmed().isEmpty()) {
        if (f.campo_texto == TFiltroContasPagar::Nota)
            s += QStringLiteral(" and c.nota = :nota");
        else if (f.campo_texto == TFiltroContasPagar::Documento)
            s += QStringLiteral(" and c.documento like :texto");
        else
            s += QStringLiteral(" and c.descricao like :texto");
    }
    // A situation without a case here adds no condition, which lists every state.
    switch (f.situacao) {
    case TFiltroContasPagar::NaoPagas:
        s += QStringLiteral(" and c.id_situacao = 4");
        break;
    case TFiltroContasPagar::Vencidas:
        s += QStringLiteral(" and c.id_situacao = 4 and c.data_vencimento <= :agora");
        break;
    case TFiltroContasPagar::Pagas:
        s += QStringLiteral(" and c.id_situacao = 7");
        break;
    case TFiltroContasPagar::Canceladas:
        s += QStringLiteral(" and c.id_situacao = 2");
        break;
    default:
        break;
    }
    if (f.id_fornecedor > 0)
        s += QStringLiteral(" and c.id_fornecedor = :fornecedor");
    if (f.id_conta > 0)
        s += QStringLiteral(" and c.id_conta = :conta");
    // The key breaks ties between equal due dates, so the order stays the same from one run to the
    // next.
    return s + QStringLiteral(" order by c.data_vencimento, c.id_cpagar");
}

void VincularFiltro(Consulta& q, const TFiltroContasPagar& f, const QDate& hoje)
{
    // These two are bound whatever the filter, since the company condition and the status
    // expression are in each query.
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("hoje"), hoje);
    if (f.intervalo) {
        q.parametro(QStringLiteral("inicio"), QDateTime(f.inicio, QTime(0, 0)));
        // For a period ending on the 31st this is 00:00 of the 1st, matching the "<" in the SQL.
        q.parametro(QStringLiteral("fim"), QDateTime(f.fim.addDays(1), QTime(0, 0)));
    }
    const QString texto = f.texto.trimmed();
    if (!texto.isEmpty()) {
        if (f.campo_texto == TFiltroContasPagar::Nota) {
            bool ok = false;
            const int n = texto.toInt(&ok);
            // The note is compared as a number; text that is no int is bound as 0.
            q.parametro(QStringLiteral("nota"), ok ? n : 0);
        } else {
            QString escapado = texto;
            // The backslash must be escaped first, or it would double the ones added for % and _.
            // A typed 10% becomes %10\%%, which looks for the literal text "10%" anywhere in the
            // column.
            escapado.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                .replace(QLatin1Char('%'), QStringLiteral("\\%"))
                .replace(QLatin1Char('_'), QStringLiteral("\\_"));
            q.parametro(QStringLiteral("texto"), QLatin1Char('%') + escapado + QLatin1Char('%'));
        }
    }
    // The last second of the day, 23:59:59, so this filter also takes in what falls due today.
    if (f.situacao == TFiltroContasPagar::Vencidas)
        q.parametro(QStringLiteral("agora"), QDateTime(hoje.addDays(1), QTime(0, 0)).addSecs(-1));
    if (f.id_fornecedor > 0)
        q.parametro(QStringLiteral("fornecedor"), f.id_fornecedor);
    if (f.id_conta > 0)
        q.parametro(QStringLiteral("conta"), f.id_conta);
}

QString SituacaoTexto(int situacao)
{
    // In the order of the situation values used by the filter; value() gives an empty text for a
    // number outside the list.
    static const QStringList s{QStringLiteral("Não Pagas"), QStringLiteral("Vencidas"), QStringLiteral("Pagas"),
                               QStringLiteral("Canceladas"), QStringLiteral("Todas")};
    return s.value(situacao);
}

QString DataTexto(int coluna)
{
    // Same order as the column list in SQLContasPagar, so the caption names the date that is
    // really filtered.
    static const QStringList s{QStringLiteral("Lançamento"), QStringLiteral("Vencimento"), QStringLiteral("Pagamento"),
                               QStringLiteral("Cancelamento")};
    return s.value(coluna);
}

QString InfoFiltro(const TFiltroContasPagar& f)
{
    if (f.intervalo)
        return QStringLiteral("Situação: %1 | Período de %2: %3 a %4")
            .arg(SituacaoTexto(f.situacao), DataTexto(f.coluna_data), f.inicio.toString(QStringLiteral("dd/MM/yyyy")),
                 f.fim.toString(QStringLiteral("dd/MM/yyyy")));
    return QStringLiteral("Situação: %1 | Período de %2: TODOS").arg(SituacaoTexto(f.situacao), DataTexto(f.coluna_data));
}

int CancelarContasPagar(const QList<int>& ids, int id_usuario, Conexao* conexao)
{
    // Nothing selected: return without touching the database.
    if (ids.isEmpty())
        return 0;
    QStringList lista;
    for (int id : ids)
        lista << QString::number(id);
    Consulta q(Conexao::ouPrincipal(conexao));
    // The situation is tested in the update itself, so an instalment paid or cancelled in the
    // meantime is passed over. Unlike paying, this does not refuse the whole batch for it.
    q.definirSQL(QStringLiteral("update cpagar set id_situacao = 2, data_cancelamento = :agora, id_usuario_cancelamento = :usuario "
                                "where id_empresa = :emp and id_cpagar = any(cast(:ids as integer[])) and id_situacao = 4"));
    q.parametro(QStringLiteral("agora"), plat::Agora());
    q.parametro(QStringLiteral("usuario"), id_usuario);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    // An array literal in PostgreSQL's form: ids 3 and 7 give {3,7}, bound as one parameter and
    // cast in the SQL.
    q.parametro(QStringLiteral("ids"), QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}'));
    return q.executar();
}

EContaAlterada::EContaAlterada(const QString& mensagem) : plat::Erro(mensagem) {}

bool AjustarValorPago(TPagamentoConta& p, const Decimal& valor_pago)
{
    // A refused value leaves the payment as it was, here and in the two adjustments below.
    if (valor_pago.sinal() < 0)
        return false;
    p.valor_pago = valor_pago.arredondado(2);
    // The difference is split into discount or surcharge, replacing whatever was there. For an
    // instalment of 100.00, paying 90.00 gives d = -10.00 and a discount of 10.00; paying 110.00
    // gives a surcharge of 10.00. An exact payment sets both to zero.
    const Decimal d = p.valor_pago - p.valor.arredondado(2);
    if (d.sinal() <= 0) {
        p.valor_desconto = -d;
        p.valor_acrescimo = Decimal();
    } else {
        p.valor_desconto = Decimal();
        p.valor_acrescimo = d;
    }
    return true;
}

bool AjustarDesconto(TPagamentoConta& p, const Decimal& desconto)
{
    // A discount equal to the full value is allowed; above it the amount paid could turn negative.
    if (desconto.sinal() < 0 || desconto > p.valor)
        return false;
    p.valor_desconto = desconto.arredondado(2);
    // The surcharge already entered is kept: 100.00 with a discount of 10.00 and a surcharge of
    // 5.00 gives 95.00.
    p.valor_pago = p.valor - p.valor_desconto + p.valor_acrescimo;
    return true;
}

bool AjustarAcrescimo(TPagamentoConta& p, const Decimal& acrescimo)
{
    if (acrescimo.sinal() < 0)
        return false;
    // The discount stays as it is, so the two fields can be filled in either order with the same
    // result.
    p.valor_acrescimo = acrescimo.arredondado(2);
    p.valor_pago = p.valor - p.valor_desconto + p.valor_acrescimo;
    return true;
}

namespace {

// The instalments locked in key order (two terminals never wait on each other in a circle), with
// their state and payment links.
struct TContaTravada {
    int id_situacao = 0;
    int id_caixa = 0;
    int itemcaixaitem = 0;
    int id_movimentocc = 0;
    QString documento;
};

// Must run inside the caller's transaction, since "for update" holds the rows only until it ends.
// Ids that do not exist or belong to another company are simply absent from the result, so callers
// have to check with contains().
QHash<int, TContaTravada> travar(Conexao* c, const QList<int>& ids)
{
    QStringList lista;
    for (int id : ids)
        lista << QString::number(id);
    Consulta q(c);
    // coalesce turns missing links into 0, which is what EstornarContas tests to tell a cash
    // payment from a bank one.
    q.definirSQL(QStringLiteral("select id_cpagar, id_situacao, coalesce(id_caixa, 0) as id_caixa, "
                                "coalesce(itemcaixaitem, 0) as itemcaixaitem, coalesce(id_movimentocc, 0) as id_movimentocc, "
                                "documento from cpagar where id_empresa = :emp and id_cpagar = any(cast(:ids as integer[])) "
                                "order by id_cpagar for update"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("ids"), QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}'));
    q.abrir();
    QHash<int, TContaTravada> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TContaTravada t;
        t.id_situacao = q.inteiro(QStringLiteral("id_situacao"));
        t.id_caixa = q.inteiro(QStringLiteral("id_caixa"));
        t.itemcaixaitem = q.inteiro(QStringLiteral("itemcaixaitem"));
        t.id_movimentocc = q.inteiro(QStringLiteral("id_movimentocc"));
        t.documento = q.texto(QStringLiteral("documento"));
        r.insert(q.inteiro(QStringLiteral("id_cpagar")), t);
    }
    return r;
}

// Returns the instalment to the open state and drops its links to the posting. The account and
// description set by the payment remain. The caller must have read the links before, because they
// are gone afterwards.
void limparPagamento(Conexao* c, int id_cpagar)
{
    Consulta q(c);
    q.definirSQL(QStringLiteral("update cpagar set id_situacao = 4, valor_pago = 0, valor_desconto = 0, valor_acrescimo = 0, "
                                "data_pagamento = null, id_usuario_pagamento = null, id_caixa = null, itemcaixaitem = null, "
                                "id_movimentocc = null where id_empresa = :emp and id_cpagar = :id"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id"), id_cpagar);
    q.executar();
}

}  // namespace

void PagarContas(const QList<TPagamentoConta>& contas, const TOrigemPagamento& origem, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    QList<int> ids;
    for (const TPagamentoConta& p : contas)
        ids << p.id_cpagar;
    plat::Transacao transacao(c);
    // Locked before the check, so no other terminal can pay or cancel these rows between the test
    // and the update.
    const QHash<int, TContaTravada> travadas = travar(c, ids);
    // All instalments are checked before any money moves; one that is missing or no longer open
    // refuses the entire batch.
    for (int id : ids)
        if (!travadas.contains(id) || travadas.value(id).id_situacao != 4)
            throw EContaAlterada(kAlterada);
    for (const TPagamentoConta& p : contas) {
        int id_caixa = 0, item = 0, id_movimento = 0;
        // The payment goes either to the cash register or to the bank account. Whichever is not
        // used keeps its 0 and is stored as null. The connection c is passed on so that the
        // posting belongs to this transaction.
        if (origem.caixa) {
            id_caixa = origem.id_caixa;
            item = LancarItemCaixa(origem.id_caixa, origem.id_formapgto, QStringLiteral("S"), 0, p.id_cpagar,
                                   QStringLiteral("D"), false, 0, 0, 0, origem.observacao, p.valor_pago, c,
                                   origem.id_usuario);
        } else {
            id_movimento = MovimentarContaCorrente(Projeto.iEmp, origem.id_contacorrente, origem.id_usuario, p.valor_pago,
                                                   QStringLiteral("S"), origem.observacao, p.data_pagamento,
                                                   p.id_cpagar, 0, c);
        }
        Consulta q(c);
        q.definirSQL(QStringLiteral(
            "update cpagar set id_conta = :conta, descricao = :descricao, valor_desconto = :desconto, "
            "valor_acrescimo = :acrescimo, valor_pago = :pago, data_pagamento = :data, id_situacao = 7, "
            "id_usuario_pagamento = :usuario, id_caixa = :caixa, itemcaixaitem = :item, id_movimentocc = :movimento "
            "where id_empresa = :emp and id_cpagar = :id"));
        q.parametro(QStringLiteral("conta"), chaveOuNula(p.id_conta));
        q.parametro(QStringLiteral("descricao"), p.descricao);
        q.parametro(QStringLiteral("desconto"), dinheiro(p.valor_desconto));
        q.parametro(QStringLiteral("acrescimo"), dinheiro(p.valor_acrescimo));
        q.parametro(QStringLiteral("pago"), dinheiro(p.valor_pago));
        q.parametro(QStringLiteral("data"), p.data_pagamento);
        q.parametro(QStringLiteral("usuario"), origem.id_usuario);
        // EstornarContas depends on these three links: register and item for cash, movement for
        // the bank.
        q.parametro(QStringLiteral("caixa"), chaveOuNula(id_caixa));
        q.parametro(QStringLiteral("item"), chaveOuNula(item));
        q.parametro(QStringLiteral("movimento"), chaveOuNula(id_movimento));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("id"), p.id_cpagar);
        q.executar();
    }
    transacao.confirmar();
}

int EstornarContas(const QList<int>& ids, int id_caixa_aberto, int id_usuario, const QDateTime& agora, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao transacao(c);
    // The links are taken from the locked rows and not from the caller, whose list may be out of
    // date.
    const QHash<int, TContaTravada> travadas = travar(c, ids);
    // Only paid instalments can be reversed, and again one that is not stops the batch before
    // anything is posted.
    for (int id : ids)
        if (!travadas.contains(id) || travadas.value(id).id_situacao != 7)
            throw EContaAlterada(QStringLiteral("Uma ou mais contas foram alteradas por outro usuário. Nenhum estorno foi feito."));
    int estornadas = 0;
    for (int id : ids) {
        const TContaTravada& t = travadas[id];
        const QString texto = QStringLiteral("Estorno de conta a pagar %1").arg(t.documento);
        if (t.id_caixa == 0 && t.id_movimentocc > 0) {
            // Account and amount come from the original bank movement, so what goes back is what
            // was posted there.
            Consulta m(c);
            m.definirSQL(QStringLiteral("select id_contacorrente, valor from movimentocontacorrente "
                                        "where id_empresa = :emp and id_movimento = :id"));
            m.parametro(QStringLiteral("emp"), Projeto.iEmp);
            m.parametro(QStringLiteral("id"), t.id_movimentocc);
            m.abrir();
            if (m.vazia())
                throw EContaAlterada(QStringLiteral("O movimento bancário %1 não foi encontrado.").arg(t.id_movimentocc));
            // The counter-entry has type "E" against the "S" of the payment, and carries the time
            // of the reversal rather than the payment's date.
            MovimentarContaCorrente(Projeto.iEmp, m.inteiro(QStringLiteral("id_contacorrente")), id_usuario,
                                    m.decimal(QStringLiteral("valor")), QStringLiteral("E"), texto, agora, id, 0, c);
        } else if (t.id_caixa > 0) {
            // Undoing a cash payment needs an open register, even when the payment was made in
            // another one. The exception leaves before the confirmation, so reversals done earlier
            // in the loop are not confirmed either.
            if (id_caixa_aberto <= 0)
                throw ECaixaNaoAberto(t.id_caixa);
            // Paid in the register that is open now: its own item is reversed there.
            if (t.id_caixa == id_caixa_aberto) {
                if (!EstornarCaixaVenda(t.id_caixa, t.itemcaixaitem, Projeto.iEmp, c))
                    throw ECaixaNaoAberto(t.id_caixa);
            } else {
                // Paid in another register: that one is left alone. Its item is read for the
                // payment form, amount and sale links, and a new entry of the opposite type goes
                // into the open register.
                Consulta ci(c);
                ci.definirSQL(QStringLiteral("select id_formapgto, valor, coalesce(antecipado, false) as antecipado, id_venda, "
                                             "item_encerravenda, id_encerravenda from caixaitem "
                                             "where id_empresa = :emp and id_caixa = :caixa and item = :item"));
                ci.parametro(QStringLiteral("emp"), Projeto.iEmp);
                ci.parametro(QStringLiteral("caixa"), t.id_caixa);
                ci.parametro(QStringLiteral("item"), t.itemcaixaitem);
                ci.abrir();
                if (ci.vazia())
                    throw EContaAlterada(
                        QStringLiteral("O movimento %1 do caixa %2 não foi encontrado.").arg(t.itemcaixaitem).arg(t.id_caixa));
                LancarItemCaixa(id_caixa_aberto, ci.inteiro(QStringLiteral("id_formapgto")), QStringLiteral("E"), 0, id,
                                QStringLiteral("C"), ci.logico(QStringLiteral("antecipado")),
                                ci.inteiro(QStringLiteral("item_encerravenda")), ci.inteiro(QStringLiteral("id_encerravenda")),
                                ci.inteiro(QStringLiteral("id_venda")), texto, ci.decimal(QStringLiteral("valor")), c,
                                id_usuario);
            }
        } else {
            // Paid but linked to no posting: there is nothing to reverse, so the instalment stays
            // paid and is not counted. With three ids and one such instalment the result is 2.
            continue;
        }
        // Only after the posting was reversed, so an instalment never reopens with its money still
        // out.
        limparPagamento(c, id);
        ++estornadas;
    }
    transacao.confirmar();
    return estornadas;
}

}  // namespace cpagar
