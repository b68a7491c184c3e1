/*
 * Turns one exchange with a serial scale into a single decimal: kilograms when the reply reads as
 * a number, a status code otherwise. LePeso sends the request, waits, and calls LeSerial, which
 * stores the raw reply and hands it to the virtual InterpretarRepostaPeso, so a model can replace
 * the request, the read or the reading rule alone. The last weight and reply are state shared by
 * these steps, and LeSerial resets both before it reads. The static text helpers keep no state.
 * Ativar opens the port and has to run before a weight is asked for.
 */
#include "VOZaBALClass.h"

#include "VOZaBAL.h"
#include "VOZaDevice.h"

#include <Abortar.h>
#include <Arquivos.h>
#include <Relogio.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

namespace {

constexpr char ENQ = '\x05';

// Decimal places that make an integer divided by ADivisor exact (1000 → 3); 6 for divisors that
// are no power of ten.
int casasDoDivisor(int ADivisor)
{
    // Trailing zeros are stripped and counted: 1000 goes to 100, 10, 1 and gives 3, while 50 stops
    // at 5 and takes the fallback of 6.
    int casas = 0;
    while (ADivisor >= 10 && ADivisor % 10 == 0) {
        ADivisor /= 10;
        ++casas;
    }
    return ADivisor == 1 ? casas : 6;
}

// Optional sign and 1 to 18 digits.
bool lerInteiro(const QByteArray& t, long long& valor)
{
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negativo = t[i] == '-';
        ++i;
    }
    // Eighteen digits fit a long long whatever they are, so the loop below needs no overflow
    // check. An empty text or a lone sign has no digit and is refused here.
    const qsizetype digitos = t.size() - i;
    if (digitos < 1 || digitos > 18)
        return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        v = v * 10 + (t[i] - '0');
    }
    valor = negativo ? -v : v;
    return true;
}

QByteArray hora()
{
    return plat::Agora().time().toString(QStringLiteral("hh:mm:ss:zzz")).toLatin1();
}

}  // namespace

TVOZaBALClass::TVOZaBALClass(TVOZaBAL* AOwner)
{
    if (!AOwner)
        throw plat::Erro(QStringLiteral("Essa Classe deve ser instanciada por TVOZaBAL"));
    // Borrowed from the owner and not deleted here. It is used at once, so the owner must have its
    // device before it creates a driver.
    fpDevice = AOwner->Device();
    fpDevice->SetDefaultValues();
    // Derived constructors replace this name, and that also moves them off the repeating branch of
    // LePeso, which compares it.
    fpModeloStr = QStringLiteral("Generica");
}

TVOZaBALClass::~TVOZaBALClass() = default;

// --- reply rules -------------------------------------------------------------------------------------

QByteArray TVOZaBALClass::Aparar(const QByteArray& ATexto)
{
    qsizetype ini = 0;
    qsizetype fim = ATexto.size();
    // Without the cast, a platform with signed char would see bytes from 0x80 up as negative and
    // trim them as blanks.
    while (ini < fim && quint8(ATexto[ini]) <= ' ')
        ++ini;
    while (fim > ini && quint8(ATexto[fim - 1]) <= ' ')
        --fim;
    return ATexto.mid(ini, fim - ini);
}

QByteArray TVOZaBALClass::NormalizarSeparadores(QByteArray ATexto)
{
    ATexto.replace(',', '.');
    return ATexto;
}

QByteArray TVOZaBALClass::Copiar(const QByteArray& ATexto, int APos, int ACount)
{
    if (ACount <= 0)
        return {};
    // From 1-based to 0-based: position 5 with count 7 takes indexes 4 to 10, or fewer when the
    // text ends sooner.
    const int inicio = qMax(APos, 1) - 1;
    if (inicio >= ATexto.size())
        return {};
    return ATexto.mid(inicio, ACount);
}

char TVOZaBALClass::CaracterEm(const QByteArray& ATexto, int APos)
{
    return APos >= 1 && APos <= ATexto.size() ? ATexto[APos - 1] : '\0';
}

bool TVOZaBALClass::LerDecimal(const QByteArray& ATexto, plat::Decimal& AValor)
{
    bool ok = false;
    // Parsed into a local first, so AValor keeps its old value when the text is no number.
    const plat::Decimal v = plat::Decimal::deTexto(QString::fromLatin1(Aparar(ATexto)), &ok);
    if (ok)
        AValor = v;
    return ok;
}

bool TVOZaBALClass::LerNumeroPeso(const QByteArray& ATexto, int ADivisor, plat::Decimal& APeso)
{
    // Separators are unified before the test for a point; a comma left in would send "1,250" to
    // lerInteiro, which refuses it.
    const QByteArray t = Aparar(NormalizarSeparadores(ATexto));
    if (t.contains('.'))
        return LerDecimal(t, APeso);
    long long inteiro = 0;
    if (!lerInteiro(t, inteiro))
        return false;
    // A divisor of 0 or less counts as 1, which also keeps the division below defined.
    const int divisor = ADivisor > 0 ? ADivisor : 1;
    APeso = plat::Decimal(inteiro).dividido(plat::Decimal(divisor), casasDoDivisor(divisor));
    return true;
}

plat::Decimal TVOZaBALClass::StatusDoTexto(const QByteArray& ATexto)
{
    const QByteArray t = Aparar(ATexto);
    // The blank stands in for an empty text, whose t[0] must not be read. The letters are matched
    // in upper case only.
    switch (t.isEmpty() ? ' ' : t[0]) {
    case 'I':
        return balPesoInstavel;
    case 'N':
        return balPesoNegativo;
    case 'S':
        return balPesoSobrecarga;
    default:
        return balPesoNenhum;
    }
}

plat::Decimal TVOZaBALClass::TextoParaPeso(const QByteArray& ATexto, int ADivisor)
{
    plat::Decimal peso;
    if (LerNumeroPeso(ATexto, ADivisor, peso))
        return PesoOuNegativo(peso);
    return StatusDoTexto(ATexto);
}

plat::Decimal TVOZaBALClass::PesoOuNegativo(const plat::Decimal& APeso)
{
    // A weight written with a minus would otherwise read as a status: "-1,000" as unstable,
    // "-9,000" as a read error.
    return APeso.sinal() < 0 ? plat::Decimal(balPesoNegativo) : APeso;
}

QString TVOZaBALClass::PesoParaTexto(const plat::Decimal& APeso)
{
    QString s = APeso.paraTexto();
    if (s.contains(QLatin1Char('.'))) {
        // Zeros are cut only behind a decimal point; otherwise "10" would be logged as "1".
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

plat::Decimal TVOZaBALClass::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    if (aResposta.isEmpty())
        return balPesoNenhum;
    if (fpPosIni == 0 && fpPosFim == 0)
        return balPesoNenhum;
    // PosFim is a length, not an end position.
    return TextoParaPeso(Aparar(Copiar(aResposta, fpPosIni, fpPosFim)), 1000);
}

// --- port ----------------------------------------------------------------------------------------------

void TVOZaBALClass::Ativar()
{
    if (fpAtivo)
        return;
    if (!fpArqLOG.isEmpty()) {
        const QByteArray linha(80, '-');
        // Written before the port is opened, so an opening that fails still leaves its model and
        // port in the log.
        const QString cabecalho =
            QStringLiteral("ATIVAR - %1 - Modelo: %2 - Porta: %3         Device: %4")
                .arg(plat::Agora().toString(QStringLiteral("dd/MM/yy hh:mm:ss:zzz")), fpModeloStr,
                     fpDevice->Porta(), fpDevice->DeviceToString(false));
        GravaLog("\r\n" + linha + "\r\n" + cabecalho.toUtf8() + "\r\n" + linha + "\r\n");
    }
    // Without a port string nothing is opened; replies can still be interpreted.
    if (!fpDevice->Porta().isEmpty())
        fpDevice->Ativar();
    // Reached only when the device opened without an exception; after a failure the driver stays
    // inactive and a later call tries again.
    fpAtivo = true;
    fpUltimaResposta.clear();
    fpUltimoPesoLido = balPesoNenhum;
}

void TVOZaBALClass::Desativar()
{
    if (!fpAtivo)
        return;
    if (!fpDevice->Porta().isEmpty())
        fpDevice->Desativar();
    fpAtivo = false;
}

void TVOZaBALClass::SolicitarPeso()
{
    GravaLogEnvio(QByteArray(1, ENQ));
    // Old bytes go before the request is sent, or LeSerial could take the rest of an earlier reply
    // for the answer.
    fpDevice->Limpar();
    fpDevice->EnviaByte(quint8(ENQ));
}

void TVOZaBALClass::LeSerial(int MillisecTimeOut)
{
    // Cleared first, so a read that fails leaves an empty reply and not the previous one beside
    // the error code.
    fpUltimoPesoLido = balPesoNenhum;
    fpUltimaResposta.clear();
    try {
        fpUltimaResposta = fpDevice->LeString(MillisecTimeOut, 0, {});
        GravaLogResposta(fpUltimaResposta);
        // A copy: some drivers replace fpUltimaResposta while they read the reply.
        const QByteArray resposta = fpUltimaResposta;
        fpUltimoPesoLido = InterpretarRepostaPeso(resposta);
    } catch (const std::exception&) {
        fpUltimoPesoLido = balPesoErroLeitura;
    }
    GravaLogResultado();
}

plat::Decimal TVOZaBALClass::LePeso(int MillisecTimeOut)
{
    // The name decides, not the class. The generic driver asks again while the weight moves; a
    // model that inherits this method asks once and returns whatever that one read gives.
    if (fpModeloStr == QLatin1String("Generica"))
        return AguardarRespostaPeso(MillisecTimeOut, true);
    SolicitarPeso();
    Pausar(200);
    LeSerial(MillisecTimeOut);
    return fpUltimoPesoLido;
}

plat::Decimal TVOZaBALClass::AguardarRespostaPeso(int MillisecTimeOut, bool ASolicitarPeso)
{
    // Starting as unstable is what lets the loop begin. A time-out of 0 or less therefore returns
    // -1 without asking the scale.
    plat::Decimal resultado = balPesoInstavel;
    QElapsedTimer relogio;
    relogio.start();
    while (resultado == plat::Decimal(balPesoInstavel) && relogio.elapsed() < MillisecTimeOut) {
        if (ASolicitarPeso) {
            SolicitarPeso();
            Pausar(200);
        }
        // Even the last read gets a whole second: a scale answers a request in well under that.
        qint64 resta = MillisecTimeOut - relogio.elapsed();
        if (resta <= 1000)
            resta = 1000;
        // The call can outlast its time-out: with 3000, a round begun at 2900 pauses until 3100
        // and may still read until about 4100.
        LeSerial(int(resta));
        resultado = fpUltimoPesoLido;
    }
    return resultado;
}

void TVOZaBALClass::Pausar(int AMilissegundos)
{
    // Blocks the calling thread, and its event loop with it, for the whole pause.
    QThread::msleep(ulong(AMilissegundos));
}

// --- log -----------------------------------------------------------------------------------------------

void TVOZaBALClass::GravaLog(const QByteArray& ALinha) const
{
    if (fpArqLOG.isEmpty())
        return;
    // The folder is not created: a log pointed at a missing folder stays off. A file made here is
    // its owner's alone, as the port's own log.
    plat::AcrescentarArquivo(fpArqLOG, ALinha + "\r\n");
}

void TVOZaBALClass::GravaLogEnvio(const QByteArray& ABytes) const
{
    // Tested here as well as in GravaLog, so no time or byte translation is worked out when the
    // log is off.
    if (!fpArqLOG.isEmpty())
        GravaLog(" - " + hora() + " TX -> " + TVOZaDevice::TraduzirBytes(ABytes));
}

void TVOZaBALClass::GravaLogResposta(const QByteArray& ABytes) const
{
    if (!fpArqLOG.isEmpty())
        GravaLog(" - " + hora() + " RX <- " + TVOZaDevice::TraduzirBytes(ABytes));
}

void TVOZaBALClass::GravaLogResultado() const
{
    if (fpArqLOG.isEmpty())
        return;
    GravaLog(QByteArray(14, ' ') + "UltimoPesoLido: " + PesoParaTexto(fpUltimoPesoLido).toLatin1() +
             SeparadorLogResultado() + RespostaLogResultado() + ComplementoLogResultado());
}

QByteArray TVOZaBALClass::RespostaLogResultado() const
{
    return TVOZaDevice::TraduzirBytes(fpUltimaResposta);
}

QByteArray TVOZaBALClass::HoraLog()
{
    return hora();
}
