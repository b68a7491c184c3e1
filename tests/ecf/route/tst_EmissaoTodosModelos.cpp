// The closing day of a till on every printer model, one emulator per protocol: the route's
// activation and a sale at two rates, a card through the fake TEF manager with its voucher in a
// linked receipt, a withdrawal and a supply, the fiscal menu's X and Z through the component, and
// the printer's state file after the Z (reductions up, the day's totals at zero, the grand total
// kept). A printer that stops answering during the close leaves the sale not recorded as printed and
// no receipt open.
#include "CartaoTEF.h"
#include "FixtureECF.h"

#include <EmuladorBematech.h>
#include <EmuladorDaruma.h>
#include <EmuladorDataRegis.h>
#include <EmuladorEpson.h>
#include <EmuladorEscECF.h>
#include <EmuladorFiscNET.h>
#include <EmuladorICash.h>
#include <EmuladorMecaf.h>
#include <EmuladorNCR.h>
#include <EmuladorQuattro.h>
#include <EmuladorSchalter.h>
#include <EmuladorSweda.h>
#include <EmuladorSwedaSTX.h>
#include <EmuladorUrano.h>
#include <EmuladorYanco.h>

#include <VOZaDevice.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

using D = plat::Decimal;
using ecfteste::EmuladorECF;
using ecfteste::EstadoFiscalEmulado;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

using Fabrica = std::function<std::unique_ptr<EmuladorECF>(int com, const QString& arquivo)>;

// One printer model: its emulator, where its tables put the route's rates (18 %, 12 %), payment
// codes (1 cash, 2 the card, 3 a voucher) and the cash movements, and the settings it needs.
struct Modelo {
    TVOZaECFModelo modelo;
    Fabrica criar;
    // The printer's table as its protocol numbers it; empty: the common layout.
    std::function<void(EstadoFiscalEmulado&)> tabelas;
    std::function<void(testsupport::EmissaoECF&)> configurar;
    // The printer has no non-fiscal receipt: a withdrawal or a supply is refused before anything
    // is sent.
    bool semMovimentoDeCaixa = false;
};

void TabelasComuns(EstadoFiscalEmulado& e)
{
    e.aliquotas[1] = {d("18.00"), false};
    e.aliquotas[2] = {d("12.00"), false};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), D(), false};
    e.formasPagamento[2] = {QStringLiteral("Cartao"), D(), true};
    e.formasPagamento[3] = {QStringLiteral("Ticket"), D(), false};
    e.naoFiscais[1] = {QStringLiteral("SANGRIA"), D(), 0};
    e.naoFiscais[2] = {QStringLiteral("SUPRIMENTO"), D(), 0};
}

// The common tables with the supply on the printer's own voucher.
std::function<void(EstadoFiscalEmulado&)> suprimentoEm(const char* voucher)
{
    return [=](EstadoFiscalEmulado& e) {
        TabelasComuns(e);
        e.naoFiscais[2] = {QString::fromLatin1(voucher), D(), 0};
    };
}

// The line's speed as the shop sets it for a printer that does not run at 9600.
std::function<void(testsupport::EmissaoECF&)> velocidade(const char* baud)
{
    return [=](testsupport::EmissaoECF& t) { t.texto("CBECFBAUD", QString::fromLatin1(baud)); };
}

template <class E, class... A>
Fabrica fabrica(A... a)
{
    return [=](int com, const QString& arquivo) -> std::unique_ptr<EmuladorECF> {
        return std::make_unique<E>(com, arquivo, a...);
    };
}

const Modelo kModelos[] = {
    {ecfBematech,
     [](int com, const QString& arquivo) -> std::unique_ptr<EmuladorECF> {
         return std::make_unique<ecfteste::EmuladorBematech>(com, ecfteste::EmuladorBematech::Protocolo::MFD, arquivo);
     },
     {}, {}},
    {ecfSweda, fabrica<ecfteste::EmuladorSweda>('E', QByteArray("1.2")), {}, {}},
    {ecfDaruma,
     [](int com, const QString& arquivo) -> std::unique_ptr<EmuladorECF> {
         return std::make_unique<ecfteste::EmuladorDaruma>(com, ecfteste::EmuladorDaruma::Modelo::MFD, arquivo);
     },
     {}, {}},
    {ecfSchalter, fabrica<ecfteste::EmuladorSchalter>(QByteArray("3.10")),
     // the card's linked receipt on voucher 02; 05 and 06 take withdrawals and supplies
     [](EstadoFiscalEmulado& e) {
         TabelasComuns(e);
         e.naoFiscais.clear();
         e.formasPagamento[0] = {QStringLiteral("Dinheiro"), D(), false};
         e.naoFiscais[2] = {QStringLiteral("TEF"), D(), 0};
         e.outros.insert(QStringLiteral("Schalter.CNF.2"), QStringLiteral("NNNNS;02"));
         e.naoFiscais[5] = {QStringLiteral("SANGRIA"), D(), 0};
         e.outros.insert(QStringLiteral("Schalter.CNF.5"), QStringLiteral("NNNNN;-1"));
         e.naoFiscais[6] = {QStringLiteral("SUPRIMENTO"), D(), 0};
         e.outros.insert(QStringLiteral("Schalter.CNF.6"), QStringLiteral("NNNNN;-1"));
     },
     {}},
    {ecfMecaf, fabrica<ecfteste::EmuladorMecaf>(),
     // its non-fiscal totalizers from 16 on
     [](EstadoFiscalEmulado& e) {
         TabelasComuns(e);
         e.naoFiscais.clear();
         e.naoFiscais[16] = {QStringLiteral("SANGRIA"), D(), 0};
         e.naoFiscais[17] = {QStringLiteral("SUPRIMENTO"), D(), 0};
     },
     {}},
    {ecfYanco, fabrica<ecfteste::EmuladorYanco>(), {}, {}, true},
    {ecfDataRegis, fabrica<ecfteste::EmuladorDataRegis>(),
     // its indexes count from 00: the route's forms 1 to 3 are its 01 to 03
     [](EstadoFiscalEmulado& e) {
         TabelasComuns(e);
         e.formasPagamento[1] = {QStringLiteral("Reserva"), D(), false};
         e.formasPagamento[2] = {QStringLiteral("Dinheiro"), D(), false};
         e.formasPagamento[3] = {QStringLiteral("Cartao"), D(), true};
         e.formasPagamento[4] = {QStringLiteral("Ticket"), D(), false};
     },
     {}},
    {ecfUrano, fabrica<ecfteste::EmuladorUrano>(),
     [](EstadoFiscalEmulado& e) {
         TabelasComuns(e);
         e.aliquotas.clear();
         e.aliquotas[0] = {d("18.00"), false};
         e.aliquotas[1] = {d("12.00"), false};
         e.naoFiscais[0] = {QStringLiteral("SANGRIA"), D(), 0};
         e.naoFiscais[1] = {QStringLiteral("SUPRIMENTO"), D(), 0};
     },
     {}},
    // the supply on its voucher "FUNDO DE CAIXA"
    {ecfICash, fabrica<ecfteste::EmuladorICash>(), suprimentoEm("FUNDO DE CAIXA"), {}},
    {ecfQuattro, fabrica<ecfteste::EmuladorQuattro>(), {}, {}},
    {ecfFiscNET, fabrica<ecfteste::EmuladorFiscNET>(), {}, velocidade("115200")},
    // its payment forms numbered 1 to 20 without a leading zero; the supply on the printer's own
    // voucher "FUNDO DE TROCO"
    {ecfEpson, fabrica<ecfteste::EmuladorEpson>(), suprimentoEm("FUNDO DE TROCO"),
     [](testsupport::EmissaoECF& t) {
         velocidade("38400")(t);
         t.logico("ckECFindiceFormaPagDuasCasas", false);
     }},
    {ecfNCR, fabrica<ecfteste::EmuladorNCR>(), {}, velocidade("115200")},
    {ecfSwedaSTX, fabrica<ecfteste::EmuladorSwedaSTX>(), {}, {}},
    {ecfEscECF, fabrica<ecfteste::EmuladorEscECF>(), {}, {}},
};

class TodosModelos : public testsupport::CartaoTEF<testsupport::EmissaoECF>, public ::testing::WithParamInterface<Modelo> {
public:
    void SetUp() override
    {
        // A pseudo-terminal has no modem lines: a printer behind a hardware handshake finds them on.
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(true);
        CartaoTEF::SetUp();
        emu.reset();
        inteiro("CBECFMODELO", int(GetParam().modelo));
        inteiro("CBECFHANDSHAKING", int(hsNenhum));
        inteiro("edECFTimeOut", 2);
        if (GetParam().configurar)
            GetParam().configurar(*this);
        EstadoFiscalEmulado e;
        e.diaMovimento = QDate::currentDate();
        (GetParam().tabelas ? GetParam().tabelas : TabelasComuns)(e);
        e.gravar(arquivo());
        impressora = GetParam().criar(kCOM, arquivo());
    }
    void TearDown() override
    {
        impressora.reset();
        CartaoTEF::TearDown();
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(false);
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("impressora.estado")); }
    EstadoFiscalEmulado memoria() const
    {
        EstadoFiscalEmulado e;
        e.carregar(arquivo());
        return e;
    }

    std::unique_ptr<EmuladorECF> impressora;
};

// gtest names the case by the model; its bytes say nothing.
void PrintTo(const Modelo& m, std::ostream* os)
{
    *os << NomeModeloECF(m.modelo).toStdString();
}

std::string nome(const ::testing::TestParamInfo<Modelo>& i)
{
    return NomeModeloECF(i.param.modelo).mid(3).toStdString();
}

TEST_P(TodosModelos, DiaDeCaixaAteAReducaoZ)
{
    criarVenda(1, {{1, "2", "10.00"}, {7, "1", "6.00"}}, {{3, "6.00"}, {1, "10.00"}});
    ASSERT_EQ(emitir(1), "true") << respostas.textos.join(QLatin1Char('|')).toStdString();
    const std::string coo = coluna(1, "numero_cupom");
    EXPECT_NE(coo, "-");
    auto e = memoria();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.vendaBruta, d("16.00"));

    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    impressora->limparRecebido();
    ASSERT_TRUE(emitirComCartao(50));
    EXPECT_NE(coluna(50, "numero_cupom"), "-");
    EXPECT_TRUE(impressora->recebido().contains("CARTAO 777"));
    e = memoria();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.vendaBruta, d("46.00"));

    {
        GerarECF g;
        if (qEnvironmentVariableIsSet("ECFLOG")) g.FVOZaECF->SetArqLOG(qEnvironmentVariable("ECFLOG"));
        if (GetParam().semMovimentoDeCaixa) {
            impressora->limparRecebido();
            EXPECT_THROW(g.FVOZaECF->Sangria(d("15.00"), "RETIRADA"), EVOZaECFErro);
            EXPECT_THROW(g.FVOZaECF->Suprimento(d("50.00"), "TROCO"), EVOZaECFErro);
            EXPECT_TRUE(impressora->recebido().isEmpty());
        } else {
            g.FVOZaECF->Sangria(d("15.00"), "RETIRADA");
            g.FVOZaECF->Suprimento(d("50.00"), "TROCO");
        }
        g.FVOZaECF->LeituraX();
        const auto x = memoria();
        EXPECT_EQ(x.vendaBruta, d("46.00"));
        EXPECT_EQ(x.CRZ, 0);
        g.FVOZaECF->ReducaoZ();
    }
    e = memoria();
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_EQ(e.vendaBruta, D());
    for (auto t = e.totais.cbegin(); t != e.totais.cend(); ++t)
        EXPECT_EQ(t.value(), D()) << t.key().toStdString();
    EXPECT_EQ(e.grandeTotal, d("46.00"));
    EXPECT_EQ(e.diaUltimaZ, QDate::currentDate());
}

TEST_P(TodosModelos, ImpressoraMudaNoFechamentoNaoFicaImpressa)
{
    inteiro("edECFTimeOut", 1);
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    GerarECF g;
    // Off line from the subtotal on (some printers close the receipt with its last payment, some
    // send nothing for a subtotal without discount); it answers again once a step of the close has
    // failed, so the route finds the receipt left open and cancels it. A printer that stayed silent
    // would make every later command wait out its driver's retries as well.
    g.FVOZaECF->OnAntesSubtotalizaCupom = [&](auto&&...) { impressora->definirForaDeLinha(true); };
    const auto voltar = [&](bool&) { impressora->definirForaDeLinha(false); };
    g.FVOZaECF->OnErrorSubtotalizaCupom = voltar;
    g.FVOZaECF->OnErrorEfetuaPagamento = voltar;
    g.FVOZaECF->OnErrorFechaCupom = voltar;
    EXPECT_FALSE(g.Emitir(1, 1));
    EXPECT_FALSE(g.mensagem.isEmpty());
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    EXPECT_EQ(memoria().estado, estLivre);
}

INSTANTIATE_TEST_SUITE_P(Impressoras, TodosModelos, ::testing::ValuesIn(kModelos), nome);

}  // namespace
