// The fiscal printers' replies: the driver of the model the first byte chooses runs the reading the
// second byte chooses (its activation with the printer's detection, a counter, the date, the state,
// a total, the tables, the last Z data, the serial X reading), after its activation when that byte's
// high bit is set (so the readings also run as the printer detected has them), and every byte it
// reads from the line comes from the rest of the input, in the order the driver asks, as a
// printer's replies to its commands. The port is a hook port: nothing is opened, what the driver
// sends is dropped, and once the input is spent each read times out at once, as a silent line. The
// program's clock moves by itself (each look at it a millisecond, each pause its length), so the
// drivers' own deadlines come at once and nothing sleeps.
#include "Apoio.h"

#include <DonoECFTeste.h>
#include <VOZaDevice.h>
#include <VOZaECFClass.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFModelo.h>
#include <VOZaErros.h>

#include <Relogio.h>

#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace {

class RelogioFuzz : public plat::IRelogio {
public:
    QDateTime agora() const override { return m_inicio.addMSecs(++m_ms); }
    void esperar(int ms) override { m_ms += qMax(1, ms); }
    void reiniciar() { m_ms = 0; }

private:
    QDateTime m_inicio = QDateTime(QDate(2026, 12, 20), QTime(10, 0));
    mutable std::atomic<qint64> m_ms{0};
};

const TVOZaECFModelo kModelos[] = {ecfNaoFiscal, ecfBematech, ecfSweda,  ecfDaruma,   ecfSchalter,
                                   ecfMecaf,     ecfYanco,    ecfDataRegis, ecfUrano, ecfICash,
                                   ecfQuattro,   ecfFiscNET,  ecfEpson,  ecfNCR,      ecfSwedaSTX,
                                   ecfEscECF};

using Leitura = std::function<void(TVOZaECFClass&)>;

const Leitura kLeituras[] = {
    [](TVOZaECFClass& e) { e.Ativar(); },
    [](TVOZaECFClass& e) { (void)e.GetNumCupom(); },
    [](TVOZaECFClass& e) { (void)e.GetNumSerie(); },
    [](TVOZaECFClass& e) { (void)e.GetNumVersao(); },
    [](TVOZaECFClass& e) { (void)e.GetDataHora(); },
    [](TVOZaECFClass& e) { (void)e.GetEstado(); },
    [](TVOZaECFClass& e) { (void)e.GetSubtotal(); },
    [](TVOZaECFClass& e) { (void)e.GetGrandeTotal(); },
    [](TVOZaECFClass& e) { (void)e.GetVendaBruta(); },
    [](TVOZaECFClass& e) { (void)e.GetNumCRZ(); },
    [](TVOZaECFClass& e) { (void)e.GetNumECF(); },
    [](TVOZaECFClass& e) { (void)e.GetCNPJ(); },
    [](TVOZaECFClass& e) { (void)e.GetPoucoPapel(); },
    [](TVOZaECFClass& e) { (void)e.GetGavetaAberta(); },
    [](TVOZaECFClass& e) { (void)e.GetDataMovimento(); },
    [](TVOZaECFClass& e) { (void)e.GetNumUltItem(); },
    [](TVOZaECFClass& e) { (void)e.GetTotalPago(); },
    [](TVOZaECFClass& e) { e.CarregaAliquotas(); },
    [](TVOZaECFClass& e) { e.CarregaFormasPagamento(); },
    [](TVOZaECFClass& e) { e.CarregaComprovantesNaoFiscais(); },
    [](TVOZaECFClass& e) { e.CarregaRelatoriosGerenciais(); },
    [](TVOZaECFClass& e) { (void)e.GetDadosUltimaReducaoZ(); },
    [](TVOZaECFClass& e) {
        QStringList linhas;
        e.LeituraXSerial(linhas);
    },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    static RelogioFuzz relogio;
    static const bool registrados = [] {
        RegistrarDriversECF();
        plat::DefinirRelogio(&relogio);
        return true;
    }();
    (void)registrados;
    if (tamanho < 2)
        return 0;
    relogio.reiniciar();
    const TVOZaECFModelo modelo = kModelos[dados[0] % std::size(kModelos)];
    const Leitura& leitura = kLeituras[(dados[1] & 0x7F) % std::size(kLeituras)];
    const bool ativarAntes = (dados[1] & 0x80) != 0;
    const QByteArray linha = fuzz::Bytes(dados + 2, tamanho - 2);
    qsizetype lidos = 0;

    ecfteste::DonoECFTeste dono(QStringLiteral("DLL"));
    fuzz::Ler([&] {
        std::unique_ptr<TVOZaECFClass> ecf = FabricaDriverECF(modelo)(&dono);
        dono.driver = ecf.get();
        dono.modelo = modelo;
        TVOZaDevice* porta = dono.device();
        porta->SetPorta(QStringLiteral("DLL"));
        porta->HookEnviaString = [](const QByteArray&) {};
        porta->HookLeString = [&](int n, int, QByteArray& r) {
            if (lidos >= linha.size())
                throw EVOZaComunicacao(QStringLiteral("Tempo esgotado"), EVOZaComunicacao::CodigoTempoEsgotado);
            r = linha.mid(lidos, qMax(1, n));
            lidos += r.size();
        };
        ecf->SetRetentar(false);
        ecf->SetExibeMensagem(false);
        ecf->SetTimeOut(1);
        ecf->SetIntervaloAposComando(0);
        if (ativarAntes)
            ecf->Ativar();
        else if (&leitura != &kLeituras[0])
            porta->Ativar();
        leitura(*ecf);
        dono.driver = nullptr;
    });
    return 0;
}
