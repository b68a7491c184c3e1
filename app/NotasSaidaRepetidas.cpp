/*
 * Finds notes that share company, series and number and works out new numbers for them.
 * NumerosRepetidosNotaSaida reads them sorted, marcarGrupo picks the one that stays in each group,
 * and the rest are numbered after the highest of their series. Nothing is changed in the database
 * until RenumerarNotasSaida is given that result; lista puts the same result into words. A single
 * group that cannot be settled sets impasse, and then no note gets a new number.
 */
#include "NotasSaidaRepetidas.h"

#include <Sql.h>

#include <QHash>
#include <QPair>

using plat::Conexao;
using plat::Consulta;

namespace {

// Authorised or cancelled by the authority: its number is the authority's.
bool autorizada(const TNotaSaidaRepetida& n)
{
    return n.situacao != 0 || !n.chave.trimmed().isEmpty();
}

QString situacao(int s)
{
    switch (s) {
    case 0:
        return QStringLiteral("EM DIGITAÇÃO");
    case 2:
        return QStringLiteral("CANCELADA");
    case 11:
        return QStringLiteral("AUTORIZADA");
    default:
        return QStringLiteral("situação %1").arg(s);
    }
}

// Which notes of one repeated number keep it: the authorised one, else the one sent, else the first
// typed. False when two or more must keep it.
bool marcarGrupo(QList<TNotaSaidaRepetida>& notas, qsizetype inicio, qsizetype fim, QList<qsizetype>& mudam)
{
    // Positions of the notes that must keep their number. Sent notes are looked at only when none
    // is authorised, so one authorised note beats any number of sent ones.
    QList<qsizetype> fixas;
    for (qsizetype i = inicio; i < fim; ++i)
        if (autorizada(notas.at(i)))
            fixas << i;
    if (fixas.isEmpty())
        for (qsizetype i = inicio; i < fim; ++i)
            if (notas.at(i).enviada)
                fixas << i;
    // Returns before anything of this group is added to mudam.
    if (fixas.size() > 1)
        return false;
    // With no fixed note the first of the range stays, which is the one with the lowest id because
    // of the query's order. Ids 5, 8 and 9, all still being typed: 5 stays, 8 and 9 change.
    const qsizetype fica = fixas.isEmpty() ? inicio : fixas.first();
    for (qsizetype i = inicio; i < fim; ++i)
        if (i != fica)
            mudam << i;
    return true;
}

}  // namespace

QString TNumerosRepetidos::lista() const
{
    QStringList linhas;
    for (const TNotaSaidaRepetida& n : notas) {
        // The last arg call fills %4 to %6 in one pass, so a percent sign inside the key is not
        // taken for another placeholder.
        QString l = QStringLiteral("Empresa %1, nota %2, série %3, emissão %4, %5, %6")
                        .arg(n.empresa)
                        .arg(n.numero)
                        .arg(n.serie)
                        .arg(n.emissao.isValid() ? n.emissao.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("sem data"),
                             situacao(n.situacao),
                             n.chave.trimmed().isEmpty() ? QStringLiteral("sem chave")
                                                         : QStringLiteral("chave ") + n.chave.trimmed());
        if (n.novoNumero > 0)
            l += QStringLiteral(": passa a ser a nota %1").arg(n.novoNumero);
        linhas << l;
    }
    return linhas.join(QStringLiteral("\r\n"));
}

TNumerosRepetidos NumerosRepetidosNotaSaida(Conexao& c)
{
    TNumerosRepetidos r;
    QHash<QPair<int, int>, int> maiores;  // the highest number of each company's series
    {
        Consulta q(&c);
        // The order matters: it puts equal numbers side by side, which the grouping below needs,
        // and the lowest id first, which marcarGrupo counts on. maior is taken over the whole
        // series, not just the repeated notes. In SQL null equals nothing, so a note without a
        // number is not listed.
        q.definirSQL(QStringLiteral(
            "select n.id_nota_saida, n.id_empresa, n.serie, n.numero, n.data_emissao, n.id_situacao, n.chave_autorizacao, "
            "n.codigo_numerico is not null as enviada, "
            "(select max(m.numero) from nota_saida m where m.id_empresa = n.id_empresa and m.serie = n.serie) as maior "
            "from nota_saida n where exists (select 1 from nota_saida o where o.id_empresa = n.id_empresa "
            "and o.serie = n.serie and o.numero = n.numero and o.id_nota_saida <> n.id_nota_saida) "
            "order by n.id_empresa, n.serie, n.numero, n.id_nota_saida"));
        q.abrir();
        for (; !q.fim(); q.proximo()) {
            TNotaSaidaRepetida n;
            n.id = q.inteiro(QStringLiteral("id_nota_saida"));
            n.empresa = q.inteiro(QStringLiteral("id_empresa"));
            n.serie = q.inteiro(QStringLiteral("serie"));
            n.numero = q.inteiro(QStringLiteral("numero"));
            n.emissao = q.data(QStringLiteral("data_emissao"));
            n.situacao = q.inteiro(QStringLiteral("id_situacao"));
            n.chave = q.texto(QStringLiteral("chave_autorizacao"));
            n.enviada = q.logico(QStringLiteral("enviada"));
            maiores.insert({n.empresa, n.serie}, q.inteiro(QStringLiteral("maior")));
            r.notas << n;
        }
    }
    QList<qsizetype> mudam;
    // Each group is the range from inicio up to, but not including, fim; the next one starts at
    // fim.
    for (qsizetype inicio = 0; inicio < r.notas.size();) {
        qsizetype fim = inicio + 1;
        const TNotaSaidaRepetida& a = r.notas.at(inicio);
        while (fim < r.notas.size() && r.notas.at(fim).empresa == a.empresa && r.notas.at(fim).serie == a.serie
               && r.notas.at(fim).numero == a.numero)
            ++fim;
        if (!marcarGrupo(r.notas, inicio, fim, mudam))
            r.impasse = true;
        inicio = fim;
    }
    // Even the groups that could be settled get no new number.
    if (r.impasse)
        return r;
    // In the order of the list: by number within each series.
    for (qsizetype i : std::as_const(mudam)) {
        TNotaSaidaRepetida& n = r.notas[i];
        // The counter is raised before it is used and kept for the next note: a series whose
        // highest number is 120 gives 121, then 122.
        n.novoNumero = ++maiores[{n.empresa, n.serie}];
    }
    return r;
}

void RenumerarNotasSaida(Conexao& c, const TNumerosRepetidos& r)
{
    for (const TNotaSaidaRepetida& n : r.notas) {
        if (n.novoNumero <= 0)
            continue;
        Consulta q(&c);
        q.definirSQL(QStringLiteral("update nota_saida set numero = :numero where id_nota_saida = :id"));
        q.parametro(QStringLiteral("numero"), n.novoNumero);
        q.parametro(QStringLiteral("id"), n.id);
        q.executar();
        Consulta e(&c);
        // Keeps the company's counter from falling behind the new number, and greatest never
        // lowers it: 118 becomes 121 for note 121, while 130 stays. A null counter counts as 0 and
        // a null series as 1. If the company's series is another one, no row matches and its
        // counter stays as it is.
        e.definirSQL(QStringLiteral("update empresas set numero_nfe = greatest(coalesce(numero_nfe, 0), :numero) "
                                    "where emp_001 = :empresa and coalesce(serie_nfe, 1) = :serie"));
        e.parametro(QStringLiteral("numero"), n.novoNumero);
        e.parametro(QStringLiteral("empresa"), n.empresa);
        e.parametro(QStringLiteral("serie"), n.serie);
        e.executar();
    }
}
