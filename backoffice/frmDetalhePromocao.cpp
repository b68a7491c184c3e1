/*
 * Lays out and runs the form for one promotion, on top of the simple register base whose record
 * qrCadastro holds the column values. The constructor builds the edits and check boxes, binds them
 * to columns and ends with RegistroMontado. EstadoMudou turns the record and the form state into
 * the status text, the caption of the switch button and the looked-up names, and the status switch
 * ends in it too. AntesGravar stops a save whose discount is out of range. Status 4 means active
 * throughout.
 */
#include "frmDetalhePromocao.h"

#include "ApoioCadastros.h"
#include "Projeto.h"
#include "RotinasBanco.h"

#include <Abortar.h>
#include <Decimal.h>
#include <Mensagens.h>

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

using plat::Decimal;

namespace {

// Pairs of column name and caption. The position ties a row to its check box in ckDias, so both
// constructor loops must walk the same order. Those loops count to a literal 7 (5 for kTipos)
// while NovoRegistro walks the whole table, so a new row also needs the loop limits raised to get
// a box.
const char* const kDias[][2] = {{"dia_seg", "Segunda"}, {"dia_ter", "Terça"},  {"dia_qua", "Quarta"}, {"dia_qui", "Quinta"},
                                {"dia_sex", "Sexta"},   {"dia_sab", "Sábado"}, {"dia_dom", "Domingo"}};
const char* const kTipos[][2] = {{"tipo_mesa", "Mesa"},
                                 {"tipo_delivery", "Delivery"},
                                 {"tipo_comanda", "Comanda"},
                                 {"tipo_balcao", "Balcão"},
                                 {"tipo_pdv", "PDV"}};

// A code edit with its search button and the name found beside it.
QLineEdit* campoBusca(QFormLayout* layout, const QString& rotulo, QPushButton*& botao, QLabel*& nome)
{
    // The widgets start without a parent: addRow takes over this line's layout, and they become
    // children of pnPrincipal once the form layout joins the main one. The button and the label go
    // back through the reference parameters, which fill the caller's members.
    auto* linha = new QHBoxLayout;
    auto* e = new QLineEdit;
    // Accepts digits only, and also an empty text, so a category or product can be cleared again.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(90);
    botao = new QPushButton(QStringLiteral("..."));
    botao->setMaximumWidth(30);
    nome = new QLabel;
    linha->addWidget(e);
    linha->addWidget(botao);
    linha->addWidget(nome, 1);
    layout->addRow(rotulo, linha);
    return e;
}

}  // namespace

TfrmDetalhePromocao::TfrmDetalhePromocao(QWidget* sender, const QString& nome_campo_chave,
                                         const QString& nome_campo_status, int id_tabela, bool permite_novo,
                                         bool permite_editar, bool permite_excluir)
    : TfrmModeloCadastroSimples(sender, QStringLiteral("promocao"), QStringLiteral("id_empresa"), nome_campo_chave,
                                nome_campo_status, id_tabela, permite_novo, permite_editar, permite_excluir)
{
    setObjectName(QStringLiteral("frmDetalhePromocao"));
    setWindowTitle(QStringLiteral("Promoção de Venda"));
    // Asked before any widget of this form exists, so a refusal leaves the constructor with
    // nothing built on the panel.
    if (!cadastros::ConfirmacaoSenha(QStringLiteral("b_acesso_promocao"), id_usuario_promocao))
        plat::Abort();

    auto* principal = new QVBoxLayout(pnPrincipal);
    auto* campos = new QFormLayout;
    edDescricao = cadastros::NovoCampo(campos, QStringLiteral("edDescricao"), QStringLiteral("Descrição"));
    edDescricao->setMaxLength(100);
    edDesconto = cadastros::NovoCampo(campos, QStringLiteral("edDesconto"), QStringLiteral("Desconto"));
    edCategoria = campoBusca(campos, QStringLiteral("Categoria"), btBuscaCategoria, lbCategoria);
    edProduto = campoBusca(campos, QStringLiteral("Produto"), btBuscaProduto, lbProduto);
    lbSituacao = new QLabel;
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    campos->addRow(QStringLiteral("Status"), lbSituacao);
    principal->addLayout(campos);

    auto* grupos = new QHBoxLayout;
    auto* gbDias = new QGroupBox(QStringLiteral("Dias ativos"));
    auto* ld = new QGridLayout(gbDias);
    for (int i = 0; i < 7; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(kDias[i][1]));
        ckDias << c;
        // Four boxes to a row: Sunday, index 6, lands in row 1, column 2. The sale types below use
        // three to a row, which puts PDV, index 4, in row 1, column 1.
        ld->addWidget(c, i / 4, i % 4);
    }
    auto* gbTipos = new QGroupBox(QStringLiteral("Tipo de venda"));
    auto* lt = new QGridLayout(gbTipos);
    for (int i = 0; i < 5; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(kTipos[i][1]));
        ckTipos << c;
        lt->addWidget(c, i / 3, i % 3);
    }
    grupos->addWidget(gbDias);
    grupos->addWidget(gbTipos);
    principal->addLayout(grupos);
    mmObservacao = new QPlainTextEdit;
    principal->addWidget(new QLabel(QStringLiteral("Observações")));
    principal->addWidget(mmObservacao);

    btAtivacao = NovoBotao(QStringLiteral("btAtivacao"), QStringLiteral("Desativar promoção"));
    connect(btAtivacao, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAtivacaoClick(); }); });
    connect(btBuscaCategoria, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btBuscaCategoriaClick(); }); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btBuscaProdutoClick(); }); });
    connect(edCategoria, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { AtualizarDescricoes(); }); });
    connect(edProduto, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { AtualizarDescricoes(); }); });

    // The discount is typed over: entering its edit selects the whole text.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        // A mouse click moves the focus first and then places the cursor, which would drop a
        // selection made right here. The zero timer runs after that click is handled, and having
        // edDesconto as its context cancels it if the edit is gone.
        if (agora == edDesconto)
            QTimer::singleShot(0, edDesconto, [this] { edDesconto->selectAll(); });
    });
    VincularCampo(QStringLiteral("descricao"), edDescricao, QStringLiteral("Descrição"), true);
    VincularCampo(QStringLiteral("desconto"), edDesconto, QStringLiteral("Desconto"), true, TTipoValor::Decimal);
    VincularCampo(QStringLiteral("id_categoria"), edCategoria, QStringLiteral("Categoria"), false, TTipoValor::Inteiro);
    VincularCampo(QStringLiteral("id_produto"), edProduto, QStringLiteral("Produto"), false, TTipoValor::Inteiro);
    for (int i = 0; i < 7; ++i)
        VincularCampo(QString::fromLatin1(kDias[i][0]), ckDias.at(i), QString::fromUtf8(kDias[i][1]), false,
                      TTipoValor::Logico);
    for (int i = 0; i < 5; ++i)
        VincularCampo(QString::fromLatin1(kTipos[i][0]), ckTipos.at(i), QString::fromUtf8(kTipos[i][1]), false,
                      TTipoValor::Logico);
    VincularCampo(QStringLiteral("observacao"), mmObservacao, QStringLiteral("Observações"));
    EditsValidacao << btBuscaCategoria << btBuscaProduto << btAtivacao;
    DefinirTamanho(640, 400);
    // Stays last: the fields are bound and btAtivacao exists by now. Calls made from this body
    // reach the overrides of this class, whereas those from the base constructor would still run
    // the base's own versions.
    RegistroMontado();
}

// Anything but 4 becomes 4, so 3 and also an unset 0 switch to active, and only 4 gives 3.
int TfrmDetalhePromocao::SituacaoAlternada(int situacao)
{
    return situacao == 4 ? 3 : 4;
}

QString TfrmDetalhePromocao::TextoSituacao(int situacao)
{
    return situacao == 4 ? QStringLiteral("ATIVO(A)") : QStringLiteral("INATIVO(A)");
}

// Gives each day and sale type an explicit false, so a new promotion starts with none of them
// ticked.
void TfrmDetalhePromocao::NovoRegistro()
{
    for (const auto& d : kDias)
        qrCadastro->definir(QString::fromLatin1(d[0]), false);
    for (const auto& t : kTipos)
        qrCadastro->definir(QString::fromLatin1(t[0]), false);
}

void TfrmDetalhePromocao::btAtivacaoClick()
{
    const TEstado e = Estado();
    if (e != TEstado::Editando && e != TEstado::Inserindo)
        return;
    const int situacao = SituacaoAlternada(plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_situacao"))));
    qrCadastro->definir(QStringLiteral("id_situacao"), situacao);
    // Set before EstadoMudou, which shows this text but does not work it out again during an edit
    // or an insertion.
    m_descSituacao = TextoSituacao(situacao);
    EstadoMudou();
}

void TfrmDetalhePromocao::AntesGravar()
{
    // Zero is tested apart from the range because it gets its own message. What passes is above 0
    // and up to 100: 100 is accepted, while 100.01 and -5 are refused. Each refusal puts the focus
    // back on the discount and aborts, so the code after this hook is not reached.
    if (plat::VariantDecimal(qrCadastro->valor(QStringLiteral("desconto"))).ehZero()) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Informe o desconto da promoção!"),
                              plat::Icone::Informacao);
        edDesconto->setFocus();
        plat::Abort();
    }
    const Decimal desconto = plat::VariantDecimal(qrCadastro->valor(QStringLiteral("desconto")));
    if (desconto < Decimal(0) || desconto > Decimal(100)) {
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("O valor do campo Desconto não é válido!"),
                              plat::Icone::Aviso);
        edDesconto->setFocus();
        plat::Abort();
    }
}

void TfrmDetalhePromocao::EstadoMudou()
{
    // The button is created late in the constructor, so a state change arriving earlier has
    // nothing to paint yet.
    if (!btAtivacao)
        return;
    const int situacao = TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(QStringLiteral("id_situacao"))) : 0;
    const TEstado estado = Estado();
    if (!TemRegistro()) {
        m_descSituacao.clear();
    } else if (estado == TEstado::Navegando) {
        // Cleared before the query so that a lookup without a result does not leave the previous
        // record's status on show.
        m_descSituacao.clear();
        RetornaValorSQLTexto(m_descSituacao, QStringLiteral("select fn_situacoes(:situacao)"), {}, false, {situacao});
    } else if (estado == TEstado::Inserindo && m_estadoMostrado != TEstado::Inserindo) {
        // Only on entering the insertion. If the switch is then pressed with status 4, the record
        // gets 3 and the text "INATIVO(A)"; the next pass finds m_estadoMostrado already at
        // Inserindo and keeps that text. While editing no branch applies, so the text from
        // browsing stays.
        m_descSituacao = QStringLiteral("ATIVA");
    }
    m_estadoMostrado = TemRegistro() ? estado : TEstado::Fechado;
    lbSituacao->setText(m_descSituacao);
    btAtivacao->setText(situacao == 4 ? QStringLiteral("Desativar promoção") : QStringLiteral("Ativar promoção"));
    AtualizarDescricoes();
}

// Both lookups are limited to the current company, so a code that exists only in another one
// counts as not found. An unknown code is wiped from its edit together with the name, while an
// empty edit just clears the name. Status is not checked here: the typed code of an inactive
// category still shows its name.
void TfrmDetalhePromocao::AtualizarDescricoes()
{
    const auto buscar = [](QLineEdit* edit, QLabel* rotulo, const QString& sql) {
        QString nome;
        if (edit->text().trimmed().isEmpty()) {
            rotulo->clear();
        } else if (RetornaValorSQLTexto(nome, sql, {}, false, {edit->text().trimmed().toInt(), Projeto.iEmp})) {
            rotulo->setText(nome);
        } else {
            edit->clear();
            rotulo->clear();
        }
    };
    buscar(edCategoria, lbCategoria, QStringLiteral("select cat_002 from categoria where cat_001 = :id and emp_001 = :emp"));
    buscar(edProduto, lbProduto, QStringLiteral("select mat_003 from materiais where mat_001 = :id and emp_001 = :emp"));
}

void TfrmDetalhePromocao::btBuscaCategoriaClick()
{
    const TEstado e = Estado();
    if (e != TEstado::Editando && e != TEstado::Inserindo)
        return;
    const auto escolhido = cadastros::EscolherRegistro(
        this, QStringLiteral("select cat_001, cat_002, fn_situacoes(sit_001) as status from categoria"), {0, 1, 2},
        {QStringLiteral("Código"), QStringLiteral("Categoria"), QStringLiteral("Status")}, 1,
        QStringLiteral("emp_001 = :id_empresa and sit_001 = 4"));
    // Without a choice the edit keeps its code. setText does not emit editingFinished, so the name
    // has to be refreshed by hand.
    if (escolhido) {
        edCategoria->setText(plat::VariantTexto(*escolhido));
        AtualizarDescricoes();
    }
}

void TfrmDetalhePromocao::btBuscaProdutoClick()
{
    const TEstado e = Estado();
    if (e != TEstado::Editando && e != TEstado::Inserindo)
        return;
    // Narrower than typing a code: the list offers just active products of the company that are
    // also marked disponivel.
    const auto escolhido = cadastros::EscolherRegistro(
        this, QStringLiteral("select mat_001, mat_003, mat_008, fn_situacoes(sit_001) as status from materiais"),
        {0, 1, 2, 3},
        {QStringLiteral("Código"), QStringLiteral("Descricao"), QStringLiteral("Preco"), QStringLiteral("Status")}, 1,
        QStringLiteral("emp_001 = :id_empresa and sit_001 = 4 and disponivel"));
    if (escolhido) {
        edProduto->setText(plat::VariantTexto(*escolhido));
        AtualizarDescricoes();
    }
}
