// A sale's CF-e cancelled on the fake device and its session looked up: the cancellation's key,
// session and serial written, the serial kept when the run does not know it, a sale of the previous
// month, a sale whose file is gone, and the session query's message.
#include "FixtureCFe.h"

#include <QDir>
#include <QFile>

using namespace testsupport;

namespace {

std::string s(const QString& t)
{
    return t.toStdString();
}

class CancelarCFeTeste : public EmissaoCFe {
protected:
    QString cancelar(int venda)
    {
        GerarCFe g;
        try {
            const bool ok = g.Cancelar(venda, 1);
            return QStringLiteral("%1 %2 %3").arg(ok ? QStringLiteral("true") : QStringLiteral("false")).arg(g.codigoRet).arg(g.mensagem);
        } catch (const std::exception& e) {
            return QStringLiteral("ERRO ") + QString::fromUtf8(e.what());
        }
    }
};

}  // namespace

TEST_F(CancelarCFeTeste, CancelaEGravaChaveSessaoESerie)
{
    criarVenda(40, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_TRUE(emitir(40).startsWith(QLatin1String("true 6000")));
    const QString autorizada = chave(40);
    EXPECT_EQ(s(cancelar(40)), "true 7000 Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.");
    const QString cancelamento = QString::fromStdString(dispositivo.Estado().ultimoCFe);
    EXPECT_EQ(coluna(40, "ven_034"), cancelamento);
    EXPECT_NE(cancelamento, autorizada);
    EXPECT_EQ(coluna(40, "ven_033"), QString::number(sessaoDe("CancelarUltimaVenda")));
    EXPECT_EQ(s(coluna(40, "ven_036")), "900004019");
    EXPECT_EQ(chave(40), autorizada);
    EXPECT_TRUE(dispositivo.Estado().ultimaVendaCancelada);
    EXPECT_EQ(fila.impressos, 2);
    // Refused the second time: nothing more written.
    const QString r = cancelar(40);
    EXPECT_TRUE(r.startsWith(QLatin1String("false 7002 "))) << s(r);
    EXPECT_EQ(coluna(40, "ven_034"), cancelamento);
}

// The device cancels its last sale within 30 minutes of its issue only: later it refuses, and nothing
// is written.
TEST_F(CancelarCFeTeste, ForaDoPrazoDoSATRecusado)
{
    criarVenda(42, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_TRUE(emitir(42).startsWith(QLatin1String("true 6000")));
    dispositivo.DefinirRelogio("20260317150100");
    relogio.definir(QDateTime(QDate(2026, 3, 17), QTime(15, 1, 30)));
    const QString r = cancelar(42);
    EXPECT_TRUE(r.startsWith(QStringLiteral("false 7010 Erro de validação do conteúdo."))) << s(r);
    EXPECT_EQ(s(coluna(42, "ven_034")), "-");
    EXPECT_FALSE(dispositivo.Estado().ultimaVendaCancelada);
    // Within them it does.
    dispositivo.DefinirRelogio("20260317150000");
    EXPECT_TRUE(cancelar(42).startsWith(QLatin1String("true 7000")));
}

TEST_F(CancelarCFeTeste, SerieDesconhecidaMantemAGravada)
{
    criarVenda(41, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_TRUE(emitir(41).startsWith(QLatin1String("true 6000")));
    executar(QStringLiteral("update venda set ven_036 = '000111222' where ven_001 = 41"));
    // A new run: no sale authorised yet, so the device's serial is unknown.
    FinalizarConfiguracaoSAT();
    IniciarConfiguracaoSAT();
    EXPECT_TRUE(cancelar(41).startsWith(QLatin1String("true 7000")));
    EXPECT_EQ(s(coluna(41, "ven_036")), "000111222");
    EXPECT_EQ(coluna(41, "ven_033"), QString::number(sessaoDe("CancelarUltimaVenda")));
}

TEST_F(CancelarCFeTeste, VendaDoMesAnteriorEVendaSemArquivo)
{
    struct Caso {
        const char* nome;
        bool apagarArquivo;
    };
    int venda = 50;
    for (const Caso& c : {Caso{"mês anterior", false}, Caso{"arquivo da venda apagado", true}}) {
        SCOPED_TRACE(c.nome);
        ++venda;
        dispositivo.DefinirRelogio("20260228235000");
        relogio.definir(QDateTime(QDate(2026, 2, 28), QTime(23, 50, 30)));
        criarVenda(venda, {{1, "1", "10.00"}}, {{1, "10.00"}});
        ASSERT_TRUE(emitir(venda).startsWith(QLatin1String("true 6000")));
        const QString arquivo = ConfigSAT().PastaVendaSAT + QStringLiteral("2026/02/CFe") + chave(venda) + QStringLiteral(".xml");
        ASSERT_TRUE(QFile::exists(arquivo));
        if (c.apagarArquivo)
            QFile::remove(arquivo);
        // Cancelled in the next month, within the device's 30 minutes.
        dispositivo.DefinirRelogio("20260301001500");
        relogio.definir(QDateTime(QDate(2026, 3, 1), QTime(0, 15, 30)));
        const int antes = fila.impressos;
        EXPECT_EQ(s(cancelar(venda)), "true 7000 Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.");
        EXPECT_EQ(coluna(venda, "ven_034"), QString::fromStdString(dispositivo.Estado().ultimoCFe));
        EXPECT_EQ(fila.impressos, antes + 1);
    }
}

TEST_F(CancelarCFeTeste, ConsultarMostraARespostaDaSessao)
{
    criarVenda(60, {{1, "1", "10.00"}}, {{1, "10.00"}});
    ASSERT_TRUE(emitir(60).startsWith(QLatin1String("true 6000")));
    respondedor.esperar(1);
    GerarCFe g;
    g.Consultar(60, 1);
    ASSERT_EQ(respondedor.mensagens().size(), 1);
    EXPECT_EQ(s(respondedor.mensagens().first().texto), "6000\rEmitido com sucesso + conteúdo notas.");
    EXPECT_EQ(chamadas("ConsultarNumeroSessao"), 1);
}
