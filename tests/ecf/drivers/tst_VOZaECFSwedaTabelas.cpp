// The Sweda tables on the scripted peer, from literal "29x" and "27x" readings per generation: the
// rates (7-character and 16-character entries) with their totals, the payment forms with their
// flags, the managerial reports (only with a detail memory) with their counters, the non-fiscal
// receipts with their sign characters; the tax-code rewrites; programming bytes, each refusal before
// anything is sent, and the lists read back from the printer after programming.
#include "PeerSweda.h"

#include <VOZaECFTabelas.h>

#include <Bytes.h>

using namespace swedateste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::s;

namespace {

// A table reading ".+T" with `dados` from position `de` on (blanks before).
QByteArray tabela(int de, const QByteArray& dados)
{
    return QByteArray(".+T").leftJustified(de - 1, ' ') + dados + "}";
}
QByteArray contadores(int de, const QByteArray& dados)
{
    return QByteArray(".+C").leftJustified(de - 1, ' ') + dados + "}";
}

class TabelasSweda : public FixtureSweda {
protected:
    TabelasSweda() { ecf.geracao(swdC, 'E'); }
    FalhaECF erro(const QString& m) { return {QStringLiteral("EVOZaECFErro"), m}; }
};

}  // namespace

TEST_F(TabelasSweda, AliquotasPorGeracaoComTotais)
{
    // 7-character entries: type, index, rate × 100; an index 00 or another type is no rate.
    peer.quando("293", tabela(49, "T011800S020500T000000X031200"));
    peer.quando("294", tabela(8, "T041200"));
    peer.quando("295", tabela(8, ""));
    ecf.CarregaAliquotas();
    TVOZaECFAliquotas* a = ecf.Aliquotas();
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ(s(a->GetObject(0)->Indice), "T01");
    EXPECT_EQ(a->GetObject(0)->Aliquota, plat::Decimal(18));
    EXPECT_EQ(a->GetObject(0)->Tipo(), QLatin1Char('T'));
    EXPECT_EQ(s(a->GetObject(1)->Indice), "S02");
    EXPECT_EQ(a->GetObject(1)->Aliquota, plat::Decimal(5));
    EXPECT_EQ(a->GetObject(1)->Tipo(), QLatin1Char('S'));
    EXPECT_EQ(s(a->GetObject(2)->Indice), "T04");

    // Totals: 15-character entries in list order, the total in characters 4-15.
    peer.quando("273", contadores(94, "000000000012345"));
    peer.quando("274", contadores(8, "000000000000500" "000000000099999"));
    peer.quando("275", contadores(8, ""));
    ecf.LerTotaisAliquota();
    EXPECT_EQ(a->GetObject(0)->Total, plat::Decimal::deTexto(u"123.45"));
    EXPECT_EQ(a->GetObject(1)->Total, plat::Decimal(5));
    EXPECT_EQ(a->GetObject(2)->Total, plat::Decimal::deTexto(u"999.99"));

    // The first generation: 16-character entries, the rate at characters 9-12; a refused second
    // reading leaves its entries out.
    ecf.geracao(swdA, 'A', QStringLiteral("0.3"));
    peer.quando("293", tabela(49, "T01     1800    " "S02     0500    "));
    peer.quando("294", ".+C}");
    peer.limpar();
    ecf.CarregaAliquotas();
    ASSERT_EQ(ecf.Aliquotas()->Count(), 2);
    EXPECT_EQ(ecf.Aliquotas()->GetObject(1)->Aliquota, plat::Decimal(5));
    EXPECT_EQ(peer.vezes("295"), 0);
    // No totals below the second generation.
    peer.limpar();
    ecf.LerTotaisAliquota();
    EXPECT_TRUE(peer.comandos().empty());

    // A refusal frees the list and passes on.
    peer.quando("293", ".-0001^ERRO}");
    EXPECT_EQ(falhaDe([&] { ecf.CarregaAliquotas(); }), erroSweda(QStringLiteral("^ERRO")));
}

TEST_F(TabelasSweda, CodigosDeImposto)
{
    peer.quando("293", tabela(49, "T011800S020500"));
    peer.quando("294", tabela(8, ""));
    peer.quando("295", tabela(8, ""));
    ecf.CarregaAliquotas();
    const struct {
        const char* codigo;
        const char* reescrito;
        bool achada;
    } casos[] = {
        {"SF", "FS1", false}, {"SN", "NS1", false}, {"SI", "IS1", false},  {"F", "F  ", false},
        {"F1", "F  ", false}, {"I", "I  ", false},  {"N", "N  ", false},   {"T01", "T01", true},
        {"TT01", "T01", true}, {"S02", "S02", true}, {"SS02", "S02", true}, {"18", "T01", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        QString codigo = QString::fromLatin1(c.codigo);
        TVOZaECFAliquota* a = ecf.AchaICMSAliquota(codigo);
        EXPECT_EQ(s(codigo), c.reescrito);
        EXPECT_EQ(a != nullptr, c.achada);
    }
    QString nenhuma = QStringLiteral("T09");
    EXPECT_EQ(ecf.AchaICMSAliquota(nenhuma), nullptr);
}

TEST_F(TabelasSweda, FormasDePagamentoComFlagsETotais)
{
    // The fourth generation: 16-character entries, flag then description.
    ecf.geracao(swdD, 'F', QStringLiteral("1.0"));
    peer.quando("295", tabela(36, "SDINHEIRO       " "NCHEQUE         " "SCARTAO         "));
    peer.quando("296", tabela(8, "NTICKET         "));
    peer.quando("29Q", tabela(8, ""));
    peer.quando("29R", tabela(8, ""));
    ecf.CarregaFormasPagamento();
    TVOZaECFFormasPagamento* f = ecf.FormasPagamento();
    ASSERT_EQ(f->Count(), 4);
    EXPECT_EQ(s(f->GetObject(0)->Indice), "01");
    EXPECT_EQ(s(f->GetObject(0)->Descricao), "DINHEIRO");
    EXPECT_TRUE(f->GetObject(0)->PermiteVinculado);
    EXPECT_FALSE(f->GetObject(1)->PermiteVinculado);
    EXPECT_EQ(s(f->GetObject(3)->Descricao), "TICKET");

    peer.quando("276", contadores(8, "0001000000012345" "0000000000000100"));
    peer.quando("277", contadores(8, ""));
    ecf.LerTotaisFormaPagamento();
    EXPECT_EQ(f->GetObject(0)->Total, plat::Decimal::deTexto(u"123.45"));
    EXPECT_EQ(f->GetObject(1)->Total, plat::Decimal(1));

    // The second generation: descriptions and flags apart; a missing flag allows a linked receipt.
    ecf.geracao(swdB, 'C', QStringLiteral("1.0"));
    peer.quando("295", tabela(36, QByteArray("DINHEIRO       " "CARTAO         ").leftJustified(45, ' ') + "SN"));
    peer.quando("296", tabela(8, "VALE           "));
    ecf.CarregaFormasPagamento();
    f = ecf.FormasPagamento();
    ASSERT_EQ(f->Count(), 2);
    EXPECT_TRUE(f->GetObject(0)->PermiteVinculado);
    EXPECT_FALSE(f->GetObject(1)->PermiteVinculado);
}

TEST_F(TabelasSweda, RelatoriosSoComMemoriaDeFita)
{
    peer.limpar();
    ecf.CarregaRelatoriosGerenciais();
    EXPECT_EQ(ecf.RelatoriosGerenciais()->Count(), 0);
    EXPECT_TRUE(peer.comandos().empty());

    ecf.geracao(swdST, 'H', QStringLiteral("01.00.05"));
    // Report 02 from characters 16-30, its counter from characters 5-8; an entry of 0xFF is none.
    peer.quando("29M", tabela(8, "X              FECHAMENTO     " "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                                 "CONFERENCIA    "));
    peer.quando("29N", tabela(8, ""));
    peer.quando("29O", tabela(8, ""));
    peer.quando("29P", tabela(8, ""));
    peer.quando("27K", contadores(8, "0001000700000003"));
    ecf.CarregaRelatoriosGerenciais();
    TVOZaECFRelatoriosGerenciais* r = ecf.RelatoriosGerenciais();
    ASSERT_EQ(r->Count(), 3);
    EXPECT_EQ(s(r->GetObject(1)->Indice), "02");
    EXPECT_EQ(s(r->GetObject(1)->Descricao), "FECHAMENTO");
    EXPECT_EQ(r->GetObject(1)->Contador, 7);
    EXPECT_EQ(s(r->GetObject(2)->Indice), "04");
    EXPECT_EQ(r->GetObject(2)->Contador, 3);
}

TEST_F(TabelasSweda, ComprovantesComSinalEBuscaPelaDescricao)
{
    peer.quando("297", tabela(8, "&SUPRIMENTOS   " "+TROCO         " "-SANGRIA       " "-SANGRIA EXTRA "));
    for (const char* c : {"298", "299", "29A", "29B", "29C", "29D"})
        peer.quando(c, tabela(8, ""));
    ecf.CarregaComprovantesNaoFiscais();
    TVOZaECFComprovantesNaoFiscais* l = ecf.ComprovantesNaoFiscais();
    ASSERT_EQ(l->Count(), 4);
    EXPECT_EQ(s(l->GetObject(0)->Indice), "A ");
    EXPECT_EQ(s(l->GetObject(1)->Indice), "B ");
    EXPECT_EQ(s(l->GetObject(2)->Indice), "01");
    EXPECT_EQ(s(l->GetObject(2)->Descricao), "-SANGRIA");

    EXPECT_EQ(ecf.AchaCNFDescricao(QStringLiteral("SANGRIA"), true, false), l->GetObject(2));
    EXPECT_EQ(ecf.AchaCNFDescricao(QStringLiteral("sangria extra"), true, true), l->GetObject(3));
    EXPECT_EQ(ecf.AchaCNFDescricao(QStringLiteral("SANGRIA EX"), true, false), nullptr);
    EXPECT_EQ(ecf.AchaCNFDescricao(QStringLiteral("SANGRIA EX"), false, false), l->GetObject(3));

    // Counters and totals from the third receipt on.
    peer.quando("277", contadores(88, "0002000000001500" "0001000000000250"));
    for (const char* c : {"278", "279", "27A", "27B", "27C", "27D", "27E"})
        peer.quando(c, contadores(8, ""));
    ecf.LerTotaisComprovanteNaoFiscal();
    EXPECT_EQ(l->GetObject(2)->Contador, 2);
    EXPECT_EQ(l->GetObject(2)->Total, plat::Decimal(15));
    EXPECT_EQ(l->GetObject(3)->Total, plat::Decimal::deTexto(u"2.5"));

    // A refused reading keeps the list as it was.
    peer.quando("298", ".+C}");
    ecf.CarregaComprovantesNaoFiscais();
    EXPECT_EQ(ecf.ComprovantesNaoFiscais(), l);
    EXPECT_EQ(l->Count(), 4);
}

TEST_F(TabelasSweda, ProgramacaoBytesERecusasAntesDeEnviar)
{
    peer.quando("293", tabela(49, "T011800T021200"));
    peer.quando("294", tabela(8, ""));
    peer.quando("295", tabela(8, ""));
    peer.quando("33T031800", ".+}");
    peer.limpar();
    ecf.ProgramaAliquota(plat::Decimal(18), QLatin1Char('t'), QString());
    EXPECT_EQ(peer.vezes("33T031800"), 1);
    ASSERT_EQ(ecf.Aliquotas()->Count(), 3);
    EXPECT_EQ(s(ecf.Aliquotas()->GetObject(2)->Indice), "T03");

    // Refusals: nothing is programmed.
    QByteArray cheia;
    for (int i = 1; i <= 15; ++i)
        cheia += "T" + QByteArray::number(i).rightJustified(2, '0') + "1800";
    peer.quando("293", tabela(49, cheia.left(28)));
    peer.quando("294", tabela(8, cheia.mid(28, 49)));
    peer.quando("295", tabela(8, cheia.mid(77)));
    peer.limpar();
    EXPECT_EQ(falhaDe([&] { ecf.ProgramaAliquota(plat::Decimal(7), QLatin1Char('T'), QString()); }),
              erro(QStringLiteral("Não há espaço para programar novas Aliquotas")));
    QString rg = QStringLiteral("FECHAMENTO");
    EXPECT_EQ(falhaDe([&] { ecf.ProgramaRelatorioGerencial(rg, QString()); }),
              erro(QStringLiteral("Impressoras sem MFD não suportam Programação de Relatórios Gerenciais")));
    QString cnf = QStringLiteral("TAXA");
    EXPECT_EQ(falhaDe([&] { ecf.ProgramaComprovanteNaoFiscal(cnf, QStringLiteral("x"), QString()); }),
              erro(QStringLiteral("Os Tipos válidos para Sweda são:\r\n&  Criaçao de um novo Grupo (Titulo)\r\n+  "
                                  "Entrada de Recursos\r\n-  Saida de Recursos\r\n\r\nDentro de um Grupo (titulo) deve "
                                  "ter\r\napenas legendas de mesmo sinal")));
    for (const QByteArray& c : peer.comandos())
        EXPECT_FALSE(c.startsWith("33") || c.startsWith("32") || c.startsWith("38")) << c.toStdString();

    // With a detail memory: an existing report, and the report programmed then read back.
    ecf.geracao(swdST, 'H', QStringLiteral("01.00.05"));
    peer.quando("29M", tabela(8, "X              FECHAMENTO     "));
    for (const char* c : {"29N", "29O", "29P"})
        peer.quando(c, tabela(8, ""));
    peer.quando("27K", contadores(8, ""));
    EXPECT_EQ(falhaDe([&] { ecf.ProgramaRelatorioGerencial(rg, QString()); }),
              erro(QStringLiteral("Relatório Gerencial (FECHAMENTO) já existe.")));
    QString novo = QStringLiteral(" SANGRIAS ");
    peer.quando("32SANGRIAS       ", ".+}");
    peer.quando("29M", {tabela(8, "X              FECHAMENTO     "),
                        tabela(8, "X              FECHAMENTO     SANGRIAS       ")});
    peer.limpar();
    ecf.ProgramaRelatorioGerencial(novo, QString());
    EXPECT_EQ(peer.vezes("32SANGRIAS       "), 1);
    EXPECT_EQ(s(novo), "SANGRIAS");
    ASSERT_EQ(ecf.RelatoriosGerenciais()->Count(), 3);
    EXPECT_EQ(s(ecf.RelatoriosGerenciais()->GetObject(2)->Indice), "03");
}

TEST_F(TabelasSweda, DepoisDeProgramarAListaEhADaImpressora)
{
    // The second generation sends the new form alone; the list is then read back, so the form gets
    // the printer's index, whatever place it was asked for.
    ecf.geracao(swdB, 'C', QStringLiteral("1.0"));
    peer.quando("295", {tabela(36, "DINHEIRO       "), tabela(36, "DINHEIRO       CARTAO         ")});
    peer.quando("296", tabela(8, ""));
    peer.quando("39CARTAO         ", ".+}");
    QString cartao = QStringLiteral("CARTAO");
    peer.limpar();
    ecf.ProgramaFormaPagamento(cartao, false, QStringLiteral("5"));
    EXPECT_EQ(peer.vezes("39CARTAO         "), 1);
    TVOZaECFFormasPagamento* f = ecf.FormasPagamento();
    ASSERT_EQ(f->Count(), 2);
    EXPECT_EQ(s(f->GetObject(1)->Indice), "02");
    EXPECT_EQ(s(f->GetObject(1)->Descricao), "CARTAO");
    // below the fourth generation every form allows a linked receipt
    EXPECT_TRUE(f->GetObject(1)->PermiteVinculado);

    // The third generation rebuilds the whole table with flags and inserts at the place asked.
    ecf.geracao(swdC, 'E');
    peer.quando("295", tabela(36, QByteArray("DINHEIRO       " "CARTAO         ").leftJustified(45, ' ') + "SN"));
    const QByteArray tabela39 = "39" "SVALE           " "SDINHEIRO       " "NCARTAO         ";
    peer.quando(tabela39, ".+}");
    QString vale = QStringLiteral("VALE");
    peer.limpar();
    ecf.ProgramaFormaPagamento(vale, true, QStringLiteral("1"));
    EXPECT_EQ(peer.vezes(tabela39), 1);

    // A voucher appended below the ST line: the table of the third receipts on, then the new one;
    // read back, it has the printer's index, not "00".
    peer.quando("297", {tabela(8, "&GRUPO         +TROCO         -SANGRIA       "),
                        tabela(8, "&GRUPO         +TROCO         -SANGRIA       +TAXA          ")});
    for (const char* c : {"298", "299", "29A", "29B", "29C", "29D"})
        peer.quando(c, tabela(8, ""));
    const QByteArray tabela38 = "38N" "-SANGRIA       " "+TAXA          ";
    peer.quando(tabela38, ".+}");
    QString taxa = QStringLiteral("TAXA");
    peer.limpar();
    ecf.ProgramaComprovanteNaoFiscal(taxa, QString(), QString());
    EXPECT_EQ(peer.vezes(tabela38), 1);
    TVOZaECFComprovantesNaoFiscais* l = ecf.ComprovantesNaoFiscais();
    ASSERT_EQ(l->Count(), 4);
    EXPECT_EQ(s(l->GetObject(3)->Indice), "02");
    EXPECT_EQ(ecf.AchaCNFDescricao(QStringLiteral("TAXA"), true, true), l->GetObject(3));
}
