// The printer search through the component, on the tests' plain-frame printer over real
// pseudo-terminals. Every COMn leads nowhere but where a test puts an emulator (or a path that
// cannot be opened), so nothing of the machine's is opened. A silent port costs one probe of the
// shortest time-out (1 s) on the machine's clock; the other probes answer or fail at once.
#include "DriverQuadroTeste.h"
#include "EmuladorQuadroTeste.h"
#include "PortasCOMIsoladas.h"
#include "TelasECFGravadas.h"

#include <VOZaDevice.h>
#include <VOZaECF.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using ecfteste::EmuladorQuadroTeste;

namespace {

// As a real printer's driver does, the activation asks the printer something, so it fails where no
// printer of the model answers.
class DriverQueConfere : public quadroteste::TVOZaECFQuadroTeste {
public:
    explicit DriverQueConfere(QObject* dono) : TVOZaECFQuadroTeste(dono) {}
    void Ativar() override
    {
        TVOZaECFQuadroTeste::Ativar();
        try {
            GetNumCupom();
        } catch (...) {
            Desativar();
            throw;
        }
    }
};

class DriverNaoFiscal : public TVOZaECFClass {
public:
    explicit DriverNaoFiscal(QObject* dono) : TVOZaECFClass(dono) { fpModeloStr = QStringLiteral("NaoFiscal"); }
};

// An emulator that never answers.
std::unique_ptr<EmuladorQuadroTeste> mudo(int com)
{
    auto e = std::make_unique<EmuladorQuadroTeste>(com);
    e->aoComando = [e = e.get()](const QByteArray&) -> std::optional<QByteArray> {
        e->silenciar(1);
        return std::nullopt;
    };
    return e;
}

QString procurando(const QString& porta)
{
    return QStringLiteral("Procurando por ECF: QuadroTeste na porta: ") + porta +
           QStringLiteral("  Pressione <C> para cancelar");
}

class AcharECFTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistrarDriverECF(ecfEpson, [](QObject* dono) { return std::make_unique<DriverQueConfere>(dono); });
        RegistrarDriverECF(ecfNaoFiscal, [](QObject* dono) { return std::make_unique<DriverNaoFiscal>(dono); });
        ecf = std::make_unique<TVOZaECF>();
        ecf->SetModelo(ecfEpson);
        ecf->SetPorta(QStringLiteral("procurar"));
        ecf->SetTimeOut(5);
        ecf->SetReTentar(true);
        ecf->ECF()->OnMsgAguarde = [this](const QString& t) {
            if (!t.isEmpty())
                pintados << t;
            if (aoPintar)
                aoPintar(t);
        };
    }
    void TearDown() override
    {
        ecf.reset();
        RegistrarDriverECF(ecfEpson, {});
        RegistrarDriverECF(ecfNaoFiscal, {});
        RegistrarDriverECF(ecfBematech, {});
    }
    // What the search put back, found or not.
    void esperaRestaurados()
    {
        EXPECT_EQ(ecf->TimeOut(), 5);
        EXPECT_TRUE(ecf->ReTentar());
        EXPECT_TRUE(ecf->ECF()->FormMsgControla());
    }
    // COM1 led to a directory: the path exists (so the port is listed) but cannot be opened.
    void com1Inacessivel() { TVOZaDevice::DefinirCaminhoCOM(1, dir.path()); }

    ecfteste::PortasCOMIsoladas isoladas;
    QTemporaryDir dir;
    std::unique_ptr<TVOZaECF> ecf;
    QStringList pintados;
    std::function<void(const QString&)> aoPintar;
};

TEST_F(AcharECFTeste, AchaAImpressoraNaSegundaPortaDaListaEAliFicaAtiva)
{
    const auto primeira = mudo(1);
    EmuladorQuadroTeste impressora(2);
    EmuladorQuadroTeste terceira(3);

    ASSERT_TRUE(ecf->AcharPorta(1));

    EXPECT_EQ(ecf->Porta(), QStringLiteral("COM2"));
    EXPECT_TRUE(ecf->Ativo());
    esperaRestaurados();
    // the silent first port was asked and gave up on; the search stopped at the printer
    EXPECT_EQ(primeira->comandos(), QList<QByteArray>{"C"});
    EXPECT_EQ(impressora.comandos(), QList<QByteArray>{"C"});
    EXPECT_TRUE(terceira.recebido().isEmpty());
    EXPECT_EQ(pintados, QStringList({procurando(QStringLiteral("COM1")), procurando(QStringLiteral("COM2"))}));
}

TEST_F(AcharECFTeste, AtivarSemPortaProcuraEFicaAtivoNaPortaAchada)
{
    com1Inacessivel();
    EmuladorQuadroTeste impressora(2);
    for (const QString& porta : {QString(), QStringLiteral("Procurar")}) {
        SCOPED_TRACE(porta.toStdString());
        impressora.limparRecebido();
        ecf->SetPorta(porta);
        ecf->Ativar();
        EXPECT_TRUE(ecf->Ativo());
        EXPECT_EQ(ecf->Porta(), QStringLiteral("COM2"));
        // activated once, by the search
        EXPECT_EQ(impressora.recebido(), QByteArray("\x02\x01" "CC"));
        ecf->Desativar();
    }
}

TEST_F(AcharECFTeste, PortaDadaSemRespostaSoElaEProvadaEVoltaComoEstava)
{
    EmuladorQuadroTeste impressora(2);
    const auto dada = mudo(3);
    ecf->SetPorta(QStringLiteral("COM3"));

    EXPECT_FALSE(ecf->AcharPorta(1));

    EXPECT_EQ(ecf->Porta(), QStringLiteral("COM3"));
    EXPECT_FALSE(ecf->Ativo());
    esperaRestaurados();
    EXPECT_EQ(dada->comandos(), QList<QByteArray>{"C"});
    EXPECT_TRUE(impressora.recebido().isEmpty());
}

TEST_F(AcharECFTeste, PortasExcluidasEPortasQueNaoAbremFicamDeFora)
{
    struct Caso {
        const char* nome;
        // COM1: a silent printer port when true, else a path that cannot be opened.
        bool com1Mudo;
        QStringList excluidas;  // "@1": the path COM1 leads to
        QString achada;         // empty: nothing found
    };
    const Caso casos[] = {
        {"excluded by name, any case", true, {QStringLiteral("com1")}, QStringLiteral("COM2")},
        {"excluded by the path COM1 leads to", true, {QStringLiteral("@1")}, QStringLiteral("COM2")},
        {"a port that cannot be opened", false, {}, QStringLiteral("COM2")},
        {"the printer's own port excluded", false, {QStringLiteral("COM2")}, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pintados.clear();
        std::unique_ptr<EmuladorQuadroTeste> com1;
        if (c.com1Mudo)
            com1 = mudo(1);
        else
            com1Inacessivel();
        EmuladorQuadroTeste impressora(2);
        QStringList excluidas;
        for (const QString& e : c.excluidas)
            excluidas << (e == QLatin1String("@1") ? com1->caminho() : e);
        ecf->SetPortasExcluidas(excluidas);

        EXPECT_EQ(ecf->AcharPorta(1), !c.achada.isEmpty());

        EXPECT_EQ(ecf->Porta(), c.achada.isEmpty() ? QStringLiteral("procurar") : c.achada);
        EXPECT_EQ(ecf->Ativo(), !c.achada.isEmpty());
        esperaRestaurados();
        if (com1) {
            EXPECT_TRUE(com1->recebido().isEmpty());
            EXPECT_FALSE(pintados.contains(procurando(QStringLiteral("COM1"))));
        } else {
            EXPECT_TRUE(pintados.contains(procurando(QStringLiteral("COM1"))));
        }
        EXPECT_EQ(impressora.recebido().isEmpty(), c.achada.isEmpty());
        ecf->Desativar();
        ecf->SetPorta(QStringLiteral("procurar"));
        TVOZaDevice::DefinirCaminhoCOM(1, QStringLiteral("/nao-existe/kestrunova-tty1"));
    }
}

TEST_F(AcharECFTeste, CancelarComCParaABuscaSemProvarNadaEDevolveAPorta)
{
    ecfteste::TelasECFGravadas telas;
    EmuladorQuadroTeste impressora(1);
    EmuladorQuadroTeste outra(2);
    // the key pressed on the window as soon as the search shows its first port
    aoPintar = [&telas](const QString& t) {
        if (t.startsWith(QLatin1String("Procurando")))
            telas.teclar('c');
    };

    EXPECT_FALSE(ecf->AcharPorta(1));
    EXPECT_EQ(ecf->Porta(), QStringLiteral("procurar"));
    EXPECT_FALSE(ecf->Ativo());
    esperaRestaurados();
    EXPECT_TRUE(impressora.recebido().isEmpty());
    EXPECT_TRUE(outra.recebido().isEmpty());
    ASSERT_FALSE(telas.janelas.empty());
    EXPECT_TRUE(telas.janelas.back().fechada);

    // a cancel also ends a search by model: the second model is never tried
    RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverQueConfere>(dono); });
    pintados.clear();
    EXPECT_FALSE(ecf->AcharECF(true, true, 1));
    EXPECT_EQ(pintados, QStringList{procurando(QStringLiteral("COM1"))});
    EXPECT_EQ(ecf->Modelo(), ecfNenhum);
    EXPECT_TRUE(impressora.recebido().isEmpty());
}

TEST_F(AcharECFTeste, AcharECFPorModeloEPortaDeixaModeloEPortaAchadosComAImpressoraInativa)
{
    com1Inacessivel();
    EmuladorQuadroTeste impressora(2);
    ecf->SetModelo(ecfNenhum);

    ASSERT_TRUE(ecf->AcharECF(true, true, 1));
    EXPECT_EQ(ecf->Modelo(), ecfEpson);
    EXPECT_EQ(ecf->Porta(), QStringLiteral("COM2"));
    EXPECT_FALSE(ecf->Ativo());
    esperaRestaurados();

    // with no printer anywhere the model goes back to none, the port to the search's
    impressora.fecharLinha();
    TVOZaDevice::DefinirCaminhoCOM(2, QStringLiteral("/nao-existe/kestrunova-tty2"));
    EXPECT_FALSE(ecf->AcharECF(true, true, 1));
    EXPECT_EQ(ecf->Modelo(), ecfNenhum);
    EXPECT_EQ(ecf->Porta(), QStringLiteral("procurar"));
    EXPECT_FALSE(ecf->Ativo());
    esperaRestaurados();
}

TEST_F(AcharECFTeste, SemNadaAProcurarOuSemModeloQueProcureNadaETocado)
{
    EmuladorQuadroTeste impressora(1);
    ecf->SetPorta(QStringLiteral("COM1"));
    EXPECT_FALSE(ecf->AcharECF(false, false, 3));
    EXPECT_EQ(ecf->Porta(), QStringLiteral("COM1"));
    EXPECT_EQ(ecf->Modelo(), ecfEpson);

    struct Caso {
        TVOZaECFModelo modelo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {ecfNenhum, "Modelo não definido"},
        {ecfNaoFiscal, "Modelo: NaoFiscal não consegue efetuar busca automática de Porta\r\n"
                       "Favor definir a Porta Ex: (COM1, LPT1, /dev/lp0, etc)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(NomeModeloECF(c.modelo).toStdString());
        ecf->SetModelo(c.modelo);
        try {
            ecf->AcharPorta(1);
            ADD_FAILURE() << "searched";
        } catch (const EVOZaECFErro& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
        EXPECT_EQ(ecf->Porta(), QStringLiteral("COM1"));
        EXPECT_EQ(ecf->TimeOut(), 5);
    }
    EXPECT_TRUE(pintados.isEmpty());
    EXPECT_TRUE(impressora.recebido().isEmpty());
}

}  // namespace
