#include "PedidoProducao.h"

#include "ConfigArquivo.h"
#include "Utilitarios.h"

#include <Abortar.h>
#include <Arquivos.h>
#include <Mensagens.h>
#include <PontoPausa.h>
#include <Sql.h>
#include "TiposTrava.h"
#include <VOZaPosPrinter.h>
#include <VOZaTagProcessor.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

using plat::Consulta;
using plat::Decimal;

// How one order reaches its printer exactly once, with several terminals dispatching on one database.
//
// A run claims the items it is going to print in one short transaction and prints after it has
// committed, so no lock is held while a printer (or its time-out) keeps the terminal waiting:
//  - the transaction takes the company's dispatch lock (a terminal that cannot take it leaves the
//    tick to the one claiming now) and claims every pending item with FOR UPDATE SKIP LOCKED, so an
//    item a screen is writing at that moment simply waits for the next tick;
//  - a claimed item is "printed" (ite_008 'S') and still "to print" (ite_011 'S'). No screen or mobile
//    device writes that pair: they send only unprinted items and re-open an item with 'N'/'N', so a
//    claimed item is never sent again and no other terminal picks it up;
//  - after printing, the item gets 'S'/'N' and its printed quantity is taken off quantidade_impressao
//    (a quantity added while it printed stays to be printed); after a failure it goes back to 'N'/'N'.
// The claim is recorded on its items: the terminal, the moment, and a random token. Before its claim
// commits, the run takes a session lock keyed by that token, and gives it back only once every order
// of the claim is settled (printed and marked, or put back). The lock goes with the claiming session,
// however it ends, so each run first takes back, under the dispatch lock, the claims whose lock nobody
// holds, and the unsettled claims of an earlier run of its own session (one that ended in an error):
// their items go back to the queue and are claimed again at once. A claim whose lock another session
// holds is alive, however long its printer takes, and is left alone.
// An order that printed is written down in the terminal's own file before it is marked, so a run that
// takes back its own claim marks it instead of printing it again. A marking that a deadlock or a
// serialisation failure undid is tried again at once. One that still failed is marked by the session's
// next run before it asks for the dispatch lock, and by the terminal before it closes its connection:
// its session holds the claim until then, so no other terminal takes it back meanwhile. A crash between
// printing and marking lets another terminal take the claim back first: at worst that order prints
// once more.

namespace {

const TPapelProducao kPapeis[] = {
    {1, QStringLiteral("BALCAO"), QStringLiteral("CAMIMPBALCAO"), QStringLiteral("CXMODOIMPBALCAO")},
    {2, QStringLiteral("COZINHA"), QStringLiteral("CAMIMPCOZINHA"), QStringLiteral("CXMODOIMPCOZINHA")},
    {3, QStringLiteral("BAR"), QStringLiteral("CAMIMPBAR1"), QStringLiteral("CXMODOIMPBAR")},
    {4, QStringLiteral("SALAO"), QStringLiteral("CAMIMPCOZINHA2"), QString()},
    {5, QStringLiteral("AMBIENTE"), QStringLiteral("CAMIMPBAR2"), QString()},
};

const QString kCRLF = QStringLiteral("\r\n");

// Lines of tag text: each ends with CR LF (pieces that carry their own line breaks keep them).
class TextoLinhas {
public:
    void add(const QString& linha)
    {
        m_texto += linha;
        if (!linha.endsWith(kCRLF))
            m_texto += kCRLF;
    }
    const QString& texto() const { return m_texto; }

private:
    QString m_texto;
};

QString Cabecalho(const TPedidoProducao& p)
{
    if (p.tipoVenda == QLatin1String("M") || p.tipoVenda == QLatin1String("C"))
        return TextoLivre(p.mesaDelivery) + QStringLiteral(" NOME : ") + TextoLivre(p.nomeMesa.toUpper());
    if (p.tipoVenda == QLatin1String("D") && !p.taxaEntrega)
        return TextoLivre(p.mesaDelivery) + QStringLiteral(" - RETIRADA NO BALCÃO");
    return TextoLivre(p.mesaDelivery);
}

// The split-group marks of item i: it opens a group (the previous item is of another group) and it
// closes one (the next item is of another group).
bool AbreFracionado(const QList<TItemProducao>& itens, qsizetype i)
{
    const int g = itens.at(i).itemFracionado;
    return g > 0 && (i == 0 || itens.at(i - 1).itemFracionado != g);
}

bool FechaFracionado(const QList<TItemProducao>& itens, qsizetype i)
{
    const int g = itens.at(i).itemFracionado;
    return g > 0 && (i + 1 >= itens.size() || itens.at(i + 1).itemFracionado != g);
}

// A quantity never loses digits to its column: a wider one pushes the line instead.
QString ColunaQuantidade(const QString& quantidade)
{
    return quantidade.leftJustified(7, QLatin1Char(' '));
}

}  // namespace

const TPapelProducao* PapelProducao(int codigo)
{
    for (const TPapelProducao& p : kPapeis)
        if (p.codigo == codigo)
            return &p;
    return nullptr;
}

QString QuantidadePedidoProducao(int itemFracionado, const std::optional<Decimal>& quantidadeImpressao,
                                 const Decimal& quantidadeVendida)
{
    const Decimal q = quantidadeImpressao && quantidadeImpressao->sinal() > 0 ? *quantidadeImpressao : quantidadeVendida;
    if (itemFracionado > 0) {
        const Decimal r = q.arredondado(3);
        for (int n : {2, 3, 4})
            if (r == Decimal(1).dividido(Decimal(n), 3))
                return QStringLiteral("1/%1").arg(n);
    }
    return q.paraTextoBrasil(3, false);
}

QString TextoPedidoProducao(const TPedidoProducao& pedido, const TFormatoPedidoProducao& formato)
{
    const int largura = formato.largura();
    const QString E = formato.expandido ? QStringLiteral("<e>") : QString();
    const QString fimE = formato.expandido ? QStringLiteral("</e>") : QString();
    TextoLinhas t;

    t.add(QStringLiteral("</zera>\r\n</linha_dupla>\r\n"));
    t.add(E + QStringLiteral("<n>") + Cabecalho(pedido) + QStringLiteral("</n>") + fimE);
    t.add(QStringLiteral("</linha_dupla>") + E);
    t.add(QStringLiteral("EMISSÃO:") + formato.dataHora);
    const QString numero = QStringLiteral("PEDIDO: ") + pedido.nroVenda + QLatin1Char(' ');
    const QString garcom = pedido.itens.isEmpty() ? QString() : pedido.itens.first().garcom;
    t.add(TextoLivreLinhas(QuebrarTextoColunas(garcom, largura - int(numero.size()), numero, false, QString())) + fimE);

    if (pedido.cliente) {
        t.add(E + QStringLiteral("CLIENTE: ") + TextoLivreLinhas(pedido.cliente->nome) + fimE);
        if (formato.enderecoCliente)
            t.add(E + TextoLivreLinhas(pedido.cliente->endereco) + kCRLF + TextoLivreLinhas(pedido.cliente->bairro) + fimE);
    }
    if (pedido.tipoVenda == QLatin1String("D") && pedido.agendamento.isValid())
        t.add(E + QStringLiteral("DATA AGENDAMENTO: ") + pedido.agendamento.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
              + fimE);

    t.add(QStringLiteral("</linha_dupla>") + E);
    t.add(QStringLiteral("CODIGO/DESCRICAO                         QTDE") + fimE);
    t.add(QStringLiteral("</linha_dupla>"));

    const QList<TItemProducao>& itens = pedido.itens;
    for (qsizetype i = 0; i < itens.size(); ++i) {
        const TItemProducao& it = itens.at(i);
        const bool fracionado = it.itemFracionado > 0;
        const bool comDetalhes = !it.ingredientes.isEmpty() || !it.observacoes.isEmpty();
        if (AbreFracionado(itens, i))
            t.add(E + QStringLiteral("</ce><n>") + AlinharTexto(QStringLiteral("ITEM FRACIONADO"), QStringLiteral("C"), largura,
                                                                QStringLiteral("-"))
                  + QStringLiteral("</n>") + fimE + kCRLF + QStringLiteral("</ae>"));
        if (!fracionado && comDetalhes)
            t.add(QStringLiteral("</linha_simples>"));
        t.add(E + QStringLiteral("<n>")
              + TextoLivreLinhas(QuebrarTextoColunas(it.codigoProduto1 + QLatin1Char('-') + it.produto, largura - 7,
                                                     ColunaQuantidade(it.quantidade), true, QString()))
              + fimE + kCRLF + QStringLiteral("</n>"));
        if (!it.ingredientes.isEmpty()) {
            t.add(QStringLiteral("<n>     INGREDIENTES"));
            for (const TIngredienteProducao& ing : it.ingredientes)
                t.add(TextoLivreLinhas(QuebrarTextoColunas(
                    ing.unidade + QLatin1Char(' ') + ing.descricao, formato.colunas - 12,
                    QStringLiteral("     ") + ColunaQuantidade(ing.quantidade.paraTextoBrasil(3, false)), false, QString())));
            t.add(QStringLiteral("</n>"));
        }
        for (const QString& obs : it.observacoes)
            t.add(E + QStringLiteral("<n>") + TextoLivreLinhas(obs) + QStringLiteral("</n>") + fimE);
        if ((!fracionado && comDetalhes) || FechaFracionado(itens, i))
            t.add(QStringLiteral("</linha_simples>"));
    }

    t.add(QStringLiteral("</linha_dupla>") + kCRLF + QStringLiteral("</corte_total>"));
    return t.texto();
}

plat::TRelatorio RelatorioPedidoProducao(const TPedidoProducao& pedido, const TFormatoPedidoProducao& formato)
{
    using plat::TAlinhamento;
    using plat::TBanda;
    using plat::TCelula;
    using plat::TContextoRelatorio;
    using plat::TLinhaRelatorio;

    // Texts of the sale and products are shown as they are, never read as placeholders.
    const auto fixo = [](const QString& texto, double largura = 0, TAlinhamento a = TAlinhamento::Esquerda) {
        return TCelula::Calculada([texto](const TContextoRelatorio&) { return texto; }, largura, a);
    };

    plat::TRelatorio r;
    r.nome = QStringLiteral("Pedido ") + pedido.mesaDelivery;
    r.pagina = plat::TPaginaRelatorio::Bobina(80, 3);
    r.tamanhoFonte = 9;
    r.variaveis.insert(QStringLiteral("sDataHora"), formato.dataHora);

    r.titulo.append(TBanda{fixo(Cabecalho(pedido))}.comFonte(11).comNegrito().comLinhaAcima(TLinhaRelatorio::Dupla));
    r.titulo.append(TBanda{TCelula(QStringLiteral("EMISSÃO: [sDataHora]"))}.comLinhaAcima(TLinhaRelatorio::Dupla));
    const QString garcom = pedido.itens.isEmpty() ? QString() : pedido.itens.first().garcom;
    r.titulo.append(TBanda{fixo(QStringLiteral("PEDIDO: ") + pedido.nroVenda, 28), fixo(garcom)});
    if (pedido.cliente) {
        r.titulo.append(TBanda{fixo(QStringLiteral("CLIENTE: ") + pedido.cliente->nome)});
        if (formato.enderecoCliente) {
            r.titulo.append(TBanda{fixo(pedido.cliente->endereco)});
            r.titulo.append(TBanda{fixo(pedido.cliente->bairro)});
        }
    }
    if (pedido.tipoVenda == QLatin1String("D") && pedido.agendamento.isValid())
        r.titulo.append(TBanda{fixo(QStringLiteral("DATA AGENDAMENTO: ")
                                    + pedido.agendamento.toString(QStringLiteral("dd/MM/yyyy HH:mm")))});
    r.cabecalhoColunas.append(TBanda{TCelula(QStringLiteral("CODIGO/DESCRICAO")),
                                     TCelula(QStringLiteral("QTDE"), 16, TAlinhamento::Direita)}
                                  .comNegrito()
                                  .comLinhaAcima(TLinhaRelatorio::Dupla)
                                  .comLinhaAbaixo(TLinhaRelatorio::Dupla));

    r.detalhe.append(TBanda{TCelula(QStringLiteral("ITEM FRACIONADO"), 0, TAlinhamento::Centro)}
                         .comNegrito()
                         .comLinhaAcima()
                         .quando([](const TContextoRelatorio& c) { return c.valor(QStringLiteral("abre_fracionado")).toBool(); }));
    r.detalhe.append(TBanda{TCelula::Calculada([](const TContextoRelatorio& c) { return c.texto(QStringLiteral("produto")); }),
                            TCelula::Calculada([](const TContextoRelatorio& c) { return c.texto(QStringLiteral("quantidade")); },
                                               16, TAlinhamento::Direita)}
                         .comFonte(10)
                         .comNegrito());

    plat::TSubDetalheRelatorio ingredientes;
    ingredientes.lista = QStringLiteral("ingredientes");
    ingredientes.cabecalho.append(TBanda{TCelula(QStringLiteral("INGREDIENTES"))}.comNegrito());
    ingredientes.detalhe.append(
        TBanda{TCelula::Calculada([](const TContextoRelatorio& c) { return c.texto(QStringLiteral("quantidade")); }, 16),
               TCelula::Calculada([](const TContextoRelatorio& c) { return c.texto(QStringLiteral("descricao")); })});
    r.subdetalhes.append(ingredientes);
    plat::TSubDetalheRelatorio observacoes;
    observacoes.lista = QStringLiteral("observacoes");
    observacoes.detalhe.append(
        TBanda{TCelula::Calculada([](const TContextoRelatorio& c) { return c.texto(QStringLiteral("texto")); })}.comNegrito());
    r.subdetalhes.append(observacoes);
    r.resumo.append(TBanda::Linha(TLinhaRelatorio::Dupla));

    const QList<TItemProducao>& itens = pedido.itens;
    for (qsizetype i = 0; i < itens.size(); ++i) {
        const TItemProducao& it = itens.at(i);
        plat::TRegistroRelatorio& reg = r.adicionar({
            {QStringLiteral("item"), it.item},
            {QStringLiteral("produto"), it.codigoProduto1 + QLatin1Char('-') + it.produto},
            {QStringLiteral("quantidade"), it.quantidade},
            {QStringLiteral("abre_fracionado"), AbreFracionado(itens, i)},
        });
        for (const TIngredienteProducao& ing : it.ingredientes)
            reg.detalhes[QStringLiteral("ingredientes")].append(
                {{QStringLiteral("quantidade"), ing.quantidade.paraTextoBrasil(3, false)},
                 {QStringLiteral("descricao"), ing.unidade + QLatin1Char(' ') + ing.descricao}});
        for (const QString& obs : it.observacoes)
            reg.detalhes[QStringLiteral("observacoes")].append({{QStringLiteral("texto"), obs}});
    }
    return r;
}

void LerIngredientesProducao(plat::Conexao& conexao, int empresa, TPedidoProducao& pedido)
{
    QMap<int, QList<TIngredienteProducao>> porProduto;
    Consulta qi(&conexao);
    qi.definirSQL(QStringLiteral(
        "select c.descricao, mc.quantidade, u.uni_003 "
        "  from materiais_composicao mc "
        "  join composicao c on c.id_empresa = mc.id_empresa and c.id_composicao = mc.id_composicao "
        "  left join unidades u on u.emp_001 = c.id_empresa and u.uni_001 = c.id_unidade "
        " where mc.id_empresa = :emp and mc.id_material = :mat "
        " order by c.descricao, c.id_composicao"));
    for (TItemProducao& it : pedido.itens) {
        if (!porProduto.contains(it.codigoProduto)) {
            qi.fechar();
            qi.parametro(QStringLiteral("emp"), empresa);
            qi.parametro(QStringLiteral("mat"), it.codigoProduto);
            qi.abrir();
            QList<TIngredienteProducao> lista;
            for (; !qi.fim(); qi.proximo())
                lista.append({qi.texto(QStringLiteral("descricao")), qi.decimal(QStringLiteral("quantidade")),
                              qi.texto(QStringLiteral("uni_003"))});
            porProduto.insert(it.codigoProduto, lista);
        }
        it.ingredientes = porProduto.value(it.codigoProduto);
    }
}

TPedidoProducao LerPedidoProducao(plat::Conexao& conexao, int empresa, int idVenda, const QList<int>& itens,
                                  bool ingredientes)
{
    TPedidoProducao p;
    p.idVenda = idVenda;
    Consulta q(&conexao);
    q.definirSQL(QStringLiteral(
        "select ven.ven_024, ven.ven_026, ven.ven_027, ven.ven_029, ven.cli_001, ven.b_taxa_entrega, "
        "       ven.data_agendamento, ven.hora_agendamento, mes.mes_002, "
        "       ite.ite_001, ite.ite_013, ite.mat_001, mat.mat_004, mat.mat_003, ite.ite_006, usu.usu_002 as nome_garcom, "
        "       ite.item_fracionado, ite.quantidade_impressao, ite.ite_002, ite.b_venda_tamanho, ite.tamanho, "
        "       case ite.tamanho when 'P' then dtm.tamanho_p when 'M' then dtm.tamanho_m when 'G' then dtm.tamanho_g "
        "                        when 'GG' then dtm.tamanho_gg when 'E' then dtm.tamanho_extra end as nome_tamanho "
        "  from vendaitem ite "
        "  join venda ven on ven.emp_001 = ite.emp_001 and ven.ven_001 = ite.ven_001 "
        "  left join materiais mat on mat.emp_001 = ite.emp_001 and mat.mat_001 = ite.mat_001 "
        "  left join mesa mes on mes.emp_001 = ven.emp_001 and mes.mes_001 = ven.ven_025 "
        "  left join usuarios usu on usu.usu_001 = ite.gar_001 "
        "  left join desc_tamanho_material dtm on dtm.id_empresa = ite.emp_001 "
        " where ite.emp_001 = :emp and ite.ven_001 = :ven and ite.sit_001 = 4 "
        "   and ite.ite_001 = any(cast(:itens as integer[])) "
        " order by ite.ite_001"));
    q.parametro(QStringLiteral("emp"), empresa);
    q.parametro(QStringLiteral("ven"), idVenda);
    q.parametro(QStringLiteral("itens"), ArraySqlInteiros(itens));
    q.abrir();
    if (q.vazia())
        return p;

    p.tipoVenda = q.texto(QStringLiteral("ven_024"));
    if (p.tipoVenda == QLatin1String("M"))
        p.mesaDelivery = q.texto(QStringLiteral("mes_002"));
    else if (p.tipoVenda == QLatin1String("D"))
        p.mesaDelivery = QStringLiteral("DELIVERY");
    else if (p.tipoVenda == QLatin1String("C"))
        p.mesaDelivery = QStringLiteral("COMANDA ") + q.texto(QStringLiteral("ven_026"));
    else
        p.mesaDelivery = QStringLiteral("VENDA");
    p.nroVenda = q.texto(QStringLiteral("ven_029"));
    p.nomeMesa = q.texto(QStringLiteral("ven_027"));
    p.taxaEntrega = q.logico(QStringLiteral("b_taxa_entrega"));
    if (!q.nulo(QStringLiteral("data_agendamento"))) {
        const QDateTime d = q.dataHora(QStringLiteral("data_agendamento"));
        p.agendamento = q.nulo(QStringLiteral("hora_agendamento")) ? d : QDateTime(d.date(), q.hora(QStringLiteral("hora_agendamento")));
    }
    const bool temCliente = !q.nulo(QStringLiteral("cli_001"));
    const int cliente = q.inteiro(QStringLiteral("cli_001"));

    for (; !q.fim(); q.proximo()) {
        TItemProducao it;
        it.item = q.inteiro(QStringLiteral("ite_001"));
        it.codigoImpressora = q.inteiro(QStringLiteral("ite_013"));
        it.codigoProduto = q.inteiro(QStringLiteral("mat_001"));
        it.codigoProduto1 = q.texto(QStringLiteral("mat_004"));
        it.produto = q.texto(QStringLiteral("mat_003"));
        if (q.logico(QStringLiteral("b_venda_tamanho"))) {
            QString nome = q.texto(QStringLiteral("nome_tamanho")).trimmed();
            if (nome.isEmpty())
                nome = q.texto(QStringLiteral("tamanho")).trimmed();
            it.produto += QStringLiteral(" (") + nome + QLatin1Char(')');
        }
        it.observacao = q.texto(QStringLiteral("ite_006"));
        const QString garcom = q.texto(QStringLiteral("nome_garcom"));
        if (!q.nulo(QStringLiteral("nome_garcom")))
            it.garcom = QStringLiteral("GARÇOM: ") + garcom;
        it.itemFracionado = q.inteiro(QStringLiteral("item_fracionado"));
        std::optional<Decimal> impressao;
        if (!q.nulo(QStringLiteral("quantidade_impressao")))
            impressao = q.decimal(QStringLiteral("quantidade_impressao"));
        it.quantidade = QuantidadePedidoProducao(it.itemFracionado, impressao, q.decimal(QStringLiteral("ite_002")));
        if (!it.observacao.trimmed().isEmpty())
            it.observacoes << QStringLiteral("OBS.: ") + it.observacao;
        p.itens.append(it);
    }

    // Add-ons: a split item's parts all carry them, so they are shown once, on the group's last item.
    Consulta qo(&conexao);
    qo.definirSQL(QStringLiteral(
        "select vo.id_vendaitem, o.descricao "
        "  from vendaitemopcional vo "
        "  join opcional o on o.id_empresa = vo.id_empresa and o.id_opcional = vo.id_opcional "
        " where vo.id_empresa = :emp and vo.id_venda = :ven and vo.id_vendaitem = any(cast(:itens as integer[])) "
        " order by vo.id_vendaitem, vo.id_opcional"));
    qo.parametro(QStringLiteral("emp"), empresa);
    qo.parametro(QStringLiteral("ven"), idVenda);
    qo.parametro(QStringLiteral("itens"), ArraySqlInteiros(itens));
    qo.abrir();
    QMap<int, QStringList> opcionais;
    for (; !qo.fim(); qo.proximo())
        opcionais[qo.inteiro(QStringLiteral("id_vendaitem"))] << qo.texto(QStringLiteral("descricao"));
    QStringList doGrupo;
    for (qsizetype i = 0; i < p.itens.size(); ++i) {
        TItemProducao& it = p.itens[i];
        const QStringList proprios = opcionais.value(it.item);
        if (it.itemFracionado <= 0) {
            for (const QString& o : proprios)
                it.observacoes << QStringLiteral("OPC.: ") + o;
            continue;
        }
        if (AbreFracionado(p.itens, i))
            doGrupo.clear();
        for (const QString& o : proprios)
            if (!doGrupo.contains(o))
                doGrupo << o;
        if (FechaFracionado(p.itens, i))
            for (const QString& o : std::as_const(doGrupo))
                it.observacoes << QStringLiteral("OPC.: ") + o;
    }

    if (ingredientes)
        LerIngredientesProducao(conexao, empresa, p);

    if (temCliente) {
        Consulta qc(&conexao);
        qc.definirSQL(QStringLiteral("select cli_002, cep_004, cep_003 from clientes where emp_001 = :emp and cli_001 = :cli"));
        qc.parametro(QStringLiteral("emp"), empresa);
        qc.parametro(QStringLiteral("cli"), cliente);
        qc.abrir();
        if (!qc.vazia())
            p.cliente = TClienteProducao{qc.texto(QStringLiteral("cli_002")), qc.texto(QStringLiteral("cep_004")),
                                         qc.texto(QStringLiteral("cep_003"))};
    }
    return p;
}

// ---- The run ----

namespace {

struct ItemReservado {
    int item = 0;
    Decimal quantidade;  // quantidade_impressao when claimed (0 when empty)
    // What the order prints: the quantities as claimed, not as a screen may have changed them since.
    std::optional<Decimal> impressao;
    Decimal vendida;
};

// The claimed items of one sale and printer code.
struct PedidoReservado {
    int empresa = 0;
    int venda = 0;
    int codigo = 0;
    std::int32_t reserva = 0;  // the claim's token (vendaitem.reserva_producao)
    QList<ItemReservado> itens;

    QList<int> numeros() const
    {
        QList<int> n;
        for (const ItemReservado& i : itens)
            n << i.item;
        return n;
    }
};

// The terminal's file of the orders printed and not yet marked: a JSON list, replaced atomically. An
// entry of an older program (no token) names no claim that can still be found, and is dropped.
QList<PedidoReservado> LerDiario(const QString& arquivo)
{
    QList<PedidoReservado> r;
    QFile f(arquivo);
    if (!f.exists())
        return r;
    if (!f.open(QIODevice::ReadOnly))
        throw plat::Erro(QStringLiteral("Não foi possível ler \"%1\": %2").arg(arquivo, f.errorString()));
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &erro);
    f.close();
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) {
        // Kept aside for whoever looks into it; the run goes on without it.
        const QString aparte = arquivo + QStringLiteral(".invalido");
        QFile::remove(aparte);
        QFile::rename(arquivo, aparte);
        throw plat::Erro(QStringLiteral("O registro de pedidos em impressão \"%1\" estava danificado e foi guardado como \"%2\".")
                             .arg(arquivo, aparte));
    }
    for (const QJsonValue& v : doc.object().value(QStringLiteral("pedidos")).toArray()) {
        const QJsonObject o = v.toObject();
        PedidoReservado p;
        p.empresa = o.value(QStringLiteral("empresa")).toInt();
        p.venda = o.value(QStringLiteral("venda")).toInt();
        p.codigo = o.value(QStringLiteral("impressora")).toInt();
        p.reserva = static_cast<std::int32_t>(o.value(QStringLiteral("reserva")).toInteger());
        for (const QJsonValue& iv : o.value(QStringLiteral("itens")).toArray()) {
            const QJsonObject io = iv.toObject();
            ItemReservado i;
            i.item = io.value(QStringLiteral("item")).toInt();
            i.quantidade = Decimal::deTexto(io.value(QStringLiteral("quantidade")).toString());
            p.itens.append(i);
        }
        r.append(p);
    }
    return r;
}

void GravarDiario(const QString& arquivo, const QList<PedidoReservado>& pedidos)
{
    if (pedidos.isEmpty()) {
        if (QFile::exists(arquivo) && !QFile::remove(arquivo))
            throw plat::Erro(QStringLiteral("Não foi possível apagar \"%1\".").arg(arquivo));
        return;
    }
    QJsonArray lista;
    for (const PedidoReservado& p : pedidos) {
        QJsonArray itens;
        for (const ItemReservado& i : p.itens)
            itens.append(QJsonObject{{QStringLiteral("item"), i.item}, {QStringLiteral("quantidade"), i.quantidade.paraTexto()}});
        lista.append(QJsonObject{{QStringLiteral("empresa"), p.empresa},
                                 {QStringLiteral("venda"), p.venda},
                                 {QStringLiteral("impressora"), p.codigo},
                                 {QStringLiteral("reserva"), p.reserva},
                                 {QStringLiteral("itens"), itens}});
    }
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw plat::Erro(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(arquivo, f.errorString()));
    // Like every file under CONF, readable by its owner only.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("pedidos"), lista}}).toJson(QJsonDocument::Indented));
    if (!f.commit())
        throw plat::Erro(QStringLiteral("Não foi possível gravar \"%1\": %2").arg(arquivo, f.errorString()));
}

// One run at a time per program folder: its claims file is that run's alone. The lock is the system's
// lock on an open file (plat::TravaArquivo): a lock file that names its owner in its contents is left
// empty by a terminal killed, or cut off by a power failure, while it takes it, and then nothing
// tells that the owner is gone, and no later run of the folder would print anything, ever. Null
// while another run of the folder holds it.
std::unique_ptr<plat::TravaArquivo> TravarDiario(const QString& arquivo)
{
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    const QString nome = arquivo + QStringLiteral(".lock");
    auto trava = std::make_unique<plat::TravaArquivo>(nome, false);
    if (trava->travada())
        return trava;
    if (trava->falhouAoAbrir())
        throw plat::Erro(QStringLiteral("Não foi possível abrir \"%1\": %2").arg(nome, plat::TextoErrno(trava->erro())));
    if (trava->erro() == EWOULDBLOCK)
        return nullptr;
    throw plat::Erro(QStringLiteral("Não foi possível travar \"%1\": %2").arg(nome, plat::TextoErrno(trava->erro())));
}

// Printed: the claim ends as "printed, not to print", and the quantity printed is no longer owed. An
// item re-opened while it printed ('N'/'N' with more to print) keeps its flags and the rest of its
// quantity; an item already marked printed, or claimed since by another run, is left alone.
void MarcarImpresso(plat::Conexao& c, const PedidoReservado& p)
{
    plat::Transacao tr(&c);
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "update vendaitem set ite_011 = case when ite_008 = 'S' then 'N' else ite_011 end, "
        "       quantidade_impressao = greatest(coalesce(quantidade_impressao, 0) - :qtd, 0), "
        "       reserva_producao = null, reserva_terminal = null, reserva_data_hora = null "
        " where emp_001 = :emp and ven_001 = :ven and ite_001 = :ite and reserva_producao = :res "
        "   and not (ite_008 = 'S' and ite_011 = 'N')"));
    for (const ItemReservado& i : p.itens) {
        q.parametro(QStringLiteral("qtd"), QVariant::fromValue(i.quantidade));
        q.parametro(QStringLiteral("emp"), p.empresa);
        q.parametro(QStringLiteral("ven"), p.venda);
        q.parametro(QStringLiteral("ite"), i.item);
        q.parametro(QStringLiteral("res"), p.reserva);
        q.executar();
    }
    plat::PontoPausa("despacho.marcacao");
    tr.confirmar();
}

// Deadlock and serialisation failures: the server undid the whole transaction, which may simply run
// again.
bool Repetivel(const plat::ErroBanco& e)
{
    return e.codigo() == QLatin1String("40P01") || e.codigo() == QLatin1String("40001");
}

const int kTentativasMarcacao = 5;

// The mark of an order that printed, in its own short transaction, tried again a few times when the
// server undid it. Left unmarked, the order stays claimed by this session until it is marked from the
// claims file.
void MarcarImpressoRepetindo(plat::Conexao& c, const PedidoReservado& p)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            MarcarImpresso(c, p);
            return;
        } catch (const plat::ErroBanco& e) {
            if (!Repetivel(e) || c.emTransacao() || tentativa >= kTentativasMarcacao)
                throw;
        }
    }
}

// The orders of the claims file whose claim this session still holds (a run of its own ended between
// printing and marking): marked now, whoever holds the dispatch lock, since no other terminal takes
// back a claim whose lock is held. The file keeps the rest for the claiming transaction to judge.
void MarcarImpressosDaSessao(plat::Conexao& c, const QString& arquivo, QList<PedidoReservado>& diario)
{
    QMap<std::int32_t, bool> daSessao;
    QList<PedidoReservado> restantes;
    for (const PedidoReservado& p : std::as_const(diario)) {
        if (p.reserva != 0 && !daSessao.contains(p.reserva))
            daSessao.insert(p.reserva,
                            DetentorDaTrava(c, TipoTrava::ReservaCozinha, p.reserva) == plat::DetentorTrava::EstaSessao);
        if (p.reserva != 0 && daSessao.value(p.reserva))
            MarcarImpressoRepetindo(c, p);
        else
            restantes.append(p);
    }
    if (restantes.size() != diario.size()) {
        diario = restantes;
        GravarDiario(arquivo, diario);
    }
}

// Not printed: the claimed items are not printed and not to print, until they are sent again. Only
// items still as this claim left them; one re-opened in the meantime already owes what did not print.
void DevolverNaoImpresso(plat::Conexao& c, const PedidoReservado& p)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        " UPDATE VENDAITEM SET ITE_008 = 'N', ITE_011 = 'N', "
        "        RESERVA_PRODUCAO = NULL, RESERVA_TERMINAL = NULL, RESERVA_DATA_HORA = NULL "
        "  WHERE VEN_001 = :VEN  AND ITE_013 = :IMP  AND EMP_001 = :EMP "
        "   AND ITE_001 = any(cast(:ITENS as integer[])) AND ITE_008 = 'S' AND ITE_011 = 'S' AND RESERVA_PRODUCAO = :RES"));
    q.parametro(QStringLiteral("VEN"), p.venda);
    q.parametro(QStringLiteral("IMP"), p.codigo);
    q.parametro(QStringLiteral("EMP"), p.empresa);
    q.parametro(QStringLiteral("ITENS"), ArraySqlInteiros(p.numeros()));
    q.parametro(QStringLiteral("RES"), p.reserva);
    q.executar();
}

// A claim taken back: its items go back to the queue (sent, not printed). Items a screen holds at this
// moment are taken back by a later run. No token: a claim recorded by no run of this program.
void DevolverAFila(plat::Conexao& c, int empresa, std::optional<std::int32_t> reserva)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "update vendaitem ite set ite_008 = 'N', reserva_producao = null, reserva_terminal = null, reserva_data_hora = null "
        "  from (select emp_001, ven_001, ite_001 from vendaitem "
        "         where emp_001 = :emp and ite_008 = 'S' and ite_011 = 'S' and ")
                 + (reserva ? QStringLiteral("reserva_producao = :res") : QStringLiteral("reserva_producao is null"))
                 + QStringLiteral(
                     "           for update skip locked) r "
                     " where ite.emp_001 = r.emp_001 and ite.ven_001 = r.ven_001 and ite.ite_001 = r.ite_001"));
    q.parametro(QStringLiteral("emp"), empresa);
    if (reserva)
        q.parametro(QStringLiteral("res"), *reserva);
    q.executar();
}

// What a claiming transaction leaves for after its commit.
struct Reserva {
    std::int32_t token = 0;           // this run's claim; 0 when it claimed nothing
    QList<PedidoReservado> pedidos;   // by sale, then printer code
    QList<std::int32_t> liberar;      // the session locks of earlier runs of this session, now settled
};

// This terminal's run, for the order screens that tell when nobody prints (PedidosProducaoSemImpressao).
// Under the dispatch lock, so two programs under one computer name take turns on their row.
void RegistrarExecucao(plat::Conexao& c, const TTerminalProducao& t, int nOpcao)
{
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "insert into terminal_producao (id_empresa, terminal, opcao, data_hora_execucao) "
        "values (:emp, :terminal, :opcao, localtimestamp) "
        "on conflict (id_empresa, terminal) do update set opcao = excluded.opcao, "
        "  data_hora_execucao = excluded.data_hora_execucao"));
    q.parametro(QStringLiteral("emp"), t.empresa);
    q.parametro(QStringLiteral("terminal"), t.terminal);
    q.parametro(QStringLiteral("opcao"), nOpcao);
    q.executar();
}

// The claiming transaction. `token` is this run's lock, once taken; `confirmado` tells that the claim
// committed.
bool ReservarNaTransacao(const TTerminalProducao& t, int nOpcao, Reserva& r, QList<PedidoReservado>& diario,
                         std::int32_t& token, bool& confirmado)
{
    plat::Conexao& c = *t.conexao;
    plat::Transacao tr(&c);
    if (!TentarTravarNaTransacao(c, TipoTrava::DespachoCozinha, t.empresa))
        return false;
    RegistrarExecucao(c, t, nOpcao);

    // The orders this terminal printed and did not mark: marked now, unless their claim is alive (a
    // token taken since by another session: judged on a later run). Claims taken back by another
    // terminal no longer carry the token, and are not touched.
    QList<PedidoReservado> restantes;
    QMap<std::int32_t, plat::DetentorTrava> detentores;
    const auto detentor = [&](std::int32_t token) {
        if (!detentores.contains(token))
            detentores.insert(token, DetentorDaTrava(c, TipoTrava::ReservaCozinha, token));
        return detentores.value(token);
    };
    for (const PedidoReservado& p : std::as_const(diario)) {
        if (p.reserva == 0 || p.empresa != t.empresa) {
            if (p.reserva != 0)
                restantes.append(p);  // another company's: its own runs settle it
            continue;
        }
        if (detentor(p.reserva) == plat::DetentorTrava::OutraSessao)
            restantes.append(p);
        else
            MarcarImpresso(c, p);
    }

    // The claims of the company: alive, or taken back.
    QList<std::optional<std::int32_t>> tokens;
    {
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select distinct reserva_producao from vendaitem "
                                    " where emp_001 = :emp and ite_008 = 'S' and ite_011 = 'S'"));
        q.parametro(QStringLiteral("emp"), t.empresa);
        q.abrir();
        for (; !q.fim(); q.proximo())
            tokens.append(q.nulo(QStringLiteral("reserva_producao"))
                              ? std::nullopt
                              : std::optional<std::int32_t>(q.inteiro(QStringLiteral("reserva_producao"))));
    }
    QList<std::int32_t> emUso;
    for (const std::optional<std::int32_t>& token : std::as_const(tokens)) {
        if (!token) {
            DevolverAFila(c, t.empresa, std::nullopt);
            continue;
        }
        emUso.append(*token);
        const plat::DetentorTrava d = detentor(*token);
        if (d == plat::DetentorTrava::OutraSessao)
            continue;
        DevolverAFila(c, t.empresa, *token);
        if (d == plat::DetentorTrava::EstaSessao)
            r.liberar.append(*token);
    }

    // This run's token: its lock is taken before any item carries it, and a token of a claim still in
    // the table is never chosen again, so the lock speaks for this claim alone.
    while (token == 0) {
        const std::int32_t candidato =
            QRandomGenerator::global()->bounded(1, std::numeric_limits<std::int32_t>::max());
        if (!emUso.contains(candidato) && !detentores.contains(candidato)
            && TentarTravarNaSessao(c, TipoTrava::ReservaCozinha, candidato))
            token = candidato;
    }

    // The pending items: live lines of dispatched sales sent and not yet printed. The three item
    // conditions keep these literal values, so the partial index of pending lines serves the query.
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "update vendaitem ite set ite_008 = 'S', reserva_producao = :res, reserva_terminal = :terminal, "
        "       reserva_data_hora = localtimestamp "
        "  from (select i.emp_001, i.ven_001, i.ite_001 "
        "          FROM VENDA VEN "
        "          join vendaitem i on i.emp_001 = VEN.emp_001 and i.ven_001 = VEN.ven_001 "
        "         WHERE VEN.VEN_024 in ('M', 'D', 'B', 'C') AND VEN.VEN_023 = 'N' AND VEN.EMP_001 = :emp "
        "           AND i.ITE_013 in (1,2,3,4,5) AND i.ITE_008 = 'N' AND i.SIT_001 = 4 AND i.ITE_011 = 'S' ")
                 + (nOpcao == 2 ? QStringLiteral(" AND i.ITE_COMP = :terminal ") : QString())
                 + QStringLiteral(
                     "         for update of i skip locked) pend "
                     " where ite.emp_001 = pend.emp_001 and ite.ven_001 = pend.ven_001 and ite.ite_001 = pend.ite_001 "
                     "returning ite.ven_001, ite.ite_013, ite.ite_001, ite.quantidade_impressao, ite.ite_002"));
    q.parametro(QStringLiteral("res"), token);
    q.parametro(QStringLiteral("terminal"), t.terminal);
    q.parametro(QStringLiteral("emp"), t.empresa);
    q.abrir();

    QMap<std::pair<int, int>, PedidoReservado> porPar;
    for (; !q.fim(); q.proximo()) {
        const std::pair<int, int> par{q.inteiro(QStringLiteral("ven_001")), q.inteiro(QStringLiteral("ite_013"))};
        PedidoReservado& p = porPar[par];
        p.empresa = t.empresa;
        p.venda = par.first;
        p.codigo = par.second;
        p.reserva = token;
        ItemReservado i;
        i.item = q.inteiro(QStringLiteral("ite_001"));
        i.quantidade = q.decimal(QStringLiteral("quantidade_impressao"));
        if (!q.nulo(QStringLiteral("quantidade_impressao")))
            i.impressao = i.quantidade;
        i.vendida = q.decimal(QStringLiteral("ite_002"));
        p.itens.append(i);
    }
    for (PedidoReservado& p : porPar) {
        std::sort(p.itens.begin(), p.itens.end(), [](const ItemReservado& a, const ItemReservado& b) { return a.item < b.item; });
        r.pedidos.append(p);
    }
    if (r.pedidos.isEmpty()) {
        DestravarNaSessao(c, TipoTrava::ReservaCozinha, token);  // no item carries it
        token = 0;
    } else {
        // A terminal that drops off the network (a power cut) leaves its session, and so its claim,
        // open until the server notices; probing the idle connection makes that about a minute
        // instead of the system's hours. (Without effect over a local socket, where nothing is lost.)
        Consulta k(&c);
        k.definirSQL(QStringLiteral("select set_config('tcp_keepalives_idle', '30', false), "
                                    "set_config('tcp_keepalives_interval', '10', false), "
                                    "set_config('tcp_keepalives_count', '3', false)"));
        k.abrir();
    }
    r.token = token;
    tr.confirmar();
    confirmado = true;

    // Only now: had the transaction failed, the claims they settled would still be theirs.
    for (std::int32_t antigo : std::as_const(r.liberar))
        DestravarNaSessao(c, TipoTrava::ReservaCozinha, antigo);
    if (restantes.size() != diario.size()) {
        diario = restantes;
        GravarDiario(t.arquivoDiario, diario);
    }
    return true;
}

// The claim: one short transaction. False when another terminal is claiming right now. `diario` is the
// terminal's file of printed orders, brought up to date.
bool Reservar(const TTerminalProducao& t, int nOpcao, Reserva& r, QList<PedidoReservado>& diario)
{
    std::int32_t token = 0;
    bool confirmado = false;
    try {
        return ReservarNaTransacao(t, nOpcao, r, diario, token, confirmado);
    } catch (...) {
        // A claim that did not commit leaves no item carrying its token: its lock goes. (On a broken
        // connection the lock has gone with the session already.)
        if (token != 0 && !confirmado) {
            try {
                DestravarNaSessao(*t.conexao, TipoTrava::ReservaCozinha, token);
            } catch (const plat::EAbort&) {
                throw;
            } catch (const std::exception&) {
            }
        }
        throw;
    }
}

}  // namespace

void DespacharPedidosProducao(const TTerminalProducao& t, int nOpcao)
{
    if (nOpcao != 1 && nOpcao != 2)
        return;
    // Inside a caller's transaction the claim would stay uncommitted, and its lock held, while the
    // printers print.
    if (t.conexao->emTransacao())
        throw plat::Erro(QStringLiteral("Os pedidos de produção não podem ser impressos durante uma transação."));
    const std::unique_ptr<plat::TravaArquivo> travaLocal = TravarDiario(t.arquivoDiario);
    if (!travaLocal)
        return;

    const QString& cfg = t.arquivoConfig;
    const bool ingredientesMesa = LerConfigLogico(QStringLiteral("CKIMPRIMIRINGREDIENTESCOZINHAMESA"), cfg, false);
    const bool ingredientesDelivery = LerConfigLogico(QStringLiteral("CKIMPRIMIRINGREDIENTESCOZINHADELIVERY"), cfg, false);
    const bool ingredientesComanda = LerConfigLogico(QStringLiteral("CKIMPRIMIRINGREDIENTESCOZINHACOMANDA"), cfg, false);
    const bool replicar = LerConfigLogico(QStringLiteral("CKREPLICAIMPRESSAOCOZINHA"), cfg, false);
    const bool enderecoCliente = LerConfigLogico(QStringLiteral("CKIMPRIMIRDADOSENDCLIENTECOZINHADELIVERY"), cfg, false);
    const int vias = qMax(1, LerConfigInteiro(QStringLiteral("EDQTDEVIASPRODUCAO"), cfg, 1));
    const bool expandido = LerConfigLogico(QStringLiteral("CKIMPRESSAOPRODUCAOEXPANDIDO"), cfg, false);

    QList<PedidoReservado> diario = LerDiario(t.arquivoDiario);
    MarcarImpressosDaSessao(*t.conexao, t.arquivoDiario, diario);
    Reserva reserva;
    if (!Reservar(t, nOpcao, reserva, diario))
        return;
    const QList<PedidoReservado>& pedidos = reserva.pedidos;
    if (t.aposReservar)
        t.aposReservar();

    // With replication every printer of a sale receives the items of all the sale's pending codes.
    QMap<int, QList<int>> itensVenda;
    QMap<std::pair<int, int>, ItemReservado> reservados;
    for (const PedidoReservado& p : std::as_const(pedidos)) {
        itensVenda[p.venda] += p.numeros();
        for (const ItemReservado& i : p.itens)
            reservados.insert({p.venda, i.item}, i);
    }

    for (const PedidoReservado& reservado : std::as_const(pedidos)) {
        const TPapelProducao* papel = PapelProducao(reservado.codigo);
        const QString nomeImpressora = LerConfigTexto(papel->chaveImpressora, cfg);
        const int colunas = LerConfigInteiro(QStringLiteral("COLUNAS"), t.arquivoImpressora(papel->papel), 0);
        const QDateTime agora = t.agora ? t.agora() : QDateTime::currentDateTime();

        QList<int> itens = replicar ? itensVenda.value(reservado.venda) : reservado.numeros();
        std::sort(itens.begin(), itens.end());
        TPedidoProducao pedido = LerPedidoProducao(*t.conexao, t.empresa, reservado.venda, itens, false);
        // Counter sales never list ingredients.
        const bool ingredientes = (pedido.tipoVenda == QLatin1String("M") && ingredientesMesa)
                                  || (pedido.tipoVenda == QLatin1String("D") && ingredientesDelivery)
                                  || (pedido.tipoVenda == QLatin1String("C") && ingredientesComanda);
        if (ingredientes)
            LerIngredientesProducao(*t.conexao, t.empresa, pedido);
        for (TItemProducao& it : pedido.itens) {
            const ItemReservado r = reservados.value({reservado.venda, it.item});
            it.quantidade = QuantidadePedidoProducao(it.itemFracionado, r.impressao, r.vendida);
        }

        const bool modoPOS = papel->chaveModo.isEmpty() || LerConfigInteiro(papel->chaveModo, cfg, 0) == 1;
        const TFormatoPedidoProducao formato{colunas, expandido, enderecoCliente,
                                             agora.toString(QStringLiteral("dd/MM/yyyy HH:mm"))};
        // Items cancelled since they were claimed leave nothing to print.
        bool impresso = pedido.itens.isEmpty();
        if (!impresso) {
            try {
                if (modoPOS) {
                    const QString texto = TextoPedidoProducao(pedido, formato);
                    // A printer that cannot be set up has shown why; its items wait to be sent again.
                    if (TVOZaPosPrinter* impressora = t.prepararImpressora(papel->papel)) {
                        for (int v = 0; v < vias; ++v)
                            impressora->Imprimir(texto, false, true, true, 1);
                        impresso = true;
                    }
                } else {
                    const plat::TRelatorio relatorio = RelatorioPedidoProducao(pedido, formato);
                    for (int v = 0; v < vias; ++v)
                        t.imprimirRelatorio(relatorio, nomeImpressora);
                    impresso = true;
                }
            } catch (const plat::EAbort&) {
                throw;
            } catch (const std::exception& e) {
                // The POS printer has no queue name: the role names it then.
                plat::MostrarMensagem(QStringLiteral("Atenção"),
                                      QStringLiteral("Não foi possível imprimir os pedidos na impressora ")
                                          + (nomeImpressora.isEmpty() ? papel->papel : nomeImpressora) + QStringLiteral("\r\n")
                                          + QStringLiteral("Detalhes do erro: ") + QString::fromUtf8(e.what()),
                                      plat::Icone::Aviso);
            }
        }

        if (impresso) {
            // Written down first: should the mark not reach the database, this terminal's next run
            // marks the order instead of printing it again.
            GravarDiario(t.arquivoDiario, diario + QList<PedidoReservado>{reservado});
            MarcarImpressoRepetindo(*t.conexao, reservado);
            GravarDiario(t.arquivoDiario, diario);
        } else {
            DevolverNaoImpresso(*t.conexao, reservado);
        }
    }

    // Every order of the claim is settled: nothing carries the token any more. A run that ended before
    // this point keeps it, and its session's next run settles what is left.
    if (reserva.token != 0)
        DestravarNaSessao(*t.conexao, TipoTrava::ReservaCozinha, reserva.token);
}

bool PedidosProducaoSemImpressao(plat::Conexao& conexao, int empresa)
{
    // Sent lines and claimed lines, each with the literal conditions of its partial index, so the
    // question costs the same after years of sales.
    const QString semExecucao = QStringLiteral(
        "   and not exists (select 1 from terminal_producao t "
        "                    where t.id_empresa = i.emp_001 "
        "                      and t.data_hora_execucao >= localtimestamp - make_interval(secs => :segundos) "
        "                      and (t.opcao = 1 or t.terminal = i.ite_comp)) ");
    const QString linhas = QStringLiteral(
        "select 1 from vendaitem i join venda ven on ven.emp_001 = i.emp_001 and ven.ven_001 = i.ven_001 "
        " where i.emp_001 = :emp and ven.ven_024 in ('M', 'D', 'B', 'C') and ven.ven_023 = 'N' "
        "   and i.ite_013 in (1,2,3,4,5) and i.ite_011 = 'S' and i.sit_001 = 4 ");
    Consulta q(&conexao);
    q.definirSQL(QStringLiteral("select exists (") + linhas + QStringLiteral(" and i.ite_008 = 'N' ") + semExecucao
                 + QStringLiteral(") or exists (") + linhas + QStringLiteral(" and i.ite_008 = 'S' ") + semExecucao
                 + QStringLiteral(") as sem_impressao"));
    q.parametro(QStringLiteral("emp"), empresa);
    q.parametro(QStringLiteral("segundos"), kSegundosPedidosSemImpressao);
    q.abrir();
    return q.logico(QStringLiteral("sem_impressao"));
}

QString MensagemPedidosSemImpressao()
{
    return QStringLiteral("Pedidos enviados à produção não estão sendo impressos: nenhum computador imprime os pedidos "
                          "há mais de %1 segundos. Marque \"Imprimir pedidos à cozinha a partir deste computador\" "
                          "(CONFIGURAÇÃO PRINCIPAL, aba Geral) no computador que imprime os pedidos e deixe o "
                          "programa aberto nele.")
        .arg(kSegundosPedidosSemImpressao);
}

bool LigarImpressaoPedidosCozinha(const QString& arquivoConfig)
{
    TConfigMemoria cfg(arquivoConfig);
    cfg.carregar();
    // The two switches exclude each other: a terminal set to print its own orders keeps that.
    if (cfg.contem(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA")) || cfg.contem(QStringLiteral("CKIMPRIMIREMIMPRESSORALOCAL")))
        return false;
    cfg.gravarLogico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), true);
    cfg.salvar();
    return true;
}

void MarcarPedidosImpressos(plat::Conexao& conexao, const QString& arquivoDiario)
{
    // No file, nothing printed and unmarked; inside a transaction the marks would wait for its end.
    if (!QFile::exists(arquivoDiario) || !conexao.conectado() || conexao.emTransacao())
        return;
    // A run of this program folder at work owns the file.
    const std::unique_ptr<plat::TravaArquivo> travaLocal = TravarDiario(arquivoDiario);
    if (!travaLocal)
        return;
    QList<PedidoReservado> diario = LerDiario(arquivoDiario);
    MarcarImpressosDaSessao(conexao, arquivoDiario, diario);
}
