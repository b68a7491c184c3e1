#pragma once
// The stock adjustment on the database: lines of products, each an entry or an exit in a sector,
// posted as plain movements (no supplier, cost or price) in one transaction.
#include <Decimal.h>
#include <Sql.h>

#include <QDate>
#include <QList>
#include <QString>

namespace ajuste {

struct TLinhaAjuste {
    QString codigo;
    QString descricao;
    plat::Decimal quantidade;
    QString setor;
    int id_codigo = 0;  // mat_001
    int id_setor = 0;
    QString tipo_material = QStringLiteral("M");
    QString tipo_movimento;  // "E" or "S"
};

// Posts every line relative to the sector's quantity, dated `data`, under the user. One transaction:
// a failure writes nothing.
void SalvarAjuste(plat::Conexao& c, const QList<TLinhaAjuste>& linhas, const QDate& data, int idUsuario);

}  // namespace ajuste
