/*
 * Runs the main window: it connects to the database, logs the user in, shows the cash register
 * state and drives the printers. The constructor registers the window's connection and receipt
 * services for the program, then connects; FormShow follows once the event loop runs and ends the
 * program if connection or login failed. From then on a timer looks for orders to print. Receipts
 * are composed by MontaCupomPOS and go out through one shared printer object, which
 * ConfiguraImpressoraPOS loads with the settings of the printer named. User, company and cash
 * register travel in the global Projeto record.
 */
#include "frmMenu.h"

#include "ArquivoServidor.h"
#include "Backup.h"
#include "ServicosCupom.h"
#include "VerificacoesVenda.h"
#include "ConfigArquivo.h"
#include "PedidoProducao.h"
#include "Projeto.h"
#include "Ribbon.h"
#include "Utilitarios.h"
#include "frmConfirmacaoSenha.h"
#include "PrefechamentoMobile.h"
#include "frmLogin.h"
#include "frmMemo.h"
#include "frmServidor.h"

#include <Abortar.h>
#include <VOZaDevice.h>
#include <VOZaPosPrinter.h>
#include <Formatos.h>
#include <Mensagens.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <RelatorioImpressora.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

using plat::Consulta;

// Set at the start of the constructor and cleared by the destructor, so it is null while no main
// window exists.
TfrmMenu* frmMenu = nullptr;

namespace {

// The receipt engine's reach into this window.
class ServicosCupomMenu : public IServicosCupom {
public:
    // Holds a plain reference: the window owns this object through servicosCupom, so the window
    // must be the one that lives longer.
    explicit ServicosCupomMenu(TfrmMenu& menu) : m_menu(menu) {}
    void CarregaCaixaUsuario() override { m_menu.carregaCaixaUsuario(); }
    bool ImprimeCupomPOS(TConjuntoDados& dsVenda, TConjuntoDados* dsDadosCliente, TConjuntoDados& dsVendaItem,
                         TConjuntoDados& dsVendaItemOpcional, TConjuntoDados& dsVendaItemFracionadoRep,
                         TConjuntoDados& dsVendaItemFracionadoOpcional, TConjuntoDados& dsParcelasPagamentos,
                         TConjuntoDados* dsCreceberFiado, int variacao_relatorio, const QString& mensagem_couvert,
                         const QString& mensagem_final, const QString& mensagem_comanda,
                         bool suprimir_cabecalho_rodape_cupom, const QString& entregador_delivery, const QString& impressora,
                         int numero_vias, bool Pre_Fechamento, bool pre_visualizar_relatorio, bool finaliza,
                         bool couvert_no_total) override
    {
        return m_menu.ImprimeCupomPOS(dsVenda, dsDadosCliente, dsVendaItem, dsVendaItemOpcional, dsVendaItemFracionadoRep,
                                      dsVendaItemFracionadoOpcional, dsParcelasPagamentos, dsCreceberFiado,
                                      variacao_relatorio, mensagem_couvert, mensagem_final, mensagem_comanda,
                                      suprimir_cabecalho_rodape_cupom, entregador_delivery, impressora, numero_vias,
                                      Pre_Fechamento, pre_visualizar_relatorio, finaliza, couvert_no_total);
    }
    // False means the printer could not be set up, and ConfiguraImpressoraPOS has then already
    // told the user. An exception from the printing itself is not caught here and reaches the
    // caller.
    bool ImprimeTextoPOS(const QString& impressora, const QString& texto) override
    {
        if (!m_menu.ConfiguraImpressoraPOS(impressora))
            return false;
        m_menu.VOZaPosPrinter1->Imprimir(texto, false, true, true, 1);
        return true;
    }
    TEmpresaCupom EmpresaCupom() const override { return m_menu.EmpresaCupom(); }
    void ImprimirRelatorio(const plat::TRelatorio& r, const QString& impressora, int copias) override
    {
        plat::ImprimirRelatorio(r, impressora, copias);
    }

private:
    TfrmMenu& m_menu;
};

// Captions that AlternaLojaRestaurante shows or hides. They must equal the ones in layoutRibbon
// character by character, with the leading space and the ampersand.
const QString kRestauranteSomente[] = {
    QStringLiteral(" &ATENDIMENTOS"), QStringLiteral(" &DELIVERY"), QStringLiteral(" &BALCÃO"), QStringLiteral(" &TOUCH")};

// Describes the whole menu as data: tabs hold groups, groups hold commands, and a command may have
// a shortcut and sub-items. The caption is also the key by which aoExecutar and definirVisivel
// address a command, so even a changed space here must be repeated where the caption is used.
QList<TRibbon::Aba> layoutRibbon()
{
    using C = TRibbon::Comando;
    // The literals are read as UTF-8, so this source must stay in that encoding or the accented
    // captions come out garbled.
    auto cmds = [](std::initializer_list<const char*> legendas) {
        QList<C> r;
        for (const char* l : legendas)
            r.append(C{QString::fromUtf8(l)});
        return r;
    };
    QList<C> vendas = {
        {QStringLiteral(" &ATENDIMENTOS"), QKeySequence(QStringLiteral("Ctrl+A"))},
        {QStringLiteral(" &DELIVERY"), QKeySequence(QStringLiteral("Ctrl+D"))},
        {QStringLiteral(" &ENCOMENDA"), QKeySequence(QStringLiteral("Ctrl+E"))},
        {QStringLiteral(" &BALCÃO"), QKeySequence(QStringLiteral("Ctrl+B"))},
        {QStringLiteral(" &PDV"), QKeySequence(QStringLiteral("Ctrl+P"))},
        {QStringLiteral(" &TOUCH"), QKeySequence(QStringLiteral("Ctrl+T"))},
        {QStringLiteral(" &NFE"), QKeySequence(QStringLiteral("Ctrl+N"))},
        {QStringLiteral(" &ORÇAMENTO"), QKeySequence(QStringLiteral("Ctrl+O"))},
    };
    vendas += cmds({"FECHAMENTO DE CONTAS", "MONITOR DE PREPARO", "MONITOR DE ENTREGA", "RESUMO DA CASA",
                    "CANCELAR CUPOM", "REIMPRIMIR CUPOM", "SAT EMITIDOS", "DEVOLUÇÃO DE VENDA", " SUPORTE REMOTO",
                    " SAIR DO SISTEMA"});
    QList<C> sistema = cmds({" CLIENTES ", " FORNECEDORES", " BAIRRO", " USUÁRIOS"});
    sistema.append(C{QStringLiteral("OUTROS CADASTROS"), {},
                     {QStringLiteral("CIDADES"), QStringLiteral("NCM"), QStringLiteral("SETOR DE ESTOQUE"),
                      QStringLiteral("GRUPO CLIENTE")}});
    QList<C> financeiroRel = cmds({"HISTÓRICO DE PEDIDOS", "MOVIMENTAÇÃO DE CREDITO DE CLIENTE",
                                   "RANKING DE ATENDIMENTO", "TAXA E SERVIÇO"});
    financeiroRel.append(C{QStringLiteral("OUTROS RELATÓRIOS"), {},
                           {QStringLiteral("CAIXINHA DOS GARÇONS"), QStringLiteral("COMISSÃO DOS VENDEDORES"),
                            QStringLiteral("CURVA ABC PAGAMENTOS"), QStringLiteral("CURVA ABC"),
                            QStringLiteral("PORCENTAGENS DOS CARTÕES")}});
    QList<C> configuracoes = cmds({"CONFIGURAÇÃO PRINCIPAL", "EQUIPAMENTO POS", " PROMOÇÕES DE VENDA"});
    configuracoes.append(C{QStringLiteral("EXPORTAR BALANÇA"), {},
                           {QStringLiteral("Toledo MGV6"), QStringLiteral("Filizola Smart")}});
    configuracoes += cmds({" BACKUP", "ENVIO DE DOCUMENTOS FISCAIS", "ATUALIZAR TABELA IBPT", "ECF",
                           "Atualizar Banco de Dados"});
    return {
        {QStringLiteral("1 - VENDAS"), {{QStringLiteral("VENDAS"), vendas}}},
        {QStringLiteral("2 - CADASTROS"),
         {{QStringLiteral("VENDAS"), cmds({" PRODUTOS", " CATEGORIA", " INGREDIENTES ", " OPCIONAIS", " MESAS", " UNIDADES"})},
          {QStringLiteral("FINANCEIRO"),
           cmds({" FORMAS DE PAGAMENTO", "PLANO DE CONTAS", " CONTA CORRENTE", " CONDIÇÕES DE PAGAMENTO"})},
          {QStringLiteral("SISTEMA"), sistema}}},
        {QStringLiteral("3 - ESTOQUE"),
         {{QStringLiteral("ESTOQUE"),
           cmds({"ESTOQUE ATUAL", "MOVIMENTAÇÃO DE ESTOQUE   ", " PRODUTOS MAIS VENDIDOS", "ESTOQUE MINIMO",
                 "REAJUSTE DE PREÇOS", "NFE ENTRADA", "TRANSFERÊNCIA DE ESTOQUE", "AJUSTE ESTOQUE"})}}},
        {QStringLiteral("4 - CAIXA ATUAL"),
         {{QStringLiteral("CAIXA"), cmds({"CAIXA ATUAL", "ABERTURA DE CAIXA", "FECHAMENTO DE CAIXA",
                                          "ENTRADA  (SUPRIMENTO)", "SANGRIA  (SAÍDA)"})}}},
        {QStringLiteral("5 - FINANCEIRO"),
         {{QStringLiteral("CONTAS"), cmds({"CONTAS A PAGAR", "CONTAS A RECEBER", "CONCILIAÇÃO BANCÁRIA"})},
          {QStringLiteral("RELATÓRIOS"), cmds({"RELATÓRIO DE CONTAS A PAGAR"})}}},
        {QStringLiteral("6 - RELATÓRIOS"),
         {{QStringLiteral("VENDAS"), cmds({"RESUMO FINANCEIRO", "RESUMO DE VENDAS", "SANGRIA E SUPRIMENTO",
                                           "PRODUTOS MAIS VENDIDOS", "PRODUTOS CANCELADOS", "CUPOM FISCAL EMITIDOS"})},
          {QStringLiteral(" FINANCEIRO"), financeiroRel},
          {QStringLiteral("DIVERSOS"), cmds({" ANIVERSARIANTES "})}}},
        {QStringLiteral("7 - GRÁFICO"),
         {{QStringLiteral("FINANCEIRO"), cmds({"FINANCEIRO ACUMULADO", " FINANCEIRO POR DIA", " FINANCEIRO POR PERIODO"})},
          {QStringLiteral("TOP 20"), cmds({"20 PRODUTOS MAIS VENDIDOS", "20 PRODUTOS MENOS VENDIDOS",
                                           "20 MELHORES CLIENTES", "LUCRO DE PRODUTOS VENDIDOS"})}}},
        {QStringLiteral("8 - CONFIGURAÇÃO DO SISTEMA"), {{QStringLiteral("CONFIGURAÇÕES"), configuracoes}}},
    };
}

}  // namespace

// The order matters: the connection and the receipt services are registered first, then the
// controls are built, and FormCreate comes last because it connects and may already show messages.
TfrmMenu::TfrmMenu(QWidget* parent) : QMainWindow(parent), conexao(QStringLiteral("conexao"))
{
    frmMenu = this;
    // The queries of the login dialog name no connection of their own, so a main one has to be
    // registered before that dialog opens.
    plat::Conexao::definirPrincipal(&conexao);
    servicosCupom = std::make_unique<ServicosCupomMenu>(*this);
    DefinirServicosCupom(servicosCupom.get());
    VOZaPosPrinter1 = new TVOZaPosPrinter(this);
    VOZaPosPrinter1->setObjectName(QStringLiteral("VOZaPosPrinter1"));
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Kestrunova"));
    // These hooks get default actions here and can be replaced later. encerrarPrograma and the
    // print timer test theirs for being empty before calling.
    aoEncerrarPrograma = [] { QCoreApplication::exit(0); };
    aoImprimirPedidos = [this] { TmImpMobileTimer(); };
    aoImprimirRelatorioProducao = [](const plat::TRelatorio& relatorio, const QString& impressora) {
        plat::ImprimirRelatorio(relatorio, impressora, 1);
    };

    auto* centro = new QWidget(this);
    auto* layout = new QVBoxLayout(centro);
    layout->setContentsMargins(0, 0, 0, 0);
    dxRibbon1 = new TRibbon(centro);
    layout->addWidget(dxRibbon1);
    imgLOGO = new QLabel(centro);
    imgLOGO->setObjectName(QStringLiteral("imgLOGO"));
    imgLOGO->setAlignment(Qt::AlignCenter);
    imgLOGO->setScaledContents(true);
    // With the Ignored policy a large picture does not dictate the size of the window;
    // setScaledContents then stretches it over whatever room the ribbon leaves.
    imgLOGO->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(imgLOGO, 1);
    setCentralWidget(centro);
    montarRibbon();

    // The five positions are fixed: 0 the user, 1 the server, 2 this computer, 3 the cash
    // register, 4 the company. tmStatusTimer writes by these numbers, and only panel 4 takes up
    // the spare width.
    for (int i = 0; i < 5; ++i) {
        auto* painel = new QLabel(this);
        painel->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        // Permanent, so that a status tip from anywhere in the window never covers the panels.
        statusBar()->addPermanentWidget(painel, i == 4 ? 1 : 0);
        StatusBar1.append(painel);
    }
    // The bar and each panel need the filter, since a double click arrives at whichever of them
    // lies under the mouse.
    statusBar()->installEventFilter(this);
    for (QLabel* p : std::as_const(StatusBar1))
        p->installEventFilter(this);

    act_Sair = new QAction(QStringLiteral("Sair"), this);
    act_Logoff = new QAction(QStringLiteral("Finalizar Sessão"), this);
    addAction(act_Sair);
    addAction(act_Logoff);
    connect(act_Sair, &QAction::triggered, this, [this] { plat::ExecutarComando([this] { act_SairExecute(); }); });
    connect(act_Logoff, &QAction::triggered, this, [this] { plat::ExecutarComando([this] { act_LogoffExecute(); }); });

    // The panels are refreshed every 30 seconds and waiting orders are looked for every 15.
    tmStatus.setInterval(30000);
    TmImpMobile.setInterval(15000);
    connect(&tmStatus, &QTimer::timeout, this, [this] { plat::ExecutarComando([this] { tmStatusTimer(); }); });
    connect(&TmImpMobile, &QTimer::timeout, this, [this] {
        // A run that takes long must not be entered again by the next tick.
        TmImpMobile.stop();
        plat::ExecutarComando([this] {
            if (aoImprimirPedidos)
                aoImprimirPedidos();
        });
        // The program may have begun to end during the run, and the timer must then stay stopped.
        if (!m_encerrado)
            TmImpMobile.start();
    });
    // Only the status timer starts here. TmImpMobile waits for FormShow, because printing needs
    // the company that the login chooses.
    tmStatus.start();

    FormCreate();
}

// Withdraws what the constructor registered. This happens in the body because the members, conexao
// among them, still exist here and are destroyed only afterwards.
TfrmMenu::~TfrmMenu()
{
    tmStatus.stop();
    TmImpMobile.stop();
    // The kitchen-order claims of this terminal go with its connection: an order it printed and could
    // not mark is marked now, or the terminal that takes its claim back would print it again.
    try {
        // An exception leaving a destructor would end the program abruptly, so a failure is logged
        // or dropped and the clean-up below still runs.
        MarcarPedidosImpressos(conexao, ArquivoPedidosEmImpressao());
    } catch (const std::exception& e) {
        plat::RegistrarErro(QStringLiteral("Pedidos de produção"), QString::fromUtf8(e.what()));
    } catch (...) {
    }
    // The query works on conexao, so it is released while the connection certainly still exists.
    qrEmpresa.reset();
    // Each global is cleared only if it still points to this window's object; a registration made
    // since by someone else is left alone.
    if (ServicosCupom() == servicosCupom.get())
        DefinirServicosCupom(nullptr);
    if (plat::Conexao::principal() == &conexao)
        plat::Conexao::definirPrincipal(nullptr);
    if (frmMenu == this)
        frmMenu = nullptr;
}

void TfrmMenu::montarRibbon()
{
    dxRibbon1->montar(layoutRibbon());
    // The command goes through close(), so closeEvent asks for confirmation before the program
    // ends.
    dxRibbon1->aoExecutar(QStringLiteral(" SAIR DO SISTEMA"), [this] { close(); });
}

// The result of ConectaBanco is not used here: FormShow asks conexao.conectado() and ends the
// program when there is no connection. The settings below come from the local file, so they are
// read either way.
void TfrmMenu::FormCreate()
{
    TmImpMobile.stop();
    plat::DefinirFormatoDataHora(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    ConectaBanco();
    Projeto.bSalvaLayoutCons = true;
    Projeto.bQualidade = false;
    Projeto.bUsaEntregaParcialMat = true;
    Projeto.bUsaControleEstoque = true;
    AbreXMLCFG();
    const QString cfg = arquivoCFG();
    Projeto.dTEF_REQ = LerString(QStringLiteral("TEF_REQ"), QString());
    Projeto.dTEF_REP = LerString(QStringLiteral("TEF_REP"), QString());
    Projeto.dTEF_VIAS = LerString(QStringLiteral("TEF_VIAS"), QString());
    Projeto.dTEF_TIPO = static_cast<std::int16_t>(LerConfigInteiro(QStringLiteral("CBXGP"), cfg, 0));
    Projeto.iContaCorrente = LerConfigInteiro(QStringLiteral("CBCONTACORRENTEPADRAO"), cfg, 0);
    Projeto.iFormaPagamento = LerConfigInteiro(QStringLiteral("CBFORMAPAGAMENTOPADRAO"), cfg, 0);
    Projeto.iPlanoConta = LerConfigInteiro(QStringLiteral("CBPLANOCONTAPADRAO"), cfg, 0);
    AplicarCaminhosPortas();
}

void TfrmMenu::AplicarCaminhosPortas()
{
    // "COMn" and "LPTn" of the port strings name devices of this machine: CAMINHOCOMn and CAMINHOLPTn
    // of the terminal's settings map them (/dev/ttyS{n-1} and /dev/lp{n-1} when absent).
    // The file is read once here rather than once per key.
    plat::TDataSetXML dados;
    // When the settings file cannot be loaded, the device paths are left as they are.
    if (!dados.carregar(arquivoCFG()))
        return;
    // A missing key and a blank entry both give an empty path, so both count as absent.
    auto caminho = [&dados](const QString& chave) {
        const int linha = dados.localizar(QStringLiteral("NOME"), chave);
        return linha < 0 ? QString() : dados.valor(linha, QStringLiteral("TEXTO")).toString().trimmed();
    };
    // Every port is set, mapped or not. Without an entry CAMINHOCOM3, for example, COM3 gets an
    // empty path and so stands for /dev/ttyS2.
    for (int n = 1; n <= 32; ++n)
        TVOZaDevice::DefinirCaminhoCOM(n, caminho(QStringLiteral("CAMINHOCOM%1").arg(n)));
    for (int n = 1; n <= 4; ++n)
        TVOZaDevice::DefinirCaminhoLPT(n, caminho(QStringLiteral("CAMINHOLPT%1").arg(n)));
}

// Server, database and password go to the arguments, while user and port are set directly on
// conexao. The result is true in every case, so ConectaBanco recognises missing settings by their
// empty values.
bool TfrmMenu::lerArquivoServidor(QString& servidor, QString& banco, QString& senha)
{
    TArquivoServidor arquivo;
    arquivo.ler(cdsConexao, TArquivoServidor::Caminho());
    servidor = arquivo.servidor;
    banco = arquivo.banco;
    senha = arquivo.senha;
    conexao.usuario = arquivo.usuario;
    conexao.porta = arquivo.porta;
    if (arquivo.senhaEmClaro && !senha.isEmpty())
        arquivo.gravar(cdsConexao, TArquivoServidor::Caminho());  // an older clear password is protected now
    return true;
}

// User and port are not parameters: they are taken from conexao, where lerArquivoServidor put
// them, so that saving the other three values does not lose them.
void TfrmMenu::gravarArquivoServidor(const QString& servidor, const QString& banco, const QString& senha)
{
    TArquivoServidor arquivo;
    arquivo.servidor = servidor;
    arquivo.banco = banco;
    arquivo.senha = senha;
    arquivo.usuario = conexao.usuario;
    arquivo.porta = conexao.porta;
    arquivo.gravar(cdsConexao, TArquivoServidor::Caminho());
}

// Reads the stored settings, asks for them if one is missing, then tries the server as written and
// after that its IPv4 address. Errors derived from std::exception are caught and logged, so the
// caller only has to look at the result; on false the user has already seen the message.
bool TfrmMenu::ConectaBanco()
{
    QString servidor;
    QString senha;
    // The server is captured by reference, so the message names the one in use when the failure
    // occurs, including one just typed in the dialog.
    const auto falha = [&servidor] {
        plat::MostrarMensagem(
            QStringLiteral("ATENÇÃO"),
            QStringLiteral("Houve um problema ao conectar-se ao banco de dados. Verifique se:\r\n\r\n"
                           " - Há conexão de rede e as configurações estão corretas;\r\n"
                           " - O servidor %1 está ligado e conectado à rede;\r\n"
                           " - O serviço de banco de dados (Postgres) está funcionando no servidor.")
                .arg(servidor + QLatin1Char(' ')),
            plat::Icone::Aviso);
        return false;
    };
    // The message above is the same whatever went wrong; the log keeps the real cause of each
    // attempt, one line each. The driver's messages do not carry the password, but a cause is never
    // trusted not to.
    const auto registrar = [&senha](const QString& causa) {
        QString texto = causa;
        // The test is needed because replacing an empty text would put the asterisks between all
        // the characters. The password is captured by reference, so one typed in the dialog is
        // masked too.
        if (!senha.isEmpty())
            texto.replace(senha, QStringLiteral("********"));
        // simplified() turns line breaks into spaces, which keeps a driver message of several
        // lines on one line of the log.
        plat::RegistrarErro(QStringLiteral("TfrmMenu.ConectaBanco"), texto.simplified());
    };
    // Logs the values held by conexao, so the entry of the second attempt shows the address and
    // not the server name.
    const auto tentar = [&](int tentativa) {
        QString erro;
        if (conexao.conectar(&erro))
            return true;
        registrar(QStringLiteral("tentativa %1 de 2, servidor \"%2\", porta %3, banco \"%4\", usuário \"%5\": %6")
                      .arg(QString::number(tentativa), conexao.servidor, QString::number(conexao.porta),
                           conexao.banco, conexao.usuario, erro));
        return false;
    };
    try {
        const QString pastaConf = plat::CaminhoPrograma(QStringLiteral("CONF"));
        if (!QFileInfo::exists(pastaConf) && QDir().mkpath(pastaConf)) {
            // It will hold the database password: other users of the machine stay out.
            QFile::setPermissions(pastaConf, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        QString banco;
        lerArquivoServidor(servidor, banco, senha);
        // One missing value is enough to open the dialog, with the known ones already filled in.
        // Cancelling it counts as a failed connection.
        if (servidor.isEmpty() || banco.isEmpty() || senha.isEmpty()) {
            TfrmServidor dlg(this);
            dlg.edServidor->setText(servidor);
            dlg.edBancoDados->setText(banco);
            dlg.edSenha->setText(senha);
            if (plat::ExecModal(&dlg) != QDialog::Accepted)
                return falha();
            servidor = dlg.edServidor->text();
            banco = dlg.edBancoDados->text();
            senha = dlg.edSenha->text();
            gravarArquivoServidor(servidor, banco, senha);
        }
        // Must be set before the first attempt, or that connection would be made without the
        // version check of conexaoAfterConnect.
        conexao.aposConectar = [this] { conexaoAfterConnect(); };
        conexao.banco = banco;
        conexao.senha = senha;
        conexao.servidor = servidor;
        if (tentar(1))
            return true;
        QString endereco;
        // The second attempt gives the driver a numeric address, so it no longer depends on the
        // driver resolving the server name.
        ResolverEnderecoIP(servidor, endereco);
        conexao.banco = banco;
        conexao.senha = senha;
        conexao.servidor = endereco;
        // Without an address there is nothing to connect to: the reason is logged in place of an
        // attempt, and the function goes on to the failure message.
        if (endereco.isEmpty())
            registrar(QStringLiteral("tentativa 2 de 2: o endereço IPv4 de \"%1\" não foi encontrado.").arg(servidor));
        else if (tentar(2))
            return true;
    } catch (const std::exception& e) {
        registrar(QString::fromUtf8(e.what()));
    }
    return falha();
}

// Widens the version column where needed, warns when the last recorded version is not the one
// running, and then records the running one.
void TfrmMenu::conexaoAfterConnect()
{
    // Older databases had a shorter column; widen it only then, so that terminals starting together
    // do not each take an exclusive lock on the table.
    Consulta col(&conexao);
    col.definirSQL(QStringLiteral("SELECT character_maximum_length AS tamanho FROM INFORMATION_SCHEMA.COLUMNS "
                                  "WHERE UPPER(TABLE_NAME) = UPPER('log_versao') AND  UPPER(COLUMN_NAME) = UPPER('versao') "
                                  "AND table_schema = current_schema()"));
    col.abrir();
    // A column of length 10 is widened to 13, and one of 13 or more is left alone. A null length
    // means that the type has no limit, and any row count other than one means that the column was
    // not clearly identified; neither leads to a change.
    if (col.quantidade() == 1 && !col.nulo(QStringLiteral("tamanho")) && col.inteiro(QStringLiteral("tamanho")) < 13) {
        Consulta alt(&conexao);
        alt.definirSQL(QStringLiteral("alter table log_versao alter column versao type varchar(13)"));
        // Code 42501 is PostgreSQL's "insufficient privilege". Only that error is passed over; any
        // other is thrown on.
        try {
            alt.executar();
        } catch (const plat::ErroBanco& e) {
            // The program's login role does not change the schema: the schema updater widens it.
            if (e.codigo() != QLatin1String("42501"))
                throw;
        }
    }
    const QString versao = plat::VersaoExecutavel().trimmed();
    Consulta q(&conexao);
    q.definirSQL(QStringLiteral("select versao, data_lancamento from log_versao order by data_lancamento desc limit 1"));
    q.abrir();
    const QString registrada = q.vazia() ? QString() : q.texto(QStringLiteral("versao")).trimmed();
    // An empty log reads as an empty version, so the notice also appears the first time a database
    // is used.
    if (registrada != versao)
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("A versão do sistema é diferente da versão registrada no banco de dados!\r\n"
                                             "Versão do sistema: %1\r\nVersão do BD: %2\r\n"
                                             "Atualizando a versão do banco de dados.")
                                  .arg(versao, registrada),
                              plat::Icone::Informacao);
    // A row is added at each run of this hook, even when the version has not changed. The newest
    // row is the one the next run compares with.
    Consulta ins(&conexao);
    ins.definirSQL(QStringLiteral(
        "insert into log_versao (data_lancamento, data_atualizacao, versao) values(now(), now(), :versao)"));
    ins.parametro(QStringLiteral("versao"), versao);
    ins.executar();
}

void TfrmMenu::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window gets further show events when it is hidden and shown again; the flag lets the
    // start-up run for the first one only.
    if (!m_mostrado) {
        m_mostrado = true;
        // After the event loop has started, so that ending the program reaches it.
        QTimer::singleShot(0, this, [this] { plat::ExecutarComando([this] { FormShow(); }); });
    }
}

// The flag goes up before the hook is called: from then on the print timer is not started again
// and closeEvent lets the window close without asking.
void TfrmMenu::encerrarPrograma()
{
    m_encerrado = true;
    TmImpMobile.stop();
    if (aoEncerrarPrograma)
        aoEncerrarPrograma();
}

// Carries out the start-up in a fixed order. The login comes before the queries because it sets
// Projeto.iEmp, by which the company row and the cash register are looked up; the panels and the
// ribbon come after the data they show.
void TfrmMenu::FormShow()
{
    // Set here as well, so that after a direct call a later show event does not run the start-up a
    // second time.
    m_mostrado = true;
    if (!conexao.conectado())
        return encerrarPrograma();
    if (!EfetuaLogin())
        return encerrarPrograma();
    BackupAutomatico(conexao);
    // The query stays open as a member because ramoAtividade and EmpresaCupom read the company row
    // from it later.
    qrEmpresa = std::make_unique<Consulta>(&conexao);
    qrEmpresa->definirSQL(QStringLiteral(
        "select emp_001, emp_002, emp_003, emp_004, emp_005, emp_006, emp_007, emp_008, emp_011, emp_012, "
        "cep_002, cep_003, cep_004, emp_013, emp_014, ramo_atividade, tempo_espera_delivery "
        "from empresas where emp_001 = :EMP"));
    qrEmpresa->parametro(QStringLiteral("EMP"), Projeto.iEmp);
    qrEmpresa->abrir();
    Projeto.sEmpFantasia = qrEmpresa->vazia() ? QString() : qrEmpresa->texto(QStringLiteral("emp_003"));
    carregaCaixaUsuario();
    dxRibbon1->setCurrentIndex(0);
    tmStatusTimer();
    AlternaLojaRestaurante();
    TmImpMobile.start();
    if (aposInicio)
        aposInicio();
}

// Returns only whether the dialog was accepted; the user and company themselves are put into
// Projeto by the dialog.
bool TfrmMenu::EfetuaLogin()
{
    TfrmLogin dlg(nullptr);
    return plat::ExecModal(&dlg) == QDialog::Accepted;
}

// Puts the open cash register into Projeto. When the company uses a collective register, the one
// opened last counts, whatever its terminal; otherwise only registers of this computer are
// considered. With none open iIDCaixa becomes 0, which tmStatusTimer shows as closed.
void TfrmMenu::carregaCaixaUsuario()
{
    // Stays false when the company has no row, so the search is then limited to this terminal.
    bool coletivo = false;
    {
        Consulta q(&conexao);
        q.definirSQL(QStringLiteral("select b_pdv_coletivo from empresas where emp_001=:emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        coletivo = !q.vazia() && q.logico(QStringLiteral("b_pdv_coletivo"));
    }
    Consulta qrAux1(&conexao);
    qrAux1.definirSQL(
        QStringLiteral(" select c.id_caixa, c.data_abertura, c.hora_abertura,  u.usu_002 as usuario_caixa, "
                       "c.data_fechamento, c.hora_fechamento  from caixa c  join usuarios u on u.usu_001=c.id_usuario "
                       " where ")
        + (coletivo ? QStringLiteral(" true ") : QStringLiteral(" c.terminal=:terminal"))
        + QStringLiteral(" and c.id_situacao=4 and c.id_empresa=:emp"
                         " order by c.data_abertura desc, c.hora_abertura desc limit 1"));
    // The SQL names :terminal only in this case, so this condition has to stay the same as the one
    // that chose the where clause.
    if (!coletivo)
        qrAux1.parametro(QStringLiteral("terminal"), NomeComputador());
    qrAux1.parametro(QStringLiteral("emp"), Projeto.iEmp);
    qrAux1.abrir();
    if (qrAux1.vazia()) {
        // Only the key and the user name are reset. The opening and closing times keep their
        // former values, so they mean nothing while iIDCaixa is 0.
        Projeto.iIDCaixa = 0;
        Projeto.sUsuarioCaixa.clear();
        return;
    }
    Projeto.iIDCaixa = qrAux1.inteiro(QStringLiteral("id_caixa"));
    Projeto.dCaixaDataAbertura = qrAux1.dataHora(QStringLiteral("data_abertura"));
    Projeto.dCaixaHoraAbertura = qrAux1.dataHora(QStringLiteral("hora_abertura"));
    Projeto.sUsuarioCaixa = qrAux1.texto(QStringLiteral("usuario_caixa"));
    Projeto.dCaixaDataFechamento = qrAux1.dataHora(QStringLiteral("data_fechamento"));
    Projeto.dCaixaHoraFechamento = qrAux1.dataHora(QStringLiteral("hora_fechamento"));
}

// Copies values already in memory and asks the database nothing. A change in Projeto therefore
// shows at the next tick, up to 30 seconds later, unless this is called directly as FormShow does.
void TfrmMenu::tmStatusTimer()
{
    StatusBar1[0]->setText(Projeto.sUsuario);
    StatusBar1[1]->setText(QStringLiteral("SERVIDOR: ") + conexao.servidor);
    StatusBar1[2]->setText(QStringLiteral("PC LOCAL: ") + NomeComputador());
    // Opening date and opening time are stored in separate columns, so each part is taken from its
    // own value. Name, date and time go in with a single arg call, which keeps a "%3" inside a
    // user name from being taken for a placeholder.
    if (Projeto.iIDCaixa != 0)
        StatusBar1[3]->setText(QStringLiteral("CAIXA ABERTO: (%1 - %2) ABERTURA: %3 %4")
                                   .arg(Projeto.iIDCaixa)
                                   .arg(Projeto.sUsuarioCaixa,
                                        Projeto.dCaixaDataAbertura.date().toString(QStringLiteral("dd/MM/yyyy")),
                                        Projeto.dCaixaHoraAbertura.time().toString(QStringLiteral("HH:mm"))));
    else
        StatusBar1[3]->setText(QStringLiteral("CAIXA FECHADO"));
    StatusBar1[4]->setText(Projeto.sEmp);
}

// An index outside 0 to 4, such as 5 or -1, gives an empty text, because value() returns a null
// pointer there.
QString TfrmMenu::textoPainel(int i) const
{
    return StatusBar1.value(i) ? StatusBar1.value(i)->text() : QString();
}

// Also gives 0, the restaurant, while the company row is not loaded or does not exist.
int TfrmMenu::ramoAtividade() const
{
    if (!qrEmpresa || !qrEmpresa->ativa() || qrEmpresa->vazia())
        return 0;
    return qrEmpresa->inteiro(QStringLiteral("ramo_atividade"));
}

// Shows the restaurant commands only for line of business 0 and picks the matching background. If
// the picture cannot be loaded, the one on display stays.
void TfrmMenu::AlternaLojaRestaurante()
{
    const bool restaurante = ramoAtividade() == 0;
    for (const QString& c : kRestauranteSomente)
        dxRibbon1->definirVisivel(c, restaurante);
    dxRibbon1->definirVisivel(QStringLiteral(" &NFE"), true);
    QPixmap fundo;
    if (fundo.load(plat::CaminhoPrograma(restaurante ? QStringLiteral("imagens/fundo.png")
                                                     : QStringLiteral("imagens/fundo1.png")),
                   "PNG"))
        imgLOGO->setPixmap(fundo);
}

// Shows the panels one per line with the program version below, so that a text cut off in a narrow
// panel can be read whole.
void TfrmMenu::StatusBar1DblClick()
{
    QString texto;
    for (QLabel* p : std::as_const(StatusBar1))
        texto += p->text() + QStringLiteral("\r\n");
    texto += QStringLiteral("VERSÃO ") + VersaoArquivoPrograma();
    plat::MostrarMensagem(QStringLiteral("Informações"), texto, plat::Icone::Informacao);
}

bool TfrmMenu::FormCloseQuery()
{
    return plat::PerguntarSimNao(QStringLiteral("Pergunta"),
                                 QStringLiteral("O Kestrunova será encerrado nesse momento. Confirma a operação?"));
}

void TfrmMenu::closeEvent(QCloseEvent* e)
{
    // The program is already ending, and the user is not asked again.
    if (m_encerrado) {
        e->accept();
        return;
    }
    // Starts as false, so the window stays open if the question ends in any way other than a yes.
    bool sair = false;
    plat::ExecutarComando([&] { sair = FormCloseQuery(); });
    if (!sair) {
        e->ignore();
        return;
    }
    e->accept();
    encerrarPrograma();
}

// Asks its own question and then calls encerrarPrograma directly instead of close(), so the
// question of closeEvent does not follow.
void TfrmMenu::act_SairExecute()
{
    if (plat::PerguntarSimNao(QStringLiteral("ATENÇÃO"), QStringLiteral("Deseja sair do sistema?"), plat::Icone::Pergunta))
        encerrarPrograma();
}

void TfrmMenu::FechaJanelasFilhas()
{
    // Modules are modal windows owned by the main window; close them from the last to the first.
    const QList<QWidget*> filhas = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // The central widget and the status bar are direct children too; isWindow() leaves them out.
    for (auto it = filhas.crbegin(); it != filhas.crend(); ++it)
        if ((*it)->isWindow() && (*it)->isVisible())
            (*it)->close();
}

// Child windows are closed first, so that those opened by the previous user do not wait for the
// next one. The main window stays, and cancelling the new login ends the program.
void TfrmMenu::act_LogoffExecute()
{
    FechaJanelasFilhas();
    if (!EfetuaLogin())
        encerrarPrograma();
}

// Enter moves on to the next control and is not passed further; the other keys keep their usual
// handling.
void TfrmMenu::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

bool TfrmMenu::eventFilter(QObject* objeto, QEvent* evento)
{
    // An object that is not a label becomes a null pointer in the cast. StatusBar1 holds no null
    // entries, so such an object does not match.
    if (evento->type() == QEvent::MouseButtonDblClick
        && (objeto == statusBar() || StatusBar1.contains(qobject_cast<QLabel*>(objeto)))) {
        plat::ExecutarComando([this] { StatusBar1DblClick(); });
        return true;
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void TfrmMenu::AbreXMLCFG()
{
    TArquivoConfig::CriarPrincipal(arquivoCFG(), VersaoArquivoPrograma());
}

QString TfrmMenu::arquivoCFG() const
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

QString TfrmMenu::LerString(const QString& sNome, const QString& Default) const
{
    return TArquivoConfig(arquivoCFG()).lerString(sNome, Default);
}

bool TfrmMenu::LerBoolean(const QString& sNome, bool Default) const
{
    return TArquivoConfig(arquivoCFG()).lerBoolean(sNome, Default);
}

// id_usuario is overwritten even when the confirmation fails, so it may be used only after a
// result of true.
bool TfrmMenu::ConfirmacaoSenha(const QString& campo_permissao, int& id_usuario)
{
    TfrmConfirmacaoSenha dlg(nullptr, campo_permissao);
    plat::ExecModal(&dlg);
    id_usuario = dlg.id_usuario_retorno;
    return dlg.Tag == 1;
}

bool TfrmMenu::ConfirmacaoSenhaSimples()
{
    int id = 0;
    return ConfirmacaoSenha(QStringLiteral("true"), id);
}

// The leading :: selects the free function of the same name; without it the method would call
// itself without end.
void TfrmMenu::VerificaPermissaoAcesso(bool flag)
{
    ::VerificaPermissaoAcesso(flag);
}

// Here too the :: is needed to reach the free function and not this method again.
void TfrmMenu::VerificaCaixaAberto()
{
    ::VerificaCaixaAberto();
}

// Warns the user and nothing more: the sale is not stopped and the stock is not changed. Tables,
// delivery, tabs and counter each have their own switch in the settings; any other sale type uses
// the one for PDV. A switch that is absent counts as off.
void TfrmMenu::AvisaEsoqueMinimo(int id_material, const QString& tipo_venda, const plat::Decimal& qtd_mov)
{
    const QString tipo = tipo_venda.toUpper();
    QString chave = QStringLiteral("CKAVISAESTOQUEMINIMOPDV");
    if (tipo == QLatin1String("M"))
        chave = QStringLiteral("CKAVISAESTOQUEMINIMOMESA");
    else if (tipo == QLatin1String("D"))
        chave = QStringLiteral("CKAVISAESTOQUEMINIMODELIVERY");
    else if (tipo == QLatin1String("C"))
        chave = QStringLiteral("CKAVISAESTOQUEMINIMOCOMANDA");
    else if (tipo == QLatin1String("B"))
        chave = QStringLiteral("CKAVISAESTOQUEMINIMOBALCAO");
    if (!LerConfigLogico(chave, arquivoCFG(), false))
        return;
    Consulta q(&conexao);
    // Compares what is left after this movement with the minimum. With 5 in stock, 3 going out and
    // a minimum of 2, 5 - 3 = 2 reaches the minimum and the warning comes; with 2 going out, 3
    // remain and it does not. A product without a stock row counts as having 0, and a minimum of 0
    // switches the warning off for that product.
    q.definirSQL(QStringLiteral(
        " select ((coalesce(stm.quantidade,0.0)-:qtd_mov<=coalesce(m.mat_014,0.0)) and (m.mat_014>0.0)) as atingiu_minimo, "
        " m.mat_014 as minimo, coalesce(stm.quantidade, 0.0) as estoque, m.mat_003 as descricao "
        " from materiais m "
        " left join setor_estoque_material stm on stm.id_material=m.mat_001 and stm.id_empresa=m.emp_001 and stm.id_setor=m.id_setor "
        " where m.mat_001=:id_material and m.emp_001=:emp "));
    q.parametro(QStringLiteral("qtd_mov"), QVariant::fromValue(qtd_mov.arredondado(3)));
    q.parametro(QStringLiteral("id_material"), id_material);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia() || !q.logico(QStringLiteral("atingiu_minimo")))
        return;
    // The stock shown is the stored quantity without qtd_mov taken off: 5 in the example above,
    // not 2.
    plat::MostrarMensagem(QStringLiteral("Atenção"),
                          QStringLiteral("O produto %1 atingiu seu estoque mínimo!\r\nEstoque atual: %2\r\nEstoque mínimo: %3")
                              .arg(q.texto(QStringLiteral("descricao")),
                                   q.decimal(QStringLiteral("estoque")).paraTextoBrasil(3, false),
                                   q.decimal(QStringLiteral("minimo")).paraTextoBrasil(3, false)),
                          plat::Icone::Erro);
}

QString TfrmMenu::ArquivoImpressora(const QString& impressora)
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/IMP_") + impressora.toUpper() + QStringLiteral(".xml"));
}

// Turns a failure into a message. With abortar_a_erro the calling operation is then aborted as
// well; without it the caller carries on as if the drawer had opened, since nothing is returned.
void TfrmMenu::AbrirGaveta(bool abortar_a_erro)
{
    try {
        const QString cfg = arquivoCFG();
        AbrirGavetaCom(LerConfigInteiro(QStringLiteral("CBMODELOIMPGAVETA"), cfg, 0),
                       LerConfigTexto(QStringLiteral("CBPORTAIMPGAVETA"), cfg, QString()));
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao abrir a gaveta, verifique as configurações! Detalhes do erro:\r\n")
                                  + QString::fromUtf8(e.what()),
                              plat::Icone::Aviso);
        if (abortar_a_erro)
            plat::Abort();
    }
}

// Uses the same printer object as the receipts but replaces only its model and port. The next
// receipt has to load its own settings again, which ConfiguraImpressoraPOS does before printing.
void TfrmMenu::AbrirGavetaCom(int modelo, const QString& porta)
{
    TVOZaPosPrinter& impressora = *VOZaPosPrinter1;
    try {
        // ConfiguraImpressoraPOS leaves the printer active, so it is released here before model
        // and port change.
        if (impressora.Ativo())
            impressora.Desativar();
        impressora.SetModelo(static_cast<TVOZaPosPrinterModelo>(modelo));
        impressora.SetPorta(porta);
        impressora.Ativar();
        impressora.AbrirGaveta(1);
        impressora.Desativar();
    } catch (...) {
        // Releasing the printer can fail as well. That second error is dropped, so that the throw
        // below passes on the first one, which tells the real cause.
        try {
            if (impressora.Ativo())
                impressora.Desativar();
        } catch (const std::exception&) {
        }
        throw;
    }
}

// Loads the settings file of the named printer into the shared object and leaves it active, ready
// to print. The object holds the settings of one printer at a time, so this has to be called
// before printing whenever another may have been used. On failure the user sees the cause, the
// printer is released and the result is false.
bool TfrmMenu::ConfiguraImpressoraPOS(const QString& impressora)
{
    TVOZaPosPrinter& p = *VOZaPosPrinter1;
    const QString arquivo = ArquivoImpressora(impressora);
    try {
        if (p.Ativo())
            p.Desativar();
        // The exception lands in the catch below, so a missing file is reported in the same way as
        // a printer that does not answer.
        if (!QFileInfo::exists(arquivo))
            throw plat::Erro(QStringLiteral("Configuração do modo ESC/POS da impressora ") + impressora.toUpper()
                             + QStringLiteral(" não encontrada!"));
        // These helpers give 0, an empty text and false as the fallback for a key that is not in
        // the file.
        auto inteiro = [&](const char* chave) { return LerConfigInteiro(QString::fromLatin1(chave), arquivo, 0); };
        auto texto = [&](const char* chave) { return LerConfigTexto(QString::fromLatin1(chave), arquivo, QString()); };
        auto logico = [&](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), arquivo, false); };
        p.CortaPapel = true;
        p.SetModelo(static_cast<TVOZaPosPrinterModelo>(inteiro("MODELO")));
        p.SetPorta(texto("PORTA"));
        p.ArqLOG = texto("ARQLOG");
        p.LinhasBuffer = inteiro("LINHASBUFFER");
        p.LinhasEntreCupons = inteiro("LINHASPULAR");
        // The field holds one byte. Limiting the number first makes 300 into 255 and -5 into 0; a
        // bare cast would give 44 and 251.
        p.EspacoEntreLinhas = static_cast<quint8>(qBound(0, inteiro("ESPACOENTRELINHAS"), 255));
        p.ColunasFonteNormal = inteiro("COLUNAS");
        p.ControlePorta = logico("CONTROLEPORTA");
        p.SetTraduzirTags(logico("TRADUZIRTAGS"));
        p.SetIgnorarTags(logico("IGNORARTAGS"));
        // The number comes from a file and is checked before the cast, because the cast itself
        // would accept a value that the enumeration does not have.
        const int pagina = inteiro("PAGINADECODIGO");
        if (pagina < 0 || pagina > static_cast<int>(TVOZaPosPaginaCodigo::pc1252))
            throw plat::Erro(QStringLiteral("Página de código inválida: %1.").arg(pagina));
        p.PaginaDeCodigo = static_cast<TVOZaPosPaginaCodigo>(pagina);
        p.ConfigBarras.MostrarCodigo = logico("HRI");
        p.ConfigBarras.LarguraLinha = inteiro("LARGURA");
        p.ConfigBarras.Altura = inteiro("ALTURA");
        p.ConfigQRCode.setTipo(inteiro("TIPO"));
        p.ConfigQRCode.setLarguraModulo(inteiro("LARGURAMODULO"));
        p.ConfigQRCode.setErrorLevel(inteiro("ERRORLEVEL"));
        p.ConfigLogo.KeyCode1 = static_cast<quint8>(qBound(0, inteiro("KC1"), 255));
        p.ConfigLogo.KeyCode2 = static_cast<quint8>(qBound(0, inteiro("KC2"), 255));
        p.ConfigLogo.FatorX = static_cast<quint8>(qBound(0, inteiro("FATORX"), 255));
        p.ConfigLogo.FatorY = static_cast<quint8>(qBound(0, inteiro("FATORY"), 255));
        // The printer is activated only after the last setting was accepted, so an invalid one is
        // reported without the port having been opened.
        p.Ativar();
        return true;
    } catch (const std::exception& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
        // The user has already seen the cause, so an error while releasing the printer is not
        // reported on top of it.
        try {
            if (p.Ativo())
                p.Desativar();
        } catch (const std::exception&) {
        }
        return false;
    }
}

// ---- Non-fiscal receipt and bill ----------------------------------------------------------------

#include "CupomNaoFiscal.h"
#include "frmVisualizaRelatorioTexto.h"

// Fields stay blank while no company row is loaded, which lets a caller use the result without
// checking first.
TEmpresaCupom TfrmMenu::EmpresaCupom() const
{
    TEmpresaCupom e;
    if (qrEmpresa && qrEmpresa->ativa() && !qrEmpresa->vazia()) {
        qrEmpresa->primeiro();
        e.fantasia = qrEmpresa->texto(QStringLiteral("emp_003"));
        e.endereco = qrEmpresa->texto(QStringLiteral("cep_004"));
        e.numero = qrEmpresa->texto(QStringLiteral("emp_007"));
        e.bairro = qrEmpresa->texto(QStringLiteral("cep_003"));
        e.telefone = qrEmpresa->texto(QStringLiteral("emp_013"));
    }
    return e;
}

// The receipt is taken by value, so the fields filled in here do not change the caller's copy. Its
// data sets are pointers and remain the caller's own.
QString TfrmMenu::MontaCupomPOS(TCupomNaoFiscal cupom)
{
    // Without a loaded company row, the company data that came with the receipt is kept.
    if (qrEmpresa && qrEmpresa->ativa() && !qrEmpresa->vazia())
        cupom.empresa = EmpresaCupom();
    cupom.operador = OperadorCaixa();
    cupom.infoDevSistema = Projeto.sInfoDevSistema2;
    cupom.versao = VersaoArquivoPrograma();
    // Looks up the fiscal code of a payment form for the current company, and gives 0 when that
    // company does not have the form.
    cupom.codigoFiscalFormaPgto = [this](int id_formapgto) {
        Consulta q(&conexao);
        q.definirSQL(QStringLiteral("select sfi_codigo from formapgto where for_001 = :for_001 and emp_001 = :emp_001"));
        q.parametro(QStringLiteral("for_001"), id_formapgto);
        q.parametro(QStringLiteral("emp_001"), Projeto.iEmp);
        q.abrir();
        return q.vazia() ? 0 : q.inteiro(QStringLiteral("sfi_codigo"));
    };
    return MontarCupomNaoFiscal(cupom);
}

// Composes the text once and then either shows it or prints numero_vias copies of it. The paper
// width is checked before anything is composed. True is returned after a preview too, and also
// when numero_vias is 0 and the printer could be set up.
bool TfrmMenu::ImprimeCupomPOS(TConjuntoDados& dsVenda, TConjuntoDados* dsDadosCliente, TConjuntoDados& dsVendaItem,
                               TConjuntoDados& dsVendaItemOpcional, TConjuntoDados& dsVendaItemFracionadoRep,
                               TConjuntoDados& dsVendaItemFracionadoOpcional, TConjuntoDados& dsParcelasPagamentos,
                               TConjuntoDados* dsCreceberFiado, int variacao_relatorio, const QString& mensagem_couvert,
                               const QString& mensagem_final, const QString& mensagem_comanda,
                               bool suprimir_cabecalho_rodape_cupom, const QString& entregador_delivery,
                               const QString& impressora, int numero_vias, bool Pre_Fechamento,
                               bool pre_visualizar_relatorio, bool finaliza, bool couvert_no_total)
{
    int colunas = 48;
    try {
        // Only the width is read here, without activating the printer, so a preview does not need
        // a printer that answers.
        colunas = LerConfigInteiro(QStringLiteral("COLUNAS"), ArquivoImpressora(impressora), 48);
    } catch (const plat::Erro& e) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("Erro ao iniciar a impressora! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                              plat::Icone::Erro);
        return false;
    }
    // The receipt has a layout for 42 and for 48 columns only; any other width would print nothing.
    if (colunas != 42 && colunas != 48) {
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("A impressora %1 está configurada com %2 colunas. O cupom só pode ser "
                                             "impresso em impressoras de 42 ou 48 colunas.")
                                  .arg(impressora.toUpper())
                                  .arg(colunas),
                              plat::Icone::Aviso);
        return false;
    }

    TCupomNaoFiscal cupom;
    cupom.dsVenda = &dsVenda;
    cupom.dsDadosCliente = dsDadosCliente;
    cupom.dsVendaItem = &dsVendaItem;
    cupom.dsVendaItemOpcional = &dsVendaItemOpcional;
    cupom.dsVendaItemFracionadoRep = &dsVendaItemFracionadoRep;
    cupom.dsVendaItemFracionadoOpcional = &dsVendaItemFracionadoOpcional;
    cupom.dsParcelasPagamentos = &dsParcelasPagamentos;
    cupom.dsCreceberFiado = dsCreceberFiado;
    cupom.variacao_relatorio = variacao_relatorio;
    cupom.mensagem_couvert = mensagem_couvert;
    cupom.mensagem_final = mensagem_final;
    cupom.mensagem_comanda = mensagem_comanda;
    cupom.suprimir_cabecalho_rodape_cupom = suprimir_cabecalho_rodape_cupom;
    cupom.entregador_delivery = entregador_delivery;
    cupom.Pre_Fechamento = Pre_Fechamento;
    cupom.finaliza = finaliza;
    cupom.couvert_no_total = couvert_no_total;
    cupom.colunas = colunas;
    const QString texto = MontaCupomPOS(cupom);

    // The preview receives the very text that would be printed, already laid out for the width of
    // this printer.
    if (pre_visualizar_relatorio) {
        TfrmVisualizaRelatorioTexto preview(this, impressora, texto);
        plat::ExecModal(&preview);
        return true;
    }
    if (!ConfiguraImpressoraPOS(impressora))
        return false;
    // Stops at the first copy that fails. With three copies and an error on the second, one is
    // already on paper although the result is false, so a caller that tries again prints it once
    // more.
    for (int via = 0; via < numero_vias; ++via) {
        try {
            VOZaPosPrinter1->Imprimir(texto, false, true, true, 1);
        } catch (const std::exception& e) {
            plat::MostrarMensagem(QStringLiteral("Atenção"),
                                  QStringLiteral("Erro ao imprimir o cupom! Detalhes:\r\n") + QString::fromUtf8(e.what()),
                                  plat::Icone::Erro);
            return false;
        }
    }
    return true;
}

// The switches are read at every tick, so a change in the settings takes effect without a restart.
// The kitchen switch goes first: with both on, only option 1 runs, and the mobile pre-closings are
// printed only in that branch.
void TfrmMenu::TmImpMobileTimer()
{
    const QString cfg = arquivoCFG();
    imprime_cozinha = LerConfigLogico(QStringLiteral("CKIMPRIMEPEDIDOSCOZINHA"), cfg, false);
    imprime_local = LerConfigLogico(QStringLiteral("CKIMPRIMIREMIMPRESSORALOCAL"), cfg, false);
    if (imprime_cozinha) {
        ImprimePedidoProducao(1);
        ImprimePrefechamentoMobile();
    } else if (imprime_local) {
        ImprimePedidoProducao(2);
    }
}

// The print runs keep their journal in this file and the destructor reads it to mark orders
// already printed, so both must get the path from here.
QString TfrmMenu::ArquivoPedidosEmImpressao()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/PEDIDOS_PRODUCAO.json"));
}

// Describes this terminal to DespacharPedidosProducao, which does the work: connection, company,
// computer name, files and the ways to print. nOpcao is passed on unchanged.
void TfrmMenu::ImprimePedidoProducao(int nOpcao)
{
    // A message box of a run lets other events through; the run is never entered twice.
    if (m_imprimindoPedidos)
        return;
    m_imprimindoPedidos = true;
    // When the timer itself started the run, it is already stopped and its handler starts it
    // again. This method restarts it only if it was running on entry, as after a direct call.
    const bool timerAtivo = TmImpMobile.isActive();
    TmImpMobile.stop();
    // Runs on every way out, exceptions included. If the flag stayed up after an error, each later
    // call would return at once and no more orders would be printed.
    const auto fim = qScopeGuard([this, timerAtivo] {
        m_imprimindoPedidos = false;
        if (timerAtivo && !m_encerrado)
            TmImpMobile.start();
    });

    TTerminalProducao t;
    t.conexao = &conexao;
    t.empresa = Projeto.iEmp;
    t.terminal = NomeComputador();
    t.arquivoConfig = arquivoCFG();
    t.arquivoDiario = ArquivoPedidosEmImpressao();
    t.arquivoImpressora = [](const QString& papel) { return ArquivoImpressora(papel); };
    // A null pointer tells the dispatcher that the printer cannot be used, and the user has then
    // seen the reason. Otherwise it gets the shared printer, which still belongs to the window.
    t.prepararImpressora = [this](const QString& papel) -> TVOZaPosPrinter* {
        return ConfiguraImpressoraPOS(papel) ? VOZaPosPrinter1 : nullptr;
    };
    t.imprimirRelatorio = aoImprimirRelatorioProducao;
    t.aposReservar = aposReservarPedidos;
    DespacharPedidosProducao(t, nOpcao);
}

void TfrmMenu::ImprimePrefechamentoMobile()
{
    // Without a print hook no request is dispatched at all.
    if (!aoImprimirPrefechamento)
        return;
    TTerminalPrefechamento t;
    t.conexao = &conexao;
    t.empresa = Projeto.iEmp;
    t.terminal = NomeComputador();
    t.imprimir = aoImprimirPrefechamento;
    // Company 1 and request 42 give "1/42|". The closing bar separates the ids: "1/4|" is not the
    // beginning of "1/42|", so clearing request 4 leaves the errors of request 42 alone.
    const auto prefixo = [](int id) {
        return QString::number(Projeto.iEmp) + QLatin1Char('/') + QString::number(id) + QLatin1Char('|');
    };
    // The request is asked again and tried every tick; the same failure is shown only once.
    t.aoFalhar = [this, prefixo](int id, const std::exception& e) {
        // The error text is part of the key, so a request that fails for a new reason is reported
        // again.
        const QString chave = prefixo(id) + QString::fromUtf8(e.what());
        if (!m_errosPrefechamento.contains(chave)) {
            m_errosPrefechamento.insert(chave);
            plat::RelatarErro(e);
        }
    };
    // For each request returned, the remembered errors are forgotten, so if it fails again later
    // the user hears of it.
    for (int id : DespacharPrefechamentosMobile(t)) {
        const QString p = prefixo(id);
        m_errosPrefechamento.removeIf([&p](const QString& c) { return c.startsWith(p); });
    }
}
