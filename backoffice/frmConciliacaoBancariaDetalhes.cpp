/*
 * Lists the payables or receivables that may match one bank statement entry. FormShow takes the
 * entry's texts, parses its value into valor_extrato and derives IsCPagar from the sign, then runs
 * the first search. btPesquisarClick picks one of the two SQL builders, binds the screen filter,
 * and fills candidatos and the grid. Both queries must give the same column aliases and accept the
 * same parameters, because one binding step and one reading loop serve them.
 */
#include "frmConciliacaoBancariaDetalhes.h"

#include "ApoioFormularios.h"
#include "CodigoComBusca.h"
#include "FiltroContasPagarTela.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

QString FormatoValorExtrato(const Decimal& valor)
{
    if (valor.ehZero())
        return QStringLiteral("Zero");
    // The value is negated before formatting, so the parentheses replace the minus sign: -50 shows
    // the text of 50 inside them.
    if (valor < Decimal())
        return QLatin1Char('(') + (-valor).paraTextoBrasil(2) + QLatin1Char(')');
    return valor.paraTextoBrasil(2);
}

// Adds the value condition to the finished payables query. It relies on that query having a where
// clause, the alias c and a lower-case " order by ".
QString SQLContasPagarExtrato(const cpagar::TFiltroContasPagar& f, bool comValor)
{
    QString s = cpagar::SQLContasPagar(f);
    if (comValor) {
        // Searched from the end, so that an " order by " inside a subquery is not taken for the
        // final one; the condition has to stand before it.
        const qsizetype ordem = s.lastIndexOf(QLatin1String(" order by "));
        s.insert(ordem, QStringLiteral(" and c.valor = :valor_extrato"));
    }
    return s;
}

// Builds the receivables counterpart of the payables query, one row per installment. The client's
// name is returned as fornecedor so that the reading loop finds it under the payables' alias.
QString SQLParcelasReceber(const cpagar::TFiltroContasPagar& f, bool comValor)
{
    // The case takes the first match, so situations 7 and 2 are decided before the dates: an
    // installment of yesterday in situation 7 gives 0, not 1. For the others, yesterday gives 1,
    // today 2 and tomorrow 3. The left joins keep an installment whose client, account or user is
    // missing.
    QString s = QStringLiteral(
        "select cast(p.data as date) as data_vencimento, cl.cli_002 as fornecedor, r.descricao, co.descricao as conta_desc, "
        "r.nota, r.documento, r.especie, p.valor, "
        "(case when p.id_situacao = 7 then 0 when p.id_situacao = 2 then 4 when cast(p.data as date) < :hoje then 1 "
        "when cast(p.data as date) = :hoje then 2 else 3 end) as cod_status_pag, "
        "uc.usu_002 as usuario_cadastro, up.usu_002 as usuario_pagamento, ux.usu_002 as usuario_cancelamento "
        "from creceber_parcela p join creceber r on r.id_creceber = p.id_creceber and r.id_empresa = p.id_empresa "
        "left join clientes cl on cl.cli_001 = r.id_cliente and cl.emp_001 = r.id_empresa "
        "left join conta co on co.id_conta = r.id_conta and co.id_empresa = r.id_empresa "
        "left join usuarios uc on uc.usu_001 = p.id_usuario "
        "left join usuarios up on up.usu_001 = r.id_usuario_pagamento "
        "left join usuarios ux on ux.usu_001 = r.id_usuario_cancelamento "
        "where p.id_empresa = :emp");
    if (f.intervalo) {
        // A column name cannot be a bound parameter, so it comes from this fixed list; an index
        // outside it falls back to "data". The range includes :inicio and excludes :fim.
        static const QStringList colunas{QStringLiteral("data"), QStringLiteral("data_vencimento"),
                                         QStringLiteral("data_pagamento"), QStringLiteral("data_cancelamento")};
        s += QStringLiteral(" and r.%1 >= :inicio and r.%1 < :fim").arg(colunas.value(f.coluna_data, colunas.first()));
    }
    // A note number is compared exactly, while document and description use like; any wildcard has
    // to be in the bound text.
    if (!f.texto.trimmed().isEmpty()) {
        if (f.campo_texto == cpagar::TFiltroContasPagar::Nota)
            s += QStringLiteral(" and r.nota = :nota");
        else if (f.campo_texto == cpagar::TFiltroContasPagar::Documento)
            s += QStringLiteral(" and r.documento like :texto");
        else
            s += QStringLiteral(" and r.descricao like :texto");
    }
    // The remaining choice, all situations, adds no condition.
    switch (f.situacao) {
    case cpagar::TFiltroContasPagar::NaoPagas:
        s += QStringLiteral(" and p.id_situacao = 4");
        break;
    case cpagar::TFiltroContasPagar::Vencidas:
        s += QStringLiteral(" and p.id_situacao = 4 and p.data <= :agora");
        break;
    case cpagar::TFiltroContasPagar::Pagas:
        s += QStringLiteral(" and p.id_situacao = 7");
        break;
    case cpagar::TFiltroContasPagar::Canceladas:
        s += QStringLiteral(" and p.id_situacao = 2");
        break;
    default:
        break;
    }
    if (f.id_fornecedor > 0)
        s += QStringLiteral(" and r.id_fornecedor = :fornecedor");
    if (f.id_conta > 0)
        s += QStringLiteral(" and r.id_conta = :conta");
    if (comValor)
        s += QStringLiteral(" and r.valor = :valor_extrato");
    // Title and installment number settle the order among rows of the same date.
    return s + QStringLiteral(" order by p.data, p.id_creceber, p.parcela");
}

TfrmConciliacaoBancariaDetalhes::TfrmConciliacaoBancariaDetalhes(QWidget* owner) : TfrmModelo(owner)
{
    setObjectName(QStringLiteral("frmConciliacaoBancariaDetalhes"));
    setWindowTitle(QStringLiteral("Conciliação Bancária Detalhes"));
    DefinirTamanho(1050, 600);
    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* info = new QGridLayout();
    layout->addLayout(info);
    info->addWidget(new QLabel(QStringLiteral("Informações do Documento"), pnPrincipal), 0, 0, 1, 6);
    // Places a caption and, in the next column, an empty named label that FormShow fills; colunas
    // is how many grid columns that label spans.
    const auto rotulo = [&](const QString& texto, const char* nome, int linha, int coluna, int colunas = 1) {
        info->addWidget(new QLabel(texto, pnPrincipal), linha, coluna);
        auto* l = apoio::NovoNomeado<QLabel>(pnPrincipal, nome);
        info->addWidget(l, linha, coluna + 1, 1, colunas);
        return l;
    };
    lbDocumento = rotulo(QStringLiteral("Documento"), "lbDocumento", 1, 0);
    lbData = rotulo(QStringLiteral("Data"), "lbData", 1, 2);
    lbValor = rotulo(QStringLiteral("Valor"), "lbValor", 1, 4);
    lbDescricao = rotulo(QStringLiteral("Descrição"), "lbDescricao", 2, 0, 3);
    lbTipo = rotulo(QStringLiteral("Tipo"), "lbTipo", 2, 4);

    auto* filtros = new QGridLayout();
    layout->addLayout(filtros);
    m_filtro = std::make_unique<TFiltroContasPagarTela>(
        pnPrincipal, filtros,
        TFiltroContasPagarTela::Nomes{"rbIntervaloDatas", "edCodFornecedor", "edCodConta", "btPesquisar", true});
    // These members point to the widgets m_filtro created; the filter itself is read through
    // m_filtro.
    rbTodasDatas = m_filtro->rbTodasDatas;
    rbIntervaloDatas = m_filtro->rbIntervalo;
    cbFiltrarPor = m_filtro->cbFiltrarPor;
    edInicio = m_filtro->edInicio;
    edFim = m_filtro->edFim;
    cbCampoTexto = m_filtro->cbCampoTexto;
    edTexto = m_filtro->edTexto;
    cbSituacao = m_filtro->cbSituacao;
    edCodFornecedor = m_filtro->edFornecedor;
    lbFornecedor = m_filtro->lbFornecedor;
    edCodConta = m_filtro->edConta;
    lbConta = m_filtro->lbConta;
    buscaFornecedor = m_filtro->buscaFornecedor;
    buscaConta = m_filtro->buscaConta;
    btPesquisar = m_filtro->btFiltrar;

    grdCandidatos = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdCandidatos");
    // The order must match the texts that btPesquisarClick writes to each row.
    const QStringList titulos{QStringLiteral("Vencimento"), QStringLiteral("Fornecedor"), QStringLiteral("Histórico"),
                              QStringLiteral("Conta"),      QStringLiteral("Nota"),       QStringLiteral("Documento"),
                              QStringLiteral("Espécie"),    QStringLiteral("Valor"),      QStringLiteral("Status")};
    grdCandidatos->setColumnCount(int(titulos.size()));
    grdCandidatos->setHorizontalHeaderLabels(titulos);
    grdCandidatos->verticalHeader()->setVisible(false);
    grdCandidatos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCandidatos->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(grdCandidatos, 1);

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("Sair"));
    btIncluir = NovoBotao(QStringLiteral("btIncluir"), QStringLiteral("Incluir"));
    btAssociar = NovoBotao(QStringLiteral("btAssociar"), QStringLiteral("Associar"));
    for (QPushButton* b : {btSair, btIncluir, btAssociar})
        AdicionarBotao(b);
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btPesquisarClick(); }); });
    // toggled fires both when the option is set and when it is cleared, so the date fields follow
    // in either case.
    connect(rbIntervaloDatas, &QRadioButton::toggled, this, [this](bool) { rbIntervaloDatasClick(); });

    // The starting state emits no signal, so the dates are adjusted once by hand.
    rbIntervaloDatasClick();
}

TfrmConciliacaoBancariaDetalhes::~TfrmConciliacaoBancariaDetalhes() = default;

// Returns false for blank text even if the parser accepts it. valor is overwritten in either case,
// so the result tells whether it can be used.
bool TfrmConciliacaoBancariaDetalhes::LerValor(const QString& texto, Decimal& valor)
{
    bool ok = false;
    valor = Decimal::deTexto(texto.trimmed(), &ok);
    return ok && !texto.trimmed().isEmpty();
}

void TfrmConciliacaoBancariaDetalhes::rbIntervaloDatasClick()
{
    m_filtro->AtualizarDatas(true);
}

void TfrmConciliacaoBancariaDetalhes::FormShow()
{
    TfrmModelo::FormShow();
    // DOCUMENTO, DATA, DESCRICAO, TIPO and VALOR are read here, so they have to be set before the
    // form is shown.
    lbDocumento->setText(DOCUMENTO);
    lbData->setText(DATA);
    lbDescricao->setText(DESCRICAO);
    lbTipo->setText(TIPO);
    LerValor(VALOR, valor_extrato);
    lbValor->setText(FormatoValorExtrato(valor_extrato));
    // A negative entry searches the payables; zero and positive ones search the receivables. This
    // must be settled before the search below, which chooses its query by it.
    IsCPagar = valor_extrato < Decimal();
    btPesquisarClick();
}

cpagar::TFiltroContasPagar TfrmConciliacaoBancariaDetalhes::Filtro() const
{
    return m_filtro->Filtro();
}

void TfrmConciliacaoBancariaDetalhes::btPesquisarClick()
{
    const cpagar::TFiltroContasPagar f = Filtro();
    // With all situations selected the statement value is not a condition, so entries of any
    // amount are listed.
    const bool comValor = f.situacao != cpagar::TFiltroContasPagar::Todas;
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(IsCPagar ? SQLContasPagarExtrato(f, comValor) : SQLParcelasReceber(f, comValor));
    cpagar::VincularFiltro(q, f, plat::Hoje());
    // The sign only tells the direction, so a payment of -150 on the statement is looked up as
    // 150. The parameter is bound only when the SQL contains it.
    if (comValor)
        q.parametro(QStringLiteral("valor_extrato"), QVariant::fromValue(IsCPagar ? -valor_extrato : valor_extrato));
    q.abrir();
    candidatos.clear();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TCandidatoConciliacao c;
        c.vencimento = q.data(QStringLiteral("data_vencimento"));
        c.fornecedor = q.texto(QStringLiteral("fornecedor"));
        c.historico = q.texto(QStringLiteral("descricao"));
        c.conta = q.texto(QStringLiteral("conta_desc"));
        c.nota = q.inteiro(QStringLiteral("nota"));
        c.documento = q.texto(QStringLiteral("documento"));
        // A null especie is passed on as -1 instead of being read as a number.
        c.especie = cpagar::EspecieTexto(q.nulo(QStringLiteral("especie")) ? -1 : q.inteiro(QStringLiteral("especie")));
        c.valor = q.decimal(QStringLiteral("valor"));
        c.cod_status_pag = q.inteiro(QStringLiteral("cod_status_pag"));
        candidatos << c;
    }
    // Row i of the grid shows candidatos[i]; sizing the table to the new count also drops the rows
    // left from a longer search.
    grdCandidatos->setRowCount(int(candidatos.size()));
    for (int i = 0; i < candidatos.size(); ++i) {
        const TCandidatoConciliacao& c = candidatos.at(i);
        const QStringList textos{c.vencimento.toString(QStringLiteral("dd/MM/yyyy")), c.fornecedor, c.historico, c.conta,
                                 QString::number(c.nota), c.documento, c.especie, c.valor.paraTextoBrasil(2),
                                 cpagar::StatusTexto(c.cod_status_pag)};
        for (int k = 0; k < textos.size(); ++k) {
            auto* item = new QTableWidgetItem(textos.at(k));
            // Clears only the edit flag, so the row can still be selected.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdCandidatos->setItem(i, k, item);
        }
    }
}
