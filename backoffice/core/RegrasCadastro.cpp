/*
 * Answers the registers' questions with one short query each: the next code to show, who already
 * has a document or login, whether a city or district is still referenced, and the names of active
 * records. The functions share no state; those that query take an optional connection, resolved by
 * ouPrincipal, and bind their values as parameters. A search without a row gives an empty text or
 * a fixed fallback instead of an error. GerarParcelas is plain arithmetic and needs no database.
 */
#include "RegrasCadastro.h"

#include <Utilitarios.h>


using plat::Consulta;

namespace cadastro {


// Reserves nothing: two users asking at the same time see the same number. An empty register gives
// 0 + 1 = 1, through the coalesce. Table and column names cannot be bound as parameters, so they
// are placed in the text through IdentificadorSQL.
int CodigoProvisorio(const QString& tabela, const QString& campoChave, const QString& campoEmpresa, int idEmpresa,
                     plat::Conexao* c)
{
    const QString onde = campoEmpresa.isEmpty()
        ? QStringLiteral("true")
        : plat::IdentificadorSQL(campoEmpresa) + QStringLiteral(" = :id_empresa");
    Consulta q(plat::Conexao::ouPrincipal(c));
    q.definirSQL(QStringLiteral("select coalesce(max(%1), 0) + 1 from %2 where %3")
                                 .arg(plat::IdentificadorSQL(campoChave), plat::IdentificadorSQL(tabela), onde));
    // The text holds :id_empresa only when a company column was given, so the value is bound under
    // the same condition.
    if (!campoEmpresa.isEmpty())
        q.parametro(QStringLiteral("id_empresa"), idEmpresa);
    q.abrir();
    return q.vazia() ? 1 : plat::VariantInteiro(q.valor(0));
}

QString FornecedorComDocumento(const QString& coluna, const QString& documento, int idEmpresa, plat::Conexao* c)
{
    // The column name becomes part of the SQL text, so anything but these two is refused, even
    // when the document is empty.
    if (coluna != QLatin1String("cnpj") && coluna != QLatin1String("cpf"))
        throw plat::Erro(QStringLiteral("Documento de fornecedor desconhecido: %1").arg(coluna));
    const QString digitos = ApenasDigitos(documento);
    // Without this return, an empty search would match suppliers whose stored document is blank or
    // only punctuation.
    if (digitos.isEmpty())
        return {};
    Consulta q(plat::Conexao::ouPrincipal(c));
    // Both sides are reduced to digits, so a stored "123.456.789-00" is found by "12345678900".
    // When several suppliers share the document, the lowest id is returned.
    q.definirSQL(QStringLiteral("select id_fornecedor, nome_fantasia from fornecedor "
                                            "where id_empresa = :id_empresa "
                                            "and regexp_replace(%1, '[^0-9]', '', 'g') = :documento "
                                            "order by id_fornecedor limit 1")
                                 .arg(plat::IdentificadorSQL(coluna)));
    q.parametro(QStringLiteral("id_empresa"), idEmpresa);
    q.parametro(QStringLiteral("documento"), digitos);
    q.abrir();
    if (q.vazia())
        return {};
    return q.texto(QStringLiteral("id_fornecedor")) + QStringLiteral(" - ") + q.texto(QStringLiteral("nome_fantasia"));
}

QString ClienteComDocumento(const QString& documento, int idEmpresa, plat::Conexao* c)
{
    const QString digitos = ApenasDigitos(documento);
    if (digitos.isEmpty())
        return {};
    Consulta q(plat::Conexao::ouPrincipal(c));
    q.definirSQL(SqlClienteComDocumento());
    q.parametro(QStringLiteral("id_empresa"), idEmpresa);
    q.parametro(QStringLiteral("documento"), digitos);
    q.abrir();
    if (q.vazia())
        return {};
    return q.texto(QStringLiteral("cli_001")) + QStringLiteral(" - ") + q.texto(QStringLiteral("cli_002"));
}

// PostgreSQL uses an expression index only when the query repeats its expression, so a change to
// the regexp_replace here needs the same change in the index.
QString SqlClienteComDocumento()
{
    // The expression is the one the customers' document index is built on.
    return QStringLiteral("select cli_001, cli_002 from clientes where emp_001 = :id_empresa "
                          "and regexp_replace(cli_004, '[^0-9]', '', 'g') = :documento order by cli_001 limit 1");
}

// The joins are inner, so a company that is not found, has no city or whose city has no state
// yields no row and takes the fallback.
int EstadoNovaCidade(int idEmpresa, plat::Conexao* c)
{
    Consulta q(plat::Conexao::ouPrincipal(c));
    q.definirSQL(QStringLiteral("select e.est_001 from empresas m join cidades c on c.cid_001 = m.cid_001 "
                                            "join estados e on e.est_001 = c.est_001 where m.emp_001 = :id_empresa"));
    q.parametro(QStringLiteral("id_empresa"), idEmpresa);
    q.abrir();
    return q.vazia() ? 26 : q.inteiro(QStringLiteral("est_001"));
}

bool CidadeEmUso(int id_cidade, plat::Conexao* c)
{
    Consulta q(plat::Conexao::ouPrincipal(c));
    // There is no company filter, unlike in BairroEmUso: a reference from any company counts. The
    // one :id serves all four subqueries.
    q.definirSQL(QStringLiteral("select exists (select 1 from clientes where cid_001 = :id) "
                                            "or exists (select 1 from fornecedor where id_cidade = :id) "
                                            "or exists (select 1 from empresas where cid_001 = :id) "
                                            "or exists (select 1 from ceps where cid_001 = :id)"));
    q.parametro(QStringLiteral("id"), id_cidade);
    q.abrir();
    // The expression has no alias, so the name PostgreSQL gives the column is looked up by
    // position.
    return q.logico(q.nomeCampo(0));
}

bool BairroEmUso(int idEmpresa, int id_bairro, plat::Conexao* c)
{
    Consulta q(plat::Conexao::ouPrincipal(c));
    q.definirSQL(QStringLiteral("select exists (select 1 from clientes where emp_001 = :id_empresa "
                                            "and bai_001 = :id)"));
    q.parametro(QStringLiteral("id_empresa"), idEmpresa);
    q.parametro(QStringLiteral("id"), id_bairro);
    q.abrir();
    return q.logico(q.nomeCampo(0));
}

// With 3 instalments and a period of 30 the result is 30, 60, 90, or 0, 30, 60 with an entry. A
// zero or negative number never enters the loop and gives an empty list.
QList<int> GerarParcelas(int numero, int periodicidade, bool entrada)
{
    QList<int> dias;
    for (int k = 1; k <= numero; ++k)
        dias << (entrada ? 0 : periodicidade) + (k - 1) * periodicidade;
    return dias;
}

namespace {

// The first column of the row of that id in the company, active; empty when there is none.
QString textoAtivo(const QString& sql, int id, int idEmpresa, plat::Conexao* c)
{
    Consulta q(plat::Conexao::ouPrincipal(c));
    // The active condition is not added here: the caller's text must carry it, and must use both
    // :id and :id_empresa.
    q.definirSQL(sql);
    q.parametro(QStringLiteral("id"), id);
    q.parametro(QStringLiteral("id_empresa"), idEmpresa);
    q.abrir();
    return q.vazia() ? QString() : plat::VariantTexto(q.valor(0));
}

}  // namespace

QString DescricaoConta(int id_conta, int idEmpresa, plat::Conexao* c)
{
    return textoAtivo(QStringLiteral("select descricao from conta where id_conta = :id "
                                     "and id_empresa = :id_empresa and id_situacao = 4"),
                      id_conta, idEmpresa, c);
}

QString NomeFornecedorAtivo(int id_fornecedor, int idEmpresa, plat::Conexao* c)
{
    return textoAtivo(QStringLiteral("select nome_fantasia from fornecedor where id_fornecedor = :id "
                                     "and id_empresa = :id_empresa and id_situacao = 4"),
                      id_fornecedor, idEmpresa, c);
}

// The search covers all companies. The user's own row is left out by id, so saving an unchanged
// login is not reported as a duplicate; " ana " and "ANA" count as the same login.
bool LoginEmUso(const QString& login, int id_usuario, plat::Conexao* c)
{
    Consulta q(plat::Conexao::ouPrincipal(c));
    q.definirSQL(QStringLiteral("select count(1) from usuarios where upper(trim(usu_003)) = "
                                            "upper(trim(:login)) and usu_001 <> :id"));
    q.parametro(QStringLiteral("login"), login);
    q.parametro(QStringLiteral("id"), id_usuario);
    q.abrir();
    return plat::VariantInteiro(q.valor(0)) > 0;
}

// The list comes from the database catalogue, so a boolean column added to usuarios appears here
// without a code change, whether or not it is meant as a right.
QStringList ColunasPermissao(plat::Conexao* c)
{
    Consulta q(plat::Conexao::ouPrincipal(c));
    q.definirSQL(QStringLiteral("select column_name::text from information_schema.columns "
                                            "where table_schema = current_schema() and table_name = 'usuarios' "
                                            "and data_type = 'boolean' order by ordinal_position"));
    q.abrir();
    QStringList colunas;
    for (q.primeiro(); !q.fim(); q.proximo())
        colunas << plat::VariantTexto(q.valor(0));
    return colunas;
}

}  // namespace cadastro
