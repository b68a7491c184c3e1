// The NF-e printout base: the link with the NF-e component from either side, the refusal of a
// printing operation a printout doesn't implement, the PDF sub-folders of the file settings, and
// the text rules of item lines and additional data.
#include <VOZaNFeDANFEClass.h>
#include <VOZaDFeException.h>
#include <VOZaNFeNotasFiscais.h>

#include <DecimalTeste.h>
#include "TextoTeste.h"
#include <PastaPrograma.h>
#include <Relogio.h>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::D;

namespace {
// Decodes literals as UTF-8, so accented expectations such as "não implementado" don't depend on
// the locale the tests run in.
QString S(const char* texto) { return QString::fromUtf8(texto); }
// Texts that take two lines in one cell are expected with this pair between them, and with none
// after the last.
const QString CRLF = S("\r\n");
}  // namespace

namespace {

// A receipt that implements nothing, and an A4 printout that only prints, recording Cancelada.
class TVOZaNFeDANFCeTeste : public TVOZaNFeDANFCEClass {};

class TDANFETeste : public TVOZaNFeDANFEClass {
public:
    QStringList impressoes;
    // When set, ImprimirDANFE raises after it has recorded the call, which lets a test look at the
    // state a failed printout leaves.
    bool falhar = false;
    void ImprimirDANFE(const TNFe* ANFe) override
    {
        // Cancelada is read while the print is running, the only moment at which the tests expect
        // it to be on. A null note is recorded as ":todas", so a cancelled print without a note
        // gives "cancelada:todas".
        impressoes << (Cancelada ? S("cancelada") : S("normal")) + (ANFe ? S(":nota") : S(":todas"));
        if (falhar)
            throw ZIZOrUDiZavirevir(S("sem papel"));
    }
};

}  // namespace

TEST(DANFeReport, OperacaoNaoImplementadaNomeiaAClasse)
{
    TVOZaNFeDANFCeTeste recibo;
    TNFe nfe;
    // Each row pairs a call with the operation name its error must carry. The lambdas capture the
    // receipt and the note by reference, and both outlive the table.
    const struct {
        const char* operacao;
        std::function<void()> chamar;
    } casos[] = {
        {"ImprimirDANFE", [&] { recibo.ImprimirDANFE(&nfe); }},
        {"ImprimirDANFEResumido", [&] { recibo.ImprimirDANFEResumido(); }},
        {"ImprimirDANFEPDF", [&] { recibo.ImprimirDANFEPDF(&nfe); }},
        {"ImprimirDANFEResumidoPDF", [&] { recibo.ImprimirDANFEResumidoPDF(); }},
        {"ImprimirEVENTO", [&] { recibo.ImprimirEVENTO(&nfe); }},
        {"ImprimirEVENTOPDF", [&] { recibo.ImprimirEVENTOPDF(); }},
        {"ImprimirINUTILIZACAO", [&] { recibo.ImprimirINUTILIZACAO(); }},
        {"ImprimirINUTILIZACAOPDF", [&] { recibo.ImprimirINUTILIZACAOPDF(&nfe); }},
        // The cancelled printout is the normal one with the mark on.
        {"ImprimirDANFE", [&] { recibo.ImprimirDANFECancelado(&nfe); }},
    };
    for (const auto& c : casos) {
        try {
            c.chamar();
            // Reached only if the call returned normally. It records the failure without leaving
            // the loop, so the remaining operations are still tried.
            ADD_FAILURE() << c.operacao << " did not raise";
        } catch (const ZIZOrUDiZavirevir& e) {
            // The message ends with the concrete class, TVOZaNFeDANFCeTeste, and not the base it
            // inherits the refusal from. For the cancelled call the operation named is
            // ImprimirDANFE, the one it delegates to.
            EXPECT_EQ(e.mensagem(), S(c.operacao) + S(" não implementado em: TVOZaNFeDANFCeTeste"));
        }
        // This matters most for the last row: the exception passes through ImprimirDANFECancelado
        // after the mark was put on, and the mark still has to come off.
        EXPECT_FALSE(recibo.Cancelada) << c.operacao;
    }
}

TEST(DANFeReport, CanceladoSoDuranteAImpressao)
{
    TDANFETeste danfe;
    TNFe nfe;
    danfe.ImprimirDANFECancelado(&nfe);
    // Called without a note, the printout receives a null pointer, which is the second entry
    // expected below.
    danfe.ImprimirDANFECancelado();
    EXPECT_EQ(danfe.impressoes, QStringList({S("cancelada:nota"), S("cancelada:todas")}));
    EXPECT_FALSE(danfe.Cancelada);
    // From here each print raises, so the flag has to be cleared on the way out of an exception
    // and not just after a normal return.
    danfe.falhar = true;
    EXPECT_THROW(danfe.ImprimirDANFECancelado(&nfe), ZIZOrUDiZavirevir);
    EXPECT_FALSE(danfe.Cancelada) << "a failed printout leaves no mark behind";
    danfe.falhar = false;
    danfe.ImprimirDANFE(&nfe);
    // The failed print was recorded too, so the list now has four entries and only the last one
    // belongs to this call.
    EXPECT_EQ(danfe.impressoes.last(), S("normal:nota"));
}

TEST(DANFeReport, LigacaoNosDoisSentidos)
{
    // Both components and the printout are held by pointer so that the end of the test can destroy
    // either side first.
    auto a = std::make_unique<TVOZaNFe>();
    auto b = std::make_unique<TVOZaNFe>();
    auto danfe = std::make_unique<TDANFETeste>();

    // One call on the printout sets both ends: the component must then return this printout from
    // DANFE().
    danfe->SetVOZaNFe(a.get());
    EXPECT_EQ(danfe->VOZaNFe(), a.get());
    EXPECT_EQ(a->DANFE(), danfe.get());

    // Another kind of component is refused and the link stays.
    TVOZaDFe outro;
    try {
        // A plain TVOZaDFe fits the parameter's type, so the refusal has to happen at run time. It
        // must come before either end is changed, as the two checks after the catch show.
        danfe->SetVOZaNFe(&outro);
        ADD_FAILURE() << "accepted a component that is not an NF-e one";
    } catch (const ZIZOrUDiZavirevir& e) {
        EXPECT_EQ(e.mensagem(), S("VOZaDANFE.NFE deve ser do tipo TVOZaNFe"));
    }
    EXPECT_EQ(danfe->VOZaNFe(), a.get());
    EXPECT_EQ(a->DANFE(), danfe.get());

    // Moving to another component lets the old one go.
    danfe->SetVOZaNFe(b.get());
    EXPECT_EQ(danfe->VOZaNFe(), b.get());
    EXPECT_EQ(b->DANFE(), danfe.get());
    // The old component must forget the printout, or two components would point at one printout
    // that knows only the second.
    EXPECT_EQ(a->DANFE(), nullptr);

    // The component's side moves the printout's too.
    TDANFETeste segundo;
    // Set from the component's side, the new printout takes the place of the old one. Three
    // pointers move: b's, segundo's, and danfe's, which becomes null.
    b->SetDANFE(&segundo);
    EXPECT_EQ(segundo.VOZaNFe(), b.get());
    EXPECT_EQ(danfe->VOZaNFe(), nullptr);
    // Passing null is the way to unlink, and it clears the component's end as well.
    segundo.SetVOZaNFe(nullptr);
    EXPECT_EQ(b->DANFE(), nullptr);
    EXPECT_EQ(segundo.VOZaNFe(), nullptr);

    // Destroying either side clears the other.
    danfe->SetVOZaNFe(a.get());
    // The component goes first here. A printout that kept its pointer would be left with the
    // address of a destroyed object.
    a.reset();
    EXPECT_EQ(danfe->VOZaNFe(), nullptr);
    danfe->SetVOZaNFe(b.get());
    // The same check in the opposite order: the printout goes first and the component must end up
    // with none.
    danfe.reset();
    EXPECT_EQ(b->DANFE(), nullptr);
}

TEST(DANFeReport, SubPastasDoPDFPelaPrimeiraNota)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString base = pasta.path() + S("/pdf/");
    // The clock stands in January 2027 while the note is dated March 2026, so the month folder
    // tells which date was used: 202701 for the clock, 202603 for the issue date.
    plat::RelogioManual relogio(QDateTime(QDate(2027, 1, 5), QTime(9, 0)));
    // The clock in use is shared outside this test and the manual one is a local variable, so the
    // previous one is kept and put back before the function ends.
    plat::IRelogio* anterior = plat::DefinirRelogio(&relogio);

    TDANFETeste danfe;
    // With no component, and below with a component that has no notes, there is nothing to build
    // sub-folders from, and the path must come back unchanged.
    EXPECT_EQ(danfe.CalcularSeparadorPathPDF(base), base) << "no component";
    TVOZaNFe voza;
    danfe.SetVOZaNFe(&voza);
    EXPECT_EQ(danfe.CalcularSeparadorPathPDF(base), base) << "no note";

    TArquivosConfNFe& arquivos = voza.Configuracoes().Arquivos();
    // Each of the three switches adds one level, in this order: the issuer's CNPJ as bare digits,
    // year and month, and the document's kind. Together they give "11222333000181/202603/NFe/".
    arquivos.SepararPorCNPJ = true;
    arquivos.SetSepararPorMes(true);
    arquivos.AdicionarLiteral = true;
    // A reference to the note inside the component's list. The loop changes its model, and the
    // printout sees the change without being linked again.
    TNFe& nfe = voza.NotasFiscais().Add()->NFe();
    nfe.Emit.CNPJCPF = S("11.222.333/0001-81");
    nfe.Ide.dEmi = QDateTime(QDate(2026, 3, 15), QTime(10, 0));

    const struct {
        int modelo;
        // True takes the month from the note's issue date, false from the current clock.
        bool dataDaEmissao;
        const char* esperado;
    } casos[] = {
        {65, true, "11222333000181/202603/NFCe/"},
        {55, true, "11222333000181/202603/NFe/"},
        {55, false, "11222333000181/202701/NFe/"},
        // Model 0: the component's own model.
        {0, true, "11222333000181/202603/NFe/"},
    };
    for (const auto& c : casos) {
        nfe.Ide.modelo = c.modelo;
        arquivos.EmissaoPathNFe = c.dataDaEmissao;
        // The final separator is added before comparing, so the check doesn't depend on whether
        // the calculated path already ends in one.
        EXPECT_EQ(CaminhoComBarra(danfe.CalcularSeparadorPathPDF(base)), base + S(c.esperado)) << c.modelo;
    }
    danfe.SetPathPDF(base);
    // PathPDF applies the sub-folders only with this switch on. The last row left model 0 and the
    // issue date in force, hence 202603/NFe.
    danfe.UsaSeparadorPathPDF = true;
    EXPECT_EQ(danfe.PathPDF(), base + S("11222333000181/202603/NFe/")) << "the folder the component reads";
    // Read through the base type, the folder must be the same one, so the component and the
    // printout's direct users agree on where the files are.
    const TVOZaNFeDANFEBase& interface = danfe;
    EXPECT_EQ(interface.PathPDF(), danfe.PathPDF());
    plat::DefinirRelogio(anterior);
}

TEST(DANFeReport, TextosDeItem)
{
    TDANFETeste r;
    // Each row sets options, asks for one text and gives the exact result. A second quantity,
    // price or unit is added on its own line only if it is not zero or blank: 2 and 24 give "2,00"
    // and "24,00" on two lines, while 2 and 0 give just "2,00".
    const struct {
        const char* caso;
        // Changes the options the row depends on. Rows that leave it empty pin the defaults: EAN
        // codes off, net totals on, item taxes hidden, and the company name printed instead of the
        // trade name.
        std::function<void(TDANFETeste&)> ajustar;
        // Calls the method under test on a const printout, so producing a text may not change the
        // options.
        std::function<QString(const TDANFETeste&)> texto;
        // Totals are worked out before formatting: 100 less a discount of 10 prints "90,00", and
        // 1234.56 less 0.01 prints "1.234,55". Hidden item taxes print "0,00" and not an empty
        // text. Only crtSimplesNacional selects the CSOSN; crtSimplesExcessoReceita prints the CST
        // like the normal regime.
        QString esperado;
    } casos[] = {
        {"EAN off", [](auto&) {}, [](auto& d) { return d.ManterCodigo(S("7891234567895"), S(" 12 ")); }, S("12")},
        {"EAN on", [](auto& d) { d.ImprimeCodigoEan = true; },
         [](auto& d) { return d.ManterCodigo(S(" 7891234567895 "), S("12")); }, S("7891234567895")},
        {"EAN on, SEM GTIN", [](auto& d) { d.ImprimeCodigoEan = true; },
         [](auto& d) { return d.ManterCodigo(S("SEM GTIN"), S(" 12 ")); }, S("12")},
        {"EAN on, blank", [](auto& d) { d.ImprimeCodigoEan = true; },
         [](auto& d) { return d.ManterCodigo(S("   "), S("12")); }, S("12")},
        {"CPF", [](auto&) {}, [](auto& d) { return d.TrataDocumento(S("12345678909")); }, S(" CPF: 123.456.789-09")},
        {"CNPJ", [](auto&) {}, [](auto& d) { return d.TrataDocumento(S("11222333000181")); },
         S(" CNPJ: 11.222.333/0001-81")},
        {"no document", [](auto&) {}, [](auto& d) { return d.TrataDocumento(QString()); }, QString()},
        {"one quantity", [](auto&) {}, [](auto& d) { return d.ManterQuantidades(D("2"), D("0")); }, S("2,00")},
        {"two quantities", [](auto&) {}, [](auto& d) { return d.ManterQuantidades(D("2"), D("24")); },
         S("2,00") + CRLF + S("24,00")},
        {"exact quantity", [](auto& d) { d.CasasDecimais().SetqCom(4); },
         [](auto& d) { return d.ManterQuantidades(D("1234.0005"), D("0")); }, S("1.234,0005")},
        {"one unit price", [](auto&) {}, [](auto& d) { return d.ManterValoresUnitarios(1.5, 0); }, S("1,50")},
        {"two unit prices", [](auto&) {}, [](auto& d) { return d.ManterValoresUnitarios(1.5, 0.75); },
         S("1,50") + CRLF + S("0,75")},
        {"units", [](auto&) {}, [](auto& d) { return d.ManterUnidades(S(" UN "), S(" CX ")); }, S("UN") + CRLF + S("CX")},
        {"one unit", [](auto&) {}, [](auto& d) { return d.ManterUnidades(S("UN"), S("  ")); }, S("UN")},
        {"net total", [](auto&) {}, [](auto& d) { return d.ManterVprod(D("100"), D("10")); }, S("90,00")},
        {"gross total", [](auto& d) { d.ImprimeTotalLiquido = false; },
         [](auto& d) { return d.ManterVprod(D("100"), D("10")); }, S("100,00")},
        {"net total exact", [](auto&) {}, [](auto& d) { return d.ManterVprod(D("1234.56"), D("0.01")); }, S("1.234,55")},
        {"item taxes hidden", [](auto&) {}, [](auto& d) { return d.ManterdvTotTrib(D("12.34")); }, S("0,00")},
        {"item taxes shown", [](auto& d) { d.ExibeTotalTributosItem = true; },
         [](auto& d) { return d.ManterdvTotTrib(D("12.34")); }, S("12,34")},
        {"company name", [](auto&) {}, [](auto& d) { return d.ManterNomeImpresso(S("Razão"), S("Fantasia")); }, S("Razão")},
        {"trade name", [](auto& d) { d.ImprimeNomeFantasia = true; },
         [](auto& d) { return d.ManterNomeImpresso(S("Razão"), S("Fantasia")); }, S("Fantasia")},
        {"no trade name", [](auto& d) { d.ImprimeNomeFantasia = true; },
         [](auto& d) { return d.ManterNomeImpresso(S("Razão"), QString()); }, S("Razão")},
        {"CSOSN", [](auto&) {}, [](auto& d) { return d.ManterCst(crtSimplesNacional, csosn102, cst00); }, S("102")},
        {"CST", [](auto&) {}, [](auto& d) { return d.ManterCst(crtRegimeNormal, csosn102, cst60); }, S("60")},
        {"CST above the limit", [](auto&) {},
         [](auto& d) { return d.ManterCst(crtSimplesExcessoReceita, csosn102, cst40); }, S("40")},
    };
    for (const auto& c : casos) {
        // A new printout for each row keeps one row's options from reaching the next.
        TDANFETeste d;
        c.ajustar(d);
        EXPECT_EQ(c.texto(d), c.esperado) << c.caso;
    }
}

TEST(DANFeReport, InformacaoAdicionalDoItem)
{
    TNFe nfe;
    auto* item = nfe.Det.Add();
    item->Prod.xProd = S("Refrigerante");
    // The outer blanks must disappear and the semicolon must become a separator, with another one
    // in front of the first part: " - lata - gelada" on one line, or a line break before each
    // part.
    item->infAdProd = S("  lata;gelada ");
    const struct {
        const char* caso;
        bool quebra;
        // Only infDescricao joins the text to the product's description. With the other two values
        // both methods behave as if the item had no additional text.
        TinfAdcProd onde;
        // The note has a single item, so 0 is the only valid index. Both 1 and -1 must give empty
        // texts instead of reading outside the list.
        int item;
        QString infAdProd, xProd;
    } casos[] = {
        {"one line", false, infDescricao, 0, S(" - lata - gelada"), S("Refrigerante - lata - gelada")},
        {"line breaks", true, infDescricao, 0, CRLF + S("lata") + CRLF + S("gelada"),
         S("Refrigerante") + CRLF + S("lata") + CRLF + S("gelada")},
        {"own line", true, infSeparadamente, 0, QString(), S("Refrigerante")},
        {"nowhere", true, infNenhum, 0, QString(), S("Refrigerante")},
        {"index past the end", true, infDescricao, 1, QString(), QString()},
        {"negative index", true, infDescricao, -1, QString(), QString()},
    };
    for (const auto& c : casos) {
        TVOZaNFeDANFCeTeste r;
        r.QuebraLinhaEmDetalhamentos = c.quebra;
        r.ExibeInforAdicProduto = c.onde;
        EXPECT_EQ(r.ManterinfAdProd(nfe, c.item), c.infAdProd) << c.caso;
        // For a valid item this is the product's name followed by exactly what ManterinfAdProd
        // returned, so the separator comes from that method and is not added twice.
        EXPECT_EQ(r.ManterXProd(nfe, c.item), c.xProd) << c.caso;
    }
    TVOZaNFeDANFCeTeste r;
    // Blanks count as no text, so not even the leading separator may be printed.
    item->infAdProd = S("   ");
    EXPECT_EQ(r.ManterinfAdProd(nfe, 0), QString()) << "nothing but blanks";
}

TEST(DANFeReport, TextosDosDadosAdicionais)
{
    const struct {
        const char* caso;
        // Fills in the note and, where the row needs it, changes the receipt's switches. Both
        // start new for each row.
        std::function<void(TNFe&, TVOZaNFeDANFCeTeste&)> preparar;
        std::function<QString(const TNFe&, const TVOZaNFeDANFCeTeste&)> texto;
        QString esperado;
    } casos[] = {
        {"fiscal text ending in a semicolon",
         [](auto& n, auto&) {
             // The text already ends in a semicolon, so nothing is added even though complementary
             // information follows.
             n.InfAdic.infAdFisco = S("Isento;");
             n.InfAdic.infCpl = S("Pedido 12");
         },
         [](auto& n, auto& r) { return r.ManterInfAdFisco(n); }, S("Isento;")},
        {"fiscal text without a semicolon",
         [](auto& n, auto&) {
             // Here "; " is added, because complementary information follows and the two would
             // otherwise run together. The row with the fiscal text alone gets no ending.
             n.InfAdic.infAdFisco = S("Isento");
             n.InfAdic.infCpl = S("Pedido 12");
         },
         [](auto& n, auto& r) { return r.ManterInfAdFisco(n); }, S("Isento; ")},
        {"fiscal text alone", [](auto& n, auto&) { n.InfAdic.infAdFisco = S("Isento"); },
         [](auto& n, auto& r) { return r.ManterInfAdFisco(n); }, S("Isento")},
        {"no fiscal text", [](auto& n, auto&) { n.InfAdic.infCpl = S("Pedido 12"); },
         [](auto& n, auto& r) { return r.ManterInfAdFisco(n); }, QString()},
        {"two taxpayer observations",
         [](auto& n, auto&) {
             // Observations are joined by a bare semicolon, and the list as a whole ends in "; ",
             // ready for the text after it: "Mesa: 12;Garçom: Ana; ".
             auto* a = n.InfAdic.obsCont.Add();
             a->xCampo = S("Mesa");
             a->xTexto = S("12");
             auto* b = n.InfAdic.obsCont.Add();
             b->xCampo = S("Garçom");
             b->xTexto = S("Ana");
         },
         [](auto& n, auto& r) { return r.ManterInfContr(n); }, S("Mesa: 12;Garçom: Ana; ")},
        {"taxpayer observations switched off",
         [](auto& n, auto& r) {
             // The observation exists, so the empty result can only come from the switch.
             n.InfAdic.obsCont.Add()->xCampo = S("Mesa");
             r.ImprimeInfContr = false;
         },
         [](auto& n, auto& r) { return r.ManterInfContr(n); }, QString()},
        {"no taxpayer observation", [](auto&, auto&) {}, [](auto& n, auto& r) { return r.ManterInfContr(n); }, QString()},
        {"fiscal observations, no switch",
         [](auto& n, auto& r) {
             // This switch governs the taxpayer's observations alone. The fiscal ones must be
             // printed although it is off.
             r.ImprimeInfContr = false;
             auto* a = n.InfAdic.obsFisco.Add();
             a->xCampo = S("Lei");
             a->xTexto = S("123");
             auto* b = n.InfAdic.obsFisco.Add();
             b->xCampo = S("Art");
             b->xTexto = S("4");
         },
         [](auto& n, auto& r) { return r.ManterObsFisco(n); }, S("Lei: 123;Art: 4; ")},
        {"two process references",
         [](auto& n, auto&) {
             auto* a = n.InfAdic.procRef.Add();
             a->nProc = S("0001");
             // The origin is printed as words, SEFAZ here and JUSTIÇA FEDERAL for the second
             // reference, with the same separators as the observations.
             a->indProc = ipSEFAZ;
             auto* b = n.InfAdic.procRef.Add();
             b->nProc = S("0002");
             b->indProc = ipJusticaFederal;
         },
         [](auto& n, auto& r) { return r.ManterProcreferenciado(n); },
         S("PROCESSO OU ATO CONCESSÓRIO Nº: 0001 - ORIGEM: SEFAZ;PROCESSO OU ATO CONCESSÓRIO Nº: 0002 - ORIGEM: "
           "JUSTIÇA FEDERAL; ")},
        {"no process reference", [](auto&, auto&) {}, [](auto& n, auto& r) { return r.ManterProcreferenciado(n); },
         QString()},
        {"complementary information unchanged", [](auto& n, auto&) { n.InfAdic.infCpl = S(" a;b "); },
         [](auto& n, auto& r) { return r.ManterInfCompl(n); }, S(" a;b ")},
    };
    for (const auto& c : casos) {
        TNFe nfe;
        TVOZaNFeDANFCeTeste r;
        c.preparar(nfe, r);
        EXPECT_EQ(c.texto(nfe, r), c.esperado) << c.caso;
    }
}
