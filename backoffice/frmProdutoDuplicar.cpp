/*
 * Builds a dialog that copies one product into a new one and hands the result to DuplicarProduto.
 * A hidden product form holds the source row: the constructor fills the fields from it, and
 * btConfirmaClick reads its type for the price check and passes its columns on. Edits of cost,
 * sale price, margin or yield run calculomargem, which shares the calculando_valores flag with the
 * constructor, so that filling the fields by code starts no recalculation. On success id_novo is
 * set and the dialog is accepted; on a refusal it stays open.
 */
#include "frmProdutoDuplicar.h"

#include "ApoioCadastros.h"
#include "EdicaoNumero.h"
#include "Projeto.h"
#include "CadastroProduto.h"
#include "DuplicacaoProduto.h"
#include "RotinasBanco.h"
#include "frmDetalheProduto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

}  // namespace

TfrmProdutoDuplicar::TfrmProdutoDuplicar(QWidget* sender, int id_material) : TfrmModelo(sender), m_idOrigem(id_material)
{
    setObjectName(QStringLiteral("frmProdutoDuplicar"));
    setWindowTitle(QStringLiteral("Duplicar Produto"));
    m_produto = std::make_unique<TfrmDetalheProduto>(this, id_material);
    m_produto->hide();
    // A null mat_001 means the source row was not loaded. Abort leaves the constructor here,
    // before a field exists, and the hidden form is released with the member that owns it.
    if (m_produto->Valor(QStringLiteral("mat_001")).isNull()) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Produto não encontrado!"), plat::Icone::Informacao);
        plat::Abort();
    }

    auto* layout = new QFormLayout(pnPrincipal);
    edCodigo = cadastros::NovoCampo(layout, QStringLiteral("edCodigo"), QStringLiteral("Código"));
    edCodigo->setMaxLength(50);
    edDescricao = cadastros::NovoCampo(layout, QStringLiteral("edDescricao"), QStringLiteral("Descrição"));
    edDescricao->setMaxLength(100);
    const auto numero = [&](const char* nome, const QString& rotulo, int casas) {
        auto* e = new TEdicaoNumero(pnPrincipal, casas, false);
        e->setObjectName(QString::fromLatin1(nome));
        layout->addRow(rotulo, e);
        return e;
    };
    // The stock quantity takes three decimal places, the money and percentage fields two.
    edQtdeEstoque = numero("edQtdeEstoque", QStringLiteral("Qtde. Estoque"), 3);
    edCusto = numero("edCusto", QStringLiteral("Valor de Custo"), 2);
    edVenda = numero("edVenda", QStringLiteral("Valor de Venda"), 2);
    edPrazo = numero("edPrazo", QStringLiteral("Valor a prazo"), 2);
    edLucro = numero("edLucro", QStringLiteral("Lucro (%)"), 2);
    edAtacado = numero("edAtacado", QStringLiteral("Valor atacado"), 2);
    edRendimento = numero("edRendimento", QStringLiteral("Rendimento (%)"), 2);
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // These three recalculate with "V", which may change the sale price; the sale price itself
    // uses "P", which may change the margin. The price a prazo and the wholesale price are not
    // linked to anything.
    for (TEdicaoNumero* e : {edCusto, edLucro, edRendimento})
        connect(e, &QLineEdit::textChanged, this, [this] { calculomargem(QStringLiteral("V")); });
    connect(edVenda, &QLineEdit::textChanged, this, [this] { calculomargem(QStringLiteral("P")); });
    // Enter moves on; a click in a price selects its text.
    const QList<QLineEdit*> ordem = {edCodigo, edDescricao, edQtdeEstoque, edCusto, edVenda,
                                     edPrazo,  edLucro,     edAtacado,     edRendimento};
    for (int i = 0; i < ordem.size(); ++i) {
        // The last field, edRendimento, has no successor, so Enter there goes to the confirm
        // button. The pointer is captured by value because this variable ends with each turn of
        // the loop.
        QLineEdit* proximo = i + 1 < ordem.size() ? ordem.at(i + 1) : nullptr;
        connect(ordem.at(i), &QLineEdit::returnPressed, this, [this, proximo] {
            if (proximo)
                proximo->setFocus();
            else
                btConfirma->setFocus();
        });
    }

    // The connections above are already live, so the flag must be up while the fields are filled.
    // Otherwise setting the cost with the margin still at 0 would recalculate the sale price.
    calculando_valores = true;
    edCodigo->setText(QString::number(produto::IdProposto(*plat::Conexao::ouPrincipal(nullptr))));
    edDescricao->setText(m_produto->Valor(QStringLiteral("mat_003")).toString());
    // Stock, margin, wholesale price and yield start at 0 instead of taking the source's values.
    edQtdeEstoque->definirValor(Decimal());
    edCusto->definirValor(plat::VariantDecimal(m_produto->Valor(QStringLiteral("mat_012"))));
    edVenda->definirValor(plat::VariantDecimal(m_produto->Valor(QStringLiteral("mat_008"))));
    edPrazo->definirValor(plat::VariantDecimal(m_produto->Valor(QStringLiteral("valor_tabela2"))));
    edLucro->definirValor(Decimal());
    edAtacado->definirValor(Decimal());
    edRendimento->definirValor(Decimal());
    calculando_valores = false;
    DefinirTamanho(460, 360);
}

// Defined here because the header only forward-declares TfrmDetalheProduto, and the unique_ptr
// needs the complete type to delete it.
TfrmProdutoDuplicar::~TfrmProdutoDuplicar() = default;

void TfrmProdutoDuplicar::calculomargem(const QString& tipo_calculo)
{
    // Writing a field below fires textChanged, which leads back here. Without this exit a price
    // set from the margin would in turn reset the margin from the price.
    if (calculando_valores)
        return;
    calculando_valores = true;
    const produto::TPrecoMargem r =
        produto::CalculoMargemDuplicacao(tipo_calculo, edCusto->valor(), edVenda->valor(), edLucro->valor());
    // A field is written only when its value differs, so text the user is typing is not
    // reformatted without need.
    if (r.venda != edVenda->valor())
        edVenda->definirValor(r.venda);
    if (r.margem != edLucro->valor())
        edLucro->definirValor(r.margem);
    calculando_valores = false;
}

int TfrmProdutoDuplicar::btConfirmaClick()
{
    // Shows the reason, puts the focus on the field to correct and yields 0, so a check can leave
    // the method with a single return.
    const auto recusar = [](const QString& texto, QWidget* campo) {
        plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
        campo->setFocus();
        return 0;
    };
    const QString codigo = edCodigo->text().trimmed();
    if (codigo.isEmpty())
        return recusar(QStringLiteral("Código não informado!"), edCodigo);
    if (edDescricao->text().trimmed().isEmpty())
        return recusar(QStringLiteral("Descrição não informada!"), edDescricao);
    // A sale price of 0.00 is refused and 0.01 passes. A source of type "I" may be copied without
    // a price.
    if (edVenda->valor() < Decimal::deTexto(u"0.01") &&
        m_produto->Valor(QStringLiteral("tipo")).toString().trimmed() != QLatin1String("I"))
        return recusar(QStringLiteral("Valor de venda não informado!"), edVenda);
    if (const auto outro = produto::DescricaoProdutoComCodigo(*plat::Conexao::ouPrincipal(nullptr), codigo))
        return recusar(produto::MensagemCodigoDuplicado(*outro), edCodigo);

    produto::TDuplicacao d;
    d.codigo = edCodigo->text();
    d.descricao = edDescricao->text();
    d.estoque = edQtdeEstoque->valor();
    d.custo = edCusto->valor();
    d.venda = edVenda->valor();
    d.prazo = edPrazo->valor();
    d.margem = edLucro->valor();
    d.atacado = edAtacado->valor();
    d.rendimento = edRendimento->valor();
    // Gathers the source row by column name, so a column added to the detail query reaches
    // DuplicarProduto without a change here.
    QVariantMap origem;
    for (const QString& coluna : m_produto->qrDetalhe->colunas())
        origem.insert(coluna, m_produto->Valor(coluna));
    int id = 0;
    try {
        id = produto::DuplicarProduto(*plat::Conexao::ouPrincipal(nullptr), origem, d);
    } catch (const produto::ECodigoDuplicado& e) {
        // The check above ran before the write, so a code found taken only during the write ends
        // in the same refusal, with the focus back on the code.
        return recusar(e.mensagem(), edCodigo);
    } catch (const plat::Erro& e) {
        // Nothing was written; the form stays open for another try.
        plat::MostrarMensagem(kAtencao, e.mensagem(), plat::Icone::Erro);
        return 0;
    }
    // Set before accept, so the id is ready when the caller resumes after the dialog closes.
    id_novo = id;
    accept();
    return id;
}

void TfrmProdutoDuplicar::btCancelarClick()
{
    reject();
}
