// The Urano documents besides the sale on the emulated printer: the X and the Z with their time-outs
// and the printer's state file after the Z, the drawer and the paper feed; the managerial report in
// blocks of ten lines NUL-filled to 480 and the linked receipt with its refusal of an unknown payment
// method; the non-fiscal receipt through the component, a withdrawal by description and the
// cancel after a refused payment (none after a refused item); the fiscal-memory readings with their
// time-outs, the reading returned as text arriving in pieces, and the operations this printer does
// not have. Expected commands are written from the command table.
#include "BancadaUrano.h"

#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <functional>

namespace tst_urano_documentos {

using ecfteste::BancadaUrano;
using ecfteste::ErroUrano;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;
using ecfteste::s;
using Roteiro = ecfteste::EmuladorECF::RespostaRoteiro;

const FalhaECF nenhuma{};
const FalhaECF semResposta{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Urano não está respondendo")};

plat::Decimal D(long long mantissa)
{
    return plat::Decimal::deMantissa(mantissa, 2);
}

// "06" + the lines, each blank-filled to 48, the block NUL-filled to 480, + "XXXXX".
QByteArray bloco(const QList<QByteArray>& linhas)
{
    QByteArray b;
    for (const QByteArray& l : linhas)
        b += l.leftJustified(48, ' ');
    return "06" + b + QByteArray(480 - b.size(), '\0') + "XXXXX";
}

FalhaECF naoImplementada(const char* procedure)
{
    return {QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Procedure: %1 \r\n não implementada para a Impressora: Urano")
                                                       .arg(QString::fromLatin1(procedure))};
}

QDateTime dia(int d, int m, int a)
{
    return QDateTime(QDate(a, m, d), QTime(12, 0));
}

class UranoDocumentos : public ::testing::Test {
protected:
    UranoDocumentos()
    {
        b.ativar();
        b.ecf.SetOperador(QStringLiteral("MARIA"));
    }
    // A receipt of one item of 10,00 paid with method 00, or with 01 asking for a linked receipt.
    void venda(const QString& forma = QStringLiteral("00"))
    {
        b.ecf.AbreCupom();
        b.ecf.VendeItem(QStringLiteral("1"), QStringLiteral("PAO"), QStringLiteral("00"), plat::Decimal(1),
                        plat::Decimal(10), {}, QStringLiteral("UN"), QStringLiteral("$"), QStringLiteral("D"), 0);
        b.ecf.EfetuaPagamento(forma, plat::Decimal(10), "", forma != QLatin1String("00"), 0);
        b.ecf.FechaCupom("", 0);
    }
    BancadaUrano b;
};

TEST_F(UranoDocumentos, XZGavetaEAvancoDoPapel)
{
    venda();
    b.emu.limparComandos();
    b.ecf.LeituraX();
    b.ecf.AbreGaveta();
    // 0 takes the lines between receipts (7); no upper limit.
    b.ecf.PulaLinhas(0);
    b.ecf.PulaLinhas(3);
    b.ecf.PulaLinhas(120);
    // No feed backwards: a sign would go into the count's digits.
    b.ecf.PulaLinhas(-2);
    const auto antes = b.arquivoEstado();
    b.ecf.ReducaoZ(QDateTime());
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"110XXXXX", "19XXXXX", "20007XXXXX", "20003XXXXX",
                                                     "200120XXXXX", "111XXXXX"}));
    EXPECT_EQ(b.ecf.tempoDe("110XXXXX"), 35);
    EXPECT_EQ(b.ecf.tempoDe("111XXXXX"), 35);
    EXPECT_EQ(b.ecf.tempoDe("19XXXXX"), 5);
    EXPECT_EQ(b.ecf.tempoDe("200120XXXXX"), 1);

    // The printer's memory after the Z: CRZ up, the day's totals zeroed, the grand total kept, the
    // day's line in the fiscal memory.
    const auto e = b.arquivoEstado();
    EXPECT_EQ(antes.totais.value(QStringLiteral("00")), plat::Decimal(10));
    EXPECT_EQ(e.CRZ, antes.CRZ + 1);
    EXPECT_EQ(e.COO, antes.COO + 1);
    EXPECT_TRUE(e.totais.isEmpty());
    EXPECT_EQ(e.vendaBruta, plat::Decimal());
    EXPECT_EQ(e.formasPagamento.value(0).total, plat::Decimal());
    EXPECT_EQ(e.grandeTotal, plat::Decimal(10));
    EXPECT_FALSE(e.diaMovimento.isValid());
    EXPECT_EQ(e.outros.value(QStringLiteral("Urano.MF.0001")),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(";3;10.00;10.00"));

    // A second Z on the same day: the printer's refusal, nothing counted twice.
    EXPECT_EQ(falhaDe([&] { b.ecf.ReducaoZ(QDateTime()); }),
              ErroUrano(QStringLiteral("Fechamendo do dia (Redução Z) já realizada")));
    EXPECT_EQ(b.arquivoEstado().CRZ, e.CRZ);
    EXPECT_EQ(b.arquivoEstado().grandeTotal, plat::Decimal(10));
}

TEST_F(UranoDocumentos, RelatorioEmBlocosDeDezLinhas)
{
    QByteArray texto;
    QList<QByteArray> linhas;
    for (int i = 1; i <= 25; ++i) {
        linhas << "LINHA " + QByteArray::number(i);
        texto += linhas.back() + "\n";
    }
    b.ecf.AbreRelatorioGerencial(0);
    EXPECT_TRUE(b.comandos().empty());
    b.ecf.LinhaRelatorioGerencial(texto, 0);
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{bloco(linhas.mid(0, 10)), bloco(linhas.mid(10, 10)),
                                                     bloco(linhas.mid(20))}));
    // Ten lines fill the block; five leave 240 NUL bytes.
    EXPECT_EQ(b.comandos().at(0).count('\0'), 0);
    EXPECT_EQ(b.comandos().at(2).count('\0'), 240);
    EXPECT_EQ(b.ecf.tempoDe(b.comandos().at(2)), 35);

    // Nothing for an empty text; a long line breaks at its last blank within 48 columns, or is cut
    // when a word fills them; blank lines and leading blanks stay.
    b.emu.limparComandos();
    b.ecf.LinhaRelatorioGerencial("", 0);
    EXPECT_TRUE(b.comandos().empty());
    b.ecf.LinhaRelatorioGerencial(QByteArray(40, 'A') + " BBBBBBBBBB\r\n\r\n   CENTRO\r" + QByteArray(50, 'C'), 0);
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{bloco({QByteArray(40, 'A'), "BBBBBBBBBB", "", "   CENTRO",
                                                           QByteArray(48, 'C'), "CC"})});

    b.emu.limparComandos();
    b.ecf.FechaRelatorio();
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{"23XXXXX", "12MARIA   XXXXX"}));
    EXPECT_EQ(b.ecf.tempoDe("12MARIA   XXXXX"), 5);
    EXPECT_EQ(b.arquivoEstado().estado, estLivre);
    // Closed: nothing more to close.
    b.emu.limparComandos();
    b.ecf.FechaRelatorio();
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"23XXXXX"});
}

TEST_F(UranoDocumentos, CupomVinculadoSoDeFormaCadastrada)
{
    venda(QStringLiteral("01"));
    ASSERT_NE(b.ecf.FormasPagamento(), nullptr);
    b.emu.limparComandos();
    EXPECT_EQ(falhaDe([&] { b.ecf.AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("07"), QString(), D(1000)); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Forma de Pagamento: 07 não foi cadastrada.")}));
    EXPECT_TRUE(b.comandos().empty());

    b.ecf.AbreCupomVinculado(QStringLiteral("1"), QStringLiteral("01"), QString(), D(1000));
    // A card voucher as the payment manager gives it, its lines joined by CR LF.
    b.ecf.LinhaCupomVinculado("   COMPROVANTE TEF\r\nCARTAO 777\r\nVALOR 10,00\r\n\r\nASSINATURA");
    b.ecf.FechaRelatorio();
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>{
                                "4400000001XXXXX",
                                bloco({"   COMPROVANTE TEF", "CARTAO 777", "VALOR 10,00", "", "ASSINATURA"}),
                                "23XXXXX",
                                "12MARIA   XXXXX",
                            }));
    EXPECT_EQ(b.arquivoEstado().estado, estLivre);
}

TEST_F(UranoDocumentos, NaoFiscalPeloComponente)
{
    // A withdrawal: voucher and method found by their descriptions, no opening command.
    b.ecf.Sangria(D(1500), "RETIRADA", QStringLiteral("SANGRIA"), QStringLiteral("Dinheiro"), 0);
    EXPECT_EQ(b.executados(), (std::vector<QByteArray>{
                                  "4100" + QByteArray(20, ' ') + "000001500XXXXX",
                                  "0400" + QByteArray(17, ' ') + "00000001500" + "0XXXXX",
                                  "170" + QByteArray("RETIRADA").leftJustified(192, ' ') + "XXXXX",
                                  "050MARIA   XXXXX",
                              }));
    auto e = b.arquivoEstado();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.naoFiscais.value(0).total, D(1500));
    EXPECT_EQ(e.formasPagamento.value(0).total, D(1500));
    // No sale: the grand total stays.
    EXPECT_EQ(e.grandeTotal, plat::Decimal());
    EXPECT_EQ(e.GNF, 1);

    // A refused payment: the receipt cancelled, the payment's error the one raised.
    b.emu.limparComandos();
    b.emu.roteirizar("04", Roteiro::com("a"));
    EXPECT_EQ(falhaDe([&] { b.ecf.NaoFiscalCompleto(QStringLiteral("01"), D(500), QStringLiteral("00"), "", 0); }),
              ErroUrano(QStringLiteral("Indice de Forma de Pagamento não programado")));
    EXPECT_EQ(b.executados(), (std::vector<QByteArray>{"4101" + QByteArray(20, ' ') + "000000500XXXXX",
                                                       "07MARIA   XXXXX"}));
    e = b.arquivoEstado();
    EXPECT_EQ(e.estado, estLivre);
    EXPECT_EQ(e.naoFiscais.value(1).total, plat::Decimal());

    // A refused item opened nothing: no cancel, which would take the printer's last receipt.
    b.emu.limparComandos();
    b.emu.roteirizar("41", Roteiro::com("d"));
    EXPECT_EQ(falhaDe([&] { b.ecf.NaoFiscalCompleto(QStringLiteral("01"), D(500), QStringLiteral("00"), "", 0); }),
              ErroUrano(QStringLiteral("Comprovante Não Fiscal não programado")));
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"4101" + QByteArray(20, ' ') + "000000500XXXXX"});
}

TEST_F(UranoDocumentos, LeiturasDaMemoriaFiscalETempos)
{
    b.emu.estado().outros.insert(QStringLiteral("Urano.MF.0001"), QStringLiteral("15/12/2026;5;100.00;100.00"));
    b.emu.estado().outros.insert(QStringLiteral("Urano.MF.0002"), QStringLiteral("02/01/2027;9;7.50;107.50"));
    QStringList linhas{QStringLiteral("antiga")};
    const struct {
        const char* nome;
        std::function<void()> ler;
        QByteArray comando;
        int tempo;
    } casos[] = {
        {"impressa por reduções, 10 a 12", [&] { b.ecf.LeituraMemoriaFiscal(10, 12, false); },
         "161" + QByteArray(12, ' ') + "0010" + "0012" + "XXXXX", 90},
        {"impressa por datas, o mesmo dia", [&] { b.ecf.LeituraMemoriaFiscal(dia(20, 12, 26), dia(20, 12, 26), true); },
         "160" + QByteArray("201226") + "201226" + QByteArray(8, ' ') + "XXXXX", 1},
        {"impressa por datas, 30 dias", [&] { b.ecf.LeituraMemoriaFiscal(dia(1, 12, 26), dia(31, 12, 26), false); },
         "160" + QByteArray("011226") + "311226" + QByteArray(8, ' ') + "XXXXX", 900},
        // The time-out of the device and a second for every five days.
        {"em texto por datas, 30 dias",
         [&] { b.ecf.LeituraMemoriaFiscalSerial(dia(1, 12, 26), dia(31, 12, 26), linhas, false); },
         "16" + QByteArray("011226") + "311226" + "00000000" + "XXXXX", 7},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        b.emu.limparComandos();
        ASSERT_EQ(falhaDe(c.ler), nenhuma);
        EXPECT_EQ(b.executados(), std::vector<QByteArray>{c.comando});
        EXPECT_EQ(b.ecf.tempoDe(c.comando), c.tempo);
        EXPECT_EQ(b.ecf.TimeOut(), 1);
    }
    // The text came in three pieces 300 ms apart and is returned whole, at its line breaks; only
    // the December reduction is in the range.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA DA MEMORIA FISCAL"),
                                   QStringLiteral("PERIODO 01/12/26 A 31/12/26"),
                                   QStringLiteral("CRZ 0001 15/12/26 COO 000005 VENDA BRUTA 100,00 GT 100,00"),
                                   QStringLiteral("FIM DA LEITURA")}));
    EXPECT_EQ(b.ecf.BytesResp(), 0);
    // The next command works.
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("0"));
}

TEST_F(UranoDocumentos, LeituraEmTextoRecusadaOuMuda)
{
    QStringList linhas{QStringLiteral("antiga")};
    // Dates the wrong way round: the printer's refusal at once.
    EXPECT_EQ(falhaDe([&] { b.ecf.LeituraMemoriaFiscalSerial(dia(31, 12, 26), dia(1, 12, 26), linhas, false); }),
              ErroUrano(QStringLiteral("Data inválida")));
    EXPECT_EQ(b.ecf.tempoDe("16" + QByteArray("311226") + "011226" + "00000000" + "XXXXX"), 1);
    // Silent: the time-out, the reading not taken as an empty text.
    b.emu.silenciar(1);
    EXPECT_EQ(falhaDe([&] { b.ecf.LeituraMemoriaFiscalSerial(dia(1, 12, 26), dia(2, 12, 26), linhas, false); }),
              semResposta);
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_EQ(b.ecf.BytesResp(), 0);
    EXPECT_EQ(b.ecf.GetNumCRZ(), QStringLiteral("0"));
}

TEST_F(UranoDocumentos, OperacoesQueAImpressoraNaoTem)
{
    QStringList linhas{QStringLiteral("antiga")};
    const struct {
        std::function<void()> acao;
        FalhaECF erro;
    } casos[] = {
        {[&] { b.ecf.LeituraMemoriaFiscalSerial(1, 5, linhas, false); }, naoImplementada("LeituraMemoriaFiscalSerial")},
        {[&] { b.ecf.MudaHorarioVerao(); }, naoImplementada("MudaHorarioVerao")},
        {[&] { b.ecf.MudaHorarioVerao(true); }, naoImplementada("MudaHorarioVerao(EHorarioVerao: Boolean)")},
        {[&] { b.ecf.MudaArredondamento(true); }, naoImplementada("MudaArredondamento")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(falhaDe(c.acao), c.erro);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("antiga")});
    EXPECT_TRUE(b.comandos().empty());
    // Opening a non-fiscal receipt or a report sends nothing either: their first line opens them.
    b.ecf.AbreNaoFiscal(QStringLiteral("12345678909"), QString(), QString());
    b.ecf.AbreRelatorioGerencial(1);
    EXPECT_TRUE(b.comandos().empty());
}

}  // namespace tst_urano_documentos
