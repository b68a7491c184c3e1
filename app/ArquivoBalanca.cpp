/*
 * Turns the products marked for the scales into fixed-width text, writes that text to disk, and
 * separately loads a tax table into the database. For the scales, a query with the columns of
 * SQLProdutosBalanca goes through one of the two generators, and the resulting text goes to
 * GravarArquivoBalanca. The generators walk a query that is already open and neither open nor
 * close it. ImportarTabelaIBPT shares no state with that path and runs in its own transaction.
 */
#include "ArquivoBalanca.h"

#include "Utilitarios.h"

#include <Abortar.h>
#include <TextoAnsi.h>
#include <VOZaIBPTax.h>
#include <VOZaPosPrinter.h>

#include <QSaveFile>

namespace {

QString direita(const QString& t, int largura, const char* c)
{
    return AlinharTexto(t, QStringLiteral("D"), largura, QString::fromLatin1(c));
}

QString esquerda(const QString& t, int largura)
{
    return AlinharTexto(t, QStringLiteral("E"), largura, QStringLiteral(" "));
}

// The price × 100 to the whole cent, halves to the even one.
QString centavos(const plat::Decimal& preco)
{
    // 1.005 gives 100.5 and becomes 100, while 1.015 gives 101.5 and becomes 102. The sign is
    // dropped afterwards because the record's price column is filled with digits only.
    const plat::Decimal c = (preco * plat::Decimal(100)).arredondado(0, plat::Decimal::Arredondamento::MeioParaPar);
    QString t = c.paraTexto();
    t.remove(QLatin1Char('-'));
    return t;
}

// A register text of the row as a field of the record: a CR LF in a product's name would otherwise
// end the record and start a line of its own in the scale's file.
QString campo(const plat::Consulta& q, const QString& coluna)
{
    return plat::CampoLarguraFixa(q.texto(coluna));
}

bool pesado(const plat::Consulta& q)
{
    return q.texto(QStringLiteral("unidade")).trimmed().toUpper() == QLatin1String("KG");
}

}  // namespace

QString SQLProdutosBalanca()
{
    // The aliases are the column names both generators read, so they must change together. The
    // inner joins leave out a product without a category or unit in the same company. The second
    // sort key keeps the order stable when codes repeat.
    return QStringLiteral(
        "select m.mat_004 as codigo, m.mat_003 as descricao, m.mat_008 as valor_unitario, "
        "c.codigo_departamento_balanca as departamento, m.dias_validade, upper(u.uni_003) as unidade "
        "from materiais m "
        "join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
        "join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
        "where m.emp_001 = :emp and m.b_exporta_peso_balanca = true and m.sit_001 = 4 "
        "order by m.mat_004, m.mat_001");
}

// Builds one record per product, its columns found by position alone: changing a width or the
// order of the appends moves everything after it. An empty query gives an empty text.
QString GerarItensToledoMGV6(plat::Consulta& q)
{
    QString texto;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        const QString descricao = campo(q, QStringLiteral("descricao"));
        const int dias = q.inteiro(QStringLiteral("dias_validade"));
        QString l;
        l += direita(campo(q, QStringLiteral("departamento")), 2, "0");
        l += pesado(q) ? QLatin1Char('0') : QLatin1Char('1');
        // Blanks around the code are removed before the zeros are added, or they would end up
        // between the zeros and the digits.
        l += direita(campo(q, QStringLiteral("codigo")).trimmed(), 6, "0");
        // A price of 12.34 is 1234 cents and is written as 001234.
        l += direita(centavos(q.decimal(QStringLiteral("valor_unitario"))), 6, "0");
        l += direita(QString::number(dias), 3, "0");
        // The name is split into characters 0 to 24 and 25 to 49, and the rest is left out. For a
        // short name the second part is empty and becomes 25 blanks.
        l += esquerda(descricao.mid(0, 25), 25);
        l += esquerda(descricao.mid(25, 25), 25);
        l += QStringLiteral("000000") + QStringLiteral("0000") + QStringLiteral("000000");
        // This flag follows the validity days written above: 0 when there are none, 1 from one day
        // on.
        l += dias < 1 ? QLatin1Char('0') : QLatin1Char('1');
        l += QLatin1Char('1');
        l += QStringLiteral("0000") + QString(12, QLatin1Char('0')) + QString(11, QLatin1Char(' ')) + QLatin1Char(' ');
        l += QString(24, QLatin1Char('0')) + QString(12, QLatin1Char(' ')) + QStringLiteral("000000") +
             QStringLiteral("||");
        l += QString(70, QLatin1Char(' ')) + QString(24, QLatin1Char('0')) + QStringLiteral("0||0||");
        texto += l + QStringLiteral("\r\n");
    }
    return texto;
}

// Uses the same query as the other generator but a shorter record: code 6, kind 1, name 22, price
// 7 and days 3, or 39 characters before the line end. The name is not cut here, so its width rests
// on AlinharTexto.
QString GerarItensFilizola(plat::Consulta& q)
{
    QString texto;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        QString l;
        l += direita(campo(q, QStringLiteral("codigo")).trimmed(), 6, "0");
        l += pesado(q) ? QLatin1Char('P') : QLatin1Char('U');
        l += esquerda(campo(q, QStringLiteral("descricao")), 22);
        l += direita(centavos(q.decimal(QStringLiteral("valor_unitario"))), 7, "0");
        l += direita(QString::number(q.inteiro(QStringLiteral("dias_validade"))), 3, "0");
        texto += l + QStringLiteral("\r\n");
    }
    return texto;
}

// QSaveFile writes to a temporary file and puts it in place of the old one only in commit(), so a
// failure that throws here leaves an earlier file as it was.
void GravarArquivoBalanca(const QString& caminho, const QString& texto)
{
    // Unbuffered, so that a short write (a full disk, a size limit) is seen here: a buffered one
    // can reach the rename with the file cut.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw plat::Erro(arquivo.errorString());
    const QByteArray bytes = TVOZaPosPrinter::TextoParaAnsi(texto);
    // Compared in bytes after the conversion, since the length of the QString counts UTF-16 units.
    if (arquivo.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, which sets an error text of its own.
        const QString erro = arquivo.errorString();
        arquivo.cancelWriting();
        throw plat::Erro(erro.isEmpty() ? QStringLiteral("Gravação incompleta") : erro);
    }
    if (!arquivo.commit())
        throw plat::Erro(arquivo.errorString());
}

ResultadoImportacaoIBPT ImportarTabelaIBPT(plat::Conexao& conexao, const TVOZaIBPTax& tabela,
                                           const std::function<void()>& aoAvancar)
{
    // One statement per row decides insert or update on the unique code, so a terminal importing
    // at the same time waits for this one instead of inserting the code twice. The new row's
    // description is trimmed on the left only, the updated one's on both sides.
    plat::Consulta q(&conexao);
    // In PostgreSQL a newly inserted row has xmax 0, while one updated through the conflict does
    // not, which tells the two counters apart. "excluded" is the row that could not be inserted;
    // the description has a second parameter because its two forms differ.
    q.definirSQL(QStringLiteral(
        "insert into ibpt (descricao, ex, tabela, aliqfednacional, aliqfedimportado, aliqestadual, aliqmunicipal, ncm) "
        "values (:descricao, :ex, :tabela, :nacional, :importado, :estadual, :municipal, :ncm) "
        "on conflict (ncm) do update set descricao = :descricao_atualizada, ex = excluded.ex, "
        "tabela = excluded.tabela, aliqfednacional = excluded.aliqfednacional, "
        "aliqfedimportado = excluded.aliqfedimportado, aliqestadual = excluded.aliqestadual, "
        "aliqmunicipal = excluded.aliqmunicipal "
        "returning (xmax = 0) as inserido"));
    ResultadoImportacaoIBPT r;
    plat::Transacao transacao(&conexao);
    const TVOZaIBPTaxRegistros& itens = tabela.Itens();
    for (int i = 0; i < itens.Count(); ++i) {
        const TVOZaIBPTaxRegistro* item = itens.Items(i);
        QString inicio = item->Descricao;
        // Drops control characters as well as spaces from the start and leaves the end alone.
        while (!inicio.isEmpty() && inicio.at(0).unicode() <= ' ')
            inicio.remove(0, 1);
        // The result returned for the previous row is still open and is closed before new values
        // are bound.
        q.fechar();
        q.parametro(QStringLiteral("descricao"), inicio.left(255).toUpper());
        q.parametro(QStringLiteral("ex"), item->Excecao);
        q.parametro(QStringLiteral("tabela"), int(item->Tabela));
        q.parametro(QStringLiteral("nacional"), QVariant::fromValue(item->FederalNacional));
        q.parametro(QStringLiteral("importado"), QVariant::fromValue(item->FederalImportado));
        q.parametro(QStringLiteral("estadual"), QVariant::fromValue(item->Estadual));
        q.parametro(QStringLiteral("municipal"), QVariant::fromValue(item->Municipal));
        q.parametro(QStringLiteral("ncm"), item->NCM);
        // Both descriptions are bound for every row, because only the database knows which one it
        // will use.
        q.parametro(QStringLiteral("descricao_atualizada"), item->Descricao.trimmed().left(255).toUpper());
        q.abrir();
        if (q.valor(QStringLiteral("inserido")).toBool())
            ++r.inseridos;
        else
            ++r.atualizados;
        // Called after each row with the transaction still open, so a slow callback prolongs the
        // wait of other importers. An empty function is allowed.
        if (aoAvancar)
            aoAvancar();
    }
    // Reached only after the last row; an exception from a statement or from the callback leaves
    // the function without confirming.
    transacao.confirmar();
    return r;
}
