/*
 * Gives a form its toolbar, content panel, confirm and cancel actions, keyboard rules and a
 * settings file named after a suffix. The readers and writers of settings pass straight to cdsCFG,
 * which AbreXMLCFG points at the file, so SetSufix redirects all later calls. Keys reach
 * FormKeyDown through m_teclas; for Alt+F4 it leaves the flag bCloseF4, which closeEvent uses up.
 * FormShow centres the window and has Ajusta_Componentes apply the common look, with
 * Implementa_Ajusta_Componentes called for each object after it.
 */
#include "frmPadrao.h"

#include "ApoioFormularios.h"

#include <PastaPrograma.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Creates an action owned by dono, with its object name, hints and an optional shortcut.
QAction* acao(QWidget* dono, const char* nome, const QString& dica, const QKeySequence& tecla = {})
{
    // "Short|long": the short part is the tool tip, the long one the status text.
    const QString curta = dica.section(QLatin1Char('|'), 0, 0);
    // "Primeiro|Move para o primeiro registro" splits into both parts; "Confirmar" has no bar, so
    // longa is empty and the status text repeats the tool tip.
    const QString longa = dica.section(QLatin1Char('|'), 1);
    auto* a = new QAction(curta, dono);
    a->setObjectName(QString::fromLatin1(nome));
    a->setToolTip(curta);
    a->setStatusTip(longa.isEmpty() ? curta : longa);
    if (!tecla.isEmpty())
        a->setShortcut(tecla);
    // A shortcut works only for an action that belongs to a widget, and the DataSet actions are
    // not placed on the toolbar.
    dono->addAction(a);
    return a;
}

// Inside a layout a widget's place belongs to the layout.
bool geridoPorLayout(const QWidget* w)
{
    const QWidget* pai = w->parentWidget();
    // indexOf gives -1 when the parent's layout does not hold the widget, so having a layout on
    // the parent is not enough.
    return pai && pai->layout() && pai->layout()->indexOf(w) >= 0;
}

}  // namespace

TfrmPadrao::TfrmPadrao(QWidget* parent, const QString& sufixo) : plat::TDialogo(parent), fSufix(sufixo)
{
    setObjectName(QStringLiteral("frmPadrao"));
    setWindowTitle(QStringLiteral("Padrao"));

    DataSetFirst1 = acao(this, "DataSetFirst1", QStringLiteral("Primeiro|Move para o primeiro registro"));
    DataSetPrior1 = acao(this, "DataSetPrior1", QStringLiteral("Anterior|Move para o registro anterior"));
    DataSetNext1 = acao(this, "DataSetNext1", QStringLiteral("Próximo|Move para o próximo registro"));
    DataSetLast1 = acao(this, "DataSetLast1", QStringLiteral("Último|Move para o último registro"));
    DataSetInsert1 = acao(this, "DataSetInsert1", QStringLiteral("Inserir|Insere um novo registro"));
    DataSetDelete1 = acao(this, "DataSetDelete1", QStringLiteral("Excluir|Exclui o registro atual"));
    DataSetEdit1 = acao(this, "DataSetEdit1", QStringLiteral("Editar|Edita o registro atual"));
    DataSetRefresh1 = acao(this, "DataSetRefresh1", QStringLiteral("Atualizar|Atualiza os dados"), QKeySequence(Qt::Key_F5));
    // A disabled action ignores its shortcut too, so F5 does nothing until DataSetRefresh1 is
    // enabled.
    for (QAction* a : {DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1, DataSetInsert1, DataSetDelete1,
                       DataSetEdit1, DataSetRefresh1})
        a->setEnabled(false);
    act_confirmar = acao(this, "act_confirmar", QStringLiteral("Confirmar"));
    act_cancelar = acao(this, "act_cancelar", QStringLiteral("Cancelar"));
    connect(act_confirmar, &QAction::triggered, this, [this] { plat::ExecutarComando([this] { act_confirmarExecute(); }); });
    connect(act_cancelar, &QAction::triggered, this, [this] { plat::ExecutarComando([this] { act_cancelarExecute(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addAction(act_confirmar);
    ToolBar1->addAction(act_cancelar);
    layout->addWidget(ToolBar1);
    pnConteudo = new QWidget(this);
    pnConteudo->setObjectName(QStringLiteral("pnConteudo"));
    // The stretch of 1 gives the spare height to the content, and the toolbar keeps its own.
    layout->addWidget(pnConteudo, 1);

    m_teclas = new apoio::TTeclasJanela(this, [this](QWidget* campo, QKeyEvent* e) { return FormKeyDown(campo, e); });
    AbreXMLCFG();
}

TfrmPadrao::~TfrmPadrao() = default;

void TfrmPadrao::SetSufix(const QString& sufixo)
{
    // The suffix and cdsCFG must change together; setting fSufix alone would leave reads and
    // writes on the previous file.
    fSufix = sufixo;
    AbreXMLCFG();
}

void TfrmPadrao::AbreXMLCFG()
{
    const QString pasta = plat::CaminhoPrograma(QStringLiteral("CONF"));
    // mkpath creates missing parent folders and also succeeds when the folder is already there.
    // With the suffix "Clientes" the settings are then in CONF/Clientes.XML.
    QDir().mkpath(pasta);
    cdsCFG = TArquivoConfig(pasta + QLatin1Char('/') + fSufix + QStringLiteral(".XML"));
}

QString TfrmPadrao::LerString(const QString& sNome, const QString& Default) const
{
    return cdsCFG.lerString(sNome, Default);
}

int TfrmPadrao::LerInteger(const QString& sNome, int Default) const
{
    return cdsCFG.lerInteger(sNome, Default);
}

double TfrmPadrao::LerFloat(const QString& sNome, double Default) const
{
    return cdsCFG.lerFloat(sNome, Default);
}

bool TfrmPadrao::LerBoolean(const QString& sNome, bool Default) const
{
    return cdsCFG.lerBoolean(sNome, Default);
}

// Takes a flag where the other readers take a default value, and leaves its meaning to cdsCFG.
QDateTime TfrmPadrao::LerDateTime(const QString& sNome, bool DefaultNow) const
{
    return cdsCFG.lerDateTime(sNome, DefaultNow);
}

// The writers are const like the readers, so a const method can store a setting as well.
void TfrmPadrao::GravaString(const QString& sNome, const QString& sValor) const
{
    cdsCFG.gravaString(sNome, sValor);
}

void TfrmPadrao::GravaInteger(const QString& sNome, int iValor) const
{
    cdsCFG.gravaInteger(sNome, iValor);
}

void TfrmPadrao::GravaFloat(const QString& sNome, double eValor) const
{
    cdsCFG.gravaFloat(sNome, eValor);
}

void TfrmPadrao::GravaBoolean(const QString& sNome, bool bValor) const
{
    cdsCFG.gravaBoolean(sNome, bValor);
}

void TfrmPadrao::GravaDateTime(const QString& sNome, const QDateTime& dtValor) const
{
    cdsCFG.gravaDateTime(sNome, dtValor);
}

// Puts a red star to the right of each title and returns the stars. Null titles are skipped, so
// the result can be shorter than the input and must not be paired with it by index.
QList<QLabel*> TfrmPadrao::Campo_Obrigatorio(const QList<QLabel*>& Titulos_Campo)
{
    QList<QLabel*> estrelas;
    for (QLabel* titulo : Titulos_Campo) {
        if (!titulo)
            continue;
        // The star shares the title's parent, which owns it and gives both the same coordinates.
        auto* estrela = new QLabel(QStringLiteral(" *"), titulo->parentWidget());
        estrela->setObjectName(titulo->objectName() + QStringLiteral("_obrigatorio"));
        QPalette p = estrela->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        estrela->setPalette(p);
        estrela->adjustSize();
        // Worked out once from the title's present geometry: x 10 and width 80 put the star at x
        // 90. The title should have its final text and place by then.
        estrela->move(titulo->x() + titulo->width(), titulo->y());
        // isVisibleTo tells whether the title would show once its parent does, so this also works
        // before the window is on screen, when isVisible() is still false.
        estrela->setVisible(titulo->isVisibleTo(titulo->parentWidget() ? titulo->parentWidget() : titulo));
        estrelas << estrela;
    }
    return estrelas;
}

void TfrmPadrao::Formatar_String(QLineEdit* Campo, const QString& Mask)
{
    if (Campo)
        Campo->setInputMask(Mask);
}

// Applies the look by type to every descendant. The order of the tests matters: QLabel and
// QTableView are also QFrames, so the QFrame branch must come last or they would never reach their
// own.
void TfrmPadrao::Ajusta_Componentes()
{
    // The list is rebuilt on each call, so an index is good only during that run.
    m_componentes.clear();
    for (QObject* o : findChildren<QObject*>())
        m_componentes << o;
    for (int idx = 0; idx < m_componentes.size(); ++idx) {
        QObject* o = m_componentes.at(idx);
        if (auto* gb = qobject_cast<QGroupBox*>(o)) {
            gb->setStyleSheet(QStringLiteral("QGroupBox::title { color: blue; }"));
        } else if (auto* rotulo = qobject_cast<QLabel*>(o)) {
            QWidget* controle = rotulo->buddy();
            // A label goes 16 pixels above its buddy: a control at (40, 60) puts it at (40, 44).
            // Both need the same parent, because positions are relative to it, and a label held by
            // a layout is left alone since the layout would move it back.
            if (controle && controle->parentWidget() == rotulo->parentWidget() && !geridoPorLayout(rotulo))
                rotulo->move(controle->x(), controle->y() - 16);
        } else if (auto* edit = qobject_cast<QLineEdit*>(o)) {
            // The edit inside a spin box, date editor or combo box has no frame of its own.
            const QObject* dono = edit->parent();
            const bool interno = qobject_cast<const QAbstractSpinBox*>(dono) || qobject_cast<const QComboBox*>(dono);
            if (!edit->hasFrame() && !interno) {
                // A borderless edit is a read-only display.
                edit->setReadOnly(true);
                QFont f = edit->font();
                f.setBold(true);
                edit->setFont(f);
                QPalette p = edit->palette();
                p.setColor(QPalette::Text, QColor(128, 0, 0));
                p.setColor(QPalette::Base, QColor(232, 232, 232));
                edit->setPalette(p);
                edit->setAutoFillBackground(true);
                // Takes the display out of the Tab order while a click can still focus it to
                // select and copy the text.
                edit->setFocusPolicy(Qt::ClickFocus);
            }
        } else if (auto* grade = qobject_cast<QTableView*>(o)) {
            grade->setAlternatingRowColors(true);
        } else if (auto* painel = qobject_cast<QFrame*>(o)) {
            // A plain panel shows its parent's background.
            if (painel->metaObject() == &QFrame::staticMetaObject)
                painel->setAutoFillBackground(false);
        }
        // Called for objects that matched no branch too, and after the common look, so what it
        // sets is not overwritten in this pass.
        Implementa_Ajusta_Componentes(idx);
    }
}

void TfrmPadrao::Implementa_Ajusta_Componentes(int idx)
{
    Q_UNUSED(idx);
}

bool TfrmPadrao::EditorDataVazio(const QDateTimeEdit* editor)
{
    // A QDateTimeEdit always holds a date; it shows its special text in place of the minimum.
    // Without a special text the minimum is an ordinary date, and the editor never counts as
    // empty.
    return editor && !editor->specialValueText().isEmpty() && editor->dateTime() == editor->minimumDateTime();
}

bool TfrmPadrao::TeclaEditorData(QDateTimeEdit* editor, int tecla, Qt::KeyboardModifiers modificadores)
{
    // Only the keypad's plus and minus step the date; those of the main keyboard are left to the
    // editor.
    if (!editor || !(modificadores & Qt::KeypadModifier) || (tecla != Qt::Key_Plus && tecla != Qt::Key_Minus))
        return false;
    // An empty editor starts from the current moment and is then stepped as well, so plus gives
    // tomorrow and minus yesterday.
    if (EditorDataVazio(editor))
        editor->setDateTime(QDateTime::currentDateTime());
    editor->setDateTime(editor->dateTime().addDays(tecla == Qt::Key_Plus ? 1 : -1));
    return true;
}

// Returns true for a key dealt with here and false for one left to the control.
bool TfrmPadrao::FormKeyDown(QWidget* campo, QKeyEvent* e)
{
    const int tecla = e->key();
    // This only records the key. The close request that Alt+F4 brings arrives separately, and
    // closeEvent refuses it because of the flag.
    if (tecla == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) {
        bCloseF4 = true;
        return true;
    }
    if (auto* data = qobject_cast<QDateTimeEdit*>(campo))
        if (TeclaEditorData(data, tecla, e->modifiers()))
            return true;
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        // Controls listed in fIgnoraEnter keep Enter for themselves. They are matched by object
        // name, so renaming one means changing the list too.
        if (campo && fIgnoraEnter.contains(campo->objectName()))
            return false;
        apoio::FocarProximoCampo(this);
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        if (campo && campo != this)
            campo->clearFocus();
        return true;
    }
    return false;
}

void TfrmPadrao::closeEvent(QCloseEvent* e)
{
    if (bCloseF4) {
        // The flag covers one close request, so the next one, from the title bar for instance,
        // goes through.
        bCloseF4 = false;
        e->ignore();
        return;
    }
    plat::TDialogo::closeEvent(e);
}

void TfrmPadrao::keyPressEvent(QKeyEvent* e)
{
    // Esc never closes the form (it leaves the field), whatever reaches the dialog.
    if (e->key() == Qt::Key_Escape) {
        // QDialog would reject the dialog on Esc, so the event must not reach the base class.
        e->accept();
        return;
    }
    plat::TDialogo::keyPressEvent(e);
}

void TfrmPadrao::FormShow()
{
    apoio::CentralizarNaTela(this);
    // Done here and not in the constructor, because an heir's controls do not exist until its own
    // constructor has run.
    Ajusta_Componentes();
}

void TfrmPadrao::act_confirmarExecute()
{
    Confirmar();
}

void TfrmPadrao::act_cancelarExecute()
{
    Cancelar();
}
