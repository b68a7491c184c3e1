/*
 * Lists a sector's stock, posts transfers as paired stock movements and rebuilds past transfers
 * from those same movements. PostarTransferencia gives the exit and the entry of an item one
 * shared moment, and saidasTransferencia later recognises a transfer by that pairing, so the
 * history depends on how the posting fills moment, sectors and type. The queries take the company
 * from the global Projeto.iEmp, and their `ingredientes` flag chooses between the composition and
 * the product tables. The printout is built from the items in memory, without the database.
 */
#include "TransferenciaEstoque.h"

#include "ConfigArquivo.h"
#include "Estoque.h"
#include "Projeto.h"
#include "Utilitarios.h"

#include <PastaPrograma.h>
#include <VOZaTagProcessor.h>

#include <QFile>

namespace transferencia {

using plat::Decimal;

bool QuantidadeTransferenciaValida(const Decimal& quantidade)
{
    return quantidade > Decimal() && quantidade <= Decimal(kQuantidadeMaximaTransferencia);
}

QList<TEstoqueSetor> EstoqueSetor(plat::Conexao& c, bool ingredientes, int idSetor, const QString& codigo)
{
    plat::Consulta q(&c);
    // The typed code goes in as the statement's parameter; only the column's name is written into it.
    const auto filtro = [&codigo](const QString& coluna) {
        // The fragment starts with " and", so it must follow an existing where clause. Without a
        // code it is empty and the statement has no :codigo, which is why the parameter is bound
        // under the same condition further down.
        return codigo.isEmpty() ? QString() : QStringLiteral(" and upper(") + coluna + QStringLiteral(") = upper(:codigo)");
    };
    if (ingredientes) {
        // Both branches give their columns the same aliases, so one loop reads either result. The
        // inner joins drop an ingredient that has no stock row in the sector or no matching unit;
        // it does not appear with quantity 0.
        q.definirSQL(QStringLiteral(
            "select c.id_composicao as id_material, c.descricao as descricao_material, c.codigo_ref as codigo_material, "
            "sc.quantidade, coalesce(c.valor_custo, 0) as preco, se.id_setor, se.descricao as descricao_setor "
            "from composicao c "
            "join setor_estoque_composicao sc on sc.id_composicao = c.id_composicao and sc.id_empresa = c.id_empresa "
            "and sc.id_setor = :setor "
            "join setor_estoque se on se.id_setor = sc.id_setor and se.id_empresa = sc.id_empresa "
            "join unidades un on un.uni_001 = c.id_unidade and un.emp_001 = c.id_empresa "
            "where c.id_empresa = :emp and c.id_situacao = 4") +
                     filtro(QStringLiteral("c.codigo_ref")) + QStringLiteral(" order by c.codigo_ref, c.id_composicao"));
    } else {
        // Unlike the ingredients, products are filtered neither by situation nor by unit.
        q.definirSQL(QStringLiteral(
            "select m.mat_001 as id_material, m.mat_003 as descricao_material, m.mat_004 as codigo_material, "
            "sm.quantidade, coalesce(m.mat_012, 0) as preco, se.id_setor, se.descricao as descricao_setor "
            "from materiais m "
            "join setor_estoque_material sm on sm.id_material = m.mat_001 and sm.id_empresa = m.emp_001 "
            "and sm.id_setor = :setor "
            "join setor_estoque se on se.id_setor = sm.id_setor and se.id_empresa = sm.id_empresa "
            "where m.emp_001 = :emp") +
                     filtro(QStringLiteral("m.mat_004")) + QStringLiteral(" order by m.mat_004, m.mat_001"));
    }
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("setor"), idSetor);
    if (!codigo.isEmpty())
        q.parametro(QStringLiteral("codigo"), codigo);
    q.abrir();
    QList<TEstoqueSetor> r;
    for (; !q.fim(); q.proximo()) {
        TEstoqueSetor e;
        e.id_material = plat::VariantInteiro(q.valor(QStringLiteral("id_material")));
        e.descricao_material = q.texto(QStringLiteral("descricao_material"));
        e.codigo_material = q.texto(QStringLiteral("codigo_material"));
        e.quantidade = q.decimal(QStringLiteral("quantidade"));
        e.preco = q.decimal(QStringLiteral("preco"));
        e.id_setor = plat::VariantInteiro(q.valor(QStringLiteral("id_setor")));
        e.descricao_setor = q.texto(QStringLiteral("descricao_setor"));
        // The same letters as TItemTransferencia::tipo_material, which PostarTransferencia hands
        // on to MovimentarEstoque.
        e.tipo_material = ingredientes ? QStringLiteral("C") : QStringLiteral("M");
        r << e;
    }
    return r;
}

int ColunasImpressoraCaixa()
{
    const QString arquivo = plat::CaminhoPrograma(QStringLiteral("CONF/IMP_CAIXA.xml"));
    if (!QFile::exists(arquivo))
        return 48;
    // The default 0 marks a missing key, so missing, zero and negative widths all end as 48 on the
    // next line, while 40 stays 40.
    const int colunas = LerConfigInteiro(QStringLiteral("COLUNAS"), arquivo, 0);
    return colunas > 0 ? colunas : 48;
}

QString TextoTransferencia(const QList<TItemTransferencia>& itens, const QString& nomeUsuario,
                           const QDateTime& momento, int colunas)
{
    // The layout is drawn for 48 columns and w is the difference from that. At 48 an item line is
    // 37 + 11; at 40, w is -8 and the name gets 29, again with 11 for the quantity. The std::max
    // calls below keep the flexible part at 1 or more on very narrow widths.
    const int w = (colunas > 0 ? colunas : 48) - 48;
    // last() must not be called on an empty list, so without items the sector names print blank.
    const QString origem = itens.isEmpty() ? QString() : itens.last().estoque_origem;
    const QString destino = itens.isEmpty() ? QString() : itens.last().estoque_destino;
    // The sectors', the user's and the products' names are register texts: they print as written,
    // never as the printer's markup. Widths are laid out on the text before it is escaped.
    QStringList l;
    l << QStringLiteral("</zera></linha_simples>") << QStringLiteral("</ce>TRANSFERÊNCIA DE ESTOQUE")
      << QStringLiteral("</linha_simples>") << QStringLiteral("</ae>ORIGEM: ") + TextoLivre(origem)
      << QStringLiteral("DESTINO: ") + TextoLivre(destino) << QStringLiteral("RESPONSÁVEL: ") + TextoLivre(nomeUsuario)
      << QStringLiteral("DATA: ") + momento.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
      << QStringLiteral("</linha_simples>")
      << QStringLiteral("ITEM") + RepetirCaractere(QStringLiteral(" "), std::max(1, 34 + w)) + QStringLiteral("QUANTIDADE")
      << QStringLiteral("</linha_simples>");
    // Rounding to three decimals affects only the paper; PostarTransferencia passes the quantity
    // on unrounded.
    for (const TItemTransferencia& i : itens)
        l << TextoLivre(AlinharTexto(i.descricao, QStringLiteral("E"), std::max(1, 37 + w))) +
                 AlinharTexto(i.qtd_estoque_transferido.arredondado(3).paraTexto(), QStringLiteral("D"), 11);
    // Blank lines leave room to sign above the closing rule.
    for (int i = 0; i < 6; ++i)
        l << QString();
    l << QStringLiteral("</linha_simples>") + QStringLiteral("                 ASSINATURA ") +
             QStringLiteral("</corte_total>");
    return l.join(QStringLiteral("\r\n"));
}

void PostarTransferencia(plat::Conexao& c, const QList<TItemTransferencia>& itens, const QDateTime& momento,
                         int idUsuario)
{
    // The check is a pass of its own ahead of the transaction, so an invalid third item throws
    // before the first two have moved.
    for (const TItemTransferencia& i : itens)
        if (!QuantidadeTransferenciaValida(i.qtd_estoque_transferido))
            throw plat::Erro(QStringLiteral("QUANTIDADE INVÁLIDA!"));
    // Both movements receive &c, the connection this transaction is on. An exception in the loop
    // skips confirmar.
    plat::Transacao t(&c);
    for (const TItemTransferencia& i : itens) {
        // The exit names its destination sector, which saidasTransferencia needs to tell it from a
        // plain exit.
        MovimentarEstoque(i.id_produto, QStringLiteral("S"), QString(), i.qtd_estoque_transferido, idUsuario, 0, 0,
                          i.tipo_material, false, 0, Decimal(), Decimal(), momento, false, i.id_estoque_origem,
                          i.id_estoque_destino, &c);
        // The entry must carry the same `momento` as the exit: the history matches the two by
        // equal data, so reading the clock for each call would hide the transfer.
        MovimentarEstoque(i.id_produto, QStringLiteral("E"), QString(), i.qtd_estoque_transferido, idUsuario, 0, 0,
                          i.tipo_material, false, 0, Decimal(), Decimal(), momento, false, i.id_estoque_destino, 0, &c);
    }
    t.confirmar();
}

namespace {

// The exits of transfers: each has its entry into the destination at the same moment.
QString saidasTransferencia(bool ingredientes)
{
    const QString tabela = ingredientes ? QStringLiteral("movimento_estoque_composicao") : QStringLiteral("movimentoestoque");
    const QString item = ingredientes ? QStringLiteral("id_composicao") : QStringLiteral("id_material");
    // The text ends inside the where clause, so callers append further "and" conditions and must
    // bind :emp and :setor. Using exists instead of a join keeps one row per exit: an item listed
    // twice in a transfer has two exits and two entries, which a join would turn into four rows.
    // Entries with a supplier do not count as the counterpart, and the left join keeps exits whose
    // user has no row.
    return QStringLiteral("from %1 s "
                          "join setor_estoque so on so.id_setor = s.id_setor and so.id_empresa = s.id_empresa "
                          "join setor_estoque sd on sd.id_setor = s.id_setor_destino and sd.id_empresa = s.id_empresa "
                          "left join usuarios u on u.usu_001 = s.id_usuario "
                          "where s.id_empresa = :emp and s.tipo_movimento = 'S' and s.id_setor_destino is not null "
                          "and s.id_setor = :setor and exists (select 1 from %1 e where e.id_empresa = s.id_empresa "
                          "and e.%2 = s.%2 and e.data = s.data and e.tipo_movimento = 'E' "
                          "and e.id_setor = s.id_setor_destino and e.id_fornecedor is null) ")
        .arg(tabela, item);
}

}  // namespace

QList<TTransferencia> HistoricoTransferencias(plat::Conexao& c, bool ingredientes, int idSetorOrigem, const QDate& dia)
{
    plat::Consulta q(&c);
    // Each item has its own exit, so the grouping folds a transfer of five items into one row.
    // Exits with the same moment, sectors and user name count as one transfer.
    q.definirSQL(QStringLiteral("select s.data, so.descricao as origem, sd.descricao as destino, u.usu_002 ") +
                 saidasTransferencia(ingredientes) +
                 QStringLiteral("and s.data >= :dia and s.data < :seguinte "
                                "group by s.data, so.descricao, sd.descricao, u.usu_002 order by s.data"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("setor"), idSetorOrigem);
    q.parametro(QStringLiteral("dia"), QDateTime(dia, QTime(0, 0)));
    // The upper bound is midnight of the next day and is excluded, so a movement at 23:59:59.999
    // still belongs to the day.
    q.parametro(QStringLiteral("seguinte"), QDateTime(dia.addDays(1), QTime(0, 0)));
    q.abrir();
    QList<TTransferencia> r;
    for (; !q.fim(); q.proximo())
        r << TTransferencia{q.valor(QStringLiteral("data")).toDateTime(), q.texto(QStringLiteral("origem")),
                            q.texto(QStringLiteral("destino")), q.texto(QStringLiteral("usu_002"))};
    return r;
}

QList<TItemHistorico> ItensTransferencia(plat::Conexao& c, bool ingredientes, int idSetorOrigem, const QDateTime& data)
{
    plat::Consulta q(&c);
    const QString itens =
        ingredientes
            ? QStringLiteral("select i.codigo_ref as codigo, i.descricao, s.quantidade, "
                             "s.quantidade * coalesce(i.valor_custo, 0) as total ")
            : QStringLiteral("select i.mat_004 as codigo, i.mat_003 as descricao, s.quantidade, "
                             "s.quantidade * coalesce(i.mat_012, 0) as total ");
    const QString junta = ingredientes
                              ? QStringLiteral("join composicao i on i.id_composicao = s.id_composicao and "
                                               "i.id_empresa = s.id_empresa ")
                              : QStringLiteral("join materiais i on i.mat_001 = s.id_material and i.emp_001 = s.id_empresa ");
    // The moment is compared for equality, so `data` has to be the unrounded value that
    // HistoricoTransferencias returned. Order by 1 sorts by codigo.
    QString sql = itens + saidasTransferencia(ingredientes) + QStringLiteral("and s.data = :data order by 1");
    // The item join is slipped in ahead of the users join by searching for its exact text. If that
    // text changes in saidasTransferencia, nothing is replaced and the alias i in the select list
    // stays undefined.
    sql.replace(QStringLiteral("left join usuarios u"), junta + QStringLiteral("left join usuarios u"));
    q.definirSQL(sql);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("setor"), idSetorOrigem);
    q.parametro(QStringLiteral("data"), data);
    q.abrir();
    QList<TItemHistorico> r;
    // The total uses the cost now in the register, not one stored with the movement, and is
    // rounded after multiplying: 2.5 at 3.333 gives 8.3325, shown as 8.33.
    for (; !q.fim(); q.proximo())
        r << TItemHistorico{q.texto(QStringLiteral("codigo")), q.texto(QStringLiteral("descricao")),
                            q.decimal(QStringLiteral("quantidade")), q.decimal(QStringLiteral("total")).arredondado(2)};
    return r;
}

}  // namespace transferencia
