/*
 * Lists the sales of the current cash register in a grid and either reprints a receipt or cancels
 * a sale, depending on the mode given at construction. Pesquisar queries the sales into m_vendas
 * and rebuilds the grid's model from them in the same order, so a grid row number is also an index
 * into m_vendas. Atual turns the selected row into its sale, and both button handlers start from
 * it. After a cancellation attempt the list is normally read again, which replaces m_vendas and
 * ends the life of earlier pointers into it.
 */
#include "frmReimpressaoCupom.h"

#include <TiposVenda.h>

#include "ApoioListasFiscais.h"

#include <frmPDVFechamento.h>

#include <PostagensVenda.h>

#include <Projeto.h>

#include <Mensagens.h>
#include <Sql.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Returns void, which lets a handler show the message and leave in one "return info(...)".
void info(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}


}  // namespace

TfrmReimpressaoCupom::TfrmReimpressaoCupom(QWidget* owner, const QString& Modo) : plat::TDialogo(owner)
{
    setObjectName(QStringLiteral("frmReimpressaoCupom"));
    resize(900, 560);
    auto* l = new QVBoxLayout(this);
    auto* filtros = new QHBoxLayout;
    auto* caixaSituacao = new QGroupBox(QStringLiteral("Situação"), this);
    // Pesquisar casts the checked id straight to TSituacaoReimpressao, so these options and that
    // enumeration must stay in step.
    rgSituacao = GrupoDeOpcoes(this, caixaSituacao, {QStringLiteral("Todas"), QStringLiteral("Emitidas"), QStringLiteral("Canceladas")}, 1);
    filtros->addWidget(caixaSituacao);
    auto* caixaTipo = new QGroupBox(QStringLiteral("Tipo de Venda"), this);
    rgTipoVenda = GrupoDeOpcoes(this, caixaTipo,
                        QStringList{QStringLiteral("Todos")} + tipovenda::Nomes(tipovenda::kFiltros),
                        2);
    filtros->addWidget(caixaTipo);
    btnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    filtros->addWidget(btnPesquisar);
    filtros->addStretch();
    l->addLayout(filtros);

    m_modelo = new QStandardItemModel(0, 8, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Cód. Venda"), QStringLiteral("Dt. Emissão"), QStringLiteral("H. Emissão"),
                                         QStringLiteral("Nº Cupom"), QStringLiteral("Valor"), QStringLiteral("Tipo"),
                                         QStringLiteral("Mesa / Comanda"), QStringLiteral("Cliente")});
    grdVendas = new QTableView(this);
    grdVendas->setModel(m_modelo);
    grdVendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdVendas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdVendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 7, the customer, is filled in the model but hidden in the view, so the stretched last
    // section is "Mesa / Comanda".
    grdVendas->setColumnHidden(7, true);
    grdVendas->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grdVendas, 1);
    auto* legenda = new QLabel(QStringLiteral("Venda cancelada"), this);
    legenda->setStyleSheet(QStringLiteral("background-color: #FF6464; padding: 2px;"));

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(legenda);
    botoes->addStretch();
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnCancelarVenda = new QPushButton(QStringLiteral("Cancelar Venda"), this);
    for (QPushButton* b : {btnSair, btnImprimir, btnCancelarVenda})
        botoes->addWidget(b);
    l->addLayout(botoes);
    connect(btnPesquisar, &QPushButton::clicked, this, &TfrmReimpressaoCupom::Pesquisar);
    connect(btnSair, &QPushButton::clicked, this, &TfrmReimpressaoCupom::Cancelar);
    connect(btnImprimir, &QPushButton::clicked, this, &TfrmReimpressaoCupom::btnImprimirClick);
    connect(btnCancelarVenda, &QPushButton::clicked, this, &TfrmReimpressaoCupom::btnCancelarVendaClick);

    // An exact "C" selects cancelling; any other text selects reprinting. Both buttons exist and
    // are connected in either mode, and only their visibility differs.
    const bool cancelar = Modo == QLatin1String("C");
    btnCancelarVenda->setVisible(cancelar);
    btnImprimir->setVisible(!cancelar);
    setWindowTitle(cancelar ? QStringLiteral("Cancelar Venda (Caixa Atual)") : QStringLiteral("Reimprimir Cupom (Caixa Atual)"));
    // Runs last because it reads both option groups and fills the model and the grid.
    Pesquisar();
}

void TfrmReimpressaoCupom::Pesquisar()
{
    // Read before m_vendas is replaced, since LinhaAtual passes the size of the old list.
    const int anterior = LinhaAtual();
    m_vendas = ConsultarVendasReimpressao(*plat::Conexao::principal(), Projeto.iIDCaixa, Projeto.iEmp,
                                          static_cast<TSituacaoReimpressao>(rgSituacao->checkedId()),
                                          static_cast<TTipoVendaFiltro>(rgTipoVenda->checkedId()));
    // Removing the rows keeps the column captions, which clear() would also drop.
    m_modelo->removeRows(0, m_modelo->rowCount());
    for (const TVendaReimpressao& v : m_vendas) {
        QList<QStandardItem*> linha{
            new QStandardItem(QString::number(v.id_venda)),
            new QStandardItem(v.emissao.toString(QStringLiteral("dd/MM/yyyy"))),
            new QStandardItem(v.emissao.toString(QStringLiteral("hh:mm"))),
            new QStandardItem(QString::number(v.numero_cupom)),
            new QStandardItem(TextoValor(v.valor)),
            new QStandardItem(v.tipo_venda),
            new QStandardItem(v.descricao_mesa_comanda),
            new QStandardItem(v.nome_cliente),
        };
        // Index 4 is the amount; it must follow any change in the column order above.
        linha[4]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (v.venda_cancelada)
            PintarCancelada(linha);
        m_modelo->appendRow(linha);
    }
    // Keeps the selection near where it was. If row 5 was selected and 3 sales are left, clamp(5,
    // 0, 2) selects row 2; a negative row becomes 0. The empty check is needed because the upper
    // limit would be -1, below the lower one.
    if (!m_vendas.isEmpty())
        SelecionarLinha(std::clamp(anterior, 0, int(m_vendas.size()) - 1));
}

int TfrmReimpressaoCupom::LinhaAtual() const
{
    return LinhaDaGrade(grdVendas, int(m_vendas.size()));
}

void TfrmReimpressaoCupom::SelecionarLinha(int linha)
{
    grdVendas->setCurrentIndex(m_modelo->index(linha, 0));
}

// The pointer goes into m_vendas and is valid until the next Pesquisar; null when no row matches a
// sale.
const TVendaReimpressao* TfrmReimpressaoCupom::Atual() const
{
    const int l = LinhaAtual();
    return l >= 0 && l < m_vendas.size() ? &m_vendas[l] : nullptr;
}

void TfrmReimpressaoCupom::btnImprimirClick()
{
    const TVendaReimpressao* v = Atual();
    if (!v)
        return;
    if (v->venda_cancelada)
        return info(QStringLiteral("Não é possível reimprimir este cupom pois a venda foi cancelada!"));
    // The closing form is built for this sale's id and used for its reprint routine; this handler
    // does not run it through ExecModal.
    TfrmPDVFechamento fechamento(this, v->id_venda, false, plat::Decimal(0));
    fechamento.ReimpressaoCupom();
}

void TfrmReimpressaoCupom::btnCancelarVendaClick()
{
    const TVendaReimpressao* atual = Atual();
    if (!atual)
        return;
    // The list is read again after every answer but the empty justification's, so what another
    // terminal did to these sales meanwhile shows at once.
    if (CancelarVenda(*atual))
        Pesquisar();
}

// Takes the sale by value, so the messages and questions below work on data that a reload of
// m_vendas cannot pull away.
bool TfrmReimpressaoCupom::CancelarVenda(TVendaReimpressao v)
{
    int usuario = 0;
    QString justificativa;
    const TRecusasCancelamento recusas{QStringLiteral("Esta venda já foi cancelada!"),
                                       QStringLiteral("O caixa desta venda não encontra-se aberto!")};
    // Receives the two refusal texts and fills usuario and justificativa for the steps below. When
    // it gives false the cancellation stops, yet the result is true so that the list is refreshed.
    if (!ConferirCancelamento(recusas, v.venda_cancelada, v.situacao_caixa, v.ven_024, usuario, justificativa))
        return true;
    // A justification made of spaces counts as empty. Nothing was changed, so the list stays as it
    // is.
    if (justificativa.trimmed().isEmpty()) {
        info(QStringLiteral("É necessário uma justificativa!"));
        return false;
    }
    // The order matters: the cancellation runs first for any sale, and the ECF notice follows when
    // it succeeded and the sale's tipofiscal is exactly "ECF". A failed cancellation still returns
    // true, and the list is read again.
    if (InativarVenda(v.id_venda, usuario, justificativa, true, true, true, QString())
        && v.tipofiscal == QLatin1String("ECF"))
        info(QStringLiteral("Esta venda foi emitida por meio de ECF. O ECF permite apenas o cancelamento do último cupom emitido, "
                            "se este for o caso, para cancelar o cupom, entre nas configurações do Sistema, na aba ECF e "
                            "acione o botão \"Cancelar Cupom\""));
    return true;
}
