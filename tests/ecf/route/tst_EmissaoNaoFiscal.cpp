// The ECF route on the non-fiscal emulator: the terminal's fiscal printer set to the emulator on a
// file port, its state file in the program folder made beforehand with the route's rates and forms
// (and the legal notice turned off, as an installed terminal has it). A sale is issued and its COO
// written back; a printer that stops taking bytes before the closing (a file port that refuses them,
// a serial printer whose line is closed) leaves the sale not recorded as printed, and the state file
// as the driver holds it, so the next activation cancels what is open.
// On a pseudo-terminal standing in for a serial POS printer, a sale is issued and then cancelled.
#include "CartaoTEF.h"
#include "FixtureECF.h"
#include "NaoFiscalEmArquivo.h"

#include <ColetorBytes.h>
#include <DonoECFTeste.h>
#include <GravadorEstadoTeste.h>

#include <RespondedorTeste.h>
#include <Relogio.h>
#include <VOZaECFArquivoIni.h>
#include <VOZaECFNaoFiscal.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <functional>
#include <memory>

namespace {

using testsupport::EmissaoECF;

class EmissaoNaoFiscal : public EmissaoECF {
public:
    void SetUp() override
    {
        EmissaoECF::SetUp();
        emu.reset();
        texto("CBECFPORTA", QStringLiteral("FILE:") + saida());
        inteiro("CBECFMODELO", int(ecfNaoFiscal));
        testsupport::PrepararNaoFiscalEmArquivo(saida(), arquivoEmulador());
    }

    QString saida() const { return pasta.filePath(QStringLiteral("impressora.txt")); }
    QString arquivoEmulador() const { return pasta.filePath(QStringLiteral("VOZaECF001.INI")); }
    std::string cancelar(int venda)
    {
        GerarECF g;
        const bool ok = g.Cancelar(venda, 1);
        return (ok ? QStringLiteral("true") : QStringLiteral("false ") + g.mensagem).toStdString();
    }
    std::string chave(const char* secao, const char* nome) const
    {
        TVOZaECFArquivoIni ini(arquivoEmulador());
        ini.Carregar();
        return ini.ReadString(QString::fromLatin1(secao), QString::fromLatin1(nome), QStringLiteral("<ausente>")).toStdString();
    }
    QByteArray impresso() const
    {
        QFile f(saida());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Writes the state file as the harness does; at the first save that holds a payment, the printer
// stops taking bytes.
class PortaQuePara : public ecfteste::GravadorEstadoTeste {
public:
    explicit PortaQuePara(std::function<void()> parar) : m_parar(std::move(parar)) {}
    int gravar(const QString& Arquivo, const QByteArray& Dados) override
    {
        if (!parou && Dados.contains("[Pagamento_Cupom00]")) {
            parou = true;
            m_parar();
        }
        return GravadorEstadoTeste::gravar(Arquivo, Dados);
    }
    bool parou = false;

private:
    std::function<void()> m_parar;
};

TEST_F(EmissaoNaoFiscal, SaleIsIssuedAndItsCOOWrittenBack)
{
    criarVenda(1, {{1, "2", "10.00"}, {2, "1", "3.00"}}, {{1, "13.00", "2.00"}});
    ASSERT_EQ(emitir(1), "true");

    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "tipofiscal"), "ECF");
    EXPECT_EQ(coluna(1, "left(ecf_numero_serie, 8)"), "VOZA01NF");
    EXPECT_EQ(coluna(1, "ecf_coo_pendente"), "-");

    const QByteArray papel = impresso();
    EXPECT_TRUE(papel.contains("COO:000001\r\n"));
    EXPECT_TRUE(papel.contains("001 1             REFRIGERANTE LATA")) << papel.toStdString();
    EXPECT_TRUE(papel.contains("\x0ETROCO  R$           2,00\x14\r\n")) << papel.toStdString();
    EXPECT_TRUE(papel.contains("** N A O   E   C U P O M   F I S C A L **"));

    EXPECT_EQ(chave("Variaveis", "Estado"), "2");
    EXPECT_EQ(chave("Variaveis", "NumCupom"), "1");
    // the 18 % item and the exempt one, on their rates; the cash less the change
    EXPECT_EQ(chave("Aliquota03", "TotalDia"), "10");
    EXPECT_EQ(chave("Aliquota02", "TotalDia"), "3");
    EXPECT_EQ(chave("Forma_Pagamento00", "TotalDia"), "13");
}

// The fiscal menu's X and Z through the component: the X counts itself and leaves the day open;
// the Z closes it, the state file shows the day totals at zero and the counters run on, and the
// Z data are read after it.
TEST_F(EmissaoNaoFiscal, FiscalMenuXAndZCloseTheDayInTheStateFile)
{
    // the sale, the X and the Z on the day of the state file, whatever the time the test runs at
    const QDate dia =
        QDate::fromString(QString::fromStdString(chave("Variaveis", "DiaMovimento")), QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(dia.isValid());
    plat::RelogioManual relogio{QDateTime(dia, QTime(12, 0))};
    plat::IRelogio* const anterior = plat::DefinirRelogio(&relogio);
    const auto volta = qScopeGuard([&] { plat::DefinirRelogio(anterior); });
    criarVenda(1, {{1, "2", "10.00"}, {2, "1", "3.00"}}, {{1, "13.00", "2.00"}});
    ASSERT_EQ(emitir(1), "true");
    {
        GerarECF g;
        g.FVOZaECF->PafMF_LX_Impressao();
        EXPECT_EQ(chave("Variaveis", "LeiturasX"), "1");
        EXPECT_EQ(chave("Variaveis", "Estado"), "2");
        EXPECT_EQ(chave("Aliquota03", "TotalDia"), "10");
        g.FVOZaECF->ReducaoZ(QDateTime());
        const QString dados = g.FVOZaECF->DadosReducaoZ();
        for (const char* linha : {"NumCOO = 000003\r\n", "GrandeTotal = 13,00\r\n", "VendaBruta = 0,00\r\n"})
            EXPECT_TRUE(dados.contains(QLatin1String(linha))) << linha << dados.toStdString();
    }
    const QByteArray papel = impresso();
    EXPECT_TRUE(papel.contains("\x0E       REDUCAO Z        \x14\r\n")) << papel.toStdString();
    struct Chave {
        const char* secao;
        const char* chave;
        const char* valor;
    } chaves[] = {
        {"Variaveis", "Estado", "6"},
        {"Variaveis", "ReducoesZ", "1"},
        {"Variaveis", "NumCupom", "3"},
        {"Variaveis", "COOInicial", "3"},
        {"Variaveis", "GrandeTotal", "13"},
        {"Variaveis", "VendaBruta", "0"},
        {"Aliquota02", "TotalDia", "0"},
        {"Aliquota03", "TotalDia", "0"},
        {"Forma_Pagamento00", "TotalDia", "0"},
    };
    for (const Chave& c : chaves)
        EXPECT_EQ(chave(c.secao, c.chave), c.valor) << c.secao << "/" << c.chave;
}

TEST_F(EmissaoNaoFiscal, PrinterThatStopsBeforeTheClosingLeavesTheSaleUnprintedAndTheStateFileConsistent)
{
    std::unique_ptr<ecfteste::ColetorBytes> coletor;
    const struct {
        const char* nome;
        std::function<void()> ligar;
        std::function<void()> parar;
    } casos[] = {
        // the port's file becomes a folder
        {"file port", [] {}, [&] { QFile::remove(saida()); QDir().mkpath(saida()); }},
        // the serial printer's end of the line is closed
        {"serial printer",
         [&] {
             coletor = std::make_unique<ecfteste::ColetorBytes>(kCOM);
             texto("CBECFPORTA", coletor->porta());
         },
         [&] { coletor->fechar(); }},
    };
    int venda = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++venda;
        caso.ligar();
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        {
            PortaQuePara porta(caso.parar);
            const std::string r = emitir(venda);
            EXPECT_TRUE(porta.parou);
            EXPECT_EQ(r.rfind("false ", 0), 0u) << r;
        }
        EXPECT_EQ(coluna(venda, "numero_cupom"), "-");
        // the receipt stayed in payment, in memory and in the file alike: the cancellation that the
        // route tried could not print either
        EXPECT_EQ(chave("Variaveis", "Estado"), "4");
        EXPECT_EQ(chave("Variaveis", "NumCupom"), std::to_string(venda));
        EXPECT_EQ(chave("Pagamento_Cupom00", "ValorPago"), "10");
        EXPECT_EQ(chave("Forma_Pagamento00", "TotalDia"), "10");

        // the printer back: the next activation reads the open receipt, and cancels it
        QDir(saida()).removeRecursively();
        ecfteste::DonoECFTeste dono(QStringLiteral("FILE:") + saida());
        TVOZaECFNaoFiscal ecf(&dono);
        dono.driver = &ecf;
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        EXPECT_EQ(ecf.GetEstado(), estPagamento);
        ecf.CancelaCupom(0);
        EXPECT_EQ(chave("Variaveis", "Estado"), "2");
        EXPECT_EQ(chave("Forma_Pagamento00", "TotalDia"), "0");
        EXPECT_EQ(chave("Aliquota03", "TotalDia"), "0");
        ecf.Desativar();
    }
}

TEST_F(EmissaoNaoFiscal, SaleOnASerialPrinterIsIssuedAndCancelled)
{
    ecfteste::ColetorBytes coletor(kCOM);
    texto("CBECFPORTA", coletor.porta());
    criarVenda(1, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    const QByteArray cupom = coletor.recebido();
    EXPECT_TRUE(cupom.startsWith("\x1B@\x0F")) << cupom.left(20).toStdString();
    EXPECT_TRUE(cupom.contains("COO:000001\r\n"));
    EXPECT_TRUE(cupom.contains("\x0ETOTAL  R$          10,00\x14\r\n")) << cupom.toStdString();
    coletor.limpar();

    ASSERT_EQ(cancelar(1), "true");
    EXPECT_EQ(coluna(1, "ven_034"), "1");
    const QByteArray cancelamento = coletor.recebido();
    EXPECT_TRUE(cancelamento.contains("COO:000002\r\n")) << cancelamento.toStdString();
    EXPECT_TRUE(cancelamento.contains("\x0E*** CUPOM CANCELADO *** \x14\r\n"));
    EXPECT_TRUE(cancelamento.contains("COO do Cupom Cancelado:                   000001\r\n"));
    EXPECT_EQ(chave("Variaveis", "CuponsCancelados"), "1");
    EXPECT_EQ(chave("Aliquota03", "TotalDia"), "0");
    EXPECT_EQ(chave("Forma_Pagamento00", "TotalDia"), "0");
}

}  // namespace

namespace {

// A card through the TEF manager on the non-fiscal printer: the receipt paid with it, the voucher in
// a linked receipt after it, the day's total of the card's form and the printer free afterwards.
using CartaoNaoFiscal = testsupport::CartaoTEF<EmissaoNaoFiscal>;

TEST_F(CartaoNaoFiscal, CartaoImprimeComprovanteVinculado)
{
    criarVenda(50, {{1, "1", "30.00"}}, {{2, "30.00"}});
    ASSERT_TRUE(emitirComCartao(50));
    const QByteArray papel = impresso();
    const qsizetype cupom = papel.indexOf("** N A O   E   C U P O M   F I S C A L **");
    const qsizetype vinculado = papel.indexOf("COMPROVANTE NAO FISCAL VINCULADO");
    ASSERT_GE(cupom, 0) << papel.toStdString();
    EXPECT_GT(vinculado, cupom) << papel.toStdString();
    EXPECT_GT(papel.indexOf("CARTAO 777", vinculado), vinculado) << papel.toStdString();
    EXPECT_EQ(chave("Variaveis", "Estado"), "2");
    EXPECT_EQ(chave("Variaveis", "NumCupom"), "2");
    EXPECT_EQ(chave("Forma_Pagamento01", "TotalDia"), "30");
    EXPECT_EQ(coluna(50, "numero_cupom"), "1");
    EXPECT_EQ(coluna(50, "tipofiscal"), "ECF");
}

}  // namespace
