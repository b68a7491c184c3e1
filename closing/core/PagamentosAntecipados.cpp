#include "PagamentosAntecipados.h"

#include "PostagensVenda.h"
#include "Projeto.h"

#include <Sql.h>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace fechamento {

namespace {

// Holds the sale's row until the transaction ends; false when it is gone or no longer open.
bool travarVendaAberta(Conexao* c, int id_venda)
{
    Consulta q(c);
    q.definirSQL(QStringLiteral("select sit_001 from venda where ven_001 = :venda and emp_001 = :emp for update"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return false;
    const int situacao = q.inteiro(QStringLiteral("sit_001"));
    return situacao != 1 && situacao != 2 && situacao != 3;
}

}  // namespace

QString MensagemAntecipado(TResultadoAntecipado r)
{
    switch (r) {
    case TResultadoAntecipado::Gravado:
        return QString();
    case TResultadoAntecipado::ValorInvalido:
        return QStringLiteral("Valor inválido!");
    case TResultadoAntecipado::AcimaDoSaldo:
        return QStringLiteral("Não é possível fazer esse pagamento pois ele é superior ao valor da venda!");
    case TResultadoAntecipado::VendaAlterada:
    case TResultadoAntecipado::JaEstornado:
        break;
    }
    return QStringLiteral("A situação desta venda foi alterada em outro terminal!");
}

Decimal SaldoAbertoVenda(int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "select coalesce(v.ven_009, 0) - (select coalesce(sum(a.valor), 0) from venda_pag_antecipado a "
        "  where a.id_empresa = v.emp_001 and a.id_venda = v.ven_001 and a.id_situacao = 4 "
        "  and a.id_caixaitem is not null) as saldo "
        "from venda v where v.ven_001 = :venda and v.emp_001 = :emp"));
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    return q.vazia() ? Decimal() : q.decimal(QStringLiteral("saldo"));
}

TResultadoAntecipado GravarPagamentoAntecipado(const TNovoPagamentoAntecipado& p, int& id_venda_pag_antecipado,
                                               Decimal& saldo, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    id_venda_pag_antecipado = 0;
    const Decimal valor = p.valor.arredondado(2);
    if (valor <= Decimal())
        return TResultadoAntecipado::ValorInvalido;

    plat::Transacao transacao(c);
    if (!travarVendaAberta(c, p.id_venda))
        return TResultadoAntecipado::VendaAlterada;
    // The balance the list showed may be stale: another terminal may have paid meanwhile.
    saldo = SaldoAbertoVenda(p.id_venda, c);
    if (valor > saldo)
        return TResultadoAntecipado::AcimaDoSaldo;

    const int id_caixa = Projeto.iIDCaixa;
    const int item = LancarItemCaixa(id_caixa, p.id_formapgto, QStringLiteral("E"), 0, 0, QStringLiteral("V"), true, 0, 0,
                                     p.id_venda, QStringLiteral("Pagamento antecipado ") + p.rotulo_venda + p.observacao,
                                     valor, c);
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, observacao, id_caixa, "
        "id_caixaitem, id_usuario) values (:venda, :emp, :forma, :valor, :obs, :caixa, :item, :usuario) "
        "returning id_venda_pag_antecipado"));
    q.parametro(QStringLiteral("venda"), p.id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("forma"), p.id_formapgto > 0 ? QVariant(p.id_formapgto) : QVariant());
    q.parametro(QStringLiteral("valor"), QVariant::fromValue(valor));
    q.parametro(QStringLiteral("obs"), p.observacao);
    q.parametro(QStringLiteral("caixa"), id_caixa);
    q.parametro(QStringLiteral("item"), item);
    q.parametro(QStringLiteral("usuario"), p.id_usuario > 0 ? QVariant(p.id_usuario) : QVariant());
    q.abrir();
    const int chave = q.inteiro(QStringLiteral("id_venda_pag_antecipado"));
    transacao.confirmar();
    id_venda_pag_antecipado = chave;
    saldo -= valor;
    return TResultadoAntecipado::Gravado;
}

TResultadoAntecipado EstornarPagamentoAntecipado(int id_venda_pag_antecipado, int id_venda, int id_usuario,
                                                 const QString& rotulo_venda, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    plat::Transacao transacao(c);
    if (!travarVendaAberta(c, id_venda))
        return TResultadoAntecipado::VendaAlterada;
    // Only the terminal whose update changed the row posts the exit.
    Consulta q(c);
    q.definirSQL(QStringLiteral(
        "update venda_pag_antecipado set id_situacao = 2, id_usuario = :usuario "
        // a registered delivery payment has no cash entry to answer with an exit
        "where id_venda_pag_antecipado = :chave and id_venda = :venda and id_empresa = :emp and id_situacao = 4 "
        "and id_caixaitem is not null returning id_formapgto, valor, observacao"));
    q.parametro(QStringLiteral("usuario"), id_usuario > 0 ? QVariant(id_usuario) : QVariant());
    q.parametro(QStringLiteral("chave"), id_venda_pag_antecipado);
    q.parametro(QStringLiteral("venda"), id_venda);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return TResultadoAntecipado::JaEstornado;
    LancarItemCaixa(Projeto.iIDCaixa, q.inteiro(QStringLiteral("id_formapgto")), QStringLiteral("S"), 0, 0,
                    QStringLiteral("E"), true, 0, 0, id_venda,
                    QStringLiteral("Estorno do pagamento antecipado ") + rotulo_venda + QStringLiteral(" ")
                        + q.texto(QStringLiteral("observacao")),
                    q.decimal(QStringLiteral("valor")), c);
    transacao.confirmar();
    return TResultadoAntecipado::Gravado;
}

}  // namespace fechamento
