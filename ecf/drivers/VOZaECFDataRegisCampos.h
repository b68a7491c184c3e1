#pragma once
// The DataRegis driver's two field readings and writings, shared by its units.
#include <Decimal.h>

#include <QByteArray>
#include <QString>

namespace dataregis {

// Digits as cents; 0 when they are no number.
plat::Decimal Centavos(const QString& digitos);
// The value × 10^casas, rounded halves to even, zero-filled to `largura` (a longer one whole).
QByteArray Digitos(const plat::Decimal& v, int casas, int largura);

}  // namespace dataregis
