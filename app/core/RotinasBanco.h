#pragma once
// The database routines: queries on the main connection without query objects of their own.
// Each call uses and releases its own query; nothing is cached or prepared across calls.
#include <Decimal.h>
#include <Sql.h>

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace plat {
class TDataSetXML;
}

// A key of 0 or less stands for none: bound as NULL.
QVariant ChaveOuNula(int chave);

// Values as one bound array parameter, in PostgreSQL's array text form (the statement reads it with
// cast(:name as integer[]), numeric[], text[], …): every element quoted, a null value as NULL.
QString ArranjoSQL(const QVariantList& valores);
// The same text written one value at a time, for rows gathered a column at a time: each value is
// added to `arranjo` (empty at first), and FecharArranjoSQL gives the text to bind.
void AcrescentarArranjoSQL(QString& arranjo, const QVariant& valor);
QString FecharArranjoSQL(QString arranjo);

// A query bound to the connection (the main one when none is given); the caller owns it.
std::unique_ptr<plat::Consulta> CriarQuery(plat::Conexao* conexao = nullptr);
// Closes the query and sets the text as its only SQL.
void DefinirSQL(plat::Consulta& q, const QString& sql);
// DefinirSQL, then opens; true when the result has a row (the query stays on its first row).
bool AbrirSQL(plat::Consulta& q, const QString& sql);

// Executes a statement on the main connection; returns the rows affected.
int ExecutarSQL(const QString& sql);
// The same with positional values: element i is bound to parameter i (numbered by first appearance).
// A list longer or shorter than the statement's parameters is refused (plat::Erro naming the
// statement) before anything runs; so it is for the readers' lists below.
int ExecutarSQLParametros(const QString& sql, const QVariantList& valores);
int ExecutarSQLParametros(const QString& sql, const QVariant& valor);

// Value readers: the first column of the first row. No row: false, and with `avisar` the box
// "Atenção" with descricao + " não encontrada(o)!". A NULL column gives the type's empty value.
bool RetornaValorSQLTexto(QString& valor, const QString& sql, const QString& descricao = {}, bool avisar = false,
                          const QVariantList& parametros = {});
bool RetornaValorSQLReal(plat::Decimal& valor, const QString& sql, const QString& descricao = {}, bool avisar = false,
                         const QVariantList& parametros = {});
bool RetornaValorSQLInteiro(int& valor, const QString& sql, const QString& descricao = {}, bool avisar = false,
                            const QVariantList& parametros = {});
bool RetornaValorSQLVariant(QVariant& valor, const QString& sql, const QString& descricao = {}, bool avisar = false,
                            const QVariantList& parametros = {});
bool RetornaValorSQLDataHora(QDateTime& valor, const QString& sql, const QString& descricao = {}, bool avisar = false,
                             const QVariantList& parametros = {});
bool RetornaValorSQLLogico(bool& valor, const QString& sql, const QString& descricao = {}, bool avisar = false,
                           const QVariantList& parametros = {});

// The next max+1 key of a table within a company. Two terminals never get the same key: the draw
// takes a lock on (table, company) that the current transaction holds until it ends, so the insert
// that uses the key must run in that same transaction (see InserirComProximoCodigo). The extra filter
// is program text; its own parameters are bound by name from `parametrosFiltro`.
int ProximoCodigo(const QString& tabela, const QString& campoChave, int idEmpresa, const QString& campoEmpresa,
                  const QString& filtro = {}, const QVariantMap& parametrosFiltro = {});
int ProximoCodigo(plat::Conexao& conexao, const QString& tabela, const QString& campoChave, int idEmpresa,
                  const QString& campoEmpresa, const QString& filtro = {}, const QVariantMap& parametrosFiltro = {});

// Draws the key and runs the insert in one transaction; returns the key used.
int InserirComProximoCodigo(const QString& tabela, const QString& campoChave, int idEmpresa,
                            const QString& campoEmpresa, const std::function<void(int chave)>& inserir,
                            const QString& filtro = {}, const QVariantMap& parametrosFiltro = {});
int InserirComProximoCodigo(plat::Conexao& conexao, const QString& tabela, const QString& campoChave, int idEmpresa,
                            const QString& campoEmpresa, const std::function<void(int chave)>& inserir,
                            const QString& filtro = {}, const QVariantMap& parametrosFiltro = {});

// The database server's date and time, to the second.
QDateTime DataHoraServidor(plat::Conexao* conexao = nullptr);

// The logged-in user's right: the boolean column of that name (a plain identifier of the program's
// own) in the user's row; false when the row is missing or the value empty.
bool DireitoUsuarioLogado(const QString& coluna);

// Whether a row with these column values exists (one value for each column, else plat::Erro);
// `sqlExtra` carries its own leading AND.
bool ExisteRegistro(plat::Conexao* conexao, const QString& tabela, const QStringList& colunas,
                    const QVariantList& valores, const QString& sqlExtra = {});

// Copies every row of an in-memory dataset into a table, in one transaction; true when the last row's
// insert affected a row (false for an empty dataset).
bool InserirRegistrosDataSet(const plat::TDataSetXML& dados, const QString& tabela);
