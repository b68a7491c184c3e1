#include "Sql.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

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

// Values are bound as text the server converts to the column's type, so dates and times never go
// through the client's time zone and decimals never through floating point.
QVariant paraBind(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType(QMetaType::QString));
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().paraTexto();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::deVariant(v).paraTexto();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return v;
    default:
        // The driver writes other types bare, unquoted: as text they are always a quoted literal.
        return v.toString();
    }
}

}  // namespace

namespace {

// The tokenizer behind SepararParametros. Besides the text with "?" it writes, when asked, the text
// the server is given, with "$1", "$2" … for the occurrences in order.
SqlComParametros separar(const QString& sql, QString* servidor)
{
    SqlComParametros r;
    const int n = sql.size();
    r.sql.reserve(n);
    if (servidor) {
        servidor->clear();
        servidor->reserve(n + 8);
    }
    int i = 0;
    auto copiarAte = [&](int fim) {
        r.sql += QStringView(sql).mid(i, fim - i);
        if (servidor)
            *servidor += QStringView(sql).mid(i, fim - i);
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
                r.sql += QLatin1Char('?');
                if (servidor)
                    *servidor += QLatin1Char('$') + QString::number(r.ocorrencias.size());
                i = j;
            } else {
                copiarAte(i + 1);
            }
        } else {
            copiarAte(i + 1);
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
    // Unicode on the wire; a server that does not answer must not hang the terminal.
    d.setConnectOptions(QStringLiteral("connect_timeout=10;client_encoding=UTF8"));
    if (!d.open()) {
        if (erro)
            *erro = d.lastError().text();
        return false;
    }
    m_profundidade = 0;
    m_falhou = false;
    m_instrucaoPreparada.clear();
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
    m_instrucaoPreparada.clear();
}

bool Conexao::conectado() const
{
    return QSqlDatabase::contains(m_nome) && db().isOpen();
}

void Conexao::iniciarTransacao()
{
    if (m_profundidade == 0) {
        QSqlDatabase d = db();
        if (!d.transaction())
            throw erroDe(d.lastError(), QStringLiteral("BEGIN"));
        m_falhou = false;
    }
    ++m_profundidade;
}

void Conexao::confirmarTransacao()
{
    if (m_profundidade <= 0)
        throw Erro(QStringLiteral("Não há transação aberta para confirmar."));
    if (--m_profundidade > 0) {
        // An inner confirm must not report success for work the outer one cannot commit.
        if (m_falhou)
            throw Erro(QStringLiteral("A transação foi desfeita por um erro anterior."));
        return;
    }
    QSqlDatabase d = db();
    if (m_falhou) {
        d.rollback();
        m_falhou = false;
        throw Erro(QStringLiteral("A transação foi desfeita por um erro anterior."));
    }
    if (!d.commit()) {
        // A refused COMMIT has already ended the transaction on the server.
        throw erroDe(d.lastError(), QStringLiteral("COMMIT"));
    }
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

Transacao::Transacao(Conexao* c) : m_conexao(c ? c : Conexao::principal())
{
    if (!m_conexao)
        throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
    m_conexao->iniciarTransacao();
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

// ---------------------------------------------------------------------------------------------
// Consulta

Consulta::Consulta(Conexao* c) : m_conexao(c ? c : Conexao::principal()) {}

Consulta::~Consulta() = default;

void Consulta::definirSQL(const QString& sql)
{
    fechar();
    m_sql = sql;
    m_sep = separar(sql, &m_sqlServidor);
    m_valores = QVariantList(m_sep.nomes.size());
}

void Consulta::adicionarLinha(const QString& linha)
{
    definirSQL(m_sql.isEmpty() ? linha : m_sql + QLatin1Char('\n') + linha);
}

void Consulta::fechar()
{
    m_q.reset();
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

void Consulta::preparar(QSqlQuery& q)
{
    // An error inside a transaction aborts it on the server: the transaction can then only be undone.
    struct MarcaFalha {
        Conexao* c;
        bool ok = false;
        ~MarcaFalha()
        {
            if (!ok && c->emTransacao())
                c->marcarFalha();
        }
    } marca{m_conexao};
    prepararSemMarca(q);
    marca.ok = true;
}

namespace {
// A new name for every statement, so that one left behind never stands in the way of the next.
QAtomicInt g_instrucoes;
}  // namespace

// Frees the statement prepared before. When that fails (a failed transaction refuses everything but
// its end) it stays marked, to be freed the next time; with `exigir` the failure is thrown.
void Consulta::liberarInstrucao(bool exigir)
{
    if (m_conexao->m_instrucaoPreparada.isEmpty())
        return;
    QSqlQuery q(m_conexao->db());
    if (q.exec(QStringLiteral("DEALLOCATE ") + m_conexao->m_instrucaoPreparada)) {
        m_conexao->m_instrucaoPreparada.clear();
    } else if (exigir) {
        throw erroDe(q.lastError(), m_sql);
    }
}

void Consulta::prepararSemMarca(QSqlQuery& q)
{
    q.setForwardOnly(false);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (m_sep.nomes.isEmpty()) {
        if (!q.exec(m_sql))
            throw erroDe(q.lastError(), m_sql);
        return;
    }
    // Prepared and executed here rather than through QSqlQuery::prepare: Qt scans the text again for
    // ":name" and "?" with rules of its own (no dollar quotes, comments or backslash escapes), which
    // changes literals and breaks array slices and operators. The server gets the text exactly as
    // written, with "$n" markers; the values travel as the driver's escaped literals, as Qt sends
    // them for its own prepared statements.
    liberarInstrucao(true);
    QSqlDatabase d = m_conexao->db();
    const QString instrucao = QStringLiteral("kestrunova_consulta_%1").arg(g_instrucoes.fetchAndAddRelaxed(1) + 1);
    {
        QSqlQuery preparo(d);
        if (!preparo.exec(QStringLiteral("PREPARE %1 AS ").arg(instrucao) + m_sqlServidor))
            throw erroDe(preparo.lastError(), m_sql);
        m_conexao->m_instrucaoPreparada = instrucao;
    }
    QStringList valores;
    valores.reserve(m_sep.ocorrencias.size());
    for (int indice : std::as_const(m_sep.ocorrencias)) {
        const QVariant v = paraBind(m_valores.at(indice));
        QSqlField campo(QString(), v.metaType());
        if (v.isNull())
            campo.clear();
        else
            campo.setValue(v);
        valores << d.driver()->formatValue(campo);
    }
    const bool ok = q.exec(QStringLiteral("EXECUTE %1 (%2)").arg(instrucao, valores.join(QStringLiteral(", "))));
    const QSqlError erro = q.lastError();
    liberarInstrucao(false);
    if (!ok)
        throw erroDe(erro, m_sql);
}

void Consulta::abrir()
{
    fechar();
    if (!m_conexao || !m_conexao->conectado())
        throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
    auto q = std::make_unique<QSqlQuery>(m_conexao->db());
    preparar(*q);
    m_q = std::move(q);
    m_ativa = true;
    primeiro();
}

int Consulta::executar()
{
    fechar();
    if (!m_conexao || !m_conexao->conectado())
        throw Erro(QStringLiteral("Sem conexão com o banco de dados."));
    QSqlQuery q(m_conexao->db());
    preparar(q);
    return q.numRowsAffected();
}

int Consulta::quantidade() const
{
    if (!m_ativa || !m_q)
        return 0;
    const int n = m_q->size();
    return n < 0 ? 0 : n;
}

void Consulta::primeiro()
{
    m_linha = 0;
    if (m_q && quantidade() > 0)
        m_q->seek(0);
}

void Consulta::proximo()
{
    if (!m_q || fim())
        return;
    ++m_linha;
    if (m_linha < quantidade())
        m_q->seek(m_linha);
}

bool Consulta::fim() const
{
    return !m_ativa || m_linha >= quantidade();
}

int Consulta::campos() const
{
    return m_q ? m_q->record().count() : 0;
}

QString Consulta::nomeCampo(int i) const
{
    return m_q ? m_q->record().fieldName(i) : QString();
}

int Consulta::indiceCampo(const QString& nome) const
{
    if (!m_q)
        return -1;
    const QSqlRecord rec = m_q->record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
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
    if (!m_q || fim())
        return {};
    return m_q->value(i);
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
