/*
 * Posts a withdrawal from, or a supply to, the register that is open for the current user, and
 * prints a receipt when the terminal is set up for it. The constructor checks the permission and
 * the open register first, then fills the lists to suit the direction; a failed check aborts the
 * creation, which ExecutarCaixaLancaMovimento turns into a result of 0. On confirmation the amount
 * is validated, the password asked, the entry written and only then the receipt printed. The
 * direction lives in the two radio buttons and the kind of entry in the category's position, so
 * both must stay in step with the codes chosen in btConfirmaClick.
 */
#include "frmCaixaLancaMovimento.h"

#include "ApoioFormularios.h"
#include "CaixaOperacoes.h"
#include "ConfigArquivo.h"
#include "PostagensVenda.h"
#include "Projeto.h"
#include "Utilitarios.h"
#include "frmMenu.h"


#include <Abortar.h>
#include <VOZaTagProcessor.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <Sql.h>
#include <VOZaPosPrinter.h>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <memory>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// Gives the main window as a reference, so callers need no null test: a missing window ends in an
// exception here.
TfrmMenu& menu()
{
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    return *frmMenu;
}

void informar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

}  // namespace

TfrmCaixaLancaMovimento::TfrmCaixaLancaMovimento(QWidget* sender, const QString& tipomovimento) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmCaixaLancaMovimento"));
    setWindowTitle(QStringLiteral("Movimento de Caixa"));
    auto* grade = new QGridLayout(pnPrincipal);
    lbTipoMovimentoCaixa = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTipoMovimentoCaixa");
    grade->addWidget(lbTipoMovimentoCaixa, 0, 0, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Usuário:"), pnPrincipal), 1, 0);
    lbUsuario = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbUsuario");
    grade->addWidget(lbUsuario, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Data:"), pnPrincipal), 2, 0);
    lbData = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbData");
    grade->addWidget(lbData, 2, 1);
    grade->addWidget(new QLabel(QStringLiteral("Valor"), pnPrincipal), 3, 0);
    edValor = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edValor");
    // Money with two decimals; a minus sign cannot be typed.
    edValor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,12}(,\\d{0,2})?$")), edValor));
    edValor->setText(QStringLiteral("0,00"));
    grade->addWidget(edValor, 3, 1);
    grade->addWidget(new QLabel(QStringLiteral("Forma de pagamento"), pnPrincipal), 4, 0);
    cbFormapgto = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbFormapgto");
    grade->addWidget(cbFormapgto, 4, 1);
    grade->addWidget(new QLabel(QStringLiteral("Categoria"), pnPrincipal), 5, 0);
    cbCategoria = apoio::NovoNomeado<QComboBox>(pnPrincipal, "cbCategoria");
    grade->addWidget(cbCategoria, 5, 1);
    grade->addWidget(new QLabel(QStringLiteral("Observações"), pnPrincipal), 6, 0);
    edObservacao = apoio::NovoNomeado<QLineEdit>(pnPrincipal, "edObservacao");
    grade->addWidget(edObservacao, 6, 1);
    auto* grupo = new QGroupBox(QStringLiteral("Tipo de movimento"), pnPrincipal);
    auto* linhaGrupo = new QHBoxLayout(grupo);
    rbSaida = apoio::NovoNomeado<QRadioButton>(grupo, "rbSaida");
    rbSaida->setText(QStringLiteral("SAÍDA"));
    rbEntrada = apoio::NovoNomeado<QRadioButton>(grupo, "rbEntrada");
    rbEntrada->setText(QStringLiteral("ENTRADA"));
    linhaGrupo->addWidget(rbSaida);
    linhaGrupo->addWidget(rbEntrada);
    // The user sees the direction but cannot change it. Disabling the group does not stop the
    // constructor from checking a button in code, and btConfirmaClick reads that state back.
    grupo->setEnabled(false);
    grade->addWidget(grupo, 7, 0, 1, 2);
    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancela = NovoBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"));
    btAbrirGaveta = NovoBotao(QStringLiteral("btAbrirGaveta"), QStringLiteral("Abrir Gaveta"));
    AdicionarBotao(btCancela);
    AdicionarBotao(btConfirma);
    AdicionarBotao(btAbrirGaveta);
    DefinirTamanho(520, 330);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(btAbrirGaveta, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAbrirGavetaClick(); }); });
    // Enter moves the focus to the next field whichever widget has it, so it does not confirm the
    // entry from the amount edit.
    new apoio::TTeclasJanela(this, [this](QWidget*, QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
            return false;
        apoio::FocarProximoCampo(this);
        return true;
    });

    // Creation.
    if (!menu().ConfirmacaoSenha(QStringLiteral("b_acesso_mov_caixa"), id_usuario_caixa))
        plat::Abort();
    if (Projeto.iIDCaixa == 0) {
        informar(QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"));
        plat::Abort();
    }
    // The comparison is exact: a capital "S" gives a withdrawal and any other text gives the
    // supply form.
    const bool retirada = tipomovimento == QLatin1String("S");
    if (retirada) {
        lbTipoMovimentoCaixa->setText(QStringLiteral("MOVIMENTO DE CAIXA - RETIRADA"));
        rbSaida->setChecked(true);
        // The order of the two items matters, here and in the supply branch: btConfirmaClick looks
        // at the index, not the text, and takes index 1 as the "Outro" entry.
        cbCategoria->addItems({QStringLiteral("Retirada/Sangria"), QStringLiteral("Outro débito")});
    } else {
        lbTipoMovimentoCaixa->setText(QStringLiteral("MOVIMENTO DE CAIXA - SUPRIMENTO"));
        rbEntrada->setChecked(true);
        cbCategoria->addItems({QStringLiteral("Suprimento"), QStringLiteral("Outro crédito")});
    }
    cbCategoria->setCurrentIndex(0);
    {
        plat::Consulta q(plat::Conexao::ouPrincipal(nullptr));
        q.definirSQL(QStringLiteral("select for_001, for_002, (sfi_codigo = 1) as dinheiro from formapgto "
                                    "where emp_001 = :emp and sit_001 = 4 order by for_002, for_001"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo()) {
            TFormaPgtoMovimento f{q.inteiro(QStringLiteral("for_001")), q.texto(QStringLiteral("for_002")),
                                  q.logico(QStringLiteral("dinheiro"))};
            // Money taken out of the drawer is cash: a withdrawal offers only the cash forms.
            if (retirada && !f.dinheiro)
                continue;
            // The code for_001 travels as the item's data, which is what btConfirmaClick posts;
            // the list gets the same forms in the same order as the combo.
            qrListaFormaPgto.append(f);
            cbFormapgto->addItem(f.for_002, f.for_001);
        }
    }
    // With no form loaded the index is -1, and btConfirmaClick then posts form 0.
    cbFormapgto->setCurrentIndex(qrListaFormaPgto.isEmpty() ? -1 : 0);
    lbUsuario->setText(Projeto.sUsuario);
    // Shows the moment the form was created; the receipt takes the time again when it is printed.
    lbData->setText(plat::Agora().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    CarregaParametrosConfig();
}

// Reads this terminal's settings from the main window's configuration file. The drawer button
// stays hidden unless CKUTILIZAGAVETA is on, as its default is false.
void TfrmCaixaLancaMovimento::CarregaParametrosConfig()
{
    const QString cfg = menu().arquivoCFG();
    sCamImpCaixa = LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), cfg, QString());
    caixa::AvisarImpressoraCaixa(cfg);
    btAbrirGaveta->setVisible(LerConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), cfg, false));
}

void TfrmCaixaLancaMovimento::FormShow()
{
    // The base class runs first, so the focus set on the amount is the last word.
    TfrmModelo::FormShow();
    edValor->setFocus();
}

// Builds the receipt from the form's current fields and the open register in Projeto, so it has to
// run while the edits still hold the posted values. The operator, category and observation go
// through TextoLivre; the title does not, being one of the two fixed texts of btConfirmaClick. A
// supply of 50 gives the line "Suprimento :R$50,00".
QString TfrmCaixaLancaMovimento::TextoComprovante(const QString& titulo, const QString& data_lancamento) const
{
    const QString traco = RepetirCaractere(QStringLiteral("-"), 42);
    const QString crlf = QStringLiteral("\r\n");
    // The opening date and time are kept in two separate values: the day comes from the first and
    // the hour from the second.
    const QDateTime abertura(Projeto.dCaixaDataAbertura.date(), Projeto.dCaixaHoraAbertura.time());
    bool ok = false;
    const Decimal valor = Decimal::deTextoBrasil(edValor->text(), &ok);
    QString s = QStringLiteral("</zera>\r\n<n>") + AlinharTexto(titulo, QStringLiteral("C"), 42) + QStringLiteral("</n>") + crlf;
    s += traco + crlf;
    s += QStringLiteral("USUARIO DO CAIXA:  ") + TextoLivre(OperadorCaixa()) + QStringLiteral("  CAIXA N:")
         + QString::number(Projeto.iIDCaixa) + crlf;
    s += QStringLiteral("DATA ABERTURA:   ") + abertura.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + crlf;
    s += QStringLiteral("DATA LANCAMENTO :  ") + data_lancamento + crlf;
    s += TextoLivre(cbCategoria->currentText()) + QStringLiteral(" :R$") + (ok ? valor : Decimal(0)).paraTextoBrasil(2, false) + crlf;
    s += traco + crlf;
    s += QStringLiteral("OBSERVAÇÃO") + crlf;
    s += TextoLivre(AlinharTexto(edObservacao->text(), QStringLiteral("E"), 44)) + crlf;
    s += crlf + crlf + crlf;
    s += traco + crlf;
    s += QStringLiteral("ASSINATURA") + crlf;
    // The cut tag has to stay last, after the signature line, or the text following it would land
    // on the next piece of paper.
    s += QStringLiteral("</corte_total>");
    return s;
}

void TfrmCaixaLancaMovimento::btConfirmaClick()
{
    bool ok = false;
    const Decimal valor = Decimal::deTextoBrasil(edValor->text(), &ok);
    // Zero is refused as well as unreadable text, so the initial "0,00" cannot be posted. This
    // runs before the password, which is not asked for an amount that would be refused anyway.
    if (!ok || valor <= Decimal(0)) {
        informar(QStringLiteral("Valor inválido!"));
        edValor->setFocus();
        return;
    }
    TfrmMenu& m = menu();
    // A refused password returns with the form still open and its fields untouched.
    if (!m.ConfirmacaoSenhaSimples())
        return;
    const bool entrada = rbEntrada->isChecked();
    const bool segunda = cbCategoria->currentIndex() == 1;
    const QString tipo = entrada ? QStringLiteral("E") : QStringLiteral("S");
    // The letter "S" has two meanings: as tipo it is money going out, as classificacao it is a
    // supply. A supply is thus "E" with "S", or "E" with "C" for the second category; a withdrawal
    // is "S" with "R", or "S" with "D".
    const QString classificacao = entrada ? (segunda ? QStringLiteral("C") : QStringLiteral("S"))
                                          : (segunda ? QStringLiteral("D") : QStringLiteral("R"));
    const QString titulo = entrada ? QStringLiteral("RELATÓRIO DE SUPRIMENTO DE CAIXA")
                                   : QStringLiteral("RELATÓRIO DE RETIRADA DE CAIXA");
    const int forma = cbFormapgto->currentIndex() >= 0 ? cbFormapgto->currentData().toInt() : 0;
    try {
        LancarItemCaixa(Projeto.iIDCaixa, forma, tipo, 0, 0, classificacao, false, 0, 0, 0, edObservacao->text(), valor,
                        nullptr, id_usuario_caixa);
    } catch (const ECaixaNaoAberto& e) {
        // Closed on another terminal meanwhile: nothing was written; the terminal learns which
        // register is open now.
        m.carregaCaixaUsuario();
        informar(e.mensagem());
        return;
    }
    // The printer is configured only when CXMODOIMPCAIXA is 1; with the default 0 the second test
    // is not evaluated.
    if (LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), m.arquivoCFG(), 0) == 1
        && m.ConfiguraImpressoraPOS(QStringLiteral("CAIXA"))) {
        // The entry is already written by now, so a printing error is shown and goes no further.
        // If it escaped, the form would stay open after a successful posting and a second
        // confirmation would post the movement twice.
        try {
            m.VOZaPosPrinter1->Imprimir(TextoComprovante(titulo, plat::Agora().toString(QStringLiteral("dd/MM/yyyy HH:mm"))),
                                        false, true, true, 1);
        } catch (const std::exception& e) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao imprimir o comprovante! Detalhes:\r\n")
                                                + QString::fromUtf8(e.what()),
                                  plat::Icone::Erro);
        }
    }
    informar(QStringLiteral("Movimento de caixa inserido com sucesso!"));
    Confirmar();
}

void TfrmCaixaLancaMovimento::btCancelaClick()
{
    Tag = 0;
    Cancelar();
}

void TfrmCaixaLancaMovimento::btAbrirGavetaClick()
{
    menu().AbrirGaveta(false);
}

// Runs the form modally and returns its Tag, or 0 when the constructor aborted. Only EAbort is
// caught; other exceptions reach the caller. Tag is read before the unique_ptr destroys the form,
// and that deletion also removes it from its Qt parent, so it is not freed again with the owner.
int ExecutarCaixaLancaMovimento(QWidget* owner, const QString& tipo)
{
    std::unique_ptr<TfrmCaixaLancaMovimento> f;
    try {
        f = std::make_unique<TfrmCaixaLancaMovimento>(owner, tipo);
    } catch (const plat::EAbort&) {
        return 0;
    }
    plat::ExecModal(f.get());
    return f->Tag;
}
