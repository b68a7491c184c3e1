// The schema updater and the unique number of an outgoing note in its series: a database without the
// index gets it, one with it is left as it is, and one whose notes already repeat a number has them
// listed and renumbered where the authority allows it, or goes on without the index.
#include "AtualizadorBanco.h"
#include "FixtureApp.h"
#include "frmAtualizadorBanco.h"

#include <RespondedorTeste.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class AtualizadorNotaSaida : public TesteApp {
protected:
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Dono; }

    TResultadoAtualizacao rodar(const std::function<bool(const QString&)>& perguntar = {})
    {
        return AtualizarBanco(banco->conexao(), AtualizacoesBanco(dadosTeste()), 0ms, perguntar);
    }
    TDadosAtualizacao dadosTeste()
    {
        TDadosAtualizacao dados;
        dados.arquivoBancos = escrever(QStringLiteral("bancos.csv"), "cod_banco;banco_descricao\n1;001 - BANCO DO BRASIL S.A.\n");
        dados.arquivoNcm = escrever(QStringLiteral("ncm.csv"), "ncm_codigo;ncm_descricao\n22060010;22060010 - SIDRA\n");
        dados.chaveValidador = QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA");
        dados.chaveRequisicaoPos = QStringLiteral("41720937-0284-7031-2470-308162749021");
        return dados;
    }
    QString escrever(const QString& nome, const QByteArray& conteudo)
    {
        QFile f(sementes.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return f.fileName();
    }
    std::string v(const QString& sql) { return banco->valor(sql).toStdString(); }
    std::string indice()
    {
        return v(QStringLiteral("select indexdef from pg_indexes where indexname = 'ux_nota_saida_numero'"));
    }

    QTemporaryDir sementes;
};

TEST_F(AtualizadorNotaSaida, IndiceDoNumeroCriadoUmaVez)
{
    inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
    ASSERT_TRUE(rodar().concluida);
    const TResultadoAtualizacao nada = rodar();
    ASSERT_TRUE(nada.concluida) << nada.erro.toStdString();
    const std::string criado = indice();
    EXPECT_NE(criado.find("UNIQUE INDEX ux_nota_saida_numero ON public.nota_saida USING btree (id_empresa, serie, numero)"),
              std::string::npos)
        << criado;

    banco->executar(QStringLiteral("drop index ux_nota_saida_numero"));
    const TResultadoAtualizacao r = rodar();
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    EXPECT_EQ(r.quantidade, nada.quantidade + 1);
    EXPECT_EQ(indice(), criado);
    EXPECT_EQ(rodar().quantidade, nada.quantidade);
}

// An older database's notes that repeat numbers, without the index: one company, series 1, counter
// at 10; the other series and the other company repeat nothing.
class NumerosRepetidos : public AtualizadorNotaSaida {
protected:
    void SetUp() override
    {
        AtualizadorNotaSaida::SetUp();
        inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
        inserirEmpresa(2, QStringLiteral("EMPRESA DOIS"));
        inserirUsuario(1, QStringLiteral("GERENTE"), QStringLiteral("G1"));
        banco->executar(QStringLiteral(
            "drop index ux_nota_saida_numero;"
            "update empresas set numero_nfe = 10, serie_nfe = 1 where emp_001 = 1;"
            "insert into clientes (emp_001, cli_001, cli_002, sit_001) values (1, 5, 'ANA', 4), (2, 5, 'ANA', 4);"));
    }

    // Notes as (id, company, number, series, date, status, key, numeric code).
    void notas(const char* linhas)
    {
        banco->executar(QStringLiteral("insert into nota_saida (id_nota_saida, id_empresa, numero, serie, data_emissao, "
                                       "id_situacao, chave_autorizacao, codigo_numerico, id_cliente, id_usuario, "
                                       "modelo_especie) select id, emp, num, serie, dt::date, sit, chave::text, cod::integer, 5, 1, 6 "
                                       "from (values %1) as x (id, emp, num, serie, dt, sit, chave, cod)")
                            .arg(QString::fromUtf8(linhas)));
    }
    std::string numeros()
    {
        return v(QStringLiteral("select string_agg(id_nota_saida || ':' || numero, ' ' order by id_nota_saida) from nota_saida"));
    }

    const QString autorizada = QStringLiteral("35260312345678000195550010000000071123456780");
};

// Renumbered with the user's word: of each number the authorised note keeps it, else the first typed;
// a note sent and refused while another of its number is authorised changes too. The new numbers
// follow the series' highest, and the company's counter follows them.
TEST_F(NumerosRepetidos, ListadasERenumeradasQuandoOUsuarioConcorda)
{
    notas("(1, 1, 7, 1, date '2026-03-02', 11, '35260312345678000195550010000000071123456780', 12345678),"
          "(2, 1, 7, 1, date '2026-03-02', 0, null, 23456781), (3, 1, 7, 1, date '2026-03-03', 0, null, null),"
          "(4, 1, 9, 1, date '2026-03-04', 0, null, null), (5, 1, 9, 1, date '2026-03-04', 0, null, null),"
          "(6, 1, 10, 1, date '2026-03-05', 0, null, null), (7, 1, 7, 2, date '2026-03-05', 0, null, null),"
          "(8, 2, 7, 1, date '2026-03-05', 0, null, null)");
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    r.esperar();
    TfrmAtualizadorBanco f;
    f.atualizacoes = AtualizacoesBanco(dadosTeste());
    f.esperaOutroTerminal = 0ms;
    f.btAtualizarClick();

    ASSERT_EQ(r.mensagens().size(), 2);
    const plat::Mensagem& pergunta = r.mensagens().at(0);
    EXPECT_TRUE(pergunta.pergunta);
    EXPECT_EQ(pergunta.legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(pergunta.texto,
              QStringLiteral("As notas fiscais de saída abaixo repetem o número de outra nota da mesma série:\r\n"
                             "Empresa 1, nota 7, série 1, emissão 02/03/2026, AUTORIZADA, chave ")
                  + autorizada
                  + QStringLiteral("\r\n"
                                   "Empresa 1, nota 7, série 1, emissão 02/03/2026, EM DIGITAÇÃO, sem chave: passa a ser a nota 11\r\n"
                                   "Empresa 1, nota 7, série 1, emissão 03/03/2026, EM DIGITAÇÃO, sem chave: passa a ser a nota 12\r\n"
                                   "Empresa 1, nota 9, série 1, emissão 04/03/2026, EM DIGITAÇÃO, sem chave\r\n"
                                   "Empresa 1, nota 9, série 1, emissão 04/03/2026, EM DIGITAÇÃO, sem chave: passa a ser a nota 13\r\n"
                                   "Renumerar as notas em digitação com os próximos números livres de cada série? As notas "
                                   "autorizadas, canceladas ou enviadas à SEFAZ mantêm o número."));
    EXPECT_TRUE(r.mensagens().at(1).texto.startsWith(QStringLiteral("Quantidade de atualizações ")));
    EXPECT_EQ(r.mensagens().at(1).icone, plat::Icone::Nenhum) << r.mensagens().at(1).texto.toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(numeros(), "1:7 2:11 3:12 4:9 5:13 6:10 7:7 8:7");
    EXPECT_EQ(v(QStringLiteral("select string_agg(emp_001 || ':' || numero_nfe, ' ' order by emp_001) from empresas")),
              "1:13 2:0");
    EXPECT_NE(indice(), "");
}

// Refused: nothing is renumbered and the run goes on without the index, saying so; the question was
// put with no transaction open and no lock of the notes held.
TEST_F(NumerosRepetidos, RecusadaARodadaSegueSemOIndice)
{
    notas("(1, 1, 7, 1, date '2026-03-02', 0, null, null), (2, 1, 7, 1, date '2026-03-02', 0, null, null)");
    auto outro = banco->novaConexao(QStringLiteral("outro_terminal"));
    QStringList perguntas;
    const TResultadoAtualizacao r = rodar([&](const QString& texto) {
        EXPECT_FALSE(banco->conexao().emTransacao());
        plat::Consulta q(outro.get());
        // This database's table only: the other tests' databases, copies of one template, give theirs
        // the same number.
        q.definirSQL(QStringLiteral("select count(*) as n from pg_locks where relation = 'nota_saida'::regclass "
                                    "and database = (select oid from pg_database where datname = current_database())"));
        q.abrir();
        EXPECT_EQ(q.inteiro(QStringLiteral("n")), 0);
        perguntas << texto;
        return false;
    });
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas.at(0).contains(QStringLiteral("Empresa 1, nota 7, série 1, emissão 02/03/2026, EM DIGITAÇÃO, "
                                                        "sem chave: passa a ser a nota 8")))
        << perguntas.at(0).toStdString();
    EXPECT_EQ(r.avisos, QStringList{QStringLiteral(
                            "O índice ux_nota_saida_numero, que impede duas notas fiscais de saída com o mesmo número "
                            "na série, não foi criado: as notas de número repetido não foram renumeradas. Atualize o "
                            "banco de dados outra vez para renumerá-las.")});
    EXPECT_EQ(numeros(), "1:7 2:7");
    EXPECT_EQ(indice(), "");
    // Without anyone to ask (the first set-up's helper), the answer is No.
    EXPECT_EQ(rodar().avisos, r.avisos);
    EXPECT_EQ(numeros(), "1:7 2:7");
}

// Two notes of a number that the authority may hold each: nothing is asked or renumbered, and the
// run goes on without the index, listing them.
TEST_F(NumerosRepetidos, DuasNotasDaSefazNoMesmoNumeroDeixamOIndiceDeFora)
{
    const struct {
        const char* caso;
        const char* notas;
        const char* situacoes;
    } casos[] = {
        {"authorised and cancelled",
         "(1, 1, 7, 1, date '2026-03-02', 11, '35260312345678000195550010000000071123456780', 1),"
         "(2, 1, 7, 1, date '2026-03-02', 2, '35260312345678000195550010000000071876543210', 2),"
         "(3, 1, 8, 1, date '2026-03-02', 0, null, null), (4, 1, 8, 1, date '2026-03-02', 0, null, null)",
         "emissão 02/03/2026, AUTORIZADA, chave 35260312345678000195550010000000071123456780|emissão 02/03/2026, "
         "CANCELADA, chave 35260312345678000195550010000000071876543210"},
        {"both sent without an answer", "(1, 1, 7, 1, null, 0, null, 1), (2, 1, 7, 1, null, 0, null, 2)",
         "emissão sem data, EM DIGITAÇÃO, sem chave"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        banco->executar(QStringLiteral("delete from nota_saida"));
        notas(c.notas);
        const std::string antes = numeros();
        bool perguntou = false;
        const TResultadoAtualizacao r = rodar([&](const QString&) { return perguntou = true; });
        ASSERT_TRUE(r.concluida) << r.erro.toStdString();
        EXPECT_FALSE(perguntou);
        ASSERT_EQ(r.avisos.size(), 1);
        const QString& aviso = r.avisos.at(0);
        EXPECT_TRUE(aviso.startsWith(QStringLiteral("O índice ux_nota_saida_numero, que impede duas notas fiscais de "
                                                    "saída com o mesmo número na série, não foi criado: as notas abaixo "
                                                    "repetem um número e o programa não pode renumerá-las")))
            << aviso.toStdString();
        for (const QString& s : QString::fromUtf8(c.situacoes).split(QLatin1Char('|')))
            EXPECT_TRUE(aviso.contains(QStringLiteral("Empresa 1, nota 7, série 1, ") + s)) << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(QStringLiteral("passa a ser"))) << aviso.toStdString();
        EXPECT_EQ(numeros(), antes);
        EXPECT_EQ(indice(), "");
    }
}

}  // namespace

namespace {

// The key's numeric code of the outgoing note: a database without the column gets it, null until drawn.
TEST_F(AtualizadorNotaSaida, CodigoNumericoAcrescentadoAoBancoSemEle)
{
    inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
    ASSERT_TRUE(rodar().concluida);
    const TResultadoAtualizacao nada = rodar();
    banco->executar(QStringLiteral("alter table nota_saida drop column codigo_numerico"));
    const TResultadoAtualizacao r = rodar();
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    EXPECT_EQ(r.quantidade, nada.quantidade + 1);
    EXPECT_EQ(v(QStringLiteral("select data_type || ' ' || is_nullable from information_schema.columns where table_name "
                               "= 'nota_saida' and column_name = 'codigo_numerico'")),
              "integer YES");
}

}  // namespace

namespace {

// The list's period of one company is read by its index, which a database without it gets.
TEST_F(AtualizadorNotaSaida, IndiceDaEmissaoCriado)
{
    inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
    ASSERT_TRUE(rodar().concluida);
    const TResultadoAtualizacao nada = rodar();
    banco->executar(QStringLiteral("drop index ix_nota_saida_emissao"));
    const TResultadoAtualizacao r = rodar();
    ASSERT_TRUE(r.concluida) << r.erro.toStdString();
    EXPECT_EQ(r.quantidade, nada.quantidade + 1);
    EXPECT_NE(v(QStringLiteral("select indexdef from pg_indexes where indexname = 'ix_nota_saida_emissao'"))
                  .find("(id_empresa, data_emissao)"),
              std::string::npos);
}

}  // namespace
