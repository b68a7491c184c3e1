// The Quattro documents, settings, fiscal-memory readings and cheques on a scripted line, each
// command compared with the literals of the protocol's tables with the time-out it ran with: X and
// Z (the clock after the Z, its refusal swallowed), the drawer, summer time and rounding, the
// non-fiscal receipt, the managerial report's lines of 40 columns, the linked receipt (a COO that is
// not a number refused before sending), the paper feed, the printed readings' time-outs; the
// readings over the line (the blocks into lines, a broken block raising with the lines kept and the
// settings put back, a first command refused); the cheque's commands, the built-in layouts, the
// layout file and a missing one; on the emulator, a reading broken off by the printer and the next
// one whole.
#include "PeerQuattro.h"

#include <EmuladorQuattro.h>

#include <VOZaErros.h>

#include <Bytes.h>
#include <PastaPrograma.h>

#include <QFile>

#include <functional>

using namespace quattroteste;
using ecfteste::falhaDe;
using ecfteste::FalhaECF;

namespace {

using D = plat::Decimal;
const FalhaECF nenhuma{};

D d(const char* t)
{
    return D::deTexto(QString::fromLatin1(t));
}

QDateTime dia(int d, int m, int a, QTime hora = QTime(0, 0))
{
    return QDateTime(QDate(a, m, d), hora);
}

class DocumentosQuattro : public FixtureQuattro {
protected:
    DocumentosQuattro()
    {
        // No cheque layout file of the machine's: the program folder is the test's own.
        plat::DefinirPastaPrograma(tmp.path() + QLatin1Char('/'));
        ecf.tempos.clear();
    }
    ~DocumentosQuattro() override { plat::DefinirPastaPrograma(QString()); }
    void escrever(const QString& arquivo, const QByteArray& conteudo)
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }

    ecfteste::RelogioECF relogio;
};

}  // namespace

TEST_F(DocumentosQuattro, ComandosETempos)
{
    const QByteArray linha60 = QByteArray("RELATORIO DE FECHAMENTO DO CAIXA ").leftJustified(60, '*');
    const struct {
        const char* nome;
        std::function<void()> acao;
        std::vector<QByteArray> comandos;
        int tempo;  // of the first command, at least
    } casos[] = {
        {"LeituraX", [&] { ecf.LeituraX(); }, {"13N"}, 45},
        {"ReducaoZ sem hora", [&] { ecf.ReducaoZ(QDateTime()); }, {"14N"}, 50},
        {"ReducaoZ com hora", [&] { ecf.ReducaoZ(dia(20, 12, 2026, QTime(10, 5, 30))); }, {"14N", "35100530201226"}, 50},
        {"AbreGaveta", [&] { ecf.AbreGaveta(); }, {"21"}, 7},
        {"MudaHorarioVerao(true)", [&] { ecf.MudaHorarioVerao(true); }, {"36S"}, 3},
        {"MudaArredondamento(false)", [&] { ecf.MudaArredondamento(false); }, {"5701N"}, 3},
        {"AbreNaoFiscal", [&] { ecf.AbreNaoFiscal(QStringLiteral("123"), QStringLiteral("ANA"), QStringLiteral("RUA")); },
         {"19"}, 5},
        {"RegistraItemNaoFiscal", [&] { ecf.RegistraItemNaoFiscal(QStringLiteral("11"), d("12.34"), "OBS"); },
         {"0711000000001234"}, 3},
        {"EfetuaPagamentoNaoFiscal", [&] { ecf.EfetuaPagamentoNaoFiscal(QStringLiteral("01"), d("10"), "TROCO", true); },
         {"1001000000001000{TROCO"}, 5},
        {"FechaNaoFiscal", [&] { ecf.FechaNaoFiscal("OBS", 1); }, {"12"}, 10},
        {"AbreRelatorioGerencial", [&] { ecf.AbreRelatorioGerencial(3); }, {"13S"}, 50},
        {"LinhaRelatorioGerencial de 60", [&] { ecf.LinhaRelatorioGerencial(linha60, 0); },
         {"080" + linha60.left(40), "080" + linha60.mid(40).leftJustified(40, ' ')}, 6},
        {"LinhaCupomVinculado", [&] { ecf.LinhaCupomVinculado("VIA {CLIENTE}"); },
         {"080" + QByteArray("VIA {CLIENTE)").leftJustified(40, ' ')}, 6},
        {"AbreCupomVinculado", [&] { ecf.AbreCupomVinculado(QStringLiteral("123"), QStringLiteral("02"), QStringLiteral("11"), d("5")); },
         {"1900012302"}, 10},
        {"PulaLinhas(0)", [&] { ecf.PulaLinhas(0); }, {"0897"}, 1},
        {"PulaLinhas(25)", [&] { ecf.PulaLinhas(25); }, {"0899"}, 1},
        {"LeituraMemoriaFiscal 1 a 30", [&] { ecf.LeituraMemoriaFiscal(1, 30, true); }, {"1500010030"}, 49},
        {"LeituraMemoriaFiscal por datas", [&] { ecf.LeituraMemoriaFiscal(dia(1, 12, 2026), dia(20, 12, 2026), false); },
         {"16011226201226"}, 39},
    };
    // A clock the printer will not take after the Z is not reported.
    peer.quando("35100530201226", ".-0001HORA INVALIDA  26}");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QByteArray& cmd : c.comandos)
            if (!cmd.startsWith("35"))
                aceitar({cmd});
        peer.limpar();
        ecf.tempos.clear();
        EXPECT_EQ(falhaDe(c.acao), nenhuma);
        EXPECT_EQ(enviados(), c.comandos);
        EXPECT_EQ(ecf.tempoDoInicio(c.comandos.front()), c.tempo);
    }
}

TEST_F(DocumentosQuattro, HorarioDeVeraoArredondamentoEVinculadoSemCOO)
{
    // The opposite of what the status register says at position 54.
    aceitar({"36N", "36S", "5701S"});
    peer.quando("28", status28('N', "000000000000", "000000000000", 'S', 'S'));
    ecf.MudaHorarioVerao();
    peer.quando("28", status28());
    ecf.MudaHorarioVerao();
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"36N", "36S"}));

    // After the rounding is changed the printer is asked again.
    EXPECT_TRUE(ecf.GetArredonda());
    ecf.MudaArredondamento(true);
    peer.limpar();
    EXPECT_TRUE(ecf.GetArredonda());
    EXPECT_EQ(peer.vezes("5610"), 1);

    // A COO that is not a number goes nowhere.
    peer.limpar();
    for (const QString& coo : {QStringLiteral("12A"), QString(), QStringLiteral("-5")})
        EXPECT_EQ(falhaDe([&] { ecf.AbreCupomVinculado(coo, QStringLiteral("02"), {}, d("1")); }),
                  (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("COO inválido: ") + coo}));
    EXPECT_TRUE(peer.comandos().empty());
    // Leading zeros and blanks of the caller's do not count; a long COO goes whole.
    aceitar({"1900012301", "19001234502"});
    ecf.AbreCupomVinculado(QStringLiteral(" 000123 "), QStringLiteral("01"), {}, d("1"));
    ecf.AbreCupomVinculado(QStringLiteral("12345"), QStringLiteral("02"), {}, d("1"));
    EXPECT_EQ(enviados(), (std::vector<QByteArray>{"1900012301", "19001234502"}));
}

TEST_F(DocumentosQuattro, LeiturasPelaLinha)
{
    // Two blocks and the end block: A, B and a last empty line; each exchange at least 10 s.
    peer.quando("13|", ".+0001A}");
    peer.quando("++", {".+0002B}", ".+0003.]}"});
    QStringList linhas{QStringLiteral("velha")};
    ecf.LeituraXSerial(linhas);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QString()}));
    EXPECT_EQ(peer.comandos(), (std::vector<QByteArray>{"13|", "++", "++"}));
    EXPECT_EQ(ecf.tempoDoInicio("13|"), 10);
    EXPECT_EQ(ecf.tempoDoInicio("++"), 10);

    // The ranges as the printer takes them; a reduction of five digits goes whole.
    peer.quando("++", ".+0004.]}");
    peer.quando("15000112345|", ".+0001CRZ}");
    peer.quando("16011226201226|", ".+0001DIA}");
    ecf.LeituraMemoriaFiscalSerial(1, 12345, linhas, false);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("CRZ"), QString()}));
    ecf.LeituraMemoriaFiscalSerial(dia(1, 12, 2026), dia(20, 12, 2026), linhas, true);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("DIA"), QString()}));

    // A block that fails: the reading ends with "41" and says so, the lines so far kept, the
    // settings as they were.
    ecf.SetRetentar(true);
    ecf.SetTempoInicioMsg(4);
    peer.limpar();
    peer.quando("13|", ".+0001A}");
    peer.quando("++", {".+0002B}", ".-0003TRANSMISSAO  94}"});
    aceitar({"41"});
    EXPECT_EQ(falhaDe([&] { ecf.LeituraXSerial(linhas); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Leitura serial interrompida: Erro retornado pela Impressora: Quattro\r\n\r\n"
                                       "A transmissão serial foi interrompida.")}));
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(peer.comandos(), (std::vector<QByteArray>{"13|", "++", "++", "41"}));
    EXPECT_TRUE(ecf.Retentar());
    EXPECT_EQ(ecf.TempoInicioMsg(), 4);

    // The first command refused: "41", the printer's error, no lines.
    peer.limpar();
    peer.quando("1500010002|", ".-0001REDUCAO Z  44}");
    EXPECT_EQ(falhaDe([&] { ecf.LeituraMemoriaFiscalSerial(1, 2, linhas, false); }),
              erroQuattro(QStringLiteral("É preciso executar redução Z.")));
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_EQ(peer.comandos(), (std::vector<QByteArray>{"1500010002|", "41"}));
    EXPECT_TRUE(ecf.Retentar());
    EXPECT_EQ(ecf.TempoInicioMsg(), 4);
}

TEST_F(DocumentosQuattro, ChequeComOsModelosEmbutidos)
{
    const QString favorecido = QString(QStringLiteral("JOSE DA SILVA ")).leftJustified(80, QLatin1Char('X'));
    QString observacao;
    for (int i = 0; i < 13; ++i)
        observacao += QStringLiteral("OBS%1     ").arg(i, 2, 10, QLatin1Char('0')).left(10);
    const std::vector<QByteArray> campos{"5901" + favorecido.left(65).toLatin1(),
                                         "5902SAO PAULO",
                                         "5903201226",
                                         "5904000000123456",
                                         "5905" + observacao.left(60).toLatin1(),
                                         "5906" + observacao.mid(60, 60).toLatin1(),
                                         "5907Real",
                                         "5908Reais"};
    for (const QByteArray& c : campos)
        aceitar({c});
    // Banks 1, " 001 " and "0001" are 001; 356 takes the first of its two rows; a bank that is not
    // a number prints as 001; one without a row, or of more than three digits, with no layout.
    const struct {
        QString banco;
        QByteArray impressao;
    } bancos[] = {
        {QStringLiteral("1"), "5909001S08080607071005"},    {QStringLiteral(" 001 "), "5909001S08080607071005"},
        {QStringLiteral("0001"), "5909001S08080607071005"}, {QStringLiteral("356"), "5909356S08110506061005"},
        {QStringLiteral("ITAU"), "5909001S08080607071005"}, {QStringLiteral("745"), "5909745S14070706071005"},
        {QStringLiteral("999"), "5909999S"},                 {QStringLiteral("1234"), "59091234S"},
    };
    for (const auto& b : bancos) {
        SCOPED_TRACE(b.banco.toStdString());
        aceitar({b.impressao});
        peer.limpar();
        ecf.tempos.clear();
        ecf.ImprimeCheque(b.banco, d("1234.56"), favorecido, QStringLiteral("SAO PAULO"), dia(20, 12, 2026), observacao);
        std::vector<QByteArray> esperados = campos;
        esperados.push_back(b.impressao);
        EXPECT_EQ(enviados(), esperados);
        EXPECT_EQ(ecf.tempoDoInicio("5909"), 30);
    }
    const QStringList modelos = ecf.ModelosCheque();
    ASSERT_EQ(modelos.size(), 63);
    EXPECT_EQ(modelos.first(), QStringLiteral("00108080607071005"));
    EXPECT_EQ(modelos.last(), QStringLiteral("90005050505050505"));
    EXPECT_EQ(ecf.AchaModeloBanco(QStringLiteral("237")), QStringLiteral("09090706071005"));
    EXPECT_EQ(ecf.AchaModeloBanco(QStringLiteral("002")), QString());

    // Never asked of the printer; the printer cannot cancel a cheque; a negative amount, which
    // would go without its sign, is refused before anything is sent.
    peer.limpar();
    EXPECT_EQ(falhaDe([&] { ecf.ImprimeCheque(QStringLiteral("1"), d("-1500"), {}, {}, dia(20, 12, 2026), {}); }),
              (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QStringLiteral("Valor do cheque inválido: -1.500,00")}));
    EXPECT_TRUE(ecf.GetChequePronto());
    EXPECT_EQ(falhaDe([&] { ecf.CancelaImpressaoCheque(); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Impressora Quattro não possui comando para cancelar a impressão de cheques. \r\n"
                                       "Por favor desligue e ligue a impressora ou insira um documento.")}));
    EXPECT_TRUE(peer.comandos().empty());
}

TEST_F(DocumentosQuattro, ArquivoDeModelosDeCheque)
{
    // "Formato_cheque.txt" in the program folder replaces every built-in row; characters that are
    // not digits are dropped when a row is used.
    escrever(tmp.filePath(QStringLiteral("Formato_cheque.txt")), "001 08-08-08-08-08-10-05\r\n341111111111111111\n");
    EXPECT_EQ(ecf.ModelosCheque(), (QStringList{QStringLiteral("001 08-08-08-08-08-10-05"), QStringLiteral("341111111111111111")}));
    EXPECT_EQ(ecf.AchaModeloBanco(QStringLiteral("1")), QStringLiteral("08080808081005"));
    EXPECT_EQ(ecf.AchaModeloBanco(QStringLiteral("356")), QString());

    // A file named in the property replaces the rows at once.
    const QString outro = tmp.filePath(QStringLiteral("bancos.txt"));
    escrever(outro, "356010101010101\n");
    ecf.SetArqFormato_ChequeTXT(outro);
    EXPECT_EQ(ecf.ModelosCheque(), QStringList{QStringLiteral("356010101010101")});
    aceitar({"5901", "5902", "5903201226", "5904000000000100", "5905", "5906", "5907Real", "5908Reais", "5909356S010101010101"});
    peer.limpar();
    ecf.ImprimeCheque(QStringLiteral("356"), d("1"), {}, {}, dia(20, 12, 2026), {});
    EXPECT_EQ(peer.vezes("5909356S010101010101"), 1);

    // A named file that is not there: the error, the name forgotten, the rows left as they were.
    const QString falta = tmp.filePath(QStringLiteral("nao_existe.txt"));
    EXPECT_EQ(falhaDe([&] { ecf.SetArqFormato_ChequeTXT(falta); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Arquivo ") + falta + QStringLiteral(" não encontrado. Valores padrões serão utilizados.")}));
    EXPECT_TRUE(ecf.ArqFormato_ChequeTXT().isEmpty());
    EXPECT_EQ(ecf.ModelosCheque(), QStringList{QStringLiteral("356010101010101")});
}

TEST(QuattroNoEmulador, LeituraPelaLinhaInterrompidaEDepoisInteira)
{
    QTemporaryDir tmp;
    ecfteste::EmuladorQuattro emu(15, tmp.filePath(QStringLiteral("quattro.ini")));
    emu.linhasExtrasLeitura(2);
    ecfteste::DonoECFTeste dono(emu.porta());
    QuattroTeste ecf(&dono);
    PrepararQuattro(dono, ecf, tmp.filePath(QStringLiteral("ecf.log")));
    ASSERT_EQ(falhaDe([&] { ecf.Ativar(); }), nenhuma);

    // The printer breaking off at the second block (a silence would be the block's 10 s): the
    // reading says it was cut short, with what came before it.
    emu.roteirizar("++", ecfteste::EmuladorECF::RespostaRoteiro::com(".-0002TRANSMISSAO  94}"), 2);
    QStringList linhas;
    EXPECT_EQ(falhaDe([&] { ecf.LeituraXSerial(linhas); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"),
                        QStringLiteral("Leitura serial interrompida: Erro retornado pela Impressora: Quattro\r\n\r\n"
                                       "A transmissão serial foi interrompida.")}));
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA X"), QStringLiteral("COO: 000000")}));
    EXPECT_EQ(emu.comandos().last(), "41");

    // The transfer was ended: the next one comes whole.
    ecf.LeituraXSerial(linhas);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("LEITURA X"), QStringLiteral("COO: 000000"),
                                   QStringLiteral("GT: 000000000000000000"), QStringLiteral("LINHA 000001"),
                                   QStringLiteral("LINHA 000002"), QString()}));
}
