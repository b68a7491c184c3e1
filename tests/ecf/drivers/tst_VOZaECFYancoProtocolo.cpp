// The Yanco link: the frame byte for byte and its sequence, the status codes to their texts, the end
// of a reply, activation with its echo probe, the acknowledge phase (DC4, NAK, another byte, silence
// with the retry question) and the reply (refusals, out of paper, another sequence, a wrong sum,
// silence, cut short, garbage before it), on the emulated printer over a real
// pseudo-terminal. Frames are written by hand from the protocol's table. Silence is real time on the
// line with a TimeOut of 1 second.
#include "BancadaYanco.h"

namespace tst_yanco_protocolo {

using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using namespace yancoteste;

TEST(QuadroYanco, ByteAByteESequencia)
{
    ecfteste::DonoECFTeste dono;
    TVOZaECFYanco ecf(&dono);
    // STX, 0001, "25", ETX and the sum of those 8 bytes, 301: 01 2D.
    EXPECT_BYTES(ecf.PreparaCmd("25"), QByteArray::fromHex("02 30 30 30 31 32 35 03 01 2D"));
    EXPECT_EQ(ecf.SEQ(), 1);
    ecf.SetSEQ(9998);
    EXPECT_EQ(ecf.PreparaCmd("25").mid(1, 4), QByteArray("9999"));
    EXPECT_EQ(ecf.PreparaCmd("25").mid(1, 4), QByteArray("0001"));
    // Nothing to send: no frame, and the sequence stays.
    EXPECT_TRUE(ecf.PreparaCmd("").isEmpty());
    EXPECT_EQ(ecf.SEQ(), 1);
}

TEST(QuadroYanco, CodigosEFimDaResposta)
{
    const struct {
        QByteArray codigo;
        QString texto;
    } casos[] = {
        {"00", QString()},
        {"10", QStringLiteral("Fim de Papel")},
        {"50", QStringLiteral("Necessita Redução Z")},
        {"71", QStringLiteral("Excedido limite de cupons não fiscais vinculados")},
        {"EE", QStringLiteral("Retorno da Impressora inválido.")},
        {"99", QStringLiteral("Erro Código (99)")},
        {"33", QStringLiteral("Erro Código (33)")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVOZaECFYanco::DescricaoErro(c.codigo), c.texto) << c.codigo.constData();

    ecfteste::DonoECFTeste dono;
    TVOZaECFYanco ecf(&dono);
    QDateTime limite;
    QByteArray dez = QByteArray::fromHex("02 30 30 30 31 32 35 03 01 2D");
    EXPECT_FALSE(ecf.VerificaFimLeitura(dez, limite));
    QByteArray onze = QByteArray::fromHex("02 30 30 30 31 32 35 30 03 01 2D");
    EXPECT_TRUE(ecf.VerificaFimLeitura(onze, limite));
    QByteArray semETX = QByteArray::fromHex("02 30 30 30 31 32 35 30 30 01 2D");
    EXPECT_FALSE(ecf.VerificaFimLeitura(semETX, limite));
}

TEST(LinkYanco, AtivacaoComEcoEPortaSerial)
{
    BancadaYanco b;
    b.ativar();
    EXPECT_TRUE(b.ecf.Ativo());
    b.ecf.Desativar();
    // The probe as it went out: the second frame of a fresh sequence count would be 0002.
    b.emu.limparQuadros();
    b.emu.responderDados("1FVOZa", "VOZB");
    EXPECT_EQ(falhaDe([&] { b.ecf.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaECFNaoInicializado"), QStringLiteral("Erro inicializando a impressora Yanco")}));
    EXPECT_FALSE(b.ecf.Ativo());
    ASSERT_EQ(b.emu.quadros().size(), 1);
    EXPECT_BYTES(b.emu.quadros()[0], quadro("0002", "1FVOZa"));
}

TEST(LinkYanco, RespostasDeErro)
{
    const struct {
        const char* nome;
        std::function<void(ecfteste::EmuladorYanco&)> falha;
        FalhaECF esperada;
    } casos[] = {
        {"50", [](auto& e) { e.responderDados("34077", "50"); }, erroYanco(QStringLiteral("Necessita Redução Z"))},
        {"99", [](auto& e) { e.responderDados("34077", "99"); }, erroYanco(QStringLiteral("Erro Código (99)"))},
        {"10", [](auto& e) { e.responderDados("34077", "10"); }, {QStringLiteral("EVOZaECFSemPapel"), QStringLiteral("FIM DE PAPEL")}},
        {"outra sequência", [](auto& e) { e.outraSequencia(); }, erroYanco(QStringLiteral("Retorno da Impressora inválido."))},
        // The 11th byte of the reply (a data digit) changed: the sum no longer matches.
        {"soma", [](auto& e) { e.trocarByte(10, '9'); }, erroYanco(QStringLiteral("Retorno da Impressora inválido."))},
        {"lixo antes", [](auto& e) { e.lixoAntes("\x02" "77"); }, erroYanco(QStringLiteral("Retorno da Impressora inválido."))},
        {"silêncio", [](auto& e) { e.silenciar(); },
         {QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Yanco não está respondendo")}},
        {"cortada", [](auto& e) { e.cortarApos(6); },
         {QStringLiteral("EVOZaECFTimeOut"), QStringLiteral("Impressora Yanco não está respondendo")}},
    };
    BancadaYanco b;
    b.ativar();
    b.ecf.SetRetentar(false);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.falha(b.emu);
        EXPECT_EQ(falhaDe([&] { b.ecf.GetNumCupom(); }), c.esperada);
        // The next command works.
        EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000000"));
    }
    // A reply cut short is in the log as far as it came.
    EXPECT_TRUE(b.log().contains("RX <- [STX]")) << b.log().toStdString();
}

TEST(LinkYanco, FaseDeReconhecimento)
{
    const QString dica = QStringLiteral(
        "\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
        "experimente desligar a impressora durante 5 seg,\r\n"
        "liga-la novamente, e repetir a operação...");
    const struct {
        quint8 byte;
        QString mensagem;
    } casos[] = {
        {0x15, QStringLiteral("Impressora Yanco não reconheceu o Comando")},
        {0x41, QStringLiteral("Erro. Resposta da Impressora Yanco inválida")},
        {0x00, QStringLiteral("Impressora Yanco não responde (ACK = 0)")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.byte);
        BancadaYanco b;
        b.ativar();
        // Once answered again: the command goes a second time and passes.
        b.emu.trocarDC4(1, c.byte);
        b.retentar = 1;
        EXPECT_EQ(b.ecf.GetNumCupom(), QStringLiteral("000000"));
        ASSERT_EQ(b.perguntas.size(), 1u);
        EXPECT_EQ(b.perguntas[0].mensagem, c.mensagem + dica);
        EXPECT_EQ(b.perguntas[0].situacao, QStringLiteral("LerACK"));
        ASSERT_EQ(b.emu.quadros().size(), 1);
        // Not answered again: the error goes to the caller, nothing ran. (The opening allows 40 s,
        // so its silence would wait 5 s: the silent case asks a reading.)
        b.emu.trocarDC4(1, c.byte);
        EXPECT_EQ(falhaDe([&] {
                      if (c.byte)
                          b.ecf.AbreCupom();
                      else
                          b.ecf.GetNumCupom();
                  }),
                  (FalhaECF{QStringLiteral("EVOZaECFSemResposta"), c.mensagem}));
        EXPECT_EQ(b.emu.estado().COO, 0);
        EXPECT_EQ(b.emu.documento(), '0');
    }
}

}  // namespace tst_yanco_protocolo
