#pragma once
// The DTEF manager's client: every transaction is one blocking call of the manager's library
// (TVOZaTEFDBibliotecaDPOS); afterwards the library's receipt file and the log of its last
// transaction become the lines of a response, which is registered as a payment or, for the
// administrative functions, printed at once in a management report. Pending payments are confirmed
// in the library by their card type, asked of the operator.
#include "VOZaTEFDBibliotecaDPOS.h"
#include "VOZaTEFDClass.h"

#include <QStringList>

#include <functional>

// Shows the administrative menu: sets ItemSelecionado to the 0-based index chosen (or leaves -1);
// VoltarMenu asks for the menu again.
using TVOZaTEFDCliDTEFExibeMenu =
    std::function<void(const QString& Titulo, const QStringList& Opcoes, int& ItemSelecionado, bool& VoltarMenu)>;
// Asks for the card type: 1 credit, 2 debit, 3 voucher, 5 cheque, 10 fleet card (0 at confirmation).
using TVOZaTEFDCliDTEFObtemInformacao = std::function<void(int& ItemSelecionado)>;

class TVOZaTEFDCliDTEF : public TVOZaTEFDClass {
    Q_OBJECT
public:
    explicit TVOZaTEFDCliDTEF(QObject* AOwner);
    ~TVOZaTEFDCliDTEF() override;

    // Prefix of the library's output files (as a rule its folder with a trailing separator).
    QString ArqResp() const { return m_arqRespDPOS; }
    void SetArqResp(const QString& v) { m_arqRespDPOS = v.trimmed(); }
    QByteArray NumeroTerminal() const { return m_numeroTerminal; }
    void SetNumeroTerminal(const QByteArray& v) { m_numeroTerminal = v; }
    QStringList& Respostas() { return m_respostas; }
    QByteArray DocumentosProcessados() const { return m_documentosProcessados; }

    TVOZaTEFDCliDTEFExibeMenu OnExibeMenu;
    TVOZaTEFDCliDTEFObtemInformacao OnObtemInformacao;

    // The library the client binds (the program's own unless a test gives a variant); before the
    // first binding only.
    void SetBiblioteca(std::shared_ptr<TVOZaTEFDBibliotecaDPOS> ABiblioteca) { m_biblioteca = std::move(ABiblioteca); }

    bool ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor) override;
    void Inicializar() override;
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override;
    void ATV() override;
    bool ADM() override;
    bool CRT(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado = QString(),
             int AMoeda = 0) override;
    bool CDP(const QString& AEntidadeCliente, QString& AResposta) override;
    bool CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado,
             const QString& ACMC7, QChar ATipoPessoa, const QString& ADocumentoPessoa, const QDate& ADataCheque,
             const QString& ABanco, const QString& AAgencia, const QString& AAgenciaDC, const QString& AConta,
             const QString& AContaDC, const QString& ACheque, const QString& AChequeDC,
             const QString& ACompensacao) override;
    using TVOZaTEFDClass::NCN;
    void NCN(const QString& ARede, const QString& ANSU, const QString& AFinalizacao, const plat::Decimal& AValor,
             const QString& ADocumentoVinculado) override;
    using TVOZaTEFDClass::CNF;
    void CNF(const QString& ARede, const QString& ANSU, const QString& AFinalizacao,
             const QString& ADocumentoVinculado) override;
    bool CNC() override;
    bool CNC(const QString& ARede, const QString& ANSU, const QDateTime& ADataHoraTransacao,
             const plat::Decimal& AValor) override;
    bool PRE(const plat::Decimal& AValor, const QString& ADocumentoVinculado = QString(), int AMoeda = 0) override;

    // The client's own recovery of the backups of an interrupted sale, for callers that hold the
    // client (the component's recovery runs the base's): each backup tried once, the ones confirmed
    // or already settled deleted and their NSUs shown.
    void ConfirmarEReimprimirTransacoesPendentesDTEF();

    // The steps, public for the tests.
    int IniciaFuncaoDPOS(int ATipo, const QString& AHeader, const plat::Decimal& AValor, const QString& ADocumento);
    void MontarRespostaDPOS(const QByteArray& AControle, QList<QByteArray>& ALinhas);
    void ImprimirComprovanteDPOS(const QList<QByteArray>& ALinhas);
    void FinalizaTransacaoDPOS(const QString& ARede, bool AConfirma, const QByteArray& ADocumento,
                               const QByteArray& ANSU);

private:
    void CarregarFuncoesDPOS();
    void CarregarFuncaoDPOS(const char* ANome, void*& AEntrada);
    QByteArray ObtemLog(bool AEstendido);
    [[noreturn]] void NaoSuportada() const;

    template <class F>
    F Funcao(void* AEntrada) const
    {
        return reinterpret_cast<F>(AEntrada);
    }

    QString m_arqRespDPOS;
    QByteArray m_numeroTerminal;
    QStringList m_respostas;
    QByteArray m_documentosProcessados;
    std::shared_ptr<TVOZaTEFDBibliotecaDPOS> m_biblioteca;

    void* m_IdentificacaoAutomacaoComercial = nullptr;
    void* m_TransacaoResgatePremio = nullptr;
    void* m_TransacaoCheque = nullptr;
    void* m_TransacaoCartaoCredito = nullptr;
    void* m_ConfirmaCartaoCredito = nullptr;
    void* m_TransacaoCartaoDebito = nullptr;
    void* m_ConfirmaCartaoDebito = nullptr;
    void* m_TransacaoCartaoVoucher = nullptr;
    void* m_ConfirmaCartaoVoucher = nullptr;
    void* m_TransacaoCartaoFrota = nullptr;
    void* m_ConfirmaCartaoFrota = nullptr;
    void* m_TransacaoCancelamentoPagamento = nullptr;
    void* m_TransacaoPreAutorizacaoCartaoCredito = nullptr;
    void* m_TransacaoConsultaParcelas = nullptr;
    void* m_TransacaoResumoVendas = nullptr;
    void* m_TransacaoReimpressaoCupom = nullptr;
    void* m_ConfirmaCartao = nullptr;
    void* m_FinalizaTransacao = nullptr;
    void* m_ObtemLogUltimaTransacao = nullptr;
    void* m_InicializaDPOS = nullptr;
    void* m_FinalizaDPOS = nullptr;
};
