// The Sweda STX link: frames byte for byte (written by hand from the frame table: STX, sequence,
// text, ETX, the sum of those bytes), the reply post-processing, the return codes' messages, and
// then the link on the emulated printer over a real pseudo-terminal: activation, the ACK phase with
// its retries and question, reply blocks (garbage, another sequence, bad sums, notifications, codes
// that are no number, a block cut after ETX), silence and replies cut short, the print wait and
// the register cache. After every failure the next command works and nothing was carried out twice.
#include "BancadaSwedaSTX.h"
#include "RespondedorTeste.h"

#include <Bytes.h>

#include <gtest/gtest.h>

namespace tst_swedastx_protocolo {

using ecfteste::BancadaSwedaSTX;
using ecfteste::DonoECFTeste;
using ecfteste::ErroSweda;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;

QByteArray hex(const char* h)
{
    return QByteArray::fromHex(h);
}

const FalhaECF nenhuma{};

// --- without a printer --------------------------------------------------------------------------------

TEST(SwedaSTXQuadro, SequenciaSomaEVolta)
{
    DonoECFTeste dono;
    TVOZaECFSwedaSTX ecf(&dono);
    // (02 + 2B + 33 + 34 + 03) mod 256 = 97.
    EXPECT_BYTES(ecf.PreparaCmd("34"), hex("02 2B 33 34 03 97"));
    EXPECT_BYTES(ecf.PreparaCmd(""), "");
    EXPECT_EQ(ecf.SEQ(), 43);
    for (int quadro = 2; quadro < 212; ++quadro)
        ecf.PreparaCmd("34");
    // The 212th frame carries 254, the next one 43 again.
    EXPECT_BYTES(ecf.PreparaCmd("34"), hex("02 FE 33 34 03 6A"));
    EXPECT_BYTES(ecf.PreparaCmd("34"), hex("02 2B 33 34 03 97"));
}

TEST(SwedaSTXQuadro, PosProcessamentoDaResposta)
{
    // Run-length: a character, ESC and n stand for n - 30 of it in all; an ESC after ETX is a sum.
    const struct {
        QByteArray entrada, saida;
    } marcas[] = {
        {"A" + hex("1B 23"), "AAAAA"},
        {"xA" + hex("1B 1F") + "y", "xAy"},
        {"0" + hex("1B 21") + "|" + "9" + hex("1B 22"), "000|9999"},
        {hex("02 2B") + "34+0000A" + hex("03 1B"), hex("02 2B") + "34+0000A" + hex("03 1B")},
    };
    for (const auto& m : marcas)
        EXPECT_BYTES(TVOZaECFSwedaSTX::DescompactaRetorno(m.entrada), m.saida);

    // Garbage before the first STX and the "!" blocks go; the cheque reader's (110) stays.
    const QByteArray progresso = hex("02 2B") + "11!0098" + hex("03 00");
    const QByteArray cheque = hex("02 2B") + "11!0110123" + hex("03 00");
    const QByteArray final = hex("02 2B") + "11+0000" + hex("03 00");
    EXPECT_BYTES(TVOZaECFSwedaSTX::RemoveBlocosEstado("xyz" + progresso + progresso + final), final);
    EXPECT_BYTES(TVOZaECFSwedaSTX::RemoveBlocosEstado(cheque + final), cheque + final);
    EXPECT_BYTES(TVOZaECFSwedaSTX::RemoveBlocosEstado("sem bloco"), "");

    EXPECT_BYTES(TVOZaECFSwedaSTX::LimpaRetornoInfo(QByteArray("AB\0C", 4) + hex("03") + "xx"), "AB C");
    // One block's data holds no ETX: it is all data.
    EXPECT_BYTES(TVOZaECFSwedaSTX::LimpaRetornoInfo("ABC"), "ABC");
    // A reading's text: each ">" block from its seventh character to the one before ETX, the em dash
    // made "-".
    EXPECT_BYTES(TVOZaECFSwedaSTX::ExtraiRetornoLeitura(hex("02 2B") + "60>0LINHA " + hex("97") + " 1" + hex("03 00") +
                                                        hex("02 2B") + "60>0DOIS" + hex("03 00") + hex("02 2B") +
                                                        "60+0000FIM" + hex("03 00")),
                 "LINHA - 1DOIS");
}

TEST(SwedaSTXQuadro, FormataValorSemMilharesComVirgula)
{
    const struct {
        int casas;
        plat::Decimal valor;
        QByteArray texto;
    } casos[] = {
        {2, plat::Decimal::deMantissa(15, 1), "1,50"},
        {3, plat::Decimal::deMantissa(15, 1), "1,500"},
        {2, plat::Decimal::deMantissa(123456789, 2), "1234567,89"},
        {0, plat::Decimal::deMantissa(299, 2), "3"},
        {2, plat::Decimal(), "0,00"},
    };
    for (const auto& c : casos)
        EXPECT_BYTES(TVOZaECFSwedaSTX::FormataValor(c.casas, c.valor), c.texto);
}

TEST(SwedaSTXErros, MensagensPorCodigo)
{
    const struct {
        int codigo;
        const char* texto;
    } casos[] = {
        {0, ""},
        {-1, "Erro na Interpretação da Resposta do ECF"},
        {24, "Chamar Assistência Técnica"},
        {60, "É necessária a emissão do documento de Redução Z!"},
        {251, "Consulte o manual"},
        {-7, "Consulte o manual"},
        {1, "Consulte o manual"},
        {96, "Não foram estornados os Comprovantes de Crédito ou Débito emitidos!"},
        {125, "Sem Papel"},
        {124, "Tampa Aberta"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaECFSwedaSTX::DescricaoErro(c.codigo), QString::fromUtf8(c.texto)) << c.codigo;

    // From 1 to 250: 130 codes with a message of their own, 40 for the manual, 80 for the technician.
    int proprios = 0, manual = 0, assistencia = 0;
    for (int c = 1; c <= 250; ++c) {
        const QString m = TVOZaECFSwedaSTX::DescricaoErro(c);
        if (m == QLatin1String("Consulte o manual"))
            ++manual;
        else if (m == QStringLiteral("Chamar Assistência Técnica"))
            ++assistencia;
        else if (!m.isEmpty())
            ++proprios;
    }
    EXPECT_EQ(proprios, 130);
    EXPECT_EQ(manual, 40);
    EXPECT_EQ(assistencia, 80);
}

// --- activation ------------------------------------------------------------------------------------------

TEST(SwedaSTXAtivacao, LeProtocoloDecimaisEColunas)
{
    BancadaSwedaSTX b;
    b.emu.decimais(3, 3);
    ASSERT_EQ(falhaDe([&] { b.ecf.Ativar(); }), nenhuma);
    EXPECT_EQ(b.quadros(), (std::vector<QByteArray>{"34|I1", "34|H2", "34|U2", "34|R2"}));
    EXPECT_EQ(b.emu.sequencias(), (std::vector<int>{43, 44, 45, 46}));
    // The first frame on the wire: STX 2B "34|I1" ETX and the sum 8D.
    EXPECT_BYTES(b.emu.recebido().left(9), hex("02 2B 33 34 7C 49 31 03 8D"));
    EXPECT_EQ(b.ecf.VerProtocolo(), QStringLiteral("F"));
    EXPECT_EQ(b.ecf.DecimaisPreco(), 3);
    EXPECT_EQ(b.ecf.DecimaisQtd(), 3);
    EXPECT_EQ(b.ecf.Colunas(), 56);
    EXPECT_TRUE(b.ecf.MFD());
    EXPECT_TRUE(b.ecf.Termica());
    const QByteArray log = b.log();
    EXPECT_TRUE(log.contains(" RX <- ACK = 6 Falha: 0")) << log.constData();
    EXPECT_TRUE(log.contains("                TimeOut estendido"));
    EXPECT_TRUE(log.contains("   Registrador: I1 Retorno: SWEDA"));
    EXPECT_EQ(b.ecf.GetNumSerie(), QStringLiteral("SW031300000000012345"));
}

TEST(SwedaSTXAtivacao, SemLetraDeProtocoloFicaInativa)
{
    BancadaSwedaSTX b(' ');
    EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }), (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"),
                                                          QStringLiteral("Erro inicializando a impressora SWEDA")}));
    EXPECT_FALSE(b.ecf.Ativo());
    EXPECT_EQ(b.quadros(), std::vector<QByteArray>{"34|I1"});
}

TEST(SwedaSTXAtivacao, ColunasDoRegistroR2)
{
    const QByteArray zeros(35, '0');
    const struct {
        QByteArray r2;
        int colunas;
    } casos[] = {
        // character 36 "A": the divisor at 37-38; the width at 45-48.
        {zeros + "A12" + "000000" + "0480", 40},
        // otherwise the divisor at 41-42.
        {zeros + "B" + "9999" + "16" + "00" + "0640", 40},
        // a divisor of zero or no number keeps 56.
        {zeros + "A00" + "000000" + "0480", 56},
        {zeros + "AXY" + "000000" + "0480", 56},
        {"", 56},
    };
    for (const auto& c : casos) {
        BancadaSwedaSTX b;
        b.emu.registrador("R2", c.r2);
        ASSERT_EQ(falhaDe([&] { b.ecf.Ativar(); }), nenhuma) << c.r2.constData();
        EXPECT_EQ(b.ecf.Colunas(), c.colunas) << c.r2.constData();
    }
}

TEST(SwedaSTXAtivacao, SoPortaSerial)
{
    QTemporaryDir tmp;
    for (const QString& porta : {tmp.filePath(QStringLiteral("ecf.txt")), QStringLiteral("TCP:127.0.0.1:9")}) {
        DonoECFTeste dono(porta);
        TVOZaECFSwedaSTX ecf(&dono);
        EXPECT_EQ(falhaDe([&] { ecf.Ativar(); }),
                  (FalhaECF{QStringLiteral("EVOZaECFErro"),
                            QStringLiteral("A impressora: SWEDA requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)")}));
        EXPECT_FALSE(ecf.Ativo());
    }
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("ecf.txt"))));
}

// --- on the printer --------------------------------------------------------------------------------------

class SwedaSTXLink : public ::testing::Test {
protected:
    SwedaSTXLink() { b.ativar(); }
    FalhaECF enviar(const QByteArray& cmd)
    {
        return falhaDe([&] { b.ecf.EnviaComando(cmd); });
    }
    // After a failure: the driver free, the next command carried out, and the failed one carried
    // out at most once.
    void linhaAindaServe(const QByteArray& falhou, int vezes)
    {
        EXPECT_FALSE(b.ecf.AguardandoResposta());
        ASSERT_EQ(enviar("56|OPERADOR"), nenhuma);
        const auto c = b.comandos();
        EXPECT_EQ(std::count(c.begin(), c.end(), falhou), vezes) << falhou.constData();
        EXPECT_EQ(c.back(), QByteArray("56|OPERADOR"));
        b.emu.limparComandos();
    }

    testsupport::RespondedorTeste resp;
    BancadaSwedaSTX b;
};

TEST_F(SwedaSTXLink, FaseDoAck)
{
    const QString conselho = QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                            "experimente desligar a impressora durante 5 seg,\r\n"
                                            "liga-la novamente, e repetir a operação...");
    const struct {
        std::function<void(ecfteste::EmuladorSwedaSTX&)> falha;
        QString mensagem;
    } casos[] = {
        {[](auto& e) { e.semAck(3); }, QStringLiteral("Impressora SWEDA não responde (ACK = 0)")},
        {[](auto& e) { e.nak(3); }, QStringLiteral("Impressora SWEDA não reconheceu o Comando\r\n (ACK = 21). Falha: 2")},
        {[](auto& e) { e.outroAck('A', 3); }, QStringLiteral("Erro. Resposta da Impressora SWEDA inválida\r\n (ACK = 65)")},
    };
    b.ecf.SetRetentar(true);
    for (const auto& c : casos) {
        c.falha(b.emu);
        resp.responderProxima(false);
        EXPECT_EQ(enviar("11"), (FalhaECF{QStringLiteral("EVOZaECFSemResposta"), c.mensagem}));
        // Two silent resends, then the question; every time the same frame and sequence.
        ASSERT_EQ(resp.mensagens().size(), 1);
        EXPECT_EQ(resp.mensagens().at(0).texto, c.mensagem + conselho + QStringLiteral("\r\n\r\nDeseja tentar novamente ?"));
        EXPECT_EQ(b.quadros(), (std::vector<QByteArray>(3, "11")));
        const auto seq = b.emu.sequencias();
        EXPECT_EQ(std::count(seq.begin(), seq.end(), seq.front()), 3);
        resp.limpar();
        linhaAindaServe("11", 0);
    }

    // Yes sends at once again, with the same sequence, and the command goes through.
    b.emu.nak(3);
    resp.responderProxima(true);
    EXPECT_EQ(enviar("11"), nenhuma);
    EXPECT_EQ(b.quadros(), (std::vector<QByteArray>(4, "11")));
    EXPECT_EQ(b.comandos(), std::vector<QByteArray>{"11"});
}

TEST_F(SwedaSTXLink, BlocosDaResposta)
{
    int avisos = 0;
    b.ecf.OnMsgPoucoPapel = [&](TVOZaECFClass*) { ++avisos; };
    // Garbage before the STX is dropped.
    b.emu.lixoAntes(hex("15 41 42 03"));
    EXPECT_EQ(enviar("11"), nenhuma);
    // A block of another sequence is acknowledged and dropped.
    b.emu.outraSequencia();
    EXPECT_EQ(enviar("11"), nenhuma);
    EXPECT_TRUE(b.log().contains("VerificaFimLeitura, Sequencia diferente da enviada ("));
    // A block cut after its ETX waits for its sum: "11" answered in 11 bytes, the last held back.
    b.emu.pausarApos(10, 300);
    EXPECT_EQ(enviar("11"), nenhuma);
    // Four bad sums are answered NAK and the block sent again is taken.
    b.emu.somaErrada(4);
    EXPECT_EQ(enviar("11"), nenhuma);
    EXPECT_EQ(b.emu.naksRecebidos(), 4);
    // Progress notifications keep the reading going; 217 warns of paper once per MsgPoucoPapel.
    b.emu.progresso({98, 217});
    EXPECT_EQ(enviar("11"), nenhuma);
    b.emu.progresso({217});
    EXPECT_EQ(enviar("11"), nenhuma);
    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(b.log().contains("Alteração de Estado: 98-Processando..."));
    EXPECT_EQ(b.comandos(), (std::vector<QByteArray>(6, "11")));
    b.emu.limparComandos();

    const struct {
        std::function<void(ecfteste::EmuladorSwedaSTX&)> falha;
        FalhaECF erro;
        int vezes;  // the failed command carried out
    } falhas[] = {
        // the fifth bad sum fails the command
        {[](auto& e) { e.somaErrada(5); },
         {QStringLiteral("EVOZaECFErro"), QStringLiteral("Erro no digito Verificador da Resposta.\r\nFalha: 4")}, 1},
        {[](auto& e) { e.notificacaoFinal(124); }, ErroSweda(QStringLiteral("0124"), QStringLiteral("Tampa Aberta")), 0},
        {[](auto& e) { e.erro("0125"); }, {QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}, 0},
        {[](auto& e) { e.erro("0029"); }, ErroSweda(QStringLiteral("0029"), QStringLiteral("Comando não reconhecido")), 0},
        // a final block whose code is no number is never a success
        {[](auto& e) { e.codigoFinal("00X0"); },
         ErroSweda(QStringLiteral("00X0"), QStringLiteral("Erro na Interpretação da Resposta do ECF")), 1},
    };
    for (const auto& f : falhas) {
        f.falha(b.emu);
        EXPECT_EQ(enviar("11"), f.erro);
        linhaAindaServe("11", f.vezes);
    }
}

TEST_F(SwedaSTXLink, SilencioERespostaCortadaTerminamNoTempo)
{
    const FalhaECF semResposta{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora SWEDA não está respondendo")};
    // Acknowledged, then nothing.
    b.emu.silenciar(1);
    EXPECT_EQ(enviar("11"), semResposta);
    linhaAindaServe("11", 1);
    // The reply cut after five bytes: the part that came is logged.
    b.emu.cortarApos(5);
    EXPECT_EQ(enviar("11"), semResposta);
    EXPECT_TRUE(b.log().contains("RespostaComando: " + QByteArray("\x02")) || b.log().contains("RespostaComando: [STX]"))
        << b.log().constData();
    linhaAindaServe("11", 1);
    // Random bytes with no block in them.
    b.emu.roteirizar("11", ecfteste::EmuladorECF::RespostaRoteiro::com(QByteArray("\x15\x7F#8\xFEq", 6)));
    EXPECT_EQ(enviar("11"), semResposta);
    linhaAindaServe("11", 0);
    // Bytes after a whole reply are left on the line and purged before the next frame.
    b.emu.extraApos("\x02zz");
    EXPECT_EQ(enviar("11"), nenhuma);
    linhaAindaServe("11", 1);
}

TEST_F(SwedaSTXLink, EsperaDaImpressao)
{
    // Printing for three polls: the command ends at the fourth.
    b.emu.ocupar(3);
    b.ecf.SetAguardaImpressao(true);
    EXPECT_EQ(enviar("11"), nenhuma);
    const auto q = b.quadros();
    EXPECT_EQ(std::count(q.begin(), q.end(), QByteArray("34")), 4);
    EXPECT_TRUE(b.log().contains("OK... Aguardando Bloco"));

    // A printer that never ends printing no longer holds the till: past ten time-outs the deadline
    // stays, and the time-out ends the command.
    b.emu.ocupar(1000000);
    b.ecf.SetAguardaImpressao(true);
    EXPECT_EQ(enviar("11"),
              (FalhaECF{QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora SWEDA não está respondendo")}));
    b.emu.ocupar(0);
    b.emu.limparComandos();
    linhaAindaServe("11", 0);
}

TEST_F(SwedaSTXLink, CacheDeRegistradores)
{
    const auto vezes = [&](const QByteArray& q) {
        const auto t = b.quadros();
        return std::count(t.begin(), t.end(), q);
    };
    b.ecf.RetornaInfoECF(QStringLiteral("A4"));
    b.ecf.RetornaInfoECF(QStringLiteral("A4"));
    EXPECT_EQ(vezes("34|A4"), 1);
    b.ecf.RetornaInfoECF(QStringLiteral("I8"));
    b.ecf.RetornaInfoECF(QStringLiteral("I8"));
    EXPECT_EQ(vezes("34|I8"), 2);
    // The status query keeps the cache; the drawer's command empties it.
    b.ecf.EnviaComando("34");
    b.ecf.RetornaInfoECF(QStringLiteral("A4"));
    EXPECT_EQ(vezes("34|A4"), 1);
    b.ecf.EnviaComando("11");
    EXPECT_EQ(b.ecf.Cache34().Count(), 0);
    EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000000"));
    EXPECT_EQ(vezes("34|A4"), 2);
    // A reply of another task gives empty data, and that is kept too.
    b.emu.tarefa("35");
    EXPECT_BYTES(b.ecf.RetornaInfoECF(QStringLiteral("B4")), "");
    EXPECT_BYTES(b.ecf.RetornaInfoECF(QStringLiteral("B4")), "");
    EXPECT_EQ(vezes("34|B4"), 1);
}

}  // namespace tst_swedastx_protocolo
