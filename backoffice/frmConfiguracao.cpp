/*
 * Builds the settings screen and moves its values between the controls and two stores: the
 * terminal's configuration file, held in memory by m_cfg, and the company's database row, held by
 * m_empresa. Controls registered under a key name are loaded and saved by one common rule, company
 * fields are bound to a column, and the remaining ones are handled by hand. The constructor builds
 * the pages, FormShow then reads both stores into them, and Gravar checks the input, writes the
 * file, refreshes Projeto and last of all writes the changed company columns. While m_mostrando is
 * on, several change handlers stay quiet, because a value is being loaded and not typed.
 */
#include "frmConfiguracao.h"

#include "BuscaEndereco.h"
#include "EdicaoNumero.h"
#include "GrupoOpcoes.h"
#include "RegrasConfiguracao.h"
#include "frmSenhaAutorizacao.h"

#include <FrmPosPrinterConfig.h>
#include <Projeto.h>
#include <VOZaBAL.h>
#include <VOZaNFe.h>
#include <VOZaPosPrinterTipos.h>
#include <VOZaTEFDTipos.h>
#include <ApoioFormularios.h>
#include <frmBuscaRegistro.h>
#include <frmMenu.h>
#include <frmVinculacaomesaeambiente.h>

#include <Abortar.h>
#include <Mensagens.h>
#include <PastaPrograma.h>
#include <RelatorioImpressora.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <climits>
#include <functional>
#include <tuple>

using configuracao::ComboPorIndice;

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const char* const kPropriedadeConfiguracao = "configuracao";
// Marks line edits whose value goes through m_cfg.segredo and gravarSegredo instead of texto and
// gravarTexto.
const char* const kPropriedadeSegredo = "segredo";
// Marks line edits bound to an integer column: valorCampo turns their text into an int, or into a
// null when it is blank.
const char* const kPropriedadeInteiro = "inteiro";
// Marks the option group whose column holds a code of its own and not the option's position;
// mostrarCampo and valorCampo translate it in both directions.
const char* const kPropriedadeDocumentoNoturno = "documentoNoturno";

// A page of a tab widget: a scrolled column of groups.
QWidget* novaPagina(QTabWidget* tabs, const QString& titulo, const QString& nome)
{
    auto* rolagem = new QScrollArea(tabs);
    rolagem->setObjectName(nome);
    rolagem->setWidgetResizable(true);
    auto* conteudo = new QWidget(rolagem);
    conteudo->setObjectName(nome + QStringLiteral("Conteudo"));
    auto* l = new QVBoxLayout(conteudo);
    // This stretch keeps the groups at the top of the page. novoGrupo counts on it being the
    // layout's last item, so nothing may be added after it.
    l->addStretch();
    rolagem->setWidget(conteudo);
    tabs->addTab(rolagem, titulo);
    // The caller gets the content widget inside the scroll area, where groups are placed. The tab
    // widget itself knows only the scroll area, which is what pagina and indexOf deal with.
    return conteudo;
}

// A group at the end of a page (before its closing stretch), with a form layout.
QGroupBox* novoGrupo(QWidget* pagina, const QString& titulo, const QString& nome = {})
{
    auto* g = new QGroupBox(titulo, pagina);
    if (!nome.isEmpty())
        g->setObjectName(nome);
    // The form layout installed here is what formulario later casts to, so a group from this
    // function must keep it.
    new QFormLayout(g);
    auto* l = static_cast<QVBoxLayout*>(pagina->layout());
    // With two groups and the stretch the count is 3, and the new group goes in at index 2, after
    // the groups and before the stretch.
    l->insertWidget(l->count() - 1, g);
    return g;
}

// The cast is static, so grupo has to be a widget whose layout is a QFormLayout, such as one made
// by novoGrupo.
QFormLayout* formulario(QWidget* grupo)
{
    return static_cast<QFormLayout*>(grupo->layout());
}

// Both ends are included: faixa(1, 8, "COM") gives COM1 to COM8 and faixa(5, 8) gives 5 to 8. When
// ate is below de the list is empty.
QStringList faixa(int de, int ate, const QString& prefixo = {})
{
    QStringList l;
    for (int i = de; i <= ate; ++i)
        l << prefixo + QString::number(i);
    return l;
}

// The serial line speeds offered (the scale's list stops at 57600).
QStringList velocidades()
{
    return {QStringLiteral("110"),   QStringLiteral("300"),   QStringLiteral("600"),   QStringLiteral("1200"),
            QStringLiteral("2400"),  QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("14400"),
            QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
            QStringLiteral("115200")};
}

// "ppTexto" … "ppEscGPrinter": the POS-printer models by ordinal.
QStringList modelosImpressoraPOS()
{
    QStringList l;
    // The position in the list is the enum's ordinal, and the combos filled from it are saved by
    // position. The loop must therefore start at 0, skip nothing and end at the enum's last value.
    for (int i = 0; i <= int(TVOZaPosPrinterModelo::ppEscGPrinter); ++i)
        l << NomeModelo(TVOZaPosPrinterModelo(i));
    return l;
}

// Focuses a field, first making its page (and sub-page) the current one.
void focar(QWidget* campo)
{
    // A tab page lies in the stacked widget inside its QTabWidget, so the tab widget is the page's
    // grandparent, not its parent. Climbing the whole chain handles nested tabs: for a field on a
    // page of pcNFe, first pcNFe is turned to that page and then pcPrincipal to the NFe page. The
    // focus is set last, when the field can be seen.
    for (QWidget* w = campo; w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            const int i = tabs->indexOf(w);
            if (i >= 0)
                tabs->setCurrentIndex(i);
        }
    }
    campo->setFocus();
}

void avisar(const QString& texto)
{
    plat::MostrarMensagem(kAtencao, texto, plat::Icone::Informacao);
}

// Empty means an invalid or null variant, or a string without characters. A number 0 and a string
// of blanks both count as values.
bool vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.metaType() == QMetaType::fromType<QString>() && v.toString().isEmpty());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Construction

TfrmConfiguracao::TfrmConfiguracao(QWidget* sender, bool ASenha, int tab_visivel, bool AVisivel)
    : TfrmPadrao(sender), m_cfg(QString())
{
    // 1. The manager's authorisation, unless the caller vouches or the ECF page alone is asked for.
    if (!ASenha && !AVisivel) {
        int id_usuario = 0;
        // A missing main form counts as a refusal, just like a password that is not confirmed. The
        // check stands before any page is built, so a refused user costs no database reads for the
        // lists.
        if (!frmMenu || !frmMenu->ConfirmacaoSenha(QStringLiteral("b_acesso_configuracao"), id_usuario))
            plat::Abort();
    }
    // 2.
    m_somenteECF = AVisivel;
    SetSufix(QStringLiteral("CONFIGURACAO"));
    // The initialiser list could give m_cfg only an empty path; the store for the real file
    // replaces it here. Nothing is read yet, as FormShow calls carregar.
    m_cfg = TConfigMemoria(cdsCFG.caminho());
    setObjectName(QStringLiteral("frmConfiguracao"));
    setWindowTitle(QStringLiteral("Configurações"));
    m_nfe = std::make_unique<TVOZaNFe>();
    // Without a database connection m_empresa stays null and the form serves the configuration
    // file alone. Code that loads or saves the company row must test the pointer first.
    if (plat::Conexao::principal())
        m_empresa = std::make_unique<TEmpresaConfiguracao>();
    // 4. The lists are filled as the pages are built.
    montarPaginas();
    // 3.
    m_tabVisivel = tab_visivel >= 0 && tab_visivel < QuantidadePaginas ? tab_visivel : -1;
    // A page number outside 0 to QuantidadePaginas - 1 has become -1 and means the whole form. The
    // wanted page is made current before the others are hidden, since QTabWidget moves on to
    // another page by itself when its current one is hidden.
    if (m_tabVisivel >= 0) {
        pcPrincipal->setCurrentIndex(m_tabVisivel);
        for (int i = 0; i < QuantidadePaginas; ++i)
            pcPrincipal->setTabVisible(i, i == m_tabVisivel);
    }
    // 5.
    carregarListasFinanceiro();
    apoio::RodaSoComFoco(this);
    resize(980, 680);
}

TfrmConfiguracao::~TfrmConfiguracao() = default;

QString TfrmConfiguracao::ArquivoCFG() const
{
    return cdsCFG.caminho();
}

// Finds a control by its settings key. Keys are stored and looked up in upper case, so
// "ckUtilizaSAT" and "CKUTILIZASAT" give the same one. Only controls that went through registrar
// are here: company fields and those built with regra = false give a null pointer.
QWidget* TfrmConfiguracao::Controle(const QString& chave) const
{
    return m_porChave.value(chave.toUpper());
}

// Returns the page's scroll area; the widget that holds the groups is one level further in,
// reached with QScrollArea::widget.
QWidget* TfrmConfiguracao::pagina(int indice) const
{
    return pcPrincipal->widget(indice);
}

// The object name is the settings key, so it has to be set before this call, and renaming a
// control cuts it off from the value stored under the old name. From here on CarregarControles and
// GravarControles look after the control with no further code. Names must be unique: a second
// control of the same name would replace the first in m_porChave while both stay in m_controles
// and write the same key.
void TfrmConfiguracao::registrar(QWidget* controle)
{
    controle->setProperty(kPropriedadeConfiguracao, true);
    m_controles << controle;
    m_porChave.insert(controle->objectName().toUpper(), controle);
}

// Ties a control to a column of the company row. AbrirEmpresa shows the column in it and
// AlteracoesEmpresa compares the two again on saving. A column has one control: binding a second
// would replace the first in the map, which is why the commission field repeated on the "Balcão"
// page is mirrored and not bound.
void TfrmConfiguracao::vincular(const QString& coluna, QWidget* campo)
{
    // A name given beforehand is kept; otherwise the column's name serves, so the builders of
    // company fields set none.
    if (campo->objectName().isEmpty())
        campo->setObjectName(coluna);
    m_camposEmpresa.insert(coluna, campo);
}

// Cuts an over-long message when the user leaves the field, not while typing. setText does not
// emit editingFinished, so the handler does not call itself. A longer text loaded from the file
// stays whole until the field is left.
void TfrmConfiguracao::cortarAoSair(QLineEdit* e)
{
    connect(e, &QLineEdit::editingFinished, this, [e] {
        if (e->text().size() > configuracao::cLimiteMensagem)
            e->setText(e->text().left(configuracao::cLimiteMensagem));
    });
}

// The builders of the pages. Controls that follow the key rule are registered with their key name;
// the company's fields are bound to their column.
namespace {

// Creates a labelled control, adds it to the group's form layout and hands it to one of the form's
// two methods, which arrive as functions. The first methods make configuration controls whose nome
// is both object name and settings key; with regra = false the key rule does not know the control
// and it must be loaded and saved by hand. The methods starting with "e" make company fields bound
// to a column.
struct Montador {
    TfrmConfiguracao* form;
    std::function<void(QWidget*)> registrar;
    std::function<void(const QString&, QWidget*)> vincular;

    QCheckBox* ck(QWidget* grupo, const QString& nome, const QString& legenda, bool regra = true)
    {
        auto* c = new QCheckBox(legenda, grupo);
        c->setObjectName(nome);
        formulario(grupo)->addRow(c);
        if (regra)
            registrar(c);
        return c;
    }
    QLineEdit* ed(QWidget* grupo, const QString& nome, const QString& legenda, bool regra = true)
    {
        auto* e = new QLineEdit(grupo);
        e->setObjectName(nome);
        formulario(grupo)->addRow(legenda, e);
        if (regra)
            registrar(e);
        return e;
    }
    // Hiding the text on screen and storing it apart are two separate things: the echo mode does
    // the first, and the property makes CarregarControles and GravarControles use the secret
    // accessors.
    QLineEdit* segredo(QWidget* grupo, const QString& nome, const QString& legenda)
    {
        QLineEdit* e = ed(grupo, nome, legenda);
        e->setEchoMode(QLineEdit::Password);
        e->setProperty(kPropriedadeSegredo, true);
        return e;
    }
    TEdicaoNumero* num(QWidget* grupo, const QString& nome, const QString& legenda, bool regra = true)
    {
        auto* e = new TEdicaoNumero(grupo, 2, false);
        e->setObjectName(nome);
        formulario(grupo)->addRow(legenda, e);
        if (regra)
            registrar(e);
        return e;
    }
    // QSpinBox clamps what it is given, so a stored number outside the range shows as the nearest
    // limit and is saved as that limit. With a range of 4 to 6, a stored 0 comes up as 4 and a
    // confirm writes 4.
    QSpinBox* sp(QWidget* grupo, const QString& nome, const QString& legenda, int minimo, int maximo, bool regra = true)
    {
        auto* s = new QSpinBox(grupo);
        s->setObjectName(nome);
        s->setRange(minimo, maximo);
        formulario(grupo)->addRow(legenda, s);
        if (regra)
            registrar(s);
        return s;
    }
    // Whether the position or the text of the chosen item is stored depends on ComboPorIndice for
    // the key. For a key stored by position the order of itens is part of the file's format, and
    // new items belong at the end.
    QComboBox* cb(QWidget* grupo, const QString& nome, const QString& legenda, const QStringList& itens,
                  bool editavel = false, bool regra = true)
    {
        auto* c = new QComboBox(grupo);
        c->setObjectName(nome);
        c->setEditable(editavel);
        c->addItems(itens);
        formulario(grupo)->addRow(legenda, c);
        if (regra)
            registrar(c);
        return c;
    }
    TGrupoOpcoes* rg(QWidget* grupo, const QString& nome, const QString& legenda, const QStringList& itens,
                     bool regra = true)
    {
        auto* r = new TGrupoOpcoes(legenda, itens, grupo);
        r->setObjectName(nome);
        formulario(grupo)->addRow(r);
        if (regra)
            registrar(r);
        return r;
    }
    // Check boxes of two parallel pages (either name may be empty): names, caption, and the second
    // page's own caption where it words the switch for itself.
    void pares(QWidget* g1, QWidget* g2, const QList<std::array<const char*, 4>>& itens)
    {
        // Each row holds the first page's name, the second page's name, the caption and the second
        // page's caption. A trailing member left out is null, so the first caption then serves
        // both pages; a null name leaves the switch off that page.
        for (const auto& i : itens) {
            if (i[0])
                ck(g1, QString::fromLatin1(i[0]), QString::fromUtf8(i[2]));
            if (i[1])
                ck(g2, QString::fromLatin1(i[1]), QString::fromUtf8(i[3] ? i[3] : i[2]));
        }
    }

    // Company fields.
    QCheckBox* eck(QWidget* grupo, const QString& coluna, const QString& legenda)
    {
        auto* c = new QCheckBox(legenda, grupo);
        formulario(grupo)->addRow(c);
        vincular(coluna, c);
        return c;
    }
    // largura is the greatest number of characters accepted; 0 or less sets no limit.
    QLineEdit* eed(QWidget* grupo, const QString& coluna, const QString& legenda, int largura)
    {
        auto* e = new QLineEdit(grupo);
        if (largura > 0)
            e->setMaxLength(largura);
        formulario(grupo)->addRow(legenda, e);
        vincular(coluna, e);
        return e;
    }
    // The validator accepts digits alone, and also the empty text, so the field can still be
    // cleared.
    QLineEdit* edigitos(QWidget* grupo, const QString& coluna, const QString& legenda, int largura)
    {
        QLineEdit* e = eed(grupo, coluna, legenda, largura);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
        return e;
    }
    QLineEdit* eint(QWidget* grupo, const QString& coluna, const QString& legenda)
    {
        QLineEdit* e = edigitos(grupo, coluna, legenda, 9);
        e->setProperty(kPropriedadeInteiro, true);
        return e;
    }
    // A spin box cannot be blank, so a null column has to show as a number. mesmoValor allows for
    // this and compares spin boxes by number, which keeps an untouched null column out of the
    // update.
    QSpinBox* esp(QWidget* grupo, const QString& coluna, const QString& legenda)
    {
        auto* s = new QSpinBox(grupo);
        s->setRange(0, INT_MAX);
        formulario(grupo)->addRow(legenda, s);
        vincular(coluna, s);
        return s;
    }
    // The trailing underscore is there because enum is a reserved word; otherwise this is the
    // company counterpart of num.
    TEdicaoNumero* enum_(QWidget* grupo, const QString& coluna, const QString& legenda)
    {
        auto* e = new TEdicaoNumero(grupo, 2, false);
        formulario(grupo)->addRow(legenda, e);
        vincular(coluna, e);
        return e;
    }
    // The column's value travels as the item's data and the text is for display, so items may be
    // reordered or reworded freely. Index -1 means nothing is chosen, which valorCampo reports as
    // a null.
    QComboBox* ecb(QWidget* grupo, const QString& coluna, const QString& legenda,
                   const QList<std::pair<int, QString>>& itens)
    {
        auto* c = new QComboBox(grupo);
        for (const auto& [valor, texto] : itens)
            c->addItem(texto, valor);
        c->setCurrentIndex(-1);
        formulario(grupo)->addRow(legenda, c);
        vincular(coluna, c);
        return c;
    }
};

}  // namespace

// Creates all pages and then fills them, one block per page. The positions in titulos and nomes
// are the page constants (pgGeral and so on), so both lists must keep the order and the length of
// those constants. Blocks that look a control up with Controle work because it was registered a
// few lines earlier.
void TfrmConfiguracao::montarPaginas()
{
    Montador m{this, [this](QWidget* w) { registrar(w); },
               [this](const QString& c, QWidget* w) { vincular(c, w); }};
    auto* layout = new QVBoxLayout(pnConteudo);
    layout->setContentsMargins(4, 4, 4, 4);
    pcPrincipal = new QTabWidget(pnConteudo);
    pcPrincipal->setObjectName(QStringLiteral("pcPrincipal"));
    layout->addWidget(pcPrincipal);
    const QStringList titulos = {
        QStringLiteral("Geral"),   QStringLiteral("Empresa"),      QStringLiteral("SAT / MFE"),
        QStringLiteral("NFE / NFCe"), QStringLiteral("ECF"),        QStringLiteral("Mesa"),
        QStringLiteral("Delivery"), QStringLiteral("PDV"),         QStringLiteral("Balcão"),
        QStringLiteral("Comanda"), QStringLiteral("Impressão"),    QStringLiteral("Gaveta"),
        QStringLiteral("Balança"), QStringLiteral("Orçamento"),    QStringLiteral("Casa Noturna"),
        QStringLiteral("TEF"),     QStringLiteral("Financeiro"),   QStringLiteral("Representante"),
        QStringLiteral("Caixa")};
    const QStringList nomes = {
        QStringLiteral("tsGeral"),   QStringLiteral("tsEmpresa"),   QStringLiteral("tsSAT"),
        QStringLiteral("tsNFe"),     QStringLiteral("tsECF"),       QStringLiteral("tsMesa"),
        QStringLiteral("tsDelivery"), QStringLiteral("tsPDV"),      QStringLiteral("tsBalcao"),
        QStringLiteral("tsComanda"), QStringLiteral("tsImpressao"), QStringLiteral("tsGaveta"),
        QStringLiteral("tsBalanca"), QStringLiteral("tsOrcamento"), QStringLiteral("tsCasaNoturna"),
        QStringLiteral("tsTEF"),     QStringLiteral("tsFinanceiro"), QStringLiteral("tsRepresentante"),
        QStringLiteral("tsCaixa")};
    QList<QWidget*> p;
    for (int i = 0; i < QuantidadePaginas; ++i)
        p << novaPagina(pcPrincipal, titulos.at(i), nomes.at(i));
    const auto t = [](const char* s) { return QString::fromUtf8(s); };

    // "Geral"
    {
        QGroupBox* g = novoGrupo(p[pgGeral], t("Impressão em produção (Cozinha/Bar/Balcão)"));
        QCheckBox* cozinha = m.ck(g, t("ckImprimePedidosCozinha"), t("Imprimir pedidos à cozinha a partir deste computador"));
        m.ck(g, t("ckReplicaImpressaoCozinha"), t("Replicar impressão dos itens do pedido em todas as impressoras de produção"));
        m.sp(g, t("edQtdeViasProducao"), t("Qtde. de vias de produção"), 0, 5);
        m.ck(g, t("ckImpressaoProducaoExpandido"), t("Usar fontes grandes na impressão (modo ESC/POS)"));
        QCheckBox* local = m.ck(g, t("ckImprimirEmImpressoraLocal"), t("Imprimir em impressora local"));
        // Ticking either box unticks the other. Both handlers act on "on" alone, so the change
        // they cause in the other box ends there, and unticking one leaves both off, which is
        // allowed.
        connect(cozinha, &QCheckBox::toggled, this, [local](bool on) { if (on) local->setChecked(false); });
        connect(local, &QCheckBox::toggled, this, [cozinha](bool on) { if (on) cozinha->setChecked(false); });

        QGroupBox* b = novoGrupo(p[pgGeral], t("Backup"));
        QLineEdit* pgdump = m.ed(b, t("edCaminhoPgDump"), t("Caminho pg_dump.exe"));
        m.ed(b, t("edRepositorioBkp"), t("Diretório de backup"));
        m.ed(b, t("edRepositorioBkp2"), t("Diretório de backup 2 (cópia)"));
        QCheckBox* automatico = m.ck(b, t("ckBackupAutomatico"), t("Executar backup automaticamente neste computador"));
        m.ck(b, t("ckBackupAutomaticoExcluirAntigos"), t("Excluir arquivos de backup antigos (mantém os 4 mais novos)"));
        // Off by default: CONF/ holds this terminal's protected secrets.
        m.ck(b, t("ckBackupIncluirConf"), t("Incluir a pasta CONF (configurações deste computador) no backup"));
        // The automatic backup needs a pg_dump that exists: without it the user gets a message and
        // the tick is taken back. A tick read from the file is let through by m_mostrando, so
        // opening the form raises no message. Taking the tick back calls this handler again with
        // on false, which returns at once.
        connect(automatico, &QCheckBox::toggled, this, [this, automatico, pgdump](bool on) {
            if (!on || m_mostrando || configuracao::ExecutavelExiste(pgdump->text()))
                return;
            plat::MostrarMensagem(kAtencao, configuracao::MensagemPgDumpInacessivel(pgdump->text()), plat::Icone::Aviso);
            automatico->setChecked(false);
        });

        // The account the cash closing and the document mails go out through; none is built in.
        QGroupBox* mail = novoGrupo(p[pgGeral], t("E-mail (conta de envio)"));
        m.ed(mail, t("edSmtpHost"), t("Servidor SMTP"));
        m.sp(mail, t("edSmtpPorta"), t("Porta (587 = STARTTLS, outras = TLS)"), 1, 65535);
        m.ed(mail, t("edSmtpUsuario"), t("Usuário (endereço do remetente)"));
        m.segredo(mail, t("edSmtpSenha"), t("Senha"));
        m.ed(mail, t("edSmtpCertificadoCA"), t("Certificado da autoridade (arquivo, opcional)"));

        QGroupBox* banco = novoGrupo(p[pgGeral], t("Atualização do banco de dados"));
        m.segredo(banco, t("edSenhaDonoBanco"), t("Senha do dono do banco (em branco: perguntar)"));

        QGroupBox* e = novoGrupo(p[pgGeral], t("Empresa"));
        // The company column receives the option's position: 0 for "RESTAURANTES" and 1 for
        // "LOJAS". The order of the two must not change.
        auto* ramo = new TGrupoOpcoes(t("Ramo de atividade"), {t("RESTAURANTES"), t("LOJAS")}, e);
        formulario(e)->addRow(ramo);
        vincular(t("ramo_atividade"), ramo);
        m.eck(e, t("b_utiliza_controle_cliente"), t("Utiliza controle de clientes"));
        ckMargemPrecoPrazo = m.eck(e, t("b_utiliza_margem_preco_prazo"), t("Utiliza margem de preço a prazo"));
        edMargemPrecoPrazo = m.enum_(e, t("margem_preco_prazo"), t("Margem (%) (Ex.: R$ 10,00 com 10 % = R$ 11,00)"));
        // This follows the user's clicks. aplicarHabilitacao sets the same state after loading,
        // because a box loaded with the state it already has emits no signal.
        connect(ckMargemPrecoPrazo, &QCheckBox::toggled, edMargemPrecoPrazo, &QWidget::setEnabled);
        m.eck(e, t("b_atualiza_custo_material_composicao"), t("Atualizar o custo dos produtos ao alterar o custo de um insumo"));
        m.eck(e, t("b_considera_rendimento_entrada_composicao"), t("Considerar o rendimento do insumo na entrada de estoque"));
        m.eck(e, t("b_trabalha_estoque_negativo"), t("Trabalha com estoque negativo"));
    }

    // "Empresa"
    {
        QGroupBox* g = novoGrupo(p[pgEmpresa], t("Identificação"));
        // The company's code is a label on purpose: mostrarCampo fills it, while AlteracoesEmpresa
        // skips labels, so the key can be seen and is not sent as a change.
        auto* codigo = new QLabel(g);
        formulario(g)->addRow(t("Código"), codigo);
        vincular(t("emp_001"), codigo);
        m.eed(g, t("emp_002"), t("Razão Social"), 80);
        m.eed(g, t("emp_003"), t("Nome Fantasia"), 80);
        // The item data 1, 2 and 3 is also the type given to FormatarDocumento;
        // TipoDocumentoAlterado uses 3 while nothing is chosen.
        cbTipoDocumento = m.ecb(g, t("emp_012"), t("Tipo"), {{1, t("CNPJ")}, {2, t("CPF")}, {3, t("Outros")}});
        edDocumento = m.eed(g, t("emp_004"), t("CNPJ / CPF / Outros"), 20);
        m.eed(g, t("emp_005"), t("Insc. Est. / RG"), 20);
        m.eed(g, t("emp_006"), t("Inscrição Munícipal"), 20);
        m.eed(g, t("emp_013"), t("Telefone"), 15)->setPlaceholderText(t("(99)9999-9999"));
        m.eed(g, t("emp_014"), t("E-mail"), 80);
        QList<std::pair<int, QString>> regimes;
        // Without a connection the list stays empty and the page is still built, so the form can
        // open on a terminal that has no database.
        if (plat::Conexao::principal()) {
            plat::Consulta q;
            q.definirSQL(t("select distinct crt_codigo, crt_descricao from regime_tributario order by crt_codigo"));
            q.abrir();
            for (; !q.fim(); q.proximo())
                regimes.append({q.inteiro(t("crt_codigo")), q.texto(t("crt_descricao"))});
        }
        m.ecb(g, t("crt_codigo"), t("Regime tributário"), regimes);
        // A change of type and the end of typing run the same method, because the format of the
        // number depends on both.
        connect(cbTipoDocumento, &QComboBox::currentIndexChanged, this, [this] { TipoDocumentoAlterado(); });
        connect(edDocumento, &QLineEdit::editingFinished, this, [this] { TipoDocumentoAlterado(); });

        QGroupBox* a = novoGrupo(p[pgEmpresa], t("Endereço"));
        auto* linhaCep = new QHBoxLayout;
        edCep = new QLineEdit(a);
        // Nine characters hold the eight digits of a CEP and its hyphen.
        edCep->setMaxLength(9);
        vincular(t("cep_002"), edCep);
        auto* btCep = new QPushButton(t("CEP"), a);
        btCep->setObjectName(t("btBuscaCep"));
        linhaCep->addWidget(edCep);
        linhaCep->addWidget(btCep);
        formulario(a)->addRow(t("CEP"), linhaCep);
        m.eed(a, t("cep_004"), t("Endereço"), 125);
        m.eed(a, t("emp_007"), t("Número"), 10);
        m.eed(a, t("emp_008"), t("Complemento"), 10);
        m.eed(a, t("cep_003"), t("Bairro"), 50);
        auto* linhaCidade = new QHBoxLayout;
        edCidade = new QLineEdit(a);
        edCidade->setProperty(kPropriedadeInteiro, true);
        // Nine digits at most: the largest entry, 999999999, still fits an int, so the toInt calls
        // on this field cannot overflow.
        edCidade->setValidator(new QRegularExpressionValidator(QRegularExpression(t("\\d{0,9}")), edCidade));
        vincular(t("cid_001"), edCidade);
        auto* btCidade = new QPushButton(t("Cidade"), a);
        btCidade->setObjectName(t("btBuscaCidade"));
        edCidadeNome = new QLineEdit(a);
        edCidadeNome->setObjectName(t("edCidadeNome"));
        edCidadeNome->setPlaceholderText(t("Digite o nome da cidade"));
        // Receives the city picked by name. An id of 0 means no city: the code and the labels are
        // cleared, but the name field is left alone because the call comes from it. For a real id
        // CidadeAlterada is called by hand, as setText on edCidade does not emit editingFinished.
        cidadePorNome = new endereco::TCidadePorNomeEditor(edCidadeNome, [this](int id) {
            if (id == 0) {
                edCidade->clear();
                for (QLabel* l : {lbCidadeEstado, lbCidadePais, lbCodIbge})
                    l->clear();
                return;
            }
            edCidade->setText(QString::number(id));
            CidadeAlterada();
        });
        linhaCidade->addWidget(edCidade);
        linhaCidade->addWidget(btCidade);
        linhaCidade->addWidget(edCidadeNome, 1);
        formulario(a)->addRow(t("Cidade"), linhaCidade);
        lbCidadeEstado = new QLabel(a);
        lbCidadePais = new QLabel(a);
        lbCodIbge = new QLabel(a);
        lbCodIbge->setObjectName(t("lbCodIbge"));
        formulario(a)->addRow(t("Estado"), lbCidadeEstado);
        formulario(a)->addRow(t("País"), lbCidadePais);
        formulario(a)->addRow(t("Cód. IBGE"), lbCodIbge);
        connect(edCep, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { CepAlterado(); }); });
        connect(edCidade, &QLineEdit::editingFinished, this, [this] { plat::ExecutarComando([this] { CidadeAlterada(); }); });
        connect(btCep, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { BuscarCep(); }); });
        connect(btCidade, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { BuscarCidade(); }); });

        QGroupBox* v = novoGrupo(p[pgEmpresa], t("MF-e"));
        m.eed(v, t("chaveacessovalidador"), t("Chave de acesso do validador"), 50);
        m.eed(v, t("assinatura"), t("Assinatura"), 344);
    }

    // "SAT / MFE"
    {
        // The switch has a group of its own because gbSAT is hidden while it is off; inside gbSAT
        // it would vanish with the rest and could not be ticked again.
        QGroupBox* u = novoGrupo(p[pgSAT], QString());
        QCheckBox* usa = m.ck(u, t("ckUtilizaSAT"), t("Utiliza SAT / MFE"));
        gbSAT = novoGrupo(p[pgSAT], t("SAT / MFE"), t("gbSAT"));
        m.rg(gbSAT, t("rgTipoSisSAT"), t("Sistema utilizado"), {t("SAT"), t("MFE"), t("NFCe")});
        m.segredo(gbSAT, t("edSATCodAtivacao"), t("Código de ativação"));
        m.ed(gbSAT, t("edSWHCNPJ"), t("CNPJ Sw. House"));
        m.segredo(gbSAT, t("edAssSWH"), t("Assinatura Sw. House (344 caracteres)"));
        m.ed(gbSAT, t("edCaminhoDLLSAT"), t("Caminho DLL"));
        m.ed(gbSAT, t("edSATVersaoLayout"), t("Versão Layout"));
        m.ed(gbSAT, t("edSATDiretorioXML"), t("Diretório XML (cupons)"));
        m.cb(gbSAT, t("cbIndRatISSQN"), t("Ind. Rat. ISSQN"), {t("Sim"), t("Não")});
        m.cb(gbSAT, t("cbIndExigISSQN"), t("Ind. Exig. ISSQN"), {t("Sim"), t("Não")});
        m.ed(gbSAT, t("edMFEInput"), t("Pasta de Entrada"));
        m.ed(gbSAT, t("edMFEOutput"), t("Pasta de Saída"));
        m.sp(gbSAT, t("edMFETimeout"), t("Timeout"), 0, 9999);
        // The key the schema updater gives every company (the example key when left empty).
        m.segredo(gbSAT, t("edMFEChaveValidador"), t("Chave do validador para as empresas"));
        // aplicarVisibilidade goes by position in these two lists: interface 1 (WIFI) shows the
        // wireless group, network type 1 (PPPoE) and 2 (IPFIX) show theirs. Reordering the options
        // would show the wrong group.
        TGrupoOpcoes* inter = m.rg(gbSAT, t("rgSATRedeTipoInter"), t("Interface de rede"), {t("ETHE"), t("WIFI")});
        TGrupoOpcoes* lan = m.rg(gbSAT, t("rgSATRedeTipoLan"), t("Tipo de rede"), {t("DHCP"), t("PPPoE"), t("IPFIX")});
        gbSATRedeIPFix = novoGrupo(p[pgSAT], t("IPFIX"), t("gbSATRedeIPFix"));
        m.ed(gbSATRedeIPFix, t("edSATRedeIP"), t("IP"));
        m.ed(gbSATRedeIPFix, t("edSATRedeMask"), t("Máscara"));
        m.ed(gbSATRedeIPFix, t("edSATRedeGW"), t("Gateway"));
        m.ed(gbSATRedeIPFix, t("edSATRedeDNS1"), t("DNS 1"));
        m.ed(gbSATRedeIPFix, t("edSATRedeDNS2"), t("DNS 2"));
        gbSATRedePPPoE = novoGrupo(p[pgSAT], t("PPPoE"), t("gbSATRedePPPoE"));
        m.ed(gbSATRedePPPoE, t("edSATRedeUsuario"), t("Usuário"));
        m.segredo(gbSATRedePPPoE, t("edSATRedeSenha"), t("Senha"));
        gbSATRedeWifi = novoGrupo(p[pgSAT], t("WIFI"), t("gbSATRedeWifi"));
        m.ed(gbSATRedeWifi, t("edSATRedeSSID"), t("SSID"));
        m.cb(gbSATRedeWifi, t("cbSATRedeSeg"), t("Segurança"), {t("NONE"), t("WEP"), t("WPA-PERSONAL"), t("WPA-ENTERPRISE")});
        m.segredo(gbSATRedeWifi, t("edSATRedeCodigo"), t("Chave"));
        QGroupBox* px = novoGrupo(p[pgSAT], t("Proxy"), t("gbSATRedeProxy"));
        // The position decides here too: aplicarHabilitacao opens the proxy fields for any choice
        // after the first, so 1 and 2 are treated alike.
        QComboBox* proxy = m.cb(px, t("cbSATRedeProxy"), t("Proxy"),
                                {t("0= Não usa proxy"), t("1= Proxy com configuração"), t("2= Proxy transparente")});
        m.ed(px, t("edSATRedeProxyIP"), t("Endereço"));
        m.sp(px, t("edSATRedeProxyPorta"), t("Porta"), 0, 999999);
        m.ed(px, t("edSATRedeProxyUser"), t("Usuário"));
        m.segredo(px, t("edSATRedeProxySenha"), t("Senha"));
        // The switch is a check box and the other two are option groups with a different signal;
        // taking them as QObject lets one loop connect all three. The else branch casts without a
        // test, so whatever is added to the list must be one of these two types.
        for (QObject* o : {static_cast<QObject*>(usa), static_cast<QObject*>(inter), static_cast<QObject*>(lan)}) {
            if (auto* c = qobject_cast<QCheckBox*>(o))
                connect(c, &QCheckBox::toggled, this, [this] { aplicarVisibilidade(); });
            else
                connect(static_cast<TGrupoOpcoes*>(o), &TGrupoOpcoes::indiceAlterado, this, [this] { aplicarVisibilidade(); });
        }
        connect(proxy, &QComboBox::currentIndexChanged, this, [this] { aplicarHabilitacao(); });
    }

    // "NFE / NFCe"
    {
        QGroupBox* u = novoGrupo(p[pgNFe], QString());
        QCheckBox* usa = m.ck(u, t("ckUtilizaNFe"), t("Utiliza NFe / NFCe"));
        connect(usa, &QCheckBox::toggled, this, [this] { aplicarVisibilidade(); });
        pcNFe = new QTabWidget(p[pgNFe]);
        pcNFe->setObjectName(t("pcNFe"));
        // Index 1 lies after the switch's group at 0 and before the closing stretch. The stretch
        // factor of 1 lets the inner tabs take the free height.
        static_cast<QVBoxLayout*>(p[pgNFe]->layout())->insertWidget(1, pcNFe, 1);
        QWidget* dNFCe = novaPagina(pcNFe, t("Dados NFCe"), t("tsDadosNFCe"));
        QWidget* dNFe = novaPagina(pcNFe, t("Dados NFe"), t("tsDadosNFe"));
        QWidget* cert = novaPagina(pcNFe, t("Certificado"), t("tsCertificado"));
        QWidget* geral = novaPagina(pcNFe, t("Geral"), t("tsNFeGeral"));
        QWidget* ws = novaPagina(pcNFe, t("WebService"), t("tsWebService"));
        // This page and the next have no controls but hold places 5 and 6. FormShow hides them by
        // those numbers, and "DANFe" follows as 7, so a page inserted before them would shift what
        // is hidden.
        novaPagina(pcNFe, t("Arquivos"), t("tsArquivos"));
        novaPagina(pcNFe, t("Email"), t("tsEmail"));
        QWidget* danfe = novaPagina(pcNFe, t("DANFe"), t("tsDANFe"));

        QGroupBox* g = novoGrupo(dNFCe, t("NFC-e"));
        m.ed(g, t("edNFCeJustificativaContingencia"), t("Justificativa de contingência:"));
        m.ck(g, t("ckNFCeEmitirEmContingencia"), t("Sempre emitir em contingência"));
        m.ck(g, t("ckNFCeSugerirContingencia"), t("Sugerir emitir em contingência na ocorrência de erros"));
        m.sp(g, t("edNFCeNumeroVias"), t("Número de vias na impressão:"), 1, 10);
        m.ed(g, t("edNFCeIdToken"), t("IdToken/IdCSC"));
        m.segredo(g, t("edNFCeToken"), t("Token/CSC"));
        QGroupBox* n = novoGrupo(dNFCe, t("Numeração NFC-e"));
        m.esp(n, t("numero_nfce"), t("Última nota"));
        m.esp(n, t("serie_nfce"), t("Série"));

        QGroupBox* g2 = novoGrupo(dNFe, t("NF-e"));
        auto* linhaCfop = new QHBoxLayout;
        auto* cfop = new QLineEdit(g2);
        cfop->setObjectName(t("edNFeCFOPSaidaPadrao"));
        // Built by hand because the field shares its row with a button. The order is still the one
        // registrar needs: object name first, then the registration under it.
        registrar(cfop);
        auto* btCfop = new QPushButton(t("..."), g2);
        btCfop->setObjectName(t("btBuscaCFOP"));
        linhaCfop->addWidget(cfop);
        linhaCfop->addWidget(btCfop);
        formulario(g2)->addRow(t("CFOP de Saída padrão"), linhaCfop);
        connect(btCfop, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { BuscarCFOP(); }); });
        m.ed(g2, t("edNFeInfoComplementarPadrao"), t("Informações complementares padrão"));
        m.esp(g2, t("numero_nfe"), t("Última nota"));
        m.esp(g2, t("serie_nfe"), t("Série"));
        auto* linhaConta = new QHBoxLayout;
        // Bound to its column like the company fields of Montador, but built by hand to share the
        // row with the picker button and the account's name.
        edContaPagar = new QLineEdit(g2);
        edContaPagar->setProperty(kPropriedadeInteiro, true);
        edContaPagar->setValidator(new QRegularExpressionValidator(QRegularExpression(t("\\d{0,9}")), edContaPagar));
        vincular(t("id_conta_padrao_cpagar_nfe"), edContaPagar);
        auto* btConta = new QPushButton(t("..."), g2);
        btConta->setObjectName(t("btBuscaContaPagar"));
        lbContaPagar = new QLabel(g2);
        lbContaPagar->setObjectName(t("lbContaPagar"));
        linhaConta->addWidget(edContaPagar);
        linhaConta->addWidget(btConta);
        linhaConta->addWidget(lbContaPagar, 1);
        formulario(g2)->addRow(t("Conta padrão para lançamento de contas a pagar"), linhaConta);
        connect(edContaPagar, &QLineEdit::editingFinished, this,
                [this] { plat::ExecutarComando([this] { ContaPagarAlterada(); }); });
        connect(btConta, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { BuscarContaPagar(); }); });
        m.eck(g2, t("inserir_custos_impostos_importacao_nfe"), t("Inserir custo de IPI e Substituição tributária no custo do produto"));

        QGroupBox* c = novoGrupo(cert, t("Certificado"), t("gbCertificado"));
        m.ed(c, t("edNFCeCaminhoCertificado"), t("Caminho"));
        m.segredo(c, t("edNFCeSenhaCertificado"), t("Senha"));
        m.ed(c, t("edNFCeNumSerieCertificado"), t("Número de Série"));
        m.ck(c, t("ckNFCeAssinar"), t("Assinar"));
        m.ed(c, t("edNFCeSHA256"), t("SHA-256"));

        QGroupBox* ge = novoGrupo(geral, t("Geral"));
        QComboBox* ssl = m.cb(ge, t("cbNFCeTipoEmissaoSSLLib"), t("Tipo de Emissão (SSLLib)"),
                              {t("libNone"), t("libOpenSSL"), t("libCapicom"), t("libCapicomSoap"), t("libWinCrypt"), t("libCustom")});
        m.cb(ge, t("cbNFCECryptLib"), t("CryptLib"), {t("cryNone"), t("cryOpenSSL"), t("cryCapicom"), t("cryWinCrypt")});
        m.cb(ge, t("cbNFCEHttpLib"), t("HttpLib"), {t("httpNone"), t("httpWinINet"), t("httpWinHttp"), t("httpOpenSSL"), t("httpIndy")});
        m.cb(ge, t("cbNFCEXmlSignLib"), t("XMLSignLib"), {t("xsNone"), t("xsXmlSec"), t("xsMsXml"), t("xsMsXmlCapicom"), t("xsLibXml2")});
        // A choice by the user carries over to the three library lists beside it. While the form
        // loads this is switched off, as it would replace the combination saved in the file with
        // the derived one.
        connect(ssl, &QComboBox::currentIndexChanged, this, [this] { if (!m_mostrando) SSLLibAlterada(); });
        cbNFCeFormaEmissao = m.cb(ge, t("cbNFCeFormaEmissao"), t("Forma de Emissão"),
                                  {t("teNormal"), t("teContingencia"), t("teSCAN"), t("teDPEC"), t("teFSDA"), t("teSVCAN"),
                                   t("teSVCRS"), t("teSVCSP"), t("teOffLine")},
                                  false, false);
        m.ck(ge, t("ckNFCeSalvar"), t("Salvar Arquivos de Envio e Resposta"));
        m.ck(ge, t("ckNFCeAtualizarXML"), t("Atualizar XML"));
        m.ck(ge, t("ckNFCeExibirErroSchema"), t("Exibir Erro Schema"));
        m.ed(ge, t("edNFCeFormatoAlerta"), t("Formato Alerta"));
        m.ck(ge, t("ckNFCeRetirarAcentos"), t("Retirar Acentos dos XMLs enviados"));
        QComboBox* modelo = m.cb(ge, t("cbNFCeModeloDF"), t("Modelo Documento Fiscal"), {t("moNFe"), t("moNFCe")});
        // The list and its label are hidden, but the control stays registered, so the stored value
        // is loaded and written back unchanged.
        modelo->setVisible(false);
        formulario(ge)->labelForField(modelo)->setVisible(false);
        m.cb(ge, t("cbNFCeVersaoDF"), t("Versão Documento Fiscal"), {t("ve200"), t("ve300"), t("ve310"), t("ve400")});
        m.ed(ge, t("edNFCePathLogs"), t("Logs"));
        m.ed(ge, t("edNFCePathSchemas"), t("Diretórios com os arquivos XSD(Schemas)"));

        QGroupBox* w = novoGrupo(ws, t("WebService"));
        QStringList ufs;
        if (plat::Conexao::principal()) {
            plat::Consulta q;
            // upper and trim fold spellings such as "sp " and "SP" into one entry, and the
            // condition drops rows whose code is blank or null.
            q.definirSQL(t("select distinct upper(trim(est_003)) as uf from estados where trim(est_003) <> '' order by 1"));
            q.abrir();
            for (; !q.fim(); q.proximo())
                ufs << q.texto(t("uf"));
        }
        m.cb(w, t("cbNFCeUF"), t("Selecione UF de Destino:"), ufs);
        m.rg(w, t("rgNFCeTipoAmb"), t("Selecione o Ambiente de Destino"), {t("Produção"), t("Homologação")});
        m.ck(w, t("ckNCFeVisualizar"), t("Visualizar Mensagem"));
        m.ck(w, t("ckNCFeSalvarSOAP"), t("Salvar envelope SOAP"));
        m.ed(w, t("edNFCeTimeout"), t("Timeout (segundos)"));
        m.sp(w, t("edNFCeRespostaMaximaMB"), t("Tamanho máximo da resposta (MB)"), 1, 1024);
        m.ed(w, t("edNFCeProxyHost"), t("Proxy: Host"));
        m.ed(w, t("edNFCeProxyPorta"), t("Proxy: Porta"));
        m.ed(w, t("edNFCeProxyUser"), t("Proxy: Usuário"));
        m.segredo(w, t("edNFCeProxySenha"), t("Proxy: Senha"));
        m.ck(w, t("ckNCFeAjustarAut"), t("Ajustar Automaticamente prop."));
        m.ed(w, t("edNFCeAguardar"), t("Aguardar (segundos)"));
        m.ed(w, t("edNFCeTentativas"), t("Tentativas"));
        m.ed(w, t("edNFCeIntervalo"), t("Intervalo (segundos)"));

        QGroupBox* d = novoGrupo(danfe, t("DANFe"));
        const QStringList tipos = {t("tiSemGeracao"), t("tiRetrato"), t("tiPaisagem"), t("tiSimplificado"), t("tiNFCe"),
                                   t("tiMsgEletronica")};
        m.cb(d, t("cbNFCeTipoDanfe"), t("Tipo de DANFe (NFC-e)"), tipos);
        m.cb(d, t("cbNFeTipoDanfe"), t("Tipo de DANFe (NF-e)"), tipos);
    }

    // "ECF"
    {
        QGroupBox* u = novoGrupo(p[pgECF], QString());
        QCheckBox* usa = m.ck(u, t("ckUtilizaECF"), t("Utiliza ECF"));
        connect(usa, &QCheckBox::toggled, this, [this] { aplicarVisibilidade(); });
        pcECF = new QTabWidget(p[pgECF]);
        pcECF->setObjectName(t("pcECF"));
        static_cast<QVBoxLayout*>(p[pgECF]->layout())->insertWidget(1, pcECF, 1);
        QWidget* ecf = novaPagina(pcECF, t("ECF"), t("tsECFDados"));
        novaPagina(pcECF, t("Redução Z"), t("tsECFReducaoZ"));
        novaPagina(pcECF, t("Menu Fiscal"), t("tsECFMenuFiscal"));
        novaPagina(pcECF, QString(), t("tsECFOculta1"));
        novaPagina(pcECF, QString(), t("tsECFOculta2"));
        pcECF->setTabVisible(3, false);
        pcECF->setTabVisible(4, false);
        QGroupBox* g = novoGrupo(ecf, t("ECF"), t("gbECF"));
        QStringList modelos = {t("Procurar"), t("ecfNaoFiscal"), t("ecfBematech"), t("ecfSweda"), t("ecfDaruma"),
                               t("ecfSchalter"), t("ecfMecaf"), t("ecfYanco"), t("ecfDataRegis"), t("ecfUrano"),
                               t("ecfICash"), t("ecfQuattro"), t("ecfFiscNET"), t("ecfEpson"), t("ecfNCR"),
                               t("ecfSwedaSTX"), t("ecfEscECF"), t("ecfECFVirtual")};
        m.cb(g, t("cbECFModelo"), t("Modelo"), modelos);
        // Editable, so a port outside COM1 to COM8 can be typed as well as picked.
        m.cb(g, t("cbECFPorta"), t("Porta"), QStringList{t("Procurar")} + faixa(1, 8, t("COM")), true);
        m.cb(g, t("cbECFBaud"), t("&Baud rate"), velocidades(), true);
        m.cb(g, t("cbECFDataBits"), t("&Data Bits"), faixa(5, 8), true);
        m.cb(g, t("cbECFParity"), t("&Parity"), {t("None"), t("Odd"), t("Even"), t("Mark"), t("Space")});
        m.cb(g, t("cbECFStopBits"), t("&Stop Bits"), {t("1"), t("1,5"), t("2")});
        m.cb(g, t("cbECFHandShaking"), t("&Handshaking"), {t("Nenhum"), t("XON/XOFF"), t("RTS/CTS"), t("DTR/DSR")});
        m.sp(g, t("edECFTimeout"), t("TimeOut"), 1, 100);
        m.sp(g, t("edECFIntervaloAposComando"), t("Intervalo"), 0, 1000);
        m.sp(g, t("edECFLinBuf"), t("Linhas Buffer"), 0, 1000);
        m.sp(g, t("edECFPaginaCodigo"), t("Página de Código:"), 0, 65535);
        m.ck(g, t("ckECFTentarNovamente"), t("Tentar Novamente"));
        m.ck(g, t("ckECFBloqueiaMouseTeclado"), t("Bloqueia Mouse Teclado"));
        m.ck(g, t("ckECFExibeMsg"), t("Exibe Msg Aguarde..."));
        m.ck(g, t("ckECFArredondaPorQtd"), t("Arredondamento por Quantidade"));
        m.ck(g, t("ckECFArredondamentoItemMFD"), t("Arredondamento Item MFD"));
        m.ck(g, t("ckECFIndiceFormaPagDuasCasas"), t("Índice de forma de pagamento com duas casas"));
        m.ed(g, t("edECFMsgTrabalhando"), t("Mensagem Trabalhando..."));
        m.ed(g, t("edECFMsgAguarde"), t("Mensagem Aguarde..."));
        // The makers' libraries (the Bematech and Daruma exports) and the Bematech library's keys.
        m.ed(g, t("edECFPathDLL"), t("Pasta das bibliotecas do fabricante"));
        m.segredo(g, t("edECFChaveBematech1"), t("Chave 1 da biblioteca Bematech"));
        m.segredo(g, t("edECFChaveBematech2"), t("Chave 2 da biblioteca Bematech"));
        // Both boxes are created without being shown. They are registered all the same, so a
        // confirm writes back the values that were read.
        m.ck(g, t("ckECFGavetaSinalInvertido"), t("Gaveta Sinal Invertido"))->setVisible(false);
        m.ck(g, t("ckECFDescricaoGrande"), t("Descrição Grande"))->setVisible(false);
    }

    // "Mesa" and "Comanda"
    {
        QGroupBox* gm = novoGrupo(p[pgMesa], t("Mesa"));
        QGroupBox* gc = novoGrupo(p[pgComanda], t("Comanda"));
        // The two service charge groups stay outside the key rule because their keys hold a yes or
        // no and not a position: index 0, "Sim", is saved as true. CarregarExplicitas and
        // GravarExplicitas do the translation.
        rgTaxaAdicional = m.rg(gm, t("rgTaxaAdicional"), t("Taxa de serviço 10%"), {t("Sim"), t("Não")}, false);
        rgTaxaAdicionalComanda = m.rg(gc, t("rgTaxaAdicionalComanda"), t("Taxa de serviço 10%"), {t("Sim"), t("Não")}, false);
        // "Não" is the starting choice; CarregarExplicitas moves to "Sim" when the stored key is
        // true.
        rgTaxaAdicional->definirIndice(1);
        rgTaxaAdicionalComanda->definirIndice(1);
        const QString msgTaxa = t("Mensagem para taxa de serviço (10% do garçom)");
        cortarAoSair(m.ed(gm, t("edMensagemTxServico"), msgTaxa));
        cortarAoSair(m.ed(gc, t("edMensagemTxServicoComanda"), msgTaxa));
        m.ck(gm, t("ckCouvertMesa"), t("Ativar couvert na mesa"));
        m.ck(gc, t("ckCouvertComanda"), t("Ativar couvert na comanda"));
        cortarAoSair(m.ed(gm, t("edMensagemCouvertMesa"), t("Mensagem do couvert")));
        cortarAoSair(m.ed(gc, t("edMensagemCouvertComanda"), t("Mensagem do couvert")));
        m.num(gm, t("edValorCouvertFem"), t("Feminino"));
        m.num(gc, t("edValorCouvertFemComanda"), t("Feminino"));
        m.num(gm, t("edValorCouvertMasc"), t("Masculino"));
        m.num(gc, t("edValorCouvertMascComanda"), t("Masculino"));
        QGroupBox* cm = novoGrupo(p[pgMesa], t("Consumação mínima"));
        QGroupBox* cc = novoGrupo(p[pgComanda], t("Consumação mínima"));
        m.ck(cm, t("ckConsumacao"), t("Ativar consumação mínima"));
        m.ck(cc, t("ckConsumacaoComanda"), t("Ativar consumação mínima"));
        m.num(cm, t("edValorConsumacao"), t("Valor"));
        m.num(cc, t("edValorConsumacaoComanda"), t("Valor"));
        // The minimum consumption groups are hidden on both pages, yet their controls are
        // registered and keep their stored values through a save.
        cm->setVisible(false);
        cc->setVisible(false);
        // "Mesa" and "Comanda" offer nearly the same switches under separate keys, so each page
        // can be set differently. A nullptr as second name marks a switch that the "Comanda" page
        // does not have.
        m.pares(gm, gc, {
            {"ckExigirGarcomLancarItem", "ckExigirGarcomLancarItemComanda", "Solicitar senha para garçom lançar item na mesa",
             "Exigir senha do garçom para lançar item"},
            {"ckExigirSenhaCancelamentoItens", "ckExigirSenhaCancelamentoItensComanda", "Exigir senha para cancelar item"},
            {"ckExigirSenhaTransfMesa", nullptr, "Exigir senha para transferir mesa"},
            {"ckExigirSenhaTransferirItem", nullptr, "Exigir senha para transferir Item"},
            {"ckHabilitarAlterarValorUnitario", "ckHabilitarAlterarValorUnitarioComanda", "Habilitar valor unitário para venda"},
            {"ckAgruparItensIguaisMesa", "ckAgruparItensIguaisComanda", "Agrupar itens com mesmo código na mesa",
             "Agrupar itens iguais (mesmo código)"},
            {"ckExigePreFechamentoMesa", "ckExigePreFechamentoComanda", "Exigir a impressão do cupom de pré fechamento"},
            {"ckImprimirIngredientesCozinhaMesa", "ckImprimirIngredientesCozinhaComanda", "Imprimir lista de ingredientes para cozinha"},
            {"ckFacionadoMaiorValorMesa", "ckFacionadoMaiorValorComanda", "Cobrar maior valor para Item Fracionado"},
            {"ckFracionado70pcCatDiffMesa", "ckFracionado70pcCatDiffComanda", "Cobrar 70% do valor quando fracionado de categorias diferentes"},
            {"ckExigir70pcValorUnitMesa", "ckExigir70pcValorUnitComanda", "Exigir valor mínimo de 70% do valor unitário"},
            {"ckImprimirCupomCancelamentoItemMesa", "ckImprimirCupomCancelamentoItemComanda", "Imprimir cupom ao cancelar item"},
            {"ckLiberacaoPosFechamentoMesa", "ckLiberacaoPosFechamentoComanda", "Aguardar liberação após o fechamento (limpeza)"},
            {"ckExigirSenhaReabrirMesa", "ckExigirSenhaReabrirComanda", "Exigir senha para reabrir"},
            {"ckExigirSenhaCancelarMesa", "ckExigirSenhaCancelamentoComanda", "Exigir senha para cancelar",
             "Exigir senha para cancelar comanda"},
            {"ckCederTrocoGarcomMesa", "ckCederTrocoGarcomComanda", "Ceder troco da venda ao garçom (caixinha)"},
            {"ckOcultarValoresMesa", "ckOcultarValoresComanda", "Ocultar os valores da venda na tela"},
            {"ckAvisaEstoqueMinimoMesa", "ckAvisaEstoqueMinimoComanda", "Emitir aviso de estoque mínimo ao lançar item"},
            {"ckExigeJustificativaCancItemMesa", "ckExigeJustificativaCancItemComanda", "Exigir justificativa ao cancelar item"},
            {"ckExigirSenhaFechamentoMesa", "ckExigirSenhaFechamentoComanda", "Exigir senha no fechamento"},
            {"ckExigirSenhaPreFechamentoMesa", "ckExigirSenhaPreFechamentoComanda", "Exigir senha no pré fechamento"},
            {"ckImprimirVariasViasCupomMesa", "ckImprimirVariasViasCupomComanda", "Permite escolher a quantidade de vias a imprimir no fechamento"},
            {"ckExigirSenhaJuntarMesa", "ckExigirSenhaJuntarComanda", "Exigir senha para juntar"},
            {"ckNaoPermitirAlterarQtdMesaTouch", "ckNaoPermitirAlterarQtdComandaTouch", "Não permitir alterar a quantidade (modo touch)"},
            {"ckHabilitarAlterarValorUnitarioCouvertMesa", "ckHabilitarAlterarValorUnitarioCouvertComanda", "Permitir alterar valor unitário no couvert artístico"},
            {"ckAgruparItensIguaisImpressaoMesa", "ckAgruparItensIguaisImpressaoComanda", "Agrupar itens iguais na impressão do pré fechamento"},
            {"ckExigirNomeMesa", nullptr, "Exigir nome na abertura da mesa"},
        });
        QGroupBox* am = novoGrupo(p[pgMesa], t("Ambientes"));
        ckUtilizaControleAmbiente = m.eck(am, t("b_utiliza_controle_ambiente"), t("Utiliza controle de ambiente"));
        btVincularAmbientes = new QPushButton(t("Vincular mesas a ambientes"), am);
        btVincularAmbientes->setObjectName(t("btVincularAmbientes"));
        formulario(am)->addRow(btVincularAmbientes);
        connect(ckUtilizaControleAmbiente, &QCheckBox::toggled, btVincularAmbientes, &QWidget::setEnabled);
        connect(btVincularAmbientes, &QPushButton::clicked, this,
                [this] { plat::ExecutarComando([this] { AbrirVinculacaoAmbientes(); }); });
        QGroupBox* nc = novoGrupo(p[pgComanda], t("Numeração das comandas"));
        // VerificarConfirmacao refuses a start that is not below the end, so the two fields are to
        // be changed as a pair.
        m.esp(nc, t("numero_comanda_inicio"), t("Início"));
        m.esp(nc, t("numero_comanda_fim"), t("Fim"));
    }

    // "Delivery"
    {
        QGroupBox* g = novoGrupo(p[pgDelivery], t("Delivery"));
        for (const auto& [nome, legenda] : QList<std::pair<const char*, const char*>>{
                 {"ckHabilitarAlterarValorUnitarioDL", "Habilitar valor unitário para venda"},
                 {"ckImprimirIngredientesCozinhaDelivery", "Imprimir lista de ingredientes para cozinha"},
                 {"ckImprimirDadosEndClienteCozinhaDelivery", "Imprimir o endereço do cliente na cozinha"},
                 {"ckFacionadoMaiorValorDelivery", "Cobrar maior valor para Item Fracionado"},
                 {"ckFracionado70pcCatDiffDelivery", "Cobrar 70% do valor quando fracionado de categorias diferentes"},
                 {"ckExigir70pcValorUnitDelivery", "Exigir valor mínimo de 70% do valor unitário"},
                 {"ckNumeroVendaPorCaixaDelivery", "Zerar número de pedido (venda) ao fechar o caixa"},
                 {"ckImprimirCupomFechamentoDelivery", "Imprimir cupom não fiscal no fechamento"},
                 {"ckCederTrocoEntregadorDelivery", "Ceder troco da venda ao entregador (caixinha)"},
                 {"ckAvisaEstoqueMinimoDelivery", "Emitir aviso de estoque mínimo ao lançar item"},
                 {"ckPermiteAlterarTaxaDelivery", "Permite alterar a taxa de delivery no momento da venda"},
                 {"ckNaoImprimirCozinhaDelivery", "Não enviar itens para impressora de produção (cozinha)"}})
            m.ck(g, t(nome), t(legenda));
        cortarAoSair(m.ed(g, t("edMensagemCupomDelivery"), t("Mensagem no cupom de fechamento")));
        m.enum_(g, t("taxadeliverypadrao"), t("Taxa delivery padrão"));
        m.esp(g, t("tempo_espera_delivery"), t("Informe o tempo de espera para entrega"));
        gbIdentificadorChamada = novoGrupo(p[pgDelivery], t("Identificador de chamada"), t("gbIdentificadorChamada"));
        QWidget* ic = gbIdentificadorChamada;
        m.ck(ic, t("ckUtilizaIdChamada"), t("Utiliza identificador de chamada"));
        m.ed(ic, t("edPortaIdChamada"), t("Porta COM"));
        m.cb(ic, t("cbBaudIdChamada"), t("Baud rate"), velocidades());
        m.cb(ic, t("cbDataBIdChamada"), t("Data bits"), faixa(5, 8));
        m.cb(ic, t("cbStopIdChamada"), t("Stop bits"), {t("1"), t("1.5"), t("2")});
        m.cb(ic, t("cbParidadeIdChamada"), t("Paridade"), {t("None"), t("Odd"), t("Even"), t("Mark"), t("Space")});
        m.cb(ic, t("cbFlowControlIdChamada"), t("Controle de fluxo"), {t("None"), t("Hardware"), t("Software"), t("Custom")});
        m.ck(ic, t("ckIgnoraDDDIdChamada"), t("Ignorar DDD (dois primeiros dígitos) ao identificar"));
    }

    // "PDV" and "Balcão"
    {
        QGroupBox* gp = novoGrupo(p[pgPDV], t("PDV"));
        QGroupBox* gb = novoGrupo(p[pgBalcao], t("Balcão"));
        // Here either name may be null: "Permite desconto no item" exists for the PDV alone, and
        // the touch options for the "Balcão" alone.
        m.pares(gp, gb, {
            {"ckAlterarValorUnitarioPDV", "ckAlterarValorUnitarioBalcao", "Permite alterar valor unitário do item"},
            {"ckAlterarQtdPDV", nullptr, "Permite alterar quantidade  do item"},
            {"ckPermiteDescontoFechamentoPDV", "ckPermiteDescontoFechamentoBalcao", "Permite desconto no fechamento"},
            {"ckPermiteDescontoItemPDV", nullptr, "Permite desconto no item"},
            {"ckExigirSenhaCancelamentoItensPDV", "ckExigirSenhaCancelamentoItensBalcao", "Solicitar senha para cancelamento do item"},
            {"ckExigirSenhaCancelamentoVendaPDV", "ckExigirSenhaCancelamentoVendaBalcao", "Solicitar senha para cancelamento da venda"},
            {"ckSolicitarClienteVendaPDV", "ckSolicitarClienteVendaBalcao", "Solicitar cliente na abertura da venda"},
            {"ckUtilizaPrecoAPrazoPDV", nullptr, "Utilizar preço a vista/prazo na venda (Ex.: bebida quente/gelada)"},
            {"ckExigeVendedorPDV", "ckExigeVendedorBalcao", "Exigir vendedor para iniciar a venda"},
            {"ckAvisaEstoqueMinimoPDV", "ckAvisaEstoqueMinimoBalcao", "Emitir aviso de estoque mínimo ao lançar item"},
            {"ckExigeJustificativaCancItemPDV", "ckExigeJustificativaCancItemBalcao", "Exigir justificativa ao cancelar item"},
            {"ckImprimirVariasViasCupomPDV", "ckImprimirVariasViasCupomBalcao", "Permite escolher a quantidade de vias a imprimir no fechamento"},
            {"ckPermiteAlterarQuantidadeBalancaPDV", nullptr, "Permite alterar peso (quantidade) obtido da balança"},
            {"ckPrecoCompoemCodigoBarra", nullptr, "Preço compõem código de barras"},
            {nullptr, "ckFacionadoMaiorValorBalcao", "Cobrar maior valor para Item Fracionado"},
            {nullptr, "ckUtilizaPainelSenhaBalcao", "Utiliza painel de senha"},
            {nullptr, "ckBalcaoModoTouch", "Utilizar a venda em Balcão no modo Touch"},
            {nullptr, "ckEmiteFiscalBalcao", "Emite Fiscal"},
            {nullptr, "ckExibeCodProdutoBalcaoTouch", "Exibir o campo de busca por código do produto (Touch)"},
            {nullptr, "ckOcultaObsTecladoBalcaoTouch", "Ocultar campo de observações e teclado (Touch)"},
            {nullptr, "ckImprimirDuasViasCupomBalcao", "Sempre imprimir duas vias no fechamento"},
            {nullptr, "ckNaoImprimirCozinhaBalcao", "Não enviar itens para impressora de produção (cozinha)"},
        });
        // The boxes can be looked up because pares has just registered them. They contradict each
        // other (two copies each time, or ask for the number), so ticking one clears the other;
        // unticking has no effect on its partner.
        auto* duas = Controle<QCheckBox>(t("ckImprimirDuasViasCupomBalcao"));
        auto* varias = Controle<QCheckBox>(t("ckImprimirVariasViasCupomBalcao"));
        connect(duas, &QCheckBox::toggled, this, [varias](bool on) { if (on) varias->setChecked(false); });
        connect(varias, &QCheckBox::toggled, this, [duas](bool on) { if (on) duas->setChecked(false); });
        TEdicaoNumero* comissao = m.enum_(gp, t("comissao_vendedor"), t("Comissao de vendedor (%)"));
        // This second field has a name but is neither registered nor bound. The one on the "PDV"
        // page is loaded and saved, and the two connections below keep the texts equal in both
        // directions.
        edComissaoVendedorBalcao = new TEdicaoNumero(gb, 2, false);
        edComissaoVendedorBalcao->setObjectName(t("comissao_vendedor_balcao"));
        formulario(gb)->addRow(t("Comissao de vendedor (%)"), edComissaoVendedorBalcao);
        // One column, shown on both pages.
        connect(comissao, &QLineEdit::textChanged, edComissaoVendedorBalcao, [this](const QString& s) {
            // Setting only a text that differs stops the two handlers from answering each other
            // and leaves the cursor alone in the field being typed in.
            if (edComissaoVendedorBalcao->text() != s)
                edComissaoVendedorBalcao->setText(s);
        });
        connect(edComissaoVendedorBalcao, &QLineEdit::textChanged, comissao, [comissao](const QString& s) {
            if (comissao->text() != s)
                comissao->setText(s);
        });
    }

    // "Impressão"
    {
        QWidget* pg = p[pgImpressao];
        const QStringList modos = configuracao::NomesModosImpressao();
        const QStringList filas = plat::ImpressorasInstaladas();
        // One group per printer role. The group, the queue list and the button carry the role in
        // their names, and the two maps are keyed by it, so the code that loads and saves can go
        // through the same list of roles.
        for (const configuracao::TPapelImpressora& papel : configuracao::PapeisImpressora()) {
            const bool termica = papel.papel == QLatin1String("TERMICA");
            QGroupBox* g = novoGrupo(pg, termica ? t("Etiqueta térmica") : papel.legenda, t("gbImpressora") + papel.papel);
            gbImpressoras.insert(papel.papel, g);
            // Kept out of the key rule because the queue is stored under papel.chaveImpressora and
            // not under the control's name. Being editable, the list can also show a stored queue
            // that is not installed on this machine at present.
            QComboBox* fila = m.cb(g, t("cbImpressora") + papel.papel, t("Impressora"), filas, true, false);
            // Filling a combo selects its first item. Going back to -1 keeps a role without a
            // printer from looking as if the first queue had been chosen for it.
            fila->setCurrentIndex(-1);
            cbImpressoras.insert(papel.papel, fila);
            // The mode keeps its key name: CXMODOIMP<...>.
            const QString nomeModo = t("cxModoImp") + papel.chaveModo.mid(9).toLower();
            // mid(9) drops the nine characters of "CXMODOIMP": a key CXMODOIMPCAIXA becomes the
            // name cxModoImpcaixa, which registrar turns back into CXMODOIMPCAIXA. The stored key
            // is thus the one in papel.chaveModo, and VerificarConfirmacao can find the control by
            // it. The thermal label role gets the first two modes only.
            m.rg(g, nomeModo, t("Modo de impressão"), termica ? modos.mid(0, 2) : modos);
            auto* bt = new QPushButton(t("Configurar impressora ESC/POS"), g);
            bt->setObjectName(t("btImpressora") + papel.papel);
            formulario(g)->addRow(bt);
            btImpressoras << bt;
            // The click comes long after this loop has ended, so the handler captures a copy of
            // the role's name and not the loop's reference.
            const QString nome = papel.papel;
            connect(bt, &QPushButton::clicked, this,
                    [this, nome] { plat::ExecutarComando([this, nome] { AbrirConfiguracaoImpressora(nome); }); });
            if (termica)
                g->setVisible(false);
            if (papel.papel == QLatin1String("CAIXA")) {
                lbImpressoraCaixa = new QLabel(
                    t("O cupom do caixa sai na impressora escolhida acima no \"Modo gráfico\"; no modo \"ESC/POS (Serial)\" "
                      "sai na impressora POS configurada em \"Configurar impressora ESC/POS\" (CONF/IMP_CAIXA.xml). "
                      "A NFC-e sai sempre na impressora escolhida acima, nos dois modos; sem ela, cada NFC-e pergunta "
                      "a impressora."),
                    g);
                lbImpressoraCaixa->setObjectName(t("lbImpressoraCaixa"));
                lbImpressoraCaixa->setWordWrap(true);
                formulario(g)->addRow(lbImpressoraCaixa);
            }
        }
        gbExtratoSAT = novoGrupo(pg, t("Impressão Extrato SAT"), t("gbExtratoSAT"));
        // Position 0 is with ESC/POS support and 1 without. The key holds a yes or no, so this
        // group and the fields below it are loaded and saved by hand.
        rgSuporteEscPos = m.rg(gbExtratoSAT, t("rgSuporteEscPos"), t("Linguagem ESCPOS"), {t("Com Suporte"), t("Sem Suporte")}, false);
        // Nested groups are made directly because novoGrupo expects a page with a vertical layout
        // and a closing stretch, whereas the parent here has a form layout. They need a form
        // layout of their own for formulario to work on them.
        gbExtratoEscPos = new QGroupBox(t("ESC/POS"), gbExtratoSAT);
        new QFormLayout(gbExtratoEscPos);
        formulario(gbExtratoSAT)->addRow(gbExtratoEscPos);
        cbModeloNaoFiscal = m.cb(gbExtratoEscPos, t("cbModeloNaoFiscal"), t("Modelo"), modelosImpressoraPOS(), false, false);
        seLinhasEntreExtratos = m.sp(gbExtratoEscPos, t("seLinhasEntreExtratos"), t("Linhas entre extratos"), 0, 999, false);
        seColunas = m.sp(gbExtratoEscPos, t("seColunas"), t("Colunas"), 0, 999, false);
        seEspacoEntreLinhas = m.sp(gbExtratoEscPos, t("seEspacoEntreLinhas"), t("Espaço entre linhas"), 0, 999, false);
        seLarguraCodigoBarra = m.sp(gbExtratoEscPos, t("seLarguraCodigoBarra"), t("Largura do código de barras"), 0, 999, false);
        gbExtratoRelatorio = new QGroupBox(t("Relatório"), gbExtratoSAT);
        new QFormLayout(gbExtratoRelatorio);
        formulario(gbExtratoSAT)->addRow(gbExtratoRelatorio);
        ckExibirPreviewExtrato = m.ck(gbExtratoRelatorio, t("ckExibirPreviewExtrato"), t("Exibir pré-visualização"), false);
        seLargura = m.sp(gbExtratoRelatorio, t("seLargura"), t("Largura"), 0, 9999, false);
        seMargemTopo = m.sp(gbExtratoRelatorio, t("seMargemTopo"), t("Margem topo"), 0, 999, false);
        seMargemRodape = m.sp(gbExtratoRelatorio, t("seMargemRodape"), t("Margem rodapé"), 0, 999, false);
        seMargemEsquerda = m.sp(gbExtratoRelatorio, t("seMargemEsquerda"), t("Margem esquerda"), 0, 999, false);
        seMargemDireita = m.sp(gbExtratoRelatorio, t("seMargemDireita"), t("Margem direita"), 0, 999, false);
        connect(rgSuporteEscPos, &TGrupoOpcoes::indiceAlterado, this, [this] { aplicarVisibilidade(); });
        // The group is hidden as a whole, but its fields still take part in CarregarExplicitas and
        // GravarExplicitas.
        gbExtratoSAT->setVisible(false);
    }

    // "Gaveta"
    {
        QGroupBox* u = novoGrupo(p[pgGaveta], QString());
        QCheckBox* usa = m.ck(u, t("ckUtilizaGaveta"), t("Utiliza gaveta de dinheiro"));
        gbGaveta = novoGrupo(p[pgGaveta], t("Gaveta de dinheiro"), t("gbGaveta"));
        cbModeloImpGaveta = m.cb(gbGaveta, t("cbModeloImpGaveta"), t("Modelo"), modelosImpressoraPOS(), false, false);
        // The list offers the installed printers and also accepts typing, because a shared path or
        // a port need not be among them.
        m.cb(gbGaveta, t("cbPortaImpGaveta"), t("Compartilhamento / Porta"), plat::ImpressorasInstaladas(), true);
        auto* dica = new QLabel(t("- Se não existir o modelo da sua impressora ou  se a impressora não responder ao comando "
                                  "(mesmo se o fabricante selecionado estiver correto), tente utilizar a opção ppEscPosEpson\n"
                                  "- Utilize preferencialmente o caminho compartilhado da impressora ao invés da porta"),
                                gbGaveta);
        dica->setWordWrap(true);
        formulario(gbGaveta)->addRow(dica);
        // The drawer's group is disabled when unused, not hidden, so its settings remain readable.
        connect(usa, &QCheckBox::toggled, this, [this] { aplicarHabilitacao(); });
    }

    // "Balança"
    {
        QGroupBox* u = novoGrupo(p[pgBalanca], QString());
        QCheckBox* usa = m.ck(u, t("ckUtilizaBalanca"), t("Utiliza balança"));
        gbBalanca = novoGrupo(p[pgBalanca], t("Balança"), t("gbBalanca"));
        QStringList modelos;
        // As with the printer models, the position in the list is the enum's ordinal and is what
        // gets saved, so the loop has to run from 0 to the last model without gaps.
        for (int i = 0; i <= int(balDigitron_UL); ++i)
            modelos << TVOZaBAL::NomeModelo(TVOZaBALModelo(i));
        cbBalancaModelo = m.cb(gbBalanca, t("cbBalancaModelo"), t("Modelo"), modelos, false, false);
        m.cb(gbBalanca, t("cbBalancaPortaSerial"), t("Porta Serial"), faixa(1, 8, t("COM")), true);
        // mid(0, 12) takes the first 12 of the 13 speeds and leaves out 115200.
        m.cb(gbBalanca, t("cbBalancaBaud"), t("Baud rate"), velocidades().mid(0, 12), true);
        m.cb(gbBalanca, t("cbBalancaDataBits"), t("Data Bits"), faixa(5, 8), true);
        // This list, the two after it and the model are saved by position in GravarExplicitas, so
        // the order of their items must stay as it is.
        cbBalancaParity = m.cb(gbBalanca, t("cbBalancaParity"), t("Parity"), {t("none"), t("odd"), t("even"), t("mark"), t("space")}, false, false);
        cbBalancaStopBits = m.cb(gbBalanca, t("cbBalancaStopBits"), t("Stop Bits"), {t("s1"), t("s1,5"), t("s2")}, false, false);
        cbBalancaHandshaking = m.cb(gbBalanca, t("cbBalancaHandshaking"), t("Handshaking"),
                                    {t("Nenhum"), t("XON/XOFF"), t("RTS/CTS"), t("DTR/DSR")}, false, false);
        m.sp(gbBalanca, t("edBalancaTimeout"), t("TimeOut"), 0, 5000);
        m.sp(gbBalanca, t("edBalancaLarguraCodigoBarras"), t("Largura do código de barras (A)"), 12, 150);
        m.sp(gbBalanca, t("edBalancaLarguraCodigoProduto"), t("Largura do código do produto (B)"), 4, 6);
        m.sp(gbBalanca, t("edBalancaCodigoBarrasDigitoInicial"), t("Dígito inicial (C)"), 0, 9);
        connect(usa, &QCheckBox::toggled, this, [this] { aplicarHabilitacao(); });
    }

    // "Orçamento"
    {
        QGroupBox* g = novoGrupo(p[pgOrcamento], t("Orçamento"));
        m.ck(g, t("ckPermiteAlterarValorUnitarioOrcamento"), t("Permite alterar valor unitário"));
        m.ck(g, t("ckPermiteDescontoFechamentoOrcamento"), t("Permite desconto no fechamento"));
        m.ck(g, t("ckPermiteDescontoItemOrcamento"), t("Permite desconto no item"));
        m.ck(g, t("ckPermiteAcrescimoFechamentoOrcamento"), t("Permite acréscimo no fechamento"));
        m.ck(g, t("ckImprimirVariasViasCupomOrcamento"), t("Permite escolher a quantidade de vias a imprimir"));
        m.ck(g, t("ckImprimirFantasiaOrcamento"), t("Imprimir nome fantasia da empresa na impressão do orçamento"));
        m.sp(g, t("edOrcamentoDiasValidade"), t("Dias padrão para validade"), 0, 9999);
    }

    // "Casa Noturna"
    {
        QGroupBox* g = novoGrupo(p[pgCasaNoturna], t("Casa Noturna"));
        auto* doc = new TGrupoOpcoes(t("Identificar cliente por:"), {t("CPF"), t("RG")}, g);
        // The property has to be there before the row is shown or saved, or the code in the column
        // would be taken for an option's position.
        doc->setProperty(kPropriedadeDocumentoNoturno, true);
        formulario(g)->addRow(doc);
        vincular(t("campo_doc_cliente_cnoturna"), doc);
    }

    // "TEF"
    {
        QGroupBox* g = novoGrupo(p[pgTEF], t("TEF"), t("gbTEF"));
        QStringList gps = NomesTVOZaTEFDTipo();
        // The first name is reworded for the screen and its place is kept, so the positions still
        // match the type numbers that GravarExplicitas writes to TEF_TIPO.
        gps[0] = t("Todos");
        m.cb(g, t("cbxGP"), t("Selecionar o G.P."), gps);
        edTEFReq = m.ed(g, t("edTEFReq"), t("Transmisão dos Arquivos"), false);
        edTEFRep = m.ed(g, t("edTEFRep"), t("Recepção dos Arquivos"), false);
        edTEFVias = m.ed(g, t("edTEFVias"), t("Comprovante: Vias"), false);
    }

    // "Financeiro"
    {
        QGroupBox* g = novoGrupo(p[pgFinanceiro], t("Juros"));
        m.enum_(g, t("taxa_juros"), t("Taxa de juros (%)"));
        // The numbers 1 to 4 are what the column holds. TipoJurosAlterado may replace a chosen
        // type with the one that TipoCalculoJurosArmazenado gives for it.
        cbTipoCalculoJuros = m.ecb(g, t("tipo_calculo_juros"), t("Tipo de cálculo de juros"),
                                   {{1, t("Juros simples")}, {2, t("Juros composto")}, {3, t("Juros com mora (valor fixo)")},
                                    {4, t("Juros com mora (percentual)")}});
        m.enum_(g, t("juros_mora_valor"), t("Mora diária (R$)"))->setEnabled(false);
        m.enum_(g, t("juros_mora_percent"), t("Mora diária (%)"))->setEnabled(false);
        connect(cbTipoCalculoJuros, &QComboBox::currentIndexChanged, this, [this] { TipoJurosAlterado(); });
        QGroupBox* d = novoGrupo(p[pgFinanceiro], t("Padrões"));
        // The three lists are created empty; carregarListasFinanceiro fills them after the pages
        // are built. They hold record ids as item data, which is why they are not under the key
        // rule.
        cbContaCorrentePadrao = m.cb(d, t("cbContaCorrentePadrao"), t("Conta Corrente Padrão"), {}, false, false);
        cbFormaPagamentoPadrao = m.cb(d, t("cbFormaPagamentoPadrao"), t("Forma de Pagamento Padrão"), {}, false, false);
        cbPlanoContaPadrao = m.cb(d, t("cbPlanoContaPadrao"), t("Plano de Contas Padrão"), {}, false, false);
    }

    // "Representante"
    {
        QGroupBox* g = novoGrupo(p[pgRepresentante], t("Representante"));
        m.eed(g, t("b_razao_social"), t("Razão Social"), 100);
        m.eed(g, t("b_nome_fantasia"), t("Nome Fantasia"), 100);
        // Fourteen digits are a full CNPJ. It is typed and stored without punctuation, and the
        // placeholder shows how the digits are grouped.
        m.edigitos(g, t("b_cnpj"), t("CNPJ"), 14)->setPlaceholderText(t("99.999.999/9999-99 (só os dígitos)"));
        m.eed(g, t("b_endereco"), t("Endereço"), 50);
        m.edigitos(g, t("b_telefone1"), t("Telefone 1"), 11)->setPlaceholderText(t("DDD e número, só os dígitos"));
        m.edigitos(g, t("b_telefone2"), t("Telefone 2"), 11)->setPlaceholderText(t("DDD e número, só os dígitos"));
        m.eed(g, t("b_email"), t("E-mail"), 100);
        m.eed(g, t("b_site"), t("Site"), 100);
    }

    // "Caixa"
    {
        QGroupBox* g = novoGrupo(p[pgCaixa], t("Caixa"));
        m.ck(g, t("ckFechamentoCaixaEmail"), t("Enviar fechamento do Caixa por email"));
        m.ed(g, t("edEmailFechamentoCaixa"), t("Email"));
        m.ck(g, t("ckSuprimirCabecalhoRodapeDelivery"), t("Não imprimir cabeçalho e rodapé no cupom"))->setVisible(false);
        QGroupBox* e = novoGrupo(p[pgCaixa], t("Empresa"));
        for (const auto& [coluna, legenda] : QList<std::pair<const char*, const char*>>{
                 {"b_permite_fechamento_caixa_venda_aberta", "Permite fechamento de caixa com venda em aberto"},
                 {"b_pdv_coletivo", "Utiliza PDV Coletivo"},
                 {"b_permite_fechamento_caixa_outro_usuario", "Permite fechamento de caixa por outro usuário diferente do de abertura"},
                 {"b_permite_fechamento_caixa_venda_pag_antecipado", "Permite fechamento de caixa que recebeu pagamento parcial de venda (mesa/comanda em aberto)"},
                 {"b_permite_troco_todas_formas", "Permite receber troco de qualquer forma de pagamento"},
                 {"b_buscar_valores_fechamento_caixa", "Buscar valores de pagamentos no fechamento do caixa"},
                 {"b_fechamento_imprimir_detalhado", "Fechamento Imprimir a fita detalhe completa"},
                 {"b_pre_visualizacao_cupom", "Pre Visualização do cupom"},
                 {"b_produtos_vendidos", "Relatório Produtos Vendidos"},
                 {"b_auditoria", "Relatório Auditoria"},
                 {"b_parcial_rapida", "Parcial Rapida"},
                 {"b_suprimir_cabecalhorodape", "Não imprimir cabeçalho e rodapé no cupom"}})
            m.eck(e, t(coluna), t(legenda));
    }

    // Connected after all pages exist, as adding the first page already changes the current one.
    // The two flags keep the credential check from starting while the form loads and from starting
    // again when VerificarRepresentante itself turns the page.
    connect(pcPrincipal, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == pgRepresentante && !m_mostrando && !m_verificandoRepresentante)
            plat::ExecutarComando([this] { VerificarRepresentante(); });
    });
}

void TfrmConfiguracao::carregarListasFinanceiro()
{
    if (!plat::Conexao::principal())
        return;
    // Fills one list from a query that returns the columns id and descricao and takes the company
    // as :emp. The first entry is blank with id 0 and stands for no default.
    const auto encher = [](QComboBox* c, const QString& sql, int atual) {
        c->clear();
        c->addItem(QString(), 0);
        plat::Consulta q;
        q.definirSQL(sql);
        q.parametro(QStringLiteral("emp"), Projeto.iEmp);
        q.abrir();
        for (; !q.fim(); q.proximo())
            c->addItem(q.texto(QStringLiteral("descricao")), q.inteiro(QStringLiteral("id")));
        // findData gives -1 when the saved id is no longer in the list, for example after the
        // account was closed, and qMax turns that into 0, the blank entry.
        c->setCurrentIndex(qMax(0, c->findData(atual)));
    };
    // In SQL a null makes the whole concatenation null, so each part is wrapped in coalesce and an
    // account without a branch number still gets a readable text.
    encher(cbContaCorrentePadrao,
           QStringLiteral("select id_contacorrente as id, coalesce(banco, '') || ' - ' || coalesce(agencia, '') || ' / ' || "
                          "coalesce(conta, '') as descricao from contacorrente where id_empresa = :emp and id_situacao = 4 "
                          "order by id_contacorrente"),
           Projeto.iContaCorrente);
    encher(cbFormaPagamentoPadrao,
           QStringLiteral("select for_001 as id, for_002 as descricao from formapgto where emp_001 = :emp and sit_001 = 4 "
                          "order by for_001"),
           Projeto.iFormaPagamento);
    // Accounts that receive money are left out; a null b_receber counts as false, so accounts
    // where it was not filled in are listed.
    encher(cbPlanoContaPadrao,
           QStringLiteral("select id_conta as id, id_conta || ' - ' || coalesce(descricao, '') as descricao from conta "
                          "where id_empresa = :emp and id_situacao = 4 and coalesce(b_receber, false) order by id_conta"),
           Projeto.iPlanoConta);
}

// ---------------------------------------------------------------------------------------------------
// Show

void TfrmConfiguracao::FormShow()
{
    // Loading goes from the file to the controls, then the blanks are filled, then the company row
    // is shown, and only then are groups enabled, hidden or shown, because those last steps read
    // the state of the loaded controls.
    TfrmPadrao::FormShow();
    // Stays on until everything is loaded, so the pg_dump check, the SSL list, the CEP lookup and
    // the reseller's credential do not react to values coming from the stores.
    m_mostrando = true;
    // 1.
    pcNFe->setCurrentIndex(0);
    pcECF->setCurrentIndex(0);
    pcNFe->setTabVisible(5, false);
    pcNFe->setTabVisible(6, false);
    try {
        // A file that cannot be read does not stop the form: the error is kept in m_erroLeitura,
        // shown at the end when the form is complete, and makes Gravar refuse to write. A
        // successful read clears an older error.
        m_cfg.carregar();
        m_erroLeitura.clear();
    } catch (const plat::Erro& e) {
        m_erroLeitura = QString::fromUtf8(e.what());
    }
    // 2. and 4.
    CarregarExplicitas();
    // 3.
    if (m_tabVisivel < 0)
        pcPrincipal->setCurrentIndex(pgGeral);
    // 5.
    CarregarControles();
    Controle<QLineEdit>(QStringLiteral("edNFCeFormatoAlerta"))
        ->setText(QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    // 6. and 11.
    Preencher();
    // 7. and the required marks of 3. The labels sit in layouts of pages not laid out yet, so the
    // mark goes into the label's own text rather than beside it.
    AbrirEmpresa();
    // The three required fields lie in the same group as the document type, so one form layout
    // finds all their labels.
    if (auto* f = formulario(cbTipoDocumento->parentWidget())) {
        for (QWidget* campo : {m_camposEmpresa.value(QStringLiteral("emp_002")), static_cast<QWidget*>(cbTipoDocumento),
                               static_cast<QWidget*>(edDocumento)}) {
            auto* titulo = qobject_cast<QLabel*>(f->labelForField(campo));
            // FormShow can run more than once; the test for an asterisk keeps the mark from being
            // added twice. The old text is escaped because the added tag makes QLabel read the
            // whole text as HTML.
            if (titulo && !titulo->text().contains(QLatin1Char('*')))
                titulo->setText(titulo->text().toHtmlEscaped() + QStringLiteral(" <font color=\"red\">*</font>"));
        }
    }
    // 8. and 12.
    aplicarHabilitacao();
    // Needed although the switches have handlers: a control that is loaded with the state it
    // already had emits no signal, and its groups would keep the visibility they were built with.
    aplicarVisibilidade();
    // 13.
    paginasDoModo();
    // The ECF mode counts for one showing; paginasDoModo has used the flag by now, and a later
    // show of the same form follows the other modes.
    m_somenteECF = false;
    m_mostrando = false;
    if (!m_erroLeitura.isEmpty())
        plat::MostrarMensagem(kAtencao, QStringLiteral("Não foi possível ler as configurações: ") + m_erroLeitura,
                              plat::Icone::Erro);
}

// Chooses between three modes. The ECF mode comes first and shows the ECF, reseller and cash
// pages; otherwise a single requested page is shown alone; otherwise the main pages are shown and
// ECF is hidden. "Casa Noturna" is hidden to begin with and appears only when it is the single
// page asked for.
void TfrmConfiguracao::paginasDoModo()
{
    const QList<int> principais = {pgGeral, pgEmpresa, pgSAT,      pgNFe,       pgMesa,   pgDelivery, pgPDV,       pgBalcao,
                                   pgComanda, pgImpressao, pgGaveta, pgBalanca, pgOrcamento, pgTEF,  pgFinanceiro};
    pcPrincipal->setTabVisible(pgCasaNoturna, false);
    if (m_somenteECF) {
        for (int i : principais)
            pcPrincipal->setTabVisible(i, false);
        pcPrincipal->setTabVisible(pgECF, true);
        pcPrincipal->setTabVisible(pgRepresentante, true);
        pcPrincipal->setTabVisible(pgCaixa, true);
        pcPrincipal->setCurrentIndex(pgECF);
    } else if (m_tabVisivel >= 0) {
        for (int i = 0; i < QuantidadePaginas; ++i)
            pcPrincipal->setTabVisible(i, i == m_tabVisivel);
        pcPrincipal->setCurrentIndex(m_tabVisivel);
    } else {
        for (int i : principais)
            pcPrincipal->setTabVisible(i, true);
        pcPrincipal->setTabVisible(pgECF, false);
    }
}

// Derives the visibility of all dependent groups from the present choices, so it can be called
// after any change and in any number. With SAT on, network type 2 and interface 1, the IPFIX and
// WIFI groups show and PPPoE does not; with SAT off none of them shows, whatever the other
// choices.
void TfrmConfiguracao::aplicarVisibilidade()
{
    // This helper and the next use the found control without a test, so their keys must belong to
    // registered controls of exactly that type.
    const auto marcado = [this](const char* chave) { return Controle<QCheckBox>(QString::fromLatin1(chave))->isChecked(); };
    const auto indice = [this](const char* chave) { return Controle<TGrupoOpcoes>(QString::fromLatin1(chave))->indice(); };
    const bool sat = marcado("CKUTILIZASAT");
    gbSAT->setVisible(sat);
    gbSATRedeIPFix->setVisible(sat && indice("RGSATREDETIPOLAN") == 2);
    gbSATRedePPPoE->setVisible(sat && indice("RGSATREDETIPOLAN") == 1);
    gbSATRedeWifi->setVisible(sat && indice("RGSATREDETIPOINTER") == 1);
    findChild<QGroupBox*>(QStringLiteral("gbSATRedeProxy"))->setVisible(sat);
    pcNFe->setVisible(marcado("CKUTILIZANFE"));
    pcECF->setVisible(marcado("CKUTILIZAECF"));
    // Only position 1 means no support, so a group with nothing chosen counts as supported.
    // GravarExplicitas uses the same condition, and the two must agree, or the fields shown would
    // not be the ones saved.
    const bool escpos = rgSuporteEscPos->indice() != 1;
    gbExtratoEscPos->setVisible(escpos);
    gbExtratoRelatorio->setVisible(!escpos);
}

void TfrmConfiguracao::aplicarHabilitacao()
{
    gbGaveta->setEnabled(Controle<QCheckBox>(QStringLiteral("CKUTILIZAGAVETA"))->isChecked());
    gbBalanca->setEnabled(Controle<QCheckBox>(QStringLiteral("CKUTILIZABALANCA"))->isChecked());
    btVincularAmbientes->setEnabled(ckUtilizaControleAmbiente->isChecked());
    edMargemPrecoPrazo->setEnabled(ckMargemPrecoPrazo->isChecked());
    // Both -1, nothing chosen, and 0, no proxy, leave the proxy fields closed.
    const bool proxy = Controle<QComboBox>(QStringLiteral("CBSATREDEPROXY"))->currentIndex() > 0;
    for (const char* chave : {"EDSATREDEPROXYIP", "EDSATREDEPROXYPORTA", "EDSATREDEPROXYUSER", "EDSATREDEPROXYSENHA"})
        Controle(QString::fromLatin1(chave))->setEnabled(proxy);
}

// Loads each registered control according to its type. The order of the casts matters:
// TEdicaoNumero is a QLineEdit too and has to be tested first, or its number would be loaded as
// plain text.
void TfrmConfiguracao::CarregarControles()
{
    for (QWidget* w : std::as_const(m_controles)) {
        const QString chave = w->objectName().toUpper();
        // A key the file does not hold may have a default of its own in PadraoLeitor; as soon as
        // the key exists its stored value counts, even when it is 0. The default is used for
        // option groups, spin boxes and lists stored by position.
        const std::optional<int> padraoLeitor = m_cfg.contem(chave) ? std::nullopt : configuracao::PadraoLeitor(chave);
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            c->setChecked(m_cfg.logico(chave));
        } else if (auto* n = qobject_cast<TEdicaoNumero*>(w)) {
            n->definirValor(plat::Decimal::deVariant(QVariant(m_cfg.real(chave))));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(e->property(kPropriedadeSegredo).toBool() ? m_cfg.segredo(chave) : m_cfg.texto(chave));
        } else if (auto* r = qobject_cast<TGrupoOpcoes*>(w)) {
            r->definirIndice(padraoLeitor.value_or(m_cfg.inteiro(chave)));
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            s->setValue(padraoLeitor.value_or(m_cfg.inteiro(chave)));
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            if (ComboPorIndice(chave)) {
                cb->setCurrentIndex(padraoLeitor.value_or(m_cfg.inteiro(chave)));
            } else if (cb->isEditable()) {
                // Clearing the selection first removes the item that filling the list had made
                // current, so the list does not stay on an item that has nothing to do with the
                // stored text.
                cb->setCurrentIndex(-1);
                cb->setCurrentText(m_cfg.texto(chave));
            } else {
                // A value the list lacks (a state the database does not hold) is shown and kept: a
                // confirm would erase it otherwise.
                const QString texto = m_cfg.texto(chave);
                if (!texto.isEmpty() && cb->findText(texto) < 0)
                    cb->addItem(texto);
                // An empty stored text matches no item and leaves nothing chosen, while a text the
                // list lacked has just been added and is found here.
                cb->setCurrentIndex(cb->findText(texto));
            }
        }
    }
}

// The mirror of CarregarControles: same order of casts, same split by secret and by
// ComboPorIndice. A change in one has to be made in the other, or a value would be written in a
// form that is read back differently. The values go to m_cfg in memory; Gravar writes the file.
void TfrmConfiguracao::GravarControles()
{
    for (QWidget* w : std::as_const(m_controles)) {
        const QString chave = w->objectName().toUpper();
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            m_cfg.gravarLogico(chave, c->isChecked());
        } else if (auto* n = qobject_cast<TEdicaoNumero*>(w)) {
            m_cfg.gravarReal(chave, n->valor().paraDouble());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->property(kPropriedadeSegredo).toBool())
                m_cfg.gravarSegredo(chave, e->text());
            else
                m_cfg.gravarTexto(chave, e->text());
        } else if (auto* r = qobject_cast<TGrupoOpcoes*>(w)) {
            m_cfg.gravarInteiro(chave, r->indice());
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            m_cfg.gravarInteiro(chave, s->value());
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            if (ComboPorIndice(chave))
                m_cfg.gravarInteiro(chave, cb->currentIndex());
            else
                m_cfg.gravarTexto(chave, cb->currentText());
        }
    }
}

// Loads the controls that the key rule does not cover: those with a key unlike their name, those
// whose choice is kept as a yes or no, and lists stored by position. Each key here has its
// counterpart in GravarExplicitas, except the three financial defaults, which
// carregarListasFinanceiro selects from Projeto.
void TfrmConfiguracao::CarregarExplicitas()
{
    for (const configuracao::TPapelImpressora& papel : configuracao::PapeisImpressora()) {
        QComboBox* c = cbImpressoras.value(papel.papel);
        // The list is cleared first, so a role without a stored queue does not keep the one shown
        // before.
        c->setCurrentIndex(-1);
        c->setCurrentText(m_cfg.texto(papel.chaveImpressora));
    }
    if (m_cfg.logico(QStringLiteral("TAXAADICIONAL")))
        rgTaxaAdicional->definirIndice(0);
    if (m_cfg.logico(QStringLiteral("TAXAADICIONALCOMANDA")))
        rgTaxaAdicionalComanda->definirIndice(0);
    cbModeloImpGaveta->setCurrentIndex(m_cfg.inteiro(QStringLiteral("CBMODELOIMPGAVETA")));
    cbBalancaParity->setCurrentIndex(m_cfg.inteiro(QStringLiteral("CBBALANCAPARITY")));
    cbBalancaStopBits->setCurrentIndex(m_cfg.inteiro(QStringLiteral("CBBALANCASTOPBITS")));
    cbBalancaModelo->setCurrentIndex(m_cfg.inteiro(QStringLiteral("CBBALANCAMODELO")));
    cbBalancaHandshaking->setCurrentIndex(m_cfg.inteiro(QStringLiteral("CBBALANCAHANDSHAKING")));
    // The SAT receipt (step 9).
    rgSuporteEscPos->definirIndice(m_cfg.logico(QStringLiteral("SUPORTEESCPOS"), true) ? 0 : 1);
    // The second arguments are the fallbacks for this terminal's first use: model 1, 3 lines
    // between receipts and 48 columns.
    cbModeloNaoFiscal->setCurrentIndex(m_cfg.inteiro(QStringLiteral("MODELONAOFISCAL"), 1));
    seLinhasEntreExtratos->setValue(m_cfg.inteiro(QStringLiteral("LINHASENTREEXTRATOS"), 3));
    seColunas->setValue(m_cfg.inteiro(QStringLiteral("COLUNAS"), 48));
    seEspacoEntreLinhas->setValue(m_cfg.inteiro(QStringLiteral("ESPACOENTRELINHAS")));
    seLarguraCodigoBarra->setValue(m_cfg.inteiro(QStringLiteral("LARGURACODIGOBARRA")));
    ckExibirPreviewExtrato->setChecked(m_cfg.logico(QStringLiteral("EXIBIRPREVIEWEXTRATO")));
    seLargura->setValue(m_cfg.inteiro(QStringLiteral("LARGURA")));
    seMargemTopo->setValue(m_cfg.inteiro(QStringLiteral("MARGEMTOPO")));
    seMargemRodape->setValue(m_cfg.inteiro(QStringLiteral("MARGEMRODAPE")));
    seMargemEsquerda->setValue(m_cfg.inteiro(QStringLiteral("MARGEMESQUERDA")));
    seMargemDireita->setValue(m_cfg.inteiro(QStringLiteral("MARGEMDIREITA")));
    // Step 10.
    edTEFReq->setText(m_cfg.texto(QStringLiteral("TEF_REQ")));
    edTEFRep->setText(m_cfg.texto(QStringLiteral("TEF_REP")));
    edTEFVias->setText(m_cfg.texto(QStringLiteral("TEF_VIAS"), QStringLiteral("02")));
}

// Moves the controls outside the key rule into m_cfg, before GravarControles does the same for the
// registered ones and the file is written once for both.
void TfrmConfiguracao::GravarExplicitas()
{
    for (const configuracao::TPapelImpressora& papel : configuracao::PapeisImpressora())
        m_cfg.gravarTexto(papel.chaveImpressora, cbImpressoras.value(papel.papel)->currentText());
    // With nothing chosen the index is -1 and the key is left as it was, where the comparison
    // alone would have stored a no.
    if (rgTaxaAdicional->indice() >= 0)
        m_cfg.gravarLogico(QStringLiteral("TAXAADICIONAL"), rgTaxaAdicional->indice() == 0);
    if (rgTaxaAdicionalComanda->indice() >= 0)
        m_cfg.gravarLogico(QStringLiteral("TAXAADICIONALCOMANDA"), rgTaxaAdicionalComanda->indice() == 0);
    m_cfg.gravarInteiro(QStringLiteral("CBMODELOIMPGAVETA"), cbModeloImpGaveta->currentIndex());
    m_cfg.gravarInteiro(QStringLiteral("CBBALANCAPARITY"), cbBalancaParity->currentIndex());
    m_cfg.gravarInteiro(QStringLiteral("CBBALANCASTOPBITS"), cbBalancaStopBits->currentIndex());
    m_cfg.gravarInteiro(QStringLiteral("CBBALANCAMODELO"), cbBalancaModelo->currentIndex());
    m_cfg.gravarInteiro(QStringLiteral("CBBALANCAHANDSHAKING"), cbBalancaHandshaking->currentIndex());
    // Returns the record id behind the choice, not its position, which changes as records come and
    // go. No selection and the blank first entry both give 0.
    const auto chaveDe = [](QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toInt() : 0; };
    m_cfg.gravarInteiro(QStringLiteral("CBCONTACORRENTEPADRAO"), chaveDe(cbContaCorrentePadrao));
    m_cfg.gravarInteiro(QStringLiteral("CBFORMAPAGAMENTOPADRAO"), chaveDe(cbFormaPagamentoPadrao));
    m_cfg.gravarInteiro(QStringLiteral("CBPLANOCONTAPADRAO"), chaveDe(cbPlanoContaPadrao));
    const bool escpos = rgSuporteEscPos->indice() != 1;
    m_cfg.gravarLogico(QStringLiteral("SUPORTEESCPOS"), escpos);
    // Only the fields of the chosen mode are written. The keys of the other mode keep their last
    // values, so switching back later finds them again.
    if (escpos) {
        m_cfg.gravarInteiro(QStringLiteral("MODELONAOFISCAL"), cbModeloNaoFiscal->currentIndex());
        m_cfg.gravarInteiro(QStringLiteral("LINHASENTREEXTRATOS"), seLinhasEntreExtratos->value());
        m_cfg.gravarInteiro(QStringLiteral("COLUNAS"), seColunas->value());
        m_cfg.gravarInteiro(QStringLiteral("ESPACOENTRELINHAS"), seEspacoEntreLinhas->value());
        m_cfg.gravarInteiro(QStringLiteral("LARGURACODIGOBARRA"), seLarguraCodigoBarra->value());
    } else {
        m_cfg.gravarLogico(QStringLiteral("EXIBIRPREVIEWEXTRATO"), ckExibirPreviewExtrato->isChecked());
        m_cfg.gravarInteiro(QStringLiteral("LARGURA"), seLargura->value());
        m_cfg.gravarInteiro(QStringLiteral("MARGEMTOPO"), seMargemTopo->value());
        m_cfg.gravarInteiro(QStringLiteral("MARGEMRODAPE"), seMargemRodape->value());
        m_cfg.gravarInteiro(QStringLiteral("MARGEMESQUERDA"), seMargemEsquerda->value());
        m_cfg.gravarInteiro(QStringLiteral("MARGEMDIREITA"), seMargemDireita->value());
    }
    m_cfg.gravarTexto(QStringLiteral("TEF_REQ"), edTEFReq->text());
    m_cfg.gravarTexto(QStringLiteral("TEF_REP"), edTEFRep->text());
    // The TEF list is also a registered control and is saved under its own key; this second key
    // carries the same position, and Gravar reads it back into Projeto.dTEF_TIPO.
    m_cfg.gravarInteiro(QStringLiteral("TEF_TIPO"), Controle<QComboBox>(QStringLiteral("CBXGP"))->currentIndex());
    m_cfg.gravarTexto(QStringLiteral("TEF_VIAS"), edTEFVias->text());
}

// Supplies usual values for settings left blank. It has to run after the controls are loaded,
// since it judges by what they show, and its values reach the file only when the user confirms.
void TfrmConfiguracao::Preencher()
{
    // A blank field or list gets the value and anything else is kept. In a list that is not
    // editable the value must be one of its items, as setCurrentText selects an existing item
    // there.
    const auto seVazio = [this](const char* chave, const char* valor) {
        QWidget* w = Controle(QString::fromLatin1(chave));
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text().trimmed().isEmpty())
                e->setText(QString::fromLatin1(valor));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->currentText().trimmed().isEmpty())
                c->setCurrentText(QString::fromLatin1(valor));
        }
    };
    // A line setting that is no number gives way to the usual one.
    const auto numeroOu = [this](const char* chave, const char* valor) {
        auto* c = Controle<QComboBox>(QString::fromLatin1(chave));
        bool ok = false;
        // Only the success flag matters: "19200" converts and stays, while an empty text or a word
        // fails and is replaced by the value passed in.
        c->currentText().trimmed().toInt(&ok);
        if (!ok)
            c->setCurrentText(QString::fromLatin1(valor));
    };
    seVazio("CBBALANCAPORTASERIAL", "COM1");
    seVazio("CBBALANCABAUD", "9600");
    seVazio("CBBALANCADATABITS", "8");
    numeroOu("CBECFBAUD", "9600");
    numeroOu("CBECFDATABITS", "8");
    seVazio("EDNFCEAGUARDAR", "1");
    seVazio("EDNFCETENTATIVAS", "5");
    seVazio("EDNFCEINTERVALO", "1");
    seVazio("EDNFCETIMEOUT", "20");
    seVazio("EDSATVERSAOLAYOUT", "00.07");
}

// ---------------------------------------------------------------------------------------------------
// Confirm and cancel

bool TfrmConfiguracao::VerificarConfirmacao()
{
    // Each check belongs to a page. A page the form does not show (the ECF form, a single page)
    // holds what was read and cannot be changed here: its check would stop the save with a message
    // about a field nobody can see, and turn the form to that hidden page.
    const auto mostrada = [this](int pagina) { return pcPrincipal->isTabVisible(pagina); };
    // 2.
    if (m_empresa && m_empresa->aberta() && mostrada(pgComanda)) {
        auto* inicio = static_cast<QSpinBox*>(CampoEmpresa(QStringLiteral("numero_comanda_inicio")));
        auto* fim = static_cast<QSpinBox*>(CampoEmpresa(QStringLiteral("numero_comanda_fim")));
        // Equal numbers are refused as well: 1 to 1 stops the save and 1 to 2 passes. Two fields
        // still at 0 are stopped too, as long as the page is shown.
        if (inicio->value() >= fim->value()) {
            avisar(QStringLiteral("O número final das comandas deve ser maior que o número inicial!"));
            focar(fim);
            return false;
        }
    }
    // 3.
    for (const auto& [couvert, mensagem, pagina] : {std::tuple{"CKCOUVERTCOMANDA", "EDMENSAGEMCOUVERTCOMANDA", pgComanda},
                                                    std::tuple{"CKCOUVERTMESA", "EDMENSAGEMCOUVERTMESA", pgMesa}}) {
        // "Comanda" is checked before "Mesa", and the first failure ends the whole check, so the
        // user sees one message at a time. A blank message is accepted while the couvert switch is
        // off.
        auto* e = Controle<QLineEdit>(QString::fromLatin1(mensagem));
        if (mostrada(pagina) && Controle<QCheckBox>(QString::fromLatin1(couvert))->isChecked()
            && e->text().trimmed().isEmpty()) {
            avisar(QStringLiteral("É necessário informar a mensagem do couvert!"));
            focar(e);
            return false;
        }
    }
    // 4.
    const QString papel = !mostrada(pgImpressao) ? QString()
                                                 : configuracao::PapelEscPosSemArquivo([this](const QString& p) {
                                                       // The callback answers with the mode shown on
                                                       // screen, not the stored one, because nothing has
                                                       // been written yet and the user may just have
                                                       // changed it.
                                                       const configuracao::TPapelImpressora* papel =
                                                           configuracao::PapelImpressora(p);
                                                       return Controle<TGrupoOpcoes>(papel->chaveModo)->indice();
                                                   });
    // An empty role means that no printer is to be complained about, or that the page is not shown
    // and the check was skipped.
    if (!papel.isEmpty()) {
        const configuracao::TPapelImpressora* p = configuracao::PapelImpressora(papel);
        avisar(configuracao::MensagemImpressoraNaoConfigurada(p->legenda));
        focar(Controle(p->chaveModo));
        return false;
    }
    // 5.
    if (mostrada(pgSAT) && Controle<QCheckBox>(QStringLiteral("CKUTILIZASAT"))->isChecked()
        && Controle<TGrupoOpcoes>(QStringLiteral("RGTIPOSISSAT"))->indice() == 1
        && (Controle<QLineEdit>(QStringLiteral("EDMFEINPUT"))->text().trimmed().isEmpty()
            || Controle<QLineEdit>(QStringLiteral("EDMFEOUTPUT"))->text().trimmed().isEmpty())) {
        // Position 1 of the system list is MFE, which exchanges files through the two folders, so
        // one blank folder is enough to stop the save.
        avisar(QStringLiteral("Dados do integrador MFE não informados!"));
        pcPrincipal->setCurrentIndex(pgSAT);
        Controle(QStringLiteral("EDMFEINPUT"))->setFocus();
        return false;
    }
    return true;
}

// Saves in a fixed order: refuse if the file was not read, check the input, write the file,
// refresh the values in Projeto, then write the company row. The file comes before the database,
// so a company row that cannot be written leaves this terminal's settings saved. The return value
// tells act_confirmarExecute whether the form may close.
bool TfrmConfiguracao::Gravar()
{
    if (!m_erroLeitura.isEmpty()) {
        // Writing would replace the file and lose the settings of the other owners.
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("As configurações não foram gravadas: o arquivo de configurações não pôde "
                                             "ser lido. Corrija ou remova o arquivo e abra esta tela novamente."),
                              plat::Icone::Aviso);
        return false;
    }
    // Everything is checked before the first value moves into m_cfg, so a refused confirm changes
    // neither the memory nor the file.
    if (!VerificarConfirmacao())
        return false;
    // 6. and 7., then the one write of the file.
    GravarExplicitas();
    GravarControles();
    m_cfg.salvar();
    // 8.
    Projeto.dTEF_REQ = m_cfg.texto(QStringLiteral("TEF_REQ"));
    // These copies let the running program use the new settings without a restart. They are read
    // from m_cfg and not from the controls, so they match what was written.
    Projeto.dTEF_REP = m_cfg.texto(QStringLiteral("TEF_REP"));
    Projeto.dTEF_VIAS = m_cfg.texto(QStringLiteral("TEF_VIAS"));
    Projeto.dTEF_TIPO = std::int16_t(m_cfg.inteiro(QStringLiteral("TEF_TIPO")));
    Projeto.iContaCorrente = m_cfg.inteiro(QStringLiteral("CBCONTACORRENTEPADRAO"));
    Projeto.iFormaPagamento = m_cfg.inteiro(QStringLiteral("CBFORMAPAGAMENTOPADRAO"));
    Projeto.iPlanoConta = m_cfg.inteiro(QStringLiteral("CBPLANOCONTAPADRAO"));
    // 9.
    if (m_empresa && m_empresa->aberta()) {
        // The names are taken from the screen because the row in m_empresa holds the values read
        // earlier.
        Projeto.sEmp = static_cast<QLineEdit*>(CampoEmpresa(QStringLiteral("emp_002")))->text();
        Projeto.sEmpFantasia = static_cast<QLineEdit*>(CampoEmpresa(QStringLiteral("emp_003")))->text();
        return GravarEmpresa();
    }
    return true;
}

void TfrmConfiguracao::act_confirmarExecute()
{
    if (!plat::PerguntarSimNao(QStringLiteral("ATENÇÃO"), QStringLiteral("Confirma as alterações?"), plat::Icone::Pergunta,
                               true))
        return;
    // When Gravar returns false the form stays open with the user's entries, so the cause can be
    // put right and the confirm repeated.
    if (Gravar())
        Confirmar();
}

void TfrmConfiguracao::act_cancelarExecute()
{
    Cancelar();
}

// ---------------------------------------------------------------------------------------------------
// Company row

namespace {

// Turns a company field into the value its column should receive; blank text and a missing choice
// become a null. TEdicaoNumero is tested before QLineEdit because it is one, and as text it would
// lose its decimal type.
QVariant valorCampo(QWidget* w)
{
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked();
    if (auto* n = qobject_cast<TEdicaoNumero*>(w))
        return QVariant::fromValue(n->valor());
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // A blank code must be a null and not 0, since toInt on an empty text would give 0, which
        // is a different value for the column.
        if (e->property(kPropriedadeInteiro).toBool())
            return e->text().trimmed().isEmpty() ? QVariant() : QVariant(e->text().trimmed().toInt());
        return e->text().isEmpty() ? QVariant() : QVariant(e->text());
    }
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    // The item's data is the column's value; the text is for the user only.
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex() >= 0 ? c->currentData() : QVariant();
    if (auto* r = qobject_cast<TGrupoOpcoes*>(w)) {
        // For the night club's document the column holds a code, so the position is translated;
        // other groups store the position itself and a null when nothing is chosen.
        if (r->property(kPropriedadeDocumentoNoturno).toBool())
            return configuracao::ValorDocumentoNoturno(r->indice());
        return r->indice() >= 0 ? QVariant(r->indice()) : QVariant();
    }
    return {};
}

// The reverse of valorCampo and bound to the same rules: lists are set by their data, not by
// position, so a stored type 3 selects the item with data 3 at index 2. A null leaves lists and
// groups without a choice. The tests for numbers have to stay ahead of the one for line edits.
void mostrarCampo(QWidget* w, const QVariant& v)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(plat::VariantTexto(v));
    else if (auto* c = qobject_cast<QCheckBox*>(w))
        c->setChecked(plat::VariantLogico(v));
    else if (auto* n = qobject_cast<TEdicaoNumero*>(w))
        n->definirValor(plat::VariantDecimal(v));
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(plat::VariantTexto(v));
    else if (auto* s = qobject_cast<QSpinBox*>(w))
        s->setValue(plat::VariantInteiro(v));
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setCurrentIndex(vazio(v) ? -1 : c->findData(plat::VariantInteiro(v)));
    else if (auto* r = qobject_cast<TGrupoOpcoes*>(w))
        r->definirIndice(r->property(kPropriedadeDocumentoNoturno).toBool()
                             ? configuracao::IndiceDocumentoNoturno(plat::VariantTexto(v))
                             : (vazio(v) ? -1 : plat::VariantInteiro(v)));
}

// Whether the field still shows the value read (an empty field and a null column are the same).
bool mesmoValor(QWidget* w, const QVariant& campo, const QVariant& lido)
{
    // A check box has two states and a column may have three, so the comparison is by yes or no;
    // an unticked box does not count as a change against a null read as false.
    if (qobject_cast<QCheckBox*>(w))
        return campo.toBool() == plat::VariantLogico(lido);
    // Compared as decimals, so a column with 5.00 and a field showing 5 are equal, which a
    // comparison of texts would deny.
    if (qobject_cast<TEdicaoNumero*>(w))
        return plat::VariantDecimal(campo) == plat::VariantDecimal(lido);
    // Once either side is empty they are equal only if both are. The spin box is the exception: it
    // shows a number even for a null column, and comparing by number keeps it from reporting a
    // change nobody made.
    if (vazio(campo) || vazio(lido))
        return (vazio(campo) && vazio(lido))
            || (qobject_cast<QSpinBox*>(w) && plat::VariantInteiro(campo) == plat::VariantInteiro(lido));
    if (campo.metaType() == QMetaType::fromType<QString>())
        return campo.toString() == plat::VariantTexto(lido);
    return plat::VariantInteiro(campo) == plat::VariantInteiro(lido);
}

}  // namespace

// Reads the company row and shows each bound column in its control. If there is no connection or
// the row cannot be opened, the fields stay as they are and AlteracoesEmpresa later reports
// nothing.
void TfrmConfiguracao::AbrirEmpresa()
{
    if (!m_empresa || !m_empresa->abrir(Projeto.iEmp))
        return;
    // The flag is put back to its former value, not to false: FormShow calls this method with the
    // flag already on and still has steps to do under it.
    const bool mostrando = m_mostrando;
    m_mostrando = true;
    for (auto it = m_camposEmpresa.constBegin(); it != m_camposEmpresa.constEnd(); ++it)
        mostrarCampo(it.value(), m_empresa->valor(it.key()));
    m_mostrando = mostrando;
    TipoDocumentoAlterado();
    // The city's name and labels are not columns of their own and are looked up from the code. A
    // code that is not found clears them here without the message CidadeAlterada would show.
    if (!edCidade->text().isEmpty())
        mostrarCidade(m_empresa->BuscarCidade(edCidade->text().toInt()).value_or(TEmpresaConfiguracao::TCidade{}));
    // Applied once as if they had just changed.
    ContaPagarAlterada();
    TipoJurosAlterado();
}

// Compares each bound field with the value read and returns the differing columns. Columns nobody
// touched stay out of the update, so what another terminal wrote to them in the meantime is not
// overwritten with the older value shown here.
QMap<QString, QVariant> TfrmConfiguracao::AlteracoesEmpresa() const
{
    QMap<QString, QVariant> alteracoes;
    if (!m_empresa || !m_empresa->aberta())
        return alteracoes;
    for (auto it = m_camposEmpresa.constBegin(); it != m_camposEmpresa.constEnd(); ++it) {
        // Labels only display and have no value to send back.
        if (qobject_cast<QLabel*>(it.value()))
            continue;
        const QVariant campo = valorCampo(it.value());
        if (!mesmoValor(it.value(), campo, m_empresa->valor(it.key())))
            alteracoes.insert(it.key(), campo);
    }
    return alteracoes;
}

// Writes the changed company columns. For the numbering columns it first asks the database for the
// present number, because another terminal may have issued notes since the form was opened.
bool TfrmConfiguracao::GravarEmpresa()
{
    QMap<QString, QVariant> alteracoes = AlteracoesEmpresa();
    QMap<QString, int> esperados;
    // Asked before the write, with no transaction open.
    for (const QString& coluna : TEmpresaConfiguracao::ColunasNumeracao()) {
        if (!alteracoes.contains(coluna))
            continue;
        const int atual = m_empresa->NumeroAtual(coluna);
        // Records the number found now, the one the user's answer refers to, and passes it to the
        // write along with the change.
        esperados.insert(coluna, atual);
        // If the number is still the one read at opening, no other terminal has moved it and the
        // change needs no question.
        if (atual == plat::VariantInteiro(m_empresa->valor(coluna)))
            continue;
        const int digitado = alteracoes.value(coluna).toInt();
        // Example: the form opened with 100, another terminal has reached 105, and the user typed
        // 120. The question names 105 and 120; a yes keeps the change to 120.
        if (!plat::PerguntarSimNao(kAtencao,
                                   QStringLiteral("O número da última nota foi alterado em outro terminal para %1. "
                                                  "Gravar %2 mesmo assim?")
                                       .arg(atual)
                                       .arg(digitado),
                                   plat::Icone::Pergunta, true)) {
            // On a no the column leaves the update and its field shows the current number, 105 in
            // that example, so the screen matches the database again.
            alteracoes.remove(coluna);
            static_cast<QSpinBox*>(CampoEmpresa(coluna))->setValue(atual);
        }
    }
    const auto texto = [this](const char* coluna) {
        return static_cast<QLineEdit*>(CampoEmpresa(QString::fromLatin1(coluna)))->text();
    };
    try {
        // The address is taken from the screen and handed over whole, whichever parts have
        // changed, next to the map of altered columns.
        m_empresa->Gravar(alteracoes, esperados,
                          {edCep->text(), texto("cep_004"), texto("cep_003"), edCidade->text().trimmed().toInt()});
    } catch (const plat::ErroBanco& e) {
        // Only a row locked by another terminal is handled here; any other database error goes on
        // to the caller.
        if (!e.registroTravado())
            throw;
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("O cadastro da empresa está sendo gravado em outro terminal. "
                                             "As configurações deste computador foram gravadas; confirme novamente "
                                             "para gravar os dados da empresa."),
                              plat::Icone::Aviso);
        // False keeps the form open. The file has been written by now, and a second confirm writes
        // it again together with the company row.
        return false;
    }
    return true;
}

void TfrmConfiguracao::TipoDocumentoAlterado()
{
    // Without a chosen type the number is treated as type 3, "Outros".
    const int tipo = cbTipoDocumento->currentIndex() >= 0 ? cbTipoDocumento->currentData().toInt() : 3;
    const QString formatado = configuracao::FormatarDocumento(edDocumento->text(), tipo);
    // A text that is already in the right format is not set again, which would needlessly move the
    // cursor.
    if (formatado != edDocumento->text())
        edDocumento->setText(formatado);
}

// Looks up the address of a CEP when the field is left or a CEP was picked. It does nothing while
// the form loads, so the stored address is not replaced by the one in the CEP table.
void TfrmConfiguracao::CepAlterado()
{
    if (!m_empresa || m_mostrando)
        return;
    const QString cep = cadastro::FormatarCEP(edCep->text());
    if (cep != edCep->text())
        edCep->setText(cep);
    // The last CEP searched is kept as a property of the field. Leaving the field again with the
    // same CEP does no new lookup, which would overwrite a street the user has corrected by hand.
    if (cep.isEmpty() || cep == plat::VariantTexto(edCep->property("cepBuscado")))
        return;
    // Noted before the search, so a CEP that is not found is not searched again each time the
    // field is left.
    edCep->setProperty("cepBuscado", cep);
    const auto achado = m_empresa->BuscarCep(cep);
    if (!achado)
        return;
    edCidade->setText(QString::number(achado->cid_001));
    static_cast<QLineEdit*>(CampoEmpresa(QStringLiteral("cep_004")))->setText(achado->endereco);
    edCidadeNome->setText(achado->cidade);
    // Called because setting the code by program emits no editingFinished; it fills in state,
    // country and IBGE code and warns if the latter is missing.
    CidadeAlterada();
}

// Fills the fields that depend on the city and leaves the code in edCidade to the caller. An empty
// TCidade clears them all.
void TfrmConfiguracao::mostrarCidade(const TEmpresaConfiguracao::TCidade& c)
{
    edCidadeNome->setText(c.nome);
    lbCidadeEstado->setText(c.estado);
    lbCidadePais->setText(c.pais);
    lbCodIbge->setText(c.cod_ibge);
}

// Checks the typed city code and shows what belongs to it. A blank code is valid and clears the
// display; an unknown one is reported, cleared and answered with false, so no code without a city
// stays behind.
bool TfrmConfiguracao::CidadeAlterada()
{
    if (!m_empresa)
        return false;
    const QString texto = edCidade->text().trimmed();
    if (texto.isEmpty()) {
        mostrarCidade({});
        return true;
    }
    const auto cidade = m_empresa->BuscarCidade(texto.toInt());
    if (!cidade) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Cidade não encontrada(o)!"), plat::Icone::Aviso);
        edCidade->clear();
        mostrarCidade({});
        return false;
    }
    mostrarCidade(*cidade);
    // A city without an IBGE code is accepted and stays selected; the message is only a warning,
    // and the result is still true.
    if (cidade->cod_ibge.trimmed().isEmpty())
        plat::MostrarMensagem(kAtencao,
                              QStringLiteral("A cidade selecionada não possui código de IBGE. Este é um campo obrigatório "
                                             "para SAT e NFCe!"),
                              plat::Icone::Aviso);
    return true;
}

// Follows the pattern of CidadeAlterada for the payables account: blank is valid and clears the
// name, an unknown code is reported and removed, a known one shows its description.
bool TfrmConfiguracao::ContaPagarAlterada()
{
    if (!m_empresa)
        return false;
    const QString texto = edContaPagar->text().trimmed();
    if (texto.isEmpty()) {
        lbContaPagar->clear();
        return true;
    }
    const auto conta = m_empresa->BuscarContaPagar(texto.toInt());
    if (!conta) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Conta não encontrada(o)!"), plat::Icone::Aviso);
        edContaPagar->clear();
        lbContaPagar->clear();
        return false;
    }
    lbContaPagar->setText(*conta);
    return true;
}

// Replaces a chosen calculation type with the one that is stored for it, so the user sees at once
// what the column will hold.
void TfrmConfiguracao::TipoJurosAlterado()
{
    if (cbTipoCalculoJuros->currentIndex() < 0)
        return;
    const int tipo = cbTipoCalculoJuros->currentData().toInt();
    const int armazenado = configuracao::TipoCalculoJurosArmazenado(tipo);
    // Selecting another item runs this handler again; it comes to rest when the type shown is the
    // one stored for it.
    if (armazenado != tipo)
        cbTipoCalculoJuros->setCurrentIndex(cbTipoCalculoJuros->findData(armazenado));
}

namespace {

// The record picker, shown modally; the chosen row's return column, or nothing.
std::optional<QVariant> escolher(QWidget* dono, const QString& sql, const QList<int>& visiveis, const QStringList& titulos,
                                 int retorno, const QString& filtro)
{
    auto busca = TfrmBuscaRegistro::CreateForm(dono, sql, visiveis, titulos, retorno, 0, filtro, 0, 0, false, QString(), false);
    plat::ExecModal(busca.get());
    // The picker reports a choice by setting Tag to 1; anything else, such as closing the window,
    // gives no value and the callers leave their field untouched.
    if (busca->Tag != 1)
        return std::nullopt;
    return busca->valor_retorno;
}

}  // namespace

void TfrmConfiguracao::BuscarCep()
{
    const std::optional<QString> cep = endereco::EscolherCEP(this, edCep->text());
    if (!cep)
        return;
    // setText does not emit editingFinished, so CepAlterado is called by hand. Picking the CEP
    // that was searched last changes nothing further.
    edCep->setText(*cep);
    CepAlterado();
}

void TfrmConfiguracao::BuscarCidade()
{
    const std::optional<int> id = endereco::EscolherCidade(this);
    if (!id)
        return;
    edCidade->setText(QString::number(*id));
    CidadeAlterada();
}

// The picked code takes the same route as a typed one, through ContaPagarAlterada, so there is one
// place that checks the account and shows its name.
void TfrmConfiguracao::BuscarContaPagar()
{
    const auto v = escolher(this,
                            QStringLiteral("select c.id_conta, c.descricao, fn_situacoes(c.id_situacao) as status from conta c"),
                            {}, {QStringLiteral("Código"), QStringLiteral("Conta"), QStringLiteral("Status")}, 0,
                            QStringLiteral("c.id_empresa = :id_empresa and c.id_situacao = 4 and coalesce(c.b_pagar, false)"));
    if (!v)
        return;
    edContaPagar->setText(QString::number(plat::VariantInteiro(*v)));
    ContaPagarAlterada();
}

void TfrmConfiguracao::BuscarCFOP()
{
    const auto v = escolher(this, QStringLiteral("select cfop_codigo, cfop_descricao from cfop"), {},
                            {QStringLiteral("CFOP"), QStringLiteral("Descrição")}, 0, QString());
    // The code goes into a registered control and is stored with the others on confirm; without a
    // pick the old one stays.
    if (v)
        Controle<QLineEdit>(QStringLiteral("EDNFECFOPSAIDAPADRAO"))->setText(plat::VariantTexto(*v));
}

// ---------------------------------------------------------------------------------------------------
// Reseller guard, library choices, printers and rooms

void TfrmConfiguracao::VerificarRepresentante()
{
    // Marks the check as running, so the page change at the end, or one caused while the dialog is
    // open, does not start it a second time.
    m_verificandoRepresentante = true;
    // The reseller's fields stay out of sight until the credential is confirmed.
    QWidget* conteudo = static_cast<QScrollArea*>(pagina(pgRepresentante))->widget();
    // Hiding the inner widget leaves the tab itself in place, so the page can be selected while
    // its fields stay out of sight.
    conteudo->setVisible(false);
    bool liberado = false;
    // If no credential is configured there is nothing to compare with, and access is refused
    // without asking for one.
    if (!configuracao::RepresentanteConfigurado(m_cfg)) {
        plat::MostrarMensagem(kAtencao, QStringLiteral("Você não tem permissão!"), plat::Icone::Aviso);
    } else {
        TfrmSenhaAutorizacao senha(this);
        // A cancelled dialog leaves liberado false without a message; only a credential that does
        // not match is reported.
        if (plat::ExecModal(&senha) == QDialog::Accepted && senha.Tag == 1) {
            liberado = configuracao::RepresentanteConfere(m_cfg, senha.Usuario(), senha.Senha());
            if (!liberado)
                plat::MostrarMensagem(kAtencao, QStringLiteral("Você não tem permissão!"), plat::Icone::Aviso);
        }
    }
    conteudo->setVisible(liberado);
    if (!liberado) {
        // "Geral", or the first page shown where it is hidden (the ECF mode).
        int destino = pgGeral;
        // Starts from "Geral" and, while the candidate is hidden, tries the pages in order. In the
        // ECF mode pages 0 to 3 are hidden, so it stops at 4, the ECF page.
        for (int i = 0; i < QuantidadePaginas && !pcPrincipal->isTabVisible(destino); ++i)
            destino = i;
        // If the reseller page is the only one shown there is nowhere to go: the form stays on it
        // and the fields stay hidden.
        if (destino != pgRepresentante && pcPrincipal->isTabVisible(destino))
            pcPrincipal->setCurrentIndex(destino);
    }
    m_verificandoRepresentante = false;
}

// The position in the list is the TSSLLib value. Setting it lets the configuration object derive
// the matching cryptography, HTTP and signature libraries, which are then read back into their
// lists. The user can still change those three afterwards.
void TfrmConfiguracao::SSLLibAlterada()
{
    auto& geral = m_nfe->Configuracoes().Geral();
    const int i = Controle<QComboBox>(QStringLiteral("CBNFCETIPOEMISSAOSSLLIB"))->currentIndex();
    // With nothing chosen there is no library to set, and -1 must not be cast to the enum.
    if (i < 0)
        return;
    geral.SetSSLLib(TSSLLib(i));
    Controle<QComboBox>(QStringLiteral("CBNFCECRYPTLIB"))->setCurrentIndex(int(geral.SSLCryptLib()));
    Controle<QComboBox>(QStringLiteral("CBNFCEHTTPLIB"))->setCurrentIndex(int(geral.SSLHttpLib()));
    Controle<QComboBox>(QStringLiteral("CBNFCEXMLSIGNLIB"))->setCurrentIndex(int(geral.SSLXmlSignLib()));
}

void TfrmConfiguracao::AbrirConfiguracaoImpressora(const QString& papel)
{
    TFrmPosPrinterConfig f(this, papel);
    plat::ExecModal(&f);
}

void TfrmConfiguracao::AbrirVinculacaoAmbientes()
{
    TfrmVinculacaomesaeambiente f(this, Projeto.iEmp);
    plat::ExecModal(&f);
}
