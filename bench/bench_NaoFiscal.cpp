// The non-fiscal emulator's receipt printed to a file port: one of 10 items and one of 200, each
// from AbreCupom to FechaCupom. For every document operation it counts the writes of the state file
// (one atomic save each is the rule: a save per key would show as more) and the bytes written, and
// it times the items, so the time per item of the long receipt against the short one shows what a
// rewrite of every item section at each sale would cost. All as ratios of the one run. Fails only
// when a receipt does not go through or an operation saves other than once.
// Then the X reading and the Z reduction of a day of 10 items sold against one of 200, each on a
// printer of its own: the readings print the day's totals by rate, form and type, never the items,
// so their time should not grow with the items sold (a ratio about 1). Fails when a reading fails.
#include "BenchECFDrivers.h"

#include <DonoECFTeste.h>

#include <Arquivos.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFNaoFiscal.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// The legal notice of a new emulated printer, answered Yes.
class Sim : public plat::IRespondedorMensagens {
public:
    plat::Resposta responder(const plat::Mensagem&) override { return plat::Resposta::Sim; }
};

// The disk's writer, counting.
class GravadorContado : public IVOZaECFGravadorArquivo {
public:
    int gravar(const QString& Arquivo, const QByteArray& Dados) override
    {
        ++gravacoes;
        bytes += Dados.size();
        return plat::GravarAtomicamente(Arquivo, Dados, true);
    }
    int gravacoes = 0;
    qint64 bytes = 0;
};

struct Medida {
    double segundosItens = 0;
    int gravacoesItens = 0;
    qint64 bytesItens = 0;
    int operacoesFora = 0;  // the other operations that did not save exactly once
    bool ok = false;
};

Medida Cupom(TVOZaECFNaoFiscal& ecf, GravadorContado& gravador, int itens)
{
    Medida m;
    // Every operation but the items saves the state file once; the items once each, timed.
    int antes = gravador.gravacoes;
    qint64 bytesAntes = gravador.bytes;
    QElapsedTimer t;
    const auto umaVez = [&](const char* nome) {
        if (gravador.gravacoes - antes != 1) {
            ++m.operacoesFora;
            std::printf("FAIL: %s saved the state file %d times\n", nome, gravador.gravacoes - antes);
        }
        antes = gravador.gravacoes;
    };
    Recibo r{QStringLiteral("04")};
    r.departamento = 0;
    try {
        VenderCupom(ecf, itens, r, [&](EtapaCupom etapa) {
            switch (etapa) {
            case EtapaCupom::Abertura:
                umaVez("AbreCupom");
                bytesAntes = gravador.bytes;
                t.start();
                break;
            case EtapaCupom::Itens:
                m.segundosItens = double(t.nsecsElapsed()) / 1e9;
                m.gravacoesItens = gravador.gravacoes - antes;
                m.bytesItens = gravador.bytes - bytesAntes;
                antes = gravador.gravacoes;
                break;
            case EtapaCupom::Subtotal:
                umaVez("SubtotalizaCupom");
                break;
            case EtapaCupom::Pagamento:
                umaVez("EfetuaPagamento");
                break;
            case EtapaCupom::Fechamento:
                umaVez("FechaCupom");
                break;
            }
        });
        m.ok = ecf.GetEstado() == estLivre && m.gravacoesItens == itens && m.operacoesFora == 0;
        if (m.gravacoesItens != itens)
            std::printf("FAIL: %d items saved the state file %d times\n", itens, m.gravacoesItens);
    } catch (const std::exception& e) {
        std::printf("FAIL: the receipt of %d items: %s\n", itens, e.what());
    }
    return m;
}

struct Leituras {
    double segundosX = 0;
    double segundosZ = 0;
    bool ok = false;
};

// A printer of its own in a folder of its own: a receipt of that many items, then X and Z.
Leituras DiaComLeituras(GravadorContado& gravador, int itens)
{
    Leituras r;
    QTemporaryDir dir;
    plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
    ecfteste::DonoECFTeste dono(QStringLiteral("FILE:") + dir.filePath(QStringLiteral("impressora.txt")));
    TVOZaECFNaoFiscal ecf(&dono);
    dono.driver = &ecf;
    ecf.SetIntervaloAposComando(0);
    try {
        ecf.Ativar();
        ecf.ProgramaAliquota(plat::Decimal(18), QLatin1Char('T'), QString());
        ecf.GetEstado();
        if (!Cupom(ecf, gravador, itens).ok)
            return r;
        QElapsedTimer t;
        t.start();
        ecf.LeituraX();
        r.segundosX = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        ecf.ReducaoZ(QDateTime());
        r.segundosZ = double(t.nsecsElapsed()) / 1e9;
        r.ok = ecf.GetEstado() == estBloqueada;
        ecf.Desativar();
    } catch (const std::exception& e) {
        std::printf("FAIL: the readings after %d items: %s\n", itens, e.what());
    }
    return r;
}

// The receipts of 10 and 200 items and the day's readings on the active printer, their figures
// printed: 0, or 1 when one of them does not go through.
int Medir(TVOZaECFNaoFiscal& ecf, GravadorContado& gravador, const QTemporaryDir& dir)
{
    const Medida curto = Cupom(ecf, gravador, 10);
    const Medida longo = Cupom(ecf, gravador, 200);
    ecf.Desativar();

    const double porItemCurto = curto.segundosItens / 10;
    const double porItemLongo = longo.segundosItens / 200;
    std::printf("the non-fiscal emulator's receipt on a file port, its state file saved atomically and synced\n");
    std::printf("%-30s %12s %12s %10s\n", "", "10 items", "200 items", "ratio");
    std::printf("%-30s %12.1f %12.1f %10.2f\n", "time per item (us)", porItemCurto * 1e6, porItemLongo * 1e6,
                porItemCurto > 0 ? porItemLongo / porItemCurto : 0.0);
    std::printf("%-30s %12.2f %12.2f %10.2f\n", "state-file writes per item", curto.gravacoesItens / 10.0,
                longo.gravacoesItens / 200.0,
                curto.gravacoesItens > 0 ? (longo.gravacoesItens / 200.0) / (curto.gravacoesItens / 10.0) : 0.0);
    std::printf("%-30s %12.0f %12.0f %10.2f\n", "bytes per item save", double(curto.bytesItens) / 10,
                double(longo.bytesItens) / 200,
                curto.bytesItens > 0 ? (double(longo.bytesItens) / 200) / (double(curto.bytesItens) / 10) : 0.0);
    std::printf("the other operations (opening, subtotal, payment, closing): one save each%s\n",
                curto.operacoesFora + longo.operacoesFora == 0 ? "" : " NOT kept");
    const Leituras x10 = DiaComLeituras(gravador, 10);
    const Leituras x200 = DiaComLeituras(gravador, 200);
    plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
    std::printf("%-30s %12s %12s %10s\n", "the day's readings", "10 items", "200 items", "ratio");
    std::printf("%-30s %12.1f %12.1f %10.2f\n", "X reading (us)", x10.segundosX * 1e6, x200.segundosX * 1e6,
                x10.segundosX > 0 ? x200.segundosX / x10.segundosX : 0.0);
    std::printf("%-30s %12.1f %12.1f %10.2f\n", "Z reduction (us)", x10.segundosZ * 1e6, x200.segundosZ * 1e6,
                x10.segundosZ > 0 ? x200.segundosZ / x10.segundosZ : 0.0);
    if (!(curto.ok && longo.ok && x10.ok && x200.ok))
        return 1;
    std::printf("OK\n");
    return 0;
}

}  // namespace

int BenchNaoFiscal()
{
    QTemporaryDir dir;
    plat::DefinirPastaPrograma(dir.path() + QLatin1Char('/'));
    Sim sim;
    plat::definirRespondedor(&sim);
    GravadorContado gravador;
    TVOZaECFArquivoIni::DefinirGravador(&gravador);

    int status = 1;
    bool ativo = true;
    {
        ecfteste::DonoECFTeste dono(QStringLiteral("FILE:") + dir.filePath(QStringLiteral("impressora.txt")));
        TVOZaECFNaoFiscal ecf(&dono);
        dono.driver = &ecf;
        ecf.SetIntervaloAposComando(0);
        try {
            ecf.Ativar();
            ecf.ProgramaAliquota(plat::Decimal(18), QLatin1Char('T'), QString());
            // a new printer's first reading of its state saves the state it derives, which is not the opening's save
            ecf.GetEstado();
        } catch (const std::exception& e) {
            std::printf("FAIL: activation: %s\n", e.what());
            ativo = false;
        }
        if (ativo)
            status = Medir(ecf, gravador, dir);
    }
    TVOZaECFArquivoIni::DefinirGravador(nullptr);
    plat::definirRespondedor(nullptr);
    plat::DefinirPastaPrograma(QString());
    return status;
}
