// The product list's search as the back office runs it: the beginning of a description or code, and
// a term anywhere inside, among catalogues of different sizes with the same 20 products found. The
// environment is BancoBench.h's.
#include "BancoBench.h"
#include "ListaProdutos.h"

namespace {

QString Sql()
{
    return produto::LinhasListaProdutos(true).join(QLatin1Char('\n'));
}

std::function<QList<QPair<QString, QVariant>>(const AmbienteBench&)> Valores(const char* padrao)
{
    return [padrao](const AmbienteBench& a) -> QList<QPair<QString, QVariant>> {
        return {{QStringLiteral("id_empresa"), a.empresa}, {QStringLiteral("p"), QString::fromLatin1(padrao)}};
    };
}

}  // namespace

int main(int argc, char** argv)
{
    return MainConsultasBench(argc, argv,
                              {{QStringLiteral("ListaProdutos/prefixo"), Sql(), "produtos", Valores("chopp%")},
                               {QStringLiteral("ListaProdutos/parcial"), Sql(), "produtos", Valores("%escuro%")}});
}
