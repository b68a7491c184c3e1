// The utilities menu of the table screen: the actions the two settings enable, the doors to the cash
// movement and the fiscal screens, the SAT device query through a recording component, and the scale
// test over a real pseudo-terminal.
#include "../devices/tst_VOZaBALEmulador.h"
#include "ConfigArquivo.h"
#include "ConsultaSAT.h"
#include "FixtureApp.h"
#include "frmControleMesaUtilitarios.h"
#include "frmControleMesaUtilitariosBalanca.h"

#include <Abortar.h>
#include <Abortou.h>
#include <PastaPrograma.h>
#include <Relogio.h>
#include <Segredos.h>

#include <VOZaBAL.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using testsupport::Aborta;
using testsupport::RespondedorTeste;

// The tests write settings into the configuration file, build the real menu or scale form, and
// fire its actions directly, without showing a window. Whatever the form reaches outside itself is
// replaced through a global hook: the screens by a recorder, the SAT component by a factory, the
// clock by a manual one. Message boxes are answered and captured by RespondedorTeste, and the
// scale is an emulator whose port name goes into the same settings. Settings must be written
// before the form is built, and the hooks are taken down after each test because they refer to
// objects that die with it.
QString cfg()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

// The screens the menu opens, recorded.
struct FormulariosGravados : IFormulariosUtilitarios {
    // One list for all four doors, with the argument joined to the name, so a single comparison
    // checks which door opened, with what argument and in what order.
    QStringList abertos;
    void MovimentoCaixa(QWidget*, const QString& tipo) override { abertos << QStringLiteral("movimento ") + tipo; }
    void ConsultaVendaSAT(QWidget*) override { abertos << QStringLiteral("vendas SAT"); }
    void MenuFiscalECF(QWidget*) override { abertos << QStringLiteral("menu ECF"); }
    void ReimpressaoCupom(QWidget*, const QString& Modo) override { abertos << QStringLiteral("cupom ") + Modo; }
};

// A SAT component that records what it was given and answers as scripted.
struct SATGravado : IVOZaSAT {
    QStringList chamadas;
    QByteArray codigoAtivacao, assinatura;
    TRespostaSAT roteiro;
    QString erro;  // thrown by ConsultarSAT when not empty
    bool identadoAoPreparar = false;
    int identacaoAoPreparar = 0;

    void DesInicializar() override { chamadas << QStringLiteral("DesInicializar"); }
    void Inicializar() override { chamadas << QStringLiteral("Inicializar"); }
    // Copies the indentation settings at the moment of this call, so a menu that set them only
    // afterwards would fail the test even though the final values were right.
    void InicializaCFe() override
    {
        chamadas << QStringLiteral("InicializaCFe");
        identadoAoPreparar = IdentarXML;
        identacaoAoPreparar = TamanhoIdentacao;
    }
    // Follows a fixed order: log the call, fetch both secrets through the callbacks, then throw or
    // answer. A scripted error therefore leaves Resposta as it was, while the secrets have already
    // been captured.
    void ConsultarSAT() override
    {
        chamadas << QStringLiteral("ConsultarSAT");
        // The callbacks fill the array passed to them. A callback that was not installed is
        // skipped, and the field keeps its previous content.
        if (OnGetcodigoDeAtivacao)
            OnGetcodigoDeAtivacao(codigoAtivacao);
        if (OnGetsignAC)
            OnGetsignAC(assinatura);
        if (!erro.isEmpty())
            throw plat::Erro(erro);
        Resposta = roteiro;
    }
};

class Utilitarios : public TesteApp {
protected:
    // The base fixture is prepared first; the clock is fixed before the test body builds any form.
    void SetUp() override
    {
        TesteApp::SetUp();
        plat::DefinirRelogio(&relogio);
    }
    // The hooks are global, while the factory may capture a test's local by reference and the
    // clock belongs to this fixture. Clearing them here keeps the next test from reaching dead
    // objects, also when an ASSERT ended the body early.
    void TearDown() override
    {
        DefinirFabricaVOZaSAT(nullptr);
        DefinirFormulariosUtilitarios(nullptr);
        plat::DefinirRelogio(nullptr);
        TesteApp::TearDown();
    }

    // A fixed date makes the name of the log file predictable: 17 December 2026 becomes 17122026
    // in the SAT test.
    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 17), QTime(10, 0))};
};

TEST_F(Utilitarios, AcoesHabilitadasPelasConfiguracoes)
{
    // All four combinations, so that an action wired to the other one's setting would show up in
    // the two mixed cases.
    const struct {
        bool gaveta, balanca;
    } casos[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.gaveta << c.balanca);
        GravarConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), c.gaveta, cfg());
        GravarConfigLogico(QStringLiteral("CKUTILIZABALANCA"), c.balanca, cfg());
        // Built inside the loop, after both settings are written, so that each combination is seen
        // by a new form.
        TfrmControleMesaUtilitarios f(nullptr);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Utilitários"));
        EXPECT_EQ(f.acGaveta->isEnabled(), c.gaveta);
        EXPECT_EQ(f.acBalanca->isEnabled(), c.balanca);
        EXPECT_EQ(f.acGaveta->text(), QStringLiteral("Gaveta dinheiro"));
        EXPECT_EQ(f.acBalanca->text(), QStringLiteral("Balança de checkout"));
    }
}

TEST_F(Utilitarios, PortasParaOsFormulariosDeOutrosModulos)
{
    FormulariosGravados gravados;
    DefinirFormulariosUtilitarios(&gravados);
    TfrmControleMesaUtilitarios f(nullptr);
    // The trigger order must match the expected list below. Some actions share a door: reprinting
    // and cancelling a SAT sale both open the SAT sales, and the two non-fiscal reprints both pass
    // I, while the cancellation passes C.
    for (QAction* a : {f.acSangria, f.acSuprimento, f.acReimpressaosat, f.acCancelarsat, f.acImpressorafiscal,
                       f.acCancelarcupomnaofiscal, f.acReimpressaonaofiscal, f.acReimprimirnaofiscal})
        a->trigger();
    EXPECT_EQ(gravados.abertos, QStringList({QStringLiteral("movimento S"), QStringLiteral("movimento E"),
                                             QStringLiteral("vendas SAT"), QStringLiteral("vendas SAT"),
                                             QStringLiteral("menu ECF"), QStringLiteral("cupom C"),
                                             QStringLiteral("cupom I"), QStringLiteral("cupom I")}));
    EXPECT_EQ(f.acSangria->text(), QStringLiteral("Sangria (Retirada de dinheiro)"));
    EXPECT_EQ(f.acSuprimento->text(), QStringLiteral("Suprimento (Entrada no caixa)"));

    // Nothing installed: the module is not there yet, and the menu stays.
    DefinirFormulariosUtilitarios(nullptr);
    RespondedorTeste r;
    r.esperar();
    // The form is the one built while the recorder was installed. The message now expected shows
    // that the menu looks up the installed screens when the action fires, not when it is
    // constructed.
    f.acSangria->trigger();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Módulo ainda não disponível nesta versão.")});
}

TEST_F(Utilitarios, ConsultaSATComAsConfiguracoesEOsSegredosAbertos)
{
    GravarConfigTexto(QStringLiteral("EDSWHCNPJ"), QStringLiteral("11222333000181"), cfg());
    GravarConfigTexto(QStringLiteral("EDCAMINHODLLSAT"), QStringLiteral("/opt/sat/libsat.so"), cfg());
    // Written with a decimal comma and expected further down as the number 0.08.
    GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0,08"), cfg());
    // Stored protected, yet the component must receive the clear text ativa123. The network code
    // and the two passwords below go through the same round trip.
    GravarConfigTexto(QStringLiteral("EDSATCODATIVACAO"), plat::ProtegerSegredo(QStringLiteral("ativa123")), cfg());
    // A value still in clear is accepted.
    GravarConfigTexto(QStringLiteral("EDASSSWH"), QStringLiteral("ASSINATURA-AC"), cfg());
    GravarConfigInteiro(QStringLiteral("RGSATREDETIPOINTER"), 1, cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDESSID"), QStringLiteral("LOJA"), cfg());
    GravarConfigInteiro(QStringLiteral("CBSATREDESEG"), 2, cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDECODIGO"), plat::ProtegerSegredo(QStringLiteral("wifi-chave")), cfg());
    GravarConfigInteiro(QStringLiteral("RGSATREDETIPOLAN"), 1, cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEIP"), QStringLiteral("10.0.0.9"), cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEMASK"), QStringLiteral("255.255.255.0"), cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEGW"), QStringLiteral("10.0.0.1"), cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEDNS1"), QStringLiteral("8.8.8.8"), cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEDNS2"), QStringLiteral("1.1.1.1"), cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEUSUARIO"), QStringLiteral("rede"), cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDESENHA"), plat::ProtegerSegredo(QStringLiteral("senha-rede")), cfg());
    GravarConfigInteiro(QStringLiteral("CBSATREDEPROXY"), 1, cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEPROXYIP"), QStringLiteral("10.0.0.2"), cfg());
    GravarConfigInteiro(QStringLiteral("EDSATREDEPROXYPORTA"), 3128, cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEPROXYUSER"), QStringLiteral("proxy"), cfg());
    GravarConfigTexto(QStringLiteral("EDSATREDEPROXYSENHA"), plat::ProtegerSegredo(QStringLiteral("senha-proxy")), cfg());
    // Has to come after the writes above and before the form is built, since the component is
    // checked against the values loaded here.
    CarregarConfiguracaoConsultaSAT(cfg());
    // Read once: a later change of the file is not seen by this run.
    GravarConfigTexto(QStringLiteral("EDSWHCNPJ"), QStringLiteral("99999999000199"), cfg());

    // A borrowed pointer: ownership leaves with the unique_ptr the factory returns, so it is used
    // here only while the form lives.
    SATGravado* sat = nullptr;
    DefinirFabricaVOZaSAT([&sat] {
        auto s = std::make_unique<SATGravado>();
        sat = s.get();
        return s;
    });
    TfrmControleMesaUtilitarios f(nullptr);
    // The factory must already have run during the form's construction. Stopping here avoids
    // dereferencing a null pointer in the checks that follow.
    ASSERT_TRUE(sat);
    EXPECT_EQ(sat->Modelo, TModeloConsultaSAT::satDinamico_stdcall);
    EXPECT_EQ(sat->NomeDLL, QStringLiteral("/opt/sat/libsat.so"));
    EXPECT_EQ(sat->ArqLOG, plat::CaminhoPrograma(QStringLiteral("Log/LogVoza/LogVoza_17122026.log")));
    EXPECT_TRUE(sat->Config.EhUTF8);
    EXPECT_DOUBLE_EQ(sat->Config.infCFe_versaoDadosEnt, 0.08);
    EXPECT_EQ(sat->Config.ide_CNPJ, QStringLiteral("11222333000181"));
    const TRedeSAT& rede = sat->Rede;
    EXPECT_EQ(rede.tipoInter, 1);
    EXPECT_EQ(rede.SSID, QStringLiteral("LOJA"));
    EXPECT_EQ(rede.seg, 2);
    EXPECT_EQ(rede.codigo, QStringLiteral("wifi-chave"));
    EXPECT_EQ(rede.tipoLan, 1);
    // Compared as one ordered list, so two swapped addresses, such as mask and gateway, fail the
    // test.
    EXPECT_EQ(QStringList({rede.lanIP, rede.lanMask, rede.lanGW, rede.lanDNS1, rede.lanDNS2}),
              QStringList({QStringLiteral("10.0.0.9"), QStringLiteral("255.255.255.0"), QStringLiteral("10.0.0.1"),
                           QStringLiteral("8.8.8.8"), QStringLiteral("1.1.1.1")}));
    EXPECT_EQ(rede.usuario, QStringLiteral("rede"));
    EXPECT_EQ(rede.senha, QStringLiteral("senha-rede"));
    EXPECT_EQ(rede.proxy, 1);
    EXPECT_EQ(rede.proxy_ip, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(rede.proxy_porta, 3128);
    EXPECT_EQ(rede.proxy_user, QStringLiteral("proxy"));
    EXPECT_EQ(rede.proxy_senha, QStringLiteral("senha-proxy"));

    // The device's message is shown whatever its code.
    for (const TRespostaSAT& resposta : {TRespostaSAT{8000, QStringLiteral("SAT em operação")},
                                         TRespostaSAT{8098, QStringLiteral("SAT em processamento. Tente novamente.")}}) {
        SCOPED_TRACE(resposta.codigoDeRetorno);
        sat->roteiro = resposta;
        // The same component serves both passes; without clearing, the second would still hold the
        // four calls of the first.
        sat->chamadas.clear();
        RespondedorTeste r;
        r.esperar();
        f.acConsultarSat->trigger();
        EXPECT_EQ(r.textos(), QStringList{resposta.mensagemRetorno});
        // The exact sequence matters: the component is shut down before being initialized, and the
        // CFe is prepared before the query.
        EXPECT_EQ(sat->chamadas, QStringList({QStringLiteral("DesInicializar"), QStringLiteral("Inicializar"),
                                              QStringLiteral("InicializaCFe"), QStringLiteral("ConsultarSAT")}));
        EXPECT_TRUE(sat->identadoAoPreparar);
        EXPECT_EQ(sat->identacaoAoPreparar, 3);
        EXPECT_EQ(sat->codigoAtivacao, QByteArray("ativa123"));
        EXPECT_EQ(sat->assinatura, QByteArray("ASSINATURA-AC"));
    }

    // A device error is told in a message box.
    sat->erro = QStringLiteral("Erro ao comunicar com o SAT");
    RespondedorTeste r;
    r.esperar();
    f.acConsultarSat->trigger();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Erro ao comunicar com o SAT")});
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Erro);
}

TEST_F(Utilitarios, SATProvisorioDizQueNaoHaBiblioteca)
{
    DefinirFabricaVOZaSAT([] { return std::make_unique<TVOZaSATProvisorio>(); });
    TfrmControleMesaUtilitarios f(nullptr);
    RespondedorTeste r;
    r.esperar();
    f.acConsultarSat->trigger();
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Biblioteca SAT não disponível nesta versão.")});
}

class Balanca : public Utilitarios {
protected:
    // Writes a complete, valid scale setup pointing at the emulator's port. A timeout of 0 or less
    // is stored as empty text, which stands for a timeout nobody configured; the form then reads
    // it as 0.
    void configurar(int timeout)
    {
        GravarConfigLogico(QStringLiteral("CKUTILIZABALANCA"), true, cfg());
        GravarConfigInteiro(QStringLiteral("CBBALANCAMODELO"), 2, cfg());
        GravarConfigTexto(QStringLiteral("CBBALANCADATABITS"), QStringLiteral("8"), cfg());
        GravarConfigTexto(QStringLiteral("CBBALANCABAUD"), QStringLiteral("9600"), cfg());
        GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), emu.porta(), cfg());
        if (timeout > 0)
            GravarConfigInteiro(QStringLiteral("EDBALANCATIMEOUT"), timeout, cfg());
        else
            GravarConfigTexto(QStringLiteral("EDBALANCATIMEOUT"), QString(), cfg());
    }

    EmuladorBalanca emu;
};

TEST_F(Balanca, CadaResultadoComSuaMensagemEARespostaLegivel)
{
    configurar(3000);
    TfrmControleMesaUtilitariosBalanca f(nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Testar Balança"));
    EXPECT_TRUE(QDir(plat::CaminhoPrograma(QStringLiteral("Log/Balanca"))).exists());
    // A reply is byte 2, five characters and byte 3. The digits 00450 become 0,450, with three
    // decimals, and the readable form shows control bytes as # plus their number, with a space
    // after every item. The weight literal is split after \x02 because the digits that follow
    // would otherwise be read as part of the hex escape.
    const struct {
        const char* caso;
        QByteArray resposta;
        QString peso;
        QString legivel;
        QString mensagem;
    } casos[] = {
        {"weight", QByteArray("\x02" "00450\x03"), QStringLiteral("0,450"), QStringLiteral("#2 0 0 4 5 0 #3 "),
         QStringLiteral("Leitura OK !")},
        // A status is no weight: the field stays empty and the message says what happened.
        {"unstable", QByteArray("\x02IIIII\x03"), QString(), QStringLiteral("#2 I I I I I #3 "),
         QStringLiteral("Peso Instavel ! \nTente Nova Leitura")},
        {"negative", QByteArray("\x02NNNNN\x03"), QString(), QStringLiteral("#2 N N N N N #3 "),
         QStringLiteral("Peso Negativo !")},
        {"overweight", QByteArray("\x02SSSSS\x03"), QString(), QStringLiteral("#2 S S S S S #3 "),
         QStringLiteral("Sobrepeso !")},
    };
    // One form serves all the cases, with the valid weight first. The empty field expected for the
    // unstable reading thus also proves that the earlier 0,450 was cleared.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        emu.responder({c.resposta});
        f.btBalancaLerPesoClick();
        EXPECT_EQ(f.sttPeso->text(), c.peso);
        EXPECT_EQ(f.sttResposta->text(), c.legivel);
        EXPECT_EQ(f.Memo1->toPlainText(), c.mensagem);
        EXPECT_TRUE(f.btBalancaLerPeso->isEnabled());
        // The port must be closed after the reading, whatever its result, so that the next click
        // can open it again.
        EXPECT_FALSE(f.VOZaBAL1->Ativo());
    }
    EXPECT_EQ(f.ItimeOutBalanca, 3000);
}

TEST_F(Balanca, TempoDeEsperaTemPiso)
{
    // The floor is not a plain minimum: values up to 1000 are replaced by 2000, while 1001 is kept
    // although it is below 2000.
    for (const auto& [configurado, usado] : {std::pair{0, 2000}, std::pair{500, 2000}, std::pair{1000, 2000},
                                             std::pair{1001, 1001}, std::pair{3000, 3000}}) {
        SCOPED_TRACE(configurado);
        configurar(configurado);
        TfrmControleMesaUtilitariosBalanca f(nullptr);
        // Construction keeps the configured value untouched; the floor is applied by the click, as
        // the second check shows.
        EXPECT_EQ(f.ItimeOutBalanca, configurado);
        emu.responder({QByteArray("\x02" "00100\x03")});
        f.btBalancaLerPesoClick();
        EXPECT_EQ(f.ItimeOutBalanca, usado);
    }
}

TEST_F(Balanca, ConfiguracaoFaltandoNaoAbreOTeste)
{
    configurar(0);
    const struct {
        const char* caso;
        const char* chave;
        QString valor;
    } casos[] = {
        {"no data bits", "CBBALANCADATABITS", QString()},
        {"data bits not a number", "CBBALANCADATABITS", QStringLiteral("oito")},
        {"no baud", "CBBALANCABAUD", QString()},
        {"baud refused", "CBBALANCABAUD", QStringLiteral("10")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Restores the whole setup in each pass, so that just the key under test is broken.
        // Otherwise the data bits spoiled by the second case would still be wrong in the baud
        // cases.
        configurar(0);
        GravarConfigTexto(QString::fromLatin1(c.chave), c.valor, cfg());
        RespondedorTeste r;
        r.esperar();
        std::unique_ptr<TfrmControleMesaUtilitariosBalanca> f;
        // The constructor aborts by exception, so the assignment never happens and the pointer
        // stays null.
        EXPECT_TRUE(Aborta([&] { f = std::make_unique<TfrmControleMesaUtilitariosBalanca>(nullptr); }));
        EXPECT_FALSE(f);
        ASSERT_EQ(r.mensagens().size(), 1);
        // The message must name the offending key, which tells the user what to correct.
        EXPECT_TRUE(r.mensagens().at(0).texto.contains(QString::fromLatin1(c.chave))) << r.mensagens().at(0).texto.toStdString();
    }
}

TEST_F(Balanca, ErroDaPortaMostradoComOsDetalhes)
{
    configurar(0);
    // Must follow configurar, which writes the emulator's port to this same key.
    GravarConfigTexto(QStringLiteral("CBBALANCAPORTASERIAL"), QStringLiteral("COM7"), cfg());
    TfrmControleMesaUtilitariosBalanca f(nullptr);
    RespondedorTeste r;
    r.esperar();
    // The form opens normally with a bad port; the error appears only when the reading is
    // attempted.
    f.btBalancaLerPesoClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    // Just the fixed beginning is compared, because the details after it depend on the error
    // raised by the port.
    EXPECT_TRUE(r.mensagens().at(0).texto.startsWith(
        QStringLiteral("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n")));
    EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
    // The button has to be usable again after the failure, so the user can retry.
    EXPECT_TRUE(f.btBalancaLerPeso->isEnabled());
}

}  // namespace
