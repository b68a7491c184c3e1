// The closing's card-payment interface as the program installs it: only an MF-e terminal announces,
// learnt from the SAT settings without starting the device; the route asks for the card data through
// the real dialog; and an announcement from the closing reaches the fake Integrador and the database.
#include "NotaFiscalPagamentoPrograma.h"
#include "Telas.h"

#include <Abortar.h>
#include <BancoTeste.h>
#include <ConfigArquivo.h>
#include <ConfigSAT.h>
#include <EntradaTexto.h>
#include <IntegradorFalsoTeste.h>
#include <Modal.h>
#include <PagamentoVFPe.h>
#include <PastaPrograma.h>
#include <RespondedorTeste.h>
#include <VOZaSAT.h>
#include <VOZaSATClass.h>
#include <frmPagamentoVFPe.h>

#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The driver factories, the configured SAT model and the modal handlers are shared by the whole
// process, so SetUp saves the factories and the model before replacing them and TearDown puts them
// back, clearing the handlers.
class NotaFiscalPagamentoPrograma : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_modelo = ConfigSAT().ModeloSAT;
        for (TVOZaSATModelo m : {satDinamico_stdcall, mfe_Integrador_XML}) {
            // Saved in loop order, so index 0 holds the satDinamico_stdcall factory and index 1
            // the mfe_Integrador_XML one; TearDown restores by those indices and must change
            // together with this list.
            m_fabricas.push_back(FabricaDriverSAT(m));
            // Creating a driver only raises the counter and yields none, so any attempt to start a
            // device shows up in drivers.
            RegistrarDriverSAT(m, [this](TVOZaSAT*) -> std::unique_ptr<TVOZaSATClass> {
                ++drivers;
                return nullptr;
            });
        }
        telas = programa::InstalarTelas(nullptr);
    }
    void TearDown() override
    {
        telas.reset();
        // The counting factories capture this fixture, so leaving them registered would let a
        // later test call into a destroyed object.
        RegistrarDriverSAT(satDinamico_stdcall, m_fabricas[0]);
        RegistrarDriverSAT(mfe_Integrador_XML, m_fabricas[1]);
        ConfigSAT().ModeloSAT = m_modelo;
        plat::LimparManipuladoresModais();
    }
    int drivers = 0;
    // The program's installations, without a main window.
    std::unique_ptr<programa::TTelasInstaladas> telas;

private:
    TVOZaSATModelo m_modelo = satNenhum;
    std::vector<TVOZaSATFabricaDriver> m_fabricas;
};

}  // namespace

TEST_F(NotaFiscalPagamentoPrograma, SoOMFeAnunciaSemIniciarODispositivo)
{
    for (const auto& [modelo, anuncia] : std::vector<std::pair<TVOZaSATModelo, bool>>{
             {mfe_Integrador_XML, true}, {satDinamico_stdcall, false}, {satNenhum, false}}) {
        // The setting changes before each creation, so the answer belongs to this model whether it
        // is read at creation or in UtilizaMFe.
        ConfigSAT().ModeloSAT = modelo;
        const std::unique_ptr<fechamento::INotaFiscalPagamento> nota = fechamento::CriarNotaFiscalPagamento();
        ASSERT_TRUE(nota);
        EXPECT_EQ(nota->UtilizaMFe(), anuncia) << modelo;
    }
    // Checked once after the loop: asking all three interfaces must not have called either
    // counting factory.
    EXPECT_EQ(drivers, 0);
}

TEST_F(NotaFiscalPagamentoPrograma, DialogoDoCartaoLigadoEDesligado)
{
    int vistos = 0;
    // The handler is keyed by the dialog's class name, which is what makes the downcast below
    // valid. It captures a local by reference, so it must not be called after this test; TearDown
    // clears it.
    plat::RegistrarManipuladorModal(QStringLiteral("TfmPagamentoVFPe"), [&](QDialog* d) {
        ++vistos;
        static_cast<TfmPagamentoVFPe*>(d)->btnCancelarClick();
        // Hands back the result that the dialog's own cancel code set, so the false expected below
        // comes from the real form and not from a value chosen here.
        return d->result();
    });
    EXPECT_FALSE(ChamarInformarCartaoVFPe(1, plat::Decimal(10)));
    EXPECT_EQ(vistos, 1);

    // Dropping the installed object undoes its links: the factory then gives null, while asking
    // for the card throws instead of returning false, so a caller can tell an unavailable dialog
    // from a cancelled one.
    telas.reset();
    EXPECT_FALSE(fechamento::CriarNotaFiscalPagamento());
    try {
        ChamarInformarCartaoVFPe(1, plat::Decimal(10));
        ADD_FAILURE() << "sem exceção";
    } catch (const plat::Erro& e) {
        EXPECT_EQ(e.mensagem().toStdString(), "Informação do cartão indisponível neste terminal.");
    }
    // Still 1, so the exception came without a second dialog being handled.
    EXPECT_EQ(vistos, 1);
}

// ---- Through to the fake Integrador and the test database ----------------------------------------

namespace {

// One fixed moment serves both the test clock and the date in the device's status, so the two
// agree however long the test runs.
const QDateTime kInicio(QDate(2026, 12, 17), QTime(10, 0, 0));

class MFeParado : public TVOZaSATClass {
public:
    explicit MFeParado(TVOZaSAT* dono) : TVOZaSATClass(dono) {}
    void Inicializar() override {}
    void DesInicializar() override {}
    // Builds a reply of 28 fields joined by 27 bars, with only positions 0, 1 and 17 filled; the
    // empty ones must stay, since they keep the later positions in place. Field 0 repeats the
    // owner's current session number and field 17 becomes 20261217100000.
    QByteArray ConsultarStatusOperacional() override
    {
        QStringList c(28);
        c[0] = QString::number(Owner()->numeroSessao());
        c[1] = QStringLiteral("10000");
        c[17] = kInicio.toString(QStringLiteral("yyyyMMddHHmmss"));
        return c.join(QLatin1Char('|')).toUtf8();
    }
};

// Installs itself on construction and restores the previous responder on destruction, so instances
// must be nested by scope. POS-3 differs from the POS-1 stored in the database, which lets the
// test tell a typed serial from the registered one.
struct SerialDigitado : plat::IRespondedorEntradas {
    SerialDigitado() { anterior = plat::definirRespondedorEntradas(this); }
    ~SerialDigitado() override { plat::definirRespondedorEntradas(anterior); }
    bool responder(plat::EntradaTexto& e) override
    {
        e.valor = QStringLiteral("POS-3");
        return true;
    }
    plat::IRespondedorEntradas* anterior = nullptr;
};

}  // namespace

// The closing grows its list by one and hands it over: a sale not recorded yet gets the payment's
// identifier in that element, the announcement and the card are recorded.
TEST(NotaFiscalPagamentoProgramaMFe, AnuncioPeloFechamento)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    plat::DefinirPastaPrograma(pasta.path());
    {
        testsupport::BancoTeste banco;
        const QString cfg = pasta.filePath(QStringLiteral("CONF/CONFIGURACAO.XML"));
        // These settings have to be in the file before IniciarConfiguracaoSAT reads it; the value
        // 1 here selects the MF-e terminal.
        GravarConfigInteiro(QStringLiteral("RGTIPOSISSAT"), 1, cfg);
        GravarConfigTexto(QStringLiteral("EDSATVERSAOLAYOUT"), QStringLiteral("0.07"), cfg);
        GravarConfigTexto(QStringLiteral("EDMFEINPUT"), pasta.filePath(QStringLiteral("in/")), cfg);
        GravarConfigTexto(QStringLiteral("EDMFEOUTPUT"), pasta.filePath(QStringLiteral("out/")), cfg);
        IniciarConfiguracaoSAT();
        const TVOZaSATFabricaDriver anterior = FabricaDriverSAT(mfe_Integrador_XML);
        RegistrarDriverSAT(mfe_Integrador_XML, [](TVOZaSAT* dono) { return std::make_unique<MFeParado>(dono); });
        {
            // The fake works on the same two folders written to the settings above; with different
            // ones the requests and answers would not meet.
            TIntegradorFalsoTeste falso(pasta.filePath(QStringLiteral("in/")), pasta.filePath(QStringLiteral("out/")));
            RelogioIntegradorTeste relogio(kInicio, falso);
            falso.Validador.IDPagamento = 2200000;
            falso.Validador.ValorPagamento = QStringLiteral("30.00");
            banco.executar(QStringLiteral(
                "insert into empresas (emp_001, emp_002, emp_004, chaveacessovalidador) values (1, 'BAR', '11222333000181', 'K');"
                "insert into equipamentospos (chaverequisicao, estabelecimento, serialpos, empresa) values ('R', '1', 'POS-1', 1);"));
            testsupport::RespondedorTeste respostas;
            respostas.esperar();
            SerialDigitado serial;
            // Declared after the fake, the clock and both responders, so it is destroyed before
            // them and its links do not outlive what they use.
            const auto telas = programa::InstalarTelas(nullptr);

            const std::unique_ptr<fechamento::INotaFiscalPagamento> nota = fechamento::CriarNotaFiscalPagamento();
            ASSERT_TRUE(nota && nota->UtilizaMFe());
            // The single 0 stands for a payment without an identifier; the call overwrites it in
            // place, giving {2200000}, the number set in the fake validator.
            QList<qint64> ids{0};
            EXPECT_TRUE(nota->EnviarPagamento(plat::Decimal(90), plat::Decimal(30), 1, 0, ids));
            EXPECT_EQ(ids, QList<qint64>{2200000});
            EXPECT_EQ(UltimoIdPagamentoVFPe(), 2200000);
            // The concatenation turns the boolean into text, so one value checks both the
            // identifier and that the answer is not tied to a sale yet.
            EXPECT_EQ(banco.valor(QStringLiteral("select idpagamentosefaz || ' ' || (venda is null) from respostapagamentovfpe")),
                      QStringLiteral("2200000 true"));
            EXPECT_EQ(banco.valor(QStringLiteral("select valorpagamento::numeric(15,2) from pagamentorealizadovfpe")),
                      QStringLiteral("30.00"));
            // Must stop the test on a mismatch, because the next line indexes the first request.
            ASSERT_EQ(falso.Pedidos().size(), 2);
            EXPECT_EQ(falso.Pedidos()[0].Parametro(QStringLiteral("SerialPos")), QStringLiteral("POS-3"));

            // The last identifier outlives this test's objects, so it is set back to 0 for the
            // tests that follow.
            DefinirUltimoIdPagamentoVFPe(0);
        }
        // Placed after the inner scope, when the interface and the installed links are already
        // gone and can no longer ask for a driver.
        RegistrarDriverSAT(mfe_Integrador_XML, anterior);
        FinalizarConfiguracaoSAT();
    }
    // Left until the database object and the SAT settings are finished, so their clean-up still
    // runs with the temporary folder as the program's.
    plat::DefinirPastaPrograma(QString());
}
