#include "AtualizadorBanco.h"

#include "ConfigArquivo.h"
#include "EsquemaBanco.h"
#include "NotasSaidaRepetidas.h"
#include "TiposTrava.h"

#include <Abortar.h>
#include <PastaPrograma.h>
#include <Sql.h>

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <QVariantMap>

#include <algorithm>
#include <memory>
#include <vector>

using plat::Conexao;
using plat::Consulta;

namespace {

// The example keys the installation's settings start from.
const QString kChaveValidadorPadrao = QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA");
const QString kChaveRequisicaoPosPadrao = QStringLiteral("41720937-0284-7031-2470-308162749021");
// How long a check waits for the locks of the tables it changes: a table another terminal keeps
// busy fails the check instead of holding every terminal behind it.
const QString kEsperaTravasTabela = QStringLiteral("5s");
// Splits the texts of a seed list handed to the server as one value; no name holds it.
const QString kSeparador = QString(QChar(0x1f));

// Tables of older modules, dropped in this order.
const char* const kTabelasAntigas[] = {
    "acompanhamento", "ajusteestoque", "ajusteestoqueitem", "almoxarifados", "almoxarifados_materiais", "cardex",
    "cheque", "cliente_bancos", "cliente_email", "cliente_pcg", "clientes_contatos", "contratos", "contratos_anexos",
    "empresas_configuracao", "entregas_oc", "entregas_oc_materiais", "etapas", "fn_mesa", "funcoes", "garantia",
    "garcom", "layout_cons", "log_cancelamento", "marca", "materiais_cotacao_forn", "materiais_fornecedores",
    "materiais_tipos", "modelo", "montadora", "notaentradaitem", "notaentrada", "obras", "obras_anexos",
    "obras_etapas", "obras_funcionarios", "obras_situacao", "ordens_compra", "ordens_compra_anexos",
    "ordens_compra_materiais", "ordens_compra_parcelas", "ordens_compra_parcelas_itens", "pcg", "pcg_classificacao",
    "pdv", "pedidos", "pedidos_cotacao", "pedidos_fornecedores", "pedidos_materiais", "pedidos_solicitacao",
    "ramoatividade", "reserva", "reservaitem", "sequencias", "tamanho", "terrenos", "terrenos_anexos",
    "transportadora", "transportadora_banco", "transportadora_contato", "transportadora_email", "transportadora_pcg",
    "usuario_acessos", "validade", "vendapessoa",
};

QString S(const char* texto)
{
    return QString::fromUtf8(texto);
}

int linhas(Conexao& c, const QString& sql, const QVariantMap& valores = {})
{
    Consulta q(&c);
    q.definirSQL(sql);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.parametro(it.key(), it.value());
    q.abrir();
    return q.quantidade();
}

void executar(Conexao& c, const QString& sql, const QVariantMap& valores = {})
{
    Consulta q(&c);
    q.definirSQL(sql);
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.parametro(it.key(), it.value());
    q.executar();
}

std::function<void(Conexao&)> comandos(const QStringList& sqls)
{
    return [sqls](Conexao& c) {
        for (const QString& sql : sqls)
            executar(c, sql);
    };
}

const QString kSondaColuna = QStringLiteral(
    "SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS WHERE UPPER(TABLE_NAME) = UPPER(:tabela) AND  UPPER(COLUMN_NAME) = "
    "UPPER(:coluna)");
const QString kSondaTabela = QStringLiteral("SELECT 1 FROM information_schema.tables WHERE table_name = :tabela");
const QString kSondaRestricao =
    QStringLiteral("SELECT 1 FROM information_schema.table_constraints WHERE constraint_name = :nome");
const QString kSondaFuncao = QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = :nome");
const QString kSondaSequencia = QStringLiteral("select 1 from pg_class where relkind = 'S' and relname = :nome");
const QString kSondaExtensao = QStringLiteral("select 1 from pg_extension where extname = :nome");
const QString kSondaIndice = QStringLiteral("select 1 from pg_indexes where indexname = :nome");
const QString kSondaEstatistica = QStringLiteral("select 1 from pg_statistic_ext where stxname = :nome");
// A text column narrower than :tamanho.
const QString kSondaColunaCurta = kSondaColuna + QStringLiteral(" AND DATA_TYPE = 'character varying' AND "
                                                               "coalesce(CHARACTER_MAXIMUM_LENGTH, 0) < :tamanho");

// The catalogue lists a run's probes read: which list a probe asks, by the name it is given.
enum class Lista { Nenhuma, Colunas, ColunasCurtas, Tabelas, Restricoes, Funcoes, Sequencias, Extensoes, Indices, Estatisticas };

// Almost every check asks the catalogue whether one column, table, constraint or index is there, and
// on an up-to-date database none applies: asked one by one, the probes were nearly all of a run's
// time (a few milliseconds each on information_schema, some two thousand of them). A run reads each
// list once, in one round trip, and answers those probes from it, as the probe would (the same rows:
// a name found in two schemas counts twice). A check that applied may have changed any list: the
// probes after it go to the server again, until enough of them found nothing to do that reading the
// lists anew is the cheaper; then they are read anew. A check that applies is always asked again
// by its own probe in its transaction, so a list never makes a check apply that should not.
class CatalogoDaRodada {
public:
    // The number of rows the probe finds.
    int linhasDaSonda(Conexao& c, Lista lista, const QString& sonda, const QVariantMap& valores)
    {
        if (!m_lido && m_sondasDiretas >= kSondasAntesDeLer)
            ler(c);
        if (!m_lido) {
            ++m_sondasDiretas;
            return linhas(c, sonda, valores);
        }
        switch (lista) {
        case Lista::Colunas:
        case Lista::ColunasCurtas: {
            const QString tabela = valores.value(QStringLiteral("tabela")).toString(),
                          coluna = valores.value(QStringLiteral("coluna")).toString();
            // The server's UPPER of a name outside ASCII may not be Qt's.
            if (!ascii(tabela) || !ascii(coluna))
                return linhas(c, sonda, valores);
            const QList<Coluna> achadas = m_colunas.value(chaveColuna(tabela.toUpper(), coluna.toUpper()));
            if (lista == Lista::Colunas)
                return int(achadas.size());
            const int tamanho = valores.value(QStringLiteral("tamanho")).toInt();
            return int(std::count_if(achadas.cbegin(), achadas.cend(),
                                     [tamanho](const Coluna& k) { return k.texto && k.tamanho < tamanho; }));
        }
        case Lista::Tabelas:
            return m_nomes[int(lista)].value(valores.value(QStringLiteral("tabela")).toString());
        case Lista::Nenhuma:
            return linhas(c, sonda, valores);
        default:
            return m_nomes[int(lista)].value(valores.value(QStringLiteral("nome")).toString());
        }
    }

    // A check applied: the lists may no longer be the database's.
    void mudou()
    {
        m_lido = false;
        m_sondasDiretas = 0;
    }

private:
    // Reading every list costs about as much as this many probes.
    static constexpr int kSondasAntesDeLer = 16;

    struct Coluna {
        bool texto = false;  // character varying
        int tamanho = 0;     // its length, 0 when it has none
    };

    static QString chaveColuna(const QString& tabela, const QString& coluna) { return tabela + QChar(0x1f) + coluna; }
    static bool ascii(const QString& s)
    {
        for (QChar ch : s)
            if (ch.unicode() > 0x7f)
                return false;
        return true;
    }

    void ler(Conexao& c)
    {
        const std::pair<Lista, QString> listas[] = {
            {Lista::Tabelas, QStringLiteral("select table_name as nome from information_schema.tables")},
            {Lista::Restricoes, QStringLiteral("select constraint_name as nome from information_schema.table_constraints")},
            {Lista::Funcoes, QStringLiteral("select proname as nome from pg_proc")},
            {Lista::Sequencias, QStringLiteral("select relname as nome from pg_class where relkind = 'S'")},
            {Lista::Extensoes, QStringLiteral("select extname as nome from pg_extension")},
            {Lista::Indices, QStringLiteral("select indexname as nome from pg_indexes")},
            {Lista::Estatisticas, QStringLiteral("select stxname as nome from pg_statistic_ext")},
        };
        Consulta colunas(&c);
        colunas.definirSQL(QStringLiteral(
            "select upper(table_name) as tabela, upper(column_name) as coluna, "
            "data_type = 'character varying' as texto, coalesce(character_maximum_length, 0) as tamanho "
            "from information_schema.columns"));
        std::vector<std::unique_ptr<Consulta>> consultas;
        QList<Consulta*> juntas{&colunas};
        for (const auto& [lista, sql] : listas) {
            consultas.push_back(std::make_unique<Consulta>(&c));
            consultas.back()->definirSQL(sql);
            juntas << consultas.back().get();
        }
        Consulta::abrirJuntas(juntas);
        m_colunas.clear();
        for (; !colunas.fim(); colunas.proximo())
            m_colunas[chaveColuna(colunas.texto(QStringLiteral("tabela")), colunas.texto(QStringLiteral("coluna")))].append(
                Coluna{colunas.logico(QStringLiteral("texto")), colunas.inteiro(QStringLiteral("tamanho"))});
        for (std::size_t i = 0; i < consultas.size(); ++i) {
            QHash<QString, int>& nomes = m_nomes[int(listas[i].first)];
            nomes.clear();
            for (Consulta& q = *consultas[i]; !q.fim(); q.proximo())
                ++nomes[q.texto(QStringLiteral("nome"))];
        }
        m_lido = true;
        m_sondasDiretas = 0;
    }

    bool m_lido = false;
    int m_sondasDiretas = kSondasAntesDeLer;  // the first probe of a run reads the lists
    QHash<QString, QList<Coluna>> m_colunas;
    QHash<QString, int> m_nomes[int(Lista::Estatisticas) + 1];  // how many of each name
};

// The catalogue of the run under way on this thread, while its checks are asked outside their
// transactions; none while a check is asked again in its transaction or applied.
thread_local CatalogoDaRodada* tCatalogo = nullptr;

int linhasDaSonda(Conexao& c, Lista lista, const QString& sonda, const QVariantMap& valores)
{
    return tCatalogo && lista != Lista::Nenhuma ? tCatalogo->linhasDaSonda(c, lista, sonda, valores)
                                                : linhas(c, sonda, valores);
}

// Absent: the probe finds no row. Present: exactly one (a name found in two schemas is left alone).
std::function<bool(Conexao&)> quandoAusente(const QString& sonda, const QVariantMap& valores = {},
                                            Lista lista = Lista::Nenhuma)
{
    return [sonda, valores, lista](Conexao& c) { return linhasDaSonda(c, lista, sonda, valores) == 0; };
}

std::function<bool(Conexao&)> quandoPresente(const QString& sonda, const QVariantMap& valores = {},
                                             Lista lista = Lista::Nenhuma)
{
    return [sonda, valores, lista](Conexao& c) { return linhasDaSonda(c, lista, sonda, valores) == 1; };
}

// An extension the server cannot create (not installed with it) keeps its own check and those of the
// indexes that need it out of the run: without them the database works as before, its searches only
// slower, and a later run, once the server has it, makes them.
QString extensaoIndisponivel(Conexao& c, const TEsquemaBanco& esquema, const QStringList& extensoes)
{
    for (const QString& nome : extensoes) {
        if (linhas(c, QStringLiteral("select 1 from pg_available_extensions where name = :nome"),
                   {{QStringLiteral("nome"), nome}}) > 0)
            continue;
        QStringList indices;
        for (const TObjetoEsquema& i : esquema.indices)
            if (i.extensoes.contains(nome))
                indices << i.nome;
        return QStringLiteral("A extensão %1 não está disponível no servidor do banco de dados: a extensão e os "
                              "índices que dependem dela (%2) não foram criados. O programa funciona sem eles, com "
                              "buscas mais lentas. Instale a extensão no servidor (pacote postgresql-contrib) e "
                              "atualize o banco de dados outra vez.")
            .arg(nome, indices.join(QStringLiteral(", ")));
    }
    return QString();
}

QVariantMap coluna(const QString& tabela, const QString& nome)
{
    return {{QStringLiteral("tabela"), tabela}, {QStringLiteral("coluna"), nome}};
}

TAtualizacaoBanco colunaPresente(const QString& tabela, const QString& nome, const QString& mudanca,
                                 const QStringList& sqls)
{
    return {QStringLiteral("%1 de %2.%3").arg(mudanca, tabela, nome), quandoPresente(kSondaColuna, coluna(tabela, nome), Lista::Colunas),
            comandos(sqls)};
}

bool restricaoAusente(Conexao& c, const QString& nome)
{
    return linhas(c, kSondaRestricao, {{QStringLiteral("nome"), nome}}) == 0;
}

void adicionarRestricao(Conexao& c, const TRestricaoEsquema& r)
{
    executar(c, QStringLiteral("alter table %1 add constraint %2 %3").arg(r.tabela, r.nome, r.definicao));
}

void adicionarRestricoesDaColuna(Conexao& c, const TEsquemaBanco& esquema, const QString& tabela, const QString& nomeColuna)
{
    for (const TRestricaoEsquema& r : esquema.restricoes) {
        if (r.tabela != tabela || !r.colunas.contains(nomeColuna) || !restricaoAusente(c, r.nome))
            continue;
        bool completa = true;
        for (const QString& outra : r.colunas)
            completa = completa && linhas(c, kSondaColuna, coluna(tabela, outra)) > 0;
        if (completa)
            adicionarRestricao(c, r);
    }
}

// A column the database lacks, as the schema writes it, with the constraints of the schema made of it
// once the table has all their columns; a constraint over columns still missing waits for their checks
// or for the constraints' own.
void adicionarColuna(Conexao& c, const TEsquemaBanco& esquema, const QString& tabela, const TColunaEsquema& col)
{
    executar(c, QStringLiteral("alter table %1 add column %2 %3").arg(tabela, col.nome, col.definicao));
    adicionarRestricoesDaColuna(c, esquema, tabela, col.nome);
}

// A column older rows must fill before the schema's constraints made of it can hold: added and
// filled by its own statements, then given those constraints.
TAtualizacaoBanco colunaPreenchida(const std::shared_ptr<const TEsquemaBanco>& esquema, const QString& tabela,
                                   const QString& nome, const QStringList& sqls)
{
    return {QStringLiteral("coluna %1.%2").arg(tabela, nome), quandoAusente(kSondaColuna, coluna(tabela, nome), Lista::Colunas),
            [esquema, tabela, nome, sqls](Conexao& c) {
                comandos(sqls)(c);
                adicionarRestricoesDaColuna(c, *esquema, tabela, nome);
            }};
}

// A published list written into its base table. The list's lines are handed to the server as one
// value per field and read there as s(field names, all texts); `faltantes` is the select, from s, of
// the rows the table lacks, and `insercao` the statement that writes them, reading "faltantes". The
// check applies while the select finds a row.
TAtualizacaoBanco semente(const QString& nome, const QString& arquivo, const QStringList& campos,
                          const QString& faltantes, const QString& insercao)
{
    auto valores = [arquivo, n = int(campos.size())]() {
        QList<QStringList> colunas(n);
        for (const QStringList& linha : LerTabelaSemente(arquivo, n))
            for (int i = 0; i < n; ++i)
                colunas[i] << linha.at(i);
        QVariantMap v{{QStringLiteral("separador"), kSeparador}};
        for (int i = 0; i < n; ++i)
            v.insert(QStringLiteral("c%1").arg(i + 1), colunas.at(i).join(kSeparador));
        return v;
    };
    QStringList listas;
    for (int i = 1; i <= campos.size(); ++i)
        listas << QStringLiteral("string_to_array(:c%1, :separador)").arg(i);
    const QString lista = QStringLiteral("with s as (select * from unnest(%1) as s(%2)), faltantes as (%3) ")
                              .arg(listas.join(QStringLiteral(", ")), campos.join(QStringLiteral(", ")), faltantes);
    return {nome,
            [valores, lista](Conexao& c) {
                return linhas(c, lista + QStringLiteral("select 1 from faltantes limit 1"), valores()) > 0;
            },
            [valores, lista, insercao](Conexao& c) { executar(c, lista + insercao, valores()); }};
}

// A list of codes and texts into a table keyed by the code: the codes it lacks.
TAtualizacaoBanco listaCodigos(const QString& nome, const QString& arquivo, const QString& tabela,
                               const QString& colunaCodigo, const QString& colunaTexto, const QString& tipoCodigo)
{
    const QString t = plat::IdentificadorSQL(tabela), cc = plat::IdentificadorSQL(colunaCodigo),
                  ct = plat::IdentificadorSQL(colunaTexto);
    return semente(nome, arquivo, {QStringLiteral("codigo"), QStringLiteral("texto")},
                   QStringLiteral("select s.codigo::%3 as codigo, s.texto from s "
                                  "where not exists (select 1 from %1 x where x.%2 = s.codigo::%3)")
                       .arg(t, cc, tipoCodigo),
                   QStringLiteral("insert into %1 (%2, %3) select codigo, texto from faltantes order by codigo").arg(t, cc, ct));
}

// The insert of missing rows that carry the list's own key ("chave" of faltantes). A new database gets
// the list's keys; a key a shop's own row already holds goes to the row, which gets one after the
// largest of the table and of the list, so that no row of the shop changes.
QString insercaoComChave(const QString& tabela, const QString& colunaChave, const QString& colunas,
                         const QString& valores)
{
    return QStringLiteral(
               ", novas as (select f.*, exists (select 1 from %1 x where x.%2 = f.chave) as ocupada from faltantes f) "
               "insert into %1 (%2, %3) "
               "select case when not n.ocupada then n.chave else greatest((select coalesce(max(x.%2), 0) from %1 x), "
               "(select max(chave) from novas)) + row_number() over (partition by n.ocupada order by n.chave) end, %4 "
               "from novas n order by n.chave")
        .arg(tabela, colunaChave, colunas, valores);
}

// The published lists of the base tables but the banks, which follow their table.
QList<TAtualizacaoBanco> listasBase(const TDadosAtualizacao& dados)
{
    QList<TAtualizacaoBanco> a;
    a << listaCodigos(QStringLiteral("lista de NCM"), dados.arquivoNcm, QStringLiteral("ncm"), QStringLiteral("ncm_codigo"),
                      QStringLiteral("ncm_descricao"), QStringLiteral("varchar"));
    if (dados.pastaListas.isEmpty())
        return a;
    const auto arquivo = [&dados](const char* nome) { return dados.pastaListas + QLatin1Char('/') + S(nome); };
    // An operation's published text goes whole into cfop_descritivonf; the description column holds
    // 250 characters, and the two longer texts are cut there at a word.
    a << semente(QStringLiteral("lista de CFOP"), arquivo("cfop.csv"), {QStringLiteral("codigo"), QStringLiteral("texto")},
                 QStringLiteral("select s.codigo, s.texto from s where not exists (select 1 from cfop x where x.cfop_codigo = s.codigo)"),
                 QStringLiteral("insert into cfop (cfop_codigo, cfop_descricao, cfop_descritivonf) "
                                "select codigo, case when char_length(texto) <= 250 then texto "
                                "else regexp_replace(left(texto, 247), '\\s+\\S*$', '') || '...' end, texto "
                                "from faltantes order by codigo"));
    const struct {
        const char* nome;
        const char* arquivo;
        const char* tabela;
        const char* codigo;
        const char* texto;
    } codigos[] = {
        {"lista de CST do ICMS", "cst_icms.csv", "cst_icms", "icm_codigo", "icm_descricao"},
        {"lista de CSOSN", "csosn_icms.csv", "csosn_icms", "cso_codigo", "cso_descricao"},
        {"lista de CST do PIS", "cst_pis_cofins.csv", "cst_pis", "pis_codigo", "pis_descricao"},
        {"lista de CST da COFINS", "cst_pis_cofins.csv", "cst_cofins", "cof_codigo", "cof_descricao"},
        {"lista de CST do IPI", "cst_ipi.csv", "cst_ipi", "ipi_codigo", "ipi_descricao"},
        {"lista de origens da mercadoria", "origem_mercadoria.csv", "origem_mercadoria", "orm_codigo", "orm_descricao"},
        {"lista de regimes tributários", "regime_tributario.csv", "regime_tributario", "crt_codigo", "crt_descricao"},
        {"lista de países", "paises_bacen.csv", "paises", "pai_001", "pai_002"},
    };
    for (const auto& l : codigos)
        a << listaCodigos(S(l.nome), arquivo(l.arquivo), S(l.tabela), S(l.codigo), S(l.texto), QStringLiteral("integer"));
    // A state is the shop's when it has its two letters, whatever its key.
    a << semente(QStringLiteral("lista de estados"), arquivo("estados.csv"),
                 {QStringLiteral("est_001"), QStringLiteral("est_003"), QStringLiteral("pai_001")},
                 QStringLiteral("select s.est_001::integer as chave, upper(s.est_003) as uf, s.pai_001::integer as pais from s "
                                "where not exists (select 1 from estados x where upper(trim(x.est_003)) = upper(s.est_003))"),
                 insercaoComChave(QStringLiteral("estados"), QStringLiteral("est_001"), QStringLiteral("est_003, pai_001"),
                                  QStringLiteral("n.uf, n.pais")));
    // A city is the shop's when a row holds its IBGE code (with dots or without), or its name in its
    // state; it goes to the database's row of its state. Each test reads the table once into a hash ("not in"
    // over rows without nulls): the server cannot tell how many lines the list holds.
    a << semente(QStringLiteral("lista de cidades"), arquivo("cidades.csv"),
                 {QStringLiteral("cid_001"), QStringLiteral("cid_002"), QStringLiteral("cid_003"), QStringLiteral("est_003")},
                 QStringLiteral(
                     "select s.cid_001::integer as chave, s.cid_002 as nome, s.cid_003 as ibge, e.estado from s "
                     "join (select upper(trim(est_003)) as uf, min(est_001) as estado from estados group by 1) e "
                     "on e.uf = upper(s.est_003) "
                     "where s.cid_003 not in (select regexp_replace(x.cid_003, '[^0-9]', '', 'g') from cidades x "
                     "where x.cid_003 is not null) "
                     "and (e.estado, lower(s.cid_002)) not in (select x.est_001, lower(x.cid_002) from cidades x "
                     "where x.est_001 is not null and x.cid_002 is not null)"),
                 insercaoComChave(QStringLiteral("cidades"), QStringLiteral("cid_001"), QStringLiteral("cid_002, cid_003, est_001"),
                                  QStringLiteral("n.nome, n.ibge, n.estado")));
    return a;
}

TAtualizacaoBanco listaBancos(const TDadosAtualizacao& dados)
{
    return listaCodigos(QStringLiteral("lista de bancos"), dados.arquivoBancos, QStringLiteral("banco"),
                        QStringLiteral("cod_banco"), QStringLiteral("banco_descricao"), QStringLiteral("integer"));
}

// An old table goes with the references other old tables make to it; a table that stays and still
// refers to it stops the check with its name.
void excluirTabelaAntiga(Conexao& c, const QString& tabela)
{
    static const QSet<QString> antigas = [] {
        QSet<QString> s;
        for (const char* t : kTabelasAntigas)
            s.insert(S(t));
        return s;
    }();
    Consulta q(&c);
    q.definirSQL(QStringLiteral(
        "select conrelid::regclass::text as tabela, conname from pg_constraint "
        " where contype = 'f' and confrelid = to_regclass(:tabela) and conrelid <> confrelid order by 1, 2"));
    q.parametro(QStringLiteral("tabela"), tabela);
    q.abrir();
    for (; !q.fim(); q.proximo()) {
        const QString outra = q.texto(QStringLiteral("tabela"));
        if (!antigas.contains(outra))
            throw plat::Erro(QStringLiteral("a tabela %1 ainda é referenciada pela tabela %2 (%3).")
                                 .arg(tabela, outra, q.texto(QStringLiteral("conname"))));
        executar(c, QStringLiteral("alter table %1 drop constraint %2")
                        .arg(plat::IdentificadorSQL(outra), plat::IdentificadorSQL(q.texto(QStringLiteral("conname")))));
    }
    executar(c, QStringLiteral("drop table %1").arg(plat::IdentificadorSQL(tabela)));
}

// The unique number of an outgoing note in its series, on a database whose notes repeat numbers:
// the notes are listed, and those that may change take new numbers once the user agrees, in the
// transaction that makes the index. Notes that must all keep a number leave the index out of the run.
void numerosRepetidosAntes(TAtualizacaoBanco& u)
{
    const QString indice = QStringLiteral("O índice ux_nota_saida_numero, que impede duas notas fiscais de saída com o "
                                          "mesmo número na série, não foi criado: ");
    u.impedimento = [indice](Conexao& c) {
        const TNumerosRepetidos r = NumerosRepetidosNotaSaida(c);
        if (!r.impasse)
            return QString();
        return indice
               + QStringLiteral("as notas abaixo repetem um número e o programa não pode renumerá-las, porque mais de "
                                "uma nota de cada número foi autorizada, cancelada ou enviada à SEFAZ sem resposta:\r\n")
               + r.lista()
               + QStringLiteral("\r\nConfira na SEFAZ, pela chave ou reenviando a nota em Nota Fiscal de Saída, qual nota "
                                "de cada número ela autorizou, e atualize o banco de dados outra vez. Até lá o programa "
                                "funciona sem o índice.");
    };
    u.pergunta = [](Conexao& c) {
        const TNumerosRepetidos r = NumerosRepetidosNotaSaida(c);
        if (r.vazio())
            return QString();
        return QStringLiteral("As notas fiscais de saída abaixo repetem o número de outra nota da mesma série:\r\n")
               + r.lista()
               + QStringLiteral("\r\nRenumerar as notas em digitação com os próximos números livres de cada série? As "
                                "notas autorizadas, canceladas ou enviadas à SEFAZ mantêm o número.");
    };
    u.recusa = indice
               + QStringLiteral("as notas de número repetido não foram renumeradas. Atualize o banco de dados outra vez "
                                "para renumerá-las.");
    u.aplicar = [criar = u.aplicar](Conexao& c) {
        // No other terminal saves a note between the numbers drawn here and the index.
        executar(c, QStringLiteral("lock table nota_saida in share row exclusive mode"));
        const TNumerosRepetidos r = NumerosRepetidosNotaSaida(c);
        if (r.impasse)
            throw plat::Erro(QStringLiteral("Outras notas de saída passaram a repetir um número durante a atualização: "
                                            "atualize o banco de dados outra vez."));
        RenumerarNotasSaida(c, r);
        criar(c);
    };
}

}  // namespace

TDadosAtualizacao TDadosAtualizacao::ListasDoPrograma()
{
    TDadosAtualizacao d;
    d.arquivoBancos = QStringLiteral(":/dados/bancos.csv");
    d.arquivoNcm = QStringLiteral(":/dados/ncm.csv");
    d.pastaListas = QStringLiteral(":/dados");
    return d;
}

TDadosAtualizacao TDadosAtualizacao::DaInstalacao()
{
    const QString config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    TDadosAtualizacao d = ListasDoPrograma();
    // The validator key is a secret of the installation, kept protected (an older file's clear value
    // reads as it is); without the key the example key is the default. A protected value this
    // machine cannot open reads empty, and then nothing is seeded.
    const QString validador = QStringLiteral("EDMFECHAVEVALIDADOR");
    d.chaveValidador = LerConfigTexto(validador, config).isEmpty() ? kChaveValidadorPadrao : LerConfigSegredo(validador, config).trimmed();
    d.chaveRequisicaoPos =
        LerConfigTexto(QStringLiteral("EDMFECHAVEREQUISICAOPOS"), config, kChaveRequisicaoPosPadrao).trimmed();
    return d;
}

QList<QStringList> LerTabelaSemente(const QString& arquivo, int campos)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw plat::Erro(QStringLiteral("Não foi possível ler a lista %1.").arg(arquivo));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QList<QStringList> lista;
    bool cabecalho = true;
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        if (cabecalho) {
            cabecalho = false;
            continue;
        }
        if (linha.trimmed().isEmpty())
            continue;
        QStringList valores;
        qsizetype inicio = 0;
        for (int i = 1; i < campos; ++i) {
            const qsizetype fim = linha.indexOf(QLatin1Char(';'), inicio);
            if (fim < 0)
                break;
            valores << linha.mid(inicio, fim - inicio).trimmed();
            inicio = fim + 1;
        }
        valores << linha.mid(inicio).trimmed();
        if (valores.size() != campos || valores.first().isEmpty() || linha.contains(kSeparador))
            throw plat::Erro(QStringLiteral("Linha inválida na lista %1: %2").arg(arquivo, linha));
        lista.append(valores);
    }
    return lista;
}

QList<QPair<QString, QString>> LerListaSemente(const QString& arquivo)
{
    QList<QPair<QString, QString>> lista;
    for (const QStringList& l : LerTabelaSemente(arquivo, 2))
        lista.append({l.at(0), l.at(1)});
    return lista;
}

QList<TAtualizacaoBanco> SementesBanco(const TDadosAtualizacao& dados)
{
    return QList<TAtualizacaoBanco>{listaBancos(dados)} + listasBase(dados);
}

QList<TAtualizacaoBanco> AtualizacoesBanco(const TDadosAtualizacao& dados)
{
    // Shared by the checks, which outlive this call.
    const auto esquema = std::make_shared<const TEsquemaBanco>(LerEsquemaBanco(dados.arquivosEsquema));
    QList<TAtualizacaoBanco> a;

    // Group 0: the server's extensions the schema uses, before anything made with them.
    for (const TObjetoEsquema& x : esquema->extensoes) {
        const QString nome = x.nome;
        a << TAtualizacaoBanco{
            QStringLiteral("extensão %1").arg(nome), quandoAusente(kSondaExtensao, {{QStringLiteral("nome"), nome}}, Lista::Extensoes),
            [nome](Conexao& c) { executar(c, QStringLiteral("create extension if not exists %1").arg(plat::IdentificadorSQL(nome))); },
            [esquema, nome](Conexao& c) { return extensaoIndisponivel(c, *esquema, {nome}); }};
    }

    // Group 1: tables created when absent, as the schema creates them; the bank list follows its table.
    for (const TTabelaEsquema& t : esquema->tabelas) {
        a << TAtualizacaoBanco{QStringLiteral("tabela %1").arg(t.nome),
                               quandoAusente(kSondaTabela, {{QStringLiteral("tabela"), t.nome}}, Lista::Tabelas),
                               comandos({t.criacao})};
        if (t.nome == QLatin1String("banco"))
            a << listaBancos(dados);
    }

    // Group 2: columns added when absent.
    for (const TTabelaEsquema& t : esquema->tabelas) {
        const QString tabela = t.nome;
        for (const TColunaEsquema& col : t.colunas) {
            const QString nome = col.nome;
            if (tabela == QLatin1String("caixa") && nome == QLatin1String("valor_informado_mastercredito")) {
                // One check, probed on the first, adds the card totals of the register that follow it.
                a << TAtualizacaoBanco{QStringLiteral("coluna %1.%2").arg(tabela, nome),
                                       quandoAusente(kSondaColuna, coluna(tabela, nome), Lista::Colunas),
                                       [esquema, tabela, nome](Conexao& c) {
                                           const QList<TColunaEsquema>& colunas = esquema->tabela(tabela)->colunas;
                                           bool cartao = false;
                                           for (const TColunaEsquema& k : colunas) {
                                               cartao = cartao || k.nome == nome;
                                               if (cartao && k.nome.startsWith(QLatin1String("valor_informado_"))
                                                   && linhas(c, kSondaColuna, coluna(tabela, k.nome)) == 0)
                                                   adicionarColuna(c, *esquema, tabela, k);
                                           }
                                       }};
            } else if (tabela == QLatin1String("composicao") && nome == QLatin1String("id_setor")) {
                // Filled tables: every ingredient goes to its company's sector 1 before the column is required.
                a << colunaPreenchida(
                    esquema, tabela, nome,
                    {QStringLiteral("alter table composicao add column id_setor integer"),
                     QStringLiteral("insert into setor_estoque (id_setor, id_empresa, descricao, id_situacao) "
                                    "select 1, e.id_empresa, 'GERAL', 4 from (select emp_001 as id_empresa from empresas "
                                    "union select id_empresa from composicao) e "
                                    "where not exists (select 1 from setor_estoque s where s.id_setor = 1 and s.id_empresa = e.id_empresa)"),
                     QStringLiteral("update composicao set id_setor = 1 where id_setor is null"),
                     QStringLiteral("alter table composicao alter column id_setor set not null")});
            } else if (tabela == QLatin1String("contacorrente") && nome == QLatin1String("id_banco")) {
                // The bank as typed in older rows names it when it is a bank code; the column is required
                // only once no account lacks a bank (the next check makes it so).
                a << colunaPreenchida(
                    esquema, tabela, nome,
                    {QStringLiteral("alter table contacorrente add column id_banco integer"),
                     QStringLiteral("update contacorrente c set id_banco = (select min(b.id_banco) from banco b "
                                    "where b.cod_banco = cast(trim(c.banco) as integer)) "
                                    "where c.id_banco is null and trim(c.banco) ~ '^[0-9]{1,9}$'")});
                a << TAtualizacaoBanco{
                    QStringLiteral("obrigatoriedade de contacorrente.id_banco"),
                    [](Conexao& cx) {
                        return linhas(cx, kSondaColuna + QStringLiteral(" AND IS_NULLABLE = 'YES'"),
                                      coluna(QStringLiteral("contacorrente"), QStringLiteral("id_banco")))
                                   == 1
                               && linhas(cx, QStringLiteral("select 1 from contacorrente where id_banco is null limit 1")) == 0;
                    },
                    comandos({QStringLiteral("alter table contacorrente alter column id_banco set not null")})};
            } else {
                a << TAtualizacaoBanco{QStringLiteral("coluna %1.%2").arg(tabela, nome),
                                       quandoAusente(kSondaColuna, coluna(tabela, nome), Lista::Colunas),
                                       [esquema, tabela, col](Conexao& c) {
                                           adicionarColuna(c, *esquema, tabela, col);
                                       }};
            }
        }
    }
    // Texts older releases kept narrower than the schema are widened, never narrowed.
    for (const TTabelaEsquema& t : esquema->tabelas)
        for (const TColunaEsquema& col : t.colunas) {
            if (col.tamanhoTexto == 0)
                continue;
            a << TAtualizacaoBanco{
                QStringLiteral("tamanho de %1.%2").arg(t.nome, col.nome),
                quandoPresente(kSondaColunaCurta,
                               {{QStringLiteral("tabela"), t.nome}, {QStringLiteral("coluna"), col.nome},
                                {QStringLiteral("tamanho"), col.tamanhoTexto}},
                               Lista::ColunasCurtas),
                comandos({QStringLiteral("alter table %1 alter column %2 type varchar(%3)")
                              .arg(t.nome, col.nome)
                              .arg(col.tamanhoTexto)})};
        }

    // Group 3: old columns relaxed, retyped or dropped.
    a << colunaPresente(QStringLiteral("contacorrente"), QStringLiteral("banco"), QStringLiteral("obrigatoriedade"),
                        {QStringLiteral("alter table contacorrente alter column banco drop not null")});
    a << colunaPresente(QStringLiteral("orcamento"), QStringLiteral("numero"), QStringLiteral("exclusão"),
                        {QStringLiteral("alter table orcamento drop column numero")});
    a << colunaPresente(QStringLiteral("log_versao"), QStringLiteral("versao"), QStringLiteral("tipo"),
                        {QStringLiteral("alter table log_versao alter column versao type varchar(13)")});
    a << colunaPresente(QStringLiteral("materiais"), QStringLiteral("mat_016"), QStringLiteral("exclusão"),
                        {QStringLiteral("alter table materiais drop column mat_016")});
    a << colunaPresente(QStringLiteral("nota_entrada_item"), QStringLiteral("id_material"), QStringLiteral("obrigatoriedade"),
                        {QStringLiteral("alter table nota_entrada_item alter column id_material drop not null")});
    a << colunaPresente(QStringLiteral("nota_entrada_item"), QStringLiteral("ncm"), QStringLiteral("obrigatoriedade"),
                        {QStringLiteral("alter table nota_entrada_item alter column ncm drop not null")});
    a << colunaPresente(QStringLiteral("clientes"), QStringLiteral("cli_016"), QStringLiteral("exclusão"),
                        {QStringLiteral("alter table clientes drop column cli_016")});
    a << colunaPresente(QStringLiteral("clientes"), QStringLiteral("cli_003"), QStringLiteral("obrigatoriedade"),
                        {QStringLiteral("alter table clientes alter column cli_003 drop not null")});
    a << colunaPresente(QStringLiteral("composicao"), QStringLiteral("estoque"), QStringLiteral("exclusão"),
                        {QStringLiteral("alter table composicao drop column estoque")});
    for (const char* t : {"movimentoestoque", "movimento_estoque_composicao"})
        a << colunaPresente(S(t), QStringLiteral("data"), QStringLiteral("tipo"),
                            {QStringLiteral("alter table %1 alter column data type timestamp without time zone").arg(S(t))});
    // A card payment announced before its sale is recorded names no sale yet.
    // Columns the schema lets be empty that the database still requires (a card payment announced
    // before its sale is recorded names no sale yet): one check relaxes them all.
    auto obrigatoriasDemais = [esquema](Conexao& c) {
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select lower(table_name) as tabela, lower(column_name) as coluna "
                                    "from information_schema.columns where is_nullable = 'NO' "
                                    "and table_schema not in ('pg_catalog', 'information_schema') order by 1, 2"));
        q.abrir();
        QList<QPair<QString, QString>> r;
        for (; !q.fim(); q.proximo()) {
            const TTabelaEsquema* t = esquema->tabela(q.texto(QStringLiteral("tabela")));
            const TColunaEsquema* col = t ? t->coluna(q.texto(QStringLiteral("coluna"))) : nullptr;
            if (col && !col->obrigatoria)
                r.append({t->nome, col->nome});
        }
        return r;
    };
    a << TAtualizacaoBanco{QStringLiteral("obrigatoriedade das colunas"),
                           [obrigatoriasDemais](Conexao& c) { return !obrigatoriasDemais(c).isEmpty(); },
                           [obrigatoriasDemais](Conexao& c) {
                               for (const auto& [tabela, col] : obrigatoriasDemais(c))
                                   executar(c, QStringLiteral("alter table %1 alter column %2 drop not null").arg(tabela, col));
                           }};
    // Owned by the role the program connects as, the only one sure to be there.
    a << TAtualizacaoBanco{QStringLiteral("dono da tabela grupocliente"),
                           quandoPresente(kSondaTabela, {{QStringLiteral("tabela"), QStringLiteral("grupocliente")}}, Lista::Tabelas),
                           comandos({QStringLiteral("alter table grupocliente owner to current_user")})};

    // Group 4: constraints, functions, sequences, indexes and statistics the database lacks.
    for (const TRestricaoEsquema& r : esquema->restricoes)
        a << TAtualizacaoBanco{QStringLiteral("restrição %1").arg(r.nome),
                               quandoAusente(kSondaRestricao, {{QStringLiteral("nome"), r.nome}}, Lista::Restricoes),
                               [r](Conexao& c) { adicionarRestricao(c, r); }};
    a << TAtualizacaoBanco{
        QStringLiteral("exclusão da restrição fk_materiais_composicao_composicao"),
        quandoPresente(kSondaRestricao, {{QStringLiteral("nome"), QStringLiteral("fk_materiais_composicao_composicao")}},
                       Lista::Restricoes),
        comandos({QStringLiteral("alter table materiais_composicao drop constraint fk_materiais_composicao_composicao")})};
    // Older releases checked the promotion's product with MATCH FULL, which refuses every promotion of
    // a category (no product, a company): the key is made again as the schema gives it.
    a << TAtualizacaoBanco{
        QStringLiteral("restrição fk_produtos sem match full"),
        quandoPresente(QStringLiteral("select 1 from pg_constraint where conname = :nome and confmatchtype = 'f'"),
                       {{QStringLiteral("nome"), QStringLiteral("fk_produtos")}}),
        comandos({QStringLiteral("alter table promocao drop constraint fk_produtos"),
                  QStringLiteral("alter table promocao add constraint fk_produtos foreign key (id_produto, id_empresa) "
                                 "references materiais (mat_001, emp_001)")})};
    const struct {
        const QList<TObjetoEsquema>& objetos;
        QString tipo;
        QString sonda;
        Lista lista;
    } objetos[] = {
        {esquema->funcoes, QStringLiteral("função"), kSondaFuncao, Lista::Funcoes},
        {esquema->sequencias, QStringLiteral("sequência"), kSondaSequencia, Lista::Sequencias},
        {esquema->indices, QStringLiteral("índice"), kSondaIndice, Lista::Indices},
        {esquema->estatisticas, QStringLiteral("estatística"), kSondaEstatistica, Lista::Estatisticas},
    };
    for (const auto& o : objetos)
        for (const TObjetoEsquema& x : o.objetos) {
            TAtualizacaoBanco u{QStringLiteral("%1 %2").arg(o.tipo, x.nome),
                                quandoAusente(o.sonda, {{QStringLiteral("nome"), x.nome}}, o.lista), comandos({x.sql})};
            if (!x.extensoes.isEmpty())
                u.impedimento = [esquema, extensoes = x.extensoes](Conexao& c) {
                    return extensaoIndisponivel(c, *esquema, extensoes);
                };
            if (x.nome == QLatin1String("ux_nota_saida_numero"))
                numerosRepetidosAntes(u);
            a << u;
        }

    // Group 5: seed rows.
    const QString validador = dados.chaveValidador;
    const auto semChave = [](Conexao&) { return false; };
    a << TAtualizacaoBanco{
        QStringLiteral("chave do validador MF-e"),
        // With no company there is nothing to give the key to, and without a key (one the settings
        // could not open) nothing to give.
        validador.isEmpty() ? std::function<bool(Conexao&)>(semChave)
                            : quandoAusente(QStringLiteral("select 1 from empresas where chaveacessovalidador = :chave "
                                                           "union all select 1 where not exists (select 1 from empresas)"),
                                            {{QStringLiteral("chave"), validador}}),
        [validador](Conexao& c) {
            executar(c, QStringLiteral("update empresas set chaveacessovalidador = :chave"),
                     {{QStringLiteral("chave"), validador}});
        }};
    a << TAtualizacaoBanco{QStringLiteral("cliente (GERAL)"),
                           quandoAusente(QStringLiteral("SELECT 1 FROM clientes WHERE cli_001 = 0")),
                           comandos({QStringLiteral("insert into clientes (cli_001, emp_001, cli_002, cli_003, sit_001, "
                                                    "b_limite_fiado) values (0, 1, '(GERAL)', '(GERAL)', 4, false)")})};
    a << listasBase(dados);
    const QString pos = dados.chaveRequisicaoPos;
    a << TAtualizacaoBanco{
        QStringLiteral("equipamento POS principal"),
        // The terminal belongs to company 1: without it there is none to write.
        quandoAusente(QStringLiteral("select 1 from equipamentospos where chaverequisicao = :chave "
                                     "union all select 1 where not exists (select 1 from empresas where emp_001 = 1)"),
                      {{QStringLiteral("chave"), pos}}),
        [pos](Conexao& c) {
            executar(c,
                     QStringLiteral("insert into equipamentospos (chaverequisicao, estabelecimento, serialpos, empresa, "
                                    "descricao) values (:chave, '1', 'POS-0001', 1, 'POS-PRINCIPAL')"),
                     {{QStringLiteral("chave"), pos}});
        }};

    // Group 6: tables of older modules dropped.
    for (const char* t : kTabelasAntigas) {
        const QString tabela = S(t);
        a << TAtualizacaoBanco{QStringLiteral("exclusão da tabela %1").arg(tabela),
                               quandoPresente(kSondaTabela, {{QStringLiteral("tabela"), tabela}}, Lista::Tabelas),
                               [tabela](Conexao& c) { excluirTabelaAntiga(c, tabela); }};
    }
    return a;
}

QString TResultadoAtualizacao::mensagem() const
{
    if (outroTerminal)
        return QStringLiteral("Outro terminal está atualizando o banco de dados.");
    if (semPrivilegio)
        return QStringLiteral("A atualização do banco de dados precisa do papel dono do banco (%1): o papel %2, "
                              "com que o programa se conecta, não pode alterar o esquema.\r\n")
                   .arg(papelDono, papelConexao)
               + erro;
    if (!concluida)
        return QStringLiteral("Erro na atualização do banco de dados: ") + erro;
    QString m = QStringLiteral("Quantidade de atualizações ") + QString::number(quantidade);
    for (const QString& aviso : avisos)
        m += QStringLiteral("\r\n") + aviso;
    if (contasSemBanco > 0)
        m += QStringLiteral("\r\nContas correntes sem banco: %1. Informe o banco de cada uma no cadastro de contas "
                            "correntes e atualize o banco de dados outra vez.")
                 .arg(contasSemBanco);
    return m;
}

TResultadoAtualizacao AtualizarBanco(Conexao& c, const QList<TAtualizacaoBanco>& atualizacoes,
                                     std::chrono::milliseconds esperaOutroTerminal,
                                     const std::function<bool(const QString&)>& perguntar)
{
    TResultadoAtualizacao r;
    if (!TravarNaSessao(c, TipoTrava::AtualizacaoBanco, 0, esperaOutroTerminal)) {
        r.outroTerminal = true;
        return r;
    }
    struct Destravar {
        Conexao& c;
        ~Destravar()
        {
            try {
                DestravarNaSessao(c, TipoTrava::AtualizacaoBanco, 0);
            } catch (...) {
                // A lost connection gives the lock back by itself.
            }
        }
    } destravar{c};

    // Most checks find nothing to do: they are asked first outside a transaction, under the same
    // wait for table locks, and only a check that applies takes a transaction and asks again in it.
    QString esperaAnterior;
    {
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select current_setting('lock_timeout') as espera"));
        q.abrir();
        esperaAnterior = q.texto(QStringLiteral("espera"));
    }
    executar(c, QStringLiteral("select set_config('lock_timeout', :espera, false)"),
             {{QStringLiteral("espera"), kEsperaTravasTabela}});
    struct RestaurarEspera {
        Conexao& c;
        QString espera;
        ~RestaurarEspera()
        {
            try {
                executar(c, QStringLiteral("select set_config('lock_timeout', :espera, false)"),
                         {{QStringLiteral("espera"), espera}});
            } catch (...) {
                // A lost connection takes the setting with it.
            }
        }
    } restaurar{c, esperaAnterior};

    // The checks are first asked from the catalogue read once (see CatalogoDaRodada); asked again in
    // their transactions, and applied, on the server's own answers.
    CatalogoDaRodada catalogo;
    struct Catalogo {
        CatalogoDaRodada* anterior;
        explicit Catalogo(CatalogoDaRodada* c) : anterior(tCatalogo) { tCatalogo = c; }
        ~Catalogo() { tCatalogo = anterior; }
    };
    for (const TAtualizacaoBanco& a : atualizacoes) {
        try {
            {
                const Catalogo doCatalogo(&catalogo);
                if (!a.deveAplicar(c))
                    continue;
            }
            if (a.impedimento) {
                const QString motivo = a.impedimento(c);
                if (!motivo.isEmpty()) {
                    if (!r.avisos.contains(motivo))
                        r.avisos << motivo;
                    continue;
                }
            }
            // Asked with no transaction open; the check's own transaction follows the answer.
            if (a.pergunta) {
                const QString texto = a.pergunta(c);
                if (!texto.isEmpty() && !(perguntar && perguntar(texto))) {
                    if (!r.avisos.contains(a.recusa))
                        r.avisos << a.recusa;
                    continue;
                }
            }
            plat::Transacao t(&c);
            executar(c, QStringLiteral("select set_config('lock_timeout', :espera, true)"),
                     {{QStringLiteral("espera"), kEsperaTravasTabela}});
            if (!a.deveAplicar(c))
                continue;
            catalogo.mudou();
            a.aplicar(c);
            t.confirmar();
            ++r.quantidade;
        } catch (const plat::Erro& e) {
            r.erro = a.nome + QStringLiteral("\r\n") + QString::fromUtf8(e.what());
            const auto* banco = dynamic_cast<const plat::ErroBanco*>(&e);
            if (banco && banco->codigo() == QLatin1String("42501")) {
                r.semPrivilegio = true;
                Consulta q(&c);
                q.definirSQL(QStringLiteral("select current_user as atual, pg_get_userbyid(datdba) as dono "
                                            "from pg_database where datname = current_database()"));
                q.abrir();
                r.papelConexao = q.texto(QStringLiteral("atual"));
                r.papelDono = q.texto(QStringLiteral("dono"));
            }
            return r;
        }
    }
    r.concluida = true;
    if (linhas(c, kSondaColuna, coluna(QStringLiteral("contacorrente"), QStringLiteral("id_banco"))) == 1) {
        Consulta q(&c);
        q.definirSQL(QStringLiteral("select count(*) as n from contacorrente where id_banco is null"));
        q.abrir();
        r.contasSemBanco = q.inteiro(QStringLiteral("n"));
    }
    return r;
}
