/*
 * Copies a product into a new one and works out the prices shown while duplicating.
 * DuplicarProduto does its writing inside the callback of InserirComProximoCodigo, which hands it
 * the new id: code check, product row, composition rows and stock row, in that order. An exception
 * in any step leaves the callback, so the later steps do not run. CalculoMargemDuplicacao is
 * separate arithmetic and does not touch the database.
 */
#include "DuplicacaoProduto.h"

#include "Projeto.h"
#include "RegraPrecoProduto.h"
#include "RotinasBanco.h"

namespace produto {

using plat::Decimal;

std::optional<QString> DescricaoProdutoComCodigo(plat::Conexao& c, const QString& codigo)
{
    plat::Consulta q(&c);
    q.definirSQL(QStringLiteral("select mat_003 from materiais where emp_001 = :emp and mat_004 = :codigo limit 1"));
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("codigo"), codigo);
    q.abrir();
    // No row means the code is free. A found product with a blank description still returns a
    // value, so test the optional and not the text.
    if (q.fim())
        return std::nullopt;
    return plat::VariantTexto(q.valor(0));
}

QString MensagemCodigoDuplicado(const QString& descricao)
{
    return QStringLiteral("Este código já foi cadastrado para o produto: \r\n") + descricao;
}

ECodigoDuplicado::ECodigoDuplicado(const QString& d) : plat::Erro(MensagemCodigoDuplicado(d)), descricao(d) {}

int DuplicarProduto(plat::Conexao& c, const QVariantMap& origem, const TDuplicacao& d)
{
    const int emp = Projeto.iEmp;
    // Read from the source map, because the new record will carry the new id; the composition copy
    // needs the old one.
    const int idOrigem = plat::VariantInteiro(origem.value(QStringLiteral("mat_001")));
    const auto dec = [](const Decimal& v) { return QVariant::fromValue(v); };
    return InserirComProximoCodigo(c, QStringLiteral("materiais"), QStringLiteral("mat_001"), emp,
                                   QStringLiteral("emp_001"), [&](int id) {
        // Checked before the first insert, so a taken code stops the copy with nothing written by
        // this callback.
        if (const auto outro = DescricaoProdutoComCodigo(c, d.codigo.trimmed()))
            throw ECodigoDuplicado(*outro);
        plat::RegistroEditavel novo(QStringLiteral("materiais"), {QStringLiteral("mat_001"), QStringLiteral("emp_001")},
                                    &c);
        novo.novo();
        // Columns the source's record does not have are left to their defaults.
        for (const QString& coluna : novo.colunas()) {
            // The loop walks the new record's columns, so extra entries in the map are ignored.
            // Null and missing values are skipped, which keeps whatever the new record started
            // with.
            const QVariant v = origem.value(coluna);
            if (v.isValid() && !v.isNull())
                novo.definir(coluna, v);
        }
        // The second code is unique within the company: the copy starts without one.
        novo.definir(QStringLiteral("mat_002"), QVariant());
        // From here on the copied values are replaced. These lines must stay after the loop, or
        // the source's id, prices and code would overwrite the new ones.
        novo.definir(QStringLiteral("mat_001"), id);
        novo.definir(QStringLiteral("emp_001"), emp);
        novo.definir(QStringLiteral("dat_001_1"), DataHoraServidor(&c));
        novo.definir(QStringLiteral("usu_001_1"), Projeto.iUsuario);
        novo.definir(QStringLiteral("mat_012"), dec(d.custo));
        novo.definir(QStringLiteral("mat_008"), dec(d.venda));
        novo.definir(QStringLiteral("mat_018"), dec(d.margem));
        novo.definir(QStringLiteral("valor_tabela2"), dec(d.prazo));
        novo.definir(QStringLiteral("mat_003"), d.descricao);
        novo.definir(QStringLiteral("mat_004"), d.codigo);
        novo.definir(QStringLiteral("valor_atacado"), dec(d.atacado));
        novo.definir(QStringLiteral("rendimento"), dec(d.rendimento));
        if (plat::VariantTexto(origem.value(QStringLiteral("mtp_001"))).isEmpty())
            novo.definir(QStringLiteral("mtp_001"), 1);
        novo.gravar();

        plat::Consulta composicao(&c);
        // The rows are copied inside the database with just the product id changed. A source
        // without composition copies no rows and is not an error.
        composicao.definirSQL(QStringLiteral(
            "insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao, codigo_sistema) "
            "select :novo, id_empresa, quantidade, id_composicao, codigo_sistema from materiais_composicao "
            "where id_material = :origem and id_empresa = :emp"));
        composicao.parametro(QStringLiteral("novo"), id);
        composicao.parametro(QStringLiteral("origem"), idOrigem);
        composicao.parametro(QStringLiteral("emp"), emp);
        composicao.executar();

        plat::Consulta estoque(&c);
        estoque.definirSQL(QStringLiteral("insert into setor_estoque_material (id_material, id_setor, id_empresa, "
                                          "quantidade) values (:id, :setor, :emp, :quantidade)"));
        estoque.parametro(QStringLiteral("id"), id);
        // The sector is the source's, while the quantity is the one typed for the copy and not the
        // source's stock.
        estoque.parametro(QStringLiteral("setor"), origem.value(QStringLiteral("id_setor")));
        estoque.parametro(QStringLiteral("emp"), emp);
        estoque.parametro(QStringLiteral("quantidade"), dec(d.estoque));
        estoque.executar();
    });
}

TPrecoMargem CalculoMargemDuplicacao(const QString& tipo, const Decimal& custo, const Decimal& venda,
                                     const Decimal& margem)
{
    TPrecoMargem r{venda, margem};
    // Without a cost there is no base for a percentage, so the margin becomes 0 and the price
    // stays: price 15 with margin 50 returns 15 and 0. This applies whatever the type.
    if (custo.ehZero()) {
        r.margem = Decimal();
        return r;
    }
    if (tipo == QLatin1String("V")) {
        // Cost 10 and margin 50 give a price of 15.00. With a margin of 0 or below, the price
        // passed in is returned unchanged.
        if (custo > Decimal() && margem > Decimal())
            r.venda = TRegraPrecoProduto::PrecoPorMargem(custo, margem).arredondado(2);
    } else if (tipo == QLatin1String("P")) {
        // The reverse way: price 15 over cost 10 gives a margin of 50.00. A negative cost leaves
        // both values as they came, and so does a type other than "V" or "P".
        if (custo > Decimal())
            r.margem = TRegraPrecoProduto::MargemPorPreco(venda, custo).arredondado(2);
    }
    return r;
}

}  // namespace produto
