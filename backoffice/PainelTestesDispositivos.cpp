/*
 * Adds test buttons and result fields to the printer, cash drawer, scale and caller identification
 * groups of a settings screen. The screen is described by a TTelaDispositivos holding groups,
 * buttons and reader functions, which the TfrmConfiguracao overload of LigarTestesDispositivos
 * fills in. A click runs through plat::ExecutarComando into a method that calls the readers, so a
 * test uses the values on screen at that moment, saved or not. The method passes them to the
 * testes object and, for the scale and the identifier, displays what comes back.
 */
#include "PainelTestesDispositivos.h"

#include "GrupoOpcoes.h"
#include "RegrasConfiguracao.h"
#include "frmConfiguracao.h"

#include <Abortar.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Places a row at the end of a group, whatever layout the form gave it.
void adicionar(QGroupBox* grupo, QWidget* w, const QString& rotulo = {})
{
    // A group without a layout gets a vertical one, which the last branch below then fills.
    QLayout* l = grupo->layout();
    if (!l)
        l = new QVBoxLayout(grupo);
    if (auto* f = qobject_cast<QFormLayout*>(l)) {
        if (rotulo.isEmpty())
            f->addRow(w);
        else
            f->addRow(rotulo, w);
    } else if (auto* g = qobject_cast<QGridLayout*>(l)) {
        // Row indexes start at 0, so in a grid with rows 0 to 2 the count of 3 is the index of the
        // new row.
        const int linha = g->rowCount();
        if (!rotulo.isEmpty())
            g->addWidget(new QLabel(rotulo, grupo), linha, 0);
        // With a label the widget takes column 1 alone. Without one it starts at column 0, and the
        // span of -1 stretches it to the right edge.
        g->addWidget(w, linha, rotulo.isEmpty() ? 0 : 1, 1, rotulo.isEmpty() ? -1 : 1);
    } else {
        if (!rotulo.isEmpty())
            l->addWidget(new QLabel(rotulo, grupo));
        l->addWidget(w);
    }
}

QPushButton* novoBotao(QGroupBox* grupo, const QString& nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, grupo);
    b->setObjectName(nome);
    // In a dialog, Qt makes push buttons auto-default, and Enter in a field could then start a
    // device test.
    b->setAutoDefault(false);
    adicionar(grupo, b);
    return b;
}

// A setting's value as typed or chosen on screen, as text.
QString textoDe(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    // Uses the number itself, so a prefix or suffix displayed by the spin box does not reach the
    // text.
    if (auto* s = qobject_cast<const QSpinBox*>(w))
        return QString::number(s->value());
    // A null pointer also ends here, since qobject_cast of null gives null: a control that is not
    // found reads as empty text.
    return {};
}

QPlainTextEdit* novoMemo(QGroupBox* grupo, const QString& nome)
{
    auto* m = new QPlainTextEdit(grupo);
    m->setObjectName(nome);
    m->setReadOnly(true);
    m->setMaximumHeight(70);
    adicionar(grupo, m);
    return m;
}

}  // namespace

// The screen description is moved into m_tela, so the body must read m_tela and not the emptied
// parameter. A null group skips its block, and the test of that device then has no button.
TPainelTestesDispositivos::TPainelTestesDispositivos(TTelaDispositivos tela, TfrmMenu* menu, QWidget* dono)
    : QObject(dono), testes(menu), m_tela(std::move(tela)), m_dono(dono)
{
    for (auto it = m_tela.gruposImpressora.cbegin(); it != m_tela.gruposImpressora.cend(); ++it) {
        // Copied because the click handler keeps the role after the iterator has moved on.
        const QString papel = it.key();
        QPushButton* b = novoBotao(it.value(), QStringLiteral("btTestarImpressao") + papel, QStringLiteral("Testar Impressão"));
        btTestarImpressao.insert(papel, b);
        connect(b, &QPushButton::clicked, this, [this, papel] { plat::ExecutarComando([&] { TestarImpressao(papel); }); });
    }
    // The form's own set-up buttons get the notice of the modes it does not apply to.
    for (auto it = m_tela.botoesConfigurar.cbegin(); it != m_tela.botoesConfigurar.cend(); ++it) {
        const QString papel = it.key();
        // Drops whatever was connected to this button's click, so the earlier handler does not run
        // besides the new one. It must come before the connect, which it would otherwise undo.
        QObject::disconnect(it.value(), &QPushButton::clicked, nullptr, nullptr);
        connect(it.value(), &QPushButton::clicked, this,
                [this, papel] { plat::ExecutarComando([&] { ConfigurarImpressora(papel); }); });
    }
    if (m_tela.grupoGaveta) {
        btTestarGaveta = novoBotao(m_tela.grupoGaveta, QStringLiteral("btTestarGaveta"), QStringLiteral("Testar Abertura"));
        connect(btTestarGaveta, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { TestarGaveta(); }); });
    }
    if (m_tela.grupoBalanca) {
        QGroupBox* g = m_tela.grupoBalanca;
        btTestarBalanca = novoBotao(g, QStringLiteral("btTestarBalanca"), QStringLiteral("Testar Leitura de Peso"));
        sttPeso = new QLabel(g);
        sttPeso->setObjectName(QStringLiteral("sttPeso"));
        adicionar(g, sttPeso, QStringLiteral("Peso Lido:"));
        sttResposta = new QLabel(g);
        sttResposta->setObjectName(QStringLiteral("sttResposta"));
        // Lets the user select the scale's raw answer with the mouse and copy it.
        sttResposta->setTextInteractionFlags(Qt::TextSelectableByMouse);
        adicionar(g, sttResposta, QStringLiteral("Resposta:"));
        mmBalanca = novoMemo(g, QStringLiteral("mmBalanca"));
        connect(btTestarBalanca, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { TestarBalanca(); }); });
    }
    if (m_tela.grupoIdentificador) {
        QGroupBox* g = m_tela.grupoIdentificador;
        btTestarIdentificador = novoBotao(g, QStringLiteral("btTestarIdentificador"), QStringLiteral("Testar identificador"));
        mmIdentificador = novoMemo(g, QStringLiteral("mmIdentificador"));
        // Set after the memo exists, because the callback writes to it. Each text replaces the
        // previous one.
        testes.aoIdentificar = [this](const QString& t) { mmIdentificador->setPlainText(t); };
        connect(btTestarIdentificador, &QPushButton::clicked, this,
                [this] { plat::ExecutarComando([this] { TestarIdentificador(); }); });
    }
}

TPainelTestesDispositivos::~TPainelTestesDispositivos() = default;

void TPainelTestesDispositivos::TestarImpressao(const QString& papel)
{
    // The printer is read under the role itself, but the mode under the role that PapelDoModo
    // returns for it. ConfigurarImpressora uses the same mapping, so test and set-up work with the
    // same mode.
    testes.TestarImpressao(papel, m_tela.impressora(papel), m_tela.modo(TTestesDispositivos::PapelDoModo(papel)));
}

void TPainelTestesDispositivos::ConfigurarImpressora(const QString& papel)
{
    testes.ConfigurarImpressora(m_dono, papel, m_tela.modo(TTestesDispositivos::PapelDoModo(papel)));
}

void TPainelTestesDispositivos::TestarGaveta()
{
    testes.TestarGaveta(m_tela.modeloGaveta(), m_tela.portaGaveta());
}

// Needs the scale group to have been given, because the button and the result fields are created
// with it.
void TPainelTestesDispositivos::TestarBalanca()
{
    const TLeituraBalanca l = testes.TestarBalanca(m_tela.balanca(), m_tela.timeoutBalanca(), btTestarBalanca);
    // Without a reading the previous weight, answer and message stay on screen.
    if (!l.lido)
        return;
    sttPeso->setText(l.peso);
    sttResposta->setText(l.resposta);
    mmBalanca->setPlainText(l.mensagem);
}

// Needs the identifier group, which brings the memo. The returned text goes to the same memo that
// aoIdentificar writes to.
void TPainelTestesDispositivos::TestarIdentificador()
{
    mmIdentificador->setPlainText(testes.TestarIdentificador(m_tela.identificador()));
}

TPainelTestesDispositivos* LigarTestesDispositivos(TTelaDispositivos tela, TfrmMenu* menu, QWidget* dono)
{
    // The owner becomes the QObject parent and deletes the panel.
    return new TPainelTestesDispositivos(std::move(tela), menu, dono);
}

// Translates the settings form into the neutral description. Its reader functions keep the form's
// pointer and are called at each click, so the form must outlive the panel; being its parent, it
// does.
TPainelTestesDispositivos* LigarTestesDispositivos(TfrmConfiguracao& f, TfrmMenu* menu)
{
    TfrmConfiguracao* form = &f;
    auto texto = [form](const char* chave) { return textoDe(form->Controle(QString::fromLatin1(chave))); };
    TTelaDispositivos t;
    // A role without a group on the form gets no test button, and one without a set-up button is
    // left out of the second map.
    for (const configuracao::TPapelImpressora& p : configuracao::PapeisImpressora()) {
        if (QGroupBox* g = form->gbImpressoras.value(p.papel))
            t.gruposImpressora.insert(p.papel, g);
        if (auto* b = form->findChild<QPushButton*>(QStringLiteral("btImpressora") + p.papel))
            t.botoesConfigurar.insert(p.papel, b);
    }
    // A role without a combo gives an empty printer name.
    t.impressora = [form](const QString& papel) {
        const QComboBox* c = form->cbImpressoras.value(papel);
        return c ? c->currentText() : QString();
    };
    // The role leads to the key of its mode setting, and that key to the option group on the form.
    // If either is not found, the mode is 0.
    t.modo = [form](const QString& papel) {
        const configuracao::TPapelImpressora* p = configuracao::PapelImpressora(papel);
        const auto* g = p ? form->Controle<TGrupoOpcoes>(p->chaveModo) : nullptr;
        return g ? g->indice() : 0;
    };
    t.grupoGaveta = form->gbGaveta;
    // The model travels as the position in its list, so reordering the combo's items changes what
    // is tested; the port travels as text.
    t.modeloGaveta = [form] { return form->cbModeloImpGaveta->currentIndex(); };
    t.portaGaveta = [texto] { return texto("CBPORTAIMPGAVETA"); };
    t.grupoBalanca = form->gbBalanca;
    // Model, handshake, parity and stop bits are list positions, while data bits, speed and port
    // are the displayed texts. The first stop bits item therefore gives 0, whatever its caption
    // says.
    t.balanca = [form, texto] {
        TConfigBalanca c;
        c.modelo = form->cbBalancaModelo->currentIndex();
        c.handshake = form->cbBalancaHandshaking->currentIndex();
        c.paridade = form->cbBalancaParity->currentIndex();
        c.stop = form->cbBalancaStopBits->currentIndex();
        c.dados = texto("CBBALANCADATABITS");
        c.baud = texto("CBBALANCABAUD");
        c.porta = texto("CBBALANCAPORTASERIAL");
        return c;
    };
    t.timeoutBalanca = [texto] { return texto("EDBALANCATIMEOUT"); };
    t.grupoIdentificador = form->gbIdentificadorChamada;
    t.identificador = [form, texto] {
        const auto* ddd = form->Controle<QCheckBox>(QStringLiteral("CKIGNORADDDIDCHAMADA"));
        // The values are matched to the fields by position. The first six are texts, so swapping
        // two of them would still compile. A missing check box counts as not ticked.
        return TTextosIdentificador{texto("EDPORTAIDCHAMADA"), texto("CBBAUDIDCHAMADA"), texto("CBDATABIDCHAMADA"),
                                    texto("CBSTOPIDCHAMADA"), texto("CBPARIDADEIDCHAMADA"),
                                    texto("CBFLOWCONTROLIDCHAMADA"), ddd && ddd->isChecked()};
    };
    return LigarTestesDispositivos(std::move(t), menu, form);
}
