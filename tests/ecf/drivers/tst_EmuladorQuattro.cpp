// The emulated Quattro printer itself, where a fault of it would mislead every driver test: raw
// frames written on its pseudo-terminal and the replies read byte for byte, from the protocol's
// layouts (the status register, the registers, the pages, the refusals, the paper and the polls),
// the Z with its fiscal memory, the readings over the line, the cheque, its state file, and its mode
// of the emulator program.
#include "CaminhosTeste.h"
#include "EmuladorQuattro.h"
#include "PontaECF.h"
#include "ProgramaEmulador.h"

#include <Bytes.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Named, so the helpers meet no other test's in a unity build.
namespace tst_emulador_quattro {

using ecfteste::EmuladorECF;
using ecfteste::EmuladorQuattro;
using ecfteste::PontaECF;

QByteArray troca(PontaECF& p, const QByteArray& texto)
{
    p.enviar("\x1B." + texto + "}");
    return p.lerAte([](const QByteArray& r) { return r.endsWith('}'); });
}

const QDateTime momento(QDate(2026, 12, 20), QTime(10, 5));

// 3 × 1.99 of code 789 at rate T01.
const QByteArray kItem = "01" "789          " "0003000" "000001990" "            " "~" "REFRIGERANTE LATA      " "T01";

TEST(EmuladorQuattro, StatusRegistradoresEPaginas)
{
    EmuladorQuattro emu(5);
    emu.estado().relogio = momento;
    PontaECF p(emu.caminho());
    // The frame ESC "." "28" "}", byte for byte; "!" at 7, the clock, the day letter, the flags.
    p.enviar(QByteArray::fromHex("1B 2E 32 38 7D"));
    const QByteArray livre = p.lerAte([](const QByteArray& r) { return r.endsWith('}'); });
    EXPECT_BYTES(livre.left(30), ".+0000!2012261005N000000000000");
    EXPECT_EQ(livre.size(), 131);
    EXPECT_EQ(livre.at(53), 'N');
    EXPECT_EQ(livre.at(123), 'S');

    EXPECT_BYTES(troca(p, "17"), ".+0001}");
    EXPECT_BYTES(troca(p, kItem), ".+0002}");
    const QByteArray venda = troca(p, "28");
    EXPECT_BYTES(venda.left(30), ".+0001!2012261005N000000000597");
    EXPECT_BYTES(venda.mid(99, 12), "000000000597");

    const struct {
        QByteArray comando, resposta;
    } registros[] = {
        {"5601", ".+010000}"}, {"5602", ".+020001}"}, {"5603", ".+03QT0123}"}, {"5604", ".+0401.05}"},
        {"5605", ".+05N}"},    {"5606", ".+06SSN}"},  {"5608", ".+08NN}"},     {"5609", ".+090001}"},
        {"5610", ".+10S}"},    {"22", ".+G000}"},     {"27", ".+C001}"},
    };
    for (const auto& r : registros)
        EXPECT_BYTES(troca(p, r.comando), r.resposta) << r.comando.constData();

    // Pages: the rate records from position 49 of "293", the payment methods from 72 of "295".
    const QByteArray t3 = troca(p, "293");
    EXPECT_BYTES(t3.left(3), ".+T");
    EXPECT_BYTES(t3.mid(48, 32), "T01     1800    S02     0500    ");
    const QByteArray t5 = troca(p, "295");
    EXPECT_BYTES(t5.mid(71, 30), "Dinheiro       $Cartao        ");
    const QByteArray c1 = troca(p, "271");
    EXPECT_BYTES(c1.mid(7, 10), "2012260001");
    EXPECT_BYTES(c1.mid(120, 4), "0001");
    const QByteArray ta = troca(p, "29A");
    EXPECT_BYTES(ta.mid(60, 22), QByteArray(22, '-'));
}

TEST(EmuladorQuattro, RecusasPapelEPolls)
{
    EmuladorQuattro emu(5);
    emu.estado().relogio = momento;
    PontaECF p(emu.caminho());
    // The code in the three characters before "}".
    EXPECT_BYTES(troca(p, "01"), ".-0000CUPOM NAO ABERTO  28}");
    EXPECT_BYTES(troca(p, "99"), ".-0000COMANDO INEXISTENTE   1}");
    EXPECT_BYTES(troca(p, "17"), ".+0001}");
    EXPECT_BYTES(troca(p, "17"), ".-0001CUPOM ABERTO  17}");
    // A printing command leaves one busy poll, then idle.
    emu.pollsImpressao(2);
    EXPECT_BYTES(troca(p, kItem), ".+0002}");
    EXPECT_BYTES(troca(p, "23"), ".+0001}");
    EXPECT_BYTES(troca(p, "23"), ".+0001}");
    EXPECT_BYTES(troca(p, "23"), ".+0000}");
    // Paper low: the item is sold under a new tag; out: not sold, the last tag.
    emu.pollsImpressao(0);
    emu.definirPapel(EmuladorECF::Papel::Pouco);
    EXPECT_BYTES(troca(p, kItem), ".-P005000003}");
    EXPECT_BYTES(troca(p, "23"), ".+0005}");
    emu.definirPapel(EmuladorECF::Papel::Acabou);
    EXPECT_BYTES(troca(p, kItem), ".-P005000003}");
    EXPECT_EQ(emu.cupom().itens.size(), 2);
    emu.definirPapel(EmuladorECF::Papel::Normal);
    // Paid in full before the close; totalled, the receipt no longer cancels.
    EXPECT_BYTES(troca(p, "1001000000001194{"), ".+0004}");
    EXPECT_BYTES(troca(p, "05"), ".-0004CUPOM TOTALIZADO  59}");
    EXPECT_BYTES(troca(p, "12"), ".+0005}");
    EXPECT_EQ(emu.estado().totais.value(QStringLiteral("T01")), plat::Decimal::deTexto(u"11.94"));
    // Noise and a frame without its end are not answered; the next frame is.
    p.enviar("lixo\x1B.17");
    EXPECT_TRUE(p.ler(400).isEmpty());
    EXPECT_BYTES(troca(p, "28").left(7), ".+0000!");
}

TEST(EmuladorQuattro, ReducaoMemoriaFiscalETransferencias)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("quattro.ini"));
    {
        EmuladorQuattro emu(5, arquivo);
        emu.estado().relogio = momento;
        emu.pollsImpressao(0);
        PontaECF p(emu.caminho());
        EXPECT_BYTES(troca(p, "17"), ".+0001}");
        EXPECT_BYTES(troca(p, kItem), ".+0002}");
        EXPECT_BYTES(troca(p, "1001000000000597{"), ".+0003}");
        EXPECT_BYTES(troca(p, "12"), ".+0004}");
        // The Z: CRZ up, the day's totals into the grand total and zeroed; a second one refused.
        EXPECT_BYTES(troca(p, "14N"), ".+0005}");
        EXPECT_BYTES(troca(p, "14N"), ".-0005REDUCAO JA EMITIDA  45}");
        EXPECT_EQ(emu.estado().CRZ, 1);
        EXPECT_TRUE(emu.estado().totais.isEmpty());
        EXPECT_EQ(emu.estado().formasPagamento.value(1).total, plat::Decimal());
        EXPECT_EQ(emu.estado().grandeTotal, plat::Decimal::deTexto(u"5.97"));

        // The fiscal memory by reductions over the line: a block a line, "++" for the next, the
        // end block, and nothing more to ask.
        EXPECT_BYTES(troca(p, "1500010001|"), ".+0006LEITURA DA MEMORIA FISCAL}");
        EXPECT_BYTES(troca(p, "++"), ".+0007CRZ 0001 20/12/26 GT 000000000000000597 VB 000000000597}");
        EXPECT_BYTES(troca(p, "++"), ".+0008.]}");
        EXPECT_BYTES(troca(p, "++"), ".-0008COMANDO INEXISTENTE   1}");
        // By dates, none in the range; "41" ends a transfer early.
        EXPECT_BYTES(troca(p, "16010126310126|"), ".+0009LEITURA DA MEMORIA FISCAL}");
        EXPECT_BYTES(troca(p, "++"), ".+0010.]}");
        EXPECT_BYTES(troca(p, "13|"), ".+0011LEITURA X}");
        EXPECT_BYTES(troca(p, "41"), ".+0012}");
        EXPECT_BYTES(troca(p, "++"), ".-0012COMANDO INEXISTENTE   1}");
        // Ranges the printer will not take; the printed reading moves the COO.
        EXPECT_BYTES(troca(p, "1500050001"), ".-0012REDUCAO INVALIDA  38}");
        EXPECT_BYTES(troca(p, "16311326010126"), ".-0012DATA INVALIDA  63}");
        const int coo = emu.estado().COO;
        EXPECT_BYTES(troca(p, "16011226201226"), ".+0013}");
        EXPECT_EQ(emu.estado().COO, coo + 1);

        // A cheque: its fields, then the print with bank and layout; a zero amount and a layout
        // that is not 14 digits refused.
        EXPECT_BYTES(troca(p, "5901FULANO"), ".+0014}");
        EXPECT_BYTES(troca(p, "5904000000000000"), ".+0015}");
        EXPECT_BYTES(troca(p, "5909001S08080607071005"), ".-0015VALOR DO CHEQUE  92}");
        EXPECT_BYTES(troca(p, "5904000000001000"), ".+0016}");
        EXPECT_BYTES(troca(p, "5909001S"), ".-0016LAYOUT DO CHEQUE  93}");
        EXPECT_BYTES(troca(p, "5909001S08080607071005"), ".+0017}");
        EXPECT_EQ(emu.ultimoCheque(),
                  (QList<QByteArray>{"5901FULANO", "5904000000001000", "5909001S08080607071005"}));
    }
    // The fiscal memory and the last cheque stay in the state file.
    EmuladorQuattro emu(5, arquivo);
    EXPECT_EQ(emu.memoriaFiscal(), (QMap<int, QString>{{1, QStringLiteral("2026-12-20;5.97;5.97")}}));
    EXPECT_EQ(emu.ultimoCheque().size(), 3);
    EXPECT_EQ(emu.estado().CRZ, 1);
}

TEST(EmuladorQuattro, EstadoNoArquivoEModoDoPrograma)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("quattro.ini"));
    QProcess programa;
    QString caminho;
    ASSERT_TRUE(ecfteste::IniciarProgramaEmulador(programa, "quattro", arquivo, caminho));
    {
        PontaECF p(caminho);
        EXPECT_BYTES(troca(p, "17"), ".+0001}");
        EXPECT_BYTES(troca(p, kItem), ".+0002}");
    }
    ASSERT_TRUE(ecfteste::EncerrarProgramaEmulador(programa));
    // Started again on the same file, the open receipt and its item are still there.
    EmuladorQuattro emu(5, arquivo);
    EXPECT_TRUE(emu.cupom().aberto);
    ASSERT_EQ(emu.cupom().itens.size(), 1);
    EXPECT_EQ(emu.cupom().itens.at(0).total, plat::Decimal::deTexto(u"5.97"));
    EXPECT_EQ(emu.estado().COO, 1);
}

}  // namespace tst_emulador_quattro
