// The closing day of a till on every printer model, one emulator per protocol: the route's
// activation and a sale at two rates, a card through the fake TEF manager with its voucher in a
// linked receipt, a withdrawal and a supply, the fiscal menu's X and Z through the component, and
// the printer's state file after the Z (reductions up, the day's totals at zero, the grand total
// kept). A printer that stops answering during the close leaves the sale not recorded as printed and
// no receipt open. The non-fiscal printer is in the table on a file port, its state in its own INI
// file, and it falls silent by its file turning into a folder.
#include "CartaoTEF.h"
#include "FixtureECF.h"
#include "NaoFiscalEmArquivo.h"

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
#include <VOZaECFArquivoIni.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace {

using D = plat::Decimal;
using ecfteste::EmuladorECF;
using ecfteste::EstadoFiscalEmulado;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

// What the table reads of a printer's state, whichever way its protocol keeps it.
struct Resumo {
    bool livre = false;
    D vendaBruta, grandeTotal;
    int CRZ = 0;
    // The day's totals by rate and payment form that are not zero, as "name=value".
    QStringList totaisDoDia;
    // None when the printer keeps no such date.
    std::optional<QDate> diaUltimaZ;
};

// A printer of the table: what it printed, its silence, its state.
class Impressora {
public:
    virtual ~Impressora() = default;
    virtual QByteArray impresso() const = 0;
    virtual void limparImpresso() = 0;
    virtual void foraDeLinha(bool fora) = 0;
    virtual Resumo resumo() const = 0;
};

// A fiscal printer's emulator on a pseudo-terminal, its state in an EstadoFiscalEmulado file.
class Emulada : public Impressora {
public:
    Emulada(std::unique_ptr<EmuladorECF> emulador, const QString& arquivo) : m_emulador(std::move(emulador)), m_arquivo(arquivo) {}
    QByteArray impresso() const override { return m_emulador->recebido(); }
    void limparImpresso() override { m_emulador->limparRecebido(); }
    void foraDeLinha(bool fora) override { m_emulador->definirForaDeLinha(fora); }
    Resumo resumo() const override
    {
        EstadoFiscalEmulado e;
        e.carregar(m_arquivo);
        Resumo r{e.estado == estLivre, e.vendaBruta, e.grandeTotal, e.CRZ, {}, e.diaUltimaZ};
        for (auto t = e.totais.cbegin(); t != e.totais.cend(); ++t)
            if (!t.value().ehZero())
                r.totaisDoDia << t.key() + QLatin1Char('=') + t.value().paraTexto();
        return r;
    }

private:
    std::unique_ptr<EmuladorECF> m_emulador;
    QString m_arquivo;
};

// The non-fiscal printer on a file port: what it prints goes to a file, its state to its INI file
// in the program folder; withdrawals and supplies program their vouchers themselves.
class NaoFiscalEmArquivo : public Impressora {
public:
    explicit NaoFiscalEmArquivo(testsupport::EmissaoECF& t)
        : m_saida(t.pasta.filePath(QStringLiteral("impressora.txt"))), m_ini(t.pasta.filePath(QStringLiteral("VOZaECF001.INI")))
    {
        t.texto("CBECFPORTA", QStringLiteral("FILE:") + m_saida);
        testsupport::PrepararNaoFiscalEmArquivo(m_saida, m_ini);
    }
    QByteArray impresso() const override
    {
        QFile f(m_saida);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void limparImpresso() override { QFile::remove(m_saida); }
    // The port's file turns into a folder, which takes no bytes.
    void foraDeLinha(bool fora) override
    {
        if (fora) {
            QFile::remove(m_saida);
            QDir().mkpath(m_saida);
        } else {
            QDir(m_saida).removeRecursively();
        }
    }
    Resumo resumo() const override
    {
        TVOZaECFArquivoIni ini(m_ini);
        ini.Carregar();
        const auto ler = [&](const QString& secao, const char* chave) {
            return ini.ReadString(secao, QString::fromLatin1(chave), QString());
        };
        const QString v = QStringLiteral("Variaveis");
        Resumo r{ler(v, "Estado") == QLatin1String("2"), D::deTexto(ler(v, "VendaBruta")), D::deTexto(ler(v, "GrandeTotal")),
                 ler(v, "ReducoesZ").toInt(), {}, {}};
        for (const char* lista : {"Aliquota", "Forma_Pagamento"})
            for (int n = 0; n < 20; ++n) {
                const QString secao = QString::fromLatin1(lista) + QString::number(n).rightJustified(2, QLatin1Char('0'));
                const D total = D::deTexto(ler(secao, "TotalDia"));
                if (!total.ehZero())
                    r.totaisDoDia << secao + QLatin1Char('=') + total.paraTexto();
            }
        return r;
    }

private:
    QString m_saida, m_ini;
};

using Tabelas = std::function<void(EstadoFiscalEmulado&)>;
using Fabrica = std::function<std::unique_ptr<EmuladorECF>(int com, const QString& arquivo)>;
using Ligar = std::function<std::unique_ptr<Impressora>(testsupport::EmissaoECF&)>;

// One printer model: how its printer comes up (an emulator with the tables that put the route's
// rates (18 %, 12 %), payment codes (1 cash, 2 the card, 3 a voucher) and the cash movements where
// its protocol numbers them), and the settings it needs.
struct Modelo {
    TVOZaECFModelo modelo;
    Ligar ligar;
    std::function<void(testsupport::EmissaoECF&)> configurar;
    // The printer has no non-fiscal receipt: a withdrawal or a supply is refused before anything
    // is sent.
    bool semMovimentoDeCaixa = false;
};

void TabelasComuns(EstadoFiscalEmulado& e)
{
    testsupport::EmissaoECF::TabelasDaRota(e);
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

// The emulator `criar` makes, on a state file of today's movement with `tabelas` (the common ones
// when empty).
Ligar emulada(Fabrica criar, Tabelas tabelas = {})
{
    return [=](testsupport::EmissaoECF& t) -> std::unique_ptr<Impressora> {
        const QString arquivo = t.pasta.filePath(QStringLiteral("impressora.estado"));
        EstadoFiscalEmulado e;
        e.diaMovimento = QDate::currentDate();
        (tabelas ? tabelas : TabelasComuns)(e);
        e.gravar(arquivo);
        return std::make_unique<Emulada>(criar(testsupport::EmissaoECF::kCOM, arquivo), arquivo);
    };
}

const Modelo kModelos[] = {
    {ecfBematech, emulada([](int com, const QString& arquivo) -> std::unique_ptr<EmuladorECF> {
         return std::make_unique<ecfteste::EmuladorBematech>(com, ecfteste::EmuladorBematech::Protocolo::MFD, arquivo);
     }), {}},
    {ecfSweda, emulada(fabrica<ecfteste::EmuladorSweda>('E', QByteArray("1.2"))), {}},
    {ecfDaruma, emulada([](int com, const QString& arquivo) -> std::unique_ptr<EmuladorECF> {
         return std::make_unique<ecfteste::EmuladorDaruma>(com, ecfteste::EmuladorDaruma::Modelo::MFD, arquivo);
     }), {}},
    // the card's linked receipt on voucher 02; 05 and 06 take withdrawals and supplies
    {ecfSchalter, emulada(fabrica<ecfteste::EmuladorSchalter>(QByteArray("3.10")),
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
                          }), {}},
    // its non-fiscal totalizers from 16 on
    {ecfMecaf, emulada(fabrica<ecfteste::EmuladorMecaf>(),
                       [](EstadoFiscalEmulado& e) {
                           TabelasComuns(e);
                           e.naoFiscais.clear();
                           e.naoFiscais[16] = {QStringLiteral("SANGRIA"), D(), 0};
                           e.naoFiscais[17] = {QStringLiteral("SUPRIMENTO"), D(), 0};
                       }), {}},
    {ecfYanco, emulada(fabrica<ecfteste::EmuladorYanco>()), {}, true},
    // its indexes count from 00: the route's forms 1 to 3 are its 01 to 03
    {ecfDataRegis, emulada(fabrica<ecfteste::EmuladorDataRegis>(),
                           [](EstadoFiscalEmulado& e) {
                               TabelasComuns(e);
                               e.formasPagamento[1] = {QStringLiteral("Reserva"), D(), false};
                               e.formasPagamento[2] = {QStringLiteral("Dinheiro"), D(), false};
                               e.formasPagamento[3] = {QStringLiteral("Cartao"), D(), true};
                               e.formasPagamento[4] = {QStringLiteral("Ticket"), D(), false};
                           }), {}},
    {ecfUrano, emulada(fabrica<ecfteste::EmuladorUrano>(),
                       [](EstadoFiscalEmulado& e) {
                           TabelasComuns(e);
                           e.aliquotas.clear();
                           e.aliquotas[0] = {d("18.00"), false};
                           e.aliquotas[1] = {d("12.00"), false};
                           e.naoFiscais[0] = {QStringLiteral("SANGRIA"), D(), 0};
                           e.naoFiscais[1] = {QStringLiteral("SUPRIMENTO"), D(), 0};
                       }), {}},
    // the supply on its voucher "FUNDO DE CAIXA"
    {ecfICash, emulada(fabrica<ecfteste::EmuladorICash>(), suprimentoEm("FUNDO DE CAIXA")), {}},
    {ecfQuattro, emulada(fabrica<ecfteste::EmuladorQuattro>()), {}},
    // the printer listens at 115200 behind RTS/CTS only; its payment forms numbered without a
    // leading zero
    {ecfFiscNET, emulada(fabrica<ecfteste::EmuladorFiscNET>()),
     [](testsupport::EmissaoECF& t) {
         velocidade("115200")(t);
         t.inteiro("CBECFHANDSHAKING", int(hsRTS_CTS));
         t.logico("ckECFindiceFormaPagDuasCasas", false);
     }},
    // its payment forms numbered 1 to 20 without a leading zero; the supply on the printer's own
    // voucher "FUNDO DE TROCO"
    {ecfEpson, emulada(fabrica<ecfteste::EmuladorEpson>(), suprimentoEm("FUNDO DE TROCO")),
     [](testsupport::EmissaoECF& t) {
         velocidade("38400")(t);
         t.logico("ckECFindiceFormaPagDuasCasas", false);
     }},
    {ecfNCR, emulada(fabrica<ecfteste::EmuladorNCR>()), velocidade("115200")},
    {ecfSwedaSTX, emulada(fabrica<ecfteste::EmuladorSwedaSTX>()), {}},
    {ecfEscECF, emulada(fabrica<ecfteste::EmuladorEscECF>()), {}},
    {ecfNaoFiscal, [](testsupport::EmissaoECF& t) { return std::make_unique<NaoFiscalEmArquivo>(t); }, {}},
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
        impressora = GetParam().ligar(*this);
    }
    void TearDown() override
    {
        impressora.reset();
        CartaoTEF::TearDown();
        TVOZaDevice::DefinirLinhasModemAtivasPadrao(false);
    }
    Resumo memoria() const { return impressora->resumo(); }

    std::unique_ptr<Impressora> impressora;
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
    EXPECT_TRUE(e.livre);
    EXPECT_EQ(e.vendaBruta, d("16.00"));

    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    impressora->limparImpresso();
    ASSERT_TRUE(emitirComCartao(50));
    EXPECT_NE(coluna(50, "numero_cupom"), "-");
    EXPECT_TRUE(impressora->impresso().contains("CARTAO 777"));
    e = memoria();
    EXPECT_TRUE(e.livre);
    EXPECT_EQ(e.vendaBruta, d("46.00"));

    {
        GerarECF g;
        if (GetParam().semMovimentoDeCaixa) {
            impressora->limparImpresso();
            EXPECT_THROW(g.FVOZaECF->Sangria(d("15.00"), "RETIRADA"), EVOZaECFErro);
            EXPECT_THROW(g.FVOZaECF->Suprimento(d("50.00"), "TROCO"), EVOZaECFErro);
            EXPECT_TRUE(impressora->impresso().isEmpty());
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
    EXPECT_EQ(e.totaisDoDia, QStringList());
    EXPECT_EQ(e.grandeTotal, d("46.00"));
    if (e.diaUltimaZ) {
        EXPECT_EQ(*e.diaUltimaZ, QDate::currentDate());
    }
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
    bool calou = false;
    g.FVOZaECF->OnAntesSubtotalizaCupom = [&](auto&&...) {
        calou = true;
        impressora->foraDeLinha(true);
    };
    const auto voltar = [&](bool&) { impressora->foraDeLinha(false); };
    g.FVOZaECF->OnErrorSubtotalizaCupom = voltar;
    g.FVOZaECF->OnErrorEfetuaPagamento = voltar;
    g.FVOZaECF->OnErrorFechaCupom = voltar;
    EXPECT_FALSE(g.Emitir(1, 1));
    EXPECT_TRUE(calou) << g.mensagem.toStdString();
    EXPECT_FALSE(g.mensagem.isEmpty());
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    EXPECT_TRUE(memoria().livre);
}

INSTANTIATE_TEST_SUITE_P(Impressoras, TodosModelos, ::testing::ValuesIn(kModelos), nome);

}  // namespace
