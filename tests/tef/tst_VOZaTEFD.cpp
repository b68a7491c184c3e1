// The component's own rules: setters with checks, messages with the keyboard lock and the minimum
// display time, the host's answers, and the events it cannot work without.
#include "FixtureTEF.h"

namespace {

using namespace tef_teste;
using plat::Decimal;

using Componente = FixtureTEF;

// The range is closed at both ends: 9 and 501 lie one step outside and throw with the broken limit
// in the text, while 500 and 10 are stored as given.
TEST_F(Componente, EsperaSleepEntre10E500)
{
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->SetEsperaSleep(9); }),
              QStringLiteral("Valor mínimo de EsperaSleep deve ser: 10"));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->SetEsperaSleep(501); }),
              QStringLiteral("Valor máximo de EsperaSleep deve ser: 500"));
    tefd->SetEsperaSleep(500);
    EXPECT_EQ(tefd->EsperaSleep(), 500);
    tefd->SetEsperaSleep(10);
    EXPECT_EQ(tefd->EsperaSleep(), 10);
}

TEST_F(Componente, PropriedadesPresasEnquantoHaRespostasPendentes)
{
    // This has to come before the response is added, because from then on the setter refuses a
    // change.
    tefd->SetMultiplosCartoes(true);
    // A response with nothing filled in is enough to hold the properties, so the rule depends on
    // the list having an entry and not on its content.
    tefd->RespostasPendentes()->Add(std::make_unique<TVOZaTEFDRespTXT>());
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->SetMultiplosCartoes(false); }),
              QStringLiteral("Existem Respostas Pendentes. Não é possível alterar \"MultiplosCartoes\""));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->SetAutoEfetuarPagamento(true); }),
              QStringLiteral("Existem Respostas Pendentes. Não é possível alterar \"AutoEfetuarPagamento\""));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { tefd->SetAutoFinalizarCupom(false); }),
              QStringLiteral("Existem Respostas Pendentes. Não é possível alterar \"AutoFinalizarCupom\""));
    tefd->SetMultiplosCartoes(true);  // unchanged: no check
    // Emptying the list ends the hold, so the same change to false that threw above now goes
    // through.
    tefd->CancelarTransacoesPendentes();
    EXPECT_EQ(tefd->RespostasPendentes()->Count(), 0);
    tefd->SetMultiplosCartoes(false);
    EXPECT_FALSE(tefd->MultiplosCartoes());
    // A negative maximum is not refused but stored as 0.
    tefd->SetNumeroMaximoCartoes(-3);
    EXPECT_EQ(tefd->NumeroMaximoCartoes(), 0);
}

// A client follows the component only while it still holds the component's previous value; a
// client given a value of its own keeps it.
TEST_F(Componente, ValoresPassadosAosClientesQueTinhamOValorAntigo)
{
    gp->SetEsperaSTS(7);
    // The change reaches the client because its 7 equals what the component held until now. Next
    // the client is set to 1, which differs from the component's 3, so the change from 3 to 4
    // passes it by.
    tefd->SetEsperaSTS(3);
    EXPECT_EQ(gp->EsperaSTS(), 3);
    gp->SetEsperaSTS(1);
    tefd->SetEsperaSTS(4);
    EXPECT_EQ(gp->EsperaSTS(), 1);
    tefd->SetNumVias(1);
    EXPECT_EQ(gp->NumVias(), 1);
    tefd->SetArqLOG(QStringLiteral("tef.log"));
    EXPECT_EQ(gp->ArqLOG(), QStringLiteral("tef.log"));
}

TEST_F(Componente, PastaDeBackupPadraoEPresaComGerenciadorInicializado)
{
    // A component of its own is used so that the path read first is the default and not one set by
    // the fixture.
    TVOZaTEFD outro;
    EXPECT_EQ(outro.PathBackup(), plat::PastaPrograma() + QStringLiteral("TEF"));
    // Outer blanks and the closing backslash are both dropped. The blank stands after the
    // backslash, so it has to go first for the backslash to be found at the end.
    outro.SetPathBackup(QStringLiteral(" C:\\TEF\\Backup\\ "));
    EXPECT_EQ(outro.PathBackup(), QStringLiteral("C:\\TEF\\Backup"));
}

TEST_F(Componente, MensagemDesbloqueiaOTecladoEmVoltaDasPerguntas)
{
    tefd->BloquearMouseTeclado(true);
    EXPECT_TRUE(tefd->TecladoBloqueado());
    // The calls made by the first locking are discarded, so the list below holds only what the
    // messages cause.
    entrada.chamadas.clear();
    EXPECT_EQ(tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmOK, QStringLiteral("Aviso")), VOZaTEFDModal::mrOk);
    EXPECT_EQ(tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmYesNo, QStringLiteral("Pergunta?")), VOZaTEFDModal::mrYes);
    tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmExibirMsgOperador, QStringLiteral("Aguarde"));
    ASSERT_EQ(mensagens.size(), 3);
    // Each entry keeps the lock state seen while the message was shown: lifted for the two that
    // need an answer, still on for the one that only informs.
    EXPECT_FALSE(mensagens.at(0).tecladoBloqueado);
    EXPECT_FALSE(mensagens.at(1).tecladoBloqueado);
    EXPECT_TRUE(mensagens.at(2).tecladoBloqueado);
    EXPECT_TRUE(tefd->TecladoBloqueado());
    // Keys typed while locked are dropped before the lock is lifted.
    const QStringList umaPergunta{QStringLiteral("foco"), QStringLiteral("limpar"), QStringLiteral("desbloquear"),
                                  QStringLiteral("bloquear")};
    // Four calls for the OK message and four for the question make eight; the operator message
    // adds none.
    EXPECT_EQ(entrada.chamadas, umaPergunta + umaPergunta);

    // The host may take the lock itself.
    tefd->OnBloqueiaMouseTeclado = [](bool, bool& tratado) { tratado = true; };
    entrada.chamadas.clear();
    tefd->BloquearMouseTeclado(false);
    // With tratado set, the component leaves out its own "desbloquear" but still drops the typed
    // keys, and its lock flag changes all the same.
    EXPECT_EQ(entrada.chamadas, QStringList{QStringLiteral("limpar")});
    EXPECT_FALSE(tefd->TecladoBloqueado());
}

TEST_F(Componente, MensagemMantidaEsperaOTempoMinimoAntesDaProxima)
{
    tefd->SetEsperaMinimaMensagemFinal(5);
    avancoPorPassagem = 1000;
    const QDateTime inicio = relogio.agora();
    tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmExibirMsgOperador, QStringLiteral("Transação aprovada"), true);
    // A customer message keeps its own time.
    tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmExibirMsgCliente, QStringLiteral("Retire o cartão"));
    EXPECT_TRUE(esperas.isEmpty());
    // Removing the operator message counts as replacing it, so the kept text first has to stay its
    // 5 seconds, measured on relogio as at least 5000 ms.
    tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmRemoverMsgOperador, QString());
    EXPECT_GE(inicio.msecsTo(relogio.agora()), 5000);
    // Without this check an empty list would let the loop below pass with nothing compared.
    ASSERT_FALSE(esperas.isEmpty());
    for (const auto& e : esperas)
        EXPECT_EQ(e.first, QStringLiteral("TempoMinimoMensagemFinal"));
    // Not kept: the next message does not wait.
    esperas.clear();
    tefd->DoExibeMsg(TVOZaTEFDOperacaoMensagem::opmExibirMsgOperador, QStringLiteral("Outra"));
    EXPECT_TRUE(esperas.isEmpty());
}

TEST_F(Componente, LogTratadoPeloHostNaoVaiAoArquivo)
{
    QStringList linhas;
    bool tratar = true;
    // The parameter gp hides the fixture's gp inside the handler. tratar is captured by reference,
    // so changing it later changes the handler's answer.
    tefd->OnGravarLog = [&](TVOZaTEFDTipo gp, const QString& linha, bool& tratado) {
        EXPECT_EQ(gp, TVOZaTEFDTipo::gpTefDial);
        linhas << linha;
        tratado = tratar;
    };
    gp->SetArqLOG(local(QStringLiteral("tef.log")));
    gp->GravaLog(QStringLiteral("um\r\ndois"), true);
    // The line break is turned into visible marks, so the text stays one log line, and the host
    // gets it without the time prefix.
    EXPECT_EQ(linhas, QStringList{QStringLiteral("um[CR][LF]dois")});
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("tef.log"))));
    tratar = false;
    gp->GravaLog(QStringLiteral("tres"));
    // Only "tres" is in the file, with the date and time put before it; "um" and "dois" were kept
    // out by the host's answer.
    EXPECT_EQ(lerBytes(local(QStringLiteral("tef.log"))), QByteArray("-- 18/12 10:00:00:000 - tres\r\n"));
}

TEST_F(Componente, EstadoDoECF)
{
    // Only the first letter of the host's answer counts, in either case: "l" gives L and
    // "Pagamento" gives P. A letter outside the list throws with the accepted ones spelled out.
    estadoECF = QStringLiteral("l");
    EXPECT_EQ(tefd->EstadoECF(), QLatin1Char('L'));
    estadoECF = QStringLiteral("Pagamento");
    EXPECT_EQ(tefd->EstadoECF(), QLatin1Char('P'));
    estadoECF = QStringLiteral("X");
    EXPECT_EQ(mensagemDe<EVOZaTEFDECF>([&] { tefd->EstadoECF(); }),
              QStringLiteral("Retorno de \"OnInfoEcf( ineEstadoECF, Retorno )\" deve ser:\r\n\"L\" = Livre\r\n"
                             "\"V\" = Venda de Itens\r\n\"P\" - Pagamento (ou SubTotal efetuado)\r\n\"C\" ou \"R\" - CDC ou "
                             "Cupom Vinculado\r\n\"G\" ou \"R\" - Relatório Gerencial\r\n\"N\" - Recebimento Não "
                             "Fiscal\r\n\"O\" - Outro"));
}

TEST_F(Componente, InformacaoDoHostComFalhaPerguntaSeContinua)
{
    int chamadas = 0;
    // The first call throws, the second answers with nothing and the third gives a number, so both
    // failures must be retried to reach a result.
    tefd->OnInfoECF = [&](TVOZaTEFDInfoECF, QString& r) {
        if (++chamadas == 1)
            throw EVOZaTEFDErro(QStringLiteral("porta fechada"));
        r = chamadas == 2 ? QString() : QStringLiteral("12,345");
    };
    // The comma is the decimal sign and the value is rounded to two places with the half going up:
    // 12,345 becomes 12.35, held as 1235 with scale 2.
    EXPECT_EQ(tefd->InfoECFAsDouble(TVOZaTEFDInfoECF::ineSubTotal), Decimal::deMantissa(1235, 2));
    EXPECT_EQ(chamadas, 3);
    EXPECT_EQ(textosMensagens(), QStringList{QStringLiteral("Impressora não responde.\r\nDeseja continuar ?")});

    // Answering no ends the retries. The host's text comes out unchanged, but as EVOZaTEFDECF,
    // although the handler threw EVOZaTEFDErro.
    respostaSimNao = VOZaTEFDModal::mrNo;
    chamadas = 0;
    EXPECT_EQ(mensagemDe<EVOZaTEFDECF>([&] { tefd->InfoECFAsString(TVOZaTEFDInfoECF::ineSubTotal); }),
              QStringLiteral("porta fechada"));
}

TEST_F(Componente, EventosObrigatoriosAntesDeInicializar)
{
    TVOZaTEFD t;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { t.Inicializar(TVOZaTEFDTipo::gpTefDial); }),
              QStringLiteral("Evento \"OnExibeMsg\" não programado"));
    // With the shared handlers in place the check gets as far as those that depend on the manager:
    // the same component lacks OnAguardaResp for gpCliSiTef and OnComandaECFImprimeVia for
    // gpTefDial.
    t.OnExibeMsg = tefd->OnExibeMsg;
    t.OnComandaECF = tefd->OnComandaECF;
    t.OnComandaECFAbreVinculado = tefd->OnComandaECFAbreVinculado;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { t.Inicializar(TVOZaTEFDTipo::gpCliSiTef); }),
              QStringLiteral("Evento \"OnAguardaResp\" não programado"));
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { t.Inicializar(TVOZaTEFDTipo::gpTefDial); }),
              QStringLiteral("Evento \"OnComandaECFImprimeVia\" não programado"));
}

TEST_F(Componente, ClienteSoCriadoPeloComponenteESelecaoDoGerenciador)
{
    QObject dono;
    EXPECT_EQ(mensagemDe<EVOZaTEFDErro>([&] { new TVOZaTEFDClassTXT(&dono); }),
              QStringLiteral("TVOZaTEFDClass deve ser criado por TVOZaTEFD"));
    // The constructor throws after the QObject base has joined the owner's children; unwinding
    // runs the base destructor, which takes it out again.
    EXPECT_TRUE(dono.children().isEmpty());

    EXPECT_EQ(tefd->TEF(), gp);
    TVOZaTEFDClass* disc = tefd->Cliente(TVOZaTEFDTipo::gpTefDisc);
    tefd->SetGPAtual(TVOZaTEFDTipo::gpTefDisc);
    EXPECT_EQ(tefd->TEF(), disc);
    // No particular manager: operations keep going to the previous one.
    tefd->SetGPAtual(TVOZaTEFDTipo::gpNenhum);
    EXPECT_EQ(tefd->TEF(), disc);
    EXPECT_EQ(tefd->GPAtual(), TVOZaTEFDTipo::gpNenhum);
    // A client freed by itself leaves the list; the component's own go with it.
    delete disc;
    // disc is dangling from here on, so TEF() must have moved to another client, and TEFDisc()
    // must give null instead of the old pointer.
    EXPECT_EQ(tefd->TEF(), gp);
    EXPECT_EQ(tefd->Clientes().size(), 15u);
    EXPECT_EQ(tefd->TEFDisc(), nullptr);
}

}  // namespace
