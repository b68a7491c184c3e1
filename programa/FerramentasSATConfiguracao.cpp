/*
 * Runs the SAT or MF-e commands of the settings form through one TVOZaSAT kept for the life of the
 * object. The constructor wires the callbacks and buttons; each command then calls ConfigurarSAT,
 * which rebuilds the component's settings, sends its request and returns the text to show. The
 * end-to-end test fills a sample sale after that set-up and sends it as XML. Printing a receipt
 * repeats the test and, only when it succeeds, attaches one of two receipt objects to the
 * component. The response kept in the component links these steps, so their order matters.
 */
#include "FerramentasSATConfiguracao.h"

#include "FerramentasFiscaisConfiguracao.h"

#include <ConfigArquivo.h>
#include <ConfigSAT.h>
#include <IntegradorAplicacao.h>
#include <NumeroSessaoSAT.h>
#include <Utilitarios.h>
#include <VOZaIntegrador.h>
#include <VOZaPosPrinter.h>
#include <VOZaSAT.h>
#include <VOZaSATExtratoESCPOS.h>
#include <VOZaSATExtratoFortes.h>
#include <frmConfiguracao.h>
#include <frmLogAparelho.h>
#include <GrupoOpcoes.h>

#include <Abortar.h>
#include <Decimal.h>
#include <Mensagens.h>
#include <PastaPrograma.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace programa {

namespace {

// The fixed values of the sample sale.
constexpr int kItemTeste = 1;
// Amounts and rates are kept as text so that Dec builds exact decimals from them, without passing
// through a binary double.
const char* const kValorUnitarioTeste = "654.32";
const char* const kPagamentoTeste = "2000.00";
const char* const kAliquotaICMSTeste = "12.00";  // percent, as the CF-e writes pICMS
const char* const kAliquotaPISTeste = "0.0165";  // fractions, as the CF-e writes pPIS and pCOFINS
const char* const kAliquotaCOFINSTeste = "0.0760";

plat::Decimal Dec(const char* texto)
{
    return plat::Decimal::deTexto(QString::fromLatin1(texto));
}

// A tax of the sample: the base times the rate, to the cent, halves away from zero.
plat::Decimal ImpostoTeste(const plat::Decimal& base, const plat::Decimal& aliquota)
{
    return (base * aliquota).arredondado(2, plat::Decimal::Arredondamento::MeioParaCima);
}

QString ArquivoConfiguracao()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

}  // namespace

// Only objects and callbacks are set up here; the device library and its settings wait for
// ConfigurarSAT, so opening the form does not initialise the device.
TFerramentasSATConfiguracao::TFerramentasSATConfiguracao(TfrmConfiguracao& form)
    : QObject(&form),
      m_form(form),
      m_sat(std::make_unique<TVOZaSAT>()),
      m_posPrinter(std::make_unique<TVOZaPosPrinter>()),
      m_extratoESCPOS(std::make_unique<TVOZaSATExtratoESCPOS>()),
      m_extratoFortes(std::make_unique<TVOZaSATExtratoFortes>())
{
    setObjectName(QStringLiteral("FerramentasSAT"));
    m_sat->OnGetNumeroSessao = ObterNumeroSessaoSAT;
    // The saved secrets, asked for at each command and never kept by the component.
    m_sat->OnGetcodigoDeAtivacao = [](QByteArray& Chave) { Chave = ConfigSAT().CodigoAtivacao.toLatin1(); };
    m_sat->OnGetsignAC = [](QByteArray& Chave) { Chave = ConfigSAT().AssinaturaAC.toLatin1(); };
    m_extratoESCPOS->SetPosPrinter(m_posPrinter.get());

    // Gives every button the same path: run the action and show its text. An empty text shows no
    // message, which is how a printed receipt and the log extraction stay silent. The action is
    // moved into the connection because it must outlive the constructor.
    const auto ligar = [this](QPushButton* b, std::function<QString()> acao) {
        connect(b, &QPushButton::clicked, this, [acao = std::move(acao)] {
            plat::ExecutarComando([&acao] {
                const QString texto = acao();
                if (!texto.isEmpty())
                    plat::MostrarMensagem(QString(), texto);
            });
        });
    };
    const auto novoBotao = [](QWidget* pai, const QString& texto, const char* nome) {
        auto* b = new QPushButton(texto, pai);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };

    if (form.gbSAT) {
        gbControlesSAT = new QGroupBox(QStringLiteral("Controles Aparelho SAT"), form.gbSAT);
        gbControlesSAT->setObjectName(QStringLiteral("gbControlesSAT"));
        auto* grade = new QGridLayout(gbControlesSAT);
        btnAtivarSAT = novoBotao(gbControlesSAT, QStringLiteral("Ativar SAT"), "btnAtivarSAT");
        btnAtualizarSWBasico = novoBotao(gbControlesSAT, QStringLiteral("Atualizar SW Básico"), "btnAtualizarSWBasico");
        btnConsultarSAT = novoBotao(gbControlesSAT, QStringLiteral("Consultar SAT"), "btnConsultarSAT");
        btnStatusOperacional = novoBotao(gbControlesSAT, QStringLiteral("Status Operacional"), "btnStatusOperacional");
        btnTesteFimAFim = novoBotao(gbControlesSAT, QStringLiteral("Teste Fim a Fim"), "btnTesteFimAFim");
        btnExtrairLog = novoBotao(gbControlesSAT, QStringLiteral("Extrair Log"), "btnExtrairLog");
        QPushButton* botoes[] = {btnAtivarSAT,         btnAtualizarSWBasico, btnConsultarSAT,
                                 btnStatusOperacional, btnTesteFimAFim,      btnExtrairLog};
        // Fills the grid row by row in three columns: index 3, Status Operacional, goes to row 1,
        // column 0.
        for (int i = 0; i < 6; ++i)
            grade->addWidget(botoes[i], i / 3, i % 3);
        if (auto* f = qobject_cast<QFormLayout*>(form.gbSAT->layout()))
            f->addRow(gbControlesSAT);
        else if (form.gbSAT->layout())
            form.gbSAT->layout()->addWidget(gbControlesSAT);
        ligar(btnAtivarSAT, [this] { return AtivarSAT(); });
        ligar(btnAtualizarSWBasico, [this] { return AtualizarSoftwareSAT(); });
        ligar(btnConsultarSAT, [this] { return ConsultarSAT(); });
        ligar(btnStatusOperacional, [this] { return StatusOperacional(); });
        ligar(btnTesteFimAFim, [this] { return TesteFimAFim(); });
        // ExtrairLog returns nothing, so the wrapper supplies the empty text that suppresses the
        // message.
        ligar(btnExtrairLog, [this] {
            ExtrairLog();
            return QString();
        });
    }
    // Tested apart from gbSAT, since the receipt button lives in another group; without that group
    // its pointer stays null.
    if (form.gbExtratoSAT) {
        btnImprimirExtrato = novoBotao(form.gbExtratoSAT, QStringLiteral("Imprimir Extrato"), "btnImprimirExtrato");
        if (auto* f = qobject_cast<QFormLayout*>(form.gbExtratoSAT->layout()))
            f->addRow(btnImprimirExtrato);
        else if (form.gbExtratoSAT->layout())
            form.gbExtratoSAT->layout()->addWidget(btnImprimirExtrato);
        ligar(btnImprimirExtrato, [this] { return ImprimirExtrato(); });
    }
}

// The receipts let go of the component first, then the component lets go of the Integrador.
TFerramentasSATConfiguracao::~TFerramentasSATConfiguracao()
{
    // m_form must not be used here: Qt deletes children from the form's base-class destructor,
    // when the form's own members are already gone. The printer is left to the member destruction
    // that follows, so it outlives the ESC/POS receipt that points to it.
    m_extratoESCPOS.reset();
    m_extratoFortes.reset();
    m_sat.reset();
}

// A column with no widget, or one that is not a line edit, gives an empty text rather than an
// error.
QString TFerramentasSATConfiguracao::CampoEmpresa(const char* coluna) const
{
    QWidget* w = m_form.CampoEmpresa(QString::fromLatin1(coluna));
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return QString();
}

// Rebuilds the component from nothing at every command: reload, shut down, clear, configure,
// initialise. It also discards the current CF-e, so a sale must be filled in after this call and
// never before it.
void TFerramentasSATConfiguracao::ConfigurarSAT()
{
    CarregarConfiguracaoSAT();
    const TConfigSAT& c = ConfigSAT();
    TVOZaSAT& sat = *m_sat;

    // The component is shut down before its library name and settings are cleared, so values from
    // the previous command do not linger, even if the set-up fails further on.
    sat.DesInicializar();
    sat.SetNomeDLL(QString());
    sat.Config().Clear();
    sat.ConfigArquivos().Clear();
    sat.CFe().Clear();

    // The screen's choice: the SAT library, or the MF-e through the run's Integrador with the saved
    // MF-e folders (read from the store even when the saved choice is the SAT, which leaves them
    // unread).
    auto* sistema = m_form.Controle<TGrupoOpcoes>(QStringLiteral("RGTIPOSISSAT"));
    // Index 0, or a form without this group, means SAT; every other index takes the MF-e path.
    const bool mfe = sistema && sistema->indice() != 0;
    if (mfe) {
        TIntegradorAplicacao& integrador = IntegradorAplicacao();
        const QString arquivo = ArquivoConfiguracao();
        integrador.PastaInput = LerConfigTexto(QStringLiteral("EDMFEINPUT"), arquivo);
        integrador.PastaOutput = LerConfigTexto(QStringLiteral("EDMFEOUTPUT"), arquivo);
        // An absent timeout key gives 30 seconds.
        integrador.TimeOutSegundos = LerConfigInteiro(QStringLiteral("EDMFETIMEOUT"), arquivo, 30);
        // Hands the folders on to the real exchange.
        integrador.Integrador();
        // Thrown before the model is chosen and before Inicializar, so the command stops with the
        // component still shut down.
        if (!integrador.Real())
            throw plat::Erro(QStringLiteral("Integrador MFE não disponível nesta execução."));
        sat.SetIntegrador(integrador.Real());
        sat.SetModelo(mfe_Integrador_XML);
    } else {
        sat.SetModelo(satDinamico_stdcall);
    }

    sat.SetNomeDLL(c.CaminhoDLL);
    TVOZaSATConfig& cfg = sat.Config();
    cfg.ide_CNPJ = c.CNPJSwHouse;
    cfg.ide_numeroCaixa = 1;
    // The registrations as the company row shows them, without their punctuation (the device and
    // the CF-e take digits only).
    cfg.emit_CNPJ = ApenasDigitos(CampoEmpresa("emp_004"));
    cfg.emit_IE = ApenasDigitos(CampoEmpresa("emp_005"));
    cfg.emit_IM = ApenasDigitos(CampoEmpresa("emp_006"));
    // The combo's item data holds the regime code, which is turned into text for the converter.
    // With nothing selected, or a code the converter rejects, the field keeps the value left by
    // Clear. The regime matters beyond the header: the sample sale chooses its tax groups by it.
    if (auto* regime = qobject_cast<QComboBox*>(m_form.CampoEmpresa(QStringLiteral("crt_codigo")));
        regime && regime->currentIndex() >= 0) {
        bool ok = false;
        const TvovRegTrib r = StrToRegTrib(ok, QString::number(regime->currentData().toInt()));
        if (ok)
            cfg.emit_cRegTrib = r;
    }
    cfg.PaginaDeCodigo = 0;
    cfg.SetEhUTF8(true);
    cfg.infCFe_versaoDadosEnt = VersaoLayoutSAT(c.VersaoLayout);

    TVOZaSATConfigArquivos& arquivos = sat.ConfigArquivos();
    arquivos.SalvarCFe = true;
    arquivos.SalvarCFeCanc = true;
    arquivos.SepararPorCNPJ = false;
    arquivos.SetSepararPorMes(true);
    arquivos.SetPastaCFeVenda(c.PastaVendaSAT);
    arquivos.SetPastaCFeCancelamento(c.PastaCancelamentoSAT);

    // Everything above must be in place before this point. The CF-e is started only after the
    // component is initialised, ready for PreencherCFeTeste.
    sat.Inicializar();
    sat.InicializaCFe();
    sat.CFe().IdentarXML = true;
    sat.CFe().TamanhoIdentacao = 3;
}

QString TFerramentasSATConfiguracao::AtivarSAT()
{
    ConfigurarSAT();
    // The CNPJ comes from the form and not from the saved row, so an edit not yet confirmed
    // already counts.
    return m_sat->AtivarSAT(1, ApenasDigitos(CampoEmpresa("emp_004")), 35);
}

QString TFerramentasSATConfiguracao::AtualizarSoftwareSAT()
{
    ConfigurarSAT();
    return m_sat->AtualizarSoftwareSAT();
}

QString TFerramentasSATConfiguracao::ConsultarSAT()
{
    ConfigurarSAT();
    // The answer is read from the component's response afterwards, not from this call's result.
    m_sat->ConsultarSAT();
    return m_sat->Resposta().mensagemRetorno();
}

QString TFerramentasSATConfiguracao::StatusOperacional()
{
    ConfigurarSAT();
    m_sat->ConsultarStatusOperacional();
    return TextoStatusSAT(m_sat->Status());
}

// Leaves the outcome in the component's response, where TextoTesteFimAFim reads it; the result
// only tells whether the code was 9000.
bool TFerramentasSATConfiguracao::EnviarTesteFimAFim()
{
    ConfigurarSAT();
    // Must come after ConfigurarSAT, which empties the CF-e, and before the XML is generated from
    // it.
    PreencherCFeTeste(m_sat->CFe());
    const QByteArray xml = m_sat->CFe().GerarXML(true);
    // The generated bytes are decoded as UTF-8, in line with SetEhUTF8(true) in the set-up.
    m_sat->TesteFimAFim(QString::fromUtf8(xml));
    return m_sat->Resposta().codigoDeRetorno() == 9000;
}

// Describes the last response, so it makes sense only after a send.
QString TFerramentasSATConfiguracao::TextoTesteFimAFim() const
{
    const TVOZaSATResposta& r = m_sat->Resposta();
    return r.codigoDeRetorno() == 9000 ? r.mensagemRetorno() : QStringLiteral("Erro: ") + r.mensagemRetorno();
}

QString TFerramentasSATConfiguracao::TesteFimAFim()
{
    EnviarTesteFimAFim();
    return TextoTesteFimAFim();
}

QString TFerramentasSATConfiguracao::ImprimirExtrato()
{
    // A failed test returns its text before any receipt is prepared, so the printer is not opened
    // for it.
    if (!EnviarTesteFimAFim())
        return TextoTesteFimAFim();
    PrepararExtrato();
    m_sat->ImprimirExtrato();
    return QString();
}

void TFerramentasSATConfiguracao::PrepararExtrato()
{
    // Read from the store: an absent key is 0 (false for SUPORTEESCPOS), so a terminal whose
    // settings were never confirmed prints the report receipt.
    const QString arquivo = ArquivoConfiguracao();
    const auto inteiro = [&arquivo](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
    if (LerConfigLogico(QStringLiteral("SUPORTEESCPOS"), arquivo, false)) {
        TVOZaPosPrinter& p = *m_posPrinter;
        // Nothing closes the printer after printing, so an earlier receipt can leave it active; it
        // is closed before the model and port change.
        if (p.Ativo())
            p.Desativar();
        const int modelo = inteiro("MODELONAOFISCAL");
        // The saved number is checked before the cast, since an arbitrary integer need not match
        // an enumerator. An absent key reads as 0 and passes.
        if (modelo < 0 || modelo > static_cast<int>(TVOZaPosPrinterModelo::ppEscGPrinter))
            throw plat::Erro(QStringLiteral("Modelo de impressora não fiscal inválido: %1").arg(modelo));
        p.SetModelo(static_cast<TVOZaPosPrinterModelo>(modelo));
        p.SetPorta(LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), arquivo));
        p.ConfigBarras.LarguraLinha = inteiro("LARGURACODIGOBARRA");
        p.ColunasFonteNormal = inteiro("COLUNAS");
        p.LinhasEntreCupons = inteiro("LINHASENTREEXTRATOS");
        // The target is one byte: a saved 300 is held at 255, where a bare cast would wrap it to
        // 44, and a negative value becomes 0.
        p.EspacoEntreLinhas = static_cast<quint8>(qBound(0, inteiro("ESPACOENTRELINHAS"), 255));
        m_extratoESCPOS->SetPosPrinter(&p);
        m_sat->SetExtrato(m_extratoESCPOS.get());
        // Activated last, once model, port and layout are set; the return keeps the report receipt
        // below from replacing this one.
        p.Ativar();
        return;
    }
    TVOZaSATExtratoFortes& e = *m_extratoFortes;
    e.MostraPreview = LerConfigLogico(QStringLiteral("EXIBIRPREVIEWEXTRATO"), arquivo, false);
    e.LarguraBobina = inteiro("LARGURA");
    e.MargemSuperior = inteiro("MARGEMTOPO");
    e.MargemInferior = inteiro("MARGEMRODAPE");
    e.MargemEsquerda = inteiro("MARGEMESQUERDA");
    e.MargemDireita = inteiro("MARGEMDIREITA");
    m_sat->SetExtrato(&e);
}

void TFerramentasSATConfiguracao::ExtrairLog()
{
    ConfigurarSAT();
    // The path comes from the viewer's class, and the log is written before the viewer opens.
    m_sat->ExtrairLogs(TfrmLogAparelho::ArquivoLog());
    MostrarLogAparelho();
}

QString TFerramentasSATConfiguracao::CNPJClienteTeste()
{
    return QStringLiteral("11222333000181");
}

// Expects a freshly started CF-e, because the item and the payment are appended: a second call on
// the same one would add another item numbered 1 and another payment.
void TFerramentasSATConfiguracao::PreencherCFeTeste(vovCFe::TCFe& cfe)
{
    cfe.ide.numeroCaixa = 1;
    cfe.Dest.CNPJCPF = CNPJClienteTeste();
    cfe.Dest.xNome = QStringLiteral("EMPRESA TESTE");
    cfe.Entrega.xLgr = QStringLiteral("logradouro");
    cfe.Entrega.nro = QStringLiteral("112233");
    cfe.Entrega.xCpl = QStringLiteral("complemento");
    cfe.Entrega.xBairro = QStringLiteral("bairro");
    cfe.Entrega.xMun = QStringLiteral("municipio");
    cfe.Entrega.UF = QStringLiteral("RJ");

    // Item 1 is padded to 001, giving the product code VOZA001.
    const QString numero = QStringLiteral("%1").arg(kItemTeste, 3, 10, QLatin1Char('0'));
    const plat::Decimal unitario = Dec(kValorUnitarioTeste);
    const plat::Decimal valorItem = unitario;  // one unit, no discount nor other charges
    vovCFe::TDetCollectionItem* item = cfe.Det.New();
    item->nItem = kItemTeste;
    vovCFe::TProd& prod = item->Prod;
    prod.cProd = QStringLiteral("VOZA") + numero;
    prod.cEAN = QStringLiteral("6291041500213");
    prod.xProd = QStringLiteral("DESCRICAO DO PRODUTO GIGANTE ") + numero;
    prod.NCM = QStringLiteral("99");
    prod.CFOP = QStringLiteral("5001");
    prod.uCom = QStringLiteral("UN");
    prod.indRegra = irArredondamento;
    prod.qCom = TvovMoeda(1);
    // Only the unit price is handed over as a double; the taxes below are worked out from the
    // exact decimal.
    prod.vUnCom = unitario.paraDouble();
    prod.vDesc = TvovMoeda();
    prod.vOutro = TvovMoeda();

    vovCFe::TImposto& imposto = item->Imposto;
    imposto.ICMS.orig = oeNacional;
    // The normal regime carries base, rate and amount for PIS and COFINS, and rate and amount for
    // ICMS. Every other regime, including one left unset, gets only the situation codes of the
    // else branch.
    if (cfe.Emit.cRegTrib == RTRegimeNormal) {
        imposto.ICMS.CST = cst00;
        imposto.ICMS.pICMS = Dec(kAliquotaICMSTeste);
        // The ICMS rate is held as a percentage, so it is divided first: 12.00 / 100 = 0.12, and
        // 654.32 x 0.12 = 78.5184, rounded to 78.52.
        imposto.ICMS.vICMS = ImpostoTeste(valorItem, Dec(kAliquotaICMSTeste).dividido(plat::Decimal(100), 4));
        imposto.PIS.CST = pis01;
        imposto.PIS.vBC = valorItem;
        imposto.PIS.pPIS = Dec(kAliquotaPISTeste);
        // The rate is already a fraction and must not be divided again: 654.32 x 0.0165 =
        // 10.79628, rounded to 10.80.
        imposto.PIS.vPIS = ImpostoTeste(valorItem, Dec(kAliquotaPISTeste));
        imposto.COFINS.CST = cof01;
        imposto.COFINS.vBC = valorItem;
        imposto.COFINS.pCOFINS = Dec(kAliquotaCOFINSTeste);
        // Also a fraction: 654.32 x 0.0760 = 49.72832, rounded to 49.73.
        imposto.COFINS.vCOFINS = ImpostoTeste(valorItem, Dec(kAliquotaCOFINSTeste));
    } else {
        imposto.ICMS.CSOSN = csosn102;
        imposto.PIS.CST = pis49;
        imposto.COFINS.CST = cof49;
    }
    item->infAdProd = QStringLiteral("Informacoes adicionais");
    // The tax estimate: 12 % of the item's value, for the item and the whole sale.
    const plat::Decimal estimativa = ImpostoTeste(valorItem, Dec("0.12"));
    imposto.vItem12741 = estimativa;
    cfe.Total.vCFeLei12741 = estimativa;

    vovCFe::TMPCollectionItem* pagamento = cfe.Pagto.New();
    pagamento->cMP = mpDinheiro;
    // The cash paid exceeds the 654.32 sale by 1345.68, so the sample also covers a sale with
    // change.
    pagamento->vMP = Dec(kPagamentoTeste);

    cfe.InfAdic.infCpl = QStringLiteral("Teste Fim a Fim com SAT");
}

}  // namespace programa
