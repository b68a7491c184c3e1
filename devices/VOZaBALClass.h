#pragma once
// The scale driver: how one scale model is asked for its weight and how its reply becomes
// kilograms or a status code. TVOZaBALClass is the base of every model's driver and is itself the
// generic driver (the weight cut out of the reply at PosIni/PosFim). A driver overrides only what its
// model does differently. It is created and owned by a TVOZaBAL and talks through that component's
// device.
#include <Decimal.h>

#include <QByteArray>
#include <QString>

class TVOZaBAL;
class TVOZaDevice;

// What LePeso returns in place of a weight.
inline constexpr int balPesoNenhum = 0;         // no usable reply
inline constexpr int balPesoInstavel = -1;      // "I": the weight is still moving
inline constexpr int balPesoNegativo = -2;      // "N"
inline constexpr int balPesoErroLeitura = -9;   // the port failed while reading (time-out included)
inline constexpr int balPesoSobrecarga = -10;   // "S": above the scale's capacity

class TVOZaBALClass {
public:
    // Takes the owner's device and resets its serial parameters to the defaults. The owner is
    // required ("Essa Classe deve ser instanciada por TVOZaBAL").
    explicit TVOZaBALClass(TVOZaBAL* AOwner);
    virtual ~TVOZaBALClass();
    TVOZaBALClass(const TVOZaBALClass&) = delete;
    TVOZaBALClass& operator=(const TVOZaBALClass&) = delete;

    // Requests (when ASolicitarPeso) and reads again while the reply reads as unstable and time
    // remains; every read waits at least one second.
    virtual plat::Decimal AguardarRespostaPeso(int MillisecTimeOut, bool ASolicitarPeso);
    // Opens the device, unless its port string is empty (then nothing is opened).
    virtual void Ativar();
    virtual void Desativar();
    // Discards pending input and sends ENQ.
    virtual void SolicitarPeso();
    // Reads one packet and interprets it into UltimoPesoLido; a read error gives -9, never an
    // exception.
    virtual void LeSerial(int MillisecTimeOut);
    virtual plat::Decimal LePeso(int MillisecTimeOut);
    // The generic rule: the PosFim characters from PosIni (1-based), grams without a separator.
    virtual plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta);

    bool Ativo() const { return fpAtivo; }
    const QString& ModeloStr() const { return fpModeloStr; }
    plat::Decimal UltimoPesoLido() const { return fpUltimoPesoLido; }
    const QByteArray& UltimaResposta() const { return fpUltimaResposta; }
    TVOZaDevice* Device() const { return fpDevice; }

    // Log file; empty = no log.
    QString ArqLOG() const { return fpArqLOG; }
    void SetArqLOG(const QString& AValue) { fpArqLOG = AValue; }
    int PosIni() const { return fpPosIni; }
    void SetPosIni(int AValue) { fpPosIni = AValue; }
    int PosFim() const { return fpPosFim; }
    void SetPosFim(int AValue) { fpPosFim = AValue; }

    // --- reply rules shared by the drivers -------------------------------------------------------

    // The weight text of most scales: "." and "," are the decimal separator; without one the text
    // is an integer divided by ADivisor (1250 / 1000 = 1.25), with one a decimal number; a number
    // below zero gives -2; text that is no number gives the status of its first character
    // (StatusDoTexto).
    static plat::Decimal TextoParaPeso(const QByteArray& ATexto, int ADivisor);
    // A number read below zero is the negative status (-2), never a weight that could pass for
    // another status code.
    static plat::Decimal PesoOuNegativo(const plat::Decimal& APeso);
    // The number part of TextoParaPeso alone (signed as written); false when the text is no number.
    static bool LerNumeroPeso(const QByteArray& ATexto, int ADivisor, plat::Decimal& APeso);
    // The text (separators already made ".") read as a decimal number; false when it is none.
    static bool LerDecimal(const QByteArray& ATexto, plat::Decimal& AValor);
    // First character after trimming: "I" -1, "N" -2, "S" -10, anything else 0.
    static plat::Decimal StatusDoTexto(const QByteArray& ATexto);
    // Every "." and "," made the decimal separator.
    static QByteArray NormalizarSeparadores(QByteArray ATexto);
    // Drops blanks and control bytes at both ends.
    static QByteArray Aparar(const QByteArray& ATexto);
    // A weight as the log writes it: decimal comma, no trailing zeros ("1,25", "-9").
    static QString PesoParaTexto(const plat::Decimal& APeso);
    // ACount bytes from the 1-based position APos (a position below 1 counts as 1; a count below 0
    // gives nothing), as the scales' manuals count.
    static QByteArray Copiar(const QByteArray& ATexto, int APos, int ACount);
    // The byte at the 1-based position, 0 when there is none.
    static char CaracterEm(const QByteArray& ATexto, int APos);

protected:
    // Appended to the result line of the log (the Toledo driver names its protocol there).
    virtual QByteArray ComplementoLogResultado() const { return {}; }
    // What stands between the weight and the reply in the result line, and the reply as written
    // there: some models' logs write them their own way.
    virtual QByteArray SeparadorLogResultado() const { return " - Resposta: "; }
    virtual QByteArray RespostaLogResultado() const;
    // The time of a log line ("hh:mm:ss:zzz").
    static QByteArray HoraLog();
    // One line appended to the log file; failures are ignored.
    void GravaLog(const QByteArray& ALinha) const;
    void GravaLogEnvio(const QByteArray& ABytes) const;
    void GravaLogResposta(const QByteArray& ABytes) const;
    void GravaLogResultado() const;
    static void Pausar(int AMilissegundos);

    TVOZaDevice* fpDevice = nullptr;
    bool fpAtivo = false;
    QString fpModeloStr;
    plat::Decimal fpUltimoPesoLido;
    QByteArray fpUltimaResposta;
    QString fpArqLOG;
    int fpPosIni = 0;
    int fpPosFim = 0;
};
