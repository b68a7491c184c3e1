// The Epson driver's documents and readings.
//
// The first part reads the commands the operations hand to the exchange, on a driver whose exchange
// is a recording: each command in the library's text form ("0A02|0000|789|…"), answered from replies
// the test sets per command, with a return code and data fields (the frame and the wire are the
// protocol's tests). The second part runs whole documents on the emulated printer over a
// pseudo-terminal, through the fiscal-printer component.
#include "DonoECFTeste.h"
#include "DriverComTabelas.h"
#include "EmuladorEpson.h"
#include "FalhaECF.h"
#include "PortasCOMIsoladas.h"

#include <ParPty.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFEpson.h>
#include <VOZaECFTabelas.h>
#include <VOZaInformacoes.h>

#include <Relogio.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorEpson;
using ecfteste::EstadoFiscalEmulado;
using ecfteste::PedidoEpson;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using ecfteste::s;
using plat::Decimal;

namespace {

Decimal d(const char* t)
{
    return Decimal::deTexto(QString::fromLatin1(t));
}

using Linhas = QList<QByteArray>;

std::string mostrar(const Linhas& l)
{
    std::string r;
    for (const QByteArray& x : l)
        r += "  " + x.toStdString() + "\n";
    return r;
}

// The driver with its exchange recorded. Each reply is looked up by the command's "CCCC|EEEE", then
// by its "CCCC"; a command's replies are taken in turn, its last one repeating. Without one the
// command succeeds with no data.
class EpsonGravado : public ecfteste::DriverComTabelas<TVOZaECFEpson> {
public:
    struct Resposta {
        QByteArray retorno = "0000";
        Linhas dados;
        QByteArray fiscal = "C000";
    };

    using DriverComTabelas::DriverComTabelas;

    void impressora(bool fbiii, int decimaisQtd = 3, int decimaisPreco = 2, int colunas = 48)
    {
        fsIsFBIII = fbiii;
        fpDecimaisQtd = decimaisQtd;
        fpDecimaisPreco = decimaisPreco;
        fpColunas = colunas;
        fpAtivo = true;
    }
    void formas(const QStringList& indices)
    {
        fpFormasPagamentos = std::make_unique<TVOZaECFFormasPagamento>();
        for (const QString& i : indices) {
            TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
            f->Indice = i;
            f->Descricao = QStringLiteral("Forma ") + i;
        }
    }
    bool emPagamento() const { return fsEmPagamento; }
    Decimal totalPago() const { return fsTotalPago; }
    QString memoria(const QString& nome) const
    {
        const TVOZaInformacao* i = fpRespostasComando->FindFieldByName(nome);
        return i ? i->AsString() : QStringLiteral("<nada>");
    }
    void responder(const QByteArray& comando, std::initializer_list<Resposta> r) { respostas[comando] = r; }

    // Only what is not a query of state, counters or clock.
    Linhas documentos() const
    {
        static const char* const consultas[] = {"0810", "0A0A", "0908", "0907", "0502", "0511", "0551"};
        Linhas r;
        for (const QByteArray& e : enviados) {
            bool consulta = false;
            for (const char* c : consultas)
                consulta = consulta || e.startsWith(c);
            if (!consulta)
                r << e;
        }
        return r;
    }

    QByteArray EnviaComando_ECF(const QByteArray&) override
    {
        const QByteArray linha = fsEpsonComando->FrameEnvioDLL();
        enviados << linha;
        timeOuts << fsEpsonComando->TimeOut();
        Resposta r;
        for (const QByteArray& chave : {linha.left(9), linha.left(4)}) {
            const auto it = respostas.find(chave);
            if (it == respostas.end())
                continue;
            r = it->second.front();
            if (it->second.size() > 1)
                it->second.pop_front();
            break;
        }
        // the library's form of a reply: status words and return code, then the data fields
        fsEpsonResposta->SetResposta("0000" "0000" "0000" + r.fiscal + r.retorno + "|:|" + r.dados.join('|'));
        AvaliaRetorno();
        return {};
    }

    Linhas enviados;
    QList<int> timeOuts;
    std::map<QByteArray, std::deque<Resposta>> respostas;
};

// The driver on a pseudo-terminal that answers nothing: the exchange is the recording above.
struct Bancada {
    explicit Bancada(bool fbiii = true) : dono(QStringLiteral("COM9")), ecf(&dono)
    {
        TVOZaDevice::DefinirCaminhoCOM(9, pty.caminho);
        dono.driver = &ecf;
        dono.device()->LinhasModemAtivas = true;
        ecf.impressora(fbiii);
    }
    ecfteste::PortasCOMIsoladas portas;
    testsupport::ParPty pty;
    DonoECFTeste dono;
    EpsonGravado ecf;
};

EpsonGravado::Resposta erro(const char* codigo)
{
    return {codigo, {}, "C000"};
}

QString mensagemErro(const char* codigo, const char* texto)
{
    return QStringLiteral("Erro retornado pela Impressora: Epson\r\n\r\nErro: %1 - %2")
        .arg(QLatin1String(codigo), QString::fromUtf8(texto));
}

// --- the sale -----------------------------------------------------------------------------------------

TEST(EpsonCupom, CamposDaVendaNasDuasImpressoras)
{
    const QByteArray desc300(300, 'X');
    const QByteArray desc233(233, 'X');
    const struct {
        const char* caso;
        bool fbiii;
        bool arredonda;
        const char* codigo;
        QByteArray descricao;
        const char* qtd;
        const char* preco;
        const char* ajuste;
        const char* tipo;
        const char* descontoAcrescimo;
        const char* unidade;
        Linhas esperado;
    } casos[] = {
        // the code and unit keep only letters and digits; quantity and price in their decimals
        {"antiga", false, false, "78-91.23 4", "ARROZ", "1.5", "2.99", "0", "%", "D", " kg.",
         {"0A02|0000|7891234|ARROZ|1500|kg|299|T01"}},
        {"FBIII", true, false, "78-91.23 4", "ARROZ", "1.5", "2.99", "0", "%", "D", " kg.",
         {"0A12|0000|7891234|ARROZ|1500|kg|299|T01|3|2|N|N"}},
        {"FBIII que arredonda", true, true, "789", "ARROZ", "1", "2.99", "0", "%", "D", "UN",
         {"0A12|0000|789|ARROZ|1000|UN|299|T01|3|2|S|N"}},
        // the code is cut at 14 characters before it is cleaned, the unit after; the description at 233
        {"cortes", false, false, "1234567890-12345", desc300, "1", "1", "0", "%", "D", "a.b.c.d",
         {"0A02|0000|1234567890123|" + desc233 + "|1000|abc|100|T01"}},
        // an adjustment follows the item at once: percentages in hundredths as well
        {"antiga, desconto de 10 %", false, false, "789", "ARROZ", "1", "10", "10", "%", "D", "UN",
         {"0A02|0000|789|ARROZ|1000|UN|1000|T01", "0A04|0000|1000"}},
        {"antiga, acréscimo de 10 %", false, false, "789", "ARROZ", "1", "10", "10", "%", "A", "UN",
         {"0A02|0000|789|ARROZ|1000|UN|1000|T01", "0A04|0001|1000"}},
        {"antiga, desconto em valor", false, false, "789", "ARROZ", "1", "10", "0.50", "$", "D", "UN",
         {"0A02|0000|789|ARROZ|1000|UN|1000|T01", "0A04|0004|50"}},
        {"antiga, acréscimo em valor", false, false, "789", "ARROZ", "1", "10", "0.50", "$", "A", "UN",
         {"0A02|0000|789|ARROZ|1000|UN|1000|T01", "0A04|0005|50"}},
        {"FBIII, desconto de 10 %", true, false, "789", "ARROZ", "1", "10", "10", "%", "D", "UN",
         {"0A12|0000|789|ARROZ|1000|UN|1000|T01|3|2|N|N", "0A07|0000|0|1000"}},
        {"FBIII, acréscimo em valor", true, false, "789", "ARROZ", "1", "10", "0.50", "$", "A", "UN",
         {"0A12|0000|789|ARROZ|1000|UN|1000|T01|3|2|N|N", "0A07|0011|0|50"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b(c.fbiii);
        b.ecf.SetArredondaItemMFD(c.arredonda);
        b.ecf.responder("0A02", {{"0000", {"1"}}});
        b.ecf.responder("0A12", {{"0000", {"1"}}});
        b.ecf.VendeItem(QString::fromLatin1(c.codigo), QString::fromLatin1(c.descricao), QStringLiteral("T01"),
                        d(c.qtd), d(c.preco), d(c.ajuste), QString::fromLatin1(c.unidade),
                        QString::fromLatin1(c.tipo), QString::fromLatin1(c.descontoAcrescimo), 0);
        EXPECT_EQ(b.ecf.enviados, c.esperado) << mostrar(b.ecf.enviados);
        // an older printer never rounds an item
        EXPECT_EQ(b.ecf.ArredondaItemMFD(), c.fbiii && c.arredonda);
        EXPECT_FALSE(b.ecf.emPagamento());
    }
}

TEST(EpsonCupom, MemoriaDeRespostasDeCadaPasso)
{
    Bancada b(false);
    b.ecf.responder("0A02", {{"0000", {"3"}}});
    b.ecf.responder("0A04", {{"0000", {"1990"}}});
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("T01"), d("1"), d("20"), d("0.10"),
                    QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), 0);
    // the item's number stays beside the subtotal its adjustment gave
    EXPECT_EQ(b.ecf.memoria(QStringLiteral("NumUltItem")), QStringLiteral("3"));
    EXPECT_EQ(b.ecf.memoria(QStringLiteral("SubTotal")), QStringLiteral("1990"));

    // a subtotal without adjustment sends nothing, yet the payment phase begins
    b.ecf.enviados.clear();
    b.ecf.SubtotalizaCupom(d("0"), QByteArray());
    EXPECT_TRUE(b.ecf.enviados.isEmpty()) << mostrar(b.ecf.enviados);
    EXPECT_TRUE(b.ecf.emPagamento());
    b.ecf.responder("0810", {{"0000", {"0"}, "C001"}});
    b.ecf.responder("0A0A", {{"0000", {"", "", "", "", "", "", "", "", "", "", "1"}, "C001"}});
    EXPECT_EQ(b.ecf.GetEstado(), estPagamento);

    // a surcharge on the subtotal, then two payments: the observation in its two halves
    b.ecf.enviados.clear();
    b.ecf.responder("0A04", {{"0000", {"2090"}}});
    b.ecf.responder("0A05", {{"0000", {"1090", "0"}}, {"0000", {"0", "10"}}});
    b.ecf.SubtotalizaCupom(d("1.00"), QByteArray("Volte sempre"));
    b.ecf.EfetuaPagamento(QStringLiteral("01"), d("10.004"), QByteArray(), false, 0);
    b.ecf.EfetuaPagamento(QStringLiteral("02"), d("11"), QByteArray(45, 'a') + QByteArray(50, 'b'), true, 0);
    EXPECT_EQ(b.ecf.enviados,
              (Linhas{"0A04|0007|100", "0A05|0000|01|1000||",
                      "0A05|0000|02|1100|" + QByteArray(40, 'a') + "|" + QByteArray(5, 'a') + QByteArray(35, 'b')}))
        << mostrar(b.ecf.enviados);
    EXPECT_EQ(b.ecf.totalPago(), d("21.00"));
    // the answer memory holds only what the last payment stored
    EXPECT_EQ(b.ecf.memoria(QStringLiteral("TotalAPagar")), QStringLiteral("0"));
    EXPECT_EQ(b.ecf.memoria(QStringLiteral("TotalTroco")), QStringLiteral("10"));
    EXPECT_EQ(b.ecf.memoria(QStringLiteral("SubTotal")), QStringLiteral("<nada>"));

    // a discount on the subtotal
    b.ecf.enviados.clear();
    b.ecf.SubtotalizaCupom(d("-2.50"), QByteArray());
    EXPECT_EQ(b.ecf.enviados, (Linhas{"0A04|0006|250"})) << mostrar(b.ecf.enviados);
    EXPECT_EQ(b.ecf.totalPago(), d("0"));
}

TEST(EpsonCupom, FechamentoComOitoLinhasDeObservacao)
{
    const QByteArray longa = QByteArray(50, 'x');
    const struct {
        const char* caso;
        QByteArray observacao;
        bool paf;
        bool consumidorDepois;
        Linhas esperado;
    } casos[] = {
        {"três linhas, cinco vazias", "Linha 1\nLinha 2\r\nLinha 3", false, false,
         {"0A22|0000|Linha 1|Linha 2|Linha 3|||||", "0A06|0001"}},
        {"sem observação", "  \r\n", false, false, {"0A06|0001"}},
        // a line longer than the columns goes on in the next; lines beyond eight are dropped
        {"linha longa", longa, false, false,
         {"0A22|0000|" + QByteArray(48, 'x') + "|xx||||||", "0A06|0001"}},
        {"dez linhas", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10", false, false, {"0A22|0000|1|2|3|4|5|6|7|8", "0A06|0001"}},
        // the PAF lines and a consumer given after the opening come before the closing
        {"PAF e consumidor", "Obs", true, true,
         {"0A20|0002|12345678909|Maria||", "0A22|0000|Obs|||||||", "0A23|0000|MD5MD5|PAF 1.0", "0A06|0001"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        if (c.paf)
            b.ecf.IdentificaPAF(QStringLiteral("PAF 1.0"), QStringLiteral("MD5MD5"));
        if (c.consumidorDepois)
            b.ecf.consumidorNaoEnviado(QStringLiteral("12345678909"), QStringLiteral("Maria"), QString());
        b.ecf.responder("0A06", {{"0000", {"000012", "2000", "150"}}});
        b.ecf.FechaCupom(c.observacao, 0);
        EXPECT_EQ(b.ecf.enviados, c.esperado) << mostrar(b.ecf.enviados);
        EXPECT_EQ(b.ecf.memoria(QStringLiteral("NumCCF")), QStringLiteral("000012"));
        EXPECT_EQ(b.ecf.memoria(QStringLiteral("TotalPago")), QStringLiteral("2000"));
        EXPECT_EQ(b.ecf.memoria(QStringLiteral("TotalTroco")), QStringLiteral("150"));
    }
}

// A printer that refuses the PAF lines or the late consumer still closes the receipt.
TEST(EpsonCupom, FalhasIgnoradasDoFechamento)
{
    Bancada b;
    b.ecf.IdentificaPAF(QStringLiteral("PAF"), QStringLiteral("MD5"));
    b.ecf.consumidorNaoEnviado(QStringLiteral("12345678909"), QString(), QString());
    b.ecf.responder("0A20", {erro("0A29")});
    b.ecf.responder("0A23", {erro("0A27")});
    EXPECT_EQ(falhaDe([&] { b.ecf.FechaCupom(QByteArray(), 0); }), FalhaECF{});
    EXPECT_EQ(b.ecf.enviados, (Linhas{"0A20|0002|12345678909|||", "0A23|0000|MD5|PAF", "0A06|0001"}))
        << mostrar(b.ecf.enviados);
    EXPECT_FALSE(b.ecf.Consumidor()->Enviado());
}

TEST(EpsonCupom, AberturaComConsumidor)
{
    Bancada b;
    b.ecf.Consumidor()->AtribuiConsumidor(QStringLiteral("123456789012345678901234"), QString(30 + 5, QLatin1Char('N')),
                                          QString(40, QLatin1Char('e')) + QString(45, QLatin1Char('f')));
    b.ecf.AbreCupom();
    EXPECT_EQ(b.ecf.enviados, (Linhas{"0A20|0001|12345678901234567890|" + QByteArray(30, 'N') + "|" +
                                          QByteArray(40, 'e') + "|" + QByteArray(40, 'f'),
                                      "0A01|0000||"}))
        << mostrar(b.ecf.enviados);
    EXPECT_TRUE(b.ecf.Consumidor()->Enviado());
}

// --- cancellation and linked receipts ------------------------------------------------------------------

TEST(EpsonCupom, CancelamentoEstornaOsVinculadosECancelaDeNovo)
{
    Bancada b;
    // the last document is a linked receipt: COO 120, the receipt it belongs to 117
    b.ecf.responder("0A18", {erro("0A15"), {"0000", {"0", "1500"}}});
    b.ecf.responder("0908", {{"0000", {"27"}}});
    b.ecf.responder("0907", {{"0000", {"120", "", "", "", "", "", "", "", "", "", "", "", "117"}}});
    b.ecf.responder("0810", {{"0000", {"0"}, "C002"}});
    b.ecf.CancelaCupom(0);
    EXPECT_EQ(b.ecf.documentos(), (Linhas{"0A18|0008|1",
                                          "0E30|0001||||120", "0E06|0001",
                                          "0E30|0001||||119", "0E06|0001",
                                          "0E30|0001||||118", "0E06|0001",
                                          "0A18|0008|1"}))
        << mostrar(b.ecf.enviados);
    // the reversal goes through the component, so its journal and events see it
    EXPECT_TRUE(b.dono.chamadas.contains(QStringLiteral("EstornaCCD")));
    EXPECT_EQ(b.ecf.memoria(QStringLiteral("ValorCancelado")), QStringLiteral("1500"));
}

TEST(EpsonCupom, CancelamentoRecusado)
{
    const struct {
        const char* caso;
        std::deque<EpsonGravado::Resposta> cancelamento;
        const char* fiscal;  // the state the printer reports afterwards
        FalhaECF falha;
        Linhas documentos;
    } casos[] = {
        // reversed once; refused again, the second refusal stands
        {"0A15 duas vezes", {erro("0A15")}, "C000",
         {QStringLiteral("EVOZaECFSemResposta"), mensagemErro("0A15", "Cancelamento de CDC necessária.")},
         {"0A18|0008|1", "0A18|0008|1"}},
        // a report left open: closing it is all
        {"relatório aberto", {erro("0A12")}, "C002", {}, {"0A18|0008|1", "0E06|0001"}},
        {"outro erro", {erro("0A12")}, "C000",
         {QStringLiteral("EVOZaECFSemResposta"), mensagemErro("0A12", "Não foi possível cancelar último Cupom Fiscal.")},
         {"0A18|0008|1"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.respostas["0A18"] = c.cancelamento;
        b.ecf.responder("0908", {{"0000", {"1"}}});
        b.ecf.responder("0810", {{"0000", {"0"}, c.fiscal}});
        EXPECT_EQ(falhaDe([&] { b.ecf.CancelaCupom(0); }), c.falha);
        EXPECT_EQ(b.ecf.documentos(), c.documentos) << mostrar(b.ecf.enviados);
    }

    // the report cannot be closed either: the cancellation's own error, as a driver error
    Bancada b;
    b.ecf.responder("0A18", {erro("0A12")});
    b.ecf.responder("0810", {{"0000", {"0"}, "C002"}});
    b.ecf.responder("0E06", {erro("0E18")});
    EXPECT_EQ(falhaDe([&] { b.ecf.CancelaCupom(0); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        mensagemErro("0A12", "Não foi possível cancelar último Cupom Fiscal.")}));
}

TEST(EpsonCupom, EstornoDosVinculados)
{
    const struct {
        const char* caso;
        const char* ultimoDocumento;
        bool todos;
        int estornados;
        Linhas documentos;
    } casos[] = {
        {"todos", "27", true, 3,
         {"0E30|0001||||120", "0E06|0001", "0E30|0001||||119", "0E06|0001", "0E30|0001||||118", "0E06|0001"}},
        {"o último", "27", false, 1, {"0E30|0001||||120", "0E06|0001"}},
        {"o último documento não é um vinculado", "1", true, 0, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.responder("0908", {{"0000", {c.ultimoDocumento}}});
        b.ecf.responder("0907", {{"0000", {" 120", "", "", "", "", "", "", "", "", "", "", "", "117 "}}});
        b.ecf.responder("0810", {{"0000", {"0"}, "C002"}});
        EXPECT_EQ(b.ecf.EstornaCCD(c.todos), c.estornados);
        EXPECT_EQ(b.ecf.documentos(), c.documentos) << mostrar(b.ecf.enviados);
    }

    // counters that do not read as numbers reverse nothing
    Bancada b;
    b.ecf.responder("0908", {{"0000", {"27"}}});
    b.ecf.responder("0907", {{"0000", {"12O", "", "", "", "", "", "", "", "", "", "", "", "117"}}});
    EXPECT_EQ(falhaDe([&] { b.ecf.EstornaCCD(true); }).classe, QStringLiteral("EVOZaECFErro"));
    EXPECT_TRUE(b.ecf.documentos().isEmpty()) << mostrar(b.ecf.enviados);
}

TEST(EpsonCupom, VinculadoDeFormaNaoCadastrada)
{
    Bancada b;
    b.ecf.formas({QStringLiteral("01"), QStringLiteral("02")});
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupomVinculado(QString(), QStringLiteral("07"), QString(), d("10")); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Forma de Pagamento: 07 não foi cadastrada.")}));
    EXPECT_TRUE(b.ecf.enviados.isEmpty()) << mostrar(b.ecf.enviados);
    b.ecf.AbreCupomVinculado(QStringLiteral("12"), QStringLiteral("02"), QStringLiteral("01"), d("10.5"));
    EXPECT_EQ(b.ecf.enviados, (Linhas{"0E30|0000|02|1050|1|"})) << mostrar(b.ecf.enviados);
}

// --- reports --------------------------------------------------------------------------------------------

TEST(EpsonCupom, LinhasDoRelatorioNasColunasDaImpressora)
{
    Bancada b;
    const QByteArray linha = QByteArray(48, 'a') + QByteArray(48, 'b') + "cccc";
    b.ecf.LinhaRelatorioGerencial(linha, 0);
    EXPECT_EQ(b.ecf.enviados, (Linhas{"0E02|0000|" + QByteArray(48, 'a'), "0E02|0000|" + QByteArray(48, 'b'),
                                      "0E02|0000|cccc"}))
        << mostrar(b.ecf.enviados);

    // a full document is closed and the caller hears of it; later lines are not sent
    const struct {
        const char* caso;
        const char* codigo;
        Linhas documentos;
    } casos[] = {
        {"documento cheio", "0E01", {"0E02|0000|um", "0E06|0001"}},
        {"outro erro", "0E18", {"0E02|0000|um"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b2;
        b2.ecf.responder("0E02", {erro(c.codigo)});
        b2.ecf.responder("0810", {{"0000", {"0"}, "C002"}});
        EXPECT_EQ(falhaDe([&] { b2.ecf.LinhaCupomVinculado("um\ndois\ntres"); }).classe,
                  QStringLiteral("EVOZaECFSemResposta"));
        EXPECT_EQ(b2.ecf.documentos(), c.documentos) << mostrar(b2.ecf.enviados);
    }
}

// --- readings and Z -------------------------------------------------------------------------------------

TEST(EpsonCupom, ReducaoZNoRelogioDaImpressoraComUmaRecuperacao)
{
    const QDateTime relogio(QDate(2026, 12, 20), QTime(12, 0, 0));
    const struct {
        const char* caso;
        QDateTime pedido;
        std::deque<EpsonGravado::Resposta> reducao;
        FalhaECF falha;
        Linhas documentos;
    } casos[] = {
        {"dez minutos adiante: o relógio mais cinco", relogio.addSecs(600), {{}}, {},
         {"0801|0001|20122026|120500"}},
        {"dez minutos atrás: o relógio menos cinco", relogio.addSecs(-600), {{}}, {},
         {"0801|0001|20122026|115500"}},
        {"dentro da margem", relogio.addSecs(-299), {{}}, {}, {"0801|0001|20122026|115501"}},
        {"sem momento", QDateTime(), {{}}, {}, {"0801|0000||"}},
        // a moment the printer does not take now: once more at its own
        {"0503", relogio, {erro("0503"), {}}, {}, {"0801|0001|20122026|120000", "0801|0000||"}},
        {"0107", relogio, {erro("0107"), {}}, {}, {"0801|0001|20122026|120000", "0801|0000||"}},
        // a receipt left open is cancelled and the reduction asked again with its moment
        {"0102", relogio, {erro("0102"), {}}, {},
         {"0801|0001|20122026|120000", "0A18|0008|1", "0801|0001|20122026|120000"}},
        // each recovery once: a second refusal is the answer
        {"0503 duas vezes", relogio, {erro("0503")},
         {QStringLiteral("EVOZaECFSemResposta"), mensagemErro("0503", "Data em intervalo inválido.")},
         {"0801|0001|20122026|120000", "0801|0000||"}},
        {"0102 duas vezes", relogio, {erro("0102")},
         {QStringLiteral("EVOZaECFSemResposta"), mensagemErro("0102", "Comando inválido para documento atual.")},
         {"0801|0001|20122026|120000", "0A18|0008|1", "0801|0001|20122026|120000"}},
        {"outro erro", relogio, {erro("0804")},
         {QStringLiteral("EVOZaECFSemResposta"), mensagemErro("0804", "Jornada fiscal deve ser fechada.")},
         {"0801|0001|20122026|120000"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.SetTempoInicioMsg(3);
        b.ecf.responder("0502", {{"0000", {"20122026", "120000"}}});
        b.ecf.respostas["0801"] = c.reducao;
        EXPECT_EQ(falhaDe([&] { b.ecf.ReducaoZ(c.pedido); }), c.falha);
        EXPECT_EQ(b.ecf.documentos(), c.documentos) << mostrar(b.ecf.enviados);
        // the reduction may take long: its time-out is the message's delay plus 30 s
        const qsizetype z = b.ecf.enviados.indexOf(c.documentos.first());
        ASSERT_GE(z, 0);
        EXPECT_EQ(b.ecf.timeOuts.at(z), 33);
    }
}

TEST(EpsonCupom, LeiturasEmBlocos)
{
    Bancada b;
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    plat::DefinirRelogio(&relogio);
    const auto volta = qScopeGuard([] { plat::DefinirRelogio(nullptr); });

    // the X reading: P2 on are lines, P1 says whether more is coming
    b.ecf.responder("0802", {{"0000", {"", "S", "linha 1", "linha 2"}}, {"0000", {"", "N", "linha 3"}}});
    QStringList x{QStringLiteral("velha")};
    b.ecf.LeituraXSerial(x);
    EXPECT_EQ(x, (QStringList{"linha 1", "linha 2", "linha 3"}));
    EXPECT_EQ(b.ecf.enviados, (Linhas{"0802|0001", "0802|0003"})) << mostrar(b.ecf.enviados);

    // the fiscal memory: every field but the last is a line, the last says whether more is coming;
    // a next block that fails ends the reading with what came
    const struct {
        const char* caso;
        std::function<void(QStringList&)> ler;
        Linhas esperado;
    } casos[] = {
        {"datas, completa",
         [&](QStringList& l) {
             b.ecf.LeituraMemoriaFiscalSerial(QDateTime(QDate(2026, 12, 1), QTime()),
                                              QDateTime(QDate(2026, 12, 19), QTime()), l, false);
         },
         {"0910|0009|||01122026|19122026", "0910|000D|||01122026|19122026"}},
        {"datas, simplificada",
         [&](QStringList& l) {
             b.ecf.LeituraMemoriaFiscalSerial(QDateTime(QDate(2026, 12, 1), QTime()),
                                              QDateTime(QDate(2026, 12, 19), QTime()), l, true);
         },
         {"0910|000B|||01122026|19122026", "0910|000F|||01122026|19122026"}},
        {"reduções, completa", [&](QStringList& l) { b.ecf.LeituraMemoriaFiscalSerial(3, 7, l, false); },
         {"0910|0008|3|7||", "0910|000C|3|7||"}},
        {"reduções, simplificada", [&](QStringList& l) { b.ecf.LeituraMemoriaFiscalSerial(3, 7, l, true); },
         {"0910|000A|3|7||", "0910|000E|3|7||"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        b.ecf.enviados.clear();
        b.ecf.responder("0910", {{"0000", {"a", "b", "S"}}, erro("0E18")});
        QStringList l;
        c.ler(l);
        EXPECT_EQ(l, (QStringList{"a", "b"}));
        EXPECT_EQ(b.ecf.enviados, c.esperado) << mostrar(b.ecf.enviados);
    }

    // the printed readings
    b.ecf.enviados.clear();
    b.ecf.respostas.clear();
    b.ecf.LeituraMemoriaFiscal(QDateTime(QDate(2026, 12, 1), QTime()), QDateTime(QDate(2026, 12, 19), QTime()), true);
    b.ecf.LeituraMemoriaFiscal(1, 9, false);
    EXPECT_EQ(b.ecf.enviados, (Linhas{"0910|0003|||01122026|19122026", "0910|0000|1|9||"})) << mostrar(b.ecf.enviados);
}

// --- summer time, operator ----------------------------------------------------------------------------

TEST(EpsonCupom, HorarioDeVeraoSoQuandoDifere)
{
    const struct {
        const char* caso;
        const char* atual;
        std::function<void(TVOZaECFEpson&)> mudar;
        Linhas esperado;
    } casos[] = {
        {"já ligado, pedido ligado", "S", [](TVOZaECFEpson& e) { e.MudaHorarioVerao(true); }, {"0511|0000"}},
        {"desligado, pedido desligado", "N", [](TVOZaECFEpson& e) { e.MudaHorarioVerao(false); }, {"0511|0000"}},
        {"desligado, pedido ligado", "N", [](TVOZaECFEpson& e) { e.MudaHorarioVerao(true); }, {"0511|0000", "0510|0000"}},
        {"ligado, pedido desligado", "S", [](TVOZaECFEpson& e) { e.MudaHorarioVerao(false); }, {"0511|0000", "0510|0000"}},
        // the form without a state turns it over
        {"sem argumento", "S", [](TVOZaECFEpson& e) { e.MudaHorarioVerao(); }, {"0511|0000", "0511|0000", "0510|0000"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.responder("0511", {{"0000", {c.atual}}});
        c.mudar(b.ecf);
        EXPECT_EQ(b.ecf.enviados, c.esperado) << mostrar(b.ecf.enviados);
    }
}

TEST(EpsonCupom, OperadorComEsperaLimitada)
{
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    plat::DefinirRelogio(&relogio);
    const auto volta = qScopeGuard([] { plat::DefinirRelogio(nullptr); });
    const auto consultas = [](const Linhas& l) { return int(std::count_if(l.begin(), l.end(), [](const QByteArray& x) { return x == "0907|0000"; })); };

    // the same operator: nothing but the reading
    {
        Bancada b;
        b.ecf.responder("0551", {{"0000", {" ana "}}});
        b.ecf.IdentificaOperador(QStringLiteral("Ana"));
        EXPECT_EQ(b.ecf.enviados, (Linhas{"0551|0000"})) << mostrar(b.ecf.enviados);
    }
    // another one: the printer is ready when it tells its receipt number again
    {
        Bancada b;
        b.ecf.responder("0551", {erro("0102")});
        b.ecf.responder("0907", {erro("0102"), erro("0102"), {"0000", {"000034"}}});
        b.ecf.IdentificaOperador(QStringLiteral("Um nome de operador longo"));
        EXPECT_EQ(b.ecf.enviados.mid(0, 2), (Linhas{"0551|0000", "0550|0001|Um nome de operador "}));
        EXPECT_EQ(consultas(b.ecf.enviados), 3);
    }
    // a printer that never answers holds the sale for TimeOut seconds of the clock, thirty tries at least
    const struct {
        int timeOut;
        int minimo, maximo;
    } casos[] = {{1, 30, 30}, {5, 50, 52}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.timeOut);
        Bancada b;
        b.ecf.SetTimeOut(c.timeOut);
        b.ecf.responder("0907", {erro("0102")});
        const QDateTime inicio = plat::Agora();
        EXPECT_EQ(falhaDe([&] { b.ecf.IdentificaOperador(QStringLiteral("Bia")); }), FalhaECF{});
        EXPECT_GE(consultas(b.ecf.enviados), c.minimo);
        EXPECT_LE(consultas(b.ecf.enviados), c.maximo);
        EXPECT_GE(inicio.msecsTo(plat::Agora()), qint64(c.timeOut) * 1000);
    }
}

// --- the one-command operations and the correction of a state left by an error ------------------------

TEST(EpsonCupom, OperacoesDeUmComando)
{
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    plat::DefinirRelogio(&relogio);
    const auto volta = qScopeGuard([] { plat::DefinirRelogio(nullptr); });
    const struct {
        const char* caso;
        const char* dia;  // P0 of 0810: 3 an X reading due
        std::function<void(TVOZaECFEpson&)> operacao;
        Linhas documentos;
        int timeOut;  // of the last command
    } casos[] = {
        {"gaveta", "0", [](TVOZaECFEpson& e) { e.AbreGaveta(); }, {"0707|0000", "0707|0001"}, 0},
        {"linhas entre cupons", "0", [](TVOZaECFEpson& e) { e.PulaLinhas(0); }, {"0701|0000|7"}, 0},
        {"três linhas", "0", [](TVOZaECFEpson& e) { e.PulaLinhas(3); }, {"0701|0000|3"}, 0},
        {"corte parcial", "0", [](TVOZaECFEpson& e) { e.CortaPapel(true); }, {"0702|0000"}, 0},
        {"leitura X", "0", [](TVOZaECFEpson& e) { e.LeituraX(); }, {"0802|0000"}, 5},
        {"leitura X devida", "3", [](TVOZaECFEpson& e) { e.LeituraX(); }, {"0805|0000"}, 5},
        {"relatório sem índice", "0", [](TVOZaECFEpson& e) { e.AbreRelatorioGerencial(0); }, {"0E01|0004|1"}, 0},
        {"relatório 5", "0", [](TVOZaECFEpson& e) { e.AbreRelatorioGerencial(5); }, {"0E01|0004|5"}, 0},
        {"item cancelado", "0", [](TVOZaECFEpson& e) { e.CancelaItemVendido(2); }, {"0A18|0004|2"}, 0},
        {"desconto do item cancelado", "0", [](TVOZaECFEpson& e) { e.CancelaDescontoAcrescimoItem(2, QStringLiteral("D")); },
         {"0A18|0000|2"}, 0},
        {"acréscimo do item cancelado", "0", [](TVOZaECFEpson& e) { e.CancelaDescontoAcrescimoItem(2, QStringLiteral("A")); },
         {"0A18|0001|2"}, 0},
        {"não fiscal cancelado", "0", [](TVOZaECFEpson& e) { e.CancelaNaoFiscal(); }, {"0E18|0008|1"}, 0},
        {"item não fiscal cancelado", "0", [](TVOZaECFEpson& e) { e.CancelaItemNaoFiscal(4); }, {"0E18|0004|4"}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        b.ecf.SetTempoInicioMsg(3);
        b.ecf.responder("0810", {{"0000", {c.dia}}});
        c.operacao(b.ecf);
        EXPECT_EQ(b.ecf.documentos(), c.documentos) << mostrar(b.ecf.enviados);
        EXPECT_EQ(b.ecf.timeOuts.last(), c.timeOut);
    }
}

TEST(EpsonCupom, CorrecaoDoEstadoComOReinicioDoDocumento)
{
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    plat::DefinirRelogio(&relogio);
    const auto volta = qScopeGuard([] { plat::DefinirRelogio(nullptr); });

    // a printer already free: nothing to correct
    {
        Bancada b;
        b.ecf.CorrigeEstadoErro(false);
        EXPECT_TRUE(b.ecf.documentos().isEmpty()) << mostrar(b.ecf.enviados);
    }
    // a report that stays open whatever closes it: the printer's own reset last, then half a second;
    // its refusal is ignored
    for (const char* reinicio : {"0000", "0102"}) {
        SCOPED_TRACE(reinicio);
        Bancada b;
        b.ecf.responder("0810", {{"0000", {"0"}, "C002"}});
        b.ecf.responder("0E18", {erro("0E0A")});
        b.ecf.responder("0210", {erro(reinicio)});
        const QDateTime antes = plat::Agora();
        EXPECT_EQ(falhaDe([&] { b.ecf.CorrigeEstadoErro(false); }), FalhaECF{});
        ASSERT_FALSE(b.ecf.documentos().isEmpty());
        EXPECT_EQ(b.ecf.documentos().last(), "0210|0000") << mostrar(b.ecf.enviados);
        EXPECT_EQ(b.ecf.documentos().count("0210|0000"), 1);
        EXPECT_GE(antes.msecsTo(plat::Agora()), reinicio == QByteArrayView("0000") ? 500 : 0);
    }
}

// --- non-fiscal receipts ------------------------------------------------------------------------------

TEST(EpsonCupom, NaoFiscalCompletoPeloComponente)
{
    const struct {
        const char* caso;
        std::map<QByteArray, std::deque<EpsonGravado::Resposta>> recusas;
        bool falha;
        Linhas documentos;
    } casos[] = {
        {"inteiro", {}, false, {"0E01|0000|", "0E15|0000|03|1250", "0E1A|0000|01|1250||", "0A22|0000|Obs|||||||", "0E06|0001"}},
        // a refused payment does not stop the closing
        {"pagamento recusado", {{"0E1A", {erro("0E18")}}}, false,
         {"0E01|0000|", "0E15|0000|03|1250", "0E1A|0000|01|1250||", "0A22|0000|Obs|||||||", "0E06|0001"}},
        // an observation the printer cannot print: closed without it
        {"0A27", {{"0A22", {erro("0A27")}}}, false,
         {"0E01|0000|", "0E15|0000|03|1250", "0E1A|0000|01|1250||", "0A22|0000|Obs|||||||", "0E06|0001"}},
        {"item recusado", {{"0E15", {erro("0E15")}}}, true, {"0E01|0000|", "0E15|0000|03|1250", "0E18|0008|1"}},
        {"fechamento recusado", {{"0E06", {erro("0E18")}}}, true,
         {"0E01|0000|", "0E15|0000|03|1250", "0E1A|0000|01|1250||", "0A22|0000|Obs|||||||", "0E06|0001",
          "0E18|0008|1"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Bancada b;
        for (const auto& [cmd, r] : c.recusas)
            b.ecf.respostas[cmd] = r;
        const FalhaECF f = falhaDe([&] { b.ecf.NaoFiscalCompleto(QStringLiteral("03"), d("12.5"), QStringLiteral("01"), "Obs", 0); });
        EXPECT_EQ(!f.classe.isEmpty(), c.falha) << f;
        EXPECT_EQ(b.ecf.documentos(), c.documentos) << mostrar(b.ecf.enviados);
    }
}

// --- on the emulated printer, through the component ----------------------------------------------------

// A printer with two rates, two payment methods and a managerial report, its state in `arquivo`.
QString PrepararImpressora(const QString& arquivo)
{
    EstadoFiscalEmulado e;
    e.relogio = QDateTime(QDate(2026, 12, 20), QTime(14, 0));
    e.aliquotas[1] = {d("18.00"), false};
    e.aliquotas[2] = {d("12.00"), false};
    e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
    e.formasPagamento[2] = {QStringLiteral("Cartao"), Decimal(), true};
    e.relatorios[1] = {QStringLiteral("Geral"), 0};
    e.naoFiscais[1] = {QStringLiteral("FUNDO DE TROCO"), Decimal(), 0};
    e.gravar(arquivo);
    return arquivo;
}

QList<PedidoEpson> DoCodigo(const EmuladorEpson& emu, const char* codigo)
{
    QList<PedidoEpson> r;
    for (const PedidoEpson& p : emu.comandos())
        if (p.nome() == QLatin1String(codigo))
            r << p;
    return r;
}

// The prepared printer emulated on a pseudo-terminal of its own, and the component to put on it.
struct BancadaEmulada {
    // true when the component took the printer
    bool ligar(const QString& operador = QString())
    {
        RegistrarDriversECFFamilia1();
        ecf.SetModelo(ecfEpson);
        ecf.SetPorta(emu.porta());
        ecf.Device()->LinhasModemAtivas = true;
        ecf.SetTimeOut(2);
        ecf.SetOperador(operador);
        // the pause a real printer needs between commands would only slow the tests
        ecf.SetIntervaloAposComando(0);
        ecf.Ativar();
        return ecf.Ativo();
    }
    // The names of the commands run since the last limparQuadros() that begin with one of `inicios`.
    QStringList comandosComecando(std::initializer_list<const char*> inicios) const
    {
        QStringList r;
        for (const QString& n : emu.nomesComandos())
            if (std::any_of(inicios.begin(), inicios.end(),
                            [&](const char* i) { return n.startsWith(QLatin1String(i)); }))
                r << n;
        return r;
    }
    // the state the printer keeps in its file, read once the component has let go of it
    EstadoFiscalEmulado desligada()
    {
        ecf.Desativar();
        EstadoFiscalEmulado e;
        e.carregar(arquivo);
        return e;
    }

    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = PrepararImpressora(dir.filePath(QStringLiteral("epson.estado")));
    EmuladorEpson emu{11, arquivo};
    TVOZaECF ecf;
};

TEST(EpsonCupomEmulado, CupomInteiroPeloComponenteNasDuasImpressoras)
{
    const struct {
        const char* caso;
        const char* subModelo;
        const char* comandoItem;
    } casos[] = {{"FBIII", "TM-T81 FBIII", "0A12"}, {"antiga", "TM-T81 FBII", "0A02"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        BancadaEmulada b;
        b.emu.identidade.subModelo = c.subModelo;
        ASSERT_TRUE(b.ligar(QStringLiteral("Ana")));
        b.ecf.ECF()->IdentificaPAF(QStringLiteral("KESTRUNOVA 1.0"), QStringLiteral("0123456789ABCDEF"));
        b.emu.limparQuadros();

        b.ecf.AbreCupom(QStringLiteral("12345678909"), QStringLiteral("João"), QStringLiteral("Rua A, 1"));
        b.ecf.VendeItem(QStringLiteral("789-1"), QStringLiteral("CAFÉ"), QStringLiteral("18"), d("2"), d("3.50"));
        b.ecf.VendeItem(QStringLiteral("2"), QStringLiteral("PAO"), QStringLiteral("18"), d("1"), d("4.99"), d("0.49"),
                        QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"));
        b.ecf.VendeItem(QStringLiteral("3"), QStringLiteral("QUEIJO"), QStringLiteral("12"), d("0.5"), d("9.98"), d("0"),
                        QStringLiteral("KG"));
        b.ecf.SubtotalizaCupom(d("1.00"));
        b.ecf.EfetuaPagamento(QStringLiteral("1"), d("10.00"));
        b.ecf.EfetuaPagamento(QStringLiteral("2"), d("8.00"), QStringLiteral("Visa"));
        b.ecf.FechaCupom(QStringLiteral("Obrigado\nVolte sempre\nKestrunova"));
        EXPECT_EQ(b.ecf.Estado(), estLivre);

        // the items by this printer's command, the discount on the item just sold
        const QList<PedidoEpson> itens = DoCodigo(b.emu, c.comandoItem);
        ASSERT_EQ(itens.size(), 3);
        EXPECT_EQ(itens[0].param(0), "7891");
        EXPECT_EQ(itens[0].param(1), QByteArray("CAF") + char(0x90));
        const QStringList nomes = b.emu.nomesComandos();
        EXPECT_EQ(nomes.count(QStringLiteral("0A07/0010")) + nomes.count(QStringLiteral("0A04/0004")), 1) << s(nomes.join(' '));
        EXPECT_TRUE(nomes.contains(QStringLiteral("0A04/0007"))) << s(nomes.join(' '));
        // the closing text in eight parameters, five of them empty
        const QList<PedidoEpson> texto = DoCodigo(b.emu, "0A22");
        ASSERT_EQ(texto.size(), 1);
        EXPECT_EQ(texto[0].params,
                  (QList<QByteArray>{"Obrigado", "Volte sempre", "Kestrunova", "", "", "", "", ""}));

        const EstadoFiscalEmulado e = b.desligada();
        EXPECT_EQ(e.COO, 1);
        EXPECT_EQ(e.CCF, 1);
        EXPECT_EQ(e.estado, estLivre);
        // the gross sales count the items before their discount
        EXPECT_EQ(e.vendaBruta, d("16.98"));
        EXPECT_EQ(e.acrescimos, d("1.00"));
        EXPECT_EQ(e.descontos, d("0.49"));
        EXPECT_EQ(e.formasPagamento.value(1).total, d("10.00"));
        EXPECT_EQ(e.formasPagamento.value(2).total, d("8.00"));
        EXPECT_EQ(e.outros.value(QStringLiteral("Epson.Troco")), QStringLiteral("0.51"));
        EXPECT_EQ(e.outros.value(QStringLiteral("Epson.Cupom.Consumidor")), QStringLiteral("|12345678909|Jo") +
                                                                                 QChar(0xC6) + QStringLiteral("o|Rua A, 1|"));
        EXPECT_EQ(e.outros.value(QStringLiteral("Epson.Cupom.Observacao")),
                  QStringLiteral("|Obrigado|Volte sempre|Kestrunova|||||"));
        EXPECT_EQ(e.outros.value(QStringLiteral("Epson.Cupom.PAF")), QStringLiteral("|0123456789ABCDEF|KESTRUNOVA 1.0"));
        EXPECT_EQ(e.outros.value(QStringLiteral("Epson.Operador")), QStringLiteral("Ana"));
    }
}

// The last receipt has a linked receipt: its cancellation is refused (0A15) until the linked
// receipt is reversed, which the driver does through the component, then cancels again.
TEST(EpsonCupomEmulado, CancelamentoDepoisDoVinculado)
{
    BancadaEmulada b;
    ASSERT_TRUE(b.ligar());

    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("18"), d("1"), d("5.00"));
    b.ecf.SubtotalizaCupom();
    b.ecf.EfetuaPagamento(QStringLiteral("2"), d("5.00"), QString(), true);
    b.ecf.FechaCupom();
    b.ecf.CupomVinculado(QString(), QStringLiteral("2"), d("5.00"), QStringList{QStringLiteral("Comprovante do cartão")});
    ASSERT_EQ(b.emu.estado().COO, 2);
    b.emu.limparQuadros();

    b.ecf.CancelaCupom();
    EXPECT_EQ(b.ecf.Estado(), estLivre);
    EXPECT_EQ(b.comandosComecando({"0A18", "0E"}), (QStringList{"0A18/0008", "0E30/0001", "0E06/0001", "0A18/0008"}))
        << s(b.emu.nomesComandos().join(' '));
    const QList<PedidoEpson> estorno = DoCodigo(b.emu, "0E30");
    ASSERT_EQ(estorno.size(), 1);
    EXPECT_EQ(estorno[0].param(3), "2");

    const EstadoFiscalEmulado e = b.desligada();
    // the receipt, its linked receipt, the reversal and the cancellation: nothing lost or doubled
    EXPECT_EQ(e.COO, 4);
    EXPECT_EQ(e.cancelamentos, d("5.00"));
    EXPECT_EQ(e.outros.value(QStringLiteral("Epson.UltimoDocumento")), QStringLiteral("23"));
    EXPECT_EQ(e.vendaBruta, d("5.00"));
}

// A Z asked ten minutes ahead of the printer's clock while a receipt is still open: the open receipt
// is cancelled and the reduction made at the clock plus five minutes, the receipt in the day's
// cancellations.
TEST(EpsonCupomEmulado, ReducaoZComCupomAberto)
{
    BancadaEmulada b;
    ASSERT_TRUE(b.ligar());
    b.ecf.AbreCupom();
    b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFE"), QStringLiteral("18"), d("1"), d("5.00"));
    b.emu.limparQuadros();

    b.ecf.ReducaoZ(QDateTime(QDate(2026, 12, 20), QTime(14, 10)));
    EXPECT_EQ(b.comandosComecando({"0801", "0A18"}), (QStringList{"0801/0001", "0A18/0008", "0801/0001"}))
        << s(b.emu.nomesComandos().join(' '));
    // both at the same moment, the clock plus five minutes
    const QList<PedidoEpson> z = DoCodigo(b.emu, "0801");
    ASSERT_EQ(z.size(), 2);
    EXPECT_EQ(z[0].params, (QList<QByteArray>{"20122026", "140500"}));
    EXPECT_EQ(z[1].params, z[0].params);
    EXPECT_EQ(b.ecf.Estado(), estLivre);

    const EstadoFiscalEmulado e = b.desligada();
    EXPECT_EQ(e.CRZ, 1);
    EXPECT_EQ(e.outros.value(QStringLiteral("Epson.UltimaZ")), QStringLiteral("2026-12-20T14:05:00"));
    // the reduction's figures: the day's cancellations hold the receipt
    EXPECT_EQ(e.outros.value(QStringLiteral("Epson.Z.1")).split(QLatin1Char(';')).value(10), QStringLiteral("500"));
}

// The cash supply: the printer calls it "FUNDO DE TROCO"; a whole non-fiscal receipt through the
// component, its voucher and its method counted once.
TEST(EpsonCupomEmulado, SuprimentoComoFundoDeTroco)
{
    BancadaEmulada b;
    ASSERT_TRUE(b.ligar());
    b.emu.limparQuadros();

    b.ecf.Suprimento(d("50"), "Troco do dia", QStringLiteral("Suprimento"), QStringLiteral("DINHEIRO"));
    EXPECT_EQ(b.comandosComecando({"0E", "0A2"}), (QStringList{"0E01", "0E15", "0E1A", "0A22", "0E06/0001"}))
        << s(b.emu.nomesComandos().join(' '));
    EXPECT_EQ(b.ecf.Estado(), estLivre);

    const EstadoFiscalEmulado e = b.desligada();
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.GNF, 1);
    EXPECT_EQ(e.naoFiscais.value(1).total, d("50.00"));
    EXPECT_EQ(e.formasPagamento.value(1).total, d("50.00"));
}

// A report line longer than the printer's 48 columns goes in pieces the printer takes.
TEST(EpsonCupomEmulado, LinhaLongaDoRelatorio)
{
    BancadaEmulada b;
    ASSERT_TRUE(b.ligar());
    ASSERT_EQ(b.ecf.Colunas(), 48);

    b.ecf.AbreRelatorioGerencial(1);
    b.emu.limparQuadros();
    const QString linha = QString(48, QLatin1Char('a')) + QString(48, QLatin1Char('b')) + QStringLiteral("cccc");
    b.ecf.LinhaRelatorioGerencial(linha.toLatin1(), 0);
    b.ecf.FechaRelatorio();
    const QList<PedidoEpson> linhas = DoCodigo(b.emu, "0E02");
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0].param(0), QByteArray(48, 'a'));
    EXPECT_EQ(linhas[1].param(0), QByteArray(48, 'b'));
    EXPECT_EQ(linhas[2].param(0), "cccc");
    EXPECT_EQ(b.ecf.Estado(), estLivre);
}

// A printer that answers every COO query after the change of operator with an error: the sale goes
// on after TimeOut seconds of the program's clock, having asked thirty times at least.
TEST(EpsonCupomEmulado, OperadorLiberadoDepoisDoTimeOut)
{
    BancadaEmulada b;
    ASSERT_TRUE(b.ligar());

    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(14, 0)));
    plat::DefinirRelogio(&relogio);
    const auto volta = qScopeGuard([] { plat::DefinirRelogio(nullptr); });
    b.emu.tratarComando(QStringLiteral("0907"), [](const PedidoEpson&, EstadoFiscalEmulado&) {
        return ecfteste::RecusaEpson(0x0102);
    });
    b.emu.limparQuadros();
    const QDateTime inicio = plat::Agora();
    b.ecf.IdentificaOperador(QStringLiteral("Bia"));
    EXPECT_GE(inicio.msecsTo(plat::Agora()), 2000);
    EXPECT_GE(b.emu.nomesComandos().count(QStringLiteral("0907")), 30);
    EXPECT_EQ(b.emu.estado().outros.value(QStringLiteral("Epson.Operador")), QStringLiteral("Bia"));

    // summer time already on: asked for it, nothing is switched
    b.emu.estado().outros.insert(QStringLiteral("Epson.HorarioVerao"), QStringLiteral("1"));
    b.emu.limparQuadros();
    b.ecf.MudaHorarioVerao(true);
    EXPECT_EQ(b.emu.nomesComandos(), QStringList{QStringLiteral("0511")});
    EXPECT_EQ(b.emu.estado().outros.value(QStringLiteral("Epson.HorarioVerao")), QStringLiteral("1"));
}

}  // namespace
