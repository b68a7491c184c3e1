// The customer register's document look-up and the customer list's name search, as the register and
// the list write them, with bound values on one connection, against every database named in the
// environment, so that registers of different sizes can be compared. The environment is BancoBench.h's.
#include "BancoBench.h"
#include "ListasCadastro.h"
#include "RegrasCadastro.h"

int main(int argc, char** argv)
{
    const programa::TListaCadastro& l = *programa::ListaCadastro(QStringLiteral("TfrmConsCliente"));
    // The lines the list opens a search of its "Nome" column with.
    const QString busca = l.sql + QStringLiteral("\nwhere ") + l.where
        + QStringLiteral("\n and upper(\"cli_002\") like upper(:termo) \norder by ") + l.orderBy
        + QStringLiteral("\n limit 10000 ");
    return MainConsultasBench(
        argc, argv,
        {{QStringLiteral("Clientes/documento"), cadastro::SqlClienteComDocumento(), "linhas",
          [](const AmbienteBench& a) {
              return QList<QPair<QString, QVariant>>{{QStringLiteral("id_empresa"), a.empresa},
                                                     {QStringLiteral("documento"), QStringLiteral("52998224725")}};
          }},
         {QStringLiteral("Clientes/nome"), busca, "linhas", [](const AmbienteBench& a) {
              return QList<QPair<QString, QVariant>>{{QStringLiteral("id_empresa"), a.empresa},
                                                     {QStringLiteral("termo"), QStringLiteral("%zulmira%")}};
          }}});
}
