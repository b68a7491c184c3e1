#pragma once
// The product register's rules on the database, for the logged-in company (Projeto.iEmp): the code
// and save checks, the save itself (the key drawn under the key lock, the code checked again inside
// that transaction, the product with its size-name row), the composition rows, the fiscal lookups and
// the delete that becomes an inactivation. Each routine takes the connection it runs on.
#include <Decimal.h>
#include <Sql.h>

#include <QString>
#include <optional>
#include <stdexcept>

namespace produto {

// Another product of the company that holds a code.
struct TProdutoCodigo {
    int id = 0;
    QString descricao;
};

// The other product of the company with this code (mat_004); the product idProprio itself does not
// count (0 for a new product). None for an empty code.
std::optional<TProdutoCodigo> ProdutoComCodigo(plat::Conexao& c, const QString& codigo, int idProprio);
// "Este código já foi cadastrado para o produto: " with the other product's id and description.
QString MensagemCodigoRepetido(const TProdutoCodigo& outro);

// A code taken by another product, found inside the save's transaction (after the rollback).
class ECodigoRepetido : public plat::Erro {
public:
    explicit ECodigoRepetido(const TProdutoCodigo& outro);
    TProdutoCodigo outro;
};

// A save check that failed: its message and the column its field edits.
struct TFalhaProduto {
    QString mensagem;
    QString coluna;
};

// The save checks after the code's: empty code, empty description, the second code of another
// product, empty price, no category, no unit, no sector; the first that fails.
std::optional<TFalhaProduto> VerificarProduto(plat::Conexao& c, const plat::RegistroEditavel& produto);

// The company's largest product id plus one: the id a new product is shown with until it is saved.
int IdProposto(plat::Conexao& c);
// A new product's columns before the user types (the proposed id as its id and code).
void ValoresNovoProduto(plat::Conexao& c, plat::RegistroEditavel& produto);

// Saves the product (inserting or editing) and, when it is being edited, the company's size-name
// row, in one transaction. A new product draws its id under the key lock of (materiais, company) and
// takes it as its code when the code is still idProposto; an edit takes the same lock, locks its row
// and stamps the change. The code is checked again under the lock: ECodigoRepetido, nothing written.
// Returns the product's id.
int GravarProduto(plat::Conexao& c, plat::RegistroEditavel& produto, plat::RegistroEditavel* tamanhos,
                  int idProposto);

// Deletes the product; when it is used (by a sale line, a stock movement or a row whose key refuses
// the delete), false and nothing deleted.
bool ExcluirProduto(plat::Conexao& c, int idProduto);
void InativarProduto(plat::Conexao& c, int idProduto);

// A composition component: a product of the company found by its code.
struct TComponente {
    int idMaterial = 0;
    int codigo = 0;
    QString descricao;
    QString unidade;
    plat::Decimal custo;
};
std::optional<TComponente> BuscarComponente(plat::Conexao& c, const QString& codigo);
// A component quantity is above 0 and at most 999999.
bool QuantidadeComposicaoValida(const std::optional<plat::Decimal>& quantidade);
// The component in the product's composition with this quantity, replacing the row of the same
// component: one transaction.
void InserirItemComposicao(plat::Conexao& c, int idProduto, const TComponente& componente,
                           const plat::Decimal& quantidade);
void ExcluirItemComposicao(plat::Conexao& c, int idProduto, int idComposicao);

// The NCM in the tax-rate table; its CEST when the CEST table has one.
bool NcmExiste(plat::Conexao& c, const QString& ncm);

// The three fiscal presets: "Definir como Isento", "Definir como Tributado", "Definir como ST".
enum class TPresetFiscal { Isento, Tributado, ST };
void AplicarPresetFiscal(plat::RegistroEditavel& produto, TPresetFiscal preset);

}  // namespace produto

namespace ncm {

// The NCM register's checks of a new code: empty code, empty description, a code (trimmed) already
// in the table; the first that fails, with the column of its field ("ncm_codigo", "ncm_descricao").
std::optional<produto::TFalhaProduto> VerificarNcm(plat::Conexao& c, const QString& codigo, const QString& descricao);
// The code (trimmed) and its description into the table.
void InserirNcm(plat::Conexao& c, const QString& codigo, const QString& descricao);
void ExcluirNcm(plat::Conexao& c, const QString& codigo);

}  // namespace ncm
