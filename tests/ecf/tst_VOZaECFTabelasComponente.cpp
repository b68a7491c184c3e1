// The printer's tables through the component: the labels the searches leave (or keep) in the log,
// trimmed indexes, and the descriptions read back from and programmed into a printer whose tables
// are written in code page 850.
#include <TextoAnsi.h>
#include <VOZaECF.h>
#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// "CRÉDITO À VISTA" as a page-850 printer keeps it: É is 0x90 (a byte Windows-1252 leaves
// undefined) and À is 0xB7.
const QByteArray credito850("CR\x90" "DITO \xB7 VISTA");

// Tables answered from fixed page-850 bytes; the programming operations record what they were given.
class DriverTabelas : public TVOZaECFClass {
public:
    explicit DriverTabelas(QObject* dono) : TVOZaECFClass(dono)
    {
        fpModeloStr = QStringLiteral("Tabelas");
        fpPaginaDeCodigo = 850;
        ultimo = this;
    }
    ~DriverTabelas() override
    {
        if (ultimo == this)
            ultimo = nullptr;
    }
    static inline DriverTabelas* ultimo = nullptr;

    QStringList cargas;
    QByteArray programada;
    QString rotuloProgramacao;

    void CarregaAliquotas() override
    {
        cargas << QStringLiteral("Aliquotas [") + QString::fromUtf8(ComandoLOG()) + "]";
        TVOZaECFClass::CarregaAliquotas();
        auto* a = fpAliquotas->New();
        a->Indice = QStringLiteral("01");
        a->Aliquota = plat::Decimal::deTexto(u"18.00");
    }
    void CarregaFormasPagamento() override
    {
        cargas << QStringLiteral("FormasPagamento [") + QString::fromUtf8(ComandoLOG()) + "]";
        TVOZaECFClass::CarregaFormasPagamento();
        auto* f = fpFormasPagamentos->New();
        f->Indice = QStringLiteral("02");
        f->Descricao = plat::AnsiParaTexto(credito850);
    }
    void CarregaRelatoriosGerenciais() override
    {
        TVOZaECFClass::CarregaRelatoriosGerenciais();
        auto* r = fpRelatoriosGerenciais->New();
        r->Indice = QStringLiteral("01");
        r->Descricao = plat::AnsiParaTexto(credito850);
    }
    void CarregaComprovantesNaoFiscais() override
    {
        TVOZaECFClass::CarregaComprovantesNaoFiscais();
        auto* c = fpComprovantesNaoFiscais->New();
        c->Indice = QStringLiteral("03");
        c->Descricao = plat::AnsiParaTexto(credito850);
        c->FormaPagamento = QStringLiteral("02");
    }
    void CarregaUnidadesMedida() override
    {
        TVOZaECFClass::CarregaUnidadesMedida();
        auto* u = fpUnidadesMedida->New();
        u->Indice = QStringLiteral("1");
        u->Descricao = plat::AnsiParaTexto(credito850);
    }
    void programa(const QString& d)
    {
        programada = plat::TextoParaAnsi(d);
        rotuloProgramacao = QString::fromUtf8(ComandoLOG());
    }
    void ProgramaFormaPagamento(QString& Descricao, bool, const QString&) override { programa(Descricao); }
    void ProgramaRelatorioGerencial(QString& Descricao, const QString&) override { programa(Descricao); }
    void ProgramaComprovanteNaoFiscal(QString& Descricao, const QString&, const QString&) override { programa(Descricao); }
    void ProgramaUnidadeMedida(QString& Descricao) override { programa(Descricao); }
};

class VOZaECFTabelasComponente : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverTabelas>(dono); });
        ecf.SetModelo(ecfBematech);
    }
    void TearDown() override { RegistrarDriverECF(ecfBematech, {}); }
    DriverTabelas& d() { return *DriverTabelas::ultimo; }

    TVOZaECF ecf;
};

const QString creditoTexto = QStringLiteral("CRÉDITO À VISTA");

TEST_F(VOZaECFTabelasComponente, DescricoesLidasNoTextoDoProgramaEGravadasNaPaginaDaImpressora)
{
    // A list never loaded is read on first use, under the load's own label, and comes back decoded.
    ASSERT_EQ(ecf.FormasPagamento()->Count(), 1);
    EXPECT_EQ(d().cargas, QStringList{QStringLiteral("FormasPagamento [CarregaFormasPagamento]")});
    EXPECT_EQ(ecf.FormasPagamento()->GetObject(0)->Descricao, creditoTexto);
    EXPECT_EQ(ecf.RelatoriosGerenciais()->GetObject(0)->Descricao, creditoTexto);
    EXPECT_EQ(ecf.ComprovantesNaoFiscais()->GetObject(0)->Descricao, creditoTexto);
    EXPECT_EQ(ecf.UnidadesMedida()->GetObject(0)->Descricao, creditoTexto);
    // an explicit load decodes again from the printer's bytes, not twice over the decoded text
    ecf.CarregaFormasPagamento();
    EXPECT_EQ(ecf.FormasPagamento()->GetObject(0)->Descricao, creditoTexto);

    // Programming: the driver gets the page-850 bytes and the caller's variable keeps them.
    const struct {
        const char* rotulo;
        std::function<void(QString&)> programar;
    } casos[] = {
        {"ProgramaFormaPagamento( CRÉDITO À VISTA , -1 , 05 )",
         [&](QString& s) { ecf.ProgramaFormaPagamento(s, true, QStringLiteral("05")); }},
        {"ProgramaRelatoriosGerenciais( CRÉDITO À VISTA , 04 )",
         [&](QString& s) { ecf.ProgramaRelatoriosGerenciais(s, QStringLiteral("04")); }},
        {"ProgramaComprovanteNaoFiscal( CRÉDITO À VISTA , + , 06 )",
         [&](QString& s) { ecf.ProgramaComprovanteNaoFiscal(s, QStringLiteral("+"), QStringLiteral("06")); }},
        {"ProgramaUnidadeMedida( CRÉDITO À VISTA )", [&](QString& s) { ecf.ProgramaUnidadeMedida(s); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rotulo);
        QString descricao = creditoTexto;
        d().programada.clear();
        c.programar(descricao);
        EXPECT_EQ(d().programada, credito850);
        EXPECT_EQ(plat::TextoParaAnsi(descricao), credito850);
        EXPECT_EQ(d().rotuloProgramacao, QString::fromUtf8(c.rotulo));
    }
}

TEST_F(VOZaECFTabelasComponente, BuscasComIndiceAparadoERotuloDaOperacaoEmCurso)
{
    // the tables loaded beforehand, so the searches send nothing of their own
    ecf.Aliquotas();
    ecf.FormasPagamento();
    ecf.ComprovantesNaoFiscais();
    ecf.UnidadesMedida();
    ecf.RelatoriosGerenciais();
    const struct {
        const char* rotulo;
        std::function<bool()> achou;
    } casos[] = {
        {"AchaICMSIndice( 01 )", [&] { return ecf.AchaICMSIndice(QStringLiteral(" 01 ")) != nullptr; }},
        {"AchaICMSAliquota( 18 , T )",
         [&] { return ecf.AchaICMSAliquota(plat::Decimal::deTexto(u"18"), QLatin1Char('T')) != nullptr; }},
        {"AchaFPGIndice( 02 )", [&] { return ecf.AchaFPGIndice(QStringLiteral("  02 ")) != nullptr; }},
        {"AchaFPGDescricao( crédito, 0, -1, -1 )",
         [&] { return ecf.AchaFPGDescricao(QStringLiteral("crédito"), false, true, true) != nullptr; }},
        {"AchaCNFIndice( 03 )", [&] { return ecf.AchaCNFIndice(QStringLiteral(" 03")) != nullptr; }},
        {"AchaRGIndice( 01 )", [&] { return ecf.AchaRGIndice(QStringLiteral("01 ")) != nullptr; }},
        {"AchaRGDescricao( CRÉDITO À VISTA, -1, 0 )",
         [&] { return ecf.AchaRGDescricao(creditoTexto, true, false) != nullptr; }},
        {"AchaUMDIndice( 1 )", [&] { return ecf.AchaUMDIndice(QStringLiteral(" 1 ")) != nullptr; }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rotulo);
        ecf.SetComandoLOG(QByteArray());
        EXPECT_TRUE(c.achou());
        EXPECT_EQ(QString::fromUtf8(ecf.ComandoLOG()), QString::fromUtf8(c.rotulo));
        // inside another operation its label stays
        ecf.SetComandoLOG("VendeItem( 1 )");
        EXPECT_TRUE(c.achou());
        EXPECT_EQ(ecf.ComandoLOG(), QByteArray("VendeItem( 1 )"));
    }

    // The receipt kind of a payment form always labels itself; the code is trimmed.
    ecf.SetComandoLOG("VendeItem( 1 )");
    const TVOZaECFComprovanteNaoFiscal* cnf = ecf.AchaCNFFormaPagamento(QStringLiteral(" 02 "));
    ASSERT_NE(cnf, nullptr);
    EXPECT_EQ(cnf->Indice, QStringLiteral("03"));
    EXPECT_EQ(ecf.ComandoLOG(), QByteArray("AchaCNFFormaPagamento( 02 )"));

    // Nothing found is no item, not an error; the text form of the rate search raises instead.
    EXPECT_EQ(ecf.AchaFPGIndice(QStringLiteral("09")), nullptr);
    QString taxa = QStringLiteral("18T");
    ASSERT_NE(ecf.AchaICMSAliquota(taxa), nullptr);
    EXPECT_EQ(taxa, QStringLiteral("01"));
    QString semTaxa = QStringLiteral("33");
    EXPECT_THROW(ecf.AchaICMSAliquota(semTaxa), EVOZaECFErro);
    // the rate's label keeps its decimals as the program writes them
    ecf.SetComandoLOG(QByteArray());
    ecf.AchaICMSAliquota(plat::Decimal::deTexto(u"7.50"), QLatin1Char('S'));
    EXPECT_EQ(QString::fromUtf8(ecf.ComandoLOG()), QStringLiteral("AchaICMSAliquota( 7,5 , S )"));
}

}  // namespace
