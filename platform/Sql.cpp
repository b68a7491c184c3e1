#include "Sql.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QtNumeric>
#include <charconv>
#include <libpq-fe.h>
#include <utility>
#include <vector>

namespace plat {

ErroBanco::ErroBanco(const QString& mensagem, const QString& codigo) : Erro(mensagem), m_codigo(codigo) {}

namespace {

bool inicioNome(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}
bool parteNome(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

ErroBanco erroDe(const QSqlError& e, const QString& sql)
{
    QString msg = e.databaseText().trimmed();
    if (msg.isEmpty())
        msg = e.text().trimmed();
    Q_UNUSED(sql);
    return ErroBanco(msg, e.nativeErrorCode());
}

Conexao* g_principal = nullptr;

// The server's error as Qt's driver reported it (its message, then the SQLSTATE in parentheses), so
// that what callers log and show does not depend on which of the two sent the statement.
ErroBanco erroDe(PGconn* pg, const PGresult* r)
{
    QString msg = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(pg)).trimmed();
    if (msg.isEmpty())
        msg = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
    const char* sqlstate = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString codigo = sqlstate ? QString::fromLatin1(sqlstate) : QString();
    if (!codigo.isEmpty())
        msg += QStringLiteral("\n(%1)").arg(codigo);
    if (msg.isEmpty())
        msg = QStringLiteral("Falha na comunicação com o banco de dados.");
    return ErroBanco(msg, codigo);
}

// A value as the text the server reads for its parameter's type, in the client encoding (UTF-8);
// false for SQL NULL. Dates and times never go through the client's time zone and decimals never
// through floating point: the server converts the text to the column's type.
bool textoDoValor(const QVariant& v, QByteArray& texto)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        texto = v.value<Decimal>().paraTexto().toLatin1();
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        texto = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::QDate:
        texto = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        break;
    case QMetaType::QTime:
        texto = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        break;
    case QMetaType::Bool:
        texto = v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        texto = Decimal::deVariant(v).paraTexto().toLatin1();
        break;
    case QMetaType::QByteArray:
        // bytea's hex input form: the bytes reach a bytea column exactly, whatever they hold.
        texto = QByteArrayLiteral("\\x") + v.toByteArray().toHex();
        break;
    default:
        texto = v.toString().toUtf8();
        break;
    }
    // Text values end at their first NUL on the way to the server, which stores none anyway: such a
    // value is refused rather than cut short.
    if (texto.contains('\0'))
        throw ErroBanco(QStringLiteral("Um valor de texto não pode conter o caractere nulo (U+0000)."),
                        QStringLiteral("22021"));
    return true;
}

// The PostgreSQL types read into something other than text (pg_type.oid, fixed since forever).
enum TipoPg : Oid {
    PgBool = 16,
    PgBytea = 17,
    PgInt8 = 20,
    PgInt2 = 21,
    PgInt4 = 23,
    PgFloat4 = 700,
    PgFloat8 = 701,
    PgData = 1082,
    PgHora = 1083,
    PgDataHora = 1114,
    PgDataHoraFuso = 1184,
    PgHoraFuso = 1266,
    PgNumerico = 1700,
};

// The Qt type of a column, as Qt's driver gives it (numeric columns are read as text, exactly).
QMetaType tipoQt(Oid tipo)
{
    switch (tipo) {
    case PgBool:
        return QMetaType(QMetaType::Bool);
    case PgBytea:
        return QMetaType(QMetaType::QByteArray);
    case PgInt8:
        return QMetaType(QMetaType::LongLong);
    case PgInt2:
    case PgInt4:
        return QMetaType(QMetaType::Int);
    case PgFloat4:
    case PgFloat8:
    case PgNumerico:
        return QMetaType(QMetaType::Double);
    case PgData:
        return QMetaType(QMetaType::QDate);
    case PgHora:
    case PgHoraFuso:
        return QMetaType(QMetaType::QTime);
    case PgDataHora:
    case PgDataHoraFuso:
        return QMetaType(QMetaType::QDateTime);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// Readers of the server's ISO output ("2024-02-29", "23:59:58.123456", "+05:30"). Each moves p past
// what it read; false when the text is not of that form (infinity, BC dates).
bool lerNumero(const char*& p, const char* fim, int digitos, int& n)
{
    n = 0;
    const char* inicio = p;
    while (p < fim && *p >= '0' && *p <= '9' && (digitos <= 0 || p - inicio < digitos))
        n = n * 10 + (*p++ - '0');
    return p > inicio && (digitos <= 0 || p - inicio == digitos);
}

bool lerData(const char*& p, const char* fim, QDate& d)
{
    int a, m, dia;
    if (!lerNumero(p, fim, 0, a) || p >= fim || *p++ != '-' || !lerNumero(p, fim, 2, m) || p >= fim || *p++ != '-'
        || !lerNumero(p, fim, 2, dia))
        return false;
    d = QDate(a, m, dia);
    return d.isValid();
}

bool lerHora(const char*& p, const char* fim, QTime& t)
{
    int h, m, s;
    if (!lerNumero(p, fim, 2, h) || p >= fim || *p++ != ':' || !lerNumero(p, fim, 2, m) || p >= fim || *p++ != ':'
        || !lerNumero(p, fim, 2, s))
        return false;
    // Fractions to the nearest millisecond, never rounded up into the next second.
    int ms = 0;
    if (p < fim && *p == '.') {
        ++p;
        long long fracao = 0, escala = 1;
        while (p < fim && *p >= '0' && *p <= '9') {
            if (escala < 1000000000LL) {
                fracao = fracao * 10 + (*p - '0');
                escala *= 10;
            }
            ++p;
        }
        ms = int(qMin<long long>((fracao * 1000 * 2 + escala) / (escala * 2), 999));
    }
    t = QTime(h, m, s, ms);
    return t.isValid();
}

// "+05", "-03:30", "+05:30:15": seconds east of UTC.
bool lerFuso(const char*& p, const char* fim, int& segundos)
{
    if (p >= fim || (*p != '+' && *p != '-'))
        return false;
    const int sinal = *p++ == '-' ? -1 : 1;
    int h, m = 0, s = 0;
    if (!lerNumero(p, fim, 2, h))
        return false;
    if (p < fim && *p == ':' && !(++p, lerNumero(p, fim, 2, m)))
        return false;
    if (p < fim && *p == ':' && !(++p, lerNumero(p, fim, 2, s)))
        return false;
    segundos = sinal * (h * 3600 + m * 60 + s);
    return true;
}

// One value of a text-format result, converted as Qt's driver converts it: the wall-clock time of a
// timestamp as a local time, a timestamp with time zone as the same instant in local time, numeric as
// its exact text.
QVariant converter(const char* s, int n, Oid tipo)
{
    const char* p = s;
    const char* fim = s + n;
    switch (tipo) {
    case PgBool:
        return QVariant(n > 0 && s[0] == 't');
    case PgInt2:
    case PgInt4: {
        int v = 0;
        std::from_chars(p, fim, v);
        return QVariant(v);
    }
    case PgInt8: {
        qlonglong v = 0;
        std::from_chars(p, fim, v);
        return QVariant(v);
    }
    case PgNumerico:
        return QVariant(QString::fromLatin1(s, n));
    case PgFloat4:
    case PgFloat8: {
        double v = 0;
        if (std::from_chars(p, fim, v).ec == std::errc())
            return QVariant(v);
        if (qstrcmp(s, "NaN") == 0)
            return QVariant(qQNaN());
        if (qstrcmp(s, "Infinity") == 0)
            return QVariant(qInf());
        if (qstrcmp(s, "-Infinity") == 0)
            return QVariant(-qInf());
        return QVariant(QMetaType(QMetaType::Double));
    }
    case PgData: {
        QDate d;
        return QVariant(lerData(p, fim, d) && p == fim ? d : QDate());
    }
    case PgHora:
    case PgHoraFuso: {
        QTime t;
        int fuso = 0;
        // The wall-clock time; the offset of a time with time zone is not kept.
        const bool ok = lerHora(p, fim, t) && (tipo == PgHora || lerFuso(p, fim, fuso)) && p == fim;
        return QVariant(ok ? t : QTime());
    }
    case PgDataHora:
    case PgDataHoraFuso: {
        QDate d;
        QTime t;
        if (!lerData(p, fim, d) || p >= fim || *p++ != ' ' || !lerHora(p, fim, t))
            return QVariant(QDateTime());
        if (tipo == PgDataHora)
            return QVariant(p == fim ? QDateTime(d, t) : QDateTime());
        int fuso = 0;
        if (!lerFuso(p, fim, fuso) || p != fim)
            return QVariant(QDateTime());
        return QVariant(QDateTime(d, t, Qt::UTC).addSecs(-fuso).toLocalTime());
    }
    case PgBytea: {
        size_t tamanho = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &tamanho);
        if (!bytes)
            throw Erro(QStringLiteral("Sem memória para ler um valor do banco de dados."));
        QByteArray r(reinterpret_cast<const char*>(bytes), qsizetype(tamanho));
        PQfreemem(bytes);
        return QVariant(r);
    }
    default:
        return QVariant(QString::fromUtf8(s, n));
    }
}

// libpq's connection inside Qt's driver handle (its type is registered under the struct's name).
PGconn* conexaoDoDriver(const QSqlDatabase& d)
{
    if (!d.isOpen() || !d.driver())
        return nullptr;
    const QVariant h = d.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

}  // namespace

namespace {

// The characters that may start a literal, an identifier in quotes, a comment, a dollar quote or a
// parameter: the tokenizer looks at each of them in its context.
bool iniciaTrecho(QChar c)
{
    switch (c.unicode()) {
    case '\'':
    case '"':
    case '-':
    case '/':
    case '$':
    case ':':
        return true;
    default:
        return false;
    }
}

// The tokenizer behind SepararParametros. It writes the text with "?" or, when `servidor` is given,
// only the text the server is given there, with "$1", "$2" … for the occurrences in order.
SqlComParametros separar(const QString& sql, QString* servidor)
{
    SqlComParametros r;
    const int n = sql.size();
    QString& saida = servidor ? *servidor : r.sql;
    saida.clear();
    saida.reserve(n + 8);
    int i = 0;
    auto copiarAte = [&](int fim) {
        saida += QStringView(sql).mid(i, fim - i);
        i = fim;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // 'text' with '' inside; E'text' also takes backslash escapes.
            const bool escapes = i > 0 && (sql.at(i - 1) == QLatin1Char('E') || sql.at(i - 1) == QLatin1Char('e'))
                && (i < 2 || !parteNome(sql.at(i - 2)));
            int j = i + 1;
            while (j < n) {
                if (escapes && sql.at(j) == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (sql.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            copiarAte(qMin(j + 1, n));
        } else if (c == QLatin1Char('"')) {
            int j = sql.indexOf(QLatin1Char('"'), i + 1);
            copiarAte(j < 0 ? n : j + 1);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            copiarAte(j < 0 ? n : j);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            int profundidade = 1;
            int j = i + 2;
            while (j < n && profundidade > 0) {
                if (sql.at(j) == QLatin1Char('/') && j + 1 < n && sql.at(j + 1) == QLatin1Char('*')) {
                    ++profundidade;
                    j += 2;
                } else if (sql.at(j) == QLatin1Char('*') && j + 1 < n && sql.at(j + 1) == QLatin1Char('/')) {
                    --profundidade;
                    j += 2;
                } else {
                    ++j;
                }
            }
            copiarAte(j);
        } else if (c == QLatin1Char('$') && (i == 0 || !parteNome(sql.at(i - 1)))) {
            // $tag$ … $tag$: the tag does not start with a digit (a "$1" is not a dollar quote).
            int j = i + 1;
            if (j < n && !sql.at(j).isDigit())
                while (j < n && parteNome(sql.at(j)))
                    ++j;
            if (j < n && sql.at(j) == QLatin1Char('$')) {
                const QString marca = sql.mid(i, j - i + 1);
                int fim = sql.indexOf(marca, j + 1);
                copiarAte(fim < 0 ? n : fim + marca.size());
            } else {
                copiarAte(i + 1);
            }
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                copiarAte(i + 2);  // a cast
            } else if (i + 1 < n && inicioNome(sql.at(i + 1)) && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
                int j = i + 1;
                while (j < n && parteNome(sql.at(j)))
                    ++j;
                const QString nome = sql.mid(i + 1, j - i - 1);
                int indice = -1;
                for (int k = 0; k < r.nomes.size(); ++k)
                    if (r.nomes.at(k).compare(nome, Qt::CaseInsensitive) == 0) {
                        indice = k;
                        break;
                    }
                if (indice < 0) {
                    indice = int(r.nomes.size());
                    r.nomes.append(nome);
                }
                r.ocorrencias.append(indice);
                if (servidor)
                    saida += QLatin1Char('$') + QString::number(r.ocorrencias.size());
                else
                    saida += QLatin1Char('?');
                i = j;
            } else {
                copiarAte(i + 1);
            }
        } else {
            // A run of characters that start nothing goes in one copy.
            int j = i + 1;
            while (j < n && !iniciaTrecho(sql.at(j)))
                ++j;
            copiarAte(j);
        }
    }
    return r;
}

}  // namespace

SqlComParametros SepararParametros(const QString& sql)
{
    return separar(sql, nullptr);
}

bool EhIdentificadorSimples(const QString& nome)
{
    // Anchored at the very end: "$" alone would let a name with a trailing line break through.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]{0,62}")));
    return re.match(nome).hasMatch();
}

QString IdentificadorSQL(const QString& nome)
{
    if (!EhIdentificadorSimples(nome))
        throw Erro(QStringLiteral("Nome inválido em uma instrução SQL: \"%1\".").arg(nome));
    return QLatin1Char('"') + nome.toLower() + QLatin1Char('"');
}

// ---------------------------------------------------------------------------------------------
// Conexao

Conexao::Conexao(const QString& nomeConexao) : m_nome(nomeConexao) {}

Conexao::~Conexao()
{
    desconectar();
    if (g_principal == this)
        g_principal = nullptr;
    if (QSqlDatabase::contains(m_nome))
        QSqlDatabase::removeDatabase(m_nome);
}

QSqlDatabase Conexao::db() const
{
    return QSqlDatabase::database(m_nome, false);
}

bool Conexao::conectar(QString* erro)
{
    desconectar();
    QSqlDatabase d = QSqlDatabase::contains(m_nome) ? QSqlDatabase::database(m_nome, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_nome);
    d.setHostName(servidor);
    d.setPort(porta);
    d.setUserName(usuario);
    d.setPassword(senha);
    d.setDatabaseName(banco);
    // Unicode on the wire; a server that does not answer must not hang the terminal. Backslashes in
    // literals of the program's own text mean what the standard says whatever the server's default.
    d.setConnectOptions(
        QStringLiteral("connect_timeout=10;client_encoding=UTF8;options='-c standard_conforming_strings=on'"));
    if (!d.open()) {
        if (erro)
            *erro = d.lastError().text();
        return false;
    }
    m_profundidade = 0;
    m_falhou = false;
    m_inicioAdiado = false;
    if (aposConectar) {
        try {
            aposConectar();
        } catch (const std::exception& e) {
            if (erro)
                *erro = QString::fromUtf8(e.what());
            d.close();
            return false;
        }
    }
    return true;
}

void Conexao::desconectar()
{
    if (QSqlDatabase::contains(m_nome)) {
        QSqlDatabase d = QSqlDatabase::database(m_nome, false);
        if (d.isOpen())
            d.close();
    }
    m_profundidade = 0;
    m_falhou = false;
    m_inicioAdiado = false;
    m_preparadas.clear();
    m_sessaoPreparadas = nullptr;
}

QByteArray Conexao::preparada(PGconn* pg, const QByteArray& texto)
{
    // Prepared statements belong to the server's session: another connection starts with none.
    if (pg != m_sessaoPreparadas || PQbackendPID(pg) != m_processoPreparadas) {
        m_preparadas.clear();
        m_sessaoPreparadas = pg;
        m_processoPreparadas = PQbackendPID(pg);
    }
    const auto it = m_preparadas.constFind(texto);
    if (it != m_preparadas.constEnd())
        return *it;
    const QByteArray nome = "kestrunova_" + QByteArray::number(++m_proximaPreparada);
    ++m_idasEVoltas;
    // No types given: the server infers each parameter's type as it does for the text run alone.
    PGresult* r = PQprepare(pg, nome.constData(), texto.constData(), 0, nullptr);
    if (!r || PQresultStatus(r) != PGRES_COMMAND_OK) {
        const ErroBanco erro = erroDe(pg, r);
        PQclear(r);
        throw erro;
    }
    PQclear(r);
    m_preparadas.insert(texto, nome);
    return nome;
}

void Conexao::esquecerPreparada(const QByteArray& texto)
{
    m_preparadas.remove(texto);
}

bool Conexao::conectado() const
{
    return QSqlDatabase::contains(m_nome) && db().isOpen();
}

PGconn* Conexao::libpq() const
{
    return conexaoDoDriver(db());
}

void Conexao::iniciarTransacao(bool adiado)
{
    if (m_profundidade == 0) {
        m_falhou = false;
        m_inicioAdiado = adiado;
        if (!adiado) {
            QSqlDatabase d = db();
            ++m_idasEVoltas;
            if (!d.transaction())
                throw erroDe(d.lastError(), QStringLiteral("BEGIN"));
        }
    }
    ++m_profundidade;
}

void Conexao::enviarInicioAdiado()
{
    if (!m_inicioAdiado)
        return;
    m_inicioAdiado = false;
    QSqlDatabase d = db();
    ++m_idasEVoltas;
    if (!d.transaction()) {
        // No transaction on the server: nothing may run as if in one.
        m_falhou = true;
        throw erroDe(d.lastError(), QStringLiteral("BEGIN"));
    }
}

void Conexao::confirmarTransacao(Consulta* depois)
{
    if (m_profundidade <= 0)
        throw Erro(QStringLiteral("Não há transação aberta para confirmar."));
    if (--m_profundidade > 0) {
        // An inner confirm must not report success for work the outer one cannot commit.
        if (m_falhou)
            throw Erro(QStringLiteral("A transação foi desfeita por um erro anterior."));
        if (depois)
            depois->abrirSemFalha();
        return;
    }
    // A BEGIN still put off: nothing ran, and there is nothing on the server to end.
    const bool nadaNoServidor = std::exchange(m_inicioAdiado, false);
    QSqlDatabase d = db();
    if (m_falhou) {
        if (!nadaNoServidor) {
            ++m_idasEVoltas;
            d.rollback();
        }
        m_falhou = false;
        throw Erro(QStringLiteral("A transação foi desfeita por um erro anterior."));
    }
    if (nadaNoServidor) {
        if (depois)
            depois->abrirSemFalha();
        return;
    }
    if (depois) {
        PGconn* pg = libpq();
        if (!pg)
            throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
        std::optional<ErroBanco> erro;
        if (PQpipelineStatus(pg) == PQ_PIPELINE_OFF && PQenterPipelineMode(pg) == 1) {
            if (!depois->abrirAposCommit(pg, erro))
                throw *erro;
            return;
        }
        // No pipeline to be had: the COMMIT alone, then the statement.
    }
    ++m_idasEVoltas;
    if (!d.commit()) {
        // A refused COMMIT has already ended the transaction on the server.
        throw erroDe(d.lastError(), QStringLiteral("COMMIT"));
    }
    if (depois)
        depois->abrirSemFalha();
}

void Conexao::marcarFalha()
{
    if (m_profundidade > 0)
        m_falhou = true;
}

void Conexao::desfazerTransacao()
{
    if (m_profundidade <= 0)
        return;
    if (--m_profundidade > 0) {
        m_falhou = true;
        return;
    }
    m_falhou = false;
    if (std::exchange(m_inicioAdiado, false))
        return;
    ++m_idasEVoltas;
    db().rollback();
}

Conexao* Conexao::principal()
{
    return g_principal;
}

Conexao* Conexao::ouPrincipal(Conexao* c)
{
    Conexao* r = c ? c : g_principal;
    if (!r)
        throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
    return r;
}

void Conexao::definirPrincipal(Conexao* c)
{
    g_principal = c;
}

Transacao::Transacao(Conexao* c, Inicio inicio) : m_conexao(c ? c : Conexao::principal())
{
    if (!m_conexao)
        throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
    m_conexao->iniciarTransacao(inicio == AdiarInicio);
}

Transacao::~Transacao()
{
    if (m_ativa)
        m_conexao->desfazerTransacao();
}

void Transacao::confirmar()
{
    if (!m_ativa)
        return;
    m_ativa = false;
    m_conexao->confirmarTransacao();
}

void Transacao::confirmar(Consulta& depois)
{
    if (!m_ativa) {
        depois.abrirSemFalha();
        return;
    }
    m_ativa = false;
    m_conexao->confirmarTransacao(&depois);
}

// ---------------------------------------------------------------------------------------------
// Consulta

// A result as libpq gave it, with its column names and types read once.
struct Consulta::Resultado {
    explicit Resultado(PGresult* r) : pg(r)
    {
        if (!pg || PQresultStatus(pg) != PGRES_TUPLES_OK)
            return;
        linhas = PQntuples(pg);
        const int n = PQnfields(pg);
        nomes.reserve(n);
        tipos.reserve(n);
        for (int i = 0; i < n; ++i) {
            nomes << QString::fromUtf8(PQfname(pg, i));
            tipos.push_back(PQftype(pg, i));
        }
    }
    ~Resultado() { PQclear(pg); }
    Resultado(const Resultado&) = delete;
    Resultado& operator=(const Resultado&) = delete;

    PGresult* pg;
    int linhas = 0;
    QStringList nomes;
    std::vector<Oid> tipos;
    // Each name a caller asked for as it was written, with its column (-1: none): the same few
    // names are asked again for every row.
    mutable QHash<QString, int> indices;
};

Consulta::Consulta(Conexao* c) : m_conexao(c ? c : Conexao::principal()) {}

Consulta::~Consulta() = default;

void Consulta::definirSQL(const QString& sql)
{
    fechar();
    m_sql = sql;
    QString servidor;
    m_sep = separar(sql, &servidor);
    m_textoServidor = (m_sep.nomes.isEmpty() ? sql : servidor).toUtf8();
    m_valores = QVariantList(m_sep.nomes.size());
}

void Consulta::adicionarLinha(const QString& linha)
{
    definirSQL(m_sql.isEmpty() ? linha : m_sql + QLatin1Char('\n') + linha);
}

void Consulta::fechar()
{
    m_resultado.reset();
    m_ativa = false;
    m_linha = -1;
}

void Consulta::parametro(const QString& nome, const QVariant& valor)
{
    for (int k = 0; k < m_sep.nomes.size(); ++k)
        if (m_sep.nomes.at(k).compare(nome, Qt::CaseInsensitive) == 0) {
            m_valores[k] = valor;
            return;
        }
    throw Erro(QStringLiteral("Parâmetro \"%1\" não encontrado.").arg(nome));
}

void Consulta::parametro(int posicao, const QVariant& valor)
{
    if (posicao < 0 || posicao >= m_valores.size())
        throw Erro(QStringLiteral("Parâmetro de posição %1 não encontrado.").arg(posicao));
    m_valores[posicao] = valor;
}

namespace {
// An error inside a transaction aborts it on the server: the transaction can then only be undone.
struct MarcaFalha {
    Conexao* c;
    bool ok = false;
    ~MarcaFalha()
    {
        if (!ok && c->emTransacao())
            c->marcarFalha();
    }
};

// In a pipeline, the rest of one statement's answer: up to the null that ends it.
void descartarResto(PGconn* pg)
{
    while (PGresult* r = PQgetResult(pg))
        PQclear(r);
}

// In a pipeline, every answer left up to its sync.
void lerAteSync(PGconn* pg)
{
    while (PGresult* r = PQgetResult(pg)) {
        const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
}
}  // namespace

std::unique_ptr<Consulta::Resultado> Consulta::rodar()
{
    PGconn* pg = m_conexao ? m_conexao->libpq() : nullptr;
    if (!pg)
        throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
    MarcaFalha marca{m_conexao};
    m_conexao->enviarInicioAdiado();
    auto r = rodarSemMarca(pg);
    marca.ok = true;
    return r;
}

std::vector<const char*> Consulta::valoresDoServidor(std::vector<QByteArray>& textos) const
{
    // Each name's value is written once; every occurrence of the name is a marker of its own,
    // as the server may give each a type of its own.
    textos.assign(m_sep.nomes.size(), QByteArray());
    std::vector<bool> nulos(m_sep.nomes.size());
    for (int k = 0; k < m_sep.nomes.size(); ++k)
        nulos[k] = !textoDoValor(m_valores.at(k), textos[k]);
    std::vector<const char*> valores;
    valores.reserve(m_sep.ocorrencias.size());
    for (int indice : std::as_const(m_sep.ocorrencias))
        valores.push_back(nulos[indice] ? nullptr : textos[indice].constData());
    return valores;
}

bool Consulta::enviarNoPipeline(PGconn* pg, const QByteArray& preparada) const
{
    // libpq copies the values into its buffer as it queues the statement.
    std::vector<QByteArray> textos;
    const std::vector<const char*> valores = valoresDoServidor(textos);
    const int ok = preparada.isEmpty()
        ? PQsendQueryParams(pg, m_textoServidor.constData(), int(valores.size()), nullptr, valores.data(), nullptr, nullptr, 0)
        : PQsendQueryPrepared(pg, preparada.constData(), int(valores.size()), valores.data(), nullptr, nullptr, 0);
    return ok == 1;
}

// libpq's pipeline: every statement is sent, then one sync, and the answers are read in order. The
// server runs them one after the other as it would alone, and skips those after a failure up to the
// sync.
void Consulta::abrirJuntas(const QList<Consulta*>& consultas)
{
    if (consultas.isEmpty())
        return;
    Conexao* c = consultas.first()->m_conexao;
    for (Consulta* q : consultas) {
        if (q->m_conexao != c)
            throw Erro(QStringLiteral("Consultas de conexões diferentes não são enviadas juntas."));
        q->fechar();
    }
    if (consultas.size() == 1) {
        consultas.first()->abrir();
        return;
    }
    PGconn* pg = c ? c->libpq() : nullptr;
    if (!pg)
        throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
    MarcaFalha marca{c};
    // Those that keep their plan are prepared first, the first time of the session.
    std::vector<QByteArray> preparadas;
    for (Consulta* q : consultas)
        preparadas.push_back(q->m_reutilizarPlano ? c->preparada(pg, q->m_textoServidor) : QByteArray());
    ++c->m_idasEVoltas;
    if (PQenterPipelineMode(pg) != 1)
        throw erroDe(pg, nullptr);
    // A BEGIN put off goes first: a failure of any statement then leaves the transaction failed, as
    // it would after a BEGIN of its own.
    const bool inicio = std::exchange(c->m_inicioAdiado, false);
    bool enviado = !inicio || PQsendQueryParams(pg, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    for (qsizetype k = 0; enviado && k < consultas.size(); ++k)
        enviado = consultas[k]->enviarNoPipeline(pg, preparadas[size_t(k)]);
    if (enviado && PQpipelineSync(pg) != 1)
        enviado = false;
    if (!enviado) {
        const ErroBanco erro = erroDe(pg, nullptr);
        PQexitPipelineMode(pg);
        throw erro;
    }
    std::vector<std::unique_ptr<Resultado>> resultados;
    std::optional<ErroBanco> erro;
    if (inicio) {
        PGresult* r = PQgetResult(pg);
        if (!r || PQresultStatus(r) != PGRES_COMMAND_OK)
            erro = erroDe(pg, r);
        PQclear(r);
        if (r)
            descartarResto(pg);
    }
    for (qsizetype k = 0; k < consultas.size(); ++k) {
        PGresult* r = PQgetResult(pg);
        if (!r) {
            // The connection was lost: nothing more comes.
            if (!erro)
                erro = erroDe(pg, nullptr);
            break;
        }
        if (consultas[k]->m_reutilizarPlano)
            consultas[k]->esquecerSeInvalida(r);
        auto resultado = std::make_unique<Resultado>(r);
        // Each statement's answer ends with a null.
        descartarResto(pg);
        switch (PQresultStatus(r)) {
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            break;
        case PGRES_PIPELINE_ABORTED:
            break;
        case PGRES_EMPTY_QUERY:
            if (!erro)
                erro = ErroBanco(QStringLiteral("A instrução SQL está vazia."), QString());
            break;
        default:
            if (!erro)
                erro = erroDe(pg, r);
            break;
        }
        resultados.push_back(std::move(resultado));
    }
    // Up to the sync, then out of the pipeline.
    lerAteSync(pg);
    if (PQexitPipelineMode(pg) != 1 && !erro)
        erro = erroDe(pg, nullptr);
    if (erro)
        throw *erro;
    marca.ok = true;
    for (qsizetype k = 0; k < consultas.size(); ++k) {
        consultas[k]->m_resultado = std::move(resultados[size_t(k)]);
        consultas[k]->m_ativa = true;
        consultas[k]->primeiro();
    }
}

bool Consulta::abrirAposCommit(PGconn* pg, std::optional<ErroBanco>& erro)
{
    fechar();
    // Sent as text, never prepared first: nothing may go to the server between the work and its COMMIT.
    ++m_conexao->m_idasEVoltas;
    const bool enviado = PQsendQueryParams(pg, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                         && enviarNoPipeline(pg, QByteArray());
    if (!enviado || PQpipelineSync(pg) != 1) {
        // Whether the COMMIT reached the server is unknown: as a refused one, the work is not taken as
        // committed.
        erro = erroDe(pg, nullptr);
        PQexitPipelineMode(pg);
        return false;
    }
    // The COMMIT's answer: a transaction the server had failed answers ROLLBACK.
    PGresult* r = PQgetResult(pg);
    if (!r)
        erro = erroDe(pg, nullptr);
    else if (PQresultStatus(r) != PGRES_COMMAND_OK)
        erro = erroDe(pg, r);
    else if (qstrcmp(PQcmdStatus(r), "ROLLBACK") == 0)
        erro = ErroBanco(QStringLiteral("A transação foi desfeita por um erro anterior."), QString());
    PQclear(r);
    if (r)
        descartarResto(pg);
    std::unique_ptr<Resultado> resultado;
    if (PGresult* q = r ? PQgetResult(pg) : nullptr) {
        resultado = std::make_unique<Resultado>(q);
        descartarResto(pg);
    }
    lerAteSync(pg);
    PQexitPipelineMode(pg);
    if (erro)
        return false;
    const ExecStatusType estado = resultado ? PQresultStatus(resultado->pg) : PGRES_FATAL_ERROR;
    if (estado == PGRES_TUPLES_OK || estado == PGRES_COMMAND_OK) {
        m_resultado = std::move(resultado);
        m_ativa = true;
        primeiro();
    }
    return true;
}

void Consulta::abrirSemFalha()
{
    try {
        abrir();
    } catch (const std::exception&) {
        fechar();
    }
}

void Consulta::esquecerSeInvalida(const PGresult* r)
{
    // Gone (a DEALLOCATE) or planned for columns the tables no longer have: prepared anew next time.
    const char* sqlstate = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (sqlstate && (qstrcmp(sqlstate, "26000") == 0 || qstrcmp(sqlstate, "0A000") == 0))
        m_conexao->esquecerPreparada(m_textoServidor);
}

// One round trip. A text without parameters goes as it is (it may hold several statements); one
// with parameters goes with its "$n" markers, and the values travel apart from it, so nothing in a
// value is ever read as SQL, whatever the session's settings. Qt's own prepare is not used: it scans
// the text again for ":name" and "?" with rules of its own (no dollar quotes, comments or backslash
// escapes), which changes literals and breaks array slices and operators.
std::unique_ptr<Consulta::Resultado> Consulta::rodarSemMarca(pg_conn* pg)
{
    PGresult* r = nullptr;
    const QByteArray preparada = m_reutilizarPlano ? m_conexao->preparada(pg, m_textoServidor) : QByteArray();
    ++m_conexao->m_idasEVoltas;
    if (!preparada.isEmpty()) {
        std::vector<QByteArray> textos;
        const std::vector<const char*> valores = valoresDoServidor(textos);
        r = PQexecPrepared(pg, preparada.constData(), int(valores.size()), valores.data(), nullptr, nullptr, 0);
        esquecerSeInvalida(r);
    } else if (m_sep.nomes.isEmpty()) {
        r = PQexec(pg, m_textoServidor.constData());
    } else {
        std::vector<QByteArray> textos;
        const std::vector<const char*> valores = valoresDoServidor(textos);
        r = PQexecParams(pg, m_textoServidor.constData(), int(valores.size()), nullptr, valores.data(),
                         nullptr, nullptr, 0);
    }
    auto resultado = std::make_unique<Resultado>(r);
    switch (r ? PQresultStatus(r) : PGRES_FATAL_ERROR) {
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        return resultado;
    case PGRES_COPY_IN:
    case PGRES_COPY_OUT:
    case PGRES_COPY_BOTH: {
        // Nothing here feeds or reads a COPY: it is ended at once, so the connection stays usable.
        if (PQresultStatus(r) == PGRES_COPY_IN)
            PQputCopyEnd(pg, "COPY não é aceito por esta interface.");
        else {
            char* linha = nullptr;
            while (PQgetCopyData(pg, &linha, 0) > 0)
                PQfreemem(linha);
        }
        while (PGresult* resto = PQgetResult(pg))
            PQclear(resto);
        throw ErroBanco(QStringLiteral("COPY não é aceito por esta interface."), QString());
    }
    case PGRES_EMPTY_QUERY:
        throw ErroBanco(QStringLiteral("A instrução SQL está vazia."), QString());
    default:
        throw erroDe(pg, r);
    }
}

void Consulta::abrir()
{
    fechar();
    m_resultado = rodar();
    m_ativa = true;
    primeiro();
}

int Consulta::executar()
{
    fechar();
    const auto r = rodar();
    return QByteArrayView(PQcmdTuples(r->pg)).toInt();
}

int Consulta::quantidade() const
{
    return m_ativa && m_resultado ? m_resultado->linhas : 0;
}

void Consulta::primeiro()
{
    m_linha = 0;
}

void Consulta::proximo()
{
    if (!m_resultado || fim())
        return;
    ++m_linha;
}

bool Consulta::fim() const
{
    return !m_ativa || m_linha >= quantidade();
}

int Consulta::campos() const
{
    return m_resultado ? int(m_resultado->nomes.size()) : 0;
}

QString Consulta::nomeCampo(int i) const
{
    return m_resultado ? m_resultado->nomes.value(i) : QString();
}

int Consulta::indiceCampo(const QString& nome) const
{
    if (!m_resultado)
        return -1;
    const auto achado = m_resultado->indices.constFind(nome);
    if (achado != m_resultado->indices.constEnd())
        return *achado;
    // The first column of that name in any case, as the server named them.
    const QStringList& nomes = m_resultado->nomes;
    int indice = -1;
    for (int i = 0; i < nomes.size() && indice < 0; ++i)
        if (nomes.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            indice = i;
    m_resultado->indices.insert(nome, indice);
    return indice;
}

QMetaType Consulta::tipoCampo(int i) const
{
    if (!m_resultado || i < 0 || i >= campos())
        return {};
    return tipoQt(m_resultado->tipos[size_t(i)]);
}

int Consulta::indiceObrigatorio(const QString& nome) const
{
    const int i = indiceCampo(nome);
    if (i < 0)
        throw Erro(QStringLiteral("Campo \"%1\" não encontrado.").arg(nome));
    return i;
}

QVariant Consulta::valor(int i) const
{
    if (!m_resultado || fim() || i < 0 || i >= campos())
        return {};
    const Oid tipo = m_resultado->tipos[size_t(i)];
    if (PQgetisnull(m_resultado->pg, m_linha, i))
        return QVariant(tipoQt(tipo));
    return converter(PQgetvalue(m_resultado->pg, m_linha, i), PQgetlength(m_resultado->pg, m_linha, i), tipo);
}

QVariant Consulta::valor(const QString& nome) const
{
    return valor(indiceObrigatorio(nome));
}

bool Consulta::nulo(const QString& nome) const
{
    const QVariant v = valor(nome);
    return !v.isValid() || v.isNull();
}

QString VariantTexto(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().paraTexto();
    return v.toString();
}

int VariantInteiro(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const int i = v.toInt(&ok);
    if (ok)
        return i;
    return int(VariantDecimal(v).parteInteira());
}

Decimal VariantDecimal(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return Decimal();
    bool ok = false;
    Decimal d = Decimal::deVariant(v, &ok);
    return ok ? d : Decimal();
}

bool VariantLogico(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("t") || s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("s");
    }
    return v.toBool();
}

QDateTime VariantDataHora(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

QString Consulta::texto(const QString& nome) const { return VariantTexto(valor(nome)); }
int Consulta::inteiro(const QString& nome) const { return VariantInteiro(valor(nome)); }
qlonglong Consulta::inteiroLongo(const QString& nome) const
{
    const QVariant v = valor(nome);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const qlonglong i = v.toLongLong(&ok);
    // A numeric column arrives as text ("12.00"): truncated as inteiro does.
    return ok ? i : VariantDecimal(v).parteInteira();
}
Decimal Consulta::decimal(const QString& nome) const { return VariantDecimal(valor(nome)); }
std::optional<Decimal> Consulta::decimalOuNulo(const QString& nome) const
{
    if (nulo(nome))
        return std::nullopt;
    return decimal(nome);
}
bool Consulta::logico(const QString& nome) const { return VariantLogico(valor(nome)); }
QDateTime Consulta::dataHora(const QString& nome) const { return VariantDataHora(valor(nome)); }
QDate Consulta::data(const QString& nome) const { return dataHora(nome).date(); }
QTime Consulta::hora(const QString& nome) const
{
    const QVariant v = valor(nome);
    if (v.metaType().id() == QMetaType::QTime)
        return v.toTime();
    return VariantDataHora(v).time();
}

// ---------------------------------------------------------------------------------------------
// RegistroEditavel

RegistroEditavel::RegistroEditavel(const QString& tabela, const QStringList& chaves, Conexao* c)
    : m_conexao(c ? c : Conexao::principal()), m_tabela(tabela), m_chaves(chaves)
{
    IdentificadorSQL(tabela);
    for (const QString& k : chaves)
        IdentificadorSQL(k);
    if (chaves.isEmpty())
        throw Erro(QStringLiteral("Registro sem chave: %1.").arg(tabela));
}

void RegistroEditavel::carregarColunas()
{
    if (!m_colunas.isEmpty())
        return;
    Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select * from %1 where false").arg(IdentificadorSQL(m_tabela)));
    q.abrir();
    for (int i = 0; i < q.campos(); ++i)
        m_colunas << q.nomeCampo(i);
}

int RegistroEditavel::indice(const QString& coluna) const
{
    for (int i = 0; i < m_colunas.size(); ++i)
        if (m_colunas.at(i).compare(coluna, Qt::CaseInsensitive) == 0)
            return i;
    throw Erro(QStringLiteral("Campo \"%1\" não encontrado em %2.").arg(coluna, m_tabela));
}

QString RegistroEditavel::condicaoChave(QStringList* nomes) const
{
    QStringList partes;
    for (int i = 0; i < m_chaves.size(); ++i) {
        const QString p = QStringLiteral("k%1").arg(i);
        partes << QStringLiteral("%1 = :%2").arg(IdentificadorSQL(m_chaves.at(i)), p);
        if (nomes)
            nomes->append(p);
    }
    return partes.join(QStringLiteral(" and "));
}

void RegistroEditavel::lerLinha(Consulta& q)
{
    m_valores = QVariantList(m_colunas.size());
    for (int i = 0; i < m_colunas.size(); ++i) {
        const int j = q.indiceCampo(m_colunas.at(i));
        if (j >= 0)
            m_valores[i] = q.valor(j);
    }
    m_originais = m_valores;
    m_alterados = QList<bool>(m_colunas.size(), false);
    m_chaveLida.clear();
    for (const QString& k : m_chaves)
        m_chaveLida << m_valores.at(indice(k));
    m_estado = Estado::Navegando;
}

bool RegistroEditavel::abrir(const QVariantList& valoresChave)
{
    carregarColunas();
    Consulta q(m_conexao);
    QStringList nomes;
    q.definirSQL(QStringLiteral("select * from %1 where %2")
                     .arg(IdentificadorSQL(m_tabela), condicaoChave(&nomes)));
    for (int i = 0; i < nomes.size(); ++i)
        q.parametro(nomes.at(i), valoresChave.value(i));
    q.abrir();
    if (q.vazia()) {
        // Nothing of the row open before may stay behind: excluir or travar would act on it.
        m_valores = m_originais = QVariantList(m_colunas.size());
        m_alterados = QList<bool>(m_colunas.size(), false);
        m_chaveLida.clear();
        m_estado = Estado::Fechado;
        return false;
    }
    lerLinha(q);
    return true;
}

void RegistroEditavel::novo()
{
    carregarColunas();
    m_valores = QVariantList(m_colunas.size());
    m_originais = m_valores;
    m_alterados = QList<bool>(m_colunas.size(), false);
    m_chaveLida.clear();
    m_estado = Estado::Inserindo;
}

void RegistroEditavel::editar()
{
    if (m_estado == Estado::Navegando)
        m_estado = Estado::Editando;
    else if (m_estado == Estado::Fechado)
        throw Erro(QStringLiteral("Nenhum registro aberto em %1.").arg(m_tabela));
}

void RegistroEditavel::travar()
{
    if (m_chaveLida.isEmpty())
        throw Erro(QStringLiteral("Nenhum registro aberto em %1.").arg(m_tabela));
    // Without a transaction the lock would end with the statement that took it.
    if (!m_conexao || !m_conexao->emTransacao())
        throw Erro(QStringLiteral("Um registro só pode ser travado dentro de uma transação."));
    Consulta q(m_conexao);
    QStringList nomes;
    q.definirSQL(QStringLiteral("select 1 from %1 where %2 for update nowait")
                     .arg(IdentificadorSQL(m_tabela), condicaoChave(&nomes)));
    for (int i = 0; i < nomes.size(); ++i)
        q.parametro(nomes.at(i), m_chaveLida.value(i));
    q.abrir();
    if (q.vazia())
        throw Erro(QStringLiteral("O registro de %1 não existe mais.").arg(m_tabela));
}

QVariant RegistroEditavel::valor(const QString& coluna) const
{
    if (m_estado == Estado::Fechado)
        return {};
    return m_valores.value(indice(coluna));
}

void RegistroEditavel::definir(const QString& coluna, const QVariant& valor)
{
    if (m_estado == Estado::Navegando)
        m_estado = Estado::Editando;
    if (m_estado != Estado::Editando && m_estado != Estado::Inserindo)
        throw Erro(QStringLiteral("O registro de %1 não está em edição.").arg(m_tabela));
    const int i = indice(coluna);
    m_valores[i] = valor;
    m_alterados[i] = true;
}

bool RegistroEditavel::alterado(const QString& coluna) const
{
    const int i = indice(coluna);
    return m_alterados.value(i);
}

void RegistroEditavel::gravar()
{
    Consulta q(m_conexao);
    if (m_estado == Estado::Inserindo) {
        QStringList cols, params;
        for (int i = 0; i < m_colunas.size(); ++i)
            if (m_alterados.at(i)) {
                cols << IdentificadorSQL(m_colunas.at(i));
                params << QStringLiteral(":c%1").arg(i);
            }
        const QString sql = cols.isEmpty()
            ? QStringLiteral("insert into %1 default values returning *").arg(IdentificadorSQL(m_tabela))
            : QStringLiteral("insert into %1 (%2) values (%3) returning *")
                  .arg(IdentificadorSQL(m_tabela), cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        q.definirSQL(sql);
        for (int i = 0; i < m_colunas.size(); ++i)
            if (m_alterados.at(i))
                q.parametro(QStringLiteral("c%1").arg(i), m_valores.at(i));
    } else if (m_estado == Estado::Editando) {
        QStringList sets;
        for (int i = 0; i < m_colunas.size(); ++i)
            if (m_alterados.at(i))
                sets << QStringLiteral("%1 = :c%2").arg(IdentificadorSQL(m_colunas.at(i))).arg(i);
        if (sets.isEmpty()) {
            m_estado = Estado::Navegando;
            return;
        }
        QStringList nomes;
        q.definirSQL(QStringLiteral("update %1 set %2 where %3 returning *")
                         .arg(IdentificadorSQL(m_tabela), sets.join(QStringLiteral(", ")),
                              condicaoChave(&nomes)));
        for (int i = 0; i < m_colunas.size(); ++i)
            if (m_alterados.at(i))
                q.parametro(QStringLiteral("c%1").arg(i), m_valores.at(i));
        for (int i = 0; i < nomes.size(); ++i)
            q.parametro(nomes.at(i), m_chaveLida.value(i));
    } else {
        throw Erro(QStringLiteral("O registro de %1 não está em edição.").arg(m_tabela));
    }
    q.abrir();
    if (q.vazia())
        throw Erro(QStringLiteral("O registro de %1 não existe mais.").arg(m_tabela));
    lerLinha(q);
}

void RegistroEditavel::cancelar()
{
    if (m_estado == Estado::Inserindo) {
        m_estado = Estado::Fechado;
        return;
    }
    if (m_estado == Estado::Editando) {
        m_valores = m_originais;
        m_alterados = QList<bool>(m_colunas.size(), false);
        m_estado = Estado::Navegando;
    }
}

void RegistroEditavel::excluir()
{
    if (m_chaveLida.isEmpty())
        throw Erro(QStringLiteral("Nenhum registro aberto em %1.").arg(m_tabela));
    Consulta q(m_conexao);
    QStringList nomes;
    q.definirSQL(QStringLiteral("delete from %1 where %2").arg(IdentificadorSQL(m_tabela), condicaoChave(&nomes)));
    for (int i = 0; i < nomes.size(); ++i)
        q.parametro(nomes.at(i), m_chaveLida.value(i));
    q.executar();
    m_chaveLida.clear();
    m_estado = Estado::Fechado;
}

void RegistroEditavel::atualizar()
{
    if (m_chaveLida.isEmpty())
        return;
    abrir(m_chaveLida);
}

}  // namespace plat
