#pragma once
// The SAT session query builder: a device session looked up through TNotaFiscal::Transmitir, its
// answer read back (with the CF-e the session authorised, when it did).
#include "ObjetoJSON.h"

#include <QString>

class ConsultarCFe {
public:
    void clear();
    bool addGeral(const QString& ambiente, int numSessao);
    void gerarJson();
    const TObjetoJSON& Json() const { return objJson; }
    // True once an answer has been read. numeroSessao is the answer's session: the session looked
    // up when the device answered it, the query's own when it did not know it (11003).
    bool transmitir(int& numeroSessao, int& codigoRetorno, QString& Mensagem, QString& Chave, QString& serieSAT,
                    QString& XML);

    // "SAT" or "MFE" after transmitir.
    QString tipo_fiscal;

private:
    TObjetoJSON objJson;
    QString Ambiente = QStringLiteral("H");
    int numSessao = 0;
};
