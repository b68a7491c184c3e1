/*
 * Builds the small input widgets of the report forms and answers their lookups of customers,
 * categories and products. The queries are limited to the company in Projeto.iEmp. A product code
 * chosen in the search is the same mat_004 that the description lookup later matches.
 */
#include "ApoioRelatorios.h"

#include "ApoioCadastros.h"
#include "Projeto.h"

#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace relatorios {

QDateEdit* NovoCampoData(const char* nome)
{
    auto* d = new QDateEdit;
    d->setObjectName(QString::fromLatin1(nome));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

void PeriodoMesAtual(QDateEdit* inicio, QDateEdit* fim)
{
    // Read once, so both ends come from the same day: on 17 May the period is 1 May to 17 May.
    const QDate hoje = plat::Hoje();
    inicio->setDate(QDate(hoje.year(), hoje.month(), 1));
    fim->setDate(hoje);
}

QLineEdit* NovoCampoCodigo(const char* nome, int digitos)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(digitos);
    e->setFixedWidth(90);
    // The validator is a child of the edit because setValidator takes no ownership. With digitos 6
    // the pattern is [0-9]{0,6}, which also accepts an empty field.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digitos)), e));
    return e;
}

QPushButton* NovoBotaoBusca(const char* nome)
{
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setObjectName(QString::fromLatin1(nome));
    b->setFixedWidth(30);
    return b;
}

QWidget* LinhaCodigo(QLineEdit* edit, QPushButton* busca, QLabel* rotulo)
{
    // The row has no parent yet, so the caller must place it. The layout makes the three widgets
    // its children, and the label's stretch of 1 gives it the spare width.
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit);
    h->addWidget(busca);
    h->addWidget(rotulo, 1);
    return w;
}

std::optional<QVariant> EscolherCliente(QWidget* sender)
{
    // No condition on sit_001 here: customers of every status are listed, with the status as a
    // column.
    return cadastros::EscolherRegistro(
        sender, QStringLiteral(" select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes "), {0, 1, 2, 3, 4},
        {QStringLiteral("Código"), QStringLiteral("Cliente"), QStringLiteral("Telefone 1"), QStringLiteral("Telefone 2"),
         QStringLiteral("Status")},
        1, QStringLiteral(" emp_001=") + QString::number(Projeto.iEmp));
}

std::optional<QVariant> EscolherProduto(QWidget* sender)
{
    // The stock is read from the product's own sector (m.id_setor); a product with no row there
    // shows 0 instead of null.
    return cadastros::EscolherRegistro(
        sender,
        QStringLiteral("select m.mat_004, m.mat_003, c.cat_002, coalesce((select se.quantidade from setor_estoque_material se"
                       " where se.id_empresa = m.emp_001 and se.id_material = m.mat_001 and se.id_setor = m.id_setor), 0)"
                       " as estoque, u.uni_003, m.mat_008 from materiais m"
                       " left join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001"
                       " left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001 "),
        {0, 1, 2, 3, 4, 5},
        {QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Categoria"), QStringLiteral("Qtd. Estoque"),
         QStringLiteral("Unidade"), QStringLiteral("Preço")},
        1, QStringLiteral(" m.emp_001=") + QString::number(Projeto.iEmp) + QStringLiteral(" and m.sit_001 = 4"));
}

void PreencherCategorias(QComboBox* combo)
{
    // The combo is not cleared first, so it must come in empty or the entries are doubled.
    combo->addItem(QStringLiteral("(TODAS)"), 0);
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select cat_001, cat_002 from categoria where emp_001 = :emp order by cat_002"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.abrir();
    for (; !q.fim(); q.proximo())
        combo->addItem(q.texto(QStringLiteral("cat_002")), q.inteiro(QStringLiteral("cat_001")));
}

void MostrarDescricaoProduto(QLineEdit* codigo, QLabel* rotulo)
{
    // Cleared before the lookup, so a code that fails never keeps the previous product's name
    // beside it.
    rotulo->clear();
    const QString texto = codigo->text().trimmed();
    if (texto.isEmpty())
        return;
    plat::Consulta q;
    q.definirSQL(QStringLiteral("select mat_003 from materiais where emp_001 = :emp and mat_004 = :codigo"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    // Bound as text, not as a number, so leading zeros count in the comparison.
    q.parametro(QStringLiteral("codigo"), texto);
    q.abrir();
    if (q.vazia())
        plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Produto não encontrada(o)!"), plat::Icone::Aviso);
    else
        rotulo->setText(q.texto(QStringLiteral("mat_003")));
}

}  // namespace relatorios
