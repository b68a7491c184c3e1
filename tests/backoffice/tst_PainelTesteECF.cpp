// The settings form's ECF test panel on a scripted fiscal printer: the search that finds nothing,
// the reduction's listing and its question, the inactive component and the failing step, and the
// program's stand-in.
#include <PainelTesteECF.h>
#include <RespondedorTeste.h>

#include <DialogoArquivo.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testsupport::RespondedorTeste;

// A fiscal printer that answers from its script and records the calls.
class ECFFalso : public IVOZaECFServicos {
public:
    // Does not go through chamar(), so a scripted error does not stop the configuration; the
    // failure then comes from the step after it.
    void Configurar(const TVOZaECFConfiguracao& c) override { configuracao = c; chamadas << QStringLiteral("Configurar"); }
    // Ignores the two flags and logs only the third argument. The model changes only when the
    // script says a printer is found, so a failed search leaves Modelo() as it was.
    bool AcharECF(bool, bool, int t) override
    {
        chamadas << QStringLiteral("AcharECF %1").arg(t);
        if (achado)
            modelo = 3;
        return achado;
    }
    int Modelo() const override { return modelo; }
    // chamar() comes first because it throws when an error is scripted: a failed activation leaves
    // ativo false, and a failed deactivation leaves it true.
    void Ativar() override { chamar("Ativar"); ativo = true; }
    void Desativar() override { chamar("Desativar"); ativo = false; }
    bool Ativo() const override { return ativo; }
    // Not written to chamadas, so tests can compare the list of calls without counting how often
    // the panel asks for the state.
    TEstadoServicosECF Estado() override
    {
        if (estadoIlegivel)
            throw std::runtime_error("sem resposta");
        return estado;
    }
    QString ComandoEnviado() const override { return comando; }
    QString RespostaComando() const override { return resposta; }
    TVOZaECFDadosReducaoZ DadosReducaoZ() override { chamar("DadosReducaoZ"); return dados; }
    TVOZaECFDadosReducaoZ DadosUltimaReducaoZ() override { chamar("DadosUltimaReducaoZ"); return dados; }
    // A successful reduction leaves the printer blocked; a scripted error throws before the state
    // changes.
    void ReducaoZ() override { chamar("ReducaoZ"); estado = TEstadoServicosECF::estBloqueada; }
    void PafMF_LX_Impressao() override { chamar("LX"); }
    void PafMF_LMFC_Impressao(const QDate& i, const QDate& f) override { chamar("LMFC " + periodo(i, f)); }
    void PafMF_LMFC_Espelho(const QString& a, const QDate& i, const QDate& f) override { chamar("LMFC espelho " + a.toStdString() + " " + periodo(i, f)); }
    void PafMF_LMFC_Cotepe1704(const QString& a, const QDate& i, const QDate& f) override { chamar("LMFC cotepe " + a.toStdString() + " " + periodo(i, f)); }
    void PafMF_LMFS_Impressao(const QDate& i, const QDate& f) override { chamar("LMFS " + periodo(i, f)); }
    void PafMF_LMFS_Espelho(const QString& a, const QDate& i, const QDate& f) override { chamar("LMFS espelho " + a.toStdString() + " " + periodo(i, f)); }
    // The signing flag shows in the log only as the suffix " assinado", so its absence means the
    // file was asked for unsigned.
    void PafMF_ArqMF_Binario(const QString& a, bool assinar) override { chamar("ArqMF " + a.toStdString() + (assinar ? " assinado" : "")); }
    void PafMF_RelDAVEmitidos(const QString& t, int i) override { chamar("DAVEmitidos " + t.toStdString() + " " + std::to_string(i)); }
    void PafMF_RelMeiosPagamento(const QString& t, int i) override { chamar("MeiosPagamento " + t.toStdString() + " " + std::to_string(i)); }
    void PafMF_RelIdentificacaoPafECF(int i) override { chamar("IdentificacaoPafECF " + std::to_string(i)); }
    void PafMF_RelParametrosConfiguracao(const QString& p, int i) override { chamar("ParametrosConfiguracao " + p.toStdString() + " " + std::to_string(i)); }

    static std::string periodo(const QDate& i, const QDate& f)
    {
        return i.toString(QStringLiteral("dd/MM/yyyy")).toStdString() + "-" + f.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    }
    // Common path of the scripted procedures. The call and the command are recorded before the
    // error is thrown, so a failing step still appears in chamadas and still has a command to
    // show; the answer is set only on success. The escape character and the CR LF are there to
    // make the panel turn control characters into readable text.
    void chamar(const std::string& c)
    {
        chamadas << QString::fromStdString(c);
        comando = QString::fromStdString(c) + QStringLiteral("\x1b");
        if (!erro.isEmpty())
            throw std::runtime_error(erro.toStdString());
        resposta = QStringLiteral("OK\r\n");
    }

    bool achado = false;
    bool ativo = false;
    bool estadoIlegivel = false;
    int modelo = 0;
    TEstadoServicosECF estado = TEstadoServicosECF::estLivre;
    TVOZaECFConfiguracao configuracao;
    TVOZaECFDadosReducaoZ dados;
    // While erro is not empty, every procedure that goes through chamar() throws with this text;
    // clear it to make the printer work again.
    QString comando, resposta, erro;
    // Calls in the order they came, with their arguments as text, for comparison with a whole
    // expected list.
    QStringList chamadas;
};

class PainelTesteECF : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before the move, because f is empty afterwards. The panel then
        // owns the printer and the test keeps only a way to script it.
        auto f = std::make_unique<ECFFalso>();
        ecf = f.get();
        // The settings come through a function that copies tela when called, so a test may change
        // tela after SetUp and the next click sees it.
        painel = new TPainelTesteECF(std::move(f), [this] { return tela; }, nullptr, &dono);
        // These two callbacks stand in for the settings form: one keeps the last model the panel
        // reported, the other each enable or disable request in order.
        painel->modeloEscolhido = [this](int m) { modeloMostrado = m; };
        painel->habilitarForm = [this](bool h) { habilitacoes << h; };
    }

    QWidget dono;
    // Not owned; usable only while the panel, which holds the printer, exists.
    ECFFalso* ecf = nullptr;
    TPainelTesteECF* painel = nullptr;
    TVOZaECFConfiguracao tela;
    // Stays -1 until the panel reports a model, which tells "never reported" from a reported 0.
    int modeloMostrado = -1;
    QList<bool> habilitacoes;
};

TEST_F(PainelTesteECF, ProcurarSemImpressoraMantemALegenda)
{
    // Only the port is set and the model keeps its default, which makes the button search for a
    // printer instead of activating a chosen one.
    tela.Porta = QStringLiteral("/dev/ttyS0");
    RespondedorTeste r;
    r.esperar();
    painel->btAtivar->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Nenhum ECF encontrado."));
    EXPECT_EQ(r.mensagens().at(0).icone, plat::Icone::Informacao);
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Ativar (teste)"));
    // The list ends at the search: when nothing is found, Ativar is not tried.
    EXPECT_EQ(ecf->chamadas, QStringList({QStringLiteral("Configurar"), QStringLiteral("AcharECF 3")}));
    EXPECT_EQ(ecf->configuracao.Porta, QStringLiteral("/dev/ttyS0"));
    // The form is disabled while the search runs and enabled again after it, also when the search
    // finds nothing.
    EXPECT_EQ(habilitacoes, QList<bool>({false, true}));
    EXPECT_EQ(modeloMostrado, -1);  // nothing found: the screen's choice stays

    // Found: activated with the model it answered, the log made readable.
    ecf->achado = true;
    painel->btAtivar->click();
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Desativar (teste)"));
    EXPECT_EQ(modeloMostrado, 3);
    EXPECT_EQ(painel->lbStatus->text(), QStringLiteral("Status: Livre"));
    // The fake's command ends in the escape character, shown as "#" and its decimal code: 0x1b
    // becomes "#27".
    EXPECT_EQ(painel->lbUltimoComando->text(), QStringLiteral("Último comando: Ativar#27"));
    // One exchange is the command, the answer and a dashed line. The answer's CR LF becomes
    // "#13#10" and does not break the line; the escape character is not shown in this log.
    EXPECT_EQ(painel->mmResposta->toPlainText(),
              QStringLiteral("Ativar\nOK#13#10\n- - - - - - - - - - - - - - - - - - - - - - -"));
    // The button now deactivates. The state is then read and throws, yet the caption still goes
    // back: an unreadable state is reported in the label and the log and does not undo the
    // deactivation.
    ecf->estadoIlegivel = true;
    painel->btAtivar->click();
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Ativar (teste)"));
    EXPECT_EQ(painel->lbStatus->text(), QStringLiteral("Status: Falha ao ler"));
    EXPECT_TRUE(painel->mmResposta->toPlainText().endsWith(QStringLiteral("**** Falha ao ler ESTADO do ECF ****")));
}

TEST_F(PainelTesteECF, ReducaoZListadaEEfetuada)
{
    // Set directly, without a click on the activation button, so chamadas holds only what this
    // test causes.
    ecf->ativo = true;
    TVOZaECFDadosReducaoZ& d = ecf->dados;
    d.NumSerie = QStringLiteral("BE0123456789");
    d.Contadores = {{QStringLiteral("COO"), 1234}, {QStringLiteral("CRZ"), 56}};
    // Shown in the Brazilian form with two decimals: 1234.5 becomes "1.234,50", with a point for
    // thousands and a comma for decimals.
    d.VendaBruta = plat::Decimal::deTexto(u"1234.5");
    // One tax row in the order index, type, rate and value, listed as "01 T 12,00% 100,00".
    d.ICMS = {{QStringLiteral("01"), QStringLiteral("T"), plat::Decimal::deTexto(u"12"), plat::Decimal::deTexto(u"100")}};
    d.TotalTroco = plat::Decimal::deTexto(u"3.25");
    d.Bruto = QStringLiteral("RAW");
    painel->btLerRZ->click();
    // Compared line by line; value(1) gives an empty string if the listing is too short, so the
    // test fails there instead of asserting inside Qt. The spaces that align the colons are part
    // of the expected text.
    const QStringList l = painel->mmReducaoZ->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(l.value(1), QStringLiteral("Numero Série       : BE0123456789"));
    EXPECT_TRUE(l.contains(QStringLiteral("{ REDUÇÃO Z }")));
    EXPECT_TRUE(l.contains(QStringLiteral("COO            : 1234")));
    EXPECT_TRUE(l.contains(QStringLiteral("Venda Bruta           : 1.234,50")));
    EXPECT_TRUE(l.contains(QStringLiteral("01 T 12,00% 100,00")));
    EXPECT_TRUE(l.contains(QStringLiteral("Total Troco : 3,25")));
    // The printer's raw text closes the listing, between two marker lines.
    EXPECT_EQ(l.mid(l.size() - 3), QStringList({QStringLiteral("********  Retorno sem tratamento INICIO  ********"),
                                                QStringLiteral("RAW"),
                                                QStringLiteral("********  Retorno sem tratamento FIM  ********")}));

    // Free: asked first; "No" issues nothing.
    RespondedorTeste r;
    // Answers "No" to the next question. The fake starts in the free state, and that state makes
    // the panel ask.
    r.responderProxima(false);
    painel->btReducaoZ->click();
    EXPECT_FALSE(ecf->chamadas.contains(QStringLiteral("ReducaoZ")));
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("A Redução Z vai bloquear o ECF até o próximo dia útil. "
                                                         "Confirma a geração da Redução Z?"));
    // "Requer Z": reduced without a question.
    ecf->estado = TEstadoServicosECF::estRequerZ;
    painel->btReducaoZ->click();
    EXPECT_TRUE(ecf->chamadas.contains(QStringLiteral("ReducaoZ")));
    // Still the one question from before: the second click added none.
    EXPECT_EQ(r.mensagens().size(), 1);
    EXPECT_TRUE(painel->mmResposta->toPlainText().contains(QStringLiteral("Reduçao Z")));
}

TEST_F(PainelTesteECF, InativoEErroDoProcedimento)
{
    RespondedorTeste r;
    // Each procedure button must refuse with the same message. The recorded messages are cleared
    // in every round, so a size of 1 means exactly one message for this button.
    for (QPushButton* b : {painel->btLX, painel->btLMFC, painel->btLMFS, painel->btArqMF, painel->btReducaoZ,
                           painel->btLerRZ}) {
        r.limpar();
        r.esperar();
        b->click();
        ASSERT_EQ(r.mensagens().size(), 1) << b->text().toStdString();
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("ECF não está ativo!"));
    }
    // The check for an active printer comes before the work: none of the six buttons reached a
    // logged call.
    EXPECT_TRUE(ecf->chamadas.isEmpty());

    ecf->ativo = true;
    // A procedure that throws gives the operator a general message, while the printer's own text
    // goes to the log.
    ecf->erro = QStringLiteral("Impressora sem papel");
    r.limpar();
    r.esperar();
    painel->btLX->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Erro ao completar o procedimento!"));
    EXPECT_TRUE(painel->mmResposta->toPlainText().contains(QStringLiteral("Erro: Impressora sem papel")));

    // The readings for the period into a file, the Cotepe format for LMFC only.
    ecf->erro.clear();
    painel->edInicio->setDate(QDate(2026, 12, 1));
    painel->edFim->setDate(QDate(2026, 12, 18));
    painel->ckGerarArquivo->setChecked(true);
    painel->ckCotepe->setChecked(true);
    // Takes the place of the file dialog and picks the path by the default extension asked for:
    // "mf" for the binary file, text for the readings. The handler is global, so the previous one
    // is kept and put back after the clicks; otherwise later tests would get these paths.
    const auto anterior = plat::DefinirManipuladorArquivo([](const plat::PedidoArquivo& p) {
        return p.extensaoPadrao == QLatin1String("mf") ? QStringLiteral("/tmp/x.mf") : QStringLiteral("/tmp/x.txt");
    });
    r.limpar();
    // Three clicks, each ending in one success message.
    r.esperar(3);
    painel->btLMFC->click();
    painel->btLMFS->click();
    painel->btArqMF->click();
    plat::DefinirManipuladorArquivo(anterior);
    // mid(1) skips the failed "LX", which was logged before it threw. With the Cotepe box ticked,
    // LMFC uses that format and LMFS still writes its mirror.
    EXPECT_EQ(ecf->chamadas.mid(1), QStringList({QStringLiteral("LMFC cotepe /tmp/x.txt 01/12/2026-18/12/2026"),
                                                 QStringLiteral("LMFS espelho /tmp/x.txt 01/12/2026-18/12/2026"),
                                                 QStringLiteral("ArqMF /tmp/x.mf assinado")}));
    ASSERT_EQ(r.mensagens().size(), 3);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Arquivo gerado com sucesso em:\r\n \"/tmp/x.txt\""));
    EXPECT_EQ(r.mensagens().at(2).texto, QStringLiteral("Arquivo MF gerado com sucesso em:\r\n \"/tmp/x.mf\""));
}

// A chosen model whose activation fails: the screen keeps it, whatever model the component reports.
TEST_F(PainelTesteECF, AtivacaoQueFalhaMantemOModeloEscolhido)
{
    // A model already chosen skips the search, so the first step that can fail is Ativar.
    tela.Modelo = 2;
    ecf->modelo = 0;
    ecf->erro = QStringLiteral("Porta COM9 não encontrada");
    RespondedorTeste r;
    r.esperar();
    painel->btAtivar->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    // Activation shows the component's own text, unlike the procedures with their general message.
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Porta COM9 não encontrada"));
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Ativar (teste)"));
    // Still -1: the panel did not report the component's 0, which would have replaced the chosen 2
    // on the screen.
    EXPECT_EQ(modeloMostrado, -1);
}

TEST(PainelTesteECFIndisponivel, ModuloAindaNaoDisponivel)
{
    QWidget dono;
    auto* painel = new TPainelTesteECF(NovoECFIndisponivel(), [] {
        TVOZaECFConfiguracao c;
        c.Modelo = 2;
        return c;
    }, nullptr, &dono);
    // The model combo as the settings form ties it, on Bematech.
    QComboBox modelos;
    modelos.addItems({QStringLiteral("Procurar"), QStringLiteral("NaoFiscal"), QStringLiteral("Bematech")});
    modelos.setCurrentIndex(2);
    // A real combo box is tied in, so a model reported after the failure would move the selection
    // away from 2 and be caught at the end.
    painel->modeloEscolhido = [&modelos](int m) { modelos.setCurrentIndex(m); };
    RespondedorTeste r;
    r.esperar();
    painel->btAtivar->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Módulo ainda não disponível nesta versão."));
    EXPECT_EQ(painel->btAtivar->text(), QStringLiteral("Ativar (teste)"));
    EXPECT_EQ(modelos.currentIndex(), 2);
}


// The four PAF-ECF reports' buttons: usable only while the component is active, each with the
// settings form's own arguments.
TEST_F(PainelTesteECF, RelatoriosPAFSoComOECFAtivo)
{
    // The order matters: the captions and the logged calls below are compared as lists in this
    // sequence.
    const QList<QPushButton*> botoes{painel->btDAVEmitidos, painel->btMeiosPagto, painel->btIdentificacaoPAF,
                                     painel->btConfiguracoesPAF};
    QStringList textos;
    for (QPushButton* b : botoes) {
        textos << b->text();
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    }
    EXPECT_EQ(textos, QStringList({QStringLiteral("DAV Emitidos"), QStringLiteral("Meios Pagto."),
                                   QStringLiteral("Identificação PAF-ECF"), QStringLiteral("Configurações do PAF-ECF")}));

    // With a model chosen the click activates at once; with the default one it would search, find
    // nothing and leave the buttons disabled.
    tela.Modelo = 1;
    painel->btAtivar->click();
    // Drops the calls made by the activation, so the list below holds only the four reports.
    ecf->chamadas.clear();
    for (QPushButton* b : botoes) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
        b->click();
    }
    // The final number in each entry is the integer argument: 0 for the first three reports and 1
    // for the settings report. The periods are fixed texts and not the dates chosen on the panel.
    EXPECT_EQ(ecf->chamadas, QStringList({QStringLiteral("DAVEmitidos REFERENCIA: 00/00/0000 A 00/00/0000 0"),
                                          QStringLiteral("MeiosPagamento PERIODO DE 01/01/2000 A 31/12/2000 0"),
                                          QStringLiteral("IdentificacaoPafECF 0"),
                                          QStringLiteral("ParametrosConfiguracao X 1")}));
    // a report that fails is shown and logged as any other procedure
    ecf->erro = QStringLiteral("Papel acabou");
    RespondedorTeste r;
    r.esperar();
    painel->btMeiosPagto->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Erro ao completar o procedimento!"));
    EXPECT_TRUE(painel->mmResposta->toPlainText().contains(QStringLiteral("Erro: Papel acabou")));

    // Needed before the click: Desativar also goes through chamar(), would throw, and would leave
    // the component active.
    ecf->erro.clear();
    painel->btAtivar->click();
    for (QPushButton* b : botoes)
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

}  // namespace
