// The component's X reading, Z reduction, managerial reports and linked receipts over a driver that
// records what reaches it: the lines in blocks of MaxLinhasBuffer, a report the printer closed on
// its own reopened once, the events with Tratado, and the journal told each document's steps (and
// the non-fiscal receipt's) in order, with the readings only the journal needs left unsent when no
// journal is in use.
#include <TextoAnsi.h>
#include <VOZaECF.h>
#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString txt(const plat::Decimal& v)
{
    return v.paraTextoBrasil(2, false);
}

// Page-850 printer of 10 columns with one CNF kind ("01") and one payment form ("02"). Each
// operation writes "operation(values) [label]"; the readings write "lê <reading>".
class DriverRelatorios : public TVOZaECFClass {
public:
    explicit DriverRelatorios(QObject* dono) : TVOZaECFClass(dono)
    {
        fpModeloStr = QStringLiteral("Relatorios");
        fpPaginaDeCodigo = 850;
        fpColunas = 10;
        ultimo = this;
    }
    ~DriverRelatorios() override
    {
        if (ultimo == this)
            ultimo = nullptr;
    }
    static inline DriverRelatorios* ultimo = nullptr;

    QStringList envios;
    TVOZaECFEstado estado = estLivre;
    bool falharEstado = false;
    // the report lines that fail from now on (-1: all of them), and the state the printer is left in
    int linhasQueFalham = 0;
    TVOZaECFEstado estadoAposFalha = estLivre;
    // the state a Z leaves, and whether it fails after leaving it
    TVOZaECFEstado estadoAposZ = estLivre;
    bool falharZ = false;
    bool falhar = false;

    void CarregaComprovantesNaoFiscais() override
    {
        TVOZaECFClass::CarregaComprovantesNaoFiscais();
        auto* c = fpComprovantesNaoFiscais->New();
        c->Indice = QStringLiteral("01");
        c->Descricao = QStringLiteral("RECEBIMENTO");
    }
    void CarregaFormasPagamento() override
    {
        TVOZaECFClass::CarregaFormasPagamento();
        auto* f = fpFormasPagamentos->New();
        f->Indice = QStringLiteral("02");
        f->Descricao = QStringLiteral("DINHEIRO");
    }
    void envia(const QString& linha)
    {
        envios << linha + " [" + QString::fromUtf8(ComandoLOG()) + "]";
        if (falhar)
            throw EVOZaECFErro(QStringLiteral("Impressora parou"));
    }
    // the bytes as the printer gets them, one character per byte, line ends spelled out
    static QString bytes(const QByteArray& b)
    {
        QString t = plat::AnsiParaTexto(b);
        t.replace(QLatin1String("\r"), QLatin1String("\\r"));
        t.replace(QLatin1String("\n"), QLatin1String("\\n"));
        return t;
    }

    TVOZaECFEstado GetEstado() override
    {
        envios << "lê Estado (TimeOut " + QString::number(TimeOut()) + ")";
        if (falharEstado)
            throw EVOZaECFErro(QStringLiteral("Sem resposta"));
        return estado;
    }
    plat::Decimal GetSubtotal() override
    {
        envios << QStringLiteral("lê Subtotal");
        return plat::Decimal::deTexto(u"30.00");
    }
    plat::Decimal GetTotalPago() override
    {
        envios << QStringLiteral("lê TotalPago");
        return plat::Decimal::deTexto(u"5.00");
    }
    QString GetNumCupom() override
    {
        envios << QStringLiteral("lê NumCupom");
        return QStringLiteral("4321");
    }

    void LeituraX() override { envia(QStringLiteral("LeituraX")); }
    void ReducaoZ(const QDateTime& d) override
    {
        estado = estadoAposZ;
        envia("ReducaoZ(" + d.toString(QStringLiteral("dd/MM/yyyy hh:mm")) + ")");
        if (falharZ)
            throw EVOZaECFErro(QStringLiteral("Erro na Z"));
    }
    void AbreRelatorioGerencial(int i) override
    {
        envia("AbreRelatorioGerencial(" + QString::number(i) + ")");
        estado = estRelatorio;
    }
    void LinhaRelatorioGerencial(const QByteArray& l, int bmp) override
    {
        envia("LinhaRelatorioGerencial(" + bytes(l) + "," + QString::number(bmp) + ")");
        if (linhasQueFalham != 0) {
            if (linhasQueFalham > 0)
                --linhasQueFalham;
            estado = estadoAposFalha;
            throw EVOZaECFSemResposta(QStringLiteral("Relatório encerrado por tempo"));
        }
    }
    void AbreCupomVinculado(const QString& coo, const QString& fpg, const QString& cnf, const plat::Decimal& v) override
    {
        envia("AbreCupomVinculado(" + coo + "," + fpg + "," + cnf + "," + txt(v) + ")");
        estado = estRelatorio;
    }
    void LinhaCupomVinculado(const QByteArray& l) override { envia("LinhaCupomVinculado(" + bytes(l) + ")"); }
    void FechaRelatorio() override
    {
        envia(QStringLiteral("FechaRelatorio"));
        estado = estLivre;
    }
    void SegundaViaVinculado() override { envia(QStringLiteral("SegundaViaVinculado")); }
    void ReimpressaoVinculado() override { envia(QStringLiteral("ReimpressaoVinculado")); }
    void PulaLinhas(int n) override { envia("PulaLinhas(" + QString::number(n) + ")"); }
    void AbreNaoFiscal(const QString& d, const QString&, const QString&) override
    {
        envia("AbreNaoFiscal(" + d + ")");
        estado = estNaoFiscal;
    }
    void RegistraItemNaoFiscal(const QString& c, const plat::Decimal& v, const QByteArray&) override
    {
        envia("RegistraItemNaoFiscal(" + c + "," + txt(v) + ")");
    }
    void CancelaItemNaoFiscal(int i) override { envia("CancelaItemNaoFiscal(" + QString::number(i) + ")"); }
    void SubtotalizaNaoFiscal(const plat::Decimal& v, const QByteArray&) override
    {
        envia("SubtotalizaNaoFiscal(" + txt(v) + ")");
    }
    void EfetuaPagamentoNaoFiscal(const QString& c, const plat::Decimal& v, const QByteArray&, bool) override
    {
        envia("EfetuaPagamentoNaoFiscal(" + c + "," + txt(v) + ")");
    }
    void FechaNaoFiscal(const QByteArray& o, int) override
    {
        envia("FechaNaoFiscal(" + bytes(o) + ")");
        estado = estLivre;
    }
    void CancelaNaoFiscal() override { envia(QStringLiteral("CancelaNaoFiscal")); }
    int EstornaCCD(bool) override
    {
        envia(QStringLiteral("EstornaCCD"));
        return 2;
    }
};

// A journal that writes down each step it is told.
class BobinaGravada : public IVOZaECFBobina {
public:
    bool emUso = true;
    QStringList passos;
    bool EmUso() const override { return emUso; }

    void InicioDocumento(const QString& o, const QString& t) override { passos << "InicioDocumento " + o + " " + t; }
    void Linhas(const QString& o, const QString& t) override { passos << "Linhas " + o + " " + t; }
    void Rodape(const QString& o) override { passos << "Rodape " + o; }
    void PulaLinhas(int n) override { passos << "PulaLinhas " + QString::number(n); }
    void AbreNaoFiscal(const QString& d) override { passos << "AbreNaoFiscal " + d; }
    void RegistraItemNaoFiscal(const QString& d, const plat::Decimal& v, const QString& o) override
    {
        passos << "RegistraItemNaoFiscal " + d + " " + txt(v) + " " + o;
    }
    void CancelaItemNaoFiscal(int i) override { passos << "CancelaItemNaoFiscal " + QString::number(i); }
    void Subtotaliza(const plat::Decimal& d) override { passos << "Subtotaliza " + txt(d); }
    void EfetuaPagamento(const QString& d, const plat::Decimal& v, const QString& o) override
    {
        passos << "EfetuaPagamento " + d + " " + txt(v) + " " + o;
    }
    void FechaNaoFiscal(const QString& o) override { passos << "FechaNaoFiscal " + o; }
    void CancelaNaoFiscal(TVOZaECFEstado e, const QString& coo, const plat::Decimal& v) override
    {
        passos << "CancelaNaoFiscal " + NomeEstadoECF(e) + " " + coo + " " + txt(v);
    }
    void EstornaCCD(int n, int q) override { passos << "EstornaCCD " + QString::number(n) + " " + QString::number(q); }
};

class VOZaECFRelatorios : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistrarDriverECF(ecfBematech, [](QObject* dono) { return std::make_unique<DriverRelatorios>(dono); });
        ecf.SetModelo(ecfBematech);
        // the tables read beforehand: what follows is only the operations' own traffic
        ecf.ComprovantesNaoFiscais();
        ecf.FormasPagamento();
        ecf.SetTimeOut(3);
    }
    void TearDown() override { RegistrarDriverECF(ecfBematech, {}); }
    DriverRelatorios& d() { return *DriverRelatorios::ultimo; }
    // what reached the driver, without the labels
    QStringList semRotulos() const
    {
        QStringList r;
        for (const QString& e : DriverRelatorios::ultimo->envios)
            r << e.left(e.indexOf(QLatin1String(" [")));
        return r;
    }
    QStringList leituras() const
    {
        return DriverRelatorios::ultimo->envios.filter(QStringLiteral("lê "));
    }

    TVOZaECF ecf;
    BobinaGravada bobina;
};

// Seven lines once wrapped to the 10 columns (the last line of the text is 14 characters), the
// tags translated in the printer's page first: "É" is 0x90 and the single line 10 dashes. The ESC,
// NUL and CR never reach the printer.
const char kBruto[] = "u\x1Bm\ndois\r\n</linha_simples>\nÉ quatro\ncinco\n\0seis e sete...";
const QByteArray kTexto(kBruto, sizeof kBruto - 1);

TEST_F(VOZaECFRelatorios, LinhasEmBlocosDeMaxLinhasBuffer)
{
    const QString e = plat::AnsiParaTexto("\x90");
    const struct {
        const char* caso;
        int max;
        bool vinculado;
        QStringList envios;
    } casos[] = {
        {"relatório em blocos de 3", 3, false,
         {"LinhaRelatorioGerencial(um\\ndois\\n----------\\n,7) [LinhaRelatorioGerencial( \"um\ndois\n----------\n\", 7 )]",
          "LinhaRelatorioGerencial(" + e + " quatro\\ncinco\\nseis e set\\n,7) [LinhaRelatorioGerencial( \"É quatro\ncinco\nseis e set\n\", 7 )]",
          "LinhaRelatorioGerencial(e...\\n,7) [LinhaRelatorioGerencial( \"e...\n\", 7 )]"}},
        {"vinculado em blocos de 3", 3, true,
         {"LinhaCupomVinculado(um\\r\\ndois\\r\\n----------\\r\\n) [LinhaCupomVinculado( um\r\ndois\r\n----------\r\n )]",
          "LinhaCupomVinculado(" + e + " quatro\\r\\ncinco\\r\\nseis e set\\r\\n) [LinhaCupomVinculado( É quatro\r\ncinco\r\nseis e set\r\n )]",
          "LinhaCupomVinculado(e...\\r\\n) [LinhaCupomVinculado( e...\r\n )]"}},
        {"relatório de uma vez", 0, false,
         {"LinhaRelatorioGerencial(um\\ndois\\n----------\\n" + e + " quatro\\ncinco\\nseis e sete...,7) "
          "[LinhaRelatorioGerencial( \"" + QString::fromUtf8(kTexto) + "\", 7 )]"}},
        {"vinculado de uma vez", 0, true,
         {"LinhaCupomVinculado(um\\ndois\\n----------\\n" + e + " quatro\\ncinco\\nseis e sete...) "
          "[LinhaCupomVinculado( " + QString::fromUtf8(kTexto) + " )]"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ecf.SetMaxLinhasBuffer(c.max);
        d().envios.clear();
        if (c.vinculado)
            ecf.LinhaCupomVinculado(kTexto);
        else
            ecf.LinhaRelatorioGerencial(kTexto, 7);
        EXPECT_EQ(d().envios, c.envios);
    }
}

// A report line the printer refused: with the printer free again (it closed the report on its own)
// the report is reopened under the index opened last and the block sent once more, the time-out
// raised to 5 s meanwhile; otherwise the driver's message comes back as EVOZaECFErro.
TEST_F(VOZaECFRelatorios, RelatorioFechadoPelaImpressoraReabertoUmaVez)
{
    const struct {
        const char* caso;
        int falham;
        TVOZaECFEstado estadoAposFalha;
        bool falharEstado;
        const char* erro; // empty: the report printed
        bool semResposta; // the error is the driver's own, not the component's
        QStringList envios;
    } casos[] = {
        {"reaberto e impresso", 1, estLivre, false, "", false,
         {"AbreRelatorioGerencial(4)", "LinhaRelatorioGerencial(a\\nb\\n,0)", "lê Estado (TimeOut 5)",
          "AbreRelatorioGerencial(4)", "LinhaRelatorioGerencial(a\\nb\\n,0)", "LinhaRelatorioGerencial(c\\n,0)"}},
        {"falha de novo: a segunda vai como veio", -1, estLivre, false, "Relatório encerrado por tempo", true,
         {"AbreRelatorioGerencial(4)", "LinhaRelatorioGerencial(a\\nb\\n,0)", "lê Estado (TimeOut 5)",
          "AbreRelatorioGerencial(4)", "LinhaRelatorioGerencial(a\\nb\\n,0)"}},
        {"relatório ainda aberto", 1, estRelatorio, false, "Relatório encerrado por tempo", false,
         {"AbreRelatorioGerencial(4)", "LinhaRelatorioGerencial(a\\nb\\n,0)", "lê Estado (TimeOut 5)"}},
        {"estado ilegível", 1, estLivre, true, "Relatório encerrado por tempo", false,
         {"AbreRelatorioGerencial(4)", "LinhaRelatorioGerencial(a\\nb\\n,0)", "lê Estado (TimeOut 5)"}},
    };
    int aberturas = 0;
    ecf.OnAntesAbreRelatorioGerencial = [&](int) { ++aberturas; };
    ecf.SetMaxLinhasBuffer(2);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        aberturas = 0;
        d().envios.clear();
        ecf.AbreRelatorioGerencial(4);
        d().linhasQueFalham = c.falham;
        d().estadoAposFalha = c.estadoAposFalha;
        d().falharEstado = c.falharEstado;
        try {
            ecf.LinhaRelatorioGerencial("a\nb\nc", 0);
            EXPECT_STREQ(c.erro, "");
        } catch (const EVOZaECFErro& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.erro));
            EXPECT_EQ(dynamic_cast<const EVOZaECFSemResposta*>(&e) != nullptr, c.semResposta);
        }
        EXPECT_EQ(semRotulos(), c.envios);
        EXPECT_EQ(aberturas, c.envios.count(QStringLiteral("AbreRelatorioGerencial(4)")));
        EXPECT_EQ(ecf.TimeOut(), 3);
        d().linhasQueFalham = 0;
        d().falharEstado = false;
    }
}

// The four operations with events: the before- and after-events around the driver, a failure the
// error-event does not handle travelling on without the after-event, a handled one going on.
TEST_F(VOZaECFRelatorios, EventosETratado)
{
    QStringList eventos;
    bool tratar = false;
    const auto erro = [&](bool& t) {
        eventos << QStringLiteral("erro");
        t = tratar;
    };
    const auto documento = [&](const char* nome) {
        return [&eventos, nome](TVOZaECF* s) { eventos << QString::fromUtf8(nome) + (s ? "" : " sem Sender"); };
    };
    ecf.OnAntesLeituraX = documento("antes");
    ecf.OnDepoisLeituraX = documento("depois");
    ecf.OnErrorLeituraX = erro;
    ecf.OnAntesReducaoZ = documento("antes");
    ecf.OnDepoisReducaoZ = documento("depois");
    ecf.OnErrorReducaoZ = erro;
    ecf.OnAntesAbreCupomVinculado = documento("antes");
    ecf.OnDepoisAbreCupomVinculado = documento("depois");
    ecf.OnErrorAbreCupomVinculado = erro;
    ecf.OnAntesAbreRelatorioGerencial = [&](int i) { eventos << "antes " + QString::number(i); };
    ecf.OnDepoisAbreRelatorioGerencial = [&](int i) { eventos << "depois " + QString::number(i); };
    ecf.OnErrorAbreRelatorioGerencial = [&](bool& t, int i) {
        eventos << "erro " + QString::number(i);
        t = tratar;
    };
    const struct {
        const char* operacao;
        std::function<void()> executar;
        const char* envio;
        QString sufixo; // what the events of this operation add to their names
    } casos[] = {
        {"LeituraX", [&] { ecf.LeituraX(); }, "LeituraX [LeituraX]", QString()},
        {"ReducaoZ", [&] { ecf.ReducaoZ(QDateTime(QDate(2026, 12, 19), QTime(23, 59, 30))); },
         "ReducaoZ(19/12/2026 23:59) [ReducaoZ( 19/12/2026 23:59:30 )]", QString()},
        {"AbreRelatorioGerencial", [&] { ecf.AbreRelatorioGerencial(3); },
         "AbreRelatorioGerencial(3) [AbreRelatorioGerencial]", QStringLiteral(" 3")},
        {"AbreCupomVinculado", [&] { ecf.AbreCupomVinculado(QStringLiteral("123"), QStringLiteral(" 02 "),
                                                            plat::Decimal::deTexto(u"10.005")); },
         "AbreCupomVinculado(123,02,,10,00) [AbreCupomVinculado( 123 , 02 , 10,00 )]", QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao);
        for (const bool falha : {false, true}) {
            for (const bool trata : {false, true}) {
                if (!falha && trata)
                    continue;
                SCOPED_TRACE(falha ? (trata ? "tratada" : "não tratada") : "sem falha");
                eventos.clear();
                d().envios.clear();
                d().falhar = falha;
                tratar = trata;
                if (falha && !trata)
                    EXPECT_THROW(c.executar(), EVOZaECFErro);
                else
                    EXPECT_NO_THROW(c.executar());
                EXPECT_EQ(d().envios, QStringList{QString::fromUtf8(c.envio)});
                QStringList esperados{"antes" + c.sufixo};
                if (falha)
                    esperados << "erro" + c.sufixo;
                if (!falha || trata)
                    esperados << "depois" + c.sufixo;
                EXPECT_EQ(eventos, esperados);
            }
        }
    }
    // the form with a CNF code, which the driver's whole voucher goes through, fires none
    d().falhar = false;
    eventos.clear();
    d().envios.clear();
    ecf.AbreCupomVinculado(QStringLiteral("123"), QStringLiteral(" 02"), QStringLiteral(" 01 "), plat::Decimal(7));
    EXPECT_EQ(d().envios, QStringList{QStringLiteral(
                              "AbreCupomVinculado(123,02,01,7,00) [AbreCupomVinculado( 123 , 02 , 01 , 7,00 )]")});
    EXPECT_TRUE(eventos.isEmpty());
}

// The whole voucher and report in one call run through the component's own doors: the voucher
// opened without the events of the three-argument form, its text in the printer's page.
TEST_F(VOZaECFRelatorios, VinculadoERelatorioDeUmaVezEAsViasDoVinculado)
{
    int eventos = 0;
    ecf.OnAntesAbreCupomVinculado = [&](TVOZaECF*) { ++eventos; };
    ecf.CupomVinculado(QStringLiteral("55"), QStringLiteral(" 02 "), plat::Decimal::deTexto(u"1.235"),
                       {QStringLiteral("Cartão")}, 1);
    ecf.RelatorioGerencial({QStringLiteral("TOTAL")}, 1, 2);
    ecf.SegundaViaVinculado();
    ecf.ReimpressaoVinculado();
    EXPECT_EQ(semRotulos(), (QStringList{"AbreCupomVinculado(55,02,,1,24)",
                                         "LinhaCupomVinculado(Cart" + plat::AnsiParaTexto("\xC6") + "o\\n)",
                                         "FechaRelatorio", "FechaRelatorio", "AbreRelatorioGerencial(2)",
                                         "LinhaRelatorioGerencial(TOTAL\\n,0)", "FechaRelatorio",
                                         "SegundaViaVinculado", "ReimpressaoVinculado"}));
    EXPECT_EQ(eventos, 0);
    EXPECT_EQ(d().envios.last(), QStringLiteral("ReimpressaoVinculado [ReimpressaoVinculado()]"));
    // a voucher that cannot be opened prints nothing of its text
    d().envios.clear();
    d().falhar = true;
    EXPECT_THROW(ecf.CupomVinculado(QStringLiteral("55"), QStringLiteral("02"), QStringLiteral("01"), plat::Decimal(1),
                                    {QStringLiteral("a"), QStringLiteral("b")}, 2),
                 EVOZaECFErro);
    EXPECT_EQ(d().envios, QStringList{QStringLiteral("AbreCupomVinculado(55,02,01,1,00) "
                                                     "[AbreCupomVinculado( 55 , 02 , 01 , 1,00 )]")});
}

// The Z in the journal: whenever the printer's state changed, also when the driver failed after
// it; nothing when the state stayed, nor when the before-event stopped the Z.
TEST_F(VOZaECFRelatorios, ReducaoZNaBobinaQuandoOEstadoMudou)
{
    ecf.SetBobina(&bobina);
    bool pararAntes = false;
    ecf.OnAntesReducaoZ = [&](TVOZaECF*) {
        if (pararAntes)
            throw EVOZaECFErro(QStringLiteral("não agora"));
    };
    const QStringList z{QStringLiteral("InicioDocumento reducaoz REDUCAO Z"), QStringLiteral("Rodape reducaoz")};
    const struct {
        const char* caso;
        TVOZaECFEstado antes, depois;
        bool falha, parar;
        QStringList passos;
    } casos[] = {
        {"feita", estRequerZ, estBloqueada, false, false, z},
        {"feita, e o driver falhou depois", estRequerZ, estBloqueada, true, false, z},
        {"falhou sem mudar o estado", estRequerZ, estRequerZ, true, false, {}},
        {"o evento de antes parou", estRequerZ, estBloqueada, false, true, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        bobina.passos.clear();
        d().estado = c.antes;
        d().estadoAposZ = c.depois;
        d().falharZ = c.falha;
        pararAntes = c.parar;
        if (c.falha || c.parar)
            EXPECT_THROW(ecf.ReducaoZ(), EVOZaECFErro);
        else
            EXPECT_NO_THROW(ecf.ReducaoZ());
        EXPECT_EQ(bobina.passos, c.passos);
    }
    // the Z is sent under its own label although the state was read before it
    EXPECT_TRUE(d().envios.contains(QStringLiteral("ReducaoZ() [ReducaoZ(  )]")));
}

TEST_F(VOZaECFRelatorios, BobinaRecebeOsPassosDosDocumentosEmOrdem)
{
    ecf.SetBobina(&bobina);
    ecf.LeituraX();
    ecf.AbreRelatorioGerencial(2);
    ecf.LinhaRelatorioGerencial("Total: <n>9</n>", 0);
    ecf.FechaRelatorio();
    // nothing open: no footer
    ecf.FechaRelatorio();
    ecf.AbreCupomVinculado(QStringLiteral("9"), QStringLiteral("02"), plat::Decimal(5));
    ecf.LinhaCupomVinculado("Via do cliente");
    ecf.FechaRelatorio();
    EXPECT_EQ(bobina.passos, (QStringList{
                                 "InicioDocumento leiturax LEITURA X",
                                 "Rodape leiturax",
                                 "InicioDocumento abrerelatoriogerencial RELATORIO GERENCIAL",
                                 "Linhas linharelatoriogerencial Total: <n>9</n>",
                                 "Rodape fecharelatorio",
                                 "InicioDocumento abrecupomvinculado CUPOM VINCULADO",
                                 "Linhas linhacupomvinculado Via do cliente",
                                 "Rodape fecharelatorio",
                             }));
}

TEST_F(VOZaECFRelatorios, BobinaRecebeOsPassosDoNaoFiscalEmOrdem)
{
    ecf.SetBobina(&bobina);
    ecf.AbreNaoFiscal(QStringLiteral("123\x1B"), QString(), QString());
    ecf.RegistraItemNaoFiscal(QStringLiteral("01"), plat::Decimal(20), "conta 7");
    ecf.RegistraItemNaoFiscal(QStringLiteral("01"), plat::Decimal(10), QByteArray());
    ecf.CancelaItemNaoFiscal(2);
    EXPECT_EQ(ecf.MemoItens(), 2);
    ecf.SubtotalizaNaoFiscal(plat::Decimal(-2), QByteArray());
    EXPECT_EQ(ecf.MemoItens(), 0);
    ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("02"), plat::Decimal(50), "troco", false);
    EXPECT_EQ(ecf.MemoItens(), 1);
    ecf.FechaNaoFiscal("Pão", 0);
    ecf.PulaLinhas(0);
    ecf.PulaLinhas(2);
    ecf.CancelaNaoFiscal();
    EXPECT_EQ(ecf.EstornaCCD(true), 2);
    EXPECT_EQ(bobina.passos, (QStringList{
                                 "AbreNaoFiscal 123",
                                 "RegistraItemNaoFiscal RECEBIMENTO 20,00 conta 7",
                                 "RegistraItemNaoFiscal RECEBIMENTO 10,00 ",
                                 "CancelaItemNaoFiscal 2",
                                 "Subtotaliza -2,00",
                                 "EfetuaPagamento DINHEIRO 50,00 troco",
                                 "FechaNaoFiscal Pão",
                                 "PulaLinhas 2",
                                 // the last receipt was closed: its number and the printer's subtotal
                                 "CancelaNaoFiscal estLivre 004321 30,00",
                                 "EstornaCCD 4321 2",
                             }));
    // each journal reading was made before its operation, and the operation kept its own label
    EXPECT_EQ(d().envios.mid(d().envios.indexOf(QStringLiteral("lê Subtotal")), 2),
              (QStringList{"lê Subtotal", "SubtotalizaNaoFiscal(-2,00) [SubtotalizaNaoFiscal( -2,00 ,  )]"}));
    EXPECT_EQ(d().envios.mid(d().envios.indexOf(QStringLiteral("lê TotalPago")), 2),
              (QStringList{"lê TotalPago",
                           "EfetuaPagamentoNaoFiscal(02,50,00) [EfetuaPagamentoNaoFiscal( 02 , 50,00 , troco, 0 )]"}));
}

// With no journal, or one not in use, the printer is asked nothing for it.
TEST_F(VOZaECFRelatorios, SemBobinaEmUsoAsLeiturasDelaNaoSaoFeitas)
{
    const auto documentos = [&] {
        ecf.ReducaoZ();
        ecf.AbreRelatorioGerencial(1);
        ecf.FechaRelatorio();
        ecf.AbreNaoFiscal(QString(), QString(), QString());
        ecf.SubtotalizaNaoFiscal(plat::Decimal(), QByteArray());
        ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("02"), plat::Decimal(1), QByteArray(), false);
        ecf.FechaNaoFiscal(QByteArray(), 0);
        ecf.CancelaNaoFiscal();
        ecf.EstornaCCD(false);
    };
    const struct {
        const char* caso;
        IVOZaECFBobina* bobina;
        bool emUso;
        int leituras;
    } casos[] = {
        {"sem bobina", nullptr, false, 0},
        {"bobina fora de uso", &bobina, false, 0},
        // the state before and after the Z and the report closing; subtotal; paid total; state,
        // subtotal and number before the cancellation; number before the reversal
        {"bobina em uso", &bobina, true, 10},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ecf.SetBobina(c.bobina);
        bobina.emUso = c.emUso;
        bobina.passos.clear();
        d().envios.clear();
        documentos();
        EXPECT_EQ(leituras().size(), c.leituras) << leituras().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(bobina.passos.isEmpty(), !c.emUso);
    }
}

}  // namespace
