/*
 * Limits a line edit to Brazilian decimals and converts between its text and plat::Decimal. The
 * nested validator judges the text as it is edited, valor() parses whatever is there, and
 * definirValor() writes a number back with the field's decimals. The validator holds the optional
 * maximum, which definirMaximo() replaces in place.
 */
#include "EdicaoNumero.h"

#include <QValidator>

#include <optional>

// Digits with at most one decimal comma, thousands dots allowed, a leading minus only when asked; no
// value above the largest one, when there is one.
class TEdicaoNumero::Validador : public QValidator {
public:
    Validador(QObject* pai, bool negativo) : QValidator(pai), m_negativo(negativo) {}

    std::optional<plat::Decimal> maximo;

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
        // The size is compared: with a maximum of 100, both 150 and -150 are refused. Text that
        // does not parse skips the limit.
        if (maximo) {
            bool ok = false;
            const plat::Decimal v = plat::Decimal::deTextoBrasil(texto, &ok);
            if (ok && (v.sinal() < 0 ? -v : v) > *maximo)
                return Invalid;
        }
        // Unfinished text, such as an empty edit, is acceptable too, so valor() has to cope with
        // it.
        return Acceptable;
    }

private:
    bool m_negativo;
};

TEdicaoNumero::TEdicaoNumero(QWidget* parent, int casas, bool aceitaNegativo)
    : QLineEdit(parent), m_casas(casas), m_aceitaNegativo(aceitaNegativo),
      m_validador(new Validador(this, aceitaNegativo))
{
    setValidator(m_validador);
    setAlignment(Qt::AlignRight);
}

plat::Decimal TEdicaoNumero::valor() const
{
    const QString t = text().trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return plat::Decimal();
    bool ok = false;
    const plat::Decimal d = plat::Decimal::deTextoBrasil(t, &ok);
    // Text that fails to parse counts as 0, like an empty edit.
    return ok ? d : plat::Decimal();
}

void TEdicaoNumero::definirMaximo(const plat::Decimal& maximo)
{
    m_validador->maximo = maximo;
}

void TEdicaoNumero::definirValor(const plat::Decimal& v)
{
    setText(v.paraTextoBrasil(m_casas, false));
}
