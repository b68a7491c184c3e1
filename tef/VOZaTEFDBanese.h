#pragma once
// The Banese manager: one fixed-width request line in a "pergunta" file, an answer whose first line
// holds the status (characters 19-20, "00" is success) and, from character 25, the message or the
// voucher text cut into lines of 40. The answer is turned into exchange-file lines read back by
// TVOZaTEFDRespBanese. The manager program is not started from the point of sale.
#include "VOZaTEFDClassProprio.h"

#include <functional>

class TVOZaTEFDRespBanese : public TVOZaTEFDResp {
public:
    void ConteudoToProperty() override;
    // The line identifier-000 with the value escaped (TVOZaTEFDClassProprio::Escapar).
    void GravaInformacao(int AIdentificacao, const QString& AInformacao);

protected:
    // The TicketCar dialect reads the same lines but 505, 506 and 899-130.
    bool m_comParcelas = true;
};

class TVOZaTEFDBanese : public TVOZaTEFDClassProprio {
    Q_OBJECT
public:
    explicit TVOZaTEFDBanese(QObject* AOwner);

    // The host's choice of administrative function (1 reprint, 2 and 3 the manager's reports).
    std::function<void(int& ItemSelecionado)> OnObtemInformacao;

    QString ArqRespBkp() const { return m_arqRespBkp; }
    void SetArqRespBkp(const QString& v) { m_arqRespBkp = v.trimmed(); }
    QString ArqRespMovBkp() const { return m_arqRespMovBkp; }
    void SetArqRespMovBkp(const QString& v) { m_arqRespMovBkp = v; }

    void AtivarGP() override;
    bool ADM() override;
    bool CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado = QString(),
             int AMoeda = 0) override;
    void CNF(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
             const QString& ADocumentoVinculado) override;
    using TVOZaTEFDClass::CNF;

    // "SP0001TTTT" + the function letter (+ the amount for "C"), CR LF.
    static QString LinhaRequisicao(QChar AFuncao, const plat::Decimal& AValor = plat::Decimal());
    // The amount's cents, left-padded with zeros to 12 digits.
    static QString ValorRequisicao(const plat::Decimal& AValor);
    // The text of the answer's first line from character 25, in lines of 40.
    static QStringList LinhasComprovante(const QString& APrimeiraLinha);

protected:
    std::unique_ptr<TVOZaTEFDResp> NovaResposta() const override;

private:
    // The request sent and awaited; true on status "00" (the answer saved).
    bool Trocar(QChar AFuncao, const plat::Decimal& AValor = plat::Decimal());
    // The first line of a saved answer ("" when it has none).
    QString PrimeiraLinha(const QString& AArquivo) const;

    QString m_arqRespBkp, m_arqRespMovBkp;
};
