// The driver contract on the bare base (the driver of "no model"): its owner, its defaults, what
// every operation it does not implement says, the activation, the tables it loads through its owner.
#include "DonoECFTeste.h"
#include "EmuladorQuadroTeste.h"
#include "FalhaECF.h"

#include <VOZaDevice.h>
#include <VOZaECFClass.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFTabelas.h>
#include <VOZaInformacoes.h>

#include <Relogio.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using ecfteste::DonoECFTeste;
using ecfteste::EmuladorQuadroTeste;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;
using ecfteste::s;

namespace {

// Builds the failure expected from an operation left to the drivers: the exception's class and its
// whole text, with the space before the line break. The name is decoded as UTF-8 because some of
// the names in the messages have accents.
FalhaECF naoImplementada(const char* nome)
{
    return {QStringLiteral("EVOZaECFCMDInvalido"),
            QStringLiteral("Procedure: %1 \r\n não implementada para a Impressora: Não Definido").arg(QString::fromUtf8(nome))};
}

// For the operations with a sentence of their own in place of the common one. The %1 in the text
// takes the bare base's model name; the exception's class is the same as in naoImplementada.
FalhaECF recusada(const char* texto)
{
    return {QStringLiteral("EVOZaECFCMDInvalido"), QString::fromUtf8(texto).arg(QStringLiteral("Não Definido"))};
}

TEST(VOZaECFClass, SoOComponenteECriaUmDriver)
{
    QObject outro;
    // Both a null owner and a QObject of another kind are refused, with the same error. The
    // constructor itself throws, so no driver exists afterwards.
    for (QObject* dono : {static_cast<QObject*>(nullptr), &outro}) {
        EXPECT_EQ(falhaDe([&] { TVOZaECFClass d(dono); }),
                  (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Essa Classe deve ser instanciada por TVOZaECF")}));
    }
}

TEST(VOZaECFClass, PadroesDoContratoELinhaDaPortaReposta)
{
    DonoECFTeste dono;
    // a model chosen before left its line settings on the component's port object
    dono.device()->SetBaud(115200);
    dono.device()->SetParityLetra(QLatin1Char('E'));
    dono.device()->SetHandShake(hsRTS_CTS);
    // Constructing the driver is what resets the line. The port object belongs to the component
    // and outlives the drivers, so without this reset a new model would talk at 115200, even
    // parity and RTS/CTS left by the one before.
    TVOZaECFClass d(&dono);
    EXPECT_EQ(dono.device()->Baud(), 9600);
    EXPECT_EQ(dono.device()->ParityLetra(), QLatin1Char('N'));
    EXPECT_EQ(dono.device()->HandShake(), hsNenhum);
    EXPECT_FALSE(dono.device()->HardFlow());

    EXPECT_EQ(d.Device(), dono.device());
    EXPECT_EQ(d.Owner(), &dono);
    // The driver points to its owner's bar code settings and keeps no copy, so a change made in
    // the component is seen by the driver at once.
    EXPECT_EQ(d.ConfigBarras(), &dono.barras);
    EXPECT_TRUE(d.Retentar());
    EXPECT_FALSE(d.ControlePorta());
    EXPECT_TRUE(d.BloqueiaMouseTeclado());
    EXPECT_TRUE(d.ExibeMensagem());
    EXPECT_EQ(d.TempoInicioMsg(), 3);
    EXPECT_EQ(d.IntervaloAposComando(), 100);
    // The waiting and report texts are templates: their %d and %s are filled when shown, so a
    // replacement text has to keep the same marks in the same order.
    EXPECT_EQ(s(d.MsgAguarde()), "Aguardando a resposta da Impressora: %d segundos");
    EXPECT_EQ(s(d.MsgTrabalhando()), "Impressora está trabalhando");
    EXPECT_EQ(s(d.MsgRelatorio()), "Imprimindo %s  %dª Via ");
    EXPECT_EQ(d.PausaRelatorio(), 5);
    EXPECT_EQ(d.LinhasEntreCupons(), 7);
    EXPECT_EQ(d.MaxLinhasBuffer(), 0);
    EXPECT_EQ(s(d.MsgPausaRelatorio()), "Destaque a %dª via, <ENTER> proxima, %d seg.");
    EXPECT_EQ(d.MsgPoucoPapel(), 30);
    EXPECT_FALSE(d.DescricaoGrande());
    EXPECT_FALSE(d.AguardandoResposta());
    EXPECT_FALSE(d.AguardaImpressao());
    EXPECT_TRUE(d.FormMsgControla());
    EXPECT_EQ(d.FormMsgEstado(), fmsNenhum);
    EXPECT_FALSE(d.Ativo());
    EXPECT_EQ(d.Colunas(), 48);
    EXPECT_EQ(d.NumMaxLinhasRodape(), 8);
    EXPECT_EQ(d.PaginaDeCodigo(), 0);
    EXPECT_EQ(s(d.ModeloStr()), "Não Definido");
    EXPECT_TRUE(d.RFDID().isEmpty());
    // No port has been opened yet. Activation moves the state to estDesconhecido, and the two must
    // not be confused.
    EXPECT_EQ(d.Estado(), estNaoInicializada);
    EXPECT_EQ(d.DecimaisPreco(), 3);
    EXPECT_EQ(d.DecimaisQtd(), 3);
    EXPECT_FALSE(d.IgnorarErroSemPapel());
    EXPECT_FALSE(d.MFD());
    EXPECT_FALSE(d.Termica());
    EXPECT_TRUE(d.ArqLOG().isEmpty());
    // the port object's time-out
    EXPECT_EQ(d.TimeOut(), 3);
    // The time-out is not the driver's own: setting 7 on the driver is read back as 7 on the port
    // object, so both names change the same value.
    d.SetTimeOut(7);
    EXPECT_EQ(dono.device()->TimeOut(), 7);
    // what the driver owns is there from the start
    ASSERT_NE(d.Consumidor(), nullptr);
    EXPECT_FALSE(d.Consumidor()->Atribuido());
    // A fresh consumer counts as already sent although none is assigned, so there is nothing
    // pending to print on the first receipt.
    EXPECT_TRUE(d.Consumidor()->Enviado());
    ASSERT_NE(d.DadosReducaoZClass(), nullptr);
    // These fields start at -1 and not at 0, so code that reads them must not take data that were
    // never filled for a real zero.
    EXPECT_EQ(d.DadosReducaoZClass()->COO, -1);
    EXPECT_EQ(d.DadosReducaoZClass()->ValorGrandeTotal, plat::Decimal(-1));
    ASSERT_NE(d.InfoRodapeCupom(), nullptr);
    ASSERT_NE(d.RespostasComando(), nullptr);
    EXPECT_EQ(d.RespostasComando()->Count(), 0);
    // no table is loaded before it is asked for
    EXPECT_TRUE(dono.chamadas.isEmpty());
}

TEST(VOZaECFClass, TextosENomesDosEstados)
{
    // The texts are what a user reads and the names are the enum's own identifiers. They are
    // checked apart because they do not follow from each other: "Requer Z" has a space, and "Nao
    // Fiscal" has no accent.
    const struct {
        TVOZaECFEstado e;
        const char* texto;
        const char* nome;
    } casos[] = {
        {estNaoInicializada, "Não Inicializada", "estNaoInicializada"},
        {estDesconhecido, "Desconhecido", "estDesconhecido"},
        {estLivre, "Livre", "estLivre"},
        {estVenda, "Venda", "estVenda"},
        {estPagamento, "Pagamento", "estPagamento"},
        {estRelatorio, "Relatório", "estRelatorio"},
        {estBloqueada, "Bloqueada", "estBloqueada"},
        {estRequerZ, "Requer Z", "estRequerZ"},
        {estRequerX, "Requer X", "estRequerX"},
        {estNaoFiscal, "Nao Fiscal", "estNaoFiscal"},
    };
    // Counts along with the table to pin the numeric values: estNaoInicializada is 0, estLivre 2,
    // estNaoFiscal 9. A state inserted in the middle or moved would shift the numbers of those
    // after it and fail here.
    int ordem = 0;
    for (const auto& c : casos) {
        EXPECT_EQ(int(c.e), ordem++);
        EXPECT_EQ(s(TextoEstadoECF(c.e)), c.texto);
        EXPECT_EQ(s(NomeEstadoECF(c.e)), c.nome);
    }
}

// Every operation the base leaves to the drivers, with what it says; none reaches the printer.
TEST(VOZaECFClass, OperacoesQueOBaseNaoFazENadaChegaAImpressora)
{
    EmuladorQuadroTeste emu;
    DonoECFTeste dono(emu.porta());
    TVOZaECFClass d(&dono);
    // The port is opened for real, so an operation that did write something would reach the
    // emulator. With a closed port the last check of this test would prove nothing.
    d.Ativar();

    // These variables exist only to fill parameters, some of them passed by reference. No check
    // reads them afterwards, since the calls are expected to fail.
    QStringList linhas;
    QString resposta;
    QString codigo = QStringLiteral("01");
    QDateTime limite;
    QByteArray retorno;
    const QDateTime dia(QDate(2026, 12, 20), QTime(10, 0));
    const plat::Decimal um(1);
    // The table only stores the calls. Each lambda captures by reference and runs in the loop
    // below, so the driver and the variables above must live until then. The expected name is
    // written out in every row because it is not always the method's: GetDadosUltimaReducaoZ
    // reports "DadosUltimaReducaoZ", and ProgramaRelatorioGerencial a plural with an accent.
    const struct {
        // Kept apart from the expected message because overloads often share one: both forms of
        // LeituraMFDSerial say the same, and only the label tells which of them failed.
        const char* rotulo;
        std::function<void()> acao;
        // The class counts as well as the text: VerificaFimLeitura raises the general
        // EVOZaECFErro, while the other rows expect EVOZaECFCMDInvalido.
        FalhaECF esperada;
    } casos[] = {
        {"GetDadosUltimaReducaoZ", [&] { d.GetDadosUltimaReducaoZ(); }, naoImplementada("DadosUltimaReducaoZ")},
        {"EnviaComando_ECF", [&] { d.EnviaComando_ECF("x"); }, naoImplementada("EnviaComando_ECF")},
        {"VerificaFimLeitura", [&] { d.VerificaFimLeitura(retorno, limite); },
         {QStringLiteral("EVOZaECFErro"), QStringLiteral("Erro Function VerificaFimLeitura não implementada em Não Definido ")}},
        {"LerTotaisAliquota", [&] { d.LerTotaisAliquota(); }, naoImplementada("LerTotaisAliquota")},
        {"ProgramaAliquota", [&] { d.ProgramaAliquota(um, QLatin1Char('T'), {}); }, naoImplementada("ProgramaAliquota")},
        {"LerTotaisFormaPagamento", [&] { d.LerTotaisFormaPagamento(); }, naoImplementada("LerTotaisFormaPagamento")},
        {"ProgramaFormaPagamento", [&] { d.ProgramaFormaPagamento(resposta, true, {}); },
         naoImplementada("ProgramaFormaPagamento")},
        {"LerTotaisRelatoriosGerenciais", [&] { d.LerTotaisRelatoriosGerenciais(); },
         naoImplementada("LerTotaisRelatoriosGerenciais")},
        {"ProgramaRelatorioGerencial", [&] { d.ProgramaRelatorioGerencial(resposta, {}); },
         naoImplementada("ProgramaRelatóriosGerenciais")},
        {"LerTotaisComprovanteNaoFiscal", [&] { d.LerTotaisComprovanteNaoFiscal(); },
         naoImplementada("LerTotaisComprovanteNaoFiscal")},
        {"ProgramaComprovanteNaoFiscal", [&] { d.ProgramaComprovanteNaoFiscal(resposta, {}, {}); },
         naoImplementada("ProgramaComprovanteNaoFiscal")},
        {"ProgramaUnidadeMedida", [&] { d.ProgramaUnidadeMedida(resposta); }, naoImplementada("ProgramaUnidadeMedida")},
        {"AbreCupom", [&] { d.AbreCupom(); }, naoImplementada("AbreCupom")},
        {"AbreBilhetePassagem",
         [&] { d.AbreBilhetePassagem({}, {}, {}, {}, dia, {}, {}, tbRodIntermun, {}, {}, {}, {}); },
         naoImplementada("AbreBilhetePassagem")},
        {"LegendaInmetroProximoItem", [&] { d.LegendaInmetroProximoItem(); }, naoImplementada("LegendaInmetroProximoItem")},
        {"VendeItem", [&] { d.VendeItem({}, {}, {}, um, um, {}, {}, {}, {}, 0); }, naoImplementada("VendeItem")},
        {"VendeItemEx", [&] { d.VendeItemEx({}); }, naoImplementada("VendeItemEx")},
        {"DescontoAcrescimoItemAnterior", [&] { d.DescontoAcrescimoItemAnterior(um, {}, {}, 0); },
         naoImplementada("DescontoAcrescimoItemAnterior")},
        {"SubtotalizaCupom", [&] { d.SubtotalizaCupom({}, {}); }, naoImplementada("SubtotalizaCupom")},
        {"CancelaDescontoAcrescimoSubTotal", [&] { d.CancelaDescontoAcrescimoSubTotal(QLatin1Char('D')); },
         naoImplementada("CancelaDescontoAcrescimoSubTotal")},
        {"EfetuaPagamento", [&] { d.EfetuaPagamento(codigo, um, {}, false, 0); }, naoImplementada("EfetuaPagamento")},
        {"EstornaPagamento", [&] { d.EstornaPagamento(codigo, codigo, um, {}); }, naoImplementada("EstornaPagamento")},
        {"FechaCupom", [&] { d.FechaCupom({}, 0); }, naoImplementada("FechaCupom")},
        {"CancelaCupom", [&] { d.CancelaCupom(0); }, naoImplementada("CancelaCupom")},
        {"CancelaItemVendido", [&] { d.CancelaItemVendido(1); }, naoImplementada("CancelaItemVendido")},
        {"CancelaItemVendidoParcial", [&] { d.CancelaItemVendidoParcial(1, um); },
         naoImplementada("CancelaItemVendidoParcial")},
        {"CancelaDescontoAcrescimoItem", [&] { d.CancelaDescontoAcrescimoItem(1, {}); },
         naoImplementada("CancelaDescontoAcrescimoItem")},
        {"AbreNaoFiscal", [&] { d.AbreNaoFiscal({}, {}, {}); }, naoImplementada("AbreNaoFiscal")},
        {"RegistraItemNaoFiscal", [&] { d.RegistraItemNaoFiscal(codigo, um, {}); }, naoImplementada("RegistraItemNaoFiscal")},
        // the non-fiscal steps are the fiscal receipt's, and say so
        {"SubtotalizaNaoFiscal", [&] { d.SubtotalizaNaoFiscal({}, {}); }, naoImplementada("SubtotalizaCupom")},
        {"EfetuaPagamentoNaoFiscal", [&] { d.EfetuaPagamentoNaoFiscal(codigo, um, {}, false); },
         naoImplementada("EfetuaPagamento")},
        {"FechaNaoFiscal", [&] { d.FechaNaoFiscal({}, 0); }, naoImplementada("FechaCupom")},
        {"CancelaNaoFiscal", [&] { d.CancelaNaoFiscal(); }, naoImplementada("CancelaCupom")},
        {"CancelaItemNaoFiscal", [&] { d.CancelaItemNaoFiscal(1); }, naoImplementada("CancelaItemNaoFiscal")},
        {"EstornaCCD", [&] { d.EstornaCCD(true); }, naoImplementada("EstornaCCD")},
        {"AbreGaveta", [&] { d.AbreGaveta(); }, recusada("A Impressora %1 não manipula Gavetas")},
        {"LeituraX", [&] { d.LeituraX(); }, naoImplementada("LeituraX")},
        {"LeituraXSerial", [&] { d.LeituraXSerial(linhas); }, naoImplementada("LeituraXSerial")},
        {"ReducaoZ", [&] { d.ReducaoZ(dia); }, naoImplementada("ReducaoZ")},
        {"AbreRelatorioGerencial", [&] { d.AbreRelatorioGerencial(1); }, naoImplementada("AbreRelatorioGerencial")},
        {"LinhaRelatorioGerencial", [&] { d.LinhaRelatorioGerencial("x", 0); }, naoImplementada("LinhaRelatorioGerencial")},
        {"AbreCupomVinculado", [&] { d.AbreCupomVinculado({}, codigo, {}, um); }, naoImplementada("AbreCupomVinculado")},
        {"LinhaCupomVinculado", [&] { d.LinhaCupomVinculado("x"); }, naoImplementada("LinhaCupomVinculado")},
        {"SegundaViaVinculado", [&] { d.SegundaViaVinculado(); }, naoImplementada("SegundaViaVinculado")},
        {"ReimpressaoVinculado", [&] { d.ReimpressaoVinculado(); }, naoImplementada("ReimpressãoVinculado")},
        {"FechaRelatorio", [&] { d.FechaRelatorio(); }, naoImplementada("FechaRelatorio")},
        {"ImprimeCheque", [&] { d.ImprimeCheque(QStringLiteral("001"), um, {}, {}, dia, {}); },
         recusada("Rotina de Impressão de Cheques não implementada para Impressora %1 ")},
        {"CancelaImpressaoCheque", [&] { d.CancelaImpressaoCheque(); }, naoImplementada("CancelaImpressaoCheque")},
        {"LeituraCMC7", [&] { d.LeituraCMC7(); },
         recusada("Rotina de Leitura de CMC7 de Cheques não implementada para Impressora %1 ")},
        {"MudaHorarioVerao", [&] { d.MudaHorarioVerao(); }, naoImplementada("MudaHorarioVerao")},
        {"MudaHorarioVerao(bool)", [&] { d.MudaHorarioVerao(true); },
         naoImplementada("MudaHorarioVerao(EHorarioVerao: Boolean)")},
        {"MudaArredondamento", [&] { d.MudaArredondamento(true); }, naoImplementada("MudaArredondamento")},
        {"ImpactoAgulhas", [&] { d.ImpactoAgulhas(2); },
         recusada("A Impressora %1 não permite ajustar o Impacto das Agulhas")},
        {"LeituraMemoriaFiscal(datas)", [&] { d.LeituraMemoriaFiscal(dia, dia, true); },
         naoImplementada("LeituraMemoriaFiscal")},
        {"LeituraMemoriaFiscal(reduções)", [&] { d.LeituraMemoriaFiscal(1, 2, true); },
         naoImplementada("LeituraMemoriaFiscal")},
        {"LeituraMemoriaFiscalSerial(datas)", [&] { d.LeituraMemoriaFiscalSerial(dia, dia, linhas, false); },
         naoImplementada("LeituraMemoriaFiscalSerial")},
        {"LeituraMemoriaFiscalSerial(reduções)", [&] { d.LeituraMemoriaFiscalSerial(1, 2, linhas, false); },
         naoImplementada("LeituraMemoriaFiscalSerial")},
        {"LeituraMFDSerial(datas)", [&] { d.LeituraMFDSerial(dia, dia, linhas, {docTodos}); },
         naoImplementada("LeituraMFDSerial")},
        {"LeituraMFDSerial(COO)", [&] { d.LeituraMFDSerial(1, 2, linhas, {docCF, docRZ}); },
         naoImplementada("LeituraMFDSerial")},
        {"EspelhoMFD_DLL(datas)", [&] { d.EspelhoMFD_DLL(dia, dia, "a.txt", {docTodos}); },
         naoImplementada("EspelhoMFD_DLL")},
        {"EspelhoMFD_DLL(COO)", [&] { d.EspelhoMFD_DLL(1, 2, "a.txt", {docTodos}); }, naoImplementada("EspelhoMFD_DLL")},
        {"ArquivoMFD_DLL(datas)", [&] { d.ArquivoMFD_DLL(dia, dia, "a.txt", {docTodos}, finMFD); },
         naoImplementada("ArquivoMFD_DLL")},
        {"ArquivoMFD_DLL(contador)", [&] { d.ArquivoMFD_DLL(1, 2, "a.txt", {docTodos}, finMFD, tpcCOO); },
         naoImplementada("ArquivoMFD_DLL")},
        {"ArquivoMF_Binario_DLL", [&] { d.ArquivoMF_Binario_DLL("a.bin"); }, naoImplementada("ArquivoMF_Binario_DLL")},
        {"ArquivoMFD_Binario_DLL", [&] { d.ArquivoMFD_Binario_DLL(tdmfdTotal, "a.bin", {}, {}); },
         naoImplementada("ArquivoMFD_Binario_DLL")},
        {"IdentificaPAF", [&] { d.IdentificaPAF({}, {}); }, naoImplementada("IdentificaPAF")},
        {"RetornaInfoECF", [&] { d.RetornaInfoECF(QStringLiteral("1")); }, naoImplementada("RetornaInfoECF")},
        {"DecodificaTexto", [&] { d.DecodificaTexto(QLatin1Char('1'), {}, resposta); }, naoImplementada("DecodificaTexto")},
        {"ProgramarBitmapPromocional", [&] { d.ProgramarBitmapPromocional(1, "a.bmp", alCentro); },
         naoImplementada("ProgramarBitmapPromocional")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rotulo);
        // A call that raises nothing gives an empty FalhaECF, which equals no row, so an operation
        // that silently did nothing would fail here too.
        EXPECT_EQ(falhaDe(c.acao), c.esperada);
    }
    // a supply goes the way of a withdrawal, which finds no voucher in the bare base's empty tables
    dono.driver = &d;
    // The voucher tables are loaded through the owner, which has to know the driver first. The
    // bare base has nothing to load, so the lookup for "SUPRIMENTO" fails before any receipt is
    // opened. Only the message is compared.
    EXPECT_EQ(falhaDe([&] { d.Suprimento(um, {}, QStringLiteral("SUPRIMENTO"), QStringLiteral("DINHEIRO"), 0); }).mensagem,
              QStringLiteral("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"SUPRIMENTO\" "));
    // Unlike the operations in the table, identifying the operator raises no error on the base: it
    // is accepted and nothing is sent.
    EXPECT_EQ(falhaDe([&] { d.IdentificaOperador(QStringLiteral("ANA")); }), FalhaECF{});
    EXPECT_TRUE(d.TraduzirTag("<n>").isEmpty());
    // After all the refusals the state is still the one that activation left; a refused operation
    // does not change it.
    EXPECT_EQ(d.Estado(), estDesconhecido);
    // Covers the whole test, the activation included: not one byte was sent to the printer. On a
    // failure the bytes received are printed.
    EXPECT_TRUE(emu.recebido().isEmpty()) << testing::PrintToString(emu.recebido().toStdString());
}

TEST(VOZaECFClass, LeiturasQueOBaseResponde)
{
    DonoECFTeste dono;
    TVOZaECFClass d(&dono);
    // With the clock held still, the driver's answer and the expected time are the same instant;
    // on the real clock the two calls could differ.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 20), QTime(9, 30, 15)));
    // The clock is replaced for the whole process, not just for this driver.
    plat::DefinirRelogio(&relogio);
    EXPECT_EQ(d.GetDataHora(), relogio.agora());
    EXPECT_EQ(d.GetDataMovimento(), relogio.agora());
    // The manual clock is a local variable, so it has to be withdrawn before the test ends, or
    // later tests would read a destroyed object.
    plat::DefinirRelogio(nullptr);
    // The base gives fixed answers, not empty ones, for these four. The widths differ: three
    // digits starting at "001" for the first three, five zeros for the CRZ.
    EXPECT_EQ(s(d.GetNumECF()), "001");
    EXPECT_EQ(s(d.GetNumLoja()), "001");
    EXPECT_EQ(s(d.GetNumCRO()), "001");
    EXPECT_EQ(s(d.GetNumCRZ()), "00000");
    // What the base does not know it answers with an empty text, without raising an error, so a
    // caller cannot count on an exception to learn that a driver lacks the reading.
    for (const QString& vazio : {d.GetNumCupom(), d.GetNumSerie(), d.GetNumSerieMFD(), d.GetNumVersao(), d.GetCNPJ(),
                                 d.GetIE(), d.GetIM(), d.GetUsuarioAtual(), d.GetSubModeloECF(), d.GetPAF(),
                                 d.GetNumCCF(), d.GetNumGNF(), d.GetNumGRG(), d.GetNumCDC(), d.GetNumCFC(), d.GetNumGNFC(),
                                 d.GetNumCFD(), d.GetNumNCN(), d.GetNumCCDC(), d.GetNumCOOInicial()})
        EXPECT_TRUE(vazio.isEmpty()) << s(vazio);
    EXPECT_TRUE(d.GetCliche().isEmpty());
    // No reduction is known, so the date is an invalid one, and callers have to test isValid()
    // before using it.
    EXPECT_FALSE(d.GetDataHoraUltimaReducaoZ().isValid());
    // The totals follow the same rule with zero. A driver that forgets to override one of them
    // reports nothing sold or cancelled, not a failure.
    for (const plat::Decimal& zero :
         {d.GetSubtotal(), d.GetTotalPago(), d.GetGrandeTotal(), d.GetVendaBruta(), d.GetTotalTroco(),
          d.GetTotalAcrescimos(), d.GetTotalCancelamentos(), d.GetTotalCancelamentosEmAberto(), d.GetTotalDescontos(),
          d.GetTotalSubstituicaoTributaria(), d.GetTotalNaoTributado(), d.GetTotalIsencao(),
          d.GetTotalAcrescimosISSQN(), d.GetTotalCancelamentosISSQN(), d.GetTotalCancelamentosEmAbertoISSQN(),
          d.GetTotalDescontosISSQN(), d.GetTotalIsencaoISSQN(), d.GetTotalNaoTributadoISSQN(),
          d.GetTotalSubstituicaoTributariaISSQN(), d.GetTotalAcrescimosOPNF(), d.GetTotalCancelamentosOPNF(),
          d.GetTotalDescontosOPNF()})
        EXPECT_TRUE(zero.ehZero());
    EXPECT_EQ(d.GetNumUltItem(), 0);
    // This driver was never activated, so it still has the state it was constructed with.
    EXPECT_EQ(d.GetEstado(), estNaoInicializada);
    EXPECT_FALSE(d.GetGavetaAberta());
    EXPECT_FALSE(d.GetPoucoPapel());
    EXPECT_FALSE(d.GetHorarioVerao());
    EXPECT_FALSE(d.GetArredonda());
    // The one yes among these flags: the base reports the cheque as ready, so code that waits for
    // it does not wait forever on a driver without that reading.
    EXPECT_TRUE(d.GetChequePronto());
    EXPECT_EQ(d.GetTipoUltimoDocumento(), docNenhum);
    d.SetDecimaisPreco(2);
    // Zero decimal places is a valid setting and is kept as given; it is not taken as "use the
    // default 3".
    d.SetDecimaisQtd(0);
    EXPECT_EQ(d.DecimaisPreco(), 2);
    EXPECT_EQ(d.DecimaisQtd(), 0);
}

// A driver whose printer has a municipal registration.
class ComInscricaoMunicipal : public TVOZaECFClass {
public:
    explicit ComInscricaoMunicipal(QObject* dono) : TVOZaECFClass(dono) {}
    // Set by the test before each reading and returned untouched, spaces included, so any trimming
    // seen is done by the base.
    QString im;
    QString GetIM() override { return im; }
};

TEST(VOZaECFClass, DescontoDeISSQNSegueAInscricaoMunicipal)
{
    DonoECFTeste dono;
    TVOZaECFClass base(&dono);
    // The base's own registration is empty, which is the plain case of having none.
    EXPECT_FALSE(base.GetParamDescontoISSQN());
    ComInscricaoMunicipal d(&dono);
    // A registration made only of spaces counts as none, so the text is trimmed before it is
    // judged: "   " gives false and " 123456 " gives true. The answer is worked out again at each
    // call, since the same driver gives all three.
    for (const auto& [im, esperado] : {std::pair{"", false}, {"   ", false}, {" 123456 ", true}}) {
        d.im = QString::fromLatin1(im);
        EXPECT_EQ(d.GetParamDescontoISSQN(), esperado) << im;
    }
}

TEST(VOZaECFClass, PastaDaBibliotecaDoFabricante)
{
    DonoECFTeste dono;
    TVOZaECFClass d(&dono);
    // The folder is trimmed and then ended with a separator, so "libs" becomes "libs/" and a
    // library's name can be put straight after it. A blank folder stays empty, since adding the
    // separator would turn it into the root. One that already ends in a slash or a backslash is
    // left alone, so no separator is doubled.
    for (const auto& [dado, lido] : {std::pair{"", ""},
                                     {"   ", ""},
                                     {"  /opt/bematech  ", "/opt/bematech/"},
                                     {"/opt/bematech/", "/opt/bematech/"},
                                     {"C:\\ECF\\", "C:\\ECF\\"},
                                     {"libs", "libs/"}}) {
        d.SetPathDLL(QString::fromLatin1(dado));
        EXPECT_EQ(s(d.PathDLL()), lido) << dado;
    }
}

TEST(VOZaECFClass, AtivarAbreAPortaEDesativarVoltaAoComeco)
{
    EmuladorQuadroTeste emu;
    DonoECFTeste dono(emu.porta());
    TVOZaECFClass d(&dono);
    // Counts the notices of a change in the waiting flag. Over the test it goes 1 when set, 2 when
    // the deactivation drops it, 3 when set again and 4 at the second deactivation.
    int mudancas = 0;
    // The handler is given the driver whose flag changed, so one handler can serve several
    // drivers.
    d.OnAguardandoRespostaChange = [&](TVOZaECFClass* quem) {
        EXPECT_EQ(quem, &d);
        ++mudancas;
    };
    // Setting the property has the same effect as calling Ativar(): it opens the component's port
    // and leaves the state unknown until a driver asks the printer.
    d.SetAtivo(true);
    EXPECT_TRUE(d.Ativo());
    EXPECT_TRUE(dono.device()->Ativo());
    EXPECT_EQ(d.Estado(), estDesconhecido);
    d.Ativar();  // already active: nothing
    EXPECT_TRUE(d.Ativo());

    // Both flags are raised on purpose so that the deactivation has something to drop. Without
    // this the checks after it would pass on the defaults alone.
    d.SetAguardaImpressao(true);
    d.SetAguardandoResposta(true);
    EXPECT_EQ(mudancas, 1);
    d.SetAguardandoResposta(true);  // no change, no event
    EXPECT_EQ(mudancas, 1);
    // Deactivating closes the port as well and clears both flags. Dropping the waiting flag raises
    // the event like any other change, hence the second notice.
    d.SetAtivo(false);
    EXPECT_FALSE(d.Ativo());
    EXPECT_FALSE(dono.device()->Ativo());
    EXPECT_FALSE(d.AguardandoResposta());
    EXPECT_FALSE(d.AguardaImpressao());
    EXPECT_EQ(mudancas, 2);

    // an inactive driver still drops its flags and its state
    d.SetAguardandoResposta(true);
    // The driver is already inactive here, yet the call must not return early: a flag raised
    // meanwhile would stay up, and code that waits on it would never go on.
    d.Desativar();
    EXPECT_FALSE(d.AguardandoResposta());
    EXPECT_EQ(d.Estado(), estNaoInicializada);
    // Two more notices since the last count, one for raising the flag and one for the call that
    // dropped it.
    EXPECT_EQ(mudancas, 4);
}

TEST(VOZaECFClass, PortaQueNaoAbreDeixaODriverInativo)
{
    DonoECFTeste dono(QStringLiteral("COM63"));
    // COM63 is led to a path that does not exist, so the result does not depend on the ports of
    // the machine that runs the test.
    TVOZaDevice::DefinirCaminhoCOM(63, QStringLiteral("/dev/nao-existe-ttyECF"));
    TVOZaECFClass d(&dono);
    // The error is the port object's own, with its class and text: the driver lets it through
    // without wrapping it, so callers of Ativar() have to expect EVOZaDevice too.
    EXPECT_EQ(falhaDe([&] { d.Ativar(); }),
              (FalhaECF{QStringLiteral("EVOZaDevice"), QStringLiteral("Porta COM63 não encontrada")}));
    // The failed opening leaves no half-active driver: the flag and the state are those from
    // before the call, so activation can simply be tried again.
    EXPECT_FALSE(d.Ativo());
    EXPECT_EQ(d.Estado(), estNaoInicializada);
    // The path was set through a static call and would outlive this test's objects, so it is
    // undone here.
    TVOZaDevice::DefinirCaminhoCOM(63, QString());
}

TEST(VOZaECFClass, TabelasCarregadasPeloDonoUmaVez)
{
    DonoECFTeste dono;
    TVOZaECFClass d(&dono);
    dono.driver = &d;
    // The first request is what loads the table. The driver asks its owner, and the owner calls
    // back the driver it was given above, so that link has to be made before any table is
    // requested.
    TVOZaECFAliquotas* a = d.Aliquotas();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Count(), 0);
    // An empty table still counts as loaded: the same list comes back and the owner is not asked
    // again. If being empty meant "not loaded", a printer with no rates would be queried on each
    // access.
    EXPECT_EQ(d.Aliquotas(), a);
    ASSERT_NE(d.FormasPagamento(), nullptr);
    ASSERT_NE(d.RelatoriosGerenciais(), nullptr);
    ASSERT_NE(d.ComprovantesNaoFiscais(), nullptr);
    ASSERT_NE(d.UnidadesMedida(), nullptr);
    // A second request for a table already loaded; it must add nothing to the list of calls below.
    d.FormasPagamento();
    // One entry for each table, in the order they were first requested, although two of the tables
    // were requested twice.
    EXPECT_EQ(dono.chamadas, (QStringList{QStringLiteral("CarregaAliquotas"), QStringLiteral("CarregaFormasPagamento"),
                                          QStringLiteral("CarregaRelatoriosGerenciais"),
                                          QStringLiteral("CarregaComprovantesNaoFiscais"),
                                          QStringLiteral("CarregaUnidadesMedida")}));
    // loading again replaces the list with an empty one
    a->New()->Indice = QStringLiteral("01");
    // A direct load always starts over, so the rate "01" added above is lost. Pointers to the list
    // taken before this call must not be used after it, which is why the next line asks the driver
    // again.
    d.CarregaAliquotas();
    EXPECT_EQ(d.Aliquotas()->Count(), 0);
}

TEST(VOZaECFClass, TotalizadoresNaoTributadosPadrao)
{
    DonoECFTeste dono;
    // The tape memory flag is a protected field of the base, so only a derived class can set it.
    // Nothing else of the base is changed.
    class ComMFD : public TVOZaECFClass {
    public:
        explicit ComMFD(QObject* dono) : TVOZaECFClass(dono) {}
        void ComMemoriaDeFita(bool v) { fpMFD = v; }
    } d(&dono);
    dono.driver = &d;
    // Writes the table as "index:type" pairs in list order, so one comparison checks the content,
    // the order and the number of entries.
    auto indices = [&] {
        QStringList r;
        for (const auto& t : *d.TotalizadoresNaoTributados())
            r << t->Indice + QLatin1Char(':') + t->Tipo();
        return r.join(QLatin1Char(' '));
    };
    // Without tape memory the default table has just three totalizers, all of type T.
    EXPECT_EQ(s(indices()), "F1:T I1:T N1:T");
    d.ComMemoriaDeFita(true);
    // The table was already loaded while the flag was false. It is kept once loaded, so it has to
    // be loaded again to be built with the new value.
    d.CarregaTotalizadoresNaoTributados();
    // Tape memory adds three totalizers of type S after the first three, which keep their places.
    EXPECT_EQ(s(indices()), "F1:T I1:T N1:T FS1:S IS1:S NS1:S");
}

TEST(VOZaECFClass, TiposDasAliquotasESequencia)
{
    TVOZaECFAliquota a;
    EXPECT_EQ(a.Tipo(), QLatin1Char('T'));
    // Lower case is raised and a blank means T. The order matters: the blank comes after an S, so
    // the T it gives is a real change and not the default left in place.
    for (const auto& [dado, lido] : {std::pair{'s', 'S'}, {' ', 'T'}, {'S', 'S'}, {'t', 'T'}}) {
        a.SetTipo(QLatin1Char(dado));
        EXPECT_EQ(a.Tipo(), QLatin1Char(lido)) << dado;
    }
    const QString recusa = QStringLiteral("Valores válidos para TVOZaECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS");
    // S is set first so that the check after the refusal means something: had the type been T, a
    // setter that fell back to the default would pass as well.
    a.SetTipo(QLatin1Char('S'));
    EXPECT_EQ(falhaDe([&] { a.SetTipo(QLatin1Char('X')); }).mensagem, recusa);
    EXPECT_EQ(a.Tipo(), QLatin1Char('S'));
    TVOZaECFTotalizadorNaoTributado t;
    // The totalizer is stricter than the rate: a lower case letter and a blank are refused here,
    // though the rate takes both. The message is the same one, and names the rate's class even for
    // a totalizer.
    EXPECT_EQ(falhaDe([&] { t.SetTipo(QLatin1Char('s')); }).mensagem, recusa);
    EXPECT_EQ(falhaDe([&] { t.SetTipo(QLatin1Char(' ')); }).mensagem, recusa);
    EXPECT_EQ(t.Tipo(), QLatin1Char('T'));

    TVOZaECFAliquotas lista;
    // One item more than a sequence of one byte can number, to reach the point where it wraps.
    for (int i = 0; i < 256; ++i)
        lista.New();
    // The list numbers its items as they are created, starting at 1 and not at 0, so an item's
    // sequence is its position plus one.
    EXPECT_EQ(lista[0]->Sequencia, 1);
    EXPECT_EQ(lista[254]->Sequencia, 255);
    // The item at position 255 would be number 256, which wraps to 0. Past 255 items the sequence
    // is therefore no longer unique or growing, and must not be used as a key.
    EXPECT_EQ(lista[255]->Sequencia, 0);
}

}  // namespace
