// The journal copy's cost on a 200-item receipt through the component on the emulated Bematech
// printer (detail-memory protocol, at the emulator's own speed): the receipt without a journal, then
// with the journal's event in HTML and in plain text. Prints the time of each, the cost per item the
// journal adds (its composition and its one printer reading an item) beside the item's own exchange,
// and the ratio of each receipt to the one without a journal. Fails only when a receipt does not go
// through.
#include "BenchECFDrivers.h"

#include <EmuladorBematech.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Itens = 200;

enum class Bobina { Nenhuma, HTML, Texto };

struct Medida {
    double segundos = 0;   // the whole receipt
    double segundosItens = 0;  // the items alone
    qsizetype caracteres = 0;  // what the journal composed
    bool ok = false;
};

Medida Cupom(Bobina bobina)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("bematech.estado"));
    GravarEstadoInicial(arquivo);
    ecfteste::EmuladorBematech emu(13, ecfteste::EmuladorBematech::Protocolo::MFD, arquivo);
    TVOZaECF ecf;
    ecf.SetModelo(ecfBematech);
    ecf.SetPorta(emu.porta());
    ecf.Device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(5);
    Medida m;
    if (bobina != Bobina::Nenhuma) {
        QStringList p = MemoParamsPadrao();
        p.replaceInStrings(QStringLiteral("HTML=1"), bobina == Bobina::HTML ? "HTML=1" : "HTML=0");
        ecf.SetMemoParams(p);
        ecf.OnBobinaAdicionaLinhas = [&m](const QString& l, const QString&) { m.caracteres += l.size(); };
    }
    QElapsedTimer t;
    try {
        ecf.Ativar();
        ecf.FormasPagamento();
        ecf.Aliquotas();
        const int cooAntes = ecf.NumCupom().toInt();
        t.start();
        Recibo r{QStringLiteral("18")};
        r.descricao = QStringLiteral("ITEM %1 & CIA");
        QElapsedTimer ti;
        VenderCupom(ecf, Itens, r, [&](EtapaCupom etapa) {
            if (etapa == EtapaCupom::Abertura)
                ti.start();
            else if (etapa == EtapaCupom::Itens)
                m.segundosItens = double(ti.nsecsElapsed()) / 1e9;
        });
        m.segundos = double(t.nsecsElapsed()) / 1e9;
        m.ok = ecf.NumCupom().toInt() == cooAntes + 1;
        ecf.Desativar();
    } catch (const std::exception& e) {
        std::printf("FAIL: the %d-item receipt: %s\n", Itens, e.what());
    }
    return m;
}

}  // namespace

int BenchBobina()
{
    RegistrarDriversECFFamilia1();
    std::printf("the journal copy of a %d-item receipt on the emulated Bematech, through the component\n", Itens);
    std::printf("%8s %10s %14s %16s %10s %12s\n", "journal", "seconds", "us/item", "journal us/item", "ratio",
                "characters");
    const Medida sem = Cupom(Bobina::Nenhuma);
    bool falhou = !sem.ok;
    const double porItem = sem.segundosItens / Itens * 1e6;
    std::printf("%8s %10.3f %14.1f %16s %10.2f %12s\n", "none", sem.segundos, porItem, "-", 1.0, "-");
    for (const auto& [nome, b] : {std::pair{"HTML", Bobina::HTML}, std::pair{"text", Bobina::Texto}}) {
        const Medida m = Cupom(b);
        falhou |= !m.ok;
        const double item = m.segundosItens / Itens * 1e6;
        std::printf("%8s %10.3f %14.1f %16.1f %10.2f %12lld\n", nome, m.segundos, item, item - porItem,
                    sem.segundos > 0 ? m.segundos / sem.segundos : 0.0, static_cast<long long>(m.caracteres));
    }
    if (!falhou)
        std::printf("OK\n");
    return falhou ? 1 : 0;
}
