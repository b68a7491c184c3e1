// The ESC/ECF driver's receipt of 50 items on the tests' emulated printer (a Bematech answering over a
// pseudo-terminal, no line speed imposed): the time the document commands take, and within it the
// time of saving the answer memory, the file the driver writes after every document command so
// that a receipt survives a restart. The save is timed by writing the same memory, just as the
// command left it, to a second file of the same folder right after each command; the rest of the
// command's time is the exchanges. Both as ratios to the receipt of the same run. Prints the
// figures; fails only when the receipt does not go through or the memory file is not written.
#include "BenchECFDrivers.h"

#include <DonoECFTeste.h>
#include <EmuladorEscECF.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFEscECFMarca.h>
#include <VOZaInformacoes.h>

#include <PastaPrograma.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Itens = 50;

// The driver with each document command timed as a whole, then its save repeated alone.
class EscECFCronometrado : public TVOZaECFEscECF {
public:
    using TVOZaECFEscECF::TVOZaECFEscECF;

    double segundosComandos = 0;
    double segundosGravacao = 0;
    int comandos = 0;
    QString copia;

    void AbreCupom() override
    {
        medir([this] { TVOZaECFEscECF::AbreCupom(); });
    }
    void VendeItem(const QString& Codigo, const QString& Descricao, const QString& AliquotaECF, const plat::Decimal& Qtd,
                   const plat::Decimal& ValorUnitario, const plat::Decimal& ValorDescontoAcrescimo,
                   const QString& Unidade, const QString& TipoDescontoAcrescimo, const QString& DescontoAcrescimo,
                   int CodDepartamento) override
    {
        medir([&] {
            TVOZaECFEscECF::VendeItem(Codigo, Descricao, AliquotaECF, Qtd, ValorUnitario, ValorDescontoAcrescimo,
                                      Unidade, TipoDescontoAcrescimo, DescontoAcrescimo, CodDepartamento);
        });
    }
    void SubtotalizaCupom(const plat::Decimal& DescontoAcrescimo, const QByteArray& MensagemRodape) override
    {
        medir([&] { TVOZaECFEscECF::SubtotalizaCupom(DescontoAcrescimo, MensagemRodape); });
    }
    void EfetuaPagamento(const QString& CodFormaPagto, const plat::Decimal& Valor, const QByteArray& Observacao,
                         bool ImprimeVinculado, int CodMeioPagamento) override
    {
        medir([&] {
            TVOZaECFEscECF::EfetuaPagamento(CodFormaPagto, Valor, Observacao, ImprimeVinculado, CodMeioPagamento);
        });
    }
    void FechaCupom(const QByteArray& Observacao, int IndiceBMP) override
    {
        medir([&] { TVOZaECFEscECF::FechaCupom(Observacao, IndiceBMP); });
    }

private:
    template <typename F>
    void medir(F&& comando)
    {
        QElapsedTimer t;
        t.start();
        comando();
        segundosComandos += double(t.nsecsElapsed()) / 1e9;
        ++comandos;
        t.restart();
        GravarArqMemoriaEscECF(*RespostasComando(), copia);
        segundosGravacao += double(t.nsecsElapsed()) / 1e9;
    }
};

}  // namespace

int BenchEscECF()
{
    QTemporaryDir dir;
    plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
    const QString arquivo = dir.filePath(QStringLiteral("escecf.estado"));
    GravarEstadoInicial(arquivo);
    ecfteste::EmuladorEscECF emu(15, arquivo, "BEMATECH");
    ecfteste::DonoECFTeste dono(emu.porta());
    EscECFCronometrado ecf(&dono);
    dono.driver = &ecf;
    dono.device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(5);
    ecf.SetIntervaloAposComando(0);
    ecf.copia = dir.filePath(QStringLiteral("memoria-copia.txt"));
    bool ok = false;
    try {
        ecf.Ativar();
        emu.limparQuadros();
        const int cooAntes = emu.estado().COO;
        VenderCupom(ecf, Itens, Recibo{QStringLiteral("T01")});
        ok = emu.estado().COO == cooAntes + 1 && emu.estado().estado == estLivre;
        if (!ok)
            std::printf("FAIL: the receipt did not close (COO %d, was %d)\n", emu.estado().COO, cooAntes);
        if (ok && !QFileInfo::exists(ecf.ArqMemoria())) {
            ok = false;
            std::printf("FAIL: no answer-memory file at %s\n", qPrintable(ecf.ArqMemoria()));
        }
    } catch (const std::exception& e) {
        std::printf("FAIL: the receipt: %s\nthe commands the printer took:", e.what());
        for (const int c : emu.numerosComandos())
            std::printf(" %d", c);
        std::printf("\n");
    }
    const int trocas = int(emu.quadros().size());
    const double trocasSegundos = ecf.segundosComandos - ecf.segundosGravacao;
    ecf.Desativar();
    plat::DefinirPastaPrograma(QString());

    std::printf("an ESC/ECF receipt of %d items on the emulated Bematech, from AbreCupom to FechaCupom\n", Itens);
    std::printf("%-34s %10s %10s\n", "", "seconds", "ratio");
    std::printf("%-34s %10.4f %10.2f\n", "document commands", ecf.segundosComandos, 1.0);
    std::printf("%-34s %10.4f %10.2f\n", "  saving the answer memory", ecf.segundosGravacao,
                ecf.segundosComandos > 0 ? ecf.segundosGravacao / ecf.segundosComandos : 0.0);
    std::printf("%-34s %10.4f %10.2f\n", "  the exchanges", trocasSegundos,
                ecf.segundosComandos > 0 ? trocasSegundos / ecf.segundosComandos : 0.0);
    std::printf("%-34s %10.2f\n", "saving / exchanges", trocasSegundos > 0 ? ecf.segundosGravacao / trocasSegundos : 0.0);
    std::printf("%d document commands, %d saves, %d exchanges; a save %.1f us, an exchange %.1f us\n", ecf.comandos,
                ecf.comandos, trocas, ecf.comandos > 0 ? ecf.segundosGravacao / ecf.comandos * 1e6 : 0.0,
                trocas > 0 ? trocasSegundos / trocas * 1e6 : 0.0);
    if (ok)
        std::printf("OK\n");
    return ok ? 0 : 1;
}
