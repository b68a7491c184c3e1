/*
 * Edits an outgoing invoice: a header record bound to fields, plus three grids of lines that have
 * editors of their own. Typed values reach the record through LerEditores and come back through
 * MostrarRegistro, so code that changes the record reads the editors first. Lines need a stored
 * header, so PrepararFilho saves a new note before the first one is added, and RetomarEdicao then
 * puts the form back in edit. Changes to item lines, freight or insurance lead to
 * AtualizaTotalNota, which copies the recomputed totals into the record. The map m_vistos keeps
 * the last code handled per lookup column, so lookups run on a change and not on each focus loss.
 */
#include "frmDetalheNotaSaida.h"

#include "BuscaNotaSaida.h"
#include "frmDetalheNotaSaidaDocReferenciado.h"
#include "frmDetalheNotaSaidaDuplicata.h"
#include "frmDetalheNotaSaidaItem.h"
#include "ModeloLinhaNotaSaida.h"

#include <ConfigArquivo.h>
#include <EdicaoNumero.h>
#include <GradeCampos.h>
#include <Projeto.h>
#include <RegrasNotaSaida.h>
#include <RotinasBanco.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <Modal.h>
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

// Table names handed to RemoverLinha; kDocumentos also serves SalvarCabecalho when it looks for a
// referenced document.
const QString kItens = QStringLiteral("nota_saida_item");
const QString kDocumentos = QStringLiteral("nota_saida_doc_referenciado");
const QString kDuplicatas = QStringLiteral("nota_saida_duplicata");

void avisar(const QString& texto, plat::Icone icone = plat::Icone::Informacao)
{
    plat::MostrarMensagem(QStringLiteral("Atenção"), texto, icone);
}

// Counts text made of blanks as empty too, so the lookups skip their query for a code field that
// holds just spaces.
bool vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || plat::VariantTexto(v).trimmed().isEmpty();
}

// Selection is by whole row and one at a time, because LinhaSelecionada reads a single current
// row. Cells are not editable in place: a line changes through its own editor form, which
// AbrirLinha opens.
QTableWidget* novaGrade(QWidget* pai, const char* nome, const QStringList& titulos)
{
    auto* g = new QTableWidget(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setColumnCount(int(titulos.size()));
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

// A tab with its grid and the three buttons under it.
QWidget* abaComGrade(QTableWidget*& grade, const char* nome, const QStringList& titulos, QPushButton*& adicionar,
                     QPushButton*& alterar, QPushButton*& remover, const char* sufixo, QWidget* antes = nullptr)
{
    // Created without a parent; the caller passes the page straight to addTab, and the tab widget
    // takes ownership of it. The grid and the three buttons go back through the reference
    // parameters, so the members they fill are null until this has run.
    auto* aba = new QWidget;
    auto* v = new QVBoxLayout(aba);
    if (antes)
        v->addWidget(antes);
    grade = novaGrade(aba, nome, titulos);
    v->addWidget(grade, 1);
    auto* h = new QHBoxLayout;
    // The object name joins prefix and suffix: "btAdicionar" with "Item" gives "btAdicionarItem".
    // Auto-default is turned off so that Enter in a field of the dialog does not press one of
    // these buttons.
    const auto botao = [&](const QString& legenda, const char* prefixo) {
        auto* b = new QPushButton(legenda, aba);
        b->setObjectName(QString::fromLatin1(prefixo) + QString::fromLatin1(sufixo));
        b->setAutoDefault(false);
        h->addWidget(b);
        return b;
    };
    adicionar = botao(QStringLiteral("Adicionar"), "btAdicionar");
    alterar = botao(QStringLiteral("Alterar"), "btAlterar");
    remover = botao(QStringLiteral("Remover"), "btRemover");
    h->addStretch(1);
    v->addLayout(h);
    return aba;
}

// Fills a grid from a query of the note's lines; the numbers with the Brazilian decimal comma.
void preencher(QTableWidget* grade, const QString& sql, int id_nota, const QList<int>& casas)
{
    // Old rows go first, so a note without a key (0) ends with an empty grid instead of the rows
    // of an earlier load. The list casas gives the decimal places per column; -1, or a column past
    // the end of the list, means plain text or a date.
    grade->setRowCount(0);
    if (id_nota <= 0)
        return;
    plat::Consulta q;
    q.definirSQL(sql);
    q.parametro(QStringLiteral("id"), id_nota);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    for (int r = 0; !q.fim(); q.proximo(), ++r) {
        grade->insertRow(r);
        // Stops at whichever is shorter, the grid's headings or the query's fields, so the select
        // list must follow the order of the headings.
        for (int c = 0; c < grade->columnCount() && c < q.campos(); ++c) {
            const QVariant v = q.valor(c);
            const int n = casas.value(c, -1);
            QString texto;
            if (n >= 0 && !vazio(v))
                texto = plat::VariantDecimal(v).paraTextoBrasil(n, true);
            else if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
                texto = plat::VariantDataHora(v).date().toString(QStringLiteral("dd/MM/yyyy"));
            else
                texto = plat::VariantTexto(v);
            auto* it = new QTableWidgetItem(texto);
            // Column 0 must be the line's item number in each query given here. It is kept as an
            // integer beside the text, and LinhaSelecionada reads it back from there to tell which
            // line to change or remove.
            if (c == 0)
                it->setData(Qt::UserRole, plat::VariantInteiro(v));
            grade->setItem(r, c, it);
        }
    }
    // A reload drops the earlier selection and picks the first row, so the change and remove
    // buttons have a line to act on straight away.
    if (grade->rowCount() > 0)
        grade->selectRow(0);
}

}  // namespace

// The order of the steps matters: the widgets are created, then bound to columns, then the signals
// are connected, and RegistroMontado comes after these. The edit state, the grids and the lookup
// texts follow it because they read the record. An id_nota_saida of 0 means a new note.
TfrmDetalheNotaSaida::TfrmDetalheNotaSaida(QWidget* sender, int id_usuario_nota, int id_nota_saida)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("nota_saida"), QStringLiteral("id_empresa"),
                                QStringLiteral("id_nota_saida"), QString(), id_nota_saida, false, false, false),
      id_usuario_nota(id_usuario_nota)
{
    setObjectName(QStringLiteral("frmDetalheNotaSaida"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Saída"));
    gerar_chave = false;  // the note's key comes from its sequence
    DefinirTamanho(1100, 680);

    auto* v = new QVBoxLayout(pnPrincipal);
    auto* topo = new QWidget(pnPrincipal);
    v->addWidget(topo);
    TGradeCampos g(topo, 4);
    edNumero = g.Texto(QStringLiteral("Número"), "edNumero");
    edSerie = g.Texto(QStringLiteral("Série"), "edSerie");
    edModelo = g.Leitura(QStringLiteral("Modelo"), "edModelo");
    edModelo->setText(QStringLiteral("NFE"));
    cbFinalidade = g.Campo<QComboBox>(QStringLiteral("Finalidade"), "cbFinalidade");
    // The number beside each caption is the item's data and differs from its position in the list:
    // the second entry carries 3, the third 7. Rules that test the purpose use these numbers, so
    // reordering the captions is harmless but renumbering them is not.
    for (const auto& [texto, valor] : {std::pair{"Normal (Saída)", 0}, {"Devolução (Saída)", 3}, {"Devolução (Entrada)", 7},
                                       {"Normal (Entrada)", 8}, {"Garantia (Saída)", 9}})
        cbFinalidade->addItem(QString::fromUtf8(texto), valor);
    edDataEmissao = g.Texto(QStringLiteral("Data emissão"), "edDataEmissao");
    edDataSaida = g.Texto(QStringLiteral("Data saída"), "edDataSaida");
    edChaveDevolvida = g.Texto(QStringLiteral("Chave NF devolvida"), "edChaveDevolvida", 2);
    edCliente = g.TextoComBusca(QStringLiteral("Cliente"), "edCliente", btBuscaCliente, "btBuscaCliente");
    edNomeCliente = g.Leitura(QStringLiteral("Nome"), "edNomeCliente", 2);
    edCpfCnpjCliente = g.Leitura(QStringLiteral("CPF/CNPJ"), "edCpfCnpjCliente");
    edRgIeCliente = g.Leitura(QStringLiteral("RG/IE"), "edRgIeCliente");
    edEnderecoCliente = g.Leitura(QStringLiteral("Endereço"), "edEnderecoCliente", 2);
    edCFOP = g.TextoComBusca(QStringLiteral("CFOP"), "edCFOP", btBuscaCfop, "btBuscaCfop");
    edCfopDescricao = g.Leitura(QStringLiteral("Descrição"), "edCfopDescricao", 3);
    edFrete = new TEdicaoNumero(topo, 2, false);
    g.Colocar(QStringLiteral("Frete"), edFrete, "edFrete");
    edSeguro = new TEdicaoNumero(topo, 2, false);
    g.Colocar(QStringLiteral("Seguro"), edSeguro, "edSeguro");
    g.NovaLinha();
    // Totals get read-only fields because they are computed from the lines. AtualizaTotalNota
    // writes them to the record and MostrarRegistro brings them here. Freight and insurance above
    // are typed, so they use TEdicaoNumero instead.
    const auto total = [&](const QString& rotulo, const char* nome, const QString& coluna) {
        QLineEdit* e = g.Leitura(rotulo, nome);
        VincularCampo(coluna, e, rotulo, false, TTipoValor::Decimal);
        return e;
    };
    total(QStringLiteral("Base ICMS"), "edBaseICMS", QStringLiteral("valor_base_icms"));
    total(QStringLiteral("ICMS"), "edICMS", QStringLiteral("valor_icms"));
    total(QStringLiteral("Base ST"), "edBaseST", QStringLiteral("valor_base_icms_sub"));
    total(QStringLiteral("ICMS ST"), "edICMSST", QStringLiteral("valor_icms_sub"));
    total(QStringLiteral("IPI"), "edIPI", QStringLiteral("valor_ipi"));
    total(QStringLiteral("PIS"), "edPIS", QStringLiteral("valor_pis"));
    total(QStringLiteral("COFINS"), "edCOFINS", QStringLiteral("valor_cofins"));
    total(QStringLiteral("Desconto"), "edDesconto", QStringLiteral("valor_desconto"));
    total(QStringLiteral("Despesas"), "edDespesas", QStringLiteral("valor_despesas"));
    total(QStringLiteral("Produtos"), "edProdutos", QStringLiteral("valor_produtos"));
    // The stored total, the value the document carries as vNF.
    edValorTotal = total(QStringLiteral("Valor Total"), "edValorTotal", QStringLiteral("valor_total"));

    VincularCampo(QStringLiteral("numero"), edNumero, QStringLiteral("Número"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("serie"), edSerie, QStringLiteral("Série"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("finalidade"), cbFinalidade, QStringLiteral("Finalidade"), true);
    VincularCampo(QStringLiteral("data_emissao"), edDataEmissao, QStringLiteral("Data emissão"), false, TTipoValor::Data);
    VincularCampo(QStringLiteral("data_saida"), edDataSaida, QStringLiteral("Data saída"), false, TTipoValor::Data);
    VincularCampo(QStringLiteral("chave_nf_devolvida"), edChaveDevolvida, QStringLiteral("Chave NF devolvida"));
    VincularCampo(QStringLiteral("id_cliente"), edCliente, QStringLiteral("Cliente"), true, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("cfop"), edCFOP, QStringLiteral("CFOP"), true);
    VincularCampo(QStringLiteral("valor_frete"), edFrete, QStringLiteral("Frete"), false, TTipoValor::Decimal);
    VincularCampo(QStringLiteral("valor_seguro"), edSeguro, QStringLiteral("Seguro"), false, TTipoValor::Decimal);

    pcPrincipal = new QTabWidget(pnPrincipal);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    v->addWidget(pcPrincipal, 1);
    pcPrincipal->addTab(abaComGrade(grdItens, "grdItens",
                                    {QStringLiteral("Item"), QStringLiteral("Código"), QStringLiteral("Produto"),
                                     QStringLiteral("CST"), QStringLiteral("CFOP"), QStringLiteral("Quantidade"),
                                     QStringLiteral("Peso"), QStringLiteral("Valor Unitário"), QStringLiteral("Subtotal"),
                                     QStringLiteral("Desconto"), QStringLiteral("Total"), QStringLiteral("ICMS"),
                                     QStringLiteral("IPI")},
                                    btAdicionarItem, btAlterarItem, btRemoverItem, "Item"),
                        QStringLiteral("Itens"));
    pcPrincipal->addTab(abaComGrade(grdDocumentos, "grdDocumentos",
                                    {QStringLiteral("Item"), QStringLiteral("Tipo"), QStringLiteral("Chave"),
                                     QStringLiteral("ECF"), QStringLiteral("COO")},
                                    btAdicionarDoc, btAlterarDoc, btRemoverDoc, "Doc"),
                        QStringLiteral("Doc. Referenciados"));
    auto* fatura = new QWidget;
    {
        TGradeCampos gf(fatura, 2);
        edNumeroFatura = gf.Texto(QStringLiteral("Número da fatura"), "edNumeroFatura");
        cbTipoPagamento = gf.Campo<QComboBox>(QStringLiteral("Tipo de Pagamento"), "cbTipoPagamento");
        cbTipoPagamento->addItem(QStringLiteral("A Vista"), 0);
        cbTipoPagamento->addItem(QStringLiteral("A prazo"), 1);
    }
    pcPrincipal->addTab(abaComGrade(grdDuplicatas, "grdDuplicatas",
                                    {QStringLiteral("Item"), QStringLiteral("Duplicata"), QStringLiteral("Valor"),
                                     QStringLiteral("Vencimento")},
                                    btAdicionarDuplicata, btAlterarDuplicata, btRemoverDuplicata, "Duplicata", fatura),
                        QStringLiteral("Faturamento"));
    edInfoComplementar = new QPlainTextEdit;
    edInfoComplementar->setObjectName(QStringLiteral("edInfoComplementar"));
    pcPrincipal->addTab(edInfoComplementar, QStringLiteral("Informações Complementares"));
    auto* carta = new QWidget;
    {
        TGradeCampos gc(carta, 1);
        edSequencialCarta = gc.Leitura(QStringLiteral("Sequência"), "edSequencialCarta");
        edCartaCorrecao = gc.Campo<QPlainTextEdit>(QStringLiteral("Texto"), "edCartaCorrecao");
        // The correction letter can be read here but not typed. The field comes from Campo, not
        // from Leitura, so the lock has to be set by hand.
        edCartaCorrecao->setReadOnly(true);
    }
    pcPrincipal->addTab(carta, QStringLiteral("Carta de Correção"));
    auto* transporte = new QWidget;
    TGradeCampos gt(transporte, 3);
    edTransportador = gt.TextoComBusca(QStringLiteral("Transportador"), "edTransportador", btBuscaTransportador,
                                       "btBuscaTransportador");
    edNomeTransportador = gt.Leitura(QStringLiteral("Nome"), "edNomeTransportador");
    edCnpjTransportador = gt.Leitura(QStringLiteral("CNPJ"), "edCnpjTransportador");
    edIeTransportador = gt.Leitura(QStringLiteral("Inscrição estadual"), "edIeTransportador");
    cbModalidadeFrete = gt.Campo<QComboBox>(QStringLiteral("Modalidade do frete"), "cbModalidadeFrete", 2);
    for (const auto& [texto, valor] : {std::pair{"Por conta do emitente", 0}, {"Por conta do destinatário/remetente", 1},
                                       {"Por conta de terceiros", 2}, {"Sem frete", 9}})
        cbModalidadeFrete->addItem(QString::fromUtf8(texto), valor);
    // Creates and binds one transport field. Decimal columns get a numeric editor with the given
    // places, for instance 3 for the weights; the other types get a text field and pass 0. The
    // returned pointer is kept just for the plate fields, which need a length limit, and
    // AntesGravar also uses the one of the state.
    const auto transp = [&](const QString& rotulo, const char* nome, const QString& coluna, TTipoValor tipo, int casas) {
        QLineEdit* e = nullptr;
        if (tipo == TTipoValor::Decimal) {
            e = new TEdicaoNumero(transporte, casas, false);
            gt.Colocar(rotulo, e, nome);
        } else {
            e = gt.Texto(rotulo, nome);
        }
        VincularCampo(coluna, e, rotulo, false, tipo, casas);
        return e;
    };
    transp(QStringLiteral("Quantidade de volumes"), "edQuantidadeVolumes", QStringLiteral("transp_quantidade_volumes"),
           TTipoValor::Inteiro, 0);
    transp(QStringLiteral("Numeração"), "edNumeracaoVolumes", QStringLiteral("transp_numero_volumes"), TTipoValor::Texto, 0);
    transp(QStringLiteral("Espécie"), "edEspecie", QStringLiteral("transp_especie"), TTipoValor::Texto, 0);
    transp(QStringLiteral("Marca"), "edMarca", QStringLiteral("transp_marca"), TTipoValor::Texto, 0);
    transp(QStringLiteral("Peso líquido"), "edPesoLiquido", QStringLiteral("transp_peso_liquido"), TTipoValor::Decimal, 3);
    transp(QStringLiteral("Peso bruto"), "edPesoBruto", QStringLiteral("transp_peso_bruto"), TTipoValor::Decimal, 3);
    edPlacaNumero = transp(QStringLiteral("Placa"), "edPlacaNumero", QStringLiteral("transp_placa_numero"),
                           TTipoValor::Texto, 0);
    edPlacaUF = transp(QStringLiteral("UF da placa"), "edPlacaUF", QStringLiteral("transp_placa_uf"), TTipoValor::Texto, 0);
    transp(QStringLiteral("RNTC"), "edRNTC", QStringLiteral("transp_rntc"), TTipoValor::Texto, 0);
    edPlacaNumero->setMaxLength(8);
    edPlacaUF->setMaxLength(2);
    pcPrincipal->addTab(transporte, QStringLiteral("Transportador / Volumes"));

    VincularCampo(QStringLiteral("numero_fatura"), edNumeroFatura, QStringLiteral("Número da fatura"));
    VincularCampo(QStringLiteral("tipo_pagamento"), cbTipoPagamento, QStringLiteral("Tipo de Pagamento"), true);
    VincularCampo(QStringLiteral("info_complementar"), edInfoComplementar, QStringLiteral("Informações Complementares"));
    VincularCampo(QStringLiteral("carta_correcao_sequencial"), edSequencialCarta, QStringLiteral("Sequência"), false,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("carta_correcao"), edCartaCorrecao, QStringLiteral("Carta de Correção"));
    VincularCampo(QStringLiteral("id_transportador"), edTransportador, QStringLiteral("Transportador"), false,
                  TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("transp_modalidade"), cbModalidadeFrete, QStringLiteral("Modalidade do frete"), true);

    EditsValidacao << btBuscaCliente << btBuscaCfop << btBuscaTransportador << btAdicionarItem << btAlterarItem
                   << btRemoverItem << btAdicionarDoc << btAlterarDoc << btRemoverDoc << btAdicionarDuplicata
                   << btAlterarDuplicata << btRemoverDuplicata;

    // Runs the method inside plat::ExecutarComando, as the editingFinished handlers below do. New
    // buttons should be connected through this helper so that they behave alike.
    const auto ligar = [this](QPushButton* b, void (TfrmDetalheNotaSaida::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { plat::ExecutarComando([this, acao] { (this->*acao)(); }); });
    };
    ligar(btBuscaCliente, &TfrmDetalheNotaSaida::btBuscaClienteClick);
    ligar(btBuscaCfop, &TfrmDetalheNotaSaida::btBuscaCfopClick);
    ligar(btBuscaTransportador, &TfrmDetalheNotaSaida::btBuscaTransportadorClick);
    ligar(btAdicionarItem, &TfrmDetalheNotaSaida::btAdicionarItemClick);
    ligar(btAlterarItem, &TfrmDetalheNotaSaida::btAlterarItemClick);
    ligar(btRemoverItem, &TfrmDetalheNotaSaida::btRemoverItemClick);
    ligar(btAdicionarDoc, &TfrmDetalheNotaSaida::btAdicionarDocClick);
    ligar(btAlterarDoc, &TfrmDetalheNotaSaida::btAlterarDocClick);
    ligar(btRemoverDoc, &TfrmDetalheNotaSaida::btRemoverDocClick);
    ligar(btAdicionarDuplicata, &TfrmDetalheNotaSaida::btAdicionarDuplicataClick);
    ligar(btAlterarDuplicata, &TfrmDetalheNotaSaida::btAlterarDuplicataClick);
    ligar(btRemoverDuplicata, &TfrmDetalheNotaSaida::btRemoverDuplicataClick);
    // Drops the connections the base form may have made from these two buttons to this object;
    // otherwise one click would run the base handler as well as the one connected next. It has to
    // come before the two ligar calls, since it would remove those connections too.
    disconnect(btSalvar, &QPushButton::clicked, this, nullptr);
    disconnect(btCancelar, &QPushButton::clicked, this, nullptr);
    ligar(btSalvar, &TfrmDetalheNotaSaida::btSalvarClick);
    ligar(btCancelar, &TfrmDetalheNotaSaida::btCancelarClick);
    // These three codes have a lookup behind them. Each goes through LigarCodigo, which calls the
    // given rule when the code differs from the last one handled.
    LigarCodigo(edCliente, QStringLiteral("id_cliente"), &TfrmDetalheNotaSaida::qrNotaSaidaid_clienteChange);
    LigarCodigo(edCFOP, QStringLiteral("cfop"), &TfrmDetalheNotaSaida::qrNotaSaidacfopChange);
    LigarCodigo(edTransportador, QStringLiteral("id_transportador"), &TfrmDetalheNotaSaida::qrNotaSaidaid_transportadorChange);
    // Freight and insurance are shared out over the lines and enter the totals, so leaving either
    // field recomputes both. Outside edit mode AtualizaTotalNota returns at once.
    for (TEdicaoNumero* e : {edFrete, edSeguro})
        connect(e, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { AtualizaTotalNota(); }); });
    // The activated signal comes from a choice by the user and not from code that sets the combo,
    // so loading a record does not set this off. LerEditores must run before EstadoMudou, which
    // takes the purpose from the record and not from the combo.
    connect(cbFinalidade, &QComboBox::activated, this, [this] {
        plat::ExecutarComando([this] {
            LerEditores();
            EstadoMudou();
        });
    });

    // Enter moves on, but breaks the line in the complementary text.
    LigarEnterComoTab(this);
    // Comes after the last VincularCampo and before the first use of TemRegistro and qrCadastro in
    // this constructor.
    RegistroMontado();
    // A stored note opens directly in edit, except when it is authorised or cancelled. Those two
    // stay in browse state, and the handlers that change data return early because they test
    // EmEdicao.
    if (id_nota_saida > 0 && TemRegistro()) {
        const int situacao = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_situacao")));
        if (situacao != notasaida::kSituacaoAutorizada && situacao != notasaida::kSituacaoCancelada) {
            qrCadastro->editar();
            MudouEstado();
        }
    }
    // The three Mostrar calls fill the descriptive fields and also seed m_vistos with the stored
    // codes. Without that, tabbing through an untouched code field would look like a change and
    // run its rule.
    AbrirFilhos();
    MostrarCliente();
    MostrarCfop();
    MostrarTransportador();
    pcPrincipal->setCurrentIndex(0);
}

// Gives 0 without a record. The rest of the form relies on 0 meaning "not stored yet": preencher
// then shows no rows, and SalvarCabecalho asks for referenced documents only above 0.
int TfrmDetalheNotaSaida::IdNota() const
{
    return TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_nota_saida"))) : 0;
}

void TfrmDetalheNotaSaida::NovoRegistro()
{
    // Starting values, used as they are when the company's row is not found: the note is then
    // proposed as number 1 of series 1.
    int numero = 0;
    int serie = 1;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select coalesce(e.numero_nfe, 0) as numero, %1 as serie from empresas e "
                                "where e.emp_001 = :emp")
                     .arg(notasaida::ExpressaoSerieProposta(QStringLiteral("e"))));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (!q.vazia()) {
        numero = q.inteiro(QStringLiteral("numero"));
        serie = q.inteiro(QStringLiteral("serie"));
    }
    const QString config = plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
    const auto d = [this](const char* c, const QVariant& v) { qrCadastro->definir(QString::fromLatin1(c), v); };
    // The counter holds the last number, so a counter of 120 proposes 121, and a null counter,
    // read as 0, proposes 1. It is only a proposal and reserves nothing: AntesGravar tests the
    // number again, and DentroDaGravacao moves the counter.
    d("numero", numero + 1);
    d("serie", serie);
    d("modelo_especie", 6);
    d("id_usuario", id_usuario_nota);
    d("data_emissao", plat::Hoje());
    d("finalidade", 0);
    d("tipo_pagamento", 0);
    d("transp_modalidade", 1);
    d("transp_quantidade_volumes", 1);
    // Money columns start as a decimal zero and not as null. The list includes valor_icms_retido,
    // which has no field on the form but is filled by AtualizaTotalNota like the others.
    for (const char* c : {"valor_icms", "valor_base_icms", "valor_icms_sub", "valor_base_icms_sub", "valor_frete",
                          "valor_seguro", "valor_ipi", "valor_despesas", "valor_desconto", "valor_total", "valor_produtos",
                          "valor_icms_retido", "valor_pis", "valor_cofins"})
        d(c, QVariant::fromValue(Decimal()));
    // A missing or blank setting is stored as null, not as an empty text. The same goes for the
    // complementary text below, except that it is not trimmed.
    const QString cfop = LerConfigTexto(QStringLiteral("EDNFECFOPSAIDAPADRAO"), config, QString()).trimmed();
    d("cfop", cfop.isEmpty() ? QVariant() : QVariant(cfop));
    const QString info = LerConfigTexto(QStringLiteral("EDNFEINFOCOMPLEMENTARPADRAO"), config, QString());
    d("info_complementar", info.isEmpty() ? QVariant() : QVariant(info));
}

void TfrmDetalheNotaSaida::EstadoMudou()
{
    if (!TemRegistro())
        return;
    // The returned note's key only for the purposes that return.
    const int finalidade = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("finalidade")));
    // The field opens for any purpose other than fnNormalSaida, and just while the record is in
    // edit. The purpose is read from the record, so a caller that has just changed the combo has
    // to call LerEditores first.
    edChaveDevolvida->setEnabled(EmEdicao() && finalidade != notasaida::fnNormalSaida);
}

// Reads the record, not the editor: a freight just typed is seen only after LerEditores. Without a
// record the result is zero, so callers can use it in sums and comparisons unchecked.
Decimal TfrmDetalheNotaSaida::ValorCabecalho(const char* coluna) const
{
    return TemRegistro() ? plat::VariantDecimal(qrCadastro->valor(QString::fromLatin1(coluna))) : Decimal();
}

// Runs a rule when a code field is left with a new value. With 15 in m_vistos, leaving the field
// at 15 does nothing, while 20 is noted and the rule called. The comparison is made on text, so
// the variant's type does not matter.
void TfrmDetalheNotaSaida::LigarCodigo(QLineEdit* e, const QString& coluna, void (TfrmDetalheNotaSaida::*regra)())
{
    connect(e, &QLineEdit::editingFinished, this, [this, coluna, regra] {
        plat::ExecutarComando([this, coluna, regra] {
            if (!EmEdicao())
                return;
            LerEditores();
            const QVariant agora = qrCadastro->valor(coluna);
            if (plat::VariantTexto(agora) == plat::VariantTexto(m_vistos.value(coluna)))
                return;
            // Noted before the rule runs, because a rule that rejects the code removes the entry
            // again. In the other order the rejected code would stay noted, and typing it a second
            // time would be ignored.
            m_vistos.insert(coluna, agora);
            (this->*regra)();
        });
    });
}

// Shows the client of the record. It serves the opening of the form, the search button and the
// change of the typed code, so it must work in browse state as well as in edit.
void TfrmDetalheNotaSaida::MostrarCliente()
{
    const QVariant id = TemRegistro() ? qrCadastro->valor(QStringLiteral("id_cliente")) : QVariant();
    m_vistos.insert(QStringLiteral("id_cliente"), id);
    // Emptied before the query, so that a blank or unknown code does not leave the former client's
    // data beside it.
    for (QLineEdit* e : {edNomeCliente, edCpfCnpjCliente, edRgIeCliente, edEnderecoCliente})
        e->clear();
    if (vazio(id))
        return;
    plat::Consulta q;
    // The address is joined with blanks, skipping null parts, and cut at 100 characters. The
    // company is part of the filter, so a code that exists just in another company counts as not
    // found.
    q.definirSQL(QStringLiteral(
        "select cli_002, cli_004, cli_005, left(concat_ws(' ', cep_004, cli_008, cidade_desc), 100) as endereco "
        "from clientes where cli_001 = :id and emp_001 = :emp"));
    q.parametro(QStringLiteral("id"), plat::VariantInteiro(id));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        // An unknown code is wiped from the record and from m_vistos only in edit; a note that is
        // just being viewed keeps its stored code and gets the message. The wipe comes before the
        // message, because the message box takes the focus and the field's editingFinished may
        // fire again: by then the code is blank and nothing is repeated.
        if (EmEdicao()) {
            qrCadastro->definir(QStringLiteral("id_cliente"), QVariant());
            m_vistos.remove(QStringLiteral("id_cliente"));
            MostrarRegistro();
        }
        avisar(QStringLiteral("Cliente não encontrado!"));
        return;
    }
    edNomeCliente->setText(q.texto(QStringLiteral("cli_002")));
    edCpfCnpjCliente->setText(q.texto(QStringLiteral("cli_004")));
    edRgIeCliente->setText(q.texto(QStringLiteral("cli_005")));
    edEnderecoCliente->setText(q.texto(QStringLiteral("endereco")));
}

// Follows the same steps as MostrarCliente, but carriers are rows of the supplier table, filtered
// by company.
void TfrmDetalheNotaSaida::MostrarTransportador()
{
    const QVariant id = TemRegistro() ? qrCadastro->valor(QStringLiteral("id_transportador")) : QVariant();
    m_vistos.insert(QStringLiteral("id_transportador"), id);
    for (QLineEdit* e : {edNomeTransportador, edCnpjTransportador, edIeTransportador})
        e->clear();
    if (vazio(id))
        return;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select nome_fantasia, cnpj, inscricao_estadual from fornecedor "
                                "where id_fornecedor = :id and id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), plat::VariantInteiro(id));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        if (EmEdicao()) {
            qrCadastro->definir(QStringLiteral("id_transportador"), QVariant());
            m_vistos.remove(QStringLiteral("id_transportador"));
            MostrarRegistro();
        }
        avisar(QStringLiteral("Transportador (fornecedor) não encontrado!"));
        return;
    }
    edNomeTransportador->setText(q.texto(QStringLiteral("nome_fantasia")));
    edCnpjTransportador->setText(q.texto(QStringLiteral("cnpj")));
    edIeTransportador->setText(q.texto(QStringLiteral("inscricao_estadual")));
}

// Shows the description without judging the code, so opening a note with an older CFOP neither
// clears it nor warns. The checks are in qrNotaSaidacfopChange, which runs when the user changes
// the code.
void TfrmDetalheNotaSaida::MostrarCfop()
{
    const QString cfop = TemRegistro() ? plat::VariantTexto(qrCadastro->valor(QStringLiteral("cfop"))).trimmed() : QString();
    m_vistos.insert(QStringLiteral("cfop"), cfop.isEmpty() ? QVariant() : QVariant(cfop));
    edCfopDescricao->clear();
    if (cfop.isEmpty())
        return;
    QString descricao;
    RetornaValorSQLTexto(descricao, QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :c"), {}, false,
                         {cfop});
    edCfopDescricao->setText(descricao);
}

void TfrmDetalheNotaSaida::qrNotaSaidaid_clienteChange()
{
    MostrarCliente();
}

void TfrmDetalheNotaSaida::qrNotaSaidaid_transportadorChange()
{
    MostrarTransportador();
}

// Accepts or rejects a new CFOP. A blank one just clears the description; one that is not in the
// table is wiped; one that is not an outgoing code is wiped when the purpose demands an outgoing
// code. The description appears only after these checks.
void TfrmDetalheNotaSaida::qrNotaSaidacfopChange()
{
    const QString cfop = plat::VariantTexto(qrCadastro->valor(QStringLiteral("cfop"))).trimmed();
    edCfopDescricao->clear();
    if (cfop.isEmpty())
        return;
    // Takes the rejected code out of the record, out of m_vistos and off the screen together. If
    // m_vistos kept it, entering the same code again would pass as unchanged and skip the check.
    const auto limpar = [this] {
        qrCadastro->definir(QStringLiteral("cfop"), QVariant());
        m_vistos.remove(QStringLiteral("cfop"));
        edCfopDescricao->clear();
        MostrarRegistro();
    };
    QString descricao;
    if (!RetornaValorSQLTexto(descricao, QStringLiteral("select cfop_descricao from cfop where cfop_codigo = :c"),
                              QStringLiteral("CFOP"), true, {cfop})) {
        limpar();
        return;
    }
    const int finalidade = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("finalidade")));
    if (notasaida::FinalidadeExigeCfopSaida(finalidade) && !notasaida::CfopDeSaida(cfop)) {
        limpar();
        avisar(QStringLiteral("O CFOP informado não é de saída!"));
        return;
    }
    edCfopDescricao->setText(descricao);
}

void TfrmDetalheNotaSaida::btBuscaClienteClick()
{
    if (!EmEdicao())
        return;
    // An invalid variant means nothing was chosen, and the note stays as it was.
    const QVariant id = notasaida::BuscarCliente(this);
    if (!id.isValid())
        return;
    // The other fields may hold typed text that is not in the record yet. It is read in first,
    // because MostrarRegistro rewrites the editors from the record and would lose it.
    LerEditores();
    qrCadastro->definir(QStringLiteral("id_cliente"), id);
    MostrarRegistro();
    MostrarCliente();
}

void TfrmDetalheNotaSaida::btBuscaCfopClick()
{
    if (!EmEdicao())
        return;
    const QVariant cfop = notasaida::BuscarCfop(this);
    if (!cfop.isValid())
        return;
    LerEditores();
    qrCadastro->definir(QStringLiteral("cfop"), cfop);
    MostrarRegistro();
    // MostrarCliente and MostrarTransportador note the code themselves, but the CFOP rule does
    // not, so it is done here. It must come before the rule, which removes the entry when it
    // rejects the code.
    m_vistos.insert(QStringLiteral("cfop"), cfop);
    qrNotaSaidacfopChange();
}

void TfrmDetalheNotaSaida::btBuscaTransportadorClick()
{
    if (!EmEdicao())
        return;
    const QVariant id = notasaida::BuscarTransportador(this);
    if (!id.isValid())
        return;
    LerEditores();
    qrCadastro->definir(QStringLiteral("id_transportador"), id);
    MostrarRegistro();
    MostrarTransportador();
}

// Recomputes the totals from the lines and puts them in the record. LerEditores comes first so
// that freight and insurance just typed are the ones shared out. Those two are input and are not
// written back; the columns set below are results.
void TfrmDetalheNotaSaida::AtualizaTotalNota()
{
    if (!EmEdicao())
        return;
    LerEditores();
    const notasaida::TTotaisNota t = notasaida::AtualizarTotaisNota(IdNota(), Projeto.iEmp, ValorCabecalho("valor_frete"),
                                                                    ValorCabecalho("valor_seguro"));
    // Copying the results into the record keeps it in step with the stored totals; a later save of
    // the header would otherwise write the old values over them.
    const auto d = [this](const char* c, const Decimal& v) {
        qrCadastro->definir(QString::fromLatin1(c), QVariant::fromValue(v));
    };
    d("valor_base_icms", t.valor_base_icms);
    d("valor_icms", t.valor_icms);
    d("valor_base_icms_sub", t.valor_base_icms_sub);
    d("valor_icms_sub", t.valor_icms_sub);
    d("valor_ipi", t.valor_ipi);
    d("valor_despesas", t.valor_despesas);
    d("valor_desconto", t.valor_desconto);
    d("valor_pis", t.valor_pis);
    d("valor_cofins", t.valor_cofins);
    d("valor_produtos", t.valor_produtos);
    d("valor_icms_retido", t.valor_icms_retido);
    d("valor_total", t.valor_total);
    MostrarRegistro();
}

void TfrmDetalheNotaSaida::RateiaFreteSeguro()
{
    // The shares are written with the totals they make, in one transaction.
    AtualizaTotalNota();
}

void TfrmDetalheNotaSaida::ReordenaItensNf(const QString& tabela)
{
    notasaida::ReordenarItens(tabela, IdNota(), Projeto.iEmp);
}

// Reloads the three grids from the database, so what they show is what is stored. Call it after
// anything that adds, changes or removes lines.
void TfrmDetalheNotaSaida::AbrirFilhos()
{
    const int id = IdNota();
    // Thirteen fields for thirteen headings, with the places listed in the same order: five texts,
    // then quantity and weight with 3, then the money columns with 2. A unit weight of 0.5 and a
    // quantity of 3 show as 1,500. The join is inner, so a line appears when its material exists
    // in the same company.
    preencher(grdItens,
              QStringLiteral("select i.item, m.mat_004, m.mat_003, i.cst, i.cfop, i.quantidade, "
                             "i.peso_unitario_liquido * i.quantidade, i.valor_unitario, i.valor_unitario * i.quantidade, "
                             "i.valor_desconto, i.valor_total, i.valor_icms, i.valor_ipi from nota_saida_item i "
                             "join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa "
                             "where i.id_nota_saida = :id and i.id_empresa = :emp order by i.item"),
              id, {-1, -1, -1, -1, -1, 3, 3, 2, 2, 2, 2, 2, 2});
    preencher(grdDocumentos,
              QStringLiteral("select item, case when tipo_doc = 'ECF' then 'Cupom fiscal (ECF)' else 'SAT / NFe' end, "
                             "chave_nfe, numero_ecf, numero_cupom_ecf from nota_saida_doc_referenciado "
                             "where id_nota_saida = :id and id_empresa = :emp order by item"),
              id, {});
    // The list of places ends at the value column; the due date after it falls back to -1 and is
    // therefore written as dd/MM/yyyy.
    preencher(grdDuplicatas,
              QStringLiteral("select item, numero_duplicata, valor, data_vencimento from nota_saida_duplicata "
                             "where id_nota_saida = :id and id_empresa = :emp order by item"),
              id, {-1, -1, 2});
}

// Last checks on the record before it is written: the state of the plate, then the note's number.
// Either one can stop the save through plat::Abort.
void TfrmDetalheNotaSaida::AntesGravar()
{
    QString uf = plat::VariantTexto(qrCadastro->valor(QStringLiteral("transp_placa_uf"))).trimmed().toUpper();
    if (!notasaida::UfPlacaValida(uf)) {
        avisar(QStringLiteral("UF da placa do veículo de transporte inválida!"));
        // Brings the transport tab to the front, found as the parent of the state field, so that
        // the user sees what to correct.
        pcPrincipal->setCurrentWidget(edPlacaUF->parentWidget());
        plat::Abort();
    }
    // Stores the cleaned text when it differs from what was typed: "sp" becomes "SP", and a field
    // with just blanks becomes null.
    if (uf != plat::VariantTexto(qrCadastro->valor(QStringLiteral("transp_placa_uf"))))
        qrCadastro->definir(QStringLiteral("transp_placa_uf"), uf.isEmpty() ? QVariant() : QVariant(uf));
    // Another terminal may have saved this number since it was proposed.
    const int numero = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("numero")));
    const int serie = plat::VariantInteiro(qrCadastro->valor(QStringLiteral("serie")));
    // The note's own key goes along because, on a second save, its own row already holds this
    // number.
    if (notasaida::NumeroUsado(Projeto.iEmp, serie, numero, IdNota())) {
        const int livre = notasaida::ProximoNumeroLivre(Projeto.iEmp, serie, numero);
        // Suppose 121 is taken and 122 is the free number returned: a yes puts 122 in the record
        // and on the screen, and the save goes on with it. A no aborts, leaving the typed number
        // for the user to change.
        if (!plat::PerguntarSimNao(QStringLiteral("Atenção"),
                                   QStringLiteral("O número %1 já foi usado nesta série. Gravar a nota com o número %2?")
                                       .arg(numero)
                                       .arg(livre),
                                   plat::Icone::Pergunta, true))
            plat::Abort();
        qrCadastro->definir(QStringLiteral("numero"), livre);
        MostrarRegistro();
    }
}

// Passes on the number the record holds at this point, which AntesGravar may have replaced, and
// not the one first proposed. NovoRegistro builds its next proposal on this counter.
void TfrmDetalheNotaSaida::DentroDaGravacao()
{
    notasaida::AvancarContadorNFe(Projeto.iEmp, plat::VariantInteiro(qrCadastro->valor(QStringLiteral("numero"))));
}

// Stores the header and leaves the form in browse state. True means stored; false means there was
// no edit to save or the base save did not finish. Failed checks leave through plat::Abort
// instead, so code after a call may not run. Callers that go on editing must call RetomarEdicao.
bool TfrmDetalheNotaSaida::SalvarCabecalho()
{
    if (!EmEdicao())
        return false;
    LerEditores();
    const QString cfop = plat::VariantTexto(qrCadastro->valor(QStringLiteral("cfop"))).trimmed();
    if (notasaida::CfopExigeReferenciado(cfop)) {
        bool tem = false;
        if (IdNota() > 0)
            tem = ExisteRegistro(nullptr, kDocumentos, {QStringLiteral("id_nota_saida"), QStringLiteral("id_empresa")},
                                 {IdNota(), Projeto.iEmp});
        if (!tem) {
            avisar(QStringLiteral("O CFOP %1 exige que seja informadas as chaves dos documentos fiscais referenciados!")
                       .arg(cfop));
            // Index 1 is the tab of referenced documents, the second one added in the constructor.
            // Inserting a tab before it would send the user to the wrong page.
            pcPrincipal->setCurrentIndex(1);
            plat::Abort();
        }
    }
    // A number another terminal took between the question and the write is asked about again.
    for (int tentativa = 0;; ++tentativa) {
        try {
            // The qualified name calls the base form's save. The plain name would reach this
            // class's own btSalvarClick, which calls SalvarCabecalho again and would recurse
            // without end.
            TfrmModeloCadastroSimples::btSalvarClick();
            break;
        } catch (const plat::ErroBanco& e) {
            // Just a unique-key violation is tried again, since the number may be the cause and
            // another round can pick a new one. Other database errors go out at once. The counter
            // runs from 0 to 4, so a fifth violation in a row is thrown to the caller.
            if (!e.violacaoUnica() || tentativa >= 4)
                throw;
        }
    }
    // A state other than browse after the base save means the write did not complete, so the steps
    // that need a stored header are skipped.
    if (Estado() != TEstado::Navegando)
        return false;
    AbrirFilhos();
    // The shares and totals of the lines, now that the header is stored.
    notasaida::AtualizarTotaisNota(IdNota(), Projeto.iEmp, ValorCabecalho("valor_frete"), ValorCabecalho("valor_seguro"));
    // The totals were just written straight to the database and their return value was not used,
    // so the record in memory is re-read to pick them up. MudouEstado follows, once the values are
    // current.
    qrCadastro->atualizar();
    MudouEstado();
    return true;
}

// Closes the form only after a completed save; otherwise it stays open with what was typed. Tag is
// set to 1 before accept and stays untouched when the user cancels.
void TfrmDetalheNotaSaida::btSalvarClick()
{
    if (SalvarCabecalho()) {
        Tag = 1;
        accept();
    }
}

void TfrmDetalheNotaSaida::btCancelarClick()
{
    // Discards the header's pending edit and nothing else. Lines already stored or removed through
    // the grids, and the totals written with them, are not undone by leaving this way.
    if (EmEdicao())
        qrCadastro->cancelar();
    reject();
}

// Puts the form back in edit after a save. The record is re-read just when the form is browsing;
// if it is already in edit, a re-read would threaten values not yet saved, so only the state is
// refreshed.
void TfrmDetalheNotaSaida::RetomarEdicao()
{
    if (TemRegistro() && Estado() == TEstado::Navegando) {
        qrCadastro->atualizar();
        qrCadastro->editar();
    }
    MudouEstado();
}

// Makes sure the note has a key before a line is added. A new note is saved after the user agrees.
// A stored note in edit is saved without a question when salvarEmEdicao is true, as for items, and
// left unsaved otherwise, as for documents and instalments. On true the form is in edit again.
bool TfrmDetalheNotaSaida::PrepararFilho(bool salvarEmEdicao)
{
    if (!EmEdicao())
        return false;
    if (Estado() == TEstado::Inserindo) {
        if (!plat::PerguntarSimNao(QStringLiteral("Atenção"),
                                   QStringLiteral("A nota atual deve ser salva para poder inserir os itens, gostaria de "
                                                  "salvar agora?")))
            return false;
        if (!SalvarCabecalho())
            return false;
    } else if (salvarEmEdicao) {
        if (!SalvarCabecalho())
            return false;
    }
    RetomarEdicao();
    return true;
}

// Gives the item number of the selected row, or 0 when there is none. AbrirLinha takes 0 as a new
// line, so a caller that means to change a line must turn 0 away first.
int TfrmDetalheNotaSaida::LinhaSelecionada(QTableWidget* grade) const
{
    const int r = grade->currentRow();
    if (r < 0 || !grade->item(r, 0))
        return 0;
    return grade->item(r, 0)->data(Qt::UserRole).toInt();
}

// Opens the editor F for one line, with 0 for a new one, then brings the form up to date. With
// totais true the header's totals are recomputed and saved as well; documents and instalments pass
// false because they do not enter the totals.
template <class F>
void TfrmDetalheNotaSaida::AbrirLinha(int linha, bool totais)
{
    {
        // The inner block destroys the editor before the grids are reloaded. How the editor was
        // closed is not looked at, so the steps below run after a cancel too.
        F f(this, IdNota(), linha);
        plat::ExecModal(&f);
    }
    AbrirFilhos();
    if (!totais)
        return;
    // The totals are stored with the line's shares first, so that a header check that stops the
    // header's save below leaves them right.
    RetomarEdicao();
    // Needs edit mode, hence the RetomarEdicao just before it; in browse state it would return
    // without doing anything.
    AtualizaTotalNota();
    // A successful save leaves the form browsing, so editing is resumed for the next line. If a
    // check aborts inside SalvarCabecalho, the form simply remains in edit.
    if (Estado() == TEstado::Editando && SalvarCabecalho())
        RetomarEdicao();
}

void TfrmDetalheNotaSaida::btAdicionarItemClick()
{
    if (!PrepararFilho(true))
        return;
    AbrirLinha<TfrmDetalheNotaSaidaItem>(0, true);
}

// A selected line implies a stored note, so the header is not saved before the editor opens.
// AbrirLinha saves it afterwards together with the new totals.
void TfrmDetalheNotaSaida::btAlterarItemClick()
{
    const int linha = LinhaSelecionada(grdItens);
    if (!EmEdicao() || linha <= 0)
        return;
    AbrirLinha<TfrmDetalheNotaSaidaItem>(linha, true);
}

// Shared by the three remove buttons. The line is deleted by its item number after the user
// confirms, and the grids are reloaded last so that they show the result.
void TfrmDetalheNotaSaida::RemoverLinha(QTableWidget* grade, const QString& tabela, bool totais)
{
    if (!EmEdicao())
        return;
    const int linha = LinhaSelecionada(grade);
    if (linha <= 0) {
        avisar(QStringLiteral("Nenhum item selecionado!"));
        return;
    }
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"), QStringLiteral("Confirma a exclusão do item %1?").arg(linha)))
        return;
    // The freight and insurance handed over next come from the record, so the typed values have to
    // be read in first.
    LerEditores();
    notasaida::RemoverItem(tabela, IdNota(), Projeto.iEmp, linha, ValorCabecalho("valor_frete"),
                           ValorCabecalho("valor_seguro"));
    avisar(QStringLiteral("Item excluído!"));
    // Asked for by the item grid alone: removing an item changes the sums, while documents and
    // instalments leave them as they are. The new totals stay in the record under edit until the
    // header is saved.
    if (totais)
        AtualizaTotalNota();
    AbrirFilhos();
}

void TfrmDetalheNotaSaida::btRemoverItemClick()
{
    RemoverLinha(grdItens, kItens, true);
}

void TfrmDetalheNotaSaida::btAdicionarDocClick()
{
    if (!PrepararFilho(false))
        return;
    AbrirLinha<TfrmDetalheNotaSaidaDocReferenciado>(0, false);
}

void TfrmDetalheNotaSaida::btAlterarDocClick()
{
    const int linha = LinhaSelecionada(grdDocumentos);
    if (!EmEdicao() || linha <= 0)
        return;
    AbrirLinha<TfrmDetalheNotaSaidaDocReferenciado>(linha, false);
}

void TfrmDetalheNotaSaida::btRemoverDocClick()
{
    RemoverLinha(grdDocumentos, kDocumentos, false);
}

// Adds an instalment while the stored ones add up to less than the note's total. PrepararFilho
// goes first because the sum is taken by the note's key, which a new note does not have until it
// is saved.
void TfrmDetalheNotaSaida::btAdicionarDuplicataClick()
{
    if (!PrepararFilho(false))
        return;
    Decimal soma;
    RetornaValorSQLReal(soma,
                        QStringLiteral("select coalesce(sum(valor), 0) from nota_saida_duplicata where id_nota_saida = :id "
                                       "and id_empresa = :emp"),
                        {}, false, {IdNota(), Projeto.iEmp});
    // With a total of 1000.00, instalments of 600.00 let the editor open, and 1000.00 or more
    // refuse it. A note whose total is still zero is refused too, as 0 is not less than 0.
    if (!(soma < ValorCabecalho("valor_total"))) {
        avisar(QStringLiteral("O valor das duplicatas já atingiu o valor total da nota!"));
        return;
    }
    AbrirLinha<TfrmDetalheNotaSaidaDuplicata>(0, false);
}

void TfrmDetalheNotaSaida::btAlterarDuplicataClick()
{
    const int linha = LinhaSelecionada(grdDuplicatas);
    if (!EmEdicao() || linha <= 0)
        return;
    AbrirLinha<TfrmDetalheNotaSaidaDuplicata>(linha, false);
}

void TfrmDetalheNotaSaida::btRemoverDuplicataClick()
{
    RemoverLinha(grdDuplicatas, kDuplicatas, false);
}
