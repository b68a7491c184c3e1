/*
 * Splits a device answer at each "|" and reads its leading fields by position, allowing for an
 * optional error code that moves the later ones along by one.
 */
#include "VOZaSATResposta.h"

namespace {

// A number too large for int also fails the conversion and gives 0.
int Inteiro(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

bool CodigoDeErro(const QString& s)
{
    if (s.size() != 4)
        return false;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

}  // namespace

void TVOZaSATResposta::Clear()
{
    m_numeroSessao = 0;
    m_codigoDeRetorno = 0;
    m_codigoDeErro = 0;
    m_mensagemRetorno.clear();
    m_codigoSEFAZ = 0;
    m_mensagemSEFAZ.clear();
    m_retornoLst.clear();
    m_retornoStr.clear();
}

void TVOZaSATResposta::SetRetornoStr(const QString& valor)
{
    Clear();
    m_retornoStr = valor;
    if (!valor.isEmpty())
        m_retornoLst = valor.split(QLatin1Char('|'));
    const qsizetype n = m_retornoLst.size();

    if (n >= 2) {
        m_numeroSessao = Inteiro(m_retornoLst.at(0));
        m_codigoDeRetorno = Inteiro(m_retornoLst.at(1));
    }

    qsizetype p = 2;
    // Exactly four digits here count as the error code: "7|10000|0123|Ok|0|X" gives 123 and the
    // message starts at field 3. Otherwise the message starts at field 2.
    if (n >= 3 && CodigoDeErro(m_retornoLst.at(2).trimmed())) {
        m_codigoDeErro = m_retornoLst.at(2).trimmed().toInt();
        p = 3;
    }

    // All three fields must exist. "5|100|abc" has only three in total, so the whole line becomes
    // the message, while session 5 and code 100 are kept.
    if (n > p + 2) {
        m_mensagemRetorno = m_retornoLst.at(p).trimmed();
        m_codigoSEFAZ = Inteiro(m_retornoLst.at(p + 1));
        m_mensagemSEFAZ = m_retornoLst.at(p + 2).trimmed();
    } else {
        m_mensagemRetorno = valor;
    }
}
