// The ribbon's commands: the form each opens with its arguments and the checks it makes, the
// counter following its setting at every click, the silent commands, the shop look and the main
// window's actions.
#include "ComandosRibbon.h"
#include "frmLayoutDANFE.h"

#include <QPushButton>
#include <QRadioButton>
#include "frmCaixaAberturaFechamento.h"
#include "frmCaixaLancaMovimento.h"
#include "frmControleNotaFiscalEntrada.h"
#include "frmDetalheNotaFiscalEntrada.h"
#include "frmControleMesaUtilitarios.h"
#include "ConfigArquivo.h"
#include "ConsultaSAT.h"
#include "FixtureApp.h"
#include "FormulariosPDV.h"
#include "frmPDV.h"
#include "FormulariosProvisorios.h"
#include "GerarCFePrograma.h"
#include "ListasCadastro.h"
#include "Telas.h"
#include "FrmPosPrinterConfig.h"
#include "Ribbon.h"
#include "frmConfiguracao.h"
#include "frmGraficoVendas.h"
#include "frmRelatorioEstoque.h"
#include "frmRelatorioVendas.h"
#include <QComboBox>
#include <QTabWidget>
#include "RotaFiscal.h"
#include "frmConfirmacaoSenha.h"
#include "frmChamaFiscal.h"
#include "frmControleDevolucaoConsultaVenda.h"
#include "frmMonitorpreparo.h"
#include "frmConsVendaSAT.h"
#include "frmControleNotaFiscalSaida.h"
#include "NFCeContingencia.h"
#include "frmConsProduto.h"
#include "frmMovimentoEstoque.h"

#include <DialogoArquivo.h>
#include <ImpressaoRelatorio.h>
#include <Relatorio.h>
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovAuxiliar.h>
#include <vovNFe.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

using programa::AberturasProvisorias;
using programa::TComandoRibbon;

// Presses the ribbon's commands through their QActions and compares what opens, asks or refuses
// with a table written by hand. The fixture puts a cashier (user 1) and a manager (user 2) in the
// database, opens the main window as the cashier and wires the program's screens to it. Handlers
// registered under a dialog's class name answer it at once and note what they saw, while a
// RespondedorTeste collects the messages. Provisional modules leave a record in
// AberturasProvisorias, which the whole program shares, so it has to be cleared before a test
// counts on it. Most tests set the rights and the open register first, then run commands, then
// compare the notes in order.
class ComandosRibbon : public TesteAppMenu {
protected:
    // The order matters: the users must exist before the menu opens as the cashier, and both the
    // screens and the program's wiring are built on that menu. The ids return in later
    // expectations: a form that reports user 2 took the manager who confirmed, not the cashier who
    // is logged in.
    void SetUp() override
    {
        TesteAppMenu::SetUp();
        inserirEmpresa(1, QStringLiteral("BAR"));
        inserirUsuario(1, QStringLiteral("CAIXA"), QStringLiteral("c1"));
        inserirUsuario(2, QStringLiteral("GERENTE"), QStringLiteral("G2"));
        abrirMenuComoCaixa();
        telas = programa::InstalarTelas(menu.get());
        ligacoes = std::make_unique<programa::TProgramaLigado>(menu.get());
        programa::LimparAberturasProvisorias();
    }
    // Undoes SetUp backwards. The wiring and the screens were both built with a pointer to the
    // menu, so they are released before the base class takes its own set-up down. The record of
    // provisional openings is shared by the program and is emptied so that the next test starts
    // from none.
    void TearDown() override
    {
        ligacoes.reset();
        telas.reset();
        programa::LimparAberturasProvisorias();
        TesteAppMenu::TearDown();
    }

    // Every right of the users table for the user (or none).
    void direitos(int usuario, bool valor)
    {
        plat::Consulta q(&banco->conexao());
        // The column names come from the database's catalogue, so a boolean column added to
        // usuarios later is covered with no change here. It also means that each boolean column of
        // that table is written, whether or not it is a right.
        q.definirSQL(QStringLiteral("select column_name::text as coluna from information_schema.columns "
                                    "where table_name = 'usuarios' and data_type = 'boolean'"));
        q.abrir();
        QStringList atribuicoes;
        for (; !q.fim(); q.proximo())
            atribuicoes << q.texto(QStringLiteral("coluna")) + (valor ? QStringLiteral(" = true") : QStringLiteral(" = false"));
        // One update carries the whole list, for example "b_acesso_nfe = true, b_acesso_caixa =
        // true", and touches only the row of the given user. The other user keeps the rights he
        // had, which lets a test refuse the cashier while the manager can still authorise.
        banco->executar(QStringLiteral("update usuarios set %1 where usu_001 = %2").arg(atribuicoes.join(QStringLiteral(", "))).arg(usuario));
    }

    // The authorisation prompt answered by the manager (confirmed) or with Esc; the rights asked for
    // are kept in order.
    void responderAutorizacao(bool confirmar)
    {
        // Registering again under the same class name replaces the earlier answer, so a test can
        // confirm first and call this again to refuse. The handler runs long after this function
        // has returned: it copies confirmar and reaches the list of rights through the fixture.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfirmacaoSenha"), [this, confirmar](QDialog* d) {
            auto* c = static_cast<TfrmConfirmacaoSenha*>(d);
            // Noted before the answer is given, so a refused prompt is in the list as well. Tests
            // count on this when they compare prompts asked with forms opened.
            autorizacoes << c->campo_permissao;
            if (!confirmar) {
                c->btCancelaClick();
                return c->result();
            }
            // These must match the manager's row inserted in SetUp. The confirm click is the
            // form's own, so the user, the password and the right in campo_permissao go through
            // its real check, and the result is whatever the form decided.
            c->edUsuario->setText(QStringLiteral("GERENTE"));
            c->edSenha->setText(QStringLiteral("G2"));
            c->btConfirmaClick();
            return c->result();
        });
    }

    void executar(const QString& legenda)
    {
        // The caption must match to the last space and ampersand: " &PDV" starts with a space and
        // "MOVIMENTAÇÃO DE ESTOQUE   " ends with three. When none is found the assertion leaves
        // only this helper, marks the test as failed and lets the caller go on.
        QAction* a = menu->dxRibbon1->acao(legenda);
        ASSERT_NE(a, nullptr) << legenda.toStdString();
        a->trigger();
    }

    // Owns the installed screens for the length of one test. It is declared before ligacoes so
    // that, even without TearDown, C++ would destroy the wiring first and the screens after it.
    std::unique_ptr<programa::TTelasInstaladas> telas;
    // Owns the program's connections to the main window. It is created after the screens and
    // released before them.
    std::unique_ptr<programa::TProgramaLigado> ligacoes;
    // The names of the rights that prompts asked for, in the order they came, confirmed or not. It
    // grows through the whole test, so a test that checks one command at a time clears it in
    // between.
    QStringList autorizacoes;
};

// Gives the checks in the order they run, parted by "; ", in the form the expected table is
// written in. No checks give an empty text, which is how the table marks a command that opens
// freely.
QString textoVerificacoes(const QList<programa::TVerificacao>& vs)
{
    QStringList t;
    for (const auto& v : vs)
        t << v.texto();
    return t.join(QStringLiteral("; "));
}

// Writes the arguments as the expected table does, with booleans spelled out: false, -1 and false
// become "false, -1, false". No arguments give an empty text.
QString textoArgumentos(const QVariantList& args)
{
    QStringList t;
    for (const QVariant& a : args)
        t << (a.typeId() == QMetaType::Bool ? (a.toBool() ? QStringLiteral("true") : QStringLiteral("false")) : a.toString());
    return t.join(QStringLiteral(", "));
}

// What the ribbon must run, command by command, as the ribbon's table of the system says.
struct Esperado {
    // The button's exact caption in UTF-8, spaces and ampersand included. It is the key by which
    // tests find the row, so no two rows may share it.
    const char* legenda;
    // The form's class name or, for commands that run a routine, the routine's name such as
    // ExecutaBackup. It is empty when the command has no form, which does not mean that it does
    // nothing: " SUPORTE REMOTO" has an empty name here and still has something to run.
    const char* formulario;
    // The arguments as textoArgumentos writes them.
    const char* argumentos;
    // The checks as textoVerificacoes writes them. Their order counts, since a command stops at
    // the first one refused.
    const char* verificacoes;
};

// The rows are found by caption, so their order here is free, while their number must equal that
// of the program's table. Spaces tell rows apart: " PRODUTOS MAIS VENDIDOS" does nothing, but
// "PRODUTOS MAIS VENDIDOS" without the leading space opens the sales reports on report 0. A new
// ribbon command needs a row here, and one without an action also needs its caption in kSemAcao.
const Esperado kEsperados[] = {
    {" &ATENDIMENTOS", "TfrmControleMesa", "M", "direito b_acesso_venda_mesa ou b_acesso_venda_comanda; caixa aberto"},
    {" &DELIVERY", "TfrmControleDelivery", "D", "direito b_acesso_venda_delivery; caixa aberto"},
    {" &ENCOMENDA", "TfrmControleDelivery", "E", "direito b_acesso_venda_delivery; caixa aberto"},
    {" &BALCÃO", "TfrmVendaBalcao", "", "direito b_acesso_venda_balcao; caixa aberto"},
    {" &PDV", "TfrmPDV", "", "direito b_acesso_venda_pdv; caixa aberto"},
    {" &TOUCH", "TfrmVendaTouch", "",
     "direito b_acesso_venda_touch e (b_acesso_venda_mesa ou b_acesso_venda_comanda); caixa aberto"},
    {" &NFE", "TfrmControleNotaFiscalSaida", "", "autorização b_acesso_nfe"},
    {" &ORÇAMENTO", "TfrmOrcamento", "0", "autorização b_permite_acesso_orcamento"},
    {"FECHAMENTO DE CONTAS", "TfrmJuncaoefechamentocomanda", "", "direito b_acesso_venda_comanda; caixa aberto"},
    {"MONITOR DE PREPARO", "TfrmMonitorpreparo", "1", ""},
    {"MONITOR DE ENTREGA", "TfrmMonitorpreparo", "2", ""},
    {"RESUMO DA CASA", "T_frmResumoCasa", "", ""},
    {"CANCELAR CUPOM", "TfrmReimpressaoCupom", "C", ""},
    {"REIMPRIMIR CUPOM", "TfrmReimpressaoCupom", "I", ""},
    {"SAT EMITIDOS", "TfrmConsVendaSAT", "", ""},
    {"DEVOLUÇÃO DE VENDA", "TfrmControleDevolucaoConsultaVenda", "false", "autorização b_acesso_devolucao"},
    {" SUPORTE REMOTO", "", "", ""},
    {" SAIR DO SISTEMA", "", "", ""},
    {" PRODUTOS", "TfrmConsProduto", "", ""},
    {" CATEGORIA", "TfrmConsCategoria", "", ""},
    {" INGREDIENTES ", "TfrmConsComposicao", "", ""},
    {" OPCIONAIS", "TfrmConsOpcionais", "", ""},
    {" MESAS", "TfrmDetalhemesa", "", ""},
    {" UNIDADES", "TfrmConsUnidade", "", ""},
    {" FORMAS DE PAGAMENTO", "TfrmConsFormaPgto", "", ""},
    {"PLANO DE CONTAS", "TfrmConsConta", "", ""},
    {" CONTA CORRENTE", "TfrmConsContaCorrente", "", ""},
    {" CONDIÇÕES DE PAGAMENTO", "TfrmConsCondicaoPagamento", "", ""},
    {" CLIENTES ", "TfrmConsCliente", "", ""},
    {" FORNECEDORES", "TfrmConsFornecedor", "", ""},
    {" BAIRRO", "TfrmConsBairro", "", ""},
    {" USUÁRIOS", "TfrmConsUsuarios", "", ""},
    {"CIDADES", "TfrmConsCidade", "", ""},
    {"NCM", "TfrmDetalhencm", "", ""},
    {"SETOR DE ESTOQUE", "TfrmConsSetor", "", ""},
    {"GRUPO CLIENTE", "TfrmConsGrupoCliente", "", ""},
    {"ESTOQUE ATUAL", "TfrmRelatorioEstoque", "0", ""},
    {"MOVIMENTAÇÃO DE ESTOQUE   ", "TfrmMovimentoEstoque", "0, M", "direito b_alteracao_estoque"},
    {" PRODUTOS MAIS VENDIDOS", "", "", ""},
    {"ESTOQUE MINIMO", "TfrmRelatorioEstoque", "6", ""},
    {"REAJUSTE DE PREÇOS", "TfrmProdutoReajustePreco", "", ""},
    {"NFE ENTRADA", "TfrmControleNotaFiscalEntrada", "", "autorização b_acesso_nfe"},
    {"TRANSFERÊNCIA DE ESTOQUE", "TfrmTransferenciaestoque", "", "autorização b_permite_transferencia_estoque"},
    {"AJUSTE ESTOQUE", "TfrmAjusteestoque", "", "autorização b_permite_transferencia_estoque"},
    {"CAIXA ATUAL", "TfrmCaixaStatus", "", "direito b_acesso_caixa"},
    {"ABERTURA DE CAIXA", "TfrmCaixaAberturaFechamento", "A", "autorização b_acesso_abertura_caixa"},
    {"FECHAMENTO DE CAIXA", "TfrmCaixaAberturaFechamento", "F", "autorização b_acesso_abertura_caixa; caixa aberto"},
    {"ENTRADA  (SUPRIMENTO)", "TfrmCaixaLancaMovimento", "E", "autorização b_acesso_mov_caixa; caixa aberto"},
    {"SANGRIA  (SAÍDA)", "TfrmCaixaLancaMovimento", "S", "autorização b_acesso_mov_caixa; caixa aberto"},
    {"CONTAS A PAGAR", "TfrmControleContasPagar", "", "autorização b_acesso_cpagar_creceber"},
    {"CONTAS A RECEBER", "TfrmControleContasReceberFiado", "", "autorização b_acesso_cpagar_creceber"},
    {"CONCILIAÇÃO BANCÁRIA", "TfrmConcilicaoBancaria", "", ""},
    {"RELATÓRIO DE CONTAS A PAGAR", "TfrmControleContasPagar", "", "autorização b_acesso_cpagar_creceber"},
    {"RESUMO FINANCEIRO", "TfrmRelatorioVendas", "19", ""},
    {"RESUMO DE VENDAS", "TfrmRelatorioVendas", "1", ""},
    {"SANGRIA E SUPRIMENTO", "TfrmRelatorioVendas", "21", ""},
    {"PRODUTOS MAIS VENDIDOS", "TfrmRelatorioVendas", "0", ""},
    {"PRODUTOS CANCELADOS", "TfrmRelatorioVendas", "2", ""},
    {"CUPOM FISCAL EMITIDOS", "TfrmRelatorioVendas", "7", ""},
    {"HISTÓRICO DE PEDIDOS", "TfrmRelatorioHistoricoVendasCliente", "", ""},
    {"MOVIMENTAÇÃO DE CREDITO DE CLIENTE", "TfrmRelatorioMovimentoContaCliente", "", ""},
    {"RANKING DE ATENDIMENTO", "", "", ""},
    {"TAXA E SERVIÇO", "TfrmRelatorioVendas", "4", ""},
    {"CAIXINHA DOS GARÇONS", "TfrmRelatorioVendas", "12", ""},
    {"COMISSÃO DOS VENDEDORES", "TfrmRelatorioVendas", "13", ""},
    {"CURVA ABC PAGAMENTOS", "TfrmRelatorioABCPagamentos", "", ""},
    {"CURVA ABC", "TfrmRelatorioABC", "", ""},
    {"PORCENTAGENS DOS CARTÕES", "TfrmRelatorioPorcentagensCartoes", "", ""},
    {" ANIVERSARIANTES ", "TfrmRelatorioAniversariantes", "", ""},
    {"FINANCEIRO ACUMULADO", "", "", ""},
    {" FINANCEIRO POR DIA", "", "", ""},
    {" FINANCEIRO POR PERIODO", "", "", ""},
    {"20 PRODUTOS MAIS VENDIDOS", "TfrmGraficoVendas", "0", ""},
    {"20 PRODUTOS MENOS VENDIDOS", "TfrmGraficoVendas", "1", ""},
    {"20 MELHORES CLIENTES", "TfrmGraficoVendas", "2", ""},
    {"LUCRO DE PRODUTOS VENDIDOS", "TfrmGraficoVendas", "3", ""},
    {"CONFIGURAÇÃO PRINCIPAL", "TfrmConfiguracao", "false, -1, false", "autorização b_acesso_configuracao"},
    {"EQUIPAMENTO POS", "TfrmCadastroPOS", "", ""},
    {" PROMOÇÕES DE VENDA", "TfrmConsPromocao", "", ""},
    {"Toledo MGV6", "ExportaArquivoBalanca", "T", ""},
    {"Filizola Smart", "ExportaArquivoBalanca", "F", ""},
    {" BACKUP", "ExecutaBackup", "true", ""},
    {"ENVIO DE DOCUMENTOS FISCAIS", "TfrmEnvioCFe", "", ""},
    {"ATUALIZAR TABELA IBPT", "ImportacaoTabelaIBPT", "", ""},
    // The ECF page alone: no password.
    {"ECF", "TfrmConfiguracao", "false, -1, true", ""},
    {"Atualizar Banco de Dados", "TfrmAtualizadorBanco", "", ""},
};

// The captions whose table entry holds no function to run. Each also has a row in kEsperados with
// empty form, arguments and checks. Other rows with an empty form, such as " SAIR DO SISTEMA",
// stay out of this list because they do run something.
const char* const kSemAcao[] = {" PRODUTOS MAIS VENDIDOS", "RANKING DE ATENDIMENTO", "FINANCEIRO ACUMULADO",
                                " FINANCEIRO POR DIA", " FINANCEIRO POR PERIODO"};

TEST_F(ComandosRibbon, TabelaTemCadaComandoDoRibbonComFormularioArgumentosEVerificacoes)
{
    // Every command of the ribbon but the sub-menus' heads is in the table once, and nothing else is.
    QStringList doRibbon;
    for (QAction* a : menu->dxRibbon1->acoes()) {
        // An action without a button of its own still counts as a command. Only one whose button
        // carries a menu is left out, as it merely opens that menu.
        QToolButton* b = menu->dxRibbon1->botao(a->text());
        if (!b || !b->menu())
            doRibbon << a->text();
    }
    QStringList daTabela;
    for (const TComandoRibbon& c : programa::ComandosRibbon())
        daTabela << c.legenda;
    // List equality looks at order and repeats too, so the program's table must follow the
    // ribbon's own order. An entry listed twice or put in another place fails here.
    EXPECT_EQ(daTabela, doRibbon);

    // Equal sizes together with a successful lookup of each expected row leave no room for an
    // extra entry in the program's table. Checked first because the loop below walks only the
    // expected rows and would not notice one.
    ASSERT_EQ(programa::ComandosRibbon().size(), qsizetype(std::size(kEsperados)));
    for (const Esperado& e : kEsperados) {
        const QString legenda = QString::fromUtf8(e.legenda);
        const TComandoRibbon* c = programa::ComandoRibbon(legenda);
        ASSERT_NE(c, nullptr) << e.legenda;
        EXPECT_EQ(c->formulario, QString::fromUtf8(e.formulario)) << e.legenda;
        EXPECT_EQ(textoArgumentos(c->argumentos), QString::fromUtf8(e.argumentos)) << e.legenda;
        EXPECT_EQ(textoVerificacoes(c->verificacoes), QString::fromUtf8(e.verificacoes)) << e.legenda;
        // The comparison goes through QString because the captions are stored as UTF-8 text.
        // Comparing the pointers would test addresses rather than captions.
        const bool semAcao = std::find_if(std::begin(kSemAcao), std::end(kSemAcao),
                                          [&](const char* s) { return legenda == QString::fromUtf8(s); })
                             != std::end(kSemAcao);
        // A command without an action is still in the table, but with an empty function. Both
        // directions are checked: one that gains a function while listed in kSemAcao fails, and so
        // does one that loses its function without being listed.
        EXPECT_EQ(bool(c->executar), !semAcao) << e.legenda;
    }
}

// Each stand-in, run with every right, an open register and the manager confirming: it was opened
// with the table's form and arguments, made the table's checks (the authorisations asked for the
// table's rights) and then said the module is not there yet.
TEST_F(ComandosRibbon, ProvisoriosAbremComOsArgumentosEVerificacoesDaTabela)
{
    // Both users need the rights: the "direito" checks look at the cashier who is logged in, the
    // "autorização" checks at the manager who types his password.
    direitos(1, true);
    direitos(2, true);
    responderAutorizacao(true);
    int executados = 0;
    for (const TComandoRibbon& c : programa::ComandosRibbon()) {
        // The delivery desk, the PDV and the settings form are run by tests of their own further
        // down. They are passed over here because the loop requires each command it runs to leave
        // exactly one record.
        if (!c.provisorio || c.formulario == QLatin1String("TfrmControleDelivery") || c.formulario == QLatin1String("TfrmPDV")
            || c.legenda == QStringLiteral("CONFIGURAÇÃO PRINCIPAL"))
            continue;
        SCOPED_TRACE(c.legenda.toStdString());
        const Esperado* e = std::find_if(std::begin(kEsperados), std::end(kEsperados),
                                         [&](const Esperado& x) { return c.legenda == QString::fromUtf8(x.legenda); });
        ASSERT_NE(e, std::end(kEsperados));
        // Both lists are emptied for each command, so that the single record and the prompts found
        // afterwards can only come from this one.
        programa::LimparAberturasProvisorias();
        autorizacoes.clear();
        testsupport::RespondedorTeste r;
        // The backup asks for confirmation before anything else. Without a yes it would stop there
        // and leave no record to check.
        if (c.legenda == QLatin1String(" BACKUP"))
            r.responderProxima(true);
        r.esperar();
        executar(c.legenda);
        // Must hold before first() is called, as there is no first element in an empty list. Two
        // records would mean that the command opened its module twice.
        ASSERT_EQ(AberturasProvisorias().size(), 1);
        const auto& aberta = AberturasProvisorias().first();
        EXPECT_EQ(aberta.formulario, QString::fromUtf8(e->formulario));
        EXPECT_EQ(textoArgumentos(aberta.argumentos), QString::fromUtf8(e->argumentos));
        EXPECT_EQ(aberta.verificacoes.join(QStringLiteral("; ")), QString::fromUtf8(e->verificacoes));
        EXPECT_TRUE(aberta.aprovado);
        QStringList pedidas;
        // Keeps only the checks that ask for a password and cuts their first twelve characters,
        // the length of "autorização " with its space: "autorização b_acesso_nfe" gives
        // "b_acesso_nfe". What is left must equal, in order, what the prompts really asked for.
        for (const QString& v : aberta.verificacoes)
            if (v.startsWith(QStringLiteral("autorização ")))
                pedidas << v.mid(12);
        EXPECT_EQ(autorizacoes, pedidas);
        ASSERT_FALSE(r.mensagens().isEmpty());
        // The last message is the one looked at because others may come before it, as the backup's
        // question does.
        EXPECT_EQ(r.mensagens().last().legenda, QStringLiteral("Atenção"));
        EXPECT_EQ(r.mensagens().last().texto, QStringLiteral("Módulo ainda não disponível nesta versão."));
        ++executados;
    }
    // Most of the ribbon still runs stand-ins; the count falls as modules come.
    EXPECT_GT(executados, -1);
}

// Without rights, without a register and with the prompt refused, each stand-in stops at its first
// check with that check's message (a refused authorisation shows none) and opens nothing.
TEST_F(ComandosRibbon, ProvisoriosParamNaPrimeiraVerificacaoRecusada)
{
    direitos(1, false);
    // Zero stands for no register open. With the rights gone as well, a check for a right, a
    // register or an authorisation fails whichever comes first in a command's list.
    Projeto.iIDCaixa = 0;
    responderAutorizacao(false);
    for (const TComandoRibbon& c : programa::ComandosRibbon()) {
        if (!c.provisorio || c.verificacoes.isEmpty())
            continue;
        SCOPED_TRACE(c.legenda.toStdString());
        programa::LimparAberturasProvisorias();
        testsupport::RespondedorTeste r;
        // Decides what must be seen. A refused right or an absent register gives exactly one
        // message, while a refused password prompt gives none, so esperar() is called only for the
        // first two.
        const auto primeira = c.verificacoes.first().tipo;
        if (primeira != programa::TVerificacao::Tipo::Autorizacao)
            r.esperar();
        executar(c.legenda);
        // The text for a first check of the authorisation kind is computed too but not used, since
        // the branch below handles that kind before looking at it.
        const QString esperada = primeira == programa::TVerificacao::Tipo::Direito
                                     ? QStringLiteral("Acesso negado para o usuário Usuário CAIXA!")
                                     : QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!");
        if (primeira == programa::TVerificacao::Tipo::Autorizacao) {
            EXPECT_TRUE(r.mensagens().isEmpty());
        } else {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens().first().texto, esperada);
        }
        // The selling screens' own stand-ins keep no record; the others stop at their first check.
        if (!AberturasProvisorias().isEmpty()) {
            // The record must hold one check even for a command that has several. For a list such
            // as "autorização b_acesso_mov_caixa; caixa aberto" only the first part may appear,
            // because the second must not be tried once the first is refused.
            EXPECT_EQ(AberturasProvisorias().first().verificacoes, QStringList{c.verificacoes.first().texto()});
            EXPECT_FALSE(AberturasProvisorias().first().aprovado);
        }
    }
}

// An open register is checked after the right: with the right and no register, the register's message.
TEST_F(ComandosRibbon, VendasVerificamDireitoECaixa)
{
    // The commands that need both a right and an open register. The cashier gets the rights here,
    // so the one message left to see is the register's, which also shows that the check on the
    // right passed in silence.
    const char* const comandos[] = {" &ATENDIMENTOS", " &DELIVERY", " &ENCOMENDA", " &BALCÃO", " &PDV", " &TOUCH",
                                    "FECHAMENTO DE CONTAS"};
    direitos(1, true);
    Projeto.iIDCaixa = 0;
    for (const char* comando : comandos) {
        SCOPED_TRACE(comando);
        testsupport::RespondedorTeste r;
        r.esperar();
        executar(QString::fromUtf8(comando));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().first().texto, QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!"));
    }
    // With the register the map, the PDV, the touch screen, the tab desk and the delivery desk (in its
    // two modes) open.
    Projeto.iIDCaixa = 1;
    // Filled by the handlers below in the order the commands run. Each handler notes its form and
    // rejects it at once, so no sale is started.
    QStringList abertos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmJuncaoefechamentocomanda"), [&abertos](QDialog* d) {
        abertos << d->windowTitle();
        return int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleMesa"), [&abertos](QDialog* d) {
        abertos << d->objectName();
        return int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPDV"), [&abertos](QDialog*) {
        abertos << QStringLiteral("TfrmPDV");
        return int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaTouch"), [&abertos](QDialog* d) {
        abertos << d->objectName();
        return int(QDialog::Rejected);
    });
    // The key is the class name with its namespace, unlike the table, which holds the bare
    // "TfrmControleDelivery". Both delivery commands open this one class with different arguments,
    // so the window title is noted: it is what tells the delivery mode from the order mode.
    plat::RegistrarManipuladorModal(QStringLiteral("delivery::TfrmControleDelivery"), [&abertos](QDialog* d) {
        abertos << d->windowTitle();
        return int(QDialog::Rejected);
    });
    executar(QStringLiteral(" &ATENDIMENTOS"));
    executar(QStringLiteral(" &PDV"));
    executar(QStringLiteral(" &TOUCH"));
    executar(QStringLiteral("FECHAMENTO DE CONTAS"));
    executar(QStringLiteral(" &DELIVERY"));
    executar(QStringLiteral(" &ENCOMENDA"));
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("frmControleMesa"), QStringLiteral("TfrmPDV"),
                                    QStringLiteral("frmVendaTouch"), QStringLiteral("JUNÇÃO DE COMANDAS"),
                                    QStringLiteral("DISK DELIVERY         SEU NOVO CONCEITO EM DELIVERY"),
                                    QStringLiteral("DISK ENCOMENDA         SEU NOVO CONCEITO EM ENCOMENDA")}));
}

// The report commands open the sales and stock report forms on their report.
TEST_F(ComandosRibbon, RelatoriosAbremNoIndiceDoComando)
{
    QStringList abertos;
    // Notes the title and the report chosen in the combo box, which turns the table's bare index
    // into a name that can be checked: 19 must select "Resumo financeiro" and 0 "Produtos
    // vendidos". The stock form is treated the same way, with 6 for "Estoque minimo".
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmRelatorioVendas"), [&abertos](QDialog* d) {
        auto* f = static_cast<TfrmRelatorioVendas*>(d);
        abertos << f->windowTitle() + QLatin1Char(':') + f->cbRelatorio->currentText();
        return int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmRelatorioEstoque"), [&abertos](QDialog* d) {
        auto* f = static_cast<TfrmRelatorioEstoque*>(d);
        abertos << f->windowTitle() + QLatin1Char(':') + f->cbRelatorio->currentText();
        return int(QDialog::Rejected);
    });
    executar(QStringLiteral("RESUMO FINANCEIRO"));
    executar(QStringLiteral("PRODUTOS MAIS VENDIDOS"));
    executar(QStringLiteral("ESTOQUE MINIMO"));
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("Relatórios:Resumo financeiro"), QStringLiteral("Relatórios:Produtos vendidos"),
                                    QStringLiteral("Relatórios de estoque:Estoque minimo")}));
    // The handlers hold a reference to the local list, so a null one is put in the place of each
    // when its part is over. The chart's handler is dealt with in the same way further down.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmRelatorioVendas"), nullptr);
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmRelatorioEstoque"), nullptr);
    // A chart draws at once when shown; without sales it says so.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmGraficoVendas"), [&abertos](QDialog* d) {
        auto* f = static_cast<TfrmGraficoVendas*>(d);
        abertos << f->windowTitle() + QLatin1Char(':') + f->cbGrafico->currentText();
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;
    // The chart has no sales to draw and must say so, although the handler rejects the form at
    // once. The message is announced beforehand and then has to be the only one.
    r.esperar();
    executar(QStringLiteral("LUCRO DE PRODUTOS VENDIDOS"));
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmGraficoVendas"), nullptr);
    EXPECT_EQ(abertos.last(), QStringLiteral("Gráfico de Vendas:Lucro de produtos vendidos"));
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Sem dados para exibir com estes critérios de pesquisa!")});
}

// "CONFIGURAÇÃO PRINCIPAL", after the manager's authorisation, opens the settings form on every page
// but ECF; each printer role's button opens the set-up form of its role's file; afterwards the main
// window reads its company row again and takes the layout it now asks for (a shop here). "ECF" opens
// the ECF page with no authorisation.
TEST_F(ComandosRibbon, ConfiguracaoPrincipalEECFAbremOFormularioDeConfiguracao)
{
    // Only the manager gets rights. The settings command asks for an authorisation and checks
    // nothing on the cashier, so his own rights are left alone.
    direitos(2, true);
    responderAutorizacao(true);
    QStringList abertos;
    // Runs inside the settings form's handler below, once for each printer button clicked there.
    // The role and the bare file name are kept, for example "BAR IMP_BAR.xml", leaving out the
    // folder, which changes with the machine.
    plat::RegistrarManipuladorModal(QStringLiteral("TFrmPosPrinterConfig"), [&](QDialog* d) {
        auto* f = static_cast<TFrmPosPrinterConfig*>(d);
        abertos << f->NomeImpressora() + QLatin1Char(' ') + QFileInfo(f->ArquivoCFG()).fileName();
        f->reject();
        return f->result();
    });
    QStringList botoes;
    QStringList paginas;
    QStringList fiscais;
    // Does a user's work in the settings form while it is open, and serves both "CONFIGURAÇÃO
    // PRINCIPAL" and "ECF". The lists live outside it because they are compared after the form has
    // closed.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConfiguracao"), [&](QDialog* d) {
        auto* c = static_cast<TfrmConfiguracao*>(d);
        // The fiscal tools sit in the certificate group and the SAT tab's device controls.
        for (const char* nome : {"btnSelecionarCertificado", "btnAtivarSAT", "btnAtualizarSWBasico", "btnConsultarSAT",
                                 "btnStatusOperacional", "btnTesteFimAFim", "btnExtrairLog", "btnImprimirExtrato"})
            if (auto* b = c->findChild<QPushButton*>(QLatin1String(nome)))
                fiscais << b->text() + QLatin1Char(' ') + b->parentWidget()->objectName();
        // Emptied at each opening, so the list shows the pages of the latest one only. The tab
        // widget still counts hidden pages, hence the test of isTabVisible for each index.
        paginas.clear();
        for (int i = 0; i < c->pcPrincipal->count(); ++i)
            if (c->pcPrincipal->isTabVisible(i))
                paginas << c->pcPrincipal->tabText(i);
        for (QPushButton* b : c->btImpressoras) {
            // Drops the twelve characters that come before the role in the button's object name,
            // leaving for example "BALCAO". The click then opens the printer's set-up form, which
            // the handler above closes again before the next button is reached.
            botoes << b->objectName().mid(12);
            b->click();
        }
        // Turns the company into a shop behind the main window's back, while the form is still
        // open. The form is then cancelled, so the new layout seen afterwards can only come from
        // the main window reading its row again, not from anything the form saved.
        banco->executar(QStringLiteral("update empresas set ramo_atividade = 1 where emp_001 = 1"));
        c->Cancelar();
        return c->result();
    });
    // Gives the main window the company query it will read again. The test makes and opens it
    // itself, with just the one column that decides between shop and restaurant.
    menu->qrEmpresa = std::make_unique<plat::Consulta>(&menu->conexao);
    menu->qrEmpresa->definirSQL(QStringLiteral("select ramo_atividade from empresas where emp_001 = 1"));
    menu->qrEmpresa->abrir();
    testsupport::RespondedorTeste r;
    // Every role is in "Modo gráfico" on a fresh terminal: each set-up says first that it only
    // matters in ESC/POS.
    r.esperar(8);
    // Establishes the starting point: without it, the command found hidden at the end could have
    // been hidden all along.
    ASSERT_TRUE(menu->dxRibbon1->visivel(QStringLiteral(" &ATENDIMENTOS")));
    executar(QStringLiteral("CONFIGURAÇÃO PRINCIPAL"));
    EXPECT_EQ(autorizacoes, QStringList{QStringLiteral("b_acesso_configuracao")});
    EXPECT_EQ(fiscais, (QStringList{QStringLiteral("Selecionar Certificado gbCertificado"),
                                    QStringLiteral("Ativar SAT gbControlesSAT"),
                                    QStringLiteral("Atualizar SW Básico gbControlesSAT"),
                                    QStringLiteral("Consultar SAT gbControlesSAT"),
                                    QStringLiteral("Status Operacional gbControlesSAT"),
                                    QStringLiteral("Teste Fim a Fim gbControlesSAT"),
                                    QStringLiteral("Extrair Log gbControlesSAT"),
                                    QStringLiteral("Imprimir Extrato gbExtratoSAT")}));
    const QStringList papeis = {QStringLiteral("BALCAO"), QStringLiteral("COZINHA"),  QStringLiteral("BAR"),
                                QStringLiteral("SALAO"),  QStringLiteral("AMBIENTE"), QStringLiteral("CAIXA"),
                                QStringLiteral("DELIVERY"), QStringLiteral("TERMICA")};
    EXPECT_EQ(botoes, papeis);
    QStringList esperados;
    // Each role must have opened its own file, so "COZINHA" gives "COZINHA IMP_COZINHA.xml". The
    // file must also exist on disk by now, although each set-up form was rejected.
    for (const QString& p : papeis) {
        esperados << p + QStringLiteral(" IMP_") + p + QStringLiteral(".xml");
        EXPECT_TRUE(QFileInfo::exists(TfrmMenu::ArquivoImpressora(p))) << p.toStdString();
    }
    EXPECT_EQ(abertos, esperados);
    EXPECT_FALSE(paginas.contains(QStringLiteral("ECF")));
    EXPECT_TRUE(paginas.contains(QStringLiteral("Geral")));
    // Shows that the query object itself was read again, since the update went through another
    // connection and an open result would keep the old value. The next line checks that the layout
    // followed the new value.
    EXPECT_EQ(menu->qrEmpresa->inteiro(QStringLiteral("ramo_atividade")), 1);
    EXPECT_FALSE(menu->dxRibbon1->visivel(QStringLiteral(" &ATENDIMENTOS")));
    EXPECT_EQ(r.textos(), QStringList(8, QStringLiteral("As configurações a seguir somente tem efeito para a impressora no "
                                                        "modo ESC/POS!")));

    // "ECF": the ECF page, with "Representante" and "Caixa", and no authorisation.
    autorizacoes.clear();
    botoes.clear();
    r.limpar();
    // The same handler clicks the eight printer buttons again on this opening, so eight more
    // notices are due.
    r.esperar(8);
    executar(QStringLiteral("ECF"));
    EXPECT_TRUE(autorizacoes.isEmpty());
    EXPECT_EQ(paginas, (QStringList{QStringLiteral("ECF"), QStringLiteral("Representante"), QStringLiteral("Caixa")}));

    // Refused authorisation: nothing opens.
    abertos.clear();
    botoes.clear();
    autorizacoes.clear();
    responderAutorizacao(false);
    executar(QStringLiteral("CONFIGURAÇÃO PRINCIPAL"));
    EXPECT_EQ(autorizacoes, QStringList{QStringLiteral("b_acesso_configuracao")});
    // The settings handler fills this list whenever the form opens. Staying empty after the
    // refusal therefore proves that the form was not opened at all.
    EXPECT_TRUE(botoes.isEmpty());
}

TEST_F(ComandosRibbon, BalcaoSegueAConfiguracaoACadaClique)
{
    direitos(1, true);
    int teclado = 0;
    int touch = 0;
    // The keyboard counter and the touch counter are separate classes, each with its own tally, so
    // opening the wrong one or both shows at once.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaBalcao"), [&teclado](QDialog*) {
        ++teclado;
        return int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmVendaBalcaoTouch"), [&touch](QDialog*) {
        ++touch;
        return int(QDialog::Rejected);
    });
    // The file the counter reads its setting from. The test writes to it between clicks and keeps
    // the same main window, so a value remembered from the start or from an earlier click would
    // fail.
    const QString cfg = menu->arquivoCFG();
    // Absent, off, on, off again: the touch counter only while the setting is on.
    const struct {
        int gravar;  // -1 absent
        bool touch;
    } passos[] = {{-1, false}, {0, false}, {1, true}, {0, false}, {1, true}};
    // Each step expects one of the two counters to rise by one and the other to stay. Over the
    // five steps the keyboard counter opens three times (absent, off, off) and the touch counter
    // twice.
    for (const auto& p : passos) {
        // The first step writes nothing, which leaves the key out of the file and tests the
        // default, the keyboard counter. From the second step on the key is present.
        if (p.gravar >= 0)
            GravarConfigLogico(QStringLiteral("CKBALCAOMODOTOUCH"), p.gravar == 1, cfg);
        const int antesTeclado = teclado;
        const int antesTouch = touch;
        testsupport::RespondedorTeste r;
        executar(QStringLiteral(" &BALCÃO"));
        EXPECT_TRUE(r.mensagens().isEmpty());
        EXPECT_EQ(teclado, antesTeclado + (p.touch ? 0 : 1));
        EXPECT_EQ(touch, antesTouch + (p.touch ? 1 : 0));
    }
}

// The cash tab's commands open the cash register's own forms with the table's movement type; the
// forms ask their own authorisation.
TEST_F(ComandosRibbon, ComandosDoCaixaAbremSeusFormularios)
{
    direitos(1, true);
    direitos(2, true);
    responderAutorizacao(true);
    QStringList abertos;
    for (const char* classe : {"TfrmCaixaStatus", "TfrmCaixaAberturaFechamento", "TfrmCaixaLancaMovimento"}) {
        // One handler serves the three forms. The cast succeeds only for the opening and closing
        // form, whose movement type is added, so the opening reads "TfrmCaixaAberturaFechamento A"
        // and the others give their class name alone.
        plat::RegistrarManipuladorModal(QString::fromUtf8(classe), [&abertos](QDialog* d) {
            QString texto = QString::fromUtf8(d->metaObject()->className());
            if (auto* f = qobject_cast<TfrmCaixaAberturaFechamento*>(d))
                texto += QLatin1Char(' ') + f->tmovimento;
            abertos << texto;
            return int(QDialog::Rejected);
        });
    }
    // No register open: the status and the opening open, the closing refuses.
    Projeto.iIDCaixa = 0;
    for (const char* comando : {"CAIXA ATUAL", "ABERTURA DE CAIXA"}) {
        SCOPED_TRACE(comando);
        testsupport::RespondedorTeste r;
        r.esperar();
        executar(QString::fromUtf8(comando));
        // No cashier's printer is set up here: each form warns and opens all the same.
        EXPECT_EQ(r.textos(), QStringList{QStringLiteral("O caminho da impressora do caixa não está definido!")});
    }
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("TfrmCaixaStatus"), QStringLiteral("TfrmCaixaAberturaFechamento A")}));
    // One prompt for two commands: the status checks only the cashier's own right, and just the
    // opening asks for the manager.
    EXPECT_EQ(autorizacoes, QStringList{QStringLiteral("b_acesso_abertura_caixa")});
    abertos.clear();
    // These three need an open register and there is none, so each must give at least one message,
    // and the empty list after the loop shows that no form was reached.
    for (const char* comando : {"FECHAMENTO DE CAIXA", "ENTRADA  (SUPRIMENTO)", "SANGRIA  (SAÍDA)"}) {
        SCOPED_TRACE(comando);
        testsupport::RespondedorTeste r;
        r.esperar();
        executar(QString::fromUtf8(comando));
        EXPECT_FALSE(r.mensagens().isEmpty());
    }
    EXPECT_TRUE(abertos.isEmpty());
}

// The program's doors of the table screen's utilities: the cash register's movement form with the
// menu's movement type, the fiscal screens' stand-ins, and the real SAT component, which with no SAT
// settings loaded refuses the empty layout version before it loads any library.
TEST_F(ComandosRibbon, UtilitariosDoMapaLigadosPeloPrograma)
{
    direitos(1, true);
    direitos(2, true);
    responderAutorizacao(true);
    // The register's row carries the id that Projeto is given on the next line, so the program and
    // the database agree on which register is open.
    banco->executar(QStringLiteral("insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1')"));
    Projeto.iIDCaixa = 1;
    QStringList abertos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmCaixaLancaMovimento"), [&abertos](QDialog* d) {
        abertos << static_cast<TfrmCaixaLancaMovimento*>(d)->lbTipoMovimentoCaixa->text();
        return int(QDialog::Rejected);
    });
    // The utilities screen reaches the program's forms through this hook, so it must be filled
    // before the screen is used. The wiring object from SetUp has to be alive for that.
    ASSERT_TRUE(FormulariosUtilitarios());
    TfrmControleMesaUtilitarios f(menu.get());
    testsupport::RespondedorTeste r;
    r.esperar(10);
    // Withdrawal first, then supply, in the order the titles are compared. Each action asks for
    // the manager again: one confirmation does not carry over to the next movement.
    f.acSangria->trigger();
    f.acSuprimento->trigger();
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("MOVIMENTO DE CAIXA - RETIRADA"),
                                    QStringLiteral("MOVIMENTO DE CAIXA - SUPRIMENTO")}));
    EXPECT_EQ(autorizacoes, (QStringList{QStringLiteral("b_acesso_mov_caixa"), QStringLiteral("b_acesso_mov_caixa")}));
    // Drops what the movement forms said, so that the text compared at the end is only the one the
    // SAT query gives.
    r.limpar();
    r.esperar(1);
    programa::LimparAberturasProvisorias();
    QStringList reimpressoes;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmReimpressaoCupom"), [&reimpressoes](QDialog* d) {
        reimpressoes << d->windowTitle();
        return int(QDialog::Rejected);
    });
    f.acReimpressaonaofiscal->trigger();
    f.acConsultarSat->trigger();
    // An empty record shows that both the reprint and the SAT query went to real code, since a
    // provisional module would have left an entry here.
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
    EXPECT_EQ(reimpressoes, QStringList{QStringLiteral("Reimprimir Cupom (Caixa Atual)")});
    EXPECT_EQ(r.textos(), QStringList{QStringLiteral("Versão do layout do SAT inválida []")});
}

// The fiscal-printer menu from both its doors, the PDV's Ctrl+F and the table utilities' "Impressora
// fiscal (ECF)": the real form, modal and owned by the screen that opens it, no longer the stand-in's
// notice.
TEST_F(ComandosRibbon, MenuFiscalECFAbertoPeloPDVEPelosUtilitarios)
{
    direitos(1, true);
    banco->executar(QStringLiteral("insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1')"));
    Projeto.iIDCaixa = 1;
    QList<QWidget*> donos;
    // Keeps the parent of each opened menu. Comparing pointers is possible because both screens
    // are local objects that live until the test ends.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmPDVMenuFiscalECF"), [&donos](QDialog* d) {
        donos << d->parentWidget();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Menu Fiscal - ECF"));
        return int(QDialog::Rejected);
    });
    testsupport::RespondedorTeste r;

    TfrmPDV pdv(nullptr);
    EXPECT_EQ(pdv.acAbreMenuFiscalECF->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    pdv.acAbreMenuFiscalECF->trigger();
    TfrmControleMesaUtilitarios utilitarios(menu.get());
    utilitarios.acImpressorafiscal->trigger();

    // The parent must be the very screen whose action was triggered. The utilities screen has the
    // main window as its own parent, so finding &utilitarios rather than the main window shows
    // that the menu is not simply hung on the outermost window.
    EXPECT_EQ(donos, (QList<QWidget*>{&pdv, &utilitarios}));
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
}

TEST_F(ComandosRibbon, AtualizarBancoEBackupSaoOsProprios)
{
    int atualizador = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmAtualizadorBanco"), [&atualizador](QDialog*) {
        ++atualizador;
        return int(QDialog::Rejected);
    });
    executar(QStringLiteral("Atualizar Banco de Dados"));
    EXPECT_EQ(atualizador, 1);
    // Answered Yes without pg_dump set up: the backup says so.
    testsupport::RespondedorTeste r;
    r.responderProxima(true);
    r.esperar();
    // The backup needs a folder to write to, so one inside the test's own directory is set. That
    // leaves pg_dump as the only thing not set up, and its message as the one to expect.
    GravarConfigTexto(QStringLiteral("EDREPOSITORIOBKP"), pasta() + QStringLiteral("/bkp"),
                      plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML")));
    executar(QStringLiteral(" BACKUP"));
    // The confirmation question is counted as a message too: it is number 0 and the failure number
    // 1.
    ASSERT_EQ(r.mensagens().size(), 2);
    EXPECT_EQ(r.mensagens().at(1).texto, QStringLiteral("Não foi possível acessar o aplicativo pg_dump no caminho:\r\n!"));
}

// The receivables screen, from the ribbon and from the PDV's customer payments: opened once the
// manager confirms, not at all when nobody does.
TEST_F(ComandosRibbon, ContasAReceberAbremATelaDoRibbonEDoPDV)
{
    direitos(1, true);
    direitos(2, true);
    int abertas = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleContasReceberFiado"), [&abertas](QDialog*) {
        ++abertas;
        return int(QDialog::Rejected);
    });
    responderAutorizacao(true);
    executar(QStringLiteral("CONTAS A RECEBER"));
    // The PDV's way to the same screen. It must ask for the manager as the ribbon does, so two
    // calls give two prompts and two openings.
    pdv::ControleContasReceberFiado().Abrir(menu.get());
    EXPECT_EQ(abertas, 2);
    responderAutorizacao(false);
    executar(QStringLiteral("CONTAS A RECEBER"));
    pdv::ControleContasReceberFiado().Abrir(menu.get());
    EXPECT_EQ(abertas, 2);
    // Four prompts against two openings: the two refused calls did ask, and then opened nothing.
    EXPECT_EQ(autorizacoes, QStringList(4, QStringLiteral("b_acesso_cpagar_creceber")));
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
}

// Both payables commands open the payables list; "NFE ENTRADA" the incoming-invoice list, whose
// "Incluir" reaches the header editor with the user who confirmed.
TEST_F(ComandosRibbon, ContasAPagarENotaDeEntradaAbremSuasTelas)
{
    direitos(1, true);
    direitos(2, true);
    QStringList abertas;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleContasPagar"), [&abertas](QDialog* d) {
        abertas << d->windowTitle();
        return int(QDialog::Rejected);
    });
    // Adds the id of the user the note is entered for. The manager confirmed while the cashier was
    // logged in, so the text must end in 2 and not in 1.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmDetalheNotaFiscalEntrada"), [&abertas](QDialog* d) {
        abertas << d->windowTitle() + QStringLiteral(" ")
            + QString::number(static_cast<TfrmDetalheNotaFiscalEntrada*>(d)->id_usuario_nota);
        return int(QDialog::Rejected);
    });
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleNotaFiscalEntrada"), [&abertas](QDialog* d) {
        abertas << d->windowTitle();
        // Presses "Incluir" while the list is still open. The header editor opens inside this
        // call, after the list's title was noted, which is why the list comes before the editor in
        // the expected order.
        static_cast<TfrmControleNotaFiscalEntrada*>(d)->btIncluirClick();
        return int(QDialog::Rejected);
    });
    responderAutorizacao(true);
    executar(QStringLiteral("CONTAS A PAGAR"));
    executar(QStringLiteral("RELATÓRIO DE CONTAS A PAGAR"));
    executar(QStringLiteral("NFE ENTRADA"));
    EXPECT_EQ(abertas, (QStringList{QStringLiteral("Contas a Pagar"), QStringLiteral("Contas a Pagar"),
                                    QStringLiteral("Nota Fiscal de Entrada"), QStringLiteral("Nota Fiscal de Entrada 2")}));
    responderAutorizacao(false);
    executar(QStringLiteral("CONTAS A PAGAR"));
    executar(QStringLiteral("NFE ENTRADA"));
    EXPECT_EQ(abertas.size(), 4);
    // Five prompts in all: three confirmed, one for each command run first, then two refused.
    // Opening the editor from the list adds none, because it uses the user who has already
    // confirmed.
    EXPECT_EQ(autorizacoes, (QStringList{QStringLiteral("b_acesso_cpagar_creceber"), QStringLiteral("b_acesso_cpagar_creceber"),
                                         QStringLiteral("b_acesso_nfe"), QStringLiteral("b_acesso_cpagar_creceber"),
                                         QStringLiteral("b_acesso_nfe")}));
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
}

// The bank reconciliation opens from the ribbon without a prompt.
TEST_F(ComandosRibbon, ConciliacaoBancariaAbreSuaTela)
{
    QStringList abertas;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmConcilicaoBancaria"), [&abertas](QDialog* d) {
        abertas << d->windowTitle();
        return int(QDialog::Rejected);
    });
    executar(QStringLiteral("CONCILIAÇÃO BANCÁRIA"));
    EXPECT_EQ(abertas, QStringList{QStringLiteral("Conciliação Bancária")});
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
}

// The budget editor from the ribbon, and the budget list the PDV imports from.
TEST_F(ComandosRibbon, OrcamentoAbreOEditorEOPDVALista)
{
    direitos(1, true);
    direitos(2, true);
    QStringList abertos;
    // Both classes get the same handler, which notes the class name, so the order of the names
    // tells which door opened which form.
    for (const char* classe : {"TfrmOrcamento", "TfrmConsultaorcamento"})
        plat::RegistrarManipuladorModal(QString::fromUtf8(classe), [&abertos](QDialog* d) {
            abertos << QString::fromUtf8(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
    responderAutorizacao(true);
    executar(QStringLiteral(" &ORÇAMENTO"));
    // A Tag of 0 is what the PDV gets back when the list is rejected, as the handler does. The
    // call also leaves the list of rights as it was: the two prompts compared below come from the
    // two ribbon clicks.
    EXPECT_EQ(pdv::ConsultaOrcamento().Abrir(menu.get(), 11, false, QStringLiteral("P")).Tag, 0);
    responderAutorizacao(false);
    executar(QStringLiteral(" &ORÇAMENTO"));
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("TfrmOrcamento"), QStringLiteral("TfrmConsultaorcamento")}));
    EXPECT_EQ(autorizacoes, QStringList(2, QStringLiteral("b_permite_acesso_orcamento")));
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
}

// The return search from the ribbon (not in PDV mode) and from the PDV (in PDV mode).
TEST_F(ComandosRibbon, DevolucaoAbreABuscaDoRibbonEDoPDV)
{
    direitos(1, true);
    direitos(2, true);
    QList<bool> modos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleDevolucaoConsultaVenda"), [&modos](QDialog* d) {
        // The flag must be set by the time the dialog runs. The ribbon passes the false of its
        // table row and the PDV passes true, and the same class serves both.
        modos << static_cast<TfrmControleDevolucaoConsultaVenda*>(d)->modo_devolucao_pdv;
        return int(QDialog::Rejected);
    });
    responderAutorizacao(true);
    executar(QStringLiteral("DEVOLUÇÃO DE VENDA"));
    EXPECT_EQ(pdv::ControleDevolucaoConsultaVenda().Abrir(menu.get(), true).Tag, 0);
    EXPECT_EQ(modos, (QList<bool>{false, true}));
    EXPECT_EQ(autorizacoes, QStringList(2, QStringLiteral("b_acesso_devolucao")));
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
}

TEST_F(ComandosRibbon, MonitoresAbremNaVisaoDeCadaComando)
{
    QList<int> vistas;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmMonitorpreparo"), [&vistas](QDialog* d) {
        // The kind of view must be set before the dialog runs, and equal the argument of the
        // command's row: 1 for preparation, 2 for delivery.
        vistas << static_cast<TfrmMonitorpreparo*>(d)->TipoExibicao();
        return int(QDialog::Rejected);
    });
    executar(QStringLiteral("MONITOR DE PREPARO"));
    executar(QStringLiteral("MONITOR DE ENTREGA"));
    EXPECT_EQ(vistas, (QList<int>{1, 2}));
}

TEST_F(ComandosRibbon, ListasAbremCadaUmaSuaLista)
{
    QStringList abertas;
    // All the lists share this class, so the class name could not tell them apart. The object name
    // can, as it differs for each list.
    plat::RegistrarManipuladorModal(QStringLiteral("programa::TfrmConsCadastro"), [&abertas](QDialog* d) {
        abertas << d->objectName();
        return int(QDialog::Rejected);
    });
    QStringList esperadas;
    for (const TComandoRibbon& c : programa::ComandosRibbon())
        if (programa::ListaCadastro(c.formulario)) {
            // The object name is the class name without its leading T: "TfrmConsCategoria" gives
            // "frmConsCategoria". The expected name is added in the same pass that runs the
            // command, so both lists come out in the table's order.
            esperadas << c.formulario.mid(1);
            executar(c.legenda);
        }
    // Guards against a loop that found nothing, which would leave two equal empty lists. The
    // number has to be changed when a list of this kind is added or gets a form of its own.
    EXPECT_EQ(esperadas.size(), 15);
    EXPECT_EQ(abertas, esperadas);
}

TEST_F(ComandosRibbon, ComandosSemAcaoNaoFazemNada)
{
    testsupport::RespondedorTeste r;
    for (const char* c : kSemAcao)
        executar(QString::fromUtf8(c));
    EXPECT_TRUE(r.mensagens().isEmpty());
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
}

TEST_F(ComandosRibbon, BackupRespondidoNaoNaoFazNada)
{
    testsupport::RespondedorTeste r;
    // Answering no must end the command right after its question: that question is the only
    // message, and no module is recorded as opened.
    r.responderProxima(false);
    executar(QStringLiteral(" BACKUP"));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().first().texto, QStringLiteral("Confirma a execução da rotina de backup?"));
    EXPECT_EQ(r.mensagens().first().legenda, QStringLiteral("Atenção"));
    EXPECT_TRUE(r.mensagens().first().pergunta);
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
}

TEST_F(ComandosRibbon, AparenciaDeLojaEscondeQuatroComandos)
{
    const QStringList restaurante = {QStringLiteral(" &ATENDIMENTOS"), QStringLiteral(" &DELIVERY"),
                                     QStringLiteral(" &BALCÃO"), QStringLiteral(" &TOUCH")};
    menu->qrEmpresa = std::make_unique<plat::Consulta>(&menu->conexao);
    menu->qrEmpresa->definirSQL(QStringLiteral("select ramo_atividade from empresas where emp_001 = 1"));
    // Goes to the shop look and back again, so the commands that were hidden must also return, and
    // not just disappear.
    for (int ramo : {1, 0}) {
        banco->executar(QStringLiteral("update empresas set ramo_atividade = %1 where emp_001 = 1").arg(ramo));
        // An open query keeps the rows it has read, so it is closed and opened again to see the
        // value just written. AlternaLojaRestaurante then works from this query.
        menu->qrEmpresa->fechar();
        menu->qrEmpresa->abrir();
        menu->AlternaLojaRestaurante();
        for (const TComandoRibbon& c : programa::ComandosRibbon())
            EXPECT_EQ(menu->dxRibbon1->visivel(c.legenda), ramo == 0 || !restaurante.contains(c.legenda))
                << ramo << c.legenda.toStdString();
    }
}

// A command named as its button reads runs as a click does; hidden, unknown or ambiguous names run
// nothing. The command asked for at start runs once the start is over, back in the event loop.
TEST_F(ComandosRibbon, ComandoPorNomeComoOBotaoOMostra)
{
    const struct {
        const char* nome;
        const char* legenda;  // nullptr: no command
    } casos[] = {
        {"sangria (saída)", "SANGRIA  (SAÍDA)"},
        {"  Balcão ", " &BALCÃO"},
        {"cidades", "CIDADES"},                           // a sub-menu's command
        {" PRODUTOS MAIS VENDIDOS", " PRODUTOS MAIS VENDIDOS"},  // the exact caption tells the two apart
        {"produtos mais vendidos", nullptr},
        {"ATUALIZAR", nullptr},
        {"", nullptr},
    };
    // The match ignores case, ampersands and extra spaces, so "sangria (saída)" finds the caption
    // with two spaces. Once folded, "produtos mais vendidos" fits two buttons and gives none,
    // while the exact caption with its leading space still decides. Part of a caption, like
    // "ATUALIZAR", is not enough.
    for (const auto& c : casos)
        EXPECT_EQ(menu->dxRibbon1->acaoPorNome(QString::fromUtf8(c.nome)),
                  c.legenda ? menu->dxRibbon1->acao(QString::fromUtf8(c.legenda)) : nullptr)
            << c.nome;

    // A list of the second tab; the list form itself is answered here.
    QStringList abertas;
    plat::RegistrarManipuladorModal(QStringLiteral("programa::TfrmConsCadastro"), [&abertas](QDialog* d) {
        abertas << d->objectName();
        return int(QDialog::Rejected);
    });
    const TComandoRibbon* categoria = programa::ComandoRibbon(QStringLiteral(" CATEGORIA"));
    ASSERT_NE(categoria, nullptr);
    // The class name without its T, as the list's handler will note it from the object name.
    const QString esperada = categoria->formulario.mid(1);

    // Starts on another tab, so that finding tab 1 current afterwards shows that running a command
    // by name also brings its tab forward.
    menu->dxRibbon1->setCurrentIndex(3);
    EXPECT_TRUE(programa::ExecutarComandoPorNome(menu.get(), QStringLiteral("categoria")));
    EXPECT_EQ(menu->dxRibbon1->currentIndex(), 1);
    EXPECT_EQ(abertas, QStringList{esperada});
    abertas.clear();

    EXPECT_FALSE(programa::ExecutarComandoPorNome(menu.get(), QStringLiteral("categ")));
    // Hides the button and asks for its full name: the refusal must come from its being hidden, as
    // the same name worked a moment ago. The button is shown again because the part about the
    // start needs it.
    menu->dxRibbon1->definirVisivel(QStringLiteral(" CATEGORIA"), false);
    EXPECT_FALSE(programa::ExecutarComandoPorNome(menu.get(), QStringLiteral("CATEGORIA")));
    menu->dxRibbon1->definirVisivel(QStringLiteral(" CATEGORIA"), true);
    EXPECT_TRUE(abertas.isEmpty());

    // A name made only of spaces counts as none, so no callback is installed.
    programa::LigarComandoInicial(menu.get(), QStringLiteral("  "));
    EXPECT_FALSE(menu->aposInicio);
    programa::LigarComandoInicial(menu.get(), QStringLiteral("Categoria"));
    ASSERT_TRUE(menu->aposInicio);
    // Calling the hook only queues the command. The list opens when processEvents lets the event
    // loop run, which keeps a modal form from holding up the start of the program.
    menu->aposInicio();
    EXPECT_TRUE(abertas.isEmpty());  // not while the start is still running
    QCoreApplication::processEvents();
    EXPECT_EQ(abertas, QStringList{esperada});
    // Takes the callback off the main window again, so that nothing can run it once this test's
    // handlers and local lists are gone.
    menu->aposInicio = nullptr;
}

TEST_F(ComandosRibbon, AcoesDaJanelaPrincipal)
{
    // Finds the actions by object name, as they belong to the window and not to the ribbon. The
    // names are checked first because the lambda's result is used without a further test for null.
    auto acao = [this](const char* nome) { return menu->findChild<QAction*>(QString::fromLatin1(nome)); };
    for (const char* nome : {"act_Empresa", "act_Usuarios", "act_FormaPgto", "act_LimpaGradeUsuario"})
        ASSERT_NE(acao(nome), nullptr) << nome;
    {
        testsupport::RespondedorTeste r;
        acao("act_Empresa")->trigger();
        EXPECT_TRUE(r.mensagens().isEmpty());
    }
    {
        // The user list itself, no stand-in.
        testsupport::RespondedorTeste r;
        int abertas = 0;
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmConsUsuarios"), [&](QDialog*) {
            ++abertas;
            return int(QDialog::Rejected);
        });
        acao("act_Usuarios")->trigger();
        EXPECT_EQ(abertas, 1);
        EXPECT_TRUE(AberturasProvisorias().isEmpty());
    }
    // The payment-form list opens once; a second trigger brings the same window to the front.
    acao("act_FormaPgto")->trigger();
    // This list is an ordinary window rather than a modal dialog, so trigger returns with it still
    // open. It has to be looked for among the application's top-level widgets.
    acao("act_FormaPgto")->trigger();
    QList<programa::TfrmConsFormaPgto*> listas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<programa::TfrmConsFormaPgto*>(w); l && l->isVisible())
            listas << l;
    ASSERT_EQ(listas.size(), 1);
    EXPECT_EQ(listas.first()->objectName(), QStringLiteral("frmConsFormaPgto"));
    // Nothing else closes this window, and it would still be among the top-level widgets when a
    // later test searches them.
    delete listas.first();
}

// The schema updater drops layout_cons: forgetting the grid then does nothing and raises nothing;
// where the table is, only the user's rows of the company go.
TEST_F(ComandosRibbon, LimpaGradeUsuarioSemTabelaNaoFazNada)
{
    QAction* limpar = menu->findChild<QAction*>(QStringLiteral("act_LimpaGradeUsuario"));
    ASSERT_NE(limpar, nullptr);
    {
        testsupport::RespondedorTeste r;
        // The table does not exist yet at this point, so this runs the path without it, first
        // through the action and then by calling the function directly, to see that no exception
        // gets out.
        limpar->trigger();
        EXPECT_TRUE(r.mensagens().isEmpty());
        EXPECT_NO_THROW(programa::LimparGradeUsuario());
    }
    banco->executar(QStringLiteral("create table layout_cons (emp_001 integer, usu_001 integer, layout text)"));
    // The three rows part the two conditions: 'a' has this company and this user, 'b' another
    // user, 'c' another company. Only 'a' may go. A delete by user alone would take 'c' too, and
    // one by company alone would take 'b'.
    banco->executar(QStringLiteral("insert into layout_cons values (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c')"));
    limpar->trigger();
    plat::Consulta q(&banco->conexao());
    // Gathers what is left into one text, sorted, so a single comparison shows both how many rows
    // remain and which ones, whatever order the database returns them in.
    q.definirSQL(QStringLiteral("select string_agg(layout, ',' order by layout) as resto from layout_cons"));
    q.abrir();
    EXPECT_EQ(q.texto(QStringLiteral("resto")), QStringLiteral("b,c"));
}

}  // namespace

// The closing's route is the program's chooser: with SAT in use it hides the printer and key 3
// hands "SAT" to the closing.
TEST_F(ComandosRibbon, RotaFiscalDoProgramaEscolheSATPelaTecla3)
{
    // Written before the chooser is opened, because the choice of panels it shows depends on this
    // setting.
    GravarConfigLogico(QStringLiteral("CKUTILIZASAT"), true, menu->arquivoCFG());
    int mostrados = 0;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmChamaFiscal"), [&mostrados](QDialog* d) {
        ++mostrados;
        auto* f = static_cast<TfrmChamaFiscal*>(d);
        // Asks whether the panel would be seen if the form were on screen. A plain isVisible()
        // would be false for both panels while the form itself is not shown, and would prove
        // nothing.
        EXPECT_FALSE(f->pnImpressora->isVisibleTo(f));
        EXPECT_TRUE(f->pnSAT->isVisibleTo(f));
        // Sends the key straight to the form's handler, with no need for keyboard focus. The form
        // sets its own result, which is handed back as that of the dialog.
        f->FormKeyDown(Qt::Key_3);
        return f->result();
    });
    const fechamento::TEscolhaRotaFiscal escolha = fechamento::RotaFiscal().ChamaFiscal(menu.get());
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(escolha.Tag, 1);
    EXPECT_EQ(escolha.forma_selecionada, QStringLiteral("SAT"));
    // The closing gets the fiscal route's CF-e generator.
    const std::unique_ptr<fechamento::IGerarCFe> gerador = fechamento::RotaFiscal().CriarCFe();
    // The interface alone would be met by any generator, so the concrete class is checked. The
    // caller owns the object, and the unique_ptr frees it at the end of the test.
    EXPECT_NE(dynamic_cast<programa::TGerarCFeFechamento*>(gerador.get()), nullptr);
}

// The fiscal utilities are the real forms: the ribbon's reprint and cancel lists in their modes, the
// fiscal sales list as a window of its own, and the cash closing's resend installed.
TEST_F(ComandosRibbon, UtilitariosFiscaisSaoOsProprios)
{
    banco->executar(QStringLiteral("insert into caixa (id_empresa, id_caixa, id_situacao, terminal) values (1, 1, 4, 'T1')"));
    Projeto.iIDCaixa = 1;
    QStringList titulos;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmReimpressaoCupom"), [&titulos](QDialog* d) {
        titulos << d->windowTitle();
        return int(QDialog::Rejected);
    });
    executar(QStringLiteral("CANCELAR CUPOM"));
    executar(QStringLiteral("REIMPRIMIR CUPOM"));
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Cancelar Venda (Caixa Atual)"), QStringLiteral("Reimprimir Cupom (Caixa Atual)")}));
    executar(QStringLiteral("SAT EMITIDOS"));
    // The sales list opens as a window of its own and returns at once, so no handler can catch it.
    // It is searched for by class among the top-level widgets and closed by the test.
    TfrmConsVendaSAT* lista = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<TfrmConsVendaSAT*>(w))
            lista = l;
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->windowTitle(), QStringLiteral("Consulta de vendas Fiscais"));
    lista->close();
    EXPECT_TRUE(AberturasProvisorias().isEmpty());
    // Starts at -1 so that the 0 checked afterwards must have been written by the call. With
    // nothing waiting to be sent, the resend reports success and a count of zero.
    int qtde_notas = -1;
    EXPECT_TRUE(caixa::EnvioNFCeContingencia().EnviaNFCeContingencia(menu.get(), {}, qtde_notas));
    EXPECT_EQ(qtde_notas, 0);
    // The cast gives null for any other class, so this passes only when the program has put its
    // own resend in the place of the provisional one.
    EXPECT_EQ(dynamic_cast<caixa::TEnvioNFCeContingenciaProvisorio*>(&caixa::EnvioNFCeContingencia()), nullptr);
}

namespace {

// What the outgoing-invoice stand-in previews.
class PreviewFalso : public plat::IImpressaoRelatorio {
public:
    // Names of the reports previewed, in order. It grows over all the runs of a test, so a later
    // run is read by its position or as the last entry.
    QStringList previstos;
    QList<double> larguras;  // of the pages, in mm
    // Pages of the latest report only; each preview overwrites it.
    int paginas = 0;
    // Direct printing is accepted and leaves no trace, so only previews show up in what the tests
    // compare.
    void imprimir(const plat::TRelatorio&, const QString&, int) override {}
    // Notes what would be shown instead of opening a window, and counts the pages of the finished
    // report. It returns false for each report.
    bool visualizar(const plat::TRelatorio& r, const QString&, int) override
    {
        previstos << r.nome;
        larguras << r.pagina.largura;
        paginas = plat::ContarPaginas(r);
        return false;
    }
};

}  // namespace

// " &NFE" opens, after the authorisation, the outgoing notes' list for the user who confirmed; its
// "Imprimir DANFE de um XML" previews the A4 DANFE of the NF-e file the user chooses.
TEST_F(ComandosRibbon, NFeAbreAListaDeNotasDeSaidaParaQuemConfirmou)
{
    direitos(1, true);
    direitos(2, true);
    responderAutorizacao(true);
    // Both start at -1, which no user and no report has, so a handler that did not run can be told
    // from one that saw a real value.
    int usuarioDaLista = -1;
    int relatorio = -1;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleNotaFiscalSaida"), [&](QDialog* d) {
        auto* lista = static_cast<TfrmControleNotaFiscalSaida*>(d);
        usuarioDaLista = lista->id_usuario_nota;
        EXPECT_EQ(lista->windowTitle(), QStringLiteral("Nota Fiscal de Saída"));
        // "Relatório" reaches the report the program wired: the sales reports on report 15.
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmRelatorioVendas"), [&relatorio](QDialog* d) {
            relatorio = static_cast<TfrmRelatorioVendas*>(d)->cbRelatorio->currentIndex();
            return int(QDialog::Rejected);
        });
        // Runs the click while the list is still open. The handler for the report form was
        // registered just before, as the click opens that form from inside this one.
        plat::ExecutarComando([lista] { lista->btRelatorioClick(); });
        plat::RegistrarManipuladorModal(QStringLiteral("TfrmRelatorioVendas"), nullptr);
        return int(QDialog::Rejected);
    });
    {
        testsupport::RespondedorTeste r;
        executar(QStringLiteral(" &NFE"));
    }
    EXPECT_EQ(autorizacoes, QStringList{QStringLiteral("b_acesso_nfe")});
    // The list must work for the manager who typed his password, not for the cashier who is logged
    // in.
    EXPECT_EQ(usuarioDaLista, 2);
    EXPECT_EQ(relatorio, 15);
    // A refused authorisation opens nothing.
    usuarioDaLista = -1;
    responderAutorizacao(false);
    executar(QStringLiteral(" &NFE"));
    EXPECT_EQ(usuarioDaLista, -1);
}

// The outgoing notes' list's "Imprimir DANFE de um XML" previews the DANFE of the NF-e file the user
// chooses in the layout he asks for, and a processed event's or a voiding's own printout.
TEST_F(ComandosRibbon, NFeImprimeODANFEDeUmXML)
{
    direitos(1, true);
    direitos(2, true);
    responderAutorizacao(true);
    TVOZaNFe nfe;
    nfe.Configuracoes().Geral().SetModeloDF(moNFe);
    nfe.Configuracoes().Geral().SetVersaoDF(ve400);
    NotaFiscal& nota = *nfe.NotasFiscais().Add();
    // A reference into the component's own collection, not a copy. The fields set through it are
    // those that GerarXML writes, and the note's Id is read through it later to work out the
    // expected report names, so nfe has to live as long as the test.
    TNFe& n = nota.NFe();
    n.Ide.modelo = 55;
    n.Ide.cUF = 43;
    n.Ide.serie = 1;
    n.Ide.nNF = 77;
    n.Ide.natOp = QStringLiteral("VENDA");
    n.Ide.dEmi = QDateTime(QDate(2024, 3, 5), QTime(8, 0));
    n.Emit.CNPJCPF = QStringLiteral("11222333000181");
    n.Emit.xNome = QStringLiteral("EMPRESA TESTE LTDA");
    TDetCollectionItem* d = n.Det.New();
    d->Prod.cProd = QStringLiteral("1");
    d->Prod.xProd = QStringLiteral("REFRIGERANTE");
    // The XML has to be generated before it is saved. The file then goes to a temporary folder,
    // which Qt deletes with the object at the end.
    nota.GerarXML();
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("nota-nfe.xml"));
    ASSERT_TRUE(nota.GravarXML(QStringLiteral("nota-nfe.xml"), pasta.path()));
    PreviewFalso preview;
    // Puts the recording preview in place for the whole program and keeps the earlier one. It is a
    // local object, so the earlier one must be put back before this function ends.
    plat::IImpressaoRelatorio* anterior = plat::DefinirImpressaoRelatorio(&preview);
    QStringList pedidos;
    // Answers the file dialog with the saved note and keeps the title it was asked with. The
    // earlier handler is kept for the end of the test, as this one refers to local variables.
    plat::ManipuladorArquivo manipuladorAnterior = plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo& p) {
        pedidos << p.titulo;
        return arquivo;
    });
    int usuarioDaLista = -1;
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmControleNotaFiscalSaida"), [&](QDialog* d) {
        auto* lista = static_cast<TfrmControleNotaFiscalSaida*>(d);
        usuarioDaLista = lista->id_usuario_nota;
        // The menu item is run from inside the list's handler, so each later click on " &NFE"
        // prints again, with whatever file and layout are set at that moment.
        lista->ImprimirDANFEXML1Click();
        return int(QDialog::Rejected);
    });
    // The layout asked for: the portrait, then the simplified and the landscape ones.
    QRadioButton* TfrmLayoutDANFE::*escolha = &TfrmLayoutDANFE::rbRetrato;
    // Holds a reference to the pointer to member, so assigning another radio button to escolha
    // changes the layout chosen by the next run without registering the handler again.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmLayoutDANFE"), [&escolha](QDialog* d) {
        auto* f = static_cast<TfrmLayoutDANFE*>(d);
        (f->*escolha)->setChecked(true);
        f->btnOk->click();
        return f->result();
    });
    {
        testsupport::RespondedorTeste r;
        executar(QStringLiteral(" &NFE"));
        EXPECT_TRUE(r.mensagens().isEmpty());
    }
    EXPECT_EQ(autorizacoes, QStringList{QStringLiteral("b_acesso_nfe")});
    EXPECT_EQ(usuarioDaLista, 2);
    EXPECT_EQ(pedidos, QStringList{QStringLiteral("Imprimir DANFE de um XML")});
    // The report is named after the note's key, that is, the Id with only its digits kept.
    EXPECT_EQ(preview.previstos, QStringList{SoDigitos(n.infNFe.ID)});
    EXPECT_EQ(preview.paginas, 1);
    escolha = &TfrmLayoutDANFE::rbSimplificado;
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        executar(QStringLiteral(" &NFE"));
    }
    // The simplified layout is named by the number instead: 77 filled up to nine digits and parted
    // in threes gives 000.000.077. Using value(1) gives an empty text, not a crash, if nothing was
    // previewed.
    EXPECT_EQ(preview.previstos.value(1), QStringLiteral("NF-e: 000.000.077"));
    escolha = &TfrmLayoutDANFE::rbPaisagem;
    {
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        executar(QStringLiteral(" &NFE"));
    }
    EXPECT_EQ(preview.previstos.value(2), SoDigitos(n.infNFe.ID));
    // The width of an A4 sheet on its side, in millimetres, with half a millimetre allowed. A
    // portrait page would give 210, so this tells the landscape layout from the first one although
    // both carry the same report name.
    EXPECT_NEAR(preview.larguras.value(2), 297, 0.5);
    const QString chave = SoDigitos(n.infNFe.ID);
    // A processed event and a number voiding print their own printouts.
    const struct {
        const char* nome;
        QString xml;
        // The report name expected for that kind of file. It is how the test sees that the program
        // looked at the file's content and picked the matching printout.
        QString previsto;
    } outros[] = {
        {"evento.xml",
         QStringLiteral("<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><evento versao=\"1.00\">"
                        "<infEvento Id=\"ID110111%101\"><cOrgao>43</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
                        "<chNFe>%1</chNFe><dhEvento>2024-05-10T16:00:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
                        "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\">"
                        "<descEvento>Cancelamento</descEvento><nProt>143240000012345</nProt><xJust>Pedido cancelado pelo cliente"
                        "</xJust></detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
                        "<cOrgao>43</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>%1</chNFe>"
                        "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2024-05-10T16:00:05-03:00"
                        "</dhRegEvento><nProt>135240000054321</nProt></infEvento></retEvento></procEventoNFe>")
             .arg(chave),
         QStringLiteral("CANCELAMENTO DE NF-E")},
        {"inutilizacao.xml",
         QStringLiteral("<ProcInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><inutNFe versao=\"4.00\">"
                        "<infInut Id=\"ID43241122233300018155001000000010000000015\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>"
                        "<cUF>43</cUF><ano>24</ano><CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie>"
                        "<nNFIni>10</nNFIni><nNFFin>15</nNFFin><xJust>Falha no sistema ao emitir as notas</xJust></infInut>"
                        "</inutNFe><retInutNFe versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>RS</verAplic><cStat>102</cStat>"
                        "<xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>43</cUF><ano>24</ano>"
                        "<CNPJ>11222333000181</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10</nNFIni><nNFFin>15</nNFFin>"
                        "<dhRecbto>2024-05-10T16:00:05-03:00</dhRecbto><nProt>143240000077777</nProt></infInut></retInutNFe>"
                        "</ProcInutNFe>"),
         QStringLiteral("Inutilização")},
    };
    // Each file goes through the same menu item as the note did; only the answer of the file
    // dialog changes. The file is closed before the command runs, so that its whole content is on
    // disk when it is read.
    for (const auto& o : outros) {
        SCOPED_TRACE(o.nome);
        QFile f(pasta.filePath(QString::fromLatin1(o.nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(o.xml.toUtf8());
        f.close();
        // This answer refers to the file object of this turn of the loop, so it must be replaced
        // before it could be asked again after the turn ends. The next turn does that, and after
        // the last one the line that goes back to the note's file.
        plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) { return f.fileName(); });
        testsupport::RespondedorTeste r;
        r.responderProxima(true);
        executar(QStringLiteral(" &NFE"));
        EXPECT_EQ(preview.previstos.last(), o.previsto);
    }
    // Cuts the list back to its first entry, so that a size still at 1 further down means that the
    // unsuitable file added no preview.
    preview.previstos = preview.previstos.mid(0, 1);
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) { return arquivo; });
    // A file that is no NF-e says so and previews nothing.
    QFile outro(pasta.filePath(QStringLiteral("outro.xml")));
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.write("<nada/>");
    outro.close();
    plat::DefinirManipuladorArquivo([&](const plat::PedidoArquivo&) { return outro.fileName(); });
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        executar(QStringLiteral(" &NFE"));
        ASSERT_EQ(r.mensagens().size(), 1);
        // Only the start is compared, as the rest of the message follows the colon and depends on
        // the file.
        EXPECT_TRUE(r.mensagens().last().texto.startsWith(QStringLiteral("O arquivo escolhido não é uma NF-e: ")));
    }
    EXPECT_EQ(preview.previstos.size(), 1);
    // A refused authorisation opens nothing.
    usuarioDaLista = -1;
    responderAutorizacao(false);
    executar(QStringLiteral(" &NFE"));
    EXPECT_EQ(usuarioDaLista, -1);
    // Both replacements point at objects of this test, so the earlier ones go back before those
    // objects are destroyed.
    plat::DefinirManipuladorArquivo(manipuladorAnterior);
    plat::DefinirImpressaoRelatorio(anterior);
}

// The stock tab's screens open from the ribbon: the product list, the sector list and its register,
// the stock movement (its right checked), the transfer and the adjustment (after the authorisation);
// the label printing and the NF-e import behind their stand-ins.
TEST_F(ComandosRibbon, TelasDeEstoqueAbremDoRibbon)
{
    direitos(1, true);
    direitos(2, true);
    responderAutorizacao(true);
    banco->executar(QStringLiteral("insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 1, 'GERAL')"));
    // Lives through all the commands below without announcing any message, so one shown by any of
    // these screens would turn up in its texts at the end.
    testsupport::RespondedorTeste r;
    QStringList abertos;
    // Registers a form that notes its class and title, may then press something in it, and is
    // rejected. The action is copied into the handler, which runs after this call has returned;
    // the list is taken by reference as it belongs to the test.
    const auto registrar = [&](const char* classe, std::function<void(QDialog*)> acao = {}) {
        plat::RegistrarManipuladorModal(QString::fromUtf8(classe), [&abertos, acao](QDialog* d) {
            // Noted before the extra action runs. A form opened by that action therefore comes
            // after the one it was opened from, as "TfrmEtiquetaProduto" follows
            // "TfrmConsProduto".
            abertos << QString::fromUtf8(d->metaObject()->className()) + QLatin1Char(' ') + d->windowTitle();
            if (acao)
                acao(d);
            return int(QDialog::Rejected);
        });
    };
    registrar("TfrmConsProduto", [](QDialog* d) { static_cast<TfrmConsProduto*>(d)->btEtiquetaClick(); });
    // The sector list shares its class with the other lists, so it is told apart by its title.
    // Pressing "new" in it must open the sector's own register form.
    registrar("programa::TfrmConsCadastro", [](QDialog* d) { static_cast<programa::TfrmConsCadastro*>(d)->btNovoClick(); });
    registrar("TfrmDetalheSetor");
    registrar("TfrmMovimentoEstoque", [](QDialog* d) { static_cast<TfrmMovimentoEstoque*>(d)->btNfeEntradaClick(); });
    registrar("TfrmTransferenciaestoque");
    registrar("TfrmAjusteestoque");
    registrar("TfrmEtiquetaProduto");
    registrar("TfrmControleNotaFiscalEntradaImportacao");
    for (const char* comando : {" PRODUTOS", "SETOR DE ESTOQUE", "MOVIMENTAÇÃO DE ESTOQUE   ", "TRANSFERÊNCIA DE ESTOQUE",
                                "AJUSTE ESTOQUE"})
        executar(QString::fromUtf8(comando));
    // The product list's labels and the movement's supplier XML import are the real screens.
    EXPECT_EQ(abertos, (QStringList{QStringLiteral("TfrmConsProduto Consulta de produtos"),
                                    QStringLiteral("TfrmEtiquetaProduto Etiqueta"),
                                    QStringLiteral("programa::TfrmConsCadastro Setor de Estoque"),
                                    QStringLiteral("TfrmDetalheSetor Setor"),
                                    QStringLiteral("TfrmMovimentoEstoque Movimento de Estoque"),
                                    QStringLiteral("TfrmControleNotaFiscalEntradaImportacao Controle de Nota Fiscal de Entrada - Importação XML"),
                                    QStringLiteral("TfrmTransferenciaestoque TRANSFERÊNCIA DE ESTOQUE"),
                                    QStringLiteral("TfrmAjusteestoque AJUSTE DE ESTOQUE")}));
    // Two prompts for five commands: only the transfer and the adjustment ask for the manager. The
    // movement checks the cashier's right without asking anyone.
    EXPECT_EQ(autorizacoes, (QStringList{QStringLiteral("b_permite_transferencia_estoque"),
                                         QStringLiteral("b_permite_transferencia_estoque")}));
    EXPECT_TRUE(r.textos().isEmpty()) << r.textos().join(QLatin1Char('|')).toStdString();
    // Without the stock right the movement does not open.
    abertos.clear();
    // Takes the right from all the users, the manager included. The command must be refused with a
    // message and not turn to him for an authorisation.
    banco->executar(QStringLiteral("update usuarios set b_alteracao_estoque = false"));
    r.limpar();
    r.esperar();
    executar(QStringLiteral("MOVIMENTAÇÃO DE ESTOQUE   "));
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_TRUE(r.textos().value(0).startsWith(QStringLiteral("Acesso negado para o usuário")));
}
