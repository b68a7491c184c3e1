// The non-fiscal emulator's three tables: programming a rate, a payment form and a non-fiscal
// receipt type (an existing one kept, the codes given in order, the descriptions padded), the
// lookups that program what they do not find, the rate codes rewritten for the sale, the lists the
// component sees, and a failed save that leaves neither memory nor the file with the new entry.
#include "FixtureNaoFiscal.h"

#include <functional>

using namespace naofiscalteste;

namespace {

using NaoFiscalTabelas = NaoFiscal;

TEST_F(NaoFiscalTabelas, RatesAreProgrammedOnceByValueAndType)
{
    ativar();
    struct Caso {
        const char* aliquota;
        char tipo;
        int total;  // rates in the table afterwards
    } casos[] = {
        {"18", 'T', 4},
        {"18", 'T', 4},    // the same again: kept as it is
        {"18", 's', 5},    // an ISS rate of the same value, whatever the case of its type
        {"18", 'S', 5},
        {"12.5", 'T', 6},
    };
    for (const Caso& c : casos) {
        ecf->ProgramaAliquota(D(c.aliquota), QLatin1Char(c.tipo), QStringLiteral("99"));
        EXPECT_EQ(ecf->Aliquotas()->Count(), c.total) << c.aliquota << c.tipo;
    }
    EXPECT_EQ(estado("Aliquota03", "Descricao"), "18");
    EXPECT_EQ(estado("Aliquota03", "ISS"), "0");
    EXPECT_EQ(estado("Aliquota04", "ISS"), "1");
    EXPECT_EQ(estado("Aliquota05", "Descricao"), "12,5");
    EXPECT_EQ(estado("Aliquota06", "Descricao"), "<ausente>");

    // the component's list, rebuilt from the table: codes by position, the ISS one typed "S"
    ecf->CarregaAliquotas();
    const TVOZaECFAliquotas& lista = *ecf->Aliquotas();
    ASSERT_EQ(lista.Count(), 6);
    EXPECT_EQ(lista[0]->Indice, QStringLiteral("01"));
    EXPECT_EQ(lista[3]->Indice, QStringLiteral("04"));
    EXPECT_EQ(lista[3]->Tipo(), QLatin1Char('T'));
    EXPECT_EQ(lista[4]->Tipo(), QLatin1Char('S'));
    EXPECT_EQ(lista[5]->Aliquota, D("12.5"));
    EXPECT_EQ(ecf->AchaICMSAliquota(D("18"), QLatin1Char('S')), lista[4]);
}

TEST_F(NaoFiscalTabelas, RateCodesAreRewrittenForTheSale)
{
    ativar();
    ecf->ProgramaAliquota(D("18"), QLatin1Char('T'), QString());
    ecf->ProgramaAliquota(D("12"), QLatin1Char('T'), QString());
    struct Caso {
        const char* codigo;
        const char* reescrito;
        int posicao;  // of the entry returned, -1 none
    } casos[] = {
        {"FF", "01", -1},
        {"F1", "01", -1},
        {"II", "03", -1},
        {"NN", "02", -1},
        {"T5", "05", 4},    // T05: by code
        {"T04", "04", 3},
        {"18", "04", 3},    // a number: by rate
    };
    for (const Caso& c : casos) {
        QString codigo = QString::fromLatin1(c.codigo);
        TVOZaECFAliquota* a = ecf->AchaICMSAliquota(codigo);
        EXPECT_EQ(codigo, QString::fromLatin1(c.reescrito)) << c.codigo;
        EXPECT_EQ(a, c.posicao < 0 ? nullptr : (*ecf->Aliquotas())[c.posicao]) << c.codigo;
    }
}

TEST_F(NaoFiscalTabelas, PaymentFormsAndReceiptTypesByDescription)
{
    ativar();
    QString cartao = QStringLiteral("cartao");
    ecf->ProgramaFormaPagamento(cartao, false, QString());
    EXPECT_EQ(cartao, QStringLiteral("cartao              "));
    QString deNovo = QStringLiteral("CARTAO ");
    ecf->ProgramaFormaPagamento(deNovo, true, QString());
    EXPECT_EQ(deNovo, QStringLiteral("CARTAO "));
    ASSERT_EQ(ecf->FormasPagamento()->Count(), 2);
    EXPECT_EQ((*ecf->FormasPagamento())[1]->Indice, QStringLiteral("02"));
    EXPECT_EQ(estado("Forma_Pagamento01", "Descricao"), "cartao              ");
    EXPECT_EQ(estado("Forma_Pagamento02", "Descricao"), "<ausente>");

    // the code must be the whole two digits
    EXPECT_EQ(ecf->PosicaoFormaPagamento(QStringLiteral("1")), -1);
    EXPECT_EQ(ecf->PosicaoFormaPagamento(QStringLiteral("01")), 0);
    EXPECT_EQ(ecf->PosicaoFormaPagamento(QStringLiteral("02")), 1);

    // looked up and not found: programmed on the spot
    TVOZaECFFormaPagamento* cheque = ecf->AchaFPGDescricao(QStringLiteral("CHEQUE"), true, true, false);
    ASSERT_NE(cheque, nullptr);
    EXPECT_EQ(cheque->Indice, QStringLiteral("03"));
    EXPECT_TRUE(cheque->PermiteVinculado);

    TVOZaECFComprovanteNaoFiscal* sangria = ecf->AchaCNFDescricao(QStringLiteral("SANGRIA"), true, true);
    ASSERT_NE(sangria, nullptr);
    EXPECT_EQ(sangria->Indice, QStringLiteral("01"));
    EXPECT_EQ(sangria->Descricao, QStringLiteral("SANGRIA             "));
    EXPECT_TRUE(sangria->PermiteVinculado);
    EXPECT_EQ(ecf->PosicaoComprovanteNaoFiscal(QStringLiteral("01")), 0);
    EXPECT_EQ(ecf->AchaCNFDescricao(QStringLiteral("sangria"), false, true), sangria);

    QString suprimento = QStringLiteral("SUPRIMENTO");
    ecf->ProgramaComprovanteNaoFiscal(suprimento, QStringLiteral("x"), QString());
    ASSERT_EQ(ecf->ComprovantesNaoFiscais()->Count(), 2);
    EXPECT_FALSE((*ecf->ComprovantesNaoFiscais())[1]->PermiteVinculado);
    EXPECT_EQ(estado("Comprovante_nao_Fiscal01", "Indice"), "02");

    // a new driver object reads them all back from the file
    criar();
    ativar();
    EXPECT_EQ(ecf->FormasPagamento()->Count(), 3);
    EXPECT_EQ(ecf->ComprovantesNaoFiscais()->Count(), 2);
    EXPECT_EQ((*ecf->FormasPagamento())[2]->Descricao, QStringLiteral("CHEQUE              "));
}

TEST_F(NaoFiscalTabelas, FailedSaveLeavesNoNewEntryAndRaises)
{
    ativar();
    const int rates = ecf->Aliquotas()->Count();
    const int forms = ecf->FormasPagamento()->Count();
    GravadorFalho gravador;
    struct Caso {
        const char* nome;
        std::function<void()> programar;
        const char* secao;
    } casos[] = {
        {"rate", [&] { ecf->ProgramaAliquota(D("7"), QLatin1Char('T'), QString()); }, "Aliquota03"},
        {"payment form", [&] { QString d = QStringLiteral("PIX"); ecf->ProgramaFormaPagamento(d, true, QString()); }, "Forma_Pagamento01"},
        {"receipt type", [&] { QString d = QStringLiteral("SANGRIA"); ecf->ProgramaComprovanteNaoFiscal(d, QString(), QString()); },
         "Comprovante_nao_Fiscal00"},
    };
    for (const Caso& c : casos) {
        gravador.falhas = 1;
        EXPECT_NE(Erro(c.programar), "") << c.nome;
        EXPECT_EQ(estado(c.secao, "Descricao"), "<ausente>") << c.nome;
    }
    EXPECT_EQ(ecf->Aliquotas()->Count(), rates);
    EXPECT_EQ(ecf->FormasPagamento()->Count(), forms);
    ecf->CarregaAliquotas();
    ecf->CarregaFormasPagamento();
    ecf->CarregaComprovantesNaoFiscais();
    EXPECT_EQ(ecf->Aliquotas()->Count(), rates);
    EXPECT_EQ(ecf->FormasPagamento()->Count(), forms);
    EXPECT_EQ(ecf->ComprovantesNaoFiscais()->Count(), 0);
}

}  // namespace
