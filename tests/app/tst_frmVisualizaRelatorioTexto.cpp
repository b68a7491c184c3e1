// The tagged-text preview: what it shows of the markup at the printer's width, its window, and its
// print button, which closes the window whether the printer could be set up or not.
#include "FixtureApp.h"
#include "ConfigArquivo.h"
#include "frmMenu.h"
#include "frmVisualizaRelatorioTexto.h"

#include <VOZaPosPrinter.h>

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The forms take the menu as a raw pointer and are locals of each test, so they are gone before
// TearDown releases the menu they were given.
class VisualizaRelatorioTexto : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        menu = iniciarMenu();
    }
    void TearDown() override
    {
        menu.reset();
        TesteApp::TearDown();
    }
    std::unique_ptr<TfrmMenu> menu;
};

TEST_F(VisualizaRelatorioTexto, TagsRemovidasNaLarguraDaImpressora)
{
    // Five columns keep the expected separators short. The form is given the name in lower case,
    // so getting 5 back, and not the 48 used without a file, shows that it read the settings
    // written under CAIXA.
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 5, TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA")));
    TfrmVisualizaRelatorioTexto f(menu.get(), QStringLiteral("caixa"), QString());
    EXPECT_EQ(f.impressora(), QStringLiteral("CAIXA"));
    EXPECT_EQ(f.colunas(), 5);
    // A line tag grows to the width, in either letter case, while other tags vanish and leave
    // their content. What stands between a "<" and the next ">" counts as a tag: "2 < 3 > 1" loses
    // "< 3 >" and keeps the spaces on both sides, hence the two spaces in "2  1".
    const struct {
        const char* texto;
        const char* visto;
    } casos[] = {
        {"abc</linha_simples>def", "abc-----def"},
        {"</LINHA_DUPLA>x", "=====x"},
        {"<ce>TOTAL</ce>", "TOTAL"},
        {"<desconhecida>a</desconhecida>", "a"},
        // A "<" with no ">" after it stays with the rest, as the printer prints it.
        {"a < b", "a < b"},
        {"x <n>y</n> < z", "x y < z"},
        {"2 < 3 > 1", "2  1"},
        {"linha 1\r\nlinha 2", "linha 1\r\nlinha 2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(f.removeTagsVOZA(QString::fromUtf8(c.texto)), QString::fromUtf8(c.visto));
    }
}

TEST_F(VisualizaRelatorioTexto, SemColunasNoArquivoAsLinhasSomemESemArquivo48)
{
    // BAR has a file with PORTA alone, which differs from having no file: the missing COLUNAS
    // reads as 0, and a separator of no characters leaves an empty line. The text edit gives its
    // line breaks back as "\n", though they went in as "\r\n".
    GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("COM1"), TfrmMenu::ArquivoImpressora(QStringLiteral("BAR")));
    const QString texto = QStringLiteral("a\r\n</linha_simples>\r\nb");
    TfrmVisualizaRelatorioTexto semChave(menu.get(), QStringLiteral("BAR"), texto);
    EXPECT_EQ(semChave.colunas(), 0);
    EXPECT_EQ(semChave.mmRelatorio->toPlainText(), QStringLiteral("a\n\nb"));

    TfrmVisualizaRelatorioTexto semArquivo(menu.get(), QStringLiteral("COZINHA"), texto);
    EXPECT_EQ(semArquivo.colunas(), 48);
    EXPECT_EQ(semArquivo.mmRelatorio->toPlainText(), QStringLiteral("a\n") + QString(48, QLatin1Char('-')) + QStringLiteral("\nb"));

    // The window as the users know it.
    EXPECT_EQ(semArquivo.windowTitle(), QStringLiteral("Visualização do relatório"));
    EXPECT_EQ(semArquivo.btImprimir->text(), QStringLiteral("Imprimir"));
    EXPECT_EQ(semArquivo.btFechar->text(), QStringLiteral("Sair"));
    EXPECT_TRUE(semArquivo.mmRelatorio->isReadOnly());
    EXPECT_EQ(semArquivo.mmRelatorio->font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(semArquivo.mmRelatorio->font().pixelSize(), 13);
    EXPECT_TRUE(semArquivo.isSizeGripEnabled());
    semArquivo.show();
    QApplication::processEvents();
    // hasFocus() needs an active window, which a test display may not grant, so the button being
    // the dialog's focusWidget() is accepted too.
    EXPECT_TRUE(semArquivo.btImprimir->hasFocus() || semArquivo.focusWidget() == semArquivo.btImprimir);
}

TEST_F(VisualizaRelatorioTexto, ImprimirGravaNaPortaDeArquivoEFecha)
{
    const QString saida = pasta() + QStringLiteral("/impressao.prn");
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppEscPosEpson), arquivo);
    GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 40, arquivo);
    GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
    GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);

    TfrmVisualizaRelatorioTexto f(menu.get(), QStringLiteral("CAIXA"), QStringLiteral("<n>TOTAL</n> R$ 10,00\r\n"));
    f.show();
    f.btImprimirClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    if (menu->VOZaPosPrinter1->Ativo())
        menu->VOZaPosPrinter1->Desativar();
    QFile impresso(saida);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    const QByteArray bytes = impresso.readAll();
    // Bold on, the text, bold off: the tags went to the printer as its commands.
    const QByteArray negrito("\x1b!\x08TOTAL\x1b!\x00 R$ 10,00", 20);
    // The expected bytes hold a zero, at which a plain C string would end, so their length is
    // given: 3 for bold on, 5 for TOTAL, 3 for bold off and 9 for the price with its leading
    // space, 20 in all.
    EXPECT_TRUE(bytes.contains(negrito)) << bytes.toHex().constData();
    EXPECT_FALSE(bytes.contains("<n>"));
}

TEST_F(VisualizaRelatorioTexto, ImpressoraSemConfiguracaoNaoImprimeEFecha)
{
    TfrmVisualizaRelatorioTexto f(menu.get(), QStringLiteral("DELIVERY"), QStringLiteral("texto"));
    f.show();
    testsupport::RespondedorTeste r;
    r.esperar(1);
    f.btImprimirClick();
    EXPECT_FALSE(f.isVisible());
    // A QDialog's result is Rejected from the start, so this line only rules out Accepted; the
    // visibility check is what proves the closing.
    EXPECT_EQ(f.result(), QDialog::Rejected);
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(r.mensagens().at(0).texto.contains(QStringLiteral("DELIVERY")));
}

}  // namespace
