// The tax authority's rejection rules checked before sending: notes are built in the model, run
// through NotaFiscal::ValidarRegrasdeNegocios with the test's clock, and each case names the codes
// it must fail, in rule order. Keys, CNPJs, CPFs and GTINs carry check digits worked out by hand.
#include <VOZaNFe.h>
#include <VOZaNFeNotasFiscais.h>
#include <vovNFe.h>

#include <Relogio.h>

#include "NotaTeste.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::D;

// 43 2403 11222333000181 55 001 000001234 1 20240305: weights 2 to 9 from the right give 414,
// 414 mod 11 = 7, and 11 - 7 = 4. For model 65 the sum is 422, 422 mod 11 = 4, so 7.
const QString kChaveNFe = QStringLiteral("NFe43240311222333000181550010000012341202403054");
// The model is part of the key, so each model needs its own key and check digit. Nota chooses
// between the two; the wrong one would add a 502 to each case.
const QString kChaveNFCe = QStringLiteral("NFe43240311222333000181650010000012341202403057");
// March 2024 is written in both keys as 2403. Another month here means new keys and new check
// digits.
const QDateTime kEmissao(QDate(2024, 3, 5), QTime(8, 7, 9));

// What a case may change: the note, the component's settings and the moment the check starts.
struct Ajuste {
    // These are references into the fixture, so a case changes the real note and settings. They
    // hold until the next call of Nota, which builds another component.
    TNFe& nfe;
    TConfiguracoesNFe& conf;
    // Refers to m_agora, which Validar reads after the adjustment. A case that moves the emission
    // date moves this too, or the rules on dates would join the expected codes.
    QDateTime& agora;
};

// One change to a clean note and the codes it must bring. The comparison takes order and
// repetition into account, so a rule that fails for two items appears twice.
struct Caso {
    const char* nome;
    std::function<void(Ajuste&)> ajustar;
    QStringList codigos;
};

// Rodar is the usual path: Nota builds a clean note, the case changes it, Validar runs the rules
// under the fixed clock and returns the codes. Tests that need the full text or several notes call
// Nota and Validar themselves, or drive the list directly.
class RegrasNegocios : public ::testing::Test {
protected:
    // Takes the test clock out. The list test leaves a pointer to its local clock installed when
    // its body ends, and this is where the pointer is cleared, before another test can ask for the
    // time.
    void TearDown() override { plat::DefinirRelogio(nullptr); }

    // A clean note of the model: passes every rule a minute after it was issued.
    NotaFiscal& Nota(TvovModeloDF modelo)
    {
        // Replaces the component of the previous call, which is destroyed with its notes. A
        // NotaFiscal reference obtained earlier may not be used after this line.
        m_componente = std::make_unique<TVOZaNFe>();
        testsupport::Configurar(*m_componente, modelo, false, false);
        // The rules compare the environment set here with the note's own: a case that moves just
        // this setting to production gets 252.
        m_componente->Configuracoes().WebServices().SetAmbiente(taHomologacao);
        NotaFiscal& nota = *m_componente->NotasFiscais().Add();
        TNFe& nfe = nota.NFe();
        testsupport::Preencher(nfe);
        // This code, the emission date and the ID set below must agree with one another, because
        // each is part of the key; otherwise 502 appears. They are assigned after Preencher so
        // that its values do not win.
        nfe.Ide.cNF = 20240305;
        nfe.Ide.dEmi = kEmissao;
        nfe.infNFe.ID = modelo == moNFCe ? kChaveNFCe : kChaveNFe;
        // Version 4 turns on the rules for items and payments that several cases need. Cases for
        // older layouts lower it themselves.
        nfe.infNFe.SetVersao(4.0);
        // RS: weights 2, 9, 8, 7, 6, 5, 4, 3, 2 over 096012345 sum 179, 179 mod 11 = 3, 11 - 3 = 8.
        nfe.Emit.IE = QStringLiteral("0960123458");
        // On an NFC-e a recipient marked as a contributor fails with 789, so the clean note has to
        // say otherwise.
        if (modelo == moNFCe)
            nfe.Dest.indIEDest = inNaoContribuinte;
        // A minute fits both models: an NFC-e in normal emission passes at 300 seconds and fails
        // at 360.
        m_agora = kEmissao.addSecs(60);
        return nota;
    }

    // Usable after Nota has run, since the component does not exist before that.
    TConfiguracoesNFe& Conf() { return m_componente->Configuracoes(); }

    // The codes of the failing rules, read from the stored text.
    QStringList Validar(NotaFiscal& nota)
    {
        // The clock is created from m_agora here, after the case had its chance to move it, and
        // stays installed just for the call. The limits to the second are therefore independent of
        // the time at which the test runs.
        plat::RelogioManual relogio(m_agora);
        plat::DefinirRelogio(&relogio);
        const bool ok = nota.ValidarRegrasdeNegocios();
        plat::DefinirRelogio(nullptr);
        // The first line is the heading and the text ends in a line break, so the last piece is
        // empty. A note without errors has an empty text, which splits into one empty piece and
        // gives no codes.
        QStringList linhas = nota.ErroRegrasdeNegocios().split(QStringLiteral("\r\n"));
        QStringList codigos;
        // Starts at 1 to skip the heading. From "724-Rejeição: NF-e sem o nome do destinatário"
        // the first three characters, 724, are kept.
        for (qsizetype i = 1; i < linhas.size(); ++i)
            if (!linhas[i].isEmpty())
                codigos << linhas[i].left(3);
        // Ties the returned value to the text: true with messages, or false without them, fails
        // whichever case is running.
        EXPECT_EQ(ok, codigos.isEmpty());
        return codigos;
    }

    // Builds a new note for each case, so changes do not add up and the cases can stand in any
    // order. The assertions are not fatal, and one failing case does not hide the next.
    void Rodar(TvovModeloDF modelo, const std::vector<Caso>& casos)
    {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.nome);
            NotaFiscal& nota = Nota(modelo);
            // Must come after Nota, since the references point into the component that call has
            // just made.
            Ajuste a{nota.NFe(), Conf(), m_agora};
            caso.ajustar(a);
            const QStringList codigos = Validar(nota);
            EXPECT_EQ(codigos, caso.codigos) << caso.nome << ": " << nota.ErroRegrasdeNegocios().toStdString();
        }
    }

    // Owns the settings and the notes that the references of the tests point to.
    std::unique_ptr<TVOZaNFe> m_componente;
    // Starts a minute after the emission with each call of Nota, so a moment chosen by one case
    // does not reach the next.
    QDateTime m_agora;
};

}  // namespace

// The base for the other tests: a code listed in a case can be put down to its change because the
// untouched note brings none, for either model.
TEST_F(RegrasNegocios, NotaSemProblemaPassa)
{
    for (TvovModeloDF modelo : {moNFe, moNFCe}) {
        NotaFiscal& nota = Nota(modelo);
        EXPECT_TRUE(Validar(nota).isEmpty()) << nota.ErroRegrasdeNegocios().toStdString();
        EXPECT_TRUE(nota.ErroRegrasdeNegocios().isEmpty());
    }
}

TEST_F(RegrasNegocios, DuasFalhasDaoCabecalhoEMensagensEmOrdem)
{
    NotaFiscal& nota = Nota(moNFe);
    // Cleared before the version is changed, yet 701 is expected ahead of 724: the order is that
    // of the rules and not of the changes.
    nota.NFe().Dest.xNome.clear();
    nota.NFe().infNFe.SetVersao(3.0);
    // With the payment left in, a version below 4 can bring a payment code as well, as the 3.10
    // case with 768 shows.
    nota.NFe().pag.Clear();
    // A version below 4 also leaves out every version-4 rule of the items and the payments.
    EXPECT_EQ(Validar(nota), (QStringList{QStringLiteral("701"), QStringLiteral("724")}));
    EXPECT_EQ(nota.ErroRegrasdeNegocios().toStdString(), QStringLiteral("Erro(s) nas Regras de negócios da nota: 1234\r\n"
                                                          "701-Rejeição: Versão inválida\r\n"
                                                          "724-Rejeição: NF-e sem o nome do destinatário\r\n").toStdString());
}

// One good note between two bad ones. The list must return false, leave the good note's text empty
// and join the texts of the others in list order.
TEST_F(RegrasNegocios, AListaJuntaOsTextosDasNotasQueFalham)
{
    NotaFiscal& primeira = Nota(moNFe);
    primeira.NFe().Dest.xNome.clear();
    TNotasFiscais& lista = m_componente->NotasFiscais();
    NotaFiscal& boa = *lista.Add();
    NotaFiscal& terceira = *lista.Add();
    for (NotaFiscal* n : {&boa, &terceira}) {
        // Copies the emptied name along with the rest, so the name has to be put back for the
        // copies to be clean.
        n->NFe().Assign(primeira.NFe());
        n->NFe().Dest.xNome = QStringLiteral("CLIENTE EXEMPLO");
    }
    // Spaces alone count as an empty address, so the third note fails with 726.
    terceira.NFe().Dest.EnderDest.xLgr = QStringLiteral("  ");

    // Installed by hand, because Validar runs a single note and this test needs the whole list
    // under the same clock.
    plat::RelogioManual relogio(m_agora);
    plat::DefinirRelogio(&relogio);
    QString erros;
    EXPECT_FALSE(lista.ValidarRegrasdeNegocios(erros));
    EXPECT_TRUE(boa.ErroRegrasdeNegocios().isEmpty());
    // Each note's text already ends in a line break and the list adds one more, hence the blank
    // line after each block. The good note leaves no trace, not even a blank line.
    EXPECT_EQ(erros.toStdString(), QStringLiteral("Erro(s) nas Regras de negócios da nota: 1234\r\n"
                                    "724-Rejeição: NF-e sem o nome do destinatário\r\n\r\n"
                                    "Erro(s) nas Regras de negócios da nota: 1234\r\n"
                                    "726-Rejeição: NF-e sem a informação de endereço do destinatário\r\n\r\n").toStdString());
}

namespace {

// C("502 897") gives two codes and C("") an empty list, the mark of a note that passes. Without
// SkipEmptyParts, C("") would hold one empty string and match nothing Validar returns.
QStringList C(const char* codigos) { return QString::fromLatin1(codigos).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// A contingency the key's "1" does not name: 502 alongside whatever the case is about.
void EmContingencia(Ajuste& a, TvovTipoEmissao tp = teContingencia)
{
    // Besides the type, it fills the justification and the moment of entry. An FS-DA case that
    // clears the justification gets 557, so these fields keep such codes away from cases about
    // something else.
    a.nfe.Ide.tpEmis = tp;
    a.nfe.Ide.xJust = QStringLiteral("SEM CONEXAO COM A SEFAZ NO MOMENTO");
    // Equal to the emission, which lies inside the accepted period. The cases for 558 and 569 move
    // it past either end.
    a.nfe.Ide.dhCont = a.nfe.Ide.dEmi;
}

// A valid CNPJ (11.444.777/0001-61) and CPF (111.444.777-35), and each with its last digit wrong.
const QString kCNPJ = QStringLiteral("11444777000161");
const QString kCNPJErrado = QStringLiteral("11444777000162");
const QString kCPFErrado = QStringLiteral("11144477736");
// Porto Alegre, São Paulo, and Porto Alegre with a wrong check digit.
constexpr int kPortoAlegre = 4314902;
// The first two digits of a municipality code are its state: 35 here against the note's 43. Its
// check digit is right, so it sets off the rules about the state and not those about the digit.
constexpr int kSaoPaulo = 3550308;
// Still begins with 43, so the state agrees and the digit alone is at fault.
constexpr int kMunicipioErrado = 4314903;

}  // namespace

TEST_F(RegrasNegocios, TodaNota)
{
    // In seconds. The limits show that the rules count five minutes onto the clock: at emission
    // minus 300 the note passes and at minus 301 it gets 703. At the other end, the clock may
    // stand at 30 days minus 300 seconds after the emission, and one second more gives 228.
    const qint64 dia = 86400;
    // The ID stays as it was while a field that is part of the key changes, which gives 502. For
    // the year and the month the clock moves along, so that 703 does not join in. Some changes
    // touch two rules and list both: a missing IE gives 229 and then 209, and an issuer in São
    // Paulo gives 226 and 273.
    Rodar(moNFe, {
        {"versão 3.00", [](Ajuste& a) { a.nfe.infNFe.SetVersao(3.0); a.nfe.pag.Clear(); }, C("701")},
        {"versão 3.10", [](Ajuste& a) { a.nfe.infNFe.SetVersao(3.10); a.nfe.pag.Clear(); }, C("")},
        {"UF da chave", [](Ajuste& a) { a.nfe.Ide.cUF = 35; }, C("502")},
        {"ano da chave", [&](Ajuste& a) { a.nfe.Ide.dEmi = a.nfe.Ide.dEmi.addYears(1); a.agora = a.nfe.Ide.dEmi.addSecs(60); }, C("502")},
        {"mês da chave", [&](Ajuste& a) { a.nfe.Ide.dEmi = a.nfe.Ide.dEmi.addMonths(1); a.agora = a.nfe.Ide.dEmi.addSecs(60); }, C("502")},
        {"CNPJ da chave", [](Ajuste& a) { a.nfe.Emit.CNPJCPF = kCNPJ; }, C("502")},
        {"série da chave", [](Ajuste& a) { a.nfe.Ide.serie = 2; }, C("502")},
        {"número da chave", [](Ajuste& a) { a.nfe.Ide.nNF = 1235; }, C("502")},
        {"tipo de emissão da chave", [](Ajuste& a) { EmContingencia(a); }, C("502")},
        {"código numérico da chave", [](Ajuste& a) { a.nfe.Ide.cNF = 20240306; }, C("502")},
        {"código numérico igual ao número", [](Ajuste& a) { a.nfe.Ide.cNF = 1234; }, C("502 897")},
        {"código numérico em sequência", [](Ajuste& a) { a.nfe.Ide.cNF = 12345678; }, C("502 897")},
        {"UF autorizadora", [](Ajuste& a) { a.conf.WebServices().SetUF(QStringLiteral("SP")); }, C("226")},
        {"emitida depois do recebimento", [](Ajuste& a) { a.agora = a.nfe.Ide.dEmi.addSecs(-301); }, C("703")},
        {"emitida no recebimento", [](Ajuste& a) { a.agora = a.nfe.Ide.dEmi.addSecs(-300); }, C("")},
        {"30 dias antes do recebimento", [&](Ajuste& a) { a.agora = a.nfe.Ide.dEmi.addSecs(30 * dia - 300); }, C("")},
        {"30 dias e um segundo", [&](Ajuste& a) { a.agora = a.nfe.Ide.dEmi.addSecs(30 * dia - 299); }, C("228")},
        {"dígito da chave", [](Ajuste& a) { a.nfe.infNFe.ID.chop(1); a.nfe.infNFe.ID += QLatin1Char('5'); }, C("253")},
        {"município do fato gerador com dígito errado", [](Ajuste& a) { a.nfe.Ide.cMunFG = kMunicipioErrado; }, C("270")},
        {"município do fato gerador de outra UF", [](Ajuste& a) { a.nfe.Ide.cMunFG = kSaoPaulo; }, C("271")},
        {"SVC com a forma normal", [](Ajuste& a) { EmContingencia(a, teSVCAN); }, C("502 570")},
        {"SVC com a forma SVC", [](Ajuste& a) { EmContingencia(a, teSVCRS); a.conf.Geral().SetFormaEmissao(teSVCRS); }, C("502")},
        {"normal com a forma SCAN", [](Ajuste& a) { a.conf.Geral().SetFormaEmissao(teSCAN); }, C("571")},
        {"normal com a forma SVC", [](Ajuste& a) { a.conf.Geral().SetFormaEmissao(teSVCAN); }, C("713")},
        {"ambiente", [](Ajuste& a) { a.conf.WebServices().SetAmbiente(taProducao); }, C("252")},
        {"avulsa em contingência", [](Ajuste& a) { EmContingencia(a); a.nfe.Ide.procEmi = peAvulsaFisco; }, C("502 370")},
        {"avulsa normal", [](Ajuste& a) { a.nfe.Ide.procEmi = peAvulsaContribuinte; }, C("")},
        {"justificativa na emissão normal", [](Ajuste& a) { a.nfe.Ide.xJust = QStringLiteral("X"); }, C("556")},
        {"entrada em contingência na emissão normal", [](Ajuste& a) { a.nfe.Ide.dhCont = a.nfe.Ide.dEmi; }, C("556")},
        {"FS-DA sem justificativa", [](Ajuste& a) { EmContingencia(a, teFSDA); a.nfe.Ide.xJust.clear(); }, C("502 557")},
        {"contingência depois do recebimento", [](Ajuste& a) { EmContingencia(a); a.nfe.Ide.dhCont = a.agora.addSecs(301); }, C("502 558")},
        {"contingência 31 dias antes", [&](Ajuste& a) { EmContingencia(a); a.nfe.Ide.dhCont = a.nfe.Ide.dEmi.addSecs(-31 * dia); }, C("502 569")},
        {"CNPJ do emitente", [](Ajuste& a) { a.nfe.Emit.CNPJCPF = QStringLiteral("11222333000182"); }, C("502 207")},
        {"município do emitente com dígito errado", [](Ajuste& a) { a.nfe.Emit.EnderEmit.cMun = kMunicipioErrado; }, C("272")},
        {"município do emitente de outra UF", [](Ajuste& a) { a.nfe.Emit.EnderEmit.cMun = kSaoPaulo; }, C("226 273")},
        {"sem IE", [](Ajuste& a) { a.nfe.Emit.IE.clear(); }, C("229 209")},
        {"IE com dígito errado", [](Ajuste& a) { a.nfe.Emit.IE = QStringLiteral("0960123457"); }, C("209")},
        {"CNPJ do destinatário", [](Ajuste& a) { a.nfe.Dest.CNPJCPF = kCNPJErrado; }, C("208")},
        {"CNPJ do destinatário válido", [](Ajuste& a) { a.nfe.Dest.CNPJCPF = kCNPJ; }, C("")},
        {"retirada no exterior sem 9999999", [](Ajuste& a) { a.nfe.Retirada.UF = QStringLiteral("EX"); a.nfe.Retirada.cMun = 100; }, C("513")},
        {"retirada no exterior com 9999999", [](Ajuste& a) { a.nfe.Retirada.UF = QStringLiteral("EX"); a.nfe.Retirada.cMun = 9999999; }, C("")},
        {"retirada com dígito errado", [](Ajuste& a) {
             // State and municipality name are filled, so this is a complete pickup place in the
             // issuer's state. What remains is the digit, 276, and not the difference of states,
             // 277.
             a.nfe.Retirada.UF = QStringLiteral("RS"); a.nfe.Retirada.xMun = QStringLiteral("PORTO ALEGRE"); a.nfe.Retirada.cMun = kMunicipioErrado; }, C("276")},
        {"retirada em outra UF", [](Ajuste& a) { a.nfe.Retirada.UF = QStringLiteral("RS"); a.nfe.Retirada.cMun = kSaoPaulo; }, C("277")},
        {"entrega no exterior sem 9999999", [](Ajuste& a) { a.nfe.Entrega.UF = QStringLiteral("EX"); a.nfe.Entrega.cMun = kPortoAlegre; }, C("515")},
        {"entrega no exterior com 9999999", [](Ajuste& a) { a.nfe.Entrega.UF = QStringLiteral("EX"); a.nfe.Entrega.cMun = 9999999; }, C("")},
        {"entrega com dígito errado", [](Ajuste& a) {
             // The delivery place follows the same pattern with its own codes: 278 for the digit,
             // and 279 when municipality and state disagree.
             a.nfe.Entrega.UF = QStringLiteral("RS"); a.nfe.Entrega.xMun = QStringLiteral("PORTO ALEGRE"); a.nfe.Entrega.cMun = kMunicipioErrado; }, C("278")},
        {"entrega em outra UF", [](Ajuste& a) { a.nfe.Entrega.UF = QStringLiteral("SP"); a.nfe.Entrega.cMun = kPortoAlegre; }, C("279")},
        {"CNPJ do transportador", [](Ajuste& a) { a.nfe.Transp.Transporta.CNPJCPF = kCNPJErrado; }, C("542")},
        {"CPF do transportador", [](Ajuste& a) { a.nfe.Transp.Transporta.CNPJCPF = kCPFErrado; }, C("543")},
        {"transportador válido", [](Ajuste& a) {
             // The IE is checked by the rules of the carrier's state, so the two go together. The
             // next case gives the same IE without a state and gets both 559 and 544.
             a.nfe.Transp.Transporta.CNPJCPF = kCNPJ; a.nfe.Transp.Transporta.IE = QStringLiteral("0960123458"); a.nfe.Transp.Transporta.UF = QStringLiteral("RS"); }, C("")},
        {"IE do transportador sem UF", [](Ajuste& a) { a.nfe.Transp.Transporta.IE = QStringLiteral("0960123458"); }, C("559 544")},
        {"IE do transportador com dígito errado", [](Ajuste& a) {
             // The state is given here, so 559 stays away and the wrong digit brings 544 alone.
             a.nfe.Transp.Transporta.IE = QStringLiteral("0960123457"); a.nfe.Transp.Transporta.UF = QStringLiteral("RS"); }, C("544")},
    });
}

namespace {

// A home delivery with everything it needs: the place and the carrier.
void EntregaCompleta(Ajuste& a)
{
    // Cases take parts away from this set. With neither address nor carrier the codes are 787 and
    // 786, in that order; without the carrier's document, 786 alone. In a home delivery the
    // carrier's name does not bring the 754 it gives in other sales.
    a.nfe.Ide.indPres = pcEntregaDomicilio;
    a.nfe.Entrega.xLgr = QStringLiteral("RUA DA PRAIA");
    a.nfe.Transp.Transporta.CNPJCPF = kCNPJ;
    a.nfe.Transp.Transporta.xNome = QStringLiteral("ENTREGAS LTDA");
}

}  // namespace

TEST_F(RegrasNegocios, SoNFCe)
{
    // Contingency lifts the five-minute limit: 360 seconds give 704 in normal emission and just
    // the 502 of the key in contingency. Removing the payment gives 769, for its absence, and 865,
    // because nothing covers the total of 11.00. Purchase fields holding spaces alone count as
    // empty.
    Rodar(moNFCe, {
        {"emitida seis minutos antes, normal", [](Ajuste& a) { a.agora = a.nfe.Ide.dEmi.addSecs(360); }, C("704")},
        {"emitida cinco minutos antes, normal", [](Ajuste& a) { a.agora = a.nfe.Ide.dEmi.addSecs(300); }, C("")},
        {"emitida seis minutos antes, em contingência", [](Ajuste& a) { EmContingencia(a); a.agora = a.nfe.Ide.dEmi.addSecs(360); }, C("502")},
        {"com data de saída", [](Ajuste& a) { a.nfe.Ide.dSaiEnt = a.nfe.Ide.dEmi; }, C("705")},
        {"de entrada", [](Ajuste& a) { a.nfe.Ide.tpNF = tnEntrada; }, C("706")},
        {"interestadual", [](Ajuste& a) { a.nfe.Ide.idDest = doInterestadual; }, C("707")},
        {"DANFE em retrato", [](Ajuste& a) { a.nfe.Ide.tpImp = tiRetrato; }, C("709")},
        {"mensagem eletrônica", [](Ajuste& a) { a.nfe.Ide.tpImp = tiMsgEletronica; }, C("")},
        {"off-line no RS", [](Ajuste& a) { EmContingencia(a, teOffLine); }, C("502")},
        {"off-line em SP", [](Ajuste& a) {
             // Off-line emission is refused in SP and accepted in RS, so the issuer has to move.
             // The authorising state, both municipalities, the address and the IE change together;
             // one left behind would add a code such as 226, 271, 273 or 209 to the expected 502
             // and 712.
             EmContingencia(a, teOffLine);
             a.conf.WebServices().SetUF(QStringLiteral("SP"));
             a.nfe.Ide.cMunFG = kSaoPaulo;
             a.nfe.Emit.EnderEmit.cMun = kSaoPaulo;
             a.nfe.Emit.EnderEmit.UF = QStringLiteral("SP");
             // SP: 1,3,4,5,6,7,8,10 over 11004249 give 164, mod 11 = 10, so 0; then 3,2,10,9,8,7,6,5,4,3,2 over
             // 11004249011 give 125, mod 11 = 4.
             a.nfe.Emit.IE = QStringLiteral("110042490114"); }, C("502 712")},
        {"SCAN", [](Ajuste& a) { EmContingencia(a, teSCAN); }, C("502 570 782")},
        {"SVC", [](Ajuste& a) { EmContingencia(a, teSVCAN); }, C("502 570 783")},
        {"complementar", [](Ajuste& a) { a.nfe.Ide.finNFe = fnComplementar; }, C("715")},
        {"não consumidor final", [](Ajuste& a) { a.nfe.Ide.indFinal = cfNao; }, C("716")},
        {"pela internet", [](Ajuste& a) { a.nfe.Ide.indPres = pcInternet; }, C("717")},
        // The list of states forbidding home delivery holds only a placeholder.
        {"entrega a domicílio completa", [](Ajuste& a) { EntregaCompleta(a); }, C("")},
        {"entrega a domicílio sem endereço nem transportador", [](Ajuste& a) { a.nfe.Ide.indPres = pcEntregaDomicilio; }, C("787 786")},
        {"entrega a domicílio ao endereço do destinatário", [](Ajuste& a) {
             // The delivery address is a single space and counts as empty. The recipient's own
             // address then satisfies the rule, so 787 does not appear.
             EntregaCompleta(a); a.nfe.Entrega.xLgr = QStringLiteral(" "); a.nfe.Dest.EnderDest.xLgr = QStringLiteral("RUA A"); }, C("")},
        {"entrega a domicílio sem CNPJ do transportador", [](Ajuste& a) { EntregaCompleta(a); a.nfe.Transp.Transporta.CNPJCPF.clear(); }, C("786")},
        {"entrega a domicílio com frete", [](Ajuste& a) { EntregaCompleta(a); a.nfe.Transp.modFrete = mfContaDestinatario; }, C("")},
        {"nota referenciada", [](Ajuste& a) { a.nfe.Ide.NFref.New(); }, C("708")},
        {"IE de substituto", [](Ajuste& a) { a.nfe.Emit.IEST = QStringLiteral("123"); }, C("718")},
        {"destinatário contribuinte", [](Ajuste& a) { a.nfe.Dest.indIEDest = inContribuinte; }, C("789")},
        {"IE do destinatário", [](Ajuste& a) { a.nfe.Dest.IE = QStringLiteral("0960123458"); }, C("729")},
        {"Suframa", [](Ajuste& a) { a.nfe.Dest.ISUF = QStringLiteral("123"); }, C("730")},
        {"com frete", [](Ajuste& a) { a.nfe.Transp.modFrete = mfContaEmitente; }, C("753")},
        {"nome do transportador", [](Ajuste& a) { a.nfe.Transp.Transporta.xNome = QStringLiteral("X"); }, C("754")},
        {"tudo do transportador, uma vez", [](Ajuste& a) {
             // Several fields of the carrier break the same rule, which must be reported once. The
             // CNPJ, the IE and its state are valid so that 542, 544 and 559 stay out of the
             // result.
             TTransporta& t = a.nfe.Transp.Transporta;
             t.CNPJCPF = kCNPJ; t.xNome = QStringLiteral("X"); t.IE = QStringLiteral("0960123458"); t.xEnder = QStringLiteral("X");
             t.xMun = QStringLiteral("X"); t.UF = QStringLiteral("RS"); }, C("754")},
        {"valor do serviço retido", [](Ajuste& a) { a.nfe.Transp.retTransp.vServ = D("0.01"); }, C("755")},
        {"CFOP da retenção", [](Ajuste& a) { a.nfe.Transp.retTransp.CFOP = QStringLiteral("5353"); }, C("755")},
        {"município da retenção", [](Ajuste& a) { a.nfe.Transp.retTransp.cMunFG = kPortoAlegre; }, C("755")},
        {"placa", [](Ajuste& a) { a.nfe.Transp.veicTransp.placa = QStringLiteral("ABC1234"); }, C("756")},
        {"RNTC", [](Ajuste& a) { a.nfe.Transp.veicTransp.RNTC = QStringLiteral("1"); }, C("756")},
        {"reboque", [](Ajuste& a) { a.nfe.Transp.Reboque.New(); }, C("757")},
        {"vagão", [](Ajuste& a) { a.nfe.Transp.vagao = QStringLiteral("1"); }, C("758")},
        {"balsa", [](Ajuste& a) { a.nfe.Transp.balsa = QStringLiteral("1"); }, C("759")},
        {"fatura", [](Ajuste& a) { a.nfe.Cobr.Fat.nFat = QStringLiteral("1"); }, C("760")},
        {"valor líquido da fatura", [](Ajuste& a) { a.nfe.Cobr.Fat.vLiq = D("1"); }, C("760")},
        {"duplicata", [](Ajuste& a) { a.nfe.Cobr.Dup.New(); }, C("760")},
        {"sem pagamento", [](Ajuste& a) { a.nfe.pag.Clear(); }, C("769 865")},
        {"pedido de compra", [](Ajuste& a) { a.nfe.compra.xPed = QStringLiteral(" 1 "); }, C("762")},
        {"compra em branco", [](Ajuste& a) { a.nfe.compra.xNEmp = QStringLiteral("  "); a.nfe.compra.xCont = QStringLiteral(" "); }, C("")},
        {"safra", [](Ajuste& a) { a.nfe.cana.safra = QStringLiteral("2024"); }, C("763")},
        {"dedução da cana", [](Ajuste& a) { a.nfe.cana.deduc.New(); }, C("763")},
    });
}

namespace {

void ParaOutraUF(Ajuste& a)
{
    // Both fields have to change. An interstate operation with the recipient still in RS gives
    // 772, and a recipient in SC on an internal operation over the internet gives 773.
    a.nfe.Ide.idDest = doInterestadual;
    a.nfe.Dest.EnderDest.UF = QStringLiteral("SC");
}

// The parameter lets a case keep the address abroad and call the operation interstate, which is
// the mismatch behind 771.
void ParaOExterior(Ajuste& a, TvovDestinoOperacao destino = doExterior)
{
    a.nfe.Ide.idDest = destino;
    a.nfe.Dest.EnderDest.UF = QStringLiteral("EX");
    // The code that stands for a place abroad. With a municipality of the country in its place the
    // note gets 509.
    a.nfe.Dest.EnderDest.cMun = 9999999;
}

// Adds a reference that the rules accept and returns it, so a case can spoil one field of it:
// another CNPJ gives 269 and another state 678. The issuer's CNPJ is read when this is called, so
// a case that changes the issuer has to do so first.
TNFrefCollectionItem& Referencia(Ajuste& a, TvovFinalidadeNFe fin = fnComplementar)
{
    a.nfe.Ide.finNFe = fin;
    TNFrefCollectionItem& ref = *a.nfe.Ide.NFref.New();
    ref.RefNF.CNPJ = a.nfe.Emit.CNPJCPF;
    // The state of the note itself, as in the first digits of its key.
    ref.RefNF.cUF = 43;
    ref.RefNF.nNF = 10;
    return ref;
}

// An invoice of 30.00 in three instalments of 10.00, due 30, 60 and 90 days after the emission.
void Parcelado(Ajuste& a, const char* ultima = "10")
{
    // Original and net values are both 30.00, with no discount set here, and the parts make 10 +
    // 10 + 10 = 30. The argument changes the last part alone: "9.9999" makes 29.9999 and gives
    // 872, while "15" makes 35 and is accepted.
    TFat& fat = a.nfe.Cobr.Fat;
    fat.nFat = QStringLiteral("1");
    fat.vOrig = D("30");
    fat.vLiq = D("30");
    for (int i = 1; i <= 3; ++i) {
        TDupCollectionItem& dup = *a.nfe.Cobr.Dup.New();
        dup.nDup = QStringLiteral("00%1").arg(i);
        // Due dates are set at midnight and grow by 30 days, since a due date that goes back gives
        // 867.
        dup.dVenc = QDateTime(a.nfe.Ide.dEmi.date().addDays(30 * i), QTime(0, 0));
        dup.vDup = D(i == 3 ? ultima : "10");
    }
}

}  // namespace

TEST_F(RegrasNegocios, SoNFe)
{
    // Seconds again. The date of leaving is measured from the clock plus five minutes: 30 days
    // after that passes, one second more gives 504. One second short at the other end gives 505,
    // and 506 with it, because such a date also lies before the emission.
    const qint64 dia = 86400;
    // The remaining rows mostly come in pairs, the accepted form beside the refused one, so that a
    // rule which fires too often is caught as well as one that does not fire.
    Rodar(moNFe, {
        {"saída 30 dias depois do recebimento", [&](Ajuste& a) { a.nfe.Ide.dSaiEnt = a.agora.addSecs(300 + 30 * dia); }, C("")},
        {"saída mais de 30 dias depois", [&](Ajuste& a) { a.nfe.Ide.dSaiEnt = a.agora.addSecs(301 + 30 * dia); }, C("504")},
        {"saída mais de 30 dias antes", [&](Ajuste& a) { a.nfe.Ide.dSaiEnt = a.agora.addSecs(299 - 30 * dia); }, C("505 506")},
        {"saída antes da emissão", [](Ajuste& a) { a.nfe.Ide.dSaiEnt = a.nfe.Ide.dEmi.addSecs(-1); }, C("506")},
        {"DANFE de NFC-e", [](Ajuste& a) { a.nfe.Ide.tpImp = tiNFCe; }, C("710")},
        {"off-line", [](Ajuste& a) { EmContingencia(a, teOffLine); }, C("502 711")},
        {"complementar sem referência", [](Ajuste& a) { a.nfe.Ide.finNFe = fnComplementar; }, C("254")},
        {"complementar com duas referências", [](Ajuste& a) { Referencia(a); a.nfe.Ide.NFref.New(); }, C("255")},
        {"complementar da própria nota", [](Ajuste& a) { Referencia(a); }, C("")},
        {"complementar de outro CNPJ", [](Ajuste& a) { Referencia(a).RefNF.CNPJ = kCNPJ; }, C("269")},
        {"complementar de produtor de outro CNPJ", [](Ajuste& a) { Referencia(a).RefNFP.CNPJCPF = kCNPJ; }, C("269")},
        {"complementar de outra UF", [](Ajuste& a) { Referencia(a).RefNF.cUF = 42; }, C("678")},
        {"complementar de produtor de outra UF", [](Ajuste& a) {
             // The note reference made by Referencia keeps state 43. It is the producer's
             // reference, with 42, that has to bring 678.
             TRefNFP& p = Referencia(a).RefNFP; p.nNF = 5; p.cUF = 42; }, C("678")},
        {"devolução sem referência", [](Ajuste& a) { a.nfe.Ide.finNFe = fnDevolucao; a.nfe.pag[0].tPag = fpSemPagamento; }, C("321")},
        {"entrega a domicílio", [](Ajuste& a) { a.nfe.Ide.indPres = pcEntregaDomicilio; }, C("794")},
        {"CPF do destinatário", [](Ajuste& a) { a.nfe.Dest.CNPJCPF = kCPFErrado; }, C("237")},
        {"destinatário sem documento", [](Ajuste& a) { a.nfe.Dest.CNPJCPF.clear(); }, C("")},
        {"interestadual sem documento", [](Ajuste& a) { ParaOutraUF(a); a.nfe.Dest.CNPJCPF = QStringLiteral(" "); }, C("721")},
        {"estrangeiro em operação interna", [](Ajuste& a) {
             // A foreign document in an internal operation is refused here because the buyer is
             // not the final consumer. The next row leaves that field alone and passes.
             a.nfe.Dest.idEstrangeiro = QStringLiteral("X1"); a.nfe.Ide.indFinal = cfNao; }, C("723")},
        {"estrangeiro consumidor final", [](Ajuste& a) { a.nfe.Dest.idEstrangeiro = QStringLiteral("X1"); }, C("")},
        {"sem nome do destinatário", [](Ajuste& a) { a.nfe.Dest.xNome = QStringLiteral(" "); }, C("724")},
        {"sem endereço do destinatário", [](Ajuste& a) { a.nfe.Dest.EnderDest.xLgr.clear(); }, C("726")},
        {"exterior com 9999999", [](Ajuste& a) { ParaOExterior(a); }, C("")},
        {"exterior com outro município", [](Ajuste& a) { ParaOExterior(a); a.nfe.Dest.EnderDest.cMun = kPortoAlegre; }, C("509")},
        {"exterior com UF do país", [](Ajuste& a) { a.nfe.Ide.idDest = doExterior; }, C("727")},
        {"interestadual para o exterior", [](Ajuste& a) { ParaOExterior(a, doInterestadual); }, C("771")},
        {"interna para outra UF, presencial", [](Ajuste& a) { a.nfe.Dest.EnderDest.UF = QStringLiteral("SC"); }, C("")},
        {"interna para outra UF, pela internet", [](Ajuste& a) {
             // The same address in another state passes when the buyer is present, as the row
             // above shows. The internet sale is what turns it into 773.
             a.nfe.Dest.EnderDest.UF = QStringLiteral("SC"); a.nfe.Ide.indPres = pcInternet; }, C("773")},
        {"exterior para contribuinte", [](Ajuste& a) { ParaOExterior(a); a.nfe.Dest.indIEDest = inContribuinte; }, C("790")},
        {"versão 4 sem pagamento", [](Ajuste& a) { a.nfe.pag.Clear(); }, C("769")},
        {"versão 3.10 com pagamento", [](Ajuste& a) { a.nfe.infNFe.SetVersao(3.10); }, C("768")},
        {"fora do estabelecimento sem referência", [](Ajuste& a) { a.nfe.Ide.indPres = pcPresencialForaEstabelecimento; }, C("864")},
        {"fora do estabelecimento na versão 3.10", [](Ajuste& a) {
             // The payment is removed because version 3.10 refuses one on an NF-e with 768. What
             // is left shows that 864 does not apply to that version.
             a.nfe.infNFe.SetVersao(3.10); a.nfe.pag.Clear(); a.nfe.Ide.indPres = pcPresencialForaEstabelecimento; }, C("")},
        {"interestadual com placa", [](Ajuste& a) { ParaOutraUF(a); a.nfe.Transp.veicTransp.UF = QStringLiteral("RS"); }, C("868")},
        {"interestadual com veículo e reboque, uma vez", [](Ajuste& a) {
             // Vehicle and trailer both break the rule for interstate operations, and the code
             // must still come once.
             ParaOutraUF(a); a.nfe.Transp.veicTransp.placa = QStringLiteral("ABC1234"); a.nfe.Transp.Reboque.New(); }, C("868")},
        {"interna com veículo", [](Ajuste& a) { a.nfe.Transp.veicTransp.placa = QStringLiteral("ABC1234"); }, C("")},
        {"desconto maior que o original", [](Ajuste& a) {
             // The net value follows the arithmetic, 10 - 10.01 = -0.01, so 896 stays quiet and
             // 895 stands alone.
             a.nfe.Cobr.Fat.vOrig = D("10"); a.nfe.Cobr.Fat.vDesc = D("10.01"); a.nfe.Cobr.Fat.vLiq = D("-0.01"); }, C("895")},
        {"líquido diferente", [](Ajuste& a) {
             // 10 - 1 = 9, against 9.0001: a difference in the fourth decimal is enough, so no
             // rounding to cents hides it.
             a.nfe.Cobr.Fat.vOrig = D("10"); a.nfe.Cobr.Fat.vDesc = D("1"); a.nfe.Cobr.Fat.vLiq = D("9.0001"); }, C("896")},
        {"fatura em devolução", [](Ajuste& a) {
             // Payment is set to none because a return with another form of payment gets 871. The
             // invoice itself then passes without a code.
             Referencia(a, fnDevolucao); a.nfe.pag[0].tPag = fpSemPagamento; a.nfe.Cobr.Fat.vLiq = D("1"); }, C("")},
        {"três parcelas", [](Ajuste& a) { Parcelado(a); }, C("")},
        {"parcela sem número", [](Ajuste& a) { Parcelado(a); a.nfe.Cobr.Dup[1].nDup.clear(); }, C("857")},
        {"primeira parcela antes da emissão", [](Ajuste& a) {
             // One minute before the day of the emission begins. Both the rule on the emission,
             // 894, and the one on the order of the instalments, 867, report it.
             Parcelado(a); a.nfe.Cobr.Dup[0].dVenc = QDateTime(a.nfe.Ide.dEmi.date().addDays(-1), QTime(23, 59)); }, C("894 867")},
        {"primeira parcela no dia da emissão", [](Ajuste& a) {
             // Midnight is earlier than the 08:07:09 of the emission and still passes: just the
             // day is compared.
             Parcelado(a); a.nfe.Cobr.Dup[0].dVenc = QDateTime(a.nfe.Ide.dEmi.date(), QTime(0, 0)); }, C("")},
        {"segunda parcela sem vencimento", [](Ajuste& a) { Parcelado(a); a.nfe.Cobr.Dup[1].dVenc = QDateTime(); }, C("894 867")},
        {"terceira parcela antes da segunda", [](Ajuste& a) {
             // Later than the emission and earlier than the second instalment, so 867 comes
             // without 894.
             Parcelado(a); a.nfe.Cobr.Dup[2].dVenc = a.nfe.Cobr.Dup[1].dVenc.addDays(-1); }, C("867")},
        {"parcelas abaixo do líquido", [](Ajuste& a) { Parcelado(a, "9.9999"); }, C("872")},
        {"parcelas acima do líquido", [](Ajuste& a) { Parcelado(a, "15"); }, C("")},
        {"parcelas abaixo do original sem líquido", [](Ajuste& a) {
             // The parts make 10 + 10 + 5 = 25. With a net value of zero the sum is held against
             // the original 30 and gives 872; the zero itself differs from 30 and gives 896.
             Parcelado(a, "5"); a.nfe.Cobr.Fat.vLiq = D("0"); }, C("896 872")},
    });
}

TEST_F(RegrasNegocios, AutorizadosAoDownload)
{
    // Adds the documents in the order given, since the messages are expected in that order as
    // well.
    const auto autorizar = [](Ajuste& a, std::initializer_list<const char*> docs) {
        for (const char* d : docs)
            a.nfe.autXML.New()->CNPJCPF = QString::fromLatin1(d);
    };
    // Digits decide which check is made. "111.444.777-35" passes with its punctuation, while a
    // text without digits or an empty one is reported as a wrong CPF, 325. The last row puts the
    // CNPJ first and expects 323 before 325.
    Rodar(moNFe, {
        {"sem dígitos", [&](Ajuste& a) { autorizar(a, {"ABC"}); }, C("325")},
        {"vazio", [&](Ajuste& a) { autorizar(a, {""}); }, C("325")},
        {"CPF e CNPJ válidos", [&](Ajuste& a) { autorizar(a, {"111.444.777-35", "11444777000161"}); }, C("")},
        {"CPF e CNPJ errados, em ordem", [&](Ajuste& a) { autorizar(a, {"11444777000162", "11144477736"}); }, C("323 325")},
    });
}

namespace {

// The first item, which Preencher has to have created. It is a reference, so assignments change
// the note.
TProd& Produto(Ajuste& a) { return a.nfe.Det[0].Prod; }
TImposto& Imposto(Ajuste& a) { return a.nfe.Det[0].Imposto; }

// 789100031550: 7+24+9+3+0+0+0+9+1+15+5+0 = 73, so the check digit is 7. The prefix 140 lies
// outside GS1's ranges: 1+12 = 13, digit 7.
const QString kGTIN = QStringLiteral("7891000315507");
// Breaks two rules at once: as the item's code it gives 611 for the digit and then 882, and as the
// taxable unit's code 612 and 884.
const QString kGTINDigitoErrado = QStringLiteral("7891000315508");
// Its check digit is right, so the prefix rule, 882 or 884, is seen without the digit rule beside
// it.
const QString kGTINPrefixoErrado = QStringLiteral("1400000000007");

// LPG sold by the kilogram with its starting value and its parts making 100%.
void GLP(Ajuste& a)
{
    // The parts make 60 + 30 + 10 = 100. Each case then spoils one condition: no starting value
    // gives 856, a unit other than the kilogram 854, and a sum of 99.9999 gives 855. The unit is
    // accepted in small letters too.
    TProd& p = Produto(a);
    p.comb.cProdANP = 210203001;
    p.uTrib = QStringLiteral("KG");
    p.comb.vPart = D("1");
    p.comb.pGLP = D("60");
    p.comb.pGNn = D("30");
    p.comb.pGNi = D("10");
}

}  // namespace

TEST_F(RegrasNegocios, ItensDeTodaNota)
{
    // A trailing space does not complete an NCM: "2202 " still gives 777. The two codes of a
    // product are also compared with each other, so filling just one of them gives 885 or 886. An
    // empty code is refused at version 4 and accepted at 3.10.
    Rodar(moNFe, {
        {"NCM incompleto", [](Ajuste& a) { Produto(a).NCM = QStringLiteral("2202 "); }, C("777")},
        {"NCM 00 em ajuste", [](Ajuste& a) { Produto(a).NCM = QStringLiteral("00"); a.nfe.Ide.finNFe = fnAjuste; }, C("")},
        {"GLP sem valor de partida", [](Ajuste& a) { GLP(a); Produto(a).comb.vPart = D("0"); }, C("856")},
        {"GLP completo", [](Ajuste& a) { GLP(a); Produto(a).uTrib = QStringLiteral("kg"); }, C("")},
        {"GLP vendido por unidade", [](Ajuste& a) { GLP(a); Produto(a).uTrib = QStringLiteral("UN"); }, C("854")},
        {"GLP sem somar 100", [](Ajuste& a) { GLP(a); Produto(a).comb.pGNi = D("9.9999"); }, C("855")},
        {"percentual de GLP em gasolina", [](Ajuste& a) { Produto(a).comb.cProdANP = 320102001; Produto(a).comb.pGNn = D("1"); }, C("461")},
        {"ICMS 0,01 acima do produto", [](Ajuste& a) {
             // 100 x 18% = 18.00, and 18.01 is at the edge of the accepted difference of 0.01.
             TICMS& i = Imposto(a).ICMS; i.vBC = D("100"); i.pICMS = D("18"); i.vICMS = D("18.01");
             // The totals follow the item, otherwise 531 and 532 would be reported as well.
             a.nfe.Total.ICMSTot.vBC = i.vBC; a.nfe.Total.ICMSTot.vICMS = i.vICMS; }, C("")},
        {"ICMS 0,0101 acima do produto", [](Ajuste& a) {
             // One ten-thousandth past the edge, which is enough for 528.
             TICMS& i = Imposto(a).ICMS; i.vBC = D("100"); i.pICMS = D("18"); i.vICMS = D("18.0101");
             a.nfe.Total.ICMSTot.vBC = i.vBC; a.nfe.Total.ICMSTot.vICMS = i.vICMS; }, C("528")},
        {"ICMS 0,0101 abaixo do produto", [](Ajuste& a) {
             // The same distance below the product: the difference is taken without its sign.
             TICMS& i = Imposto(a).ICMS; i.vBC = D("100"); i.pICMS = D("18"); i.vICMS = D("17.9899");
             a.nfe.Total.ICMSTot.vBC = i.vBC; a.nfe.Total.ICMSTot.vICMS = i.vICMS; }, C("528")},
        {"ICMS diferente com CST 40", [](Ajuste& a) {
             // The value is not filled, although base and rate give 18. CST 40 is not held to the
             // product, so no code is expected.
             TICMS& i = Imposto(a).ICMS; i.CST = cst40; i.vBC = D("100"); i.pICMS = D("18");
             a.nfe.Total.ICMSTot.vBC = i.vBC; }, C("")},
        {"Suframa sem inscrição", [](Ajuste& a) { Imposto(a).ICMS.motDesICMS = mdiSuframa; }, C("625")},
        {"ISSQN sem inscrição municipal", [](Ajuste& a) { Imposto(a).ISSQN.cListServ = QStringLiteral("01.01"); }, C("530")},
        {"ISSQN com inscrição municipal", [](Ajuste& a) {
             // The issuer's municipal registration is what removes 530. The row for the
             // municipality gives one too, so that 287 comes alone.
             Imposto(a).ISSQN.cListServ = QStringLiteral("01.01"); a.nfe.Emit.IM = QStringLiteral("123"); }, C("")},
        {"município do ISSQN", [](Ajuste& a) { Imposto(a).ISSQN.cMunFG = kMunicipioErrado; a.nfe.Emit.IM = QStringLiteral("1"); }, C("287")},
        {"SEM GTIN nos dois", [](Ajuste& a) { Produto(a).cEAN = Produto(a).cEANTrib = QStringLiteral("SEM GTIN"); }, C("")},
        {"GTIN válido nos dois", [](Ajuste& a) { Produto(a).cEAN = Produto(a).cEANTrib = kGTIN; }, C("")},
        {"sem cEAN", [](Ajuste& a) { Produto(a).cEAN.clear(); }, C("889")},
        {"dígito errado", [](Ajuste& a) { Produto(a).cEAN = kGTINDigitoErrado; Produto(a).cEANTrib = kGTIN; }, C("611 882")},
        {"prefixo errado", [](Ajuste& a) { Produto(a).cEAN = kGTINPrefixoErrado; Produto(a).cEANTrib = kGTIN; }, C("882")},
        {"GTIN sem o tributável", [](Ajuste& a) { Produto(a).cEAN = kGTIN; }, C("885")},
        {"tributável com dígito errado", [](Ajuste& a) { Produto(a).cEAN = kGTIN; Produto(a).cEANTrib = kGTINDigitoErrado; }, C("612 884")},
        {"tributável com prefixo errado", [](Ajuste& a) { Produto(a).cEAN = kGTIN; Produto(a).cEANTrib = kGTINPrefixoErrado; }, C("884")},
        {"tributável sem o GTIN", [](Ajuste& a) { Produto(a).cEANTrib = kGTIN; }, C("886")},
        {"GTIN vazio na versão 3.10", [](Ajuste& a) { a.nfe.infNFe.SetVersao(3.10); a.nfe.pag.Clear(); Produto(a).cEAN.clear(); }, C("")},
        {"escala não relevante sem fabricante", [](Ajuste& a) { Produto(a).indEscala = ieNaoRelevante; }, C("879")},
        {"escala não relevante com fabricante", [](Ajuste& a) { Produto(a).indEscala = ieNaoRelevante; Produto(a).CNPJFab = kCNPJ; }, C("")},
        {"CNPJ do fabricante", [](Ajuste& a) { Produto(a).CNPJFab = kCNPJErrado; }, C("489")},
        {"lote fabricado depois da emissão", [](Ajuste& a) {
             // One second after the emission is already too late, 877. The expiry lies a year
             // ahead so that 870 does not join in.
             TRastroCollectionItem& r = *Produto(a).rastro.New(); r.dFab = a.nfe.Ide.dEmi.addSecs(1); r.dVal = r.dFab.addYears(1); }, C("877")},
        {"lote vencido antes de fabricado", [](Ajuste& a) {
             // Made before the emission, so 877 is quiet, and expired a day before it was made,
             // which gives 870.
             TRastroCollectionItem& r = *Produto(a).rastro.New(); r.dFab = a.nfe.Ide.dEmi.addDays(-10); r.dVal = r.dFab.addDays(-1); }, C("870")},
        {"dois lotes, em ordem", [](Ajuste& a) {
             // The codes come lot by lot and not rule by rule: 877 870 for the first, then 877 870
             // for the second.
             TRastroCollectionItem& r = *Produto(a).rastro.New(); r.dFab = a.nfe.Ide.dEmi.addDays(1); r.dVal = r.dFab.addDays(-1);
             // No expiry is set on this lot, and an unset date counts as earlier than the day it
             // was made.
             Produto(a).rastro.New()->dFab = a.nfe.Ide.dEmi.addDays(1); }, C("877 870 877 870")},
        {"medicamento sem lote", [](Ajuste& a) { Produto(a).med.New()->cProdANVISA = QStringLiteral("1234567890123"); }, C("873")},
        {"medicamento com lote", [](Ajuste& a) {
             // A medicine needs at least one lot; the row above has none and gets 873. This lot
             // has dates in order and before the emission, so it adds no code.
             Produto(a).med.New()->cProdANVISA = QStringLiteral("1234567890123");
             TRastroCollectionItem& r = *Produto(a).rastro.New(); r.dFab = a.nfe.Ide.dEmi.addDays(-10); r.dVal = r.dFab.addYears(1); }, C("")},
    });
}

TEST_F(RegrasNegocios, ItensDeNFCe)
{
    // Makes an adjustment from a CFOP. The inner function keeps just the pointer, which is enough
    // because the codes are string literals and outlive the run.
    const auto cfop = [](const char* codigo) { return [codigo](Ajuste& a) { Produto(a).CFOP = QString::fromLatin1(codigo); }; };
    // The CFOP is accepted with or without its point, and "510" is not taken as the start of
    // "5102". An import code fails twice, 725 and 743. An item left out of the total gives 774 and
    // also breaks the sums, 564 and 610.
    Rodar(moNFCe, {
        {"CFOP 5.102", cfop("5.102"), C("")},
        {"CFOP 5405", cfop("5405"), C("")},
        {"CFOP 5.949", cfop("5.949"), C("725")},
        {"CFOP 510", cfop("510"), C("725")},
        {"CFOP 51", cfop("51"), C("725")},
        {"CFOP vazio", cfop(""), C("725")},
        {"CFOP de importação", cfop("3102"), C("725 743")},
        {"fora do total", [](Ajuste& a) { Produto(a).IndTot = itNaoSomaTotalNFe; }, C("774 564 610")},
        {"veículo novo", [](Ajuste& a) { Produto(a).veicProd.chassi = QStringLiteral("9BWZZZ377VT004251"); }, C("736")},
        {"medicamento", [](Ajuste& a) { Produto(a).med.New(); }, C("737")},
        {"arma", [](Ajuste& a) { Produto(a).arma.New(); }, C("738")},
        {"RECOPI", [](Ajuste& a) { Produto(a).nRECOPI = QStringLiteral("1"); }, C("348")},
        {"CST 50", [](Ajuste& a) { Imposto(a).ICMS.CST = cst50; }, C("766")},
        {"CST 51", [](Ajuste& a) { Imposto(a).ICMS.CST = cst51; }, C("740")},
        {"partilha 10", [](Ajuste& a) { Imposto(a).ICMS.CST = cstPart10; }, C("741")},
        {"partilha 90", [](Ajuste& a) { Imposto(a).ICMS.CST = cstPart90; }, C("741")},
        {"enquadramento do IPI", [](Ajuste& a) { Imposto(a).IPI.cEnq = QStringLiteral("999"); }, C("742")},
        {"alíquota do IPI", [](Ajuste& a) { Imposto(a).IPI.pIPI = D("5"); }, C("742")},
        {"IOF", [](Ajuste& a) { Imposto(a).II.vIOF = D("0.01"); }, C("743")},
        {"PIS-ST", [](Ajuste& a) { Imposto(a).PISST.vAliqProd = D("0.01"); }, C("746")},
        {"COFINS-ST", [](Ajuste& a) { Imposto(a).COFINSST.qBCProd = D("1"); }, C("749")},
        {"GLP sem valor de partida fica para a NF-e", [](Ajuste& a) { GLP(a); Produto(a).comb.vPart = D("0"); }, C("")},
    });
}

TEST_F(RegrasNegocios, CombustivelParaOutraUF)
{
    // The operation is called interstate while the recipient stays in the issuer's state, the
    // mismatch behind 772. The rows that pass show what excuses it.
    const auto paraAMesmaUF = [](Ajuste& a) { a.nfe.Ide.idDest = doInterestadual; };
    // Two things lift 772: a recipient with the issuer's own CNPJ, or fuel consumed in a state
    // other than the issuer's. Fuel consumed in RS does not help.
    Rodar(moNFe, {
        {"interestadual para a mesma UF", paraAMesmaUF, C("772")},
        {"para o próprio emitente", [&](Ajuste& a) { paraAMesmaUF(a); a.nfe.Dest.CNPJCPF = a.nfe.Emit.CNPJCPF; }, C("")},
        {"combustível consumido em outra UF", [&](Ajuste& a) { paraAMesmaUF(a); Produto(a).comb.UFcons = QStringLiteral("SC"); }, C("")},
        {"combustível consumido na UF do emitente", [&](Ajuste& a) { paraAMesmaUF(a); Produto(a).comb.UFcons = QStringLiteral("RS"); }, C("772")},
        {"segundo item consumido em outra UF", [&](Ajuste& a) {
             // Shows that one such item is enough, wherever it stands: the first item has no
             // consuming state set by the case.
             paraAMesmaUF(a);
             TDetCollectionItem& outro = *a.nfe.Det.New();
             // A full copy, so the second item is as clean as the first. The number is changed
             // afterwards, since Assign would bring the first item's back.
             outro.Assign(a.nfe.Det[0]);
             outro.Prod.nItem = 2;
             outro.Prod.comb.UFcons = QStringLiteral("SC");
             // Two items of 11.00 make 22.00. Products, note and payment are raised together to
             // keep 564, 610 and the payment rules out.
             a.nfe.Total.ICMSTot.vProd = a.nfe.Total.ICMSTot.vNF = a.nfe.pag[0].vPag = D("22"); }, C("")},
        {"na versão 3.10 o combustível não conta", [&](Ajuste& a) {
             // The consuming state is given and 772 is still expected: the exception belongs to
             // version 4. The payment goes because of 768.
             paraAMesmaUF(a); a.nfe.infNFe.SetVersao(3.10); a.nfe.pag.Clear(); Produto(a).comb.UFcons = QStringLiteral("SC"); }, C("772")},
    });
}

namespace {

// Joins a rule's code to the total it checks. With a pointer to the member, a single adjustment
// can serve the whole table.
struct Total {
    const char* codigo;
    TvovMoeda TICMSTot::*campo;
};

// Each total with its rule; the items carry none of these values.
const Total kTotais[] = {
    {"531", &TICMSTot::vBC},      {"532", &TICMSTot::vICMS},  {"795", &TICMSTot::vICMSDeson}, {"533", &TICMSTot::vBCST},
    {"534", &TICMSTot::vST},      {"535", &TICMSTot::vFrete}, {"536", &TICMSTot::vSeg},       {"537", &TICMSTot::vDesc},
    {"601", &TICMSTot::vII},      {"538", &TICMSTot::vIPI},   {"602", &TICMSTot::vPIS},       {"603", &TICMSTot::vCOFINS},
    {"604", &TICMSTot::vOutro},   {"861", &TICMSTot::vFCP},   {"862", &TICMSTot::vFCPST},     {"859", &TICMSTot::vFCPSTRet},
    {"863", &TICMSTot::vIPIDevol}, {"685", &TICMSTot::vTotTrib},
};

// The note's total and its payment both at the value.
void Valendo(Ajuste& a, const char* vNF)
{
    // The payment has to follow the total, or the payment rules would speak too: paying 11.00 for
    // a note of 10.00 would call for change, 866.
    a.nfe.Total.ICMSTot.vNF = D(vNF);
    a.nfe.pag[0].vPag = D(vNF);
}

// One unit of ST, of FCP-ST and of returned IPI on the item and in the totals.
void ComST(Ajuste& a, bool faturamentoDireto)
{
    // With the three values the note is worth 11 + 1 + 1 + 1 = 14. Item and totals carry the same
    // amounts, so the rules that compare the sums stay quiet and 610 alone decides.
    TDetCollectionItem& det = a.nfe.Det[0];
    det.Imposto.ICMS.vICMSST = det.Imposto.ICMS.vFCPST = det.vIPIDevol = D("1");
    a.nfe.Total.ICMSTot.vST = a.nfe.Total.ICMSTot.vFCPST = a.nfe.Total.ICMSTot.vIPIDevol = D("1");
    // Direct billing leaves the three values out of the note's total: 11 is then right and 14
    // wrong, the reverse of an ordinary sale.
    if (faturamentoDireto)
        det.Prod.veicProd.tpOP = toFaturamentoDireto;
}

void ComDesoneracao(Ajuste& a)
{
    // Item and total agree, so 795 does not appear. The note may be worth 11 - 1 = 10 or the full
    // 11, and 10.5, between the two, is refused.
    a.nfe.Det[0].Imposto.ICMS.vICMSDeson = D("1");
    a.nfe.Total.ICMSTot.vICMSDeson = D("1");
}

}  // namespace

TEST_F(RegrasNegocios, Totais)
{
    std::vector<Caso> casos;
    // The row is copied into the function, as the loop's reference is gone by the time Rodar calls
    // it. The smallest step of four decimals must be noticed, and 610 must not come with it: the
    // note's value is checked against the items and not against these totals.
    for (const Total& t : kTotais)
        casos.push_back({t.codigo, [t](Ajuste& a) { a.nfe.Total.ICMSTot.*t.campo = D("0.0001"); }, C(t.codigo)});
    // The note's value stays at 11.00 and is not reported, again because it is held against the
    // items.
    casos.push_back({"564", [](Ajuste& a) { a.nfe.Total.ICMSTot.vProd = D("11.0001"); }, C("564")});
    // The payment of 11.00 is now a hair below the total, which an NF-e allows, so 610 comes
    // alone.
    casos.push_back({"610", [](Ajuste& a) { a.nfe.Total.ICMSTot.vNF = D("11.0001"); }, C("610")});
    Rodar(moNFe, casos);

    // Here several fields change together, to show which values enter the note's total. An import
    // may carry a total that does not follow from its items; the same 50.00 on a sale gives 610.
    Rodar(moNFe, {
        {"item fora do total", [](Ajuste& a) { Produto(a).IndTot = itNaoSomaTotalNFe; }, C("564 610")},
        {"frete e seguro no item e no total", [](Ajuste& a) {
             // 11 + 1 + 1 = 13, with the same amounts on the item and in the totals so that 535
             // and 536 stay quiet.
             Produto(a).vFrete = Produto(a).vSeg = D("1");
             a.nfe.Total.ICMSTot.vFrete = a.nfe.Total.ICMSTot.vSeg = D("1");
             Valendo(a, "13"); }, C("")},
        {"total menos o ICMS desonerado", [](Ajuste& a) { ComDesoneracao(a); Valendo(a, "10"); }, C("")},
        {"total com o ICMS desonerado", [](Ajuste& a) { ComDesoneracao(a); Valendo(a, "11"); }, C("")},
        {"total entre os dois", [](Ajuste& a) { ComDesoneracao(a); Valendo(a, "10.5"); }, C("610")},
        {"ST somada", [](Ajuste& a) { ComST(a, false); Valendo(a, "14"); }, C("")},
        {"ST deixada fora", [](Ajuste& a) { ComST(a, false); Valendo(a, "11"); }, C("610")},
        {"faturamento direto sem a ST", [](Ajuste& a) { ComST(a, true); Valendo(a, "11"); }, C("")},
        {"faturamento direto com a ST", [](Ajuste& a) { ComST(a, true); Valendo(a, "14"); }, C("610")},
        {"importação com outro total", [](Ajuste& a) { Produto(a).CFOP = QStringLiteral("3102"); Valendo(a, "50"); }, C("")},
        {"venda com outro total", [](Ajuste& a) { Valendo(a, "50"); }, C("610")},
    });

    // The FCP-ST, the FCP retained before and the returned IPI are an NF-e's totals.
    Rodar(moNFCe, {
        {"FCP-ST da NFC-e", [](Ajuste& a) {
             // The same differences that bring 862, 859 and 863 on an NF-e bring nothing on an
             // NFC-e.
             a.nfe.Total.ICMSTot.vFCPST = a.nfe.Total.ICMSTot.vFCPSTRet = a.nfe.Total.ICMSTot.vIPIDevol = D("0.0001"); }, C("")},
    });
}

namespace {

// A sale of 100.00 paid with 120.00.
void PagoCom120(Ajuste& a, const char* troco)
{
    // Item, product total and note total go to 100 together, so the sums agree and the payment
    // rules are left alone. The right change is 120 - 100 = 20: zero gives 866, and 19.99 gives
    // 869.
    Produto(a).vProd = D("100");
    a.nfe.Total.ICMSTot.vProd = a.nfe.Total.ICMSTot.vNF = D("100");
    a.nfe.pag[0].vPag = D("120");
    a.nfe.pag.vTroco = D(troco);
}

void DoisPagamentos(Ajuste& a, TvovFormaPagamento primeiro, TvovFormaPagamento segundo)
{
    // Two halves of 5.50 make the 11.00 of the note, so the amounts are right and just the forms
    // of payment matter.
    a.nfe.pag[0].tPag = primeiro;
    a.nfe.pag[0].vPag = D("5.5");
    // Added after the first payment has been changed; both keep their own form and value.
    TpagCollectionItem& p = *a.nfe.pag.New();
    p.tPag = segundo;
    p.vPag = D("5.5");
}

}  // namespace

TEST_F(RegrasNegocios, Pagamentos)
{
    // The rules on change hold for both models, so the same three cases run for each. The trace
    // names the model, since the case names repeat.
    for (TvovModeloDF modelo : {moNFe, moNFCe}) {
        SCOPED_TRACE(modelo == moNFe ? "NF-e" : "NFC-e");
        Rodar(modelo, {
            {"troco que falta", [](Ajuste& a) { PagoCom120(a, "0"); }, C("866")},
            {"troco certo", [](Ajuste& a) { PagoCom120(a, "20"); }, C("")},
            {"troco errado", [](Ajuste& a) { PagoCom120(a, "19.99"); }, C("869")},
        });
    }
    // An NFC-e has to be paid in full at version 4, where 10.9999 for 11.00 gives 865. At version
    // 3.10 the payment must equal the total, and a cent either way gives 767. Two payments marked
    // as none are reported once.
    Rodar(moNFCe, {
        {"sem pagamento duas vezes, uma mensagem", [](Ajuste& a) { DoisPagamentos(a, fpSemPagamento, fpSemPagamento); }, C("899")},
        {"pago a menos", [](Ajuste& a) { a.nfe.pag[0].vPag = D("10.9999"); }, C("865")},
        {"versão 3.10 paga a menos", [](Ajuste& a) { a.nfe.infNFe.SetVersao(3.10); a.nfe.pag[0].vPag = D("10.99"); }, C("767")},
        {"versão 3.10 paga a mais", [](Ajuste& a) { a.nfe.infNFe.SetVersao(3.10); a.nfe.pag[0].vPag = D("11.01"); }, C("767")},
        {"versão 3.10 paga certo", [](Ajuste& a) { a.nfe.infNFe.SetVersao(3.10); }, C("")},
    });
    // An NF-e may be paid in part or not at all. A return is reported once for each payment that
    // has a form: two such give 871 twice, and one beside a payment marked as none gives it once.
    // An adjustment is excused, even with a change of 7.00 where 20.00 would be due.
    Rodar(moNFe, {
        {"NF-e pode pagar a menos", [](Ajuste& a) { a.nfe.pag[0].vPag = D("10"); }, C("")},
        {"NF-e sem pagamento", [](Ajuste& a) { a.nfe.pag[0].tPag = fpSemPagamento; }, C("")},
        {"devolução com dois pagamentos", [](Ajuste& a) { Referencia(a, fnDevolucao); DoisPagamentos(a, fpDinheiro, fpCartaoCredito); }, C("871 871")},
        {"devolução com um pagamento", [](Ajuste& a) { Referencia(a, fnDevolucao); DoisPagamentos(a, fpSemPagamento, fpDinheiro); }, C("871")},
        {"ajuste sem regra de pagamento", [](Ajuste& a) { a.nfe.Ide.finNFe = fnAjuste; PagoCom120(a, "7"); }, C("")},
        {"versão 3.10 sem regra de pagamento", [](Ajuste& a) { a.nfe.infNFe.SetVersao(3.10); a.nfe.pag.Clear(); a.nfe.Total.ICMSTot.vNF = D("11"); }, C("")},
    });
}

TEST_F(RegrasNegocios, MensagensComAsPalavrasDaAutoridade)
{
    // One note with seven failures. The codes are checked first and then the wording of six of
    // them, as texts that are passed on to the user.
    NotaFiscal& nfe = Nota(moNFe);
    TNFe& n = nfe.NFe();
    // Equal to the note's number, which is what 897 refuses. The ID below is written to match it,
    // so 502 does not appear.
    n.Ide.cNF = 1234;
    n.infNFe.ID = QStringLiteral("NFe43240311222333000181550010000012341000012349");
    n.Emit.IE = QStringLiteral("0960123457");
    // Three places abroad at once, whose municipalities are not 9999999. They give 513 for the
    // pickup, 515 for the delivery and 509 for the recipient, in the order of the rules.
    n.Retirada.UF = n.Entrega.UF = n.Dest.EnderDest.UF = QStringLiteral("EX");
    // A number other than the item's position, to show that the message quotes the item's own
    // number.
    n.Det[0].Prod.nItem = 7;
    n.Det[0].Prod.NCM = QStringLiteral("2202");
    // The key agrees with the code 00001234, but its check digit does not: the weights over
    // 43 2403 11222333000181 55 001 000001234 1 00001234 give 366, 366 mod 11 = 3, so 8, not 9.
    EXPECT_EQ(Validar(nfe), C("897 253 209 513 515 509 777"));
    // Position 0 is the heading, so the first code is at 1. Position 2 holds 253, whose wording is
    // not compared here.
    const QStringList linhas = nfe.ErroRegrasdeNegocios().split(QStringLiteral("\r\n"));
    // The space at the end is part of the expected text, and of the 209 message as well.
    EXPECT_EQ(linhas.value(1).toStdString(), "897-Rejeição: Código numérico em formato inválido ");
    EXPECT_EQ(linhas.value(3).toStdString(), "209-Rejeição: IE do emitente inválida ");
    EXPECT_EQ(linhas.value(4).toStdString(),
              "513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\"");
    EXPECT_EQ(linhas.value(5).toStdString(),
              "515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\"");
    EXPECT_EQ(linhas.value(6).toStdString(),
              "509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior");
    EXPECT_EQ(linhas.value(7).toStdString(), "777-Rejeição: Obrigatória a informação do NCM completo [nItem: 7]");
    // The empty piece after the last line break: a heading, seven messages and this one make the
    // nine of the next check.
    EXPECT_EQ(linhas.value(8), QString());
    EXPECT_EQ(linhas.size(), 9);

    // Nota destroys the earlier component, so nfe and n may not be touched from here on.
    NotaFiscal& nfce = Nota(moNFCe);
    // The clean NFC-e has no referenced note, and the purpose alone is refused. The rules on
    // references of an NF-e, such as 254, do not join in.
    nfce.NFe().Ide.finNFe = fnComplementar;
    EXPECT_EQ(Validar(nfce), C("715"));
    EXPECT_EQ(nfce.ErroRegrasdeNegocios().toStdString(),
              "Erro(s) nas Regras de negócios da nota: 1234\r\n715-Rejeição: Rejeição: NFC-e com finalidade inválida\r\n");
}
