// The fiscal menu of the sales screens on an emulated NCR 7167/7197: the X, the fiscal-memory reading
// by dates and the Z confirmed, each with the printer activated around it, and the state file after
// the Z.
#include "EmuladorNCR.h"
#include "PortasCOMIsoladas.h"

#include <RelogioSemPausas.h>
#include <RespondedorTeste.h>

#include <ConfigArquivo.h>
#include <Projeto.h>
#include <VOZaECFDrivers.h>
#include <frmPDVMenuFiscalECF.h>

#include <PastaPrograma.h>

#include <QDateEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tst_menu_fiscal_ncr {

using ecfteste::EmuladorNCR;
using ecfteste::EstadoFiscalEmulado;
using plat::Decimal;

// One day serves the program clock, the printer clock and the open movement, so the Z closes the
// current day and that same date is expected as the last Z.
const QDate kDia(2026, 12, 19);

// SetUp writes a printer state to disk, starts the emulator on it and points a configuration file
// at the emulator's port. The test then drives the form and reads that state file back.
class MenuFiscalNCR : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegistrarDriversECF(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ZerarProjeto();
        plat::DefinirPastaPrograma(dir.path());
        // The call hands back the clock it replaces, which TearDown needs to restore.
        anterior = plat::DefinirRelogio(&relogio);
        cfg = dir.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        EstadoFiscalEmulado e;
        e.relogio = QDateTime(kDia, QTime(14, 0));
        e.diaMovimento = kDia;
        e.aliquotas[1] = {Decimal::deTexto(QStringLiteral("18")), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
        // 30 sold today inside a grand total of 130: two different amounts, so the test can tell
        // that the Z empties the day's totals yet leaves 130 standing.
        e.totais[QStringLiteral("01")] = Decimal::deTexto(QStringLiteral("30"));
        e.grandeTotal = Decimal::deTexto(QStringLiteral("130"));
        estado = dir.filePath(QStringLiteral("ncr.estado"));
        e.gravar(estado);
        // The state must be on disk before the emulator is given its path, and the emulator must
        // exist before the configuration below can ask it for the port name.
        emu = std::make_unique<EmuladorNCR>(11, estado);
        GravarConfigInteiro(QStringLiteral("CBECFMODELO"), int(ecfNCR), cfg);
        GravarConfigTexto(QStringLiteral("CBECFPORTA"), emu->porta(), cfg);
        GravarConfigInteiro(QStringLiteral("EDECFTIMEOUT"), 2, cfg);
        GravarConfigInteiro(QStringLiteral("CBECFHANDSHAKING"), int(hsNenhum), cfg);
    }

    void TearDown() override
    {
        emu.reset();
        // The installed clock is a member of this fixture, so leaving it in place would keep a
        // pointer to a destroyed object.
        plat::DefinirRelogio(anterior);
        plat::DefinirPastaPrograma(QString());
        ZerarProjeto();
    }

    // The readings and the Z that reached the printer, with their parameters.
    QList<QByteArray> documentos() const
    {
        QList<QByteArray> r;
        for (const QByteArray& p : emu->pacotes()) {
            // Byte 2 holds the command, byte 3 the parameter length, and the parameters start at
            // byte 4. The quint8 casts keep values above 127 from turning negative where char is
            // signed.
            const int c = quint8(p.at(2));
            if (c == 17 || c == 18 || c == 19 || (c >= 23 && c <= 26))
                r << QByteArray::number(c) + ":" + p.mid(4, quint8(p.at(3)));
        }
        return r;
    }

    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    QString cfg, estado;
    std::unique_ptr<EmuladorNCR> emu;
    testsupport::RelogioSemPausas relogio{QDateTime(kDia, QTime(14, 0))};
    plat::IRelogio* anterior = nullptr;
};

TEST_F(MenuFiscalNCR, LeituraXMemoriaFiscalEReducaoZ)
{
    const auto f = std::make_unique<TfrmPDVMenuFiscalECF>(nullptr, cfg);
    f->btLeituraXClick();
    EXPECT_FALSE(f->VOZaECF1->Ativo());
    f->edtDtInicial->setDate(QDate(2026, 11, 3));
    f->edtDtFinal->setDate(QDate(2026, 11, 30));
    f->btLeituraMFSClick();
    testsupport::RespondedorTeste r;
    // The answer is queued before the click, since the Z asks for confirmation while the click is
    // still running.
    r.responderProxima(true);
    f->btReducaoZClick();
    EXPECT_EQ(r.mensagens().size(), 1);
    EXPECT_FALSE(f->VOZaECF1->Ativo());
    // Dates travel as ddMMyy, each parameter closed by a backslash: 3 November 2026 becomes
    // 031126. The X has no parameters, so nothing follows its colon.
    EXPECT_EQ(documentos(), (QList<QByteArray>{"19:", "23:031126\\301126\\", "17:0\\0\\"}));

    EstadoFiscalEmulado e;
    // Read while the emulator is still alive, so the Z must already have been saved to the file.
    e.carregar(estado);
    EXPECT_EQ(e.CRZ, 1);
    // X, the reading and the Z, each a document.
    EXPECT_EQ(e.COO, 3);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.grandeTotal, Decimal::deTexto(QStringLiteral("130")));
    EXPECT_EQ(e.diaUltimaZ, kDia);
    EXPECT_FALSE(e.diaMovimento.isValid());
}

}  // namespace tst_menu_fiscal_ncr
