/*
 * Turns SQL schema scripts into a TEsquemaBanco, a model in memory of the tables and other objects
 * they create. LerEsquemaBanco takes the files in the given order, ComandosSQL cuts each text into
 * commands, and a single Leitor receives them all, so a later file can alter a table that an
 * earlier one created. Object names are kept in lower case, which the look-ups rely on. A command
 * or table item that fits no known pattern raises plat::Erro, so a new kind of statement in the
 * scripts needs its own branch in Leitor.
 */
#include "EsquemaBanco.h"

#include <Abortar.h>
#include <Sql.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// The dot also matches line breaks, because a command usually spans several lines.
QRegularExpression Padrao(const char* texto)
{
    return QRegularExpression(QString::fromLatin1(texto), QRegularExpression::CaseInsensitiveOption
                                                              | QRegularExpression::DotMatchesEverythingOption);
}

// The items of a create statement's body, split at the commas outside parentheses.
QStringList Itens(const QString& corpo)
{
    // The nesting level keeps a type's own commas together: "a numeric(10,2), b int" gives "a
    // numeric(10,2)" and "b int". Commas and parentheses inside quoted text are skipped, and a
    // doubled quote switches the state twice, which leaves it inside the text.
    QStringList itens;
    int nivel = 0, inicio = 0;
    bool texto = false;
    for (int i = 0; i < corpo.size(); ++i) {
        const QChar ch = corpo.at(i);
        if (ch == QLatin1Char('\''))
            texto = !texto;
        else if (texto)
            continue;
        else if (ch == QLatin1Char('('))
            ++nivel;
        else if (ch == QLatin1Char(')'))
            --nivel;
        else if (ch == QLatin1Char(',') && nivel == 0) {
            itens << corpo.mid(inicio, i - inicio).simplified();
            inicio = i + 1;
        }
    }
    // The last item has no comma after it. Empty items are then removed, so an empty body gives an
    // empty list.
    itens << corpo.mid(inicio).simplified();
    itens.removeAll(QString());
    return itens;
}

QStringList Colunas(const QString& lista)
{
    QStringList r;
    for (const QString& c : lista.split(QLatin1Char(',')))
        r << c.trimmed().toLower();
    return r;
}

// Derives the fields from the definition, which must begin with the type because two of the
// patterns are anchored there. "varchar(60) not null" gives a tamanhoTexto of 60 and a required
// column; a type without a length leaves tamanhoTexto at its default.
TColunaEsquema NovaColuna(const QString& nome, const QString& definicao)
{
    // A generated key is required by its type.
    static const QRegularExpression obrigatoria = Padrao("\\b(not\\s+null|primary\\s+key)\\b|^(small|big)?serial\\b");
    static const QRegularExpression texto = Padrao("^(varchar|character\\s+varying)\\s*\\(\\s*(\\d+)\\s*\\)");
    TColunaEsquema c;
    c.nome = nome.toLower();
    c.definicao = definicao;
    c.obrigatoria = obrigatoria.match(definicao).hasMatch();
    const auto m = texto.match(definicao);
    if (m.hasMatch())
        c.tamanhoTexto = m.captured(2).toInt();
    return c;
}

// Builds up the model command by command. The order of the calls matters: a table has to be
// created before another command alters it.
class Leitor {
public:
    TEsquemaBanco esquema;

    void ler(const QString& comando, const QString& arquivo)
    {
        // Settings, rights, owners and comments shape no table the updater compares.
        static const QRegularExpression ignorado = Padrao(
            "^(set|grant|revoke|comment\\s+on|alter\\s+default\\s+privileges|analyze)\\s|^alter\\s.*\\sowner\\s+to\\s");
        // The greedy body runs to the last parenthesis, which must end the command. A name with a
        // schema in front, or "if not exists", does not match and ends in the error below.
        static const QRegularExpression tabela = Padrao("^create\\s+table\\s+(\\w+)\\s*\\((.*)\\)$");
        static const QRegularExpression indice = Padrao("^create\\s+(unique\\s+)?index\\s+(\\w+)\\s+on\\s");
        static const QRegularExpression estatistica = Padrao("^create\\s+statistics\\s+(\\w+)\\s");
        static const QRegularExpression funcao = Padrao("^create\\s+(or\\s+replace\\s+)?function\\s+(\\w+)\\s*\\(");
        static const QRegularExpression sequencia = Padrao("^create\\s+sequence\\s+(\\w+)");
        // Only the plain form: no schema, version or cascade, the name one word.
        static const QRegularExpression extensao = Padrao("^create\\s+extension\\s+(if\\s+not\\s+exists\\s+)?(\\S+)$");
        static const QRegularExpression novaColuna = Padrao("^alter\\s+table\\s+(\\w+)\\s+add\\s+column\\s+(\\w+)\\s+(.*)$");
        static const QRegularExpression novaRestricao =
            Padrao("^alter\\s+table\\s+(\\w+)\\s+add\\s+constraint\\s+(\\w+)\\s+(.*)$");
        static const QRegularExpression nulidade =
            Padrao("^alter\\s+table\\s+(\\w+)\\s+alter\\s+column\\s+(\\w+)\\s+(drop|set)\\s+not\\s+null$");

        QRegularExpressionMatch m;
        // The list of extensions starts again with each file, so an index records only those
        // created before it in its own file.
        if (arquivo != m_arquivo) {
            m_arquivo = arquivo;
            m_extensoesArquivo.clear();
        }
        // Without this test "alter table ... owner to ..." would fall through to the last branch
        // and raise the error.
        if (ignorado.match(comando).hasMatch())
            return;
        if ((m = tabela.match(comando)).hasMatch()) {
            TTabelaEsquema t;
            // The name has to be set before the items are read, because each named constraint
            // copies it.
            t.nome = m.captured(1).toLower();
            t.criacao = comando;
            for (const QString& item : Itens(m.captured(2)))
                lerItem(t, item);
            esquema.tabelas << t;
        } else if ((m = indice.match(comando)).hasMatch()) {
            esquema.indices << TObjetoEsquema{m.captured(2).toLower(), comando, m_extensoesArquivo};
        } else if ((m = extensao.match(comando)).hasMatch()) {
            const QString nome = m.captured(2);
            if (!plat::EhIdentificadorSimples(nome))
                throw plat::Erro(QStringLiteral("Nome de extensão inválido em %1: %2").arg(arquivo, nome.left(80)));
            esquema.extensoes << TObjetoEsquema{nome.toLower(), comando, {}};
            m_extensoesArquivo << nome.toLower();
        } else if ((m = estatistica.match(comando)).hasMatch()) {
            esquema.estatisticas << TObjetoEsquema{m.captured(1).toLower(), comando};
        } else if ((m = funcao.match(comando)).hasMatch()) {
            esquema.funcoes << TObjetoEsquema{m.captured(2).toLower(), comando};
        } else if ((m = sequencia.match(comando)).hasMatch()) {
            esquema.sequencias << TObjetoEsquema{m.captured(1).toLower(), comando};
        } else if ((m = novaColuna.match(comando)).hasMatch()) {
            // An added column goes after those the table already has, in the order of the
            // commands.
            tabelaDe(m.captured(1), arquivo).colunas << NovaColuna(m.captured(2), m.captured(3).simplified());
        } else if ((m = novaRestricao.match(comando)).hasMatch()) {
            restricao(tabelaDe(m.captured(1), arquivo), m.captured(2), m.captured(3).simplified());
        } else if ((m = nulidade.match(comando)).hasMatch()) {
            // "set not null" makes the column required and "drop not null" lifts that. A column
            // name the table lacks changes nothing.
            TTabelaEsquema& t = tabelaDe(m.captured(1), arquivo);
            for (TColunaEsquema& c : t.colunas)
                if (c.nome == m.captured(2).toLower())
                    c.obrigatoria = m.captured(3).compare(QLatin1String("set"), Qt::CaseInsensitive) == 0;
        } else {
            throw plat::Erro(QStringLiteral("Comando não reconhecido em %1: %2").arg(arquivo, comando.left(80)));
        }
    }

private:
    QString m_arquivo;
    QStringList m_extensoesArquivo;

    // The reference points into esquema.tabelas, so it must not be kept after another table is
    // added to the list.
    TTabelaEsquema& tabelaDe(const QString& nome, const QString& arquivo)
    {
        for (TTabelaEsquema& t : esquema.tabelas)
            if (t.nome == nome.toLower())
                return t;
        throw plat::Erro(QStringLiteral("Tabela %1 alterada em %2 antes de criada.").arg(nome, arquivo));
    }

    // Records a named constraint, with its columns when it is a key or unique. For "foreign key
    // (a) references b (c)" only "a" is taken, as the pattern stops at the first closing
    // parenthesis; a check constraint keeps an empty column list.
    void restricao(TTabelaEsquema& t, const QString& nome, const QString& definicao)
    {
        static const QRegularExpression colunas = Padrao("^(primary\\s+key|unique|foreign\\s+key)\\s*\\(([^)]*)\\)");
        TRestricaoEsquema r{t.nome, nome.toLower(), definicao, {}};
        const auto m = colunas.match(definicao);
        if (m.hasMatch()) {
            r.colunas = Colunas(m.captured(2));
            if (m.captured(1).startsWith(QLatin1String("primary"), Qt::CaseInsensitive))
                chave(t, r.colunas);
        }
        esquema.restricoes << r;
    }

    // Key columns are required even when their definition does not say so. Only columns already
    // read are marked, so the key has to come after them.
    static void chave(TTabelaEsquema& t, const QStringList& colunas)
    {
        t.chave = colunas;
        for (TColunaEsquema& c : t.colunas)
            if (colunas.contains(c.nome))
                c.obrigatoria = true;
    }

    // The order of the tests matters: "primary key (id)" also fits the general column pattern and
    // would become a column named "primary" if that were tried first.
    void lerItem(TTabelaEsquema& t, const QString& item)
    {
        static const QRegularExpression nomeada = Padrao("^constraint\\s+(\\w+)\\s+(.*)$");
        static const QRegularExpression chavePrimaria = Padrao("^primary\\s+key\\s*\\(([^)]*)\\)");
        static const QRegularExpression semNome = Padrao("^(unique|foreign\\s+key|check|exclude)\\b");
        static const QRegularExpression coluna = Padrao("^(\\w+)\\s+(.*)$");
        static const QRegularExpression chaveNaColuna = Padrao("\\bprimary\\s+key\\b");
        QRegularExpressionMatch m;
        if ((m = nomeada.match(item)).hasMatch()) {
            restricao(t, m.captured(1), m.captured(2));
        } else if ((m = chavePrimaria.match(item)).hasMatch()) {
            chave(t, Colunas(m.captured(1)));
        } else if (semNome.match(item).hasMatch()) {
            // Only the create statement carries it: a database without it cannot be told by a name.
        } else if ((m = coluna.match(item)).hasMatch()) {
            t.colunas << NovaColuna(m.captured(1), m.captured(2));
            // For "id serial primary key" the key becomes the column just added; NovaColuna has
            // already marked it as required.
            if (chaveNaColuna.match(m.captured(2)).hasMatch())
                t.chave = {t.colunas.last().nome};
        } else {
            throw plat::Erro(QStringLiteral("Item não reconhecido na tabela %1: %2").arg(t.nome, item));
        }
    }
};

}  // namespace

// The comparison is exact, so the name must be given in lower case. The pointer is valid only
// while the list of columns stays unchanged.
const TColunaEsquema* TTabelaEsquema::coluna(const QString& n) const
{
    for (const TColunaEsquema& c : colunas)
        if (c.nome == n)
            return &c;
    return nullptr;
}

const TTabelaEsquema* TEsquemaBanco::tabela(const QString& nome) const
{
    for (const TTabelaEsquema& t : tabelas)
        if (t.nome == nome)
            return &t;
    return nullptr;
}

// Splits at semicolons, but not at those in comments, quoted texts or dollar-quoted bodies. "a; --
// b;" followed by a line with "c" gives "a" and "c".
QStringList ComandosSQL(const QString& texto)
{
    QStringList comandos;
    QString atual;
    const int n = texto.size();
    int i = 0;
    // Pieces that hold only white space are dropped, so ";;" or a trailing comment adds no
    // command.
    auto fechar = [&]() {
        const QString c = atual.trimmed();
        if (!c.isEmpty())
            comandos << c;
        atual.clear();
    };
    while (i < n) {
        const QChar ch = texto.at(i);
        if (ch == QLatin1Char('-') && i + 1 < n && texto.at(i + 1) == QLatin1Char('-')) {
            // Stops before the line break, which is then copied and keeps the words of the two
            // lines apart.
            while (i < n && texto.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (ch == QLatin1Char('/') && i + 1 < n && texto.at(i + 1) == QLatin1Char('*')) {
            const int fim = texto.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment runs to the end of the text. The blank put in its place keeps
            // the words around it from joining.
            i = fim < 0 ? n : fim + 2;
            atual += QLatin1Char(' ');
        } else if (ch == QLatin1Char('\'')) {
            // '' inside a text is two texts side by side, which reads the same.
            const int fim = texto.indexOf(QLatin1Char('\''), i + 1);
            const int ate = fim < 0 ? n : fim + 1;
            atual += texto.mid(i, ate - i);
            i = ate;
        } else if (ch == QLatin1Char('$')) {
            // "\G" ties the match to position i; otherwise the search would find a tag further on.
            // The name may be empty, as in "$$".
            static const QRegularExpression marca(QStringLiteral("\\G\\$(\\w*)\\$"));
            const auto m = marca.match(texto, i);
            // A "$" that opens no tag, as in "$1", is copied as an ordinary character.
            if (!m.hasMatch()) {
                atual += ch;
                ++i;
                continue;
            }
            // Only the identical tag closes the body, so semicolons and other tags within a
            // function do not end it.
            const int fim = texto.indexOf(m.captured(0), i + m.capturedLength());
            const int ate = fim < 0 ? n : fim + m.capturedLength();
            atual += texto.mid(i, ate - i);
            i = ate;
        } else if (ch == QLatin1Char(';')) {
            fechar();
            ++i;
        } else {
            atual += ch;
            ++i;
        }
    }
    // The last command may come without a semicolon.
    fechar();
    return comandos;
}

TEsquemaBanco LerEsquemaBanco(const QStringList& arquivos)
{
    Leitor leitor;
    for (const QString& arquivo : arquivos) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly))
            throw plat::Erro(QStringLiteral("Não foi possível ler o esquema %1.").arg(arquivo));
        for (const QString& comando : ComandosSQL(QString::fromUtf8(f.readAll())))
            leitor.ler(comando, QFileInfo(arquivo).fileName());
    }
    return leitor.esquema;
}

// Lists the scripts in the program's Qt resources, sorted by name. That order is the reading
// order, and it goes by characters: "10.sql" comes before "2.sql".
QStringList ArquivosEsquemaBanco()
{
    const QDir pasta(QStringLiteral(":/esquema"));
    QStringList arquivos;
    for (const QString& nome : pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        arquivos << pasta.filePath(nome);
    return arquivos;
}
