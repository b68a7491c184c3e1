// The schema updater and the unique number of an outgoing note in its series: a database without the
// index gets it, one with it is left as it is, and one whose notes already repeat a number stops at
// that check with the database's message.
#include "AtualizadorBanco.h"
#include "FixtureApp.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

using namespace std::chrono_literals;

class AtualizadorNotaSaida : public TesteApp {
protected:
    testsupport::PapelBanco papelBanco() const override { return testsupport::PapelBanco::Dono; }

    TResultadoAtualizacao rodar()
    {
        TDadosAtualizacao dados;
        dados.arquivoBancos = escrever(QStringLiteral("bancos.csv"), "cod_banco;banco_descricao\n1;001 - BANCO DO BRASIL S.A.\n");
        dados.arquivoNcm = escrever(QStringLiteral("ncm.csv"), "ncm_codigo;ncm_descricao\n22060010;22060010 - SIDRA\n");
        dados.chaveValidador = QStringLiteral("7E4A0B19-D6C5-4F83-A2E7-90B1D54C68FA");
        dados.chaveRequisicaoPos = QStringLiteral("41720937-0284-7031-2470-308162749021");
        return AtualizarBanco(banco->conexao(), AtualizacoesBanco(dados), 0ms);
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

TEST_F(AtualizadorNotaSaida, NumerosRepetidosParamNaVerificacaoDoIndice)
{
    inserirEmpresa(1, QStringLiteral("EMPRESA UM"));
    inserirUsuario(1, QStringLiteral("GERENTE"), QStringLiteral("G1"));
    banco->executar(QStringLiteral(
        "drop index ux_nota_saida_numero;"
        "insert into clientes (emp_001, cli_001, cli_002, sit_001) values (1, 5, 'ANA', 4);"
        "insert into nota_saida (id_empresa, id_cliente, id_usuario, numero, serie, modelo_especie) values "
        "(1, 5, 1, 7, 1, 6), (1, 5, 1, 7, 1, 6);"));
    const TResultadoAtualizacao r = rodar();
    EXPECT_FALSE(r.concluida);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("ux_nota_saida_numero"))) << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("(id_empresa, serie, numero)=(1, 1, 7)"))) << r.erro.toStdString();
    EXPECT_EQ(indice(), "");
    EXPECT_EQ(v(QStringLiteral("select count(*) from nota_saida")), "2");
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
