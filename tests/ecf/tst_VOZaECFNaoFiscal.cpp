// The component's non-fiscal receipts, cash movements and report closing over a driver that records
// what reaches it: codes checked before anything is sent, the normalised values and labels the
// driver gets, the events in order, error-events that stop or let the operation go on, the defaults
// of the cash movements, and the receipt's state emptied only by a closing that went through.
#include <TextoAnsi.h>
#include <VOZaECF.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Two decimals with a decimal comma, so -1.5 reads as -1,50. The comma also separates the
// arguments in the recorded lines: "01,10,00" is code 01 followed by the value 10,00.
QString txt(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2, false);
}

// Page-850 printer with one CNF kind ("01") and two payment forms: "02" allows a linked receipt,
// "03" does not. Each document operation writes one line "operation(values) [label]".
class DriverNaoFiscal : public TVOZaECFClass {
public:
    // The model's factory builds the driver, so a test never holds the object itself. Publishing
    // the latest instance in the static pointer is what lets the fixture reach its log and
    // switches.
    explicit DriverNaoFiscal(QObject* dono) : TVOZaECFClass(dono)
    {
        fpModeloStr = QStringLiteral("NaoFiscal");
        // The code page decides the bytes of the closing text: É must arrive as 0x90, which the
        // full-receipt test checks.
        fpPaginaDeCodigo = 850;
        ultimo = this;
    }
    // Clears the pointer only while it still names this object. If a newer driver was built before
    // this one died, an unconditional reset would lose the newer one.
    ~DriverNaoFiscal() override
    {
        if (ultimo == this)
            ultimo = nullptr;
    }
    static inline DriverNaoFiscal* ultimo = nullptr;

    // One entry per call that reached the driver, failed calls included, so tests clear it when
    // they want only the next operation's traffic.
    QStringList envios;
    // While true, each recorded operation throws after leaving its line. It stays on until a test
    // turns it off.
    bool falhar = false;
    // What EstornaCCD returns when it does not fail.
    int estornar = 0;
    // false: the cash movements run as the base driver builds them, a receipt through the component
    bool movimentoDireto = false;

    // The base version runs first and the entries go into the list as it leaves it. The
    // descriptions matter as much as the indexes: the cash movements look up SUPRIMENTO (01) and
    // SANGRIA (04) by description when the caller names no kind.
    void CarregaComprovantesNaoFiscais() override
    {
        TVOZaECFClass::CarregaComprovantesNaoFiscais();
        auto* c = fpComprovantesNaoFiscais->New();
        c->Indice = QStringLiteral("01");
        c->Descricao = QStringLiteral("SUPRIMENTO");
        auto* s = fpComprovantesNaoFiscais->New();
        s->Indice = QStringLiteral("04");
        s->Descricao = QStringLiteral("SANGRIA");
    }
    // Form 02 keeps the default for linked receipts, which the tests show to be allowed. Only 03
    // switches it off, so the two together cover both answers of that check.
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
    // Adds the component's current command label to the line, which shows that the label was
    // already set when the driver was reached. The line is stored before the throw: the
    // failed-closing test reads from the log the text that a failing attempt carried.
    void envia(const QString& linha)
    {
        envios << linha + " [" + QString::fromUtf8(ComandoLOG()) + "]";
        if (falhar)
            throw EVOZaECFErro(QStringLiteral("Impressora parou"));
    }
    void AbreNaoFiscal(const QString& d, const QString& n, const QString& e) override
    {
        envia("AbreNaoFiscal(" + d + "," + n + "," + e + ")");
    }
    void RegistraItemNaoFiscal(const QString& c, const plat::Decimal& v, const QByteArray& o) override
    {
        envia("RegistraItemNaoFiscal(" + c + "," + txt(v) + "," + QString::fromUtf8(o) + ")");
    }
    void CancelaItemNaoFiscal(int i) override { envia("CancelaItemNaoFiscal(" + QString::number(i) + ")"); }
    // The message is decoded as UTF-8 because it still has that encoding here, unlike the closing
    // text, which arrives in the printer's page.
    void SubtotalizaNaoFiscal(const plat::Decimal& v, const QByteArray& m) override
    {
        envia("SubtotalizaNaoFiscal(" + txt(v) + "," + QString::fromUtf8(m) + ")");
    }
    // The linked flag is written as S or N, while the component's label for the same call shows it
    // as -1 or 0.
    void EfetuaPagamentoNaoFiscal(const QString& c, const plat::Decimal& v, const QByteArray& o, bool vinc) override
    {
        envia("EfetuaPagamentoNaoFiscal(" + c + "," + txt(v) + "," + QString::fromUtf8(o) + "," +
              (vinc ? "S" : "N") + ")");
    }
    void FechaNaoFiscal(const QByteArray& o, int bmp) override
    {
        // the bytes as the printer gets them, one character per byte
        envia("FechaNaoFiscal(" + plat::AnsiParaTexto(o) + "," + QString::number(bmp) + ")");
    }
    void CancelaNaoFiscal() override { envia(QStringLiteral("CancelaNaoFiscal")); }
    // With falhar on, envia throws before the return, so the configured result never reaches the
    // caller.
    int EstornaCCD(bool todos) override
    {
        envia(QStringLiteral("EstornaCCD(") + (todos ? "S" : "N") + ")");
        return estornar;
    }
    // Two modes. Left to the base driver, one withdrawal becomes a whole non-fiscal receipt and
    // leaves several lines in the log. In direct mode it is a single line, and therefore a single
    // point of failure. The last argument is not recorded.
    void Sangria(const plat::Decimal& v, const QByteArray& o, const QString& c, const QString& f, int b) override
    {
        if (!movimentoDireto)
            return TVOZaECFClass::Sangria(v, o, c, f, b);
        envia("Sangria(" + txt(v) + "," + QString::fromUtf8(o) + "," + c + "," + f + ")");
    }
    // Same switch as Sangria, so one flag governs both cash movements.
    void Suprimento(const plat::Decimal& v, const QByteArray& o, const QString& c, const QString& f, int b) override
    {
        if (!movimentoDireto)
            return TVOZaECFClass::Suprimento(v, o, c, f, b);
        envia("Suprimento(" + txt(v) + "," + QString::fromUtf8(o) + "," + c + "," + f + ")");
    }
    void FechaRelatorio() override { envia(QStringLiteral("FechaRelatorio")); }
    void PulaLinhas(int n) override { envia("PulaLinhas(" + QString::number(n) + ")"); }
};

// Each test gets a fresh component wired to the recording driver, with the tables already loaded
// and the log holding only what the test itself causes.
class VOZaECFNaoFiscal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before SetModelo, which picks the driver through this registration.
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverNaoFiscal>(dono); });
        ecf.SetModelo(ecfBematech);
        // the tables read beforehand: what follows is only the operations' own traffic
        ecf.ComprovantesNaoFiscais();
        ecf.FormasPagamento();
    }
    // The registration lives outside the fixture, so an empty factory replaces it and later tests
    // do not inherit this driver.
    void TearDown() override { RegistrarDriverECF(ecfBematech, {}); }
    // Dereferences without a check, so it is valid only while the component holds a driver built
    // by the factory above.
    DriverNaoFiscal& d() { return *DriverNaoFiscal::ultimo; }
    // Covers opening, subtotal, payment, closing and cancellation. Items, cash movements and
    // report closing get no handler here, so they add nothing to the list unless a test attaches
    // its own. The expected counts depend on this: a full receipt gives eight entries, not ten.
    void registrarEventos()
    {
        ecf.OnAntesAbreNaoFiscal = [&](const QString& a, const QString& b, const QString& c) {
            eventos << "antes AbreNaoFiscal " + a + "," + b + "," + c;
        };
        ecf.OnDepoisAbreNaoFiscal = [&](const QString&, const QString&, const QString&) {
            eventos << QStringLiteral("depois AbreNaoFiscal");
        };
        // Records the message as the event receives it, so a comparison with the driver's line
        // shows which of the two got the normalised text.
        ecf.OnAntesSubtotalizaNaoFiscal = [&](const plat::Decimal& v, const QString& m) {
            eventos << "antes SubtotalizaNaoFiscal " + txt(v) + "," + m;
        };
        ecf.OnDepoisSubtotalizaNaoFiscal = [&](const plat::Decimal&, const QString&) {
            eventos << QStringLiteral("depois SubtotalizaNaoFiscal");
        };
        ecf.OnAntesEfetuaPagamentoNaoFiscal = [&](const QString& c, const plat::Decimal& v, const QString& o, bool) {
            eventos << "antes EfetuaPagamentoNaoFiscal " + c + "," + txt(v) + "," + o;
        };
        ecf.OnDepoisEfetuaPagamentoNaoFiscal = [&](const QString&, const plat::Decimal&, const QString&, bool) {
            eventos << QStringLiteral("depois EfetuaPagamentoNaoFiscal");
        };
        ecf.OnAntesFechaNaoFiscal = [&](const QString& o, int) { eventos << "antes FechaNaoFiscal " + o; };
        // The one after-event here that records its arguments, since the closing may replace an
        // empty observation by the stored footer message and both events must show the result.
        ecf.OnDepoisFechaNaoFiscal = [&](const QString& o, int b) {
            eventos << "depois FechaNaoFiscal " + o + "," + QString::number(b);
        };
        // Also checks the sender: another object would add " (outro)" and break the list
        // comparison.
        ecf.OnAntesCancelaNaoFiscal = [&](TVOZaECF* s) {
            eventos << QStringLiteral("antes CancelaNaoFiscal") + (s == &ecf ? "" : " (outro)");
        };
        ecf.OnDepoisCancelaNaoFiscal = [&](TVOZaECF*) { eventos << QStringLiteral("depois CancelaNaoFiscal"); };
    }

    TVOZaECF ecf;
    QStringList eventos;
};

TEST_F(VOZaECFNaoFiscal, ReciboCompletoNormalizadoComEventosEmOrdem)
{
    registrarEventos();
    // Consumer and pre-sale are filled in only so that the checks after the closing have something
    // to find emptied. The opening below passes its own data, and that is what gets printed.
    ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("Ana"), QString());
    ecf.InfoRodapeCupom()->PreVenda = QStringLiteral("77");

    // the consumer's data carry ESC, NUL and CR: the printer gets none of them, the events the text as given
    const QString nome = QStringLiteral("Jo") + QChar(0x1B) + QStringLiteral("s") + QChar(0) + QStringLiteral("e\r");
    const QString endereco = QStringLiteral("Rua") + QChar(0x7F) + QStringLiteral(" 1");
    ecf.AbreNaoFiscal(QStringLiteral("123"), nome, endereco);
    // The code loses its blanks and 10.005 becomes 10,00: it lies halfway between 10.00 and 10.01,
    // and the tie goes to the even digit. In the observation ESC and the trailing blanks
    // disappear, but the line break stays.
    ecf.RegistraItemNaoFiscal(QStringLiteral(" 01 "), plat::Decimal::deTexto(u"10.005"), "ta\x1Bxa\nfim  ");
    // Both the bar and the CR LF pair become a single line feed. The message is also kept for the
    // closing, and a negative value passes with its sign.
    ecf.SubtotalizaNaoFiscal(plat::Decimal::deTexto(u"-1.5"), "Volte|sempre\r\nÉ nosso");
    // Unlike the item's observation, this one loses its line breaks as well: "troco", CR LF, "ze",
    // ESC, "ro" arrives as "trocozero".
    ecf.EfetuaPagamentoNaoFiscal(QStringLiteral(" 02"), plat::Decimal::deTexto(u"8.5"), "troco\r\nze\x1Bro  ", true);
    // An empty observation makes the closing fall back on the message given at the subtotal.
    ecf.FechaNaoFiscal(QByteArray(), 3);

    // In the opening line the values are cleaned but the label in brackets keeps the control
    // characters as given. In the other lines both parts show normalised text.
    EXPECT_EQ(d().envios,
              (QStringList{
                  "AbreNaoFiscal(123,Jose,Rua 1) [AbreNaoFiscal( 123," + nome + "," + endereco + " )]",
                  QStringLiteral("RegistraItemNaoFiscal(01,10,00,taxa\nfim) [RegistraItemNaoFiscal( 01 , 10,00 , taxa\nfim )]"),
                  QStringLiteral("SubtotalizaNaoFiscal(-1,50,Volte\nsempre\nÉ nosso) "
                                 "[SubtotalizaNaoFiscal( -1,50 , Volte\nsempre\nÉ nosso )]"),
                  QStringLiteral("EfetuaPagamentoNaoFiscal(02,8,50,trocozero,S) "
                                 "[EfetuaPagamentoNaoFiscal( 02 , 8,50 , trocozero, -1 )]"),
                  // the closing takes the footer message, in the printer's page 850 (É is 0x90)
                  plat::AnsiParaTexto(QByteArray("FechaNaoFiscal(Volte\nsempre\n\x90 nosso,3)")) +
                      QStringLiteral(" [FechaNaoFiscal( Volte\nsempre\nÉ nosso )]"),
              }));
    // The subtotal event still sees the bar and CR LF, whereas the payment event already gets the
    // trimmed code and cleaned observation. The closing events carry the footer message as
    // readable text, not as page-850 bytes.
    EXPECT_EQ(eventos, (QStringList{
                           "antes AbreNaoFiscal 123," + nome + "," + endereco,
                           QStringLiteral("depois AbreNaoFiscal"),
                           QStringLiteral("antes SubtotalizaNaoFiscal -1,50,Volte|sempre\r\nÉ nosso"),
                           QStringLiteral("depois SubtotalizaNaoFiscal"),
                           QStringLiteral("antes EfetuaPagamentoNaoFiscal 02,8,50,trocozero"),
                           QStringLiteral("depois EfetuaPagamentoNaoFiscal"),
                           QStringLiteral("antes FechaNaoFiscal Volte\nsempre\nÉ nosso"),
                           QStringLiteral("depois FechaNaoFiscal Volte\nsempre\nÉ nosso,3"),
                       }));
    // the closing emptied what the receipt held
    EXPECT_FALSE(ecf.Consumidor()->Atribuido());
    EXPECT_TRUE(ecf.InfoRodapeCupom()->PreVenda.isEmpty());
    d().envios.clear();
    // A second closing without text would print the old message again if it had survived. The
    // empty text shows that it was dropped.
    ecf.FechaNaoFiscal(QByteArray(), 0);
    EXPECT_EQ(d().envios, QStringList{QStringLiteral("FechaNaoFiscal(,0) [FechaNaoFiscal(  )]")});
}

// Three refusals: an unknown receipt kind, an unknown payment form, and a known form that does not
// accept a linked receipt. The messages quote the code already trimmed, so " 09" is reported as
// 09.
TEST_F(VOZaECFNaoFiscal, CodigosDesconhecidosRecusadosAntesDeQualquerEnvio)
{
    registrarEventos();
    const struct {
        const char* mensagem;
        std::function<void()> operacao;
    } casos[] = {
        {"Comprovante não fiscal: 09 inválido",
         [&] { ecf.RegistraItemNaoFiscal(QStringLiteral(" 09"), plat::Decimal(1), QByteArray()); }},
        {"Forma de Pagamento: 09 inválida",
         [&] { ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("09 "), plat::Decimal(1), QByteArray(), false); }},
        {"Forma de Pagamento: 03 \nnão permite Cupom Vinculado",
         [&] { ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("03"), plat::Decimal(1), QByteArray(), true); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        try {
            c.operacao();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "não recusou";
        } catch (const EVOZaECFErro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
        EXPECT_TRUE(d().envios.isEmpty());
        // The payment's before-event has a handler, so an empty list proves that the check comes
        // ahead of the event as well as of the driver.
        EXPECT_TRUE(eventos.isEmpty());
    }
    // the form that does allow a linked receipt goes through
    ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("02"), plat::Decimal(1), QByteArray(), true);
    // Exactly one line, because the refused calls before it left none.
    EXPECT_EQ(d().envios.size(), 1);
}

// Every operation with an error-event: a failure not handled travels on and skips the after-event;
// handled, the operation ends as if the driver had succeeded.
TEST_F(VOZaECFNaoFiscal, ErroDoDriverPeloEventoDeErro)
{
    bool tratar = false;
    int erros = 0, depois = 0;
    // One handler shared by all the cases. It holds references, so the copies stored in the
    // component follow the current value of tratar and add to the same counters.
    auto erro = [&](bool& tratado) {
        ++erros;
        tratado = tratar;
    };
    auto contar = [&] { ++depois; };
    const plat::Decimal um(1);
    // Each case attaches its own handlers just before it runs, and they stay attached afterwards.
    // An operation that went through another one already prepared would therefore add to the
    // counters too.
    const struct {
        const char* operacao;
        std::function<void()> preparar;
        std::function<void()> executar;
    } casos[] = {
        {"AbreNaoFiscal",
         [&] {
             ecf.OnErrorAbreNaoFiscal = erro;
             ecf.OnDepoisAbreNaoFiscal = [&](const QString&, const QString&, const QString&) { contar(); };
         },
         [&] { ecf.AbreNaoFiscal(QString(), QString(), QString()); }},
        {"CancelaItemNaoFiscal",
         [&] {
             ecf.OnErrorCancelaItemNaoFiscal = erro;
             ecf.OnDepoisCancelaItemNaoFiscal = [&](int) { contar(); };
         },
         [&] { ecf.CancelaItemNaoFiscal(2); }},
        {"SubtotalizaNaoFiscal",
         [&] {
             ecf.OnErrorSubtotalizaNaoFiscal = erro;
             ecf.OnDepoisSubtotalizaNaoFiscal = [&](const plat::Decimal&, const QString&) { contar(); };
         },
         [&] { ecf.SubtotalizaNaoFiscal(um, QByteArray()); }},
        {"EfetuaPagamentoNaoFiscal",
         [&] {
             ecf.OnErrorEfetuaPagamentoNaoFiscal = erro;
             ecf.OnDepoisEfetuaPagamentoNaoFiscal = [&](const QString&, const plat::Decimal&, const QString&, bool) {
                 contar();
             };
         },
         [&] { ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("02"), um, QByteArray(), false); }},
        {"FechaNaoFiscal",
         [&] {
             ecf.OnErrorFechaNaoFiscal = erro;
             ecf.OnDepoisFechaNaoFiscal = [&](const QString&, int) { contar(); };
         },
         [&] { ecf.FechaNaoFiscal("fim", 0); }},
        {"CancelaNaoFiscal",
         [&] {
             ecf.OnErrorCancelaNaoFiscal = erro;
             ecf.OnDepoisCancelaNaoFiscal = [&](TVOZaECF*) { contar(); };
         },
         [&] { ecf.CancelaNaoFiscal(); }},
        {"EstornaCCD",
         [&] {
             // EstornaCCD has no events of its own here: it reports through those of the receipt's
             // cancellation.
             ecf.OnErrorCancelaNaoFiscal = erro;
             ecf.OnDepoisCancelaNaoFiscal = [&](TVOZaECF*) { contar(); };
         },
         [&] { EXPECT_EQ(ecf.EstornaCCD(true), 0); }},
        {"Sangria",
         [&] {
             ecf.OnErrorSangria = erro;
             ecf.OnDepoisSangria = [&](const plat::Decimal&, const QString&, const QString&, const QString&) {
                 contar();
             };
         },
         [&] { ecf.Sangria(um, QByteArray()); }},
        {"Suprimento",
         [&] {
             ecf.OnErrorSuprimento = erro;
             ecf.OnDepoisSuprimento = [&](const plat::Decimal&, const QString&, const QString&, const QString&) {
                 contar();
             };
         },
         [&] { ecf.Suprimento(um, QByteArray()); }},
        {"FechaRelatorio",
         [&] {
             ecf.OnErrorFechaRelatorio = erro;
             ecf.OnDepoisFechaRelatorio = [&](TVOZaECF*) { contar(); };
         },
         [&] { ecf.FechaRelatorio(); }},
    };
    d().estornar = 2;
    // Needed for the counts below. Built by the base driver, a movement would run the component's
    // receipt operations, whose error handlers are still attached from earlier cases and would be
    // counted as well.
    d().movimentoDireto = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao);
        c.preparar();
        d().falhar = true;
        tratar = false;
        erros = depois = 0;
        // First pass, not handled: the error-event fires once, the exception reaches the caller
        // and the after-event stays silent.
        EXPECT_THROW(c.executar(), EVOZaECFErro);
        EXPECT_EQ(erros, 1);
        EXPECT_EQ(depois, 0);
        tratar = true;
        // The counters are not reset between the passes, so erros goes from 1 to 2, while depois
        // reaches 1 through this pass alone.
        EXPECT_NO_THROW(c.executar());
        EXPECT_EQ(erros, 2);
        EXPECT_EQ(depois, 1);
    }
}

// Three closings in a row, all with an empty observation, so the text that reaches the driver
// tells whether the receipt's state was still there: failed, failed but handled, and successful.
TEST_F(VOZaECFNaoFiscal, FechamentoQueFalhaGuardaOReciboEOTratadoLimpa)
{
    // Sent while the driver still works, since this is what stores the footer message.
    ecf.SubtotalizaNaoFiscal(plat::Decimal(0), "mensagem");
    ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("12345678909"), QStringLiteral("Ana"), QString());
    d().falhar = true;
    EXPECT_THROW(ecf.FechaNaoFiscal(QByteArray(), 0), EVOZaECFErro);
    EXPECT_TRUE(ecf.Consumidor()->Atribuido());
    ecf.OnErrorFechaNaoFiscal = [](bool& t) { t = true; };
    // Drops the line of the first failed attempt, so the comparison sees only the second.
    d().envios.clear();
    ecf.FechaNaoFiscal(QByteArray(), 0);
    // the retry still had the footer message; the handled failure emptied the receipt
    EXPECT_EQ(d().envios, QStringList{QStringLiteral("FechaNaoFiscal(mensagem,0) [FechaNaoFiscal( mensagem )]")});
    EXPECT_FALSE(ecf.Consumidor()->Atribuido());
    d().falhar = false;
    d().envios.clear();
    ecf.FechaNaoFiscal(QByteArray(), 0);
    EXPECT_EQ(d().envios, QStringList{QStringLiteral("FechaNaoFiscal(,0) [FechaNaoFiscal(  )]")});
}

TEST_F(VOZaECFNaoFiscal, SangriaESuprimentoComSeusPadroes)
{
    // the base driver finds the CNF kind and payment form by description and runs the receipt
    // through the component's own operations
    QStringList movimentos;
    // Builds one recorder that fits the four movement events, which share a signature. The name is
    // kept as a bare pointer, which holds because the callers pass string literals.
    auto gravar = [&](const char* nome) {
        return [&movimentos, nome](const plat::Decimal& v, const QString& o, const QString& c, const QString& f) {
            movimentos << QString::fromUtf8(nome) + " " + txt(v) + "," + o + "," + c + "," + f;
        };
    };
    ecf.OnAntesSangria = gravar("antes Sangria");
    ecf.OnDepoisSangria = gravar("depois Sangria");
    ecf.OnAntesSuprimento = gravar("antes Suprimento");
    ecf.OnDepoisSuprimento = gravar("depois Suprimento");
    // the value to the cent with ties to even, the observation without trailing blanks
    const struct {
        bool sangria;
        const char* cnf;
        const char* fpg;
        const char* valores;
        const char* item;
    } casos[] = {
        {true, "", "", "12,34,troco,SANGRIA,DINHEIRO", "RegistraItemNaoFiscal(04,12,34,)"},
        {false, "", "", "12,34,troco,SUPRIMENTO,DINHEIRO", "RegistraItemNaoFiscal(01,12,34,)"},
        {true, "SUPRIMENTO", "DINHEIRO", "12,34,troco,SUPRIMENTO,DINHEIRO", "RegistraItemNaoFiscal(01,12,34,)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valores);
        movimentos.clear();
        d().envios.clear();
        // Halfway between 12.34 and 12.35, so the tie to even gives 12,34. Rounding halves up
        // would give 12,35.
        const plat::Decimal valor = plat::Decimal::deTexto(u"12.345");
        if (c.sangria)
            ecf.Sangria(valor, "troco  ", QString::fromUtf8(c.cnf), QString::fromUtf8(c.fpg));
        else
            ecf.Suprimento(valor, "troco  ", QString::fromUtf8(c.cnf), QString::fromUtf8(c.fpg));
        const QString nome = c.sangria ? QStringLiteral("Sangria ") : QStringLiteral("Suprimento ");
        EXPECT_EQ(movimentos, (QStringList{"antes " + nome + QString::fromUtf8(c.valores),
                                           "depois " + nome + QString::fromUtf8(c.valores)}));
        // Stops the test when the count differs, because the next check indexes the list and a
        // shorter one would be read out of range.
        ASSERT_EQ(d().envios.size(), 5);
        // Cuts the line at " [" to compare the call without its label.
        EXPECT_EQ(d().envios[1].left(d().envios[1].indexOf(QLatin1String(" ["))), QString::fromUtf8(c.item));
    }
}

TEST_F(VOZaECFNaoFiscal, EstornoFechamentoDeRelatorioEAvancoDeLinhas)
{
    registrarEventos();
    int depoisRelatorio = 0;
    // Attached here because the common set has no report events. A wrong sender would add "?" to
    // the entry.
    ecf.OnAntesFechaRelatorio = [&](TVOZaECF* s) { eventos << QStringLiteral("antes FechaRelatorio") + (s == &ecf ? "" : "?"); };
    ecf.OnDepoisFechaRelatorio = [&](TVOZaECF*) { ++depoisRelatorio; };
    // a driver that reverses nothing still fires both non-fiscal cancellation events
    EXPECT_EQ(ecf.EstornaCCD(false), 0);
    d().estornar = 2;
    // The driver's count comes back unchanged, 0 above and 2 here, and both calls fire the same
    // pair of cancellation events.
    EXPECT_EQ(ecf.EstornaCCD(true), 2);
    // nothing open: the printer is asked all the same and the after-event fires
    ecf.FechaRelatorio();
    // Zero lines is still sent to the driver, not filtered out by the component.
    ecf.PulaLinhas(0);
    EXPECT_EQ(d().envios, (QStringList{
                              QStringLiteral("EstornaCCD(N) [EstornaCCD( 0 )]"),
                              QStringLiteral("EstornaCCD(S) [EstornaCCD( -1 )]"),
                              QStringLiteral("FechaRelatorio [FechaRelatorio]"),
                              QStringLiteral("PulaLinhas(0) [PulaLinhas( 0 ) ]"),
                          }));
    EXPECT_EQ(eventos, (QStringList{
                           QStringLiteral("antes CancelaNaoFiscal"),
                           QStringLiteral("depois CancelaNaoFiscal"),
                           QStringLiteral("antes CancelaNaoFiscal"),
                           QStringLiteral("depois CancelaNaoFiscal"),
                           QStringLiteral("antes FechaRelatorio"),
                       }));
    EXPECT_EQ(depoisRelatorio, 1);
}

TEST_F(VOZaECFNaoFiscal, NaoFiscalCompletoPelasOperacoesDoComponente)
{
    registrarEventos();
    // One call runs the five steps. The value rounded to 3,33 serves both item and payment, and
    // both codes are trimmed. The observation, without its trailing blanks, is used only at the
    // closing.
    ecf.NaoFiscalCompleto(QStringLiteral(" 01 "), plat::Decimal::deTexto(u"3.333"), QStringLiteral(" 02 "), "obs  ");
    EXPECT_EQ(d().envios,
              (QStringList{
                  QStringLiteral("AbreNaoFiscal(,,) [AbreNaoFiscal( ,, )]"),
                  QStringLiteral("RegistraItemNaoFiscal(01,3,33,) [RegistraItemNaoFiscal( 01 , 3,33 ,  )]"),
                  QStringLiteral("SubtotalizaNaoFiscal(0,00,) [SubtotalizaNaoFiscal( 0,00 ,  )]"),
                  QStringLiteral("EfetuaPagamentoNaoFiscal(02,3,33,,N) [EfetuaPagamentoNaoFiscal( 02 , 3,33 , , 0 )]"),
                  QStringLiteral("FechaNaoFiscal(obs,0) [FechaNaoFiscal( obs )]"),
              }));
    // Before and after for opening, subtotal, payment and closing. The item step runs too, but no
    // handler records it.
    EXPECT_EQ(eventos.size(), 8);
}

}  // namespace
