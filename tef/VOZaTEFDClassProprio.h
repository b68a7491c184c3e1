#pragma once
// The base of the managers that run an exchange of their own instead of the plain file dialect
// (Banese, TicketCar): their files are their own settings (the base class's names stay empty), the
// waits have no time limit and end only by the expected file or by OnAguardaResp's Interromper, the
// answer is turned into exchange-file lines so that the rest of the system handles it as any
// response, and the voucher prints in one management report.
#include "VOZaTEFDClass.h"

#include <QStringList>

class TVOZaTEFDClassProprio : public TVOZaTEFDClass {
    Q_OBJECT
public:
    TVOZaTEFDClassProprio(QObject* AOwner, TVOZaTEFDTipo ATipo);

    // Above this an answer or return file is refused: the exchange fails.
    static constexpr qint64 TamanhoMaximoResposta = 1024 * 1024;

    // Every byte below 32 or above 127 becomes "\x" + two upper-case hexadecimal digits (in the
    // Windows-1252 code page), and back.
    static QString Escapar(const QString& ATexto);
    static QString Desescapar(const QString& ATexto);

    QString ArqTemp() const { return m_arqTempProprio; }
    void SetArqTemp(const QString& v) { m_arqTempProprio = v.trimmed(); }
    // These hide the base class's names, which stay empty for this client.
    QString ArqReq() const { return m_arqReqProprio; }
    void SetArqReq(const QString& v) { m_arqReqProprio = v.trimmed(); }
    QString ArqSTS() const { return m_arqSTSProprio; }
    void SetArqSTS(const QString& v) { m_arqSTSProprio = v.trimmed(); }
    QString ArqResp() const { return m_arqRespProprio; }
    void SetArqResp(const QString& v) { m_arqRespProprio = v.trimmed(); }

    // No activity check.
    void VerificaAtivo() override {}
    bool CHQ(const plat::Decimal& AValor, const QString& AIndiceFPG_ECF, const QString& ADocumentoVinculado,
             const QString& ACMC7, QChar ATipoPessoa, const QString& ADocumentoPessoa, const QDate& ADataCheque,
             const QString& ABanco, const QString& AAgencia, const QString& AAgenciaDC, const QString& AConta,
             const QString& AContaDC, const QString& ACheque, const QString& AChequeDC,
             const QString& ACompensacao) override;
    bool CNC(const QString& ARede, const QString& ANSU, const QDateTime& ADataHoraTransacao,
             const plat::Decimal& AValor) override;
    void NCN(const QString& ARede, const QString& ANSU, const QString& AFinalizacao, const plat::Decimal& AValor,
             const QString& ADocumentoVinculado) override;
    using TVOZaTEFDClass::CNC;
    using TVOZaTEFDClass::NCN;

    // The backup of the approved answer, the pending copy (of the manager's response class), the
    // payment on the fiscal printer when the component registers payments, the receipt closed when
    // nothing is left to pay. Always true.
    bool ProcessarRespostaPagamento(const QString& AIndiceFPG_ECF, const plat::Decimal& AValor) override;

protected:
    // The four files deleted strictly, a request still waiting refused, the time of day noted.
    void IniciarTransacaoPropria();
    // The text (lines ended by CR LF, Windows-1252) to the temporary file, then moved to the request
    // file (a failed move is ignored, as the manager may have taken it).
    void EnviarTexto(const QString& ATexto);
    // Polls for the file with no time limit; OnAguardaResp gets an empty name and the seconds since
    // the start, then -1. True when the file is there.
    bool AguardarArquivoProprio(const QString& AArquivo, bool& AInterromper);
    // The lines of the voucher in one management report, until printed or given up; AComMensagem
    // locks the keyboard and shows "IMPRIMINDO..." for at least 5 seconds.
    void ImprimirComprovante(const QStringList& ALinhas, bool AComMensagem);
    // The exchange lines of a payment: 134-000 the time of the request, 102-000 "T.E.F.", 121-000 the
    // voucher, then the system's 899 lines; TipoGP of this client.
    void MontarResposta(const QStringList& AComprovante, const QString& AHeader, const plat::Decimal& AValor,
                        bool AComTextoOperador);
    // The pending copy of the response, of the manager's own response class.
    virtual std::unique_ptr<TVOZaTEFDResp> NovaResposta() const = 0;
    // "Evento \"<name>\" não programado" when a required event is unassigned.
    [[noreturn]] static void EventoNaoProgramado(const char* ANome);

    QString m_arqTempProprio, m_arqReqProprio, m_arqSTSProprio, m_arqRespProprio;
    QString m_horaRequisicao;
};
