/*
 * Runs SQL on the main connection or on one passed in, mostly with a query that lives for a single
 * call. The typed readers share lerValor and differ only in the conversion they hand it.
 * Positional value lists go through vincularPosicoes, which checks their length before anything
 * runs. Key drawing depends on a transaction: ProximoCodigo locks and then reads the maximum, and
 * InserirComProximoCodigo puts the draw and the insert under one commit, so the lock outlasts the
 * use of the key.
 */
#include "RotinasBanco.h"

#include <DataSetXML.h>
#include <Mensagens.h>
#include "Projeto.h"
#include "TiposTrava.h"

using plat::Consulta;
using plat::Conexao;

namespace {

Conexao* principal()
{
    return Conexao::ouPrincipal(nullptr);
}

// Value i goes to parameter i. A list of another length is a mistake of the caller's: a value left
// over or a parameter left NULL would write something else than was meant, so nothing is run.
void vincularPosicoes(Consulta& q, const QVariantList& valores)
{
    // Parameters count once by name, so a name that appears twice in the statement takes one value
    // in the list.
    const QStringList& nomes = q.parametros();
    if (valores.size() != nomes.size())
        throw plat::Erro(QStringLiteral("A instrução tem %1 parâmetro(s)%2 e recebeu %3 valor(es): %4")
                             .arg(nomes.size())
                             .arg(nomes.isEmpty() ? QString() : QStringLiteral(" (:") + nomes.join(QStringLiteral(", :")) + QLatin1Char(')'))
                             .arg(valores.size())
                             .arg(q.sql().simplified()));
    for (int i = 0; i < valores.size(); ++i)
        q.parametro(i, valores.at(i));
}

// Opens the statement through a temporary query; false (with the optional warning) when there is no row.
template <typename Ler>
bool lerValor(const QString& sql, const QString& descricao, bool avisar, const QVariantList& parametros, Ler ler)
{
    Consulta q(principal());
    q.definirSQL(sql);
    vincularPosicoes(q, parametros);
    q.abrir();
    // A result without columns is treated as no row, since valor(0) would have nothing to read.
    if (q.vazia() || q.campos() == 0) {
        if (avisar)
            plat::MostrarMensagem(QStringLiteral("Atenção"), descricao + QStringLiteral(" não encontrada(o)!"),
                                  plat::Icone::Aviso);
        return false;
    }
    // A row whose column is NULL still gets here and returns true; the conversion passed as ler
    // decides what the caller receives.
    ler(q.valor(0));
    return true;
}

}  // namespace

QVariant ChaveOuNula(int chave)
{
    return chave > 0 ? QVariant(chave) : QVariant();
}

void AcrescentarArranjoSQL(QString& arranjo, const QVariant& v)
{
    // An empty text means no element yet, so the first value writes the opening brace and later
    // ones a comma: 1, a null and 7 give {"1",NULL,"7"} once closed.
    arranjo += arranjo.isEmpty() ? QLatin1Char('{') : QLatin1Char(',');
    if (!v.isValid() || v.isNull()) {
        // Left without quotes, because PostgreSQL reads a quoted "NULL" as text of four letters
        // and not as a null element.
        arranjo += QLatin1String("NULL");
        return;
    }
    // Booleans are written as t or f, which PostgreSQL accepts as boolean input.
    const QString t = v.metaType().id() == QMetaType::Bool ? QString(v.toBool() ? QLatin1Char('t') : QLatin1Char('f'))
                                                           : plat::VariantTexto(v);
    arranjo += QLatin1Char('"');
    // The surrounding quotes already protect commas, braces, blanks and empty strings, so only
    // backslash and double quote need escaping. Text with neither is appended whole, without the
    // loop over its characters.
    if (!t.contains(QLatin1Char('\\')) && !t.contains(QLatin1Char('"'))) {
        arranjo += t;
    } else {
        for (const QChar c : t) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
                arranjo += QLatin1Char('\\');
            arranjo += c;
        }
    }
    arranjo += QLatin1Char('"');
}

QString FecharArranjoSQL(QString arranjo)
{
    // Nothing was added when the text is empty, so both braces are written here; otherwise the
    // first value has already written the opening one.
    return arranjo.isEmpty() ? QStringLiteral("{}") : arranjo + QLatin1Char('}');
}

QString ArranjoSQL(const QVariantList& valores)
{
    QString r;
    // Room for the two braces and about eight characters per value; longer values only make the
    // string grow.
    r.reserve(2 + valores.size() * 8);
    for (const QVariant& v : valores)
        AcrescentarArranjoSQL(r, v);
    return FecharArranjoSQL(r);
}

std::unique_ptr<Consulta> CriarQuery(Conexao* conexao)
{
    return std::make_unique<Consulta>(conexao ? conexao : principal());
}

void DefinirSQL(Consulta& q, const QString& sql)
{
    q.definirSQL(sql);
}

bool AbrirSQL(Consulta& q, const QString& sql)
{
    DefinirSQL(q, sql);
    q.abrir();
    return !q.vazia();
}

int ExecutarSQL(const QString& sql)
{
    Consulta q(principal());
    q.definirSQL(sql);
    return q.executar();
}

int ExecutarSQLParametros(const QString& sql, const QVariantList& valores)
{
    Consulta q(principal());
    q.definirSQL(sql);
    vincularPosicoes(q, valores);
    return q.executar();
}

int ExecutarSQLParametros(const QString& sql, const QVariant& valor)
{
    return ExecutarSQLParametros(sql, QVariantList{valor});
}

bool RetornaValorSQLTexto(QString& valor, const QString& sql, const QString& descricao, bool avisar,
                          const QVariantList& parametros)
{
    // Emptied before the read, so a missing row or an exception does not leave the caller's old
    // text behind.
    valor.clear();
    return lerValor(sql, descricao, avisar, parametros, [&](const QVariant& v) { valor = plat::VariantTexto(v); });
}

// Without a row valor keeps what the caller put there, so a default can be set before the call;
// the integer, date and logical readers behave the same way.
bool RetornaValorSQLReal(plat::Decimal& valor, const QString& sql, const QString& descricao, bool avisar,
                         const QVariantList& parametros)
{
    return lerValor(sql, descricao, avisar, parametros, [&](const QVariant& v) { valor = plat::VariantDecimal(v); });
}

bool RetornaValorSQLInteiro(int& valor, const QString& sql, const QString& descricao, bool avisar,
                            const QVariantList& parametros)
{
    return lerValor(sql, descricao, avisar, parametros, [&](const QVariant& v) { valor = plat::VariantInteiro(v); });
}

bool RetornaValorSQLVariant(QVariant& valor, const QString& sql, const QString& descricao, bool avisar,
                            const QVariantList& parametros)
{
    // Reset first, as in the text reader. The result tells a missing row (false) from a NULL
    // column (true).
    valor = QVariant();
    return lerValor(sql, descricao, avisar, parametros, [&](const QVariant& v) { valor = v; });
}

bool RetornaValorSQLDataHora(QDateTime& valor, const QString& sql, const QString& descricao, bool avisar,
                             const QVariantList& parametros)
{
    return lerValor(sql, descricao, avisar, parametros, [&](const QVariant& v) { valor = plat::VariantDataHora(v); });
}

bool RetornaValorSQLLogico(bool& valor, const QString& sql, const QString& descricao, bool avisar,
                           const QVariantList& parametros)
{
    return lerValor(sql, descricao, avisar, parametros, [&](const QVariant& v) { valor = plat::VariantLogico(v); });
}

int ProximoCodigo(const QString& tabela, const QString& campoChave, int idEmpresa, const QString& campoEmpresa,
                  const QString& filtro, const QVariantMap& parametrosFiltro)
{
    return ProximoCodigo(*principal(), tabela, campoChave, idEmpresa, campoEmpresa, filtro, parametrosFiltro);
}

int ProximoCodigo(Conexao& conexao, const QString& tabela, const QString& campoChave, int idEmpresa,
                  const QString& campoEmpresa, const QString& filtro, const QVariantMap& parametrosFiltro)
{
    Conexao* c = &conexao;
    // The lock taken below ends with the transaction. Without an open one it would be gone before
    // the insert, and another terminal could draw the same number.
    if (!c->emTransacao())
        throw plat::Erro(QStringLiteral(
            "A chave de %1 precisa ser sorteada dentro da transação que grava o registro.").arg(tabela));
    // Callers that want no company filter pass the column text "1" with the id 1 (1=1).
    const QString colunaEmpresa = campoEmpresa.trimmed() == QLatin1String("1")
        ? QStringLiteral("1")
        : plat::IdentificadorSQL(campoEmpresa.trimmed());
    // The condition is joined after "and", so a blank filter needs a text that is true for every
    // row.
    const QString condicao = filtro.trimmed().isEmpty() ? QStringLiteral(" true ") : filtro;
    // The lock must come before the select: a second terminal waits here until the first one's
    // transaction ends, and only then reads the maximum. The key is made of table and company
    // alone, so draws with different filters also wait for each other.
    TravarNaTransacao(*c, TipoTrava::SorteioChave, plat::ChaveTrava(tabela.trimmed(), idEmpresa));
    Consulta q(c);
    // With a highest key of 41 this gives 42, and with no matching row coalesce turns the NULL
    // maximum into 0, so the first key is 1.
    q.definirSQL(QStringLiteral("select coalesce(max(%1) ,0)+1 from %2 where %3=:id_empresa_chave and %4")
                     .arg(plat::IdentificadorSQL(campoChave.trimmed()), plat::IdentificadorSQL(tabela.trimmed()),
                          colunaEmpresa, condicao));
    // A filter must not use id_empresa_chave for a parameter of its own, since the one name would
    // then stand for both conditions.
    q.parametro(QStringLiteral("id_empresa_chave"), idEmpresa);
    for (auto it = parametrosFiltro.cbegin(); it != parametrosFiltro.cend(); ++it)
        q.parametro(it.key(), it.value());
    q.abrir();
    // An aggregate without group by returns one row even when nothing matches, so 0 is only a
    // guard.
    if (q.vazia())
        return 0;
    return plat::VariantInteiro(q.valor(0));
}

int InserirComProximoCodigo(const QString& tabela, const QString& campoChave, int idEmpresa,
                            const QString& campoEmpresa, const std::function<void(int)>& inserir,
                            const QString& filtro, const QVariantMap& parametrosFiltro)
{
    return InserirComProximoCodigo(*principal(), tabela, campoChave, idEmpresa, campoEmpresa, inserir, filtro,
                                   parametrosFiltro);
}

int InserirComProximoCodigo(Conexao& conexao, const QString& tabela, const QString& campoChave, int idEmpresa,
                            const QString& campoEmpresa, const std::function<void(int)>& inserir,
                            const QString& filtro, const QVariantMap& parametrosFiltro)
{
    // Opened before the draw because ProximoCodigo refuses to run without a transaction.
    plat::Transacao t(&conexao);
    const int chave = ProximoCodigo(conexao, tabela, campoChave, idEmpresa, campoEmpresa, filtro, parametrosFiltro);
    // The callback must insert through this same connection to be covered by the lock. An
    // exception from it skips confirmar, so the key is not committed as used.
    inserir(chave);
    t.confirmar();
    return chave;
}

QDateTime DataHoraServidor(Conexao* conexao)
{
    Consulta q(conexao ? conexao : principal());
    // The cast to TIMESTAMP(0) rounds to the nearest second, so 14:05:09.6 becomes 14:05:10, and
    // drops the time zone, leaving the session's local time.
    q.definirSQL(QStringLiteral(" SELECT NOW()::TIMESTAMP(0) AS DATA"));
    q.abrir();
    return q.dataHora(QStringLiteral("DATA"));
}

bool ExisteRegistro(Conexao* conexao, const QString& tabela, const QStringList& colunas, const QVariantList& valores,
                    const QString& sqlExtra)
{
    // Checked first because the binding loop below reads valores at the indexes of colunas.
    if (valores.size() != colunas.size())
        throw plat::Erro(QStringLiteral("A procura em %1 tem %2 coluna(s) e recebeu %3 valor(es).")
                             .arg(tabela)
                             .arg(colunas.size())
                             .arg(valores.size()));
    Consulta q(conexao ? conexao : principal());
    QStringList linhas;
    linhas << QStringLiteral(" SELECT COUNT(1) AS CONTADOR ") << QStringLiteral(" FROM ") + plat::IdentificadorSQL(tabela);
    // Each column name also names its parameter, so a column must not appear twice. When sqlExtra
    // is given at least one column is needed, because its leading AND continues the WHERE written
    // for the first.
    for (int i = 0; i < colunas.size(); ++i) {
        const QString col = plat::IdentificadorSQL(colunas.at(i));
        linhas << (i == 0 ? QStringLiteral(" WHERE ") : QStringLiteral("   AND ")) + col + QStringLiteral(" = :")
                + colunas.at(i);
    }
    if (!sqlExtra.trimmed().isEmpty())
        linhas << sqlExtra;
    q.definirSQL(linhas.join(QLatin1Char('\n')));
    // A null value finds no row, since SQL equality with NULL is never true.
    for (int i = 0; i < colunas.size(); ++i)
        q.parametro(colunas.at(i), valores.at(i));
    q.abrir();
    return q.inteiro(QStringLiteral("CONTADOR")) >= 1;
}

bool InserirRegistrosDataSet(const plat::TDataSetXML& dados, const QString& tabela)
{
    if (dados.quantidade() == 0)
        return false;
    QStringList colunas, parametros;
    for (int i = 0; i < dados.campos().size(); ++i) {
        colunas << plat::IdentificadorSQL(dados.campos().at(i).nome);
        // Parameters are named by position (:par0, :par1), so they do not depend on the field
        // names, and their order is that of the values gathered for each row.
        parametros << QStringLiteral(":par%1").arg(i);
    }
    const QString sql = QStringLiteral(" insert into ") + plat::IdentificadorSQL(tabela) + QStringLiteral(" ( ")
        + colunas.join(QLatin1Char(',')) + QStringLiteral(") values (") + parametros.join(QLatin1Char(','))
        + QStringLiteral(")");
    // All rows or none: a failing row must not leave the earlier ones behind.
    plat::Transacao t(principal());
    int afetadas = 0;
    for (int linha = 0; linha < dados.quantidade(); ++linha) {
        QVariantList valores;
        for (int i = 0; i < dados.campos().size(); ++i)
            valores << dados.valor(linha, i);
        // Runs on the main connection, the one the transaction was opened on, so every row falls
        // under the same commit. The count is overwritten each time, not added up.
        afetadas = ExecutarSQLParametros(sql, valores);
    }
    t.confirmar();
    return afetadas > 0;
}

bool DireitoUsuarioLogado(const QString& coluna)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // A column name cannot be bound as a parameter, so it goes into the text through
    // IdentificadorSQL, while the user's id is bound.
    q.definirSQL(QStringLiteral("select %1 from usuarios where usu_001 = :id_usuario").arg(plat::IdentificadorSQL(coluna)));
    q.parametro(QStringLiteral("id_usuario"), Projeto.iUsuario);
    q.abrir();
    // The row test comes first, so the column is read only when there is a row.
    return !q.vazia() && q.logico(coluna);
}
