#pragma once
// The driver of the Bematech printers, in both of their protocols: the old one (commands prefixed
// with ESC, replies with ST1 and ST2) and the one of the printers with a detail memory (prefixed with
// FS, replies with a third, 16-bit status). The driver decides which one a printer speaks at each
// activation.
//
// Three units: the protocol (frame, acknowledgement, reply and status, activation, information
// registers), the receipt, state and Z operations, and the tables, reports, non-fiscal receipts and
// formatting.
#include <VOZaECFClass.h>

#include <QByteArray>
#include <QString>

class TVOZaECFBematech : public TVOZaECFClass {
public:
    explicit TVOZaECFBematech(QObject* AOwner);
    ~TVOZaECFBematech() override;

    // --- protocol ----------------------------------------------------------------------------------

    // The frame of one command: STX, length low and high, the prefixed command, its 16-bit sum low
    // byte first. A command beginning with ESC or FS is sent as given; an empty one gives nothing.
    QByteArray MontaPacote(const QByteArray& cmd) const;
    static bool ACKValido(int AByte);
    // One information register ("#" and its number); BCD registers come back as their digits.
    QByteArray RetornaInfoECF(const QString& Registrador) override;

    int ACK() const { return fsACK; }
    int ST1() const { return fsST1; }
    int ST2() const { return fsST2; }
    int ST3() const { return fsST3; }
    int BytesResp() const { return fsBytesResp; }
    void SetBytesResp(int v) { fsBytesResp = v; }
    QString Prop();
    bool ProtocoloMFD() const { return fs25MFD; }

    QByteArray EnviaComando_ECF(const QByteArray& cmd) override;
    bool VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite) override;
    bool VerificaFimImpressao(QDateTime& TempoLimite) override;
    void Ativar() override;

    // --- receipt, state and Z ----------------------------------------------------------------------



    // --- end of receipt, state and Z ---------------------------------------------------------------



    // --- tables, reports, non-fiscal receipts and formatting -----------------------------------------



    // --- end of tables, reports, non-fiscal receipts and formatting ----------------------------------

protected:
    // --- protocol ---
    int fsACK = 0;
    int fsST1 = 0;
    int fsST2 = 0;
    int fsST3 = 0;
    bool fs25MFD = false;
    // Data bytes of the current command's reply before the status bytes; negative: a text reply
    // ended by ETX. Set before each command, back to 0 when it ends.
    int fsBytesResp = 0;
    int fsFalhasFimImpressao = 0;
    QByteArray fsProp;
    QString fsPAF;
    // Answers kept until the next activation.
    QString fsNumVersao, fsNumECF, fsNumLoja, fsNumCRO, fsSubModeloECF, fsNumCOOInicial;
    QChar fsArredonda = QLatin1Char(' ');
    plat::Decimal fsTotalPago;
    QByteArray fsTotalizadoresParciais;
    // The one non-fiscal item an old printer holds until the payment.
    QString fsNFCodCNF, fsNFCodFPG;
    plat::Decimal fsNFValor;

    // --- receipt, state and Z (own fields) ---



    // --- tables, reports, non-fiscal receipts and formatting (own fields) ---



    // --- end of own fields ---
};

// --- unit routines of formatting (tags, bar codes) ---



// --- end of unit routines ---
