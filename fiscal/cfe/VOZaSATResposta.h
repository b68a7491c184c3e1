#pragma once
// The answer of the last SAT device command: one line of fields separated by "|", read into the
// fields every command shares; the command's own data stays in RetornoLst.
#include <QString>
#include <QStringList>

class TVOZaSATResposta {
public:
    void Clear();

    int numeroSessao() const { return m_numeroSessao; }
    int codigoDeRetorno() const { return m_codigoDeRetorno; }
    int codigoDeErro() const { return m_codigoDeErro; }
    const QString& mensagemRetorno() const { return m_mensagemRetorno; }
    int codigoSEFAZ() const { return m_codigoSEFAZ; }
    const QString& mensagemSEFAZ() const { return m_mensagemSEFAZ; }
    const QStringList& RetornoLst() const { return m_retornoLst; }

    const QString& RetornoStr() const { return m_retornoStr; }
    // Parses the answer. Fields that are not numbers read as 0; a text not in the field format is
    // kept whole as the message.
    void SetRetornoStr(const QString& valor);

private:
    int m_numeroSessao = 0;
    int m_codigoDeRetorno = 0;
    int m_codigoDeErro = 0;
    QString m_mensagemRetorno;
    int m_codigoSEFAZ = 0;
    QString m_mensagemSEFAZ;
    QStringList m_retornoLst;
    QString m_retornoStr;
};
