// The spreadsheet export: the save chooser, the sheet read back with openpyxl, and the file
// chooser's overwrite question.
#include <CaminhosTeste.h>
#include "ExportarExcel.h"
#include "FixtureApp.h"

#include <DialogoArquivo.h>
#include <RespondedorTeste.h>
#include <Sql.h>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <string>
#include <gtest/gtest.h>

namespace {

const QString kSelecao = QStringLiteral(
    "select * from (values "
    " (1, 'Café'::text, 1234.56::numeric(15,2), 2.5::float8, date '2024-03-05', time '13:04:05',"
    "  timestamp '2024-03-05 13:04:05', true, null::text),"
    " (2, 'Pão', 9.95, -0.125, null, null, null, false, 'obs'),"
    " (3, '', 12345678901.23, 0, null, null, null, null, null)"
    ") as t(codigo, nome, valor, peso, dia, hora, momento, ativo, obs) order by codigo");

QJsonObject lerPlanilha(const QString& caminho)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {CaminhoTeste("/dados/ler_planilha.py"), caminho});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << caminho.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

class ExportarExcelTeste : public TesteApp {
protected:
    void TearDown() override
    {
        plat::DefinirManipuladorArquivo({});
        TesteApp::TearDown();
    }

    std::unique_ptr<plat::Consulta> consulta(const QString& sql)
    {
        auto q = std::make_unique<plat::Consulta>(&banco->conexao());
        q->definirSQL(sql);
        q->abrir();
        return q;
    }

    static QList<TColunaExportacao> descricoes()
    {
        TColunaExportacao codigo;
        codigo.campo = QStringLiteral("CODIGO");
        codigo.rotulo = QStringLiteral("  Código  ");
        TColunaExportacao valor;
        valor.campo = QStringLiteral("valor");
        valor.rotulo = QStringLiteral("Valor (R$)");
        valor.formato = QStringLiteral("#,##0.00");
        valor.tipo = TipoColunaExportacao::Numero;
        TColunaExportacao obs;
        obs.campo = QStringLiteral("obs");
        obs.rotulo = QStringLiteral("   ");
        obs.visivel = false;
        return {codigo, valor, obs};
    }
};

TEST_F(ExportarExcelTeste, SemLinhasNaoAbreODialogo)
{
    plat::DefinirManipuladorArquivo([](const plat::PedidoArquivo&) {
        ADD_FAILURE() << "chooser opened";
        return QString();
    });
    auto q = consulta(QStringLiteral("select 1 as a where false"));
    ExportarExcel(*q, true);
}

TEST_F(ExportarExcelTeste, CanceladoNaoGravaNada)
{
    int pedidos = 0;
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) {
        ++pedidos;
        return QString();
    });
    auto q = consulta(kSelecao);
    ExportarExcel(*q, true, descricoes());
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(QDir(pasta()).entryList({QStringLiteral("*.xlsx")}, QDir::Files).isEmpty());
}

TEST_F(ExportarExcelTeste, PlanilhaLidaDeVolta)
{
    for (const bool somenteVisiveis : {true, false}) {
        SCOPED_TRACE(somenteVisiveis ? "visible fields" : "all fields");
        const QString nome = somenteVisiveis ? QStringLiteral("visiveis") : QStringLiteral("todos");
        plat::PedidoArquivo pedido;
        plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo& p) {
            pedido = p;
            return pasta() + QLatin1Char('/') + nome;  // typed without the extension
        });
        auto q = consulta(kSelecao);
        q->proximo();
        ExportarExcel(*q, somenteVisiveis, descricoes());
        EXPECT_EQ(q->linhaAtual(), 1);
        EXPECT_TRUE(pedido.salvar);
        EXPECT_EQ(pedido.filtro, QStringLiteral("Planilha OpenXML (XLSX)|*.xlsx"));
        EXPECT_EQ(pedido.extensaoPadrao, QStringLiteral("xlsx"));
        EXPECT_TRUE(pedido.confirmarSobrescrever);

        const QJsonObject planilha = lerPlanilha(pasta() + QLatin1Char('/') + nome + QStringLiteral(".xlsx"));
        EXPECT_EQ(planilha.value(QStringLiteral("folhas")).toArray(), QJsonArray{QStringLiteral("Planilha 1")});
        const QJsonArray linhas = planilha.value(QStringLiteral("linhas")).toArray();
        ASSERT_EQ(linhas.size(), 4);

        QStringList titulos{QStringLiteral("Código"), QStringLiteral("nome"), QStringLiteral("Valor (R$)"),
                            QStringLiteral("peso"), QStringLiteral("dia"), QStringLiteral("hora"),
                            QStringLiteral("momento"), QStringLiteral("ativo")};
        if (!somenteVisiveis)
            titulos << QStringLiteral("obs");  // a blank label gives the field name
        const QJsonArray cabecalho = linhas.at(0).toArray();
        ASSERT_EQ(cabecalho.size(), titulos.size());
        for (int j = 0; j < titulos.size(); ++j) {
            const QJsonObject c = cabecalho.at(j).toObject();
            EXPECT_EQ(c.value(QStringLiteral("valor")).toString(), titulos.at(j));
            EXPECT_EQ(c.value(QStringLiteral("fonte")).toString(), QStringLiteral("Tahoma"));
            EXPECT_EQ(c.value(QStringLiteral("tamanho")).toDouble(), 10.0);
            EXPECT_TRUE(c.value(QStringLiteral("negrito")).toBool());
            EXPECT_EQ(c.value(QStringLiteral("alinhamento")).toString(), QStringLiteral("left"));
        }

        // Per cell: the value (numbers as Python writes them back), the cell type, the number format.
        struct Celula {
            QJsonValue valor;
            const char* tipo;
            const char* formato;
        };
        const QJsonValue nulo = QJsonValue::Null;
        const QList<QList<Celula>> esperado = {
            {{QStringLiteral("1"), "s", nullptr}, {QStringLiteral("Café"), "s", nullptr},
             {QStringLiteral("1234.56"), "n", "#,##0.00"}, {QStringLiteral("2.5"), "n", "#0.000"},
             {QStringLiteral("05/03/2024"), "s", nullptr}, {QStringLiteral("13:04:05"), "s", nullptr},
             {QStringLiteral("05/03/2024 13:04:05"), "s", nullptr}, {QStringLiteral("VERDADEIRO"), "s", nullptr},
             {nulo, "n", nullptr}},
            {{QStringLiteral("2"), "s", nullptr}, {QStringLiteral("Pão"), "s", nullptr},
             {QStringLiteral("9.95"), "n", "#,##0.00"}, {QStringLiteral("-0.125"), "n", "#0.000"},
             {nulo, "n", nullptr}, {nulo, "n", nullptr}, {nulo, "n", nullptr},
             {QStringLiteral("FALSO"), "s", nullptr}, {QStringLiteral("obs"), "s", nullptr}},
            {{QStringLiteral("3"), "s", nullptr}, {nulo, "n", nullptr},
             {QStringLiteral("12345678901.23"), "n", "#,##0.00"}, {QStringLiteral("0"), "n", "#0.000"},
             {nulo, "n", nullptr}, {nulo, "n", nullptr}, {nulo, "n", nullptr}, {nulo, "n", nullptr},
             {nulo, "n", nullptr}},
        };
        for (int i = 0; i < 3; ++i) {
            const QJsonArray linha = linhas.at(i + 1).toArray();
            ASSERT_EQ(linha.size(), titulos.size()) << i;
            for (int j = 0; j < titulos.size(); ++j) {
                const QJsonObject c = linha.at(j).toObject();
                const Celula& e = esperado.at(i).at(j);
                EXPECT_EQ(c.value(QStringLiteral("valor")), e.valor) << i << "," << j;
                EXPECT_EQ(c.value(QStringLiteral("tipo")).toString(), QString::fromLatin1(e.tipo)) << i << "," << j;
                if (e.formato) {
                    EXPECT_EQ(c.value(QStringLiteral("formato")).toString(), QString::fromLatin1(e.formato)) << i << "," << j;
                }
                EXPECT_EQ(c.value(QStringLiteral("fonte")).toString(), QStringLiteral("Tahoma"));
                EXPECT_FALSE(c.value(QStringLiteral("negrito")).toBool());
            }
        }
    }
}

// A Brazilian machine writes numbers with a decimal comma; the file must still carry points.
TEST_F(ExportarExcelTeste, NumerosComPontoMesmoComLocaleBrasileiroNaMaquina)
{
    // Restored whatever happens below.
    struct Restaurar {
        std::string numerico = setlocale(LC_NUMERIC, nullptr);
        QByteArray locpath = qgetenv("LOCPATH");
        bool havia = qEnvironmentVariableIsSet("LOCPATH");
        ~Restaurar()
        {
            setlocale(LC_NUMERIC, numerico.c_str());
            if (havia)
                qputenv("LOCPATH", locpath);
            else
                qunsetenv("LOCPATH");
        }
    } restaurar;
    QTemporaryDir locales;
    if (!setlocale(LC_NUMERIC, "pt_BR.UTF-8")) {
        // Not installed: compile it for this test.
        QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("pt_BR"), QStringLiteral("-f"),
                                                        QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("pt_BR.UTF-8"))});
        qputenv("LOCPATH", locales.path().toLocal8Bit());
    }
    if (!setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
        GTEST_SKIP() << "no pt_BR locale on this machine";
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.2f", 9.95);
    const std::string comVirgula = texto;
    const QString caminho = pasta() + QStringLiteral("/numeros.xlsx");
    auto q = consulta(kSelecao);
    GravarPlanilhaXLSX(*q, true, descricoes(), caminho);
    setlocale(LC_NUMERIC, "C");  // openpyxl runs apart; the C++ side is done with the comma
    EXPECT_EQ(comVirgula, "9,95");
    const QJsonArray linhas = lerPlanilha(caminho).value(QStringLiteral("linhas")).toArray();
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas.at(2).toArray().at(2).toObject().value(QStringLiteral("valor")).toString(), QStringLiteral("9.95"));
    EXPECT_EQ(linhas.at(2).toArray().at(3).toObject().value(QStringLiteral("valor")).toString(), QStringLiteral("-0.125"));
}

TEST_F(ExportarExcelTeste, ArquivoExistenteSoEhSubstituidoDepoisDoSim)
{
    const QString existente = pasta() + QStringLiteral("/relatorio.xlsx");
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo anterior");
    }
    const QString novo = pasta() + QStringLiteral("/outro.xlsx");
    QStringList respostas{existente, novo};
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) { return respostas.takeFirst(); });
    testsupport::RespondedorTeste respondedor;
    respondedor.responderProxima(false);  // No: the chooser is asked again
    auto q = consulta(kSelecao);
    ExportarExcel(*q, true);
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_TRUE(respondedor.mensagens().at(0).pergunta);
    EXPECT_EQ(respondedor.mensagens().at(0).padrao, plat::Resposta::Nao);
    EXPECT_TRUE(respondedor.mensagens().at(0).texto.contains(QStringLiteral("relatorio.xlsx")));
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("conteudo anterior"));
    f.close();
    EXPECT_EQ(lerPlanilha(novo).value(QStringLiteral("linhas")).toArray().size(), 4);

    respostas = QStringList{existente};
    respondedor.limpar();
    respondedor.responderProxima(true);
    ExportarExcel(*q, true);
    EXPECT_EQ(lerPlanilha(existente).value(QStringLiteral("linhas")).toArray().size(), 4);
}

TEST_F(ExportarExcelTeste, PastaInexistenteEhErro)
{
    auto q = consulta(kSelecao);
    EXPECT_THROW(GravarPlanilhaXLSX(*q, true, {}, pasta() + QStringLiteral("/nao-existe/planilha.xlsx")), plat::Erro);
    EXPECT_FALSE(QFileInfo::exists(pasta() + QStringLiteral("/nao-existe")));
}

// Without a handler the chooser is a dialog of the modal seam.
TEST_F(ExportarExcelTeste, SemManipuladorOEscolhedorPassaPeloDialogoModal)
{
    QString filtro;
    bool salvar = false;
    plat::RegistrarManipuladorModal(QStringLiteral("QFileDialog"), [&](QDialog* d) {
        auto* dialogo = qobject_cast<QFileDialog*>(d);
        filtro = dialogo->nameFilters().join(QStringLiteral(";;"));
        salvar = dialogo->acceptMode() == QFileDialog::AcceptSave;
        dialogo->setDirectory(pasta());
        dialogo->selectFile(QStringLiteral("pelo-dialogo"));
        return int(QDialog::Accepted);
    });
    auto q = consulta(kSelecao);
    ExportarExcel(*q, true);
    EXPECT_EQ(filtro, QStringLiteral("Planilha OpenXML (XLSX) (*.xlsx)"));
    EXPECT_TRUE(salvar);
    EXPECT_EQ(lerPlanilha(pasta() + QStringLiteral("/pelo-dialogo.xlsx")).value(QStringLiteral("linhas")).toArray().size(), 4);
}

TEST(FiltroParaQt, FiltroDoProgramaNaFormaDoDialogo)
{
    EXPECT_EQ(plat::FiltroParaQt(QStringLiteral("Planilha OpenXML (XLSX)|*.xlsx")),
              QStringLiteral("Planilha OpenXML (XLSX) (*.xlsx)"));
    EXPECT_EQ(plat::FiltroParaQt(QStringLiteral("Imagens|*.png;*.jpg|Todos|*.*")),
              QStringLiteral("Imagens (*.png *.jpg);;Todos (*.*)"));
}

}  // namespace
