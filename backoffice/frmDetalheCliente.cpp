/*
 * Runs the customer form: one row of clientes edited over several tabs, beside read-only lists of
 * the customer's sales and instalments. The constructor builds the widgets, binds them to columns,
 * wires rules and buttons, and loads the lists last. Lookup rules fill the editors, while status
 * changes go straight to the record in qrCadastro. EstadoMudou() enables the buttons by state and
 * status, and the click methods rely on that enablement. Points clicked with + and - gather in
 * m_pontos and reach the table only in DentroDaGravacao(). TDetalheClienteCadastro::Abrir() is the
 * entry for callers that want a customer's key back.
 */
#include "frmDetalheCliente.h"

#include "GradeCampos.h"
#include "Enderecos.h"
#include "RegrasCadastro.h"
#include "frmDetalheBairro.h"
#include "frmDetalheClienteMovimentoConta.h"

#include <ApoioFormularios.h>
#include <Projeto.h>
#include <RotinasBanco.h>
#include <frmMemo.h>
#include <frmMenu.h>

#include <Abortar.h>
#include <Modal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Turns autoDefault off, because in a dialog Enter would otherwise press such a button, and here
// FormKeyDown() uses Enter to move between fields. The object name tells apart buttons with the
// same caption, such as the two captioned "+".
QPushButton* botao(QWidget* pai, const QString& legenda, const char* nome)
{
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// Adds pairs of shown text and carried code: cbTipoPessoa shows "Física" and carries "F", the
// value that qrDetalhetipo_pessoaChange() compares with.
void opcoes(QComboBox* c, const QList<QPair<QString, QVariant>>& itens)
{
    for (const auto& [texto, dado] : itens)
        c->addItem(texto, dado);
}

// Makes an empty grid for reading only, which preencher() fills later. The parent may be null when
// the caller goes on to hand the grid to a tab widget, which then owns it.
QTableWidget* tabela(QWidget* pai, const QStringList& colunas, const char* nome)
{
    auto* t = new QTableWidget(0, int(colunas.size()), pai);
    t->setObjectName(QString::fromLatin1(nome));
    t->setHorizontalHeaderLabels(colunas);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Fills a table with the query's rows, each column as the grid shows it.
void preencher(QTableWidget* t, plat::Consulta& q)
{
    // The old rows go first, so filling again replaces the list instead of adding to it.
    t->setRowCount(0);
    const QList<apoio::TipoCampo> tipos = apoio::TiposPelosValores(q);
    for (q.primeiro(); !q.fim(); q.proximo()) {
        const int l = t->rowCount();
        t->insertRow(l);
        // Stops at the narrower of the grid and the query, so neither side is read past its last
        // column.
        for (int c = 0; c < t->columnCount() && c < q.campos(); ++c)
            t->setItem(l, c, new QTableWidgetItem(apoio::TModeloGrade::Formatar(q.valor(c), tipos.value(c))));
    }
}

// A null or invalid value gives an empty text; otherwise the time of day is dropped and the day
// comes before the month.
QString textoData(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QString() : plat::VariantDataHora(v).date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString dinheiro(const QVariant& v)
{
    return plat::VariantDecimal(v).paraTextoBrasil(2);
}

// Accepts digits, points and commas: "1.234,56" can be typed, while "-5" is stopped at the minus
// sign. The empty text also matches, which the interest rate needs, as its caption gives a blank
// field the meaning of the system default.
const QString kSemNegativo = QStringLiteral("[0-9.,]*");

}  // namespace

TfrmDetalheCliente::TfrmDetalheCliente(QWidget* sender, int id)
    : TfrmModeloCadastroBackoffice(sender, QStringLiteral("clientes"), QStringLiteral("emp_001"),
                                   QStringLiteral("cli_001"), QStringLiteral("sit_001"), id)
{
    // The access right is checked before any widget is built, but after the base constructor has
    // run.
    TfrmMenu::VerificaPermissaoAcesso(DireitoUsuarioLogado(QStringLiteral("b_acesso_clientes")));
    setObjectName(QStringLiteral("frmDetalheCliente"));
    setWindowTitle(QStringLiteral("CADASTRO DE CLIENTES"));
    DefinirTamanho(980, 600);
    auto* raiz = new QVBoxLayout(pnPrincipal);
    pcPrincipal = new QTabWidget(pnPrincipal);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    raiz->addWidget(pcPrincipal);

    // DADOS CADASTRAIS
    auto* tsCadastro = new QWidget;
    // The page is created without a parent; addTab() hands it to pcPrincipal, which then owns and
    // deletes it. The other pages are handled the same way.
    pcPrincipal->addTab(tsCadastro, QStringLiteral("DADOS CADASTRAIS"));
    TGradeCampos g(tsCadastro, 3);
    edCodigo = g.Leitura(QStringLiteral("Código"), "edCodigo");
    lbSituacao = new QLabel(tsCadastro);
    lbSituacao->setObjectName(QStringLiteral("lbSituacao"));
    g.ColocarSozinho(lbSituacao);
    btAtivar = botao(tsCadastro, QStringLiteral("Desativar Cliente"), "btAtivar");
    g.ColocarSozinho(btAtivar);
    edNome = g.Texto(QStringLiteral("NOME / RAZÃO SOCIAL:"), "edNome", 2);
    cbTipoPessoa = g.Campo<QComboBox>(QStringLiteral("Tipo"), "cbTipoPessoa");
    opcoes(cbTipoPessoa, {{QStringLiteral("Física"), QStringLiteral("F")}, {QStringLiteral("Jurídica"), QStringLiteral("J")}});
    edDocumento = g.Texto(QStringLiteral("CPF/CNPJ"), "edDocumento");
    edRG = g.Texto(QStringLiteral("RG/IE"), "edRG");
    cbSituacaoIE = g.Campo<QComboBox>(QStringLiteral("Situação IE"), "cbSituacaoIE");
    opcoes(cbSituacaoIE, {{QStringLiteral("Isento"), QStringLiteral("I")},
                          {QStringLiteral("Contribuinte"), QStringLiteral("C")},
                          {QStringLiteral("Não contribuinte"), QStringLiteral("N")}});
    cbSexo = g.Campo<QComboBox>(QStringLiteral("Sexo"), "cbSexo");
    opcoes(cbSexo, {{QStringLiteral("Feminino"), QStringLiteral("F")}, {QStringLiteral("Masculino"), QStringLiteral("M")},
                    {QStringLiteral("Não se aplica"), QStringLiteral("N")}});
    edNascimento = g.Campo<QDateEdit>(QStringLiteral("Nascimento"), "edNascimento");
    edNascimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cbGrupo = g.Campo<QComboBox>(QStringLiteral("Grupo"), "cbGrupo");
    edCEP = g.Texto(QStringLiteral("CEP"), "edCEP");
    edEndereco = g.Texto(QStringLiteral("Endereço"), "edEndereco", 2);
    edNumero = g.Texto(QStringLiteral("Número"), "edNumero");
    edComplemento = g.Texto(QStringLiteral("Complemento"), "edComplemento");
    edReferencia = g.Texto(QStringLiteral("Referência"), "edReferencia");
    edBairro = g.Texto(QStringLiteral("Cód. bairro"), "edBairro");
    edBairroNome = g.Leitura(QStringLiteral("Bairro"), "edBairroNome");
    btIncluirBairro = botao(tsCadastro, QStringLiteral("+"), "btIncluirBairro");
    btIncluirBairro->setToolTip(QStringLiteral("Incluir bairro"));
    btEditarBairro = botao(tsCadastro, QStringLiteral("Editar bairro"), "btEditarBairro");
    g.ColocarSozinho(btIncluirBairro);
    g.NovaLinha();
    g.ColocarSozinho(btEditarBairro);
    edCidade = g.Texto(QStringLiteral("Cód. cidade"), "edCidade");
    edCidadeNome = g.Texto(QStringLiteral("Cidade"), "edCidadeNome");
    edUF = g.Leitura(QStringLiteral("UF"), "edUF");
    edIBGE = g.Leitura(QStringLiteral("Cód. IBGE"), "edIBGE");
    edTelefone1 = g.Texto(QStringLiteral("Telefone 1"), "edTelefone1");
    edTelefone2 = g.Texto(QStringLiteral("Telefone 2"), "edTelefone2");
    edCelular1 = g.Texto(QStringLiteral("Celular 1"), "edCelular1");
    edCelular2 = g.Texto(QStringLiteral("Celular 2"), "edCelular2");
    edCelular3 = g.Texto(QStringLiteral("Celular 3"), "edCelular3");
    edEmail = g.Texto(QStringLiteral("E-mail"), "edEmail");
    edFidelidade = g.Texto(QStringLiteral("Cód. fidelidade"), "edFidelidade");
    g.NovaLinha();
    edSaldo = g.Leitura(QStringLiteral("Saldo"), "edSaldo");
    edLimite = g.Texto(QStringLiteral("Limite"), "edLimite");
    ckLimiteFiado = new QCheckBox(QStringLiteral("BLOQUEAR CREDÁRIO AO ATINGIR LIMITE DE CRÉDITO"), tsCadastro);
    ckLimiteFiado->setObjectName(QStringLiteral("ckLimiteFiado"));
    g.ColocarSozinho(ckLimiteFiado);
    btCredito = botao(tsCadastro, QStringLiteral("Lancar Crédito na conta"), "btCredito");
    btDebito = botao(tsCadastro, QStringLiteral("Lancar Débito na conta"), "btDebito");
    g.ColocarSozinho(btCredito);
    g.ColocarSozinho(btDebito);
    g.NovaLinha();
    edPontos = g.Leitura(QStringLiteral("Pontos atuais"), "edPontos");
    btPontosMais = botao(tsCadastro, QStringLiteral("+"), "btPontosMais");
    btPontosMenos = botao(tsCadastro, QStringLiteral("-"), "btPontosMenos");
    g.ColocarSozinho(btPontosMais);
    g.ColocarSozinho(btPontosMenos);
    edLimite->setValidator(new QRegularExpressionValidator(QRegularExpression(kSemNegativo), edLimite));

    // BLOQUEIO
    auto* tsBloqueio = new QWidget;
    pcPrincipal->addTab(tsBloqueio, QStringLiteral("BLOQUEIO"));
    auto* lBloqueio = new QVBoxLayout(tsBloqueio);
    auto* gbBloqueio = new QGroupBox(QStringLiteral("Bloquear cliente para delivery"), tsBloqueio);
    gbBloqueio->setObjectName(QStringLiteral("gbBloqueio"));
    auto* gbFuncoes = new QGroupBox(QStringLiteral("Funções"), tsBloqueio);
    gbFuncoes->setObjectName(QStringLiteral("gbFuncoes"));
    lBloqueio->addWidget(gbBloqueio);
    lBloqueio->addWidget(gbFuncoes);
    lBloqueio->addStretch();
    TGradeCampos d(gbBloqueio, 2);
    // Read-only, because the reason is not typed here: btBloquearClick() asks for it and
    // btDesbloquearClick() erases it.
    edObsBloqueio = d.Leitura(QStringLiteral("Motivo"), "edObsBloqueio", 2);
    btBloquear = botao(gbBloqueio, QStringLiteral("Bloquear cliente"), "btBloquear");
    btDesbloquear = botao(gbBloqueio, QStringLiteral("Desbloquear cliente"), "btDesbloquear");
    d.ColocarSozinho(btBloquear);
    d.ColocarSozinho(btDesbloquear);
    TGradeCampos b(gbFuncoes, 2);
    edDataSPC = b.Campo<QDateEdit>(QStringLiteral("Data consulta SPC/ Serasa"), "edDataSPC");
    edDataSPC->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edDiaVencimento = b.Texto(QStringLiteral("Dia vencimento da parcela"), "edDiaVencimento");
    edDiasAtraso = b.Texto(QStringLiteral("Dias de atraso para negativar"), "edDiasAtraso");
    edDiasAviso = b.Texto(QStringLiteral("Número de dias para avisar cliente"), "edDiasAviso");
    edTaxaJuros = b.Texto(QStringLiteral("Taxa de juros ao mês (vazio = Padrão sistema)"), "edTaxaJuros");
    cbSituacaoSPC = b.Campo<QComboBox>(QStringLiteral("Situação"), "cbSituacaoSPC");
    opcoes(cbSituacaoSPC, {{QStringLiteral("Aprovado"), 1}, {QStringLiteral("Em observacao"), 2},
                           {QStringLiteral("Inativo"), 3}, {QStringLiteral("Spc"), 4}, {QStringLiteral("Bloqueado"), 5}});
    // Each field gets a validator of its own, with the editor as parent, so the two are destroyed
    // together.
    for (QLineEdit* e : {edDiaVencimento, edDiasAtraso, edDiasAviso, edTaxaJuros})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(kSemNegativo), e));

    // DADOS ADICIONAIS
    auto* tsAdicionais = new QWidget;
    pcPrincipal->addTab(tsAdicionais, QStringLiteral("DADOS ADICIONAIS"));
    TGradeCampos a(tsAdicionais, 2);
    edMae = a.Texto(QStringLiteral("Mãe"), "edMae");
    edPai = a.Texto(QStringLiteral("Pai"), "edPai");
    edConjuge = a.Texto(QStringLiteral("Cônjuge"), "edConjuge");
    edProfissao = a.Texto(QStringLiteral("Profissão"), "edProfissao");
    cbEstadoCivil = a.Campo<QComboBox>(QStringLiteral("Estado civil"), "cbEstadoCivil");
    cbEstadoCivil->addItems({QStringLiteral("Solteiro(a)"), QStringLiteral("Casado(a)"), QStringLiteral("Divorciado(a)"),
                             QStringLiteral("Viúvo(a)"), QStringLiteral("Separado(a)")});
    edObservacao = a.Campo<QPlainTextEdit>(QStringLiteral("Observação"), "edObservacao", 2);

    // MOVIMENTO FINANCEIRO
    auto* tsFinanceiro = new QTabWidget;
    tsFinanceiro->setObjectName(QStringLiteral("pcFinanceiro"));
    pcPrincipal->addTab(tsFinanceiro, QStringLiteral("MOVIMENTO FINANCEIRO"));
    auto* historico = new QWidget;
    auto* lh = new QVBoxLayout(historico);
    grHistorico = tabela(historico, {QStringLiteral("Número da venda"), QStringLiteral("Data"), QStringLiteral("Total")},
                         "grHistorico");
    lbTotalHistorico = new QLabel(historico);
    lbTotalHistorico->setObjectName(QStringLiteral("lbTotalHistorico"));
    lh->addWidget(grHistorico);
    lh->addWidget(lbTotalHistorico);
    grProdutos = new QTreeWidget;
    grProdutos->setObjectName(QStringLiteral("grProdutos"));
    grProdutos->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Data da Venda"),
                                 QStringLiteral("Forma Pagamento"), QStringLiteral("Total da Venda")});
    grReceber = tabela(nullptr, {QStringLiteral("Número da venda"), QStringLiteral("Data vencimento"),
                                 QStringLiteral("Valor da parcela"), QStringLiteral("Valor pago"),
                                 QStringLiteral("Valor restante")},
                       "grReceber");
    grRecebidas = tabela(nullptr, {QStringLiteral("Número da venda"), QStringLiteral("Data vencimento"),
                                   QStringLiteral("Valor total"), QStringLiteral("Data do pagamento")},
                         "grRecebidas");
    tsFinanceiro->addTab(grReceber, QStringLiteral("Contas a receber"));
    tsFinanceiro->addTab(grRecebidas, QStringLiteral("Contas recebidas"));
    tsFinanceiro->addTab(historico, QStringLiteral("HISTÓRICO DE COMPRAS"));
    tsFinanceiro->addTab(grProdutos, QStringLiteral("PRODUTOS COMPRADOS (TODAS AS NOTAS)"));

    // Only groups of this company with status 4 are offered. The list is filled before Montado(),
    // so that the record's idgrupo can find its item.
    plat::Consulta grupos;
    grupos.definirSQL(QStringLiteral("select idgrupo, nomegrupo from grupocliente where emp_001 = :id_empresa "
                                     "and sit_001 = 4 order by nomegrupo"));
    grupos.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
    grupos.abrir();
    for (grupos.primeiro(); !grupos.fim(); grupos.proximo())
        cbGrupo->addItem(grupos.texto(QStringLiteral("nomegrupo")), grupos.inteiro(QStringLiteral("idgrupo")));

    using T = TTipoValor;
    // The bindings tie editors to columns of the record. edIBGE, edSaldo and edPontos are left out
    // on purpose of display only: EstadoMudou() fills them, and nothing typed or shown there goes
    // to a column.
    VincularCampo(QStringLiteral("cli_002"), edNome, QStringLiteral("Nome"));
    VincularCampo(QStringLiteral("tipo_pessoa"), cbTipoPessoa, QStringLiteral("Tipo"));
    VincularCampo(QStringLiteral("cli_004"), edDocumento, QStringLiteral("CPF/CNPJ"));
    VincularCampo(QStringLiteral("cli_005"), edRG, QStringLiteral("RG/IE"));
    VincularCampo(QStringLiteral("situacao_ie"), cbSituacaoIE, QStringLiteral("Situação IE"));
    VincularCampo(QStringLiteral("sexo"), cbSexo, QStringLiteral("Sexo"));
    VincularCampo(QStringLiteral("data_nascimento"), edNascimento, QStringLiteral("Nascimento"), false, T::Data);
    VincularCampo(QStringLiteral("idgrupo"), cbGrupo, QStringLiteral("Grupo"), false, T::Inteiro);
    VincularCampo(QStringLiteral("cep_002"), edCEP, QStringLiteral("CEP"));
    VincularCampo(QStringLiteral("cep_004"), edEndereco, QStringLiteral("Endereço"));
    VincularCampo(QStringLiteral("cli_008"), edNumero, QStringLiteral("Número"));
    VincularCampo(QStringLiteral("cli_009"), edComplemento, QStringLiteral("Complemento"));
    VincularCampo(QStringLiteral("cli_007"), edReferencia, QStringLiteral("Referência"));
    VincularCampo(QStringLiteral("bai_001"), edBairro, QStringLiteral("Bairro"), false, T::Inteiro);
    // The name is read-only yet bound: qrDetalhebai_001Change() writes it into the editor, it is
    // kept in cep_003, and DentroDaGravacao() passes that column on as the district of the postal
    // code.
    VincularCampo(QStringLiteral("cep_003"), edBairroNome, QStringLiteral("Bairro"));
    VincularCampo(QStringLiteral("cid_001"), edCidade, QStringLiteral("Cidade"), false, T::Inteiro);
    VincularCampo(QStringLiteral("cidade_desc"), edCidadeNome, QStringLiteral("Cidade"));
    VincularCampo(QStringLiteral("uf"), edUF, QStringLiteral("UF"));
    VincularCampo(QStringLiteral("cli_012"), edTelefone1, QStringLiteral("Telefone 1"));
    VincularCampo(QStringLiteral("cli_013"), edTelefone2, QStringLiteral("Telefone 2"));
    VincularCampo(QStringLiteral("celular1"), edCelular1, QStringLiteral("Celular 1"));
    VincularCampo(QStringLiteral("celular2"), edCelular2, QStringLiteral("Celular 2"));
    VincularCampo(QStringLiteral("cli_014"), edCelular3, QStringLiteral("Celular 3"));
    VincularCampo(QStringLiteral("email"), edEmail, QStringLiteral("E-mail"));
    VincularCampo(QStringLiteral("codigo_fidelidade"), edFidelidade, QStringLiteral("Cód. fidelidade"));
    VincularCampo(QStringLiteral("limite_credito"), edLimite, QStringLiteral("Limite"), false, T::Decimal);
    VincularCampo(QStringLiteral("b_limite_fiado"), ckLimiteFiado, QStringLiteral("Limite"), false, T::Logico);
    VincularCampo(QStringLiteral("obs_bloqueio"), edObsBloqueio, QStringLiteral("Motivo"));
    VincularCampo(QStringLiteral("data_consulta_spc"), edDataSPC, QStringLiteral("Data consulta SPC/ Serasa"), false,
                  T::Data);
    VincularCampo(QStringLiteral("dia_vencimento"), edDiaVencimento, QStringLiteral("Dia vencimento da parcela"), false,
                  T::Inteiro);
    VincularCampo(QStringLiteral("num_dias_atraso"), edDiasAtraso, QStringLiteral("Dias de atraso para negativar"),
                  false, T::Inteiro);
    VincularCampo(QStringLiteral("num_dias_aviso"), edDiasAviso, QStringLiteral("Número de dias para avisar cliente"),
                  false, T::Inteiro);
    VincularCampo(QStringLiteral("taxa_juros"), edTaxaJuros, QStringLiteral("Taxa de juros"), false, T::Decimal);
    VincularCampo(QStringLiteral("id_situacao_spc"), cbSituacaoSPC, QStringLiteral("Situação"), false, T::Inteiro);
    VincularCampo(QStringLiteral("filiacao_mae"), edMae, QStringLiteral("Mãe"));
    VincularCampo(QStringLiteral("filiacao_pai"), edPai, QStringLiteral("Pai"));
    VincularCampo(QStringLiteral("nome_conjuge"), edConjuge, QStringLiteral("Cônjuge"));
    VincularCampo(QStringLiteral("profissao"), edProfissao, QStringLiteral("Profissão"));
    VincularCampo(QStringLiteral("estado_civil"), cbEstadoCivil, QStringLiteral("Estado civil"));
    VincularCampo(QStringLiteral("observacao"), edObservacao, QStringLiteral("Observação"));

    // editingFinished also fires when a field is merely left, so the rule runs only if the user
    // typed in it. setText() clears the modified flag, which keeps values filled in by code from
    // starting a rule. The flag is cleared again afterwards, so that leaving the field a second
    // time does not repeat the lookup and its message.
    const auto regra = [this](QLineEdit* e, void (TfrmDetalheCliente::*r)()) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, r] {
            if (e->isModified())
                plat::ExecutarComando([this, r] { (this->*r)(); });
            e->setModified(false);
        });
    };
    regra(edDocumento, &TfrmDetalheCliente::qrDetalhecli_004Change);
    regra(edCEP, &TfrmDetalheCliente::qrDetalhecep_002Change);
    regra(edCidade, &TfrmDetalheCliente::qrDetalhecid_001Change);
    regra(edBairro, &TfrmDetalheCliente::qrDetalhebai_001Change);
    // The helper receives the name and code editors, the two fields that depend on the city, and a
    // callback, so a city found by name goes through the same rule as one found by code.
    cidadePorNome = CidadePorNome(edCidadeNome, edCidade, {edUF, edIBGE}, [this] { qrDetalhecid_001Change(); });
    // activated() fires only when the user picks an item, not when code changes the selection, so
    // showing a record does not trigger the rule.
    connect(cbTipoPessoa, &QComboBox::activated, this,
            [this] { plat::ExecutarComando([this] { qrDetalhetipo_pessoaChange(); }); });
    // Clicks run through plat::ExecutarComando(), just as the field rules and the search keys do.
    const auto clique = [this](QPushButton* b, void (TfrmDetalheCliente::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { plat::ExecutarComando([this, acao] { (this->*acao)(); }); });
    };
    clique(btAtivar, &TfrmDetalheCliente::btAtivarClick);
    clique(btBloquear, &TfrmDetalheCliente::btBloquearClick);
    clique(btDesbloquear, &TfrmDetalheCliente::btDesbloquearClick);
    clique(btPontosMais, &TfrmDetalheCliente::btPontosMaisClick);
    clique(btPontosMenos, &TfrmDetalheCliente::btPontosMenosClick);
    clique(btCredito, &TfrmDetalheCliente::btCreditoClick);
    clique(btDebito, &TfrmDetalheCliente::btDebitoClick);
    clique(btIncluirBairro, &TfrmDetalheCliente::btIncluirBairroClick);
    clique(btEditarBairro, &TfrmDetalheCliente::btEditarBairroClick);
    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
    FecharAposExcluir();
    // Must come after all the widgets exist and are bound: once EstaMontado() holds, EstadoMudou()
    // uses them without testing for null.
    Montado();
    CarregarFinanceiro();
}

void TfrmDetalheCliente::FormShow()
{
    TfrmModeloCadastroBackoffice::FormShow();
    // The first tab is selected before the focus is set, because edNome lies on it and a field on
    // a hidden page cannot take the keyboard.
    pcPrincipal->setCurrentIndex(0);
    edNome->setFocus(Qt::OtherFocusReason);
}

// Gives a new customer its starting values: a natural person, not a contributor ("N"), with credit
// blocked at the limit and credit bureau status 1, "Aprovado" in cbSituacaoSPC.
void TfrmDetalheCliente::NovoRegistro()
{
    qrCadastro->definir(QStringLiteral("sexo"), QStringLiteral("N"));
    qrCadastro->definir(QStringLiteral("tipo_pessoa"), QStringLiteral("F"));
    qrCadastro->definir(QStringLiteral("b_limite_fiado"), true);
    // An empty QTime beside a valid date yields midnight, so the column receives the day without
    // the current time.
    qrCadastro->definir(QStringLiteral("dat_001_1"), QDateTime(QDate::currentDate(), QTime()));
    qrCadastro->definir(QStringLiteral("id_situacao_spc"), 1);
    qrCadastro->definir(QStringLiteral("situacao_ie"), QStringLiteral("N"));
    qrCadastro->definir(QStringLiteral("sexo"), QStringLiteral("F"));
    // Drops clicks left from an earlier record, which must not count for the new customer.
    m_pontos = 0;
    // Moves the user back to the main tab when a new record starts in a form already built; on
    // opening, FormShow() does this.
    if (EstaMontado())
        pcPrincipal->setCurrentIndex(0);
}

// Stored points plus the clicks not yet saved. With 120 stored, three clicks on + and one on -
// make m_pontos 2 and the result 122, while the record still holds 120.
int TfrmDetalheCliente::PontosMostrados() const
{
    const int guardados = TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(QStringLiteral("pontos_atuais"))) : 0;
    return guardados + m_pontos;
}

// Brings the buttons and the unbound fields in line with the state and the record. It must leave
// early while the form is still being built, as the widgets may not exist yet.
void TfrmDetalheCliente::EstadoMudou()
{
    TfrmModeloCadastroBackoffice::EstadoMudou();
    if (!EstaMontado())
        return;
    const TEstado e = Estado();
    // Browsing or closed means the edit was saved or given up. Either way the clicks are spent: if
    // they stayed, the next save would add them again.
    if (e == TEstado::Navegando || e == TEstado::Fechado)
        m_pontos = 0;
    // An account entry needs a stored customer. During an insert there is a record in hand, but
    // its row is not in the table yet.
    const bool comLinha = TemRegistro() && e != TEstado::Inserindo;
    const bool editando = e == TEstado::Editando;
    // The code uses status 3 for inactive, 4 for active and 5 for blocked; 0 here means no record.
    // Blocking starts only from 4 and unblocking only from 5, while btAtivar switches between 3
    // and 4. A blocked customer must therefore be unblocked before it can be deactivated.
    const int sit = TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(campo_status)) : 0;
    btCredito->setEnabled(e == TEstado::Navegando && comLinha);
    btDebito->setEnabled(e == TEstado::Navegando && comLinha);
    // Points can be moved only while an existing customer is edited, because the save applies them
    // as an update to a row found by its key.
    btPontosMais->setEnabled(editando);
    btPontosMenos->setEnabled(editando);
    btIncluirBairro->setEnabled(EmEdicao());
    btEditarBairro->setEnabled(EmEdicao());
    btAtivar->setEnabled(EmEdicao() && (sit == 3 || sit == 4));
    btAtivar->setText(sit == 3 ? QStringLiteral("Ativar Cliente") : QStringLiteral("Desativar Cliente"));
    btBloquear->setEnabled(EmEdicao() && sit == 4);
    btDesbloquear->setEnabled(EmEdicao() && sit == 5);
    edSaldo->setText(TemRegistro() ? dinheiro(qrCadastro->valor(QStringLiteral("saldo_atual"))) : QString());
    edPontos->setText(TemRegistro() ? QString::number(PontosMostrados()) : QString());
    QString situacao;
    // The wording of the status comes from the database function fn_situacoes. Without a status
    // the query is skipped and the label goes blank.
    if (TemRegistro() && sit != 0)
        RetornaValorSQLTexto(situacao, QStringLiteral("select cast(fn_situacoes(:sit) as varchar(100))"), {}, false,
                             {sit});
    lbSituacao->setText(situacao);
    // The IBGE code is not taken from the customer's record but looked up from the city; with no
    // city the field is emptied.
    const int cidade = TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(QStringLiteral("cid_001"))) : 0;
    edIBGE->setText(cidade > 0 ? cadastro::BuscarCidade(cidade).ibge : QString());
}

void TfrmDetalheCliente::qrDetalhetipo_pessoaChange()
{
    // The defaults follow the kind of person only on a new customer, so changing the kind of an
    // existing one leaves its other data alone.
    if (Estado() != TEstado::Inserindo)
        return;
    // The editors are read into the record first, so that the test below sees the kind just picked
    // and MostrarRegistro() does not wipe out what was typed in other fields.
    LerEditores();
    const bool fisica = plat::VariantTexto(qrCadastro->valor(QStringLiteral("tipo_pessoa"))) == QLatin1String("F");
    if (fisica) {
        qrCadastro->definir(QStringLiteral("situacao_ie"), QStringLiteral("N"));
        // Only "N", not applicable, is replaced; a gender already chosen stays. A customer set to
        // "M", switched to a company and back, goes from "M" to "N" and ends as "F".
        if (plat::VariantTexto(qrCadastro->valor(QStringLiteral("sexo"))) == QLatin1String("N"))
            qrCadastro->definir(QStringLiteral("sexo"), QStringLiteral("F"));
    } else {
        qrCadastro->definir(QStringLiteral("situacao_ie"), QStringLiteral("C"));
        qrCadastro->definir(QStringLiteral("sexo"), QStringLiteral("N"));
    }
    MostrarRegistro();
}

// Warns of a customer of this company that already has the document. A duplicate is allowed if the
// user confirms; answering no empties the field, and the rest of the form is kept.
void TfrmDetalheCliente::qrDetalhecli_004Change()
{
    if (!EmEdicao() || edDocumento->text().trimmed().isEmpty())
        return;
    const QString achado = cadastro::ClienteComDocumento(edDocumento->text(), Projeto.iEmp);
    if (achado.isEmpty())
        return;
    if (!Perguntar(QStringLiteral("O CPF/CNPJ informado já está cadastrado para o cliente: \r\n") + achado
                   + QStringLiteral("\r\nDeseja continuar com o registro mesmo assim?")))
        edDocumento->clear();
}

// Puts the typed postal code in its standard form and fills the address from it. When the code is
// not found, only the formatting remains, and the user types the address by hand.
void TfrmDetalheCliente::qrDetalhecep_002Change()
{
    if (!EmEdicao())
        return;
    const QString cep = cadastro::FormatarCEP(edCEP->text());
    if (cep != edCEP->text())
        edCEP->setText(cep);
    const cadastro::TEnderecoCEP e = cadastro::BuscarCEP(cep);
    if (!e.achado)
        return;
    // The city rule runs first, as it fills the state and the IBGE code along with the name. The
    // name that came with the postal code is written afterwards and is the one that stays.
    if (e.id_cidade > 0) {
        edCidade->setText(QString::number(e.id_cidade));
        qrDetalhecid_001Change();
    }
    edEndereco->setText(e.logradouro.toUpper());
    edCidadeNome->setText(e.cidade.toUpper());
}

// Fills the name, state and IBGE code from the typed city code. A blank code is ignored; an
// unknown one brings a message and is cleared, so that it is not saved.
void TfrmDetalheCliente::qrDetalhecid_001Change()
{
    if (!EmEdicao() || edCidade->text().trimmed().isEmpty())
        return;
    const cadastro::TCidade c = cadastro::BuscarCidade(NumeroDoEditor(edCidade));
    if (!c.achada) {
        Avisar(QStringLiteral("Cidade") + QStringLiteral(" não encontrada(o)!"));
        edCidade->clear();
        return;
    }
    edCidadeNome->setText(c.nome.toUpper());
    edUF->setText(c.uf);
    edIBGE->setText(c.ibge);
}

void TfrmDetalheCliente::qrDetalhebai_001Change()
{
    if (!EmEdicao() || edBairro->text().trimmed().isEmpty())
        return;
    QString nome;
    // The search is limited to the current company, so a code that exists only in another one
    // counts as not found and is cleared.
    if (!RetornaValorSQLTexto(nome, QStringLiteral("select bai_002 from bairro where emp_001 = :emp and bai_001 = :id"),
                              QStringLiteral("Bairro"), true, {Projeto.iEmp, NumeroDoEditor(edBairro)})) {
        edBairro->clear();
        return;
    }
    edBairroNome->setText(nome);
}

// Common step of activating, blocking and unblocking. mudarObs separates leaving the reason
// untouched (false) from writing it, where a null obs erases it. The change is made to the record
// being edited.
void TfrmDetalheCliente::MudarStatus(int sit, const QVariant& obs, bool mudarObs)
{
    // Typed values go into the record first, so that refreshing the form after the change does not
    // lose them.
    LerEditores();
    qrCadastro->definir(campo_status, sit);
    if (mudarObs)
        qrCadastro->definir(QStringLiteral("obs_bloqueio"), obs);
    MudouEstado();
}

void TfrmDetalheCliente::btAtivarClick()
{
    if (!btAtivar->isEnabled())
        return;
    const int sit = plat::VariantInteiro(qrCadastro->valor(campo_status));
    // Switches between the two: 3 becomes 4 and 4 becomes 3. The false leaves the block reason as
    // it is.
    MudarStatus(sit == 3 ? 4 : 3, {}, false);
}

// Moves an active customer to status 5 with a reason. A blank reason, which includes one made only
// of spaces, gives up the block without a change.
void TfrmDetalheCliente::btBloquearClick()
{
    if (!btBloquear->isEnabled())
        return;
    const QString motivo = SolicitarJustificativa(QStringLiteral("Motivo de bloqueio de cliente"), QStringLiteral("Cliente"),
                                                  plat::VariantTexto(qrCadastro->valor(campo_chave)));
    if (motivo.trimmed().isEmpty())
        return;
    // The reason is cut to its first 200 characters before it goes to obs_bloqueio.
    MudarStatus(5, motivo.left(200), true);
}

void TfrmDetalheCliente::btDesbloquearClick()
{
    if (!btDesbloquear->isEnabled() || !Perguntar(QStringLiteral("Confirma o desbloqueio do cliente?")))
        return;
    // Returns the customer to status 4; the null value with true erases the reason, so it does not
    // outlive the block.
    MudarStatus(4, QVariant(), true);
}

// Counts the click in m_pontos and repaints the total, leaving pontos_atuais in the record alone.
// Cancelling the edit therefore needs no undo beyond setting the counter back to zero.
void TfrmDetalheCliente::btPontosMaisClick()
{
    if (!btPontosMais->isEnabled())
        return;
    ++m_pontos;
    edPontos->setText(QString::number(PontosMostrados()));
}

void TfrmDetalheCliente::btPontosMenosClick()
{
    if (!btPontosMenos->isEnabled())
        return;
    --m_pontos;
    edPontos->setText(QString::number(PontosMostrados()));
}

// Opens the account entry form for this customer, with "C" for a credit or "D" for a debit. The
// record is reread whether or not an entry was made. The callers allow this only while browsing,
// so the reread meets no unsaved edits.
void TfrmDetalheCliente::Lancamento(const QString& tipo)
{
    TfrmDetalheClienteMovimentoConta f(this, ChaveAtual(), tipo);
    plat::ExecModal(&f);
    // The balance has changed.
    qrCadastro->atualizar();
    // edSaldo has no binding and is filled by EstadoMudou(), so rereading the record is not enough
    // to show the new balance.
    MudouEstado();
}

void TfrmDetalheCliente::btCreditoClick()
{
    if (btCredito->isEnabled())
        Lancamento(QStringLiteral("C"));
}

void TfrmDetalheCliente::btDebitoClick()
{
    if (btDebito->isEnabled())
        Lancamento(QStringLiteral("D"));
}

void TfrmDetalheCliente::btIncluirBairroClick()
{
    if (!EmEdicao())
        return;
    {
        // The inner block destroys the district form before the search list opens.
        TfrmDetalheBairro f(this, 0);
        plat::ExecModal(&f);
    }
    edBairro->setFocus(Qt::OtherFocusReason);
    // The new district is not selected by itself: the list opens, reading the table afresh, and
    // the user picks from it.
    BuscaBairro();
}

// Opens the district whose code is in the field, already in edit mode, and needs a code above 0 to
// do so.
void TfrmDetalheCliente::btEditarBairroClick()
{
    const int bairro = NumeroDoEditor(edBairro);
    if (Estado() != TEstado::Editando || bairro <= 0)
        return;
    {
        TfrmDetalheBairro f(this, bairro);
        f.btEditarClick();
        plat::ExecModal(&f);
    }
    QString nome;
    // The district may have been renamed in that form, so its name is read again. If the row is
    // gone, the shown name stays as it was.
    if (RetornaValorSQLTexto(nome, QStringLiteral("select bai_002 from bairro where emp_001 = :emp and bai_001 = :id"),
                             {}, false, {Projeto.iEmp, bairro}))
        edBairroNome->setText(nome);
}

// Searches for a postal code, starting from what is typed. Giving up the search leaves the field
// unchanged.
void TfrmDetalheCliente::BuscaCEP()
{
    if (!EmEdicao())
        return;
    edCEP->setFocus(Qt::OtherFocusReason);
    const QVariant cep = EscolherCEP(edCEP->text());
    if (!cep.isValid())
        return;
    edCEP->setText(plat::VariantTexto(cep));
    // The rule is called by hand, because setText() leaves the field unmodified and the
    // editingFinished handler would skip it. BuscaCidade() and BuscaBairro() do the same.
    qrDetalhecep_002Change();
}

void TfrmDetalheCliente::BuscaCidade()
{
    if (!EmEdicao())
        return;
    edCidade->setFocus(Qt::OtherFocusReason);
    const QVariant id = EscolherCidade();
    if (!id.isValid())
        return;
    edCidade->setText(plat::VariantTexto(id));
    qrDetalhecid_001Change();
}

void TfrmDetalheCliente::BuscaBairro()
{
    if (!EmEdicao())
        return;
    edBairro->setFocus(Qt::OtherFocusReason);
    // The list shows columns 2 and 3, counted from 0: the name and the delivery fee. Column 0, the
    // district code, is what goes into edBairro. Only districts of this company with status 4 are
    // listed.
    const QVariant id = Escolher(QStringLiteral("select bai_001, emp_001, bai_002, bai_003 from bairro"), {2, 3},
                                 {QStringLiteral("Bairro"), QStringLiteral("Taxa de entrega")}, 0,
                                 QStringLiteral(" sit_001=4 and emp_001=:id_empresa"));
    if (!id.isValid())
        return;
    edBairro->setText(plat::VariantTexto(id));
    qrDetalhebai_001Change();
}

// Handles the form's keys and returns true for a key it has used up. F2 depends on the field: it
// searches on the postal code, district and city fields, and starts a new record elsewhere.
bool TfrmDetalheCliente::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    // A disabled or hidden button is not clicked, but the key still counts as handled and goes no
    // further.
    const auto se = [](QPushButton* b) {
        if (b->isEnabled() && b->isVisible())
            b->click();
        return true;
    };
    switch (e->key()) {
    case Qt::Key_F2:
        if (campo == edCEP)
            plat::ExecutarComando([this] { BuscaCEP(); });
        else if (campo == edBairro)
            plat::ExecutarComando([this] { BuscaBairro(); });
        else if (campo == edCidade || campo == edCidadeNome)
            plat::ExecutarComando([this] { BuscaCidade(); });
        else
            se(btNovo);
        return true;
    case Qt::Key_F3:
        return se(btEditar);
    case Qt::Key_F4:
        return se(btExcluir);
    case Qt::Key_F5:
        return se(btSalvar);
    case Qt::Key_F6:
        return se(btCancelar);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a button, Enter is left to the button itself; anywhere else it moves to the next
        // field.
        if (qobject_cast<QPushButton*>(campo))
            return false;
        apoio::FocarProximoCampo(this);
        return true;
    default:
        return false;
    }
}

// Last check and tidying of the record before the save. An empty name stops it, with the cursor
// put back in the field.
void TfrmDetalheCliente::AntesGravar()
{
    const QString nome = plat::VariantTexto(qrCadastro->valor(QStringLiteral("cli_002"))).trimmed();
    if (nome.isEmpty()) {
        Avisar(QStringLiteral("Favor informar o nome"), plat::Icone::Informacao);
        edNome->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
    // Name, street and city are kept in capitals. The comparison avoids writing a column that is
    // already right, which would needlessly touch an unchanged value.
    for (const QString& coluna : {QStringLiteral("cli_002"), QStringLiteral("cep_004"), QStringLiteral("cidade_desc")}) {
        const QString v = plat::VariantTexto(qrCadastro->valor(coluna));
        if (v != v.toUpper())
            qrCadastro->definir(coluna, v.toUpper());
    }
    // cli_003 takes a copy of the name only when the name changed, so otherwise its own content
    // survives. It must run after the loop above to copy the version in capitals.
    if (qrCadastro->alterado(QStringLiteral("cli_002")))
        qrCadastro->definir(QStringLiteral("cli_003"), qrCadastro->valor(QStringLiteral("cli_002")));
}

void TfrmDetalheCliente::DentroDaGravacao()
{
    // A postal code the table lacks is kept with the street, district and city typed here.
    const auto texto = [this](const char* coluna) { return plat::VariantTexto(qrCadastro->valor(QString::fromLatin1(coluna))); };
    cadastro::GuardarCEP(*plat::Conexao::principal(),
                         {texto("cep_002"), texto("cep_004"), texto("cep_003"),
                          plat::VariantInteiro(qrCadastro->valor(QStringLiteral("cid_001")))});
    // Points move by the clicks, over what other terminals stored meanwhile.
    if (m_pontos == 0)
        return;
    // The update adds a difference instead of writing the total shown. With 120 on screen and
    // m_pontos at 2, if another terminal has meanwhile stored 130, the result is 132 and not 122.
    // coalesce() lets a customer with no points yet start from 0.
    plat::Consulta q;
    q.definirSQL(QStringLiteral("update clientes set pontos_atuais = coalesce(pontos_atuais, 0) + :delta "
                                "where emp_001 = :emp and cli_001 = :id"));
    q.parametro(QStringLiteral("delta"), m_pontos);
    q.parametro(QStringLiteral("emp"), Projeto.iEmp);
    q.parametro(QStringLiteral("id"), qrCadastro->valor(campo_chave));
    q.executar();
}

// Loads the four lists of the financial tab for the customer in hand. With no record the key is
// -1, so the same queries run and the lists are meant to come out empty.
void TfrmDetalheCliente::CarregarFinanceiro()
{
    const int id = TemRegistro() ? plat::VariantInteiro(qrCadastro->valor(campo_chave)) : -1;
    // The four customer queries name their parameters :emp and :id alike, so they are bound in one
    // place.
    const auto abrir = [&](plat::Consulta& q, const QString& sql) {
        q.definirSQL(sql);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.parametro(QStringLiteral("id"), id);
        q.abrir();
    };
    plat::Consulta q;
    // Every instalment of a sale carries the note's whole value: a sale is one line, its value counted once.
    abrir(q, QStringLiteral("select id_venda, to_char(data, 'DD/MM/YYYY') as dia, valor_nota from creceber "
                            "where id_empresa = :emp and id_cliente = :id "
                            "group by id_venda, valor_nota, to_char(data, 'DD/MM/YYYY') order by id_venda, min(data)"));
    preencher(grHistorico, q);
    plat::Decimal total;
    // A second pass over the same result: primeiro() returns to the start after preencher() has
    // read to the end. A sale of 300,00 in three instalments is one grouped row and adds 300,00,
    // not 900,00.
    for (q.primeiro(); !q.fim(); q.proximo())
        total += plat::VariantDecimal(q.valor(2));
    lbTotalHistorico->setText(QStringLiteral("Total: R$ ") + total.paraTextoBrasil(2, false));
    // Status 4 selects the instalments still open. The remainder treats nulls as 0: a value of 100
    // with 30 paid leaves 70, and with nothing paid it leaves 100.
    abrir(q, QStringLiteral("select id_venda, data_vencimento, valor, valor_pago, coalesce(valor, 0) - "
                            "coalesce(valor_pago, 0) from creceber where id_empresa = :emp and id_cliente = :id "
                            "and id_situacao = 4 order by id_venda"));
    preencher(grReceber, q);
    // Status 7 selects the settled instalments, listed with their payment date.
    abrir(q, QStringLiteral("select id_venda, data_vencimento, valor, data_pagamento from creceber "
                            "where id_empresa = :emp and id_cliente = :id and id_situacao = 7 order by id_venda"));
    preencher(grRecebidas, q);

    grProdutos->clear();
    // The inner join keeps only sales that have a row in encerravenda. The left join keeps a sale
    // whose payment form is not found, with that column blank.
    abrir(q, QStringLiteral("select v.ven_001, v.ven_004, f.for_002, e.enc_003 from venda v "
                            "join encerravenda e on e.emp_001 = v.emp_001 and e.ven_001 = v.ven_001 "
                            "left join formapgto f on f.emp_001 = e.emp_001 and f.for_001 = e.for_001 "
                            "where v.emp_001 = :emp and v.cli_001 = :id order by v.ven_001"));
    // A separate query object is needed, because q is still being walked while the items of each
    // sale are read.
    plat::Consulta itens;
    itens.definirSQL(QStringLiteral("select i.mat_001, m.mat_003, i.ite_003, i.ite_002, i.ite_005 from vendaitem i "
                                    "left join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001 "
                                    "where i.emp_001 = :emp and i.ven_001 = :venda order by i.ite_001"));
    for (q.primeiro(); !q.fim(); q.proximo()) {
        // Creating the node with the tree as parent adds it at the top level and gives the tree
        // ownership; the item nodes below hang from their sale in the same way.
        auto* venda = new QTreeWidgetItem(grProdutos, QStringList{plat::VariantTexto(q.valor(0)), textoData(q.valor(1)),
                                                                  plat::VariantTexto(q.valor(2)), dinheiro(q.valor(3))});
        // The SQL is set once, and each sale only binds its number and reopens the query, which is
        // closed at the end of the round.
        itens.parametro(QStringLiteral("emp"), Projeto.iEmp);
        itens.parametro(QStringLiteral("venda"), q.valor(0));
        itens.abrir();
        for (itens.primeiro(); !itens.fim(); itens.proximo())
            new QTreeWidgetItem(venda, QStringList{plat::VariantTexto(itens.valor(0)), plat::VariantTexto(itens.valor(1)),
                                        dinheiro(itens.valor(2)), plat::VariantDecimal(itens.valor(3)).paraTextoBrasil(3),
                                        dinheiro(itens.valor(4))});
        itens.fechar();
    }
}

// Shows the customer form as a modal dialog and returns what cli_001() gives after it closes. A
// positive id_cliente opens that customer for editing, and telefone and nome are then ignored.
int TDetalheClienteCadastro::Abrir(QWidget* owner, int id_cliente, const QString& telefone, const QString& nome)
{
    TfrmDetalheCliente f(owner, id_cliente);
    if (id_cliente > 0) {
        f.btEditarClick();
    } else {
        // For a new customer the known phone and name are typed ahead into the editors, and the
        // user can still change them before saving.
        f.edTelefone1->setText(telefone);
        f.edNome->setText(nome);
    }
    plat::ExecModal(&f);
    return f.cli_001();
}
