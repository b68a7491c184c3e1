// The CF-e receipt base: the QR-code text, the two-way link with the SAT component, the choice of
// the documents to print and its messages, the "SAT" PDF folder, and the report receipts' settings.
#include <VOZaSATExtratoClass.h>
#include <VOZaSATExtratoReportClass.h>

#include <VOZaSATErro.h>

#include "TextoTeste.h"
#include <PastaPrograma.h>

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Decodes as UTF-8 because the accented literals here, such as "Componente VOZaSAT não atribuído",
// are compared with the receipts' own messages. The source file has to stay in UTF-8 for them to
// match.
QString S(const char* texto) { return QString::fromUtf8(texto); }
// The value is handed over as text, not as a double: 10.005 has no exact binary form, and the
// half-cent case below depends on a true tie.
plat::Decimal D(const char* texto) { return plat::Decimal::deTexto(QString::fromLatin1(texto)); }

// The message of the SAT error the call raises, or a failure when it raises none.
QString MensagemDe(const std::function<void()>& chamar)
{
    // Only EVOZaSATErro is turned into a text. An exception of another type leaves the helper and
    // fails the test that called it.
    try {
        chamar();
    } catch (const EVOZaSATErro& e) {
        return e.mensagem();
    }
    // ADD_FAILURE() records the failure without returning, which a function with a result needs,
    // since FAIL() works only in void ones. The empty text returned next also fails the caller's
    // comparison, as each caller expects a non-empty message.
    ADD_FAILURE() << "no EVOZaSATErro raised";
    return QString();
}

// The 44-digit key that opens each expected QR-code text. The expected values below therefore
// start at the first "|", right after it.
const QString CHAVE = S("35150811222333000181591234567890001684429520");

}  // namespace

// ---- QR-code text ---------------------------------------------------------------------------------

TEST(SATExtratoQRCode, CamposNaOrdemComPontoEDuasCasas)
{
    const QDateTime quando(QDate(2015, 8, 19), QTime(15, 20, 35));
    const struct {
        const char* caso;
        const char* valor;
        const char* documento;
        const char* assinatura;
        const char* esperado;
    } casos[] = {
        // No consumer document: two separators follow each other.
        {"sem documento", "10.5", "", "QQQ", "|20150819152035|10.50||QQQ"},
        {"documento aparado", "10.5", "  11144477735 ", "QQQ", "|20150819152035|10.50|11144477735|QQQ"},
        {"milhares sem agrupamento", "1234.5", "11222333000181", "QQQ", "|20150819152035|1234.50|11222333000181|QQQ"},
        {"milhões", "1234567.8", "", "QQQ", "|20150819152035|1234567.80||QQQ"},
        {"zero", "0", "", "QQQ", "|20150819152035|0.00||QQQ"},
        {"inteiro", "45", "", "QQQ", "|20150819152035|45.00||QQQ"},
        // Currency values carry four places: a half cent goes up.
        {"meio centavo", "10.005", "", "QQQ", "|20150819152035|10.01||QQQ"},
        {"abaixo do meio", "10.0049", "", "QQQ", "|20150819152035|10.00||QQQ"},
        // The device's signature is Base64: kept exactly, blanks and padding included.
        {"assinatura intacta", "1", "", " ab+/c= ", "|20150819152035|1.00|| ab+/c= "},
    };
    // A machine set to Brazilian Portuguese must not bring its comma or grouping into the code.
    const QLocale anterior;
    // The same table runs under both locales with the same expected texts, so a result that
    // follows the default locale fails in one of them: 1234.5 has to give 1234.50, where pt_BR
    // formatting would give 1.234,50 or 1234,50.
    for (const QLocale& local : {QLocale::c(), QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        QLocale::setDefault(local);
        for (const auto& c : casos) {
            // The case and the locale go into the failure text, since the same line checks each
            // pair of them. The document is trimmed, so "  11144477735 " gives 11144477735, while
            // the signature " ab+/c= " keeps its blanks.
            EXPECT_EQ(TVOZaSATExtratoClass::CalcularConteudoQRCode(CHAVE, quando, D(c.valor), S(c.documento), S(c.assinatura)),
                      CHAVE + S(c.esperado))
                << c.caso << " in " << local.name().toStdString();
        }
    }
    // The default locale belongs to the whole process, so without this the later tests would run
    // in Brazilian Portuguese. EXPECT_EQ doesn't leave the loop on a mismatch, so a failed case
    // still gets here.
    QLocale::setDefault(anterior);
}

TEST(SATExtratoQRCode, DataEHoraComQuatorzeDigitos)
{
    // Month, day, hour, minute and second are all below ten, so a missing leading zero in any of
    // them shortens the text: 2 January 2024, 03:04:05, has to give 20240102030405.
    const QDateTime cedo(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(TVOZaSATExtratoClass::CalcularConteudoQRCode(CHAVE, cedo, D("1"), QString(), S("x")),
              CHAVE + S("|20240102030405|1.00||x"));
}

// ---- Defaults -------------------------------------------------------------------------------------

TEST(SATExtrato, Padroes)
{
    TVOZaSATExtratoClass e;
    EXPECT_EQ(e.VOZaSAT(), nullptr);
    EXPECT_TRUE(e.ImprimeQRCode);
    EXPECT_TRUE(e.ImprimeMsgOlhoNoImposto);
    EXPECT_TRUE(e.ImprimeCPFNaoInformado);
    EXPECT_TRUE(e.PictureLogo().isNull());
    EXPECT_EQ(e.Filtro, TVOZaSATExtratoFiltro::fiNenhum);
    // The two blanks before "De olho na nota" belong to the expected text; joining them into one
    // breaks the comparison.
    EXPECT_EQ(e.MsgAppQRCode, S("Consulte o QR Code pelo aplicativo  \"De olho na nota\", disponível na AppStore "
                                "(Apple) e PlayStore (Android)"));
    EXPECT_TRUE(e.ImprimeEmUmaLinha);
    EXPECT_TRUE(e.ImprimeDescAcrescItem);
    EXPECT_FALSE(e.ImprimeCodigoEan);
    EXPECT_TRUE(e.ImprimeQRCodeLateral);
    EXPECT_TRUE(e.ImprimeLogoLateral);
    EXPECT_EQ(e.CFe(), nullptr);
    EXPECT_EQ(e.CFeCanc(), nullptr);
    EXPECT_EQ(e.LayOut(), lCompleto);
    // The printout base's margins stay on this receipt.
    EXPECT_DOUBLE_EQ(e.MargemInferior, 8);
    // 5.1 has no exact binary form, so the comparison allows for rounding in the last places
    // instead of asking for identical bits.
    EXPECT_DOUBLE_EQ(e.MargemDireita, 5.1);

    // The logo is the receipt's own copy.
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::black);
    e.SetPictureLogo(logo);
    // QImage shares its pixels between copies until one side writes. This write is the point of
    // the check: a receipt holding only a pointer or reference to the caller's image would now
    // show white.
    logo.fill(Qt::white);
    EXPECT_EQ(e.PictureLogo().size(), QSize(4, 3));
    EXPECT_EQ(e.PictureLogo().pixelColor(0, 0), QColor(Qt::black));
}

TEST(SATExtrato, ReciboDoRelatorioMargensEPadroes)
{
    TVOZaSATExtratoReportClass r;
    EXPECT_EQ(r.LarguraBobina, 302);
    EXPECT_EQ(r.EspacoFinal, 0);
    EXPECT_EQ(r.LogoWidth, 77);
    EXPECT_EQ(r.LogoHeigth, 50);
    EXPECT_FALSE(r.LogoStretch);
    EXPECT_TRUE(r.LogoAutoSize);
    EXPECT_TRUE(r.LogoCenter);
    EXPECT_TRUE(r.LogoVisible);
    // The report receipt has its own margins, 4 at the bottom and 2 on the right, where the base
    // receipt above keeps 8 and 5.1. Moving these values into the base would break the test before
    // this one.
    EXPECT_DOUBLE_EQ(r.MargemInferior, 4);
    EXPECT_DOUBLE_EQ(r.MargemSuperior, 2);
    EXPECT_DOUBLE_EQ(r.MargemEsquerda, 2);
    EXPECT_DOUBLE_EQ(r.MargemDireita, 2);
    EXPECT_TRUE(r.ImprimeQRCode) << "the receipt base's defaults hold";
}

// ---- Links ----------------------------------------------------------------------------------------

TEST(SATExtratoLigacao, NosDoisSentidos)
{
    // Objects go in reverse order of declaration, so the receipt, declared last, is destroyed
    // while both components are still alive.
    auto a = std::make_unique<TVOZaSAT>();
    auto b = std::make_unique<TVOZaSAT>();
    auto extrato = std::make_unique<TVOZaSATExtratoClass>();

    extrato->SetVOZaSAT(a.get());
    EXPECT_EQ(extrato->VOZaSAT(), a.get());
    EXPECT_EQ(a->Extrato(), extrato.get());
    extrato->SetVOZaSAT(a.get());  // the same again changes nothing
    EXPECT_EQ(a->Extrato(), extrato.get());

    // Moving to another component lets the old one go.
    extrato->SetVOZaSAT(b.get());
    EXPECT_EQ(extrato->VOZaSAT(), b.get());
    EXPECT_EQ(b->Extrato(), extrato.get());
    EXPECT_EQ(a->Extrato(), nullptr);

    // Unlinking clears the component's side too.
    extrato->SetVOZaSAT(nullptr);
    EXPECT_EQ(extrato->VOZaSAT(), nullptr);
    EXPECT_EQ(b->Extrato(), nullptr);

    // The component's side moves the receipt's.
    a->SetExtrato(extrato.get());
    EXPECT_EQ(extrato->VOZaSAT(), a.get());
    // Here the receipt is unlinked from the component's side, the reverse of the
    // SetVOZaSAT(nullptr) above; both ways have to leave the two pointers null.
    a->SetExtrato(nullptr);
    EXPECT_EQ(extrato->VOZaSAT(), nullptr);
}

TEST(SATExtratoLigacao, SegundoReciboDesligaOPrimeiro)
{
    TVOZaSAT sat;
    TVOZaSATExtratoClass primeiro;
    TVOZaSATExtratoReportClass segundo;
    primeiro.SetVOZaSAT(&sat);
    // A component holds one receipt at a time. Taking the second has to clear the first one's
    // pointer as well, or the first would go on naming a component that no longer knows it.
    segundo.SetVOZaSAT(&sat);
    EXPECT_EQ(sat.Extrato(), &segundo);
    EXPECT_EQ(segundo.VOZaSAT(), &sat);
    EXPECT_EQ(primeiro.VOZaSAT(), nullptr);
    // The first one's unlinking (now a no-op) must not take the second one's link.
    primeiro.SetVOZaSAT(nullptr);
    EXPECT_EQ(sat.Extrato(), &segundo);
}

TEST(SATExtratoLigacao, OutroTipoERecusadoELigacaoFica)
{
    TVOZaSAT sat;
    TVOZaSATExtratoClass extrato;
    extrato.SetVOZaSAT(&sat);
    TVOZaSATExtratoClass outroComponente;
    QObject qualquer;
    // One wrong object is a receipt and the other a bare QObject, so being some component of the
    // library isn't enough. The cast gives both list entries the same type, without which the
    // loop's list wouldn't compile.
    for (QObject* errado : {static_cast<QObject*>(&outroComponente), &qualquer}) {
        EXPECT_EQ(MensagemDe([&] { extrato.SetVOZaSAT(errado); }), S("VOZaSATExtrato.SAT deve ser do tipo TVOZaSAT"));
        // Both sides are checked after each refusal: the type has to be tested before the old link
        // is let go, or a refused call would leave the receipt unlinked.
        EXPECT_EQ(extrato.VOZaSAT(), &sat);
        EXPECT_EQ(sat.Extrato(), &extrato);
    }
}

TEST(SATExtratoLigacao, QualquerLadoDestruidoDesliga)
{
    auto extrato = std::make_unique<TVOZaSATExtratoClass>();
    {
        auto sat = std::make_unique<TVOZaSAT>();
        extrato->SetVOZaSAT(sat.get());
    }
    EXPECT_EQ(extrato->VOZaSAT(), nullptr);
    // With the component destroyed, printing has to raise the same message as a receipt that never
    // had one. That shows the pointer was cleared and isn't followed after the component's end.
    EXPECT_EQ(MensagemDe([&] { extrato->ImprimirExtrato(); }), S("Componente VOZaSAT não atribuído"));

    TVOZaSAT sat;
    extrato->SetVOZaSAT(&sat);
    extrato.reset();
    EXPECT_EQ(sat.Extrato(), nullptr);

    // A receipt owned by the component's owner goes with it, in either order of destruction.
    for (bool satPrimeiro : {true, false}) {
        auto dono = std::make_unique<QObject>();
        TVOZaSAT* satFilho = nullptr;
        TVOZaSATExtratoClass* extratoFilho = nullptr;
        if (satPrimeiro)
            satFilho = new TVOZaSAT(dono.get());
        extratoFilho = new TVOZaSATExtratoClass(dono.get());
        if (!satPrimeiro)
            satFilho = new TVOZaSAT(dono.get());
        extratoFilho->SetVOZaSAT(satFilho);
        // Nothing is compared after this: the check is that the owner deletes both children
        // without either one reaching for its destroyed partner. The creation order is swapped
        // between rounds because QObject keeps its children in the order they were added.
        dono.reset();
    }
}

// ---- Document selection ---------------------------------------------------------------------------

TEST(SATExtratoSelecao, DocumentoDadoOuDoComponente)
{
    TVOZaSAT sat;
    TVOZaSATExtratoClass extrato;
    vovCFe::TCFe dado;
    vovCFeCanc::TCFeCanc cancDado;

    // A document given needs no component.
    extrato.ImprimirExtratoResumido(&dado);
    EXPECT_EQ(extrato.CFe(), &dado);
    EXPECT_EQ(extrato.LayOut(), lResumido);
    extrato.ImprimirExtratoCancelamento(&dado, &cancDado);
    EXPECT_EQ(extrato.CFeCanc(), &cancDado);
    EXPECT_EQ(extrato.LayOut(), lCancelamento);

    extrato.SetVOZaSAT(&sat);
    extrato.ImprimirExtrato();
    // The addresses are compared, so the receipt has to point at the component's own sale, not at
    // a copy of it.
    EXPECT_EQ(extrato.CFe(), &sat.CFe());
    EXPECT_EQ(extrato.LayOut(), lCompleto);
    extrato.ImprimirExtratoResumido();
    EXPECT_EQ(extrato.CFe(), &sat.CFe());
    EXPECT_EQ(extrato.LayOut(), lResumido);
    // A sale given and no cancellation: the cancellation is the component's.
    extrato.ImprimirExtratoCancelamento(&dado);
    // Sale and cancellation are chosen separately: the given sale stays while only the absent
    // cancellation is taken from the component.
    EXPECT_EQ(extrato.CFe(), &dado);
    EXPECT_EQ(extrato.CFeCanc(), &sat.CFeCanc());
    EXPECT_EQ(extrato.LayOut(), lCancelamento);
    extrato.ImprimirExtratoCancelamento();
    EXPECT_EQ(extrato.CFe(), &sat.CFe());
    EXPECT_EQ(extrato.CFeCanc(), &sat.CFeCanc());
}

TEST(SATExtratoSelecao, SemComponenteNadaMuda)
{
    TVOZaSATExtratoClass extrato;
    vovCFe::TCFe dado;
    vovCFeCanc::TCFeCanc cancDado;
    // Sets a known state for the failing calls to disturb. The full and summary calls would show
    // up in the layout, the cancellation ones in the document pointers, as their layout is already
    // lCancelamento.
    extrato.ImprimirExtratoCancelamento(&dado, &cancDado);
    ASSERT_EQ(extrato.LayOut(), lCancelamento);

    vovCFe::TCFe outro;
    const struct {
        const char* caso;
        std::function<void()> chamar;
    } casos[] = {
        {"completo", [&] { extrato.ImprimirExtrato(); }},
        {"resumido", [&] { extrato.ImprimirExtratoResumido(); }},
        {"cancelamento", [&] { extrato.ImprimirExtratoCancelamento(); }},
        // The sale is given but the cancellation must come from a component: the sale isn't kept.
        {"cancelamento sem documento de cancelamento", [&] { extrato.ImprimirExtratoCancelamento(&outro); }},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(MensagemDe(c.chamar), S("Componente VOZaSAT não atribuído")) << c.caso;
        EXPECT_EQ(extrato.LayOut(), lCancelamento) << c.caso;
        // A call that stored the sale before looking for the component would leave &outro here in
        // the last case. The choice has to be complete before anything is kept.
        EXPECT_EQ(extrato.CFe(), &dado) << c.caso;
        EXPECT_EQ(extrato.CFeCanc(), &cancDado) << c.caso;
    }
}

// ---- PDF folder -----------------------------------------------------------------------------------

TEST(SATExtratoPDF, SubpastaSAT)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    plat::DefinirPastaPrograma(pasta.path() + S("/prog"));
    // Read back instead of rebuilt from the temporary folder, so the expected paths start with
    // exactly the form PastaPrograma() returns, its ending included.
    const QString programa = plat::PastaPrograma();

    TVOZaSATExtratoClass extrato;
    EXPECT_EQ(extrato.PathPDF(), programa + S("pdf/"));
    extrato.UsaSeparadorPathPDF = true;
    EXPECT_EQ(extrato.PathPDF(), programa + S("pdf/SAT/"));
    extrato.SetPathPDF(S("/srv/extratos"));
    EXPECT_EQ(extrato.PathPDF(), S("/srv/extratos/SAT/"));
    // The subfolder comes back without a closing slash, while PathPDF() ends in one. A base given
    // with or without its own slash leads to the same single separator: "/srv/a/" and "/srv/a"
    // both give "/srv/a/SAT".
    EXPECT_EQ(extrato.CalcularSeparadorPathPDF(S("/srv/a/")), S("/srv/a/SAT"));
    EXPECT_EQ(extrato.CalcularSeparadorPathPDF(S("/srv/a")), S("/srv/a/SAT"));
    // Turning the option off brings back the plain folder, so "SAT" is added when the path is read
    // and is never written into the stored one.
    extrato.UsaSeparadorPathPDF = false;
    EXPECT_EQ(extrato.PathPDF(), S("/srv/extratos/"));

    TVOZaSATExtratoReportClass relatorio;
    relatorio.UsaSeparadorPathPDF = true;
    EXPECT_EQ(relatorio.PathPDF(), programa + S("pdf/SAT/"));
    // The program folder is shared by the whole process, so it mustn't go on pointing into a
    // temporary folder that is removed when this test ends. The ASSERT_TRUE above can leave early
    // only before the folder is set.
    plat::DefinirPastaPrograma(QString());
}
