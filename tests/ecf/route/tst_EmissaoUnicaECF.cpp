// One receipt per sale: the mark put before the receipt opens, a write-back that fails after the
// receipt closed, the marks this terminal left settled on its printer before anything else is
// printed, another terminal's mark, a sale already issued, and two sessions issuing one sale.
#include "FixtureECF.h"

#include <TiposTrava.h>

#include <future>
#include <thread>

namespace {

using testsupport::EmissaoECF;
using D = plat::Decimal;

const char* kSerie = "BE0910101000112233";

int contar(const QList<QByteArray>& comandos, char codigo)
{
    return int(std::count_if(comandos.begin(), comandos.end(), [codigo](const QByteArray& c) { return c.at(0) == codigo; }));
}

class EmissaoUnicaECF : public EmissaoECF {
public:
    // The write-back of the receipt (the statement that sets numero_cupom) fails its first `vezes`
    // tries; with `derrubar` the server ends the connection instead.
    void falharRetorno(int vezes, bool derrubar = false)
    {
        banco->executarComoDono(QStringLiteral(
            "create sequence falha_retorno;"
            "create function falhar_retorno() returns trigger language plpgsql as $$ begin"
            " if new.numero_cupom is not null and nextval('falha_retorno') <= %1 then"
            " %2; end if; return new; end $$;"
            "create trigger tg_falha_retorno before update on venda for each row execute function falhar_retorno();")
                                    .arg(vezes)
                                    .arg(derrubar ? QStringLiteral("perform pg_terminate_backend(pg_backend_pid())")
                                                  : QStringLiteral("raise exception 'disco cheio'")));
    }
    void repararRetorno() { banco->executarComoDono(QStringLiteral("drop trigger tg_falha_retorno on venda")); }

    void marcar(int venda, int coo, const char* terminal = "CAIXA01", const char* serie = kSerie)
    {
        executar(QStringLiteral("update venda set ecf_coo_pendente = %2, ecf_terminal_pendente = '%3', ecf_numero_serie = '%4'"
                                " where ven_001 = %1")
                     .arg(venda)
                     .arg(coo)
                     .arg(QString::fromLatin1(terminal), QString::fromLatin1(serie)));
    }
    std::string marca(int venda) { return coluna(venda, "ecf_coo_pendente::text || ' ' || ecf_terminal_pendente"); }
};

// The receipt closed and its write-back failed: the caller learns the receipt exists, the mark
// stays, and the next attempt writes the sale back without printing anything.
TEST_F(EmissaoUnicaECF, RetornoPerdidoEhGravadoPelaProximaEmissaoSemImprimir)
{
    const struct {
        int falhas;
        bool derrubar;
        const char* aviso;
    } casos[] = {
        {1, false, nullptr},  // tried again, and written
        {2, false, "disco cheio"},
        {1, true, "terminat"},
    };
    int venda = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(venda + 1);
        ++venda;
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        falharRetorno(caso.falhas, caso.derrubar);
        const int coo = impressora().COO + 1;
        std::string r;
        {
            auto conexao = banco->novaConexao(QStringLiteral("caixa"));
            r = emitir(venda, conexao.get());
        }
        repararRetorno();
        executar(QStringLiteral("drop function falhar_retorno(); drop sequence falha_retorno"));
        if (!caso.aviso) {
            EXPECT_EQ(r, "true");
            EXPECT_EQ(coluna(venda, "numero_cupom"), std::to_string(coo));
            EXPECT_EQ(marca(venda), "-");
            continue;
        }
        EXPECT_EQ(r.rfind("true Cupom fiscal COO " + std::to_string(coo) + " emitido, mas não gravado na venda: ", 0), 0u) << r;
        EXPECT_NE(r.find(caso.aviso), std::string::npos) << r;
        EXPECT_EQ(coluna(venda, "numero_cupom"), "-");
        EXPECT_EQ(marca(venda), std::to_string(coo) + " CAIXA01");

        emu->limparQuadros();
        EXPECT_EQ(emitir(venda), "true");
        EXPECT_TRUE(comandosDoCupom().isEmpty());
        EXPECT_EQ(coluna(venda, "numero_cupom"), std::to_string(coo));
        EXPECT_EQ(coluna(venda, "tipofiscal"), "ECF");
        EXPECT_EQ(coluna(venda, "ecf_numero_serie"), kSerie);
        EXPECT_EQ(marca(venda), "-");
        EXPECT_EQ(impressora().COO, coo);
    }
}

// A reading printed between the lost write-back and its settling takes a COO of its own: the sale
// keeps its receipt's.
TEST_F(EmissaoUnicaECF, LeituraXDepoisDoRetornoPerdidoNaoTomaOCOO)
{
    criarVenda(1, {{1}}, {{1, "10.00"}});
    falharRetorno(2);
    ASSERT_EQ(emitir(1).rfind("true Cupom fiscal COO 1 ", 0), 0u);
    repararRetorno();
    {
        GerarECF g;
        g.FVOZaECF->LeituraX();
    }
    ASSERT_EQ(impressora().COO, 2);
    EXPECT_EQ(emitir(1), "true");
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(coluna(1, "ven_038"), "1");
}

// Each case of a mark this terminal left for the sale, as the printer stands when the sale is
// issued again.
TEST_F(EmissaoUnicaECF, MarcaDesteTerminalResolvidaNaImpressora)
{
    const struct {
        const char* nome;
        TVOZaECFEstado estado;
        int cooImpressora;
        int cooMarcado;
        const char* serie;
        const char* resultado;
        const char* numeroCupom;
        int aberturas, cancelamentos;
        const char* marca;
    } casos[] = {
        // stopped after the opening, before the first item: that receipt goes, a new one comes
        {"aberto", estVenda, 4, 4, kSerie, "true", "5", 1, 1, "-"},
        {"em pagamento", estPagamento, 4, 4, kSerie, "true", "5", 1, 1, "-"},
        // the receipt closed and nothing was written: written now, nothing printed
        {"fechado", estLivre, 4, 4, kSerie, "true", "4", 0, 0, "-"},
        // the opening never took its COO
        {"nunca aberto", estLivre, 3, 4, kSerie, "true", "4", 1, 0, "-"},
        {"outra impressora", estLivre, 4, 4, "SW0000000000000001",
         "false A impressora fiscal deste terminal não é a que emitiu o cupom desta venda.", "-", 0, 0, "4 CAIXA01"},
    };
    int venda = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ligarImpressora([&caso](ecfteste::EstadoFiscalEmulado& e) {
            e.estado = caso.estado;
            e.COO = caso.cooImpressora;
            e.CCF = caso.cooImpressora;
        });
        criarVenda(++venda, {{1, "2", "8.00"}}, {{1, "8.00"}});
        marcar(venda, caso.cooMarcado, "CAIXA01", caso.serie);
        const QString antes = linhaVenda(venda);
        emu->limparQuadros();

        EXPECT_EQ(emitir(venda), caso.resultado);
        const QList<QByteArray> c = comandosDoCupom();
        EXPECT_EQ(contar(c, '\0'), caso.aberturas);
        EXPECT_EQ(contar(c, '\x0E'), caso.cancelamentos);
        EXPECT_EQ(coluna(venda, "numero_cupom"), caso.numeroCupom);
        EXPECT_EQ(marca(venda), caso.marca);
        if (std::string(caso.resultado) != "true") {
            EXPECT_EQ(linhaVenda(venda), antes);
        }
        EXPECT_EQ(impressora().estado, estLivre);
    }
}

// The marks of other sales this terminal left are settled first, so no receipt follows one left
// unsettled; another terminal's mark leaves the sale alone.
TEST_F(EmissaoUnicaECF, MarcasDeOutrasVendasEOutrosTerminais)
{
    ligarImpressora([](ecfteste::EstadoFiscalEmulado& e) { e.COO = e.CCF = 6; });
    criarVenda(1, {{1}}, {{1, "10.00"}});
    criarVenda(2, {{1}}, {{1, "10.00"}});
    marcar(2, 6);
    EXPECT_EQ(emitir(1), "true");
    EXPECT_EQ(coluna(2, "numero_cupom"), "6");
    EXPECT_EQ(marca(2), "-");
    EXPECT_EQ(coluna(1, "numero_cupom"), "7");

    criarVenda(3, {{1}}, {{1, "10.00"}});
    marcar(3, 3, "CAIXA02");
    const QString antes = linhaVenda(3);
    emu->limparQuadros();
    EXPECT_EQ(emitir(3), "false O cupom fiscal COO 3 desta venda ficou pendente no terminal CAIXA02, e só esse terminal tem a "
                         "impressora fiscal que o emitiu. Conclua o fechamento no terminal CAIXA02.");
    EXPECT_TRUE(comandosDoCupom().isEmpty());
    EXPECT_EQ(linhaVenda(3), antes);
}

TEST_F(EmissaoUnicaECF, VendaJaEmitidaNaoImprimeNada)
{
    criarVenda(1, {{1}}, {{1, "10.00"}});
    executar(QStringLiteral("update venda set numero_cupom = 12, tipofiscal = 'ECF', ven_038 = '12' where ven_001 = 1"));
    const QString antes = linhaVenda(1);
    emu->limparQuadros();
    EXPECT_EQ(emitir(1), "true");
    EXPECT_TRUE(comandosDoCupom().isEmpty());
    EXPECT_EQ(linhaVenda(1), antes);
}

// A second session issuing the same sale waits for the first one's write-back, then finds the sale
// issued; one that waits in vain is told so and prints nothing.
TEST_F(EmissaoUnicaECF, DuasSessoesDaMesmaVendaImprimemUmCupom)
{
    criarVenda(1, {{1}}, {{1, "10.00"}});
    const std::int32_t chave = plat::ChaveTrava(QStringLiteral("venda:1"), 1);
    {
        auto outra = banco->novaConexao(QStringLiteral("outra"));
        TTravaSessao trava(*outra, TipoTrava::EmissaoECF, chave);
        ASSERT_TRUE(trava.tomar(std::chrono::milliseconds(0)));
        GerarECF g;
        g.esperaTrava = std::chrono::milliseconds(50);
        EXPECT_FALSE(g.Emitir(1, 1));
        EXPECT_EQ(g.mensagem.toStdString(), "Outro terminal está emitindo o cupom fiscal desta venda.");
    }
    EXPECT_EQ(impressora().COO, 0);

    std::promise<void> tomada;
    std::thread primeira([&] {
        auto outra = banco->novaConexao(QStringLiteral("primeira"));
        TTravaSessao trava(*outra, TipoTrava::EmissaoECF, chave);
        trava.tomar(std::chrono::milliseconds(0));
        tomada.set_value();
        // the first session's receipt, written back while the second one waits
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        plat::Consulta q(outra.get());
        q.definirSQL(QStringLiteral("update venda set numero_cupom = 41, tipofiscal = 'ECF' where ven_001 = 1"));
        q.executar();
    });
    tomada.get_future().wait();
    emu->limparQuadros();
    EXPECT_EQ(emitir(1), "true");
    primeira.join();
    EXPECT_TRUE(comandosDoCupom().isEmpty());
    EXPECT_EQ(coluna(1, "numero_cupom"), "41");
}

// On the link: a closing the printer carried out but answered with an error leaves the mark and no
// write-back; the next attempt finds the receipt closed and writes it back without printing.
TEST_F(EmissaoUnicaECF, FechamentoSemRespostaBoaDeixaAMarca)
{
    criarVenda(1, {{1}}, {{1, "10.00"}});
    emu->falharComando('"', ecfteste::FalhaBematech::status(0x01, 0, 3, true), 1, 3);
    const std::string r = emitir(1);
    EXPECT_EQ(r.rfind("false Erro : ", 0), 0u) << r;
    EXPECT_EQ(coluna(1, "numero_cupom"), "-");
    EXPECT_EQ(marca(1), "1 CAIXA01");
    ASSERT_EQ(impressora().COO, 1);

    emu->limparQuadros();
    EXPECT_EQ(emitir(1), "true");
    EXPECT_TRUE(comandosDoCupom().isEmpty());
    EXPECT_EQ(coluna(1, "numero_cupom"), "1");
    EXPECT_EQ(marca(1), "-");
}

}  // namespace
