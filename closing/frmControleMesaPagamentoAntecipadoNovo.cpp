/*
 * Takes one advance payment of an open sale from entry to receipt. The constructor reads the
 * sale's label and the payment forms, and FormShow leaves the cursor on the value. The keyboard
 * and the touch keypad both end in edValor, which valorDigitado turns into a Decimal for
 * btSalvarClick. That method checks value, limit and form in this order, hands the payment to
 * GravarPagamentoAntecipado and then offers the receipt. Tag carries the outcome, 1 for a saved
 * payment and 0 for none, and valor_maximo is lowered or raised to the balance a refused write
 * brings back.
 */
#include "frmControleMesaPagamentoAntecipadoNovo.h"

#include "ApoioFormularios.h"
#include "ConfigArquivo.h"
#include "PagamentosAntecipados.h"
#include "Projeto.h"
#include "frmControleMesaRelatorios.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <RelatorioPreview.h>
#include <Sql.h>
#include <Teclado.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using plat::Decimal;
using plat::TBanda;
using plat::TCelula;

namespace fechamento {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// For problems the user can correct in this window. Results that close the window are shown with
// the Aviso icon instead.
void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// The 167 pixels between the two widths give room to the keypad column: three keys of 48 side by
// side plus the spacing.
constexpr int kLarguraTouch = 545;
constexpr int kLarguraMinima = 378;

}  // namespace

TfrmControleMesaPagamentoAntecipadoNovo::TfrmControleMesaPagamentoAntecipadoNovo(QWidget* sender, int id_venda,
                                                                                 int id_usuario_,
                                                                                 const Decimal& valor_maximo_,
                                                                                 bool modo_touch_)
    : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmControleMesaPagamentoAntecipadoNovo"));
    setWindowTitle(QStringLiteral("Controle de mesa - Pagamento antecipado"));
    // Set before the widgets and queries because the code below already reads them: modo_touch
    // decides the size and the keypad, venda is bound in the label query.
    venda = id_venda;
    id_usuario = id_usuario_;
    valor_maximo = valor_maximo_;
    modo_touch = modo_touch_;

    auto* principal = new QHBoxLayout(pnPrincipal);
    auto* coluna = new QVBoxLayout();
    principal->addLayout(coluna, 1);
    lbTitulo = new QLabel(QStringLiteral("PAGAMENTO ANTECIPADO"), pnPrincipal);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    QFont titulo = lbTitulo->font();
    titulo.setPointSize(14);
    titulo.setBold(true);
    lbTitulo->setFont(titulo);
    coluna->addWidget(lbTitulo);
    lbMesa = new QLabel(pnPrincipal);
    lbMesa->setObjectName(QStringLiteral("lbMesa"));
    QFont mesa = lbMesa->font();
    mesa.setPointSize(12);
    mesa.setBold(true);
    lbMesa->setFont(mesa);
    coluna->addWidget(lbMesa);

    auto* campos = new QFormLayout();
    coluna->addLayout(campos);
    cbFormaPagamento = new QComboBox(pnPrincipal);
    cbFormaPagamento->setObjectName(QStringLiteral("cbFormaPagamento"));
    campos->addRow(QStringLiteral("Forma de Pagamento"), cbFormaPagamento);
    edValor = new QLineEdit(pnPrincipal);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->setAlignment(Qt::AlignRight);
    // Up to 12 digits or dots, then an optional comma with at most two decimals: "1.234,56" can be
    // typed, a third decimal cannot. An empty text, a lone "-" or "1..2" also passes, so
    // valorDigitado still has to parse the text.
    edValor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9.]{0,12}(,[0-9]{0,2})?")), edValor));
    campos->addRow(QStringLiteral("Valor"), edValor);
    edObservacao = new QLineEdit(pnPrincipal);
    edObservacao->setObjectName(QStringLiteral("edObservacao"));
    edObservacao->setMaxLength(1000);
    campos->addRow(QStringLiteral("Observação"), edObservacao);
    coluna->addStretch(1);

    pnTeclado = new QWidget(pnPrincipal);
    pnTeclado->setObjectName(QStringLiteral("pnTeclado"));
    principal->addWidget(pnTeclado);
    // Needs pnTeclado, which becomes the parent of the keys. The keypad is built in both modes and
    // only hidden outside touch mode.
    montarTeclado();
    pnTeclado->setVisible(modo_touch);
    DefinirTamanho(modo_touch ? kLarguraTouch : kLarguraMinima, 300);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    // Enter after the note reaches "Salvar" first.
    setTabOrder(edObservacao, btSalvar);
    setTabOrder(btSalvar, btCancelar);
    // btSalvarClick can end in plat::Abort or rethrow a failed write, and Qt does not support
    // exceptions leaving a slot, so it runs through ExecutarComando. btCancelarClick does neither
    // and is called directly.
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });

    {
        plat::Consulta q;
        // A sale of type 'M' shows its table's mes_002, type 'C' with ven_026 = 12 shows "COMANDA
        // 12", and the rest show "VENDA". The left join keeps the row of a sale without a table.
        // If the sale is not found, the label stays empty.
        q.definirSQL(QStringLiteral(
            "select case when v.ven_024 = 'M' then m.mes_002 when v.ven_024 = 'C' then concat('COMANDA', ' ', v.ven_026) "
            "else 'VENDA' end as mesa_comanda from venda v "
            "left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 "
            "where v.ven_001 = :venda and v.emp_001 = :emp"));
        q.parametro(QStringLiteral("venda"), venda);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        mesa_comanda = q.vazia() ? QString() : q.texto(QStringLiteral("mesa_comanda"));
        lbMesa->setText(mesa_comanda);
    }
    {
        plat::Consulta q;
        q.definirSQL(QStringLiteral("select for_001, for_002 from formapgto where emp_001 = :emp and sit_001 = 4 "
                                    "and not coalesce(b_fiado, false) and not coalesce(b_devolucao, false) "
                                    "order by for_002, for_001"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        // The list and the combo box grow together, row by row, because btSalvarClick uses the
        // combo's index to read qrListaFormapgto. Sorting or adding to just one of them would
        // record another payment form than the one on screen.
        for (q.primeiro(); !q.fim(); q.proximo()) {
            qrListaFormapgto.append({q.inteiro(QStringLiteral("for_001")), q.texto(QStringLiteral("for_002"))});
            cbFormaPagamento->addItem(qrListaFormapgto.last().for_002, qrListaFormapgto.last().for_001);
        }
    }
    // The field starts at zero, a value "Salvar" refuses, so an amount has to be typed.
    edValor->setText(Decimal().paraTextoBrasil(2, false));
    // Read once here and passed on with the receipt in imprimirRecibo. frmMenu may be null, hence
    // the test before asking it for the file.
    sCamImpCaixa = LerConfigTexto(QStringLiteral("CAMIMPCAIXA"), frmMenu ? frmMenu->arquivoCFG() : QString());
}

TfrmControleMesaPagamentoAntecipadoNovo::~TfrmControleMesaPagamentoAntecipadoNovo() = default;

void TfrmControleMesaPagamentoAntecipadoNovo::montarTeclado()
{
    auto* grade = new QGridLayout(pnTeclado);
    grade->setContentsMargins(0, 0, 0, 0);
    // The caption on the key, the Qt key code and the text sent with it. They differ for "<",
    // which sends Backspace with no text.
    struct Tecla {
        const char* legenda;
        int tecla;
        const char* texto;
    };
    static const Tecla teclas[] = {
        {"7", Qt::Key_7, "7"}, {"8", Qt::Key_8, "8"}, {"9", Qt::Key_9, "9"},
        {"4", Qt::Key_4, "4"}, {"5", Qt::Key_5, "5"}, {"6", Qt::Key_6, "6"},
        {"1", Qt::Key_1, "1"}, {"2", Qt::Key_2, "2"}, {"3", Qt::Key_3, "3"},
        {",", Qt::Key_Comma, ","}, {"0", Qt::Key_0, "0"}, {"<", Qt::Key_Backspace, ""},
    };
    int n = 0;
    for (const Tecla& t : teclas) {
        auto* b = new QPushButton(QString::fromLatin1(t.legenda), pnTeclado);
        b->setObjectName(QStringLiteral("btTecla%1").arg(n));
        // A tap must not move the focus to the key: the value field keeps its cursor and
        // selection, and the keys stay out of the Tab order.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(48, 44);
        const int tecla = t.tecla;
        const QString texto = QString::fromLatin1(t.texto);
        connect(b, &QPushButton::clicked, this, [this, tecla, texto] { teclaClick(tecla, texto); });
        // Three keys to a row, in the order of the table: "0" is number 10, so it lands in row 10
        // / 3 = 3, column 10 % 3 = 1.
        grade->addWidget(b, n / 3, n % 3);
        ++n;
    }
    auto* limpar = new QPushButton(QStringLiteral("LIMPAR"), pnTeclado);
    limpar->setObjectName(QStringLiteral("btLimpar"));
    limpar->setFocusPolicy(Qt::NoFocus);
    connect(limpar, &QPushButton::clicked, this, [this] { plat::LimparCampo(edValor); });
    // The twelve keys fill rows 0 to 3, so this one takes row 4 across all three columns. More
    // keys in the table would need this row moved down.
    grade->addWidget(limpar, 4, 0, 1, 3);
}

void TfrmControleMesaPagamentoAntecipadoNovo::teclaClick(int tecla, const QString& texto)
{
    // The user may be in the note or in the combo box. The keypad types into the value only, so
    // the focus returns there before the key is sent.
    edValor->setFocus();
    plat::EnviarTecla(tecla, texto, edValor);
}

void TfrmControleMesaPagamentoAntecipadoNovo::FormShow()
{
    TfrmModelo::FormShow();
    // The first form is preselected. With no forms the index is -1, which btSalvarClick turns into
    // the request to select one.
    cbFormaPagamento->setCurrentIndex(qrListaFormapgto.isEmpty() ? -1 : 0);
    edValor->setFocus();
    // With the whole text selected, the first key typed replaces the initial zero instead of being
    // added to it.
    edValor->selectAll();
}

bool TfrmControleMesaPagamentoAntecipadoNovo::valorDigitado(Decimal& valor) const
{
    const QString texto = edValor->text().trimmed();
    // A blank field or a lone "-" counts as a valid zero, so true does not mean there is something
    // to pay: the caller has to refuse zero itself.
    if (texto.isEmpty() || texto == QLatin1String("-")) {
        valor = Decimal();
        return true;
    }
    bool ok = false;
    valor = Decimal::deTextoBrasil(texto, &ok);
    if (!ok)
        return false;
    // The sign is dropped before rounding: "-10" gives 10.00 and "1.234,5" gives 1234.50. When the
    // result is false, this point is not reached and valor must not be used.
    if (valor.sinal() < 0)
        valor = -valor;
    valor = valor.arredondado(2);
    return true;
}

void TfrmControleMesaPagamentoAntecipadoNovo::btSalvarClick()
{
    // The id is filled in by the write. A second click that arrives while the receipt question or
    // the preview is open therefore cannot post the payment again.
    if (id_venda_pag_antecipado > 0)
        return;
    Decimal valor;
    // The parse is tested first, so valor is compared only when it holds a number.
    if (!valorDigitado(valor) || valor <= Decimal()) {
        avisar(MensagemAntecipado(TResultadoAntecipado::ValorInvalido));
        edValor->setFocus();
        plat::Abort();
    }
    // The limit itself is allowed: with valor_maximo at 50.00, a payment of 50.00 passes and 50.01
    // is refused. This uses the balance the window knows; the write can still answer AcimaDoSaldo.
    if (valor > valor_maximo) {
        avisar(MensagemAntecipado(TResultadoAntecipado::AcimaDoSaldo));
        edValor->setFocus();
        plat::Abort();
    }
    const int indice = cbFormaPagamento->currentIndex();
    // Covers both an empty combo box, whose index is -1, and an index beyond the list, before at()
    // is called.
    if (indice < 0 || indice >= qrListaFormapgto.size()) {
        avisar(QStringLiteral("Selecione uma forma de pagamento!"));
        cbFormaPagamento->setFocus();
        plat::Abort();
    }
    const TFormaPagamentoAntecipado forma = qrListaFormapgto.at(indice);

    TNovoPagamentoAntecipado p;
    p.id_venda = venda;
    p.id_formapgto = forma.for_001;
    p.valor = valor;
    p.observacao = edObservacao->text();
    p.id_usuario = id_usuario;
    p.rotulo_venda = mesa_comanda;
    Decimal saldo;
    TResultadoAntecipado r = TResultadoAntecipado::Gravado;
    try {
        // Besides the result, the call fills two variables: the id of the new row, which blocks a
        // second save, and saldo, which becomes the limit when the value is refused.
        r = GravarPagamentoAntecipado(p, id_venda_pag_antecipado, saldo);
    } catch (...) {
        // Nothing of the payment stayed; the register this terminal holds may have been closed.
        if (frmMenu)
            frmMenu->carregaCaixaUsuario();
        // Passed on to the caller of the click. Neither accept() nor reject() has run, so the
        // window stays open with what was typed.
        throw;
    }
    switch (r) {
    case TResultadoAntecipado::Gravado:
        break;
    case TResultadoAntecipado::AcimaDoSaldo:
    case TResultadoAntecipado::ValorInvalido:
        // Another terminal took part of the balance meanwhile: the new limit holds from now on.
        valor_maximo = saldo;
        avisar(MensagemAntecipado(r));
        edValor->setFocus();
        // There is no break here because plat::Abort leaves the method. If it returned, control
        // would fall into the next case and close the window.
        plat::Abort();
    case TResultadoAntecipado::VendaAlterada:
    case TResultadoAntecipado::JaEstornado:
        // Another value would not help in these two cases, so the window closes with the same Tag
        // as a cancel.
        plat::MostrarMensagem(kAtencao, MensagemAntecipado(r), plat::Icone::Aviso);
        Tag = 0;
        reject();
        return;
    }

    // Asked once the payment is in: no question waits while its rows are held.
    if (plat::PerguntarSimNao(kAtencao, QStringLiteral("Deseja imprimir o recibo do pagamento?")))
        imprimirRecibo(forma.for_002, valor);
    Tag = 1;
    accept();
}

void TfrmControleMesaPagamentoAntecipadoNovo::btCancelarClick()
{
    Tag = 0;
    reject();
}

bool TfrmControleMesaPagamentoAntecipadoNovo::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    const int tecla = e->key();
    // Return and the keypad's Enter have different key codes, so both are tested. On a button the
    // key is left alone, so that Enter can still press "Salvar" or "Cancelar".
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !qobject_cast<QPushButton*>(campo)) {
        apoio::FocarProximoCampo(this);
        return true;
    }
    return false;
}

void TfrmControleMesaPagamentoAntecipadoNovo::imprimirRecibo(const QString& forma, const Decimal& valor)
{
    plat::VisualizarRelatorio(RepPagAntecipado(forma, valor), sCamImpCaixa, 1, this);
}

plat::TRelatorio TfrmControleMesaPagamentoAntecipadoNovo::RepPagAntecipado(const QString& sFormaPag,
                                                                          const Decimal& valor) const
{
    plat::TRelatorio r;
    r.nome = QStringLiteral("RepPagAntecipado");
    r.pagina = plat::TPaginaRelatorio::Bobina(80, 3);
    r.tamanhoFonte = 8;

    QString fantasia, rua, numero, bairro, telefone;
    {
        plat::Consulta q;
        q.definirSQL(QStringLiteral("select emp_003, cep_004, emp_007, cep_003, emp_013 from empresas where emp_001 = :emp"));
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        // Without a company row the header texts stay empty and the receipt is still built.
        if (!q.vazia()) {
            fantasia = q.texto(QStringLiteral("emp_003"));
            rua = q.texto(QStringLiteral("cep_004"));
            numero = q.texto(QStringLiteral("emp_007"));
            bairro = q.texto(QStringLiteral("cep_003"));
            telefone = q.texto(QStringLiteral("emp_013"));
        }
    }
    // The sale's header as the bill reads it, without the cover charge.
    QString descricao_mesa, nome_mesa;
    QDateTime abertura;
    {
        TfrmControleMesaRelatorios conta;
        // The cover charge is switched off before AbrirDados opens the data. conta is a local
        // object, used here only as a reader and destroyed at the end of the block.
        conta.bCouvertMesa = conta.bCouvertComanda = false;
        conta.fValorCouvertMascMesa = conta.fValorCouvertFemMesa = Decimal();
        conta.fValorCouvertMascComanda = conta.fValorCouvertFemComanda = Decimal();
        // If the sale's data cannot be opened, table, customer and opening time stay blank, and
        // the receipt still shows form and value.
        if (conta.AbrirDados(venda, false)) {
            TConjuntoDados& v = conta.qrVendaMesaRep();
            v.primeiro();
            descricao_mesa = plat::VariantTexto(v.valor(QStringLiteral("descricao_mesa")));
            nome_mesa = plat::VariantTexto(v.valor(QStringLiteral("nome_mesa")));
            abertura = plat::VariantDataHora(v.valor(QStringLiteral("data_abertura")));
        }
    }
    // The address joins street and number: "Rua A" and "12" give "Rua A, 12", while a blank number
    // gives the street alone, with no trailing comma.
    r.variaveis = {
        {QStringLiteral("sFormaPag"), sFormaPag},
        {QStringLiteral("sValor"), QStringLiteral("R$: ") + valor.arredondado(2).paraTextoBrasil(2)},
        {QStringLiteral("emp_003"), fantasia},
        {QStringLiteral("endereco"), numero.trimmed().isEmpty() ? rua : rua + QStringLiteral(", ") + numero},
        {QStringLiteral("cep_003"), bairro},
        {QStringLiteral("emp_013"), telefone},
        {QStringLiteral("descricao_mesa"), descricao_mesa},
        {QStringLiteral("nome_mesa"), nome_mesa},
        {QStringLiteral("data_abertura"), abertura},
        {QStringLiteral("data_atual"), plat::Agora()},
    };
    const auto centro = [](const QString& t) { return TCelula(t, 0, plat::TAlinhamento::Centro); };
    const auto direita = [](const QString& t) { return TCelula(t, 0, plat::TAlinhamento::Direita); };
    // The bands print in this order. A name in brackets stands for the entry of r.variaveis with
    // the same key, so renaming a key means changing both places.
    r.titulo = {
        TBanda{centro(QStringLiteral("*** CUPOM PARA SIMPLES CONFERENCIA *** "))}.comNegrito(),
        TBanda{centro(QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"))}.comNegrito().comLinhaAbaixo(),
        TBanda{TCelula(QStringLiteral("[emp_003]"))}.comNegrito(),
        TBanda{TCelula(QStringLiteral("[endereco]"))},
        TBanda{TCelula(QStringLiteral("[cep_003]"))},
        TBanda{TCelula(QStringLiteral("Fone.: [emp_013]"))}.comLinhaAbaixo(),
        TBanda{TCelula(QStringLiteral("[descricao_mesa]"))}.comNegrito().comFonte(10),
        TBanda{TCelula(QStringLiteral("Cliente: [nome_mesa]"))},
        TBanda{TCelula(QStringLiteral("Abertura: [data_abertura]"))},
        TBanda{TCelula(QStringLiteral("Fechamento: [data_atual]"))}.comLinhaAbaixo(),
        TBanda{centro(QStringLiteral("*** RECIBO DE PAGAMENTO ***"))}.comNegrito(),
        TBanda{direita(QStringLiteral("[sFormaPag]"))},
        TBanda{direita(QStringLiteral("[sValor]"))}.comNegrito().comLinhaAbaixo(),
        TBanda{TCelula(QStringLiteral("Sistema desenvolvido por Talvora"))}.comFonte(7),
    };
    return r;
}

}  // namespace fechamento
