// The fiscal-printer component over a scripted driver registered for two models: the change of
// model and what it carries, activation, the state reading and its event, the readings' labels and
// rounding, the setters' rules and the printer test's dialog.
#include <PortasCOMIsoladas.h>
#include <Relogio.h>
#include <RespondedorTeste.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaPosPrinterTipos.h>
#include <VOZaTagProcessor.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Values come in as text so that halves such as 10.135, which a binary double can't hold exactly,
// reach the rounding tests as written.
plat::Decimal numero(const char* texto)
{
    return plat::Decimal::deTexto(QString::fromLatin1(texto));
}

// Answers the readings from its fields and records each call with the label the component set.
class DriverRoteirizado : public TVOZaECFClass {
public:
    // The model string "Roteiro" is the name the printer test's dialog must show. The code page is
    // the only thing that differs between the two registered printers, and the newest instance
    // becomes the one the tests drive.
    DriverRoteirizado(QObject* dono, quint16 pagina) : TVOZaECFClass(dono)
    {
        fpModeloStr = QStringLiteral("Roteiro");
        fpPaginaDeCodigo = pagina;
        ultimo = this;
    }
    ~DriverRoteirizado() override
    {
        // Clears the pointer only while it still names this object. If a replacement driver is
        // built before the old one is destroyed, an unconditional reset would leave d()
        // dereferencing null.
        if (ultimo == this)
            ultimo = nullptr;
    }
    // Non-owning. The factory gives the unique_ptr away, so this pointer is how a test reaches the
    // driver to script it.
    static inline DriverRoteirizado* ultimo = nullptr;

    // Calls in the order they came, one entry each, so a list comparison checks sequence, labels
    // and the absence of extra calls at once.
    QStringList chamadas;
    TVOZaECFEstado estado = estLivre;
    bool falhaEstado = false;
    bool falhaAtivar = false;
    bool falhaOperador = false;
    bool falhaGrandeTotal = false;
    // Copy of the paper flag taken inside GetEstado and GetGrandeTotal. The component turns the
    // flag on just for the reading, so a test looking afterwards could not see it.
    bool ignorarPapelNaLeitura = false;
    QString serie = QStringLiteral("XY12345");
    // Shared by the subtotal, total paid, gross sale and grand total readings, so one assignment
    // scripts all four.
    plat::Decimal valor;
    bool gaveta = false;

    // The label is read at the moment of the call, so an entry shows what the component had set by
    // then: "GetIM [IM]", or "Ativar []" when there is no label.
    void registra(const char* nome) { chamadas << QString::fromLatin1(nome) + " [" + QString::fromUtf8(ComandoLOG()) + "]"; }

    void Ativar() override
    {
        // Recorded before the failure is raised, so a refused activation leaves its entry too.
        registra("Ativar");
        if (falhaAtivar)
            throw EVOZaECFSemResposta(QStringLiteral("Impressora não responde"));
        // Without abrirPorta the base activation is skipped and no port is needed. With it, an
        // exception from the base leaves before fpAtivo is set, so the driver stays inactive.
        if (abrirPorta)
            TVOZaECFClass::Ativar();
        fpAtivo = true;
    }
    // Opens the port object as the drivers do.
    bool abrirPorta = false;
    void Desativar() override
    {
        registra("Desativar");
        fpAtivo = false;
    }
    TVOZaECFEstado GetEstado() override
    {
        registra("GetEstado");
        // Taken before the scripted failure, so a reading that throws also refreshes the copy.
        ignorarPapelNaLeitura = fpIgnorarErroSemPapel;
        if (falhaEstado)
            throw EVOZaECFSemResposta(QStringLiteral("sem resposta"));
        return estado;
    }
    void IdentificaOperador(const QString& Nome) override
    {
        registra("IdentificaOperador");
        // An invalid-command error, unlike the no-reply error of the other failures: Ativacao
        // expects the component to absorb this one and go on.
        if (falhaOperador)
            throw EVOZaECFCMDInvalido(QStringLiteral("operador recusado: ") + Nome);
    }
    QString GetNumSerie() override
    {
        registra("GetNumSerie");
        return serie;
    }
    QString GetNumECF() override
    {
        registra("GetNumECF");
        return QStringLiteral("001");
    }
    QString GetNumVersao() override
    {
        registra("GetNumVersao");
        return QStringLiteral("01.00.02");
    }
    QDateTime GetDataHora() override
    {
        registra("GetDataHora");
        // Hour, minute and second have one digit each, so the dialog's "09:05:07" proves the zero
        // padding. A day above 12 shows up a swap of day and month.
        return QDateTime(QDate(2026, 12, 19), QTime(9, 5, 7));
    }
    QString GetCNPJ() override
    {
        registra("GetCNPJ");
        // The blanks around the number are deliberate: LeiturasRotuloEArredondamento expects the
        // component to trim them and keep the inner punctuation.
        return QStringLiteral("  12.345.678/0001-90 ");
    }
    QString GetIM() override
    {
        registra("GetIM");
        return QStringLiteral(" 123 ");
    }
    QString GetNumCRZ() override
    {
        registra("GetNumCRZ");
        return QStringLiteral("0042");
    }
    int GetNumUltItem() override
    {
        registra("GetNumUltItem");
        return 3;
    }
    plat::Decimal GetSubtotal() override
    {
        registra("GetSubtotal");
        return valor;
    }
    plat::Decimal GetTotalPago() override
    {
        registra("GetTotalPago");
        return valor;
    }
    plat::Decimal GetVendaBruta() override
    {
        registra("GetVendaBruta");
        return valor;
    }
    plat::Decimal GetGrandeTotal() override
    {
        registra("GetGrandeTotal");
        ignorarPapelNaLeitura = fpIgnorarErroSemPapel;
        if (falhaGrandeTotal)
            throw EVOZaECFSemPapel(QStringLiteral("FIM DE PAPEL"));
        return valor;
    }
    bool GetGavetaAberta() override
    {
        registra("GetGavetaAberta");
        return gaveta;
    }
    // Not recorded, so a query for this setting would not disturb the call lists the tests
    // compare.
    bool GetArredonda() override { return false; }
};

class VOZaECFTeste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two printers of the same script, told apart by their code page.
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverRoteirizado>(dono, 850); });
        RegistrarDriverECF(ecfDaruma, [](QObject* dono) { return std::make_unique<DriverRoteirizado>(dono, 28591); });
        // Each event is kept as "old->new", so the tests check both arguments and the number of
        // events with one list.
        ecf.OnChangeEstado = [this](TVOZaECFEstado a, TVOZaECFEstado b) {
            mudancas << NomeEstadoECF(a) + QStringLiteral("->") + NomeEstadoECF(b);
        };
    }
    void TearDown() override
    {
        // Registration goes through a free function and not through the fixture's component, so
        // the scripted factories are replaced with empty ones here and not left to the fixture's
        // end.
        RegistrarDriverECF(ecfBematech, {});
        RegistrarDriverECF(ecfDaruma, {});
    }
    // Needs a registered model to have been chosen first, as the pointer is not checked. Take it
    // again after a change of model, since the reference belongs to the driver of that moment.
    DriverRoteirizado& d() { return *DriverRoteirizado::ultimo; }
    // The model comes first because activation refuses a component without one. Activation also
    // reads the state, so on return mudancas already holds the change from estNaoInicializada.
    void ativar(TVOZaECFModelo modelo = ecfBematech)
    {
        ecf.SetModelo(modelo);
        ecf.SetPorta(QStringLiteral("COM3"));
        ecf.Ativar();
    }

    // googletest builds a new fixture for each test, so each one starts from a component with no
    // model, as ComponenteNovo sees it.
    TVOZaECF ecf;
    QStringList mudancas;
};

TEST_F(VOZaECFTeste, ComponenteNovo)
{
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(ecf.Porta(), QStringLiteral("COM1"));
    EXPECT_EQ(ecf.Device()->Name(), QStringLiteral("VOZaDevice"));
    EXPECT_EQ(ecf.TimeOut(), 3);
    EXPECT_TRUE(ecf.ReTentar());
    EXPECT_EQ(ecf.IntervaloAposComando(), 100);
    EXPECT_EQ(ecf.MsgAguarde(), QStringLiteral("Aguardando a resposta da Impressora: %d segundos"));
    EXPECT_EQ(ecf.MsgPausaRelatorio(), QStringLiteral("Destaque a %dª via, <ENTER> proxima, %d seg."));
    EXPECT_EQ(ecf.DecimaisPreco(), 3);
    EXPECT_EQ(ecf.DecimaisQtd(), 3);
    EXPECT_EQ(ecf.LinhasEntreCupons(), 7);
    EXPECT_TRUE(ecf.ConfigBarras()->MostrarCodigo);
    EXPECT_TRUE(ecf.IdentificarOperador());

    // the four tag groups, in their order: character, line, alignment blocks, bar codes
    const TVOZaTags& tags = ecf.TagProcessor()->Tags();
    // Adds up to 35, with the groups starting at 0, 13, 16 and 19. It is an ASSERT because the
    // loop below indexes up to 34 and must not run on a shorter list.
    ASSERT_EQ(tags.Count(), 13 + 3 + 3 + 16);
    // The rows sit mostly on group edges: 0 and 12 close in the character tags, 15 ends the line
    // tags, 16 and 18 bound the alignment blocks, 34 is the last bar code. A tag added or moved
    // shifts at least one of them.
    const struct {
        int i;
        const char* nome;
        bool bloco;
        const char* ajuda;
    } marcos[] = {
        {0, "<e>", false, "Liga Expandido"},
        {12, "</fn>", false, "Fonte Normal"},
        {15, "</pular_linhas>", false, "Pula N Linhas de acordo com propriedade do componente"},
        {16, "<ad>", true, "Texto Alinhado a Direita"},
        {18, "<ce>", true, "Texto Centralizado"},
        {20, "<ean13>", true, "Cod.Barras EAN13 - 12 numeros e 1 dig.verificador"},
        {34, "<qrcode>", true, "Cod.Barras QrCode"},
    };
    for (const auto& m : marcos) {
        SCOPED_TRACE(m.nome);
        EXPECT_EQ(tags[m.i]->Nome(), QByteArray(m.nome));
        EXPECT_EQ(tags[m.i]->EhBloco, m.bloco);
        EXPECT_EQ(tags[m.i]->Ajuda, QString::fromUtf8(m.ajuda));
    }
}

TEST_F(VOZaECFTeste, TrocaDeModeloLevaAsDefinicoesDoTerminal)
{
    ecf.SetModelo(ecfBematech);
    // Kept for its address. After the change of model it is compared but not dereferenced, since
    // that driver may be gone.
    DriverRoteirizado* bematech = &d();
    // The values differ from the defaults that ComponenteNovo reads, such as true for ReTentar, 3
    // for the time-out and 3 for both decimals. A new driver left with its defaults would
    // therefore fail the checks below.
    ecf.SetReTentar(false);
    ecf.SetControlePorta(true);
    ecf.SetTimeOut(7);
    // Has to follow SetTimeOut(7): the start of the message is cut to the time-out, so under the
    // default of 3 this 5 would become 3.
    ecf.SetTempoInicioMsg(5);
    ecf.SetOperador(QStringLiteral("Ana"));
    ecf.SetDecimaisPreco(2);
    ecf.SetDecimaisQtd(4);
    ecf.SetArqLOG(QStringLiteral("/tmp/ecf.log"));
    ecf.SetMsgPoucoPapel(12);
    ecf.SetPausaRelatorio(2);
    ecf.SetDescricaoGrande(true);
    QStringList gravadas;
    // Set on the driver and not on the component, so the line logged after the change arrives here
    // only if the handler was handed to the new driver.
    ecf.ECF()->OnGravarLog = [&gravadas](const QString& l, bool& tratado) {
        gravadas << l;
        tratado = true;
    };
    TVOZaECFRodape& rodape = *ecf.InfoRodapeCupom();
    rodape.CupomMania = true;
    rodape.SetMD5(QStringLiteral("MD5:abc"));
    rodape.NotaLegalDF.Imprimir = true;
    rodape.Restaurante.Imprimir = true;
    // The one footer field set here that must not travel: the new driver's footer is expected to
    // have it empty.
    rodape.Placa = QStringLiteral("ABC1234");
    // what belongs to the driver in use
    ecf.SetIgnorarErroSemPapel(true);
    // Neither 850 nor 28591, so the check after the change can tell the new driver's own page from
    // a carried one and from the first driver's.
    ecf.SetPaginaDeCodigo(437);

    ecf.SetPorta(QStringLiteral("COM3"));
    ecf.Ativar();
    // the same model, also while active: nothing happens
    ecf.SetModelo(ecfBematech);
    EXPECT_EQ(ecf.ECF(), bematech);
    try {
        ecf.SetModelo(ecfDaruma);
        ADD_FAILURE() << "changed while active";
    } catch (const EVOZaECFErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Não é possível mudar o Modelo com o ECF Ativo"));
    }
    EXPECT_EQ(ecf.ECF(), bematech);
    EXPECT_EQ(ecf.Modelo(), ecfBematech);
    // The refusal above depends on the active state, so the same change is accepted once the
    // component is inactive.
    ecf.Desativar();

    ecf.SetModelo(ecfDaruma);
    // Stops the test here on failure: with the old driver still in place, the comparisons below
    // would pass without anything having been carried.
    ASSERT_NE(ecf.ECF(), bematech);
    EXPECT_EQ(ecf.Modelo(), ecfDaruma);
    EXPECT_FALSE(ecf.ReTentar());
    EXPECT_TRUE(ecf.ControlePorta());
    EXPECT_EQ(ecf.TimeOut(), 7);
    EXPECT_EQ(ecf.TempoInicioMsg(), 5);
    EXPECT_EQ(ecf.Operador(), QStringLiteral("Ana"));
    EXPECT_EQ(ecf.DecimaisPreco(), 2);
    EXPECT_EQ(ecf.DecimaisQtd(), 4);
    EXPECT_EQ(ecf.ArqLOG(), QStringLiteral("/tmp/ecf.log"));
    EXPECT_EQ(ecf.MsgPoucoPapel(), 12);
    EXPECT_EQ(ecf.PausaRelatorio(), 2);
    EXPECT_TRUE(ecf.DescricaoGrande());
    EXPECT_EQ(ecf.Porta(), QStringLiteral("COM3"));
    const TVOZaECFRodape& novo = *ecf.InfoRodapeCupom();
    EXPECT_NE(&novo, &rodape);
    EXPECT_TRUE(novo.CupomMania);
    // Set as "MD5:abc" and read back as "abc": the prefix is not part of the stored value.
    EXPECT_EQ(novo.MD5(), QStringLiteral("abc"));
    EXPECT_TRUE(novo.NotaLegalDF.Imprimir);
    EXPECT_TRUE(novo.Restaurante.Imprimir);
    EXPECT_TRUE(novo.Placa.isEmpty());
    // the rest is the new driver's
    EXPECT_FALSE(ecf.IgnorarErroSemPapel());
    EXPECT_EQ(ecf.PaginaDeCodigo(), 28591);
    // the log handler went with the driver's settings
    gravadas.clear();
    ecf.ECF()->GravaLog("linha");
    EXPECT_EQ(gravadas, QStringList{QStringLiteral("linha")});

    // a model this program has no driver for: refused, nothing changes
    TVOZaECFClass* daruma = ecf.ECF();
    try {
        ecf.SetModelo(ecfSweda);
        ADD_FAILURE() << "no error";
    } catch (const EVOZaECFErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Driver do modelo de ECF não disponível nesta versão: ecfSweda"));
    }
    EXPECT_EQ(ecf.ECF(), daruma);
    EXPECT_EQ(ecf.Modelo(), ecfDaruma);
}

TEST_F(VOZaECFTeste, Ativacao)
{
    // no model: refused before the driver is asked anything
    try {
        ecf.Ativar();
        ADD_FAILURE() << "activated";
    } catch (const EVOZaECFErro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Modelo não definido"));
    }
    EXPECT_FALSE(ecf.Ativo());

    // a failing driver leaves the component inactive
    ecf.SetModelo(ecfBematech);
    d().falhaAtivar = true;
    EXPECT_THROW(ecf.Ativar(), EVOZaECFSemResposta);
    EXPECT_FALSE(ecf.Ativo());

    // a receipt left open loads the journal's counters; a refused operator does not stop the sale
    d().falhaAtivar = false;
    d().falhaOperador = true;
    d().estado = estVenda;
    d().chamadas.clear();
    // Naming an operator makes the identification pending, which is what puts IdentificaOperador
    // at the end of the activation below.
    ecf.SetOperador(QStringLiteral("Ana"));
    ecf.SetAtivo(true);
    EXPECT_TRUE(ecf.Ativo());
    // The order matters: port first, then the state, then the counters because the state is
    // estVenda, and the operator last. Each reading carries its own label, while the activation
    // itself runs with none.
    EXPECT_EQ(d().chamadas, (QStringList{QStringLiteral("Ativar []"), QStringLiteral("GetEstado [Estado]"),
                                         QStringLiteral("GetNumUltItem [NumUltimoItem]"),
                                         QStringLiteral("GetSubtotal [Subtotal]"),
                                         QStringLiteral("GetTotalPago [TotalPago]"),
                                         QStringLiteral("IdentificaOperador [IdentificaOperador(Ana)]")}));
    EXPECT_EQ(ecf.MemoItens(), 3);
    // Still pending because the driver refused the operator; this is what makes the next
    // activation try again.
    EXPECT_TRUE(ecf.IdentificarOperador());
    // a second activation does nothing
    d().chamadas.clear();
    ecf.Ativar();
    EXPECT_TRUE(d().chamadas.isEmpty());

    // the next activation identifies the operator; then it is no longer pending
    d().chamadas.clear();
    // The label of Desativar carries the current day, so the expected text has to be built at run
    // time.
    const QString hoje = plat::Agora().date().toString(QStringLiteral("dd/MM/yyyy"));
    ecf.Desativar();
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(d().chamadas, QStringList{QStringLiteral("Desativar [") + hoje + QStringLiteral(" Desativar]")});
    // inactive: nothing to do
    ecf.SetAtivo(false);
    EXPECT_EQ(d().chamadas.size(), 1);
    d().falhaOperador = false;
    d().estado = estLivre;
    d().chamadas.clear();
    ecf.Ativar();
    // Only the last entry is compared: what matters here is that the pending operator is sent
    // after the other steps of the activation.
    EXPECT_EQ(d().chamadas.last(), QStringLiteral("IdentificaOperador [IdentificaOperador(Ana)]"));
    EXPECT_FALSE(ecf.IdentificarOperador());
    // the same operator again changes nothing; another one is pending again
    ecf.SetOperador(QStringLiteral("Ana"));
    EXPECT_FALSE(ecf.IdentificarOperador());
    ecf.SetOperador(QStringLiteral("Bia"));
    EXPECT_TRUE(ecf.IdentificarOperador());
}

TEST_F(VOZaECFTeste, SemPortaAProcuraNaoAchaEAPortaRecusa)
{
    // A named object, so it lasts until the end of the test; a temporary would be destroyed on
    // this same line.
    const ecfteste::PortasCOMIsoladas isoladas;
    ecf.SetModelo(ecfBematech);
    // Sends activation through the base class. The scripted Ativar alone would succeed without
    // looking at the port.
    d().abrirPorta = true;
    for (const QString& porta : {QStringLiteral("PROCURAR"), QStringLiteral("procurar"), QString()}) {
        SCOPED_TRACE(porta.toStdString());
        ecf.SetPorta(porta);
        try {
            ecf.Ativar();
            ADD_FAILURE() << "activated";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Porta não definida");
        }
        EXPECT_FALSE(ecf.Ativo());
        // the search leaves the port as it was
        EXPECT_EQ(ecf.Porta(), porta);
    }
}

TEST_F(VOZaECFTeste, EstadoAvisaCadaMudancaEGravaOEstadoTambemNaFalha)
{
    ativar();
    QStringList linhas;
    // Installed after the activation, whose own state reading is therefore not in linhas.
    ecf.ECF()->OnGravarLog = [&linhas](const QString& l, bool& tratado) {
        linhas << l;
        tratado = true;
    };
    EXPECT_EQ(mudancas, QStringList{QStringLiteral("estNaoInicializada->estLivre")});
    // Same state as the last one read: no event, but still a log line, which is why estLivre opens
    // the list checked below.
    EXPECT_EQ(ecf.Estado(), estLivre);
    d().estado = estVenda;
    EXPECT_EQ(ecf.Estado(), estVenda);
    EXPECT_EQ(mudancas, (QStringList{QStringLiteral("estNaoInicializada->estLivre"),
                                     QStringLiteral("estLivre->estVenda")}));
    // the paper error is ignored during the reading only
    EXPECT_TRUE(d().ignorarPapelNaLeitura);
    EXPECT_FALSE(ecf.IgnorarErroSemPapel());

    d().falhaEstado = true;
    // The error reaches the caller, yet the flag is restored and a line is logged, with
    // estDesconhecido in place of the state that could not be read.
    EXPECT_THROW(ecf.Estado(), EVOZaECFSemResposta);
    EXPECT_FALSE(ecf.IgnorarErroSemPapel());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("  estLivre"), QStringLiteral("  estVenda"),
                                   QStringLiteral("  estDesconhecido")}));

    // a failing handler still leaves the new state as the last one read
    d().falhaEstado = false;
    d().estado = estPagamento;
    ecf.OnChangeEstado = [](TVOZaECFEstado, TVOZaECFEstado) { throw EVOZaECFErro(QStringLiteral("tela")); };
    EXPECT_THROW(ecf.Estado(), EVOZaECFErro);
    int chamadas = 0;
    ecf.OnChangeEstado = [&chamadas](TVOZaECFEstado, TVOZaECFEstado) { ++chamadas; };
    // Reads estPagamento a second time. The count stays at 0 only if the state was stored before
    // the throwing handler ran; otherwise the same change would be announced again.
    ecf.Estado();
    EXPECT_EQ(chamadas, 0);
}

TEST_F(VOZaECFTeste, LeiturasRotuloEArredondamento)
{
    ativar();
    // inside an operation: the readings "only when empty" keep its label, the others set their own
    const struct {
        // The returned values are dropped: this table checks only which driver method is called
        // and under which label.
        std::function<void()> ler;
        const char* chamada;
    } casos[] = {
        {[this] { ecf.NumSerie(); }, "GetNumSerie [AbreCupom]"},
        {[this] { ecf.CNPJ(); }, "GetCNPJ [AbreCupom]"},
        {[this] { ecf.MFAdicional(); }, "GetNumSerie [AbreCupom]"},
        {[this] { ecf.GrandeTotal(); }, "GetGrandeTotal [AbreCupom]"},
        {[this] { ecf.IM(); }, "GetIM [IM]"},
        {[this] { ecf.NumCRZ(); }, "GetNumCRZ [NumCRZ]"},
        {[this] { ecf.NumUltItem(); }, "GetNumUltItem [NumUltimoItem]"},
        {[this] { ecf.Subtotal(); }, "GetSubtotal [Subtotal]"},
        {[this] { ecf.VendaBruta(); }, "GetVendaBruta [VendaBruta]"},
        {[this] { ecf.GavetaAberta(); }, "GetGavetaAberta [GavetaAberta]"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chamada);
        // Set again for each row, because the readings with a label of their own replace it.
        ecf.SetComandoLOG("AbreCupom");
        d().chamadas.clear();
        c.ler();
        EXPECT_EQ(d().chamadas, QStringList{QString::fromLatin1(c.chamada)});
    }
    // with no label set, they set theirs
    ecf.SetComandoLOG({});
    d().chamadas.clear();
    ecf.MFAdicional();
    EXPECT_EQ(d().chamadas, QStringList{QStringLiteral("GetNumSerie [MF Adicional]")});

    EXPECT_EQ(ecf.CNPJ(), QStringLiteral("12.345.678/0001-90"));
    EXPECT_EQ(ecf.IM(), QStringLiteral("123"));

    // money to the cent, halves to the even cent
    const struct {
        // 10.125 is a tie and the 2 is even, so it stays 10.12; 10.135 is a tie on an odd 3 and
        // goes up to 10.14. The tie at -0.005 goes to zero. 7.1251 is above the half, so it rises
        // to 7.13 although the 2 is even.
        const char* lido;
        const char* visto;
    } valores[] = {{"10.125", "10.12"}, {"10.135", "10.14"}, {"-0.005", "0.00"}, {"7.1251", "7.13"}};
    for (const auto& v : valores) {
        SCOPED_TRACE(v.lido);
        d().valor = numero(v.lido);
        EXPECT_EQ(ecf.Subtotal(), numero(v.visto));
        EXPECT_EQ(ecf.VendaBruta(), numero(v.visto));
        EXPECT_EQ(ecf.GrandeTotal(), numero(v.visto));
    }

    // the grand total is read ignoring the paper error, and the flag is put back also on failure
    d().falhaGrandeTotal = true;
    EXPECT_THROW(ecf.GrandeTotal(), EVOZaECFSemPapel);
    EXPECT_TRUE(d().ignorarPapelNaLeitura);
    EXPECT_FALSE(ecf.IgnorarErroSemPapel());

    // a drawer wired the other way round
    d().gaveta = true;
    EXPECT_TRUE(ecf.GavetaAberta());
    ecf.SetGavetaSinalInvertido(true);
    EXPECT_FALSE(ecf.GavetaAberta());

    // the additional memory's letter
    const struct {
        // The letter is the serial number's last character, given back in its own case ("z" stays
        // "z"). A final digit or an empty number gives an empty text, and so does a final Ç: only
        // unaccented letters count.
        const char* serie;
        const char* letra;
    } series[] = {{"BE0907SC56110002193", ""}, {"DR0211BR000000123456A", "A"}, {"EP0305z", "z"}, {"", ""},
                  {"XY1234Ç", ""}};
    for (const auto& s : series) {
        SCOPED_TRACE(s.serie);
        d().serie = QString::fromUtf8(s.serie);
        EXPECT_EQ(ecf.MFAdicional(), QString::fromUtf8(s.letra));
    }
}

TEST_F(VOZaECFTeste, SettersComRegras)
{
    ecf.SetModelo(ecfBematech);
    // The limits differ: 4 is refused for the price (0-3) and accepted for the quantity (0-4). The
    // values 5, -1 and -2 test just outside or below the ranges.
    const struct {
        std::function<void(int)> definir;
        std::function<int()> ler;
        int valor;
        const char* erro;  // nullptr: accepted
    } casos[] = {
        {[this](int v) { ecf.SetDecimaisPreco(v); }, [this] { return ecf.DecimaisPreco(); }, 0, nullptr},
        {[this](int v) { ecf.SetDecimaisPreco(v); }, [this] { return ecf.DecimaisPreco(); }, 4,
         "Valor de DecimaisPreco deve estar entre 0-3"},
        {[this](int v) { ecf.SetDecimaisPreco(v); }, [this] { return ecf.DecimaisPreco(); }, -1,
         "Valor de DecimaisPreco deve estar entre 0-3"},
        {[this](int v) { ecf.SetDecimaisQtd(v); }, [this] { return ecf.DecimaisQtd(); }, 4, nullptr},
        {[this](int v) { ecf.SetDecimaisQtd(v); }, [this] { return ecf.DecimaisQtd(); }, 5,
         "Valor de DecimaisQtd deve estar entre 0-4"},
        {[this](int v) { ecf.SetDecimaisQtd(v); }, [this] { return ecf.DecimaisQtd(); }, -2,
         "Valor de DecimaisQtd deve estar entre 0-4"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        // The rows share one component, so the value to keep comes from the rows before: 0 for the
        // refused prices, 4 for the refused quantities.
        const int antes = c.ler();
        if (!c.erro) {
            c.definir(c.valor);
            EXPECT_EQ(c.ler(), c.valor);
            continue;
        }
        try {
            c.definir(c.valor);
            ADD_FAILURE() << "accepted";
        } catch (const EVOZaECFErro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.erro));
        }
        EXPECT_EQ(c.ler(), antes);
    }
    // the waiting message never starts after the time-out
    ecf.SetTimeOut(3);
    // 10 is beyond the time-out of 3 and is cut to 3 without an error; the 2 below fits and is
    // kept as given.
    ecf.SetTempoInicioMsg(10);
    EXPECT_EQ(ecf.TempoInicioMsg(), 3);
    ecf.SetTempoInicioMsg(2);
    EXPECT_EQ(ecf.TempoInicioMsg(), 2);

    // a new label forgets the command and reply of the one before
    ecf.ECF()->SetComandoEnviado("X");
    ecf.ECF()->SetRespostaComando("Y");
    ecf.SetComandoLOG("Teste");
    EXPECT_TRUE(ecf.ComandoEnviado().isEmpty());
    EXPECT_TRUE(ecf.RespostaComando().isEmpty());
}

TEST_F(VOZaECFTeste, TestarDialogMostraAIdentificacaoEVoltaAoEstado)
{
    ecf.SetModelo(ecfBematech);
    ecf.SetPorta(QStringLiteral("COM3"));
    testsupport::RespondedorTeste respondedor;
    // Comes before TestarDialog because the message is shown and answered inside that call.
    respondedor.esperar();
    EXPECT_TRUE(ecf.TestarDialog());
    // The component was inactive before the dialog, so it has to be inactive again after it.
    EXPECT_FALSE(ecf.Ativo());
    // An ASSERT, since first() must not be called on an empty list.
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    const plat::Mensagem& m = respondedor.mensagens().first();
    EXPECT_EQ(m.icone, plat::Icone::Informacao);
    EXPECT_FALSE(m.pergunta);
    // Name, version, numbers and time come from the script, while the 48 columns are not set by
    // it. The blank after the time belongs to the text, and the lines end in CR LF.
    EXPECT_EQ(m.texto, QStringLiteral("Impressora: Roteiro\r\nVersão: 01.00.02\r\nColunas: 48\r\n\r\n"
                                      "Numero de Serie: XY12345\r\nNumero do ECF: 001\r\n"
                                      "Data / Hora: 19/12/2026 09:05:07 "));
}

}  // namespace
