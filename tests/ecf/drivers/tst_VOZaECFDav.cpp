// The DAV printed through the component on the emulated Bematech: the managerial report opened,
// the header, the items and the totals as the report receives them (compared with lines written by
// hand), the report closed; an item or a closing with no report open refused before anything is sent.
#include "ComponenteNoBematech.h"
#include "FalhaECF.h"

using ecfteste::EstadoFiscalEmulado;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using plat::Decimal;

namespace {

// Amounts start as decimal text, so 19.90 never passes through a binary double before it is
// compared.
Decimal d(const char* t) { return Decimal::deTexto(QString::fromLatin1(t)); }

// The report's texts as the component hands them on, one entry per step, split into its lines.
class BobinaDAV : public IVOZaECFBobina {
public:
    bool EmUso() const override { return true; }
    void Linhas(const QString& Operacao, const QString& Texto) override
    {
        // Texts of other operations are dropped, so the size of passos counts report steps alone.
        if (Operacao != QLatin1String("linharelatoriogerencial"))
            return;
        // Splitting "a\r\nb\r\n" gives "a", "b" and an empty tail. The tail is checked and then
        // removed, while blank lines the report really prints stay as empty entries.
        QStringList l = Texto.split(QStringLiteral("\r\n"));
        EXPECT_EQ(l.last(), QString()) << "every line ends with CR LF";
        l.removeLast();
        passos << l;
    }
    QList<QStringList> passos;
};

class VOZaECFDav : public ecfteste::ComponenteNoBematech {
protected:
    void SetUp() override
    {
        // Key 1 has to match the last argument of DAV_Abrir in abrir(), which selects the report
        // to open.
        Ligar(13, [](EstadoFiscalEmulado& e) { e.relatorios[1] = {QStringLiteral("DAV"), 0}; });
        ecf.SetBobina(&bobina);
    }
    // The commands of the report: opening "S", lines 20, closing 21.
    QList<QByteArray> relatorio() const
    {
        QList<QByteArray> c;
        for (const QByteArray& q : comandos())
            if (q.startsWith("\x1CS") || q.startsWith("\x1C\x14") || q.startsWith("\x1C\x15"))
                c << q.left(2);
        return c;
    }
    void abrir(const QString& vendedor = QStringLiteral("Ana"))
    {
        ecf.DAV_Abrir(QDateTime(QDate(2026, 12, 19), QTime(14, 30)), QStringLiteral("ORÇAMENTO"),
                      QStringLiteral("000123"), QStringLiteral("ABERTO"), vendedor, QString(),
                      QStringLiteral("123.456.789-09"), QStringLiteral("Maria"), QString(), QString(), QString(),
                      QString(), QString(), QStringLiteral("ABC1D23"), QString(), 1);
    }

    // Each test gets a new fixture and so an empty capture; within one test the steps pile up
    // until cleared.
    BobinaDAV bobina;
};

const QString simples = QStringLiteral("</linha_simples>");

TEST_F(VOZaECFDav, CabecalhoItensETotaisComoOsDoDocumento)
{
    const QString vendedor50 = QStringLiteral("Vendedora Maria Aparecida da Conceição Silva Lima.");
    // The name must be too long for its line: the header expected below keeps the first 38
    // characters, which with the 10 of "Vendedor: " make 48, and "Silva Lima." is lost.
    ASSERT_EQ(vendedor50.size(), 50);
    abrir(vendedor50);
    ecf.DAV_RegistrarItem(QStringLiteral("7891000100103"), QStringLiteral("CAFÉ TORRADO 500G"), QStringLiteral("UN"),
                          d("2"), d("3.50"), Decimal(), Decimal(), false);
    // Discount comes before increase in the arguments: 2.5 x 19.90 = 49.75, less 0.50, plus 0.25,
    // gives the 49,50 printed.
    ecf.DAV_RegistrarItem(QStringLiteral("42"), QStringLiteral("QUEIJO MINAS"), QStringLiteral("KG"), d("2.5"),
                          d("19.90"), d("0.50"), d("0.25"), false);
    // The long unit shows the cut to three characters: "UNIDADE" is printed as "UNI", right
    // against the "R$".
    ecf.DAV_RegistrarItem(QStringLiteral("PROMO"), QStringLiteral("BRINDE"), QStringLiteral("UNIDADE"), d("1"),
                          d("10.00"), Decimal(), Decimal(), true);
    EXPECT_EQ(ecf.DAVItemCount(), 3);
    // 7.00 + 49.50; the cancelled 10.00 is left out although the item is counted.
    EXPECT_EQ(ecf.DAVTotal(), d("56.50"));
    // The closing discount and increase are printed on lines of their own; the total line still
    // shows 56,50, not 55,80.
    ecf.DAV_Fechar(QStringLiteral("Validade: 5 dias"), d("1.00"), d("0.30"));

    // One opening, three items and one closing. The assertion stops the test before a missing step
    // is indexed.
    ASSERT_EQ(bobina.passos.size(), 5);
    EXPECT_EQ(bobina.passos[0],
              (QStringList{simples, "<ce>DOCUMENTO AUXILIAR DE VENDA</ce>", simples, "<ce>ORÇAMENTO N.000123</ce>",
                           simples, "<ce>NÃO É DOCUMENTO FISCAL</ce>", "<ce>NÃO COMPROVA PAGAMENTO</ce>",
                           "<ce>NÃO É VÁLIDO COMO RECIBO E COMO</ce>", "<ce>GARANTIA DE MERCADORIA</ce>", simples,
                           "Emissao.: 19/12/2026 14:30", "Vendedor: Vendedora Maria Aparecida da Conceição",
                           "Situacao: ABERTO", "", "IDENTIFICACAO DO DESTINATÁRIO", simples, "CNPJ/CPF: 123.456.789-09",
                           "Nome: Maria", "Endereço: ", "", "VEÍCULO", simples, "Placa: ABC1D23", "", simples,
                           "CODIGO DESCRICAO QTD UN VL.UNIT VL.DESC VL.TOTAL", simples}));
    // A whole quantity prints without decimals and a fractional one with three ("2,500"), both
    // right-aligned in 11 columns.
    EXPECT_EQ(bobina.passos[1], (QStringList{"001 7891000100103  CAFÉ TORRADO 500G",
                                             "          2 UN R$       3,50R$        7,00"}));
    // The adjustment lines repeat the item's number and appear only for an item that has such
    // amounts.
    EXPECT_EQ(bobina.passos[2], (QStringList{"002 42             QUEIJO MINAS",
                                             "      2,500 KG R$      19,90R$       49,50",
                                             "desconto item 002: R$ 0,50", "acréscimo item 002: R$ 0,25"}));
    // counted, printed as cancelled, not added to the total
    EXPECT_EQ(bobina.passos[3], (QStringList{"003 PROMO          BRINDE",
                                             "          1 UNIR$      10,00R$       10,00 Cancelado"}));
    EXPECT_EQ(bobina.passos[4],
              (QStringList{"", "Validade: 5 dias", simples, "3 itens              Valor Total: R$       56,50",
                           "                     Total Desc.: R$        1,00",
                           "                     Total Acre.: R$        0,30", "", "", "</linha_dupla>",
                           "<ce>É VEDADA A AUTENTICAÇÃO DESTE DOCUMENTO</ce>", "</linha_dupla>", "", ""}));

    // one report on the printer, opened under its index, closed at the end
    const QList<QByteArray> c = relatorio();
    // first() and last() must not be called on an empty list.
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.first(), QByteArray("\x1CS"));
    EXPECT_EQ(c.last(), QByteArray("\x1C\x15"));
    EXPECT_EQ(c.count(QByteArray("\x1CS")), 1);
    EXPECT_EQ(ecf.Estado(), estLivre);
    // Closing resets the count and total, which lets the next test open several reports in turn on
    // one component.
    EXPECT_EQ(ecf.DAVItemCount(), 0);
    EXPECT_EQ(ecf.DAVTotal(), Decimal());
}

TEST_F(VOZaECFDav, ContagemDeItensNoFechamento)
{
    // The singular covers 0 and 1. Padding follows the word, so "Valor Total" starts after 21
    // characters in each row.
    const struct {
        int itens;
        const char* linha;
    } casos[] = {
        {0, "0 item               Valor Total: R$        0,00"},
        {1, "1 item               Valor Total: R$        1,25"},
        {2, "2 itens              Valor Total: R$        2,50"},
    };
    for (const auto& c : casos) {
        // Without this, steps of the previous case could hide a closing that printed nothing.
        bobina.passos.clear();
        abrir();
        for (int i = 0; i < c.itens; ++i)
            ecf.DAV_RegistrarItem(QStringLiteral("1"), QStringLiteral("PAO"), QStringLiteral("UN"), d("1"), d("1.25"),
                                  Decimal(), Decimal(), false);
        // a blank observation prints nothing
        ecf.DAV_Fechar(QStringLiteral("   "));
        ASSERT_FALSE(bobina.passos.isEmpty());
        const QStringList& fim = bobina.passos.last();
        ASSERT_GE(fim.size(), 2) << c.itens;
        // With no observation the separator comes first; in the test above, a blank line and the
        // text precede it.
        EXPECT_EQ(fim[0], simples) << c.itens;
        EXPECT_EQ(fim[1], QString::fromUtf8(c.linha)) << c.itens;
    }
}

TEST_F(VOZaECFDav, ItemOuFechamentoSemDAVAbertoRecusados)
{
    // Both the exception's class name and its exact message are compared.
    const FalhaECF recusa{QStringLiteral("EVOZaECFErro"), QStringLiteral("Efetue a abertura do DAV antes de continuar.")};
    EXPECT_EQ(falhaDe([&] {
                  ecf.DAV_RegistrarItem(QStringLiteral("1"), QStringLiteral("PAO"), QStringLiteral("UN"), d("1"),
                                        d("1.25"), Decimal(), Decimal(), false);
              }),
              recusa);
    EXPECT_EQ(falhaDe([&] { ecf.DAV_Fechar(QString()); }), recusa);
    // relatorio() picks out report commands only, so whatever else was sent does not disturb this
    // check.
    EXPECT_TRUE(relatorio().isEmpty());
    EXPECT_TRUE(bobina.passos.isEmpty());
    // The refused item must not be counted either, or the next report would start with a wrong
    // number.
    EXPECT_EQ(ecf.DAVItemCount(), 0);
}

}  // namespace
