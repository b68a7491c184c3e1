#pragma once
// The settings base form: a dialog with its own settings file (CONF/<fSufix>.XML), Enter as Tab, Esc
// leaving the field, Alt+F4 refused, and the automatic styling of its fields when shown.
#include "ConfigArquivo.h"

#include <Modal.h>

#include <QDateTime>
#include <QList>
#include <QStringList>

class QAction;
class QDateTimeEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolBar;
class QVBoxLayout;

namespace apoio {
class TTeclasJanela;
}

class TfrmPadrao : public plat::TDialogo {
    Q_OBJECT
public:
    // `sufixo` names the settings file; forms that keep terminal settings pass "CONFIGURACAO", which makes
    // the form work on the main file.
    explicit TfrmPadrao(QWidget* parent = nullptr, const QString& sufixo = QString());
    ~TfrmPadrao() override;

    // Names of the fields in which Enter does not move to the next field.
    QStringList fIgnoraEnter;
    // Set while an Alt+F4 is being refused.
    bool bCloseF4 = false;
    // The suffix of the settings file. Assigning it directly takes effect at the next AbreXMLCFG;
    // SetSufix points the settings table at the new file at once.
    QString fSufix;
    void SetSufix(const QString& sufixo);
    const QString& Sufix() const { return fSufix; }
    // The form's settings table.
    TArquivoConfig cdsCFG{QString()};

    QToolBar* ToolBar1;
    QWidget* pnConteudo;  // the heir's fields go here, under the tool bar
    // Record actions for a dataset of the heir (disabled until an heir connects them).
    QAction* DataSetFirst1;
    QAction* DataSetPrior1;
    QAction* DataSetNext1;
    QAction* DataSetLast1;
    QAction* DataSetInsert1;
    QAction* DataSetDelete1;
    QAction* DataSetEdit1;
    QAction* DataSetRefresh1;
    QAction* act_confirmar;
    QAction* act_cancelar;

    // Points the settings table at the program folder + "CONF/" + fSufix + ".XML" (folder created).
    void AbreXMLCFG();

    QString LerString(const QString& sNome, const QString& Default) const;
    int LerInteger(const QString& sNome, int Default) const;
    double LerFloat(const QString& sNome, double Default) const;
    bool LerBoolean(const QString& sNome, bool Default) const;
    // A missing key: now with DefaultNow, otherwise the zero (null) date-time.
    QDateTime LerDateTime(const QString& sNome, bool DefaultNow) const;
    // An empty value deletes the key; an unreadable file gives way to a new table.
    void GravaString(const QString& sNome, const QString& sValor) const;
    // 0 deletes the key.
    void GravaInteger(const QString& sNome, int iValor) const;
    void GravaFloat(const QString& sNome, double eValor) const;
    void GravaBoolean(const QString& sNome, bool bValor) const;
    void GravaDateTime(const QString& sNome, const QDateTime& dtValor) const;

    // Places a red " *" right of each label (left = label's left + width, same top, same parent).
    QList<QLabel*> Campo_Obrigatorio(const QList<QLabel*>& Titulos_Campo);
    void Formatar_String(QLineEdit* Campo, const QString& Mask);

    // Styles the form's fields; run when the form is shown.
    void Ajusta_Componentes();
    // The components Ajusta_Componentes walked, by the index handed to the hook.
    QObject* Componente(int idx) const { return m_componentes.value(idx); }

    // The numeric-keypad "+" / "-" of a date editor: an empty editor first takes the current date and
    // time, then one day is added or taken off. True when the key was one of them.
    static bool TeclaEditorData(QDateTimeEdit* editor, int tecla, Qt::KeyboardModifiers modificadores);
    // A date editor is empty while it shows its minimum with a special (blank) text.
    static bool EditorDataVazio(const QDateTimeEdit* editor);

    // Centres the form and styles its fields; heirs that override it call it first.
    void FormShow() override;
    // The tool bar's actions: confirm (Tag 1) and cancel by default.
    virtual void act_confirmarExecute();
    virtual void act_cancelarExecute();

protected:
    // Called once per component by Ajusta_Componentes, with the component's index.
    virtual void Implementa_Ajusta_Componentes(int idx);
    // The form's keys: Enter, Esc, Alt+F4 and the date editors' keys. True when the key was taken.
    virtual bool FormKeyDown(QWidget* campo, QKeyEvent* e);
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    apoio::TTeclasJanela* m_teclas = nullptr;
    QList<QObject*> m_componentes;
};
