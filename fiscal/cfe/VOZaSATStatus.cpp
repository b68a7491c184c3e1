/*
 * Translates the device's status texts to enums and back, and fills a status object from a split
 * answer. LerRetorno takes each field by its fixed position and passes it through the converters
 * here. Its result carries no error flag: missing or unreadable fields show up as empty texts,
 * null date-times or default enum values.
 */
#include "VOZaSATStatus.h"

#include <vovConversao.h>

namespace {

// Used only for writing; StrToStatusLan compares the text itself instead of searching this table.
const TvovParCodigo<TVOZaSATStatusLan> kStatusLan[] = {
    {"CONECTADO", lanCONECTADO}, {"NAO_CONECTADO", lanNAO_CONECTADO}};
const TvovParCodigo<TVOZaSATNivelBateria> kNivelBateria[] = {
    {"ALTO", batALTO}, {"MEDIO", batMEDIO}, {"BAIXO", batBAIXO}};
const TvovParCodigo<TVOZaSATEstadoOperacao> kEstadoOperacao[] = {
    {"DESBLOQUEADO", opDESBLOQUEADO},
    {"BLOQUEIO_SEFAZ", opBLOQUEIO_SEFAZ},
    {"BLOQUEIO_CONTRIBUINTE", opBLOQUEIO_CONTRIBUINTE},
    {"BLOQUEIO_AUTONOMO", opBLOQUEIO_AUTONOMO},
    {"BLOQUEIO_DESATIVACAO", opBLOQUEIO_DESATIVACAO}};

// An empty text is not a number here, which sends an empty lock state down the text path in
// LerRetorno.
bool SoDigitos(const QString& s)
{
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !s.isEmpty();
}

}  // namespace

QString StatusLanToStr(TVOZaSATStatusLan t) { return ValorEnumToStr(t, kStatusLan); }

TVOZaSATStatusLan StrToStatusLan(bool& /*ok*/, const QString& s)
{
    return s.toUpper() == QLatin1String("CONECTADO") ? lanCONECTADO : lanNAO_CONECTADO;
}

QString NivelBateriaToStr(TVOZaSATNivelBateria t) { return ValorEnumToStr(t, kNivelBateria); }

TVOZaSATNivelBateria StrToNivelBateria(bool& ok, const QString& s) { return StrToValorEnum(ok, s, kNivelBateria); }

QString EstadoOperacaoToStr(TVOZaSATEstadoOperacao t) { return ValorEnumToStr(t, kEstadoOperacao); }

TVOZaSATEstadoOperacao StrToEstadoOperacao(bool& ok, const QString& s)
{
    return StrToValorEnum(ok, s, kEstadoOperacao);
}

QDateTime StatusStrToDateTime(const QString& s)
{
    const QString t = s.trimmed();
    // Length and digits are checked first, so the fixed slices below are all numeric:
    // "20240315143000" gives 15 March 2024, 14:30:00.
    if (t.size() != 14 || !SoDigitos(t))
        return QDateTime();
    const QDate d(t.mid(0, 4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
    const QTime h(t.mid(8, 2).toInt(), t.mid(10, 2).toInt(), t.mid(12, 2).toInt());
    // Fourteen digits can still name no real moment: "20240230120000" is refused because February
    // has no day 30.
    if (!d.isValid() || !h.isValid())
        return QDateTime();
    return QDateTime(d, h);
}

void TVOZaSATStatus::LerRetorno(const QStringList& campos, vovRede::TRede& rede)
{
    // Resets only this object. In rede the fields assigned below are overwritten and any others
    // keep their values.
    Clear();
    // Reading past the end gives an empty text, so short answers need no separate checks.
    const auto campo = [&campos](qsizetype i) { return i < campos.size() ? campos.at(i) : QString(); };
    bool ok = true;

    NSERIE = campo(5);
    rede.tipoLan = vovRede::StrToTipoLan(campo(6));
    rede.lanIP = campo(7);
    LAN_MAC = campo(8);
    rede.lanMask = campo(9);
    rede.lanGW = campo(10);
    rede.lanDNS1 = campo(11);
    rede.lanDNS2 = campo(12);
    STATUS_LAN = StrToStatusLan(ok, campo(13));
    NIVEL_BATERIA = StrToNivelBateria(ok, campo(14));
    MT_TOTAL = campo(15);
    MT_USADA = campo(16);
    DH_ATUAL = StatusStrToDateTime(campo(17));
    VER_SB = campo(18);
    VER_LAYOUT = campo(19);
    ULTIMO_CFe = campo(20);
    LISTA_INICIAL = campo(21);

    // From here positions depend on the length. With 28 fields LISTA_FINAL is 22, the dates are 23
    // to 26 and the lock state is 27; with 27 the dates start at 22 and the lock state is 26.
    qsizetype p = 22;
    if (campos.size() >= 28)
        LISTA_FINAL = campo(p++);
    DH_CFe = StatusStrToDateTime(campo(p++));
    DH_ULTIMA = StatusStrToDateTime(campo(p++));
    CERT_EMISSAO = StatusStrToDateTime(campo(p++));
    CERT_VENCIMENTO = StatusStrToDateTime(campo(p++));

    // The lock state comes as its ordinal or as its text.
    const QString estado = campo(p).trimmed();
    if (SoDigitos(estado)) {
        // The number is cast directly, so the enum's order must match the device's: "2" gives
        // opBLOQUEIO_CONTRIBUINTE. A number above 4, or too large for int, gives opDESBLOQUEADO.
        // Digits alone cannot be negative, so no lower limit is tested.
        const int n = estado.toInt(&ok);
        ESTADO_OPERACAO = (ok && n <= int(opBLOQUEIO_DESATIVACAO)) ? static_cast<TVOZaSATEstadoOperacao>(n)
                                                                  : opDESBLOQUEADO;
    } else {
        ESTADO_OPERACAO = StrToEstadoOperacao(ok, estado);
    }
}
