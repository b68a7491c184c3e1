// A whole fiscal receipt as the program makes it: through the fiscal-printer component, with the
// Bematech driver the factory gives for the model, on the emulated printer with a detail memory over
// a pseudo-terminal. The printer's state file afterwards holds the receipt.
#include "EmuladorBematech.h"
#include "PortasCOMIsoladas.h"

#include <Bytes.h>
#include <VOZaDevice.h>
#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTabelas.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using ecfteste::EmuladorBematech;
using ecfteste::EstadoFiscalEmulado;
using plat::Decimal;

namespace {

Decimal d(const char* t) { return Decimal::deTexto(QString::fromLatin1(t)); }

// The component on the emulated printer, with the driver the factory gives for the model.
void Ligar(TVOZaECF& ecf, const EmuladorBematech& emu, const QString& operador = QString())
{
    RegistrarDriversECFFamilia1();
    ecf.SetModelo(ecfBematech);
    ecf.SetPorta(emu.porta());
    ecf.Device()->LinhasModemAtivas = true;
    ecf.SetTimeOut(2);
    ecf.SetOperador(operador);
    ecf.Ativar();
}

TEST(BematechComponente, CupomInteiroPeloComponente)
{
    ecfteste::PortasCOMIsoladas portas;
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("bematech.estado"));
    {
        EstadoFiscalEmulado e;
        e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
        e.aliquotas[1] = {d("18.00"), false};
        e.aliquotas[2] = {d("12.00"), false};
        e.formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
        e.formasPagamento[2] = {QStringLiteral("Cartao"), Decimal(), true};
        e.gravar(arquivo);
    }
    EmuladorBematech emu(11, EmuladorBematech::Protocolo::MFD, arquivo);
    TVOZaECF ecf;
    Ligar(ecf, emu, QStringLiteral("Ana"));
    ASSERT_TRUE(ecf.Ativo());
    emu.limparQuadros();

    // the consumer's name carries control bytes a pasted text could bring: they never reach the line
    ecf.AbreCupom(QStringLiteral("12345678909"), QStringLiteral("Jo\x1B\x00\rão").replace(QChar(0), QString()));
    ecf.VendeItem(QStringLiteral("1"), QStringLiteral("CAFÉ"), QStringLiteral("18"), d("2"), d("3.50"));
    ecf.VendeItem(QStringLiteral("2"), QStringLiteral("PAO"), QStringLiteral("18"), d("1"), d("4.99"), d("0.50"),
                  QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"));
    ecf.VendeItem(QStringLiteral("3"), QStringLiteral("QUEIJO"), QStringLiteral("12"), d("0.5"), d("9.98"), d("0"),
                  QStringLiteral("KG"));
    EXPECT_EQ(ecf.Subtotal(), d("16.48"));
    ecf.SubtotalizaCupom(d("-1.00"), QStringLiteral("Volte sempre"));
    ecf.EfetuaPagamento(QStringLiteral("01"), d("10.00"));
    ecf.EfetuaPagamento(QStringLiteral("02"), d("5.48"), QStringLiteral("Visa"), true);
    ecf.FechaCupom();
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(ecf.NumCupom(), QStringLiteral("000001"));

    QList<QByteArray> c;
    for (const QByteArray& q : emu.comandos())
        if (q.mid(1, 1) != "\x13" && q.mid(1, 1) != "#")
            c << q;
    // the opening carries the consumer, decoded to the printer's page once and without control bytes
    ASSERT_FALSE(c.isEmpty());
    EXPECT_TRUE(c[0].contains(QByteArray("Jo") + char(0xC6) + "o")) << c[0].toHex(' ').constData();
    EXPECT_FALSE(c[0].contains('\x1B'));
    // the items by the printer's rate index, the description in page 850
    const auto item = [&](const QByteArray& desc) {
        return std::count_if(c.begin(), c.end(), [&](const QByteArray& x) { return x.startsWith("\x1C?") && x.contains(desc); });
    };
    EXPECT_EQ(item(QByteArray("CAF") + char(0x90)), 1);
    EXPECT_EQ(item("PAO"), 1);
    EXPECT_EQ(item("QUEIJO"), 1);
    // the closing: the footer message, then the operator
    const auto fechamento =
        std::find_if(c.begin(), c.end(), [](const QByteArray& x) { return x.startsWith("\x1C\""); });
    ASSERT_NE(fechamento, c.end());
    EXPECT_TRUE(fechamento->startsWith("\x1C\"Volte sempre\n")) << fechamento->constData();
    EXPECT_TRUE(fechamento->contains("Operador: Ana")) << fechamento->constData();

    ecf.Desativar();
    EstadoFiscalEmulado e;
    e.carregar(arquivo);
    EXPECT_EQ(e.COO, 1);
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.totais.value(QStringLiteral("01")), d("10.79"));
    EXPECT_EQ(e.totais.value(QStringLiteral("02")), d("4.69"));
    EXPECT_EQ(e.vendaBruta, d("16.98"));
    EXPECT_EQ(e.formasPagamento.value(2).total, d("5.48"));
}

// A table description with accents, programmed and read back through the component: converted into
// the printer's page once on the way in, decoded once on the way back.
TEST(BematechComponente, DescricaoProgramadaELidaDeVoltaPeloComponente)
{
    ecfteste::PortasCOMIsoladas portas;
    EmuladorBematech emu(11, EmuladorBematech::Protocolo::MFD);
    emu.estado().formasPagamento[1] = {QStringLiteral("Dinheiro"), Decimal(), false};
    TVOZaECF ecf;
    Ligar(ecf, emu);
    ASSERT_TRUE(ecf.Ativo());

    const struct {
        const char* nome;
        QString descricao;
        std::function<void(QString&)> programar;
        QByteArray enviado;  // the command after its prefix, in page 850
        std::function<void()> carregar;
        std::function<QString()> lida;
    } casos[] = {
        {"forma de pagamento", QStringLiteral("Cartão Crédito"),
         [&](QString& d) { ecf.ProgramaFormaPagamento(d, true, QString()); },
         QByteArray("GCart\xC6o Cr\x82" "dito  ") + '1', [&] { ecf.CarregaFormasPagamento(); },
         [&] {
             const TVOZaECFFormaPagamento* f = ecf.AchaFPGIndice(QStringLiteral("02"));
             return f ? f->Descricao : QString();
         }},
        {"relatório gerencial", QStringLiteral("Conferência"),
         [&](QString& d) { ecf.ProgramaRelatoriosGerenciais(d, QString()); },
         QByteArray("R02Confer\x88ncia      "), [&] { ecf.CarregaRelatoriosGerenciais(); },
         [&] {
             const TVOZaECFRelatorioGerencial* r = ecf.AchaRGIndice(QStringLiteral("02"));
             return r ? r->Descricao : QString();
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        emu.limparQuadros();
        QString descricao = c.descricao;
        c.programar(descricao);
        const QList<QByteArray> enviados = emu.comandos();
        EXPECT_EQ(std::count(enviados.begin(), enviados.end(), "\x1C" + c.enviado), 1)
            << enviados.join(' ').toHex(' ').constData();
        // right after programming the list holds the new entry as the program's text
        EXPECT_EQ(c.lida(), c.descricao);
        c.carregar();
        EXPECT_EQ(c.lida(), c.descricao);
    }
}

}  // namespace
