// The component's fiscal receipt over a driver that records what reaches it: the item's
// normalisation and its checks in their order (nothing sent and no event on a refusal), the rate's
// index for the driver and the caller's code after, the quantity adjusted only on a truncating
// printer, the closing's observation as it is composed, wrapped and encoded, control bytes stopped
// before the printer, the receipt's state emptied only by a closing or cancellation that went
// through, the error-events, and the journal's steps with the readings made only for it.
#include <TextoAnsi.h>
#include <VOZaECF.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using D = plat::Decimal;

// Amounts are written as text so that ties such as 2.0005 or 0.505 reach the decimal type exactly;
// a binary double could fall to either side and change the rounding a test expects.
D dec(const char16_t* t)
{
    return D::deTexto(t);
}

// Gives numbers the form they have in the labels: decimal comma, no trailing zeros. The recorders
// also separate arguments with commas, so "VendeItem(2,LEITE,I1,1,235,2,0,L,...)" reads as
// quantity 1,235, price 2 and adjustment 0.
QString num(const D& v)
{
    return QString::fromUtf8(NumeroNoRotuloECF(v));
}

// Page-850 printer with the rate 18% at "01", the usual non-taxed totalizers, and two payment forms:
// "02" allows a linked receipt, "03" does not. Each operation writes "operation(values) [label]";
// the readings the journal needs write "leitura <name>".
class DriverCupom : public TVOZaECFClass {
public:
    // The component builds its driver through a factory, so the constructor leaves its own address
    // in ultimo for the fixture to find.
    explicit DriverCupom(QObject* dono) : TVOZaECFClass(dono)
    {
        fpModeloStr = QStringLiteral("Cupom");
        fpPaginaDeCodigo = 850;
        ultimo = this;
    }
    // Clears the pointer only while it still names this object; if a second driver were built
    // before the first is destroyed, an unconditional reset would lose the newer one.
    ~DriverCupom() override
    {
        if (ultimo == this)
            ultimo = nullptr;
    }
    // Does not own the driver; it is null until a DriverCupom has been built, so it must not be
    // dereferenced before that.
    static inline DriverCupom* ultimo = nullptr;

    // Commands and readings share this one list, so comparing the whole of it proves both their
    // order and that nothing else reached the driver.
    QStringList envios;
    // The closing's raw bytes, kept apart from the readable trace so that tests can compare
    // encoded text and tag bytes exactly.
    QByteArray observacaoFechamento;
    // Full copy of the last extended item, because the trace line shows just its code, rate and
    // quantity.
    TVOZaECFItemEx itemEx;
    // Makes envia throw. It stays set until a test clears it, so every later command that goes
    // through envia fails too.
    bool falhar = false;
    bool arredonda = false;
    // Reaches the protected fields of the base class that shape the closing's footer: columns,
    // line limit (0 for none) and whether the driver prints the consumer itself.
    void rodape(int colunas, int maxLinhas, bool consumidorNoRodape)
    {
        fpColunas = colunas;
        fpNumMaxLinhasRodape = maxLinhas;
        fpIdentificaConsumidorRodape = consumidorNoRodape;
    }

    void CarregaAliquotas() override
    {
        TVOZaECFClass::CarregaAliquotas();
        auto* a = fpAliquotas->New();
        a->Indice = QStringLiteral("01");
        a->Aliquota = D(18);
    }
    // "02" leaves PermiteVinculado at its default, and a payment asking for a linked receipt with
    // it must be accepted; "03" switches it off to provoke the refusal.
    void CarregaFormasPagamento() override
    {
        TVOZaECFClass::CarregaFormasPagamento();
        auto* f = fpFormasPagamentos->New();
        f->Indice = QStringLiteral("02");
        f->Descricao = QStringLiteral("DINHEIRO");
        auto* g = fpFormasPagamentos->New();
        g->Indice = QStringLiteral("03");
        g->Descricao = QStringLiteral("VALE");
        g->PermiteVinculado = false;
    }
    // Records first and throws afterwards, so a failing command still shows in the trace. The
    // label is read at the moment of sending, which means the component must have set it before it
    // calls the driver.
    void envia(const QString& linha)
    {
        envios << linha + " [" + QString::fromUtf8(ComandoLOG()) + "]";
        if (falhar)
            throw EVOZaECFErro(QStringLiteral("Impressora parou"));
    }
    // Readings are appended directly and not through envia: they carry no label and do not fail
    // when falhar is set.
    plat::Decimal GetSubtotal() override
    {
        envios << QStringLiteral("leitura Subtotal");
        return D(30);
    }
    plat::Decimal GetTotalPago() override
    {
        envios << QStringLiteral("leitura TotalPago");
        return D(10);
    }
    // Appears as 4 in the journal's cancellation step, where the state is written as an integer.
    TVOZaECFEstado GetEstado() override
    {
        envios << QStringLiteral("leitura Estado");
        return estPagamento;
    }
    // Shorter than six digits on purpose of the check: the journal is expected to receive it
    // padded, as "000123".
    QString GetNumCupom() override
    {
        envios << QStringLiteral("leitura NumCupom");
        return QStringLiteral("123");
    }
    // The answer comes from the arredonda field, while the trace entry lets a test see whether the
    // component asked at all.
    bool GetArredonda() override
    {
        envios << QStringLiteral("leitura Arredonda");
        return arredonda;
    }
    // Bypasses envia, so the entry has no label and telling the operator cannot be made to fail.
    void IdentificaOperador(const QString& nome) override { envios << "IdentificaOperador(" + nome + ")"; }
    bool TestaPodeAbrirCupom() override
    {
        envia(QStringLiteral("TestaPodeAbrirCupom"));
        return true;
    }
    // The consumer is not a parameter: it is read from the state the driver sees through
    // Consumidor(), so the component must have filled and encoded it before this call. ",pre" is
    // added while the pre-sale mode is on.
    void AbreCupom() override
    {
        const TVOZaECFConsumidor& c = *Consumidor();
        envia("AbreCupom(" + c.Documento() + "," + c.Nome() + "," + c.Endereco() + (ModoPreVenda() ? ",pre" : "") +
              ")");
    }
    // Keeps just the first two arguments in the trace; the others are accepted and ignored, so no
    // test here proves anything about them.
    void AbreBilhetePassagem(const QString& o, const QString& d, const QString&, const QString&, const QDateTime&,
                             const QString&, const QString&, TVOZaECFTipoBilhete, const QString&, const QString&,
                             const QString&, const QString&) override
    {
        envia("AbreBilhetePassagem(" + o + "," + d + ")");
    }
    void VendeItem(const QString& c, const QString& d, const QString& a, const D& q, const D& v, const D& da,
                   const QString& u, const QString& t, const QString& dA, int dep) override
    {
        envia("VendeItem(" + QStringList{c, d, a, num(q), num(v), num(da), u, t, dA, QString::number(dep)}.join(',') +
              ")");
    }
    // The copy is taken before envia, so itemEx is up to date even when the command is made to
    // fail.
    void VendeItemEx(const TVOZaECFItemEx& i) override
    {
        itemEx = i;
        envia("VendeItemEx(" + i.Codigo + "," + i.AliquotaICMS + "," + num(i.Qtd) + ")");
    }
    void DescontoAcrescimoItemAnterior(const D& v, const QString& da, const QString& t, int n) override
    {
        envia("DescontoAcrescimoItemAnterior(" + num(v) + "," + da + "," + t + "," + QString::number(n) + ")");
    }
    void CancelaItemVendido(int n) override { envia("CancelaItemVendido(" + QString::number(n) + ")"); }
    void CancelaItemVendidoParcial(int n, const D& q) override
    {
        envia("CancelaItemVendidoParcial(" + QString::number(n) + "," + num(q) + ")");
    }
    // The message is read as UTF-8 here, whereas FechaCupom below receives bytes already in the
    // printer's page; the two recorders therefore decode differently.
    void SubtotalizaCupom(const D& v, const QByteArray& m) override
    {
        envia("SubtotalizaCupom(" + num(v) + "," + QString::fromUtf8(m) + (ModoPreVenda() ? ",pre" : "") + ")");
    }
    void EfetuaPagamento(const QString& c, const D& v, const QByteArray& o, bool vinc, int meio) override
    {
        envia("EfetuaPagamento(" + c + "," + num(v) + "," + QString::fromUtf8(o) + "," + (vinc ? "S" : "N") + "," +
              QString::number(meio) + ")");
    }
    void EstornaPagamento(const QString& a, const QString& b, const D& v, const QByteArray& o) override
    {
        envia("EstornaPagamento(" + a + "," + b + "," + num(v) + "," + QString::fromUtf8(o) + ")");
    }
    void FechaCupom(const QByteArray& o, int bmp) override
    {
        observacaoFechamento = o;
        // the bytes as the printer gets them, one character per byte
        envia("FechaCupom(" + plat::AnsiParaTexto(o) + "," + QString::number(bmp) + ")");
    }
    void CancelaCupom(int coo) override { envia("CancelaCupom(" + QString::number(coo) + ")"); }
    // bold as the printer's own bytes, one of them above 0x7F: converted again it would change
    QByteArray TraduzirTag(const QByteArray& tag) override
    {
        if (tag == "<n>")
            return QByteArray("\x1B\xE1");
        if (tag == "</n>")
            return QByteArray("\x1B\xE0");
        // Tags other than the bold pair translate to nothing.
        return {};
    }
};

// A journal that writes down the steps it is told, in order.
class BobinaGravada : public IVOZaECFBobina {
public:
    // A test turns this off to check that the component skips both the steps and the readings made
    // for them.
    bool emUso = true;
    QStringList passos;
    bool EmUso() const override { return emUso; }
    void AbreCupom(const QString& doc) override { passos << "AbreCupom(" + doc + ")"; }
    // Records the description and the rate as the journal gets them, to be compared with the
    // driver's encoded description and index for the same sale.
    void VendeItem(const TVOZaECFBobinaItem& i) override
    {
        passos << "VendeItem(" + i.Codigo + "," + i.Descricao + "," + i.AliquotaICMS + "," + num(i.Qtd) + ")";
    }
    void DescontoAcrescimoItemAnterior(const D& v, const QString& da) override
    {
        passos << "DescontoAcrescimoItemAnterior(" + num(v) + "," + da + ")";
    }
    void CancelaItemVendido(int n) override { passos << "CancelaItemVendido(" + QString::number(n) + ")"; }
    void CancelaItemVendidoParcial(int n) override { passos << "CancelaItemVendidoParcial(" + QString::number(n) + ")"; }
    void Subtotaliza(const D& d) override { passos << "Subtotaliza(" + num(d) + ")"; }
    void EfetuaPagamento(const QString& f, const D& v, const QString& o) override
    {
        passos << "EfetuaPagamento(" + f + "," + num(v) + "," + o + ")";
    }
    void ConsumidorRodape(const QString& t) override { passos << "ConsumidorRodape(" + t + ")"; }
    void FechaCupom(const QString& o) override { passos << "FechaCupom(" + o + ")"; }
    // The state goes in as its integer value, so the expected text depends on the order of the
    // TVOZaECFEstado enumeration.
    void CancelaCupom(TVOZaECFEstado e, const D& s, const QString& coo, const D& v) override
    {
        passos << "CancelaCupom(" + QString::number(int(e)) + "," + num(s) + "," + coo + "," + num(v) + ")";
    }
};

// Fixture that puts DriverCupom behind a real TVOZaECF. Tests call the component, then read the
// driver's envios through d() and the event-handlers' lines in eventos; both lists accumulate
// until a test clears them.
class VOZaECFCupom : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory has to be registered before SetModelo, which is what leads to the recording
        // driver being built; d() relies on that driver from here on.
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverCupom>(dono); });
        ecf.SetModelo(ecfBematech);
        // the tables read beforehand and the operator already told: what follows is only the
        // operations' own traffic
        ecf.Aliquotas();
        ecf.TotalizadoresNaoTributados();
        ecf.FormasPagamento();
        ecf.IdentificaOperador(QString());
        // Drops what the preparation above recorded, so that tests can compare envios with an
        // exact list.
        d().envios.clear();
    }
    // The registration is made through a free function and not on ecf, so it is undone by hand: an
    // empty factory takes the place of the one that builds DriverCupom.
    void TearDown() override { RegistrarDriverECF(ecfBematech, {}); }
    // Valid only after SetUp has selected the model; before that ultimo is null.
    DriverCupom& d() { return *DriverCupom::ultimo; }
    // The before-event writes six of its nine arguments and the after-event just the rate, which
    // is where the two differ: index before the sale, caller's code after it. The error handler
    // leaves its flag untouched, so an error stays unhandled.
    void registrarEventosItem()
    {
        ecf.OnAntesVendeItem = [&](const QString& c, const QString& de, const QString& a, const D& q, const D& v,
                                   const D&, const QString& u, const QString&, const QString&) {
            eventos << "antes VendeItem " + c + "," + de + "," + a + "," + num(q) + "," + num(v) + "," + u;
        };
        ecf.OnDepoisVendeItem = [&](const QString&, const QString&, const QString& a, const D&, const D&, const D&,
                                    const QString&, const QString&, const QString&) {
            eventos << "depois VendeItem " + a;
        };
        ecf.OnErrorVendeItem = [&](bool&) { eventos << QStringLiteral("erro VendeItem"); };
    }
    // Turns an operation's outcome into text so that success and failure fit in one table: the
    // message of an EVOZaECFErro, or "(nada)" when nothing was thrown. An exception outside that
    // family is not caught and fails the test.
    QString erroDe(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const EVOZaECFErro& e) {
            return e.mensagem();
        }
        return QStringLiteral("(nada)");
    }

    TVOZaECF ecf;
    QStringList eventos;
};

// Each case compares what the driver was given, without the label. The label and the event texts
// are checked after the loop, and so for the last case alone, the one with control bytes and an
// accented letter.
TEST_F(VOZaECFCupom, VendeItemNormalizaOsArgumentos)
{
    registrarEventosItem();
    // Built from a QChar and joined by concatenation, which keeps the control character apart from
    // the letters that follow it in the literals.
    const QString esc = QString(QChar(0x1B));
    const struct {
        QString codigo, descricao, aliquota;
        const char16_t *qtd, *valor, *desconto;
        QString unidade, tipo, da;
        // Bytes in page 850, not UTF-8: 0xC6 stands for ã. They are widened one character per byte
        // before the comparison, because the driver's text arrives in that same form.
        const char* enviado;
    } casos[] = {
        // the rate found whatever its case and blanks; empty adjustment kinds and unit take their defaults
        {"7891", "CAFE", " ff ", u"1", u"2.5", u"0", "", "", "", "VendeItem(7891,CAFE,F1,1,2,5,0,UN,%,D,-1)"},
        {"1", "PAO", "18", u"2", u"1", u"0", " ", "$", "a", "VendeItem(1,PAO,01,2,1,0,UN,$,A,-1)"},
        {"1", "PAO", "t01", u"2", u"1", u"0.5", "kg", "%", " d ", "VendeItem(1,PAO,01,2,1,0,5,kg,%,D,-1)"},
        // quantity to DecimaisQtd and price to DecimaisPreco (3 each), ties to even
        {"2", "LEITE", "I", u"1.23456", u"2.0005", u"0", "L", "%", "D", "VendeItem(2,LEITE,I1,1,235,2,0,L,%,D,-1)"},
        // the register's control bytes never reach the printer; the description goes in page 850
        {"3" + esc, "P" + QString(QChar(0)) + "ão\r\n" + esc + "E", "N", u"1", u"1", u"0", "U" + esc + "N", "%", "D",
         "VendeItem(3,P\xC6oE,N1,1,1,0,UN,%,D,-1)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.enviado);
        d().envios.clear();
        eventos.clear();
        ecf.VendeItem(c.codigo, c.descricao, c.aliquota, dec(c.qtd), dec(c.valor), dec(c.desconto), c.unidade, c.tipo,
                      c.da);
        // A single entry also shows that the printer was not asked whether it rounds, since that
        // reading would be in the same list.
        ASSERT_EQ(d().envios.size(), 1);
        // Cuts the label off at " [", leaving the call and its arguments.
        const QString enviado = d().envios[0].left(d().envios[0].indexOf(QLatin1String(" [")));
        EXPECT_EQ(enviado, plat::AnsiParaTexto(QByteArray(c.enviado)));
        // One before-event and one after-event; an error-event would make it three.
        ASSERT_EQ(eventos.size(), 2);
    }
    // the label with the normalised values; the before-event gets the printer's index, the after-event
    // the caller's code
    EXPECT_EQ(d().envios[0], plat::AnsiParaTexto("VendeItem(3,P\xC6oE,N1,1,1,0,UN,%,D,-1)") +
                                 QStringLiteral(" [VendeItem( 3 , PãoE , N , 1 , 1 , 0 , UN , % , D , -1 )]"));
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("antes VendeItem 3,PãoE,N1,1,1,UN"),
                                    QStringLiteral("depois VendeItem N")}));
}

// The six checks in their order: each case mends the first fault of the one before it, so each
// message shows that every check before it passed.
TEST_F(VOZaECFCupom, VendeItemRecusaNaOrdemSemEnviarNemChamarEventos)
{
    registrarEventosItem();
    // Starts with every field at fault, and a single object is carried through the loop, so the
    // cases depend on their order: moving or removing one changes what the later ones test.
    struct Item {
        const char16_t *qtd = u"0.0004", *valor = u"0", *desconto = u"-1";
        QString aliquota = " ", tipo = " %", da = "X";
    } item;
    // Each function changes the shared item in place, and the message is the one expected after
    // that change. The adjustment of 0 passes here, so a sale refuses only negative ones.
    const struct {
        std::function<void(Item&)> consertar;
        const char* mensagem;
    } casos[] = {
        // 0.0004 rounds to 0 at three decimals
        {[](Item&) {}, "Quantidade deve ser superior a 0."},
        {[](Item& i) { i.qtd = u"1"; }, "Valor Unitario deve ser superior a 0."},
        {[](Item& i) { i.valor = u"0.0004"; }, "Valor Unitario deve ser superior a 0."},
        {[](Item& i) { i.valor = u"3"; }, "ValorDescontoAcrescimo deve ser positivo"},
        {[](Item& i) { i.desconto = u"0"; }, "Aliquota de ICMS não pode ser vazia."},
        {[](Item& i) { i.aliquota = "18"; }, "DescontoAcrescimo deve ser \"A\"-Acrescimo, ou \"D\"-Desconto"},
        // a blank before the per-cent sign is no "%"
        {[](Item& i) { i.da = "a"; }, "TipoDescontoAcrescimo deve ser \"%\"-Porcentagem, ou \"$\"-Valor"},
        {[](Item& i) {
             // Mends the last malformed field and at the same time swaps the rate for one no table
             // has, which shows that the lookup comes after the checks of form. With "18" kept
             // there would be nothing left to refuse.
             i.tipo = "$";
             i.aliquota = "99";
         },
         "Aliquota não encontrada: 99"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        c.consertar(item);
        try {
            ecf.VendeItem("1", "X", item.aliquota, dec(item.qtd), dec(item.valor), dec(item.desconto), "UN", item.tipo,
                          item.da);
            // Reached only when the sale was accepted; without it a missing refusal would pass
            // unnoticed through the try block.
            ADD_FAILURE() << "não recusou";
        } catch (const EVOZaECFCMDInvalido& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        // Neither list is cleared inside the loop, so these two checks cover all the cases tried
        // so far.
        EXPECT_TRUE(d().envios.isEmpty());
        EXPECT_TRUE(eventos.isEmpty());
    }
    // Takes "18" directly because the item still holds "99". The rest is the mended item (quantity
    // 1, price 3, no adjustment), so acceptance proves that the rate was the last fault.
    ecf.VendeItem("1", "X", "18", dec(item.qtd), dec(item.valor), dec(item.desconto), "UN", item.tipo, item.da);
    EXPECT_EQ(d().envios.size(), 1);
}

// The option and the printer's answer are varied separately: the printer is asked only with the
// option on, and the quantity changes only if it then answers that it does not round.
TEST_F(VOZaECFCupom, QuantidadeAjustadaSoQuandoAImpressoraTrunca)
{
    // 0,333 × 3,00 truncates to 0,99 where rounding prints 1,00: 0,334 makes the truncated total 1,00
    const struct {
        bool porQtd, arredonda;
        const char* qtdEnviada;
        bool leuArredonda;
    } casos[] = {
        {true, false, "0,334", true},
        {true, true, "0,333", true},
        {false, false, "0,333", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.qtdEnviada);
        d().envios.clear();
        d().arredonda = c.arredonda;
        ecf.SetArredondaPorQtd(c.porQtd);
        ecf.VendeItem("1", "X", "18", dec(u"0.333"), D(3));
        EXPECT_EQ(d().envios.contains(QStringLiteral("leitura Arredonda")), c.leuArredonda);
        // Looks at the last entry because the reading, when there is one, is recorded ahead of the
        // sale. Comparing the start alone leaves out the default arguments and the label.
        EXPECT_TRUE(d().envios.last().startsWith("VendeItem(1,X,01," + QString::fromUtf8(c.qtdEnviada) + ",3,"))
            << d().envios.last().toStdString();
    }
}

TEST_F(VOZaECFCupom, VendeItemExComCasasEArredondamentoPadrao)
{
    // Two different values, 2 and 3, so that a case asking for 0 places shows which default each
    // field took.
    ecf.SetDecimaisQtd(2);
    ecf.SetDecimaisPreco(3);
    // 0 places means the component's own setting, and other values are kept. A mode that is
    // neither A nor T is replaced by the printer's habit (A if it rounds, T if not); an explicit A
    // or T stands even against that habit.
    const struct {
        int casasQtd, casasValor;
        QChar pedido;
        bool arredonda;
        int qtdEsperada, valorEsperado;
        QChar enviado;
    } casos[] = {
        {0, 0, QLatin1Char(' '), true, 2, 3, QLatin1Char('A')},
        {0, 0, QLatin1Char('x'), false, 2, 3, QLatin1Char('T')},
        {1, 2, QLatin1Char('T'), true, 1, 2, QLatin1Char('T')},
        {3, 1, QLatin1Char('A'), false, 3, 1, QLatin1Char('A')},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.casasQtd);
        d().arredonda = c.arredonda;
        TVOZaECF::TVOZaECFItemEx item;
        item.Codigo = QStringLiteral("9");
        item.Descricao = QStringLiteral("CAFÉ");
        item.AliquotaICMS = QStringLiteral("18");
        // 1.005 is a tie at two decimals and goes to the even 1.00, where rounding halves up would
        // give 1.01. The result is 1 in every case, even the one asking for 3 places: the
        // component's DecimaisQtd rounds the quantity, not the item's own field.
        item.Qtd = dec(u"1.005");
        item.ValorUnitario = D(4);
        item.CasasDecimaisQtde = c.casasQtd;
        item.CasasDecimaisValor = c.casasValor;
        item.ArredondaTrunca = c.pedido;
        // The line break is kept in this field, although the sale's other texts lose theirs; only
        // the ESC has to go.
        item.InformacaoAdicional = QStringLiteral("lote 7\n") + QChar(0x1B) + QStringLiteral("val 12/27");
        ecf.VendeItemEx(item);
        const TVOZaECF::TVOZaECFItemEx& e = d().itemEx;
        EXPECT_EQ(e.CasasDecimaisQtde, c.qtdEsperada);
        EXPECT_EQ(e.CasasDecimaisValor, c.valorEsperado);
        EXPECT_EQ(e.ArredondaTrunca, c.enviado);
        // normalised as VendeItem: quantity to two decimals, the index, the description in page 850
        EXPECT_EQ(e.Qtd, D(1));
        EXPECT_EQ(e.AliquotaICMS, QStringLiteral("01"));
        EXPECT_EQ(e.Descricao, plat::AnsiParaTexto("CAF\x90"));
        // the additional information keeps its lines, not its ESC
        EXPECT_EQ(e.InformacaoAdicional, QStringLiteral("lote 7\nval 12/27"));
    }
    // The label keeps the readable description and the caller's rate code, while the driver got
    // page-850 text and the index. UN, % and D appear although the test set none of them.
    EXPECT_TRUE(d().envios.last().endsWith(QStringLiteral("[VendeItemEx( 9 , CAFÉ , 18 , 1 , 4 , 0 , UN , % , D , 0 )]")));
}

// The expected text is either the driver's trace or the refusal message. An adjustment of 0 is
// refused here but accepted within a sale, and the partial cancellation's label carries no
// arguments.
TEST_F(VOZaECFCupom, AjustesECancelamentosDeItens)
{
    const struct {
        std::function<void()> operacao;
        const char* resultado;
    } casos[] = {
        {[&] { ecf.DescontoAcrescimoItemAnterior(dec(u"1.5"), "a", "", 2); },
         "DescontoAcrescimoItemAnterior(1,5,A,%,2) [DescontoAcrescimoItemAnterior( 1,5 , A , % , 2 )]"},
        {[&] { ecf.DescontoAcrescimoItemAnterior(D(0), "D", "$", 1); }, "ValorDescontoAcrescimo deve ser positivo"},
        // not trimmed here: a blank first is no "D"
        {[&] { ecf.DescontoAcrescimoItemAnterior(D(1), " d", "$", 1); },
         "DescontoAcrescimo deve ser \"A\"-Acrescimo, ou \"D\"-Desconto"},
        {[&] { ecf.CancelaItemVendido(3); }, "CancelaItemVendido(3) [CancelaItemVendido( 3 )]"},
        {[&] { ecf.CancelaItemVendidoParcial(4, dec(u"0.5")); },
         "CancelaItemVendidoParcial(4,0,5) [CancelaItemVendidoParcial]"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.resultado);
        d().envios.clear();
        const QString erro = erroDe(c.operacao);
        // Compares the error message if there was one, otherwise the first thing sent. value(0)
        // yields an empty string when nothing was sent, so that case fails the comparison instead
        // of reading outside the list.
        EXPECT_EQ(erro == QLatin1String("(nada)") ? d().envios.value(0) : erro, QString::fromUtf8(c.resultado));
    }
}

// Runs one receipt from the opening check to the closing and compares the entire trace, so an
// additional, missing or misplaced call fails the test. No journal is attached, hence no readings
// are expected.
TEST_F(VOZaECFCupom, ReciboInteiroComRotulosEEventosEmOrdem)
{
    // Setting the name sends nothing by itself: the trace has IdentificaOperador after the opening
    // check and just before the receipt opens.
    ecf.SetOperador(QStringLiteral("Ana"));
    // The before-events write their texts in full to show when each operation normalises:
    // AbreCupom and the subtotal hand over the caller's text, while the payment hands over the
    // cleaned code, value and observation.
    ecf.OnAntesAbreCupom = [&](const QString& a, const QString& b, const QString& c) {
        eventos << "antes AbreCupom " + a + "," + b + "," + c;
    };
    ecf.OnDepoisAbreCupom = [&](const QString&, const QString&, const QString&) { eventos << "depois AbreCupom"; };
    ecf.OnAntesSubtotalizaCupom = [&](const D& v, const QString& m) { eventos << "antes Subtotaliza " + num(v) + "," + m; };
    ecf.OnDepoisSubtotalizaCupom = [&](const D& v, const QString& m) {
        eventos << "depois Subtotaliza " + num(v) + "," + m;
    };
    ecf.OnAntesEfetuaPagamento = [&](const QString& c, const D& v, const QString& o, bool) {
        eventos << "antes EfetuaPagamento " + c + "," + num(v) + "," + o;
    };
    ecf.OnDepoisEfetuaPagamento = [&](const QString&, const D&, const QString&, bool) {
        eventos << "depois EfetuaPagamento";
    };
    ecf.OnAntesFechaCupom = [&](const QString& o, int b) { eventos << "antes FechaCupom " + o + "," + QString::number(b); };
    ecf.OnDepoisFechaCupom = [&](const QString& o, int) { eventos << "depois FechaCupom " + o; };

    EXPECT_TRUE(ecf.TestaPodeAbrirCupom());
    // the consumer's name carries ESC, NUL and CR: the printer gets none of them, the events the text as given
    const QString nome = QStringLiteral("Jo") + QChar(0x1B) + QStringLiteral("ão") + QChar(0) + QStringLiteral("\r");
    // The final true opens the receipt as a pre-sale, seen as ",pre" on this command and absent
    // from the subtotal's.
    ecf.AbreCupom(QStringLiteral("123.456.789-09"), nome, QStringLiteral("Rua 1"), true);
    ecf.VendeItem("1", "PAO", "18", D(2), dec(u"1.25"));
    // -0.505 is a tie at two decimals and becomes -0.50, shown as -0,5 in the call and -0,50 in
    // the label. The bar and the CR LF both turn into one line feed, and the message is kept for
    // the closing.
    ecf.SubtotalizaCupom(dec(u"-0.505"), QStringLiteral("Volte|sempre\r\nÉ nosso"));
    // The code is trimmed and 2.005 goes to the even 2.00. Line breaks and ESC are removed without
    // leaving a blank, so the pieces join as "trocozero", and the blanks at the end go as well.
    ecf.EfetuaPagamento(QStringLiteral(" 02 "), dec(u"2.005"), QStringLiteral("troco\r\nze") + QChar(0x1B) + "ro  ",
                        false, 4);
    ecf.EstornaPagamento(QStringLiteral(" 02 "), QStringLiteral(" 03"), D(1), QStringLiteral("ok \n"));
    // Unlimited lines, and a driver that does not print the consumer, so the closing has to append
    // the consumer's lines itself.
    d().rodape(48, 0, false);
    // The observation is empty, so the text comes from the message given at the subtotal followed
    // by the consumer. The 2 reaches the driver unchanged.
    ecf.FechaCupom(QString(), 2);

    // The name without its control characters, as the closing's event and label show it; the
    // opening's event and label still carry the raw one.
    const QString consumidor = QStringLiteral("CPF/CNPJ consumidor: 123.456.789-09\nNome: João\nEndereco: Rua 1");
    EXPECT_EQ(d().envios,
              (QStringList{
                  QStringLiteral("TestaPodeAbrirCupom [TestaPodeAbrirCupom]"),
                  QStringLiteral("IdentificaOperador(Ana)"),
                  // the consumer's name and address in the printer's page (ã is 0xC6 in 850)
                  plat::AnsiParaTexto("AbreCupom(123.456.789-09,Jo\xC6o,Rua 1,pre)") + " [AbreCupom( 123.456.789-09, " +
                      nome + ", Rua 1 )]",
                  QStringLiteral("VendeItem(1,PAO,01,2,1,25,0,UN,%,D,-1) [VendeItem( 1 , PAO , 18 , 2 , 1,25 , 0 , "
                                 "UN , % , D , -1 )]"),
                  // the pre-sale ends at the subtotal
                  QStringLiteral("SubtotalizaCupom(-0,5,Volte\nsempre\nÉ nosso) "
                                 "[SubtotalizaCupom( -0,50 , Volte\nsempre\nÉ nosso )]"),
                  QStringLiteral("EfetuaPagamento(02,2,trocozero,N,4) [EfetuaPagamento( 02 , 2,00 , trocozero, 0, 4 )]"),
                  QStringLiteral("EstornaPagamento(02, 03,1,ok) [EstornaPagamento( 02,  03, 1,00 , ok )]"),
                  // the footer message, then the consumer the driver has not printed, in page 850
                  plat::AnsiParaTexto("FechaCupom(Volte\nsempre\n\x90 nosso\nCPF/CNPJ consumidor: 123.456.789-09\n"
                                      "Nome: Jo\xC6o\nEndereco: Rua 1,2)") +
                      " [FechaCupom( Volte\nsempre\nÉ nosso\n" + consumidor + " )]",
              }));
    EXPECT_EQ(eventos,
              (QStringList{
                  "antes AbreCupom 123.456.789-09," + nome + ",Rua 1",
                  QStringLiteral("depois AbreCupom"),
                  QStringLiteral("antes Subtotaliza -0,5,Volte|sempre\r\nÉ nosso"),
                  QStringLiteral("depois Subtotaliza -0,5,Volte\nsempre\nÉ nosso"),
                  QStringLiteral("antes EfetuaPagamento 02,2,trocozero"),
                  QStringLiteral("depois EfetuaPagamento"),
                  "antes FechaCupom Volte\nsempre\nÉ nosso\n" + consumidor + ",2",
                  "depois FechaCupom Volte\nsempre\nÉ nosso\n" + consumidor,
              }));
    // A successful closing empties the consumer, which the next opening confirms with three empty
    // fields.
    EXPECT_FALSE(ecf.Consumidor()->Atribuido());
    // the operator was told once
    d().envios.clear();
    // A second receipt under the same operator: no IdentificaOperador is sent again, and the
    // pre-sale mode has not carried over.
    ecf.AbreCupom();
    EXPECT_EQ(d().envios, QStringList{QStringLiteral("AbreCupom(,,) [AbreCupom( , ,  )]")});
}

// Here the before-event has already been called when the refusal comes, unlike the sale and the
// payment, which refuse before any event. What must hold is that nothing reaches the printer.
TEST_F(VOZaECFCupom, AbreCupomRecusaEnderecoSemNomeAntesDeEnviar)
{
    ecf.OnAntesAbreCupom = [&](const QString&, const QString&, const QString&) { eventos << "antes"; };
    EXPECT_EQ(erroDe([&] { ecf.AbreCupom(QStringLiteral("123"), QString(), QStringLiteral("Rua 1")); }),
              QStringLiteral("Para informar o Endereço é necessário informar o Nome"));
    EXPECT_EQ(eventos, QStringList{QStringLiteral("antes")});
    EXPECT_TRUE(d().envios.isEmpty());
}

// A journal is attached on purpose: a valid payment makes a reading for it, so an empty trace
// shows that the form is checked before that reading too.
TEST_F(VOZaECFCupom, PagamentoRecusadoAntesDeQualquerEnvio)
{
    BobinaGravada bobina;
    ecf.SetBobina(&bobina);
    ecf.OnAntesEfetuaPagamento = [&](const QString&, const D&, const QString&, bool) { eventos << "antes"; };
    // The message shows the code trimmed: " 09" is reported as "09".
    EXPECT_EQ(erroDe([&] { ecf.EfetuaPagamento(QStringLiteral(" 09"), D(1)); }),
              QStringLiteral("Forma de Pagamento: 09 inválida"));
    // "03" exists and would do for a plain payment; it is asking for a linked receipt that gets it
    // refused.
    EXPECT_EQ(erroDe([&] { ecf.EfetuaPagamento(QStringLiteral("03"), D(1), QString(), true); }),
              QStringLiteral("Forma de Pagamento: 03 \nnão permite Cupom Vinculado"));
    // not even the journal's reading of the paid total
    EXPECT_TRUE(d().envios.isEmpty());
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_TRUE(bobina.passos.isEmpty());
    ecf.EfetuaPagamento(QStringLiteral("02"), D(1), QString(), true);
    // The accepted payment leaves two entries, the reading of the paid total for the journal and
    // the command itself.
    EXPECT_EQ(d().envios.size(), 2);
}

// Tests the wrapping function alone. Each line ends in a line feed, a final break in the input
// adds no blank line, and a text filling its columns exactly adds none either. A limit drops the
// remaining lines, and 0 columns turns wrapping off.
TEST_F(VOZaECFCupom, LinhasDoRodapeQuebradasNasColunas)
{
    const struct {
        const char* texto;
        int colunas, maximo;
        const char* linhas;
    } casos[] = {
        {"", 10, 0, ""},
        {"abc", 10, 0, "abc\n"},
        {"abc\r\n\r\ndef\n", 10, 0, "abc\n\ndef\n"},
        {"abcdefghij\nk", 5, 0, "abcde\nfghij\nk\n"},
        // a short tag at the cut goes whole onto its line
        {"abcd<n>efg</n>", 5, 0, "abcd<n>\nefg</n>\n"},
        {"abc</n>defg", 5, 0, "abc</n>\ndefg\n"},
        {"abcdefgh", 3, 2, "abc\ndef\n"},
        {"a\nb\nc\nd", 10, 3, "a\nb\nc\n"},
        {"abc", 0, 0, "abc\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(QuebraLinhasECF(QString::fromUtf8(c.texto), c.colunas, c.maximo), QString::fromUtf8(c.linhas));
    }
}

// The consumer's lines are added only when there is a consumer, it has not been sent yet and the
// driver does not print it in its own footer; the cases break these conditions one at a time.
TEST_F(VOZaECFCupom, ObservacaoDoFechamento)
{
    const struct {
        const char* caso;
        QString observacao;
        bool consumidor, enviado, consumidorNoRodape;
        int colunas, maxLinhas;
        QString esperada;
    } casos[] = {
        {"quebras", "a\r\nb\rc|d", false, false, false, 48, 0, "a\nb\nc\nd"},
        {"consumidor", "Obrigado", true, false, false, 48, 0,
         "Obrigado\nCPF/CNPJ consumidor: 111\nNome: Zé\nEndereco: Rua 2"},
        {"consumidor já enviado", "Obrigado", true, true, false, 48, 0, "Obrigado"},
        {"consumidor no rodapé do driver", "Obrigado", true, false, true, 48, 0, "Obrigado"},
        // wrapped after the footer is put in front
        {"quebrada e limitada", "Volte sempre <n>ao</n> bar|2|3|4", false, false, false, 12, 3,
         "Volte sempre <n>ao</n> bar\n2\n3\n4"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        d().rodape(c.colunas, c.maxLinhas, c.consumidorNoRodape);
        // Set again in every round, because the closing at the end of a round empties the
        // receipt's footer record.
        ecf.InfoRodapeCupom()->SetMD5(QStringLiteral("0123456789ABCDEF"));
        if (c.consumidor) {
            ecf.IdentificaConsumidor(QStringLiteral("111"), QStringLiteral("Zé"), QStringLiteral("Rua 2"));
            // Set after the identification, to pretend that the driver has already printed this
            // consumer.
            ecf.Consumidor()->SetEnviado(c.enviado);
        }
        // the PAF footer, whatever the shop's record makes of it, comes first
        const QString rodape = ecf.GetRodapePaf();
        // A blank PAF footer contributes nothing, not even a line feed. It has to be read before
        // FechaCupom, which clears the record it is made from.
        QString esperada = rodape.trimmed().isEmpty() ? c.esperada : rodape + "\n" + c.esperada;
        // Without a line limit the text is expected unwrapped, though a column count is set. The
        // expected value uses the real wrapping function, so this test proves the order of the
        // steps; the wrapping itself is tested above.
        if (c.maxLinhas > 0)
            esperada = QuebraLinhasECF(esperada, c.colunas, c.maxLinhas);
        QString recebida;
        ecf.OnAntesFechaCupom = [&](const QString& o, int) { recebida = o; };
        ecf.FechaCupom(c.observacao);
        EXPECT_EQ(recebida, esperada);
        // The event sees readable text with its tags, while the driver gets the same text encoded
        // and with the tags translated.
        EXPECT_EQ(d().observacaoFechamento, ecf.DecodificarTagsFormatacao(esperada));
    }
}

// The page conversion has to come before the tags are replaced. In the other order the tag's 0xE1
// would be taken for a letter and converted, and the printer would receive a broken command.
TEST_F(VOZaECFCupom, TagsTraduzidasDepoisDaPaginaDeCodigo)
{
    d().rodape(48, 0, false);
    // Only the end of the bytes is compared below, as a PAF footer may stand in front of them.
    ecf.FechaCupom(QStringLiteral("<n>É</n>"));
    // É in page 850, the bold bytes as the driver gave them (0xE1 would have become 0xA0)
    EXPECT_TRUE(d().observacaoFechamento.endsWith(QByteArray("\x1B\xE1\x90\x1B\xE0")))
        << d().observacaoFechamento.toHex().toStdString();
}

// The consumer, the footer message and the footer record stay for a retry after a failure that
// travelled on, and go after a closing or cancellation that went through or had its error handled.
TEST_F(VOZaECFCupom, LimpezaDoCupomSoDepoisDeFecharOuCancelar)
{
    // tratar matters only together with falhar. A handled failure counts as a success, so the
    // state is expected to go in both of those cases and to stay only when the error reaches the
    // caller.
    const struct {
        const char* caso;
        bool cancelar, falhar, tratar;
        bool limpo;
    } casos[] = {
        {"fecha", false, false, false, true},
        {"fecha tratado", false, true, true, true},
        {"fecha falhou", false, true, false, false},
        {"cancela", true, false, false, true},
        {"cancela tratado", true, true, true, true},
        {"cancela falhou", true, true, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Leaves a footer message, a consumer and a pre-sale number behind, three separate pieces
        // of state that each need checking.
        ecf.SubtotalizaCupom(D(0), QStringLiteral("mensagem"));
        ecf.IdentificaConsumidor(QStringLiteral("111"), QStringLiteral("Ana"));
        ecf.InfoRodapeCupom()->PreVenda = QStringLiteral("77");
        // Set only now because the subtotal above also goes through envia and would fail with it.
        d().falhar = c.falhar;
        // One handler serves both operations; its answer through the flag decides whether the
        // component swallows the error or lets it travel on.
        const auto erro = [&](bool& t) { t = c.tratar; };
        ecf.OnErrorFechaCupom = erro;
        ecf.OnErrorCancelaCupom = erro;
        const QString resultado = erroDe([&] {
            if (c.cancelar)
                ecf.CancelaCupom();
            else
                ecf.FechaCupom();
        });
        EXPECT_EQ(resultado, c.limpo ? QStringLiteral("(nada)") : QStringLiteral("Impressora parou"));
        EXPECT_EQ(ecf.Consumidor()->Atribuido(), !c.limpo);
        EXPECT_EQ(ecf.InfoRodapeCupom()->PreVenda.isEmpty(), c.limpo);
        // The retry has to succeed, both to show the message again and to leave the receipt's
        // state empty for the next case.
        d().falhar = false;
        d().envios.clear();
        // Removes the consumer by hand, so that the retry's text depends on the footer message and
        // not on the consumer's lines.
        ecf.Consumidor()->Zera();
        ecf.FechaCupom();
        // the footer message was still there for the retry, or gone
        EXPECT_EQ(d().envios.value(0).startsWith(QLatin1String("FechaCupom(mensagem")), !c.limpo);
    }
}

// Every operation with an error-event: a failure not handled travels on and skips the after-event;
// handled, the operation ends as if the driver had succeeded.
TEST_F(VOZaECFCupom, ErroDoDriverPeloEventoDeErro)
{
    // The handler captures this by reference, so one registration covers both runs: changing the
    // variable changes the answer.
    bool tratar = false;
    int erros = 0, depois = 0;
    auto erro = [&](bool& tratado) {
        ++erros;
        tratado = tratar;
    };
    auto contar = [&] { ++depois; };
    // The opening's after-event takes three texts; this adapter lets the receipt and the ticket
    // share the same counter.
    const auto consumidor = [&](const QString&, const QString&, const QString&) { contar(); };
    // Registering the events is kept apart from running the operation, which is executed twice for
    // each case. AbreBilhetePassagem has no events of its own here: it reports through those of
    // AbreCupom.
    const struct {
        const char* operacao;
        std::function<void()> preparar;
        std::function<void()> executar;
    } casos[] = {
        {"AbreCupom",
         [&] {
             ecf.OnErrorAbreCupom = erro;
             ecf.OnDepoisAbreCupom = consumidor;
         },
         [&] { ecf.AbreCupom(); }},
        {"AbreBilhetePassagem",
         [&] {
             ecf.OnErrorAbreCupom = erro;
             ecf.OnDepoisAbreCupom = consumidor;
         },
         [&] {
             ecf.AbreBilhetePassagem("SP", "RJ", "1", "2", QDateTime(QDate(2026, 12, 19), QTime(8, 0)), "3", "4",
                                     tbRodInterest, "RJ", "5", "Ana", "Rua");
         }},
        {"VendeItem",
         [&] {
             ecf.OnErrorVendeItem = erro;
             ecf.OnDepoisVendeItem = [&](const QString&, const QString&, const QString&, const D&, const D&, const D&,
                                         const QString&, const QString&, const QString&) { contar(); };
         },
         [&] { ecf.VendeItem("1", "X", "FF", D(1), D(1)); }},
        {"CancelaItemVendido",
         [&] {
             ecf.OnErrorCancelaItemVendido = erro;
             ecf.OnDepoisCancelaItemVendido = [&](int) { contar(); };
         },
         [&] { ecf.CancelaItemVendido(1); }},
        {"SubtotalizaCupom",
         [&] {
             ecf.OnErrorSubtotalizaCupom = erro;
             ecf.OnDepoisSubtotalizaCupom = [&](const D&, const QString&) { contar(); };
         },
         [&] { ecf.SubtotalizaCupom(); }},
        {"EfetuaPagamento",
         [&] {
             ecf.OnErrorEfetuaPagamento = erro;
             ecf.OnDepoisEfetuaPagamento = [&](const QString&, const D&, const QString&, bool) { contar(); };
         },
         [&] { ecf.EfetuaPagamento(QStringLiteral("02"), D(1)); }},
        {"FechaCupom",
         [&] {
             ecf.OnErrorFechaCupom = erro;
             ecf.OnDepoisFechaCupom = [&](const QString&, int) { contar(); };
         },
         [&] { ecf.FechaCupom(QStringLiteral("fim")); }},
        {"CancelaCupom",
         [&] {
             ecf.OnErrorCancelaCupom = erro;
             ecf.OnDepoisCancelaCupom = [&](TVOZaECF*) { contar(); };
         },
         [&] { ecf.CancelaCupom(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao);
        c.preparar();
        // Stays on for both runs, so the second one ends normally only because the error is
        // handled.
        d().falhar = true;
        tratar = false;
        erros = depois = 0;
        EXPECT_THROW(c.executar(), EVOZaECFErro);
        EXPECT_EQ(erros, 1);
        EXPECT_EQ(depois, 0);
        tratar = true;
        EXPECT_NO_THROW(c.executar());
        // The counters are not reset between the runs: the second adds one more error to the
        // first, and the only after-event so far.
        EXPECT_EQ(erros, 2);
        EXPECT_EQ(depois, 1);
    }
}

// The same receipt runs twice, with the journal in use and then not, to compare both the steps
// told and the readings they cost.
TEST_F(VOZaECFCupom, BobinaRecebeOsPassosDoCupomEmOrdem)
{
    BobinaGravada bobina;
    ecf.SetBobina(&bobina);
    const auto recibo = [&] {
        ecf.AbreCupom(QStringLiteral("111"), QStringLiteral("Zé"));
        ecf.VendeItem("1", "PÃO", " ff ", D(2), D(1));
        ecf.DescontoAcrescimoItemAnterior(D(1), "D", "$", 1);
        ecf.CancelaItemVendidoParcial(1, D(1));
        ecf.CancelaItemVendido(1);
        ecf.SubtotalizaCupom(D(-2));
        ecf.EfetuaPagamento(QStringLiteral("02"), D(25), QStringLiteral("troco"));
        ecf.FechaCupom(QStringLiteral("fim"));
        ecf.CancelaCupom();
    };
    // The last argument says that the driver prints the consumer, so the closing text stays "fim"
    // and the journal gets the consumer as a step of its own.
    d().rodape(48, 0, true);
    recibo();
    // The journal gets readable values instead of the printer's: the description unencoded, the
    // rate trimmed and in capitals, and the payment form by its description, DINHEIRO, instead of
    // "02".
    EXPECT_EQ(bobina.passos, (QStringList{
                                 QStringLiteral("AbreCupom(111)"),
                                 // the caller's code, not the index
                                 QStringLiteral("VendeItem(1,PÃO,FF,2)"),
                                 QStringLiteral("DescontoAcrescimoItemAnterior(1,D)"),
                                 QStringLiteral("CancelaItemVendidoParcial(1)"),
                                 QStringLiteral("CancelaItemVendido(1)"),
                                 QStringLiteral("Subtotaliza(-2)"),
                                 QStringLiteral("EfetuaPagamento(DINHEIRO,25,troco)"),
                                 // the driver prints the consumer itself: the journal alone gets the pieces
                                 QStringLiteral("ConsumidorRodape(|CPF/CNPJ consumidor: 111|Nome: Zé)"),
                                 QStringLiteral("FechaCupom(fim)"),
                                 QStringLiteral("CancelaCupom(4,30,000123,30)"),
                             }));
    // the subtotal the printer will show (30 read before the -2) and the paid total (10 read + 25)
    EXPECT_EQ(ecf.SubTotalPagto(), D(28));
    // The component keeps this sum itself: the 10 was read before the payment was sent, and the 25
    // is the payment's own value.
    EXPECT_EQ(ecf.TotalPagoBobina(), D(35));
    QStringList leituras;
    for (const QString& e : d().envios)
        if (e.startsWith(QLatin1String("leitura")))
            leituras << e;
    // The subtotal and the payment make one reading each; the cancellation makes the last three.
    // Items make none.
    EXPECT_EQ(leituras, (QStringList{"leitura Subtotal", "leitura TotalPago", "leitura Estado", "leitura Subtotal",
                                     "leitura NumCupom"}));

    // a journal not in use is told nothing, and its readings are not made
    bobina.emUso = false;
    bobina.passos.clear();
    d().envios.clear();
    // Driver, footer settings and component are the same as in the first run, so the only
    // difference is the journal's emUso.
    recibo();
    EXPECT_TRUE(bobina.passos.isEmpty());
    for (const QString& e : d().envios)
        EXPECT_FALSE(e.startsWith(QLatin1String("leitura"))) << e.toStdString();
    // and the cancellation still went with its own label after the readings
    EXPECT_EQ(d().envios.last(), QStringLiteral("CancelaCupom(0) [CancelaCupom]"));
}

}  // namespace
