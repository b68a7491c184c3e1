// The round trips to the server of the item entry's writes, counted on the connection: one item
// entered directly (a new line, and one grouped onto it), one order sent in direct mode, and one sent
// from a waiter's working list (a new line with an add-on and a changed line). Each runs on every
// database named in the environment (BancoBench.h), on a sale of its own that is removed afterwards,
// so that the histories of different sizes are seen to cost the same. Fails when one of them takes
// more than the limit (the first argument, default 15).
#include "BancoBench.h"
#include "frmLancamentosProdutos.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

namespace {

using plat::Consulta;
using plat::Conexao;
using plat::Decimal;

void Executar(Conexao* c, const QString& sql, const QList<QPair<QString, QVariant>>& valores = {})
{
    Consulta q(c);
    q.definirSQL(sql);
    for (const auto& [nome, valor] : valores)
        q.parametro(nome, valor);
    q.executar();
}

int NovaVenda(Conexao* c, int emp)
{
    Consulta q(c);
    q.definirSQL(QStringLiteral("insert into venda (emp_001, ven_001, ven_024, ven_025, ven_029, ven_023, sit_001, "
                                " ven_009, ven_015, dat_001_1) "
                                " select :emp, coalesce(max(ven_001),0)+1, 'M', 1, coalesce(max(ven_001),0)+1, 'N', 8, "
                                " 0, 0, localtimestamp from venda where emp_001=:emp returning ven_001"));
    q.parametro(QStringLiteral("emp"), emp);
    q.abrir();
    return q.inteiro(QStringLiteral("ven_001"));
}

// The round trips one action takes.
long long Contar(Conexao* c, const std::function<void()>& acao)
{
    const long long antes = c->idasEVoltas();
    acao();
    return c->idasEVoltas() - antes;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int limite = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15;
    AmbienteBench ambiente;
    if (!LerAmbienteBench(ambiente))
        return 2;
    bool falhou = false;
    std::printf("\n%-44s", "round trips");
    for (const QString& banco : std::as_const(ambiente.bancos))
        std::printf(" %26s", banco.toUtf8().constData());
    std::printf("\n");
    QList<QPair<QString, QList<long long>>> linhas = {{QStringLiteral("direct entry, new line"), {}},
                                                      {QStringLiteral("direct entry, grouped"), {}},
                                                      {QStringLiteral("send, direct mode"), {}},
                                                      {QStringLiteral("send, working list (new + changed)"), {}}};
    try {
        for (const QString& banco : std::as_const(ambiente.bancos)) {
            Conexao* c = ConexaoBench(ambiente, banco);
            const int emp = ambiente.empresa;
            Executar(c, QStringLiteral("insert into opcional (id_empresa, id_opcional, descricao, valor, id_situacao) "
                                       " values (:emp, 999001, 'BENCH', 1.00, 4) on conflict do nothing"),
                     {{QStringLiteral("emp"), emp}});
            const int venda = NovaVenda(c, emp);
            lancamento::TNovoItem item;
            item.emp = emp;
            item.id_venda = venda;
            item.id_material = 1;
            item.quantidade = Decimal(1);
            item.valor_unit = Decimal(10);
            item.valor_total = Decimal(10);
            item.computador = QStringLiteral("BENCH");
            linhas[0].second << Contar(c, [&] { lancamento::GravarItemDireto(item, true, c); });
            linhas[1].second << Contar(c, [&] { lancamento::GravarItemDireto(item, true, c); });
            lancamento::TEnvioPedido direto;
            direto.emp = emp;
            direto.id_venda = venda;
            linhas[2].second << Contar(c, [&] { lancamento::EnviarPedido(direto, c); });

            // The waiter's list as the window holds it: what was loaded, one line changed, one added.
            QList<lancamento::TItemLancamento> lista = lancamento::CarregarItens(emp, venda, c);
            QList<lancamento::TOpcionalLanc> carregados = lancamento::CarregarOpcionais(emp, venda, c);
            QList<lancamento::TOpcionalLanc> pendentes = carregados;
            lista[0].qtdevenda = lista[0].qtdevenda + Decimal(1);
            lista[0].quantidade_impressao = lista[0].quantidade_impressao + Decimal(1);
            lista[0].valor_total = lista[0].valor_total + Decimal(10);
            lancamento::TItemLancamento novo = lista[0];
            novo.carregado.reset();
            novo.nro_item = lancamento::MaiorItem(lista) + 1;
            lista.append(novo);
            lancamento::TOpcionalLanc o;
            o.id_venda = venda;
            o.id_empresa = emp;
            o.id_vendaitem = novo.nro_item;
            o.id_opcional = 999001;
            pendentes << o;
            lancamento::TEnvioPedido envio;
            envio.emp = emp;
            envio.id_venda = venda;
            envio.itens = &lista;
            envio.opcionais = &pendentes;
            envio.opcionaisCarregados = &carregados;
            linhas[3].second << Contar(c, [&] { lancamento::EnviarPedido(envio, c); });

            const QList<QPair<QString, QVariant>> chave{{QStringLiteral("emp"), emp}, {QStringLiteral("venda"), venda}};
            Executar(c, QStringLiteral("delete from vendaitemopcional where id_empresa=:emp and id_venda=:venda"), chave);
            Executar(c, QStringLiteral("delete from vendaitem where emp_001=:emp and ven_001=:venda"), chave);
            Executar(c, QStringLiteral("delete from venda where emp_001=:emp and ven_001=:venda"), chave);
            Executar(c, QStringLiteral("delete from opcional where id_empresa=:emp and id_opcional=999001"),
                     {{QStringLiteral("emp"), emp}});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAIL: %s\n", e.what());
        return 1;
    }
    for (const auto& [nome, contagens] : std::as_const(linhas)) {
        std::printf("%-44s", nome.toUtf8().constData());
        for (long long n : contagens) {
            std::printf(" %26lld", n);
            falhou = falhou || n > limite;
        }
        std::printf("\n");
    }
    FecharConexoesBench();
    if (falhou) {
        std::printf("FAIL: an action of the item entry takes more than %d round trips.\n", limite);
        return 1;
    }
    std::printf("OK: every action of the item entry takes at most %d round trips.\n", limite);
    return 0;
}
