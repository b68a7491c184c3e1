/*
 * Runs the dialog that opens or closes a cash register: "A" given to the constructor means
 * opening, and any other letter is handled as a closing. The constructor builds the widgets, then
 * checks rights and the state of the register; a refusal there ends in plat::Abort, which
 * ExecutarCaixaAberturaFechamento turns into 0. In a closing the counted amounts live in
 * cdsMovimentosForma: grid edits and the amount dialog write to it, and the four total fields are
 * derived from it. Confirming hands the amounts to caixa::AbrirCaixa or caixa::FecharCaixa and
 * prints the voucher afterwards. Printing and mailing look the register up by Projeto.iIDCaixa, so
 * the order of these steps and of the carregaCaixaUsuario reloads matters.
 */
#include "frmCaixaAberturaFechamento.h"

#include "ApoioFormularios.h"
#include "CaixaOperacoes.h"
#include "ConfigArquivo.h"
#include "EnvioEmailThread.h"
#include "NFCeContingencia.h"
#include "Projeto.h"
#include "Utilitarios.h"
#include "frmCaixaDigitaValor.h"
#include "frmCaixaLancaMovimento.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <VOZaTagProcessor.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <Relatorio.h>
#include <RelatorioPreview.h>
#include <Relogio.h>
#include <Sql.h>
#include <Teclado.h>
#include <VOZaPosPrinter.h>

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

using plat::Decimal;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kAbertura = QStringLiteral("ABERTURA DE CAIXA");
const QString kFechamento = QStringLiteral("FECHAMENTO DE CAIXA");
// Width of the text voucher in characters. The fixed headings are typed to this width and the
// columns of the totals table add up to it: 16 + 3 + 1 + 11 + 11 = 42. A change here means
// changing those literals and widths too.
constexpr int kColunas = 42;

// Turns a missing main window into a plat::Erro with a readable message instead of a null
// dereference. That is not an EAbort, so ExecutarCaixaAberturaFechamento lets it through to its
// caller.
TfrmMenu& menu()
{
    if (!frmMenu)
        throw plat::Erro(QStringLiteral("Esta tela precisa da janela principal."));
    return *frmMenu;
}

plat::Conexao& conexao()
{
    return *plat::Conexao::ouPrincipal(nullptr);
}

void informar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

QString valor2(const Decimal& d)
{
    return d.paraTextoBrasil(2, false);
}

// The amounts of the graphic voucher, in their shortest form (12,5 for 12.50).
QString valorCurto(const Decimal& d)
{
    QString s = d.paraTextoBrasil(2, false);
    // Zeros are stripped only when there is a comma, otherwise 100 would shrink to 1. "100,00"
    // loses its zeros down to "100,", where the loop stops at the comma, and then the comma
    // itself; "12,50" ends as "12,5".
    if (s.contains(QLatin1Char(','))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char(',')))
            s.chop(1);
    }
    return s;
}

// The pattern accepts an empty field or a lone comma, because typing passes through such states;
// valorEdit settles what they are worth. The validator restrains only typing: text put in by
// setText, as the totals are, does not go through it. It is a child of the edit and is freed with
// it.
QLineEdit* editValor(QWidget* pai, const char* nome)
{
    auto* e = apoio::NovoNomeado<QLineEdit>(pai, nome);
    // Money with two decimals; a minus sign cannot be typed.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,12}(,\\d{0,2})?$")), e));
    e->setText(QStringLiteral("0,00"));
    return e;
}

}  // namespace

// Builds the whole text from the struct alone, without touching the database or the screen, so the
// caller must have filled each field first. Names, terminal and remarks pass through TextoLivre,
// while the program's own labels and the printer tags go in as they are.
QString MontarComprovanteCaixa(const TComprovanteCaixa& c)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString traco = RepetirCaractere(QStringLiteral("-"), kColunas);
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
    QString s = QStringLiteral("</zera>") + traco + crlf;
    s += AlinharTexto(c.fechamento ? kFechamento : kAbertura, QStringLiteral("C"), kColunas) + crlf;
    s += traco + crlf;
    s += QStringLiteral("DATA/HORA ABERTURA:  ") + c.data_abertura.toString(formato) + crlf;
    s += QStringLiteral("USUARIO ABERTURA:    ") + TextoLivre(c.usuario_abertura) + crlf;
    s += QStringLiteral("USUARIO FECHAMENTO:  ") + TextoLivre(c.usuario_fechamento) + crlf;
    s += QStringLiteral("TERMINAL:            ") + TextoLivre(c.terminal) + crlf;
    s += traco + crlf;
    s += QStringLiteral("           VALOR INFORMADO                ") + crlf;
    s += traco + crlf;
    s += QStringLiteral("DINHEIRO: ") + AlinharNumero(valor2(c.dinheiro), QStringLiteral("D"), 18) + crlf;
    s += QStringLiteral("CARTAO:   ") + AlinharNumero(valor2(c.cartao), QStringLiteral("D"), 18) + crlf;
    s += QStringLiteral("CHEQUE:   ") + AlinharNumero(valor2(c.cheque), QStringLiteral("D"), 18) + crlf;
    s += QStringLiteral("OUTROS:   ") + AlinharNumero(valor2(c.outros), QStringLiteral("D"), 18) + crlf;
    s += traco + crlf;
    s += QStringLiteral("OBSERVACOES                               ") + crlf;
    s += TextoLivreLinhas(AlinharTexto(c.observacao, QStringLiteral("E"), 44)) + crlf;
    s += traco + crlf;
    // Only a closing has totals by payment form; the caller leaves c.totais empty for an opening,
    // and the section is left out with its headings.
    if (c.fechamento) {
        s += QStringLiteral("     TOTALIZADOR - FORMA DE PAGAMENTO     ") + crlf;
        s += traco + crlf;
        s += QStringLiteral("FORMA           E/S T.VENDA          VALOR") + crlf;
        s += QStringLiteral("--------------- --- ----------- ----------") + crlf;
        // The total adds the values with the sign they arrive with and does not look at the E/S
        // column: rows of 100,00 and -20,00 give 80,00.
        Decimal total(0);
        for (const caixa::TTotalFormaPagamento& t : c.totais) {
            // The name is padded to 16 before TextoLivre sees it, so the column is measured on the
            // plain name and not on whatever TextoLivre makes of it.
            s += TextoLivre(AlinharTexto(t.forma, QStringLiteral("E"), 16)) + AlinharTexto(t.tipo_movimento, QStringLiteral("C"), 3)
                 + QStringLiteral(" ") + AlinharTexto(t.tipo_venda, QStringLiteral("E"), 11)
                 + AlinharNumero(valor2(t.valor), QStringLiteral("D"), 11) + crlf;
            total += t.valor;
        }
        s += QStringLiteral("                              -----------") + crlf;
        s += QStringLiteral("TOTAL:") + AlinharNumero(valor2(total), QStringLiteral("D"), 35) + crlf;
        s += traco + crlf;
    }
    s += QStringLiteral("DATA: ") + c.agora.toString(formato) + crlf;
    s += QStringLiteral("</corte_total>");
    return s;
}

// The widgets come first because the checks further down already write to them. Each refusal
// leaves by exception, so a form that was refused is never finished nor shown, and the child
// widgets go with the base class.
TfrmCaixaAberturaFechamento::TfrmCaixaAberturaFechamento(QWidget* sender, const QString& tipomovimento)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmCaixaAberturaFechamento"));
    setWindowTitle(QStringLiteral("Abertura e Fechamento de Caixa"));
    auto* raiz = new QVBoxLayout(pnPrincipal);
    lbTitulo = apoio::NovoNomeado<QLabel>(pnPrincipal, "lbTitulo");
    QFont fonte = lbTitulo->font();
    fonte.setPointSize(16);
    fonte.setBold(true);
    lbTitulo->setFont(fonte);
    raiz->addWidget(lbTitulo);
    auto* corpo = new QHBoxLayout;
    raiz->addLayout(corpo);

    grValores = new QWidget(pnPrincipal);
    auto* valores = new QGridLayout(grValores);
    edValorDinheiro = editValor(grValores, "edValorDinheiro");
    edValorCartao = editValor(grValores, "edValorCartao");
    edValorCheque = editValor(grValores, "edValorCheque");
    edValorOutros = editValor(grValores, "edValorOutros");
    edObservacao = apoio::NovoNomeado<QLineEdit>(grValores, "edObservacao");
    cbPeriodo = apoio::NovoNomeado<QComboBox>(grValores, "cbPeriodo");
    // The order of these items is data: the index is what goes into the opening and closing
    // records as the period, and caixa::PeriodoDaHora returns an index into this list. Reordering
    // or inserting an item would change the meaning of the stored values.
    cbPeriodo->addItems({QStringLiteral("Manhã"), QStringLiteral("Tarde"), QStringLiteral("Noite")});
    edDataHora = apoio::NovoNomeado<QLineEdit>(grValores, "edDataHora");
    edDataHora->setReadOnly(true);
    edUsuario = apoio::NovoNomeado<QLineEdit>(grValores, "edUsuario");
    edUsuario->setReadOnly(true);
    // This list gives both the label and the row of each field, so its order is the order on the
    // screen.
    const QList<QPair<QString, QWidget*>> campos = {
        {QStringLiteral("Dinheiro:"), edValorDinheiro}, {QStringLiteral("Cartão:"), edValorCartao},
        {QStringLiteral("Cheque:"), edValorCheque},     {QStringLiteral("Outros:"), edValorOutros},
        {QStringLiteral("Observações:"), edObservacao}, {QStringLiteral("Período:"), cbPeriodo},
        {QStringLiteral("Data/Hora:"), edDataHora},     {QStringLiteral("Usuário:"), edUsuario}};
    for (int i = 0; i < campos.size(); ++i) {
        valores->addWidget(new QLabel(campos.at(i).first, grValores), i, 0);
        valores->addWidget(campos.at(i).second, i, 1);
    }
    // QLineEdit has no clicked signal; the event filter stands in for it on the four money fields.
    for (QLineEdit* e : {edValorDinheiro, edValorCartao, edValorCheque, edValorOutros})
        e->installEventFilter(this);
    corpo->addWidget(grValores);

    grNumKeys = new QWidget(pnPrincipal);
    auto* teclas = new QGridLayout(grNumKeys);
    const auto tecla = [this](const QString& nome, const QString& legenda) {
        auto* b = new QPushButton(legenda, grNumKeys);
        b->setObjectName(nome);
        b->setMinimumSize(56, 48);
        // The keys type into the edit or grid that has the focus: they never take it themselves.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // The keys are appended in order from 0 to 9, so btNumKey.at(i) is the key of digit i; the
    // layout loop below relies on that.
    for (int i = 0; i <= 9; ++i) {
        auto* b = tecla(QStringLiteral("btNumKey_%1").arg(i), QString::number(i));
        btNumKey << b;
        connect(b, &QPushButton::clicked, this, [this, i] { btNumKeyClick(QString::number(i)); });
    }
    btNumKey_Virg = tecla(QStringLiteral("btNumKey_Virg"), QStringLiteral(","));
    btNumKey_Del = tecla(QStringLiteral("btNumKey_Del"), QStringLiteral("Del"));
    btNumKey_Enter = tecla(QStringLiteral("btNumKey_Enter"), QStringLiteral("ENTER"));
    btNumKey_Limpar = tecla(QStringLiteral("btNumKey_Limpar"), QStringLiteral("LIMPAR"));
    connect(btNumKey_Virg, &QPushButton::clicked, this, [this] { btNumKeyClick(QStringLiteral(",")); });
    // Backspace and Enter travel as control characters through the same path as the digits, so
    // btNumKeyClick needs no special case for them.
    connect(btNumKey_Del, &QPushButton::clicked, this, [this] { btNumKeyClick(QStringLiteral("\b")); });
    connect(btNumKey_Enter, &QPushButton::clicked, this, [this] { btNumKeyClick(QStringLiteral("\r")); });
    connect(btNumKey_Limpar, &QPushButton::clicked, this, [this] { btNumKey_LimparClick(); });
    // Places the digits as on a numeric keypad, 7 8 9 on top. Key 7 gives row (9 - 7) / 3 = 0 and
    // column 6 % 3 = 0; key 1 gives row 8 / 3 = 2 and column 0; key 6 gives row 1 and column 2.
    // Zero is placed apart, in row 3.
    for (int i = 1; i <= 9; ++i)
        teclas->addWidget(btNumKey.at(i), (9 - i) / 3, (i - 1) % 3);
    teclas->addWidget(btNumKey_Virg, 3, 0);
    teclas->addWidget(btNumKey.at(0), 3, 1);
    teclas->addWidget(btNumKey_Del, 3, 2);
    teclas->addWidget(btNumKey_Limpar, 4, 0, 1, 2);
    teclas->addWidget(btNumKey_Enter, 4, 2);
    corpo->addWidget(grNumKeys);

    cxGrid1 = apoio::NovoNomeado<QTableWidget>(pnPrincipal, "cxGrid1");
    cxGrid1->setColumnCount(2);
    cxGrid1->setHorizontalHeaderLabels({QStringLiteral("Forma"), QStringLiteral("Total")});
    cxGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing starts editing a "Total" cell; a double-click opens the amount dialog instead.
    cxGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    cxGrid1->setMinimumWidth(360);
    corpo->addWidget(cxGrid1);
    // itemChanged fires for changes made by code as well as by the user. m_preenchendo marks the
    // former, and only column 1 carries an amount, so just a typed total gets through to
    // cdsMovimentosFormaAfterPost.
    connect(cxGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_preenchendo || item->column() != 1)
            return;
        plat::ExecutarComando([this, item] { cdsMovimentosFormaAfterPost(item->row(), item->text()); });
    });
    connect(cxGrid1, &QTableWidget::cellDoubleClicked, this, [this](int linha, int coluna) {
        plat::ExecutarComando([this, linha, coluna] { cxGrid1DBTableView1CellDblClick(linha, coluna); });
    });

    btConfirma = NovoBotao(QStringLiteral("btConfirma"), QStringLiteral("Confirma"));
    btCancela = NovoBotao(QStringLiteral("btCancela"), QStringLiteral("Cancelar"));
    btAbrirGaveta = NovoBotao(QStringLiteral("btAbrirGaveta"), QStringLiteral("Abrir Gaveta"));
    btEntradaMovimento = NovoBotao(QStringLiteral("btEntradaMovimento"), QStringLiteral("Entrada (Suprimento)"));
    btSaidaMovimento = NovoBotao(QStringLiteral("btSaidaMovimento"), QStringLiteral("Saída (Sangria)"));
    AdicionarBotao(btCancela);
    AdicionarBotao(btConfirma);
    AdicionarBotao(btAbrirGaveta);
    AdicionarBotao(btSaidaMovimento);
    AdicionarBotao(btEntradaMovimento);
    connect(btConfirma, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(btAbrirGaveta, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAbrirGavetaClick(); }); });
    connect(btEntradaMovimento, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btEntradaMovimentoClick(); }); });
    connect(btSaidaMovimento, &QPushButton::clicked, this,
            [this] { plat::ExecutarComando([this] { btSaidaMovimentoClick(); }); });
    new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyPress(campo, e); });
    DefinirTamanho(900, 420);

    // Creation.
    tmovimento = tipomovimento.toUpper();
    TfrmMenu& m = menu();
    // From here on only "A" is an opening. Anything else takes the closing branches, in
    // btConfirmaClick and imprimirComprovante too.
    const bool abertura = tmovimento == QLatin1String("A");
    // Every closing reads its figures and printouts through the status screen: its right comes
    // first, before anything is asked or written.
    if (!abertura) {
        plat::Consulta q(&conexao());
        q.definirSQL(QStringLiteral("select b_acesso_caixa from usuarios where usu_001 = :id_usuario"));
        q.parametro(QStringLiteral("id_usuario"), Projeto.iUsuario);
        q.abrir();
        // A user whose row is not found counts as having no right, because the empty query is
        // tested before the column is read.
        m.VerificaPermissaoAcesso(!q.vazia() && q.logico(QStringLiteral("b_acesso_caixa")));
    }
    // The password question fills id_usuario_caixa with the user who confirmed, who may be someone
    // other than the logged-in Projeto.iUsuario. That id is the one checked below and recorded as
    // the one who opens or closes the register.
    if (!m.ConfirmacaoSenha(QStringLiteral("b_acesso_abertura_caixa"), id_usuario_caixa))
        plat::Abort();
    // The closing rules are read once and kept for the life of the dialog: the checks below, the
    // loading of the grid and the choice of printout all use this same copy.
    regras = caixa::LerRegrasFechamento(conexao(), Projeto.iEmp);
    bPermiteFechamentoVendaAberta = regras.permite_venda_aberta;
    {
        plat::Consulta q(&conexao());
        q.definirSQL(QStringLiteral("select usu_002 from usuarios where usu_001 = :id"));
        q.parametro(QStringLiteral("id"), id_usuario_caixa);
        q.abrir();
        nome_usuario_caixa = q.vazia() ? QString() : q.texto(QStringLiteral("usu_002"));
    }
    edUsuario->setText(nome_usuario_caixa);
    // The checks below decide by Projeto.iIDCaixa, so the register's state is loaded just before
    // them.
    m.carregaCaixaUsuario();
    if (abertura) {
        lbTitulo->setText(kAbertura);
        setWindowTitle(kAbertura);
        btEntradaMovimento->hide();
        btSaidaMovimento->hide();
        cxGrid1->hide();
        // An opening starts with cash only. The other three fields stay disabled at 0,00, which is
        // also what the voucher prints for them.
        edValorCartao->setEnabled(false);
        edValorCheque->setEnabled(false);
        edValorOutros->setEnabled(false);
        if (Projeto.iIDCaixa > 0)
            recusar(QStringLiteral("O caixa já encontra-se aberto!"));
        // The test above looks at the register loaded for this session; this one looks in the
        // company for a register of the user who confirmed, on whatever terminal. One row is
        // enough, since the message names a single terminal.
        plat::Consulta q(&conexao());
        q.definirSQL(QStringLiteral("select terminal from caixa where id_empresa = :emp and id_situacao = 4 "
                                    "and id_usuario = :id_usuario order by id_caixa desc limit 1"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("id_usuario"), id_usuario_caixa);
        q.abrir();
        if (!q.vazia())
            recusar(QStringLiteral("O usuário já possui um caixa aberto no terminal %1 !").arg(q.texto(QStringLiteral("terminal"))));
    } else {
        lbTitulo->setText(kFechamento);
        setWindowTitle(kFechamento);
        edValorDinheiro->setEnabled(false);
        // In a closing the amounts are typed in the grid, and these fields work unseen as carriers
        // of the totals. The period and the remarks are hidden with them, so the period recorded
        // is the one set from the clock at the end of this constructor.
        grValores->hide();
        if (Projeto.iIDCaixa == 0)
            recusar(QStringLiteral("Não existe caixa aberto para o usuário ") + Projeto.sUsuario + QStringLiteral("!"));
        // Unless the rules let another user close, the user who confirmed must be the one the
        // register belongs to. The query returns a row only when both match, so an empty result is
        // the refusal.
        if (!regras.permite_outro_usuario) {
            plat::Consulta q(&conexao());
            q.definirSQL(QStringLiteral("select 1 from caixa where id_situacao = 4 and id_empresa = :emp "
                                        "and id_usuario = :id_usuario and id_caixa = :id_caixa"));
            q.parametro(QStringLiteral("emp"), Projeto.iEmp);
            q.parametro(QStringLiteral("id_usuario"), id_usuario_caixa);
            q.parametro(QStringLiteral("id_caixa"), Projeto.iIDCaixa);
            q.abrir();
            if (q.vazia())
                recusar(QStringLiteral("Não é possível fechar o caixa, somente o usuário de abertura tem permissão para "
                                       "fechar!\r\nUsuário de abertura: %1")
                            .arg(Projeto.sUsuarioCaixa));
        }
        // Both the search for open sales and the rules go into the message; an empty text means
        // that nothing stands in the way of the closing.
        const QString vendas = caixa::MensagemVendasEmAberto(caixa::VendasEmAberto(conexao(), Projeto.iEmp), regras);
        if (!vendas.isEmpty())
            recusar(vendas);
        carregarMovimentos();
    }
    // The clock is read once, so the time shown and the period derived from it cannot fall on
    // different sides of a change of period.
    const QDateTime agora = plat::Agora();
    edDataHora->setText(agora.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    cbPeriodo->setCurrentIndex(caixa::PeriodoDaHora(agora.time().hour()));
    CarregaParametrosConfig();
}

// Never returns: plat::Abort throws. The constructor relies on this, as its checks have no return
// after the call, and the code following a check may take it as passed.
void TfrmCaixaAberturaFechamento::recusar(const QString& texto)
{
    informar(texto);
    plat::Abort();
}

// Reads the terminal's settings once, when the form is created; a change made in the file while
// the dialog is open is not seen by these fields. A missing key gives an empty printer queue, no
// drawer button and no e-mail.
void TfrmCaixaAberturaFechamento::CarregaParametrosConfig()
{
    const QString cfg = menu().arquivoCFG();
    sCamImpCaixa = LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), cfg, QString());
    caixa::AvisarImpressoraCaixa(cfg);
    btAbrirGaveta->setVisible(LerConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), cfg, false));
    bFechamentoCaixaEmail = LerConfigLogico(QStringLiteral("CKFECHAMENTOCAIXAEMAIL"), cfg, false);
    sEmailFechamentoCaixa = LerConfigTexto(QStringLiteral("EDEMAILFECHAMENTOCAIXA"), cfg, QString());
}

// The focus is set here and not in the constructor, after the base class has done its own work on
// showing. A closing starts in the grid and an opening in the cash field, which are the places
// where each takes its amounts.
void TfrmCaixaAberturaFechamento::FormShow()
{
    TfrmModelo::FormShow();
    if (tmovimento == QLatin1String("F"))
        cxGrid1->setFocus();
    else if (tmovimento == QLatin1String("A"))
        edValorDinheiro->setFocus();
}

// Replaces the whole list with what the database gives, then refreshes the grid and the totals
// from it. Amounts typed earlier and not yet recorded are lost, so call it only when that is
// wanted.
void TfrmCaixaAberturaFechamento::carregarMovimentos()
{
    cdsMovimentosForma = caixa::MovimentosForma(conexao(), regras.buscar_valores ? 1 : 0, Projeto.iIDCaixa, Projeto.iEmp);
    preencherGrade();
    CarregaValoresMovimento(true);
}

void TfrmCaixaAberturaFechamento::preencherGrade()
{
    // The flag stays up for the whole rewrite. Without it each setText would fire itemChanged,
    // which would post the value and call this method again from within itself.
    m_preenchendo = true;
    // The current row is noted before the rewrite so that the user keeps his place. Only when
    // there was none, or it now lies past the end of the list, does the selection go to the first
    // total.
    const int atual = cxGrid1->currentRow();
    // The cells are rewritten in place: a post arrives from the cell's own change notice.
    cxGrid1->setRowCount(int(cdsMovimentosForma.size()));
    for (int i = 0; i < cdsMovimentosForma.size(); ++i) {
        QTableWidgetItem* forma = cxGrid1->item(i, 0);
        if (!forma) {
            forma = new QTableWidgetItem;
            // The name of the payment form is not editable; the total keeps the default flags, so
            // typing opens an editor only there.
            forma->setFlags(forma->flags() & ~Qt::ItemIsEditable);
            cxGrid1->setItem(i, 0, forma);
        }
        forma->setText(cdsMovimentosForma.at(i).desc_forma);
        QTableWidgetItem* total = cxGrid1->item(i, 1);
        if (!total) {
            total = new QTableWidgetItem;
            total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cxGrid1->setItem(i, 1, total);
        }
        total->setText(cdsMovimentosForma.at(i).total_forma.paraTextoBrasil(2, false));
    }
    if (!cdsMovimentosForma.isEmpty() && (atual < 0 || atual >= cdsMovimentosForma.size()))
        cxGrid1->setCurrentCell(0, 1);
    m_preenchendo = false;
}

void TfrmCaixaAberturaFechamento::cdsMovimentosFormaAfterPost(int linha, const QString& texto)
{
    if (linha < 0 || linha >= cdsMovimentosForma.size())
        return;
    bool ok = false;
    const Decimal v = Decimal::deTextoBrasil(texto, &ok);
    // Text that is not a number leaves the stored amount as it was, and the refill below puts that
    // amount back in the cell. A valid one is rounded first, so 12,346 is stored and shown again
    // as 12,35.
    if (ok)
        cdsMovimentosForma[linha].total_forma = v.arredondado(2);
    preencherGrade();
    CarregaValoresMovimento(true);
}

// Derives the totals by kind of payment from the list and copies them to the fields. totais itself
// is kept as well, because confirmarFechamento starts from it. The list must be up to date before
// the call.
void TfrmCaixaAberturaFechamento::CarregaValoresMovimento(bool carrega_dinheiro)
{
    totais = caixa::SomarContados(cdsMovimentosForma);
    if (carrega_dinheiro)
        edValorDinheiro->setText(totais.dinheiro.paraTextoBrasil(2, false));
    edValorCartao->setText(totais.cartao.paraTextoBrasil(2, false));
    edValorCheque->setText(totais.cheque.paraTextoBrasil(2, false));
    edValorOutros->setText(totais.outros.paraTextoBrasil(2, false));
}

void TfrmCaixaAberturaFechamento::cxGrid1DBTableView1CellDblClick(int linha, int coluna)
{
    if (coluna != 1 || linha < 0 || linha >= cdsMovimentosForma.size())
        return;
    TfrmCaixaDigitaValor dlg(this, cdsMovimentosForma.at(linha).desc_forma);
    plat::ExecModal(&dlg);
    // Only a Tag of 1 counts as confirmed; otherwise the row keeps its amount. The dialog's
    // accumulated value then replaces the row's total and is not added to it: a row at 50,00 with
    // 30,00 entered becomes 30,00.
    if (dlg.Tag != 1)
        return;
    cdsMovimentosForma[linha].total_forma = dlg.valor_acumulado.arredondado(2);
    preencherGrade();
    CarregaValoresMovimento(true);
}

// Text that cannot be read as a number counts as zero, so a field left half typed does not stop
// the confirmation. The result has at most two decimals.
Decimal TfrmCaixaAberturaFechamento::valorEdit(QLineEdit* e) const
{
    bool ok = false;
    const Decimal v = Decimal::deTextoBrasil(e->text(), &ok);
    return ok ? v.arredondado(2) : Decimal(0);
}

// Makes Enter, on the main keyboard or the numeric one, go to the next field. It returns true only
// when it has dealt with the key itself; false leaves the key to its usual handling, which the
// grid needs to end an edit.
bool TfrmCaixaAberturaFechamento::FormKeyPress(QWidget* campo, QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    // In the grid Enter posts the row being edited, as the grid's editor does it.
    if (apoio::Dentro(campo, cxGrid1))
        return false;
    apoio::FocarProximoCampo(this);
    return true;
}

void TfrmCaixaAberturaFechamento::btNumKeyClick(const QString& tecla)
{
    // The first key on the grid opens the cell's editor, which then has the focus and takes the rest.
    plat::EnviarTexto(tecla, apoio::CampoFocado(this));
}

void TfrmCaixaAberturaFechamento::btNumKey_LimparClick()
{
    QWidget* campo = apoio::CampoFocado(this);
    // The cast gives null when the focus is on something that is not a line edit, or on nothing,
    // and then the key does nothing. Read-only fields such as the date and the user are left
    // alone.
    auto* edit = qobject_cast<QLineEdit*>(campo);
    if (edit && edit->isEnabled() && !edit->isReadOnly())
        plat::LimparCampo(edit);
}

bool TfrmCaixaAberturaFechamento::eventFilter(QObject* objeto, QEvent* evento)
{
    // The filter sees the release before the edit does, so the selection is only queued here. The
    // event still goes on to the base class and to the edit, and the click keeps its normal
    // effect.
    if (evento->type() == QEvent::MouseButtonRelease) {
        if (objeto == edValorDinheiro)
            edValorDinheiroClick();
        else if (objeto == edValorCartao)
            edValorCartaoClick();
        else if (objeto == edValorCheque)
            edValorChequeClick();
        else if (objeto == edValorOutros)
            edValorOutrosClick();
    }
    return TfrmModelo::eventFilter(objeto, evento);
}

namespace {
// After the edit has handled the click itself (a click inside a selection would clear it).
void selecionarTudo(QLineEdit* e)
{
    // The queued call runs when control is back in the event loop, even though sender and receiver
    // are in the same thread; a direct call would run too early.
    QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
}
}  // namespace

void TfrmCaixaAberturaFechamento::edValorDinheiroClick()
{
    selecionarTudo(edValorDinheiro);
}

void TfrmCaixaAberturaFechamento::edValorCartaoClick()
{
    selecionarTudo(edValorCartao);
}

void TfrmCaixaAberturaFechamento::edValorChequeClick()
{
    selecionarTudo(edValorCheque);
}

void TfrmCaixaAberturaFechamento::edValorOutrosClick()
{
    selecionarTudo(edValorOutros);
}

void TfrmCaixaAberturaFechamento::btCancelaClick()
{
    // Tag is what ExecutarCaixaAberturaFechamento returns, so 0 has to be set before the form
    // closes.
    Tag = 0;
    Cancelar();
}

void TfrmCaixaAberturaFechamento::btAbrirGavetaClick()
{
    menu().AbrirGaveta(false);
}

void TfrmCaixaAberturaFechamento::lancarMovimento(const QString& tipo)
{
    // Any result but 1 means that no movement was recorded; the grid is then left alone, with the
    // amounts typed so far.
    if (ExecutarCaixaLancaMovimento(this, tipo) != 1)
        return;
    // What the movement changed is read again; amounts typed before give way to the recorded ones.
    carregarMovimentos();
}

void TfrmCaixaAberturaFechamento::btEntradaMovimentoClick()
{
    lancarMovimento(QStringLiteral("E"));
}

void TfrmCaixaAberturaFechamento::btSaidaMovimentoClick()
{
    lancarMovimento(QStringLiteral("S"));
}

void TfrmCaixaAberturaFechamento::btConfirmaClick()
{
    if (tmovimento == QLatin1String("A"))
        confirmarAbertura();
    else
        confirmarFechamento();
}

void TfrmCaixaAberturaFechamento::confirmarAbertura()
{
    TfrmMenu& m = menu();
    // The dialog may have stayed open for a while since the constructor's checks, so the
    // register's state is read again before anything is written.
    m.carregaCaixaUsuario();
    if (Projeto.iIDCaixa > 0) {
        informar(QStringLiteral("O caixa já encontra-se aberto!"));
        return;
    }
    caixa::TAbertura a;
    a.id_empresa = Projeto.iEmp;
    a.id_usuario = id_usuario_caixa;
    a.valor_inicial = valorEdit(edValorDinheiro);
    a.periodo = cbPeriodo->currentIndex();
    a.terminal = NomeComputador();
    a.observacao = edObservacao->text();
    const caixa::TResultadoAbertura r = caixa::AbrirCaixa(conexao(), a);
    // AbrirCaixa has the last word: an id of 0 means that no register was opened, and its message
    // says why. The dialog stays open.
    if (r.id_caixa == 0) {
        // Another terminal (or this user elsewhere) opened one meanwhile.
        m.carregaCaixaUsuario();
        informar(r.mensagem);
        return;
    }
    lbTitulo->setText(kAbertura);
    // Loads the new register into Projeto before the voucher is printed: imprimirComprovante reads
    // its data by Projeto.iIDCaixa, which was still 0 until now.
    m.carregaCaixaUsuario();
    if (LerConfigLogico(QStringLiteral("CKUTILIZAGAVETA"), m.arquivoCFG(), false))
        m.AbrirGaveta(false);
    imprimirComprovante();
    m.carregaCaixaUsuario();
    Confirmar();
    m.tmStatusTimer();
}

void TfrmCaixaAberturaFechamento::confirmarFechamento()
{
    TfrmMenu& m = menu();
    const int id_caixa = Projeto.iIDCaixa;
    // The resend talks to the tax authority and may ask its own questions: before the transaction.
    const QList<caixa::TVendaContingencia> contingencia = caixa::VendasContingencia(conexao(), id_caixa, Projeto.iEmp);
    // The question is asked only when the resend reports a failure, as the && stops at a success.
    // Answering no leaves before FecharCaixa is called, so the register stays open and the dialog
    // stays on the screen.
    if (!contingencia.isEmpty()) {
        int qtde_notas = 0;
        if (!caixa::EnvioNFCeContingencia().EnviaNFCeContingencia(this, contingencia, qtde_notas)
            && !plat::PerguntarSimNao(kAtencao, QStringLiteral("Houve problemas ao enviar as NFCe's  em contingência! "
                                                               "Gostaria de continuar com  o fechamento do caixa mesmo "
                                                               "assim?"),
                                      plat::Icone::Pergunta))
            return;
    }
    // Brings the fields in line with the grid one last time, because the amounts recorded below
    // are read back from the fields.
    CarregaValoresMovimento(true);
    caixa::TFechamento f;
    f.id_caixa = id_caixa;
    f.id_empresa = Projeto.iEmp;
    f.periodo = cbPeriodo->currentIndex();
    f.id_usuario_fechamento = id_usuario_caixa;
    // The totals are copied whole and then the four amounts are overwritten from the fields, so
    // these four are recorded as they appear on the screen, rounded to two decimals.
    f.contados = totais;
    f.contados.dinheiro = valorEdit(edValorDinheiro);
    f.contados.cartao = valorEdit(edValorCartao);
    f.contados.cheque = valorEdit(edValorCheque);
    f.contados.outros = valorEdit(edValorOutros);
    const caixa::TResultadoFechamento r = caixa::FecharCaixa(conexao(), f);
    // The reload shows what the register has become. If another terminal has closed it there is
    // nothing left to do here and the dialog ends with 0; after any other refusal it stays open
    // for a new attempt. The case is recognised by comparing texts, so FecharCaixa and this test
    // must take the message from the same function.
    if (!r.fechado) {
        m.carregaCaixaUsuario();
        informar(r.mensagem);
        if (r.mensagem == caixa::MensagemCaixaFechadoOutroTerminal()) {
            Tag = 0;
            Cancelar();
            m.tmStatusTimer();
        }
        return;
    }
    lbTitulo->setText(kFechamento);
    // The register is closed: a failing mail or printout is told but ends nothing, so the terminal
    // always learns that its register is gone.
    const auto depois = [](const std::function<void()>& passo) {
        // EAbort is caught first and says nothing, since it is the silent way out of a step; any
        // other standard exception is shown. Either way the next step still runs, so a failing
        // e-mail does not cost the user the voucher.
        try {
            passo();
        } catch (const plat::EAbort&) {
        } catch (const std::exception& e) {
            plat::RelatarErro(e);
        }
    };
    if (bFechamentoCaixaEmail && !sEmailFechamentoCaixa.trimmed().isEmpty())
        depois([this] { enviarEmail(); });
    depois([this] { imprimirComprovante(); });
    // The reload has to wait until the mail and the voucher are done: both find the closed
    // register through Projeto.iIDCaixa, and the reload may replace that id.
    m.carregaCaixaUsuario();
    Confirmar();
    m.tmStatusTimer();
}

// Writes the register's summary as a PDF and hands it to a sending thread. The file name carries
// the opening date and the register's id, ending for instance in (cod-17).pdf, so two registers
// opened on the same day do not overwrite each other's file.
void TfrmCaixaAberturaFechamento::enviarEmail()
{
    const QString pasta = plat::CaminhoPrograma(QStringLiteral("tmp"));
    ForcarDiretorio(pasta);
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("Caixa%1(cod-%2).pdf")
                                                     .arg(Projeto.dCaixaDataAbertura.toString(QStringLiteral("dd-MM-yyyy")))
                                                     .arg(Projeto.iIDCaixa));
    {
        // The report object lives only in this block: the PDF is written and the object is gone
        // before the thread below is given the file.
        std::unique_ptr<caixa::ICaixaRelatorios> status = caixa::CriarRelatoriosCaixa(this);
        status->ExportarResumoPdf(Projeto.iIDCaixa, Projeto.iEmp, arquivo);
    }
    // No pointer to the thread is kept here and nothing waits for it, so the closing goes on while
    // the message is being sent.
    new TEnvioEmailThread(QStringLiteral("Kestrunova"), sEmailFechamentoCaixa, QStringLiteral("Fechamento de caixa"),
                          Projeto.sEmp + QStringLiteral(" - Fechamento de caixa (mensagem automática)"), arquivo, true,
                          false);
}

// Prints by one of three routes: the detailed report, which replaces the voucher when the rules
// ask for it at a closing; the text voucher on the POS printer; or the graphic one through the
// report layer. Projeto.iIDCaixa must name the register just opened or closed, and the amount
// fields must still hold what was confirmed.
void TfrmCaixaAberturaFechamento::imprimirComprovante()
{
    TfrmMenu& m = menu();
    const bool fechamento = tmovimento != QLatin1String("A");
    TComprovanteCaixa c;
    c.fechamento = fechamento;
    QDateTime data_fechamento;
    {
        // The left joins keep the register's row even when one of the users is missing: at an
        // opening nobody has closed it yet, and that name simply comes out empty. If the row
        // itself is not found, the dates stay invalid and print as empty text.
        plat::Consulta q(&conexao());
        q.definirSQL(QStringLiteral(
            "select c.data_abertura, c.data_fechamento, c.hora_fechamento, ua.usu_002 as nome_usuario_abertura, "
            "       uf.usu_002 as nome_usuario_fechamento "
            "  from caixa c left join usuarios ua on ua.usu_001 = c.id_usuario "
            "  left join usuarios uf on uf.usu_001 = c.id_usuario_fechamento "
            " where c.id_empresa = :emp and c.id_caixa = :id_caixa"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("id_caixa"), Projeto.iIDCaixa);
        q.abrir();
        if (!q.vazia()) {
            c.data_abertura = q.dataHora(QStringLiteral("data_abertura"));
            c.usuario_abertura = q.texto(QStringLiteral("nome_usuario_abertura"));
            c.usuario_fechamento = q.texto(QStringLiteral("nome_usuario_fechamento"));
            data_fechamento = q.dataHora(QStringLiteral("data_fechamento"));
        }
    }
    // The detailed report takes its figures from the database by register and closing date, so it
    // leaves before the amounts on the screen are even read.
    if (fechamento && regras.imprimir_detalhado) {
        std::unique_ptr<caixa::ICaixaRelatorios> status = caixa::CriarRelatoriosCaixa(this);
        status->ImprimirDetalhado(data_fechamento, Projeto.iIDCaixa, Projeto.iEmp);
        return;
    }
    c.terminal = NomeComputador();
    c.dinheiro = valorEdit(edValorDinheiro);
    c.cartao = valorEdit(edValorCartao);
    c.cheque = valorEdit(edValorCheque);
    c.outros = valorEdit(edValorOutros);
    c.observacao = edObservacao->text();
    c.agora = plat::Agora();
    // The totals are copied into c, so the report object may go at the end of the block. An
    // opening leaves them empty.
    if (fechamento) {
        std::unique_ptr<caixa::ICaixaRelatorios> status = caixa::CriarRelatoriosCaixa(this);
        c.totais = status->TotaisFormaPagamento(Projeto.iIDCaixa, Projeto.iEmp);
    }
    // A value of 1 selects the POS printer; a missing key reads as 0 and takes the graphic route.
    if (LerConfigInteiro(QStringLiteral("CXMODOIMPCAIXA"), m.arquivoCFG(), 0) == 1) {
        // A printer that cannot be set up has told the user so.
        if (!m.ConfiguraImpressoraPOS(QStringLiteral("CAIXA")))
            return;
        // A printing error is shown and stops here. The register is already opened or closed by
        // now, and the caller must go on to refresh its state and close the dialog.
        try {
            m.VOZaPosPrinter1->Imprimir(MontarComprovanteCaixa(c), false, true, true, 1);
        } catch (const std::exception& e) {
            plat::MostrarMensagem(kAtencao, QStringLiteral("Erro ao imprimir o comprovante! Detalhes:\r\n")
                                                + QString::fromUtf8(e.what()),
                                  plat::Icone::Erro);
        }
        return;
    }
    plat::TRelatorio r;
    r.nome = fechamento ? kFechamento : kAbertura;
    r.pagina = plat::TPaginaRelatorio::Bobina();
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
    // These names are what the bands below write in square brackets; a name changed on one side
    // must be changed on the other. The amounts are already text here, in the short form, so the
    // bands only place them.
    r.variaveis = {{QStringLiteral("sTituloRep"), r.nome},
                   {QStringLiteral("sUsuario"), c.usuario_abertura},
                   {QStringLiteral("sUsuarioFechamento"), c.usuario_fechamento},
                   {QStringLiteral("sDataHora"), c.data_abertura.toString(formato)},
                   {QStringLiteral("sObservacoes"), c.observacao},
                   {QStringLiteral("sValorDinheiro"), valorCurto(c.dinheiro)},
                   {QStringLiteral("sValorCheque"), valorCurto(c.cheque)},
                   {QStringLiteral("sValorCartao"), valorCurto(c.cartao)},
                   {QStringLiteral("sValorOutros"), valorCurto(c.outros)},
                   {QStringLiteral("sHoraAbertura"), c.data_abertura.toString(QStringLiteral("HH:mm"))},
                   {QStringLiteral("sDataAbertura"), c.data_abertura.toString(QStringLiteral("dd/MM/yyyy"))},
                   {QStringLiteral("sTerminal"), c.terminal}};
    using plat::TBanda;
    using plat::TCelula;
    r.titulo = {TBanda{TCelula(QStringLiteral("[sTituloRep]"), 0, plat::TAlinhamento::Centro)}.comNegrito(),
                TBanda{TCelula("DATA DE ABERTURA", 30), TCelula(QStringLiteral("[sDataHora]"))},
                TBanda{TCelula("USUÁRIO ABERTURA", 30), TCelula(QStringLiteral("[sUsuario]"))},
                TBanda{TCelula("USUÁRIO FECHAMENTO", 30), TCelula(QStringLiteral("[sUsuarioFechamento]"))},
                TBanda{TCelula("TERMINAL", 30), TCelula(QStringLiteral("[sTerminal]"))},
                TBanda{TCelula("DATA:", 30), TCelula(QStringLiteral("[sDataHora]"))},
                TBanda{TCelula("VALOR INFORMADO", 0, plat::TAlinhamento::Centro)}.comNegrito().comLinhaAcima(),
                TBanda{TCelula("DINHEIRO", 30), TCelula(QStringLiteral("[sValorDinheiro]"), 0, plat::TAlinhamento::Direita)},
                TBanda{TCelula("CARTÃO", 30), TCelula(QStringLiteral("[sValorCartao]"), 0, plat::TAlinhamento::Direita)},
                TBanda{TCelula("CHEQUE", 30), TCelula(QStringLiteral("[sValorCheque]"), 0, plat::TAlinhamento::Direita)},
                TBanda{TCelula("OUTROS", 30), TCelula(QStringLiteral("[sValorOutros]"), 0, plat::TAlinhamento::Direita)},
                TBanda{TCelula("OBSERVAÇÕES")}.comNegrito().comLinhaAcima(),
                TBanda{TCelula(QStringLiteral("[sObservacoes]"))}};
    // Only a closing gets the column headings, the lines and the total. An opening adds no rows,
    // so its voucher is the title part alone.
    if (fechamento) {
        r.cabecalhoColunas = {TBanda{TCelula("TOTALIZADOR FORMA DE PAGAMENTO", 0, plat::TAlinhamento::Centro)}
                                  .comNegrito()
                                  .comLinhaAcima(),
                              TBanda{TCelula("Forma", 24), TCelula("E/S", 8), TCelula("T.Venda", 18),
                                     TCelula("Valor", 0, plat::TAlinhamento::Direita)}
                                  .comNegrito()};
        // These placeholders read the rows added below, not the variables, so their names must
        // match the keys given to adicionar. The :2 after valor asks for two decimals.
        r.detalhe = {TBanda{TCelula(QStringLiteral("[forma]"), 24), TCelula(QStringLiteral("[tipo_movimento]"), 8),
                            TCelula(QStringLiteral("[tipo_venda]"), 18),
                            TCelula(QStringLiteral("[valor:2]"), 0, plat::TAlinhamento::Direita)}};
        // The total is worked out when the report is laid out, from the rows it then holds, which
        // is why it may be defined before they are added. The lambda captures nothing and so
        // depends on no local of this method.
        r.resumo = {TBanda{TCelula("Total", 50),
                           TCelula::Calculada([](const plat::TContextoRelatorio& ctx) {
                               return ctx.soma(QStringLiteral("valor")).paraTextoBrasil(2);
                           }, 0, plat::TAlinhamento::Direita)}
                        .comLinhaAcima()};
        // The value goes in as a Decimal inside the QVariant, not as text, so that the report can
        // both format it and add it up exactly.
        for (const caixa::TTotalFormaPagamento& t : c.totais)
            r.adicionar({{QStringLiteral("forma"), t.forma},
                         {QStringLiteral("tipo_movimento"), t.tipo_movimento},
                         {QStringLiteral("tipo_venda"), t.tipo_venda},
                         {QStringLiteral("valor"), QVariant::fromValue(t.valor)}});
    }
    plat::VisualizarRelatorio(r, sCamImpCaixa, 1, this);
}

// Returns 0 when the form was refused in its constructor, the same as after Cancelar, so the
// caller cannot tell the two apart; the user has had a message in the first case. Only EAbort is
// absorbed, other exceptions reach the caller. The form is freed on return, after Tag has been
// read, and Qt takes it off its owner's list of children.
int ExecutarCaixaAberturaFechamento(QWidget* owner, const QString& tipomovimento)
{
    std::unique_ptr<TfrmCaixaAberturaFechamento> f;
    try {
        f = std::make_unique<TfrmCaixaAberturaFechamento>(owner, tipomovimento);
    } catch (const plat::EAbort&) {
        return 0;
    }
    plat::ExecModal(f.get());
    return f->Tag;
}
