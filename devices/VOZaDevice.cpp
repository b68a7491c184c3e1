#include "VOZaDevice.h"

#include "VOZaSocket.h"
#include "VOZaSpooler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QThread>

#include <Arquivos.h>
#include <Relogio.h>

namespace {
constexpr int FalhasMaximas = 10;

QByteArray u8(const QString& s)
{
    return s.toUtf8();
}

QByteArray num(long long n)
{
    return QByteArray::number(n);
}

QByteArray simNao(bool v)
{
    return v ? QByteArrayLiteral("True") : QByteArrayLiteral("False");
}

QHash<int, QString>& mapaCOM()
{
    static QHash<int, QString> m;
    return m;
}

// The COMn whose modem lines are taken as on, whoever opens them.
QSet<int>& linhasAtivasCOM()
{
    static QSet<int> s;
    return s;
}

QHash<int, QString>& mapaLPT()
{
    static QHash<int, QString> m;
    return m;
}

// The number of "COMn" / "LPTn" (an optional ":" after it); 0 when the text is not of that form.
int numeroPorta(const QString& porta, QLatin1String prefixo)
{
    static const QRegularExpression re(QStringLiteral("^([A-Z]{3})(\\d{1,3}):?$"));
    const auto m = re.match(porta.trimmed().toUpper());
    if (!m.hasMatch() || m.captured(1) != prefixo)
        return 0;
    return m.captured(2).toInt();
}

// Pieces of a send: SendBytesCount bytes each, the whole text when 0.
int tamanhoPedaco(int sendBytesCount, qsizetype resta)
{
    return int(sendBytesCount > 0 ? qMin<qsizetype>(sendBytesCount, resta) : resta);
}
}  // namespace

// --- creation --------------------------------------------------------------------------------------

TVOZaDevice::TVOZaDevice(QObject* AOwner)
    : TVOZaComponent(AOwner), m_serial(std::make_unique<TVOZaSerial>()), m_socket(std::make_unique<TVOZaSocket>())
{
    m_serial->RaiseExcept = true;
    m_serial->Sender = this;
    m_serial->DeadlockTimeout = m_timeOutMs;
    m_socket->RaiseExcept = true;
    m_socket->ConnectionTimeout = m_timeOutMs;
    SetDefaultValues();
}

TVOZaDevice::~TVOZaDevice()
{
    GravaLog("Destroy");
}

void TVOZaDevice::SetDefaultValues()
{
    GravaLog("SetDefaultValues");
    m_hardFlow = false;
    m_softFlow = false;
    m_handShake = hsNenhum;
    m_parity = QLatin1Char('N');
    m_data = 8;
    m_baud = 9600;
    m_stop = s1;
    PosImp = QPoint(0, 0);
}

// --- the port string -------------------------------------------------------------------------------

TVOZaDeviceType TVOZaDevice::DeduzirTipoPorta(const QString& APorta) const
{
    GravaLog("DeduzirTipoPorta(" + u8(APorta) + ")");
    const QString up = APorta.toUpper();
    TVOZaDeviceType r = dtNenhum;
    if (APorta == QLatin1String("*"))
        r = dtRawPrinter;
    else if (up.startsWith(QLatin1String("TCP:")))
        r = dtTCP;
    else if (up.startsWith(QLatin1String("RAW:")))
        r = dtRawPrinter;
    else if (up.endsWith(QLatin1String(".TXT")))
        r = dtFile;
    else if (up.startsWith(QLatin1String("FILE:")))
        r = dtFile;
    else if (up.startsWith(QLatin1String("LPT")))
        r = dtParallel;
    else if (up.startsWith(QLatin1String("COM")))
        r = dtSerial;
    else if (up.startsWith(QLatin1String("\\\\.\\")))
        r = dtSerial;
    else if (APorta.startsWith(QLatin1String("/dev/tty")) || APorta.startsWith(QLatin1String("/dev/pts/")))
        r = dtSerial;  // the system's own name of a serial device, or a pseudo-terminal's far end
    else if (up.left(3) == QLatin1String("USB") || up.left(3) == QLatin1String("DLL"))
        r = dtHook;
    else if (!APorta.isEmpty() && ImpressorasInstaladas().contains(APorta, Qt::CaseInsensitive))
        r = dtRawPrinter;
    else if (APorta.contains(QLatin1Char('\\')))
        r = dtFile;
    GravaLog("  " + u8(NomeDeviceType(r)));
    return r;
}

void TVOZaDevice::SetPorta(const QString& AValue)
{
    if (AValue == m_porta)
        return;
    GravaLog("SetPorta(" + u8(AValue) + ")");
    if (m_ativo)
        DoException(EVOZaDevice(QStringLiteral("Não é possível mudar a Porta com o Dispositivo Ativo")));
    const QString up = AValue.toUpper();
    m_porta = (up.startsWith(QLatin1String("LPT")) || up.startsWith(QLatin1String("COM"))) ? up : AValue;
    m_deviceType = DeduzirTipoPorta(m_porta);
}

void TVOZaDevice::SetDeviceType(TVOZaDeviceType AValue)
{
    if (AValue == m_deviceType)
        return;
    GravaLog("SetDeviceType(" + u8(NomeDeviceType(AValue)) + ")");
    const TVOZaDeviceType deduzido = DeduzirTipoPorta(m_porta);
    bool aceito = true;
    if (AValue == dtTCP || AValue == dtRawPrinter || AValue == dtHook)
        aceito = AValue == deduzido;
    else if (AValue == dtFile || AValue == dtSerial)
        aceito = deduzido != dtFile && deduzido != dtSerial;
    if (!aceito)
        DoException(EVOZaDevice(QStringLiteral("Tipo de dispositivo informado não condiz com o valor da Porta")));
    m_deviceType = AValue;
}

// --- time-outs -------------------------------------------------------------------------------------

void TVOZaDevice::SetTimeOut(int AValue)
{
    if (AValue == m_timeOut)
        return;
    GravaLog("SetTimeOut(" + num(AValue) + ")");
    if (m_deviceType == dtTCP) {
        m_timeOut = AValue;
        m_timeOutMs = AValue * 1000;
        m_socket->ConnectionTimeout = m_timeOutMs;
    } else {
        m_timeOut = qMax(1, AValue);
        m_timeOutMs = m_timeOut * 1000;
        m_serial->DeadlockTimeout = m_timeOutMs;
    }
}

int TVOZaDevice::TimeOutMilissegundos() const
{
    if (m_deviceType == dtTCP)
        return m_socket->ConnectionTimeout;
    if (m_deviceType == dtSerial)
        return m_serial->DeadlockTimeout;
    return m_timeOut;
}

void TVOZaDevice::SetTimeOutMilissegundos(int AValue)
{
    GravaLog("SetTimeOutMilissegundos(" + num(AValue) + ")");
    if (m_deviceType == dtTCP) {
        m_socket->ConnectionTimeout = AValue;
        m_timeOutMs = AValue;
        m_timeOut = qMax(0, AValue / 1000);
    } else if (m_deviceType == dtSerial) {
        m_serial->DeadlockTimeout = AValue;
        m_timeOutMs = AValue;
        m_timeOut = qMax(1, AValue / 1000);
    } else {
        m_timeOut = AValue;
    }
}

// --- serial parameters -----------------------------------------------------------------------------

// Stores a line parameter and applies it to an open line; a value the line refuses is undone.
template <class T>
void TVOZaDevice::mudarSerial(T& campo, T valor)
{
    const T anterior = campo;
    campo = valor;
    try {
        configurarSerial();
    } catch (const std::exception& e) {
        registrarErro(e);
        campo = anterior;
        try {
            configurarSerial();
        } catch (...) {
        }
        throw;
    }
}

void TVOZaDevice::configurarSerial()
{
    if (!m_serial->InstanceActive())
        return;
    GravaLog("ConfiguraSerial");
    m_serial->Config(m_baud, m_data, m_parity, int(m_stop), m_softFlow, m_hardFlow);
    if (m_handShake == hsRTS_CTS || m_handShake == hsDTR_DSR)
        MudarLinhaModem(m_handShake == hsRTS_CTS ? LinhaRTS : LinhaDTR, true);
}

bool TVOZaDevice::MudarLinhaModem(LinhaModem linha, bool ligada, QString* erro)
{
    const bool rts = linha == LinhaRTS;
    GravaLog(QByteArray(rts ? "  Serial.RTS" : "  Serial.DTR") + (ligada ? "" : " := False"));
    try {
        if (rts)
            m_serial->SetRTS(ligada);
        else
            m_serial->SetDTR(ligada);
    } catch (const EVOZaSerial& e) {
        registrarErro(e);
        if (erro)
            *erro = e.mensagem();
        return false;
    }
    return true;
}

void TVOZaDevice::SetBaud(int AValue)
{
    if (AValue == m_baud)
        return;
    GravaLog("SetBaud(" + num(AValue) + ")");
    if (AValue < 50 || AValue > 4000000)
        DoException(EVOZaDevice(QStringLiteral("Valor deve estar na faixa de 50 a 4000000.\n"
                                               "Normalmente os equipamentos Seriais utilizam: 9600")));
    mudarSerial(m_baud, AValue);
}

void TVOZaDevice::SetData(int AValue)
{
    if (AValue == m_data)
        return;
    GravaLog("SetData(" + num(AValue) + ")");
    if (AValue < 5 || AValue > 8)
        DoException(EVOZaDevice(QStringLiteral("Valor deve estar na faixa de 5 a 8.\n"
                                               "Normalmente os equipamentos Seriais utilizam: 7 ou 8")));
    mudarSerial(m_data, AValue);
}

TVOZaSerialParity TVOZaDevice::Parity() const
{
    switch (m_parity.toLatin1()) {
    case 'O': return pOdd;
    case 'E': return pEven;
    case 'M': return pMark;
    case 'S': return pSpace;
    default: return pNone;
    }
}

void TVOZaDevice::SetParity(TVOZaSerialParity AValue)
{
    static const char letras[] = {'N', 'O', 'E', 'M', 'S'};
    if (AValue < pNone || AValue > pSpace)
        return;
    SetParityLetra(QLatin1Char(letras[AValue]));
}

void TVOZaDevice::SetParityLetra(QChar AValue)
{
    const QChar letra = AValue.toUpper();
    if (!QStringLiteral("NOEMS").contains(letra) || letra == m_parity)
        return;
    GravaLog("SetParity(" + u8(QString(letra)) + ")");
    mudarSerial(m_parity, letra);
}

void TVOZaDevice::SetStop(TVOZaSerialStop AValue)
{
    if (AValue == m_stop)
        return;
    GravaLog("SetStop(" + num(int(AValue)) + ")");
    mudarSerial(m_stop, AValue);
}

void TVOZaDevice::SetHandShake(TVOZaHandShake AValue)
{
    GravaLog("SetHandShake(" + u8(NomeHandShake(AValue)) + ")");
    const TVOZaHandShake anterior = m_handShake;
    m_handShake = AValue;
    m_hardFlow = AValue == hsRTS_CTS;
    m_softFlow = AValue == hsXON_XOFF;
    try {
        configurarSerial();
    } catch (const std::exception& e) {
        registrarErro(e);
        m_handShake = anterior;
        m_hardFlow = anterior == hsRTS_CTS;
        m_softFlow = anterior == hsXON_XOFF;
        try {
            configurarSerial();
        } catch (...) {
        }
        throw;
    }
}

void TVOZaDevice::SetHardFlow(bool AValue)
{
    GravaLog("SetHardFlow(" + simNao(AValue) + ")");
    if (AValue)
        SetHandShake(hsRTS_CTS);
    else if (m_handShake == hsRTS_CTS)
        SetHandShake(hsNenhum);
}

void TVOZaDevice::SetSoftFlow(bool AValue)
{
    GravaLog("SetSoftFlow(" + simNao(AValue) + ")");
    if (AValue)
        SetHandShake(hsXON_XOFF);
    else if (m_handShake == hsXON_XOFF)
        SetHandShake(hsNenhum);
}

int TVOZaDevice::MaxBandwidth() const
{
    return m_deviceType == dtTCP ? m_socket->MaxBandwidth : m_serial->MaxBandwidth;
}

void TVOZaDevice::SetMaxBandwidth(int AValue)
{
    GravaLog("SetMaxBandwidth(" + num(AValue) + ")");
    if (m_deviceType == dtTCP)
        m_socket->MaxBandwidth = AValue;
    else
        m_serial->MaxBandwidth = AValue;
}

QString TVOZaDevice::NomeDocumento() const
{
    return m_nomeDocumento.isEmpty() ? QStringLiteral("TVOZaDevice") : m_nomeDocumento;
}

void TVOZaDevice::SetNomeDocumento(const QString& AValue)
{
    GravaLog("SetNomeDocumento(" + u8(AValue) + ")");
    m_nomeDocumento = AValue.trimmed();
}

TVOZaOnStatus TVOZaDevice::OnStatus() const
{
    return m_serial->OnStatus;
}

void TVOZaDevice::SetOnStatus(TVOZaOnStatus AValue)
{
    m_serial->OnStatus = std::move(AValue);
}

// --- parameter text --------------------------------------------------------------------------------

QString TVOZaDevice::DeviceToString(bool OnlyException) const
{
    QStringList itens;
    if (!OnlyException || m_baud != 9600)
        itens << QStringLiteral("BAUD=%1").arg(m_baud);
    if (!OnlyException || m_data != 8)
        itens << QStringLiteral("DATA=%1").arg(m_data);
    if (!OnlyException || m_parity != QLatin1Char('N'))
        itens << QStringLiteral("PARITY=") + m_parity;
    if (!OnlyException || m_stop != s1)
        itens << QStringLiteral("STOP=") +
                     (m_stop == s1eMeio ? QStringLiteral("1,5") : m_stop == s2 ? QStringLiteral("2") : QStringLiteral("1"));
    if (!OnlyException || m_handShake != hsNenhum) {
        QString modo;
        switch (m_handShake) {
        case hsXON_XOFF: modo = QStringLiteral("XON/XOFF"); break;
        case hsRTS_CTS: modo = QStringLiteral("RTS/CTS"); break;
        case hsDTR_DSR: modo = QStringLiteral("DTR/DSR"); break;
        default: break;
        }
        itens << QStringLiteral("HANDSHAKE=") + modo;
    }
    if (m_hardFlow)
        itens << QStringLiteral("HARDFLOW");
    if (m_softFlow)
        itens << QStringLiteral("SOFTFLOW");
    if (!OnlyException || MaxBandwidth() != 0)
        itens << QStringLiteral("MAXBANDWIDTH=%1").arg(MaxBandwidth());
    if (!OnlyException || SendBytesCount != 0)
        itens << QStringLiteral("SENDBYTESCOUNT=%1").arg(SendBytesCount);
    if (!OnlyException || SendBytesInterval != 0)
        itens << QStringLiteral("SENDBYTESINTERVAL=%1").arg(SendBytesInterval);
    const QString r = itens.join(QLatin1Char(' '));
    GravaLog("DeviceToString: " + u8(r));
    return r;
}

void TVOZaDevice::SetParamsString(const QString& AValue)
{
    GravaLog("SetParamsString(" + u8(AValue) + ")");
    SetDefaultValues();
    const QString texto = AValue.toUpper().trimmed();

    // The word after the first occurrence of the key, past blanks and one optional "=".
    auto palavra = [&texto](QLatin1String chave, bool* achou = nullptr) {
        qsizetype i = texto.indexOf(chave);
        if (achou)
            *achou = i >= 0;
        if (i < 0)
            return QString();
        i += chave.size();
        const qsizetype n = texto.size();
        while (i < n && texto.at(i).isSpace())
            ++i;
        if (i < n && texto.at(i) == QLatin1Char('='))
            ++i;
        while (i < n && texto.at(i).isSpace())
            ++i;
        qsizetype j = i;
        while (j < n && !texto.at(j).isSpace())
            ++j;
        return texto.mid(i, j - i);
    };
    auto inteiro = [&palavra](QLatin1String chave, int padrao) {
        bool ok = false;
        const int v = palavra(chave).toInt(&ok);
        return ok ? v : padrao;
    };

    SetBaud(inteiro(QLatin1String("BAUD"), 9600));
    const QString paridade = palavra(QLatin1String("PARITY"));
    if (!paridade.isEmpty() && QStringLiteral("EMNOS").contains(paridade.at(0)))
        SetParityLetra(paridade.at(0));
    SetData(inteiro(QLatin1String("DATA"), 8));
    const QString stop = palavra(QLatin1String("STOP"));
    SetStop(stop == QLatin1String("1,5") ? s1eMeio : stop == QLatin1String("2") ? s2 : s1);
    SetHardFlow(texto.contains(QLatin1String("HARDFLOW")));
    SetSoftFlow(texto.contains(QLatin1String("SOFTFLOW")));
    const QString modo = palavra(QLatin1String("HANDSHAKE"));
    if (modo == QLatin1String("XON/XOFF"))
        SetHandShake(hsXON_XOFF);
    else if (modo == QLatin1String("DTR/DSR"))
        SetHandShake(hsDTR_DSR);
    else if (modo == QLatin1String("RTS/CTS"))
        SetHandShake(hsRTS_CTS);
    SetMaxBandwidth(inteiro(QLatin1String("MAXBANDWIDTH"), MaxBandwidth()));
    SendBytesCount = inteiro(QLatin1String("SENDBYTESCOUNT"), SendBytesCount);
    SendBytesInterval = inteiro(QLatin1String("SENDBYTESINTERVAL"), SendBytesInterval);
    // The reset above does not reach an open line, and a setter given its value again does
    // nothing: apply the result once so the line matches what the device says.
    try {
        configurarSerial();
    } catch (const std::exception& e) {
        registrarErro(e);
        throw;
    }
}

// --- opening and closing ---------------------------------------------------------------------------

void TVOZaDevice::Ativar()
{
    if (m_ativo)
        return;
    GravaLog("Ativar - Porta:" + u8(m_porta));
    if (m_porta.isEmpty() || m_deviceType == dtNenhum)
        DoException(EVOZaDevice(QStringLiteral("Porta não definida")));

    switch (m_deviceType) {
    case dtFile:
    case dtParallel: {
        GravaLog("GetPrinterFileName: " + u8(m_porta));
        const QString nome = CaminhoArquivo(m_porta);
        GravaLog("  NomeArq: " + u8(nome));
        if (m_deviceType == dtFile) {
            // Only a plain file is replaced; a directory, a device node or a link stays.
            const QFileInfo fi(nome);
            if (fi.exists() && fi.isFile() && !fi.isSymLink()) {
                GravaLog("  DeleteFile(" + u8(nome) + ")");
                QFile::remove(nome);
            }
        }
        try {
            enviarArquivo(QByteArray());
        } catch (const EVOZaArquivo& e) {
            if (m_deviceType == dtParallel)
                DoException(EVOZaDevice(QStringLiteral("Porta %1 não acessível").arg(m_porta)));
            DoException(EVOZaDevice(VOZaNomeClasseErro(e) + QStringLiteral(": ") + e.mensagem()));
        }
        break;
    }
    case dtSerial: {
        fecharSerial();
        GravaLog("  Serial.Connect(" + u8(m_porta) + ")");
        m_serial->DeadlockTimeout = m_timeOutMs;
        try {
            m_serial->Connect(CaminhoSerial(m_porta));
            configurarSerial();
            m_serial->Purge();
        } catch (const EVOZaSerial& e) {
            fecharSerial();
            if (e.NaoEncontrada)
                DoException(EVOZaDevice(QStringLiteral("Porta %1 não encontrada").arg(m_porta)));
            DoException(e);
        }
        break;
    }
    case dtTCP: {
        const QString resto = m_porta.mid(4).left(255);
        // An IPv6 address holds colons of its own, so it comes in brackets: "TCP:[fe80::1]:9100".
        const qsizetype fecha = resto.startsWith(QLatin1Char('[')) ? resto.indexOf(QLatin1Char(']')) : -1;
        const qsizetype dois = resto.indexOf(QLatin1Char(':'), fecha < 0 ? 0 : fecha);
        m_tcpHost = fecha > 0 ? resto.mid(1, fecha - 1) : dois < 0 ? resto : resto.left(dois);
        m_tcpPorta = dois < 0 ? QString() : resto.mid(dois + 1).left(5);
        if (m_tcpPorta.trimmed().isEmpty())
            m_tcpPorta = QStringLiteral("9100");
        fecharSocket();
        m_socket->ConnectionTimeout = m_timeOutMs;
        GravaLog("  Socket.Connect(" + u8(m_tcpHost) + ", " + u8(m_tcpPorta) + ")");
        try {
            m_socket->Connect(m_tcpHost, m_tcpPorta);
            m_socket->Purge();
        } catch (const EVOZaSocket& e) {
            fecharSocket();
            DoException(e);
        }
        break;
    }
    case dtRawPrinter:
        nomeImpressoraRaw();
        break;
    case dtHook:
        if (HookAtivar)
            HookAtivar(m_porta, DeviceToString(false));
        break;
    case dtNenhum:
        break;
    }
    m_ativo = true;
}

void TVOZaDevice::fecharSerial()
{
    GravaLog("TryCloseSocket - Serial");
    if (!m_serial->InstanceActive())
        return;
    GravaLog("  Serial.InstanceActive");
    m_serial->RaiseExcept = false;
    GravaLog("  Serial.CloseSocket");
    try {
        m_serial->CloseSocket();
    } catch (...) {
    }
    m_serial->RaiseExcept = true;
}

void TVOZaDevice::fecharSocket()
{
    GravaLog("TryCloseSocket - TCP");
    m_socket->RaiseExcept = false;
    try {
        m_socket->CloseSocket();
    } catch (...) {
    }
    m_socket->RaiseExcept = true;
}

void TVOZaDevice::Desativar()
{
    if (!m_ativo)
        return;
    GravaLog("Desativar");
    try {
        if (m_deviceType == dtHook && HookDesativar)
            HookDesativar(m_porta);
    } catch (const std::exception& e) {
        registrarErro(e);
    } catch (...) {
    }
    if (m_deviceType == dtSerial)
        fecharSerial();
    else if (m_deviceType == dtTCP)
        fecharSocket();
    m_ativo = false;
}

// --- sending ---------------------------------------------------------------------------------------

void TVOZaDevice::EnviaString(const QByteArray& AString)
{
    GravaLog("EnviaString(" + AString + ")", true);
    try {
        switch (m_deviceType) {
        case dtSerial: enviarSerial(AString); break;
        case dtTCP: enviarTCP(AString); break;
        case dtRawPrinter: enviarRaw(AString); break;
        case dtHook:
            GravaLog("EnviaStringHook(" + AString + ")", true);
            if (HookEnviaString)
                HookEnviaString(AString);
            break;
        default: enviarArquivo(AString); break;
        }
    } catch (const EVOZaComunicacao& e) {
        registrarErro(e);
        throw;
    } catch (const EVOZaArquivo& e) {
        registrarErro(e);
        throw;
    }
}

void TVOZaDevice::EnviaByte(quint8 AByte)
{
    GravaLog("EnviaByte(" + num(AByte) + ")");
    EnviaString(QByteArray(1, char(AByte)));
}

void TVOZaDevice::pausar()
{
    if (SendBytesInterval <= 0)
        return;
    GravaLog("  Sleep(" + num(SendBytesInterval) + ")");
    QThread::msleep(static_cast<unsigned long>(SendBytesInterval));
}

void TVOZaDevice::enviarSerial(const QByteArray& s)
{
    GravaLog("EnviaStringSerial(" + s + ")", true);
    qsizetype pos = 0;
    int falhas = 0;
    while (pos < s.size()) {
        const int n = tamanhoPedaco(SendBytesCount, s.size() - pos);
        GravaLog("  BytesToSend:" + num(n));
        const int aceitos = m_serial->SendBuffer(s.constData() + pos, n);
        if (aceitos > 0) {
            pos += aceitos;
            falhas = 0;
        } else {
            ++falhas;
            GravaLog("  FailCount:" + num(falhas));
            if (falhas >= FalhasMaximas)
                DoException(EVOZaDevice(QStringLiteral("Erro ao enviar dados para a porta: %1").arg(m_porta)));
        }
        pausar();
    }
}

void TVOZaDevice::enviarTCP(const QByteArray& s)
{
    GravaLog("EnviaStringTCP(" + s + ")", true);
    qsizetype pos = 0;
    while (pos < s.size()) {
        const int n = tamanhoPedaco(SendBytesCount, s.size() - pos);
        GravaLog("  BytesToSend:" + num(n));
        m_socket->SendString(s.mid(pos, n));
        pos += n;
        pausar();
    }
}

QString TVOZaDevice::nomeImpressoraRaw()
{
    GravaLog("GetPrinterRawIndex");
    QString nome = m_porta;
    if (nome.toUpper().startsWith(QLatin1String("RAW:")))
        nome = nome.mid(4);
    IVOZaSpooler& spooler = VOZaSpooler();
    const QStringList lista = spooler.Impressoras();
    QString achada;
    if (nome == QLatin1String("*")) {
        achada = spooler.Padrao();
        if (achada.isEmpty()) {
            if (lista.isEmpty())
                DoException(EVOZaDevice(QStringLiteral("Erro Nenhuma impressora Padrão foi detectada")));
            achada = lista.first();
        }
    } else {
        for (const QString& p : lista)
            if (p.compare(nome, Qt::CaseInsensitive) == 0) {
                achada = p;
                break;
            }
        if (achada.isEmpty()) {
            // a printer of another computer, listed as \\computer\share, by its share name
            for (const QString& p : lista) {
                if (!p.startsWith(QLatin1String("\\\\")))
                    continue;
                const qsizetype barra = p.indexOf(QLatin1Char('\\'), 2);
                if (barra > 2 && p.mid(barra + 1).compare(nome, Qt::CaseInsensitive) == 0) {
                    achada = p;
                    break;
                }
            }
        }
        if (achada.isEmpty())
            DoException(EVOZaDevice(QStringLiteral("Impressora não encontrada [%1]").arg(nome)));
    }
    GravaLog("  " + num(lista.indexOf(achada)));
    return achada;
}

void TVOZaDevice::enviarRaw(const QByteArray& s)
{
    GravaLog("EnviaStringRaw(" + s + ")", true);
    const QString impressora = nomeImpressoraRaw();
    QString erro;
    if (!VOZaSpooler().EnviarTrabalho(impressora, NomeDocumento(), s, &erro)) {
        if (!erro.isEmpty())
            GravaLog("  " + u8(erro));
        DoException(EVOZaDevice(QStringLiteral("Impressora não encontrada [%1]").arg(impressora)));
    }
}

void TVOZaDevice::enviarArquivo(const QByteArray& s)
{
    GravaLog("EnviaStringArquivo(" + s + ")", true);
    const QString nome = CaminhoArquivo(m_porta);
    QFile f(nome);
    QIODevice::OpenMode modo = QIODevice::WriteOnly | QIODevice::Unbuffered;
    if (m_deviceType == dtFile && f.exists())
        modo |= QIODevice::Append;
    else
        modo |= QIODevice::Truncate;
    if (!f.open(modo))
        throw EVOZaArquivo(QStringLiteral("Não foi possível abrir \"%1\": %2").arg(nome, f.errorString()));
    qsizetype pos = 0;
    while (pos < s.size()) {
        const int n = tamanhoPedaco(SendBytesCount, s.size() - pos);
        GravaLog("  BytesToSend:" + num(n));
        if (f.write(s.constData() + pos, n) != n || !f.flush())
            throw EVOZaArquivo(QStringLiteral("Erro ao gravar em \"%1\": %2").arg(nome, f.errorString()));
        pos += n;
        pausar();
    }
    f.flush();
    f.close();
}

// --- reading ---------------------------------------------------------------------------------------

QByteArray TVOZaDevice::LeString(int ATimeOut, int NumBytes, const QByteArray& Terminador)
{
    // 0 means the device's own time-out, which counts seconds
    if (ATimeOut == 0)
        ATimeOut = m_timeOut * 1000;
    GravaLog("LeString(" + num(ATimeOut) + ", " + num(NumBytes) + ", " + Terminador + ")", true);
    QByteArray r;
    try {
        if (m_deviceType == dtSerial) {
            if (NumBytes >= 1)
                r = m_serial->RecvBufferStr(NumBytes, ATimeOut);
            else if (Terminador.isEmpty())
                r = m_serial->RecvPacket(ATimeOut);
            else
                r = m_serial->RecvTerminated(ATimeOut, Terminador);
        } else if (m_deviceType == dtTCP) {
            if (NumBytes >= 1)
                r = m_socket->RecvBufferStr(NumBytes, ATimeOut);
            else if (Terminador.isEmpty())
                r = m_socket->RecvPacket(ATimeOut);
            else
                r = m_socket->RecvTerminated(ATimeOut, Terminador);
        } else if (m_deviceType == dtHook && HookLeString) {
            const int n = qMax(1, NumBytes);
            const qint64 limite = TVOZaLeitorFd::agora() + qMax(0, ATimeOut);
            for (;;) {
                QByteArray pedaco;
                HookLeString(n, ATimeOut, pedaco);
                r += pedaco;
                if (!Terminador.isEmpty() && pedaco.endsWith(Terminador)) {
                    r.chop(Terminador.size());
                    break;
                }
                // with a terminator and no count, only the terminator or the time-out ends it
                if ((NumBytes >= 1 || Terminador.isEmpty()) && r.size() >= n)
                    break;
                if (TVOZaLeitorFd::agora() >= limite)
                    break;
                if (pedaco.isEmpty())
                    QThread::msleep(10);
            }
        }
    } catch (const EVOZaComunicacao& e) {
        registrarErro(e);
        throw;
    }
    GravaLog("  " + r, true);
    return r;
}

quint8 TVOZaDevice::LeByte(int ATimeOut)
{
    if (ATimeOut == 0)
        ATimeOut = m_timeOut * 1000;
    GravaLog("LeByte(" + num(ATimeOut) + ")");
    quint8 r = 0;
    try {
        if (m_deviceType == dtSerial)
            r = m_serial->RecvByte(ATimeOut);
        else if (m_deviceType == dtTCP)
            r = m_socket->RecvByte(ATimeOut);
        else if (m_deviceType == dtHook && HookLeString) {
            QByteArray pedaco;
            HookLeString(1, ATimeOut, pedaco);
            r = pedaco.isEmpty() ? 0 : quint8(pedaco.at(0));
        }
    } catch (const EVOZaComunicacao& e) {
        registrarErro(e);
        throw;
    }
    GravaLog("  " + num(r));
    return r;
}

void TVOZaDevice::Limpar()
{
    GravaLog("Limpar");
    try {
        if (m_deviceType == dtSerial)
            m_serial->Purge();
        else if (m_deviceType == dtTCP)
            m_socket->Purge();
    } catch (const EVOZaComunicacao& e) {
        registrarErro(e);
        throw;
    }
}

int TVOZaDevice::BytesParaLer()
{
    int n = 0;
    if (m_deviceType == dtSerial)
        n = m_serial->WaitingData();
    else if (m_deviceType == dtTCP)
        n = m_socket->WaitingData();
    GravaLog("BytesParaLer: " + num(n));
    return n;
}

// --- readiness -------------------------------------------------------------------------------------

bool TVOZaDevice::CTS()
{
    if (!m_serial->InstanceActive())
        return false;
    return LinhasModemAtivas || linhasAtivasCOM().contains(numeroPorta(m_porta, QLatin1String("COM"))) ||
           m_serial->CTS();
}

bool TVOZaDevice::DSR()
{
    if (!m_serial->InstanceActive())
        return false;
    return LinhasModemAtivas || linhasAtivasCOM().contains(numeroPorta(m_porta, QLatin1String("COM"))) ||
           m_serial->DSR();
}

bool TVOZaDevice::EmLinha(int lTimeOut)
{
    GravaLog("EmLinha(" + num(lTimeOut) + ")");
    bool r = true;
    if (m_deviceType == dtSerial) {
        if (!m_serial->InstanceActive()) {
            r = false;
        } else {
            // On the program's clock, so a test of a printer that stays off line does not wait it.
            const QDateTime limite = plat::Agora().addSecs(qMax(1, lTimeOut));
            for (;;) {
                if (m_handShake == hsRTS_CTS)
                    r = CTS();
                else if (m_handShake == hsDTR_DSR)
                    r = DSR();
                else
                    r = true;
                if (r || plat::Agora() >= limite)
                    break;
                if (ProcessMessages)
                    QCoreApplication::processEvents();
                plat::Esperar(10);
                // a handler run while waiting may have closed the port
                if (!m_serial->InstanceActive()) {
                    r = false;
                    break;
                }
            }
        }
    }
    GravaLog("  " + simNao(r));
    return r;
}

// --- discovery -------------------------------------------------------------------------------------

void TVOZaDevice::AcharPortasSeriais(QStringList& AStringList, int UltimaPorta)
{
    GravaLog("AcharPortasSeriais(" + num(UltimaPorta) + ")");
    AStringList.clear();
    TVOZaSerial teste;
    for (int i = 1; i <= UltimaPorta; ++i) {
        const QString nome = QStringLiteral("COM%1").arg(i);
        try {
            teste.Connect(CaminhoCOM(i));
            AStringList.append(nome);
        } catch (const EVOZaSerial& e) {
            if (!e.NaoEncontrada)
                AStringList.append(nome);
        } catch (...) {
        }
        teste.RaiseExcept = false;
        teste.CloseSocket();
        teste.RaiseExcept = true;
    }
}

// --- positioned printing ---------------------------------------------------------------------------

void TVOZaDevice::Eject()
{
    EnviaString(QByteArray(1, '\x0C'));
    PosImp.setX(0);
}

void TVOZaDevice::ImprimePos(int Linha, int Coluna, const QByteArray& AString)
{
    if (AString.isEmpty() || Linha < 0 || Coluna < 0)
        return;
    if (Linha < PosImp.x())
        Eject();
    QByteArray cmd;
    while (PosImp.x() < Linha) {
        cmd += '\n';
        PosImp.rx()++;
    }
    if (Coluna < PosImp.y()) {
        cmd += '\r';
        PosImp.setY(0);
    }
    while (PosImp.y() < Coluna) {
        cmd += ' ';
        PosImp.ry()++;
    }
    cmd += AString;
    EnviaString(cmd);
    PosImp.ry() += int(AString.size());
}

// --- log -------------------------------------------------------------------------------------------

QByteArray TVOZaDevice::TraduzirBytes(const QByteArray& bytes)
{
    QByteArray r;
    r.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const char* nome = nullptr;
        switch (b) {
        case 0: nome = "[NUL]"; break;
        case 1: nome = "[SOH]"; break;
        case 2: nome = "[STX]"; break;
        case 3: nome = "[ETX]"; break;
        case 5: nome = "[ENQ]"; break;
        case 6: nome = "[ACK]"; break;
        case 8: nome = "[BS]"; break;
        case 9: nome = "[TAB]"; break;
        case 10: nome = "[LF]"; break;
        case 12: nome = "[FF]"; break;
        case 13: nome = "[CR]"; break;
        case 17: nome = "[WAK]"; break;
        case 21: nome = "[NAK]"; break;
        case 27: nome = "[ESC]"; break;
        case 28: nome = "[FS]"; break;
        case 29: nome = "[GS]"; break;
        default: break;
        }
        if (nome)
            r += nome;
        else if (b >= 32 && b <= 126)
            r += c;
        else
            r += '[' + QByteArray::number(b) + ']';
    }
    return r;
}

void TVOZaDevice::GravarLinhaLog(const QString& arquivo, const QByteArray& texto, bool traduz)
{
    if (arquivo.isEmpty())
        return;
    const QByteArray linha = "-- " + plat::Agora().toString(QStringLiteral("dd/MM hh:mm:ss:zzz")).toLatin1() + ' ' +
                             (traduz ? TraduzirBytes(texto) : texto) + "\r\n";
    // Created with its final mode, never readable by others even for a moment; a failure is ignored.
    plat::AcrescentarArquivo(arquivo, linha);
}

void TVOZaDevice::GravaLog(const QByteArray& AString, bool Traduz) const
{
    if (ArqLOG.isEmpty())
        return;
    GravarLinhaLog(ArqLOG, AString, Traduz);
}

void TVOZaDevice::registrarErro(const std::exception& e) const
{
    GravaLog(u8(VOZaNomeClasseErro(e)) + ": " + QByteArray(e.what()));
}

QString TVOZaDevice::NomeDeviceType(TVOZaDeviceType t)
{
    switch (t) {
    case dtFile: return QStringLiteral("dtFile");
    case dtSerial: return QStringLiteral("dtSerial");
    case dtParallel: return QStringLiteral("dtParallel");
    case dtTCP: return QStringLiteral("dtTCP");
    case dtRawPrinter: return QStringLiteral("dtRawPrinter");
    case dtHook: return QStringLiteral("dtHook");
    default: return QStringLiteral("dtNenhum");
    }
}

QString TVOZaDevice::NomeHandShake(TVOZaHandShake h)
{
    switch (h) {
    case hsXON_XOFF: return QStringLiteral("hsXON_XOFF");
    case hsRTS_CTS: return QStringLiteral("hsRTS_CTS");
    case hsDTR_DSR: return QStringLiteral("hsDTR_DSR");
    default: return QStringLiteral("hsNenhum");
    }
}

// --- where the ports live --------------------------------------------------------------------------

void TVOZaDevice::DefinirCaminhoCOM(int n, const QString& caminho)
{
    if (caminho.isEmpty())
        mapaCOM().remove(n);
    else
        mapaCOM().insert(n, caminho);
}

QString TVOZaDevice::CaminhoCOM(int n)
{
    return mapaCOM().value(n, QStringLiteral("/dev/ttyS%1").arg(n - 1));
}

void TVOZaDevice::DefinirCaminhoLPT(int n, const QString& caminho)
{
    if (caminho.isEmpty())
        mapaLPT().remove(n);
    else
        mapaLPT().insert(n, caminho);
}

QString TVOZaDevice::CaminhoLPT(int n)
{
    return mapaLPT().value(n, QStringLiteral("/dev/lp%1").arg(n - 1));
}

void TVOZaDevice::DefinirLinhasModemAtivasCOM(int n, bool ativas)
{
    if (ativas)
        linhasAtivasCOM().insert(n);
    else
        linhasAtivasCOM().remove(n);
}

void TVOZaDevice::RestaurarCaminhosPadrao()
{
    linhasAtivasCOM().clear();
    mapaCOM().clear();
    mapaLPT().clear();
}

QString TVOZaDevice::CaminhoSerial(const QString& APorta)
{
    QString nome = APorta;
    if (nome.startsWith(QLatin1String("\\\\.\\")))
        nome = nome.mid(4);
    const int n = numeroPorta(nome, QLatin1String("COM"));
    return n > 0 ? CaminhoCOM(n) : nome;
}

QString TVOZaDevice::CaminhoArquivo(const QString& APorta)
{
    if (APorta.toUpper().startsWith(QLatin1String("FILE:")))
        return APorta.mid(5);
    const int n = numeroPorta(APorta, QLatin1String("LPT"));
    return n > 0 ? CaminhoLPT(n) : APorta;
}

QStringList TVOZaDevice::ImpressorasInstaladas()
{
    return VOZaSpooler().Impressoras();
}

QString TVOZaDevice::ImpressoraPadrao()
{
    return VOZaSpooler().Padrao();
}
