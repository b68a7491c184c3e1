// The lists' export: the format by the lower-cased extension, every row as shown, nothing for
// another extension, and the file handed to the desktop's opener.
#include "ApoioFormularios.h"
#include "ExportarGrade.h"
#include "FixtureApp.h"
#include "IniciadorProcesso.h"

#include <DialogoArquivo.h>

#include <QFile>

namespace {

// Keeps each launch request as one list, the program name followed by its arguments, and answers
// true without starting anything, so a test can compare the whole command.
class IniciadorGravado : public IIniciadorProcesso {
public:
    bool Iniciar(const QString& programa, const QStringList& argumentos) override
    {
        chamadas << (QStringList{programa} + argumentos);
        return true;
    }
    QList<QStringList> chamadas;
};

// Each test gets a two-row grid loaded from a real query, with the process launcher swapped for
// the recording one.
class ExportarGrade : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        anterior = DefinirIniciadorProcesso(&iniciador);
        // The rows are picked for their edge cases: an ampersand that markup formats must escape,
        // a tab inside a name that would split a tab-separated column, and a null value.
        banco->executar(QStringLiteral("create table tst_lista (codigo integer, nome varchar(30), valor numeric(15,2));"
                                       "insert into tst_lista values (1, 'ANA & CIA', 1234.5), (2, 'BOB\tTAB', null)"));
        q = std::make_unique<plat::Consulta>(&banco->conexao());
        const QString sql = QStringLiteral("select codigo, nome, valor from tst_lista");
        // The ordering fixes which row comes first, which the text case relies on; the field
        // description uses the same select without it.
        q->definirSQL(sql + QStringLiteral(" order by codigo"));
        q->abrir();
        grade.carregar(*q, apoio::DescreverCampos(&banco->conexao(), sql));
        grade.definirVisiveis({0, 1, 2}, {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Valor")});
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so the earlier launcher has to be back before
        // the fixture is destroyed.
        DefinirIniciadorProcesso(anterior);
        // A failed ASSERT can leave the test body with its chooser still installed, holding
        // references to locals that are gone; the empty handler drops it.
        plat::DefinirManipuladorArquivo({});
        TesteApp::TearDown();
    }
    static QString ler(const QString& caminho)
    {
        QFile f(caminho);
        // Opened without text mode, so the \r\n line ends reach the comparison unchanged; a file
        // that cannot be opened reads as an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    IniciadorGravado iniciador;
    IIniciadorProcesso* anterior = nullptr;
    std::unique_ptr<plat::Consulta> q;
    apoio::TModeloGrade grade;
};

TEST_F(ExportarGrade, FormatoPelaExtensao)
{
    // The value 1234.5 is expected as 1234.50 in the xls number cell but as 1.234,50 in xml and
    // txt. In the txt case the tab in BOB\tTAB becomes a space and the null leaves an empty last
    // column.
    const struct {
        const char* arquivo;
        bool escrito;
        QStringList trechos;
    } casos[] = {
        {"lista.xls", true,
         {QStringLiteral("<?mso-application progid=\"Excel.Sheet\"?>"), QStringLiteral("ss:Name=\"Planilha 1\""),
          QStringLiteral("<Data ss:Type=\"String\">ANA &amp; CIA</Data>"),
          QStringLiteral("<Data ss:Type=\"Number\">1234.50</Data>")}},
        {"LISTA.XML", true,
         {QStringLiteral("<registros>"), QStringLiteral("<campo nome=\"Nome\">ANA &amp; CIA</campo>"),
          QStringLiteral("<campo nome=\"Valor\">1.234,50</campo>")}},
        {"lista.txt", true,
         {QStringLiteral("Código\tNome\tValor\r\n1\tANA & CIA\t1.234,50\r\n2\tBOB TAB\t\r\n")}},
        {"lista.Html", true,
         {QStringLiteral("<th>Código</th><th>Nome</th><th>Valor</th>"), QStringLiteral("<td>ANA &amp; CIA</td>")}},
        {"lista.csv", false, {}},
        {"lista.xlsx", false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString caminho = pasta() + QStringLiteral("/") + QString::fromLatin1(c.arquivo);
        // Answers for the user with this case's path, after checking what the export asked the
        // chooser for.
        plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo& p) {
            EXPECT_EQ(p.titulo, QStringLiteral("Exportar Clientes"));
            EXPECT_EQ(p.filtro, kFiltroExportarGrade);
            EXPECT_EQ(p.extensaoPadrao, QStringLiteral("xls"));
            return caminho;
        });
        iniciador.chamadas.clear();
        ExportarGradeLista(grade, QStringLiteral("Exportar Clientes"));
        EXPECT_EQ(QFile::exists(caminho), c.escrito);
        if (!c.escrito) {
            EXPECT_TRUE(iniciador.chamadas.isEmpty());
            continue;
        }
        const QString conteudo = ler(caminho);
        for (const QString& t : c.trechos)
            EXPECT_TRUE(conteudo.contains(t)) << t.toStdString() << "\n" << conteudo.toStdString();
        // Must stop the test on a mismatch, since the next line reads the first call.
        ASSERT_EQ(iniciador.chamadas.size(), 1);
        EXPECT_EQ(iniciador.chamadas.at(0), (QStringList{QStringLiteral("xdg-open"), caminho}));
    }
    // Cancelling the chooser writes and opens nothing.
    plat::DefinirManipuladorArquivo([](const plat::PedidoArquivo&) { return QString(); });
    iniciador.chamadas.clear();
    ExportarGradeLista(grade, QStringLiteral("Exportar Clientes"));
    EXPECT_TRUE(iniciador.chamadas.isEmpty());
}

}  // namespace
