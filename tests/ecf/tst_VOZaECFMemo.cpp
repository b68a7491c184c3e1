// The component's journal copy over a driver that records what reaches it: nothing read from the
// printer without a memo or the event, the layout read from MemoParams (and never from a file), the
// block step in plain text and in HTML, the <code> tags, and whole documents in both forms compared
// with texts written from the layout rules.
#include <Relogio.h>
#include <VOZaECF.h>
#include <VOZaECFMemo.h>
#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

namespace {

using D = plat::Decimal;

// Blocks compared as one readable text, so a failure shows the lines.
std::string ver(const QStringList& l)
{
    // A CR LF inside a block is shown as a visible mark and a line break, while a new block starts
    // with a bar. One block of two lines therefore never compares equal to two blocks of one line.
    return l.join(QStringLiteral("\n|")).replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n\n")).toStdString();
}
std::string ver(const QString& t)
{
    return ver(QStringList{t});
}
// The preprocessor splits arguments at commas inside braces, so a list of several elements has to
// be wrapped in parentheses when it is passed here.
#define EXPECT_TEXTOS(a, b) EXPECT_EQ(ver(a), ver(b))

D dec(const char16_t* t)
{
    // Fractions are given as text so that a value such as 2.999 does not pass through binary
    // floating point on its way to the decimal type.
    return D::deTexto(t);
}

// A printer with the rate 18% at "01", two payment forms and one CNF kind; it keeps its own
// subtotal and paid total, and writes down every operation and every reading.
class DriverMemo : public TVOZaECFClass {
public:
    explicit DriverMemo(QObject* dono) : TVOZaECFClass(dono)
    {
        fpModeloStr = QStringLiteral("Memo");
        fpColunas = 48;
        fpNumMaxLinhasRodape = 8;
        // The component holds the driver it gets from the factory, so this pointer is the tests'
        // way to reach it.
        ultimo = this;
    }
    ~DriverMemo() override
    {
        if (ultimo == this)
            ultimo = nullptr;
    }
    static inline DriverMemo* ultimo = nullptr;

    // Operations and readings share one list, the readings marked "lê ", because the tests check
    // the order between the two and not just their presence.
    QStringList envios;
    // Moved by the operations themselves: free, selling, paying, free again. The blocks of a
    // cancellation depend on where it stands, so an override that forgot to move it would change
    // the expected journal.
    TVOZaECFEstado estado = estLivre;
    // Kept here because the journal asks the printer for them. They survive the closing and go
    // back to zero when the next receipt or non-fiscal receipt opens.
    D subtotal, pago;
    // Goes up by one with each closed receipt. Tests that expect a given number set it right
    // before the step they check.
    int coo = 123;
    bool arredonda = true;
    // Makes every reading throw while the operations go on working, which separates a failed
    // reading from a failed command.
    bool falharLeitura = false;

    void CarregaAliquotas() override
    {
        // The base loading runs first, since the table is used right after it; the rate is then
        // added to what it left.
        TVOZaECFClass::CarregaAliquotas();
        auto* a = fpAliquotas->New();
        a->Indice = QStringLiteral("01");
        a->Aliquota = D(18);
    }
    void CarregaFormasPagamento() override
    {
        TVOZaECFClass::CarregaFormasPagamento();
        auto* f = fpFormasPagamentos->New();
        f->Indice = QStringLiteral("01");
        f->Descricao = QStringLiteral("DINHEIRO");
        auto* g = fpFormasPagamentos->New();
        g->Indice = QStringLiteral("02");
        // The "&" is there for the HTML test, where the name must come out as "CARTAO &amp; CIA".
        g->Descricao = QStringLiteral("CARTAO & CIA");
    }
    void CarregaComprovantesNaoFiscais() override
    {
        TVOZaECFClass::CarregaComprovantesNaoFiscais();
        auto* c = fpComprovantesNaoFiscais->New();
        c->Indice = QStringLiteral("01");
        c->Descricao = QStringLiteral("SUPRIMENTO");
    }
    void leitura(const char* nome)
    {
        // Recorded before the throw, so a reading that fails still appears in the list.
        envios << QStringLiteral("lê ") + QString::fromUtf8(nome);
        if (falharLeitura)
            throw EVOZaECFErro(QStringLiteral("Sem resposta"));
    }
    D GetSubtotal() override
    {
        leitura("Subtotal");
        return subtotal;
    }
    D GetTotalPago() override
    {
        leitura("TotalPago");
        return pago;
    }
    TVOZaECFEstado GetEstado() override
    {
        leitura("Estado");
        return estado;
    }
    QString GetNumCupom() override
    {
        leitura("NumCupom");
        // Filled with zeros to six digits: 123 is returned as "000123", the form the header and
        // the cancellations print.
        return QString::number(coo).rightJustified(6, QLatin1Char('0'));
    }
    QString GetNumSerie() override
    {
        leitura("NumSerie");
        return QStringLiteral("BE0123456789");
    }
    QString GetNumECF() override
    {
        leitura("NumECF");
        return QStringLiteral("001");
    }
    QString GetNumSerieMFD() override
    {
        leitura("NumSerieMFD");
        return QStringLiteral("MFD99");
    }
    bool GetArredonda() override
    {
        leitura("Arredonda");
        return arredonda;
    }
    void IdentificaOperador(const QString&) override {}
    // Opening is allowed in any state, so a test may open a receipt without first tidying up after
    // the one before.
    bool TestaPodeAbrirCupom() override { return true; }
    void AbreCupom() override
    {
        envios << QStringLiteral("AbreCupom");
        estado = estVenda;
        // Without this reset the next receipt would start from the totals of the last one, and its
        // journal total would be too high.
        subtotal = pago = D();
    }
    void VendeItem(const QString& c, const QString&, const QString&, const D& q, const D& v, const D& da,
                   const QString&, const QString& t, const QString&, int) override
    {
        envios << "VendeItem " + c;
        // Rounded to cents by the same flag that GetArredonda reports, so that the printer's
        // subtotal and the journal's item totals agree. 1.5 x 2.999 is 4.4985: rounding gives
        // 4.50, truncation would give 4.49.
        D total = (q * v).arredondado(2, arredonda ? D::Arredondamento::MeioParaPar : D::Arredondamento::Truncar);
        // A percentage is taken on the rounded total, itself to two decimals: 10% of 4.50 is 0.45,
        // leaving 4.05. With any other type the amount is subtracted as it stands. The letter for
        // discount or surcharge is not looked at here.
        if (da.sinal() > 0)
            total -= t == QLatin1String("%") ? (total * da).dividido(D(100), 2) : da;
        subtotal += total;
    }
    void CancelaItemVendido(int n) override { envios << "CancelaItemVendido " + QString::number(n); }
    void SubtotalizaCupom(const D& v, const QByteArray&) override
    {
        envios << QStringLiteral("SubtotalizaCupom");
        // The adjustment carries its own sign: -1 takes 11.05 down to 10.05. A reading made after
        // this point already includes it.
        subtotal += v;
        estado = estPagamento;
    }
    void EfetuaPagamento(const QString& c, const D& v, const QByteArray&, bool, int) override
    {
        envios << "EfetuaPagamento " + c;
        // Not limited to the subtotal: 5 and 10 add up to 15 against 10.05, and the excess becomes
        // the change in the journal.
        pago += v;
    }
    void FechaCupom(const QByteArray&, int) override
    {
        envios << QStringLiteral("FechaCupom");
        estado = estLivre;
        ++coo;
    }
    void CancelaCupom(int) override
    {
        envios << QStringLiteral("CancelaCupom");
        // A closed receipt is cancelled without a net change in the counter, since one is taken
        // off here and put back below. Cancelling an open one moves it on by one: from 123, the
        // counter ends at 124.
        if (estado == estLivre)
            --coo;
        estado = estLivre;
        ++coo;
    }
    void AbreNaoFiscal(const QString&, const QString&, const QString&) override
    {
        envios << QStringLiteral("AbreNaoFiscal");
        estado = estNaoFiscal;
        // Same reset as for a fiscal receipt. A non-fiscal receipt opened and cancelled without
        // items therefore has the value 0,00.
        subtotal = pago = D();
    }
    void RegistraItemNaoFiscal(const QString&, const D& v, const QByteArray&) override
    {
        envios << QStringLiteral("RegistraItemNaoFiscal");
        subtotal += v;
    }
    void SubtotalizaNaoFiscal(const D& v, const QByteArray&) override
    {
        envios << QStringLiteral("SubtotalizaNaoFiscal");
        // The state stays at non-fiscal here, unlike the fiscal subtotal, which moves on to
        // payment.
        subtotal += v;
    }
    void EfetuaPagamentoNaoFiscal(const QString&, const D& v, const QByteArray&, bool) override
    {
        envios << QStringLiteral("EfetuaPagamentoNaoFiscal");
        pago += v;
    }
    void FechaNaoFiscal(const QByteArray&, int) override
    {
        envios << QStringLiteral("FechaNaoFiscal");
        estado = estLivre;
        ++coo;
    }
    // Leaves the state as it is. A test that wants the receipt treated as closed has to set the
    // state itself.
    void CancelaNaoFiscal() override { envios << QStringLiteral("CancelaNaoFiscal"); }
    int EstornaCCD(bool) override
    {
        envios << QStringLiteral("EstornaCCD");
        // The counter jumps by the same two documents that are returned. A number read after the
        // reversal would be 92 where the test expects 90, so the order of reading and command
        // shows in the result.
        coo += 2;
        return 2;
    }
    void FechaRelatorio() override
    {
        envios << QStringLiteral("FechaRelatorio");
        // The state changes only if a report was open. That difference is what decides whether the
        // journal gets a footer.
        if (estado == estRelatorio)
            estado = estLivre;
    }
    void Ativar() override { envios << QStringLiteral("Ativar"); }
    void AbreBilhetePassagem(const QString&, const QString&, const QString&, const QString&, const QDateTime&,
                             const QString&, const QString&, TVOZaECFTipoBilhete, const QString&, const QString&,
                             const QString&, const QString&) override
    {
        envios << QStringLiteral("AbreBilhetePassagem");
        estado = estVenda;
    }
    // Does not touch the subtotal and leaves no entry: the tests look at the journal's line for
    // this operation and not at the totals after it.
    void DescontoAcrescimoItemAnterior(const D&, const QString&, const QString&, int) override {}
    void CancelaItemVendidoParcial(int, const D&) override {}
    void AbreRelatorioGerencial(int) override { estado = estRelatorio; }
    void LinhaRelatorioGerencial(const QByteArray&, int) override {}
    // Opens a protected flag to the tests, under which the journal itself adds the consumer's
    // lines before the closing.
    void consumidorNoRodape() { fpIdentificaConsumidorRodape = true; }
    void PulaLinhas(int) override { envios << QStringLiteral("PulaLinhas"); }
};

class VOZaECFMemo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixed clock comes first, so that whatever is dated from here on reads 20/12/2026
        // 10:30:00.
        plat::DefinirRelogio(&relogio);
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverMemo>(dono); });
        ecf.SetModelo(ecfBematech);
        // Three decimals are allowed for price and quantity, yet the journal shows the third of a
        // price only when it is needed: 3.5 prints as 3,50 and 2.999 as 2,999. A whole quantity
        // prints without decimals, 2, and a fractional one with three, 1,500.
        ecf.SetDecimaisPreco(3);
        ecf.SetDecimaisQtd(3);
        // the tables read beforehand: what follows is only the operations' own traffic
        ecf.Aliquotas();
        ecf.FormasPagamento();
        ecf.ComprovantesNaoFiscais();
        d().envios.clear();
    }
    void TearDown() override
    {
        RegistrarDriverECF(ecfBematech, {});
        // The clock is a member of the fixture and is registered by its address, so it must be
        // withdrawn before the fixture is destroyed.
        plat::DefinirRelogio(nullptr);
    }
    DriverMemo& d() { return *DriverMemo::ultimo; }
    // Every block, each under the name of the operation that made it.
    void gravarBlocos()
    {
        // Setting this event is enough to put the journal in use, even without a memo. The list
        // grows until a test clears it, and an operation that passes no name leaves just ": "
        // before the block.
        ecf.OnBobinaAdicionaLinhas = [this](const QString& l, const QString& op) { blocos << op + ": " + l; };
    }
    // The default layout with one value of [Formato] changed.
    void formato(const QString& chave, const QString& valor)
    {
        // Each call starts again from the default layout, so a second call would undo the change
        // of the first. A key that is not in the layout changes nothing and gives no warning.
        QStringList p = MemoParamsPadrao();
        for (QString& l : p)
            if (l.startsWith(chave + "="))
                l = chave + "=" + valor;
        // Only stores the text. The values take effect when the layout is next read, which opening
        // a receipt does.
        ecf.SetMemoParams(p);
    }
    // One receipt: two items (a whole and a fractional quantity, 2- and 3-decimal prices, the second
    // with a 10% discount), a discount on the subtotal, two payments with change, an observation.
    void cupom()
    {
        // The figures expected by the tests come from here: 7.00 and 4.05 make 11.05, the discount
        // of 1.00 leaves 10.05, and the payments of 5 and 10 give 15.00 with 4.95 of change.
        ecf.AbreCupom();
        ecf.VendeItem(QStringLiteral("7891"), QStringLiteral("CAFE 500G"), QStringLiteral("18"), D(2), dec(u"3.5"));
        ecf.VendeItem(QStringLiteral("42"), QStringLiteral("QUEIJO MINAS"), QStringLiteral("18"), dec(u"1.5"),
                      dec(u"2.999"), D(10), QStringLiteral("KG"), QStringLiteral("%"), QStringLiteral("D"));
        ecf.SubtotalizaCupom(D(-1));
        ecf.EfetuaPagamento(QStringLiteral("01"), D(5));
        ecf.EfetuaPagamento(QStringLiteral("02"), D(10), QStringLiteral("parcela 1/1"));
        ecf.FechaCupom(QStringLiteral("Volte sempre"));
    }

    plat::RelogioManual relogio{QDateTime(QDate(2026, 12, 20), QTime(10, 30))};
    TVOZaECF ecf;
    QStringList blocos;
};

// One block from its lines, joined as the journal joins plain text.
QString linhas(const QStringList& l)
{
    // No CR LF after the last line. An expected block that ends in one needs an empty string as
    // its last element.
    return l.join(QStringLiteral("\r\n"));
}

// Must match the font of the default layout, which the HTML test expects around each block.
const QString kFonte = QStringLiteral("<font size=\"2\" face=\"Lucida Console\">");
const QString kTraco = QString(48, QLatin1Char('-'));

TEST_F(VOZaECFMemo, SemMemoNemEventoNenhumaLeituraDaBobina)
{
    // Neither memo nor event has been set yet, and either would be enough to turn this true.
    EXPECT_FALSE(ecf.BobinaEmUso());
    cupom();
    const QStringList operacoes{
        "AbreCupom",          "VendeItem 7891", "VendeItem 42", "SubtotalizaCupom",
        "EfetuaPagamento 01", "EfetuaPagamento 02", "FechaCupom",
    };
    // The exact list proves that no reading slipped in: a journal that nobody receives must not
    // cost the printer a command.
    EXPECT_EQ(d().envios, operacoes);

    // with the event the journal's readings come in: the header's number, the rounding of each item,
    // the subtotal and paid total before the step that changes them
    gravarBlocos();
    d().envios.clear();
    cupom();
    // The subtotal has to be read before the command. Afterwards the driver would answer 10.05,
    // with the discount in it, and taking the 1.00 off again would give 9.05. The paid total is
    // read before each payment for the same reason: 0, then 5, to which the journal adds the new
    // amount.
    EXPECT_EQ(d().envios, (QStringList{
                              "AbreCupom", "lê NumCupom", "VendeItem 7891", "lê Arredonda", "VendeItem 42",
                              "lê Arredonda", "lê Subtotal", "SubtotalizaCupom", "lê TotalPago", "EfetuaPagamento 01",
                              "lê TotalPago", "EfetuaPagamento 02", "FechaCupom",
                          }));
}

TEST_F(VOZaECFMemo, CupomEmTextoDe48Colunas)
{
    gravarBlocos();
    // No explicit read of the layout is needed after this, because the opening inside cupom()
    // reads it.
    formato(QStringLiteral("HTML"), QStringLiteral("0"));
    cupom();
    const QString data = QStringLiteral("20/12/2026 10:30:00");
    // The second item shows its full 4,50 and the discount a line of its own, with 4,05 as what is
    // left. The sum and the change follow the second payment, the one that takes the paid total
    // from 5,00 to 15,00, past the 10,05 due. The subtotal blocks of a fiscal receipt arrive under
    // the same operation name that the non-fiscal receipt uses.
    EXPECT_TEXTOS(blocos,
              (QStringList{
                  "abrecupom: " + linhas({
                                      "                Nome da Empresa",
                                      "         Nome da Rua , 1234  -  Bairro",
                                      "          Cidade  -  UF  -  99999-999",
                                      " CNPJ: 01.234.567/0001-22    IE: 012.345.678.90",
                                      data + "                  COO: 000123",
                                      kTraco,
                                  }),
                  "abrecupom:                   CUPOM FISCAL",
                  "abrecupom: " + linhas({
                                      "ITEM   CODIGO      DESCRICAO",
                                      "QTD         x UNITARIO       Aliq     VALOR (R$)",
                                      kTraco,
                                  }),
                  // the 96-character mask in two lines of 48; the quantity and the total from the right
                  "vendeitem: " + linhas({
                                      "001 7891           CAFE 500G                    ",
                                      "       2 UN x 3,50          18              7,00",
                                  }),
                  "vendeitem: " + linhas({
                                      "002 42             QUEIJO MINAS                 ",
                                      "   1,500 KG x 2,999         18              4,50",
                                  }),
                  // three cells: the leftover blank goes to the rightmost separator
                  QStringLiteral("vendeitem: DESCONTO -10,00%           -0,45            4,05"),
                  "subtotalizanaofiscal: " + linhas({
                                                 "SUBTOTAL   R$                              11,05",
                                                 "Desconto   R$                              -1,00",
                                             }),
                  QStringLiteral("subtotalizanaofiscal: TOTAL  R$                                  10,05"),
                  QStringLiteral("efetuapagamento: DINHEIRO                                    5,00"),
                  "efetuapagamento: " + linhas({
                                            "CARTAO & CIA                               10,00",
                                            "parcela 1/1",
                                        }),
                  QStringLiteral("efetuapagamento: S O M A  R$                                15,00"),
                  QStringLiteral("efetuapagamento: TROCO  R$                                   4,95"),
                  "fechacupom: " + linhas({
                                       "Volte sempre",
                                       "",
                                       kTraco,
                                       data + "         Projeto VOZa: 0.9.0a",
                                       "             Obrigado Volte Sempre",
                                       kTraco,
                                   }),
              }));
}

TEST_F(VOZaECFMemo, CupomEmHTML)
{
    // The layout is left alone, since the default one already asks for HTML.
    gravarBlocos();
    cupom();
    const QString data = QStringLiteral("20/12/2026 10:30:00");
    // Named by the number of blanks each stands for. Blanks are replaced in pairs and an odd one
    // stays a plain space, so the 11 blanks after "7891" appear as n10 followed by " ".
    const QString n6 = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
    const QString n10 = n6 + "&nbsp;&nbsp;&nbsp;&nbsp;";
    const QString n14 = n10 + "&nbsp;&nbsp;&nbsp;&nbsp;";
    const QString n20 = n10 + n10;
    const QStringList esperados{
        "abrecupom: <center><b>Nome da Empresa</b></center><center>Nome da Rua , 1234&nbsp;&nbsp;-&nbsp;&nbsp;"
        "Bairro</center><center>Cidade&nbsp;&nbsp;-&nbsp;&nbsp;UF&nbsp;&nbsp;-&nbsp;&nbsp;99999-999</center>"
        "<center>CNPJ: 01.234.567/0001-22&nbsp;&nbsp;&nbsp;&nbsp;IE: 012.345.678.90</center><table width=100%><tr>"
        "<td align=left>" +
            data + "</td><td align=right>COO: <b>000123</b></td></tr></table><hr>",
        // a closing heading tag is not among the endings that take no break
        QStringLiteral("abrecupom: <h2><center>CUPOM FISCAL</center></h2><br>"),
        "abrecupom: ITEM&nbsp;&nbsp; CODIGO" + n6 + "DESCRICAO<br>QTD&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                                                      "&nbsp; x UNITARIO" +
            n6 + " Aliq&nbsp;&nbsp;&nbsp;&nbsp; VALOR (R$)<br><hr>",
        "vendeitem: 001 7891" + n10 + " CAFE 500G" + n20 + "<br>" + n6 + " 2 UN x 3,50" + n10 + "18" + n14 +
            "7,00<br>",
        "vendeitem: 002 42" + n10 + "&nbsp;&nbsp; QUEIJO MINAS" + n14 + "&nbsp;&nbsp; <br>&nbsp;&nbsp; 1,500 KG x "
                                                                         "2,999" +
            n6 + "&nbsp;&nbsp; 18" + n14 + "4,50<br>",
        QStringLiteral("vendeitem: <table width=100%><tr><td align=left>DESCONTO -10,00%</td><td align=center>-0,45"
                       "</td><td align=right>4,05</td></tr></table>"),
        QStringLiteral("subtotalizanaofiscal: <table width=100%><tr><td align=left><b>SUBTOTAL&nbsp;&nbsp; R$</b>"
                       "</td><td align=right>11,05</td></tr></table><table width=100%><tr><td align=left><b>"
                       "Desconto&nbsp;&nbsp; R$</b></td><td align=right>-1,00</td></tr></table>"),
        QStringLiteral("subtotalizanaofiscal: <h2><center><table width=100%><tr><td align=left>TOTAL&nbsp;&nbsp;R$"
                       "</td><td align=right>10,05</td></tr></table></center></h2><br>"),
        QStringLiteral("efetuapagamento: <table width=100%><tr><td align=left><b>DINHEIRO</b></td><td align=right>"
                       "5,00</td></tr></table>"),
        // the payment form's name is data: its "&" escaped
        QStringLiteral("efetuapagamento: <table width=100%><tr><td align=left><b>CARTAO &amp; CIA</b></td>"
                       "<td align=right>10,00</td></tr></table>parcela 1/1<br>"),
        QStringLiteral("efetuapagamento: <table width=100%><tr><td align=left><b>S O M A&nbsp;&nbsp;R$</b></td>"
                       "<td align=right>15,00</td></tr></table>"),
        QStringLiteral("efetuapagamento: <h2><center><table width=100%><tr><td align=left>TROCO&nbsp;&nbsp;R$</td>"
                       "<td align=right>4,95</td></tr></table></center></h2><br>"),
        "fechacupom: Volte sempre<br><br><hr><table width=100%><tr><td align=left>" + data +
            "</td><td align=right>Projeto VOZa: <b>0.9.0a</b></td></tr></table><center>Obrigado Volte Sempre"
            "</center><hr>",
    };
    // Has to stop the test on a mismatch, because the loop below uses the same index in both
    // lists.
    ASSERT_EQ(blocos.size(), esperados.size());
    // The expected texts are written without the font, which is put in here between the
    // operation's name and the block. The first ": " is the one that ends the name, so a later
    // one, as in "COO: ", does no harm.
    for (qsizetype i = 0; i < blocos.size(); ++i) {
        // every block in the layout's font
        const qsizetype dois = esperados[i].indexOf(QLatin1String(": ")) + 2;
        EXPECT_TEXTOS(blocos[i], esperados[i].left(dois) + kFonte + esperados[i].mid(dois) + "</font>") << i;
    }
}

TEST_F(VOZaECFMemo, BlocoEmTextoEmHTML)
{
    gravarBlocos();
    // The steps below go straight to the journal, with no printer operation behind them, so the
    // blocks come without an operation name.
    TVOZaECFMemo& memo = *ecf.Memo();
    // One case per rule. The text cases count on 48 columns. "meio" is centred after (48 - 4) / 2
    // = 22 blanks, and "ímpar" after 21, the half blank being dropped. Three one-letter cells
    // leave 45 blanks, split 22 and 23. Two cells of 29 do not fit: the first stays whole, one
    // blank follows, and the second is cut to the remaining 18.
    const struct {
        bool html;
        const char* fonte;
        const char* entrada;
        const char* bloco;
    } casos[] = {
        {false, "", "<HR>", "------------------------------------------------"},
        {false, "", "  <hr> ", "------------------------------------------------"},
        // tags removed; a plain line keeps its length
        {false, "", "<b>negrito</b> e <i>x</i>", "negrito e x"},
        {false, "", "um<br>dois", "um\r\ndois"},
        {false, "", "a\nb\r\nc\n", "a\r\nb\r\nc"},
        {false, "", "<center>meio</center>", "                      meio"},
        {false, "", "<center>ímpar</center>", "                     ímpar"},
        {false, "", "<table><tr><td>a</td><td>b</td><td>c</td></tr></table>",
         "a                      b                       c"},
        // one cell: padded on the right to the width
        {false, "", "<table><tr><td>so</td></tr></table>", "so                                              "},
        {false, "", "<table><tr><td>" "12345678901234567890123456789</td><td>12345678901234567890123456789</td></tr>",
         "12345678901234567890123456789 123456789012345678"},
        // HTML: the ending rule, blanks, the font
        {true, "", "linha", "linha<br>"},
        {true, "", "<center>x</center>\n<table></table>\n<hr>", "<center>x</center><table></table><hr>"},
        {true, "", "a  b   c", "a&nbsp;&nbsp;b&nbsp;&nbsp; c<br>"},
        {true, "", " x", "&nbsp;x<br>"},
        {true, "", "\n", "<br>"},
        {true, "<font>", "x", "<font>x<br></font>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        QStringList p = MemoParamsPadrao();
        for (QString& l : p) {
            // The equals sign is part of the prefix, otherwise this would also catch the line of
            // HTML_Font and overwrite it.
            if (l.startsWith(QLatin1String("HTML=")))
                l = c.html ? "HTML=1" : "HTML=0";
            if (l.startsWith(QLatin1String("HTML_Font=")))
                l = "HTML_Font=" + QString::fromUtf8(c.fonte);
        }
        ecf.SetMemoParams(p);
        // Needed here because no receipt is opened: storing the parameters does not apply them,
        // and the case would run with the layout of the one before.
        ecf.MemoLeParams();
        blocos.clear();
        memo.AdicionaLinhas(QString::fromUtf8(c.entrada));
        EXPECT_TEXTOS(blocos, QStringList{": " + QString::fromUtf8(c.bloco)});
    }
    // an empty text adds nothing
    blocos.clear();
    // The last case above left the journal in HTML with "<font>" as its font, and the blocks from
    // here on depend on that.
    memo.AdicionaLinhas(QString());
    ecf.PulaLinhas(0);
    EXPECT_TRUE(blocos.isEmpty());
    // Two lines to skip become two breaks inside a single block, and zero lines above gave no
    // block rather than an empty one.
    ecf.PulaLinhas(2);
    EXPECT_TEXTOS(blocos, QStringList{"pulalinhas: <font><br><br></font>"});
}

TEST_F(VOZaECFMemo, TagsCode)
{
    gravarBlocos();
    formato(QStringLiteral("HTML"), QStringLiteral("0"));
    ecf.MemoLeParams();
    // The third field names the reading a tag must cause, or is null for a tag answered without
    // the printer: date, time and version. An unknown name is not an error and comes out in lower
    // case, "Outro Nome" as "outro nome". The tags and the names are accepted in any case.
    const struct {
        const char* entrada;
        const char* bloco;
        const char* leitura;
    } casos[] = {
        {"<code>data</code>", "20/12/2026", nullptr},
        {"<code>hora</code>", "10:30:00", nullptr},
        {"<code>numcupom</code>", "000123", "lê NumCupom"},
        {"<code>numcoo</code>", "000123", "lê NumCupom"},
        {"<code>numserie</code>", "BE0123456789", "lê NumSerie"},
        {"<code>numseriemfd</code>", "MFD99", "lê NumSerieMFD"},
        {"<code>numecf</code>", "001", "lê NumECF"},
        {"<code>voza</code>", "0.9.0a", nullptr},
        {"<code>Outro Nome</code>", "outro nome", nullptr},
        {"<CODE>NumSerie</Code> e <code>NUMECF</CODE>", "BE0123456789 e 001", "lê NumSerie"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entrada);
        blocos.clear();
        // Cleared per case, so that a reading left by the previous tag is not taken for this
        // one's.
        d().envios.clear();
        ecf.Memo()->AdicionaLinhas(QString::fromUtf8(c.entrada));
        EXPECT_TEXTOS(blocos, QStringList{": " + QString::fromUtf8(c.bloco)});
        // value(0) gives an empty string when the list is empty, so a missing reading fails the
        // comparison instead of breaking the access. Only the first reading is compared; the case
        // with two tags causes another after it.
        if (c.leitura)
            EXPECT_EQ(d().envios.value(0), QString::fromUtf8(c.leitura));
        else
            EXPECT_TRUE(d().envios.isEmpty());
    }
}

TEST_F(VOZaECFMemo, DadosComMarcacaoEscapadosEmHTMLIntactosEmTexto)
{
    gravarBlocos();
    // a layout of its own: a narrow mask, 20 columns, no font
    ecf.SetMemoParams({"[Cabecalho_Item]", "MascaraItem=III DDDDDDDDDDDDDDDD", "[Formato]", "Colunas=20", "HTML=1",
                       "HTML_Font="});
    for (const bool html : {true, false}) {
        SCOPED_TRACE(html);
        QStringList p = ecf.MemoParams();
        // Anchored to the start and with the equals sign, so the HTML_Font line is left alone.
        p.replaceInStrings(QRegularExpression(QStringLiteral("^HTML=.*")), html ? "HTML=1" : "HTML=0");
        ecf.SetMemoParams(p);
        // Reads the layout just stored, which is how the second round switches from HTML to text.
        // Its own blocks are dropped next, so that index 0 is the item.
        ecf.AbreCupom();
        blocos.clear();
        // The mask gives the description 16 columns. The text has 12 characters, so 4 blanks
        // follow it in both forms. Width is counted on the text as given: escaped first, it would
        // take 22 characters and be cut.
        ecf.VendeItem(QStringLiteral("1"), QStringLiteral("<b>PÃO & CIA"), QStringLiteral("18"), D(1), D(1));
        ecf.SubtotalizaCupom();
        // Pays exactly the 1.00 due, so neither a sum nor a change is added to the blocks counted
        // below.
        ecf.EfetuaPagamento(QStringLiteral("01"), D(1), QStringLiteral("<i>a>b</i>"));
        ecf.FechaCupom(QStringLiteral("<hr>"));
        // Item, total, payment and closing. Without an adjustment there is no separate subtotal
        // block. The check must stop the test, as the blocks are then taken by index.
        ASSERT_EQ(blocos.size(), 4);
        if (html) {
            EXPECT_TEXTOS(blocos[0], "vendeitem: 001 &lt;b&gt;PÃO &amp; CIA&nbsp;&nbsp;&nbsp;&nbsp;<br>");
            EXPECT_TEXTOS(blocos[2], "efetuapagamento: <table width=100%><tr><td align=left><b>DINHEIRO</b></td>"
                                 "<td align=right>1,00</td></tr></table>&lt;i&gt;a&gt;b&lt;/i&gt;<br>");
            // The second break is the empty line that follows the observation. This layout has no
            // footer section, so nothing comes after it.
            EXPECT_TEXTOS(blocos[3], "fechacupom: &lt;hr&gt;<br><br>");
        } else {
            EXPECT_TEXTOS(blocos[0], "vendeitem: 001 <b>PÃO & CIA    ");
            // Filled to the 20 columns of this layout: 8 letters, 8 blanks and the 4 characters of
            // "1,00".
            EXPECT_TEXTOS(blocos[2], "efetuapagamento: DINHEIRO        1,00\r\n<i>a>b</i>");
            // the observation is data: not a rule of dashes
            EXPECT_TEXTOS(blocos[3], "fechacupom: <hr>\r\n");
        }
    }
}

TEST_F(VOZaECFMemo, CancelamentosNaoFiscalEstornosERelatorio)
{
    gravarBlocos();
    // One line of header and one of footer are enough to tell which blocks open a document and
    // which close it.
    ecf.SetMemoParams({"[Cabecalho]", "LIN000=CAB", "[Rodape]", "LIN000=ROD", "[Formato]", "HTML=0"});
    // Returns a copy of the blocks made by that step alone, so the receipts prepared between the
    // checks do not have to be listed.
    const auto passo = [&](const std::function<void()>& f) {
        blocos.clear();
        f();
        return blocos;
    };
    const QString t = QStringLiteral("*** CUPOM CANCELADO ***");
    // open, with items: its total; in payment: none
    ecf.AbreCupom();
    // 3 x 1.25 gives the 3,75 that the cancellation prints as the total so far. The line is 8
    // characters of text, 36 blanks and 4 of value, 48 in all.
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("18"), D(3), dec(u"1.25"));
    EXPECT_TEXTOS(passo([&] { ecf.CancelaCupom(); }),
              (QStringList{"cancelacupom:             " + t, "cancelacupom: TOTAL R$" + QString(36, QLatin1Char(' ')) + "3,75",
                           "cancelacupom: ROD"}));
    ecf.AbreCupom();
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("18"), D(2), D(1));
    // Moves the receipt to payment. The total was already journaled by this step, and the
    // cancellation below does not print it again.
    ecf.SubtotalizaCupom();
    EXPECT_TEXTOS(passo([&] { ecf.CancelaCupom(); }),
              (QStringList{"cancelacupom:             " + t, "cancelacupom: ROD"}));
    // the last one, closed: a document of its own with its number and value
    ecf.AbreCupom();
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("18"), D(4), D(1));
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento(QStringLiteral("01"), D(4));
    ecf.FechaCupom();
    // Set after the closing, so the 000077 below can only come from a reading made during the
    // cancellation and not from a number remembered at the opening.
    d().coo = 77;
    // The receipt was already closed with its footer, so the cancellation needs a header of its
    // own before the notice and a footer after it. The value 4,00 is that of the cancelled
    // receipt.
    EXPECT_TEXTOS(passo([&] { ecf.CancelaCupom(); }),
              (QStringList{"cancelacupom: CAB", "cancelacupom:             " + t,
                           "cancelacupom: " + linhas({"COO do Cupom Cancelado:                   000077", "",
                                                      "Valor da Operacao  R$:                      4,00", "", "ROD"})}));

    // a non-fiscal receipt
    d().coo = 80;
    // 1234.5 is shown with a thousands separator and two decimals, 1.234,50. The payment matches
    // the total, so no sum or change follows. The closing takes the counter from 80 to 81, the
    // number the second cancellation below expects.
    EXPECT_TEXTOS(passo([&] {
                  ecf.AbreNaoFiscal(QStringLiteral("12345678909"), QString(), QString());
                  ecf.RegistraItemNaoFiscal(QStringLiteral("01"), dec(u"1234.5"), "troco & caixa");
                  ecf.SubtotalizaNaoFiscal(D(0), QByteArray());
                  ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("01"), dec(u"1234.5"), QByteArray(), false);
                  ecf.FechaNaoFiscal("obrigado", 0);
              }),
              (QStringList{
                  "abrenaofiscal: CAB",
                  "abrenaofiscal: " + linhas({"CPF/CNPJ Consumidor: 12345678909", kTraco}),
                  "abrenaofiscal:                 CUPOM NAO FISCAL",
                  "abrenaofiscal: " + linhas({"001             SUPRIMENTO              1.234,50", "troco & caixa"}),
                  "subtotalizanaofiscal: TOTAL  R$                               1.234,50",
                  "efetuapagamento: DINHEIRO                                1.234,50",
                  "fechanaofiscal: " + linhas({"obrigado", "", "ROD"}),
              }));
    // cancelled while open, then the last one after it closed
    ecf.AbreNaoFiscal(QString(), QString(), QString());
    // No header here, since the receipt is still open and already has one; the notice and the
    // footer finish it.
    EXPECT_TEXTOS(passo([&] { ecf.CancelaNaoFiscal(); }),
              (QStringList{"CancelaNaoFiscal:            * COMPROVANTE NÃO-FISCAL *",
                           "CancelaNaoFiscal:            ***      CANCELADO     ***", "CancelaNaoFiscal: ROD"}));
    // The driver's cancellation does not move the state, so the free printer is set up by hand.
    // The next cancellation then refers to the last document, number 81, with the value 0,00
    // because nothing was registered in it.
    d().estado = estLivre;
    EXPECT_TEXTOS(passo([&] { ecf.CancelaNaoFiscal(); }),
              (QStringList{"CancelaNaoFiscal: CAB", "CancelaNaoFiscal:            * COMPROVANTE NÃO-FISCAL *",
                           "CancelaNaoFiscal:            ***      CANCELADO     ***",
                           "CancelaNaoFiscal: " + linhas({"COO do CNF Cancelado:                     000081", "",
                                                          "Valor da Operacao  R$:                      0,00", "",
                                                          "ROD"})}));
    // two linked receipts reversed, numbered back from the counter read before
    d().coo = 90;
    // The driver answers that two documents were reversed, and the journal writes a notice, a
    // number and a footer for each: 90 first, then 89.
    EXPECT_TEXTOS(passo([&] { ecf.EstornaCCD(true); }),
              (QStringList{"EstornaCCD:             *** ESTORNO de CCD  ****", "EstornaCCD:        COO: 000090",
                           "EstornaCCD: ROD", "EstornaCCD:             *** ESTORNO de CCD  ****",
                           "EstornaCCD:        COO: 000089", "EstornaCCD: ROD"}));
    // nothing was open: the state did not change and the footer is not added
    EXPECT_TRUE(passo([&] { ecf.FechaRelatorio(); }).isEmpty());
}

TEST_F(VOZaECFMemo, MemoParamsLidoSoDoTexto)
{
    TVOZaECFMemo& memo = *ecf.Memo();
    // the starting layout is the default one
    EXPECT_EQ(ecf.MemoParams(), MemoParamsPadrao());
    ecf.MemoLeParams();
    EXPECT_EQ(memo.Colunas(), 48);
    EXPECT_TRUE(memo.HTML());
    // The item mask spans two printed lines, 2 x 48 characters, and the width of the layout has to
    // stay in step with it.
    EXPECT_EQ(memo.MascaraItens().size(), 96);
    // Counts the footer's lines by their endings: a rule, the date with the version, the thanks
    // and another rule.
    EXPECT_EQ(memo.Rodape().count(QStringLiteral("\r\n")), 4);

    // a file of the journal's name in the working folder is neither read nor written
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString antes = QDir::currentPath();
    // The working folder belongs to the whole process, so the old one is kept above and put back
    // at the end for the tests that follow.
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    QFile arquivo(QStringLiteral("vozaecfmemo.ini"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // The content differs from the default layout in width, form and footer, so reading it would
    // show at once in the checks below.
    arquivo.write("[Formato]\r\nColunas=20\r\nHTML=0\r\n[Rodape]\r\nLIN000=do arquivo\r\n");
    arquivo.close();

    // The order of the cases matters, as the width is carried over: the first keeps the 48 read
    // above, the second sets 40, and the third, which gives none, still expects 40. That last one
    // starts at LIN001, and without a LIN000 its header is empty.
    const struct {
        QStringList params;
        const char* cabecalho;
        const char* rodape;
        int colunas;
    } casos[] = {
        // no [Rodape]: an empty footer; the width kept when not given
        {{"[Cabecalho]", "LIN000=a", "LIN001=b"}, "a\r\nb\r\n", "", 48},
        // a gap stops the read, and so does "*FIM*"; names in any case
        {{"[cabecalho]", "lin000=a", "LIN002=c", "[RODAPE]", "LIN000=r", "LIN001=*FIM*", "LIN002=s", "[Formato]",
          "Colunas=40"},
         "a\r\n", "r\r\n", 40},
        {{"[Cabecalho]", "LIN001=b"}, "", "", 40},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cabecalho);
        ecf.SetMemoParams(c.params);
        ecf.MemoLeParams();
        // Each line of the header and footer ends in CR LF, the last one included.
        EXPECT_EQ(memo.Cabecalho(), QString::fromUtf8(c.cabecalho));
        EXPECT_EQ(memo.Rodape(), QString::fromUtf8(c.rodape));
        EXPECT_EQ(memo.Colunas(), c.colunas);
        // No case gives the form, so it stays in HTML throughout; only the file in the folder asks
        // for text.
        EXPECT_TRUE(memo.HTML());
    }
    arquivo.open(QIODevice::ReadOnly);
    EXPECT_EQ(arquivo.readAll(), QByteArray("[Formato]\r\nColunas=20\r\nHTML=0\r\n[Rodape]\r\nLIN000=do arquivo\r\n"));
    // The file written above must be the only one there, which shows that storing and reading the
    // layout created nothing beside it.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{"vozaecfmemo.ini"});
    QDir::setCurrent(antes);
}

// A memo that keeps what it is given.
class MemoGravado : public TVOZaECFMemoBobina {
public:
    QStringList blocos;
    // The block arrives whole, together with the form it is in. The prefix keeps that flag visible
    // in the comparison.
    void AdicionaBloco(const QString& b, bool html) override { blocos << (html ? "html: " : "texto: ") + b; }
};

TEST_F(VOZaECFMemo, MemoRecebeOsBlocosEEsquecidoAoSerLiberado)
{
    // Owned by the test: the component only refers to it, which is why it is deleted by hand
    // below.
    auto* memo = new MemoGravado;
    ecf.SetMemoBobina(memo);
    ecf.SetMemoParams({"[Formato]", "HTML=0"});
    ecf.MemoLeParams();
    EXPECT_TRUE(ecf.BobinaEmUso());
    ecf.PulaLinhas(1);
    // A single skipped line in plain text is a block with empty content, and it is still
    // delivered.
    EXPECT_TEXTOS(memo->blocos, QStringList{"texto: "});
    // Freed without telling the component first. The checks that follow require it to have dropped
    // its pointer by itself, or the next operation would write to a memo that is gone.
    delete memo;
    EXPECT_EQ(ecf.MemoBobina(), nullptr);
    EXPECT_FALSE(ecf.BobinaEmUso());
    d().envios.clear();
    ecf.PulaLinhas(1);
    // Losing the memo turns off the journal alone; the printer still gets the command.
    EXPECT_EQ(d().envios, QStringList{"PulaLinhas"});
}

TEST_F(VOZaECFMemo, LeituraQueFalhaChegaAoChamadorDepoisDaImpressora)
{
    gravarBlocos();
    bool depois = false;
    // This event comes after the whole opening, journal included, so a failed journal reading must
    // keep it from being raised.
    ecf.OnDepoisAbreCupom = [&](const QString&, const QString&, const QString&) { depois = true; };
    // Set only now, after the preparation has already read the tables.
    d().falharLeitura = true;
    try {
        ecf.AbreCupom();
        ADD_FAILURE() << "a leitura não falhou";
    } catch (const EVOZaECFErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Sem resposta"));
    }
    // the receipt is open on the printer; the header's number was the reading that failed
    EXPECT_EQ(d().envios, (QStringList{"AbreCupom", "lê NumCupom"}));
    // The failed reading does not undo the opening. A caller that gets this exception has an open
    // receipt on the printer and must close or cancel it, not open another.
    EXPECT_EQ(d().estado, estVenda);
    EXPECT_FALSE(depois);
}

TEST_F(VOZaECFMemo, OperacoesDaTabelaComSeusNomes)
{
    gravarBlocos();
    // Affects the closing further down, where the consumer's lines are expected.
    d().consumidorNoRodape();
    ecf.SetMemoParams({"[Cabecalho]", "LIN000=CAB", "[Rodape]", "LIN000=ROD", "[Formato]", "HTML=0"});
    const auto passo = [&](const std::function<void()>& f) {
        blocos.clear();
        f();
        return blocos;
    };
    // no item header in this layout: nothing for it
    EXPECT_TEXTOS(passo([&] {
                      // A ticket opens like a receipt, with the header and the same title, but
                      // under its own operation name.
                      ecf.AbreBilhetePassagem(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1"),
                                              QStringLiteral("2"), QDateTime(QDate(2026, 12, 20), QTime(8, 0)),
                                              QStringLiteral("3"), QStringLiteral("4"), tbRodIntermun,
                                              QStringLiteral("PR"), QStringLiteral("5"), QStringLiteral("Ana"),
                                              QString());
                  }),
                  (QStringList{"abrebilhetepassagem: CAB", "abrebilhetepassagem:                   CUPOM FISCAL"}));
    // Outside the checked step: the sale only gives the operations below an item to refer to, and
    // its blocks are not compared.
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("18"), D(2), D(5));
    EXPECT_TEXTOS(passo([&] {
                      // The letter chooses the word, D for DESCONTO and A for ACRESCIMO, and with
                      // "$" the value is printed as money. Item numbers are filled to three
                      // digits, 1 as 001 and 12 as 012; the driver accepts a partial cancellation
                      // of 12 although one item was sold.
                      ecf.DescontoAcrescimoItemAnterior(dec(u"0.5"), QStringLiteral("D"), QStringLiteral("$"));
                      ecf.DescontoAcrescimoItemAnterior(dec(u"1234.5"), QStringLiteral("A"), QStringLiteral("$"));
                      ecf.CancelaItemVendido(1);
                      ecf.CancelaItemVendidoParcial(12, D(1));
                  }),
                  (QStringList{"descontoacrescimoitemanterior: DESCONTO 0,50",
                               "descontoacrescimoitemanterior: ACRESCIMO 1.234,50",
                               "cancelaitemvendido: CANCELADO ITEM: 001",
                               "cancelaitemvendidoparcial: CANC PARCIAL DE ITEM: 012"}));
    // Ends the ticket, so the next receipt starts from a free printer.
    ecf.CancelaCupom();

    // a printer that prints the consumer in its own footer: the journal shows it before the closing,
    // under the step before
    ecf.AbreCupom(QStringLiteral("12345678909"), QStringLiteral("Ana <Maria>"));
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("X"), QStringLiteral("18"), D(1), D(1));
    ecf.SubtotalizaCupom();
    ecf.EfetuaPagamento(QStringLiteral("01"), D(1));
    // The consumer's name keeps its angle brackets, as this layout is plain text and the name is
    // data, not a tag.
    EXPECT_TEXTOS(passo([&] { ecf.FechaCupom(QStringLiteral("fim")); }),
                  (QStringList{"efetuapagamento: " + linhas({"CPF/CNPJ consumidor: 12345678909", "Nome: Ana <Maria>"}),
                               "fechacupom: " + linhas({"fim", "", "ROD"})}));

    // a managerial report: its own start and title, its lines wrapped to the width
    EXPECT_TEXTOS(passo([&] {
                      ecf.AbreRelatorioGerencial(0);
                      // 60 characters do not fit the 48 columns: the journal breaks them into
                      // lines of 48 and 12 inside one block.
                      ecf.LinhaRelatorioGerencial(QByteArray(60, 'x'), 0);
                      // Here a report is open, so the driver's state does change and the footer is
                      // added.
                      ecf.FechaRelatorio();
                  }),
                  (QStringList{"abrerelatoriogerencial: CAB",
                               "abrerelatoriogerencial:               RELATORIO GERENCIAL",
                               "linharelatoriogerencial: " + linhas({QString(48, QLatin1Char('x')),
                                                                     QString(12, QLatin1Char('x'))}),
                               "fecharelatorio: ROD"}));

    // the activation reads the layout while the journal is in use, and only then
    ecf.SetMemoParams({"[Formato]", "Colunas=30"});
    // Neither the layout nor a block has been asked for since the text was stored, so the 30
    // columns come from the activation.
    ecf.Ativar();
    EXPECT_EQ(ecf.Memo()->Colunas(), 30);
    ecf.Desativar();
    // No memo is set either, so without the event the journal is out of use.
    ecf.OnBobinaAdicionaLinhas = nullptr;
    ecf.SetMemoParams({"[Formato]", "Colunas=20"});
    ecf.Ativar();
    // Still 30, not the 20 just stored: with nobody receiving the journal the activation leaves
    // the layout unread.
    EXPECT_EQ(ecf.Memo()->Colunas(), 30);
}

}  // namespace
