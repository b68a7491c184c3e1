#pragma once
// The single-record register: one row of one table, read by its key within the current company, with
// "Novo", "Editar", "Excluir", "Salvar" and "Cancelar". The heir places its editors and binds each to a
// column; the buttons, the required-field check, the row lock on writing and the inactivation of a row
// the database refuses to delete are done here.
#include "frmModelo.h"

#include <Sql.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QPushButton;

class TfrmModeloCadastroSimples : public TfrmModelo {
    Q_OBJECT
public:
    enum class TEstado { Fechado, Navegando, Editando, Inserindo };
    enum class TTipoValor { Texto, Inteiro, Decimal, Logico, Data, DataHora };

    // tabela: the register's table; campo_empresa: its company column (bound to the current company;
    // empty for a table of every company). The row is the one whose nome_campo_chave is id_tabela (and
    // nome_campo_chave2 is id_tabela2 when a second key is named). id_tabela 0 starts a new record at once.
    TfrmModeloCadastroSimples(QWidget* sender, const QString& tabela, const QString& campo_empresa,
                              const QString& nome_campo_chave, const QString& nome_campo_status, int id_tabela,
                              bool permite_novo, bool permite_editar, bool permite_excluir,
                              const QString& nome_campo_chave2 = QString(), int id_tabela2 = 0);
    ~TfrmModeloCadastroSimples() override;

    QString campo_chave;
    QString campo_chave2;
    QString campo_status;
    QString campo_empresa;
    bool permite_novo = false;
    bool permite_editar = false;
    bool permite_excluir = false;
    // A new row whose key is still empty gets the largest key of the company plus one when saved;
    // heirs of tables with a serial key turn it off.
    bool gerar_chave = true;
    // The key is drawn among the company's rows; off for a table whose key is unique over every
    // company (the draw then takes the largest of the whole table).
    bool chave_por_empresa = true;

    std::unique_ptr<plat::RegistroEditavel> qrCadastro;
    QPushButton* btNovo;
    QPushButton* btEditar;
    QPushButton* btExcluir;
    QPushButton* btSalvar;
    QPushButton* btCancelar;
    // Free validating edits: enabled only while editing or inserting.
    QList<QWidget*> EditsValidacao;

    // Binds an editor (QLineEdit, QPlainTextEdit, QCheckBox, QComboBox, QDateEdit/QDateTimeEdit) to a
    // column. `rotulo` is the field's display label in the required-field message.
    void VincularCampo(const QString& coluna, QWidget* editor, const QString& rotulo, bool obrigatorio = false,
                       TTipoValor tipo = TTipoValor::Texto, int casas = 2);

    TEstado Estado() const;
    bool TemRegistro() const;
    // Buttons and editors by state.
    void ValidaBotoes();

    void btNovoClick();
    void btEditarClick();
    void btExcluirClick();
    void btSalvarClick();
    void btCancelarClick();

    // Reads the open row again (another form may have changed it) and shows it.
    void Reler();
    // Heirs call it at the end of their constructor: a register opened on 0 started its row before
    // the heir could give it its values (NovoRegistro), so it gets them now.
    void RegistroMontado();

    // The key values the form reads its row with.
    const QVariantList& ValoresChave() const { return m_chave; }
    // Closes the record: only "Novo" stays.
    void FecharRegistro();

protected:
    // Where a row is used without a database key that refuses its delete: the table, its column that
    // names this register's key and its company column (empty for a register shared by every
    // company, whose rows are used by all of them). A delete of a row used there is refused as
    // the keys refuse it (and so offers the inactivation).
    struct TUso {
        QString tabela;
        QString coluna;
        QString campoEmpresa;
    };
    QList<TUso> usos;
    bool RegistroEmUso() const;

    // A new record has been appended (company, second key and status 4 already set).
    virtual void NovoRegistro() {}
    // Runs before a write, after the required fields were checked; abort (plat::Abort) to stop it.
    virtual void AntesGravar() {}
    // Runs inside the transaction of the write, after the row was written and before the commit:
    // rows that belong to the record go here, so that all of it is stored or nothing. Nobody may be
    // asked anything from here; an exception undoes the whole write.
    virtual void DentroDaGravacao() {}
    // Runs inside the delete's transaction with the row locked, before the delete; a
    // plat::ErroBanco thrown here counts as the database refusing the delete.
    virtual void AntesExcluir() {}
    // A delete the database refused on a register without a status field; true when the heir has
    // told the user (the error reaches the caller otherwise).
    virtual bool ExclusaoRecusada() { return false; }
    // The state, the buttons and the editors were just brought up to date.
    virtual void EstadoMudou() {}
    // Editors to record (an invalid value stops with its message) and record to editors: the field
    // rules of the heirs work on the record between the two.
    void LerEditores();
    void MostrarRegistro();
    void MudouEstado();

private:
    struct TVinculo {
        QString coluna;
        QWidget* editor = nullptr;
        QString rotulo;
        bool obrigatorio = false;
        TTipoValor tipo = TTipoValor::Texto;
        int casas = 2;
    };

    void Acrescentar();
    void Reabrir();
    void VerificarObrigatorios();
    void Gravar();
    QVariant ValorDoEditor(const TVinculo& v, bool* alterado) const;
    void MostrarValor(const TVinculo& v, const QVariant& valor);

    QString m_tabela;
    QStringList m_chaves;
    QVariantList m_chave;
    bool m_aberta = false;
    QList<TVinculo> m_vinculos;
};
