// The settings form's device tests on the values shown: the ESC/POS test page on the role's printer
// file, the graphic page on a queue, the drawer, a scale reading on a pseudo-terminal scale, and the
// caller-ID line on a pseudo-terminal.
#include "../devices/tst_VOZaBALEmulador.h"
#include "ConfigArquivo.h"
#include "GrupoOpcoes.h"
#include "frmConfiguracao.h"
#include "FixtureApp.h"
#include "PainelTestesDispositivos.h"
#include "TestesDispositivos.h"

#include <Abortar.h>
#include <Bytes.h>
#include <DecimalTeste.h>
#include <ParPty.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <ImpressaoRelatorio.h>
#include <Relatorio.h>

#include <FrmPosPrinterConfig.h>
#include <VOZaBAL.h>
#include <VOZaPosPrinter.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>


namespace {

using testsupport::ParPty;
using testsupport::RespondedorTeste;

// The spooler: what each print would have sent to which queue.
struct Spooler : plat::IImpressaoRelatorio {
    // One print as it was asked for: the queue, the report's name and variables, the copies and
    // the number of title bands.
    struct Trabalho {
        QString fila;
        QString nome;
        QVariantMap variaveis;
        int copias = 0;
        int bandas = 0;
    };
    QList<Trabalho> trabalhos;
    // Copies what the tests look at instead of keeping the report, which belongs to the caller. An
    // empty list afterwards means that nothing went to a queue.
    void imprimir(const plat::TRelatorio& r, const QString& impressora, int copias) override
    {
        trabalhos.append({impressora, r.nome, r.variaveis, copias, int(r.titulo.size())});
    }
    // The device tests print directly, so reaching this is a failure in itself. It returns false
    // so that the caller carries on as if the preview had not been printed.
    bool visualizar(const plat::TRelatorio&, const QString&, int) override
    {
        ADD_FAILURE() << "no preview expected";
        return false;
    }
};

// Gives an empty array when the file cannot be opened, so a file that was not written shows up as
// a difference in the comparison.
QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the event loop until the condition holds or the time is up, because data from a serial line
// arrives as events. Sleeping would block the very events waited for. The condition is checked
// once more at the end, and one that is always false makes this a plain wait.
bool aguardar(const std::function<bool()>& condicao, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!condicao() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condicao();
}

// Gives each test a company, the main window and a print service that records instead of printing.
// The object under test borrows the printer component of the main window, which is why the window
// is built first and released after it.
class TestesDispositivos : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        menu = iniciarMenu();
        Projeto.iEmp = 1;
        // The service that was installed before is kept, so that TearDown can put it back for the
        // tests that follow.
        m_anterior = plat::DefinirImpressaoRelatorio(&spooler);
        testes = std::make_unique<TTestesDispositivos>(menu.get());
    }
    // Takes things down in reverse order: first the object that uses the window, then the print
    // service while the recorder is still alive, then the window, and the base fixture last.
    void TearDown() override
    {
        testes.reset();
        plat::DefinirImpressaoRelatorio(m_anterior);
        menu.reset();
        TesteApp::TearDown();
    }

    // The role's printer file: an Epson on a file port, tags translated, Windows-1252.
    QString escreverImpressora(const QString& papel)
    {
        // The path comes from the main window's own function, so the test writes the file that the
        // program will read for this role.
        const QString arquivo = TfrmMenu::ArquivoImpressora(papel);
        const QString saida = pasta() + QStringLiteral("/") + papel + QStringLiteral(".prn");
        GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppEscPosEpson), arquivo);
        // A port that starts with "FILE:" sends the printer's bytes to that file, which lets the
        // tests compare them.
        GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("FILE:") + saida, arquivo);
        GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
        GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
        GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
        // Returns where the bytes will land, not the path of the settings.
        return saida;
    }

    // Declared before the object that points to it, so it would also be destroyed after it.
    std::unique_ptr<TfrmMenu> menu;
    Spooler spooler;
    std::unique_ptr<TTestesDispositivos> testes;

private:
    plat::IImpressaoRelatorio* m_anterior = nullptr;
};

// Prints the ESC/POS page with the settings of the role's file and compares the output byte by
// byte, tag after tag.
TEST_F(TestesDispositivos, PaginaEscPosNoArquivoDoPapel)
{
    const QString saida = escreverImpressora(QStringLiteral("SALAO"));
    testes->TestarImpressao(QStringLiteral("SALAO"), QStringLiteral("Térmica 2"), TTestesDispositivos::ModoEscPos);
    // This mode writes to the port itself, so the system's print queue must not see a job.
    EXPECT_TRUE(spooler.trabalhos.isEmpty());
    const QByteArray regua(48, '=');  // the file's 48 columns
    // Pairs each tag with the bytes it turns into. A length is given where the bytes contain a
    // zero, because a QByteArray made from a plain literal stops there. Some literals are split,
    // as in "\x1B" followed by "2" or "a", because C++ would otherwise read the next character as
    // part of the hexadecimal number.
    const struct {
        const char* parte;
        QByteArray bytes;
    } esperado[] = {
        {"</zera>: reset, line spacing, code page 1252", QByteArray("\x1B@\x1B" "2\x1Bt\x10\n", 8)},
        {"</linha_dupla>", regua + '\n'},
        {"</fn></ce>: normal font, centred", QByteArray("\x1B!\x00\x1B" "a\x01\n", 7)},
        {"<n>: bold", QByteArray("\x1B!\x08")},
        {"the text, in Windows-1252",
         QByteArray("TESTE DE IMPRESS\xC3O\nImpressora: T\xE9rmica 2\nLocal: SALAO\nModo ESC/POS \n")},
        {"</n>", QByteArray("\x1B!\x00", 3)},
        {"</linha_dupla>", regua + '\n'},
        {"</corte_total>", QByteArray("\x1DV\x00", 3)},
    };
    QByteArray todos;
    for (const auto& e : esperado)
        todos += e.bytes;
    // Compares the whole file, so a stray byte between two tags or after the cut fails as well.
    EXPECT_BYTES(lerArquivo(saida), todos);
    // The text before translation. Its lines end in CR LF, while the bytes above have a line feed
    // alone, so the printer component turns one into the other.
    EXPECT_EQ(TTestesDispositivos::TextoTesteEscPos(QStringLiteral("P"), QStringLiteral("BAR")),
              QStringLiteral("</zera>\r\n</linha_dupla>\r\n</fn></ce>\r\n<n>TESTE DE IMPRESSÃO\r\nImpressora: P\r\n"
                             "Local: BAR\r\nModo ESC/POS \r\n</n></linha_dupla>\r\n</corte_total>"));
}

// A printer named with markup prints its name as written: one cut, at the end.
TEST_F(TestesDispositivos, NomeDaImpressoraNaoViraMarcacao)
{
    // The name used below holds a cut tag and a drawer tag. If it were joined to the page's text
    // unchanged, the paper would be cut in the middle and the drawer would open.
    const QString saida = escreverImpressora(QStringLiteral("BAR"));
    testes->TestarImpressao(QStringLiteral("BAR"), QStringLiteral("Fila </corte_total><gaveta>"), TTestesDispositivos::ModoEscPos);
    const QByteArray escrito = lerArquivo(saida);
    // One cut command in the whole output, and the next check places it at the very end: it is the
    // page's own.
    EXPECT_EQ(escrito.count(QByteArray("\x1DV")), 1) << testsupport::Dump(escrito);
    EXPECT_TRUE(escrito.endsWith(QByteArray("\x1DV\x00", 3))) << testsupport::Dump(escrito);
    // ESC p is the pulse that opens the drawer on this model.
    EXPECT_FALSE(escrito.contains(QByteArray("\x1Bp"))) << testsupport::Dump(escrito);
    // The name has to be printed, not dropped: its letters are still in the output.
    EXPECT_TRUE(escrito.contains("corte_total>")) << testsupport::Dump(escrito);
}

// No printer file is written for the role here, so the test stops with a message naming the role.
// It must not fall back to the print queue or leave the printer open.
TEST_F(TestesDispositivos, EscPosSemArquivoNaoImprimeNada)
{
    RespondedorTeste r;
    r.esperar();
    testes->TestarImpressao(QStringLiteral("BAR"), QStringLiteral("Bar"), TTestesDispositivos::ModoEscPos);
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n"
                                                     "Configuração do modo ESC/POS da impressora BAR não encontrada!")});
    EXPECT_TRUE(spooler.trabalhos.isEmpty());
    EXPECT_FALSE(menu->VOZaPosPrinter1->Ativo());
}

// Modes 0 and 2 print the graphic page on the queue shown for the role, with no dialog.
TEST_F(TestesDispositivos, PaginaGraficaNaFilaDoPapel)
{
    // Modes 0 and 2 end the same way, as a graphic page on the queue passed in. The role goes
    // along just as text for the page.
    testes->TestarImpressao(QStringLiteral("SALAO"), QStringLiteral("Laser Salão"), 0);
    testes->TestarImpressao(QStringLiteral("AMBIENTE"), QStringLiteral("Fila [2]"), 2);
    ASSERT_EQ(spooler.trabalhos.size(), 2);
    EXPECT_EQ(spooler.trabalhos[0].fila, QStringLiteral("Laser Salão"));
    EXPECT_EQ(spooler.trabalhos[0].copias, 1);
    EXPECT_EQ(spooler.trabalhos[0].variaveis.value(QStringLiteral("sImpressora")).toString(), QStringLiteral("Laser Salão"));
    EXPECT_EQ(spooler.trabalhos[0].variaveis.value(QStringLiteral("sImpressoraLocal")).toString(), QStringLiteral("SALAO"));
    // The title bands of the page; the middle one, checked below, carries the text.
    EXPECT_EQ(spooler.trabalhos[0].bandas, 3);
    EXPECT_EQ(spooler.trabalhos[1].fila, QStringLiteral("Fila [2]"));
    EXPECT_EQ(spooler.trabalhos[1].variaveis.value(QStringLiteral("sImpressoraLocal")).toString(), QStringLiteral("AMBIENTE"));

    // The page's text as drawn: the variables filled in, a bracket in a queue's name left as it is.
    const plat::TRelatorio pagina = TTestesDispositivos::RelatorioTeste(QStringLiteral("Fila [2]"), QStringLiteral("BAR"));
    // The texts are resolved against a context, as they would be when drawn. It points at the
    // local report, which has to outlive it.
    plat::TContextoRelatorio ctx;
    ctx.relatorio = &pagina;
    ASSERT_EQ(pagina.titulo.size(), 3);
    // Brackets mark a variable in report texts, so "[2]" inside the queue's name must come out as
    // written instead of being looked up as one.
    EXPECT_EQ(pagina.titulo[1].celulas.first().textoEm(ctx),
              QStringLiteral("TESTE DE IMPRESSÃO\nImpressora: Fila [2]\nLocal: BAR\nModo Gráfico"));
    EXPECT_EQ(pagina.titulo[1].celulas.first().alinhamento, plat::TAlinhamento::Centro);
    // The graphic page does not touch the ESC/POS printer of the main window.
    EXPECT_FALSE(menu->VOZaPosPrinter1->Ativo());
}

// Upper and lower case make no difference, and a name outside the known roles, the empty one
// included, is treated as DELIVERY.
TEST(PapelDoModo, PapeisConhecidosOuDelivery)
{
    const std::pair<const char*, const char*> casos[] = {
        {"salao", "SALAO"}, {"BAR", "BAR"}, {"Ambiente", "AMBIENTE"}, {"TERMICA", "TERMICA"},
        {"CAIXA", "CAIXA"}, {"VARANDA", "DELIVERY"}, {"", "DELIVERY"},
    };
    for (const auto& [papel, modo] : casos)
        EXPECT_EQ(TTestesDispositivos::PapelDoModo(QString::fromLatin1(papel)), QString::fromLatin1(modo)) << papel;
}

// "Configurar" outside ESC/POS says the set-up only matters there, and opens it in every mode.
TEST_F(TestesDispositivos, ConfigurarAvisaForaDoEscPosEAbreASConfiguracoes)
{
    QStringList abertas;
    // Notes the printer each set-up dialog was opened for and closes it at once, so the loop can
    // go through the modes without a user.
    plat::RegistrarManipuladorModal(QStringLiteral("TFrmPosPrinterConfig"), [&](QDialog* d) {
        abertas << static_cast<TFrmPosPrinterConfig*>(d)->NomeImpressora();
        return int(QDialog::Rejected);
    });
    const QString aviso = QStringLiteral("As configurações a seguir somente tem efeito para a impressora no modo ESC/POS!");
    for (const int modo : {0, 1, 2}) {
        SCOPED_TRACE(modo);
        RespondedorTeste r;
        // A message is announced for modes 0 and 2 only; mode 1 is ESC/POS, where the set-up takes
        // effect and no notice is due.
        if (modo != 1)
            r.esperar();
        testes->ConfigurarImpressora(nullptr, QStringLiteral("COZINHA"), modo);
        EXPECT_EQ(r.textos(), modo == 1 ? QStringList{} : QStringList{aviso});
        if (modo != 1) {
            EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("Atenção"));
            EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Informacao);
        }
    }
    // Three entries, one per mode: the notice informs and does not keep the set-up from opening.
    EXPECT_EQ(abertas, QStringList(3, QStringLiteral("COZINHA")));
}

// The drawer opens with the model and port on screen, not the stored ones, and its errors reach the
// caller.
TEST_F(TestesDispositivos, GavetaComOModeloEAPortaDaTela)
{
    // Stores another model and another port first. If the test read the settings instead of its
    // arguments, the bytes would differ and "gravada.prn" would appear.
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigInteiro(QStringLiteral("CBMODELOIMPGAVETA"), int(TVOZaPosPrinterModelo::ppEscDaruma), cfg);
    GravarConfigTexto(QStringLiteral("CBPORTAIMPGAVETA"), QStringLiteral("FILE:") + pasta() + QStringLiteral("/gravada.prn"), cfg);
    // The opening command depends on the model: ESC p with its three parameters for Epson, ESC v
    // with one for Bematech.
    const struct {
        TVOZaPosPrinterModelo modelo;
        QByteArray bytes;
    } casos[] = {
        {TVOZaPosPrinterModelo::ppEscPosEpson, QByteArray("\x1Bp\x00\x32\xC8", 5)},
        {TVOZaPosPrinterModelo::ppEscBematech, QByteArray("\x1Bv\xC8", 3)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.modelo));
        const QString saida = pasta() + QStringLiteral("/gaveta%1.prn").arg(int(c.modelo));
        testes->TestarGaveta(int(c.modelo), QStringLiteral("FILE:") + saida);
        // Only the end is compared, as opening the printer may send bytes of its own before the
        // command.
        EXPECT_TRUE(lerArquivo(saida).endsWith(c.bytes)) << testsupport::Dump(lerArquivo(saida));
        // The main window's printer is borrowed for the test and has to be closed again, or later
        // prints would find it on the test's port.
        EXPECT_FALSE(menu->VOZaPosPrinter1->Ativo());
    }
    EXPECT_FALSE(QFile::exists(pasta() + QStringLiteral("/gravada.prn")));
    // The folder does not exist, so the port cannot be opened. The exception must reach the
    // caller, and the check after it wants the printer closed on this path too.
    EXPECT_THROW(testes->TestarGaveta(int(TVOZaPosPrinterModelo::ppEscPosEpson), QStringLiteral("FILE:/nao/existe/g.prn")),
                 std::exception);
    EXPECT_FALSE(menu->VOZaPosPrinter1->Ativo());
    // Without the main window there is no printer to borrow: said, not crashed.
    TTestesDispositivos semJanela(nullptr);
    // The printer belongs to the main window, and here there is none: both tests have to raise
    // plat::Erro instead of following a null pointer.
    EXPECT_THROW(semJanela.TestarGaveta(1, QStringLiteral("FILE:") + pasta() + QStringLiteral("/x.prn")), plat::Erro);
    EXPECT_THROW(semJanela.TestarImpressao(QStringLiteral("BAR"), QStringLiteral("Bar"), TTestesDispositivos::ModoEscPos),
                 plat::Erro);
}

// ---- Scale ----------------------------------------------------------------------------------------

class TesteBalanca : public TestesDispositivos {
protected:
    // After the main window, which maps the COM ports from the settings when it starts.
    void SetUp() override
    {
        // The base class goes first, so that the port mapping of the main window is done before
        // the emulator's port comes into being.
        TestesDispositivos::SetUp();
        m_emu = std::make_unique<EmuladorBalanca>();
    }
    void TearDown() override
    {
        // Closed before the base class takes down the object that was reading from it, the reverse
        // of SetUp.
        m_emu.reset();
        TestesDispositivos::TearDown();
    }

    // The line as typed on screen: a Toledo on the emulator's port.
    TConfigBalanca tela() const
    {
        // A complete, valid set of values. Tests that want an error change one field of the copy
        // they get, so the cause of the error is known.
        TConfigBalanca c;
        c.modelo = int(balToledo);
        c.dados = QStringLiteral("8");
        c.baud = QStringLiteral("9600");
        c.porta = emu().porta();
        return c;
    }

    // The member is a pointer because the emulator may only be created in SetUp, after the main
    // window.
    EmuladorBalanca& emu() const { return *m_emu; }

private:
    std::unique_ptr<EmuladorBalanca> m_emu;
};

// Runs one reading per possible reply and checks the weight field, the readable reply and the
// message. Since the stored settings name another scale, it also shows that the values passed in
// are the ones used.
TEST_F(TesteBalanca, CadaResultadoComSuaMensagem)
{
    // What is saved names another scale on a port that does not exist: the screen's values are used.
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigInteiro(QStringLiteral("CBBALANCAMODELO"), int(balFilizola), cfg);
    GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), QStringLiteral("COM7"), cfg);
    // The five digits are a weight with three decimals, so 01250 is 1,250. In the readable form
    // the control bytes 2 and 3 become #2 and #3 and each character is followed by a space. No
    // reply at all is given as nullopt. The timeouts "x" and "" are no numbers and must not stop
    // the reading.
    const struct {
        const char* caso;
        std::optional<QByteArray> resposta;
        const char* timeout;
        QString peso, legivel, mensagem;
    } casos[] = {
        {"weight", QByteArray("\x02" "01250\x03"), "3000", QStringLiteral("1,250"), QStringLiteral("#2 0 1 2 5 0 #3 "),
         QStringLiteral("Leitura OK !")},
        // A status is no weight: the field stays empty and the message says what happened.
        {"overweight", QByteArray("\x02SSSSS\x03"), "3000", QString(), QStringLiteral("#2 S S S S S #3 "),
         QStringLiteral("Sobrepeso !")},
        {"negative", QByteArray("\x02NNNNN\x03"), "x", QString(), QStringLiteral("#2 N N N N N #3 "),
         QStringLiteral("Peso Negativo !")},
        {"unstable", QByteArray("\x02IIIII\x03"), "", QString(), QStringLiteral("#2 I I I I I #3 "),
         QStringLiteral("Peso Instavel ! \r\nTente Nova Leitura")},
        {"no usable reply", QByteArray("\x02XXXXX\x03"), "3000", QStringLiteral("0,000"), QStringLiteral("#2 X X X X X #3 "),
         QStringLiteral("TimeOut !\r\nColoque o produto sobre a Balança!")},
        // The port's read error (-9, the wait included): the scale did not answer.
        {"no answer", std::nullopt, "300", QString(), QString(),
         QStringLiteral("Erro de comunicação! Verifique se a balança está ligada e conectada ao computador e se as "
                        "configurações estão corretas.")},
    };
    QPushButton botao;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The reply is queued before the reading starts, because TestarBalanca returns only once
        // the reading is over.
        emu().responder({c.resposta});
        const TLeituraBalanca l = testes->TestarBalanca(tela(), QString::fromLatin1(c.timeout), &botao);
        // True even when the scale stayed silent: the port was opened and read, and the message
        // tells how it went. It is false when the test could not be carried out.
        EXPECT_TRUE(l.lido);
        EXPECT_EQ(l.peso, c.peso);
        EXPECT_EQ(l.resposta, c.legivel);
        EXPECT_EQ(l.mensagem, c.mensagem);
        // The button is disabled during a reading at most. Whatever the reply was, it has to be
        // usable again and the port closed, otherwise the next pass could not open it.
        EXPECT_TRUE(botao.isEnabled());
        EXPECT_FALSE(testes->Balanca()->Ativo());
    }
    // The component keeps the last values it was given, which are those of the screen and not the
    // stored model or COM7.
    EXPECT_EQ(testes->Balanca()->Modelo(), balToledo);
    EXPECT_EQ(testes->Balanca()->Porta(), emu().porta());
    // One log per day, with the date in the file's name.
    const QString log = plat::CaminhoPrograma(
        QStringLiteral("Log/Balanca/Balanca_%1.log").arg(plat::Hoje().toString(QStringLiteral("ddMMyyyy"))));
    EXPECT_EQ(testes->Balanca()->ArqLOG(), log);
    EXPECT_TRUE(QFile::exists(log));
    // Nothing was saved.
    EXPECT_EQ(LerConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), cfg), QStringLiteral("COM7"));
    // The stored values are as they were before: testing is not saving.
    EXPECT_EQ(LerConfigInteiro(QStringLiteral("CBBALANCAMODELO"), cfg, 0), int(balFilizola));
}

// Every result of a reading, its weight field and its message (the table screens' test breaks the
// lines with "\n" instead).
TEST(MensagemLeituraBalanca, PesoOuUltimoLido)
{
    // The advice shared by the results -9 and -3, which differ only in the sentence before it.
    const QString verifique = QStringLiteral(" Verifique se a balança está ligada e conectada ao computador e se as "
                                             "configurações estão corretas.");
    // The weight alone decides the field: negative codes leave it empty. The message also needs
    // the last value read: a weight of 0 after a -1 is an unstable scale, while 0 after 0 is a
    // timeout.
    const struct {
        const char* peso;
        const char* ultimo;
        QString campo;
        QString mensagem;
    } casos[] = {
        {"1.25", "1.25", QStringLiteral("1,250"), QStringLiteral("Leitura OK !")},
        {"0", "-1", QStringLiteral("0,000"), QStringLiteral("Peso Instavel ! \r\nTente Nova Leitura")},
        {"0", "0", QStringLiteral("0,000"), QStringLiteral("TimeOut !\r\nColoque o produto sobre a Balança!")},
        {"-1", "-1", QString(), QStringLiteral("Peso Instavel ! \r\nTente Nova Leitura")},
        {"-2", "-2", QString(), QStringLiteral("Peso Negativo !")},
        {"-9", "-9", QString(), QStringLiteral("Erro de comunicação!") + verifique},
        {"-10", "-10", QString(), QStringLiteral("Sobrepeso !")},
        {"-3", "-3", QString(), QStringLiteral("Erro não identificado!") + verifique},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ultimo);
        // The line break is passed in, because the callers of this message do not agree on which
        // one to use.
        EXPECT_EQ(PesoTesteBalanca(testsupport::D(c.peso)), c.campo);
        EXPECT_EQ(MensagemTesteBalanca(testsupport::D(c.peso), testsupport::D(c.ultimo), QStringLiteral("\r\n")),
                  c.mensagem);
    }
    // Spaces around the number are ignored, and a text that is no number gives 2000 milliseconds.
    EXPECT_EQ(TTestesDispositivos::TempoLeituraBalanca(QStringLiteral(" 1500 ")), 1500);
    EXPECT_EQ(TTestesDispositivos::TempoLeituraBalanca(QStringLiteral("dois")), 2000);
}

// A line the port refuses, or a text that is no number, shows the error with its details; the button
// comes back and the next test runs.
TEST_F(TesteBalanca, ErroMostradoEOTesteContinuaUsavel)
{
    // Each case spoils one field through a small function. Lambdas without a capture convert to
    // plain function pointers, so the table needs nothing more. An empty detail means that the
    // rest of the text is left open, since the end of a string matches the empty one.
    const struct {
        const char* caso;
        void (*mudar)(TConfigBalanca&);
        const char* detalhe;
    } casos[] = {
        {"no such port", [](TConfigBalanca& c) { c.porta = QStringLiteral("COM7"); }, ""},
        {"baud not a number", [](TConfigBalanca& c) { c.baud = QStringLiteral("rápido"); }, "Baud rate inválido: rápido"},
        {"data bits refused", [](TConfigBalanca& c) { c.dados = QStringLiteral("9"); }, ""},
    };
    QPushButton botao;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A fresh copy for each case, so that the errors do not add up.
        TConfigBalanca config = tela();
        c.mudar(config);
        RespondedorTeste r;
        r.esperar();
        const TLeituraBalanca l = testes->TestarBalanca(config, QStringLiteral("300"), &botao);
        // Tells the caller that there is nothing to show, which is how the panel knows to keep the
        // previous reading.
        EXPECT_FALSE(l.lido);
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_TRUE(r.mensagens().first().texto.startsWith(
            QStringLiteral("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n")));
        EXPECT_TRUE(r.mensagens().first().texto.endsWith(QString::fromUtf8(c.detalhe)));
        EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Erro);
        EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("Atenção"));
        EXPECT_TRUE(botao.isEnabled());
        EXPECT_FALSE(testes->Balanca()->Ativo());
    }
    // The same object and button once more, now with good values: 00450 reads as 0,450, so the
    // three errors left nothing open or locked.
    emu().responder({QByteArray("\x02" "00450\x03")});
    EXPECT_EQ(testes->TestarBalanca(tela(), QStringLiteral("3000"), &botao).peso, QStringLiteral("0,450"));
}

// On the settings form itself: each test takes what is on screen and nothing is saved.
TEST_F(TesteBalanca, NoFormularioDeConfiguracao)
{
    const QString cfg = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), QStringLiteral("COM7"), cfg);
    // The file as it stood before the tests, compared byte for byte at the end.
    const QByteArray antes = lerArquivo(cfg);
    TfrmConfiguracao f(nullptr, true, -1, false);
    f.show();
    f.executarFormShow();
    // Adds the test buttons to the form's existing groups and connects them. The ownership checks
    // below make sure that each button sits in the group it belongs to.
    TPainelTestesDispositivos* p = LigarTestesDispositivos(f, menu.get());
    ASSERT_EQ(p->btTestarImpressao.size(), 8);
    EXPECT_TRUE(f.gbImpressoras.value(QStringLiteral("SALAO"))->isAncestorOf(p->btTestarImpressao.value(QStringLiteral("SALAO"))));
    EXPECT_TRUE(f.gbBalanca->isAncestorOf(p->btTestarBalanca));
    EXPECT_TRUE(f.gbGaveta->isAncestorOf(p->btTestarGaveta));
    EXPECT_TRUE(f.gbIdentificadorChamada->isAncestorOf(p->btTestarIdentificador));

    // "Salão" in graphic mode on the queue chosen for it; then in ESC/POS on its printer file.
    f.cbImpressoras.value(QStringLiteral("SALAO"))->setCurrentText(QStringLiteral("Fila Salão"));
    // The mode of SALAO is held by the option group named CXMODOIMPCOZINHA2. The names do not
    // match, but the two clicks below show that this group steers the role.
    f.Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPCOZINHA2"))->definirIndice(0);
    p->btTestarImpressao.value(QStringLiteral("SALAO"))->click();
    ASSERT_EQ(spooler.trabalhos.size(), 1);
    EXPECT_EQ(spooler.trabalhos[0].fila, QStringLiteral("Fila Salão"));
    EXPECT_EQ(spooler.trabalhos[0].variaveis.value(QStringLiteral("sImpressoraLocal")).toString(), QStringLiteral("SALAO"));
    // Written between the two clicks: the graphic print did not need the printer file, the ESC/POS
    // one does.
    const QString saida = escreverImpressora(QStringLiteral("SALAO"));
    f.Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPCOZINHA2"))->definirIndice(TTestesDispositivos::ModoEscPos);
    p->btTestarImpressao.value(QStringLiteral("SALAO"))->click();
    // The queue's name still appears on the ESC/POS page, but as text in Windows-1252, where the
    // "ã" is the byte E3.
    EXPECT_TRUE(lerArquivo(saida).contains("Impressora: Fila Sal\xE3o\nLocal: SALAO\n"));

    // "Configurar" of "Bar" in graphic mode: the notice, then the set-up of BAR.
    QStringList abertas;
    plat::RegistrarManipuladorModal(QStringLiteral("TFrmPosPrinterConfig"), [&](QDialog* d) {
        abertas << static_cast<TFrmPosPrinterConfig*>(d)->NomeImpressora();
        return int(QDialog::Rejected);
    });
    f.Controle<TGrupoOpcoes>(QStringLiteral("CXMODOIMPBAR"))->definirIndice(0);
    {
        // The block ends the collector of messages before the next steps, which are expected to
        // show none.
        RespondedorTeste r;
        r.esperar();
        f.findChild<QPushButton*>(QStringLiteral("btImpressoraBAR"))->click();
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral(
                                  "As configurações a seguir somente tem efeito para a impressora no modo ESC/POS!")});
    }
    EXPECT_EQ(abertas, QStringList{QStringLiteral("BAR")});

    // The drawer and the scale with the values typed.
    f.Controle<QCheckBox>(QStringLiteral("CKUTILIZAGAVETA"))->setChecked(true);
    f.Controle<QCheckBox>(QStringLiteral("CKUTILIZABALANCA"))->setChecked(true);
    f.cbModeloImpGaveta->setCurrentIndex(int(TVOZaPosPrinterModelo::ppEscBematech));
    // Works because the box can be edited: on a fixed list Qt ignores a text that is not one of
    // the items.
    f.Controle<QComboBox>(QStringLiteral("CBPORTAIMPGAVETA"))->setCurrentText(QStringLiteral("FILE:") + pasta() + QStringLiteral("/g.prn"));
    p->btTestarGaveta->click();
    EXPECT_TRUE(lerArquivo(pasta() + QStringLiteral("/g.prn")).endsWith(QByteArray("\x1Bv\xC8", 3)));
    f.cbBalancaModelo->setCurrentIndex(int(balToledo));
    f.Controle<QComboBox>(QStringLiteral("CBBALANCAPORTASERIAL"))->setCurrentText(emu().porta());
    f.Controle<QComboBox>(QStringLiteral("CBBALANCABAUD"))->setCurrentText(QStringLiteral("9600"));
    f.Controle<QComboBox>(QStringLiteral("CBBALANCADATABITS"))->setCurrentText(QStringLiteral("8"));
    emu().responder({QByteArray("\x02" "02000\x03")});
    p->btTestarBalanca->click();
    // 02000 from the scale is 2,000 with three decimals.
    EXPECT_EQ(p->sttPeso->text(), QStringLiteral("2,000"));
    EXPECT_EQ(p->mmBalanca->toPlainText(), QStringLiteral("Leitura OK !"));

    // The caller-ID line typed.
    ParPty pty;
    f.Controle<QCheckBox>(QStringLiteral("CKUTILIZAIDCHAMADA"))->setChecked(true);
    f.Controle<QLineEdit>(QStringLiteral("EDPORTAIDCHAMADA"))->setText(pty.caminho);
    f.Controle<QComboBox>(QStringLiteral("CBBAUDIDCHAMADA"))->setCurrentText(QStringLiteral("9600"));
    f.Controle<QCheckBox>(QStringLiteral("CKIGNORADDDIDCHAMADA"))->setChecked(true);
    p->btTestarIdentificador->click();
    // The panel is given CR LF, but QPlainTextEdit returns its lines joined by a line feed alone.
    EXPECT_EQ(p->mmIdentificador->toPlainText(), QStringLiteral("Configuração OK!\nAguardando chamada"));
    pty.enviar("11987654321E\r\n");
    // The call reaches the memo through the event loop, so it has to be waited for. The area code
    // 11 is gone because the box to ignore it was checked above.
    EXPECT_TRUE(aguardar([&] { return p->mmIdentificador->toPlainText() == QStringLiteral("Chamada identificada\n987654321"); }))
        << p->mmIdentificador->toPlainText().toStdString();

    // Nothing of it was saved.
    EXPECT_EQ(lerArquivo(cfg), antes);
}

// ---- Caller ID ------------------------------------------------------------------------------------


TEST_F(TestesDispositivos, IdentificadorComOsTextosDaTela)
{
    // The "E" closes a complete number: the same digits without it are reported as a private
    // number. With the option on, the first two digits are dropped, so 11987654321 becomes
    // 987654321.
    const struct {
        const char* caso;
        QByteArray linha;
        bool ignora_ddd;
        QString memo;
    } casos[] = {
        {"eleven digits", "11987654321E\r\n", false, QStringLiteral("Chamada identificada\r\n11987654321")},
        {"DDD dropped", "11987654321E\r\n", true, QStringLiteral("Chamada identificada\r\n987654321")},
        {"no E", "11987654321\r\n", false, QStringLiteral("Chamada identificada\r\nNÚMERO PRIVADO")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ParPty pty;
        QStringList memo;
        // The result comes later, from the line's events, so it is delivered through this
        // callback. It writes to a local list, which is why the line is closed at the end of each
        // pass.
        testes->aoIdentificar = [&](const QString& t) { memo << t; };
        // In order: port, speed, data bits, stop bits, parity, flow control, and whether to drop
        // the area code. They are the texts as typed, converted by the test itself.
        TTextosIdentificador t{pty.caminho, QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("1"),
                               QStringLiteral("None"), QStringLiteral("None"), c.ignora_ddd};
        EXPECT_EQ(testes->TestarIdentificador(t), QStringLiteral("Configuração OK!\r\nAguardando chamada"));
        pty.enviar(c.linha);
        EXPECT_TRUE(aguardar([&] { return !memo.isEmpty(); }));
        // The condition never holds, so this waits 400 ms more. A call reported twice would add a
        // second text in that time and fail the comparison below.
        aguardar([] { return false; }, 400);
        EXPECT_EQ(memo, QStringList{c.memo});
        // Frees the port while the pseudo-terminal still exists; the next pass opens another one.
        testes->FecharIdentificador();
    }
}

// Four ways in which the caller-ID line cannot be opened. The method does not throw: the short
// text goes to the memo and the reason into a message box.
TEST_F(TestesDispositivos, IdentificadorQueNaoAbreDizPorque)
{
    // Fields left empty cause no error of their own: the third case has no speed, and the refusal
    // still names the flow control. For the port that does not exist the reason is left open.
    const struct {
        const char* caso;
        TTextosIdentificador textos;
        QString detalhe;
    } casos[] = {
        {"missing port", {QStringLiteral("/dev/kestrunova-sem-porta"), QStringLiteral("9600"), {}, {}, {}, {}, false}, {}},
        {"unknown parity", {QStringLiteral("/dev/tty"), QStringLiteral("9600"), {}, {}, QStringLiteral("Nenhuma"), {}, false},
         QStringLiteral("Paridade inválida: Nenhuma")},
        {"unknown flow control", {QStringLiteral("/dev/tty"), {}, {}, {}, {}, QStringLiteral("RTS"), false},
         QStringLiteral("Controle de fluxo inválido: RTS")},
        {"unknown baud", {QStringLiteral("/dev/tty"), QStringLiteral("br9600"), {}, {}, {}, {}, false},
         QStringLiteral("Velocidade inválida: br9600")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        RespondedorTeste r;
        r.esperar();
        EXPECT_EQ(testes->TestarIdentificador(c.textos), QStringLiteral("Erro de configuração"));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_TRUE(r.mensagens().first().texto.startsWith(
            QStringLiteral("Erro ao iniciar o identificador de chamada! Detalhes:\r\n")));
        EXPECT_TRUE(r.mensagens().first().texto.endsWith(c.detalhe)) << r.mensagens().first().texto.toStdString();
        // A warning here, while the scale's test reports its failures with the error icon.
        EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Aviso);
        EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("Atenção"));
    }
}


// ---- The buttons on the form ----------------------------------------------------------------------

// A stand-in of the settings form: the groups and the fields the tests read, as plain widgets.
class PainelTestes : public TesteBalanca {
protected:
    void SetUp() override
    {
        // First the base, because the window and the emulator's port are used further down.
        TesteBalanca::SetUp();
        // Makes a group box owned by the form, with a form layout already set for the buttons to
        // be added to.
        auto grupo = [this](const char* nome) {
            auto* g = new QGroupBox(QString::fromLatin1(nome), &form);
            new QFormLayout(g);
            return g;
        };
        // Only two roles, so the panel must build its print buttons from this map and not from a
        // fixed list.
        tela.gruposImpressora = {{QStringLiteral("SALAO"), grupo("Salão")}, {QStringLiteral("BAR"), grupo("Bar")}};
        configurarSalao = new QPushButton(&form);
        // Plays the part of the handler that the form had on this button; its counter shows
        // whether a click still reaches it.
        QObject::connect(configurarSalao, &QPushButton::clicked, [this] { ++configuracoesAntigas; });
        tela.botoesConfigurar = {{QStringLiteral("SALAO"), configurarSalao}};
        // The values are handed over as functions and not as copies, so the panel reads them at
        // each click. The tests rely on it when they change the maps after the panel was built.
        tela.impressora = [this](const QString& papel) { return filas.value(papel); };
        // A role that is not in the map gives 0, the graphic mode, so tests that set no mode print
        // to the recorder.
        tela.modo = [this](const QString& papel) { return modos.value(papel); };
        tela.grupoGaveta = grupo("Gaveta");
        tela.modeloGaveta = [] { return int(TVOZaPosPrinterModelo::ppEscPosEpson); };
        tela.portaGaveta = [this] { return portaGaveta; };
        tela.grupoBalanca = grupo("Balança");
        tela.balanca = [this] { return tela_balanca; };
        tela.timeoutBalanca = [] { return QStringLiteral("3000"); };
        tela.grupoIdentificador = grupo("Identificador");
        tela.identificador = [this] { return textos; };
        // The class name is needed: in this class the field called "tela" hides the inherited
        // method of that name.
        tela_balanca = TesteBalanca::tela();
        // Called last, when the groups, buttons and functions are in place.
        painel = LigarTestesDispositivos(tela, menu.get(), &form);
    }

    QWidget form;
    TTelaDispositivos tela;
    TPainelTestesDispositivos* painel = nullptr;
    QPushButton* configurarSalao = nullptr;
    // Counts clicks that still arrive at the button's earlier handler; it should stay at 0.
    int configuracoesAntigas = 0;
    QMap<QString, QString> filas;
    QMap<QString, int> modos;
    QString portaGaveta;
    TConfigBalanca tela_balanca;
    TTextosIdentificador textos;
};

TEST_F(PainelTestes, BotoesNosGruposComOsValoresDaTela)
{
    // One button for each group given in SetUp.
    ASSERT_EQ(painel->btTestarImpressao.size(), 2);
    EXPECT_EQ(painel->btTestarImpressao.value(QStringLiteral("SALAO"))->parentWidget(), tela.gruposImpressora.value(QStringLiteral("SALAO")));
    EXPECT_EQ(painel->btTestarImpressao.value(QStringLiteral("BAR"))->text(), QStringLiteral("Testar Impressão"));

    // The printer and mode as shown at the click.
    filas = {{QStringLiteral("SALAO"), QStringLiteral("Laser")}, {QStringLiteral("BAR"), QStringLiteral("Bar 1")}};
    painel->btTestarImpressao.value(QStringLiteral("SALAO"))->click();
    // Changed after the panel was built and after the first click. The job on "Bar 2" proves that
    // the queue is read at the moment of the click.
    filas[QStringLiteral("BAR")] = QStringLiteral("Bar 2");
    painel->btTestarImpressao.value(QStringLiteral("BAR"))->click();
    ASSERT_EQ(spooler.trabalhos.size(), 2);
    EXPECT_EQ(spooler.trabalhos[0].fila, QStringLiteral("Laser"));
    EXPECT_EQ(spooler.trabalhos[1].fila, QStringLiteral("Bar 2"));
    const QString saida = escreverImpressora(QStringLiteral("SALAO"));
    modos[QStringLiteral("SALAO")] = TTestesDispositivos::ModoEscPos;
    painel->btTestarImpressao.value(QStringLiteral("SALAO"))->click();
    // Still two: with the mode now ESC/POS the same button writes to the printer's file instead of
    // the queue.
    EXPECT_EQ(spooler.trabalhos.size(), 2);
    EXPECT_TRUE(lerArquivo(saida).contains("Impressora: Laser\n"));

    // The form's set-up button now gives the notice first, and only once the set-up opens.
    int abertas = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TFrmPosPrinterConfig"), [&](QDialog*) { ++abertas; return int(QDialog::Rejected); });
    // Back to the graphic mode, where the set-up is announced by a notice.
    modos[QStringLiteral("SALAO")] = 0;
    {
        RespondedorTeste r;
        r.esperar();
        configurarSalao->click();
        EXPECT_EQ(r.mensagens().size(), 1);
    }
    // One notice and one set-up for one click. With the earlier handler still connected the set-up
    // would open twice, so the panel has to replace it and not merely add its own.
    EXPECT_EQ(abertas, 1);
    EXPECT_EQ(configuracoesAntigas, 0);

    // The drawer on the port typed.
    portaGaveta = QStringLiteral("FILE:") + pasta() + QStringLiteral("/gaveta.prn");
    // The port was empty when the panel was built and is filled in just before the click.
    painel->btTestarGaveta->click();
    EXPECT_TRUE(lerArquivo(pasta() + QStringLiteral("/gaveta.prn")).endsWith(QByteArray("\x1Bp\x00\x32\xC8", 5)));
    EXPECT_EQ(painel->btTestarGaveta->parentWidget(), tela.grupoGaveta);
}

TEST_F(PainelTestes, BalancaEIdentificadorMostramNoGrupo)
{
    // 00450 with three decimals is 0,450; the reply field shows the same bytes with the control
    // characters spelled out.
    emu().responder({QByteArray("\x02" "00450\x03")});
    painel->btTestarBalanca->click();
    EXPECT_EQ(painel->sttPeso->text(), QStringLiteral("0,450"));
    EXPECT_EQ(painel->sttResposta->text(), QStringLiteral("#2 0 0 4 5 0 #3 "));
    EXPECT_EQ(painel->mmBalanca->toPlainText(), QStringLiteral("Leitura OK !"));
    EXPECT_TRUE(painel->btTestarBalanca->isEnabled());
    EXPECT_EQ(painel->btTestarBalanca->parentWidget(), tela.grupoBalanca);

    // A refused line: the message, and what the last reading showed stays.
    tela_balanca.porta = QStringLiteral("COM7");
    {
        // The block limits this collector to the one error it expects; the caller-ID part has its
        // own.
        RespondedorTeste r;
        r.esperar();
        painel->btTestarBalanca->click();
        EXPECT_EQ(r.mensagens().size(), 1);
    }
    // The scale could not be read, so there is no new weight. The panel leaves the old one instead
    // of blanking it.
    EXPECT_EQ(painel->sttPeso->text(), QStringLiteral("0,450"));
    EXPECT_TRUE(painel->btTestarBalanca->isEnabled());

    ParPty pty;
    textos = {pty.caminho, QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("None"),
              QStringLiteral("None"), true};
    painel->btTestarIdentificador->click();
    // The memo keeps its lines with a plain line feed.
    EXPECT_EQ(painel->mmIdentificador->toPlainText(), QStringLiteral("Configuração OK!\nAguardando chamada"));
    pty.enviar("11987654321E\r\n");
    // The first text in the memo begins with "Configuração", so this waits until it has been
    // replaced by the call.
    EXPECT_TRUE(aguardar([&] { return painel->mmIdentificador->toPlainText().startsWith(QStringLiteral("Chamada")); }));
    EXPECT_EQ(painel->mmIdentificador->toPlainText(), QStringLiteral("Chamada identificada\n987654321"));

    textos.porta = QStringLiteral("/dev/kestrunova-sem-porta");
    RespondedorTeste r;
    r.esperar();
    // The line from the previous step is still open here, and the new test replaces it. The memo
    // must end up with the error and not keep the last call.
    painel->btTestarIdentificador->click();
    EXPECT_EQ(painel->mmIdentificador->toPlainText(), QStringLiteral("Erro de configuração"));
}

}  // namespace
