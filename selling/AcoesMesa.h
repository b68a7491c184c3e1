#pragma once
// The actions on a whole table or tab sale, shared by the map and the item-entry window: cancel,
// reopen, release, payment, advance payment, and the doors to the drawer, the utilities and the other
// sale screens; and the rule that enables each action of both screens from the current row's status.
// Every action works on the map's current row as the map last read it, so each write re-checks the
// sale under its row lock: when another terminal changed it meanwhile nothing is written, the map is
// read again and the user is told.
#include <QHash>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QWidget;
class TfrmControleMesa;
struct TLinhaMapa;

namespace plat {
class Conexao;
}

namespace acoesmesa {

QString MensagemAlteradaOutroTerminal();  // "A situação desta venda foi alterada em outro terminal!"

// --- the enabled actions -------------------------------------------------------------------------------

enum class TTela { Mapa, Lancamentos };

// The enabled state of each action, by its object name, for the current row (null: the map has no
// rows). `itens`: the cell's item query has rows, or the waiter setting of the row's type is on,
// bLancandoItens is set and the working list has rows. Empty for a status the rule does not know:
// every action then stays as it was. The item-entry window has no right-pane copies, and its "Enviar
// pedidos [F7]" is on for no rows, 4 and 19 as well as 8.
QHash<QString, bool> AcoesHabilitadas(const TLinhaMapa* linha, bool itens, bool lancandoItens, TTela tela);

// Sets the actions of `tela` named in `regra`; an action not written yet (property "inerte" true)
// stays off.
void AplicarAcoes(QWidget& tela, const QHash<QString, bool>& regra);

// Connects an action of a screen to its routine (run as a command), takes it out of the inert ones and
// enables it.
void Ligar(QAction* acao, const std::function<void()>& rotina);

// "items" of the map's current row (see AcoesHabilitadas).
bool ItensDaCelula(const TfrmControleMesa& mapa);

// The map's ValidaAcoesStatusMesas, and the item-entry window's own from the map's current row.
void ValidarMapa(TfrmControleMesa& mapa);
void ValidarJanelaLancamentos(TfrmControleMesa& mapa, QWidget& janela);

// --- the unsent-items question -------------------------------------------------------------------------

// Asked first by most actions, on the map's current row; its Cancel aborts the action (silent abort).
// None installed: nothing is asked. Returns the previous one.
using TPerguntaItensNaoLancados = std::function<void(TfrmControleMesa&)>;
TPerguntaItensNaoLancados DefinirPerguntaItensNaoLancados(TPerguntaItensNaoLancados pergunta);
void PerguntarItensNaoLancados(TfrmControleMesa& mapa);

// --- the sale's writes, each one transaction that re-checks the sale under its row lock --------------

// Reopen: 21 → 8. False when the sale was no longer pre-closed.
bool ReabrirVenda(int id_venda, plat::Conexao* conexao = nullptr);
// Release: a closed sale waiting to be released (sit_001 1, ven_015 1) leaves the map.
bool LiberarVenda(int id_venda, plat::Conexao* conexao = nullptr);

enum class TExclusao {
    Excluida,     // the sale had no item and no active advance payment: gone with its dependent rows
    ComItens,     // an item arrived meanwhile: the sale is cancelled as one with items
    Alterada,     // no longer open or pre-closed, or an advance payment arrived: nothing written
};
// The cancellation of a sale without items: deletes the sale while it is open or pre-closed and has
// neither an item nor an active advance payment, with its add-on rows and its reversed advance
// payments; their cash entries stay, no longer pointing at the sale.
TExclusao ExcluirVendaSemItens(int id_venda, plat::Conexao* conexao = nullptr);

enum class TInativacao {
    Cancelada,
    Recusada,  // InativarVenda said why
    Alterada,  // no longer open or pre-closed, or an advance payment arrived: nothing written
};
// The cancellation of a sale with items: InativarVenda (no reopening; customer account, stock and
// cash reversed) runs only while the sale's row lock finds it open or pre-closed and without an active
// advance payment, in the routine's one transaction. The justification is asked before (nobody is
// asked anything under the lock).
TInativacao InativarVendaAberta(int id_venda, int id_usuario, const QString& justificativa,
                                plat::Conexao* conexao = nullptr);

// The sale's total recomputed from its live lines by the database (AtualizaTotalMesa).
void AtualizaTotalMesa(int id_venda, plat::Conexao* conexao = nullptr);

// --- the actions ------------------------------------------------------------------------------------------

// What the item-entry window does after one of its copies: its ending (close the window, the map's
// click), or stay open.
enum class TFim { Encerrar, Ficar };

// "Cancelar mesa [Ctrl+W]".
TFim CancelarMesa(TfrmControleMesa& mapa);
// "Reabrir mesa [Ctrl+A]": after a reopening the item-entry window on the sale.
void ReabrirMesa(TfrmControleMesa& mapa);
// "Liberar mesa".
void LiberarMesa(TfrmControleMesa& mapa);
// "Pagamento [F6]": the chooser, the bill first when the setting asks for it, the total recomputed,
// then the closing screen. Ficar when the chosen sale is not on the map or not open or pre-closed.
TFim Pagamento(TfrmControleMesa& mapa);
// "Pagamento parcial [F10]": the advance payments of the row's sale, then the map read again.
void PagamentoParcial(TfrmControleMesa& mapa);
// Ctrl+G.
void AbrirGaveta(TfrmControleMesa& mapa);
// "Utilitários (Ctrl+U)".
void Utilitarios(TfrmControleMesa& mapa);
// "Pdv [Ctrl+P]".
void AbrirPdv(TfrmControleMesa& mapa);

// Connects the map's actions to the routines above.
void LigarMapa(TfrmControleMesa& mapa);

// Gives the item-entry window its copies of the table actions: F5, F6, F8, F9, F10, Ctrl+W and
// Ctrl+F, each followed by the window's ending where its rule has one. An action of the window with
// the action's object name is used when there is one (created otherwise); the window must not
// connect those itself.
void LigarJanelaLancamentos(TfrmControleMesa& mapa, QDialog& janela);

}  // namespace acoesmesa
