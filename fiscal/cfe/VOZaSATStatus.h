#pragma once
// The SAT device's operational status as its status query answers it, with the texts the device
// writes for its network, battery and lock states.
#include <vovRede.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

enum TVOZaSATStatusLan { lanCONECTADO, lanNAO_CONECTADO };
enum TVOZaSATNivelBateria { batALTO, batMEDIO, batBAIXO };
enum TVOZaSATEstadoOperacao {
    opDESBLOQUEADO, opBLOQUEIO_SEFAZ, opBLOQUEIO_CONTRIBUINTE, opBLOQUEIO_AUTONOMO, opBLOQUEIO_DESATIVACAO
};

// Empty for a value outside the list.
QString StatusLanToStr(TVOZaSATStatusLan t);
// Only "CONECTADO" (any case) is connected; ok is left as it is.
TVOZaSATStatusLan StrToStatusLan(bool& ok, const QString& s);
QString NivelBateriaToStr(TVOZaSATNivelBateria t);
// Any letter case; an unknown text clears ok and gives batALTO.
TVOZaSATNivelBateria StrToNivelBateria(bool& ok, const QString& s);
QString EstadoOperacaoToStr(TVOZaSATEstadoOperacao t);
// Any letter case; an unknown text clears ok and gives opDESBLOQUEADO.
TVOZaSATEstadoOperacao StrToEstadoOperacao(bool& ok, const QString& s);

class TVOZaSATStatus {
public:
    QString NSERIE;
    QString LAN_MAC;
    TVOZaSATStatusLan STATUS_LAN = lanCONECTADO;
    TVOZaSATNivelBateria NIVEL_BATERIA = batALTO;
    QString MT_TOTAL;
    QString MT_USADA;
    QDateTime DH_ATUAL;  // a null date-time is zero
    QString VER_SB;
    QString VER_LAYOUT;
    QString ULTIMO_CFe;
    QString LISTA_INICIAL;
    QString LISTA_FINAL;
    QDateTime DH_CFe;
    QDateTime DH_ULTIMA;
    QDateTime CERT_EMISSAO;
    QDateTime CERT_VENCIMENTO;
    TVOZaSATEstadoOperacao ESTADO_OPERACAO = opDESBLOQUEADO;

    void Clear() { *this = TVOZaSATStatus(); }

    // Fills the status (cleared first) and the device's network fields from the fields of a status
    // answer (code 10000). Older devices leave out the list's last entry: answers of fewer than 28
    // fields are read one position earlier from there on. Fields missing at the end stay empty.
    void LerRetorno(const QStringList& campos, vovRede::TRede& rede);
};

// "YYYYMMDDHHNNSS" as the device writes it; anything else is a null date-time.
QDateTime StatusStrToDateTime(const QString& s);
