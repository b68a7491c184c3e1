// Cancelling a sale's receipt: only while it is the last document of the printer that issued it.
#include "FixtureECF.h"

#include <TiposTrava.h>

namespace {

using testsupport::EmissaoECF;

// The leading "false " is what cancelar() puts before the route's message, so a case compares
// outcome and text in one string.
const char* kRecusa = "false Não é possível cancelar pois o ECF permite apenas o cancelamento do último cupom emitido, porém, "
                      "esta venda não foi o último movimento no ECF.";

class CancelarECF : public EmissaoECF {
public:
    // Folds the three outcomes into one string: "true", "false " plus the message, or "ERRO " plus
    // the exception's text, so an exception can't pass for a refusal.
    std::string cancelar(int venda)
    {
        try {
            GerarECF g;
            // A short wait, so that a lock held elsewhere ends in a refusal after about 50 ms
            // instead of stalling the test.
            g.esperaTrava = std::chrono::milliseconds(50);
            const bool ok = g.Cancelar(venda, 1);
            return (ok ? QStringLiteral("true") : QStringLiteral("false ") + g.mensagem).toStdString();
        } catch (const std::exception& e) {
            return std::string("ERRO ") + e.what();
        }
    }
    bool cancelamentoEnviado() const
    {
        const QList<QByteArray> c = comandosDoCupom();
        // Only the first byte tells the command; at(0) needs every entry to be non-empty.
        return std::any_of(c.begin(), c.end(), [](const QByteArray& x) { return x.at(0) == '\x0E'; });
    }
};

TEST_F(CancelarECF, SoOUltimoCupomDaImpressoraQueOEmitiu)
{
    const struct {
        // Null leaves the sale's row as the route wrote it; %1 takes the sale's number.
        const char* nome;
        // after the sale's receipt (COO 1) was issued on this printer
        const char* sql;
        bool outroCupom;
        const char* resultado;
    } casos[] = {
        {"a venda", nullptr, false, "true"},
        {"outro COO", nullptr, true, kRecusa},
        // the same COO on another terminal's printer
        {"outra impressora", "update venda set ecf_numero_serie = 'SW0000000000000001' where ven_001 = %1", false, kRecusa},
        // issued before the serial was kept: this printer cannot say its last document is that receipt
        {"sem serie", "update venda set ecf_numero_serie = null where ven_001 = %1", false, kRecusa},
        {"sem cupom", "update venda set numero_cupom = null where ven_001 = %1", false, kRecusa},
    };
    int venda = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ligarImpressora();
        // Each case has its own sale, 1 to 5; the extra receipt of the second case is sale 102,
        // clear of that range.
        criarVenda(++venda, {{1}}, {{1, "10.00"}});
        ASSERT_EQ(emitir(venda), "true");
        if (caso.outroCupom) {
            criarVenda(100 + venda, {{1}}, {{1, "10.00"}});
            ASSERT_EQ(emitir(100 + venda), "true");
        }
        if (caso.sql)
            executar(QString::fromLatin1(caso.sql).arg(venda));
        // Read after the case's SQL, so that only changes made by the cancellation show up as
        // differences.
        const QString antes = linhaVenda(venda);
        const QString antesSemCancelamento = linhaVenda(venda, QStringLiteral("'ven_034'"));
        // Drops the frames of the issuing, leaving cancelamentoEnviado() to see only what
        // cancelar() sends.
        emu->limparQuadros();

        EXPECT_EQ(cancelar(venda), caso.resultado);
        if (std::string(caso.resultado) == "true") {
            EXPECT_TRUE(cancelamentoEnviado());
            EXPECT_EQ(coluna(venda, "ven_034"), "1");
            // Apart from ven_034, the row must come through a successful cancellation unchanged.
            EXPECT_EQ(linhaVenda(venda, QStringLiteral("'ven_034'")), antesSemCancelamento);
            EXPECT_EQ(impressora().cancelamentos, plat::Decimal(10));
        } else {
            EXPECT_FALSE(cancelamentoEnviado());
            EXPECT_EQ(linhaVenda(venda), antes);
        }
    }
}

TEST_F(CancelarECF, EsperaQuemEstaEmitindoAVenda)
{
    criarVenda(1, {{1}}, {{1, "10.00"}});
    ASSERT_EQ(emitir(1), "true");
    // The lock is held by a second connection, standing for another terminal, until the test ends.
    auto outra = banco->novaConexao(QStringLiteral("outra"));
    TTravaSessao trava(*outra, TipoTrava::EmissaoECF, plat::ChaveTrava(QStringLiteral("venda:1"), 1));
    // With no wait, this succeeds only if the finished emitir(1) no longer holds the sale's lock.
    ASSERT_TRUE(trava.tomar(std::chrono::milliseconds(0)));
    emu->limparQuadros();
    EXPECT_EQ(cancelar(1), "false Outro terminal está emitindo o cupom fiscal desta venda.");
    EXPECT_FALSE(cancelamentoEnviado());
    EXPECT_EQ(coluna(1, "ven_034"), "-");
}

}  // namespace
