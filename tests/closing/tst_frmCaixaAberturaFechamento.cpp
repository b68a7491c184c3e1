// Opening and closing a cash register on the real database: the refusals of the creation with their
// exact messages, the rows an opening writes, the counted-amounts list and the closing's update, the
// contingency question, the mail and the voucher, two terminals opening and closing at once, and the
// voucher's exact text.
#include <CaminhosTeste.h>
#include <Dourado.h>
#include "CaixaOperacoes.h"
#include "FixtureCaixa.h"
#include "NFCeContingencia.h"
#include "PostagensVenda.h"
#include "frmCaixaAberturaFechamento.h"
#include "frmCaixaDigitaValor.h"
#include "frmCaixaLancaMovimento.h"
#include "frmCaixaStatus.h"

#include <TamanhoTela.h>
#include <Abortou.h>
#include <DecimalTeste.h>
#include <ImpressoraTCP.h>
#include <Teclado.h>
#include <VOZaPosPrinter.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>

// Checks the opening and closing of a cash register at three depths: the real forms driven by
// clicks and keys, the functions AbrirCaixa and FecharCaixa called from competing threads, and
// plain calculations such as SomarContados. A form test seeds rows, sets who authorises, creates
// the form through criar, which may already abort, then confirms and compares rows, messages and
// recorded previews or report calls. Authorisation, clock and recorders come from the base fixture
// and are set before the step that uses them. PrintTo is in the global namespace, like QString, so
// that GoogleTest finds it and prints readable text.
static void PrintTo(const QString& s, std::ostream* o)
{
    *o << '"' << s.toStdString() << '"';
}

using testsupport::D;

namespace {

// A resend of the contingency NFC-e that answers as scripted and records what it was given.
class ConsVendaSATFalso : public caixa::IEnvioNFCeContingencia {
public:
    // The answer given to the closing screen; a test sets it to false to provoke the question
    // about going on.
    bool resultado = true;
    // Sale ids pile up over successive calls and are not cleared, so a test compares them right
    // after the call it cares about.
    QList<int> vendas;
    int chamadas = 0;
    bool EnviaNFCeContingencia(QWidget*, const QList<caixa::TVendaContingencia>& dsVendas, int& qtde_notas) override
    {
        ++chamadas;
        for (const auto& v : dsVendas)
            vendas << v.id_venda;
        // The count covers the sales received even when resultado is false, so a scripted failure
        // still reports a number of notes.
        qtde_notas = int(dsVendas.size());
        return resultado;
    }
};

}  // namespace

class CaixaAberturaFechamento : public CaixaTeste {
protected:
    // Builds the form and runs its show step, as opening the screen would. Tests that expect a
    // refusal wrap this call in Aborta, since the refusal interrupts the creation; the unique_ptr
    // then frees a form that was already built.
    std::unique_ptr<TfrmCaixaAberturaFechamento> criar(const QString& tipo)
    {
        auto f = std::make_unique<TfrmCaixaAberturaFechamento>(nullptr, tipo);
        f->executarFormShow();
        return f;
    }

    // A snapshot of the registers as id:situation:terminal in id order, for example "1:4:"
    // followed by the computer name, or an empty text with no rows. The coalesce on terminal
    // matters: in SQL a null in the concatenation would make the whole entry null and string_agg
    // would drop that register from the snapshot.
    QString caixas()
    {
        return banco->valor(QStringLiteral(
            "select coalesce(string_agg(id_caixa || ':' || id_situacao || ':' || coalesce(terminal, ''), ' ' order by id_caixa), '') "
            "from caixa"));
    }
};

// Every refusal of the creation, with its exact message, and nothing written by any of them.
TEST_F(CaixaAberturaFechamento, CriacaoRecusadaComAMensagemDeCadaCaso)
{
    const QString aberto = QStringLiteral("O caixa já encontra-se aberto!");
    const QString semCaixa = QStringLiteral("Não existe caixa aberto para o usuário Usuário CAIXA!");
    const QString soAbertura = QStringLiteral("Não é possível fechar o caixa, somente o usuário de abertura tem permissão "
                                              "para fechar!\r\nUsuário de abertura: Usuário GERENTE");
    // The line for sale 10 ends in a space. It stays when the line of sale 11 follows and is gone
    // when sale 10 closes the message, which is why the single-sale case uses trimmed().
    const QString vendaMesa = QStringLiteral("Venda: 10 | Resp.: Usuário CAIXA | Tipo: Mesa | Valor: R$ 25,50 ");
    const QString vendaComanda = QStringLiteral("Venda: 11 | Resp.: Usuário CAIXA | Tipo: Comanda | Valor: R$ 1234,00");
    const QString emAberto = QStringLiteral("Não é possivel fechar este caixa pois existem vendas em aberto :\r\n");
    const QString pagas = QStringLiteral("Não é possivel fechar este caixa pois existem vendas em aberto que já "
                                         "receberam pagamento (pagamento parcial):\r\n");
    const struct {
        const char* nome;
        // "A" in either case opens; the "X" case shows that another letter is handled as a
        // closing.
        const char* tipo;
        // Steps are separated by semicolons. The words caixa1, venda10, venda11 and concluidas are
        // shorthands handled in the loop; other steps run as SQL, so a statement must not hold a
        // semicolon inside a literal.
        const char* preparo;  // SQL run first
        // Who answers the authorisation prompt. GERENTE/G2 is user 2, so the same rows can be
        // refused to one person and accepted from another.
        const char* supervisor;
        QString mensagem;     // empty: created
    } casos[] = {
        {"abertura com caixa aberto neste terminal", "A", "caixa1", "CAIXA/C1", aberto},
        {"abertura em minúscula com caixa aberto", "a", "caixa1", "CAIXA/C1", aberto},
        {"usuário com caixa aberto em CX2", "A", "update caixa set terminal = 'CX2' where id_caixa = 1", "CAIXA/C1",
         QStringLiteral("O usuário já possui um caixa aberto no terminal CX2 !")},
        {"outro usuário abre neste terminal", "A", "update caixa set terminal = 'CX2' where id_caixa = 1", "GERENTE/G2", {}},
        {"fechamento sem caixa aberto", "F", "delete from caixa", "CAIXA/C1", semCaixa},
        {"qualquer letra fecha", "X", "delete from caixa", "CAIXA/C1", semCaixa},
        {"só quem abriu fecha", "F", "update caixa set id_usuario = 2", "CAIXA/C1", soAbertura},
        {"quem abriu fecha", "F", "update caixa set id_usuario = 2", "GERENTE/G2", {}},
        {"outro usuário com a empresa permitindo", "F",
         "update caixa set id_usuario = 2; update empresas set b_permite_fechamento_caixa_outro_usuario = true",
         "CAIXA/C1", {}},
        {"venda aberta bloqueia", "F", "venda10", "CAIXA/C1", emAberto + vendaMesa.trimmed()},
        {"venda aberta permitida", "F", "venda10; update empresas set b_permite_fechamento_caixa_venda_aberta = true",
         "CAIXA/C1", {}},
        {"venda com antecipado bloqueia mesmo permitida", "F",
         "venda10; venda11; update empresas set b_permite_fechamento_caixa_venda_aberta = true", "CAIXA/C1",
         pagas + vendaMesa + QStringLiteral("\r\n") + vendaComanda},
        {"antecipado permitido", "F",
         "venda10; venda11; update empresas set b_permite_fechamento_caixa_venda_aberta = true, "
         "b_permite_fechamento_caixa_venda_pag_antecipado = true",
         "CAIXA/C1", {}},
        {"antecipado permitido, venda aberta não", "F",
         "venda10; venda11; update empresas set b_permite_fechamento_caixa_venda_pag_antecipado = true", "CAIXA/C1",
         emAberto + vendaMesa + QStringLiteral("\r\n") + vendaComanda},
        {"status 0, 1, 2 e 3 nunca bloqueiam", "F", "concluidas", "CAIXA/C1", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts the database back to the same start for each case. Register items and prepayments
        // go before the registers and sales they refer to, and the three company permissions
        // return to false, so that a case gets just the permissions its own steps grant.
        banco->executar(QStringLiteral("delete from caixaitem; delete from caixa; delete from venda_pag_antecipado; "
                                       "delete from venda; update empresas set b_permite_fechamento_caixa_outro_usuario "
                                       "= false, b_permite_fechamento_caixa_venda_aberta = false, "
                                       "b_permite_fechamento_caixa_venda_pag_antecipado = false"));
        // Each case starts with register 1 opened by user 1 at this terminal. Its steps then move
        // it to CX2, give it to another user or delete it.
        abrirCaixa(1, 1, NomeComputador());
        for (const QString& passo : QString::fromUtf8(c.preparo).split(QLatin1Char(';'))) {
            const QString p = passo.trimmed();
            // Nothing is left to do for caixa1, as the register it names was created just above.
            if (p == QLatin1String("caixa1") || p.isEmpty())
                continue;
            if (p == QLatin1String("venda10")) {
                // Status 8 here and status 21 of sale 11 count as open and block a closing, unlike
                // the statuses 0 to 3 used by concluidas.
                venda(10, "M", 8, "25.50");
            } else if (p == QLatin1String("venda11")) {
                venda(11, "C", 21, "1234.00");
                // Also gives sale 10 a payment, so a case has to list venda10 before venda11. The
                // payments differ in id_situacao, 4 for sale 11 and 2 for sale 10, yet the
                // expected partial-payment message names both sales.
                banco->executar(QStringLiteral("insert into venda_pag_antecipado (id_venda, id_empresa, valor, id_situacao) "
                                               "values (11, 1, 10.00, 4), (10, 1, 5.00, 2)"));
            } else if (p == QLatin1String("concluidas")) {
                venda(20, "B", 0, "1.00");
                venda(21, "M", 1, "1.00");
                venda(22, "M", 2, "1.00");
                venda(23, "M", 3, "1.00");
            } else {
                banco->executar(p);
            }
        }
        // Set before the form exists, because the prompt comes up during its creation.
        autorizar(QString::fromUtf8(c.supervisor));
        // Taken after the preparation steps, so the comparison at the end of the case shows
        // changes made by the creation alone.
        const QString antes = caixas();
        testsupport::RespondedorTeste r;
        r.esperar(c.mensagem.isEmpty() ? 0 : 1);
        std::unique_ptr<TfrmCaixaAberturaFechamento> f;
        // The form is assigned inside the lambda so that an accepted one outlives the call; after
        // a refusal f stays null.
        const bool abortou = testsupport::Aborta([&] { f = criar(QString::fromLatin1(c.tipo)); });
        EXPECT_EQ(abortou, !c.mensagem.isEmpty());
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QStringLiteral(" | ")).toStdString();
        } else {
            ASSERT_EQ(r.mensagens().size(), 1);
            EXPECT_EQ(r.mensagens().at(0).texto, c.mensagem);
            EXPECT_EQ(r.mensagens().at(0).legenda, QStringLiteral("Atenção"));
        }
        // This holds for accepted cases too: creating the form writes nothing to the register, the
        // rows change on confirmation.
        EXPECT_EQ(caixas(), antes);
    }
}

// The warning of the cash screens follows the cash printer's mode, as the settings form says: a queue
// in "Modo gráfico" (and any mode but ESC/POS), the POS printer set up with its port in
// CONF/IMP_CAIXA.xml in "ESC/POS (Serial)". The closing, the withdrawal and the status screen give the
// same warning, and open all the same.
TEST_F(CaixaAberturaFechamento, AvisoDaImpressoraDoCaixaConformeOModo)
{
    const QString semFila = QStringLiteral("O caminho da impressora do caixa não está definido!");
    const QString semPOS = QStringLiteral("A impressora do caixa está no modo ESC/POS, mas não foi configurada: use "
                                          "\"Configurar impressora ESC/POS\" no quadro Caixa da aba Impressão das "
                                          "configurações e clique em \"Ativar\"!");
    // The states of the printer's file: absent, present without a port, complete, and cut off in
    // the middle of its XML.
    enum Arquivo { Nenhum, SemPorta, ComPorta, Ilegivel };
    const struct {
        const char* nome;
        int modo;          // CXMODOIMPCAIXA
        const char* fila;  // CAMIMPCAIXA
        Arquivo arquivo;   // CONF/IMP_CAIXA.xml
        QString aviso;
    } casos[] = {
        {"gráfico com fila", 0, "CAIXA_LASER", Nenhum, {}},
        {"gráfico sem fila, com a POS configurada", 0, "", ComPorta, semFila},
        {"monitor de produção com fila", 2, "CAIXA_LASER", Nenhum, {}},
        {"ESC/POS configurada, sem fila", 1, "", ComPorta, {}},
        {"ESC/POS sem porta", 1, "CAIXA_LASER", SemPorta, semPOS},
        {"ESC/POS sem arquivo", 1, "CAIXA_LASER", Nenhum, semPOS},
        {"ESC/POS com arquivo ilegível", 1, "", Ilegivel, semPOS},
    };
    abrirCaixa(1, 1, NomeComputador());
    // The register was put straight into the database, so the menu has to look it up before the
    // screens below use it.
    menu->carregaCaixaUsuario();
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), c.modo, cfg());
        GravarConfigTexto(QStringLiteral("CAMIMPCAIXA"), QString::fromLatin1(c.fila), cfg());
        // The settings are written one key at a time, so an old file would leak into the next
        // case. Without the removal, the case "ESC/POS sem porta" would still find the PORTA
        // written by the case before it and no warning would appear.
        QFile::remove(arquivo);
        if (c.arquivo == Ilegivel) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Two elements are opened and neither is closed, so the file exists but cannot be
            // parsed as XML.
            f.write("<DATAPACKET Version=\"2.0\"><ROWDATA>");
        } else if (c.arquivo != Nenhum) {
            // Model and columns are written in both remaining states; PORTA alone separates them.
            // A file without it must give the same warning as no file at all in ESC/POS mode.
            GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppEscPosEpson), arquivo);
            GravarConfigInteiro(QStringLiteral("COLUNAS"), 48, arquivo);
            if (c.arquivo == ComPorta)
                GravarConfigTexto(QStringLiteral("PORTA"), QStringLiteral("TCP:192.168.0.50:9100"), arquivo);
        }
        // The rule is checked on its own first, for each case including the unreadable file,
        // before the screens that show its result.
        EXPECT_EQ(caixa::AvisoImpressoraCaixa(cfg(), arquivo), c.aviso);
        if (c.arquivo == Ilegivel)
            continue;  // the status screen reads the file's width, and tells what is wrong with it

        testsupport::RespondedorTeste r;
        // Three screens are created below and each gives the warning once, hence three equal texts
        // or none. The withdrawal and the status screen are merely constructed, so their warning
        // has to come from the constructor and not from a show step.
        r.esperar(c.aviso.isEmpty() ? 0 : 3);
        const auto fechamento = criar(QStringLiteral("F"));
        TfrmCaixaLancaMovimento retirada(nullptr, QStringLiteral("S"));
        TfrmCaixaStatus status(menu.get());
        const QStringList avisos = c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso, c.aviso, c.aviso};
        EXPECT_EQ(r.textos(), avisos);
    }
}

// The status screen's right comes first at a closing: without it nothing is asked and nothing is
// written; a refused authorisation ends silently.
TEST_F(CaixaAberturaFechamento, FechamentoSemDireitoAoCaixaRecusadoNaCriacao)
{
    abrirCaixa(1, 1, NomeComputador());
    // Takes away the right to the cash screen itself, while the register stays open and belongs to
    // this same user.
    banco->executar(QStringLiteral("update usuarios set b_acesso_caixa = false where usu_001 = 1"));
    {
        testsupport::RespondedorTeste r;
        r.esperar();
        EXPECT_TRUE(testsupport::Aborta([&] { criar(QStringLiteral("F")); }));
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Acesso negado para o usuário Usuário CAIXA!"));
        // The refusal comes before the authorisation prompt: no right was asked for.
        EXPECT_TRUE(prompts.isEmpty());
        r.esperar();
        // The calling function turns the interrupted creation into a result of 0, so its caller
        // sees no exception. The message list keeps growing, and the second refusal makes it 2.
        EXPECT_EQ(ExecutarCaixaAberturaFechamento(nullptr, QStringLiteral("F")), 0);
        EXPECT_EQ(r.mensagens().size(), 2);
    }
    // Both refused attempts left the register open, in situation 4.
    EXPECT_EQ(caixas(), QStringLiteral("1:4:") + NomeComputador());
    // The opening does not need it; a cancelled prompt ends it with no message.
    banco->executar(QStringLiteral("delete from caixaitem; delete from caixa"));
    autorizar(QString());
    testsupport::RespondedorTeste r;
    EXPECT_TRUE(testsupport::Aborta([&] { criar(QStringLiteral("A")); }));
    // The first prompt of this test, as the closings above asked for none. The opening asks for
    // its own right and not for b_acesso_caixa, which user 1 still lacks.
    EXPECT_EQ(prompts, QStringList{QStringLiteral("b_acesso_abertura_caixa")});
    EXPECT_EQ(ExecutarCaixaAberturaFechamento(nullptr, QStringLiteral("A")), 0);
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_TRUE(caixas().isEmpty());
}

// An opening typed on the keypad: the register row, its item 1, Projeto and the voucher's preview.
TEST_F(CaixaAberturaFechamento, AberturaEFechamentoCabemNasTelas)
{
    autorizar(QStringLiteral("GERENTE/G2"));
    {
        // The opening form is created while no register exists and is destroyed at the end of this
        // block, before the register needed by the closing form is inserted.
        auto f = criar(QStringLiteral("A"));
        // The names of the parts that do not fit are joined and compared with an empty text, so a
        // failure lists the offending parts instead of just a count.
        for (const QSize& tela : {testsupport::Tela1366, testsupport::Tela1024})
            EXPECT_EQ(testsupport::NaoCabe(f.get(), tela).join(QLatin1Char('\n')).toStdString(), "") << tela.width();
    }
    abrirCaixa(1, 1, NomeComputador());
    autorizar(QStringLiteral("CAIXA/C1"));
    auto f = criar(QStringLiteral("F"));
    for (const QSize& tela : {testsupport::Tela1366, testsupport::Tela1024})
        EXPECT_EQ(testsupport::NaoCabe(f.get(), tela).join(QLatin1Char('\n')).toStdString(), "") << tela.width();
}

TEST_F(CaixaAberturaFechamento, AberturaGravaOCaixaESeuItemUm)
{
    abrirCaixa(7, 3, QStringLiteral("CX9"));  // another register: the new key is the company's largest + 1
    // Register 7 is closed but still counts for the numbering: 7 + 1 gives the 8 looked up in the
    // queries below.
    banco->executar(QStringLiteral("update caixa set id_situacao = 1 where id_caixa = 7"));
    autorizar(QStringLiteral("GERENTE/G2"));
    auto f = criar(QStringLiteral("A"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ABERTURA DE CAIXA"));
    EXPECT_EQ(f->edUsuario->text(), QStringLiteral("Usuário GERENTE"));
    EXPECT_EQ(f->edDataHora->text(), QStringLiteral("14/12/2026 09:30"));
    // The fixture's clock stands at 09:30, and hour 9 falls in period 0, the morning.
    EXPECT_EQ(f->cbPeriodo->currentText(), QStringLiteral("Manhã"));
    EXPECT_TRUE(f->cxGrid1->isHidden());
    EXPECT_FALSE(f->edValorCartao->isEnabled());
    // The keypad buttons write into the focused field, so the form must be shown and active before
    // setFocus can take effect.
    f->show();
    QApplication::setActiveWindow(f.get());
    f->edValorDinheiro->setFocus();
    // A click on the cash edit selects its amount (the second click too, though it lands in the
    // selection), so the first key typed replaces it.
    for (int clique = 0; clique < 2; ++clique) {
        const QPointF meio = QRectF(f->edValorDinheiro->rect()).center();
        for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, meio, f->edValorDinheiro->mapToGlobal(meio), Qt::LeftButton,
                          t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(f->edValorDinheiro, &e);
        }
        // Pending events run before the check, so a selection that the click merely queued is
        // counted as well.
        QCoreApplication::processEvents();
        EXPECT_EQ(f->edValorDinheiro->selectedText(), QStringLiteral("0,00")) << clique;
    }
    f->btNumKey.at(7)->click();
    EXPECT_EQ(f->edValorDinheiro->text(), QStringLiteral("7"));
    f->btNumKey_Limpar->click();
    EXPECT_TRUE(f->edValorDinheiro->text().isEmpty());
    // Step by step: 1, 5 and 9 give 159, the delete key leaves 15, 0 makes 150, and the comma and
    // 5 make 150,5. The register row then stores it as 150.50.
    for (QPushButton* b : {f->btNumKey.at(1), f->btNumKey.at(5), f->btNumKey.at(9), f->btNumKey_Del, f->btNumKey.at(0),
                           f->btNumKey_Virg, f->btNumKey.at(5)})
        b->click();
    EXPECT_EQ(f->edValorDinheiro->text(), QStringLiteral("150,5"));
    // The keypad's Enter moves on, as a typed Enter does.
    f->btNumKey_Enter->click();
    EXPECT_NE(QApplication::focusWidget(), f->edValorDinheiro);
    f->edObservacao->setText(QStringLiteral("troco do dia"));
    // Replaces the period proposed from the clock, index 0, and reappears as periodo_abertura 1 in
    // the row.
    f->cbPeriodo->setCurrentIndex(1);
    testsupport::RespondedorTeste r;
    f->btConfirma->click();
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(f->Tag, 1);
    // The register belongs to user 2, who authorised the opening. Nullable columns go through
    // coalesce because a null would turn the whole concatenated text into null; date and time are
    // checked just for being filled in.
    EXPECT_EQ(banco->valor(QStringLiteral(
                  "select id_caixa || '|' || valor_inicial || '|' || id_usuario || '|' || id_situacao || '|' || "
                  "periodo_abertura || '|' || terminal || '|' || (data_abertura is not null) || '|' || "
                  "(hora_abertura is not null) || '|' || coalesce(id_usuario_fechamento::text, '-') from caixa "
                  "where id_caixa = 8")),
              QStringLiteral("8|150.50|2|4|1|") + NomeComputador() + QStringLiteral("|true|true|-"));
    // The opening amount is itself item 1 of the register, an entry of type E with the typed note
    // and without payment method, classification or sale.
    EXPECT_EQ(banco->valor(QStringLiteral(
                  "select string_agg(item || '|' || tipo_movimento || '|' || valor || '|' || observacao || '|' || "
                  "coalesce(id_formapgto::text, '-') || '|' || coalesce(classificacao, '-') || '|' || "
                  "coalesce(id_venda::text, '-') || '|' || (data is not null) || '|' || (hora is not null), ' ') "
                  "from caixaitem where id_caixa = 8")),
              QStringLiteral("1|E|150.50|troco do dia|-|-|-|true|true"));
    EXPECT_EQ(Projeto.iIDCaixa, 8);
    EXPECT_EQ(Projeto.sUsuarioCaixa, QStringLiteral("Usuário GERENTE"));
    ASSERT_EQ(previas.size(), 1);
    // The voucher receives the amount as text without the trailing zero, 150,5, while the database
    // holds 150.50.
    EXPECT_EQ(previas.at(0).variaveis.value(QStringLiteral("sValorDinheiro")).toString(), QStringLiteral("150,5"));
    EXPECT_EQ(previas.at(0).variaveis.value(QStringLiteral("sTituloRep")).toString(), QStringLiteral("ABERTURA DE CAIXA"));
    EXPECT_TRUE(relatorios.chamadas.isEmpty());
}

// The counted list of a register with every kind of movement, with the company's flag off and on; the
// amount dialog, a cell typed on the keypad, a cell that is no number; the 18 values of the update.
TEST_F(CaixaAberturaFechamento, ListaContadaEAtualizacaoDoFechamento)
{
    abrirCaixa(1, 1, NomeComputador());
    venda(1, "M", 1, "120.00");
    venda(2, "B", 2, "99.00");
    // Cash ends at 63.00: 30 + 99 - 99 from the sales, + 50 from the supply, - 20 from the S entry
    // with class D and + 3 from the one with class C. The other methods have a single entry each,
    // except method 21, whose 12 in and 12 out leave a row with 0.00 in the list.
    item("E", "V", 1, "30.00", 1);
    item("E", "V", 4, "40.00", 1);
    item("E", "V", 14, "15.00", 1);
    item("E", "V", 7, "20.00", 1);
    item("E", "V", 20, "10.00", 1);
    item("E", "V", 2, "5.00", 1);
    item("E", "V", 1, "99.00", 2);  // a sale cancelled in the register, with its reversal
    item("S", "E", 1, "99.00", 2);
    item("E", "S", 21, "12.00");    // a supply and a withdrawal that cancel out
    item("S", "R", 21, "12.00");
    item("E", "S", 1, "50.00");
    item("S", "D", 1, "20.00");
    item("E", "C", 1, "3.00");
    // Writes each row as method=counted/recorded, so that one comparison covers the order of the
    // list and both amounts.
    const auto linhas = [](const TfrmCaixaAberturaFechamento& f) {
        QStringList r;
        for (const auto& m : f.cdsMovimentosForma)
            r << QStringLiteral("%1=%2/%3").arg(m.desc_forma, m.total_forma.paraTexto(), m.total_forma_db.paraTexto());
        return r.join(QStringLiteral(" "));
    };
    {
        auto f = criar(QStringLiteral("F"));
        // With the company's flag off, the counted amounts start at zero although the recorded
        // ones are already loaded.
        EXPECT_EQ(linhas(*f), QStringLiteral("CARTAO LOJA=0.00/15.00 CHEQUE=0.00/5.00 DINHEIRO=0.00/63.00 "
                                             "DINHEIRO 2=0.00/0.00 MASTER CREDITO=0.00/40.00 PIX=0.00/10.00 "
                                             "VISA DEBITO=0.00/20.00"));
        EXPECT_EQ(f->edValorDinheiro->text(), QStringLiteral("0,00"));
    }
    banco->executar(QStringLiteral("update empresas set b_buscar_valores_fechamento_caixa = true"));
    autorizar(QStringLiteral("CAIXA/C1"));
    // The clock is moved before the form is created because the period is proposed then: hour 12
    // is the first of the afternoon.
    relogio.definir(QDateTime(QDate(2026, 12, 14), QTime(12, 10)));
    auto f = criar(QStringLiteral("F"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("FECHAMENTO DE CAIXA"));
    EXPECT_EQ(f->cbPeriodo->currentText(), QStringLiteral("Tarde"));
    EXPECT_EQ(linhas(*f), QStringLiteral("CARTAO LOJA=15.00/15.00 CHEQUE=5.00/5.00 DINHEIRO=63.00/63.00 "
                                         "DINHEIRO 2=0.00/0.00 MASTER CREDITO=40.00/40.00 PIX=10.00/10.00 "
                                         "VISA DEBITO=20.00/20.00"));
    // 75,00 adds CARTAO LOJA 15, MASTER CREDITO 40 and VISA DEBITO 20. The cheque and the PIX are
    // not part of the card group.
    EXPECT_EQ(f->edValorCartao->text(), QStringLiteral("75,00"));
    // 12,50 typed in the amount dialog replaces the row's amount.
    int dialogos = 0;
    // Stands in for a person at the amount dialog. It starts from an accumulated 0,00 and not from
    // the row's 63.00, so confirming 12,50 leaves the row at 12.50 and not at 75.50.
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmCaixaDigitaValor"), [&dialogos](QDialog* d) {
        ++dialogos;
        auto* v = static_cast<TfrmCaixaDigitaValor*>(d);
        EXPECT_EQ(v->lbForma->text(), QStringLiteral("DINHEIRO"));
        EXPECT_EQ(v->lbValorAcumulado->text(), QStringLiteral("Valor Acumulado: R$ 0,00"));
        v->edValor->setText(QStringLiteral("12,50"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_TRUE(v->edValorKeyDown(&enter));
        EXPECT_EQ(v->lbValorAcumulado->text(), QStringLiteral("Valor Acumulado R$ 12,50"));
        return v->result();
    });
    // Rows are numbered in the order of the list above: 1 is CHEQUE, 2 is DINHEIRO and 4 is MASTER
    // CREDITO. Column 1 holds the counted amount.
    f->cxGrid1DBTableView1CellDblClick(2, 0);  // "Forma" does nothing
    EXPECT_EQ(dialogos, 0);
    f->cxGrid1DBTableView1CellDblClick(2, 1);
    EXPECT_EQ(dialogos, 1);
    EXPECT_EQ(f->edValorDinheiro->text(), QStringLiteral("12,50"));
    // A cell that is no number keeps its amount.
    f->cdsMovimentosFormaAfterPost(4, QStringLiteral("quarenta"));
    EXPECT_EQ(f->cdsMovimentosForma.at(4).total_forma, D("40.00"));
    // The cheque typed on the keypad into the focused grid: the first key starts editing the cell,
    // Enter posts it.
    f->show();
    // As in the opening test, the keypad acts on the focused widget, so the form is activated and
    // the cheque's amount cell made current first.
    QApplication::setActiveWindow(f.get());
    f->cxGrid1->setFocus();
    f->cxGrid1->setCurrentCell(1, 1);
    for (QPushButton* b : {f->btNumKey.at(7), f->btNumKey_Virg, f->btNumKey.at(5), f->btNumKey_Enter})
        b->click();
    // The grid posts the edited cell from its event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->cdsMovimentosForma.at(1).total_forma, D("7.50"));
    EXPECT_EQ(f->edValorCheque->text(), QStringLiteral("7,50"));
    // The recorder answers the totals request with this single row, which becomes the one record
    // of the preview checked below.
    relatorios.totais = {{QStringLiteral("DINHEIRO"), QStringLiteral("E"), QStringLiteral("Mesa"), D("30.00")}};
    testsupport::RespondedorTeste r;
    f->btConfirma->click();
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(f->Tag, 1);
    // The counted columns hold what was typed: 12.50 cash, 7.50 cheque, 75.00 card and the PIX
    // 10.00 under others. The 15.00 of CARTAO LOJA is in the card sum but in no brand column.
    // valor_total does not follow the count: the list's recorded amounts add up to 153.00, and
    // 253.00 is 100.00 above that, whatever was typed.
    EXPECT_EQ(banco->valor(QStringLiteral(
                  "select id_situacao || '|' || valor_total || '|' || valor_informado_dinheiro || '|' || "
                  "valor_informado_cartao || '|' || valor_informado_cheque || '|' || valor_informado_outros || '|' || "
                  "periodo_fechamento || '|' || id_usuario_fechamento || '|' || valor_informado_mastercredito || '|' || "
                  "valor_informado_visacredito || '|' || valor_informado_masterdebito || '|' || "
                  "valor_informado_visadebito || '|' || valor_informado_elocredito || '|' || valor_informado_elodebito "
                  "|| '|' || valor_informado_diners || '|' || valor_informado_american || '|' || valor_informado_hiper "
                  "|| '|' || valor_informado_amex || '|' || (data_fechamento is not null) || '|' || "
                  "(hora_fechamento is not null) from caixa where id_caixa = 1")),
              QStringLiteral("1|253.00|12.50|75.00|7.50|10.00|1|1|40.00|0.00|0.00|20.00|0.00|0.00|0.00|0.00|0.00|0.00|"
                             "true|true"));
    // Closing also clears the program's current register; the opening test sees the new id in the
    // same field.
    EXPECT_EQ(Projeto.iIDCaixa, 0);
    EXPECT_EQ(relatorios.chamadas, QStringList{QStringLiteral("totais 1")});
    ASSERT_EQ(previas.size(), 1);
    EXPECT_EQ(previas.at(0).registros.size(), 1);
    EXPECT_EQ(previas.at(0).variaveis.value(QStringLiteral("sValorCheque")).toString(), QStringLiteral("7,5"));
}

// The counted groups and brands: key 14 counts in the card group only.
TEST(CaixaOperacoes, GruposEBandeiras)
{
    const auto linha = [](int sfi, int id, const char* v) {
        caixa::TMovimentoForma m;
        m.sfi_codigo = sfi;
        m.ID_FormaPagamento = id;
        m.total_forma = D(v);
        return m;
    };
    // Codes 1 and 2 go to cash and cheque, codes 3 and 4 both to card, 2 + 3 + 4 + 5 + 6 = 20, and
    // the codes 11 and 0 to others, 7 + 8 = 15.
    const caixa::TTotaisContados t = caixa::SomarContados(
        {linha(1, 1, "10"), linha(2, 2, "1"), linha(3, 4, "2"), linha(3, 13, "3"), linha(4, 9, "4"), linha(3, 14, "5"),
         linha(4, 3, "6"), linha(11, 5, "7"), linha(0, 6, "8")});
    EXPECT_EQ(t.dinheiro, D("10"));
    EXPECT_EQ(t.cheque, D("1"));
    EXPECT_EQ(t.cartao, D("20"));
    EXPECT_EQ(t.outros, D("15"));
    // Position i stands for payment method i + 4: method 4 lands at 0, method 9 at 5 and method 13
    // at 9. Methods 3 and 14 fall outside that range, so 11 of the card group's 20 has no brand.
    const char* esperado[] = {"2", "0", "0", "0", "0", "4", "0", "0", "0", "3"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(t.bandeiras[std::size_t(i)], D(esperado[i])) << caixa::ColunasBandeiras()[std::size_t(i)];
}

TEST(CaixaOperacoes, PeriodoPelaHora)
{
    // Hours 6 to 11 are period 0, hours 12 to 18 period 1, and the rest period 2, which runs
    // across midnight. The borders to keep are 5/6, 11/12 and 18/19: 18 still belongs to the
    // afternoon.
    const int esperado[24] = {2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(caixa::PeriodoDaHora(h), esperado[h]) << h;
}

// The contingency resend: a failure asks whether to go on; No writes nothing, Yes closes, mails the
// summary and prints the detailed printout when the company asks for it.
TEST_F(CaixaAberturaFechamento, ContingenciaEmailEDetalhado)
{
    abrirCaixa(1, 1, NomeComputador());
    Projeto.MailHost = QStringLiteral("127.0.0.1");
    Projeto.MailPort = 1;  // nobody listens: the mail fails quietly and the PDF goes
    venda(5, "M", 1, "10.00");
    // The sale needs the fiscal type, the contingency mark and a key to look like a note still
    // waiting to be sent.
    banco->executar(QStringLiteral("update venda set tipofiscal = 'NFCE', nfce_contingencia = true, ven_038 = 'K5' "
                                   "where ven_001 = 5; update empresas set b_fechamento_imprimir_detalhado = true"));
    // Two entries point to the same sale, and the resend must still receive sale 5 once, as the
    // check on sat.vendas shows.
    item("E", "V", 1, "10.00", 5);
    item("E", "V", 1, "1.00", 5);
    GravarConfigLogico(QStringLiteral("CKFECHAMENTOCAIXAEMAIL"), true, cfg());
    GravarConfigTexto(QStringLiteral("EDEMAILFECHAMENTOCAIXA"), QStringLiteral("a@x.com,b@x.com"), cfg());
    ConsVendaSATFalso sat;
    sat.resultado = false;
    // The registration keeps a pointer to a local object, so it is undone further down, before sat
    // goes out of scope.
    caixa::DefinirEnvioNFCeContingencia(&sat);
    const QString pergunta = QStringLiteral("Houve problemas ao enviar as NFCe's  em contingência! Gostaria de continuar "
                                            "com  o fechamento do caixa mesmo assim?");
    auto f = criar(QStringLiteral("F"));
    {
        testsupport::RespondedorTeste r;
        // Answering No leaves the register in situation 4, and the same form can be confirmed
        // again in the next block.
        r.responderProxima(false);
        f->btConfirmaClick();
        ASSERT_EQ(r.mensagens().size(), 1);
        EXPECT_EQ(r.mensagens().at(0).texto, pergunta);
        EXPECT_EQ(banco->valor(QStringLiteral("select id_situacao from caixa")), QStringLiteral("4"));
        EXPECT_EQ(sat.vendas, QList<int>{5});
    }
    {
        testsupport::RespondedorTeste r;
        // The second confirmation fails to send again, asks once more and closes on Yes. The
        // responder is a new one, so its single message belongs to this attempt.
        r.responderProxima(true);
        f->btConfirmaClick();
        EXPECT_EQ(r.mensagens().size(), 1);
    }
    caixa::DefinirEnvioNFCeContingencia(nullptr);
    EXPECT_EQ(banco->valor(QStringLiteral("select id_situacao from caixa")), QStringLiteral("1"));
    // The PDF for the mail comes first and the detailed printout after it. With that printout
    // chosen there is no request for totals and no voucher preview. The file name carries the
    // clock's date and the register's id.
    EXPECT_EQ(relatorios.chamadas,
              (QStringList{QStringLiteral("pdf 1 Caixa14-12-2026(cod-1).pdf"), QStringLiteral("detalhado 1 data")}));
    EXPECT_TRUE(previas.isEmpty());
    // The mail thread removes the PDF after its failed attempt.
    const QString pdf = plat::CaminhoPrograma(QStringLiteral("tmp/Caixa14-12-2026(cod-1).pdf"));
    // Waits at most 1000 rounds of 10 ms, about 10 seconds, and keeps the event loop running
    // meanwhile. The loop ends as soon as the file is gone.
    for (int i = 0; i < 1000 && QFile::exists(pdf); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_FALSE(QFile::exists(pdf));
}

// Two terminals sharing one register close it at once: one closes it and mails, the other is told and
// writes nothing.
TEST_F(CaixaAberturaFechamento, DoisTerminaisFechandoOMesmoCaixa)
{
    // Both flags matter here: the register was opened at CX2 and by user 1, while the second form
    // is authorised by user 2 at this terminal.
    banco->executar(QStringLiteral("update empresas set b_pdv_coletivo = true, b_permite_fechamento_caixa_outro_usuario = true"));
    abrirCaixa(1, 1, QStringLiteral("CX2"));
    Projeto.MailHost = QStringLiteral("127.0.0.1");
    Projeto.MailPort = 1;
    GravarConfigLogico(QStringLiteral("CKFECHAMENTOCAIXAEMAIL"), true, cfg());
    GravarConfigTexto(QStringLiteral("EDEMAILFECHAMENTOCAIXA"), QStringLiteral("a@x.com"), cfg());
    auto primeiro = criar(QStringLiteral("F"));
    autorizar(QStringLiteral("GERENTE/G2"));
    // Both forms have to exist before the first one confirms. Created afterwards, the second would
    // be refused at once for lack of an open register, and the race on confirmation would not be
    // reached.
    auto segundo = criar(QStringLiteral("F"));
    testsupport::RespondedorTeste r;
    primeiro->btConfirmaClick();
    EXPECT_EQ(primeiro->Tag, 1);
    r.esperar();
    segundo->btConfirmaClick();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Este caixa já foi fechado em outro terminal!"));
    // The losing form stays unconfirmed, and the row keeps user 1, the first to close, as
    // id_usuario_fechamento.
    EXPECT_EQ(segundo->Tag, 0);
    EXPECT_EQ(banco->valor(QStringLiteral("select id_situacao || '|' || id_usuario_fechamento from caixa")),
              QStringLiteral("1|1"));
    // One PDF and one preview in total: the losing terminal neither mails nor prints.
    EXPECT_EQ(relatorios.chamadas.filter(QStringLiteral("pdf")).size(), 1);
    EXPECT_EQ(previas.size(), 1);
    EXPECT_EQ(Projeto.iIDCaixa, 0);

    // The same from two connections at the same moment: exactly one closes.
    banco->executar(QStringLiteral("update caixa set id_situacao = 4"));
    // Holds both threads until each has its connection, so that connecting time does not spread
    // the two closings apart.
    std::latch largada(2);
    std::atomic<int> fechados{0};
    QStringList mensagens;
    // Guards the message list, which both threads append to; the counter is atomic and needs no
    // lock.
    std::mutex m;
    const auto terminal = [&](const QString& nome) {
        // Each thread opens its own connection, so the two closings are separate database sessions
        // that can really compete.
        auto c = banco->novaConexao(nome);
        caixa::TFechamento f;
        f.id_caixa = 1;
        f.id_empresa = 1;
        largada.arrive_and_wait();
        const caixa::TResultadoFechamento res = caixa::FecharCaixa(*c, f);
        fechados += res.fechado ? 1 : 0;
        std::lock_guard<std::mutex> g(m);
        mensagens << res.mensagem;
    };
    std::thread a(terminal, QStringLiteral("TA"));
    std::thread b(terminal, QStringLiteral("TB"));
    a.join();
    b.join();
    EXPECT_EQ(fechados, 1);
    // Either thread may finish first, so the list is sorted: the winner's empty message comes
    // before the refusal.
    mensagens.sort();
    EXPECT_EQ(mensagens, (QStringList{QString(), QStringLiteral("Este caixa já foi fechado em outro terminal!")}));
}

// Two terminals opening at once get distinct registers, each with its item 1; one user on both gets
// one register and the other terminal is told where it is.
TEST_F(CaixaAberturaFechamento, DuasAberturasAoMesmoTempo)
{
    // Opens a register from two threads, T0 for the first user and T1 for the second, and returns
    // both results in that order, whichever finished first.
    const auto abrir = [&](int usuario_a, int usuario_b) {
        std::latch largada(2);
        // Sized before the threads start, so that each writes to its own element and the list
        // never grows while they run. The joins come before the return, so the caller reads
        // finished results.
        QList<caixa::TResultadoAbertura> r(2);
        const auto terminal = [&](int i, int usuario) {
            auto c = banco->novaConexao(QStringLiteral("T%1").arg(i));
            caixa::TAbertura a;
            a.id_empresa = 1;
            a.id_usuario = usuario;
            a.valor_inicial = D("10.00");
            a.terminal = QStringLiteral("T%1").arg(i);
            largada.arrive_and_wait();
            r[i] = caixa::AbrirCaixa(*c, a);
        };
        std::thread x(terminal, 0, usuario_a);
        std::thread y(terminal, 1, usuario_b);
        x.join();
        y.join();
        return r;
    };
    // The outcome of a race varies, so it is repeated five times from an empty table.
    for (int rodada = 0; rodada < 5; ++rodada) {
        banco->executar(QStringLiteral("delete from caixaitem; delete from caixa"));
        const auto r = abrir(1, 2);
        // Compared as a set because either terminal may get number 1. What must hold is that the
        // numbers are 1 and 2, with no repeat and no gap.
        EXPECT_EQ(QSet<int>({r[0].id_caixa, r[1].id_caixa}), QSet<int>({1, 2}));
        EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(id_caixa || ':' || item, ' ' order by id_caixa) from caixaitem")),
                  QStringLiteral("1:1 2:1"));
    }
    banco->executar(QStringLiteral("delete from caixaitem; delete from caixa"));
    const auto r = abrir(3, 3);
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from caixa")), QStringLiteral("1"));
    // The refused opening is the one that returned id 0. The other index, 1 - perdedor, is the
    // winner, and the refusal must name the winner's terminal.
    const int perdedor = r[0].id_caixa == 0 ? 0 : 1;
    EXPECT_EQ(r[1 - perdedor].id_caixa, 1);
    EXPECT_EQ(r[perdedor].mensagem, QStringLiteral("O usuário já possui um caixa aberto no terminal T%1 !").arg(1 - perdedor));
}

// A cash entry racing the closing: posted first, it is in the closing's total; posted after, it is
// refused and nothing is written.
TEST_F(CaixaAberturaFechamento, LancamentoDisputandoOFechamento)
{
    abrirCaixa(1, 1, NomeComputador(), "100.00");
    auto outra = banco->novaConexao(QStringLiteral("venda"));
    // Declared outside the block so that it can be joined after the transaction has ended. Joining
    // inside would wait for a closing that is itself waiting for this transaction.
    std::thread fechamento;
    caixa::TResultadoFechamento resultado;
    {
        plat::Transacao tr(outra.get());
        // The new entry gets number 2, since the opening amount is item 1. It stays uncommitted
        // until confirmar(), and that is what holds the closing back.
        EXPECT_EQ(LancarItemCaixa(1, 1, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 0, 0, 0, QString(),
                                  D("25.00"), outra.get()),
                  2);
        // The thread writes to resultado by reference, so the variable is read after the join and
        // not before.
        fechamento = std::thread([&] {
            auto c = banco->novaConexao(QStringLiteral("fechamento"));
            caixa::TFechamento f;
            f.id_caixa = 1;
            f.id_empresa = 1;
            resultado = caixa::FecharCaixa(*c, f);
        });
        // The closing waits for the sale's transaction (its lock), however long that takes.
        bool esperando = false;
        // Polls for an advisory lock that has been requested and not granted, the sign that the
        // closing is really waiting. The limit is 3000 rounds of 5 ms, about 15 seconds plus the
        // queries.
        for (int i = 0; i < 3000 && !esperando; ++i) {
            esperando = banco->valor(QStringLiteral("select count(*) from pg_locks where not granted and locktype = 'advisory'"))
                        != QLatin1String("0");
            if (!esperando)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // An expectation and not an assertion: returning here would destroy a thread that is still
        // joinable, which ends the whole process.
        EXPECT_TRUE(esperando);
        tr.confirmar();
    }
    fechamento.join();
    EXPECT_TRUE(resultado.fechado);
    // 100.00 from the opening plus the 25.00 committed while the closing waited. A total of 100.00
    // would mean the closing had summed the items before getting its lock.
    EXPECT_EQ(banco->valor(QStringLiteral("select valor_total from caixa")), QStringLiteral("125.00"));
    try {
        // The same call as before, now after the closing, must throw. ADD_FAILURE is reached just
        // when it returns normally.
        LancarItemCaixa(1, 1, QStringLiteral("E"), 0, 0, QStringLiteral("V"), false, 0, 0, 0, QString(), D("5.00"),
                        outra.get());
        ADD_FAILURE() << "posted into a closed register";
    } catch (const ECaixaNaoAberto& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("O caixa 1 não está aberto. Abra um caixa para continuar."));
    }
    // The opening's item and the 25.00 entry; the refused 5.00 left no row.
    EXPECT_EQ(banco->valor(QStringLiteral("select count(*) from caixaitem")), QStringLiteral("2"));
}

// The POS vouchers, byte for byte; an amount longer than its field is printed whole.
TEST(ComprovanteCaixa, TextosDourados)
{
    TComprovanteCaixa c;
    c.data_abertura = QDateTime(QDate(2026, 12, 14), QTime(8, 5));
    c.usuario_abertura = QStringLiteral("Usuário CAIXA");
    c.terminal = QStringLiteral("CX1");
    c.dinheiro = D("150.50");
    // Sixty characters, longer than a 48-column line, so the stored text also fixes how a long
    // note is laid out.
    c.observacao = QString(60, QLatin1Char('o'));
    c.agora = QDateTime(QDate(2026, 12, 14), QTime(8, 6));
    EXPECT_DOURADO(MontarComprovanteCaixa(c), QStringLiteral("caixa_abertura_pos.txt"));
    // The same structure goes on to the closing voucher, so the opening's date, user and terminal
    // are carried over and the closing fields are added.
    c.fechamento = true;
    c.usuario_fechamento = QStringLiteral("Usuário GERENTE");
    c.dinheiro = D("123456789012345678.90");
    c.cartao = D("75.00");
    c.cheque = D("7.50");
    c.outros = D("10");
    c.observacao.clear();
    // The three rows vary the lengths: a short method, a name of 20 characters and an amount in
    // the billions, so a shift of the columns would show in the stored text.
    c.totais = {{QStringLiteral("DINHEIRO"), QStringLiteral("E"), QStringLiteral("Mesa"), D("30.00")},
                {QStringLiteral("MASTER CREDITO LONGO"), QStringLiteral("E"), QStringLiteral("Balcão"), D("123456.78")},
                {QStringLiteral("PIX"), QStringLiteral("E"), QStringLiteral("Delivery"), D("12345678901.00")}};
    c.agora = QDateTime(QDate(2026, 12, 14), QTime(22, 40));
    const QString texto = MontarComprovanteCaixa(c);
    EXPECT_DOURADO(texto, QStringLiteral("caixa_fechamento_pos.txt"));
    EXPECT_TRUE(texto.contains(QStringLiteral("123456,78")));
    c.totais.clear();
    // With no rows the total line is still printed, with 0,00.
    EXPECT_TRUE(MontarComprovanteCaixa(c).contains(QStringLiteral("TOTAL:                               0,00\r\n")));
}

// The amount dialog: Enter and "Confirma" each take the typed amount once; "Cancelar" takes nothing.
TEST_F(CaixaAberturaFechamento, DialogoDoValor)
{
    // The dialog is used directly, without running it modally; Tag and valor_acumulado tell what a
    // caller would receive.
    TfrmCaixaDigitaValor porBotao(nullptr, QStringLiteral("PIX"));
    porBotao.edValor->setText(QStringLiteral("12,50"));
    porBotao.btConfirma->click();
    EXPECT_EQ(porBotao.Tag, 1);
    EXPECT_EQ(porBotao.valor_acumulado, D("12.50"));
    TfrmCaixaDigitaValor cancelado(nullptr, QStringLiteral("PIX"));
    cancelado.edValor->setText(QStringLiteral("3"));
    // The 3 is in the field at that moment, but cancelling leaves the accumulated amount at zero
    // and Tag at 0.
    cancelado.btCancelar->click();
    EXPECT_EQ(cancelado.Tag, 0);
    EXPECT_EQ(cancelado.valor_acumulado, D("0"));
    // A minus sign cannot be typed.
    TfrmCaixaDigitaValor digitado(nullptr, QStringLiteral("PIX"));
    digitado.edValor->clear();
    // Sent as typed text because setText goes past a line edit's validator. The minus is dropped
    // and the rest kept, so -4,25 becomes 4,25.
    plat::EnviarTexto(QStringLiteral("-4,25"), digitado.edValor);
    EXPECT_EQ(digitado.edValor->text(), QStringLiteral("4,25"));
}

// In the POS mode the voucher goes to the cashier's printer, with the status screen's totals.
TEST_F(CaixaAberturaFechamento, ComprovanteNaImpressoraPOS)
{
    abrirCaixa(1, 1, NomeComputador());
    // A printer played by a local TCP listener; its address goes into PORTA below, so the program
    // prints over a real connection.
    testsupport::ImpressoraTCP impressora;
    GravarConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), 1, cfg());
    const QString arquivo = TfrmMenu::ArquivoImpressora(QStringLiteral("CAIXA"));
    GravarConfigInteiro(QStringLiteral("MODELO"), int(TVOZaPosPrinterModelo::ppTexto), arquivo);
    GravarConfigTexto(QStringLiteral("PORTA"), impressora.porta(), arquivo);
    GravarConfigInteiro(QStringLiteral("COLUNAS"), 42, arquivo);
    GravarConfigLogico(QStringLiteral("TRADUZIRTAGS"), true, arquivo);
    GravarConfigLogico(QStringLiteral("CONTROLEPORTA"), true, arquivo);
    GravarConfigInteiro(QStringLiteral("PAGINADECODIGO"), int(TVOZaPosPaginaCodigo::pc1252), arquivo);
    relatorios.totais = {{QStringLiteral("DINHEIRO"), QStringLiteral("E"), QStringLiteral("Mesa"), D("123456.78")}};
    auto f = criar(QStringLiteral("F"));
    testsupport::RespondedorTeste r;
    f->btConfirmaClick();
    EXPECT_TRUE(r.mensagens().isEmpty()) << r.textos().join(QStringLiteral(" | ")).toStdString();
    // Ends the printer's connection before the received jobs are read, so that the voucher is
    // there as one finished job.
    menu->VOZaPosPrinter1->Desativar();
    const QList<QByteArray> t = impressora.trabalhos(1);
    ASSERT_EQ(t.size(), 1);
    // The texts searched for are plain ASCII, which reads the same in Latin-1 and in the code page
    // 1252 set above.
    const QString impresso = QString::fromLatin1(t.first());
    EXPECT_TRUE(impresso.contains(QStringLiteral("FECHAMENTO DE CAIXA"))) << impresso.toStdString();
    // The columns are padded to fill the 42 configured characters, with the amount against the
    // right edge.
    EXPECT_TRUE(impresso.contains(QStringLiteral("DINHEIRO         E  Mesa         123456,78"))) << impresso.toStdString();
    // The voucher went to the printer, so no preview may open as well.
    EXPECT_TRUE(previas.isEmpty());
}

// A supply recorded from the closing screen reads the list again: what was typed before gives way to
// the recorded amounts, the supply included.
TEST_F(CaixaAberturaFechamento, SuprimentoDoFechamentoReleALista)
{
    abrirCaixa(1, 1, NomeComputador());
    // With this flag the list starts from the recorded amounts, here 20.00, which makes a fresh
    // reading visible in the cash field.
    banco->executar(QStringLiteral("update empresas set b_buscar_valores_fechamento_caixa = true"));
    item("E", "S", 1, "20.00");
    menu->carregaCaixaUsuario();
    auto f = criar(QStringLiteral("F"));
    ASSERT_EQ(f->cdsMovimentosForma.size(), 1);
    // Stands for a count typed by hand; it must be lost when the list is read again.
    f->cdsMovimentosFormaAfterPost(0, QStringLiteral("1,00"));
    EXPECT_EQ(f->edValorDinheiro->text(), QStringLiteral("1,00"));
    plat::RegistrarManipuladorModal(QStringLiteral("TfrmCaixaLancaMovimento"), [](QDialog* d) {
        auto* m = static_cast<TfrmCaixaLancaMovimento*>(d);
        EXPECT_EQ(m->lbTipoMovimentoCaixa->text(), QStringLiteral("MOVIMENTO DE CAIXA - SUPRIMENTO"));
        m->edValor->setText(QStringLiteral("10,00"));
        // Chosen by name and not by position, so the test does not depend on the order of the
        // methods in the list.
        m->cbFormapgto->setCurrentIndex(m->cbFormapgto->findText(QStringLiteral("DINHEIRO")));
        m->btConfirmaClick();
        return m->result();
    });
    testsupport::RespondedorTeste r;
    r.esperar();
    f->btEntradaMovimento->click();
    ASSERT_EQ(r.mensagens().size(), 1);
    EXPECT_EQ(r.mensagens().at(0).texto, QStringLiteral("Movimento de caixa inserido com sucesso!"));
    // 20 already recorded plus the new 10. A result of 11,00 would mean the typed 1,00 had been
    // kept and added to.
    EXPECT_EQ(f->edValorDinheiro->text(), QStringLiteral("30,00"));
    // Item 1 is the opening amount and is left out. ES joins the type E with the classification S,
    // so both rows are supplies.
    EXPECT_EQ(banco->valor(QStringLiteral("select string_agg(tipo_movimento || classificacao || valor, ' ' order by item) "
                                          "from caixaitem where item > 1")),
              QStringLiteral("ES20.00 ES10.00"));
}
