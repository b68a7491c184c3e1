/*
 * Gathers the lines of one main tab and of the tabs to join to it, and runs the actions of the
 * desk on them. The first field replaces cdsVendaitem and sets venda_principal, the second appends
 * further tabs in memory, and acGravarVendaExecute writes the join. ValidaStatusVenda and
 * CalculaTotais must run after each change of these two members, to refresh the actions, the grid
 * and the totals. Actions that change the sale in the database end in RecarregaVendaPrincipal,
 * which reads the main tab again and drops tabs that were only joined on screen. The functions in
 * juncaocomanda do the query, sums and bill text without the window.
 */
#include "frmJuncaoefechamentocomanda.h"

#include "ConfigArquivo.h"
#include "FechamentoVenda.h"
#include "frmControleMesaItensAcoes.h"
#include "frmMenu.h"
#include "frmTransferenciaitem.h"
#include "frmVendaTouchInsercao.h"
#include "frmVisualizaRelatorioTexto.h"
#include "JuntarTransferir.h"
#include "ModuloProvisorio.h"
#include "Projeto.h"
#include "RegrasValores.h"
#include "Utilitarios.h"
#include "VendaTouch.h"

#include <Abortar.h>
#include <VOZaTagProcessor.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <Formatos.h>

using plat::Conexao;
using plat::Consulta;
using plat::Decimal;

namespace juncaocomanda {

namespace {


}  // namespace

// The inner join on vendaitem means that an open tab without lines gives no rows, which the
// callers report as a tab without consumption. Materials and waiters are left joined, so a line
// whose product or waiter record is missing still appears. Lines are not filtered by their own
// situation here; it comes back as id_situacao and Ativos() does the choosing.
QString SqlConsultacomanda()
{
    // The conditions on the sale are those of the open-tab index, so only the open tabs are read.
    return QStringLiteral(
        "select v.emp_001 as id_empresa, v.ven_001 as id_venda, v.ven_009 as valor_venda, v.ven_024 as tipo_venda, "
        "       v.ven_026 as numero_comanda, v.ven_029 as nro_venda, v.ven_029 as numero_venda, i.mat_001 as id_material, "
        "       i.ite_001 as id_vendaitem, i.ite_002 as quantidade, i.ite_003 as valor_unitario, i.ite_005 as valor_total, "
        "       i.b_venda_tamanho, i.tamanho, i.item_fracionado, i.data_hora_lancamento, i.gar_001 as id_garcom, "
        "       u.usu_002 as nome_garcom, m.mat_003 as descricao_produto, i.ite_008 as item_impresso, "
        "       i.ite_011 as pendente_impressao, i.acrescimo, i.desconto, i.ite_013 as cod_impressora, "
        "       i.quantidade_impressao, m.mat_004 as codigo_material, i.ite_006 as observacoes, i.sit_001 as id_situacao, "
        "       i.b_70pc_valor_unit, i.numero_pedido, i.b_entregue, i.b_producao, i.justificativa_cancelamento "
        "  from venda v "
        "  join vendaitem i on i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001 "
        "  left join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001 "
        "  left join usuarios u on u.usu_001 = i.gar_001 "
        " where v.emp_001 = :emp and v.ven_024 = 'C' and v.sit_001 in (8, 21) and v.ven_026 = :comanda "
        " order by v.ven_001, i.ite_001");
}

// Gives one entry per line of the tab, with the sale's columns repeated in each, so the caller
// finds the sale in the first entry. If more than one open sale carries the number, the lines of
// them all come back, ordered by sale; id_venda tells them apart. An empty list means no open tab
// with lines.
QList<TItemComanda> ConsultarComanda(int emp, int numero_comanda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(SqlConsultacomanda());
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("comanda"), numero_comanda);
    q.abrir();
    QList<TItemComanda> r;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemComanda l;
        l.id_empresa = q.inteiro(QStringLiteral("id_empresa"));
        l.id_venda = q.inteiro(QStringLiteral("id_venda"));
        l.valor_venda = q.decimal(QStringLiteral("valor_venda"));
        l.tipo_venda = q.texto(QStringLiteral("tipo_venda"));
        l.numero_comanda = q.inteiro(QStringLiteral("numero_comanda"));
        l.nro_venda = q.inteiro(QStringLiteral("nro_venda"));
        l.numero_venda = q.inteiro(QStringLiteral("numero_venda"));
        l.id_vendaitem = q.inteiro(QStringLiteral("id_vendaitem"));
        l.id_material = q.inteiro(QStringLiteral("id_material"));
        l.descricao_produto = q.texto(QStringLiteral("descricao_produto"));
        l.quantidade = q.decimal(QStringLiteral("quantidade"));
        l.valor_unitario = q.decimal(QStringLiteral("valor_unitario"));
        l.valor_total = q.decimal(QStringLiteral("valor_total"));
        l.desconto = q.decimal(QStringLiteral("desconto"));
        l.acrescimo = q.decimal(QStringLiteral("acrescimo"));
        l.id_garcom = q.inteiro(QStringLiteral("id_garcom"));
        l.nome_garcom = q.texto(QStringLiteral("nome_garcom"));
        l.cod_impressora = q.inteiro(QStringLiteral("cod_impressora"));
        l.id_situacao = q.inteiro(QStringLiteral("id_situacao"));
        l.tamanho = q.texto(QStringLiteral("tamanho"));
        l.b_venda_tamanho = q.logico(QStringLiteral("b_venda_tamanho"));
        // Null is kept apart from 0, because a line with no value here is not the same as one with
        // the value zero.
        l.item_fracionado = q.nulo(QStringLiteral("item_fracionado"))
                                ? QVariant()
                                : QVariant(q.inteiro(QStringLiteral("item_fracionado")));
        l.quantidade_impressao = q.decimal(QStringLiteral("quantidade_impressao"));
        l.codigo_material = q.texto(QStringLiteral("codigo_material"));
        l.observacoes = q.texto(QStringLiteral("observacoes"));
        l.b_70pc_valor_unit = q.logico(QStringLiteral("b_70pc_valor_unit"));
        l.item_impresso = q.texto(QStringLiteral("item_impresso"));
        l.pendente_impressao = q.texto(QStringLiteral("pendente_impressao"));
        l.b_producao = q.logico(QStringLiteral("b_producao"));
        l.b_entregue = q.logico(QStringLiteral("b_entregue"));
        l.numero_pedido = q.inteiro(QStringLiteral("numero_pedido"));
        l.justificativa_cancelamento = q.texto(QStringLiteral("justificativa_cancelamento"));
        r.append(l);
    }
    return r;
}

// Expects active lines, as it filters nothing itself. The discounts are summed for display and are
// not taken off the total: lines of 20.00 and 30.00 with 5.00 of discount give products 50.00,
// discounts 5.00 and, without the fee, a total of 50.00.
TTotaisComanda CalcularTotais(const QList<TItemComanda>& ativos, bool taxa)
{
    TTotaisComanda t;
    for (const TItemComanda& l : ativos) {
        t.produtos += l.valor_total;
        t.descontos += l.desconto;
    }
    // The sum gets its two decimals before the fee is worked out from it, so the fee matches the
    // products value that is shown and printed.
    t.produtos = t.produtos.comEscala(2);
    t.descontos = t.descontos.comEscala(2);
    t.servicos = taxa ? valores::TaxaServico(t.produtos) : Decimal(0).comEscala(2);
    t.total = t.produtos + t.servicos;
    return t;
}

// Builds the whole bill as tagged text for the printer, colunas characters wide. The tags written
// here stay bare, while the company data, product names and message go through TextoLivre or
// TextoLivreLinhas. The lines of one tab must be next to each other in ativos, since a new heading
// starts at each change of number. Column widths are found by subtracting up to 25 from colunas,
// so it has to be larger than that.
QString TextoContaParcial(const QList<TItemComanda>& ativos, const TTotaisComanda& totais, int colunas,
                          const QString& mensagem, const TCabecalhoConta& cabecalho)
{
    const int C = colunas;
    const QString crlf = QStringLiteral("\r\n");
    const QString e = QStringLiteral("E");
    const QString d = QStringLiteral("D");
    QString s = QStringLiteral("</zera>\r\n</ce><n>*** CUPOM PARA SIMPLES CONFERENCIA ***\r\n</ce>*** NAO E DOCUMENTO FISCAL *** </n>\r\n</ae>");
    s += TextoLivre(cabecalho.emp_003) + crlf;
    s += TextoLivre(AlinharTexto(cabecalho.cep_004, e, C - 8) + AlinharTexto(cabecalho.emp_007, e, 8)) + crlf;
    s += TextoLivre(AlinharTexto(cabecalho.cep_003, e, C)) + crlf;
    s += QStringLiteral("FONE: ") + TextoLivre(AlinharTexto(cabecalho.emp_013, e, C - 8)) + crlf;
    s += QStringLiteral("</linha_simples>") + crlf;
    // Laid out for 48 columns, the default width. The rows below then use 23 for the description,
    // 9 for the unit value, 7 for the quantity and 9 for the total, so the columns end at 32, 39
    // and 48, right under these titles.
    s += QStringLiteral("Descricao do item          Valor  Qtde.    Total") + crlf;
    s += QStringLiteral("</linha_simples>") + crlf;

    // The label has 13 characters and the amount 9, so C - 22 dots fill the line exactly: 13 + 26
    // + 9 = 48.
    const auto totalComanda = [&](const Decimal& total) {
        return QStringLiteral("Total comanda") + RepetirCaractere(QStringLiteral("."), C - 22)
               + AlinharNumero(plat::DinheiroTextoSemMilhar(total), d, 9) + crlf;
    };
    Decimal totalDaComanda;
    for (int i = 0; i < ativos.size(); ++i) {
        const TItemComanda& l = ativos.at(i);
        // A tab's heading is printed at the first line or where the number differs from the line
        // before, and its sum restarts there. For tabs 5, 5, 8 the headings come at indexes 0 and
        // 2, and the totals after indexes 1 and 2.
        if (i == 0 || ativos.at(i - 1).numero_comanda != l.numero_comanda) {
            s += QStringLiteral("</ce><n>*** COMANDA %1 ***</n>").arg(l.numero_comanda) + crlf + QStringLiteral("</ae>");
            totalDaComanda = Decimal();
        }
        const QString valores = AlinharNumero(plat::DinheiroTextoSemMilhar(l.valor_unitario), d, 9)
                                + AlinharNumero(l.quantidade.paraTextoBrasil(3, false), d, 7)
                                + AlinharNumero(plat::DinheiroTextoSemMilhar(l.valor_total), d, 9);
        // The description gets the C - 25 columns that the three values (9 + 7 + 9) leave free.
        s += TextoLivreLinhas(QuebrarTextoColunas(l.descricao_produto, C - 25, QString(), true, valores)) + crlf;
        totalDaComanda += l.valor_total;
        // The last line is tested first, so the else branch can look at i + 1 without running past
        // the end. The closing rule is printed only here, after the last tab.
        if (i + 1 == ativos.size()) {
            s += totalComanda(totalDaComanda);
            s += QStringLiteral("</linha_simples>") + crlf;
        } else if (ativos.at(i + 1).numero_comanda != l.numero_comanda) {
            s += totalComanda(totalDaComanda);
        }
    }

    // Same arithmetic as the tab total: 9 characters of label, C - 18 dots and 9 of amount.
    s += QStringLiteral("Sub total") + RepetirCaractere(QStringLiteral("."), C - 18) + AlinharNumero(plat::DinheiroTextoSemMilhar(totais.produtos), d, 9)
         + crlf;
    s += QStringLiteral("    Desconto nos itens: ") + plat::DinheiroTextoSemMilhar(totais.descontos) + crlf;
    s += AlinharTexto(QStringLiteral("Taxa de servico (+)"), e, C - 9, QStringLiteral("."))
         + AlinharNumero(plat::DinheiroTextoSemMilhar(totais.servicos), d, 9) + crlf;
    s += AlinharTexto(QStringLiteral("_______________"), d, C) + crlf;
    s += QStringLiteral("<n><e>TOTAL PEDIDO") + AlinharNumero(QStringLiteral("R$ ") + plat::DinheiroTextoSemMilhar(totais.total), d, 12)
         + QStringLiteral("</e></n>") + crlf;
    s += QStringLiteral("</linha_simples>") + crlf;
    // Counts lines, not units: two lines with quantities 3 and 1 print 2.
    s += QStringLiteral("Qtde. de itens: ") + QString::number(ativos.size()) + crlf;
    // A blank message prints neither its text nor the rule above it, so no empty block appears on
    // the bill.
    if (!mensagem.trimmed().isEmpty()) {
        s += QStringLiteral("</linha_simples>") + crlf;
        s += QStringLiteral("</ce><n>") + TextoLivreLinhas(mensagem) + QStringLiteral("</n>") + crlf;
    }
    s += QStringLiteral("</linha_simples>") + crlf;
    s += QStringLiteral("</ce>") + cabecalho.sInfoDevSistema2 + crlf;
    s += QStringLiteral("Versao ") + cabecalho.versao + crlf;
    s += QStringLiteral("</linha_simples>") + crlf + crlf;
    // The paper cut must stay the last tag, after the blank line that closes the text.
    s += QStringLiteral("</corte_total>");
    return s;
}

}  // namespace juncaocomanda

using juncaocomanda::TItemComanda;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kAlerta = QStringLiteral("ALERTA");
const QString kSemItens = QStringLiteral("Esta venda não possui itens!");

void Avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}


// The grid's footer of a tab: "R$ #0.00;-R$ #0.00".
QString RodapeComanda(const Decimal& d)
{
    // The sign is removed from the number and written before the currency, so minus twelve and a
    // half reads "-R$ 12,50" and not "R$ -12,50".
    return (d.sinal() < 0 ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + (d.sinal() < 0 ? -d : d).paraTextoBrasil(2, false);
}

// Column positions of the grid, in the same order as the header labels in montarTela; a column
// added or moved in one must be changed in the other.
enum Coluna { ColCodigo, ColProduto, ColQuantidade, ColUnitario, ColDesconto, ColAcrescimo, ColTotal, ColObs, ColGarcom };

}  // namespace

// The user's right and the open cash desk are checked before settings are read and the screen is
// built. montarTela has to come before ValidaStatusVenda and CalculaTotais, which write to the
// actions, the grid and the labels it creates. With no tab loaded yet, those two leave the actions
// disabled and the totals at zero.
TfrmJuncaoefechamentocomanda::TfrmJuncaoefechamentocomanda(QWidget* sender) : plat::TDialogo(sender)
{
    setObjectName(QStringLiteral("frmJuncaoefechamentocomanda"));
    setWindowTitle(QStringLiteral("JUNÇÃO DE COMANDAS"));
    VerificarDireitoUsuario(QStringLiteral("b_acesso_venda_comanda"));
    frmMenu->VerificaCaixaAberto();

    const QString cfg = frmMenu->arquivoCFG();
    b_taxa_adicional_comanda = LerConfigLogico(QStringLiteral("TAXAADICIONALCOMANDA"), cfg, false);
    b_agrupar_itens_iguais = LerConfigLogico(QStringLiteral("CKAGRUPARITENSIGUAISCOMANDA"), cfg, false);
    b_exige_senha_cancelamento_item_comanda = LerConfigLogico(QStringLiteral("CKEXIGIRSENHACANCELAMENTOITENSCOMANDA"), cfg, false);
    mensagem_taxa_cupom = LerConfigTexto(QStringLiteral("EDMENSAGEMTXSERVICOCOMANDA"), cfg, QString());
    const QString impressora = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    // Both a missing printer file and a file without the setting give 48 columns.
    numero_colunas_impressora = QFileInfo::exists(impressora) ? LerConfigInteiro(QStringLiteral("COLUNAS"), impressora, 48) : 48;

    montarTela();
    ValidaStatusVenda();
    CalculaTotais();
}

TfrmJuncaoefechamentocomanda::~TfrmJuncaoefechamentocomanda() = default;

// Creates the fields, the grid, the total labels and the actions, and connects them. It decides
// nothing about what is enabled; ValidaStatusVenda does that through the action pointers kept
// here.
void TfrmJuncaoefechamentocomanda::montarTela()
{
    resize(1000, 650);
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    const auto edicao = [this](const char* nome) {
        auto* ed = new QLineEdit(this);
        ed->setObjectName(QString::fromLatin1(nome));
        // Nine digits at most: 999999999 still fits an int, so the conversion in consultar does
        // not overflow on a typed number.
        ed->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), ed));
        return ed;
    };
    edComanda1 = edicao("edComanda1");
    edComanda2 = edicao("edComanda2");
    topo->addWidget(new QLabel(QStringLiteral("COMANDA:"), this));
    topo->addWidget(edComanda1);
    topo->addWidget(new QLabel(QStringLiteral("JUNTAR COMANDA:"), this));
    topo->addWidget(edComanda2);
    topo->addStretch();
    layout->addLayout(topo);

    cxGrid = new QTreeWidget(this);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Quantidade"),
                             QStringLiteral("Valor Unit."), QStringLiteral("Desconto"), QStringLiteral("Acréscimo"),
                             QStringLiteral("Valor Total"), QStringLiteral("Observações"), QStringLiteral("Garçom")});
    cxGrid->setRootIsDecorated(false);
    cxGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid->header()->setSectionResizeMode(ColProduto, QHeaderView::Stretch);
    layout->addWidget(cxGrid, 1);

    auto* totais = new QGridLayout;
    const auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    lbProdutos = rotulo("lbProdutos");
    lbServicos = rotulo("lbServicos");
    lbDescontos = rotulo("lbDescontos");
    lbTotal = rotulo("lbTotal");
    QLabel* const todos[] = {lbProdutos, lbServicos, lbDescontos, lbTotal};
    const char* legendas[] = {"PRODUTOS:", "SERVIÇOS:", "DESCONTOS:", "TOTAL:"};
    for (int i = 0; i < 4; ++i) {
        // Each caption and its value take two neighbouring columns of one row, so the fourth pair,
        // i = 3, stands in columns 6 and 7. The captions and the labels are matched by position in
        // the two arrays.
        totais->addWidget(new QLabel(QString::fromUtf8(legendas[i]), this), 0, 2 * i);
        totais->addWidget(todos[i], 0, 2 * i + 1);
    }
    layout->addLayout(totais);

    // Two rows, so that the captions show whole on a 1024-pixel screen.
    auto* barra = new QGridLayout;
    // Makes an action and a button that shows it. As the action is the button's default action,
    // caption, click and enabled state are shared, and disabling the action also turns off its
    // shortcut.
    const auto acao = [this, barra](const char* nome, const char* legenda, const QKeySequence& atalho,
                                    void (TfrmJuncaoefechamentocomanda::*executar)()) {
        auto* a = new QAction(QString::fromUtf8(legenda), this);
        a->setObjectName(QString::fromLatin1(nome));
        if (!atalho.isEmpty())
            a->setShortcut(atalho);
        a->setShortcutContext(Qt::WindowShortcut);
        // A window-wide shortcut works only if the action belongs to a widget of that window, so
        // it is added to the dialog as well as to the button.
        addAction(a);
        connect(a, &QAction::triggered, this, [this, executar] { plat::ExecutarComando([this, executar] { (this->*executar)(); }); });
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The count is taken before the button is added, so it is the button's own index, with
        // four to a row: the seventh, SAIR, has n = 6 and goes to row 1, column 2.
        const int n = barra->count();
        barra->addWidget(b, n / 4, n % 4);
        return a;
    };
    AcPesquisaproduto = acao("AcPesquisaproduto", "PESQUISAR PRODUTO (F2)", QKeySequence(Qt::Key_F2),
                             &TfrmJuncaoefechamentocomanda::AcPesquisaprodutoExecute);
    acExcluiritem = acao("acExcluiritem", "EXCLUIR PRODUTOS (F3)", QKeySequence(Qt::Key_F3),
                         &TfrmJuncaoefechamentocomanda::acExcluiritemExecute);
    AcTransferenciaproduto = acao("AcTransferenciaproduto", "TRANSFERÊNCIA DE PRODUTOS (F4)", QKeySequence(Qt::Key_F4),
                                  &TfrmJuncaoefechamentocomanda::AcTransferenciaprodutoExecute);
    acSolicitacaoconta = acao("acSolicitacaoconta", "CONTA PARCIAL (F5)", QKeySequence(Qt::Key_F5),
                              &TfrmJuncaoefechamentocomanda::acSolicitacaocontaExecute);
    acFecharconta = acao("acFecharconta", "FECHAR CONTA (F6)", QKeySequence(Qt::Key_F6),
                         &TfrmJuncaoefechamentocomanda::acFecharcontaExecute);
    acGravarVenda = acao("acGravarVenda", "SALVAR VENDA (F7)", QKeySequence(Qt::Key_F7),
                         &TfrmJuncaoefechamentocomanda::acGravarVendaExecute);
    acSair = acao("acSair", "SAIR", QKeySequence(), &TfrmJuncaoefechamentocomanda::acSairExecute);
    layout->addLayout(barra);

    connect(edComanda1, &QLineEdit::returnPressed, this, [this] { plat::ExecutarComando([this] { edComanda1Enter(); }); });
    connect(edComanda2, &QLineEdit::returnPressed, this, [this] { plat::ExecutarComando([this] { edComanda2Enter(); }); });
}

void TfrmJuncaoefechamentocomanda::FormShow()
{
    edComanda1->setFocus();
}

// Keeps the order of cdsVendaitem. The grid rows store an index into this list and not into
// cdsVendaitem, so an index read from the grid is valid just until the lines change and the list
// is drawn again.
QList<TItemComanda> TfrmJuncaoefechamentocomanda::Ativos() const
{
    QList<TItemComanda> r;
    for (const TItemComanda& l : cdsVendaitem)
        if (l.ativo())
            r.append(l);
    return r;
}

// Gives the selected line as an index into Ativos(), or -1 when nothing or a tab's heading row is
// selected; heading rows carry no index. Callers must handle -1 before using it.
int TfrmJuncaoefechamentocomanda::LinhaAtual() const
{
    const QTreeWidgetItem* i = cxGrid->currentItem();
    if (!i || !i->data(0, Qt::UserRole).isValid())
        return -1;
    return i->data(0, Qt::UserRole).toInt();
}

// Searches the children of the tab rows for the stored index, as the position in the grid differs
// from it after sorting. An index that is not found leaves the selection alone.
void TfrmJuncaoefechamentocomanda::SelecionarLinha(int ativa)
{
    for (int g = 0; g < cxGrid->topLevelItemCount(); ++g) {
        QTreeWidgetItem* grupo = cxGrid->topLevelItem(g);
        for (int f = 0; f < grupo->childCount(); ++f)
            if (grupo->child(f)->data(0, Qt::UserRole).toInt() == ativa) {
                cxGrid->setCurrentItem(grupo->child(f));
                return;
            }
    }
}

// Adds without looking for duplicates. Callers clear the list first or check that the sale is not
// in it yet.
void TfrmJuncaoefechamentocomanda::CarregaRegistro(const TItemComanda& linha)
{
    cdsVendaitem.append(linha);
}

// The active lines grouped by tab, in tab and line order, each tab with the sum of its totals.
void TfrmJuncaoefechamentocomanda::mostrarLista()
{
    QList<TItemComanda> ativos = Ativos();
    QList<int> ordem;
    for (int i = 0; i < ativos.size(); ++i)
        ordem.append(i);
    // Sorts indexes and leaves the lines in place, so that each value still points into Ativos().
    // If tab 8 was loaded first with one line and tab 5 was then joined with two, the order
    // becomes 1, 2, 0.
    std::stable_sort(ordem.begin(), ordem.end(), [&ativos](int a, int b) {
        const TItemComanda& x = ativos.at(a);
        const TItemComanda& y = ativos.at(b);
        if (x.numero_comanda != y.numero_comanda)
            return x.numero_comanda < y.numero_comanda;
        return x.id_vendaitem < y.id_vendaitem;
    });
    cxGrid->clear();
    QTreeWidgetItem* grupo = nullptr;
    int comanda = -1;
    Decimal soma;
    // Writes the sum into the heading of the tab that is ending. It runs at each change of tab and
    // once more after the loop, without which the last tab would show no sum; before the first tab
    // there is no heading and it does nothing.
    const auto fecharGrupo = [&] {
        if (grupo)
            grupo->setText(ColTotal, RodapeComanda(soma));
    };
    for (int i : ordem) {
        const TItemComanda& l = ativos.at(i);
        // The null test covers the first line, whatever its number, and so do not rely on the
        // starting value of comanda.
        if (!grupo || l.numero_comanda != comanda) {
            fecharGrupo();
            comanda = l.numero_comanda;
            soma = Decimal();
            grupo = new QTreeWidgetItem(cxGrid);
            grupo->setText(ColCodigo, QStringLiteral("Comanda: %1").arg(comanda));
            grupo->setExpanded(true);
        }
        auto* item = new QTreeWidgetItem(grupo);
        // This index is what LinhaAtual returns and how the actions find the line behind a row.
        item->setData(0, Qt::UserRole, i);
        item->setText(ColCodigo, l.codigo_material);
        item->setText(ColProduto, l.descricao_produto);
        item->setText(ColQuantidade, l.quantidade.paraTextoBrasil(3, false));
        item->setText(ColUnitario, l.valor_unitario.paraTextoBrasil(2, false));
        item->setText(ColDesconto, l.desconto.paraTextoBrasil(2, false));
        item->setText(ColAcrescimo, l.acrescimo.paraTextoBrasil(2, false));
        item->setText(ColTotal, l.valor_total.paraTextoBrasil(2, false));
        item->setText(ColObs, l.observacoes);
        item->setText(ColGarcom, l.nome_garcom);
        for (int c : {ColQuantidade, ColUnitario, ColDesconto, ColAcrescimo, ColTotal})
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        soma += l.valor_total;
    }
    fecharGrupo();
    cxGrid->expandAll();
    // Clearing the grid lost the selection, so the first line shown is selected again and the
    // actions have a current line to work on.
    if (!ordem.isEmpty())
        SelecionarLinha(ordem.first());
}

// Sets the actions for one of three states: no sale loaded, one sale, or several sales joined on
// screen. It reads venda_principal and cdsVendaitem, so both must have their new values before the
// call. It also redraws the grid, but not the totals.
void TfrmJuncaoefechamentocomanda::ValidaStatusVenda()
{
    flag_multiplas_vendas = false;
    if (venda_principal == 0) {
        for (QAction* a : {AcPesquisaproduto, acExcluiritem, AcTransferenciaproduto, acSolicitacaoconta, acFecharconta,
                           acGravarVenda})
            a->setEnabled(false);
        mostrarLista();
        return;
    }
    // Looks at the inactive lines too, so a joined tab counts even if none of its lines is shown.
    for (const TItemComanda& l : cdsVendaitem)
        if (l.id_venda != venda_principal)
            flag_multiplas_vendas = true;
    // Adding products, transferring and closing work on venda_principal alone, so they are off
    // while lines of other sales are on screen. Saving is the reverse: it makes sense only when
    // there is something to join. Excluding lines and the partial bill can deal with several tabs
    // and stay on.
    const bool juncao = flag_multiplas_vendas;
    AcPesquisaproduto->setEnabled(!juncao);
    AcTransferenciaproduto->setEnabled(!juncao);
    acFecharconta->setEnabled(!juncao);
    acExcluiritem->setEnabled(true);
    acSolicitacaoconta->setEnabled(true);
    acGravarVenda->setEnabled(juncao);
    mostrarLista();
}

// Works from the lines in memory, with the same function as the printed bill, so the screen and
// the paper show equal values. The fee is included only if the terminal's setting for tabs asks
// for it.
void TfrmJuncaoefechamentocomanda::CalculaTotais(Decimal& total_produtos, Decimal& total_servicos, Decimal& total_descontos,
                                                 Decimal& total_venda) const
{
    const juncaocomanda::TTotaisComanda t = juncaocomanda::CalcularTotais(Ativos(), b_taxa_adicional_comanda);
    total_produtos = t.produtos;
    total_servicos = t.servicos;
    total_descontos = t.descontos;
    total_venda = t.total;
}

// Refreshes the four labels. It has to follow each change of cdsVendaitem, since nothing updates
// them by itself.
void TfrmJuncaoefechamentocomanda::CalculaTotais()
{
    Decimal produtos, servicos, descontos, total;
    CalculaTotais(produtos, servicos, descontos, total);
    lbProdutos->setText(plat::ReaisTextoSemMilhar(produtos));
    lbServicos->setText(plat::ReaisTextoSemMilhar(servicos));
    lbDescontos->setText(plat::ReaisTextoSemMilhar(descontos));
    lbTotal->setText(plat::ReaisTextoSemMilhar(total));
}

// The sum is left to a database function. It is called through a select, so the query is opened
// and not executed, and the value it returns is not read here.
void TfrmJuncaoefechamentocomanda::AtualizaTotalVendaDB(int id_venda)
{
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select fn_calcula_total_venda(:idvenda,:idempresa);"));
    q.parametro(QStringLiteral("idvenda"), id_venda);
    q.parametro(QStringLiteral("idempresa"), Projeto.iEmp);
    q.abrir();
}

// Brings the screen back to what the database holds for the main sale. Lines of joined tabs are
// not reloaded, so an unsaved join disappears and has to be entered again. If the main sale has no
// lines left, venda_principal stays set with an empty list, and semItens stops the actions that
// need lines.
void TfrmJuncaoefechamentocomanda::RecarregaVendaPrincipal()
{
    if (venda_principal == 0)
        return;
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select ven_026 from venda where emp_001 = :emp and ven_001 = :venda and ven_024 = 'C' "
                                "and sit_001 in (8, 21) and ven_026 is not null"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("venda"), venda_principal);
    q.abrir();
    // The sale may have been closed or have lost its tab number in the meantime, for instance at
    // another terminal. The screen is emptied before the message, so no action can run on the old
    // lines.
    if (q.vazia()) {
        LimpaVenda();
        Avisar(QStringLiteral("Não foi possível carregar essa venda!"));
        return;
    }
    const int numero = q.inteiro(QStringLiteral("ven_026"));
    cdsVendaitem.clear();
    for (const TItemComanda& l : juncaocomanda::ConsultarComanda(Projeto.iEmp, numero))
        if (l.id_venda == venda_principal)
            CarregaRegistro(l);
    ValidaStatusVenda();
    CalculaTotais();
}

// venda_principal goes to 0 before ValidaStatusVenda runs, as that is what makes it disable the
// actions.
void TfrmJuncaoefechamentocomanda::LimpaVenda()
{
    venda_principal = 0;
    cdsVendaitem.clear();
    edComanda1->clear();
    edComanda2->clear();
    ValidaStatusVenda();
    CalculaTotais();
}

// An unreadable number gives an empty list, so the callers treat it like a tab without
// consumption.
QList<TItemComanda> TfrmJuncaoefechamentocomanda::consultar(const QString& texto) const
{
    bool ok = false;
    const int numero = texto.trimmed().toInt(&ok);
    if (!ok)
        return {};
    return juncaocomanda::ConsultarComanda(Projeto.iEmp, numero);
}

// Loads a tab as the main one. The new tab is read first and the present lines are cleared only
// after the user agrees, so an unknown number or a refusal keeps the loaded sale.
void TfrmJuncaoefechamentocomanda::edComanda1Enter()
{
    if (edComanda1->text().trimmed().isEmpty())
        return;
    const QList<TItemComanda> linhas = consultar(edComanda1->text());
    if (linhas.isEmpty()) {
        Avisar(QStringLiteral("Essa comanda não possui consumo!"));
        edComanda1->clear();
        edComanda1->setFocus();
        return;
    }
    if (venda_principal != 0) {
        // Compared by sale and not by number. Typing the main tab again keeps the screen as it is,
        // including the tabs already joined to it.
        if (linhas.first().id_venda == venda_principal) {
            plat::MostrarMensagem(QStringLiteral("Alerta"), QStringLiteral("Comanda já informada!"), plat::Icone::Informacao);
            return;
        }
        if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Já existe uma venda ativa! Gostaria de de carregar a comanda informada?")))
            return;
    }
    // Replaces everything, joined tabs included. From here the first line's sale is the one that
    // acGravarVendaExecute joins the others to.
    cdsVendaitem.clear();
    venda_principal = linhas.first().id_venda;
    for (const TItemComanda& l : linhas)
        CarregaRegistro(l);
    ValidaStatusVenda();
    CalculaTotais();
    edComanda2->setFocus();
}

// Adds a tab to the list in memory; the database is not touched until the join is saved. It needs
// a main tab first, because the join has to have a destination.
void TfrmJuncaoefechamentocomanda::edComanda2Enter()
{
    if (edComanda2->text().trimmed().isEmpty())
        return;
    if (venda_principal == 0) {
        plat::MostrarMensagem(kAlerta, QStringLiteral("POR FAVOR INFORME A COMANDA ANTES DE JUNTAR ,"), plat::Icone::Pergunta);
        edComanda1->clear();
        edComanda1->setFocus();
        return;
    }
    const QList<TItemComanda> linhas = consultar(edComanda2->text());
    if (linhas.isEmpty()) {
        plat::MostrarMensagem(kAlerta, QStringLiteral("ESSA COMANDA NÃO POSSUI CONSUMO!"), plat::Icone::Pergunta);
        edComanda2->clear();
        edComanda2->setFocus();
        return;
    }
    // Checks the sale against the whole list, so both the main tab and a tab joined earlier are
    // refused. Adding one twice would double its lines in the totals and on the bill.
    bool jaNaLista = false;
    for (const TItemComanda& l : cdsVendaitem)
        if (l.id_venda == linhas.first().id_venda)
            jaNaLista = true;
    if (jaNaLista) {
        plat::MostrarMensagem(kAlerta, QStringLiteral("COMANDA JÁ SELECIONADA"), plat::Icone::Pergunta);
        edComanda2->clear();
    } else {
        for (const TItemComanda& l : linhas)
            CarregaRegistro(l);
    }
    // For a refused duplicate this redraws the same list; for a new tab it finds a second sale and
    // switches the actions to the joined state.
    ValidaStatusVenda();
    CalculaTotais();
    edComanda2->setFocus();
}

// Gives the message itself, so callers just return. It also covers the case of no sale loaded,
// when the list is empty, and a sale whose lines are all inactive.
bool TfrmJuncaoefechamentocomanda::semItens()
{
    if (!Ativos().isEmpty())
        return false;
    Avisar(kSemItens);
    return true;
}

void TfrmJuncaoefechamentocomanda::AcPesquisaprodutoExecute()
{
    if (venda_principal == 0) {
        Avisar(QStringLiteral("Venda não carregada!"));
        return;
    }
    vendatouch::TResultadoPostagem r;
    {
        // The dialog only collects the products; nothing is written until PostarItens below.
        // Leaving it without confirming returns without a reload, as the sale did not change.
        TfrmVendaTouchInsercao dlg(this, venda_principal, Projeto.iUsuario);
        if (plat::ExecModal(&dlg) != QDialog::Accepted || dlg.Tag != 1)
            return;
        vendatouch::TPostagem p;
        p.emp = Projeto.iEmp;
        p.id_venda = venda_principal;
        p.id_garcom = Projeto.iUsuario;
        p.agrupar = b_agrupar_itens_iguais;
        p.computador = NomeComputador();
        p.itens = dlg.cdsItensInseridos;
        p.opcionais = dlg.cdsOpcionaisInseridos;
        // The tab query also reads sales in situation 21, so posting is asked to accept the
        // pre-closed ones too.
        p.aceitaPrefechada = true;
        p.marcar70pc = true;
        r = vendatouch::PostarItens(p);
    }
    if (!r.postado)
        plat::MostrarMensagem(kAtencao, QStringLiteral("A venda não está aberta!"), plat::Icone::Aviso);
    // Runs after a refusal as well: a sale that is no longer open is then removed from the screen.
    RecarregaVendaPrincipal();
}

// Opens the cancellation dialog on one sale, asking for a password first if the terminal requires
// it. Without that setting the logged user is the one handed to the dialog.
void TfrmJuncaoefechamentocomanda::acExcluiritemExecute()
{
    if (semItens())
        return;
    int usuario = Projeto.iUsuario;
    if (b_exige_senha_cancelamento_item_comanda && !frmMenu->ConfirmacaoSenha(QStringLiteral("b_cancelamento_mesa"), usuario))
        return;
    // In a join the selected line decides the sale. With sale 100 as main and 120 joined, a
    // selected line of 120 opens the dialog on 120; a selected heading row gives -1 and falls back
    // to 100.
    int venda = venda_principal;
    const QList<TItemComanda> ativos = Ativos();
    if (flag_multiplas_vendas && LinhaAtual() >= 0)
        venda = ativos.at(LinhaAtual()).id_venda;
    {
        TfrmControleMesaItensAcoes dlg(this, venda, usuario, TfrmControleMesaItensAcoes::ModoCancelamento, false, false);
        plat::ExecModal(&dlg);
    }
    // The totals are recalculated however the dialog was left, and before the reload, so that the
    // lines read back carry the new valor_venda.
    AtualizaTotalVendaDB(venda_principal);
    // A line of another tab of the join: that tab's total changed too.
    if (venda != venda_principal)
        AtualizaTotalVendaDB(venda);
    RecarregaVendaPrincipal();
}

// Asks for a password each time, with no setting to skip it, and a refusal aborts the command
// before the dialog opens.
void TfrmJuncaoefechamentocomanda::AcTransferenciaprodutoExecute()
{
    if (semItens())
        return;
    int usuario = 0;
    if (!frmMenu->ConfirmacaoSenha(QStringLiteral("b_permite_transferencia_item"), usuario))
        plat::Abort();
    int destino = 0;
    {
        TfrmTransferenciaitem dlg(this, venda_principal);
        plat::ExecModal(&dlg);
        if (dlg.Tag != 1)
            return;
        // Copied out here because the dialog is destroyed at the end of this block, and the
        // destination's total is recalculated after it.
        destino = dlg.id_venda_destino;
    }
    // Lines left one sale and entered another, so both totals have to be worked out again.
    AtualizaTotalVendaDB(venda_principal);
    if (destino > 0)
        AtualizaTotalVendaDB(destino);
    RecarregaVendaPrincipal();
}

// Collects what the bill needs: the company's data, the program's version and the lines on screen.
// If the company row is not found, its fields stay empty and the bill is still made.
QString TfrmJuncaoefechamentocomanda::TextoContaParcial() const
{
    juncaocomanda::TCabecalhoConta c;
    Consulta q(Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = :emp"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (!q.vazia()) {
        c.emp_003 = q.texto(QStringLiteral("emp_003"));
        c.cep_004 = q.texto(QStringLiteral("cep_004"));
        c.emp_007 = q.texto(QStringLiteral("emp_007"));
        c.cep_003 = q.texto(QStringLiteral("cep_003"));
        c.emp_013 = q.texto(QStringLiteral("emp_013"));
    }
    c.sInfoDevSistema2 = Projeto.sInfoDevSistema2;
    c.versao = VersaoArquivoPrograma();
    // One list serves both the lines and the totals, so they cannot disagree on the bill.
    const QList<TItemComanda> ativos = Ativos();
    return juncaocomanda::TextoContaParcial(ativos, juncaocomanda::CalcularTotais(ativos, b_taxa_adicional_comanda),
                                            numero_colunas_impressora, mensagem_taxa_cupom, c);
}

// Shows the bill of whatever is on screen, an unsaved join included, and changes nothing in the
// sale. "CAIXA" is also the printer whose column count the constructor read, so the text has its
// width.
void TfrmJuncaoefechamentocomanda::acSolicitacaocontaExecute()
{
    if (semItens())
        return;
    TfrmVisualizaRelatorioTexto f(this, QStringLiteral("CAIXA"), TextoContaParcial());
    plat::ExecModal(&f);
}

// Passes the main sale to the closing screen and empties this one only if that screen reports
// success; otherwise the tab stays loaded.
void TfrmJuncaoefechamentocomanda::acFecharcontaExecute()
{
    if (semItens())
        return;
    const QList<TItemComanda> ativos = Ativos();
    const int linha = LinhaAtual();
    // This action is disabled during a join, so the lines belong to one sale and carry the same
    // number. The first line serves when a heading row is selected.
    const int nro_venda = ativos.at(linha >= 0 ? linha : 0).nro_venda;
    AtualizaTotalVendaDB(venda_principal);
    IFechamentoVenda* tela = FechamentoVenda();
    // FechamentoVenda() may give no screen at all; the null test then leaves the sale as it is.
    if (tela && tela->AbrirBalcao(this, venda_principal, nro_venda, true))
        LimpaVenda();
}

// Writes the join: the other sales on screen go into venda_principal. Without another sale there
// is nothing to join and it returns.
void TfrmJuncaoefechamentocomanda::acGravarVendaExecute()
{
    if (venda_principal == 0)
        return;
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Deseja gravar esta venda?")))
        return;
    QList<int> vendas;
    // Collects each other sale once. Lines of sales 100, 100, 120, 120 and 131 with 100 as the
    // main one give 120 and 131. Inactive lines are included, so a joined tab is not forgotten
    // because none of its lines is active.
    for (const TItemComanda& l : cdsVendaitem)
        if (l.id_venda != venda_principal && !vendas.contains(l.id_venda))
            vendas.append(l.id_venda);
    if (vendas.isEmpty())
        return;
    TResultadoMesa r = TResultadoMesa::Feito;
    try {
        r = JuntarComandas(*Conexao::ouPrincipal(nullptr), Projeto.iEmp, venda_principal, vendas, NomeComputador());
    } catch (...) {
        // Nothing was written: the desk shows the tabs as they are now.
        RecarregaVendaPrincipal();
        // Rethrown after the reload, so the caller still gets the error and this screen does not
        // keep a join that was not saved.
        throw;
    }
    // These results are refusals, not exceptions, and each has its own message. Whatever the
    // result, the reload below replaces the joined list with the lines now stored in the main
    // sale.
    if (r == TResultadoMesa::VendaAlterada)
        Avisar(MensagemVendaAlterada());
    else if (r == TResultadoMesa::ItensEmImpressao)
        Avisar(MensagemItensEmImpressao());
    else if (r == TResultadoMesa::DocumentoPendente)
        Avisar(MensagemDocumentoPendente());
    RecarregaVendaPrincipal();
}

void TfrmJuncaoefechamentocomanda::acSairExecute()
{
    reject();
}

// QDialog sends Esc and the window's close button here too, so the question cannot be passed by
// with them. It is asked whenever a tab is loaded, even without a pending join; after LimpaVenda
// the window closes at once.
void TfrmJuncaoefechamentocomanda::reject()
{
    if (venda_principal != 0
        && !plat::PerguntarSimNao(kAtencao, QStringLiteral("Deseja mesmo sair? Todas as alterações não salvas serão perdidas!")))
        return;
    plat::TDialogo::reject();
}
