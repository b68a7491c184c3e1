// The fiscal-printer component set to ecfYanco on the emulated printer: a sale with taxed, exempt,
// non-taxed and substituted items, an item discount, a subtotal discount and two payments, what the
// printer's memory holds afterwards, and its cancellation; a printer silent at the close, and one
// answering the close with another sequence, leave the receipt neither reported as closed nor
// closed twice.
#include "BancadaNCR.h"
#include "EmuladorYanco.h"
#include "PortasCOMIsoladas.h"

#include <PastaPrograma.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>

namespace tst_yanco_componente {

using ecfteste::EmuladorYanco;
using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

// The machine's clock twenty times faster: the close waits 40 seconds at least for its reply, which a
// silent printer makes two on the machine's clock.
class RelogioRapido : public plat::IRelogio {
public:
    RelogioRapido() { m_decorrido.start(); }
    QDateTime agora() const override { return m_inicio.addMSecs(m_decorrido.elapsed() * 20); }
    void esperar(int ms) override
    {
        if (ms > 0 && ms < 100)
            QThread::msleep(ulong(qMax(1, ms / 20)));
    }

private:
    QDateTime m_inicio = QDateTime::currentDateTime();
    QElapsedTimer m_decorrido;
};

class ComponenteNoYanco : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        plat::DefinirPastaPrograma(dir.path());
        plat::DefinirRelogio(&relogio);
        emu = std::make_unique<EmuladorYanco>(15, arquivo());
        RegistrarDriversECFFamilia2();
        ecf.SetModelo(ecfYanco);
        ecf.SetPorta(emu->porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(1);
        ecf.SetIntervaloAposComando(0);
        ecf.SetReTentar(false);
        ecf.Ativar();
        emu->limparQuadros();
    }
    void TearDown() override
    {
        ecf.Desativar();
        emu.reset();
        plat::DefinirRelogio(nullptr);
        plat::DefinirPastaPrograma(QString());
    }
    QString arquivo() const { return dir.filePath(QStringLiteral("yanco.estado")); }
    ecfteste::EstadoFiscalEmulado memoria() const
    {
        ecfteste::EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }
    // The receipt's commands that came, without the status and register reads.
    QList<QByteArray> documento() const
    {
        QList<QByteArray> r;
        for (const QByteArray& c : emu->comandos())
            if (c != "25" && !c.startsWith("34") && c != "2E")
                r << c;
        return r;
    }
    void vender()
    {
        ecf.AbreCupom();
        ecf.VendeItem(QStringLiteral("1"), QStringLiteral("REFRIGERANTE"), QStringLiteral("18"), D(2), d("5.00"), d("1.00"),
                      QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"));
        ecf.VendeItem(QStringLiteral("2"), QStringLiteral("AGUA"), QStringLiteral("I"), D(1), d("3.00"));
        ecf.VendeItem(QStringLiteral("3"), QStringLiteral("JORNAL"), QStringLiteral("N"), D(1), d("5.00"));
        ecf.VendeItem(QStringLiteral("4"), QStringLiteral("CERVEJA"), QStringLiteral("F"), D(1), d("4.00"));
        ecf.VendeItem(QStringLiteral("5"), QStringLiteral("PRATO"), QStringLiteral("12"), D(1), d("6.00"));
        ecf.SubtotalizaCupom(d("-2.00"));
        ecf.EfetuaPagamento(QStringLiteral("02"), d("20.00"));
    }

    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    ncrteste::RelogioNCR relogio;
    std::unique_ptr<EmuladorYanco> emu;
    TVOZaECF ecf;
};

TEST_F(ComponenteNoYanco, VendaComAliquotasDescontosEDoisPagamentos)
{
    vender();
    ecf.EfetuaPagamento(QStringLiteral("01"), d("5.00"));
    ecf.FechaCupom(QStringLiteral("Obrigado"));

    const QList<QByteArray> c = documento();
    ASSERT_EQ(c.size(), 11) << c.join(' ').toStdString();
    EXPECT_EQ(c[0], "130");
    EXPECT_EQ(c[1].right(3), "010");
    EXPECT_EQ(c[2], "18" "000000001000" "0000" "0");
    EXPECT_EQ(c[3].right(3), "150");
    EXPECT_EQ(c[4].right(3), "160");
    EXPECT_EQ(c[5].right(3), "140");
    EXPECT_EQ(c[6].right(3), "020");
    EXPECT_EQ(c[7], "1B" "0000000002000" "0000" "0");
    EXPECT_EQ(c[8], "1502" "0000000020000");
    EXPECT_EQ(c[9], "1501" "0000000005000");
    EXPECT_TRUE(c[10].startsWith("1600Obrigado"));

    const ecfteste::EstadoFiscalEmulado e = memoria();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.outros.value(QStringLiteral("Yanco.Documento")), QStringLiteral("1"));
    EXPECT_EQ(e.vendaBruta, d("28"));
    EXPECT_EQ(e.descontos, d("3"));
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("9"));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), d("6"));
    EXPECT_EQ(e.totais.value(QStringLiteral("15")), d("3"));
    EXPECT_EQ(e.totais.value(QStringLiteral("16")), d("5"));
    EXPECT_EQ(e.totais.value(QStringLiteral("14")), d("4"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("20"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("5"));
    EXPECT_EQ(ecf.TotalPago(), D());

    // Cancelled: the last receipt, its totals taken back.
    emu->limparQuadros();
    ecf.CancelaCupom();
    EXPECT_EQ(documento(), QList<QByteArray>{"1E"});
    EXPECT_EQ(memoria().cancelamentos, d("25"));
    EXPECT_EQ(memoria().totais.value(QStringLiteral("01")), D());
    EXPECT_EQ(ecf.Estado(), estLivre);
}

TEST_F(ComponenteNoYanco, FechamentoSemRespostaOuDeOutraSequencia)
{
    const struct {
        const char* nome;
        std::function<void(EmuladorYanco&)> falha;
        const char* classe;
        bool rapido;
    } casos[] = {
        {"silêncio", [](EmuladorYanco& e) { e.silenciar(); }, "EVOZaECFTimeOut", true},
        {"outra sequência", [](EmuladorYanco& e) { e.outraSequencia(); }, "EVOZaECFSemResposta", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        vender();
        ecf.EfetuaPagamento(QStringLiteral("01"), d("5.00"));
        const int coo = emu->estado().COO;
        c.falha(*emu);
        RelogioRapido rapido;
        if (c.rapido)
            plat::DefinirRelogio(&rapido);
        const ecfteste::FalhaECF f = ecfteste::falhaDe([&] { ecf.FechaCupom(); });
        plat::DefinirRelogio(&relogio);
        EXPECT_EQ(f.classe, QString::fromLatin1(c.classe)) << f.mensagem.toStdString();
        // The amount paid is still there for the retry of the close; the printer closed it once.
        EXPECT_EQ(ecf.TotalPago(), d("25"));
        EXPECT_EQ(emu->documento(), '1');
        EXPECT_EQ(memoria().COO, coo);
        // The next receipt opens.
        ecf.CancelaCupom();
    }
}

}  // namespace tst_yanco_componente
