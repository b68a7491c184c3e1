// The ECF route on the emulated Bematech printer and the test database: what the printer is told for
// a closed sale, what the sale row keeps afterwards, the refusals before anything is printed, and
// item totals that the printer's own rounding would miss.
#include "FixtureECF.h"

#include <Arquivos.h>
#include <CaminhosTeste.h>
#include <RegistroFalsaTeste.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

using testsupport::EmissaoECF;
using testsupport::ItemECF;
using testsupport::PagamentoECF;
using D = plat::Decimal;

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

// The fields of a payment command: index (2) and amount in cents (14).
QByteArray pagamento(const char* indice, const char* centavos)
{
    return QByteArray("H") + indice + QByteArray(centavos).rightJustified(14, '0');
}

const char* kColunasEmissao = "'numero_cupom','tipofiscal','ven_038','ven_037','ecf_numero_serie'";

TEST_F(EmissaoECF, VendaComConsumidorDescontoETrocoImpressaNaOrdem)
{
    executar(QStringLiteral("update ibpt set aliqfednacional = 13.45"));
    criarVenda(1, {{1, "2", "10.00"}, {2, "1", "3.00"}, {3, "1", "5.00"}, {4, "3", "24.00"}},
               {{3, "20.00"}, {1, "19.00", "1.00"}}, "5.00", "2.00", 7, QStringLiteral("98765432100"));
    const QString antes = linhaVenda(1, QString::fromLatin1(kColunasEmissao));
    emu->limparQuadros();

    ASSERT_EQ(emitir(1), "true");

    const QList<QByteArray> c = comandosDoCupom();
    ASSERT_EQ(c.size(), 9);
    // the CPF typed at closing wins over the customer's; name and address are the customer's
    EXPECT_EQ(c[0], QByteArray(1, '\0') + QByteArray("98765432100").leftJustified(29, ' ') +
                        QByteArray("MARIA DA SILVA").leftJustified(30, ' ') +
                        QByteArray("RUA DAS FLORES 120, CENTRO, SAO PAULO, SP").leftJustified(80, ' '));
    // items at their own rate, exempt, not taxed and taxed before, each at the sale's unit price
    const char* aliquotas[] = {"01", "II", "NN", "FF"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(c[1 + i].startsWith(QByteArray("?") + aliquotas[i]));
    }
    EXPECT_EQ(c[1].mid(3, 9), "000005000");
    // one subtotal with the discount less the surcharge
    EXPECT_EQ(c[5], " d00000000000300");
    // the voucher as entered, then the cash with what was handed over
    EXPECT_EQ(c[6], pagamento("03", "2000"));
    EXPECT_EQ(c[7], pagamento("01", "2000"));
    // the closing note, with the tax estimate of the sale's items (the NCM's rates, else the
    // company's defaults)
    EXPECT_TRUE(c[8].startsWith('"'));
    const QString fechamento = QString::fromLatin1(c[8]);
    EXPECT_TRUE(fechamento.contains(QStringLiteral("R$:4,55 Fed, 3,40 Est e 0,32 Mun"))) << fechamento.toStdString();
    EXPECT_TRUE(fechamento.contains(Projeto.sInfoDevSistema1)) << fechamento.toStdString();

    const auto e = impressora();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.vendaBruta, d("42.00"));
    EXPECT_EQ(e.descontos, d("3.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("20.00"));
    EXPECT_EQ(e.formasPagamento.value(3).total, d("20.00"));

    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "tipofiscal"), "ECF");
    EXPECT_EQ(coluna(1, "ven_038"), "1");
    EXPECT_EQ(coluna(1, "ven_037 is not null"), "true");
    EXPECT_EQ(coluna(1, "ecf_numero_serie"), "BE0910101000112233");
    EXPECT_EQ(coluna(1, "ecf_coo_pendente"), "-");
    EXPECT_EQ(linhaVenda(1, QString::fromLatin1(kColunasEmissao)), antes);
}

// The tax regime picks the code the printer is told: the CST under the normal regime, the CSOSN
// under the Simples Nacional.
TEST_F(EmissaoECF, RegimeEscolheOCodigoDoItem)
{
    const struct {
        int regime;
        std::vector<const char*> aliquotas;
    } casos[] = {
        {3, {"01", "II", "NN", "FF", "02", "FF"}},
        {1, {"01", "II", "NN", "FF", "FF", "01"}},
    };
    int venda = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.regime);
        regime(caso.regime);
        ligarImpressora();
        criarVenda(++venda, {{1}, {2}, {3}, {4}, {7}, {8}}, {{1, "60.00"}});
        ASSERT_EQ(emitir(venda), "true");
        const QList<QByteArray> c = comandosDoCupom();
        ASSERT_GE(c.size(), 7);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c[1 + i].mid(1, 2), caso.aliquotas[i]);
        }
        EXPECT_EQ(coluna(venda, "numero_cupom"), "1");
    }
}

// What the printer lacks refuses the sale before anything is printed, and the sale row stays.
TEST_F(EmissaoECF, FaltasNaImpressoraRecusamAntesDeImprimir)
{
    const struct {
        QList<ItemECF> itens;
        QList<PagamentoECF> pagamentos;
        bool duasCasas;
        const char* esperado;
    } casos[] = {
        // every missing rate, in item order; the payments are not looked at then
        {{{5}, {1}, {6}},
         {{4, "30.00"}},
         true,
         "false Aliquota 7,00 do produto PICANHA não encontrada no ECF!\r\n"
         "Aliquota 25,00 do produto VINHO TINTO não encontrada no ECF!"},
        {{{1}}, {{1, "5.00"}, {4, "5.00"}}, true, "false Índice 09 da forma de pagamento CHEQUE não encontrada no ECF!"},
        // the printer keeps its indexes with two digits
        {{{1}}, {{1, "10.00"}}, false, "false Índice 1 da forma de pagamento DINHEIRO não encontrada no ECF!"},
    };
    int venda = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.esperado);
        logico("ckECFindiceFormaPagDuasCasas", caso.duasCasas);
        criarVenda(++venda, caso.itens, caso.pagamentos);
        const QString antes = linhaVenda(venda);
        emu->limparQuadros();
        EXPECT_EQ(emitir(venda), caso.esperado);
        EXPECT_TRUE(comandosDoCupom().isEmpty());
        EXPECT_EQ(linhaVenda(venda), antes);
    }
    EXPECT_EQ(impressora().COO, 0);
}

// A printer that cannot open a receipt now says why with its state; a receipt left open by an
// earlier attempt is cancelled by the refusal, so the next attempt issues the sale.
TEST_F(EmissaoECF, ImpressoraQueNaoAbreCupomDizOEstado)
{
    criarVenda(1, {{1}}, {{1, "10.00"}});
    ligarImpressora([](ecfteste::EstadoFiscalEmulado& e) { e.diaMovimento = QDate::currentDate().addDays(-2); });
    std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nStatus do ECF: Requer Z"), std::string::npos) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");

    ligarImpressora([](ecfteste::EstadoFiscalEmulado& e) {
        e.estado = estVenda;
        e.COO = 5;
        e.CCF = 5;
    });
    r = emitir(1);
    EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nStatus do ECF: Venda"), std::string::npos) << r;
    EXPECT_EQ(impressora().estado, estLivre);
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");

    EXPECT_EQ(emitir(1), "true");
    EXPECT_EQ(coluna(1, "numero_cupom"), std::to_string(impressora().COO));
}

// The printer multiplies the unit price it is given and rounds or truncates: each item still
// prints the sale's own item total, so the subtotal is the sale's and its payment closes it.
TEST_F(EmissaoECF, TotalDoItemEhODaVenda)
{
    int venda = 0;
    for (const bool arredonda : {false, true}) {
        SCOPED_TRACE(arredonda);
        ligarImpressora([arredonda](ecfteste::EstadoFiscalEmulado& e) {
            e.outros.insert(QStringLiteral("Bematech.Arredonda"), arredonda ? QStringLiteral("1") : QStringLiteral("0"));
        });
        criarVenda(++venda, {{1, "3", "10.00"}, {1, "6", "10.00"}, {1, "3", "7.00"}}, {{1, "27.00"}});
        ASSERT_EQ(emitir(venda), "true");
        const auto& itens = emu->ultimoCupom().itens;
        ASSERT_EQ(itens.size(), 3);
        EXPECT_EQ(itens[0].liquido(), d("10.00"));
        EXPECT_EQ(itens[1].liquido(), d("10.00"));
        EXPECT_EQ(itens[2].liquido(), d("7.00"));
        EXPECT_EQ(emu->ultimoCupom().total(), d("27.00"));
        EXPECT_EQ(impressora().estado, estLivre);
        EXPECT_EQ(coluna(venda, "numero_cupom"), "1");
    }
}

// The terminal's folder of the makers' libraries and the Bematech library's protected keys reach the
// printer's driver: the mirror goes through the library with those keys, the printer comes back
// afterwards, and the log never holds the keys.
TEST_F(EmissaoECF, BibliotecaBematechComAsConfiguracoesDoTerminal)
{
    const auto lerArquivo = [](const QString& c) { return plat::LerArquivoAte(c, 1 << 20).value_or(QByteArray()); };
    const QString bema = ecfteste::InstalarBematechFalsa(pasta.path());
    ASSERT_FALSE(bema.isEmpty());
    const QString registro = pasta.filePath(QStringLiteral("registro.txt"));
    const QString chave1 = QString(256, QLatin1Char('1')), chave2 = QString(256, QLatin1Char('2'));
    texto("EDECFPATHDLL", bema);
    GravarConfigSegredo(kChaveBematech1, chave1, config());
    GravarConfigSegredo(kChaveBematech2, chave2, config());

    {
        TECF ecf(config());
        ecf.SetArqLOG(pasta.filePath(QStringLiteral("ECF.log")));
        ecf.EspelhoMFD_DLL(1, 2, QFile::encodeName(pasta.filePath(QStringLiteral("ESPELHO.TXT"))), {});
        EXPECT_TRUE(ecf.Ativo());
        const QByteArray log = lerArquivo(ecf.ArqLOG());
        EXPECT_TRUE(log.contains("   Ativar VOZa: SIM"));
        EXPECT_FALSE(log.contains(chave1.toLatin1()));
        EXPECT_FALSE(log.contains(chave2.toLatin1()));
    }
    const QByteArray chamadas = lerArquivo(registro);
    EXPECT_TRUE(chamadas.contains("\t000001\t000002\tC\t1\t" + chave1.toLatin1() + '\t' + chave2.toLatin1() + '\n'))
        << chamadas.toStdString();
    EXPECT_FALSE(lerArquivo(config()).contains(chave1.toLatin1()));
    qunsetenv("KESTRUNOVA_BEMATECH_REGISTRO");
    qunsetenv("KESTRUNOVA_BEMATECH_INI");
}

}  // namespace
