// The non-fiscal printer emulation's own files, which it keeps beside the program: the state file
// (its counters, totals, the running receipt, the tables) and the print buffer (what was not printed
// yet). The first byte chooses which of the two the rest of the input is (the other one absent); the
// emulation is activated on a hook port, which drops what it prints, then answers the readings a
// sale makes of it and registers an item. A file the emulation refuses is no finding; one it takes
// must give readings and a receipt it can go on with.
#include "Apoio.h"

#include <DonoECFTeste.h>
#include <VOZaDevice.h>
#include <VOZaECFNaoFiscal.h>

#include <Relogio.h>

namespace {

class RelogioParado : public plat::IRelogio {
public:
    QDateTime agora() const override { return QDateTime(QDate(2026, 12, 20), QTime(10, 0)); }
    void esperar(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho)
{
    static RelogioParado relogio;
    static const bool pronto = [] {
        plat::DefinirRelogio(&relogio);
        return true;
    }();
    (void)pronto;
    if (tamanho < 1)
        return 0;
    const QString ini = fuzz::PastaVazia(QStringLiteral("naofiscal")) + QStringLiteral("/VOZaECF001.INI");
    fuzz::GravarArquivo(fuzz::Bytes(dados + 1, tamanho - 1), dados[0] % 2 == 0
                                                                 ? QStringLiteral("naofiscal/VOZaECF001.INI")
                                                                 : QStringLiteral("naofiscal/VOZaECF001.BUF"));

    ecfteste::DonoECFTeste dono(QStringLiteral("DLL"));
    dono.device()->HookEnviaString = [](const QByteArray&) {};
    dono.device()->HookLeString = [](int, int, QByteArray& r) { r = QByteArray(1, '\0'); };
    fuzz::Ler([&] {
        TVOZaECFNaoFiscal ecf(&dono);
        dono.driver = &ecf;
        dono.modelo = ecfNaoFiscal;
        ecf.SetNomeArqINI(ini);
        ecf.SetRetentar(false);
        ecf.SetExibeMensagem(false);
        ecf.Ativar();
        (void)ecf.GetNumCupom();
        (void)ecf.GetEstado();
        (void)ecf.GetSubtotal();
        (void)ecf.GetTotalPago();
        (void)ecf.GetGrandeTotal();
        (void)ecf.GetVendaBruta();
        (void)ecf.GetNumUltItem();
        (void)ecf.GetDataMovimento();
        ecf.CarregaAliquotas();
        ecf.CarregaFormasPagamento();
        ecf.CarregaComprovantesNaoFiscais();
        if (ecf.GetEstado() == estLivre)
            ecf.AbreCupom();
        if (ecf.GetEstado() == estVenda)
            ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PAO"), QStringLiteral("FF"), plat::Decimal::deTexto(u"1"),
                          plat::Decimal::deTexto(u"2.50"), plat::Decimal(), QStringLiteral("UN"), QStringLiteral("%"),
                          QStringLiteral("D"), -1);
        dono.driver = nullptr;
    });
    return 0;
}
