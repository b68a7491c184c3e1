// The base's operations for every printer, on a scripted driver whose owner records what goes
// through the component: the state recovery and the check before a receipt by state, the
// non-fiscal receipt in one call with its cancel after a failed step, the cash movements by
// description, line feeds and the cut, the readings parsed from printed readings, the tag helpers,
// the code pages and the day-by-day PAF files.
#include "DonoECFTeste.h"
#include "DriverQuadroTeste.h"
#include "EmuladorQuadroTeste.h"
#include "FalhaECF.h"

#include <Relogio.h>

#include <VOZaECFTabelas.h>

#include <gtest/gtest.h>

#include <QSet>

using ecfteste::DonoECFTeste;
using ecfteste::FalhaECF;
using ecfteste::falhaDe;

namespace {

// Overrides the printer operations with versions that write their name and arguments to chamadas,
// so the tests see which operations the base class asks for, in which order and with which values.
// Construct it after its owner: the constructor stores a pointer to itself there.
class DriverGenerico : public TVOZaECFClass {
public:
    explicit DriverGenerico(DonoECFTeste& dono) : TVOZaECFClass(&dono)
    {
        // The model name turns up in the base's error messages, as in "A impressora Generico
        // requer Leitura X", and the two letters below begin the names of the CAT52 files.
        fpModeloStr = QStringLiteral("Generico");
        fpRFDID = QStringLiteral("GE");
        dono.driver = this;
    }

    // The states the printer answers in turn; the last one stays.
    QList<TVOZaECFEstado> estados{estLivre};
    // Operations that fail, each once per name listed (a name twice fails twice).
    QStringList falhas;
    // The driver's own log, with arguments. The owner keeps a separate one, dono.chamadas, with
    // bare names, which tells whether a call went through the component.
    QStringList chamadas;
    // The lines that both serial readings hand back, whatever range they were asked for.
    QStringList leitura;
    QString serie = QStringLiteral("XY12345");

    // Logs before it fails, so a refused call also shows in chamadas. The name to fail is what
    // stands before the parenthesis: "CancelaCupom(0)" matches "CancelaCupom". The entry is
    // removed when used, which lets a second attempt at the same operation succeed.
    void faz(const QString& c)
    {
        chamadas << c;
        const qsizetype i = falhas.indexOf(c.section(QLatin1Char('('), 0, 0));
        if (i >= 0) {
            falhas.removeAt(i);
            throw EVOZaECFSemResposta(QStringLiteral("falhou: ") + c);
        }
    }

    // Takes one state per query until a single one is left, then repeats it: {estVenda, estLivre}
    // answers estVenda once and estLivre from then on. The list must not be empty. The query is
    // logged directly, not through faz, so falhas cannot make it fail.
    TVOZaECFEstado GetEstado() override
    {
        const TVOZaECFEstado e = estados.size() > 1 ? estados.takeFirst() : estados.first();
        chamadas << QStringLiteral("Estado=") + NomeEstadoECF(e);
        return e;
    }
    void CancelaCupom(int n) override { faz(QStringLiteral("CancelaCupom(%1)").arg(n)); }
    void FechaRelatorio() override { faz(QStringLiteral("FechaRelatorio")); }
    void ReducaoZ(const QDateTime&) override { faz(QStringLiteral("ReducaoZ")); }
    void LeituraX() override { faz(QStringLiteral("LeituraX")); }
    void CancelaNaoFiscal() override { faz(QStringLiteral("CancelaNaoFiscal")); }
    void FechaNaoFiscal(const QByteArray& o, int b) override
    {
        faz(QStringLiteral("FechaNaoFiscal(%1,%2)").arg(QString::fromLatin1(o)).arg(b));
    }
    void AbreNaoFiscal(const QString& a, const QString& b, const QString& c) override
    {
        faz(QStringLiteral("AbreNaoFiscal(%1,%2,%3)").arg(a, b, c));
    }
    // Amounts are logged with a decimal comma and two places, without a thousands separator: 10.5
    // on voucher 03 reads "(03,10,50,)", where the second comma belongs to the number.
    void RegistraItemNaoFiscal(const QString& cnf, const plat::Decimal& v, const QByteArray& o) override
    {
        faz(QStringLiteral("RegistraItemNaoFiscal(%1,%2,%3)").arg(cnf, v.paraTextoBrasil(2, false), QString::fromLatin1(o)));
    }
    void SubtotalizaNaoFiscal(const plat::Decimal& v, const QByteArray& m) override
    {
        faz(QStringLiteral("SubtotalizaNaoFiscal(%1,%2)").arg(v.paraTextoBrasil(2, false), QString::fromLatin1(m)));
    }
    void EfetuaPagamentoNaoFiscal(const QString& fpg, const plat::Decimal& v, const QByteArray& o, bool vinc) override
    {
        faz(QStringLiteral("EfetuaPagamentoNaoFiscal(%1,%2,%3,%4)")
                .arg(fpg, v.paraTextoBrasil(2, false), QString::fromLatin1(o), vinc ? QStringLiteral("sim") : QStringLiteral("nao")));
    }
    void LinhaRelatorioGerencial(const QByteArray& l, int b) override
    {
        // the lines of a report as text, the feeds as bytes
        const QString texto = l.count('\n') == l.size() ? QString::fromLatin1(l.toHex()) : QString::fromUtf8(l);
        // The mark after the parenthesis records Retentar() at the moment of the call, since the
        // base may switch it off for the printing and back on before the test could look.
        faz(QStringLiteral("LinhaRelatorioGerencial(") + texto + QLatin1Char(',') + QString::number(b) +
            (Retentar() ? QStringLiteral(")") : QStringLiteral(") sem retentar")));
    }
    void AbreRelatorioGerencial(int i) override
    {
        // The waiting message is logged as it stands during the call, because it is replaced only
        // for the opening. Its "%d" survives arg(), which fills numbered places such as %1.
        faz(QStringLiteral("AbreRelatorioGerencial(%1,%2)").arg(i).arg(MsgAguarde()));
    }
    void AbreCupomVinculado(const QString& coo, const QString& fpg, const QString& cnf, const plat::Decimal& v) override
    {
        faz(QStringLiteral("AbreCupomVinculado(%1,%2,%3,%4)").arg(coo, fpg, cnf, v.paraTextoBrasil(2, false)));
    }
    void LinhaCupomVinculado(const QByteArray& l) override
    {
        faz(QStringLiteral("LinhaCupomVinculado(") + QString::fromUtf8(l) + QLatin1Char(')'));
    }
    // Builds a fresh list at each call, so loading twice does not double the rates. The type is
    // left as New() gives it, and the text of the reduction shows the first rate as 01T1800.
    void CarregaAliquotas() override
    {
        faz(QStringLiteral("CarregaAliquotas"));
        fpAliquotas = std::make_unique<TVOZaECFAliquotas>();
        // a rate, a numbered index without one, and a code that is neither
        for (const auto& [indice, aliquota, total] : {std::tuple{"01", "18", "150.5"}, std::tuple{"02", "0", "0"},
                                                      std::tuple{"F1", "0", "7"}}) {
            TVOZaECFAliquota* a = fpAliquotas->New();
            a->Indice = QString::fromLatin1(indice);
            a->Aliquota = plat::Decimal::deTexto(QString::fromLatin1(aliquota));
            a->Total = plat::Decimal::deTexto(QString::fromLatin1(total));
        }
    }
    // The second description has accents on purpose: the test of the cash movements asks for it
    // without them and must not find it. The literals are UTF-8, hence fromUtf8.
    void CarregaFormasPagamento() override
    {
        faz(QStringLiteral("CarregaFormasPagamento"));
        fpFormasPagamentos = std::make_unique<TVOZaECFFormasPagamento>();
        for (const auto& [indice, descricao] : {std::pair{"01", "Dinheiro"}, std::pair{"02", "Cartão Crédito"}}) {
            TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
            f->Indice = QString::fromUtf8(indice);
            f->Descricao = QString::fromUtf8(descricao);
        }
    }
    void CarregaComprovantesNaoFiscais() override
    {
        faz(QStringLiteral("CarregaComprovantesNaoFiscais"));
        fpComprovantesNaoFiscais = std::make_unique<TVOZaECFComprovantesNaoFiscais>();
        // The two totals add up to 110.75, the non-fiscal total expected by the tests further
        // down.
        for (const auto& [indice, descricao, total] :
             {std::tuple{"03", "SANGRIA", "10.50"}, std::tuple{"04", "SUPRIMENTO", "100.25"}}) {
            TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
            c->Indice = QString::fromUtf8(indice);
            c->Descricao = QString::fromUtf8(descricao);
            c->Total = plat::Decimal::deTexto(QString::fromLatin1(total));
        }
    }
    // Loads the vouchers when there are none yet and otherwise keeps the list. A scripted failure
    // comes before that, so it leaves the list as it was.
    void LerTotaisComprovanteNaoFiscal() override
    {
        faz(QStringLiteral("LerTotaisComprovanteNaoFiscal"));
        if (!fpComprovantesNaoFiscais)
            CarregaComprovantesNaoFiscais();
    }
    void LeituraXSerial(QStringList& linhas) override
    {
        faz(QStringLiteral("LeituraXSerial"));
        linhas = leitura;
    }
    // The simplified flag is logged as 0 or 1, so a full reading of reduction 42 shows as
    // (42,42,0).
    void LeituraMemoriaFiscalSerial(int ini, int fim, QStringList& linhas, bool simplificada) override
    {
        faz(QStringLiteral("LeituraMemoriaFiscalSerial(%1,%2,%3)").arg(ini).arg(fim).arg(int(simplificada)));
        linhas = leitura;
    }
    // Not logged and never failing. The base turns the text into the number 42, which becomes the
    // range of the fiscal memory reading and the line NumCRZ = 000042.
    QString GetNumCRZ() override { return QStringLiteral("0042"); }
    QString GetNumSerie() override
    {
        faz(QStringLiteral("GetNumSerie"));
        return serie;
    }
    plat::Decimal GetGrandeTotal() override
    {
        faz(QStringLiteral("GetGrandeTotal"));
        return plat::Decimal::deTexto(QStringLiteral("98765.43"));
    }
    // Has nothing to fill in: CarregaAliquotas already sets the totals along with the rates.
    void LerTotaisAliquota() override { faz(QStringLiteral("LerTotaisAliquota")); }
    // The checks sit inside the override so that they run for each file asked for: one day at a
    // time, with the same start and end, the full set of documents and the same finalisation. The
    // log keeps the day and the path.
    void ArquivoMFD_DLL(const QDateTime& ini, const QDateTime& fim, const QByteArray& arquivo,
                        TVOZaECFTipoDocumentoSet docs, TVOZaECFFinalizaArqMFD fin) override
    {
        EXPECT_EQ(ini, fim);
        EXPECT_TRUE(docs == TVOZaECFTipoDocumentoSet{docTodos});
        EXPECT_EQ(fin, finNFPTDM);
        faz(QStringLiteral("ArquivoMFD_DLL(%1,%2)").arg(ini.toString(QStringLiteral("dd/MM")), QString::fromUtf8(arquivo)));
    }
    // The brackets show in the result exactly which tags were sent for translation and in which
    // letter case.
    QByteArray TraduzirTag(const QByteArray& t) override { return "[" + t + "]"; }
};

TEST(VOZaECFGenericas, CorrigeEstadoErroPorEstado)
{
    // Each row gives the states to answer, the operations to fail and the complete log expected,
    // state queries included. After the first step the state is asked again before each closing,
    // and estLivre ends the work; that is why a free printer is asked twice. No query follows the
    // last closing, FechaRelatorio.
    const struct {
        const char* caso;
        bool reducao;
        QList<TVOZaECFEstado> estados;
        QStringList falhas;
        QStringList chamadas;
        const char* erro;  // nullptr: none
    } casos[] = {
        {"livre: nada", true, {estLivre}, {}, {"Estado=estLivre", "Estado=estLivre"}, nullptr},
        {"venda: cancela", true, {estVenda, estLivre}, {}, {"Estado=estVenda", "CancelaCupom(0)", "Estado=estLivre"}, nullptr},
        {"pagamento: cancela", true, {estPagamento, estLivre}, {},
         {"Estado=estPagamento", "CancelaCupom(0)", "Estado=estLivre"}, nullptr},
        {"relatório: fecha", true, {estRelatorio, estLivre}, {},
         {"Estado=estRelatorio", "FechaRelatorio", "Estado=estLivre"}, nullptr},
        {"requer X: leitura", true, {estRequerX, estLivre}, {}, {"Estado=estRequerX", "LeituraX", "Estado=estLivre"}, nullptr},
        {"não fiscal: cancela", true, {estNaoFiscal, estLivre}, {},
         {"Estado=estNaoFiscal", "CancelaNaoFiscal", "Estado=estLivre"}, nullptr},
        {"requer Z: redução", true, {estRequerZ, estLivre}, {}, {"Estado=estRequerZ", "ReducaoZ", "Estado=estLivre"}, nullptr},
        // a reduction refused for a receipt left open: cancel it and reduce again
        {"requer Z: segunda tentativa", true, {estRequerZ, estLivre}, {"ReducaoZ"},
         {"Estado=estRequerZ", "ReducaoZ", "CancelaCupom(0)", "ReducaoZ", "Estado=estLivre"}, nullptr},
        {"requer Z: segunda tentativa falha e é calada", true, {estRequerZ, estLivre}, {"ReducaoZ", "ReducaoZ"},
         {"Estado=estRequerZ", "ReducaoZ", "CancelaCupom(0)", "ReducaoZ", "Estado=estLivre"}, nullptr},
        // without the reduction the three closings are tried, each failure ignored
        {"requer Z sem redução", false, {estRequerZ}, {"FechaNaoFiscal", "CancelaNaoFiscal", "FechaRelatorio"},
         {"Estado=estRequerZ", "Estado=estRequerZ", "FechaNaoFiscal(,0)", "Estado=estRequerZ", "CancelaNaoFiscal",
          "Estado=estRequerZ", "FechaRelatorio"},
         nullptr},
        {"fechamentos param no livre", true, {estDesconhecido, estDesconhecido, estLivre}, {},
         {"Estado=estDesconhecido", "Estado=estDesconhecido", "FechaNaoFiscal(,0)", "Estado=estLivre"}, nullptr},
        {"bloqueada: recusa e não tenta mais nada", true, {estBloqueada}, {}, {"Estado=estBloqueada"},
         "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00"},
        // the first step's failure goes to the caller
        {"falha do primeiro passo", true, {estVenda}, {"CancelaCupom"}, {"Estado=estVenda", "CancelaCupom(0)"},
         "falhou: CancelaCupom(0)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        DonoECFTeste dono;
        DriverGenerico d(dono);
        d.estados = c.estados;
        d.falhas = c.falhas;
        // falhaDe runs the call and gives back the exception's class and message, or an empty
        // FalhaECF when nothing was thrown.
        const FalhaECF f = falhaDe([&] { d.CorrigeEstadoErro(c.reducao); });
        EXPECT_EQ(f.mensagem, c.erro ? QString::fromUtf8(c.erro) : QString());
        EXPECT_EQ(d.chamadas, c.chamadas);
    }
}

// Only estLivre lets a receipt open; any other state in the table raises EVOZaECFCMDInvalido. The
// messages are compared to the letter, with their double blanks and line breaks, and name the
// model set in the driver's constructor.
TEST(VOZaECFGenericas, TestaPodeAbrirCupomPorEstado)
{
    const struct {
        TVOZaECFEstado estado;
        const char* mensagem;  // nullptr: may open
    } casos[] = {
        {estLivre, nullptr},
        {estNaoInicializada, "Impressora nao foi Inicializada (Ativo = false)"},
        {estVenda, "Cupom Fiscal aberto"},
        {estBloqueada, "Reduçao Z de hoje já emitida, ECF bloqueado até as 00:00"},
        {estRequerZ, "Redução Z de dia anterior não emitida.\n Imprima uma Redução Z para poder vender"},
        {estRequerX, "A impressora Generico requer Leitura X todo inicio de dia.\n Imprima uma Leitura X para poder vender"},
        {estDesconhecido, "Estado da impressora Generico  é \r\n estDesconhecido (não é Livre) "},
        {estPagamento, "Estado da impressora Generico  é \r\n estPagamento (não é Livre) "},
        {estRelatorio, "Estado da impressora Generico  é \r\n estRelatorio (não é Livre) "},
        {estNaoFiscal, "Estado da impressora Generico  é \r\n estNaoFiscal (não é Livre) "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(NomeEstadoECF(c.estado).toStdString());
        DonoECFTeste dono;
        DriverGenerico d(dono);
        // A single state is repeated for as long as it is asked, so this test does not depend on
        // how often the base queries the printer.
        d.estados = {c.estado};
        // Starts as false, so that only a call that really returned true can satisfy the check for
        // the free state.
        bool pode = false;
        const FalhaECF f = falhaDe([&] { pode = d.TestaPodeAbrirCupom(); });
        if (!c.mensagem) {
            EXPECT_TRUE(pode);
            EXPECT_EQ(f, FalhaECF{});
        } else {
            EXPECT_EQ(f, (FalhaECF{QStringLiteral("EVOZaECFCMDInvalido"), QString::fromUtf8(c.mensagem)}));
        }
    }
}

// NaoFiscalCompleto chains five operations. When one fails after the receipt was opened, it
// cancels the receipt and raises the error of the failed step; a failure of the cancel itself must
// not hide that error.
TEST(VOZaECFGenericas, NaoFiscalCompletoCancelaAposPassoFalhoELevantaOPrimeiroErro)
{
    // The calls of a run without failures, in order. The subtotal is asked with 0,00 and the
    // payment carries the whole amount, 10,50.
    const QStringList passos{"AbreNaoFiscal(,,)", "RegistraItemNaoFiscal(03,10,50,)", "SubtotalizaNaoFiscal(0,00,)",
                             "EfetuaPagamentoNaoFiscal(01,10,50,,nao)", "FechaNaoFiscal(obs,2)"};
    const struct {
        const char* falha;  // nullptr: every step works
        int feitos;         // steps reached, the failing one included
        bool cancela;
    } casos[] = {
        {nullptr, 5, false},
        {"AbreNaoFiscal", 1, false},  // nothing open, nothing to undo
        {"RegistraItemNaoFiscal", 2, true},
        {"EfetuaPagamentoNaoFiscal", 4, true},
        {"FechaNaoFiscal", 5, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.falha ? c.falha : "nenhuma");
        DonoECFTeste dono;
        DriverGenerico d(dono);
        if (c.falha) {
            d.falhas << QString::fromLatin1(c.falha);
            // the cancel fails too: the first error still tells
            d.falhas << QStringLiteral("CancelaNaoFiscal");
        }
        const FalhaECF f =
            falhaDe([&] { d.NaoFiscalCompleto(QStringLiteral("03"), plat::Decimal::deTexto(QStringLiteral("10.5")),
                                              QStringLiteral("01"), "obs", 2); });
        // With RegistraItemNaoFiscal failing, feitos is 2: the opening and the item are expected,
        // followed by the cancel.
        QStringList esperadas = passos.mid(0, c.feitos);
        if (c.cancela)
            esperadas << QStringLiteral("CancelaNaoFiscal");
        EXPECT_EQ(d.chamadas, esperadas);
        // Index feitos - 1 is the step that failed and not the cancel added after it. Its logged
        // text is also what faz puts in the exception.
        if (c.falha)
            EXPECT_EQ(f.mensagem, QStringLiteral("falhou: ") + esperadas[c.feitos - 1]);
        else
            EXPECT_EQ(f, FalhaECF{});
        // every step went through the component
        QStringList pelaComponente;
        // The owner logs names without arguments, so the part from the parenthesis on is cut off
        // before comparing.
        for (const QString& e : esperadas)
            pelaComponente << e.section(QLatin1Char('('), 0, 0);
        EXPECT_EQ(dono.chamadas, pelaComponente);
    }
}

// The descriptions are looked up in the voucher and payment lists, ignoring case but needing the
// whole text: "sangria" finds index 03 and "dinheiro" 01, while "SANG" and "Din" find nothing.
TEST(VOZaECFGenericas, SangriaESuprimentoPelasDescricoes)
{
    const plat::Decimal valor = plat::Decimal::deTexto(QStringLiteral("25"));
    const struct {
        bool suprimento;
        const char* cnf;
        const char* fpg;
        const char* erro;  // nullptr: the receipt is made with these indexes
        const char* item;
    } casos[] = {
        {false, "sangria", "DINHEIRO", nullptr, "RegistraItemNaoFiscal(03,25,00,)"},
        {true, "Suprimento", "dinheiro", nullptr, "RegistraItemNaoFiscal(04,25,00,)"},
        {false, "SANG", "Dinheiro", "Não existe nenhum Comprovante Não Fiscal cadastrado como: \"SANG\" ", nullptr},
        // exact, and the accents count
        {false, "SANGRIA", "Din", "Não existe nenhuma Forma de Pagamento cadastrada como: \"Din\" ", nullptr},
        {true, "SUPRIMENTO", "Cartao Credito", "Não existe nenhuma Forma de Pagamento cadastrada como: \"Cartao Credito\" ",
         nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cnf) + "/" + c.fpg);
        DonoECFTeste dono;
        DriverGenerico d(dono);
        // Both calls take the same arguments, so one lambda chooses between them. The 5 is the
        // bitmap index, which must not show up in the closing call.
        const auto fazer = [&] {
            if (c.suprimento)
                d.Suprimento(valor, "troco", QString::fromUtf8(c.cnf), QString::fromUtf8(c.fpg), 5);
            else
                d.Sangria(valor, "troco", QString::fromUtf8(c.cnf), QString::fromUtf8(c.fpg), 5);
        };
        const FalhaECF f = falhaDe(fazer);
        if (c.erro) {
            EXPECT_EQ(f, (FalhaECF{QStringLiteral("EVOZaECFErro"), QString::fromUtf8(c.erro)}));
            // Both lookups come before the opening, so an unknown description leaves no receipt to
            // cancel.
            EXPECT_FALSE(dono.chamadas.contains(QStringLiteral("AbreNaoFiscal")));
            continue;
        }
        EXPECT_EQ(f, FalhaECF{});
        // Looks for one call and does not compare the whole log, because loading the two lists is
        // logged as well.
        EXPECT_TRUE(d.chamadas.contains(QString::fromUtf8(c.item))) << d.chamadas.join(QLatin1Char(' ')).toStdString();
        // the bitmap index stays with the caller: the receipt closes with none
        EXPECT_EQ(d.chamadas.last(), QStringLiteral("FechaNaoFiscal(troco,0)"));
    }
}

// PulaLinhas(0) stands for the configured number of lines, 7 here, while PulaLinhas(2) feeds
// exactly 2. CortaPapel reaches this driver as three feeds, whatever that setting is. The feeds
// appear in hexadecimal, 0a for each.
TEST(VOZaECFGenericas, LinhasCorteEPreparacaoDoTEF)
{
    DonoECFTeste dono;
    DriverGenerico d(dono);
    d.SetLinhasEntreCupons(7);
    d.PulaLinhas(0);
    d.PulaLinhas(2);
    d.CortaPapel(true);
    EXPECT_EQ(d.chamadas, (QStringList{"LinhaRelatorioGerencial(0a0a0a0a0a0a0a,0)",
                                       "LinhaRelatorioGerencial(0a0a,0)", "LinhaRelatorioGerencial(0a0a0a,0)"}));

    // Both logs are emptied, since the feeds and the cut were recorded too and the lists below are
    // compared whole.
    d.chamadas.clear();
    dono.chamadas.clear();
    d.falhas << QStringLiteral("FechaRelatorio");  // no report open: ignored
    // Closes a report that may have been left open, then loads the rates, payment methods and
    // vouchers, in that order and through the component.
    d.PreparaTEF();
    EXPECT_EQ(dono.chamadas, (QStringList{"FechaRelatorio", "CarregaAliquotas", "CarregaFormasPagamento",
                                          "CarregaComprovantesNaoFiscais"}));
}

TEST(VOZaECFGenericas, LeiturasTiradasDeLeiturasImpressas)
{
    DonoECFTeste dono;
    DriverGenerico d(dono);
    // reductions left: from column 30, trimmed, digits only; the last such line counts
    const QString prefixo = QStringLiteral("Reduções restantes:").leftJustified(29, QLatin1Char(' '));
    d.leitura = {QStringLiteral("LEITURA X"), prefixo + QStringLiteral("  9999 "), QStringLiteral("----"),
                 prefixo + QStringLiteral("  0123 "), QStringLiteral("FIM")};
    // The first matching line has 9999 and the second 0123: the later one wins and its leading
    // zero stays, because the result is text.
    EXPECT_EQ(d.GetNumReducoesZRestantes(), QStringLiteral("0123"));
    d.leitura = {QStringLiteral("LEITURA X")};
    EXPECT_EQ(d.GetNumReducoesZRestantes(), QString());

    // the basic software's date: the last date-shaped line after the heading, blanks before it skipped
    d.chamadas.clear();
    // The blank line after the heading is skipped, but the one after the dates ends the search, so
    // the line from 2013 is not reached. Of the two dates in between, the second is taken:
    // 15/03/2012.
    d.leitura = {QStringLiteral("MEMORIA FISCAL"), QStringLiteral("SOFTWARE BASICO"), QString(),
                 QStringLiteral("  01/02/2011 10:20:30 "), QStringLiteral("15/03/2012 08:09:10"), QString(),
                 QStringLiteral("20/04/2013 11:11:11")};
    EXPECT_EQ(d.GetDataHoraSB(), QDateTime(QDate(2012, 3, 15), QTime(8, 9, 10)));
    // The range starts and ends at 42, the counter given by GetNumCRZ, so a single reduction is
    // read.
    EXPECT_EQ(d.chamadas, QStringList{QStringLiteral("LeituraMemoriaFiscalSerial(42,42,0)")});
    d.leitura = {QStringLiteral("SOFTWARE BASICO"), QStringLiteral("VERSAO 01.00")};
    // A reading without a date gives an invalid QDateTime and no exception, so callers have to
    // test for it.
    EXPECT_FALSE(d.GetDataHoraSB().isValid());
    // Has the shape of a date but names a day that does not exist. This raises an error, unlike a
    // reading in which no date is found.
    d.leitura = {QStringLiteral("SOFTWARE BASICO"), QStringLiteral("31/02/2012 08:09:10")};
    EXPECT_THROW(d.GetDataHoraSB(), EVOZaECFErro);

    // the non-fiscal total: the vouchers' sum, 0 when the totals cannot be read
    EXPECT_EQ(d.GetTotalNaoFiscal(), plat::Decimal::deTexto(QStringLiteral("110.75")));
    // The failure is turned into 0 and not passed on, so this total alone does not tell a failed
    // reading from an empty one.
    d.falhas << QStringLiteral("LerTotaisComprovanteNaoFiscal");
    EXPECT_EQ(d.GetTotalNaoFiscal(), plat::Decimal(0));
}

// TraduzirTagBloco lowers the case of the tag, derives the closing one from it and translates the
// two separately, with the text between them unchanged: "<CE>" gives "[<ce>]texto[</ce>]".
// PossuiTagCodBarra, in contrast, compares case as written, so "<EAN13>" is not recognised.
TEST(VOZaECFGenericas, TagsDeBlocoECodigoDeBarras)
{
    DonoECFTeste dono;
    DriverGenerico d(dono);
    EXPECT_EQ(d.TraduzirTagBloco("<CE>", "texto"), QByteArray("[<ce>]texto[</ce>]"));
    EXPECT_EQ(d.TraduzirTagBloco("<ean13>", "789"), QByteArray("[<ean13>]789[</ean13>]"));
    const struct {
        const char* texto;
        bool tem;
    } casos[] = {{"<ean13>7891234567895</ean13>", true}, {"antes <qrcode>x</qrcode>", true},
                 {"<code128c>12</code128c>", true}, {"<EAN13>789</EAN13>", false}, {"<n>negrito</n>", false},
                 {"", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(d.PossuiTagCodBarra(QString::fromLatin1(c.texto)), c.tem);
    }
}

TEST(VOZaECFGenericas, PaginasDeCodigo)
{
    DonoECFTeste dono;
    DriverGenerico d(dono);
    // a text every page holds
    const QString texto = QStringLiteral("Açúcar é bom: R$ 1,99 o quilo");
    for (const quint16 pagina : {quint16(437), quint16(850), quint16(852), quint16(860), quint16(1252), quint16(28591)}) {
        SCOPED_TRACE(pagina);
        d.SetPaginaDeCodigo(pagina);
        const QByteArray bytes = d.CodificarPaginaDeCodigoECF(texto);
        // One byte for each character: these are single-byte pages, and a UTF-8 result would be
        // longer because of the accents.
        EXPECT_EQ(bytes.size(), texto.size());
        EXPECT_EQ(d.DecodificarPaginaDeCodigoECF(bytes), texto);
    }
    // the Portuguese page and the Latin ones hold the tildes; the first PC page has no "ã"
    const QString tils = QStringLiteral("Ação e pão");
    for (const quint16 pagina : {quint16(850), quint16(860), quint16(1252), quint16(28591)}) {
        SCOPED_TRACE(pagina);
        d.SetPaginaDeCodigo(pagina);
        EXPECT_EQ(d.DecodificarPaginaDeCodigoECF(d.CodificarPaginaDeCodigoECF(tils)), tils);
    }
    d.SetPaginaDeCodigo(437);
    // A character missing from the page becomes a "?" in its place, and the text goes on: "ã" is
    // lost in 437 while "ç" survives. The length does not change, which matters to text laid out
    // in columns.
    EXPECT_EQ(d.DecodificarPaginaDeCodigoECF(d.CodificarPaginaDeCodigoECF(tils)), QStringLiteral("Aç?o e p?o"));
    // the pages differ where it matters: "ç" is 0x87 in 850 and 0xE7 in 1252 and Latin-1
    d.SetPaginaDeCodigo(850);
    EXPECT_EQ(d.CodificarPaginaDeCodigoECF(QStringLiteral("ç")), QByteArray("\x87"));
    d.SetPaginaDeCodigo(28591);
    EXPECT_EQ(d.CodificarPaginaDeCodigoECF(QStringLiteral("ç")), QByteArray("\xE7"));

    // a page without a table is refused both ways, not sent as "?"
    d.SetPaginaDeCodigo(737);
    EXPECT_EQ(falhaDe([&] { d.CodificarPaginaDeCodigoECF(texto); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Página de código não suportada: 737")}));
    EXPECT_EQ(falhaDe([&] { d.DecodificarPaginaDeCodigoECF("abc"); }).mensagem,
              QStringLiteral("Página de código não suportada: 737"));

    // no page: plain ASCII, control bytes blanked but backspace and the line breaks
    d.SetPaginaDeCodigo(0);
    // Byte 01, the tab, 1B, 7F and the euro sign each become a blank, while 08, line feed and
    // carriage return stay. After "fim" there are three blanks: 7F, the blank itself and the euro
    // sign. The literal is split after \x1B because the "f" of "fim" is a hexadecimal digit and
    // would be taken into the escape.
    EXPECT_EQ(d.CodificarPaginaDeCodigoECF(QStringLiteral("Ação\x01\x08\t\n\r\x1B" "fim\x7F €")),
              QByteArray("Acao \x08 \n\r fim   "));
    // Without a page, decoding reads Latin-1, where E3 is "ã". The two directions are therefore
    // not inverses: encoding that "ã" would give a plain "a".
    EXPECT_EQ(d.DecodificarPaginaDeCodigoECF("p\xE3o"), QStringLiteral("pão"));
}

// One file is made per day, and its extension spells day, month and year with one character each,
// digits up to 9 and then letters. 30/12/2009 is UC9, with U for 30 and C for 12; 01/01/2010 is
// 11A, with A for the year 10.
TEST(VOZaECFGenericas, ArquivosCAT52UmPorDia)
{
    DonoECFTeste dono;
    DriverGenerico d(dono);
    const QDateTime dia1(QDate(2009, 12, 30), QTime(0, 0));
    // With no serial given, the printer is asked for it once for the whole period, and the digits
    // 12345 of "XY12345" go into the names. The folder comes without a final slash, so one is
    // added.
    d.PafMF_GerarCAT52(dia1, dia1.addDays(2), QStringLiteral("/tmp/paf"), QString());
    EXPECT_EQ(d.chamadas, (QStringList{"GetNumSerie", "ArquivoMFD_DLL(30/12,/tmp/paf/GE112345.UC9)",
                                       "ArquivoMFD_DLL(31/12,/tmp/paf/GE112345.VC9)",
                                       "ArquivoMFD_DLL(01/01,/tmp/paf/GE112345.11A)"}));

    // one day, the serial given
    d.chamadas.clear();
    // The serial given is trimmed and filled with zeros to five digits, " 987 " becoming 00987,
    // and the printer is not asked. The folder's own final slash is not doubled.
    d.PafMF_GerarCAT52(dia1, dia1, QStringLiteral("/tmp/paf/"), QStringLiteral(" 987 "));
    EXPECT_EQ(d.chamadas, QStringList{QStringLiteral("ArquivoMFD_DLL(30/12,/tmp/paf/GE100987.UC9)")});

    // an inverted period asks the driver for nothing
    d.chamadas.clear();
    EXPECT_EQ(falhaDe([&] { d.PafMF_GerarCAT52(dia1, dia1.addDays(-1), QStringLiteral("/tmp"), QString()); }),
              (FalhaECF{QStringLiteral("EVOZaECFErro"), QStringLiteral("Período inválido: data final anterior à inicial.")}));
    EXPECT_TRUE(d.chamadas.isEmpty());

    // a failing day stops the days after it
    d.falhas << QStringLiteral("ArquivoMFD_DLL");
    // The one call in the log is the first day's, recorded before it failed. The serial was given,
    // so no GetNumSerie comes before it.
    EXPECT_THROW(d.PafMF_GerarCAT52(dia1, dia1.addDays(2), QStringLiteral("/tmp"), QStringLiteral("1")), EVOZaECFSemResposta);
    EXPECT_EQ(d.chamadas.size(), 1);
}

// The program's clock set by the test for one case.
class RelogioDoCaso {
public:
    explicit RelogioDoCaso(plat::IRelogio* r) { plat::DefinirRelogio(r); }
    // Runs even when the case ends with an exception, so the next test does not find a pointer to
    // a clock that is gone. The clock must be declared before this object, so that it is destroyed
    // after it.
    ~RelogioDoCaso() { plat::DefinirRelogio(nullptr); }
};

TEST(VOZaECFGenericas, RelatorioGerencialEmDuasVias)
{
    // A clock moved by the program's own sleeps, so the three-second pause between the copies
    // takes no real time.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
    RelogioDoCaso usar(&relogio);
    DonoECFTeste dono;
    DriverGenerico d(dono);
    d.SetLinhasEntreCupons(2);
    d.SetPausaRelatorio(3);
    QStringList mensagens;
    // The messages are collected in order, so the countdown and the final empty message can be
    // checked.
    d.OnMsgAguarde = [&mensagens](const QString& m) { mensagens << m; };
    d.falhas << QStringLiteral("FechaRelatorio");  // none open: ignored

    // Prints two copies of the two lines on report 4. Between the copies come the feeds, the cut
    // and the pause; after the last one there is only the closing.
    d.RelatorioGerencial({QStringLiteral("Linha um"), QStringLiteral("Pão")}, 2, 4);

    // The feeds and the cut have names of their own here, because the component is called for
    // them. In the driver's log below they arrive as report lines made of line feeds.
    EXPECT_EQ(dono.chamadas, (QStringList{"FechaRelatorio", "AbreRelatorioGerencial", "LinhaRelatorioGerencial",
                                          "PulaLinhas", "CortaPapel", "LinhaRelatorioGerencial", "FechaRelatorio"}));
    // The lines of a copy go out in a single call, each ended by a line feed, and retrying is off
    // for the whole printing. The opening shows its own waiting message, with the "%d" still to be
    // filled.
    EXPECT_EQ(d.chamadas,
              (QStringList{"FechaRelatorio", "AbreRelatorioGerencial(4,Abrindo Relatório Gerencial, aguarde %d seg)",
                           "LinhaRelatorioGerencial(Linha um\nPão\n,0) sem retentar",
                           "LinhaRelatorioGerencial(0a0a,0) sem retentar", "LinhaRelatorioGerencial(0a0a0a,0) sem retentar",
                           "LinhaRelatorioGerencial(Linha um\nPão\n,0) sem retentar", "FechaRelatorio"}));
    // The lists are joined into one text so that a mismatch prints as something readable. The
    // empty message at the end clears the one on show.
    EXPECT_EQ(mensagens.join(QLatin1Char('|')).toStdString(), QStringList({"Imprimindo Relatório Gerencial  1ª Via ",
                                      "Destaque a 1ª via, <ENTER> proxima, 3 seg.",
                                      "Destaque a 1ª via, <ENTER> proxima, 2 seg.",
                                      "Destaque a 1ª via, <ENTER> proxima, 1 seg.",
                                      // whole seconds left: the last one shows 0
                                      "Destaque a 1ª via, <ENTER> proxima, 0 seg.", "Imprimindo Relatório Gerencial  2ª Via ",
                                      "Fechando Relatório Gerencial", ""}).join(QLatin1Char('|')).toStdString());
    // the pause lasted its time on the program's clock, in short sleeps
    EXPECT_GE(relogio.agora(), QDateTime(QDate(2026, 12, 19), QTime(10, 0, 3)));
    // The upper limit keeps the sleeps short: the pause may run past its three seconds by less
    // than a tenth.
    EXPECT_LT(relogio.agora(), QDateTime(QDate(2026, 12, 19), QTime(10, 0, 3, 100)));
    // What was changed for the printing must be back to its usual values, or the commands after
    // the report would run without retries and with the wrong waiting message.
    EXPECT_TRUE(d.Retentar());
    EXPECT_TRUE(d.FormMsgControla());
    EXPECT_EQ(d.MsgAguarde(), QStringLiteral("Aguardando a resposta da Impressora: %d segundos"));
}

// Whatever step fails, retrying, the control of the message window and the waiting message must
// return to their usual values. The window setting changes the class of the exception for a failed
// line but not its text.
TEST(VOZaECFGenericas, ViasQueFalhamDevolvemRetentar)
{
    const struct {
        bool exibeMensagem;
        const char* falha;
        FalhaECF esperada;
    } casos[] = {
        // under the waiting window the error comes out as the window's
        {true, "LinhaRelatorioGerencial", {QStringLiteral("EVOZaECFErro"), QStringLiteral("falhou: LinhaRelatorioGerencial(a\n,0) sem retentar")}},
        {false, "LinhaRelatorioGerencial",
         {QStringLiteral("EVOZaECFSemResposta"), QStringLiteral("falhou: LinhaRelatorioGerencial(a\n,0) sem retentar")}},
        // a report that does not open prints nothing and keeps the waiting message
        {true, "AbreRelatorioGerencial",
         {QStringLiteral("EVOZaECFSemResposta"),
          QStringLiteral("falhou: AbreRelatorioGerencial(1,Abrindo Relatório Gerencial, aguarde %d seg)")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.falha) + (c.exibeMensagem ? " com janela" : " sem janela"));
        DonoECFTeste dono;
        DriverGenerico d(dono);
        d.SetExibeMensagem(c.exibeMensagem);
        d.falhas << QString::fromLatin1(c.falha);
        EXPECT_EQ(falhaDe([&] { d.RelatorioGerencial({QStringLiteral("a")}, 1, 1); }), c.esperada);
        EXPECT_TRUE(d.Retentar());
        EXPECT_TRUE(d.FormMsgControla());
        EXPECT_EQ(d.MsgAguarde(), QStringLiteral("Aguardando a resposta da Impressora: %d segundos"));
        // The last call logged is the opening, so neither a line nor a closing was tried after it.
        // The 22 is the length of the operation's name, which drops the arguments.
        if (QString::fromLatin1(c.falha) == QStringLiteral("AbreRelatorioGerencial")) {
            EXPECT_EQ(d.chamadas.last().left(22), QStringLiteral("AbreRelatorioGerencial"));
        }
    }
}

// A single copy needs no feeds, cut or pause. Unlike the general report, nothing is closed
// beforehand: the log starts with the opening. The closing is FechaRelatorio here too.
TEST(VOZaECFGenericas, CupomVinculadoNumaVia)
{
    DonoECFTeste dono;
    DriverGenerico d(dono);
    QStringList mensagens;
    d.OnMsgAguarde = [&mensagens](const QString& m) { mensagens << m; };
    d.CupomVinculado(QStringLiteral("000123"), QStringLiteral("02"), QStringLiteral("05"),
                     plat::Decimal::deTexto(QStringLiteral("12.3")), {QStringLiteral("VIA DO CLIENTE")}, 1);
    EXPECT_EQ(d.chamadas, (QStringList{"AbreCupomVinculado(000123,02,05,12,30)", "LinhaCupomVinculado(VIA DO CLIENTE\n)",
                                       "FechaRelatorio"}));
    EXPECT_EQ(mensagens, (QStringList{"Imprimindo Cupom Vinculado  1ª Via ", "Fechando Cupom Vinculado", ""}));
}

// The plain-frame test printer, with the width of its lines set by the test.
class DriverEmLinhas : public quadroteste::TVOZaECFQuadroTeste {
public:
    DriverEmLinhas(QObject* dono, int colunas) : TVOZaECFQuadroTeste(dono)
    {
        // The width must be set here, in a derived class, because the test chooses it for each
        // case. ImprimeTextoEmLinhas cuts and fills its lines by it.
        fpColunas = colunas;
        fpTermica = true;
    }
    using TVOZaECFQuadroTeste::ImprimeTextoEmLinhas;
};

// Each line becomes one command: the prefix "L" and the text filled with blanks to six columns. An
// empty text still prints one blank line, a line break at the end adds none, and CR LF counts as
// one break: "linha1\r\n\nfim\n" gives three lines.
TEST(VOZaECFGenericas, TextoEmLinhasCortadoNaColuna)
{
    const struct {
        QByteArray texto;
        QList<QByteArray> comandos;
    } casos[] = {
        {QByteArray(), {"L      "}},
        {"abc", {"Labc   "}},
        // cut at the column, not wrapped at a word
        {"um dois tres", {"Lum doi", "Ls tres"}},
        {"linha1\r\n\nfim\n", {"Llinha1", "L      ", "Lfim   "}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        ecfteste::EmuladorQuadroTeste emu;
        // Answers "A" to whatever command arrives, so each line is accepted at its first sending.
        emu.aoComando = [](const QByteArray&) { return std::optional<QByteArray>("A"); };
        DonoECFTeste dono(emu.porta());
        DriverEmLinhas d(&dono, 6);
        // Done by hand here, since this class, unlike DriverGenerico, does not store itself in its
        // owner.
        dono.driver = &d;
        // Below the six seconds that printing a line asks for, so the temporary raise really
        // happens and the check at the end can see whether it was undone.
        d.SetTimeOut(1);
        d.Ativar();
        d.ImprimeTextoEmLinhas(c.texto, "L");
        // The complete list is compared, so activating the printer must not add a command of its
        // own.
        EXPECT_EQ(emu.comandos(), c.comandos);
        // each line waited at least 6 seconds for its reply; the setting is back
        EXPECT_EQ(d.TimeOut(), 1);
    }
}

TEST(VOZaECFGenericas, DadosReducaoZPelaComponenteSemAsLeiturasQueFalham)
{
    // The date expected in the text, DataECF = 19/12/26, is the one of this clock.
    plat::RelogioManual relogio(QDateTime(QDate(2026, 12, 19), QTime(23, 50, 1)));
    RelogioDoCaso usar(&relogio);
    DonoECFTeste dono;
    DriverGenerico d(dono);
    const QString inteiro = d.GetDadosReducaoZ();
    // Split into lines so that each expected entry must match a whole line and not just a part of
    // one.
    const QStringList linhas = inteiro.split(QStringLiteral("\r\n"));
    // the rates with a rate or a numbered index; the counters as the component read them
    for (const char* linha : {"DataECF = 19/12/26", "NumCRZ = 000042", "NumCOO = 000000", "GrandeTotal = 98765,43",
                              "01T1800 = 150,50", "02T0000 = 0,00", "TotalICMS = 150,50", "TotalNaoFiscal = 110,75",
                              "04_SUPRIMENTO = 100,25"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(linha))) << linha;
    // The code F1 has neither a rate nor a numbered index and is dropped, while 02 stays with its
    // zero rate. Its total of 7 is not counted either: TotalICMS is 150,50 and not 157,50.
    EXPECT_FALSE(inteiro.contains(QStringLiteral("F1")));
    // the payment methods' totals cannot be read here: that group is left out, the rest stays
    EXPECT_FALSE(inteiro.contains(QStringLiteral("[MeiosDePagamento]")));
    // every reading went through the component
    for (const char* leitura : {"DataHora", "NumSerie", "NumCupom", "GetNumCRZ", "GrandeTotal", "CarregaAliquotas",
                                "LerTotaisAliquota", "TotalNaoFiscal", "CarregaFormasPagamento"})
        EXPECT_TRUE(dono.chamadas.contains(QString::fromLatin1(leitura))) << leitura;

    // Each of the two readings fails once, during the call below, which must go on with the
    // remaining ones and not raise the error.
    d.falhas << QStringLiteral("GetNumSerie") << QStringLiteral("GetGrandeTotal");
    const QString semDuas = d.GetDadosReducaoZ();
    // Collects the lines of the full text that are gone from the second one. Just the two failed
    // readings may be missing, which shows that one failure does not take its neighbours along.
    QStringList faltam;
    for (const QString& linha : inteiro.split(QStringLiteral("\r\n")))
        if (!semDuas.split(QStringLiteral("\r\n")).contains(linha))
            faltam << linha;
    EXPECT_EQ(faltam, (QStringList{QStringLiteral("NumSerie = XY12345"), QStringLiteral("GrandeTotal = 98765,43")}));
}

}  // namespace
