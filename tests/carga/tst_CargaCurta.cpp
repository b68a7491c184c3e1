// The short load run: four terminal processes on one database for 20 seconds, killed and cut off at
// random and at the pause points inside their transactions, every session ended at once midway (a
// server restart as the terminals see it), must leave every invariant at zero violations; the same seed without faults draws and
// ends the same operations; the log check catches what a terminal saw and the database lost.
#include <CaminhosTeste.h>
#include "MotorCarga.h"
#include "OperacoesCarga.h"

#include <BancoTeste.h>
#include <SATFalso.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

static void PrintTo(const QString& s, std::ostream* o)
{
    *o << '"' << s.toStdString() << '"';
}

using carga::TConfiguracaoCarga;
using carga::TInvariante;
using carga::TOperacaoCarga;
using carga::TResultadoCarga;

namespace {

// The load's database, with the record of the lines a dispatch put back.
void PrepararBanco(testsupport::BancoTeste& banco, int terminais)
{
    carga::PrepararBancoCarga(banco.conexao(), terminais);
    banco.executarComoDono(carga::SqlRegistroDevolucoesCarga());
}

// Each violation of an invariant up to its first colon: the operation, without the detail.
QStringList Cabecas(const TInvariante& invariante)
{
    QStringList cabecas;
    for (const QString& l : invariante.violacoes)
        cabecas << l.section(QLatin1Char(':'), 0, 0);
    return cabecas;
}

// A random seed, or the one of a run to be read again: KESTRUNOVA_CARGA_SEMENTE=<seed> ./test.sh -R CargaCurta.
// (The faults still fall as the clock lets them: the seed draws the operations and the faults' kinds.)
quint64 SementeAleatoria()
{
    bool ok = false;
    const quint64 dada = qEnvironmentVariable("KESTRUNOVA_CARGA_SEMENTE").toULongLong(&ok);
    return ok ? dada : std::random_device{}();
}

class CargaCurta : public ::testing::Test {
protected:
    TConfiguracaoCarga configuracao(const testsupport::BancoTeste& banco, quint64 semente) const
    {
        TConfiguracaoCarga c;
        c.programaTerminal = CaminhoDefinido("KESTRUNOVA_CARGA_TERMINAL");
        c.servidor = banco.servidor().host;
        c.porta = banco.servidor().porta;
        c.usuario = banco.usuario();
        c.banco = banco.nome();
        c.pasta = m_pasta.path();
        c.semente = semente;
        return c;
    }

    TResultadoCarga rodar(const TConfiguracaoCarga& c)
    {
        std::printf("semente da carga: %llu\n", static_cast<unsigned long long>(c.semente));
        const TResultadoCarga r = carga::ExecutarCarga(c);
        std::printf("%s\n", qPrintable(r.relatorio()));
        return r;
    }

    static QString esquemas()
    {
        const QString e = qEnvironmentVariable("KESTRUNOVA_TEST_SCHEMAS_NFE");
        return !e.isEmpty() && QFile::exists(e + QStringLiteral("/nfe_v4.00.xsd")) ? e : QString();
    }

    // `fiscal`: the NFC-e and the SAT routes; `sat`: the SAT route (alone unless `fiscal`).
    void comFalhas(quint64 semente, bool fiscal = false, bool sat = false)
    {
        testsupport::BancoTeste banco(testsupport::PapelBanco::Login);
        PrepararBanco(banco, 4);
        TConfiguracaoCarga c = configuracao(banco, semente);
        c.terminais = 4;
        c.segundos = 20;
        c.falhas = true;
        c.reiniciosBanco = 1;
        c.esquemas = fiscal ? esquemas() : QString();
        c.sat = fiscal || sat;
        const TResultadoCarga r = rodar(c);
        EXPECT_FALSE(r.violado()) << "semente " << semente << "\n" << r.relatorio().toStdString();
        if (r.violado()) {
            // The terminals' logs and folders and the printers' jobs stay for reading.
            m_pasta.setAutoRemove(false);
            std::printf("pasta da carga: %s\n", qPrintable(m_pasta.path()));
        }
        // The run did walk the road and the faults did hit it (how far it went depends on the
        // machine: a busy one closes a handful of sales in the time, an idle one hundreds).
        qint64 fechamentos = 0, itens = 0;
        for (const auto& f : r.figuras) {
            if (f.tipo == QLatin1String("fechamento"))
                fechamentos = f.confirmadas;
            if (f.tipo == QLatin1String("item"))
                itens = f.confirmadas;
        }
        EXPECT_GT(fechamentos, 0);
        EXPECT_GT(itens, 0);
        EXPECT_GT(r.mortes + r.conexoesEncerradas, 0);
        // Faults were aimed at pause points; on a busy machine an armed point may not be reached in
        // time (the fiscal road is slow there), and the strike is then let go.
        EXPECT_GT(r.miradas + r.miradasPerdidas, 0);
        EXPECT_EQ(r.reiniciosBanco, 1);
        if (fiscal) {
            EXPECT_GT(banco.valor(QStringLiteral("select count(*) from venda where tipofiscal = 'NFCE'")).toInt(), 0);
        }
        if (sat) {
            EXPECT_GT(banco.valor(QStringLiteral("select count(*) from venda where tipofiscal = 'SAT'")).toInt(), 0);
        }
        EXPECT_GT(r.trabalhosImpressos, 0);
    }

    QTemporaryDir m_pasta;
};

TEST_F(CargaCurta, SementeFixaComFalhasNaoViolaNada)
{
    comFalhas(20261217);
}

TEST_F(CargaCurta, SementeAleatoriaComFalhasNaoViolaNada)
{
    comFalhas(SementeAleatoria());
}

// Half of the closings on a fiscal route: the NFC-e, each terminal against a fake authority of its
// own that now and then answers too late, drops the connection (the note goes out offline and is sent
// later) or refuses the note (the closing is undone); the SAT, each terminal on a fake device of its
// own whose answer is now and then lost (the CF-e made) or whose command never arrives. Closed fiscal
// sales are cancelled with their event or cancellation CF-e. Without faults: the fiscal road itself
// under concurrency.
TEST_F(CargaCurta, RotaFiscalSemFalhasNaoViolaNada)
{
    if (esquemas().isEmpty())
        GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes (../shared/testdata): rota NFC-e não exercitada";
    testsupport::BancoTeste banco(testsupport::PapelBanco::Login);
    PrepararBanco(banco, 3);
    TConfiguracaoCarga c = configuracao(banco, 20261218);
    c.terminais = 3;
    c.segundos = 20;
    c.falhas = false;
    c.esquemas = esquemas();
    c.sat = true;
    const TResultadoCarga r = rodar(c);
    EXPECT_FALSE(r.violado()) << r.relatorio().toStdString();
    EXPECT_GT(banco.valor(QStringLiteral("select count(*) from venda where tipofiscal = 'NFCE' and sit_001 = 1 "
                                         "and not nfce_contingencia")).toInt(), 0);
    EXPECT_GT(banco.valor(QStringLiteral("select count(*) from venda where tipofiscal = 'NFCE' and nfce_contingencia")).toInt(), 0);
    EXPECT_GT(banco.valor(QStringLiteral("select count(*) from venda where tipofiscal = 'SAT' and sit_001 = 1")).toInt(), 0);
    if (HasFailure()) {
        // The terminals' logs and folders stay for reading.
        m_pasta.setAutoRemove(false);
        std::printf("pasta da carga: %s\n", qPrintable(m_pasta.path()));
    }
}

// The same with faults, a restart included: closings cut off at the fiscal write-back resumed by their
// terminal (a note pending in one terminal's folder left to it by the others), each terminal's
// authority knowing across its restarts the notes it authorised.
TEST_F(CargaCurta, RotaFiscalComFalhasNaoViolaNada)
{
    if (esquemas().isEmpty())
        GTEST_SKIP() << "Schemas oficiais da NF-e 4.00 ausentes";
    comFalhas(20261217, true);
}

// The SAT route with faults: closings cut off after their records (resumed through the session, or
// undone), CF-e answers lost and the sale closed later on the SAT or on the non-fiscal receipt (the
// session resolved first), each terminal's device keeping its CF-e across the terminal's restarts.
TEST_F(CargaCurta, RotaSATComFalhasNaoViolaNada)
{
    comFalhas(SementeAleatoria(), false, true);
}

// Terminals own their tables and tabs, and no draw depends on the clock or on another terminal:
// without faults a seed is a script.
TEST_F(CargaCurta, MesmaSementeSemFalhasFazAsMesmasOperacoes)
{
    QList<QMap<int, QStringList>> corridas;
    for (int vez = 0; vez < 2; ++vez) {
        testsupport::BancoTeste banco(testsupport::PapelBanco::Login);
        PrepararBanco(banco, 2);
        TConfiguracaoCarga c = configuracao(banco, 4242);
        c.terminais = 2;
        c.segundos = 50;
        c.operacoes = 30;
        c.falhas = false;
        const TResultadoCarga r = rodar(c);
        EXPECT_FALSE(r.violado()) << r.relatorio().toStdString();
        corridas << r.operacoes;
    }
    ASSERT_EQ(corridas.at(0).size(), 2);
    for (int t : corridas.at(0).keys()) {
        SCOPED_TRACE(t);
        EXPECT_EQ(corridas.at(0).value(t).size(), corridas.at(1).value(t).size());
        EXPECT_GE(corridas.at(0).value(t).size(), 15);
        EXPECT_EQ(corridas.at(0).value(t), corridas.at(1).value(t));
    }
}

// What a terminal logged against what the database holds: a confirmed row missing, a failed
// operation's row present, each reported with its operation; the unknown ones are only counted.
TEST(OperacoesCarga, PerdasEFalhasQueDeixaramRastroSaoRelatadas)
{
    testsupport::BancoTeste banco(testsupport::PapelBanco::Login);
    PrepararBanco(banco, 1);
    banco.executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_024, sit_001, ven_029) values (1, 1, 'C', 8, 1), (1, 2, 'C', 1, 2);"
        "insert into encerravenda (emp_001, enc_001, ven_001, sit_001, enc_003) values (1, 1, 2, 1, 10.00);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001, ite_006, ite_008, ite_011) values "
        "(1, 1, 1, 1, 1, 8.50, 4, 'K1.0.2', 'N', 'N'), (1, 1, 2, 1, 1, 8.50, 4, 'K1.0.5', 'N', 'N');"
        "insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario) values (1, 1, 4, 'TERMINAL01', 1);"
        "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, observacao) values "
        "(1, 1, 1, 'E', 'S', 5.00, 'K1.0.3');"));
    auto op = [](int seq, const char* estado, const char* tipo, const char* chave, const char* marca) {
        TOperacaoCarga o;
        o.terminal = 1;
        o.seq = seq;
        o.estado = QString::fromLatin1(estado);
        o.tipo = QString::fromLatin1(tipo);
        o.chave = QString::fromLatin1(chave);
        o.marca = QString::fromLatin1(marca);
        return o;
    };
    const QList<TOperacaoCarga> ops = {
        op(1, "OK", "abertura", "1", "K1.0.1"),     op(2, "OK", "item", "1", "K1.0.2"),
        op(3, "OK", "caixa", "1/1", "K1.0.3"),      op(4, "OK", "fechamento", "2", "K1.0.4"),
        // the faults
        op(5, "ERRO", "item", "1", "K1.0.5"),       op(6, "OK", "caixa", "1/2", "K1.0.6"),
        op(7, "OK", "abertura", "99", "K1.0.7"),    op(8, "OK", "envio", "1", "K1.0.8"),
        op(9, "ERRO", "fechamento", "2", "K1.0.9"), op(10, "OK", "fechamento", "1", "K1.0.10"),
        // a failure a later closing of the same sale replaced, and the unknown ones
        op(11, "ERRO", "fechamento", "3", "K1.0.11"), op(12, "OK", "fechamento", "3", "K1.0.12"),
        op(13, "INCERTO", "item", "1", "K1.0.13"),    op(14, "I", "caixa", "", "K1.0.14"),
    };
    carga::TVerificadorOperacoes v(banco.conexao());
    const QList<TInvariante> r = v.Verificar(ops);
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r.at(0).nome, QStringLiteral("operacoes.confirmadas"));
    EXPECT_EQ(r.at(0).verificados, 9);
    const QStringList confirmadas = Cabecas(r.at(0));
    EXPECT_EQ(confirmadas, (QStringList{QStringLiteral("terminal 1 início 0 operação 6 caixa OK chave 1/2 marca K1.0.6"),
                                        QStringLiteral("terminal 1 início 0 operação 7 abertura OK chave 99 marca K1.0.7"),
                                        QStringLiteral("terminal 1 início 0 operação 8 envio OK chave 1 marca K1.0.8"),
                                        QStringLiteral("terminal 1 início 0 operação 10 fechamento OK chave 1 marca K1.0.10"),
                                        QStringLiteral("terminal 1 início 0 operação 12 fechamento OK chave 3 marca K1.0.12")}))
        << carga::TVerificadorCarga::Relatorio(r).toStdString();
    const QStringList falhas = Cabecas(r.at(1));
    EXPECT_EQ(r.at(1).verificados, 2);
    EXPECT_EQ(falhas, (QStringList{QStringLiteral("terminal 1 início 0 operação 5 item ERRO chave 1 marca K1.0.5"),
                                   QStringLiteral("terminal 1 início 0 operação 9 fechamento ERRO chave 2 marca K1.0.9")}));
    EXPECT_EQ(r.at(2).verificados, 2);
    EXPECT_FALSE(r.at(2).violado());
}

// Joins, transfers and the operations a fault cut off: a join whose sale is gone as it should, one
// that failed and lost it; a transfer whose line stayed where it was; a cut-off cash movement found
// twice (a piece of nothing is fine, a second copy is not) and a cut-off item that wrote nothing,
// listed with its state.
TEST(OperacoesCarga, JuncoesTransferenciasECortadasSaoJulgadas)
{
    testsupport::BancoTeste banco(testsupport::PapelBanco::Login);
    PrepararBanco(banco, 1);
    banco.executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_024, sit_001, ven_029) values (1, 2, 'M', 8, 2), (1, 5, 'M', 8, 5);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001, ite_006, ite_008, ite_011) values "
        "(1, 2, 1, 1, 1, 8.50, 4, 'K1.0.3', 'N', 'N'), (1, 5, 1, 1, 1, 8.50, 4, 'K1.0.9', 'N', 'N');"
        "insert into caixa (id_empresa, id_caixa, id_situacao, terminal, id_usuario) values (1, 1, 4, 'TERMINAL01', 1);"
        "insert into caixaitem (id_empresa, id_caixa, item, tipo_movimento, classificacao, valor, observacao) values "
        "(1, 1, 1, 'E', 'S', 5.00, 'K1.0.20'), (1, 1, 2, 'E', 'S', 5.00, 'K1.0.20');"));
    auto op = [](int seq, const char* estado, const char* tipo, const char* chave, const char* ponto = "") {
        TOperacaoCarga o;
        o.terminal = 1;
        o.seq = seq;
        o.estado = QString::fromLatin1(estado);
        o.tipo = QString::fromLatin1(tipo);
        o.chave = QString::fromLatin1(chave);
        o.marca = QStringLiteral("K1.0.%1").arg(seq);
        o.ponto = QString::fromLatin1(ponto);
        return o;
    };
    const QList<TOperacaoCarga> ops = {
        op(1, "OK", "abertura", "2"),         op(2, "OK", "abertura", "3"),
        op(3, "OK", "item", "2"),             op(4, "OK", "juncao", "2<3"),       // 3 joined into 2: gone, as it should
        op(5, "OK", "abertura", "4"),         op(6, "ERRO", "juncao", "2<4"),     // failed, and 4 is gone all the same
        op(7, "OK", "abertura", "5"),         op(9, "OK", "item", "5"),
        op(10, "OK", "transferencia", "5>2:K1.0.9"),                              // the line is still in 5
        op(11, "ERRO", "transferencia", "3>2:K1.0.3"),                            // 3 was joined into 2 since
        op(20, "INCERTO", "caixa", ""),       op(21, "I", "item", "2", "fechamento.gravacao"),
    };
    carga::TVerificadorOperacoes v(banco.conexao());
    const QList<TInvariante> r = v.Verificar(ops);
    ASSERT_EQ(r.size(), 3);
    const QStringList confirmadas = Cabecas(r.at(0));
    EXPECT_EQ(confirmadas, (QStringList{QStringLiteral("terminal 1 início 0 operação 5 abertura OK chave 4 marca K1.0.5"),
                                        QStringLiteral("terminal 1 início 0 operação 10 transferencia OK chave 5>2")}))
        << carga::TVerificadorCarga::Relatorio(r).toStdString();
    const QStringList falhas = Cabecas(r.at(1));
    EXPECT_EQ(falhas, QStringList{QStringLiteral("terminal 1 início 0 operação 6 juncao ERRO chave 2<4 marca K1.0.6")});
    EXPECT_EQ(r.at(2).nome, QStringLiteral("operacoes.interrompidas"));
    EXPECT_EQ(r.at(2).verificados, 2);
    ASSERT_EQ(r.at(2).violacoes.size(), 1);
    EXPECT_TRUE(r.at(2).violacoes.first().contains(QStringLiteral("operação 20 caixa INCERTO"))) << r.at(2).violacoes.first().toStdString();
    EXPECT_TRUE(r.at(2).violacoes.first().endsWith(QStringLiteral("=> 2 movimentos")));
    EXPECT_EQ(r.at(2).listagem, (QStringList{QStringLiteral("caixa: 2 movimentos (1)"),
                                             QStringLiteral("item em fechamento.gravacao: nada gravado (1)")}));
}

// A send marks every unprinted line of its sale to print. A line a dispatch then claimed and could not
// print goes back to neither printed nor to print, until it is sent again: that send did its work. A
// line no dispatch ever returned and still not to print is one the send left out, whatever happened to
// the other lines of the sale. (A line returned before the send is let go as well: the database's
// record has no place in the terminal's log. The send that left it out is caught by its other lines.)
// A sale joined into another leaves its key to the next sale opened: the lines entered on the key
// before the join are in the other sale, unsent, and are not the new sale's send's.
TEST(OperacoesCarga, EnvioCujaImpressaoFalhouNaoEViolacao)
{
    testsupport::BancoTeste banco(testsupport::PapelBanco::Login);
    PrepararBanco(banco, 1);
    banco.executar(QStringLiteral(
        "insert into venda (emp_001, ven_001, ven_024, ven_023, sit_001, ven_029) values (1, 1, 'M', 'N', 8, 1), (1, 2, 'M', 'N', 8, 2);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001, ite_006, ite_008, ite_011, ite_013) values "
        "(1, 1, 1, 1, 1, 8.50, 4, 'K1.0.2', 'N', 'N', 2), (1, 1, 2, 1, 1, 8.50, 4, 'K1.0.3', 'N', 'N', 3), "
        "(1, 2, 1, 1, 1, 8.50, 4, 'K1.0.6', 'N', 'N', 2), (1, 2, 2, 1, 1, 8.50, 4, 'K1.0.7', 'N', 'N', 2);"
        // sale 1 sent: the kitchen's order failed to print and went back, the bar's printed
        "update vendaitem set ite_011 = 'S' where emp_001 = 1 and ven_001 = 1 and ite_008 = 'N';"
        "update vendaitem set ite_008 = 'S', reserva_producao = 7 where emp_001 = 1 and ven_001 = 1;"
        "update vendaitem set ite_008 = 'N', ite_011 = 'N', reserva_producao = null "
        " where emp_001 = 1 and ven_001 = 1 and ite_013 = 2 and ite_008 = 'S' and ite_011 = 'S' and reserva_producao = 7;"
        "update vendaitem set ite_011 = 'N', reserva_producao = null where emp_001 = 1 and ven_001 = 1 and ite_001 = 2;"
        // sale 2: K1.0.6 went back from an earlier dispatch, and K1.0.7 the send below left out
        "update vendaitem set ite_011 = 'S' where emp_001 = 1 and ven_001 = 2 and ite_001 = 1;"
        "update vendaitem set ite_008 = 'S' where emp_001 = 1 and ven_001 = 2 and ite_001 = 1;"
        "update vendaitem set ite_008 = 'N', ite_011 = 'N' where emp_001 = 1 and ven_001 = 2 and ite_001 = 1;"
        // sale 3 joined into 1 with its line K1.0.11, after 1 was sent; then a new sale 3, sent
        "insert into venda (emp_001, ven_001, ven_024, ven_023, sit_001, ven_029) values (1, 3, 'M', 'N', 8, 3);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_005, sit_001, ite_006, ite_008, ite_011, ite_013) values "
        "(1, 1, 3, 1, 1, 8.50, 4, 'K1.0.11', 'N', 'N', 2), (1, 3, 1, 1, 1, 8.50, 4, 'K1.0.14', 'N', 'S', 2);"));
    EXPECT_EQ(banco.valor(QStringLiteral("select string_agg(ite_006, ' ' order by ite_006) from carga_devolvidas")),
              QStringLiteral("K1.0.2 K1.0.6"));
    auto op = [](int seq, const char* tipo, const char* chave) {
        TOperacaoCarga o;
        o.terminal = 1;
        o.seq = seq;
        o.estado = QStringLiteral("OK");
        o.tipo = QString::fromLatin1(tipo);
        o.chave = QString::fromLatin1(chave);
        o.marca = QStringLiteral("K1.0.%1").arg(seq);
        return o;
    };
    const QList<TOperacaoCarga> ops = {
        op(1, "abertura", "1"), op(2, "item", "1"), op(3, "item", "1"), op(4, "envio", "1"),
        op(5, "abertura", "2"), op(6, "item", "2"), op(7, "item", "2"), op(8, "envio", "2"),
        op(10, "abertura", "3"), op(11, "item", "3"), op(12, "juncao", "1<3"), op(13, "abertura", "3"),
        op(14, "item", "3"), op(15, "envio", "3"),
    };
    carga::TVerificadorOperacoes v(banco.conexao());
    const QList<TInvariante> r = v.Verificar(ops);
    ASSERT_EQ(r.size(), 3);
    const QStringList confirmadas = Cabecas(r.at(0));
    EXPECT_EQ(confirmadas, QStringList{QStringLiteral("terminal 1 início 0 operação 8 envio OK chave 2 marca K1.0.8")})
        << carga::TVerificadorCarga::Relatorio(r).toStdString();
}

// A job as the loopback printer received it: each order line is known by its note, with the
// quantity of the product line above it.
TEST(OperacoesCarga, LinhasDeUmTrabalhoDeImpressora)
{
    const QByteArray trabalho =
        "PEDIDO: 12\r\n"
        "CODIGO/DESCRICAO                         QTDE\r\n"
        "201-X-BURGUER                            2,000  \r\n"
        "OBS.: K3.1.17\r\n"
        "OPC.: BACON\r\n"
        "203-PICANHA KG                           0,350  \r\n"
        "OBS.: K3.1.18\r\n"
        "204-PIZZA CALABRESA                      1/2  \r\n"
        "OBS.: K3.1.19p2\r\n";
    const QList<carga::TLinhaImpressa> l = carga::LerTrabalhoImpressora(trabalho);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l.at(0).marca, QStringLiteral("K3.1.17"));
    EXPECT_EQ(l.at(0).quantidade, plat::Decimal(2));
    EXPECT_EQ(l.at(1).quantidade, plat::Decimal::deMantissa(350, 3));
    EXPECT_EQ(l.at(2).marca, QStringLiteral("K3.1.19p2"));
    EXPECT_EQ(l.at(2).quantidade, plat::Decimal::deMantissa(500, 3));
}

// The documents of a terminal's folder: its NFC-e files, documents when authorised (the protocol in
// the file, or the authority's word) or issued offline, not when only sent; every sale CF-e its
// device answered, however long ago, named by the operation it was made in, one cancelled marked so;
// the CF-e it saved. Products, quantities and totals as each document says them.
TEST(OperacoesCarga, DocumentosFiscaisDaPastaDoTerminal)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QDir raiz(pasta.path());
    const auto chave = [](int n) { return QStringLiteral("3526121122233300018165001000000%1").arg(n, 13, 10, QLatin1Char('0')); };
    const auto nota = [](const QString& k, const char* corpo) {
        return QStringLiteral("<nfeProc><NFe><infNFe Id=\"NFe%1\"><det nItem=\"1\"><prod><cProd>2</cProd><qCom>1.0000</qCom>"
                              "<vProd>32.90</vProd></prod></det><total><ICMSTot><vProd>32.90</vProd><vNF>32.90</vNF></ICMSTot></total>"
                              "</infNFe></NFe>%2</nfeProc>")
            .arg(k, QString::fromLatin1(corpo))
            .toUtf8();
    };
    const auto gravar = [&](const QString& caminho, const QByteArray& texto) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(raiz.filePath(caminho)).path()));
        QFile f(raiz.filePath(caminho));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    };
    gravar(QStringLiteral("NFCe/NFCeVenda/202612/%1-nfe.xml").arg(chave(1)), nota(chave(1), "<protNFe/>"));
    gravar(QStringLiteral("NFCe/NFCeVenda/202612/%1-nfe.xml").arg(chave(2)), nota(chave(2), ""));  // the answer lost
    gravar(QStringLiteral("NFCe/NFCeVenda/202612/%1-nfe.xml").arg(chave(3)), nota(chave(3), ""));  // refused
    gravar(QStringLiteral("NFCe/NFCeContingencia/202612/%1-nfe.xml").arg(chave(4)), nota(chave(4), ""));
    gravar(QStringLiteral("CONF/AUTORIDADE_FALSA.autorizadas"), ("K1.0.5\t" + chave(2) + "\nK1.0.6\t35").toLatin1());

    const auto cfe = [](const QString& k, const QString& atributos, const char* corpo) {
        return QStringLiteral("<CFe><infCFe Id=\"CFe%1\"%2>%3</infCFe></CFe>").arg(k, atributos, QString::fromLatin1(corpo)).toUtf8();
    };
    const char* const itens = "<det nItem=\"1\"><prod><cProd>4</cProd><qCom>2.0000</qCom></prod></det>"
                              "<det nItem=\"2\"><prod><cProd>8</cProd><qCom>1.0000</qCom></prod></det><total><vCFe>66.75</vCFe></total>";
    const auto resposta = [](int sessao, const char* codigo, const QByteArray& xml, const QString& k) {
        return QStringLiteral("%1|%2|0000|ok|0000||%3|20261219180818|CFe%4|66.75||")
            .arg(sessao)
            .arg(QString::fromLatin1(codigo), QString::fromLatin1(xml.toBase64()), k)
            .toStdString();
    };
    const QString venda = chave(11), cancelada = chave(12);
    {
        QDir().mkpath(raiz.filePath(QStringLiteral("CONF")));
        satfalso::TSATFalso sat(QFile::encodeName(raiz.filePath(QStringLiteral("CONF/SAT_FALSO.estado"))).toStdString(), false);
        sat.DefinirEtiqueta("K1.0.9");
        sat.GuardarResposta(501, resposta(501, "06000", cfe(venda, {}, itens), venda));
        sat.DefinirEtiqueta("K1.0.10");
        sat.GuardarResposta(502, resposta(502, "06000", cfe(cancelada, {}, itens), cancelada));
        sat.GuardarResposta(503, resposta(503, "07000", cfe(chave(13), QStringLiteral(" chCanc=\"CFe%1\"").arg(cancelada), ""), chave(13)));
        // The device forgets: the log does not.
        for (int s = 600; s < 700; ++s)
            sat.GuardarResposta(s, std::to_string(s) + "|08000|SAT em operação|0000|");
    }
    gravar(QStringLiteral("CFeVenda/2026/12/CFe%1.xml").arg(venda), cfe(venda, {}, itens));
    gravar(QStringLiteral("CFeVenda/2026/12/CFe%1-teste.xml").arg(chave(14)), cfe(chave(14), {}, itens));

    const QHash<QString, int> vendas = {{QStringLiteral("K1.0.5"), 40}, {QStringLiteral("K1.0.9"), 41}, {QStringLiteral("K1.0.10"), 42}};
    QList<carga::TDocumentoFiscal> docs = carga::LerDocumentosFiscais(pasta.path(), QStringLiteral("TERMINAL01"), vendas);
    QStringList lidos;
    for (const carga::TDocumentoFiscal& d : docs) {
        QStringList produtos;
        for (const auto& [p, q] : d.produtos)
            produtos << QStringLiteral("%1x%2").arg(p).arg(q.paraTexto());
        lidos << QStringLiteral("%1 %2 sessão %3 venda %4%5 %6 [%7]")
                     .arg(d.chave.right(2), d.terminal)
                     .arg(d.sessao)
                     .arg(d.venda)
                     .arg(d.cancelado ? QStringLiteral(" cancelado") : QString(), d.lido ? d.total.paraTexto() : QStringLiteral("-"),
                          produtos.join(QLatin1Char(' ')));
    }
    lidos.sort();
    EXPECT_EQ(lidos, (QStringList{
                         QStringLiteral("01 TERMINAL01 sessão 0 venda 0 32.90 [2x1.0000]"),
                         QStringLiteral("02 TERMINAL01 sessão 0 venda 40 32.90 [2x1.0000]"),
                         QStringLiteral("04 TERMINAL01 sessão 0 venda 0 32.90 [2x1.0000]"),
                         QStringLiteral("11 TERMINAL01 sessão 0 venda 0 66.75 [4x2.0000 8x1.0000]"),
                         QStringLiteral("11 TERMINAL01 sessão 501 venda 41 66.75 [4x2.0000 8x1.0000]"),
                         QStringLiteral("12 TERMINAL01 sessão 502 venda 42 cancelado 66.75 [4x2.0000 8x1.0000]"),
                     }));
}

}  // namespace
