// The non-fiscal emulator's sale receipt, document frame and day rules on a file port: a whole
// receipt byte for byte against its golden file (header, consumer, title, items with their formats
// and a discount, TOTAL, payments with SOMA and TROCO, footer) and the day totals it leaves in the
// state file; the cancellation of a closed, an open and a paid receipt; the item checks and
// adjustments; the subtotal discount spread over the items; the failures that come after the lines
// are on paper; the day rules on the test clock.
#include "FixtureNaoFiscal.h"

#include <Dourado.h>

using namespace naofiscalteste;

namespace {

// Sale fixture for the receipts below. Its two helpers assert nothing; they bring a receipt to a
// known point and leave the driver open there. impresso() hands over what was printed since the
// last call, so a test reads it once to drop the paper it does not care about and again to see
// what one call printed.
class NaoFiscalCupom : public NaoFiscal {
protected:
    // The receipt of the golden file, up to its payments.
    void cupomAtePagamento()
    {
        // The consumer is set before the opening because its lines belong to the top of the
        // receipt. A call made after AbreCupom would find the header already on paper.
        ecf->Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("MARIA DA SILVA"),
                                             QStringLiteral("RUA DAS FLORES, 120"));
        ecf->AbreCupom();
        // 2 x 4,50 = 9,00 at rate "04". Rate codes count from one and the state sections from
        // zero, so this item adds to Aliquota03.
        venda("123", "REFRIGERANTE LATA 350ML", "04", "2", "4.50");
        // 1,5 x 1,235 = 1,8525, kept as 1,85. The zero value means no discount, even though the
        // discount letter is passed.
        ecf->VendeItem(QStringLiteral("456"), QStringLiteral("PAO DE QUEIJO"), QStringLiteral("01"), D("1.5"), D("1.235"),
                       plat::Decimal(), QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"), 0);
        // 10 % off 9,00 is 0,90, so the base is 8,10. With the first item, rate "04" reaches 9,00
        // + 8,10 = 17,10.
        ecf->VendeItem(QStringLiteral("789"), QStringLiteral("SUCO NATURAL"), QStringLiteral("04"), D("1"), D("9"), D("10"),
                       QStringLiteral("UN"), QStringLiteral("%"), QStringLiteral("D"), 0);
        // A zero adjustment only closes the list of items, at 9,00 + 1,85 + 8,10 = 18,95. No
        // payment is accepted before this step.
        ecf->SubtotalizaCupom(plat::Decimal(), QByteArray());
        ecf->EfetuaPagamento(QStringLiteral("01"), D("10"), QByteArray(), false, 0);
        // The first 10,00 is below 18,95, so a second payment is still accepted. Together they
        // make 20,00 and leave a change of 1,05.
        ecf->EfetuaPagamento(QStringLiteral("02"), D("10"), "AUT 1234", false, 0);
    }
    // A receipt of 10,00 in two items (4,00 and 6,00) still open.
    void cupomDeDez()
    {
        // 1 x 4,00 and 2 x 3,00, both at rate "04", so a test can follow one rate total through
        // the adjustments and cancellations.
        ecf->AbreCupom();
        venda("1", "A", "04", "1", "4");
        venda("2", "B", "04", "2", "3");
        // Drops the header and the item lines, so that the caller's next read starts with what its
        // own call prints.
        impresso();
    }
};

TEST_F(NaoFiscalCupom, ReceiptPrintsByteForByteAndLeavesTheDayTotals)
{
    ativarComTabelas();
    cupomAtePagamento();
    // The message has two lines parted by a line feed, which brings the breaking of the footer
    // text into the golden file.
    ecf->FechaCupom("Obrigado\nVolte sempre", 0);
    EXPECT_DOURADO(impresso(), QStringLiteral("naofiscal/cupom_48.txt"));

    // Values are compared as the text in the file, so the form counts too: decimal comma, no
    // trailing zeros, 17,10 as "17,1". SubTotal is net of the item discount, 19,85 - 0,90 = 18,95.
    // After the close TotalPago is back to 0, while SubTotal, the items and the payments are still
    // there.
    struct Chave {
        const char* secao;
        const char* chave;
        const char* valor;
    } chaves[] = {
        {"Variaveis", "Estado", "2"},
        {"Variaveis", "NumCupom", "1"},
        {"Variaveis", "NumCCF", "1"},
        {"Variaveis", "COOFinal", "1"},
        {"Variaveis", "SubTotal", "18,95"},
        {"Variaveis", "TotalPago", "0"},
        // the gross products: 9,00 + 1,8525 + 9,00, to the cent after each item
        {"Variaveis", "GrandeTotal", "19,85"},
        {"Variaveis", "VendaBruta", "19,85"},
        {"Aliquota00", "TotalDia", "1,85"},
        {"Aliquota03", "Descricao", "18"},
        {"Aliquota03", "TotalDia", "17,1"},
        // the change of 1,05 is taken from the cash form, whatever paid
        {"Forma_Pagamento00", "TotalDia", "8,95"},
        {"Forma_Pagamento01", "TotalDia", "10"},
        {"Pagamento_Cupom02", "PosFPG", "0"},
        {"Pagamento_Cupom02", "ValorPago", "-1,05"},
        {"Item_Cupom002", "BaseICMS", "8,1"},
        {"Item_Cupom002", "Desconto", "-0,9"},
    };
    for (const Chave& c : chaves)
        EXPECT_EQ(estado(c.secao, c.chave), c.valor) << c.secao << "/" << c.chave;
    // The getter pads the number to six digits, while the file holds a plain "1".
    EXPECT_EQ(ecf->GetNumCupom(), QStringLiteral("000001"));
    EXPECT_EQ(ecf->GetGrandeTotal(), D("19.85"));
    // This total is the one of the first rate section, Aliquota00, fed here by the item of 1,85
    // sold at "01".
    EXPECT_EQ(ecf->GetTotalSubstituicaoTributaria(), D("1.85"));
    EXPECT_TRUE(ecf->Consumidor()->Enviado());
}

TEST_F(NaoFiscalCupom, ClosedReceiptIsCancelledByADocumentOfItsOwn)
{
    ativarComTabelas();
    cupomAtePagamento();
    ecf->FechaCupom("Obrigado\nVolte sempre", 0);
    // Takes the receipt off the port, so that the second golden file holds nothing but the
    // cancellation.
    impresso();

    ecf->CancelaCupom(0);
    EXPECT_DOURADO(impresso(), QStringLiteral("naofiscal/cancelamento_48.txt"));
    // A closed receipt is undone by a new document, which takes the next number. An open one is
    // cancelled under its own number.
    EXPECT_EQ(ecf->GetNumCupom(), QStringLiteral("000002"));
    // every day total given back, the grand total and the gross sales kept
    for (const char* secao : {"Aliquota00", "Aliquota03", "Forma_Pagamento00", "Forma_Pagamento01"})
        EXPECT_EQ(estado(secao, "TotalDia"), "0") << secao;
    EXPECT_EQ(estado("Variaveis", "GrandeTotal"), "19,85");
    EXPECT_EQ(estado("Variaveis", "VendaBruta"), "19,85");
    EXPECT_EQ(estado("Variaveis", "CuponsCancelados"), "1");
    // The net 18,95 is counted here, not the gross 19,85 that stays in GrandeTotal.
    EXPECT_EQ(estado("Variaveis", "CuponsCanceladosTotal"), "18,95");
    // the cancellation takes a COO, not the day's last one
    EXPECT_EQ(estado("Variaveis", "COOFinal"), "1");
    // The item sections leave the file with the cancellation. estado() answers "<ausente>" for a
    // key that is not there.
    EXPECT_EQ(estado("Item_Cupom000", "Descricao"), "<ausente>");

    // The last document is now the cancellation itself, so a second call has no receipt to cancel.
    // The empty paper shows that this check comes before any printing.
    EXPECT_EQ(Erro([&] { ecf->CancelaCupom(0); }), "Último Documento não é Cupom");
    EXPECT_TRUE(impresso().isEmpty());
}

TEST_F(NaoFiscalCupom, OpenAndPaidReceiptsAreCancelledOnTheirOwnPaper)
{
    ativarComTabelas();
    cupomDeDez();
    // Cancelled while still selling. No subtotal was printed yet, so the driver prints the TOTAL
    // line itself before the cancellation line.
    ecf->CancelaCupom(0);
    const QByteArray aberto = impresso();
    // the open receipt: its TOTAL first, then the cancellation and the footer; no new COO
    EXPECT_TRUE(aberto.startsWith("\x0ETOTAL  R$          10,00\x14\r\n\x0E*** CUPOM CANCELADO *** \x14\r\n----"))
        << aberto.left(80).toStdString();
    EXPECT_EQ(ecf->GetNumCupom(), QStringLiteral("000001"));
    // Both items were booked at rate "04" as they were sold, so the 10,00 has to come out of the
    // rate again.
    EXPECT_EQ(estado("Aliquota03", "TotalDia"), "0");
    EXPECT_EQ(ecf->GetEstado(), estLivre);

    // A new receipt takes number 2, since cancelling the first one on its own paper used up no
    // number.
    cupomDeDez();
    ecf->SubtotalizaCupom(plat::Decimal(), QByteArray());
    // 4,00 of 10,00 keeps the receipt in the payment state. Its TOTAL went out with the subtotal,
    // so the cancellation below starts straight at its own line.
    ecf->EfetuaPagamento(QStringLiteral("02"), D("4"), QByteArray(), false, 0);
    impresso();
    ecf->CancelaCupom(0);
    EXPECT_TRUE(impresso().startsWith("\x0E*** CUPOM CANCELADO *** \x14\r\n----"));
    EXPECT_EQ(ecf->GetNumCupom(), QStringLiteral("000002"));
    // The 4,00 already booked on the second payment form is given back as well, not just the
    // items.
    EXPECT_EQ(estado("Forma_Pagamento01", "TotalDia"), "0");
    EXPECT_EQ(estado("Variaveis", "CuponsCancelados"), "2");
    EXPECT_EQ(estado("Variaveis", "Estado"), "2");
}

TEST_F(NaoFiscalCupom, ItemAdjustmentsAndTheirLimits)
{
    ativarComTabelas();
    ecf->AbreCupom();
    // Drops the header, so that each row of the table is judged on the paper of its own item.
    impresso();
    // A null base marks a row that must be refused, and linhaAjuste is then the error text. Money
    // adjustments are turned into a percentage of the item: 1,00 on 10,00 is 10 %, 10,00 on 9,00
    // is 111,11 % and over the limit. 0,001 x 1,00 comes to 0,00, which leaves nothing to take a
    // percentage of.
    struct Caso {
        const char* nome;
        const char* qtd;
        const char* preco;
        const char* valor;
        const char* tipo;
        const char* descontoAcrescimo;
        const char* linhaAjuste;  // the line under the item, or the error raised
        const char* base;
    } casos[] = {
        {"10 % off 9,00", "1", "9", "10", "%", "D", "     DESCONTO     -10,00%     R$ -0,90      8,10", "8,1"},
        {"a surcharge of 1,00 on 10,00", "2", "5", "1", "$", "A", "     ACRESCIMO     10,00%     R$ 1,00      11,00", "11"},
        {"a discount of 10,00 on 9,00 is 111,11 %", "1", "9", "10", "$", "D", "DESCONTO maior do que 99,99%", nullptr},
        {"a money discount on an item of 0,00", "0.001", "1", "0.01", "$", "D", "Erro. Parâmetros inválidos.", nullptr},
    };
    // Counts accepted items only. Item sections start at 000, so the item just sold lies at itens
    // - 1, and a refused row must not move the index.
    int itens = 0;
    for (const Caso& c : casos) {
        const std::string erro = Erro([&] {
            ecf->VendeItem(QStringLiteral("7"), QStringLiteral("ITEM"), QStringLiteral("04"), D(c.qtd), D(c.preco), D(c.valor),
                           QStringLiteral("UN"), QString::fromLatin1(c.tipo), QString::fromLatin1(c.descontoAcrescimo), 0);
        });
        // Read on every row, refused ones included. Paper left over from one row would otherwise
        // be blamed on the next.
        const QByteArray papel = impresso();
        if (c.base) {
            EXPECT_EQ(erro, "") << c.nome;
            ++itens;
            EXPECT_TRUE(papel.endsWith(QByteArray(c.linhaAjuste) + "\r\n")) << c.nome << ": " << papel.toStdString();
            EXPECT_EQ(chave(QStringLiteral("Item_Cupom%1").arg(itens - 1, 3, 10, QLatin1Char('0')), QStringLiteral("BaseICMS")).toStdString(),
                      c.base)
                << c.nome;
        } else {
            EXPECT_EQ(erro, c.linhaAjuste) << c.nome;
            EXPECT_TRUE(papel.isEmpty()) << c.nome;
        }
    }
    // Refused items take no item number.
    EXPECT_EQ(ecf->GetNumUltItem(), itens);
    // the gross products: 9,00 and 10,00
    EXPECT_EQ(estado("Variaveis", "GrandeTotal"), "19");
    // 8,10 + 11,00 = 19,10: the subtotal follows the adjusted values, while the gross total above
    // ignores them.
    EXPECT_EQ(estado("Variaveis", "SubTotal"), "19,1");
}

TEST_F(NaoFiscalCupom, ItemChecksRaiseBeforeAnythingIsPrinted)
{
    ativarComTabelas();
    // With no receipt open the state is checked first, so even a well-formed item is refused.
    EXPECT_EQ(Erro([&] { venda("1", "A", "04", "1", "1"); }), "O Estado da Impressora nao é \"VENDA\" Cupom não Aberto");
    ecf->AbreCupom();
    impresso();
    // "04" is the last rate set up, so "05" is the first code past the table. "0" and "x" match no
    // rate either, and the error repeats the code as it was given. The other rows break one
    // argument each: zero quantity, negative price, empty code, empty description.
    struct Caso {
        const char* codigo;
        const char* descricao;
        const char* aliquota;
        const char* qtd;
        const char* preco;
        const char* erro;
    } casos[] = {
        {"1", "A", "0", "1", "1", "Aliquota 0 Inválida"},
        {"1", "A", "x", "1", "1", "Aliquota x Inválida"},
        {"1", "A", "05", "1", "1", "Aliquota 05 Inválida"},
        {"1", "A", "04", "0", "1", "Erro. Parâmetros inválidos."},
        {"1", "A", "04", "1", "-1", "Erro. Parâmetros inválidos."},
        {"", "A", "04", "1", "1", "Erro. Parâmetros inválidos."},
        {"1", "", "04", "1", "1", "Erro. Parâmetros inválidos."},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(Erro([&] { venda(c.codigo, c.descricao, c.aliquota, c.qtd, c.preco); }), c.erro) << c.aliquota;
        EXPECT_TRUE(impresso().isEmpty());
    }
    // None of the refused calls left an item behind, so the receipt can go on with item 1.
    EXPECT_EQ(ecf->GetNumUltItem(), 0);
}

TEST_F(NaoFiscalCupom, ItemCancellationTakesItOffTheSubtotalAndItsRate)
{
    ativarComTabelas();
    // Two different refusals: first no receipt is open, then one is open but holds no item.
    EXPECT_EQ(Erro([&] { ecf->CancelaItemVendido(1); }), "O Estado da Impressora nao é \"VENDA\"");
    ecf->AbreCupom();
    EXPECT_EQ(Erro([&] { ecf->CancelaItemVendido(1); }), "Nenhum Item foi vendido ainda");
    venda("1", "A", "04", "1", "4");
    venda("2", "B", "04", "2", "3");
    impresso();

    // Items are numbered from one, so item 2 is section Item_Cupom001. Its quantity and base go to
    // zero but the record stays, which keeps the numbers of the other items. The subtotal drops
    // from 10,00 to 4,00.
    ecf->CancelaItemVendido(2);
    EXPECT_EQ(impresso(), QByteArray("CANCELADO ITEM: 002\r\n"));
    EXPECT_EQ(estado("Item_Cupom001", "Qtd"), "0");
    EXPECT_EQ(estado("Item_Cupom001", "BaseICMS"), "0");
    EXPECT_EQ(estado("Variaveis", "SubTotal"), "4");
    EXPECT_EQ(estado("Aliquota03", "TotalDia"), "4");

    // The record that stayed behind is what tells an item cancelled before from a number that was
    // never sold. With two items the range is 1 to 2, so 0 and 3 fall outside.
    EXPECT_EQ(Erro([&] { ecf->CancelaItemVendido(2); }), "Item (002) já foi cancelado.");
    EXPECT_EQ(Erro([&] { ecf->CancelaItemVendido(0); }), "Item (000) fora da Faixa.");
    EXPECT_EQ(Erro([&] { ecf->CancelaItemVendido(3); }), "Item (003) fora da Faixa.");
    EXPECT_TRUE(impresso().isEmpty());
    // A cancelled item still counts, so the next sale would be item 3.
    EXPECT_EQ(ecf->GetNumUltItem(), 2);
}

TEST_F(NaoFiscalCupom, SubtotalDiscountIsSpreadOverTheItems)
{
    ativarComTabelas();
    cupomDeDez();
    // A negative value is a discount. Each item bears its share of the 10,00: 4,00 loses 0,40 and
    // 6,00 loses 0,60, which gives the bases 3,60 and 5,40 and keeps their sum equal to the new
    // subtotal.
    ecf->SubtotalizaCupom(D("-1"), QByteArray());
    // Plain lines fill 48 columns. The TOTAL line is 24 characters between the bytes that switch
    // expanded print on and off, as each one takes the width of two.
    EXPECT_EQ(impresso(), QByteArray("SUBTOTAL   R$                              10,00\r\n"
                                     "Desconto   R$                              -1,00\r\n"
                                     "\x0ETOTAL  R$           9,00\x14\r\n"));
    EXPECT_EQ(ecf->GetSubtotal(), D("9"));
    EXPECT_EQ(ecf->GetEstado(), estPagamento);
    EXPECT_EQ(estado("Item_Cupom000", "BaseICMS"), "3,6");
    EXPECT_EQ(estado("Item_Cupom001", "BaseICMS"), "5,4");
    EXPECT_EQ(estado("Aliquota03", "TotalDia"), "9");

    // The first subtotal moved the receipt on to payment, so a second one is refused and the
    // discount cannot be applied twice.
    EXPECT_EQ(Erro([&] { ecf->SubtotalizaCupom(plat::Decimal(), QByteArray()); }),
              "O Estado da Impressora nao é \"VENDA\" Cupom não Aberto");
}

TEST_F(NaoFiscalCupom, PaymentsSumAndChange)
{
    ativarComTabelas();
    ecf->AbreCupom();
    venda("1", "A", "04", "1", "9");
    // Neither paying nor closing is possible before the subtotal; each call names the state it
    // needs.
    EXPECT_EQ(Erro([&] { ecf->EfetuaPagamento(QStringLiteral("01"), D("1"), QByteArray(), false, 0); }),
              "O Estado da Impressora nao é \"PAGAMENTO\"");
    EXPECT_EQ(Erro([&] { ecf->FechaCupom(QByteArray(), 0); }),
              "O Estado da Impressora nao é \"PAGAMENTO\"Não houve SubTotal");
    ecf->SubtotalizaCupom(plat::Decimal(), QByteArray());
    impresso();

    // The form has to be given as it is indexed, "01". A bare "1" is not taken for it.
    EXPECT_EQ(Erro([&] { ecf->EfetuaPagamento(QStringLiteral("1"), D("1"), QByteArray(), false, 0); }),
              "Forma de Pagamento 1 Inválida");
    // Nothing is paid yet, 0,00 against 9,00, so the receipt cannot close. The failed call leaves
    // it ready for payments.
    EXPECT_EQ(Erro([&] { ecf->FechaCupom(QByteArray(), 0); }), "Total Pago é inferior ao Total do Cupom");
    // one payment over the total: no SOMA, the change expanded
    ecf->EfetuaPagamento(QStringLiteral("01"), D("10"), QByteArray(), false, 0);
    EXPECT_EQ(impresso(), QByteArray("DINHEIRO                                   10,00\r\n"
                                     "\x0ETROCO  R$           1,00\x14\r\n"));
    // 10,00 received less 1,00 of change leaves 9,00 in the drawer for this form.
    EXPECT_EQ(estado("Forma_Pagamento00", "TotalDia"), "9");
    // Once the total is covered another payment is refused before printing, otherwise the change
    // already on paper would no longer hold.
    EXPECT_EQ(Erro([&] { ecf->EfetuaPagamento(QStringLiteral("01"), D("1"), QByteArray(), false, 0); }),
              "Total pago já foi atingido Cupom deve ser encerrado");
    EXPECT_TRUE(impresso().isEmpty());
}

TEST_F(NaoFiscalCupom, FailedSaveAfterTheLinesRestoresRaisesAndKeepsTheFileEqualToMemory)
{
    ativarComTabelas();
    cupomDeDez();
    // Created after the receipt is set up, so the saves of the opening and of the two items are
    // not touched. Each fault below is armed again just before the call that has to meet it.
    GravadorFalho gravador;

    // an item printed whose save fails: the error reaches the sale road, the item is not in memory
    // nor in the file
    gravador.falhas = 1;
    EXPECT_NE(Erro([&] { venda("3", "C", "04", "1", "5"); }), "");
    // An item goes to paper before its save, so here the paper runs ahead of the state. That is
    // why memory must go back to two items and 10,00 instead of keeping 15,00.
    EXPECT_FALSE(impresso().isEmpty());
    EXPECT_EQ(ecf->GetNumUltItem(), 2);
    EXPECT_EQ(ecf->GetSubtotal(), D("10"));
    EXPECT_EQ(estado("Variaveis", "SubTotal"), "10");
    EXPECT_EQ(estado("Item_Cupom002", "Descricao"), "<ausente>");
    EXPECT_EQ(estado("Aliquota03", "TotalDia"), "10");

    // the subtotal and the payment likewise
    gravador.falhas = 1;
    // The discount had already been spread in memory when the save failed. The base of 4,00 below,
    // not 3,60, shows that the spreading was undone along with the state.
    EXPECT_NE(Erro([&] { ecf->SubtotalizaCupom(D("-1"), QByteArray()); }), "");
    EXPECT_EQ(ecf->GetEstado(), estVenda);
    EXPECT_EQ(estado("Variaveis", "Estado"), "3");
    EXPECT_EQ(estado("Item_Cupom000", "BaseICMS"), "4");

    // This time the save goes through, because a payment needs the receipt in the payment state.
    ecf->SubtotalizaCupom(plat::Decimal(), QByteArray());
    gravador.falhas = 1;
    // 20,00 on 10,00 would book both a payment and its change. Neither may remain, in the paid
    // total, in the form or in the file.
    EXPECT_NE(Erro([&] { ecf->EfetuaPagamento(QStringLiteral("01"), D("20"), QByteArray(), false, 0); }), "");
    EXPECT_EQ(ecf->GetTotalPago(), plat::Decimal());
    EXPECT_EQ(estado("Forma_Pagamento00", "TotalDia"), "0");
    EXPECT_EQ(estado("Pagamento_Cupom00", "PosFPG"), "<ausente>");

    // the route then cancels on the state it reads
    impresso();
    // The rate total comes out at exactly 0 only because the failures above left it at the 10,00
    // of the two items still held.
    ecf->CancelaCupom(0);
    EXPECT_EQ(ecf->GetEstado(), estLivre);
    EXPECT_EQ(estado("Aliquota03", "TotalDia"), "0");
}

TEST_F(NaoFiscalCupom, TotalsOfAnItemToTheCent)
{
    ativar();
    // Rounding goes to the nearest cent, and an exact half goes to the even one: 0,125 gives 0,12
    // but 0,135 gives 0,14. Truncation just drops the rest, towards zero for a negative too:
    // -0,135 gives -0,13.
    struct Caso {
        const char* qtd;
        const char* preco;
        const char* arredondado;
        const char* truncado;
    } casos[] = {
        {"1.5", "1.235", "1.85", "1.85"},     // 1,8525: below half a cent
        {"1", "0.125", "0.12", "0.12"},       // exactly half, even cent stays
        {"1", "0.135", "0.14", "0.13"},       // exactly half, odd cent goes up
        {"3", "0.335", "1.00", "1.00"},       // 1,005
        {"1", "0.1251", "0.13", "0.12"},      // above half
        {"0.001", "5.001", "0.00", "0.00"},   // 0,005001: nothing to speak of after the 5, even cent
        {"1", "-0.135", "-0.14", "-0.13"},    // a negative half goes away from zero on an odd cent
    };
    for (const Caso& c : casos) {
        // Set again in each row, since the row before leaves the driver truncating.
        ecf->SetArredondaItemMFD(true);
        EXPECT_EQ(ecf->CalculaTotalItem(D(c.qtd), D(c.preco)), D(c.arredondado)) << c.qtd << " x " << c.preco;
        ecf->SetArredondaItemMFD(false);
        EXPECT_EQ(ecf->CalculaTotalItem(D(c.qtd), D(c.preco)), D(c.truncado)) << c.qtd << " x " << c.preco;
    }
}

TEST_F(NaoFiscalCupom, DayRulesOnTheTestClock)
{
    ativar();
    // three documents in a row take COO 1, 2, 3; the first COO of the day moves only with a new day
    for (const char* coo : {"000001", "000002", "000003"}) {
        // The cancellation at the end of each round is of an open receipt and takes no number. If
        // it took one, the openings would read 1, 3, 5.
        ecf->AbreCupom();
        EXPECT_EQ(ecf->GetNumCupom(), QString::fromLatin1(coo));
        EXPECT_EQ(chave(QStringLiteral("Variaveis"), QStringLiteral("COOFinal")), QString::number(QString::fromLatin1(coo).toInt()));
        ecf->CancelaCupom(0);
    }
    EXPECT_EQ(estado("Variaveis", "COOInicial"), "0");
    EXPECT_EQ(ecf->GetEstado(), estLivre);

    // after midnight the day wants its Z, in memory and in the file
    relogio.definir(QDateTime(QDate(2026, 12, 15), QTime(0, 1)));
    // Asking for the state is what notices the new day and saves it, so this call comes before the
    // file is read.
    EXPECT_EQ(ecf->GetEstado(), estRequerZ);
    EXPECT_EQ(estado("Variaveis", "Estado"), "7");
    EXPECT_EQ(Erro([&] { ecf->AbreCupom(); }), "Redução Z de dia anterior não emitida.\n Imprima uma Redução Z para poder vender");
}

TEST_F(NaoFiscalCupom, BlockedDayAsksForAnXTheNextDayAndAClockBehindTheDayRefuses)
{
    ativar();
    // The driver holds its state file while active, so it lets go before the test writes to it.
    ecf->Desativar();
    {
        TVOZaECFArquivoIni ini(arquivoEstado());
        ini.Carregar();
        ini.WriteInteger(QStringLiteral("Variaveis"), QStringLiteral("Estado"), int(estBloqueada));
        ini.Gravar();
    }
    // A new driver has nothing in memory, so the state it shows can only come from the edited
    // file.
    criar();
    ativar();
    EXPECT_EQ(ecf->GetEstado(), estBloqueada);
    relogio.definir(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
    // A day that was already blocked turns into a request for an X, where a day still open turns
    // into a request for a Z.
    EXPECT_EQ(ecf->GetEstado(), estRequerX);
    EXPECT_EQ(estado("Variaveis", "Estado"), "8");

    ecf->Desativar();
    {
        TVOZaECFArquivoIni ini(arquivoEstado());
        ini.Carregar();
        // Back to free, or the state left from the previous step would refuse the sale before the
        // date is looked at.
        ini.WriteInteger(QStringLiteral("Variaveis"), QStringLiteral("Estado"), int(estLivre));
        ini.Gravar();
    }
    // the clock put back behind the movement day (14/12/2026)
    relogio.definir(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    criar();
    ativar();
    // The movement day was saved as 14/12/2026 at the first activation and the clock now says the
    // 13th. The refusal comes before the header, so no number, counter or state moves.
    EXPECT_EQ(Erro([&] { ecf->AbreCupom(); }),
              "Erro ! A Data da Impressora: 14/12/2026\u201A maior do que a Data atual: 13/12/2026");
    EXPECT_TRUE(impresso().isEmpty());
    EXPECT_EQ(ecf->GetNumCupom(), QStringLiteral("000000"));
    EXPECT_EQ(ecf->GetEstado(), estLivre);
    EXPECT_EQ(estado("Variaveis", "NumCCF"), "0");
}

TEST_F(NaoFiscalCupom, SummerTimeMarksTheHeaderAndIsSavedOnlyWhenItChanges)
{
    ativar();
    GravadorFalho gravador;
    // Already off, so nothing changes and nothing is saved. The recorder is created after the
    // activation, whose own saves are therefore not counted.
    ecf->MudaHorarioVerao(false);
    EXPECT_EQ(gravador.gravacoes, 0);
    ecf->MudaHorarioVerao(true);
    EXPECT_EQ(estado("Variaveis", "HorarioVerao"), "1");
    gravador.falhas = 1;
    // Without an argument the call changes the setting too, as the attempted save shows. When that
    // save fails the flag goes back to on, equal to the file.
    EXPECT_NE(Erro([&] { ecf->MudaHorarioVerao(); }), "");
    EXPECT_TRUE(ecf->GetHorarioVerao());

    ecf->AbreCupom();
    EXPECT_TRUE(impresso().contains("14/12/2026 10:30:00V                  COO:000001\r\n"));
    ecf->CancelaCupom(0);
    // The footer writes the year in two digits, unlike the header, and carries the same V after
    // the time.
    EXPECT_TRUE(impresso().contains("14/12/26 10:30:00V\r\n"));
}

TEST_F(NaoFiscalCupom, IdentityAndCounters)
{
    ativar();
    EXPECT_EQ(ecf->GetNumECF(), QStringLiteral("001"));
    // The serial number ends in the date and time of the first activation on the test clock,
    // 14/12/26 10:30:00, followed by a blank that is part of it.
    EXPECT_EQ(ecf->GetNumSerie(), QStringLiteral("VOZA01NF141226103000 "));
    EXPECT_EQ(ecf->GetNumCRO(), QStringLiteral("001"));
    EXPECT_EQ(ecf->GetNumCCF(), QStringLiteral("000000"));
    EXPECT_EQ(ecf->GetNumVersao(), QStringLiteral("0.9.0a"));
    EXPECT_EQ(ecf->GetSubModeloECF(), QStringLiteral("BETA"));
    EXPECT_EQ(ecf->GetUsuarioAtual(), QStringLiteral("0001"));
    EXPECT_EQ(ecf->GetDataHoraSB(), QDateTime(QDate(2004, 7, 19), QTime(8, 7)));
    EXPECT_EQ(ecf->GetCNPJ(), QStringLiteral("01.234.567/0001-22"));
    EXPECT_TRUE(ecf->GetArredonda());
    // Header lines are centred in 48 columns: 15 letters leave 33 blanks, 16 before and 17 after.
    EXPECT_TRUE(ecf->GetCliche().startsWith("                Nome da Empresa                 \r\n         Nome da Rua"));
}

}  // namespace
