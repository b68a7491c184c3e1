/*
 * Puts one interface in front of many models of serial scale: it owns the port device, a driver
 * for the chosen model and a timer, and passes settings and readings on to the driver. A weight is
 * read on request by LePeso or by the timer when data has arrived, and both report through
 * OnLePeso. The model can be changed only while the scale is inactive. Whether the timer runs
 * depends on the active state, the monitoring flag and the interval together, and avaliarMonitor
 * decides it after a change to one of them.
 */
#include "VOZaBAL.h"

#include "VOZaBALFilizola.h"
#include "VOZaBALOutros.h"
#include "VOZaBALToledo.h"
#include "VOZaDevice.h"

#include <Abortar.h>

#include <QTimer>
#include <array>

namespace {

// Model names in the order of TVOZaBALModelo.
constexpr std::array<const char*, 28> nomesModelos = {
    "Generica",   "Filizola",      "Toledo",   "Toledo 2090",           "Toledo 2180",
    "Urano",      "LucasTec",      "Magna",    "Digitron",              "Magellan",
    "Urano",      "Lider",         "Rinnert",  "Muller",                "Saturno",
    "AFTS",       "Generica",      "Libratek", "Micheletti",            "Alfa",
    "Toledo 9091 8530 8540",       "Weightech WT1000",                  "Marel",
    "Weightech WT3000_ABS",        "Toledo 2090N",                      "Toledo BCS21",
    "Precision",  "Digitron_UL"};

// The cast turns a negative number into a huge one, so a single comparison rejects values on both
// sides of the table.
bool ehModeloConhecido(TVOZaBALModelo m)
{
    return std::size_t(m) < nomesModelos.size();
}

}  // namespace

TVOZaBAL::TVOZaBAL(QObject* AOwner) : TVOZaComponent(AOwner)
{
    m_device = new TVOZaDevice(this);
    m_device->SetName(QStringLiteral("VOZaDevice"));
    m_device->SetPorta(QStringLiteral("COM1"));
    m_device->SetTimeOut(1);

    m_timer = new QTimer(this);
    m_timer->setInterval(m_intervalo);
    connect(m_timer, &QTimer::timeout, this, [this] { aoMonitorar(); });

    // A generic driver exists from the start, so the methods that forward to m_bal need no null
    // test before a model is chosen.
    m_bal = criarDriver(balNenhum);
}

TVOZaBAL::~TVOZaBAL()
{
    // An exception must not leave a destructor. The scale is closed first, while its driver and
    // device still exist.
    try {
        Desativar();
    } catch (const std::exception&) {
        // closing errors of a scale that goes away have nobody left to tell
    }
    // Deleted by hand although they are children of this object: Qt would delete children only
    // after the members, m_bal included, were gone. The timer goes first so that no tick finds a
    // missing driver, and the driver goes before the device.
    delete m_timer;
    m_timer = nullptr;
    m_bal.reset();
    delete m_device;
    m_device = nullptr;
}

QString TVOZaBAL::NomeModelo(TVOZaBALModelo AModelo)
{
    // The range is tested before indexing; a number outside the table gets the name of balNenhum.
    return QString::fromLatin1(ehModeloConhecido(AModelo) ? nomesModelos[AModelo] : nomesModelos[balNenhum]);
}

bool TVOZaBAL::ModeloDisponivel(TVOZaBALModelo)
{
    // Every model of the list has its driver, and numbers outside it get the generic one.
    return true;
}

// Makes a new driver that the caller owns. A new model needs its case here and its name in
// nomesModelos; without the case it silently works as the generic one.
std::unique_ptr<TVOZaBALClass> TVOZaBAL::criarDriver(TVOZaBALModelo AModelo)
{
    switch (AModelo) {
    case balFilizola: return std::make_unique<TVOZaBALFilizola>(this);
    case balToledo: return std::make_unique<TVOZaBALToledo>(this);
    case balToledo2090: return std::make_unique<TVOZaBALToledo2090>(this);
    case balToledo2180: return std::make_unique<TVOZaBALToledo2180>(this);
    case balUrano: return std::make_unique<TVOZaBALUrano>(this);
    case balLucasTec: return std::make_unique<TVOZaBALLucasTec>(this);
    case balMagna: return std::make_unique<TVOZaBALMagna>(this);
    case balDigitron: return std::make_unique<TVOZaBALDigitron>(this);
    case balMagellan: return std::make_unique<TVOZaBALMagellan>(this);
    case balUranoPOP: return std::make_unique<TVOZaBALUranoPOP>(this);
    case balLider: return std::make_unique<TVOZaBALLider>(this);
    case balRinnert: return std::make_unique<TVOZaBALRinnert>(this);
    case balMuller: return std::make_unique<TVOZaBALMuller>(this);
    case balSaturno: return std::make_unique<TVOZaBALSaturno>(this);
    case balAFTS: return std::make_unique<TVOZaBALAFTS>(this);
    case balLibratek: return std::make_unique<TVOZaBALLibratek>(this);
    case balMicheletti: return std::make_unique<TVOZaBALMicheletti>(this);
    case balAlfa: return std::make_unique<TVOZaBALAlfa>(this);
    case balToledo9091_8530_8540: return std::make_unique<TVOZaBALToledo9091_8530_8540>(this);
    case balWeightechWT1000: return std::make_unique<TVOZaBALWeightechWT1000>(this);
    case balMarelCG62XL: return std::make_unique<TVOZaBALMarelCG62XL>(this);
    case balWeightechWT3000_ABS: return std::make_unique<TVOZaBALWeightechWT3000_ABS>(this);
    case balToledo2090N: return std::make_unique<TVOZaBALToledo2090N>(this);
    case balToledoBCS21: return std::make_unique<TVOZaBALToledoBCS21>(this);
    case balPrecision: return std::make_unique<TVOZaBALPrecision>(this);
    case balDigitron_UL: return std::make_unique<TVOZaBALDigitron_UL>(this);
    default: return std::make_unique<TVOZaBALClass>(this);
    }
}

// Choosing the model already in use is accepted even while the scale is active, because that test
// comes first. A real change replaces the driver object, so it is refused until the scale is
// deactivated.
void TVOZaBAL::SetModelo(TVOZaBALModelo AValue)
{
    if (AValue == m_modelo)
        return;
    if (m_ativo)
        throw plat::Erro(QStringLiteral("Não é possível mudar o Modelo com VOZaBAL Ativo"));

    // The log file and the cut positions live in the driver, so they are read before it is
    // destroyed and handed to the next one.
    const QString arqLog = m_bal->ArqLOG();
    const int posIni = m_bal->PosIni();
    const int posFim = m_bal->PosFim();
    m_bal.reset();
    m_bal = criarDriver(AValue);
    // Positions the scale never set leave the driver its own (Libratek cuts at 7 and 9).
    if (posIni != 0 || posFim != 0) {
        m_bal->SetPosIni(posIni);
        m_bal->SetPosFim(posFim);
    }
    m_bal->SetArqLOG(arqLog);
    m_modelo = AValue;
}

QString TVOZaBAL::ModeloStr() const
{
    return m_bal->ModeloStr();
}

QString TVOZaBAL::Porta() const
{
    return m_device->Porta();
}

void TVOZaBAL::SetPorta(const QString& AValue)
{
    m_device->SetPorta(AValue);
}

void TVOZaBAL::SetIntervalo(int AValue)
{
    // Stored as given; zero or a negative number switches the monitor off in avaliarMonitor.
    m_intervalo = AValue;
    avaliarMonitor();
}

void TVOZaBAL::SetMonitorarBalanca(bool AValue)
{
    m_monitorarBalanca = AValue;
    avaliarMonitor();
}

bool TVOZaBAL::MonitorLigado() const
{
    return m_timer->isActive();
}

QString TVOZaBAL::ArqLOG() const
{
    return m_bal->ArqLOG();
}

void TVOZaBAL::SetArqLOG(const QString& AValue)
{
    m_bal->SetArqLOG(AValue);
}

int TVOZaBAL::PosIni() const
{
    return m_bal->PosIni();
}

void TVOZaBAL::SetPosIni(int AValue)
{
    m_bal->SetPosIni(AValue);
}

int TVOZaBAL::PosFim() const
{
    return m_bal->PosFim();
}

void TVOZaBAL::SetPosFim(int AValue)
{
    m_bal->SetPosFim(AValue);
}

plat::Decimal TVOZaBAL::UltimoPesoLido() const
{
    return m_bal->UltimoPesoLido();
}

QByteArray TVOZaBAL::UltimaResposta() const
{
    return m_bal->UltimaResposta();
}

void TVOZaBAL::SetAtivo(bool AValue)
{
    if (AValue)
        Ativar();
    else
        Desativar();
}

void TVOZaBAL::Ativar()
{
    if (m_ativo)
        return;
    // The flag is set only after the driver has opened, so a failure here leaves the scale
    // inactive and the timer off.
    m_bal->Ativar();
    m_ativo = true;
    avaliarMonitor();
}

void TVOZaBAL::Desativar()
{
    if (!m_ativo)
        return;
    m_timer->stop();
    m_bal->Desativar();
    m_ativo = false;
}

// Also works on an inactive scale: it is activated for the reading and closed again afterwards.
// Whether the reading succeeds or fails, the active state and the monitoring flag found at the
// start are put back.
plat::Decimal TVOZaBAL::LePeso(int MillisecTimeOut)
{
    const bool estavaAtivo = m_ativo;
    const bool monitorava = m_monitorarBalanca;
    // The timer must not read the port while the call does.
    SetMonitorarBalanca(false);
    const auto restaurar = [&] {
        SetAtivo(estavaAtivo);
        SetMonitorarBalanca(monitorava);
    };
    try {
        Ativar();
        const plat::Decimal peso = m_bal->LePeso(MillisecTimeOut);
        // The handler runs before the restoring, so the timer is still off meanwhile, and an error
        // it throws takes the same way out as a failed reading.
        if (OnLePeso)
            OnLePeso(m_bal->UltimoPesoLido(), m_bal->UltimaResposta());
        restaurar();
        return peso;
    } catch (...) {
        try {
            restaurar();
        } catch (const std::exception&) {
            // the first error is the one the caller needs to see
        }
        throw;
    }
}

void TVOZaBAL::SolicitarPeso()
{
    m_bal->SolicitarPeso();
}

plat::Decimal TVOZaBAL::InterpretarRepostaPeso(const QByteArray& aResposta)
{
    return m_bal->InterpretarRepostaPeso(aResposta);
}

void TVOZaBAL::avaliarMonitor()
{
    // The destructor sets the timer to null when it deletes it.
    if (!m_timer)
        return;
    // QTimer takes no negative interval, and one of 0 would fire at every pass of the event loop;
    // hence the limit here and the test for more than 0 below.
    m_timer->setInterval(qMax(m_intervalo, 0));
    if (m_monitorarBalanca && m_ativo && m_intervalo > 0)
        m_timer->start();
    else
        m_timer->stop();
}

void TVOZaBAL::aoMonitorar()
{
    // Stopped during the reading so that a slow scale, or a handler that runs its own event loop,
    // does not bring a second tick into this one.
    m_timer->stop();
    // Runs from the event loop: an error goes to the error report instead of through Qt.
    plat::ExecutarComando([this] {
        // Reads only when bytes are already waiting, so a silent scale does not hold up the event
        // loop.
        if (m_device->Ativo() && m_device->BytesParaLer() > 0) {
            m_bal->LeSerial(500);
            if (OnLePeso)
                OnLePeso(m_bal->UltimoPesoLido(), m_bal->UltimaResposta());
        }
    });
    // The handler may have switched the scale or the monitor off.
    avaliarMonitor();
}
