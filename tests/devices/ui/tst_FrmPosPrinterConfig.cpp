// The POS-printer set-up form driven headless: the role's printer file with its defaults and clamps,
// activation and saving, the test texts, the status read, the log button and the serial dialog.
#include "FixtureApp.h"
#include "FrmPosPrinterConfig.h"
#include "frConfiguraSerial.h"

#include <ConfigArquivo.h>
#include <DataSetXML.h>
#include <VOZaDevice.h>
#include <VOZaPosPrinter.h>
#include <frmMenu.h>

#include <Abortar.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <sys/stat.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so tests that care
// about the difference check existence separately.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the NOME column in the order of the file's rows. Comparing it with a list therefore
// checks the order and the absence of duplicates as well as the names.
QStringList chavesDoArquivo(const QString& caminho)
{
    plat::TDataSetXML d(CamposConfig());
    d.carregar(caminho);
    QStringList chaves;
    for (int i = 0; i < d.quantidade(); ++i)
        chaves << d.valor(i, QStringLiteral("NOME")).toString();
    return chaves;
}

// The 21 keys in the order in which the form writes them to a new file. Tests compare the whole
// list, so a key added to the form, or written at another place, must be changed here too.
const QStringList kChaves = {
    QStringLiteral("MODELO"),    QStringLiteral("COLUNAS"),       QStringLiteral("ESPACOENTRELINHAS"),
    QStringLiteral("LINHASBUFFER"), QStringLiteral("LINHASPULAR"), QStringLiteral("PAGINADECODIGO"),
    QStringLiteral("LARGURA"),   QStringLiteral("ALTURA"),        QStringLiteral("TIPO"),
    QStringLiteral("LARGURAMODULO"), QStringLiteral("ERRORLEVEL"), QStringLiteral("KC1"),
    QStringLiteral("KC2"),       QStringLiteral("FATORX"),        QStringLiteral("FATORY"),
    QStringLiteral("PORTA"),     QStringLiteral("ARQLOG"),        QStringLiteral("CONTROLEPORTA"),
    QStringLiteral("TRADUZIRTAGS"), QStringLiteral("IGNORARTAGS"), QStringLiteral("HRI"),
};

// Takes the place of the program's file opener for as long as the object lives and notes the paths
// instead of opening them. The constructor keeps the opener it replaced and the destructor puts it
// back, so several of these must be destroyed in the reverse order of their creation.
class AbridorFalso : public IAbridorArquivo {
public:
    AbridorFalso() { m_anterior = DefinirAbridorArquivo(this); }
    ~AbridorFalso() override { DefinirAbridorArquivo(m_anterior); }
    bool Abrir(const QString& arquivo) override
    {
        abertos << arquivo;
        // Reports success, so the form goes on as if the file had been shown and gives no message
        // of its own.
        return true;
    }
    QStringList abertos;

private:
    // Kept just to be restored; this class does not own it and never deletes it.
    IAbridorArquivo* m_anterior = nullptr;
};

class PosPrinterConfig : public TesteApp {
protected:
    QString saida() const { return pasta() + QStringLiteral("/saida.prn"); }
    // Builds the path independently of the form, so that the tests also pin where a role's file
    // lives: role COZINHA gives CONF/IMP_COZINHA.xml under the test's folder. The role is used as
    // given, so callers pass it in upper case.
    QString arquivo(const char* papel) const
    {
        return pasta() + QStringLiteral("/CONF/IMP_") + QString::fromLatin1(papel) + QStringLiteral(".xml");
    }
};

TEST_F(PosPrinterConfig, PapelEmBrancoNaoAbreNada)
{
    // A role of blanks counts as empty. Both must be refused before any path is built from them.
    for (const QString& papel : {QString(), QStringLiteral("   ")}) {
        bool abortou = false;
        try {
            // The refusal is an EAbort thrown from the constructor, so no form comes to exist and
            // there is nothing to close. The folder check after the loop shows that the
            // constructor gave up before it touched the disk.
            TFrmPosPrinterConfig f(nullptr, papel);
        } catch (const plat::EAbort&) {
            abortou = true;
        }
        EXPECT_TRUE(abortou);
    }
    EXPECT_FALSE(QDir(pasta() + QStringLiteral("/CONF")).exists());
}

// A new role shows the defaults; closing writes the 21 keys, which the main window reads back into
// its shared printer.
TEST_F(PosPrinterConfig, PapelNovoGravaOsPadroesAoFecharELidosPelaJanelaPrincipal)
{
    // The main window is made first, but reads the role's file further down, after the inner block
    // has closed and destroyed the form. What it finds can thus have come from the file alone.
    auto menu = iniciarMenu();
    {
        TFrmPosPrinterConfig f(nullptr, QStringLiteral("COZINHA"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Configuração de impressora ESC/POS - COZINHA"));
        EXPECT_EQ(f.ArquivoCFG(), arquivo("COZINHA"));
        EXPECT_EQ(f.ArquivoCFG(), TfrmMenu::ArquivoImpressora(QStringLiteral("COZINHA")));
        EXPECT_TRUE(QFileInfo::exists(f.ArquivoCFG()));  // created empty on opening
        EXPECT_TRUE(chavesDoArquivo(f.ArquivoCFG()).isEmpty());
        EXPECT_EQ(f.cbxModelo->count(), 11);
        EXPECT_EQ(f.cbxModelo->currentText(), QStringLiteral("ppTexto"));
        EXPECT_EQ(f.cbxPagCodigo->count(), 7);
        EXPECT_EQ(f.cbxPagCodigo->currentText(), QStringLiteral("pc1252"));
        EXPECT_EQ(f.seColunas->value(), 48);
        EXPECT_EQ(f.seLinhasPular->value(), 5);
        EXPECT_EQ(f.seQRCodeTipo->value(), 1);
        EXPECT_EQ(f.seQRCodeLarguraModulo->value(), 1);
        EXPECT_EQ(f.seLogoKC1->value(), 32);
        EXPECT_EQ(f.seLogoKC2->value(), 32);
        EXPECT_EQ(f.seLogoFatorX->value(), 1);
        EXPECT_EQ(f.seLogoFatorY->value(), 1);
        EXPECT_TRUE(f.cbTraduzirTags->isChecked());
        EXPECT_FALSE(f.cbIgnorarTags->isChecked());
        EXPECT_TRUE(f.edLog->text().isEmpty());
        const QStringList portas = [&] {
            QStringList l;
            for (int i = 0; i < f.cbxPorta->count(); ++i)
                l << f.cbxPorta->itemText(i);
            return l;
        }();
        // The entries before these can differ from one machine to another, so the check takes the
        // last seven, which are fixed.
        EXPECT_EQ(portas.mid(portas.size() - 7),
                  (QStringList{QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("COM1"), QStringLiteral("COM2"),
                               QStringLiteral("COM3"), QStringLiteral("COM4"), QStringLiteral("COM5")}));
        // Live apply: the printer follows the controls before any activation.
        f.cbxPorta->setEditText(QStringLiteral("FILE:") + saida());
        EXPECT_EQ(f.VOZaPosPrinter1->Porta(), QStringLiteral("FILE:") + saida());
        EXPECT_EQ(f.VOZaPosPrinter1->Modelo(), TVOZaPosPrinterModelo::ppTexto);
        EXPECT_EQ(f.VOZaPosPrinter1->LinhasEntreCupons, 5);
        // Leaving by reject still saves: this form has no closing that discards the values, and
        // the checks on the file below depend on it.
        f.reject();
    }
    const QString cfg = arquivo("COZINHA");
    QStringList semLog = kChaves;
    semLog.removeOne(QStringLiteral("ARQLOG"));  // an empty name removes its row
    EXPECT_EQ(chavesDoArquivo(cfg), semLog);
    // The fallback -1 is a value that the form would not write here, so a missing row cannot pass
    // for a default that was saved. This matters most for ESPACOENTRELINHAS, whose default is 0.
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("TIPO"), cfg, -1), 1);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("KC1"), cfg, -1), 32);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("ESPACOENTRELINHAS"), cfg, -1), 0);

    testsupport::RespondedorTeste r;
    // The role is given in lower case and must still find the file written for COZINHA, even on a
    // file system that tells the cases apart.
    ASSERT_TRUE(menu->ConfiguraImpressoraPOS(QStringLiteral("cozinha")));
    TVOZaPosPrinter& p = *menu->VOZaPosPrinter1;
    EXPECT_EQ(p.Modelo(), TVOZaPosPrinterModelo::ppTexto);
    EXPECT_EQ(p.Porta(), QStringLiteral("FILE:") + saida());
    EXPECT_EQ(p.ColunasFonteNormal, 48);
    EXPECT_EQ(p.LinhasEntreCupons, 5);
    EXPECT_EQ(p.PaginaDeCodigo, TVOZaPosPaginaCodigo::pc1252);
    EXPECT_EQ(p.ConfigQRCode.Tipo(), 1);
    EXPECT_EQ(p.ConfigQRCode.LarguraModulo(), 1);
    EXPECT_EQ(p.ConfigLogo.KeyCode1, 32);
    EXPECT_EQ(p.ConfigLogo.FatorY, 1);
    EXPECT_TRUE(p.TraduzirTags());
    p.Desativar();
}

// Values out of range in the file are shown clamped to the controls' ranges, and so written back.
TEST_F(PosPrinterConfig, ValoresForaDaFaixaSaoLimitados)
{
    // Each row holds a key, the number put in the file and the number expected back. The list
    // limits follow from the entry counts: 11 models give indexes 0 to 10, so 40 becomes 10 and -2
    // becomes 0, and 7 code pages make 9 become 6. The other rows go just past a limit or far
    // beyond it, and each ends on the nearest limit.
    const struct {
        const char* chave;
        int gravado;
        int mostrado;
    } casos[] = {
        {"MODELO", 40, 10},          {"MODELO", -2, 0},         {"PAGINADECODIGO", 9, 6},
        {"COLUNAS", 5000, 999},      {"COLUNAS", 0, 1},         {"ESPACOENTRELINHAS", 300, 255},
        {"LINHASBUFFER", -1, 0},     {"LINHASPULAR", 256, 255}, {"LARGURA", 9, 5},
        {"ALTURA", 1000, 255},       {"TIPO", 7, 2},            {"LARGURAMODULO", 17, 16},
        {"ERRORLEVEL", 4, 3},        {"KC1", 10, 32},           {"KC2", 127, 126},
        {"FATORX", 9, 4},            {"FATORY", 0, 1},
    };
    const QString cfg = arquivo("BAR");
    // All rows share one file. Each round overwrites a single key, and the others hold what the
    // form saved the round before, already within range, so a failure points to the key in the
    // trace.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.chave) + " " + std::to_string(c.gravado));
        GravarConfigInteiro(QString::fromLatin1(c.chave), c.gravado, cfg);
        {
            // Opening loads the file into the controls, which do the limiting, and reject writes
            // the controls back. The inner block ends the form before the file is read.
            TFrmPosPrinterConfig f(nullptr, QStringLiteral("BAR"));
            f.reject();
        }
        // -99 is not among the expected numbers, so a key that was lost fails the check instead of
        // matching by chance.
        EXPECT_EQ(LerConfigInteiro(QString::fromLatin1(c.chave), cfg, -99), c.mostrado);
    }
}

TEST_F(PosPrinterConfig, FalhaNaAtivacaoMostraAMensagemENaoGrava)
{
    const QString cfg = arquivo("BALCAO");
    // The file starts with this one key. A save during the failed activation would add the other
    // rows and turn 42 into 40, so comparing the bytes shows either change.
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 42, cfg);
    const QByteArray antes = lerArquivo(cfg);
    testsupport::RespondedorTeste r;
    TFrmPosPrinterConfig f(nullptr, QStringLiteral("BALCAO"));
    // The folder does not exist, so the file port cannot be opened and activation fails without a
    // printer being involved.
    f.cbxPorta->setEditText(QStringLiteral("FILE:/nao/existe/balcao.prn"));
    f.seColunas->setValue(40);
    // The expected message has to be announced before the click, since the click shows it and
    // returns after it was answered.
    r.esperar(1);
    f.btAtivarClick();
    // An ASSERT, because the lines below read element 0, which does not exist if no message came.
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(
        QStringLiteral("Erro ao ativar a porta da impressora, verifique a porta!!! Detalhe do erro:\r\n")));
    // The fixed part above is 77 characters long, so more than 85 demands at least nine characters
    // of detail. The detail's wording is left open because it may depend on the system.
    EXPECT_GT(r.mensagens().at(0).texto.size(), 85);
    // After the failure the form must be usable again: printer closed, button back to "Ativar",
    // port button and form enabled. The user can then correct the port and try again.
    EXPECT_FALSE(f.VOZaPosPrinter1->Ativo());
    EXPECT_EQ(f.btAtivar->text(), QStringLiteral("Ativar"));
    EXPECT_TRUE(f.btConfiguraPorta->isEnabled());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(lerArquivo(cfg), antes);
}

TEST_F(PosPrinterConfig, AtivacaoComSucessoGravaAs21ChavesEDesativaNoSegundoClique)
{
    const QString cfg = arquivo("CAIXA");
    TFrmPosPrinterConfig f(nullptr, QStringLiteral("CAIXA"));
    f.cbxModelo->setCurrentIndex(int(TVOZaPosPrinterModelo::ppEscPosEpson));
    f.cbxPorta->setEditText(QStringLiteral("FILE:") + saida());
    const QString log = pasta() + QStringLiteral("/impressora.log");
    f.edLog->setText(log);
    f.seColunas->setValue(40);
    f.cbHRI->setChecked(true);
    // Editing the controls changes the printer at once but not the file, which has no rows until
    // the activation succeeds.
    EXPECT_TRUE(chavesDoArquivo(cfg).isEmpty());
    f.btAtivarClick();
    ASSERT_TRUE(f.VOZaPosPrinter1->Ativo());
    EXPECT_EQ(f.btAtivar->text(), QStringLiteral("Desativar"));
    EXPECT_FALSE(f.btConfiguraPorta->isEnabled());
    // All 21 keys are there because a log name was given; with an empty one the ARQLOG row would
    // be missing, as in the test of the new role.
    EXPECT_EQ(chavesDoArquivo(cfg), kChaves);
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("MODELO"), cfg), int(TVOZaPosPrinterModelo::ppEscPosEpson));
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("COLUNAS"), cfg), 40);
    EXPECT_EQ(LerConfigTexto(QStringLiteral("PORTA"), cfg), QStringLiteral("FILE:") + saida());
    EXPECT_EQ(LerConfigTexto(QStringLiteral("ARQLOG"), cfg), log);
    EXPECT_TRUE(LerConfigLogico(QStringLiteral("HRI"), cfg));
    EXPECT_TRUE(f.VOZaPosPrinter1->ConfigBarras.MostrarCodigo);
    EXPECT_EQ(f.VOZaPosPrinter1->ColunasFonteNormal, 40);
    // The active printer keeps its port: the combo shows it again.
    testsupport::RespondedorTeste r;
    // Changing the port of an active printer is refused with one message, and the combo returns to
    // the port in use. Without that, the form would show COM3 while the printer went on writing to
    // the file.
    r.esperar(1);
    f.cbxPorta->setEditText(QStringLiteral("COM3"));
    EXPECT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(f.cbxPorta->currentText(), QStringLiteral("FILE:") + saida());
    // The same button closes the port when the printer is active. The caption and the port button
    // have to follow the printer's state both ways.
    f.btAtivarClick();
    EXPECT_FALSE(f.VOZaPosPrinter1->Ativo());
    EXPECT_EQ(f.btAtivar->text(), QStringLiteral("Ativar"));
    EXPECT_TRUE(f.btConfiguraPorta->isEnabled());
    // The log page holds the component's lines, and so does its log file.
    EXPECT_FALSE(f.mLog->toPlainText().isEmpty());
    EXPECT_FALSE(lerArquivo(log).isEmpty());
}

TEST_F(PosPrinterConfig, ImprimirAtivaAntesEEnviaOTextoDoMemo)
{
    TFrmPosPrinterConfig f(nullptr, QStringLiteral("DELIVERY"));
    f.cbxPorta->setEditText(QStringLiteral("FILE:") + saida());
    f.mImp->setPlainText(QStringLiteral("PEDIDO 12\nPIZZA GRANDE"));
    // Printing is asked for with the printer closed, so the click has to activate it first. That
    // goes through the same steps as the activate button, with its saving of the file and its
    // change of caption.
    f.btImprimirClick();
    EXPECT_TRUE(f.VOZaPosPrinter1->Ativo());
    EXPECT_EQ(f.btAtivar->text(), QStringLiteral("Desativar"));
    // The port is closed before its file is read, so that nothing of the printed text is still on
    // its way.
    f.VOZaPosPrinter1->Desativar();
    const QByteArray impresso = lerArquivo(saida());
    // Looks for each memo line separately, so the test does not depend on what the printer puts
    // before, between or after them.
    EXPECT_TRUE(impresso.contains("PEDIDO 12")) << impresso.toStdString();
    EXPECT_TRUE(impresso.contains("PIZZA GRANDE"));
    EXPECT_TRUE(QFileInfo::exists(arquivo("DELIVERY")));
    EXPECT_EQ(chavesDoArquivo(arquivo("DELIVERY")).size(), 20);  // every key but the empty log name
}

TEST_F(PosPrinterConfig, LeituraDeStatusEmPortaDeSpooler)
{
    TFrmPosPrinterConfig f(nullptr, QStringLiteral("SALAO"));
    f.cbxPorta->setEditText(QStringLiteral("RAW:Salao"));
    f.mImp->setPlainText(QStringLiteral("antes"));
    f.btStatusClick();
    // The result goes on a new line after what the memo already held, each status name followed by
    // a comma and a blank, also the last one.
    EXPECT_EQ(f.mImp->toPlainText(), QStringLiteral("antes\nstNaoSerial, "));
    // The status read must not leave the printer activated, since it was closed before the click.
    EXPECT_FALSE(f.VOZaPosPrinter1->Ativo());
}

// The text buttons add lines to the memo; they print nothing.
TEST_F(PosPrinterConfig, BotoesDeTextoAdicionamSuasLinhas)
{
    TFrmPosPrinterConfig f(nullptr, QStringLiteral("TERMICA"));
    f.cbxPorta->setEditText(QStringLiteral("FILE:") + saida());
    // Four values that differ from each other and from their defaults, so that a swapped field
    // would show. Codes 65 and 66 are the letters A and B, which is why the logo line below reads
    // "Logo: AB - FatorX: 2 - FatorY: 3".
    f.seLogoKC1->setValue(65);
    f.seLogoKC2->setValue(66);
    f.seLogoFatorX->setValue(2);
    f.seLogoFatorY->setValue(3);
    const TVOZaPosPrinter& p = *f.VOZaPosPrinter1;
    // A ruler of 80 characters, ten per group, cut to the width of each font: regua.left(48) ends
    // in the eight characters "....+...". When printed, it shows whether the line really fits the
    // stated columns.
    const QString regua = QStringLiteral("....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+....8");
    // What each button must write: its first lines exactly and in order, some lines found
    // anywhere, and the last line. Lines that no list names are left unchecked. The expanded and
    // condensed widths are asked of the printer, as they derive from its 48 normal columns.
    const struct {
        QPushButton* botao;
        QStringList inicio;
        QStringList contem;
        QString ultima;
    } casos[] = {
        {f.bTagFormatacaoCaracter,
         {QStringLiteral("</zera>"), QStringLiteral("</linha_dupla>"), QStringLiteral("FONTE NORMAL: 48 Colunas"), regua.left(48),
          QStringLiteral("<e>EXPANDIDO: %1 Colunas").arg(p.ColunasFonteExpandida()), regua.left(p.ColunasFonteExpandida()),
          QStringLiteral("</e><c>CONDENSADO: %1 Colunas").arg(p.ColunasFonteCondensada()),
          regua.left(p.ColunasFonteCondensada()), QStringLiteral("<e><c>EXPANDIDO + CONDENSADO: 32 Colunas"), regua.left(32)},
         {QStringLiteral("</c></e><n>FONTE NEGRITO</N>"), QStringLiteral("<in>FONTE INVERTIDA</in>"),
          QStringLiteral("<S>FONTE SUBLINHADA</s>"), QStringLiteral("<i>FONTE ITALICO</i>"), QStringLiteral("</FB>FONTE TIPO B"),
          QStringLiteral("</FA>FONTE TIPO A"), QStringLiteral("</FN>FONTE NORMAL")},
         QStringLiteral("</corte_total>")},
        {f.bTagsAlinhamento,
         {QStringLiteral("</zera>"), QStringLiteral("</linha_dupla>"), QStringLiteral("TEXTO NORMAL"),
          QStringLiteral("</ae>ALINHADO A ESQUERDA"), QStringLiteral("1 2 3 TESTANDO")},
         {QStringLiteral("</fn></ce>ALINHADO NO CENTRO"), QStringLiteral("</fn></ad>ALINHADO A DIREITA"),
          QStringLiteral("</ae></fn>TEXTO NORMAL")},
         QStringLiteral("</corte_total>")},
        {f.bTagQRCode, {QStringLiteral("</zera>"), QStringLiteral("</linha_dupla>")},
         {QStringLiteral("</ce>"), QStringLiteral("</ad>")}, QStringLiteral("</corte_total>")},
        {f.bTagsCodBarras, {QStringLiteral("</zera>"), QStringLiteral("</ce>"), QStringLiteral("</linha_dupla>")},
         {QStringLiteral("<ean8>1234567</ean8>"), QStringLiteral("<ean13>123456789012</ean13>"),
          QStringLiteral("<std>1234567890</std>"), QStringLiteral("<inter>1234567890</inter>"),
          QStringLiteral("<code11>1234567890</code11>"), QStringLiteral("<code39>ABCDE12345</code39>"),
          QStringLiteral("<code93>ABC123abc</code93>"), QStringLiteral("<code128>$-=+ABC123abc</code128>"),
          QStringLiteral("<upca>12345678901</upca>"), QStringLiteral("<codabar>A123456789012345A</codabar>"),
          QStringLiteral("<msi>1234567890</msi>"), QStringLiteral("</Linha_Simples>")},
         QStringLiteral("</corte_total>")},
        {f.bTagsTesteInvalidas, {QStringLiteral("</zera>"), QStringLiteral("<CE>*** TESTE DE TAGS INVÁLIDAS ***</CE>")}, {},
         QStringLiteral("</corte_total>")},
        {f.bTagsTestePagCodigo,
         {QStringLiteral("</zera>"), QStringLiteral("</linha_dupla>"), QStringLiteral("ÁÉÍÓÚáéíóúçÇãõÃÕÊêÀà")}, {},
         QStringLiteral("</corte_total>")},
        {f.bTagLogo,
         {QStringLiteral("</zera>"), QStringLiteral("</ce>"), QStringLiteral("Logo: AB - FatorX: 2 - FatorY: 3"),
          QStringLiteral("</logo>")},
         {}, QStringLiteral("</corte_total>")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao->text().toStdString());
        // The buttons add to the memo instead of replacing it, so without clearing it the lines of
        // the previous button would come first and the check of the beginning would fail.
        f.btLimparClick();
        EXPECT_TRUE(f.mImp->toPlainText().isEmpty());
        // Clicks the button itself instead of calling its handler, so the connection between the
        // two is tested as well.
        c.botao->click();
        const QStringList linhas = f.mImp->toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(linhas.mid(0, c.inicio.size()), c.inicio);
        for (const QString& l : c.contem)
            EXPECT_TRUE(linhas.contains(l)) << l.toStdString();
        EXPECT_EQ(linhas.last(), c.ultima);
    }
    f.btLimparClick();
    f.bTagQRCode->click();
    EXPECT_EQ(f.mImp->toPlainText().count(QStringLiteral("<qrcode>")), 3);
    EXPECT_EQ(f.mImp->toPlainText().count(QStringLiteral("</qrcode>")), 3);
    f.btLimparClick();
    f.bTagsCodBarras->click();
    // Ten separators go with the eleven bar codes, which is one between each two neighbours and
    // none after the last.
    EXPECT_EQ(f.mImp->toPlainText().count(QStringLiteral("</Linha_Simples>")), 10);
    // The help replaces the memo with the printer's tags.
    f.btAjudaClick();
    // The expected help is asked of the same printer, so the test follows the tag list when tags
    // are added. Equality of the whole text also shows that the bar code lines have gone from the
    // memo.
    QStringList tags;
    p.RetornarTags(tags, true);
    EXPECT_EQ(f.mImp->toPlainText(), tags.join(QLatin1Char('\n')));
    // Nothing went to the port.
    EXPECT_FALSE(QFileInfo::exists(saida()));
}

TEST_F(PosPrinterConfig, BotaoDoLogAbreSoUmArquivoComum)
{
    // Declared before the form, so it is destroyed after it and the false opener stays in place
    // for the form's whole life.
    AbridorFalso abridor;
    testsupport::RespondedorTeste r;
    TFrmPosPrinterConfig f(nullptr, QStringLiteral("AMBIENTE"));
    QFile log(pasta() + QStringLiteral("/PosPrinter.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("linha\n");
    log.close();
    // A folder with the name of a log: its path exists, so a check of existence alone would let it
    // through to the opener.
    QDir(pasta()).mkdir(QStringLiteral("pasta.log"));
    const QString fifo = pasta() + QStringLiteral("/fila.log");
    // A named pipe exists too and is no folder, yet it is not a regular file. A program that
    // opened it for reading could wait for a writer without end.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

    // Rows with aberto filled expect the opener to get exactly that path; rows without it expect a
    // refusal. A relative name is resolved against the program's folder, so "pasta.log" and its
    // full path are refused with the same message.
    const struct {
        QString digitado;
        QString aberto;  // empty: refused with a message naming the path
        QString caminho;
    } casos[] = {
        {QStringLiteral("PosPrinter.log"), pasta() + QStringLiteral("/PosPrinter.log"), {}},
        {pasta() + QStringLiteral("/PosPrinter.log"), pasta() + QStringLiteral("/PosPrinter.log"), {}},
        {pasta() + QStringLiteral("/pasta.log"), {}, pasta() + QStringLiteral("/pasta.log")},
        {QStringLiteral("pasta.log"), {}, pasta() + QStringLiteral("/pasta.log")},
        {fifo, {}, fifo},
        {QStringLiteral("nao_existe.log"), {}, pasta() + QStringLiteral("/nao_existe.log")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        // The opener and the message recorder are shared by all rows and must be emptied, or a
        // path or message from the row before would be counted again.
        abridor.abertos.clear();
        r.limpar();
        f.edLog->setText(c.digitado);
        if (c.aberto.isEmpty())
            r.esperar(1);
        f.SbArqLogClick();
        if (c.aberto.isEmpty()) {
            EXPECT_TRUE(abridor.abertos.isEmpty());
            ASSERT_EQ(r.mensagens().size(), 1);
            // The message gives the resolved path and not the text typed, so the user sees where
            // the file was looked for.
            EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Arquivo: %1 não encontrado").arg(c.caminho));
        } else {
            EXPECT_EQ(abridor.abertos, QStringList{c.aberto});
            EXPECT_TRUE(r.mensagens().isEmpty());
        }
    }
}

// ---- serial dialog ------------------------------------------------------------------------------

class ConfiguraSerial : public ::testing::Test {
protected:
    // The handlers are registered by dialog name outside the test object and would otherwise stay
    // in force for the tests that follow.
    void TearDown() override { plat::LimparManipuladoresModais(); }
};

TEST_F(ConfiguraSerial, ParametrosVaziosAbremNosPadroes)
{
    TfrConfiguraSerial d;
    d.Device->SetParamsString(QString());
    // The port is set by the caller before the dialog is shown. The show step fills the other
    // controls from the device's parameters and must leave this text alone.
    d.cmbPortaSerial->setEditText(QStringLiteral("COM7"));
    d.executarFormShow();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Porta Serial"));
    EXPECT_EQ(d.cmbPortaSerial->currentText(), QStringLiteral("COM7"));
    EXPECT_EQ(d.cmbBaudRate->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(d.cmbDataBits->currentText(), QStringLiteral("8"));
    EXPECT_EQ(d.cmbParity->currentText(), QStringLiteral("None"));
    EXPECT_EQ(d.cmbStopBits->currentText(), QStringLiteral("1"));
    EXPECT_EQ(d.cmbHandShaking->currentText(), QStringLiteral("Nenhum"));
    EXPECT_FALSE(d.chHardFlow->isChecked());
    EXPECT_FALSE(d.chSoftFlow->isChecked());
}

// The two boxes and the combo are three views of one handshake value, so a change in one has to
// move the others and the two boxes can never both be ticked.
TEST_F(ConfiguraSerial, HardFlowESoftFlowAcopladosAoHandshake)
{
    TfrConfiguraSerial d;
    d.executarFormShow();
    d.chHardFlow->click();
    EXPECT_EQ(d.cmbHandShaking->currentText(), QStringLiteral("RTS/CTS"));
    EXPECT_TRUE(d.chHardFlow->isChecked());
    EXPECT_FALSE(d.chSoftFlow->isChecked());
    // Ticking the second box with the first one still ticked replaces RTS/CTS by XON/XOFF, instead
    // of adding to it.
    d.chSoftFlow->click();
    EXPECT_EQ(d.cmbHandShaking->currentText(), QStringLiteral("XON/XOFF"));
    EXPECT_FALSE(d.chHardFlow->isChecked());
    EXPECT_TRUE(d.chSoftFlow->isChecked());
    EXPECT_TRUE(d.Device->SoftFlow());
    // Index 3 is DTR/DSR, a handshake for which there is no box, so both must end up clear. The
    // handler is called by hand after the index is set, so the test does not depend on which
    // signal triggers it.
    d.cmbHandShaking->setCurrentIndex(3);
    d.cmbHandShakingChange();
    EXPECT_EQ(d.Device->HandShake(), hsDTR_DSR);
    EXPECT_FALSE(d.chHardFlow->isChecked());
    EXPECT_FALSE(d.chSoftFlow->isChecked());
    // The first click goes from DTR/DSR to XON/XOFF. The second clears the box and leads to no
    // flow control, not back to the DTR/DSR that was in force before.
    d.chSoftFlow->click();
    d.chSoftFlow->click();  // cleared again: no flow control
    EXPECT_EQ(d.cmbHandShaking->currentText(), QStringLiteral("Nenhum"));
}

TEST_F(ConfiguraSerial, BaudRateForaDaListaAceitoENaoNumeroRecusado)
{
    testsupport::RespondedorTeste r;
    TfrConfiguraSerial d;
    d.executarFormShow();
    // The combo can be edited, and a number that its list lacks is valid as long as the device
    // accepts it.
    d.cmbBaudRate->setEditText(QStringLiteral("230400"));
    d.cmbBaudRateChange();
    EXPECT_EQ(d.Device->Baud(), 230400);
    EXPECT_TRUE(d.Device->ParamsString().contains(QStringLiteral("BAUD=230400")));
    EXPECT_TRUE(r.mensagens().isEmpty());

    // Text, a number with the letter O in place of zeros and an empty field. The second shows that
    // the whole text must be a number: reading just its digits would give 96.
    for (const QString& digitado : {QStringLiteral("abc"), QStringLiteral("96OO"), QStringLiteral("")}) {
        SCOPED_TRACE(digitado.toStdString());
        r.limpar();
        r.esperar(1);
        d.cmbBaudRate->setEditText(digitado);
        d.cmbBaudRateChange();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Baud rate inválido"));
        // The last good rate survives in the device, and the combo is set back to it, so the two
        // do not drift apart after a refusal.
        EXPECT_EQ(d.Device->Baud(), 230400);
        EXPECT_EQ(d.cmbBaudRate->currentText(), QStringLiteral("230400"));
    }
    // Out of the device's range: its own message through the error report, the value kept.
    r.limpar();
    r.esperar(1);
    d.cmbBaudRate->setEditText(QStringLiteral("10"));
    // 10 is a number, so the dialog's own check lets it pass and the device refuses it with an
    // exception. ExecutarComando turns that into the one expected message and returns false. The
    // combo must be restored although the handler was left by the exception.
    EXPECT_FALSE(plat::ExecutarComando([&] { d.cmbBaudRateChange(); }));
    EXPECT_EQ(d.Device->Baud(), 230400);
    EXPECT_EQ(d.cmbBaudRate->currentText(), QStringLiteral("230400"));
}

// The set-up form's port button: the dialog gets the printer's port and parameters, and OK brings
// them back through ParamsString; Cancel changes nothing.
TEST_F(PosPrinterConfig, ConfiguraPortaIdaEVoltaPorParamsString)
{
    TFrmPosPrinterConfig f(nullptr, QStringLiteral("BAR"));
    f.cbxPorta->setEditText(QStringLiteral("COM2"));
    // A rate other than the default 9600, so that reading 4800 in the dialog proves that the
    // parameters were carried over.
    f.VOZaPosPrinter1->Device()->SetParamsString(QStringLiteral("BAUD=4800"));
    QString visto;
    // Runs in place of the dialog's modal loop. The cast is valid because the handler is
    // registered under the name of that very class. The value returned is what the form takes as
    // the dialog's result.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrConfiguraSerial"), [&](QDialog* dialogo) {
        auto* d = static_cast<TfrConfiguraSerial*>(dialogo);
        // Noted before anything is changed, so it holds what the form passed in, not what the
        // handler sets next.
        visto = d->cmbPortaSerial->currentText() + QLatin1Char(' ') + d->cmbBaudRate->currentText();
        d->cmbPortaSerial->setEditText(QStringLiteral("COM4"));
        d->cmbPortaSerialChange();
        // The index is looked up by text, so the test does not rely on the order of the rates.
        // Each change is followed by its handler, which carries the value from the control to the
        // dialog's device.
        d->cmbBaudRate->setCurrentIndex(d->cmbBaudRate->findText(QStringLiteral("19200")));
        d->cmbBaudRateChange();
        d->cmbParity->setCurrentIndex(2);
        d->cmbParityChange();
        d->BitBtn1->click();
        return d->result();
    });
    f.btConfiguraPortaClick();
    EXPECT_EQ(visto, QStringLiteral("COM2 4800"));
    EXPECT_EQ(f.cbxPorta->currentText(), QStringLiteral("COM4"));
    // Kept as the reference for the second half: after Cancel the complete text must be identical
    // to it, not just the rate.
    const QString params = f.VOZaPosPrinter1->Device()->ParamsString();
    EXPECT_TRUE(params.contains(QStringLiteral("BAUD=19200"))) << params.toStdString();
    EXPECT_TRUE(params.contains(QStringLiteral("PARITY=E"))) << params.toStdString();

    // Registering under the same name replaces the first handler, so the next opening of the
    // dialog runs this one.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrConfiguraSerial"), [&](QDialog* dialogo) {
        auto* d = static_cast<TfrConfiguraSerial*>(dialogo);
        d->cmbPortaSerial->setEditText(QStringLiteral("COM9"));
        d->cmbPortaSerialChange();
        d->cmbBaudRate->setEditText(QStringLiteral("1200"));
        d->cmbBaudRateChange();
        // The changes have already reached the dialog's device at this point. Leaving by Cancel
        // shows that the dialog works on a device of its own, whose values the form copies after
        // OK alone.
        d->BitBtn2->click();
        return d->result();
    });
    f.btConfiguraPortaClick();
    EXPECT_EQ(f.cbxPorta->currentText(), QStringLiteral("COM4"));
    EXPECT_EQ(f.VOZaPosPrinter1->Device()->ParamsString(), params);
}

}  // namespace
