#pragma once
// The query layer: one connection opened through Qt SQL (QPSQL), statements sent on its libpq
// connection with the values apart from the text, named parameters numbered by first appearance,
// exact numerics, transactions and an editable single-row record.
#include "Abortar.h"
#include "Decimal.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// libpq's connection (PGconn) and result (PGresult), known here only by name.
struct pg_conn;
struct pg_result;

namespace plat {

// A database error with the server's message and its SQLSTATE code.
class ErroBanco : public Erro {
public:
    ErroBanco(const QString& mensagem, const QString& codigo);
    const QString& codigo() const { return m_codigo; }
    bool violacaoUnica() const { return m_codigo == QLatin1String("23505"); }
    bool registroTravado() const { return m_codigo == QLatin1String("55P03"); }

private:
    QString m_codigo;
};

// SQL text with its ":name" parameters turned into positional markers. The names are numbered from 0
// in the order of their first appearance; a name used twice is one parameter. String literals,
// quoted identifiers, dollar quotes, comments and "::" casts are skipped.
struct SqlComParametros {
    QString sql;              // the text with each ":name" replaced by "?"
    QStringList nomes;        // distinct names, in order of first appearance (as written)
    QList<int> ocorrencias;   // for each "?", the index into nomes
};
SqlComParametros SepararParametros(const QString& sql);

// Checks that a name taken from the program's own lists is a plain SQL identifier and returns it
// quoted; anything else is refused.
QString IdentificadorSQL(const QString& nome);
bool EhIdentificadorSimples(const QString& nome);

class Consulta;

class Conexao {
public:
    explicit Conexao(const QString& nomeConexao = QStringLiteral("conexao"));
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    QString servidor;
    int porta = 5432;
    QString usuario = QStringLiteral("postgres");
    QString senha;
    QString banco;

    // Runs after every successful connect, inside conectar; an exception thrown here makes the
    // connect fail (the connection is closed again).
    std::function<void()> aposConectar;

    // Connects with the settings above; false with the reason in *erro on failure.
    bool conectar(QString* erro = nullptr);
    void desconectar();
    bool conectado() const;
    QSqlDatabase db() const;
    const QString& nome() const { return m_nome; }

    // Transactions on this connection. Nested begins join the outer transaction: only the outermost
    // commit commits, and a rollback anywhere undoes the whole of it. Confirming, at any depth, a
    // transaction that can no longer be committed throws.
    //
    // A begin `adiado` sends nothing yet: the BEGIN goes with the first statement (in the same round
    // trip when that is Consulta::abrirJuntas), and a transaction that ran none sends no BEGIN and
    // no COMMIT. Only statements sent through Consulta may run in it.
    void iniciarTransacao(bool adiado = false);
    // `depois`, when given, runs right after the outermost COMMIT, outside the transaction, in the
    // same round trip (see Transacao::confirmar).
    void confirmarTransacao(Consulta* depois = nullptr);
    void desfazerTransacao();
    bool emTransacao() const { return m_profundidade > 0; }
    // A statement failed inside the transaction: it can no longer be committed.
    void marcarFalha();
    // The round trips to the server so far (statements, begins, commits and rollbacks), for the
    // benchmarks that count what one action costs.
    long long idasEVoltas() const { return m_idasEVoltas; }

    // The program's main connection (the main window's), used by every routine that takes none.
    static Conexao* principal();
    // The connection given, else the main one; an error when there is neither.
    static Conexao* ouPrincipal(Conexao* c);
    static void definirPrincipal(Conexao* c);

private:
    friend class Consulta;
    // The driver's libpq connection (null when not connected), on which Consulta sends its statements.
    pg_conn* libpq() const;

    // The name of the statement prepared on this session for that server text, prepared now (one
    // round trip) when it is not yet; throws ErroBanco when the server refuses it.
    QByteArray preparada(pg_conn* pg, const QByteArray& texto);
    // A prepared statement the server no longer runs as it is: prepared again next time.
    void esquecerPreparada(const QByteArray& texto);

    // The BEGIN of a begin put off, sent now (one round trip) when it is still to be sent.
    void enviarInicioAdiado();

    QString m_nome;
    int m_profundidade = 0;
    bool m_falhou = false;
    // A transaction begun without its BEGIN sent yet.
    bool m_inicioAdiado = false;
    long long m_idasEVoltas = 0;
    // The statements prepared on the session, by server text, valid for that libpq connection and
    // server process only.
    QHash<QByteArray, QByteArray> m_preparadas;
    pg_conn* m_sessaoPreparadas = nullptr;
    int m_processoPreparadas = 0;
    int m_proximaPreparada = 0;
};

// Scope guard: begins on construction, rolls back on destruction unless confirmed.
class Transacao {
public:
    // `AdiarInicio`: the BEGIN goes with the transaction's first statements (see
    // Conexao::iniciarTransacao), for a writer whose statements go together in one round trip.
    enum Inicio { IniciarJa, AdiarInicio };
    explicit Transacao(Conexao* c = nullptr, Inicio inicio = IniciarJa);
    ~Transacao();
    void confirmar();
    // Commits, and runs `depois` (one statement) right after the COMMIT, in the same round trip when
    // this is the outermost transaction and something ran in it (else just after it). A refused
    // COMMIT throws as confirmar does, and `depois` does not run; a failure of `depois` after a
    // commit leaves it closed and throws nothing: the commit stands.
    void confirmar(Consulta& depois);
    Transacao(const Transacao&) = delete;
    Transacao& operator=(const Transacao&) = delete;

private:
    Conexao* m_conexao;
    bool m_ativa = true;
};

// A query: SQL text, parameters by name and by position, open (a result with a cursor) and execute.
class Consulta {
public:
    explicit Consulta(Conexao* c = nullptr);
    ~Consulta();

    Conexao* conexao() const { return m_conexao; }
    void definirSQL(const QString& sql);
    const QString& sql() const { return m_sql; }
    void adicionarLinha(const QString& linha);  // appends a line of SQL text
    void fechar();

    // Parameters, numbered by first appearance.
    const QStringList& parametros() const { return m_sep.nomes; }
    void parametro(const QString& nome, const QVariant& valor);  // case-insensitive name
    void parametro(int posicao, const QVariant& valor);

    // For a text of one statement run many times a session: it is prepared once on the session (a
    // round trip more the first time) and run prepared from then on, so the server keeps its parse and
    // may keep a plan for any values (it plans for the values given until it judges one plan as good).
    // The values, their types and the rows are those of the text run unprepared.
    void reutilizarPlano(bool sim = true) { m_reutilizarPlano = sim; }

    // Opens the result (throws ErroBanco); the cursor stands on the first row.
    void abrir();
    // Opens several queries of one connection in one round trip: they are sent together and run in
    // the order given, each as abrir would run it alone (a statement that writes is opened too, with
    // no rows). Each text must be one statement. The first failure throws ErroBanco once every
    // answer is in, and the statements after it do not run; none of the queries is then open.
    // Outside a transaction they run in one implicit transaction, so a failure undoes them all. In a
    // transaction whose BEGIN was put off, the BEGIN goes first in the same round trip.
    static void abrirJuntas(const QList<Consulta*>& consultas);
    // Executes a statement and returns the rows affected (throws ErroBanco).
    int executar();

    bool ativa() const { return m_ativa; }
    int quantidade() const;  // rows of the result
    bool vazia() const { return quantidade() <= 0; }
    void primeiro();
    void proximo();
    bool fim() const;
    int linhaAtual() const { return m_linha; }

    int campos() const;
    QString nomeCampo(int i) const;
    int indiceCampo(const QString& nome) const;  // case-insensitive; -1 when absent
    // The Qt type of a column as Qt's driver gives it, known with no row read: a numeric column is a
    // Double, though its values arrive as their exact text. Invalid for a column that is not there.
    QMetaType tipoCampo(int i) const;
    bool temCampo(const QString& nome) const { return indiceCampo(nome) >= 0; }

    QVariant valor(int i) const;
    QVariant valor(const QString& nome) const;
    bool nulo(const QString& nome) const;
    QString texto(const QString& nome) const;
    int inteiro(const QString& nome) const;
    qlonglong inteiroLongo(const QString& nome) const;
    Decimal decimal(const QString& nome) const;
    std::optional<Decimal> decimalOuNulo(const QString& nome) const;  // nothing for a NULL
    bool logico(const QString& nome) const;
    QDateTime dataHora(const QString& nome) const;
    QDate data(const QString& nome) const;
    QTime hora(const QString& nome) const;

private:
    friend class Conexao;
    friend class Transacao;
    struct Resultado;

    // COMMIT, then this statement in the same round trip (see Transacao::confirmar), on a connection
    // already in pipeline mode: false when the server refused the COMMIT (its error in *erro), and
    // then the statement did not run.
    bool abrirAposCommit(pg_conn* pg, std::optional<ErroBanco>& erro);
    // abrir, a failure leaving the query closed.
    void abrirSemFalha();
    int indiceObrigatorio(const QString& nome) const;
    std::unique_ptr<Resultado> rodar();
    std::unique_ptr<Resultado> rodarSemMarca(pg_conn* pg);
    // The value of each parameter occurrence as libpq takes it (null for SQL NULL), pointing into textos.
    std::vector<const char*> valoresDoServidor(std::vector<QByteArray>& textos) const;
    // Queues this statement on a connection in pipeline mode, as the prepared statement named
    // `preparada` when that is not empty; false when libpq could not queue it.
    bool enviarNoPipeline(pg_conn* pg, const QByteArray& preparada) const;
    void esquecerSeInvalida(const pg_result* r);

    Conexao* m_conexao;
    QString m_sql;
    SqlComParametros m_sep;
    // The text the server is given (UTF-8), with "$1", "$2" … in place of each parameter occurrence.
    QByteArray m_textoServidor;
    QVariantList m_valores;
    std::unique_ptr<Resultado> m_resultado;
    bool m_reutilizarPlano = false;
    bool m_ativa = false;
    int m_linha = -1;
};

// Conversions of one value as the typed getters do them (null gives the type's empty value).
QString VariantTexto(const QVariant& v);
int VariantInteiro(const QVariant& v);
Decimal VariantDecimal(const QVariant& v);
bool VariantLogico(const QVariant& v);
QDateTime VariantDataHora(const QVariant& v);

// An editable single row of one table, with generated INSERT / UPDATE / DELETE, a row lock and a
// refresh. Table and column names must be plain identifiers of the program's own.
class RegistroEditavel {
public:
    enum class Estado { Fechado, Navegando, Editando, Inserindo };

    RegistroEditavel(const QString& tabela, const QStringList& chaves, Conexao* c = nullptr);

    // Reads the row with these key values; false when there is none (the record is then closed).
    bool abrir(const QVariantList& valoresChave);
    // Starts a new row (every column null).
    void novo();
    // Marks the open row for editing.
    void editar();
    // Locks the open row for the current transaction (SELECT … FOR UPDATE NOWAIT); a row held by
    // another terminal raises ErroBanco with registroTravado(). There must be a transaction open,
    // and the row must still exist.
    void travar();
    // Writes the new row (INSERT of the columns set) or the changed columns (UPDATE by the key read);
    // the row is read back from the statement's RETURNING, so defaults and serial keys are seen.
    void gravar();
    void cancelar();
    void excluir();
    void atualizar();

    Estado estado() const { return m_estado; }
    QStringList colunas() const { return m_colunas; }
    QVariant valor(const QString& coluna) const;
    void definir(const QString& coluna, const QVariant& valor);
    bool alterado(const QString& coluna) const;

private:
    void carregarColunas();
    void lerLinha(Consulta& q);
    int indice(const QString& coluna) const;
    QString condicaoChave(QStringList* nomes) const;

    Conexao* m_conexao;
    QString m_tabela;
    QStringList m_chaves;
    QStringList m_colunas;
    QVariantList m_valores;
    QVariantList m_originais;
    QList<bool> m_alterados;
    QVariantList m_chaveLida;
    Estado m_estado = Estado::Fechado;
};

}  // namespace plat
