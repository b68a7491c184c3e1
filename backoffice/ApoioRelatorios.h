#pragma once
// What the report forms share: their date and code fields, the customer search, the category
// choice and the product code lookup.
#include <QString>
#include <QVariant>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace relatorios {

// A date field in the Brazilian form, with its calendar.
QDateEdit* NovoCampoData(const char* nome);
// "Início" the first day of the current month, "Fim" today.
void PeriodoMesAtual(QDateEdit* inicio, QDateEdit* fim);
// A code field of up to `digitos` digits, its search button and its description label in one row.
QLineEdit* NovoCampoCodigo(const char* nome, int digitos);
QPushButton* NovoBotaoBusca(const char* nome);
QWidget* LinhaCodigo(QLineEdit* edit, QPushButton* busca, QLabel* rotulo);

// The customer search of the company (800 × 500): the chosen customer's code.
std::optional<QVariant> EscolherCliente(QWidget* sender);
// The search of the company's active products, with their stock in their own sector: the code.
std::optional<QVariant> EscolherProduto(QWidget* sender);
// "(TODAS)" (value 0), then the company's categories by name.
void PreencherCategorias(QComboBox* combo);
// The description of the company's product with that code (trimmed) in the label; a code that
// names none gives "Produto não encontrada(o)!". An empty code clears the label.
void MostrarDescricaoProduto(QLineEdit* codigo, QLabel* rotulo);

}  // namespace relatorios
