#include "frmConciliacaoBancariaDetalhes.h"

#include "ApoioFormularios.h"
#include "CodigoComBusca.h"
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
    if (valor < Decimal())
        return QLatin1Char('(') + (-valor).paraTextoBrasil(2) + QLatin1Char(')');
    return valor.paraTextoBrasil(2);
}

QString SQLContasPagarExtrato(const cpagar::TFiltroContasPagar& f, bool comValor)
{
    QString s = cpagar::SQLContasPagar(f);
    if (comValor) {
        const qsizetype ordem = s.lastIndexOf(QLatin1String(" order by "));
        s.insert(ordem, QStringLiteral(" and c.valor = :valor_extrato"));
    }
    return s;
}

QString SQLParcelasReceber(const cpagar::TFiltroContasPagar& f, bool comValor)
{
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
        static const QStringList colunas{QStringLiteral("data"), QStringLiteral("data_vencimento"),
                                         QStringLiteral("data_pagamento"), QStringLiteral("data_cancelamento")};
        s += QStringLiteral(" and r.%1 >= :inicio and r.%1 < :fim").arg(colunas.value(f.coluna_data, colunas.first()));
    }
    if (!f.texto.trimmed().isEmpty()) {
        if (f.campo_texto == cpagar::TFiltroContasPagar::Nota)
            s += QStringLiteral(" and r.nota = :nota");
        else if (f.campo_texto == cpagar::TFiltroContasPagar::Documento)
            s += QStringLiteral(" and r.documento like :texto");
        else
            s += QStringLiteral(" and r.descricao like :texto");
    }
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
    filtros->addWidget(new QLabel(QStringLiteral("Filtrar por:"), pnPrincipal), 0, 0);
    rbTodasDatas = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbTodasDatas");
    rbTodasDatas->setText(QStringLiteral("Todas as datas"));
    rbIntervaloDatas = apoio::NovoNomeado<QRadioButton>(pnPrincipal, "rbIntervaloDatas");
    rbIntervaloDatas->setText(QStringLiteral("No intervalo de datas"));
    filtros->addWidget(rbTodasDatas, 0, 1);
    filtros->addWidget(rbIntervaloDatas, 0, 2);
    cbFiltrarPor = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbFiltrarPor");
    for (int i = 0; i < 4; ++i)
        cbFiltrarPor->addItem(cpagar::DataTexto(i));
    filtros->addWidget(cbFiltrarPor, 0, 3);
    edInicio = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edInicio");
    edFim = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edFim");
    for (QDateEdit* d : {edInicio, edFim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    filtros->addWidget(edInicio, 0, 4);
    filtros->addWidget(edFim, 0, 5);
    cbCampoTexto = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbCampoTexto");
    cbCampoTexto->addItems({QStringLiteral("Nota"), QStringLiteral("Documento"), QStringLiteral("Histórico")});
    filtros->addWidget(cbCampoTexto, 1, 0);
    edTexto = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edTexto");
    filtros->addWidget(edTexto, 1, 1, 1, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Situação:"), pnPrincipal), 1, 3);
    cbSituacao = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbSituacao");
    for (int i = 0; i < 5; ++i)
        cbSituacao->addItem(cpagar::SituacaoTexto(i));
    filtros->addWidget(cbSituacao, 1, 4, 1, 2);
    filtros->addWidget(new QLabel(QStringLiteral("Fornecedor:"), pnPrincipal), 2, 0);
    edCodFornecedor = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCodFornecedor");
    auto* btBuscaFornecedor = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaFornecedor");
    btBuscaFornecedor->setText(QStringLiteral("..."));
    btBuscaFornecedor->setAutoDefault(false);
    lbFornecedor = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbFornecedor");
    filtros->addWidget(edCodFornecedor, 2, 1);
    filtros->addWidget(btBuscaFornecedor, 2, 2);
    filtros->addWidget(lbFornecedor, 2, 3, 1, 3);
    filtros->addWidget(new QLabel(QStringLiteral("Conta:"), pnPrincipal), 3, 0);
    edCodConta = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCodConta");
    auto* btBuscaConta = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btBuscaConta");
    btBuscaConta->setText(QStringLiteral("..."));
    btBuscaConta->setAutoDefault(false);
    lbConta = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbConta");
    filtros->addWidget(edCodConta, 3, 1);
    filtros->addWidget(btBuscaConta, 3, 2);
    filtros->addWidget(lbConta, 3, 3, 1, 3);
    btPesquisar = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btPesquisar");
    btPesquisar->setText(QStringLiteral("Filtrar"));
    btPesquisar->setAutoDefault(false);
    filtros->addWidget(btPesquisar, 0, 6, 4, 1);
    buscaFornecedor = BuscaFornecedor(edCodFornecedor, lbFornecedor, btBuscaFornecedor, true);
    buscaConta = BuscaConta(edCodConta, lbConta, btBuscaConta);

    grdCandidatos = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdCandidatos");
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
    connect(rbIntervaloDatas, &QRadioButton::toggled, this, [this](bool) { rbIntervaloDatasClick(); });

    const QDate hoje = plat::Hoje();
    edInicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    edFim->setDate(hoje);
    cbFiltrarPor->setCurrentIndex(cpagar::TFiltroContasPagar::Lancamento);
    cbCampoTexto->setCurrentIndex(cpagar::TFiltroContasPagar::Nota);
    cbSituacao->setCurrentIndex(cpagar::TFiltroContasPagar::NaoPagas);
    rbTodasDatas->setChecked(true);
    rbIntervaloDatasClick();
}

TfrmConciliacaoBancariaDetalhes::~TfrmConciliacaoBancariaDetalhes() = default;

bool TfrmConciliacaoBancariaDetalhes::LerValor(const QString& texto, Decimal& valor)
{
    bool ok = false;
    valor = Decimal::deTexto(texto.trimmed(), &ok);
    return ok && !texto.trimmed().isEmpty();
}

void TfrmConciliacaoBancariaDetalhes::rbIntervaloDatasClick()
{
    const bool intervalo = rbIntervaloDatas->isChecked();
    cbFiltrarPor->setEnabled(intervalo);
    edInicio->setEnabled(intervalo);
    edFim->setEnabled(intervalo);
}

void TfrmConciliacaoBancariaDetalhes::FormShow()
{
    TfrmModelo::FormShow();
    lbDocumento->setText(DOCUMENTO);
    lbData->setText(DATA);
    lbDescricao->setText(DESCRICAO);
    lbTipo->setText(TIPO);
    LerValor(VALOR, valor_extrato);
    lbValor->setText(FormatoValorExtrato(valor_extrato));
    IsCPagar = valor_extrato < Decimal();
    btPesquisarClick();
}

cpagar::TFiltroContasPagar TfrmConciliacaoBancariaDetalhes::Filtro() const
{
    cpagar::TFiltroContasPagar f;
    f.intervalo = rbIntervaloDatas->isChecked();
    f.coluna_data = cbFiltrarPor->currentIndex();
    f.inicio = edInicio->date();
    f.fim = edFim->date();
    f.campo_texto = cbCampoTexto->currentIndex();
    f.texto = edTexto->text();
    f.situacao = cbSituacao->currentIndex();
    f.id_fornecedor = buscaFornecedor->codigo;
    f.id_conta = buscaConta->codigo;
    return f;
}

void TfrmConciliacaoBancariaDetalhes::btPesquisarClick()
{
    const cpagar::TFiltroContasPagar f = Filtro();
    const bool comValor = f.situacao != cpagar::TFiltroContasPagar::Todas;
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(IsCPagar ? SQLContasPagarExtrato(f, comValor) : SQLParcelasReceber(f, comValor));
    cpagar::VincularFiltro(q, f, plat::Hoje());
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
        c.especie = cpagar::EspecieTexto(q.nulo(QStringLiteral("especie")) ? -1 : q.inteiro(QStringLiteral("especie")));
        c.valor = q.decimal(QStringLiteral("valor"));
        c.cod_status_pag = q.inteiro(QStringLiteral("cod_status_pag"));
        candidatos << c;
    }
    grdCandidatos->setRowCount(int(candidatos.size()));
    for (int i = 0; i < candidatos.size(); ++i) {
        const TCandidatoConciliacao& c = candidatos.at(i);
        const QStringList textos{c.vencimento.toString(QStringLiteral("dd/MM/yyyy")), c.fornecedor, c.historico, c.conta,
                                 QString::number(c.nota), c.documento, c.especie, c.valor.paraTextoBrasil(2),
                                 cpagar::StatusTexto(c.cod_status_pag)};
        for (int k = 0; k < textos.size(); ++k) {
            auto* item = new QTableWidgetItem(textos.at(k));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grdCandidatos->setItem(i, k, item);
        }
    }
}
