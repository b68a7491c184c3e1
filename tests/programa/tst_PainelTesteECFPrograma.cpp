// The settings form's ECF test panel as the program wires it, on the emulated Bematech typed into
// "Porta" by its pseudo-terminal path: the activation shows the printer's state and its last command
// and keeps the model chosen; the last reduction's data are listed after a Z; a port that leads
// nowhere shows the component's own error. With the PAF key imported on the same tab (a 2048-bit and
// a non-RSA key refused first), the fiscal menu's reading saved to a file carries an EAD line that
// openssl accepts, and the key turns up in no label, box, memo or log.
#include "FixtureApp.h"

#include <ChavePAF.h>
#include <ChavePAFECF.h>
#include <OpensslTeste.h>
#include <PainelTesteECF.h>
#include <RespondedorTeste.h>
#include <ServicosECFPrograma.h>
#include <VOZaECFDrivers.h>
#include <frmConfiguracao.h>

#include <DialogoArquivo.h>

#include <EmuladorBematech.h>
#include <PortasCOMIsoladas.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// A Qt message handler is a plain function pointer and cannot capture, so the collected lines need
// a variable at namespace scope.
QStringList g_registro;
void guardarRegistro(QtMsgType, const QMessageLogContext&, const QString& m)
{
    g_registro << m;
}

// Each test gets its own settings form with the panel attached and the Bematech's serial settings
// already chosen, leaving only the port to fill in. The fixture owns the form; painel is a plain
// pointer that it does not delete.
class PainelTesteECFPrograma : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        RegistrarDriversECF();
        inserirEmpresa(1, QStringLiteral("RESTAURANTE BOM"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        form = std::make_unique<TfrmConfiguracao>(nullptr, true, -1, false);
        painel = LigarTesteECF(*form, programa::NovoServicosECF());
        // The shop's printer: a Bematech at 9600 bauds, 8 data bits.
        modelo()->setCurrentIndex(int(ecfBematech));
        form->Controle<QComboBox>(QStringLiteral("CBECFBAUD"))->setCurrentText(QStringLiteral("9600"));
        form->Controle<QComboBox>(QStringLiteral("CBECFDATABITS"))->setCurrentText(QStringLiteral("8"));
        form->Controle<QSpinBox>(QStringLiteral("EDECFTIMEOUT"))->setValue(3);
    }
    void TearDown() override
    {
        // The form goes first, while what the base fixture prepared is still there.
        form.reset();
        TesteApp::TearDown();
    }

    QComboBox* modelo() const { return form->Controle<QComboBox>(QStringLiteral("CBECFMODELO")); }
    // A pseudo-terminal path is not an entry of the list. In Qt, setEditText works only on an
    // editable combo, while setCurrentText also selects a matching entry on one that is not
    // editable, so the pair covers both cases.
    void porta(const QString& p) const
    {
        auto* c = form->Controle<QComboBox>(QStringLiteral("CBECFPORTA"));
        c->setEditText(p);
        c->setCurrentText(p);
    }

    ecfteste::PortasCOMIsoladas portas;
    std::unique_ptr<TfrmConfiguracao> form;
    TPainelTesteECF* painel = nullptr;
};

TEST_F(PainelTesteECFPrograma, AtivarNoBematechEmuladoELerAUltimaReducao)
{
    ecfteste::EmuladorBematech emu(11);
    porta(emu.caminho());
    // click() runs the connected code before it returns, so the labels can be read straight away
    // without an event loop.
    painel->btAtivar->click();
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Desativar (teste)"));
    EXPECT_EQ(painel->lbStatus->text(), QStringLiteral("Status: Livre"));
    EXPECT_TRUE(painel->lbUltimoComando->text().startsWith(QStringLiteral("Último comando: #2")))
        << painel->lbUltimoComando->text().toStdString();
    EXPECT_TRUE(painel->mmResposta->toPlainText().startsWith(QStringLiteral("Ativar\n")));
    EXPECT_EQ(modelo()->currentIndex(), int(ecfBematech));

    testsupport::RespondedorTeste r;
    // The answer is queued before the click because the confirmation is asked while click() is
    // still running.
    r.responderProxima(true);
    painel->btReducaoZ->click();
    // Comparing the whole list also proves that no error message followed the question.
    EXPECT_EQ(r.textos(), QStringList({QStringLiteral("A Redução Z vai bloquear o ECF até o próximo dia útil. "
                                                      "Confirma a geração da Redução Z?")}));
    painel->btLerUltimaRZ->click();
    const QString memo = painel->mmReducaoZ->toPlainText();
    EXPECT_TRUE(memo.contains(QStringLiteral("Numero Série       : BE0910101000112233"))) << memo.toStdString();
    // The line breaks on both sides pin the whole line: a counter of 10, or a longer label ending
    // in CRZ, would not match. The value is 1 after the single reduction made above.
    EXPECT_TRUE(memo.contains(QStringLiteral("\nCRZ            : 1\n"))) << memo.toStdString();
}

// The form's "Redução Z" and "Menu Fiscal" sub-tabs of the ECF tab hold those pages of the panel,
// which keeps the answer's log beside the activation.
TEST_F(PainelTesteECFPrograma, ReducaoZEMenuFiscalNasAbasDoFormulario)
{
    // A page name that is not found gives false instead of a null dereference, and isAncestorOf
    // accepts any depth, so the widget need not be a direct child of the tab.
    const auto dentro = [&](QWidget* w, const char* pagina) {
        QWidget* aba = form->findChild<QWidget*>(QString::fromLatin1(pagina));
        return aba && aba->isAncestorOf(w);
    };
    EXPECT_TRUE(dentro(painel->btReducaoZ, "tsECFReducaoZ"));
    EXPECT_TRUE(dentro(painel->mmReducaoZ, "tsECFReducaoZ"));
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it from a mix of widget classes.
    for (QWidget* b : {static_cast<QWidget*>(painel->btLX), static_cast<QWidget*>(painel->btArqMF),
                       static_cast<QWidget*>(painel->btConfiguracoesPAF), static_cast<QWidget*>(painel->ckGerarArquivo)})
        EXPECT_TRUE(dentro(b, "tsECFMenuFiscal")) << b->objectName().toStdString();
    EXPECT_TRUE(dentro(painel->mmResposta, "tsECFDados"));
    // Only one page is left in the panel's own tab widget, since the other two sit in the form's
    // tabs.
    EXPECT_EQ(painel->abas->count(), 1);
}

TEST_F(PainelTesteECFPrograma, PortaSemImpressoraMostraOErroDoComponente)
{
    const QString nenhures = QDir(pasta()).filePath(QStringLiteral("sem-impressora"));
    // COM9 is mapped to a path in the test's folder where nothing was created. The expected
    // message names the port as typed, not the path behind it.
    TVOZaDevice::DefinirCaminhoCOM(9, nenhures);
    porta(QStringLiteral("COM9"));
    testsupport::RespondedorTeste r;
    r.esperar();
    painel->btAtivar->click();
    EXPECT_EQ(r.textos(), QStringList({QStringLiteral("Porta COM9 não encontrada")}));
    // The caption still offers activation, so the failed attempt did not leave the panel in its
    // active state.
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Ativar (teste)"));
    EXPECT_EQ(modelo()->currentIndex(), int(ecfBematech));
}

TEST_F(PainelTesteECFPrograma, ChaveImportadaAssinaALeituraDoMenuFiscal)
{
    const QDir d(pasta());
    // The first list goes before the output file's arguments and the second after them: genrsa
    // takes the number of bits as its last argument, while genpkey needs nothing at the end.
    const auto chave = [&d](const char* nome, const QStringList& comando, const QStringList& depois = {}) {
        return testsupport::ChaveOpenssl(d, QString::fromLatin1(nome), comando, depois);
    };
    // Kept in memory because the file is deleted further down, while the text is still needed to
    // compare the stored key and to search for leaks.
    const QByteArray pem = chave("paf.pem", {QStringLiteral("genrsa")}, {QStringLiteral("1024")});
    // Extracts the public half, which is all that the signature check at the end receives.
    testsupport::Openssl({QStringLiteral("rsa"), QStringLiteral("-in"), d.filePath(QStringLiteral("paf.pem")),
                          QStringLiteral("-pubout"), QStringLiteral("-out"), d.filePath(QStringLiteral("pub.pem"))});
    chave("rsa2048.pem", {QStringLiteral("genrsa")}, {QStringLiteral("2048")});
    chave("ec.pem", {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                     QStringLiteral("ec_paramgen_curve:P-256")});
    const QString lmfc = d.filePath(QStringLiteral("LMFC.txt"));
    QString escolhido;
    // Save requests get the report's path and open requests get whatever escolhido holds at that
    // moment; it is captured by reference so that the loop below can change the file between
    // clicks.
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo& p) { return p.salvar ? lmfc : escolhido; });
    g_registro.clear();
    // Installed before the import starts, so the messages collected cover both the handling of the
    // key and the signing.
    const QtMessageHandler anterior = qInstallMessageHandler(guardarRegistro);

    TChavePAFECF* importacao = LigarChavePAFECF(*form, VerificarChavePAF);
    testsupport::RespondedorTeste r;
    // The order matters. Each round begins by checking that no key is stored, so the second round
    // proves that the 2048-bit key was not saved and the third proves the same for the EC key; the
    // good key has to come last.
    const struct {
        const char* arquivo;
        QString mensagem;
    } importacoes[] = {
        {"rsa2048.pem", QStringLiteral("A chave do PAF-ECF deve ter 1024 bits; a chave do arquivo tem 2048 bits.")},
        {"ec.pem", QStringLiteral("A chave do PAF-ECF deve ser RSA; a chave do arquivo é de outro tipo.")},
        {"paf.pem", QStringLiteral("Chave RSA do PAF-ECF instalada.")},
    };
    for (const auto& i : importacoes) {
        EXPECT_TRUE(LerConfigSegredo(kChavePAFECFConfig, form->ArquivoCFG()).isEmpty()) << i.arquivo;
        escolhido = d.filePath(QString::fromLatin1(i.arquivo));
        // Forgets the previous round's message, so the comparison below sees only this file's.
        r.limpar();
        r.esperar();
        importacao->btImportar->click();
        EXPECT_EQ(r.textos(), QStringList({i.mensagem})) << i.arquivo;
    }
    EXPECT_EQ(LerConfigSegredo(kChavePAFECFConfig, form->ArquivoCFG()).toLatin1(), pem);
    EXPECT_EQ(importacao->lbSituacao->text(), QStringLiteral("Chave instalada."));
    // With the source file gone, the signature has to come from the key kept in the settings.
    QFile::remove(d.filePath(QStringLiteral("paf.pem")));

    ecfteste::EmuladorBematech emu(11);
    porta(emu.caminho());
    painel->btAtivar->click();
    ASSERT_EQ(painel->lbStatus->text(), QStringLiteral("Status: Livre"));
    // Sends the reading to a file instead of the printer; the save handler above supplies the
    // path, which is the one quoted in the message.
    painel->ckGerarArquivo->setChecked(true);
    r.limpar();
    r.esperar();
    painel->btLMFC->click();
    EXPECT_EQ(r.textos(), QStringList({QStringLiteral("Arquivo gerado com sucesso em:\r\n \"%1\"").arg(lmfc)}));
    EXPECT_TRUE(testsupport::EADConfereOpenssl(lmfc, d.filePath(QStringLiteral("pub.pem"))));
    // Both handlers are removed before the search: the file handler refers to this test's locals,
    // and the collected log should not grow while it is being read.
    qInstallMessageHandler(anterior);
    plat::DefinirManipuladorArquivo({});

    // The responder was cleared before the report, so it holds only the last message here; the
    // import messages were each compared in full inside the loop.
    QStringList vistos = g_registro + r.textos() + QStringList{painel->mmResposta->toPlainText(), painel->mmReducaoZ->toPlainText()};
    for (const QLabel* l : form->findChildren<QLabel*>())
        vistos << l->text();
    QDirIterator it(plat::CaminhoPrograma(QStringLiteral("Log")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        vistos << (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString());
    }
    // Searching for pieces of the key rather than the whole text also catches a partial copy, or
    // one broken across lines in another way.
    for (const QByteArray& p : testsupport::PedacosPEM(pem))
        for (const QString& v : vistos)
            EXPECT_FALSE(v.contains(QString::fromLatin1(p))) << v.toStdString();
}

// The four PAF-ECF reports' buttons through the program's adapter: off until the printer is active,
// then each prints its report on the emulated Bematech, the settings form's arguments in it.
TEST_F(PainelTesteECFPrograma, RelatoriosPAFNoBematechEmulado)
{
    // The state is saved first and the emulator is then started on the same file, so it begins
    // with this clock and with the report named PAF at position 1.
    const QString arquivo = QDir(pasta()).filePath(QStringLiteral("bematech.estado"));
    ecfteste::EstadoFiscalEmulado e;
    e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
    e.relatorios[1] = {QStringLiteral("PAF"), 0};
    e.gravar(arquivo);
    ecfteste::EmuladorBematech emu(11, ecfteste::EmuladorBematech::Protocolo::MFD, arquivo);
    // The order must match esperados below, since the loop uses one index for both lists.
    const QList<QPushButton*> botoes{painel->btDAVEmitidos, painel->btMeiosPagto, painel->btIdentificacaoPAF,
                                     painel->btConfiguracoesPAF};
    for (QPushButton* b : botoes)
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    porta(emu.caminho());
    painel->btAtivar->click();
    ASSERT_EQ(painel->lbStatus->text(), QStringLiteral("Status: Livre"));

    // per button: the report's opening and the lines it printed
    const struct {
        // A hexadecimal escape ends at the first character that is not a hex digit, so the fourth
        // opening is four bytes: 1C, then S, 0 and 1. The other three are the bare two-byte
        // command.
        const char* abertura;
        QList<QByteArray> linhas;
    } esperados[] = {
        {"\x1C\x14", {"REFERENCIA: 00/00/0000 A 00/00/0000", "NUMERO  TITULO  EMISSAO COO_DAV COO_CUP VL.TOTAL",
                      "0 DAV listado(s)"}},
        {"\x1C\x14", {"PERIODO DE 01/01/2000 A 31/12/2000", "TOTAL GERAL", "Sub-Total                                   0,00"}},
        {"\x1C\x14", {"Princ. Exec.: KESTRUNOVA", "Arquivo5.so", "SERIE300000000000000"}},
        {"\x1CS01", {"Perfil de Requisitos Configurado: X"}},
    };
    testsupport::RespondedorTeste r;
    for (int i = 0; i < botoes.size(); ++i) {
        SCOPED_TRACE(botoes[i]->text().toStdString());
        ASSERT_TRUE(botoes[i]->isEnabled());
        // Discards the frames of the activation or of the previous button, so the commands read
        // below belong to this report alone.
        emu.limparQuadros();
        botoes[i]->click();
        // The responder was given nothing to expect, and the report must print without showing any
        // message.
        EXPECT_TRUE(r.textos().isEmpty());
        QByteArray abertura, texto;
        // Separates the opening from the printed text. The exact comparison has to come first,
        // because the bare 1C 14 also matches the prefix test and would count as an empty piece of
        // text. With TOTAL GERAL after those two bytes, mid(2) leaves just the words. Pieces are
        // joined before the search, so a line sent in several commands is still found.
        for (const QByteArray& c : emu.comandos()) {
            if (c == "\x1C\x14" || c.startsWith("\x1CS"))
                abertura = c;
            else if (c.startsWith("\x1C\x14"))
                texto += c.mid(2);
        }
        EXPECT_EQ(abertura, QByteArray(esperados[i].abertura));
        // the rules drawn with the printer's own characters
        EXPECT_TRUE(texto.split('\n').contains(QByteArray(48, '='))) << texto.toStdString();
        for (const QByteArray& l : esperados[i].linhas)
            EXPECT_TRUE(texto.contains(l)) << l.toStdString();
    }
    // The same button deactivates on the second click, and the four reports must be switched off
    // again with it.
    painel->btAtivar->click();
    for (QPushButton* b : botoes)
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

}  // namespace
