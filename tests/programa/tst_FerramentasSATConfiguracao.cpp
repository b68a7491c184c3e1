// The settings form's SAT tools on the fake SAT device: each button sets the form's own SAT
// component up from the saved settings with the screen's SAT / MF-e choice and the company row as
// shown, and shows the device's answer; the end-to-end test sends the sample sale and reads the
// device's CF-e back, "Erro:" when the device refuses it; "Imprimir Extrato" prints that CF-e on
// the receipt the saved settings choose; an MF-e chosen on screen goes through the Integrador's
// saved folders even while the saved choice is still the SAT; the network groups follow the choices.
#include "FerramentasFiscaisConfiguracao.h"
#include "FerramentasSATConfiguracao.h"
#include "FixtureApp.h"

#include <DispositivoMFeFalso.h>
#include <IntegradorFalsoTeste.h>
#include <RespondedorTeste.h>
#include <SATFalso.h>

#include <ConfigArquivo.h>
#include <ConfigSAT.h>
#include <GrupoOpcoes.h>
#include <ImpressaoRelatorio.h>
#include <IntegradorAplicacao.h>
#include <Relogio.h>
#include <VOZaPosPrinter.h>
#include <VOZaSAT.h>
#include <VOZaSATExtratoESCPOS.h>
#include <VOZaSATExtratoFortes.h>
#include <frmConfiguracao.h>
#include <frmLogAparelho.h>
#include <vovCFe.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using testsupport::RespondedorTeste;

namespace {

std::string txtSAT(const QString& t)
{
    return t.toStdString();
}

// The report queue of the report receipt: counts what it prints.
struct FilaExtrato : plat::IImpressaoRelatorio {
    int impressos = 0;
    void imprimir(const plat::TRelatorio&, const QString&, int copias) override { impressos += copias; }
    bool visualizar(const plat::TRelatorio&, const QString&, int) override { return false; }
};

class FerramentasSAT : public TesteApp {
protected:
    void SetUp() override
    {
        TesteApp::SetUp();
        inserirEmpresa(1, QStringLiteral("RESTAURANTE BOM"));
        banco->executar(QStringLiteral(
            "insert into regime_tributario (crt_codigo, crt_descricao) values (1, 'Simples Nacional'), (3, 'Regime Normal');"
            "update empresas set emp_012 = 1, emp_004 = '11.222.333/0001-81', emp_005 = '111.222.333.444', emp_006 = '12345',"
            " crt_codigo = 3 where emp_001 = 1"));
        Projeto.iEmp = 1;
        Projeto.iUsuario = 1;
        inteiro("RGTIPOSISSAT", 0);
        texto("EDCAMINHODLLSAT", QString::fromStdString(satfalso::CaminhoBiblioteca()));
        texto("EDSATVERSAOLAYOUT", QStringLiteral("0.08"));
        texto("EDSWHCNPJ", QStringLiteral("16716114000172"));
        texto("EDASSSWH", plat::ProtegerSegredo(QStringLiteral("ASSINATURA-DO-AC")));
        texto("EDSATCODATIVACAO", plat::ProtegerSegredo(QStringLiteral("12345678")));
        IniciarConfiguracaoSAT();
    }
    void TearDown() override
    {
        form.reset();
        plat::DefinirImpressaoRelatorio(nullptr);
        plat::DefinirRelogio(nullptr);
        FinalizarConfiguracaoSAT();
        // The run's Integrador keeps no folder of this test's.
        IntegradorAplicacao().PastaInput.clear();
        IntegradorAplicacao().PastaOutput.clear();
        IntegradorAplicacao().TimeOutSegundos = 0;
        TesteApp::TearDown();
    }
    QString cfg() const { return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")); }
    void texto(const char* chave, const QString& valor) { GravarConfigTexto(QString::fromLatin1(chave), valor, cfg()); }
    void inteiro(const char* chave, int valor) { GravarConfigInteiro(QString::fromLatin1(chave), valor, cfg()); }

    programa::TFerramentasSATConfiguracao& abrir()
    {
        form = std::make_unique<TfrmConfiguracao>(nullptr, true, -1, false);
        form->show();
        form->executarFormShow();
        ferramentas = programa::LigarFerramentasFiscais(*form);
        EXPECT_NE(ferramentas.sat, nullptr);
        return *ferramentas.sat;
    }
    // Clicks a button and returns what it showed.
    QStringList clicar(QPushButton* b, int mensagens = 1)
    {
        RespondedorTeste r;
        r.esperar(mensagens);
        b->click();
        return r.textos();
    }

    satfalso::TSATFalso dispositivo;
    std::unique_ptr<TfrmConfiguracao> form;
    programa::TFerramentasFiscais ferramentas;
};

}  // namespace

TEST_F(FerramentasSAT, BotoesNoDispositivo)
{
    programa::TFerramentasSATConfiguracao& t = abrir();
    ASSERT_NE(t.gbControlesSAT, nullptr);
    EXPECT_EQ(t.gbControlesSAT->title(), QStringLiteral("Controles Aparelho SAT"));
    EXPECT_TRUE(form->pagina(TfrmConfiguracao::pgSAT)->isAncestorOf(t.gbControlesSAT));
    QPushButton* const botoes[] = {t.btnAtivarSAT,         t.btnAtualizarSWBasico, t.btnConsultarSAT,
                                   t.btnStatusOperacional, t.btnTesteFimAFim,      t.btnExtrairLog};
    const char* const textos[] = {"Ativar SAT",         "Atualizar SW Básico", "Consultar SAT",
                                  "Status Operacional", "Teste Fim a Fim",     "Extrair Log"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(botoes[i], nullptr) << textos[i];
        EXPECT_EQ(txtSAT(botoes[i]->text()), textos[i]);
        EXPECT_TRUE(t.gbControlesSAT->isAncestorOf(botoes[i])) << textos[i];
    }
    ASSERT_NE(t.btnImprimirExtrato, nullptr);
    EXPECT_TRUE(form->gbExtratoSAT->isAncestorOf(t.btnImprimirExtrato));

    // The set-up: the saved values, the company row as shown (digits only), the regime converted.
    t.ConfigurarSAT();
    TVOZaSAT& sat = t.SAT();
    EXPECT_EQ(sat.Modelo(), satDinamico_stdcall);
    EXPECT_EQ(txtSAT(sat.NomeDLL()), satfalso::CaminhoBiblioteca());
    EXPECT_EQ(txtSAT(sat.Config().ide_CNPJ), "16716114000172");
    EXPECT_EQ(sat.Config().ide_numeroCaixa, 1);
    EXPECT_EQ(txtSAT(sat.Config().emit_CNPJ), "11222333000181");
    EXPECT_EQ(txtSAT(sat.Config().emit_IE), "111222333444");
    EXPECT_EQ(txtSAT(sat.Config().emit_IM), "12345");
    EXPECT_EQ(sat.Config().emit_cRegTrib, RTRegimeNormal);
    EXPECT_TRUE(sat.Config().EhUTF8());
    EXPECT_DOUBLE_EQ(sat.Config().infCFe_versaoDadosEnt, 0.08);
    EXPECT_TRUE(sat.ConfigArquivos().SalvarCFe);
    EXPECT_TRUE(sat.ConfigArquivos().SalvarCFeCanc);
    EXPECT_FALSE(sat.ConfigArquivos().SepararPorCNPJ);
    EXPECT_TRUE(sat.ConfigArquivos().SepararPorMes());
    EXPECT_EQ(txtSAT(sat.ConfigArquivos().PastaCFeVenda() + QLatin1Char('/')), txtSAT(ConfigSAT().PastaVendaSAT));
    EXPECT_TRUE(sat.CFe().IdentarXML);
    EXPECT_EQ(sat.CFe().TamanhoIdentacao, 3);
    EXPECT_TRUE(sat.Inicializado());

    EXPECT_EQ(clicar(t.btnConsultarSAT), QStringList{QStringLiteral("SAT em operação")});
    const QStringList status = clicar(t.btnStatusOperacional);
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.first().startsWith(QStringLiteral("NSERIE.........: 900004019\r\n"))) << txtSAT(status.first());
    EXPECT_EQ(status.first().split(QStringLiteral("\r\n")).size(), 17);

    dispositivo.LimparChamadas();
    const QStringList ativar = clicar(t.btnAtivarSAT);
    ASSERT_EQ(ativar.size(), 1);
    EXPECT_TRUE(ativar.first().contains(QStringLiteral("|04000|Ativado corretamente"))) << txtSAT(ativar.first());
    const std::vector<satfalso::TChamada> chamadas = dispositivo.Chamadas();
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].funcao, "AtivarSAT");
    EXPECT_EQ(chamadas[0].inteiros, (std::vector<long>{1, 35}));
    EXPECT_EQ(chamadas[0].tamanhos, (std::vector<long>{14}));
    EXPECT_EQ(chamadas[0].ativacao, "ok");

    const QStringList sb = clicar(t.btnAtualizarSWBasico);
    ASSERT_EQ(sb.size(), 1);
    EXPECT_TRUE(sb.first().contains(QStringLiteral("|14000|Software Atualizado com Sucesso"))) << txtSAT(sb.first());

    // "Extrair Log" keeps its file and viewer.
    QString mostrado;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmLogAparelho"), [&](QDialog* d) {
        mostrado = static_cast<TfrmLogAparelho*>(d)->mmoLog->toPlainText();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(clicar(t.btnExtrairLog, 0), QStringList());
    EXPECT_TRUE(QFile::exists(plat::CaminhoPrograma(QStringLiteral("logSAT.txt"))));
    EXPECT_FALSE(mostrado.isEmpty());
}

// The sample sale goes to the device's end-to-end test and the CF-e it returns is read back.
TEST_F(FerramentasSAT, TesteFimAFimComOCFeDeAmostra)
{
    programa::TFerramentasSATConfiguracao& t = abrir();
    EXPECT_EQ(clicar(t.btnTesteFimAFim), QStringList{QStringLiteral("Emitido com sucesso")});
    const vovCFe::TCFe& c = t.SAT().CFe();
    ASSERT_EQ(c.infCFe.ID.size(), 44) << txtSAT(c.infCFe.ID);
    EXPECT_EQ(c.ide.numeroCaixa, 1);
    EXPECT_EQ(txtSAT(c.ide.CNPJ), "16716114000172");
    EXPECT_EQ(txtSAT(c.Emit.CNPJ), "11222333000181");
    EXPECT_EQ(txtSAT(c.Dest.CNPJCPF), txtSAT(programa::TFerramentasSATConfiguracao::CNPJClienteTeste()));
    EXPECT_EQ(txtSAT(c.Dest.xNome), "EMPRESA TESTE");
    EXPECT_EQ(txtSAT(QStringList({c.Entrega.xLgr, c.Entrega.nro, c.Entrega.xCpl, c.Entrega.xBairro, c.Entrega.xMun, c.Entrega.UF})
                    .join(QLatin1Char('|'))),
              "logradouro|112233|complemento|bairro|municipio|RJ");
    ASSERT_EQ(c.Det.Count(), 1);
    const vovCFe::TDetCollectionItem& item = c.Det[0];
    EXPECT_EQ(item.nItem, 1);
    EXPECT_EQ(txtSAT(item.Prod.cProd), "VOZA001");
    EXPECT_EQ(txtSAT(item.Prod.cEAN), "6291041500213");
    EXPECT_EQ(txtSAT(item.Prod.xProd), "DESCRICAO DO PRODUTO GIGANTE 001");
    EXPECT_EQ(txtSAT(item.Prod.NCM), "99");
    EXPECT_EQ(txtSAT(item.Prod.CFOP), "5001");
    EXPECT_EQ(txtSAT(item.Prod.uCom), "UN");
    EXPECT_EQ(txtSAT(item.Prod.qCom.comEscala(4).paraTexto()), "1.0000");
    EXPECT_DOUBLE_EQ(item.Prod.vUnCom, 654.32);
    EXPECT_EQ(txtSAT(item.Prod.vProd.comEscala(2).paraTexto()), "654.32");
    EXPECT_EQ(item.Imposto.ICMS.CST, cst00);
    EXPECT_EQ(txtSAT(item.Imposto.ICMS.pICMS.comEscala(2).paraTexto()), "12.00");
    EXPECT_EQ(txtSAT(item.Imposto.vItem12741.comEscala(2).paraTexto()), "78.52");
    EXPECT_EQ(txtSAT(item.infAdProd), "Informacoes adicionais");
    ASSERT_EQ(c.Pagto.Count(), 1);
    EXPECT_EQ(c.Pagto[0].cMP, mpDinheiro);
    EXPECT_EQ(txtSAT(c.Pagto[0].vMP.comEscala(2).paraTexto()), "2000.00");
    EXPECT_EQ(txtSAT(c.InfAdic.infCpl), "Teste Fim a Fim com SAT");
    // The device's document is saved in the month's sale folder as a test.
    const QStringList salvos = QDir(ConfigSAT().PastaVendaSAT + QStringLiteral("202603"))
                                   .entryList({QStringLiteral("*-teste.xml")}, QDir::Files);
    EXPECT_EQ(salvos, QStringList{QStringLiteral("AD") + c.infCFe.ID + QStringLiteral("-teste.xml")});

    // A Simples Nacional company sends the Simples groups.
    vovCFe::TCFe simples;
    simples.Emit.cRegTrib = RTSimplesNacional;
    programa::TFerramentasSATConfiguracao::PreencherCFeTeste(simples);
    EXPECT_EQ(simples.Det[0].Imposto.ICMS.CSOSN, csosn102);
    EXPECT_EQ(simples.Det[0].Imposto.PIS.CST, pis49);
    EXPECT_EQ(simples.Det[0].Imposto.COFINS.CST, cof49);
    EXPECT_TRUE(simples.Det[0].Imposto.ICMS.vICMS.ehZero());
}

// A refused test shows "Erro: " and the device's message (also for "Imprimir Extrato", which then
// prints nothing); "Consultar SAT" shows its message whatever the code; an error of the set-up is
// shown and the form stays usable.
TEST_F(FerramentasSAT, RecusasEErros)
{
    FilaExtrato fila;
    plat::DefinirImpressaoRelatorio(&fila);
    programa::TFerramentasSATConfiguracao& t = abrir();
    dispositivo.DefinirEstadoOperacao("BLOQUEIO_SEFAZ");
    const QStringList teste = clicar(t.btnTesteFimAFim);
    ASSERT_EQ(teste.size(), 1);
    EXPECT_TRUE(teste.first().startsWith(QStringLiteral("Erro: "))) << txtSAT(teste.first());
    EXPECT_EQ(teste.first(), QStringLiteral("Erro: ") + t.SAT().Resposta().mensagemRetorno());
    EXPECT_NE(t.SAT().Resposta().codigoDeRetorno(), 9000);
    EXPECT_EQ(clicar(t.btnImprimirExtrato), teste);
    EXPECT_EQ(fila.impressos, 0);

    dispositivo.AgendarFalha({.comando = "ConsultarSAT", .tipo = satfalso::TTipoFalha::Recusa, .codigo = "08098",
                              .mensagem = "SAT ocupado"});
    EXPECT_EQ(clicar(t.btnConsultarSAT), QStringList{QStringLiteral("SAT ocupado")});

    // A layout version that does not read: its message as an error, nothing sent; once mended the
    // same form works.
    texto("EDSATVERSAOLAYOUT", QStringLiteral("versao"));
    dispositivo.LimparChamadas();
    RespondedorTeste r;
    r.esperar();
    t.btnConsultarSAT->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().first().icone, plat::Icone::Erro);
    EXPECT_TRUE(r.mensagens().first().texto.contains(QStringLiteral("Versão do layout do SAT inválida [versao]")))
        << txtSAT(r.mensagens().first().texto);
    EXPECT_TRUE(dispositivo.Chamadas().empty());
    texto("EDSATVERSAOLAYOUT", QStringLiteral("0.08"));
    EXPECT_EQ(clicar(t.btnConsultarSAT), QStringList{QStringLiteral("SAT em operação")});

    // The secrets are handed to the device and never shown.
    for (const plat::Mensagem& m : r.mensagens())
        EXPECT_FALSE(m.texto.contains(QStringLiteral("12345678")));
}

// "Imprimir Extrato": the report receipt when the terminal never chose ESC/POS, set up from the
// saved keys; with ESC/POS the form's own POS printer on the till's port.
TEST_F(FerramentasSAT, ImprimirExtrato)
{
    FilaExtrato fila;
    plat::DefinirImpressaoRelatorio(&fila);
    inteiro("LARGURA", 290);
    inteiro("MARGEMTOPO", 3);
    inteiro("MARGEMESQUERDA", 1);
    programa::TFerramentasSATConfiguracao& t = abrir();
    EXPECT_EQ(clicar(t.btnImprimirExtrato, 0), QStringList());
    EXPECT_EQ(fila.impressos, 1);
    EXPECT_EQ(t.SAT().Extrato(), static_cast<TVOZaSATExtratoBase*>(&t.ExtratoFortes()));
    EXPECT_EQ(t.ExtratoFortes().LarguraBobina, 290);
    EXPECT_EQ(t.ExtratoFortes().MargemSuperior, 3);
    EXPECT_EQ(t.ExtratoFortes().MargemInferior, 0);
    EXPECT_EQ(t.ExtratoFortes().MargemEsquerda, 1);
    EXPECT_FALSE(t.ExtratoFortes().MostraPreview);

    const QString porta = pasta() + QStringLiteral("/caixa.prn");
    GravarConfigLogico(QStringLiteral("SUPORTEESCPOS"), true, cfg());
    texto("CAMIMPCAIXA", QStringLiteral("FILE:") + porta);
    inteiro("MODELONAOFISCAL", 1);
    inteiro("COLUNAS", 42);
    inteiro("LINHASENTREEXTRATOS", 4);
    EXPECT_EQ(clicar(t.btnImprimirExtrato, 0), QStringList());
    EXPECT_EQ(fila.impressos, 1);
    EXPECT_EQ(t.SAT().Extrato(), static_cast<TVOZaSATExtratoBase*>(&t.ExtratoESCPOS()));
    TVOZaPosPrinter& p = t.PosPrinter();
    EXPECT_EQ(p.Modelo(), TVOZaPosPrinterModelo::ppEscPosEpson);
    EXPECT_EQ(p.ColunasFonteNormal, 42);
    EXPECT_EQ(p.LinhasEntreCupons, 4);
    QFile impresso(porta);
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    const QByteArray bytes = impresso.readAll();
    EXPECT_TRUE(bytes.contains("VOZA001")) << bytes.left(400).toStdString();
}

// "MFE" on screen, "SAT" saved: the tools go through the Integrador with the saved MF-e folders to
// the device behind it; the saved choice and folders stay the SAT's.
TEST_F(FerramentasSAT, MFeNaTelaComSATGravado)
{
    const QString entrada = pasta() + QStringLiteral("/Integrador/Input");
    const QString saida = pasta() + QStringLiteral("/Integrador/Output");
    QDir().mkpath(entrada);
    QDir().mkpath(saida);
    texto("EDMFEINPUT", entrada);
    texto("EDMFEOUTPUT", saida);
    programa::TFerramentasSATConfiguracao& t = abrir();
    form->Controle<TGrupoOpcoes>(QStringLiteral("RGTIPOSISSAT"))->definirIndice(1);

    TIntegradorFalsoTeste integrador(entrada, saida);
    TDispositivoMFeFalso mfe(QString::fromStdString(satfalso::CaminhoBiblioteca()));
    integrador.Dispositivo = [&](const TPedidoIntegradorTeste& p) { return mfe.Responder(p); };
    RelogioIntegradorTeste relogio(QDateTime(QDate(2026, 3, 17), QTime(14, 30)), integrador);
    plat::DefinirRelogio(&relogio);

    EXPECT_EQ(clicar(t.btnConsultarSAT), QStringList{QStringLiteral("SAT em operação")});
    EXPECT_EQ(t.SAT().Modelo(), mfe_Integrador_XML);
    EXPECT_EQ(t.SAT().Integrador(), IntegradorAplicacao().Real());
    const QList<TPedidoIntegradorTeste> pedidos = integrador.Pedidos();
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(txtSAT(pedidos[0].metodo), "ConsultarMFe");
    EXPECT_EQ(ConfigSAT().ModeloSAT, satDinamico_stdcall);
    EXPECT_TRUE(ConfigSAT().PastaVendaSAT.endsWith(QStringLiteral("CFeVenda/"))) << txtSAT(ConfigSAT().PastaVendaSAT);

    EXPECT_EQ(clicar(t.btnTesteFimAFim), QStringList{QStringLiteral("Emitido com sucesso")});
    EXPECT_EQ(integrador.Pedidos().size(), 2);
    EXPECT_EQ(txtSAT(integrador.Pedidos().last().metodo), "TesteFimAFim");
    EXPECT_EQ(t.SAT().CFe().infCFe.ID.size(), 44);
    plat::DefinirRelogio(nullptr);
}

// The network groups: Wi-Fi for "WIFI", PPPoE and the fixed address for their LAN types; the proxy
// fields only while a proxy is chosen.
TEST_F(FerramentasSAT, GruposDeRede)
{
    abrir();
    TfrmConfiguracao& f = *form;
    f.Controle<QCheckBox>(QStringLiteral("CKUTILIZASAT"))->setChecked(true);
    auto* inter = f.Controle<TGrupoOpcoes>(QStringLiteral("RGSATREDETIPOINTER"));
    auto* lan = f.Controle<TGrupoOpcoes>(QStringLiteral("RGSATREDETIPOLAN"));
    struct Caso {
        int inter, lan;
        bool wifi, pppoe, ipfix;
    };
    const Caso casos[] = {{0, 0, false, false, false}, {1, 0, true, false, false}, {0, 1, false, true, false},
                          {1, 2, true, false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.inter << "/" << c.lan);
        inter->definirIndice(c.inter);
        lan->definirIndice(c.lan);
        EXPECT_EQ(!f.gbSATRedeWifi->isHidden(), c.wifi);
        EXPECT_EQ(!f.gbSATRedePPPoE->isHidden(), c.pppoe);
        EXPECT_EQ(!f.gbSATRedeIPFix->isHidden(), c.ipfix);
    }
    auto* proxy = f.Controle<QComboBox>(QStringLiteral("CBSATREDEPROXY"));
    for (int escolha : {0, 1, 2, 0}) {
        proxy->setCurrentIndex(escolha);
        for (const char* chave : {"EDSATREDEPROXYIP", "EDSATREDEPROXYPORTA", "EDSATREDEPROXYUSER", "EDSATREDEPROXYSENHA"})
            EXPECT_EQ(f.Controle(QString::fromLatin1(chave))->isEnabled(), escolha > 0) << chave << " " << escolha;
    }
}
