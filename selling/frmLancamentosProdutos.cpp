#include "frmLancamentosProdutos.h"

#include "AberturaVenda.h"
#include "ConfigArquivo.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "Utilitarios.h"
#include "frmControleMesa.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using plat::Consulta;
using plat::Conexao;
using plat::Decimal;

namespace lancamento {

namespace {

QVariant Dec(const Decimal& d) { return QVariant::fromValue(d); }

}  // namespace

TGravacao GravarItemDireto(const TNovoItem& item, bool agrupar, Conexao* conexao)
{
    Conexao* c = Conexao::ouPrincipal(conexao);
    TGravacao g;
    plat::Transacao t(c);

    // The sale row is the lock of its item numbers; its status is read again under it, since the map's
    // row the window started from may be half a minute old.
    Consulta trava(c);
    trava.definirSQL(QStringLiteral(
        "select sit_001 from venda where emp_001=:emp and ven_001=:id_venda for update"));
    trava.parametro(QStringLiteral("emp"), item.emp);
    trava.parametro(QStringLiteral("id_venda"), item.id_venda);
    trava.abrir();
    if (trava.vazia() || trava.inteiro(QStringLiteral("sit_001")) != 8)
        return g;

    if (agrupar && item.desconto.ehZero()) {
        // Increments, so that what another terminal or a kitchen print changed on the line stays.
        Consulta up(c);
        up.definirSQL(QStringLiteral(
            "update vendaitem set ite_002=ite_002+:quantidade, "
            " quantidade_impressao=coalesce(quantidade_impressao,0)+:quantidade, "
            " ite_005=coalesce(ite_005,0)+:valor_total, ite_011='N', ite_008='N' "
            " where emp_001=:emp and ven_001=:id_venda and ite_001=( "
            "  select min(ite_001) from vendaitem where emp_001=:emp and ven_001=:id_venda "
            "  and sit_001=4 and mat_001=:id_material and ite_003=:valor_unit "
            "  and coalesce(desconto,0)=0 and coalesce(tamanho,'')=:tamanho) "
            " returning ite_001"));
        up.parametro(QStringLiteral("quantidade"), Dec(item.quantidade));
        up.parametro(QStringLiteral("valor_total"), Dec(item.valor_total));
        up.parametro(QStringLiteral("emp"), item.emp);
        up.parametro(QStringLiteral("id_venda"), item.id_venda);
        up.parametro(QStringLiteral("id_material"), item.id_material);
        up.parametro(QStringLiteral("valor_unit"), Dec(item.valor_unit));
        up.parametro(QStringLiteral("tamanho"), item.tamanho);
        up.abrir();
        if (!up.vazia()) {
            g.resultado = TResultado::Agrupado;
            g.nro_item = up.inteiro(QStringLiteral("ite_001"));
        }
    }

    if (g.resultado != TResultado::Agrupado) {
        // Every line counts for the largest number, cancelled ones included: a number is never reused.
        Consulta ins(c);
        ins.definirSQL(QStringLiteral(
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, ite_006, "
            " gar_001, ite_013, ite_012, sit_001, ite_011, ite_008, tamanho, b_venda_tamanho, item_fracionado, "
            " quantidade_impressao, desconto, b_70pc_valor_unit, ite_comp, data_hora_lancamento) "
            " select :emp, :id_venda, coalesce(max(ite_001),0)+1, :id_material, :quantidade, :valor_unit, "
            " :valor_total, :observacao, :id_garcom, :cod_impressora, 'N', 4, 'N', 'N', nullif(:tamanho,''), "
            " :b_venda_tamanho, null, :quantidade, :desconto, :b_70pc, :computador, localtimestamp "
            " from vendaitem where emp_001=:emp and ven_001=:id_venda "
            " returning ite_001"));
        ins.parametro(QStringLiteral("emp"), item.emp);
        ins.parametro(QStringLiteral("id_venda"), item.id_venda);
        ins.parametro(QStringLiteral("id_material"), item.id_material);
        ins.parametro(QStringLiteral("quantidade"), Dec(item.quantidade));
        ins.parametro(QStringLiteral("valor_unit"), Dec(item.valor_unit));
        ins.parametro(QStringLiteral("valor_total"), Dec(item.valor_total));
        ins.parametro(QStringLiteral("observacao"), item.observacao);
        ins.parametro(QStringLiteral("id_garcom"), item.id_garcom);
        ins.parametro(QStringLiteral("cod_impressora"), item.cod_impressora);
        ins.parametro(QStringLiteral("tamanho"), item.tamanho);
        ins.parametro(QStringLiteral("b_venda_tamanho"), item.b_venda_tamanho);
        ins.parametro(QStringLiteral("desconto"), Dec(item.desconto));
        ins.parametro(QStringLiteral("b_70pc"), item.b_70pc_valor_unit);
        ins.parametro(QStringLiteral("computador"), item.computador);
        ins.abrir();
        g.resultado = TResultado::Inserido;
        g.nro_item = ins.inteiro(QStringLiteral("ite_001"));
    }

    Consulta total(c);
    total.definirSQL(QStringLiteral("select fn_calcula_total_venda(:idvenda,:idempresa);"));
    total.parametro(QStringLiteral("idvenda"), item.id_venda);
    total.parametro(QStringLiteral("idempresa"), item.emp);
    total.abrir();
    t.confirmar();
    return g;
}

QList<TItemLancamento> CarregarItens(int emp, int id_venda, Conexao* conexao)
{
    Consulta q(Conexao::ouPrincipal(conexao));
    q.definirSQL(QStringLiteral(
        "select vi.ite_001, vi.mat_001, m.mat_003, vi.ite_002, vi.ite_003, vi.desconto, vi.acrescimo, vi.ite_005, "
        " vi.ite_006, vi.sit_001, vi.ite_008, vi.ite_011, vi.ite_012, vi.ite_013, vi.gar_001, u.usu_002, "
        " vi.tamanho, vi.b_venda_tamanho, vi.quantidade_impressao, vi.b_70pc_valor_unit, vi.data_hora_lancamento, "
        " case vi.tamanho when 'P' then dtm.tamanho_p when 'M' then dtm.tamanho_m when 'G' then dtm.tamanho_g "
        "  when 'GG' then dtm.tamanho_gg when 'E' then dtm.tamanho_extra end as desc_tamanho "
        " from vendaitem vi "
        " left join materiais m on m.mat_001=vi.mat_001 and m.emp_001=vi.emp_001 "
        " left join desc_tamanho_material dtm on dtm.id_empresa=vi.emp_001 "
        " left join usuarios u on u.usu_001=vi.gar_001 "
        " where vi.emp_001=:emp and vi.ven_001=:id_venda and vi.sit_001=4 "
        " order by vi.ite_001"));
    q.parametro(QStringLiteral("emp"), emp);
    q.parametro(QStringLiteral("id_venda"), id_venda);
    q.abrir();
    QList<TItemLancamento> itens;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemLancamento i;
        i.nro_item = q.inteiro(QStringLiteral("ite_001"));
        i.id_material = q.inteiro(QStringLiteral("mat_001"));
        i.b_venda_tamanho = q.logico(QStringLiteral("b_venda_tamanho"));
        i.desc_tamanho = q.texto(QStringLiteral("desc_tamanho"));
        i.descricao_item = q.texto(QStringLiteral("mat_003"));
        if (i.b_venda_tamanho && !i.desc_tamanho.isEmpty())
            i.descricao_item += QStringLiteral(" (") + i.desc_tamanho + QStringLiteral(")");
        i.qtdevenda = q.decimal(QStringLiteral("ite_002"));
        i.vlrvenda = q.decimal(QStringLiteral("ite_003"));
        i.desconto = q.decimal(QStringLiteral("desconto"));
        i.acrescimo = q.decimal(QStringLiteral("acrescimo"));
        i.valor_total = q.decimal(QStringLiteral("ite_005"));
        i.observacao = q.texto(QStringLiteral("ite_006"));
        i.cod_status = q.inteiro(QStringLiteral("sit_001"));
        i.ite_008 = q.texto(QStringLiteral("ite_008"));
        i.ite_011 = q.texto(QStringLiteral("ite_011"));
        i.ite_012 = q.texto(QStringLiteral("ite_012"));
        i.ite_013 = q.inteiro(QStringLiteral("ite_013"));
        i.gar_001 = q.inteiro(QStringLiteral("gar_001"));
        i.nome_garcom = q.texto(QStringLiteral("usu_002"));
        i.tamanho = q.texto(QStringLiteral("tamanho"));
        i.quantidade_impressao = q.decimal(QStringLiteral("quantidade_impressao"));
        i.b_70pc_valor_unit = q.logico(QStringLiteral("b_70pc_valor_unit"));
        i.data_hora_lancamento = q.dataHora(QStringLiteral("data_hora_lancamento"));
        itens.append(i);
    }
    return itens;
}

}  // namespace lancamento

namespace {

const QString kLegenda = QStringLiteral("Lançamentos de Produtos");

QString Dinheiro(const Decimal& d)
{
    return d.paraTextoBrasil(2, false);
}

// A message of the insertion, then the action ends.
[[noreturn]] void Recusar(const QString& texto, QWidget* foco = nullptr)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, plat::Icone::Informacao);
    if (foco && foco->isEnabled())
        foco->setFocus();
    plat::Abort();
}

}  // namespace

TfrmLancamentosProdutos::TfrmLancamentosProdutos(TfrmControleMesa* mapa, const QString& tipo)
    : plat::TDialogo(mapa), m_mapa(mapa)
{
    Q_UNUSED(tipo);
    setObjectName(QStringLiteral("frmLancamentosProdutos"));
    setWindowTitle(kLegenda);
    const TDireitosMapa direitos = VerificarAcessoMapa();
    acesso_mesa_usuario = direitos.mesa;
    acesso_comanda_usuario = direitos.comanda;
    montarTela();

    CarregaParametrosConfig();
    const TLinhaMapa* l = m_mapa->Atual();
    const bool temporario = l && ModoTemporario();
    if (l) {
        const bool mesa = l->tipo_venda == QLatin1String("M");
        Label16->setText((mesa ? QStringLiteral("Mesa ") : QStringLiteral("Comanda ")) + QString::number(l->nro_mesa));
        sModoRetorno = mesa ? QStringLiteral("Mesa") : QStringLiteral("Comanda");
    } else {
        sModoRetorno = m_mapa->rbMesa->isChecked() ? QStringLiteral("Mesa") : QStringLiteral("Comanda");
    }
    edCodGarcom->setEnabled(temporario);
    edSenhaGarcom->setEnabled(temporario);
    edValorUnitario->setEnabled(false);
    edSenhaGarcom->clear();
    bInsereItem1 = true;

    const QString tipo_venda = l ? l->tipo_venda : QStringLiteral("M");
    busca = std::make_unique<TBuscaProdutoLancamento>(
        this, TBuscaProdutoLancamento::ConfiguracaoDoMapa(*m_mapa, tipo_venda, kLegenda));
    busca->id_venda = [this] {
        const TLinhaMapa* a = m_mapa->Atual();
        return a ? a->id_venda : 0;
    };
    busca->status_venda = [this] {
        const TLinhaMapa* a = m_mapa->Atual();
        return a ? a->status : 0;
    };
    // Sending orders is not written yet: Enter on an empty code does nothing more.
    busca->enviarPedido = [] {};
    busca->abrirVenda = [this] { m_mapa->acAberturaDeMesa->trigger(); };

    CarregarItens();
    AtualizarTotais();
}

TfrmLancamentosProdutos::~TfrmLancamentosProdutos() = default;

void TfrmLancamentosProdutos::montarTela()
{
    auto* layout = new QVBoxLayout(this);
    Label16 = new QLabel(this);
    Label16->setObjectName(QStringLiteral("Label16"));
    lbMesa = Label16;
    QFont f = Label16->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    Label16->setFont(f);
    layout->addWidget(Label16);

    auto* grade = new QGridLayout;
    auto edicao = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    edCodProduto = edicao("edCodProduto");
    edQuantidade = edicao("edQuantidade");
    edValorUnitario = edicao("edValorUnitario");
    edObservacao = edicao("edObservacao");
    edObservacao->setMaxLength(200);
    edCodGarcom = edicao("edCodGarcom");
    edSenhaGarcom = edicao("edSenhaGarcom");
    edSenhaGarcom->setEchoMode(QLineEdit::Password);
    grade->addWidget(new QLabel(QStringLiteral("Produto"), this), 0, 0);
    grade->addWidget(edCodProduto, 1, 0);
    grade->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 0, 1);
    grade->addWidget(edQuantidade, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Valor Unitário"), this), 0, 2);
    grade->addWidget(edValorUnitario, 1, 2);
    auto* inserir = new QPushButton(QStringLiteral("Inserir"), this);
    inserir->setToolTip(QStringLiteral("Inserir item"));
    inserir->setAutoDefault(false);
    connect(inserir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { AdvGlowButton5Click(); }); });
    grade->addWidget(inserir, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Observações"), this), 2, 0);
    grade->addWidget(edObservacao, 3, 0, 1, 4);
    grade->addWidget(new QLabel(QStringLiteral("Garçom"), this), 4, 0);
    grade->addWidget(edCodGarcom, 5, 0);
    grade->addWidget(new QLabel(QStringLiteral("Senha"), this), 4, 1);
    grade->addWidget(edSenhaGarcom, 5, 1);
    layout->addLayout(grade);
    connect(edCodProduto, &QLineEdit::editingFinished, this,
            [this] { plat::ExecutarComando([this] { edCodProdutoExit(); }); });

    m_modelo = new QStandardItemModel(0, 6, this);
    m_modelo->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição do Item"),
                                         QStringLiteral("Valor da Venda"), QStringLiteral("Qtde"),
                                         QStringLiteral("Total"), QStringLiteral("Garçom")});
    cxGridVendaItem = new QTableView(this);
    cxGridVendaItem->setModel(m_modelo);
    cxGridVendaItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridVendaItem->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGridVendaItem, 1);

    auto* totais = new QGridLayout;
    auto valor = [this](const char* nome) {
        auto* l = new QLabel(QStringLiteral("0,00"), this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    lbValorTaxa = valor("lbValorTaxa");
    ldValorVenda = valor("ldValorVenda");
    lbPagPendente1 = valor("lbPagPendente1");
    lbDescontoItem = valor("lbDescontoItem");
    ednro_pessoas = valor("ednro_pessoas");
    dbtPagAntecipado = valor("dbtPagAntecipado");
    const QList<QPair<QString, QLabel*>> linhas = {
        {QStringLiteral("Pessoas:"), ednro_pessoas},     {QStringLiteral("Antecipado:"), dbtPagAntecipado},
        {QStringLiteral("Total da venda:"), ldValorVenda}, {QStringLiteral("Taxa Serviço:"), lbValorTaxa},
        {QStringLiteral("Desconto Itens:"), lbDescontoItem}, {QStringLiteral("TOTAL À PAGAR:"), lbPagPendente1},
    };
    for (int i = 0; i < linhas.size(); ++i) {
        totais->addWidget(new QLabel(linhas.at(i).first, this), i / 3, (i % 3) * 2);
        totais->addWidget(linhas.at(i).second, i / 3, (i % 3) * 2 + 1);
    }
    layout->addLayout(totais);
    layout->addWidget(new QLabel(QStringLiteral("[Esc] volta ao mapa."), this));
    resize(900, 600);
}

void TfrmLancamentosProdutos::CarregaParametrosConfig()
{
    const QString cfg = frmMenu ? frmMenu->arquivoCFG() : QString();
    auto b = [&cfg](const char* chave) { return LerConfigLogico(QString::fromLatin1(chave), cfg, false); };
    bTaxaAdicionalMesa = b("TAXAADICIONAL");
    bTaxaAdicionalComanda = b("TAXAADICIONALCOMANDA");
    bExigeGarconLancarItemMesa = b("CKEXIGIRGARCOMLANCARITEM");
    bExigeGarconLancarItemComanda = b("CKEXIGIRGARCOMLANCARITEMCOMANDA");
    bAgruparItensIguaisMesa = b("CKAGRUPARITENSIGUAISMESA");
    bAgruparItensIguaisComanda = b("CKAGRUPARITENSIGUAISCOMANDA");
    bExige70pcVlUnitMesa = b("CKEXIGIR70PCVALORUNITMESA");
    bExige70pcVlUnitComanda = b("CKEXIGIR70PCVALORUNITCOMANDA");
}

QString TfrmLancamentosProdutos::TipoVenda() const
{
    const TLinhaMapa* l = m_mapa->Atual();
    return l ? l->tipo_venda : QString();
}

bool TfrmLancamentosProdutos::ModoTemporario() const
{
    return TipoVenda() == QLatin1String("M") ? bExigeGarconLancarItemMesa : bExigeGarconLancarItemComanda;
}

void TfrmLancamentosProdutos::AtualizarTotais()
{
    const TLinhaMapa* l = m_mapa->Atual();
    // The service-charge setting of tables governs the amounts of both sale types.
    if (l && bTaxaAdicionalMesa) {
        lbValorTaxa->setText(Dinheiro(l->valor_tx));
        ldValorVenda->setText(Dinheiro(l->valor_venda));
        lbPagPendente1->setText(Dinheiro(l->valor_pendente + l->valor_tx));
    } else {
        lbValorTaxa->setText(QStringLiteral("0,00"));
        ldValorVenda->setText(Dinheiro(l ? l->valor_venda : Decimal()));
        lbPagPendente1->setText(Dinheiro(l ? l->valor_pendente : Decimal()));
    }
    lbDescontoItem->setText(QStringLiteral("0,00"));
    ednro_pessoas->setText(QString::number(l ? l->nro_pessoas : 0));
    dbtPagAntecipado->setText(Dinheiro(l ? l->valor_antecipado : Decimal()));
}

void TfrmLancamentosProdutos::CarregarItens()
{
    const TLinhaMapa* l = m_mapa->Atual();
    cdsVendaItemLanc = l && l->id_venda ? lancamento::CarregarItens(Projeto.iEmp, l->id_venda)
                                        : QList<lancamento::TItemLancamento>();
    bLancandoItens = false;
    mostrarItens();
}

void TfrmLancamentosProdutos::mostrarItens()
{
    m_modelo->setRowCount(0);
    for (const lancamento::TItemLancamento& i : cdsVendaItemLanc) {
        QList<QStandardItem*> linha{
            new QStandardItem(QString::number(i.id_material)), new QStandardItem(i.descricao_item),
            new QStandardItem(Dinheiro(i.vlrvenda)),           new QStandardItem(i.qtdevenda.paraTextoBrasil(3, false)),
            new QStandardItem(Dinheiro(i.valor_total)),        new QStandardItem(i.nome_garcom),
        };
        m_modelo->appendRow(linha);
    }
}

void TfrmLancamentosProdutos::edCodProdutoExit()
{
    QString codigo = edCodProduto->text();
    const TBuscaProdutoLancamento::Fim fim = busca->edCodProdutoExit(codigo, AKey);
    edCodProduto->setText(codigo);
    if (fim == TBuscaProdutoLancamento::Fim::Reabrir) {
        // The pre-closed sale is reopened on the map, which keeps its row.
        reject();
        TfrmControleMesa::Executar(m_mapa->acReabrirMesa);
        return;
    }
    if (busca->qrBuscaItem) {
        edQuantidade->setText(busca->qrBuscaItem->quantidade.paraTextoBrasil(3, false));
        edValorUnitario->setText(busca->qrBuscaItem->valor_unit ? busca->qrBuscaItem->valor_unit->paraTextoBrasil(2, false)
                                                                 : QString());
    }
    edQuantidade->setEnabled(busca->quantidadeHabilitada || busca->qrBuscaItem.has_value());
    edValorUnitario->setEnabled(busca->valorHabilitado);
}

void TfrmLancamentosProdutos::AdvGlowButton5Click()
{
    m_mapa->Timer1.stop();
    const TLinhaMapa* l = m_mapa->Atual();
    if (!m_mapa->qrVendaMesa->ativa() || !l)
        plat::Abort();
    if (l->status != 8)
        Recusar(QStringLiteral("A venda não está aberta!"));
    const QString tipo_venda = l->tipo_venda;
    const bool mesa = tipo_venda == QLatin1String("M");
    if (ModoTemporario()) {
        // The waiter's working list is not written yet: nothing is inserted in that mode.
        plat::Abort();
    }
    const bool agrupar = mesa ? bAgruparItensIguaisMesa : bAgruparItensIguaisComanda;
    const bool regra70 = mesa ? bExige70pcVlUnitMesa : bExige70pcVlUnitComanda;

    if (!busca->qrBuscaItem)
        Recusar(QStringLiteral("Não foi informado nenhum item a adicionar!"), edCodProduto);
    buscaproduto::TProdutoBusca& p = *busca->qrBuscaItem;
    // What is in the edits is what goes in: a typed quantity or price replaces the lookup's.
    // A typed price first: a quantity under the 70 % rule then prices the item from the product's price.
    bool ok = true;
    if (edValorUnitario->isEnabled() && !edValorUnitario->text().trimmed().isEmpty()) {
        const Decimal v = Decimal::deTextoBrasil(edValorUnitario->text().trimmed(), &ok);
        if (!ok)
            Recusar(QStringLiteral("Valor unitário inválido!"), edValorUnitario);
        p.valor_unit = v;
    }
    if (edQuantidade->text().trimmed().isEmpty())
        Recusar(QStringLiteral("Quantidade inválida!"), edQuantidade);
    const Decimal q = Decimal::deTextoBrasil(edQuantidade->text().trimmed(), &ok);
    if (!ok)
        Recusar(QStringLiteral("Quantidade inválida!"), edQuantidade);
    if (q != p.quantidade)
        busca->qrBuscaItemquantidadeChange(q);
    if (p.quantidade < Decimal::deTexto(u"0.001") || p.quantidade > Decimal(999999))
        Recusar(QStringLiteral("Quantidade inválida!"), edQuantidade);
    if (!p.valor_unit || *p.valor_unit <= Decimal() || *p.valor_unit > Decimal(99999999))
        Recusar(QStringLiteral("Valor unitário inválido!"), edValorUnitario);

    lancamento::TNovoItem item;
    item.emp = Projeto.iEmp;
    item.id_venda = l->id_venda;
    item.id_material = p.id_material;
    item.quantidade = p.quantidade;
    item.valor_unit = *p.valor_unit;
    item.valor_total = p.valor_total();
    Decimal percentual;
    if (BuscarDescontoPromocao(tipo_venda, p.id_categoria, p.id_material, percentual)) {
        const DescontoItem d = CalcularDescontoItem(item.valor_unit, item.quantidade, Decimal(), percentual);
        item.desconto = d.desconto;
        item.valor_total = d.total;
    }
    item.observacao = edObservacao->text();
    item.id_garcom = l->usu_001_1;
    item.cod_impressora = p.cod_impressora;
    item.tamanho = p.tamanho_padrao;
    item.b_venda_tamanho = p.b_venda_tamanho;
    item.b_70pc_valor_unit = regra70 && p.b_exige_70pc_valor_unit && p.quantidade < Decimal::deTexto(u"0.7");
    item.computador = NomeComputador();

    const lancamento::TGravacao g = lancamento::GravarItemDireto(item, agrupar);
    if (g.resultado == lancamento::TResultado::VendaFechada) {
        // Another terminal closed or pre-closed the sale: the map shows it as it is now.
        m_mapa->AtualizarMapa();
        AtualizarTotais();
        Recusar(QStringLiteral("A venda não está aberta!"));
    }

    if (frmMenu)
        frmMenu->AvisaEsoqueMinimo(item.id_material, tipo_venda, item.quantidade);
    m_mapa->AtualizarMapa();
    CarregarItens();
    AtualizarTotais();
    limparEdicao();
}

void TfrmLancamentosProdutos::limparEdicao()
{
    busca->qrBuscaItem.reset();
    edObservacao->clear();
    edCodProduto->clear();
    edQuantidade->clear();
    edValorUnitario->clear();
    edValorUnitario->setEnabled(false);
    edCodGarcom->clear();
    edSenhaGarcom->clear();
    edCodProduto->setFocus();
    bInsereItem1 = false;
    edQuantidade->setEnabled(true);
    AKey = 0;
}

void TfrmLancamentosProdutos::Sair()
{
    const TLinhaMapa* l = m_mapa->Atual();
    sMesaRetorno = l ? QString::number(l->nro_mesa) : m_mapa->edMesa->text();
    m_mapa->Reiniciar = true;
    reject();
    m_mapa->reject();
}

void TfrmLancamentosProdutos::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        plat::ExecutarComando([this] { Sair(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter moves on, as Tab does; it never closes the window.
        AKey = 13;
        focusNextChild();
        return;
    }
    AKey = 0;
    plat::TDialogo::keyPressEvent(e);
}
