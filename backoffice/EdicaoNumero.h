#pragma once
// The validated number edit of the back-office forms: a decimal typed the Brazilian way ("1.234,56"),
// text that is no number refused as it is typed, and the minus key refused where negatives make no
// sense (fees, commissions, rates). A field with a largest value refuses a keystroke that would go
// past it.
#include <Decimal.h>

#include <QLineEdit>

class TEdicaoNumero : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdicaoNumero(QWidget* parent = nullptr, int casas = 2, bool aceitaNegativo = false);

    // The value typed; 0 for an empty edit.
    plat::Decimal valor() const;
    void definirValor(const plat::Decimal& v);
    bool aceitaNegativo() const { return m_aceitaNegativo; }
    // The largest value that can be typed (by its size, a negative one too); none by default.
    void definirMaximo(const plat::Decimal& maximo);

private:
    class Validador;
    int m_casas;
    bool m_aceitaNegativo;
    Validador* m_validador;
};
