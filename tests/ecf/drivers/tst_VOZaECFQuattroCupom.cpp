// The Quattro receipt, state, registers and tables on a scripted line, the commands compared with
// the literals of the protocol's layouts: the item and its discount (rounded or cut), the long
// description, the subtotal, the payment, the footer, the state from "28" and the registers, the
// cancellation's recovery and the closing of what is left open, the readings (and the fields that
// do not read), the tables and their reload after programming.
#include "PeerQuattro.h"

#include <VOZaECFTabelas.h>

#include <Bytes.h>

using namespace quattroteste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;

namespace {

using D = plat::Decimal;
// The value falhaDe gives when the action raised nothing. Comparing with it, rather than just
// making the call, makes an unexpected error show up as a failed comparison with its class and
// text.
const FalhaECF nenhuma{};

// Amounts are built from text so that 1.99 or 0.597 is exact and the expected digits do not depend
// on binary floating point.
D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

// The expected "01" for 3 units at 1.99: the code in 13 columns, the quantity in thousandths (3 →
// 0003000), the price in thousandths (1.99 → 000001990), twelve blanks and "~". `descricao` must
// come already padded or cut to 23 columns, as nothing is adjusted here; `extra` follows the rate
// and is left empty when there is no long description.
QByteArray item(const QByteArray& descricao, const QByteArray& extra = {})
{
    return "01" "789          " "0003000" "000001990" "            " "~" + descricao + "T01" + extra;
}

}  // namespace

// All the sales run on one `ecf`, so the rounding letter and the long-description setting chosen
// for one sale stay in force for the next. Moving a block changes what the ones after it expect.
TEST_F(FixtureQuattro, ItemDescontoDescricaoEUnidade)
{
    // Each sale with the commands it must send, answered as accepted.
    const auto vender = [&](const QString& descricao, const QString& unidade, const D& desconto, const QString& tipo,
                            std::initializer_list<QByteArray> esperados) {
        // The replies are scripted before the log is cleared: limpar drops what was recorded and
        // keeps the scripted answers, an order the other tests rely on too.
        aceitar(esperados);
        peer.limpar();
        ecf.VendeItem(QStringLiteral("789"), descricao, QStringLiteral("T01"), d("3"), d("1.99"), desconto, unidade, tipo,
                      QStringLiteral("D"), 0);
        // The whole vector is compared, so a missing discount, an extra command or a swapped order
        // fails, not just wrong text.
        EXPECT_EQ(enviados(), std::vector<QByteArray>(esperados));
    };
    // 10 % of 3 × 1.99, the printer rounding: 0.597 → 0.60.
    vender(QStringLiteral("REFRIGERANTE LATA"), {}, d("10"), QStringLiteral("%"),
           {item("REFRIGERANTE LATA      "), "02" "          " "000000000060"});
    // A value discount goes as it is; the unit after one blank.
    ecf.fsArredonda = 'N';
    // 17 letters, one blank and "UN" make 20 columns, and three blanks fill the 23. The 0.35 goes
    // in cents over twelve digits, with no percentage to work out and so nothing to round.
    vender(QStringLiteral("REFRIGERANTE LATA"), QStringLiteral("UN"), d("0.35"), QStringLiteral("$"),
           {item("REFRIGERANTE LATA UN   "), "02" "          " "000000000035"});

    // 29 characters: the 23rd is the "G" of "200G", the 24th a blank and "BARRA" the remainder, so
    // the cut falls exactly between words and each half can be checked by itself.
    const QString longa = QStringLiteral("CHOCOLATE AO LEITE 200G BARRA");
    // With the long description off, whatever passes column 23 is lost, and a unit has no room
    // left either: the sale with "KG" must send the same command as the one without it.
    ecf.SetDescricaoGrande(false);
    vender(longa, {}, {}, {}, {item("CHOCOLATE AO LEITE 200G")});
    vender(longa, QStringLiteral("KG"), {}, {}, {item("CHOCOLATE AO LEITE 200G")});
    // Now the remainder travels after the rate, in a field of 40 columns, without the blank that
    // separated it from the first 23.
    ecf.SetDescricaoGrande(true);
    vender(longa, {}, {}, {}, {item("CHOCOLATE AO LEITE 200G", QByteArray("BARRA").leftJustified(40, ' '))});
    // the unit only through the extra description
    vender(longa, QStringLiteral("KG"), {}, {}, {item("CHOCOLATE AO LEITE 200G", QByteArray("BARRA KG").leftJustified(40, ' '))});
    // A "}" in the description would end the frame there.
    ecf.SetDescricaoGrande(false);
    // Only the closing brace is replaced, by ")"; the opening one may stay. The replacement keeps
    // the length, so the padding to 23 is unaffected.
    vender(QStringLiteral("BOLO {FATIA}"), {}, {}, {}, {item("BOLO {FATIA)           ")});

    // The quantity's limit and the surcharge per item, before anything is sent.
    peer.limpar();
    // One thousandth above the limit is refused. The limit itself is accepted, as the sale of 9999
    // further down shows.
    EXPECT_EQ(falhaDe([&] {
                  ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T01"), d("9999.001"), d("1"), {},
                                {}, {}, {}, 0);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Quantidade deve ser inferior a 9999.")}));
    EXPECT_EQ(falhaDe([&] {
                  ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T01"), d("1"), d("1"), d("1"), {},
                                QStringLiteral("$"), QStringLiteral("A"), 0);
              }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("ECF Quattro não permite Acréscimo por Item")}));
    // Checked after both refusals, so it covers the two of them: neither may have put a command on
    // the line.
    EXPECT_TRUE(enviados().empty());
    // 9999 in thousandths is 9999000, which takes all seven digits of the quantity field.
    const QByteArray limite = "01" "1            " "9999000" "000001000" "            " "~" "X                      " "T01";
    aceitar({limite});
    EXPECT_EQ(falhaDe([&] {
                  ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("T01"), d("9999"), d("1"), {}, {}, {},
                                {}, 0);
              }),
              nenhuma);
    EXPECT_EQ(peer.vezes(limite), 1);
}

TEST_F(FixtureQuattro, AberturaSubtotalPagamentoERodape)
{
    // The text given and the command expected are built in the same loop. Each line that goes
    // takes a "0" and 40 columns, so eight of them after the "12" make 2 + 8 × 41 = 330 bytes.
    QByteArray rodape, comRodape = "12";
    for (int i = 0; i < 10; ++i) {
        const QByteArray linha = "LINHA " + QByteArray::number(i).rightJustified(3, '0');
        rodape += linha + "\n";
        if (i < 8)
            comRodape += "0" + linha.leftJustified(40, ' ');
    }
    // In the order of the calls below: a plain opening, an opening with the consumer's document
    // padded to 20, the discount of 1.50, the surcharge of 2.00, the payment of 10.00, a closing
    // without text, a closing with the footer, and item 7 cancelled. The zero subtotal has no
    // entry, because it sends nothing.
    const std::vector<QByteArray> esperados{"17",
                                            "1712345678909         ",
                                            "03" "          " "000000000150",
                                            "11  0000" "00000000200",
                                            "1001000000001000{TROCO {SEM)",
                                            "12",
                                            comRodape,
                                            "04007"};
    for (const QByteArray& c : esperados)
        aceitar({c});
    ecf.AbreCupom();
    // Set between the two openings, so that the first goes as a bare "17" and the second carries
    // the document and marks the consumer as sent.
    ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), {}, {});
    ecf.AbreCupom();
    EXPECT_TRUE(ecf.Consumidor()->Enviado());
    // The sign picks the command: a negative value goes as a "03" discount without its sign, a
    // positive one as an "11" surcharge.
    ecf.SubtotalizaCupom(d("-1.50"), {});
    ecf.SubtotalizaCupom(d("2"), {});
    // Cleared by hand, since the earlier subtotals may have set it already. The zero subtotal must
    // set it again although no command goes out; GetEstado takes this flag as the payment phase.
    ecf.fsFechando = false;
    ecf.SubtotalizaCupom(D(), {});
    EXPECT_TRUE(ecf.fsFechando);
    // The note follows a "{" of the command's own, and the "}" inside it becomes ")" so that it
    // cannot end the frame.
    ecf.EfetuaPagamento(QStringLiteral("01"), d("10"), "TROCO {SEM}", false, 0);
    ecf.FechaCupom("", 0);
    // Ten lines of ten: eight go.
    ecf.FechaCupom(rodape, 0);
    ecf.CancelaItemVendido(7);
    EXPECT_EQ(enviados(), esperados);
}

TEST_F(FixtureQuattro, EstadoPeloStatusEPelosRegistradores)
{
    // One row for each way out of GetEstado, from the earliest to the last. `lidos` is as
    // important as `estado`: it proves that reading stops at the first register that decides. A
    // blocked printer costs one command and a free one four, while `fechando` already set gives
    // payment without asking "5608".
    const struct {
        QByteArray r28, r5608, r5606, r5605;
        bool fechando;
        TVOZaECFEstado estado;
        std::vector<QByteArray> lidos;
    } casos[] = {
        {status28('F', "000000000000", "000000000000", 'N'), {}, {}, {}, false, estRequerZ, {"28"}},
        {status28('N', "000000000000", "000000000000", 'N'), {}, {}, {}, false, estRequerX, {"28"}},
        {status28('S'), {}, {}, {}, false, estBloqueada, {"28"}},
        {status28(), {}, {}, {}, true, estPagamento, {"28"}},
        {status28(), ".+08SN}", {}, {}, false, estPagamento, {"28", "5608"}},
        {status28(), ".+08NN}", ".+06SSN}", {}, false, estVenda, {"28", "5608", "5606"}},
        {status28(), ".+08NN}", ".+06SNS}", {}, false, estRelatorio, {"28", "5608", "5606"}},
        {status28(), ".+08NN}", ".+06NNN}", ".+05S}", false, estRelatorio, {"28", "5608", "5606", "5605"}},
        {status28(), ".+08NN}", ".+06NNN}", ".+05N}", false, estLivre, {"28", "5608", "5606", "5605"}},
        // no "!": the state read before
        {".+0000}", {}, {}, {}, false, estLivre, {"28"}},
    };
    // The rows share one `ecf` and their order matters: the last one expects the state kept from
    // the row before it, which is estLivre.
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.estado));
        peer.limpar();
        peer.quando("28", c.r28);
        // An empty reply means that the register must not be read in that row. Scripts of earlier
        // rows stay in place, so an unwanted read is caught by the list of commands, not by a
        // missing answer.
        if (!c.r5608.isEmpty())
            peer.quando("5608", c.r5608);
        if (!c.r5606.isEmpty())
            peer.quando("5606", c.r5606);
        if (!c.r5605.isEmpty())
            peer.quando("5605", c.r5605);
        ecf.fsFechando = c.fechando;
        EXPECT_EQ(ecf.GetEstado(), c.estado);
        // comandos includes the register reads, which enviados leaves out; here the reads are the
        // very thing under test.
        EXPECT_EQ(peer.comandos(), c.lidos);
    }
}

// The closing that ends each cancellation looks at two registers: "5605" with S means an open
// report, ended by "08", and "5606" with an open receipt ends it by "12". Each part below opens a
// different one, so the last command tells which branch ran.
TEST_F(FixtureQuattro, CancelamentoRecuperaOPagamentoEFechaOQueFicou)
{
    // Refused while in payment: paid with "01" for the subtotal, closed, cancelled again; then the
    // report and the receipt left open are closed.
    peer.quando("05", {".-0001TOTALIZADO 59}", ".+0003}"});
    // S in "5608" puts the printer in the payment phase, the one state in which a refused "05" is
    // followed by the recovery.
    peer.quando("5608", ".+08SN}");
    // The subtotal and what remains to be paid are both 12.34, and this is the amount the
    // recovery's payment must carry: "10", method "01", 000000001234.
    peer.quando("28", status28('N', "000000001234", "000000001234"));
    aceitar({"1001000000001234", "12", "08"});
    peer.quando("5605", ".+05S}");
    peer.quando("5606", ".+06NNN}");
    EXPECT_EQ(falhaDe([&] { ecf.CancelaCupom(0); }), nenhuma);
    // The first "05" is the refused one and the second the retry; the "08" comes from the closing.
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"05", "1001000000001234", "12", "05", "08"}));

    // The second refusal is the one raised, and the closing still runs.
    peer.limpar();
    // A single reply answers both attempts, so the retry fails too. The error raised carries the
    // driver's text for code 50, not the printer's words.
    peer.quando("05", ".-0001NAO CANCELA 50}");
    peer.quando("5605", ".+05N}");
    peer.quando("5606", ".+06SSN}");
    EXPECT_EQ(falhaDe([&] { ecf.CancelaCupom(0); }), erroQuattro(QStringLiteral("Não existe cupom a cancelar.")));
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"05", "1001000000001234", "12", "05", "12"}));

    // Refused outside the payment: no recovery, the refusal raised after the closing.
    peer.limpar();
    peer.quando("5608", ".+08NN}");
    peer.quando("5606", ".+06NNN}");
    peer.quando("28", status28());
    EXPECT_EQ(falhaDe([&] { ecf.CancelaCupom(0); }), erroQuattro(QStringLiteral("Não existe cupom a cancelar.")));
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"05"}));
    // Once to find out the state, where "5605" is the last register read, and once in the closing,
    // where it is the first.
    EXPECT_EQ(peer.vezes("5605"), 2);

    // Nothing open: the closing only reads.
    peer.limpar();
    ecf.FechaRelatorio();
    EXPECT_EQ(peer.comandos(), (std::vector<QByteArray>{"5605", "5606"}));
}

TEST_F(FixtureQuattro, Leituras)
{
    // Subtotal 20.00, 5.00 still to pay, summer time on, 12 items. Several getters below take
    // their answer from this one reply.
    peer.quando("28", status28('N', "000000002000", "000000000500", 'S', 'S', "0012"));
    peer.quando("5608", ".+08SN}");
    peer.quando("5609", ".+090123}");
    peer.quando("5601", ".+010042}");
    peer.quando("5602", ".+020003}");
    peer.quando("5603", ".+03QT0123}");
    peer.quando("27", ".+C001}");
    // Offsets here count from 0, unlike those given to `pagina`. The filler is "0", so any field
    // not replaced reads as zero, and each value put in is different, so a getter reading the
    // wrong column cannot pass.
    QByteArray c1 = QByteArray(".+C0010").leftJustified(124, '0');
    c1.replace(7, 6, "191226");
    c1.replace(13, 4, "0040");
    c1.replace(19, 17, "00000000001234567");
    c1.replace(44, 12, "000000009999");
    // The cancellations are spread over two fields: 1.00 here and 0.50 in the next one add up to
    // the 1.50 expected from GetTotalCancelamentos.
    c1.replace(60, 12, "000000000100");
    c1.replace(76, 12, "000000000050");
    c1.replace(92, 12, "000000000025");
    c1.replace(120, 4, "0077");
    peer.quando("271", c1 + "}");
    QByteArray ta = QByteArray(".+T00A0").leftJustified(103, ' ');
    ta.replace(7, 22, QByteArray("12.345.678/0001-95").leftJustified(22, ' '));
    ta.replace(29, 21, QByteArray("110.042.490.114").leftJustified(21, ' '));
    // A slot filled with dashes is an empty one. The CNPJ has 22 columns and the IE 21 in each
    // slot.
    ta.replace(60, 22, QByteArray(22, '-'));
    ta.replace(82, 21, QByteArray(21, '-'));
    peer.quando("29A", ta + "}");

    EXPECT_EQ(ecf.GetDataHora(), QDateTime(QDate(2026, 12, 20), QTime(10, 5)));
    EXPECT_EQ(ecf.GetNumUltItem(), 12);
    EXPECT_EQ(ecf.GetSubtotal(), d("20.00"));
    EXPECT_TRUE(ecf.GetHorarioVerao());
    // Not a field of its own: the subtotal less what remains, 20.00 − 5.00.
    EXPECT_EQ(ecf.GetTotalPago(), d("15.00"));
    // The printer answers four digits and the driver pads them to six, as it does with the CCF
    // (0077 → 000077); the CRZ and the CRO keep their four.
    EXPECT_EQ(ecf.GetNumCupom(), QStringLiteral("000123"));
    EXPECT_EQ(ecf.GetNumCRZ(), QStringLiteral("0042"));
    EXPECT_EQ(ecf.GetNumCRO(), QStringLiteral("0003"));
    EXPECT_EQ(ecf.GetNumSerie(), QStringLiteral("QT0123"));
    EXPECT_EQ(ecf.GetNumECF(), QStringLiteral("0001"));
    EXPECT_EQ(ecf.GetDataMovimento().date(), QDate(2026, 12, 19));
    EXPECT_EQ(ecf.GetNumCOOInicial(), QStringLiteral("0040"));
    EXPECT_EQ(ecf.GetGrandeTotal(), d("12345.67"));
    EXPECT_EQ(ecf.GetVendaBruta(), d("99.99"));
    EXPECT_EQ(ecf.GetTotalCancelamentos(), d("1.50"));
    EXPECT_EQ(ecf.GetTotalDescontos(), d("0.25"));
    EXPECT_EQ(ecf.GetNumCCF(), QStringLiteral("000077"));
    // Cleared so that the check after the two getters counts their reads alone: each asks for page
    // A by itself, nothing being kept between them.
    peer.limpar();
    EXPECT_EQ(ecf.GetCNPJ(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(ecf.GetIE(), QStringLiteral("110.042.490.114"));
    // the second slot of page A was empty: no further page
    EXPECT_EQ(peer.comandos(), (std::vector<QByteArray>{"29A", "29A"}));

    // Outside the payment phase only "5608"; a remainder above the subtotal pays nothing.
    peer.limpar();
    peer.quando("5608", ".+08NN}");
    EXPECT_EQ(ecf.GetTotalPago(), D());
    EXPECT_EQ(peer.comandos(), (std::vector<QByteArray>{"5608"}));
    peer.quando("5608", ".+08SN}");
    // 5.00 − 20.00 would be −15.00; the result stops at zero.
    peer.quando("28", status28('N', "000000000500", "000000002000"));
    EXPECT_EQ(ecf.GetTotalPago(), D());
    // Without "!" nothing is read; a coupon number that is not there is six blanks.
    peer.quando("28", ".+0000}");
    EXPECT_FALSE(ecf.GetDataHora().isValid());
    EXPECT_EQ(ecf.GetSubtotal(), D());
    EXPECT_FALSE(ecf.GetHorarioVerao());
    peer.quando("5609", ".-0001ERRO 1}");
    EXPECT_EQ(falhaDe([&] { ecf.GetNumCupom(); }), erroQuattro(QStringLiteral("ERRO 1")));
    // An accepted reply, but headed 10 where "5609" answers with 09, so the number is not found in
    // it.
    peer.quando("5609", ".+10S}");
    EXPECT_EQ(ecf.GetNumCupom(), QStringLiteral("      "));

    // A count or a date that does not read is no answer.
    peer.quando("28", status28('N', "000000000000", "000000000000", 'S', 'N', "0A12"));
    EXPECT_EQ(falhaDe([&] { ecf.GetNumUltItem(); }), erroQuattro(QStringLiteral("Resposta inválida: 0A12")));
    // Day 32 of month 13: six digits in the right place that make no date. The error quotes them,
    // whereas a reply without "!" gives an invalid date and raises nothing.
    peer.quando("28", ".+0000!3213261005N}");
    EXPECT_EQ(falhaDe([&] { ecf.GetDataHora(); }), erroQuattro(QStringLiteral("Resposta inválida: 321326")));

    // The rounding letter is asked until the printer answers it, then kept.
    peer.limpar();
    peer.quando("5610", ".-0001ERRO 1}");
    EXPECT_EQ(falhaDe([&] { ecf.GetArredonda(); }), erroQuattro(QStringLiteral("ERRO 1")));
    peer.quando("5610", ".+10N}");
    EXPECT_FALSE(ecf.GetArredonda());
    EXPECT_FALSE(ecf.GetArredonda());
    // Three calls, two questions: the refused one left nothing kept, and the third call used the
    // letter from the second.
    EXPECT_EQ(peer.vezes("5610"), 2);
    // The drawer and the paper.
    peer.quando("22", ".+G000}");
    EXPECT_FALSE(ecf.GetGavetaAberta());
    peer.quando("22", ".+G001}");
    EXPECT_TRUE(ecf.GetGavetaAberta());
    peer.quando("23", ".+0005}");
    EXPECT_TRUE(ecf.GetPoucoPapel());
}

namespace {

// A page with `dados` from position `de`.
QByteArray pagina(const QByteArray& cabeca, int de, const QByteArray& dados)
{
    // `de` counts from 1, so de − 1 characters come before `dados`. leftJustified does not cut,
    // and a heading longer than that would push the data to the right; the headings used have 7
    // characters and the lowest `de` is 8, which just fits.
    return QByteArray(cabeca).leftJustified(de - 1, ' ') + dados + "}";
}

}  // namespace

// The pages are shared between tables: rates take four records of "293", seven of "294" and four
// of "295", and the payment names of 15 columns start in "295" right after them. A change to the
// script of "295" therefore touches both tables.
TEST_F(FixtureQuattro, TabelasEARecargaAposProgramar)
{
    // Rates: records of 16 from position 49 of "293"; one numbered 00 and one of type X are skipped.
    const QByteArray taxas = QByteArray("T01     1800    ") + "T00     0700    " + "X02     0700    " + "S03     0500    ";
    peer.quando("293", pagina(".+T0030", 49, taxas));
    peer.quando("294", pagina(".+T0040", 8, QByteArray(112, ' ')));
    peer.quando("295", pagina(".+T0050", 8, QByteArray(64, ' ') + QByteArray("Dinheiro").leftJustified(15) +
                                                 QByteArray("$Cartao").leftJustified(15) + QByteArray(15, ' ')));
    peer.quando("296", pagina(".+T0060", 8, QByteArray(105, ' ')));
    ecf.CarregaAliquotas();
    TVOZaECFAliquotas* a = ecf.Aliquotas();
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ(a->GetObject(0)->Indice, QStringLiteral("T01"));
    EXPECT_EQ(a->GetObject(0)->Aliquota, d("18"));
    EXPECT_EQ(a->GetObject(1)->Indice, QStringLiteral("S03"));
    EXPECT_EQ(a->GetObject(1)->Aliquota, d("5"));
    EXPECT_EQ(a->GetObject(1)->Tipo(), QLatin1Char('S'));

    // Totals: the first record from 95 of "272"; a rate without a record takes 0.
    peer.quando("272", pagina(".+C0020", 95, "T01000000001050"));
    // A refused page fails the whole reading of totals. The same pages are then accepted with
    // nothing in them, which is no error.
    peer.quando("273", ".-0001ERRO 1}");
    peer.quando("274", ".-0001ERRO 1}");
    peer.quando("275", ".-0001ERRO 1}");
    EXPECT_EQ(falhaDe([&] { ecf.LerTotaisAliquota(); }), erroQuattro(QStringLiteral("ERRO 1")));
    peer.quando("273", ".+C}");
    peer.quando("274", ".+C}");
    peer.quando("275", ".+C}");
    ecf.LerTotaisAliquota();
    EXPECT_EQ(a->GetObject(0)->Total, d("10.50"));
    EXPECT_EQ(a->GetObject(1)->Total, D());

    // "TT" + 1 is T01, "S" + 3 is S03; "F" and "N" have no entry.
    const struct {
        QString codigo, reescrito;
        bool achada;
    } codigos[] = {{QStringLiteral("TT1"), QStringLiteral("T01"), true}, {QStringLiteral("T1"), QStringLiteral("T01"), true},
                   {QStringLiteral("S3"), QStringLiteral("S03"), true},   {QStringLiteral("F"), QStringLiteral("F  "), false},
                   {QStringLiteral("N"), QStringLiteral("N  "), false}};
    for (const auto& c : codigos) {
        // A copy, because AchaICMSAliquota rewrites its argument to the three-column index, even
        // when it finds no rate.
        QString codigo = c.codigo;
        EXPECT_EQ(ecf.AchaICMSAliquota(codigo) != nullptr, c.achada) << c.codigo.toStdString();
        EXPECT_EQ(codigo, c.reescrito);
    }
    // An index the printer does not hold finds nothing.
    QString ss2 = QStringLiteral("SS2");
    EXPECT_EQ(ecf.AchaICMSAliquota(ss2), nullptr);
    EXPECT_EQ(ss2, QStringLiteral("S02"));
    // An empty code raises instead of returning nullptr, so callers have two kinds of "not found"
    // to handle.
    QString vazia;
    EXPECT_EQ(falhaDe([&] { ecf.AchaICMSAliquota(vazia); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Aliquota inválida: ")}));

    // Programming: the first free number, the type upper-cased.
    peer.quando("293", pagina(".+T0030", 49, QByteArray("T01     1800    T02     1200    T03     0700    S04     0500    ")));
    // 01 to 04 are taken, T and S sharing one numbering, so the new rate is 05. The list loaded
    // earlier held just 01 and 03 and would have given 02: the number has to come from pages read
    // again at programming time.
    aceitar({"33T051800"});
    ecf.ProgramaAliquota(d("18"), QLatin1Char('t'), {});
    // No scripted page holds T05, so the driver adds the entry itself once the command is
    // accepted.
    EXPECT_EQ(ecf.Aliquotas()->GetObject(ecf.Aliquotas()->Count() - 1)->Indice, QStringLiteral("T05"));
    EXPECT_EQ(peer.vezes("33T051800"), 1);
    QByteArray cheia;
    // 15 records of 16 bytes fill every slot, cut at 64, 112 and 64 bytes to match the three
    // pages.
    for (int i = 1; i <= 15; ++i)
        cheia += "T" + QByteArray::number(i).rightJustified(2, '0') + "     1800    ";
    peer.quando("293", pagina(".+T0030", 49, cheia.left(64)));
    peer.quando("294", pagina(".+T0040", 8, cheia.mid(64, 112)));
    peer.quando("295", pagina(".+T0050", 8, cheia.mid(176, 64)));
    EXPECT_EQ(falhaDe([&] { ecf.ProgramaAliquota(d("7"), QLatin1Char('T'), {}); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Não há espaço para programar novas Aliquotas")}));

    // Payment methods: the "$" kept, with a linked receipt; programming reloads from the printer.
    peer.quando("295", pagina(".+T0050", 8, QByteArray(64, ' ') + QByteArray("Dinheiro").leftJustified(15) +
                                                 QByteArray("$Cartao").leftJustified(15) + QByteArray(15, ' ')));
    ecf.CarregaFormasPagamento();
    ASSERT_EQ(ecf.FormasPagamento()->Count(), 2);
    EXPECT_EQ(ecf.FormasPagamento()->GetObject(1)->Indice, QStringLiteral("02"));
    EXPECT_EQ(ecf.FormasPagamento()->GetObject(1)->Descricao, QStringLiteral("$Cartao"));
    EXPECT_TRUE(ecf.FormasPagamento()->GetObject(1)->PermiteVinculado);
    EXPECT_FALSE(ecf.FormasPagamento()->GetObject(0)->PermiteVinculado);
    aceitar({"37$Ticket        "});
    // The new name is put second and pushes "$Cartao" to 03. Had the driver just appended it to
    // its own list, the order checked below would be different.
    peer.quando("295", pagina(".+T0050", 8, QByteArray(64, ' ') + QByteArray("Dinheiro").leftJustified(15) +
                                                 QByteArray("$Ticket").leftJustified(15) + QByteArray("$Cartao").leftJustified(15)));
    QString descricao = QStringLiteral("Ticket");
    ecf.ProgramaFormaPagamento(descricao, true, {});
    // The caller's text is changed too: "$" in front for the linked receipt, then blanks up to 15
    // columns.
    EXPECT_EQ(descricao, QStringLiteral("$Ticket        "));
    ASSERT_EQ(ecf.FormasPagamento()->Count(), 3);
    EXPECT_EQ(ecf.FormasPagamento()->GetObject(1)->Descricao, QStringLiteral("$Ticket"));
    EXPECT_EQ(ecf.FormasPagamento()->GetObject(2)->Indice, QStringLiteral("03"));
    // These records carry no index and match the methods by position: 7.00 for the first, 3.00 for
    // the second. The third has none and takes 0.
    peer.quando("275", pagina(".+C0050", 8, "0000000000000700" "0000000000000300"));
    peer.quando("276", ".+C}");
    ecf.LerTotaisFormaPagamento();
    EXPECT_EQ(ecf.FormasPagamento()->GetObject(0)->Total, d("7.00"));
    EXPECT_EQ(ecf.FormasPagamento()->GetObject(2)->Total, D());

    // Vouchers: numbered from 11; a page that fails leaves the list as it was.
    peer.quando("297", pagina(".+T0070", 8, QByteArray("-SANGRIA").leftJustified(15) + QByteArray(15, '-') +
                                                 QByteArray("+SUPRIMENTO").leftJustified(15)));
    peer.quando("298", pagina(".+T0080", 8, QByteArray(120, '-')));
    peer.quando("299", pagina(".+T0090", 8, QByteArray(60, '-')));
    ecf.CarregaComprovantesNaoFiscais();
    TVOZaECFComprovantesNaoFiscais* v = ecf.ComprovantesNaoFiscais();
    ASSERT_EQ(v->Count(), 2);
    EXPECT_EQ(v->GetObject(1)->Indice, QStringLiteral("13"));
    EXPECT_EQ(v->GetObject(1)->Descricao, QStringLiteral("+SUPRIMENTO"));
    peer.quando("298", ".-0001ERRO 1}");
    EXPECT_EQ(falhaDe([&] { ecf.CarregaComprovantesNaoFiscais(); }), erroQuattro(QStringLiteral("ERRO 1")));
    peer.quando("298", ".+X}");
    ecf.CarregaComprovantesNaoFiscais();
    EXPECT_EQ(ecf.ComprovantesNaoFiscais()->Count(), 2);
    // A type outside the three accepted is refused with the list of valid ones; an empty type, as
    // in the call further down, goes as "+".
    EXPECT_EQ(falhaDe([&] {
                  QString t = QStringLiteral("TROCO");
                  ecf.ProgramaComprovanteNaoFiscal(t, QStringLiteral("*"), {});
              }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Os Tipos válidos para Quattro são:\r\n&  Criaçao de um novo Grupo (Titulo)\r\n"
                                       "+  Entrada de Recursos\r\n-  Saida de Recursos")}));
    aceitar({"38N+TROCO         "});
    peer.quando("298", pagina(".+T0080", 8, QByteArray("+TROCO").leftJustified(15) + QByteArray(105, '-')));
    QString troco = QStringLiteral("TROCO");
    ecf.ProgramaComprovanteNaoFiscal(troco, {}, {});
    ASSERT_EQ(ecf.ComprovantesNaoFiscais()->Count(), 3);
    // "297" covers eight slots, 11 to 18, so the first slot of "298" is 19.
    EXPECT_EQ(ecf.ComprovantesNaoFiscais()->GetObject(2)->Indice, QStringLiteral("19"));
    // Four digits of counter and twelve of value: 0002 is two receipts, 000000001000 is 10.00.
    peer.quando("276", pagina(".+C0060", 56, "0002000000001000"));
    peer.quando("277", ".+C}");
    peer.quando("278", ".+C}");
    peer.quando("279", ".+C}");
    ecf.LerTotaisComprovanteNaoFiscal();
    EXPECT_EQ(ecf.ComprovantesNaoFiscais()->GetObject(0)->Contador, 2);
    EXPECT_EQ(ecf.ComprovantesNaoFiscais()->GetObject(0)->Total, d("10.00"));
    EXPECT_EQ(ecf.ComprovantesNaoFiscais()->GetObject(2)->Total, D());
}
