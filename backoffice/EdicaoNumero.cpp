#include "EdicaoNumero.h"

#include <QValidator>

namespace {

// Digits with at most one decimal comma, thousands dots allowed, a leading minus only when asked.
class ValidadorNumero : public QValidator {
public:
    ValidadorNumero(QObject* pai, bool negativo) : QValidator(pai), m_negativo(negativo) {}

    State validate(QString& texto, int&) const override
    {
        bool virgula = false;
        for (int i = 0; i < texto.size(); ++i) {
            const QChar c = texto.at(i);
            if (c.isDigit() || c == QLatin1Char('.'))
                continue;
            if (c == QLatin1Char(',') && !virgula) {
                virgula = true;
                continue;
            }
            if (c == QLatin1Char('-') && i == 0 && m_negativo)
                continue;
            return Invalid;
        }
        return Acceptable;
    }

private:
    bool m_negativo;
};

}  // namespace

TEdicaoNumero::TEdicaoNumero(QWidget* parent, int casas, bool aceitaNegativo)
    : QLineEdit(parent), m_casas(casas), m_aceitaNegativo(aceitaNegativo)
{
    setValidator(new ValidadorNumero(this, aceitaNegativo));
    setAlignment(Qt::AlignRight);
}

plat::Decimal TEdicaoNumero::valor() const
{
    const QString t = text().trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return plat::Decimal();
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTextoBrasil(t, &ok);
    return ok ? d : plat::Decimal();
}

void TEdicaoNumero::definirValor(const plat::Decimal& v)
{
    setText(v.paraTextoBrasil(m_casas, false));
}
