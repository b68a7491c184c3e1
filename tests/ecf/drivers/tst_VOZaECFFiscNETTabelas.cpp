// The FiscNET tables on a scripted printer (FiscNETRoteirizado.h): every code asked for, the codes
// not programmed skipped, a failure that discards the list and is raised, the letters of the type
// and of the linked receipt, the probe of the indexed day totals (and its bound), and the
// programming commands as they travel; then the tables through the component on the emulated
// printer, programmed entries kept in its state file.
#include "EmuladorFiscNET.h"
#include "FalhaECF.h"
#include "FiscNETRoteirizado.h"

#include <VOZaECF.h>
#include <VOZaECFDrivers.h>
#include <VOZaECFTabelas.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using ecfteste::BancadaFiscNET;
using ecfteste::falhaDe;
using ecfteste::FiscNETRoteirizado;

namespace tst_fiscnet_tabelas {

using D = plat::Decimal;
using V = std::vector<QByteArray>;

// Builds the key a reply is scripted under, such as LeAliquota;CodAliquotaProgramavel=3. The same
// text, as Latin-1 bytes, is what the tests expect in enviados, so the script and the check cannot
// drift apart.
QString pedido(const char* comando, const char* parametro, int codigo)
{
    // The two-string arg fills %1 and %2 in one pass, which leaves %3 as the lowest marker for the
    // number.
    return QStringLiteral("%1;%2=%3").arg(QLatin1String(comando), QLatin1String(parametro)).arg(codigo);
}

// Every code of a table answered "not programmed" but those given.
void tabela(FiscNETRoteirizado& ecf, const char* comando, const char* parametro, int de, int ate, const char* naoProgramado,
            const std::map<int, QByteArray>& respostas)
{
    // Held in a local so that the pointer handed to roteiro stays valid through the whole loop.
    const QByteArray erro = FiscNETRoteirizado::erro(8050, naoProgramado);
    // Both ends are included: 0 to 15 scripts sixteen codes.
    for (int c = de; c <= ate; ++c) {
        const auto it = respostas.find(c);
        // Replies pass as C strings, so one holding a NUL byte would be cut there. A code missing
        // from respostas gets the error reply.
        ecf.roteiro(pedido(comando, parametro, c), {(it == respostas.end() ? erro : it->second).constData()});
    }
}

// The expected requests in the order listed. Compared with enviados as a whole, they also catch a
// request repeated, left out or out of order.
V pedidos(const char* comando, const char* parametro, std::initializer_list<int> codigos)
{
    V r;
    for (int c : codigos)
        r.push_back(pedido(comando, parametro, c).toLatin1());
    return r;
}

// Code 2 is not programmed while code 3 is, so the test shows that a gap is skipped and does not
// end the loading.
TEST(FiscNETTabelas, AliquotasPulamOCodigoNaoProgramado)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // The percentages come with a comma, with a point and without decimals, and all three have to
    // read.
    tabela(b.ecf, "LeAliquota", "CodAliquotaProgramavel", 0, 15, "ErroCMDAliquotaNaoCarregada",
           {{0, "0;CodAliquotaProgramavel=0 PercentualAliquota=18,00 AliquotaICMS=t"},
            {1, "0;CodAliquotaProgramavel=1 PercentualAliquota=7.5 AliquotaICMS=f"},
            {3, "0;CodAliquotaProgramavel=3 PercentualAliquota=12 AliquotaICMS=N"}});
    b.ecf.CarregaAliquotas();
    EXPECT_EQ(b.ecf.enviados, pedidos("LeAliquota", "CodAliquotaProgramavel", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    TVOZaECFAliquotas* a = b.ecf.Aliquotas();
    // Fatal on purpose: the lines below index the list up to position 2.
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ((*a)[0]->Indice, QStringLiteral("0"));
    EXPECT_EQ((*a)[0]->Aliquota, D(18));
    EXPECT_EQ((*a)[0]->Tipo(), QLatin1Char('T'));
    EXPECT_EQ((*a)[1]->Aliquota, D::deTexto(u"7.5"));
    EXPECT_EQ((*a)[1]->Tipo(), QLatin1Char('S')) << "f: not ICMS";
    // Indice holds the printer's code and not the place in the list: code 3 sits at position 2.
    EXPECT_EQ((*a)[2]->Indice, QStringLiteral("3"));
    EXPECT_EQ((*a)[2]->Tipo(), QLatin1Char('S')) << "N";

    b.ecf.enviados.clear();
    // A total is scripted for code 3 alone; for 0 and 1 the test checks just that they are asked
    // for.
    b.ecf.roteiro(QStringLiteral("LeMoeda:TotalDiaValorAliquota[3]"), {"0;ValorMoeda=10,50"});
    b.ecf.LerTotaisAliquota();
    // The index in brackets is the rate's own code without zero filling, so the third entry is
    // asked for as [3] and not as [2].
    EXPECT_EQ(b.ecf.nomes(), (V{"LeMoeda:TotalDiaValorAliquota[0]", "LeMoeda:TotalDiaValorAliquota[1]",
                                "LeMoeda:TotalDiaValorAliquota[3]"}));
    EXPECT_EQ((*a)[2]->Total, D::deTexto(u"10.5"));
}

TEST(FiscNETTabelas, FalhaAoCarregarDescartaALista)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // Kept in a variable because the same table is scripted again after the failure.
    const std::map<int, QByteArray> meios{{-2, "0;CodMeioPagamentoProgram=-2 NomeMeioPagamento=\"Dinheiro\" PermiteVinculado=f"},
                                          {0, "0;CodMeioPagamentoProgram=0 NomeMeioPagamento=\"Cartao\" PermiteVinculado=t"},
                                          {1, "0;CodMeioPagamentoProgram=1 NomeMeioPagamento=\"Cheque\" PermiteVinculado=Y"}};
    tabela(b.ecf, "LeMeioPagamento", "CodMeioPagamentoProgram", -2, 14, "ErroCMDFormaPagamentoIndefinida", meios);
    // code 5: a reply that is no reply
    b.ecf.roteiro(pedido("LeMeioPagamento", "CodMeioPagamentoProgram", 5), {"x;"});
    // falhaDe runs the call and gives back the class and message of what it raised; an empty class
    // means that nothing was raised.
    const auto f = falhaDe([&] { b.ecf.CarregaFormasPagamento(); });
    EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFSemResposta"));
    EXPECT_TRUE(f.mensagem.contains(QStringLiteral("Cod.Retorno inválido"))) << f.mensagem.toStdString();
    // Code -1 is absent: the loader goes from -2, the cash method, straight to 0, although tabela
    // scripts a reply for -1 too.
    EXPECT_EQ(b.ecf.enviados, pedidos("LeMeioPagamento", "CodMeioPagamentoProgram", {-2, 0, 1, 2, 3, 4, 5}))
        << "the loading stops at the failure";

    // Absent, so the next use loads again from the cash method; unreadable rates fail likewise.
    tabela(b.ecf, "LeMeioPagamento", "CodMeioPagamentoProgram", -2, 14, "ErroCMDFormaPagamentoIndefinida", meios);
    b.ecf.enviados.clear();
    // No explicit loading here: the accessor finds no list after the failure and loads one itself.
    TVOZaECFFormasPagamento* l = b.ecf.FormasPagamento();
    EXPECT_EQ(b.ecf.enviados.front(), pedido("LeMeioPagamento", "CodMeioPagamentoProgram", -2).toLatin1());
    // One request for -2 and fifteen for 0 to 14 make sixteen.
    EXPECT_EQ(b.ecf.enviados.size(), 16u);
    ASSERT_EQ(l->Count(), 3);
    EXPECT_FALSE((*l)[0]->PermiteVinculado);
    EXPECT_TRUE((*l)[1]->PermiteVinculado) << "t";
    EXPECT_TRUE((*l)[2]->PermiteVinculado) << "Y";
    EXPECT_EQ((*l)[2]->Descricao, QStringLiteral("Cheque"));

    tabela(b.ecf, "LeAliquota", "CodAliquotaProgramavel", 0, 15, "ErroCMDAliquotaNaoCarregada",
           {{0, "0;CodAliquotaProgramavel=0 PercentualAliquota=abc AliquotaICMS=t"}});
    // The message carries the text that would not read, as the printer sent it.
    EXPECT_EQ(falhaDe([&] { b.ecf.CarregaAliquotas(); }).mensagem, QStringLiteral("Alíquota inválida: abc"));
    b.ecf.enviados.clear();
    // The totals need the list, so the call has to raise and not quietly total an empty one.
    EXPECT_FALSE(falhaDe([&] { b.ecf.LerTotaisAliquota(); }).classe.isEmpty()) << "no list, no totals";
}

// The day totals are indexed from a base that has to be found by asking. Index 00 is refused with
// 11017 and 01 is answered, so the base is 1. Cash has a register of its own, and the other
// methods follow from the base in list order.
TEST(FiscNETTabelas, BaseDosTotaisIndexados)
{
    const QByteArray naoHa = FiscNETRoteirizado::erro(11017, "ErroRegistradorIndiceInvalido");
    BancadaFiscNET b;
    b.ecf.ligar();
    tabela(b.ecf, "LeMeioPagamento", "CodMeioPagamentoProgram", -2, 14, "ErroCMDFormaPagamentoIndefinida",
           {{-2, "0;CodMeioPagamentoProgram=-2 NomeMeioPagamento=\"Dinheiro\""},
            {0, "0;CodMeioPagamentoProgram=0 NomeMeioPagamento=\"Cartao\""},
            {3, "0;CodMeioPagamentoProgram=3 NomeMeioPagamento=\"Ticket\""}});
    // Loaded beforehand and the log cleared, so that the names checked below are those of the
    // probe and the totals alone.
    b.ecf.CarregaFormasPagamento();
    b.ecf.enviados.clear();
    b.ecf.roteiro(QStringLiteral("LeMoeda:TotalDiaMeioPagamento[00]"), {naoHa.constData()});
    b.ecf.roteiro(QStringLiteral("LeMoeda:TotalDiaMeioPagamento[02]"), {"0;ValorMoeda=3,25"});
    b.ecf.roteiro(QStringLiteral("LeMoeda:TotalDiaDinheiro"), {"0;ValorMoeda=100,00"});
    b.ecf.LerTotaisFormaPagamento();
    // The first two names are the probe and the last three the totals, which is why [01] is asked
    // twice. Ticket has code 3 but is the second method after cash, so it is read at [02].
    EXPECT_EQ(b.ecf.nomes(), (V{"LeMoeda:TotalDiaMeioPagamento[00]", "LeMoeda:TotalDiaMeioPagamento[01]",
                                "LeMoeda:TotalDiaDinheiro", "LeMoeda:TotalDiaMeioPagamento[01]",
                                "LeMoeda:TotalDiaMeioPagamento[02]"}));
    const TVOZaECFFormasPagamento* l = b.ecf.FormasPagamento();
    EXPECT_EQ((*l)[0]->Total, D(100));
    EXPECT_EQ((*l)[2]->Total, D::deTexto(u"3.25"));
    b.ecf.enviados.clear();
    b.ecf.LerTotaisFormaPagamento();
    // Three requests are the three totals; no probe comes before them this time.
    EXPECT_EQ(b.ecf.enviados.size(), 3u) << "probed once per activation";

    // Vouchers: total and counter at base + position; a printer answering 11017 for ever stops at 99.
    tabela(b.ecf, "LeNaoFiscal", "CodNaoFiscal", 0, 14, "ErroCMDNaoFiscalIndefinido",
           {{0, "0;CodNaoFiscal=0 NomeNaoFiscal=\"Sangria\""}, {4, "0;CodNaoFiscal=4 NomeNaoFiscal=\"Suprimento\""}});
    // The index is written with two digits, so 5 becomes [05]. All hundred indexes refuse, which
    // leaves the probe no base to find.
    for (int i = 0; i <= 99; ++i)
        b.ecf.roteiro(QStringLiteral("LeMoeda:TotalDiaNaoFiscal[%1]").arg(i, 2, 10, QLatin1Char('0')), {naoHa.constData()});
    b.ecf.enviados.clear();
    const auto f = falhaDe([&] { b.ecf.LerTotaisComprovanteNaoFiscal(); });
    EXPECT_EQ(f.classe, QStringLiteral("EVOZaECFErro"));
    EXPECT_EQ(f.mensagem, QStringLiteral("Índice de totalizador não encontrado: TotalDiaNaoFiscal"));
    EXPECT_EQ(b.ecf.nomes().back(), QByteArray("LeMoeda:TotalDiaNaoFiscal[99]"));
    // The voucher list was not loaded yet, so its fifteen codes, 0 to 14, come before the hundred
    // probes, 00 to 99.
    EXPECT_EQ(b.ecf.enviados.size(), 15u + 100u);

    // The failed search left no base behind, so the next call probes again and now finds 05.
    b.ecf.roteiro(QStringLiteral("LeMoeda:TotalDiaNaoFiscal[05]"), {"0;ValorMoeda=7,00"});
    b.ecf.roteiro(QStringLiteral("LeMoeda:TotalDiaNaoFiscal[06]"), {"0;ValorMoeda=8,00"});
    b.ecf.roteiro(QStringLiteral("LeInteiro:CON[06]"), {"0;ValorInteiro=4"});
    b.ecf.enviados.clear();
    b.ecf.LerTotaisComprovanteNaoFiscal();
    const TVOZaECFComprovantesNaoFiscais* n = b.ecf.ComprovantesNaoFiscais();
    // Suprimento has code 4 but stands at position 1, so its registers are at 5 + 1 = 06.
    EXPECT_EQ((*n)[1]->Total, D(8));
    EXPECT_EQ((*n)[1]->Contador, 4);
    const V lidos = b.ecf.nomes();
    // Just the last four names are compared, since the probes from 00 upwards come before them.
    EXPECT_EQ(V(lidos.end() - 4, lidos.end()),
              (V{"LeMoeda:TotalDiaNaoFiscal[05]", "LeInteiro:CON[05]", "LeMoeda:TotalDiaNaoFiscal[06]", "LeInteiro:CON[06]"}));

    // Another error than 11017 passes on.
    BancadaFiscNET c;
    // A fresh printer is needed because the first one already knows its base and would not probe
    // again.
    c.ecf.ligar();
    tabela(c.ecf, "LeNaoFiscal", "CodNaoFiscal", 0, 14, "ErroCMDNaoFiscalIndefinido", {});
    c.ecf.roteiro(QStringLiteral("LeMoeda:TotalDiaNaoFiscal[00]"), {FiscNETRoteirizado::erro(1008, "ErroProtNomeRegistrador").constData()});
    // With no voucher programmed the call still probes, so the error of index 00 reaches the
    // caller.
    EXPECT_TRUE(falhaDe([&] { c.ecf.LerTotaisComprovanteNaoFiscal(); }).mensagem.contains(QStringLiteral("1008")));
}

TEST(FiscNETTabelas, RelatoriosEContadores)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    tabela(b.ecf, "LeGerencial", "CodGerencial", 0, 19, "ErroCMDGerencialNaoDefinido",
           {{2, "0;CodGerencial=2 NomeGerencial=\"TEF\""}});
    b.ecf.roteiro(QStringLiteral("LeInteiro:CER[2]"), {"0;ValorInteiro=9"});
    b.ecf.LerTotaisRelatoriosGerenciais();
    // Twenty codes, 0 to 19, and one counter for the single report found; there is no probe for
    // reports.
    EXPECT_EQ(b.ecf.enviados.size(), 21u);
    // The report's code is the index itself, 2, although the report stands at position 0 of the
    // list.
    EXPECT_EQ(b.ecf.nomes().back(), QByteArray("LeInteiro:CER[2]")) << "not zero-filled";
    EXPECT_EQ((*b.ecf.RelatoriosGerenciais())[0]->Contador, 9);
    EXPECT_EQ((*b.ecf.RelatoriosGerenciais())[0]->Descricao, QStringLiteral("TEF"));
}

TEST(FiscNETTabelas, ProgramacaoComoViaja)
{
    BancadaFiscNET b;
    b.ecf.ligar();
    // Twenty characters, longer than the sixteen of the name field: the commands below carry it
    // whole as the description and cut to CARTAO DE CREDIT as the name.
    QString descricao = QStringLiteral("CARTAO DE CREDITO 1X");
    QString vale = QStringLiteral("Vale");
    QString relatorio = QStringLiteral("Conferencia");
    // A lower-case s counts as S and gives AliquotaICMS=f with an ISS description. An empty index
    // travels as code -1.
    b.ecf.ProgramaAliquota(D(18), QLatin1Char('s'), QString());
    // A letter that is neither S nor T goes as ICMS.
    b.ecf.ProgramaAliquota(D::deTexto(u"7.5"), QLatin1Char('x'), QStringLiteral("4"));
    // For a payment method without an index the code parameter is left out, where rates and
    // vouchers send -1.
    b.ecf.ProgramaFormaPagamento(descricao, true, QString());
    b.ecf.ProgramaFormaPagamento(descricao, false, QStringLiteral("3"));
    b.ecf.ProgramaComprovanteNaoFiscal(vale, QStringLiteral("+"), QString());
    b.ecf.ProgramaComprovanteNaoFiscal(vale, QStringLiteral("-"), QStringLiteral("2"));
    // Without a sign the voucher goes as for a plus, TipoNaoFiscal=t.
    b.ecf.ProgramaComprovanteNaoFiscal(vale, QString(), QString());
    // For a report, an index of -1 leaves CodGerencial out of the command.
    b.ecf.ProgramaRelatorioGerencial(relatorio, QStringLiteral("-1"));
    b.ecf.ProgramaRelatorioGerencial(relatorio, QStringLiteral("5"));
    // Whole commands are compared, so the alphabetical order of the parameters, the quotes and the
    // decimal comma all count. No table is read on the way.
    EXPECT_EQ(b.ecf.comandos(),
              (V{"DefineAliquota;AliquotaICMS=f CodAliquotaProgramavel=-1 DescricaoAliquota=\"ISS: 18%\" PercentualAliquota=18",
                 "DefineAliquota;AliquotaICMS=t CodAliquotaProgramavel=4 DescricaoAliquota=\"ICMS: 7,5%\" PercentualAliquota=7,5",
                 "DefineMeioPagamento;DescricaoMeioPagamento=\"CARTAO DE CREDITO 1X\" NomeMeioPagamento=\"CARTAO DE CREDIT\" "
                 "PermiteVinculado=t",
                 "DefineMeioPagamento;CodMeioPagamentoProgram=3 DescricaoMeioPagamento=\"CARTAO DE CREDITO 1X\" "
                 "NomeMeioPagamento=\"CARTAO DE CREDIT\" PermiteVinculado=f",
                 "DefineNaoFiscal;CodNaoFiscal=-1 DescricaoNaoFiscal=\"Vale\" NomeNaoFiscal=\"Vale\" TipoNaoFiscal=t",
                 "DefineNaoFiscal;CodNaoFiscal=2 DescricaoNaoFiscal=\"Vale\" NomeNaoFiscal=\"Vale\" TipoNaoFiscal=f",
                 "DefineNaoFiscal;CodNaoFiscal=-1 DescricaoNaoFiscal=\"Vale\" NomeNaoFiscal=\"Vale\" TipoNaoFiscal=t",
                 "DefineGerencial;DescricaoGerencial=\"Conferencia\" NomeGerencial=\"Conferencia\"",
                 "DefineGerencial;CodGerencial=5 DescricaoGerencial=\"Conferencia\" NomeGerencial=\"Conferencia\""}));
    EXPECT_EQ(descricao, QStringLiteral("CARTAO DE CREDITO 1X")) << "returned unchanged";

    // A loaded list gains the entry under the printer's code; a refusal leaves it as it was.
    tabela(b.ecf, "LeAliquota", "CodAliquotaProgramavel", 0, 15, "ErroCMDAliquotaNaoCarregada", {});
    // Loads a list that is empty but present, which is what lets the next programming add to it.
    b.ecf.CarregaAliquotas();
    // Two replies for the same command, taken in turn: the first accepts and names code 6, the
    // second refuses.
    b.ecf.roteiro(QStringLiteral("DefineAliquota"),
                  {"0;CodAliquotaProgramavel=6", FiscNETRoteirizado::erro(8060, "ErroCMDAliquotaJaCarregada").constData()});
    b.ecf.ProgramaAliquota(D(12), QLatin1Char('T'), QString());
    EXPECT_FALSE(falhaDe([&] { b.ecf.ProgramaAliquota(D(17), QLatin1Char('T'), QString()); }).classe.isEmpty());
    // The accepted 12% is there and the refused 17% is not.
    ASSERT_EQ(b.ecf.Aliquotas()->Count(), 1);
    EXPECT_EQ((*b.ecf.Aliquotas())[0]->Indice, QStringLiteral("6"));
    EXPECT_EQ((*b.ecf.Aliquotas())[0]->Aliquota, D(12));
}

TEST(FiscNETTabelas, NoEmulador)
{
    ecfteste::PortasCOMIsoladas portas;
    // Declared before the emulator and the component, so the directory outlives both and is
    // removed last.
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("fiscnet.estado"));
    ecfteste::EstadoFiscalEmulado e;
    e.relogio = QDateTime(QDate(2026, 12, 19), QTime(14, 0));
    e.aliquotas[0] = {D(18), false};
    // The flag set to true marks a rate that is not ICMS; the component shows it as S further
    // down.
    e.aliquotas[1] = {D::deTexto(u"7.5"), true};
    e.aliquotas[3] = {D(12), false};
    // The total goes under the code in two digits, while the rate itself is keyed by the number 3.
    e.totais[QStringLiteral("03")] = D::deTexto(u"44.10");
    e.formasPagamento[-2] = {QStringLiteral("Dinheiro"), D(100), false};
    e.formasPagamento[0] = {QStringLiteral("Cartao"), D(20), true};
    e.formasPagamento[3] = {QStringLiteral("Ticket"), D::deTexto(u"3.25"), false};
    e.naoFiscais[2] = {QStringLiteral("Sangria"), D(7), 2};
    // The state has to be on disk before the emulator is built on that file.
    e.gravar(arquivo);
    ecfteste::EmuladorFiscNET emu(9, arquivo);
    RegistrarDriversECFFamilia2();
    TVOZaECF ecf;
    ecf.SetModelo(ecfFiscNET);
    ecf.SetPorta(emu.porta());
    ecf.Device()->LinhasModemAtivas = true;
    // A short time-out, no retries and no pause after a command keep a missing reply from holding
    // up the test.
    ecf.SetTimeOut(1);
    ecf.SetReTentar(false);
    ecf.SetIntervaloAposComando(0);
    ecf.Ativar();

    // Also loads the rates, since nobody asked for the list before.
    ecf.LerTotaisAliquota();
    const TVOZaECFAliquotas* a = ecf.Aliquotas();
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ((*a)[1]->Tipo(), QLatin1Char('S'));
    EXPECT_EQ((*a)[2]->Indice, QStringLiteral("3"));
    EXPECT_EQ((*a)[2]->Total, D::deTexto(u"44.1"));
    ecf.LerTotaisFormaPagamento();
    const TVOZaECFFormasPagamento* f = ecf.FormasPagamento();
    ASSERT_EQ(f->Count(), 3);
    EXPECT_EQ((*f)[0]->Indice, QStringLiteral("-2"));
    EXPECT_EQ((*f)[0]->Total, D(100));
    EXPECT_TRUE((*f)[1]->PermiteVinculado);
    EXPECT_EQ((*f)[1]->Total, D(20)) << "index 0 answered 11017: base 1";
    EXPECT_EQ((*f)[2]->Total, D::deTexto(u"3.25"));
    ecf.LerTotaisComprovanteNaoFiscal();
    EXPECT_EQ((*ecf.ComprovantesNaoFiscais())[0]->Total, D(7));
    EXPECT_EQ((*ecf.ComprovantesNaoFiscais())[0]->Contador, 2);

    QString descricao = QStringLiteral("Conferencia");
    ecf.ProgramaRelatoriosGerenciais(descricao, QString());
    ecf.ProgramaAliquota(D(25), QLatin1Char('T'), QString());
    EXPECT_EQ(ecf.Aliquotas()->Count(), 4);
    // Codes 0, 1 and 3 are taken, so 2 is given. The entry goes to the end of the list and not to
    // its place by code.
    EXPECT_EQ((*ecf.Aliquotas())[3]->Indice, QStringLiteral("2")) << "the first free code";
    ecf.Desativar();
    ecfteste::EstadoFiscalEmulado depois;
    // Read back into a separate object, so the checks below see what reached the file and not what
    // the emulator holds in memory.
    depois.carregar(arquivo);
    EXPECT_EQ(depois.relatorios.value(0).descricao, QStringLiteral("Conferencia"));
    EXPECT_EQ(depois.aliquotas.value(2).valor, D(25));
    EXPECT_EQ(depois.aliquotas.size(), 4);
}

}  // namespace tst_fiscnet_tabelas
