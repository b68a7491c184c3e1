#pragma once
// The ribbon's commands wired to what they run, from one table: the caption, the handler's name, the
// form it opens with its arguments, the checks that form makes when it is created, and what runs.
// The program binds the whole table at its start; the tests read it.
#include "FormulariosProvisorios.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QWidget;
class TfrmMenu;

namespace programa {

struct TComandoRibbon {
    QString legenda;     // as the ribbon writes it, blanks and "&" included
    QString manipulador;  // the command's handler name
    // The form (or the main window's operation) it runs; empty for what runs no form. The counter
    // command names the keyboard counter; with CKBALCAOMODOTOUCH on it opens TfrmVendaBalcaoTouch.
    QString formulario;
    QVariantList argumentos;
    QList<TVerificacao> verificacoes;  // made by the opened form's constructor
    bool provisorio = false;  // the form is not written yet: its stand-in runs
    // Null for the commands that do nothing.
    std::function<void(TfrmMenu* menu, const TComandoRibbon& comando)> executar;
};

// Every command of the ribbon, tab by tab, in the ribbon's order.
const QList<TComandoRibbon>& ComandosRibbon();
// The command with that caption; nullptr when none.
const TComandoRibbon* ComandoRibbon(const QString& legenda);

// The main window's sales and stock reports (TfrmRelatorioVendas, TfrmRelatorioEstoque), preset on
// the report of that index.
void AbreFormRelatoriosVendas(QWidget* dono, int indice);
void AbreFormRelatoriosEstoque(QWidget* dono, int indice);

// The main window's actions that no command is bound to: act_Empresa (does nothing), act_Usuarios and
// act_FormaPgto (the user and payment-form lists, brought to the front when open), act_LimpaGradeUsuario
// (forgets the user's saved grid layouts). Created on the main window, found by their object names.
void CriarAcoesMenu(TfrmMenu* menu);
// Deletes the logged-in user's rows of layout_cons; nothing when the schema has no such table.
void LimparGradeUsuario();

// Runs the ribbon command of that name (TRibbon::acaoPorNome) as a click on its button does, with the
// button's tab brought to the front; false, running nothing, when no visible and enabled command has
// that name.
bool ExecutarComandoPorNome(TfrmMenu* menu, const QString& nome);
// The command named by KESTRUNOVA_COMANDO_INICIAL, read once at start: the program runs it as soon as
// the first login has ended, so that a script can open a screen without clicking its button (the
// screenshots of scripts/capturas-guia.sh). A name that runs nothing is told on the error output.
void LigarComandoInicial(TfrmMenu* menu, const QString& nome);

// Binds every command of the table to the main window's ribbon and creates the actions.
void LigarComandosRibbon(TfrmMenu* menu);

// The ribbon's wiring: the table bound to the ribbon, the bills mobile devices ask for and the
// record forms behind the register lists, for as long as it lives. The screens and services the
// modules reach through interfaces are InstalarTelas's (Telas.h).
class TProgramaLigado {
public:
    explicit TProgramaLigado(TfrmMenu* menu);
    ~TProgramaLigado();
    TProgramaLigado(const TProgramaLigado&) = delete;
    TProgramaLigado& operator=(const TProgramaLigado&) = delete;

private:
    struct Ligacoes;
    std::unique_ptr<Ligacoes> d;
};

}  // namespace programa
