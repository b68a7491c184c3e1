#pragma once
// The register lists of the ribbon: each is the single-table list configured with its register's
// SELECT, columns, captions, search columns and company filter, and opens its record form for
// "Novo" (key 0) and "Abrir" (the chosen row's key).
#include "FormulariosProvisorios.h"

#include <frmModeloConsultaTabelaUnica.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPushButton;

namespace programa {

struct TListaCadastro {
    QString formulario;  // the list's class name, e.g. "TfrmConsCliente"
    QString legenda;     // window caption
    QString sql;
    QList<int> visiveis;  // empty: every column
    QList<int> filtro;
    QStringList legendas;
    int filtroPadrao = 0;
    QString where;    // ":id_empresa" is bound to the logged-in company
    QString orderBy;
    QHash<int, QString> expressoesBusca;
    QString registro;      // the record form
    QString campoChave;    // the key the record form is opened on
    QList<TVerificacao> verificacoesRegistro;
    // A key column of the SELECT shown by the name its own table gives it: the column's position and
    // the SELECT of the key and its name (":id_empresa" bound to the company); none when campo < 0.
    struct TDescricoes {
        int campo = -1;
        QString sql;
    } descricoes = {};
};

// The title of the list's export chooser; empty for a list without "Exportar".
QString TituloExportar(const QString& formulario);

// The fifteen lists, in the ribbon's order.
const QList<TListaCadastro>& ListasCadastro();
// The list of that class name; nullptr when none.
const TListaCadastro* ListaCadastro(const QString& formulario);

class TfrmConsCadastro : public TfrmModeloConsultaTabelaUnica {
    Q_OBJECT
public:
    TfrmConsCadastro(QWidget* sender, const TListaCadastro& lista);

    const TListaCadastro lista;

    // The record form on a new record; the list is read again after it closes.
    void btNovoClick() override;
    // The record form on the chosen row's key (nothing on an empty list); then the list is read again.
    void btAbrirRegistroClick() override;

    // Writes the grid, as shown, to the file the user chooses and opens it (lists with an export).
    void btExportarClick();
    QPushButton* btExportar = nullptr;

    // Opens a record form on a key, modally (0: a new record). Each module installs the opener of
    // its own record forms by the form's class name (`TListaCadastro::registro`); a list whose form
    // has no opener shows the stand-in notice. An empty function takes the opener away again.
    using TAbrirRegistro = std::function<void(QWidget* dono, const TListaCadastro& lista, int id)>;
    static void DefinirAbrirRegistro(const QString& registro, TAbrirRegistro abrir);

private:
    void abrirRegistro(int id);
    // The names the list shows in place of a key column, read again with the rows.
    void lerDescricoes();
};

// The payment-form list as the main window's action opens it (a window of its own, found again by name).
class TfrmConsFormaPgto : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsFormaPgto(QWidget* sender);
};

// The customer-group list; the program also makes one at its entry, never shown, for the whole run.
class TfrmConsGrupoCliente : public TfrmConsCadastro {
    Q_OBJECT
public:
    explicit TfrmConsGrupoCliente(QWidget* sender = nullptr);
};

// Creates the list with the owner, shows it modally and releases it.
void AbrirListaCadastro(QWidget* dono, const QString& formulario);

}  // namespace programa
