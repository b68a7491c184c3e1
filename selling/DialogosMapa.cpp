/*
 * Runs the map's whole-sale dialogs and connects them to its actions. A door takes the current
 * row, asks for a supervisor where a setting demands it, shows its dialog through Mostrar, then
 * reloads the map and runs the grid's click handler. That reload also follows a cancelled or
 * refused dialog, while a missing row or a denied password stops moving and joining before it.
 */
#include "DialogosMapa.h"

#include "AcoesMesa.h"

#include "Projeto.h"
#include "frmControleMesa.h"
#include "frmControleMesaJuntar.h"
#include "frmControleMesaJuntarTransferir.h"
#include "frmControleMesaPessoas.h"
#include "frmControleMesaReservar.h"
#include "frmJuncaoefechamentocomanda.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Modal.h>

#include <QAction>
#include <QLineEdit>
#include <memory>

namespace {

QAction* acao(TfrmControleMesa& mapa, const char* nome)
{
    return mapa.findChild<QAction*>(QString::fromLatin1(nome));
}

// Creates the dialog (a refused creation has said why), shows it and returns it; null when refused.
template <class T, class... Args>
std::unique_ptr<T> Mostrar(Args&&... args)
{
    std::unique_ptr<T> f;
    // Only a silent abort during creation becomes null; other exceptions, and those raised while
    // the dialog is open, reach the caller. The dialog is returned still alive so that its result
    // fields can be read.
    try {
        f = std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const plat::EAbort&) {
        return nullptr;
    }
    plat::ExecModal(f.get());
    return f;
}

// The supervisor's prompt when the setting asks for it; the user who authorised in `usuario`.
bool Autorizado(bool exigeSenha, const QString& direito, int& usuario)
{
    // Without a prompt the logged-in user counts as the one who authorised.
    usuario = Projeto.iUsuario;
    if (!exigeSenha)
        return true;
    return frmMenu && frmMenu->ConfirmacaoSenha(direito, usuario);
}

}  // namespace

int TransferirMesa(TfrmControleMesa& m)
{
    // Unlaunched items are dealt with first, and the row is read only afterwards.
    acoesmesa::PerguntarItensNaoLancados(m);
    const TLinhaMapa* l = m.Atual();
    if (!l)
        return 0;
    // Copied because the password prompt and the dialog come next, and a pointer into the map's
    // rows may not outlast a reload.
    const TLinhaMapa linha = *l;
    int usuario = 0;
    if (!Autorizado(m.bExigeSenhaTranferenciaMesa, QStringLiteral("b_transferencia_mesa"), usuario))
        return 0;
    int destino = 0;
    if (auto f = Mostrar<TfrmControleMesaJuntarTransferir>(nullptr, linha.id_venda, linha.nro_mesa, 1, usuario);
        f && f->Tag == 1)
        destino = f->id_mesa_destino;
    m.AtualizarMapa();
    if (destino > 0) {
        // The position is looked up after the reload because it belongs to the new rows. If id 12
        // is found at position 3 with table number 40, row 3 is selected and the field shows 40; a
        // table not found leaves the selection alone, yet its id is still returned.
        const int i = m.qrVendaMesa->localizarMesa(destino);
        if (i >= 0) {
            m.IrPara(i);
            m.edMesa->setText(QString::number(m.qrVendaMesa->linha(i).nro_mesa));
        }
    }
    m.DBCtrlGrid1Click();
    return destino;
}

void JuntarMesas(TfrmControleMesa& m)
{
    acoesmesa::PerguntarItensNaoLancados(m);
    const TLinhaMapa* l = m.Atual();
    if (!l)
        return;
    const TLinhaMapa linha = *l;
    const bool mesa = linha.tipo_venda == QLatin1String("M");
    int usuario = 0;
    if (!Autorizado(mesa ? m.bExigeSenhaJuntarMesa : m.bExigeSenhaJuntarComanda,
                    QStringLiteral("b_permite_juntar_mesa_comanda"), usuario))
        return;
    // The join recomputes the main sale's total in its own transaction.
    if (linha.tipo_venda != QLatin1String("C"))
        Mostrar<TfrmControleMesaJuntar>(&m, linha.id_venda, linha.tipo_venda, linha.descricao_mesa, linha.valor_venda);
    else
        Mostrar<TfrmJuncaoefechamentocomanda>(&m);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

void PessoasMesa(TfrmControleMesa& m)
{
    acoesmesa::PerguntarItensNaoLancados(m);
    const TLinhaMapa* l = m.Atual();
    if (!l)
        return;
    Mostrar<TfrmControleMesaPessoas>(&m, l->id_venda, Projeto.iEmp);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

void ReservarMesa(TfrmControleMesa& m)
{
    // A reservation needs no current row: the dialog then gets table number 0.
    const TLinhaMapa* l = m.Atual();
    Mostrar<TfrmControleMesaReservar>(&m, l ? l->nro_mesa : 0);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

void LigarDialogosMapa(TfrmControleMesa& mapa)
{
    const struct {
        const char* nome;
        void (*abrir)(TfrmControleMesa&);
    } portas[] = {
        {"acTranferenciaMesa", [](TfrmControleMesa& m) { TransferirMesa(m); }},
        {"acJuntarMesas", JuntarMesas},
        {"acAlteraPessoas", PessoasMesa},
        {"acReservarMesa", ReservarMesa},
    };
    for (const auto& p : portas)
        if (QAction* a = acao(mapa, p.nome))
            acoesmesa::Ligar(a, [&mapa, abrir = p.abrir] { abrir(mapa); });
}
