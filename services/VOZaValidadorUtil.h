#pragma once
// Small text helpers shared by the validators' sources; not part of the library's interface.
#include <QChar>
#include <QString>

namespace vozaval {

// The characters 0 to 9 only (QChar::isDigit also takes other scripts' digits).
bool ehDigito(QChar c);
// Not empty, and digits only.
bool ehNumero(const QString& s);
QString somenteNumeros(const QString& s);
// Left-padded with c to tamanho; a longer text keeps its first tamanho characters.
QString completarEsquerda(const QString& s, int tamanho, QChar c);
// One of the 27 states or "EX", in capitals.
bool ufValida(const QString& uf);

}  // namespace vozaval
