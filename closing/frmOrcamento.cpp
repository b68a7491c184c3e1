/*
 * Lets a user create, open, edit, print and delete a budget and its lines. The open budget lives
 * in qrOrcamento and qrItens, and estado (Fechado, Navegando, Editando) decides through
 * habilitar() which controls respond. A new budget gets its number at once but its row only at the
 * first acSalvarExecute(), which must succeed before a line can be inserted. Changes to a stored
 * budget go through escreverComTrava(), which locks its row and refuses when its id_situacao no
 * longer allows changes. After a write the lines and the total are read back, so the screen shows
 * what the database computed.
 */
#include "frmOrcamento.h"

#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "Projeto.h"
#include "RotaFiscal.h"
#include "RotinasBanco.h"
#include "Utilitarios.h"
#include "frmBuscaRegistro.h"
#include "frmConsultaorcamento.h"
#include "frmMenu.h"
#include "frmOrcamentofechaorcamento.h"

#include <Abortar.h>
#include <VOZaTagProcessor.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relatorio.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>
#include <VOZaPosPrinter.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>
#include <Formatos.h>

using plat::Decimal;
using plat::TBanda;
using plat::TCelula;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// Shows the message first and moves the focus afterwards, so the cursor lands in the field to be
// corrected once the message is closed. Without a field the focus is left as it is.
void perguntaIcone(const QString& texto, QWidget* campo = nullptr, const QString& legenda = kAtencao)
{
    plat::MostrarMensagem(legenda, texto, plat::Icone::Pergunta);
    if (campo)
        campo->setFocus();
}


// Builds an entry for Brazilian number text: up to 15 digits or dots, then optionally a comma and
// at most casas decimals. With casas = 2 it takes "1.234,56", "12," and an empty text, but not
// "1,234" or a minus sign. The position of the dots is not checked here; valorEntrada() does the
// conversion. The validator has the field as parent and is destroyed with it.
QLineEdit* numero(QWidget* pai, const char* nome, int casas)
{
    auto* e = apoio::NovoNomeado<QLineEdit>(pai, nome);
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[\\d.]{0,15}(,\\d{0,%1})?$").arg(casas)), e));
    return e;
}

}  // namespace

// Kept outside the unnamed namespace, so other units can show the same text. Here
// escreverComTrava() shows it when the row it wants to lock is no longer open to changes.
QString MensagemOrcamentoAlterado()
{
    return QStringLiteral("A situação deste orçamento foi alterada em outro terminal!");
}

// Builds the widgets, connects them, and then checks access and reads the settings before any
// budget is loaded. An exception from that last part ends the construction, so the form is never
// shown; ExecutarOrcamento() handles the plat::EAbort case.
TfrmOrcamento::TfrmOrcamento(QWidget* sender, int id_orcamento) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmOrcamento"));
    setWindowTitle(QStringLiteral("KESTRUNOVA - MÓDULO DE ATENDIMENTO AO CLIENTE    "));
    DefinirTamanho(1000, 620);

    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* grade = new QGridLayout();
    layout->addLayout(grade);
    // Field for a numeric key: digits only, ten at most. Ten digits can exceed an int (9999999999,
    // for example), so the exit handlers still check the result of toInt().
    const auto codigo = [this](const char* nome) {
        auto* e = apoio::NovoNomeado<QLineEdit>(pnPrincipal, nome);
        e->setMaxLength(10);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,10}")), e));
        e->setFixedWidth(90);
        return e;
    };
    const auto busca = [this](const char* nome) {
        auto* b = apoio::NovoNomeado<QPushButton>(pnPrincipal, nome);
        b->setText(QStringLiteral("..."));
        // In a dialog, Enter typed in a field can press an auto-default button. Turning this off
        // keeps Enter from opening a search while the user moves through the fields.
        b->setAutoDefault(false);
        return b;
    };
    grade->addWidget(new QLabel(QStringLiteral("Nº Orçamento"), pnPrincipal), 0, 0);
    edNumero = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edNumero");
    edNumero->setReadOnly(true);
    edNumero->setFocusPolicy(Qt::NoFocus);
    grade->addWidget(edNumero, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Vendedor"), pnPrincipal), 1, 0);
    edVendedor = codigo("edVendedor");
    btBuscaVendedor = busca("btBuscaVendedor");
    lbVendedor = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbVendedor");
    grade->addWidget(edVendedor, 1, 1);
    grade->addWidget(btBuscaVendedor, 1, 2);
    grade->addWidget(lbVendedor, 1, 3);
    grade->addWidget(new QLabel(QStringLiteral("Cliente"), pnPrincipal), 2, 0);
    edCliente = codigo("edCliente");
    btBuscaCliente = busca("btBuscaCliente");
    lbCliente = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbCliente");
    lbLimite = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbLimite");
    grade->addWidget(edCliente, 2, 1);
    grade->addWidget(btBuscaCliente, 2, 2);
    grade->addWidget(lbCliente, 2, 3);
    grade->addWidget(lbLimite, 2, 4);
    grade->addWidget(new QLabel(QStringLiteral("Validade:"), pnPrincipal), 3, 0);
    edValidade = apoio::NovoNomeado<QDateEdit>(pnPrincipal, "edValidade");
    edValidade->setDisplayFormat(kFormatoData);
    edValidade->setCalendarPopup(true);
    grade->addWidget(edValidade, 3, 1);
    grade->addWidget(new QLabel(QStringLiteral("Tabela de preço"), pnPrincipal), 3, 3);
    // The order of these entries is part of the pricing: index 0, 1 and 2 select mat_008,
    // valor_tabela2 and valor_atacado in the colunas arrays of precificarEntrada() and
    // cbTabelaPrecoChange(). Reordering or adding an entry means changing both arrays too.
    cbTabelaPreco = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbTabelaPreco");
    cbTabelaPreco->addItems({QStringLiteral("À Vista"), QStringLiteral("À Prazo"), QStringLiteral("Atacado")});
    grade->addWidget(cbTabelaPreco, 3, 4);
    grade->addWidget(new QLabel(QStringLiteral("Observação"), pnPrincipal), 4, 0);
    meObservacao = apoio::NovoNomeado<QPlainTextEdit>(pnPrincipal, "meObservacao");
    meObservacao->setMaximumHeight(50);
    grade->addWidget(meObservacao, 4, 1, 1, 4);

    auto* entrada = new QHBoxLayout();
    layout->addLayout(entrada);
    entrada->addWidget(new QLabel(QStringLiteral("Código"), pnPrincipal));
    edCodigo = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edCodigo");
    edCodigo->setMaxLength(50);
    entrada->addWidget(edCodigo);
    btBuscaProduto = busca("btBuscaProduto");
    entrada->addWidget(btBuscaProduto);
    entrada->addWidget(new QLabel(QStringLiteral("Descrição Produto"), pnPrincipal));
    edDescricao = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edDescricao");
    edDescricao->setReadOnly(true);
    edDescricao->setFocusPolicy(Qt::NoFocus);
    entrada->addWidget(edDescricao, 1);
    entrada->addWidget(new QLabel(QStringLiteral("Qtde"), pnPrincipal));
    edQtde = numero(pnPrincipal, "edQtde", 2);
    entrada->addWidget(edQtde);
    entrada->addWidget(new QLabel(QStringLiteral("Preço - R$"), pnPrincipal));
    edPreco = numero(pnPrincipal, "edPreco", 2);
    entrada->addWidget(edPreco);
    entrada->addWidget(new QLabel(QStringLiteral("Desconto ítem"), pnPrincipal));
    edDesconto = numero(pnPrincipal, "edDesconto", 2);
    entrada->addWidget(edDesconto);
    entrada->addWidget(new QLabel(QStringLiteral("Total - R$"), pnPrincipal));
    edTotal = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edTotal");
    edTotal->setReadOnly(true);
    edTotal->setFocusPolicy(Qt::NoFocus);
    entrada->addWidget(edTotal);
    btInserir = apoio::NovoNomeado<QPushButton>(pnPrincipal, "btInserir");
    btInserir->setText(QStringLiteral("+"));
    btInserir->setToolTip(QStringLiteral("Inserir item"));
    btInserir->setAutoDefault(false);
    entrada->addWidget(btInserir);

    grdItens = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "grdItens");
    grdItens->setColumnCount(6);
    grdItens->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição produto"), QStringLiteral("Quantidade"),
                                         QStringLiteral("Valor unitário"), QStringLiteral("Desconto"), QStringLiteral("Valor total R$")});
    grdItens->verticalHeader()->setVisible(false);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    grdItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grdItens, 1);
    auto* totais = new QHBoxLayout();
    layout->addLayout(totais);
    lbValorTotal = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbValorTotal");
    lbTotalItens = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTotalItens");
    lbAcrescimo = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbAcrescimo");
    lbDesconto = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbDesconto");
    for (QLabel* l : {lbValorTotal, lbTotalItens, lbAcrescimo, lbDesconto})
        totais->addWidget(l);

    btSair = NovoBotao(QStringLiteral("btSair"), QStringLiteral("F12 (SAIR)"));
    btImprimir = NovoBotao(QStringLiteral("btImprimir"), QStringLiteral("F10(IMPRIMIR)"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("F9 (CANCELAR)"));
    btExcluirOrcamento = NovoBotao(QStringLiteral("btExcluirOrcamento"), QStringLiteral("F8(EXCLUIR ORÇAMENTO)"));
    btLocalizar = NovoBotao(QStringLiteral("btLocalizar"), QStringLiteral("F7 (PESQUISAR ORÇAMENTO)"));
    btFinalizar = NovoBotao(QStringLiteral("btFinalizar"), QStringLiteral("F5(SALVAR ORÇAMENTO)"));
    btEditar = NovoBotao(QStringLiteral("btEditar"), QStringLiteral("F4 (EDITAR)"));
    btExcluir = NovoBotao(QStringLiteral("btExcluir"), QStringLiteral("F3 (EXCLUIR ITEM)"));
    btIncluir = NovoBotao(QStringLiteral("btIncluir"), QStringLiteral("F2 (NOVO)"));
    for (QPushButton* b : {btSair, btImprimir, btCancelar, btExcluirOrcamento, btLocalizar, btFinalizar, btEditar, btExcluir, btIncluir})
        AdicionarBotao(b);
    BotoesEmLinhas(5);
    // Ties a button and its function key to one action. The key does not call the action itself
    // but clicks the button, and only while it is enabled, so habilitar() governs the keyboard and
    // the mouse alike.
    const auto ligar = [this](QPushButton* b, Qt::Key tecla, std::function<void()> acao) {
        connect(b, &QPushButton::clicked, this, [acao] { plat::ExecutarComando(acao); });
        if (tecla != Qt::Key_unknown) {
            auto* atalho = new QShortcut(QKeySequence(tecla), this);
            connect(atalho, &QShortcut::activated, b, [b] {
                if (b->isEnabled())
                    b->click();
            });
        }
    };
    ligar(btIncluir, Qt::Key_F2, [this] { acIncluirExecute(); });
    ligar(btExcluir, Qt::Key_F3, [this] { acExcluirExecute(); });
    ligar(btEditar, Qt::Key_F4, [this] { acEditarExecute(); });
    ligar(btFinalizar, Qt::Key_F5, [this] { acFinalizarorcamentoExecute(); });
    ligar(btLocalizar, Qt::Key_F7, [this] { acLocalizarExecute(); });
    ligar(btExcluirOrcamento, Qt::Key_F8, [this] { acExcluirorcamentoExecute(); });
    ligar(btCancelar, Qt::Key_F9, [this] { AcCancelarExecute(); });
    ligar(btImprimir, Qt::Key_F10, [this] {
        // The print menu "Impressora gráfica A4" / "Impressora Térmica": the POS printer when the
        // terminal prints its receipts there.
        const bool pos = frmMenu && LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), frmMenu->arquivoCFG(), 0) == 1;
        // ImprimirOrcamento() compares the mode with "G" alone; another value, such as this "P",
        // takes the receipt printer path. A missing setting reads as 0 and therefore gives "G",
        // the A4 preview.
        ImprimirOrcamento(pos ? QStringLiteral("P") : QStringLiteral("G"));
    });
    // Key_unknown makes ligar skip the shortcut, so here the button gets just its click
    // connection.
    ligar(btSair, Qt::Key_unknown, [this] { Cancelar(); });
    connect(btInserir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btInserirClick(); }); });
    connect(btBuscaVendedor, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaVendedorClick(); }); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaClienteClick(); }); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaProdutoClick(); }); });
    // editingFinished comes when the user leaves the field or presses Enter, not when code calls
    // setText(). That is why the search buttons call the matching exit method themselves after
    // filling a field.
    connect(edVendedor, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edVendedorExit(); }); });
    connect(edCliente, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edClienteExit(); }); });
    connect(edCodigo, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { edCodigoExit(); }); });
    for (QLineEdit* e : {edQtde, edPreco, edDesconto})
        connect(e, &QLineEdit::editingFinished, this, [this] { recalcularEntrada(); });
    // Connected after addItems(), which moves the index from -1 to 0 when the first entry arrives.
    // Connected earlier, that change would already run the price handler during construction.
    connect(cbTabelaPreco, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_carregando)
            plat::ExecutarComando([this] { cbTabelaPrecoChange(); });
    });
    new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    // Creation.
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    // The main window is needed from here on, for the access check and for the path of the
    // settings file. A refused confirmation leaves through plat::Abort() before a budget is read.
    int supervisor = 0;
    if (!frmMenu->ConfirmacaoSenha(QStringLiteral("b_permite_acesso_orcamento"), supervisor))
        plat::Abort();
    const QString cfg = frmMenu->arquivoCFG();
    escolher_numero_vias = LerConfigLogico(QStringLiteral("CKIMPRIMIRVARIASVIASCUPOMORCAMENTO"), cfg, false);
    imprimir_fantasia = LerConfigLogico(QStringLiteral("CKIMPRIMIRFANTASIAORCAMENTO"), cfg, false);
    permite_desconto = LerConfigLogico(QStringLiteral("CKPERMITEDESCONTOITEMORCAMENTO"), cfg, false);
    permite_alterar_valor_unitario = LerConfigLogico(QStringLiteral("CKPERMITEALTERARVALORUNITARIOORCAMENTO"), cfg, false);
    // Without the setting a new budget is valid for 30 days; acIncluirExecute() adds this number
    // to today's date.
    dias_validade = LerConfigInteiro(QStringLiteral("EDORCAMENTODIASVALIDADE"), cfg, 30);
    if (id_orcamento > 0)
        abrirOrcamento(id_orcamento);
    // Repeated even though abrirOrcamento() also calls it, because it does so only when the budget
    // is found. With id 0 or an unknown id this call is the one that sets the buttons.
    habilitar();
}

TfrmOrcamento::~TfrmOrcamento() = default;

void TfrmOrcamento::FormShow()
{
    TfrmModelo::FormShow();
    btIncluir->setFocus();
}

// Makes Enter go to the next field. Buttons are left out so that they can handle the key
// themselves, and the multi-line text field so that Enter can still break a line. Moving the focus
// makes the old field emit editingFinished, so its lookup or recalculation runs as if the user had
// tabbed away.
bool TfrmOrcamento::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    const int tecla = e->key();
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !qobject_cast<QPushButton*>(campo)
        && !qobject_cast<QPlainTextEdit*>(campo)) {
        apoio::FocarProximoCampo(this);
        return true;
    }
    return false;
}

// The discount is an amount for the whole line, not per unit: 3 x 10,00 with a discount of 5,00
// gives 25,00. The entry row and the stored line both use this formula; the SQL in
// cbTabelaPrecoChange() repeats it and adds valor_acrescimo, so a change here has to be made there
// too.
Decimal TfrmOrcamento::TotalLinha(const Decimal& quantidade, const Decimal& preco, const Decimal& desconto)
{
    return quantidade * preco - desconto;
}

// An empty or unreadable field counts as zero instead of raising an error. That lets
// recalcularEntrada() work on a half-filled row, while btInserirClick() turns the zero into a
// refusal for quantity and price.
Decimal TfrmOrcamento::valorEntrada(QLineEdit* e) const
{
    bool ok = false;
    const Decimal v = Decimal::deTextoBrasil(e->text(), &ok);
    return ok ? v : Decimal();
}

// Applies estado to the controls and has to be called after each change of it. Closed, the user
// can start or search a budget; Navegando adds editing and printing; Editando opens the fields and
// the item, save, cancel and delete buttons but blocks starting, searching and a second edit.
// cbTabelaPreco is not switched here, so its handler checks estado itself.
void TfrmOrcamento::habilitar()
{
    const bool aberto = estado != Estado::Fechado;
    const bool editando = estado == Estado::Editando;
    btIncluir->setEnabled(!editando);
    btLocalizar->setEnabled(!editando);
    btEditar->setEnabled(estado == Estado::Navegando);
    btImprimir->setEnabled(aberto);
    // The list mixes buttons, line edits, a date field and a text field, so the compiler can't
    // deduce a common type; the element type has to be spelled out as QWidget*.
    for (QWidget* w : std::initializer_list<QWidget*>{btExcluir, btCancelar, btFinalizar, btExcluirOrcamento, edCodigo, btBuscaProduto,
                                                      btInserir, edVendedor, btBuscaVendedor, edCliente, btBuscaCliente, edValidade,
                                                      meObservacao, edQtde})
        w->setEnabled(editando);
    // Price and discount need two conditions: editing, and the matching setting read in the
    // constructor. edCodigoExit() repeats the same pair, so a new condition belongs in both
    // places.
    edPreco->setEnabled(editando && permite_alterar_valor_unitario);
    edDesconto->setEnabled(editando && permite_desconto);
    if (!aberto) {
        lbVendedor->clear();
        lbCliente->clear();
    }
}

// Copies the header from memory to the widgets. Keys of 0 are shown as empty fields rather than
// "0", and an invalid date is shown as today. Names come from nome_vendedor and nome_cliente, so
// callers must set those before calling.
void TfrmOrcamento::mostrarCabecalho()
{
    m_carregando = true;
    edNumero->setText(qrOrcamento.id_orcamento > 0 ? QString::number(qrOrcamento.id_orcamento) : QString());
    edVendedor->setText(qrOrcamento.id_usuario > 0 ? QString::number(qrOrcamento.id_usuario) : QString());
    lbVendedor->setText(nome_vendedor);
    edCliente->setText(qrOrcamento.id_cliente > 0 ? QString::number(qrOrcamento.id_cliente) : QString());
    lbCliente->setText(nome_cliente);
    edValidade->setDate(qrOrcamento.data_validade.isValid() ? qrOrcamento.data_validade : plat::Hoje());
    meObservacao->setPlainText(qrOrcamento.observacao);
    lbAcrescimo->setText(QStringLiteral("Acréscimo: ") + plat::DinheiroTextoSemMilhar(qrOrcamento.valor_acrescimo));
    lbDesconto->setText(QStringLiteral("Desconto: ") + plat::DinheiroTextoSemMilhar(qrOrcamento.valor_desconto));
    lbValorTotal->setText(QStringLiteral("Valor total: ") + plat::DinheiroTextoSemMilhar(qrOrcamento.valor_total));
    m_carregando = false;
}

// Counterpart of mostrarCabecalho() for the four header values a user can type. An empty or
// oversized key becomes 0, which acSalvarExecute() rejects. The total, discount, surcharge and
// payment data are not read from the screen and keep their loaded values.
void TfrmOrcamento::lerCabecalhoDaTela()
{
    qrOrcamento.id_usuario = edVendedor->text().trimmed().toInt();
    qrOrcamento.id_cliente = edCliente->text().trimmed().toInt();
    qrOrcamento.data_validade = edValidade->date();
    qrOrcamento.observacao = meObservacao->toPlainText();
}

// Loads one budget of the current company and puts the form in Navegando. Returns false when there
// is no such row and then leaves the record, estado and screen untouched. id_situacao is not
// filtered, so a budget that can no longer be changed still opens for viewing and printing; the
// refusal comes at the first write.
bool TfrmOrcamento::abrirOrcamento(int id)
{
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // Left joins keep the budget readable when its seller or customer is missing; the names are
    // then empty. The company condition for the customer stands in the join, since in the where
    // clause it would drop such a budget altogether.
    q.definirSQL(QStringLiteral("select o.*, u.usu_002, c.cli_002, c.limite_credito from orcamento o "
                                "left join usuarios u on u.usu_001 = o.id_usuario "
                                "left join clientes c on c.cli_001 = o.id_cliente and c.emp_001 = o.id_empresa "
                                "where o.id_orcamento = :id and o.id_empresa = :emp"));
    q.parametro(QStringLiteral("id"), id);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia())
        return false;
    TCabecalhoOrcamento o;
    o.id_orcamento = q.inteiro(QStringLiteral("id_orcamento"));
    o.id_cliente = q.inteiro(QStringLiteral("id_cliente"));
    o.id_usuario = q.inteiro(QStringLiteral("id_usuario"));
    o.data = q.dataHora(QStringLiteral("data"));
    o.valor_total = q.decimal(QStringLiteral("valor_total"));
    o.valor_desconto = q.decimal(QStringLiteral("valor_desconto"));
    o.valor_acrescimo = q.decimal(QStringLiteral("valor_acrescimo"));
    o.observacao = q.texto(QStringLiteral("observacao"));
    o.nome_retirada = q.texto(QStringLiteral("nome_retirada"));
    o.id_situacao = q.inteiro(QStringLiteral("id_situacao"));
    o.parcelas = q.inteiro(QStringLiteral("parcelas"));
    o.id_condicaopgto = q.inteiro(QStringLiteral("id_condicaopgto"));
    o.data_validade = q.data(QStringLiteral("data_validade"));
    o.tipo_fechamento = q.texto(QStringLiteral("tipo_fechamento"));
    o.parcelado = q.logico(QStringLiteral("parcelado"));
    // Marks the row as existing, which makes acSalvarExecute() update it instead of inserting the
    // same number again.
    o.gravado = true;
    qrOrcamento = o;
    nome_vendedor = q.texto(QStringLiteral("usu_002"));
    nome_cliente = q.texto(QStringLiteral("cli_002"));
    lbLimite->setText(QStringLiteral("Limite de crédito: R$") + plat::DinheiroTextoSemMilhar(q.decimal(QStringLiteral("limite_credito"))));
    // Order matters from here: recarregarItens() queries by qrOrcamento.id_orcamento, so the
    // record has to be in place, and habilitar() has to see the new estado.
    estado = Estado::Navegando;
    mostrarCabecalho();
    recarregarItens();
    habilitar();
    return true;
}

// Returns the form to the state without a budget. It touches the screen and memory, not the
// database, so it serves both after a delete and when a budget that was never stored is cancelled.
void TfrmOrcamento::fecharOrcamento()
{
    qrOrcamento = TCabecalhoOrcamento();
    qrItens.clear();
    nome_vendedor.clear();
    nome_cliente.clear();
    estado = Estado::Fechado;
    mostrarCabecalho();
    // Must follow mostrarCabecalho(), which has just blanked this field because the empty record
    // has number 0.
    edNumero->setText(QStringLiteral("0"));
    lbLimite->setText(QStringLiteral("Limite disponível:        0,00"));
    preencherItens();
    limparEntrada();
    habilitar();
}

// Rebuilds qrItens from the database and fetches the total that SQL computed. Of the header it
// refreshes the total and id_situacao alone, so seller, customer, date and notes typed but not yet
// saved stay in their fields.
void TfrmOrcamento::recarregarItens()
{
    qrItens.clear();
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // The left join keeps a line whose product is gone from the register; its code and description
    // come out empty, but its quantity and values still show. Sorting by item gives the grid and
    // the printouts a stable order.
    q.definirSQL(QStringLiteral("select i.item, i.id_material, m.mat_004, m.mat_003, i.quantidade, i.valor_unitario, i.valor_desconto, "
                                "i.valor_acrescimo, i.valor_total from orcamento_item i left join materiais m on m.mat_001 = i.id_material "
                                "and m.emp_001 = i.id_empresa where i.id_orcamento = :id and i.id_empresa = :emp order by i.item"));
    q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    for (q.primeiro(); !q.fim(); q.proximo()) {
        TItemOrcamento i;
        i.item = q.inteiro(QStringLiteral("item"));
        i.id_material = q.inteiro(QStringLiteral("id_material"));
        i.mat_004 = q.texto(QStringLiteral("mat_004"));
        i.mat_003 = q.texto(QStringLiteral("mat_003"));
        i.quantidade = q.decimal(QStringLiteral("quantidade"));
        i.valor_unitario = q.decimal(QStringLiteral("valor_unitario"));
        i.valor_desconto = q.decimal(QStringLiteral("valor_desconto"));
        i.valor_acrescimo = q.decimal(QStringLiteral("valor_acrescimo"));
        i.valor_total = q.decimal(QStringLiteral("valor_total"));
        qrItens.append(i);
    }
    // A new budget has no row in orcamento until its first save, so there is nothing to read. If a
    // stored row has disappeared meanwhile, the values in memory stay as they were.
    if (qrOrcamento.gravado) {
        plat::Consulta t(plat::Conexao::ouPrincipal(nullptr));
        t.definirSQL(QStringLiteral("select valor_total, id_situacao from orcamento where id_orcamento = :id and id_empresa = :emp"));
        t.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
        t.parametro(QStringLiteral("emp"), Projeto.iEmp);
        t.abrir();
        if (!t.vazia()) {
            qrOrcamento.valor_total = t.decimal(QStringLiteral("valor_total"));
            qrOrcamento.id_situacao = t.inteiro(QStringLiteral("id_situacao"));
        }
    }
    preencherItens();
}

// Draws qrItens so that grid row i shows qrItens.at(i). acExcluirExecute() relies on this to find
// the line to delete, so the grid must not be sorted or filtered on its own. The table owns the
// cells it is given and deletes the ones they replace.
void TfrmOrcamento::preencherItens()
{
    grdItens->setRowCount(int(qrItens.size()));
    for (int i = 0; i < qrItens.size(); ++i) {
        const TItemOrcamento& it = qrItens.at(i);
        const QStringList textos{it.mat_004,
                                 it.mat_003,
                                 it.quantidade.paraTextoBrasil(3),
                                 it.valor_unitario.paraTextoBrasil(2),
                                 it.valor_desconto.paraTextoBrasil(2),
                                 it.valor_total.paraTextoBrasil(2)};
        for (int c = 0; c < textos.size(); ++c)
            grdItens->setItem(i, c, new QTableWidgetItem(textos.at(c)));
    }
    lbTotalItens->setText(QStringLiteral("Total itens: %1").arg(qrItens.size()));
    lbValorTotal->setText(QStringLiteral("Valor total: ") + plat::DinheiroTextoSemMilhar(qrOrcamento.valor_total));
}

// Setting id_material to 0 is what marks the entry row as having no product; precificarEntrada()
// and btInserirClick() test it, not the text in edCodigo. Clearing the texts alone would let the
// previous product be inserted.
void TfrmOrcamento::limparEntrada()
{
    id_material = 0;
    for (QLineEdit* e : {edCodigo, edDescricao, edQtde, edPreco, edDesconto, edTotal})
        e->clear();
}

// Starts a budget in memory. The sequence hands out the number right away, so it can't collide
// with one taken by another terminal, but cancelling leaves a gap in the numbering. No row is
// written until acSalvarExecute() runs, either for a save or for the first line.
void TfrmOrcamento::acIncluirExecute()
{
    TCabecalhoOrcamento o;
    RetornaValorSQLInteiro(o.id_orcamento, QStringLiteral("select nextval('orcamento_id_orcamento_seq')"));
    o.data = plat::Agora();
    // With dias_validade = 30, a budget started on 1 March is valid until 31 March.
    o.data_validade = plat::Hoje().addDays(dias_validade);
    // The lists of closed budgets pick those not in instalments.
    o.parcelado = false;
    qrOrcamento = o;
    qrItens.clear();
    nome_vendedor.clear();
    nome_cliente.clear();
    estado = Estado::Editando;
    mostrarCabecalho();
    lbLimite->setText(QStringLiteral("Limite de crédito:0.00"));
    preencherItens();
    limparEntrada();
    habilitar();
    edVendedor->setFocus();
}

void TfrmOrcamento::acEditarExecute()
{
    // Editing starts from a loaded budget only. No row is locked here; another terminal may change
    // the budget meanwhile, which escreverComTrava() checks at each write.
    if (estado != Estado::Navegando)
        return;
    estado = Estado::Editando;
    habilitar();
}

// For a stored budget this rereads the row, which drops header changes typed since the last save.
// Lines already inserted, deleted or repriced were written at once and stay that way. A budget
// never stored is simply cleared from the screen.
void TfrmOrcamento::AcCancelarExecute()
{
    if (estado != Estado::Editando)
        return;
    if (qrOrcamento.gravado)
        abrirOrcamento(qrOrcamento.id_orcamento);
    else
        fecharOrcamento();
}

// Common frame for writes to a stored budget: lock its row, check that it may still change, run
// escrever, commit. The caller's statements must use the connection passed in, so that they belong
// to this transaction. Returns false, after telling the user, without running escrever; an
// exception from escrever leaves before the commit.
bool TfrmOrcamento::escreverComTrava(const std::function<void(plat::Conexao&)>& escrever)
{
    plat::Conexao* c = plat::Conexao::ouPrincipal(nullptr);
    plat::Transacao t(c);
    plat::Consulta q(c);
    // "for update" holds the row until the transaction ends, so two terminals that use this
    // function on one budget work one after the other. No row comes back when the budget was
    // deleted, belongs to another company or has an id_situacao other than 0 or 11.
    q.definirSQL(QStringLiteral("select id_situacao from orcamento where id_orcamento = :id and id_empresa = :emp "
                                "and id_situacao in (0, 11) for update"));
    q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        plat::MostrarMensagem(kAtencao, MensagemOrcamentoAlterado(), plat::Icone::Aviso);
        return false;
    }
    escrever(*c);
    t.confirmar();
    return true;
}

// Writes the header from the screen, inserting or updating according to qrOrcamento.gravado.
// Seller and customer are required, and false means nothing was written and the user has been told
// why. Inserting a line, finishing and printing during an edit all pass through here first and
// stop on false.
bool TfrmOrcamento::acSalvarExecute()
{
    lerCabecalhoDaTela();
    if (qrOrcamento.id_usuario <= 0) {
        perguntaIcone(QStringLiteral("Por favor informe o vendedor"), edVendedor);
        return false;
    }
    if (qrOrcamento.id_cliente <= 0) {
        perguntaIcone(QStringLiteral("Por favor informe o cliente"), edCliente);
        return false;
    }
    // Binds the values for both statements, so a column added to one has to be added to the other
    // and here. Fields without a control on this form, such as nome_retirada and parcelas, are
    // written back as they were loaded.
    const auto vincular = [this](plat::Consulta& q) {
        q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("cli"), qrOrcamento.id_cliente);
        q.parametro(QStringLiteral("data"), qrOrcamento.data);
        q.parametro(QStringLiteral("usu"), qrOrcamento.id_usuario);
        q.parametro(QStringLiteral("desconto"), QVariant::fromValue(qrOrcamento.valor_desconto));
        q.parametro(QStringLiteral("acrescimo"), QVariant::fromValue(qrOrcamento.valor_acrescimo));
        q.parametro(QStringLiteral("observacao"), qrOrcamento.observacao);
        q.parametro(QStringLiteral("nome_retirada"), qrOrcamento.nome_retirada);
        q.parametro(QStringLiteral("parcelas"), qrOrcamento.parcelas);
        q.parametro(QStringLiteral("condicao"), ChaveOuNula(qrOrcamento.id_condicaopgto));
        q.parametro(QStringLiteral("validade"), qrOrcamento.data_validade);
        q.parametro(QStringLiteral("tipo_fechamento"), qrOrcamento.tipo_fechamento);
        q.parametro(QStringLiteral("parcelado"), qrOrcamento.parcelado);
    };
    // The total follows the lines as they are in the database, whatever this screen read.
    const QString total = QStringLiteral("(select coalesce(sum(valor_total), 0) from orcamento_item where id_orcamento = :id "
                                         "and id_empresa = :emp) - cast(:desconto as numeric) + cast(:acrescimo as numeric)");
    // The first save needs no lock, as no other terminal can have this row yet. It stores
    // id_situacao 0, one of the two values escreverComTrava() accepts later. In the total,
    // coalesce gives 0 for a budget without lines; with lines of 100,00 and 50,00, a discount of
    // 10,00 and a surcharge of 5,00 it is 145,00.
    if (!qrOrcamento.gravado) {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        q.definirSQL(QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_cliente, data, id_usuario, valor_total, "
                                    "valor_desconto, valor_acrescimo, observacao, id_situacao, nome_retirada, parcelas, id_condicaopgto, "
                                    "data_validade, tipo_fechamento, parcelado) values (:id, :emp, :cli, :data, :usu, ")
                     + total
                     + QStringLiteral(", :desconto, :acrescimo, :observacao, 0, :nome_retirada, :parcelas, :condicao, :validade, "
                                      ":tipo_fechamento, :parcelado)"));
        vincular(q);
        q.executar();
        // Set after the insert has run. If executar() throws, the flag stays false and the next
        // attempt inserts again instead of updating a row that does not exist.
        qrOrcamento.gravado = true;
    } else if (!escreverComTrava([&](plat::Conexao& c) {
                   plat::Consulta q(&c);
                   q.definirSQL(QStringLiteral("update orcamento set id_cliente = :cli, data = :data, id_usuario = :usu, valor_total = ")
                                + total
                                + QStringLiteral(", valor_desconto = :desconto, valor_acrescimo = :acrescimo, observacao = :observacao, "
                                                 "nome_retirada = :nome_retirada, parcelas = :parcelas, id_condicaopgto = :condicao, "
                                                 "data_validade = :validade, tipo_fechamento = :tipo_fechamento, parcelado = :parcelado "
                                                 "where id_orcamento = :id and id_empresa = :emp and id_situacao in (0, 11)"));
                   vincular(q);
                   q.executar();
               })) {
        return false;
    }
    // Fetches the total the statement computed, since the value in memory may be older than the
    // lines in the database.
    recarregarItens();
    edNumero->setText(QString::number(qrOrcamento.id_orcamento));
    return true;
}

// Looks up the typed seller. An empty field is accepted here and just clears the name; the
// requirement to have a seller is enforced when saving. An unknown code is erased, so it can't
// reach lerCabecalhoDaTela().
void TfrmOrcamento::edVendedorExit()
{
    const QString texto = edVendedor->text().trimmed();
    if (texto.isEmpty()) {
        lbVendedor->clear();
        nome_vendedor.clear();
        return;
    }
    bool numero = false;
    const int codigo = texto.toInt(&numero);
    QString nome;
    // A number too large for an int makes toInt() fail, and the short-circuit then skips the query
    // and treats it as not registered.
    if (!numero || !RetornaValorSQLTexto(nome, QStringLiteral("select usu_002 from usuarios where usu_001 = :usu"), {}, false,
                                         {codigo})) {
        edVendedor->clear();
        lbVendedor->clear();
        nome_vendedor.clear();
        perguntaIcone(QStringLiteral("Vendedor não cadastrado"), edVendedor);
        return;
    }
    nome_vendedor = nome;
    lbVendedor->setText(nome);
}

void TfrmOrcamento::btBuscaVendedorClick()
{
    auto busca = TfrmBuscaRegistro::CreateForm(this, QStringLiteral("select usu_001,usu_002, usu_003 from usuarios   "), {0, 1, 2},
                                               {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Vendedor")}, 0, 1,
                                               QStringLiteral("sit_001=4 and b_funcao_vendedor=true "), 30, 400, false, QString(), false);
    // Both conditions are needed: the window was accepted and Tag says a record was chosen.
    // Otherwise the field keeps its previous code.
    if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1) {
        edVendedor->setText(plat::VariantTexto(busca->valor_retorno));
        edVendedorExit();
    }
}

// As for the seller, but the customer has to belong to the current company, and the credit limit
// is refreshed along with the name. The limit is shown for information; no check in this form
// compares it with the total.
void TfrmOrcamento::edClienteExit()
{
    const QString texto = edCliente->text().trimmed();
    if (texto.isEmpty()) {
        lbCliente->clear();
        nome_cliente.clear();
        lbLimite->setText(QStringLiteral("Limite de crédito:0.00"));
        return;
    }
    bool numero = false;
    const int codigo = texto.toInt(&numero);
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    q.definirSQL(QStringLiteral("select cli_002, limite_credito from clientes where cli_001 = :cli and emp_001 = :emp"));
    q.parametro(QStringLiteral("cli"), numero ? codigo : 0);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (!numero || q.vazia()) {
        edCliente->clear();
        lbCliente->clear();
        nome_cliente.clear();
        perguntaIcone(QStringLiteral("Cliente não cadastrado"), edCliente);
        return;
    }
    nome_cliente = q.texto(QStringLiteral("cli_002"));
    lbCliente->setText(nome_cliente);
    lbLimite->setText(QStringLiteral("Limite de crédito: R$") + plat::DinheiroTextoSemMilhar(q.decimal(QStringLiteral("limite_credito"))));
}

void TfrmOrcamento::btBuscaClienteClick()
{
    auto busca = TfrmBuscaRegistro::CreateForm(
        this, QStringLiteral("select cli_001, cli_002,limite_credito,emp_001 from clientes "), {0, 1, 2},
        {QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Límite de crédito")}, 0, 1,
        QStringLiteral("sit_001=4 and emp_001=") + QString::number(Projeto.iEmp), 800, 500, false, QString(), false);
    if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1) {
        edCliente->setText(plat::VariantTexto(busca->valor_retorno));
        edClienteExit();
    }
}

// Puts the price of the selected table into the entry row, replacing a price typed by hand. A
// product without a price in that table gets 0,00, which btInserirClick() refuses until a price is
// entered or another table is chosen.
void TfrmOrcamento::precificarEntrada()
{
    if (id_material <= 0)
        return;
    static const char* colunas[] = {"mat_008", "valor_tabela2", "valor_atacado"};
    Decimal preco;
    // A column name can't be bound as a parameter, so it is placed in the text; it comes from the
    // fixed array above. The clamp keeps the index within 0 to 2 and maps -1, a combo without a
    // selection, to mat_008. Index 2, for example, reads valor_atacado.
    RetornaValorSQLReal(preco,
                        QStringLiteral("select coalesce(%1, 0) from materiais where mat_001 = :mat and emp_001 = :emp")
                            .arg(QString::fromLatin1(colunas[std::clamp(cbTabelaPreco->currentIndex(), 0, 2)])),
                        {}, false, {id_material, Projeto.iEmp});
    edPreco->setText(plat::DinheiroTextoSemMilhar(preco));
    recalcularEntrada();
}

// Turns the typed code into a product of the company and prepares the entry row. Each successful
// run resets the quantity to 1 and the discount to 0,00 and fetches the price again, so values
// typed earlier in those fields are lost.
void TfrmOrcamento::edCodigoExit()
{
    const QString codigo = edCodigo->text().trimmed();
    if (codigo.isEmpty()) {
        limparEntrada();
        return;
    }
    plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
    // More than one product may carry the same mat_004; ordering by mat_001 with limit 1 takes the
    // lowest key, so the same code gives the same product every time. From here on the line is
    // identified by mat_001, kept in id_material.
    q.definirSQL(QStringLiteral("select mat_001, mat_003, mat_004 from materiais where mat_004 = :codigo and emp_001 = :emp "
                                "and sit_001 = 4 order by mat_001 limit 1"));
    q.parametro(QStringLiteral("codigo"), codigo);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    if (q.vazia()) {
        // Also forgets the previous product. Without this, an unknown code would leave its
        // id_material ready to be inserted.
        limparEntrada();
        perguntaIcone(QStringLiteral("Produto não encontrado"), edCodigo, QStringLiteral("Alerta"));
        return;
    }
    id_material = q.inteiro(QStringLiteral("mat_001"));
    edDescricao->setText(q.texto(QStringLiteral("mat_003")));
    edQtde->setText(QStringLiteral("1"));
    edDesconto->setText(QStringLiteral("0,00"));
    edPreco->setEnabled(estado == Estado::Editando && permite_alterar_valor_unitario);
    edDesconto->setEnabled(estado == Estado::Editando && permite_desconto);
    // Has to come last: it needs id_material for the query, and the total it recalculates uses the
    // quantity and discount set just above.
    precificarEntrada();
}

void TfrmOrcamento::btBuscaProdutoClick()
{
    auto busca = TfrmBuscaRegistro::CreateForm(
        this,
        QStringLiteral(" select m.mat_004  , m.mat_003 , m.mat_008 , m.valor_tabela2 , coalesce(stm.quantidade, 0.0) as quantidade from "
                       "materiais m  left join setor_estoque_material stm on stm.id_material=m.mat_001 and stm.id_empresa=m.emp_001 and "
                       "stm.id_setor=m.id_setor"),
        {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Preco á vista"), QStringLiteral("Preço á prazo"),
         QStringLiteral("Estoque atual")},
        0, 1, QStringLiteral("m.sit_001=4 and m.disponivel = true and m.emp_001=") + QString::number(Projeto.iEmp), 800, 500, false,
        QString(), true);
    if (plat::ExecModal(busca.get()) == QDialog::Accepted && busca->Tag == 1) {
        // The search lists mat_004, the code a user would type, so the result goes through
        // edCodigoExit() like typed text.
        edCodigo->setText(plat::VariantTexto(busca->valor_retorno));
        edCodigoExit();
    }
}

// Runs after each of the three fields and while some may still be empty. Quantity 2, price 10,50
// and discount 1,00 show 20,00; with the price missing, the total would be -1,00 until it is
// filled in.
void TfrmOrcamento::recalcularEntrada()
{
    edTotal->setText(plat::DinheiroTextoSemMilhar(TotalLinha(valorEntrada(edQtde), valorEntrada(edPreco), valorEntrada(edDesconto))));
}

// Checks the entry row, saves the header and then stores the line. The header save is a
// transaction of its own, so it remains even if the line is refused afterwards.
void TfrmOrcamento::btInserirClick()
{
    if (estado != Estado::Editando)
        return;
    const Decimal quantidade = valorEntrada(edQtde);
    const Decimal preco = valorEntrada(edPreco);
    const Decimal desconto = valorEntrada(edDesconto);
    if (id_material <= 0) {
        perguntaIcone(QStringLiteral("Produto não selecionado, Por favor informe o produto"), edCodigo);
        return;
    }
    // Covers zero as well as an empty or unreadable field, since valorEntrada() gives zero for
    // those.
    if (quantidade <= Decimal()) {
        perguntaIcone(QStringLiteral("Quantidade não selecionado, Por favor informe a quantidade"), edQtde);
        return;
    }
    if (preco <= Decimal()) {
        perguntaIcone(QStringLiteral("Preço não selecionado, Por favor informe o preço do produto"), edPreco);
        return;
    }
    if (desconto > preco) {
        perguntaIcone(QStringLiteral("O valor do desconto permitido é maior que o valor do produto, Por favor informe um valor permitido!"),
                      edDesconto);
        return;
    }
    // A new budget gets its row here. Without it, escreverComTrava() would find no row to lock and
    // refuse the first line.
    if (!acSalvarExecute())
        return;
    const bool gravou = escreverComTrava([&](plat::Conexao& c) {
        plat::Consulta q(&c);
        // Numbers the line after the highest existing one. The aggregate without "group by"
        // returns a row even for a budget with no lines, so the first gets 1. With items 1 and 3
        // left after a deletion, the next is 4. The lock on the budget row keeps two terminals
        // using this form from taking the same number.
        q.definirSQL(QStringLiteral(
            "insert into orcamento_item (id_orcamento, item, id_empresa, id_material, quantidade, valor_unitario, valor_total, "
            "valor_desconto, valor_acrescimo) select :id, coalesce(max(item), 0) + 1, :emp, :mat, :qtd, :preco, :total, :desconto, 0 "
            "from orcamento_item where id_orcamento = :id"));
        q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("mat"), id_material);
        q.parametro(QStringLiteral("qtd"), QVariant::fromValue(quantidade));
        q.parametro(QStringLiteral("preco"), QVariant::fromValue(preco));
        q.parametro(QStringLiteral("total"), QVariant::fromValue(TotalLinha(quantidade, preco, desconto)));
        q.parametro(QStringLiteral("desconto"), QVariant::fromValue(desconto));
        q.executar();
        // Runs in the same transaction as the insert, so lines and total change together. It works
        // from the stored discount and surcharge: lines adding up to 25,00 with a header discount
        // of 5,00 give 20,00.
        q.definirSQL(QStringLiteral("update orcamento set valor_total = (select coalesce(sum(valor_total), 0) from orcamento_item "
                                    "where id_orcamento = :id and id_empresa = :emp) - valor_desconto + valor_acrescimo "
                                    "where id_orcamento = :id and id_empresa = :emp"));
        q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.executar();
    });
    // Done even when the write was refused, so the user sees the lines and total as the other
    // terminal left them. In that case the entry row is kept and need not be typed again.
    recarregarItens();
    if (!gravou)
        return;
    limparEntrada();
    edCodigo->setFocus();
}

// Switching the price table acts on two things: the product waiting in the entry row, and the
// lines already stored. Outside editing the choice just stays selected, and edCodigoExit() uses it
// for the next product.
void TfrmOrcamento::cbTabelaPrecoChange()
{
    if (estado != Estado::Editando)
        return;
    precificarEntrada();
    // With no stored lines there is nothing to reprice, and a budget without a row would be
    // refused by escreverComTrava().
    if (!qrOrcamento.gravado || qrItens.isEmpty())
        return;
    static const char* colunas[] = {"mat_008", "valor_tabela2", "valor_atacado"};
    const QString coluna = QString::fromLatin1(colunas[std::clamp(cbTabelaPreco->currentIndex(), 0, 2)]);
    escreverComTrava([&](plat::Conexao& c) {
        // Lines whose product has no price in the new table keep theirs.
        plat::Consulta q(&c);
        // Replaces the unit price of each matching line, including one typed by hand, while
        // discount and surcharge keep their amounts. With quantity 3, new price 12,00, discount
        // 6,00 and no surcharge, the line becomes 30,00. The single arg() call fills all
        // occurrences of %1.
        q.definirSQL(QStringLiteral("update orcamento_item i set valor_unitario = m.%1, "
                                    "valor_total = i.quantidade * m.%1 + i.valor_acrescimo - i.valor_desconto "
                                    "from materiais m where m.mat_001 = i.id_material and m.emp_001 = i.id_empresa "
                                    "and i.id_orcamento = :id and i.id_empresa = :emp and coalesce(m.%1, 0) > 0")
                         .arg(coluna));
        q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.executar();
        q.definirSQL(QStringLiteral("update orcamento set valor_total = (select coalesce(sum(valor_total), 0) from orcamento_item "
                                    "where id_orcamento = :id and id_empresa = :emp) - valor_desconto + valor_acrescimo "
                                    "where id_orcamento = :id and id_empresa = :emp"));
        q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.executar();
    });
    // The result of the write is not needed: after a success this shows the new prices, after a
    // refusal the unchanged database state.
    recarregarItens();
}

// Deletes one line after confirmation and refreshes the total in the same transaction. There is no
// test of estado here; habilitar() keeps the button, and with it F3, disabled outside editing.
void TfrmOrcamento::acExcluirExecute()
{
    if (qrItens.isEmpty()) {
        perguntaIcone(QStringLiteral("Não existe item para ser excluído!"));
        return;
    }
    // currentRow() is -1 when no row is current, which becomes 0, the first line. The clamp needs
    // a non-empty list, since its upper bound would be -1 otherwise; the check above ensures that.
    const int linha = std::clamp(grdItens->currentRow(), 0, int(qrItens.size()) - 1);
    if (!plat::PerguntarSimNao(QStringLiteral("Alerta"), QStringLiteral("Deseja realmente excluir esse item?"), plat::Icone::Aviso))
        return;
    // The delete uses the stored item number, not the row position. After earlier deletions the
    // lines may be 1 and 3, and then the second row is item 3.
    const int item = qrItens.at(linha).item;
    escreverComTrava([&](plat::Conexao& c) {
        plat::Consulta q(&c);
        q.definirSQL(QStringLiteral("delete from orcamento_item where id_orcamento = :id and item = :item and id_empresa = :emp"));
        q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
        q.parametro(QStringLiteral("item"), item);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.executar();
        q.definirSQL(QStringLiteral("update orcamento set valor_total = (select coalesce(sum(valor_total), 0) from orcamento_item "
                                    "where id_orcamento = :id and id_empresa = :emp) - valor_desconto + valor_acrescimo "
                                    "where id_orcamento = :id and id_empresa = :emp"));
        q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.executar();
    });
    recarregarItens();
    limparEntrada();
}

// Removes the whole budget after confirmation. One that was never stored has no rows, so the
// database step is skipped and the screen is just cleared. When the write is refused, the budget
// stays open on the screen.
void TfrmOrcamento::acExcluirorcamentoExecute()
{
    if (estado == Estado::Fechado || qrOrcamento.id_orcamento <= 0) {
        perguntaIcone(QStringLiteral("Não existe orcamento para ser excluído!"));
        return;
    }
    if (!plat::PerguntarSimNao(kAtencao, QStringLiteral("Deseja realmente excluir esse orçamento?")))
        return;
    if (qrOrcamento.gravado && !escreverComTrava([&](plat::Conexao& c) {
            plat::Consulta q(&c);
            // Lines are deleted before the header, so none is left pointing to a budget that no
            // longer exists. Both deletes share the transaction, and the row lock keeps
            // id_situacao from changing between them.
            q.definirSQL(QStringLiteral("delete from orcamento_item where id_orcamento=:id_orcamento and id_empresa=:id_empresa "));
            q.parametro(QStringLiteral("id_orcamento"), qrOrcamento.id_orcamento);
            q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
            q.executar();
            q.definirSQL(QStringLiteral("delete from orcamento where id_orcamento = :id and id_empresa = :emp and id_situacao in (0, 11)"));
            q.parametro(QStringLiteral("id"), qrOrcamento.id_orcamento);
            q.parametro(QStringLiteral("emp"), Projeto.iEmp);
            q.executar();
        }))
        return;
    fecharOrcamento();
}

void TfrmOrcamento::acLocalizarExecute()
{
    TfrmConsultaorcamento f(this, 11, false, QStringLiteral("P"));
    // Opens the budget chosen in the list. Without a choice, the one already on the screen stays.
    if (plat::ExecModal(&f) == QDialog::Accepted && f.Tag == 1)
        abrirOrcamento(f.id_orcamentoretorno);
}

// Saves the budget and passes it on to the closing form by its number, which is why the data has
// to be in the database first. The entry row is not included: a product not yet inserted with "+"
// is not part of the budget.
void TfrmOrcamento::acFinalizarorcamentoExecute()
{
    if (qrItens.isEmpty()) {
        perguntaIcone(QStringLiteral("Não existe orçamento para fechar!"));
        return;
    }
    if (!acSalvarExecute())
        return;
    std::unique_ptr<TfrmOrcamentofechaorcamento> f;
    try {
        f = std::make_unique<TfrmOrcamentofechaorcamento>(this, qrOrcamento.id_orcamento, QStringLiteral("O"));
    } catch (const plat::EAbort&) {
        return;
    }
    plat::ExecModal(f.get());
    // Tag 1 reports that the closing was carried out, and the screen is cleared for the next
    // budget. With another value the budget stays open for further changes.
    if (f->Tag == 1)
        fecharOrcamento();
}

// Builds the receipt as text with printer tags. R is how many columns the paper has fewer than 48,
// and the widths are reduced by it. It prints what is in qrOrcamento and qrItens, so
// ImprimirOrcamento() refreshes those first. Names and notes go through TextoLivre or
// TextoLivreLinhas, unlike the tags written here.
QString TfrmOrcamento::TextoPOS(int R) const
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = QStringLiteral("</linha_simples>\r\n</ce>ORÇAMENTO\r\n</ae></linha_simples>\r\n");
    if (imprimir_fantasia) {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        q.definirSQL(QStringLiteral("select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = :emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        // Yields empty text when the company row is not found, so the heading prints with blank
        // fields instead of reading from an empty result.
        const auto campo = [&q](const char* c) { return q.vazia() ? QString() : q.texto(QString::fromLatin1(c)); };
        s += QStringLiteral("</ae>") + TextoLivre(campo("emp_003")) + crlf;
        // Widths 40 - R and 8 add up to the paper width: 48 for R = 0, and 32 + 8 = 40 for R = 8.
        s += TextoLivre(AlinharTexto(campo("cep_004"), QStringLiteral("E"), 40 - R) + AlinharTexto(campo("emp_007"), QStringLiteral("E"), 8))
             + crlf;
        s += TextoLivre(AlinharTexto(campo("cep_003"), QStringLiteral("E"), 48 - R)) + crlf;
        s += QStringLiteral("FONE: ") + TextoLivre(AlinharTexto(campo("emp_013"), QStringLiteral("E"), 40)) + crlf;
        s += QStringLiteral("</linha_simples>") + crlf;
    }
    s += QStringLiteral("</ae>Nro.: ") + QString::number(qrOrcamento.id_orcamento) + QStringLiteral(" Data: ")
         + qrOrcamento.data.toString(kFormatoData) + crlf;
    s += QStringLiteral("Cliente: ") + TextoLivre(nome_cliente) + crlf;
    s += QStringLiteral("Vendedor: ") + TextoLivre(nome_vendedor) + crlf;
    s += QStringLiteral("Valor Total: R$") + plat::DinheiroTextoSemMilhar(qrOrcamento.valor_total) + crlf;
    s += QStringLiteral("Desconto: R$") + plat::DinheiroTextoSemMilhar(qrOrcamento.valor_desconto) + crlf;
    s += QStringLiteral("Acréscimo: R$") + plat::DinheiroTextoSemMilhar(qrOrcamento.valor_acrescimo) + crlf;
    s += QStringLiteral("</linha_simples>") + crlf;
    // The fixed texts take 17 and 21 characters, so 10 - R spaces fill the line: 48 in total for R
    // = 0, and 2 spaces and 40 in total for R = 8. For R above 10 no space is added.
    s += QStringLiteral("Descrição do item") + QString(std::max(10 - R, 0), QLatin1Char(' ')) + QStringLiteral("Valor  Qtde.    Total")
         + crlf;
    s += QStringLiteral("</linha_simples>") + crlf;
    for (const TItemOrcamento& i : qrItens) {
        // The three number columns take 9 + 7 + 9 = 25 characters, leaving 23 - R for the
        // description. With R = 8 that is 15 + 25 = 40. Changing a width here means adjusting the
        // description width and the heading above.
        const QString colunas = AlinharNumero(plat::DinheiroTextoSemMilhar(i.valor_unitario), QStringLiteral("D"), 9)
                                + AlinharNumero(i.quantidade.paraTextoBrasil(3, false), QStringLiteral("D"), 7)
                                + AlinharNumero(plat::DinheiroTextoSemMilhar(i.valor_total), QStringLiteral("D"), 9);
        s += TextoLivreLinhas(QuebrarTextoColunas(i.mat_003, 23 - R, QString(), true, colunas)) + crlf;
    }
    s += QStringLiteral("</linha_simples>") + crlf;
    s += QStringLiteral("Validade do orçamento: ") + qrOrcamento.data_validade.toString(kFormatoData) + crlf;
    s += QStringLiteral("</linha_simples>") + crlf;
    if (!qrOrcamento.observacao.trimmed().isEmpty()) {
        s += QStringLiteral("Observações: ") + TextoLivreLinhas(qrOrcamento.observacao) + crlf;
        s += QStringLiteral("</linha_simples>") + crlf;
    }
    s += QStringLiteral("</corte_total>");
    return s;
}

// Asks for the number of copies when the setting allows it and repeats until it gets 1 to 3.
// Cancelling the question does not cancel the printing: one copy is made.
int TfrmOrcamento::NumeroVias()
{
    if (!escolher_numero_vias)
        return 1;
    for (;;) {
        fechamento::TfrmNumeroVias d(this);
        if (plat::ExecModal(&d) != QDialog::Accepted)
            return 1;
        bool ok = false;
        // Empty or non-numeric text leaves ok false and gets the same message as a number out of
        // range.
        const int n = d.edVias->text().trimmed().toInt(&ok);
        if (ok && n >= 1 && n <= 3)
            return n;
        plat::MostrarMensagem(kAtencao, QStringLiteral("Valor inválido! A quantidade de impressão deve ser de 1 até 3 vias!"),
                              plat::Icone::Informacao);
    }
}

// Describes the A4 version of the budget. Names in square brackets refer to r.variaveis in the
// title and summary and to the row fields in the detail band. valor_total and valor_desconto exist
// in both, for the budget and for the line.
plat::TRelatorio TfrmOrcamento::repOrcamento() const
{
    plat::TRelatorio r;
    r.nome = QStringLiteral("repOrcamento");
    r.pagina = plat::TPaginaRelatorio::A4();
    QString fantasia;
    if (imprimir_fantasia)
        RetornaValorSQLTexto(fantasia, QStringLiteral("select emp_003 from empresas where emp_001 = :emp"), {}, false, {Projeto.iEmp});
    r.variaveis = {{QStringLiteral("sNomeEmpresa"), fantasia},
                   {QStringLiteral("id_orcamento"), qrOrcamento.id_orcamento},
                   {QStringLiteral("cliente"), nome_cliente},
                   {QStringLiteral("vendedor"), nome_vendedor},
                   {QStringLiteral("data"), qrOrcamento.data.date()},
                   {QStringLiteral("valor_total"), QVariant::fromValue(qrOrcamento.valor_total)},
                   {QStringLiteral("valor_desconto"), QVariant::fromValue(qrOrcamento.valor_desconto)},
                   {QStringLiteral("valor_acrescimo"), QVariant::fromValue(qrOrcamento.valor_acrescimo)},
                   {QStringLiteral("validade"), qrOrcamento.data_validade},
                   {QStringLiteral("observacao"), qrOrcamento.observacao}};
    r.titulo = {TBanda{TCelula(QStringLiteral("ORÇAMENTO"), 0, plat::TAlinhamento::Centro)}.comNegrito().comFonte(14),
                TBanda{TCelula(QStringLiteral("[sNomeEmpresa]"), 120), TCelula(QStringLiteral("Nro.: [id_orcamento]"), 0,
                                                                               plat::TAlinhamento::Direita)}
                    .comNegrito(),
                TBanda{TCelula(QStringLiteral("Cliente: [cliente]"), 120), TCelula(QStringLiteral("Data: [data]"))},
                TBanda{TCelula(QStringLiteral("Vendedor: [vendedor]"), 120), TCelula(QStringLiteral("Valor Total: [valor_total:2]"))},
                TBanda{TCelula(QStringLiteral("Desconto: [valor_desconto:2]"), 120),
                       TCelula(QStringLiteral("Acréscimo: [valor_acrescimo:2]"))}
                    .comLinhaAbaixo()};
    // The widths of these columns have to match those of the detail band below (25, 70, 20, 25, 20
    // and 0), or headings and values no longer line up.
    r.cabecalhoColunas = {TBanda{TCelula(QStringLiteral("Código"), 25), TCelula(QStringLiteral("Produto"), 70),
                                 TCelula(QStringLiteral("Qtde."), 20, plat::TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Valor Unit."), 25, plat::TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Desconto"), 20, plat::TAlinhamento::Direita),
                                 TCelula(QStringLiteral("Total"), 0, plat::TAlinhamento::Direita)}
                              .comNegrito()
                              .comLinhaAbaixo()};
    r.detalhe = {TBanda{TCelula(QStringLiteral("[mat_004]"), 25), TCelula(QStringLiteral("[mat_003]"), 70),
                        TCelula(QStringLiteral("[quantidade:3]"), 20, plat::TAlinhamento::Direita),
                        TCelula(QStringLiteral("[valor_unitario:2]"), 25, plat::TAlinhamento::Direita),
                        TCelula(QStringLiteral("[valor_desconto:2]"), 20, plat::TAlinhamento::Direita),
                        TCelula(QStringLiteral("[valor_total:2]"), 0, plat::TAlinhamento::Direita)}};
    r.resumo = {TBanda{TCelula(QStringLiteral("Validade: [validade]"))}.comLinhaAcima(),
                TBanda{TCelula(QStringLiteral("Observações: [observacao]"))}};
    r.rodapePagina = {TBanda{TCelula(QStringLiteral("Página [PAGINA] de [PAGINAS]"), 0, plat::TAlinhamento::Direita)}.comFonte(7)};
    for (const TItemOrcamento& i : qrItens)
        r.adicionar({{QStringLiteral("mat_004"), i.mat_004},
                     {QStringLiteral("mat_003"), i.mat_003},
                     {QStringLiteral("quantidade"), QVariant::fromValue(i.quantidade)},
                     {QStringLiteral("valor_unitario"), QVariant::fromValue(i.valor_unitario)},
                     {QStringLiteral("valor_desconto"), QVariant::fromValue(i.valor_desconto)},
                     {QStringLiteral("valor_total"), QVariant::fromValue(i.valor_total)}});
    return r;
}

// Brings the record up to date, then prints it. While editing, the header is saved first and a
// refused save stops the printing; otherwise the budget is reread, so changes from another
// terminal appear on paper. Mode "G" opens the A4 preview, any other mode prints on the receipt
// printer.
void TfrmOrcamento::ImprimirOrcamento(const QString& modo_impressao)
{
    if (estado == Estado::Editando) {
        if (!acSalvarExecute())
            return;
    } else if (qrOrcamento.gravado) {
        abrirOrcamento(qrOrcamento.id_orcamento);
    }
    recarregarItens();
    if (qrItens.isEmpty()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não existem itens neste orçamento!"), plat::Icone::Informacao);
        return;
    }
    if (modo_impressao == QLatin1String("G")) {
        plat::VisualizarRelatorio(repOrcamento(), QString(), 1, this);
        return;
    }
    bool ok = false;
    // A missing or zero COLUNAS gives R = 0, the full 48-column layout. With 40 columns R is 8;
    // with 64 the difference would be -16 and is held at 0, so wider paper still gets the
    // 48-column layout.
    int colunas = LerConfigInteiro(QStringLiteral("COLUNAS"), plat::CaminhoPrograma(QStringLiteral("CONF/IMP_CAIXA.xml")), 0);
    ok = colunas > 0;
    const int R = ok ? std::max(48 - colunas, 0) : 0;
    const int vias = NumeroVias();
    // The printer has to be configured before Imprimir() is called. When that fails nothing is
    // printed, even though the number of copies has already been asked.
    if (!frmMenu || !frmMenu->ConfiguraImpressoraPOS(QStringLiteral("CAIXA")))
        return;
    // The text is built once and reused, so the copies are identical and the company data is
    // queried a single time.
    const QString texto = TextoPOS(R);
    for (int i = 0; i < vias; ++i)
        frmMenu->VOZaPosPrinter1->Imprimir(texto, false, true, true, 1);
}

// Opens the budget form modally, with id 0 for none preloaded, and destroys it on return. An
// EAbort from the constructor, such as a refused access confirmation, ends here without a message;
// other exceptions go on to the caller.
void ExecutarOrcamento(QWidget* owner, int id_orcamento)
{
    std::unique_ptr<TfrmOrcamento> f;
    try {
        f = std::make_unique<TfrmOrcamento>(owner, id_orcamento);
    } catch (const plat::EAbort&) {
        return;
    }
    plat::ExecModal(f.get());
}
