/*
 * Opens search windows for the records an outgoing invoice refers to and returns the value picked.
 * Each public function supplies a query, the columns to show, their captions and a filter, and the
 * local buscar runs the common search form with them. An invalid QVariant means nothing was
 * picked, so callers should test for it before using the result. The filters carry the placeholder
 * :id_empresa as plain text; nothing here gives it a value.
 */
#include "BuscaNotaSaida.h"

#include <frmBuscaRegistro.h>

#include <Modal.h>

namespace notasaida {

namespace {

// visiveis holds zero-based positions in the select list, and legendas names those visible columns
// in the same order, so both lists need the same length.
QVariant buscar(QWidget* sender, const QString& sql, const QList<int>& visiveis, const QStringList& legendas,
                const QString& filtro, int largura = 0, int altura = 0, bool produto = false)
{
    auto f = TfrmBuscaRegistro::CreateForm(sender, sql, visiveis, legendas, 0, 0, filtro, largura, altura, false,
                                           QString(), produto);
    plat::ExecModal(f.get());
    // Tag 1 marks a pick. The value is taken while the form still exists, as f goes away on
    // return.
    if (f->Tag != 1)
        return {};
    return f->valor_retorno;
}

// The captions contain accented letters, so they are decoded as UTF-8 rather than Latin-1.
QStringList L(std::initializer_list<const char*> textos)
{
    QStringList r;
    for (const char* t : textos)
        r << QString::fromUtf8(t);
    return r;
}

}  // namespace

// somente_ativos adds sit_001 = 4 to the company filter; without it customers in any situation are
// listed, and the Status column tells them apart.
QVariant BuscarCliente(QWidget* sender, bool somente_ativos)
{
    return buscar(sender,
                  QStringLiteral("select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) as status from clientes"),
                  {0, 1, 2, 3, 4}, L({"Código", "Cliente", "Telefone 1", "Telefone 2", "Status"}),
                  somente_ativos ? QStringLiteral("emp_001 = :id_empresa and sit_001 = 4") : QStringLiteral("emp_001 = :id_empresa"),
                  800, 500);
}

QVariant BuscarTransportador(QWidget* sender)
{
    // A tipo_pessoa other than 'J', null included, is shown as "Física".
    return buscar(sender,
                  QStringLiteral("select id_fornecedor, nome_fantasia, razao_social, case when tipo_pessoa = 'J' then "
                                 "'Jurídica' else 'Física' end as tipo, fn_situacoes(id_situacao) as status from fornecedor"),
                  {0, 1, 2, 3, 4}, L({"Código", "Fornecedor", "Razão Social", "Tipo", "Status"}),
                  QStringLiteral("id_empresa = :id_empresa and id_situacao = 4"));
}

QVariant BuscarCfop(QWidget* sender)
{
    return buscar(sender, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {0, 1}, L({"CFOP", "Descrição"}),
                  QString());
}

QVariant BuscarProduto(QWidget* sender)
{
    // The left joins keep products that have no category or unit. The joins match on emp_001 too,
    // so a code is looked up within the product's own company, and the filter needs the m. prefix
    // because the joined tables have that column as well. Column 0, mat_001, is selected but not
    // shown, so the captions start at mat_004.
    return buscar(sender,
                  QStringLiteral("select m.mat_001, m.mat_004, m.mat_003, c.cat_002, u.uni_002, m.mat_008 from materiais m "
                                 "left join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001 "
                                 "left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"),
                  {1, 2, 3, 4, 5}, L({"Código", "Produto", "Categoria", "Unidade", "Preço"}),
                  QStringLiteral("m.emp_001 = :id_empresa and m.sit_001 = 4 and m.disponivel"), 800, 500, true);
}

// Chooses the lookup table by the name in coluna, compared exactly and with case: "cst_pis" opens
// the PIS codes, "CST_PIS" matches nothing. An unknown name returns an invalid QVariant without
// opening a window, the same result as a cancelled search. A new code table needs just one more
// entry here.
QVariant BuscarCodigo(QWidget* sender, const QString& coluna)
{
    const struct {
        const char* coluna;
        const char* sql;
        QStringList legendas;
        QList<int> visiveis;
    } tabelas[] = {
        {"cst", "select icm_codigo, icm_descricao from cst_icms", L({"CST", "Descrição"}), {0, 1}},
        {"csosn", "select cso_codigo, cso_descricao from csosn_icms", L({"CSOSN", "Descrição"}), {0, 1}},
        {"cfop", "select cfop_codigo, cfop_descricao, cfop_descritivonf from cfop", L({"CFOP", "Descrição"}), {0, 1}},
        {"cst_pis", "select pis_codigo, pis_descricao from cst_pis", L({"CST PIS", "Descrição"}), {0, 1}},
        {"cst_cofins", "select cof_codigo, cof_descricao from cst_cofins", L({"CST COFINS", "Descrição"}), {0, 1}},
        {"cst_ipi", "select ipi_codigo, ipi_descricao from cst_ipi", L({"CST IPI", "Descrição"}), {0, 1}},
        {"cest", "select cest_codigo, ncm_codigo, cest_descricao from cest", L({"CEST", "NCM", "Descrição"}), {0, 1, 2}},
    };
    for (const auto& t : tabelas)
        if (coluna == QLatin1String(t.coluna))
            return buscar(sender, QString::fromLatin1(t.sql), t.visiveis, t.legendas, QString());
    return {};
}

}  // namespace notasaida
