#pragma once
// What the registers of suppliers, districts, cities, accounts, payments, customers and users look
// up and check, without their screens: each takes the connection (the main one when none is given).
#include <Sql.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace cadastro {

// The register's next key as a provisional code shown before saving: the largest key plus one
// within the company (every row when campoEmpresa is empty). The key stored is drawn again at save.
int CodigoProvisorio(const QString& tabela, const QString& campoChave, const QString& campoEmpresa, int idEmpresa,
                     plat::Conexao* c = nullptr);

// The first row of the company whose document has the same digits as `documento`, as its id and
// name joined by " - "; empty when there is none or the document has no digits. Punctuation is
// ignored on both sides and the digits are compared whole.
QString FornecedorComDocumento(const QString& coluna, const QString& documento, int idEmpresa,
                               plat::Conexao* c = nullptr);
QString ClienteComDocumento(const QString& documento, int idEmpresa, plat::Conexao* c = nullptr);
// The customer look-up's text, with :id_empresa and :documento (the digits).
QString SqlClienteComDocumento();

// A new city's state: the state of the company's own city, or 26 when the company has none.
int EstadoNovaCidade(int idEmpresa, plat::Conexao* c = nullptr);
// Whether an address of a customer, supplier, company or postal code names the city.
bool CidadeEmUso(int id_cidade, plat::Conexao* c = nullptr);
// Whether a customer of the company lives in the district.
bool BairroEmUso(int idEmpresa, int id_bairro, plat::Conexao* c = nullptr);

// The due days of a payment condition's instalments: k = 1 … numero, (0 with an entry, else the
// period) + (k − 1) × period. Nothing for no instalments.
QList<int> GerarParcelas(int numero, int periodicidade, bool entrada);

// The name of the company's active chart-of-accounts entry or supplier; empty when there is none.
QString DescricaoConta(int id_conta, int idEmpresa, plat::Conexao* c = nullptr);
QString NomeFornecedorAtivo(int id_fornecedor, int idEmpresa, plat::Conexao* c = nullptr);

// Whether another user (any but id_usuario) has the login, compared trimmed and in upper case.
bool LoginEmUso(const QString& login, int id_usuario, plat::Conexao* c = nullptr);
// The rights and functions of a user: the boolean columns of usuarios, in table order.
QStringList ColunasPermissao(plat::Conexao* c = nullptr);

}  // namespace cadastro
