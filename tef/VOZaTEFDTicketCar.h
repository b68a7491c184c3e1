#pragma once
// The TicketCar manager (fleet and benefit cards): key-and-value exchange files with fields of its
// own. A sale request carries the data of the sale item; the manager program is started for every
// request and answers with a return file (517-000 the error code, 517-001 its text) and an answer
// file (514-000 the number of voucher lines, 515-001 onward the lines in double quotes).
#include "VOZaTEFDBanese.h"

#include <functional>

class TVOZaTEFDRespTicketCar : public TVOZaTEFDRespBanese {
public:
    TVOZaTEFDRespTicketCar() { m_comParcelas = false; }
};

class TVOZaTEFDTicketCar : public TVOZaTEFDClassProprio {
    Q_OBJECT
public:
    explicit TVOZaTEFDTicketCar(QObject* AOwner);
    ~TVOZaTEFDTicketCar() override;

    // The sale item; every value starts at 0 or empty.
    std::function<void(int& NumGNF, int& NumCOO, int& NumCNF, int& CodProduto, int& IndProdServ, int& IndISS,
                       int& PosTotalizador, QString& CodTCS, QString& DescricaoProduto, plat::Decimal& QuantProduto,
                       plat::Decimal& VlrDesconto, plat::Decimal& VlrUnitario)>
        OnObtemDadosVenda;
    // The request lines of a price update.
    std::function<void(QStringList& ListaProdutos)> OnObtemListaProdutos;

    QString GPExeName() const { return m_gpExeNameProprio; }
    void SetGPExeName(const QString& v) { m_gpExeNameProprio = v.trimmed(); }
    int NumLoja() const { return m_numLoja; }
    void SetNumLoja(int v) { m_numLoja = v; }
    int NumCaixa() const { return m_numCaixa; }
    void SetNumCaixa(int v) { m_numCaixa = v; }
    bool AtualizaPrecos() const { return m_atualizaPrecos; }
    void SetAtualizaPrecos(bool v) { m_atualizaPrecos = v; }

    void AtivarGP() override;
    bool ADM() override;
    bool CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado = QString(),
             int AMoeda = 0) override;
    void CNF(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
             const QString& ADocumentoVinculado) override;
    using TVOZaTEFDClass::CNF;

    // The answer and return contents of the last exchange.
    TVOZaTEFDArquivo* Retorno() const { return m_retorno.get(); }
    TVOZaTEFDArquivo* Resposta() const { return m_resposta.get(); }

protected:
    std::unique_ptr<TVOZaTEFDResp> NovaResposta() const override;

private:
    // The request written, the program started, the return awaited; true with the answer read.
    bool Trocar(const QStringList& ALinhas);
    // n of 514-000, refused (EVOZaTEFDForaDoLimite) above the lines the answer holds.
    int LinhasComprovante() const;
    // The voucher lines 515-001 .. 515-n of the answer, without their enclosing quotes.
    QStringList Comprovante();
    // Seconds since midnight, as the manager numbers its requests.
    static QString SegundosDoDia();

    QString m_gpExeNameProprio;
    int m_numLoja = 0;
    int m_numCaixa = 0;
    bool m_atualizaPrecos = false;
    std::unique_ptr<TVOZaTEFDArquivo> m_retorno, m_resposta;
};
