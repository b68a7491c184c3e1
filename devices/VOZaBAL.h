#pragma once
// The checkout scale: one port (TVOZaDevice) and one model driver chosen by Modelo. LePeso asks the
// scale for a weight and returns kilograms or a negative status code (see VOZaBALClass.h). With
// MonitorarBalanca on, a main-thread timer reads what scales that send on their own put on the line
// and reports it through OnLePeso.
#include "VOZaBALClass.h"
#include "VOZaComponent.h"

#include <Decimal.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TVOZaDevice;

// The stored number of a model (settings key CBBALANCAMODELO) is its position here.
enum TVOZaBALModelo : quint8 {
    balNenhum,
    balFilizola,
    balToledo,
    balToledo2090,
    balToledo2180,
    balUrano,
    balLucasTec,
    balMagna,
    balDigitron,
    balMagellan,
    balUranoPOP,
    balLider,
    balRinnert,
    balMuller,
    balSaturno,
    balAFTS,
    balGenerica,
    balLibratek,
    balMicheletti,
    balAlfa,
    balToledo9091_8530_8540,
    balWeightechWT1000,
    balMarelCG62XL,
    balWeightechWT3000_ABS,
    balToledo2090N,
    balToledoBCS21,
    balPrecision,
    balDigitron_UL
};

// A weight read (by LePeso or by the monitor) with the reply it came from.
using TVOZaBALOnLePeso = std::function<void(const plat::Decimal& Peso, const QByteArray& Resposta)>;

class TVOZaBAL : public TVOZaComponent {
    Q_OBJECT
public:
    // Port "COM1" with a one-second time-out, the generic driver, inactive.
    explicit TVOZaBAL(QObject* AOwner = nullptr);
    ~TVOZaBAL() override;

    // Creates the model's driver, which resets the device's serial parameters: set Modelo first and
    // the serial parameters after it. Refused while active. Numbers outside the list give the
    // generic driver. The cut-out positions carry over, unless both are 0.
    TVOZaBALModelo Modelo() const { return m_modelo; }
    void SetModelo(TVOZaBALModelo AValue);
    // The driver's model name ("Generica", "Filizola", "Toledo" ...).
    QString ModeloStr() const;

    QString Porta() const;
    void SetPorta(const QString& AValue);

    // Milliseconds between two looks of the monitor.
    int Intervalo() const { return m_intervalo; }
    void SetIntervalo(int AValue);
    bool MonitorarBalanca() const { return m_monitorarBalanca; }
    void SetMonitorarBalanca(bool AValue);
    // Whether the monitor timer is running (MonitorarBalanca, Ativo and Intervalo > 0).
    bool MonitorLigado() const;

    // Log of the driver; empty = no log.
    QString ArqLOG() const;
    void SetArqLOG(const QString& AValue);
    // Where the generic driver cuts the weight out of the reply (1-based start and length).
    int PosIni() const;
    void SetPosIni(int AValue);
    int PosFim() const;
    void SetPosFim(int AValue);

    TVOZaDevice* Device() const { return m_device; }
    TVOZaBALClass* BAL() const { return m_bal.get(); }

    plat::Decimal UltimoPesoLido() const;
    QByteArray UltimaResposta() const;

    bool Ativo() const { return m_ativo; }
    void SetAtivo(bool AValue);
    void Ativar();
    void Desativar();

    // Opens a closed scale for the call and closes it again; monitoring is off during the call and
    // back as it was afterwards, also when the call fails. Fires OnLePeso.
    plat::Decimal LePeso(int MillisecTimeOut = 3000);
    void SolicitarPeso();
    plat::Decimal InterpretarRepostaPeso(const QByteArray& aResposta);

    TVOZaBALOnLePeso OnLePeso;

    // The model name of a model, as its driver calls itself.
    static QString NomeModelo(TVOZaBALModelo AModelo);
    // Whether this version has a driver for the model.
    static bool ModeloDisponivel(TVOZaBALModelo AModelo);

private:
    std::unique_ptr<TVOZaBALClass> criarDriver(TVOZaBALModelo AModelo);
    void avaliarMonitor();
    void aoMonitorar();

    TVOZaDevice* m_device = nullptr;
    QTimer* m_timer = nullptr;
    bool m_ativo = false;
    TVOZaBALModelo m_modelo = balNenhum;
    std::unique_ptr<TVOZaBALClass> m_bal;
    bool m_monitorarBalanca = false;
    int m_intervalo = 200;
};
