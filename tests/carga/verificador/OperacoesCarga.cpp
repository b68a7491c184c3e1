/*
 * Folds the tab-separated logs of load terminals into one record per operation, then checks those
 * records against what the database holds. LerLogTerminal does the folding and Verificar the
 * checking, in one transaction that sees a single snapshot when it is opened here. Verificar first
 * copies the records into a temporary table and derives smaller lookup tables from it and from the
 * sale and cash lines. The three Sql functions just build query text over those tables, so the
 * tables must exist and be filled before that text runs. The queries return one row per checked
 * operation with a violation flag, and Verificar turns those rows into counts and messages.
 */
#include "OperacoesCarga.h"

#include <Sql.h>

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

namespace carga {

namespace {

// Builds a PostgreSQL array literal. Quoting each element keeps an empty string an element, and
// keeps commas, braces or the bare word NULL from being read as syntax. Backslashes are doubled
// before quotes are escaped; the other way round would double the backslash just put before a
// quote. For example a"b becomes "a\"b" and a\b becomes "a\\b". An empty list gives {}, which
// unnest expands to no rows.
QString ArrayTexto(const QStringList& itens)
{
    QStringList citados;
    // The element is taken by copy because replace edits the string in place.
    for (QString i : itens)
        citados << QLatin1Char('"') + i.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""))
                       + QLatin1Char('"');
    return QLatin1Char('{') + citados.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The sale an operation wrote on, as the statements below read it.
const char* const kVenda = "v.emp_001 = 1 and v.ven_001 = cast(o.chave as integer)";

// An SQL select item, not a finished text: it needs the operation's table under the alias o and
// yields the column linha that Verificar reads. For an empty key, nullif gives null, the
// concatenation with its label is then null too, and coalesce drops both, so no bare "chave" label
// is printed.
QString linha()
{
    return QStringLiteral("concat('terminal ', o.terminal, ' início ', o.geracao, ' operação ', o.seq, ' ', o.tipo, "
                          "' ', o.estado, coalesce(' chave ' || nullif(o.chave, ''), ''), coalesce(' marca ' || nullif(o.marca, ''), ''), "
                          "': ', o.assinatura) as linha");
}

// A confirmed operation whose rows are not there. A confirmed send has marked every unprinted line of
// its sale as to print; a line a dispatch then claimed and failed to print went back to neither
// printed nor to print on purpose, until it is sent again, and the database recorded that return.
// A sale joined into another is deleted, and its key is the next one drawn (the largest plus one):
// a line entered on the key before such a join went with the join, and is not the send's.
QString SqlConfirmadas()
{
    // The sale condition casts the whole key to integer, which fails on the composite keys of
    // joins and transfers. It may therefore stand only in branches of types whose key is a plain
    // sale number; the case on o.tipo keeps each cast to its own rows.
    const QString v = QString::fromLatin1(kVenda);
    // Join keys read "12<15": sale 12 stays and 15 goes into it, so %3 is 12 here. Transfer keys
    // read "12>15:K7": line K7 leaves 12 for 15, so %5 is 12, and a confirmed transfer is violated
    // when the line is still in sale 12. In the send branch (geracao, seq) compares as a pair, so
    // (1, 9) comes before (2, 1). The arguments go in by one multi-argument arg call, which leaves
    // the % signs of the like pattern alone.
    return QStringLiteral(
               "select case o.tipo "
               "  when 'abertura' then not exists (select 1 from venda v where %1) "
               "       and cast(o.chave as integer) not in (select venda from juntadas_carga) "
               "  when 'item' then not exists (select 1 from itens_carga i where i.marca = o.marca) "
               "  when 'envio' then exists (select 1 from operacoes_carga p join itens_carga i on i.marca = p.marca "
               "       where p.terminal = o.terminal and p.chave = o.chave and p.tipo = 'item' and p.estado = 'OK' "
               "         and (p.geracao, p.seq) < (o.geracao, o.seq) and i.sit_001 = 4 and i.ite_011 = 'N' and i.ite_008 = 'N' "
               "         and not i.devolvida and i.marca not in (select marca from movidas_carga) "
               "         and not exists (select 1 from operacoes_carga j where j.terminal = o.terminal and j.tipo = 'juncao' "
               "                and j.estado <> 'ERRO' and split_part(j.chave, '<', 2) = o.chave "
               "                and (j.geracao, j.seq) > (p.geracao, p.seq) and (j.geracao, j.seq) < (o.geracao, o.seq))) "
               "  when 'prefechamento' then not exists (select 1 from venda v where %1 and v.sit_001 in (21, 1, 2)) "
               "       and cast(o.chave as integer) not in (select venda from juntadas_carga) "
               "  when 'juncao' then not exists (select 1 from venda v where v.emp_001 = 1 and v.ven_001 = %3) "
               "       and %3 not in (select venda from juntadas_carga) "
               "  when 'transferencia' then exists (select 1 from vendaitem i where i.emp_001 = 1 and i.ite_006 = %4 and i.ven_001 = %5) "
               "  when 'fechamento' then not exists (select 1 from venda v where %1 and v.sit_001 in (1, 2) "
               "       and exists (select 1 from encerravenda e where e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001) "
               "       and (o.assinatura not like '%rota=NFCE%' or coalesce(v.ven_038, '') <> '')) "
               "  when 'reenvio' then not exists (select 1 from venda v where %1 and (v.nfce_contingencia_enviada or v.sit_001 = 2)) "
               "  when 'cancelamento' then not exists (select 1 from venda v where %1 and v.sit_001 = 2) "
               "  when 'caixa' then coalesce((select n from caixa_carga c where c.marca = o.marca), 0) <> 1 "
               "  when 'turno' then not exists (select 1 from caixa c where c.id_empresa = 1 "
               "       and c.id_caixa = cast(o.chave as integer) and c.id_situacao = 1) "
               "  else false end as violado, %2 "
               "  from operacoes_carga o where o.estado = 'OK' and o.tipo <> 'despacho' order by o.terminal, o.geracao, o.seq")
        .arg(v, linha(), QStringLiteral("cast(split_part(o.chave, '<', 1) as integer)"), QStringLiteral("split_part(o.chave, ':', 2)"),
             QStringLiteral("cast(split_part(o.chave, '>', 1) as integer)"));
}

// A failed operation that left something behind. (A line a transfer failed to move may reach the
// destination all the same when its sale is joined into it later.)
QString SqlFalhas()
{
    // The places are numbered as in SqlConfirmadas but mean the other end of the operation: %3 is
    // the sale the join would have deleted, %5 the transfer's destination and %6 its source.
    const QString v = QString::fromLatin1(kVenda);
    // With key "12>15:K7", a failed transfer is violated when K7 is found in sale 15, unless some
    // transfer of K7 did not fail or sale 12 may have been joined into another. The where clause
    // drops empty keys for the types whose branches cast the key, since an empty text is no
    // integer. Items and cash entries are matched by marca and need no key. Failures of other
    // types return no row, so they are not counted as checked either.
    return QStringLiteral(
               "select case o.tipo "
               "  when 'item' then exists (select 1 from itens_carga i where i.marca = o.marca) "
               "  when 'caixa' then exists (select 1 from caixa_carga c where c.marca = o.marca) "
               "  when 'fechamento' then exists (select 1 from venda v where %1 and (v.sit_001 = 1 "
               "       or exists (select 1 from encerravenda e where e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 and e.sit_001 = 1))) "
               "  when 'cancelamento' then exists (select 1 from venda v where %1 and v.sit_001 = 2) "
               "  when 'juncao' then not exists (select 1 from venda v where v.emp_001 = 1 and v.ven_001 = %3) "
               "       and %3 not in (select venda from juntadas_carga) "
               "  when 'transferencia' then exists (select 1 from vendaitem i where i.emp_001 = 1 and i.ite_006 = %4 "
               "       and i.ven_001 = %5) and %4 not in (select chave from movidas_carga) "
               "       and %6 not in (select venda from juntadas_carga) "
               "  else false end as violado, %2 "
               "  from operacoes_carga o where o.estado = 'ERRO' and not o.anulada "
               "   and (o.tipo in ('item', 'caixa') or (o.tipo in ('fechamento', 'cancelamento', 'juncao', 'transferencia') "
               "        and o.chave <> '')) "
               " order by o.terminal, o.geracao, o.seq")
        .arg(v, linha(), QStringLiteral("cast(split_part(o.chave, '<', 2) as integer)"), QStringLiteral("split_part(o.chave, ':', 2)"),
             QStringLiteral("cast(split_part(split_part(o.chave, ':', 1), '>', 2) as integer)"),
             QStringLiteral("cast(split_part(o.chave, '>', 1) as integer)"));
}

// What each operation cut off left: its state, and whether that is a piece of it.
QString SqlInterrompidas()
{
    // Covers operations in state INCERTO and those still in I, which LerLogTerminal leaves when no
    // closing line followed.
    const QString v = QString::fromLatin1(kVenda);
    // The lateral select has no from clause of its own, so it gives exactly one row per operation
    // and neither loses nor repeats any. Just three types can be violated: a cash entry with more
    // than one movement, an item with more than two lines (a split one has two, p1 and p2), and a
    // closing recorded for a sale that is neither closed nor cancelled and has both tipofiscal and
    // ven_038 empty. The others are merely described. Types allowed through with an empty key are
    // those whose branches never cast it.
    return QStringLiteral(
               "select o.tipo, coalesce(nullif(o.ponto, ''), '-') as ponto, x.estado, x.violado, %2 "
               "  from operacoes_carga o "
               "  cross join lateral (select case o.tipo "
               "    when 'item' then (select case when count(*) = 0 then 'nada gravado' else count(*) || ' linhas gravadas' end "
               "                        from itens_carga i where i.marca = o.marca) "
               "    when 'caixa' then (select case when coalesce(max(n), 0) = 0 then 'nada gravado' else max(n) || ' movimentos' end "
               "                         from caixa_carga c where c.marca = o.marca) "
               "    when 'fechamento' then coalesce((select case when v.sit_001 = 1 then 'venda fechada' "
               "           when v.sit_001 = 2 then 'venda cancelada' "
               "           when exists (select 1 from encerravenda e where e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 "
               "                          and e.sit_001 = 1) then 'fechamento gravado, venda por concluir' "
               "           else 'venda por fechar' end from venda v where %1), 'venda juntada ou inexistente') "
               "    when 'cancelamento' then coalesce((select case when v.sit_001 = 2 then 'venda cancelada' else 'venda intacta' end "
               "           from venda v where %1), 'venda inexistente') "
               "    when 'prefechamento' then coalesce((select case when v.sit_001 = 21 then 'venda pré-fechada' "
               "           when v.sit_001 = 8 then 'venda aberta' else 'venda em ' || v.sit_001 end from venda v where %1), "
               "           'venda juntada ou inexistente') "
               "    when 'juncao' then case when exists (select 1 from venda v where v.emp_001 = 1 and v.ven_001 = %3) "
               "           then 'nada juntado' else 'venda juntada' end "
               "    when 'transferencia' then case when exists (select 1 from vendaitem i where i.emp_001 = 1 "
               "           and i.ite_006 = %4 and i.ven_001 = %5) then 'linha movida' "
               "           when exists (select 1 from vendaitem i where i.emp_001 = 1 and i.ite_006 = %4 and i.ven_001 = %6) "
               "           then 'linha onde estava' else 'linha adiante' end "
               "    when 'abertura' then case when o.chave = '' then 'chave desconhecida' else 'venda aberta' end "
               "    else 'sem linhas próprias' end as estado, "
               "    case o.tipo "
               "      when 'caixa' then coalesce((select n from caixa_carga c where c.marca = o.marca), 0) > 1 "
               "      when 'item' then (select count(*) from itens_carga i where i.marca = o.marca) > 2 "
               "      when 'fechamento' then coalesce((select exists (select 1 from encerravenda e where e.emp_001 = v.emp_001 "
               "             and e.ven_001 = v.ven_001 and e.sit_001 = 1) and v.sit_001 not in (1, 2) "
               "             and coalesce(v.tipofiscal, '') = '' and coalesce(v.ven_038, '') = '' from venda v where %1), false) "
               "      else false end as violado) x "
               " where o.estado in ('INCERTO', 'I') and o.tipo <> 'despacho' "
               "   and (o.chave <> '' or o.tipo in ('item', 'caixa', 'abertura', 'turno', 'envio')) "
               " order by o.terminal, o.geracao, o.seq")
        .arg(v, linha(), QStringLiteral("cast(split_part(o.chave, '<', 2) as integer)"), QStringLiteral("split_part(o.chave, ':', 2)"),
             QStringLiteral("cast(split_part(split_part(o.chave, ':', 1), '>', 2) as integer)"),
             QStringLiteral("cast(split_part(o.chave, '>', 1) as integer)"));
}

}  // namespace

// Returns the operations in the order their opening lines appear, which Verificar depends on. An
// opening line (I) creates the record, a P line notes the pause point, and any other state closes
// it. The columns are geracao, seq, state, type, key, assinatura, micros, attempts, and a last one
// whose meaning depends on the state: marca on opening, point on pause, detail on closing. A file
// that cannot be opened gives an empty list, the same as an empty log.
QList<TOperacaoCarga> LerLogTerminal(const QString& caminho, int terminal)
{
    QList<TOperacaoCarga> r;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    // Maps (geracao, seq) to a position in the list. A position stays valid while the list grows,
    // where a pointer to an element might not.
    QHash<QPair<int, int>, qsizetype> abertas;
    while (!f.atEnd()) {
        // The last character is cut without a look at it, so the log's lines must end in a
        // newline.
        const QString l = QString::fromUtf8(f.readLine()).chopped(1);
        const QStringList c = l.split(QLatin1Char('\t'));
        // Column 8 is the highest one read below, hence nine as the minimum; further columns are
        // ignored.
        if (c.size() < 9)
            continue;  // a line cut by a kill is never whole: write(2) of one line is one piece
        const QPair<int, int> id{c.at(0).toInt(), c.at(1).toInt()};
        if (c.at(2) == QLatin1String("I")) {
            TOperacaoCarga o;
            o.terminal = terminal;
            o.geracao = id.first;
            o.seq = id.second;
            o.estado = QStringLiteral("I");
            o.tipo = c.at(3);
            o.chave = c.at(4);
            o.assinatura = c.at(5);
            o.marca = c.at(8);
            // The size is read before the record is appended, so it is the index the record is
            // about to get.
            abertas.insert(id, r.size());
            r << o;
            continue;
        }
        // A pause or closing line whose opening was not read has no record to complete and is
        // dropped.
        const auto it = abertas.constFind(id);
        if (it == abertas.cend())
            continue;
        // This reference holds only until the next append, which cannot happen before the next
        // pass of the loop.
        TOperacaoCarga& o = r[*it];
        if (c.at(2) == QLatin1String("P")) {
            o.ponto = c.at(8);  // paused there for an aimed fault; still in flight
            continue;
        }
        // The closing line's key replaces the opening one, so an operation that began without a
        // key gets it here. One cut off keeps the key it began with; for the opening of a sale
        // with none, SqlInterrompidas reports "chave desconhecida".
        o.estado = c.at(2);
        o.chave = c.at(4);
        o.micros = c.at(6).toLongLong();
        o.tentativas = c.at(7).toInt();
        o.detalhe = c.at(8);
    }
    return r;
}

TVerificadorOperacoes::TVerificadorOperacoes(plat::Conexao& conexao) : m_conexao(conexao) {}

// Expects each terminal's operations in log order, because the pass below decides by position
// which failure was replaced. The result has three entries in fixed order: confirmed, failed,
// interrupted. With no operations each entry has zero checks and no violations.
QList<TInvariante> TVerificadorOperacoes::Verificar(const QList<TOperacaoCarga>& operacoes)
{
    // A failed closing or cancellation that a later one of the same sale replaced says nothing of
    // what stands now.
    QSet<QString> depois;
    // Runs parallel to operacoes by index and later fills the column anulada, which SqlFalhas
    // filters on.
    QList<bool> anulada(operacoes.size(), false);
    // Going backwards means depois holds just the keys of later operations when an entry is looked
    // at. If closing of sale 40 fails at index 3 and succeeds at index 7, index 7 inserts
    // "fechamento|40" and index 3 then finds it and is annulled. In the reverse order the failure
    // finds nothing and is still checked.
    for (qsizetype i = operacoes.size() - 1; i >= 0; --i) {
        const TOperacaoCarga& o = operacoes.at(i);
        // Joins and transfers follow the same rule as closings and cancellations. Other types are
        // never annulled.
        if (o.tipo != QLatin1String("fechamento") && o.tipo != QLatin1String("cancelamento") && o.tipo != QLatin1String("juncao")
            && o.tipo != QLatin1String("transferencia"))
            continue;
        // The type is part of the key, so a later cancellation does not annul a failed closing of
        // the same sale. Any later state but ERRO counts as a replacement, including one cut off,
        // since it may have taken effect.
        const QString k = o.tipo + QLatin1Char('|') + o.chave;
        if (o.estado == QLatin1String("ERRO"))
            anulada[i] = depois.contains(k);
        else
            depois.insert(k);
    }
    // The log order is per terminal; a sale is only ever closed and cancelled by the terminal that
    // opened it, so the later ones of a key are in the same log, after it.

    plat::Conexao* c = &m_conexao;
    // Must be read before the Transacao below exists, as it asks whether the caller already had a
    // transaction open.
    const bool propria = !c->emTransacao();
    plat::Transacao t(c);
    if (propria) {
        plat::Consulta q(c);
        // PostgreSQL accepts this only before the first query of a transaction, so it is skipped
        // inside a caller's, whose own isolation level then applies. Repeatable read gives the
        // queries below one snapshot; otherwise a sale committed between two of them could make
        // the lookup tables disagree with the live ones.
        q.definirSQL(QStringLiteral("set transaction isolation level repeatable read"));
        q.executar();
    }
    {
        plat::Consulta q(c);
        // The column order is that of the arrays in the insert below, which fills the table by
        // position, not by name.
        q.definirSQL(QStringLiteral("create temporary table operacoes_carga (terminal integer, geracao integer, seq integer, "
                                    "estado text, tipo text, chave text, marca text, assinatura text, anulada boolean, ponto text) "
                                    "on commit drop"));
        q.executar();
    }
    // Ten parallel lists, one per column. Each operation must add one element to every list,
    // because unnest pairs them by position and pads a shorter one with nulls.
    QStringList terminal, geracao, seq, estado, tipo, chave, marca, assinatura, anul, ponto;
    for (qsizetype i = 0; i < operacoes.size(); ++i) {
        const TOperacaoCarga& o = operacoes.at(i);
        terminal << QString::number(o.terminal);
        geracao << QString::number(o.geracao);
        seq << QString::number(o.seq);
        estado << o.estado;
        tipo << o.tipo;
        chave << o.chave;
        marca << o.marca;
        assinatura << o.assinatura;
        anul << (anulada.at(i) ? QStringLiteral("t") : QStringLiteral("f"));
        ponto << o.ponto;
    }
    {
        plat::Consulta q(c);
        // Passing several arrays to unnest in the from clause zips them into rows, so a single
        // statement with ten parameters loads any number of operations.
        q.definirSQL(QStringLiteral("insert into operacoes_carga select * from unnest(cast(:t as integer[]), cast(:g as integer[]), "
                                    "cast(:s as integer[]), cast(:e as text[]), cast(:ti as text[]), cast(:c as text[]), "
                                    "cast(:m as text[]), cast(:a as text[]), cast(:an as boolean[]), cast(:p as text[]))"));
        q.parametro(QStringLiteral("t"), ArrayTexto(terminal));
        q.parametro(QStringLiteral("g"), ArrayTexto(geracao));
        q.parametro(QStringLiteral("s"), ArrayTexto(seq));
        q.parametro(QStringLiteral("e"), ArrayTexto(estado));
        q.parametro(QStringLiteral("ti"), ArrayTexto(tipo));
        q.parametro(QStringLiteral("c"), ArrayTexto(chave));
        q.parametro(QStringLiteral("m"), ArrayTexto(marca));
        q.parametro(QStringLiteral("a"), ArrayTexto(assinatura));
        q.parametro(QStringLiteral("an"), ArrayTexto(anul));
        q.parametro(QStringLiteral("p"), ArrayTexto(ponto));
        q.executar();
    }

    {
        // The lines by the note of the operation that entered them (the parts of a split item carry
        // "p1", "p2" after it), and the operations by terminal and sale: a run has thousands of each.
        const char* const preparo[] = {
            "create temporary table itens_carga on commit drop as "
            "select regexp_replace(ite_006, 'p[0-9]$', '') as marca, ite_008, ite_011, sit_001, "
            "       %1 as devolvida from vendaitem "
            " where emp_001 = 1 and ite_006 like 'K%'",
            "create index on itens_carga (marca)",
            "create index on operacoes_carga (terminal, chave, tipo)",
            "create temporary table caixa_carga on commit drop as select observacao as marca, count(*) as n from caixaitem "
            " where id_empresa = 1 and observacao like 'K%' group by observacao",
            "create index on caixa_carga (marca)",
            // The sales a join may have deleted, and the lines a transfer may have moved (by their
            // note as stored, and as the lines' table above keeps it).
            "create temporary table juntadas_carga on commit drop as "
            "select cast(split_part(chave, '<', 2) as integer) as venda from operacoes_carga "
            " where tipo = 'juncao' and estado <> 'ERRO' and chave like '%<%'",
            "create temporary table movidas_carga on commit drop as "
            "select split_part(chave, ':', 2) as chave, regexp_replace(split_part(chave, ':', 2), 'p[0-9]$', '') as marca "
            "  from operacoes_carga where tipo = 'transferencia' and estado <> 'ERRO' and chave like '%:%'",
            "analyze itens_carga",
            "analyze operacoes_carga",
            "analyze caixa_carga",
        };
        // A database without the record of returned lines (a benchmark's) excuses none.
        bool registro = false;
        {
            plat::Consulta q(c);
            // to_regclass gives null for a missing table instead of an error, and an error here
            // would abort the whole transaction.
            q.definirSQL(QStringLiteral("select to_regclass('carga_devolvidas') is not null as existe"));
            q.abrir();
            registro = q.logico(QStringLiteral("existe"));
        }
        // The order matters: each table is created before its index and its analyze, and the join
        // and transfer tables read operacoes_carga, already filled above. Autovacuum does not
        // reach temporary tables, so without analyze the planner would have no gathered statistics
        // for them. Lines noted K7p1 and K7p2 are both stored under K7, which is how one marca
        // finds two lines. Both lookup tables take only notes starting with K, so an operation
        // with any other marca finds nothing there.
        for (const char* sql : preparo) {
            plat::Consulta q(c);
            // A plain replace suits statements that mostly lack the place and that hold % in their
            // like patterns. With false put in, devolvida is false on every line, and the send
            // check treats none as returned.
            q.definirSQL(QString::fromLatin1(sql).replace(
                QLatin1String("%1"), registro ? QStringLiteral("ite_006 in (select ite_006 from carga_devolvidas)") : QStringLiteral("false")));
            q.executar();
        }
    }

    QList<TInvariante> resultado;
    // Both queries return violado and linha, so one loop serves them; a further rule of that shape
    // needs only an entry here.
    const struct {
        const char* nome;
        const char* descricao;
        QString sql;
    } regras[] = {
        {"operacoes.confirmadas", "toda operação confirmada pelo terminal está no banco", SqlConfirmadas()},
        {"operacoes.falhas", "toda operação que relatou erro não deixou nada", SqlFalhas()},
    };
    for (const auto& r : regras) {
        TInvariante inv;
        inv.nome = QString::fromUtf8(r.nome);
        inv.descricao = QString::fromUtf8(r.descricao);
        plat::Consulta q(c);
        q.definirSQL(r.sql);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            // Counted for each row, violated or not, so the total tells how many operations the
            // rule really looked at.
            ++inv.verificados;
            if (q.logico(QStringLiteral("violado")))
                inv.violacoes << q.texto(QStringLiteral("linha"));
        }
        resultado << inv;
    }
    {
        // Handled apart from the rules above because it also tallies the states found, violated or
        // not, to show where the cuts landed.
        TInvariante inv;
        inv.nome = QStringLiteral("operacoes.interrompidas");
        inv.descricao = QStringLiteral("toda operação cortada (conexão ou terminal morto no meio) deixou tudo ou nada");
        // QMap keeps its keys sorted, so the listing comes out in the same order for the same
        // states.
        QMap<QString, int> estados;
        plat::Consulta q(c);
        q.definirSQL(SqlInterrompidas());
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            ++inv.verificados;
            const QString ponto = q.texto(QStringLiteral("ponto"));
            // The "-" the query puts for an empty point is turned back into nothing. An item
            // without a point gives "item: nada gravado", and one with point X gives "item em X:
            // nada gravado". A key seen for the first time starts at zero.
            estados[QStringLiteral("%1%2: %3").arg(q.texto(QStringLiteral("tipo")),
                                                   ponto == QLatin1String("-") ? QString() : QStringLiteral(" em ") + ponto,
                                                   q.texto(QStringLiteral("estado")))]++;
            if (q.logico(QStringLiteral("violado")))
                inv.violacoes << q.texto(QStringLiteral("linha")) + QStringLiteral(" => ") + q.texto(QStringLiteral("estado"));
        }
        // Three items cut off without a trace become one entry, "item: nada gravado (3)".
        for (auto it = estados.cbegin(); it != estados.cend(); ++it)
            inv.listagem << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
        resultado << inv;
    }
    // The tables were created with on commit drop, so they last until the commit, and the queries
    // above must have been read to the end by now.
    t.confirmar();
    return resultado;
}

}  // namespace carga
